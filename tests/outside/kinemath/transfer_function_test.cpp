// The math library's servo filters, transfer-function responses, response connections and
// stability margins through the program's binding, against closed forms, values computed by a
// 30-digit script independent of the code, and the test's own Horner evaluation; and the
// velocity-loop window's chain of calls on a rigid machine.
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
// Sampling at 18 kHz puts the Nyquist frequency at 9000 Hz, or pi / kT in rad/s.
constexpr double kT = 1.0 / 18000.0;
// Output arrays are filled with this value beforehand, so that an element the library did not
// write can be recognised.
constexpr double kSentinel = -77.0;
constexpr double kHalfPowerDb = -3.010299956639812;

struct TransferFunctionTest : test::TwrFixture {
    void TearDown() override {
        // The reset runs before the base class tears down, so the seam is restored while the base
        // fixture is still set up.
        km::test::Reset();
        TwrFixture::TearDown();
    }
};

bool Untouched(const Values& v) {
    // The comparison is exact because the sentinel is copied, never computed. An empty vector
    // counts as untouched.
    return std::all_of(v.begin(), v.end(), [](double x) { return x == kSentinel; });
}

// w_k from f0 to f1 Hz, `points` points evenly in log frequency, in rad/s.
Values LogAxis(double f0Hz, double f1Hz, int points) {
    Values w;
    // Dividing by points - 1.0 keeps the exponent fractional and puts the last point on f1. At
    // least two points are needed, since one would give 0 / 0.
    for (int k = 0; k < points; ++k) w.push_back(2 * kPi * f0Hz * std::pow(f1Hz / f0Hz, k / (points - 1.0)));
    return w;
}

// These are bare rows without the two leading size elements that the library's vectors carry.
struct Bode {
    Values gain, phase, freq;
};

// The combined response of bode2 (ts 0) or dbode2 read back into rows.
Bode Response(const Values& num, const Values& den, const Values& w, double ts = 0) {
    const long n = static_cast<long>(w.size());
    Values out(km::CombinedResponseSize(n), kSentinel);
    // The frequencies arrive bare and get their size header here, while num and den must already
    // carry theirs.
    const Values freq = km::Vector(w);
    // A period of exactly 0 selects the continuous call. EXPECT is used because ASSERT cannot
    // leave a function that returns a value.
    EXPECT_EQ(ts == 0 ? km::bode2(out, num, den, freq) : km::dbode2(out, num, den, freq, ts), KINEMATH_OK);
    Bode r;
    for (long k = 0; k < n; ++k) {
        r.gain.push_back(km::MatrixAt(out, 0, k));
        r.phase.push_back(km::MatrixAt(out, 1, k));
        r.freq.push_back(km::MatrixAt(out, 2, k));
    }
    return r;
}

double GainAt(const Values& num, const Values& den, double w, double ts) { return Response(num, den, {w}, ts).gain[0]; }

// The frequency (Hz) between lo and hi where the gain crosses `level`, by bisection.
double Crossing(const Values& num, const Values& den, double ts, double loHz, double hiHz, double level) {
    // Remembers on which side of the level the low end lies, so falling and rising crossings are
    // both found. The two ends must lie on opposite sides.
    const bool risingAtLo = GainAt(num, den, 2 * kPi * loHz, ts) > level;
    // Each pass moves the end that lies on the same side as the midpoint. Sixty halvings shrink
    // the widest interval used, 8499 Hz, below the resolution of a double.
    for (int i = 0; i < 60; ++i) {
        const double mid = (loHz + hiHz) / 2;
        ((GainAt(num, den, 2 * kPi * mid, ts) > level) == risingAtLo ? loHz : hiHz) = mid;
    }
    return (loHz + hiHz) / 2;
}

void ExpectContinuous(const Values& phase) {
    // A branch flip would show as a jump of about 360 degrees. The 500-point axis has steps of
    // about 2.2 %, over which the lightly damped pair below turns by up to about 94 degrees, so
    // 120 separates the two.
    for (std::size_t k = 1; k < phase.size(); ++k) EXPECT_LT(std::abs(phase[k] - phase[k - 1]), 120.0) << k;
}

struct Filter {
    Values num, den;
};

Filter Notch(double freqHz, int width, int depth, double ts = kT) {
    // Five elements hold the header (1 row, 3 columns) and three coefficients, highest power
    // first.
    Filter f{Values(5, kSentinel), Values(5, kSentinel)};
    EXPECT_EQ(km::filNH(f.num, f.den, freqHz, width, depth, ts), KINEMATH_OK);
    return f;
}

