// The robust compensation's entries through the program's binding: filt_param against the
// continuous filter and against the unrounded discrete design the test computes itself, and
// NijiOptParam on synthetic machines whose responses are known in closed form, its result checked
// with margin2 on the loop the test builds from its own polynomials through bode2.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "kinemath/servo_rules.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

namespace km = kinemath;
using Values = std::vector<double>;
using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kSqrt2 = std::numbers::sqrt2;
constexpr double kT = 1.0 / 18000.0;
constexpr double kSentinel = -77.0;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct RobustCompensationTest : test::TwrFixture {
    void TearDown() override {
        km::test::Reset();
        TwrFixture::TearDown();
    }
};

double Db(Complex v) { return 20.0 * std::log10(std::abs(v)); }

// ---- filt_param

// The discrete filter at z = e^(j w T): (k1 + h1 L(z)) / 8192, L the low-pass of cut-off term w
// and damping term d (the form the constants describe).
Complex DiscreteFilter(double k1, double h1, double w, double d, double omega) {
    const Complex zi = std::polar(1.0, -omega * kT);
    const Complex p = 1.0 + zi, m = 1.0 - zi;
    const Complex lp = w * w * p * p / (m * m + d * w * (1.0 - zi * zi) + w * w * p * p);
    return (k1 + h1 * lp) / 8192.0;
}

// The unrounded design: the bilinear transform of F(s) pre-warped at WL.
Complex UnroundedFilter(double kgv, double wl, double omega) {
    return DiscreteFilter(8192.0 / kgv, 8192.0 - 8192.0 / kgv, std::tan(wl * kT / 2), kSqrt2, omega);
}

Complex ContinuousFilter(double kgv, double wl, double omega) {
    const Complex s(0, omega);
    return (s * s / kgv + kSqrt2 * wl * s / kgv + wl * wl) / (s * s + kSqrt2 * wl * s + wl * wl);
}

struct Constants {
    double k1, f1, f2, h1, h2;
};
Constants FilterConstants(double kgv, double wl) {
    Values out(6, kSentinel);
    EXPECT_EQ(km::filt_param(kgv, wl, out), KINEMATH_OK) << kgv << " " << wl;
    EXPECT_EQ(out[5], 0.0);
    return {out[0], out[1], out[2], out[3], out[4]};
}

TEST_F(RobustCompensationTest, FilterConstantsReproduceTheFilterWithUnitGainAtRest) {
    struct Case {
        double kgv, wl;
    };
    for (const Case c : {Case{1, 50}, Case{1, 5000}, Case{10, 50}, Case{10, 5000}, Case{2.5, 1000}, Case{10, 16000}}) {
        SCOPED_TRACE(testing::Message() << "kgv " << c.kgv << ", WL " << c.wl);
        const Constants k = FilterConstants(c.kgv, c.wl);
        for (double v : {k.k1, k.f1, k.f2, k.h1, k.h2}) {
            EXPECT_EQ(v, std::floor(v));
            EXPECT_GE(v, -32768.0);
            EXPECT_LE(v, 32767.0);
        }
        if (c.wl > 5000) continue;  // beyond the tuning window's range only the words are asked for
        const double w = k.f1 / 65536.0, d = k.f2 / 8192.0;
        EXPECT_EQ(DiscreteFilter(k.k1, k.h1, w, d, 0.0), Complex(1.0, 0.0));
        EXPECT_DOUBLE_EQ(std::abs(DiscreteFilter(k.k1, k.h1, w, d, kPi / kT)), k.k1 / 8192.0);
        if (c.kgv == 1) {
            EXPECT_EQ(k.k1, 8192.0);
            EXPECT_EQ(k.h1, 0.0);
        }
        for (double hz = 0.1; hz < 9000.0; hz *= 1.05) {
            const double omega = 2 * kPi * hz;
            const Complex rounded = DiscreteFilter(k.k1, k.h1, w, d, omega);
            EXPECT_NEAR(Db(rounded), Db(UnroundedFilter(c.kgv, c.wl, omega)), 0.1) << hz << " Hz";
            if (hz <= 1000.0) {
                EXPECT_NEAR(Db(rounded), Db(ContinuousFilter(c.kgv, c.wl, omega)), 0.3) << hz << " Hz";
            }
        }
    }
}

