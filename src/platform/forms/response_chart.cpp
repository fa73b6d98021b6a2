// The response chart over Qt Charts.
#include "platform/forms/response_chart.h"

#include <QChart>
#include <QChartView>
#include <QGraphicsLineItem>
#include <QGraphicsRectItem>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <limits>

#include "platform/forms/qt_convert.h"

namespace twr::forms {

namespace {

// Draws line and point series on a Qt chart with two value axes, and adds its own mouse zoom,
// panning and a draggable vertical cursor. The program's points are kept beside Qt's series, and
// automatic axes are fitted from that copy after a change of data. An event filter on the view's
// viewport offers mouse events first to the cursor, then to the zoom rectangle, then to panning. A
// shared flag marks range changes made by the program; a range change without it ends automatic
// scaling on that axis. The ranges from before the first zoom or scroll are saved, so one undo
// brings them back.
constexpr int kResponseLabelSize = 8;

// Colours a series starts with, in turn, as the original control gives them.
constexpr VbColor kResponseSeriesColours[] = {RGB(255, 0, 0),   RGB(0, 128, 0),     RGB(255, 255, 0),
                                              RGB(0, 0, 255),   RGB(255, 255, 255), RGB(128, 128, 128),
                                              RGB(255, 0, 255), RGB(255, 128, 0)};

// An unknown style draws as a solid line.
Qt::PenStyle ToResponsePenStyle(int style) {
    switch (style) {
    case responsePenDash: return Qt::DashLine;
    case responsePenDot: return Qt::DotLine;
    default: return Qt::SolidLine;
    }
}

// A static empty list, so that Points can return a reference even for an index that does not
// exist.
const std::vector<ResponsePoint>& NoResponsePoints() {
    static const std::vector<ResponsePoint> none;
    return none;
}

// The view that tells the chart when it has drawn.
class ResponseChartView final : public QChartView {
public:
    explicit ResponseChartView(QChart* chart) : QChartView(chart) {}
    std::function<void()> drawn;

protected:
    void paintEvent(QPaintEvent* event) override {
        QChartView::paintEvent(event);
        // Called after the base class has painted, so the listener runs when the chart's content
        // is already on the view.
        if (drawn) drawn();
    }
};

}  // namespace

struct ResponseChart::State {
    struct Series {
        ResponseSeriesKind kind = ResponseSeriesKind::Line;
        VbColor color = 0;
        // Runs parallel to the points of the Qt series: the same count in the same order. Whatever
        // changes one must change the other, since point colours are set by index.
        std::vector<ResponsePoint> points;
        // Owned by the chart from addSeries until removeSeries, which hands it back to be deleted.
        QXYSeries* drawn = nullptr;
    };
    struct AxisState {
        QValueAxis* axis = nullptr;
        // True while the axis follows the data. It is cleared by SetAxisRange and by range changes
        // that arrive while settingRange is false.
        bool automatic = true;
        int labelSize = kResponseLabelSize;
        int gridStyle = responsePenSolid;
    };
    QChartView* view = nullptr;
    QChart* chart = nullptr;
    std::vector<Series> series;
    AxisState axes[2];
    bool zoom = false;
    bool pan = false;
    // True while the program itself changes ranges. Raise it through ResponseProgramChange, which
    // also lowers it on an early return.
    bool settingRange = false;
    QPoint panFrom;
    bool panning = false;
    // Not reduced when a series is removed, so the next series continues the colour cycle.
    int added = 0;  // series added so far, for their starting colours
    bool cursorActive = false;
    double cursorX = 0.0;
    bool draggingCursor = false;
    QGraphicsLineItem* cursorLine = nullptr;
    // The zoom rectangle being dragged, and the ranges before the first zoom.
    QGraphicsRectItem* zoomRect = nullptr;
    bool dragging = false;
    // In the chart's coordinates, as are the zoom rectangle and the plot area it is compared with.
    QPointF dragFrom;
    VbColor zoomColor = 0;
    int zoomStyle = responsePenSolid;
    // True while before and beforeAutomatic hold saved ranges. The wheel and panning set it too,
    // not just the rectangle.
    bool zoomed = false;
    // First index the axis (0 bottom, 1 left), second index 0 for the minimum and 1 for the
    // maximum.
    double before[2][2] = {{0, 0}, {0, 0}};
    bool beforeAutomatic[2] = {true, true};
    int pointer = 0;

