// The machine analyzer's entries through the binding, against a two-mass machine whose response is
// known in closed form: the stage series are made by the test's own integration of the machine
// (fourth-order Runge-Kutta), independent of the library's discretisation.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "outside/kinemath/state_space.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSentinel = -77.0;
constexpr double kBasePeriod = 1.0 / 18000.0;

struct AnalyzerTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

// Motor inertia jm, load jl (0: rigid), spring k, damping c; Coulomb friction on the motor (N m),
// building up over 0.1 rad/s of speed.
struct Machine {
    double jm, jl, k, c, coulomb = 0;
    std::complex<double> G(double w) const {
        const std::complex<double> s(0, w);
        if (jl == 0) return 1.0 / (jm * s);
        return (jl * s * s + c * s + k) / (s * (jm * jl * s * s + (jm + jl) * (c * s + k)));
    }
};
const Machine kTwoMass{1e-4, 3e-4, 75.7985618004, 0.0150796447372};
const Machine kRigid{4e-4, 0, 0, 0};

struct Series {
    std::vector<double> torque, speed;
};

// One stage: a multisine on every line of the estimate's segments (m / 2 samples), each torque
// sample held over its period, the speed point the angle travelled over the period divided by it;
// one segment of warm-up is dropped. `noise`: white noise of that share of the speed's RMS.
Series Stage(const Machine& mc, long m, double period, double noise, std::mt19937& random, double knee = 0) {
    const long segment = m / 2, tones = segment / 2 - 1, warm = segment;
    const double lineHz = 1.0 / (segment * period);
    Series s;
    double th = 0, wm = 0, tl = 0, wl = 0;  // motor angle and speed, load angle and speed
    const auto deriv = [&](const double x[4], double u, double d[4]) {
        if (mc.jl == 0) {
            d[0] = x[1];
            d[1] = u / mc.jm;
            d[2] = d[3] = 0;
            return;
        }
        const double shaft = mc.k * (x[0] - x[2]) + mc.c * (x[1] - x[3]);
        const double friction = mc.coulomb * std::clamp(x[1] / 0.1, -1.0, 1.0);
        d[0] = x[1];
        d[1] = (u - shaft - friction) / mc.jm;
        d[2] = x[3];
        d[3] = shaft / mc.jl;
    };
    const int sub = 20;
    const double h = period / sub;
    for (long i = -warm; i < m; ++i) {
        double u = 0;
        for (long k = 1; k <= tones; ++k) {
            // Below the knee (Hz) the lines fall with the square of the frequency, as an
            // excitation that keeps the motor within its stroke makes them.
            const double share = knee > 0 ? std::min(1.0, std::pow(k * lineHz / knee, 2)) : 1.0;
            u += 0.01 * share * std::cos(2 * kPi * k * (i + warm) / segment - kPi * k * (k - 1) / tones);
        }
        const double start = th;
        double x[4] = {th, wm, tl, wl};
        for (int j = 0; j < sub; ++j) {
            double k1[4], k2[4], k3[4], k4[4], y[4];
            deriv(x, u, k1);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h / 2 * k1[q];
            deriv(y, u, k2);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h / 2 * k2[q];
            deriv(y, u, k3);
            for (int q = 0; q < 4; ++q) y[q] = x[q] + h * k3[q];
            deriv(y, u, k4);
            for (int q = 0; q < 4; ++q) x[q] += h / 6 * (k1[q] + 2 * k2[q] + 2 * k3[q] + k4[q]);
        }
        th = x[0], wm = x[1], tl = x[2], wl = x[3];
        if (i >= 0) {
            s.torque.push_back(u);
            s.speed.push_back((th - start) / period);
        }
    }
    if (noise > 0) {
        double mean = 0, squares = 0;
        for (double v : s.speed) mean += v / m;
        for (double v : s.speed) squares += (v - mean) * (v - mean) / m;
        std::normal_distribution<double> normal(0.0, noise * std::sqrt(squares));
        for (double& v : s.speed) v += normal(random);
    }
    return s;
}