// The difference equation the amplifier runs, on the rounded constants: a unit step settles to 1,
// and a sine at WL comes out with the gain of the form it describes.
TEST_F(RobustCompensationTest, TheDifferenceEquationRunsTheFilterOfItsConstants) {
    const Constants k = FilterConstants(2.5, 1000);
    ::kinemath::servo::CompensationFilter f;
    f.Configure(std::lround(k.k1), std::lround(k.f1), std::lround(k.f2), std::lround(k.h1));
    double y = 0;
    for (int i = 0; i < 18000; ++i) y = f.Step(1.0);
    EXPECT_NEAR(y, 1.0, 1e-9);
    EXPECT_NEAR(f.Step(1.0), 1.0, 1e-9);

    f.Reset();
    const double omega = 1000.0;
    double peak = 0;
    for (int i = 0; i < 4 * 18000; ++i) {
        const double out = f.Step(std::sin(omega * i * kT));
        if (i >= 2 * 18000) peak = std::max(peak, std::abs(out));
    }
    const double expected = std::abs(DiscreteFilter(k.k1, k.h1, k.f1 / 65536.0, k.f2 / 8192.0, omega));
    EXPECT_NEAR(peak, expected, 1e-3 * expected);
}

TEST_F(RobustCompensationTest, FilterConstantsOutsideTheirRangesAreRefusedUntouched) {
    struct Case {
        double kgv, wl;
        std::int32_t status;
    };
    for (const Case c : {Case{0.5, 1000, KINEMATH_OUT_OF_RANGE}, Case{11, 1000, KINEMATH_OUT_OF_RANGE},
                         Case{2, 0, KINEMATH_OUT_OF_RANGE}, Case{2, 17000, KINEMATH_OUT_OF_RANGE},
                         Case{kNaN, 1000, KINEMATH_OUT_OF_RANGE}}) {
        Values out(6, kSentinel);
        EXPECT_EQ(km::filt_param(c.kgv, c.wl, out), c.status) << c.kgv << " " << c.wl;
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kSentinel; }));
    }
    EXPECT_EQ(km::filt_param(2, 1000, {}), KINEMATH_BAD_ARRAY);
}

// ---- NijiOptParam

// The analyzer's axis: 500 points evenly in log frequency from 0.1 Hz to 4500 Hz, rad/s.
Values AnalyzerAxis() {
    Values w;
    for (int k = 0; k < 500; ++k) w.push_back(2 * kPi * 0.1 * std::pow(45000.0, k / 499.0));
    return w;
}

constexpr double kJ = 3.7e-5;           // motor inertia, kg m^2
constexpr double kCurrentLoop = 10000;  // the amplifier's current loop, rad/s

// A machine: total inertia je, optionally one anti-resonance / resonance pair, behind the
// current loop's lag; gain dB and continuous phase degrees from the factors' own angles.
struct Machine {
    explicit Machine(double total, double antiResonance = 0, double antiDamping = 0, double resonance = 0,
                     double damping = 0)
        : je(total), wz(antiResonance), zz(antiDamping), wp(resonance), zp(damping) {}
    double je;
    double wz, zz, wp, zp;
    Values gain, phase, freq;
    Machine& Measure(const Values& w) {
        freq = w;
        gain.clear();
        phase.clear();
        for (double x : w) {
            const Complex s(0, x);
            Complex g = 1.0 / (je * s) * kCurrentLoop / (s + kCurrentLoop);
            double p = -90.0 - std::atan(x / kCurrentLoop) * 180 / kPi;
            if (wp > 0) {
                const Complex num = s * s + 2 * zz * wz * s + wz * wz, den = s * s + 2 * zp * wp * s + wp * wp;
                g *= (wp / wz) * (wp / wz) * num / den;
                p += (std::arg(num) - std::arg(den)) * 180 / kPi;
            }
            gain.push_back(Db(g));
            phase.push_back(p);
        }
        return *this;
    }
};

