/*
 * Turns the results of a gain search into list rows, chart series and a coloured map, and turns a
 * click on the map back into a gain set. The three views number gain sets alike, from 0 in grid
 * order, and pick the shown figure of a value triple by the same direction choice. For the map,
 * CalcMapValues makes one value per gain set, and DrawMapColors or DrawMapMarks sorts them into
 * cells through GainSetMapCell and hands the grid to the painters. SelectResultOnMap finds the
 * clicked cell, MapCellToResultIndex its gain set. Nothing is cached: layout and cells are worked
 * out again from the box and the settings on each call.
 */
#include "advgs/display/result_display.h"

#include "advgs/display/result_marks.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "advgs/engine/engine_errors.h"
#include "advgs/engine/gain_grid.h"
#include "app/screen_text.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace {

constexpr const char* kNotMeasuredText = "---";
constexpr int kEvalTextSlots = 200;  // the block "EC01" with room to grow

// The texts of block "EC01"; empty when they cannot be loaded.
bool LoadEvalTexts(std::vector<std::string>& texts) {
    // The slots are made before the load because EvalTextFrom reads entries 40 and 41 by number
    // without a range check.
    texts.assign(kEvalTextSlots, std::string());
    return app::LoadFormTexts(texts, "EC01") != 0;
}

// The flag case is decided before the -1 case, so a flag of -1 is simply non-zero and gives NG.
// For a plain value only exactly -1 becomes NG; 0 is printed as a number.
std::string EvalTextFrom(const std::vector<std::string>& texts, bool loaded, double value, bool isFlag) {
    if (!loaded) return "False";
    const std::string& ng = texts[40];
    const std::string& ok = texts[41];
    if (isFlag) return value == 0.0 ? ok : ng;
    if (value == -1.0) return ng;
    return vb::CStr(value);
}

double PickDirectionValue(double a, double b, double c, std::int16_t direction) {
    switch (direction) {
    case kDirectionCombined: return a;
    case kDirection1: return b;
    case kDirection2: return c;
    default: return 0.0;
    }
}

// Looks at the combined overshoot whatever direction is shown, so a result is missing for both
// directions or for neither. The exact comparison works because -1 is a stored marker, not a
// computed figure.
bool ResultNotMeasured(const GsResult& r) { return r.Overshoot.Combined == -1.0; }

// The second searched parameter, or the placeholder of a map with one row.
const SearchParam& MapRowParam(const HeaData& settings, SearchParam& placeholder) {
    // The result may refer to `placeholder`, so the caller must keep that object alive as long as
    // it uses the reference. The placeholder gets one candidate because DrawMapLabels reads
    // candidate 0 of the row parameter even when the map has a single row.
    if (settings.SearchParamCount >= 2) return settings.SearchParams.at(1);
    placeholder = SearchParam{};
    placeholder.Candidates.assign(1, std::string());
    return placeholder;
}

std::int16_t MapColumns(const HeaData& settings) { return settings.SearchParams.at(0).PointCount; }
std::int16_t MapRows(const HeaData& settings) {
    return settings.SearchParamCount >= 2 ? settings.SearchParams.at(1).PointCount : std::int16_t{1};
}

// The hit box of a cell, from the box size rounded to whole twips.
struct MapHitBox {
    std::int32_t halfWidth;
    std::int32_t halfHeight;
};

// Follows the formula of CalcMapCellSize, but in whole twips, so that a click matches the painted
// cell to about a twip. With height 6000 and 3 rows: 6000 - (257.14 + 1000 + 300) = 4442.86, a
// third of it rounds to 1481, and half of that gives 740 against 740.48 painted. A change to one
// formula, the flat single row (a seventh instead of a half) included, must be made in the other
// too.
MapHitBox CalcMapHitBox(const ResultMapBox& map, std::int16_t cols, std::int16_t rows) {
    const double h = RoundToInt32(map.height);
    const double w = RoundToInt32(map.width);
    const std::int32_t cellH = RoundToInt32((h - (h * rows / 70 + h / 6 + h / 20)) / rows);
    const std::int32_t cellW = RoundToInt32((w - (w * cols / 70 + w / 6 + w / 20)) / cols);
    return {RoundToInt32(cellW / 2.0), RoundToInt32(rows == 1 ? cellH / 7.0 : cellH / 2.0)};
}

