// The math library as the program calls it: its export table, the checks every entry makes of its
// arrays, and `eig` and `CursorData` against values computed independently of the code.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct KinemathTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

// A path as one word of a shell command, whatever blanks or quotes it holds.
std::string ShellWord(const std::string& path) {
    std::string word = "'";
    // Inside single quotes the shell takes each character literally except the quote itself. That
    // one is written by closing the word, adding an escaped quote and opening it again: a'b
    // becomes 'a'\''b'.
    for (char c : path) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Returns what the command prints on standard output. The exit status is dropped, and if the
// command cannot start the text is empty. The library test then fails, since it finds neither the
// exported names nor SYMBOLIC.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) text.append(buffer, n);
        pclose(p);
    }
    return text;
}

TEST(KinemathLibrary, ExportsExactlyTheEntryListAndNeedsOnlyTheRunTime) {
    // The entry list is included with a macro that turns each entry's name into a string and drops
    // its arguments, so the expected set follows the list without being edited here.
    const std::set<std::string> entries = {
#define KINEMATH_ENTRY(name, args) #name,
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY
    };
    std::set<std::string> exported;
    std::istringstream nm(Output("nm -D --defined-only " + ShellWord(TWR_KINEMATH_FILE)));
    for (std::string line; std::getline(nm, line);) {
        // Each line of nm ends with the symbol's name after the last blank. If a line has no
        // blank, rfind gives npos, and adding 1 wraps to 0, which takes the whole line.
        const std::string name = line.substr(line.rfind(' ') + 1);
        if (!name.empty()) exported.insert(name);
    }
    // Comparing whole sets catches both a listed entry that is not exported and a helper that is
    // exported by accident.
    EXPECT_EQ(exported, entries);

    const std::string dynamic = Output("readelf -d " + ShellWord(TWR_KINEMATH_FILE));
    // With this flag the library's references to its own exported functions bind to its own
    // definitions, even if the program holds functions of the same name.
    EXPECT_NE(dynamic.find("SYMBOLIC"), std::string::npos) << "linked with -Bsymbolic\n" << dynamic;
    // The C and C++ run-time libraries (and the sanitizers' in a sanitized build).
    const std::set<std::string> runtime = {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libc.so.6", "libasan.so.8",
                                           "libubsan.so.1", "ld-linux-x86-64.so.2",
                                           // FFTW, the transform engine.
                                           "libfftw3.so.3"};
    std::istringstream lines(dynamic);
    for (std::string line; std::getline(lines, line);) {
        const auto open = line.find("Shared library: [");
        if (open == std::string::npos) continue;
        // The searched text is 17 characters long, so the name starts there and runs up to the
        // closing bracket: "Shared library: [libm.so.6]" yields libm.so.6.
        const std::string needed = line.substr(open + 17, line.find(']', open) - open - 17);
        // The rfind calls at position 0 test for a prefix, which admits the sanitizer libraries
        // under other version numbers.
        EXPECT_TRUE(runtime.count(needed) || needed.rfind("libasan", 0) == 0 || needed.rfind("libubsan", 0) == 0)
            << needed;
    }
}

// Eigenvalues as (real, imaginary) pairs in the entry's order.
using Pairs = std::vector<std::pair<double, double>>;

// Runs `eig` on a matrix with its header and returns the n x 2 answer as pairs. The order is left
// as the entry gave it, since the tests compare by position.
Pairs Eig(const std::vector<double>& a) {
    const long n = kinemath::ReadShape(a)->rows;
    std::vector<double> out(kinemath::MatrixSize(n, 2), -99.0);
    EXPECT_EQ(kinemath::eig(out, a), KINEMATH_OK);
    EXPECT_EQ(out[0], n);
    EXPECT_EQ(out[1], 2.0);
    Pairs values;
    for (long i = 0; i < n; ++i) values.emplace_back(kinemath::MatrixAt(out, i, 0), kinemath::MatrixAt(out, i, 1));
    return values;
}

