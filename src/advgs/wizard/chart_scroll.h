// The zoom and scroll arithmetic of the F/B tuning page's two charts (gain above, phase below,
// over one frequency axis): the scroll bars from the visible and the data ranges, the visible
// ranges from the bars, the fit of an axis to its data, and the handlers that keep the two
// charts' frequency axes together (the range notifications A-D, the bars' Change events under
// the scroll guard). Pure functions of axis and bar values, and handlers over FbChartPairView,
// which the page implements over its charts and bars. GUI thread only.
#pragma once
#include <cstdint>

namespace twr::advgs {

// One axis of one chart: the visible range and the extent of the chart's data along it.
struct ChartAxisRange {
    double Min = 0.0;
    double Max = 0.0;
    double DataMin = 0.0;
    double DataMax = 0.0;
    // The axis is drawn logarithmically: the bar then works on the decades (log10 of the four
    // values), so that a step moves the view by the same part of the decades wherever it lies
    // and scrolling keeps the view as many decades wide. Values at 0 or below leave it linear.
    bool Logarithmic = false;
};

// A scroll bar's minimum, maximum and value. The program never changes Max.
struct ScrollBarValues {
    std::int16_t Min = 0;
    std::int16_t Max = 0;
    std::int16_t Value = 0;
};

// The nearest whole number, halves away from zero (the "#0" format read back).
double NearestWhole(double x);

// The bar's minimum from the part of the data the axis shows: the whole data visible leaves the
// bar no travel (Min = Max); flat data (no extent) gives Min 0.
void SetScrollMinimum(const ChartAxisRange& axis, ScrollBarValues& bar);
// The bar's value from the visible centre; the vertical bar falls as the centre rises, the
// horizontal one grows with it. The whole data visible, or flat data, puts the value at Max.
void SetScrollValue(const ChartAxisRange& axis, ScrollBarValues& bar, bool horizontal);
// The visible range from the bar, its width kept: the centre at its relative place in the data
// (the data centre while the bar cannot move); a range that would end below the current minimum
// ends there instead.
void ScrollAxis(ChartAxisRange& axis, const ScrollBarValues& bar, bool horizontal);
// The frequency axis exactly over the data; a value axis with a tenth of each extreme's
// magnitude added.
void AutoScaleBottomAxis(ChartAxisRange& axis);
void AutoScaleLeftAxis(ChartAxisRange& axis);

enum class FbAxis { Bottom, Left };

// What the handlers need of the page: the two charts' axes, their bars, the automatic scaling of
// the frequency axes, and the scroll guard.
class FbChartPairView {
public:
    virtual ~FbChartPairView() = default;
    virtual ChartAxisRange Axis(int chart, FbAxis axis) const = 0;
    // Sets the maximum first, then the minimum.
    virtual void SetAxisRange(int chart, FbAxis axis, double minimum, double maximum) = 0;
    virtual void SetBottomAxisAutomatic(int chart, bool automatic) = 0;
    // Bar -1 is the horizontal bar, 0 and 1 the charts' vertical bars. Setting a bar raises its
    // Change event, which calls OnScrollBarChange.
    virtual ScrollBarValues Bar(int bar) const = 0;
    virtual void SetBarMinimum(int bar, std::int16_t minimum) = 0;
    virtual void SetBarValue(int bar, std::int16_t value) = 0;
    // The scroll guard (the page's ChartSyncBusy).
    virtual bool ScrollGuard() const = 0;
    virtual void SetScrollGuard(bool on) = 0;
};

// The bars of chart `chart` (its vertical bar and the horizontal one) from its axes.
bool SetScrollMinMax4TChart(FbChartPairView& view, int chart);
bool SetScrollValue4TChart(FbChartPairView& view, int chart);
// Chart `chart`'s axes from its vertical bar and the horizontal bar.
bool ScrollTChart(FbChartPairView& view, int chart);
bool AutoScaleForTChart(FbChartPairView& view, int chart);
// A bar's Change event: unless guarded, both charts scroll from their bars.
void OnScrollBarChange(FbChartPairView& view);
// The frequency range of chart `chart` copied to the other chart (not when the other chart's
// minimum lies above this chart's maximum), and the other chart's bars recomputed.
void CopyFrequencyRange(FbChartPairView& view, int chart);
// The range notifications of chart `chart`: A the end of a zoom rectangle (nothing for an empty
// range), B a pan with the mouse (unguarded: the bars re-scroll both charts), C the undo of a
// zoom (both charts fitted first), D a zoom with the mouse wheel.
void OnRangeNotificationA(FbChartPairView& view, int chart);
void OnRangeNotificationB(FbChartPairView& view, int chart);
void OnRangeNotificationC(FbChartPairView& view, int chart);
void OnRangeNotificationD(FbChartPairView& view, int chart);

}  // namespace twr::advgs
