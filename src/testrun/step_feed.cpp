#include "testrun/step_feed.h"

#include <cstdio>

#include "app/start_tables.h"

namespace twr::testrun {

std::string SavedStepPoint;
std::int32_t SavedStepPositionMode = 0;

namespace {

LONG StepFeedBit(int field) { return LONG{1} << app::TestSignalBits[static_cast<std::size_t>(field)]; }

}  // namespace

std::string StepPointText(std::int32_t point, std::int32_t positionMode) {
    const std::int32_t p = positionMode == 7 ? point - 1 : point;
    char digits[24];
    std::snprintf(digits, sizeof digits, "%X000000", static_cast<unsigned>(p));
    std::string text = digits;
    if (text.size() < 8) text.insert(0, 8 - text.size(), '0');
    return text;
}

LONG StepServoWord() { return StepFeedBit(1); }
LONG StepOperationWord() { return StepFeedBit(1) | StepFeedBit(10); }
LONG StepStartWord() { return StepOperationWord() | StepFeedBit(4); }
LONG StepStopWord() { return StepOperationWord() | StepFeedBit(11); }

StepControlStates StepControlsFor(const std::string& status) {
    StepControlStates s;
    if (status == "0000") {
        s.start = s.pointBox = true;
    } else if (status == "0001") {
        s.stop = s.movingText = true;
    } else if (status == "0002") {
        s.restart = s.cancel = true;
    }
    return s;
}

void ResetStepFeed() {
    SavedStepPoint.clear();
    SavedStepPositionMode = 0;
}

}  // namespace twr::testrun
