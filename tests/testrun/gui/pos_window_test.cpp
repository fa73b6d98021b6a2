// The positioning window as a person uses it, against the simulated amplifier through the
// automation server: clicks on the direction, stop, resume and clear buttons, keys, the 50 ms poll
// and the repeat's timer fired by the test on the amplifier's stepped clock.

#include "platform/forms/picture_box.h"
#include "test_window_fixture.h"
#include "testrun/gui/posope_frm.h"
#include "testrun/pos_operation.h"

namespace twr::testrun {
namespace {

LONG PosSystemCode(int type, int subKind) {
    switch (type) {
    case 20: return subKind == 0 ? 13 : 130 + subKind;
    case 21: return subKind == 0 ? 14 : 140 + subKind;
    case 22: return 15;
    case 24: return 17;
    case 25: return 19;
    default: return 16;
    }
}

class PosWindowTest : public TestWindowFixture {
protected:
    void SetUp() override {
        TestWindowFixture::SetUp();
        WaitOnAmplifierClock(1000);
    }

    // The amplifier of this type online by USB with the program's tables of that type.
    void Use(int type, int subKind = 0) {
        GoOnline(PosSystemCode(type, subKind), type, subKind);
        app::LoadTestSignalBits();
        // Row 24: the Z-phase setting read on types 20 and 21 with sub-kinds 1 and 2 (PC15 here).
        app::TuningParamTable.assign(25, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";  // the control mode's check
        app::TuningParamTable[1][4] = "0";
        app::TuningParamTable[24][1] = "15";
        app::TuningParamTable[24][4] = "2";
        app::AnalyzerParamTable.assign(3, app::ParamListRow{});
        app::AnalyzerParamTable[2][1] = "19";
        app::AnalyzerParamTable[2][4] = "0";
        // Type 20 enters a test mode with its writing inhibit's fourth digit at 0; types 20, 23 and
        // 25 want both stroke-end inputs on.
        if (type == 20) {
            ASSERT_EQ(control->PokeParameter(0, 19, u"0000"), S_OK);
        }
        if (type == 20 || type == 23 || type == 25) {
            ASSERT_EQ(control->SetInputBits(Bit(2) | Bit(3)), S_OK);
        }
        LogCalls();
    }
    posope_frm& Open() {
        Answer(1);  // the consent "0086"
        return ShowActive<posope_frm>("posope_frm");
    }
    // The positioning commands sent: travel, settings, start and control (command "A0").
    std::vector<std::string> Sent() { return Calls("Generic_CommandData(\"A0\""); }
    // The settings words of the moves started since the last clear.
    std::vector<std::string> Directions() {
        std::vector<std::string> out;
        for (const std::string& c : Sent())
            if (c.find("\"11\"") != std::string::npos) out.push_back(c.substr(c.find("\"0") + 1, 4));
        return out;
    }
    // Polls until the status is idle again after a move (at most 10 s of the clock).
    void PollToIdle(posope_frm& w) {
        for (int i = 0; i < 200 && w.IsLoaded(); ++i) {
            Poll(w, 1);
            if (Status() == "0000" && w.Command1[0]->Enabled()) return;
            if (Status() == "0000" && w.Command1[2]->Enabled() && w.Timer1->Enabled() && w.Timer1->Interval() > 1)
                return;  // in the dwell
        }
    }
};

TEST_F(PosWindowTest, OpenedOfflineShowsPlaceholdersAndSendsNothing) {
    Use(20);
    app::IsOnline = false;
    Answer(1);
    auto* w = dynamic_cast<posope_frm*>(forms::ShowForm("posope_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    for (forms::TextBox* entry : {w->Text1.get(), w->Text2.get(), w->Text3.get(), w->Text4.get(), w->Text5.get()}) {
        EXPECT_EQ(entry->Text(), "----");
        EXPECT_FALSE(entry->Enabled());
        EXPECT_EQ(entry->BackColor(), 12632256);
    }
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             w->Command1[0].get(), w->Command1[1].get(), w->Command1[2].get(), w->Command2[0].get(),
             w->Command2[1].get(), w->Check1.get(), w->Check4.get(), w->Combo1.get(), w->Option1[0].get()})
        EXPECT_FALSE(c->Enabled()) << c->QualifiedName();
    Click(*w->Command1[3]);
    EXPECT_EQ(forms::FindLoadedForm("posope_frm"), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(PosLastInputs.speed.empty());
}

// Behind the caution no range of zero stands; the amplifier's ranges come with the test mode.
TEST_F(PosWindowTest, TheRangesStayEmptyUntilTheAmplifierGivesThem) {
    Use(20);
    std::vector<std::string> behindTheCaution;
    LookingUi looking(ui, [&] {
        if (auto* w = dynamic_cast<posope_frm*>(forms::FindLoadedForm("posope_frm")))
            behindTheCaution = {w->Label1[1]->Caption(), w->Label1[4]->Caption()};
    });
    forms::ScopedUi scoped(looking);
    posope_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(behindTheCaution, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(w.Label1[1]->Caption(), "( 0-4500 )");
    EXPECT_EQ(w.Label1[4]->Caption(), "( 0-20000 )");
}

TEST_F(PosWindowTest, AMoveTurnsTheMotorByTheTravel) {
    Use(20);
    posope_frm& w = Open();
    EXPECT_EQ(Mode(), 2);
    // The default travel is one revolution of the motor's encoder.
    std::string pulses;
    ASSERT_EQ(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, pulses), -1);
    EXPECT_EQ(w.Text3->Text(), pulses);
    EXPECT_EQ(w.Text1->Text(), "200");
    EXPECT_EQ(w.Label1[1]->Caption(), "( 0-4500 )");
    // A second activation enters nothing.
    w.Activate();
    EXPECT_EQ(Calls("TestRun_SelectRunMode").size(), 1u);
    Poll(w, 1);
    EXPECT_EQ(w.Label14->Caption(), w.FormTexts[53]);
    // A first move switches the servo on; the second is measured.
    w.Text3->SetText("4000");
    ui.Clear();
    Click(*w.Command1[0]);
    PollToIdle(w);
    ASSERT_EQ(Status(), "0000");
    Poll(w, 10);
    const double before = FeedbackPulses();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_TRUE(Shown().empty());
    const std::vector<std::string> sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "Generic_CommandData(\"A0\", \"10\", 8, \"00000FA0\", 0)");
    EXPECT_EQ(sent[1], "Generic_CommandData(\"A0\", \"11\", 4, \"0000\", 0)");
    EXPECT_EQ(sent[2], "Generic_CommandData(\"A0\", \"12\", 4, \"****\", 0)");
    EXPECT_EQ(Calls("TestRun_Set"),
              (std::vector<std::string>{"TestRun_SetSpeed(200)", "TestRun_SetTC(1000)", Word({1})}));
    Poll(w, 1);
    EXPECT_EQ(Status(), "0001");
    EXPECT_TRUE(w.Command1[2]->Enabled());
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Text3->Enabled());
    EXPECT_EQ(w.Label14->Caption(), w.FormTexts[51]);
    EXPECT_EQ(w.Label14->BackColor(), 192 + 255 * 256 + 255 * 65536);  // light cyan while it moves
    PollToIdle(w);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(FeedbackPulses() - before, 4000, 100);  // idle: within the in-position range
    EXPECT_TRUE(w.Command1[1]->Enabled());

