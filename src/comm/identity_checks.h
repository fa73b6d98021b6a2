// The checks a window makes on the connected amplifier before it works on it: the model series
// behind AmplifierType, the option card the selected extension unit needs, a software version
// known to need a warning and the parameter-block setting that opens the groups to be written;
// the report of a failing test-operation poll, and the state-code texts of the monitor windows.
//
// Every check but MonitorCodeText reports its own run-time errors with "0039" (result false, the
// out arguments as far as they got) and hands a failing server result to CheckComResult with an
// empty caller text; none takes the program offline itself. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::comm {

// Six state texts (the main window's texts 28 to 33, filled when it loads) that MonitorCodeText
// hands out.
extern std::array<std::string, 6> MonitorCodeTexts;

// Reads the amplifier's type text and tells whether it belongs to the series of AmplifierType.
// False (0) when the text could not be read or has too few "-"; otherwise true (-1) with
// match -1 when the amplifier fits, 0 when it is another model.
std::int16_t CheckAmplifierModel(std::int16_t& match, std::string& typeText);

// Reads the option card type and, when an extension unit is selected, compares it with the
// unit's option card names; "9750" when none fits (ok 0). False only when the read failed.
std::int16_t CheckOptionCard(std::int16_t& ok, std::string& typeText);

// Reads the software version (diagnosis item 22): 1 after the warning "9706" for the version
// that needs it, 0 for any other, -1 when the version could not be read.
std::int16_t CheckAmplifierSoftware();

// Whether the parameter-block setting (PA19) opens the groups of `mode` (1 or 2): 1 yes, 0 no
// ("0171" unless quiet), or the failing result of the read.
LONG CheckParameterBlockSetting(std::int16_t mode, std::int16_t quiet);

// Reports the nonzero result of a test-operation poll: for a positive code the amplifier's alarm
// is read ("9739", "0054" or "0269" when none is pending), otherwise the code goes to the result
// checker with callerText.
void CheckTestAlarm(LONG code, std::int16_t kind, const std::string& callerText);

// The text of a monitor state code ("0" or "1" the first text, "165" or "2" the second, ...).
std::string MonitorCodeText(const std::string& codeText);

void ResetIdentityChecks();

}  // namespace twr::comm
