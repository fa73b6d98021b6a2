// The gain/phase graphs that every frequency-response window draws: the dotted grid over one
// logarithmic frequency axis with its decade labels, the analyzer's result with up to seven
// earlier results overlaid, the two frequency markers with their read-outs, and the one curve of
// the closed-loop and velocity-loop windows. Each window hands the routines a View of the
// controls they reach; the shared values (scales, modes, extremes, overlay) are the analyzer's
// (tuning/analyzer_result.h). GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graph/draw_surface.h"

namespace twr::tuning {

using forms::VbColor;

// 2 pi and pi as the graphs use them.
inline constexpr double kBodeTwoPi = 6.283185308;
inline constexpr double kBodePi = 3.141592654;

// The windows that draw gain/phase graphs.
enum class BodeWindow {
    Analyzer,      // the machine analyzer window: result, overlays, markers
    ClosedLoop,    // the analyzer's closed-loop window
    PrintLayout,   // the analyzer's print layout
    VelocityLoop,  // the velocity-loop simulation window
    RobustGraph,   // the robust-compensation graph (axes only; it plots its own curves)
};

// The analyzer window's result buttons and signal choice, which the curve drawing updates on
// every redraw of the analyzer window or of its print layout.
class AnalyzerButtonsView {
public:
    virtual ~AnalyzerButtonsView() = default;
    // Option2(0) or Option2(3) selected: a speed feedback is the measured signal.
    virtual bool SpeedFeedbackMeasured() const = 0;
    // Label33 visible: a legacy file is on display.
    virtual bool LegacyFileShown() const = 0;
    // Enables or disables Command11, Command14, Command15 or Command16 (by number).
    virtual void SetCommandEnabled(int command, bool enabled) = 0;
    // The back colour of the overlay slot button Command13(slot), slot 1..7.
    virtual void SetSlotButtonBackColor(int slot, VbColor color) = 0;
};

// The controls of one gain/phase window. Graph 1 is the gain graph (Picture1, labels Label3),
// graph 2 the phase graph (Picture2, labels Label4). Positions and sizes are in the window's
// units, which its pictures share.
class BodeGraphView {
public:
    virtual ~BodeGraphView() = default;
    virtual BodeWindow Kind() const = 0;
    virtual graph::DrawSurface& Picture(int graph) = 0;
    virtual double PictureLeft(int graph) const = 0;
    virtual double PictureHeight(int graph) const = 0;  // outer height
    // Items 1..4 of the graph's frequency labels ("1", "10", "100", "1000").
    virtual double AxisLabelWidth(int graph, int item) const = 0;
    virtual void SetAxisLabelLeft(int graph, int item, double left) = 0;
    // The cursor pictures Picture5(0) (gain) and Picture5(1) (phase), on the windows that have them.
    virtual void SetCursorHeight(int /*k*/, double /*height*/) {}
    virtual void SetCursorBackColor(int /*k*/, VbColor /*color*/) {}
    // The marker legend of the analyzer window: the swatches Label7(0) (marker 1) and Label6(0)
    // (marker 2) and the legend lines Line1 and Line2.
    virtual void SetMarkerSwatchColor(int /*marker*/, VbColor /*color*/) {}
    virtual void SetLegendLinesVisible(bool /*visible*/) {}
    // The marker read-outs: the frequency box (Text4 marker 1, Text3 marker 2) and the value at
    // the marker in row 2 (gain) or 3 (phase) of Label7 (marker 1) / Label6 (marker 2).
    virtual void SetMarkerFreqText(int /*marker*/, const std::string& /*text*/) {}
    virtual void SetMarkerValueText(int /*marker*/, int /*row*/, const std::string& /*text*/) {}
    // The analyzer window's buttons: the analyzer window's own, the print layout's forwarded to
    // the analyzer window; nullptr elsewhere.
    virtual AnalyzerButtonsView* AnalyzerButtons() { return nullptr; }
};

// Prepares the picture of `graph`: the display mode's colours (analyzer and closed-loop windows),
// the window-text fore colour, a clear, BodePicHeight/BodePicWidth, the dotted grid of six
// divisions and the frequency lines, the decade labels centred on 1, 10, 100 and 1000 Hz, and the
// cursor pictures' height.
void DrawBodeAxes(BodeWindow kind, BodeGraphView& view, int graph);
inline void DrawBodeAxes(BodeGraphView& view, int graph) { DrawBodeAxes(view.Kind(), view, graph); }

// Draws the curves of `graph` on its picture just prepared by DrawBodeAxes: nothing without a
// measurement or a file; on the closed-loop and velocity-loop windows DrawLoopCurves; on the
// analyzer window and its print layout the overlay slots in their order, the markers with their
// read-outs and the analyzer window's buttons. Records the extremes and the curve coordinates.
// Returns 0. A run-time error (a value per division of 0) is raised to the caller as VbError.
std::int16_t DrawBodeCurves(BodeGraphView& view, std::int32_t& zeroY, std::int32_t& perDiv, int graph);

// The one curve of the closed-loop or velocity-loop window on `graph`. Returns false after a
// run-time error, which it reports with message "0039" (keeping the extremes found so far).
bool DrawLoopCurves(BodeGraphView& view, std::int32_t& zeroY, std::int32_t& perDiv, int graph);

// `value` kept in the band -100 .. reference + 100.
double BoundGraphValue(double value, double reference);

// The overlay slots in the order they are drawn (the last on top), from OverlayMode,
// OverlaySlot, OverlayFull and OverlaySelected.
std::vector<int> OverlayDrawOrder();

// Both graphs: axes and curves of graph 1 with (gainZeroY, gainPerDiv), then of graph 2.
void RedrawBodeGraphs(BodeGraphView& view, std::int32_t& gainZeroY, std::int32_t& gainPerDiv, std::int32_t& phaseZeroY,
                      std::int32_t& phasePerDiv);

}  // namespace twr::tuning
