// The measurement history: the ring of sixteen records, stepping back and the pile-up.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "recording_window.h"

using namespace twr;
using namespace twr::graph;

namespace {

constexpr VbColor kWhite = forms::RGB(255, 255, 255);
constexpr VbColor kLayerGray = forms::RGB(100, 100, 100);

class HistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        window.yDivText = {"10", "10", "10"};
        g.Init(&window, nullptr, nullptr, "GRAPH2_FILE", 0);
        g.SetTimeDev(1);  // 100 pixels per millisecond
        g.SetAChSel(0, 1);
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        app::ResetAppState();
        ResetGraphState();
    }

    // Record r: three samples of value r on channel 0, taken with time base r * 10.
    void Measure(int r, std::int32_t count = 3) {
        g.SetBuffSize(count);
        for (int i = 0; i < count; ++i) {
            g.SetTimeSum(i, i);
            g.SetACh(0, i, r);
        }
        g.SetGraphDataOK(true);
        window.xDivUsbText = std::to_string(r * 10);
    }
    void Add(int r) {
        Measure(r);
        g.Add_HistData();
    }

    // The traces drawn on the graph since it was last cleared, in order: which record (from its
    // height: y = 250 - 5 r) in which colour.
    std::vector<std::pair<int, VbColor>> Traces() const {
        std::vector<std::pair<int, VbColor>> out;
        for (const auto& l : window.graph.lines)
            if (l.x1 == 0 && l.x2 == 100 && l.y1 == l.y2) out.push_back({int(250 - l.y1) / 5, l.color});
        return out;
    }

    test::RecordingWindow window;
    clsGraph2 g;
};

using Layers = std::vector<std::pair<int, VbColor>>;

TEST_F(HistoryTest, EighteenRecordsKeepTheLastSixteen) {
    for (int r = 1; r <= 18; ++r) Add(r);
    EXPECT_EQ(g.HistCount(), 16);
    EXPECT_EQ(g.NextHistorySlot(), 3);
    EXPECT_EQ(g.HistACh(2, 0, 0), 18);  // the newest
    EXPECT_EQ(g.HistACh(3, 0, 0), 3);   // the oldest
    EXPECT_EQ(g.HistoryItemAt(2).timeBase, 180);

    g.Show_HistData(0, window, 1);
    EXPECT_EQ(g.m_HistoryPoint(), 2);
    EXPECT_EQ(Traces(), (Layers{{18, kWhite}}));
    g.Show_HistData(15, window, 1);
    EXPECT_EQ(g.m_HistoryPoint(), 3);
    EXPECT_EQ(Traces(), (Layers{{3, kWhite}}));
}

TEST_F(HistoryTest, RecordsAreCountedBackFromTheNewest) {
    for (int r = 1; r <= 3; ++r) Add(r);
    g.Show_HistData(0, window, 1);
    EXPECT_EQ(g.m_HistoryPoint(), 3);
    g.Show_HistData(2, window, 1);
    EXPECT_EQ(g.m_HistoryPoint(), 1);
    EXPECT_EQ(Traces(), (Layers{{1, kWhite}}));
}

TEST_F(HistoryTest, PileUpDrawsOldestFirstInGrayThenTheSelectedOne) {
    for (int r = 1; r <= 17; ++r) Add(r);  // slots 15, 16, 1 hold records 15, 16, 17
    g.SetOvWrCount(3);
    int clears = window.graph.clears;
    g.Show_HistData(0, window, 1);
    EXPECT_EQ(window.graph.clears, clears + 1);  // only the first layer clears
    EXPECT_EQ(Traces(), (Layers{{15, kLayerGray}, {16, kLayerGray}, {17, kLayerGray}, {17, kWhite}}));

    g.SetHistCurrent(1);
    g.Show_HistData(1, window, 1);
    EXPECT_EQ(Traces(), (Layers{{15, kLayerGray}, {16, kLayerGray}, {17, kLayerGray}, {16, kWhite}}));

    // The selected record in the caller's mode: gray display draws it black.
    g.SetButtonMode(1, true);
    g.SetHistCurrent(0);
    g.DrawGraph();
    EXPECT_EQ(Traces(), (Layers{{15, kLayerGray}, {16, kLayerGray}, {17, kLayerGray}, {17, forms::vbBlack}}));
}