struct Gains {
    double pg2 = 40, vg2 = 600, vic = 20, dKm = 0.02;
    double r = 2;  // the machine's real load ratio
    // The tuning window's low-pass rule.
    double Wlpf() const { return r >= 9 ? vg2 : vg2 * 10 / (r + 1); }
    double Wl(double kvg) const { return std::min(5000.0, std::max(50.0, 2 * kSqrt2 * vg2 * kvg / (r + 1))); }
};

struct Result {
    std::int32_t status;
    double kvg = kSentinel, wl = kSentinel;
};
Result Optimise(const Machine& m, const Gains& g, std::int32_t n = 500, double j = kJ) {
    Result r;
    r.status = km::NijiOptParam(m.gain, m.phase, m.freq, n, g.pg2, g.vg2, g.vic, j, g.dKm, r.kvg, r.wl, g.Wlpf());
    return r;
}

// The compensated loop from the polynomials of the Bode window, each through bode2: low-pass,
// the controller with the gains scaled by kgv, the filter; on the measured machine times q.
struct Loop {
    Values gain, phase, freq;
};
Loop CompensatedLoop(const Machine& m, const Gains& g, double kgv, double wl, double q) {
    const Values freq = km::Vector(m.freq);
    const double b = kJ * kgv * g.vg2;
    const Values polys[3][2] = {
        {{0, g.Wlpf()}, {1, g.Wlpf()}},
        {{b, b * (1000 / g.vic / kgv + g.pg2 * kgv), b * 1000 * g.pg2 / g.vic}, {1, 0, 0}},
        {{1 / kgv, kSqrt2 * wl / kgv, wl * wl}, {1, kSqrt2 * wl, wl * wl}},
    };
    Loop loop{m.gain, m.phase, m.freq};
    for (double& v : loop.gain) v += 20 * std::log10(q);
    for (const auto& poly : polys) {
        Values out(km::CombinedResponseSize(static_cast<long>(m.freq.size())));
        EXPECT_EQ(km::bode2(out, km::Vector(poly[0]), km::Vector(poly[1]), freq), KINEMATH_OK);
        for (std::size_t k = 0; k < m.freq.size(); ++k) {
            loop.gain[k] += km::MatrixAt(out, 0, static_cast<long>(k));
            loop.phase[k] += km::MatrixAt(out, 1, static_cast<long>(k));
        }
    }
    return loop;
}

// margin2 of a loop: the phase margin over all points, the gain margin over the points from the
// first whose gain is below 0 dB (the crossings below it are conditional stability).
struct Margins {
    double phase, gain;
};
Margins MarginsOf(const Loop& loop) {
    Values gm(4), pm(4), unused(4);
    EXPECT_EQ(km::margin2(gm, pm, km::Vector(loop.gain), km::Vector(loop.phase), km::Vector(loop.freq)), KINEMATH_OK);
    std::size_t from = 0;
    while (from < loop.gain.size() && loop.gain[from] >= 0) ++from;
    const auto tail = [&](const Values& v) { return km::Vector(std::vector(v.begin() + from, v.end())); };
    EXPECT_EQ(km::margin2(gm, unused, tail(loop.gain), tail(loop.phase), tail(loop.freq)), KINEMATH_OK);
    return {pm[3], gm[3]};
}

bool KeepsMargins(const Machine& m, const Gains& g, double kgv) {
    for (double q : {1 / (1 + g.dKm), 1.0, 1 + g.dKm}) {
        const Margins mm = MarginsOf(CompensatedLoop(m, g, kgv, g.Wl(kgv), q));
        if (mm.phase < 40 || mm.gain < 6) return false;
    }
    return true;
}

Machine Rigid() { return Machine{3 * kJ}.Measure(AnalyzerAxis()); }

TEST_F(RobustCompensationTest, TheKvgFoundIsTheLargestThatKeepsTheMargins) {
    const Machine m = Rigid();
    const Gains g;
    const Result r = Optimise(m, g);
    ASSERT_EQ(r.status, KINEMATH_OK);
    EXPECT_GT(r.kvg, 1.0);
    ASSERT_LT(r.kvg, 10.0);
    EXPECT_NEAR(r.kvg * 100, std::round(r.kvg * 100), 1e-9);
    EXPECT_NEAR(r.wl, g.Wl(r.kvg), 1e-9 * r.wl);
    EXPECT_TRUE(KeepsMargins(m, g, r.kvg));
    EXPECT_FALSE(KeepsMargins(m, g, r.kvg + 0.01));
}

