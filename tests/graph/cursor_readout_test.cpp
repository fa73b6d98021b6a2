// The read-out's arithmetic: times of cursor pixels, the pixel of a typed time, the sample of a
// time and the values of value-cursor pixels, with the cases that have no answer.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/cursor_readout.h"
#include "graph/graph_state.h"

namespace twr::graph {
namespace {

class CursorReadOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::ResetAppState();
        ResetGraphState();
        g.SetTimeDev(100);
    }
    void TearDown() override { ResetGraphState(); }
    clsGraph2 g;
};

TEST_F(CursorReadOutTest, TimesAndPositions) {
    double t = 0;
    ASSERT_TRUE(CursorTimeAt(g, 600, 150, t));
    EXPECT_DOUBLE_EQ(t, 250);
    g.SetGrapgXPos(3);  // the view starts at 300 ms
    ASSERT_TRUE(CursorTimeAt(g, 600, 150, t));
    EXPECT_DOUBLE_EQ(t, 550);
    std::int32_t p = 0;
    ASSERT_TRUE(CursorPositionOf(g, 604, 550, p));
    EXPECT_EQ(p, 151);  // 250 x 604 / 1000 = 151
    // Halves go to the even neighbour: 306.25 ms on a 400-pixel picture lands on pixel 2.5.
    ASSERT_TRUE(CursorPositionOf(g, 400, 306.25, p));
    EXPECT_EQ(p, 2);
    // No time base, no width, or a pixel beyond 32 bits: no answer.
    EXPECT_FALSE(CursorTimeAt(g, 0, 150, t));
    EXPECT_FALSE(CursorPositionOf(g, 0, 550, p));
    EXPECT_FALSE(CursorPositionOf(g, 600, 1e12, p));
    g.SetTimeDev(0);
    EXPECT_FALSE(CursorTimeAt(g, 600, 150, t));
    EXPECT_FALSE(CursorPositionOf(g, 600, 550, p));
}

TEST_F(CursorReadOutTest, SampleOfATime) {
    struct Case {
        const char* name;
        std::int32_t count;
        double step;
        double t;
        std::int32_t index;
    };
    const Case cases[] = {
        {"on a sample", 100, 0.5, 10, 20},
        {"halfway, to even", 100, 1, 12.5, 12},
        {"past the last sample", 100, 1, 5000, 99},
        {"far past, beyond 32 bits", 100, 1, 1e300, 99},
        {"before the start", 100, 1, -4, 0},
        {"one sample", 1, 1, 10, 0},
        {"no step", 100, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g.SetBuffSize(c.count);
        for (int i = 0; i < c.count; ++i) g.SetTimeSum(i, i * c.step);
        EXPECT_EQ(SampleIndexOf(g, c.t, c.count), c.index);
    }
}

TEST_F(CursorReadOutTest, ValuesOfValueCursors) {
    g.SetGraphYDiv(0, 100);
    g.SetGraphZeroPos(0, 5);
    double v = 0;
    ASSERT_TRUE(CursorValueAt(g, 0, 400, 200, v));
    EXPECT_DOUBLE_EQ(v, 0);
    ASSERT_TRUE(CursorValueAt(g, 0, 400, 100, v));
    EXPECT_DOUBLE_EQ(v, 250);
    g.SetAOffset(0, 50);
    ASSERT_TRUE(CursorValueAt(g, 0, 400, 100, v));
    EXPECT_DOUBLE_EQ(v, 200);
    ASSERT_TRUE(CursorValueSpan(g, 0, 400, 100, 200, v));
    EXPECT_DOUBLE_EQ(v, 250);  // neither zero line nor offset
    EXPECT_FALSE(CursorValueAt(g, 0, 0, 100, v));
    EXPECT_FALSE(CursorValueSpan(g, 0, 0, 100, 200, v));
    EXPECT_EQ(ReadOutText(1250), "1,250.0");
}

}  // namespace
}  // namespace twr::graph