TEST_F(TransferFunctionTest, NotchesHaveTheirDepthAtTheCentreAndTheirWidth) {
    struct Case {
        int width, depth;
        double b0, b1, b2, a1, a2, depthDb;
        double lowHz, highHz;  // -3 dB points; 0: not checked
    };
    // The depth at the centre is (b0 - b2) / (1 - a2). For width 0, depth 0 that is 0.000832 /
    // 0.083212 = 0.01, or -40 dB; for depth 1 it is 0.016603 / 0.083212 = 0.1995, or -14 dB. The
    // denominator depends on the width alone.
    const Case cases[] = {
        {0, 0, 0.958810209061, -1.887667979840, 0.957978092073, -1.887667979840, 0.916788301134, -40, 390.785, 639.336},
        {0, 1, 0.966695608912, -1.887667979840, 0.950092692221, -1.887667979840, 0.916788301134, -14, 0, 0},
        {0, 2, 0.974957737563, -1.887667979840, 0.941830563571, -1.887667979840, 0.916788301134, -8, 0, 0},
        {0, 3, 0.984645666840, -1.887667979840, 0.932142634294, -1.887667979840, 0.916788301134, -4, 0, 0},
        {1, 0, 0.939474422621, -1.849199227523, 0.938251683684, -1.849199227523, 0.877726106306, -40, 346.970, 719.506},
        {2, 0, 0.920910983821, -1.812267069033, 0.919313225919, -1.812267069033, 0.840224209740, -40, 309.516, 805.688},
        {3, 0, 0.903074522865, -1.776781240677, 0.901116432418, -1.776781240677, 0.804190955283, -40, 277.627, 896.973},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", depth " << c.depth);
        const Filter f = Notch(500, c.width, c.depth);
        const double num[] = {1, 3, c.b0, c.b1, c.b2}, den[] = {1, 3, 1, c.a1, c.a2};
        for (int i = 0; i < 5; ++i) {
            EXPECT_NEAR(f.num[static_cast<std::size_t>(i)], num[i], 1e-12) << i;
            EXPECT_NEAR(f.den[static_cast<std::size_t>(i)], den[i], 1e-12) << i;
        }
        EXPECT_NEAR(GainAt(f.num, f.den, 2 * kPi * 500, kT), c.depthDb, 1e-9);
        // At zero frequency and at Nyquist z is 1 and -1. The gain is 1 at both because b1 = a1
        // and b0 + b2 = 1 + a2, so the notch leaves the far ends of the band alone.
        EXPECT_NEAR(GainAt(f.num, f.den, 0, kT), 0.0, 1e-9);
        EXPECT_NEAR(GainAt(f.num, f.den, kPi / kT, kT), 0.0, 1e-9);
        if (c.lowHz > 0) {
            // The gain crosses -3 dB once on each side of the centre, so each side is searched on
            // its own, and the upper search ends just short of Nyquist.
            EXPECT_NEAR(Crossing(f.num, f.den, kT, 1, 500, kHalfPowerDb), c.lowHz, 0.01);
            EXPECT_NEAR(Crossing(f.num, f.den, kT, 500, 8999, kHalfPowerDb), c.highHz, 0.01);
        }
    }
}

