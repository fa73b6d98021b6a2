// The machine-resonance filter dialog as a person uses it, opened below a tuning window against
// the simulated amplifier through the real communication path: lists chosen with the keyboard,
// the switch and the buttons clicked, the adaptive tuning run on the stepped clock, and what
// reached the amplifier read from its call log and over the link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/window_fixture.h"
#include "tests/tuning/gui/layout_findings.h"
#include "tests/tuning/tuning_fixture.h"
#include "tuning/gui/tunfltrmnul_frm.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/notch_tables.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// A tuning window the dialogs open below; under the auto tuning window's name it counts the
// redraws of its mode display.
class NotchHostWindow final : public forms::Form, public TuningWindowHost {
public:
    // The default name serves the host the dialog opens below; SetUp registers the same class a
    // second time under the auto tuning window's name.
    explicit NotchHostWindow(const char* name = "TunMnul_frm") : Form(name, forms::FormKind::MdiChild) {
        Move(0, 0, 6000, 3000);
    }
    // Tests compare this count before and after a step, as it keeps growing while the window
    // lives.
    int offline = 0;
    int redraws = 0;
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string&) override {}
    void SetWriteButtonEnabled(bool) override {}
    void SetContinuousWriteButtonColor(std::int32_t) override {}
    void ShowOfflineDisplay() override { ++offline; }
    void RedrawModeDisplay() override { ++redraws; }
    void SetMonitorTimer(bool, int) override {}
    int WindowHeight() const override { return Height(); }
};

