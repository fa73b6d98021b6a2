/*
 * Works on flat double arrays that hold their own shape: rows and columns first, then the values
 * row by row. Each function checks its inputs, computes into a buffer of its own and writes the
 * caller's array last, so a refused call leaves the output as it was and the output may share
 * memory with an operand.
 */
#include "outside/kinemath/matrix_ops.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/kinemath.h"

namespace kinemath {

namespace {

using MatrixOpsRowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Writes a rows x cols matrix from `values` (which may lie inside `out`).
void WriteMatrix(double* out, long rows, long cols, const std::vector<double>& values) {
    // The header replaces the first two doubles of out, so an operand sharing that array must have
    // been read completely by now; the callers pass a finished buffer for this reason.
    out[0] = static_cast<double>(rows);
    out[1] = static_cast<double>(cols);
    std::copy(values.begin(), values.end(), out + 2);
}

// Works on a copy, and takes the factor by value, so neither the source matrix nor the 1 x 1
// operand is changed or still needed once writing begins.
std::vector<double> Scaled(const MatrixView& m, double s) {
    std::vector<double> v(m.values, m.values + m.Count());
    for (double& x : v) x *= s;
    return v;
}

}  // namespace

std::int32_t AddMatrices(double* out, const double* a, const double* b) {
    if (!out) return KINEMATH_BAD_ARRAY;
    MatrixView x, y;
    if (const auto s = ViewMatrix(a, kMatrixMaxValues, x)) return s;
    if (const auto s = ViewMatrix(b, kMatrixMaxValues, y)) return s;
    // Rows and columns are compared separately because equal counts are not enough: a 2 x 3 and a
    // 3 x 2 matrix both hold six values but are refused.
    if (x.rows != y.rows || x.cols != y.cols) return KINEMATH_SHAPE_MISMATCH;
    std::vector<double> sum(static_cast<std::size_t>(x.Count()));
    for (long i = 0; i < x.Count(); ++i) sum[static_cast<std::size_t>(i)] = x.values[i] + y.values[i];
    WriteMatrix(out, x.rows, x.cols, sum);
    return KINEMATH_OK;
}

std::int32_t CopyMatrix(double* dst, const double* src) {
    if (!dst) return KINEMATH_BAD_ARRAY;
    MatrixView m;
    if (const auto s = ViewMatrix(src, kMatrixMaxValues, m)) return s;
    // The temporary vector keeps the copy correct even when dst and src overlap.
    WriteMatrix(dst, m.rows, m.cols, std::vector<double>(m.values, m.values + m.Count()));
    return KINEMATH_OK;
}

std::int32_t MultiplyMatrices(double* out, const double* a, const double* b) {
    if (!out) return KINEMATH_BAD_ARRAY;
    MatrixView x, y;
    if (const auto s = ViewMatrix(a, kMatrixMaxValues, x)) return s;
    if (const auto s = ViewMatrix(b, kMatrixMaxValues, y)) return s;
    // The 1 x 1 cases come before the shape test, since scaling has no inner dimension to match: a
    // 3 x 4 times a 1 x 1 gives a 3 x 4, although 4 columns do not meet 1 row.
    if (y.Count() == 1) {
        WriteMatrix(out, x.rows, x.cols, Scaled(x, y.values[0]));
        return KINEMATH_OK;
    }
    if (x.Count() == 1) {
        WriteMatrix(out, y.rows, y.cols, Scaled(y, x.values[0]));
        return KINEMATH_OK;
    }
    if (x.cols != y.rows) return KINEMATH_SHAPE_MISMATCH;
    // Both maps and the result are row-major, matching the array layout, so product.data() can be
    // copied out in order. The product is a matrix of its own, which lets out be an operand.
    const MatrixOpsRowMajor product = Eigen::Map<const MatrixOpsRowMajor>(x.values, x.rows, x.cols) *
                                      Eigen::Map<const MatrixOpsRowMajor>(y.values, y.rows, y.cols);
    WriteMatrix(out, x.rows, y.cols, std::vector<double>(product.data(), product.data() + product.size()));
    return KINEMATH_OK;
}

std::int32_t EvaluateGainSearch(double* evalOut, const double* settle, const double* v10, const double* v14,
                                const double* overshoot, const double* inpBreak, const double* weights7,
                                double inposRad) {
    if (!evalOut || !weights7) return KINEMATH_BAD_ARRAY;
    GainSearchPass p;
    for (auto [m, v] : {std::pair{settle, &p.settle}, std::pair{v10, &p.v10}, std::pair{v14, &p.v14},
                        std::pair{overshoot, &p.overshoot}, std::pair{inpBreak, &p.inpBreak}})
        if (const auto s = ViewMatrix(m, kGainSearchMaxPoints, *v)) return s;
    const long rows = p.settle.rows, cols = p.settle.cols, n = p.settle.Count();
    for (const MatrixView* m : {&p.v10, &p.v14, &p.overshoot, &p.inpBreak})
        if (m->rows != rows || m->cols != cols) return KINEMATH_SHAPE_MISMATCH;
    // The range divides the overshoot below, so zero must be refused as well as negative and
    // non-finite values.
    if (!(std::isfinite(inposRad) && inposRad > 0)) return KINEMATH_OUT_OF_RANGE;
    if (CheckFinite(weights7, 7)) return KINEMATH_OUT_OF_RANGE;
    for (const MatrixView* m : {&p.settle, &p.v10, &p.v14, &p.overshoot, &p.inpBreak})
        if (CheckFinite(m->values, n)) return KINEMATH_OUT_OF_RANGE;
    std::vector<double> e(static_cast<std::size_t>(n));
    for (long k = 0; k < n; ++k) {
        const double settleS = p.settle.values[k], digit = p.inpBreak.values[k];
        // Overshoot enters the sum twice: with a range of 0.02, an overshoot of 0.03 gives t2 =
        // 1.5, and the sixth term adds only the 0.5 beyond the range under its own weight.
        const double t2 = std::abs(p.overshoot.values[k]) / inposRad;
        // A negative settling time counts as 0 ms in the first term but sets the last one to 1, so
        // its cost comes through the seventh weight rather than as a bonus.
        const double terms[7] = {
            std::max(settleS, 0.0) * 1000.0,                             // settling time, ms
            t2,                                                          // overshoot, in-position ranges
            digit == 1.0 ? 1.0 : 0.0,                                    // the in-position signal broke
            std::abs(p.v10.values[k]),                                   // peak droop during the move
            std::abs(p.v14.values[k]),                                   // droop integral after the command
            std::max(0.0, t2 - 1.0),                                     // overshoot beyond the range
            (digit >= 2.0 && digit <= 15.0) || settleS < 0 ? 1.0 : 0.0,  // not measured validly
        };
        double sum = 0;
        for (int i = 0; i < 7; ++i) sum += weights7[i] * terms[i];
        e[static_cast<std::size_t>(k)] = sum;
    }
    WriteMatrix(evalOut, rows, cols, e);
    return KINEMATH_OK;
}

std::int32_t LevelGains(double* out, double level, double jTotal, double jMotor) {
    if (!out) return KINEMATH_BAD_ARRAY;
    if (!(level >= 1 && level <= 32)) return KINEMATH_OUT_OF_RANGE;  // also NaN
    if (!(std::isfinite(jTotal) && jTotal > 0 && std::isfinite(jMotor) && jMotor > 0)) return KINEMATH_OUT_OF_RANGE;
    double ratio = jTotal / jMotor;
    if (!(ratio >= 0.5 && ratio <= 1000)) return KINEMATH_OUT_OF_RANGE;
    // A ratio of 0.8 is accepted and treated as 1, while 0.4 has already been refused above.
    ratio = std::max(ratio, 1.0);  // a total a little below the motor's own is measurement error
    const double wv = servo::LevelBandwidth(level);
    // The leading 1 and 6 sit where WriteMatrix puts rows and columns, and six gains follow them.
    const double values[kAtuGainSize] = {1,
                                         6,
                                         servo::LevelModelGain(level),
                                         servo::LevelPositionGain(level),
                                         wv,
                                         servo::LevelSpeedGain(level, ratio),
                                         wv / servo::kTwoPi,
                                         servo::LevelIntegralMs(level)};
    std::copy(values, values + kAtuGainSize, out);
    return KINEMATH_OK;
}

}  // namespace kinemath
