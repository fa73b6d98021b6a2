#include "outside/kinemath/machine_analyzer.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <unsupported/Eigen/NonLinearOptimization>
#include <unsupported/Eigen/NumericalDiff>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/fft.h"
#include "outside/kinemath/kinemath.h"

namespace kinemath {

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMachineAnalyzerTwoPi = 2.0 * kPi;
constexpr double kDeg = 180.0 / kPi;
// Bands of the stages on the output axis (Hz): stage 3 below 20 Hz, stage 2 up to 250 Hz, stage 1
// above.
constexpr double kStage3TopHz = 20.0;
constexpr double kStage2TopHz = 250.0;
constexpr double kInertiaBandTopHz = 5.0;
// The rigid-body inertia comes from the band between these: above the lowest few hertz, where a
// machine's Coulomb friction reverses with the speed and outweighs the excitation's slow lines
// (the analyzer must keep the motor within its stroke, so those lines carry little torque), and
// within the slowest stage's band.
constexpr double kInertiaBandLowHz = 5.0;
constexpr double kMarkerTopHz = 2000.0;
constexpr double kMarkerThresholdDb = 3.0;
// A peak of the model's pairs is the highest of r within this factor of its frequency.
constexpr double kPeakNeighbourhood = 1.25;
constexpr double kMinTorqueDeviation = 1e-9;
constexpr double kMinMeanCoherence = 0.5;
constexpr long kFirstUsableLine = 2;

// A line of the record whose torque carries less than this share of the strongest line's power
// is not excited: its ratio would be the machine's noise and friction, not its response.
constexpr double kExcitedLineShare = 1e-6;

// One stage's estimate on the record's excited lines: frequency (Hz), response corrected for the
// hold and the averaging, gain (dB), phase unwrapped along the lines (degrees), coherence.
struct StageEstimate {
    std::vector<double> hz, gainDb, phaseDeg, coherence;
    std::vector<std::complex<double>> h;

