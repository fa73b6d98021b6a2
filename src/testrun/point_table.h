// The point table: the rows in memory, the column model (block types, position scale), the
// range tables of the editor and the template load.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/wintypes.h"

namespace twr::testrun {

// One point: the position (12 characters) and the data columns 2-8 (7 characters each).
struct PointTableRow {
    std::string PointNumber;
    std::string Position;
    std::array<std::string, 7> Columns;  // grid columns 2..8
};
// Rows 0..255; row r is point r (row 0 unused), so at most 255 points exist.
constexpr int kPointTableRows = 256;
constexpr int kMaxPointCount = kPointTableRows - 1;
extern std::array<PointTableRow, kPointTableRows> PointTableRows;
extern std::int16_t PointCount;
extern std::string PointTableFileName;
// Set by the point-table file reader while it fills the window.
extern bool PointFileLoading;
// The position text of point 1 as last shown: its decimals fix the edit format of columns 1, 8.
extern std::string FirstPositionText;

// The editor's tables, built at the window's first activation: the STM labels by list index,
// per STM list index the minimum and maximum of column 1 and of column 8 (type 25), and per grid
// column the minimum and maximum texts of the range file (index 0 is column 1).
struct ColumnRange {
    std::string min, max;
};
extern std::vector<std::string> StmLabels;
extern std::vector<std::pair<double, double>> PositionRanges;
extern std::vector<std::pair<double, double>> Column8Ranges;
extern std::vector<ColumnRange> ColumnRanges;
// The grid's header texts by column, and texts 20, 21, 23 of the window's text block.
extern std::vector<std::string> PointColumnHeaders;
extern std::vector<std::string> PointFileCaptions;
// The print range: the last point printed, and whether the range dialog was accepted.
extern std::int16_t PrintPointCount;
extern bool PrintConfirmed;
// Set while a refused cell entry is pending; the File menu does not save then.
extern bool PointEditInvalid;

// The field widths of a row: point number 4, position 12, columns 2-8 7 characters.
// Field j of a row: 1 the position, 2-8 the data columns; the text is padded or cut to its width.
void SetPointField(PointTableRow& row, int j, const std::string& text);
std::string PointField(const PointTableRow& row, int j);

// The block type of a grid column (1, 8, 16, 32, 128, 256, 2 or on type 25 8192, 16384); 0 for
// any other column.
LONG BlockType(int column);
// The sum of the block types of every column of the amplifier type.
LONG PointReadMask();
// The STM code of a position text: its length minus the place of its decimal separator plus 1,
// 0 without one (123.456 gives 4).
int StmCodeOf(const std::string& text);
// The scale parameter named by the index entry (group and number texts).
struct StmParameterName {
    std::string group, number;
};
StmParameterName StmParameter();

// Fill mode 0: reads the model's template file (named by PointTableIndexEntry) into
// PointTableRows and writes each position with scale - 1 decimals (scale 0: a whole number);
// clears PointTableFileName. Fill mode non-zero: the open window's grid takes the rows
// (testrun::Hooks().pointTableView), FirstPositionText point 1's position, the STM choice the
// scale; 0 when no window is open. -1, or 0 after message "0039".
std::int16_t OpPntDt(std::int16_t scale, std::int16_t fillMode);

void ResetPointTableState();

}  // namespace twr::testrun
