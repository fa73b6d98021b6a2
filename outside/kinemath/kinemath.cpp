// The servo math library over Eigen.
#include "outside/kinemath/kinemath.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

#define KINEMATH_EXPORT __attribute__((visibility("default")))

namespace {

// Rows and columns of a matrix header; false when they are not positive whole numbers of a
// sensible size.
bool ReadShape(const double* m, long& rows, long& cols) {
    constexpr double kLimit = 1 << 15;
    const double r = m[0], c = m[1];
    if (!(r >= 1 && r <= kLimit && c >= 1 && c <= kLimit)) return false;  // also rejects NaN
    if (r != std::floor(r) || c != std::floor(c)) return false;
    rows = static_cast<long>(r);
    cols = static_cast<long>(c);
    return true;
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t eig(double* out, const double* a) {
    if (!out || !a) return KINEMATH_NULL_ARGUMENT;
    long rows = 0, cols = 0;
    if (!ReadShape(a, rows, cols) || rows != cols) return KINEMATH_BAD_SHAPE;
    Eigen::MatrixXd m(rows, cols);
    for (long r = 0; r < rows; ++r) {
        for (long c = 0; c < cols; ++c) m(r, c) = a[2 + r * cols + c];
    }
    if (!m.allFinite()) return KINEMATH_BAD_SHAPE;
    Eigen::EigenSolver<Eigen::MatrixXd> solver(m, false);
    if (solver.info() != Eigen::Success) return KINEMATH_NO_RESULT;
    std::vector<std::complex<double>> values(solver.eigenvalues().begin(), solver.eigenvalues().end());
    std::sort(values.begin(), values.end(), [](const auto& x, const auto& y) {
        return x.real() != y.real() ? x.real() < y.real() : x.imag() < y.imag();
    });
    out[0] = static_cast<double>(rows);
    out[1] = 2;
    for (long i = 0; i < rows; ++i) {
        out[2 + 2 * i] = values[static_cast<std::size_t>(i)].real();
        out[3 + 2 * i] = values[static_cast<std::size_t>(i)].imag();
    }
    return KINEMATH_OK;
}

extern "C" KINEMATH_EXPORT std::int32_t CursorData(const double* samples, std::int32_t first, std::int32_t last,
                                                   std::int32_t upperBound, double* max, double* min, double* rms) {
    if (!samples || !max || !min || !rms) return KINEMATH_NULL_ARGUMENT;
    if (upperBound < 0) return KINEMATH_BAD_SHAPE;
    if (first > last) std::swap(first, last);
    first = std::clamp(first, 0, upperBound);
    last = std::clamp(last, 0, upperBound);
    double hi = samples[first], lo = samples[first], squares = 0.0;
    for (std::int32_t i = first; i <= last; ++i) {
        const double v = samples[i];
        hi = std::max(hi, v);
        lo = std::min(lo, v);
        squares += v * v;
    }
    *max = hi;
    *min = lo;
    *rms = std::sqrt(squares / (static_cast<double>(last) - first + 1));
    return KINEMATH_OK;
}
