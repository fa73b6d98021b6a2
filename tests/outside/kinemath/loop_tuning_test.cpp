// The loop-response and feedback-tuning entries through the program's binding, on synthetic
// machines on the analyzer's axis: against values computed by a script independent of the code,
// against the chain of the single-loop entries, and on what a tuned set gives when its loops are
// evaluated again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <numbers>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

namespace km = kinemath;
using Values = std::vector<double>;
using Complex = std::complex<double>;
constexpr double kPi = std::numbers::pi;
// Degrees per radian; std::arg gives radians while the response curves carry their phase in
// degrees.
constexpr double kDeg = 180.0 / kPi;
constexpr double kJm = 1e-4;
// The two periods are decimal roundings of 1/18000 s and 1/4500 s, so kTp is four times kTv. kTp
// also bounds the position curves: pi / kTp is about 14137 rad/s.
constexpr double kTv = 5.555555555e-05;
constexpr double kTp = 0.00022222222222;
constexpr double kDelay = 0.3e-3;
constexpr int kPoints = 500;
// Fills the outputs before a call. An element that still holds it afterwards was not written,
// which is how the tests see that a refused call left its outputs alone.
constexpr double kSentinel = -77.0;

// The order is the layout of the tuning vector: item i stands at element 2 + i, after the two
// header elements. Moving an entry here shifts what the tests read and write. The enum is unscoped
// so that 2 + VFBF works as an index.
enum Item { FILT, VRFT, GD2, PG1, PG2, VG2, VIC, NH1, NHQ1, NH2, NHQ2, LPF, VRF1, VRF2, VFBF };

struct LoopTuningTest : test::TwrFixture {
    void TearDown() override {
        km::test::Reset();
        TwrFixture::TearDown();
    }
};

// The analyzer's axis: w_k = 2 pi 0.1 x 45000^(k / 499).
Values Axis() {
    Values w;
    // The divisor 499.0 keeps the exponent fractional; an integer division would give 0 for every
    // k but the last. Neighbouring points are a factor 45000^(1/499), about 1.0217, apart, so the
    // axis resolves a frequency to roughly 2.2 %.
    for (int k = 0; k < kPoints; ++k) w.push_back(2 * kPi * 0.1 * std::pow(45000.0, k / (kPoints - 1.0)));
    return w;
}

// A machine response (speed per torque) at the frequencies: gain dB and a continuous phase whose
// first point lies in (-180, 180].
struct Machine {
    // Both run parallel to the frequencies they were sampled at: element i belongs to w[i].
    Values gain, phase;
};
// Evaluates g at each frequency and turns the complex value into dB and degrees. g must be finite
// and nonzero there, which is why an axis for these machines has to start above 0.
Machine Sampled(const Values& w, const std::function<Complex(double)>& g) {
    Machine m;
    for (const double x : w) {
        const Complex h = g(x);
        m.gain.push_back(20 * std::log10(std::abs(h)));
        double p = std::arg(h) * kDeg;
        // std::arg wraps at 180 degrees; this adds the whole turns that bring the point nearest
        // its predecessor. After -179, an argument of 179 becomes 179 + 360 x round(-358 / 360) =
        // -181. It holds only while the true phase moves less than 180 degrees from one point to
        // the next.
        if (!m.phase.empty()) p += 360.0 * std::round((m.phase.back() - p) / 360.0);
        m.phase.push_back(p);
    }
    return m;
}

// A rigid machine of total inertia j with the delay a measured response has.
Machine Rigid(const Values& w, double j) {
    // The polar factor has magnitude 1, so the delay changes phase alone: the gain is that of 1 /
    // (j w), and the phase is -90 degrees less w x kDelay in degrees.
    return Sampled(w, [j](double x) { return std::polar(1.0, -x * kDelay) / (j * Complex(0, x)); });
}

// A two-mass machine of total inertia j, anti-resonance fa and resonance fr (Hz) with their
// damping, the same delay.
Machine TwoMass(const Values& w, double j, double faHz, double za, double frHz, double zr) {
    const double wa = 2 * kPi * faHz, wr = 2 * kPi * frHz;
    return Sampled(w, [=](double x) {
        const Complex s(0, x);
        // The closing factor wr^2 / wa^2 makes the quotient of the two quadratics 1 at low
        // frequency, so j stays the total inertia there. Far above the resonance the gain then
        // lies (wr / wa)^2 above the rigid body: for 480 and 600 Hz a factor 1.5625, about 3.9 dB.
        return std::polar(1.0, -x * kDelay) * (s * s + 2 * za * wa * s + wa * wa) /
               (j * s * (s * s + 2 * zr * wr * s + wr * wr)) * (wr * wr / (wa * wa));
    });
}

// Puts the 15 x 1 header before the items. The header is fixed and not taken from the argument, so
// the caller has to pass all 15 items in the order of Item.
Values TuningVector(const Values& items) {
    Values t{15, 1};
    t.insert(t.end(), items.begin(), items.end());
    return t;
}

// VG2 600, VIC 20, PG2 40, filters off, the given low-pass of 18000 rad/s.
Values RigidTuning() { return TuningVector({0, 0, 2, 20, 40, 600, 20, 0, 0, 0, 0, 18000, 0, 0, 0x0010}); }

// Packs one curve per position into a block array. The size comes from the first curve, so there
// must be at least one and all must have its length.
Values Blocks(const std::vector<Values>& perPosition) {
    Values b = km::BlockArray(static_cast<long>(perPosition.front().size()), static_cast<long>(perPosition.size()));
    // Elements 0 to 2 are the header; the curves follow one after another, so point j of position
    // k lands at 3 + k x n + j.
    std::size_t at = 3;
    for (const Values& v : perPosition)
        for (const double x : v) b[at++] = x;
    return b;
}

