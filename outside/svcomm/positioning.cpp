// Positioning in test mode 2: the travel and settings the PC writes, the start, and the move the
// amplifier then makes on its own, ramping along the test time constant to the test speed and
// down again to land on the end of the travel; "STOP" ramps it down and holds the rest, "GO  "
// moves the rest, "CLR " drops it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

LONG MotionSim::SetPositionTravel(LONG station, LONG pulses) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 2) return SV_TEST_MODE_OFF;
    axis.pos.travel = pulses;
    return SV_OK;
}

LONG MotionSim::SetPositionSettings(LONG station, const std::string& word) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 2) return SV_TEST_MODE_OFF;
    axis.pos.settings = word;
    return SV_OK;
}

LONG MotionSim::StartPosition(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (axis.testMode != 2) return SV_TEST_MODE_OFF;
    const int servoBit = axis.model->testSignalBits[0];
    if (((axis.testInput >> servoBit) & 1) == 0 || !AxisReady(axis)) return SV_POSITION_NOT_READY;
    const std::string& word = axis.pos.settings;
    const bool commandPulses = word.size() > 1 && word[1] == '1';
    const bool toZPulse = word.size() > 2 && word[2] == '1';
    const bool reverse = word.size() > 3 && word[3] == '1';
    const LoopGains& g = axis.machine.Gains();
    // The travel in command pulses: encoder pulses go back through the gear.
    double command = static_cast<double>(axis.pos.travel);
    if (!commandPulses) command = command * g.cdv / g.cmx;
    const double sign = reverse ? -1.0 : 1.0;
    if (toZPulse) {
        // On to the next Z pulse of the encoder (a whole revolution) in the direction of the move.
        const double perRev = axis.machine.Motor().pulsesPerRev;
        const double encoderSign = sign * axis.direction;
        const double start = axis.machine.State().commandPosition;
        const double end = start + encoderSign * command * g.cmx / g.cdv;
        const double z = encoderSign > 0 ? std::ceil(end / perRev) * perRev : std::floor(end / perRev) * perRev;
        command += std::abs(z - end) * g.cdv / g.cmx;
    }
    axis.pos.active = command > 0;
    axis.pos.ended = !axis.pos.active;
    axis.pos.held = false;
    axis.pos.remaining = command;
    axis.pos.sign = sign;
    axis.pos.rate = 0;
    return SV_OK;
}

LONG MotionSim::ControlPosition(LONG station, const std::string& word) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    if (word != "STOP" && word != "GO  " && word != "CLR ") return SV_COMMAND_FRAME;
    if (axis.testMode != 2) return SV_TEST_MODE_OFF;
    if (!axis.pos.active) return SV_OK;  // nothing under way: nothing to act on
    if (word == "STOP") {
        axis.pos.held = true;
    } else if (word == "GO  ") {
        axis.pos.held = false;
    } else {
        const LONG travel = axis.pos.travel;
        const std::string settings = axis.pos.settings;
        axis.pos = {};
        axis.pos.travel = travel;
        axis.pos.settings = settings;
    }
    return SV_OK;
}

double MotionSim::StepPositioning(Axis& axis, bool servoOn) {
    Axis::Positioning& p = axis.pos;
    if ((axis.testMode != 2 && axis.testMode != 5) || !servoOn) {
        // Without the servo (or the mode) the move is lost.
        p.active = p.held = p.ended = false;
        p.remaining = p.rate = 0;
        return 0;
    }
    const bool stopping = p.held || p.cancelled;
    const double top = stopping ? 0.0 : axis.machine.CommandPulsesPerSecond(p.step ? p.speed : axis.jogSpeed);
    // The time constants run from standstill to the motor's rated speed; a step-feed move has one
    // for each way.
    const double rated = axis.machine.CommandPulsesPerSecond(axis.model->motor.ratedSpeed);
    auto rateOf = [&](double ms) { return ms <= 0 ? std::numeric_limits<double>::infinity() : rated / (ms / 1000.0); };
    const double accel = rateOf(p.step ? p.accelMs : axis.jogTcMs);
    const double decel = rateOf(p.step ? p.decelMs : axis.jogTcMs);
    // The fastest speed from which the move still stops at the end of the travel.
    const double landing = std::sqrt(2.0 * decel * p.remaining);
    const double target = std::min(top, landing);
    if (p.rate < target)
        p.rate = std::min(target, p.rate + accel * kControlPeriod);
    else
        p.rate = stopping ? std::max(target, p.rate - decel * kControlPeriod) : target;
    const double step = std::min(p.rate * kControlPeriod, p.remaining);
    p.remaining -= step;
    if (p.cancelled && p.rate == 0) {
        // A cancelled step move is dropped once the command stands still.
        p = {};
        return 0;
    }
    if (p.remaining <= 1e-9) {
        p.ended = p.active;
        p.active = p.held = false;
        p.remaining = p.rate = 0;
    }
    return p.sign * step;
}

}  // namespace twr::svcomm