// A filled disc of radius 50 twips in `color` (the 50 concentric circles of radius 50 .. 1).
void DrawMapDisc(graph::DrawSurface& s, MapPoint centre, VbColor color) {
    // The pen colour is put back afterwards because other drawing, such as the strokes of
    // PaintMapMarks, uses whatever pen the surface has.
    const VbColor pen = s.ForeColor();
    s.SetForeColor(color);
    s.FillCircle(centre.x, centre.y, 50, color);
    s.SetForeColor(pen);
}

// Rebuilds the layout from the same box and counts as the painters do, which is what puts the disc
// on the middle of the painted cell. `cell` is zero-based, x for the column and y for the row.
MapPoint MapCellCentreOf(const ResultMapBox& map, const HeaData& settings, MapPoint cell) {
    MapLayout layout;
    const std::int16_t cols = MapColumns(settings), rows = MapRows(settings);
    if (!InitMapLayout(layout, cols, rows)) vb::RaiseVbError(vb::VbErrSubscript);
    CalcMapLayout(map.width, map.height, layout, cols, rows);
    return layout.CellCentres.at(static_cast<std::size_t>(cell.y)).at(static_cast<std::size_t>(cell.x));
}

graph::DrawSurface& MapDrawSurface(const ResultMapBox& map) {
    // A box without a surface raises here. The callers do this inside RunEngineStep, so it ends as
    // a false result.
    if (!map.surface) vb::RaiseVbError(vb::VbErrInvalidCall);
    return *map.surface;
}

}  // namespace

double DirectionValue(const GsValueTriple& triple, std::int16_t direction) {
    return PickDirectionValue(triple.Combined, triple.Dir1, triple.Dir2, direction);
}

// With two searched parameters and all three flags the list gets 2 + 3 + 3 = 8 columns. Only the
// number of flags set matters for the width, not which ones they are.
bool InitResultListGrid(ResultListView& list, const HeaData& settings, bool withInPosBreak, bool withSimCheck1,
                        bool withSimCheck2) {
    list.SetRows(2);
    list.SetFixedRows(2);
    ResetResultGridRows(list);
    list.SetCols(settings.SearchParamCount + 3);
    for (bool extra : {withInPosBreak, withSimCheck1, withSimCheck2}) {
        if (extra) list.SetCols(list.Cols() + 1);
    }
    // Blanks both heading rows over the full width, after the last change of the column count, so
    // no heading of an earlier layout stays behind.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < list.Cols(); ++c) list.SetTextMatrix(r, c, std::string());
    }
    list.SetRedraw(true);
    return true;
}

void ResetResultGridRows(ResultListView& list) { list.SetRows(2); }

// The columns written here must exist in the layout made by InitResultListGrid. With two searched
// parameters these are the number in 0, the candidates in 1 and 2, overshoot in 3, settling time
// in 4, the in-position flag in 5 and, unless omitted, the two checks in 6 and 7.
void FillResultList(ResultListView& list, const std::vector<GsResult>& results, const HeaData& settings,
                    std::int32_t count, std::int32_t firstRow, std::int16_t direction, bool omitSimChecks) {
    std::vector<std::string> texts;
    // Loaded once for the whole list, which is why the rows go through EvalTextFrom and not
    // through EvalCellText, which loads the texts on each call.
    const bool loaded = LoadEvalTexts(texts);
    const int searched = settings.SearchParamCount;
    auto cell = [&](const GsValueTriple& t, bool isFlag) {
        return EvalTextFrom(texts, loaded, DirectionValue(t, direction), isFlag);
    };
    list.SetRedraw(false);
    for (std::int32_t k = 0; k < count; ++k) {
        // `firstRow` shifts only the place in the list. The results and the numbers start at the
        // first gain set in any case: with firstRow 2, row 2 shows number 1 and results[0].
        const std::int32_t r = firstRow + k;
        const std::int32_t n = k + 1;
        list.InsertRow(r);
        list.SetTextMatrix(r, 0, std::to_string(n));
        const GainGridDigits digits = GainSetDigits(settings, n - 1);
        for (int i = 0; i < searched; ++i)
            list.SetTextMatrix(r, i + 1, GainValueText(settings, i, digits.at(static_cast<std::size_t>(i))));
        const GsResult& res = results.at(static_cast<std::size_t>(n - 1));
        const bool missing = ResultNotMeasured(res);
        // One missing result puts the placeholder text into all of its evaluation columns, flags
        // included, so that the -1 marker is not shown as a judgement.
        auto put = [&](int col, const GsValueTriple& t, bool isFlag) {
            list.SetTextMatrix(r, col, missing ? std::string(kNotMeasuredText) : cell(t, isFlag));
        };
        put(searched + 1, res.Overshoot, false);
        put(searched + 2, res.SettlingTime, false);
        put(searched + 3, res.InPosBreak, true);
        if (!omitSimChecks) {
            put(searched + 4, res.SimCheck1, true);
            put(searched + 5, res.SimCheck2, true);
        }
        list.SetIsGroupRow(r, false);
        list.SetRowOutlineLevel(r, 1);
        // The row keeps its own row index as data, not the index of the gain set; the gain set is
        // found through the number in column 0.
        list.SetRowData(r, r);
    }
    list.SetRedraw(true);
}