// Each test pokes values into the simulated amplifier, copies them into the program with
// ReadFilterItems, opens the dialog and then works its controls. Results are checked in three
// places: the amplifier (Held), the program's table (Value) and the call log (WrittenTo, Writes).
class NotchFilterDialogTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::IsOnline = true;
        // The value -1 stands for success here, as in the table loaders asserted below.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        ui.Clear();
        Wire();
        // Showing the auto tuning window by its name now creates a NotchHostWindow, so the tests
        // need no real one.
        forms::RegisterFormType("TunAuto_frm", [] { return std::make_unique<NotchHostWindow>("TunAuto_frm"); });
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningModeDigitPos = 4;
        TuningWindowMode = 3;
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        // The area is set before the host is created and shown, because the host is an MDI child.
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        host_ = std::make_unique<NotchHostWindow>();
        host_->Show();
        SetTuningHost(host_.get());
        Poke(2, u"0003");  // manual tuning
        // WrittenTo and Writes read this log, so it has to be switched on before a test acts.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        text::ResetCodePageState();
        // These are globals that outlive the fixture, so a test that turned the analyzer on must
        // not pass it to the next one.
        AnalyzerActive = false;
        WindowFixture::TearDown();
        // The host is deregistered before it is destroyed, and the MDI area before the main window
        // that deletes it, so that no global pointer is left to a dead object.
        SetTuningHost(nullptr);
        host_.reset();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // Column 4 gives the parameter's group and column 1 its number within the group; columns 5 and
    // 6 appear in the dialog's caption for item 29.
    static const std::string& Cell(int item, int column) {
        return app::TuningParamTable[static_cast<std::size_t>(item)][static_cast<std::size_t>(column)];
    }
    // Sets the value in the simulator directly, not through the program's communication path. A
    // failed assertion here leaves only this helper, not the calling test.
    void Poke(int item, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(std::stoi(Cell(item, 4)), std::stoi(Cell(item, 1)), value.c_str()), S_OK);
    }
    // Reads over the link as the program does, so it checks what the amplifier really holds and
    // not the program's copy in TuningValue.
    static std::string Held(int item) {
        LONG valueType = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(Cell(item, 4), Cell(item, 1), valueType, value), -1);
        return text::Trim(value);
    }
    // Brings the program's copy in line with the amplifier and then empties the log, so that these
    // reads do not count for the test. Values have to be poked before this call, or TuningValue
    // keeps the older text.
    void ReadItems(std::initializer_list<int> items) {
        for (int item : items) app::TuningValue[static_cast<std::size_t>(item)] = Held(item);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    // The texts written to the item since the log was last taken.
    std::vector<std::string> WrittenTo(int item) {
        // The closing comma and blank keep number 1 from matching number 17. For group 4 number 17
        // the head is "Parameter_SetData2(4, 17, ", and a logged line ending in "0010") yields
        // 0010.
        const std::string head =
            "Parameter_SetData2(" + std::to_string(std::stoi(Cell(item, 4))) + ", " + Cell(item, 1) + ", ";
        std::istringstream in(TakeCallLog(*control.Get()));
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);) {
            if (line.rfind(head, 0) != 0) continue;
            std::string value = line.substr(head.size());
            // Cutting at the last bracket keeps a bracket that belongs to the value itself.
            value = value.substr(0, value.rfind(')'));
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            texts.push_back(value);
        }
        return texts;
    }
    std::vector<int> Writes() { return TuningItemsCalled(*control.Get(), "Parameter_SetData2"); }

    // Returns null when no form of that name is loaded or it has another type, so callers assert
    // the result before using it. Activating the window lets keyboard input reach it.
    template <class W>
    W* Open(const char* name) {
        forms::ShowForm(name);
        QApplication::processEvents();
        W* w = dynamic_cast<W*>(forms::FindLoadedForm(name));
        if (w) {
            w->Activate();
            QApplication::processEvents();
        }
        return w;
    }
    TunFltrMnul_frm* Dialog() { return Open<TunFltrMnul_frm>("TunFltrMnul_frm"); }
    static bool IsOpen(const char* name) { return forms::FindLoadedForm(name) != nullptr; }

    // The events are processed before returning, so the effects of the click can be checked at
    // once. A click may close the dialog, which is why the tests then ask IsOpen by name and do
    // not use their pointer.
    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    static void Type(forms::TextBox& box, const std::string& text) {
        box.SetFocus();
        QApplication::processEvents();
        // The whole text is selected first, so the first character typed replaces it.
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        QTest::keyClicks(box.Widget(), QString::fromStdString(text));
        QApplication::processEvents();
    }
    static void Key(forms::Control& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(c.Widget(), key, mods);
        QApplication::processEvents();
    }
    // A choice made in a drop-down list as a person makes it: the list opened with the keyboard.
    static void Choose(forms::ComboBox& combo, int index) {
        combo.SetFocus();
        QApplication::processEvents();
        // Bounded: a disabled or empty list never reaches the index.
        for (int n = 0; n < 32 && combo.ListIndex() < index; ++n) Key(combo, Qt::Key_Down);
        // At most one of the two loops has work to do. The keys pass through the entries between:
        // going from 0 to 2 selects 1 on the way. The tests that check writes after a choice
        // therefore move by a single step.
        for (int n = 0; n < 32 && combo.ListIndex() > index; ++n) Key(combo, Qt::Key_Up);
    }
    static std::string& Value(int item) { return app::TuningValue[static_cast<std::size_t>(item)]; }

    // The amplifier's own run, driven by the dialog's polling on the stepped clock.
    void RunTicks(TunFltrMnul_frm& w, int ticks) {
        // IsOpen is asked before the timer is touched, because a tick may close the dialog and
        // leave w dangling. The timer is fired by hand after each clock step, so the run does not
        // depend on real time; 100 ticks advance the clock by at most 20000.
        for (int i = 0; i < ticks && IsOpen("TunFltrMnul_frm") && w.Timer1->Running(); ++i) {
            ASSERT_EQ(control->AdvanceClock(200), S_OK);
            w.Timer1->Fire();
            QApplication::processEvents();
        }
    }
    void ReadFilterItems() { ReadItems({29, 9, 26, 10, 27, 11, 31, 28}); }
    // The amplifier and the program's tables of another type.
    void UseType(std::int16_t type) {
        // Call it before poking values, since the texts differ in width: four characters on type
        // 20, three on type 25.
        ASSERT_EQ(control->SelectModel(type), S_OK);
        app::AmplifierType = type;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
    }

    std::unique_ptr<QMainWindow> main_;
    // Owned by main_, which takes it over as its central widget.
    QMdiArea* area_ = nullptr;
    std::unique_ptr<NotchHostWindow> host_;
};

