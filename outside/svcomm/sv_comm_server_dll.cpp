// Exports of the SvCommServer library: class objects, registration and the type library.
#include <string>

#include "outside/svcomm/sv_comm_server.h"

using namespace twr::svcomm;

namespace {

const CLSID* const kClasses[] = {&CLSID_SvCommServer, &CLSID_SvCommServer296, &CLSID_SvCommServer295,
                                 &CLSID_SvCommServer294};

twr::com::ClassRegistration Registration(REFCLSID clsid) {
    twr::com::ClassRegistration r;
    r.clsid = clsid;
    r.description = "SvCommServer Class";
    if (clsid == CLSID_SvCommServer) {
        r.progId = "SvComm.SvCommServer.1";
        r.versionIndependentProgId = "SvComm.SvCommServer";
    }
    r.threadingModel = "Apartment";
    r.typeLib = twr::com::GuidToString(LIBID_SvCommServer);
    return r;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    for (const CLSID* c : kClasses)
        if (rclsid == *c) return twr::com::ClassFactory::Create(ServerModule(), &CreateSvCommServer, riid, ppv);
    return CLASS_E_CLASSNOTAVAILABLE;
}

// The amplifier outlives the objects that talk to it, like a device behind a link: once made, it
// keeps the library loaded so its parameter values and state last for the process.
extern "C" HRESULT DllCanUnloadNow() {
    return SimulatedAmplifier::InstanceExists() ? S_FALSE : ServerModule().CanUnloadNow();
}

extern "C" HRESULT DllGetTypeLib(ITypeLib** pptlib) { return twr::com::CreateTypeLib(ServerTypeLib(), pptlib); }

extern "C" HRESULT DllRegisterServer() {
    std::string path = twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const CLSID* c : kClasses)
        if (HRESULT hr = twr::com::RegisterServerClass(Registration(*c), path); FAILED(hr)) return hr;
    twr::com::ComPtr<ITypeLib> lib;
    HRESULT hr = DllGetTypeLib(lib.Out());
    if (FAILED(hr)) return hr;
    std::u16string widePath = twr::com::Utf8ToUtf16(path);
    return RegisterTypeLib(lib.Get(), widePath.c_str(), nullptr);
}

extern "C" HRESULT DllUnregisterServer() {
    HRESULT result = S_OK;
    for (const CLSID* c : kClasses)
        if (HRESULT hr = twr::com::UnregisterServerClass(Registration(*c)); FAILED(hr) && SUCCEEDED(result)) result = hr;
    HRESULT hr = UnRegisterTypeLib(LIBID_SvCommServer, 1, 0, 0, SYS_WIN64);
    return SUCCEEDED(result) ? hr : result;
}
