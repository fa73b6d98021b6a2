// The math library's frequency responses through the program's binding: the combined layout and
// its split, the state-space response of sampled models and the velocity loop around a measured
// machine, against values computed independently of the code (30-digit closed forms).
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
#include "support/twr_fixture.h"

namespace twr {
namespace {

namespace km = kinemath;
using Values = std::vector<double>;
constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Outputs are filled with this before a call, so a test can tell an element the library wrote from
// one it left alone.
constexpr double kSentinel = -77.0;

struct FrequencyResponseTest : test::TwrFixture {
    void TearDown() override {
        km::test::Reset();
        TwrFixture::TearDown();
    }
};

// The analyzer model's grid: w_k = 10 x 2800^(k / 499), k = 0..499 (10 to 28,000 rad/s).
Values ModelGrid() {
    // The exponent divides by 499.0, so k = 499 lands on 28,000 rad/s and neighbouring points
    // differ by a factor of about 1.016. At a ts of 1/9000 s the last point is 3.11 rad per
    // sample, just below pi.
    Values w;
    for (int k = 0; k < 500; ++k) w.push_back(10.0 * std::pow(2800.0, k / 499.0));
    return w;
}

// A response read back from the combined layout.
struct Bode {
    Values gain, phase, freq;
};

// Runs `ss_dbode` on plain frequencies, to which it adds the vector header itself, and splits the
// answer into its three rows. The checks are EXPECTs, so a failed call still returns a Bode,
// filled from the sentinel values, and the caller's comparisons fail as well.
Bode SsDbode(const Values& a, const Values& b, const Values& c, const Values& d, double ts, const Values& w) {
    const long n = static_cast<long>(w.size());
    Values out(km::CombinedResponseSize(n), kSentinel);
    EXPECT_EQ(km::ss_dbode(out, a, b, c, d, ts, km::Vector(w)), KINEMATH_OK);
    EXPECT_EQ(out[0], 3.0);
    EXPECT_EQ(out[1], n);
    // Two header values and 3n data values take the indices 0 to 3n + 1, so this is one further
    // element behind the matrix. For 500 points it is index 1502.
    EXPECT_EQ(out[3 * n + 2], 0.0);
    Bode r;
    for (long k = 0; k < n; ++k) {
        r.gain.push_back(km::MatrixAt(out, 0, k));
        r.phase.push_back(km::MatrixAt(out, 1, k));
        r.freq.push_back(km::MatrixAt(out, 2, k));
    }
    // The comparison is exact: the frequencies must come back bit for bit, not recomputed.
    EXPECT_EQ(r.freq, w);
    return r;
}

// No jump of 360 degrees (or anything near it) between neighbouring points.
void ExpectContinuous(const Values& phase) {
    // A wrap of 360 degrees exceeds the limit as long as the true step stays below 270. The grid
    // is fine enough for that: the two-period delay falls by less than 6 degrees per point.
    // Starting at 1 keeps k - 1 from wrapping round in the unsigned index.
    for (std::size_t k = 1; k < phase.size(); ++k) EXPECT_LT(std::abs(phase[k] - phase[k - 1]), 90.0) << k;
}

// Each case is a small system whose transfer function can be written down, sampled at four grid
// indices. For 0.1 / (z - 0.9) the gain at low frequency is 0.1 / 0.1, or 0 dB. Near z = -1 it is
// about 0.1 / 1.9, or -25.57 dB, with the phase close to -180.
TEST_F(FrequencyResponseTest, StateSpaceResponseMatchesClosedForms) {
    const Values w = ModelGrid();
    const double ts = 1.0 / 9000.0;
    struct Point {
        int k;
        double gain, phase;
    };
    struct Case {
        const char* what;
        Values a, b, c, d;
        Point points[4];
    };
    // The second system is (0.1 z + 0.05) / (z^2 - 1.8 z + 0.9) + 0.01. At z = 1 that gives 0.15 /
    // 0.1 + 0.01 = 1.51, or 3.58 dB, which the first point nearly reaches. Its last phase,
    // -186.49, would read 173.51 if the library folded phases into -180 to 180.
    const Case cases[] = {
        {"0.1 / (z - 0.9)",
         km::Matrix(1, 1, Values{0.9}),
         km::Matrix(1, 1, Values{0.1}),
         km::Matrix(1, 1, Values{1}),
         km::Matrix(1, 1, Values{0}),
         {{0, -0.000482523, -0.636597},
          {166, -0.093828138, -8.864517},
          {333, -7.334843773, -71.070339},
          {499, -25.574065991, -179.080805}}},
        {"second order with a direct term, continuous past -180",
         km::Matrix(2, 2, Values{1.8, -0.9, 1, 0}),
         km::Matrix(2, 1, Values{1, 0}),
         km::Matrix(1, 2, Values{0.1, 0.05}),
         km::Matrix(1, 1, Values{0.01}),
         {{0, 3.579633571, -0.084321},
          {166, 3.598156581, -1.184134},
          {333, 8.270376852, -26.525542},
          {499, -49.005051862, -186.489898}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bode r = SsDbode(c.a, c.b, c.c, c.d, ts, w);
        // The tolerances follow the digits of the table: nine decimals for gains, six for phases.
        for (const Point& p : c.points) {
            EXPECT_NEAR(r.gain[static_cast<std::size_t>(p.k)], p.gain, 1e-9) << p.k;
            EXPECT_NEAR(r.phase[static_cast<std::size_t>(p.k)], p.phase, 1e-6) << p.k;
        }
        ExpectContinuous(r.phase);
    }
}

TEST_F(FrequencyResponseTest, StateSpaceDelayAndHoldFollowTheirClosedForms) {
    const double ts = 1.0 / 9000.0;
    const Values w = ModelGrid();
    // Two periods' delay: 0 dB, the phase falling without a jump past -180.
    const Bode delay = SsDbode(km::Matrix(2, 2, Values{0, 0, 1, 0}), km::Matrix(2, 1, Values{1, 0}),
                               km::Matrix(1, 2, Values{0, 1}), km::Matrix(1, 1, Values{0}), ts, w);
    // The two states form a shift register, so the response is 1 / z^2: magnitude 1 and phase -2 w
    // ts at each frequency.
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(delay.gain[k], 0.0, 1e-9) << k;
        EXPECT_NEAR(delay.phase[k], -2 * w[k] * ts * 180 / kPi, 1e-7) << k;
    }
    // At 28,000 rad/s the delay is 2 x 3.1111 rad, nearly a full turn. A folded phase would show
    // about +3.5 degrees here.
    EXPECT_NEAR(delay.phase.back(), -356.507073, 1e-6);

    // The zero-order-hold discretisation of 1 / (0.01 s + 1).
    const double a = std::exp(-ts / 0.01);
    // With B = 1 - a the sampled lag keeps a gain of exactly 1 at z = 1, as the continuous one has
    // at zero frequency. Here ts / 0.01 is 0.0111 and a is about 0.989.
    const Values lagA = km::Matrix(1, 1, Values{a}), lagB = km::Matrix(1, 1, Values{1 - a});
    const Values one = km::Matrix(1, 1, Values{1}), zero = km::Matrix(1, 1, Values{0});
    const Bode lag = SsDbode(lagA, lagB, one, zero, ts, {10, 100, 1000});
    const double gains[] = {-0.043213291, -3.010255276, -20.038745255};
    const double phases[] = {-5.742483, -45.318899, -87.478402};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(lag.gain[static_cast<std::size_t>(i)], gains[i], 1e-9) << i;
        EXPECT_NEAR(lag.phase[static_cast<std::size_t>(i)], phases[i], 1e-6) << i;
    }
    Values low;
    for (double x = 1; x <= 100; x += 1) low.push_back(x);
    // Well below the sampling rate the held lag behaves like the continuous lag plus a delay of
    // half a period. The loop adds that delay back before comparing with -atan(tau). At 100 rad/s
    // it is 0.318 degrees, which turns -45.319 into about -45.001. The tolerances are wider
    // because the equivalence is an approximation.
    const Bode held = SsDbode(lagA, lagB, one, zero, ts, low);
    for (std::size_t k = 0; k < low.size(); ++k) {
        const double tau = 0.01 * low[k];
        EXPECT_NEAR(held.gain[k], -10 * std::log10(1 + tau * tau), 0.005) << low[k];
        EXPECT_NEAR(held.phase[k] + low[k] * ts / 2 * 180 / kPi, -std::atan(tau) * 180 / kPi, 0.002) << low[k];
    }
}

TEST_F(FrequencyResponseTest, StateSpaceResponseOfTheLargestOrderMatchesItsBlocks) {
    // 75 damped blocks [[a, b], [-b, a]] (poles a -+ jb inside the unit circle), made dense by a
    // random orthogonal similarity.
    constexpr int n = 150;
    const double ts = 1.0 / 9000.0;
    Eigen::MatrixXd blocks = Eigen::MatrixXd::Zero(n, n);
    Eigen::VectorXd b0(n), c0(n);
    // The fixed seed gives the same system on each run with a given standard library, so a failure
    // can be reproduced.
    std::mt19937 random(66);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int k = 0; k < n / 2; ++k) {
        // The radius runs from 0.5 to 0.944 and the angle from 0.02 to 2.98 rad, so the pole pairs
        // are distinct and spread over the frequency range, and z on the unit circle does not meet
        // one.
        const double radius = 0.5 + 0.006 * k, angle = 0.02 + 0.04 * k;
        blocks.block<2, 2>(2 * k, 2 * k) << radius * std::cos(angle), radius * std::sin(angle),
            -radius * std::sin(angle), radius * std::cos(angle);
    }
    for (int i = 0; i < n; ++i) {
        b0[i] = uniform(random);
        c0[i] = uniform(random);
    }
    std::normal_distribution<double> normal;
    Eigen::MatrixXd g(n, n);
    for (int i = 0; i < n * n; ++i) g.data()[i] = normal(random);
    // The Q factor of a random matrix is orthogonal, so its transpose is its inverse and the
    // products below form a true similarity.
    const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(g).householderQ();
    const Eigen::MatrixXd a = q * blocks * q.transpose();
    // Transforming B and C with the same Q cancels it from C (zI - A)^-1 B. The dense system
    // therefore has the response of the blocks, which can be summed pair by pair.
    const Eigen::VectorXd b = q * b0, c = q * c0;  // C = c0' Q'
    Values av, bv(b.data(), b.data() + n), cv(c.data(), c.data() + n);
    // Eigen stores the matrix by columns while `km::Matrix` takes its values row by row, so the
    // elements are copied one at a time and not as a block of memory.
    for (int r = 0; r < n; ++r)
        for (int col = 0; col < n; ++col) av.push_back(a(r, col));
    const Values w = ModelGrid();
    const Bode r =
        SsDbode(km::Matrix(n, n, av), km::Matrix(n, 1, bv), km::Matrix(1, n, cv), km::Matrix(1, 1, Values{0}), ts, w);
    using Cl = std::complex<long double>;
    Eigen::Matrix<Cl, Eigen::Dynamic, Eigen::Dynamic> al = a.cast<Cl>();
    for (std::size_t k = 0; k < w.size(); ++k) {
        const std::complex<double> z = std::polar(1.0, w[k] * ts);
        std::complex<double> sum = 0;
        // Solves (zI - block) x = b0 for each 2 x 2 block with the explicit inverse, whose
        // determinant is (z - a)^2 + b^2, and adds c0' x. No large matrix is involved, so this
        // reference is independent of how the dense problem is solved.
        for (int i = 0; i < n / 2; ++i) {
            const double ar = blocks(2 * i, 2 * i), br = blocks(2 * i, 2 * i + 1);
            const std::complex<double> det = (z - ar) * (z - ar) + br * br;
            const std::complex<double> x0 = ((z - ar) * b0[2 * i] + br * b0[2 * i + 1]) / det;
            const std::complex<double> x1 = (-br * b0[2 * i] + (z - ar) * b0[2 * i + 1]) / det;
            sum += c0[2 * i] * x0 + c0[2 * i + 1] * x1;
        }
        // Gain and phase are turned back into a complex number, so one relative tolerance covers
        // both. A phase wrong by a full turn would pass here, which is why continuity is checked
        // separately at the end.
        const std::complex<double> got = std::polar(std::pow(10.0, r.gain[k] / 20), r.phase[k] * kPi / 180);
        EXPECT_LT(std::abs(got - sum), 1e-8 * std::abs(sum)) << k;
        // Ten of the 500 points, k = 0, 50 up to 450, also get a full factorisation of order 150.
        // It starts from the same dense A, B and C that the library received, so rounding in the
        // similarity does not enter and the tolerance can be tighter.
        if (k % 50 == 0) {
            // The test's own dense solve in long double.
            Eigen::Matrix<Cl, Eigen::Dynamic, Eigen::Dynamic> m = -al;
            for (int i = 0; i < n; ++i) m(i, i) += Cl(z.real(), z.imag());
            const Eigen::Matrix<Cl, Eigen::Dynamic, 1> x = m.partialPivLu().solve(b.cast<Cl>());
            const Cl dense = (c.cast<Cl>().transpose() * x)(0, 0);
            const std::complex<double> d(static_cast<double>(dense.real()), static_cast<double>(dense.imag()));
            EXPECT_LT(std::abs(got - d), 1e-9 * std::abs(d)) << k;
        }
    }
    ExpectContinuous(r.phase);
}

TEST_F(FrequencyResponseTest, StateSpaceRefusalsLeaveTheOutput) {
    // There is room for 501 points, so the call with 501 frequencies cannot be refused for a short
    // output instead of its count.
    Values out(km::CombinedResponseSize(501), kSentinel);
    const Values one = km::Matrix(1, 1, Values{1}), zero = km::Matrix(1, 1, Values{0});
    // This vector already carries its header, because the cases call the entry directly and not
    // through SsDbode.
    const Values w = km::Vector(ModelGrid());
    Values w501(501, 100.0);
    Values big = km::Matrix(151, 151);
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t status;
    };
    // The expected statuses fall into groups: 1 for a size beyond the limit, 2 for shapes that do
    // not fit together, 3 for a value that is not allowed, and 4 when zI - A is singular. In the
    // first case A = 1 and w = 0 gives z = 1, so z - A is 0.
    const Case cases[] = {
        {"z on the eigenvalue 1 at w = 0",
         [&] { return km::ss_dbode(out, one, one, one, zero, 1e-4, km::Vector(Values{0})); }, 4},
        {"B 2 x 1 with A 1 x 1",
         [&] {
             return km::ss_dbode(out, one, km::Matrix(2, 1, Values{1, 1}), one, zero, 1e-4, w);
         },
         2},
        {"A not square", [&] { return km::ss_dbode(out, km::Matrix(1, 2), one, one, zero, 1e-4, w); }, 2},
        {"ts 0", [&] { return km::ss_dbode(out, one, one, one, zero, 0.0, w); }, 3},
        {"a negative frequency",
         [&] {
             return km::ss_dbode(out, one, one, one, zero, 1e-4, km::Vector(Values{1, -1}));
         },
         3},
        {"a NaN in A", [&] { return km::ss_dbode(out, km::Matrix(1, 1, Values{kNaN}), one, one, zero, 1e-4, w); }, 3},
        {"501 frequencies", [&] { return km::ss_dbode(out, one, one, one, zero, 1e-4, km::Vector(w501)); }, 1},
        {"A 151 x 151", [&] { return km::ss_dbode(out, big, km::Matrix(151, 1), km::Matrix(1, 151), zero, 1e-4, w); },
         1},
    };
    // The output is not refilled between cases. A case that writes to it also makes the later ones
    // fail, so read the first failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kSentinel; }));
    }
    // An output one Double short is found by the binding.
    Values shortOut(km::CombinedResponseSize(500) - 1, kSentinel);
    EXPECT_EQ(km::ss_dbode(shortOut, one, one, one, zero, 1e-4, w), KINEMATH_OUTPUT_TOO_SMALL);
}

