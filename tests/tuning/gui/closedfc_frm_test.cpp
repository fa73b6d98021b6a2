// The fully closed loop window as a person uses it, against the simulated type-21 amplifier of
// unit 1 (its load-side encoder on the load) through the real communication path, with the data
// folder's fc lists: opened, polled, typed into, written, cleared, and drawn.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/hooks.h"
#include "comm/param_io.h"
#include "graph/gui/graph2_frm.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/decimal_symbol.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tests/tuning/gui/layout_findings.h"
#include "tuning/gui/closedfc_frm.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// Records what reaches the main window's menus.
struct FcMenuShell : app::MainShell {
    std::vector<std::pair<int, int>> menus;  // (kind, flag)
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override {
        menus.emplace_back(code, flag);
        previous = 0;
    }
};

class ClosedFcWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(control->SelectModel(21), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(141, 1, &ret), S_OK);  // type 21, unit 1
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(141, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        app::AmplifierType = 21;
        app::AmplifierSubKind = 1;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        Wire();
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1100);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }
    void TearDown() override {
        text::SetLocaleDecimalSymbol(".");
        app::SetShell(nullptr);
        WindowFixture::TearDown();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }
    closedfc_frm& Open() {
        auto* w = dynamic_cast<closedfc_frm*>(forms::ShowForm("closedfc_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }
    void Poke(int number, const char16_t* value) { ASSERT_EQ(control->PokeParameter(4, number, value), S_OK); }
    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return value;
    }
    void Pass(double ms) { ASSERT_EQ(control->AdvanceClock(ms), S_OK); }
    void Tick(closedfc_frm& w) {
        w.Timer1->Fire();
        QApplication::processEvents();
    }
    // Types into a box as a person does: click, select all, type, Enter.
    void Type(closedfc_frm& w, int box, const std::string& text) {
        QWidget* edit = w.Text1[static_cast<std::size_t>(box)]->Widget();
        test::ClickInWindow(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromStdString(text));
        QApplication::processEvents();
    }
    // Types into the box that has the focus, replacing its text.
    void Retype(closedfc_frm& w, int box, const std::string& text) {
        QWidget* edit = w.Text1[static_cast<std::size_t>(box)]->Widget();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromStdString(text));
        QApplication::processEvents();
    }
    void Enter(closedfc_frm& w, int box) {
        QTest::keyClick(w.Text1[static_cast<std::size_t>(box)]->Widget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    static bool Red(const forms::Label& lamp) { return lamp.BackColor() == forms::vbRed; }
    std::string CallLog() {
        BSTR log = nullptr;
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        const std::string all = com::BstrToUtf8(log);
        SysFreeString(log);
        return all;
    }
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

TEST_F(ClosedFcWindowTest, OpensWithTheParametersAndPollsTheMachine) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    closedfc_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w.Caption(), "Fully closed loop");
    // The boxes the fc list gives: FCT1 in box 7, FBN in 3, FCT2 in 10, FCT3 in 11.
    EXPECT_EQ(w.Text1[7]->Text(), "0000");
    EXPECT_EQ(w.Text1[3]->Text(), "1");
    EXPECT_EQ(w.Text1[10]->Text(), "0003");
    EXPECT_EQ(w.Text1[12]->Text(), "Semi-closed loop");
    EXPECT_EQ(w.Command5->Caption(), "+");
    EXPECT_EQ(w.Label6[6]->Caption(), "FCT1");  // the abbreviation without its "*"
    EXPECT_EQ(w.Label6[3]->Caption(), "FBN");
    // Unit 1 of type 21 draws no gear block.
    EXPECT_FALSE(w.Text1[0]->Widget()->isVisibleTo(w.Window()));
    EXPECT_EQ(w.Line5->X1(), 1665);
    EXPECT_EQ(w.Label2[0]->Caption(), "Load-side cumulative\r\nfeedback pulses");
    EXPECT_EQ(w.Label4[5]->Caption(), "pulse/rev");
    EXPECT_TRUE(Red(*w.Label8[0]));
    EXPECT_EQ(w.Timer1->Interval(), 100);
    EXPECT_TRUE(w.Timer1->Enabled());
    // Semi-closed: not selected, not in effect, the encoder plugged and of the expected kind.
    EXPECT_FALSE(Red(*w.Label8[1]));
    EXPECT_FALSE(Red(*w.Label8[2]));
    EXPECT_TRUE(Red(*w.Label8[3]));
    EXPECT_FALSE(Red(*w.Label8[4]));
    EXPECT_TRUE(w.Line25->Widget()->isVisibleTo(w.Window()));
    EXPECT_FALSE(w.Line26->Widget()->isVisibleTo(w.Window()));
    // What the lamps draw: red on, white off.
    auto centre = [](const forms::Control& c) {
        const QImage picture = c.Widget()->grab().toImage();
        return picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    EXPECT_EQ(centre(*w.Label8[3]), QColor(255, 0, 0));
    EXPECT_EQ(centre(*w.Label8[4]), QColor(255, 255, 255));
    EXPECT_EQ(centre(*w.Label8[0]), QColor(255, 0, 0));
    EXPECT_EQ(w.Label3[5]->Caption(), "262144");
    // The values follow the moving machine from tick to tick.
    const std::string before = w.Label3[3]->Caption();
    const std::string loadBefore = w.Label3[6]->Caption();
    Pass(150);
    Tick(w);
    EXPECT_NE(w.Label3[3]->Caption(), before);
    EXPECT_NE(w.Label3[6]->Caption(), loadBefore);
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
}

TEST_F(ClosedFcWindowTest, EveryTypeAndStateIsLaidOutCleanly) {
    for (std::int16_t type : {20, 21}) {
        SCOPED_TRACE(type);
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        comm::OnlineComm->Close(&ret);
        ASSERT_EQ(comm::OnlineComm->Open(type == 20 ? 131 : 141, 1, &ret), S_OK);
        app::AmplifierType = type;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1);
        params::ResetParamDefinitions();
        // Type 20 keeps the extension groups closed until PA19 opens them at a power-on.
        ASSERT_EQ(control->PokeParameter(0, 19, u"000F"), S_OK);
        ASSERT_EQ(control->PowerCycle(-1), S_OK);
        Pass(1200);
        closedfc_frm& w = Open();
        EXPECT_EQ(w.Text1[0]->Widget()->isVisibleTo(w.Window()), type == 20);
        EXPECT_TRUE(w.Label10[0]->Widget()->isVisibleTo(w.Window()));
        EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
        // The other line set and lamps.
        ASSERT_EQ(control->SetLoadEncoderConnected(0), S_OK);
        Tick(w);
        EXPECT_TRUE(Red(*w.Label8[4]));
        EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
        ASSERT_EQ(control->SetLoadEncoderConnected(1), S_OK);
        Click(*w.Command4);
        EXPECT_FALSE(w.IsLoaded());
    }
}

TEST_F(ClosedFcWindowTest, OfflineShowsTheDefinitionsAndCallsNothing) {
    app::IsOnline = false;
    comm::SelectCurrentConnection();
    Answer(1);
    closedfc_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w.Text1[7]->Text(), "0000");  // FCT1's initial value
    EXPECT_EQ(w.Text1[9]->Text(), "100");   // BC2's
    EXPECT_FALSE(w.Text1[7]->Enabled());
    for (const auto& l : w.Label3) EXPECT_EQ(l->Caption(), "----");
    for (const auto& b : w.Command1) EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(w.Command6[0]->Enabled());
    EXPECT_FALSE(w.Command6[1]->Enabled());
    EXPECT_FALSE(w.Command3[0]->Enabled());
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_EQ(CallLog(), "");
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
}

