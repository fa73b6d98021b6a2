// The gain search's evaluation through the real math library: points of one or two passes stored
// as the amplifier replies and turned into the four maps, a full 20 x 20 grid, the failing checks
// and statuses (a replaced entry), the library or an entry missing, and the weights file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
#include "app/kinemath_test_seam.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "project/gain_search_file.h"
#include "support/twr_fixture.h"
#include "tuning/gain_evaluation.h"

namespace twr::tuning {
namespace {

using kinemath::EntryId;
using project::GainSearchData;

constexpr std::int32_t kR = 131072;
// An in-position range of 100 pulses.
constexpr double kInpRad = 100 * kGainTwoPi / kR;
constexpr std::array<double, 7> kWeights = {1, 10, 100, 0.001, 0, 50, 1000};

// The evaluation value the library's terms give a point (outside/kinemath/README.md).
double Expected(const GainPointReplies& r) {
    const double t2 = std::abs(r.overshoot * kGainTwoPi / kR) / kInpRad;
    const double terms[7] = {std::max(r.settleMs / 1000.0, 0.0) * 1000,
                             t2,
                             r.breakDigit == 1 ? 1.0 : 0.0,
                             std::abs(static_cast<double>(r.value10)),
                             std::abs(r.value14 * kValue14Unit),
                             std::max(0.0, t2 - 1),
                             (r.breakDigit >= 2 && r.breakDigit <= 15) || r.settleMs < 0 ? 1.0 : 0.0};
    double e = 0;
    for (int i = 0; i < 7; ++i) e += kWeights[static_cast<std::size_t>(i)] * terms[i];
    return e;
}

// Stand-ins of the matrix entries: a scaled by the 1 x 1 matrix b, element sums, a copy.
std::int32_t PlainMult(double* out, const double* a, const double* b) {
    const long n = std::lround(a[0] * a[1]);
    out[0] = a[0];
    out[1] = a[1];
    for (long i = 0; i < n; ++i) out[2 + i] = a[2 + i] * b[2];
    return 0;
}
// Calls of the replaced `mult` so far; the second answers 3.
int multCalls = 0;
std::int32_t MultFailingSecond(double* out, const double* a, const double* b) {
    return ++multCalls == 2 ? 3 : PlainMult(out, a, b);
}
std::int32_t PlainAdd(double* out, const double* a, const double* b) {
    const long n = std::lround(a[0] * a[1]);
    for (long i = 0; i < n + 2; ++i) out[i] = i < 2 ? a[i] : a[i] + b[i];
    return 0;
}
std::int32_t PlainCopy(double* dst, const double* src) {
    const long n = std::lround(src[0] * src[1]);
    std::copy(src, src + n + 2, dst);
    return 0;
}

class GainEvaluationTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        multCalls = 0;
        EvalWeights = kWeights;
    }
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
    // An N x N run's start, then every point of a pass with the replies `at(k)`.
    template <class At>
    static void StorePass(int n, At at) {
        for (int k = 0; k < n * n; ++k) StoreGainPoint(k, at(k), kR);
    }
    static void Start(std::int16_t n) {
        ClearGainPassMatrices();
        ClearGainSearchMatrices(n);
    }
    void WriteWeights(const std::string& bytes) { std::ofstream(dataDir / "GainOmomi.dat", std::ios::binary) << bytes; }
};

