// The multi-axis graph window offscreen against a simulated host project (stations 1, 2 and 3 of
// kinds 21/0, 22 and 21/1 behind a controller), through the real COM layer: its first activation
// online and offline, the rows and the trigger, the trigger dialog, the copy to all axes, the
// time-division box, the link check of the dialog buttons and the unload's menus.
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_trigger_frm.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/key_codes.h"
#include "platform/text/vb_string.h"

namespace twr::graph {
namespace {

// Opens the multi-axis window by its form name over a simulated system of three stations, presses
// its buttons, and checks message numbers, captions, button states and the tables behind them.
// Answers to message boxes are queued before the action that may show them, and Shown() then tells
// which ones appeared. The rows in AxChSel, the TriggerSetting and the change flags are globals
// shared by window, dialogs and tests. A test that changes a row itself calls a display method, or
// lets a button do so, before it reads the labels.
class MultiAxisGraphWindowTest : public GraphWindowFixture {
protected:
    MultiAxisGraphWindowTest() : GraphWindowFixture({.amplifierType = 21, .shellInstalled = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", ""};
        UseHostControllerRoute();
        UseSystem(std::string(R"({"controller":"ZM48D","cpuType":1569,"stations":[)") +
                  R"({"number":1,"type":21,"subKind":0},{"number":2,"type":22,"subKind":0},)" +
                  R"({"number":3,"type":21,"subKind":1}]})");
        // Kinds are marked with -1, the True of Visual Basic. Indexes 1 to 3 match the positions
        // of the model names set in KindTypeText above.
        app::HostKindPresent.fill(0);
        for (int k : {1, 2, 3}) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        // These four lists run in parallel and must agree with the system described above:
        // position 1 in each is station 2, MODEL-K2, type 22, sub kind 0.
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K3"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "1"};
        app::ReadSignalMapIndexes();
        app::ReadAnalogSignalIndexes();
        // The current station is of kind 2, while the program's own object below is taken from
        // kind 1. That difference lets the tests tell which of the two objects the window works
        // with.
        comm::CurrentStationKey = "2";
        app::IsOnline = true;
        // The program's own object: one on the controller's route, as the host start opens it.
        ASSERT_TRUE(comm::OpenStations(probe));
        comm::CurrentComm = probe.Kind(1).Share();
        GraphMltMode = 1;
        // FormInstance finds the window by name, so the type has to be registered before a test
        // opens it.
        RegisterMultiAxisGraphWindow();
    }
    graphMltAx_frm& OpenMulti() {
        auto* w = dynamic_cast<graphMltAx_frm*>(forms::FormInstance("graphMltAx_frm"));
        // The ASSERT macros of GoogleTest return without a value and do not compile in a function
        // that returns a reference, so this is an EXPECT.
        EXPECT_NE(w, nullptr);
        w->Show();
        // The activation does the real work of opening: the link to the stations, the tables and
        // the button states. Answers for its messages must be queued before this call.
        w->Activate();
        return *w;
    }
    // The result keeps the order Start, Stop, Wave, Trigger, DtCpy, the five buttons that need a
    // working link. The file read and quit buttons are left out because they stay usable offline.
    static std::vector<bool> MeasuringButtons(const graphMltAx_frm& w) {
        std::vector<bool> on;
        for (const auto* b : {w.BtnStart.get(), w.BtnStop.get(), w.BtnWave.get(), w.BtnTrigger.get(), w.BtnDtCpy.get()})
            on.push_back(b->Enabled());
        return on;
    }
    // Clearing first limits the next Shown() to messages that appear after this call. Button 1 is
    // OK, and more answers are queued than one action is expected to need.
    void AnswerOk(int n = 8) {
        ui.Clear();
        for (int i = 0; i < n; ++i) ui.PushButton(1);
    }
};

TEST_F(MultiAxisGraphWindowTest, OfflineShowsPlaceholdersAndDisablesMeasuring) {
    app::IsOnline = false;
    // Row 3 is filled before the window opens; the loop below expects it to be emptied along with
    // the others.
    AxChSel[3].inUse = 1;
    AxChSel[3].axis = 2;
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(MeasuringButtons(w), std::vector<bool>(5, false));
    EXPECT_TRUE(w.BtnFlRd->Enabled());
    EXPECT_TRUE(w.BtnQuit->Enabled());
    for (int r = 0; r < kAxChSelRows; ++r) {
        EXPECT_EQ(AxChSel[r].inUse, 0);
        EXPECT_EQ(w.Label1[r]->Caption(), w.state.MltTxt[28]);
        EXPECT_EQ(w.Label1[r]->ForeColor(), kMltGrey);
        EXPECT_EQ(w.LblCh_2[r]->Caption(), w.state.MltTxt[11]);
        EXPECT_EQ(w.LblDigital[3][r]->Caption(), w.state.MltTxt[11]);
    }
    EXPECT_EQ(w.LblTrgJK->Caption(), w.state.MltTxt[28]);
    EXPECT_EQ(w.lblTrig[0]->ForeColor(), kMltGrey);
    EXPECT_EQ(w.Caption(), "Multi-axis graph");
    EXPECT_EQ(w.CmbXDivUsb->Text(), "10");
    EXPECT_EQ(w.CmbXDivUsb->ListCount(), 1);
    EXPECT_EQ(w.CmbXDiv->Text(), "50");
    EXPECT_FALSE(w.ProgressBar2->Visible());
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
    // The menus locked while it is open.
    EXPECT_EQ(shell.locks, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(MultiAxisGraphWindowTest, OnlineOpensTheStationsAndLoadsEveryKindsTables) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(MeasuringButtons(w), std::vector<bool>(5, true));
    EXPECT_TRUE(GraphMltAxOpen);
    EXPECT_EQ(TrigDlgCaller, 1);
    // After a good opening both selections count as changed.
    // RefusedOpenLeavesTheWindowUnusableWithNoTableLoaded checks that the channel flag stays false
    // after a refused one.
    EXPECT_TRUE(ChSelChg);
    EXPECT_TRUE(TrgSelChg);
    // The current reference is the object of station 2's kind (K2), not the program's.
    ASSERT_TRUE(w.state.stations.current);
    // The addresses are compared, so an object of the same kind that was opened a second time
    // would not pass.
    EXPECT_EQ(w.state.stations.current.Get(), w.state.stations.Kind(2).Get());
    EXPECT_FALSE(text::Trim(MltAnaInf[0].name).empty());  // K1's tables
    EXPECT_FALSE(KindSignals(2).dig1[0].name.empty());
    EXPECT_EQ(w.state.MltStnList.StnNo, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(w.state.MltCmdTbl[0].empty(), false);
    // A row on station 2 shows "Axis2" in yellow; the others stay free.
    AxChSel[0].inUse = 1;
    AxChSel[0].axis = 2;
    // Success is reported as -1. The call also fills AxAnaTbl, from which the caption expected
    // below is read.
    ASSERT_EQ(GetAnaDig_MyAx(w.state.MltStnList, 0, 2, 1), -1);
    AxChSel[0].aChCode = {0, -1, -1};
    AxChSel[0].dChCode = {0, -1, -1, -1};
    w.DspSetChDt(-1);
    EXPECT_EQ(w.Label1[0]->Caption(), "Axis2");
    EXPECT_EQ(w.Label1[0]->ForeColor(), kMltYellow);
    EXPECT_EQ(w.LblCh_1[0]->Caption(), AxAnaTbl.At(0, 0).caption);
    // The test does not set AxKind; 22 is the type of station 2, worked out from the row's axis
    // number.
    EXPECT_EQ(AxChSel[0].AxKind, 22);
    EXPECT_EQ(w.Label1[1]->ForeColor(), kMltGrey);
    // ChkSmplBusy(0) answers busy only while the window measures.
    EXPECT_TRUE(ChkSmplBusy(0));
    w.state.SmplBusy = true;
    AnswerOk();
    // The return value is true when the window is free and false while it measures, and the false
    // case comes with message 0345.
    EXPECT_FALSE(ChkSmplBusy(0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0345"});
    w.state.SmplBusy = false;
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
}

TEST_F(MultiAxisGraphWindowTest, CurrentStationNotListedUsesTheProgramsObject) {
    // Station 9 is not among the listed stations 1 to 3, so no kind belongs to it and the window
    // falls back to comm::CurrentComm.
    comm::CurrentStationKey = "9";
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    EXPECT_EQ(w.state.stations.current.Get(), comm::CurrentComm.Get());
    EXPECT_EQ(MeasuringButtons(w), std::vector<bool>(5, true));
    // The unload releases the program's object without closing it.
    w.Unload();
    ASSERT_TRUE(comm::CurrentComm);
    // A non-empty answer shows that the object still talks to its station after the unload, not
    // merely that the pointer is still set.
    EXPECT_NE(params::GetServoOnState(0, comm::CurrentComm.Get()), "");
}

TEST_F(MultiAxisGraphWindowTest, CopyToAllAxes) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    // No row in use.
    AnswerOk();
    w.BtnDtCpy->PerformClick();
    // The question comes first and the message about missing rows second, so the check for rows in
    // use is made after the OK.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0341", "0343"}));
    // Cancel copies nothing.
    AxChSel[0].inUse = 1;
    AxChSel[0].axis = 1;
    // Row 0 is the source with analog code 1. Row 2 sits on a station of another kind and starts
    // with -1, no signal chosen, so a copied code is easy to see.
    AxChSel[0].aChCode = {1, -1, -1};
    AxChSel[2].inUse = 1;
    AxChSel[2].axis = 2;
    AxChSel[2].aChCode = {-1, -1, -1};
    ChSelChg = false;
    ui.Clear();
    // Button 2 is Cancel. Code and change flag must both stay as they were.
    ui.PushButton(2);
    w.BtnDtCpy->PerformClick();
    EXPECT_EQ(AxChSel[2].aChCode[0], -1);
    EXPECT_FALSE(ChSelChg);
    // OK: row 2 takes row 0's codes with its own axis's names; the data display is cleared.
    w.state.DataValid = true;
    // A count, a valid measurement and a file name are put in place so that the copy has something
    // to clear; data measured with the old selection would no longer fit the rows.
    w.state.SmplCnt[1] = 5;
    w.ChgCsvRd(true, "old.csv");
    AnswerOk();
    w.BtnDtCpy->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0341"});
    EXPECT_EQ(AxChSel[2].aChCode[0], 1);
    // The code is copied, but the caption is looked up in the target's own table: code 1 in the
    // signals of kind 2, not the caption that row 0 would show on station 1.
    EXPECT_EQ(AxChSel[2].AChCap[0], KindSignals(2).ana[1].caption);
    EXPECT_EQ(w.LblCh_1[2]->Caption(), KindSignals(2).ana[1].caption);
    EXPECT_EQ(w.Label1[2]->Caption(), "Axis2");
    EXPECT_TRUE(ChSelChg);
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_EQ(w.state.SmplCnt[1], 0);
    EXPECT_FALSE(w.state.CsvRdFlg);
    EXPECT_EQ(w.lblFileName->Caption(), "");
}

TEST_F(MultiAxisGraphWindowTest, TimeDivisionBoxChecksOnEnterAndLeaving) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Zero and empty text become 1, the lowest value; the eight-digit number is cut to 9999999,
    // the highest; a value in between stays as typed.
    for (const Case& c : {Case{"0", "1"}, Case{"", "1"}, Case{"12345678", "9999999"}, Case{"50", "50"}}) {
        w.CmbXDiv->SetText(c.typed);
        // KeyPress takes the key by reference and sets it to 0 once it is handled, so the variable
        // is made anew for each case.
        int key = 13;
        w.CmbXDiv->KeyPress(key);
        EXPECT_EQ(key, 0);
        EXPECT_EQ(w.CmbXDiv->Text(), c.shown) << c.typed;
    }
    int letter = 'a';
    w.CmbXDiv->KeyPress(letter);
    EXPECT_EQ(letter, 0);
    // Setting the text directly goes round the key filter, so this shows that leaving the box
    // checks the content by itself.
    w.CmbXDiv->SetText("abc");
    w.CmbXDiv->LostFocus();
    EXPECT_EQ(w.CmbXDiv->Text(), "1");
}

TEST_F(MultiAxisGraphWindowTest, TriggerDialogPreselectsTheAxisAndItsOkShowsItsNames) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    TriggerSetting.set = 1;
    TriggerSetting.axisNumber = 2;
    w.DspSetTrgDt(0);
    ASSERT_EQ(w.LblTrgJK->Caption(), "Axis2");
    bool seen = false;
    // The click on BtnTrigger does not return until the dialog is closed, so the action is queued
    // beforehand and runs inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<graph2Trigger_frm*>(forms::FindLoadedForm("graph2Trigger_frm"));
        if (!d) return;
        seen = true;
        // The axis named by LblTrgJK is chosen; its own digital inputs are offered.
        EXPECT_EQ(d->Combo1->ItemData(d->Combo1->ListIndex()), 2);
        for (int k = 0; k < d->CmbSource->ListCount(); ++k) {
            // The entry is found by its item data and not by its place in the list. The value 1000
            // stands for the first digital input, whose name and position are checked below.
            if (d->CmbSource->ItemData(k) == 1000) d->CmbSource->SetListIndex(k);
        }
        d->BtnOK->PerformClick();
    });
    TrgSelChg = false;
    AnswerOk();
    w.BtnTrigger->PerformClick();
    // Stops the test if the dialog was not found, because the checks below depend on the choice
    // made in it.
    ASSERT_TRUE(seen);
    EXPECT_EQ(TriggerSetting.source, 1000);
    EXPECT_TRUE(TrgSelChg);
    EXPECT_EQ(w.LblTrgJK->Caption(), "Axis2");
    EXPECT_EQ(w.LblTrgJK->ForeColor(), kMltYellow);
    EXPECT_EQ(w.lblTrig[0]->Caption(), KindSignals(2).dig1[0].name);
    // The first two characters of the command text are skipped; the rest must be the position that
    // the signal table gives for the chosen input.
    EXPECT_EQ(TriggerSetting.commandText.substr(2), KindSignals(2).dig1[0].position);
    EXPECT_FALSE(GraphBtnPicture[0].IsNull());
}

TEST_F(MultiAxisGraphWindowTest, DialogButtonsWhileTheStationsStopAnswering) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    // The stations go silent after the window has opened, so the loss is first noticed by the link
    // check behind the button.
    for (LONG n : {1, 2, 3}) ASSERT_EQ(control->SetStationAnswering(n, 0), S_OK);
    for (forms::CommandButton* b : {w.BtnWave.get(), w.BtnTrigger.get()}) {
        SCOPED_TRACE(b->Name());
        AnswerOk();
        app::IsOnline = true;
        // The pass before left all five buttons disabled and the station objects released, so the
        // online flag and this button are set again. The second button therefore starts its check
        // with no objects open.
        b->SetEnabled(true);
        b->PerformClick();
        const std::vector<std::string> shown = Shown();
        ASSERT_FALSE(shown.empty());
        // Other reports may come first; the last one has to be 0357.
        EXPECT_EQ(shown.back(), "0357");
        EXPECT_EQ(MeasuringButtons(w), std::vector<bool>(5, false));
        EXPECT_FALSE(w.state.stations.current);
        EXPECT_EQ(w.state.stations.Kind(2).Peek(), nullptr);
    }
}

// The channel dialog as the window factory gives it: shown, it does what the test set (once) and
// closes itself.
class FakeSelectionDialog final : public forms::Form {
public:
    FakeSelectionDialog() : forms::Form("graphMltAxSel_frm", forms::FormKind::Dialog) {}
    // Static because the window's click creates the dialog through the factory, so the test has no
    // instance to hand the action to beforehand.
    static inline std::function<void()> onShow;

protected:
    void Form_Activate() override {
        // The delay of 0 ms lets the activation finish first; action and unload then run from the
        // event loop while the dialog is open.
        QTimer::singleShot(0, [this] {
            std::function<void()> act = std::move(onShow);
            // A moved-from std::function has no defined content, so it is emptied explicitly. That
            // keeps the action from running again when a later dialog opens without a new one.
            onShow = nullptr;
            if (act) act();
            Unload();
        });
    }
};

TEST_F(MultiAxisGraphWindowTest, ChannelDialogThroughTheFactoryAndAWindowClosedMeanwhile) {
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    // Before a channel dialog is registered the button says so.
    if (forms::FormTypeRegistrations("graphMltAxSel_frm") == 0) {
        AnswerOk();
        w.BtnWave->PerformClick();
        EXPECT_EQ(Shown(), std::vector<std::string>{"9900"});
    }
    // The stand-in, also after another test registered the real dialog.
    forms::RegisterFormType("graphMltAxSel_frm", [] { return std::make_unique<FakeSelectionDialog>(); });
    // The dialog's OK: row 1 on station 3.
    FakeSelectionDialog::onShow = [] {
        // Writes to the globals what the OK of a channel dialog would leave there; the window has
        // to pick the row up when the dialog closes.
        AxChSel[1].inUse = 1;
        AxChSel[1].axis = 3;
        ChSelChg = true;
    };
    w.state.DataValid = true;
    w.ChgCsvRd(true, "read.csv");
    AnswerOk();
    w.BtnWave->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w.Label1[1]->Caption(), "Axis3");
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_EQ(w.lblFileName->Caption(), "");
    // The host link closes the window while the dialog is open: nothing of it is touched.
    FakeSelectionDialog::onShow = [&] {
        w.Unload();
        // Row 2 changes after the unload. Its label must keep the placeholder text, which shows
        // that the click handler notices the closed window and does not refresh it.
        AxChSel[2].inUse = 1;
        AxChSel[2].axis = 1;
    };
    AnswerOk();
    w.BtnWave->PerformClick();
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(w.Label1[2]->Caption(), w.state.MltTxt[28]);
    EXPECT_EQ(LoadedMultiAxisGraph(), nullptr);
}

