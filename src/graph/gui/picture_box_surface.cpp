#include "graph/gui/picture_box_surface.h"

#include <QImage>

namespace twr::graph {

void PictureBoxSurface::Polyline(std::span<const SurfacePoint> points, VbColor color) {
    points_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) points_[i] = {double(points[i].x), double(points[i].y)};
    box_.Polyline(points_, color);
}

void PictureBoxSurface::FillColumns(std::int32_t x1, std::int32_t x2, std::int32_t yTop, std::int32_t yBottom,
                                    VbColor color) {
    // With a thin solid pen the lines fill the block exactly: one filled box.
    if (box_.DrawWidth() <= 1 && box_.DrawStyle() == 0) {
        box_.Line(x1, yTop, x2, yBottom, color, forms::kLineBoxFilled);
        return;
    }
    DrawSurface::FillColumns(x1, x2, yTop, yBottom, color);
}

void PictureBoxSurface::FillCircle(double x, double y, double radius, VbColor fill) {
    const int style = box_.FillStyle();
    const VbColor color = box_.FillColor();
    box_.SetFillStyle(0);
    box_.SetFillColor(fill);
    box_.Circle(x, y, radius);
    box_.SetFillStyle(style);
    box_.SetFillColor(color);
}

// An empty picture: the box shows its background colour again.
void PictureBoxSurface::RemovePicture() { box_.SetPicture(forms::Picture()); }

// The picture box has no border: its outer size is its surface's size.
double PictureBoxSurface::Width() const { return box_.Image().width(); }
double PictureBoxSurface::Height() const { return box_.Image().height(); }

}  // namespace twr::graph