// Expected values are listed by rising real part and, within a complex pair, with the negative
// imaginary part first. A correct set of eigenvalues in another order fails.
TEST_F(KinemathTest, EigMatchesIndependentlyComputedEigenvalues) {
    const double r3 = 1.732050807569;
    struct Case {
        const char* what;
        long n;
        std::vector<double> rows;
        Pairs expected;
        double tolerance;
    };
    // The damped oscillator has s^2 + 2 s + 4 = 0, so -1 -+ j sqrt(3). The companion matrix holds
    // the negated coefficients in its first row, from 36 = 1 + 2 + ... + 8 to -40320 = -8!. Its
    // roots are sensitive to rounding, hence the wider tolerance.
    const Case cases[] = {
        {"the main window's probe", 1, {1.0}, {{1, 0}}, 1e-9},
        {"diagonal", 2, {3, 0, 0, -1}, {{-1, 0}, {3, 0}}, 1e-9},
        {"rotation", 2, {0, -1, 1, 0}, {{0, -1}, {0, 1}}, 1e-9},
        {"damped oscillator", 2, {0, 1, -4, -2}, {{-1, -r3}, {-1, r3}}, 1e-9},
        {"symmetric tridiagonal",
         3,
         {2, 1, 0, 1, 2, 1, 0, 1, 2},
         {{0.585786437627, 0}, {2, 0}, {3.414213562373, 0}},
         1e-9},
        {"two complex pairs",
         4,
         {4, -2, 1, 0, 3, 6, -4, 2, 2, 1, 8, -5, 1, 0, 3, 7},
         {{4.914001339195, -2.867111988482},
          {4.914001339195, 2.867111988482},
          {7.585998660805, -3.738242058622},
          {7.585998660805, 3.738242058622}},
         1e-9},
        {"companion of (z-1)(z-2)...(z-8)",
         8,
         {36, -546, 4536, -22449, 67284, -118124, 109584, -40320,  //
          1,  0,    0,    0,      0,     0,       0,      0,       //
          0,  1,    0,    0,      0,     0,       0,      0,       //
          0,  0,    1,    0,      0,     0,       0,      0,       //
          0,  0,    0,    1,      0,     0,       0,      0,       //
          0,  0,    0,    0,      1,     0,       0,      0,       //
          0,  0,    0,    0,      0,     1,       0,      0,       //
          0,  0,    0,    0,      0,     0,       1,      0},
         {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}},
         1e-8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Pairs got = Eig(kinemath::Matrix(c.n, c.n, c.rows));
        // This one is an ASSERT because the loop below indexes the expected pairs with the size of
        // the result.
        ASSERT_EQ(got.size(), c.expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].first, c.expected[i].first, c.tolerance) << i;
            EXPECT_NEAR(got[i].second, c.expected[i].second, c.tolerance) << i;
        }
    }
}

TEST_F(KinemathTest, EigOfTheLargestOrderFindsTheChosenEigenvalues) {
    // 75 blocks [[a, b], [-b, a]] (eigenvalues a -+ bi) under a random orthogonal similarity.
    constexpr int n = 150;
    Eigen::MatrixXd blocks = Eigen::MatrixXd::Zero(n, n);
    Pairs chosen;
    for (int k = 0; k < n / 2; ++k) {
        // The real part rises from -20 to 17 in steps of 0.5, and the imaginary part from 0.25 to
        // 9.5. The pairs are thus created in the entry's order, and the steps are far larger than
        // rounding errors, so no sorting is needed before the comparison.
        const double a = -20.0 + 0.5 * k, b = 0.25 + 0.125 * k;
        blocks.block<2, 2>(2 * k, 2 * k) << a, b, -b, a;
        chosen.emplace_back(a, -b);
        chosen.emplace_back(a, b);
    }
    std::mt19937 random(63);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd g(n, n);
    for (int i = 0; i < n * n; ++i) g.data()[i] = normal(random);
    const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(g).householderQ();
    // An orthogonal similarity keeps the eigenvalues but fills the matrix, so the block structure
    // is no longer visible to the entry.
    const Eigen::MatrixXd m = q * blocks * q.transpose();
    std::vector<double> rows;
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) rows.push_back(m(r, c));
    const Pairs got = Eig(kinemath::Matrix(n, n, rows));
    ASSERT_EQ(got.size(), chosen.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        // The tolerance scales with the eigenvalue's magnitude. It cannot become 0, because the
        // imaginary part is at least 0.25.
        const double size = std::abs(std::complex<double>(chosen[i].first, chosen[i].second));
        EXPECT_NEAR(got[i].first, chosen[i].first, 1e-8 * size) << i;
        EXPECT_NEAR(got[i].second, chosen[i].second, 1e-8 * size) << i;
    }
}