// The outputs of one loop-response call with its status. Curves 1 and 2 are the open and closed
// velocity loop, 3 and 4 the open and closed position loop; freq12 and freq34 are the axes of each
// pair, shared by all positions.
struct LoopCall {
    Values gm, pm, pmFreq, gmFreq, freq12, gain1, phase1, gain2, phase2, freq34, gain3, phase3, gain4, phase4;
    // Holds -1 until Run stores the entry's own status.
    std::int32_t status = -1;
    long n = 0;

    // Sizes the outputs for the given counts and fills them, header elements included, with the
    // sentinel. The margin blocks take two elements per position, velocity loop first, then
    // position loop.
    explicit LoopCall(long positions, long points = kPoints) : n(points) {
        for (Values* v : {&gm, &pm, &pmFreq, &gmFreq}) v->assign(km::BlockArraySize(2, positions), kSentinel);
        for (Values* v : {&freq12, &freq34}) v->assign(km::MatrixSize(1, points), kSentinel);
        for (Values* v : {&gain1, &phase1, &gain2, &phase2, &gain3, &phase3, &gain4, &phase4})
            v->assign(km::BlockArraySize(points, positions), kSentinel);
    }
    // Takes the position count separately from the constructor and does not resize the outputs, so
    // a test can pass a count that disagrees with the data or shrink an output beforehand.
    void Run(std::int32_t positions, const Values& w, const Values& gain, const Values& phase, const Values& tuning,
             double tv = kTv, double tp = kTp) {
        status = km::KC_PVloopFR(gm, pm, pmFreq, gmFreq, freq12, gain1, phase1, gain2, phase2, freq34, gain3, phase3,
                                 gain4, phase4, positions, kJm, tv, tp, km::Vector(w), gain, phase, tuning);
    }
    // Point j of position k of a block output.
    static double At(const Values& block, long k, long j) {
        // The stride is read from the block's own header, because the entry may write fewer points
        // than there is room for. With 467 points per position, point 10 of position 2 is element
        // 3 + 934 + 10 = 947. It is meaningful only after a successful call, since before it the
        // header holds the sentinel.
        return block[3 + static_cast<std::size_t>(k * static_cast<long>(block[1]) + j)];
    }
};

// The usual successful path: packs the machines into blocks, sizes the outputs to match and runs
// the entry with the default periods. It works for an axis of any length, such as the three points
// of the notch test.
LoopCall Loops(const std::vector<Machine>& machines, const Values& w, const Values& tuning) {
    std::vector<Values> g, p;
    for (const Machine& m : machines) {
        g.push_back(m.gain);
        p.push_back(m.phase);
    }
    LoopCall c(static_cast<long>(machines.size()), static_cast<long>(w.size()));
    c.Run(static_cast<std::int32_t>(machines.size()), w, Blocks(g), Blocks(p), tuning);
    return c;
}

TEST_F(LoopTuningTest, RigidMachineLoopsMatchIndependentValues) {
    const Values w = Axis();
    const LoopCall c = Loops({Rigid(w, 3 * kJm)}, w, RigidTuning());
    ASSERT_EQ(c.status, KINEMATH_OK);
    struct Point {
        // k is the index on the axis. The pairs 1 to 4 follow the curve numbers; the closed loops,
        // 2 and 4, are close to 0 dB at the first point, where the open ones are high.
        long k;
        double g1, p1, g2, p2, g3, p3, g4, p4;
    };
    // The points span both crossovers. Point 200 lies near 46 rad/s, just past the position
    // crossover at 44.835, so the open position gain is already slightly negative (-0.204 dB),
    // while the velocity loop still has 16 dB.
    const Point points[] = {
        {0, 88.073493, -179.29267, 0.000343, 0.00197, 36.077945, -90.00603, -0.001057, -0.89989},
        {100, 50.822613, -173.96816, 0.024883, -0.00020, 17.452335, -90.06868, -0.076017, -7.63822},
        {200, 16.144981, -138.31648, 1.018487, -6.52705, -0.204212, -97.11333, -2.539648, -49.31939},
        {300, -5.814015, -105.77000, -5.647335, -75.83070, -25.520184, -170.84965, -25.054025, -170.34044},
        {400, -24.657343, -163.98361, -24.136205, -163.65642, -62.659204, -296.62193, -62.662071, -296.65964},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(testing::Message() << "point " << p.k);
        EXPECT_NEAR(LoopCall::At(c.gain1, 0, p.k), p.g1, 1e-6);
        EXPECT_NEAR(LoopCall::At(c.phase1, 0, p.k), p.p1, 1e-5);
        EXPECT_NEAR(LoopCall::At(c.gain2, 0, p.k), p.g2, 1e-6);
        EXPECT_NEAR(LoopCall::At(c.phase2, 0, p.k), p.p2, 1e-5);
        EXPECT_NEAR(LoopCall::At(c.gain3, 0, p.k), p.g3, 1e-6);
        EXPECT_NEAR(LoopCall::At(c.phase3, 0, p.k), p.p3, 1e-5);
        EXPECT_NEAR(LoopCall::At(c.gain4, 0, p.k), p.g4, 1e-6);
        EXPECT_NEAR(LoopCall::At(c.phase4, 0, p.k), p.p4, 1e-5);
    }
    // Margins: the velocity loop at 3, the position loop at 4.
    EXPECT_NEAR(c.gm[3], 26.4577, 1e-3);
    EXPECT_NEAR(c.gmFreq[3], 4122.20, 4122.20 * 1e-4);
    EXPECT_NEAR(c.pm[3], 71.9086, 1e-3);
    // The tolerance of about 0.02 rad/s is far below the axis step, some 4.5 rad/s here. 206.063
    // falls between points 269 and 270, so returning the nearest axis point would fail.
    EXPECT_NEAR(c.pmFreq[3], 206.063, 206.063 * 1e-4);
    EXPECT_NEAR(c.gm[4], 29.7696, 1e-3);
    EXPECT_NEAR(c.gmFreq[4], 509.923, 509.923 * 1e-4);
    EXPECT_NEAR(c.pm[4], 83.2809, 1e-3);
    EXPECT_NEAR(c.pmFreq[4], 44.835, 44.835 * 1e-4);
    // The velocity curves at every point, the position curves up to pi / Tp.
    EXPECT_EQ(c.freq12[1], kPoints);
    EXPECT_EQ(c.gain1[1], kPoints);
    EXPECT_EQ(c.freq34[1], 467);
    EXPECT_EQ(c.gain4[1], 467);
    // freq34 is a vector with two header elements, so its last point, number 466, is at 2 + 466; a
    // block has three, hence the 3 + 467 below for the first element past it.
    EXPECT_NEAR(c.freq34[2 + 466], 13920.8, 0.1);
    // The limit is about 14137 rad/s: point 466 at 13920.8 lies below it and point 467 at about
    // 14223 above, which gives the 467 points.
    EXPECT_LT(c.freq34[2 + 466], kPi / kTp);
    EXPECT_GT(w[467], kPi / kTp);
    EXPECT_EQ(c.gain4[3 + 467], kSentinel);  // nothing written past the block
}

