// Step feed in test mode 5: the arming write, the point the next start goes to, and the test
// input word's start, stop and operation bits acting on the move. The move itself is the
// positioning move's (positioning.cpp), run by the point's speed and time constants to the
// point's position.
#include <cmath>

#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace {

constexpr LONG kStepFeedOn = 1;  // bit 0 of the step-feed status word: mode 5 holds

bool FieldOn(LONG word, const std::array<int, 11>& bits, int field) {
    return ((word >> bits[static_cast<std::size_t>(field - 1)]) & 1) != 0;
}

}  // namespace

LONG MotionSim::ArmStepFeed(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 5) return SV_TEST_MODE_OFF;
    axis.step.armed = true;
    return SV_OK;
}

LONG MotionSim::SelectStepPoint(LONG station, const StepPoint& point) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 5) return SV_TEST_MODE_OFF;
    axis.step.point = point;
    return SV_OK;
}

LONG MotionSim::StepStatusWord(LONG station, LONG& word) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 5) return SV_TEST_MODE_OFF;
    const LONG option = LONG{1} << axis.model->testSignalBits[8];
    word = kStepFeedOn | (axis.optionWord & option);
    return SV_OK;
}

LONG MotionSim::SetStepStatusWord(LONG station, LONG word) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 5) return SV_TEST_MODE_OFF;
    const LONG option = LONG{1} << axis.model->testSignalBits[8];
    axis.optionWord = (axis.optionWord & ~option) | (word & option);
    return SV_OK;
}

void MotionSim::StepInputChanged(Axis& axis, LONG before, LONG now) {
    const auto& bits = axis.model->testSignalBits;
    Axis::Positioning& p = axis.pos;
    const bool operating = FieldOn(now, bits, 1) && FieldOn(now, bits, 10);
    if (!operating) {
        // Without the operation bit the move is cancelled: it ramps down and is dropped.
        if (p.active) p.cancelled = true;
        return;
    }
    if (FieldOn(now, bits, 11) && !FieldOn(before, bits, 11) && p.active && !p.cancelled) {
        // Temporary stop, and the next one restarts the rest.
        p.held = !p.held;
        return;
    }
    if (!FieldOn(now, bits, 4) || FieldOn(before, bits, 4)) return;
    // A start: only once armed, with a point selected, the ready output on and no move under way.
    if (!axis.step.armed || !axis.step.point || p.active || !AxisReady(axis)) return;
    const StepPoint& point = *axis.step.point;
    const LoopGains& g = axis.machine.Gains();
    // The command position in command pulses, back through the gear and the direction.
    const double here = axis.machine.State().commandPosition * g.cdv / g.cmx * axis.direction;
    const double travel = point.position - here;
    p = {};
    p.step = true;
    p.speed = point.speed;
    p.accelMs = point.accelMs;
    p.decelMs = point.decelMs;
    p.remaining = std::abs(travel);
    p.sign = travel < 0 ? -1.0 : 1.0;
    p.active = p.remaining >= 0.5;
    p.ended = !p.active;
    if (!p.active) p.remaining = 0;
}

}  // namespace twr::svcomm