// The three stages as the analyzer hands them over: stage 1 (1024 points, cycle 2), stage 2 (1024,
// cycle 16), stage 3 (512, cycle 128), as vectors.
struct Stages {
    std::vector<double> tm222, wr222, tm177, wr177, tm711, wr711;
};
Stages Measure(const Machine& mc, double noise = 0, double knee = 0) {
    std::mt19937 random(67);
    const Series s1 = Stage(mc, 1024, 2 * kBasePeriod, noise, random, knee);
    const Series s2 = Stage(mc, 1024, 16 * kBasePeriod, noise, random, knee);
    const Series s3 = Stage(mc, 512, 128 * kBasePeriod, noise, random, knee);
    return {kinemath::Vector(s1.torque), kinemath::Vector(s1.speed),  kinemath::Vector(s2.torque),
            kinemath::Vector(s2.speed),  kinemath::Vector(s3.torque), kinemath::Vector(s3.speed)};
}

struct Response {
    std::int32_t status = -1;
    std::vector<double> bode = std::vector<double>(kinemath::CombinedResponseSize(500), kSentinel);
    double wp1 = 123, wz1 = 123;
    long n = 500;
    double Gain(long k) const { return bode[2 + static_cast<std::size_t>(k)]; }
    double Phase(long k) const { return bode[2 + static_cast<std::size_t>(n + k)]; }
    double W(long k) const { return bode[2 + static_cast<std::size_t>(2 * n + k)]; }
};

Response Frs(const Stages& s, std::int32_t n = 500) {
    Response r;
    r.n = n;
    r.status = kinemath::VXRD_FRS(r.bode, r.wp1, r.wz1, s.tm711, s.tm177, s.tm222, s.wr711, s.wr177, s.wr222, n);
    return r;
}

double Db(std::complex<double> g) { return 20 * std::log10(std::abs(g)); }
double Deg(std::complex<double> g) { return std::arg(g) * 180 / kPi; }
// The difference of two phases in degrees, in (-180, 180].
double PhaseDifference(double a, double b) { return std::remainder(a - b, 360.0); }

void ExpectLayout(const Response& r) {
    ASSERT_EQ(r.status, KINEMATH_OK);
    EXPECT_EQ(r.bode[0], 3.0);
    EXPECT_EQ(r.bode[1], static_cast<double>(r.n));
    EXPECT_EQ(r.bode[2 + 3 * static_cast<std::size_t>(r.n)], 0.0);
    EXPECT_DOUBLE_EQ(r.W(0), 2 * kPi * 0.1);
    EXPECT_DOUBLE_EQ(r.W(r.n - 1), 2 * kPi * 4500);
    EXPECT_GT(r.Phase(0), -180.0);
    EXPECT_LE(r.Phase(0), 180.0);
    for (long k = 1; k < r.n; ++k) {
        EXPECT_NEAR(r.W(k) / r.W(k - 1), std::pow(45000.0, 1.0 / (r.n - 1)), 1e-9) << k;
        EXPECT_LT(std::abs(r.Phase(k) - r.Phase(k - 1)), 180.0) << k;
    }
}

// Around the 80 Hz anti-resonance (damping 0.05, half-power band 76..84 Hz) the response changes
// by up to 40 % from one stage-2 line (2.2 Hz) to the next. The Hann window mixes a quarter of each
// neighbouring line into a line, and over the estimate's three segments (an odd number) that mixing
// does not cancel, so within three lines of that band the estimate is off by up to 4.7 degrees and
// 1.2 dB; three lines outside it by at most 2.7 degrees.
constexpr double kUnresolvedLowHz = 80 - 4 - 3 * 1125.0 / 512, kUnresolvedHighHz = 80 + 4 + 3 * 1125.0 / 512;

TEST_F(AnalyzerTest, TheTwoMassMachineGivesItsResponseAndMarkers) {
    struct Case {
        double noise, phaseDeg;
    };
    // 1 % white noise on the speed is 1 % of its RMS, which the lowest lines carry: near the
    // anti-resonance the response lies 35 dB or more under them, each line's signal only some 20
    // times its noise, and the phase scatters by up to 4.5 degrees (58..69 Hz, 92 Hz).
    for (const Case c : {Case{0.0, 3.0}, Case{0.01, 5.0}}) {
        SCOPED_TRACE(testing::Message() << "noise " << c.noise);
        const Response r = Frs(Measure(kTwoMass, c.noise));
        ExpectLayout(r);
        for (long k = 0; k < r.n; ++k) {
            const double f = r.W(k) / (2 * kPi);
            if (f < 1 || f > 2000 || (f > kUnresolvedLowHz && f < kUnresolvedHighHz)) continue;
            const auto g = kTwoMass.G(r.W(k));
            EXPECT_NEAR(r.Gain(k), Db(g), 0.5) << f << " Hz";
            EXPECT_NEAR(PhaseDifference(r.Phase(k), Deg(g)), 0.0, c.phaseDeg) << f << " Hz";
        }
        EXPECT_NEAR(r.wz1, 2 * kPi * 79.672, 0.01 * 2 * kPi * 79.672);
        EXPECT_NEAR(r.wp1, 2 * kPi * 162.705, 0.01 * 2 * kPi * 162.705);
    }
}

