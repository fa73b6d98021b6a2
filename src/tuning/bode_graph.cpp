/*
 * Draws one gain or phase graph at a time onto a picture surface: the grid, then the curves, then
 * markers where the window has them. DrawBodeAxes clears the picture and stores its size in
 * BodePicHeight and BodePicWidth, which the curve routines scale with, so axes must precede curves
 * for each graph. DrawBodeCurves passes the velocity-loop and closed-loop windows to
 * DrawLoopCurves and draws the others from the overlay slots. Both leave the drawn extremes in
 * shared variables, from which a scale can later be fitted.
 */
#include "tuning/bode_graph.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "app/message_service.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_format.h"
#include "tuning/analyzer_result.h"

namespace twr::tuning {

namespace {

constexpr VbColor kMonoBack = 0xFFFFFF;
constexpr VbColor kColourBack = 0x808080;
constexpr VbColor kMonoCursor = 0x000000;
constexpr VbColor kColourCursor = 0x80FF80;
constexpr VbColor kSlotButtonFace = 0xC0C0C0;
constexpr VbColor kSlotButtonCurrent = 0x808080;
constexpr int kDotted = 2;
constexpr int kSolid = 0;

// Points a curve has: the point count of the result, kept inside the 502-element vectors.
int CurvePoints() { return std::clamp<int>(AnalyzerPointCount, 0, static_cast<int>(kAnalyzerVectorSize) - 2); }

// A missing element reads as 0, so a curve shorter than the point count is continued as zeros and
// nothing outside the vector is touched.
double At(const std::vector<double>& v, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < v.size() ? v[static_cast<std::size_t>(i)] : 0.0;
}

// Picture y of a value: zeroY - H v / (6 perDiv), the division by a whole-number product as the
// scale arithmetic does it (overflow error 6, division by zero error 11).
double ValueY(double value, std::int32_t zeroY, std::int32_t perDiv, double h) {
    // The 64-bit product makes the range test possible: a perDiv of 357913941 gives 2147483646 and
    // passes, 357913942 raises error 6.
    const std::int64_t sixfold = 6 * static_cast<std::int64_t>(perDiv);
    if (sixfold > std::numeric_limits<std::int32_t>::max() || sixfold < std::numeric_limits<std::int32_t>::min())
        vb::RaiseVbError(6);
    if (sixfold == 0) vb::RaiseVbError(11);
    // With zeroY 300, h 600 and perDiv 10, a value of 20 lands at 300 - 600 * 20 / 60 = 100, two
    // divisions above the zero line.
    return BoundGraphValue(zeroY - h * value / static_cast<double>(sixfold), h);
}

// Picture x of an angular frequency (rad/s) on the axis that ends at BodeFreqMax.
double FreqX(double omega, double w) {
    const double f = omega / kBodeTwoPi;
    // 0.1 Hz is x = 0, since log(10 * 0.1) is 0; with BodeFreqMax 1000, 10 Hz falls at half the
    // width. Frequency 0 has no logarithm and is put at the left edge.
    const double x = f != 0 ? w * std::log(10 * f) / std::log(10 * BodeFreqMax) : 0.0;
    return BoundGraphValue(x, w);
}

graph::SurfacePoint Rounded(double x, double y) {
    return {static_cast<std::int32_t>(std::nearbyint(x)), static_cast<std::int32_t>(std::nearbyint(y))};
}

// Point 2 is the first of a series and restarts the tracking, so across several slots the result
// belongs to the last one tracked. Without points both stay 0.
struct Extremes {
    double max = 0, min = 0;
    void Track(int i, double v) {
        if (i == 2) {
            max = min = v;
        } else if (v >= max) {
            max = v;
        } else if (v < min) {
            min = v;
        }
    }
};

}  // namespace

// Holds far-off points at most 100 units outside the picture, so that coordinates stay small
// enough for the rounding to 32 bits: with a reference of 600, 5000 becomes 700 and -250 becomes
// -100.
double BoundGraphValue(double value, double reference) {
    if (value > reference + 100) return reference + 100;
    if (value < -100) return -100;
    return value;
}

void DrawBodeAxes(BodeWindow kind, BodeGraphView& view, int graph) {
    graph::DrawSurface& pic = view.Picture(graph);
    if (kind == BodeWindow::Analyzer || kind == BodeWindow::ClosedLoop) {
        const bool mono = (kind == BodeWindow::Analyzer ? AnalyzerMonoMode : ClosedLoopMonoMode) == 1;
        pic.SetBackColor(mono ? kMonoBack : kColourBack);
        for (int k = 0; k < 2; ++k) view.SetCursorBackColor(k, mono ? kMonoCursor : kColourCursor);
        if (kind == BodeWindow::Analyzer) {
            view.SetMarkerSwatchColor(2, mono ? kMonoBack : vb::QBColor(14));
            view.SetMarkerSwatchColor(1, mono ? kMonoBack : vb::QBColor(12));
            view.SetLegendLinesVisible(mono);
        }
    }
    // Marker lines from the last drawing leave their colour on the picture, so it is reset before
    // the grid.
    pic.SetForeColor(forms::vbWindowText);
    pic.Cls();
    // The size is kept for the curve drawing and the cursor read-out as well; the picture whose
    // axes were drawn last sets it.
    const double h =
        static_cast<double>(BodePicHeight = static_cast<std::int32_t>(std::nearbyint(std::fabs(pic.ScaleHeight()))));
    const double w =
        static_cast<double>(BodePicWidth = static_cast<std::int32_t>(std::nearbyint(std::fabs(pic.ScaleWidth()))));
    pic.SetDrawStyle(kDotted);
    pic.SetDrawWidth(1);
    graph::SurfaceBatch batch(&pic);
    // Five inner lines make six divisions, matching the seven captions and the factor 6 in ValueY.
    for (int k = 1; k <= 5; ++k) pic.Line(0, k * h / 6, w, k * h / 6);

    // The curves divide by log(10 * BodeFreqMax) alone, so BodeFreqMin must be 0.1, where the
    // second logarithm is 0, for grid and curves to line up.
    const double span = std::log(10 * BodeFreqMax) - std::log(10 * BodeFreqMin);
    auto x = [&](double f) { return w * std::log(10 * f) / span; };
    auto vertical = [&](double f) { pic.Line(x(f), 0, x(f), h); };
    const double left = view.PictureLeft(graph);
    auto centre = [&](int item, double f) {
        view.SetAxisLabelLeft(graph, item, left + x(f) - view.AxisLabelWidth(graph, item) / 2);
    };
    static constexpr std::array<float, 8> kSubDecade = {0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
    for (float f : kSubDecade) vertical(static_cast<double>(f));
    // Gives lines at 1 to 9, 10 to 90 and 100 to 900 Hz, with labels 1, 2 and 3 centred on 1, 10
    // and 100.
    for (int decade = 0; decade < 3; ++decade) {
        const double step = std::pow(10.0, decade);
        for (int k = 1; k <= 9; ++k) {
            vertical(k * step);
            if (k == 1) centre(decade + 1, step);
        }
    }
    if (BodeFreqMax != 4500) {
        vertical(1000);
        centre(4, 1000);
        vertical(2000);
    } else {
        for (int k = 1; k <= 4; ++k) vertical(k * 1000.0);
        centre(4, 1000);
        vertical(4500);
    }
    if (kind == BodeWindow::VelocityLoop || kind == BodeWindow::ClosedLoop || kind == BodeWindow::Analyzer) {
        for (int k = 0; k < 2; ++k) view.SetCursorHeight(k, view.PictureHeight(graph));
    }
}

std::vector<int> OverlayDrawOrder() {
    if (OverlayMode == 0) return {1};
    const int current = std::clamp<int>(OverlaySlot, 1, kOverlaySlots);
    const int selected = OverlaySelected >= 1 && OverlaySelected <= kOverlaySlots ? OverlaySelected : 0;
    std::vector<int> order;
    // The selected slot comes last so that it lies on top and supplies the marker values: slots 1
    // to 3 with 2 selected give 1, 3, 2. A selection beyond the current slot is ignored until the
    // store is full.
    if (!OverlayFull) {
        for (int s = 1; s <= current; ++s)
            if (s != selected) order.push_back(s);
        if (selected != 0 && selected <= current) order.push_back(selected);
    } else {
        const int start = selected != 0 ? selected : current;
        // Walks the ring from the slot after start and ends on start itself, so the selected or
        // current slot is again drawn last.
        for (int k = 1; k <= kOverlaySlots; ++k) order.push_back((start - 1 + k) % kOverlaySlots + 1);
    }
    return order;
}

// For the overlay windows an error raised by ValueY leaves this function, while DrawLoopCurves
// reports its own. The return value is 0 on every path.
std::int16_t DrawBodeCurves(BodeGraphView& view, std::int32_t& zeroY, std::int32_t& perDiv, int graph) {
    if (!AnalyzerMeasured && !AnalyzerFileLoaded) return 0;
    const BodeWindow kind = view.Kind();
    if (kind == BodeWindow::VelocityLoop || kind == BodeWindow::ClosedLoop) {
        DrawLoopCurves(view, zeroY, perDiv, graph);
        return 0;
    }
    const int n = CurvePoints();
    const auto last = static_cast<std::size_t>(n + 2);
    CurveX.assign(last, 0.0);
    std::vector<double> workY(last, 0.0);
    graph::DrawSurface& pic = view.Picture(graph);
    graph::SurfaceBatch batch(&pic);
    pic.SetDrawWidth(1);
    const double h = BodePicHeight, w = BodePicWidth;
    const bool mono = AnalyzerMonoMode == 1;
    const std::vector<int> order = OverlayDrawOrder();
    const double m1 = MarkerFreq1 / kBodeTwoPi, m2 = MarkerFreq2 / kBodeTwoPi;
    const std::vector<double>* shown = nullptr;  // the data of the slot drawn last
    int marker1 = 0, marker2 = 0;
    Extremes ext;
    std::vector<graph::SurfacePoint> points;
    points.reserve(last);
    for (std::size_t p = 1; p <= order.size(); ++p) {
        const int slot = order[p - 1];
        // The slot is drawn from the store; the analyzer arrays keep the current result.
        const auto& series = OverlayStore[static_cast<std::size_t>(slot - 1)].series;
        const std::vector<double>& data = series[graph == 1 ? 0 : 1];
        const std::vector<double>& freq = series[2];
        shown = &data;
        marker1 = marker2 = 0;
        points.clear();
        for (int i = 2; i <= n + 1; ++i) {
            const double v = At(data, i);
            ext.Track(i, v);
            workY[static_cast<std::size_t>(i)] = ValueY(v, zeroY, perDiv, h);
            const double f = At(freq, i) / kBodeTwoPi;
            // With rising frequencies this ends as the last point at or below the marker: for
            // points at 10, 20 and 30 Hz, a marker at 25 takes the second, index 3. Below the
            // first point it stays 0.
            if (m1 <= BodeFreqMax && m1 >= f) marker1 = i;
            if (m2 <= BodeFreqMax && m2 >= f) marker2 = i;
            CurveX[static_cast<std::size_t>(i)] = FreqX(At(freq, i), w);
            points.push_back(Rounded(CurveX[static_cast<std::size_t>(i)], workY[static_cast<std::size_t>(i)]));
        }
        VbColor colour = 0;
        int width = 2;
        const bool lastPosition = p == order.size();
        if (kind == BodeWindow::Analyzer) {
            colour = vb::QBColor(OverlayColors[static_cast<std::size_t>(slot - 1)]);
            if (mono && OverlayMode == 1 && lastPosition) width = 4;
        } else {
            // OverlayHighlight is a place in the drawing order, not a slot number, and it is used
            // up here: the next thick curve needs it set again.
            if (mono && OverlayMode == 1 && static_cast<int>(p) == OverlayHighlight) {
                width = 4;
                OverlayHighlight = 0;
            }
        }
        pic.SetDrawWidth(width);
        pic.SetDrawStyle(kSolid);
        if (points.size() >= 2) pic.Polyline(points, mono ? forms::vbBlack : colour);
    }

    // The markers and their read-outs, from the data of the slot drawn last.
    VbColor marker1Colour = vb::QBColor(12), marker2Colour = vb::QBColor(14);
    if (kind == BodeWindow::Analyzer) {
        if (AnalyzerButtonsView* buttons = view.AnalyzerButtons()) {
            for (int s = 1; s <= kOverlaySlots; ++s)
                buttons->SetSlotButtonBackColor(s, s == OverlaySlot ? kSlotButtonCurrent : kSlotButtonFace);
        }
    } else {
        pic.SetDrawWidth(1);
        pic.SetDrawStyle(kSolid);
        marker1Colour = marker2Colour = vb::QBColor(0);
    }
    // With both markers black, only the line width, 3 against 1, tells them apart.
    if (mono) marker1Colour = marker2Colour = forms::vbBlack;
    const int row = graph == 1 ? 2 : 3;
    // The marker frequency is common to both graphs, so only the gain graph writes it; each graph
    // fills its own value row.
    auto marker = [&](int which, double m, int point, int width, VbColor colour) {
        // A marker below the first measured frequency has no point to read: it shows as out of range.
        if (BodeFreqMin <= m && m <= BodeFreqMax && point != 0 && shown != nullptr) {
            pic.SetDrawWidth(width);
            pic.SetForeColor(colour);
            const double x = FreqX(m * kBodeTwoPi, w);
            pic.Line(x, 0, x, h);
            if (graph == 1) view.SetMarkerFreqText(which, vb::Format(m, m >= 1000 ? "#####0" : "#####0.00"));
            view.SetMarkerValueText(which, row, vb::Format(At(*shown, point), "#####0"));
        } else {
            if (graph == 1) view.SetMarkerFreqText(which, "---");
            view.SetMarkerValueText(which, row, "---");
        }
    };
    pic.SetDrawStyle(kSolid);
    marker(1, m1, marker1, 3, marker1Colour);
    pic.SetDrawStyle(kSolid);
    marker(2, m2, marker2, 1, marker2Colour);

    if (AnalyzerButtonsView* buttons = view.AnalyzerButtons()) {
        if (!buttons->SpeedFeedbackMeasured() || buttons->LegacyFileShown()) {
            // Commands 15 and 16 are left as they are in this branch; they are only ever enabled
            // here.
            buttons->SetCommandEnabled(11, false);
            buttons->SetCommandEnabled(14, false);
        } else {
            for (int c : {11, 14, 15, 16}) buttons->SetCommandEnabled(c, true);
        }
    }
    // The extremes are those of the slot drawn last, not the span of all overlays, so a scale
    // fitted to them follows that curve.
    if (graph == 1) {
        AnalyzerGainMax = ext.max;
        AnalyzerGainMin = ext.min;
        GainCurveY = std::move(workY);
    } else {
        AnalyzerPhaseMax = ext.max;
        AnalyzerPhaseMin = ext.min;
        PhaseCurveY = std::move(workY);
    }
    return 0;
}

// The point count comes from the analyzer result, the values from the loop's own vectors. The
// extremes live outside the try block, so after an error from ValueY those of the points tracked
// so far are still stored, though no curve is drawn.
bool DrawLoopCurves(BodeGraphView& view, std::int32_t& zeroY, std::int32_t& perDiv, int graph) {
    const bool vloop = view.Kind() == BodeWindow::VelocityLoop;
    Extremes ext;
    bool ok = true;
    try {
        const int n = CurvePoints();
        graph::DrawSurface& pic = view.Picture(graph);
        const std::vector<double>& data =
            vloop ? (graph == 1 ? VloopRespGain : VloopRespPhase) : (graph == 1 ? ClosedLoopGain : ClosedLoopPhase);
        const std::vector<double>& freq = vloop ? VloopRespFreq : ClosedLoopFreq;
        pic.SetDrawWidth(2);
        pic.SetDrawStyle(kSolid);
        const double h = BodePicHeight, w = BodePicWidth;
        std::vector<graph::SurfacePoint> points;
        points.reserve(static_cast<std::size_t>(n));
        for (int i = 2; i <= n + 1; ++i) {
            const double v = At(data, i);
            ext.Track(i, v);
            points.push_back(Rounded(FreqX(At(freq, i), w), ValueY(v, zeroY, perDiv, h)));
        }
        const bool black = view.Kind() == BodeWindow::ClosedLoop && ClosedLoopMonoMode == 1;
        if (points.size() >= 2) pic.Polyline(points, black ? forms::vbBlack : vb::QBColor(OverlayColors[0]));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        ok = false;
    }
    double& gainMax = vloop ? VloopGainMax : ClosedLoopGainMax;
    double& gainMin = vloop ? VloopGainMin : ClosedLoopGainMin;
    double& phaseMax = vloop ? VloopPhaseMax : ClosedLoopPhaseMax;
    double& phaseMin = vloop ? VloopPhaseMin : ClosedLoopPhaseMin;
    (graph == 1 ? gainMax : phaseMax) = ext.max;
    (graph == 1 ? gainMin : phaseMin) = ext.min;
    return ok;
}

// Each graph's curves follow directly on its own axes, because the next axis drawing replaces the
// stored picture size.
void RedrawBodeGraphs(BodeGraphView& view, std::int32_t& gainZeroY, std::int32_t& gainPerDiv, std::int32_t& phaseZeroY,
                      std::int32_t& phasePerDiv) {
    DrawBodeAxes(view, 1);
    DrawBodeCurves(view, gainZeroY, gainPerDiv, 1);
    DrawBodeAxes(view, 2);
    DrawBodeCurves(view, phaseZeroY, phasePerDiv, 2);
}

}  // namespace twr::tuning