TEST_F(FrequencyResponseTest, DivideFreqSplitsTheCombinedResponse) {
    constexpr long n = 4;
    // The rows are gain, phase and frequency, the same order SsDbode reads. The element appended
    // next completes the combined layout.
    Values bode = km::Matrix(3, n, Values{-1, -2, -3, -4, 10, 20, 30, 40, 1, 10, 100, 1000});
    bode.push_back(0);
    Values g(n + 2, kSentinel), p(n + 2, kSentinel), f(n + 2, kSentinel);
    ASSERT_EQ(km::divide_freq(bode, g, p, f), KINEMATH_OK);
    EXPECT_EQ(g, (Values{1, n, -1, -2, -3, -4}));
    EXPECT_EQ(p, (Values{1, n, 10, 20, 30, 40}));
    EXPECT_EQ(f, (Values{1, n, 1, 10, 100, 1000}));

    Values big(km::CombinedResponseSize(501), 1.0);
    big[0] = 3;
    big[1] = 501;
    // These hold 501 values plus the header, so the N = 501 case is refused for its count and not
    // for lack of room.
    Values g2(503, kSentinel), p2(503, kSentinel), f2(503, kSentinel);
    Values twoRows = bode, oneShort(n + 1, kSentinel);
    twoRows[0] = 2;
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t status;
    };
    const Case cases[] = {
        {"[0] = 2", [&] { return km::divide_freq(twoRows, g2, p2, f2); }, 1},
        {"N = 501", [&] { return km::divide_freq(big, g2, p2, f2); }, 1},
        {"an output of N + 1", [&] { return km::divide_freq(bode, g2, p2, oneShort); }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        // In the last case just the third output is short. Checking all three shows that the first
        // two are not filled before the third has been found too small.
        for (const Values* v : {&g2, &p2, &f2})
            EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](double x) { return x == kSentinel; }));
    }
}

