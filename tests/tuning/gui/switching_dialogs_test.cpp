// The gain switching dialog and the two command filter dialogs as a person uses them, opened
// below a tuning window against the simulated type-20 (and type-25) amplifier through the real
// communication path: options clicked, values typed, Enter, Tab and the reveal chord pressed,
// with what reached the amplifier read from its call log and over the link.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <memory>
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
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "tests/tuning/tuning_fixture.h"
#include "tuning/gui/tuncomflt_frm.h"
#include "tuning/gui/tungainset_frm.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/tunwtpr_frm.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// The perceived contrast of a control's text on the background it draws (a pixel inside its
// edge, left of the text).
double DrawnContrast(forms::Control& c) {
    // Pending events run before the grab so that a colour or enabled state set just before is
    // already drawn. The text colour comes from the palette and not from a pixel, because
    // antialiased glyph edges would give mixed colours.
    QWidget* w = c.Widget();
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    return twr::test::PerceivedContrast(w->palette().color(w->foregroundRole()),
                                        image.pixelColor(3, image.height() / 2));
}

// The tuning window the dialogs open below: the manual tuning window's name and host members.
class SwitchingHostWindow final : public forms::Form, public TuningWindowHost {
public:
    // The position and size are fixed so that the loading test can work out where a dialog
    // belongs: its top is expected 5 twips below this window's height.
    SwitchingHostWindow() : Form("TunMnul_frm", forms::FormKind::MdiChild) { Move(0, 0, 6000, 3000); }
    // Counts the calls of ShowOfflineDisplay, so a test can tell a failed write (1) from an
    // undisturbed dialog (0).
    int offline = 0;
    // What GainSwitchingCheck answers. It stays 0 unless a test sets it, as the write window test
    // does to say that gain switching is in use.
    std::int16_t check = 0;
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string&) override {}
    void SetWriteButtonEnabled(bool) override {}
    void SetContinuousWriteButtonColor(std::int32_t) override {}
    void ShowOfflineDisplay() override { ++offline; }
    std::int16_t GainSwitchingCheck() const override { return check; }
    void SetMonitorTimer(bool, int) override {}
    int WindowHeight() const override { return Height(); }
};