TEST_F(NotchFilterDialogTest, OpeningShowsTheAmplifiersNotchesAndFitsItsCaptions) {
    Poke(29, u"0002");
    // Read by place: the third character, 2, is the index of Combo1[0] and the second, 1, that of
    // Combo1[1].
    Poke(26, u"0120");
    // The third character, 1, goes to Combo2[0], the second, 0, to Combo2[1], and the last, 1,
    // ticks Check2.
    Poke(27, u"0011");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Loaded, 1);
    EXPECT_EQ(w->Text1[0]->Text(), Held(9));
    EXPECT_EQ(w->Text1[1]->Text(), Held(10));
    EXPECT_EQ(w->Combo1[0]->ListIndex(), 2);  // depth, third character
    EXPECT_EQ(w->Combo1[1]->ListIndex(), 1);  // width, second character
    EXPECT_EQ(w->Combo2[0]->ListIndex(), 1);
    EXPECT_EQ(w->Combo2[1]->ListIndex(), 0);
    EXPECT_EQ(w->Check2->Value(), 1);
    EXPECT_TRUE(w->Text1[0]->Enabled());  // manual mode
    // The light colour marks the mode in force, taken from the last character of item 29: 0 lights
    // Command3[0], 1 the adaptive button Command3[1], and 2, as here, the manual button
    // Command3[2].
    EXPECT_EQ(w->Command3[2]->BackColor(), 0xFFFFC0);
    EXPECT_EQ(w->Command3[0]->BackColor(), 0xC0C0C0);
    EXPECT_FALSE(w->Label7->Visible());
    EXPECT_EQ(w->Label8->Caption(), w->texts[17] + "(" + Cell(29, 5) + ":" + Cell(29, 6) + ")");
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    // Opening may read from the amplifier but must not write to it.
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(NotchFilterDialogTest, WithoutContinuousWriteChangesAreKeptUntilOkAndNothingIsWritten) {
    ContinuousWrite = 0;
    Poke(29, u"0002");
    Poke(26, u"0000");
    Poke(27, u"0001");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    // Puts 2 in the third place of item 26, so "0000" becomes "0020".
    Choose(*w->Combo1[0], 2);
    // Puts 1 in the second place of item 27; with Check2 cleared below, the last place falls to 0
    // and "0001" ends as "0100".
    Choose(*w->Combo2[1], 1);
    w->Check2->SetFocus();
    Key(*w->Check2, Qt::Key_Space);
    EXPECT_EQ(w->Check2->Value(), 0);
    // Clearing the check box also locks the controls of notch 2.
    EXPECT_FALSE(w->Combo2[0]->Enabled());
    EXPECT_EQ(w->Text1[1]->BackColor(), 0xE0E0E0);
    Type(*w->Text1[0], "500");
    // The answer is queued before the click, because the message comes up while the click is being
    // handled.
    Answer(1);  // "0329"
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0329"});
    EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Value(26), "0020");
    EXPECT_EQ(Value(27), "0100");
    // The frequency is kept as typed, without leading zeros.
    EXPECT_EQ(Value(9), "500");
}

TEST_F(NotchFilterDialogTest, InContinuousWriteAListChangeIsWrittenAtItsPlaceAndReadBack) {
    struct Case {
        std::int16_t type;
        const char16_t* held;
        const char* written;
    };
    // The list's digit is the second from the end on both widths: "0001" becomes "0011" and "001"
    // becomes "011".
    const Case cases[] = {{20, u"0001", "0011"}, {25, u"001", "011"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A fatal failure inside UseType would return only from UseType; this macro ends the test
        // as well.
        ASSERT_NO_FATAL_FAILURE(UseType(c.type));
        ContinuousWrite = 1;
        Poke(29, c.type == 25 ? u"002" : u"0002");
        Poke(27, c.held);
        ReadFilterItems();
        ui.Clear();
        TunFltrMnul_frm* w = Dialog();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Label7->Visible());
        // Drops what opening the dialog logged, so that the log holds the list change alone.
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        Choose(*w->Combo2[0], 1);
        // One key step gives one write, and it carries the whole text, not just the changed digit.
        EXPECT_EQ(WrittenTo(27), std::vector<std::string>{c.written});
        EXPECT_EQ(Held(27), c.written);
        EXPECT_EQ(Value(27), c.written);
        EXPECT_TRUE(Shown().empty());
        // The dialog is closed so that the next case opens a new one on its own type.
        Press(*w->Command1[1]);
        EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
    }
}

TEST_F(NotchFilterDialogTest, TheAnalyzersOkAsksBeforeWritingAndItsCancelKeepsTheDialog) {
    ContinuousWrite = 1;
    // With the analyzer active a list change is not sent at once, even though continuous write is
    // on; the hidden Label7 shows the same.
    AnalyzerActive = true;
    Poke(29, u"0002");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Label7->Visible());
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Choose(*w->Combo1[0], 1);
    EXPECT_TRUE(Writes().empty());
    Answer(2);  // Cancel at "0259"
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
    EXPECT_TRUE(IsOpen("TunFltrMnul_frm"));
    // Cancel leaves the amplifier as it was, with the changed choice still unsent in the open
    // dialog.
    EXPECT_TRUE(Writes().empty());
}

