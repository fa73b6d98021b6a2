/*
 * Works out where the cells, labels and titles of the result map lie and paints them on the box's
 * surface, together with the colour bar and the cleared state. Positions are in twips and depend
 * only on the size of the box and the two counts, so the same input gives the same layout to
 * painters and click handling. A layout must be sized by InitMapLayout before CalcMapLayout fills
 * it. The painting functions run as engine steps: an error raised in a helper ends the step and
 * comes back as false.
 */
#include "advgs/display/result_map.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "advgs/engine/engine_errors.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace {

// The label step: every k-th candidate is labelled (every one for 5 or 7, every second for 9).
int MapLabelStep(int count) { return std::max(1, static_cast<int>(RoundToInt32(count / 5.0))); }

const std::string& MapCandidateText(const SearchParam& param, int index) {
    // Checked access: a parameter with fewer candidates than its point count fails here and is not
    // read past its end.
    return param.Candidates.at(static_cast<std::size_t>(index));
}

graph::DrawSurface& MapSurface(const ResultMapBox& box) {
    // Asked at the start of each painting step, before anything is drawn.
    if (!box.surface) vb::RaiseVbError(vb::VbErrInvalidCall);
    return *box.surface;
}

// The filled cell and its black outline.
void PaintMapCell(graph::DrawSurface& s, MapPoint centre, MapCellSize size, VbColor color) {
    const double x1 = centre.x - size.halfWidth, x2 = centre.x + size.halfWidth;
    const double y1 = centre.y - size.halfHeight, y2 = centre.y + size.halfHeight;
    // The fill comes first so that the outline lies on top of its edge. The fill needs whole
    // twips, while the lines take the unrounded corners.
    s.FillBox(static_cast<std::int32_t>(std::lround(x1)), static_cast<std::int32_t>(std::lround(y1)),
              static_cast<std::int32_t>(std::lround(x2)), static_cast<std::int32_t>(std::lround(y2)), color);
    // PaintMapMarks strokes with the surface's current pen, so the black of the outline must not
    // stay set.
    const VbColor pen = s.ForeColor();
    s.SetForeColor(forms::vbBlack);
    s.Line(x1, y1, x2, y1);
    s.Line(x2, y1, x2, y2);
    s.Line(x2, y2, x1, y2);
    s.Line(x1, y2, x1, y1);
    s.SetForeColor(pen);
}

// A grid with fewer rows than the map is a caller's fault.
void CheckMapGridRows(std::size_t gridRows, std::int16_t rows) {
    // This check lets the paint loops index the rows of the grid directly. Surplus rows are
    // ignored, and the columns are checked one by one with at().
    if (gridRows < static_cast<std::size_t>(rows)) vb::RaiseVbError(vb::VbErrSubscript);
}

}  // namespace

// Rounds halves to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives
// 4.
std::int32_t RoundToInt32(double value) {
    const double r = std::nearbyint(value);
    // Written as a negated range test because NaN fails both comparisons and so raises as well.
    // Without it the cast of a value out of range would be undefined.
    if (!(r >= std::numeric_limits<std::int32_t>::min() && r <= std::numeric_limits<std::int32_t>::max()))
        vb::RaiseVbError(vb::VbErrOverflow);
    return static_cast<std::int32_t>(r);
}

bool InitMapLayout(MapLayout& layout, std::int16_t cols, std::int16_t rows) {
    return RunEngineStep([&] {
        // Tested before the casts below, where a negative count would turn into a huge size. Zero
        // passes here but is refused by CalcMapLayout.
        if (cols < 0 || rows < 0) vb::RaiseVbError(vb::VbErrSubscript);
        layout.CellCentres.assign(static_cast<std::size_t>(rows),
                                  std::vector<MapPoint>(static_cast<std::size_t>(cols)));
        layout.ColumnLabelPos.assign(static_cast<std::size_t>(cols), MapPoint{});
        layout.RowLabelPos.assign(static_cast<std::size_t>(rows), MapPoint{});
        layout.ColumnTitlePos = {};
        layout.RowTitlePos = {};
    });
}

