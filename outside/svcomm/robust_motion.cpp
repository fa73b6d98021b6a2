// The machine side of the robust disturbance compensation: the load torque a person or a test puts
// on every station's machine, and the loop each machine runs now.
#include "outside/svcomm/motion_sim.h"

#include <cmath>
#include <sstream>
#include <string>

#include "outside/svcomm/amplifier.h"

namespace twr::svcomm {

void MotionSim::SetLoadTorque(double newtonMetres) {
    std::lock_guard lock(mutex_);
    CatchUp();
    loadTorque_ = {std::isfinite(newtonMetres) ? newtonMetres : 0.0, false};
    ++ownChanges_;
    for (auto& [station, axis] : axes_) axis->machine.SetLoadTorque(LoadTorqueOn(axis->machine.Motor()));
}

void MotionSim::SetLoadTorquePercent(double percent) {
    std::lock_guard lock(mutex_);
    CatchUp();
    loadTorque_ = {std::isfinite(percent) ? percent : 0.0, true};
    ++ownChanges_;
    for (auto& [station, axis] : axes_) axis->machine.SetLoadTorque(LoadTorqueOn(axis->machine.Motor()));
}

double MotionSim::LoadTorqueOn(const PlantMotor& motor) const {
    return loadTorque_.percent ? loadTorque_.value / 100.0 * motor.ratedTorque : loadTorque_.value;
}

ServoMachine::RunningLoop MotionSim::LoopNow(LONG station) {
    std::lock_guard lock(mutex_);
    CatchUp();
    return AxisOf(station).machine.Running();
}

bool SimulatedAmplifier::ApplyLoadTorqueText(const std::string& text) {
    std::istringstream in(text);
    double percent = 0;
    std::string rest;
    if (!(in >> percent) || (in >> rest) || !std::isfinite(percent)) return false;
    Motion().SetLoadTorquePercent(percent);
    return true;
}

}  // namespace twr::svcomm
