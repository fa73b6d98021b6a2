/*
 * Paints the matrices of GainSearchData as a coloured map on the view's surface and works out the
 * lower and upper gain limits of a search. RedrawGainMap picks the matrix with its range or
 * threshold, and both display kinds then share PaintMap, differing in the colour function they
 * hand it. Painting also searches for the best cell and stores it in GainSearchData, where the
 * read-out takes it from. Cell positions follow from the count GridN returns, and a count of 0
 * stops drawing and searching. The two limit routines work on local values and store the eight
 * limit texts only at the end, so an early return leaves the old limits in place.
 */
#include "tuning/gain_map.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::tuning {

using project::GainArray;
using project::GainSearchData;

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

// The points per axis the maps can hold, else 0 (nothing is drawn or read then).
int GridN() {
    // The upper bound keeps indexes inside the 403 elements, and the lower bound of 2 keeps the
    // division by n - 1 in ShowCellValuesAt away from zero.
    const int n = GainSearchData.GridPoints;
    return n >= 2 && n <= kGainMaxGridPoints ? n : 0;
}

// Elements 0 and 1 are the matrix header, so cell (1, 1) is element 2 and the rows follow one
// another. With n = 20 the last cell is 19 * 20 + 20 + 1 = 401.
std::size_t Cell(int n, int r, int c) { return static_cast<std::size_t>((r - 1) * n + c + 1); }

// The far corner is inclusive, hence the - 1: with w = 20, column 3 covers x 40 to 59 and column 4
// starts at 60.
void FillCell(graph::DrawSurface& s, GainCellSize size, int n, int r, int c, forms::VbColor color) {
    const std::int32_t x = (c - 1) * size.w;
    const std::int32_t y = (n - r) * size.h;
    s.FillBox(x, y, x + size.w - 1, y + size.h - 1, color);
}

// The mark sits in the cell's top right corner. With w = 30, column 2 ends at 60, so the box
// starts at x = 50.
void DrawBreakMark(graph::DrawSurface& s, GainCellSize size, int n, int r, int c) {
    const std::int32_t x = c * size.w - 10;
    const std::int32_t y = (n - r) * size.h;
    s.FillBox(x, y, x + 10, y + 10, forms::vbBlack);
}

void DrawGridLines(graph::DrawSurface& s, GainCellSize size, int n) {
    // The caller's pen colour is kept and put back at the end, because the surface is shared with
    // other drawing.
    const forms::VbColor pen = s.ForeColor();
    s.SetForeColor(forms::vbBlack);
    for (int i = 1; i < n; ++i) {
        s.Line(i * size.w, 0, i * size.w, s.ScaleHeight());
        s.Line(0, i * size.h, s.ScaleWidth(), i * size.h);
    }
    s.SetForeColor(pen);
}

// Paints every cell in the colour `colorOf` gives for its value, the marks, the best cell and the grid.
template <typename ColorOf>
void PaintMap(GainMapView& view, const GainArray& map, const GainArray& breakMap, std::int16_t marks, ColorOf colorOf) {
    // The order of painting matters: each cell is filled before its break mark, the best cell's
    // circle goes over the fills, and the grid lines come last so that no fill covers them. The
    // batch starts only after the surface has been found non-null.
    if (!GainSearchData.ResultValid) return;
    graph::DrawSurface* s = view.MapSurface();
    const int n = GridN();
    if (!s || n == 0) return;
    graph::SurfaceBatch batch(s);
    s->SetDrawWidth(1);
    const GainCellSize size = GainMapCellSize(*s, n);
    for (int r = 1; r <= n; ++r) {
        for (int c = 1; c <= n; ++c) {
            const std::size_t k = Cell(n, r, c);
            FillCell(*s, size, n, r, c, colorOf(map[k]));
            if (marks == 1 && breakMap[k] == 1.0) DrawBreakMark(*s, size, n, r, c);
        }
    }
    MarkBestCell(view, size.w, size.h);
    DrawGridLines(*s, size, n);
}

}  // namespace

