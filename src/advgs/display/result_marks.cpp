/*
 * Refreshes the list, chart and map from one vector of results, lays up to three marked results
 * over each, and turns a click back into a result index. The marks are indexes held in the
 * settings, with -1 for none. ShowGsResults drives the refresh, and the functions it calls here
 * each run in their own RunEngineStep, their return values ignored, so one failure does not stop
 * the next view. In each view the marks come after the base drawing. ResultClassOfColor relies on
 * the colours PlotMarkedResults gave its series, so the chart must have been plotted first.
 */
#include "advgs/display/result_marks.h"

#include <array>
#include <utility>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

// Offset from a result index to its list row: result 0 stands in row 2.
constexpr int kResultHeadingRows = 2;

struct ResultMark {
    std::int32_t index;
    VbColor color;
};

// The array order fixes the order of the mark series on the chart. An index of -1 stands for a
// mark that is not set.
std::array<ResultMark, 3> SeriesMarks(const HeaData& s) {
    return {{{s.RecommendedResult, kRecommendedSeriesColor},
             {s.SelectedResult, kSelectedSeriesColor},
             {s.UserResult, kUserSeriesColor}}};
}

// Strips spaces only, no tabs, at both ends; a blank cell gives an empty text. For " 12 " first is
// 1 and the last non-space is 2, so two characters are taken.
std::string TrimmedNumberText(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool ShowGsResults(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t direction,
                   std::int32_t quantity, const ResultMapBox& map, ResultChartView& chart, ResultListView& list,
                   std::int16_t listMode) {
    return RunEngineStep([&] {
        if (listMode > 1) RefreshResultList(settings, list, results, direction, listMode);
        // Runs for every list mode, because the marks can move while the rows stay.
        ColorResultListRows(settings, list);
        if (chart.Visible()) {
            PlotGsResults(chart, results, settings, direction);
            // Must follow PlotGsResults, since the mark series are numbered from the end of the
            // result series.
            PlotMarkedResults(chart, results, settings, direction);
            chart.Refresh();
        }
        if (map.visible) {
            ShowResultMap(settings, map, results, quantity, direction);
            // The dots come last, otherwise the cell colours would be painted over them.
            MarkResultsOnMap(settings, map);
        }
    });
}

bool RefreshResultList(const HeaData& settings, ResultListView& list, const std::vector<GsResult>& results,
                       std::int16_t direction, std::int16_t listMode) {
    return RunEngineStep([&] {
        const std::int32_t total = GainGridSize(settings);
        ResetResultGridRows(list);
        // Read after the reset, so it is the first row below what the reset left.
        const std::int32_t first = list.Rows();
        if (listMode == kListOffGs || listMode == kListOnGs)
            FillResultList(list, results, settings, total, first, direction, listMode == kListOnGs);
    });
}

bool ColorResultListRows(const HeaData& settings, ResultListView& list) {
    return RunEngineStep([&] {
        list.SetRedraw(false);
        for (int r = list.FixedRows(); r < list.Rows(); ++r) {
            // Column 0 is left out and keeps its own colour.
            for (int c = 1; c < list.Cols(); ++c) list.SetCellBackColor(r, c, forms::vbWindowBackground);
        }
        list.SetRedraw(true);
        // The order decides the colour when marks share a row: the user's goes on last, the
        // recommended first.
        MarkResultListRow(list, settings.RecommendedResult, kRecommendedRowColor, std::string());
        MarkResultListRow(list, settings.SelectedResult, kSelectedRowColor, std::string());
        MarkResultListRow(list, settings.UserResult, kUserRowColor, std::string());
        if (settings.UserResult >= 0) list.ShowCell(settings.UserResult + kResultHeadingRows, 2);
    });
}

bool PlotMarkedResults(ResultChartView& chart, const std::vector<GsResult>& results, const HeaData& settings,
                       std::int16_t direction) {
    return RunEngineStep([&] {
        // Numbering starts at the grid size and ignores the index AddPointSeries returns, so the
        // chart must already hold exactly that many series. With 12 results, recommended 3, no
        // selected and user 7, the marks become series 12 and 13.
        std::int32_t series = GainGridSize(settings);
        std::vector<double> x, y;
        std::int32_t style = 0;
        for (const ResultMark& mark : SeriesMarks(settings)) {
            if (mark.index == -1) continue;
            chart.AddPointSeries();
            CollectChartPoints(results, direction, mark.index, x, y, style);
            // A failed series ends the loop, so the marks after it are not plotted.
            if (!PlotResultSeries(chart, series, x, y, mark.color, style)) return;
            ++series;
        }
    });
}

bool ShowResultMap(const HeaData& settings, const ResultMapBox& map, const std::vector<GsResult>& results,
                   std::int32_t quantity, std::int16_t direction) {
    return RunEngineStep([&] {
        std::vector<double> values;
        graph::SurfaceBatch batch(map.surface);
        if (CalcMapValues(results, settings, static_cast<std::int16_t>(quantity), direction, values))
            DrawMapColors(map, values, settings, static_cast<std::int16_t>(quantity));
        // The second pass reuses the vector for the in-position values and runs even when the
        // first gave nothing to colour. It comes second so that the strokes lie on top of the
        // colours.
        if (CalcMapValues(results, settings, kCriterionInPosBreak, direction, values))
            DrawMapMarks(map, values, settings);
    });
}

bool MarkResultsOnMap(const HeaData& settings, const ResultMapBox& map) {
    return RunEngineStep([&] {
        graph::SurfaceBatch batch(map.surface);
        MarkSelectedOnMap(map, settings, settings.RecommendedResult, kRecommendedDotColor);
        MarkSelectedOnMap(map, settings, settings.SelectedResult, kSelectedDotColor);
        MarkSelectedOnMap(map, settings, settings.UserResult, kUserDotColor);
    });
}

bool PlotResultSeries(ResultChartView& chart, std::int32_t index, const std::vector<double>& x,
                      const std::vector<double>& y, VbColor color, std::int32_t style) {
    return RunEngineStep([&] {
        forms::ChartSeries& s = chart.Series(index);
        for (std::size_t i = 0; i < x.size(); ++i) {
            s.X.push_back(x[i]);
            // Points are appended, so the series should arrive empty. A y shorter than x throws
            // here, while surplus y values are ignored.
            s.Y.push_back(y.at(i));
        }
        if (style == forms::kPointerCircle) {
            s.PointerWidth = s.PointerHeight = 4;
            s.PointerStyle = forms::kPointerCircle;
        } else if (style == forms::kPointerDiagonalCross) {
            s.PointerWidth = s.PointerHeight = 4;
            s.OutlineWidth = 1;
            s.OutlineColor = color;
            s.PointerStyle = forms::kPointerDiagonalCross;
        } else {
            s.PointerWidth = s.PointerHeight = 3;
            s.PointerStyle = style;
        }
        s.Color = color;
        s.Cursor = forms::kChartCursorHandPoint;
        // The point (-1, -1) stands for a result that was not measured. This has to follow the
        // branches above, which would set a visible pointer again; the series itself stays, so the
        // numbering holds.
        if (!x.empty() && !y.empty() && x[0] == -1.0 && y[0] == -1.0) s.PointerStyle = forms::kPointerNone;
    });
}

bool ResultXYForChart(const std::vector<GsResult>& results, std::int16_t direction, std::vector<double>& x,
                      std::vector<double>& y) {
    return RunEngineStep([&] {
        // Sized before the direction is checked, so an unknown direction still gives full-length
        // arrays, filled with zeros.
        x.assign(results.size(), 0.0);
        y.assign(results.size(), 0.0);
        if (direction < kDirectionCombined || direction > kDirection2) return;
        for (std::size_t i = 0; i < results.size(); ++i) {
            x[i] = DirectionValue(results[i].Overshoot, direction);
            y[i] = DirectionValue(results[i].SettlingTime, direction);
        }
    });
}

bool ChartPointToResult(std::int32_t clicked, const HeaData& settings, const std::vector<double>& x,
                        const std::vector<double>& y, std::int32_t& result) {
    return RunEngineStep([&] {
        // Set first, so that a failure further down leaves the clicked index as the answer.
        result = clicked;
        const auto q = static_cast<std::size_t>(clicked);
        const double qx = x.at(q), qy = y.at(q);
        std::vector<std::int16_t> marks(x.size(), 0);
        for (std::size_t e = 0; e < x.size(); ++e) {
            // Exact comparison is enough for results on the same spot, and the clicked point flags
            // itself too.
            if (x[e] == qx && y.at(e) == qy) marks[e] = -1;
        }
        // Each pass narrows the flags left by the one before, so the order of the places is the
        // priority of the parameters.
        for (std::int16_t place = 0; place < settings.SearchParamCount; ++place) {
            std::int16_t position = 0;
            if (!MapResultColumns(position, settings, place)) vb::RaiseVbError(vb::VbErrSubscript);
            if (!GainsOfResultIndex(position, settings, marks)) vb::RaiseVbError(vb::VbErrSubscript);
        }
        for (std::size_t e = 0; e < marks.size(); ++e) {
            // The highest index still flagged wins: if 4 was clicked and 4 and 9 both remain, the
            // result is 9.
            if (marks[e] == -1) result = static_cast<std::int32_t>(e);
        }
    });
}

bool ResultClassOfColor(std::int32_t& result, std::int32_t series, ResultChartView& chart, std::int32_t recommended,
                        std::int32_t selected, std::int32_t user) {
    return RunEngineStep([&] {
        result = series;
        const VbColor color = chart.Series(series).Color;
        // The number cannot identify a mark series, because it shifts when an earlier mark is
        // missing. The three mark colours must therefore differ from each other and from the
        // result series colour.
        if (color == kRecommendedSeriesColor)
            result = recommended;
        else if (color == kUserSeriesColor)
            result = user;
        else if (color == kSelectedSeriesColor)
            result = selected;
    });
}

bool FindResultListRow(std::int32_t index, std::int32_t& row, const ResultListView& list) {
    row = -1;
    const bool ran = RunEngineStep([&] {
        // Widened to 64 bits first, so adding 1 cannot overflow for the largest index.
        const std::string number = std::to_string(static_cast<std::int64_t>(index) + 1);
        for (int r = 0; r < list.Rows(); ++r) {
            if (TrimmedNumberText(list.TextMatrix(r, 0)) == number) {
                row = r;
                return;
            }
        }
    });
    if (!ran) row = -1;
    return ran && row >= 0;
}

bool TakeSelectedResult(HeaData& settings, std::int16_t position, std::int16_t command, const GsResultTable& table) {
    return RunEngineStep([&] {
        const GsResult& r = table.Cell(position, command).at(static_cast<std::size_t>(settings.SelectedResult));
        // All three texts are built before one is stored, so a failing conversion leaves the old
        // Outcome whole. A SelectedResult of -1 becomes a huge index, and at() throws before this
        // point.
        std::string inPosition = vb::CStr(r.InPosBreak.Combined);
        std::string overshoot = vb::CStr(r.Overshoot.Combined);
        std::string settling = vb::CStr(r.SettlingTime.Combined);
        settings.Outcome.InPosition.Value = std::move(inPosition);
        settings.Outcome.Overshoot = std::move(overshoot);
        settings.Outcome.SettlingTime = std::move(settling);
    });
}

}  // namespace twr::advgs