    // Direction 1 with the Z-phase option: settings "0011".
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Check1);
    Click(*w.Command1[1]);
    EXPECT_EQ(Directions(), std::vector<std::string>{"0011"});
}

TEST_F(PosWindowTest, TheSettingsAndInputWordsFollowTheOptions) {
    // Type 21: the extra inputs and the command-pulse option are set; unlocked, they can be cleared.
    Use(21);
    posope_frm& w = Open();
    Poll(w, 1);
    EXPECT_TRUE(w.Option1[0]->Value());
    EXPECT_FALSE(w.Option1[0]->Enabled());
    Click(*w.Command1[1]);
    EXPECT_EQ(Directions(), std::vector<std::string>{"0101"});
    EXPECT_EQ(Calls("TestRun_SetDI").back(), Word({1, 2, 3}));
    PollToIdle(w);
    ASSERT_TRUE(w.Command1[0]->Enabled());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(w.Text1->Widget(), &press);
    EXPECT_TRUE(w.ExtraInputsUnlocked);
    ASSERT_TRUE(w.Check2->Enabled());
    Click(*w.Check2);
    w.Option1[1]->SetValue(true);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_EQ(Directions(), std::vector<std::string>{"0000"});
    EXPECT_EQ(Calls("TestRun_SetDI").back(), Word({1}));
}

