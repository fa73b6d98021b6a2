// Entry points of one build's library; TSSVAUT_BUILD names its identity (Build297, ...).
#include "servo_server/disp_ts_sv_communication.h"

#ifndef TSSVAUT_BUILD
#error "TSSVAUT_BUILD names the build this library is"
#endif

using namespace twr::servo;

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    return GetClassObjectFor(TSSVAUT_BUILD, rclsid, riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() { return ServerModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
    return RegisterBuild(TSSVAUT_BUILD, twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

extern "C" HRESULT DllUnregisterServer() { return UnregisterBuild(TSSVAUT_BUILD); }

extern "C" HRESULT DllGetTypeLib(ITypeLib** pptlib) { return twr::com::CreateTypeLib(TypeLibFor(TSSVAUT_BUILD), pptlib); }
