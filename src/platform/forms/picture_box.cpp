// Picture box drawing surface.
#include "platform/forms/picture_box.h"

#include <QDropEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/forms/key_codes.h"
#include "platform/forms/qt_convert.h"

namespace twr::forms {

// The surface and its drawing settings. The image is as large as the widget in pixels, while
// callers draw in scale units: scaleLeft and scaleTop are the values at the top left corner,
// scaleWidth and scaleHeight the units across the whole image. The batch painter is declared after
// the image it paints on, so it is destroyed first.
struct PictureBox::State {
    QImage image;
    VbColor backColor = vbButtonFaceRgb;
    VbColor foreColor = vbBlack;
    VbColor fillColor = vbBlack;
    int drawWidth = 1;
    int drawStyle = 0;
    int fillStyle = 1;
    int scaleMode = vbTwips;
    double scaleLeft = 0;
    double scaleTop = 0;
    double scaleWidth = 0;
    double scaleHeight = 0;
    // The painter of a running batch, and how deep the batches nest.
    std::unique_ptr<QPainter> batch;
    // Counts BeginBatch calls even when a null image kept the painter from opening, so that each
    // EndBatch still finds its match.
    int batchDepth = 0;
    std::vector<QPoint> polyline;  // reused by Polyline
};

// The widget that shows the surface and passes mouse and size changes back.
class SurfaceWidget : public QWidget {
public:
    explicit SurfaceWidget(PictureBox& box) : box_(box) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, box_.Image());
    }
    void resizeEvent(QResizeEvent*) override { box_.Resized(); }
    void mousePressEvent(QMouseEvent* e) override { Forward(box_.MouseDown, e); }
    void mouseMoveEvent(QMouseEvent* e) override { Forward(box_.MouseMove, e); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        Forward(box_.MouseUp, e);
        // Click comes after MouseUp, and only when the left button is released inside the widget;
        // dragging off the box before letting go gives MouseUp alone.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && box_.Click) box_.Click();
    }
    // Files dragged from the desktop (manual drop mode: the handler decides what to do).
    void dragEnterEvent(QDragEnterEvent* e) override {
        if (e->mimeData()->hasUrls()) e->acceptProposedAction();
    }
    void dropEvent(QDropEvent* e) override {
        std::vector<std::string> paths;
        for (const QUrl& url : e->mimeData()->urls())
            if (url.isLocalFile()) paths.push_back(FromQ(url.toLocalFile()));
        // A drag with any URL is let in, but the drop is accepted only if at least one URL is a
        // local file and a handler is set.
        if (paths.empty() || !box_.OLEDragDrop) return;
        e->acceptProposedAction();
        box_.OLEDragDrop(paths);
    }

private:
    void Forward(const std::function<void(int, int, double, double)>& handler, QMouseEvent* e) {
        if (!handler) return;
        // A move reports all the buttons held, a press or release only the one that changed. On a
        // release, Qt's buttons() no longer contains the released button, so button() is needed
        // there.
        Qt::MouseButtons buttons = e->type() == QEvent::MouseMove ? e->buttons() : Qt::MouseButtons(e->button());
        int button = 0;
        if (buttons & Qt::LeftButton) button |= 1;
        if (buttons & Qt::RightButton) button |= 2;
        if (buttons & Qt::MiddleButton) button |= 4;
        const auto& s = *box_.s_;
        QPointF p = e->position();
        double w = box_.Image().width(), h = box_.Image().height();
        // The inverse of ToPixelX. With an image 200 pixels wide, scaleLeft 10 and scaleWidth 50,
        // the mouse at pixel 100 gives 10 + 100 * 50 / 200 = 35. An image without width or height
        // gives the scale origin instead of dividing by zero.
        double x = w > 0 ? s.scaleLeft + p.x() * s.scaleWidth / w : s.scaleLeft;
        double y = h > 0 ? s.scaleTop + p.y() * s.scaleHeight / h : s.scaleTop;
        handler(button, VbShiftState(e->modifiers()), x, y);
    }
    PictureBox& box_;
};

