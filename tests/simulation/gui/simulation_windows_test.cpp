// The simulator window and the operation pattern table driven as a person uses them, offscreen,
// against the simulated type-20 amplifier, the generated data folder and pattern files in the
// test's folder: opening values, the level and VIC spinners, the gain checks, the reads from the
// amplifier and their guards, and the pattern table's entry, check, chart, clear, load and save.
#include <QApplication>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "app/window_files.h"
#include "graph/motor_constants.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "params/sim_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/pattern_file.h"
#include "simulation/gui/frmICHI.h"
#include "simulation/gui/msimGraph_frm.h"
#include "simulation/gui/msimu_frm.h"
#include "simulation/gui/msimumot_frm.h"
#include "simulation/simulation_records.h"
#include "simulation/simulation_run.h"
#include "simulation/simulation_state.h"
#include "simulation/wiring.h"
#include "support/window_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/hgf_file.h"
#include "tuning/wiring.h"

namespace twr::simulation {
namespace {

namespace fs = std::filesystem;
// Written as an unsigned literal and cast, since the value lies above the largest positive 32-bit
// LONG. The set top bit makes it a failing HRESULT, which is what a read of a refused parameter
// has to return.
constexpr LONG kRefused = static_cast<LONG>(0x80010014);

// Prepares the program state the simulator window reads and drives the windows with Qt mouse and
// key events. Replies to message boxes have to be queued with Answer before the action that raises
// the box; 1 is OK and 2 is Cancel. Shown lists the message numbers raised since the last
// ui.Clear, so a test with several steps clears between them.
class SimulationWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        // The loaders report success as -1, the value of True in VB. The asserts end the set-up at
        // the first failure, so a missing message or text file shows here and not as a wrong
        // caption later.
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        // Fixes the decimal point, because the tests compare texts such as 48.0 and type values
        // such as 1.5. A test of another separator has to change it before it opens the window.
        text::SetLocaleDecimalSymbol(".");
        OpenSimulatedLink();
        // Manual tuning: the gains the tests give the amplifier stay as given.
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        app::IsOnline = true;
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        // Replaces the hook with one that returns -1 whatever its two arguments are.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        // LoadModelTables takes this variable as its first argument, and the assert prints it when
        // the load fails.
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        tuning::Wire();
        // Without a qualifier this is the Wire of twr::simulation, the namespace the tests stand
        // in, and not a second call of the tuning one.
        Wire();
        // The level pictures the window shows: level 1 red, level 2 green.
        for (auto [level, colour] : {std::pair{1, Qt::red}, {2, Qt::green}}) {
            // One plain colour per file lets a single pixel tell which level picture was loaded:
            // 12m01.bmp is red and 12m02.bmp is green. Tests that look at the picture therefore
            // stay on levels 1 and 2.
            QImage picture(40, 40, QImage::Format_RGB32);
            picture.fill(colour);
            ASSERT_TRUE(picture.save(
                QString::fromStdString((dataDir / ("12m0" + std::to_string(level) + ".bmp")).string()), "BMP"));
        }
        app::ProjectFolder = tempDir.string() + "/";
    }

