// The sampling interval dialog of the auto tuning window as a person uses it (an interval picked
// or typed, Enter, OK and Cancel, under a "." and a "," decimal symbol), the overshoot
// compensation dialog's slider moved with the keys against the simulated amplifier, and the graph
// tuning pane shown for a recording's tuning values.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "support/shown_messages.h"
#include "support/window_fixture.h"
#include "tests/tuning/gui/layout_findings.h"
#include "tests/tuning/gui/mdi_main_window.h"
#include "tests/tuning/tuning_fixture.h"
#include "tuning/gui/graph2tune_frm.h"
#include "tuning/gui/tungain_frm.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/tunmcn_frm.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// Opens each window by its form name through the form registry, drives it with Qt mouse and key
// events, and reads the outcome back from shared program state, the simulated amplifier and the
// list of messages shown. This base fixture prepares the link, the tables and a main window that
// must exist before a form is shown. The two fixtures derived from it run its SetUp first and then
// add their own state: a host tuning window with a known compensation value, or the recording data
// the pane displays. Much of that state is global, so the tear-downs put back what a later test
// could trip over.
class TuningSmallDialogsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        text::SetLocaleDecimalSymbol(".");
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        // The hook answers -1, the value the loaders below also return on success, so loading the
        // model tables does not depend on the point-table code.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        // Drops anything the table loading left in the message record, so that Shown() reports
        // only what the test itself causes.
        ui.Clear();
        Wire();
        TuningModeCodes = {1, 2, 3, 3, 0};
        TuningModeDigitPos = 4;
        main_ = std::make_unique<test::MdiMainWindow>();
    }
    // The base tear-down runs while the main window still exists. The decimal symbol is global, so
    // it is reset here to keep the comma of one test from outliving it.
    void TearDown() override {
        WindowFixture::TearDown();
        main_.reset();
        text::ResetDecimalSymbolState();
    }

    // Returns null both when the form is no longer loaded after being shown and when the name
    // belongs to a form of another class, so callers assert on the pointer before using it. The
    // caller does not own the form.
    template <class W>
    W* Open(const char* name) {
        forms::ShowForm(name);
        QApplication::processEvents();
        return dynamic_cast<W*>(forms::FindLoadedForm(name));
    }
    TunGain_frm* Interval() { return Open<TunGain_frm>("TunGain_frm"); }

    // The click goes to the centre of the control's own widget, and pending events are run
    // afterwards so that whatever the click posted is finished when the caller checks.
    static void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    // Replaces the whole entry as a user would: everything is selected first, so with "5" in the
    // box, typing "64.99" leaves "64.99" and not "64.995".
    static void Type(forms::ComboBox& box, const std::string& text) {
        box.SetFocus();
        QApplication::processEvents();
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        // An empty string has no keys to type and would leave the old text standing, so the
        // selection is removed with Delete instead.
        if (text.empty())
            QTest::keyClick(box.Widget(), Qt::Key_Delete);
        else
            QTest::keyClicks(box.Widget(), QString::fromStdString(text));
        QApplication::processEvents();
    }
    // The messages come back as their number texts, such as "0014", in a list that is empty when
    // nothing was shown.
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, app::DataFolder); }

    std::unique_ptr<test::MdiMainWindow> main_;
};

// ---------------------------------------------------------------- sampling interval

TEST_F(TuningSmallDialogsTest, TheIntervalDialogShowsItsTextsListAndTheIntervalInUse) {
    // A whole interval is displayed without decimals: 5.0 has to appear as "5", which is also how
    // the list spells it.
    InertiaReadInterval = 5.0F;
    TunGain_frm* w = Interval();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Sampling interval");
    EXPECT_EQ(w->Label1[1]->Caption(), "Inertia ratio read every");
    EXPECT_EQ(w->Label1[3]->Caption(), "s");
    EXPECT_EQ(w->Command1->Caption(), app::CommonButtonTexts[1]);
    EXPECT_EQ(w->Command2->Caption(), app::CommonButtonTexts[2]);
    EXPECT_EQ(w->Top(), 0);
    EXPECT_EQ(w->Left(), 0);
    EXPECT_EQ(w->Combo2->Text(), "5");
    // The entries are gathered first so that one comparison covers their number, order and
    // spelling, and a failure prints the complete list.
    std::vector<std::string> list;
    for (int i = 0; i < w->Combo2->ListCount(); ++i) list.push_back(w->Combo2->List(i));
    EXPECT_EQ(list, (std::vector<std::string>{"0.2", "0.5", "1", "2", "5", "10"}));
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
}

