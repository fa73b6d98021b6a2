// The program's whole start-up with every folder wired in as the program does it, against the
// simulated amplifier: an installation under folders whose names hold spaces, and the end the
// start-up asks for.
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/startup.h"
#include "graph/graph_settings.h"
#include "graph/gui/graph2_frm.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "monitor/gui/monitor_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "program/program.h"
#include "program_fixture.h"
#include "project/project_state.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"

using namespace twr;

namespace {

class ProgramTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
    }
    LONG Sessions() {
        LONG n = -1;
        EXPECT_EQ(control->GetSessionCount(&n), S_OK);
        return n;
    }

    test::QtApp qt;
};

TEST_F(ProgramTest, StartsFromAnInstallationUnderFoldersWithSpaces) {
    const std::filesystem::path root = tempDir / "TWR tool" / "my data";
    std::filesystem::create_directories(root);
    std::filesystem::copy(dataDir, root / "data", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "work log");
    installation.dataFolder = (root / "data").string();
    installation.logFolder = (root / "work log").string();
    ASSERT_EQ(install::WriteInstallation(installation), 0);

    app::Main();
    EXPECT_FALSE(program::EndRequested());
    EXPECT_TRUE(Shown().empty()) << ui.Requests().front().text;
    EXPECT_EQ(app::DataFolder, (root / "data").string() + "/");
    EXPECT_EQ(app::WorkFolder, (root / "work log").string() + "/");
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    EXPECT_TRUE(mainwin::LoadedMainWindow()->Visible());
    EXPECT_TRUE(app::IsOnline);
}

// After the start-up every remembered graph record holds its initial values, and the Monitor
// menu's graph item opens the graph window on the model's record, online.
TEST_F(ProgramTest, GraphWindowFromTheMonitorMenuAfterTheStartUp) {
    app::Main();
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    ASSERT_EQ(graph::ModelGraphSet.records.size(),
              static_cast<std::size_t>(graph::kModelGraphSetLast - graph::kModelGraphSetFirst + 1));
    for (const graph::GraphSetRecord& r : graph::ModelGraphSet.records) {
        EXPECT_EQ(r.chValid, 0);
        EXPECT_EQ(r.aChSel[0], -1);
        EXPECT_EQ(r.dChAxis[2], "-1");
        EXPECT_EQ(r.trgLevFlag, -1.0);
    }
    mainwin::LoadedMainWindow()->submenu4_Click(mainwin::MenuIndexTable[3][3]);
    auto* window = dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->SetupComplete());
    EXPECT_EQ(window->m_iSetNo, (app::AmplifierType - 10) * 10 + app::AmplifierSubKind);
    EXPECT_FALSE(window->Caption().empty());
    EXPECT_TRUE(window->BtnStart->Enabled());
    EXPECT_TRUE(Shown().empty());
}

// A start-up empties the high-speed monitor's remembered choices of model rows 0 to 9, a
// catalogue of special data sets sizes both per-set tables keeping their records, and the Monitor
// and Alarm menus open the high-speed and the alarm-time monitor.
TEST_F(ProgramTest, HighSpeedAndAlarmTimeMonitorsAfterTheStartUp) {
    project::HighMonitorSelections[8][0][2] = "Servo motor speed";
    project::HighMonitorSelections[14][0][2] = "Droop pulses";
    app::Main();
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    EXPECT_EQ(project::HighMonitorSelections[8][0][2], "");
    EXPECT_EQ(project::HighMonitorSelections[14][0][2], "Droop pulses");

    app::Hooks().resizeSpecialSetTables.Run("app::Hooks().resizeSpecialSetTables", 1);
    project::SpecialHighMonitorSelections[0][2] = "kept";
    graph::SpecialGraphSet.At(0).chValid = 1;
    app::Hooks().resizeSpecialSetTables.Run("app::Hooks().resizeSpecialSetTables", 3);
    ASSERT_EQ(project::SpecialHighMonitorSelections.size(), 3u);
    EXPECT_EQ(project::SpecialHighMonitorSelections[0][2], "kept");
    ASSERT_EQ(graph::SpecialGraphSet.records.size(), 3u);
    EXPECT_EQ(graph::SpecialGraphSet.At(0).chValid, 1);

    mainwin::LoadedMainWindow()->submenu4_Click(mainwin::MenuIndexTable[3][2]);
    EXPECT_NE(forms::FindLoadedForm("highmoni_frm"), nullptr);
    mainwin::LoadedMainWindow()->submenu5_Click(mainwin::MenuIndexTable[4][2]);
    EXPECT_NE(forms::FindLoadedForm("alarmdsp_frm"), nullptr);
    EXPECT_TRUE(Shown().empty());
}