TEST_F(TransferFunctionTest, LowPassFollowsTheBilinearLag) {
    Values num(4, kSentinel), den(4, kSentinel);
    // The cut-off is in rad/s, unlike the notch's Hz. With t = tan(3141 x kT / 2) = 0.08747 both
    // numerator coefficients are t / (1 + t) = 0.08044, and the last denominator one is -(1 - t) /
    // (1 + t) = -0.8391.
    ASSERT_EQ(km::filLPF(num, den, 3141, 600, 2, kT, 1), KINEMATH_OK);
    EXPECT_EQ(num[0], 1.0);
    EXPECT_EQ(num[1], 2.0);
    EXPECT_NEAR(num[2], 0.080436157357, 1e-12);
    EXPECT_NEAR(num[3], 0.080436157357, 1e-12);
    EXPECT_NEAR(den[2], 1.0, 1e-15);
    EXPECT_NEAR(den[3], -0.839127685287, 1e-12);
    // The tangent cancels the bilinear frequency warping, so the gain at 3141 is the exact
    // half-power value and the phase -45 degrees. The points are in rad/s and deliberately not in
    // ascending order here.
    const Bode r = Response(num, den, {3141, 100, 1000, 9000}, kT);
    const double gains[] = {kHalfPowerDb, -0.004377476, -0.417468102, -9.786958294};
    const double phases[] = {-45, -1.818888, -17.622105, -71.090160};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(r.gain[i], gains[i], 1e-9) << i;
        EXPECT_NEAR(r.phase[i], phases[i], 1e-6) << i;
    }
    // Mode 0 (the cut-off derived from VG2 and GD2) gives the same filter.
    Values num0(4, kSentinel), den0(4, kSentinel);
    // The coefficients belong to the 18000 rad/s passed in: 18000 x kT / 2 = 0.5, tan(0.5) =
    // 0.5463, and 0.5463 / 1.5463 = 0.3533.
    ASSERT_EQ(km::filLPF(num0, den0, 18000, 2000, 0, kT, 0), KINEMATH_OK);
    EXPECT_NEAR(num0[2], 0.353296003487, 1e-12);
    EXPECT_NEAR(num0[3], 0.353296003487, 1e-12);
    EXPECT_NEAR(den0[3], -0.293407993026, 1e-12);
}

TEST_F(TransferFunctionTest, ContinuousResponsesFollowTheirClosedForms) {
    const Values w = LogAxis(0.1, 4500, 500);
    // Coefficients run from the highest power down, so this is 1 / (0.01 s + 1) with its corner at
    // 100 rad/s.
    const Bode lag = Response(km::Vector(Values{1}), km::Vector(Values{0.01, 1}), w);
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(lag.gain[k], -10 * std::log10(1 + std::pow(0.01 * w[k], 2)), 1e-10) << k;
        EXPECT_NEAR(lag.phase[k], -std::atan(0.01 * w[k]) * 180 / kPi, 1e-10) << k;
    }
    // The leading zero in the numerator must not change the response: it is the same lag, read at
    // its corner.
    const Bode corner = Response(km::Vector(Values{0, 1}), km::Vector(Values{0.01, 1}), {100});
    EXPECT_NEAR(corner.gain[0], -3.0103, 1e-4);
    EXPECT_NEAR(corner.phase[0], -45.0, 1e-9);

    // A lightly damped pair: no branch flip, also where it falls between two points.
    const Values resonant = km::Vector(Values{1, 20, 1e6});
    const Bode r = Response(km::Vector(Values{1}), resonant, {100, 990, 1000, 1010, 10000});
    const double gains[] = {-119.912721616, -88.965537734, -86.020599913, -89.095827707, -159.912721616};
    const double phases[] = {-0.115749, -44.855678, -90, -134.857827, -179.884251};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(r.gain[i], gains[i], 1e-9) << i;
        EXPECT_NEAR(r.phase[i], phases[i], 1e-6) << i;
    }
    const Bode wide = Response(km::Vector(Values{1}), resonant, w);
    ExpectContinuous(wide.phase);
    EXPECT_NEAR(wide.phase.back(), -180.0, 1.0);
}

