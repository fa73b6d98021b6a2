// The amplifier's estimate of the load-to-motor inertia ratio: a least-squares fit of the motor's
// torque to its acceleration, its speed and the direction it turns, over the moves the machine
// makes. The fit of one move moves the estimate half-way toward what that move showed, so that
// the estimate settles over a few moves and a standing motor leaves it as it is. Plain C++.
#pragma once
#include <array>
#include <cstdint>

namespace twr::svcomm {

class InertiaEstimator {
public:
    // Forgets the samples; the estimate starts at `ratio`.
    void Reset(double ratio);
    // One control period of `periodSeconds`: the motor's speed (rad/s) and torque (N m).
    void Sample(double motorSpeed, double torque, double periodSeconds);
    // The move ended: the estimate takes its step toward the inertia the move showed (motor
    // inertia `motorInertia`, kg m^2) and the samples are forgotten. False when the move showed
    // too little acceleration to tell (the estimate stays).
    bool EndOfMove(double motorInertia);
    double Ratio() const { return ratio_; }

private:
    static constexpr int kWindowTicks = 36;  // control periods averaged into one fitted point
    static constexpr int kTerms = 3;         // acceleration, direction, speed
    std::array<double, kTerms * kTerms> normal_{};
    std::array<double, kTerms> right_{};
    int points_ = 0;
    int ticks_ = 0;
    double startSpeed_ = 0, torqueSum_ = 0, speedSum_ = 0, windowSeconds_ = 0;
    double ratio_ = -1;  // below 0: no estimate yet
};

}  // namespace twr::svcomm
