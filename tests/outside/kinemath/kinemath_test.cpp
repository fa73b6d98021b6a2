// The math library's eig entry against analytic eigenvalues, its refusals, and binding entries by
// name through the loader the program uses.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>
#include <gtest/gtest.h>

#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/kinemath_client.h"
#include "platform/text/vb_error.h"

using twr::kinemath::EntryAs;
using twr::kinemath::ResetKinemath;

namespace {

using EigFn = std::int32_t(double*, const double*);

struct KinemathTest : ::testing::Test {
    void SetUp() override {
        unsetenv("TWR_KINEMATH");
        ResetKinemath();
    }
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        ResetKinemath();
    }
};

std::vector<double> Matrix(int rows, int cols, std::vector<double> values) {
    values.insert(values.begin(), {static_cast<double>(rows), static_cast<double>(cols)});
    return values;
}

struct EigCase {
    const char* what;
    int n;
    std::vector<double> values;
    std::vector<double> expected;  // re, im pairs in the library's order
};

TEST_F(KinemathTest, EigMatchesAnalyticEigenvalues) {
    const EigCase cases[] = {
        {"1x1 as the main window calls it", 1, {1.0}, {1.0, 0.0}},
        {"diagonal, sorted by real part", 2, {2, 0, 0, -3}, {-3, 0, 2, 0}},
        {"symmetric", 2, {2, 1, 1, 2}, {1, 0, 3, 0}},
        {"rotation: a conjugate pair", 2, {0, -1, 1, 0}, {0, -1, 0, 1}},
        {"upper triangular 3x3", 3, {4, 1, 7, 0, -1, 2, 0, 0, 0.5}, {-1, 0, 0.5, 0, 4, 0}},
        {"two-mass system with damping", 2, {0, 1, -4, -2}, {-1, -1.7320508075688772, -1, 1.7320508075688772}},
    };
    auto* eig = EntryAs<EigFn>("eig");
    for (const EigCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> a = Matrix(c.n, c.n, c.values);
        std::vector<double> out(2 + 2 * static_cast<std::size_t>(c.n), -99.0);
        ASSERT_EQ(eig(out.data(), a.data()), KINEMATH_OK);
        EXPECT_EQ(out[0], c.n);
        EXPECT_EQ(out[1], 2);
        for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_NEAR(out[2 + i], c.expected[i], 1e-9) << "element " << i;
    }
}

TEST_F(KinemathTest, EigRefusesWhatIsNotASquareMatrix) {
    auto* eig = EntryAs<EigFn>("eig");
    std::vector<double> out(16, 0.0);
    const std::vector<double> refused[] = {
        Matrix(2, 3, {1, 2, 3, 4, 5, 6}),  // not square
        {0, 0},                            // no rows
        {1.5, 1.5, 1},                     // sizes not whole
        {-1, -1},
        Matrix(1, 1, {std::numeric_limits<double>::quiet_NaN()}),
    };
    for (const auto& a : refused) EXPECT_EQ(eig(out.data(), a.data()), KINEMATH_BAD_SHAPE) << a[0];
    const std::vector<double> one = Matrix(1, 1, {1});
    EXPECT_EQ(eig(nullptr, one.data()), KINEMATH_NULL_ARGUMENT);
    EXPECT_EQ(eig(out.data(), nullptr), KINEMATH_NULL_ARGUMENT);
    EXPECT_EQ(out, std::vector<double>(16, 0.0)) << "a refused call writes nothing";
}

TEST_F(KinemathTest, MissingLibraryOrEntryIsARunTimeError) {
    try {
        EntryAs<EigFn>("no_such_entry");
        FAIL() << "no error for a missing entry";
    } catch (const twr::vb::VbError& e) {
        EXPECT_EQ(e.number, 453);
    }
    ResetKinemath();
    setenv("TWR_KINEMATH", "/nonexistent/libKinemath.so", 1);
    try {
        EntryAs<EigFn>("eig");
        FAIL() << "no error for a missing library";
    } catch (const twr::vb::VbError& e) {
        EXPECT_EQ(e.number, 53);
    }
}

using CursorDataFn = std::int32_t(const double*, std::int32_t, std::int32_t, std::int32_t, double*, double*, double*);

TEST_F(KinemathTest, CursorDataGivesMaximumMinimumAndRms) {
    auto* cursorData = EntryAs<CursorDataFn>("CursorData");
    std::vector<double> ramp(101), sine(1001), constant(10, -2.5);
    for (int i = 0; i <= 100; ++i) ramp[i] = i;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i <= 1000; ++i) sine[i] = 3.0 * std::sin(2 * pi * i / 200.0);
    struct Case {
        const char* what;
        const std::vector<double>* samples;
        std::int32_t first, last, bound;
        double max, min, rms;
    };
    const Case cases[] = {
        {"constant", &constant, 0, 9, 9, -2.5, -2.5, 2.5},
        {"ramp 0..3", &ramp, 0, 3, 100, 3, 0, std::sqrt(14.0 / 4)},
        {"first above last is swapped", &ramp, 3, 0, 100, 3, 0, std::sqrt(14.0 / 4)},
        {"one sample", &ramp, 7, 7, 100, 7, 7, 7},
        {"indices past the bound are clamped", &ramp, 98, 500, 100, 100, 98, std::sqrt((98.0 * 98 + 99 * 99 + 100 * 100) / 3)},
        {"negative first is clamped", &ramp, -5, 1, 100, 1, 0, std::sqrt(0.5)},
        // five whole periods (samples 0..999): RMS = A / sqrt 2
        {"whole periods of a sine", &sine, 0, 999, 1000, 3, -3, 3 / std::sqrt(2.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double max = -99, min = -99, rms = -99;
        ASSERT_EQ(cursorData(c.samples->data(), c.first, c.last, c.bound, &max, &min, &rms), KINEMATH_OK);
        EXPECT_NEAR(max, c.max, 1e-9);
        EXPECT_NEAR(min, c.min, 1e-9);
        EXPECT_NEAR(rms, c.rms, 1e-9);
    }
}

TEST_F(KinemathTest, CursorDataRefusalsLeaveTheOutputs) {
    auto* cursorData = EntryAs<CursorDataFn>("CursorData");
    const double samples[] = {1, 2, 3};
    double max = -99, min = -99, rms = -99;
    EXPECT_EQ(cursorData(nullptr, 0, 2, 2, &max, &min, &rms), KINEMATH_NULL_ARGUMENT);
    EXPECT_EQ(cursorData(samples, 0, 2, 2, nullptr, &min, &rms), KINEMATH_NULL_ARGUMENT);
    EXPECT_EQ(cursorData(samples, 0, 2, -1, &max, &min, &rms), KINEMATH_BAD_SHAPE);
    EXPECT_EQ(max, -99);
    EXPECT_EQ(min, -99);
    EXPECT_EQ(rms, -99);
}

}  // namespace