TEST_F(GainEvaluationTest, PassesBecomeMeanMapsInTheAmplifiersUnits) {
    Start(5);
    const int point = 7;
    auto pass = [&](std::int16_t settle, std::int16_t breakDigit) {
        return [=](int k) {
            GainPointReplies r{-250, 40, 0, 100, 3000};
            if (k == point) {
                r.settleMs = settle;
                r.breakDigit = breakDigit;
            }
            if (k == point + 1) r.breakDigit = 2;  // not a break: the point was not measured validly
            return r;
        };
    };
    StorePass(5, pass(40, 1));
    ASSERT_TRUE(EvaluateGainPass(1, kR, kInpRad));
    const auto& d = GainSearchData;
    for (const project::GainArray* m : {&d.SettleMap, &d.OvershootMap, &d.EvalMap, &d.InpBreakMap, &d.PassEval}) {
        EXPECT_EQ((*m)[0], 5);
        EXPECT_EQ((*m)[1], 5);
    }
    EXPECT_NEAR(d.SettleMap[2], 40, 1e-9);
    EXPECT_NEAR(d.OvershootMap[2], 100, 1e-9);
    EXPECT_NEAR(d.PassEval[2], Expected({-250, 40, 0, 100, 3000}), 1e-9);
    EXPECT_NEAR(d.PassEval[2 + point], Expected({-250, 40, 1, 100, 3000}), 1e-9);
    // The digit 2 reached the library unchanged.
    EXPECT_NEAR(d.PassEval[3 + point], Expected({-250, 40, 2, 100, 3000}), 1e-9);
    EXPECT_GT(d.PassEval[3 + point], d.PassEval[2] + 999);
    EXPECT_EQ(d.EvalMap, d.PassEval);
    const double firstEval = d.PassEval[2 + point];

    StorePass(5, pass(60, 0));
    ASSERT_TRUE(EvaluateGainPass(2, kR, kInpRad));
    EXPECT_NEAR(d.SettleMap[2 + point], 50, 1e-9);
    EXPECT_NEAR(d.SettleMap[2], 40, 1e-9);
    EXPECT_NEAR(d.OvershootMap[2 + point], 100, 1e-9);
    EXPECT_NEAR(d.EvalMap[2 + point], (firstEval + d.PassEval[2 + point]) / 2, 1e-9);
    EXPECT_EQ(d.InpBreakMap[2 + point], 1.0);  // broke in the first pass only
    EXPECT_EQ(d.InpBreakMap[3 + point], 0.0);  // digit 2 in both passes
    EXPECT_EQ(d.InpBreakMap[2], 0.0);
}

TEST_F(GainEvaluationTest, ATwentyByTwentyGridFillsEveryMatrixUpToElement401) {
    Start(20);
    StorePass(20, [](int k) {
        return GainPointReplies{k + 1, static_cast<std::int16_t>(10 + k % 50), static_cast<std::int16_t>(k % 3),
                                static_cast<std::int16_t>(5 + k), 100 + k};
    });
    ASSERT_TRUE(EvaluateGainPass(1, kR, kInpRad));
    const auto& d = GainSearchData;
    for (const project::GainArray* m : std::initializer_list<const project::GainArray*>{
             &d.PassSettle, &d.PassValue10, &d.PassValue14, &d.PassOvershoot, &d.SettleMap, &d.OvershootMap, &d.EvalMap,
             &d.PassEval, &d.InpBreakMap, &SettleSum, &OvershootSum, &EvalSum, &d.PassInpBreak}) {
        EXPECT_EQ((*m)[0], 20);
        EXPECT_EQ((*m)[1], 20);
        EXPECT_EQ((*m)[402], 0);
    }
    for (int k = 0; k < 400; ++k) {
        const auto e = static_cast<std::size_t>(2 + k);
        for (const project::GainArray* m : {&d.PassSettle, &d.PassValue10, &d.PassValue14, &d.PassOvershoot,
                                            &d.SettleMap, &d.OvershootMap, &d.EvalMap})
            ASSERT_NE((*m)[e], 0) << k;
        EXPECT_EQ(d.InpBreakMap[e], k % 3 == 1 ? 1.0 : 0.0) << k;
    }
    EXPECT_NEAR(d.SettleMap[401], 10 + 399 % 50, 1e-9);
    EXPECT_NEAR(d.OvershootMap[401], 404, 1e-9);
    EXPECT_THROW(StoreGainPoint(400 + 1, {}, kR), vb::VbError);
}

