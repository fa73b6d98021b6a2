// The chosen gain set of a search carried into a record and written to the amplifier group by
// group, each group read back. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Puts the candidate values of gain set `index` into every row of the searched parameters (the
// four tables, and Target.InPosition for INP); VIC, GD2, VRF1 and VRF2 with one decimal. Index
// -1 (no choice) changes nothing. False after "0039" (the rows updated so far stay).
bool SetGainsOfResult(HeaData& record, std::int32_t index);

// Writes the search's rows (GainRows, FilterRows, VibSupRows, the in-position row and the last
// ATU row of SystemRows) to the amplifier, one verified write per parameter group in the order
// of AtuRowFlag. Offline: "0221" and false. The control mode must allow the write. A row with an
// empty name, number or value stops before anything is written; a failed group leaves the
// groups before it written.
bool WriteResultToAmp(const HeaData& record);

// The numbers and values of the rows of the group that `step` writes. False, nothing collected,
// when any row of the list has an empty Value, GroupNo, Abbrev or ParamNo; a GroupNo that is
// not a number raises the type mismatch (VbError 13).
bool CollectGroupParams(std::int16_t& group, std::vector<std::string>& numbers, std::vector<std::string>& values,
                        std::int16_t& count, std::int16_t step, const std::vector<HeaParamRow>& rows);

}  // namespace twr::advgs
