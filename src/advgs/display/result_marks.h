// The whole result display of one (position, command) cell: list, chart and map refreshed
// together, with the recommended, the selected (adopted) and the user's picked result marked in
// each in their own colours, and the way back from a click on a chart series or a list row to a
// result. GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "advgs/display/result_display.h"

namespace twr::advgs {

// List modes: refill for an off-line or an on-line result set; up to 1 only recolours the rows.
constexpr std::int16_t kListKeepRows = 0;
constexpr std::int16_t kListOffGs = 2;
constexpr std::int16_t kListOnGs = 3;

// Colours of the marks: list row, chart series and map dot.
constexpr VbColor kRecommendedRowColor = forms::RGB(0, 255, 0);
constexpr VbColor kSelectedRowColor = forms::RGB(255, 180, 50);
constexpr VbColor kUserRowColor = forms::RGB(255, 200, 200);
constexpr VbColor kRecommendedSeriesColor = forms::RGB(0, 255, 0);  // 65280
constexpr VbColor kSelectedSeriesColor = forms::RGB(255, 180, 50);  // 3323135
constexpr VbColor kUserSeriesColor = forms::RGB(255, 0, 0);         // 255
constexpr VbColor kResultSeriesColor = forms::RGB(0, 0, 255);
constexpr VbColor kRecommendedDotColor = forms::RGB(0, 230, 0);
constexpr VbColor kSelectedDotColor = forms::RGB(255, 100, 100);
constexpr VbColor kUserDotColor = forms::RGB(255, 0, 0);

// Refreshes the list (refilled for list mode 2 or 3), its colours, the chart when visible and the
// map when visible. A failing step is reported by itself and the rest still runs. False after
// "0039".
bool ShowGsResults(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t direction,
                   std::int32_t quantity, const ResultMapBox& map, ResultChartView& chart, ResultListView& list,
                   std::int16_t listMode);
// Empties the list to its heading rows and, for list mode 2 or 3, fills one row per result.
bool RefreshResultList(const HeaData& settings, ResultListView& list, const std::vector<GsResult>& results,
                       std::int16_t direction, std::int16_t listMode);
// Every data row back to the window colour, then the rows of the marks in their colours; the
// user's row is brought into view.
bool ColorResultListRows(const HeaData& settings, ResultListView& list);
// One series per existing mark after the result series: N, N + 1, N + 2 without gaps.
bool PlotMarkedResults(ResultChartView& chart, const std::vector<GsResult>& results, const HeaData& settings,
                       std::int16_t direction);
// The map of the display quantity, stroked where the in-position signal broke.
bool ShowResultMap(const HeaData& settings, const ResultMapBox& map, const std::vector<GsResult>& results,
                   std::int32_t quantity, std::int16_t direction);
// The dots of the three marks.
bool MarkResultsOnMap(const HeaData& settings, const ResultMapBox& map);
// Puts the points into series `index` in `color`; style 1 circle, 5 cross, 9 for a result not
// measured (no point drawn); the hand cursor.
bool PlotResultSeries(ResultChartView& chart, std::int32_t index, const std::vector<double>& x,
                      const std::vector<double>& y, VbColor color, std::int32_t style);
// The chart coordinates of every result (overshoot, settling time).
bool ResultXYForChart(const std::vector<GsResult>& results, std::int16_t direction, std::vector<double>& x,
                      std::vector<double>& y);
// The result a click on result `clicked` means: of the results on the same spot the one with the
// lowest gains in the order VG2, VIC (highest), PG2, PG1, VRF1, VRF2.
bool ChartPointToResult(std::int32_t clicked, const HeaData& settings, const std::vector<double>& x,
                        const std::vector<double>& y, std::int32_t& result);
// The result a clicked series stands for: a mark series its mark, any other its own index.
bool ResultClassOfColor(std::int32_t& result, std::int32_t series, ResultChartView& chart, std::int32_t recommended,
                        std::int32_t selected, std::int32_t user);
// The row whose number cell shows index + 1; false and -1 when there is none.
bool FindResultListRow(std::int32_t index, std::int32_t& row, const ResultListView& list);
// The selected result's combined values as the record's Outcome texts, in the locale's form.
bool TakeSelectedResult(HeaData& settings, std::int16_t position, std::int16_t command, const GsResultTable& table);

}  // namespace twr::advgs
