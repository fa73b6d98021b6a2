// The amplifier's tuning parameters in a search record: read from the connected amplifier, checked
// for use in a search, position values converted between encoder pulses and command pulses with
// the electronic gear, and the group order of the final write. Unless said otherwise a run-time
// failure shows message "0039" with its description and gives false. GUI thread only, except
// GearConvertRecord and GearConvertValue, which keep no state and only read AmplifierType.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Reads every row of `abbrev` in GainRows, FilterRows, VibSupRows, SystemRows (in this order) and
// then the in-position row from the amplifier, the value text as the amplifier gives it. A read
// that fails or brings no value type puts the row's old value back, is handed to the result
// checker and ends with false. True also when no row has the abbreviation (nothing is sent).
bool ReadHeaParamFromAmp(HeaData& record, const std::string& abbrev);

// Reads the search's tuning parameters in their fixed order (FBP not on type 23, PST not on
// types 21 to 24, LIM and LID only on sub-kind 2; BLK never). The first failure ends with false;
// the rows read before it keep their new values.
bool ReadTuningParamsFromAmp(HeaData& record);

// How position values are shown: 0 in command pulses (converted through the electronic gear), 1
// in encoder pulses. From the last digit of COP3 (0 or 1; another digit: false); on type 23 an
// STY beginning with "1" gives 0. False without a COP3 row (or an STY row on type 23).
bool GetCommandUnitFlag(std::int32_t& flag, const HeaData& record);

// A position value in encoder pulses converted to command pulses when the unit flag is 0 (FBP
// and the encoder resolution, or CDV / CMX; type 23 takes FBP as 0 and a CMX of 0 as the
// resolution). Unchanged with flag 1. False without the rows the conversion needs.
bool ConvertByGear(const HeaData& record, double& value);
// The same for amplifier type `amplifierType`, without any message: a run-time failure gives
// false with its description in `error` (the caller reports it). Reads only its arguments, so
// the off-line simulation's worker threads may call it at once.
bool GearConvertRecord(std::int16_t amplifierType, const HeaData& record, double& value, std::string& error);

// result := FBP / E x source when FBP is not 0 (E must be above 0), else source x CDV / CMX,
// rounded half to even. On type 23 a CMX of 0 becomes E first. A CMX of 0 otherwise raises the
// division error (VbError 11); a result beyond 32 bits raises overflow (6).
bool GearConvertValue(std::int32_t& result, std::int32_t source, double fbp, double& cmx, double cdv,
                      double encoderResolution);

// Reason codes of CheckParamSetUsable.
constexpr std::int16_t kParamSetUsable = -1;
constexpr std::int16_t kParamSetRunTimeError = 0;
constexpr std::int16_t kParamSetControlMode = 2;   // STY does not end in "0" (type 20 sub-kind 0)
constexpr std::int16_t kParamSetEmptyValue = 3;    // a value is empty
constexpr std::int16_t kParamSetOutOfRange = 4;    // a value lies outside its range
constexpr std::int16_t kParamSetWriteBlocked = 5;  // BLK below 000B (000D on sub-kind 2)
// Whether the record's parameter set can be used for a search; the first failing test decides.
std::int16_t CheckParamSetUsable(const HeaData& record);

// The parameter group the final write writes at `step` (0 to 10): the step itself, except that
// steps 0 and 1 swap when an ATU row of the list ends in "1". True.
bool AtuRowFlag(std::int16_t& group, const std::vector<HeaParamRow>& rows, std::int16_t step);

}  // namespace twr::advgs