    // Gain and phase at f (Hz), linear in log f between the neighbouring lines; beyond the lines
    // the nearest two lines' trend.
    void At(double f, double& gain, double& phase) const {
        const long last = static_cast<long>(hz.size()) - 1;
        if (last <= 0) {
            gain = last == 0 ? gainDb[0] : 0.0;
            phase = last == 0 ? phaseDeg[0] : 0.0;
            return;
        }
        const long upper = static_cast<long>(std::upper_bound(hz.begin(), hz.end(), f) - hz.begin());
        const long k = std::clamp(upper - 1, 0L, last - 1);
        const double u = (std::log(f) - std::log(hz[k])) / (std::log(hz[k + 1]) - std::log(hz[k]));
        const double uc = std::max(u, 0.0);  // above the last line: the last two lines' trend
        gain = gainDb[k] + uc * (gainDb[k + 1] - gainDb[k]);
        phase = phaseDeg[k] + uc * (phaseDeg[k + 1] - phaseDeg[k]);
    }
    double MeanCoherence(double loHz, double hiHz) const {
        double sum = 0;
        long count = 0;
        for (std::size_t k = 0; k < hz.size(); ++k)
            if (hz[k] >= loHz && hz[k] <= hiHz) {
                sum += coherence[k];
                ++count;
            }
        return count ? sum / count : 1.0;
    }
};

double Sinc(double x) { return x == 0 ? 1.0 : std::sin(x) / x; }

// The response of a stage. The analyzer's excitation repeats with the record, so the record holds
// whole periods of every excited line: the transform of the whole record, without a window, has
// no leakage, and the ratio of speed to torque at each excited line is the machine's response at
// that frequency alone. (A window over parts of the record would mix each line with its
// neighbours, which near a resonance or anti-resonance, or at the low edge of a band where the
// excitation's lines change their level, misplaces gain and phase by several dB and tens of
// degrees.) The coherence of each line comes from the record's two halves: the line's ratio in
// each half against their sum, 1 when both halves agree.
StageEstimate EstimateStage(const StageSeries& s) {
    const long m = s.torque.cols;
    double mean = 0, speedMean = 0;
    for (long i = 0; i < m; ++i) {
        mean += s.torque.values[i];
        speedMean += s.speed.values[i];
    }
    mean /= m;
    speedMean /= m;
    RealTransform ft(m), fv(m);
    for (long i = 0; i < m; ++i) {
        ft.Input()[i] = s.torque.values[i] - mean;
        fv.Input()[i] = s.speed.values[i] - speedMean;
    }
    ft.Run();
    fv.Run();
    const long lines = m / 2;
    double strongest = 0;
    for (long k = 1; k < lines; ++k) strongest = std::max(strongest, std::norm(ft.Lines()[k]));
    // The halves: a line k of the record is line k / 2 of a half when k is even; an odd line has
    // no whole periods in a half, and its coherence is taken as its neighbours'.
    const long half = m / 2;
    RealTransform ht(half), hv(half);
    std::vector<std::complex<double>> halfT[2], halfV[2];
    for (int part = 0; part < 2; ++part) {
        for (long i = 0; i < half; ++i) {
            ht.Input()[i] = s.torque.values[part * half + i] - mean;
            hv.Input()[i] = s.speed.values[part * half + i] - speedMean;
        }
        ht.Run();
        hv.Run();
        halfT[part].assign(ht.Lines(), ht.Lines() + half / 2 + 1);
        halfV[part].assign(hv.Lines(), hv.Lines() + half / 2 + 1);
    }
    const auto halfCoherence = [&](long j) {
        std::complex<double> sxy = 0;
        double sxx = 0, syy = 0;
        for (int part = 0; part < 2; ++part) {
            sxy += std::conj(halfT[part][static_cast<std::size_t>(j)]) * halfV[part][static_cast<std::size_t>(j)];
            sxx += std::norm(halfT[part][static_cast<std::size_t>(j)]);
            syy += std::norm(halfV[part][static_cast<std::size_t>(j)]);
        }
        return sxx * syy > 0 ? std::norm(sxy) / (sxx * syy) : 0.0;
    };
    StageEstimate e;
    const double lineHz = 1.0 / (static_cast<double>(m) * s.period);
    // Line 1 carries what is left of the start's slow transient; the record's top line (its
    // Nyquist frequency) has no phase.
    for (long k = kFirstUsableLine; k < lines; ++k) {
        const std::complex<double> x = ft.Lines()[k], y = fv.Lines()[k];
        if (!(std::norm(x) > kExcitedLineShare * strongest)) continue;
        const double f = k * lineHz;
        const double loss = Sinc(kPi * f * s.period);  // sin(w T / 2) / (w T / 2)
        const std::complex<double> h = y / x / (loss * loss);
        const long j = std::clamp(k / 2, 1L, half / 2 - 1);
        e.hz.push_back(f);
        e.h.push_back(h);
        e.coherence.push_back(k % 2 == 0 ? halfCoherence(j) : std::min(halfCoherence(j), halfCoherence(j + 1)));
        e.gainDb.push_back(20.0 * std::log10(std::max(std::abs(h), 1e-300)));
        e.phaseDeg.push_back(std::arg(h) * kDeg);
    }
    UnwrapPhases(e.phaseDeg);
    return e;
}

// Whole turns (degrees) that bring `phase` nearest to `reference`.
double TurnsTowards(double reference, double phase) { return 360.0 * std::round((reference - phase) / 360.0); }

// Refines an extremum at index i of y over x = log w by a parabola through its neighbours.
double RefinedLogW(std::span<const double> x, std::span<const double> y, long i) {
    if (i <= 0 || i + 1 >= static_cast<long>(x.size())) return x[i];
    const double x0 = x[i - 1], x1 = x[i], x2 = x[i + 1], y0 = y[i - 1], y1 = y[i], y2 = y[i + 1];
    const double d0 = (y1 - y0) / (x1 - x0), d1 = (y2 - y1) / (x2 - x1);
    const double curvature = (d1 - d0) / (x2 - x0);
    if (curvature == 0) return x1;
    const double vertex = 0.5 * (x0 + x1) - d0 / (2.0 * curvature);
    return std::clamp(vertex, x0, x2);
}

// The damping ratio of an extremum from the width of the band where r stays within 3 dB of its
// extreme value.
double WidthDamping(std::span<const double> x, std::span<const double> y, long i, bool peak) {
    const double level = peak ? y[i] - 3.0 : y[i] + 3.0;
    const auto outside = [&](long j) { return peak ? y[j] <= level : y[j] >= level; };
    const auto crossing = [&](long inner, long outer) {
        const double u = (level - y[inner]) / (y[outer] - y[inner]);
        return std::exp(x[inner] + u * (x[outer] - x[inner]));
    };
    double lo = 0, hi = 0;
    for (long j = i - 1; j >= 0; --j)
        if (outside(j)) {
            lo = crossing(j + 1, j);
            break;
        }
    for (long j = i + 1; j < static_cast<long>(x.size()); ++j)
        if (outside(j)) {
            hi = crossing(j - 1, j);
            break;
        }
    const double w0 = std::exp(x[i]);
    double width = 0;
    if (lo > 0 && hi > 0)
        width = hi - lo;
    else if (lo > 0)
        width = 2 * (w0 - lo);
    else if (hi > 0)
        width = 2 * (hi - w0);
    else
        width = 0.2 * w0;
    return std::clamp(width / (2.0 * w0), 0.002, 0.7);
}

}  // namespace

