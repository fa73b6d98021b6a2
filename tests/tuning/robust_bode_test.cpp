// The robust compensation's open loops: the polynomials handed to the math library, the shapes the
// real library gives them over a rigid machine, the plot geometry and the division boxes' texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/kinemath_test_seam.h"
#include "platform/text/vb_error.h"
#include "tuning/analyzer_result.h"
#include "tuning/robust_bode.h"
#include "tuning/robust_compensation.h"

namespace twr::tuning {
namespace robust_bode_test {

using kinemath::EntryId;

// The numerators and denominators bode2 was handed, in call order.
std::vector<std::vector<double>> handedNum, handedDen;

// Stands in for the library's frequency response and shows the array layout both sides rely on:
// element 0 is a row count, element 1 a column count, and data starts at index 2. With 20
// frequencies it writes zeros to indices 2 to 41, the frequencies to 42 to 61 and a closing zero
// at 62, so the output buffer needs 3 * n + 3 elements.
std::int32_t RecordingBode2(double* out, const double* num, const double* den, const double* freq) {
    handedNum.emplace_back(num + 2, num + 2 + static_cast<long>(num[1]));
    handedDen.emplace_back(den + 2, den + 2 + static_cast<long>(den[1]));
    const long n = static_cast<long>(freq[1]);
    out[0] = 3;
    out[1] = static_cast<double>(n);
    for (long i = 0; i < 3 * n; ++i) out[i + 2] = i >= 2 * n ? freq[i - 2 * n + 2] : 0;
    out[3 * n + 2] = 0;
    return 0;
}

class RobustBodeTest : public ::testing::Test {
protected:
    // The analyzer arrays, gains, computed loops and recordings are globals, so each test must
    // start from cleared ones.
    void SetUp() override {
        ResetAnalyzerResult();
        ResetRobustResult();
        ResetRobustBode();
        handedNum.clear();
        handedDen.clear();
    }
    // The seam is reset as well, because one test replaces bode2 while others need the real entry.
    void TearDown() override {
        kinemath::test::Reset();
        ResetAnalyzerResult();
        ResetRobustResult();
        ResetRobustBode();
    }
    // A rigid machine (speed per torque 1 / (je s)) measured at `points` points from 0.1 Hz to
    // 4500 Hz, motor inertia 1.2e-4 kg m^2.
    static void RigidMachine(long points = 500) {
        const double je = 6e-4;
        for (auto* v : {&AnalyzerGain, &AnalyzerPhase, &AnalyzerFreq}) {
            (*v)[0] = 1;
            (*v)[1] = static_cast<double>(points);
        }
        for (long i = 0; i < points; ++i) {
            // Points are evenly spaced on a logarithmic scale: the exponent runs from 0 to 1,
            // giving 0.1 Hz first and 0.1 * 45000 = 4500 Hz last. At least two points are needed,
            // since one would divide zero by zero.
            const double f = 0.1 * std::pow(45000.0, static_cast<double>(i) / static_cast<double>(points - 1));
            const double w = 2 * M_PI * f;
            AnalyzerFreq[static_cast<std::size_t>(i + 2)] = w;
            AnalyzerGain[static_cast<std::size_t>(i + 2)] = -20 * std::log10(je * w);
            AnalyzerPhase[static_cast<std::size_t>(i + 2)] = -90;
        }
        AnalyzerPointCount = static_cast<std::int16_t>(points);
        // Held in units of 1e-4 kg m^2, which is why the expected polynomials use 1.2e-4.
        AnalyzerMotorInertia = 1.2;
        BodeFreqMax = 4500;
    }
    // Rewrites every gain, so a test that wants another low-pass or VIC value must set it after
    // this call.
    static void Gains(double kgv, double wl) {
        auto& r = RobustResult;
        r.robust_PG2_start = 40;
        r.robust_vg2_start = 600;
        r.robust_VIC_start = 20;
        r.robust_kgv = kgv;
        r.robust_WL = wl;
        r.robust_wlpf = 3000;
    }
    static double At(const std::vector<double>& v, long k) { return v[static_cast<std::size_t>(k + 2)]; }
};

TEST_F(RobustBodeTest, ThePolynomialsOfTheLowPassTheTwoControllersAndTheFilter) {
    RigidMachine(20);
    Gains(2, 1000);
    RobustResult.robust_wlpf = 300;
    kinemath::test::ReplaceEntry<EntryId::bode2>(RecordingBode2);
    ComputeRobustOpenLoops();
    // With kgv = 2, a is 0.072 and b is 0.144.
    const double j = 1.2e-4, a = j * 600, b = j * 2 * 600, r2 = std::sqrt(2.0);
    ASSERT_EQ(handedNum.size(), 4u);
    // In call order: low-pass, plain controller {0.072, 6.48, 144}, kgv controller {0.144, 15.12,
    // 288}, then the filter, which passes low frequencies unchanged and scales high ones by 1 /
    // kgv.
    const std::vector<std::vector<double>> nums = {
        {0, 300},
        {a, a * (1000.0 / 20 + 40), a * 1000 * 40 / 20},
        {b, b * (1000.0 / 20 / 2 + 40 * 2), b * 1000 * 40 / 20},
        {0.5, r2 * 1000 / 2, 1e6},
    };
    const std::vector<std::vector<double>> dens = {{1, 300}, {1, 0, 0}, {1, 0, 0}, {1, r2 * 1000, 1e6}};
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(handedNum[k].size(), nums[k].size());
        for (std::size_t i = 0; i < nums[k].size(); ++i)
            EXPECT_NEAR(handedNum[k][i], nums[k][i], 1e-9 * (1 + std::fabs(nums[k][i])));
        EXPECT_EQ(handedDen[k].size(), dens[k].size());
        // The size check above does not stop the test, so the loop is bounded by both lengths.
        for (std::size_t i = 0; i < dens[k].size() && i < handedDen[k].size(); ++i)
            EXPECT_NEAR(handedDen[k][i], dens[k][i], 1e-9 * (1 + std::fabs(dens[k][i])));
    }
    // The replaced responses are 0 dB and 0 degrees: both loops are the machine itself.
    ASSERT_TRUE(RobustOpenLoopsComputed());
    EXPECT_EQ(RobustOpenLoopGain[1], 20);
    for (long k = 0; k < 20; ++k) {
        EXPECT_NEAR(At(RobustOpenLoopGain, k), At(AnalyzerGain, k), 1e-9);
        EXPECT_NEAR(At(RobustCompensatedPhase, k), -90, 1e-9);
    }
}

TEST_F(RobustBodeTest, WithTheRealLibraryKgvLiftsTheLowFrequencyLoopAndTheFilterTakesItBackAtTheTop) {
    RigidMachine();
    Gains(1, 1000);
    ComputeRobustOpenLoops();
    // At kgv = 1 both controllers have the same coefficients and the filter's numerator equals its
    // denominator, so the two loops must coincide.
    for (long k = 0; k < 500; k += 7) {
        EXPECT_NEAR(At(RobustCompensatedGain, k), At(RobustOpenLoopGain, k), 1e-6) << k;
        EXPECT_NEAR(At(RobustCompensatedPhase, k), At(RobustOpenLoopPhase, k), 1e-6) << k;
    }
    Gains(4, 1000);
    ComputeRobustOpenLoops();
    // The constant terms of the controllers differ by kgv, here 4, or about 12.04 dB. At the top
    // frequency, far above the filter's 1000 rad/s, its factor of 1/4 cancels that lift.
    EXPECT_NEAR(At(RobustCompensatedGain, 0) - At(RobustOpenLoopGain, 0), 20 * std::log10(4.0), 0.1);
    EXPECT_NEAR(At(RobustCompensatedGain, 499), At(RobustOpenLoopGain, 499), 0.1);
    // The open loop itself: the double integrator of the two controllers over 1 / (je s) at the
    // lowest frequency, J VG2 1000 PG2 / VIC / (je w^3).
    const double w0 = At(AnalyzerFreq, 0);
    // This is about 144 / 1.49e-4, or 119.7 dB; the low-pass is practically flat this far below
    // its corner.
    EXPECT_NEAR(At(RobustOpenLoopGain, 0), 20 * std::log10(1.2e-4 * 600 * 1000 * 40 / 20 / (6e-4 * std::pow(w0, 3))),
                0.1);
}

TEST_F(RobustBodeTest, AZeroVicOrKgvIsARunTimeErrorThatLeavesTheLastLoops) {
    RigidMachine(50);
    Gains(2, 1000);
    ComputeRobustOpenLoops();
    // A copy, so that a failed computation that overwrote the global would show up in the
    // comparison.
    const std::vector<double> before = RobustCompensatedGain;
    for (auto [kgv, vic] : {std::pair{0.0, 20.0}, std::pair{2.0, 0.0}}) {
        Gains(kgv, 1000);
        RobustResult.robust_VIC_start = vic;
        try {
            ComputeRobustOpenLoops();
            ADD_FAILURE() << "no error";
        } catch (const vb::VbError& e) {
            // Visual Basic's error number for division by zero.
            EXPECT_EQ(e.number, 11);
        }
        EXPECT_EQ(RobustCompensatedGain, before);
    }
    ResetRobustBode();
    EXPECT_FALSE(RobustOpenLoopsComputed());
}

TEST_F(RobustBodeTest, ThePlotPutsLevelsDivisionsAndFrequenciesWhereTheScalesSay) {
    BodeFreqMax = 4500;
    const double h = 2325, w = 5950;
    struct Case {
        double v;
        std::int32_t level, div;
        double y;
    };
    // The level is how many divisions zero lies below the top, and the height spans six divisions:
    // y = h * (level * div - v) / (6 * div). For v = 0, level 4 and div 20 that is h * 80 / 120.
    // Values far outside stop 100 units beyond the edge.
    const Case ys[] = {
        {0, 0, 20, 0},   {0, 6, 20, h},    {80, 4, 20, 0},      {-40, 4, 20, h},         {0, 4, 20, h * 4 / 6},
        {180, 2, 90, 0}, {-360, 2, 90, h}, {1000, 4, 20, -100}, {-1000, 4, 20, h + 100},
    };
    for (const Case& c : ys) EXPECT_NEAR(RobustPlotY(c.v, c.level, c.div, h), c.y, 1e-9) << c.v << " " << c.level;
    // Zero has no logarithm, yet it must land on the left edge like 0.1 Hz does.
    EXPECT_NEAR(RobustPlotX(0, w), 0, 1e-12);
    EXPECT_NEAR(RobustPlotX(2 * M_PI * 0.1, w), 0, 1e-6);
    EXPECT_NEAR(RobustPlotX(2 * M_PI * 4500, w), w, 1e-3);
    EXPECT_NEAR(RobustPlotX(2 * M_PI * 1e-6, w), -100, 1e-12);
    EXPECT_NEAR(RobustPlotX(2 * M_PI * 1e9, w), w + 100, 1e-12);
    // A curve gives a point for each of the first N analyzer points, from the first frequency.
    RigidMachine(40);
    AnalyzerFreq[2] = 0;
    const std::vector<graph::SurfacePoint> points = RobustCurvePoints(AnalyzerGain, 4, 20, h, w);
    ASSERT_EQ(points.size(), 40u);
    EXPECT_EQ(points[0].x, 0);
    EXPECT_EQ(points[39].x, static_cast<std::int32_t>(w));
    // The array headers still say 40, so this shows that the count comes from AnalyzerPointCount.
    AnalyzerPointCount = 25;
    EXPECT_EQ(RobustCurvePoints(AnalyzerGain, 4, 20, h, w).size(), 25u);
    EXPECT_TRUE(RobustCurvePoints(RobustOpenLoopGain, 4, 20, h, w).empty());  // nothing computed
}

TEST_F(RobustBodeTest, ADivisionTextIsTakenAsDigitsWithin1To200OrTheLastTextComesBack) {
    struct Case {
        const char* text;
        bool accepted;
        const char* shown;
        std::int32_t value;
    };
    // Numbers outside the range are accepted and clamped, even one too long for a 32-bit integer,
    // while "05" keeps its leading zero as text. A sign or a decimal point makes the text
    // rejected.
    const Case cases[] = {
        {"0", true, "1", 1},     {"250", true, "200", 200}, {"05", true, "05", 5},
        {"1", true, "1", 1},     {"45", true, "45", 45},    {"99999999999999999999", true, "200", 200},
        {"a", false, "20", 20},  {"", false, "20", 20},     {"1.5", false, "20", 20},
        {"-5", false, "20", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const RobustDivisionCheck check = RobustCheckDivision(c.text, "20");
        EXPECT_EQ(check.accepted, c.accepted);
        EXPECT_EQ(check.text, c.shown);
        // Rejected texts give 20, from the last text, and not the 7 passed as the division in use.
        EXPECT_EQ(RobustDivisionValue(c.text, "20", 7), c.value);
    }
    // A text with no number and no last text keeps the division in use.
    EXPECT_EQ(RobustDivisionValue("x", "", 7), 7);
    // Even the fallback is raised to the minimum of 1.
    EXPECT_EQ(RobustDivisionValue("", "", 0), 1);
}

}  // namespace robust_bode_test
}  // namespace twr::tuning