// Each test follows the same path: Poke sets the simulated amplifier, ReadItems copies the items
// into app::TuningValue and empties the call log, and Open shows the dialog on those values. Value
// then reads the PC side, Held the amplifier, and Writes the calls made in between. Values changed
// after the dialog has opened are not what it was loaded with, so poke and read first.
class SwitchingDialogsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        // The loaders report success as -1, so the checks compare with -1 and not with zero or
        // true.
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        // Drops whatever was shown while the tables loaded, so that Shown() in a test holds only
        // the messages of the dialogs.
        ui.Clear();
        Wire();
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningModeDigitPos = 4;
        TuningWindowMode = 3;
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        // The MDI area has to be registered before the host window is shown, since the host is an
        // MDI child and needs an area to live in.
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        host_ = std::make_unique<SwitchingHostWindow>();
        host_->Show();
        SetTuningHost(host_.get());
        Poke(2, u"0003");  // manual tuning
        // Switches on the log that Writes() reads; without it every check for an empty list would
        // pass whatever the dialogs wrote.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    // The decimal symbol goes back first, because the comma locale test changes state that
    // outlives the fixture. The host is unregistered before it is destroyed, and the MDI area
    // before the main window that owns it, so that neither global pointer is left dangling.
    void TearDown() override {
        text::ResetDecimalSymbolState();
        WindowFixture::TearDown();
        SetTuningHost(nullptr);
        host_.reset();
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // Columns 4 and 1 of a parameter row hold the group and the number that address the item on
    // the amplifier. std::stoi throws on an empty cell, so the tables must be loaded first.
    static int GroupOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][4]); }
    static int NumberOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][1]); }
    // A failed ASSERT in a helper returns from the helper only. The test is marked as failed but
    // runs on, which can bring further failures after the first one.
    void Poke(int item, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(GroupOf(item), NumberOf(item), value.c_str()), S_OK);
    }
    // What the amplifier holds, read over the link.
    static std::string Held(int item) {
        // The check on the read is an EXPECT because ASSERT needs a function returning void. The
        // value is trimmed so that tests can compare it with plain text such as "0012".
        LONG valueType = 0;
        std::string value;
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
        EXPECT_EQ(comm::ReadParameter(row[4], row[1], valueType, value), -1);
        return text::Trim(value);
    }
    // The PC-side values of the items as the amplifier holds them, as the tuning window's read leaves them.
    void ReadItems(std::initializer_list<int> items) {
        // The log is cleared after the reads, so Writes() covers only what happens from here on. A
        // test that calls this again in its middle loses the writes made before.
        for (int item : items) app::TuningValue[static_cast<std::size_t>(item)] = Held(item);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    // Item 16 is the switching setting, with 17 and 18 behind Text1[0] and Text1[1], and 12 to 15
    // behind Text3[0] to Text3[3]. Items 36 to 39 are the vibration values, for example 37 behind
    // Text7[1] and 39 behind Text7[3]. Item 30 decides whether those can be edited.
    void ReadGainItems() { ReadItems({12, 13, 14, 15, 16, 17, 18, 30, 36, 37, 38, 39}); }
    std::vector<int> Writes() { return TuningItemsCalled(*control.Get(), "Parameter_SetData2"); }

    // Gives null when the dialog is not loaded after ShowForm, for instance because it closed
    // itself while loading, or when the loaded form is of another class. Callers check with
    // ASSERT_NE before using it.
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
    TunGainSet_frm* GainSet() { return Open<TunGainSet_frm>("TunGainSet_frm"); }

    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    // The whole text is selected first so that the first key replaces it. An empty string needs
    // the Delete key, as keyClicks would send nothing and leave the old value. The focus stays in
    // the box, so the value is not checked until Tab, Enter or a later step leaves it.
    static void Type(forms::TextBox& box, const std::string& text) {
        box.SetFocus();
        QApplication::processEvents();
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        if (text.empty())
            QTest::keyClick(box.Widget(), Qt::Key_Delete);
        else
            QTest::keyClicks(box.Widget(), QString::fromStdString(text));
        QApplication::processEvents();
    }
    static void Key(forms::Control& c, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::keyClick(c.Widget(), key, mods);
        QApplication::processEvents();
    }
    static std::string Value(int item) { return app::TuningValue[static_cast<std::size_t>(item)]; }

    std::unique_ptr<QMainWindow> main_;
    // Owned by main_ through setCentralWidget, hence a plain pointer that must not be deleted here
    // and is invalid once main_ is reset.
    QMdiArea* area_ = nullptr;
    std::unique_ptr<SwitchingHostWindow> host_;
};

// ---------------------------------------------------------------- gain switching

