// The vibration-suppression dialog and the notch-filter detail dialog as a person uses them,
// opened below a tuning window against the simulated type-20 amplifier through the real
// communication path: buttons pressed, values typed, Enter and the reveal chord, the amplifier's
// own vibration tuning run on the stepped clock, and what reached the amplifier read from its
// call log and over the link.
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
#include "tuning/gui/tunfltrmndtl_frm.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/tunvrfmnul_frm.h"
#include "tuning/notch_tables.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// A tuning window the dialogs open below; under the auto tuning window's name it counts the
// redraws of its mode display.
class HostWindow final : public forms::Form, public TuningWindowHost {
public:
    // The name decides which tuning window the form passes for. The size gives the dialogs a
    // window to open below.
    explicit HostWindow(const char* name = "TunMnul_frm") : Form(name, forms::FormKind::MdiChild) {
        Move(0, 0, 6000, 3000);
    }
    int offline = 0;
    // Counted from construction on; the test that uses it sets it to 0 just before the step it
    // watches.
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

// Holds a host window in an MDI area with the simulated amplifier behind it. Tests set the
// amplifier's side with Poke(), copy it to the PC's side with ReadItems(), open a dialog and then
// compare Held(), Value() and the call log.
class VibrationNotchDialogsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::IsOnline = true;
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
        // From here on the forms layer creates a HostWindow when asked for the auto tuning window,
        // which lets a test count the redraws of its mode display.
        forms::RegisterFormType("TunAuto_frm", [] { return std::make_unique<HostWindow>("TunAuto_frm"); });
        TuningModeCodes = {1, 2, 3, 3, 0};
        // The tuning mode is the fourth character of item 2, so "0003" means mode 3. The type 25
        // test uses another position.
        TuningModeDigitPos = 4;
        TuningWindowMode = 3;
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        host_ = std::make_unique<HostWindow>();
        host_->Show();
        // This host does not register itself on loading, so it is set here and taken back in
        // TearDown.
        SetTuningHost(host_.get());
        Poke(2, u"0003");  // manual tuning
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        // The decimal symbol and the code page are process-wide settings that some tests change;
        // left as they are, they would reach the tests that follow.
        text::ResetDecimalSymbolState();
        text::ResetCodePageState();
        AnalyzerActive = false;
        WindowFixture::TearDown();
        // The host pointer is cleared before host_ is destroyed, and the MDI area is let go before
        // main_ deletes it.
        SetTuningHost(nullptr);
        host_.reset();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // Column 1 is the parameter number, 4 the group, 5 the symbol and 6 the name.
    static const std::string& Cell(int item, int column) {
        return app::TuningParamTable[static_cast<std::size_t>(item)][static_cast<std::size_t>(column)];
    }
    void Poke(int item, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(std::stoi(Cell(item, 4)), std::stoi(Cell(item, 1)), value.c_str()), S_OK);
    }
    // Reads the amplifier's own value over the communication path the dialogs use, where -1 means
    // success. The text is trimmed so that it can be compared with plain literals.
    static std::string Held(int item) {
        LONG valueType = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(Cell(item, 4), Cell(item, 1), valueType, value), -1);
        return text::Trim(value);
    }
    // Does what a tuning window did before it opened a dialog: it copies the amplifier's values to
    // the PC's side. The log is emptied last, so these reads are not counted later.
    void ReadItems(std::initializer_list<int> items) {
        for (int item : items) app::TuningValue[static_cast<std::size_t>(item)] = Held(item);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    // The texts written to the item since the log was last taken.
    std::vector<std::string> WrittenTo(int item) {
        // The start of a logged write to this item, up to its value. The group passes through a
        // number and back, so that its spelling in the table does not matter.
        const std::string head =
            "Parameter_SetData2(" + std::to_string(std::stoi(Cell(item, 4))) + ", " + Cell(item, 1) + ", ";
        // Taking the log empties it, lines for other items included. Two items therefore cannot be
        // asked about one after the other for the same step.
        std::istringstream in(TakeCallLog(*control.Get()));
        std::vector<std::string> texts;
        for (std::string line; std::getline(in, line);) {
            // rfind() with position 0 tests whether the line starts with the head.
            if (line.rfind(head, 0) != 0) continue;
            std::string value = line.substr(head.size());
            // Cuts at the last closing bracket, so a bracket inside the value would survive; the
            // quotes round a text go next. A logged value "030A" comes out as the bare 030A.
            value = value.substr(0, value.rfind(')'));
            if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
            texts.push_back(value);
        }
        return texts;
    }
    std::vector<int> Writes() { return TuningItemsCalled(*control.Get(), "Parameter_SetData2"); }

    template <class W>
    W* Open(const char* name) {
        // Shows the dialog and then activates it explicitly, because part of a dialog's work, such
        // as the mode question, belongs to its activation. The result is null if the dialog closed
        // itself while loading; one that closes at the activation is checked with IsOpen().
        forms::ShowForm(name);
        QApplication::processEvents();
        W* w = dynamic_cast<W*>(forms::FindLoadedForm(name));
        if (w) {
            w->Activate();
            QApplication::processEvents();
        }
        return w;
    }
    TunVrfMnul_frm* Vibration() { return Open<TunVrfMnul_frm>("TunVrfMnul_frm"); }
    TunFltrMnDtl_frm* Detail() {
        // The notch dialog has to be created before it can be shown by its name.
        CreateNotchDetailForm();
        return Open<TunFltrMnDtl_frm>(kNotchDetailFormName);
    }
    static bool IsOpen(const char* name) { return forms::FindLoadedForm(name) != nullptr; }

    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    static void Type(forms::TextBox& box, const std::string& text) {
        // The focus comes first and the selection after it, so that the typed characters replace
        // the whole old text.
        box.SetFocus();
        QApplication::processEvents();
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
        // Moves one entry per key press, so each entry on the way is a choice of its own and may
        // be written in continuous mode. The index must exist in the list, since the loops end
        // only on reaching it.
        combo.SetFocus();
        QApplication::processEvents();
        while (combo.ListIndex() < index) Key(combo, Qt::Key_Down);
        while (combo.ListIndex() > index) Key(combo, Qt::Key_Up);
    }
    static std::string& Value(int item) { return app::TuningValue[static_cast<std::size_t>(item)]; }

    // The amplifier's own run, driven by the dialog's polling on the stepped clock.
    void RunTicks(TunVrfMnul_frm& w, int ticks) {
        // The number of ticks is an upper limit that keeps a run without an end from hanging the
        // test. Whether the dialog is open is asked before its timer is looked at, because a tick
        // may close it.
        for (int i = 0; i < ticks && IsOpen("TunVrfMnul_frm") && w.Timer1->Running(); ++i) {
            ASSERT_EQ(control->AdvanceClock(200), S_OK);
            w.Timer1->Fire();
            QApplication::processEvents();
        }
    }

    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
    std::unique_ptr<HostWindow> host_;
};