std::int32_t CheckStage(const StageSeries& s) {
    if (s.torque.rows != 1 || s.speed.rows != 1) return KINEMATH_BAD_ARRAY;
    const long m = s.torque.cols;
    if (s.speed.cols != m || m < kStageMinPoints) return KINEMATH_SHAPE_MISMATCH;
    if (CheckFinite(s.torque.values, m) || CheckFinite(s.speed.values, m)) return KINEMATH_OUT_OF_RANGE;
    double mean = 0, squares = 0;
    for (long i = 0; i < m; ++i) mean += s.torque.values[i];
    mean /= m;
    for (long i = 0; i < m; ++i) squares += (s.torque.values[i] - mean) * (s.torque.values[i] - mean);
    if (!(std::sqrt(squares / m) >= kMinTorqueDeviation)) return KINEMATH_NO_RESPONSE;
    return KINEMATH_OK;
}

double RigidBodyInertia(std::span<const std::complex<double>> g, std::span<const double> w, double fromW, double toW) {
    // Im(1 / G) = je w (1 + c w^2 + ...): the rigid body and, below the lowest anti-resonance,
    // the leading term of the coupled masses, fitted together so that the band may reach up to a
    // few tenths of the anti-resonance; with a single point, the rigid body alone.
    double s11 = 0, s13 = 0, s33 = 0, s1y = 0, s3y = 0;
    long count = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] < fromW || w[i] > toW || g[i] == 0.0) continue;
        const double y = (1.0 / g[i]).imag(), x1 = w[i], x3 = w[i] * w[i] * w[i];
        s11 += x1 * x1;
        s13 += x1 * x3;
        s33 += x3 * x3;
        s1y += x1 * y;
        s3y += x3 * y;
        ++count;
    }
    if (count == 0) return 0.0;
    const double det = s11 * s33 - s13 * s13;
    if (count < 3 || !(det > 1e-9 * s11 * s33)) return s1y / s11;
    return (s1y * s33 - s3y * s13) / det;
}

ResonanceSearch FindResonances(std::span<const double> w, std::span<const double> rDb, double loHz, double hiHz) {
    std::vector<double> x(w.size());
    for (std::size_t i = 0; i < w.size(); ++i) x[i] = std::log(w[i]);
    ResonanceSearch found;
    const long n = static_cast<long>(w.size());
    for (long i = 1; i + 1 < n; ++i) {
        const double f = w[static_cast<std::size_t>(i)] / kMachineAnalyzerTwoPi;
        if (f < loHz || f > hiHz) continue;
        const double y = rDb[i], before = rDb[i - 1], after = rDb[i + 1];
        const bool peak = y > before && y >= after && y >= kMarkerThresholdDb;
        const bool dip = y < before && y <= after && y <= -kMarkerThresholdDb;
        if (!peak && !dip) continue;
        Extremum e;
        e.index = i;
        e.w = std::exp(RefinedLogW(x, rDb, i));
        e.r = y;
        e.zeta = WidthDamping(x, rDb, i, peak);
        (peak ? found.peaks : found.dips).push_back(e);
    }
    return found;
}

