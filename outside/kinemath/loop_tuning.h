// The position and velocity loops of a servo axis on the measured machine of every evaluation
// position, their stability margins, and the tuning of the notch filters, the low-pass, the
// vibration suppression and the gains against target margins on those machines.
//
// The loops of one position (machine G, speed per torque; Jm the motor inertia; Tv the speed
// loop's period, Tp the position loop's), as servo_rules.h states them and the simulated
// amplifier runs them:
//   velocity open loop   Lv = C(z) e^(-j w Tv / 2) F(z) G(jw), C the PI speed controller, F the
//                        notches and the low-pass, each discretised at Tv, z = e^(j w Tv);
//   velocity closed loop Cv = Lv / (1 + Lv z^-1) (the speed detected one period late);
//   position open loop   Lp = PG2 e^(-j w Tp) Cv / (j w) (the position of the previous period);
//   position closed loop Lp / (1 + Lp).
// The position loop is evaluated only at the points at or below its Nyquist frequency pi / Tp.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/array_views.h"
#include "outside/kinemath/frequency_response.h"
#include "outside/kinemath/transfer_function.h"

namespace kinemath {

// The most evaluation positions the loop entries take.
inline constexpr long kLoopMaxPositions = 100;

// A tuning vector's fifteen values (servo_rules.h TuningItem order).
using TuningValues = std::array<double, servo::kTuningItems>;

// The machines of the positions: one frequency axis (rad/s, above 0) and per position a gain (dB)
// and a phase (degrees) block of the same points.
struct LoopMachines {
    std::span<const double> freq;
    BlockView gain, phase;
};

// What the loops are built from, read from a tuning vector.
struct LoopSettings {
    double vg2 = 0, vicMs = 0, pg2 = 0, motorInertia = 0, tv = 0, tp = 0;
    double lowPassCutoff = 0;            // rad/s, the one in the loops
    std::vector<servo::Biquad> filters;  // notch 1 and notch 2 when in, then the low-pass
};

// Reads the loops' settings from a tuning vector: 3 for a value that is not finite, a word that is
// not a whole number 0..65535, GD2 below 0, VG2, VIC or PG2 not above 0, a notch in the loop at a
// frequency not below 1 / (2 Tv), a low-pass mode digit other than 0 or 1, a cut-off not within
// (0, pi / Tv), or a period or the inertia not above 0. As the amplifier runs them, a notch
// switched in at a frequency NotchFrequencyOn refuses is off, and a notch code above 3 is 3.
std::int32_t ResolveLoopSettings(const TuningValues& tuning, double motorInertia, double tv, double tp,
                                 LoopSettings& out);

// Points of the axis at or below the position loop's Nyquist frequency pi / tp (the axis ascends).
long PositionLoopPoints(std::span<const double> freq, double tp);

// The four curves of one position and the margins of the velocity open loop (all points) and the
// position open loop (its points).
struct PositionLoops {
    FrequencyResponse velocityOpen, velocityClosed, positionOpen, positionClosed;
    Margin velocityGain, velocityPhase, positionGain, positionPhase;
};

// The loops of position `position` of the machines with the settings; `positionPoints` of
// PositionLoopPoints, at least 1.
void EvaluateLoops(const LoopSettings& s, const LoopMachines& machines, long position, long positionPoints,
                   PositionLoops& out);

// ---- the tuning

struct TuningTargets {
    double gainMarginDb = 0, phaseMarginDeg = 0;
};

// The tuned vector and the diagnosis (1 x 13 values): worst velocity gain margin, velocity phase
// margin, position gain margin, position phase margin, the limiting position, the level, notch 1's
// and notch 2's frequencies and VRF1, VRF2 (0 where none), then zeros.
struct TuningResult {
    TuningValues tuned{};
    std::array<double, 13> diagnosis{};
};

// Tunes the filters and gains (README.md, KC_FBGainTune_1) on the machines, whose total inertias
// (kg m^2, above 0) are `inertias`, at the amplifier's periods. 3 for a value out of range, 6 when
// no response level meets the targets.
std::int32_t TuneFeedback(const TuningValues& tuning, const LoopMachines& machines, std::span<const double> inertias,
                          double motorInertia, TuningTargets targets, TuningResult& out);

}  // namespace kinemath
