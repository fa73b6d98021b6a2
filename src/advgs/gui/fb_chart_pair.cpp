#include "advgs/gui/fb_chart_pair.h"

#include <QAbstractAxis>
#include <QChart>
#include <QChartView>
#include <QPainter>
#include <QPen>
#include <cmath>

#include "advgs/gui/HeaFBSet_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_convert.h"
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

QChartView* ViewOf(const forms::ResponseChart& chart) { return qobject_cast<QChartView*>(chart.Widget()); }

QAbstractAxis* QtAxisOf(const forms::ResponseChart& chart, FbAxis axis) {
    QChartView* view = ViewOf(chart);
    if (!view) return nullptr;
    const auto axes = view->chart()->axes(axis == FbAxis::Bottom ? Qt::Horizontal : Qt::Vertical);
    return axes.isEmpty() ? nullptr : axes.first();
}

Qt::PenStyle FbPenStyle(int style) {
    switch (style) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

// Drawing over a chart that has just drawn itself, in its drawing area's pixels.
class FbChartPaintCanvas final : public FbChartCanvas {
public:
    FbChartPaintCanvas(const FbChartPair& pair, int chart, QPainter& painter)
        : pair_(pair), chart_(chart), painter_(painter), plot_(pair.PlotArea(chart)) {}

    void HideBottomAxisGrid() override {
        forms::ResponseChart& c = pair_.Chart(chart_);
        if (c.AxisGridVisible(forms::ResponseAxis::Bottom)) c.SetAxisGridVisible(forms::ResponseAxis::Bottom, false);
    }
    void BottomAxisRange(double& minimum, double& maximum) const override {
        minimum = pair_.Chart(chart_).AxisMinimum(forms::ResponseAxis::Bottom);
        maximum = pair_.Chart(chart_).AxisMaximum(forms::ResponseAxis::Bottom);
    }
    int BottomAxisPixel(double value) const override {
        return static_cast<int>(std::lround(pair_.PixelOf(chart_, value, 0.0).x()));
    }
    int BottomAxisRow() const override { return static_cast<int>(std::lround(plot_.bottom())); }
    int TopAxisRow() const override { return static_cast<int>(std::lround(plot_.top())); }
    void SetPen(int style, std::int32_t colour, int width) override {
        QPen pen(forms::ToQColor(colour), width);
        pen.setStyle(FbPenStyle(style));
        painter_.setPen(pen);
    }
    void DrawLine(int x0, int y0, int x1, int y1) override { painter_.drawLine(x0, y0, x1, y1); }

private:
    const FbChartPair& pair_;
    int chart_;
    QPainter& painter_;
    QRectF plot_;
};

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
        // Called from within the chart's paint event, so a painter may draw on its drawing area.
        chart.AfterDraw = [this, c] {
            QChartView* view = ViewOf(*charts_[static_cast<std::size_t>(c)]);
            if (!Drawn || !view) return;
            QPainter painter(view->viewport());
            FbChartPaintCanvas canvas(*this, c, painter);
            Drawn(c, canvas);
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
    // Read only for an open read-out and a curve to read: a cursor dragged over empty charts
    // has nothing to show.
    auto* readOut = dynamic_cast<HeaFBCursor_frm*>(forms::FindLoadedForm("HeaFBCursor_frm"));
    const double frequency = gain.CursorX();
    const auto position = static_cast<std::int16_t>(SelectedPosition ? SelectedPosition() : 0);
    if (!readOut || gain.Points(position).empty()) return;
    std::int32_t k = 0;
    const bool found = PointIndexOf ? PointIndexOf(k, position, frequency) : NearestPoint(gain, k, position, frequency);
    if (!found) return;
    const auto& gains = gain.Points(position);
    const auto& phases = charts_[1]->Points(position);
    const auto at = static_cast<std::size_t>(k);
    const std::array<double, 3> values{frequency, at < gains.size() ? gains[at].y : 0.0,
                                       at < phases.size() ? phases[at].y : 0.0};
    readOut->UpData(values);
    readOut->Activate();
}

void FbChartPair::Redraw(int chart) {
    if (QChartView* view = ViewOf(Chart(chart))) view->viewport()->update();
}

QRectF FbChartPair::PlotArea(int chart) const {
    QChartView* view = ViewOf(Chart(chart));
    if (!view) return {};
    return view->viewportTransform().mapRect(view->chart()->mapRectToScene(view->chart()->plotArea()));
}

QPointF FbChartPair::PixelOf(int chart, double x, double y) const {
    const forms::ResponseChart& c = Chart(chart);
    const QRectF plot = PlotArea(chart);
    auto part = [&](forms::ResponseAxis a, double v) {
        const double lo = c.AxisMinimum(a), hi = c.AxisMaximum(a);
        return hi > lo ? (v - lo) / (hi - lo) : 0.0;
    };
    return {plot.left() + part(forms::ResponseAxis::Bottom, x) * plot.width(),
            plot.bottom() - part(forms::ResponseAxis::Left, y) * plot.height()};
}

void FbChartPair::SetAxisTitle(int chart, FbAxis axis, const std::string& title) {
    QAbstractAxis* a = QtAxisOf(Chart(chart), axis);
    if (!a) return;
    QFont font = a->titleFont();
    font.setPointSize(8);
    font.setBold(false);
    a->setTitleFont(font);
    a->setTitleText(QString::fromStdString(title));
}

std::string FbChartPair::AxisTitle(int chart, FbAxis axis) const {
    QAbstractAxis* a = QtAxisOf(Chart(chart), axis);
    return a ? a->titleText().toStdString() : std::string();
}

void FbChartPair::SetChartColours(int chart, forms::VbColor panel, forms::VbColor border) {
    QChartView* view = ViewOf(Chart(chart));
    if (!view) return;
    view->chart()->setBackgroundBrush(forms::ToQColor(panel));
    view->chart()->setBackgroundPen(QPen(forms::ToQColor(border), 1));
    view->setBackgroundBrush(forms::ToQColor(panel));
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
