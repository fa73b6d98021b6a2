// The manual and the auto tuning windows as a person uses them, against the simulated type-20
// amplifier on its stepped clock: opened, typed into, stepped, clicked and keyed with real events,
// with a shell that records the menu commands and menu items the windows ask for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/hooks.h"
#include "app/host_link.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "support/window_fixture.h"
#include "tests/tuning/tuning_fixture.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/tuning_state.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// Records the menu commands and the main-menu items the windows ask for.
struct ModeMenuShell : app::MainShell {
    std::vector<std::pair<int, int>> commands;
    std::vector<std::pair<int, int>> items;  // code, flag
    void RunMenuCommand(int column, int row) override { commands.emplace_back(column, row); }
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t&) override {
        items.emplace_back(code, flag);
    }
};

class TuningModeWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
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
        app::SetShell(&shell);
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningModeDigitPos = 4;
        main_ = std::make_unique<QMainWindow>();
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        Poke(2, u"0003");  // manual tuning
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    void TearDown() override {
        WindowFixture::TearDown();
        app::SetShell(nullptr);
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    static int GroupOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][4]); }
    static int NumberOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][1]); }
    void Poke(int item, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(GroupOf(item), NumberOf(item), value.c_str()), S_OK);
    }
    // What the amplifier holds, read over the link.
    static std::string Held(int item) {
        LONG valueType = 0;
        std::string value;
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
        EXPECT_EQ(comm::ReadParameter(row[4], row[1], valueType, value), -1);
        return text::Trim(value);
    }
    std::vector<int> Calls(const std::string& member) { return TuningItemsCalled(*control.Get(), member); }

    template <class W>
    W* Open(const char* name) {
        forms::ShowForm(name);
        QApplication::processEvents();
        return dynamic_cast<W*>(forms::FindLoadedForm(name));
    }
    TunMnul_frm* Manual() { return Open<TunMnul_frm>("TunMnul_frm"); }
    TunAuto_frm* Auto() { return Open<TunAuto_frm>("TunAuto_frm"); }

    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    static void Type(forms::TextBox& box, const std::string& text) {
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
    static void Step(forms::UpDown& spin, bool up) {
        const auto buttons = spin.Widget()->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons[up ? 0 : 1], Qt::LeftButton);
        QApplication::processEvents();
    }

    ModeMenuShell shell;
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

constexpr std::pair<int, int> kTuningItem{6, 2};

TEST_F(TuningModeWindowsTest, TheControlModeDigitDisablesTheManualWindowsRows) {
    struct Case {
        std::int16_t digit;
        bool pg2, all;
    };
    for (const Case c : {Case{2, true, false}, Case{3, true, false}, Case{4, true, true}, Case{0, false, false}}) {
        ControlModeDigit = c.digit;
        // The amplifier's control mode matches, so the read at the first activation keeps it.
        Poke(24, c.digit == 0 ? u"1000" : (u"100" + std::u16string(1, static_cast<char16_t>(u'0' + c.digit))));
        TunMnul_frm* w = Manual();
        ASSERT_NE(w, nullptr) << c.digit;
        EXPECT_EQ(!w->Text8[2]->Enabled(), c.pg2) << c.digit;
        EXPECT_EQ(!w->UpDown1[1]->Enabled(), c.pg2) << c.digit;
        EXPECT_EQ(!w->Label1[2]->Enabled(), c.pg2) << c.digit;
        for (int i : {0, 1, 3, 4}) EXPECT_EQ(!w->Text8[static_cast<std::size_t>(i)]->Enabled(), c.all) << c.digit;
        EXPECT_EQ(!w->UpDown1[3]->Enabled(), c.all) << c.digit;
        EXPECT_EQ(!w->Check1->Enabled(), c.all) << c.digit;
        EXPECT_EQ(!w->Command14->Enabled(), c.all) << c.digit;
        w->Unload();
    }
}

