// The amplifier's filter parameters moved with read-back, by their abbreviations in the model's
// definition file, so that they work from any window: the notch filters read before a machine
// measurement, switched off, and any list of parameters written and checked. GUI thread only; an
// open link (CurrentComm) is assumed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "params/param_list_file.h"

namespace twr::tuning {

// The filter list's entries.
enum FilterListEntry { FILTER_FILT = 0, FILTER_NHQ1, FILTER_NH1, FILTER_NHQ2, FILTER_NH2, FILTER_COUNT };

// Reads FILT, NHQ2, NH2, NH1 and NHQ1 into `list` (5 rows, in the order FILT, NHQ1, NH1, NHQ2,
// NH2). filterOff is 1 when the last two hexadecimal digits of FILT are 0, notch2Off 1 when the
// last digit of NHQ2 is 0 (else 0 each). False when an abbreviation is not in the definition file
// (no message), after a failed read (reported) or a run-time error ("0039").
bool ReadNotchParams(std::int32_t& filterOff, std::int32_t& notch2Off, std::vector<params::HeaParamRow>& list);

// Switches the filter tuning and the second notch off: FILT and NHQ2 read again and written back
// with their last digit 0, each under its own group, with read-back. False as ReadNotchParams, or
// when a write or its read-back failed (reported).
bool WriteNotchParams();

// Writes the first `count` numbers and values in one group, then reads each back in order until
// the first that is not what was written ("9607") or cannot be read (reported). True only when
// all were written and read back equal.
bool WriteParamsVerified(std::int16_t group, std::int16_t count, const std::vector<std::string>& numbers,
                         const std::vector<std::string>& values);

// Writes the rows' values (each row's Value under its GroupNo and ParamNo), one verified write per
// group in the order the groups first appear in the list. True when all read back equal.
bool WriteRowsVerified(const std::vector<params::HeaParamRow>& rows);

}  // namespace twr::tuning