TEST_F(TransferFunctionTest, DiscreteResponseMatchesHornerEvaluation) {
    // Two periods' delay: 0 dB, the phase falling past -180 without a jump.
    const Values w = LogAxis(0.1, 8000, 500);
    // The pair is 1 / z^2, whose phase is -2 w T. At 8000 Hz that is -2 x 360 x 8000 / 18000 =
    // -320 degrees, which a principal value between -180 and 180 could not show.
    const Bode delay = Response(km::Vector(Values{0, 1}), km::Vector(Values{1, 0, 0}), w, kT);
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(delay.gain[k], 0.0, 1e-9) << k;
        EXPECT_NEAR(delay.phase[k], -2 * w[k] * kT * 180 / kPi, 1e-7) << k;
    }
    EXPECT_LT(delay.phase.back(), -300.0);

    // Two notches and a low-pass in series, against the test's own evaluation with the phase
    // unwrapped point to point.
    const Filter a = Notch(300, 0, 0), b = Notch(1200, 2, 1);
    const Values num = {0.1, 0.1}, den = {1, -0.8};
    // The iterators skip the two header elements, because the product below works on bare
    // coefficients.
    std::vector<Values> nums = {Values(a.num.begin() + 2, a.num.end()), Values(b.num.begin() + 2, b.num.end()), num};
    std::vector<Values> dens = {Values(a.den.begin() + 2, a.den.end()), Values(b.den.begin() + 2, b.den.end()), den};
    // Multiplies polynomials by direct convolution, starting from the constant 1. It stays apart
    // from km::conv so that the reference does not rest on the library under test.
    const auto product = [](const std::vector<Values>& parts) {
        Values p{1};
        for (const Values& q : parts) {
            Values next(p.size() + q.size() - 1, 0.0);
            for (std::size_t i = 0; i < p.size(); ++i)
                for (std::size_t j = 0; j < q.size(); ++j) next[i + j] += p[i] * q[j];
            p = next;
        }
        return p;
    };
    const Values numAll = product(nums), denAll = product(dens);
    const Bode chain = Response(km::Vector(numAll), km::Vector(denAll), w, kT);
    double previous = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        // Horner's scheme evaluates both polynomials at z = e^(j w T), highest power first, as the
        // coefficients are stored.
        const Complex z = std::polar(1.0, w[k] * kT);
        Complex n = 0, d = 0;
        for (double c : numAll) n = n * z + c;
        for (double c : denAll) d = d * z + c;
        const Complex h = n / d;
        double phase = std::arg(h) * 180 / kPi;
        // std::remainder brings the change between neighbours into -180 to 180 degrees, which
        // selects the nearest branch. The first point keeps the principal value, as it has no
        // predecessor.
        if (k > 0) phase = previous + std::remainder(phase - previous, 360.0);
        previous = phase;
        EXPECT_NEAR(chain.gain[k], 20 * std::log10(std::abs(h)), 1e-8) << k;
        EXPECT_NEAR(chain.phase[k], phase, 1e-7) << k;
    }
}

TEST_F(TransferFunctionTest, ConvMultipliesPolynomials) {
    Values out(16, kSentinel);
    // (z + 1)(z + 2) = z^2 + 3z + 2, so the result has the header 1, 3 and the coefficients 1, 3,
    // 2. The element after them must stay as it was, although the array has room for 14
    // coefficients.
    ASSERT_EQ(km::conv(out, km::Vector(Values{1, 1}), km::Vector(Values{1, 2})), KINEMATH_OK);
    EXPECT_EQ(Values(out.begin(), out.begin() + 5), (Values{1, 3, 1, 3, 2}));
    EXPECT_EQ(out[5], kSentinel);
    // Leading zeros count for nothing; the output may be an input.
    Values running = km::Vector(Values{0, 0, 1});
    // The array is longer than its header says: the count of 3 sets what is read, and the spare
    // elements are room for the result. The product has 2 coefficients, not 4, since the two
    // leading zeros are dropped.
    running.resize(16, kSentinel);
    ASSERT_EQ(km::conv(running, running, km::Vector(Values{1, -0.5})), KINEMATH_OK);
    EXPECT_EQ(Values(running.begin(), running.begin() + 4), (Values{1, 2, 1, -0.5}));

    // Lengths add to n + m - 1: 7 and 8 give 14, which is accepted, while 8 and 8 give 15, which
    // is refused.
    const Values seven = km::Vector(Values(7, 1.0)), eight = km::Vector(Values(8, 1.0));
    Values fourteen(16, kSentinel);
    ASSERT_EQ(km::conv(fourteen, seven, eight), KINEMATH_OK);
    EXPECT_EQ(fourteen[1], 14.0);
    // The coefficient at index 6 is a sum over all seven ones of the shorter factor, hence 7.
    EXPECT_EQ(fourteen[2 + 6], 7.0);
    Values refused(16, kSentinel);
    EXPECT_EQ(km::conv(refused, eight, eight), KINEMATH_OUT_OF_RANGE);  // 15 coefficients
    // An input that is itself too long gets a different status from a product that is too long.
    EXPECT_EQ(km::conv(refused, km::Vector(Values(15, 1.0)), km::Vector(Values{1})), KINEMATH_BAD_ARRAY);
    EXPECT_TRUE(Untouched(refused));
}

// A response as the three vectors the window's arrays hold.
struct Vectors {
    Values gain, phase, freq;
    // Adds the header to bare rows and leaves no spare element, which RunChain relies on when it
    // works out the number of points.
    static Vectors Of(const Values& g, const Values& p, const Values& w) {
        return {km::Vector(g), km::Vector(p), km::Vector(w)};
    }
    // Allots two header elements, the points and one spare element at the end, all filled with the
    // sentinel. Vectors made this way are one element longer than those from Of.
    static Vectors Sized(std::size_t points) {
        return {Values(points + 3, kSentinel), Values(points + 3, kSentinel), Values(points + 3, kSentinel)};
    }
    // Takes a point index from 0 and skips the header.
    double Gain(std::size_t i) const { return gain[i + 2]; }
    double Phase(std::size_t i) const { return phase[i + 2]; }
};

