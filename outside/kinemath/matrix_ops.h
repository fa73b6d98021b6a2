// Matrix arithmetic, the gain search's evaluation of one pass and the response-level gain rule,
// behind the entries `add`, `copy`, `mult`, `gain_search` and `atu_gain`.
#pragma once
#include <cstdint>

#include "outside/kinemath/array_views.h"

namespace kinemath {

// The most values an operand of `add`, `copy` and `mult` holds.
inline constexpr long kMatrixMaxValues = 1000000;
// The most grid points of a gain-search pass (the callers' 403-Double arrays).
inline constexpr long kGainSearchMaxPoints = 401;
// The Doubles `atu_gain` writes (elements 0 to 7).
inline constexpr long kAtuGainSize = 8;

// out := a + b with a's shape; 2 when the shapes differ. `out` may be `a` or `b`.
std::int32_t AddMatrices(double* out, const double* a, const double* b);
// dst := src, header included.
std::int32_t CopyMatrix(double* dst, const double* src);
// b 1 x 1: a scaled by b's value with a's header; a 1 x 1: b scaled with b's header; otherwise
// the matrix product (2 when a's columns are not b's rows). `out` may be `a` or `b`.
std::int32_t MultiplyMatrices(double* out, const double* a, const double* b);

// The measured matrices of one gain-search pass, one shape r x c.
struct GainSearchPass {
    MatrixView settle, v10, v14, overshoot, inpBreak;
};
// The evaluation value of each point of a pass into evalOut (header r, c), smaller is better:
// the weighted sum of seven terms (README.md). `work` is neither read nor written.
std::int32_t EvaluateGainSearch(double* evalOut, const double* settle, const double* v10, const double* v14,
                                const double* overshoot, const double* inpBreak, const double* weights7,
                                double inposRad);

// The gains of a response level for a total and a motor inertia (one unit for both) into
// out[0..7]: 1, 6, PG1, PG2, the model's speed-loop gain, VG2, the bandwidth in Hz, VIC. 3 and
// nothing written for a level outside 1..32, an inertia not finite or not above 0, or a ratio
// below 0.5 or above 1000.
std::int32_t LevelGains(double* out, double level, double jTotal, double jMotor);

}  // namespace kinemath
