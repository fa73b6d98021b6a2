// clsGraph3: drawing the torque characteristic on the pictures of its window (grid, the
// boundaries of the short-time and continuous operating regions, the operating points with red
// over-range marks) and the vertical scale labels, in the three drawing modes: 1 colour screen,
// 2 print layout, 3 gray display.
#include <algorithm>
#include <cmath>

#include "graph/cls_graph3.h"
#include "graph/graph_geometry.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

constexpr VbColor kGraph3DrawingGridGreen = forms::RGB(0, 128, 0);
constexpr VbColor kGraph3DrawingGray128 = forms::RGB(128, 128, 128);
constexpr VbColor kGraph3DrawingOverRangeRed = forms::RGB(255, 0, 0);
constexpr int kSolid = 0;
constexpr int kDotted = 2;

// A picture coordinate: the nearest whole number; the drawing stops at one that cannot be had.
struct Stop {};
std::int32_t Near(double value) {
    std::int32_t out = 0;
    if (!TryNear(value, out)) throw Stop{};
    return out;
}

// The speed / torque mapping of one drawing: x = x0 + v * xs, y = y0 + p * ys, each rounded.
struct Mapping {
    double xs;
    std::int32_t x0;
    double ys;
    std::int32_t y0;
    std::int32_t X(double v) const { return Near(x0 + v * xs); }
    std::int32_t Y(double p) const { return Near(y0 + p * ys); }
};

// The pen of one boundary line.
struct Pen {
    VbColor color;
    int width;
    int style;
};

std::string Graph3DrawingNumberText(double value) { return vb::CStr(value + 0.0); }

}  // namespace

VbColor clsGraph3::GrayModeColor(VbColor /*color*/) { return forms::vbBlack; }

GraphWindowView& clsGraph3::LegendWindow(GraphWindowView& window, std::int16_t mode) const {
    if (mode == kPrintMode || !display_) return window;
    return *display_;
}

void clsGraph3::DrawGraph() {
    if (!display_) return;
    DrawGraphOnForm(*display_, buttonMode_[1] ? kGrayMode : kColourMode, true);
}

void clsGraph3::DrawGraphFrameGrayModeChange(DrawSurface& picture, bool gray) {
    const std::int16_t mode = gray ? kGrayMode : kColourMode;
    picture.SetBackColor(gray ? forms::vbWhite : forms::vbBlack);
    DrawGraphGrid(picture, mode);
    if (display_) DrawGraphOnForm(*display_, mode, true);
}

void clsGraph3::DrawGraphGrayModeChange(GraphWindowView& window, bool gray) {
    for (int ch = 0; ch < 2; ++ch) {
        const VbColor color = gray ? forms::vbWhite : AChColorRGB(ch);
        window.SetChannelLabelColor(ChannelLabel::lblCH, ch, color);
        window.SetChannelLabelColor(ChannelLabel::LblCh, ch, color);
        window.SetChannelLabelColor(ChannelLabel::lblCHJK, ch, color);
    }
}

void clsGraph3::DrawGraphOnForm(GraphWindowView& window, std::int16_t mode, bool clear) {
    SurfaceBatch graphBatch(&window.PicGraph());
    SurfaceBatch scaleBatch(&window.PicScale());
    try {
        DrawBody(window, mode, clear);
    } catch (const Stop&) {
        // The drawing ends here, keeping what it drew.
    } catch (const StopDrawing&) {
    } catch (const vb::VbError&) {
    }
}

void clsGraph3::DrawBody(GraphWindowView& window, std::int16_t mode, bool clear) {
    DrawSurface& pic = window.PicGraph();
    if (clear) {
        pic.Cls();
        window.PicScale().Cls();
        pic.SetDrawWidth(1);
        pic.SetDrawStyle(kSolid);
        DrawGraphGrid(pic, mode);
    }
    // Ten divisions of TimeDiv r/min fill the width; division GraphXPos is the first shown.
    if (timeDiv_ == 0) throw StopDrawing{};
    const double div = static_cast<double>(timeDiv_);
    const double xs = pic.ScaleWidth() / (div * 10);
    const std::int32_t x0 = Near(-static_cast<double>(graphXPos_) * div * xs);
    if (aChSel_[0] != -1 && aChSel_[1] != -1) {
        DrawMotorArea(window, mode, xs, x0);
        DrawTorqueTrace(window, xs, x0, mode);
    }
    pic.SetDrawWidth(1);
}

