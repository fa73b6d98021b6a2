/*
 * Converts the visible range of a chart axis into scroll bar settings and back, and keeps both
 * charts on one frequency range. The bar's Min carries the share of the data that is visible and
 * its Value the place of the visible centre; ScrollAxis turns the two back into a range. The
 * minimum has to be set before the value, which is scaled by Max - Min. Setting a bar raises its
 * Change event, which scrolls both charts again unless the scroll guard is held, so holding the
 * guard decides how a range handler behaves.
 */
#include "advgs/wizard/chart_scroll.h"

#include <cmath>

#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace chart_scroll {

constexpr int kFbHorizontalBar = -1;

int OtherFbChart(int chart) { return chart == 0 ? 1 : 0; }

bool OnDecades(const ChartAxisRange& axis) {
    return axis.Logarithmic && axis.Min > 0 && axis.Max > 0 && axis.DataMin > 0 && axis.DataMax > 0;
}

// The axis in the units the bar works on: the decades of a logarithmic axis, else the values.
ChartAxisRange InBarUnits(const ChartAxisRange& axis) {
    if (!OnDecades(axis)) return axis;
    // An axis from 10 to 1000 becomes 1 to 3. The result is marked as not logarithmic, so a second
    // conversion would not take the logarithm again.
    return {std::log10(axis.Min), std::log10(axis.Max), std::log10(axis.DataMin), std::log10(axis.DataMax), false};
}

}  // namespace chart_scroll

using namespace chart_scroll;

double NearestWhole(double x) { return vb::Val(vb::Format(x, "#0")); }

void SetScrollMinimum(const ChartAxisRange& shown, ScrollBarValues& bar) {
    const ChartAxisRange axis = InBarUnits(shown);
    const double extent = std::abs(axis.DataMax - axis.DataMin);
    const double visible = std::abs(axis.Max - axis.Min);
    // With 50 of 100 units visible and a bar Max of 200, Min becomes 100 and half of the travel is
    // left.
    const double m = extent != 0.0 ? NearestWhole(visible / extent * bar.Max) : 0.0;
    // Compared as a double before the cast: a view much wider than the data gives a number that
    // may not fit 16 bits.
    bar.Min = m > bar.Max ? bar.Max : static_cast<std::int16_t>(m);
}

void SetScrollValue(const ChartAxisRange& shown, ScrollBarValues& bar, bool horizontal) {
    const ChartAxisRange axis = InBarUnits(shown);
    const double extent = std::abs(axis.DataMax - axis.DataMin);
    const double visible = std::abs(axis.Max - axis.Min);
    // Flat data has no place for a centre: the bar rests at its maximum, as with all data shown.
    if (extent == visible || extent == 0.0) {
        bar.Value = bar.Max;
        return;
    }
    const double centre = axis.Min + visible / 2.0;
    // Data 0 to 100, visible 50 to 100, bar 50 to 100: the centre 75 gives p 0.75 on a vertical
    // bar, t is 37.5 rounded to 38 and the value 62. A horizontal bar gets p 0.25, t 13 and the
    // value 87.
    const double p = horizontal ? 1.0 - (centre - axis.DataMin) / extent : (centre - axis.DataMin) / extent;
    const double t = NearestWhole(p * (bar.Max - bar.Min));
    const double value = bar.Max - t;
    // A view whose centre lies outside the data gives p below 0 or above 1; the value then stops
    // at the end of the bar.
    if (value > bar.Max) {
        bar.Value = bar.Max;
    } else if (value < bar.Min) {
        bar.Value = bar.Min;
    } else {
        bar.Value = static_cast<std::int16_t>(value);
    }
}

void ScrollAxis(ChartAxisRange& shown, const ScrollBarValues& bar, bool horizontal) {
    const bool decades = OnDecades(shown);
    ChartAxisRange axis = InBarUnits(shown);
    double p = 0.5;
    if (bar.Min != bar.Max) {
        // Gives 0 at Max and 1 at Min, the inverse of SetScrollValue except for its rounding: the
        // value 62 on a bar from 50 to 100 gives 0.76, so a centre of 75 comes back as 76.
        // Scrolling from a freshly set bar can therefore shift the view a little.
        const double relative = static_cast<double>(bar.Value - bar.Max) / static_cast<double>(bar.Min - bar.Max);
        p = horizontal ? 1.0 - relative : relative;
    }
    const double extent = std::abs(axis.DataMax - axis.DataMin);
    const double visible = std::abs(axis.Max - axis.Min);
    const double centre = extent * p + axis.DataMin;
    // This line still needs the old minimum, so Max has to be worked out before Min is replaced.
    axis.Max = centre + visible / 2.0 < axis.Min ? axis.Min : centre + visible / 2.0;
    axis.Min = axis.Max - visible;
    shown.Min = decades ? std::pow(10.0, axis.Min) : axis.Min;
    shown.Max = decades ? std::pow(10.0, axis.Max) : axis.Max;
}

void AutoScaleBottomAxis(ChartAxisRange& axis) {
    axis.Max = axis.DataMax;
    axis.Min = axis.DataMin;
}