    AxisState& Of(ResponseAxis a) { return axes[a == ResponseAxis::Bottom ? 0 : 1]; }
    const AxisState& Of(ResponseAxis a) const { return axes[a == ResponseAxis::Bottom ? 0 : 1]; }
    // The check to make before indexing series; the public methods ignore a bad index or return a
    // neutral value.
    bool Has(int s) const { return s >= 0 && s < static_cast<int>(series.size()); }
};

namespace {
// A change the program makes: the axes' range changes it brings are no user's zoom.
class ResponseProgramChange {
public:
    // Keeps the earlier value so that scopes can nest. AddXY raises the flag and
    // ApplyAutomaticRanges raises it again; when the inner scope ends the flag must stay true for
    // the rest of AddXY.
    explicit ResponseProgramChange(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~ResponseProgramChange() { flag_ = was_; }
    ResponseProgramChange(const ResponseProgramChange&) = delete;
    ResponseProgramChange& operator=(const ResponseProgramChange&) = delete;

private:
    bool& flag_;
    bool was_;
};
}  // namespace

// Dragging with the right button scrolls the view while panning is on.
class ResponseChartMouseFilter : public QObject {
public:
    explicit ResponseChartMouseFilter(ResponseChart& chart) : chart_(chart) {}
    // Returning true ends the event here; false lets the chart view handle it as well.
    bool eventFilter(QObject*, QEvent* event) override {
        // Checked before State is touched, because events can still arrive while the control is
        // being taken down.
        if (chart_.Destroying()) return false;
        auto& s = *chart_.s_;
        const auto type = event->type();
        if (type == QEvent::Wheel && s.zoom) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            const int steps = wheel->angleDelta().y();
            // A purely horizontal wheel movement is swallowed without zooming.
            if (steps == 0) return true;
            // Must come before the zoom, whose range change switches off automatic scaling and
            // would spoil the saved state.
            chart_.RememberRanges();
            // The factors are reciprocal: a span of 10 becomes 8 after one step in and 10 again
            // after one step out.
            s.chart->zoom(steps > 0 ? 1.25 : 0.8);
            if (chart_.WheelZoomed) chart_.WheelZoomed();
            return true;
        }
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
            return false;
        auto* e = static_cast<QMouseEvent*>(event);
        if (s.cursorActive && CursorEvent(s, type, e)) return true;
        if (s.zoom && ZoomEvent(s, type, e)) return true;
        // The right button is the pan button; without panning it does nothing (the drawing
        // layer's own zoom-out on a right click is not the chart's).
        if (!s.pan)
            return (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease) &&
                   e->button() == Qt::RightButton;
        const QPoint p = e->position().toPoint();
        if (type == QEvent::MouseButtonPress && e->button() == Qt::RightButton) {
            s.panning = true;
            s.panFrom = p;
            return true;
        }
        if (type == QEvent::MouseMove && s.panning) {
            const QPoint d = p - s.panFrom;
            // Moving the start point along makes each scroll cover just the distance since the
            // last move event.
            s.panFrom = p;
            chart_.RememberRanges();
            // The signs make the content follow the pointer: dragging 10 pixels to the right shows
            // what lay 10 pixels further left.
            s.chart->scroll(-d.x(), d.y());
            if (chart_.Scrolled) chart_.Scrolled();
            return true;
        }
        if (type == QEvent::MouseButtonRelease && e->button() == Qt::RightButton && s.panning) {
            s.panning = false;
            return true;
        }
        return false;
    }

private:
    // The zoom rectangle: drawn while the left button drags, then a zoom to it (dragged to the
    // lower right) or the undo (dragged to the left).
    bool ZoomEvent(ResponseChart::State& s, QEvent::Type type, QMouseEvent* e) {
        // From viewport pixels through the scene to the chart, whose coordinates plotArea uses.
        const QPointF at = s.chart->mapFromScene(s.view->mapToScene(e->position().toPoint()));
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
            // A drag has to begin inside the plot; a press elsewhere is left to the later
            // handlers.
            if (!s.chart->plotArea().contains(at)) return false;
            s.dragging = true;
            s.dragFrom = at;
            s.zoomRect->setRect(QRectF(at, at));
            s.zoomRect->show();
            return true;
        }
        if (!s.dragging) return false;
        if (type == QEvent::MouseMove) {
            s.zoomRect->setRect(QRectF(s.dragFrom, at).normalized());
            return true;
        }
        if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton) {
            // The drag is ended and the rectangle hidden before the zoom or undo runs, so their
            // callbacks see a finished drag.
            s.dragging = false;
            s.zoomRect->hide();
            // With a start at (100, 100), a release at (90, 150) undoes the zoom, one at (150,
            // 140) zooms to a 50 x 40 area, and one at (150, 90) does nothing.
            if (at.x() < s.dragFrom.x()) {
                chart_.UndoZoom();
            } else if (at.x() > s.dragFrom.x() && at.y() > s.dragFrom.y()) {
                // A drag that ends outside the plot is cut off at its edge.
                chart_.ZoomTo(QRectF(s.dragFrom, at).intersected(s.chart->plotArea()));
            }
            return true;
        }
        return false;
    }

    // The left button on the plot moves the cursor; true when the event was the cursor's.
    bool CursorEvent(ResponseChart::State& s, QEvent::Type type, QMouseEvent* e) {
        const QPointF at = s.view->mapToScene(e->position().toPoint());
        const QPointF inChart = s.chart->mapFromScene(at);
        const QRectF plot = s.chart->plotArea();
        if (type == QEvent::MouseButtonPress && e->button() == Qt::LeftButton && plot.contains(inChart)) {
            // No return here: the press goes on to the code below, so the cursor jumps to the
            // clicked position at once.
            s.draggingCursor = true;
        } else if (type == QEvent::MouseButtonRelease && e->button() == Qt::LeftButton && s.draggingCursor) {
            s.draggingCursor = false;
            return true;
        } else if (!(type == QEvent::MouseMove && s.draggingCursor)) {
            return false;
        }
        QValueAxis* axis = s.axes[0].axis;
        // The inverse of the calculation in PlaceCursorLine. With a plot starting at 50, 200 wide,
        // and an axis from 0 to 10, pixel 100 gives 50 / 200 * 10 = 2.5.
        const double x = axis->min() + (inChart.x() - plot.left()) / plot.width() * (axis->max() - axis->min());
        // Dragging past the side of the plot holds the cursor at the end of the axis.
        s.cursorX = std::clamp(x, axis->min(), axis->max());
        chart_.PlaceCursorLine();
        if (chart_.CursorMoved) chart_.CursorMoved();
        return true;
    }

    ResponseChart& chart_;
};

