// The chart control: its series drawn with one painter into an image kept between paints; the
// cursor line and the zoom rectangle drawn over that image when the widget paints.
#include "platform/forms/chart.h"

#include <QCursor>
#include <QFontMetrics>
#include <QImage>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"

namespace twr::forms {

namespace chart_draw {

constexpr int kLabelPoints = 8;
constexpr int kTitlePoints = 8;
constexpr int kTopMargin = 10;
constexpr int kRightMargin = 12;
// About this many grid steps along an axis.
constexpr int kWantedSteps = 5;
// The wheel's zoom factor per notch.
constexpr double kWheelFactor = 1.25;

// Colours a series starts with, in turn.
constexpr VbColor kStartColours[] = {RGB(255, 0, 0),     RGB(0, 128, 0),     RGB(255, 255, 0), RGB(0, 0, 255),
                                     RGB(255, 255, 255), RGB(128, 128, 128), RGB(255, 0, 255), RGB(255, 128, 0)};

// A style code other than dash and dot draws solid.
Qt::PenStyle PenStyleOf(int style) {
    switch (style) {
    case kChartPenDash: return Qt::DashLine;
    case kChartPenDot: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

// The two ends of an axis' values. The default 0 .. 1 is also what a linear axis without data
// shows.
struct Range {
    double low = 0.0;
    double high = 1.0;
};

// A range that can be drawn: a set range that is empty, reversed or not finite is drawn as the
// range it stands for (flat: +-1, reversed: turned round, not finite: 0 .. 1).
Range Drawable(Range r) {
    if (!std::isfinite(r.low) || !std::isfinite(r.high)) return {};
    if (r.low > r.high) std::swap(r.low, r.high);
    if (r.low == r.high) return {r.low - 1.0, r.high + 1.0};
    // Two finite ends can lie too far apart for a double: -1e308 .. 1e308 has an infinite span,
    // from which no pixel could be computed.
    if (!std::isfinite(r.high - r.low)) return {};
    return r;
}

// Whether a series takes part in the drawing and the automatic ranges.
bool Shows(const ChartSeries& s) { return s.Kind == ChartSeriesKind::Line || s.PointerStyle != kPointerNone; }
bool HasPointers(const ChartSeries& s) { return s.PointerStyle != kPointerNone; }

// Two point series look alike when one pen and one brush draw both.
bool SameLook(const ChartSeries& a, const ChartSeries& b) {
    // Only b's point colours are tested, because Draw starts a run only from a series that has
    // none.
    return a.Kind == ChartSeriesKind::Point && b.Kind == ChartSeriesKind::Point && b.PointColors.empty() &&
           a.Color == b.Color && a.PointerStyle == b.PointerStyle && a.PointerWidth == b.PointerWidth &&
           a.PointerHeight == b.PointerHeight && a.OutlineWidth == b.OutlineWidth && a.OutlineColor == b.OutlineColor;
}

// A grid step of 1, 2 or 5 times a power of ten giving about kWantedSteps steps over the range.
double NiceStep(double span) {
    // The negated test also catches NaN. The step of 1 keeps the callers from dividing by zero.
    if (!(span > 0) || !std::isfinite(span)) return 1.0;
    const double raw = span / kWantedSteps;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double f = raw / power;
    // Over 0 .. 37 raw is 7.4 and power 1, so f is 7.4 and the step 5. Over 0 .. 40 f is 8 and the
    // step becomes 10.
    const double nice = f < 1.5 ? 1.0 : f < 3.5 ? 2.0 : f < 7.5 ? 5.0 : 10.0;
    return nice * power;
}

// The values of the grid lines and labels within the range.
std::vector<double> TicksOf(const Range& r) {
    std::vector<double> ticks;
    const double step = NiceStep(r.high - r.low);
    // Lines are counted in whole steps and multiplied out, so rounding errors do not add up. Over
    // 3 .. 17 the step is 2 and first is 2, giving 4, 6 .. 16. The 1e-9 keeps a line that falls on
    // the low end but comes out a hair above it.
    const double first = std::ceil(r.low / step - 1e-9);
    // The limit of 100 also ends the loop where k is so large that k + 1 rounds back to k, as on a
    // narrow range far from zero.
    for (double k = first; ticks.size() < 100; k += 1.0) {
        double v = k * step;
        if (v > r.high + step * 1e-9) break;
        // ceil gives -0.0 when the low end lies less than a step under zero: over -1 .. 9 the step
        // is 2 and first is -0.0. This makes it a plain 0 before it becomes text.
        if (std::abs(v) < step * 1e-9) v = 0.0;
        ticks.push_back(v);
    }
    return ticks;
}

// The grid of a logarithmic axis over a positive range: 1, 2 and 5 times each power of ten, the
// powers alone over more than five decades, even steps within less than one decade.
std::vector<double> LogTicksOf(const Range& r) {
    const double decades = std::log10(r.high) - std::log10(r.low);
    // Within a decade the 1-2-5 pattern would leave three lines at most. The negated test sends
    // NaN to the even steps too.
    if (!(decades >= 1.0)) return TicksOf(r);
    constexpr double kOneTwoFive[] = {1.0, 2.0, 5.0};
    const bool powersOnly = decades > 5.0;
    std::vector<double> ticks;
    // Over 3 .. 400 e starts at 0 and the lines are 5, 10, 20, 50, 100 and 200; 1 and 2 lie under
    // the range and 500 above it. The factors of 1e-9 keep a power that rounding has put just
    // outside an end.
    for (double e = std::floor(std::log10(r.low)); ticks.size() < 100; e += 1.0) {
        const double power = std::pow(10.0, e);
        if (power > r.high * (1 + 1e-9)) break;
        for (double m : kOneTwoFive) {
            if (powersOnly && m != 1.0) continue;
            const double v = m * power;
            if (v >= r.low * (1 - 1e-9) && v <= r.high * (1 + 1e-9)) ticks.push_back(v);
        }
    }
    return ticks;
}

// Gives one text per tick in the same order, since Draw takes both by one index. On a logarithmic
// axis 0.00001 reads "1e-05".
std::vector<QString> TickTexts(const std::vector<double>& ticks, bool logarithmic) {
    std::vector<QString> texts;
    texts.reserve(ticks.size());
    for (double v : ticks) {
        // Decades below a thousandth would all read "0" in the plain form.
        if (logarithmic && v < 0.001)
            texts.push_back(QString::number(v, 'g', 3));
        else {
            // A whole number reads without the separator the format leaves behind ("10", not "10.").
            QString text = ToQ(vb::Format(v, "0.###"));
            if (text.endsWith('.') || text.endsWith(',')) text.chop(1);
            texts.push_back(text);
        }
    }
    return texts;
}

QFont FontOfSize(const QFont& base, int points) {
    QFont f = base;
    // Qt accepts only point sizes above 0.
    f.setPointSize(std::max(points, 1));
    return f;
}

// The part of a segment inside the rectangle (Liang-Barsky); false when none is.
bool ClipSegment(const QRectF& r, QPointF& a, QPointF& b) {
    // t0 and t1 bound the part that is kept, as fractions of the way from a to b. At each side a
    // negative p means the segment comes in across it and raises t0, a positive p that it goes out
    // and lowers t1. From x = -5 to 15 over a rectangle of 0 .. 10, t0 becomes 0.25 and t1 0.75.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0) {
            // The segment runs parallel to this side: it lies wholly beyond it, or the side does
            // not cut it.
            if (q[i] < 0.0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1) return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0) return false;
            t1 = std::min(t1, t);
        }
    }
    // Both new ends are measured from the old a, so it is kept before a is overwritten.
    const QPointF from = a;
    a = from + QPointF(dx, dy) * t0;
    b = from + QPointF(dx, dy) * t1;
    return true;
}

}  // namespace chart_draw

