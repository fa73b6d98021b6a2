// The gain map of the gain search: the N x N result map painted in graded colours or two levels,
// the best cell marked and read out, the empty grid, and the search limits computed from two
// auto-tuning response levels or from the gains the amplifier holds now. Everything is kept in
// project::GainSearchData; the routines draw and read through the map window's GainMapView.
// GUI thread only.
//
// Map geometry: n = GridPoints, cell width w = scale width / n and height h = scale height / n,
// each rounded to a whole pixel (halves to the even neighbour). Cell (r, c), both from 1, covers x
// from (c - 1) w to (c - 1) w + w - 1 and y from (n - r) h to (n - r) h + h - 1: row 1 (the lowest
// PG1) at the bottom, column 1 (the lowest VG2) at the left.
#pragma once
#include <cstdint>
#include <string>
#include <utility>

#include "graph/draw_surface.h"
#include "project/gain_search_file.h"

namespace twr::tuning {

// What the map routines ask of the gain map window.
class GainMapView {
public:
    virtual ~GainMapView() = default;
    // The map picture (Picture1); null draws nothing.
    virtual graph::DrawSurface* MapSurface() { return nullptr; }
    // The read-out: Label2(i) the gains PG1, PG2, VG2, VIC; Label5(i) settling time, overshoot,
    // evaluation value, in-position break.
    virtual void SetGainText(int, const std::string&) {}
    virtual void SetResultText(int, const std::string&) {}
    // Label11(0), Label11(1): the lower and upper end of the legend.
    virtual void SetLegendEnd(int, const std::string&) {}
    // Enabled of Command<number>.
    virtual void SetCommandEnabled(int, bool) {}
    // Both cursor lines are shown (the cursor is on).
    virtual bool CursorLinesVisible() const { return false; }
    // Hides both cursor lines and the cursor cell's frame and switches the cursor off.
    virtual void HideCursor() {}
    // The quantity shown (Option1): 0 settling time, 1 overshoot, 2 evaluation value, -1 none.
    virtual int ShownQuantity() const { return -1; }
    // Check1: 1 draws the in-position-break marks.
    virtual std::int16_t BreakMarks() const { return 0; }
};

// The colour of index f (0 to 255) of the map's graded scale: dark blue through blue, cyan (80),
// green (128), yellow (176) and orange to dark red.
forms::VbColor GainScaleColor(int f);
// Two-level colours: below the threshold and at or above it.
inline constexpr forms::VbColor kGainBelowColor = forms::RGB(0, 255, 0);
inline constexpr forms::VbColor kGainAboveColor = forms::RGB(255, 0, 0);

// The most points per grid axis a 403-element map holds.
inline constexpr int kGainMaxGridPoints = 20;

struct GainCellSize {
    std::int32_t w = 0;
    std::int32_t h = 0;
};
GainCellSize GainMapCellSize(const graph::DrawSurface& surface, int n);

// The map of the chosen quantity in the chosen display; returns at once without a result. Ends by
// enabling Command8 (write) and Command9 (verify) exactly when online.
void RedrawGainMap(GainMapView& view);
// The cells in graded colours between the two ends (texts taken as numbers), the break marks when
// marks is 1, the best cell, the grid. Nothing without a result.
void DrawColorMap(GainMapView& view, const project::GainArray& map, const project::GainArray& breakMap,
                  const std::string& upper, const std::string& lower, std::int16_t marks);
// The same in two levels against the threshold.
void DrawBinaryMap(GainMapView& view, const project::GainArray& map, const project::GainArray& breakMap,
                   const std::string& threshold, std::int16_t marks);
// Finds the best cell (smallest evaluation value, then settling time, then overshoot; the first
// found among full ties, visiting from the top row, left to right, after cell (1, 1)) into
// MarkRow/MarkCol and BestEval, reads it out while the cursor is off and circles it.
void MarkBestCell(GainMapView& view, std::int32_t w, std::int32_t h);
// The read-out of the marked cell: its gains from the limits and its results.
void ShowCellValues(GainMapView& view);
// The same for cell (r, c); nothing for a cell outside the grid.
void ShowCellValuesAt(GainMapView& view, int r, int c);
// The smallest and largest of the rows x columns cells, rounded to whole numbers (halves to the
// even neighbour), as texts.
std::pair<std::string, std::string> FindMatrixMinMax(const project::GainArray& map, int rows, int columns);
// A new result's settling-time display range: when the range held now (the display defaults or a
// stored file's) leaves out any measured time, it becomes the rounded smallest and largest time, as
// display optimisation gives it, so the graded map tells the cells apart. A range that holds every
// time is the person's choice and stays. Returns whether the range changed.
bool FitSettleRange();
// The cursor off and every cell white, with the grid.
void ClearGainMap(GainMapView& view);
// No result any more: ResultValid 0, Command4 (cursor) and Command5 (display optimisation) off.
void ClearGainResults(GainMapView& view);

// The search limits from the gains of two response levels (number texts) at the amplifier's
// inertia ratio (group 1 number 6; a failed read counts as ratio 0). -1 when done; a library
// status other than 0 or a run-time error shows "0039" and returns 0 with the limits unchanged.
std::int32_t GainLimitsFromResponse(const std::string& lowerLevel, const std::string& upperLevel);
// The search limits as two percentages of the gains set now (VIC divided by them). -1 when done;
// a failing read's result code (0 when it had none) with the limits unchanged; a run-time error
// shows "0039" and returns 0.
std::int32_t GainLimitsFromCurrent(const std::string& lowerPercent, const std::string& upperPercent);
// PG1, PG2, VG2, VIC (group 1 numbers 7 to 10) into texts[0..3]; results as GainLimitsFromCurrent.
std::int32_t ReadCurrentGains(std::array<std::string, 4>& texts);

}  // namespace twr::tuning