namespace {

// The band (Hz) each stage serves on the output axis: stage 1, 2, 3.
constexpr double kStageBands[3][2] = {{kStage2TopHz, kAnalyzerHighHz}, {kStage3TopHz, kStage2TopHz}, {0, kStage3TopHz}};

bool RespondsOverBand(const StageEstimate& e, int stage) {
    return e.MeanCoherence(kStageBands[stage][0], kStageBands[stage][1]) >= kMinMeanCoherence;
}

}  // namespace

// The aliases of a stage's excitation. A torque held over each period carries, besides each
// line f, its images f + k / T; the machine answers them too, and the speed averaged over each
// period folds them back onto f: the stage measures sum over k of G(f + k / T) sinc^2(pi (f + k /
// T) T), not G(f) sinc^2(pi f T) alone. Where G(f) is small against its images (around an
// anti-resonance of a slow stage) that sum is off by dB and tens of degrees; the images lie in the
// band of the faster stage `fine`, which gives G there (beyond its top its last line's rigid-body
// slope), and their share is taken off.
void RemoveAliases(StageEstimate& e, double period, const StageEstimate& fine) {
    if (e.hz.empty() || fine.hz.size() < 2) return;
    constexpr int kImages = 8;
    const double top = fine.hz.back(), rate = 1.0 / period;
    for (std::size_t i = 0; i < e.hz.size(); ++i) {
        const double f = e.hz[i];
        const double s0 = Sinc(kPi * f * period) * Sinc(kPi * f * period);
        std::complex<double> images = 0;
        for (int k = -kImages; k <= kImages; ++k) {
            if (k == 0) continue;
            const double fk = f + k * rate, a = std::abs(fk);
            if (a < fine.hz.front()) continue;
            double gain = 0, phase = 0;
            fine.At(std::min(a, top), gain, phase);
            if (a > top) gain -= 20.0 * std::log10(a / top);
            std::complex<double> g = ComplexOf(gain, phase);
            if (fk < 0) g = std::conj(g);
            images += g * (Sinc(kPi * fk * period) * Sinc(kPi * fk * period));
        }
        e.h[i] -= images / s0;
        e.gainDb[i] = 20.0 * std::log10(std::max(std::abs(e.h[i]), 1e-300));
        e.phaseDeg[i] = std::arg(e.h[i]) * kDeg;
    }
    UnwrapPhases(e.phaseDeg);
}

// The line of the slowest stage that sets the phase's turn: its lowest line from the inertia band
// up, where the excitation outweighs the friction (the stage's size when it has none there).
std::size_t AnchorLine(const StageEstimate& e) {
    return static_cast<std::size_t>(std::lower_bound(e.hz.begin(), e.hz.end(), kInertiaBandLowHz) - e.hz.begin());
}

// Below the inertia band the friction's reversals, not the machine, decide the slow lines' phase,
// which may turn by any amount from one line to the next: unwrapped line to line, they could leave
// a whole turn in every line above them, and one machine measured twice would come out a turn
// apart. Each of those lines takes the branch nearest the anchor line's phase instead.
void AnchorFrictionLines(StageEstimate& e) {
    const std::size_t anchor = AnchorLine(e);
    if (anchor >= e.hz.size()) return;
    const double reference = e.phaseDeg[anchor];
    for (std::size_t k = 0; k < anchor; ++k)
        e.phaseDeg[k] = reference + std::remainder(e.phaseDeg[k] - reference, 360.0);
}

std::int32_t CheckStageResponse(const StageSeries& s, int stage) {
    return RespondsOverBand(EstimateStage(s), stage) ? KINEMATH_OK : KINEMATH_NO_RESPONSE;
}