// A rigid machine as measured data: Gm = 1 / (je j w), speed per torque.
struct RigidMachine {
    Values gain, phase, freq;
    // The magnitude is 1 / (je w), hence -20 log10(je w) dB, and the j in the denominator gives
    // -90 degrees throughout. With je = 3e-4 and w = 1000 the gain is -20 log10(0.3), about 10.46
    // dB. Frequencies must be above 0 for the logarithm.
    explicit RigidMachine(const Values& w, double je = 3e-4) : freq(km::Vector(w)) {
        Values g, p;
        for (double x : w) {
            g.push_back(-20 * std::log10(je * x));
            p.push_back(-90);
        }
        gain = km::Vector(g);
        phase = km::Vector(p);
    }
};

struct Loop {
    Values gain, phase, freq;
};

// Both entries take the same arguments, so `closed` just picks the function. The returned arrays
// keep their two header values, and callers find point i at index i + 2.
Loop RunLoop(bool closed, const RigidMachine& m, double vg2, double vic, double jm, double ts) {
    const std::size_t size = m.freq.size();
    Loop r{Values(size, kSentinel), Values(size, kSentinel), Values(size, kSentinel)};
    const auto entry = closed ? &km::vcloop : &km::voloop;
    EXPECT_EQ(entry(r.gain, r.phase, r.freq, m.gain, m.phase, m.freq, vg2, vic, jm, ts), KINEMATH_OK);
    EXPECT_EQ(r.freq, m.freq);
    EXPECT_EQ(r.gain[1], m.freq[1]);
    return r;
}

