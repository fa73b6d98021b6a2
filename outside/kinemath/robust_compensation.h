// The robust disturbance compensation: the choice of the speed-gain multiplier kvg and the
// bandwidth WL from a measured machine response, so that the compensated loop keeps its margins
// under a plant that varies by the factor dKm, and the filter constants the amplifier stores.
#pragma once
#include <cstdint>
#include <span>

#include "outside/kinemath/frequency_response.h"

namespace kinemath {

// The search's range and step of kvg, its WL rule's range (rad/s) and the margins it keeps.
inline constexpr double kRobustKvgMax = 10.0;
inline constexpr double kRobustKvgMin = 1.0;
inline constexpr double kRobustWlMin = 50.0;
inline constexpr double kRobustWlMax = 5000.0;
inline constexpr double kRobustPhaseMarginDeg = 40.0;
inline constexpr double kRobustGainMarginDb = 6.0;
// The band whose points give the machine's rigid-body inertia (Hz).
inline constexpr double kRobustInertiaLowHz = 5.0;
inline constexpr double kRobustInertiaHighHz = 20.0;

// A measured machine (speed per torque: dB, degrees, rad/s) and the loop's gains.
struct RobustInput {
    std::span<const double> gainDb, phaseDeg, freq;
    double pg2 = 0;    // rad/s, at least 0
    double vg2 = 0;    // rad/s, above 0
    double vicMs = 0;  // ms, above 0
    double j = 0;      // motor inertia, kg m^2, above 0
    double dKm = 0;    // the plant's variation, above 0 and at most 1
    double wlpf = 0;   // the loop's first-order low-pass, rad/s, above 0
};

// 3 unless the scalars are finite and in their ranges and the points finite, with frequencies
// above 0 and ascending.
std::int32_t CheckRobustInput(const RobustInput& in);

// WL of a kvg: 2 sqrt(2) VG2 kvg / (r + 1), kept within 50 .. 5000 rad/s.
double RobustBandwidth(double vg2, double kvg, double realRatio);

// The compensated open loop on the measured machine at kvg and WL:
// wlpf / (s + wlpf) G(s) J kvg VG2 (1 + 1000 / (VIC kvg s)) (1 + kvg PG2 / s) F(s), the measured
// phase's branch kept.
FrequencyResponse CompensatedOpenLoop(const RobustInput& in, double kvg, double wl);

// Whether a loop, its gains raised by `factorDb`, keeps the phase margin of 40 degrees at its gain
// crossovers and the gain margin of 6 dB at its phase crossings above the first frequency where
// its gain falls below 0 dB (crossings below it, where the position and integral terms turn the
// phase past -180 degrees with the gain far above 0 dB, are conditional stability and not
// counted). A loop whose gain never falls below 0 dB keeps no margin.
bool KeepsRobustMargins(const FrequencyResponse& loop, double factorDb);

// kvg and WL: the largest kvg from 10 down to 1 in steps of 0.01 whose loop keeps the margins for
// the plant factors 1 / (1 + dKm), 1 and 1 + dKm, with WL by RobustBandwidth; r = max(0, je / J - 1),
// je the rigid-body inertia of the points from 5 Hz to 20 Hz. 0 with the result; 6 with kvg 1 and
// its WL when no kvg keeps them; 5 (nothing set) with fewer than three points in that band or no
// positive inertia there. The input is checked by the caller.
std::int32_t RobustCompensation(const RobustInput& in, double& kvg, double& wl);

// The five filter constants of kvg (1 to 10) and WL (50 to 16000 rad/s) at the speed-loop period:
// out K1, F1, F2, H1, H2 and 0. 3 (nothing written) outside those ranges.
std::int32_t RobustFilterConstants(double kvg, double wl, std::span<double, 6> out);

}  // namespace kinemath
