// The write window, the read-back monitor and the verification result window as a person uses
// them: opened from a tuning window (a stand-in implementing the host interface) against the
// simulated type-20 amplifier, clicked, keyed and polled with real events, and their forms
// checked for overlapping controls and cut captions in the states they take.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/window_fixture.h"
#include "tests/tuning/gui/layout_findings.h"
#include "tests/tuning/tuning_fixture.h"
#include "tuning/gui/tuncmperr_frm.h"
#include "tuning/gui/tuning_panel_form.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/tunwtpr_frm.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_writer.h"
#include "tuning/window_host.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

// The manual tuning window as far as the sub-windows reach it.
class WriteTuningWindow : public forms::Form, public TuningWindowHost {
public:
    // The height given here is what WindowHeight() hands to the sub-windows through the host
    // interface.
    WriteTuningWindow() : Form("TunMnul_frm", forms::FormKind::MdiChild) { SetHeight(3000); }
    std::string Name() const override { return Form::Name(); }
    void SetContinuousWritePicture(const std::string&) override {}
    void SetWriteButtonEnabled(bool) override {}
    void SetContinuousWriteButtonColor(std::int32_t) override {}
    // Counts instead of drawing, so a test can tell whether a communication failure reached the
    // tuning window and how often.
    void ShowOfflineDisplay() override { ++offline; }
    std::int16_t GainSwitchingCheck() const override { return check; }
    void SetMonitorTimer(bool, int) override {}
    int WindowHeight() const override { return Height(); }

    // Answer of GainSwitchingCheck(): 1 for a set box, 0 for a cleared one. Tests set it before
    // opening the write window.
    std::int16_t check = 0;
    int offline = 0;

protected:
    // The form registers itself as host while it is loaded and takes itself out again on unload,
    // so the shared host pointer does not outlast the window.
    void Form_Load() override { SetTuningHost(this); }
    void Form_Unload(int&) override { SetTuningHost(nullptr); }
};

