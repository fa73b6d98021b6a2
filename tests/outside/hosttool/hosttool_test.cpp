// The host-tool stand-in's files, read by the program's host start.
#include "app/app_state.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "outside/hosttool/host_files.h"
#include "platform/forms/scripted_ui.h"
#include "support/twr_fixture.h"
#include "testrun/point_table.h"
#include "testrun/wiring.h"

#include <string>
#include <vector>

namespace twr::hosttool {
namespace {

class HostToolTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetMessageService();
        app::ResetStartTables();
        app::ResetStartup();
        app::ResetSelectionState();
        app::ResetSharedParamFile();
        app::ResetHostSystem();
        app::ResetHostRoute();
        testrun::Wire();
        auto& h = app::Hooks();
        h.openLinks = [this] {
            calls.push_back("openLinks");
            return true;
        };
        h.endProgram = [this] { calls.push_back("end"); };
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    static std::string Sample(const char* name) {
        return std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/" + name;
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::vector<std::string> calls;
};

TEST_F(HostToolTest, HostStartFromTheStandInsFiles) {
    const std::string toolFolder = (tempDir / "host tool").string();
    const HostStart host = WriteHostFiles(Sample("host_zm48d.json"), toolFolder);
    EXPECT_EQ(host.commandLine, "/TZM48D /MKT1P /D1-0 /PC:\\Work\\Sample Project\\");
    app::CommandLineText = host.commandLine;
    app::Main();
    EXPECT_EQ(calls, (std::vector<std::string>{"openLinks"}));
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(app::HostProjectName, "Sample Project");
    EXPECT_EQ(app::HostToolFolder, toolFolder);
    EXPECT_EQ(app::HostStationList, (std::vector<std::string>{"1", "2", "3", "", "", "", "", ""}));
    EXPECT_EQ(app::HostStationTypes, (std::vector<std::string>{"21", "22", "24", "", "", "", "", ""}));
    EXPECT_EQ(app::HostKindPresent, (std::array<std::int16_t, 7>{0, -1, -1, 0, 0, 0, -1}));
    EXPECT_EQ(app::HostRouteValues.routeCode, "14");
    EXPECT_EQ(app::HostRouteValues.targetIo, 1023);
    EXPECT_EQ(app::HostCpuCode, "12");
    EXPECT_EQ(app::ControllerRouteKind, 4);
}

TEST_F(HostToolTest, BoardDescriptionGivesTheBoardCommandLine) {
    EXPECT_EQ(WriteHostFiles(Sample("board_zc6xx.json"), (tempDir / "t").string()).commandLine, "/TZC6XX /M0-1");
}

}  // namespace
}  // namespace twr::hosttool