std::int32_t AnalyzerResponse(const StageSeries stages[3], long n, AnalyzerResult& out) {
    StageEstimate est[3];
    for (int s = 0; s < 3; ++s) est[s] = EstimateStage(stages[s]);
    // Each stage must show a response over its band.
    for (int s = 0; s < 3; ++s)
        if (!RespondsOverBand(est[s], s)) return KINEMATH_NO_RESPONSE;
    // The slower stages' aliases, from the faster stage's lines.
    RemoveAliases(est[1], stages[1].period, est[0]);
    RemoveAliases(est[2], stages[2].period, est[1]);
    AnchorFrictionLines(est[2]);

    // The stages' phase branches joined at the band edges.
    double g = 0, p3 = 0, p2 = 0, p1 = 0;
    est[2].At(kStage3TopHz, g, p3);
    est[1].At(kStage3TopHz, g, p2);
    const double shift2 = TurnsTowards(p3, p2);
    est[1].At(kStage2TopHz, g, p2);
    est[0].At(kStage2TopHz, g, p1);
    const double shift1 = TurnsTowards(p2 + shift2, p1);

    FrequencyResponse r;
    const double lowest = est[2].hz.front();
    for (long k = 0; k < n; ++k) {
        double f = kAnalyzerLowHz * std::pow(kAnalyzerHighHz / kAnalyzerLowHz, static_cast<double>(k) / (n - 1));
        if (k == 0) f = kAnalyzerLowHz;
        if (k == n - 1) f = kAnalyzerHighHz;
        double gain = 0, phase = 0;
        if (f < lowest) {
            // Below the lowest usable line: a rigid body's slope, the phase held.
            est[2].At(lowest, gain, phase);
            gain += 20.0 * std::log10(lowest / f);
        } else if (f < kStage3TopHz) {
            est[2].At(f, gain, phase);
        } else if (f < kStage2TopHz) {
            est[1].At(f, gain, phase);
            phase += shift2;
        } else {
            est[0].At(f, gain, phase);
            phase += shift1;
        }
        r.gainDb.push_back(gain);
        r.phaseDeg.push_back(phase);
        r.freq.push_back(kMachineAnalyzerTwoPi * f);
    }
    // The whole phase's turn: the anchor line's phase in (-180, 180] (without one, the first
    // point's).
    const std::size_t anchor = AnchorLine(est[2]);
    const double reference = anchor < est[2].hz.size() ? est[2].phaseDeg[anchor] : r.phaseDeg.front();
    double turns = TurnsTowards(0.0, reference);
    if (reference + turns <= -180.0) turns += 360.0;
    for (double& p : r.phaseDeg) p += turns;

    // Markers from r(w) = |G| je w, je the rigid body of stage 3's lines up to 5 Hz.
    out.wp1 = out.wz1 = 0;
    const double je = RigidBodyInertia(
        est[2].h,
        [&] {
            std::vector<double> w;
            for (double f : est[2].hz) w.push_back(kMachineAnalyzerTwoPi * f);
            return w;
        }(),
        kMachineAnalyzerTwoPi * kInertiaBandLowHz, kMachineAnalyzerTwoPi * kStage3TopHz);
    if (je > 0) {
        std::vector<double> rDb(static_cast<std::size_t>(n));
        for (long k = 0; k < n; ++k)
            rDb[static_cast<std::size_t>(k)] =
                r.gainDb[static_cast<std::size_t>(k)] + 20.0 * std::log10(je * r.freq[static_cast<std::size_t>(k)]);
        const ResonanceSearch found = FindResonances(r.freq, rDb, kInertiaBandTopHz, kMarkerTopHz);
        const Extremum* top = nullptr;
        for (const Extremum& e : found.peaks)
            if (!top || e.r > top->r) top = &e;
        if (top) {
            out.wp1 = top->w;
            const Extremum* deepest = nullptr;
            for (const Extremum& e : found.dips)
                if (e.index < top->index && (!deepest || e.r < deepest->r)) deepest = &e;
            if (deepest) out.wz1 = deepest->w;
        }
    }
    out.response = std::move(r);
    return KINEMATH_OK;
}