// Holds one tuning window inside a real MDI area, joined to the simulated amplifier. Two copies of
// the parameters matter here: the PC's in app::TuningValue and the amplifier's, which Poke()
// changes without touching the first.
class TuningWriteWindowsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        OpenSimulatedLink();
        app::SpecialWorkFolder = app::DataFolder;
        app::AmplifierType = 20;
        app::LanguageCode = "US";
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        // The loaders report success as -1, not 0; the error code is printed with any other
        // result.
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::LoadCommonTexts();
        ui.Clear();
        Wire();
        TuningModeCodes = {1, 2, 3, 3, 0};
        main_ = std::make_unique<QMainWindow>();
        // setCentralWidget() hands the area to the main window, which deletes it, so area_ is a
        // plain pointer and must not be used once main_ is gone.
        area_ = new QMdiArea;
        main_->setCentralWidget(area_);
        main_->resize(1400, 1000);
        // The area has to be known to the forms layer before the tuning window, an MDI child, is
        // shown.
        forms::SetMdiArea(area_);
        main_->show();
        QApplication::setActiveWindow(main_.get());
        QApplication::processEvents();
        tuning = std::make_unique<WriteTuningWindow>();
        tuning->Show();
        // The tuning window read the amplifier's set when it opened: control mode "1001".
        Poke(24, u"1001");
        // These reads come after the poke of item 24, so that they meet the control mode set
        // there.
        ASSERT_TRUE(ReadTuningParams(2));
        ASSERT_TRUE(ReadTuningParams(3));
        // Logging starts after the set-up reads and with an empty log, so a test sees the calls of
        // its own steps.
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }
    void TearDown() override {
        // googletest runs TearDown even when an assertion stopped SetUp early, so the window may
        // not exist yet.
        if (tuning && tuning->IsLoaded()) tuning->Unload();
        WindowFixture::TearDown();
        tuning.reset();
        // The forms layer lets go of the area before main_.reset() deletes it along with the main
        // window.
        forms::SetMdiArea(nullptr);
        main_.reset();
    }

    // A row of TuningParamTable is found by the tuning item's number. Column 1 holds the parameter
    // number and column 4 its group; both are texts and become numbers for the simulator's calls.
    static int GroupOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][4]); }
    static int NumberOf(int item) { return std::stoi(app::TuningParamTable[static_cast<std::size_t>(item)][1]); }
    void Poke(int item, const std::u16string& value) {
        // ASSERT_EQ leaves this helper only: a failed poke marks the test as failed, but its body
        // runs on.
        ASSERT_EQ(control->PokeParameter(GroupOf(item), NumberOf(item), value.c_str()), S_OK);
    }
    void Refuse(int item, LONG bits = kRefused) {
        ASSERT_EQ(control->SetDataResult(GroupOf(item), NumberOf(item), bits), S_OK);
    }
    // The amplifier calls of one member since the last look, by tuning item.
    std::vector<int> Calls(const std::string& member) { return TuningItemsCalled(*control.Get(), member); }
    std::vector<int> Written() { return Calls("Parameter_SetData2"); }

    // Finds one element of a label array: n is the number in the array's name and index the row,
    // so L(w, 5, 1) is Label5(1).
    static forms::Label& L(forms::Form& w, int n, int index) {
        auto* label = dynamic_cast<forms::Label*>(w.FindControl("Label" + std::to_string(n), index));
        EXPECT_NE(label, nullptr) << n << "(" << index << ")";
        return *label;
    }
    // A row is made of four neighbouring label arrays, so RowShown(w, 11, 4) looks at Label11(4)
    // to Label14(4). The four must agree: a row that is partly visible fails the test and counts
    // as not shown.
    static bool RowShown(forms::Form& w, int firstLabel, int row) {
        bool all = true, any = false;
        for (int k = 0; k < 4; ++k) {
            const bool v = L(w, firstLabel + k, row).Visible();
            all = all && v;
            any = any || v;
        }
        EXPECT_EQ(all, any) << "a row shows only some of its labels";
        return all;
    }
    // Clicks the middle of the widget and handles the pending events, so the click's effects are
    // there on return. The parameter hides the fixture's member of the same name, the simulated
    // amplifier.
    void Press(forms::Control& control) {
        QWidget* w = control.Widget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    static void Chord(forms::Form& w) {
        // The key goes to the form's own widget, with Ctrl and Meta held together.
        QTest::keyClick(w.Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
        QApplication::processEvents();
    }
    // Callers keep the returned reference after closing the window to ask IsLoaded(), so the form
    // object has to outlive its own unloading.
    TunWtPr_frm& OpenWriteWindow() {
        EXPECT_TRUE(OpenTuningWriteWindow());
        auto* w = dynamic_cast<TunWtPr_frm*>(forms::FindLoadedForm("TunWtPr_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    TunAmpPrMoni_frm& OpenMonitor() {
        EXPECT_TRUE(OpenParamMonitorWindow());
        auto* w = dynamic_cast<TunAmpPrMoni_frm*>(forms::FindLoadedForm("TunAmpPrMoni_frm"));
        EXPECT_NE(w, nullptr);
        return *w;
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    std::unique_ptr<WriteTuningWindow> tuning;
    std::unique_ptr<QMainWindow> main_;
    QMdiArea* area_ = nullptr;
};

// Basic 3, command filter 7, notch 11, vibration 15, gain switching 19, extra 28.

TEST_F(TuningWriteWindowsTest, TheWriteWindowListsTheSituationsItemsWithTheirPcValues) {
    // Sets the situation before the window opens, because the window builds its lists while
    // opening: mode 3, control mode digit 1 and the gain switching box set.
    TuningWindowMode = 3;
    ControlModeDigit = 1;
    tuning->check = 1;
    app::TuningValue[16] = "0001";
    app::TuningValue[28] = "0010";  // item 31's switch off, item 11's on
    Poke(29, u"0002");
    Poke(30, u"0002");
    TunWtPr_frm& w = OpenWriteWindow();
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(w.Caption(), "Tuning parameter write");
    // Row 0 of the basic block is item 2 and row 1 is item 8. Within a block the four arrays carry
    // the symbol (table column 5), the name (column 6), the PC's value and the unit.
    EXPECT_EQ(L(w, 3, 0).Caption(), app::TuningParamTable[2][5]);
    EXPECT_EQ(L(w, 4, 1).Caption(), app::TuningParamTable[8][6]);
    EXPECT_EQ(L(w, 5, 1).Caption(), app::TuningValue[8]);
    EXPECT_EQ(L(w, 6, 2).Caption(), "rad/s");
    for (int row = 0; row < 6; ++row) EXPECT_TRUE(RowShown(w, 3, row)) << row;
    for (int row = 0; row < 5; ++row) EXPECT_TRUE(RowShown(w, 7, row)) << row;
    EXPECT_EQ(L(w, 9, 4).Caption(), app::TuningValue[23]);
    // Notch: 9, 26, 10, 27, 31 (hidden), 11, 28.
    for (int row = 0; row < 7; ++row) EXPECT_EQ(RowShown(w, 11, row), row != 4) << row;
    EXPECT_EQ(L(w, 13, 4).Caption(), app::TuningValue[31]);  // filled though hidden
    // The block's four rows are items 32 to 35; the last two, 34 and 35, wait for the chord.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(RowShown(w, 15, row), row < 2) << row;
    // Rows 0 to 6 are items 12 to 18 and rows 7 to 10 items 36 to 39. Items 38 and 39 are hidden
    // here, yet their labels are filled, as the next check shows.
    for (int row = 0; row < 11; ++row) EXPECT_EQ(RowShown(w, 19, row), row < 9) << row;
    EXPECT_EQ(L(w, 21, 10).Caption(), app::TuningValue[39]);
    // The block that starts at Label28 has a single row, item 40.
    EXPECT_FALSE(RowShown(w, 28, 0));
    EXPECT_TRUE(L(w, 2, 4).Enabled());
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});

    // The chord shows item 31, vibration rows 2 and 3, gain-switching rows 9 and 10 and item 40;
    // the next activation hides item 31 again.
    Chord(w);
    EXPECT_TRUE(RowShown(w, 11, 4));
    EXPECT_TRUE(RowShown(w, 15, 3));
    EXPECT_TRUE(RowShown(w, 19, 10));
    EXPECT_TRUE(RowShown(w, 28, 0));
    EXPECT_TRUE(L(w, 2, 5).Visible());
    // The chord is also noted in the shared writer, which outlives this window and decides later
    // what a continuous write covers.
    EXPECT_TRUE(SharedTuningWriter().extended);
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
    // The tuning window is activated first so that the write window really loses the activation
    // and gets it back; the hiding is done at that moment.
    tuning->Activate();
    w.Activate();
    EXPECT_FALSE(RowShown(w, 11, 4));
    EXPECT_TRUE(RowShown(w, 11, 5));
    app::TuningValue[28] = "0001";  // item 11's switch off; an activation hides, only the chord shows
    tuning->Activate();
    w.Activate();
    // "0001" switches item 31 on, but its row stays hidden, since the activation does not bring a
    // hidden row back.
    EXPECT_FALSE(RowShown(w, 11, 4));
    EXPECT_FALSE(RowShown(w, 11, 5));
    // The chord shows both rows whatever the switches in item 28 say.
    Chord(w);
    EXPECT_TRUE(RowShown(w, 11, 4));
    EXPECT_TRUE(RowShown(w, 11, 5));
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(TuningWriteWindowsTest, ThePanelFollowsTheModesTheTypeAndTheGainSwitchingBox) {
    // One situation with the captions expected for it. The value texts are the PC's copies of
    // items 29 and 30.
    struct Case {
        const char* name;
        std::int16_t type, check;
        const char *filterValue, *vibrationValue;
        const char *filterCaption, *vibrationCaption;
    };
    const Case cases[] = {
        {"box cleared", 20, 0, "0000", "0000", "Tuning: off", "Tuning: off"},
        {"box set", 20, 1, "0001", "0001", "Tuning: auto", "Tuning: auto"},
        {"type 22", 22, 1, "0002", "0005", "Manual setting", "Manual setting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::AmplifierType = c.type;
        TuningWindowMode = 3;
        ControlModeDigit = 0;
        tuning->check = c.check;
        app::TuningValue[16] = "0001";
        app::TuningValue[29] = c.filterValue;
        app::TuningValue[30] = c.vibrationValue;
        // The amplifier holds "0002" for item 30 in all the cases, while the captions follow the
        // PC's texts. The first case therefore expects "Tuning: off" together with visible
        // vibration rows.
        Poke(30, u"0002");
        TunWtPr_frm& w = OpenWriteWindow();
        EXPECT_EQ(L(w, 27, 0).Caption(), c.filterCaption);
        EXPECT_EQ(L(w, 27, 1).Caption(), c.vibrationCaption);
        EXPECT_EQ(L(w, 2, 4).Enabled(), c.check == 1);
        // The values of the gain switching block are filled even when the box is cleared and its
        // rows are hidden.
        EXPECT_EQ(L(w, 21, 0).Caption(), app::TuningValue[12]);  // the values are filled all the same
        EXPECT_EQ(RowShown(w, 19, 0), c.check == 1);
        // Rows 7 and 8 (items 36 and 37) need the vibration block.
        EXPECT_EQ(RowShown(w, 19, 7), c.check == 1 && c.type == 20);
        EXPECT_EQ(RowShown(w, 15, 0), c.type == 20);
        EXPECT_EQ(L(w, 27, 1).Visible(), c.type == 20);
        Chord(w);
        // The chord does not override the situation: type 22 still gets no vibration rows, and a
        // cleared box still no gain switching rows.
        EXPECT_EQ(RowShown(w, 15, 2), c.type == 20);
        EXPECT_EQ(RowShown(w, 19, 9), c.check == 1 && c.type == 20);
        EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
        w.Command1[1]->Widget()->setFocus();
        // Command1(1) closes without a question; the empty request list after the loop confirms it
        // for each case.
        Press(*w.Command1[1]);
        EXPECT_FALSE(w.IsLoaded());
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(TuningWriteWindowsTest, TheWriteButtonWritesReportsAndCloses) {
    TuningWindowMode = 1;
    ControlModeDigit = 1;
    // answer is given to the question "0259" (1 is OK, 2 Cancel). held makes the amplifier keep
    // its own value of item 25, and refused makes it turn down Parameter_Write2.
    struct Case {
        const char* name;
        int answer;
        bool held, refused;
        std::vector<std::string> shown;
        bool done;
        int offline;
    };
    // A value the amplifier did not take is reported by "9607" but still counts as a finished
    // write. A refused command does not, and it also sends the tuning window offline.
    const Case cases[] = {
        {"cancelled", 2, false, false, {"0259"}, false, 0},
        {"held by the amplifier", 1, true, false, {"0259", "9607"}, true, 0},
        {"refused", 1, false, true, {"0259", "?"}, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::TuningValue[25] = "20";
        // The cases share one amplifier, so both settings are made each time; the 0 undoes what
        // the case before may have left.
        ASSERT_EQ(control->KeepOwnValue(GroupOf(25), NumberOf(25), c.held ? 1 : 0), S_OK);
        ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", c.refused ? kRefused : 0), S_OK);
        TunWtPr_frm& w = OpenWriteWindow();
        // Called for its effect: it drops the writes logged so far, so that the check below counts
        // those of the button.
        Written();
        ui.Clear();
        // The answers are used in order: the first for the question, the second for the message
        // that may follow it.
        Answer(c.answer);
        Answer(1);
        // Set beforehand, so that the false expected after a cancel proves the button's handler
        // cleared it.
        TuningWriteDone = true;
        Press(*w.Command1[0]);
        EXPECT_FALSE(w.IsLoaded());
        std::vector<std::string> shown = Shown();
        // Which text the checker picks is left open; the test asks just that a second message
        // appeared.
        if (shown.size() == 2 && c.shown[1] == "?") shown[1] = "?";  // the checker's message
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(TuningWriteDone, c.done);
        // The counter runs on across the cases, so the refused case has to stay last for these
        // numbers to hold.
        EXPECT_EQ(tuning->offline, c.offline);
        const std::vector<int> written = Written();
        // A refused case has writes too: the values go over with Parameter_SetData2, and the
        // refusal comes at Parameter_Write2.
        EXPECT_EQ(written.empty(), c.answer == 2);
        if (c.held) {
            EXPECT_EQ(Detail(1, "9607"), "\r\n PA09 ");
        }
    }
}

// The chord in the write window holds after the window closed: switching continuous-write mode
// on then writes the rows hidden in normal use too.
TEST_F(TuningWriteWindowsTest, TheChordsItemsAreWrittenWhenContinuousWriteGoesOn) {
    TuningWindowMode = 1;
    ControlModeDigit = 7;
    app::TuningValue[29] = "0002";
    app::TuningValue[30] = "0002";
    TunWtPr_frm& w = OpenWriteWindow();
    Chord(w);
    Press(*w.Command1[1]);
    EXPECT_FALSE(w.IsLoaded());
    // Drops what was logged while the window was open, leaving the writes of the toggle alone.
    Written();
    Answer(1);
    std::int16_t stpFlg = -1;
    ASSERT_TRUE(ToggleContinuousWrite(*tuning, stpFlg));
    // Items 31, 34, 35 and 40 belong to the rows the chord reveals. The order matters as well: it
    // is the order in which the items reach the amplifier.
    EXPECT_EQ(Written(), (std::vector<int>{2, 25, 23, 9, 26, 10, 27, 31, 11, 28, 32, 33, 34, 35, 40}));
    EXPECT_EQ(ContinuousWrite, 1);
}

TEST_F(TuningWriteWindowsTest, WindowsThatCannotReadTheAmplifiersModesDoNotOpen) {
    // Item 29 is one of the modes both windows read while opening. The refusal stays in force for
    // the second window.
    Refuse(29);
    Answer(1);
    EXPECT_FALSE(OpenTuningWriteWindow());
    EXPECT_EQ(forms::FindLoadedForm("TunWtPr_frm"), nullptr);
    EXPECT_EQ(ui.Requests().size(), 1u);
    ui.Clear();
    Answer(1);
    // The connection is set up again after the first failure, so that the monitor fails at its own
    // read and not because the link is marked as down.
    app::IsOnline = true;
    comm::SelectCurrentConnection();
    EXPECT_FALSE(OpenParamMonitorWindow());
    EXPECT_EQ(forms::FindLoadedForm("TunAmpPrMoni_frm"), nullptr);
}

// A list naming an item the text table lacks, or a window without the panel's labels: the
// run-time error report and false, never a read outside a table.
TEST_F(TuningWriteWindowsTest, ThePanelReportsAListOutsideItsTableOrAMissingLabel) {
    TuningParamLists lists;
    ASSERT_TRUE(BuildTuningParamLists(lists));
    const std::vector<std::string> texts(76, "text");
    // A form without any controls, so the first label looked for is already missing.
    forms::Form bare("bare_frm", forms::FormKind::MdiChild);
    Answer(1);
    EXPECT_FALSE(ShowTuningParamList(kPanelWriteWindow, bare, texts, lists));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});

    TunWtPr_frm& w = OpenWriteWindow();
    // The highest tuning item is 41, so 42 lies just past the end.
    lists.basic = {2, 42};
    ui.Clear();
    Answer(1);
    EXPECT_FALSE(ShowTuningParamList(kPanelWriteWindow, w, texts, lists));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    // Seven items for a block of six rows, numbered 0 to 5.
    lists.basic = {2, 25, 8, 3, 4, 6, 7};  // more rows than the block has
    ui.Clear();
    Answer(1);
    EXPECT_FALSE(ShowTuningParamList(kPanelWriteWindow, w, texts, lists));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(TuningWriteWindowsTest, TheMonitorReadsEveryItemEachTickAndShowsTheAmplifiersValues) {
    TuningWindowMode = 1;
    ControlModeDigit = 0;
    Poke(29, u"0000");
    // An item on parameter 32 of the third group is never read.
    app::TuningParamTable[5][1] = "32";
    app::TuningParamTable[5][4] = "2";
    TunAmpPrMoni_frm& w = OpenMonitor();
    EXPECT_EQ(w.Timer1->Interval(), 500);
    EXPECT_TRUE(w.Timer1->Enabled());
    // The notch block lists seven items, the vibration block four, whatever the modes.
    for (int row = 0; row < 7; ++row) EXPECT_EQ(RowShown(w, 11, row), row != 4) << row;
    for (int row = 0; row < 4; ++row) EXPECT_EQ(RowShown(w, 15, row), row < 2) << row;
    Poke(8, u"12.5");
    Poke(31, u"0123");
    // Drops the reads made while opening, so the next look shows exactly one poll.
    Calls("Parameter_GetData2");
    // The first poll shows the hourglass while it reads (seen from its first yield), later ones not.
    std::vector<int> pointers;
    // Samples the mouse pointer in the middle of a poll. The call is queued twice over because the
    // tick yields once before the poll starts: the outer call runs in that yield, the inner one in
    // the poll's first yield.
    const auto seePointerInThePoll = [&pointers] {
        QMetaObject::invokeMethod(
            qApp,
            [&pointers] {
                QMetaObject::invokeMethod(
                    qApp, [&pointers] { pointers.push_back(forms::MousePointer()); }, Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
    };
    seePointerInThePoll();
    w.Timer1->Fire();
    // The pointer is back to normal as soon as the poll returns.
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    std::vector<int> expected;
    // One poll reads items 2 to 41 in order, leaving out item 5. The read of item 41 appears in
    // the log as item 19, hence 39 entries with 19 in them twice.
    for (int item = 2; item <= 41; ++item)
        if (item != 5) expected.push_back(item == 41 ? 19 : item);
    EXPECT_EQ(Calls("Parameter_GetData2"), expected);
    EXPECT_EQ(L(w, 5, 2).Caption(), "");  // no row for item 8 in auto mode 1
    // The row of item 31 is hidden at this point, but the poll fills it all the same.
    EXPECT_EQ(L(w, 13, 4).Caption(), "0123");
    EXPECT_EQ(L(w, 9, 0).Caption(), app::TuningValue[19]);
    EXPECT_TRUE(w.values[5].empty());
    // Despite its name the flag is true once the first poll is over; later polls then leave the
    // pointer alone.
    EXPECT_TRUE(w.firstPoll);
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});

    Chord(w);
    for (int row = 0; row < 7; ++row) EXPECT_TRUE(RowShown(w, 11, row)) << row;
    EXPECT_TRUE(RowShown(w, 15, 2));
    EXPECT_TRUE(RowShown(w, 28, 0));
    Poke(40, u"30");
    seePointerInThePoll();
    w.Timer1->Fire();
    EXPECT_EQ(L(w, 30, 0).Caption(), "30");
    // One sample per poll: the hourglass in the first, the normal pointer in the second.
    EXPECT_EQ(pointers, (std::vector<int>{forms::vbHourglass, forms::vbDefault}));
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
    EXPECT_TRUE(ui.Requests().empty());
    Press(*w.Command1);
    EXPECT_FALSE(w.IsLoaded());
    // Unloading sets the interval to 0, so no tick can come for a closed window.
    EXPECT_EQ(w.Timer1->Interval(), 0);
}

// A click handled in one of the poll's yields closes the monitor there; a tick fired there starts
// no second poll.
TEST_F(TuningWriteWindowsTest, ThePollStopsAtTheYieldAfterTheWindowClosed) {
    TunAmpPrMoni_frm& w = OpenMonitor();
    // Runs the first poll to its end, so the checks below work on an ordinary later one.
    w.Timer1->Fire();
    Calls("Parameter_GetData2");
    // Queued now, the first call runs in the tick's own yield and queues the second, which runs in
    // the poll's first yield.
    int ticks = 0;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    ++ticks;
                    // Tries both ways into the poll, the timer's event and a direct call of its
                    // handler; neither may start a read while one is under way.
                    w.Timer1->Fire();
                    w.Timer1_Timer();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    w.Timer1->Fire();
    // Proves that the nested call really ran inside the poll; without it the count of 40 would say
    // nothing about a second entry.
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(Calls("Parameter_GetData2").size(), 40u);  // items 2 to 41, once
    EXPECT_TRUE(w.IsLoaded());

    QMetaObject::invokeMethod(
        qApp,
        [&] {
            QMetaObject::invokeMethod(
                qApp, [&] { Press(*w.Command1); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    w.Timer1->Fire();
    EXPECT_FALSE(w.IsLoaded());
    // The poll had read item 2 when the click closed the window in its first yield, and it must
    // not go on to item 3.
    EXPECT_EQ(Calls("Parameter_GetData2"), std::vector<int>{2});
    EXPECT_TRUE(ui.Requests().empty());
    // Closing by hand is no communication failure, so the tuning window is not sent offline.
    EXPECT_EQ(tuning->offline, 0);
}

TEST_F(TuningWriteWindowsTest, AFailedReadClosesTheMonitorAndADroppedLinkTheTuningWindowsToo) {
    TunAmpPrMoni_frm& w = OpenMonitor();
    // A read without a value (a number the amplifier keeps reserved): no message, the link stays up.
    const std::string number = app::TuningParamTable[10][1];
    app::TuningParamTable[10][1] = "5";
    // Item 10 now asks for parameter 5, so the poll fails partway through its list.
    w.Timer1->Fire();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(app::IsOnline);
    EXPECT_EQ(tuning->offline, 0);
    EXPECT_TRUE(ui.Requests().empty());
    // The number is put back before the second monitor, whose poll must be ended by the dropped
    // link alone.
    app::TuningParamTable[10][1] = number;

    // The link drops in the middle of a poll (in its first yield).
    TunAmpPrMoni_frm& again = OpenMonitor();
    again.Timer1->Fire();
    QMetaObject::invokeMethod(
        qApp,
        [this] {
            QMetaObject::invokeMethod(
                qApp, [this] { control->DropLink(); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
    Answer(1);
    Calls("Parameter_GetData2");
    again.Timer1->Fire();
    // Item 2 was read before the link went down; no further read may be tried afterwards.
    EXPECT_EQ(Calls("Parameter_GetData2"), std::vector<int>{2});
    EXPECT_FALSE(again.IsLoaded());
    EXPECT_EQ(ui.Requests().size(), 1u);
    EXPECT_FALSE(app::IsOnline);
    // The dropped link reaches the tuning window exactly once, unlike the read without a value
    // above.
    EXPECT_EQ(tuning->offline, 1);
}

TEST_F(TuningWriteWindowsTest, TheResultWindowListsEveryDifferenceInItsGroups) {
    // Items whose symbols the list names, in the order a verification compares them.
    const std::vector<int> items = {8,  3,  4,  6,  7,  12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39, 9,
                                    10, 11, 40, 26, 27, 28, 29, 31, 32, 33, 34, 35, 19, 20, 21, 22, 23};
    struct Case {
        std::size_t count;
        int width;
    };
    // Sixteen rows fill the first column. The seventeenth opens the second column and widens the
    // window, and 34 is the full list.
    for (const Case& c : {Case{16, 5010}, Case{17, 7500}, Case{34, 7500}}) {
        SCOPED_TRACE(c.count);
        MismatchList = {};
        for (std::size_t k = 0; k < c.count; ++k) {
            MismatchList[k] = app::TuningParamTable[static_cast<std::size_t>(items[k])][5];
            // The list has two halves: the symbol of difference k is at k and its abbreviation at
            // k + kMismatchAbbrevOffset.
            MismatchList[k + kMismatchAbbrevOffset] = app::TuningParamTable[static_cast<std::size_t>(items[k])][6];
        }
        // Item 3 is the second entry of items, so the PC's "99" is expected in row 1, beside the
        // amplifier's value.
        app::TuningValue[3] = "99";
        forms::ShowForm("TunCmpErr_frm");
        auto* w = dynamic_cast<TunCmpErr_frm*>(forms::FindLoadedForm("TunCmpErr_frm"));
        ASSERT_NE(w, nullptr);
        // Widths are in twips; 15 of them are one pixel at 96 dpi, which allows for rounding.
        EXPECT_NEAR(w->Width(), c.width, 15);
        EXPECT_EQ(w->Label5[1]->Visible(), c.count > 16);
        EXPECT_EQ(w->Label7[0]->Caption(), MismatchList[0] + ":" + MismatchList[kMismatchAbbrevOffset]);
        EXPECT_EQ(w->Label9[1]->Caption(), "99");
        EXPECT_EQ(w->Label8[1]->Caption(), "28");  // the amplifier's own
        for (std::size_t k = 0; k < TunCmpErr_frm::kRows; ++k) EXPECT_EQ(w->Label7[k]->Visible(), k < c.count) << k;
        if (c.count > 16) {
            EXPECT_EQ(w->Label7[16]->Top(), w->Label7[0]->Top());
            EXPECT_EQ(w->Label8[16]->Left(), 4920);
        }
        if (c.count == 34) {
            EXPECT_EQ(w->Label7[33]->Caption(), MismatchList[33] + ":" + MismatchList[33 + kMismatchAbbrevOffset]);
            // The last two rows go on below row 31 in the second column, which so holds 18 rows,
            // 16 to 33.
            EXPECT_GT(w->Label7[32]->Top(), w->Label7[31]->Top());
            EXPECT_EQ(w->Label8[32]->Left(), 4920);
            EXPECT_GT(w->Command1->Top(), w->Label7[33]->Top());
        }
        EXPECT_EQ(LayoutFindings(*w), std::vector<std::string>{});
        Press(*w->Command1);
        EXPECT_FALSE(w->IsLoaded());
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(TuningWriteWindowsTest, TheResultWindowLeavesAnUnknownSymbolsRowAndClosesOnARefusedRead) {
    MismatchList = {};
    // Only the symbol half is filled, since the window finds an item by its symbol. The middle
    // entry matches no item.
    MismatchList[0] = app::TuningParamTable[3][5];
    MismatchList[1] = "nothing";
    MismatchList[2] = app::TuningParamTable[6][5];
    forms::ShowForm("TunCmpErr_frm");
    auto* w = dynamic_cast<TunCmpErr_frm*>(forms::FindLoadedForm("TunCmpErr_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->Label7[0]->Visible());
    EXPECT_FALSE(w->Label7[1]->Visible());
    EXPECT_TRUE(w->Label7[2]->Visible());
    EXPECT_EQ(w->Label8[2]->Caption(), "1798");
    // Row 2 keeps its own place, 1800 + 2 * 240 = 2280, so the unknown symbol leaves a gap and the
    // later rows do not move up.
    EXPECT_EQ(w->Label7[2]->Top(), 1800 + 2 * 240);
    w->Unload();

    // Types 21 to 24 map no symbol to the command filter items.
    MismatchList[1] = app::TuningParamTable[21][5];
    for (std::int16_t type : {20, 22}) {
        app::AmplifierType = type;
        forms::ShowForm("TunCmpErr_frm");
        // The pointer from the first showing is used again, which relies on ShowForm() loading the
        // same form object after an unload.
        EXPECT_EQ(w->Label7[1]->Visible(), type == 20) << type;
        w->Unload();
    }

    // Item 6 is the third entry of the list, so its value is asked for while the window loads; the
    // failure closes the window and gives one message.
    Refuse(6);
    Answer(1);
    forms::ShowForm("TunCmpErr_frm");
    EXPECT_EQ(forms::FindLoadedForm("TunCmpErr_frm"), nullptr);
    EXPECT_EQ(ui.Requests().size(), 1u);
}

}  // namespace
}  // namespace twr::tuning
