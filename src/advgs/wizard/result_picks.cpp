/*
 * Turns a press on the map, a click on a chart series or a picked result into an index the caller
 * can use. Both pick functions work on a local candidate and write `result` last, after their
 * checks have passed. ListRowOfResult goes the other way, from an index to a list row.
 */
#include "advgs/wizard/result_picks.h"

#include <string>

#include "advgs/display/result_marks.h"

namespace twr::advgs {

bool PickResultOnMap(const ResultMapBox& map, const HeaData& settings, std::int16_t button, double x, double y,
                     std::int16_t online, ResultPageView& page, std::int32_t& result) {
    std::int16_t column = -1, row = -1;
    if (!SelectResultOnMap(map, settings, button, static_cast<float>(x), static_cast<float>(y), column, row, online,
                           kMapPressColor, &page))
        return false;
    if (column < 0 || row < 0) return false;
    std::int32_t index = -1;
    if (!MapCellToResultIndex(settings, column, row, index) || index < 0) return false;
    result = index;
    return true;
}

bool PickResultOnChart(std::int32_t series, ResultChartView& chart, const HeaData& settings,
                       const std::vector<GsResult>& cell, std::int16_t direction, std::int32_t& result) {
    std::int32_t clicked = -1;
    if (!ResultClassOfColor(clicked, series, chart, settings.RecommendedResult, settings.SelectedResult,
                            settings.UserResult))
        return false;
    if (clicked < 0 || clicked >= static_cast<std::int32_t>(cell.size())) return false;
    std::vector<double> xs, ys;
    if (!ResultXYForChart(cell, direction, xs, ys)) return false;
    std::int32_t picked = clicked;
    if (!ChartPointToResult(clicked, settings, xs, ys, picked)) return false;
    // ChartPointToResult may have replaced the clicked index, so the new one gets its own range
    // check.
    if (picked < 0 || picked >= static_cast<std::int32_t>(cell.size())) return false;
    result = picked;
    return true;
}

int ListRowOfResult(const ResultListView& list, std::int32_t result) {
    if (result < 0) return -1;
    // The list counts from 1 and the match is on text: index 4 looks for "5".
    const std::string number = std::to_string(result + 1);
    int found = -1;
    // There is no break, so a later match replaces an earlier one.
    for (int r = 0; r < list.Rows(); ++r)
        if (list.TextMatrix(r, 0) == number) found = r;
    return found;
}

}  // namespace twr::advgs
