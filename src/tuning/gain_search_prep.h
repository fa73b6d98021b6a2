// The preparation of the amplifier for a gain search, run when the user leaves the second wizard
// page for the gain map: the test-operation flag, the link, the control mode and the settings
// whose tested digit must be 0 are checked by amplifier type, and the auto-tuning mode (row 2 of
// the gain list) is put into the mode the search needs. GUI thread only (it shows messages).
#pragma once
#include <cstdint>
#include <string>

namespace twr::tuning {

// 1 when the gain map window must not be opened, 0 otherwise.
std::int16_t PrepareGainSearchParams();

// Digit n (from 1, counted from the left) of a parameter's value as a four-digit hexadecimal
// text: a shorter text is the same number with its leading zeros dropped and is padded on the
// left; a longer one (an eight-digit answer) keeps its last four digits once the leading ones are
// all "0". Empty when the text is no hexadecimal number of at most four significant digits.
std::string HexValueDigit(const std::string& value, int n);

// The auto-tuning mode the gain search and robust compensation need (the second manual mode), by
// amplifier type: the mode digit's position (from 1) in the four-digit value, its wanted value,
// and the mask and bits that put it into a value. False for a type without such a mode.
struct SecondManualMode {
    int digit;
    char wanted;
    unsigned mask;
    unsigned bits;
};
bool SecondManualModeOf(std::int16_t type, SecondManualMode& mode);
// The value text `value` (hexadecimal; 0 when it is none) with the mode put in, as an
// eight-digit hexadecimal text.
std::string WithSecondManualMode(const std::string& value, const SecondManualMode& mode);

}  // namespace twr::tuning