TEST_F(TransferFunctionTest, SeriesAndFeedbackConnections) {
    const Values w = LogAxis(0.1, 4500, 500);
    const Bode g = Response(km::Vector(Values{3, 100}), km::Vector(Values{1, 20, 1e6}), w);
    Values negGain, negPhase;
    for (std::size_t k = 0; k < w.size(); ++k) {
        negGain.push_back(-g.gain[k]);
        negPhase.push_back(-g.phase[k]);
    }
    const Vectors a = Vectors::Of(g.gain, g.phase, w), inverse = Vectors::Of(negGain, negPhase, w);
    Vectors out = Vectors::Sized(w.size());
    // In series the decibels and the degrees add, so a response joined with its negated copy must
    // give 0 dB and 0 degrees at every point.
    ASSERT_EQ(km::FreqRespSerialSynthesis(out.gain, out.phase, out.freq, a.gain, a.phase, a.freq, inverse.gain,
                                          inverse.phase, inverse.freq),
              KINEMATH_OK);
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(out.Gain(k), 0.0, 1e-9) << k;
        EXPECT_NEAR(out.Phase(k), 0.0, 1e-9) << k;
    }
    // The comparison covers the header and the frequencies and leaves out the spare last element.
    EXPECT_EQ(Values(out.freq.begin(), out.freq.end() - 1), a.freq);

    // K / (j w) with unit feedback: K / (j w + K), 3 dB down and -45 degrees at w = K.
    const double k0 = 250;
    const Values around = {k0 / 10, k0, k0 * 10};
    Values gi, pi, zero(3, 0.0);
    for (double x : around) {
        gi.push_back(20 * std::log10(k0 / x));
        pi.push_back(-90);
    }
    // Unit feedback is 0 dB at 0 degrees. The last argument of the call below, -1, selects
    // negative feedback.
    const Vectors integrator = Vectors::Of(gi, pi, around), unit = Vectors::Of(zero, zero, around);
    Vectors closed = Vectors::Sized(3);
    ASSERT_EQ(km::FreqRespFBSynthesis(closed.gain, closed.phase, closed.freq, integrator.gain, integrator.phase,
                                      integrator.freq, unit.gain, unit.phase, unit.freq, -1),
              KINEMATH_OK);
    EXPECT_NEAR(closed.Gain(1), kHalfPowerDb, 1e-9);
    EXPECT_NEAR(closed.Phase(1), -45.0, 1e-9);
    // At w = K / 10 the closed loop is 1 / (1 + 0.1j), whose squared magnitude is 1 / 1.01.
    EXPECT_NEAR(closed.Gain(0), -10 * std::log10(1.01), 1e-9);
}

// Both arrays hold a 1 by 2 header, then the crossover frequency in rad/s and the margin: decibels
// in gm, degrees in pm.
struct Pairs {
    Values gm = Values(4, kSentinel), pm = Values(4, kSentinel);
};

Pairs Margins(const Vectors& loop) {
    Pairs p;
    EXPECT_EQ(km::margin2(p.gm, p.pm, loop.gain, loop.phase, loop.freq), KINEMATH_OK);
    EXPECT_EQ(p.gm[0], 1.0);
    EXPECT_EQ(p.gm[1], 2.0);
    return p;
}

