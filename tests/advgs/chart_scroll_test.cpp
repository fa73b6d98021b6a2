// The F/B charts' zoom and scroll arithmetic as pure functions, and the range notifications over
// a model of the page's two charts and three bars whose Change events fire on every new value,
// as the page's scroll bars do.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "advgs/wizard/chart_scroll.h"

namespace twr::advgs {
namespace chart_scroll_test {

ChartAxisRange Range(double min, double max, double dataMin, double dataMax) { return {min, max, dataMin, dataMax}; }

TEST(ChartScrollArithmetic, BarsFollowTheVisiblePartOfTheData) {
    struct Case {
        const char* name;
        ChartAxisRange axis;
        std::int16_t barMin, verticalValue, horizontalValue;
    };
    const Case cases[] = {
        {"whole data visible", Range(0, 100, 0, 100), 100, 100, 100},
        {"a quarter, centred", Range(37.5, 62.5, 0, 100), 25, 62, 62},
        {"a quarter, centre below the data", Range(-40, -15, 0, 100), 25, 100, 25},
        {"a quarter, centre above the data", Range(110, 135, 0, 100), 25, 25, 100},
        {"flat data", Range(-1, 1, -90, -90), 0, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScrollBarValues vertical{0, 100, 0}, horizontal{0, 100, 0};
        SetScrollMinimum(c.axis, vertical);
        SetScrollMinimum(c.axis, horizontal);
        EXPECT_EQ(vertical.Min, c.barMin);
        SetScrollValue(c.axis, vertical, false);
        SetScrollValue(c.axis, horizontal, true);
        EXPECT_EQ(vertical.Value, c.verticalValue);
        EXPECT_EQ(horizontal.Value, c.horizontalValue);
    }
    EXPECT_EQ(NearestWhole(37.5), 38.0);
    EXPECT_EQ(NearestWhole(-2.5), -3.0);
}

TEST(ChartScrollArithmetic, TheBarsMoveTheVisibleRangeKeepingItsWidth) {
    // A bar that cannot move centres the range on the data.
    ChartAxisRange axis = Range(0, 20, 0, 100);
    ScrollAxis(axis, ScrollBarValues{100, 100, 100}, false);
    EXPECT_DOUBLE_EQ(axis.Min, 40.0);
    EXPECT_DOUBLE_EQ(axis.Max, 60.0);
    // A value set from the range and read back gives the same centre again.
    axis = Range(10, 35, 0, 100);
    ScrollBarValues bar{0, 100, 0};
    SetScrollMinimum(axis, bar);
    SetScrollValue(axis, bar, true);
    ChartAxisRange back = axis;
    ScrollAxis(back, bar, true);
    EXPECT_NEAR(back.Min + 12.5, 22.5, 1.0);
    EXPECT_DOUBLE_EQ(back.Max - back.Min, 25.0);
    // The vertical bar far down: the range that ends at the old minimum.
    axis = Range(80, 90, 0, 100);
    ScrollAxis(axis, ScrollBarValues{10, 100, 100}, false);
    EXPECT_DOUBLE_EQ(axis.Max, 80.0);
    EXPECT_DOUBLE_EQ(axis.Min, 70.0);
}

// A frequency axis drawn logarithmically: the bar works on decades, so one decade of three is a
// third of the bar wherever it lies, and scrolling keeps the view one decade wide.
TEST(ChartScrollArithmetic, OnALogarithmicAxisTheBarsWorkOnDecades) {
    ChartAxisRange axis{10, 100, 1, 1000, true};
    ScrollBarValues bar{0, 100, 0};
    SetScrollMinimum(axis, bar);
    EXPECT_EQ(bar.Min, 33);
    SetScrollValue(axis, bar, true);
    EXPECT_EQ(bar.Value, 66) << "the centre at 10^1.5 is halfway through the decades";
    ChartAxisRange back = axis;
    ScrollAxis(back, bar, true);
    EXPECT_NEAR(back.Max / back.Min, 10.0, 1e-9);
    EXPECT_NEAR(std::sqrt(back.Min * back.Max), std::pow(10.0, 1.5), 2.0);
    // The bar at its low end: centred on the data's first value the view would end below where it
    // began, so it ends there (1 .. 10 Hz, never at 0 or below); at its high end centred on the
    // data's last value.
    ChartAxisRange low = axis;
    ScrollAxis(low, ScrollBarValues{bar.Min, bar.Max, bar.Min}, true);
    EXPECT_NEAR(low.Min, 1.0, 1e-9);
    EXPECT_NEAR(low.Max, 10.0, 1e-9);
    ChartAxisRange high = axis;
    ScrollAxis(high, ScrollBarValues{bar.Min, bar.Max, bar.Max}, true);
    EXPECT_NEAR(high.Max / high.Min, 10.0, 1e-9);
    EXPECT_NEAR(std::sqrt(high.Min * high.Max), 1000.0, 1e-6);
    // The same ranges on a linear axis keep the plain arithmetic.
    ChartAxisRange linear{10, 100, 1, 1000, false};
    SetScrollMinimum(linear, bar);
    EXPECT_EQ(bar.Min, 9);
}

TEST(ChartScrollArithmetic, AutoScaleFitsTheData) {
    ChartAxisRange gain = Range(0, 1, -40, 20), phase = Range(0, 1, -180, -90), frequency = Range(5, 6, 1, 1000);
    AutoScaleLeftAxis(gain);
    AutoScaleLeftAxis(phase);
    AutoScaleBottomAxis(frequency);
    EXPECT_DOUBLE_EQ(gain.Min, -44.0);
    EXPECT_DOUBLE_EQ(gain.Max, 22.0);
    EXPECT_DOUBLE_EQ(phase.Min, -198.0);
    EXPECT_DOUBLE_EQ(phase.Max, -81.0);
    EXPECT_DOUBLE_EQ(frequency.Min, 1.0);
    EXPECT_DOUBLE_EQ(frequency.Max, 1000.0);
}

// Two charts (frequency 1-1000 Hz; gain, phase) and bars 0..100 that scroll both charts on every
// change unless the guard is set.
class ChartPairModel final : public FbChartPairView {
public:
    ChartPairModel() {
        for (int c = 0; c < 2; ++c) {
            axes[c][0] = Range(1, 1000, 1, 1000);
            axes[c][1] = c == 0 ? Range(-44, 22, -40, 20) : Range(-198, -81, -180, -90);
        }
        for (auto& b : bars) b = {100, 100, 100};
    }
    ChartAxisRange Axis(int chart, FbAxis axis) const override { return axes[chart][axis == FbAxis::Bottom ? 0 : 1]; }
    void SetAxisRange(int chart, FbAxis axis, double minimum, double maximum) override {
        auto& a = axes[chart][axis == FbAxis::Bottom ? 0 : 1];
        a.Min = minimum;
        a.Max = maximum;
        ++rangeSets;
    }
    void SetBottomAxisAutomatic(int chart, bool on) override { automatic[chart] = on; }
    ScrollBarValues Bar(int bar) const override { return bars[bar + 1]; }
    void SetBarMinimum(int bar, std::int16_t minimum) override {
        bars[bar + 1].Min = minimum;
        Changed();
    }
    void SetBarValue(int bar, std::int16_t value) override {
        bars[bar + 1].Value = value;
        Changed();
    }
    bool ScrollGuard() const override { return guard; }
    void SetScrollGuard(bool on) override { guard = on; }
    void Changed() {
        ++changes;
        if (!guard) ++scrolls;
        OnScrollBarChange(*this);
    }

    std::array<std::array<ChartAxisRange, 2>, 2> axes;
    std::array<ScrollBarValues, 3> bars;  // horizontal, chart 0, chart 1
    std::array<bool, 2> automatic{true, true};
    bool guard = false;
    int changes = 0, scrolls = 0, rangeSets = 0;
};

TEST(ChartPairNotifications, AZoomedFrequencyRangeIsCopiedUnderTheGuard) {
    ChartPairModel m;
    m.axes[1][0].Min = 10;
    m.axes[1][0].Max = 100;
    OnRangeNotificationA(m, 1);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Min, 10.0);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Max, 100.0);
    EXPECT_FALSE(m.automatic[0]);
    EXPECT_FALSE(m.automatic[1]);
    EXPECT_EQ(m.bars[0].Min, 9) << "the horizontal bar from chart 0's frequency axis";
    EXPECT_EQ(m.bars[1].Min, 100) << "chart 0's vertical bar: all its data visible";
    EXPECT_GT(m.changes, 0);
    EXPECT_EQ(m.scrolls, 0) << "the bars moved by the copy scroll nothing";
    EXPECT_FALSE(m.guard);
    EXPECT_DOUBLE_EQ(m.axes[1][0].Min, 10.0) << "the chart that was zoomed keeps its range";
}

TEST(ChartPairNotifications, APanReScrollsBothChartsFromTheBars) {
    ChartPairModel m;
    m.axes[0][0] = Range(100, 350, 1, 1000);
    OnRangeNotificationB(m, 0);
    EXPECT_GT(m.scrolls, 0);
    // The bars scrolled both charts to the same frequency range, as wide as the pan's.
    EXPECT_DOUBLE_EQ(m.axes[1][0].Max - m.axes[1][0].Min, 250.0);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Min, m.axes[1][0].Min);
    EXPECT_FALSE(m.guard);
}

