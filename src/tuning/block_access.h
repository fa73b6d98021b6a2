// The parameter-block check of the fully-closed-loop and gain-search family: does the
// amplifier's parameter-block setting (PA19) open what the use needs? GUI thread only.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"

namespace twr::tuning {

// Reads PA19 (group "0", number "19"). Use 1 (read) accepts "000F", "00AB", "0ABC", "ABCD",
// "100F", "10AB" and "1ABC", use 2 (write) "000F", "00AB", "0ABC" and "ABCD" (a three-character
// value is brought to four first); other uses accept nothing. -1 when accepted; 0 when not (after
// message "0171" with "000F" unless quiet), also after a read that ended with a run-time error; a
// failed read is reported by the result checker and its code is returned (never -1).
LONG ChkParamBlockAccess(std::int16_t use, std::int16_t quiet);

}  // namespace twr::tuning
