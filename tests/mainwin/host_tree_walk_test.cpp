// The project tree of a host start with three stations, as a person uses it: a click on a station
// node makes it current, a parameter-group node opens the parameter window on its group's tab, an
// item of another station is refused, and dragging one station's parameter node onto another's
// copies the parameters in the shared parameter file the host tool reads.
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QTreeWidget>
#include "app/hooks.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "comm/device_calls.h"
#include "comm/wiring.h"
#include "main_window_fixture.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/project_tree_pane.h"
#include "mainwin/wiring.h"
#include "outside/hosttool/host_files.h"
#include "params/gui/paramet_frm.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "project/project_tree.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "testrun/model_table_wiring.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

class HostTreeWalkTest : public test::HostWalkFixture {};

TEST_F(HostTreeWalkTest, StationsAreChosenOpenedAndCopiedThroughTheTree) {
    std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/host_zm48d.json");
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    // Stations 1 and 3 of the same kind, so their parameters can be copied.
    text.replace(text.find("\"subKind\": 1"), 12, "\"subKind\": 0");
    text.replace(text.find("\"station\": \"0\""), 14, "\"station\": \"1\"");
    const std::filesystem::path description = tempDir / "host system.json";
    std::ofstream(description) << text;
    const hosttool::HostStart host = hosttool::WriteHostFiles(description.string(), (tempDir / "host tool").string());
    setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    ASSERT_EQ(params::LoadParamFileIndex(), -1);
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    app::CommandLineText = host.commandLine;
    app::Main();
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(app::HostStartMode, 1);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    ASSERT_GE(app::HostStationList.size(), 3u);
    EXPECT_EQ(app::HostStationList[2], "3");
    EXPECT_EQ(comm::CurrentStationKey, "1");
    ProjectTreePane& tree = main->TreePane();
    ASSERT_NE(tree.Node("P22"), nullptr);

    // Station 3 becomes current: caption and model follow.
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    main->tv_NodeClick("P22");
    EXPECT_EQ(comm::CurrentStationKey, "3");
    EXPECT_NE(main->Caption().find(":" + app::HostStationModels[2] + "]"), std::string::npos) << main->Caption();

    // An item of station 1 is refused now.
    ui.Clear();
    ui.PushButton(1);
    main->tv_NodeClick("P204");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0301"});

    // The group node of station 3's parameters opens the parameter window on its tab.
    ASSERT_NE(tree.Node("P227110"), nullptr);
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    main->tv_NodeClick("P227110");
    auto* window = dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->SelectedTab(), 1);
    window->TabStrip1->SetTab(2);
    main->tv_NodeClick("P227110");
    EXPECT_EQ(window->SelectedTab(), 1);

    // With the parameter window open the copy is refused; closed, it copies station 1's
    // parameters onto station 3 in the shared file.
    const std::string path = app::SharedParameterFilePath();
    auto readFile = [&path] {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::string bytes = readFile();
    ASSERT_GE(bytes.size(), 3u * 480u);
    bytes[2] = '\x12';  // word 1 of station 1
    bytes[3] = '\x34';
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    auto drop = [&] {
        main->DragArmed = true;
        main->DragSourceNode = "P201";
        tree.SetDropHighlight("P221");
        main->tv_DragDrop(0, 0);
    };
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    drop();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0308"});
    EXPECT_EQ(readFile(), bytes);
    window->Unload();
    ASSERT_EQ(forms::FindLoadedForm("paramet_frm"), nullptr);
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    drop();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0303"});
    const std::string after = readFile();
    EXPECT_EQ(after.substr(0, 960), bytes.substr(0, 960));
    EXPECT_EQ(after.substr(960 + 2, 2), "\x12\x34");
    EXPECT_NE(tree.Node("P221"), nullptr);  // the tree is built anew
}

}  // namespace