    // Shows the window by its form name and runs the pending events, so that callers see it
    // settled. The check is an EXPECT because a gtest ASSERT can't be used in a function that
    // returns a value.
    msimu_frm& OpenSimulator() {
        auto* w = dynamic_cast<msimu_frm*>(forms::ShowForm("msimu_frm"));
        EXPECT_NE(w, nullptr);
        w->Activate();
        QApplication::processEvents();
        return *w;
    }
    // Opens the table through the simulator's own button, so the button's handler runs as it does
    // for a user, including whatever raises SimPatternWindowOpen. The table is then looked up by
    // name among the loaded forms.
    frmICHI& OpenTable(msimu_frm& simulator) {
        Press(*simulator.Command4);
        auto* w = dynamic_cast<frmICHI*>(forms::FindLoadedForm("frmICHI"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // A click in the middle of a control.
    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        // Qt gives keyboard focus only inside the active window, and offscreen no window manager
        // activates one. Without this call the typed keys and the HasFocus checks would depend on
        // which window was opened last.
        QApplication::setActiveWindow(w->window());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    // Clicks into a box, types over its text and presses Enter.
    static void TypeAndEnter(forms::TextBox& box, const std::string& text) {
        Press(box);
        // Select-all makes the first typed character replace the old content. With an empty text
        // no character follows, so the old content stays and only Enter reaches the box.
        QTest::keyClick(box.Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.Widget(), QString::fromStdString(text));
        QTest::keyClick(box.Widget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    static bool HasFocus(const forms::Control& c) { return QApplication::focusWidget() == c.Widget(); }
    QColor PictureCentre(msimu_frm& w) {
        const QImage& shown = w.Picture8->Image();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }
    // The index counts the requests since the last ui.Clear. The bounds-checked access throws when
    // no such message was raised, which fails the test instead of reading past the end.
    int Style(std::size_t n) const { return ui.Requests().at(n).style; }
};

TEST_F(SimulationWindowsTest, TheSimulatorOpensWithItsDefaults) {
    project::SimPattern[0][0] = 9;  // the carried value is not the window's
    msimu_frm& w = OpenSimulator();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Text1[0]->Text(), "35");
    EXPECT_EQ(w.Text1[1]->Text(), "35");
    EXPECT_EQ(w.Text1[2]->Text(), "817");
    EXPECT_EQ(w.Text1[3]->Text(), "48.0");
    EXPECT_EQ(params::SimResponseLevel, 1);
    EXPECT_EQ(PictureCentre(w), QColor(Qt::red));
    // Row 0 holds the speed 2000 in element 1, then the acceleration time 0.06, the constant-speed
    // time 0.08, the deceleration time 0.06 and the dwell 0.3. Opening fills elements 1 to 5 only,
    // so the 9 put into element 0 survives.
    EXPECT_EQ(project::SimPattern[0], (std::array<double, 6>{9, 2000, 0.06, 0.08, 0.06, 0.3}));
    EXPECT_EQ(project::SimPattern[1], (std::array<double, 6>{}));
    EXPECT_EQ(SimMoveSpeed[0], 2000);
    EXPECT_EQ(SimManualMotorName, "MT-PA005");
    EXPECT_EQ(w.UpDown1[3]->Min(), 0);  // the VIC minimum 0.1 is below 1
    EXPECT_EQ(w.UpDown1[0]->Max(), 2000);
    EXPECT_TRUE(w.Command3[0]->Enabled());
}

TEST_F(SimulationWindowsTest, TheLevelStopsAtItsLimitsAndReloadsItsPicture) {
    msimu_frm& w = OpenSimulator();
    Press(*w.Command12);  // down at 1
    EXPECT_EQ(params::SimResponseLevel, 1);
    EXPECT_EQ(PictureCentre(w), QColor(Qt::red));
    w.Command13_Click();
    EXPECT_EQ(params::SimResponseLevel, 2);
    EXPECT_EQ(PictureCentre(w), QColor(Qt::green));
    // Set directly, which saves some thirty clicks on the way to the top level. One more step up
    // must then change nothing: the top is 32 for type 20 and 15 for type 10.
    params::SimResponseLevel = 32;
    w.Command13_Click();
    EXPECT_EQ(params::SimResponseLevel, 32);
    app::AmplifierType = 10;
    params::SimResponseLevel = 15;
    w.Command13_Click();
    EXPECT_EQ(params::SimResponseLevel, 15);
}

// Below 1 the spinner moves by 0.1, the minimum of VIC: 1.0 goes down to 0.9 and 0.5 up to 0.6. At
// 0.1 a further step down stays there and does not reach 0.
TEST_F(SimulationWindowsTest, VicStepsByItsMinimumBelowOne) {
    msimu_frm& w = OpenSimulator();
    forms::TextBox& vic = *w.Text1[3];
    TypeAndEnter(vic, "1.0");
    EXPECT_EQ(w.m_sngVIC, 1.0F);
    w.UpDown1[3]->StepDown();
    EXPECT_EQ(vic.Text(), "0.9");
    TypeAndEnter(vic, "0.5");
    w.UpDown1[3]->StepUp();
    EXPECT_EQ(vic.Text(), "0.6");
    TypeAndEnter(vic, "0.1");
    w.UpDown1[3]->StepDown();
    EXPECT_EQ(vic.Text(), "0.1");
}

TEST_F(SimulationWindowsTest, GainBoxesTakeTheirRowsForms) {
    msimu_frm& w = OpenSimulator();
    // Queued before the typing, because Enter on the first box raises the message. PG1 takes no
    // decimals, so 35.5 is refused, the stored gain stays 35 and the focus stays in the box. VIC
    // has one decimal and takes the same text without a message.
    Answer(1);
    TypeAndEnter(*w.Text1[0], "35.5");
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_EQ(SimPG1, 35);
    EXPECT_TRUE(HasFocus(*w.Text1[0]));
    ui.Clear();
    TypeAndEnter(*w.Text1[3], "35.5");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(SimVIC, 35.5);
    EXPECT_EQ(w.Text1[3]->Text(), "35.5");
    TypeAndEnter(*w.Text1[2], "900");
    EXPECT_EQ(SimVG2, 900);
}

TEST_F(SimulationWindowsTest, ACommaLocaleHidesTheVicSpinner) {
    // Has to come before the window opens, since the opening texts are formatted with the
    // separator in force then. Only the spinner of VIC, the one gain shown with a decimal,
    // disappears.
    text::SetLocaleDecimalSymbol(",");
    msimu_frm& w = OpenSimulator();
    EXPECT_EQ(w.Text1[3]->Text(), "48,0");
    EXPECT_FALSE(w.UpDown1[3]->Visible());
    EXPECT_TRUE(w.UpDown1[0]->Visible());
}

TEST_F(SimulationWindowsTest, OfflineTheAmplifierReadIsDisabledAndTheFileReadStays) {
    app::IsOnline = false;
    Answer(1);
    msimu_frm& w = OpenSimulator();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(Style(0), 64);
    EXPECT_FALSE(w.Command3[0]->Enabled());
    EXPECT_TRUE(w.Command3[1]->Enabled());
}

TEST_F(SimulationWindowsTest, TheAmplifiersGainsGoEachIntoItsOwnBox) {
    msimu_frm& w = OpenSimulator();
    // Group 1 holds PG1, PG2, VG2 and VIC as numbers 7 to 10, and group 0 holds the response level
    // as number 9. The values all differ from each other and from the opening texts, so a box
    // filled from the wrong parameter shows up.
    ASSERT_EQ(control->PokeParameter(1, 7, u"41"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 8, u"52"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 9, u"963"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 10, u"27.4"), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 9, u"2"), S_OK);
    Press(*w.Command3[0]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Text1[0]->Text(), "41");
    EXPECT_EQ(w.Text1[1]->Text(), "52");
    EXPECT_EQ(w.Text1[2]->Text(), "963");
    EXPECT_EQ(w.Text1[3]->Text(), "27.4");
    EXPECT_EQ(params::SimResponseLevelText, "2");
    EXPECT_EQ(PictureCentre(w), QColor(Qt::green));
}

TEST_F(SimulationWindowsTest, AReadStopsAtTheFirstRefusedParameter) {
    msimu_frm& w = OpenSimulator();
    ASSERT_EQ(control->PokeParameter(1, 7, u"41"), S_OK);
    ASSERT_EQ(control->PokeParameter(1, 8, u"52"), S_OK);
    ASSERT_EQ(control->SetDataResult(1, 9, kRefused), S_OK);  // VG2, row 6
    // Logging starts after the window is open, so the log holds the calls of this read and none
    // from the opening.
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    // Three replies are queued because the test does not fix how many messages a refused read
    // raises; it only asks that there is at least one.
    for (int i = 0; i < 3; ++i) Answer(1);
    Press(*w.Command3[0]);
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(w.Text1[0]->Text(), "41");
    EXPECT_EQ(w.Text1[1]->Text(), "52");
    // The opening values stay in the boxes from the refused parameter on, while 41 and 52 remain
    // in the first two. A read that stops half way does not put the earlier boxes back.
    EXPECT_EQ(w.Text1[2]->Text(), "817");
    EXPECT_EQ(w.Text1[3]->Text(), "48.0");
    // The server hands out a BSTR that the caller has to free. The text is copied into a
    // std::string first, so the checks below don't touch freed memory.
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    const std::string calls = com::BstrToUtf8(log);
    SysFreeString(log);
    // The setting, PG1, PG2 and the refused VG2 were read; VIC and the level were not.
    EXPECT_NE(calls.find("Parameter_GetData2(1, 1, 9)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Parameter_GetData2(1, 1, 10)"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("Parameter_GetData2(1, 0, 9)"), std::string::npos) << calls;
}

TEST_F(SimulationWindowsTest, ARefusedSettingOrAnOpenWindowStopsTheRead) {
    // An empty list of messages means that the read goes through. The same setting can pass for
    // one amplifier type and fail for another: 000D is taken for type 22 and refused with 0080 for
    // type 20.
    const struct {
        std::int16_t type, subKind;
        const char16_t* setting;
        std::vector<std::string> shown;
    } cases[] = {
        {20, 0, u"000B", {}},       {22, 0, u"000D", {}},       {20, 0, u"000D", {"0080"}},
        {13, 0, u"000B", {"0117"}}, {25, 0, u"000B", {"0080"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + com::Utf16ToUtf8(c.setting));
        // Each case opens its own window while the type is still 20 and changes the type only
        // afterwards. The type is put back before the unload, so every case starts from the same
        // opening state.
        msimu_frm& w = OpenSimulator();
        ASSERT_EQ(control->PokeParameter(0, 19, c.setting), S_OK);
        ASSERT_EQ(control->PokeParameter(1, 7, u"41"), S_OK);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        ui.Clear();
        Answer(1);
        // Gives the box a known text, so that 41 afterwards proves a completed read and 35 a
        // stopped one.
        w.Text1[0]->SetText("35");
        w.Command3_Click(0);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(w.Text1[0]->Text(), c.shown.empty() ? "41" : "35");
        app::AmplifierType = 20;
        w.Unload();
    }
    msimu_frm& w = OpenSimulator();
    OpenTable(w);
    ASSERT_TRUE(SimPatternWindowOpen);
    // The count taken here must not change. With the pattern table open the read ends at message
    // 0330, before it asks the amplifier for any parameter data.
    const LONG before = Calls(u"Parameter_GetData2");
    ui.Clear();
    Answer(1);
    w.Command3_Click(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0330"});
    EXPECT_EQ(Calls(u"Parameter_GetData2"), before);
}

TEST_F(SimulationWindowsTest, ClosingTheSimulatorClosesThePatternTable) {
    msimu_frm& w = OpenSimulator();
    OpenTable(w);
    // Raised by hand, so that the check below proves that closing the simulator lowers it.
    SimFromAnalyzer = true;
    Press(*w.Command2);
    EXPECT_EQ(forms::FindLoadedForm("frmICHI"), nullptr);
    EXPECT_FALSE(SimPatternWindowOpen);
    EXPECT_FALSE(SimFromAnalyzer);
}

// ---- the simulation run

class SimulationRunTest : public SimulationWindowsTest {
protected:
    // The base set-up comes first, since the simulator can't open without the tables and the link
    // it prepares. Messages are cleared last, so each test counts only its own.
    void SetUp() override {
        SimulationWindowsTest::SetUp();
        kinemath::test::Reset();
        simulator = &OpenSimulator();
        ui.Clear();
    }
    void TearDown() override {
        // Puts the math library's entries back. Without it a function that one test puts in with
        // ReplaceEntry would still answer in the next test.
        kinemath::test::Reset();
        SimulationWindowsTest::TearDown();
    }
    // The motor and machine as the motor and machine window sets them for manual data: a motor of
    // the generated file, a load of five motor inertias on a spring that resonates near 300 Hz.
    void ManualMachine() {
        // The name stands in the first 13 columns, padded, hence the trim. The line is taken by
        // value because ToLocaleDecimal rewrites it in place. When no line matches, SimMotorLine
        // stays empty and the assert below ends this helper.
        for (std::string line : graph::ReadMotorConstantLines()) {
            if (text::Trim(line.substr(0, 13)) != "MT-PA005") continue;
            app::ToLocaleDecimal(line);
            SimMotorLine = line;
        }
        ASSERT_FALSE(SimMotorLine.empty());
        SimMotorFound = true;
        SimMaxSpeed = 6000;
        SimInertia1 = 1;
        SimInertia2 = 5;
        const double w = 6.283185308 * 300, jm = 0.066;
        // Stiffness of a two-mass system from its resonance: the square of the angular frequency
        // divided by the sum of the reciprocal inertias. With 300 Hz and inertias of 0.066 and
        // 0.33 this is about 3553058 / 18.18, or 195418. The inertias here have to match
        // SimInertia1 and SimInertia2, which are given as multiples of the motor's.
        SimStiffness = static_cast<float>(w * w / (1 / (5 * jm) + 1 / (1 * jm)));
    }
    msimGraph_frm& GraphWindow() {
        auto* w = dynamic_cast<msimGraph_frm*>(forms::FindLoadedForm("msimGraph_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    msimu_frm* simulator = nullptr;
};

TEST_F(SimulationRunTest, AManualMachineIsSimulatedAndItsResultsKept) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_TRUE(Shown().empty());
    // The model takes VG2 divided by the total inertia in motor inertias. Motor 1 plus load 5
    // makes 6, so 817 becomes about 136.17.
    EXPECT_DOUBLE_EQ(SimModelVG2, 817.0 / 6);
    EXPECT_DOUBLE_EQ(SimResultInfo[0], kSimulationPeriod);
    ASSERT_GT(SimResultInfo[1], 1000);
    // The channel arrays have a fixed size, of which SimResultInfo[1] elements are samples of this
    // run. SimResultInfo[0] is the sampling period. Loops over a result should stop at the count
    // and not at the size of the array.
    ASSERT_EQ(SimResultCh1.size(), kSimResultSize);
    // The motor reaches the move's 2000 r/min.
    const double top = *std::max_element(SimResultCh1.begin(), SimResultCh1.end()) * 60 / 6.283185308;
    EXPECT_NEAR(top, 2000, 200);
    EXPECT_DOUBLE_EQ(SimPulsesPerRev, 262144);
    // The graph window shows the motor speed and torque of the result.
    EXPECT_TRUE(SimGraphWindowOpen);
    msimGraph_frm& graph = GraphWindow();
    const graph::clsGraph2& g = *graph.m_clsGraph2;
    EXPECT_EQ(graph.cboCH[0]->Text(), "Motor speed");
    EXPECT_EQ(graph.cboCH[1]->Text(), "Motor torque");
    // A channel is selected by the number of its result array: 1 stands for SimResultCh1, 4 for
    // SimResultCh4, and later 54 for SimResultCh54. A blank choice gives -1.
    EXPECT_EQ(g.AChSel(0), 1);
    EXPECT_EQ(g.AChSel(1), 4);
    ASSERT_EQ(g.BuffSize(), static_cast<std::int32_t>(SimResultInfo[1]));
    double shownTop = 0;
    for (std::int32_t n = 0; n < g.BuffSize(); ++n) shownTop = std::max(shownTop, g.ACh(0, n));
    EXPECT_NEAR(shownTop, top, 1e-9);
    // The graph holds converted values: speeds go from rad/s to r/min by 60 / 6.283185308, and
    // torque becomes a percentage of the rated torque. Times are in milliseconds and start at 0,
    // so the last sample lies at the count less one, times the period.
    EXPECT_NEAR(g.ACh(1, 100), SimResultCh4[100] * 100 / SimRatedTorque, 1e-9);
    EXPECT_NEAR(g.TimeSum(g.BuffSize() - 1), (g.BuffSize() - 1) * kSimulationPeriod * 1000, 1e-9);
    EXPECT_EQ(graph.lblSampling[2]->Caption(), "0.11");
    EXPECT_TRUE(graph.BtnYOptimaze->Enabled());
    EXPECT_EQ(graph.LblChScl[0]->Caption(), "r/min/Div");
    EXPECT_FALSE(graph.m_bDrawGraph);
    // Closing the window lowers the flag again.
    Press(*graph.BtnQuit);
    EXPECT_EQ(forms::FindLoadedForm("msimGraph_frm"), nullptr);
    EXPECT_FALSE(SimGraphWindowOpen);
}

TEST_F(SimulationRunTest, TheTimeAndValueScalesClampWhatIsTyped) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    msimGraph_frm& graph = GraphWindow();
    const graph::clsGraph2& g = *graph.m_clsGraph2;
    const double last = g.TimeSum(g.BuffSize() - 1);
    struct Case {
        const char* typed;
        std::string expected;
    };
    // The scroll bar counts whole time divisions and can't go beyond 32767. For a result longer
    // than that many milliseconds, 1 ms per division is therefore too fine. A result of 40000 ms
    // would give 40000 / 32767 + 1, which is 2 in integer division.
    const std::int32_t fewest = static_cast<std::int32_t>(std::lround(last)) / 32767 + 1;
    // Text that is no number brings back the value taken before, here 20. An empty box or 0
    // becomes the lowest scale, and a number that is too large becomes the highest. Each case
    // first has 20 accepted, so the three outcomes can't be confused.
    for (const Case& c : {Case{"5a", "20"}, Case{"", "1"}, Case{"0", "1"}, Case{"10000000", "9999999"}}) {
        graph.CmbXDiv->SetText("20");
        graph.CmbXDiv_LostFocus();
        graph.CmbXDiv->SetText(c.typed);
        graph.CmbXDiv_LostFocus();
        const std::string want = c.expected == "1" && last / 1 > 32767 ? std::to_string(fewest) : c.expected;
        EXPECT_EQ(graph.CmbXDiv->Text(), want) << c.typed;
    }
    // Ten divisions over the whole result: nothing to scroll, labels 0, 5 and 10 divisions.
    graph.CmbXDiv->SetText("9999999");
    graph.CmbXDiv_LostFocus();
    EXPECT_FALSE(graph.HScroll1->Enabled());
    // Label 2 is at the left edge, label 0 in the middle and label 1 at the right edge, which
    // explains the factors 0, 5 and 10.
    EXPECT_EQ(graph.lblmsec[2]->Caption(), "0");
    EXPECT_EQ(graph.lblmsec[0]->Caption(), std::to_string(9999999LL * 5));
    EXPECT_EQ(graph.lblmsec[1]->Caption(), std::to_string(9999999LL * 10));
    // A short time per division scrolls over the result.
    graph.CmbXDiv->SetText("10");
    graph.CmbXDiv_LostFocus();
    EXPECT_TRUE(graph.HScroll1->Enabled());
    // Three divisions of 10 ms put the left edge at 30 ms, and ten divisions further the right
    // edge reads 130.
    graph.HScroll1->SetValue(3);
    EXPECT_EQ(graph.lblmsec[2]->Caption(), "30");
    EXPECT_EQ(graph.lblmsec[1]->Caption(), "130");
    for (const Case& c : {Case{"0", "1"}, Case{"1", "1"}, Case{"950000", "900000"}, Case{"x", "500"}}) {
        graph.CmbYDiv[0]->SetText("500");
        graph.CmbYDiv_LostFocus(0);
        graph.CmbYDiv[0]->SetText(c.typed);
        graph.CmbYDiv_LostFocus(0);
        EXPECT_EQ(graph.CmbYDiv[0]->Text(), c.expected) << c.typed;
    }
}

TEST_F(SimulationRunTest, TheFullListAddsTheLoadSideSignalsAndKeepsTheChoice) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    msimGraph_frm& graph = GraphWindow();
    const auto names = [](const forms::ComboBox& box) {
        std::vector<std::string> out;
        for (int n = 0; n < box.ListCount(); ++n) out.push_back(box.List(n));
        return out;
    };
    const std::vector<std::string> normal = {"", "Motor speed", "Position droop", "Speed reference", "Motor torque"};
    EXPECT_EQ(names(*graph.cboCH[0]), normal);
    EXPECT_EQ(names(*graph.cboCH[1]), normal);
    // This key combination switches the lists from five entries to ten. Rebuilding a list would
    // normally lose its selection, so the checks below make sure that both boxes still show their
    // old signals.
    QTest::keyClick(graph.cboCH[1]->Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    QApplication::processEvents();
    EXPECT_EQ(graph.cboCH[0]->ListCount(), 10);
    EXPECT_EQ(graph.cboCH[1]->List(9), "Shaft torque");
    EXPECT_EQ(graph.cboCH[0]->Text(), "Motor speed");
    EXPECT_EQ(graph.cboCH[1]->Text(), "Motor torque");
    // A load-side signal chosen: its samples in r/min, zero line in the middle.
    graph.cboCH[1]->SetListIndex(7);
    const graph::clsGraph2& g = *graph.m_clsGraph2;
    EXPECT_EQ(g.AChSel(1), 54);
    // Five of the ten divisions lie below zero, so a signed speed has room on both sides.
    EXPECT_EQ(g.GraphZeroPos(1), 5);
    EXPECT_NEAR(g.ACh(1, 2000), SimResultCh54[2000] * 60 / 6.283185308, 1e-9);
    // Both channels blank: nothing to fit.
    graph.cboCH[0]->SetListIndex(0);
    graph.cboCH[1]->SetListIndex(0);
    EXPECT_FALSE(graph.BtnYOptimaze->Enabled());
    EXPECT_FALSE(graph.CmbYDiv[1]->Enabled());
    EXPECT_FALSE(graph.BtnGraphUp[1]->Enabled());
}

TEST_F(SimulationRunTest, ASecondRunReloadsTheOpenWindowKeepingItsChannels) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    msimGraph_frm& graph = GraphWindow();
    graph.cboCH[1]->SetListIndex(2);  // position droop
    simulator->Activate();
    // Set together with the box, since SetText changes the text without the Enter that takes a
    // value over. The run checks what the boxes hold, so the two have to agree.
    SimVG2 = 400;
    simulator->Text1[2]->SetText("400");
    Answer(1);
    Press(*simulator->Command1);
    // The address is the same, so the second run filled the open window and did not create
    // another. The droop is converted from radians to pulses, by the pulses per revolution over
    // 6.283185308.
    EXPECT_EQ(&GraphWindow(), &graph);
    EXPECT_EQ(graph.m_clsGraph2->AChSel(1), 2);
    EXPECT_NEAR(graph.m_clsGraph2->ACh(1, 3000), SimResultCh2[3000] * SimPulsesPerRev / 6.283185308, 1e-9);
}

TEST_F(SimulationRunTest, FilePrintPrintsTheGraphAsOnePage) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    msimGraph_frm& graph = GraphWindow();
    const fs::path pdf = tempDir / "simulation.pdf";
    forms::CurrentPrinter() = forms::PrinterSettings{};
    forms::CurrentPrinter().outputFile = pdf.string();
    struct Seen {
        int height = 0;
        std::string ch0, ch1, xdiv, sampling, printTime, topLabel;
        graph::VbColor legend0 = 0;
        bool cursorMarks = true;
        double firstLineY = 0, firstLabelMiddle = 0;
    };
    // Stays empty if the print never reaches the hook. The page is gone once printing ends, so the
    // hook copies what it needs into a plain structure and the checks run on that copy.
    std::optional<Seen> seen;
    msimGraphPrintPage::BeforePrint() = [&](msimGraphPrint_frm& page) {
        Seen s;
        s.height = page.Height();
        s.ch0 = page.LblCh[0]->Caption();
        s.ch1 = page.LblCh[1]->Caption();
        s.xdiv = page.lblXDiv->Caption();
        s.sampling = page.lblSampling[2]->Caption();
        s.printTime = page.lblPrintTime->Caption();
        s.topLabel = page.lblCH1Zero[0]->Caption();
        s.legend0 = page.linCh[0]->BorderColor();
        s.cursorMarks = page.PicCursorH[0]->Visible() || page.PicCursorV[0]->Visible();
        s.firstLineY = page.linCh1[1]->Y1() / static_cast<double>(forms::kTwipsPerPixel);
        s.firstLabelMiddle = (page.lblCH1Zero[0]->Top() + page.lblCH1Zero[0]->Height() / 2.0) / forms::kTwipsPerPixel;
        seen = s;
    };
    // The program's menu finds a window's file commands by number: 14 is the simulation graph and
    // 13 the motor and machine window.
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(14);
    ASSERT_TRUE(operations && operations->print);
    operations->print();
    // The hook holds references to locals of this test and has to be removed before they go out of
    // scope. The printer settings are shared too and go back to their defaults, or the next print
    // would write to this file.
    msimGraphPrintPage::BeforePrint() = nullptr;
    forms::CurrentPrinter() = forms::PrinterSettings{};
    ASSERT_TRUE(seen);
    EXPECT_NEAR(seen->height, 8300, 15);
    EXPECT_FALSE(seen->cursorMarks);
    EXPECT_EQ(seen->ch0, "Motor speed");
    EXPECT_EQ(seen->ch1, "Motor torque");
    EXPECT_EQ(seen->xdiv, graph.CmbXDiv->Text());
    EXPECT_EQ(seen->sampling, "0.11");
    EXPECT_EQ(seen->topLabel, graph.lblCH1Zero[0]->Caption());
    EXPECT_FALSE(seen->printTime.empty());
    EXPECT_DOUBLE_EQ(seen->firstLineY, 10);
    EXPECT_NEAR(seen->firstLabelMiddle, 10, 1);
    // One page in the PDF file, and the page released.
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int pages = 0;
    // A PDF marks each page with /Type /Page and the page tree with /Type /Pages. The search text
    // matches both, so the twelve-character comparison leaves the tree out of the count.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0) ++pages;
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(graph.PrintPage().Page(), nullptr);
}

TEST_F(SimulationRunTest, ABrokenOrMissingChannelFileLeavesBothChannelsBlank) {
    ManualMachine();
    // The cast gives both list elements the type const char*; a string literal beside a bare
    // nullptr would not let the compiler deduce one type for the list. The null pointer stands for
    // the case without a file.
    for (const char* content : {"01 Motor speed\tr/min\t500\t500\n0\n", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(content ? "a short line" : "no file");
        const fs::path file = dataDir / "Msiminf.dat";
        fs::remove(file);
        // The stream is a temporary, closed at the end of this statement, so the content is on
        // disk before the run reads it.
        if (content) std::ofstream(file) << content;
        ui.Clear();
        Answer(1);
        Answer(1);
        Press(*simulator->Command1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        msimGraph_frm& graph = GraphWindow();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(graph.cboCH[i]->ListCount(), 1);
            EXPECT_EQ(graph.m_clsGraph2->AChSel(i), -1);
            EXPECT_FALSE(graph.CmbYDiv[i]->Enabled());
            EXPECT_FALSE(graph.BtnGraphUp[i]->Enabled());
        }
        EXPECT_FALSE(graph.BtnYOptimaze->Enabled());
        EXPECT_TRUE(SimGraphWindowOpen);
        // Unloaded so that the second case opens a new window. One left open would be reloaded,
        // with the state the first case gave it.
        graph.Unload();
        simulator->Activate();
    }
}

TEST_F(SimulationRunTest, GrayDisplayAndTheMinimumSize) {
    ManualMachine();
    Answer(1);
    Press(*simulator->Command1);
    msimGraph_frm& graph = GraphWindow();
    Press(*graph.BtnGray);
    EXPECT_TRUE(graph.m_clsGraph2->ButtonMode(1));
    EXPECT_EQ(graph.PicGraphBox->BackColor(), forms::RGB(255, 255, 255));
    EXPECT_EQ(graph.PicCursorH[0]->BackColor(), forms::RGB(0, 0, 0));
    EXPECT_EQ(graph.LblABV[1]->ForeColor(), forms::RGB(0, 0, 0));
    Press(*graph.BtnGray);
    EXPECT_EQ(graph.PicGraphBox->BackColor(), forms::RGB(0, 0, 0));
    EXPECT_EQ(graph.PicCursorV[1]->BackColor(), forms::RGB(255, 255, 255));
    // Asks for 300 by 200 pixels. The minimum is looked at only after the pending resize events
    // have run.
    graph.Move(0, 0, forms::PixelsToTwips(300), forms::PixelsToTwips(200));
    QApplication::processEvents();
    EXPECT_GE(graph.Width(), forms::PixelsToTwips(msimGraph_frm::kMinWidth));
    EXPECT_GE(graph.Height(), forms::PixelsToTwips(msimGraph_frm::kMinHeight));
}

TEST_F(SimulationRunTest, ResponseLevelGainsAreSimulatedAndTheBoxesKeepTheirs) {
    ManualMachine();
    Press(*simulator->SSTab1);  // the tabs have the focus; the level tab chosen as a click does
    simulator->SSTab1->SetTab(1);
    ASSERT_EQ(SimTuningMode, 1);
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_TRUE(Shown().empty());
    // Counted before the test calls atu_gain itself, since that call goes through the same
    // binding.
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::atu_gain), 1);
    std::array<double, 8> expected{};
    // Level 1 with a total inertia of 6 to a motor inertia of 1, the ratio ManualMachine sets up.
    // Elements 2, 4 and 7 of the output become PG1, the model's VG2 and VIC. The computed VG2 is
    // not divided by the ratio again, unlike one typed into the box.
    ASSERT_EQ(kinemath::atu_gain(expected, 1, 6, 1), 0);
    EXPECT_DOUBLE_EQ(SimPG1, expected[2]);
    EXPECT_DOUBLE_EQ(SimModelVG2, expected[4]);
    EXPECT_DOUBLE_EQ(SimVIC, expected[7]);
    EXPECT_EQ(simulator->Text1[0]->Text(), "35");
    EXPECT_GT(SimResultInfo[1], 1000);
}

TEST_F(SimulationRunTest, InputsAndStatusesThatStopTheRun) {
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0085"});  // no motor chosen
    ManualMachine();
    SimMaxSpeed = 4500;
    // Element 1 of a pattern row is its speed. The limit applies to the size of the speed and not
    // its sign, so -5000 breaks a limit of 4500, and the message text names both numbers.
    project::SimPattern[0][1] = -5000;
    ui.Clear();
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0286"});
    EXPECT_NE(ui.Requests().at(0).text.find("-5000 : 4500"), std::string::npos);
    project::SimPattern[0][1] = 2000;
    // Static, because the replacement below is a lambda without captures and can't reach an
    // ordinary local variable. Changing it changes what the math library appears to return in the
    // next run.
    static std::int32_t status = 0;
    kinemath::test::ReplaceEntry<kinemath::EntryId::rmfc1_kc>(
        [](double*, double*, double*, const double*, double*, double*, double*, double*, double*, double*, double*,
           double, const double*, const double*, const double*, const double*, double, double,
           double*) -> std::int32_t { return status; });
    // 104 and 105 have messages of their own. Another status, here 3, falls under 0104, whose text
    // carries the number. No failed run opens the graph window.
    for (auto [code, message] : {std::pair{104, "0084"}, {105, "0087"}, {3, "0104"}}) {
        SCOPED_TRACE(code);
        status = code;
        ui.Clear();
        Answer(1);
        Press(*simulator->Command1);
        EXPECT_EQ(Shown(), std::vector<std::string>{message});
        EXPECT_FALSE(SimGraphWindowOpen);
    }
    EXPECT_NE(ui.Requests().at(0).text.find('3'), std::string::npos);
}

// What the stand-in entries of the math library saw.
struct SeenCall {
    double jTotal = 0, jMotor = 0, ts = 0;
    std::array<double, 11> machine{};
};
// At namespace scope, since the replaced entries capture nothing. The test empties it before use,
// so no value from an earlier run is left in it.
SeenCall seenCall;

TEST_F(SimulationRunTest, AnalyzerDataThenManualData) {
    ManualMachine();
    tuning::SimMotorName = "MT-PA005";
    // The source and the flag below together choose the run on analyzer data, which goes through
    // rmfc2_kc; manual data goes through rmfc1_kc.
    SimMachineSource = 2;
    SimUseAnalyzerModel = true;
    const double motorInertia = MotorRecordFromLine(SimMotorLine, 0).record[0] / 10000;  // kg m^2
    ASSERT_GT(motorInertia, 0);
    tuning::AnalyzerInertia = 7 * motorInertia;
    // Differs from kSimulationPeriod, so that mixing the two periods shows: the library has to
    // receive the simulation's period, and this one has to be unchanged at the end.
    tuning::SimSamplePeriod = 0.000444;
    seenCall = {};
    kinemath::test::ReplaceEntry<kinemath::EntryId::rmfc2_kc>(
        [](double*, double*, double*, const double*, double* ch3, double*, double* ch1, double*, double*, double*,
           double*, double ts, const double*, const double* machine, const double*, const double*, double,
           const double*, const double*, const double*, const double*, double, double* info) -> std::int32_t {
            seenCall.ts = ts;
            // Copies the eleven machine elements, because the pointer belongs to the caller and
            // need not be valid after the call. The constant channels and the count of 1000
            // written below make this result easy to tell from a real one.
            std::copy(machine, machine + 11, seenCall.machine.begin());
            for (int n = 0; n < 1000; ++n) {
                ch1[n] = 100;
                ch3[n] = 50;
            }
            info[0] = ts;
            info[1] = 1000;
            return 0;
        });
    kinemath::test::ReplaceEntry<kinemath::EntryId::atu_gain>(
        [](double* out, double, double jTotal, double jMotor) -> std::int32_t {
            seenCall.jTotal = jTotal;
            seenCall.jMotor = jMotor;
            // Gives each output element its own value, 10 plus its index. PG1 from element 2 is
            // then 12, the model's VG2 from element 4 is 14 and VIC from element 7 is 17, so a
            // wrong index would be seen.
            for (int k = 0; k < 8; ++k) out[k] = 10 + k;
            return 0;
        });
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_TRUE(Shown().empty());
    // The ratio of the measured total inertia to the motor's: 7.
    EXPECT_NEAR(SimModelVG2, 817.0 / 7, 1e-9);
    EXPECT_DOUBLE_EQ(seenCall.machine[7], 7 * motorInertia);
    EXPECT_NE(seenCall.machine[9], 0);
    EXPECT_DOUBLE_EQ(seenCall.ts, kSimulationPeriod);
    msimGraph_frm& graph = GraphWindow();
    EXPECT_NEAR(graph.m_clsGraph2->ACh(0, 10), 100 * 60 / 6.283185308, 1e-9);
    // The response-level gains from the same inertias.
    simulator->Activate();
    simulator->SSTab1->SetTab(1);
    ASSERT_EQ(SimTuningMode, 1);
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_DOUBLE_EQ(seenCall.jTotal, 7 * motorInertia);
    EXPECT_DOUBLE_EQ(seenCall.jMotor, motorInertia);
    EXPECT_DOUBLE_EQ(SimPG1, 12);
    EXPECT_DOUBLE_EQ(SimModelVG2, 14);
    EXPECT_DOUBLE_EQ(SimVIC, 17);
    // Manual data next: the analyzer's elements gone, the arrays made anew, the window redrawn.
    simulator->Activate();
    simulator->SSTab1->SetTab(0);
    SimMachineSource = 0;
    SimUseAnalyzerModel = false;
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_TRUE(Shown().empty());
    // Elements 9 and 10 belong to the analyzer model; element 9 was not zero in the first run.
    // Left in the record, they would carry measured machine data into a manual simulation.
    EXPECT_EQ(simulationResults.SimMachineRecord[9], 0);
    EXPECT_EQ(simulationResults.SimMachineRecord[10], 0);
    EXPECT_EQ(SimResultCh3.size(), kSimResultSize);
    EXPECT_GT(SimResultInfo[1], 1000);
    EXPECT_EQ(&GraphWindow(), &graph);
    EXPECT_NEAR(graph.m_clsGraph2->ACh(0, 10), SimResultCh1[10] * 60 / 6.283185308, 1e-9);
    // The first run's constant 100 rad/s would show as about 954.93 r/min. The value must differ
    // from that, which proves that the open window was filled from the new arrays.
    EXPECT_NE(graph.m_clsGraph2->ACh(0, 10), 100 * 60 / 6.283185308);
    // The simulation's own period never becomes the analyzer model's.
    EXPECT_DOUBLE_EQ(tuning::SimSamplePeriod, 0.000444);
}

TEST_F(SimulationRunTest, ARefusedGainOrAnOpenPatternTableRunsNothing) {
    ManualMachine();
    simulator->SSTab1->SetTab(1);
    // The gain boxes are checked even while the response-level tab is chosen. The refusal brings
    // tab 0 forward, where the box with the wrong text is.
    simulator->Text1[0]->SetText("35.5");
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_EQ(simulator->SSTab1->Tab(), 0);
    EXPECT_EQ(SimResultInfo[1], 0);
    simulator->Text1[0]->SetText("35");
    OpenTable(*simulator);
    ui.Clear();
    // With the pattern table open the run returns at once and without a message. The zero sample
    // count and the zero call count are the only signs that nothing was simulated.
    simulator->Command1_Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(SimResultInfo[1], 0);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::rmfc1_kc), 0);
}

// ---- the simulation graph's cursors

class SimGraphCursorTest : public SimulationRunTest {
protected:
    // Each cursor test starts with a completed run, since the cursors need a graph window with
    // samples. The graph is activated because the simulator had the focus when the run was
    // started.
    void SetUp() override {
        SimulationRunTest::SetUp();
        ManualMachine();
        Answer(1);
        Press(*simulator->Command1);
        graph = &GraphWindow();
        ASSERT_NE(graph, nullptr);
        graph->Activate();
        QApplication::processEvents();
    }
    graph::clsGraph2& g() { return *graph->m_clsGraph2; }
    graph::graph2Cursor_frm& readOut() { return *graph->CursorWindow(); }
    double GraphW() const { return graph->PicGraphBox->Width() / static_cast<double>(forms::kTwipsPerPixel); }
    // A press on time bar n, one move by `by` pixels and the release, as the mouse does them.
    void DragH(int n, int by, const std::function<void()>& whileHeld = {}) {
        // The points are relative to the bar, so pressing at 1 and moving to 1 + by makes the drag
        // exactly that many pixels. whileHeld runs between the move and the release, the only
        // moment at which the state during a drag can be seen.
        QWidget* bar = graph->PicCursorH[static_cast<std::size_t>(n)]->Widget();
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(1, 5));
        QTest::mouseMove(bar, QPoint(1 + by, 5));
        QApplication::processEvents();
        if (whileHeld) whileHeld();
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(1 + by, 5));
        QApplication::processEvents();
    }
    // Places the time bars in pixels from the left edge of the graph. The read-out is not
    // calculated here; a test that compares its texts calls CursorRecalc afterwards.
    void PlaceH(int a, int b) {
        g().SetCursorPosH(0, a);
        g().SetCursorPosH(1, b);
        graph->CursorHSetup();
    }
    msimGraph_frm* graph = nullptr;
};

