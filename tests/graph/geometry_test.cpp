// Drawing geometry without Qt: rounding, the per-column reduction of traces and where the
// drawing puts things, from the lines recorded on the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <random>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_geometry.h"
#include "graph/graph_state.h"
#include "recording_window.h"

using namespace twr;
using namespace twr::graph;

namespace {

TEST(GraphGeometry, NearestWholeNumberHalvesToEven) {
    const std::pair<double, std::int32_t> cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.5, 0}, {1.5, 2}, {249.5, 250}, {-7.49, -7},
        {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1}};
    for (auto [value, expected] : cases) {
        std::int32_t out = 0;
        ASSERT_TRUE(TryNear(value, out)) << value;
        EXPECT_EQ(out, expected) << value;
    }
    std::int32_t out = 0;
    EXPECT_FALSE(TryNear(2147483647.5, out));
    EXPECT_FALSE(TryNear(-1e12, out));
    EXPECT_FALSE(TryNear(std::numeric_limits<double>::quiet_NaN(), out));
}

TEST(GraphGeometry, ColumnKeepsFirstLowHighLast) {
    PolylineSet out;
    {
        ColumnReducer r(out);
        r.Start({0, 50});
        for (int y : {60, 10, 90, 40}) r.Add({1, y});  // column 1: first 60, low 10, high 90, last 40
        r.Add({2, 45});
        r.Start({7, 7});  // a second polyline of one point
    }
    ASSERT_EQ(out.Count(), 2u);
    auto first = out.Polyline(0);
    std::vector<std::pair<int, int>> pts;
    for (auto p : first) pts.push_back({p.x, p.y});
    EXPECT_EQ(pts, (std::vector<std::pair<int, int>>{{0, 50}, {1, 60}, {1, 90}, {1, 10}, {1, 40}, {2, 45}}));
    EXPECT_EQ(out.Polyline(1).size(), 1u);
}

// Reducing by the record's column runs gives the same polylines as reducing sample by sample,
// whatever the scroll position, with over-range samples (also next to each other and at the ends
// of the visible part) and with values too large to draw.
TEST(GraphGeometry, ColumnRunsReduceLikeSampleBySample) {
    constexpr int n = 5000;
    std::vector<double> t(n), v(n);
    std::vector<std::int16_t> level(n);
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 20);
    for (int i = 0; i < n; ++i) {
        t[i] = i * 0.01 + (i > 2500 ? 3.0 : 0.0);  // a gap in the time stamps
        v[i] = 300 * std::sin(i * 0.01) + noise(rng);
        level[i] = static_cast<std::int16_t>((i / (1 + i % 7)) % 3);  // 0, 1 and 2 (2 is low too)
    }
    for (int i : {0, 100, 101, 103, 2000, 4999}) v[i] = i % 2 ? 32767.0 : -32768.0;
    struct View {
        double xoffset;
        double ratio;
    };
    const View views[] = {{0, 20}, {-300, 20}, {-999.5, 20}, {5, 0.37}, {-40000, 20}, {100, 3}};
    for (const View& view : views) {
        TimeAxis axis{view.ratio, view.xoffset, 1000};
        ColumnRuns runs;
        ASSERT_TRUE(BuildColumnRuns(axis, t.data(), n, runs));
        ASSERT_TRUE(runs.valid);
        AnalogTrace trace{t.data(), v.data(), n, 250, 0.4, 15};
        PolylineSet normalA, redA, normalB, redB;
        EXPECT_TRUE(ReduceAnalogTrace(axis, trace, normalA, redA, &runs));
        EXPECT_TRUE(ReduceAnalogTrace(axis, trace, normalB, redB));
        auto same = [](const PolylineSet& a, const PolylineSet& b) {
            if (a.ends != b.ends || a.points.size() != b.points.size() || a.blocks.size() != b.blocks.size())
                return false;
            for (std::size_t i = 0; i < a.blocks.size(); ++i)
                if (a.blocks[i].x1 != b.blocks[i].x1 || a.blocks[i].x2 != b.blocks[i].x2) return false;
            for (std::size_t i = 0; i < a.points.size(); ++i)
                if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
            return true;
        };
        EXPECT_TRUE(same(normalA, normalB)) << view.xoffset << " " << view.ratio;
        EXPECT_TRUE(same(redA, redB)) << view.xoffset << " " << view.ratio;

        DigitalLane lane{t.data(), level.data(), n, 50, 30};
        PolylineSet laneA, laneB;
        std::vector<std::uint8_t> columns;
        EXPECT_TRUE(ReduceDigitalLane(axis, lane, laneA, columns, &runs));
        EXPECT_TRUE(ReduceDigitalLane(axis, lane, laneB, columns));
        EXPECT_TRUE(same(laneA, laneB)) << view.xoffset << " " << view.ratio;
    }
    // Time stamps out of order: no runs, the traces are reduced sample by sample.
    std::swap(t[10], t[4000]);
    ColumnRuns runs;
    ASSERT_TRUE(BuildColumnRuns(TimeAxis{20, 0, 1000}, t.data(), n, runs));
    EXPECT_FALSE(runs.valid);
    // A column that does not fit 32 bits.
    t[7] = 1e300;
    EXPECT_FALSE(BuildColumnRuns(TimeAxis{20, 0, 1000}, t.data(), n, runs));
}

