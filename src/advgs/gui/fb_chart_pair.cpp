/*
 * Links two charts and three scroll bars by installing callbacks on them in the constructor. Range
 * events of the charts go to the OnRangeNotification routines and bar changes to
 * OnScrollBarChange; each is handed this object and works on the controls through its view
 * methods. Cursor moves are handled here: CopyCursor aligns the other chart, turns the frequency
 * into a point index and passes the values to an open read-out. The callbacks hold `this`, so the
 * pair must stay alive at its address for as long as the controls can raise events.
 */
#include "advgs/gui/fb_chart_pair.h"

#include <QPointF>
#include <QRectF>
#include <cmath>
#include <vector>

#include "advgs/gui/HeaFBSet_frm.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::advgs {

namespace fb_chart_pair {

forms::ChartAxis ChartAxisOf(FbAxis axis) {
    return axis == FbAxis::Bottom ? forms::ChartAxis::Bottom : forms::ChartAxis::Left;
}

// Linear scan, so x need not be sorted. Distance is measured in plain x units, not in decades, and
// the strict comparison keeps the first of two equally near points: with x = 10, 20, 40 and
// frequency 30, both 20 and 40 are 10 away and index 1 is returned. An empty series returns false
// and leaves index untouched.
bool NearestPoint(const forms::Chart& chart, std::int32_t& index, std::int16_t position, double frequency) {
    if (chart.PointCount(position) == 0) return false;
    const std::vector<double>& x = chart.Series(position).X;
    std::size_t best = 0;
    for (std::size_t k = 1; k < x.size(); ++k)
        if (std::abs(x[k] - frequency) < std::abs(x[best] - frequency)) best = k;
    index = static_cast<std::int32_t>(best);
    return true;
}

// Drawing over a chart that has just drawn itself, on its canvas in its pixels.
class FbChartPaintCanvas final : public FbChartCanvas {
public:
    // The plot area is taken once, here, so a canvas fits only the draw it was made for; the
    // AfterDraw handler makes a new one each time.
    explicit FbChartPaintCanvas(forms::Chart& chart) : chart_(chart), plot_(chart.PlotArea()) {}

    void HideBottomAxisGrid() override { chart_.SetAxisGridVisible(forms::ChartAxis::Bottom, false); }
    void BottomAxisRange(double& minimum, double& maximum) const override {
        minimum = chart_.AxisMinimum(forms::ChartAxis::Bottom);
        maximum = chart_.AxisMaximum(forms::ChartAxis::Bottom);
    }
    int BottomAxisPixel(double value) const override {
        // Only the x half of the pixel is used; the 0.0 is a filler for y.
        return static_cast<int>(std::lround(chart_.PixelOf(value, 0.0).x()));
    }
    int BottomAxisRow() const override { return static_cast<int>(std::lround(plot_.bottom())); }
    int TopAxisRow() const override { return static_cast<int>(std::lround(plot_.top())); }
    void SetPen(int style, std::int32_t colour, int width) override { chart_.SetCanvasPen(style, colour, width); }
    void DrawLine(int x0, int y0, int x1, int y1) override { chart_.CanvasLine(x0, y0, x1, y1); }

private:
    forms::Chart& chart_;
    QRectF plot_;
};

}  // namespace fb_chart_pair

using namespace fb_chart_pair;

FbChartPair::FbChartPair(std::array<forms::Chart*, 2> charts, forms::ScrollBar& horizontal,
                         std::array<forms::ScrollBar*, 2> vertical, bool& scrollGuard)
    : charts_(charts), horizontal_(horizontal), vertical_(vertical), guard_(scrollGuard) {
    for (int c = 0; c < 2; ++c) {
        forms::Chart& chart = *charts_[static_cast<std::size_t>(c)];
        chart.Zoomed = [this, c] { OnRangeNotificationA(*this, c); };
        chart.Scrolled = [this, c] { OnRangeNotificationB(*this, c); };
        chart.ZoomUndone = [this, c] { OnRangeNotificationC(*this, c); };
        chart.WheelZoomed = [this, c] { OnRangeNotificationD(*this, c); };
        chart.CursorMoved = [this, c] { CopyCursor(c); };
        chart.AfterDraw = [this, c] {
            // Tested at each draw, so the page may assign Drawn after construction. The canvas is
            // a local object and must not be kept beyond the call.
            if (!Drawn) return;
            FbChartPaintCanvas canvas(Chart(c));
            Drawn(c, canvas);
        };
        vertical_[static_cast<std::size_t>(c)]->Change = [this] { OnScrollBarChange(*this); };
    }
    horizontal_.Change = [this] { OnScrollBarChange(*this); };
}