TEST_F(TuningModeWindowsTest, TheAutoWindowsSectionsFollowTheTypeAndTheDigit) {
    Poke(2, u"0001");
    for (std::int16_t type : {20, 22}) {
        app::AmplifierType = type;
        ControlModeDigit = 4;
        TunAuto_frm* w = Auto();
        ASSERT_NE(w, nullptr) << type;
        const bool off = type == 20;
        for (forms::Control* c :
             {static_cast<forms::Control*>(w->Command12.get()), static_cast<forms::Control*>(w->Label14.get()),
              static_cast<forms::Control*>(w->Label9.get()), static_cast<forms::Control*>(w->Command16.get())})
            EXPECT_EQ(!c->Enabled(), off) << type << " " << c->QualifiedName();
        EXPECT_FALSE(w->Command14->Enabled()) << type;  // off on 20 by the digit, on 22 by the type
        w->Unload();
    }
}

TEST_F(TuningModeWindowsTest, TheFirstReadKeepsReplacesOrClosesTheWindow) {
    struct Case {
        const char* window;
        const char16_t* mode;
        bool menu, closed;
    };
    const Case cases[] = {
        {"TunMnul_frm", u"0001", true, false},  {"TunMnul_frm", u"0002", true, false},
        {"TunMnul_frm", u"0003", false, false}, {"TunMnul_frm", u"0000", false, true},
        {"TunAuto_frm", u"0003", true, false},  {"TunAuto_frm", u"0000", false, true},
        {"TunAuto_frm", u"0002", false, false},
    };
    for (const Case& c : cases) {
        Poke(2, c.mode);
        shell.commands.clear();
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(1);
        forms::ShowForm(c.window);
        QApplication::processEvents();
        const std::string what = std::string(c.window) + " " + std::string(c.mode, c.mode + 4);
        const std::vector<std::pair<int, int>> menu =
            c.menu ? std::vector<std::pair<int, int>>{kTuningItem} : std::vector<std::pair<int, int>>{};
        EXPECT_EQ(shell.commands, menu) << what;
        EXPECT_EQ(forms::FindLoadedForm(c.window) == nullptr, c.closed) << what;
        const std::vector<std::string> expected =
            c.closed ? std::vector<std::string>{"0258"} : std::vector<std::string>{};
        EXPECT_EQ(Shown(), expected) << what;
        if (forms::Form* w = forms::FindLoadedForm(c.window)) w->Unload();
    }
}

TEST_F(TuningModeWindowsTest, OpenedOfflineTheWindowsShowTheStoredValuesAndReadNothing) {
    app::IsOnline = false;
    Answer(1);
    TunMnul_frm* m = Manual();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_FALSE(m->Command1->Enabled());
    EXPECT_FALSE(m->Text8[1]->Enabled());
    EXPECT_TRUE(m->Command7->Enabled());
    EXPECT_EQ(m->Text8[1]->Text(), "");
    m->Unload();
    ui.Clear();
    Answer(1);
    TunAuto_frm* a = Auto();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    // Row 2's definition says auto mode 1.
    EXPECT_EQ(a->Command16->ButtonPicture().Image(), forms::LoadPicture(app::DataFolder + "TunAuto_TunOn.BMP").Image());
    EXPECT_FALSE(a->Timer3->Running());
    EXPECT_EQ(a->Label3->Caption(), "----");
    EXPECT_TRUE(Calls("Parameter_GetData2").empty());
}

TEST_F(TuningModeWindowsTest, AGd2RowWithoutAValueTypeClosesTheWindowBeforeAnyOtherRead) {
    // A reserved number of the group: the amplifier answers it without a value type.
    app::TuningParamTable[8][1] = "5";
    TunMnul_frm* w = Manual();
    EXPECT_EQ(w, nullptr);
    EXPECT_EQ(forms::FindLoadedForm("TunMnul_frm"), nullptr);
    EXPECT_EQ(Calls("Parameter_GetData2"), std::vector<int>{8});
}