// A lightly damped resonance just above the crossover the rigid machine's kvg gives takes the
// margins away there: a smaller kvg. A larger plant variation never allows a larger one.
TEST_F(RobustCompensationTest, AResonanceOrALargerVariationGivesASmallerKvg) {
    const Gains g;
    const Result rigid = Optimise(Rigid(), g);
    ASSERT_EQ(rigid.status, KINEMATH_OK);
    const double crossover = rigid.kvg * g.vg2 / (g.r + 1);
    Machine twoMass{3 * kJ, 1.2 * crossover, 0.02, 1.2 * crossover * std::sqrt(3.0), 0.02};
    twoMass.Measure(AnalyzerAxis());
    const Result resonant = Optimise(twoMass, g);
    EXPECT_EQ(resonant.status, KINEMATH_OK);
    EXPECT_LT(resonant.kvg, rigid.kvg);

    Gains wide = g;
    wide.dKm = 1;
    const Result varied = Optimise(Rigid(), wide);
    EXPECT_EQ(varied.status, KINEMATH_OK);
    EXPECT_LE(varied.kvg, rigid.kvg);
}

TEST_F(RobustCompensationTest, WithoutAKvgThatKeepsTheMarginsTheLoopIsLeftUnboosted) {
    Gains g;
    g.vg2 = 60000;  // a crossover of 3 kHz, far above the current loop
    const Machine m = Rigid();
    EXPECT_LT(MarginsOf(CompensatedLoop(m, g, 1.0, g.Wl(1.0), 1.0)).phase, 40.0);
    const Result r = Optimise(m, g);
    EXPECT_EQ(r.status, KINEMATH_TARGETS_UNMET);
    EXPECT_EQ(r.kvg, 1.0);
    EXPECT_NEAR(r.wl, g.Wl(1.0), 1e-9 * r.wl);
}

TEST_F(RobustCompensationTest, RefusedInputsLeaveKvgAndWlUntouched) {
    const Machine rigid = Rigid();
    Values above;  // the axis from 30 Hz up: no point in the inertia band
    for (double w : AnalyzerAxis())
        if (w > 2 * kPi * 30) above.push_back(w);
    Machine high{3 * kJ};
    high.Measure(above);
    Machine unordered = rigid;
    std::swap(unordered.freq[10], unordered.freq[11]);
    Machine notFinite = rigid;
    notFinite.phase[7] = kNaN;
    const Gains g;
    Gains noVariation = g;
    noVariation.dKm = 0;
    struct Case {
        const char* what;
        const Machine& m;
        Gains g;
        std::int32_t n;
        double j;
        std::int32_t status;
    };
    const Case cases[] = {
        {"no point", rigid, g, 0, kJ, KINEMATH_OUT_OF_RANGE},
        {"501 points", rigid, g, 501, kJ, KINEMATH_OUT_OF_RANGE},
        {"no motor inertia", rigid, g, 500, 0, KINEMATH_OUT_OF_RANGE},
        {"no variation", rigid, noVariation, 500, kJ, KINEMATH_OUT_OF_RANGE},
        {"frequencies not ascending", unordered, g, 500, kJ, KINEMATH_OUT_OF_RANGE},
        {"a phase not finite", notFinite, g, 500, kJ, KINEMATH_OUT_OF_RANGE},
        {"no point from 5 Hz to 20 Hz", high, g, static_cast<std::int32_t>(above.size()), kJ, KINEMATH_NO_RESPONSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = Optimise(c.m, c.g, c.n, c.j);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.kvg, kSentinel);
        EXPECT_EQ(r.wl, kSentinel);
    }
    double kvg = kSentinel, wl = kSentinel;
    EXPECT_EQ(km::NijiOptParam({}, rigid.phase, rigid.freq, 500, 40, 600, 20, kJ, 0.02, kvg, wl, 2000),
              KINEMATH_BAD_ARRAY);
    EXPECT_EQ(kvg, kSentinel);
}

}  // namespace
}  // namespace twr