TEST_F(NotchFilterDialogTest, TheAdaptiveTuningRunsOnTheAmplifierAndItsEndIsReported) {
    // The clock is stepped by the test, so the run advances only through RunTicks.
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    ASSERT_EQ(control->SetReadyDelay(0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    // A weakly damped high resonance the speed loop rings at while the motor moves.
    ASSERT_EQ(control->SetMachineResonance(2000.0, 0.004), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    Poke(29, u"0000");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);  // "9715": start
    Press(*w->Command3[1]);
    EXPECT_EQ(WrittenTo(29), std::vector<std::string>{"0001"});
    EXPECT_TRUE(w->Timer1->Running());
    // A run started from the dialog is polled at 100; one already under way when the dialog opens
    // is polled at 500.
    EXPECT_EQ(w->Timer1->Interval(), 100);
    EXPECT_FALSE(w->Command3[1]->Enabled());
    EXPECT_FALSE(w->Command3[2]->Enabled());
    EXPECT_FALSE(w->Text1[0]->Enabled());
    // Forgets the start question, so that the list checked after the run holds the end message
    // alone.
    ui.Clear();
    Answer(1);  // "0280"
    RunTicks(*w, 100);
    ASSERT_TRUE(IsOpen("TunFltrMnul_frm"));
    EXPECT_FALSE(w->Timer1->Running());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0280"});
    // The mode digit has gone from 1 to 2: the run ends in manual mode, with the frequency it
    // found kept in item 9.
    EXPECT_EQ(Held(29), "0002");
    EXPECT_TRUE(w->Command3[1]->Enabled());
    EXPECT_TRUE(w->Command3[2]->Enabled());
    EXPECT_EQ(w->Command3[2]->BackColor(), 0xFFFFC0);
    // Accepts 1900 to 2100, five percent either side of the resonance set above.
    EXPECT_NEAR(std::stod(Held(9)), 2000.0, 100.0);  // notch 1 at the ringing
    EXPECT_EQ(w->Text1[0]->Text(), Held(9));
}

// The manual button writes the mode digit into the text the amplifier holds, its other
// characters kept, at the last place on both widths.
TEST_F(NotchFilterDialogTest, ManualModeIsWrittenAtTheLastCharacterOfTheAmplifiersText) {
    struct Case {
        std::int16_t type;
        // shown is the text the dialog opens on, held the one the amplifier has by the time the
        // button is pressed.
        const char16_t *shown, *held;
        const char* written;
    };
    // Only the last character changes: "0011" becomes "0012" and "011" becomes "012", the 1 before
    // it staying in place.
    const Case cases[] = {{20, u"0010", u"0011", "0012"}, {25, u"010", u"011", "012"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_NO_FATAL_FAILURE(UseType(c.type));
        Poke(29, c.shown);
        ReadFilterItems();
        TunFltrMnul_frm* w = Dialog();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->Command3[2]->Enabled());
        // Poked without ReadFilterItems, so the program's copy still has the earlier text when the
        // button is pressed.
        Poke(29, c.held);  // the amplifier's text changed under the dialog
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
        Press(*w->Command3[2]);
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(WrittenTo(29), std::vector<std::string>{c.written});
        EXPECT_EQ(Held(29), c.written);
        EXPECT_EQ(Value(29), c.written);
        EXPECT_EQ(w->Command3[2]->BackColor(), 0xFFFFC0);
        Press(*w->Command1[1]);
        EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
    }
}

// Type 24 has no adaptive tuning: its button stays disabled, a held digit 1 shows as filter off
// and no poll starts.
TEST_F(NotchFilterDialogTest, OnType24TheAdaptiveTuningIsNotOffered) {
    ASSERT_NO_FATAL_FAILURE(UseType(24));
    Poke(29, u"0001");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Command3[1]->Enabled());
    EXPECT_TRUE(w->Command3[2]->Enabled());
    // The held digit 1 would light Command3[1] on a type with adaptive tuning; here Command3[0] is
    // lit in its place.
    EXPECT_EQ(w->Command3[0]->BackColor(), 0xFFFFC0);
    EXPECT_EQ(w->Command3[1]->BackColor(), 0xC0C0C0);
    EXPECT_FALSE(w->Timer1->Running());
    EXPECT_TRUE(Shown().empty());
}

// Notch 2 held by the robust compensation (the third character of group 4 number 17) is shown and
// locked; a parameter block that refuses the read leaves group 4 unread and notch 2 free.
TEST_F(NotchFilterDialogTest, NotchTwoHeldByTheRobustCompensationIsLocked) {
    struct Case {
        const char* name;
        const char16_t* block;  // PA19
        bool locked;
    };
    const Case cases[] = {{"block open", u"000F", true}, {"block refused", u"000B", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With "000F" the dialog reads group 4, with "000B" it does not. The pokes succeed under
        // both, so the third character is 1 in both cases and only the block decides the lock.
        ASSERT_EQ(control->PokeParameter(0, 19, c.block), S_OK);
        ASSERT_EQ(control->PokeParameter(4, 17, u"0010"), S_OK);
        Poke(29, u"0002");
        Poke(27, u"0001");
        ReadFilterItems();
        TunFltrMnul_frm* w = Dialog();
        ASSERT_NE(w, nullptr);
        // Taken straight after opening, so it covers just the dialog's own reads.
        const std::string log = TakeCallLog(*control.Get());
        EXPECT_EQ(log.find("Parameter_GetData2(1, 4, 17)") != std::string::npos, c.locked);
        EXPECT_EQ(w->Label10->Visible(), c.locked);
        if (c.locked) {
            EXPECT_EQ(w->Label10->Caption(), w->texts[23]);
            EXPECT_EQ(w->Label10->BackColor(), 0xC0C0FF);
        }
        EXPECT_EQ(w->Check2->Enabled(), !c.locked);
        // The casts give the list one element type, which text boxes and combo boxes do not share
        // by themselves.
        for (forms::Control* box :
             {static_cast<forms::Control*>(w->Text1[1].get()), static_cast<forms::Control*>(w->Combo2[0].get()),
              static_cast<forms::Control*>(w->Combo2[1].get())})
            EXPECT_EQ(box->Enabled(), !c.locked) << box->Name();
        EXPECT_TRUE(w->Text1[0]->Enabled());  // notch 1 stays the engineer's
        EXPECT_TRUE(Shown().empty());
        Press(*w->Command1[1]);
        EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
    }
}

TEST_F(NotchFilterDialogTest, FilterOffDuringTheRunEndsItWithoutAMessage) {
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    ASSERT_EQ(control->SetReadyDelay(0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Poke(29, u"0000");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    Answer(1);  // "9715"
    Press(*w->Command3[1]);
    // Confirms that the run has started; otherwise switching the filter off would prove nothing
    // about ending it.
    ASSERT_EQ(Held(29), "0001");
    ui.Clear();
    Answer(1);  // "0256"
    Press(*w->Command3[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0256"});
    EXPECT_EQ(Held(29), "0000");
    ui.Clear();
    // One more poll after the switch-off, as from a tick already due: it must find no run to
    // report and leave the timer stopped.
    w->Timer1->Fire();
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(w->Timer1->Running());
    EXPECT_EQ(w->Command3[0]->BackColor(), 0xFFFFC0);
}

TEST_F(NotchFilterDialogTest, TheStartIsRefusedWithTheServoOffAndNothingIsWritten) {
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Poke(29, u"0000");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);
    Press(*w->Command3[1]);
    // The refusal is the one message shown; the start question "9715" does not come up.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0292"});
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(w->Timer1->Running());
}

TEST_F(NotchFilterDialogTest, ClosingDuringARunHandsItToTheTuningWindowsOnlyInTheTuningContext) {
    for (const bool analyzer : {false, true}) {
        SCOPED_TRACE(analyzer);
        AnalyzerActive = analyzer;
        // Starts the flag at the value expected after closing: true in the tuning context, where
        // the run is handed on, and false under the analyzer, where closing must not set it.
        FilterTuningRunning = !analyzer;
        Poke(29, u"0001");
        ReadFilterItems();
        TunFltrMnul_frm* w = Dialog();
        ASSERT_NE(w, nullptr);
        // The held digit 1 means a run is under way, so opening the dialog starts the poll without
        // any button.
        EXPECT_TRUE(w->Timer1->Running());
        EXPECT_EQ(w->Timer1->Interval(), 500);
        Press(*w->Command1[1]);
        EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
        EXPECT_EQ(FilterTuningRunning, !analyzer);
    }
    AnalyzerActive = false;
}

TEST_F(NotchFilterDialogTest, AFailedListWriteClosesTheDialogAtTheFocusChange) {
    ContinuousWrite = 1;
    Poke(29, u"0002");
    ReadFilterItems();
    TunFltrMnul_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    // Taken after opening, so that a later rise can come only from the failed write.
    const int before = host_->offline;
    ASSERT_EQ(control->RefuseCommand(u"Parameter_SetData2", 1), S_OK);
    ui.Clear();
    Answer(1);  // the communication failure
    // A single step down the list, so the refused write is tried once and one message is expected.
    Choose(*w->Combo1[0], 1);
    EXPECT_EQ(Shown().size(), 1U);
    EXPECT_GT(host_->offline, before);
    QApplication::processEvents();
    // Looked up by name, because w no longer points to a live form once the dialog has closed.
    EXPECT_FALSE(IsOpen("TunFltrMnul_frm"));
}

}  // namespace
}  // namespace twr::tuning