TEST_F(TransferFunctionTest, MarginsOfADelayedIntegrator) {
    const Values w = LogAxis(0.1, 4500, 500);
    const double k0 = 100, td = 1e-3;
    Values g, p;
    // The gain K / w passes 0 dB at w = 100, where the phase is -90 - 5.73, leaving 84.27 degrees.
    // The phase reaches -180 where w x td = pi / 2, at 1570.8 rad/s, and the gain there is -23.92
    // dB. The phase is handed over unwrapped and runs on to about -1710 degrees.
    for (double x : w) {
        g.push_back(20 * std::log10(k0 / x));
        p.push_back(-90 - x * td * 180 / kPi);
    }
    const Pairs m = Margins(Vectors::Of(g, p, w));
    // The crossovers fall between axis points about 2.2 % apart, so these tolerances allow for
    // interpolation.
    EXPECT_NEAR(m.pm[2], 100.0, 0.5);
    EXPECT_NEAR(m.pm[3], 84.270422, 0.2);
    EXPECT_NEAR(m.gm[2], 1570.796, 1570.796 * 0.005);
    EXPECT_NEAR(m.gm[3], 20 * std::log10(kPi / (2 * k0 * td)), 0.05);
    EXPECT_NEAR(m.gm[3], 23.922398, 0.05);

    // A lag that never reaches -180 degrees: no phase crossover.
    const Bode lag = Response(km::Vector(Values{1000}), km::Vector(Values{0.01, 1}), w);
    const Pairs none = Margins(Vectors::Of(lag.gain, lag.phase, w));
    // Without a phase crossover the frequency is reported as 0 and the margin as 999.9. The gain
    // is still about 11 dB at the last point, so 0 dB is not crossed on this axis either, and just
    // the sign of the phase margin is checked.
    EXPECT_EQ(none.gm[2], 0.0);
    EXPECT_EQ(none.gm[3], 999.9);
    EXPECT_GT(none.pm[3], 0.0);
}