TEST_F(FrequencyResponseTest, VelocityLoopOnARigidMachine) {
    const RigidMachine machine({10, 50, 200, 1000, 5000});
    const double ts = 1.0 / 18000.0;
    const Loop open = RunLoop(false, machine, 600, 20, 1e-4, ts);
    const Loop closed = RunLoop(true, machine, 600, 20, 1e-4, ts);
    struct Row {
        double openGain, openPhase, closedGain, closedPhase;
    };
    // Open and closed values belong to the same loop, T = L / (1 + L). At 10 rad/s L is about 40
    // dB and T is near 0 dB, while at 5000 rad/s L is about -28 dB and T nearly equals it.
    const Row rows[] = {
        {40.170797465, -168.690680, 0.083911042, -0.079102},    {15.057528860, -135.039798, 1.076192289, -7.940659},
        {0.274631297, -104.335715, -1.577885266, -50.669952},   {-13.956536485, -94.449257, -13.899464493, -82.908740},
        {-27.946317297, -98.526208, -27.807114569, -96.402522},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(machine.freq[i + 2]);
        EXPECT_NEAR(open.gain[i + 2], rows[i].openGain, 1e-9);
        EXPECT_NEAR(open.phase[i + 2], rows[i].openPhase, 1e-6);
        EXPECT_NEAR(closed.gain[i + 2], rows[i].closedGain, 1e-9);
        EXPECT_NEAR(closed.phase[i + 2], rows[i].closedPhase, 1e-6);
    }

    // The continuous limit: L crosses 0 dB at VG2 / R with -90 degrees, T is 3 dB down there.
    const double crossing = 600.0 / 3.0;
    const RigidMachine near({crossing / 1.001, crossing, crossing * 1.001});
    const Loop lc = RunLoop(false, near, 600, 1e9, 1e-4, 1e-7);
    const Loop tc = RunLoop(true, near, 600, 1e9, 1e-4, 1e-7);
    EXPECT_GT(lc.gain[2], 0.0);
    EXPECT_LT(lc.gain[4], 0.0);
    EXPECT_NEAR(lc.phase[3], -90.0, 0.01);
    // At the crossing L = -j, so T = -j / (1 - j) = (1 - j) / 2, which is 0.7071 in magnitude, or
    // -3.0103 dB, at -45 degrees.
    EXPECT_NEAR(tc.gain[3], -3.0103, 1e-3);
    EXPECT_NEAR(tc.phase[3], -45.0, 0.01);
}