TEST_F(TuningSmallDialogsTest, OkStoresAPlainIntervalCutToOneDecimalAndRefusesTheRest) {
    // One typed text and the interval it should leave behind. Zero can mark a refusal because it
    // is itself not an accepted interval.
    struct Case {
        const char* typed;
        float stored;  // 0: refused
    };
    // 64.99 gives 64.9, where rounding would give 65.0, so digits are cut off. 0.04 is cut to 0.0
    // and then refused like 0. The limit lies between 64.99, which is taken, and 65, which is not.
    // "1E1" and "1D1" would be 10 as exponents and "&H10" would be 16, both within the range, so
    // they are refused for their notation.
    const Case cases[] = {{"64.99", 64.9F}, {"0.25", 0.2F}, {"2", 2.0F}, {"0", 0},   {"-1", 0},   {"65", 0}, {"100", 0},
                          {"1E1", 0},       {"1D1", 0},     {"&H10", 0}, {"abc", 0}, {"0.04", 0}, {"", 0}};
    for (const Case& c : cases) {
        // No case stores 1, so finding 1.0 afterwards proves that a refused entry left the
        // interval alone.
        InertiaReadInterval = 1.0F;
        ui.Clear();
        TunGain_frm* w = Interval();
        ASSERT_NE(w, nullptr) << c.typed;
        Type(*w->Combo2, c.typed);
        // A refusal puts up a message that needs a button, so the answer has to be ready before OK
        // is pressed. Accepted entries get none because they must show nothing.
        if (c.stored == 0) Answer(1);
        Press(*w->Command1);
        if (c.stored > 0) {
            EXPECT_FLOAT_EQ(InertiaReadInterval, c.stored) << c.typed;
            EXPECT_TRUE(Shown().empty()) << c.typed;
            EXPECT_EQ(forms::FindLoadedForm("TunGain_frm"), nullptr) << c.typed;
        } else {
            EXPECT_FLOAT_EQ(InertiaReadInterval, 1.0F) << c.typed;
            EXPECT_EQ(Shown(), std::vector<std::string>{"0014"}) << c.typed;
            // Comparing with the same pointer shows that the dialog stayed open, not just that one
            // of that name is loaded.
            ASSERT_EQ(forms::FindLoadedForm("TunGain_frm"), w) << c.typed;
            // After a refusal the complete text is selected, so the next key replaces it. For the
            // empty entry both sides are 0.
            EXPECT_EQ(w->Combo2->SelLength(), static_cast<int>(w->Combo2->Text().size())) << c.typed;
            EXPECT_TRUE(w->Combo2->Widget()->hasFocus()) << c.typed;
            // The refused dialog is still open; closing it lets the next case start from a newly
            // loaded one.
            w->Unload();
        }
    }
}