TEST_F(TuningModeWindowsTest, AnEntryOutOfRangeIsRefusedUnlessTheWindowCloses) {
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    forms::TextBox& pg1 = *w->Text8[1];
    Answer(1);
    Type(pg1, "99999");
    Key(pg1, Qt::Key_Return);
    ASSERT_EQ(Shown(), std::vector<std::string>{"9300"});
    const auto& row = app::TuningParamTable[3];
    EXPECT_EQ(Detail(0, "9300"), row[5] + " : ( " + row[2] + " - " + row[3] + " )");
    EXPECT_TRUE(pg1.Widget()->hasFocus());
    EXPECT_EQ(pg1.SelText(), "99999");
    // Closing never fails on a bad entry.
    ui.Clear();
    Press(*w->Command7);
    EXPECT_EQ(forms::FindLoadedForm("TunMnul_frm"), nullptr);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TuningModeWindowsTest, InContinuousWriteEveryAcceptedEntryIsWrittenAndReadBack) {
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    // Cancel at "0259": continuous write stays off and the button comes back.
    Answer(2);
    Press(*w->Command9);
    EXPECT_EQ(ContinuousWrite, 0);
    EXPECT_TRUE(w->Command9->Enabled());
    EXPECT_TRUE(w->Command8->Enabled());
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(*w->Command9);
    ASSERT_EQ(ContinuousWrite, 1);
    EXPECT_FALSE(w->Command8->Enabled());
    Calls("Parameter_SetData2");
    // By Enter.
    Type(*w->Text8[1], "20");
    Key(*w->Text8[1], Qt::Key_Return);
    EXPECT_EQ(Calls("Parameter_SetData2"), std::vector<int>{3});
    EXPECT_EQ(Held(3), "20");
    // By leaving the box.
    Type(*w->Text8[3], "700");
    Key(*w->Text8[3], Qt::Key_Tab);
    EXPECT_EQ(Calls("Parameter_SetData2"), std::vector<int>{6});
    EXPECT_EQ(Held(6), "700");
    // By a spinner step.
    Step(*w->UpDown1[0], true);
    EXPECT_EQ(Calls("Parameter_SetData2"), std::vector<int>{3});
    EXPECT_EQ(Held(3), "21");
    EXPECT_EQ(w->Text8[1]->Text(), "21");
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0259", "0259"}));
}

TEST_F(TuningModeWindowsTest, AReadBackInAnotherFormKeepsTheFocusInTheBox) {
    // An amplifier whose PG1 has one decimal: "35" written comes back as "35.0".
    std::ifstream in(dataDir / "models" / "type20_std.json");
    std::string description((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string pg1 = R"("symbol": "PG1", "name": "Model loop gain", "valueType": "dec", "init": "28", )"
                            R"("unit": "rad/s", "min": "1", "max": "2000")";
    const std::size_t at = description.find(pg1);
    ASSERT_NE(at, std::string::npos);
    description.replace(at, pg1.size(),
                        R"("symbol": "PG1", "name": "Model loop gain", "valueType": "dec", "decimals": 1, )"
                        R"("init": "28.0", "unit": "rad/s", "min": "1.0", "max": "2000.0")");
    UseModels({description});
    Poke(2, u"0003");
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(*w->Command9);
    ASSERT_EQ(ContinuousWrite, 1);
    ui.Clear();
    Answer(1);
    forms::TextBox& box = *w->Text8[1];
    Type(box, "35");
    Key(box, Qt::Key_Return);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9607"});
    EXPECT_EQ(Held(3), "35.0");
    EXPECT_TRUE(box.Widget()->hasFocus());
}

TEST_F(TuningModeWindowsTest, TheVicSpinnerCrossesOneWithTheItemsDecimals) {
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    forms::TextBox& vic = *w->Text8[4];
    Type(vic, "1.0");
    Key(vic, Qt::Key_Return);
    Step(*w->UpDown1[3], false);
    EXPECT_EQ(vic.Text(), "0.9");
    Type(vic, "0.5");
    Key(vic, Qt::Key_Return);
    Step(*w->UpDown1[3], true);
    EXPECT_EQ(vic.Text(), "0.6");
    Type(vic, "0.1");
    Key(vic, Qt::Key_Return);
    Step(*w->UpDown1[3], false);
    EXPECT_EQ(vic.Text(), "0.1");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TuningModeWindowsTest, TheModeButtonSwitchesAutoModesAndAnUndoneSwitchRestoresTheMode) {
    Poke(2, u"0001");
    TuningWindowMode = 1;
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->Text8->Visible());
    Press(*w->Command16);
    EXPECT_EQ(app::TuningValue[2], "0002");
    EXPECT_EQ(TuningWindowMode, 2);
    EXPECT_TRUE(w->Text8->Visible());
    EXPECT_EQ(Held(2), "0001");  // not in continuous-write mode: nothing written
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(*w->Command9);
    ASSERT_EQ(ContinuousWrite, 1);
    // Written at once.
    Press(*w->Command16);
    EXPECT_EQ(Held(2), "0001");
    EXPECT_EQ(app::TuningValue[2], "0001");
    EXPECT_EQ(w->Command9->BackColor(), 0x0000FF);
    // The amplifier keeps its own mode: the read-back differs and the switch is undone.
    ASSERT_EQ(control->KeepOwnValue(GroupOf(2), NumberOf(2), 1), S_OK);
    ui.Clear();
    Answer(1);
    Press(*w->Command16);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9607"});
    EXPECT_EQ(app::TuningValue[2], "0001");
    EXPECT_EQ(TuningWindowMode, 1);
}

TEST_F(TuningModeWindowsTest, AMissingModePictureIsReportedAndTheLinkStays) {
    Poke(2, u"0001");
    std::filesystem::remove(std::filesystem::path(app::DataFolder) / "TunAuto_TunOn.BMP");
    for (int i = 0; i < 4; ++i) Answer(1);
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().front(), "0039");
    EXPECT_TRUE(app::IsOnline);
    EXPECT_TRUE(w->Command1->Enabled());
}