// Needs at least one row and one column, since the pitches divide by the counts and the titles use
// the first and last positions. The layout must already have room for `rows` rows.
void CalcMapLayout(double width, double height, MapLayout& layout, std::int16_t cols, std::int16_t rows) {
    if (cols < 1 || rows < 1 || layout.CellCentres.size() < static_cast<std::size_t>(rows))
        vb::RaiseVbError(vb::VbErrSubscript);
    const double h = RoundToInt32(height);
    const double w = RoundToInt32(width);
    // A twentieth and a sixth of the size are kept free for labels and titles, the rest is shared
    // out. A width of 6000 with 5 columns gives (6000 - 1300) / 5 = 940 from centre to centre.
    const std::int32_t pitchY = RoundToInt32((h - (h / 20 + h / 6)) / rows);
    const std::int32_t pitchX = RoundToInt32((w - (w / 20 + w / 6)) / cols);
    std::vector<std::int32_t> ys(static_cast<std::size_t>(rows));
    std::vector<std::int32_t> xs(static_cast<std::size_t>(cols));
    for (int i = 0; i < rows; ++i) {
        // Rows count against y: row 0 gets the largest y, nearest to the column labels, and the
        // last row a tenth of the height. With height 6000 and 3 rows the pitch is 1567 and the
        // centres are 3734, 2167 and 600. A single row goes to half the height. The product is
        // taken in 64 bits, so an excessive position is caught by RoundToInt32.
        const auto steps = static_cast<std::int64_t>(rows - 1 - i) * pitchY;
        ys[static_cast<std::size_t>(i)] =
            rows == 1 ? RoundToInt32(h / 2) : RoundToInt32(h / 10 + static_cast<double>(steps));
    }
    for (int j = 0; j < cols; ++j) {
        const auto steps = static_cast<std::int64_t>(j + 1) * pitchX;
        // With width 6000 and 5 columns the first centre is 600 + 940 + 70 = 1610 and the last
        // 5370.
        xs[static_cast<std::size_t>(j)] = RoundToInt32(w / 10 + static_cast<double>(steps) + 70);
    }
    for (int i = 0; i < rows; ++i) {
        auto& row = layout.CellCentres.at(static_cast<std::size_t>(i));
        for (int j = 0; j < cols; ++j)
            row.at(static_cast<std::size_t>(j)) = {xs[static_cast<std::size_t>(j)], ys[static_cast<std::size_t>(i)]};
        // Labels are printed from their upper left corner, hence the shift by 75 here and by 100
        // for the columns, which brings the text about level with the cell's centre.
        layout.RowLabelPos.at(static_cast<std::size_t>(i)) = {RoundToInt32(w / 15 + 40),
                                                              ys[static_cast<std::size_t>(i)] - 75};
    }
    const std::int32_t labelY = RoundToInt32(h - h / 20 - 300);
    for (int j = 0; j < cols; ++j)
        layout.ColumnLabelPos.at(static_cast<std::size_t>(j)) = {xs[static_cast<std::size_t>(j)] - 100, labelY};
    // "Low" means the first row, whose y is the larger one. The half difference is then negative,
    // and the sum is still the midpoint: (600 - 3734) / 2 + 3734 = 2167.
    const double lowY = ys.front(), highY = ys.back();
    layout.RowTitlePos = {0, RoundToInt32((highY - lowY) / 2 + lowY)};
    const double leftX = xs.front(), rightX = xs.back();
    layout.ColumnTitlePos = {RoundToInt32((rightX - leftX) / 2 + leftX), RoundToInt32(h - h / 14)};
}

// The cell is the centre distance less a seventieth of the map, which leaves a gap between
// neighbours: for width 6000 and 5 columns 854.29 of 940, so a half width of 427.14. The size
// stays positive up to 54 columns or rows. The counts must not be zero; the painters call
// CalcMapLayout first, which refuses that. A single row takes a seventh as half height, so it
// becomes a band and does not fill the map.
MapCellSize CalcMapCellSize(double width, double height, std::int16_t cols, std::int16_t rows) {
    const double cellW = (width - (cols * width / 70 + width / 6 + width / 20)) / cols;
    const double cellH = (height - (rows * height / 70 + height / 6 + height / 20)) / rows;
    return {cellW / 2, rows == 1 ? cellH / 7 : cellH / 2};
}

