/*
 * Computes the robust compensation's two open loops and the geometry that draws them.
 * ComputeRobustOpenLoops builds polynomials from RobustResult, lets Response turn each into gain
 * and phase at AnalyzerFreq, and adds these to the measured AnalyzerGain and AnalyzerPhase. The
 * sums land in robustBode, from which curves go through RobustCurvePoints to become picture
 * points. The analyzer result and RobustResult must be filled before the computation runs.
 */
#include "tuning/robust_bode.h"

#include <algorithm>
#include <cmath>

#include "app/kinemath_binding.h"
#include "platform/text/vb_error.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_graph.h"
#include "tuning/robust_compensation.h"

namespace twr::tuning {

namespace {

constexpr std::size_t kVectorSize = kinemath::MatrixSize(1, kRobustBodePoints);

std::vector<double> RobustBodeRow(const std::vector<double>& coefficients) {
    return kinemath::Matrix(1, static_cast<long>(coefficients.size()), coefficients);
}

// The response of p at the analyzer's frequencies into gain and phase (through the work matrix).
void Response(const RobustPolynomials& p, std::vector<double>& gain, std::vector<double>& phase) {
    std::vector<double> freq(kVectorSize, 0.0);
    // bode2 overwrites the shared work matrix, so divide_freq must split it before the next
    // Response; the frequencies it returns are dropped.
    kinemath::bode2(RobustBodeWork, RobustBodeRow(p.num), RobustBodeRow(p.den), AnalyzerFreq);
    kinemath::divide_freq(RobustBodeWork, gain, phase, freq);
}

// The number of points a vector's header names, within what it holds.
long HeldPoints(const std::vector<double>& v) {
    // Element 1 is the point count, the values start at element 2. The negated comparison also
    // sends a NaN count to 0.
    if (v.size() < 2 || !(v[1] >= 1)) return 0;
    // A count of 600 in a vector of 502 elements gives 500.
    return static_cast<long>(std::min<double>(v[1], static_cast<double>(v.size() - 2)));
}

}  // namespace

// All-zero vectors have a point count of 0, by which RobustOpenLoopsComputed tells that nothing
// was computed yet.
RobustBodeState::RobustBodeState()
    : RobustOpenLoopGain(kVectorSize, 0.0),
      RobustOpenLoopPhase(kVectorSize, 0.0),
      RobustCompensatedGain(kVectorSize, 0.0),
      RobustCompensatedPhase(kVectorSize, 0.0),
      RobustBodeWork(kinemath::CombinedResponseSize(kRobustBodePoints), 0.0) {}

RobustBodeState robustBode;

void ResetRobustBode() { robustBode = {}; }

RobustPolynomials RobustLowPassPolynomials(double wlpf) { return {{0, wlpf}, {1, wlpf}}; }

RobustPolynomials RobustControllerPolynomials(double j, double vg2, double pg2, double vic) {
    if (vic == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const double a = j * vg2;
    // (s + 1000 / vic)(s + pg2) multiplied out over s^2: a = 2, vic = 20 and pg2 = 30 give 2, 160,
    // 3000.
    return {{a, a * (1000 / vic + pg2), a * 1000 * pg2 / vic}, {1, 0, 0}};
}

RobustPolynomials RobustCompensatedPolynomials(double j, double kgv, double vg2, double pg2, double vic) {
    if (vic == 0 || kgv == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const double b = j * kgv * vg2;
    // The constant term needs no further kgv: 1000 / (vic kgv) times pg2 kgv cancels it.
    return {{b, b * (1000 / vic / kgv + pg2 * kgv), b * 1000 * pg2 / vic}, {1, 0, 0}};
}

RobustPolynomials RobustFilterPolynomials(double kgv, double wl) {
    if (kgv == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    const double r2 = std::sqrt(2.0);
    return {{1 / kgv, r2 * wl / kgv, wl * wl}, {1, r2 * wl, wl * wl}};
}

void ComputeRobustOpenLoops() {
    const auto& r = RobustResult;
    const double j = AnalyzerMotorInertia / 10000;
    const double pg2 = r.robust_PG2_start, vg2 = r.robust_vg2_start, vic = r.robust_VIC_start;
    const double kgv = r.robust_kgv, wl = r.robust_WL;
    // Every polynomial first: a value that cannot be divided by leaves the last results standing.
    const RobustPolynomials lowPass = RobustLowPassPolynomials(r.robust_wlpf);
    const RobustPolynomials current = RobustControllerPolynomials(j, vg2, pg2, vic);
    const RobustPolynomials compensated = RobustCompensatedPolynomials(j, kgv, vg2, pg2, vic);
    const RobustPolynomials filter = RobustFilterPolynomials(kgv, wl);

    std::vector<double> gain(kVectorSize, 0.0), phase(kVectorSize, 0.0);
    std::vector<double> baseGain(kVectorSize, 0.0), basePhase(kVectorSize, 0.0);
    Response(lowPass, gain, phase);
    // Blocks in series add in phase and, on a logarithmic scale, in gain. Both loops share this
    // base.
    kinemath::add(baseGain, gain, AnalyzerGain);
    kinemath::add(basePhase, phase, AnalyzerPhase);

    Response(current, gain, phase);
    kinemath::add(gain, gain, baseGain);
    kinemath::add(phase, phase, basePhase);
    kinemath::copy(RobustOpenLoopGain, gain);
    kinemath::copy(RobustOpenLoopPhase, phase);

    // Holds controllers plus base, since the filter's response overwrites gain and phase next.
    std::vector<double> midGain(kVectorSize, 0.0), midPhase(kVectorSize, 0.0);
    Response(compensated, gain, phase);
    kinemath::add(midGain, gain, baseGain);
    kinemath::add(midPhase, phase, basePhase);
    Response(filter, gain, phase);
    kinemath::add(gain, gain, midGain);
    kinemath::add(phase, phase, midPhase);
    kinemath::copy(RobustCompensatedGain, gain);
    kinemath::copy(RobustCompensatedPhase, phase);
}

bool RobustOpenLoopsComputed() { return HeldPoints(RobustOpenLoopGain) > 0 && HeldPoints(RobustCompensatedGain) > 0; }

double RobustPlotY(double v, std::int32_t level, std::int32_t perDiv, double h) {
    if (perDiv == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
    // With h = 600, level = 3, perDiv = 20 and v = 20: 600 - 300 - 100 = 200, one division above
    // the 0 line at 300.
    const double y = h - (6 - level) * h / 6 - h * v / (6.0 * perDiv);
    return BoundGraphValue(y, h);
}

double RobustPlotX(double w, double width) {
    const double f = w / kBodeTwoPi;
    // At 0.1 Hz the logarithm is 0 and so is x; lower frequencies give a negative x, which
    // BoundGraphValue limits.
    const double x = f != 0 ? width * std::log(10 * f) / std::log(10 * BodeFreqMax) : 0.0;
    return BoundGraphValue(x, width);
}

std::vector<graph::SurfacePoint> RobustCurvePoints(const std::vector<double>& curve, std::int32_t level,
                                                   std::int32_t perDiv, double h, double width) {
    // The smallest count wins, so no index passes the end of either vector; a curve never computed
    // gives an empty list.
    const long n = std::min<long>({static_cast<long>(std::max<int>(AnalyzerPointCount, 0)), HeldPoints(curve),
                                   HeldPoints(AnalyzerFreq), kRobustBodePoints});
    std::vector<graph::SurfacePoint> points;
    points.reserve(static_cast<std::size_t>(std::max<long>(n, 0)));
    for (long k = 0; k < n; ++k) {
        const auto at = static_cast<std::size_t>(k + 2);
        const double y = RobustPlotY(curve[at], level, perDiv, h);
        const double x = RobustPlotX(AnalyzerFreq[at], width);
        points.push_back({static_cast<std::int32_t>(std::nearbyint(x)), static_cast<std::int32_t>(std::nearbyint(y))});
    }
    return points;
}

void RobustKeyCaptureNumeric(int& keyAscii) {
    if ((keyAscii < '0' || keyAscii > '9') && keyAscii != 8 && keyAscii != 13) keyAscii = 0;
}

bool RobustAscchk(const std::string& text) {
    // all_of is true for an empty range, hence the separate test. A sign, blank or decimal point
    // is refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

namespace {

// The number of a digit text, capped where it passes 200.
long DigitValue(const std::string& text) {
    // Expects digits only. Stopping past 200 keeps a long text from overflowing: "99999" ends as
    // 201 at its third digit.
    long v = 0;
    for (char c : text) {
        v = v * 10 + (c - '0');
        if (v > 200) return 201;
    }
    return v;
}

}  // namespace

RobustDivisionCheck RobustCheckDivision(const std::string& text, const std::string& lastText) {
    if (!RobustAscchk(text)) return {false, lastText};
    const long v = DigitValue(text);
    if (v > 200) return {true, "200"};
    if (v <= 1) return {true, "1"};
    return {true, text};
}

// An empty text with lastText "50" gives 50; with both unusable, a current of 300 gives 200.
std::int32_t RobustDivisionValue(const std::string& text, const std::string& lastText, std::int32_t current) {
    const std::string& use = RobustAscchk(text) ? text : lastText;
    if (!RobustAscchk(use)) return std::clamp<std::int32_t>(current, 1, 200);
    return static_cast<std::int32_t>(std::clamp<long>(DigitValue(use), 1, 200));
}

}  // namespace twr::tuning