ResponseChart::ResponseChart(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "ResponseChart"), s_(std::make_unique<State>()) {
    s_->chart = new QChart;
    s_->chart->legend()->hide();
    s_->chart->setMargins(QMargins(4, 4, 4, 4));
    auto* view = new ResponseChartView(s_->chart);
    // Captures the control itself, hence the Destroying check before AfterDraw is used.
    view->drawn = [this] {
        if (!Destroying() && AfterDraw) AfterDraw();
    };
    s_->view = view;
    // The zoom rectangle is drawn by the event filter, so Qt's own rubber band must stay off.
    s_->view->setRubberBand(QChartView::NoRubberBand);
    const Qt::Alignment sides[2] = {Qt::AlignBottom, Qt::AlignLeft};
    for (int a = 0; a < 2; ++a) {
        auto* axis = new QValueAxis;
        s_->chart->addAxis(axis, sides[a]);
        s_->axes[a].axis = axis;
        QFont font = axis->labelsFont();
        // The same size that AxisState starts with, so AxisLabelFontSize reports the real font
        // from the beginning.
        font.setPointSize(kResponseLabelSize);
        axis->setLabelsFont(font);
        // A range the user's zoom or scroll gives is kept: the axis no longer follows the data.
        QObject::connect(axis, &QValueAxis::rangeChanged, axis, [this, a](qreal, qreal) {
            // Without the flag, fitting the axis to new data would itself switch automatic scaling
            // off.
            if (!s_->settingRange) s_->axes[a].automatic = false;
        });
    }
    // As a child of the chart the item uses its coordinates and is deleted with it. The cursor
    // line below is made the same way.
    s_->zoomRect = new QGraphicsRectItem(s_->chart);
    s_->zoomRect->setPen(QPen(Qt::black, 1));
    // One above the cursor line's 100, so the rectangle is drawn over it.
    s_->zoomRect->setZValue(101);
    s_->zoomRect->hide();
    s_->cursorLine = new QGraphicsLineItem(s_->chart);
    s_->cursorLine->setPen(QPen(Qt::black, 1));
    s_->cursorLine->setZValue(100);
    s_->cursorLine->hide();
    // The cursor line is placed in pixels while its position is an axis value, so it must be
    // placed again whenever the plot area moves or the bottom range changes.
    QObject::connect(s_->chart, &QChart::plotAreaChanged, s_->chart, [this](const QRectF&) { PlaceCursorLine(); });
    QObject::connect(s_->axes[0].axis, &QValueAxis::rangeChanged, s_->chart,
                     [this](qreal, qreal) { PlaceCursorLine(); });
    Attach(s_->view, container);
    auto* filter = new ResponseChartMouseFilter(*this);
    filter->setParent(s_->view);
    // A scroll area gets its mouse and wheel events through the viewport; a filter on the view
    // itself would miss them.
    s_->view->viewport()->installEventFilter(filter);
}