// The pieces meet at their ends, so the scale has no visible jump: at f = 40 blue reaches 3.2 * 40
// + 127 = 255, and at f = 80 green reaches 3.1875 * 80 = 255. In between, f = 100 gives blue 255 -
// 5.4 * 20 = 147 with full green. A change to one slope must keep the neighbouring piece's end
// value.
forms::VbColor GainScaleColor(int f) {
    f = std::clamp(f, 0, 255);
    if (f <= 40) return forms::RGB(0, RoundEven(3.1875 * f), RoundEven(3.2 * f + 127));
    if (f <= 80) return forms::RGB(0, RoundEven(3.1875 * f), 255);
    if (f <= 127) return forms::RGB(0, 255, RoundEven(255 - 5.4 * (f - 80)));
    if (f == 128) return forms::RGB(0, 255, 0);
    if (f <= 176) return forms::RGB(RoundEven(5.3125 * (f - 128)), 255, 0);
    if (f <= 215) return forms::RGB(255, RoundEven(255 - 3.269 * (f - 176)), 0);
    if (f <= 254) return forms::RGB(RoundEven(255 - 3.2 * (f - 215)), RoundEven(255 - 3.269 * (f - 176)), 0);
    return forms::RGB(127, 0, 0);
}

GainCellSize GainMapCellSize(const graph::DrawSurface& surface, int n) {
    // An n of 0 or less gives a 0 x 0 cell instead of a division by zero.
    if (n <= 0) return {};
    return {RoundEven(surface.ScaleWidth() / n), RoundEven(surface.ScaleHeight() / n)};
}

void RedrawGainMap(GainMapView& view) {
    auto& d = GainSearchData;
    if (!d.ResultValid) return;
    const int quantity = view.ShownQuantity();
    const std::int16_t marks = view.BreakMarks();
    if (d.TwoLevelDisplay) {
        if (quantity == 0) {
            DrawBinaryMap(view, d.SettleMap, d.InpBreakMap, d.SettleThreshold, marks);
        } else if (quantity == 1) {
            DrawBinaryMap(view, d.OvershootMap, d.InpBreakMap, d.OvershootThreshold, marks);
        } else if (quantity == 2) {
            // Half the span of the rounded extremes, as stored files carry it.
            const int n = GridN();
            // The other two thresholds are used as held, but this one is computed again at each
            // two-level redraw, so a text stored in EvalThreshold beforehand does not last.
            const auto [low, high] = FindMatrixMinMax(d.EvalMap, n, n);
            d.EvalThreshold = vb::CStr((vb::Val(high) - vb::Val(low)) / 2);
            DrawBinaryMap(view, d.EvalMap, d.InpBreakMap, d.EvalThreshold, marks);
        }
    } else {
        if (quantity == 0) {
            DrawColorMap(view, d.SettleMap, d.InpBreakMap, d.SettleMax, d.SettleMin, marks);
            view.SetLegendEnd(0, d.SettleMin);
            view.SetLegendEnd(1, d.SettleMax);
        } else if (quantity == 1) {
            DrawColorMap(view, d.OvershootMap, d.InpBreakMap, d.OvershootMax, d.OvershootMin, marks);
            view.SetLegendEnd(0, d.OvershootMin);
            view.SetLegendEnd(1, d.OvershootMax);
        } else if (quantity == 2) {
            // The evaluation range follows the map at each graded redraw unless KeepEvalRange
            // holds it. The settling and overshoot ranges are taken as stored. The update has to
            // precede the legend and the drawing, which both read it.
            if (!d.KeepEvalRange) {
                const int n = GridN();
                std::tie(d.EvalMin, d.EvalMax) = FindMatrixMinMax(d.EvalMap, n, n);
            }
            view.SetLegendEnd(0, d.EvalMin);
            view.SetLegendEnd(1, d.EvalMax);
            DrawColorMap(view, d.EvalMap, d.InpBreakMap, d.EvalMax, d.EvalMin, marks);
        }
    }
    // Reached for a quantity of -1 too, when no map was drawn.
    view.SetCommandEnabled(8, app::IsOnline);
    view.SetCommandEnabled(9, app::IsOnline);
}

