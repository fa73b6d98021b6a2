// The machine analyzer of each station on the machine and clock of MotionSim.
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

LONG MotionSim::StartAnalyzer(LONG station, bool random) {
    std::lock_guard lock(mutex_);
    CatchUp();
    Axis& axis = AxisOf(station);
    const bool ready = !readyHeld_ && axis.servoSince >= 0 && !amp_.AlarmPending(station) && axis.offUntil <= tick_;
    if (axis.testMode != 6 || !ready) return SV_ANALYZER_NOT_READY;
    const double gravity = axis.model ? axis.model->motor.gravityTorque : 0.0;
    if (random) {
        axis.refreshTick = tick_;
        axis.analyzer.StartRandom(axis.machine, gravity);
    } else {
        axis.analyzer.FailAtPoint(analyzerFailAt_);
        analyzerFailAt_ = -1;
        axis.analyzer.Start(axis.machine, gravity);
    }
    return SV_OK;
}

void MotionSim::NoteRefresh(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    auto it = axes_.find(station);
    if (it != axes_.end()) it->second->refreshTick = tick_;
}

void MotionSim::HoldAnalyzer(bool hold) {
    std::lock_guard lock(mutex_);
    CatchUp();
    analyzerHold_ = hold;
    for (auto& [station, axis] : axes_) axis->analyzer.HoldMeasuring(hold);
}

void MotionSim::FailAnalyzerAt(LONG point) {
    std::lock_guard lock(mutex_);
    analyzerFailAt_ = point;
}

void MotionSim::DriveAnalyzer(Axis& axis, bool servoOn) {
    MachineAnalyzer& a = axis.analyzer;
    // The servo going off or an alarm ends the excitation (a stage with state 2).
    bool stop = !servoOn || axis.alarm || axis.testMode != 6;
    if (!stop && a.RandomRunning() && tick_ - axis.refreshTick > TicksOf(kRandomKeepAliveMs)) {
        // The PC stopped keeping the random excitation alive: it stops, and the mode ends.
        EndTestMode(axis);
        stop = true;
    }
    if (stop) {
        a.Fail();
        axis.machine.Step(0, servoOn, axis.alarm);
        return;
    }
    a.Step(axis.machine);
}

}  // namespace twr::svcomm
