// The numbering of the gain sets of a search: every combination of one candidate per searched
// parameter has one 0-based index. Of PG1 and VIC, VIC always changes faster. None of these
// routines changes the record it numbers. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// For each searched parameter, in SearchParams order, the 1-based position of its point in the
// parameter's visiting order.
using GainGridDigits = std::vector<std::int16_t>;

// Sorts the array in ascending order in place. True.
bool SortIntAscending(std::vector<std::int16_t>& values);

// The product of the point counts of the searched parameters (1 with none searched). Raises the
// run-time error of a record whose count exceeds its parameters or whose grid is too large.
std::int32_t GainGridSize(const HeaData& record);

// The digits of grid point `index`; an index outside the grid gives every digit 1. False after
// "0039".
bool GainSetOfIndex(const HeaData& record, std::int32_t index, GainGridDigits& digits);
// The same, raising the run-time error instead of showing it.
GainGridDigits GainSetDigits(const HeaData& record, std::int32_t index);
// Adds the 1-based number of the grid point of `digits` (its index + 1) to `number`. The digits
// that equal each point count give the grid size. False after "0039".
bool IndexOfGainSet(const HeaData& record, const GainGridDigits& digits, std::int32_t& number);
// The candidate text of searched parameter `param` at digit `digit`; raises 9 outside them.
const std::string& GainValueText(const HeaData& record, int param, std::int16_t digit);
// The digits joined by "-" ("3-1-2", or "3" for one parameter).
std::string DigitsText(const GainGridDigits& digits);

// Writes the candidate values of grid point `index` of `source` into every row of `target`'s
// four parameter tables that holds a searched parameter. False after "0039".
bool ApplyGainSet(HeaData& target, const HeaData& source, std::int32_t index);
// The same on any thread: reads only `source`, writes only `target`, and raises the run-time
// error instead of showing it (`target` then unchanged).
void ApplyGainSetCore(HeaData& target, const HeaData& source, std::int32_t index);

// The position in SearchParams of the parameter that comes `place`-th (0-based) in the tie-break
// order VG2, VIC, PG2, PG1, VRF1, VRF2 (any other parameter first). False after "0039".
bool MapResultColumns(std::int16_t& position, const HeaData& record, std::int16_t place);
// Narrows the marked results (mark -1) to those whose value of the searched parameter at
// `position` is the largest (VIC) or the smallest (any other); the rest get 0. False after
// "0039".
bool GainsOfResultIndex(std::int16_t position, const HeaData& record, std::vector<std::int16_t>& marks);

}  // namespace twr::advgs