TEST_F(GainEvaluationTest, AFailedCheckOrStatusEndsThePassAtThatStep) {
    Start(5);
    StorePass(5, [](int) { return GainPointReplies{0, 40, 0, 100, 0}; });
    GainSearchData.PassInpBreak[0] = 0;
    EXPECT_FALSE(EvaluateGainPass(1, kR, kInpRad));
    EXPECT_NEAR(GainSearchData.SettleMap[2], 40, 1e-9);  // the steps before the check kept their work
    EXPECT_EQ(GainSearchData.PassEval[0], 0);

    Start(5);
    StorePass(5, [](int) { return GainPointReplies{0, 40, 0, 100, 0}; });
    kinemath::test::ReplaceEntry<EntryId::mult>(MultFailingSecond);
    EXPECT_FALSE(EvaluateGainPass(1, kR, kInpRad));
    EXPECT_NEAR(GainSearchData.SettleMap[2], 40, 1e-9);
    EXPECT_EQ(GainSearchData.OvershootMap[0], 0);  // the overshoot's mean failed
    EXPECT_EQ(GainSearchData.OvershootMap[2], 0);
    EXPECT_EQ(kinemath::test::Calls(EntryId::gain_search), 0);
    EXPECT_NE(OvershootSum[2], 0);  // its sum was taken before the mean

    // An in-position range the library refuses (status 3), and a pass number below 1.
    kinemath::test::Reset();
    Start(5);
    StorePass(5, [](int) { return GainPointReplies{0, 40, 0, 100, 0}; });
    EXPECT_FALSE(EvaluateGainPass(1, kR, 0));
    EXPECT_EQ(GainSearchData.EvalMap[0], 0);
    EXPECT_FALSE(EvaluateGainPass(0, kR, kInpRad));
}

TEST_F(GainEvaluationTest, AMissingLibraryOrEntryIsTheCallersRunTimeError) {
    const struct {
        const char* what;
        std::string library;
        bool replaceMatrixEntries;
        int number;
    } cases[] = {
        {"no library", "/nonexistent/libKinemath.so", false, vb::VbErrFileNotFound},
        {"no gain_search", TWR_KINEMATH_PARTIAL, true, vb::VbErrDllEntryNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kinemath::test::Reset();
        setenv("TWR_KINEMATH", c.library.c_str(), 1);
        if (c.replaceMatrixEntries) {
            kinemath::test::ReplaceEntry<EntryId::add>(PlainAdd);
            kinemath::test::ReplaceEntry<EntryId::copy>(PlainCopy);
            kinemath::test::ReplaceEntry<EntryId::mult>(PlainMult);
        }
        Start(5);
        StorePass(5, [](int) { return GainPointReplies{0, 40, 0, 100, 0}; });
        try {
            EvaluateGainPass(1, kR, kInpRad);
            ADD_FAILURE() << "no run-time error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, c.number);
        }
    }
}

TEST_F(GainEvaluationTest, WeightsAreReadWithAPointWhateverTheLocale) {
    text::SetLocaleDecimalSymbol(",");
    WriteWeights("0.5\r\n1.5abc\r\nabc\r\n 2\r\n-3E2\r\n0,5\r\n7\r\nignored\r\n");
    ReadEvalWeights();
    EXPECT_EQ(EvalWeights, (std::array<double, 7>{0.5, 1.5, 0, 2, -300, 0, 7}));

    const struct {
        const char* what;
        const char* bytes;  // nullptr: no file
        int number;
    } cases[] = {
        {"six lines", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n", vb::VbErrInputPastEnd},
        {"missing", nullptr, vb::VbErrFileNotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.bytes)
            WriteWeights(c.bytes);
        else
            std::filesystem::remove(dataDir / "GainOmomi.dat");
        EvalWeights = kWeights;
        try {
            ReadEvalWeights();
            ADD_FAILURE() << "no run-time error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, c.number);
        }
        EXPECT_EQ(EvalWeights, kWeights);
    }
}

TEST_F(GainEvaluationTest, TheInstalledWeightsFileHoldsSevenWeights) {
    EvalWeights = {};
    ReadEvalWeights();
    EXPECT_EQ(EvalWeights, kWeights);
}

}  // namespace
}  // namespace twr::tuning