std::string EvalCellText(double valueA, double valueB, double valueC, std::int16_t direction, bool isFlag) {
    std::vector<std::string> texts;
    const bool loaded = LoadEvalTexts(texts);
    // The three values stand for combined, direction 1 and direction 2 in that order; any other
    // direction evaluates 0.0, which reads as OK for a flag.
    return EvalTextFrom(texts, loaded, PickDirectionValue(valueA, valueB, valueC, direction), isFlag);
}

// Finds the row by the number text in column 0 and not by position, so heading rows or a different
// first row do not matter: index 4 looks for "5". Column 0 keeps its own colour.
std::int16_t MarkResultListRow(ResultListView& list, std::int32_t index, VbColor color, const std::string& mark) {
    if (index < 0) return 0;
    // Widened to 64 bits before adding 1, so the largest 32-bit index does not overflow.
    const std::string number = std::to_string(static_cast<std::int64_t>(index) + 1);
    list.SetRedraw(false);
    const int lastCol = list.Cols() - 1;
    for (int r = 0; r < list.Rows(); ++r) {
        // The scan runs on after a match, so if the number occurs in several rows, all of them are
        // marked.
        if (list.TextMatrix(r, 0) != number) continue;
        for (int c = 1; c <= lastCol; ++c) list.SetCellBackColor(r, c, color);
        if (!mark.empty()) list.SetTextMatrix(r, lastCol, mark);
    }
    list.SetRedraw(true);
    return 0;
}

bool PlotGsResults(ResultChartView& chart, const std::vector<GsResult>& results, const HeaData& settings,
                   std::int16_t direction) {
    bool plotted = true;
    const bool ran = RunEngineStep([&] {
        const std::int32_t total = GainGridSize(settings);
        // The old series go first so that the series added for gain set i is also number i when
        // PlotResultSeries addresses it.
        chart.RemoveAllSeries();
        std::vector<double> x, y;
        std::int32_t style = 0;
        // The size of the grid sets the number of series, not the length of `results`; a shorter
        // result list raises in CollectChartPoints and ends the step. The loop also stops at the
        // first series that cannot be plotted.
        for (std::int32_t i = 0; i < total && plotted; ++i) {
            chart.AddPointSeries();
            CollectChartPoints(results, direction, i, x, y, style);
            plotted = PlotResultSeries(chart, i, x, y, kResultSeriesColor, style);
        }
    });
    return ran && plotted;
}

bool CollectChartPoints(const std::vector<GsResult>& results, std::int16_t direction, std::int32_t index,
                        std::vector<double>& x, std::vector<double>& y, std::int32_t& style) {
    const GsResult& r = results.at(static_cast<std::size_t>(index));
    x.assign(1, DirectionValue(r.Overshoot, direction));
    y.assign(1, DirectionValue(r.SettlingTime, direction));
    // The in-position flag fails on any non-zero value, the two checks only above zero. A value of
    // -1 therefore makes a cross through the in-position flag but not through a check.
    const bool failed = DirectionValue(r.InPosBreak, direction) != 0.0 ||
                        DirectionValue(r.SimCheck1, direction) > 0.0 || DirectionValue(r.SimCheck2, direction) > 0.0;
    style = failed ? forms::kPointerDiagonalCross : forms::kPointerCircle;
    return true;
}

bool CalcMapValues(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t criterion,
                   std::int16_t direction, std::vector<double>& values) {
    return RunEngineStep([&] {
        const std::int32_t total = GainGridSize(settings);
        // Filled with zeros before the criterion is looked at, so a criterion without a member,
        // such as the chart's, still leaves one 0.0 per gain set.
        values.assign(static_cast<std::size_t>(total), 0.0);
        const GsValueTriple GsResult::*member = nullptr;
        switch (criterion) {
        case kCriterionSettlingTime: member = &GsResult::SettlingTime; break;
        case kCriterionOvershoot: member = &GsResult::Overshoot; break;
        case kCriterionInPosBreak: member = &GsResult::InPosBreak; break;
        case kCriterionSimCheck1: member = &GsResult::SimCheck1; break;
        case kCriterionSimCheck2: member = &GsResult::SimCheck2; break;
        default: return;
        }
        // Negative values, the -1 marker among them, are passed on unchanged; DrawMapColors gives
        // them their own colours.
        for (std::int32_t i = 0; i < total; ++i)
            values[static_cast<std::size_t>(i)] =
                DirectionValue(results.at(static_cast<std::size_t>(i)).*member, direction);
    });
}

