// The measured and model curve sets: the model's response through the real math library against
// the response the test computes itself, the model toggle's order and its single computation, the
// library's failure report, and the signal options in both directions.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <map>
#include <string>
#include <vector>

#include "analyzer/analyzer_state.h"
#include "analyzer/curve_sets.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/comm_fixture.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {
namespace {

using kinemath::EntryId;
constexpr double kTwoPi = 6.283185308;

// A lightly damped second-order system, discretised at the model period: x' = A x + B u, y = C x.
struct SecondOrder {
    double a[2][2], b[2], c[2], d;
};
SecondOrder Model() {
    // Resonance at 200 Hz, damping 0.1, forward Euler at the model period.
    const double wn = kTwoPi * 200, zeta = 0.1, ts = kModelCurvePeriod;
    return {{{1, ts}, {-wn * wn * ts, 1 - 2 * zeta * wn * ts}}, {0, ts * wn * wn}, {1, 0}, 0.0};
}

void Put(std::vector<double>& to, const std::vector<double>& from) {
    std::fill(to.begin(), to.end(), 0.0);
    std::copy(from.begin(), from.end(), to.begin());
}

class CurveSetsTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        using namespace tuning;
        AnalyzerPointCount = 500;
        const SecondOrder m = Model();
        Put(AnalyzerModel.A, kinemath::Matrix(2, 2, std::vector<double>{m.a[0][0], m.a[0][1], m.a[1][0], m.a[1][1]}));
        Put(AnalyzerModel.B, kinemath::Matrix(2, 1, std::vector<double>{m.b[0], m.b[1]}));
        Put(AnalyzerModel.C, kinemath::Matrix(1, 2, std::vector<double>{m.c[0], m.c[1]}));
        Put(AnalyzerModel.D, kinemath::Matrix(1, 1, std::vector<double>{m.d}));
        std::vector<double> hz;
        for (int k = 0; k < 500; ++k) hz.push_back(0.1 * std::pow(45000.0, k / 499.0) * kTwoPi);
        AnalyzerFreq = kinemath::Vector(hz);
        AnalyzerGain = kinemath::Vector(std::vector<double>(500, -6.0));
        AnalyzerPhase = kinemath::Vector(std::vector<double>(500, -90.0));
        SimSamplePeriod = 0.0005;
        SaveMeasuredCurves();
        SaveModelCurves();
        ModelCurvesStale = true;
        OverlaySlot = 2;
    }
    void TearDown() override {
        kinemath::test::Reset();
        CommFixture::TearDown();
    }
};

struct ToggleWindow : ModelToggleView {
    bool label11 = false;
    int redraws = 0;
    bool ModelLabelShown() const override { return label11; }
    void SetModelLabelShown(bool shown) override { label11 = shown; }
    void RedrawGraphs() override { ++redraws; }
};

TEST_F(CurveSetsTest, ModelCurvesFollowTheModelsOwnResponse) {
    std::vector<double> g(502), p(502), f(502);
    ASSERT_TRUE(ComputeModelCurves(g, p, f));
    const SecondOrder m = Model();
    for (int i = 2; i < 502; i += 7) {
        const double w = MeasuredCurveSet.freq[static_cast<std::size_t>(i)];
        const std::complex<double> z = std::polar(1.0, w * kModelCurvePeriod);
        // H(z) = C (zI - A)^-1 B + D for the 2 x 2 system.
        const std::complex<double> a = z - m.a[0][0], b = -m.a[0][1], c = -m.a[1][0], d = z - m.a[1][1];
        const std::complex<double> det = a * d - b * c;
        const std::complex<double> x0 = (d * m.b[0] - b * m.b[1]) / det, x1 = (a * m.b[1] - c * m.b[0]) / det;
        const std::complex<double> h = m.c[0] * x0 + m.c[1] * x1 + m.d;
        EXPECT_NEAR(f[static_cast<std::size_t>(i)], w, 1e-9 * w);
        EXPECT_NEAR(g[static_cast<std::size_t>(i)], 20 * std::log10(std::abs(h)), 0.1) << i;
        const double phase = std::arg(h) * 180 / 3.14159265358979;
        const double diff = std::remainder(p[static_cast<std::size_t>(i)] - phase, 360.0);
        EXPECT_NEAR(diff, 0, 0.5) << i;
    }
}

