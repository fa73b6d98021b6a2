// Parameter reads through the amplifier's raw commands: the value together with the amplifier's
// own display kind (decimal with its decimal point, or hexadecimal). Command "85" selects the
// group and opens and closes the amplifier's protected parameter area with the guard word;
// command "05" reads one parameter.
//
// Results follow the wrapper convention of param_io.h (-1, a warning, a negative code with
// IsOnline false, or 0 after a run-time error reported with "0039"). Once the protected area was
// opened, every way out closes it again. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

struct IDispTsSvCommunication;

namespace twr::comm {

// Registry value (under the installation key of HKEY_LOCAL_MACHINE) that holds the guard word.
inline constexpr const char* kCommandGuardWordValue = "CommandGuardWord";
inline constexpr const char* kDefaultCommandGuardWord = "5A3C";

// The guard word that opens the amplifier's protected parameter area: four hexadecimal digits
// read once from kCommandGuardWordValue, kDefaultCommandGuardWord when the value is absent or not
// four hexadecimal digits. Every sender of the guard word uses this one value, and it is never
// shown, logged or traced.
const std::string& CommandGuardWord();
// Forgets the value read, so the next use reads the setting again.
void ResetCommandGuardWord();

// Closes the protected area of the station `c` is addressed to ("85"/"02" with the guard word):
// best effort, its result and any run-time error are not looked at. For a window that opened the
// area itself with its own raw commands.
void CloseProtectedArea(IDispTsSvCommunication* c) noexcept;

// Display kinds of the attribute outputs.
constexpr LONG kRawKindNotRead = 0;
constexpr LONG kRawKindDecimal = 1;
constexpr LONG kRawKindHex = 3;

// Reads parameter numberText (decimal) of group groupText ("0" to "10").
LONG ReadParameterBlock(const std::string& groupText, const std::string& numberText, LONG& attribute,
                        std::string& valueText);

// Reads the first `count` numbers of one group, opening the protected area before each read.
// typeZeroFlag is always 0 afterwards; warningText is the decimal text of the last read warning.
LONG ReadParameterBlockList(const std::string& groupText, const std::vector<std::string>& numbers,
                            std::vector<LONG>& attributes, std::int16_t& typeZeroFlag, std::vector<std::string>& values,
                            std::string& warningText, std::int16_t count);

// Whether a decimal value of the parameter comes as a 16-bit quantity (every parameter of group
// 5, the numbers 7 and 8 of every group but PA07, PC07 and PC08, group 0 number 15, group 2
// numbers 12, 32 to 34, 41 and 42, group 4 number 5); all others are 24-bit. The model
// descriptions mark the same parameters. PA06 and PA07 (1 to 16777215) are unsigned 24-bit
// words: a raw read never shows them negative.
bool IsSixteenBitParameter(LONG group, LONG number);

// The text and display kind of a read reply (8 characters) of parameter `number` of `group`.
// listRead chooses the list read's rule for hexadecimal values of group 3 numbers 3 to 12.
// Raises a run-time error for a reply shorter than 8 characters or with non-hexadecimal digits.
std::string DecodeRawParameter(const std::string& reply, LONG group, LONG number, bool listRead, LONG& attribute);

}  // namespace twr::comm
