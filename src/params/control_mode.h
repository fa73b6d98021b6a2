// The control-mode check that windows and operations ask before they start: is the amplifier's
// control mode (the parameter named by row 1 of the tuning list) one that allows the use?
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::params {

// Reads the control-mode parameter and answers its value in four characters when the mode
// allows `use` (1 to 10). Empty when it does not (after message "0171" with the mode the use
// needs), when the amplifier reports an empty value or the use is unknown (no message), and when
// the read failed (after the result checker's report). Has no error trap: a run-time error (a
// tuning list without row 1) reaches the caller as VbError.
std::string CheckControlMode(std::int16_t& use);

// The three-character form of a mode value brought to four characters ("1AB" -> "10AB",
// "00C" -> "000C"); other lengths unchanged.
std::string NormaliseControlMode(const std::string& value);

}  // namespace twr::params