TEST_F(AnalyzerTest, ARigidMachineHasNoMarkersAndFallsAt20DbPerDecade) {
    const Response r = Frs(Measure(kRigid));
    ExpectLayout(r);
    EXPECT_EQ(r.wp1, 0.0);
    EXPECT_EQ(r.wz1, 0.0);
    const auto gainAt = [&](double hz) {
        long best = 0;
        for (long k = 0; k < r.n; ++k)
            if (std::abs(std::log(r.W(k) / (2 * kPi * hz))) < std::abs(std::log(r.W(best) / (2 * kPi * hz)))) best = k;
        // The nearest point, moved along the -20 dB per decade line to the frequency asked for.
        return r.Gain(best) + 20 * std::log10(r.W(best) / (2 * kPi * hz));
    };
    EXPECT_NEAR(gainAt(1), 51.995203, 0.5);
    EXPECT_NEAR(gainAt(100), 11.995203, 0.5);
    EXPECT_NEAR(gainAt(1000), -8.004797, 0.5);
    for (long k = 0; k < r.n; ++k) {
        const double f = r.W(k) / (2 * kPi);
        if (f >= 1 && f <= 1000) {
            EXPECT_NEAR(r.Phase(k), -90.0, 3.0) << f << " Hz";
        }
    }
}

TEST_F(AnalyzerTest, RefusedMeasurementsLeaveTheResultAndTheMarkers) {
    const Stages good = Measure(kTwoMass);
    Stages silent = good;
    std::fill(silent.tm177.begin() + 2, silent.tm177.end(), 0.0);
    Stages uneven = good;
    uneven.wr177 = kinemath::Vector(std::vector<double>(uneven.wr177.begin() + 2, uneven.wr177.end() - 1));
    Stages nan = good;
    nan.wr711[100] = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        const Stages* stages;
        std::int32_t n, status;
    };
    const Case cases[] = {
        {"a stage's torque all 0", &silent, 500, 5},
        {"stage 2's speed and torque of different lengths", &uneven, 500, 2},
        {"501 points", &good, 501, 3},
        {"a NaN speed sample", &nan, 500, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Response r;
        r.bode.resize(kinemath::CombinedResponseSize(501), kSentinel);
        EXPECT_EQ(kinemath::VXRD_FRS(r.bode, r.wp1, r.wz1, c.stages->tm711, c.stages->tm177, c.stages->tm222,
                                     c.stages->wr711, c.stages->wr177, c.stages->wr222, c.n),
                  c.status);
        EXPECT_EQ(r.wp1, 123.0);
        EXPECT_EQ(r.wz1, 123.0);
        EXPECT_TRUE(std::all_of(r.bode.begin(), r.bode.end(), [](double v) { return v == kSentinel; }));
    }
}

TEST(AnalyzerNumerics, ZeroOrderHoldOfAFirstOrderLag) {
    ::kinemath::StateSpace lag;
    lag.A = Eigen::MatrixXd::Constant(1, 1, -100.0);
    lag.B = Eigen::VectorXd::Constant(1, 100.0);
    lag.C = Eigen::RowVectorXd::Constant(1, 1.0);
    const ::kinemath::StateSpace d = ::kinemath::ZeroOrderHold(lag, 1.0 / 9000.0);
    EXPECT_NEAR(d.A(0, 0), 0.9889503892939223, 1e-15);
    EXPECT_NEAR(d.B(0), 0.01104961070607765, 1e-15);
    EXPECT_EQ(d.C(0), 1.0);
}

