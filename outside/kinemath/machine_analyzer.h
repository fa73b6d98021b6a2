// The machine analyzer's numerics: the frequency response of a machine from the torque and speed
// series of the three excitation stages, the resonance and anti-resonance search, and the
// identification of a discrete model of the machine.
#pragma once
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "outside/kinemath/array_views.h"
#include "outside/kinemath/frequency_response.h"
#include "outside/kinemath/state_space.h"

namespace kinemath {

// Points of a stage's series.
inline constexpr long kStageMinPoints = 64;
inline constexpr long kStageMaxPoints = 65536;
// The analyzer's frequency axis: from 0.1 Hz to 4500 Hz, logarithmic.
inline constexpr double kAnalyzerLowHz = 0.1;
inline constexpr double kAnalyzerHighHz = 4500.0;
inline constexpr long kAnalyzerMinPoints = 2;
// The most resonance pairs an identified model holds.
inline constexpr int kMaxResonancePairs = 4;

// One stage's series as handed in: torque (N m) and speed (rad/s) of one length, and the period.
struct StageSeries {
    MatrixView torque, speed;
    double period = 0;
};

// Checks a stage: 1 for a header that is not 1 x m within 65,536, 2 for lengths that differ or
// fewer than 64 points, 3 for a non-finite sample, 5 for a torque that does not vary.
std::int32_t CheckStage(const StageSeries& s);

// 5 when the speed of a checked stage does not follow its torque: the mean coherence of its
// estimate over the band it serves (stage 0, 1, 2 for stages 1, 2, 3) below 0.5.
std::int32_t CheckStageResponse(const StageSeries& s, int stage);

// The frequency response of the three stages (stage 1, 2, 3: periods 2, 16 and 128 speed-loop
// periods) at n points of the analyzer's axis, and the markers (rad/s, 0 where none was found).
struct AnalyzerResult {
    FrequencyResponse response;
    double wp1 = 0, wz1 = 0;
};
std::int32_t AnalyzerResponse(const StageSeries stages[3], long n, AnalyzerResult& out);

// A peak or dip of r(w) = |G| je w (dB): its refined frequency (rad/s), value, and damping ratio
// from its width.
struct Extremum {
    double w = 0, r = 0, zeta = 0;
    long index = 0;
};
struct ResonanceSearch {
    std::vector<Extremum> peaks, dips;  // ascending in frequency
};
// The local maxima at least 3 dB above 0 dB and the local minima at least 3 dB below it of r at
// the ascending frequencies w (rad/s), between loHz and hiHz.
ResonanceSearch FindResonances(std::span<const double> w, std::span<const double> rDb, double loHz, double hiHz);

// The rigid-body inertia of a response between its frequencies fromW and toW (rad/s): the
// least-squares slope of Im(1 / G) against w. 0 when no point lies there.
double RigidBodyInertia(std::span<const std::complex<double>> g, std::span<const double> w, double fromW, double toW);

// The identified machine: inertia je (kg m^2), up to four anti-resonance / resonance pairs and a
// first-order current-loop lag, fitted to a measured response; discretised at ts.
struct IdentifiedModel {
    StateSpace discrete;
    double je = 0, wmax = 0;
};
// `fixedInertia` above 0: the rigid-body inertia is that value and is not fitted. 5 for a response
// with no point below 5 Hz or whose low band gives no positive inertia, 4 when the fit fails.
std::int32_t IdentifyMachineModel(std::span<const double> gainDb, std::span<const double> phaseDeg,
                                  std::span<const double> w, double ts, double fixedInertia, IdentifiedModel& out);

}  // namespace kinemath