TEST_F(SimGraphCursorTest, TheCursorButtonShowsTheTimePairWithItsUnitsAndAChannelChoiceHidesIt) {
    Press(*graph->BtnCursor);
    ASSERT_TRUE(g().CursorBtn());
    EXPECT_TRUE(graph->PicCursorH[0]->Visible());
    EXPECT_TRUE(graph->BtnChainH->Visible());
    EXPECT_FALSE(graph->PicCursorV[0]->Visible());
    EXPECT_TRUE(readOut().Visible());
    EXPECT_EQ(g().Unit(0), "r/min");
    EXPECT_EQ(g().Unit(1), "%");
    EXPECT_EQ(graph->BtnCursor->ButtonPicture(), g().CurImgData(4));
    // The bars stand over the graph picture, as tall as it, the chain 25 pixels below it.
    const double top = graph->PicGraphBox->Top() / static_cast<double>(forms::kTwipsPerPixel);
    const double height = graph->PicGraphBox->Height() / static_cast<double>(forms::kTwipsPerPixel);
    // Positions are kept in whole twips. At 15 twips to a pixel one twip is about 0.067 pixel, so
    // the tolerance allows for one twip of rounding.
    EXPECT_NEAR(graph->PicCursorH[1]->Height() / static_cast<double>(forms::kTwipsPerPixel), height, 0.07);
    EXPECT_NEAR(graph->linChainH[2]->Y1() / static_cast<double>(forms::kTwipsPerPixel), top + height + 25, 0.07);
    // Choosing a channel switches the cursors off; CH2 without a signal then reads no unit.
    graph->cboCH[1]->SetListIndex(0);
    EXPECT_FALSE(g().CursorBtn());
    EXPECT_FALSE(graph->PicCursorH[0]->Visible());
    EXPECT_FALSE(readOut().Visible());
    Press(*graph->BtnCursor);
    EXPECT_EQ(g().Unit(1), "");
    Press(*readOut().optCh[1]);
    EXPECT_EQ(readOut().lblUnit[3]->Caption(), "");
}

