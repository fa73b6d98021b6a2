// The controls around the gain/phase graphs, written once for every window that shows them: the
// frequency cursor and its read-out, the shift of a graph's scale by one division, a typed value
// per division, the scale fitted to the drawn data, and the cursor drag. Each window hands the
// routines its host (the controls and scale numbers named below); the arithmetic is here, the
// windows only hand their controls over. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "tuning/bode_graph.h"

namespace twr::tuning {

// A gain/phase window as the scale and cursor controls reach it. Graph 1 is the gain graph
// (captions Label15, box Combo1), graph 2 the phase graph (Label16, Combo2).
class BodeGraphHost : public BodeGraphView {
public:
    // The scale captions of a graph, item 0 the top line ... 6 the bottom line.
    virtual std::string ScaleCaption(int graph, int item) const = 0;
    virtual void SetScaleCaption(int graph, int item, const std::string& caption) = 0;
    // The value-per-division box of a graph (the print layout has none).
    virtual std::string DivisionText(int graph) const = 0;
    virtual void SetDivisionText(int graph, const std::string& text) = 0;
    virtual void SetDivisionSelLength(int graph, int length) = 0;
    virtual void FocusDivisionBox(int graph) = 0;
    // The picture's width in the window's units (its height is PictureHeight).
    virtual double PictureWidth(int graph) const = 0;
    // The cursor bars Picture5(0) and Picture5(1).
    virtual double CursorLeft(int k) const = 0;
    virtual void SetCursorLeft(int k, double left) = 0;
    virtual void SetCursorVisible(int k, bool visible) = 0;
    // The cursor read-out Label30(0) (Hz), (1) (dB), (2) (degrees).
    virtual void SetReadoutCaption(int item, const std::string& caption) = 0;
    // The analyzer window's tab SSTab2 (0 the markers, 1 the cursor read-out).
    virtual void SetCursorTab(int /*tab*/) {}
    // The scale numbers of a graph: the picture y of the value 0 and the value per division.
    virtual std::int32_t& ZeroY(int graph) = 0;
    virtual std::int32_t& PerDiv(int graph) = 0;
};

// The point of the host's curves under a cursor at x (picture units): gain (dB), phase
// (degrees) and frequency (Hz), each floored to two decimals; zeros beyond the curves. Returns
// false and leaves the outputs as they were without data (top frequency 0, or a point count
// outside 0..500).
bool ReadBodeCursor(BodeGraphHost& host, double x, double& gain, double& phase, double& freq);
// Shows the cursor (and reads the point under it into Label30) or hides it; flips `cursorShown`.
void ToggleBodeCursorPanel(BodeGraphHost& host, std::int16_t& cursorShown);

// Moves a graph's scale by one division: direction 0 the shown values drop, 1 they rise; any
// other only redraws. Nothing without a drawn result; a caption beyond +-9999 refuses the shift.
void ShiftGraphScale(BodeGraphHost& host, int graph, int direction);
// The value per division typed into the graph's box: captions respaced around caption 3.
void ApplyAxisDivision(BodeGraphHost& host, int graph);
// A value per division and bottom line that fit the values from `smallest` to `largest`;
// "0113" when there is no result to fit.
void OptimizeGraphScale(BodeGraphHost& host, int graph, double smallest, double largest);
// The extremes the curve drawing recorded for the host's window family and `graph`.
void DrawnExtremes(BodeWindow kind, int graph, double& smallest, double& largest);
// 0 when the box holds a whole number 1..999; otherwise "0014", the box's text selected and
// focused (an over-long number cut to three digits) and 1.
std::int16_t ChkAxisDivText(BodeGraphHost& host, int graph);
// The scale numbers of both graphs from their captions 3 and 4 (the boxes written and read back,
// except on the print layout, which has none).
void ReadAxisDivisions(BodeGraphHost& host);
// Drags both cursor bars to the same place: x the mouse within bar `k`, grab the offset at which
// it was taken; kept from 0 to the graph's width - 80.
void TrackBodeCursor(BodeGraphHost& host, int k, double x, double grab);

// The value per division the scale fit takes for a range of drawn values (graph 1 gain, 2 phase).
std::int32_t FittedDivision(int graph, std::int32_t range);

}  // namespace twr::tuning
