// What the amplifier's gain parameters mean, in one place: the simulated amplifier runs its loops
// by these rules and the tuning, analyzer and simulation computations assume the same ones.
// Header-only. Units: torque N m, inertia kg m^2, speed rad/s, time s unless a name says ms.
#pragma once
#include <cmath>
#include <numbers>

namespace kinemath::servo {

inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// PG1 (model loop), PG2 (position loop) and VG2 (speed loop) are gains in rad/s.
// GD2 is the load-to-motor inertia ratio the amplifier assumes; VIC the speed integral time in ms.

// Proportional gain of the speed loop (N m per rad/s): VG2 x motor inertia x (1 + GD2). With the
// real load ratio equal to GD2 the speed loop crosses over at VG2; a real ratio above GD2 lowers
// the crossover, one below raises it.
constexpr double SpeedLoopGain(double vg2, double motorInertia, double gd2) {
    return vg2 * motorInertia * (1.0 + gd2);
}

// Crossover of the speed loop (rad/s) for a real load ratio: VG2 x (1 + GD2) / (1 + ratio).
constexpr double SpeedLoopCrossover(double vg2, double gd2, double realRatio) {
    return vg2 * (1.0 + gd2) / (1.0 + realRatio);
}

// Integral time of the speed loop in seconds from VIC (ms).
constexpr double IntegralTime(double vicMs) { return vicMs / 1000.0; }

// Position droop (pulses) at a constant command speed (pulses/s) under a position-type loop of
// gain g (rad/s): the command speed divided by the gain. With the model loop on, g is PG1 (the
// real loop follows the model without droop); without it, PG2.
constexpr double SteadyDroop(double commandSpeed, double gain) { return commandSpeed / gain; }

// Motor speed conversions.
constexpr double RpmToRadPerSecond(double rpm) { return rpm * kTwoPi / 60.0; }
constexpr double RadPerSecondToRpm(double w) { return w * 60.0 / kTwoPi; }

// Torque needed for a constant acceleration a (rad/s^2) of motor and load: total inertia x a.
constexpr double AccelerationTorque(double motorInertia, double realRatio, double a) {
    return motorInertia * (1.0 + realRatio) * a;
}

}  // namespace kinemath::servo
