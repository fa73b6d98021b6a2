// The second step of the fixture ladder (tests/README.md): the registry and data-folder fixture
// with the built automation server and simulated amplifier registered, COM started, every state
// of the process back at its start (ResetProcessState, which gives the amplifier a fresh start),
// the data folder set, online, and a scripted Ui that answers OK.
#pragma once
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "support/process_state.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::test {

class CommFixture : public TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        ASSERT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        // The amplifier outlives the test's objects: every test starts with a fresh one.
        ASSERT_EQ(ResetProcessState(), S_OK);
        app::DataFolder = dataDir.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::UiFontName = installation.fontName;  // as Main reads it: never empty when windows load
        app::IsOnline = true;
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        comm::ResetCommState();
        control.Reset();
        scoped.reset();
        app::ResetStartup();
        CoUninitialize();
        unsetenv("TWR_MODELS_DIR");
        TwrFixture::TearDown();
    }

    // Opens the online link by USB and the offline object for system code 13 (the type-20
    // model) on the simulated amplifier, and points CurrentComm at the online one.
    void OpenSimulatedLink() {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(13, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(13, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
    }

    // A host project behind a controller of CPU kind 16 ("A"), reached by the host's own route
    // (PC link 1, port 10, route 14, unit kind 10, I/O 1023, 3 s), with the host tool's folder
    // under the test's folder.
    void UseHostControllerRoute() {
        app::HostStartMode = 1;
        app::ControllerRouteKind = 4;
        app::DControllerFlag = true;
        app::HostCpuKind = 16;
        app::HostCpuCode = "A";
        app::HostToolFolder = (tempDir / "tool").string() + "/";
        std::filesystem::create_directories(tempDir / "tool");
        auto& h = app::HostRouteValues;
        h.pcLinkKind = "1";
        h.pcPortCode = "10";
        h.routeCode = "14";
        h.pcUnitKind = 10;
        h.targetIo = 1023;
        h.lineTimeOut = 3;
    }

    // Puts these descriptions (JSON texts) into the test's own models folder and gives the
    // amplifier a fresh start from them.
    void UseModels(const std::vector<std::string>& descriptions) {
        const std::filesystem::path folder = tempDir / "own models";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        int n = 0;
        for (const std::string& d : descriptions)
            std::ofstream(folder / ("model" + std::to_string(n++) + ".json")) << d;
        setenv("TWR_MODELS_DIR", folder.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
    }

    static HRESULT Register(const std::string& name) {
        const std::string path = (BuildDir() / "lib" / ("lib" + name + ".so")).string();
        void* library = dlopen(path.c_str(), RTLD_NOW);
        if (!library) return E_FAIL;
        auto* entry = reinterpret_cast<HRESULT (*)()>(dlsym(library, "DllRegisterServer"));
        return entry ? entry() : E_FAIL;
    }

    // A new automation-server object whose outside server is the recording one of the server tests
    // (registered in place of the simulated amplifier, until Register("SvCommServer") puts that
    // back for the objects made later): every call answers the result code `ret`,
    // and a multi-transfer read hands back `words` words (twice the parameter number each).
    com::ComPtr<IDispTsSvCommunication> RecordingServer(LONG ret, LONG words = 0) {
        com::ComPtr<IDispTsSvCommunication> server;
        EXPECT_EQ(Register("SvRecorder"), S_OK);
        void* recorder = dlopen((BuildDir() / "lib" / "libSvRecorder.so").c_str(), RTLD_NOW);
        if (!recorder) {
            ADD_FAILURE() << "no recording server";
            return server;
        }
        reinterpret_cast<void (*)()>(dlsym(recorder, "RecorderReset"))();
        reinterpret_cast<void (*)(HRESULT, LONG, LONG)>(dlsym(recorder, "RecorderSetResult"))(S_OK, ret, 0);
        reinterpret_cast<void (*)(LONG)>(dlsym(recorder, "RecorderSetCount"))(words);
        recorderLog = reinterpret_cast<const char* (*)()>(dlsym(recorder, "RecorderLog"));
        dlclose(recorder);  // stays loaded: the COM layer holds it
        EXPECT_EQ(CoCreateInstance(comm::kDispTsSvCommunicationClsid, nullptr, CLSCTX_INPROC_SERVER,
                                   IDispTsSvCommunication::kIid, server.OutVoid()),
                  S_OK);
        return server;
    }

    // The calls the recording server received, one a line with their arguments.
    std::string RecordedCalls() const { return recorderLog ? recorderLog() : ""; }

    LONG Calls(const char16_t* member) {
        LONG n = -1;
        EXPECT_EQ(control->GetCallCount(member, &n), S_OK);
        return n;
    }

    // The message numbers the Ui was asked to show, found by their texts in message.dat.
    std::vector<std::string> Shown() const { return ShownMessages(ui, dataDir); }
    // The detail after the message text of the n-th request.
    std::string Detail(std::size_t n, const std::string& number) const {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
            if (line.rfind(number + " ", 0) == 0) {
                const std::string prompt = line.substr(line.find(' ', 5) + 1);
                return ui.Requests().at(n).text.substr(prompt.size());
            }
        }
        return "?";
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    com::ComPtr<svcomm::ISvSimControl> control;
    const char* (*recorderLog)() = nullptr;
};

}  // namespace twr::test