namespace {

// The highest current-loop corner the fit takes (rad/s): a hundred times the top of the fitted
// band, where the lag changes the fitted band's phase by less than 0.6 degrees. A machine measured
// without a visible lag would otherwise drive the corner without bound, and the sampled model's
// matrix exponential loses its accuracy once the corner times the period reaches the millions.
constexpr double kMaxLagCorner = 100.0 * kMachineAnalyzerTwoPi * kMarkerTopHz;

// The machine model's parameters, as logarithms so that they stay positive (the current-loop
// corner through a logistic map below its highest value).
struct ModelShape {
    int pairs = 0;
    bool fitInertia = true;
    double fixedInertia = 0;
    int Count() const { return (fitInertia ? 1 : 0) + 4 * pairs + 1; }
};

struct ModelParameters {
    double je = 0, wc = 0;
    double wz[kMaxResonancePairs] = {}, wp[kMaxResonancePairs] = {}, zz[kMaxResonancePairs] = {},
           zp[kMaxResonancePairs] = {};
};

ModelParameters Unpack(const ModelShape& shape, const Eigen::VectorXd& x) {
    ModelParameters p;
    int at = 0;
    p.je = shape.fitInertia ? std::exp(x[at++]) : shape.fixedInertia;
    for (int i = 0; i < shape.pairs; ++i) {
        p.wz[i] = std::exp(x[at++]);
        p.wp[i] = std::exp(x[at++]);
        p.zz[i] = std::exp(x[at++]);
        p.zp[i] = std::exp(x[at++]);
    }
    p.wc = kMaxLagCorner / (1.0 + std::exp(-x[at++]));
    return p;
}

Eigen::VectorXd Pack(const ModelShape& shape, const ModelParameters& p) {
    Eigen::VectorXd x(shape.Count());
    int at = 0;
    if (shape.fitInertia) x[at++] = std::log(p.je);
    for (int i = 0; i < shape.pairs; ++i) {
        x[at++] = std::log(p.wz[i]);
        x[at++] = std::log(p.wp[i]);
        x[at++] = std::log(p.zz[i]);
        x[at++] = std::log(p.zp[i]);
    }
    x[at++] = -std::log(kMaxLagCorner / std::min(p.wc, 0.5 * kMaxLagCorner) - 1.0);
    return x;
}

// G(jw) of the continuous model, optionally without the current-loop lag.
std::complex<double> ModelAt(const ModelParameters& p, int pairs, double w, bool withLag = true) {
    const std::complex<double> s(0.0, w);
    std::complex<double> g = 1.0 / (p.je * s);
    for (int i = 0; i < pairs; ++i)
        g *= (p.wp[i] * p.wp[i]) / (p.wz[i] * p.wz[i]) * (s * s + 2.0 * p.zz[i] * p.wz[i] * s + p.wz[i] * p.wz[i]) /
             (s * s + 2.0 * p.zp[i] * p.wp[i] * s + p.wp[i] * p.wp[i]);
    if (withLag) g *= p.wc / (s + p.wc);
    return g;
}

// The residuals of the fit: gain (dB) and phase (degrees / 10) against the measurement.
struct FitFunctor {
    using Scalar = double;
    enum { InputsAtCompileTime = Eigen::Dynamic, ValuesAtCompileTime = Eigen::Dynamic };
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;

    ModelShape shape;
    std::vector<double> w;
    std::vector<std::complex<double>> measured;
    int inputs() const { return shape.Count(); }
    int values() const { return 2 * static_cast<int>(w.size()); }
    int operator()(const Eigen::VectorXd& x, Eigen::VectorXd& f) const {
        const ModelParameters p = Unpack(shape, x);
        for (std::size_t i = 0; i < w.size(); ++i) {
            const std::complex<double> ratio = ModelAt(p, shape.pairs, w[i]) / measured[i];
            const double a = std::abs(ratio);
            f[static_cast<long>(2 * i)] = 20.0 * std::log10(a > 0 && std::isfinite(a) ? a : 1e-300);
            f[static_cast<long>(2 * i + 1)] = std::arg(ratio) * kDeg / 10.0;
        }
        return 0;
    }
};

// The continuous model as state space: the current-loop lag, the pairs, the rigid body in series.
StateSpace Realise(const ModelParameters& p, int pairs) {
    StateSpace s;
    s.A = Eigen::MatrixXd::Constant(1, 1, -p.wc);
    s.B = Eigen::VectorXd::Constant(1, p.wc);
    s.C = Eigen::RowVectorXd::Constant(1, 1.0);
    s.D = 0;
    for (int i = 0; i < pairs; ++i) {
        const double k = (p.wp[i] * p.wp[i]) / (p.wz[i] * p.wz[i]);
        StateSpace q;
        q.A.resize(2, 2);
        q.A << 0, 1, -p.wp[i] * p.wp[i], -2 * p.zp[i] * p.wp[i];
        q.B = Eigen::Vector2d(0, 1);
        q.C.resize(2);
        q.C << k * (p.wz[i] * p.wz[i] - p.wp[i] * p.wp[i]), k * (2 * p.zz[i] * p.wz[i] - 2 * p.zp[i] * p.wp[i]);
        q.D = k;
        s = Series(s, q);
    }
    StateSpace rigid;
    rigid.A = Eigen::MatrixXd::Zero(1, 1);
    rigid.B = Eigen::VectorXd::Constant(1, 1.0 / p.je);
    rigid.C = Eigen::RowVectorXd::Constant(1, 1.0);
    rigid.D = 0;
    return Series(s, rigid);
}

}  // namespace