TEST_F(TuningModeWindowsTest, TheKeyChordRevealsTheHiddenButtons) {
    for (std::int16_t type : {20, 11}) {
        app::AmplifierType = type;
        TunMnul_frm* w = Manual();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->Command17->Visible());
        Key(*w->Text8[0], Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier | Qt::ShiftModifier);
        EXPECT_TRUE(w->Command17->Visible()) << type;
        EXPECT_EQ(w->Check1->Visible(), type == 11);
        EXPECT_EQ(w->Command2->Visible(), type == 11);
        w->Unload();
    }
}

TEST_F(TuningModeWindowsTest, InHostModeOneTheWindowLocksTheMenusWhileItIsOpen) {
    // Offline: the host's station words are not this window's business; an offline window is
    // no edit window of the host.
    app::IsOnline = false;
    app::HostStartMode = 1;
    const std::int32_t before = app::HostEditWindowCount;
    Answer(1);
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(app::HostEditWindowCount, before);
    EXPECT_EQ(shell.items, (std::vector<std::pair<int, int>>{{9, 0}, {10, 0}, {12, 0}}));
    EXPECT_FALSE(w->Command9->Enabled());
    EXPECT_FALSE(w->Command18->Enabled());
    w->Unload();
    EXPECT_EQ(app::HostEditWindowCount, before);
    EXPECT_EQ(shell.items, (std::vector<std::pair<int, int>>{{9, 0}, {10, 0}, {12, 0}, {9, -1}, {10, -1}, {12, -1}}));
}

TEST_F(TuningModeWindowsTest, ABoxWithACommaHidesItsSpinner) {
    TunMnul_frm* w = Manual();
    ASSERT_NE(w, nullptr);
    w->Text8[3]->SetText("1,5");
    // Another window comes forward, then the tuning window again.
    forms::Form other("other_frm", forms::FormKind::MdiChild);
    other.Show();
    QApplication::processEvents();
    w->Activate();
    QApplication::processEvents();
    EXPECT_FALSE(w->UpDown1[2]->Visible());
    EXPECT_TRUE(w->UpDown1[0]->Visible());
}

