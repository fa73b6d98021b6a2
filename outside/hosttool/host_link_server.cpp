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
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT put_Property1(LONG value) override { return Record(1, std::to_string(value)); }
    HRESULT put_Property2(LONG value) override { return Record(2, std::to_string(value)); }
    HRESULT put_Property3(LONG value) override { return Record(3, std::to_string(value)); }
    HRESULT put_Property4(LONG value) override { return Record(4, std::to_string(value)); }
    HRESULT put_Property5(LONG value) override { return Record(5, std::to_string(value)); }
    HRESULT put_Property6(LONG value) override { return Record(6, std::to_string(value)); }
    HRESULT put_Property7(LONG value) override { return Record(7, std::to_string(value)); }
    HRESULT put_Property8(LONG value) override { return Record(8, std::to_string(value)); }
    HRESULT put_Property9(LONG value) override { return Record(9, std::to_string(value)); }
    HRESULT put_Property10(LONG value) override { return Record(10, std::to_string(value)); }
    HRESULT put_Property11(LONG value) override { return Record(11, std::to_string(value)); }
    HRESULT put_Property12(LONG value) override { return Record(12, std::to_string(value)); }
    HRESULT put_Property13(LONG value) override { return Record(13, std::to_string(value)); }
    HRESULT put_Property14(LONG value) override { return Record(14, std::to_string(value)); }
    HRESULT put_Property15(LONG value) override { return Record(15, std::to_string(value)); }
    HRESULT put_Property17(LONG value) override { return Record(17, std::to_string(value)); }
    HRESULT put_Property18(LONG value) override { return Record(18, std::to_string(value)); }
    HRESULT put_Property19(LONG value) override { return Record(19, std::to_string(value)); }
    HRESULT put_Property20(LONG value) override { return Record(20, std::to_string(value)); }
    HRESULT put_Property21(LONG value) override { return Record(21, std::to_string(value)); }
    HRESULT put_Property22(LONG value) override { return Record(22, std::to_string(value)); }
    HRESULT put_Property23(LONG value) override { return Record(23, std::to_string(value)); }
    HRESULT put_Property24(LONG value) override { return Record(24, std::to_string(value)); }
    HRESULT put_Property25(LONG value) override { return Record(25, std::to_string(value)); }
    HRESULT put_Property26(LONG value) override { return Record(26, std::to_string(value)); }
    HRESULT put_Property27(LONG value) override { return Record(27, std::to_string(value)); }
    HRESULT put_Property28(LONG value) override { return Record(28, std::to_string(value)); }
    HRESULT put_Property29(LONG value) override { return Record(29, std::to_string(value)); }
    HRESULT put_Property16(BSTR value) override {
        return Record(16,
                      "\"" + twr::com::Utf16ToUtf8(std::u16string(value ? value : u"", SysStringLen(value))) + "\"");
    }

    HRESULT GetPuts(BSTR* puts) override {
        if (!puts) return E_POINTER;
        std::lock_guard lock(mutex_);
        *puts = SysAllocString(twr::com::Utf8ToUtf16(puts_).c_str());
        return *puts ? S_OK : E_OUTOFMEMORY;
    }

private:
    IUnknown* FindInterface(REFIID riid) override {
        if (IsEqualIID(riid, IHostLink::kIid) || IsEqualIID(riid, IDispatch::kIid))
            return static_cast<IHostLink*>(this);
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