void DrawMapLabels(const ResultMapBox& box, const MapLayout& layout, std::int16_t cols, std::int16_t rows,
                   const SearchParam& columnParam, const SearchParam& rowParam) {
    graph::DrawSurface& s = MapSurface(box);
    std::size_t longest = MapCandidateText(rowParam, 0).size();
    // The longest text is taken over all rows, the unlabelled ones too, so the subtraction of
    // lengths below cannot go under zero.
    for (int i = 0; i < rows; ++i) longest = std::max(longest, MapCandidateText(rowParam, i).size());
    const int rowStep = MapLabelStep(rows);
    for (int i = 0; i < rows; ++i) {
        const MapPoint at = layout.RowLabelPos.at(static_cast<std::size_t>(i));
        const std::string& text = MapCandidateText(rowParam, i);
        s.SetPrintPosition(at.x, at.y);
        s.SetFontSize(8);
        // Lines the row labels up on the right by moving shorter texts 70 twips for each missing
        // character: a text of 3 beside a longest of 5 starts 140 twips further in.
        s.SetPrintPosition(s.PrintX() + static_cast<double>(longest - text.size()) * 70, s.PrintY());
        if (rows == 1) {
            s.Print("");
        } else if ((i + 1) % rowStep == 0) {
            s.SetFontName("Arial");
            s.SetFontSize(7);
            s.Print(text);
        }
    }
    s.SetPrintPosition(layout.RowTitlePos.x, layout.RowTitlePos.y);
    s.SetFontSize(8);
    s.Print(rowParam.Row.Abbrev);
    const int colStep = MapLabelStep(cols);
    for (int j = 0; j < cols; ++j) {
        const MapPoint at = layout.ColumnLabelPos.at(static_cast<std::size_t>(j));
        s.SetPrintPosition(at.x, at.y);
        if ((j + 1) % colStep == 0) {
            s.SetFontName("Arial");
            s.SetFontSize(7);
            s.Print(MapCandidateText(columnParam, j));
        }
    }
    s.SetPrintPosition(layout.ColumnTitlePos.x, layout.ColumnTitlePos.y);
    s.SetFontSize(8);
    s.Print(columnParam.Row.Abbrev);
}

bool PaintMapColors(const ResultMapBox& box, std::int16_t cols, std::int16_t rows, const MapColorGrid& colors,
                    const SearchParam& columnParam, const SearchParam& rowParam) {
    MapLayout layout;
    // Sizing the layout is a step of its own, so its failure is passed on without starting the
    // painting step.
    if (!InitMapLayout(layout, cols, rows)) return false;
    return RunEngineStep([&] {
        graph::DrawSurface& s = MapSurface(box);
        graph::SurfaceBatch batch(&s);
        CalcMapLayout(box.width, box.height, layout, cols, rows);
        // The old picture must go before the labels and cells are drawn, otherwise it would take
        // them with it.
        s.RemovePicture();
        const MapCellSize size = CalcMapCellSize(box.width, box.height, cols, rows);
        CheckMapGridRows(colors.size(), rows);
        DrawMapLabels(box, layout, cols, rows, columnParam, rowParam);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                // Row i of the grid goes to the i-th layout row counted from the bottom; the grid
                // needs no turning round by the caller.
                PaintMapCell(s, layout.CellCentres[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)], size,
                             colors[static_cast<std::size_t>(i)].at(static_cast<std::size_t>(j)));
            }
        }
    });
}

