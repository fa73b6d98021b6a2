// A multi-axis measurement through the window's Start and Stop buttons against a simulated host
// project (stations 1, 2 and 3 of kinds 21/0, 22 and 21/1 behind a controller), through the real
// COM layer, on the stepped clock: the raw set-up of each axis compared with the simulated
// amplifier's call log naming stations, the trigger axis started last, the waits, the reads into
// the sample store, the refusals, Stop and the mends.
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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
#include "graph/monitor_setup.h"
#include "graph/multi_axis_graph.h"
#include "graph/multi_axis_sampling.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"

namespace twr::graph {
namespace {

class MultiAxisSamplingTest : public GraphWindowFixture {
protected:
    MultiAxisSamplingTest() : GraphWindowFixture({.amplifierType = 21, .shellInstalled = true, .steppedClock = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", ""};
        UseHostControllerRoute();
        UseSystem(std::string(R"({"controller":"ZM48D","cpuType":1569,"stations":[)") +
                  R"({"number":1,"type":21,"subKind":0},{"number":2,"type":22,"subKind":0},)" +
                  R"({"number":3,"type":21,"subKind":1}]})");
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        for (LONG a = 0; a < 3; ++a) ASSERT_EQ(control->SetStationServoOn(a, 1), S_OK);
        app::HostKindPresent.fill(0);
        for (int k : {1, 2, 3}) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K3"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "1"};
        app::ReadSignalMapIndexes();
        app::ReadAnalogSignalIndexes();
        comm::CurrentStationKey = "2";
        app::IsOnline = true;
        ASSERT_TRUE(comm::OpenStations(probe));
        comm::CurrentComm = probe.Kind(1).Share();
        GraphMltMode = 1;
        RegisterMultiAxisGraphWindow();
    }
    graphMltAx_frm& OpenMulti() {
        auto* w = dynamic_cast<graphMltAx_frm*>(forms::FormInstance("graphMltAx_frm"));
        EXPECT_NE(w, nullptr);
        w->Show();
        w->Activate();
        return *w;
    }
    // Row `r` on `station`: CH1 on analog code `ch1`, nothing else.
    static void UseRow(int r, std::int16_t station, std::int16_t ch1 = 0) {
        MltAxChSelRec& row = AxChSel[static_cast<std::size_t>(r)];
        row.inUse = 1;
        row.axis = station;
        row.aChCode = {ch1, -1, -1};
        row.dChCode = {-1, -1, -1, -1};
    }
    // The trigger on `station`: no source (-1) or an analog code with a level.
    static void UseTrigger(std::int16_t station, std::int16_t source = -1, double level = 0) {
        TriggerSetting.set = 1;
        TriggerSetting.axisNumber = station;
        TriggerSetting.source = source;
        TriggerSetting.level = level;
        TriggerSetting.edge = -1;
        TriggerSetting.position = 10;
    }
    // A window opened with these rows and trigger, the log kept with stations and emptied.
    graphMltAx_frm& Ready() {
        AnswerOkFromNow(40);
        graphMltAx_frm& w = OpenMulti();
        ui.Clear();
        for (int i = 0; i < 40; ++i) Answer(1);
        EXPECT_EQ(control->KeepCallLog(2), S_OK);
        EXPECT_EQ(control->ClearCallLog(), S_OK);
        // A run that never ends is a fault: it is stopped after a long while of the clock.
        onPause = [this, &w] {
            if (pauses > 400000) w.state.StopReq = true;
        };
        return w;
    }
    // The log line of command-table entry `entry` sent with `data` to station `station`.
    static std::string Sent(const graphMltAx_frm& w, int station, int entry, const std::string& data) {
        const std::string& e = w.state.MltCmdTbl[static_cast<std::size_t>(entry)];
        return "[" + std::to_string(station) + "] Generic_CommandData(\"" + text::Mid(e, 1, 2) + "\", \"" +
               text::Mid(e, 4, 2) + "\", " + std::to_string(data.size()) + ", \"" + data + "\", 0)";
    }
    // The text of a query of entry `entry` (no data sent).
    static std::string Query(const graphMltAx_frm& w, int entry) {
        const std::string& e = w.state.MltCmdTbl[static_cast<std::size_t>(entry)];
        return "Generic_CommandData(\"" + text::Mid(e, 1, 2) + "\", \"" + text::Mid(e, 4, 2) + "\", 0, \"\", 4)";
    }
    std::vector<std::string> LinesOf(int station, const std::string& member) {
        std::vector<std::string> out;
        const std::string prefix = "[" + std::to_string(station) + "] " + member;
        for (const std::string& line : Log())
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    // A click of the mouse on the button, as a person gives it.
    static void Click(forms::CommandButton& button) { QTest::mouseClick(button.Widget(), Qt::LeftButton); }
    static std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

TEST_F(MultiAxisSamplingTest, HostProjectRunsEveryAxisAndStartsTheTriggerAxisLast) {
    UseRow(0, 1);
    UseRow(1, 3);
    UseTrigger(2, 0, 100);
    graphMltAx_frm& w = Ready();
    w.CmbXDiv->SetText("100");
    Move();
    w.BtnStart->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w.lblMsg->Caption(), w.state.MltMsgTxt[12]);
    EXPECT_TRUE(w.state.DataValid);
    EXPECT_FALSE(w.state.SmplBusy);
    EXPECT_FALSE(ChSelChg);
    EXPECT_EQ(w.ProgressBar1->Value(), w.ProgressBar1->Max());
    const std::vector<std::string> log = Log();
    // One kind-22 station: the periods are "0003" (no entries 4 and 14), n = 1 and the kind-21
    // axes count 2n + 1 = 3 of their base periods.
    for (int entry : {4, 14})
        for (const std::string& line : log) EXPECT_EQ(line.find(Query(w, entry)), std::string::npos) << line;
    for (int station : {1, 3}) {
        EXPECT_NE(IndexOf(log, Sent(w, station, 6, "0003")), log.size()) << station;
        EXPECT_NE(IndexOf(log, Sent(w, station, 5, std::string(16, 'F'))), log.size());
        EXPECT_EQ(IndexOf(log, Sent(w, station, 9, RawTriggerLevel("0", "1", "1"))), log.size());
    }
    EXPECT_NE(IndexOf(log, Sent(w, 2, 6, "0001")), log.size());
    // Entry 22 only on the kind-21 stations.
    for (int station : {1, 3}) EXPECT_EQ(LinesOf(station, "Generic_CommandDataUsb").size(), 1u);
    EXPECT_EQ(LinesOf(2, "Generic_CommandDataUsb").size(), 0u);
    // Start words: F0, F0 on the rows, F3 on the trigger axis, after both report state 1.
    const std::string trigger =
        RawTriggerPositionDigit(TriggerSetting.commandText) + text::Mid(TriggerSetting.commandText, 2, 1);
    const std::size_t f0a = IndexOf(log, Sent(w, 1, 8, trigger + "F0"));
    const std::size_t f0b = IndexOf(log, Sent(w, 3, 8, trigger + "F0"));
    const std::size_t f3 = IndexOf(log, Sent(w, 2, 8, trigger + "F3"));
    ASSERT_LT(f0a, log.size());
    ASSERT_LT(f0b, log.size());
    ASSERT_LT(f3, log.size());
    EXPECT_LT(f0a, f0b);
    EXPECT_LT(f0b, f3);
    // The trigger word itself goes to the trigger station only.
    const std::string& e8 = w.state.MltCmdTbl[8];
    const std::string entry8 = "Generic_CommandData(\"" + text::Mid(e8, 1, 2) + "\", \"" + text::Mid(e8, 4, 2) + "\"";
    EXPECT_EQ(LinesOf(1, entry8).size(), 1u);
    EXPECT_EQ(LinesOf(2, entry8).size(), 2u);
    std::size_t lastStateBeforeF3 = 0;
    for (std::size_t i = 0; i < f3; ++i)
        if (log[i].rfind("[3] Monitor_GetState", 0) == 0) lastStateBeforeF3 = i;
    EXPECT_GT(lastStateBeforeF3, f0b);
    // Every row read; its points spaced by (n + 1) x pA.
    for (int r : {0, 1}) {
        const std::int32_t n = w.state.SmplCnt[static_cast<std::size_t>(r)];
        ASSERT_GT(n, 2);
        const AxisSamples& d = AxSmplDt[static_cast<std::size_t>(r)];
        ASSERT_EQ(d.SmplTime.size(), static_cast<std::size_t>(n));
        EXPECT_DOUBLE_EQ(d.SmplTime[1], MultiAxisRun.SmplPeriod);
        EXPECT_DOUBLE_EQ(d.SmplTime[2], MultiAxisRun.SmplPeriod + MultiAxisRun.SmplPeriod);
    }
    EXPECT_NEAR(MultiAxisRun.SmplPeriod, 1.777776, 1e-9);
    EXPECT_EQ(w.lblSampling[2]->Caption(), "1.78");
    // Nothing left armed: the completion's stop had nothing to stop.
    EXPECT_EQ(std::count(w.state.StnStarted.begin(), w.state.StnStarted.end(), true), 0);
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
}

TEST_F(MultiAxisSamplingTest, RefusalsLeaveTheWindowIdle) {
    struct Case {
        const char* name;
        std::function<void(graphMltAx_frm&)> arrange;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"no row",
         [](graphMltAx_frm&) {
             for (MltAxChSelRec& row : AxChSel) row.inUse = 0;
         },
         {"0088"}},
        {"no trigger", [](graphMltAx_frm&) { TriggerSetting.set = 0; }, {"0089"}},
        {"two axes of one kind-24 amplifier",
         [](graphMltAx_frm& w) {
             w.state.MltStnList.StnKind = {24, 22, 24};
             AxChSel[1].axis = 2;
             TriggerSetting.typeText = "21";
         },
         {"0334"}},
        {"trigger on a kind-24 station with its partner on a row",
         [](graphMltAx_frm&) {
             TriggerSetting.axisNumber = 2;
             TriggerSetting.typeText = "24";
         },
         {"0334"}},
        // A row read from the file of another project: its station is not in this one.
        {"a row on a station the project does not list",
         [](graphMltAx_frm& w) {
             AxChSel[1].axis = 7;
             w.state.CsvRdFlg = true;
         },
         {"0356"}},
        {"a station that does not answer",
         [this](graphMltAx_frm&) { ASSERT_EQ(control->SetStationAnswering(1, 0), S_OK); },
         {"0323"}},
        // Last: the placeholders it shows leave the buttons off.
        {"offline", [](graphMltAx_frm&) { app::IsOnline = false; }, {"0221"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetMultiAxisSampling();
        for (MltAxChSelRec& row : AxChSel) row = MltAxChSelRec{};
        UseRow(0, 1);
        UseRow(1, 3);
        UseTrigger(2);
        graphMltAx_frm& w = Ready();
        c.arrange(w);
        ui.Clear();
        for (int i = 0; i < 10; ++i) Answer(1);
        Click(*w.BtnStart);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_FALSE(w.state.SmplBusy);
        EXPECT_FALSE(w.state.DataValid);
        EXPECT_EQ(std::count(w.state.StnStarted.begin(), w.state.StnStarted.end(), true), 0);
        EXPECT_TRUE(w.CmbXDiv->Enabled());
        // Nothing was started anywhere.
        for (const std::string& line : Log()) EXPECT_EQ(line.find(Sent(w, 1, 11, "****").substr(4)), std::string::npos);
        ASSERT_EQ(control->SetStationAnswering(1, 1), S_OK);
        app::IsOnline = true;
        w.state.CsvRdFlg = false;
        w.Unload();
    }
}

// Each window's Start refuses while the other one measures ("0345") and leaves that measurement
// alone: the graph window's Start during the multi-axis wait, the multi-axis Start during the
// graph window's own recording over the stations. The measuring window's Stop ends each.
TEST_F(MultiAxisSamplingTest, EachWindowsStartRefusesWhileTheOtherMeasures) {
    UseRow(0, 1);
    UseRow(1, 3);
    UseTrigger(2, 0, 100);
    graph2_frm& g = Open();
    if (!g.m_CurComm) g.OpenTsGraph2();
    ChooseRecording(g, {.waveCmd = "FFFFFFFF0002FF", .trigCmd = "40FF"});
    RecordOnAxes(g, {1, 0, 21, 0}, {3, 2, 21, 1}, {2, 1, 22, 0});
    ASSERT_EQ(control->HoldMonitor(1), S_OK);  // neither measurement ends by itself
    graphMltAx_frm& w = Ready();
    struct Seen {
        bool clicked = false;
        std::vector<std::string> shown, log;
        bool otherMeasuring = false, refusedMeasuring = true;
    };
    // While `measuring` waits, `refused`'s Start is clicked, then `stop`.
    const auto during = [&](Seen& seen, forms::CommandButton& start, forms::CommandButton& stop,
                            const std::function<bool()>& otherMeasuring,
                            const std::function<bool()>& refusedMeasuring) {
        onPause = [&, otherMeasuring, refusedMeasuring] {
            // Either run still going long after the click is a fault: both are stopped.
            if (pauses > 20000) w.state.StopReq = g.m_bStopReq = true;
            if (seen.clicked || pauses % 100 != 0) return;
            seen.clicked = true;
            ui.Clear();
            for (int i = 0; i < 5; ++i) Answer(1);
            ASSERT_EQ(control->ClearCallLog(), S_OK);
            Click(start);
            seen.shown = Shown();
            seen.log = Log();
            seen.otherMeasuring = otherMeasuring();
            seen.refusedMeasuring = refusedMeasuring();
            Click(stop);
        };
    };
    const auto armed = [](const std::vector<std::string>& log) {
        return std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.find("Monitor_Stop") != std::string::npos ||
                   line.find("Generic_CommandData(\"A5\"") != std::string::npos;
        });
    };
    Seen multiMeasuring;
    during(
        multiMeasuring, *g.BtnStart, *w.BtnStop, [&] { return w.state.SmplBusy; }, [&] { return g.m_bMeasuring; });
    Click(*w.BtnStart);
    ASSERT_TRUE(multiMeasuring.clicked);
    EXPECT_EQ(multiMeasuring.shown, std::vector<std::string>{"0345"});
    EXPECT_TRUE(multiMeasuring.otherMeasuring);
    EXPECT_FALSE(multiMeasuring.refusedMeasuring);
    EXPECT_EQ(armed(multiMeasuring.log), 0) << multiMeasuring.log.size();
    EXPECT_FALSE(w.state.SmplBusy);
    EXPECT_FALSE(w.state.DataValid);

    Seen graphMeasuring;
    during(
        graphMeasuring, *w.BtnStart, *g.BtnStop, [&] { return g.m_bMeasuring; }, [&] { return w.state.SmplBusy; });
    Click(*g.BtnStart);
    ASSERT_TRUE(graphMeasuring.clicked);
    EXPECT_EQ(graphMeasuring.shown, std::vector<std::string>{"0345"});
    EXPECT_TRUE(graphMeasuring.otherMeasuring);
    EXPECT_FALSE(graphMeasuring.refusedMeasuring);
    EXPECT_EQ(armed(graphMeasuring.log), 0) << graphMeasuring.log.size();
    EXPECT_FALSE(g.m_bMeasuring);
    EXPECT_FALSE(w.state.SmplBusy);
    EXPECT_TRUE(w.CmbXDiv->Enabled());
    EXPECT_EQ(control->HoldMonitor(0), S_OK);
}

// A level typed "12,5" in the trigger dialog under a "," decimal symbol is 12.5 in the trigger
// station's level word. The kind-22 model's signal 0 given a resolution of 0.1 (limits
// -3276.8 to 3276.7) and A / B = 1 / 2: the word is 25 ("0019"), not the 24 of "12".
TEST_F(MultiAxisSamplingTest, TriggerLevelTypedWithACommaKeepsItsFraction) {
    {
        const std::filesystem::path file = dataDir / "GraphAnaM22_0.dat";
        std::ifstream in(file, std::ios::binary);
        std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        std::string first = data.substr(0, 73);
        for (const auto& [from, to] :
             {std::pair<std::string, std::string>{"10 ", "2  "}, {"-32768 ", "-3276.8"}, {"32767 ", "3276.7"}}) {
            const std::size_t at = first.find(from, 3);
            ASSERT_NE(at, std::string::npos) << from;
            first.replace(at, from.size(), to);
        }
        std::ofstream(file, std::ios::binary) << first << data.substr(73);
    }
    text::SetLocaleDecimalSymbol(",");
    UseRow(0, 1);
    UseTrigger(2);
    graphMltAx_frm& w = Ready();
    ASSERT_EQ(text::Trim(KindSignals(2).def[0].b), "2");
    w.DspSetTrgDt(0);
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<graph2Trigger_frm*>(forms::FindLoadedForm("graph2Trigger_frm"));
        if (!d) return;
        seen = true;
        ASSERT_EQ(d->Combo1->ItemData(d->Combo1->ListIndex()), 2);
        for (int k = 0; k < d->CmbSource->ListCount(); ++k)
            if (d->CmbSource->ItemData(k) == 0) d->CmbSource->SetListIndex(k);
        ASSERT_TRUE(d->CmbLevel->Enabled());
        QTest::mouseClick(d->CmbLevel->Widget(), Qt::LeftButton);
        QTest::keyClick(d->CmbLevel->Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(d->CmbLevel->Widget(), "12,5");
        Click(*d->BtnOK);
    });
    Click(*w.BtnTrigger);
    ASSERT_TRUE(seen);
    ASSERT_FALSE(forms::FindLoadedForm("graph2Trigger_frm"));
    EXPECT_DOUBLE_EQ(TriggerSetting.level, 12.5);
    EXPECT_EQ(TriggerSetting.source, 0);
    Move();
    ui.Clear();
    for (int i = 0; i < 10; ++i) Answer(1);
    Click(*w.BtnStart);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_TRUE(w.state.DataValid);
    const std::vector<std::string> log = Log();
    EXPECT_NE(IndexOf(log, Sent(w, 2, 9, "0019")), log.size());
    text::SetLocaleDecimalSymbol(".");
}

TEST_F(MultiAxisSamplingTest, StopDuringTheTriggerWaitStopsExactlyTheStartedStations) {
    // The list in another order than the station numbers: the started flags follow the numbers.
    app::HostStationList = {"3", "1", "2"};
    app::HostStationModels = {"MODEL-K3", "MODEL-K1", "MODEL-K2"};
    app::HostStationTypes = {"21", "21", "22"};
    app::HostStationSubKinds = {"1", "0", "0"};
    UseRow(0, 1);
    UseRow(1, 3);
    UseTrigger(2, 0, 100);
    ASSERT_EQ(control->HoldMonitor(1), S_OK);  // the trigger never comes
    app::MonitorExMode = 1;
    graphMltAx_frm& w = Ready();
    int polls = 0;
    onPause = [&] {
        if (++polls == 300) w.BtnStop->PerformClick();
    };
    w.BtnStart->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_FALSE(w.state.SmplBusy);
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_EQ(app::MonitorExMode, 1);
    const auto stops = [&](int station) {
        const auto lines = LinesOf(station, "Monitor_Stop");
        return lines.size();
    };
    // Each station got the set-up's stop; stations 1, 2 and 3 were started and get one more each.
    EXPECT_EQ(stops(1), 2u);
    EXPECT_EQ(stops(2), 2u);
    EXPECT_EQ(stops(3), 2u);
    // USB link: entry 22 sent, entry 6 never.
    for (int station : {1, 3}) EXPECT_EQ(LinesOf(station, "Generic_CommandDataUsb").size(), 1u);
    for (const std::string& line : Log()) EXPECT_EQ(line.find(Sent(w, 1, 6, "0003").substr(4)), std::string::npos);
    // A second Stop sends nothing.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    w.BtnStop->PerformClick();
    EXPECT_EQ(Log(), std::vector<std::string>{});
    EXPECT_TRUE(w.CmbXDiv->Enabled());
    EXPECT_EQ(control->HoldMonitor(0), S_OK);
}

TEST_F(MultiAxisSamplingTest, RecordingStuckInStateTwoTimesOut) {
    UseRow(0, 1);
    UseTrigger(2);
    ASSERT_EQ(control->HoldMonitor(2), S_OK);
    graphMltAx_frm& w = Ready();
    w.CmbXDiv->SetText("1");  // time-out 10 + 1 s
    pauseMs = 50;
    w.BtnStart->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9702"});
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_EQ(w.state.SmplCnt[0], 0);
    EXPECT_FALSE(w.state.SmplBusy);
    // The time-out came after 11 whole seconds of state 2, not before.
    EXPECT_GE(clockMs, 11000);
    EXPECT_LT(clockMs, 20000);
    EXPECT_EQ(control->HoldMonitor(0), S_OK);
}

TEST_F(MultiAxisSamplingTest, FailedConversionIsAFailedReadAndNothingIsKept) {
    UseRow(0, 1);
    UseTrigger(2);
    graphMltAx_frm& w = Ready();
    ASSERT_EQ(control->RefuseCommand(u"Monitor_ChangeData", static_cast<LONG>(0x80A00102)), S_OK);
    w.BtnStart->PerformClick();
    ASSERT_EQ(control->RefuseCommand(u"Monitor_ChangeData", 0), S_OK);
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_TRUE(w.state.SmplStop);
    EXPECT_FALSE(w.state.SmplBusy);
    // The links are closed and the placeholders shown.
    EXPECT_FALSE(w.state.stations.current);
    EXPECT_FALSE(w.BtnStart->Enabled());
}

TEST_F(MultiAxisSamplingTest, BorrowedTriggerAxisAndEqualSampleTimesOfBothKinds) {
    // No trigger axis: the first used row's station triggers, and the trigger comes back after.
    UseRow(0, 2);
    UseRow(1, 1);
    UseTrigger(-1);
    TriggerSetting.axisPosition = 7;
    TriggerSetting.typeText = "9";
    TriggerSetting.unitText = "8";
    graphMltAx_frm& w = Ready();
    w.CmbXDiv->SetText("100");
    w.BtnStart->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_TRUE(w.state.DataValid);
    EXPECT_EQ(TriggerSetting.axisNumber, -1);
    EXPECT_EQ(TriggerSetting.axisPosition, 7);
    EXPECT_EQ(TriggerSetting.typeText, "9");
    EXPECT_EQ(TriggerSetting.unitText, "8");
    // Station 2 (kind 22) was the trigger axis: F3 there; the kind-21 axis counts 2n + 1.
    const std::vector<std::string> log = Log();
    EXPECT_NE(IndexOf(log, Sent(w, 2, 7,
                                RawTriggerPositionDigit(TriggerSetting.commandText) +
                                    text::Mid(TriggerSetting.commandText, 2, 1) + "F3")),
              log.size());
    EXPECT_NE(IndexOf(log, Sent(w, 1, 6, "0003")), log.size());
    EXPECT_NE(IndexOf(log, Sent(w, 2, 6, "0001")), log.size());
    // Both axes' points lie at the same times.
    ASSERT_GT(AxSmplDt[0].SmplTime.size(), 2u);
    EXPECT_EQ(AxSmplDt[0].SmplTime, AxSmplDt[1].SmplTime);
    EXPECT_EQ(MultiAxisRun.AxMotNm[0].empty(), false);
}

// The board start: axis 1 (21/0) and axes 4 and 5 (type 24) behind the simulated motion board,
// the program's own object on axis 1.
class MultiAxisSamplingBoardTest : public MultiAxisSamplingTest {
protected:
    void SetUp() override {
        GraphWindowFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", "MODEL-K6"};
        UseSystem(std::string(R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1}, "stations": [)") +
                  R"({"number": 1, "type": 21, "subKind": 0}, {"number": 4, "type": 24},)" +
                  R"({"number": 5, "type": 24}]})");
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        for (LONG a : {0, 3, 4}) ASSERT_EQ(control->SetStationServoOn(a, 1), S_OK);
        app::HostStartMode = 2;
        app::GraphMultiAxisRequest = true;
        app::BoardUnit = "0";
        app::BoardHead = "1";
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::HostKindPresent[6] = -1;
        app::BoardAxisListSet& list = app::BoardAxisList;
        list = {};
        for (const char* axis : {"1", "4", "5"}) {
            const bool first = std::string(axis) == "1";
            list.axisNumbers.emplace_back(axis);
            list.models.emplace_back(first ? "MODEL-K1" : "MODEL-K6");
            list.types.emplace_back(first ? "21" : "24");
            list.subKinds.emplace_back("0");
            list.labels.push_back(std::string("Axis") + axis);
        }
        app::ReadSignalMapIndexes();
        app::ReadAnalogSignalIndexes();
        LONG ret = -1;
        ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::BoardComm->Open(2000, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        comm::CurrentStationKey = "1";
        app::IsOnline = true;
        ASSERT_TRUE(comm::OpenStations(probe));
        ASSERT_TRUE(comm::SelectStation(0, probe, true));
        comm::CurrentComm = probe.current;
        GraphMltMode = 2;
        RegisterMultiAxisGraphWindow();
    }
};

// Rows on axes 1 (21/0) and 4 (type 24), the trigger on axis 5 (type 24, of the next unit): the
// board's go-ahead first, no entry 22 on the board route, each axis's base periods asked of that
// axis (not of the program's object on axis 1), and the same count on every axis (no kind 22).
TEST_F(MultiAxisSamplingBoardTest, BoardAxesAskTheirOwnPeriodsAndTakeNoUsbEntry) {
    UseRow(0, 1);
    UseRow(1, 4);
    UseTrigger(5);
    graphMltAx_frm& w = Ready();
    w.CmbXDiv->SetText("100");
    w.BtnStart->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_TRUE(w.state.DataValid);
    const std::vector<std::string> log = Log();
    const std::string& goAhead = w.state.MltCmdTbl[26];
    std::size_t goAheadAt = log.size(), firstStop = log.size();
    for (std::size_t i = 0; i < log.size(); ++i) {
        const std::string& line = log[i];
        EXPECT_EQ(line.find("Generic_CommandDataUsb"), std::string::npos) << line;
        if (goAheadAt == log.size() && line.find("Generic_CommandData(\"" + text::Mid(goAhead, 1, 2) + "\", \"" +
                                                 text::Mid(goAhead, 4, 2) + "\", 0, \"\", 4)") != std::string::npos)
            goAheadAt = i;
        if (firstStop == log.size() && line.find("Monitor_Stop()") != std::string::npos) firstStop = i;
    }
    EXPECT_LT(goAheadAt, firstStop);
    // Both kinds have a base period of 0.444444 ms ("0001"): 100 ms a division counts 2 on
    // every axis, not 2n + 1.
    const double p = PeriodFromReply("0001");
    const std::int32_t n = MultiAxisIntervalCount("100", p, p);
    ASSERT_EQ(n, 2);
    for (int station : {1, 4, 5}) {
        SCOPED_TRACE(station);
        const std::string prefix = "[" + std::to_string(station) + "] ";
        for (int entry : {4, 14}) EXPECT_EQ(std::count(log.begin(), log.end(), prefix + Query(w, entry)), 1) << entry;
        EXPECT_NE(IndexOf(log, Sent(w, station, 6, Hex4(n))), log.size());
    }
    EXPECT_NEAR(MultiAxisRun.SmplPeriod, (n + 1) * p, 1e-12);
    for (int r : {0, 1}) {
        const AxisSamples& d = AxSmplDt[static_cast<std::size_t>(r)];
        ASSERT_GT(d.SmplTime.size(), 2u) << r;
        EXPECT_DOUBLE_EQ(d.SmplTime[1], MultiAxisRun.SmplPeriod);
    }
}

TEST(MultiAxisInterval, CountFromTheDivisionAndBothPeriods) {
    const double p = PeriodFromReply("0003");
    struct Case {
        const char* division;
        std::int32_t count;
        double spacing;
    };
    const Case cases[] = {{"50", 0, 0.888888}, {"100", 1, 1.777776}, {"1000", 10, 9.777768}, {"0", 0, 0.888888}};
    for (const Case& c : cases) {
        const std::int32_t n = MultiAxisIntervalCount(c.division, p, p);
        EXPECT_EQ(n, c.count) << c.division;
        EXPECT_NEAR((n + 1) * p, c.spacing, 1e-9) << c.division;
    }
    // The largest count sent as 2n + 1 keeps the word's last four digits.
    EXPECT_EQ(Hex4(2 * 65535 + 1), "FFFF");
    EXPECT_EQ(MultiAxisIntervalCount("9999999", 0.000001, 0), 65535);
}

// A view that shows nothing and keeps the division texts.
class QuietView final : public MultiAxisSamplingView {
public:
    void Message(const std::string& caption) override { messages.push_back(caption); }
    void SamplingCaption(const std::string&) override {}
    void Progress1Range(int, int) override {}
    void Progress1Step() override {}
    void Progress1Full() override {}
    void Progress2(bool, int, int) override {}
    void Progress2Value(int) override {}
    void BusyPointer(bool) override {}
    void Measuring(bool) override {}
    std::string DivisionText() override { return "100"; }
    std::string UsbDivisionText() override { return "10"; }
    void PassEvents() override {}
    bool StillOpen() override { return true; }
    void NoData() override {}
    void Placeholders() override {}
    void ShowRowsAndTrigger() override {}
    std::vector<std::string> messages;
};

TEST_F(MultiAxisSamplingTest, ChannelFramesAndEvaluationsOfOneAxis) {
    UseTrigger(2);
    graphMltAx_frm& w = Ready();
    ASSERT_EQ(GetAnaDig_MyAx(w.state.MltStnList, 0, 1, 1), -1);
    // An output signal of the axis: its byte is its code + 128.
    int output = -1;
    for (int k = 0; k < kSignalEntries && output < 0; ++k)
        if (!text::Trim(AxDoutTbl.At(k, 0).code).empty()) output = k;
    ASSERT_GE(output, 0);
    const std::string code = text::Trim(AxDoutTbl.At(output, 0).code);
    char outputByte[3];
    std::snprintf(outputByte, sizeof outputByte, "%02X", std::stoi(code, nullptr, 16) + 128);
    TriggerSetting.commandText = "00FF";  // no trigger signal: this axis records at once
    struct Case {
        const char* name;
        std::array<std::int16_t, 3> analog;
        std::array<std::int16_t, 4> digital;
        std::int16_t seitei;
        std::int16_t overS;
        std::vector<std::pair<int, std::string>> expected;  // entries 5, 18-21, 27 in order
    };
    const std::string off(16, 'F');
    const Case cases[] = {
        {"no channel", {-1, -1, -1}, {-1, -1, -1, -1}, -1, -1, {{5, off}, {5, off}}},
        {"settling choice 0", {19, -1, -1}, {-1, -1, -1, -1}, 0, -1, {{5, off}, {5, "FFFFFFFF13FFFFFF"}, {18, "0000"}}},
        {"settling off", {19, -1, -1}, {-1, -1, -1, -1}, -1, -1, {{5, off}, {5, "FFFFFFFF13FFFFFF"}}},
        {"overshoot on two channels",
         {20, 20, -1},
         {-1, -1, -1, -1},
         -1,
         1,
         {{5, off}, {5, "FFFFFFFF1414FFFF"}, {19, "0001"}, {21, "012C"}, {27, "03E8"}}},
        {"an output signal",
         {-1, -1, -1},
         {static_cast<std::int16_t>(1000 + output), -1, -1, -1},
         -1,
         -1,
         {{5, off}, {5, std::string(outputByte) + "FFFFFFFFFFFFFF"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseRow(0, 1);
        MltAxChSelRec& row = AxChSel[0];
        row.AxKind = 21;
        row.aChCode = c.analog;
        row.dChCode = c.digital;
        row.seiteiSel = c.seitei;
        row.overSSel = c.overS;
        row.overSTime = 300;
        w.state.StopReq = false;
        ASSERT_TRUE(comm::SelectStation(0, w.state.stations, true));
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        QuietView view;
        std::string frame = MultiAxisChannelFrame(0);
        ASSERT_TRUE(SetupMultiAxisSampling(w.state, view, 0, 1, 1, frame, 21));
        std::vector<std::pair<int, std::string>> sent;
        for (const std::string& line : Log()) {
            for (int entry : {5, 18, 19, 20, 21, 27}) {
                const std::string& e = w.state.MltCmdTbl[static_cast<std::size_t>(entry)];
                const std::string head =
                    "[1] Generic_CommandData(\"" + text::Mid(e, 1, 2) + "\", \"" + text::Mid(e, 4, 2) + "\", ";
                if (line.rfind(head, 0) != 0) continue;
                const std::size_t q = line.find('"', head.size());
                sent.emplace_back(entry, line.substr(q + 1, line.find('"', q + 1) - q - 1));
            }
        }
        EXPECT_EQ(sent, c.expected);
        EXPECT_TRUE(w.state.StnStarted[0]);
        StopMultiAxisSampling(w.state, view);
        EXPECT_FALSE(w.state.StnStarted[0]);
    }
}

TEST_F(MultiAxisSamplingTest, LinkLostDuringTheWaitSendsNoStop) {
    UseRow(0, 1);
    UseTrigger(2, 0, 100);
    ASSERT_EQ(control->HoldMonitor(1), S_OK);
    graphMltAx_frm& w = Ready();
    int polls = 0;
    onPause = [&] {
        if (++polls == 200) app::CommLost = true;
    };
    w.BtnStart->PerformClick();
    EXPECT_FALSE(w.state.SmplBusy);
    // Only the set-up's own stops: nothing more over the lost link.
    EXPECT_EQ(LinesOf(1, "Monitor_Stop").size(), 1u);
    EXPECT_EQ(LinesOf(2, "Monitor_Stop").size(), 1u);
    EXPECT_TRUE(w.state.SmplStop);
    EXPECT_EQ(control->HoldMonitor(0), S_OK);
}

TEST_F(MultiAxisSamplingTest, WindowClosedMidRunEndsTheRunQuietly) {
    UseRow(0, 1);
    UseTrigger(2, 0, 100);
    ASSERT_EQ(control->HoldMonitor(1), S_OK);
    graphMltAx_frm& w = Ready();
    int polls = 0;
    onPause = [&] {
        if (++polls == 200) w.Unload();
    };
    w.BtnStart->PerformClick();
    EXPECT_FALSE(w.state.SmplBusy);
    EXPECT_TRUE(w.state.UnloadFlg);
    EXPECT_FALSE(GraphMltAxOpen);
    EXPECT_FALSE(w.state.DataValid);
    EXPECT_EQ(control->HoldMonitor(0), S_OK);
}

TEST_F(MultiAxisSamplingTest, EachAxisRecordsItsOwnStationsMotion) {
    UseRow(0, 1);
    UseRow(1, 3);
    UseTrigger(2);
    graphMltAx_frm& w = Ready();
    w.CmbXDiv->SetText("50");
    for (LONG a : {0, 2}) ASSERT_EQ(control->PokeStationParameter(a, 0, 8, u"0003"), S_OK);  // manual gains
    Move();
    const auto run = [&] {
        EXPECT_EQ(control->RestartMotion(), S_OK);
        w.BtnStart->PerformClick();
        EXPECT_TRUE(w.state.DataValid);
        std::array<std::vector<double>, 2> speed;
        for (std::size_t r = 0; r < 2; ++r)
            for (const auto& point : AxSmplDt[r].SmplAna) speed[r].push_back(point[0]);
        return speed;
    };
    const auto before = run();
    // A far lower speed loop gain on station 3 alone.
    ASSERT_EQ(control->PokeStationParameter(2, 1, 9, u"20"), S_OK);
    const auto after = run();
    const auto largest = [](const std::vector<double>& a, const std::vector<double>& b) {
        double peak = 0, diff = 0;
        for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
            peak = std::max(peak, std::abs(a[i]));
            diff = std::max(diff, std::abs(a[i] - b[i]));
        }
        return std::pair{peak, diff};
    };
    const auto [peak1, diff1] = largest(before[0], after[0]);
    const auto [peak3, diff3] = largest(before[1], after[1]);
    ASSERT_GT(peak1, 0);
    ASSERT_GT(peak3, 0);
    EXPECT_LT(diff1, 0.01 * peak1);
    EXPECT_GT(diff3, 0.05 * peak3);
}

}  // namespace
}  // namespace twr::graph
