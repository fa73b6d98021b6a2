// The result map: a grid of coloured cells, one per pair of candidates of the first two searched
// parameters, drawn on a picture box in twips with the candidates as axis texts, strokes over the
// cells whose in-position signal broke, the colour bar beside it and the stroke legend. The hit
// test and the dots of the chosen results use the same geometry, so a click always meets the
// cell that was painted. Coordinates are 32-bit, so a map on a large screen is drawn like any
// other. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/display/result_views.h"
#include "advgs/records/hea_records.h"

namespace twr::advgs {

struct MapPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const MapPoint&) const = default;
};

// The geometry of one map, computed anew for every drawing and hit test.
struct MapLayout {
    std::vector<std::vector<MapPoint>> CellCentres;  // [row][column]; row 0 is the bottom row
    std::vector<MapPoint> ColumnLabelPos;
    std::vector<MapPoint> RowLabelPos;
    MapPoint ColumnTitlePos;
    MapPoint RowTitlePos;
};

// Half the width and height of a map cell.
struct MapCellSize {
    double halfWidth = 0.0;
    double halfHeight = 0.0;
};

// Grids indexed [row][column] like CellCentres.
using MapColorGrid = std::vector<std::vector<VbColor>>;
using MapMarkGrid = std::vector<std::vector<double>>;

// Nearest integer, halves to the even neighbour; raises run-time error 6 outside 32 bits.
std::int32_t RoundToInt32(double value);

// Sizes every array of the layout for `cols` columns and `rows` rows. False after "0039".
bool InitMapLayout(MapLayout& layout, std::int16_t cols, std::int16_t rows);
// Fills the layout from the box's outer size in twips; no drawing. Raises a run-time error.
void CalcMapLayout(double width, double height, MapLayout& layout, std::int16_t cols, std::int16_t rows);
// The cell size of a box, from its size as it is (not rounded).
MapCellSize CalcMapCellSize(double width, double height, std::int16_t cols, std::int16_t rows);

// Prints the row labels (right-aligned), the row title, the column labels and the column title.
// Raises a run-time error.
void DrawMapLabels(const ResultMapBox& box, const MapLayout& layout, std::int16_t cols, std::int16_t rows,
                   const SearchParam& columnParam, const SearchParam& rowParam);
// Paints the whole map with its texts over a box the caller cleared to white. False after "0039".
bool PaintMapColors(const ResultMapBox& box, std::int16_t cols, std::int16_t rows, const MapColorGrid& colors,
                    const SearchParam& columnParam, const SearchParam& rowParam);
// Strokes every cell whose mark is above 0 over what the box shows, in its fore colour. False after
// "0039".
bool PaintMapMarks(const ResultMapBox& box, std::int16_t cols, std::int16_t rows, const MapMarkGrid& marks,
                   const SearchParam& columnParam, const SearchParam& rowParam);

// Colour-bar kinds.
constexpr std::int32_t kColorBarRed = 0;
constexpr std::int32_t kColorBarBlue = 1;

// The colour scale over the whole box, white at the left to the full colour at the right (red for
// kind 0, blue for 1, green for any other), with the two end texts. False after "0039".
bool DrawColorBar(const ResultMapBox& box, std::int32_t kind, const std::string& lowText, const std::string& highText);
// Clears the box to white and draws the stroke that marks a cell. False after "0039".
bool ClearResultMap(const ResultMapBox& box);

}  // namespace twr::advgs
