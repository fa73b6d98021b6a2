// The decisions of the on-line gain search run that need no window: the names of a cell's result
// file and of a move's graph file, the grid size, where a move's values go, the judging of a
// measured gain set and the exclusion of the sets that can only be worse, the skipping of
// excluded sets, the write of one gain set group by group, the order of the cells, the cell bar
// and the shortened names of the cell message. GUI thread only (the routines that show "0039"
// use the message service).
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// The cell's result file: folder + "/OnGsResult" + p + "-" + c + ".dat" (0-based indices).
std::string OnGsResultFilePath(const std::string& folder, int position, int command);
// A move's graph file: folder + "/" + p + "_" + c + "_" + n + "_" + t + ".gpf".
std::string OnGsGraphFilePath(const std::string& folder, int position, int command, std::int32_t index,
                              std::int16_t pattern);

// The number of gain sets of the record's grid (the number of its largest set). False after
// "0039".
bool OnGsGridSize(const HeaData& record, std::int32_t& size);

// The three values a move gives: settling time (s), in-position break, overshoot (gear-converted).
using OnGsEvalValues = std::array<double, 3>;
// Stores a move's values in a result: pattern 0 into Dir1, pattern 1 into Dir2, pattern 2 into
// both; the settling time in ms. Any other pattern stores nothing.
void StoreMoveValues(GsResult& result, std::int16_t pattern, const OnGsEvalValues& values);

// Moves `index` forward past the excluded sets (judgement 2 or more) of the cell: -1 with the set
// to measure, 2 when none is left before `size`. 0 after "0039".
std::int16_t JudgRunFlg(const std::vector<GsResult>& results, std::int32_t& index, std::int32_t size);

// Judges measured set `index` on the values of its move and marks the sets that lie on its
// failing side in every searched parameter as excluded (2); marks of sets on the failing side of
// only some parameters are undone (-1). Measured sets are never marked. False when a step failed
// (no message).
bool CalcGSFlg(const HeaData& record, std::vector<GsResult>& results, std::int32_t index, std::int32_t size,
               const OnGsEvalValues& values);

// How many times one gain set is written in a row: 2 when exactly PG1 and VIC are searched (the
// two depend on each other in the amplifier's check), else 1.
int GainSetWritePasses(const HeaData& record);
// Writes gain set `index`: per pass, for groups 0 to 10 ascending, the searched parameters of the
// group in one call of `writeGroup` (group, count, numbers, values). A parameter of a group with
// an empty value, group or number fails before that group is written. False when a write failed
// or the set cannot be numbered.
using OnGsGroupWriter =
    std::function<bool(std::int16_t group, std::int16_t count, const std::vector<std::string>& numbers,
                       const std::vector<std::string>& values)>;
bool WriteGainSetByGroup(const HeaData& record, std::int32_t index, int passes, const OnGsGroupWriter& writeGroup);

// The cell after (position, command), both 1-based.
enum class OnGsNextCell { NextCommand, NextPosition, Finished };
OnGsNextCell NextOnGsCell(const HeaData& record, std::int16_t position, std::int16_t command);
// The cell a step back goes to from (position, command): the previous command, the last command of
// the previous position, or (1, 1) kept.
void PreviousOnGsCell(const HeaData& record, std::int16_t& position, std::int16_t& command);

// The cell bar before cell (position, command), 1-based: the share of cells done before it, 0-100.
int OnGsCellBarPercent(int position, int command, int commandCount, int positionCount);
// A name for the window's labels: longer than 20 characters, its first 20 and `more`.
std::string ShortOnGsName(const std::string& name, const std::string& more);

// A record that evaluates one cell only: cell (0, 0) copied into every cell of the table's
// positions and commands. False when the table is not sized for the record.
bool CopyFirstCellToAll(GsResultTable& table, const HeaData& record);

}  // namespace twr::advgs