TEST_F(SwitchingDialogsTest, LoadingShowsTheSettingsBelowTheTuningWindowAndWritesNothing) {
    // The last digit of item 16 picks the option in Option1 and the digit before it the one in
    // Option2, so "0012" must show Option1[2] and Option2[1] as selected.
    Poke(16, u"0012");
    Poke(17, u"250");
    Poke(12, u"12.5");
    ReadGainItems();
    ContinuousWrite = 1;
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Writes().empty());  // the options were selected in code, in continuous-write mode
    EXPECT_TRUE(w->Option1[2]->Value());
    EXPECT_TRUE(w->Option2[1]->Value());
    // The tolerance is one pixel in twips, since a window can only sit on whole pixels.
    EXPECT_NEAR(w->Top(), host_->Height() + 5, forms::kTwipsPerPixel);
    EXPECT_EQ(w->Text1[0]->Text(), "250");
    EXPECT_EQ(w->Text3[0]->Text(), "12.5");
    EXPECT_EQ(w->Label2[0]->Caption(), w->texts[24]);
    EXPECT_TRUE(w->Label4->Visible());
    // Colours are in the order blue, green, red, so 0x0000FF is red.
    EXPECT_EQ(w->Label4->BackColor(), 0x0000FF);
    EXPECT_GE(DrawnContrast(*w->Label4), 60);  // white on the red: black would read about 40
    const auto& row = app::TuningParamTable[16];
    EXPECT_EQ(w->Frame1[0]->Caption(), w->texts[2] + "(" + row[5] + ":" + row[6] + ")");
    EXPECT_FALSE(w->Text7[2]->Visible());
    EXPECT_FALSE(w->Label8[3]->Visible());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SwitchingDialogsTest, TheSelectionDecidesWhatCanBeEdited) {
    struct Case {
        int selection;
        const char16_t* vibrationMode;  // item 30
        bool condition, timeConstant, gains, vibration;
    };
    // Selection 0 locks everything, even with item 30 at "0002". Selection 1 locks only the
    // condition value and its direction options. The vibration boxes need both a selection other
    // than 0 and item 30 at "0002": the second and the last row differ in item 30 alone, and with
    // "0001" the boxes stay locked.
    const Case cases[] = {
        {0, u"0002", false, false, false, false}, {1, u"0002", false, true, true, true},
        {2, u"0002", true, true, true, true},     {4, u"0002", true, true, true, true},
        {3, u"0000", true, true, true, false},    {1, u"0001", false, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selection " << c.selection << ", item 30 "
                                        << std::string(c.vibrationMode, c.vibrationMode + 4));
        Poke(16, u"0000");
        Poke(30, c.vibrationMode);
        ReadGainItems();
        TunGainSet_frm* w = GainSet();
        ASSERT_NE(w, nullptr);
        // Chosen by a click, which also runs what the activation decides.
        Press(*w->Option1[static_cast<std::size_t>(c.selection)]);
        EXPECT_EQ(w->Text1[0]->Enabled(), c.condition);
        EXPECT_EQ(w->Option2[0]->Enabled(), c.condition);
        EXPECT_EQ(w->Option2[1]->Enabled(), c.condition);
        EXPECT_EQ(w->Text1[1]->Enabled(), c.timeConstant);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(w->Text3[i]->Enabled(), c.gains) << i;
            EXPECT_EQ(w->Text7[i]->Enabled(), c.vibration) << i;
        }
        EXPECT_EQ(w->Label7->Caption(), c.selection == 1 ? w->texts[31] : "");
        EXPECT_EQ(w->Text1[0]->BackColor() == forms::vbWhite, c.condition);
        EXPECT_TRUE(Writes().empty());  // normal mode: nothing written
        // Each round needs a newly loaded dialog; one left open would still show the values of the
        // previous round.
        w->Unload();
    }
}

