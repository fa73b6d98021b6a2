/*
 * Computes frequency responses from state-space matrices or from measured gain and phase points,
 * and moves responses in and out of header-first double arrays. StateSpaceResponse yields complex
 * values, which ResponseOf can turn into dB and continuous degrees. The velocity-loop functions
 * rely on CheckVelocityLoop having accepted their input. Both take the controller from
 * ControllerWithHold; the open loop then adds dB and degrees, while the closed loop needs complex
 * arithmetic. No state is kept between calls.
 */
#include "outside/kinemath/frequency_response.h"

#include <Eigen/Dense>
#include <Eigen/Eigenvalues>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/kinemath.h"

namespace kinemath {

namespace {

constexpr double kDegPerRad = 180.0 / std::numbers::pi;

using FrequencyResponseRowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Solves (zI - H) x = b for the upper Hessenberg H (row-major, n x n) in O(n^2): elimination of
// each subdiagonal element with a pivot between the two rows it touches, then back substitution.
// `m` is scratch of n x n. False when a pivot is 0 (zI - H singular).
bool SolveShiftedHessenberg(const std::vector<double>& h, long n, std::complex<double> z,
                            std::vector<std::complex<double>>& m, std::vector<std::complex<double>>& x) {
    for (long r = 0; r < n; ++r) {
        // Entries left of the subdiagonal are not written and may hold values from an earlier
        // frequency; no later step reads them.
        const long from = std::max(0L, r - 1);
        const double* hr = &h[static_cast<std::size_t>(r * n)];
        std::complex<double>* mr = &m[static_cast<std::size_t>(r * n)];
        for (long c = from; c < n; ++c) mr[c] = -hr[c];
        mr[r] += z;
    }
    for (long k = 0; k + 1 < n; ++k) {
        std::complex<double>* top = &m[static_cast<std::size_t>(k * n)];
        std::complex<double>* next = &m[static_cast<std::size_t>((k + 1) * n)];
        // std::norm is the squared magnitude, enough for comparing. Taking the larger pivot keeps
        // the factor l at magnitude 1 or less, and the swap starts at column k because the columns
        // before it are already eliminated.
        if (std::norm(next[k]) > std::norm(top[k])) {
            std::swap_ranges(top + k, top + n, next + k);
            std::swap(x[static_cast<std::size_t>(k)], x[static_cast<std::size_t>(k + 1)]);
        }
        if (top[k] == 0.0) return false;
        const std::complex<double> l = next[k] / top[k];
        if (l != 0.0) {
            for (long c = k + 1; c < n; ++c) next[c] -= l * top[c];
            x[static_cast<std::size_t>(k + 1)] -= l * x[static_cast<std::size_t>(k)];
        }
    }
    for (long r = n - 1; r >= 0; --r) {
        const std::complex<double>* mr = &m[static_cast<std::size_t>(r * n)];
        std::complex<double> s = x[static_cast<std::size_t>(r)];
        for (long c = r + 1; c < n; ++c) s -= mr[c] * x[static_cast<std::size_t>(c)];
        // The elimination loop does not test the last pivot, and for n = 1 it does not run at all,
        // so this test is needed too.
        if (mr[r] == 0.0) return false;
        x[static_cast<std::size_t>(r)] = s / mr[r];
    }
    return true;
}

bool FrequencyResponseFinite(std::complex<double> v) { return std::isfinite(v.real()) && std::isfinite(v.imag()); }

}  // namespace

double PrincipalDegrees(double deg) {
    double p = std::remainder(deg, 360.0);  // [-180, 180]
    // std::remainder can return -180, which the half-open range excludes: 540 gives -180 and
    // becomes 180, while 270 gives -90 and stays.
    if (p <= -180.0) p += 360.0;
    return p;
}

void UnwrapPhases(std::span<double> phaseDeg) {
    if (phaseDeg.empty()) return;
    phaseDeg[0] = PrincipalDegrees(phaseDeg[0]);
    for (std::size_t k = 1; k < phaseDeg.size(); ++k) {
        const double previous = phaseDeg[k - 1];
        // The predecessor is the already unwrapped value, so turns accumulate: 170 followed by
        // -170 differs by -340, which reduces to 20, and the point becomes 190.
        phaseDeg[k] = previous + std::remainder(phaseDeg[k] - previous, 360.0);
    }
}

// Both spans must have the same length, since Points() counts frequencies only. std::arg restarts
// at half a turn, hence the unwrapping at the end.
FrequencyResponse ResponseOf(std::span<const std::complex<double>> h, std::span<const double> freq) {
    FrequencyResponse r;
    r.freq.assign(freq.begin(), freq.end());
    r.gainDb.reserve(h.size());
    r.phaseDeg.reserve(h.size());
    for (const auto& v : h) {
        r.gainDb.push_back(20.0 * std::log10(std::abs(v)));
        r.phaseDeg.push_back(std::arg(v) * kDegPerRad);
    }
    UnwrapPhases(r.phaseDeg);
    return r;
}

// Inverse of the dB and degree conversion in ResponseOf: 20 dB at 90 degrees gives magnitude 10 on
// the positive imaginary axis.
std::complex<double> ComplexOf(double gainDb, double phaseDeg) {
    return std::polar(std::pow(10.0, gainDb / 20.0), phaseDeg / kDegPerRad);
}

// The caller provides CombinedResponseSize(n) doubles. For n = 2 the gains fill [2] and [3], the
// phases [4] and [5], the frequencies [6] and [7], and the closing 0 goes to [8].
void WriteCombinedResponse(double* out, const FrequencyResponse& r) {
    const long n = r.Points();
    out[0] = 3;
    out[1] = static_cast<double>(n);
    std::copy(r.gainDb.begin(), r.gainDb.end(), out + 2);
    std::copy(r.phaseDeg.begin(), r.phaseDeg.end(), out + 2 + n);
    std::copy(r.freq.begin(), r.freq.end(), out + 2 + 2 * n);
    out[3 * n + 2] = 0;
}

void WriteVector(double* out, std::span<const double> values) {
    out[0] = 1;
    out[1] = static_cast<double>(values.size());
    std::copy(values.begin(), values.end(), out + 2);
}

std::int32_t ViewFrequencies(const double* freq, MatrixView& view) {
    if (const auto s = ViewMatrix(freq, kBodeMaxPoints, view)) return s;
    if (view.rows != 1) return KINEMATH_BAD_ARRAY;
    for (long i = 0; i < view.cols; ++i)
        if (!(std::isfinite(view.values[i]) && view.values[i] >= 0)) return KINEMATH_OUT_OF_RANGE;
    // Zero is accepted here, unlike in CheckVelocityLoop, because z = 1 is an ordinary point for a
    // state-space model unless the model has a pole there.
    return KINEMATH_OK;
}

std::int32_t DivideCombined(const double* bode, double* gain, double* phase, double* freq) {
    if (!bode || !gain || !phase || !freq) return KINEMATH_BAD_ARRAY;
    // The leading 3 doubles as the row count, so the array can be viewed as a 3 x N matrix whose
    // rows are gain, phase and frequency.
    if (bode[0] != 3.0) return KINEMATH_BAD_ARRAY;
    MatrixView v;
    if (const auto s = ViewMatrix(bode, 3 * kBodeMaxPoints, v)) return s;
    if (v.cols > kBodeMaxPoints) return KINEMATH_BAD_ARRAY;
    const long n = v.cols;
    WriteVector(gain, {v.values, static_cast<std::size_t>(n)});
    WriteVector(phase, {v.values + n, static_cast<std::size_t>(n)});
    WriteVector(freq, {v.values + 2 * n, static_cast<std::size_t>(n)});
    return KINEMATH_OK;
}

std::int32_t StateSpaceResponse(const MatrixView& a, const MatrixView& b, const MatrixView& c, double d, double ts,
                                std::span<const double> freq, std::vector<std::complex<double>>& h) {
    const long n = a.rows;
    const Eigen::MatrixXd am = Eigen::Map<const FrequencyResponseRowMajor>(a.values, n, n);
    // With A = Q H Q^T, the response is (C Q)(zI - H)^-1 (Q^T B) + D. Q does not depend on z, so
    // this costly reduction is done once for all frequencies.
    const Eigen::HessenbergDecomposition<Eigen::MatrixXd> hd(am);
    const Eigen::MatrixXd q = hd.matrixQ();
    const FrequencyResponseRowMajor hm = hd.matrixH();
    const Eigen::VectorXd bq = q.transpose() * Eigen::Map<const Eigen::VectorXd>(b.values, n);
    const Eigen::VectorXd cq = q.transpose() * Eigen::Map<const Eigen::VectorXd>(c.values, n);
    const std::vector<double> hv(hm.data(), hm.data() + n * n);

    std::vector<std::complex<double>> m(static_cast<std::size_t>(n * n)), x(static_cast<std::size_t>(n));
    std::vector<std::complex<double>> result;
    result.reserve(freq.size());
    for (const double w : freq) {
        const std::complex<double> z = std::polar(1.0, w * ts);
        // The solver overwrites x with the solution, so the right-hand side is reloaded for each
        // frequency.
        for (long i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = bq[i];
        if (!SolveShiftedHessenberg(hv, n, z, m, x)) return KINEMATH_NUMERICAL_FAILURE;
        std::complex<double> v = d;
        for (long i = 0; i < n; ++i) v += cq[i] * x[static_cast<std::size_t>(i)];
        if (!FrequencyResponseFinite(v)) return KINEMATH_NUMERICAL_FAILURE;
        result.push_back(v);
    }
    // The caller's vector is replaced only after every point has succeeded; a failure leaves it as
    // it was.
    h = std::move(result);
    return KINEMATH_OK;
}

std::int32_t CheckVelocityLoop(const VelocityLoopInput& in) {
    const long n = in.freq.cols;
    for (const MatrixView* v : {&in.gain, &in.phase, &in.freq})
        if (v->rows != 1) return KINEMATH_BAD_ARRAY;
    // Equal lengths must be established before the value checks, which read n elements from all
    // three vectors.
    if (in.gain.cols != n || in.phase.cols != n) return KINEMATH_SHAPE_MISMATCH;
    if (CheckFinite(in.gain.values, n) || CheckFinite(in.phase.values, n) || CheckFinite(in.freq.values, n))
        return KINEMATH_OUT_OF_RANGE;
    // At 0 rad/s the controller's 1 - z^-1 would be 0 and its integral term would divide by it.
    for (long i = 0; i < n; ++i)
        if (!(in.freq.values[i] > 0)) return KINEMATH_OUT_OF_RANGE;
    for (const double s : {in.vg2, in.vicMs, in.motorInertia, in.ts})
        if (!std::isfinite(s)) return KINEMATH_OUT_OF_RANGE;
    if (in.vg2 < 0 || !(in.vicMs > 0) || !(in.motorInertia > 0) || !(in.ts > 0)) return KINEMATH_OUT_OF_RANGE;
    return KINEMATH_OK;
}

namespace {

// The controller and the hold as one complex value per point, and their continuous phase (first
// point in (-180, 180]): the controller's real part is never negative, so its angle lies in
// [-90, 90] and only the hold's delay grows with the frequency.
struct ControllerResponse {
    std::vector<std::complex<double>> value;
    std::vector<double> phaseDeg;
};

ControllerResponse ControllerWithHold(const VelocityLoopInput& in) {
    servo::SpeedController pi;
    // Only the gains are used, not the controller's running state. A VIC of 20 ms with ts = 1 /
    // 18000 s gives kiT of about 0.00278.
    pi.Configure(in.vg2, in.motorInertia, in.vicMs, in.ts);
    ControllerResponse r;
    const long n = in.freq.cols;
    for (long i = 0; i < n; ++i) {
        const double w = in.freq.values[i];
        const std::complex<double> zInv = std::polar(1.0, -w * in.ts);
        const std::complex<double> c = pi.kp * (1.0 + pi.kiT / (1.0 - zInv));
        // The hold is modelled as a pure delay of half a period, with magnitude 1: w ts = 0.2
        // turns the phase by -0.1 rad, about -5.7 degrees.
        const double hold = -w * in.ts / 2.0;
        r.value.push_back(c * std::polar(1.0, hold));
        // The angles are added instead of taking the argument of the product, which would wrap:
        // -80 and -110 degrees stay -190 here, where std::arg would give 170.
        r.phaseDeg.push_back((std::arg(c) + hold) * kDegPerRad);
    }
    if (n > 0) {
        // One common shift of whole turns keeps the curve continuous: -200, -210 becomes 160, 150.
        const double shift = PrincipalDegrees(r.phaseDeg[0]) - r.phaseDeg[0];
        for (double& p : r.phaseDeg) p += shift;
    }
    return r;
}

}  // namespace

FrequencyResponse VelocityOpenLoop(const VelocityLoopInput& in) {
    const ControllerResponse c = ControllerWithHold(in);
    FrequencyResponse r;
    const long n = in.freq.cols;
    r.freq.assign(in.freq.values, in.freq.values + n);
    for (long i = 0; i < n; ++i) {
        r.gainDb.push_back(in.gain.values[i] + 20.0 * std::log10(std::abs(c.value[static_cast<std::size_t>(i)])));
        // The sum is not wrapped or unwrapped, so a measured -190 with a controller phase of -10
        // gives -200.
        r.phaseDeg.push_back(in.phase.values[i] + c.phaseDeg[static_cast<std::size_t>(i)]);
    }
    return r;
}

FrequencyResponse VelocityClosedLoop(const VelocityLoopInput& in) {
    const ControllerResponse c = ControllerWithHold(in);
    const long n = in.freq.cols;
    std::vector<std::complex<double>> t;
    for (long i = 0; i < n; ++i) {
        const double w = in.freq.values[i];
        const std::complex<double> l =
            c.value[static_cast<std::size_t>(i)] * ComplexOf(in.gain.values[i], in.phase.values[i]);
        // The one-period delay sits only in the feedback path, so it appears in the denominator
        // and not in the numerator. Going through complex values drops the measured phase's
        // branch; ResponseOf starts the result afresh in (-180, 180].
        t.push_back(l / (1.0 + l * std::polar(1.0, -w * in.ts)));
    }
    return ResponseOf(t, {in.freq.values, static_cast<std::size_t>(n)});
}

}  // namespace kinemath
