// The decisions of the step-feed window, without windows: the point kept between openings, the
// text that hands a point number to the amplifier, the test input words the window sends and the
// buttons' states by the polled test status.
#pragma once
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace twr::testrun {

// The point the last step-feed window showed when it closed (empty at start; never "----"), and
// on amplifier type 25 the positioning mode it was kept in.
extern std::string SavedStepPoint;
extern std::int32_t SavedStepPositionMode;

// The eight characters of the point selection: the hexadecimal digits of the point (less one in
// positioning mode 7) followed by "000000", left-padded with "0".
std::string StepPointText(std::int32_t point, std::int32_t positionMode);

// The words of TestRun_SetDI: the servo-on bit (field 1) alone, with the operation bit (field
// 10), and with the start (field 4) or stop (field 11) bit as well.
LONG StepServoWord();
LONG StepOperationWord();
LONG StepStartWord();
LONG StepStopWord();

// The buttons' states by the test status: "0000" ready, "0001" moving, "0002" stopped, anything
// else none.
struct StepControlStates {
    bool start = false, stop = false, restart = false, cancel = false, pointBox = false, movingText = false;
};
StepControlStates StepControlsFor(const std::string& status);

void ResetStepFeed();

}  // namespace twr::testrun
