// The numerics behind the entries, in C++ over Eigen (the static library twr_kinemath_core).
#pragma once
#include <complex>
#include <cstdint>
#include <optional>
#include <vector>

#include "outside/kinemath/array_views.h"

namespace kinemath {

// The largest order `eig` takes.
inline constexpr long kEigMaxOrder = 150;

// Eigenvalues of the square matrix `a`, ordered by real part, then by imaginary part; nullopt
// when the iteration does not converge.
std::optional<std::vector<std::complex<double>>> SortedEigenvalues(const MatrixView& a);

struct CursorStatistics {
    double max = 0, min = 0, rms = 0;
};

// Maximum, minimum and RMS of samples[first..last] (both included): a first index above the last
// is swapped, both are clamped to 0..upperBound. 3 for a negative bound or a non-finite sample in
// the range; `out` is written only on success.
std::int32_t CursorStatisticsOf(const double* samples, std::int32_t first, std::int32_t last, std::int32_t upperBound,
                                CursorStatistics& out);

}  // namespace kinemath
