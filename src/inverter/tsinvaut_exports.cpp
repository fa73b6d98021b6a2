// The entry points of the inverter automation facade TsInvAut285 (libTsInvAut285.so).
#include "inverter/disp_ts_inv_communication.h"
#include "platform/registry/registry.h"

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

// The host addresses' code page is the installation's when the library starts; the library's
// connection to the registry goes with it.
namespace {
__attribute__((constructor)) void Loaded() { TakeTsInvAutCodePage(); }
__attribute__((destructor)) void Unloaded() { twr::reg::CloseStore(); }
}  // namespace
