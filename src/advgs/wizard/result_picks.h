// What a press on a search page's result map or chart, or a row of its result list, picks: the
// result the user means, apart from the window. The map press redraws the page's views first
// (through the page) and marks the pressed cell. GUI thread.
#pragma once
#include <cstdint>
#include <vector>

#include "advgs/display/result_views.h"
#include "advgs/records/hea_records.h"

namespace twr::advgs {

// The disc a press on the map leaves on its cell until the views are redrawn.
constexpr VbColor kMapPressColor = forms::RGB(230, 0, 0);

// A press on the map of the off-line (`online` 0) or the on-line page: true with `result` the
// result the pressed cell shows, for a left press on a cell that shows one; false for any other
// press, `result` then unchanged.
bool PickResultOnMap(const ResultMapBox& map, const HeaData& settings, std::int16_t button, double x, double y,
                     std::int16_t online, ResultPageView& page, std::int32_t& result);

// A click on series `series` of a result chart that shows `cell` for `direction`: the mark series
// stand for their marked results, any other series for its own; of the results on the same spot
// the one the chart prefers. False (result unchanged) when the routines fail.
bool PickResultOnChart(std::int32_t series, ResultChartView& chart, const HeaData& settings,
                       const std::vector<GsResult>& cell, std::int16_t direction, std::int32_t& result);

// The row of a refilled list to make current for the picked result: the last row whose number
// cell shows result + 1; -1 when none does (or no result is picked).
int ListRowOfResult(const ResultListView& list, std::int32_t result);

}  // namespace twr::advgs
