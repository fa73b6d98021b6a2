// A host start on a chosen station, as a person sees it: the host tool's files name station 3
// ("/D1-3"), the program comes up on it against the simulated system, its caption names the
// station's model and the parameter window's Read all reads that station's amplifier.
#include <filesystem>
#include <fstream>
#include <iterator>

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
#include "mainwin/syssetSp_frm.h"
#include "mainwin/sysset_frm.h"
#include "mainwin/wiring.h"
#include "outside/hosttool/host_files.h"
#include "params/gui/paramet_frm.h"
#include "params/host_words.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "testrun/model_table_wiring.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

class HostStationWalkTest : public test::HostWalkFixture {};

TEST_F(HostStationWalkTest, AHostStartOnStationThreeComesUpOnStationThree) {
    std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/host_zm48d.json");
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
    text.replace(text.find("\"station\": \"0\""), 14, "\"station\": \"3\"");
    const std::filesystem::path description = tempDir / "host system.json";
    std::ofstream(description) << text;
    const hosttool::HostStart host = hosttool::WriteHostFiles(description.string(), (tempDir / "host tool").string());
    ASSERT_NE(host.commandLine.find("/D1-3"), std::string::npos) << host.commandLine;
    setenv("TWR_SVCOMM_SYSTEM", description.c_str(), 1);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    // Station 1 and station 3 (type 21/1, address 2) hold different values of PA02.
    ASSERT_EQ(control->PokeStationParameter(0, 0, 2, u"0011"), S_OK);
    ASSERT_EQ(control->PokeStationParameter(2, 0, 2, u"0033"), S_OK);

    // The host words' file index (the start-up's step for the host project's parameters loads
    // it at every run; that step is not built here yet).
    ASSERT_EQ(params::LoadParamFileIndex(), -1);
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    app::CommandLineText = host.commandLine;
    app::Main();
    mdimain_frm* main = LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(comm::CurrentStationKey, "3");
    EXPECT_NE(main->Caption().find(":" + app::KindTypeText[3] + "]"), std::string::npos) << main->Caption();
    LONG address = -1;
    EXPECT_EQ(comm::device::GetAccess(comm::CurrentComm.Get(), address), -1);
    EXPECT_EQ(address, 2);

    auto* window = dynamic_cast<params::paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    ASSERT_NE(window, nullptr);
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    window->Command1_Click(3);  // Read all
    EXPECT_TRUE(Shown().empty()) << Shown()[0];
    EXPECT_EQ(text::Trim(app::ParamTable[2][1].Value), "0033");
}

// Setup > System settings in a host start: the host's stations with the current one chosen;
// the special settings dialog offers station 1 the special set of its model, and OK writes the
// choice into the host tool's shared station data and restarts the program on it.
TEST_F(HostStationWalkTest, SpecialSettingsOfAHostStartReachTheSharedStationData) {
    std::ifstream sample(std::string(TWR_SOURCE_ROOT) + "/outside/hosttool/samples/host_zm48d.json");
    std::string text((std::istreambuf_iterator<char>(sample)), std::istreambuf_iterator<char>());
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
    ASSERT_EQ(comm::CurrentStationKey, "1");
    // The installed catalogue's set 105 is of type 21/0, station 1's model.
    ASSERT_EQ(app::SpecialStationTable.size(), 3u);
    ASSERT_EQ(app::SpecialStationTable[0].specialNumber, 0);
    ui.Clear();
    for (int i = 0; i < 12; ++i) ui.PushButton(1);
    main->submenu3_Click(MenuIndexTable[2][0]);
    auto* settings = dynamic_cast<sysset_frm*>(forms::FindLoadedForm("sysset_frm"));
    ASSERT_NE(settings, nullptr);
    std::vector<std::string> stations;
    for (int i = 0; i < settings->Combo2(2).ListCount(); ++i) stations.push_back(settings->Combo2(2).List(i));
    EXPECT_EQ(stations, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(settings->Combo2(2).ListIndex(), 0);
    settings->Command1_Click(2);
    auto* special = dynamic_cast<syssetSp_frm*>(forms::FindLoadedForm("syssetSp_frm"));
    ASSERT_NE(special, nullptr);
    ASSERT_EQ(special->Combo1.ListCount(), 2);
    special->Combo1.SetListIndex(1);
    EXPECT_EQ(special->StationChoice, (std::vector<std::string>{"0105", "0000", "0000"}));
    special->Command1(0).PerformClick();
    // The settings OK closes the feature windows ("0165"); the restart runs to its end.
    const std::vector<std::string> shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "0165");
    EXPECT_EQ(shown.size(), 1u) << shown.back();
    std::ifstream in(host.parameterFile, std::ios::binary);
    const std::string shared((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GE(shared.size(), 3u * 480u);
    EXPECT_EQ(shared[478], 5);
    EXPECT_EQ(shared[479], 1);
    EXPECT_EQ(shared[480 + 478], 0);
    EXPECT_FALSE(forms::FindLoadedForm("sysset_frm"));
    EXPECT_NE(LoadedMainWindow(), nullptr);
    EXPECT_EQ(comm::CurrentStationKey, "1");
    // The restart runs station 1 on the chosen set.
    ASSERT_EQ(app::SpecialStationTable.size(), 3u);
    EXPECT_EQ(app::SpecialStationTable[0].specialNumber, 105);
    EXPECT_EQ(app::SpecialStationTable[1].specialNumber, 0);
}

}  // namespace