void clsGraph3::DrawGraphGrid(DrawSurface& picture, std::int16_t mode) {
    picture.SetForeColor(mode == kColourMode || mode == kPrintMode ? kGraph3DrawingGridGreen : kGraph3DrawingGray128);
    const double w = picture.ScaleWidth(), h = picture.ScaleHeight();
    std::int32_t right = 0, bottom = 0, p = 0;
    if (!TryNear(w, right) || !TryNear(h, bottom)) return;
    double pos = 0;
    for (int k = 1; k <= 9; ++k) {
        pos += h / 10;
        if (TryNear(pos, p)) picture.Line(0, p, right, p);
    }
    pos = 0;
    for (int k = 1; k <= 9; ++k) {
        pos += w / 10;
        if (TryNear(pos, p)) picture.Line(p, 0, p, bottom);
    }
    std::int32_t x = 0, y = 0;
    if (mode == kPrintMode && TryNear(h - 1, y) && TryNear(w - 1, x)) {
        picture.Line(0, y, right, y);
        picture.Line(x, 0, x, bottom);
    }
}

void clsGraph3::DrawMotorArea(GraphWindowView& window, std::int16_t mode, double xs, std::int32_t x0) {
    DrawSurface& pic = window.PicGraph();
    if (graphYDiv_[0] == 0) graphYDiv_[0] = 1;
    const double h = pic.ScaleHeight();
    const Mapping m{xs, x0, -h / (graphYDiv_[0] * 10), Near(h)};

    // The pens of the mode: the print layout draws every boundary in the colour of its legend
    // line linCh(1); gray display in black.
    VbColor printColor = 0;
    int printWidth = 1;
    if (mode == kPrintMode && !window.LegendLine(1, printColor, printWidth)) throw StopDrawing{};
    auto penOf = [&](int entry, int colourWidth, int otherWidth) -> Pen {
        switch (mode) {
        case kPrintMode: return {printColor, otherWidth, kSolid};
        case kGrayMode: return {GrayModeColor(ColorRGB(entry)), otherWidth, kSolid};
        default: return {ColorRGB(entry), colourWidth, kSolid};
        }
    };
    auto use = [&](const Pen& pen) {
        pic.SetForeColor(pen.color);
        pic.SetDrawWidth(pen.width);
        pic.SetDrawStyle(pen.style);
    };
    GraphWindowView& legend = LegendWindow(window, mode);
    auto styleLegend = [&](TorqueLegendLine line, const Pen& pen) {
        switch (mode) {
        case kPrintMode:
            // The print layout's Line3 only: its width and the dotted style.
            if (line == TorqueLegendLine::Line3) {
                legend.SetLegendLineWidth(line, pen.width);
                legend.SetLegendLineDotted(line, true);
            }
            break;
        case kGrayMode:
            if (line == TorqueLegendLine::Line3) legend.SetLegendLineDotted(line, true);
            legend.SetLegendLineWidth(line, pen.width);
            legend.SetLegendLineColor(line, pen.color);
            break;
        default:
            legend.SetLegendLineWidth(line, pen.width);
            legend.SetLegendLineColor(line, pen.color);
            break;
        }
    };

    // The additional short-time limit, dotted.
    if (maxRevMaxTorq100_ != 0 || bendedRev100_ != 0) {
        Pen pen = penOf(0, 2, 1);
        pen.style = kDotted;
        const std::int32_t xa = m.X(bendedRev100_), ya = m.Y(maxCurrent_);
        const std::int32_t xb = m.X(maxRev_);
        const std::int32_t yb = maxTorq_ != 0 ? m.Y(maxRevMaxTorq100_ / maxTorq_ * maxCurrent_) : 0;
        use(pen);
        pic.Line(xa, ya, xb, yb);
        styleLegend(TorqueLegendLine::Line3, pen);
    }

    // The short-time region: the maximum current up to the bend speed, then down to the torque
    // available at maximum speed.
    {
        const Pen pen = penOf(2, 2, 2);
        use(pen);
        const std::int32_t y1 = m.Y(maxCurrent_);
        const std::int32_t xBend = m.X(bendedRev_);
        pic.Line(m.X(0), y1, xBend, y1);
        const std::int32_t y2 = maxTorq_ != 0 ? m.Y(maxRevMaxTorq_ / maxTorq_ * maxCurrent_) : y1;
        pic.Line(xBend, y1, m.X(maxRev_), y2);
        styleLegend(TorqueLegendLine::LineTan, pen);
    }

    // The continuous region from (0, 100 %): to the rated speed, or through the bend points.
    {
        const Pen pen = penOf(4, 2, 4);
        use(pen);
        std::int32_t x = m.X(0), y = m.Y(100);
        auto lineTo = [&](std::int32_t nx, std::int32_t ny) {
            pic.Line(x, y, nx, ny);
            x = nx;
            y = ny;
        };
        if (crook1Rev_ == 0) {
            lineTo(m.X(ratedRev_), y);
        } else {
            lineTo(m.X(crook1Rev_), y);
            // A bend point keeps the previous point's coordinate where its value is 0.
            const double bends[2][2] = {{crook2Rev_, crook2Torq_}, {crook3Rev_, crook3Torq_}};
            for (const auto& bend : bends) {
                std::int32_t nx = x, ny = y;
                if (bend[0] != 0) nx = m.X(bend[0]);
                if (ratedTorq_ != 0 && bend[1] != 0) ny = m.Y(bend[1] / ratedTorq_ * 100);
                lineTo(nx, ny);
            }
        }
        lineTo(m.X(maxRev_), ratedTorq_ != 0 ? m.Y(maxRevRatedTorq_ / ratedTorq_ * 100) : y);
        styleLegend(TorqueLegendLine::LineRen, pen);
    }
    pic.SetDrawWidth(1);
}