bool FitSettleRange() {
    auto& d = GainSearchData;
    const int n = GridN();
    if (n <= 0) return false;
    // The rounded extremes are compared, not the raw times. With a held range of 0 to 100, times
    // from 12.4 to 130.2 give 12 and 130 and replace it, while a largest time of 100.4 rounds to
    // 100 and still fits.
    const auto [low, high] = FindMatrixMinMax(d.SettleMap, n, n);
    if (vb::Val(low) >= vb::Val(d.SettleMin) && vb::Val(high) <= vb::Val(d.SettleMax)) return false;
    d.SettleMin = low;
    d.SettleMax = high;
    return true;
}

void DrawColorMap(GainMapView& view, const GainArray& map, const GainArray& breakMap, const std::string& upper,
                  const std::string& lower, std::int16_t marks) {
    const double low = vb::Val(lower);
    // The + 1 spreads upper - lower + 1 units over 256 colours. A range of 0 to 255 gives a step
    // of 1, so value 100 gets index 100. For 0 to 100 the step is 101 / 256, and value 50 gets 50
    // * 256 / 101 = 126.7, index 127.
    const double step = (vb::Val(upper) - low + 1) / 256;
    PaintMap(view, map, breakMap, marks, [&](double value) {
        // A step of 0 leaves every cell at index 0.
        int f = 0;
        // Clamping comes before the cast because converting a double beyond the int range is
        // undefined. Values outside the display range take the end colours.
        if (step != 0) f = static_cast<int>(std::clamp(std::nearbyint((value - low) / step), 0.0, 255.0));
        return GainScaleColor(f);
    });
}

void DrawBinaryMap(GainMapView& view, const GainArray& map, const GainArray& breakMap, const std::string& threshold,
                   std::int16_t marks) {
    // A value equal to the threshold gets the above colour, as the comparison is strict.
    const double limit = vb::Val(threshold);
    PaintMap(view, map, breakMap, marks,
             [&](double value) { return limit > value ? kGainBelowColor : kGainAboveColor; });
}

// The search uses the evaluation map whichever map is being painted, so the circle stays on the
// same cell when the shown quantity changes. The first candidate is element 2, cell (1, 1).
void MarkBestCell(GainMapView& view, std::int32_t w, std::int32_t h) {
    auto& d = GainSearchData;
    const int n = GridN();
    if (n == 0) return;
    d.BestEval = d.EvalMap[2];
    d.MarkRow = 1;
    d.MarkCol = 1;
    double settle = d.SettleMap[2];
    double overshoot = d.OvershootMap[2];
    // The cells counted with GridPoints, whatever the map's own header says.
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            // Here i counts rows from the top, so the stored row is n - i + 1. With n = 5, i = 2
            // and j = 3 the element is 3 * 5 + 4 = 19, which is Cell(5, 4, 3).
            const std::size_t k = static_cast<std::size_t>((n - i) * n + j + 1);
            const double e = d.EvalMap[k];
            const double s = d.SettleMap[k];
            const double o = d.OvershootMap[k];
            // The later criteria count only when the evaluation values are exactly equal. Strict
            // comparisons let the earlier cell win a full tie.
            const bool better =
                e < d.BestEval || (e == d.BestEval && s < settle) || (e == d.BestEval && s == settle && o < overshoot);
            if (!better) continue;
            d.BestEval = e;
            d.MarkCol = static_cast<std::int16_t>(j);
            d.MarkRow = static_cast<std::int16_t>(n - i + 1);
            settle = s;
            overshoot = o;
        }
    }
    // While the cursor lines are shown the read-out is left to the cursor's cell; the marked cell
    // is stored and circled all the same.
    if (!view.CursorLinesVisible()) ShowCellValues(view);
    if (graph::DrawSurface* s = view.MapSurface()) {
        // The centre of the marked cell: with w = h = 20 and n = 5, column 3 and row 4 give x = 10
        // + 40 = 50 and y = 2 * 20 - 10 = 30.
        const double x = w / 2.0 + w * (d.MarkCol - 1.0);
        const double y = (n - d.MarkRow + 1.0) * h - h / 2.0;
        s->FillCircle(x, y, 5, forms::RGB(255, 255, 255));
    }
}

