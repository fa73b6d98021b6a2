// The conditions page's own reads and checks of the tuning parameters: the rows' definitions from
// the model's definition file, the tuning parameters read from the amplifier through the
// communication layer's parameter reads, whether a parameter set can be used for a search, and
// the position unit of its values. Kept with the wizard until the records module offers these
// reads itself. A run-time failure shows "0039" and gives false (reason 0). GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/records/hea_records.h"

namespace twr::advgs::conditions {

// Every row of the four tables and the in-position row without a group takes its group, number,
// name, unit and range from the model's definition file; the values stay. False when a lookup
// failed (it has shown its message).
bool FillRowDefinitions(HeaData& record);

// Reads the tuning parameters (INP, STY, FBP, CMX, CDV, ATU, TLP, TLN, FILT, VRFT, PST, FFC ...
// COP3, and LIM, LID for sub-kind 2) of every row that has them, in that order. A failed read puts
// the row's value back, hands the code to the result checker and ends with false; the rows read
// before keep their new values.
bool ReadTuningParamsFromAmp(HeaData& record);

// -1 usable; 2 STY does not end in "0" (type 20, sub-kind 0); 3 a value is empty; 4 a value lies
// outside its range; 5 BLK below 000B (000D for sub-kind 2); 0 after "0039".
std::int16_t CheckParamSetUsable(const HeaData& record);

// 0: position values in command pulses, 1: in encoder pulses, from the last digit of COP3 (type
// 23: 0 as well when STY starts with "1"). False without a COP3 row or for another digit.
bool GetCommandUnitFlag(std::int32_t& flag, const HeaData& record);

}  // namespace twr::advgs::conditions