TEST_F(FrequencyResponseTest, VelocityLoopKeepsTheMeasuredPhaseBranch) {
    const Values w = ModelGrid();
    const RigidMachine machine(w);
    RigidMachine turned(w);
    // Lowering the phase by a full turn leaves the machine's complex response unchanged. The loop
    // starts at 2 to spare the header.
    for (std::size_t i = 2; i < turned.phase.size(); ++i) turned.phase[i] -= 360;
    const double ts = 1.0 / 18000.0;
    const Loop open = RunLoop(false, machine, 600, 20, 1e-4, ts),
               openTurned = RunLoop(false, turned, 600, 20, 1e-4, ts);
    const Loop closed = RunLoop(true, machine, 600, 20, 1e-4, ts),
               closedTurned = RunLoop(true, turned, 600, 20, 1e-4, ts);
    // The open loop's phase must carry the measured offset of 360 degrees. The closed loop depends
    // on L as a complex number, so its gain and phase must not change.
    for (std::size_t i = 2; i < w.size() + 2; ++i) {
        EXPECT_NEAR(openTurned.phase[i], open.phase[i] - 360, 1e-9) << i;
        EXPECT_NEAR(closedTurned.gain[i], closed.gain[i], 1e-9) << i;
        EXPECT_NEAR(closedTurned.phase[i], closed.phase[i], 1e-9) << i;
    }
    ExpectContinuous(Values(open.phase.begin() + 2, open.phase.end()));
    ExpectContinuous(Values(closed.phase.begin() + 2, closed.phase.end()));
    // The first closed-loop phase fixes the branch, between -180 (excluded) and 180. The points
    // after it follow by continuity.
    EXPECT_GT(closed.phase[2], -180.0);
    EXPECT_LE(closed.phase[2], 180.0);
}