MapPoint GainSetMapCell(const HeaData& settings, std::int32_t index) {
    // A result index outside the grid has no cell (it would land in the first one).
    if (index < 0 || index >= GainGridSize(settings)) vb::RaiseVbError(vb::VbErrSubscript);
    // The digits count from 1, and so do the entries of SearchOrder, hence the two subtractions.
    // With digit 2 and the order 3, 1, 2 the second entry is 1, which gives column 0.
    const GainGridDigits digits = GainSetDigits(settings, index);
    const SearchParam& first = settings.SearchParams.at(0);
    MapPoint cell;
    cell.x = first.SearchOrder.at(static_cast<std::size_t>(digits.at(0) - 1)) - 1;
    // Only the first two parameters place a gain set, so sets that differ in a third one share a
    // cell. With one parameter y keeps its initial value, which has to be row 0 for the single row
    // of the map.
    if (settings.SearchParamCount >= 2) {
        const SearchParam& second = settings.SearchParams.at(1);
        cell.y = second.SearchOrder.at(static_cast<std::size_t>(digits.at(1) - 1)) - 1;
    }
    return cell;
}

bool DrawMapColors(const ResultMapBox& map, const std::vector<double>& values, const HeaData& settings,
                   std::int16_t criterion) {
    bool painted = false;
    const bool ran = RunEngineStep([&] {
        graph::DrawSurface& s = MapDrawSurface(map);
        const std::int16_t cols = MapColumns(settings), rows = MapRows(settings);
        const std::int32_t total = GainGridSize(settings);
        bool any = false;
        double low = 0.0, high = 0.0;
        // The range comes from values of 0 and above only. Letting the -1 marker in would stretch
        // the scale and pale the differences between real results.
        for (std::int32_t i = 0; i < total; ++i) {
            const double v = values.at(static_cast<std::size_t>(i));
            if (!(v >= 0.0)) continue;
            if (!any || v < low) low = v;
            if (!any || v > high) high = v;
            any = true;
        }
        // Settling time (0) and overshoot (1) are shaded by size; the criteria above them are
        // flags and get two plain colours.
        const bool isFlag = criterion > 1;
        // Starts all white, so a cell that no gain set falls into stays white.
        MapColorGrid colors(static_cast<std::size_t>(rows),
                            std::vector<VbColor>(static_cast<std::size_t>(cols), forms::vbWhite));
        for (std::int32_t i = 0; i < total; ++i) {
            const double v = values[static_cast<std::size_t>(i)];
            VbColor color;
            // Must be asked before the test for negative values, which would also catch -1 and
            // colour unmeasured cells like other negative ones.
            if (v == -1.0) {
                color = kMapNotMeasured;
            } else if (v < 0.0) {
                color = kMapNegative;
            } else if (isFlag) {
                color = v != 0.0 ? forms::vbBlue : forms::vbWhite;
            } else {
                // The lowest value becomes white and the highest full blue. With low 2 and high
                // 10, a value of 4 gives (4 - 10) / (2 - 10) = 0.75, then 191, so RGB(191, 191,
                // 255). When all values are equal the division would be by zero; the difference,
                // 0, is taken instead and the cells turn full blue.
                const double g = high == low ? v - high : (v - high) / (low - high);
                const std::int32_t c = RoundToInt32(g * 255);
                color = forms::RGB(c, c, 255);
            }
            const MapPoint cell = GainSetMapCell(settings, i);
            // Sets are taken in ascending order and a later one replaces an earlier one in a
            // shared cell; MapCellToResultIndex relies on this.
            colors.at(static_cast<std::size_t>(cell.y)).at(static_cast<std::size_t>(cell.x)) = color;
        }
        graph::SurfaceBatch batch(&s);
        s.Cls();
        s.SetBackColor(forms::vbWhite);
        SearchParam placeholder;
        painted =
            PaintMapColors(map, cols, rows, colors, settings.SearchParams.at(0), MapRowParam(settings, placeholder));
    });
    // PaintMapColors reports trouble by its return value and does not raise, so a step that ran
    // through is not enough for success.
    return ran && painted;
}