TEST(AnalyzerNumerics, BalancingAModelWithANonFiniteElementEnds) {
    ::kinemath::StateSpace s;
    s.A = Eigen::MatrixXd::Constant(2, 2, 1.0);
    s.A(0, 1) = std::numeric_limits<double>::infinity();
    s.B = Eigen::VectorXd::Constant(2, 1.0);
    s.C = Eigen::RowVectorXd::Constant(2, 1.0);
    const ::kinemath::StateSpace b = ::kinemath::Balanced(s);
    EXPECT_EQ(b.A(0, 1), s.A(0, 1));
    EXPECT_EQ(b.B, s.B);
}

// The identified model's matrices, as the analyzer holds them (order up to 150).
struct Model {
    std::vector<double> a = std::vector<double>(22503, kSentinel), b = std::vector<double>(153, kSentinel),
                        c = std::vector<double>(153, kSentinel), d = std::vector<double>(4, kSentinel);
    double je = 0, wmax = 0;
    long Order() const { return static_cast<long>(a[0]); }
    std::vector<double> Trimmed(const std::vector<double>& m) const {
        return {m.begin(),
                m.begin() + static_cast<long>(kinemath::MatrixSize(static_cast<long>(m[0]), static_cast<long>(m[1])))};
    }
};

struct Measured {
    Stages stages;
    std::vector<double> gain, phase, freq;
};
const Measured& TwoMassMeasurement() {
    static const Measured m = [] {
        Measured r;
        r.stages = Measure(kTwoMass);
        const Response resp = Frs(r.stages);
        r.gain.assign(kinemath::MatrixSize(1, 500), 0.0);
        r.phase = r.freq = r.gain;
        EXPECT_EQ(kinemath::divide_freq(resp.bode, r.gain, r.phase, r.freq), KINEMATH_OK);
        return r;
    }();
    return m;
}

// What sampling at ts does to the machine's response when the torque is held over each period and
// the speed taken at the middle of it: sum over the aliases w + 2 pi k / ts of
// G sin(x) / x (x = half the alias's angle over a period), divided by G(w). A sampled model can
// follow the measurement only as closely as this.
std::complex<double> SamplingFactor(const Machine& mc, double w, double ts) {
    std::complex<double> sum = 0;
    for (long k = -4000; k <= 4000; ++k) {
        const double wk = w + 2 * kPi * static_cast<double>(k) / ts, x = wk * ts / 2;
        sum += mc.G(wk) * (std::sin(x) / x);
    }
    return sum / mc.G(w);
}

// The model's response at the measurement's frequencies (ss_dbode at 1/9000 s).
std::vector<double> ModelBode(const Model& m, const std::vector<double>& freq) {
    std::vector<double> bode(kinemath::CombinedResponseSize(500));
    EXPECT_EQ(
        kinemath::ss_dbode(bode, m.Trimmed(m.a), m.Trimmed(m.b), m.Trimmed(m.c), m.Trimmed(m.d), 1.0 / 9000.0, freq),
        KINEMATH_OK);
    return bode;
}