using chart_draw::Range;

// The records behind the public members, and the result of the last drawing. Setters change the
// records and mark the image as behind; Draw then writes image, plot, drawn and drawnLog together.
// Pixel lookups use plot, drawn and drawnLog, so they agree with the picture on screen, while
// Shown works from the records as they are now.
struct Chart::State {
    struct Axis {
        // While set, the range follows the data and min and max are not read.
        bool automatic = true;
        double min = 0.0, max = 1.0;  // the set range
        int labelSize = chart_draw::kLabelPoints;
        bool grid = true;
        int gridStyle = kChartPenSolid;
        std::string title;
        bool log = false;
    };
    std::vector<ChartSeries> series;
    // Removing series does not lower it, so a series added after a removal still takes the next
    // colour in turn.
    int added = 0;  // series added so far, for their starting colours
    // Index 0 is the bottom axis and 1 the left one; drawn, drawnLog, before and the loops over a
    // use the same order.
    Axis axes[2];
    VbColor back = vbWhite;
    VbColor plotBack = vbWhite;
    bool border = false;
    VbColor borderColor = vbBlack;
    bool legend = false;
    int pointer = kChartCursorDefault;

    // The drawing: the image, whether it is behind the records, and the frame it was drawn in.
    QImage image;
    bool dirty = true;
    // Drawing (to the end of AfterDraw): no drawing starts again. Painting: the widget paints
    // what is drawn now, so nothing asks it to paint again.
    bool drawing = false;
    bool painting = false;
    QRectF plot;
    // The ranges the last drawing used. They can differ from the set ones: a linear axis set to 5
    // .. 1 is drawn as 1 .. 5.
    Range drawn[2];
    bool drawnLog[2] = {false, false};
    QPen canvasPen{Qt::black};
    // Reused by the drawing.
    std::vector<QLineF> lines;
    // Both lists are cleared before use but keep their storage, so redrawing many points need not
    // allocate afresh.
    std::vector<QRectF> boxes;

    // The mouse.
    bool zoom = false;
    bool pan = false;
    VbColor zoomColor = vbBlack;
    int zoomStyle = kChartPenSolid;
    // A zoom rectangle is being drawn out from dragFrom to dragTo, in widget pixels.
    bool dragging = false;
    QPointF dragFrom, dragTo;
    bool panning = false;
    QPointF panFrom;
    // Set while before and beforeAutomatic hold the ranges UndoZoom goes back to.
    bool zoomed = false;
    Range before[2];
    bool beforeAutomatic[2] = {true, true};
    bool cursorActive = false;
    // An axis value, not a pixel, so the line stays at its value when the view moves or the widget
    // changes size.
    double cursorX = 0.0;
    bool draggingCursor = false;

    Axis& Of(ChartAxis a) { return axes[a == ChartAxis::Bottom ? 0 : 1]; }
    const Axis& Of(ChartAxis a) const { return axes[a == ChartAxis::Bottom ? 0 : 1]; }
    bool Has(int s) const { return s >= 0 && s < static_cast<int>(series.size()); }

    // The extent of the data along axis a (0 bottom, 1 left) over the series that show; false
    // without a finite point. `pointers` tells whether a series drawing pointers took part.
    bool Extent(int a, double& low, double& high, bool* pointers = nullptr) const {
        // The ends start reversed, so the first point sets both. Without a point they stay
        // infinite, and the callers go by the returned false instead.
        low = std::numeric_limits<double>::infinity();
        high = -low;
        bool any = false, withPointers = false;
        for (const ChartSeries& s : series) {
            if (!chart_draw::Shows(s)) continue;
            const std::vector<double>& values = a == 0 ? s.X : s.Y;
            const std::size_t n = std::min(s.X.size(), s.Y.size());
            bool used = false;
            for (std::size_t i = 0; i < n; ++i) {
                // A point counts only as a pair: with x = 3 and y = NaN, the 3 does not widen the
                // bottom axis either.
                if (!Placed(s.X[i], s.Y[i])) continue;
                low = std::min(low, values[i]);
                high = std::max(high, values[i]);
                used = true;
            }
            any = any || used;
            withPointers = withPointers || (used && chart_draw::HasPointers(s));
        }
        if (pointers) *pointers = withPointers;
        return any;
    }

    // Whether a value pair has a place on the axes: finite, and above 0 along a logarithmic axis.
    bool Placed(double x, double y) const {
        if (!std::isfinite(x) || !std::isfinite(y)) return false;
        return (!axes[0].log || x > 0) && (!axes[1].log || y > 0);
    }
    // A value along axis a in the units the axis is drawn in (log10 on a logarithmic axis), and
    // back.
    double ToScale(int a, double v) const {
        if (!axes[a].log) return v;
        // Without a logarithm the value becomes NaN, which runs on through the callers' sums until
        // SetByUser turns the range down.
        return v > 0 ? std::log10(v) : std::numeric_limits<double>::quiet_NaN();
    }
    double FromScale(int a, double v) const { return axes[a].log ? std::pow(10.0, v) : v; }

    // The automatic range of a logarithmic axis: the positive data, with the pointer margin
    // taken in decades.
    Range AutomaticLog(int a) const {
        double low = 0.0, high = 0.0;
        bool pointers = false;
        if (!Extent(a, low, high, &pointers)) return {1.0, 10.0};
        // A single value has no width to draw: 50 becomes 5 .. 500.
        if (low == high) return {low / 10.0, high * 10.0};
        if (pointers) {
            // The margin keeps pointers on the outermost values off the frame. Data 1 .. 100 spans
            // two decades, so the margin is 0.1 decade and the range about 0.79 .. 126.
            const double l0 = std::log10(low), l1 = std::log10(high), margin = (l1 - l0) / 20;
            return {std::pow(10.0, l0 - margin), std::pow(10.0, l1 + margin)};
        }
        return {low, high};
    }
    // The positive range a logarithmic axis shows for its set range: turned round when reversed,
    // a minimum at 0 or below raised to the smallest positive data value under the maximum (else
    // to three decades under it), a single value a decade either side; without a positive finite
    // maximum the automatic range.
    Range ShownLog(int a) const {
        const Axis& axis = axes[a];
        if (axis.automatic) return AutomaticLog(a);
        Range r{axis.min, axis.max};
        if (!std::isfinite(r.low) || !std::isfinite(r.high)) return AutomaticLog(a);
        if (r.low > r.high) std::swap(r.low, r.high);
        if (!(r.high > 0)) return AutomaticLog(a);
        if (!(r.low > 0)) {
            double low = 0.0, high = 0.0;
            // With positive data from 0.5 up, a set range of 0 .. 100 shows 0.5 .. 100. Without
            // positive data under 100 it shows 0.1 .. 100.
            r.low = Extent(a, low, high) && low < r.high ? low : r.high / 1000.0;
        }
        if (r.low == r.high) r = {r.low / 10.0, r.high * 10.0};
        // The divisions above can end at 0 and the multiplication at infinity, so the result is
        // tested once more.
        if (!(r.low > 0) || !std::isfinite(r.high)) return AutomaticLog(a);
        return r;
    }