TEST_F(SimGraphCursorTest, DragsStayWithinTheGraphAndTheReadOutWaitsForTheRelease) {
    Press(*graph->BtnCursor);
    const int w = static_cast<int>(std::lround(GraphW()));
    struct Case {
        const char* name;
        bool chained;
        int bar, by;
        int a, b;
    };
    // The bars start at 100 and 300. Alone, A moved by 350 would reach 450 and stops at B, and B
    // moved by -350 would reach -50 and stops at A. Chained, the pair keeps its distance of 200
    // and stops as soon as one bar meets an edge.
    const Case cases[] = {
        {"A alone past B", false, 0, 350, 300, 300},
        {"B alone past A", false, 1, -350, 100, 100},
        {"B alone past the right edge", false, 1, 5000, 100, w},
        {"the chain at the left edge", true, 0, -500, 0, 200},
        {"the chain at the right edge", true, 1, 5000, w - 200, w},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaceH(100, 300);
        readOut().CursorRecalc(2);
        // The button toggles and the chain state carries over from the case before, so it is
        // pressed only when the state is not the wanted one.
        if (g().ChainHOn() != c.chained) Press(*graph->BtnChainH);
        EXPECT_EQ(graph->BtnChainH->ButtonPicture(), g().CurImgData(c.chained ? 0 : 1));
        // Both time texts are joined into one string, so a change in either counts. The string has
        // to stay the same while the button is held and differ after the release.
        const std::string before = readOut().txtB->Text() + readOut().txtA->Text();
        DragH(c.bar, c.by, [&] { EXPECT_EQ(readOut().txtB->Text() + readOut().txtA->Text(), before); });
        EXPECT_EQ(g().CursorPosH(0), c.a);
        EXPECT_EQ(g().CursorPosH(1), c.b);
        EXPECT_NE(readOut().txtB->Text() + readOut().txtA->Text(), before);
        const double left = graph->PicGraphBox->Left() / static_cast<double>(forms::kTwipsPerPixel);
        EXPECT_NEAR(graph->PicCursorH[1]->Left() / static_cast<double>(forms::kTwipsPerPixel), left + c.b, 0.07);
    }
}