// The velocity curves are the single-loop entries' chain: the filter's response in series with
// the machine, then the open or the closed velocity loop.
TEST_F(LoopTuningTest, VelocityCurvesAreTheChainOfTheSingleLoopEntries) {
    const Values w = Axis();
    const Machine m = Rigid(w, 3 * kJm);
    struct Case {
        double vfbf, lpf, cutoff;  // the cut-off the loops must use
    };
    // Digit 3 of VFBF: 1 the given LPF; 0 the rule's cut-off from VG2 600 and GD2 2 (2000, raised
    // to 3141).
    const Case cases[] = {{0x0010, 18000, 18000}, {0x0110, 5000, 5000}, {0x0100, 5000, 3141}};
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << "VFBF " << cs.vfbf);
        Values tuning = RigidTuning();
        tuning[2 + VFBF] = cs.vfbf;
        tuning[2 + LPF] = cs.lpf;
        const LoopCall c = Loops({m}, w, tuning);
        ASSERT_EQ(c.status, KINEMATH_OK);

        // Two header elements and two coefficients each, enough for a first-order filter; the
        // second-order notch further down takes five.
        Values num(4), den(4), bode(km::CombinedResponseSize(kPoints));
        // The chain is handed the cut-off directly, whereas the loop call has to work it out from
        // VFBF, LPF, VG2 and GD2. Agreement of the curves therefore checks that choice as well.
        ASSERT_EQ(km::filLPF(num, den, cs.cutoff, 600, 2, kTv, 0), KINEMATH_OK);
        ASSERT_EQ(km::dbode2(bode, num, den, km::Vector(w), kTv), KINEMATH_OK);
        Values fg(kPoints + 2), fp(kPoints + 2), ff(kPoints + 2);
        ASSERT_EQ(km::divide_freq(bode, fg, fp, ff), KINEMATH_OK);
        Values sg(kPoints + 2), sp(kPoints + 2), sf(kPoints + 2);
        ASSERT_EQ(
            km::FreqRespSerialSynthesis(sg, sp, sf, km::Vector(m.gain), km::Vector(m.phase), km::Vector(w), fg, fp, ff),
            KINEMATH_OK);
        Values og(kPoints + 2), op(kPoints + 2), of(kPoints + 2), cg(kPoints + 2), cp(kPoints + 2), cf(kPoints + 2);
        // Both loops start from the same series response in sg, sp and sf: voloop gives the open
        // loop for curves 1, vcloop the closed loop for curves 2.
        ASSERT_EQ(km::voloop(og, op, of, sg, sp, sf, 600, 20, kJm, kTv), KINEMATH_OK);
        ASSERT_EQ(km::vcloop(cg, cp, cf, sg, sp, sf, 600, 20, kJm, kTv), KINEMATH_OK);
        double worst = 0;
        for (long j = 0; j < kPoints; ++j) {
            const auto i = static_cast<std::size_t>(j + 2);
            // One running maximum covers both gains, both phases and the frequency axis. The
            // vectors carry two header elements, so point j is at i = j + 2 there and at i - 2 in
            // the plain axis w.
            worst =
                std::max({worst, std::abs(LoopCall::At(c.gain1, 0, j) - og[i]),
                          std::abs(LoopCall::At(c.phase1, 0, j) - op[i]), std::abs(LoopCall::At(c.gain2, 0, j) - cg[i]),
                          std::abs(LoopCall::At(c.phase2, 0, j) - cp[i]), std::abs(c.freq12[i] - w[i - 2])});
        }
        EXPECT_LT(worst, 1e-9);
    }
}

