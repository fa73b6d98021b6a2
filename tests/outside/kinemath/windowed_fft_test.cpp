// The spectrum entry `fft_win_offset` as the program calls it, through the binding: against closed
// forms, a small input whose amplitudes a 40-digit direct DFT gave, a direct DFT the test computes
// itself in long double, and from several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>
#include <thread>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kSentinel = -77.0;

struct SpectrumTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

struct Spectrum {
    std::int32_t status = -1;
    std::vector<double> out;
    long n = 0;
    double A(long k) const { return out[2 + static_cast<std::size_t>(k)]; }
    double W(long k) const { return out[2 + static_cast<std::size_t>(n + k)]; }
};

Spectrum Transform(const std::vector<double>& samples, std::int32_t detrend = 0, std::int32_t floorExp = 12,
                   double period = 0.001, std::int32_t window = 0) {
    Spectrum s;
    s.n = static_cast<long>(samples.size());
    s.out.assign(kinemath::MatrixSize(2, s.n) + 1, kSentinel);
    s.status = kinemath::fft_win_offset(s.out, kinemath::Vector(samples), window, detrend, floorExp, period);
    return s;
}

// a sin(2 pi f t) sampled every `period` s, plus `offset`.
std::vector<double> Sine(long n, double a, double f, double offset = 0, double period = 0.001) {
    std::vector<double> x(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = offset + a * std::sin(2 * kPi * f * i * period);
    return x;
}

// The layout every successful call writes: [0] = 2, [1] = N, ascending frequencies of step
// 2 pi / (N T) from 0, [2N + 2] = 0, and the upper lines the mirror of the lower ones.
void ExpectLayout(const Spectrum& s, double period = 0.001) {
    ASSERT_EQ(s.status, KINEMATH_OK);
    EXPECT_EQ(s.out[0], 2.0);
    EXPECT_EQ(s.out[1], static_cast<double>(s.n));
    EXPECT_EQ(s.out[2 + 2 * static_cast<std::size_t>(s.n)], 0.0);
    const double step = 2 * kPi / (static_cast<double>(s.n) * period);
    for (long k = 0; k < s.n; ++k) {
        EXPECT_NEAR(s.W(k), step * k, 1e-9 * step * s.n) << k;
        if (k > 0) {
            EXPECT_GT(s.W(k), s.W(k - 1)) << k;
            EXPECT_EQ(s.A(k), s.A(s.n - k)) << k;
        }
        EXPECT_GE(s.A(k), 0.0) << k;
    }
}

TEST_F(SpectrumTest, SinesAndOffsetsGiveTheirClosedFormAmplitudes) {
    // A sine centred on line 64 of 1024 (62.5 Hz at 1 ms): the peak and half of it on each side.
    {
        const Spectrum s = Transform(Sine(1024, 3, 62.5));
        ExpectLayout(s);
        EXPECT_NEAR(s.A(64), 3.0, 1e-9);
        EXPECT_NEAR(s.A(63), 1.5, 1e-9);
        EXPECT_NEAR(s.A(65), 1.5, 1e-9);
        EXPECT_NEAR(s.W(64), 392.699081699, 1e-8);
        for (long k = 0; k <= 512; ++k)
            if (k < 63 || k > 65) {
                EXPECT_EQ(s.A(k), 0.0) << k;
            }
    }
    // Half-way between lines 64 and 65: the Hann window's scalloping loss, -1.4236 dB.
    {
        const Spectrum s = Transform(Sine(1024, 3, 64.5 / 1.024));
        ExpectLayout(s);
        EXPECT_NEAR(s.A(64), 2.54648, 1e-4);
        EXPECT_NEAR(s.A(65), 2.54648, 1e-4);
    }
    // The offset: removed with the mean, its own amplitude without.
    {
        const auto x = Sine(1024, 3, 62.5, 5);
        EXPECT_NEAR(Transform(x, 0).A(0), 0.0, 1e-9);
        EXPECT_NEAR(Transform(x, 1).A(0), 5.0, 1e-9);
        EXPECT_NEAR(Transform(x, 1).A(64), 3.0, 1e-9);
    }
    // Silence, with and without the mean.
    for (std::int32_t detrend : {0, 1}) {
        const Spectrum s = Transform(std::vector<double>(1024, 0.0), detrend);
        ExpectLayout(s);
        for (long k = 0; k < 1024; ++k) EXPECT_EQ(s.A(k), 0.0) << k;
    }
    // A length that is not a power of two.
    {
        const Spectrum s = Transform(Sine(1000, 3, 62));
        ExpectLayout(s);
        EXPECT_NEAR(s.A(62), 3.0, 1e-9);
        EXPECT_NEAR(s.W(62), 2 * kPi * 62, 1e-9);
    }
    // The floor of 10^-6 (exponent 12): just under it is 0, just over it is kept, and the
    // neighbours (half of it) are 0.
    {
        const Spectrum under = Transform(Sine(1024, 0.9e-6, 62.5));
        const Spectrum over = Transform(Sine(1024, 1.1e-6, 62.5));
        EXPECT_EQ(under.A(64), 0.0);
        EXPECT_NEAR(over.A(64), 1.1e-6, 1e-15);
        EXPECT_EQ(over.A(63), 0.0);
        EXPECT_EQ(over.A(65), 0.0);
        // Without a floor the neighbours stay.
        EXPECT_NEAR(Transform(Sine(1024, 0.9e-6, 62.5), 0, 0).A(63), 0.45e-6, 1e-15);
    }
}

TEST_F(SpectrumTest, EightSamplesMatchA40DigitDirectTransform) {
    const std::vector<double> x = {1, 4, 2, 8, 5, 7, 3, 6};
    struct Case {
        const char* what;
        std::int32_t detrend;
        double a[5];
    };
    const Case cases[] = {
        {"Hann, none", 1, {5.441941738242, 6.509089409173, 1.375167246939, 1.574050023501, 1.691941738242}},
        {"Hann, mean", 0, {0.941941738242, 2.009550608535, 1.375167246939, 1.574050023501, 1.691941738242}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Spectrum s = Transform(x, c.detrend);
        ExpectLayout(s);
        for (long k = 0; k <= 4; ++k) EXPECT_NEAR(s.A(k), c.a[k], 1e-12) << k;
        for (long k = 0; k < 8; ++k) EXPECT_NEAR(s.W(k), 785.398163397 * k, 1e-8) << k;
    }
}

TEST_F(SpectrumTest, RandomInputsMatchALongDoubleDirectTransform) {
    struct Case {
        long n;
        std::int32_t detrend;
    };
    const Case cases[] = {{1024, 0}, {1024, 1}, {1000, 0}, {1000, 1}, {4096, 0}, {4093, 0}};
    std::mt19937 random(64);
    std::uniform_real_distribution<double> uniform(-1.0, 3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N " << c.n << " detrend " << c.detrend);
        std::vector<double> x(static_cast<std::size_t>(c.n));
        for (double& v : x) v = uniform(random);
        // The reference: mean, window and a direct DFT, all in long double.
        const long double pi = 3.14159265358979323846264338327950288L;
        long double mean = 0;
        for (double v : x) mean += v;
        mean = c.detrend == 0 ? mean / c.n : 0.0L;
        std::vector<long double> y(x.size()), cosTable(x.size()), sinTable(x.size());
        long double windowSum = 0;
        for (long i = 0; i < c.n; ++i) {
            const long double w = 0.5L - 0.5L * std::cos(2 * pi * i / c.n);
            windowSum += w;
            y[static_cast<std::size_t>(i)] = (x[static_cast<std::size_t>(i)] - mean) * w;
            cosTable[static_cast<std::size_t>(i)] = std::cos(2 * pi * i / c.n);
            sinTable[static_cast<std::size_t>(i)] = std::sin(2 * pi * i / c.n);
        }
        const Spectrum s = Transform(x, c.detrend, 0);
        ExpectLayout(s);
        std::vector<double> expected(x.size());
        for (long k = 0; k <= c.n / 2; ++k) {
            long double re = 0, im = 0;
            for (long i = 0; i < c.n; ++i) {
                const auto at = static_cast<std::size_t>((static_cast<long long>(i) * k) % c.n);
                re += y[static_cast<std::size_t>(i)] * cosTable[at];
                im -= y[static_cast<std::size_t>(i)] * sinTable[at];
            }
            const long double scale = (k == 0 || 2 * k == c.n) ? 1.0L : 2.0L;
            expected[static_cast<std::size_t>(k)] =
                static_cast<double>(scale * std::sqrt(re * re + im * im) / windowSum);
        }
        const double largest = *std::max_element(expected.begin(), expected.end());
        for (long k = 0; k <= c.n / 2; ++k)
            ASSERT_NEAR(s.A(k), expected[static_cast<std::size_t>(k)], 1e-10 * largest) << k;
    }
}

TEST_F(SpectrumTest, RefusedCallsAnswerTheirStatusAndLeaveTheResult) {
    auto x = Sine(1024, 3, 62.5);
    auto withNaN = x;
    withNaN[500] = std::numeric_limits<double>::quiet_NaN();
    auto withInf = x;
    withInf[7] = std::numeric_limits<double>::infinity();
    std::vector<double> out(kinemath::MatrixSize(2, 1024) + 1, kSentinel);
    const auto input = kinemath::Vector(x);
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t status;
    };
    const Case cases[] = {
        {"N 3",
         [&] {
             return kinemath::fft_win_offset(out, kinemath::Vector(std::vector<double>{1, 2, 3}), 0, 0, 12, 0.001);
         },
         1},
        {"a 2 x N input", [&] { return kinemath::fft_win_offset(out, kinemath::Matrix(2, 512, x), 0, 0, 12, 0.001); },
         1},
        {"no result", [&] { return kinemath::fft_win_offset({}, input, 0, 0, 12, 0.001); }, 1},
        {"period 0", [&] { return kinemath::fft_win_offset(out, input, 0, 0, 12, 0.0); }, 3},
        {"period NaN", [&] { return kinemath::fft_win_offset(out, input, 0, 0, 12, std::nan("")); }, 3},
        {"window 1", [&] { return kinemath::fft_win_offset(out, input, 1, 0, 12, 0.001); }, 3},
        {"detrend 2", [&] { return kinemath::fft_win_offset(out, input, 0, 2, 12, 0.001); }, 3},
        {"floor 31", [&] { return kinemath::fft_win_offset(out, input, 0, 0, 31, 0.001); }, 3},
        {"floor -1", [&] { return kinemath::fft_win_offset(out, input, 0, 0, -1, 0.001); }, 3},
        {"a NaN sample", [&] { return kinemath::fft_win_offset(out, kinemath::Vector(withNaN), 0, 0, 12, 0.001); }, 3},
        {"an infinite sample, no detrend",
         [&] { return kinemath::fft_win_offset(out, kinemath::Vector(withInf), 0, 1, 12, 0.001); }, 3},
        {"a result one Double short",
         [&] { return kinemath::fft_win_offset(std::span<double>(out).first(2 * 1024 + 2), input, 0, 0, 12, 0.001); },
         8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kSentinel; }));
    }
}

TEST_F(SpectrumTest, ThreadsPlanningAtOnceGiveTheResultsOfOneThread) {
    // Lengths no other test uses, so that every thread's first call plans while the others do.
    const long lengths[] = {1536, 1800, 2187, 2500, 3000, 3125, 3456, 4000};
    constexpr int kThreads = 8;
    std::vector<std::vector<double>> inputs;
    std::mt19937 random(8);
    std::normal_distribution<double> normal;
    for (long n : lengths) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x) v = normal(random);
        inputs.push_back(std::move(x));
    }
    std::vector<Spectrum> parallel(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t] { parallel[static_cast<std::size_t>(t)] = Transform(inputs[static_cast<std::size_t>(t)], 0, 0); });
    for (auto& t : threads) t.join();
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(lengths[t]);
        const Spectrum one = Transform(inputs[static_cast<std::size_t>(t)], 0, 0);
        ASSERT_EQ(parallel[static_cast<std::size_t>(t)].status, KINEMATH_OK);
        EXPECT_EQ(parallel[static_cast<std::size_t>(t)].out, one.out);
    }
}

}  // namespace
}  // namespace twr
