// The frame of the middleware server TesselPc: its nine classes, their class objects, the
// registration and unregistration of the server (with the rerouting of the class identities of
// older releases) and the module's lock count. The exports of the shared library TesselPc
// (tesselpc_exports.cpp) are thin wrappers of these.
#pragma once
#include <string>
#include <vector>

#include "platform/com/server.h"

namespace twr::plcmw {

// The module of TesselPc: one lock for every live object and every LockServer(TRUE).
com::Module& TesselPcModule();

// DllGetClassObject over the nine classes (CLASS_E_CLASSNOTAVAILABLE for any other identity,
// the merged proxy/stub's included: nothing marshals here).
HRESULT TesselPcGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

// One row of the reroute table: an older release's identity and ProgID, and the current class.
struct RerouteRow {
    CLSID oldClsid;
    const char* oldProgId;
    CLSID currentClsid;
};
const std::vector<RerouteRow>& TesselPcRerouteTable();

// DllRegisterServer and DllUnregisterServer of the module at `modulePath`; messages carry the
// module's name as their caption.
HRESULT TesselPcRegister(const std::string& modulePath);
HRESULT TesselPcUnregister(const std::string& modulePath);

// The identity of the merged proxy/stub named by every interface key.
inline constexpr CLSID kTesselPcProxyStubClsid = com::MakeGuid("{ED3EC901-7311-4117-9E0D-D09070C0C136}");

}  // namespace twr::plcmw
