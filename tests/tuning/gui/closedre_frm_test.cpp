// The re variant's fully closed loop window as a person uses it, against the simulated type-21
// amplifier opened as unit 2 through the real communication path, with the data folder's re
// lists: opened, polled, typed into, written and drawn; offline; its two dialog buttons.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "params/param_definition.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "tuning/gui/closedre_frm.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace closedre_frm_test {

// The PF group as PokeParameter takes it, a number; Amplifier names the same group by the string
// "5", so Poke(12, ...) and Amplifier("5", "12") reach the same parameter.
constexpr LONG kPF = 5;

// Each test starts with the model's tables loaded, both connections open, the main window active,
// and the message list and call log empty. The closed loop window is left to Open, so that a test
// can first set the servo, the move profile or IsOnline, which the window looks at while it loads.
class ClosedReWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        ASSERT_EQ(control->SelectModel(21), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(142, 1, &ret), S_OK);  // type 21, unit 2
        // The online connection has to report 0 here; for the offline one below the returned
        // HRESULT alone is checked.
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(142, 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        app::AmplifierType = 21;
        app::AmplifierSubKind = 2;
        app::LanguageCode = "US";
        // In these loaders -1 is the value for success, as the checks below show, and the hook
        // answers in the same way.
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
        // The main window takes ownership of the area, so area_ is a plain pointer that goes
        // invalid as soon as main_ is reset.
        main_->setCentralWidget(area_);
        main_->resize(1400, 1100);
        forms::SetMdiArea(area_);
        main_->show();
        // Keyboard focus needs an active window; without this the hasFocus checks after a refused
        // entry could not hold.
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        // Logging is switched on and cleared last, so that the calls made by this setup are not in
        // the log. The offline test relies on it when it expects an empty log.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        // The forms layer has to let go of the area before main_ deletes it, or it would hold a
        // dangling pointer.
        forms::SetMdiArea(nullptr);
        main_.reset();
    }
    // Uses EXPECT because the ASSERT macros return without a value and so compile only in void
    // functions. In the void helpers below a failed ASSERT ends the helper, not the test that
    // called it.
    closedre_frm& Open() {
        auto* w = dynamic_cast<closedre_frm*>(forms::ShowForm("closedre_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        return *w;
    }
    void Poke(int number, const char16_t* value) { ASSERT_EQ(control->PokeParameter(kPF, number, value), S_OK); }
    // Asks the amplifier through the communication layer, so a test compares a box with what the
    // machine holds and not with the window's own copy.
    std::string Amplifier(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return value;
    }
    void Pass(double ms) { ASSERT_EQ(control->AdvanceClock(ms), S_OK); }
    // Runs one poll by hand instead of waiting for the interval. The simulated clock is moved by
    // Pass, so a test decides separately how much machine time goes by and when the window looks.
    void Tick(closedre_frm& w) {
        w.Timer1->Fire();
        QApplication::processEvents();
    }
    // Selects and deletes the old content before typing, so an empty text leaves the box empty. It
    // does not finish the entry: the checks run on Enter or when the focus moves on.
    void Type(closedre_frm& w, int box, const std::string& text) {
        QWidget* edit = w.Text1[static_cast<std::size_t>(box)]->Widget();
        test::ClickInWindow(edit);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, QString::fromStdString(text));
        QApplication::processEvents();
    }
    void Enter(closedre_frm& w, int box) {
        QTest::keyClick(w.Text1[static_cast<std::size_t>(box)]->Widget(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    static bool Red(const forms::Label& lamp) { return lamp.BackColor() == forms::vbRed; }
    std::string CallLog() {
        BSTR log = nullptr;
        // The string belongs to the caller: it is copied into a std::string and then freed here.
        EXPECT_EQ(control->GetCallLog(&log), S_OK);
        const std::string all = com::BstrToUtf8(log);
        SysFreeString(log);
        return all;
    }
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

TEST_F(ClosedReWindowTest, OpensWithTheParametersAndPollsTheMachine) {
    // Servo on and a running move make the feedback pulses change, which the comparison of two
    // polls further down depends on.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    closedre_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w.Caption(), "Fully closed loop (re)");
    // Twelve parameters in boxes 0-11; the list's last two are the extra dialog's.
    ASSERT_EQ(w.Params.size(), 14u);
    EXPECT_EQ(w.ParamCount, 12u);
    EXPECT_EQ(w.Text1[2]->Text(), "1");     // FBN
    EXPECT_EQ(w.Text1[4]->Text(), "0000");  // the selection word
    EXPECT_EQ(w.Text1[5]->Text(), "400");
    EXPECT_EQ(w.Text1[9]->Text(), "0003");
    EXPECT_EQ(w.Text1[12]->Text(), "ABZ-phase");  // scale code 0
    EXPECT_EQ(w.Text1[13]->Text(), "Semi-closed loop");
    EXPECT_EQ(w.Command6->Caption(), "+");
    EXPECT_EQ(w.Label6[1]->Caption(), "FBN");  // abbreviations without "*"
    // Unit 2 of type 21 draws no gear block; its two parameters are read all the same.
    EXPECT_FALSE(w.Text1[0]->Widget()->isVisibleTo(w.Window()));
    EXPECT_EQ(w.Text1[0]->Text(), Amplifier("0", "6"));
    EXPECT_EQ(w.Line5->X1(), 2520);
    EXPECT_EQ(w.Label2[0]->Caption(), "Load-side cumulative\r\nfeedback pulses");
    EXPECT_EQ(w.Label3[3]->Caption(), "262144");  // diagnosis item 25
    EXPECT_TRUE(Red(*w.Label8[0]));
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 100);
    // The encoder is plugged and of the kind expected.
    EXPECT_TRUE(Red(*w.Label13[0]));
    EXPECT_FALSE(Red(*w.Label13[1]));
    // The caption is kept before the clock moves. With the move running, 150 ms later a poll has
    // to show another count; the same text would mean that the poll did not read.
    const std::string before = w.Label3[2]->Caption();
    Pass(150);
    Tick(w);
    EXPECT_NE(w.Label3[2]->Caption(), before);
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
    // The encoder unplugged: the lamp pair turns over at the next poll.
    ASSERT_EQ(control->SetLoadEncoderConnected(0), S_OK);
    // The clock is not advanced before this poll, so the lamps turn over because of the encoder's
    // state alone.
    Tick(w);
    EXPECT_FALSE(Red(*w.Label13[0]));
    EXPECT_TRUE(Red(*w.Label13[1]));
}

TEST_F(ClosedReWindowTest, TheSelectionWordShowsItsScaleAndLoop) {
    closedre_frm& w = Open();
    struct Case {
        const char16_t* word;
        const char* scale;
        bool scaleEnabled;
        const char* loop;
    };
    // The second digit of the word picks the scale and the last one the loop. 0301 gives scale 3,
    // "ABS linear", and loop 1, "Fully closed loop"; 0A00 has a scale digit without a name, so box
    // 12 shows "----" and is disabled. An empty loop in a case stands for "Semi-closed loop", as
    // 0A00 ends in 0.
    for (const Case& c : {Case{u"0301", "ABS linear", true, "Fully closed loop"}, Case{u"0A00", "----", false, ""},
                          Case{u"0002", "ABZ-phase", true, "----"}, Case{u"0003", "ABZ-phase", true, "----"}}) {
        SCOPED_TRACE(c.scale);
        Poke(12, c.word);
        // Emptied first, so that the expected text must come from this read and cannot be left
        // over from the case before.
        w.Text1[13]->SetText("");
        Click(*w.Command4[0]);
        EXPECT_EQ(w.Text1[12]->Text(), c.scale);
        EXPECT_EQ(w.Text1[12]->Enabled(), c.scaleEnabled);
        EXPECT_EQ(w.Text1[13]->Text(), std::string(c.loop).empty() ? "Semi-closed loop" : c.loop);
    }
    // Typing into box 4 changes neither display.
    Type(w, 4, "1");
    Enter(w, 4);
    EXPECT_EQ(w.Text1[4]->Text(), "0001");
    EXPECT_EQ(w.Text1[12]->Text(), "ABZ-phase");
    EXPECT_EQ(w.Text1[13]->Text(), "----");
    // The polarity word's last digit is the button's caption.
    Type(w, 11, "0001");
    Enter(w, 11);
    EXPECT_EQ(w.Command6->Caption(), "-");
    Type(w, 11, "0000");
    Enter(w, 11);
    EXPECT_EQ(w.Command6->Caption(), "+");
}

TEST_F(ClosedReWindowTest, TypedValuesAreChecked) {
    closedre_frm& w = Open();
    // LSD, decimal 1-9999; box 4 digit by digit against 0000-0F03.
    struct Case {
        int box;
        const char* text;
        std::vector<std::string> messages;
        const char* shown;
    };
    // Decimal entries stay as typed, leading zero included. "1E3" is refused although it could be
    // read as 1000, "10000" exceeds 9999, and "----" passes without a message. In box 4 the entry
    // 12 counts as 0012: its third digit, 1, is above the 0 of 0F03, so it is refused although the
    // whole number is smaller, and the box keeps the unpadded text.
    const Case cases[] = {
        {5, "0123", {}, "0123"},         {5, "123", {}, "123"}, {5, "1E3", {"9300"}, "1E3"},
        {5, "10000", {"9300"}, "10000"}, {5, "", {"9300"}, ""}, {5, "----", {}, "----"},
        {5, "1.5", {"0014"}, "1.5"},     {4, "3", {}, "0003"},  {4, "12", {"9300"}, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.box) + " " + c.text);
        ui.Clear();
        Type(w, c.box, c.text);
        // Answers are queued before the key press, because the message is shown and answered while
        // Enter is still being handled.
        for (std::size_t i = 0; i < c.messages.size(); ++i) Answer(1);
        Enter(w, c.box);
        EXPECT_EQ(Shown(), c.messages);
        EXPECT_EQ(w.Text1[static_cast<std::size_t>(c.box)]->Text(), c.shown);
        if (!c.messages.empty()) EXPECT_TRUE(w.Text1[static_cast<std::size_t>(c.box)]->Widget()->hasFocus());
        // Puts a valid value back, so that the next case does not start from a refused one.
        w.Text1[static_cast<std::size_t>(c.box)]->SetText(c.box == 4 ? "0000" : "400");
    }
}

TEST_F(ClosedReWindowTest, WriteAllWritesWithReadBackInRunsOfOneGroup) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    closedre_frm& w = Open();
    Type(w, 5, "700");   // LSD
    Type(w, 4, "0001");  // fully closed
    // Stops the polling, which is still off after the write. The log is cleared afterwards, so it
    // holds what the write buttons cause and no polls.
    Click(*w.Command3[1]);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);  // 9301
    Answer(2);  // Cancel at "0199": the servo is on
    Click(*w.Command4[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0199"}));
    // Cancelling at the servo question must leave the amplifier untouched, so not even the first
    // value may have been sent.
    EXPECT_EQ(CallLog().find("Parameter_SetData"), std::string::npos);
    ui.Clear();
    Answer(1);
    Answer(1);
    Answer(1);  // 0021
    Click(*w.Command4[1]);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9301", "0199", "0021"}));
    EXPECT_EQ(Amplifier("5", "13"), "700");
    EXPECT_EQ(Amplifier("5", "12"), "0001");
    EXPECT_FALSE(w.Timer1->Enabled());
    // The list's groups PA, PA, PE, PE, then PF: one write per run.
    const std::string log = CallLog();
    std::size_t writes = 0;
    // The search goes on one character behind each hit, otherwise it would find the same one for
    // ever. Twelve parameters in three runs give 3; one write per parameter would give 12.
    for (std::size_t at = 0; (at = log.find("Parameter_Write2", at)) != std::string::npos; ++at) ++writes;
    EXPECT_EQ(writes, 3u);
    Click(*w.Command4[2]);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(ClosedReWindowTest, OfflineShowsTheDefinitionsAndLeavesTheDialogButtons) {
    app::IsOnline = false;
    // Has to follow the change of IsOnline and come before Open, so that the window loads with the
    // offline connection chosen.
    comm::SelectCurrentConnection();
    // The offline notice appears while the window opens, so its answer must be waiting already.
    Answer(1);
    closedre_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(w.Text1[4]->Text(), "0000");
    EXPECT_EQ(w.Text1[5]->Text(), "400");
    // Boxes 0 to 11 hold the parameters; 12 and 13 are displays and are left out here.
    for (int b = 0; b < 12; ++b) EXPECT_FALSE(w.Text1[static_cast<std::size_t>(b)]->Enabled()) << b;
    for (const auto& l : w.Label3) EXPECT_EQ(l->Caption(), "----");
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Command3[0]->Enabled());
    EXPECT_FALSE(w.Command4[0]->Enabled());
    EXPECT_FALSE(w.Command4[1]->Enabled());
    EXPECT_TRUE(w.Command2->Enabled());
    EXPECT_TRUE(w.Command5->Enabled());
    EXPECT_TRUE(w.Command6->Enabled());
    EXPECT_EQ(CallLog(), "");
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
}

TEST_F(ClosedReWindowTest, AClearReadsBackAtOnceOnlyWhileStopped) {
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    closedre_frm& w = Open();
    Pass(200);
    Tick(w);
    // A count other than 0 is needed first, or the "0" after the clear would prove nothing.
    ASSERT_NE(w.Label3[2]->Caption(), "0");
    // With the move ended no new pulses arrive, so the cleared count can stay at 0 until it is
    // read back.
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    Click(*w.Command3[1]);
    Click(*w.Command1[1]);  // item 2: the cumulative feedback pulses
    EXPECT_EQ(w.Label3[2]->Caption(), "0");
    // Polling is on again. Now a clear sends its command but leaves the reading to the next poll,
    // and the log is taken straight after the click so that no poll falls in between.
    Click(*w.Command3[0]);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    const std::string log = CallLog();
    EXPECT_NE(log.find("Monitor_MonitorDataClear"), std::string::npos);
    EXPECT_EQ(log.find("Monitor_Read"), std::string::npos);
}

}  // namespace closedre_frm_test
}  // namespace twr::tuning