// The auto window's live part: the response steps, the load-inertia refresh, the filter state
// display and the automatic filter, which starts the amplifier's own adaptive filter tuning.
class AutoWindowLiveTest : public TuningModeWindowsTest {
protected:
    void SetUp() override {
        TuningModeWindowsTest::SetUp();
        Poke(2, u"0001");  // auto mode 1
        Poke(24, u"1000");
        Poke(29, u"0000");
        Poke(9, u"4500");
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetClock(1, 0), S_OK);  // amplifier time moves only when told
    }
    // Opens the window and switches continuous-write mode on (the tuning set written first).
    TunAuto_frm* OpenInContinuousWrite() {
        TunAuto_frm* w = Auto();
        if (!w) return nullptr;
        for (int i = 0; i < 4; ++i) Answer(1);
        Press(*w->Command9);
        ui.Clear();
        return ContinuousWrite == 1 ? w : nullptr;
    }
};

TEST_F(AutoWindowLiveTest, TheResponseStepsWithinTheTypesLevelsAndReachesTheAmplifierOnlyInContinuousWrite) {
    Poke(25, u"31");
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    Press(*w->Command13);
    EXPECT_EQ(ResponseLevel, 32);
    EXPECT_EQ(app::TuningValue[25], "32");
    EXPECT_EQ(Held(25), "31");  // stepped in the window only
    Press(*w->Command13);
    EXPECT_EQ(ResponseLevel, 32);  // the type's highest level
    for (int i = 0; i < 4; ++i) Answer(1);
    Press(*w->Command9);
    ASSERT_EQ(ContinuousWrite, 1);
    ui.Clear();
    Press(*w->Command12);
    EXPECT_EQ(ResponseLevel, 31);
    EXPECT_EQ(Held(25), "31");
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w->Command12->Enabled());  // no offline display: the filter items were read
    EXPECT_EQ(app::TuningValue[29], "0000");
}

