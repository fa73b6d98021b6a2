// Frequency responses: the combined layout that Bode entries write and `divide_freq` splits, the
// phase convention every response entry follows, the state-space response of a sampled model and
// the velocity loop closed around a measured machine.
//
// Phase convention: phases are continuous over the frequency points (no jump of 360 degrees
// between neighbours); a response without an input phase starts in (-180, 180]; a known component
// added to a measured phase adds its own continuous phase (first point in (-180, 180]), so the
// measured phase's branch is kept.
#pragma once
#include <complex>
#include <cstdint>
#include <span>
#include <vector>

#include "outside/kinemath/array_views.h"

namespace kinemath {

// The most frequency points a Bode entry takes or writes.
inline constexpr long kBodeMaxPoints = 500;
// The largest order of a state-space model.
inline constexpr long kStateSpaceMaxOrder = 150;

// Doubles of a combined frequency response of `points` points: 3N + 3.
constexpr long CombinedResponseSize(long points) { return 3 * points + 3; }

// A response as three rows of equal length.
struct FrequencyResponse {
    std::vector<double> gainDb, phaseDeg, freq;
    long Points() const { return static_cast<long>(freq.size()); }
};

// Brings an angle in degrees into (-180, 180].
double PrincipalDegrees(double deg);

// Makes phases continuous point to point: each point is moved by whole turns to lie within 180
// degrees of its predecessor; the first point is brought into (-180, 180].
void UnwrapPhases(std::span<double> phaseDeg);

// The response of complex values `h` at `freq`: gains in dB, phases unwrapped point to point.
FrequencyResponse ResponseOf(std::span<const std::complex<double>> h, std::span<const double> freq);

// The complex value of a gain in dB and a phase in degrees.
std::complex<double> ComplexOf(double gainDb, double phaseDeg);

// Writes the combined layout: [0] = 3, [1] = N, gains, phases, frequencies, [3N + 2] = 0.
void WriteCombinedResponse(double* out, const FrequencyResponse& r);

// Writes a 1 x N vector with its header.
void WriteVector(double* out, std::span<const double> values);

// The frequency vector of a Bode entry: a 1 x N matrix, N within 1..500 (1 otherwise), values
// finite and at least 0 (3 otherwise).
std::int32_t ViewFrequencies(const double* freq, MatrixView& view);

// Splits a combined response into the three vectors (N + 2 Doubles each). 1 when [0] is not 3 or
// N is outside 1..500.
std::int32_t DivideCombined(const double* bode, double* gain, double* phase, double* freq);

// H = C (zI - A)^-1 B + D at z = e^(j w ts) for each w of `freq`: A reduced once to Hessenberg
// form, each frequency solved in O(n^2). 4 when zI - A is singular at a requested frequency.
// Shapes are checked by the caller: A n x n, B n x 1, C 1 x n, D 1 x 1.
std::int32_t StateSpaceResponse(const MatrixView& a, const MatrixView& b, const MatrixView& c, double d, double ts,
                                std::span<const double> freq, std::vector<std::complex<double>>& h);

// The velocity loop around a measured machine (speed per torque) with the PI speed controller of
// servo_rules.h run every `ts` and its torque held over the period.
struct VelocityLoopInput {
    MatrixView gain, phase, freq;  // the measured machine: dB, degrees, rad/s
    double vg2 = 0, vicMs = 0, motorInertia = 0, ts = 0;
};

// Checks the inputs: 1 for a bad header or more than 500 points, 2 for vectors of different
// lengths, 3 for a frequency not above 0, a non-finite value or a scalar out of range.
std::int32_t CheckVelocityLoop(const VelocityLoopInput& in);

// The open loop L = C(z) e^(-j w ts / 2) Gm(jw), the measured phase's branch kept.
FrequencyResponse VelocityOpenLoop(const VelocityLoopInput& in);

// The closed loop T = L / (1 + L z^-1) (speed command to speed, the speed detected one period
// late), the phase unwrapped point to point.
FrequencyResponse VelocityClosedLoop(const VelocityLoopInput& in);

}  // namespace kinemath
