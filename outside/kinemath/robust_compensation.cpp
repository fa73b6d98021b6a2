/*
 * Picks the speed-gain multiplier and filter bandwidth for a measured machine by exhaustive
 * search, and turns a chosen pair into filter constants. RobustCompensation estimates the load
 * ratio from the low-frequency points, then for each candidate derives a bandwidth, builds the
 * compensated loop once and tests it at three plant gains. The test relies on StabilityMargins,
 * called first on the whole response and then on the part above the first gain crossover. Input
 * must have passed CheckRobustInput beforehand, because the logarithms and divisions here depend
 * on its ranges.
 */
#include "outside/kinemath/robust_compensation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/machine_analyzer.h"
#include "outside/kinemath/transfer_function.h"

namespace kinemath {

namespace {

constexpr double kRobustCompensationDegPerRad = 180.0 / std::numbers::pi;

bool RobustCompensationFinite(double v) { return std::isfinite(v); }

// A view of three rows of `n` values for StabilityMargins.
ResponseView ViewOf(const double* gain, const double* phase, const double* freq, long n) {
    ResponseView v;
    v.gain = {gain, 1, n};
    v.phase = {phase, 1, n};
    v.freq = {freq, 1, n};
    return v;
}

}  // namespace

// pg2 may be 0, which only removes the position term, but the other scalars end up in a divisor or
// a logarithm and must be above 0. Frequencies must rise strictly, so a duplicate point is refused
// too.
std::int32_t CheckRobustInput(const RobustInput& in) {
    const std::size_t n = in.freq.size();
    if (n == 0 || in.gainDb.size() != n || in.phaseDeg.size() != n) return KINEMATH_OUT_OF_RANGE;
    const double scalars[] = {in.pg2, in.vg2, in.vicMs, in.j, in.dKm, in.wlpf};
    for (double v : scalars)
        if (!RobustCompensationFinite(v)) return KINEMATH_OUT_OF_RANGE;
    if (in.pg2 < 0 || !(in.vg2 > 0) || !(in.vicMs > 0) || !(in.j > 0) || !(in.dKm > 0) || in.dKm > 1 || !(in.wlpf > 0))
        return KINEMATH_OUT_OF_RANGE;
    for (std::size_t i = 0; i < n; ++i) {
        if (!RobustCompensationFinite(in.gainDb[i]) || !RobustCompensationFinite(in.phaseDeg[i]) ||
            !RobustCompensationFinite(in.freq[i]) || !(in.freq[i] > 0))
            return KINEMATH_OUT_OF_RANGE;
        if (i > 0 && !(in.freq[i] > in.freq[i - 1])) return KINEMATH_OUT_OF_RANGE;
    }
    return KINEMATH_OK;
}

double RobustBandwidth(double vg2, double kvg, double realRatio) {
    // With vg2 = 100, kvg = 2 and a ratio of 1 this gives about 283 rad/s. With vg2 = 5 and kvg =
    // 1 it gives about 7, which the clamp raises to 50.
    const double wl = 2.0 * std::numbers::sqrt2 * vg2 * kvg / (realRatio + 1.0);
    return std::min(kRobustWlMax, std::max(kRobustWlMin, wl));
}

FrequencyResponse CompensatedOpenLoop(const RobustInput& in, double kvg, double wl) {
    const std::size_t n = in.freq.size();
    FrequencyResponse out;
    out.gainDb.resize(n);
    out.phaseDeg.resize(n);
    out.freq.assign(in.freq.begin(), in.freq.end());
    // The controller J kvg VG2 (1 + a / s) (1 + b / s): the integral and the position terms.
    const double a = 1000.0 / (in.vicMs * kvg), b = kvg * in.pg2;
    const double gainDb = 20.0 * std::log10(in.j * kvg * in.vg2);
    const double d = std::numbers::sqrt2 * wl;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = in.freq[i];
        // Each factor's own continuous phase: the low-pass and the two terms in (-90, 0), the
        // filter's numerator and denominator in (0, 180).
        double g = in.gainDb[i] + gainDb - 10.0 * std::log10(1.0 + (w / in.wlpf) * (w / in.wlpf)) +
                   10.0 * std::log10(1.0 + (a / w) * (a / w)) + 10.0 * std::log10(1.0 + (b / w) * (b / w));
        double p = in.phaseDeg[i] -
                   kRobustCompensationDegPerRad * (std::atan(w / in.wlpf) + std::atan(a / w) + std::atan(b / w));
        // The filter passes low frequencies unchanged and tends to a gain of 1 / kvg at high ones,
        // about -6 dB for kvg = 2. At kvg = 1 numerator and denominator are equal and it has no
        // effect. Because both arguments stay within a half turn, their difference needs no
        // unwrapping.
        const std::complex<double> num(wl * wl - w * w / kvg, d * w / kvg), den(wl * wl - w * w, d * w);
        g += 20.0 * std::log10(std::abs(num) / std::abs(den));
        p += kRobustCompensationDegPerRad * (std::arg(num) - std::arg(den));
        out.gainDb[i] = g;
        out.phaseDeg[i] = p;
    }
    return out;
}

