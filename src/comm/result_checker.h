// The one checker of the automation server's result codes: it tells success, warning, error and
// amplifier alarm apart, shows the matching numbered message (with the text of the error-text
// file TsErrMes.dat for an error), reads and reports the amplifier's alarm, and takes the program
// offline when the code says the link is gone. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

struct IDispTsSvCommunication;
struct IUnknown;

namespace twr::comm {

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (resultCheckerState = {}).
struct ResultCheckerState {
    // 1 = an alarm message was shown for this axis and not yet cleared.
    std::array<std::int16_t, 32> AxisAlarmShown{};
    // Alarm number last reported with message "0004".
    std::string LastAlarmNo;
    // Set while an amplifier-check or motor test window is active: alarm "16" is then not reported.
    bool TestFormActive = false;
    // Use the maker's error-text file when it is installed (set by the version window).
    bool UseMakerErrorTexts = false;
};
extern ResultCheckerState resultCheckerState;

// The record's members by their own names.
inline std::array<std::int16_t, 32>& AxisAlarmShown = resultCheckerState.AxisAlarmShown;
inline std::string& LastAlarmNo = resultCheckerState.LastAlarmNo;
inline bool& TestFormActive = resultCheckerState.TestFormActive;
inline bool& UseMakerErrorTexts = resultCheckerState.UseMakerErrorTexts;

// Checks one result code. Returns -1 when the caller may go on, 0 when it must stop.
// alarmSource: the object whose alarm is read (null: CurrentComm). The two further references
// are not used. keepOnline nonzero keeps the link for the station and refusal codes 0x8001000E,
// 0x8001000F, 0x80010013 and 0x80010014.
std::int16_t CheckComResult(const LONG& code, const std::string& callerText = "",
                            IDispTsSvCommunication* alarmSource = nullptr, IUnknown* unused1 = nullptr,
                            IUnknown* unused2 = nullptr, std::int16_t keepOnline = 0);

// Appends the pieces of source between tab characters to target, joined by CR LF.
void TabsToLineBreaks(const std::string& source, std::string& target);

// The code as 8 upper-case hexadecimal digits, and without leading zeros.
std::string FullHexCode(LONG code);
std::string ShortHexCode(LONG code);

// Clears the current axis's alarm memory (after an alarm reset and at every start-up run).
void ClearCurrentAxisAlarm();

void ResetResultChecker();

}  // namespace twr::comm
