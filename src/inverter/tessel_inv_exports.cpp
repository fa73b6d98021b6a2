// The entry points of the inverter server library TesselInv (libTesselInv.so). There is no
// proxy/stub part: the COM layer here does not marshal.
#include "inverter/serial_link.h"
#include "inverter/ts_inv_communication.h"

using namespace twr::inverter;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return twr::com::GetClassObjectFrom({{&CLSID_TsInvCommunication, &twr::com::CreateObject<TsInvCommunication>}},
                                        TesselInvModule(), rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return TesselInvModule().CanUnloadNow(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    return RegisterTesselInv(twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)), OldVersions());
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    return UnregisterTesselInv(OldVersions());
}

// The serial link's cross-process state, attached while the library is loaded.
namespace {
__attribute__((constructor)) void Loaded() { AttachSerialLinkState(); }
__attribute__((destructor)) void Unloaded() { DetachSerialLinkState(); }
}  // namespace