bool KeepsRobustMargins(const FrequencyResponse& loop, double factorDb) {
    const long n = loop.Points();
    // The plant factor shifts the gain alone, so the phase and frequency rows are read from the
    // loop unchanged.
    std::vector<double> g(loop.gainDb);
    for (double& v : g) v += factorDb;
    const double* p = loop.phaseDeg.data();
    const double* f = loop.freq.data();
    // The first point where the gain falls below 0 dB.
    long at = -1;
    for (long i = 0; i + 1 < n && at < 0; ++i)
        if (g[static_cast<std::size_t>(i)] >= 0.0 && g[static_cast<std::size_t>(i + 1)] < 0.0) at = i;
    if (at < 0) return false;
    Margin gm, pm;
    // A downward crossing exists at this point, so a phase margin is found. The gain margin from
    // this call is discarded, as it also covers phase crossings below the crossover.
    StabilityMargins(ViewOf(g.data(), p, f, n), gm, pm);
    if (pm.margin < kRobustPhaseMarginDeg) return false;
    // The gain margin over the loop from that crossover up: its crossover point, then the points
    // above it.
    const auto i = static_cast<std::size_t>(at);
    // The divisor is above 0 because g[i] >= 0 > g[i + 1]. Gains of 3 and -1 dB give t = 0.75. The
    // new first point has exactly 0 dB, with its phase interpolated linearly and its frequency on
    // a log scale.
    const double t = g[i] / (g[i] - g[i + 1]);
    std::vector<double> hg{0.0}, hp{p[i] + t * (p[i + 1] - p[i])},
        hf{std::exp(std::log(f[i]) + t * (std::log(f[i + 1]) - std::log(f[i])))};
    for (std::size_t k = i + 1; k < static_cast<std::size_t>(n); ++k) {
        hg.push_back(g[k]);
        hp.push_back(p[k]);
        hf.push_back(f[k]);
    }
    StabilityMargins(ViewOf(hg.data(), hp.data(), hf.data(), static_cast<long>(hf.size())), gm, pm);
    return gm.margin >= kRobustGainMarginDb;
}

std::int32_t RobustCompensation(const RobustInput& in, double& kvg, double& wl) {
    // The load ratio from the rigid-body inertia of the band.
    std::vector<std::complex<double>> g;
    std::vector<double> w;
    const double lo = servo::kTwoPi * kRobustInertiaLowHz, hi = servo::kTwoPi * kRobustInertiaHighHz;
    for (std::size_t i = 0; i < in.freq.size(); ++i) {
        if (in.freq[i] < lo || in.freq[i] > hi) continue;
        g.push_back(ComplexOf(in.gainDb[i], in.phaseDeg[i]));
        w.push_back(in.freq[i]);
    }
    if (w.size() < 3) return KINEMATH_NO_RESPONSE;
    const double je = RigidBodyInertia(g, w, lo, hi);
    if (!(je > 0) || !std::isfinite(je)) return KINEMATH_NO_RESPONSE;
    // An estimate below the motor's own inertia would give a negative ratio, so it counts as no
    // load. An estimate of three times in.j gives r = 2.
    const double r = std::max(0.0, je / in.j - 1.0);
    // The weakest, nominal and strongest plant in dB: dKm = 0.25 gives about -1.94, 0 and +1.94.
    const double factors[] = {-20.0 * std::log10(1.0 + in.dKm), 0.0, 20.0 * std::log10(1.0 + in.dKm)};
    // The search counts in whole hundredths, 1000 down to 100, so repeated subtraction of 0.01
    // builds up no rounding error.
    const int top = static_cast<int>(std::lround(kRobustKvgMax * 100)),
              bottom = static_cast<int>(std::lround(kRobustKvgMin * 100));
    // Going downwards makes the first candidate that passes the largest one, so the search can
    // stop there.
    for (int step = top; step >= bottom; --step) {
        const double k = step / 100.0, band = RobustBandwidth(in.vg2, k, r);
        const FrequencyResponse loop = CompensatedOpenLoop(in, k, band);
        bool keeps = true;
        for (double factorDb : factors) keeps = keeps && KeepsRobustMargins(loop, factorDb);
        if (keeps) {
            kvg = k;
            wl = band;
            return KINEMATH_OK;
        }
    }
    // The outputs are still set when no candidate passes, so the caller must look at the status to
    // tell this result from a kept margin.
    kvg = kRobustKvgMin;
    wl = RobustBandwidth(in.vg2, kRobustKvgMin, r);
    return KINEMATH_TARGETS_UNMET;
}

std::int32_t RobustFilterConstants(double kvg, double wl, std::span<double, 6> out) {
    // Finiteness is tested explicitly because a NaN would slip through the range comparisons,
    // which are all false for it. The upper limit for wl is wider than the search's own clamp of
    // 5000.
    if (!RobustCompensationFinite(kvg) || !RobustCompensationFinite(wl) || kvg < 1.0 || kvg > 10.0 || wl < 50.0 ||
        wl > 16000.0)
        return KINEMATH_OUT_OF_RANGE;
    const servo::CompensationConstants c = servo::CompensationFilterConstants(kvg, wl, servo::kSpeedLoopPeriod);
    out[0] = static_cast<double>(c.k1);
    out[1] = static_cast<double>(c.f1);
    out[2] = static_cast<double>(c.f2);
    out[3] = static_cast<double>(c.h1);
    out[4] = static_cast<double>(c.h2);
    out[5] = 0.0;
    return KINEMATH_OK;
}

}  // namespace kinemath
