// The math library's eig entry against analytic eigenvalues, its refusals, and binding entries by
// name through the loader the program uses.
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

}  // namespace
