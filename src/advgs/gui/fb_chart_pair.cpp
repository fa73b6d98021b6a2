#include "advgs/gui/fb_chart_pair.h"

#include <cmath>

#include "advgs/gui/HeaFBSet_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/response_chart.h"

namespace twr::advgs {

namespace fb_chart_pair {

forms::ResponseAxis ChartAxisOf(FbAxis axis) {
    return axis == FbAxis::Bottom ? forms::ResponseAxis::Bottom : forms::ResponseAxis::Left;
}

bool NearestPoint(const forms::ResponseChart& chart, std::int32_t& index, std::int16_t position, double frequency) {
    const auto& points = chart.Points(position);
    if (points.empty()) return false;
    std::size_t best = 0;
    for (std::size_t k = 1; k < points.size(); ++k)
        if (std::abs(points[k].x - frequency) < std::abs(points[best].x - frequency)) best = k;
    index = static_cast<std::int32_t>(best);
    return true;
}

}  // namespace fb_chart_pair

using namespace fb_chart_pair;

FbChartPair::FbChartPair(std::array<forms::ResponseChart*, 2> charts, forms::ScrollBar& horizontal,
                         std::array<forms::ScrollBar*, 2> vertical, bool& scrollGuard)
    : charts_(charts), horizontal_(horizontal), vertical_(vertical), guard_(scrollGuard) {
    for (int c = 0; c < 2; ++c) {
        forms::ResponseChart& chart = *charts_[static_cast<std::size_t>(c)];
        chart.Zoomed = [this, c] { OnRangeNotificationA(*this, c); };
        chart.Scrolled = [this, c] { OnRangeNotificationB(*this, c); };
        chart.ZoomUndone = [this, c] { OnRangeNotificationC(*this, c); };
        chart.WheelZoomed = [this, c] { OnRangeNotificationD(*this, c); };
        chart.CursorMoved = [this, c] { CopyCursor(c); };
        chart.AfterDraw = [this, c] {
            if (Drawn) Drawn(c);
        };
        vertical_[static_cast<std::size_t>(c)]->Change = [this] { OnScrollBarChange(*this); };
    }
    horizontal_.Change = [this] { OnScrollBarChange(*this); };
}

bool FbChartPair::SetTchartZoom(int chart) {
    forms::ResponseChart& c = *charts_[static_cast<std::size_t>(chart)];
    c.SetZoomEnabled(true);
    c.SetZoomPen(forms::vbBlack, forms::responsePenDot);
    c.SetMousePointer(forms::responsePointerHand);
    return true;
}

void FbChartPair::CopyCursor(int chart) {
    forms::ResponseChart& mine = *charts_[static_cast<std::size_t>(chart)];
    charts_[static_cast<std::size_t>(chart == 0 ? 1 : 0)]->SetCursorX(mine.CursorX());
    forms::ResponseChart& gain = *charts_[0];
    if (!gain.CursorActive()) return;
    const double frequency = gain.CursorX();
    const auto position = static_cast<std::int16_t>(SelectedPosition ? SelectedPosition() : 0);
    std::int32_t k = 0;
    const bool found = PointIndexOf ? PointIndexOf(k, position, frequency) : NearestPoint(gain, k, position, frequency);
    if (!found) return;
    const auto& gains = gain.Points(position);
    const auto& phases = charts_[1]->Points(position);
    const auto at = static_cast<std::size_t>(k);
    const std::array<double, 3> values{frequency, at < gains.size() ? gains[at].y : 0.0,
                                       at < phases.size() ? phases[at].y : 0.0};
    if (auto* readOut = dynamic_cast<HeaFBCursor_frm*>(forms::FindLoadedForm("HeaFBCursor_frm"))) {
        readOut->UpData(values);
        readOut->Activate();
    }
}

ChartAxisRange FbChartPair::Axis(int chart, FbAxis axis) const {
    const forms::ResponseChart& c = *charts_[static_cast<std::size_t>(chart)];
    const forms::ResponseAxis a = ChartAxisOf(axis);
    return {c.AxisMinimum(a), c.AxisMaximum(a), c.SeriesMinimum(a), c.SeriesMaximum(a)};
}

void FbChartPair::SetAxisRange(int chart, FbAxis axis, double minimum, double maximum) {
    charts_[static_cast<std::size_t>(chart)]->SetAxisRange(ChartAxisOf(axis), minimum, maximum);
}

void FbChartPair::SetBottomAxisAutomatic(int chart, bool automatic) {
    charts_[static_cast<std::size_t>(chart)]->SetAxisAutomatic(forms::ResponseAxis::Bottom, automatic);
}

forms::ScrollBar& FbChartPair::BarOf(int bar) const {
    return bar < 0 ? horizontal_ : *vertical_[static_cast<std::size_t>(bar)];
}

ScrollBarValues FbChartPair::Bar(int bar) const {
    const forms::ScrollBar& b = BarOf(bar);
    return {static_cast<std::int16_t>(b.Min()), static_cast<std::int16_t>(b.Max()),
            static_cast<std::int16_t>(b.Value())};
}

void FbChartPair::SetBarMinimum(int bar, std::int16_t minimum) { BarOf(bar).SetMin(minimum); }
void FbChartPair::SetBarValue(int bar, std::int16_t value) { BarOf(bar).SetValue(value); }

}  // namespace twr::advgs
