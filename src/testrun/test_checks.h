// The small checks and waits around a test operation: the output bit that follows a servo-on
// request and the wait for it, the wait for the amplifier's ready state before a test move, the
// link flag a closing test window looks at, the main-menu states while test windows are open in
// host-start mode 2, and the loaded-window test. The servo-on read is params::GetServoOnState.
// GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace twr::testrun {

// "1" or "0" for bit field 7 of the output word, "" after a failed read (reported); alarmFlag 1
// when the read's code was an amplifier-alarm code.
std::string ReadDioState(std::int16_t& alarmFlag);

// Reads ReadDioState until it reads "1", fails ("" at once) or `seconds` + 1 s passed on the
// time-of-day clock (a clock that passed midnight counts 86400 s back). 0 seconds: one read.
std::string WaitForInputState(double seconds, std::int16_t& alarmFlag);

// The time of day in seconds since midnight that WaitForInputState reads, and the pause between
// its reads; tests replace them.
struct TimeOfDayClock {
    std::function<double()> now;
    std::function<void()> pause;
};
TimeOfDayClock& TimeOfDaySource();

// Before a test move on amplifier sub-kinds 2 and 3: reads the window's ready status (command
// code and data number), asks "9741" and requests the servo, polls until the amplifier is ready
// (then "9742" + kind or "9757" + kind, outcome 2), left the mode ("0388", outcome 3), a call
// failed ("0388", outcome 1 for a warning code) or the calling window closed (outcome 2, no
// message). True when the move may start. testKind: 0 posope_frm, 1 prgope_frm, 2 manadat_frm,
// 3 jogope_frm, 4 stepsend_frm.
bool WaitServoReady(const std::string& commandCode, const std::string& dataNumber, std::int16_t testKind,
                    std::int16_t& outcome);

// The link flag of each connection (slots 0 to 5) a closing test window looks at.
void GetUnitLinkFlags(bool linkUp, bool linkUpWanted, bool online, bool onlineWanted, std::array<bool, 6>& flags);

// In host-start mode 2: the first test window to open switches main-menu state 6 off and 5 on,
// the last to close 5 off and 6 on (closing: 0 on activation, -1 on unload).
void SetTestWindowMenuState(std::int16_t closing, const std::string& windowName);

// Whether a loaded window has this name.
bool IsFormLoaded(const std::string& windowName);

void ResetTestChecks();

}  // namespace twr::testrun