    // The range axis a shows now.
    Range Shown(int a) const {
        // Draw, the axis getters, the wheel and panning take their ranges from here. A set linear
        // range comes back as stored, even reversed or empty, and Draw passes it through Drawable
        // itself.
        const Axis& axis = axes[a];
        if (axis.log) return ShownLog(a);
        if (!axis.automatic) return {axis.min, axis.max};
        double low = 0.0, high = 0.0;
        bool pointers = false;
        if (!Extent(a, low, high, &pointers)) return {};
        if (low == high) return {low - 1.0, high + 1.0};
        if (pointers) {
            // Data 0 .. 100 shows as -5 .. 105 when pointers are drawn; lines alone fill the plot
            // from edge to edge.
            const double margin = (high - low) / 20;
            return {low - margin, high + margin};
        }
        return {low, high};
    }

    // The value under a pixel of the plot as drawn.
    double ValueAt(int a, double pixel) const {
        const Range& r = drawn[a];
        // The inverse of FractionOf: f is the share of the way along the axis. Pixels grow
        // downwards, so the left axis is measured from the bottom edge. With f = 0.5, a linear 0
        // .. 100 gives 50 and a logarithmic 1 .. 100 gives 10.
        const double f = a == 0 ? (pixel - plot.left()) / plot.width() : (plot.bottom() - pixel) / plot.height();
        if (drawnLog[a]) {
            const double l0 = std::log10(r.low), l1 = std::log10(r.high);
            return std::pow(10.0, l0 + f * (l1 - l0));
        }
        return r.low + f * (r.high - r.low);
    }
    // Where a value lies along axis a as drawn, 0 at the range's low end and 1 at its high end;
    // not finite for a value that has no place on a logarithmic axis.
    double FractionOf(int a, double v) const {
        const Range& r = drawn[a];
        if (drawnLog[a]) {
            if (!(v > 0)) return std::numeric_limits<double>::quiet_NaN();
            const double l0 = std::log10(r.low);
            return (std::log10(v) - l0) / (std::log10(r.high) - l0);
        }
        return (v - r.low) / (r.high - r.low);
    }
    QPointF Pixel(double x, double y) const {
        // A value outside the range gives a pixel outside the plot, so the callers do the
        // clipping. NaN passes through and fails the hit tests, which compare with <=.
        return {plot.left() + FractionOf(0, x) * plot.width(), plot.bottom() - FractionOf(1, y) * plot.height()};
    }

    // The ranges before the first zoom or scroll since the last undo.
    void RememberRanges() {
        // Only the first change is remembered, so one undo takes back a whole run of wheel turns,
        // drags and zooms. It has to run before SetByUser touches the axes.
        if (zoomed) return;
        zoomed = true;
        for (int a = 0; a < 2; ++a) {
            before[a] = Shown(a);
            beforeAutomatic[a] = axes[a].automatic;
        }
    }
    // A range given by the user: the axis no longer follows the data.
    void SetByUser(int a, double low, double high) {
        // A range that cannot be used is dropped and the axis keeps the one it has. Zooming in
        // therefore stops once both ends round to the same double.
        if (!(low < high) || !std::isfinite(low) || !std::isfinite(high)) return;
        if (axes[a].log && !(low > 0)) return;
        axes[a].automatic = false;
        axes[a].min = low;
        axes[a].max = high;
    }
};

// The control's widget: paints the chart's image with the cursor line and the zoom rectangle
// over it, and turns the mouse into the chart's zoom, pan, cursor and series presses.
class ChartWidget : public QWidget {
public:
    // With tracking on, moves arrive without a button held, which the hand pointer over a series
    // depends on.
    explicit ChartWidget(Chart& chart) : chart_(chart) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override {
        if (chart_.Destroying()) return;
        Chart::State& s = *chart_.s_;
        if (s.dirty) {
            // Draw and CanvasLine ask for no repaint while this is set; the image they produce is
            // painted just below anyway.
            s.painting = true;
            chart_.Draw();
            s.painting = false;
        }
        QPainter painter(this);
        painter.drawImage(0, 0, s.image);
        if (chart_.CursorLineVisible()) {
            // Only the x is used. The 0.0 is a filler, and on a logarithmic left axis its y is not
            // even finite.
            const double px = std::round(s.Pixel(s.cursorX, 0.0).x());
            painter.setPen(QPen(Qt::black, 1));
            painter.drawLine(QLineF(px, s.plot.top(), px, s.plot.bottom()));
        }
        if (s.dragging) {
            QPen pen(ToQColor(s.zoomColor), 1);
            pen.setStyle(chart_draw::PenStyleOf(s.zoomStyle));
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            // Dragging left or up gives a negative width or height, which normalized turns round.
            painter.drawRect(QRectF(s.dragFrom, s.dragTo).normalized());
        }
    }
    void resizeEvent(QResizeEvent*) override { chart_.Invalidate(); }