// The operating points as a polyline of |speed| against |torque|. A segment whose end lies above
// the top of the scale (or whose start lies below the bottom edge) is marked by a red line along
// the top (or bottom) edge between its two speeds. Runs of ordinary segments go to the picture as
// one polyline each, the red marks as their own lines between them, in the order of the samples;
// segments wholly left or right of the picture paint nothing and are left out.
void clsGraph3::DrawTorqueTrace(GraphWindowView& window, double xs, std::int32_t x0, std::int16_t mode) {
    DrawSurface& pic = window.PicGraph();
    VbColor color = AChColorRGB(1);
    int width = 1;
    if (mode == kPrintMode) {
        if (!window.LegendLine(1, color, width)) throw StopDrawing{};
    } else if (mode == kGrayMode) {
        color = GrayModeColor(color);
    }
    pic.SetForeColor(color);
    pic.SetDrawWidth(width);
    pic.SetDrawStyle(kSolid);

    const double h = pic.ScaleHeight(), w = pic.ScaleWidth();
    const Mapping m{xs, x0, -h / (graphYDiv_[0] * 10), Near(h)};
    const std::int32_t topMark = 0 + 1;  // one unit below the top edge (the scale's top is 0)
    const std::int32_t bottomMark = Near(h - 1);
    // A line reaches at most half its width (and a pixel) beyond its end points.
    const double margin = width + 1;
    const double leftLimit = -margin, rightLimit = w + margin;

    run_.clear();
    auto flush = [&] {
        if (run_.size() > 1) pic.Polyline(run_, color);
        run_.clear();
    };

    const std::int64_t count = std::min<std::int64_t>(buffSize_, static_cast<std::int64_t>(ach_[0].size()));
    if (count < 2) return;
    const double* speed = ach_[0].data();
    const double* torque = ach_[1].data();
    try {
        std::int32_t xa = m.X(std::fabs(speed[0])), ya = m.Y(std::fabs(torque[0]));
        for (std::int64_t i = 0; i + 1 < count; ++i) {
            const std::int32_t xb = m.X(std::fabs(speed[i + 1])), yb = m.Y(std::fabs(torque[i + 1]));
            const bool outside = std::max(xa, xb) < leftLimit || std::min(xa, xb) > rightLimit;
            if (ya <= h && yb >= 0) {
                if (outside) {
                    flush();
                } else {
                    if (run_.empty()) run_.push_back({xa, ya});
                    run_.push_back({xb, yb});
                }
            } else {
                flush();
                if (!outside) {
                    const std::int32_t y = ya <= h ? topMark : bottomMark;
                    pic.SetForeColor(kGraph3DrawingOverRangeRed);
                    pic.Line(xa, y, xb, y);
                    pic.SetForeColor(color);
                }
            }
            xa = xb;
            ya = yb;
        }
    } catch (const Stop&) {
        flush();  // a stop keeps the segments before it
        throw;
    }
    flush();
    pic.SetDrawWidth(1);
}

void clsGraph3::BtnGraph(std::int16_t ch) {
    if (ch != 0 || !display_) return;
    GraphWindowView& w = *display_;
    graphYDiv_[0] = 0;
    const bool enabled = w.CmbYDivEnabled(0);
    if (enabled) graphYDiv_[0] = vb::Val(w.CmbYDivText(0));
    for (int i = 0; i <= 10; ++i) {
        w.SetTickCaption(0, i,
                         enabled ? Graph3DrawingNumberText((graphZeroPos_[0] - i) * graphYDiv_[0]) : std::string());
        w.SetTickBold(0, i, false);
        w.SetTickLineColor(0, i + 1, forms::vbBlack);
    }
    const int zero = graphZeroPos_[0];
    if (zero >= 0 && zero <= 10) w.SetTickCaption(0, zero, "0");  // a zero line off the scale has no label
}

}  // namespace twr::graph
