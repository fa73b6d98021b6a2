// The step-feed window as a person uses it, against the simulated amplifier through the
// automation server: the point typed, the buttons clicked, keys, and the 50 ms poll on the
// amplifier's stepped clock.

#include <QKeyEvent>

#include "app/command_table.h"
#include "app/model_tables.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "test_window_fixture.h"
#include "testrun/gui/stepsend_frm.h"
#include "testrun/step_feed.h"
#include "testrun/test_mode.h"

namespace twr::testrun {
namespace {

LONG SystemCode(int type) {
    switch (type) {
    case 21: return 14;
    case 25: return 19;
    default: return 16;
    }
}

class StepWindowTest : public TestWindowFixture {
protected:
    void SetUp() override {
        TestWindowFixture::SetUp();
        WaitOnAmplifierClock(36000);
    }

    // The amplifier of this type online by USB with the program's tables of that type.
    void Use(int type, int subKind = 0) {
        GoOnline(SystemCode(type) + (type == 21 && subKind ? 126 + subKind : 0), type, subKind);
        app::LoadTestSignalBits();
        // Row 1 the control mode (PA19 here), row 24 the control-mode selection (PA18 here).
        app::TuningParamTable.assign(25, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        app::TuningParamTable[24][1] = "18";
        app::TuningParamTable[24][4] = "0";
        app::AnalyzerParamTable.assign(3, app::ParamListRow{});
        app::AnalyzerParamTable[2][1] = "19";
        app::AnalyzerParamTable[2][4] = "0";
        if (type == 23 || type == 25) {
            ASSERT_EQ(control->SetInputBits(Bit(2) | Bit(3)), S_OK);
        }
        LogCalls();
    }
    // Every message of the opening is answered OK (the consent "0086" first).
    stepsend_frm& Open() {
        ui.Clear();
        for (int i = 0; i < 3; ++i) Answer(1);
        return ShowActive<stepsend_frm>("stepsend_frm");
    }
    // The point selections sent on entry 4.
    std::vector<std::string> Selections() { return Calls("Generic_CommandData(\"8C\", \"50\""); }
    // A click on a check box's square.
    static void Tick(forms::CheckBox& c) {
        QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, QPoint(8, c.Widget()->height() / 2));
    }
    static void Type(forms::TextBox& box, const std::string& text) { box.SetText(text); }
    std::vector<bool> Buttons(stepsend_frm& w) {
        return {w.Command1[0]->Enabled(), w.Command1[1]->Enabled(), w.Command2[0]->Enabled(), w.Command2[1]->Enabled(),
                w.Text1->Enabled()};
    }
};

TEST_F(StepWindowTest, OpenedOfflineShowsPlaceholdersAndSendsNothing) {
    Use(23);
    app::IsOnline = false;
    Answer(1);
    auto* w = dynamic_cast<stepsend_frm*>(forms::ShowForm("stepsend_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w->Text1->Text(), "----");
    EXPECT_FALSE(w->Text1->Enabled());
    EXPECT_EQ(w->Text1->BackColor(), 12632256);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             w->Command1[0].get(), w->Command1[1].get(), w->Command2[0].get(), w->Command2[1].get(), w->Check3.get()})
        EXPECT_FALSE(c->Enabled()) << c->QualifiedName();
    EXPECT_EQ(w->Check3->BackColor(), 255 + 128 * 256 + 128 * 65536);
    Click(*w->Command1[2]);
    EXPECT_EQ(forms::FindLoadedForm("stepsend_frm"), nullptr);
    EXPECT_TRUE(Calls("").empty());
    EXPECT_TRUE(SavedStepPoint.empty());  // the placeholder is not kept
}

TEST_F(StepWindowTest, StartMovesToThePointStopRestartAndCancelActOnTheMove) {
    Use(23);
    ASSERT_EQ(control->SetPointText(4, 1, u"2000.000"), S_OK);
    stepsend_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(Mode(), 5);
    EXPECT_EQ(w.Text1->Text(), "1");
    EXPECT_EQ(w.Label2->Caption(), "( 1-31 )");
    // The arming write went with the guard word, the servo was requested.
    EXPECT_EQ(Calls("Generic_CommandData(\"8C\", \"51\"").size(), 1u);
    Poll(w, 2);
    EXPECT_EQ(Buttons(w), (std::vector<bool>{true, false, false, false, true}));

    const double before = FeedbackPulses();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Type(*w.Text1, "5");
    Click(*w.Command1[0]);
    EXPECT_EQ(Selections(), std::vector<std::string>{"Generic_CommandData(\"8C\", \"50\", 8, \"05000000\", 0)"});
    const LONG operation = Bit(1) | Bit(10);
    EXPECT_EQ(Calls("TestRun_SetDI"),
              (std::vector<std::string>{"TestRun_SetDI(" + std::to_string(operation) + ")",
                                        "TestRun_SetDI(" + std::to_string(operation | Bit(4)) + ")",
                                        "TestRun_SetDI(" + std::to_string(operation) + ")"}));
    EXPECT_TRUE(w.Check3->Widget()->hasFocus());
    Poll(w, 1);
    EXPECT_EQ(Status(), "0001");
    EXPECT_EQ(Buttons(w), (std::vector<bool>{false, true, false, false, false}));
    EXPECT_EQ(w.Label3->Caption(), w.FormTexts[7]);
    Poll(w, 40);
    EXPECT_EQ(Status(), "0000");
    EXPECT_EQ(Buttons(w), (std::vector<bool>{true, false, false, false, true}));
    EXPECT_EQ(w.Label3->Caption(), "");
    EXPECT_NEAR(FeedbackPulses() - before, 500000, 100);  // from the origin to point 5

    // Point 4, far away: stopped, restarted, then stopped again and cancelled.
    Type(*w.Text1, "4");
    Click(*w.Command1[0]);
    Poll(w, 4);
    Click(*w.Command1[1]);
    Poll(w, 12);
    EXPECT_EQ(Status(), "0002");
    EXPECT_EQ(Buttons(w), (std::vector<bool>{false, false, true, true, false}));
    Click(*w.Command2[0]);
    Poll(w, 1);
    EXPECT_EQ(Status(), "0001");
    Click(*w.Command1[1]);
    Poll(w, 12);
    ASSERT_EQ(Status(), "0002");
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command2[1]);
    EXPECT_EQ(Calls("TestRun_SetDI"), std::vector<std::string>{"TestRun_SetDI(" + std::to_string(Bit(1)) + ")"});
    Poll(w, 20);
    EXPECT_EQ(Status(), "0000");
    EXPECT_EQ(Buttons(w), (std::vector<bool>{true, false, false, false, true}));
    EXPECT_LT(FeedbackPulses() - before, 2000000 - 1000);  // short of point 4
    // The close button takes the amplifier out of the test mode.
    Click(*w.Command1[2]);
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(SavedStepPoint, "4");
}

TEST_F(StepWindowTest, ThePointTextAndTheRange) {
    struct Case {
        int type;
        LONG positionMode;
        const char* point;
        const char* sent;
    };
    for (const Case& c : {Case{23, -1, "5", "05000000"}, Case{23, -1, "26", "1A000000"}, Case{25, 7, "1", "00000000"},
                          Case{25, 7, "8", "07000000"}}) {
        SCOPED_TRACE(c.point);
        Use(c.type);
        ASSERT_EQ(control->SetPositionMode(c.positionMode), S_OK);
        stepsend_frm& w = Open();
        ASSERT_TRUE(w.IsLoaded());
        if (c.positionMode == 7) {
            EXPECT_EQ(w.PointMax, 8);
            EXPECT_EQ(w.Label2->Caption(), "( 1-8 )");
            EXPECT_EQ(w.FormTexts[10], "( 1-8 )");
            EXPECT_EQ(w.Label1[0]->Caption(), w.FormTexts[8]);
        }
        Poll(w, 10);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
        Type(*w.Text1, c.point);
        Click(*w.Command1[0]);
        EXPECT_EQ(Selections(), std::vector<std::string>{"Generic_CommandData(\"8C\", \"50\", 8, \"" +
                                                         std::string(c.sent) + "\", 0)"});
        EXPECT_TRUE(Shown().empty());
        Click(*w.Command1[2]);
    }
    // Refused numbers send nothing; an empty box does nothing at all.
    Use(23);
    stepsend_frm& w = Open();
    Poll(w, 2);
    for (const char* text : {"", "0", "32", "3a"}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
        Answer(1);
        Type(*w.Text1, text);
        Click(*w.Command1[0]);
        EXPECT_TRUE(Selections().empty());
        EXPECT_TRUE(Calls("TestRun_SetDI").empty());
        EXPECT_EQ(Shown(), *text ? std::vector<std::string>{"0014"} : std::vector<std::string>{});
        if (*text) {
            EXPECT_TRUE(w.Text1->Widget()->hasFocus());
        }
    }
    // Enter in the box checks the number and starts nothing.
    ui.Clear();
    Answer(1);
    Type(*w.Text1, "40");
    w.Text1->SetFocus();
    QTest::keyClick(w.Text1->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_TRUE(Selections().empty());
}

TEST_F(StepWindowTest, TheReadyOutputAndTheReadyStatusAtActivation) {
    // The ready output held off: "0198", closed without leaving the mode.
    Use(23);
    ASSERT_EQ(control->HoldReadyStatus(1), S_OK);
    app::InputWaitTime = 0;
    stepsend_frm& w = Open();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown().back(), "0198");
    EXPECT_EQ(Mode(), 5);
    ASSERT_EQ(control->HoldReadyStatus(0), S_OK);
    ASSERT_EQ(control->DropTestMode(-1), S_OK);

    // Sub-kind 3 with a ready status other than "0002": no servo request, no wait.
    Use(21, 3);
    ASSERT_EQ(control->HoldReadyStatus(1), S_OK);
    ui.Clear();
    stepsend_frm& w3 = Open();
    ASSERT_TRUE(w3.IsLoaded());
    EXPECT_TRUE(Calls("TestRun_SetDI").empty());
    EXPECT_TRUE(Calls("TestRun_GetDIO(2").empty());
    // The poll: a ready status "0001" on sub-kinds 2 and 3 disables the move buttons and the box.
    Poll(w3, 1);
    EXPECT_EQ(Buttons(w3), (std::vector<bool>{false, false, false, false, false}));
}

TEST_F(StepWindowTest, TheTurretDriveCheck) {
    Use(23);
    ASSERT_EQ(control->PokeParameter(0, 19, u"000C"), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 18, u"1000"), S_OK);
    stepsend_frm& w = Open();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0368"});
    EXPECT_TRUE(Calls("TestRun_SelectRunMode").empty());

