// The graph window's Start against the simulated amplifier (type 20 on the stepped clock): its
// refusals, one recording or recordings until Stop, a unit of stations recorded station by
// station, the interruptions (Stop, the window closed, the link lost, the time-out), the gain
// search's reading of the outcome, and a second Start in the middle of a recording.
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/device_calls.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {
namespace {

// The main window's caption, as the station helpers set it.
class CaptionShell final : public RecordingShell {
public:
    CaptionShell() { caption = "T    S[01X]"; }
};

class Graph2RunTest : public GraphWindowFixture {
protected:
    Graph2RunTest() : GraphWindowFixture({.signalFiles = true, .steppedClock = true}) {}
    void Paused() override {
        if (pauses % 200000 == 0 && window) {
            ADD_FAILURE() << "the run does not end";
            window->BtnStop_Click();
        }
        GraphWindowFixture::Paused();
    }

    // The serial link and the window on it, ready to record the speed (CH1) and the torque (CH2)
    // with a rising trigger at 200 r/min on the speed, 30 % before it.
    graph2_frm& Open() {
        Close();
        Connect(false);
        graph2_frm& w = GraphWindowFixture::Open();
        EXPECT_TRUE(w.m_CurComm);
        EXPECT_EQ(w.ReadAmpIdentity(), -1);
        ChooseRecording(w, {.trigSrc = 0, .waveCmd = "0081FFFF0002FF", .trigCmd = "2000", .trigLevCmd = "200"});
        w.m_clsGraph2->SetTrigPos(30);
        w.BtnReread->SetEnabled(true);
        TrMode(0);
        AnswerOkFromNow(10);
        return w;
    }
    long Count(const std::string& call) {
        const auto lines = Log();
        return std::count(lines.begin(), lines.end(), call);
    }
    long Starts() { return Calls(u"Monitor_Start"); }
};

// Starts that are refused: the message, no recording, the window idle, the record on display kept.
TEST_F(Graph2RunTest, Refusals) {
    struct Case {
        const char* name;
        std::function<void(graph2_frm&)> arrange;
        std::vector<std::string> shown;
        bool amplifierCalled;
    };
    const Case cases[] = {
        {"offline", [](graph2_frm&) { app::IsOnline = false; }, {"0221"}, false},
        {"multi-axis graph recording",
         [](graph2_frm&) {
             GraphMltAxOpen = true;
             static MultiAxisGraphState busy;
             busy.SmplBusy = true;
             SetMultiAxisGraph(&busy);
         },
         {"0345"},
         true},
        {"no channel", [](graph2_frm& w) { w.m_bWaveOK = false; }, {"0088"}, true},
        {"no trigger", [](graph2_frm& w) { w.m_bTrigOK = false; }, {"0089"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph2_frm& w = Open();
        Move();
        // A record on display from before.
        w.BtnStart_Click();
        ASSERT_TRUE(w.m_clsGraph2->GraphDataOK());
        const std::int32_t size = w.m_clsGraph2->BuffSize();
        const int slot = w.m_clsGraph2->NextHistorySlot();
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        ClearLog();
        c.arrange(w);
        w.BtnStart_Click();
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(Count("Monitor_Start()"), 0);
        if (!c.amplifierCalled) {
            EXPECT_TRUE(Log().empty());
        }
        if (!app::IsOnline) {
            EXPECT_FALSE(w.BtnStart->Enabled());
        }
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_FALSE(w.ActGraphflg);
        EXPECT_EQ(w.IsGrpTrueFlg, 0);
        EXPECT_FALSE(w.m_bTimersHeld);  // the other monitor windows' timers are back
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
        EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
        EXPECT_EQ(w.m_clsGraph2->BuffSize(), size);
        EXPECT_EQ(w.m_clsGraph2->NextHistorySlot(), slot);
        SetMultiAxisGraph(nullptr);
        GraphMltAxOpen = false;
        app::IsOnline = true;
        window->Unload();
        window.reset();
    }
}

// Trigger mode 0: one recording, drawn with its trigger mark at the speed crossing, in the
// history, reported to the gain search; the window idle again.
TEST_F(Graph2RunTest, OneRecording) {
    graph2_frm& w = Open();
    Move();
    clsGraph2& g = *w.m_clsGraph2;
    const int slot = g.NextHistorySlot();
    w.BtnStart->Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Count("Monitor_Start()"), 1);
    ASSERT_TRUE(g.GraphDataOK());
    EXPECT_NE(g.NextHistorySlot(), slot);
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_FALSE(w.ActGraphflg);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    EXPECT_TRUE(g.SaveMenu());
    EXPECT_TRUE(w.BtnFFT->Enabled());
    // The trigger mark lies at the crossing of 200 r/min, within one sample.
    const std::int32_t n = g.BuffSize();
    ASSERT_GT(n, 100);
    const double factor = vb::CDbl(GetAnaSigName(g, 0, -1, 0, 0, "", 4));
    ASSERT_NE(factor, 0);
    const int mark = n * 3 / 10;
    EXPECT_LT(g.ACh(0, mark - 1) / factor, 200);
    EXPECT_GE(g.ACh(0, mark) / factor, 200);
    // The drawn trigger mark stands at the crossing: its centre five pixels right of the
    // crossing sample, the drawing's fixed offset into the strip above the graph.
    EXPECT_NEAR(MarkOffsetFromSample(w, mark), 5, 1.5);
}

// Every entry of the time-base list records, over at least its ten divisions, and the record's
// time axis is the amplifier's own: the same move, recorded from the same trigger, shows the same
// speed at the same time after the trigger whatever the entry (within what the speed changes in
// one sample period, at most 15 r/min per ms here).
TEST_F(Graph2RunTest, EveryTimeBaseEntryRecordsOnItsOwnTimeAxis) {
    graph2_frm& w = Open();
    forms::ComboBox& box = *w.CmbXDiv[0];
    ASSERT_GT(box.ListCount(), 1);
    clsGraph2& g = *w.m_clsGraph2;
    const double factor = vb::CDbl(GetAnaSigName(g, 0, -1, 0, 0, "", 4));
    ASSERT_NE(factor, 0);
    std::vector<std::pair<double, double>> reference;  // time after the trigger, speed
    double shortest = 0;
    for (int i = 0; i < box.ListCount(); ++i) {
        const std::string entry = box.List(i);
        SCOPED_TRACE(entry);
        box.SetListIndex(i);
        w.CmbXDiv_LostFocus(0);
        ASSERT_EQ(g.TimeDev(), static_cast<std::int32_t>(vb::Val(entry)));
        ASSERT_EQ(control->StartMoveProfile(0), S_OK);
        ASSERT_EQ(control->RestartMotion(), S_OK);
        Move();
        w.BtnStart->Click();
        ASSERT_TRUE(Shown().empty());
        ASSERT_TRUE(g.GraphDataOK());
        const std::int32_t n = g.BuffSize();
        ASSERT_GT(n, 100);
        const double period = g.TimeSum(1) - g.TimeSum(0);
        const double span = g.TimeSum(n - 1) - g.TimeSum(0);
        if (i == 0) shortest = period;
        // At least the ten divisions; a longer period only where the shortest would not do.
        EXPECT_GE(span + period, 10.0 * g.TimeDev());
        if (period > shortest) {
            EXPECT_LT((period - shortest) * (n - 1), 10.0 * g.TimeDev());
        }
        const int mark = n * 3 / 10;
        int compared = 0;
        for (int k = mark; k < n && g.TimeSum(k) - g.TimeSum(mark) <= 30; ++k) {
            const double elapsed = g.TimeSum(k) - g.TimeSum(mark);
            const double speed = g.ACh(0, k) / factor;
            if (i == 0) {
                reference.emplace_back(elapsed, speed);
                continue;
            }
            // The reference speed at the same time after the trigger, between its two samples.
            auto after = std::lower_bound(reference.begin(), reference.end(), std::make_pair(elapsed, -1e300));
            ASSERT_NE(after, reference.end());
            double expected = after->second;
            if (after != reference.begin() && after->first > elapsed) {
                const auto before = std::prev(after);
                expected = before->second + (after->second - before->second) * (elapsed - before->first) /
                                                (after->first - before->first);
            }
            EXPECT_NEAR(speed, expected, 15 * period + 2) << "at " << elapsed << " ms";
            ++compared;
        }
        if (i > 0) {
            EXPECT_GT(compared, 0);
        }
    }
    ASSERT_FALSE(reference.empty());
    // The move does change the speed over the compared time, so a wrong time axis shows.
    EXPECT_GT(reference.back().second - reference.front().second, 150);
}

// A repeating trigger mode records until Stop (or until the mode is set back to 0); each cycle
// adds one record to the history; Stop during the next recording brings the last one back.
TEST_F(Graph2RunTest, RepeatsUntilStopOrModeZero) {
    for (bool byStop : {true, false}) {
        SCOPED_TRACE(byStop ? "stop" : "mode 0");
        graph2_frm& w = Open();
        Move();
        TrMode(1);
        clsGraph2& g = *w.m_clsGraph2;
        const int firstSlot = g.NextHistorySlot();
        int starts = 0;
        const long base = Starts();
        std::vector<double> lastRecorded;
        onPause = [&] {
            // The second record, as drawn.
            if (lastRecorded.empty() && g.NextHistorySlot() == (firstSlot + 2) % 16)
                lastRecorded = {g.ACh(0, 0), g.ACh(0, 500), g.ACh(1, 700)};
            const long n = Starts() - base;
            if (n == starts) return;
            starts = static_cast<int>(n);
            if (starts == 3) {
                // The user's choice in the list runs Stop as well; the mode set back without a
                // click ends the repetition at the end of the cycle.
                if (byStop)
                    w.BtnStop->Click();
                else
                    w.CmbTrMode->SetListIndexQuiet(0);
            }
        };
        w.BtnStart_Click();
        onPause = nullptr;
        EXPECT_TRUE(Shown().empty());
        ASSERT_TRUE(g.GraphDataOK());
        EXPECT_FALSE(w.m_bMeasuring);
        if (byStop) {
            EXPECT_EQ(Count("Monitor_Start()"), 3);
            EXPECT_EQ(g.NextHistorySlot(), (firstSlot + 2) % 16);
            EXPECT_EQ((std::vector<double>{g.ACh(0, 0), g.ACh(0, 500), g.ACh(1, 700)}), lastRecorded);
        } else {
            EXPECT_EQ(Count("Monitor_Start()"), 3);
            EXPECT_EQ(g.NextHistorySlot(), (firstSlot + 3) % 16);
        }
        EXPECT_EQ(w.IsGrpTrueFlg, -1);
        window->Unload();
        window.reset();
    }
}

// A second Start during a recording changes nothing: no amplifier call, the flags of the running
// recording kept; the first run ends normally.
TEST_F(Graph2RunTest, SecondStartDuringARecording) {
    graph2_frm& w = Open();
    Move();
    bool pressed = false;
    std::size_t before = 0, after = 0;
    const long base = Starts();
    onPause = [&] {
        if (pressed || Starts() == base) return;
        pressed = true;
        app::CommLost = true;  // as a monitor window's timer would have found
        w.SamplingTimedOut = true;
        w.IsGrpTrueFlg = 5;
        before = Log().size();
        w.BtnStart->Click();
        after = Log().size();
        EXPECT_TRUE(app::CommLost);
        EXPECT_TRUE(w.SamplingTimedOut);
        EXPECT_EQ(w.IsGrpTrueFlg, 5);
        EXPECT_EQ(forms::MousePointer(), forms::vbHourglass);
        app::CommLost = false;
        w.SamplingTimedOut = false;
        w.IsGrpTrueFlg = 0;
    };
    w.BtnStart_Click();
    ASSERT_TRUE(pressed);
    EXPECT_EQ(after, before);
    EXPECT_EQ(Count("Monitor_Start()"), 1);
    EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    EXPECT_FALSE(w.m_bMeasuring);
}

// What the gain search reads: 0 after a stopped recording even with an earlier record on
// display, 2 when its move ended before the trigger, 0 after a time-out (graph emptied).
TEST_F(Graph2RunTest, OutcomeForTheGainSearch) {
    graph2_frm& w = Open();
    Move();
    w.BtnStart_Click();
    ASSERT_EQ(w.IsGrpTrueFlg, -1);
    clsGraph2& g = *w.m_clsGraph2;
    const std::int32_t size = g.BuffSize();
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);

    // Stopped while the trigger is awaited: the earlier record comes back, but it is not this
    // run's.
    onPause = [&] {
        if (pauses % 500 == 0) w.BtnStop->Click();
    };
    w.BtnStart_Click();
    EXPECT_TRUE(g.GraphDataOK());
    EXPECT_EQ(g.BuffSize(), size);
    EXPECT_EQ(w.IsGrpTrueFlg, 0);

    // The gain search's move ended while the trigger was awaited.
    HeaGraphRunFlag = true;
    Hooks().pollRunStatus = [] { return true; };
    onPause = nullptr;
    w.BtnStart_Click();
    EXPECT_EQ(w.IsGrpTrueFlg, 2);
    HeaGraphRunFlag = false;
    Hooks().pollRunStatus = nullptr;

    // A recording hanging in state 2 times out: "9702", the graph emptied.
    Move();
    ASSERT_EQ(control->HoldMonitor(2), S_OK);
    pauseMs = 100;
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    w.BtnStart_Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9702"});
    EXPECT_TRUE(w.SamplingTimedOut);
    EXPECT_EQ(g.BuffSize(), 0);
    EXPECT_EQ(w.IsGrpTrueFlg, 0);
    EXPECT_FALSE(w.m_bMeasuring);
}

// A recording the wizard asked for is saved through the hook; its -1 closes the window after
// the clean-up.
TEST_F(Graph2RunTest, WizardSaveClosesTheWindow) {
    graph2_frm& w = Open();
    Move();
    int saves = 0;
    Hooks().saveMeasurementForHea = [&](std::int16_t kind) -> std::int16_t {
        EXPECT_EQ(kind, 1);
        EXPECT_TRUE(w.IsLoaded());
        ++saves;
        return -1;
    };
    app::HeaMeasureRequest[0] = true;
    w.BtnStart_Click();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(Graph2Open);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_FALSE(w.m_bTimersHeld);
}

// Interruptions: the window closed during the recording (normal and host start) ends the run
// without a message; a lost link sets CommLost and sends no stop.
TEST_F(Graph2RunTest, Interruptions) {
    for (std::int16_t host : {0, 1}) {
        SCOPED_TRACE(host);
        graph2_frm& w = Open();
        app::HostStartMode = host;
        onPause = [&] {
            if (pauses == 50) w.Unload();
        };
        w.BtnStart_Click();
        onPause = nullptr;
        EXPECT_FALSE(w.IsLoaded());
        EXPECT_TRUE(Shown().empty());
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_EQ(w.IsGrpTrueFlg, 0);
        app::HostStartMode = 0;
        window.reset();
        pauses = 0;
    }
    graph2_frm& w = Open();
    std::size_t dropAt = 0;
    onPause = [&] {
        if (pauses != 50) return;
        dropAt = Log().size();
        ASSERT_EQ(control->DropLink(), S_OK);
    };
    w.BtnStart_Click();
    EXPECT_TRUE(app::CommLost);
    const auto lines = Log();
    ASSERT_GT(dropAt, 0u);
    EXPECT_EQ(std::count(lines.begin() + static_cast<long>(dropAt), lines.end(), "Monitor_Stop()"), 0);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_EQ(w.IsGrpTrueFlg, 0);
}

// The window's first start reads the amplifier's identity and applies the channel and trigger
// choice without their dialogs (as does a start while no code texts exist yet); the recording
// counts as running all along, so the multi-axis graph may not start one of its own meanwhile.
TEST_F(Graph2RunTest, FirstStartReadsTheIdentity) {
    for (const bool firstStart : {true, false}) {
        SCOPED_TRACE(firstStart ? "first start" : "no code texts yet");
        graph2_frm& w = Open();
        Move();
        // The graph's trigger as the trigger dialog leaves it: 30 % before, rising, 200 r/min.
        w.m_clsGraph2->SetTrigPos(30);
        w.m_clsGraph2->SetTrigUp(true);
        w.m_clsGraph2->SetTrigLevVal(200);
        if (firstStart) {
            w.m_bAnaOK = false;
            w.m_sAmpName.clear();
            w.lblHardName2->SetCaption("");
            w.m_iFileLoaded = true;
        } else {
            w.m_sWaveCmd.clear();
            w.m_sTrigCmd.clear();
        }
        bool checked = false;
        const long base = Starts();
        onPause = [&] {
            if (checked || Starts() == base) return;
            checked = true;
            EXPECT_TRUE(w.m_bMeasuring);
            EXPECT_TRUE(SelectionDialogBusy);
            EXPECT_FALSE(ChkSmplBusy(1));
        };
        w.BtnStart_Click();
        onPause = nullptr;
        ASSERT_TRUE(checked);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0345"});
        EXPECT_EQ(Count("Monitor_Start()"), 1);
        if (firstStart) {
            const auto lines = Log();
            const auto identity = std::find(lines.begin(), lines.end(), "System_GetAmplifierName()");
            EXPECT_LT(identity, std::find(lines.begin(), lines.end(), "Monitor_Start()"));
            EXPECT_TRUE(w.m_bAnaOK);
            EXPECT_FALSE(w.m_sAmpName.empty());
            EXPECT_EQ(w.lblHardName2->Caption(), w.m_sAmpName);
            EXPECT_FALSE(w.m_iFileLoaded);
        }
        // The choice applied from the graph's channels and trigger: speed and torque, rising
        // edge on the speed.
        EXPECT_FALSE(w.m_sWaveCmd.empty());
        EXPECT_TRUE(w.m_bWaveOK);
        EXPECT_TRUE(w.m_bTrigOK);
        EXPECT_EQ(w.m_sTrigCmd, "2000");
        EXPECT_FALSE(w.m_sTrigLevCmd.empty());
        EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
        EXPECT_EQ(w.IsGrpTrueFlg, -1);
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_FALSE(SelectionDialogBusy);
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    // The identity cannot be read: the measuring buttons follow the link, nothing is recorded.
    graph2_frm& w = Open();
    w.m_bAnaOK = false;
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierName", static_cast<LONG>(0x80A00102)), S_OK);
    w.BtnStart_Click();
    EXPECT_FALSE(Shown().empty());
    EXPECT_EQ(Count("Monitor_Start()"), 0);
    EXPECT_FALSE(w.m_bAnaOK);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_FALSE(SelectionDialogBusy);
    EXPECT_FALSE(w.m_bTimersHeld);
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierName", 0), S_OK);
}

// A unit of type 13 with stations 3 and 5 on one link: CH2's station armed first, the trigger
// station last, both awaited and read at their own address and merged into one record; the
// caption shows each station while it is armed and read, and the saved station afterwards.
TEST_F(Graph2RunTest, UnitStationByStation) {
    ASSERT_EQ(control->AddStation(3), S_OK);
    ASSERT_EQ(control->AddStation(5), S_OK);
    CaptionShell shell;
    app::SetShell(&shell);
    app::CaptionTexts = {"", "X", "S", "A"};
    graph2_frm& w = Open();
    // The station the user saved since the link opened, shown after the recording.
    ASSERT_TRUE(app::SaveSystemSettings({"13", "03", "00", "00", "1", "00", "01", "00", "0", "00", "00"}));
    app::AmplifierType = 13;
    clsGraph2& g = *w.m_clsGraph2;
    // Free-running recordings (no trigger source): each station records at once.
    g.SetTrigSrc(-1);
    w.m_sTrigCmd = "40FF";
    w.m_sTrigLevCmd = "";
    AnaChAxis.fill(-1);
    AnaChAxis[0] = 3;
    AnaChAxis[9] = 0;
    AnaChAxis[1] = 5;
    AnaChAxis[10] = 2;
    DigChAxis.fill(-1);
    TrigAxis = {3, 0, 13, 0};
    w.BtnStart_Click();
    app::SetShell(nullptr);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    ASSERT_TRUE(g.GraphDataOK());
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    // The station addressed before each start and before each read.
    std::vector<std::string> startedAt, readAt;
    std::string addressed;
    bool reading = false;
    for (const std::string& line : Log()) {
        if (line.rfind("SetAccess(", 0) == 0) {
            addressed = line;
            reading = false;
        }
        if (line == "Monitor_Start()") startedAt.push_back(addressed);
        if (line.rfind("Monitor_Read(", 0) == 0 && !reading) {
            readAt.push_back(addressed);
            reading = true;
        }
    }
    EXPECT_EQ(startedAt, (std::vector<std::string>{"SetAccess(5)", "SetAccess(3)"}));
    EXPECT_EQ(readAt, (std::vector<std::string>{"SetAccess(5)", "SetAccess(3)"}));
    ASSERT_GE(shell.captions.size(), 3u);
    EXPECT_NE(shell.captions[0].find("A[05X]"), std::string::npos);
    EXPECT_NE(shell.captions[1].find("A[03X]"), std::string::npos);
    EXPECT_NE(shell.caption.find("A[01X]"), std::string::npos);
    EXPECT_EQ(shell.caption.find("[05"), std::string::npos);
}

}  // namespace
}  // namespace twr::graph