TEST(ChartPairNotifications, NothingChangesForAnEmptyRangeOrAnOtherChartBeyondIt) {
    ChartPairModel m;
    m.axes[1][0].Min = m.axes[1][0].Max = 50;
    OnRangeNotificationA(m, 1);
    EXPECT_EQ(m.rangeSets, 0);
    EXPECT_TRUE(m.automatic[0]);
    // The other chart's frequency axis starts above this chart's new maximum.
    m.axes[1][0] = Range(10, 100, 1, 1000);
    m.axes[0][0] = Range(200, 400, 1, 1000);
    OnRangeNotificationD(m, 1);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Min, 200.0);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Max, 400.0);
    EXPECT_FALSE(m.guard) << "released on the early way out too";
}

TEST(ChartPairNotifications, TheUndoFitsBothChartsAndAFlatCurveLeavesTheBarsAtTheirEnd) {
    ChartPairModel m;
    m.axes[0][0] = Range(10, 20, 1, 1000);
    m.axes[1][1] = Range(-1, 1, -90, -90);  // a flat phase curve
    OnRangeNotificationC(m, 0);
    EXPECT_DOUBLE_EQ(m.axes[0][0].Min, 1.0);
    EXPECT_DOUBLE_EQ(m.axes[1][0].Max, 1000.0);
    EXPECT_DOUBLE_EQ(m.axes[0][1].Min, -44.0);
    EXPECT_DOUBLE_EQ(m.axes[1][1].Min, -99.0);
    EXPECT_EQ(m.bars[2].Value, m.bars[2].Max);
    EXPECT_EQ(m.scrolls, 0);
    // A bar moved by the user scrolls both charts.
    m.axes[0][0] = Range(1, 250.75, 1, 1000);
    SetScrollMinMax4TChart(m, 0);
    const int scrolled = m.scrolls;
    m.SetBarValue(-1, m.bars[0].Max);
    EXPECT_GT(m.scrolls, scrolled);
    // The horizontal bar at its maximum centres both frequency axes on the highest frequency.
    for (int c = 0; c < 2; ++c) EXPECT_NEAR((m.axes[c][0].Min + m.axes[c][0].Max) / 2, 1000.0, 1e-9) << c;
    EXPECT_NEAR(m.axes[1][0].Max - m.axes[1][0].Min, 999.0, 1e-9) << "chart 1 keeps its own width";
}

}  // namespace chart_scroll_test
}  // namespace twr::advgs