TEST_F(AnalyzerTest, TheIdentifiedModelFollowsTheMeasurementAndHoldsTheInertia) {
    const Measured& meas = TwoMassMeasurement();
    Model m;
    ASSERT_EQ(kinemath::VXRD_F2DSS(m.a, m.b, m.c, m.d, m.je, m.wmax, meas.stages.tm222, meas.stages.wr222,
                                   0.00011111111111, meas.gain, meas.phase, meas.freq, 500),
              KINEMATH_OK);
    EXPECT_NEAR(m.je, 4e-4, 0.02 * 4e-4);
    EXPECT_GE(m.wmax, 2 * kPi * 1000);
    ASSERT_GE(m.Order(), 2);
    EXPECT_LE(m.Order(), 10);
    EXPECT_EQ(m.a[1], m.a[0]);
    EXPECT_EQ(m.b[0], m.a[0]);
    EXPECT_EQ(m.b[1], 1.0);
    EXPECT_EQ(m.c[0], 1.0);
    EXPECT_EQ(m.c[1], m.a[0]);
    EXPECT_EQ(m.d[0], 1.0);
    EXPECT_EQ(m.d[1], 1.0);

    // The sampled model against the measurement as sampling at 1/9000 s changes it (at 2 kHz the
    // model reads 1.5 dB under the continuous measurement: 0.7 dB of the mid-period sample, 0.8 dB
    // of the aliases).
    const std::vector<double> bode = ModelBode(m, meas.freq);
    for (long k = 0; k < 500; ++k) {
        const double w = meas.freq[2 + static_cast<std::size_t>(k)];
        if (w < 2 * kPi * 1 || w > m.wmax) continue;
        const auto sampling = SamplingFactor(kTwoMass, w, 1.0 / 9000.0);
        EXPECT_NEAR(bode[2 + static_cast<std::size_t>(k)], meas.gain[2 + static_cast<std::size_t>(k)] + Db(sampling),
                    1.0)
            << w / (2 * kPi) << " Hz";
        EXPECT_NEAR(PhaseDifference(bode[502 + static_cast<std::size_t>(k)],
                                    meas.phase[2 + static_cast<std::size_t>(k)] + Deg(sampling)),
                    0.0, 5.0)
            << w / (2 * kPi) << " Hz";
    }

    // One eigenvalue at 1 (the rigid body), the others inside the unit circle.
    std::vector<double> eig(kinemath::MatrixSize(m.Order(), 2));
    ASSERT_EQ(kinemath::eig(eig, m.Trimmed(m.a)), KINEMATH_OK);
    int atOne = 0;
    for (long i = 0; i < m.Order(); ++i) {
        const double re = kinemath::MatrixAt(eig, i, 0), im = kinemath::MatrixAt(eig, i, 1);
        if (std::abs(re - 1) < 1e-9 && std::abs(im) < 1e-9)
            ++atOne;
        else
            EXPECT_LT(std::hypot(re, im), 1.0) << i;
    }
    EXPECT_EQ(atOne, 1);
}

// A machine with Coulomb friction, measured as an analyzer does it: the slow lines carry little
// torque (the stroke), so below a few hertz the friction, which reverses with the speed,
// outweighs them. The markers, the inertia and an identified model still come from the band where
// the excitation rules.
TEST_F(AnalyzerTest, FrictionAtTheLowEndLeavesTheMarkersAndTheModel) {
    Machine rubbing = kTwoMass;
    rubbing.coulomb = 0.005;
    const Stages stages = Measure(rubbing, 0, 10.0);
    const Response r = Frs(stages);
    ExpectLayout(r);
    EXPECT_NEAR(r.wz1, 2 * kPi * 79.672, 0.02 * 2 * kPi * 79.672);
    EXPECT_NEAR(r.wp1, 2 * kPi * 162.705, 0.02 * 2 * kPi * 162.705);
    // Above the friction's band the response is the machine's.
    for (long k = 0; k < r.n; ++k) {
        const double f = r.W(k) / (2 * kPi);
        if (f < 20 || f > 2000 || (f > kUnresolvedLowHz && f < kUnresolvedHighHz)) continue;
        const auto g = kTwoMass.G(r.W(k));
        EXPECT_NEAR(r.Gain(k), Db(g), 1.0) << f << " Hz";
        EXPECT_NEAR(PhaseDifference(r.Phase(k), Deg(g)), 0.0, 5.0) << f << " Hz";
    }
    std::vector<double> gain(kinemath::MatrixSize(1, 500)), phase = gain, freq = gain;
    ASSERT_EQ(kinemath::divide_freq(r.bode, gain, phase, freq), KINEMATH_OK);
    Model m;
    ASSERT_EQ(kinemath::VXRD_F2DSS(m.a, m.b, m.c, m.d, m.je, m.wmax, stages.tm222, stages.wr222, 0.00011111111111, gain,
                                   phase, freq, 500),
              KINEMATH_OK);
    EXPECT_NEAR(m.je, 4e-4, 0.05 * 4e-4);
}