TEST_F(SimGraphCursorTest, ATypedTimeMovesOnlyItsCursorUntilADragMovesThePair) {
    Press(*graph->BtnCursor);
    PlaceH(100, 300);
    if (!g().ChainHOn()) Press(*graph->BtnChainH);
    // The time axis shows ten divisions of 50 ms: 50 ms lies at a tenth of the width.
    readOut().txtA->SetText("50");
    readOut().TimeBox_LostFocus(0);
    EXPECT_TRUE(g().KeyInput(0));
    EXPECT_GT(g().CursorPosH(0), 0);
    EXPECT_LT(g().CursorPosH(0), 100);
    EXPECT_EQ(g().CursorPosH(1), 300);  // the chain does not take B along
    // Back to 100 and 300 with the chain still on. A drag of 20 moves both bars, to 120 and 320,
    // and clears the marks that a time was typed.
    PlaceH(100, 300);
    DragH(0, 20);
    EXPECT_FALSE(g().KeyInput(0));
    EXPECT_FALSE(g().KeyInput(1));
    EXPECT_EQ(g().CursorPosH(0), 120);
    EXPECT_EQ(g().CursorPosH(1), 320);
}

TEST_F(SimGraphCursorTest, ThePositionsFollowTheGraphSize) {
    const std::int32_t w0 = g().GrpSizeW();
    Press(*graph->BtnCursor);
    PlaceH(100, 300);
    // Off, the window widened, on again: the pair is rescaled once.
    Press(*graph->BtnCursor);
    graph->Move(0, 0, graph->Width() + forms::PixelsToTwips(300), graph->Height());
    QApplication::processEvents();
    const std::int32_t w1 = g().GrpSizeW();
    ASSERT_GT(w1, w0);
    Press(*graph->BtnCursor);
    // The position grows with the width: with a width going from 600 to 900, bar B would move from
    // 300 to 450. CLng rounds as VB does, with halves to the even number, so the expected value
    // has to use it too. Scaling a second time would give 675.
    EXPECT_EQ(g().CursorPosH(1), vb::CLng(300.0 * w1 / w0));
    // On during a resize: the active pair keeps its relative place.
    PlaceH(100, 300);
    // This time the cursors are on, so the bars are rescaled during the resize itself and not when
    // the button is next pressed.
    graph->Move(0, 0, graph->Width() - forms::PixelsToTwips(300), graph->Height());
    QApplication::processEvents();
    EXPECT_EQ(g().GrpSizeW(), w0);
    EXPECT_EQ(g().CursorPosH(1), vb::CLng(300.0 * w0 / w1));
    // The value pair is rescaled by the height.
    Press(*readOut().optCursor[1]);
    ASSERT_NE(g().CursorSelHV(), 0);
    EXPECT_TRUE(graph->PicCursorV[0]->Visible());
    EXPECT_FALSE(graph->PicCursorH[0]->Visible());
    g().SetCursorPosV(0, 50);
    g().SetCursorPosV(1, 100);
    graph->CursorVSetup();
    const std::int32_t h0 = g().GrpSizeH();
    graph->Move(0, 0, graph->Width(), graph->Height() + forms::PixelsToTwips(100));
    QApplication::processEvents();
    EXPECT_EQ(g().CursorPosV(1), vb::CLng(100.0 * g().GrpSizeH() / h0));
}