TEST_F(SwitchingDialogsTest, TheVibrationSettingsHideOnTwoTypesAndTheChordShowsTheOtherTwo) {
    for (std::int16_t type : {20, 22}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        Poke(16, u"0001");
        // With item 30 at "0000" the vibration boxes are locked, which lets the test show that the
        // chord changes only whether the last two are visible, not whether they can be edited.
        Poke(30, u"0000");
        ReadGainItems();
        TunGainSet_frm* w = GainSet();
        ASSERT_NE(w, nullptr);
        const bool hidden = type == 22;
        EXPECT_EQ(w->Text7[0]->Visible(), !hidden);
        if (!hidden) {
            EXPECT_FALSE(w->Text7[0]->Enabled());
        }
        // The chord, also while Cancel has the focus.
        w->Command1[1]->SetFocus();
        QApplication::processEvents();
        Key(*w->Command1[1], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        EXPECT_EQ(w->Text7[2]->Visible(), !hidden);
        EXPECT_EQ(w->Label8[3]->Visible(), !hidden);
        if (!hidden) {
            EXPECT_FALSE(w->Text7[2]->Enabled());
        }
        w->Unload();
    }
}

TEST_F(SwitchingDialogsTest, ADigitOfNoOptionClosesTheDialog) {
    // In "0017" the last digit, 7, has no option in Option1, and in "0021" the digit before it, 2,
    // has none in Option2. Either one alone must be enough to close the dialog.
    for (const char16_t* text : {u"0017", u"0021"}) {
        SCOPED_TRACE(std::string(text, text + 4));
        Poke(16, text);
        ReadGainItems();
        ui.Clear();
        // The answer is queued before opening because the message appears while the dialog loads,
        // inside the call below.
        Answer(1);
        OpenGainSwitchWindow();  // as the tuning window's button opens it
        QApplication::processEvents();
        EXPECT_EQ(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    }
}

TEST_F(SwitchingDialogsTest, TheAfterSwitchingValuesAreCheckedAndTakeTheirDecimals) {
    Poke(16, u"0001");
    Poke(30, u"0002");  // vibration suppression set by hand: its values after switching open
    ReadGainItems();
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    // The value takes the decimals of its parameter on leaving the box: "7" becomes "7.0", and
    // below "12.36" is rounded to "12.4".
    Type(*w->Text3[0], "7");
    Key(*w->Text3[0], Qt::Key_Tab);
    EXPECT_EQ(w->Text3[0]->Text(), "7.0");
    Type(*w->Text7[1], "12.36");
    Key(*w->Text7[1], Qt::Key_Tab);
    EXPECT_EQ(w->Text7[1]->Text(), "12.4");
    // A gain of whole numbers refuses a decimal.
    ui.Clear();
    Answer(1);
    Type(*w->Text3[1], "12.5");
    Key(*w->Text3[1], Qt::Key_Tab);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
    EXPECT_TRUE(w->Text3[1]->Widget()->hasFocus());
    EXPECT_EQ(w->Text3[1]->SelText(), "12.5");
    // An empty box is refused without a word.
    ui.Clear();
    Type(*w->Text3[2], "");
    Key(*w->Text3[2], Qt::Key_Tab);
    EXPECT_TRUE(w->Text3[2]->Widget()->hasFocus());
    EXPECT_TRUE(Shown().empty());
    // Both refused boxes still hold text that is not acceptable, so each gets a valid value before
    // OK is pressed. The empty one comes first because it has the focus.
    Type(*w->Text3[2], "900");
    Type(*w->Text3[1], "30");
    Press(*w->Command1[0]);
    EXPECT_EQ(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
    EXPECT_EQ(Value(12), "7.0");
    EXPECT_EQ(Value(13), "30");
    EXPECT_EQ(Value(14), "900");
    EXPECT_EQ(Value(37), "12.4");
    EXPECT_TRUE(Writes().empty());
}

// Under a comma decimal symbol the lists load from the same files and the dialog shows, checks
// and keeps its values with the locale's symbol.
TEST_F(SwitchingDialogsTest, UnderACommaLocaleTheDialogOpensAndTakesCommaValues) {
    text::SetLocaleDecimalSymbol(",");
    // SetUp loaded these tables under the former symbol, so they are loaded again after the switch
    // to the comma.
    params::LoadSeriesParamTables();
    ASSERT_TRUE(Shown().empty());
    Poke(16, u"0001");
    Poke(30, u"0002");
    ReadGainItems();
    // The PC-side values in their screen form.
    for (std::string& value : app::TuningValue) value = text::ToLocaleDecimalText(value);
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Text3[0]->Text(), "7,0");
    Type(*w->Text3[0], "8");
    Key(*w->Text3[0], Qt::Key_Tab);
    EXPECT_EQ(w->Text3[0]->Text(), "8,0");
    Type(*w->Text7[1], "12,36");
    Key(*w->Text7[1], Qt::Key_Tab);
    EXPECT_EQ(w->Text7[1]->Text(), "12,4");
    EXPECT_TRUE(Shown().empty());
    Press(*w->Command1[0]);
    EXPECT_EQ(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
    EXPECT_EQ(Value(12), "8,0");
    EXPECT_EQ(Value(37), "12,4");
    EXPECT_TRUE(Writes().empty());
}

TEST_F(SwitchingDialogsTest, OkKeepsTheValuesAndCallsForTheNoticeOnlyWhenTheSwitchingChanged) {
    // The time constant is edited in both rounds, but only the round that also clicks an option
    // expects the notice. The notice therefore depends on item 16 and not on any edit.
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        Poke(16, u"0012");
        ReadGainItems();
        PendingChangeNotice = false;
        TunGainSet_frm* w = GainSet();
        ASSERT_NE(w, nullptr);
        if (change) Press(*w->Option1[3]);
        Type(*w->Text1[1], "20");
        w->Text7[3]->SetText("0.25");  // a hidden box is stored too
        Press(*w->Command1[0]);
        EXPECT_EQ(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
        EXPECT_EQ(PendingChangeNotice, change);
        // Only the last digit is replaced by the click on Option1[3]: "0012" becomes "0013", and
        // the direction digit 1 stays.
        EXPECT_EQ(Value(16), change ? "0013" : "0012");
        EXPECT_EQ(Value(18), "20");
        EXPECT_EQ(Value(39), "0.25");
        EXPECT_TRUE(Writes().empty());
        // In normal mode OK changes the PC side alone, so the amplifier still holds the old
        // setting in both rounds.
        EXPECT_EQ(Held(16), "0012");
    }
}

TEST_F(SwitchingDialogsTest, ContinuousOptionClicksWriteTheSwitchingAndTellOfAConfirmedChange) {
    Poke(16, u"0012");
    ReadGainItems();
    ContinuousWrite = 1;
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    Answer(1);
    // Option2[0] replaces the digit before the last, so "0012" becomes "0002". The write goes out
    // with the click itself, without waiting for OK.
    Press(*w->Option2[0]);
    EXPECT_EQ(Writes(), std::vector<int>{16});
    EXPECT_EQ(Held(16), "0002");
    EXPECT_EQ(Value(16), "0002");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0090"});
    // The amplifier keeps its own value: the read-back differs and no notice follows.
    ui.Clear();
    ASSERT_EQ(control->KeepOwnValue(GroupOf(16), NumberOf(16), 1), S_OK);
    Answer(1);
    Press(*w->Option1[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9607"});
    // The PC side keeps the clicked setting, "0003", although the read-back did not confirm it.
    // The dialog also stays open, unlike after a write that fails.
    EXPECT_EQ(Value(16), "0003");
    EXPECT_NE(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
    ASSERT_EQ(control->KeepOwnValue(GroupOf(16), NumberOf(16), 0), S_OK);
}

TEST_F(SwitchingDialogsTest, AContinuousWriteOfABoxIsReadBackAndAFailedOneClosesAtEnter) {
    Poke(16, u"0012");
    ReadGainItems();
    ContinuousWrite = 1;
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    Type(*w->Text3[3], "40");
    Key(*w->Text3[3], Qt::Key_Return);
    EXPECT_EQ(Writes(), std::vector<int>{15});
    // The decimals are added before the write, so the amplifier receives "40.0" and not the typed
    // "40".
    EXPECT_EQ(Held(15), "40.0");
    EXPECT_EQ(Value(15), "40.0");
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kRefused), S_OK);
    Answer(1);
    Type(*w->Text1[0], "300");
    Key(*w->Text1[0], Qt::Key_Return);
    // The refusal is lifted before the checks, so that it cannot disturb anything after the failed
    // write. Item 17 must then still read "10", the value from before, and not 300.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_EQ(Shown().size(), 1u);  // the result checker's message
    EXPECT_EQ(host_->offline, 1);
    EXPECT_EQ(forms::FindLoadedForm("TunGainSet_frm"), nullptr);
    EXPECT_EQ(Held(17), "10");
}

// ---------------------------------------------------------------- command filters

TEST_F(SwitchingDialogsTest, OpenCommandFilterWindowShowsTheDialogsOfTheControlMode) {
    struct Case {
        const char16_t* mode;
        bool position, speed;
    };
    // The last digit of item 24 decides: 0 opens the position dialog, 1 both, 2 the speed dialog
    // and 4 neither. The call still answers true when there is nothing to open.
    for (const Case c : {Case{u"1000", true, false}, Case{u"1001", true, true}, Case{u"1002", false, true},
                         Case{u"1004", false, false}}) {
        Poke(24, c.mode);
        ReadItems({19, 20, 21, 22, 23});
        ASSERT_TRUE(OpenCommandFilterWindow());
        QApplication::processEvents();
        EXPECT_EQ(forms::FindLoadedForm("TunComFltPT_frm") != nullptr, c.position);
        EXPECT_EQ(forms::FindLoadedForm("TunComFltVT_frm") != nullptr, c.speed);
        UnloadTuningSubWindows();
    }
}

TEST_F(SwitchingDialogsTest, TheShapeOptionIsWrittenInContinuousModeAndAwaitsTheReadBack) {
    struct Case {
        std::int16_t type;
        const char16_t* before;
        const char* after;
        bool kept;  // the amplifier keeps its own value
    };
    // The digit before the last holds the shape, so "0010" selects Option1[1], and a click on
    // Option1[0] gives "0000". The second round repeats this with an amplifier that does not take
    // the value: the PC side still changes, but "9607" appears and no notice is left pending.
    for (const Case c : {Case{20, u"0010", "0000", false}, Case{20, u"0010", "0000", true}}) {
        SCOPED_TRACE(testing::Message() << c.type << " kept " << c.kept);
        Poke(20, c.before);
        ReadItems({19, 20});
        ContinuousWrite = 1;
        PendingChangeNotice = false;
        auto* w = Open<TunComFltPT_frm>("TunComFltPT_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(Writes().empty());  // selected while loading
        EXPECT_TRUE(w->Option1[1]->Value());
        ASSERT_EQ(control->KeepOwnValue(GroupOf(20), NumberOf(20), c.kept ? 1 : 0), S_OK);
        ui.Clear();
        if (c.kept) Answer(1);
        Press(*w->Option1[0]);
        EXPECT_EQ(Writes(), std::vector<int>{20});
        EXPECT_EQ(Value(20), c.after);
        EXPECT_EQ(PendingChangeNotice, !c.kept);
        EXPECT_EQ(Shown(), c.kept ? std::vector<std::string>{"9607"} : std::vector<std::string>{});
        if (!c.kept) {
            EXPECT_EQ(Held(20), c.after);
        }
        ASSERT_EQ(control->KeepOwnValue(GroupOf(20), NumberOf(20), 0), S_OK);
        w->Unload();
    }
}

TEST_F(SwitchingDialogsTest, AShapeOfNoOptionStaysAtOkUnlessTheUserChoseOne) {
    for (bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        // The shape digit 2 has no option. Unlike the gain switching dialog, this one stays open
        // with nothing selected, and OK without a click must leave "0020" as it was.
        Poke(20, u"0020");
        ReadItems({19, 20});
        ContinuousWrite = 1;
        PendingChangeNotice = false;
        auto* w = Open<TunComFltPT_frm>("TunComFltPT_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->Option1[0]->Value());
        EXPECT_FALSE(w->Option1[1]->Value());
        if (chosen) Press(*w->Option1[1]);
        EXPECT_TRUE(Writes().empty());  // no option stood for the amplifier's setting
        Press(*w->Command1[0]);
        EXPECT_EQ(Value(20), chosen ? "0010" : "0020");
        EXPECT_EQ(PendingChangeNotice, chosen);
    }
}

TEST_F(SwitchingDialogsTest, ATimeConstantIsCheckedAndAContinuousWriteSurvivesCancel) {
    Poke(24, u"1002");
    ReadItems({21, 22, 23});
    ContinuousWrite = 1;
    auto* w = Open<TunComFltVT_frm>("TunComFltVT_frm");
    ASSERT_NE(w, nullptr);
    // One value with a decimal, one below the range and one above it. Each is refused with "9300"
    // and keeps the focus, and nothing is written.
    for (const char* bad : {"1.5", "-5", "50001"}) {
        SCOPED_TRACE(bad);
        ui.Clear();
        Answer(1);
        Type(*w->Text1[0], bad);
        Key(*w->Text1[0], Qt::Key_Tab);
        EXPECT_EQ(Shown(), std::vector<std::string>{"9300"});
        EXPECT_TRUE(w->Text1[0]->Widget()->hasFocus());
    }
    EXPECT_TRUE(Writes().empty());
    ui.Clear();
    Type(*w->Text1[0], "250");
    Key(*w->Text1[0], Qt::Key_Return);
    EXPECT_EQ(Writes(), std::vector<int>{21});
    // Cancel does not take back what Enter has already written; 250 stays on both sides.
    Press(*w->Command1[1]);
    EXPECT_EQ(forms::FindLoadedForm("TunComFltVT_frm"), nullptr);
    EXPECT_EQ(Held(21), "250");
    EXPECT_EQ(Value(21), "250");  // the PC side agrees with the amplifier after Cancel
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SwitchingDialogsTest, OnType25TheSpeedModesLeaveOnlyTheSCurveEditable) {
    for (std::int16_t type : {25, 20}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        // Set directly and the same for both types, so the amplifier type alone explains why the
        // first two boxes are locked on type 25.
        ControlModeDigit = 6;
        auto* w = Open<TunComFltVT_frm>("TunComFltVT_frm");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->Text1[0]->Enabled(), type != 25);
        EXPECT_EQ(w->Text1[1]->Enabled(), type != 25);
        EXPECT_TRUE(w->Text1[2]->Enabled());
        EXPECT_FALSE(w->Picture1->ShownPicture().IsNull());
        w->Unload();
    }
}

TEST_F(SwitchingDialogsTest, AMissingDrawingIsReportedOnceAndTheValuesAreStillShownAndKept) {
    Poke(21, u"100");
    Poke(22, u"200");
    Poke(23, u"30");
    ReadItems({21, 22, 23});
    std::filesystem::remove(dataDir / "11g03.bmp");
    Answer(1);
    auto* w = Open<TunComFltVT_frm>("TunComFltVT_frm");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(w->Picture1->ShownPicture().IsNull());
    EXPECT_EQ(w->Text1[1]->Text(), "200");
    // Emptied after loading so that "200" can only come back from the box when OK is pressed;
    // otherwise the value read earlier would satisfy the check even if OK stored nothing.
    app::TuningValue[22].clear();
    Press(*w->Command1[0]);
    EXPECT_EQ(Value(21), "100");
    EXPECT_EQ(Value(22), "200");
    EXPECT_EQ(Value(23), "30");
}

// ---------------------------------------------------------------- with the write window

TEST_F(SwitchingDialogsTest, OkInNormalModeLeavesTheValuesForTheWriteWindowWhichTellsOfTheChange) {
    Poke(16, u"0000");
    ReadGainItems();
    // With the other items read as well, the PC side matches the amplifier for everything listed,
    // and the dialog's edits are the differences the write window finds.
    ReadItems({2, 3, 4, 6, 7, 8, 19, 20, 21, 22, 23, 24, 25});
    host_->check = 1;  // gain switching in use
    PendingChangeNotice = false;
    TunGainSet_frm* w = GainSet();
    ASSERT_NE(w, nullptr);
    Press(*w->Option1[4]);
    Type(*w->Text1[0], "500");
    Type(*w->Text3[1], "20");
    Press(*w->Command1[0]);
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Held(16), "0000");
    ASSERT_TRUE(PendingChangeNotice);
    ui.Clear();
    // Several answers are queued because the write window may ask more than once. The test does
    // not fix the number or order of messages, only that "0090" is among them.
    for (int i = 0; i < 6; ++i) Answer(1);
    auto* writer = Open<TunWtPr_frm>("TunWtPr_frm");
    ASSERT_NE(writer, nullptr);
    Press(*writer->Command1[0]);
    EXPECT_EQ(Held(16), "0004");
    EXPECT_EQ(Held(17), "500");
    EXPECT_EQ(Held(13), "20");
    const std::vector<std::string> shown = Shown();
    EXPECT_NE(std::find(shown.begin(), shown.end(), "0090"), shown.end());
    // The write window uses up the notice that OK left pending, so a later write does not announce
    // the same change again.
    EXPECT_FALSE(PendingChangeNotice);
}

}  // namespace
}  // namespace twr::tuning
