// The F/B tuning page's two charts (gain and phase over one frequency axis) with their scroll
// bars, kept together: a zoom, pan, undo or wheel zoom on either chart is copied to the other's
// frequency axis and the bars follow (the range notifications of chart_scroll.h), the bars scroll
// both charts unless the scroll guard is set, and a cursor moved on one chart moves the other's
// and updates the cursor read-out. After every redraw of a chart the page may draw over it
// through an FbChartCanvas (the reference lines). The page owns the controls and the guard; this
// joins them. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "advgs/wizard/chart_scroll.h"
#include "advgs/wizard/fb_page.h"
#include "platform/forms/twips.h"

class QPointF;
class QRectF;

namespace twr::forms {
class Chart;
class ScrollBar;
}  // namespace twr::forms

namespace twr::advgs {

class FbChartPair final : public FbChartPairView {
public:
    // gain and phase are TChartFBtune(0) and (1); vertical[i] belongs to chart i.
    FbChartPair(std::array<forms::Chart*, 2> charts, forms::ScrollBar& horizontal,
                std::array<forms::ScrollBar*, 2> vertical, bool& scrollGuard);

    // The machine position whose curves the read-out shows (the page's position choice).
    std::function<int()> SelectedPosition;
    // The point index of a frequency in chart 0's series of a position; by default the point
    // whose x value is nearest.
    std::function<bool(std::int32_t& index, std::int16_t position, double frequency)> PointIndexOf;
    // A chart has drawn itself: what the page draws on `canvas` now lies over the curves (its
    // fixed frequency grid).
    std::function<void(int chart, FbChartCanvas& canvas)> Drawn;

    // Mouse zoom for one chart: a dotted black rectangle, the hand pointer.
    bool SetTchartZoom(int chart);
    // The cursor of `chart` copied to the other chart, and the read-out updated while chart 0's
    // cursor is on.
    void CopyCursor(int chart);
    // Asks for a redraw of `chart` (and so for Drawn).
    void Redraw(int chart);

    forms::Chart& Chart(int chart) const { return *charts_[static_cast<std::size_t>(chart)]; }
    // The pixel of a value pair on the chart's plot (its drawing area's coordinates), from the
    // axes' current ranges; the plot area in the same coordinates.
    QPointF PixelOf(int chart, double x, double y) const;
    QRectF PlotArea(int chart) const;
    // An axis' title, and the chart's colours: the panel (the plot on the same ground) and the
    // line around the chart.
    void SetAxisTitle(int chart, FbAxis axis, const std::string& title);
    std::string AxisTitle(int chart, FbAxis axis) const;
    void SetChartColours(int chart, forms::VbColor panel, forms::VbColor border);

    ChartAxisRange Axis(int chart, FbAxis axis) const override;
    void SetAxisRange(int chart, FbAxis axis, double minimum, double maximum) override;
    void SetBottomAxisAutomatic(int chart, bool automatic) override;
    ScrollBarValues Bar(int bar) const override;
    void SetBarMinimum(int bar, std::int16_t minimum) override;
    void SetBarValue(int bar, std::int16_t value) override;
    bool ScrollGuard() const override { return guard_; }
    void SetScrollGuard(bool on) override { guard_ = on; }

private:
    forms::ScrollBar& BarOf(int bar) const;
    std::array<forms::Chart*, 2> charts_;
    forms::ScrollBar& horizontal_;
    std::array<forms::ScrollBar*, 2> vertical_;
    bool& guard_;
};

}  // namespace twr::advgs