TEST_F(HistoryTest, PileUpGrowsWithEachRecordWhileOn) {
    for (int r = 1; r <= 3; ++r) Add(r);
    EXPECT_EQ(g.OvWrCount(), 0);
    // Switched on: the selected record alone.
    g.SetButtonMode(0, true);
    g.SetOvWrCount(1);
    g.DrawGraph();
    EXPECT_EQ(Traces(), (Layers{{3, kWhite}}));
    // The next record makes a pile of two.
    Add(4);
    EXPECT_EQ(g.OvWrCount(), 2);
    g.DrawGraph();
    EXPECT_EQ(Traces(), (Layers{{3, kLayerGray}, {4, kLayerGray}, {4, kWhite}}));
    for (int r = 5; r <= 30; ++r) Add(r);
    EXPECT_EQ(g.OvWrCount(), 16);
    // A record added with pile-up off resets the count.
    g.SetButtonMode(0, false);
    Add(31);
    EXPECT_EQ(g.OvWrCount(), 0);
}

TEST_F(HistoryTest, RecordNotBelowThePileIsDrawnAlone) {
    for (int r = 1; r <= 3; ++r) Add(r);
    g.SetOvWrCount(2);
    g.SetHistCurrent(2);
    g.Show_HistData(2, window, 1);
    EXPECT_EQ(Traces(), (Layers{{1, kWhite}}));
}

TEST_F(HistoryTest, EmptyRingDrawsTheCurrentRecordOnTheBoundWindow) {
    Measure(7);
    test::RecordingWindow other;
    g.Show_HistData(0, other, 1);
    EXPECT_EQ(other.graph.clears, 0);
    EXPECT_TRUE(other.graph.lines.empty());
    EXPECT_EQ(Traces(), (Layers{{7, kWhite}}));
}

TEST_F(HistoryTest, DrawingAHistoryRecordLeavesTheCurrentOneAlone) {
    for (int r = 1; r <= 3; ++r) Add(r);
    // The current record changes after it was stored: the stored copy stays as it was.
    g.SetACh(0, 0, 9);
    g.SetACh(0, 1, 9);
    EXPECT_EQ(g.HistACh(3, 0, 0), 3);
    SampledXDiv = 0;
    g.Show_HistData(1, window, 1);
    EXPECT_EQ(Traces(), (Layers{{2, kWhite}}));
    EXPECT_EQ(g.m_HistoryPoint(), 2);
    EXPECT_EQ(g.AChHist(0, 0), 2);
    EXPECT_EQ(SampledXDiv, 20);
    EXPECT_EQ(g.ACh(0, 0), 9);
    EXPECT_EQ(g.ACh(0, 2), 3);
    EXPECT_EQ(g.BuffSize(), 3);
    // A new record does not reach the stored ones either.
    g.SetBuffSize(3);
    EXPECT_EQ(g.HistACh(1, 0, 1), 1);
}

TEST_F(HistoryTest, LongAndShortSlots) {
    // A record of 40,000 samples reports its count (it does not fit 16 bits).
    g.SetBuffSize(40000);
    g.SetACh(0, 40999, 5.0);
    g.Add_HistData();
    EXPECT_EQ(g.HistBuffSize(1), 40000);
    // A record of 10 samples, then a longer current record: reading the short slot past its
    // own end gives its last sample, not a read beyond it.
    g.SetBuffSize(10);
    g.SetACh(0, 1009, 42.0);
    g.Add_HistData();
    g.SetBuffSize(5000);
    EXPECT_EQ(g.HistACh(2, 0, 3000), 42.0);
    EXPECT_EQ(g.HistACh(1, 0, 45000), 5.0);
    EXPECT_EQ(g.HistACh(2, 3, 0), 0.0);  // no such channel
    g.Show_HistData(0, window, 1);
    EXPECT_EQ(g.AChHist(0, 2000), 42.0);
}

TEST_F(HistoryTest, ClearEmptiesTheRing) {
    g.SetButtonMode(0, true);
    for (int r = 1; r <= 5; ++r) Add(r);
    g.SetHistCurrent(2);
    g.Clear_HistData();
    EXPECT_EQ(g.HistCount(), 0);
    EXPECT_EQ(g.HistCurrent(), 0);
    EXPECT_EQ(g.OvWrCount(), 0);
    EXPECT_EQ(g.NextHistorySlot(), 1);
    for (int slot = 0; slot <= 16; ++slot) {
        EXPECT_EQ(g.HistBuffSize(slot), 0);
        EXPECT_EQ(g.HistACh(slot, 0, 1), 0.0);
    }
}

}  // namespace