TEST_F(LoopTuningTest, EachPositionHasItsOwnMarginsAndBlocks) {
    const Values w = Axis();
    const double inertias[] = {3.0, 3.3, 2.7};
    std::vector<Machine> machines;
    for (const double r : inertias) machines.push_back(Rigid(w, r * kJm));
    const LoopCall all = Loops(machines, w, RigidTuning());
    ASSERT_EQ(all.status, KINEMATH_OK);
    for (const Values* v : {&all.gm, &all.pm, &all.pmFreq, &all.gmFreq}) {
        // One row, two loops, three positions.
        EXPECT_EQ((*v)[0], 1);
        EXPECT_EQ((*v)[1], 2);
        EXPECT_EQ((*v)[2], 3);
    }
    for (long k = 0; k < 3; ++k) {
        SCOPED_TRACE(testing::Message() << "position " << k);
        // The same machine alone is the reference: what a position gets must not depend on the
        // other positions or on its place among them.
        const LoopCall one = Loops({machines[static_cast<std::size_t>(k)]}, w, RigidTuning());
        ASSERT_EQ(one.status, KINEMATH_OK);
        const auto at = static_cast<std::size_t>(3 + 2 * k);
        for (auto [a, b] : {std::pair{&all.gm, &one.gm}, std::pair{&all.pm, &one.pm},
                            std::pair{&all.pmFreq, &one.pmFreq}, std::pair{&all.gmFreq, &one.gmFreq}}) {
            // Compared exactly, without a tolerance, as the same arithmetic on the same inputs
            // must give the same bits. Even a slight influence of a neighbouring position would
            // show.
            EXPECT_EQ((*a)[at], (*b)[3]);
            EXPECT_EQ((*a)[at + 1], (*b)[4]);
        }
        for (auto [a, b] : {std::pair{&all.gain1, &one.gain1}, std::pair{&all.phase2, &one.phase2},
                            std::pair{&all.gain3, &one.gain3}, std::pair{&all.phase4, &one.phase4}}) {
            // The count comes from the header because it differs: 500 points for the velocity
            // curves, 467 for the position curves.
            const long n = static_cast<long>((*a)[1]);
            for (long j = 0; j < n; ++j) ASSERT_EQ(LoopCall::At(*a, k, j), LoopCall::At(*b, 0, j)) << j;
        }
    }
    // A heavier machine has the lower velocity crossover, a lighter one the higher.
    EXPECT_LT(all.pmFreq[3 + 2], all.pmFreq[3]);
    // Element 3 + 2k is the velocity crossover of position k, so 3 + 4 is the machine with 2.7
    // times kJm and 3 + 2, above, the one with 3.3.
    EXPECT_GT(all.pmFreq[3 + 4], all.pmFreq[3]);
}

TEST_F(LoopTuningTest, NotchOneAsGivenCutsTheLoopAtItsCentre) {
    // A short axis of its own puts one sample exactly on the notch centre; on the usual axis 600
    // Hz falls between two points and the full depth would not be seen.
    const Values w{2 * kPi * 100, 2 * kPi * 600, 2 * kPi * 1000};
    const Machine m = Rigid(w, 3 * kJm);
    Values tuning = RigidTuning();
    const LoopCall without = Loops({m}, w, tuning);
    // The last digit of FILT switches notch 1: 0 off, 1 chosen by the tuning, 2 used as given in
    // NH1 and NHQ1.
    tuning[2 + FILT] = 0x0002;
    tuning[2 + NH1] = 600;
    tuning[2 + NHQ1] = 0x0000;  // width code 0, depth code 0
    const LoopCall with = Loops({m}, w, tuning);
    ASSERT_EQ(without.status, KINEMATH_OK);
    ASSERT_EQ(with.status, KINEMATH_OK);
    // In the open loop the notch is a factor in series, so the difference in dB is the notch
    // alone: -40 dB, a hundredth, for depth code 0. The closed curve would not separate like this.
    EXPECT_NEAR(LoopCall::At(with.gain1, 0, 1) - LoopCall::At(without.gain1, 0, 1), -40.0, 1e-6);
    // The notch's phase: 0 at its centre, a lag below, a lead above.
    EXPECT_NEAR(LoopCall::At(with.phase1, 0, 1), LoopCall::At(without.phase1, 0, 1), 1e-9);
    EXPECT_LT(LoopCall::At(with.phase1, 0, 0), LoopCall::At(without.phase1, 0, 0));
    EXPECT_GT(LoopCall::At(with.phase1, 0, 2), LoopCall::At(without.phase1, 0, 2));
    // A depth digit above the last code is the last code, as the amplifier reads it.
    tuning[2 + NHQ1] = 0x00F0;
    const LoopCall beyond = Loops({m}, w, tuning);
    tuning[2 + NHQ1] = 0x0030;
    const LoopCall last = Loops({m}, w, tuning);
    ASSERT_EQ(beyond.status, KINEMATH_OK);
    EXPECT_EQ(beyond.gain1, last.gain1);
    EXPECT_NEAR(LoopCall::At(last.gain1, 0, 1) - LoopCall::At(without.gain1, 0, 1), -4.0, 1e-6);
    // At 4500 Hz, the parameter's initial value, the notch is off as the amplifier runs it.
    tuning[2 + NH1] = 4500;
    const LoopCall off = Loops({m}, w, tuning);
    ASSERT_EQ(off.status, KINEMATH_OK);
    // Exact equality, header included: the notch has to be left out of the loop, not merely have
    // little effect.
    EXPECT_EQ(off.gain1, without.gain1);
    EXPECT_EQ(off.phase1, without.phase1);
}

