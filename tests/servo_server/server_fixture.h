// Fixture of the automation-server tests: the fixture's registry and data folder, COM started
// on the test thread, and the server libraries of the build tree registered on demand.
#pragma once
#include <dlfcn.h>

#include <cstdlib>
#include <string>

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/oleauto.h"
#include "support/twr_fixture.h"

namespace twr::test {

class ServerFixture : public TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoUninitialize();
        unsetenv("TWR_MODELS_DIR");
        TwrFixture::TearDown();
    }

    static std::string LibraryPath(const std::string& name) { return (BuildDir() / "lib" / ("lib" + name + ".so")).string(); }

    // The library's handle (the same one the COM layer gets when it loads the library).
    static void* Library(const std::string& name) {
        void* h = dlopen(LibraryPath(name).c_str(), RTLD_NOW);
        EXPECT_NE(h, nullptr) << dlerror();
        return h;
    }

    template <class F>
    static F* Entry(const std::string& library, const char* symbol) {
        void* f = dlsym(Library(library), symbol);
        EXPECT_NE(f, nullptr) << symbol;
        return reinterpret_cast<F*>(f);
    }

    // Calls the library's DllRegisterServer (what regsvr does).
    static HRESULT Register(const std::string& library) { return Entry<HRESULT()>(library, "DllRegisterServer")(); }
    static HRESULT Unregister(const std::string& library) { return Entry<HRESULT()>(library, "DllUnregisterServer")(); }
};

}  // namespace twr::test

#include <vector>

#include "servo_server/tssvaut.h"

namespace twr::test {

// The COM side of a test's ChangeDevice client: it lives on the test's stack, so the reference
// count is only watched, and every member but ChangeDevice is left out.
class EventSinkBase : public _IDispTsSvCommunicationEvents {
public:
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IDispatch && riid != _IDispTsSvCommunicationEvents::kIid)
            return E_NOINTERFACE;
        AddRef();
        *ppv = static_cast<_IDispTsSvCommunicationEvents*>(this);
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override { return --refs_; }
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }
    ULONG Refs() const { return refs_; }

private:
    ULONG refs_ = 0;
};

// A client of the ChangeDevice event that notes what it receives (in a shared list, so the
// order between clients shows) and answers a chosen HRESULT.
class EventClient final : public EventSinkBase {
public:
    EventClient(std::vector<std::pair<int, LONG>>& received, int id, HRESULT answer)
        : received_(received), id_(id), answer_(answer) {}
    HRESULT ChangeDevice(LONG lEvent) override {
        received_.emplace_back(id_, lEvent);
        return answer_;
    }

private:
    std::vector<std::pair<int, LONG>>& received_;
    int id_;
    HRESULT answer_;
};

// Connects a client to the server's event point; the cookie, or 0 on failure.
inline DWORD Advise(IUnknown* server, IUnknown* client, HRESULT* result = nullptr) {
    twr::com::ComPtr<IConnectionPointContainer> cpc;
    twr::com::ComPtr<IConnectionPoint> cp;
    DWORD cookie = 0;
    HRESULT hr = server->QueryInterface(IID_IConnectionPointContainer, cpc.OutVoid());
    if (SUCCEEDED(hr)) hr = cpc->FindConnectionPoint(_IDispTsSvCommunicationEvents::kIid, cp.Out());
    if (SUCCEEDED(hr)) hr = cp->Advise(client, &cookie);
    if (result) *result = hr;
    return SUCCEEDED(hr) ? cookie : 0;
}

}  // namespace twr::test