// Below 5 Hz a machine's friction outweighs the slow lines: their phase may go a whole turn round
// from one line to the next few. That turn stays out of the phase above them, which is the
// machine's on its own branch, with the first point within half a turn of it.
TEST_F(AnalyzerTest, SlowLinesTurningRoundLeaveThePhaseAboveOnItsBranch) {
    Stages stages = Measure(kTwoMass, 0, 10.0);
    // Stage 3's speed gets, on each of its lines 2 to 17 (0.55 Hz to 4.7 Hz), five times the
    // machine's answer to the line's torque, turned by a little more each line: from 0 to 337.5
    // degrees.
    const long m = 512;
    const double lineHz = 1.0 / (m * 128 * kBasePeriod);
    const double* torque = stages.tm711.data() + 2;
    std::vector<double> added(static_cast<std::size_t>(m), 0.0);
    for (long j = 2; j <= 17; ++j) {
        std::complex<double> x = 0;
        for (long i = 0; i < m; ++i) x += torque[i] * std::polar(1.0, -2 * kPi * j * i / m);
        const double turn = 2 * kPi * static_cast<double>(j - 2) / 16;
        const std::complex<double> y = 5.0 * std::abs(kTwoMass.G(2 * kPi * j * lineHz)) * std::polar(1.0, turn) * x;
        for (long i = 0; i < m; ++i)
            added[static_cast<std::size_t>(i)] += 2.0 / m * (y * std::polar(1.0, 2 * kPi * j * i / m)).real();
    }
    for (long i = 0; i < m; ++i) stages.wr711[static_cast<std::size_t>(2 + i)] += added[static_cast<std::size_t>(i)];
    const Response r = Frs(stages);
    ASSERT_EQ(r.status, KINEMATH_OK);
    ExpectLayout(r);
    double anchor = 0;
    for (long k = 0; k < r.n; ++k) {
        const double f = r.W(k) / (2 * kPi);
        if (f < 5.5 || f > 2000 || (f > kUnresolvedLowHz && f < kUnresolvedHighHz)) continue;
        if (anchor == 0) anchor = r.Phase(k);
        EXPECT_NEAR(r.Phase(k), Deg(kTwoMass.G(r.W(k))), 5.0) << f << " Hz";
    }
    EXPECT_NEAR(anchor, -90, 5);
    EXPECT_LE(std::abs(r.Phase(0) - anchor), 180);
}

TEST_F(AnalyzerTest, AGivenInertiaIsKeptAndShiftsTheLowBand) {
    const Measured& meas = TwoMassMeasurement();
    Model m;
    m.je = 4.4e-4;
    m.wmax = -1;
    ASSERT_EQ(kinemath::VXRD_F2DSS_1(m.a, m.b, m.c, m.d, m.je, m.wmax, meas.stages.tm222, meas.stages.wr222,
                                     0.00011111111111, meas.gain, meas.phase, meas.freq, 500),
              KINEMATH_OK);
    EXPECT_EQ(m.je, 4.4e-4);
    EXPECT_GT(m.wmax, 0.0);
    // Below 10 Hz the model is the given inertia's rigid body: 20 log10(1.1) dB under the machine.
    // (Against the machine's closed form: the measurement's lowest lines read up to 0.3 dB high,
    // the Hann window's leakage on a slope falling as 1 / f.)
    const std::vector<double> bode = ModelBode(m, meas.freq);
    for (long k = 0; k < 500; ++k) {
        const double w = meas.freq[2 + static_cast<std::size_t>(k)];
        if (w < 2 * kPi * 1 || w > 2 * kPi * 10) continue;
        EXPECT_NEAR(Db(kTwoMass.G(w)) - bode[2 + static_cast<std::size_t>(k)], 0.827854, 0.1) << w / (2 * kPi) << " Hz";
    }

    // No inertia: refused, the matrices untouched.
    Model none;
    none.je = 0;
    EXPECT_EQ(kinemath::VXRD_F2DSS_1(none.a, none.b, none.c, none.d, none.je, none.wmax, meas.stages.tm222,
                                     meas.stages.wr222, 0.00011111111111, meas.gain, meas.phase, meas.freq, 500),
              KINEMATH_OUT_OF_RANGE);
    // Stage 1 without excitation: refused as the response entry refuses a stage.
    std::vector<double> silent = meas.stages.tm222;
    std::fill(silent.begin() + 2, silent.end(), 0.0);
    none.je = 4.4e-4;
    EXPECT_EQ(kinemath::VXRD_F2DSS_1(none.a, none.b, none.c, none.d, none.je, none.wmax, silent, meas.stages.wr222,
                                     0.00011111111111, meas.gain, meas.phase, meas.freq, 500),
              KINEMATH_NO_RESPONSE);
    for (const auto* v : {&none.a, &none.b, &none.c, &none.d})
        EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](double x) { return x == kSentinel; }));
}

}  // namespace
}  // namespace twr