std::int32_t IdentifyMachineModel(std::span<const double> gainDb, std::span<const double> phaseDeg,
                                  std::span<const double> w, double ts, double fixedInertia, IdentifiedModel& out) {
    const std::size_t n = w.size();
    std::vector<std::complex<double>> g(n);
    for (std::size_t i = 0; i < n; ++i) g[i] = ComplexOf(gainDb[i], phaseDeg[i]);
    bool lowBand = false;
    for (double wi : w) lowBand |= wi < kMachineAnalyzerTwoPi * kInertiaBandTopHz;
    if (!lowBand) return KINEMATH_NO_RESPONSE;
    const double jeLow =
        RigidBodyInertia(g, w, kMachineAnalyzerTwoPi * kInertiaBandLowHz, kMachineAnalyzerTwoPi * kStage3TopHz);
    if (!(jeLow > 0)) return KINEMATH_NO_RESPONSE;

    ModelShape shape;
    shape.fitInertia = !(fixedInertia > 0);
    shape.fixedInertia = fixedInertia;
    ModelParameters start;
    start.je = shape.fitInertia ? jeLow : fixedInertia;

    // The pairs: the highest peaks of r(w), each with the deepest dip below it.
    std::vector<double> rDb(n);
    for (std::size_t i = 0; i < n; ++i) rDb[i] = gainDb[i] + 20.0 * std::log10(jeLow * w[i]);
    const ResonanceSearch found = FindResonances(w, rDb, kInertiaBandTopHz, kMarkerTopHz);
    // A pair needs a peak that stands out of its surroundings: above the resonance r stays above 0 dB
    // (the motor's inertia alone), and a machine with friction answers with ripples there that
    // are local maxima without being resonances.
    std::vector<Extremum> peaks;
    for (const Extremum& p : found.peaks) {
        double lowest = p.r;
        bool highest = true;
        for (std::size_t i = 0; i < n; ++i) {
            if (w[i] < p.w / kPeakNeighbourhood || w[i] > p.w * kPeakNeighbourhood) continue;
            lowest = std::min(lowest, rDb[i]);
            highest = highest && rDb[i] <= p.r;
        }
        if (highest && p.r - lowest >= kMarkerThresholdDb) peaks.push_back(p);
    }
    std::sort(peaks.begin(), peaks.end(), [](const Extremum& a, const Extremum& b) { return a.r > b.r; });
    if (peaks.size() > kMaxResonancePairs) peaks.resize(kMaxResonancePairs);
    std::sort(peaks.begin(), peaks.end(), [](const Extremum& a, const Extremum& b) { return a.w < b.w; });
    double below = kMachineAnalyzerTwoPi * kInertiaBandTopHz;
    for (const Extremum& peak : peaks) {
        const Extremum* dip = nullptr;
        for (const Extremum& d : found.dips)
            if (d.w > below && d.w < peak.w && (!dip || d.r < dip->r)) dip = &d;
        const int i = shape.pairs++;
        start.wp[i] = peak.w;
        start.zp[i] = peak.zeta;
        start.wz[i] = dip ? dip->w : peak.w / std::pow(10.0, peak.r / 40.0);
        start.zz[i] = dip ? dip->zeta : peak.zeta;
        below = peak.w;
    }

    // The current-loop lag from the phase above 1 kHz that the rest of the model leaves.
    std::vector<double> estimates;
    for (std::size_t i = 0; i < n; ++i) {
        if (w[i] < kMachineAnalyzerTwoPi * 1000.0 || w[i] > kMachineAnalyzerTwoPi * kMarkerTopHz) continue;
        const double rest = std::arg(g[i] / ModelAt(start, shape.pairs, w[i], false)) * kDeg;
        if (rest < -0.5 && rest > -85.0) estimates.push_back(w[i] / std::tan(-rest / kDeg));
    }
    if (estimates.empty()) {
        start.wc = kMachineAnalyzerTwoPi * 20000.0;
    } else {
        std::nth_element(estimates.begin(), estimates.begin() + estimates.size() / 2, estimates.end());
        start.wc = estimates[estimates.size() / 2];
    }

    // All parameters refined together on gain and phase from the inertia band up to 2000 Hz: below
    // it a machine with friction does not answer as a linear one.
    FitFunctor fit;
    fit.shape = shape;
    for (std::size_t i = 0; i < n; ++i)
        if (w[i] >= kMachineAnalyzerTwoPi * kInertiaBandLowHz && w[i] <= kMachineAnalyzerTwoPi * kMarkerTopHz) {
            fit.w.push_back(w[i]);
            fit.measured.push_back(g[i]);
        }
    if (fit.values() < fit.inputs()) return KINEMATH_NO_RESPONSE;
    Eigen::VectorXd x = Pack(shape, start);
    Eigen::NumericalDiff<FitFunctor> diff(fit);
    Eigen::LevenbergMarquardt<Eigen::NumericalDiff<FitFunctor>> lm(diff);
    lm.parameters.maxfev = 4000;
    const auto status = lm.minimize(x);
    using Lm = Eigen::LevenbergMarquardtSpace::Status;
    if (status == Lm::ImproperInputParameters || status == Lm::TooManyFunctionEvaluation || !x.allFinite())
        return KINEMATH_NUMERICAL_FAILURE;
    const ModelParameters p = Unpack(shape, x);

    // The sampled model: the torque held over each period, the speed taken at the middle of it, so
    // that the model has no half-period delay against the measured response (whose hold and
    // averaging are corrected) and loses only sin(w ts / 2) / (w ts / 2) of its gain.
    const StateSpace continuous = Realise(p, shape.pairs);
    if (!continuous.A.allFinite() || !continuous.B.allFinite() || !continuous.C.allFinite() ||
        !std::isfinite(continuous.D))
        return KINEMATH_NUMERICAL_FAILURE;
    IdentifiedModel m;
    m.discrete = HeldInputMidPeriodOutput(Balanced(continuous), ts);
    if (!m.discrete.A.allFinite() || !m.discrete.B.allFinite() || !m.discrete.C.allFinite() ||
        !std::isfinite(m.discrete.D))
        return KINEMATH_NUMERICAL_FAILURE;
    m.je = p.je;

    // wmax: up from the inertia band, the last point where the sampled model stays within 3 dB and 20 degrees
    // (within the fitted band, up to 2000 Hz).
    const long order = m.discrete.Order();
    using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;
    const RowMajor a = m.discrete.A;
    const MatrixView av{a.data(), order, order}, bv{m.discrete.B.data(), order, 1}, cv{m.discrete.C.data(), 1, order};
    std::vector<double> band;
    for (double wi : w)
        if (wi >= kMachineAnalyzerTwoPi * kInertiaBandLowHz && wi <= kMachineAnalyzerTwoPi * kMarkerTopHz)
            band.push_back(wi);
    std::vector<std::complex<double>> h;
    if (StateSpaceResponse(av, bv, cv, m.discrete.D, ts, band, h) != KINEMATH_OK) return KINEMATH_NUMERICAL_FAILURE;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n && j < band.size(); ++i) {
        if (w[i] < kMachineAnalyzerTwoPi * kInertiaBandLowHz || w[i] > kMachineAnalyzerTwoPi * kMarkerTopHz) continue;
        const std::complex<double> ratio = h[j++] / g[i];
        if (std::abs(20.0 * std::log10(std::abs(ratio))) > 3.0 || std::abs(std::arg(ratio) * kDeg) > 20.0) break;
        m.wmax = w[i];
    }
    out = std::move(m);
    return KINEMATH_OK;
}

}  // namespace kinemath
