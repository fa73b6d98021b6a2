/*
 * Evaluates and combines frequency responses held as gain in dB, phase in degrees and frequency,
 * and validates the arrays they come from. TransferResponse takes the gain from the polynomial
 * values but sums the phase over the individual roots, so the phase comes out continuous instead
 * of wrapped. The View functions and CheckSameFrequencies do the checking, while SeriesResponse,
 * FeedbackResponse and StabilityMargins index their views without checks and need rows of equal
 * length.
 */
#include "outside/kinemath/transfer_function.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <unsupported/Eigen/Polynomials>

#include "outside/kinemath/kinemath.h"

namespace kinemath {

namespace {

constexpr double kTransferFunctionDegPerRad = 180.0 / std::numbers::pi;
using Complex = std::complex<double>;

// The polynomial's value at x (highest power first).
Complex Horner(const std::vector<double>& p, Complex x) {
    Complex v = 0;
    for (const double c : p) v = v * x + c;
    return v;
}

// The roots of a polynomial (leading coefficient not 0); the factors z = 0 are split off exactly.
bool Roots(const std::vector<double>& p, std::vector<Complex>& roots) {
    roots.clear();
    std::size_t n = p.size();
    // Trailing zero coefficients mean roots at exactly 0. Taking them out here spares them the
    // solver's rounding, which could put an integrator's root slightly to either side of the axis
    // and change its angle.
    while (n > 1 && p[n - 1] == 0.0) {
        roots.emplace_back(0.0, 0.0);
        --n;
    }
    if (n <= 1) return true;
    Eigen::VectorXd lowFirst(static_cast<Eigen::Index>(n));
    // The solver expects the constant term first, the reverse of the order used here.
    for (std::size_t i = 0; i < n; ++i) lowFirst[static_cast<Eigen::Index>(i)] = p[n - 1 - i];
    Eigen::PolynomialSolver<double, Eigen::Dynamic> solver;
    solver.compute(lowFirst);
    for (const Complex& r : solver.roots()) {
        if (!std::isfinite(r.real()) || !std::isfinite(r.imag())) return false;
        roots.push_back(r);
    }
    return true;
}

// The angle (rad) of the factor (x - r), followed continuously along the frequency axis: for
// s = j w each factor's angle stays within a half turn (left half plane (-90, 90), right half
// plane (90, 270)); for z = e^(j theta) a root inside the unit circle adds theta plus an angle in
// (-90, 90), one outside a constant plus an angle in (-90, 90). Roots on the axis or on the
// circle take the principal angle (a genuine jump where the response is 0).
double FactorAngle(Complex r, double w, double ts) {
    if (ts == 0) {
        const double a = std::atan2(w - r.imag(), -r.real());
        // Moves the atan2 cut away from the right half plane's range. For r = 1 + 2j at w = 1 the
        // result is -135 degrees, returned as 225.
        return r.real() > 0 && a < 0 ? a + 2 * std::numbers::pi : a;
    }
    const double theta = w * ts;
    const double size = std::abs(r);
    // Uses x - r = x (1 - r / x). The second factor differs from 1 by less than 1, so its real
    // part is positive and its angle cannot wrap.
    if (size < 1) return theta + std::arg(1.0 - r * std::polar(1.0, -theta));
    // The same idea with x - r = -r (1 - x / r), where x / r is the part smaller than 1.
    if (size > 1) return std::arg(-r) + std::arg(1.0 - std::polar(1.0, theta) / r);
    return std::arg(std::polar(1.0, theta) - r);
}

Complex ComplexAt(const ResponseView& g, long i) { return ComplexOf(g.gain.values[i], g.phase.values[i]); }

}  // namespace

// Leading zeros are dropped so that the first coefficient is the true leading one, as root finding
// requires: 0, 0, 2, 1 becomes 2, 1. The last coefficient is kept in any case, so an all-zero row
// yields a single 0 and not an empty vector.
std::int32_t ViewPolynomial(const double* p, std::vector<double>& coefficients) {
    MatrixView v;
    if (const auto s = ViewMatrix(p, kPolynomialMaxCoefficients, v)) return s;
    if (v.rows != 1) return KINEMATH_BAD_ARRAY;
    if (const auto s = CheckFinite(v.values, v.cols)) return s;
    long first = 0;
    while (first + 1 < v.cols && v.values[first] == 0.0) ++first;
    coefficients.assign(v.values + first, v.values + v.cols);
    return KINEMATH_OK;
}

void WritePolynomial(double* out, const std::vector<double>& coefficients) { WriteVector(out, coefficients); }

// Multiplies two polynomials, neither of which may be empty: (1, 2) and (1, 3) give (1, 5, 6).
std::vector<double> Convolve(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> out(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; j < b.size(); ++j) out[i + j] += a[i] * b[j];
    return out;
}

std::int32_t TransferResponse(const std::vector<double>& num, const std::vector<double>& den, double ts,
                              const MatrixView& freq, FrequencyResponse& out) {
    if (den.size() == 1 && den[0] == 0.0) return KINEMATH_NUMERICAL_FAILURE;
    std::vector<Complex> numRoots, denRoots;
    if (!Roots(num, numRoots) || !Roots(den, denRoots)) return KINEMATH_NUMERICAL_FAILURE;
    // The root factors leave out the leading coefficients, so opposite signs there add a half
    // turn. A zero numerator has no sign and adds nothing.
    const double lead = num[0] == 0.0 ? 0.0 : (num[0] > 0) == (den[0] > 0) ? 0.0 : std::numbers::pi;
    FrequencyResponse r;
    for (long i = 0; i < freq.cols; ++i) {
        const double w = freq.values[i];
        const Complex x = ts == 0 ? Complex(0.0, w) : std::polar(1.0, w * ts);
        const Complex d = Horner(den, x);
        if (d == 0.0) return KINEMATH_NUMERICAL_FAILURE;
        // Rounding can leave the denominator's value slightly off 0 at a pole, so the computed
        // roots are compared as well.
        for (const Complex& root : denRoots)
            if (x - root == 0.0) return KINEMATH_NUMERICAL_FAILURE;
        const double gain = std::abs(Horner(num, x)) / std::abs(d);
        if (!std::isfinite(gain)) return KINEMATH_NUMERICAL_FAILURE;
        double angle = lead;
        for (const Complex& root : numRoots) angle += FactorAngle(root, w, ts);
        for (const Complex& root : denRoots) angle -= FactorAngle(root, w, ts);
        r.gainDb.push_back(20.0 * std::log10(gain));
        r.phaseDeg.push_back(angle * kTransferFunctionDegPerRad);
        r.freq.push_back(w);
    }
    if (!r.phaseDeg.empty()) {
        // One shift for the whole curve brings the first phase into the principal range and keeps
        // the curve continuous. A first phase of -270 degrees moves to 90, and every later point
        // rises by 360 too.
        const double shift = PrincipalDegrees(r.phaseDeg[0]) - r.phaseDeg[0];
        for (double& p : r.phaseDeg) p += shift;
    }
    // The result is handed over only after every point has succeeded, so a failure leaves the
    // caller's response untouched.
    out = std::move(r);
    return KINEMATH_OK;
}

std::int32_t ViewResponse(const double* gain, const double* phase, const double* freq, ResponseView& view) {
    for (auto [p, v] : {std::pair{gain, &view.gain}, std::pair{phase, &view.phase}, std::pair{freq, &view.freq}}) {
        if (const auto s = ViewMatrix(p, kBodeMaxPoints, *v)) return s;
        if (v->rows != 1) return KINEMATH_BAD_ARRAY;
    }
    const long n = view.freq.cols;
    if (view.gain.cols != n || view.phase.cols != n) return KINEMATH_SHAPE_MISMATCH;
    // Any non-finite element is reported as out of range, whatever status CheckFinite itself
    // returned.
    if (CheckFinite(view.gain.values, n) || CheckFinite(view.phase.values, n) || CheckFinite(view.freq.values, n))
        return KINEMATH_OUT_OF_RANGE;
    return KINEMATH_OK;
}

std::int32_t CheckSameFrequencies(const ResponseView& a, const ResponseView& b) {
    if (a.freq.cols != b.freq.cols) return KINEMATH_SHAPE_MISMATCH;
    for (long i = 0; i < a.freq.cols; ++i) {
        const double x = a.freq.values[i], y = b.freq.values[i];
        // The tolerance is relative: at 1000 rad/s the two may differ by 1e-6. Two zeros match,
        // since the comparison is strict.
        if (std::abs(x - y) > 1e-9 * std::max(std::abs(x), std::abs(y))) return KINEMATH_SHAPE_MISMATCH;
    }
    return KINEMATH_OK;
}

FrequencyResponse SeriesResponse(const ResponseView& g1, const ResponseView& g2) {
    const long n = g1.freq.cols;
    std::vector<double> phase2(g2.phase.values, g2.phase.values + n);
    // Only the second phase is unwrapped, in a copy, so that its jumps of 360 degrees don't reach
    // the sum. The first keeps the branch it came with.
    UnwrapPhases(phase2);
    FrequencyResponse r;
    r.freq.assign(g1.freq.values, g1.freq.values + n);
    for (long i = 0; i < n; ++i) {
        r.gainDb.push_back(g1.gain.values[i] + g2.gain.values[i]);
        r.phaseDeg.push_back(g1.phase.values[i] + phase2[static_cast<std::size_t>(i)]);
    }
    return r;
}

FrequencyResponse FeedbackResponse(const ResponseView& g1, const ResponseView& g2, int sign) {
    const long n = g1.freq.cols;
    std::vector<Complex> h;
    for (long i = 0; i < n; ++i) {
        const Complex a = ComplexAt(g1, i);
        // A sign of -1 gives negative feedback, a / (1 + a b), and +1 gives positive feedback.
        // With a = b = 1 and sign -1 the result is 0.5.
        h.push_back(a / (1.0 - static_cast<double>(sign) * a * ComplexAt(g2, i)));
    }
    return ResponseOf(h, {g1.freq.values, static_cast<std::size_t>(n)});
}

// Walks the segments between neighbouring points and interpolates each crossing, keeping for
// either margin the one smallest in magnitude with its sign. When no crossing is found, the output
// is a default-constructed Margin.
void StabilityMargins(const ResponseView& loop, Margin& gainMargin, Margin& phaseMargin) {
    const long n = loop.freq.cols;
    const double* g = loop.gain.values;
    const double* p = loop.phase.values;
    const double* f = loop.freq.values;
    Margin gm, pm;
    bool gmFound = false, pmFound = false;
    // Keeps the margin nearest to zero.
    const auto take = [](Margin& best, bool& found, double freq, double margin) {
        if (!found || std::abs(margin) < std::abs(best.margin)) best = {freq, margin};
        found = true;
    };
    // The point at fraction t between points i and i + 1, in log frequency.
    const auto freqAt = [&](long i, double t) {
        return std::exp(std::log(f[i]) + t * (std::log(f[i + 1]) - std::log(f[i])));
    };
    for (long i = 0; i + 1 < n; ++i) {
        // Phase crossovers: every odd multiple of 180 degrees from one point to the next.
        const double lo = std::min(p[i], p[i + 1]), hi = std::max(p[i], p[i + 1]);
        // A phase going from -170 to -190 degrees starts at k = -1, so c = -180 and t = 0.5. A
        // long segment may pass several such levels, and each is taken.
        for (double k = std::ceil((lo - 180.0) / 360.0); 360.0 * k + 180.0 <= hi; k += 1) {
            const double c = 360.0 * k + 180.0;
            const double t = p[i + 1] == p[i] ? 0.0 : (c - p[i]) / (p[i + 1] - p[i]);
            if (i > 0 && t == 0.0) continue;  // found as the end of the previous segment
            // The margin is the negated gain at the crossing: -8 dB there leaves a margin of 8 dB.
            take(gm, gmFound, freqAt(i, t), -(g[i] + t * (g[i + 1] - g[i])));
        }
        // Gain crossovers: 0 dB from one point to the next.
        if ((g[i] <= 0.0 && g[i + 1] >= 0.0) || (g[i] >= 0.0 && g[i + 1] <= 0.0)) {
            // Two neighbouring points both at 0 dB would divide by zero, so the crossing is put at
            // the first of them.
            const double t = g[i + 1] == g[i] ? 0.0 : -g[i] / (g[i + 1] - g[i]);
            // A crossing exactly on a point was already taken as the end of the segment before,
            // except at the very first point. A phase of -135 degrees gives a margin of 45.
            if (!(i > 0 && t == 0.0))
                take(pm, pmFound, freqAt(i, t), PrincipalDegrees(p[i] + t * (p[i + 1] - p[i]) + 180.0));
        }
    }
    gainMargin = gm;
    phaseMargin = pm;
}

}  // namespace kinemath
