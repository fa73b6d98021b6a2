// Fitting the Y scales, zero-line steps and the tick labels the class writes to its window.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "recording_window.h"

using namespace twr;
using namespace twr::graph;

namespace {

// A VbColor keeps red in its lowest byte, so 0x0000FF is pure red here and not blue.
constexpr VbColor kScaleRed = 0x0000FF;

// Records the mode of each CursorRecalc call in order. The tests compare the whole vector, so an
// extra call or another mode fails just as a missing call does.
class CountingCursor : public GraphCursorView {
public:
    void CursorRecalc(std::int16_t mode) override { calls.push_back(mode); }
    std::vector<int> calls;
};

class GraphScaleTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetAppState();
        ResetGraphState();
        // The last argument is the window mode. The fixture runs in mode 0; the test that needs
        // mode 1 sets up its own object on the same window.
        g.Init(&window, nullptr, &cursor, "", 0);
    }
    void TearDown() override {
        app::ResetAppState();
        ResetGraphState();
    }
    // A record of channel 0 running linearly from `from` to `to` over 100 samples.
    void Ramp(int ch, double from, double to) {
        g.SetBuffSize(100);
        // Dividing by 99 puts `to` itself in the last sample, so the buffer really holds both
        // extremes of a case. Divided by 100, the ramp -3..97 would end at 96.
        for (int i = 0; i < 100; ++i) g.SetACh(ch, i, from + (to - from) * i / 99.0);
    }
    test::RecordingWindow window;
    CountingCursor cursor;
    clsGraph2 g;
};