// The destructor's body runs before s_ is destroyed, so callbacks that fire during this call still
// find their State.
ResponseChart::~ResponseChart() { DestroyWidget(); }

int ResponseChart::SeriesCount() const { return static_cast<int>(s_->series.size()); }

// Returns the index of the new series. It stays valid until a series with a lower index, or this
// one, is removed.
int ResponseChart::AddSeries(ResponseSeriesKind kind) {
    // Attaching a series can change an axis range; the guard keeps that from ending automatic
    // scaling.
    ResponseProgramChange quiet(s_->settingRange);
    State::Series entry;
    entry.kind = kind;
    // The table has eight colours: the ninth series added gets 8 % 8 = 0, the first colour again.
    entry.color = kResponseSeriesColours[static_cast<std::size_t>(s_->added++) % std::size(kResponseSeriesColours)];
    QXYSeries* drawn = nullptr;
    if (kind == ResponseSeriesKind::Point) {
        auto* points = new QScatterSeries;
        points->setMarkerSize(6);
        points->setBorderColor(Qt::transparent);
        drawn = points;
    } else {
        drawn = new QLineSeries;
    }
    // A series must belong to the chart before axes can be attached to it.
    s_->chart->addSeries(drawn);
    drawn->attachAxis(s_->axes[0].axis);
    drawn->attachAxis(s_->axes[1].axis);
    drawn->setColor(ToQColor(entry.color));
    entry.drawn = drawn;
    s_->series.push_back(std::move(entry));
    return SeriesCount() - 1;
}

void ResponseChart::RemoveSeries(int series) {
    ResponseProgramChange quiet(s_->settingRange);
    if (!s_->Has(series)) return;
    QXYSeries* drawn = s_->series[static_cast<std::size_t>(series)].drawn;
    s_->chart->removeSeries(drawn);
    // removeSeries gives ownership back to the caller, so the series would leak without this.
    delete drawn;
    // Later series move down by one: after removing index 1, the former series 2 is series 1.
    s_->series.erase(s_->series.begin() + series);
    ApplyAutomaticRanges();
}

