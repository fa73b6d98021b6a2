// The stand-in's host-link class (library HostLinkServer): takes the 29 property values the
// program gives it and records them, for tests (IHostLinkRecord) and, when $TWR_HOSTLINK_LOG
// names a file, in that file (one "position=value" line per put) for a person's run.
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "outside/hosttool/host_link.h"
#include "platform/com/server.h"

using namespace twr::hosttool;

namespace {

twr::com::Module& HostLinkModule() {
    static twr::com::Module module;
    return module;
}

class HostLink final : public twr::com::ObjectBase, public IHostLink, public IHostLinkRecord {
public:
    explicit HostLink(IUnknown* outer) : ObjectBase(HostLinkModule(), outer) {}

    HRESULT QueryInterface(REFIID r, void** p) override { return OuterQueryInterface(r, p); }
    ULONG AddRef() override { return OuterAddRef(); }
    ULONG Release() override { return OuterRelease(); }

    // The dispatch entries are not used: the program calls the puts through the interface.
    HRESULT GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }

#define TWR_HOST_LINK_PUT(n) \
    HRESULT put_Property##n(LONG value) override { return Record(n, std::to_string(value)); }
    TWR_HOST_LINK_PUT(1) TWR_HOST_LINK_PUT(2) TWR_HOST_LINK_PUT(3) TWR_HOST_LINK_PUT(4) TWR_HOST_LINK_PUT(5)
    TWR_HOST_LINK_PUT(6) TWR_HOST_LINK_PUT(7) TWR_HOST_LINK_PUT(8) TWR_HOST_LINK_PUT(9) TWR_HOST_LINK_PUT(10)
    TWR_HOST_LINK_PUT(11) TWR_HOST_LINK_PUT(12) TWR_HOST_LINK_PUT(13) TWR_HOST_LINK_PUT(14)
    TWR_HOST_LINK_PUT(15) TWR_HOST_LINK_PUT(17) TWR_HOST_LINK_PUT(18) TWR_HOST_LINK_PUT(19)
    TWR_HOST_LINK_PUT(20) TWR_HOST_LINK_PUT(21) TWR_HOST_LINK_PUT(22) TWR_HOST_LINK_PUT(23)
    TWR_HOST_LINK_PUT(24) TWR_HOST_LINK_PUT(25) TWR_HOST_LINK_PUT(26) TWR_HOST_LINK_PUT(27)
    TWR_HOST_LINK_PUT(28) TWR_HOST_LINK_PUT(29)
#undef TWR_HOST_LINK_PUT
    HRESULT put_Property16(BSTR value) override {
        return Record(16, "\"" + twr::com::Utf16ToUtf8(std::u16string(value ? value : u"", SysStringLen(value))) + "\"");
    }

    HRESULT GetPuts(BSTR* puts) override {
        if (!puts) return E_POINTER;
        std::lock_guard lock(mutex_);
        *puts = SysAllocString(twr::com::Utf8ToUtf16(puts_).c_str());
        return *puts ? S_OK : E_OUTOFMEMORY;
    }

private:
    IUnknown* FindInterface(REFIID riid) override {
        if (IsEqualIID(riid, IHostLink::kIid) || IsEqualIID(riid, IDispatch::kIid)) return static_cast<IHostLink*>(this);
        if (IsEqualIID(riid, IHostLinkRecord::kIid)) return static_cast<IHostLinkRecord*>(this);
        return nullptr;
    }

    HRESULT Record(int position, const std::string& value) {
        const std::string line = std::to_string(position) + "=" + value + "\n";
        std::lock_guard lock(mutex_);
        puts_ += line;
        if (const char* log = std::getenv("TWR_HOSTLINK_LOG"); log && *log) std::ofstream(log, std::ios::app) << line;
        return S_OK;
    }

    std::mutex mutex_;
    std::string puts_;
};

twr::com::ClassRegistration Registration() {
    twr::com::ClassRegistration r;
    r.clsid = CLSID_HostLink;
    r.description = "Host link (stand-in)";
    r.threadingModel = "Apartment";
    return r;
}

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_HostLink) return CLASS_E_CLASSNOTAVAILABLE;
    return twr::com::ClassFactory::Create(HostLinkModule(), &twr::com::CreateObject<HostLink>, riid, ppv);
}

extern "C" HRESULT DllCanUnloadNow() { return HostLinkModule().CanUnloadNow(); }

extern "C" HRESULT DllRegisterServer() {
    return twr::com::RegisterServerClass(Registration(),
                                         twr::com::ModulePath(reinterpret_cast<const void*>(&DllRegisterServer)));
}

extern "C" HRESULT DllUnregisterServer() { return twr::com::UnregisterServerClass(Registration()); }
