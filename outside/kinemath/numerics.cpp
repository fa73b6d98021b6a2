/*
 * Computes eigenvalues in a repeatable order, and the extremes and RMS of a stretch of samples,
 * without keeping state between calls.
 */
#include "outside/kinemath/numerics.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>

#include "outside/kinemath/kinemath.h"

namespace kinemath {

std::optional<std::vector<std::complex<double>>> SortedEigenvalues(const MatrixView& a) {
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    // The map reads the values row by row; the assignment converts them to Eigen's default column
    // order.
    const Eigen::MatrixXd m = Eigen::Map<const RowMajor>(a.values, a.rows, a.cols);
    Eigen::EigenSolver<Eigen::MatrixXd> solver(m, false);
    if (solver.info() != Eigen::Success) return std::nullopt;
    std::vector<std::complex<double>> values(solver.eigenvalues().begin(), solver.eigenvalues().end());
    // Conjugate pairs share a real part, so the imaginary part decides: -1-2i comes before -1+2i.
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) {
        return x.real() != y.real() ? x.real() < y.real() : x.imag() < y.imag();
    });
    return values;
}

std::int32_t CursorStatisticsOf(const double* samples, std::int32_t first, std::int32_t last, std::int32_t upperBound,
                                CursorStatistics& out) {
    if (upperBound < 0) return KINEMATH_OUT_OF_RANGE;
    // Swapping before clamping leaves first <= last, so at least one sample remains and the mean
    // never divides by zero. With a bound of 9, indices 12 and 3 become 3 to 9.
    if (first > last) std::swap(first, last);
    first = std::clamp(first, 0, upperBound);
    last = std::clamp(last, 0, upperBound);
    if (CheckFinite(samples + first, static_cast<long>(last) - first + 1) != KINEMATH_OK) return KINEMATH_OUT_OF_RANGE;
    CursorStatistics s{samples[first], samples[first], 0.0};
    double squares = 0.0;
    for (std::int32_t i = first; i <= last; ++i) {
        const double v = samples[i];
        s.max = std::max(s.max, v);
        s.min = std::min(s.min, v);
        squares += v * v;
    }
    s.rms = std::sqrt(squares / (static_cast<double>(last) - first + 1));
    out = s;
    return KINEMATH_OK;
}

}  // namespace kinemath