// Keeps the existing picture, as the strokes belong on top of the coloured cells. The labels are
// printed again at the same positions.
bool PaintMapMarks(const ResultMapBox& box, std::int16_t cols, std::int16_t rows, const MapMarkGrid& marks,
                   const SearchParam& columnParam, const SearchParam& rowParam) {
    MapLayout layout;
    if (!InitMapLayout(layout, cols, rows)) return false;
    return RunEngineStep([&] {
        graph::DrawSurface& s = MapSurface(box);
        graph::SurfaceBatch batch(&s);
        CalcMapLayout(box.width, box.height, layout, cols, rows);
        const MapCellSize size = CalcMapCellSize(box.width, box.height, cols, rows);
        CheckMapGridRows(marks.size(), rows);
        DrawMapLabels(box, layout, cols, rows, columnParam, rowParam);
        for (int i = 0; i < rows; ++i) {
            for (int j = 0; j < cols; ++j) {
                // The negated test also skips NaN.
                if (!(marks[static_cast<std::size_t>(i)].at(static_cast<std::size_t>(j)) > 0)) continue;
                const MapPoint c = layout.CellCentres[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
                // One diagonal from corner to corner of the painted cell, in the pen the surface
                // has at that moment.
                s.Line(c.x - size.halfWidth, c.y - size.halfHeight, c.x + size.halfWidth, c.y + size.halfHeight);
            }
        }
    });
}

bool DrawColorBar(const ResultMapBox& box, std::int32_t kind, const std::string& lowText, const std::string& highText) {
    return RunEngineStep([&] {
        graph::DrawSurface& s = MapSurface(box);
        graph::SurfaceBatch batch(&s);
        s.RemovePicture();
        const double w = box.width;
        const double h = box.height;
        // A shade of 255 is white in each kind and 0 is the full colour; a kind that is neither
        // red nor blue gives green.
        auto shade = [&](int v) {
            if (kind == kColorBarRed) return forms::RGB(255, v, v);
            if (kind == kColorBarBlue) return forms::RGB(v, v, 255);
            return forms::RGB(v, 255, v);
        };
        // One-twip columns from x = 0 to x = W; neighbouring columns of one shade go as one box.
        const auto last = static_cast<std::int64_t>(std::floor(w));
        std::int64_t runStart = 0;
        // -1 lies outside the shades 0 to 255, so the first column starts a run without drawing
        // one.
        int runShade = -1;
        for (std::int64_t x = 0; x <= last; ++x) {
            // Falls from 255 at the left edge to 0 at the right, so low is pale and high is full,
            // as in the shading of the map. With width 5100, column 1020 gives 0.8 * 255 = 204. A
            // width of 0 divides zero by zero, and RoundToInt32 raises on the result.
            const int v = RoundToInt32((1 - static_cast<double>(x) / w) * 255);
            // The shade only ever falls, so each one forms a single run: a bar of 5100 twips takes
            // at most 256 boxes and not some 5100.
            if (v != runShade) {
                if (runShade >= 0)
                    s.FillBox(static_cast<std::int32_t>(runStart), 0, static_cast<std::int32_t>(x - 1), RoundToInt32(h),
                              shade(runShade));
                runStart = x;
                runShade = v;
            }
        }
        // The loop draws a run only when the next shade begins, so the last one is still open
        // here.
        if (runShade >= 0)
            s.FillBox(static_cast<std::int32_t>(runStart), 0, static_cast<std::int32_t>(last), RoundToInt32(h),
                      shade(runShade));
        s.SetFontBold(true);
        s.SetFontName("Arial");
        if (kind == kColorBarRed || kind == kColorBarBlue) s.SetForeColor(forms::vbBlack);
        s.SetPrintPosition(20, 5);
        s.Print(lowText);
        s.SetPrintPosition(w - 500, 5);
        // The right end is at full colour, where black on blue would be hard to read. For the
        // green bar the pen stays as the surface had it.
        if (kind == kColorBarBlue) s.SetForeColor(forms::vbWhite);
        if (kind == kColorBarRed) s.SetForeColor(forms::vbBlack);
        s.Print(highText);
    });
}

bool ClearResultMap(const ResultMapBox& box) {
    return RunEngineStep([&] {
        graph::DrawSurface& s = MapSurface(box);
        s.RemovePicture();
        s.SetBackColor(forms::vbWhite);
        // The diagonal marks the emptied map as having no result to show; it is drawn last so that
        // the clearing does not remove it.
        s.Line(0, 0, box.width, box.height);
    });
}

}  // namespace twr::advgs
