// The chart control: point series drawn with one painter into an image kept between paints.
#include "platform/forms/chart.h"

#include <QCursor>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"

namespace twr::forms {

namespace {

// Room for the axis texts left of and below the plot area, in pixels.
constexpr int kChartLeftMargin = 56;
constexpr int kChartBottomMargin = 26;
constexpr int kChartTopMargin = 10;
constexpr int kChartRightMargin = 12;
constexpr int kChartTicks = 5;

struct ChartAxis {
    double low = 0.0;
    double high = 1.0;
};

// The axis over the values, widened by a twentieth on each side; a single value gets +-1.
ChartAxis ChartAxisOver(double low, double high) {
    if (!(low <= high)) return {};
    if (low == high) return {low - 1.0, high + 1.0};
    const double margin = (high - low) / 20;
    return {low - margin, high + margin};
}

bool ChartPointShown(const ChartPointSeries& s) { return s.PointerStyle != kPointerNone; }

// Two series look alike when one pen and one brush draw both.
bool SameChartLook(const ChartPointSeries& a, const ChartPointSeries& b) {
    return a.Color == b.Color && a.PointerStyle == b.PointerStyle && a.PointerWidth == b.PointerWidth &&
           a.PointerHeight == b.PointerHeight && a.OutlineWidth == b.OutlineWidth && a.OutlineColor == b.OutlineColor;
}

}  // namespace

struct Chart::State {
    std::vector<ChartPointSeries> series;
    QImage image;
    ChartAxis x, y;
    QRectF plot;
    // Reused by the drawing of one look.
    std::vector<QLineF> lines;
    std::vector<QRectF> boxes;
};

class ChartWidget : public QWidget {
public:
    explicit ChartWidget(Chart& chart) : chart_(chart) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, chart_.Image());
    }
    void resizeEvent(QResizeEvent*) override { chart_.Refresh(); }
    void mouseMoveEvent(QMouseEvent* e) override {
        const int k = chart_.SeriesAtPixel(e->position().x(), e->position().y());
        const bool hand = k >= 0 && chart_.PointSeries(k).Cursor == kChartCursorHandPoint;
        if (hand)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    void mousePressEvent(QMouseEvent* e) override {
        const int k = chart_.SeriesAtPixel(e->position().x(), e->position().y());
        if (k < 0 || !chart_.ClickSeries) return;
        int button = 0;
        if (e->button() == Qt::LeftButton) button = 1;
        if (e->button() == Qt::RightButton) button = 2;
        if (e->button() == Qt::MiddleButton) button = 4;
        int shift = 0;
        if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
        if (e->modifiers() & Qt::ControlModifier) shift |= 2;
        if (e->modifiers() & Qt::AltModifier) shift |= 4;
        chart_.ClickSeries(k, 0, button, shift, static_cast<int>(e->position().x()),
                           static_cast<int>(e->position().y()));
    }

private:
    Chart& chart_;
};

Chart::Chart(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Chart"), s_(std::make_unique<State>()) {
    auto* widget = new ChartWidget(*this);
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    Attach(widget, container);
    Refresh();
}

Chart::~Chart() { DestroyWidget(); }

int Chart::AddPointSeries() {
    s_->series.emplace_back();
    return static_cast<int>(s_->series.size()) - 1;
}

void Chart::RemoveAllSeries() { s_->series.clear(); }
int Chart::SeriesCount() const { return static_cast<int>(s_->series.size()); }

ChartPointSeries& Chart::PointSeries(int index) {
    if (index < 0 || index >= SeriesCount()) vb::RaiseVbError(vb::VbErrSubscript);
    return s_->series[static_cast<std::size_t>(index)];
}

const ChartPointSeries& Chart::PointSeries(int index) const { return const_cast<Chart*>(this)->PointSeries(index); }

const QImage& Chart::Image() const { return s_->image; }

double Chart::AxisMinimumX() const { return s_->x.low; }
double Chart::AxisMaximumX() const { return s_->x.high; }
double Chart::AxisMinimumY() const { return s_->y.low; }
double Chart::AxisMaximumY() const { return s_->y.high; }

void Chart::Moved() { Refresh(); }

QPointF Chart::PixelOf(double x, double y) const {
    const QRectF& p = s_->plot;
    const double fx = (x - s_->x.low) / (s_->x.high - s_->x.low);
    const double fy = (y - s_->y.low) / (s_->y.high - s_->y.low);
    return {p.left() + fx * p.width(), p.bottom() - fy * p.height()};
}

int Chart::SeriesAtPixel(double px, double py) const {
    for (int k = SeriesCount() - 1; k >= 0; --k) {
        const ChartPointSeries& s = s_->series[static_cast<std::size_t>(k)];
        if (!ChartPointShown(s)) continue;
        for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
            const QPointF c = PixelOf(s.X[i], s.Y[i]);
            if (std::abs(px - c.x()) <= s.PointerWidth && std::abs(py - c.y()) <= s.PointerHeight) return k;
        }
    }
    return -1;
}

