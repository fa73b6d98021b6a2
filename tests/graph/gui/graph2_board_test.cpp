// The graph window's Start on the axes behind a motion board (multi-axis mode 2) against the
// simulated board, through the real COM layer: axis 1 of kind K1 (type 21/0) and axes 4 and 5
// of kind K6 (type 24). The board's go-ahead, the axis-pair rule of type 24, the usable axes
// taken from the board's kind texts, and a full recording over the board's axes.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/device_calls.h"
#include "comm/station_selection.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/monitor_setup.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {
namespace {

constexpr LONG kBoardRecording = 2;
constexpr const char* kGoAhead = R"(Generic_CommandData("35", "30", 0, "", 4))";
constexpr const char* kRawStart = R"(Generic_CommandData("A5", "16")";

class Graph2BoardTest : public GraphWindowFixture {
protected:
    Graph2BoardTest() : GraphWindowFixture({.amplifierType = 21, .signalFiles = true, .setUpChecked = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        // The signal files of each kind slot (21/0..21/3, 22, 24).
        const auto slotFiles = [](const std::string& head) {
            return std::array<std::string, app::kHostSlotCount>{head + "21_0.dat", head + "21_1.dat",
                                                                head + "21_2.dat", head + "21_3.dat",
                                                                head + "22_0.dat", head + "24_0.dat"};
        };
        app::DifMapSlotFiles = slotFiles("DifMap");
        app::DofMapSlotFiles = slotFiles("DofMap");
        app::AnaInfSlotFiles = slotFiles("AnaInf");
        app::GraphAnaSlotFiles = slotFiles("GraphAna");
        app::GraphAnaMltSlotFiles = slotFiles("GraphAnaM");
        // The board at unit 0, head 1, and the axes its scan found.
        UseSystem(std::string(R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1}, "stations": [)") +
                  R"({"number": 1, "type": 21, "subKind": 0}, {"number": 4, "type": 24},)" +
                  R"({"number": 5, "type": 24}]})");
        for (LONG address : {0, 3, 4}) ASSERT_EQ(control->SetStationServoOn(address, 1), S_OK);
        app::HostStartMode = 2;
        app::GraphMultiAxisRequest = true;
        app::BoardUnit = "0";
        app::BoardHead = "1";
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "", "", "", "MODEL-K6"};
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::HostKindPresent[6] = -1;
        UseAxisList({"1", "4", "5"}, {"21", "24", "24"});
        LONG ret = -1;
        ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::BoardComm->Open(2000, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        comm::CurrentStationKey = "1";
        // The program's own objects: the servo state is asked of axis 1.
        ASSERT_TRUE(comm::OpenStations(probe));
        ASSERT_TRUE(comm::SelectStation(0, probe, true));
        comm::CurrentComm = probe.current;
    }
    void TearDown() override {
        Close();
        comm::CurrentComm.Reset();
        GraphWindowFixture::TearDown();
    }
    // The board's axis list: the axis numbers and their kinds' type codes (empty: no kind).
    static void UseAxisList(const std::vector<std::string>& axes, const std::vector<std::string>& types) {
        app::BoardAxisListSet& list = app::BoardAxisList;
        list = {};
        for (std::size_t i = 0; i < axes.size(); ++i) {
            list.axisNumbers.push_back(axes[i]);
            list.types.push_back(types[i]);
            list.models.push_back(types[i] == "21" ? "MODEL-K1" : types[i] == "24" ? "MODEL-K6" : "");
            list.subKinds.push_back(axes[i].empty() ? "" : "0");
            list.labels.push_back(axes[i].empty() ? "" : "Axis" + axes[i]);
        }
    }

    // The window ready to record CH1 on axis 1 and CH2 on axis 4, free-running (no trigger
    // source), with the trigger on axis 5.
    graph2_frm& Open() {
        graph2_frm& w = GraphWindowFixture::Open();
        EXPECT_EQ(GraphMltMode, 2);
        if (!w.m_CurComm) w.OpenTsGraph2();
        ChooseRecording(w, {.waveCmd = "FFFFFFFF0002FF", .trigCmd = "40FF"});
        RecordOnAxes(w, {1, 0, 21, 0}, {4, 1, 24, 2}, {5, 2, 24, 0});
        AnswerOkFromNow(5);
        return w;
    }
    static bool StartsWith(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }
    // The addresses the raw starts went to, in order.
    std::vector<std::string> StartedAt() {
        std::vector<std::string> started;
        std::string addressed;
        for (const std::string& line : Log()) {
            if (StartsWith(line, "SetAccess(")) addressed = line;
            if (StartsWith(line, kRawStart)) started.push_back(addressed);
        }
        return started;
    }
};

// A full recording over the board's axes: the go-ahead asked first on the board's link, the
// channel axes (1 and 4) armed before the trigger axis 5 (type 24, whose partner 6 carries no
// channel), all read and merged into one record.
TEST_F(Graph2BoardTest, RecordsOverTheBoardsAxes) {
    graph2_frm& w = Open();
    w.BtnStart_Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
    EXPECT_EQ(w.m_clsGraph2->BuffSize(), 1024);
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    EXPECT_FALSE(w.m_bMeasuring);
    const auto lines = Log();
    const auto goAhead = std::find(lines.begin(), lines.end(), kGoAhead);
    ASSERT_NE(goAhead, lines.end());
    const auto firstFrame = std::find_if(
        lines.begin(), lines.end(), [](const std::string& l) { return StartsWith(l, R"(Generic_CommandData("A5")"); });
    EXPECT_LT(goAhead, firstFrame);
    EXPECT_EQ(StartedAt(), (std::vector<std::string>{"SetAccess(0)", "SetAccess(3)", "SetAccess(4)"}));
    for (std::int16_t i = 0; i < 3; ++i) EXPECT_NE(MonitorState(i), kBoardRecording) << i;
}

// Starts refused before anything is armed: the board forbids recording now ("0326", not even
// the stop of step 8 is sent), and the axis-pair rule of type 24 ("0334", after that stop).
TEST_F(Graph2BoardTest, Refusals) {
    struct Case {
        const char* name;
        std::function<void(svcomm::ISvSimControl&)> arrange;
        const char* shown;
        bool stopSent;
    };
    const Case cases[] = {
        {"board forbids recording", [](svcomm::ISvSimControl& c) { ASSERT_EQ(c.ForbidRecording(1), S_OK); }, "0326",
         false},
        // Trigger axis 3: its partner 4 carries CH2.
        {"channel on the trigger axis's partner",
         [](svcomm::ISvSimControl&) {
             TrigAxis = {3, 1, 24, 0};
         },
         "0334", true},
        // Trigger axis 0 counts as 32: its partner 31 carries CH1.
        {"axis 0 as 32",
         [](svcomm::ISvSimControl&) {
             TrigAxis = {0, 1, 24, 0};
             AnaChAxis[0] = 31;
             AnaChAxis[6] = 24;
         },
         "0334", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        graph2_frm& w = Open();
        c.arrange(*control.Get());
        w.BtnStart_Click();
        EXPECT_EQ(Shown(), std::vector<std::string>{c.shown});
        const auto lines = Log();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), kGoAhead), 1);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "Monitor_Stop()"), c.stopSent ? 1 : 0);
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return StartsWith(l, R"(Generic_CommandData("A5")"); }),
                  0);
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_EQ(w.IsGrpTrueFlg, 0);
        EXPECT_FALSE(w.m_bTimersHeld);
        EXPECT_FALSE(SelectionDialogBusy);
        EXPECT_TRUE(w.BtnStart->Enabled());
        ASSERT_EQ(control->ForbidRecording(0), S_OK);
    }
}