// ---------------------------------------------------------------- vibration suppression

TEST_F(VibrationNotchDialogsTest, ARunningTuningAtActivationGreysTheValuesAndPolls) {
    // In item 30 the last character is the state of the tuning: 0 is off, 1 running and 2 manual
    // values.
    Poke(30, u"0001");
    ReadItems({30, 32, 33, 34, 35});
    // Continuous writing is on, yet filling the boxes while opening must not write anything, as
    // the first check after opening says.
    ContinuousWrite = 1;
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Writes().empty());
    for (auto& box : w->Text1) {
        EXPECT_FALSE(box->Enabled());
        EXPECT_EQ(box->BackColor(), 0xE0E0E0);
    }
    // The light colour marks the button of the present state: Command3(0) is off, (1) start and
    // (2) manual. During a run the last two are disabled, which leaves off as the way to stop it.
    EXPECT_EQ(w->Command3[1]->BackColor(), 0xFFFFC0);
    EXPECT_EQ(w->Command3[0]->BackColor(), 0xC0C0C0);
    EXPECT_FALSE(w->Command3[1]->Enabled());
    EXPECT_FALSE(w->Command3[2]->Enabled());
    EXPECT_TRUE(w->Timer1->Running());
    // A run found at activation is polled every 500; one started from the dialog itself every 100.
    EXPECT_EQ(w->Timer1->Interval(), 500);
    EXPECT_TRUE(w->Label3->Visible());
    EXPECT_FALSE(w->Text1[2]->Visible());
    EXPECT_EQ(w->Label8->Caption(), w->texts[10] + "(" + Cell(30, 5) + ":" + Cell(30, 6) + ")");
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    // The chord shows items 34 and 35.
    Key(*w->Command3[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w->Text1[2]->Visible());
    EXPECT_TRUE(w->Label2[3]->Visible());
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VibrationNotchDialogsTest, StartRunsTheAmplifiersTuningAndShowsWhatItFound) {
    // On the stepped clock the amplifier's time moves when RunTicks() advances it, so the length
    // of the run does not depend on the speed of the machine.
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    // The simulated machine vibrates at 120.0, the value the tuning has to find and leave in item
    // 33.
    ASSERT_EQ(control->SetMachineResonance(120.0, 0.05), S_OK);
    ASSERT_EQ(control->SetVibrationTuningTime(400), S_OK);
    ASSERT_EQ(control->SetReadyDelay(0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    // The third character is set to show that it survives: "0010" becomes "0011" at the start and
    // "0012" at the end.
    Poke(30, u"0010");
    ReadItems({30, 32, 33, 34, 35});
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Answer(1);  // "9719": start
    Press(*w->Command3[1]);
    EXPECT_EQ(WrittenTo(30), std::vector<std::string>{"0011"});
    EXPECT_TRUE(w->Timer1->Running());
    EXPECT_EQ(w->Timer1->Interval(), 100);
    // Removes the start question from the record, so that the end message is the one entry checked
    // below.
    ui.Clear();
    Answer(1);  // "0280"
    RunTicks(*w, 200);
    ASSERT_TRUE(IsOpen("TunVrfMnul_frm"));
    EXPECT_FALSE(w->Timer1->Running());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0280"});
    EXPECT_EQ(Held(30), "0012");
    EXPECT_EQ(Held(33), "120.0");
    for (int k = 0; k < 4; ++k) {
        // Box k shows item 32 + k; after the run all four must hold what the amplifier found, not
        // the values from before.
        EXPECT_EQ(w->Text1[static_cast<std::size_t>(k)]->Text(), Held(32 + k)) << k;
        EXPECT_TRUE(w->Text1[static_cast<std::size_t>(k)]->Enabled());
    }
    EXPECT_TRUE(w->Command3[1]->Enabled());
    EXPECT_EQ(w->Command3[2]->BackColor(), 0xFFFFC0);
}

TEST_F(VibrationNotchDialogsTest, OffDuringARunStopsItWithoutAMessageAtTheNextTick) {
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    ASSERT_EQ(control->SetReadyDelay(0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Poke(30, u"0000");
    ReadItems({30, 32, 33, 34, 35});
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    Answer(1);  // "9719"
    Press(*w->Command3[1]);
    ASSERT_EQ(Held(30), "0001");
    ui.Clear();
    // Stopping gives its own message at once, which is why the tick afterwards has nothing left to
    // report.
    Answer(1);  // "0254"
    Press(*w->Command3[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0254"});
    EXPECT_EQ(Held(30), "0000");
    ui.Clear();
    // This tick finds "0000" in the amplifier and ends the polling; the message for a finished run
    // must not appear.
    w->Timer1->Fire();
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(w->Timer1->Running());
    EXPECT_TRUE(IsOpen("TunVrfMnul_frm"));
}

TEST_F(VibrationNotchDialogsTest, StartWithTheServoOffIsRefusedByTheStartCheck) {
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Poke(30, u"0000");
    ReadItems({30, 32, 33, 34, 35});
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    // Answers the refusal "0292". The start question "9719" is not asked at all, because the check
    // comes before it.
    Answer(1);
    Press(*w->Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0292"});
    EXPECT_TRUE(Writes().empty());
    EXPECT_FALSE(w->Timer1->Running());
}

TEST_F(VibrationNotchDialogsTest, AutoMode1IsSwitchedToMode2FromTheAmplifiersText) {
    // position is the place of the mode character in item 2, held the amplifier's text and written
    // the text expected to reach the amplifier.
    struct Case {
        std::int16_t position;
        const char16_t* held;
        const char* pcSide;  // TuningValue of item 2 before
        const char* written;
    };
    // The model's tuning mode is its fourth digit (0000-0004).
    const Case cases[] = {
        {4, u"0001", "0001", "0002"},
        {4, u"0001", "", "0002"},      // an emptied PC-side value does not truncate the write
        {4, u"0001", "0003", "0002"},  // nor does a stale one change it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        TuningModeDigitPos = c.position;
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningWindowMode = 1;
        Poke(2, c.held);
        Poke(30, u"0000");
        // Item 2 is left out on purpose: its PC value is set from the case and differs from the
        // amplifier's in two of them.
        ReadItems({30, 32, 33, 34, 35});
        Value(2) = c.pcSide;
        ui.Clear();
        Answer(6);  // Yes at "9707"
        // Fetching the instance first gives the test the very window the dialog will use, with its
        // counter set to 0 before the switch.
        auto* autoWindow = dynamic_cast<HostWindow*>(forms::FormInstance("TunAuto_frm"));
        ASSERT_NE(autoWindow, nullptr);
        autoWindow->redraws = 0;
        TunVrfMnul_frm* w = Vibration();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9707"});
        // The amplifier's "0001" with its fourth character replaced gives "0002". Composed from
        // the PC's side, an empty text would have lost the zeros in front.
        EXPECT_EQ(WrittenTo(2), std::vector<std::string>{c.written});
        EXPECT_EQ(Held(2), c.written);
        EXPECT_EQ(Value(2), c.written);
        EXPECT_EQ(TuningWindowMode, 2);
        EXPECT_TRUE(autoWindow->IsLoaded());
        EXPECT_EQ(autoWindow->redraws, 1);
        // Loading the auto tuning window must not take the activation away from the dialog.
        EXPECT_EQ(forms::ActiveForm(), w);
        // Both windows go, so the next case starts with a fresh mode question and a fresh counter.
        w->Unload();
        autoWindow->Unload();
    }
}

TEST_F(VibrationNotchDialogsTest, OnType25TheThreeCharacterModesAreSwitchedAndStarted) {
    ASSERT_EQ(control->SelectModel(25), S_OK);
    // Simulator and program both have to change type, and the parameter definitions are reloaded
    // afterwards because they depend on it.
    app::AmplifierType = 25;
    params::ResetParamDefinitions();
    params::LoadSeriesParamTables();
    // The texts of this type have three characters and the mode is the last one: "001" becomes
    // "002".
    TuningModeDigitPos = 3;
    ASSERT_EQ(control->SetReadyDelay(0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Poke(2, u"001");
    Poke(30, u"010");
    ReadItems({30, 32, 33, 34, 35});
    Value(2).clear();
    Answer(6);  // Yes at "9707"
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(WrittenTo(2), std::vector<std::string>{"002"});
    EXPECT_EQ(Held(2), "002");
    // The mode is now 2, so the dialog is activated once more before the log and the messages are
    // emptied; what follows belongs to the start alone.
    w->Activate();
    QApplication::processEvents();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Answer(1);  // "9719"
    Press(*w->Command3[1]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9719"});
    EXPECT_EQ(WrittenTo(30), std::vector<std::string>{"011"});
    EXPECT_EQ(Held(30), "011");
}

TEST_F(VibrationNotchDialogsTest, NoAtTheModeQuestionClosesTheDialog) {
    TuningModeCodes = {1, 2, 3, 3, 0};
    // TuningWindowMode is still 3 from SetUp, but the amplifier holds mode 1, and that is enough
    // for the question to come up.
    Poke(2, u"0001");
    ReadItems({30, 32, 33, 34, 35});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    // Answers follow the message box codes: 1 is OK, 2 Cancel, 6 Yes and 7 No.
    Answer(7);
    Vibration();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9707"});
    EXPECT_FALSE(IsOpen("TunVrfMnul_frm"));
    EXPECT_TRUE(Writes().empty());
}

TEST_F(VibrationNotchDialogsTest, ClosingLeavesARunningTuningToTheWatch) {
    struct Case {
        const char16_t* state;
        bool running;
    };
    for (const Case c : {Case{u"0001", true}, Case{u"0000", false}, Case{u"0002", false}}) {
        SCOPED_TRACE(c.running);
        Poke(30, c.state);
        ReadItems({30, 32, 33, 34, 35});
        // Preset to the opposite of the expected value, so that closing the dialog has to set it
        // in each case.
        VibrationTuningRunning = !c.running;
        TunVrfMnul_frm* w = Vibration();
        ASSERT_NE(w, nullptr);
        Press(*w->Command1[1]);
        EXPECT_FALSE(IsOpen("TunVrfMnul_frm"));
        EXPECT_EQ(VibrationTuningRunning, c.running);
    }
    // The tuning window's watch reports the end of the run left to it.
    Poke(30, u"0001");
    ReadItems({30, 32, 33, 34, 35});
    // Unloading directly, without the button, hands over the running tuning as well.
    Vibration()->Unload();
    ASSERT_TRUE(VibrationTuningRunning);
    Poke(30, u"0002");
    ui.Clear();
    Answer(1);
    // The watch finds state 2, gives the message the dialog would have given, and clears the flag
    // so that the end is reported once.
    ASSERT_TRUE(PollTuningEnd(*host_));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0280"});
    EXPECT_FALSE(VibrationTuningRunning);
}

TEST_F(VibrationNotchDialogsTest, AValueTakesItsDecimalsInTheLocalesSymbolBeforeAnyWrite) {
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        // The tables are loaded again after the change of symbol, so the parameter definitions
        // match the locale under test.
        params::LoadSeriesParamTables();
        Poke(30, u"0002");
        ReadItems({30, 32, 33, 34, 35});
        // The amplifier's values use a point; the PC's side is turned into the form a person sees
        // before the dialog reads it.
        for (int item = 32; item <= 35; ++item) Value(item) = text::ToLocaleDecimalText(Value(item));
        TunVrfMnul_frm* w = Vibration();
        ASSERT_NE(w, nullptr);
        // Item 34's box is hidden in normal use, and the chord must show it before anything can be
        // typed there.
        Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        // Item 34 (the anti-resonance damping) has two decimals.
        Type(*w->Text1[2], std::string("0") + symbol + "3");
        // Tab leaves the box and so triggers the validation, which pads "0.3" to "0.30", or "0,3"
        // to "0,30". Continuous writing is off here, so nothing is sent.
        Key(*w->Text1[2], Qt::Key_Tab);
        EXPECT_EQ(w->Text1[2]->Text(), std::string("0") + symbol + "30");
        EXPECT_TRUE(Writes().empty());
        EXPECT_TRUE(Shown().empty());
        w->Unload();
    }
}

TEST_F(VibrationNotchDialogsTest, AContinuousValueIsWrittenAndOkInManualModeTellsOfIt) {
    Poke(30, u"0002");
    ReadItems({30, 32, 33, 34, 35});
    ContinuousWrite = 1;
    TunVrfMnul_frm* w = Vibration();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Type(*w->Text1[0], "50");
    Key(*w->Text1[0], Qt::Key_Return);
    // Enter completes "50" to the item's one decimal and writes it, so both sides must hold "50.0"
    // afterwards.
    EXPECT_EQ(Held(32), "50.0");
    EXPECT_EQ(Value(32), "50.0");
    EXPECT_TRUE(Shown().empty());
    Answer(1);
    Press(*w->Command1[0]);
    // The value has already been written by now; OK gives this message and closes the dialog.
    EXPECT_EQ(Shown(), std::vector<std::string>{"0329"});
    EXPECT_FALSE(IsOpen("TunVrfMnul_frm"));
}

// ---------------------------------------------------------------- notch filter detail

TEST_F(VibrationNotchDialogsTest, LoadingSelectsTheHeldSwitchesAndChoicesAndWritesNothing) {
    Poke(28, u"0010");
    // The last two characters are the frequency code in hexadecimal and the one before them is the
    // depth, so "0305" selects entry 5 in Combo2(0) and entry 3 in Combo2(1).
    Poke(31, u"0305");
    ReadItems({11, 28, 31});
    ContinuousWrite = 1;
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    // Filling the lists changes their selection, and with continuous writing on this must not be
    // taken for a person's choice.
    EXPECT_TRUE(Writes().empty());
    // The third character of item 28 goes to Combo1(0) and enables the value box; the fourth goes
    // to Combo1(1) and enables the lists of Combo2. With "0010" the box is enabled and the lists
    // are not.
    EXPECT_EQ(w->Combo1[0]->ListIndex(), 1);
    EXPECT_EQ(w->Combo1[1]->ListIndex(), 0);
    EXPECT_TRUE(w->Text1->Enabled());
    EXPECT_FALSE(w->Combo2[0]->Enabled());
    EXPECT_EQ(w->Combo2[0]->ListIndex(), 5);
    EXPECT_EQ(w->Combo2[1]->ListIndex(), 3);
    EXPECT_EQ(w->Text1->Text(), Value(11));
    EXPECT_FALSE(w->Combo2[0]->Visible());
    EXPECT_EQ(w->Line1[0]->BorderColor(), 0xC0C0C0);
    EXPECT_TRUE(w->Label5->Visible());
    // The dialog is centred across the MDI area. The area's width comes in pixels and is converted
    // to twips first.
    EXPECT_EQ(w->Left(), (forms::PixelsToTwips(area_->width()) - w->Width()) / 2);
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    Key(*w->Combo1[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w->Combo2[0]->Visible());
    EXPECT_EQ(w->Line1[1]->BorderColor(), 0x000000);
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VibrationNotchDialogsTest, AContinuousChoiceWritesItsCodeIntoTheNotchText) {
    struct Case {
        int combo;  // Combo2 index: 0 frequency, 1 depth
        int position;
        const char* written;
    };
    for (const Case c : {Case{0, 10, "030A"}, Case{1, 2, "0205"}}) {
        SCOPED_TRACE(c.written);
        // Both switches are on, since the lists are disabled while the last character is 0.
        Poke(28, u"0011");
        Poke(31, u"0305");
        ReadItems({11, 28, 31});
        ContinuousWrite = 1;
        TunFltrMnDtl_frm* w = Detail();
        ASSERT_NE(w, nullptr);
        Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        Choose(*w->Combo2[static_cast<std::size_t>(c.combo)], c.position);
        // Each key press on the way to the entry writes too, so the last write is compared. Entry
        // 10 gives "0A" behind an unchanged depth, "030A"; depth 2 gives "0205".
        EXPECT_EQ(WrittenTo(31).back(), c.written);
        EXPECT_EQ(Held(31), c.written);
        EXPECT_EQ(Value(31), c.written);
        EXPECT_TRUE(Shown().empty());
        w->Unload();
    }
}

TEST_F(VibrationNotchDialogsTest, AFailedContinuousWriteClosesTheDialogAtOnce) {
    Poke(28, u"0011");
    Poke(31, u"0305");
    ReadItems({11, 28, 31});
    ContinuousWrite = 1;
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kRefused), S_OK);
    Answer(1);
    // From entry 5 to entry 6 is a single key press, so the refusal meets exactly one write and
    // one message.
    Choose(*w->Combo2[0], 6);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(host_->offline, 1);
    EXPECT_FALSE(IsOpen(kNotchDetailFormName));
}

TEST_F(VibrationNotchDialogsTest, OkWithTheAnalyzerCancelledKeepsTheDialogAndTheTexts) {
    Poke(28, u"0011");
    Poke(31, u"0305");
    ReadItems({11, 28, 31});
    AnalyzerActive = true;
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Label5->Visible());
    Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    // Continuous writing is off, so the choices stay in the dialog until OK, as the empty list of
    // writes below confirms.
    Choose(*w->Combo2[0], 10);
    Choose(*w->Combo1[0], 0);
    EXPECT_TRUE(Writes().empty());
    Answer(2);  // Cancel at "0259"
    Press(*w->Command1[0]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0259"});
    EXPECT_TRUE(IsOpen(kNotchDetailFormName));
    // OK composes the texts before it asks: entry 10 becomes "0A", and the third character of item
    // 28 drops to 0. Cancelling stops the write but keeps the new texts on the PC's side.
    EXPECT_EQ(Value(31), "030A");
    EXPECT_EQ(Value(28), "0001");
    EXPECT_TRUE(Writes().empty());
    AnalyzerActive = false;
}

TEST_F(VibrationNotchDialogsTest, OnType25TheThreeCharacterTextsAreReadAndComposedAtOk) {
    app::AmplifierType = 25;
    // The values are put in directly and not read from the amplifier, which still simulates type
    // 20.
    Value(28) = "010";
    Value(31) = "305";
    Value(11) = "3000";
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Combo1[0]->ListIndex(), 1);
    EXPECT_EQ(w->Combo1[1]->ListIndex(), 0);
    EXPECT_EQ(w->Combo2[0]->ListIndex(), 5);
    EXPECT_EQ(w->Combo2[1]->ListIndex(), 3);
    // The type's own frequency file.
    FilterChoiceTable own;
    // The expected text is taken from the table loaded for type 25, so the check fails if the
    // dialog picks another type's file.
    LoadFilterChoiceTable(FilterChoiceKind::Frequency, 25, own);
    EXPECT_EQ(w->Combo2[0]->List(5), own[5][1]);
    Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    // This switch comes first: with the last character of "010" at 0 the two lists below are
    // disabled.
    Choose(*w->Combo1[1], 1);
    Choose(*w->Combo2[0], 10);
    Choose(*w->Combo2[1], 2);
    Press(*w->Command1[0]);
    EXPECT_FALSE(IsOpen(kNotchDetailFormName));
    // Depth 2 and entry 10 as "0A" make "20A", three characters without a zero in front.
    EXPECT_EQ(Value(31), "20A");
    EXPECT_EQ(Value(28), "011");
    EXPECT_EQ(Value(11), "3000");
    EXPECT_TRUE(Writes().empty());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(VibrationNotchDialogsTest, AChoiceTextInTheInstallationsCodePageShowsAsItsCharacters) {
    text::SetCurrentCodePage(text::CodePage::Cp932);
    {
        std::string choice = "\x83\x6d\x83\x62\x83\x60";  // a cp932 text
        choice.resize(16, ' ');
        // Written before the dialog opens, because it loads its choices then. The stream ends with
        // the inner block, which puts the whole file on disk in time.
        std::ofstream out(dataDir / "tunNHFdB.dat", std::ios::binary);
        for (int k = 0; k < 4; ++k) out << k << " " << choice << "\r\n";
    }
    Value(28) = "0011";
    Value(31) = "0305";
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    // The same three characters, now expected in UTF-8 and without the padding of the file.
    EXPECT_EQ(w->Combo2[1]->List(3), "\xE3\x83\x8E\xE3\x83\x83\xE3\x83\x81");
    EXPECT_EQ(w->Combo2[1]->ListIndex(), 3);
}

TEST_F(VibrationNotchDialogsTest, AChoiceFileWhoseCodesAreNotTheirPositionsClosesTheDialog) {
    // An entry's code has to equal its position, because the dialog goes from code to entry and
    // back. The first list has 01 again at position 2, the second has 05 there.
    for (const std::vector<std::string>& codes :
         {std::vector<std::string>{"00", "01", "01", "03"}, std::vector<std::string>{"00", "01", "05"}}) {
        SCOPED_TRACE(codes.back());
        {
            std::ofstream out(dataDir / "tunNHFf.dat", std::ios::binary);
            for (std::size_t k = 0; k < codes.size(); ++k) out << codes[k] << " f" << k << "         1234\r\n";
        }
        Poke(31, u"0301");
        ReadItems({11, 28, 31});
        ui.Clear();
        Answer(1);
        CreateNotchDetailForm();
        // The dialog is expected to close itself while loading, so it is shown directly and then
        // looked up by name.
        forms::ShowForm(kNotchDetailFormName);
        QApplication::processEvents();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_FALSE(IsOpen(kNotchDetailFormName));
    }
}

TEST_F(VibrationNotchDialogsTest, TheValueIsValidatedOnlyInTheDialogAndAtEveryEnter) {
    Poke(28, u"0011");
    Poke(31, u"0305");
    ReadItems({11, 28, 31});
    ContinuousWrite = 1;
    TunFltrMnDtl_frm* w = Detail();
    ASSERT_NE(w, nullptr);
    // Enter on the unchanged text validates (and writes) it.
    w->Text1->SetFocus();
    QApplication::processEvents();
    Key(*w->Text1, Qt::Key_Return);
    // Writes() also empties the log, so the same check at the end covers just what happens after
    // this point.
    EXPECT_EQ(Writes(), std::vector<int>{11});
    // Left for another window: no validation, the refused text stays unreported.
    Type(*w->Text1, "x");
    host_->Activate();
    QApplication::processEvents();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Writes().empty());
}

}  // namespace
}  // namespace twr::tuning
