// The candidate values of a searched parameter: its search range from its current value, the
// candidates spaced in equal ratios between the ends, and the order in which they are visited.
// The k-th point visited is candidate number SearchOrder[k] (from 1). GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// OrderKind, ClassMode1 and ClassMode2 from the abbreviation (PG1, PG2, VG2, VRF1, VRF2 and VIC
// have their own; other names keep their kind) and JudgeRun.
void SearchParamClass(SearchParam& param, bool judgeRun);
// UpperEnd and LowerEnd from Row.Value, rounded to `decimals`: PG1 goes up to its next value of
// the ladder round(10 x 1.8^k) and down to 0.8 x; the others 1.3 x and 0.7 x. An end outside
// Row.Range is the value itself. Raises the run-time error of a value that is not a number.
void SetSearchRange(SearchParam& param, std::int16_t decimals);
// SearchOrder and Candidates from the ends, PointCount and OrderKind (3, from stored projects,
// visits in ascending order like 2). False after "0039" for a LowerEnd of 0, fewer than two
// points or a range without decimal ends.
bool BuildSearchValues(SearchParam& param);
// SetSearchRange with the decimals of Row.Range, then BuildSearchValues.
bool PrepareSearchParam(SearchParam& param);
// PrepareSearchParam for entries 0 .. count-1; false at the first failure.
bool CheckSearchParams(std::int16_t count, std::vector<SearchParam>& params);

// The PG1 ladder value round(10 x 1.8^k).
double Pg1LadderValue(int k);

}  // namespace twr::advgs