TEST_F(GraphScaleTest, OptimazeGraphFitsScaleAndZeroLine) {
    struct Case {
        const char* what;
        double from, to;
        const char* scale;
        int zero;
    };
    // Zero positions count divisions down from the top, so the graph spans zero * scale to (zero -
    // 10) * scale. For -3..97 with scale 15 and zero 8 that is 120 down to -30. In the last case 9
    // * 900000 is 8100000, below the peak of 1e7: the scale stops at its largest entry even if the
    // record does not fit.
    const Case cases[] = {
        {"-3..97: r 13", -3, 97, "15", 8},
        {"constant 0", 0, 0, "1", 5},
        {"1000..1010: zero line at the bottom edge", 1000, 1010, "122", 10},
        {"-2000..-1990: zero line at the top edge", -2000, -1990, "241", 0},
        {"range 40: r 6", 0, 40, "10", 7},
        {"range 25: r 4, 2.5 rounds to 2", 0, 25, "5", 7},
        {"a scale above the largest entry", 0, 1e7, "900000", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.SetAChSel(0, 0);
        Ramp(0, c.from, c.to);
        g.OptimazeGraph();
        EXPECT_EQ(window.yDivText[0], c.scale);
        EXPECT_EQ(g.GraphZeroPos(0), c.zero);
        EXPECT_EQ(g.GraphYDivValue(0), std::stod(c.scale)) << "BtnGraph reads the entry back";
        EXPECT_EQ(window.ticks[0][c.zero], "0");
    }
}

TEST_F(GraphScaleTest, OptimazeGraphLeavesAnUnselectedChannel) {
    g.SetAChSel(0, 0);
    g.SetAChSel(1, -1);
    g.SetGraphZeroPos(1, 3);
    window.yDivText[1] = "50";
    Ramp(0, -3, 97);
    // Channel 1 climbs to 99000, so fitting it by mistake could not leave a scale of 50.
    for (int i = 0; i < 100; ++i) g.SetACh(1, i, i * 1000.0);
    g.OptimazeGraph();
    EXPECT_EQ(g.GraphZeroPos(1), 3);
    EXPECT_EQ(window.yDivText[1], "50");
    EXPECT_TRUE(cursor.calls.empty()) << "cursors not shown";
    g.SetCursorBtn(true);
    g.OptimazeGraph();
    // The whole fit makes one read-out call, with mode 2.
    EXPECT_EQ(cursor.calls, std::vector<int>{2});
}

// Direction 0 lowers the position by one and direction 1 raises it. Analog channels stop at 0 and
// 10. Index 3 moves the digital lanes as a group between 1 and a limit that depends on the
// selection.
TEST_F(GraphScaleTest, UpDownGraphStepsWithinTheLimits) {
    g.SetGraphZeroPos(0, 0);
    g.UpDownGraph(0, 0);
    EXPECT_EQ(g.GraphZeroPos(0), 0);
    g.SetGraphZeroPos(0, 10);
    g.UpDownGraph(0, 1);
    EXPECT_EQ(g.GraphZeroPos(0), 10);
    g.UpDownGraph(0, 0);
    EXPECT_EQ(g.GraphZeroPos(0), 9);
    g.UpDownGraph(0, 7);  // no such direction
    EXPECT_EQ(g.GraphZeroPos(0), 9);

    // The lowest selected digital lane stays on the graph.
    struct Case {
        std::array<std::int16_t, 4> sel;
        int limit;
    };
    // The limit is 19 less the index of the last selected lane, and gaps count: with lanes 0 and 2
    // selected it is 19 - 2 = 17. With no lane selected it stays 19.
    const Case cases[] = {
        {{-1, -1, -1, -1}, 19}, {{0, -1, -1, -1}, 19}, {{0, 1, -1, -1}, 18}, {{0, -1, 2, -1}, 17}, {{0, 1, 2, 3}, 16},
    };
    for (const Case& c : cases) {
        for (int ch = 0; ch < 4; ++ch) g.SetDChSel(ch, c.sel[ch]);
        g.SetGraphZeroPos(3, 14);
        // Eight steps from 14 would reach 22, past each limit in the table.
        for (int i = 0; i < 8; ++i) g.UpDownGraph(3, 1);
        EXPECT_EQ(g.GraphZeroPos(3), c.limit);
    }
    // The last case left the position at 16, so twenty steps up run well past the stop at 1.
    for (int i = 0; i < 20; ++i) g.UpDownGraph(3, 0);
    EXPECT_EQ(g.GraphZeroPos(3), 1);
    EXPECT_THROW(g.UpDownGraph(4, 0), vb::VbError);
}

TEST_F(GraphScaleTest, UpDownGraphCallsTheCursorReadOutForAnalogChannelsOnly) {
    g.UpDownGraph(1, 1);
    EXPECT_TRUE(cursor.calls.empty()) << "cursors not shown";
    g.SetCursorBtn(true);
    g.UpDownGraph(3, 1);
    EXPECT_TRUE(cursor.calls.empty());
    g.UpDownGraph(1, 1);
    EXPECT_EQ(cursor.calls, std::vector<int>{2});
}

TEST_F(GraphScaleTest, BtnGraphWritesTickLabels) {
    window.yDivText[1] = "20";
    g.SetGraphZeroPos(1, 3);
    g.BtnGraph(1);
    EXPECT_EQ(g.GraphYDivValue(1), 20);
    // Label k is (zero - k) * scale: (3 - 0) * 20 = 60 at the top and (3 - 10) * 20 = -140 at the
    // bottom.
    EXPECT_EQ(window.ticks[1][0], "60");
    EXPECT_EQ(window.ticks[1][10], "-140");
    EXPECT_EQ(window.ticks[1][3], "0");
    EXPECT_TRUE(window.tickBold[1][3]);
    EXPECT_FALSE(window.tickBold[1][4]);
    // The line colours are indexed one above the ticks, so the line of tick 3 is entry 4.
    EXPECT_EQ(window.tickLineColor[1][4], kScaleRed);
    EXPECT_EQ(window.tickLineColor[1][5], 0u);

    // A disabled entry: blank labels, no scale, the zero tick still marked.
    window.tickBold[0][2] = true;
    // Together with the bold tick 2 this plants an old zero mark, which BtnGraph must remove when
    // it marks tick 7.
    window.tickLineColor[0][3] = kScaleRed;
    window.yDivEnabled[0] = false;
    g.SetGraphZeroPos(0, 7);
    g.BtnGraph(0);
    EXPECT_EQ(g.GraphYDivValue(0), 0);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_EQ(window.ticks[0][k], k == 7 ? "0" : "") << k;
        EXPECT_EQ(window.tickBold[0][k], k == 7) << k;
        EXPECT_EQ(window.tickLineColor[0][k + 1], k == 7 ? kScaleRed : 0u) << k;
    }

    // A text that is not a number reads as 0.
    window.yDivText[1] = "abc";
    // The scale was 20 from the first call, so a 0 shows that the bad text replaced it.
    g.BtnGraph(1);
    EXPECT_EQ(g.GraphYDivValue(1), 0);
}

TEST_F(GraphScaleTest, BtnGraphOfTheThirdChannelInWindowModeOneDoesNothing) {
    clsGraph2 sim;
    sim.Init(&window, nullptr, &cursor, "", 1);
    window.yDivText[2] = "40";
    // The 7 differs from the window's 40, so it survives only if the entry is not read.
    sim.SetGraphYDivValue(2, 7);
    sim.BtnGraph(2);
    EXPECT_EQ(sim.GraphYDivValue(2), 7);
    EXPECT_EQ(window.ticks[2][5], "");
    // Channel 1 still gets its labels in the same mode.
    sim.BtnGraph(1);
    EXPECT_EQ(window.ticks[1][5], "0");
}

}  // namespace