TEST_F(TransferFunctionTest, RefusedInputsAnswerTheirStatus) {
    Values num(5, kSentinel), den(5, kSentinel);
    const Values w = {10, 100};
    // The second frequency differs by one part in 100000, which is already enough for the
    // connection to be refused.
    const Vectors a = Vectors::Of({0, 0}, {0, 0}, w), b = Vectors::Of({0, 0}, {0, 0}, {10, 100.001});
    Vectors out = Vectors::Sized(2);
    // The sizes are exact for two points: 3 x 2 + 3 = 9 for the combined response, and 4 for a
    // margin pair, which shortPair misses by one.
    Values shortPair(3, kSentinel), pair(4, kSentinel), bode(9, kSentinel);
    struct Case {
        const char* what;
        // The calls capture the buffers by reference, so all cases share them. A stray write fails
        // its own case and those that follow.
        std::function<std::int32_t()> call;
        std::int32_t status;
    };
    const Case cases[] = {
        {"a notch at the Nyquist frequency", [&] { return km::filNH(num, den, 9000, 0, 0, kT); }, 3},
        {"a width code 4", [&] { return km::filNH(num, den, 500, 4, 0, kT); }, 3},
        {"a cut-off at pi / ts", [&] { return km::filLPF(num, den, kPi / kT, 600, 0, kT, 1); }, 3},
        {"feedback sign 0",
         [&] {
             return km::FreqRespFBSynthesis(out.gain, out.phase, out.freq, a.gain, a.phase, a.freq, a.gain, a.phase,
                                            a.freq, 0);
         },
         3},
        {"frequencies of G1 and G2 that differ",
         [&] {
             return km::FreqRespSerialSynthesis(out.gain, out.phase, out.freq, a.gain, a.phase, a.freq, b.gain, b.phase,
                                                b.freq);
         },
         2},
        {"a margin pair of 3 Doubles", [&] { return km::margin2(shortPair, pair, a.gain, a.phase, a.freq); }, 8},
        {"an all-zero denominator",
         [&] {
             // A denominator of zeros and a pole met exactly, as 1 / s at w = 0 in a later case,
             // both give status 4: either way the division would be by zero.
             return km::bode2(bode, km::Vector(Values{1}), km::Vector(Values{0, 0}), km::Vector(w));
         },
         4},
        {"a pole at a requested frequency",
         [&] {
             return km::bode2(bode, km::Vector(Values{1}), km::Vector(Values{1, 0}), km::Vector(Values{0, 1}));
         },
         4},
        {"a 15-coefficient denominator",
         [&] { return km::dbode2(bode, km::Vector(Values{1}), km::Vector(Values(15, 1.0)), km::Vector(w), kT); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        // Every output is checked after each case, including the good arrays passed next to a bad
        // one, so a refusal must come before the first write.
        for (const Values* v : {&num, &den, &out.gain, &out.phase, &out.freq, &shortPair, &pair, &bode})
            EXPECT_TRUE(Untouched(*v));
    }
}

// The velocity-loop window's computation: the loop with the measured machine, the filter chain
// built with filNH, filLPF, conv and copy, its response with dbode2 and divide_freq, the open loop
// in series, its margins, then the closed loop through the one-period delay in the feedback.
struct Chain {
    // The upper members choose the filters, both off by default, with the notch in Hz and the
    // cut-off in rad/s. RunChain fills the open loop, the closed loop and the margins.
    bool notch = false, lowPass = false;
    double notchHz = 300, cutoff = 3141;
    Vectors open, closed;
    Pairs margins;
};

// The function returns void so that ASSERT can be used. A failed ASSERT leaves this function but
// not the calling test, which then goes on with whatever has been filled.
void RunChain(Chain& c, const Vectors& machine, double vg2, double vic, double jm) {
    // The machine must come from Vectors::Of: without a spare element, its size less the header is
    // the number of points.
    const std::size_t n = machine.freq.size() - 2;
    Vectors loop = Vectors::Sized(n), filter = Vectors::Sized(n), copyOf = Vectors::Sized(n);
    c.open = Vectors::Sized(n);
    c.closed = Vectors::Sized(n);
    Values bodeWork(3 * n + 3, 0.0);
    // A header of 1 by 1 and the coefficient 1 make a unit transfer function, so with no filter
    // switched on the chain contributes 0 dB and 0 degrees. The arrays then grow to 16 elements to
    // leave room for the products.
    Values runNum = {1, 1, 1}, runDen = {1, 1, 1};
    runNum.resize(16);
    runDen.resize(16);
    Values fNum(16), fDen(16), p1(16), p2(16);
    // The value is minutely shorter than kT. The direct vcloop comparison passes the same literal,
    // so both sides use one period.
    const double T = 5.555555555e-05;
    ASSERT_EQ(km::voloop(loop.gain, loop.phase, loop.freq, machine.gain, machine.phase, machine.freq, vg2, vic, jm, T),
              0);
    // Multiplies the filter in fNum and fDen into the running polynomials through the work arrays
    // p1 and p2. It must run right after each filter is computed, because the next one overwrites
    // fNum and fDen. With both filters on, the running length goes from 1 to 3 to 4 coefficients.
    const auto chainIn = [&] {
        ASSERT_EQ(km::conv(p1, runNum, fNum), 0);
        ASSERT_EQ(km::conv(p2, runDen, fDen), 0);
        ASSERT_EQ(km::copy(runNum, p1), 0);
        ASSERT_EQ(km::copy(runDen, p2), 0);
    };
    if (c.notch) {
        ASSERT_EQ(km::filNH(fNum, fDen, c.notchHz, 0, 0, T), 0);
        chainIn();
    }
    if (c.lowPass) {
        ASSERT_EQ(km::filLPF(fNum, fDen, c.cutoff, vg2, 2.0, T, 1), 0);
        chainIn();
    }
    // The filter is evaluated at the loop's own frequencies, since the series connection refuses
    // responses whose frequencies differ.
    ASSERT_EQ(km::dbode2(bodeWork, runNum, runDen, loop.freq, T), 0);
    ASSERT_EQ(km::divide_freq(bodeWork, filter.gain, filter.phase, filter.freq), 0);
    ASSERT_EQ(km::FreqRespSerialSynthesis(c.open.gain, c.open.phase, c.open.freq, loop.gain, loop.phase, loop.freq,
                                          filter.gain, filter.phase, filter.freq),
              0);
    // The margins belong to the open loop, so they are taken before the feedback is closed.
    ASSERT_EQ(km::margin2(c.margins.gm, c.margins.pm, c.open.gain, c.open.phase, c.open.freq), 0);
    for (auto [to, from] : {std::pair{&copyOf.gain, &c.open.gain}, std::pair{&copyOf.phase, &c.open.phase},
                            std::pair{&copyOf.freq, &c.open.freq}})
        ASSERT_EQ(km::copy(*to, *from), 0);
    // Header included, this is 1 / z, a delay of one period. Its response overwrites bodeWork and
    // the filter vectors, so the open loop has to be finished by now.
    const Values delayNum = {1, 2, 0, 1}, delayDen = {1, 2, 1, 0};
    ASSERT_EQ(km::dbode2(bodeWork, delayNum, delayDen, loop.freq, T), 0);
    ASSERT_EQ(km::divide_freq(bodeWork, filter.gain, filter.phase, filter.freq), 0);
    // The open loop is the forward path and the delay sits in the feedback path, so the closed
    // response is G / (1 + G / z) and the output itself is not delayed.
    ASSERT_EQ(km::FreqRespFBSynthesis(c.closed.gain, c.closed.phase, c.closed.freq, copyOf.gain, copyOf.phase,
                                      copyOf.freq, filter.gain, filter.phase, filter.freq, -1),
              0);
}

Vectors RigidMachine(const Values& w, double je = 3e-4) {
    Values g, p;
    for (double x : w) {
        // A pure inertia turns torque into speed as 1 / (je x j w): the gain falls 20 dB per
        // decade and the phase is -90 degrees throughout.
        g.push_back(-20 * std::log10(je * x));
        p.push_back(-90);
    }
    return Vectors::Of(g, p, w);
}

TEST_F(TransferFunctionTest, VelocityLoopChainWithANotchAndTheLowPass) {
    // The window's automatic cut-off: 10 VG2 / (1 + GD2) = 2000 rad/s, raised to 3141.
    const double gd2 = 3e-4 / 1e-4 - 1;
    const double cutoff = std::max(3141.0, 600 * 10 / (1 + gd2));
    ASSERT_EQ(cutoff, 3141.0);

    const Values hz = {1, 10, 100, 300, 1000};
    Values w;
    for (double f : hz) w.push_back(2 * kPi * f);
    Chain c;
    c.notch = c.lowPass = true;
    c.cutoff = cutoff;
    RunChain(c, RigidMachine(w), 600, 20, 1e-4);
    struct Row {
        double openGain, openPhase, closedGain, closedPhase;
    };
    // At 300 Hz the loop without the notch would be near -20.8 dB, and the notch takes off 40 to
    // give -60.8. The loop gain there is so small that open and closed responses nearly agree,
    // while at 1 Hz it is large and the closed loop is close to 0 dB.
    const Row rows[] = {
        {48.141008690, -173.046474, 0.033838360, -0.007198},
        {12.191995380, -130.661668, 1.314262689, -12.284384},
        {-10.222935270, -117.330065, -9.215911176, -99.768150},
        {-60.802410680, -125.443365, -60.797169420, -125.404182},
        {-37.089052310, -154.900692, -36.967249730, -154.828485},
    };
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(hz[i]);
        EXPECT_NEAR(c.open.Gain(i), rows[i].openGain, 1e-7);
        EXPECT_NEAR(c.open.Phase(i), rows[i].openPhase, 1e-5);
        EXPECT_NEAR(c.closed.Gain(i), rows[i].closedGain, 1e-7);
        EXPECT_NEAR(c.closed.Phase(i), rows[i].closedPhase, 1e-5);
    }

    // On the analyzer's axis: the phase margin at the gain crossover, and the gain margin nearest
    // to zero of the three phase crossovers.
    Chain axis;
    axis.notch = axis.lowPass = true;
    RunChain(axis, RigidMachine(LogAxis(0.1, 4500, 500)), 600, 20, 1e-4);
    // The crossover near 205 rad/s fits the proportional gain: 600 x 1e-4 / 3e-4 = 200 rad/s,
    // raised slightly by the integral.
    EXPECT_NEAR(axis.margins.pm[3], 69.1557, 0.2);
    EXPECT_NEAR(axis.margins.pm[2], 205.364, 205.364 * 0.005);
    EXPECT_NEAR(axis.margins.gm[3], 25.0501, 0.1);
    EXPECT_NEAR(axis.margins.gm[2], 1626.11, 1626.11 * 0.005);
}

TEST_F(TransferFunctionTest, VelocityLoopChainWithoutFiltersIsTheAnalyzersClosedLoop) {
    const Values w = LogAxis(0.1, 4500, 500);
    const Vectors machine = RigidMachine(w);
    Chain c;
    // Both filters stay off, so the series connection multiplies by 1 and the chain reduces to the
    // velocity loop closed through its delay.
    RunChain(c, machine, 600, 20, 1e-4);
    Vectors direct = Vectors::Sized(w.size());
    ASSERT_EQ(km::vcloop(direct.gain, direct.phase, direct.freq, machine.gain, machine.phase, machine.freq, 600, 20,
                         1e-4, 5.555555555e-05),
              KINEMATH_OK);
    // The step-by-step chain and the single vcloop call must agree to 1e-9 at each point, which
    // ties the open loop, the delay and the feedback sign to one definition.
    for (std::size_t k = 0; k < w.size(); ++k) {
        EXPECT_NEAR(c.closed.Gain(k), direct.Gain(k), 1e-9) << k;
        EXPECT_NEAR(c.closed.Phase(k), direct.Phase(k), 1e-9) << k;
    }
}

}  // namespace
}  // namespace twr