TEST_F(LoopTuningTest, LoopResponsesRefuseBadInputsAndWriteNothing) {
    const Values w = Axis();
    const Machine m = Rigid(w, 3 * kJm);
    const Values g1 = Blocks({m.gain}), p1 = Blocks({m.phase});
    struct Case {
        const char* what;
        std::function<void(LoopCall&)> run;
        std::int32_t status;
    };
    Values tuning14 = RigidTuning();
    // The header and the length are changed together, so the vector is consistent in itself and
    // only its size is wrong.
    tuning14[0] = 14;
    tuning14.pop_back();
    Values hexFraction = RigidTuning();
    // 16 alone would be the valid word 0x0010; the fraction is what must be refused, not cut off.
    hexFraction[2 + VFBF] = 16.5;
    const Case cases[] = {
        {"a 14 x 1 tuning vector", [&](LoopCall& c) { c.Run(1, w, g1, p1, tuning14); }, KINEMATH_BAD_ARRAY},
        {"blocks of 2 positions for 3",
         [&](LoopCall& c) {
             c.Run(3, w, Blocks({m.gain, m.gain}), Blocks({m.phase, m.phase}), RigidTuning());
         },
         KINEMATH_SHAPE_MISMATCH},
        {"Tv 0", [&](LoopCall& c) { c.Run(1, w, g1, p1, RigidTuning(), 0.0); }, KINEMATH_OUT_OF_RANGE},
        {"no position", [&](LoopCall& c) { c.Run(0, w, g1, p1, RigidTuning()); }, KINEMATH_OUT_OF_RANGE},
        {"a word that is not whole", [&](LoopCall& c) { c.Run(1, w, g1, p1, hexFraction); }, KINEMATH_OUT_OF_RANGE},
        {"block outputs for 499 points",
         [&](LoopCall& c) {
             // Shrinks this one output to 3 + 499 = 502 elements, where 500 points need 503.
             c.gain2.resize(km::BlockArraySize(499, 1));
             c.Run(1, w, g1, p1, RigidTuning());
         },
         KINEMATH_OUTPUT_TOO_SMALL},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        // Room for three positions, so in the other cases the outputs are large enough and cannot
        // be the cause of the refusal.
        LoopCall c(3);
        cs.run(c);
        EXPECT_EQ(c.status, cs.status);
        // A sample of the fourteen outputs: one margin block, one axis, and the first and last of
        // the curve blocks.
        for (const Values* v : {&c.gm, &c.freq12, &c.gain1, &c.phase4})
            EXPECT_TRUE(std::all_of(v->begin(), v->end(), [](double x) { return x == kSentinel; }));
    }
}

// ---- the tuning

struct TuneCall {
    // tuning goes in as the input and comes back as the result. diagnosis and spare hold two
    // header elements and 13 values; in diagnosis, elements 2 to 5 are the worst velocity gain and
    // phase margins and the worst position ones, 6 a position counted from 0, 7 the level.
    Values tuning, diagnosis = Values(15, kSentinel), spare = Values(15, kSentinel);
    std::int32_t status = -1;
};

// A negative positions stands for the number of machines. Any other value, 0 included, is passed
// on as it is, so a test can give a count that is wrong.
TuneCall Tune(const std::vector<Machine>& machines, const std::vector<double>& inertias, const Values& w,
              const Values& tuning, double gmTarget = 12, double pmTarget = 45, std::int32_t positions = -1,
              std::int32_t mode = 0, std::int32_t reserved = 0) {
    std::vector<Values> g, p;
    for (const Machine& m : machines) {
        g.push_back(m.gain);
        p.push_back(m.phase);
    }
    Values j = km::BlockArray(1, static_cast<long>(inertias.size()));
    for (std::size_t k = 0; k < inertias.size(); ++k) j[3 + k] = inertias[k];
    TuneCall c;
    // The entry overwrites this copy, so the caller's vector stays available for comparison or
    // another run.
    c.tuning = tuning;
    c.status = km::KC_FBGainTune_1(c.tuning, positions < 0 ? static_cast<std::int32_t>(machines.size()) : positions,
                                   mode, gmTarget, pmTarget, kJm, j, reserved, km::Vector(w), Blocks(g), Blocks(p),
                                   c.diagnosis, c.spare);
    return c;
}

// GD2 2, filters and vibration suppression off, the rule's low-pass.
Values TuneInput() { return TuningVector({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000}); }

// Digit 1 is the leftmost of four hex digits. For 0x0120, digit 2 is (0x0120 >> 8) & 15 = 1 and
// digit 3 is (0x0120 >> 4) & 15 = 2.
int Digit(double word, int digit) { return (static_cast<int>(word) >> (4 * (4 - digit))) & 15; }

struct Worst {
    double velocityGain = 1e9, velocityPhase = 1e9, positionGain = 1e9, positionPhase = 1e9;
};
// The worst margins over the positions of a loop-response call.
Worst WorstOf(const LoopCall& c, long positions) {
    Worst m;
    for (long k = 0; k < positions; ++k) {
        const auto v = static_cast<std::size_t>(3 + 2 * k);
        // Each of the four minima is taken on its own, so they may come from different positions.
        m.velocityGain = std::min(m.velocityGain, c.gm[v]);
        m.velocityPhase = std::min(m.velocityPhase, c.pm[v]);
        m.positionGain = std::min(m.positionGain, c.gm[v + 1]);
        m.positionPhase = std::min(m.positionPhase, c.pm[v + 1]);
    }
    return m;
}