    // Another selection passes; EnterTestMode runs the same check on type 23 (the hook).
    ASSERT_EQ(control->PokeParameter(0, 18, u"0000"), S_OK);
    ui.Clear();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    stepsend_frm& w2 = Open();
    ASSERT_TRUE(w2.IsLoaded());
    EXPECT_EQ(Calls("Parameter_Read").size() >= 4u, true);  // item 1 and item 24, twice each
    // Item 1 "000A" passes at once.
    ASSERT_EQ(control->PokeParameter(0, 19, u"000A"), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 18, u"1000"), S_OK);
    EXPECT_TRUE(w2.TurretDriveChk());
    ASSERT_EQ(control->PokeParameter(0, 19, u"000C"), S_OK);
    EXPECT_FALSE(w2.TurretDriveChk());
}

// The shipped machine of every type whose menu offers step feed, with the program's own tables of
// that type. Types 20 to 24 are shipped without turret drive: the refusal names the parameter to
// set, and with it set as told the window enters mode 5 and a start moves the motor to the point.
TEST_F(StepWindowTest, StepFeedRunsOnTheShippedMachineOfEveryType) {
    const std::pair<int, LONG> types[] = {{20, 13}, {21, 14}, {22, 15}, {23, 16}, {24, 17}, {25, 19}};
    for (const auto& [type, systemCode] : types) {
        SCOPED_TRACE(type);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        GoOnline(systemCode, type, 0);
        app::LoadTestSignalBits();
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        LogCalls();
        if (type != 25) {
            EXPECT_FALSE(Open().IsLoaded());
            ASSERT_EQ(Shown(), std::vector<std::string>{"0368"});
            EXPECT_NE(ui.Requests().back().text.find("PA01"), std::string::npos);
            EXPECT_EQ(Mode(), 0);
            // As the message tells: PA01's first digit 0, the amplifier turned off and on.
            ASSERT_EQ(control->PokeParameter(0, 1, u"0000"), S_OK);
            ASSERT_EQ(control->PowerCycle(0), S_OK);
            ASSERT_EQ(control->AdvanceClock(3000), S_OK);
        }
        stepsend_frm& w = Open();
        ASSERT_TRUE(w.IsLoaded()) << testing::PrintToString(Shown());
        EXPECT_EQ(Mode(), 5);
        Poll(w, 2);
        const double before = FeedbackPulses();
        Type(*w.Text1, "2");
        Click(*w.Command1[0]);
        EXPECT_EQ(Selections().size(), 1u);
        Poll(w, 1);
        EXPECT_EQ(Status(), "0001");
        Poll(w, 60);
        EXPECT_EQ(Status(), "0000");
        EXPECT_NE(FeedbackPulses(), before);
        Click(*w.Command1[2]);
        EXPECT_EQ(Mode(), 0);
    }
}