TEST_F(PosWindowTest, EntriesAreCheckedBeforeAnythingIsSent) {
    Use(20);
    posope_frm& w = Open();
    Poll(w, 1);
    struct Case {
        const char* speed;
        const char* travel;
        const char* shown;
        forms::TextBox* focus;
    };
    for (const Case& c : {Case{"1200", "4000", "0014", w.Text1.get()}, Case{"12.5", "4000", "0014", w.Text1.get()},
                          Case{"-5", "4000", "0014", w.Text1.get()}, Case{"200", "", "0372", w.Text3.get()}}) {
        SCOPED_TRACE(std::string(c.speed) + "/" + c.travel);
        ui.Clear();
        Answer(1);
        w.SpeedMax = 1000;
        w.Text1->SetText(c.speed);
        w.Text3->SetText(c.travel);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        Click(*w.Command1[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_TRUE(c.focus->Widget()->hasFocus());
        EXPECT_TRUE(Calls("TestRun_Set").empty());
        EXPECT_TRUE(Sent().empty());
    }
    // Enter in an entry checks its range and sends nothing.
    ui.Clear();
    Answer(1);
    w.Text1->SetText("1200");
    QTest::keyClick(w.Text1->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_EQ(w.Text1->SelLength(), 4);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PosWindowTest, StopThenResumeOrClear) {
    for (const bool resume : {true, false}) {
        SCOPED_TRACE(resume ? "resume" : "clear");
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        Use(20);
        posope_frm& w = Open();
        Poll(w, 1);
        w.Text1->SetText("1000");
        w.Text3->SetText("2000000");  // several revolutions
        const double before = FeedbackPulses();
        Click(*w.Command1[0]);
        Poll(w, 4);
        ASSERT_EQ(Status(), "0001");
        Click(*w.Command1[2]);
        Poll(w, 12);
        EXPECT_EQ(Status(), "0002");
        EXPECT_TRUE(w.Command2[0]->Enabled());
        EXPECT_TRUE(w.Command2[1]->Enabled());
        EXPECT_FALSE(w.Command1[0]->Enabled());
        EXPECT_EQ(w.Label14->Caption(), w.FormTexts[52]);
        Click(*w.Command2[resume ? 0 : 1]);
        EXPECT_EQ(Sent().back(),
                  std::string("Generic_CommandData(\"A0\", \"13\", 4, \"") + (resume ? "GO  " : "CLR ") + "\", 0)");
        Poll(w, 1);
        EXPECT_EQ(Status(), resume ? "0001" : "0000");
        PollToIdle(w);
        if (resume)
            EXPECT_NEAR(FeedbackPulses() - before, 2000000, 100);  // idle: within the in-position range
        else
            EXPECT_LT(FeedbackPulses() - before, 2000000 - 1000);
        w.Unload();
    }
}

TEST_F(PosWindowTest, CancelAtTheReadyQuestionMovesNothingAndKeepsTheWindow) {
    Use(21, 3);
    posope_frm& w = Open();
    Poll(w, 1);
    // The ready status "0001" reads as not ready: nothing can be used but the close button.
    EXPECT_FALSE(w.Check3->Enabled());
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Text1->Enabled());
    ui.Clear();
    Answer(2);  // "9741": Cancel
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    // Not ready: the poll keeps the direction buttons off, so the set-up is run as they would.
    EXPECT_TRUE(w.Datawrite(0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9741"});
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_EQ(Mode(), 2);
}

TEST_F(PosWindowTest, AReadyOutputThatStaysOffEndsTheTestOperation) {
    Use(20);
    posope_frm& w = Open();
    Poll(w, 1);
    ASSERT_EQ(control->HoldReadyStatus(1), S_OK);
    ui.Clear();
    Answer(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0198"});
    EXPECT_EQ(forms::FindLoadedForm("posope_frm"), nullptr);
    EXPECT_EQ(Calls("TestRun_SelectRunMode"), std::vector<std::string>{"TestRun_SelectRunMode(0)"});
    EXPECT_EQ(Mode(), 0);
    // No settings word and no start went out.
    EXPECT_EQ(Sent().size(), 1u);
}

TEST_F(PosWindowTest, TheZPhaseOptionStaysOffWhereTheSettingForbidsIt) {
    for (const int type : {20, 21}) {
        SCOPED_TRACE(type);
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        Use(type, 1);
        ASSERT_EQ(control->PokeParameter(2, 15, u"0040"), S_OK);
        posope_frm& w = Open();
        EXPECT_TRUE(w.ZPhaseLocked);
        for (int i = 0; i < 3; ++i) {
            Poll(w, 1);
            EXPECT_FALSE(w.Check1->Enabled());
            w.PosCntEnbl("0000");
        }
        EXPECT_FALSE(w.Check1->Enabled());
        EXPECT_TRUE(w.Text1->Enabled());
        w.Unload();
    }
}

// A linear motor's default travel comes from its linear-encoder setting (a setting beside the
// parameter groups): the second character "0" to "6" names one of the window's texts.
TEST_F(PosWindowTest, ALinearMotorsDefaultTravelFollowsItsEncoder) {
    for (const auto& [setting, travel] : {std::pair{u"0300", "10000"}, std::pair{u"0700", "4000"}}) {
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        Use(21, 2);
        ResetPosOperation();  // no entries kept from the opening before
        ASSERT_EQ(control->PokeParameter(10, 1, setting), S_OK);
        posope_frm& w = Open();
        EXPECT_EQ(w.Text3->Text(), travel);
        EXPECT_EQ(w.Text1->Text(), "10");
        EXPECT_EQ(Mode(), 2);
        w.Unload();
    }
}

TEST_F(PosWindowTest, ShiftAloneSetsTheInputOption) {
    Use(23);
    posope_frm& w = Open();
    Poll(w, 1);
    ExpectShiftSetsInputOption(w);
}

TEST_F(PosWindowTest, TheAmplifierDroppingTheModeClosesTheWindow) {
    Use(20);
    ExpectDroppedModeCloses(Open(), "posope_frm");
}

TEST_F(PosWindowTest, ANormalCloseLeavesTheModeAndKeepsTheEntries) {
    Use(20);
    posope_frm& w = Open();
    w.Text1->SetText("150");
    w.Text3->SetText("5000");
    w.Combo1->SetListIndex(3);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[3]);
    EXPECT_EQ(forms::FindLoadedForm("posope_frm"), nullptr);
    EXPECT_EQ(Calls("TestRun_SelectRunMode"), std::vector<std::string>{"TestRun_SelectRunMode(0)"});
    EXPECT_EQ(Mode(), 0);
    posope_frm& again = Open();
    EXPECT_EQ(again.Text1->Text(), "150");
    EXPECT_EQ(again.Text3->Text(), "5000");
    EXPECT_EQ(again.Combo1->ListIndex(), 3);
}

TEST_F(PosWindowTest, ACommandTableWithoutTheBlockClosesAtActivation) {
    Use(20);
    ExpectBlockEditsCloseAtActivation("posope_frm", "24", "2410", "2411");
}

// ---- The repeat

class PosRepeatTest : public PosWindowTest {
protected:
    // Online on type 23 with the repeat option, the pattern, the dwell and the count entered.
    posope_frm& Repeat(int pattern, const std::string& dwell, const std::string& count) {
        Use(20);
        posope_frm& w = Open();
        Poll(w, 1);
        Click(*w.Check4);
        EXPECT_TRUE(w.Picture1->Widget()->isVisibleTo(w.Window()));
        w.Combo1->SetListIndex(pattern);
        w.Text1->SetText("1000");
        w.Text2->SetText("100");
        w.Text3->SetText("20000");
        w.Text4->SetText(dwell);
        w.Text5->SetText(count);
        ui.Clear();
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        return w;
    }
    // Runs the repeat: fires Timer1 whenever it is armed and polls in between.
    void Run(posope_frm& w, int polls) {
        for (int i = 0; i < polls && w.IsLoaded(); ++i) {
            if (w.Timer1->Enabled() && w.Timer1->Interval() > 0) w.Timer1->Fire();
            Poll(w, 1);
        }
    }
};

TEST_F(PosRepeatTest, Pattern0MakesAlternatingMovesAndEndsIdle) {
    posope_frm& w = Repeat(0, "0.2", "4");
    Click(*w.Command1[0]);
    EXPECT_TRUE(Sent().empty());  // the repeat starts from its timer
    EXPECT_EQ(w.Timer1->Interval(), 1);
    Run(w, 200);
    EXPECT_EQ(Directions(), (std::vector<std::string>{"0000", "0001", "0000", "0001"}));
    const std::vector<std::string> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "Generic_CommandData(\"A0\", \"13\", 4, \"CLR \", 0)");
    EXPECT_FALSE(w.RepeatActive);
    EXPECT_TRUE(w.Command1[0]->Enabled());
    EXPECT_TRUE(w.Text1->Enabled());
    EXPECT_TRUE(w.Combo1->Enabled());
    EXPECT_EQ(w.Label16->Caption(), w.FormTexts[61] + "4");
    // Idle afterwards: no further clear.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Run(w, 20);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(PosRepeatTest, PatternsStartWithTheirOwnButton) {
    posope_frm& w = Repeat(3, "0.2", "3");
    Click(*w.Command1[1]);
    Run(w, 150);
    EXPECT_EQ(Directions(), (std::vector<std::string>{"0001", "0001", "0001"}));
    // Pattern 2 from button 0: refused before anything else.
    w.Combo1->SetListIndex(2);
    w.RepeatCount = 7;
    ui.Clear();
    Answer(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0375"});
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(w.RepeatCount, 7);
}

TEST_F(PosRepeatTest, TheDwellIsArmedOnceAtTheFirstIdleStatus) {
    for (const auto& [entry, ms] : {std::pair{"1.5", 1500}, std::pair{"0.0", 100}}) {
        SCOPED_TRACE(entry);
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        posope_frm& w = Repeat(1, entry, "2");
        Click(*w.Command1[0]);
        w.Timer1->Fire();
        EXPECT_FALSE(w.Timer1->Enabled());
        PollToIdle(w);
        EXPECT_TRUE(w.Timer1->Enabled());
        EXPECT_EQ(w.Timer1->Interval(), ms);
        EXPECT_EQ(w.Label14->Caption(), w.FormTexts[58]);
        EXPECT_TRUE(w.Command1[2]->Enabled());
        w.Unload();
    }
}

TEST_F(PosRepeatTest, AnEmptyDwellIsRefusedAsInvalid) {
    posope_frm& w = Repeat(0, "", "4");
    Answer(1);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_FALSE(w.RepeatActive);
}

TEST_F(PosRepeatTest, EndlessRunsOnAndTheCountWraps) {
    posope_frm& w = Repeat(1, "0.0", "");
    w.Check5->SetValue(1);
    EXPECT_FALSE(w.Text5->Enabled());
    Click(*w.Command1[0]);
    Run(w, 100);
    EXPECT_TRUE(w.RepeatActive);
    EXPECT_GT(Directions().size(), 2u);
    // The display runs to 9999 and goes on at 0.
    w.RepeatCount = 10000;
    Poll(w, 1);
    EXPECT_EQ(w.Label16->Caption(), w.FormTexts[61] + "0");
    EXPECT_TRUE(w.RepeatActive);
}

TEST_F(PosRepeatTest, HoldAndResume) {
    posope_frm& w = Repeat(1, "5.0", "3");
    w.Text3->SetText("2000000");
    Click(*w.Command1[0]);
    w.Timer1->Fire();
    // Held in the move: "GO  " moves the rest and its end arms the dwell.
    Poll(w, 2);
    ASSERT_EQ(Status(), "0001");
    Click(*w.Command1[2]);
    Poll(w, 12);
    ASSERT_EQ(Status(), "0002");
    EXPECT_TRUE(w.Command2[0]->Enabled());
    Click(*w.Command2[0]);
    EXPECT_EQ(Sent().back(), "Generic_CommandData(\"A0\", \"13\", 4, \"GO  \", 0)");
    PollToIdle(w);
    EXPECT_EQ(w.Timer1->Interval(), 5000);
    // Held in the dwell: resume starts the next move at once, sending nothing.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[2]);
    EXPECT_FALSE(w.Timer1->Enabled());
    Poll(w, 1);
    EXPECT_TRUE(w.Command2[0]->Enabled());
    EXPECT_EQ(w.Label14->Caption(), w.FormTexts[52]);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command2[0]);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(w.Timer1->Interval(), 1);
    EXPECT_TRUE(w.Timer1->Enabled());
    w.Timer1->Fire();
    EXPECT_EQ(Directions().size(), 1u);
    EXPECT_EQ(w.RepeatCount, 2);
}

TEST_F(PosRepeatTest, AStartRefusedAtTheReadyCheckCounts) {
    Use(21, 3);
    posope_frm& w = Open();
    Poll(w, 1);
    w.Check4->SetValue(1);
    // Not ready: the poll keeps the direction buttons off; the repeat's next move is due.
    w.RepeatActive = true;
    w.Timer1->SetInterval(1);
    w.Timer1->SetEnabled(true);
    Answer(2);  // the ready question: Cancel
    w.Timer1->Fire();
    EXPECT_EQ(w.RepeatCount, 1);
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(PosRepeatTest, TheInputOptionEndsARepeatWithoutAClear) {
    posope_frm& w = Repeat(0, "0.5", "4");
    Click(*w.Command1[0]);
    Run(w, 3);
    ASSERT_TRUE(w.RepeatActive);
    Answer(1);  // "0274"
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w.Check3->SetValue(1);
    EXPECT_FALSE(w.RepeatActive);
    EXPECT_FALSE(w.Timer1->Enabled());
    for (const std::string& c : Sent()) EXPECT_EQ(c.find("CLR "), std::string::npos) << c;
}

}  // namespace
}  // namespace twr::testrun