namespace {

Qt::PenStyle PenStyleOf(int drawStyle) {
    switch (drawStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// A solid line one pixel wide written straight into the pixels of a 32-bit image, both ends
// included, clipped to the image: one pixel per column of a flat line, one per row of a steep
// one. The polylines of a graph redraw (hundreds of thousands of short lines, most of them
// vertical) draw much faster this way than through a painter, and Line draws the same pixels.
struct Pixels {
    // Calling bits() detaches the image if it shares its pixels, so the pointer belongs to this
    // image alone. It holds only until the image is replaced or detached again; make a new Pixels
    // for each drawing call. The casts to QRgb need a format of 32 bits per pixel, which the
    // callers check.
    explicit Pixels(QImage& image)
        : bits(image.bits()), stride(image.bytesPerLine()), w(image.width()), h(image.height()) {}
    uchar* bits;
    qsizetype stride;
    int w, h;
};

// Flat and steep lines differ only in the axis stepped along; vertical and horizontal ones get
// plain loops. The ends are put in ascending order first, so a line covers the same pixels
// whichever way it is drawn.
inline void RasterLine(const Pixels& target, QPoint a, QPoint b, QRgb rgb) {
    const int w = target.w, h = target.h;
    uchar* bits = target.bits;
    const qsizetype stride = target.stride;
    auto put = [&](int x, int y) { reinterpret_cast<QRgb*>(bits + y * stride)[x] = rgb; };
    int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (dx == 0) {
        if (a.x() < 0 || a.x() >= w) return;
        int y0 = std::max(std::min(a.y(), b.y()), 0), y1 = std::min(std::max(a.y(), b.y()), h - 1);
        for (int y = y0; y <= y1; ++y) put(a.x(), y);
        return;
    }
    if (dy == 0) {
        if (a.y() < 0 || a.y() >= h) return;
        int x0 = std::max(std::min(a.x(), b.x()), 0), x1 = std::min(std::max(a.x(), b.x()), w - 1);
        QRgb* row = reinterpret_cast<QRgb*>(bits + a.y() * stride);
        for (int x = x0; x <= x1; ++x) row[x] = rgb;
        return;
    }
    // Along the longer axis, the other coordinate is the nearest to the line (halves up), in
    // whole numbers: floor((2 t d + n) / 2n) for step t of a line rising d over n steps.
    auto nearest = [](std::int64_t t, std::int64_t d, std::int64_t n) {
        // From (0,0) to (4,2), step 1 is exactly half way: (2*1*2 + 4) / 8 = 1, so it rounds up.
        // Integer division cuts towards zero, hence the separate branch for a negative num:
        // falling by 2 over 4, step 3 gives -8 / 8 = -1, which is -1.5 with the half rounded up.
        // The 64-bit types hold the products of long lines.
        std::int64_t num = 2 * t * d + n, den = 2 * n;
        return static_cast<int>(num >= 0 ? num / den : -((-num + den - 1) / den));
    };
    if (std::abs(dx) >= std::abs(dy)) {
        if (a.x() > b.x()) std::swap(a, b);
        const std::int64_t run = b.x() - a.x(), rise = b.y() - a.y();
        // Only the loop range is clipped. The step is still counted from the real end a, so a line
        // that starts outside the image keeps the slope and pixels of the whole line.
        int x0 = std::max(a.x(), 0), x1 = std::min(b.x(), w - 1);
        for (int x = x0; x <= x1; ++x) {
            int y = a.y() + nearest(x - a.x(), rise, run);
            if (y >= 0 && y < h) put(x, y);
        }
    } else {
        if (a.y() > b.y()) std::swap(a, b);
        const std::int64_t run = b.y() - a.y(), rise = b.x() - a.x();
        int y0 = std::max(a.y(), 0), y1 = std::min(b.y(), h - 1);
        for (int y = y0; y <= y1; ++y) {
            int x = a.x() + nearest(y - a.y(), rise, run);
            if (x >= 0 && x < w) put(x, y);
        }
    }
}

}  // namespace

// Ends a running batch's painter for a drawing call that paints on its own, and opens it again
// afterwards (so the surface never has two painters at once).
class PauseBatch {
public:
    explicit PauseBatch(std::unique_ptr<QPainter>& batch, QImage& image) : batch_(batch), image_(image) {
        if (batch_) {
            // Destroying the painter ends it. The one opened later starts with default settings,
            // so nothing may rely on a pen, brush or font surviving from one drawing call of a
            // batch to the next.
            batch_.reset();
            paused_ = true;
        }
    }
    // Runs at the end of the caller's scope. Callers declare the pause before their own painter,
    // so that painter is destroyed first and the surface is free again here. If the image has
    // become null meanwhile, the batch goes on without a painter.
    ~PauseBatch() {
        if (paused_ && !image_.isNull()) batch_ = std::make_unique<QPainter>(&image_);
    }

private:
    std::unique_ptr<QPainter>& batch_;
    QImage& image_;
    bool paused_ = false;
};

PictureBox::PictureBox(Form& form, std::string name, int index, QWidget* container)
    : Control(form, std::move(name), index, "PictureBox"), s_(std::make_unique<State>()) {
    auto* widget = new SurfaceWidget(*this);
    widget->setAttribute(Qt::WA_OpaquePaintEvent);
    Attach(widget, container);
    // The image starts out null; this gives it the widget's size and sets the scale extents.
    Resized();
}

// The widget refers back to this box and reads its state, so it has to go while s_ still exists.
PictureBox::~PictureBox() { DestroyWidget(); }

const QImage& PictureBox::Image() const { return s_->image; }
void PictureBox::SetDropEnabled(bool enabled) { Widget()->setAcceptDrops(enabled); }
bool PictureBox::DropEnabled() const { return Widget()->acceptDrops(); }

// Fits the image and the scale to the widget. The old drawing stays at the top left, cut off where
// the box shrank, and new area takes the back colour. In twips or pixels the extents follow the
// size; in a user scale they stay, so the same units then spread over more or fewer pixels.
void PictureBox::Resized() {
    QWidget* w = Widget();
    if (!w) return;
    QSize size = w->size();
    if (size != s_->image.size()) {
        PauseBatch pause(s_->batch, s_->image);
        // A size without area gives a null image, on which the drawing calls paint nothing. What
        // was drawn before is then gone, even if the box grows again.
        QImage grown(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
        if (!grown.isNull()) {
            grown.fill(ToQColor(s_->backColor));
            QPainter painter(&grown);
            painter.drawImage(0, 0, s_->image);
        }
        s_->image = grown;
    }
    if (s_->scaleMode == vbTwips) {
        s_->scaleWidth = PixelsToTwips(size.width());
        s_->scaleHeight = PixelsToTwips(size.height());
    } else if (s_->scaleMode == vbPixels) {
        s_->scaleWidth = size.width();
        s_->scaleHeight = size.height();
    }
    w->update();
}

// Gives a fraction of a pixel; callers that need whole pixels take the floor. A scale without
// width maps everything to 0. The width may be negative, which makes the axis run the other way.
double PictureBox::ToPixelX(double x) const {
    if (s_->scaleWidth == 0) return 0;
    return (x - s_->scaleLeft) * s_->image.width() / s_->scaleWidth;
}
double PictureBox::ToPixelY(double y) const {
    if (s_->scaleHeight == 0) return 0;
    return (y - s_->scaleTop) * s_->image.height() / s_->scaleHeight;
}

void PictureBox::Refresh() {
    if (s_->batch) return;  // the batch repaints once at its end
    if (Widget()) Widget()->update();
}

void PictureBox::DetachForPixels() {
    // Pixels written directly must land where the batch's painter paints: when a copy of the
    // image shares its pixels, the image gets its own before the painter is opened again.
    if (s_->batch && !s_->image.isDetached()) {
        PauseBatch pause(s_->batch, s_->image);
        s_->image.bits();
    }
}

void PictureBox::BeginBatch() {
    // Only the outermost call opens a painter; inner pairs just move the count.
    if (s_->batchDepth++ > 0 || s_->image.isNull()) return;
    s_->batch = std::make_unique<QPainter>(&s_->image);
}

void PictureBox::EndBatch() {
    // A call without a matching BeginBatch is ignored. The painter has to be gone before Refresh,
    // which does nothing while a batch is open.
    if (s_->batchDepth == 0 || --s_->batchDepth > 0) return;
    s_->batch.reset();
    Refresh();
}

// Draws connected segments and leaves the current position on the last point. Thin solid lines on
// a 32-bit image are written by RasterLine, beside an open batch painter; everything else goes
// through the batch's painter or, without one, a painter of its own.
void PictureBox::Polyline(std::span<const ScalePoint> points, VbColor color) {
    if (s_->image.isNull() || points.empty()) return;
    auto& pts = s_->polyline;
    pts.clear();
    pts.reserve(points.size());
    double sx = s_->scaleWidth == 0 ? 0 : s_->image.width() / s_->scaleWidth;
    double sy = s_->scaleHeight == 0 ? 0 : s_->image.height() / s_->scaleHeight;
    // The pixel a position falls in (held within +-1e9 pixels, far outside any picture).
    auto pixel = [](double v) {
        // The limit keeps the cast to int defined, and the difference of two held positions still
        // fits an int. NaN fails the first comparison and becomes -1e9. The cast cuts towards
        // zero, so the next lines correct it to a floor: 2.7 gives 2, while -0.5 gives 0 and then
        // -1.
        v = v > -1e9 ? (v < 1e9 ? v : 1e9) : -1e9;
        int i = static_cast<int>(v);
        return i > v ? i - 1 : i;
    };
    for (const ScalePoint& p : points)
        pts.emplace_back(pixel((p.x - s_->scaleLeft) * sx), pixel((p.y - s_->scaleTop) * sy));
    const QColor qcolor = ToQColor(color == kForeColor ? s_->foreColor : color);
    const QImage::Format format = s_->image.format();
    if (s_->drawWidth <= 1 && s_->drawStyle == 0 &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)) {
        // Thin solid lines go straight into the pixels.
        DetachForPixels();
        const QRgb rgb = qcolor.rgb();
        const Pixels target(s_->image);
        if (pts.size() == 1) RasterLine(target, pts[0], pts[0], rgb);
        // Points in one column one after the other cover the rows between their lowest and
        // highest: one vertical line, then on to the next column from the last of them.
        std::size_t i = 1;
        // Pixels (3,5), (3,9), (3,2), (4,6): the first three share column 3, so one line covers
        // rows 2 to 9 and i moves to the fourth point. The next segment then starts from (3,2),
        // the last point visited, not from the end of the merged line.
        while (i < pts.size()) {
            if (pts[i].x() != pts[i - 1].x()) {
                RasterLine(target, pts[i - 1], pts[i], rgb);
                ++i;
                continue;
            }
            int low = std::min(pts[i - 1].y(), pts[i].y()), high = std::max(pts[i - 1].y(), pts[i].y());
            std::size_t j = i + 1;
            for (; j < pts.size() && pts[j].x() == pts[i].x(); ++j) {
                low = std::min(low, pts[j].y());
                high = std::max(high, pts[j].y());
            }
            RasterLine(target, QPoint(pts[i].x(), low), QPoint(pts[i].x(), high), rgb);
            i = j;
        }
        CurrentX = points.back().x;
        CurrentY = points.back().y;
        Refresh();
        return;
    }
    QPen pen(qcolor);
    // Width 0 is Qt's cosmetic pen, one pixel wide under any transformation.
    pen.setWidth(s_->drawWidth <= 1 ? 0 : s_->drawWidth);
    pen.setStyle(PenStyleOf(s_->drawStyle));
    std::unique_ptr<QPainter> own;
    QPainter* painter = s_->batch.get();
    if (!painter) painter = (own = std::make_unique<QPainter>(&s_->image)).get();
    painter->setPen(pen);
    // Points that all coincide make a dot, as a line of no length does.
    bool dot = std::all_of(pts.begin(), pts.end(), [&](const QPoint& p) { return p == pts[0]; });
    if (dot)
        painter->drawPoint(pts[0]);
    else
        painter->drawPolyline(pts.data(), static_cast<int>(pts.size()));
    const ScalePoint& last = points.back();
    CurrentX = last.x;
    CurrentY = last.y;
    own.reset();
    Refresh();
}

void PictureBox::Cls() {
    if (s_->batch) {
        // QImage::fill could detach the image and leave the batch's painter on the old pixels, so
        // during a batch the clearing goes through that painter. Source mode replaces pixels
        // instead of blending, and restore brings back the painter's earlier mode.
        s_->batch->save();
        s_->batch->setCompositionMode(QPainter::CompositionMode_Source);
        s_->batch->fillRect(s_->image.rect(), ToQColor(s_->backColor));
        s_->batch->restore();
    } else {
        s_->image.fill(ToQColor(s_->backColor));
    }
    CurrentX = s_->scaleLeft;
    CurrentY = s_->scaleTop;
    Refresh();
}

// Sets one pixel, or with a wider pen a round dot of that diameter about the pixel's centre: a
// draw width of 4 gives a radius of 2. The floor keeps a position just left of or above the
// surface at pixel -1, outside, where a plain cast would pull it onto pixel 0.
void PictureBox::PSet(double x, double y, VbColor color) {
    if (s_->image.isNull()) return;
    PauseBatch pause(s_->batch, s_->image);
    QColor c = ToQColor(color == kForeColor ? s_->foreColor : color);
    int px = static_cast<int>(std::floor(ToPixelX(x)));
    int py = static_cast<int>(std::floor(ToPixelY(y)));
    if (s_->drawWidth <= 1) {
        if (s_->image.rect().contains(px, py)) s_->image.setPixelColor(px, py, c);
    } else {
        QPainter painter(&s_->image);
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        double r = s_->drawWidth / 2.0;
        painter.drawEllipse(QPointF(px + 0.5, py + 0.5), r, r);
    }
    CurrentX = x;
    CurrentY = y;
    Refresh();
}

// Takes the floor as PSet does, so both address the same pixel. Outside the image, or with a null
// image, the result is -1.
VbColor PictureBox::Point(double x, double y) const {
    int px = static_cast<int>(std::floor(ToPixelX(x)));
    int py = static_cast<int>(std::floor(ToPixelY(y)));
    if (!s_->image.rect().contains(px, py)) return -1;
    return FromQColor(s_->image.pixelColor(px, py));
}

void PictureBox::Line(double x1, double y1, double x2, double y2, VbColor color, int box) {
    if (s_->image.isNull()) return;
    QColor c = ToQColor(color == kForeColor ? s_->foreColor : color);
    QPoint p1(static_cast<int>(std::floor(ToPixelX(x1))), static_cast<int>(std::floor(ToPixelY(y1))));
    QPoint p2(static_cast<int>(std::floor(ToPixelX(x2))), static_cast<int>(std::floor(ToPixelY(y2))));
    const QImage::Format format = s_->image.format();
    if (box == kLineOnly && s_->drawWidth <= 1 && s_->drawStyle == 0 &&
        (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32)) {
        // A thin solid line: the same pixels as a polyline's segment.
        DetachForPixels();
        RasterLine(Pixels(s_->image), p1, p2, c.rgb());
        CurrentX = x2;
        CurrentY = y2;
        Refresh();
        return;
    }
    std::unique_ptr<QPainter> own;
    QPainter* painter = s_->batch.get();
    if (!painter) painter = (own = std::make_unique<QPainter>(&s_->image)).get();
    if (box == kLineBoxFilled) {
        painter->fillRect(QRect(p1, p2).normalized(), c);
    } else {
        QPen pen(c);
        pen.setWidth(s_->drawWidth <= 1 ? 0 : s_->drawWidth);
        pen.setStyle(PenStyleOf(s_->drawStyle));
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        if (box == kLineBox) {
            QRect r = QRect(p1, p2).normalized();
            // QRect counts both corners as inside, but a one-pixel outline reaches one pixel past
            // the rectangle's width and height. Corners (2,3) and (5,7) make a width of 4; drawn
            // with 3, the outline covers columns 2 to 5 and ends on the second corner.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        } else if (p1 == p2) {
            painter->drawPoint(p1);  // a line of no length still marks its point
        } else {
            painter->drawLine(p1, p2);
        }
    }
    own.reset();
    CurrentX = x2;
    CurrentY = y2;
    Refresh();
}

void PictureBox::Circle(double x, double y, double radius, VbColor color) {
    if (s_->image.isNull() || s_->scaleWidth == 0) return;
    PauseBatch pause(s_->batch, s_->image);
    QColor c = ToQColor(color == kForeColor ? s_->foreColor : color);
    // The radius is in horizontal units and serves both axes, so the circle stays round even when
    // the two scales differ. With 200 pixels for 50 units, a radius of 5 is 20 pixels.
    double r = std::abs(radius * s_->image.width() / s_->scaleWidth);
    QPainter painter(&s_->image);
    QPen pen(c);
    pen.setWidth(s_->drawWidth <= 1 ? 0 : s_->drawWidth);
    pen.setStyle(PenStyleOf(s_->drawStyle));
    painter.setPen(pen);
    painter.setBrush(s_->fillStyle == 0 ? QBrush(ToQColor(s_->fillColor)) : QBrush(Qt::NoBrush));
    painter.drawEllipse(QPointF(ToPixelX(x), ToPixelY(y)), r, r);
    CurrentX = x;
    CurrentY = y;
    Refresh();
}

double PictureBox::TextWidth(const std::string& text) const {
    QFontMetricsF metrics(Widget() ? Widget()->font() : QFont());
    double px = metrics.horizontalAdvance(ToQ(text));
    // Measured in pixels with the widget's font, then turned into scale units, so that Print can
    // add the result to CurrentX.
    return s_->image.width() > 0 ? px * s_->scaleWidth / s_->image.width() : 0;
}

double PictureBox::TextHeight(const std::string&) const {
    QFontMetricsF metrics(Widget() ? Widget()->font() : QFont());
    return s_->image.height() > 0 ? metrics.height() * s_->scaleHeight / s_->image.height() : 0;
}

// The current position is the top left of the text, so the ascent is added to reach the baseline
// that drawText expects. A new line returns to scaleLeft, not to where the text began.
void PictureBox::Print(const std::string& text, bool newLine) {
    if (!s_->image.isNull()) {
        PauseBatch pause(s_->batch, s_->image);
        QPainter painter(&s_->image);
        painter.setFont(Widget()->font());
        painter.setPen(ToQColor(s_->foreColor));
        QFontMetricsF metrics(Widget()->font());
        painter.drawText(QPointF(ToPixelX(CurrentX), ToPixelY(CurrentY) + metrics.ascent()), ToQ(text));
    }
    if (newLine) {
        CurrentX = s_->scaleLeft;
        // TextHeight keeps the sign of the scale. With a scale running from 100 at the top to 0 at
        // the bottom of 200 pixels, text 16 pixels high measures -8, so CurrentY goes from 100 to
        // 92, which is pixel row 16: one line down.
        CurrentY += TextHeight(text);
    } else {
        CurrentX += TextWidth(text);
    }
    Refresh();
}

// Clears the surface, which also puts the current position at the scale origin, then paints the
// picture at its own size from pixel (0,0), whatever the scale. A null picture just leaves the
// cleared surface.
void PictureBox::SetPicture(const Picture& picture) {
    picture_ = picture;
    Cls();
    if (picture.IsNull() || s_->image.isNull()) return;
    PauseBatch pause(s_->batch, s_->image);
    QPainter painter(&s_->image);
    painter.drawImage(QPointF(0, 0), picture.Image());
    Refresh();
}

void PictureBox::PaintPicture(const QImage& image, double x, double y, double width, double height) {
    if (s_->image.isNull()) return;
    PauseBatch pause(s_->batch, s_->image);
    QPainter painter(&s_->image);
    // Both corners are converted separately, so a scale with a reversed axis gives a rectangle
    // with its corners swapped; normalized() turns it round before the image is stretched into it.
    // The current position does not move.
    QRectF target(QPointF(ToPixelX(x), ToPixelY(y)), QPointF(ToPixelX(x + width), ToPixelY(y + height)));
    painter.drawImage(target.normalized(), image);
    Refresh();
}

VbColor PictureBox::BackColor() const { return s_->backColor; }
void PictureBox::SetBackColor(VbColor color) {
    s_->backColor = color;
    // A new back colour wipes the drawing and resets the current position; a new fore colour only
    // affects what is drawn afterwards.
    Cls();
}
VbColor PictureBox::ForeColor() const { return s_->foreColor; }
void PictureBox::SetForeColor(VbColor color) { s_->foreColor = color; }
int PictureBox::DrawWidth() const { return s_->drawWidth; }
void PictureBox::SetDrawWidth(int pixels) { s_->drawWidth = std::max(pixels, 1); }
int PictureBox::DrawStyle() const { return s_->drawStyle; }
void PictureBox::SetDrawStyle(int style) { s_->drawStyle = style; }
int PictureBox::FillStyle() const { return s_->fillStyle; }
void PictureBox::SetFillStyle(int style) { s_->fillStyle = style; }
VbColor PictureBox::FillColor() const { return s_->fillColor; }
void PictureBox::SetFillColor(VbColor color) { s_->fillColor = color; }

int PictureBox::ScaleMode() const { return s_->scaleMode; }
// Twips and pixels put the origin back to 0 and let Resized work out the extents. Any other mode
// is only recorded and keeps the present origin and extents.
void PictureBox::SetScaleMode(int mode) {
    s_->scaleMode = mode;
    if (mode == vbTwips || mode == vbPixels) {
        s_->scaleLeft = 0;
        s_->scaleTop = 0;
        Resized();
    }
}
double PictureBox::ScaleLeft() const { return s_->scaleLeft; }
double PictureBox::ScaleTop() const { return s_->scaleTop; }
double PictureBox::ScaleWidth() const { return s_->scaleWidth; }
double PictureBox::ScaleHeight() const { return s_->scaleHeight; }
void PictureBox::SetScaleLeft(double value) {
    // Setting any part of the scale by hand switches to user mode; otherwise the next Resized
    // would overwrite the extents with the widget's size.
    s_->scaleMode = vbUser;
    s_->scaleLeft = value;
}
void PictureBox::SetScaleTop(double value) {
    s_->scaleMode = vbUser;
    s_->scaleTop = value;
}
void PictureBox::SetScaleWidth(double value) {
    s_->scaleMode = vbUser;
    s_->scaleWidth = value;
}
void PictureBox::SetScaleHeight(double value) {
    s_->scaleMode = vbUser;
    s_->scaleHeight = value;
}
// Takes the values at the top left and bottom right corners. Scale(0, 100, 50, 0) gives a height
// of -100, so y grows upwards: on 200 pixels, y = 75 lies at (75 - 100) * 200 / -100 = 50 pixels
// from the top.
void PictureBox::Scale(double x1, double y1, double x2, double y2) {
    s_->scaleMode = vbUser;
    s_->scaleLeft = x1;
    s_->scaleTop = y1;
    s_->scaleWidth = x2 - x1;
    s_->scaleHeight = y2 - y1;
}
void PictureBox::ResetScale() { SetScaleMode(vbTwips); }

}  // namespace twr::forms