// With the I/O extension unit chosen in the system settings, the Monitor menu's unit entry opens
// the extension-unit display, and the option-card display while a special data set is in use.
TEST_F(ProgramTest, TheMonitorMenusUnitEntryOpensTheUnitsDisplay) {
    ASSERT_EQ(control->SelectModel(23), S_OK);
    ASSERT_TRUE(app::SaveSystemSettings({"23", "3", "0", "0", "0", "0", "1", "0", "0", "1", "0"}));
    app::Main();
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    ASSERT_EQ(app::ExtUnitType, 1);
    ASSERT_EQ(control->AddStation(0), S_OK);
    forms::HoldTimers(true);
    for (const std::int16_t special : {0, 1}) {
        SCOPED_TRACE(special);
        app::SpecialFlag = special;
        mainwin::LoadedMainWindow()->submenu4_Click(mainwin::MenuIndexTable[3][6]);
        const char* opened = special ? "didodsp_frm" : "DidoOption_frm";
        forms::Form* window = forms::FindLoadedForm(opened);
        ASSERT_NE(window, nullptr);
        auto* display = dynamic_cast<monitor::MonitorWindow*>(window);
        ASSERT_NE(display, nullptr);
        EXPECT_TRUE(display->Timer1->Enabled());  // online: polling
        EXPECT_EQ(forms::FindLoadedForm(special ? "DidoOption_frm" : "didodsp_frm"), nullptr);
        window->Unload();
    }
    forms::HoldTimers(false);
    app::SpecialFlag = 0;
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ProgramTest, EveryWindowKindIsRegisteredOnceByTheWiring) {
    forms::ClearFormTypes();
    app::ResetStartup();  // the hooks the set-up wired, so that the wiring runs once here
    program::WireProgram();
    app::Main();  // the start-up opens the main window through the factory
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    const std::vector<std::string> names = forms::RegisteredFormTypes();
    for (const char* name : {"mdimain_frm", "sysset_frm", "paramet_frm", "msimu_frm", "graph2_frm"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
    for (const std::string& name : names) EXPECT_EQ(forms::FormTypeRegistrations(name), 1) << name;
}

TEST_F(ProgramTest, EndRequestedByTheStartUpClosesLinksAndWindowsWithoutAsking) {
    app::Main();
    ASSERT_NE(mainwin::LoadedMainWindow(), nullptr);
    ASSERT_TRUE(app::IsOnline);
    const LONG closesBefore = Calls(u"Close");

    // The start-up runs again (as a reconnect does) and finds an installation value missing.
    reg::DeleteValue(reg::Hive::LocalMachine, install::InstallationKey, install::ProductIdValue);
    ui.Clear();
    ui.PushButton(forms::IDOK);
    ui.PushButton(forms::IDOK);
    app::RestartFlag = true;
    app::Main();  // returns: the end is the caller's
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0005", "0283"}));
    EXPECT_TRUE(program::EndRequested());

    ui.Clear();
    program::EndProgram();
    EXPECT_TRUE(ui.Requests().empty()) << "no question at the end";
    EXPECT_TRUE(forms::LoadedForms().empty());
    EXPECT_GE(Calls(u"Close"), closesBefore + 2);  // the online and the offline link
    EXPECT_EQ(Sessions(), 1) << "only this test's control object is left";
}

}  // namespace