// The usable axes come from the board's kind texts: an axis whose kind text is empty, and one
// listed past the board's sixteen entries, are not usable ("0323"); the axes armed before it
// are stopped and nothing is read.
TEST_F(Graph2BoardTest, AxesTheBoardDoesNotOffer) {
    for (const bool pastSixteen : {false, true}) {
        SCOPED_TRACE(pastSixteen ? "trigger axis listed past sixteen" : "CH2's axis without a kind");
        if (pastSixteen) {
            std::vector<std::string> axes(17, ""), types(17, "");
            axes[0] = "1";
            types[0] = "21";
            axes[1] = "4";
            types[1] = "24";
            axes[16] = "5";
            types[16] = "24";
            UseAxisList(axes, types);
        }
        graph2_frm& w = Open();
        if (!pastSixteen) app::BoardAxisList.types[1].clear();
        w.BtnStart_Click();
        EXPECT_EQ(Shown(), std::vector<std::string>{"0323"});
        EXPECT_EQ(StartedAt(), pastSixteen ? (std::vector<std::string>{"SetAccess(0)", "SetAccess(3)"})
                                           : (std::vector<std::string>{"SetAccess(0)"}));
        const auto lines = Log();
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return StartsWith(l, "Monitor_Read("); }),
                  0);
        EXPECT_EQ(w.IsGrpTrueFlg, 0);
        EXPECT_FALSE(w.m_bMeasuring);
        // Not a failed arming: the buttons stay, the window's objects stay open.
        EXPECT_TRUE(w.BtnStart->Enabled());
        EXPECT_TRUE(w.m_CurComm);
        app::BoardAxisList.types[1] = "24";
        for (std::int16_t i = 0; i < 2; ++i) EXPECT_NE(MonitorState(i), kBoardRecording) << i;
        window->Unload();
        window.reset();
    }
}