    // A press goes to one taker, tried in this order: a series' pointer, the cursor line, the zoom
    // rectangle, panning. A press on a pointer starts no drag, even with no ClickSeries handler
    // set.
    void mousePressEvent(QMouseEvent* e) override {
        if (chart_.Destroying()) return;
        Chart::State& s = *chart_.s_;
        const QPointF at = e->position();
        // The lookup also brings the drawing up to date, so plot below is the current one.
        const int k = chart_.SeriesAtPixel(at.x(), at.y());
        if (k >= 0) {
            if (chart_.ClickSeries)
                chart_.ClickSeries(k, PointIndex(k, at), ButtonCode(e), ShiftCode(e), static_cast<int>(at.x()),
                                   static_cast<int>(at.y()));
            return;
        }
        const bool inPlot = s.plot.contains(at);
        if (e->button() == Qt::LeftButton && inPlot && s.cursorActive) {
            s.draggingCursor = true;
            MoveCursor(at);
        } else if (e->button() == Qt::LeftButton && inPlot && s.zoom) {
            s.dragging = true;
            s.dragFrom = s.dragTo = at;
            update();
        } else if (e->button() == Qt::RightButton && s.pan) {
            s.panning = true;
            s.panFrom = at;
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (chart_.Destroying()) return;
        Chart::State& s = *chart_.s_;
        const QPointF at = e->position();
        if (s.draggingCursor) {
            MoveCursor(at);
        } else if (s.dragging) {
            s.dragTo = at;
            update();
        } else if (s.panning) {
            Pan(at);
        }
        // Looked up after the drag is dealt with, since the handlers raised there may add or
        // remove series; k then fits the list read on the next line.
        const int k = chart_.SeriesAtPixel(at.x(), at.y());
        const int code = k >= 0 ? s.series[static_cast<std::size_t>(k)].Cursor : s.pointer;
        if (code == kChartCursorHandPoint || (k >= 0 && s.pointer == kChartCursorHandPoint))
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
    // Each drag ends only with the button that began it. The flags are cleared before a zoom or
    // undo raises its handler.
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (chart_.Destroying()) return;
        Chart::State& s = *chart_.s_;
        if (e->button() == Qt::LeftButton && s.draggingCursor) {
            s.draggingCursor = false;
        } else if (e->button() == Qt::LeftButton && s.dragging) {
            s.dragging = false;
            update();
            const QPointF at = e->position();
            // The direction decides: leftwards undoes whatever the height, right and down zooms,
            // and other drags only remove the rectangle. From (100, 50), a release at (180, 120)
            // zooms and one at (60, 120) undoes.
            if (at.x() < s.dragFrom.x()) {
                UndoZoom();
            } else if (at.x() > s.dragFrom.x() && at.y() > s.dragFrom.y()) {
                // The drag may end outside the plot, so the rectangle is cut to it before its
                // corners become values.
                ZoomTo(QRectF(s.dragFrom, at).intersected(s.plot));
            }
        } else if (e->button() == Qt::RightButton && s.panning) {
            s.panning = false;
        }
    }
    void wheelEvent(QWheelEvent* e) override {
        if (chart_.Destroying()) return;
        Chart::State& s = *chart_.s_;
        if (!s.zoom) {
            // An ignored wheel event goes on to the parent widget, which can scroll with it.
            e->ignore();
            return;
        }
        e->accept();
        const int steps = e->angleDelta().y();
        // A purely sideways turn gives 0 here and would otherwise count as zooming out.
        if (steps == 0) return;
        s.RememberRanges();
        // Only the sign of the turn counts. The factors 0.8 and 1.25 multiply to 1, so a turn back
        // undoes a turn forward.
        const double factor = steps > 0 ? 1.0 / chart_draw::kWheelFactor : chart_draw::kWheelFactor;
        for (int a = 0; a < 2; ++a) {
            const Range r = s.Shown(a);
            const double low = s.ToScale(a, r.low), high = s.ToScale(a, r.high);
            // The view is scaled about its middle in drawn units. Zooming in once turns 0 .. 100
            // into 10 .. 90, and 1 .. 100 on a logarithmic axis into about 1.6 .. 63.
            const double centre = (low + high) / 2, half = (high - low) / 2 * factor;
            s.SetByUser(a, s.FromScale(a, centre - half), s.FromScale(a, centre + half));
        }
        chart_.Invalidate();
        if (chart_.WheelZoomed) chart_.WheelZoomed();
    }

private:
    static int ButtonCode(const QMouseEvent* e) {
        if (e->button() == Qt::LeftButton) return 1;
        if (e->button() == Qt::RightButton) return 2;
        if (e->button() == Qt::MiddleButton) return 4;
        return 0;
    }
    static int ShiftCode(const QMouseEvent* e) {
        // The masks are bits and add up, so Shift and Ctrl together give both.
        int shift = 0;
        if (e->modifiers() & Qt::ShiftModifier) shift |= vbShiftMask;
        if (e->modifiers() & Qt::ControlModifier) shift |= vbCtrlMask;
        if (e->modifiers() & Qt::AltModifier) shift |= vbAltMask;
        return shift;
    }
    // The point of series k whose pointer holds the pixel.
    int PointIndex(int k, QPointF at) const {
        const Chart::State& s = *chart_.s_;
        const ChartSeries& series = s.series[static_cast<std::size_t>(k)];
        // Runs backwards with the same test as SeriesAtPixel: later points are drawn on top, so
        // they win where pointers overlap. The condition tests i before lowering it, so an empty
        // series ends at once and the unsigned index is not used after wrapping.
        for (std::size_t i = series.X.size() < series.Y.size() ? series.X.size() : series.Y.size(); i-- > 0;) {
            const QPointF c = s.Pixel(series.X[i], series.Y[i]);
            if (std::abs(at.x() - c.x()) <= series.PointerWidth && std::abs(at.y() - c.y()) <= series.PointerHeight)
                return static_cast<int>(i);
        }
        return 0;
    }
    void MoveCursor(QPointF at) {
        Chart::State& s = *chart_.s_;
        const Range r = s.drawn[0];
        // Dragging beyond the plot holds the cursor at the end of the range, where its line still
        // shows.
        s.cursorX = std::clamp(s.ValueAt(0, at.x()), std::min(r.low, r.high), std::max(r.low, r.high));
        update();
        if (chart_.CursorMoved) chart_.CursorMoved();
    }
    // Dragged with the right button: the view follows the mouse.
    void Pan(QPointF at) {
        Chart::State& s = *chart_.s_;
        const QPointF d = at - s.panFrom;
        // The start moves along with the mouse, so each event shifts the view by its own step and
        // not by the whole way again.
        s.panFrom = at;
        if (d.isNull() || s.plot.width() <= 0 || s.plot.height() <= 0) return;
        s.RememberRanges();
        // Dragging right by a tenth of the width turns 0 .. 100 into -10 .. 90. The left axis has
        // the other sign because pixels grow downwards.
        const double shift[2] = {-d.x() / s.plot.width(), d.y() / s.plot.height()};
        for (int a = 0; a < 2; ++a) {
            if (shift[a] == 0.0) continue;
            const Range r = s.Shown(a);
            const double low = s.ToScale(a, r.low), high = s.ToScale(a, r.high);
            // The shift is taken in drawn units, so on a logarithmic axis both ends move by the
            // same number of decades.
            const double by = shift[a] * (high - low);
            s.SetByUser(a, s.FromScale(a, low + by), s.FromScale(a, high + by));
        }
        chart_.Invalidate();
        if (chart_.Scrolled) chart_.Scrolled();
    }
    void ZoomTo(const QRectF& r) {
        Chart::State& s = *chart_.s_;
        if (r.width() <= 0 || r.height() <= 0) return;
        s.RememberRanges();
        // The corners are read against the ranges as drawn, which are the ones the rectangle was
        // laid over. The bottom edge gives the lower value.
        const double x0 = s.ValueAt(0, r.left()), x1 = s.ValueAt(0, r.right());
        const double y0 = s.ValueAt(1, r.bottom()), y1 = s.ValueAt(1, r.top());
        s.SetByUser(0, x0, x1);
        s.SetByUser(1, y0, y1);
        chart_.Invalidate();
        if (chart_.Zoomed) chart_.Zoomed();
    }
    void UndoZoom() {
        Chart::State& s = *chart_.s_;
        if (s.zoomed) {
            // Cleared so that the next zoom or scroll remembers its ranges afresh. An axis that
            // was automatic follows the data again, including points added since the zoom.
            s.zoomed = false;
            for (int a = 0; a < 2; ++a) {
                s.axes[a].min = s.before[a].low;
                s.axes[a].max = s.before[a].high;
                s.axes[a].automatic = s.beforeAutomatic[a];
            }
            chart_.Invalidate();
        }
        // Raised even when there was no zoom to take back.
        if (chart_.ZoomUndone) chart_.ZoomUndone();
    }

    Chart& chart_;
};

// The state is made before the widget, whose handlers reach it through the chart.
Chart::Chart(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "Chart"), s_(std::make_unique<State>()) {
    auto* widget = new ChartWidget(*this);
    // paintEvent covers the widget with the image, so Qt need not clear the background first.
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    Attach(widget, container);
}

// The widget refers back to this chart, so it goes here, before the members and with them the
// state are destroyed.
Chart::~Chart() { DestroyWidget(); }

void Chart::Invalidate() {
    State& st = *s_;
    // A chart already marked needs no second request, so a burst of AddXY calls costs one drawing
    // at the next paint.
    if (st.dirty) return;
    st.dirty = true;
    if (QWidget* w = Widget()) w->update();
}

void Chart::Moved() { Invalidate(); }

// ---- series

int Chart::SeriesCount() const { return static_cast<int>(s_->series.size()); }

int Chart::AddSeries(ChartSeriesKind kind) {
    // The list may move in memory when it grows, so references obtained from Series do not outlive
    // this call.
    ChartSeries& s = s_->series.emplace_back();
    s.Kind = kind;
    // The colours repeat after the last: the ninth series added is red again.
    s.Color = chart_draw::kStartColours[static_cast<std::size_t>(s_->added++) % std::size(chart_draw::kStartColours)];
    if (kind == ChartSeriesKind::Line) s.PointerStyle = kPointerNone;
    Invalidate();
    return SeriesCount() - 1;
}

void Chart::RemoveSeries(int series) {
    if (!s_->Has(series)) return;
    // The series behind the removed one move down, so indices kept by callers shift by one.
    s_->series.erase(s_->series.begin() + series);
    Invalidate();
}

void Chart::RemoveAllSeries() {
    s_->series.clear();
    Invalidate();
}

// Marks the chart before handing out the reference, since writes through it go unnoticed. Fetch it
// anew for each round of changes: through one kept past a drawing, a change asks for no redraw,
// and adding or removing series can leave it dangling. A bad index raises VB's subscript error, as
// there is no series to refer to.
ChartSeries& Chart::Series(int index) {
    State& st = *s_;
    if (!st.Has(index)) vb::RaiseVbError(vb::VbErrSubscript);
    Invalidate();
    return st.series[static_cast<std::size_t>(index)];
}

const ChartSeries& Chart::Series(int index) const {
    if (!s_->Has(index)) vb::RaiseVbError(vb::VbErrSubscript);
    return s_->series[static_cast<std::size_t>(index)];
}

ChartSeriesKind Chart::SeriesKind(int series) const {
    return s_->Has(series) ? s_->series[static_cast<std::size_t>(series)].Kind : ChartSeriesKind::Line;
}

VbColor Chart::SeriesColor(int series) const {
    return s_->Has(series) ? s_->series[static_cast<std::size_t>(series)].Color : 0;
}

void Chart::SetSeriesColor(int series, VbColor color) {
    if (!s_->Has(series)) return;
    s_->series[static_cast<std::size_t>(series)].Color = color;
    Invalidate();
}

void Chart::AddXY(int series, double x, double y, const std::string& label, VbColor color) {
    if (!s_->Has(series)) return;
    ChartSeries& s = s_->series[static_cast<std::size_t>(series)];
    const std::size_t n = s.X.size();
    // The list stays empty until a first label comes; then earlier points are filled in so that
    // Labels[i] belongs to point i. Two unlabelled points followed by "A" give "", "", "A".
    if (!label.empty() || !s.Labels.empty()) {
        s.Labels.resize(n);
        s.Labels.push_back(label);
    }
    // Colours are filled in the same way, with the value Draw reads as the series' own colour. A
    // list that is not empty also makes Draw paint this series' pointers one at a time.
    if (color != kChartSeriesColor || !s.PointColors.empty()) {
        s.PointColors.resize(n, kChartSeriesColor);
        s.PointColors.push_back(color);
    }
    s.X.push_back(x);
    // The lists may have been filled unevenly through Series. Bringing Y to the old length of X
    // gives the new pair one index: missing values become 0 and surplus ones go.
    s.Y.resize(n);
    s.Y.push_back(y);
    Invalidate();
}

void Chart::ClearSeries(int series) {
    if (!s_->Has(series)) return;
    ChartSeries& s = s_->series[static_cast<std::size_t>(series)];
    s.X.clear();
    s.Y.clear();
    s.Labels.clear();
    s.PointColors.clear();
    Invalidate();
}

int Chart::PointCount(int series) const {
    if (!s_->Has(series)) return 0;
    const ChartSeries& s = s_->series[static_cast<std::size_t>(series)];
    // Lists of unequal length count as the shorter one, as they do in the ranges and the drawing.
    return static_cast<int>(std::min(s.X.size(), s.Y.size()));
}

// ---- axes

bool Chart::AxisAutomatic(ChartAxis axis) const { return s_->Of(axis).automatic; }

void Chart::SetAxisAutomatic(ChartAxis axis, bool automatic) {
    State::Axis& a = s_->Of(axis);
    if (!automatic && a.automatic) {
        // The range shown now stays.
        const Range r = s_->Shown(axis == ChartAxis::Bottom ? 0 : 1);
        a.min = r.low;
        a.max = r.high;
    }
    // Changed only after the range was read: with automatic already off, Shown would return the
    // old min and max of a linear axis.
    a.automatic = automatic;
    Invalidate();
}

// The ends are stored as given. On a linear axis 5 and 1 read back as 5 and 1, and are turned
// round only for the drawing.
void Chart::SetAxisRange(ChartAxis axis, double minimum, double maximum) {
    State::Axis& a = s_->Of(axis);
    a.automatic = false;
    a.min = minimum;
    a.max = maximum;
    Invalidate();
}

// This is the end the axis shows, so on an automatic axis it moves with the data and includes the
// pointer margin.
double Chart::AxisMinimum(ChartAxis axis) const { return s_->Shown(axis == ChartAxis::Bottom ? 0 : 1).low; }
double Chart::AxisMaximum(ChartAxis axis) const { return s_->Shown(axis == ChartAxis::Bottom ? 0 : 1).high; }
bool Chart::AxisLogarithmic(ChartAxis axis) const { return s_->Of(axis).log; }

void Chart::SetAxisLogarithmic(ChartAxis axis, bool logarithmic) {
    if (s_->Of(axis).log == logarithmic) return;
    // min and max stay untouched: an axis set to 0 .. 100 shows a positive range while logarithmic
    // and 0 .. 100 again afterwards.
    s_->Of(axis).log = logarithmic;
    Invalidate();
}
int Chart::AxisLabelFontSize(ChartAxis axis) const { return s_->Of(axis).labelSize; }

void Chart::SetAxisLabelFontSize(ChartAxis axis, int points) {
    s_->Of(axis).labelSize = std::max(points, 1);
    Invalidate();
}

bool Chart::AxisGridVisible(ChartAxis axis) const { return s_->Of(axis).grid; }

void Chart::SetAxisGridVisible(ChartAxis axis, bool visible) {
    if (s_->Of(axis).grid == visible) return;
    s_->Of(axis).grid = visible;
    Invalidate();
}

int Chart::AxisGridPenStyle(ChartAxis axis) const { return s_->Of(axis).gridStyle; }

void Chart::SetAxisGridPenStyle(ChartAxis axis, int style) {
    s_->Of(axis).gridStyle = style;
    Invalidate();
}

std::string Chart::AxisTitle(ChartAxis axis) const { return s_->Of(axis).title; }

void Chart::SetAxisTitle(ChartAxis axis, const std::string& title) {
    s_->Of(axis).title = title;
    Invalidate();
}

double Chart::SeriesMinimum(ChartAxis axis) const {
    double low = 0.0, high = 0.0;
    // Covers all series that show, not a single one. Without a point to count the result is 0,
    // which looks the same as data that begins at 0.
    return s_->Extent(axis == ChartAxis::Bottom ? 0 : 1, low, high) ? low : 0.0;
}

double Chart::SeriesMaximum(ChartAxis axis) const {
    double low = 0.0, high = 0.0;
    return s_->Extent(axis == ChartAxis::Bottom ? 0 : 1, low, high) ? high : 0.0;
}

// ---- look

VbColor Chart::BackColor() const { return s_->back; }

void Chart::SetBackColor(VbColor color) {
    s_->back = color;
    Invalidate();
}

VbColor Chart::PlotBackColor() const { return s_->plotBack; }

void Chart::SetPlotBackColor(VbColor color) {
    s_->plotBack = color;
    Invalidate();
}

bool Chart::HasBorder() const { return s_->border; }
VbColor Chart::BorderColor() const { return s_->borderColor; }

void Chart::SetBorderColor(VbColor color) {
    // Choosing a colour is what turns the border on.
    s_->border = true;
    s_->borderColor = color;
    Invalidate();
}

bool Chart::LegendVisible() const { return s_->legend; }

void Chart::SetLegendVisible(bool visible) {
    s_->legend = visible;
    Invalidate();
}

int Chart::MousePointer() const { return s_->pointer; }

void Chart::SetMousePointer(int code) {
    // Takes effect at once; the next mouse move then weighs it against the series under the mouse.
    s_->pointer = code;
    if (QWidget* w = Widget()) {
        if (code == kChartCursorHandPoint)
            w->setCursor(Qt::PointingHandCursor);
        else
            w->unsetCursor();
    }
}

// ---- the mouse

bool Chart::ZoomEnabled() const { return s_->zoom; }

void Chart::SetZoomEnabled(bool on) {
    s_->zoom = on;
    // A rectangle in progress is dropped, so the button's release no longer zooms or undoes.
    if (!on && s_->dragging) {
        s_->dragging = false;
        if (QWidget* w = Widget()) w->update();
    }
}

VbColor Chart::ZoomPenColor() const { return s_->zoomColor; }
int Chart::ZoomPenStyle() const { return s_->zoomStyle; }

void Chart::SetZoomPen(VbColor color, int style) {
    s_->zoomColor = color;
    s_->zoomStyle = style;
}

bool Chart::ZoomRectangleVisible() const { return s_->dragging; }
bool Chart::PanEnabled() const { return s_->pan; }

void Chart::SetPanEnabled(bool on) {
    s_->pan = on;
    if (!on) s_->panning = false;
}

bool Chart::CursorActive() const { return s_->cursorActive; }

void Chart::SetCursorActive(bool active) {
    s_->cursorActive = active;
    // A drag in progress ends either way. The chart is not marked as changed, because the line is
    // painted over the image and is no part of it.
    s_->draggingCursor = false;
    if (QWidget* w = Widget()) w->update();
}

double Chart::CursorX() const { return s_->cursorX; }

void Chart::SetCursorX(double x) {
    // Any value is taken; outside the drawn range the line stays hidden until the range reaches
    // it. CursorMoved is not raised, so its handler can set the position without calling itself.
    s_->cursorX = x;
    if (QWidget* w = Widget()) w->update();
}

bool Chart::CursorLineVisible() const {
    if (!s_->cursorActive) return false;
    // The test uses the range and plot as drawn, so a pending drawing has to come first.
    BringUpToDate();
    const Range& r = s_->drawn[0];
    return r.high > r.low && s_->cursorX >= r.low && s_->cursorX <= r.high && s_->plot.width() > 0;
}

// ---- drawing

void Chart::BringUpToDate() const {
    // Getters are const but may find the image behind, hence the cast. During a drawing nothing
    // new starts, so an AfterDraw handler asking for PixelOf gets the layout just made.
    if (s_->dirty && !s_->drawing) const_cast<Chart*>(this)->Draw();
}

const QImage& Chart::Image() const {
    BringUpToDate();
    return s_->image;
}

QRectF Chart::PlotArea() const {
    BringUpToDate();
    return s_->plot;
}

QPointF Chart::PixelOf(double x, double y) const {
    BringUpToDate();
    return s_->Pixel(x, y);
}

int Chart::SeriesAtPixel(double px, double py) const {
    BringUpToDate();
    if (s_->plot.isEmpty()) return -1;
    // Goes from the last series back, since later ones are drawn over earlier ones. The pointer
    // sizes are half sizes: a PointerWidth of 4 is hit up to 4 pixels either side of the point.
    for (int k = SeriesCount() - 1; k >= 0; --k) {
        const ChartSeries& s = s_->series[static_cast<std::size_t>(k)];
        if (!chart_draw::HasPointers(s)) continue;
        for (std::size_t i = 0; i < s.X.size() && i < s.Y.size(); ++i) {
            const QPointF c = s_->Pixel(s.X[i], s.Y[i]);
            if (std::abs(px - c.x()) <= s.PointerWidth && std::abs(py - c.y()) <= s.PointerHeight) return k;
        }
    }
    return -1;
}

void Chart::SetCanvasPen(int style, VbColor color, int width) {
    QPen pen(ToQColor(color), std::max(width, 1));
    pen.setStyle(chart_draw::PenStyleOf(style));
    s_->canvasPen = pen;
}

void Chart::CanvasLine(int x0, int y0, int x1, int y1) {
    // A pending drawing has to run first, or it would wipe out the new line when it fills the
    // image.
    BringUpToDate();
    if (s_->image.isNull()) return;
    // The line goes into the image itself and lasts until the next drawing. One that should stay
    // has to be drawn again from AfterDraw.
    QPainter painter(&s_->image);
    painter.setPen(s_->canvasPen);
    painter.drawLine(x0, y0, x1, y1);
    painter.end();
    QWidget* w = Widget();
    if (w && !s_->painting) w->update();
}

// Draws now, whether or not anything is marked as changed.
void Chart::Refresh() { Draw(); }

// Paints the whole chart into the image. It works out ranges, ticks and texts, takes the margins
// from the text sizes, stores the layout, and then paints from back to front: ground, grid and
// labels, titles, series, legend. The layout is stored before painting because Pixel reads it.
void Chart::Draw() {
    using namespace chart_draw;
    State& st = *s_;
    QWidget* w = Widget();
    if (!w || st.drawing) return;
    // Cleared before the work, so a change made by an AfterDraw handler marks the chart again for
    // the next paint.
    st.dirty = false;
    const QSize size = w->size();
    if (size.isEmpty()) {
        // The null image and empty plot are what CanvasLine, SeriesAtPixel and CursorLineVisible
        // test for.
        st.image = QImage();
        st.plot = QRectF();
        return;
    }
    st.drawing = true;
    // The image is kept while the size stays the same; filling it below removes the old picture
    // and any canvas lines.
    if (st.image.size() != size) st.image = QImage(size, QImage::Format_RGB32);
    const bool log[2] = {st.axes[0].log, st.axes[1].log};
    // A logarithmic axis' range is positive and drawable as it is shown.
    const Range range[2] = {log[0] ? st.Shown(0) : Drawable(st.Shown(0)), log[1] ? st.Shown(1) : Drawable(st.Shown(1))};
    const std::vector<double> ticks[2] = {log[0] ? LogTicksOf(range[0]) : TicksOf(range[0]),
                                          log[1] ? LogTicksOf(range[1]) : TicksOf(range[1])};
    const std::vector<QString> texts[2] = {TickTexts(ticks[0], log[0]), TickTexts(ticks[1], log[1])};
    const QFont labelFont[2] = {FontOfSize(w->font(), st.axes[0].labelSize),
                                FontOfSize(w->font(), st.axes[1].labelSize)};
    const QFont titleFont = FontOfSize(w->font(), kTitlePoints);
    const QFontMetrics labelMetrics[2] = {QFontMetrics(labelFont[0]), QFontMetrics(labelFont[1])};
    const QFontMetrics titleMetrics(titleFont);

    // Room for the labels and titles left of and below the plot, and for the legend right of it.
    int widest = 0;
    for (const QString& t : texts[1]) widest = std::max(widest, labelMetrics[1].horizontalAdvance(t));
    // The labels' box ends 4 pixels left of the plot, so 8 leaves 4 on either side of the widest
    // one.
    int left = widest + 8;
    if (!st.axes[1].title.empty()) left += titleMetrics.height() + 4;
    int bottom = labelMetrics[0].height() + 6;
    if (!st.axes[0].title.empty()) bottom += titleMetrics.height() + 4;
    int legendWidth = 0;
    if (st.legend && !st.series.empty()) {
        for (const ChartSeries& s : st.series)
            legendWidth = std::max(legendWidth, titleMetrics.horizontalAdvance(ToQ(s.Title)));
        // The extra room holds the colour mark and the gaps. It also makes the width positive when
        // all titles are empty, and a positive width is what gets the legend drawn.
        legendWidth += 28;
    }
    const int right = kRightMargin + legendWidth;
    // At least one pixel each way, since ValueAt divides by the plot's size. A widget 300 wide
    // with a left margin of 40 and no legend has a plot 248 wide.
    st.plot = QRectF(left, kTopMargin, std::max(1, size.width() - left - right),
                     std::max(1, size.height() - kTopMargin - bottom));
    for (int a = 0; a < 2; ++a) {
        st.drawn[a] = range[a];
        st.drawnLog[a] = log[a];
    }
    const QRectF& plot = st.plot;

    QPainter painter(&st.image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(st.image.rect(), ToQColor(st.back));
    painter.fillRect(plot, ToQColor(st.plotBack));
    if (st.border) {
        painter.setPen(ToQColor(st.borderColor));
        painter.setBrush(Qt::NoBrush);
        // A rectangle drawn with a one-pixel pen covers one pixel more than its size, so one less
        // keeps the right and bottom edges inside the image.
        painter.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
    }
    // Grid lines and labels.
    for (int a = 0; a < 2; ++a) {
        QPen grid(QColor(200, 200, 200), 1);
        grid.setStyle(PenStyleOf(st.axes[a].gridStyle));
        painter.setFont(labelFont[a]);
        // A logarithmic axis' labels crowd in its upper decades: when they do not all fit, only
        // the powers of ten are labelled, and a label that would still run into the one before
        // it is left out. The grid lines stay.
        std::vector<char> labelled(ticks[a].size(), 1);
        if (log[a]) {
            // The pixels label i takes up along its axis, with a gap of 3 before it on the bottom
            // axis. On both axes the numbers grow with the value, so one pass in tick order serves
            // both.
            auto spanOf = [&](std::size_t i) {
                const QPointF p = st.Pixel(ticks[a][i], ticks[a][i]);
                if (a == 0) {
                    const double x = std::round(p.x()), half = labelMetrics[0].horizontalAdvance(texts[0][i]) / 2.0;
                    return std::pair{x - half - 3, x + half};
                }
                // Upwards, in pixels counted from the bottom.
                const double y = std::round(p.y()), half = labelMetrics[1].height() / 2.0;
                return std::pair{-(y + half), -(y - half)};
            };
            // The logarithm of a computed power can miss the whole number slightly, hence the
            // tolerance.
            auto isPower = [](double v) { return std::abs(std::log10(v) - std::round(std::log10(v))) < 1e-9; };
            // Keeps a label when it begins at or after the end of the last one kept, and tells
            // whether all the wanted ones fitted. Of the spans 0 .. 20, 15 .. 35 and 30 .. 50, the
            // first and third stay.
            auto choose = [&](bool powersOnly) {
                bool all = true;
                double edge = -std::numeric_limits<double>::infinity();
                for (std::size_t i = 0; i < ticks[a].size(); ++i) {
                    labelled[i] = !powersOnly || isPower(ticks[a][i]);
                    if (!labelled[i]) continue;
                    const auto [from, to] = spanOf(i);
                    if (from < edge) {
                        labelled[i] = 0;
                        all = false;
                        continue;
                    }
                    edge = to;
                }
                return all;
            };
            // With fewer than two powers of ten among the ticks, labelling the powers alone would
            // leave one number or none, so the first choice stands.
            if (!choose(false) && std::count_if(ticks[a].begin(), ticks[a].end(), isPower) >= 2) choose(true);
        }
        for (std::size_t i = 0; i < ticks[a].size(); ++i) {
            const double v = ticks[a][i];
            // The tick's value goes in for both coordinates and only the one along axis a is used;
            // the other may be far off or not finite.
            const QPointF p = st.Pixel(v, v);
            if (a == 0) {
                const double x = std::round(p.x());
                if (st.axes[0].grid && x > plot.left() && x < plot.right()) {
                    painter.setPen(grid);
                    painter.drawLine(QLineF(x, plot.top(), x, plot.bottom()));
                }
                if (!labelled[i]) continue;
                painter.setPen(Qt::black);
                painter.drawText(QRectF(x - 50, plot.bottom() + 3, 100, labelMetrics[0].height()),
                                 Qt::AlignHCenter | Qt::AlignTop, texts[a][i]);
            } else {
                const double y = std::round(p.y());
                if (st.axes[1].grid && y > plot.top() && y < plot.bottom()) {
                    painter.setPen(grid);
                    painter.drawLine(QLineF(plot.left(), y, plot.right(), y));
                }
                if (!labelled[i]) continue;
                painter.setPen(Qt::black);
                painter.drawText(
                    QRectF(0, y - labelMetrics[1].height() / 2.0, plot.left() - 4, labelMetrics[1].height()),
                    Qt::AlignRight | Qt::AlignVCenter, texts[a][i]);
            }
        }
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    // Drawn after the grid, so the frame lies over the ends of the grid lines.
    painter.drawRect(plot);
    painter.setFont(titleFont);
    if (!st.axes[0].title.empty()) {
        painter.drawText(
            QRectF(plot.left(), size.height() - titleMetrics.height() - 2, plot.width(), titleMetrics.height()),
            Qt::AlignHCenter | Qt::AlignVCenter, ToQ(st.axes[0].title));
    }
    if (!st.axes[1].title.empty()) {
        painter.save();
        // After the turn, the text runs up the widget from an origin at the middle of the plot's
        // height, so a rectangle from minus half to plus half that height centres it. The restore
        // below undoes the turn for the series and the legend.
        painter.translate(2, plot.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-plot.height() / 2, 0, plot.height(), titleMetrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop, ToQ(st.axes[1].title));
        painter.restore();
    }

    // The series in their order: a line series' segments, then pointers; a run of point series
    // that look alike with one pen and brush.
    painter.setClipRect(plot.adjusted(-6, -6, 6, 6));
    // Lines are cut one pixel outside the plot, while the painter's clip leaves 6, so that a small
    // pointer on the edge is not cut in half.
    const QRectF lineClip = plot.adjusted(-1, -1, 1, 1);
    // Draws what collectPointer gathered, with one pen and brush for the whole list. The style
    // decides between lines and boxes, so both helpers have to be given the same look. An outline
    // width of 0 means the outline takes the fill colour.
    auto drawPointers = [&](const ChartSeries& look, VbColor color) {
        const QColor c = ToQColor(color);
        if (look.PointerStyle == kPointerDiagonalCross) {
            QPen pen(look.OutlineWidth > 0 ? ToQColor(look.OutlineColor) : c);
            pen.setWidth(std::max(1, look.OutlineWidth));
            painter.setPen(pen);
            painter.drawLines(st.lines.data(), static_cast<int>(st.lines.size()));
        } else {
            painter.setPen(look.OutlineWidth > 0 ? QPen(ToQColor(look.OutlineColor), look.OutlineWidth) : QPen(c));
            painter.setBrush(c);
            if (look.PointerStyle == kPointerCircle) {
                for (const QRectF& b : st.boxes) painter.drawEllipse(b);
            } else {
                painter.drawRects(st.boxes.data(), static_cast<int>(st.boxes.size()));
            }
        }
    };
    auto collectPointer = [&](const ChartSeries& look, QPointF c) {
        const double hw = look.PointerWidth, hh = look.PointerHeight;
        if (look.PointerStyle == kPointerDiagonalCross) {
            st.lines.emplace_back(c.x() - hw, c.y() - hh, c.x() + hw, c.y() + hh);
            st.lines.emplace_back(c.x() - hw, c.y() + hh, c.x() + hw, c.y() - hh);
        } else {
            st.boxes.emplace_back(c.x() - hw, c.y() - hh, 2 * hw, 2 * hh);
        }
    };
    // Drops points that have no place on the axes, since NaN fails the comparisons, and points too
    // far off to be worth handing to the painter. It does not test for the plot; the clip does
    // that.
    auto visible = [&](QPointF c) {
        return std::abs(c.x()) < 1e7 && std::abs(c.y()) < 1e7 && std::isfinite(c.x()) && std::isfinite(c.y());
    };
    std::size_t k = 0;
    while (k < st.series.size()) {
        const ChartSeries& look = st.series[k];
        // The run ends at the first series that looks different, so the order between unlike
        // series is kept. Three alike followed by a line series make a run of three, with end at k
        // + 3.
        std::size_t end = k + 1;
        if (look.Kind == ChartSeriesKind::Point && look.PointColors.empty())
            while (end < st.series.size() && SameLook(look, st.series[end])) ++end;
        if (look.Kind == ChartSeriesKind::Line) {
            st.lines.clear();
            const std::size_t n = std::min(look.X.size(), look.Y.size());
            bool have = false;
            QPointF last;
            for (std::size_t i = 0; i < n; ++i) {
                // A value with no place on the axes breaks the line.
                if (!st.Placed(look.X[i], look.Y[i])) {
                    // The next point with a place begins a new piece: 1, NaN, 3, 4 give only the
                    // segment from 3 to 4.
                    have = false;
                    continue;
                }
                const QPointF c = st.Pixel(look.X[i], look.Y[i]);
                if (have) {
                    // The clipping overwrites its points, so it gets copies. last has to stay the
                    // true point, or the next segment would start from the plot's edge at a wrong
                    // slant.
                    QPointF a = last, b = c;
                    if (ClipSegment(lineClip, a, b)) st.lines.emplace_back(a, b);
                }
                last = c;
                have = true;
            }
            painter.setPen(QPen(ToQColor(look.Color), 1));
            painter.drawLines(st.lines.data(), static_cast<int>(st.lines.size()));
        }
        if (HasPointers(look) && !look.PointColors.empty()) {
            // Points of colours of their own: each drawn alone.
            for (std::size_t i = 0; i < look.X.size() && i < look.Y.size(); ++i) {
                const QPointF c = st.Pixel(look.X[i], look.Y[i]);
                if (!visible(c)) continue;
                st.lines.clear();
                st.boxes.clear();
                collectPointer(look, c);
                // A colour list filled through Series may be shorter than the points; those beyond
                // its end take the series' colour.
                const VbColor own = i < look.PointColors.size() ? look.PointColors[i] : kChartSeriesColor;
                drawPointers(look, own == kChartSeriesColor ? look.Color : own);
            }
        } else if (HasPointers(look)) {
            st.lines.clear();
            st.boxes.clear();
            // For a line series, end is k + 1, so this loop covers that series alone.
            for (std::size_t s = k; s < end; ++s) {
                const ChartSeries& series = st.series[s];
                for (std::size_t i = 0; i < series.X.size() && i < series.Y.size(); ++i) {
                    const QPointF c = st.Pixel(series.X[i], series.Y[i]);
                    if (visible(c)) collectPointer(look, c);
                }
            }
            drawPointers(look, look.Color);
        }
        k = end;
    }
    // The legend lies right of the plot, outside the clip used for the series.
    painter.setClipping(false);

    // The legend: a colour mark and the title of each series.
    if (legendWidth > 0) {
        painter.setFont(titleFont);
        double y = plot.top() + 2;
        const double x = plot.right() + 8;
        for (const ChartSeries& s : st.series) {
            // A title that would run off the bottom is left out, and so are those after it.
            if (y + titleMetrics.height() > size.height()) break;
            const double mid = y + titleMetrics.height() / 2.0;
            painter.setPen(QPen(ToQColor(s.Color), 2));
            painter.drawLine(QLineF(x, mid, x + 14, mid));
            painter.setPen(Qt::black);
            painter.drawText(QRectF(x + 18, y, legendWidth - 20, titleMetrics.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, ToQ(s.Title));
            y += titleMetrics.height() + 2;
        }
    }
    // The painter has to let go of the image before AfterDraw, where CanvasLine opens a painter of
    // its own on it.
    painter.end();
    if (!st.painting) w->update();
    // drawing is still set during the handler, so a Refresh or a getter called there starts no
    // second drawing and AfterDraw does not call itself.
    if (AfterDraw && !Destroying()) AfterDraw();
    st.drawing = false;
}

}  // namespace twr::forms