void ShowCellValues(GainMapView& view) { ShowCellValuesAt(view, GainSearchData.MarkRow, GainSearchData.MarkCol); }

void ShowCellValuesAt(GainMapView& view, int r, int c) {
    const auto& d = GainSearchData;
    const int n = GridN();
    if (n == 0 || r < 1 || r > n || c < 1 || c > n) return;
    // Linear from the low limit at step 1 to the high limit at step n. With limits 10 and 50 and n
    // = 5, step 3 gives 10 + 2 * 40 / 4 = 30. A low limit above the high one simply runs
    // downwards.
    const auto along = [n](const std::string& low, const std::string& high, int step) {
        return vb::Val(low) + (step - 1) * (vb::Val(high) - vb::Val(low)) / (n - 1);
    };
    // PG1 varies with the row, while PG2, VG2 and VIC move together with the column.
    view.SetGainText(0, vb::CStr(vb::Int(along(d.PG1Low, d.PG1High, r) + 0.5)));
    view.SetGainText(1, vb::CStr(vb::Int(along(d.PG2Low, d.PG2High, c) + 0.5)));
    view.SetGainText(2, vb::CStr(vb::Int(along(d.VG2Low, d.VG2High, c) + 0.5)));
    // Rounded to one decimal: 12.34 becomes Int(123.9) / 10 = 12.3.
    view.SetGainText(3, vb::Format(vb::Int(along(d.VICLow, d.VICHigh, c) * 10 + 0.5) / 10, "###0.0"));
    const std::size_t k = Cell(n, r, c);
    view.SetResultText(3, d.InpBreakMap[k] == 1.0 ? d.InpBreakOnText : d.InpBreakOffText);
    view.SetResultText(0, vb::CStr(d.SettleMap[k]));
    view.SetResultText(1, vb::CStr(d.OvershootMap[k]));
    view.SetResultText(2, vb::Format(d.EvalMap[k], "#0.00"));
}

std::pair<std::string, std::string> FindMatrixMinMax(const GainArray& map, int rows, int columns) {
    // The rows and columns within what the map holds.
    const int n = GridN();
    // Asking for more than the grid holds is cut to n, and with no rows or columns both results
    // come from element 2.
    rows = std::clamp(rows, 0, n);
    columns = std::clamp(columns, 0, n);
    double low = map[2];
    double high = map[2];
    for (int i = 1; i <= rows; ++i) {
        for (int j = 1; j <= columns; ++j) {
            // The row stride is the grid's n and not the columns argument, so a smaller block
            // still reads the right cells.
            const double v = map[Cell(n, i, j)];
            if (v <= low) low = v;
            if (v >= high) high = v;
        }
    }
    return {vb::CStr(vb::Round(low)), vb::CStr(vb::Round(high))};
}

// Works without a valid result and leaves the stored matrices alone. The cursor is switched off
// even when there is no surface to draw on.
void ClearGainMap(GainMapView& view) {
    view.HideCursor();
    graph::DrawSurface* s = view.MapSurface();
    const int n = GridN();
    if (!s || n == 0) return;
    graph::SurfaceBatch batch(s);
    s->SetDrawWidth(1);
    const GainCellSize size = GainMapCellSize(*s, n);
    for (int r = n; r >= 1; --r)
        for (int c = 1; c <= n; ++c) FillCell(*s, size, n, r, c, forms::RGB(255, 255, 255));
    DrawGridLines(*s, size, n);
}

void ClearGainResults(GainMapView& view) {
    // Only the flag changes and the matrices keep their values; the redraw and paint routines
    // return early while it is false.
    GainSearchData.ResultValid = false;
    view.SetCommandEnabled(4, false);
    view.SetCommandEnabled(5, false);
}

