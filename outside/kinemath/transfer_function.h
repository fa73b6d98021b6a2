// Transfer functions as polynomials (1 x n rows of coefficients, highest power first, in s or in
// z), their frequency responses, the series and feedback connection of responses given as gain,
// phase and frequency vectors, and the stability margins of an open loop.
#pragma once
#include <cstdint>
#include <vector>

#include "outside/kinemath/array_views.h"
#include "outside/kinemath/frequency_response.h"

namespace kinemath {

// The most coefficients a polynomial takes or a result holds (the callers' 16-Double buffers).
inline constexpr long kPolynomialMaxCoefficients = 14;

// The polynomial behind `p`: a 1 x n row, n <= 14 (1 otherwise), values finite (3 otherwise);
// leading zero coefficients are dropped (at least one coefficient is kept).
std::int32_t ViewPolynomial(const double* p, std::vector<double>& coefficients);

// Writes a polynomial as a 1 x n row.
void WritePolynomial(double* out, const std::vector<double>& coefficients);

// The product of two polynomials.
std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b);

// The response of num / den at s = j w (continuous, ts 0) or at z = e^(j w ts) (discrete, ts above
// 0) for each w of `freq`. The phase is the sum of the angles of each root's factor, each followed
// continuously along the frequency axis, plus the leading coefficients' sign; the first point is
// brought into (-180, 180]. 4 for an all-zero denominator or a denominator of 0 at a requested
// frequency (or roots that cannot be found).
std::int32_t TransferResponse(const std::vector<double>& num, const std::vector<double>& den, double ts,
                              const MatrixView& freq, FrequencyResponse& out);

// A response given as three 1 x N vectors (gain dB, phase degrees, frequency rad/s).
struct ResponseView {
    MatrixView gain, phase, freq;
};

// Views the three vectors: 1 for a bad header or more than 500 points, 2 for lengths that differ,
// 3 for a non-finite value.
std::int32_t ViewResponse(const double* gain, const double* phase, const double* freq, ResponseView& view);

// 2 unless both responses have the same points at the same frequencies (within 1e-9 relative).
std::int32_t CheckSameFrequencies(const ResponseView& a, const ResponseView& b);

// G1 G2: gains added, the phases added (G2's phase continuous with its first point in (-180,
// 180], so G1's branch is kept), the frequencies of G1.
FrequencyResponse SeriesResponse(const ResponseView& g1, const ResponseView& g2);

// G1 / (1 - sign G1 G2), the phase unwrapped point to point.
FrequencyResponse FeedbackResponse(const ResponseView& g1, const ResponseView& g2, int sign);

// A margin and the frequency (rad/s) it was found at.
struct Margin {
    double freq = 0, margin = 999.9;  // no crossover: 0 and a margin that reads as unbounded
};

// The gain margin (dB, at the crossings of an odd multiple of -180 degrees) and the phase margin
// (degrees, at the crossings of 0 dB), located by linear interpolation in log frequency; with
// several crossings the margin nearest to zero, sign kept. Frequencies must be above 0.
void StabilityMargins(const ResponseView& loop, Margin& gainMargin, Margin& phaseMargin);

}  // namespace kinemath
