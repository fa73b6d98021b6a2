// What the simulated amplifier estimates of its load from the moves it makes: the load-to-motor
// inertia ratio, taken from the torque and the acceleration of every move and converging from its
// last value towards the machine's true ratio over a few moves (it holds while the motor stands),
// and the friction, peak and effective torque of the last move. Plain C++, no locking: the owner
// (MotionSim) serialises calls.
#pragma once
#include <array>

#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

class LoadEstimator {
public:
    // The estimate a fresh amplifier starts from (the inertia ratio setting), every move forgotten.
    void Start(double ratio);
    // One control period of the machine: a move starts when the motor turns, ends when it has
    // stood still for a while, and its end updates the estimate. True at the end of a move that
    // updated it.
    bool Step(const ServoMachine::Plant& plant, const PlantMotor& motor);
    // A move in progress is dropped (servo off, an alarm, a test operation that drives the motor
    // by itself); the estimate stays.
    void Drop();

    double Ratio() const { return ratio_; }
    // Of the last finished move, % of the rated torque (0 before one).
    double FrictionTorque() const { return friction_; }
    double PeakTorque() const { return peak_; }
    double EffectiveTorque() const { return effective_; }
    // Motor and load together as the estimate has them, kg cm².
    static double TotalInertia(double ratio, const PlantMotor& motor) { return motor.inertia * (1 + ratio) * 1e4; }

    // How much of the way from the last estimate to a move's measured ratio one move goes.
    static constexpr double kGain = 0.5;

private:
    bool Finish(const PlantMotor& motor);

    double ratio_ = 0;
    double friction_ = 0, peak_ = 0, effective_ = 0;
    // The move in progress: least squares of torque = J a + c sign(w) + b w (a constant load
    // torque such as gravity falls into c within a move of one direction).
    static constexpr int K = 3;
    std::array<double, K * K> normal_{};
    std::array<double, K> right_{};
    bool moving_ = false;
    int stillTicks_ = 0;
    long ticks_ = 0;
    double lastSpeed_ = 0;
    bool haveLast_ = false;
    double accelSquares_ = 0;  // how much acceleration the move had
    double peakNm_ = 0, squaresNm_ = 0;
};

}  // namespace twr::svcomm