void Chart::Refresh() {
    State& st = *s_;
    QWidget* w = Widget();
    const QSize size = w ? w->size() : QSize();
    if (size.isEmpty()) {
        st.image = QImage();
        return;
    }
    if (st.image.size() != size) st.image = QImage(size, QImage::Format_RGB32);
    // The axes over the points that show.
    double lowX = std::numeric_limits<double>::infinity(), highX = -lowX, lowY = lowX, highY = -lowX;
    for (const ChartPointSeries& s : st.series) {
        if (!ChartPointShown(s)) continue;
        for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
            if (!std::isfinite(s.X[i]) || !std::isfinite(s.Y[i])) continue;
            lowX = std::min(lowX, s.X[i]);
            highX = std::max(highX, s.X[i]);
            lowY = std::min(lowY, s.Y[i]);
            highY = std::max(highY, s.Y[i]);
        }
    }
    st.x = ChartAxisOver(lowX, highX);
    st.y = ChartAxisOver(lowY, highY);
    st.plot =
        QRectF(kChartLeftMargin, kChartTopMargin, std::max(1, size.width() - kChartLeftMargin - kChartRightMargin),
               std::max(1, size.height() - kChartTopMargin - kChartBottomMargin));

    QPainter painter(&st.image);
    painter.fillRect(st.image.rect(), Qt::white);
    painter.setFont(w->font());
    // Frame, grid and axis texts.
    painter.setPen(QColor(220, 220, 220));
    for (int t = 1; t < kChartTicks; ++t) {
        const double fx = st.plot.left() + st.plot.width() * t / kChartTicks;
        const double fy = st.plot.top() + st.plot.height() * t / kChartTicks;
        painter.drawLine(QLineF(fx, st.plot.top(), fx, st.plot.bottom()));
        painter.drawLine(QLineF(st.plot.left(), fy, st.plot.right(), fy));
    }
    painter.setPen(Qt::black);
    painter.drawRect(st.plot);
    for (int t = 0; t <= kChartTicks; ++t) {
        const double vx = st.x.low + (st.x.high - st.x.low) * t / kChartTicks;
        const double vy = st.y.low + (st.y.high - st.y.low) * t / kChartTicks;
        const double px = st.plot.left() + st.plot.width() * t / kChartTicks;
        const double py = st.plot.bottom() - st.plot.height() * t / kChartTicks;
        painter.drawText(QRectF(px - 40, st.plot.bottom() + 3, 80, kChartBottomMargin - 4),
                         Qt::AlignHCenter | Qt::AlignTop, ToQ(vb::Format(vx, "0.###")));
        painter.drawText(QRectF(0, py - 8, kChartLeftMargin - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         ToQ(vb::Format(vy, "0.###")));
    }
    // The series in their order, one pen and brush for each run of series that look alike.
    painter.setClipRect(st.plot.adjusted(-6, -6, 6, 6));
    painter.setRenderHint(QPainter::Antialiasing, false);
    std::size_t k = 0;
    while (k < st.series.size()) {
        const ChartPointSeries& look = st.series[k];
        std::size_t end = k + 1;
        while (end < st.series.size() && SameChartLook(look, st.series[end])) ++end;
        if (ChartPointShown(look)) {
            st.lines.clear();
            st.boxes.clear();
            for (std::size_t s = k; s < end; ++s) {
                const ChartPointSeries& series = st.series[s];
                for (std::size_t i = 0; i < series.X.size() && i < series.Y.size(); ++i) {
                    const QPointF c = PixelOf(series.X[i], series.Y[i]);
                    const double hw = look.PointerWidth, hh = look.PointerHeight;
                    if (look.PointerStyle == kPointerDiagonalCross) {
                        st.lines.emplace_back(c.x() - hw, c.y() - hh, c.x() + hw, c.y() + hh);
                        st.lines.emplace_back(c.x() - hw, c.y() + hh, c.x() + hw, c.y() - hh);
                    } else {
                        st.boxes.emplace_back(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh);
                    }
                }
            }
            const QColor color = ToQColor(look.Color);
            if (look.PointerStyle == kPointerDiagonalCross) {
                QPen pen(look.OutlineWidth > 0 ? ToQColor(look.OutlineColor) : color);
                pen.setWidth(std::max(1, look.OutlineWidth));
                painter.setPen(pen);
                painter.drawLines(st.lines.data(), static_cast<int>(st.lines.size()));
            } else {
                painter.setPen(look.OutlineWidth > 0 ? QPen(ToQColor(look.OutlineColor), look.OutlineWidth)
                                                     : QPen(color));
                painter.setBrush(color);
                if (look.PointerStyle == kPointerCircle) {
                    for (const QRectF& b : st.boxes) painter.drawEllipse(b);
                } else {
                    painter.drawRects(st.boxes.data(), static_cast<int>(st.boxes.size()));
                }
            }
        }
        k = end;
    }
    painter.end();
    w->update();
}

}  // namespace twr::forms