// The window's first start on the board: the identity and the signal tables read, each
// channel's type and unit codes taken from the board's axis list, then the recording. When the
// identity cannot be read the window's objects are closed and nothing is armed.
TEST_F(Graph2BoardTest, FirstStartTakesTheKindsFromTheAxisList) {
    graph2_frm& w = Open();
    w.m_bAnaOK = false;
    AnaChAxis[6] = 0;
    AnaChAxis[7] = 0;
    AnaChAxis[12] = 9;
    AnaChAxis[13] = 9;
    w.BtnStart_Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w.m_bAnaOK);
    EXPECT_EQ((std::vector<std::int16_t>{AnaChAxis[6], AnaChAxis[7], AnaChAxis[12], AnaChAxis[13]}),
              (std::vector<std::int16_t>{21, 24, 0, 0}));
    EXPECT_TRUE(w.m_clsGraph2->GraphDataOK());
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    EXPECT_EQ(StartedAt(), (std::vector<std::string>{"SetAccess(0)", "SetAccess(3)", "SetAccess(4)"}));

    graph2_frm& again = Open();
    again.m_bAnaOK = false;
    ASSERT_EQ(control->RefuseCommand(u"Monitor_GetAnalogDataSize", static_cast<LONG>(0x80A00102)), S_OK);
    again.BtnStart_Click();
    EXPECT_FALSE(Shown().empty());
    EXPECT_FALSE(again.m_bAnaOK);
    EXPECT_TRUE(StartedAt().empty());
    EXPECT_FALSE(again.m_CurComm);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(again.m_StationSet.Kind(k).Peek()) << k;
    EXPECT_FALSE(again.m_bMeasuring);
    EXPECT_FALSE(SelectionDialogBusy);
    ASSERT_EQ(control->RefuseCommand(u"Monitor_GetAnalogDataSize", 0), S_OK);
}