TEST_F(ClosedFcWindowTest, TypedValuesAreCheckedOnEnterAndWhenTheFocusLeaves) {
    closedfc_frm& w = Open();
    // FBN 1-65535: out of range with Enter.
    Type(w, 3, "70000");
    Answer(1);
    Enter(w, 3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_EQ(w.Text1[3]->Widget()->hasFocus(), true);
    EXPECT_EQ(w.Text1[3]->SelLength(), 5);
    // Leaving the box with the value still wrong is refused the same way.
    ui.Clear();
    Answer(1);
    Click(*w.Text1[4]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(w.Text1[3]->Widget()->hasFocus());
    Retype(w, 3, "4");
    // The decimal separator: refused when the focus would leave, which stays.
    ui.Clear();
    Type(w, 4, "1.5");
    Answer(1);
    Click(*w.Text1[5]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(w.Text1[4]->Widget()->hasFocus());
    Retype(w, 4, "2");
    // Box 7 takes a number as four digits, then checks each digit against the range 0000-0F01.
    ui.Clear();
    Type(w, 7, "1");
    Enter(w, 7);
    EXPECT_EQ(w.Text1[7]->Text(), "0001");
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    Retype(w, 7, "1001");
    Answer(1);
    Enter(w, 7);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    // The polarity button follows box 11.
    ui.Clear();
    Retype(w, 7, "0001");
    Type(w, 11, "0001");
    Enter(w, 11);
    EXPECT_EQ(w.Command5->Caption(), "-");
}

// Under a locale whose decimal separator is ",", that is the character refused.
TEST_F(ClosedFcWindowTest, TheLocalesOwnSeparatorIsRefused) {
    closedfc_frm& w = Open();
    text::SetLocaleDecimalSymbol(",");
    Type(w, 4, "1,5");
    Answer(1);
    Enter(w, 4);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(w.Text1[4]->Widget()->hasFocus());
    text::SetLocaleDecimalSymbol(".");
}

TEST_F(ClosedFcWindowTest, WriteAllWritesWithReadBackAndTheSelectionTakesEffectAtThePowerCycle) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    closedfc_frm& w = Open();
    Type(w, 5, "20");    // DUF
    Type(w, 7, "0001");  // fully closed
    Click(*w.Command3[1]);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);  // 9301
    Answer(1);  // 0199: the servo is on
    Answer(1);  // 0021
    Click(*w.Command6[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0199", "0021"}));
    EXPECT_EQ(Amplifier("4", "8"), "20");
    EXPECT_EQ(Amplifier("4", "1"), "0001");
    EXPECT_FALSE(w.Timer1->Enabled());  // the polling is not restarted
    // Three groups in the list's order: PA (boxes 0, 1), PB, PE, PB, PE: five writes.
    const std::string log = CallLog();
    std::size_t writes = 0;
    for (std::size_t at = 0; (at = log.find("Parameter_SetData", at)) != std::string::npos; ++at) ++writes;
    EXPECT_GE(writes, 12u);
    Click(*w.Command3[0]);
    Tick(w);
    EXPECT_TRUE(Red(*w.Label8[1]));   // selected as written
    EXPECT_FALSE(Red(*w.Label8[2]));  // not yet in effect
    Click(*w.Command4);
    // The power cycle, then the window opened again: the loop is closed on the load side.
    ASSERT_EQ(control->PowerCycle(-1), S_OK);
    Pass(1200);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    closedfc_frm& again = Open();
    EXPECT_EQ(Shown().size(), 3u);
    EXPECT_TRUE(Red(*again.Label8[2]));
    EXPECT_FALSE(again.Line25->Widget()->isVisibleTo(again.Window()));
    EXPECT_TRUE(again.Line26->Widget()->isVisibleTo(again.Window()));
    EXPECT_EQ(again.Text1[12]->Text(), "Fully closed loop");
    const std::string load = again.Label3[0]->Caption();
    Pass(100);
    Tick(again);
    EXPECT_NE(again.Label3[0]->Caption(), load);
    // The encoder unplugged: its lamp goes out, the error lamp lights, and the amplifier alarms.
    ASSERT_EQ(control->SetLoadEncoderConnected(0), S_OK);
    Pass(20);
    Answer(1);
    Tick(again);
    EXPECT_FALSE(Red(*again.Label8[3]));
    EXPECT_TRUE(Red(*again.Label8[4]));
}

TEST_F(ClosedFcWindowTest, WriteAllRefusesAnUnreadBoxAndStopsOnCancel) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    closedfc_frm& w = Open();
    w.Text1[5]->SetText("----");
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);
    Answer(1);
    Answer(1);
    Click(*w.Command6[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0199", "0333"}));
    EXPECT_EQ(CallLog().find("Parameter_SetData"), std::string::npos);
    ui.Clear();
    w.Text1[5]->SetText("10");
    Answer(1);
    Answer(2);  // Cancel at "0199"
    Click(*w.Command6[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0199"}));
    EXPECT_EQ(CallLog().find("Parameter_SetData"), std::string::npos);
}

// The list reads and writes in runs of one group: PA (boxes 0, 1), PB (2), PE (3, 4, 5, 8, 9),
// PB (6), PE (7, 10, 11). A run whose server call fails leaves only its own boxes unread or
// unwritten; the runs before and after it go through.
TEST_F(ClosedFcWindowTest, ARunThatFailsLeavesTheOtherRunsDone) {
    params::WireHostWords();
    ASSERT_EQ(params::LoadParamWordTable("PrmWrd21.dat", "1"), -1);
    struct Case {
        std::int16_t hostMode;
        LONG skip;  // read calls before the failing one: PA19's check, then one per run
        std::vector<int> unread;
    };
    for (const Case& c : {Case{1, 3, {3, 4, 5, 8, 9}}, Case{1, 5, {7, 10, 11}}, Case{0, 0, {}}}) {
        SCOPED_TRACE(c.skip);
        app::HostStartMode = c.hostMode;
        closedfc_frm& w = Open();
        ui.Clear();
        const char16_t* member = c.hostMode == 1 ? u"Parameter_GetDataMT" : u"Parameter_Read2";
        if (c.hostMode == 1) ASSERT_EQ(control->FailCommand(member, E_FAIL, c.skip, 1), S_OK);
        Answer(1);
        Click(*w.Command6[0]);
        ASSERT_EQ(control->FailCommand(member, S_OK, 0, 0), S_OK);
        EXPECT_TRUE(app::IsOnline);
        EXPECT_EQ(Shown(), c.unread.empty() ? std::vector<std::string>{} : std::vector<std::string>{"0039"});
        for (int box = 0; box < 12; ++box) {
            const bool unread = std::find(c.unread.begin(), c.unread.end(), box) != c.unread.end();
            EXPECT_EQ(w.Text1[static_cast<std::size_t>(box)]->Text() == "----", unread) << box;
            EXPECT_EQ(w.Text1[static_cast<std::size_t>(box)]->Enabled(), !unread) << box;
        }
        const bool selectionRead = std::find(c.unread.begin(), c.unread.end(), 7) == c.unread.end();
        EXPECT_EQ(w.Command2->Enabled(), selectionRead);
        EXPECT_EQ(w.Command5->Enabled(), selectionRead);
        Click(*w.Command4);
    }
    // Writing: the third run (PE: FBN to BC2) fails; the runs after it are written and read back.
    app::HostStartMode = 0;
    closedfc_frm& w = Open();
    const std::string duf = Amplifier("4", "8");
    Type(w, 5, duf == "20" ? "30" : "20");  // DUF, in the failing run
    Type(w, 7, "0001");                     // FCT1, in the last run
    Click(*w.Command3[1]);
    ASSERT_EQ(control->FailCommand(u"Parameter_Write2", E_FAIL, 2, 1), S_OK);
    ui.Clear();
    Answer(1);  // 9301
    Answer(1);  // 0039
    Answer(1);  // 0021
    Click(*w.Command6[1]);
    ASSERT_EQ(control->FailCommand(u"Parameter_Write2", S_OK, 0, 0), S_OK);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0039", "0021"}));
    EXPECT_EQ(Amplifier("4", "8"), duf);
    EXPECT_EQ(Amplifier("4", "1"), "0001");
}

TEST_F(ClosedFcWindowTest, AClearReadsBackAtOnceOnlyWhileStopped) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    closedfc_frm& w = Open();
    Pass(200);
    Tick(w);
    ASSERT_NE(w.Label3[3]->Caption(), "0");
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    Click(*w.Command3[1]);
    Click(*w.Command1[1]);  // item 3: the cumulative feedback pulses
    EXPECT_EQ(w.Label3[3]->Caption(), "0");
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    Pass(200);
    Click(*w.Command3[0]);
    Tick(w);
    const std::string shown = w.Label3[3]->Caption();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[1]);
    EXPECT_EQ(w.Label3[3]->Caption(), shown);  // the next tick shows it
    const std::string log = CallLog();
    EXPECT_NE(log.find("Monitor_MonitorDataClear"), std::string::npos);
    EXPECT_EQ(log.find("Monitor_Read"), std::string::npos);
}

TEST_F(ClosedFcWindowTest, AFailedPollClosesTheWindowAndLosesTheLink) {
    closedfc_frm& w = Open();
    ASSERT_EQ(control->DropLink(), S_OK);
    for (int i = 0; i < 4; ++i) Answer(1);
    Tick(w);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(app::CommLost);
}

TEST_F(ClosedFcWindowTest, CloseDuringTheFirstActivationStopsItAfterTheStepInProgress) {
    auto* w = dynamic_cast<closedfc_frm*>(forms::FormInstance("closedfc_frm"));
    ASSERT_NE(w, nullptr);
    // The click arrives while the first polling step lets events run.
    QTimer::singleShot(0, [w] { test::ClickInWindow(w->Command4->Widget()); });
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w->Show();
    QApplication::processEvents();
    EXPECT_FALSE(w->IsLoaded());
    const std::string log = CallLog();
    EXPECT_NE(log.find("Diagnosis_GetFullClosedData"), std::string::npos);  // the step ended
    EXPECT_EQ(log.find("Parameter_"), std::string::npos);                   // no reading followed
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(ClosedFcWindowTest, TheGraphWindowLeavesAStoppedPollingAlone) {
    closedfc_frm& w = Open();
    graph::graph2_frm graph;
    graph.m_bTimersHeld = false;
    graph.DwnMoniTmr(1);
    EXPECT_EQ(w.Timer1->Interval(), 500);
    graph.DwnMoniTmr(2);
    EXPECT_EQ(w.Timer1->Interval(), 100);
    Click(*w.Command3[1]);
    graph.DwnMoniTmr(1);
    EXPECT_FALSE(w.Timer1->Enabled());  // mended: its lamp Label8(0) is found
    graph.DwnMoniTmr(2);
    EXPECT_FALSE(w.Timer1->Enabled());
}

TEST_F(ClosedFcWindowTest, HostStartModeLocksTheMenusAndCountsTheWindowOnce) {
    FcMenuShell shell;
    app::SetShell(&shell);
    params::WireHostWords();  // the host route's word conversions, as the program wires them
    ASSERT_EQ(params::LoadParamWordTable("PrmWrd21.dat", "1"), -1);
    app::HostStartMode = 1;
    app::HostEditWindowCount = 2;
    closedfc_frm& w = Open();
    // The parameter-block check reads the hexadecimal PA19 by the host route and passes.
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(app::HostEditWindowCount, 3);
    EXPECT_EQ(shell.menus, (std::vector<std::pair<int, int>>{{8, 0}, {9, 0}, {10, 0}}));
    // Read by batches of one group each: the values are shown.
    EXPECT_EQ(w.Text1[3]->Text(), "1");
    EXPECT_EQ(w.Text1[7]->Text(), "0000");
    w.Activate();
    EXPECT_EQ(app::HostEditWindowCount, 3);
    Click(*w.Command4);
    EXPECT_EQ(app::HostEditWindowCount, 2);
    EXPECT_EQ(shell.menus.size(), 6u);
    EXPECT_EQ(shell.menus.back(), (std::pair<int, int>{10, -1}));
    // Closed before its first activation: it never counted itself, and takes nothing off.
    auto* again = dynamic_cast<closedfc_frm*>(forms::FormInstance("closedfc_frm"));
    again->Load();
    again->Unload();
    EXPECT_EQ(app::HostEditWindowCount, 2);
}

}  // namespace
}  // namespace twr::tuning