TEST_F(TuningSmallDialogsTest, UnderACommaLocaleTheListAndTheEntryUseTheComma) {
    // The symbol is changed before the dialog opens, because the list is expected to carry the
    // comma from the start.
    text::SetLocaleDecimalSymbol(",");
    TunGain_frm* w = Interval();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Combo2->List(0), "0,2");
    EXPECT_EQ(w->Combo2->List(1), "0,5");
    Type(*w->Combo2, "0,5");
    Press(*w->Command1);
    // The comma is only a matter of display and entry: "0,5" is stored as the number 0.5.
    EXPECT_FLOAT_EQ(InertiaReadInterval, 0.5F);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TuningSmallDialogsTest, EnterCutsTheTextAndCancelStoresNothing) {
    InertiaReadInterval = 2.0F;
    TunGain_frm* w = Interval();
    ASSERT_NE(w, nullptr);
    Type(*w->Combo2, "12.345");
    // Enter only tidies the text, cutting 12.345 to 12.3. The dialog stays open and the stored
    // interval remains 2 until OK is pressed.
    QTest::keyClick(w->Combo2->Widget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(w->Combo2->Text(), "12.3");
    EXPECT_FLOAT_EQ(InertiaReadInterval, 2.0F);
    ASSERT_EQ(forms::FindLoadedForm("TunGain_frm"), w);
    Press(*w->Command2);
    EXPECT_EQ(forms::FindLoadedForm("TunGain_frm"), nullptr);
    EXPECT_FLOAT_EQ(InertiaReadInterval, 2.0F);
}

TEST_F(TuningSmallDialogsTest, TheAutoWindowsButtonOpensTheDialogWithTheIntervalItSet) {
    // A starting value other than the expected one: the "1" found in the dialog later cannot be a
    // leftover of this 5.
    InertiaReadInterval = 5.0F;
    // Column 4 of a parameter row holds the group and column 1 the number within it. The value is
    // placed in the amplifier before the auto window opens, so the window meets it while loading.
    ASSERT_EQ(
        control->PokeParameter(std::stoi(app::TuningParamTable[2][4]), std::stoi(app::TuningParamTable[2][1]), u"0001"),
        S_OK);
    auto* a = Open<TunAuto_frm>("TunAuto_frm");
    ASSERT_NE(a, nullptr);
    // A click on a disabled button would do nothing and the missing dialog would then look like an
    // opening failure, so the button's state is checked first.
    ASSERT_TRUE(a->Command6->Enabled());
    Press(*a->Command6);
    auto* w = dynamic_cast<TunGain_frm*>(forms::FindLoadedForm("TunGain_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Combo2->Text(), "1");
    // The interval dialog counts as one of the tuning sub-windows and closes along with them.
    UnloadTuningSubWindows();
    EXPECT_EQ(forms::FindLoadedForm("TunGain_frm"), nullptr);
}

// ---------------------------------------------------------------- overshoot compensation

// The tuning window the dialog opens below.
class SmallDialogHostWindow final : public forms::Form, public TuningWindowHost {
public:
    // It carries the form name of the manual tuning window and has a real size, while most of the
    // host calls it receives are ignored.
    SmallDialogHostWindow() : Form("TunMnul_frm", forms::FormKind::MdiChild) { Move(0, 0, 6000, 3000); }
    // Counts the requests for the offline display, so a test can tell one request from none or
    // several.
    int offline = 0;
    // The qualified call reaches the form's own name; an unqualified one would call this override
    // again without end.
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string&) override {}
    void SetWriteButtonEnabled(bool) override {}
    void SetContinuousWriteButtonColor(std::int32_t) override {}
    void ShowOfflineDisplay() override { ++offline; }
    std::int16_t GainSwitchingCheck() const override { return 0; }
    void SetMonitorTimer(bool, int) override {}
    int WindowHeight() const override { return Height(); }
};

// Starts each test with a registered host window and a compensation of 40 on both the amplifier
// and the PC side, so a later difference tells which side a slider move reached.
class OvershootDialogTest : public TuningSmallDialogsTest {
protected:
    // The base part comes first because the host window is an MDI child and needs the main window
    // created there.
    void SetUp() override {
        TuningSmallDialogsTest::SetUp();
        TuningWindowMode = 3;
        host_ = std::make_unique<SmallDialogHostWindow>();
        host_->Show();
        SetTuningHost(host_.get());
        const auto& row = app::TuningParamTable[TunMcn_frm::kItem];
        ASSERT_EQ(control->PokeParameter(std::stoi(row[4]), std::stoi(row[1]), u"40"), S_OK);
        app::TuningValue[TunMcn_frm::kItem] = "40";
        // The log is emptied as the last step of the preparation, so Writes() lists only calls
        // made during the test.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    // The host is deregistered before its window is destroyed, so the tuning code never keeps a
    // pointer to a deleted host. ContinuousWrite is global and would otherwise carry over into the
    // next test.
    void TearDown() override {
        TuningSmallDialogsTest::TearDown();
        SetTuningHost(nullptr);
        host_.reset();
        ContinuousWrite = 0;
    }
    TunMcn_frm* Dialog() {
        forms::ShowForm("TunMcn_frm");
        QApplication::processEvents();
        return dynamic_cast<TunMcn_frm*>(forms::FindLoadedForm("TunMcn_frm"));
    }
    // Reads through the program's normal parameter path, so the answer comes from whichever
    // connection is current: the amplifier while online, the offline instance after a failed
    // write. It uses EXPECT because ASSERT cannot be used in a function that returns a value.
    static std::string Held() {
        LONG valueType = 0;
        std::string value;
        const auto& row = app::TuningParamTable[TunMcn_frm::kItem];
        EXPECT_EQ(comm::ReadParameter(row[4], row[1], valueType, value), -1);
        return text::Trim(value);
    }
    // One entry per logged write call, in call order, given as the tuning item it addressed.
    std::vector<int> Writes() { return TuningItemsCalled(*control.Get(), "Parameter_SetData2"); }
    // Presses a single key on the slider. Events are run after the focus change and again after
    // the key, so a write or a close caused by the move has happened on return.
    static void Step(TunMcn_frm& w, Qt::Key key) {
        w.Slider1->SetFocus();
        QApplication::processEvents();
        QTest::keyClick(w.Slider1->Widget(), key);
        QApplication::processEvents();
    }
    static const std::string& Value() { return app::TuningValue[TunMcn_frm::kItem]; }

    std::unique_ptr<SmallDialogHostWindow> host_;
};

TEST_F(OvershootDialogTest, LoadingShowsTheDefinitionsRangeAndTheValueAndWritesNothing) {
    // The mode is switched on before loading on purpose: placing the slider at 40 must not be
    // mistaken for a user's move and written.
    ContinuousWrite = 1;
    TunMcn_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    std::string minimum, maximum, initial;
    std::int16_t base = 0;
    const auto& row = app::TuningParamTable[TunMcn_frm::kItem];
    // The expected limits are read from the parameter definition, so the test follows the table
    // rather than fixed numbers.
    ASSERT_EQ(params::ReadParameterDefinition(row[4], row[1], minimum, maximum, initial, base), -1);
    EXPECT_EQ(w->Slider1->Min(), std::stoi(minimum));
    EXPECT_EQ(w->Slider1->Max(), std::stoi(maximum));
    // The tests below step from 40 to 60 and down to 20, which needs room for several steps of 20.
    EXPECT_GE(w->Slider1->Max() - w->Slider1->Min(), 60);
    EXPECT_EQ(w->Slider1->SmallChange(), 20);
    EXPECT_EQ(w->Slider1->LargeChange(), 20);
    EXPECT_EQ(w->Slider1->TickFrequency(), 20);
    EXPECT_EQ(w->Slider1->Value(), 40);
    EXPECT_EQ(w->Label4->Caption(), "40");
    EXPECT_EQ(w->Caption(), "Overshoot compensation");
    EXPECT_EQ(w->Label1[0]->Caption(), "Overshoot compensation (" + row[5] + ":" + row[6] + ")");
    EXPECT_TRUE(w->Label2->Visible());
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
}

TEST_F(OvershootDialogTest, WithoutContinuousWriteOnlyOkKeepsTheMovedValue) {
    // Button 0 is OK and button 1 is Cancel. Both passes make the same move, so only the button
    // can explain a different result.
    for (int button : {0, 1}) {
        // The OK pass leaves "60" in the table, so the value is put back before the Cancel pass.
        app::TuningValue[TunMcn_frm::kItem] = "40";
        TunMcn_frm* w = Dialog();
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->Label2->Visible());
        Step(*w, Qt::Key_Right);
        EXPECT_EQ(w->Label4->Caption(), "60");
        // The label already shows 40 + 20 = 60, but the table keeps 40 until OK is pressed.
        EXPECT_EQ(Value(), "40");
        QTest::mouseClick(w->Command1[static_cast<std::size_t>(button)]->Widget(), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(forms::FindLoadedForm("TunMcn_frm"), nullptr);
        EXPECT_EQ(Value(), button == 0 ? "60" : "40");
    }
    // Even OK changes only the PC side in this mode: nothing is written and the amplifier still
    // holds 40.
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Held(), "40");
}

TEST_F(OvershootDialogTest, InContinuousWriteEachMoveIsWrittenAndAFailedWriteCloses) {
    ContinuousWrite = 1;
    TunMcn_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    Step(*w, Qt::Key_Right);
    EXPECT_EQ(Held(), "60");
    EXPECT_EQ(Value(), "60");
    // From 60 the two steps go through 40 to 20. Each is a write of its own, which makes three
    // with the first move.
    Step(*w, Qt::Key_Left);
    Step(*w, Qt::Key_Left);
    EXPECT_EQ(Held(), "20");
    EXPECT_EQ(Value(), "20");
    EXPECT_EQ(Writes(), (std::vector<int>{TunMcn_frm::kItem, TunMcn_frm::kItem, TunMcn_frm::kItem}));
    EXPECT_TRUE(Shown().empty());
    // The refusal is set for this one move and lifted right after it, so the checks that follow
    // can talk to the amplifier again.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kRefused), S_OK);
    Answer(1);
    Step(*w, Qt::Key_Right);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    EXPECT_EQ(Shown().size(), 1u);
    EXPECT_EQ(host_->offline, 1);
    // The dialog closed itself after the failed write, so its pointer must not be used from here
    // on.
    EXPECT_EQ(forms::FindLoadedForm("TunMcn_frm"), nullptr);
    EXPECT_EQ(Value(), "40");  // the PC side follows the move even when the amplifier refused it
    // The refused write took the program offline: a read now reaches the offline instance, which
    // holds the definition's initial value; the amplifier itself kept the last value it took.
    EXPECT_FALSE(app::IsOnline);
    EXPECT_EQ(Held(), "0");
    // The test restores the link by hand: the flag and the selected connection both have to change
    // back before a read reaches the amplifier again.
    app::IsOnline = true;
    comm::SelectCurrentConnection();
    EXPECT_EQ(Held(), "20");
}

// The compensation written from the slider acts on the simulated machine: the gain-search
// measurement of the same move overshoots less after the slider went to its maximum, and as
// before once it is back at 0.
TEST_F(OvershootDialogTest, TheWrittenCompensationReducesTheNextMovesOvershoot) {
    ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetLoadRatio(2), S_OK);
    ASSERT_EQ(control->SetMoveProfile(200000, 1000, 50, 2000), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(comm::WriteParameter("0", {"8"}, {"0003"}, 1), -1);  // manual tuning: the gains as written
    ASSERT_EQ(comm::WriteParameter("1", {"7"}, {"100"}, 1), -1);   // a model loop faster than the position loop
    const auto& row = app::TuningParamTable[TunMcn_frm::kItem];
    // Replaces the 40 from SetUp with 0 on the amplifier and then in the PC table, so the first
    // measurement runs without compensation and the dialog opens at 0.
    ASSERT_EQ(comm::WriteParameter(row[4], {row[1]}, {"0"}, 1), -1);
    app::TuningValue[TunMcn_frm::kItem] = "0";
    // Sends a single command and returns its reply text. A failure is reported with the command
    // and data number, since many calls share this one line.
    auto raw = [](const char* command, const char* dataNo, const std::string& send, LONG outSize) {
        std::string reply;
        EXPECT_EQ(comm::device::Generic_CommandData(comm::CurrentComm.Get(), command, dataNo,
                                                    static_cast<LONG>(send.size()), send, outSize, reply),
                  -1)
            << command << dataNo;
        return reply;
    };
    // Runs one complete measurement: the settings go out first, then the start command with its
    // guard word, then the motion is restarted and the clock driven until the search reports its
    // end.
    auto overshoot = [&] {
        raw("AC", "01", "0002", 0);
        raw("AC", "02", "0C80", 0);
        raw("AC", "03", "01F4", 0);
        raw("AC", "00", comm::CommandGuardWord(), 0);
        EXPECT_EQ(control->RestartMotion(), S_OK);
        // The simulated time moves only when the clock is advanced. The limit of 400 rounds turns
        // a search that never ends into a failure on the next line instead of a hang.
        for (int i = 0; i < 400 && raw("2C", "00", "", 4) != "0000"; ++i) control->AdvanceClock(10);
        EXPECT_EQ(raw("2C", "00", "", 4), "0000");
        // The reply is hexadecimal text read as a signed 16-bit number, so "000F" gives 15 and
        // "FFFF" gives -1.
        return static_cast<std::int16_t>(std::stoul(raw("2C", "13", "", 4), nullptr, 16));
    };
    const int without = overshoot();
    ContinuousWrite = 1;
    TunMcn_frm* w = Dialog();
    ASSERT_NE(w, nullptr);
    // End takes the slider to its maximum in one move, and continuous-write mode sends that value
    // at once; the read-back confirms it before measuring.
    Step(*w, Qt::Key_End);
    ASSERT_EQ(Held(), std::to_string(w->Slider1->Max()));
    const int with = overshoot();
    Step(*w, Qt::Key_Home);
    ASSERT_EQ(Held(), "0");
    // Requires a clear overshoot to begin with, or halving it would prove little. At 15 the
    // compensated move may reach 7 at most.
    EXPECT_GE(without, 15);
    EXPECT_LE(with * 2, without);
    // Exact equality is fair here because the simulated machine repeats the same move with the
    // same result.
    EXPECT_EQ(overshoot(), without);
    EXPECT_TRUE(Shown().empty());
}

// ---------------------------------------------------------------- graph tuning pane

class GraphTunePaneTest : public TuningSmallDialogsTest {
protected:
    // The recording data is global. Filling it with "--" gives each test a recording without
    // tuning values unless it sets its own.
    void SetUp() override {
        TuningSmallDialogsTest::SetUp();
        graph::GraphFileHead = {};
        graph::GraphTuneData.fill("--");
        graph::GraphTunePending = false;
    }
    void TearDown() override {
        TuningSmallDialogsTest::TearDown();
        graph::GraphFileHead = {};
        graph::GraphTunePending = false;
    }
    // What the Tune button does: the flag set, the pane shown and activated.
    graph2Tune_frm* Tune() {
        // The pane refills itself on activation and only while this flag is set, so the flag has
        // to be raised before the pane is shown.
        graph::GraphTunePending = true;
        forms::ShowForm("graph2Tune_frm");
        QApplication::processEvents();
        auto* pane = dynamic_cast<graph2Tune_frm*>(forms::FindLoadedForm("graph2Tune_frm"));
        if (pane) {
            pane->Activate();
            QApplication::processEvents();
        }
        return pane;
    }
    // The user goes to another window and back to the pane.
    void Reactivate(graph2Tune_frm& pane) {
        // Another form must really become active first, or the click would not count as an
        // activation. A failed ASSERT in here leaves only this helper, and the calling test goes
        // on.
        ASSERT_NE(Interval(), nullptr);
        ASSERT_NE(forms::ActiveForm(), &pane);
        Press(*pane.Label2[0]);
        ASSERT_EQ(forms::ActiveForm(), &pane);
    }
    // A row counts as greyed only if all three labels are disabled and its value is blank; a
    // partly disabled row is reported as not greyed.
    static std::vector<bool> Greyed(const graph2Tune_frm& pane) {
        std::vector<bool> greyed;
        for (int row = 0; row < graph2Tune_frm::kRows; ++row) {
            const auto k = static_cast<std::size_t>(row);
            greyed.push_back(!pane.Label2[k]->Enabled() && !pane.Label3[k]->Enabled() && !pane.Label4[k]->Enabled() &&
                             pane.Label3[k]->Caption().empty());
        }
        return greyed;
    }
    // Takes the expected unit from the parameter definition. An empty unit is a legitimate result.
    static std::string Unit(int item) {
        std::string symbol, abbrev, name, unit, range, initial;
        const auto& row = app::TuningParamTable[static_cast<std::size_t>(item)];
        EXPECT_EQ(params::LookupParameterDefinition(row[4], row[1], symbol, abbrev, name, unit, range, initial), -1);
        return unit;
    }
};

TEST_F(GraphTunePaneTest, ARecordingWithoutTuningValuesShowsDashesWithNamesAndUnits) {
    graph2Tune_frm* pane = Tune();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Caption(), "Tuning values");
    EXPECT_EQ(pane->Command2->Caption(), app::CommonButtonTexts[1]);
    // Guards the unit comparison: if every lookup gave an empty unit, the loop would pass without
    // having shown that units are displayed at all.
    bool someUnit = false;
    for (int row = 0; row < graph2Tune_frm::kRows; ++row) {
        const auto k = static_cast<std::size_t>(row);
        const int item = graph2Tune_frm::kRowItems[k];
        const auto& t = app::TuningParamTable[static_cast<std::size_t>(item)];
        EXPECT_EQ(pane->Label2[k]->Caption(), " " + t[5] + ":" + t[6]) << row;
        EXPECT_EQ(pane->Label3[k]->Caption(), " --") << row;
        EXPECT_EQ(pane->Label4[k]->Caption(), Unit(item)) << row;
        someUnit = someUnit || !Unit(item).empty();
    }
    EXPECT_TRUE(someUnit);
    // A completed fill takes the flag down again.
    EXPECT_FALSE(graph::GraphTunePending);
    EXPECT_EQ(LayoutFindings(*pane), std::vector<std::string>{});
    Press(*pane->Command2);
    EXPECT_EQ(forms::FindLoadedForm("graph2Tune_frm"), nullptr);
}

TEST_F(GraphTunePaneTest, TheGraphFilesTypeDecidesWhichRowsAreGreyed) {
    struct Case {
        std::int16_t selected, file;
        bool greyed;
    };
    // The file's type wins over the selected one: 20 with a type-22 file greys rows, 22 with a
    // type-20 file does not. A file type of 0 falls back to the selected amplifier.
    for (const Case c : {Case{20, 22, true}, Case{22, 20, false}, Case{22, 0, true}, Case{20, 0, false}}) {
        app::AmplifierType = c.selected;
        graph::GraphFileHead.ampType = c.file;
        graph2Tune_frm* pane = Tune();
        ASSERT_NE(pane, nullptr);
        std::vector<bool> expected(graph2Tune_frm::kRows, false);
        // These are the three rows greyed for type 22; all others must stay enabled.
        if (c.greyed) expected[3] = expected[13] = expected[14] = true;
        EXPECT_EQ(Greyed(*pane), expected) << c.selected << " " << c.file;
        pane->Unload();
    }
}

TEST_F(GraphTunePaneTest, OnlyTheTuneButtonRefillsAndAFailedLookupIsTriedAgain) {
    // Gives each entry its own index as text, so captions from this fill can be told from the "7"
    // used later.
    for (std::size_t k = 0; k < graph::GraphTuneData.size(); ++k) graph::GraphTuneData[k] = std::to_string(k);
    graph2Tune_frm* pane = Tune();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Label3[4]->Caption(), " 4");
    // Activated again without Tune: the rows stay.
    graph::GraphTuneData.fill("7");
    Reactivate(*pane);
    EXPECT_EQ(pane->Label3[4]->Caption(), " 4");
    // Row 5's definition cannot be found: nothing from there on changes and the flag stays.
    auto& group = app::TuningParamTable[static_cast<std::size_t>(graph2Tune_frm::kRowItems[5])][4];
    // The table is shared and the reference changes it in place, so the group is kept and put back
    // before the retry.
    const std::string kept = group;
    group = "ZZ";
    // A marker behind the failing row: it survives only if the fill stops before row 6.
    pane->Label4[6]->SetCaption("old");
    Tune();
    EXPECT_TRUE(graph::GraphTunePending);
    // Row 0 lies before the failing row, yet it still shows " 0" and not " 7", so a failed lookup
    // leaves the displayed values untouched as well.
    EXPECT_EQ(pane->Label3[0]->Caption(), " 0");
    EXPECT_EQ(pane->Label4[6]->Caption(), "old");
    group = kept;
    // No Tune this time: the flag left standing is enough for a plain activation to repeat the
    // fill, which now completes.
    Reactivate(*pane);
    EXPECT_FALSE(graph::GraphTunePending);
    EXPECT_EQ(pane->Label3[0]->Caption(), " 7");
    EXPECT_EQ(pane->Label4[6]->Caption(), Unit(graph2Tune_frm::kRowItems[6]));
}

}  // namespace
}  // namespace twr::tuning
