// The F/B tuning page's two charts (gain and phase over one frequency axis) with their scroll
// bars, kept together: a zoom, pan, undo or wheel zoom on either chart is copied to the other's
// frequency axis and the bars follow (the range notifications of chart_scroll.h), the bars scroll
// both charts unless the scroll guard is set, and a cursor moved on one chart moves the other's
// and updates the cursor read-out. The page owns the controls and the guard; this joins them.
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "advgs/wizard/chart_scroll.h"

namespace twr::forms {
class ResponseChart;
class ScrollBar;
}  // namespace twr::forms

namespace twr::advgs {

class FbChartPair final : public FbChartPairView {
public:
    // gain and phase are TChartFBtune(0) and (1); vertical[i] belongs to chart i.
    FbChartPair(std::array<forms::ResponseChart*, 2> charts, forms::ScrollBar& horizontal,
                std::array<forms::ScrollBar*, 2> vertical, bool& scrollGuard);

    // The machine position whose curves the read-out shows (the page's position choice).
    std::function<int()> SelectedPosition;
    // The point index of a frequency in chart 0's series of a position; by default the point
    // whose x value is nearest.
    std::function<bool(std::int32_t& index, std::int16_t position, double frequency)> PointIndexOf;
    // A chart has drawn itself (the page draws its fixed frequency grid over it).
    std::function<void(int chart)> Drawn;

    // Mouse zoom for one chart: a dotted black rectangle, the hand pointer.
    bool SetTchartZoom(int chart);
    // The cursor of `chart` copied to the other chart, and the read-out updated while chart 0's
    // cursor is on.
    void CopyCursor(int chart);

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
    std::array<forms::ResponseChart*, 2> charts_;
    forms::ScrollBar& horizontal_;
    std::array<forms::ScrollBar*, 2> vertical_;
    bool& guard_;
};

}  // namespace twr::advgs
