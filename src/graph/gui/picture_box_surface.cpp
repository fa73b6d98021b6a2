#include "graph/gui/picture_box_surface.h"

#include <QImage>

namespace twr::graph {

void PictureBoxSurface::Polyline(std::span<const SurfacePoint> points, VbColor color) {
    points_.resize(points.size());
    for (std::size_t i = 0; i < points.size(); ++i) points_[i] = {double(points[i].x), double(points[i].y)};
    box_.Polyline(points_, color);
}

// The picture box has no border: its outer size is its surface's size.
double PictureBoxSurface::Width() const { return box_.Image().width(); }
double PictureBoxSurface::Height() const { return box_.Image().height(); }

}  // namespace twr::graph
