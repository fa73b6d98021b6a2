// The class DispTsInvCommunication of the inverter automation facade TsInvAut285: its creation of
// a TsInvCommunication object, the forwarding members, the kept network-link settings, the type
// library and the registration.
#pragma once
#include <string>

#include "inverter/tsinvaut.h"
#include "platform/com/automation_forward.h"
#include "platform/com/server.h"
#include "platform/com/typelib.h"
#include "platform/text/code_page.h"

namespace twr::inverter {

// The facade library's lock count (objects, type information, class-factory locks).
com::Module& TsInvAutModule();

// Creates one facade object (the class factory's work).
HRESULT CreateDispTsInvCommunication(IUnknown* outer, REFIID riid, void** ppv);

// The type library TSINVAUTLib: the class and its dual interface.
const com::TypeLibDesc& TsInvAutTypeLib();

HRESULT GetTsInvAutClassObject(REFCLSID rclsid, REFIID riid, void** ppv);
HRESULT RegisterTsInvAut(const std::string& modulePath);
HRESULT UnregisterTsInvAut();

// The code page host addresses pass through: the installation's, taken when the library starts.
void TakeTsInvAutCodePage();
text::CodePage TsInvAutCodePage();

// Creates the arrays that Buffering_GetData hands back; replaceable so tests can make it fail.
com::VectorCreateFn& TsInvAutArrayCreateHook();

}  // namespace twr::inverter