// Removes from the end so that no remaining index shifts. Once the points are gone, automatic axes
// keep their last range.
void ResponseChart::RemoveAllSeries() {
    while (SeriesCount() > 0) RemoveSeries(SeriesCount() - 1);
}

ResponseSeriesKind ResponseChart::SeriesKind(int series) const {
    return s_->Has(series) ? s_->series[static_cast<std::size_t>(series)].kind : ResponseSeriesKind::Line;
}

VbColor ResponseChart::SeriesColor(int series) const {
    return s_->Has(series) ? s_->series[static_cast<std::size_t>(series)].color : 0;
}

// Points that were added with a colour of their own keep it.
void ResponseChart::SetSeriesColor(int series, VbColor color) {
    if (!s_->Has(series)) return;
    auto& entry = s_->series[static_cast<std::size_t>(series)];
    entry.color = color;
    entry.drawn->setColor(ToQColor(color));
}

// The label is stored with the point and not passed to the Qt series. While an axis is automatic,
// every call goes through all stored points again, so adding many points costs more and more.
void ResponseChart::AddXY(int series, double x, double y, const std::string& label, VbColor color) {
    ResponseProgramChange quiet(s_->settingRange);
    if (!s_->Has(series)) return;
    auto& entry = s_->series[static_cast<std::size_t>(series)];
    entry.points.push_back({x, y, label, color});
    entry.drawn->append(x, y);
    if (color != kResponseSeriesColor) {
        // The index of the point just appended: the third point is configured as 2.
        entry.drawn->setPointConfiguration(static_cast<int>(entry.points.size()) - 1,
                                           QXYSeries::PointConfiguration::Color, ToQColor(color));
    }
    ApplyAutomaticRanges();
}

// Empties the series but keeps it, with its index and colour.
void ResponseChart::ClearSeries(int series) {
    ResponseProgramChange quiet(s_->settingRange);
    if (!s_->Has(series)) return;
    auto& entry = s_->series[static_cast<std::size_t>(series)];
    entry.points.clear();
    entry.drawn->clear();
    ApplyAutomaticRanges();
}

int ResponseChart::PointCount(int series) const {
    return s_->Has(series) ? static_cast<int>(s_->series[static_cast<std::size_t>(series)].points.size()) : 0;
}

const std::vector<ResponsePoint>& ResponseChart::Points(int series) const {
    return s_->Has(series) ? s_->series[static_cast<std::size_t>(series)].points : NoResponsePoints();
}