std::int32_t GainLimitsFromResponse(const std::string& lowerLevel, const std::string& upperLevel) {
    std::int32_t status = 0;
    try {
        LONG valueType = 0;
        std::string value;
        // The read's result is not tested: an unread ratio counts as 0.
        comm::ReadParameter("1", "6", valueType, value);
        // A ratio of 3 is passed on as 4, and an unread one as 1.
        const double ratioTerm = vb::Val(value) + 1;
        std::array<std::string, 4> low, high;
        for (int pass = 0; pass < 2; ++pass) {
            std::array<double, 9> out{};
            status = kinemath::atu_gain(out, vb::Val(pass == 0 ? lowerLevel : upperLevel), ratioTerm, 1.0);
            if (status != 0) {
                // The gains of a failed computation would become limits of 0.
                app::ShowMessage("0039", vb::CStr(status), app::kStyleExclamation, 0);
                return 0;
            }
            auto& texts = pass == 0 ? low : high;
            // Elements 2, 3, 5 and 7 become PG1, PG2, VG2 and VIC, rounded with halves upwards.
            texts = {vb::CStr(vb::Int(out[2] + 0.5)), vb::CStr(vb::Int(out[3] + 0.5)), vb::CStr(vb::Int(out[5] + 0.5)),
                     vb::CStr(vb::Int(out[7] + 0.5))};
        }
        // Reached only after both levels were computed, so limits of an old and a new computation
        // never mix.
        auto& d = GainSearchData;
        d.PG1Low = low[0];
        d.PG2Low = low[1];
        d.VG2Low = low[2];
        d.VICLow = low[3];
        d.PG1High = high[0];
        d.PG2High = high[1];
        d.VG2High = high[2];
        d.VICHigh = high[3];
        return -1;
    } catch (const vb::VbError&) {
        // The status shown is the last one the library returned, or 0 when the error came before
        // that.
        app::ShowMessage("0039", vb::CStr(status), app::kStyleExclamation, 0);
        return 0;
    }
}

std::int32_t GainLimitsFromCurrent(const std::string& lowerPercent, const std::string& upperPercent) {
    try {
        std::array<std::string, 4> gains;
        const std::int32_t result = ReadCurrentGains(gains);
        if (result != -1) return result;
        const double a = vb::CInt(lowerPercent) / 100.0;
        const double b = vb::CInt(upperPercent) / 100.0;
        // Error 11 is division by zero. It is raised by hand because a floating-point division by
        // 0 would give infinity instead of an error.
        if (a == 0 || b == 0) vb::RaiseVbError(11);
        const double pg1 = vb::Val(gains[0]), pg2 = vb::Val(gains[1]), vg2 = vb::Val(gains[2]), vic = vb::Val(gains[3]);
        auto& d = GainSearchData;
        d.PG1Low = vb::CStr(pg1 * a);
        d.PG2Low = vb::CStr(pg2 * a);
        d.VG2Low = vb::CStr(vg2 * a);
        // VIC runs the opposite way to the gains: 20 at 50 and 200 percent gives a low limit of 40
        // and a high limit of 10.
        d.VICLow = vb::CStr(vic / a);
        d.PG1High = vb::CStr(pg1 * b);
        d.PG2High = vb::CStr(pg2 * b);
        d.VG2High = vb::CStr(vg2 * b);
        d.VICHigh = vb::CStr(vic / b);
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

// Texts read before a failure stay filled, so the array is complete only when the result is -1.
std::int32_t ReadCurrentGains(std::array<std::string, 4>& texts) {
    try {
        for (int number = 7; number <= 10; ++number) {
            LONG valueType = 0;
            std::string value;
            const LONG result = comm::ReadParameter("1", std::to_string(number), valueType, value);
            if ((result == -1 || result > 0) && valueType != 0) {
                texts[static_cast<std::size_t>(number - 7)] = value;
                continue;
            }
            // A result of 0 ends without a message; other failures go through CheckComResult
            // first.
            if (result == 0) return 0;
            comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
            // A good result without a value type failed all the same.
            return result == -1 ? 0 : result;
        }
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

}  // namespace twr::tuning