TEST_F(CurveSetsTest, ToggleComputesOnceAndRestoresTheMeasuredSet) {
    ToggleWindow window;
    ToggleModelCurves(window);
    EXPECT_TRUE(window.label11);
    EXPECT_EQ(kinemath::test::Calls(EntryId::ss_dbode), 1);
    EXPECT_NE(tuning::AnalyzerGain, MeasuredCurveSet.gain);
    EXPECT_EQ(tuning::AnalyzerGain, ModelCurveSet.gain);
    EXPECT_EQ(tuning::OverlayStore[1].series[0], ModelCurveSet.gain) << "slot OverlaySlot too";
    EXPECT_EQ(tuning::SimSamplePeriod, 0.0005);
    ToggleModelCurves(window);
    EXPECT_FALSE(window.label11);
    EXPECT_EQ(kinemath::test::Calls(EntryId::ss_dbode), 1);
    EXPECT_EQ(tuning::AnalyzerGain, MeasuredCurveSet.gain);
    EXPECT_EQ(tuning::AnalyzerFreq, MeasuredCurveSet.freq);
    EXPECT_EQ(tuning::OverlayStore[1].series[0], MeasuredCurveSet.gain);
    EXPECT_TRUE(tuning::ModelCurvesStale);
    EXPECT_EQ(window.redraws, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
}

TEST_F(CurveSetsTest, ALibraryFailureShowsItsStatusAndKeepsTheMeasuredCurves) {
    kinemath::test::ReplaceEntry<EntryId::ss_dbode>([](double*, const double*, const double*, const double*,
                                                       const double*, double,
                                                       const double*) { return std::int32_t{-3}; });
    ToggleWindow window;
    ToggleModelCurves(window);
    EXPECT_FALSE(window.label11);
    EXPECT_EQ(window.redraws, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0114"});
    EXPECT_NE(ui.Requests().back().text.find("-3"), std::string::npos);
    EXPECT_EQ(tuning::AnalyzerGain, MeasuredCurveSet.gain);
    EXPECT_TRUE(tuning::ModelCurvesStale);
}

TEST_F(CurveSetsTest, TheKeyActsOnlyOnASpeedMeasurementOfTheWindowsOwn) {
    struct Case {
        std::int16_t code;
        bool boxEnabled;
        const char* path;
        bool acts;
    } cases[] = {{3, true, "", true},
                 {9, true, "", true},
                 {5, true, "", false},
                 {3, false, "", false},
                 {3, true, "/data/a.hgf", false}};
    for (const Case& c : cases) {
        tuning::MeasuredSignalCode = c.code;
        EXPECT_EQ(ModelToggleAllowed(c.boxEnabled, c.path), c.acts) << c.code;
    }
}

struct Options : SignalOptionsView {
    std::map<int, bool> on;
    bool OptionSelected(int i) const override { return on.count(i) && on.at(i); }
    void SelectOption(int i) override {
        // Two groups: 4 and 5 the input signal, the others the measured one.
        for (auto& [k, v] : on)
            if ((k >= 4) == (i >= 4)) v = false;
        on[i] = true;
    }
};

TEST_F(CurveSetsTest, SignalOptionsBothWays) {
    Options options;
    options.SelectOption(3);
    options.SelectOption(5);
    std::string input = "x", measured = "x";
    SyncSignalOptions(0, input, measured, options);
    EXPECT_EQ(input, "1");
    EXPECT_EQ(measured, "9");
    EXPECT_EQ(tuning::MeasuredSignalCode, 9);

    Options fresh;
    input = "1";
    measured = "6";
    SyncSignalOptions(1, input, measured, fresh);
    EXPECT_TRUE(fresh.OptionSelected(5));
    EXPECT_TRUE(fresh.OptionSelected(2));
    EXPECT_FALSE(fresh.OptionSelected(4));

    Options none;
    input = "7";
    measured = "8";
    tuning::MeasuredSignalCode = 3;
    SyncSignalOptions(0, input, measured, none);
    EXPECT_EQ(input, "7");
    EXPECT_EQ(measured, "8");
    EXPECT_EQ(tuning::MeasuredSignalCode, 3);
}

}  // namespace
}  // namespace twr::analyzer