// A triggered recording on the moving motor: the trigger axis 5 fires the board's trigger line
// when its speed rises through 200 r/min, the channel axes 1 and 4 wait for the line; on CH1's
// axis, moving as the trigger axis does, the speed crosses the level within one sample before the
// trigger mark (the stations sample on clocks of their own). The choice is applied at this first start.
TEST_F(Graph2BoardTest, TriggerAxisFiresTheLineTheChannelAxesFollow) {
    graph2_frm& w = Open();
    w.m_bAnaOK = false;
    clsGraph2& g = *w.m_clsGraph2;
    g.SetTrigSrc(0);
    g.SetTrigPos(30);
    g.SetTrigUp(true);
    g.SetTrigLevVal(200);
    ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
    // The same move on every axis, so that CH1's axis moves as the trigger axis does.
    for (LONG address : {0, 3, 4}) ASSERT_EQ(control->SetStationMoveProfile(address, 200000, 1000, 50, 50), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    w.BtnStart_Click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.m_sTrigCmd, "2000");
    ASSERT_TRUE(g.GraphDataOK());
    EXPECT_EQ(w.IsGrpTrueFlg, -1);
    // The trigger frames per station: the channel axes follow the line, the trigger axis takes
    // its own source and level, then drives the line.
    std::vector<std::string> frames;
    for (const std::string& line : Log()) {
        if (StartsWith(line, "SetAccess(")) frames.push_back(line);
        for (const char* head : {R"(Generic_CommandData("A5", "13", 4, ")", R"(Generic_CommandData("A5", "14", 4, ")"})
            if (StartsWith(line, head)) frames.push_back(line.substr(36, 4));
    }
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    const std::vector<std::string> armed(frames.begin(), std::find(frames.begin(), frames.end(), "60F3") + 1);
    EXPECT_EQ(armed, (std::vector<std::string>{"SetAccess(0)", "60F0", "SetAccess(3)", "60F0", "SetAccess(0)",
                                               "SetAccess(3)", "SetAccess(4)", "6000", "07D0", "60F3"}));
    const std::int32_t n = g.BuffSize();
    ASSERT_EQ(n, 1024);
    const double factor = vb::CDbl(GetAnaSigName(g, 0, -1, 21, 0, "", 4));
    ASSERT_NE(factor, 0);
    const int mark = n * 3 / 10;
    EXPECT_LT(g.ACh(0, mark - 2) / factor, 200);
    EXPECT_GE(g.ACh(0, mark) / factor, 200);
}

// The board's link lost while the armed channel axes are awaited: the failure is reported once,
// the trigger axis is not armed, no stop is sent over the lost link, the measuring buttons go
// off and the window's objects are closed.
TEST_F(Graph2BoardTest, LinkLostWhileTheArmedAxesAreAwaited) {
    graph2_frm& w = Open();
    ASSERT_EQ(control->HoldMonitor(1), S_OK);  // the trigger never comes
    // The machines' clock held: the armed axes' recordings never move on, so the window still
    // awaits them at the 50th poll however slowly the polls come (on a real clock a slow machine
    // finished them first).
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    int polls = 0;
    std::size_t dropAt = 0;
    GraphMonitorClock().pause = [&] {
        if (++polls != 50) return;
        dropAt = Log().size();
        ASSERT_EQ(control->DropLink(), S_OK);
    };
    w.BtnStart_Click();
    GraphMonitorClock() = {};
    ASSERT_GT(dropAt, 0u);
    EXPECT_TRUE(app::CommLost);
    EXPECT_EQ(Shown().size(), 1u);
    const auto lines = Log();
    EXPECT_EQ(std::count(lines.begin() + static_cast<long>(dropAt), lines.end(), "Monitor_Stop()"), 0);
    EXPECT_EQ(StartedAt(), (std::vector<std::string>{"SetAccess(0)", "SetAccess(3)"}));
    EXPECT_EQ(w.IsGrpTrueFlg, 0);
    EXPECT_FALSE(w.m_bMeasuring);
    EXPECT_FALSE(w.BtnStart->Enabled());
    EXPECT_FALSE(w.m_CurComm);
    for (int k = 1; k <= 6; ++k) EXPECT_FALSE(w.m_StationSet.Kind(k).Peek()) << k;
}

}  // namespace
}  // namespace twr::graph