TEST_F(LoopTuningTest, RigidMachinesTuneToTheHighestLevelMeetingTheTargets) {
    const Values w = Axis();
    std::vector<Machine> machines;
    std::vector<double> inertias;
    for (const double r : {3.0, 3.3, 2.7}) {
        machines.push_back(Rigid(w, r * kJm));
        inertias.push_back(r * kJm);
    }
    const TuneCall c = Tune(machines, inertias, w, TuneInput());
    ASSERT_EQ(c.status, KINEMATH_OK);
    const Values& t = c.tuning;
    EXPECT_EQ(t[2 + PG1], 102);
    EXPECT_EQ(t[2 + PG2], 204);
    EXPECT_EQ(t[2 + VG2], 2449);
    EXPECT_NEAR(t[2 + VIC], 4.9, 1e-12);
    // The cut-off follows the gain: 10 x 2449 / 3, rounded, with 3 being one plus GD2.
    EXPECT_EQ(t[2 + LPF], 8163);
    EXPECT_EQ(t[2 + GD2], 2);
    // What was off on input has to stay off, with its words and frequencies untouched.
    for (const Item i : {FILT, VRFT, NH1, NHQ1, NH2, NHQ2, VRF1, VRF2, VFBF}) EXPECT_EQ(t[2 + i], 0) << i;
    EXPECT_EQ(c.diagnosis[0], 1);
    EXPECT_EQ(c.diagnosis[1], 13);
    EXPECT_NEAR(c.diagnosis[2], 12.14, 0.01);
    EXPECT_NEAR(c.diagnosis[3], 53.86, 0.01);
    EXPECT_NEAR(c.diagnosis[4], 13.74, 0.01);
    EXPECT_NEAR(c.diagnosis[5], 75.71, 0.01);
    EXPECT_EQ(c.diagnosis[6], 2);  // the lightest machine: the highest crossover
    EXPECT_EQ(c.diagnosis[7], 24);
    EXPECT_TRUE(std::all_of(c.spare.begin() + 2, c.spare.end(), [](double x) { return x == 0; }));

    // The tuned set, evaluated again, meets the targets at every position with the margins the
    // tuning reported; one level higher breaks the gain margin.
    const LoopCall tuned = Loops(machines, w, t);
    ASSERT_EQ(tuned.status, KINEMATH_OK);
    const Worst got = WorstOf(tuned, 3);
    // (The tuning runs at the amplifier's periods, the call at their decimal constants.)
    EXPECT_NEAR(got.velocityGain, c.diagnosis[2], 1e-6);
    EXPECT_NEAR(got.velocityPhase, c.diagnosis[3], 1e-6);
    EXPECT_NEAR(got.positionGain, c.diagnosis[4], 1e-6);
    EXPECT_NEAR(got.positionPhase, c.diagnosis[5], 1e-6);
    Values higher = t;
    // One level up moves all five items together. VFBF is still 0, so the loops take the rule's
    // cut-off; LPF is set to the matching value, 10 x 2878 / 3.
    higher[2 + PG1] = 120;
    higher[2 + PG2] = 240;
    higher[2 + VG2] = 2878;
    higher[2 + VIC] = 4.2;
    higher[2 + LPF] = 9593;
    const LoopCall above = Loops(machines, w, higher);
    ASSERT_EQ(above.status, KINEMATH_OK);
    // The velocity gain margin is what limits the level: 12.14 dB meets the target of 12 and 10.86
    // dB does not, while the phase margin of 53.86 degrees still has room above 45.
    EXPECT_NEAR(WorstOf(above, 3).velocityGain, 10.86, 0.01);
}