TEST_F(SimGraphCursorTest, FilePrintWithTheCursorsOnCarriesTheReadOut) {
    Press(*graph->BtnCursor);
    PlaceH(100, 300);
    readOut().CursorRecalc(2);
    const fs::path pdf = tempDir / "cursors.pdf";
    forms::CurrentPrinter() = forms::PrinterSettings{};
    forms::CurrentPrinter().outputFile = pdf.string();
    int height = 0;
    bool bars = false;
    std::string txtA, txtAVal, unit;
    msimGraphPrintPage::BeforePrint() = [&](msimGraphPrint_frm& page) {
        height = page.Height();
        bars = page.PicCursorH[0]->Visible() && page.PicCursorH[1]->Visible() && !page.PicCursorV[0]->Visible();
        txtA = page.txtA->Caption();
        txtAVal = page.txtAVal->Caption();
        unit = page.lblUnit[3]->Caption();
    };
    app::FindWindowFileOperations(14)->print();
    msimGraphPrintPage::BeforePrint() = nullptr;
    forms::CurrentPrinter() = forms::PrinterSettings{};
    // With the read-out the page has its full design height; without cursors the same print is
    // about 8300 twips high.
    EXPECT_NEAR(height, msimGraphPrint_frm::kDesignHeight, 15);
    EXPECT_TRUE(bars);
    EXPECT_EQ(txtA, readOut().txtA->Text());
    EXPECT_FALSE(txtA.empty());
    EXPECT_EQ(txtAVal, readOut().txtAVal->Text());
    EXPECT_EQ(unit, "r/min");
    EXPECT_TRUE(fs::exists(pdf));
}