// The rows a set of lines covers in each pixel column, taken from the ideal lines: a line
// covers, in every column it crosses, the y values it takes within that column.
struct Extent {
    double low = 1e300, high = -1e300;
};
using Coverage = std::map<int, Extent>;

void Cover(Coverage& cov, const test::RecordedLine& l) {
    double x1 = l.x1, y1 = l.y1, x2 = l.x2, y2 = l.y2;
    if (x1 > x2) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    for (int c = static_cast<int>(std::floor(x1)); c <= static_cast<int>(std::ceil(x2)); ++c) {
        double a = std::max(x1, c - 0.5), b = std::min(x2, c + 0.5);
        if (a > b) continue;
        auto yAt = [&](double x) { return x2 == x1 ? y1 : y1 + (y2 - y1) * (x - x1) / (x2 - x1); };
        double ya = x2 == x1 ? std::min(y1, y2) : yAt(a);
        double yb = x2 == x1 ? std::max(y1, y2) : yAt(b);
        Extent& e = cov[c];
        e.low = std::min({e.low, ya, yb});
        e.high = std::max({e.high, ya, yb});
    }
}

Coverage CoverageOf(const std::vector<test::RecordedLine>& lines, VbColor color, int width = 0) {
    Coverage cov;
    for (const auto& l : lines)
        if (l.color == color && (width == 0 || l.width == width)) Cover(cov, l);
    return cov;
}

void ExpectSameCoverage(const Coverage& reduced, const Coverage& full, const char* what) {
    ASSERT_EQ(reduced.size(), full.size()) << what;
    for (const auto& [c, e] : full) {
        auto it = reduced.find(c);
        ASSERT_NE(it, reduced.end()) << what << " column " << c;
        EXPECT_NEAR(it->second.low, e.low, 1.0) << what << " column " << c;
        EXPECT_NEAR(it->second.high, e.high, 1.0) << what << " column " << c;
    }
}

class GraphDrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetAppState();
        ResetGraphState();
    }
    void TearDown() override {
        app::ResetAppState();
        ResetGraphState();
    }
};