TEST_F(LoopTuningTest, AutomaticNotchOneTakesTheResonanceAndRaisesTheLevel) {
    const Values w = Axis();
    const double j = 3 * kJm;
    const Machine m = TwoMass(w, j, 480, 0.05, 600, 0.05);
    // The machine's peak over its rigid body: about +15 dB near 600 Hz.
    double peak = -1e9;
    long at = 0;
    for (long i = 0; i < kPoints; ++i) {
        // Adding 20 log10(j w) cancels the rigid body 1 / (j w), so r is 0 dB for a rigid machine
        // and otherwise shows the resonance alone.
        const double r = m.gain[static_cast<std::size_t>(i)] + 20 * std::log10(j * w[static_cast<std::size_t>(i)]);
        if (r > peak) {
            peak = r;
            at = i;
        }
    }
    // Checks the synthetic machine itself; without a peak of this height the notch checks below
    // would prove nothing.
    ASSERT_NEAR(peak, 15.0, 1.0);

    Values input = TuneInput();
    const TuneCall off = Tune({m}, {j}, w, input);
    input[2 + FILT] = 0x0001;
    input[2 + NHQ1] = 0x0000;
    const TuneCall on = Tune({m}, {j}, w, input);
    ASSERT_EQ(off.status, KINEMATH_OK);
    ASSERT_EQ(on.status, KINEMATH_OK);
    const Values& t = on.tuning;
    // The automatic setting 1 comes back as 2, as given, so the returned set can go straight into
    // the loop-response call with the notch found.
    EXPECT_EQ(Digit(t[2 + FILT], 4), 2);
    // 3 % of 600 Hz, a little more than one axis step (about 13 Hz here), since the peak is known
    // only to the resolution of the axis.
    EXPECT_NEAR(t[2 + NH1], 600, 18);
    EXPECT_EQ(t[2 + NH1], std::round(t[2 + NH1]));
    EXPECT_GT(on.diagnosis[7], off.diagnosis[7]);
    EXPECT_EQ(on.diagnosis[8], t[2 + NH1]);

    // With the chosen codes the notch brings the peak below 0 dB.
    const int width = Digit(t[2 + NHQ1], 2), depth = Digit(t[2 + NHQ1], 3);
    Values num(5), den(5), bode(km::CombinedResponseSize(kPoints));
    ASSERT_EQ(km::filNH(num, den, t[2 + NH1], width, depth, kTv), KINEMATH_OK);
    ASSERT_EQ(km::dbode2(bode, num, den, km::Vector(w), kTv), KINEMATH_OK);
    // Machine and notch are in series, so their dB values add at the same axis point.
    EXPECT_LT(peak + km::MatrixAt(bode, 0, at), 0.0);
    // A shallower depth would not.
    if (depth < 3) {
        // Higher depth codes are shallower (0 gives -40 dB, 3 gives -4 dB), so depth + 1 is the
        // next weaker notch. Code 3 is the last and has no weaker one to compare with.
        ASSERT_EQ(km::filNH(num, den, t[2 + NH1], width, depth + 1, kTv), KINEMATH_OK);
        ASSERT_EQ(km::dbode2(bode, num, den, km::Vector(w), kTv), KINEMATH_OK);
        EXPECT_GE(peak + km::MatrixAt(bode, 0, at), 0.0);
    }

    // The tuned set meets the targets when its loops are evaluated again.
    const LoopCall tuned = Loops({m}, w, t);
    ASSERT_EQ(tuned.status, KINEMATH_OK);
    const Worst got = WorstOf(tuned, 1);
    EXPECT_GE(std::min(got.velocityGain, got.positionGain), 12.0);
    EXPECT_GE(std::min(got.velocityPhase, got.positionPhase), 45.0);

    // Notch 1 as given: its frequency and codes stay.
    input[2 + FILT] = 0x0002;
    // Deliberately off the true peak near 600 Hz: a tuning that searched again would move it and
    // be noticed.
    input[2 + NH1] = 610;
    input[2 + NHQ1] = 0x0120;
    const TuneCall given = Tune({m}, {j}, w, input);
    ASSERT_EQ(given.status, KINEMATH_OK);
    EXPECT_EQ(given.tuning[2 + FILT], 0x0002);
    EXPECT_EQ(given.tuning[2 + NH1], 610);
    EXPECT_EQ(given.tuning[2 + NHQ1], 0x0120);
}

TEST_F(LoopTuningTest, AutomaticNotchTwoTakesTheNextResonanceAwayFromNotchOne) {
    const Values w = Axis();
    const double j = 3 * kJm;
    // Two resonances: the higher peak near 600 Hz, the second (of the product) at 1571 Hz.
    const Machine a = TwoMass(w, j, 480, 0.05, 600, 0.05), b = TwoMass(w, j, 1300, 0.05, 1500, 0.08);
    Machine m;
    for (long i = 0; i < kPoints; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The product of both pairs over the rigid body.
        m.gain.push_back(a.gain[k] + b.gain[k] + 20 * std::log10(j * w[k]));
        // Each phase holds the rigid body's -90 degrees and the delay, so the sum has both twice.
        // Adding 90 and w x kDelay in degrees removes one set, as the gain line removes one 1 / (j
        // w).
        m.phase.push_back(a.phase[k] + b.phase[k] + 90 + w[k] * kDelay * kDeg);
    }
    struct Case {
        int filt, nhq2;
        // Expected last digits after the tuning: FILT goes from 1 to 2, whereas NHQ2 keeps its 1
        // or 0.
        int filtAfter, nhq2Digit4;
        double nh1, nh2;  // 0: not checked
    };
    const Case cases[] = {
        {1, 1, 2, 1, 600, 1571},  // both automatic: 600 Hz, then the next peak 20 % away
        {0, 1, 0, 1, 0, 600},     // notch 1 off: notch 2 takes the highest peak
        {1, 0, 2, 0, 600, 0},     // notch 2 off stays off
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(testing::Message() << "FILT " << cs.filt << ", NHQ2 " << cs.nhq2);
        Values input = TuneInput();
        input[2 + FILT] = cs.filt;
        // The upper digits hold width code 1 and depth code 2, the last digit the switch, so the
        // case with notch 2 off can check that the whole word survives.
        input[2 + NHQ2] = 0x0120 | cs.nhq2;
        const TuneCall c = Tune({m}, {j}, w, input);
        ASSERT_EQ(c.status, KINEMATH_OK);
        EXPECT_EQ(Digit(c.tuning[2 + FILT], 4), cs.filtAfter);
        EXPECT_EQ(Digit(c.tuning[2 + NHQ2], 4), cs.nhq2Digit4);
        if (cs.nh1 > 0) {
            EXPECT_NEAR(c.tuning[2 + NH1], cs.nh1, 0.03 * cs.nh1);
        }
        if (cs.nh2 > 0) {
            EXPECT_NEAR(c.tuning[2 + NH2], cs.nh2, 0.03 * cs.nh2);
        }
        if (cs.nhq2Digit4 == 0) {
            EXPECT_EQ(c.tuning[2 + NHQ2], 0x0120);
        }
    }
}