void AutoScaleLeftAxis(ChartAxisRange& axis) {
    // The magnitude is used so that the margin points outwards for negative data too: -20 to 50
    // becomes -22 to 55. An extreme of 0 gets no margin.
    axis.Max = axis.DataMax + std::abs(axis.DataMax) / 10.0;
    axis.Min = axis.DataMin - std::abs(axis.DataMin) / 10.0;
}

bool SetScrollMinMax4TChart(FbChartPairView& view, int chart) {
    // The chart's number is also the number of its vertical bar.
    for (int bar : {chart, kFbHorizontalBar}) {
        ScrollBarValues b = view.Bar(bar);
        SetScrollMinimum(view.Axis(chart, bar == kFbHorizontalBar ? FbAxis::Bottom : FbAxis::Left), b);
        view.SetBarMinimum(bar, b.Min);
    }
    // Called after the loop because it reads the bars again and needs their new minimums.
    SetScrollValue4TChart(view, chart);
    return true;
}

bool SetScrollValue4TChart(FbChartPairView& view, int chart) {
    for (int bar : {chart, kFbHorizontalBar}) {
        ScrollBarValues b = view.Bar(bar);
        const bool horizontal = bar == kFbHorizontalBar;
        SetScrollValue(view.Axis(chart, horizontal ? FbAxis::Bottom : FbAxis::Left), b, horizontal);
        view.SetBarValue(bar, b.Value);
    }
    return true;
}

bool ScrollTChart(FbChartPairView& view, int chart) {
    for (int bar : {chart, kFbHorizontalBar}) {
        const bool horizontal = bar == kFbHorizontalBar;
        const FbAxis which = horizontal ? FbAxis::Bottom : FbAxis::Left;
        ChartAxisRange axis = view.Axis(chart, which);
        ScrollAxis(axis, view.Bar(bar), horizontal);
        view.SetAxisRange(chart, which, axis.Min, axis.Max);
    }
    return true;
}

bool AutoScaleForTChart(FbChartPairView& view, int chart) {
    view.SetBottomAxisAutomatic(chart, false);
    ChartAxisRange bottom = view.Axis(chart, FbAxis::Bottom);
    AutoScaleBottomAxis(bottom);
    view.SetAxisRange(chart, FbAxis::Bottom, bottom.Min, bottom.Max);
    ChartAxisRange left = view.Axis(chart, FbAxis::Left);
    AutoScaleLeftAxis(left);
    view.SetAxisRange(chart, FbAxis::Left, left.Min, left.Max);
    return true;
}

void OnScrollBarChange(FbChartPairView& view) {
    if (view.ScrollGuard()) return;
    ScrollTChart(view, 0);
    ScrollTChart(view, 1);
}

void CopyFrequencyRange(FbChartPairView& view, int chart) {
    const ChartAxisRange mine = view.Axis(chart, FbAxis::Bottom);
    const int other = OtherFbChart(chart);
    // SetAxisRange sets the maximum first, so a maximum below the other chart's present minimum
    // would turn its axis upside down for a moment. If the other chart starts at 500 and this one
    // ends at 200, nothing is copied and the bars stay as they are.
    if (view.Axis(other, FbAxis::Bottom).Min > mine.Max) return;
    view.SetAxisRange(other, FbAxis::Bottom, mine.Min, mine.Max);
    SetScrollMinMax4TChart(view, other);
}

namespace chart_scroll {

// The scroll guard for the time of a handler, released on every way out.
class ScrollGuardHold {
public:
    explicit ScrollGuardHold(FbChartPairView& view) : view_(view) { view_.SetScrollGuard(true); }
    // Clears the guard without restoring an earlier state, so holds must not be nested: the inner
    // one would release the outer one's guard.
    ~ScrollGuardHold() { view_.SetScrollGuard(false); }
    ScrollGuardHold(const ScrollGuardHold&) = delete;
    ScrollGuardHold& operator=(const ScrollGuardHold&) = delete;

private:
    FbChartPairView& view_;
};

}  // namespace chart_scroll

void OnRangeNotificationA(FbChartPairView& view, int chart) {
    const ChartAxisRange mine = view.Axis(chart, FbAxis::Bottom);
    if (mine.Max == mine.Min) return;
    ScrollGuardHold guard(view);
    view.SetBottomAxisAutomatic(0, false);
    view.SetBottomAxisAutomatic(1, false);
    CopyFrequencyRange(view, chart);
}

void OnRangeNotificationB(FbChartPairView& view, int chart) {
    view.SetBottomAxisAutomatic(0, false);
    view.SetBottomAxisAutomatic(1, false);
    CopyFrequencyRange(view, chart);
}

void OnRangeNotificationC(FbChartPairView& view, int chart) {
    ScrollGuardHold guard(view);
    // Both charts are fitted before the copy, so the range handed over is this chart's full data
    // range.
    AutoScaleForTChart(view, 0);
    AutoScaleForTChart(view, 1);
    CopyFrequencyRange(view, chart);
}

void OnRangeNotificationD(FbChartPairView& view, int chart) {
    ScrollGuardHold guard(view);
    CopyFrequencyRange(view, chart);
}

}  // namespace twr::advgs