// The automatic axes over the data of every series (a flat extent widened by one either side).
void ResponseChart::ApplyAutomaticRanges() {
    for (int a = 0; a < 2; ++a) {
        if (!s_->axes[a].automatic) continue;
        // Reversed limits: the first value replaces both, and lo stays above hi when there are no
        // points.
        double lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
        for (const auto& entry : s_->series) {
            for (const ResponsePoint& p : entry.points) {
                const double v = a == 0 ? p.x : p.y;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
        }
        if (lo > hi) continue;  // no points: the range stays
        // A single point at 5 gives the range 4 to 6, which avoids an axis of zero length.
        if (lo == hi) {
            lo -= 1.0;
            hi += 1.0;
        }
        ResponseProgramChange quiet(s_->settingRange);
        s_->axes[a].axis->setRange(lo, hi);
    }
}

bool ResponseChart::AxisAutomatic(ResponseAxis axis) const { return s_->Of(axis).automatic; }
// Switching to manual keeps the range as it is; switching to automatic fits it to the data at
// once.
void ResponseChart::SetAxisAutomatic(ResponseAxis axis, bool automatic) {
    s_->Of(axis).automatic = automatic;
    if (automatic) ApplyAutomaticRanges();
}
void ResponseChart::SetAxisRange(ResponseAxis axis, double minimum, double maximum) {
    auto& a = s_->Of(axis);
    // Set by hand, because the guard below stops the rangeChanged handler from doing it.
    a.automatic = false;
    ResponseProgramChange quiet(s_->settingRange);
    a.axis->setRange(minimum, maximum);
}
double ResponseChart::AxisMinimum(ResponseAxis axis) const { return s_->Of(axis).axis->min(); }
double ResponseChart::AxisMaximum(ResponseAxis axis) const { return s_->Of(axis).axis->max(); }
int ResponseChart::AxisLabelFontSize(ResponseAxis axis) const { return s_->Of(axis).labelSize; }
void ResponseChart::SetAxisLabelFontSize(ResponseAxis axis, int points) {
    auto& a = s_->Of(axis);
    // Qt requires a point size above zero, so 0 and negative sizes become 1.
    a.labelSize = std::max(points, 1);
    QFont font = a.axis->labelsFont();
    font.setPointSize(a.labelSize);
    a.axis->setLabelsFont(font);
}
bool ResponseChart::AxisGridVisible(ResponseAxis axis) const { return s_->Of(axis).axis->isGridLineVisible(); }
void ResponseChart::SetAxisGridVisible(ResponseAxis axis, bool visible) {
    s_->Of(axis).axis->setGridLineVisible(visible);
}
int ResponseChart::AxisGridPenStyle(ResponseAxis axis) const { return s_->Of(axis).gridStyle; }
void ResponseChart::SetAxisGridPenStyle(ResponseAxis axis, int style) {
    auto& a = s_->Of(axis);
    // Stored as given: an unknown style draws solid, but AxisGridPenStyle still returns the
    // caller's number.
    a.gridStyle = style;
    QPen pen = a.axis->gridLinePen();
    pen.setStyle(ToResponsePenStyle(style));
    a.axis->setGridLinePen(pen);
}

bool ResponseChart::ZoomEnabled() const { return s_->zoom; }
void ResponseChart::SetZoomEnabled(bool on) {
    s_->zoom = on;
    // Switching zoom off in the middle of a drag also drops the rectangle; the release would no
    // longer reach ZoomEvent to hide it.
    if (!on && s_->dragging) {
        s_->dragging = false;
        s_->zoomRect->hide();
    }
}
VbColor ResponseChart::ZoomPenColor() const { return s_->zoomColor; }
int ResponseChart::ZoomPenStyle() const { return s_->zoomStyle; }
void ResponseChart::SetZoomPen(VbColor color, int style) {
    s_->zoomColor = color;
    s_->zoomStyle = style;
    QPen pen(ToQColor(color), 1);
    pen.setStyle(ToResponsePenStyle(style));
    s_->zoomRect->setPen(pen);
}
bool ResponseChart::ZoomRectangleVisible() const { return s_->zoomRect->isVisible(); }

// The ranges shown before the first zoom or scroll since the last undo.
void ResponseChart::RememberRanges() {
    // Later zooms must not overwrite the first saved ranges. Going from 0-10 to 2-6 and then 3-4,
    // an undo returns to 0-10.
    if (s_->zoomed) return;
    s_->zoomed = true;
    for (int a = 0; a < 2; ++a) {
        s_->before[a][0] = s_->axes[a].axis->min();
        s_->before[a][1] = s_->axes[a].axis->max();
        s_->beforeAutomatic[a] = s_->axes[a].automatic;
    }
}

// Takes a rectangle in the chart's coordinates. An empty one is ignored without calling Zoomed.
void ResponseChart::ZoomTo(const QRectF& plotRect) {
    if (plotRect.width() <= 0 || plotRect.height() <= 0) return;
    RememberRanges();
    s_->chart->zoomIn(plotRect);
    if (Zoomed) Zoomed();
}

void ResponseChart::UndoZoom() {
    if (s_->zoomed) {
        s_->zoomed = false;
        for (int a = 0; a < 2; ++a) {
            s_->settingRange = true;
            s_->axes[a].axis->setRange(s_->before[a][0], s_->before[a][1]);
            s_->settingRange = false;
            // Restored after setRange, so the saved mode is what remains.
            s_->axes[a].automatic = s_->beforeAutomatic[a];
        }
        // Axes that were automatic before the zoom also take in points added since then.
        ApplyAutomaticRanges();
    }
    // Called even when there was no zoom to undo.
    if (ZoomUndone) ZoomUndone();
}

// Looks at the points of all series and returns 0 when there are none.
double ResponseChart::SeriesMinimum(ResponseAxis axis) const {
    bool any = false;
    double v = 0.0;
    for (const auto& entry : s_->series)
        for (const ResponsePoint& p : entry.points) {
            const double x = axis == ResponseAxis::Bottom ? p.x : p.y;
            // The first value replaces the starting 0; otherwise points at 3 and 7 would give a
            // minimum of 0.
            v = any ? std::min(v, x) : x;
            any = true;
        }
    return v;
}
double ResponseChart::SeriesMaximum(ResponseAxis axis) const {
    bool any = false;
    double v = 0.0;
    for (const auto& entry : s_->series)
        for (const ResponsePoint& p : entry.points) {
            const double x = axis == ResponseAxis::Bottom ? p.x : p.y;
            // As in SeriesMinimum: without the flag, points at -7 and -3 would give a maximum of
            // 0.
            v = any ? std::max(v, x) : x;
            any = true;
        }
    return v;
}
int ResponseChart::MousePointer() const { return s_->pointer; }
void ResponseChart::SetMousePointer(int code) {
    // Any code is remembered and returned by MousePointer, though just the hand changes the cursor
    // shown.
    s_->pointer = code;
    if (code == responsePointerHand) {
        s_->view->viewport()->setCursor(Qt::OpenHandCursor);
    } else {
        s_->view->viewport()->unsetCursor();
    }
}
bool ResponseChart::PanEnabled() const { return s_->pan; }
void ResponseChart::SetPanEnabled(bool on) { s_->pan = on; }
bool ResponseChart::LegendVisible() const { return s_->chart->legend()->isVisible(); }
void ResponseChart::SetLegendVisible(bool visible) { s_->chart->legend()->setVisible(visible); }

bool ResponseChart::CursorActive() const { return s_->cursorActive; }
void ResponseChart::SetCursorActive(bool active) {
    s_->cursorActive = active;
    // Ends a drag in progress, so switching the cursor on again does not resume it. cursorX keeps
    // its value.
    s_->draggingCursor = false;
    PlaceCursorLine();
}
double ResponseChart::CursorX() const { return s_->cursorX; }
void ResponseChart::SetCursorX(double x) {
    // Not limited to the axis range: a position outside it is kept, and its line appears once the
    // range includes it. CursorMoved is not called.
    s_->cursorX = x;
    PlaceCursorLine();
}
bool ResponseChart::CursorLineVisible() const { return s_->cursorLine->isVisible(); }

void ResponseChart::PlaceCursorLine() {
    QValueAxis* axis = s_->axes[0].axis;
    const QRectF plot = s_->chart->plotArea();
    // Requiring max above min also protects the division below.
    const bool inView = axis->max() > axis->min() && s_->cursorX >= axis->min() && s_->cursorX <= axis->max();
    if (!s_->cursorActive || !inView || plot.width() <= 0) {
        s_->cursorLine->hide();
        return;
    }
    // With an axis from 0 to 10 and a plot starting at 50, 200 wide, cursorX 2.5 gives 50 + 0.25 *
    // 200 = 100.
    const double px = plot.left() + (s_->cursorX - axis->min()) / (axis->max() - axis->min()) * plot.width();
    s_->cursorLine->setLine(px, plot.top(), px, plot.bottom());
    s_->cursorLine->show();
}

}  // namespace twr::forms
