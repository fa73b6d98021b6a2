// Checks and the mode switch the robust disturbance compensation windows run before they act.
// They keep no state of their own and report through the numbered messages. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::tuning {

// The range check of one input of the robust compensation: kind 0 "RD_kr" (1 to 50), kind 1
// "RD_kvg" (1.0 to 10.0), kind 2 "RD_WL" (50 to 5000, digits and the decimal symbol only). -1 when
// the text is a number in range (both ends included); otherwise message "9300" with the name and
// range as detail, and 0.
std::int16_t ChkRobustInput(std::int16_t kind, const std::string& text);

// Puts the amplifier's auto-tuning mode (row 2 of the gain list) into the second manual mode robust
// compensation needs, asking "9735" first when its digit differs. The new value is written to the
// parameter it was read from, as an eight-digit hexadecimal text, even when the digit was right.
// 0 written; 1 the user declined, or the type has no such mode (nothing written); -1 offline
// ("0221") or a failed read or write (reported by the result checker).
std::int16_t SetRobustFilterMode();

}  // namespace twr::tuning