TEST_F(MultiAxisGraphWindowTest, RefusedOpenLeavesTheWindowUnusableWithNoTableLoaded) {
    // The code is above the largest positive LONG, so the cast makes it negative, which COM treats
    // as a failure.
    ASSERT_EQ(control->RefuseCommand(u"Open", static_cast<LONG>(0x80A00102)), S_OK);
    AnswerOk();
    graphMltAx_frm& w = OpenMulti();
    // A code of 0 lifts the refusal again once the opening has been tried.
    ASSERT_EQ(control->RefuseCommand(u"Open", 0), S_OK);
    EXPECT_FALSE(Shown().empty());  // the result checker's report
    EXPECT_EQ(MeasuringButtons(w), std::vector<bool>(5, false));
    EXPECT_EQ(w.Label1[0]->Caption(), w.state.MltTxt[28]);
    EXPECT_EQ(MltAnaInf[0].name, "");
    EXPECT_FALSE(ChSelChg);
}

TEST_F(MultiAxisGraphWindowTest, UnloadGivesTheMenusBackOnlyWithoutTheGraphWindow) {
    struct Case {
        bool graphOpen;
        std::int16_t mode;
        bool given;
    };
    // The menus come back in one case of the four, with the graph window closed and mode 2. Each
    // of the other rows breaks at least one of these two conditions.
    for (const Case& c : {Case{true, 1, false}, Case{true, 2, false}, Case{false, 2, true}, Case{false, 1, false}}) {
        SCOPED_TRACE(testing::Message() << c.graphOpen << c.mode);
        GraphMltMode = c.mode;
        AnswerOk();
        graphMltAx_frm& w = OpenMulti();
        Graph2Open = c.graphOpen;
        // Opening the window has already recorded a lock of its own, so the list is emptied to
        // leave only what the unload does.
        shell.locks.clear();
        w.BtnQuit->PerformClick();
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_FALSE(GraphMltAxOpen);
        EXPECT_EQ(TrigDlgCaller, 0);
        EXPECT_EQ(LoadedMultiAxisGraph(), nullptr);
        EXPECT_TRUE(w.state.StopReq);
        using Locks = std::vector<std::pair<int, int>>;
        // The second number is -1 for giving a menu back and 0 for locking it, as the entry {1, 0}
        // in the offline test shows.
        const Locks expected = c.given ? Locks{{1, -1}, {11, -1}} : Locks{};
        EXPECT_EQ(shell.locks, expected);
        Graph2Open = false;
    }
}

}  // namespace
}  // namespace twr::graph