// Draws over what is there without clearing, so it has to come after DrawMapColors, which wipes
// the map.
bool DrawMapMarks(const ResultMapBox& map, const std::vector<double>& values, const HeaData& settings) {
    bool painted = false;
    const bool ran = RunEngineStep([&] {
        const std::int16_t cols = MapColumns(settings), rows = MapRows(settings);
        const std::int32_t total = GainGridSize(settings);
        MapMarkGrid marks(static_cast<std::size_t>(rows), std::vector<double>(static_cast<std::size_t>(cols), 0.0));
        for (std::int32_t i = 0; i < total; ++i) {
            const double v = values.at(static_cast<std::size_t>(i));
            const MapPoint cell = GainSetMapCell(settings, i);
            // Zero is written too, so that the last set in a shared cell decides. If set 0 has a
            // break and set 4 in the same cell has none, the cell stays unmarked, in line with the
            // colour it shows.
            marks.at(static_cast<std::size_t>(cell.y)).at(static_cast<std::size_t>(cell.x)) = v > 0.0 ? v : 0.0;
        }
        SearchParam placeholder;
        painted =
            PaintMapMarks(map, cols, rows, marks, settings.SearchParams.at(0), MapRowParam(settings, placeholder));
    });
    return ran && painted;
}

bool SelectResultOnMap(const ResultMapBox& map, const HeaData& settings, std::int16_t button, float x, float y,
                       std::int16_t& cellColumn, std::int16_t& cellRow, std::int16_t online, VbColor color,
                       ResultPageView* page) {
    return RunEngineStep([&] {
        // The refresh comes before the test of the button, so other buttons refresh the page as
        // well but leave the cell unchanged. The offline lists count from 0, the online ones from
        // 1. Without a page this part is skipped.
        if (page) {
            if (online == 0) {
                for (int k = 0; k <= page->OffGsResultListLast(); ++k) page->ComboSelectResultOff_Click(k);
            } else {
                for (int k = 1; k <= page->OnGsResultListLast(); ++k) page->ComboSelectResult_Click(k);
            }
        }
        if (button != 1) return;
        const std::int16_t cols = MapColumns(settings), rows = MapRows(settings);
        MapLayout layout;
        if (!InitMapLayout(layout, cols, rows)) vb::RaiseVbError(vb::VbErrSubscript);
        CalcMapLayout(map.width, map.height, layout, cols, rows);
        const MapHitBox hit = CalcMapHitBox(map, cols, rows);
        bool found = false;
        MapPoint centre;
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                const MapPoint c = layout.CellCentres[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                // The edges do not count as inside. Between the boxes lies a gap of about a
                // seventieth of the map, so a press there hits no cell.
                if (c.x - hit.halfWidth < x && x < c.x + hit.halfWidth && c.y - hit.halfHeight < y &&
                    y < c.y + hit.halfHeight) {
                    cellColumn = static_cast<std::int16_t>(j);
                    cellRow = static_cast<std::int16_t>(i);
                    centre = c;
                    found = true;
                    break;
                }
            }
        }
        // A press outside the boxes still returns true and leaves `cellColumn` and `cellRow` as
        // they were; the caller cannot tell it from the result.
        if (found) DrawMapDisc(MapDrawSurface(map), centre, color);
    });
}

bool MapCellToResultIndex(const HeaData& settings, std::int16_t cellColumn, std::int32_t cellRow, std::int32_t& index) {
    return RunEngineStep([&] {
        const std::int32_t total = GainGridSize(settings);
        // With one searched parameter the given row is ignored, since the map has only row 0.
        const MapPoint wanted{cellColumn, settings.SearchParamCount >= 2 ? cellRow : 0};
        // Later gain sets paint over earlier ones in a shared cell: the last one is what it shows.
        std::int32_t found = -1;
        for (std::int32_t i = 0; i < total; ++i) {
            if (GainSetMapCell(settings, i) == wanted) found = i;
        }
        // Written only once the scan is complete, so after a failure `index` still holds its old
        // value.
        index = found;
    });
}

bool MarkSelectedOnMap(const ResultMapBox& map, const HeaData& settings, std::int32_t index, VbColor color) {
    // A negative index counts as success, so the -1 of MapCellToResultIndex for an empty cell can
    // be passed on directly.
    if (index < 0) return true;
    return RunEngineStep([&] {
        const MapPoint centre = MapCellCentreOf(map, settings, GainSetMapCell(settings, index));
        DrawMapDisc(MapDrawSurface(map), centre, color);
    });
}

}  // namespace twr::advgs
