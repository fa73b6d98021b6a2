// What the COM tests share: a fixture with a temporary registry and COM initialised, the test
// server registered through the regsvr tool, and a client event sink.
#pragma once
#include <string>
#include <vector>

#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/com/server.h"
#include "platform/com/typelib.h"
#include "support/twr_fixture.h"
#include "test_server/test_server_api.h"

namespace twr::comtest {

class ComFixture : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ASSERT_EQ(CoInitialize(nullptr), S_OK);
    }
    void TearDown() override {
        CoUninitialize();  // unloads the libraries that nothing uses any more
        TwrFixture::TearDown();
    }
    static std::string ServerPath() { return (twr::test::BuildDir() / "lib" / kLibraryFile).string(); }
    static twr::test::ProgramResult Regsvr(const std::vector<std::string>& args) {
        return twr::test::RunProgram(twr::test::BuildDir() / "bin" / "regsvr", args);
    }
    void RegisterServer() {
        auto r = Regsvr({"-s", ServerPath()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
};

// A client's sink for the widget's events: records each call in a shared log. Its IDispatch is
// served from the server's registered type library, so an event fired through Invoke ends in
// the vtable method Changed.
class EventSink final : public twr::com::DispatchImpl<ITestWidgetEvents> {
public:
    EventSink(std::string name, std::vector<std::string>& log, HRESULT answer = S_OK)
        : name_(std::move(name)), log_(log), answer_(answer) {
        twr::com::ComPtr<ITypeLib> lib;
        twr::com::ComPtr<ITypeInfo> info;
        if (SUCCEEDED(LoadRegTypeLib(LIBID_TestServerLib, 1, 0, 0x409, lib.Out())) &&
            SUCCEEDED(lib->GetTypeInfoOfGuid(ITestWidgetEvents::kIid, info.Out())))
            SetTypeInfo(info);
    }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!answersEvents) return twr::com::QueryInterfaceFrom(riid, ppv, {{&IID_IDispatch, this}});
        return twr::com::QueryInterfaceFrom(riid, ppv, {{&ITestWidgetEvents::kIid, this}, {&IID_IDispatch, this}});
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override { return --refs; }  // lives on the test's stack
    HRESULT Changed(LONG lEvent) override {
        log_.push_back(name_ + ":" + std::to_string(lEvent));
        return answer_;
    }
    ULONG refs = 0;
    bool answersEvents = true;

private:
    std::string name_;
    std::vector<std::string>& log_;
    HRESULT answer_;
};

}  // namespace twr::comtest
