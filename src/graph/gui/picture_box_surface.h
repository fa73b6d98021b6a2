// The graph's drawing surface on a picture box of the forms layer: a whole redraw paints with
// one painter (the picture box's batch) and traces go as polylines.
#pragma once
#include <vector>

#include "graph/draw_surface.h"
#include "platform/forms/picture_box.h"

namespace twr::graph {

// Holds a reference and does not own the box, so the box must outlive the surface. Pen, colours
// and print position live in the box itself: a change made directly on it shows up here, and
// settings changed through here stay on the box.
class PictureBoxSurface : public DrawSurface {
public:
    explicit PictureBoxSurface(forms::PictureBox& box) : box_(box) {}
    forms::PictureBox& Box() const { return box_; }

    void Cls() override { box_.Cls(); }
    void Line(double x1, double y1, double x2, double y2) override { box_.Line(x1, y1, x2, y2); }
    // Converts the points to double in `points_` before handing them on, so the buffer's storage
    // is kept from one trace to the next.
    void Polyline(std::span<const SurfacePoint> points, VbColor color) override;
    // The single filled box is used for a solid pen of width 1 or less; other pens go to the base
    // class version.
    void FillColumns(std::int32_t x1, std::int32_t x2, std::int32_t yTop, std::int32_t yBottom, VbColor color) override;
    void FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, VbColor color) override {
        box_.Line(x1, y1, x2, y2, color, forms::kLineBoxFilled);
    }
    // Borrows the box's fill style and colour for the circle and puts both back, so later drawing
    // keeps its own fill. The outline is still drawn with the box's current pen settings.
    void FillCircle(double x, double y, double radius, VbColor fill) override;
    void SetPrintPosition(double x, double y) override {
        box_.CurrentX = x;
        box_.CurrentY = y;
    }
    // Read back from the box, so after a Print this is where the box left its position, not the
    // value last set.
    double PrintX() const override { return box_.CurrentX; }
    double PrintY() const override { return box_.CurrentY; }
    void Print(const std::string& text) override { box_.Print(text); }
    void SetFontName(const std::string& name) override { box_.SetFontName(name); }
    void SetFontSize(double points) override { box_.SetFontSize(points); }
    void SetFontBold(bool bold) override { box_.SetFontBold(bold); }
    void RemovePicture() override;
    void BeginBatch() override { box_.BeginBatch(); }
    void EndBatch() override { box_.EndBatch(); }

    VbColor ForeColor() const override { return box_.ForeColor(); }
    void SetForeColor(VbColor color) override { box_.SetForeColor(color); }
    int DrawWidth() const override { return box_.DrawWidth(); }
    void SetDrawWidth(int width) override { box_.SetDrawWidth(width); }
    int DrawStyle() const override { return box_.DrawStyle(); }
    void SetDrawStyle(int style) override { box_.SetDrawStyle(style); }
    VbColor BackColor() const override { return box_.BackColor(); }
    void SetBackColor(VbColor color) override { box_.SetBackColor(color); }
    double ScaleWidth() const override { return box_.ScaleWidth(); }
    double ScaleHeight() const override { return box_.ScaleHeight(); }
    // Measured on the box's image, whereas ScaleWidth and ScaleHeight report the box's own scale,
    // so the two pairs need not agree.
    double Width() const override;
    double Height() const override;

private:
    forms::PictureBox& box_;
    std::vector<forms::ScalePoint> points_;  // reused by Polyline
};

}  // namespace twr::graph