TEST_F(KinemathTest, RefusedArraysAnswerTheirStatusAndLeaveTheOutputs) {
    constexpr double kSentinel = -77.0;
    std::vector<double> big = kinemath::Matrix(151, 151);
    // Starts behind the two header values. The matrix is then valid apart from its order, 151.
    for (std::size_t i = 2; i < big.size(); ++i) big[i] = 1.0;
    const std::vector<double> nanValue = kinemath::Matrix(2, 2, std::vector<double>{1, 2, kNaN, 4});
    const std::vector<double> samples = {1, 2, kNaN, 4};
    // Sized for 151 eigenvalues, so the oversized matrix is not refused for a short output.
    std::vector<double> out(kinemath::MatrixSize(151, 2), kSentinel);
    double max = kSentinel, min = kSentinel, rms = kSentinel;
    struct Case {
        const char* what;
        std::function<std::int32_t()> call;
        std::int32_t status;
    };
    // Status 1 stands for a missing array or an unusable header or size, 2 for a matrix that is
    // not square, and 3 for a value that is not allowed. In the last case first = 3 and last = 1
    // are swapped to the range 1 to 3, which includes the NaN at index 2.
    const Case cases[] = {
        {"rows 0",
         [&] {
             return kinemath::eig(out, std::vector<double>{0, 1, 5});
         },
         1},
        {"columns 1.5",
         [&] {
             return kinemath::eig(out, std::vector<double>{1, 1.5, 5, 6});
         },
         1},
        {"a NaN header",
         [&] {
             return kinemath::eig(out, std::vector<double>{kNaN, 1, 5});
         },
         1},
        {"order 151", [&] { return kinemath::eig(out, big); }, 1},
        {"no matrix", [&] { return kinemath::eig(out, {}); }, 1},
        {"no output", [&] { return kinemath::eig({}, kinemath::Matrix(1, 1, std::vector<double>{1})); }, 1},
        {"2 x 3", [&] { return kinemath::eig(out, kinemath::Matrix(2, 3)); }, 2},
        {"a NaN value", [&] { return kinemath::eig(out, nanValue); }, 3},
        {"no samples", [&] { return kinemath::CursorData({}, 0, 1, 1, max, min, rms); }, 1},
        {"a negative bound", [&] { return kinemath::CursorData(samples, 0, 1, -1, max, min, rms); }, 3},
        {"a NaN sample in the range", [&] { return kinemath::CursorData(samples, 3, 1, 3, max, min, rms); }, 3},
    };
    // The outputs keep their sentinels from case to case, the three scalars of `CursorData`
    // included, so a partial result written before a refusal is noticed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), c.status);
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return v == kSentinel; }));
        EXPECT_EQ(max, kSentinel);
        EXPECT_EQ(min, kSentinel);
        EXPECT_EQ(rms, kSentinel);
    }
    // A NaN outside the range is not looked at.
    EXPECT_EQ(kinemath::CursorData(samples, 0, 1, 3, max, min, rms), KINEMATH_OK);
    // The range 0 to 1 holds 1 and 2. The bound of 3 reaches past the NaN, but a bound does not
    // widen the range.
    EXPECT_EQ(max, 2.0);
}

TEST_F(KinemathTest, CursorDataGivesMaximumMinimumAndRms) {
    std::vector<double> ramp(101), sine(1000), constant(10, -2.5);
    for (int i = 0; i <= 100; ++i) ramp[static_cast<std::size_t>(i)] = i;
    // One period takes 200 samples, so the peaks fall exactly on samples: +3 at i = 50 and -3 at i
    // = 150.
    for (int i = 0; i < 1000; ++i) sine[static_cast<std::size_t>(i)] = 3.0 * std::sin(2 * M_PI * i / 200.0);
    struct Case {
        const char* what;
        const std::vector<double>* samples;
        std::int32_t first, last, bound;
        double max, min, rms;
    };
    // Both ends of the range count. For the ramp 0 to 3 the rms is sqrt((0 + 1 + 4 + 9) / 4) =
    // 1.8708. With a bound of 100 the range 98 to 500 becomes 98 to 100, and sqrt((9604 + 9801 +
    // 10000) / 3) = 99.0034. Whole periods of the sine give 3 / sqrt(2) = 2.1213.
    const Case cases[] = {
        {"constant", &constant, 0, 9, 9, -2.5, -2.5, 2.5},
        {"ramp 0..3", &ramp, 0, 3, 100, 3, 0, 1.870828693387},
        {"first above last is swapped", &ramp, 3, 0, 100, 3, 0, 1.870828693387},
        {"indices past the bound are clamped", &ramp, 98, 500, 100, 100, 98, 99.003366946113},
        {"five whole periods of a sine", &sine, 0, 999, 999, 3, -3, 2.121320343560},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double max = -99, min = -99, rms = -99;
        ASSERT_EQ(kinemath::CursorData(*c.samples, c.first, c.last, c.bound, max, min, rms), KINEMATH_OK);
        EXPECT_NEAR(max, c.max, 1e-9);
        EXPECT_NEAR(min, c.min, 1e-9);
        EXPECT_NEAR(rms, c.rms, 1e-9);
    }
}

}  // namespace
}  // namespace twr