TEST_F(AutoWindowLiveTest, AnUpStepWithTheAutomaticFilterStartsTheAmplifiersFilterTuningAndWatchesItsEnd) {
    // A weakly damped high resonance the speed loop rings at while the motor moves.
    ASSERT_EQ(control->SetMachineResonance(2000.0, 0.004), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    Poke(25, u"10");
    TunAuto_frm* w = OpenInContinuousWrite();
    ASSERT_NE(w, nullptr);
    Press(*w->chkAutoFlt);
    ASSERT_EQ(w->chkAutoFlt->Value(), 1);
    EXPECT_TRUE(Shown().empty());  // continuous write on: no notice
    // A refused start changes nothing.
    Answer(2);
    Press(*w->Command13);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9715"});
    EXPECT_EQ(ResponseLevel, 10);
    EXPECT_EQ(Held(29), "0000");
    EXPECT_FALSE(w->Timer2->Running());
    // Confirmed: the amplifier tunes its filter and the response goes up.
    ui.Clear();
    Answer(1);
    Press(*w->Command13);
    EXPECT_EQ(Held(29), "0001");
    EXPECT_EQ(Held(25), "11");
    EXPECT_EQ(w->Timer2->Interval(), 50);
    ASSERT_TRUE(w->Timer2->Enabled());
    w->Timer2->Fire();
    EXPECT_TRUE(w->Timer2->Enabled());  // still tuning
    ASSERT_EQ(control->AdvanceClock(3000.0), S_OK);
    w->Timer2->Fire();
    EXPECT_FALSE(w->Timer2->Enabled());
    EXPECT_EQ(app::TuningValue[29], "0002");
    EXPECT_NEAR(std::stod(app::TuningValue[9]), 2000.0, 100.0);  // at the machine's ringing
    // The display shows the manual mode with the found notch.
    w->Timer3->Fire();
    EXPECT_EQ(w->Label4->Caption(), w->texts[26]);
    EXPECT_EQ(w->lblNhDsp->Caption(), app::TuningValue[9]);
    // A run stopped by servo-off ends in the filter-off mode.
    ui.Clear();
    Answer(1);
    Press(*w->Command13);
    ASSERT_EQ(Held(29), "0001");
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    w->Timer2->Fire();
    EXPECT_FALSE(w->Timer2->Enabled());
    EXPECT_EQ(app::TuningValue[29], "0000");
    EXPECT_TRUE(w->IsLoaded());
}

// The shipped machine as it is (no resonance set by hand): at a raised response it rings, and one
// automatic filter run from the window puts notch 1 near its coupling's resonance (600 Hz), where
// the ring stops.
TEST_F(AutoWindowLiveTest, OnTheShippedMachineTheAutomaticFilterFindsTheResonanceOfARaisedResponse) {
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    Poke(25, u"24");
    TunAuto_frm* w = OpenInContinuousWrite();
    ASSERT_NE(w, nullptr);
    Press(*w->chkAutoFlt);
    Answer(1);
    Press(*w->Command13);
    ASSERT_EQ(Held(25), "25");
    ASSERT_EQ(Held(29), "0001");
    for (int i = 0; i < 50 && w->Timer2->Enabled(); ++i) {
        ASSERT_EQ(control->AdvanceClock(100.0), S_OK);
        w->Timer2->Fire();
    }
    EXPECT_FALSE(w->Timer2->Enabled());
    EXPECT_EQ(app::TuningValue[29], "0002");
    const double nh1 = std::stod(app::TuningValue[9]);
    EXPECT_GT(nh1, 560.0);
    EXPECT_LT(nh1, 640.0);
}

// Type 25 reports three characters for the filter tuning mode: the watch ends at its last one.
TEST_F(AutoWindowLiveTest, TheFilterWatchOfType25EndsAtTheLastCharacter) {
    ASSERT_EQ(control->SelectModel(25), S_OK);
    app::AmplifierType = 25;
    params::ResetParamDefinitions();
    params::LoadSeriesParamTables();
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Poke(29, u"011");
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    ui.Clear();
    w->Timer2->SetInterval(50);
    w->Timer2->SetEnabled(true);
    w->Timer2->Fire();
    EXPECT_TRUE(w->Timer2->Enabled());  // still tuning
    Poke(29, u"012");
    w->Timer2->Fire();
    EXPECT_FALSE(w->Timer2->Enabled());
    EXPECT_EQ(app::TuningValue[29], "012");
    EXPECT_TRUE(w->IsLoaded());
}

// Outside continuous write a complete write that raised the response arms the automatic filter;
// the next display tick asks once, and starts the tuning or says why it did not.
TEST_F(AutoWindowLiveTest, AnArmedWriteStartsTheFilterTuningAtTheNextTickOnce) {
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    w->chkAutoFlt->SetValueQuiet(1);
    w->AutoFilterArmed = true;
    w->AutoFilterStarted = false;
    TuningWriteDone = true;
    ui.Clear();
    Answer(2);  // Cancel at the confirmation
    Answer(1);
    w->Timer3->Fire();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9715", "0361"}));
    EXPECT_TRUE(w->AutoFilterStarted);
    ui.Clear();
    w->Timer3->Fire();
    EXPECT_TRUE(Shown().empty());  // not asked again for that write
    EXPECT_EQ(Held(29), "0000");
    w->AutoFilterStarted = false;  // armed again by the next write
    Answer(1);
    w->Timer3->Fire();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9715"});
    EXPECT_EQ(Held(29), "0001");
    EXPECT_TRUE(w->Timer2->Enabled());
    EXPECT_EQ(w->Label4->Caption(), w->texts[25]);
}

TEST_F(AutoWindowLiveTest, TheFilterStateDisplayFollowsTheAmplifier) {
    struct Case {
        const char16_t *mode, *depth;
        std::size_t label, depthText;
        forms::VbColor color;
    };
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    for (const Case& c : {Case{u"0000", u"0000", 24, 33, 0xFFFFC0}, Case{u"0001", u"0020", 25, 35, 0x80FFFF},
                          Case{u"0002", u"0030", 26, 36, 0xFFC0FF}}) {
        Poke(29, c.mode);
        Poke(26, c.depth);
        Poke(9, u"1200");
        w->Timer3->Fire();
        EXPECT_EQ(w->Label4->Caption(), w->texts[c.label]);
        EXPECT_EQ(w->Label4->BackColor(), c.color);
        EXPECT_EQ(w->lblNhqDsp->Caption(), w->texts[c.depthText]);
        EXPECT_EQ(w->lblNhDsp->Caption(), "1200");
    }
}

// A notch depth code reads the same in the auto tuning window (the value and its unit label) as
// in the notch filter dialog's list, and means what the amplifier makes of it: codes 0 to 3 are
// -40, -14, -8 and -4 dB.
TEST_F(AutoWindowLiveTest, EveryNotchDepthCodeReadsTheSameInTheAutoWindowAndTheNotchDialog) {
    const double amplifierDb[] = {-40, -14, -8, -4};
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    const auto noBlanks = [](std::string s) {
        std::erase(s, ' ');
        return s;
    };
    for (int code = 0; code < 4; ++code) {
        SCOPED_TRACE(code);
        Poke(26, std::u16string(u"00") + static_cast<char16_t>(u'0' + code) + u"0");
        w->Timer3->Fire();
        const std::string shown = w->lblNhqDsp->Caption() + " " + w->lbldB->Caption();
        EXPECT_EQ(vb::Val(shown), amplifierDb[code]) << shown;
        forms::ShowForm("TunFltrMnul_frm");
        QApplication::processEvents();
        forms::Form* dialog = forms::FindLoadedForm("TunFltrMnul_frm");
        ASSERT_NE(dialog, nullptr);
        auto* list = dynamic_cast<forms::ComboBox*>(dialog->FindControl("Combo1", 0));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(noBlanks(shown), noBlanks(list->Text()));
        dialog->Unload();
    }
}

TEST_F(AutoWindowLiveTest, TheInertiaRefreshRunsBetweenItsButtons) {
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    Press(*w->Command3);
    EXPECT_FALSE(w->Command3->Enabled());
    EXPECT_EQ(w->Timer1->Interval(), 1000);
    EXPECT_TRUE(w->Timer1->Enabled());
    Poke(8, u"12.5");
    w->Timer1->Fire();
    EXPECT_EQ(w->Label3->Caption(), "12.5");
    EXPECT_EQ(app::TuningValue[8], "12.5");
    Press(*w->Command4);
    EXPECT_TRUE(w->Command3->Enabled());
    EXPECT_EQ(w->Timer1->Interval(), 0);
    // The switch to auto mode 2 stops it as well.
    Press(*w->Command3);
    Press(*w->Command16);
    EXPECT_EQ(w->Timer1->Interval(), 0);
}

// The amplifier that keeps its own filter mode: a start it did not take says the adaptive tuning
// did not start ("0361") and the step goes on; the filter off it did not take is a plain
// read-back difference ("9607").
TEST_F(AutoWindowLiveTest, AModeTheAmplifierDidNotTakeIsReportedByItsKind) {
    Poke(25, u"10");
    TunAuto_frm* w = OpenInContinuousWrite();
    ASSERT_NE(w, nullptr);
    Press(*w->chkAutoFlt);
    ASSERT_EQ(control->KeepOwnValue(GroupOf(29), NumberOf(29), 1), S_OK);
    Answer(1);  // "9715": start
    Answer(1);  // "0361"
    Press(*w->Command13);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9715", "0361"}));
    EXPECT_EQ(Held(29), "0000");
    EXPECT_EQ(app::TuningValue[29], "0000");
    EXPECT_EQ(Held(25), "11");  // treated as started: the step goes on
    Poke(29, u"0002");
    ui.Clear();
    Answer(1);  // "0376"
    Answer(1);  // "9607"
    Press(*w->Command19);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0376", "9607"}));
    EXPECT_EQ(Held(29), "0002");
}

TEST_F(AutoWindowLiveTest, TheFilterOffButtonAsksAndTheAutomaticBoxWarnsOutsideContinuousWrite) {
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Poke(29, u"0002");
    TunAuto_frm* w = Auto();
    ASSERT_NE(w, nullptr);
    Answer(2);
    Press(*w->Command19);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0376"});
    EXPECT_EQ(Held(29), "0002");
    ui.Clear();
    Answer(1);
    Press(*w->Command19);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0376"});
    EXPECT_EQ(Held(29), "0000");
    ui.Clear();
    Answer(1);
    Press(*w->chkAutoFlt);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0379"});
    ui.Clear();
    Press(*w->chkAutoFlt);  // unticked: nothing
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace twr::tuning
