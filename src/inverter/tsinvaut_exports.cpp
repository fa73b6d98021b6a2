// The entry points of the inverter automation facade TsInvAut285 (libTsInvAut285.so).
#include "inverter/disp_ts_inv_communication.h"

using namespace twr::inverter;

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return GetTsInvAutClassObject(rclsid, riid, ppv);
}

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return TsInvAutModule().CanUnloadNow(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    return RegisterTsInvAut(twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() { return UnregisterTsInvAut(); }

extern "C" __attribute__((visibility("default"))) HRESULT DllGetTypeLib(ITypeLib** pptlib) {
    return twr::com::CreateTypeLib(TsInvAutTypeLib(), pptlib);
}

// The host addresses' code page is the installation's when the library starts.
namespace {
__attribute__((constructor)) void Loaded() { TakeTsInvAutCodePage(); }
}  // namespace
