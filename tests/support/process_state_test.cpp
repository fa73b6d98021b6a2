// ResetProcessState brings back the values a fresh process starts with, in every folder, and
// gives the simulated amplifier a fresh start.
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_opening.h"
#include "comm/result_checker.h"
#include "graph/graph_state.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/state/state_resets.h"
#include "platform/text/decimal_symbol.h"
#include "project/pattern_file.h"
#include "project/project_state.h"
#include "simulation/simulation_state.h"
#include "support/comm_fixture.h"
#include "testrun/point_table.h"
#include "tuning/tuning_state.h"
#ifdef TWR_HAVE_GUI_FOLDERS
#include "advgs/gui/wizard_page.h"
#include "graph/gui/graph2_print_frm.h"
#include "mainwin/main_state.h"
#include "project/gui/host_window_control.h"
#endif

namespace twr {
namespace {

// The cases share the comm fixture because they need the online comm object and the simulated
// amplifier's call counts as well as the plain globals.
class ProcessStateTest : public test::CommFixture {};

// One row of the table below. Neither function takes or returns the value itself, so strings,
// numbers, flags and tables fit in the same list; the name only labels a failed check.
struct Global {
    const char* name;
    std::function<void()> change;
    std::function<bool()> atStart;
};

// The table is walked three times around a single reset: change every value, check that each one
// moved, then check that each one is back. A new global needs a row whose change differs from its
// start value.
TEST_F(ProcessStateTest, ResetBringsBackTheStartValuesOfEveryFolder) {
    // This start value depends on the machine, so it is read before any row changes it. Its row
    // captures the string by reference, which is why it is declared ahead of the table.
    const std::string localeSymbol = text::LocaleDecimalSymbol();
    // Several start values are not zero or empty: StationChar is "0", SerialParity 2 and SimPG1
    // 35. A reset that merely cleared memory would fail those rows, and SerialParity can use 0 as
    // its changed value.
    const std::vector<Global> globals = {
        {"app::DataFolder", [] { app::DataFolder = "/x/"; }, [] { return app::DataFolder.empty(); }},
        {"app::StationChar", [] { app::StationChar = "7"; }, [] { return app::StationChar == "0"; }},
        {"app::SerialParity", [] { app::SerialParity = 0; }, [] { return app::SerialParity == 2; }},
        {"app::IsOnline", [] { app::IsOnline = true; }, [] { return !app::IsOnline; }},
        {"comm::SystemCode", [] { comm::SystemCode = 13; }, [] { return comm::SystemCode == 0; }},
        {"comm::CurrentKindTypeText", [] { comm::CurrentKindTypeText = "MR"; },
         [] { return comm::CurrentKindTypeText.empty(); }},
        {"comm::LastAlarmNo", [] { comm::LastAlarmNo = "16"; }, [] { return comm::LastAlarmNo.empty(); }},
        {"params::ParamDefTable", [] { params::ParamDefTable.resize(3); },
         [] { return params::ParamDefTable.empty(); }},
        {"params::TableSpecialNo", [] { params::TableSpecialNo = -1; }, [] { return params::TableSpecialNo == 0; }},
        {"project::ClosingWindows", [] { project::ClosingWindows = true; }, [] { return !project::ClosingWindows; }},
        {"graph::GraphKind", [] { graph::GraphKind = "1"; }, [] { return graph::GraphKind.empty(); }},
        {"testrun::PointCount", [] { testrun::PointCount = 5; }, [] { return testrun::PointCount == 0; }},
        {"tuning::TuningWindowMode", [] { tuning::TuningWindowMode = 2; },
         [] { return tuning::TuningWindowMode == 0; }},
        {"project::SimPatternChecked", [] { project::SimPatternChecked = true; },
         [] { return !project::SimPatternChecked; }},
        {"simulation::SimPG1", [] { simulation::SimPG1 = 1; }, [] { return simulation::SimPG1 == 35; }},
        {"the decimal symbol", [] { text::SetLocaleDecimalSymbol("#"); },
         [&] { return text::LocaleDecimalSymbol() == localeSymbol; }},
#ifdef TWR_HAVE_GUI_FOLDERS
        {"mainwin::OnlineImageIndex", [] { mainwin::OnlineImageIndex = 1; },
         [] { return mainwin::OnlineImageIndex == 6; }},
        // The windows libraries' own state.
        {"project::WindowsDisabled", [] { project::WindowsDisabled = true; }, [] { return !project::WindowsDisabled; }},
        {"graph's look before a print", [] { graph::Graph2PrintPage::BeforePrint() = [](graph::graph2Print_frm&) {}; },
         [] { return !graph::Graph2PrintPage::BeforePrint(); }},
        {"advgs::WizardFrameIndex", [] { advgs::SetWizardFrameIndex(3); },
         [] { return advgs::WizardFrameIndex() == advgs::kNoWizardPage; }},
#endif
    };
    // All values are changed before the reset, so one call has to bring every folder back
    // together.
    for (const Global& g : globals) g.change();
    // Without this pass a row whose change had no effect would satisfy the last check even if
    // nothing was reset.
    for (const Global& g : globals) EXPECT_FALSE(g.atStart()) << g.name << " was not changed";
    // S_OK also requires that the simulated amplifier was reached, since the function answers
    // S_FALSE when its server object cannot be created.
    EXPECT_EQ(test::ResetProcessState(), S_OK);
    for (const Global& g : globals) EXPECT_TRUE(g.atStart()) << g.name;
}

// The call is made through the comm object, while the reset goes through a server object of its
// own. The count dropping to zero shows that both reach the same amplifier.
TEST_F(ProcessStateTest, ResetGivesTheSimulatedAmplifierAFreshStart) {
    LONG ret = -1;
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    // The count must be above zero here, or the zero after the reset would prove nothing.
    ASSERT_GT(Calls(u"SetSimpleUsb"), 0);
    EXPECT_EQ(test::ResetProcessState(), S_OK);
    EXPECT_EQ(Calls(u"SetSimpleUsb"), 0);
}

// The whole list is compared, so a missing, additional or misplaced name fails. A library that
// starts to keep state needs its name added at its place in this list.
TEST_F(ProcessStateTest, TheResetsRunInTheOrderOfTheFolders) {
    // Every library this program links that keeps state, lowest layer first; a folder's windows
    // right after the folder.
    std::vector<std::string> expected = {
#ifdef TWR_HAVE_GUI_FOLDERS
        "platform forms",
#endif
        "platform files",
        "platform code page",
        "platform decimal symbol",
        "platform registry store",
        "platform named objects",
        "serial port handles",
        "app",
        "comm",
        "params",
        "project",
#ifdef TWR_HAVE_GUI_FOLDERS
        "project windows",
#endif
        "graph",
#ifdef TWR_HAVE_GUI_FOLDERS
        "graph windows",
#endif
        "monitor",
        "testrun",
        "tuning",
        "analyzer",
        "simulation",
        "io",
        "advgs",
#ifdef TWR_HAVE_GUI_FOLDERS
        "advgs windows",
        "mainwin",
        "program",
#endif
    };
    std::vector<std::string> names = state::StateResetNames();
    // The entries of the StateResets test stay listed once it has run in this process, so they are
    // taken out. The prefix includes the space: "test a" is removed while "testrun" stays.
    std::erase_if(names, [](const std::string& n) { return n.rfind("test ", 0) == 0; });  // the list's own test
    EXPECT_EQ(names, expected);
}

// The list itself: rank order, a name listed once, a range of ranks. Ranks above the folders'
// keep these entries out of every other reset of the program.
std::vector<std::string> resetLog;
void ResetA() { resetLog.push_back("a"); }
void ResetB() { resetLog.push_back("b"); }
void ResetC() { resetLog.push_back("c"); }

// The entries are added out of order on purpose: b at base + 2, then a at base + 1. The run must
// log a before b, and c at base + 3 stays out because the upper end of the range is exclusive.
TEST(StateResets, RunByRankOncePerNameWithinTheRange) {
    resetLog.clear();
    const int base = state::kRankEnd + 100;
    state::AddStateReset(base + 2, "test b", &ResetB);
    state::AddStateReset(base + 1, "test a", &ResetA);
    // Were this second "test a" accepted, either beside the first or in its place, the log would
    // contain "c" and the comparison below would fail.
    state::AddStateReset(base + 1, "test a", &ResetC);  // the name is listed: not added again
    state::AddStateReset(base + 3, "test c", &ResetC);
    state::RunStateResets(base, base + 3);
    EXPECT_EQ(resetLog, (std::vector<std::string>{"a", "b"}));
    resetLog.clear();
    state::RunStateResets();  // the folders' range only
    EXPECT_TRUE(resetLog.empty());
}

// The first step of the fixture ladder already resets what the program links.
class FirstStepTest : public test::TwrFixture {};

// GoogleTest has already run SetUp once, so the case calls TearDown first to remove that temporary
// folder before SetUp overwrites its path. The folder made by the second SetUp goes with the
// regular TearDown.
TEST_F(FirstStepTest, SetUpPutsTheLinkedStateBack) {
    app::DataFolder = "/x/";
    project::ClosingWindows = true;
    TearDown();
    SetUp();
    EXPECT_TRUE(app::DataFolder.empty());
    EXPECT_FALSE(project::ClosingWindows);
}

}  // namespace
}  // namespace twr
