// The point table of the point-table window as far as the model-table loader needs it: the
// model's template points, and the positioning-program table that a model change clears.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::testrun {

// One point: the position (12 characters) and the data columns 2-8 (7 characters each).
struct PointTableRow {
    std::string PointNumber;
    std::string Position;
    std::array<std::string, 7> Columns;  // grid columns 2..8
};
// Rows 1..PointCount; row 0 unused.
extern std::vector<PointTableRow> PointTableRows;
extern std::int16_t PointCount;
extern std::string PointTableFileName;

// Fill mode 0: reads the model's template file (named by PointTableIndexEntry) into
// PointTableRows and writes each position with scale - 1 decimals (scale 0: a whole number);
// clears PointTableFileName. -1, or 0 after message "0039". Filling the window's grid (a
// non-zero fill mode) belongs to the window, which is not built yet: it returns 0.
std::int16_t OpPntDt(std::int16_t scale, std::int16_t fillMode);

// The eight positioning programs.
constexpr int kProgramCount = 8;
constexpr int kProgramWords = 120;
struct ProgramRecord {
    std::int16_t Flag = 0;
    std::string Text;
    std::array<std::string, kProgramWords> Words;
};
extern std::array<ProgramRecord, kProgramCount> ProgramTable;
void ClearProgramTable(std::array<ProgramRecord, kProgramCount>& programs);

void ResetPointTableState();

}  // namespace twr::testrun