TEST_F(StepWindowTest, TheOptionBoxAndItsShiftShortcut) {
    Use(23);
    stepsend_frm& w = Open();
    Poll(w, 2);
    Type(*w.Text1, "3");
    Click(*w.Command1[0]);
    ui.Clear();
    Answer(1);
    Answer(1);
    Tick(*w.Check3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0274"});
    std::string word;
    ASSERT_EQ(comm::device::Generic_CommandData(comm::CurrentComm.Get(), "0C", "50", 0, "", 8, word), -1);
    EXPECT_EQ(std::stoul(word, nullptr, 16) & static_cast<unsigned long>(Bit(9)), static_cast<unsigned long>(Bit(9)));
    Tick(*w.Check3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0274", "0276"}));
    ASSERT_EQ(comm::device::Generic_CommandData(comm::CurrentComm.Get(), "0C", "50", 0, "", 8, word), -1);
    EXPECT_EQ(std::stoul(word, nullptr, 16) & static_cast<unsigned long>(Bit(9)), 0u);
    // The point selected before is unchanged: the move ends on point 3.
    Poll(w, 40);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(FeedbackPulses(), 300000, 100);
    // Shift alone while the start is disabled and the box clear sets the option.
    w.Command1[0]->SetEnabled(false);
    ui.Clear();
    Answer(1);
    QTest::keyPress(w.Text1->Widget(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(w.Check3->Value(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0274"});
    // Not with Ctrl as well.
    w.Check3->SetValueQuiet(0);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(w.Text1->Widget(), &ctrl);
    EXPECT_EQ(w.Check3->Value(), 0);
    // Nor while a move can start.
    w.Command1[0]->SetEnabled(true);
    QTest::keyPress(w.Text1->Widget(), Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(w.Check3->Value(), 0);
}

TEST_F(StepWindowTest, ReopenedWithTheLastPoint) {
    Use(25);
    ASSERT_EQ(control->SetPositionMode(6), S_OK);
    stepsend_frm& w = Open();
    ASSERT_TRUE(w.IsLoaded());
    Type(*w.Text1, "12");
    Click(*w.Command1[2]);
    EXPECT_EQ(SavedStepPoint, "12");
    EXPECT_EQ(SavedStepPositionMode, 6);
    ui.Clear();
    stepsend_frm& again = Open();
    EXPECT_EQ(again.Text1->Text(), "12");
    Click(*again.Command1[2]);
    // Another positioning mode starts at "1".
    ASSERT_EQ(control->SetPositionMode(7), S_OK);
    ui.Clear();
    stepsend_frm& seven = Open();
    EXPECT_EQ(seven.Text1->Text(), "1");
}

TEST_F(StepWindowTest, TheAmplifierLeavingTheModeClosesTheWindowOnce) {
    Use(23);
    stepsend_frm& w = Open();
    Poll(w, 2);
    ui.Clear();
    Answer(1);
    Answer(1);
    ASSERT_EQ(control->DropTestMode(0), S_OK);
    Poll(w, 3);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_FALSE(app::CommLost);
}

TEST_F(StepWindowTest, ABadCommandBlockIsALoadFailure) {
    Use(23);
    const std::string path = app::DataFolder + app::ModelCommonFile;
    std::vector<std::string> records;
    {
        std::ifstream in(path, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        for (std::size_t i = 0; i + app::kCommandRecordLength <= all.size(); i += app::kCommandRecordLength)
            records.push_back(all.substr(i, app::kCommandRecordLength));
    }
    auto write = [&](const std::vector<std::string>& rs) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (const std::string& r : rs) out << r;
    };
    // A ninth "27" record, then no "2701" record at all.
    std::vector<std::string> nine, none;
    for (const std::string& r : records) {
        if (r.rfind("27", 0) != 0) none.push_back(r);
        nine.push_back(r);
        if (r.rfind("2708", 0) == 0) nine.push_back("2709 0C 52           \r\n");
    }
    for (const auto* table : {&nine, &none}) {
        write(*table);
        ui.Clear();
        Answer(1);
        auto* w = dynamic_cast<stepsend_frm*>(forms::ShowForm("stepsend_frm"));
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->IsLoaded());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(Calls("TestRun_SelectRunMode").empty());
    }
}

}  // namespace
}  // namespace twr::testrun