bool FbChartPair::SetTchartZoom(int chart) {
    forms::Chart& c = *charts_[static_cast<std::size_t>(chart)];
    c.SetZoomEnabled(true);
    c.SetZoomPen(forms::vbBlack, forms::kChartPenDot);
    c.SetMousePointer(forms::kChartCursorHandPoint);
    return true;
}

void FbChartPair::CopyCursor(int chart) {
    forms::Chart& mine = *charts_[static_cast<std::size_t>(chart)];
    // Comes before the early returns, so the cursors stay aligned even without a read-out. It must
    // also precede the frequency read below, which is taken from chart 0 even when chart 1 was the
    // one moved.
    charts_[static_cast<std::size_t>(chart == 0 ? 1 : 0)]->SetCursorX(mine.CursorX());
    forms::Chart& gain = *charts_[0];
    if (!gain.CursorActive()) return;
    // Read only for an open read-out and a curve to read: a cursor dragged over empty charts
    // has nothing to show.
    auto* readOut = dynamic_cast<HeaFBCursor_frm*>(forms::FindLoadedForm("HeaFBCursor_frm"));
    const double frequency = gain.CursorX();
    const auto position = static_cast<std::int16_t>(SelectedPosition ? SelectedPosition() : 0);
    if (!readOut || gain.PointCount(position) == 0) return;
    std::int32_t k = 0;
    const bool found = PointIndexOf ? PointIndexOf(k, position, frequency) : NearestPoint(gain, k, position, frequency);
    if (!found) return;
    // The values of the point in each chart's series of the position (0 where it has none).
    auto valueAt = [k, position](const forms::Chart& c) {
        // The index was found on chart 0, and chart 1 may hold fewer points: index 5 with 8 gain
        // points and 4 phase points gives a phase of 0.
        return k >= 0 && k < c.PointCount(position) ? c.Series(position).Y[static_cast<std::size_t>(k)] : 0.0;
    };
    // The frequency is the cursor's own, while the values belong to the point found: with the
    // nearest-point search, a cursor at 30 next to a point at 20 shows 30 with the values measured
    // at 20.
    const std::array<double, 3> values{frequency, valueAt(gain), valueAt(*charts_[1])};
    readOut->UpData(values);
    readOut->Activate();
}

void FbChartPair::Redraw(int chart) { Chart(chart).Refresh(); }

QRectF FbChartPair::PlotArea(int chart) const { return Chart(chart).PlotArea(); }

QPointF FbChartPair::PixelOf(int chart, double x, double y) const { return Chart(chart).PixelOf(x, y); }

void FbChartPair::SetAxisTitle(int chart, FbAxis axis, const std::string& title) {
    Chart(chart).SetAxisTitle(ChartAxisOf(axis), title);
}

std::string FbChartPair::AxisTitle(int chart, FbAxis axis) const { return Chart(chart).AxisTitle(ChartAxisOf(axis)); }

void FbChartPair::SetChartColours(int chart, forms::VbColor panel, forms::VbColor border) {
    forms::Chart& c = Chart(chart);
    c.SetBackColor(panel);
    c.SetPlotBackColor(panel);
    c.SetBorderColor(border);
}

ChartAxisRange FbChartPair::Axis(int chart, FbAxis axis) const {
    const forms::Chart& c = *charts_[static_cast<std::size_t>(chart)];
    const forms::ChartAxis a = ChartAxisOf(axis);
    return {c.AxisMinimum(a), c.AxisMaximum(a), c.SeriesMinimum(a), c.SeriesMaximum(a), c.AxisLogarithmic(a)};
}

void FbChartPair::SetAxisRange(int chart, FbAxis axis, double minimum, double maximum) {
    charts_[static_cast<std::size_t>(chart)]->SetAxisRange(ChartAxisOf(axis), minimum, maximum);
}

void FbChartPair::SetBottomAxisAutomatic(int chart, bool automatic) {
    charts_[static_cast<std::size_t>(chart)]->SetAxisAutomatic(forms::ChartAxis::Bottom, automatic);
}

// A negative bar number means the shared horizontal bar; 0 and 1 mean the vertical bar of that
// chart and are used unchecked.
forms::ScrollBar& FbChartPair::BarOf(int bar) const {
    return bar < 0 ? horizontal_ : *vertical_[static_cast<std::size_t>(bar)];
}

// The values are narrowed to 16 bits, so a bar's limits have to stay within 32767.
ScrollBarValues FbChartPair::Bar(int bar) const {
    const forms::ScrollBar& b = BarOf(bar);
    return {static_cast<std::int16_t>(b.Min()), static_cast<std::int16_t>(b.Max()),
            static_cast<std::int16_t>(b.Value())};
}

void FbChartPair::SetBarMinimum(int bar, std::int16_t minimum) { BarOf(bar).SetMin(minimum); }
void FbChartPair::SetBarValue(int bar, std::int16_t value) { BarOf(bar).SetValue(value); }

}  // namespace twr::advgs
