// What the graph drawing needs of a picture: a drawing surface with VB's picture-box methods and
// a polyline for whole traces. The picture box implements it for the windows; tests record it.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/forms/twips.h"

namespace twr::graph {

using forms::VbColor;

// A point in the picture's scale units, already rounded to whole units.
struct SurfacePoint {
    std::int32_t x;
    std::int32_t y;
};

class DrawSurface {
public:
    virtual ~DrawSurface() = default;

    // Erases the picture to its background colour.
    virtual void Cls() = 0;
    // A line from (x1, y1) to (x2, y2) in the pen colour, width and style.
    virtual void Line(double x1, double y1, double x2, double y2) = 0;
    // Lines joining the points in order, in the given colour with the pen's width and style.
    // The default draws them one by one.
    virtual void Polyline(std::span<const SurfacePoint> points, VbColor color) {
        VbColor pen = ForeColor();
        SetForeColor(color);
        if (points.size() == 1) Line(points[0].x, points[0].y, points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i)
            Line(points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
        SetForeColor(pen);
    }
    // Vertical lines from yTop to yBottom in every column from x1 to x2, in the given colour with
    // the pen's width and style. The default draws them as one zigzag polyline.
    virtual void FillColumns(std::int32_t x1, std::int32_t x2, std::int32_t yTop, std::int32_t yBottom, VbColor color) {
        std::vector<SurfacePoint> zigzag;
        zigzag.reserve(static_cast<std::size_t>(x2 - x1 + 1) * 2);
        for (std::int32_t c = x1; c <= x2; ++c) {
            bool down = ((c - x1) & 1) == 0;
            zigzag.push_back({c, down ? yTop : yBottom});
            zigzag.push_back({c, down ? yBottom : yTop});
        }
        Polyline(zigzag, color);
    }
    // A box from (x1, y1) to (x2, y2), both corners included, filled in the given colour. The
    // default fills it column by column with a pen of width 1.
    virtual void FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, VbColor color) {
        const int width = DrawWidth();
        SetDrawWidth(1);
        FillColumns(std::min(x1, x2), std::max(x1, x2), std::min(y1, y2), std::max(y1, y2), color);
        SetDrawWidth(width);
    }
    // A circle of the given radius round (x, y), filled in `fill` and outlined in the pen colour.
    // The default fills it with horizontal lines and outlines it with a polygon.
    virtual void FillCircle(double x, double y, double radius, VbColor fill) {
        const VbColor pen = ForeColor();
        SetForeColor(fill);
        for (double dy = -radius; dy <= radius; dy += 1) {
            const double dx = std::sqrt(std::max(0.0, radius * radius - dy * dy));
            Line(x - dx, y + dy, x + dx, y + dy);
        }
        std::vector<SurfacePoint> outline;
        constexpr int kSides = 24;
        for (int i = 0; i <= kSides; ++i) {
            const double a = 2 * 3.14159265358979 * i / kSides;
            outline.push_back({static_cast<std::int32_t>(std::lround(x + radius * std::cos(a))),
                               static_cast<std::int32_t>(std::lround(y + radius * std::sin(a)))});
        }
        Polyline(outline, pen);
        SetForeColor(pen);
    }
    // A redraw of many lines is bracketed by these, so the surface can paint them in one go and
    // show the result once. They nest.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}

    // Text: printed with its top-left corner at the print position, in the surface's font. The
    // print position and the font persist on the surface between calls. A surface that shows no
    // text ignores them.
    virtual void SetPrintPosition(double x, double y) {
        (void)x;
        (void)y;
    }
    virtual double PrintX() const { return 0.0; }
    virtual double PrintY() const { return 0.0; }
    virtual void Print(const std::string& text) { (void)text; }
    virtual void SetFontName(const std::string& name) { (void)name; }
    virtual void SetFontSize(double points) { (void)points; }
    virtual void SetFontBold(bool bold) { (void)bold; }
    // Removes the picture shown under the drawing (a picture set on the control), if any.
    virtual void RemovePicture() {}

    virtual VbColor ForeColor() const = 0;
    virtual void SetForeColor(VbColor color) = 0;
    virtual int DrawWidth() const = 0;
    virtual void SetDrawWidth(int width) = 0;
    virtual int DrawStyle() const = 0;  // 0 solid
    virtual void SetDrawStyle(int style) = 0;
    virtual VbColor BackColor() const = 0;
    virtual void SetBackColor(VbColor color) = 0;  // also erases the picture

    virtual double ScaleWidth() const = 0;
    virtual double ScaleHeight() const = 0;
    // Outer size of the control in pixels (the graph windows work in pixels).
    virtual double Width() const = 0;
    virtual double Height() const = 0;
};

// Brackets a batch on a surface for the life of the guard.
class SurfaceBatch {
public:
    explicit SurfaceBatch(DrawSurface* surface) : surface_(surface) {
        if (surface_) surface_->BeginBatch();
    }
    ~SurfaceBatch() {
        if (surface_) surface_->EndBatch();
    }
    SurfaceBatch(const SurfaceBatch&) = delete;
    SurfaceBatch& operator=(const SurfaceBatch&) = delete;

private:
    DrawSurface* surface_;
};

}  // namespace twr::graph