// A long record: a noisy sine with over-range spikes on channel 0 and a digital channel that
// toggles every few samples, drawn reduced and segment by segment.
TEST_F(GraphDrawingTest, ReducedTraceCoversWhatEverySegmentCovers) {
    constexpr int n = 51200;
    auto fill = [&](clsGraph2& g, test::RecordingWindow& w, bool reduce) {
        w.yDivText = {"1000", "1000", "1000"};
        g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
        g.SetReduceTraces(reduce);
        g.SetParallelReduction(reduce);  // the reduced traces on worker threads
        g.SetTimeDev(3);  // 30 ms across; the record runs to 51.2 ms, so part of it is skipped
        g.SetGrapgXPos(1);
        g.SetBuffSize(n);
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0, 40);
        std::uniform_int_distribution<int> hold(1, 9);
        std::int16_t level = 0;
        int left = hold(rng);
        for (int i = 0; i < n; ++i) {
            g.SetTimeSum(i, i * 0.001);
            double v = 3000 * std::sin(i * 0.0005) + noise(rng);
            if (i % 997 == 0) v = 32767.0;
            if (i % 1499 == 0) v = -32768.0;
            g.SetACh(0, i, v);
            if (--left == 0) {
                level = level == 1 ? 0 : 1;
                left = hold(rng);
            }
            g.SetDCh(1, i, level);
        }
        g.SetAChSel(0, 1);
        g.SetDChSel(1, 1);
        g.SetGraphDataOK(true);
        g.DrawGraph();
    };
    test::RecordingWindow reducedWindow, fullWindow;
    clsGraph2 reduced, full;
    fill(reduced, reducedWindow, true);
    fill(full, fullWindow, false);

    const VbColor white = forms::RGB(255, 255, 255), red = forms::RGB(255, 0, 0), yellow = forms::RGB(255, 0, 255);
    EXPECT_LT(reducedWindow.graph.lines.size() * 5, fullWindow.graph.lines.size());
    ExpectSameCoverage(CoverageOf(reducedWindow.graph.lines, white), CoverageOf(fullWindow.graph.lines, white), "analog");
    ExpectSameCoverage(CoverageOf(reducedWindow.graph.lines, red), CoverageOf(fullWindow.graph.lines, red), "red");
    ExpectSameCoverage(CoverageOf(reducedWindow.graph.lines, yellow), CoverageOf(fullWindow.graph.lines, yellow),
                       "digital");
}

TEST_F(GraphDrawingTest, WhereTheRecordIsDrawn) {
    test::RecordingWindow w(1000, 500);
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
    g.SetTimeDev(10);  // 10 pixels per millisecond
    g.SetBuffSize(40);
    for (int i = 0; i < 40; ++i) {
        g.SetTimeSum(i, i);  // one sample per millisecond
        g.SetACh(0, i, i == 35 ? 100 : 0);
        g.SetDCh(0, i, i >= 10 && i < 20 ? 1 : 0);
    }
    g.SetAChSel(0, 1);
    g.SetDChSel(0, 1);
    g.SetGraphDataOK(true);
    g.DrawGraph();
    const VbColor white = forms::RGB(255, 255, 255), red = forms::RGB(255, 0, 0);
    // Value 0 at y 250, value 100 at y 200; sample 35 at x 350.
    auto analog = CoverageOf(w.graph.lines, white);
    EXPECT_EQ(analog.at(330).low, 250);
    EXPECT_EQ(analog.at(330).high, 250);
    EXPECT_EQ(analog.at(350).low, 200);
    EXPECT_EQ(analog.at(345).low, 222.5);  // half-way up the rise, to the column's right edge
    EXPECT_EQ(analog.size(), 391u);  // x 0 .. 390
    // The digital lane of channel 0 (red): base 25, high 5; a plateau from x 100 to x 200.
    auto lane = CoverageOf(w.graph.lines, red);
    EXPECT_EQ(lane.at(50).low, 25);
    EXPECT_EQ(lane.at(50).high, 25);
    EXPECT_EQ(lane.at(100).low, 5);
    EXPECT_EQ(lane.at(100).high, 25);
    EXPECT_EQ(lane.at(150).low, 5);
    EXPECT_EQ(lane.at(150).high, 5);
    EXPECT_EQ(lane.at(200).low, 5);
    EXPECT_EQ(lane.at(200).high, 25);
    // Scrolled by three divisions: the sample at 30 ms is drawn at x 0.
    g.SetGrapgXPos(3);
    g.DrawGraph();
    analog = CoverageOf(w.graph.lines, white);
    EXPECT_EQ(analog.begin()->first, -10);  // the segment that crosses the left edge
    EXPECT_EQ(analog.at(50).low, 200);
}

}  // namespace