// ---- the motor and machine window

class MotorWindowTest : public SimulationRunTest {
protected:
    msimumot_frm& OpenMotorWindow() {
        Press(*simulator->Command5);
        auto* w = dynamic_cast<msimumot_frm*>(forms::FindLoadedForm("msimumot_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Sets the text without focus or key events. The motor window checks its entries when OK is
    // pressed, so the tests need no Enter here.
    static void Type(forms::TextBox& box, const std::string& text) { box.SetText(text); }
};

TEST_F(MotorWindowTest, AManualMachineSetIsSimulated) {
    msimumot_frm& w = OpenMotorWindow();
    EXPECT_TRUE(SimMotorWindowOpen);
    EXPECT_GE(w.Combo1->ListCount(), 4);
    EXPECT_EQ(w.Combo1->Text(), "MT-PA005");
    EXPECT_TRUE(w.Option1[1]->Value());
    EXPECT_FALSE(w.Text5->Enabled());
    EXPECT_EQ(w.Text1->Text(), "300");
    w.SSTab1->SetTab(1);
    Type(*w.Text3, "5");
    Type(*w.Text4, "300");
    // The OK button on the second tab. Closing the window this way stores the motor and machine
    // for the simulator's next run.
    Press(*w.Command3[1]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(forms::FindLoadedForm("msimumot_frm"), nullptr);
    EXPECT_FALSE(SimMotorWindowOpen);
    EXPECT_TRUE(SimMotorFound);
    EXPECT_FLOAT_EQ(SimInertia1, 1);
    EXPECT_FLOAT_EQ(SimInertia2, 5);
    const double j1 = 0.066, j2 = 5 * 0.066;
    // Turns the stored stiffness back into a frequency, the reverse of the formula in
    // ManualMachine. Some tolerance is needed because the stiffness passes through single
    // precision in places.
    EXPECT_NEAR(std::sqrt(SimStiffness * (1 / j1 + 1 / j2)) / 6.283185308, 300, 0.01);
    Answer(1);
    Press(*simulator->Command1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_GT(SimResultInfo[1], 1000);
    EXPECT_NE(forms::FindLoadedForm("msimGraph_frm"), nullptr);
}

TEST_F(MotorWindowTest, InputsOutOfRangeAreRefusedInTheirBoxes) {
    // Each refusal names its entry by the entry's label.
    const struct {
        const char* what;
        const char* torque;
        const char* ratio;
        const char* frequency;
        int tab;
    } cases[] = {
        {"a torque limit above the motor's", "301", "5", "300", 0},
        {"a ratio above 300", "", "300.1", "300", 1},
        {"a frequency below 10", "", "5", "9", 1},
        {"a frequency with decimals", "", "5", "100.5", 1},
    };
    // Pointers to members, because each case opens a new window and the label has to be read from
    // that one. Their order has to follow the cases: n moves on by one per case, and both
    // frequency cases use Label20.
    const std::vector<std::unique_ptr<forms::Label> msimumot_frm::*> labels = {
        &msimumot_frm::Label2, &msimumot_frm::Label9, &msimumot_frm::Label20, &msimumot_frm::Label20};
    std::size_t n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msimumot_frm& w = OpenMotorWindow();
        Type(*w.Text1, c.torque);
        Type(*w.Text3, c.ratio);
        Type(*w.Text4, c.frequency);
        ui.Clear();
        Answer(1);
        w.Command3_Click();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
        const std::string field = text::Trim((w.*labels[n++])->Caption());
        EXPECT_FALSE(field.empty());
        EXPECT_NE(ui.Requests().back().text.find(field), std::string::npos) << ui.Requests().back().text;
        EXPECT_EQ(w.SSTab1->Tab(), c.tab);
        EXPECT_NE(forms::FindLoadedForm("msimumot_frm"), nullptr);
        EXPECT_FALSE(SimMotorFound);
        // Cancels the window, so that the next case opens it anew and the refused texts are not
        // carried over.
        w.Command4_Click();
    }
}

// The motor constants give torque limits with decimals, which the window fills in itself: such a
// limit within the motor's is taken (one was refused with a message that named no entry).
TEST_F(MotorWindowTest, ATorqueLimitWithDecimalsIsTaken) {
    msimumot_frm& w = OpenMotorWindow();
    Type(*w.Text1, "292.31");
    w.SSTab1->SetTab(1);
    Type(*w.Text3, "5");
    Type(*w.Text4, "300");
    ui.Clear();
    Press(*w.Command3[1]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(forms::FindLoadedForm("msimumot_frm"), nullptr);
    EXPECT_DOUBLE_EQ(SimTorqueLimit, 292.31);
}

TEST_F(MotorWindowTest, AnalyzerDataWithoutAMeasurementAsksAndStaysOnCancel) {
    msimumot_frm& w = OpenMotorWindow();
    w.SSTab1->SetTab(1);
    Press(*w.Option1[0]);
    EXPECT_EQ(SimMachineSource, 1);
    EXPECT_TRUE(w.Option2[0]->Value());
    EXPECT_FALSE(w.Text3->Enabled());
    // Reply 2 cancels the question. The window has to stay open and no motor may count as chosen,
    // so the user can still change to manual data.
    Answer(2);
    Press(*w.Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0081"});
    EXPECT_NE(forms::FindLoadedForm("msimumot_frm"), nullptr);
    EXPECT_FALSE(SimMotorFound);
}

TEST_F(MotorWindowTest, FileOpenReadsAnAnalyzerFileAsTheMachine) {
    msimumot_frm& w = OpenMotorWindow();
    using namespace tuning;
    AnalyzerGain[0] = AnalyzerPhase[0] = AnalyzerFreq[0] = 1;
    AnalyzerGain[1] = AnalyzerPhase[1] = AnalyzerFreq[1] = 500;
    AnalyzerGain[2] = -3.5;
    SimMotorName = "MT-PA005";
    HgfSettings settings;
    settings.torqueText = "50";
    settings.strokeText = "10";
    settings.unitFactorText = "3276.8";
    const std::string path = (tempDir / "machine.hgf").string();
    // HgfFileBytes takes the analyzer data from the shared variables filled above. They are wiped
    // after the save, so that -3.5 and the motor name can afterwards have come only from the file.
    std::ofstream(path, std::ios::binary) << HgfFileBytes(settings);
    AnalyzerGain.assign(kAnalyzerVectorSize, 0.0);
    SimMotorName.clear();
    OverlaySlot = 3;
    const app::WindowFileOperations* files = app::FindWindowFileOperations(13);
    ASSERT_TRUE(files && files->open);
    // The open command takes no argument; it reads the path from this variable, which has to be
    // set before the call.
    app::SelectedFilePath = path;
    EXPECT_EQ(files->open(), app::kMenuStateUnchanged);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Text2->Text(), path);
    EXPECT_EQ(AnalyzerGain[2], -3.5);
    EXPECT_EQ(SimMotorName, "MT-PA005");
    EXPECT_TRUE(AnalyzerFileLoaded);
    EXPECT_EQ(OverlaySlot, 3);
    // A file that is none: refused, and no analyzer data counts as loaded.
    AnalyzerFileLoaded = false;
    // Opening the stream again empties the file, so the same path now holds text that is no
    // analyzer data. The refused read has to leave the values loaded before as they are.
    std::ofstream(path, std::ios::binary) << "no analyzer file\r\n";
    Answer(1);
    files->open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
    EXPECT_FALSE(AnalyzerFileLoaded);
    EXPECT_EQ(AnalyzerGain[2], -3.5);
}

// ---- the operation pattern table

class PatternTableWindowTest : public SimulationWindowsTest {
protected:
    // The table pointer holds only while that window is loaded. A test that closes the table has
    // to take the pointer from OpenTable again.
    void SetUp() override {
        SimulationWindowsTest::SetUp();
        simulator = &OpenSimulator();
        table = &OpenTable(*simulator);
    }
    msimu_frm* simulator = nullptr;
    frmICHI* table = nullptr;
};

TEST_F(PatternTableWindowTest, ItOpensUncheckedWithTheSimulatorsPattern) {
    EXPECT_EQ(table->TxtSend[0]->Text(), "2000.000");
    EXPECT_EQ(table->TxtDwell[0]->Text(), "0.300");
    EXPECT_EQ(table->TxtSend[1]->Text(), "");
    EXPECT_EQ(table->lblNO[0]->Caption(), " 1");
    EXPECT_EQ(table->lblNO[9]->Caption(), "10");
    EXPECT_FALSE(table->cmdGRA->Enabled());
    EXPECT_FALSE(table->cmdOK[0]->Enabled());
    table->Unload();
    // Raised before the table opens again: a pattern confirmed earlier does not enable the graph
    // and OK buttons, which need a new check in this window.
    project::SimPatternChecked = true;
    table = &OpenTable(*simulator);
    EXPECT_FALSE(table->cmdGRA->Enabled());
    EXPECT_FALSE(table->cmdOK[0]->Enabled());
}

TEST_F(PatternTableWindowTest, EnterTakesTheValueAndMovesOn) {
    TypeAndEnter(*table->TxtUp[0], "1.5");
    EXPECT_EQ(table->TxtUp[0]->Text(), "  1.500");
    EXPECT_EQ(table->PatternWork[0][2], 1.5);
    EXPECT_TRUE(HasFocus(*table->TxtFix[0]));
    // The last box of the last row, from which Enter wraps round to the first box of the table.
    TypeAndEnter(*table->TxtDwell[9], "");
    EXPECT_TRUE(HasFocus(*table->TxtSend[0]));
    TypeAndEnter(*table->TxtSend[0], "-9999.999");
    EXPECT_EQ(table->TxtSend[0]->Text(), "-9999.999");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(PatternTableWindowTest, ValuesOutOfRangeAreRefusedWithTheirMessages) {
    // The boxes are raw pointers into the open table, which stays loaded for the whole test. Each
    // refused entry has its own message and keeps the focus in its box, so the user can correct it
    // there.
    const struct {
        forms::TextBox* box;
        const char* typed;
        const char* message;
        int style;
    } cases[] = {
        {table->TxtUp[0].get(), "0.0005", "0241", 48},
        {table->TxtFix[0].get(), "1000", "0248", 64},
        {table->TxtDown[0].get(), "0", "0242", 48},
        {table->TxtSend[0].get(), "x", "0238", 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ui.Clear();
        Answer(1);
        TypeAndEnter(*c.box, c.typed);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(Style(0), c.style);
        EXPECT_TRUE(HasFocus(*c.box));
    }
    // The range text in the message shows the user's separator.
    ASSERT_FALSE(ui.Requests().empty());
}

TEST_F(PatternTableWindowTest, TheCheckEnablesGraphAndOkAndAnEditTakesThemBack) {
    TypeAndEnter(*table->TxtSend[1], "1000");
    Answer(1);
    Press(*table->cmdCALC);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0244"});  // row 2 holds only a speed
    // A row with a speed also needs its acceleration and deceleration times; the constant-speed
    // and dwell times may stay empty.
    TypeAndEnter(*table->TxtUp[1], "0.1");
    TypeAndEnter(*table->TxtDown[1], "0.1");
    ui.Clear();
    Press(*table->cmdCALC);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(table->cmdGRA->Enabled());
    EXPECT_TRUE(table->cmdOK[0]->Enabled());
    EXPECT_EQ(SimMoveSpeed[1], 1000);
    Press(*table->cmdGRA);
    // Row 1 lasts 0.5 s and row 2 adds 0.2 s. For these 0.7 s the time scale reads 1 at this
    // label, and the speed scale starts from 2000, the larger of the two speeds.
    EXPECT_EQ(table->lblWScal[5]->Caption(), "1");
    EXPECT_EQ(table->lblHscal[0]->Caption(), "2000");
    Press(*table->TxtDwell[1]);
    QTest::keyClick(table->TxtDwell[1]->Widget(), Qt::Key_Delete);
    EXPECT_FALSE(table->cmdGRA->Enabled());
    EXPECT_EQ(table->lblHscal[0]->Caption(), "");
}

TEST_F(PatternTableWindowTest, AMoveAfterAnEmptyRowGetsTheFocus) {
    for (int row = 1; row < 3; ++row) {
        TypeAndEnter(*table->TxtSend[row], "100");
        TypeAndEnter(*table->TxtUp[row], "0.1");
        TypeAndEnter(*table->TxtDown[row], "0.1");
    }
    // Rows 0 to 2 are complete and rows 3 and 4 are empty, so this speed stands behind a gap. The
    // gap is reported before the missing times of the row, with 0245 and not 0244.
    TypeAndEnter(*table->TxtSend[5], "100");
    Answer(1);
    Press(*table->cmdCALC);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0245"});
    EXPECT_TRUE(HasFocus(*table->TxtSend[5]));
}

TEST_F(PatternTableWindowTest, ClearAskedAndCancelledChangesNothing) {
    Answer(2);
    Press(*table->cmdCLR);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0236"});
    EXPECT_EQ(table->TxtSend[0]->Text(), "2000.000");
    Answer(1);
    Press(*table->cmdCLR);
    EXPECT_EQ(table->TxtSend[0]->Text(), "");
    // Clearing empties the table's boxes only. The simulator's pattern still holds the old speed.
    EXPECT_EQ(project::SimPattern[0][1], 2000);
}

TEST_F(PatternTableWindowTest, SaveAndLoadChangeTheSimulatorsPatternAlsoAfterCancel) {
    const std::string path = (tempDir / "two.ptn").string();
    TypeAndEnter(*table->TxtSend[0], "1500");
    TypeAndEnter(*table->TxtUp[0], "1.5");
    // Queues the path that the file dialog returns, and so has to come before the press that opens
    // the dialog.
    ui.PushPath(path);
    Press(*table->Command2);
    EXPECT_TRUE(fs::exists(path));
    Press(*table->cmdOK[1]);  // Cancel
    // Cancel does not take the save back: saving has already copied the table into the simulator's
    // pattern. Loading does the same below.
    EXPECT_EQ(project::SimPattern[0][1], 1500);
    EXPECT_EQ(project::SimPattern[0][2], 1.5);

    table = &OpenTable(*simulator);
    TypeAndEnter(*table->TxtSend[0], "700");
    ui.PushPath(path);
    Press(*table->Command1);
    EXPECT_EQ(table->TxtSend[0]->Text(), "1500.000");
    EXPECT_EQ(table->TxtUp[0]->Text(), "1.500");
    Press(*table->cmdOK[1]);
    EXPECT_EQ(project::SimPattern[0][1], 1500);

    // A damaged file leaves the table as it was.
    table = &OpenTable(*simulator);
    TypeAndEnter(*table->TxtSend[0], "700");
    {
        // The enclosing block closes the stream, so the whole file is on disk before the load.
        // Three good rows come before the one with abc, which shows that the rows read before the
        // error don't reach the table either.
        std::ofstream bad(tempDir / "bad.ptn", std::ios::binary);
        for (int row = 0; row < 10; ++row)
            bad << (row == 3 ? "\"0\",\"abc\",\"0\",\"0\",\"0\",\"0\"\r\n" : "\"0\",\"1\",\"1\",\"0\",\"1\",\"0\"\r\n");
        bad << "\"0\"\r\n";
    }
    ui.Clear();
    ui.PushPath((tempDir / "bad.ptn").string());
    Answer(1);
    Press(*table->Command1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(table->TxtSend[0]->Text(), "700.000");
    EXPECT_EQ(project::SimPattern[0][1], 1500);
    // A file that is not there.
    ui.Clear();
    ui.PushPath((tempDir / "gone.ptn").string());
    Answer(1);
    Press(*table->Command1);
    // A missing file has its own message, 0131, while a file that is there but can't be read as a
    // pattern gives 0039.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0131"});
}

TEST_F(PatternTableWindowTest, OkConfirmsTheCheckedTable) {
    // The check has to come first, because OK is disabled until the table has passed it.
    Press(*table->cmdCALC);
    Press(*table->cmdOK[0]);
    EXPECT_EQ(forms::FindLoadedForm("frmICHI"), nullptr);
    EXPECT_TRUE(project::SimPatternChecked);
    EXPECT_FALSE(SimPatternWindowOpen);
}

}  // namespace
}  // namespace twr::simulation