TEST_F(LoopTuningTest, AutomaticVibrationSuppressionTakesTheLowPair) {
    const Values w = Axis();
    const double j = 3 * kJm;
    const Machine m = TwoMass(w, j, 20, 0.05, 35, 0.05);
    Values input = TuneInput();
    input[2 + VRFT] = 0x0101;
    const TuneCall c = Tune({m}, {j}, w, input);
    ASSERT_EQ(c.status, KINEMATH_OK);
    // Only the last digit changes, from automatic to as given; the 1 in the second digit is kept.
    EXPECT_EQ(c.tuning[2 + VRFT], 0x0102);
    // VRF1 takes the anti-resonance and VRF2 the resonance, each within 3 %.
    EXPECT_NEAR(c.tuning[2 + VRF1], 20.0, 0.6);
    EXPECT_NEAR(c.tuning[2 + VRF2], 35.0, 1.05);
    // The frequency is given in steps of 0.1 Hz, so ten times its value must be whole.
    EXPECT_NEAR(c.tuning[2 + VRF1] * 10, std::round(c.tuning[2 + VRF1] * 10), 1e-9);
    EXPECT_EQ(c.diagnosis[10], c.tuning[2 + VRF1]);
    EXPECT_EQ(c.diagnosis[11], c.tuning[2 + VRF2]);

    // A rigid machine has no pair: vibration suppression off, its frequencies kept.
    input[2 + VRF1] = 12.5;
    input[2 + VRF2] = 40;
    const TuneCall rigid = Tune({Rigid(w, j)}, {j}, w, input);
    // Finding no pair is a result and not an error: the call succeeds and the last digit of VRFT
    // becomes 0.
    ASSERT_EQ(rigid.status, KINEMATH_OK);
    EXPECT_EQ(rigid.tuning[2 + VRFT], 0x0100);
    EXPECT_EQ(rigid.tuning[2 + VRF1], 12.5);
    EXPECT_EQ(rigid.tuning[2 + VRF2], 40);
    EXPECT_EQ(rigid.diagnosis[10], 0);
}

TEST_F(LoopTuningTest, TuningRefusesWhatItCannotMeetOrRead) {
    const Values w = Axis();
    const double j = 3 * kJm;
    const std::vector<Machine> one{Rigid(w, j)};
    struct Case {
        const char* what;
        double gm, pm;
        std::int32_t positions, mode, reserved;
        std::int32_t status;
    };
    // 40 dB and 89 degrees are admissible targets, so that case is refused only because no level
    // meets them. 90 degrees and 0 dB are outside the admissible range and get the other status.
    const Case cases[] = {
        {"targets 40 dB and 89 degrees", 40, 89, 1, 0, 0, KINEMATH_TARGETS_UNMET},
        {"mode 1", 12, 45, 1, 1, 0, KINEMATH_OUT_OF_RANGE},
        {"reserved 5", 12, 45, 1, 0, 5, KINEMATH_OUT_OF_RANGE},
        {"no position", 12, 45, 0, 0, 0, KINEMATH_OUT_OF_RANGE},
        {"a phase margin of 90", 12, 90, 1, 0, 0, KINEMATH_OUT_OF_RANGE},
        {"a gain margin of 0", 0, 45, 1, 0, 0, KINEMATH_OUT_OF_RANGE},
    };
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.what);
        const TuneCall c = Tune(one, {j}, w, TuneInput(), cs.gm, cs.pm, cs.positions, cs.mode, cs.reserved);
        EXPECT_EQ(c.status, cs.status);
        // The tuning vector is both input and output, so a refused call has to leave the caller's
        // values exactly as they were.
        EXPECT_EQ(c.tuning, TuneInput());
        EXPECT_TRUE(std::all_of(c.diagnosis.begin(), c.diagnosis.end(), [](double x) { return x == kSentinel; }));
    }
    // A mode digit the tuning does not know, and an inertia block for another count of positions.
    Values badMode = TuneInput();
    badMode[2 + FILT] = 3;
    EXPECT_EQ(Tune(one, {j}, w, badMode).status, KINEMATH_OUT_OF_RANGE);
    EXPECT_EQ(Tune(one, {j, j}, w, TuneInput()).status, KINEMATH_SHAPE_MISMATCH);
}

// A recorded axis may repeat a point; one that goes back is refused.
TEST_F(LoopTuningTest, RepeatedFrequencyPointsAreTakenAndDescendingOnesRefused) {
    Values w = Axis();
    const double j = 3 * kJm;
    // Sampled before the axis is altered, so the response keeps its true peak and only the
    // recorded frequency of that point is wrong.
    const Machine m = TwoMass(w, j, 480, 0.05, 600, 0.05);
    // The resonance's highest point recorded at its predecessor's frequency.
    w[406] = w[405];
    Values input = TuneInput();
    input[2 + FILT] = 0x0001;
    const TuneCall c = Tune({m}, {j}, w, input);
    ASSERT_EQ(c.status, KINEMATH_OK);
    // The repeated point makes a step of zero width; a slope or interpolation taken across it
    // would divide by zero and show up here as an infinity or NaN.
    EXPECT_TRUE(std::all_of(c.tuning.begin(), c.tuning.end(), [](double x) { return std::isfinite(x); }));
    EXPECT_EQ(Digit(c.tuning[2 + FILT], 4), 2);
    EXPECT_NEAR(c.tuning[2 + NH1], 600, 18);
    EXPECT_EQ(Loops({m}, w, c.tuning).status, KINEMATH_OK);

    // Exchanging two neighbours makes a single step backwards, which is enough for both entries to
    // refuse the axis.
    std::swap(w[100], w[101]);
    EXPECT_EQ(Loops({m}, w, c.tuning).status, KINEMATH_OUT_OF_RANGE);
    EXPECT_EQ(Tune({m}, {j}, w, input).status, KINEMATH_OUT_OF_RANGE);
}

}  // namespace
}  // namespace twr
