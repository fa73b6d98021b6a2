// The JOG and motor-less operation windows as a person uses them, against the simulated amplifier
// through the automation server: mouse presses and releases on the direction buttons, keys, focus
// changes and the 50 ms poll on the amplifier's stepped clock.

#include <QKeyEvent>

#include "test_window_fixture.h"
#include "testrun/gui/jogope_frm.h"
#include "testrun/gui/motor_frm.h"
#include "testrun/jog_operation.h"

namespace twr::testrun {
namespace {

LONG SystemCode(int type, int subKind) {
    switch (type) {
    case 20: return 13;
    case 21: return subKind == 0 ? 14 : 140 + subKind;
    case 22: return 15;
    case 24: return 17;
    default: return 16;
    }
}

class JogWindowTest : public TestWindowFixture {
protected:
    // The amplifier of this type online by USB with the program's tables of that type.
    void Use(int type, int subKind = 0) {
        GoOnline(SystemCode(type, subKind), type, subKind);
        app::LoadTestSignalBits();
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        app::AnalyzerParamTable.assign(3, app::ParamListRow{});
        app::AnalyzerParamTable[2][1] = "20";
        app::AnalyzerParamTable[2][4] = "0";
        LogCalls();
    }
    jogope_frm& OpenJog() {
        Answer(1);  // the consent "0086"
        return ShowActive<jogope_frm>("jogope_frm");
    }
    std::vector<std::string> Writes() {
        std::vector<std::string> out;
        for (const std::string& c : Calls())
            if (c.rfind("TestRun_SetSpeed", 0) == 0 || c.rfind("TestRun_SetTC", 0) == 0 ||
                c.rfind("TestRun_SetDI", 0) == 0)
                out.push_back(c);
        return out;
    }
    static void Press(forms::CommandButton& b) { QTest::mousePress(b.Widget(), Qt::LeftButton); }
    static void Release(forms::CommandButton& b) { QTest::mouseRelease(b.Widget(), Qt::LeftButton); }
};

TEST_F(JogWindowTest, OpenedOfflineShowsPlaceholdersAndSendsNothing) {
    Use(21);
    app::IsOnline = false;
    Answer(1);
    auto* w = dynamic_cast<jogope_frm*>(forms::ShowForm("jogope_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    for (forms::TextBox* entry : {w->Text1.get(), w->Text2.get()}) {
        EXPECT_EQ(entry->Text(), "----");
        EXPECT_FALSE(entry->Enabled());
        EXPECT_EQ(entry->BackColor(), 12632256);
    }
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{w->Command2[0].get(), w->Command2[1].get(), w->Command1[0].get(),
                                                w->Check1.get(), w->Check2.get(), w->Check3.get()})
        EXPECT_FALSE(c->Enabled()) << c->QualifiedName();
    EXPECT_TRUE(w->Command1[1]->Enabled());
    QTest::mouseClick(w->Command1[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("jogope_frm"), nullptr);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(JogSpeedText.empty());  // the placeholders are not kept
}

TEST_F(JogWindowTest, HoldModeTurnsTheMotorWhileTheButtonIsDown) {
    Use(21);
    jogope_frm& w = OpenJog();
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(w.Label1[1]->Caption(), "( 0-4500 )");
    EXPECT_EQ(w.Text1->Text(), "200");
    EXPECT_EQ(w.Text2->Text(), "1000");
    // A second activation enters nothing.
    w.Activate();
    EXPECT_EQ(Calls("TestRun_SelectRunMode").size(), 1u);
    ASSERT_EQ(control->ClearCallLog(), S_OK);

    // The servo comes on with the first word; hold button 0 for 2 s of the amplifier's clock.
    // Type 21 keeps the extra inputs (fields 2 and 3) checked.
    Press(*w.Command2[0]);
    EXPECT_EQ(Writes(), (std::vector<std::string>{"TestRun_SetSpeed(200)", "TestRun_SetTC(1000)", Word({1, 2, 3, 4})}));
    EXPECT_FALSE(w.Command2[1]->Enabled());
    Poll(w, 40);
    EXPECT_EQ(Status(), "0001");
    EXPECT_TRUE(w.Command1[0]->Enabled());  // moving: Stop enabled
    EXPECT_TRUE(w.Command2[0]->Enabled());  // hold mode: the held button stays
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Release(*w.Command2[0]);
    EXPECT_EQ(Writes(), std::vector<std::string>{Word({1, 2, 3})});
    Poll(w, 20);
    EXPECT_EQ(Status(), "0000");
    EXPECT_TRUE(w.Command2[1]->Enabled());

    // Button 1 the other way; a focus move away stops it too.
    Press(*w.Command2[1]);
    EXPECT_EQ(Writes().back(), Word({1, 2, 3, 5}));
    EXPECT_TRUE(w.Command2[1]->Widget()->hasFocus());
    Poll(w, 20);
    EXPECT_EQ(Status(), "0001");
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    QTest::keyClick(w.Command2[1]->Widget(), Qt::Key_Tab);
    EXPECT_FALSE(w.Command2[1]->Widget()->hasFocus());
    EXPECT_EQ(Writes(), std::vector<std::string>{Word({1, 2, 3})});
}

// Behind the caution no range of zero stands; the amplifier's ranges come with the test mode.
TEST_F(JogWindowTest, TheRangesStayEmptyUntilTheAmplifierGivesThem) {
    Use(21);
    std::vector<std::string> behindTheCaution;
    LookingUi looking(ui, [&] {
        if (auto* w = dynamic_cast<jogope_frm*>(forms::FindLoadedForm("jogope_frm")))
            behindTheCaution = {w->Label1[1]->Caption(), w->Label1[4]->Caption()};
    });
    forms::ScopedUi scoped(looking);
    jogope_frm& w = OpenJog();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(behindTheCaution, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(w.Label1[1]->Caption(), "( 0-4500 )");
    EXPECT_EQ(w.Label1[4]->Caption(), "( 0-20000 )");
}

TEST_F(JogWindowTest, ClickModeRunsUntilStop) {
    Use(21);
    jogope_frm& w = OpenJog();
    QTest::mouseClick(w.Check1->Widget(), Qt::LeftButton);  // click mode
    ASSERT_EQ(w.Check1->Value(), 0);
    QTest::mouseClick(w.Command2[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Writes().back(), Word({1, 2, 3, 5}));
    Poll(w, 20);
    EXPECT_EQ(Status(), "0001");
    EXPECT_FALSE(w.Command2[0]->Enabled());
    EXPECT_FALSE(w.Command2[1]->Enabled());
    EXPECT_TRUE(w.Command1[0]->Enabled());
    QTest::mouseClick(w.Command1[0]->Widget(), Qt::LeftButton);
    EXPECT_EQ(Writes().back(), Word({1, 2, 3}));
    Poll(w, 20);
    EXPECT_EQ(Status(), "0000");
    EXPECT_TRUE(w.Command2[0]->Enabled());
    EXPECT_FALSE(w.Command1[0]->Enabled());
}

TEST_F(JogWindowTest, EntriesAreCheckedBeforeAnythingIsSent) {
    Use(20);
    ASSERT_EQ(control->SetInputBits((LONG{1} << app::TestSignalBits[2]) | (LONG{1} << app::TestSignalBits[3])), S_OK);
    jogope_frm& w = OpenJog();
    Poll(w, 1);  // ready and still: Stop disabled
    struct Case {
        const char* speed;
        const char* time;
        const char* shown;
    };
    for (const Case& c : {Case{"1200", "1000", "0014"}, Case{"12a", "1000", "0014"}, Case{"200", "", "0372"}}) {
        SCOPED_TRACE(std::string(c.speed) + "/" + c.time);
        ui.Clear();
        Answer(1);
        w.SpeedMax = 1000;
        w.Text1->SetText(c.speed);
        w.Text2->SetText(c.time);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        Press(*w.Command2[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        EXPECT_TRUE(Writes().empty());
        // The release of hold mode sends the stop word only.
        Release(*w.Command2[0]);
        EXPECT_EQ(Writes(), std::vector<std::string>{Word({1})});
    }
    // Enter in an entry applies the check and sends nothing.
    ui.Clear();
    Answer(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w.Text1->SetText("1200");
    QTest::keyClick(w.Text1->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_EQ(w.Text1->SelLength(), 4);
    EXPECT_TRUE(Writes().empty());
}

TEST_F(JogWindowTest, ExtraInputsGoIntoEveryWord) {
    Use(20);
    ASSERT_EQ(control->SetInputBits((LONG{1} << app::TestSignalBits[2]) | (LONG{1} << app::TestSignalBits[3])), S_OK);
    jogope_frm& w = OpenJog();
    ui.Clear();
    QTest::mouseClick(w.Check2->Widget(), Qt::LeftButton);
    ASSERT_EQ(w.Check2->Value(), 1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Press(*w.Command2[0]);
    Release(*w.Command2[0]);
    EXPECT_EQ(Calls("TestRun_SetDI"), (std::vector<std::string>{Word({1, 2, 3, 4}), Word({1, 2, 3})}));
}

TEST_F(JogWindowTest, StatusDecidesWhatCanBeUsed) {
    for (const int subKind : {0, 2}) {
        SCOPED_TRACE(subKind);
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        Use(21, subKind);
        jogope_frm& w = OpenJog();
        Poll(w, 1);
        if (subKind == 0) {
            EXPECT_TRUE(w.Command2[0]->Enabled());         // "0000"
            ASSERT_EQ(control->HoldReadyStatus(1), S_OK);  // "0003"
            Poll(w, 1);
            EXPECT_TRUE(w.Check3->Enabled());
        } else {
            EXPECT_FALSE(w.Check3->Enabled());  // the ready status "0001": shown as "9999"
        }
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{w.Command2[0].get(), w.Command2[1].get(), w.Command1[0].get(),
                                                    w.Text1.get(), w.Text2.get(), w.Check1.get()})
            EXPECT_FALSE(c->Enabled()) << c->QualifiedName();
        ASSERT_EQ(control->HoldReadyStatus(0), S_OK);
        w.Unload();
    }
}

TEST_F(JogWindowTest, ShiftAloneSetsTheInputOption) {
    Use(21);
    ExpectShiftSetsInputOption(OpenJog());
}

TEST_F(JogWindowTest, TheAmplifierDroppingTheModeClosesTheWindow) {
    Use(21);
    ExpectDroppedModeCloses(OpenJog(), "jogope_frm");
}

// A person who reads one box for a while: message box number `slowBox` (from 1) stays open
// `milliseconds` of the wall clock, with the application's events and timers running as behind a
// real box; every box takes the answer the scripted Ui has queued.
class SlowReaderUi final : public forms::Ui {
public:
    SlowReaderUi(forms::ScriptedUi& answers, int slowBox, int milliseconds)
        : answers_(answers), slowBox_(slowBox), ms_(milliseconds) {}
    int MsgBox(const std::string& text, int style, const std::string& title) override {
        if (++boxes_ == slowBox_) QTest::qWait(ms_);
        return answers_.MsgBox(text, style, title);
    }
    std::optional<std::string> OpenFileDialog(const forms::FileDialogRequest& r) override {
        return answers_.OpenFileDialog(r);
    }
    std::optional<std::string> SaveFileDialog(const forms::FileDialogRequest& r) override {
        return answers_.SaveFileDialog(r);
    }
    std::optional<std::string> FolderDialog(const std::string& title, const std::string& folder) override {
        return answers_.FolderDialog(title, folder);
    }
    std::optional<forms::PrinterSettings> PrintDialog(const forms::PrinterSettings& current, int flags) override {
        return answers_.PrintDialog(current, flags);
    }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& text) override {
        return answers_.InputBox(prompt, title, text);
    }

private:
    forms::ScriptedUi& answers_;
    int slowBox_;
    int ms_;
    int boxes_ = 0;
};

// The notice "9763" at the entry comes before the window's poll starts. Read for three seconds of
// the wall clock (longer than the amplifier's watchdog), it must not end the test mode: the motor
// then turns under JOG.
TEST_F(JogWindowTest, ANoticeReadSlowlyKeepsTheTestMode) {
    Use(20);
    ASSERT_EQ(control->SetClock(0, 0), S_OK);
    ASSERT_EQ(control->SetInputBits(0), S_OK);
    Answer(1);  // the consent "0086"
    Answer(1);  // the notice "9763"
    jogope_frm* w = nullptr;
    {
        SlowReaderUi reader(ui, 2, 3000);
        forms::ScopedUi scoped(reader);
        w = &ShowActive<jogope_frm>("jogope_frm");
    }
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "9763"}));
    ASSERT_EQ(forms::FindLoadedForm("jogope_frm"), w);
    EXPECT_EQ(Mode(), 1);
    QTest::mouseClick(w->Check1->Widget(), Qt::LeftButton);  // click mode
    QTest::mouseClick(w->Command2[0]->Widget(), Qt::LeftButton);
    QTest::qWait(500);
    EXPECT_EQ(Status(), "0001");
    EXPECT_EQ(Mode(), 1);
    QTest::mouseClick(w->Command1[0]->Widget(), Qt::LeftButton);
}

TEST_F(JogWindowTest, ALostLinkClosesWithoutLeavingTheMode) {
    Use(21);
    jogope_frm& w = OpenJog();
    ui.Clear();
    Answer(1);
    ASSERT_EQ(control->DropLink(), S_OK);
    w.Timer2->Fire();
    EXPECT_EQ(forms::FindLoadedForm("jogope_frm"), nullptr);
    EXPECT_TRUE(app::CommLost);
    EXPECT_TRUE(Calls("TestRun_SetPermission").empty());
}

TEST_F(JogWindowTest, ANormalCloseLeavesTheModeAndKeepsTheEntries) {
    Use(21);
    jogope_frm& w = OpenJog();
    w.Text1->SetText("150");
    w.Text2->SetText("500");
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    QTest::mouseClick(w.Command1[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("jogope_frm"), nullptr);
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], "TestRun_GetDIO(1)");
    EXPECT_EQ(calls[1], "TestRun_SetDI(0)");
    EXPECT_EQ(calls[2], "TestRun_SetPermission(3, 1)");
    EXPECT_EQ(calls[3], "TestRun_SelectRunMode(0)");
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(JogSpeedText, "150");
    jogope_frm& again = OpenJog();
    EXPECT_EQ(again.Text1->Text(), "150");
    EXPECT_EQ(again.Text2->Text(), "500");
}

TEST_F(JogWindowTest, StrokeInputsAreUnlockedByTheChord) {
    for (int type : {21, 22, 24}) {
        SCOPED_TRACE(type);
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
        Use(type);
        jogope_frm& w = OpenJog();
        Poll(w, 1);
        EXPECT_EQ(w.Check2->Value(), 1);
        EXPECT_FALSE(w.Check2->Enabled());
        // Ready needs the servo: the direction button is enabled by the status "0000".
        LONG r = 0;
        ASSERT_EQ(comm::device::TestRun_SetDI(comm::CurrentComm.Get(), LONG{1} << app::TestSignalBits[1]), -1);
        (void)r;
        Poll(w, 6);
        ASSERT_TRUE(w.Command2[0]->Enabled());
        // Ctrl first, then Shift (Shift alone would check the option), then F12.
        // (QTest presses Shift before Ctrl, so the events are sent as a person's hands give them.)
        QWidget* keys = w.Text1->Widget();
        const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
        for (auto [key, mods] : {std::pair{Qt::Key_Control, Qt::KeyboardModifiers(Qt::ControlModifier)},
                                 std::pair{Qt::Key_Shift, both}, std::pair{Qt::Key_F12, both}}) {
            QKeyEvent press(QEvent::KeyPress, key, mods);
            QApplication::sendEvent(keys, &press);
        }
        EXPECT_EQ(w.Check3->Value(), 0);
        EXPECT_TRUE(w.Check2->Enabled());
        EXPECT_TRUE(w.ExtraInputsUnlocked);
        w.Unload();
    }
}

TEST_F(JogWindowTest, ACommandTableWithoutTheBlockClosesAtActivation) {
    Use(21);
    ExpectBlockEditsCloseAtActivation("jogope_frm", "23", "2306", "2307");
}

class MotorLessTest : public JogWindowTest {
protected:
    motor_frm& OpenMotor() {
        auto* w = dynamic_cast<motor_frm*>(forms::ShowForm("motor_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
};

TEST_F(MotorLessTest, StartsModeThreeWhichOutlivesTheWindow) {
    Use(21);
    // With the servo on: "0049", no mode change.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    motor_frm* w = &OpenMotor();
    Answer(1);
    QTest::mouseClick(w->Command2->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0049"});
    EXPECT_EQ(Mode(), 0);
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    // A good start: mode 3, the notice from the next tick.
    QTest::mouseClick(w->Command2->Widget(), Qt::LeftButton);
    EXPECT_EQ(Mode(), 3);
    EXPECT_EQ(app::CurrentTestMode, 3);
    EXPECT_TRUE(w->Label2->Caption().empty());
    w->Timer1->Fire();
    EXPECT_FALSE(w->Label2->Caption().empty());
    EXPECT_FALSE(w->Command2->Enabled());
    // Closing sends nothing; reopening shows the mode again.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    QTest::mouseClick(w->Command1->Widget(), Qt::LeftButton);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(Mode(), 3);
    w = &OpenMotor();
    w->Timer1->Fire();
    EXPECT_FALSE(w->Command2->Enabled());
    EXPECT_FALSE(w->Label2->Caption().empty());
    // JOG refuses with the reason of mode 3.
    ui.Clear();
    Answer(1);
    forms::ShowForm("jogope_frm");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0045"});
    EXPECT_EQ(forms::FindLoadedForm("jogope_frm"), nullptr);
    // A power cycle ends it: the next tick after the cycle enables the start again.
    ASSERT_EQ(control->PowerCycle(0), S_OK);
    ASSERT_EQ(control->AdvanceClock(1100), S_OK);
    w->Timer1->Fire();
    EXPECT_TRUE(w->Command2->Enabled());
    EXPECT_TRUE(w->Label2->Caption().empty());
}

TEST_F(MotorLessTest, ALostLinkClosesEveryWindow) {
    Use(21);
    jogope_frm& jog = OpenJog();
    motor_frm& w = OpenMotor();
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    ASSERT_EQ(control->DropLink(), S_OK);
    w.Timer1->Fire();
    EXPECT_TRUE(app::CommLost);
    EXPECT_EQ(forms::FindLoadedForm("motor_frm"), nullptr);
    jog.Timer2->Fire();
    EXPECT_EQ(forms::FindLoadedForm("jogope_frm"), nullptr);
}

}  // namespace
}  // namespace twr::testrun