TEST_F(FrequencyResponseTest, VelocityLoopRefusalsLeaveTheOutputs) {
    const double ts = 1.0 / 18000.0;
    const RigidMachine m(ModelGrid());
    const Values gain499(m.gain.begin(), m.gain.end() - 1);
    Values gain499Header = gain499;
    // The header is corrected to 499 so that the array is consistent in itself, and the refusal
    // comes from its disagreement with the 500 points of the other two.
    gain499Header[1] = 499;
    Values nanGain = m.gain;
    nanGain[10] = kNaN;
    Values g(502, kSentinel), p(502, kSentinel), f(502, kSentinel);
    struct Case {
        const char* what;
        const Values* gain;
        double vic, jm;
        std::int32_t status;
    };
    const Case cases[] = {
        {"no inertia", &m.gain, 20, 0.0, 3},
        {"VIC 0", &m.gain, 0.0, 1e-4, 3},
        {"gain of 499 points, phase and frequency of 500", &gain499Header, 20, 1e-4, 2},
        {"a NaN gain", &nanGain, 20, 1e-4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entries run against the same three outputs, so neither may touch them before its
        // arguments have been checked.
        for (const auto entry : {&km::voloop, &km::vcloop}) {
            EXPECT_EQ(entry(g, p, f, *c.gain, m.phase, m.freq, 600, c.vic, c.jm, ts), c.status);
            for (const Values* v : {&g, &p, &f})
                EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](double x) { return x == kSentinel; }));
        }
    }
}

}  // namespace
}  // namespace twr
