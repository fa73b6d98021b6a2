// Parameter read and write for the windows. A parameter is named by its group text ("0" to "10")
// and its number text; values travel as texts.
//
// Result convention of every wrapper here:
//   -1        success without a warning;
//   positive  success with that warning code;
//   negative  the first failing server result; IsOnline is already false and the caller hands the
//             code to CheckComResult;
//   0         a run-time error inside the wrapper, already reported with message "0039".
//
// In host-start mode 1 the amplifier is reached through the host's multi-transfer operations,
// which carry raw 16-bit words; the conversions and the host's shared parameter image are
// reached through comm::Hooks() (comm/hooks.h). GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "comm/comm_objects.h"
#include "comm/hooks.h"

namespace twr::comm {

LONG ReadParameter(const std::string& groupText, const std::string& numberText, LONG& valueType,
                   std::string& valueText);

// Reads the first `count` numbers of one group with one read over their range. typeZeroFlag is 1
// when some parameter came back without a value type; warningText is the decimal text of the
// last warning above 0x70000000.
LONG ReadParameterList(const std::string& groupText, const std::vector<std::string>& numbers,
                       std::vector<LONG>& valueTypes, std::int16_t& typeZeroFlag, std::vector<std::string>& values,
                       std::string& warningText, LONG count);

LONG WriteParameter(const std::string& groupText, const std::vector<std::string>& numbers,
                    const std::vector<std::string>& values, LONG count);

// Writes, reads every written parameter back and lists the ones whose text differs:
// changedIndexes their positions, changedNames their display names (" PA05"), readBack their read
// texts (with storeAll 1: the read text of every parameter at its own position).
// notVerifiedIndex is -1 when every parameter was read back; otherwise the position of the first
// parameter the amplifier reported without a value type, where the check stopped (the write
// itself succeeded; this is neither an error nor a reason to go offline).
LONG WriteParameterChecked(std::vector<std::int16_t>& changedIndexes, std::vector<std::string>& changedNames,
                           std::vector<std::string>& readBack, const std::string& groupText,
                           const std::vector<std::string>& numbers, const std::vector<std::string>& values, LONG count,
                           std::int16_t storeAll, std::int16_t& notVerifiedIndex);

// Multi-transfer read (host-start mode 1): one word per index, as 4 upper-case hexadecimal
// digits, at most `count` of them. An empty instance is set to CurrentComm.
LONG ReadParameterMT(LONG group, const std::vector<LONG>& indexes, std::vector<std::string>& words, LONG count,
                     LONG& rawResult, CommPtr& instance);
LONG WriteParameterMT(LONG group, const std::vector<LONG>& indexes, const std::vector<SHORT>& words, CommPtr& instance);

void ResetParamIo();

}  // namespace twr::comm
