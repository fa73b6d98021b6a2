// The results of one (position, command) cell of a gain search shown three ways: the result list
// (one row per gain set), the gain-search chart (one point series per gain set, overshoot across,
// settling time up) and the result map (one cell per pair of candidates of the first two searched
// parameters). A result whose combined overshoot is -1 was not measured. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/display/result_map.h"
#include "advgs/display/result_views.h"
#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Direction choices: the larger of both directions, or one direction.
constexpr std::int16_t kDirectionCombined = 0;
constexpr std::int16_t kDirection1 = 1;
constexpr std::int16_t kDirection2 = 2;

// Map criteria (the display selection's entries; 3 is the chart).
constexpr std::int16_t kCriterionSettlingTime = 0;
constexpr std::int16_t kCriterionOvershoot = 1;
constexpr std::int16_t kCriterionInPosBreak = 2;
constexpr std::int16_t kCriterionChart = 3;
constexpr std::int16_t kCriterionSimCheck1 = 4;
constexpr std::int16_t kCriterionSimCheck2 = 5;

// Map colours of a cell.
constexpr VbColor kMapNotMeasured = forms::RGB(25, 25, 25);
constexpr VbColor kMapNegative = forms::RGB(0, 255, 255);

// The member of a value triple for a direction choice; 0.0 for any other choice.
double DirectionValue(const GsValueTriple& triple, std::int16_t direction);

// ---- the result list
// Lays the list out: two heading rows, the number, the searched parameters, overshoot, settling
// time and one column for each flag given. True.
bool InitResultListGrid(ResultListView& list, const HeaData& settings, bool withInPosBreak, bool withSimCheck1,
                        bool withSimCheck2);
// Cuts the list back to its two heading rows.
void ResetResultGridRows(ResultListView& list);
// Appends `count` result rows from `firstRow`: number, candidate values, evaluations ("---" for a
// result not measured), row data, outline level 1. Raises a run-time error.
void FillResultList(ResultListView& list, const std::vector<GsResult>& results, const HeaData& settings,
                    std::int32_t count, std::int32_t firstRow, std::int16_t direction, bool omitSimChecks);
// The text of one evaluation cell: NG or OK for a flag, the value in the locale's form or NG for -1.
// "False" when the screen texts cannot be loaded.
std::string EvalCellText(double valueA, double valueB, double valueC, std::int16_t direction, bool isFlag);
// Colours columns 1 .. last of the row whose number text is index + 1, and writes `mark` into its
// last column when not empty. A negative index does nothing. False (callers ignore it).
std::int16_t MarkResultListRow(ResultListView& list, std::int32_t index, VbColor color, const std::string& mark);

// ---- the chart
// One blue point series per gain set, a cross where a check failed. False after "0039".
bool PlotGsResults(ResultChartView& chart, const std::vector<GsResult>& results, const HeaData& settings,
                   std::int16_t direction);
// The point of gain set `index` (overshoot, settling time) and its pointer style. True.
bool CollectChartPoints(const std::vector<GsResult>& results, std::int16_t direction, std::int32_t index,
                        std::vector<double>& x, std::vector<double>& y, std::int32_t& style);

// ---- the map
// One value per gain set for the criterion: settling time, overshoot, or a check flag; 0.0 for
// any other criterion. False after "0039".
bool CalcMapValues(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t criterion,
                   std::int16_t direction, std::vector<double>& values);
// The map cell (column, row) of a gain set; an index outside the grid raises run-time error 9.
MapPoint GainSetMapCell(const HeaData& settings, std::int32_t index);
// Clears the map to white and paints the cells in the criterion's colours. False after "0039".
bool DrawMapColors(const ResultMapBox& map, const std::vector<double>& values, const HeaData& settings,
                   std::int16_t criterion);
// Strokes the cells whose in-position value is above 0. False after "0039".
bool DrawMapMarks(const ResultMapBox& map, const std::vector<double>& values, const HeaData& settings);
// A mouse press on the map: the page's result views are redrawn first; a left press inside a
// cell's box sets the cell and draws a disc in `color` there. False after "0039".
bool SelectResultOnMap(const ResultMapBox& map, const HeaData& settings, std::int16_t button, float x, float y,
                       std::int16_t& cellColumn, std::int16_t& cellRow, std::int16_t online, VbColor color,
                       ResultPageView* page);
// The gain set a map cell shows: with more than two searched parameters the highest index among
// those in the cell, the one whose colour and mark the cell shows. -1 for a cell that holds none.
// False after "0039".
bool MapCellToResultIndex(const HeaData& settings, std::int16_t cellColumn, std::int32_t cellRow, std::int32_t& index);
// A disc in `color` on the cell of gain set `index`; nothing for a negative index. False after
// "0039" (an index beyond the grid included).
bool MarkSelectedOnMap(const ResultMapBox& map, const HeaData& settings, std::int32_t index, VbColor color);

}  // namespace twr::advgs
