// The math library's matrix arithmetic, the gain search's evaluation of a pass and the response
// level's gains, through the program's binding, against values worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

namespace km = kinemath;
using Values = std::vector<double>;
// Prefilled into outputs before a call. No expected result in these tests equals it, so an element
// still holding it was not written.
constexpr double kSentinel = -77.0;
constexpr double kTwoPi = 6.283185308;  // the gain search's own 2 pi

struct MatrixOpsTest : test::TwrFixture {
    void TearDown() override {
        // Runs before the base fixture's own teardown; GoogleTest calls TearDown after a failed
        // assertion too, so the reset also follows a failing test.
        km::test::Reset();
        TwrFixture::TearDown();
    }
};

// `from` counts raw elements, the two leading size elements included, and must not exceed the
// vector's size. At exactly the size the range is empty and the answer is true.
bool Untouched(const Values& v, std::size_t from = 0) {
    return std::all_of(v.begin() + static_cast<long>(from), v.end(), [](double x) { return x == kSentinel; });
}

TEST_F(MatrixOpsTest, AddCopyAndMultiply) {
    // A matrix is a flat vector: rows, columns, then the elements row by row. A 2 x 2 therefore
    // takes 2 + 4 = 6 Doubles, which is where the output sizes below come from.
    const Values a = km::Matrix(2, 2, Values{1, 2, 3, 4}), b = km::Matrix(2, 2, Values{10, 20, 30, 40});
    Values ones25(25, 2.0);
    const Values five = km::Matrix(5, 5, ones25);
    struct Case {
        const char* what;
        std::function<std::int32_t(Values&)> call;
        std::size_t outSize;
        std::int32_t status;
        Values expected;  // the written elements; the rest of the output keeps the sentinel
    };
    // Status 2 answers sizes that do not fit, even when the element counts agree as in 2 x 2
    // against 1 x 4. Status 8 answers an output one Double short.
    const Case cases[] = {
        {"sum", [&](Values& o) { return km::add(o, a, b); }, 6, 0, {2, 2, 11, 22, 33, 44}},
        {"sum of 2 x 2 and 1 x 4", [&](Values& o) { return km::add(o, a, km::Matrix(1, 4)); }, 6, 2, {}},
        {"copy of a 1 x 3 into a 403-Double array",
         [&](Values& o) {
             // Writes 2 + 3 = 5 elements; the other 398 of the oversized output must stay as they
             // were.
             return km::copy(o, km::Matrix(1, 3, Values{7, 8, 9}));
         },
         403,
         0,
         {1, 3, 7, 8, 9}},
        {"product",
         [&](Values& o) {
             // Row by column: 1 x 7 + 2 x 9 + 3 x 11 = 58 comes first, and 4 x 8 + 5 x 10 + 6 x 12
             // = 154 last.
             return km::mult(o, km::Matrix(2, 3, Values{1, 2, 3, 4, 5, 6}),
                             km::Matrix(3, 2, Values{7, 8, 9, 10, 11, 12}));
         },
         6,
         0,
         {2, 2, 58, 64, 139, 154}},
        {"5 x 5 scaled by the 1 x 1 (0.5)", [&](Values& o) { return km::mult(o, five, km::Matrix(1, 1, Values{0.5})); },
         27, 0,
         [] {
             // The two sizes come first; resize then pads just the new elements with 2.0 x 0.5 =
             // 1.0. Inner sizes 5 and 1 do not match, so this case depends on a 1 x 1 operand
             // being taken as a scale factor.
             Values v{5, 5};
             v.resize(27, 1.0);
             return v;
         }()},
        {"the 1 x 1 (2) scaling a 1 x 4",
         [&](Values& o) {
             return km::mult(o, km::Matrix(1, 1, Values{2}), km::Matrix(1, 4, Values{1, 2, 3, 4}));
         },
         6,
         0,
         {1, 4, 2, 4, 6, 8}},
        {"inner sizes 3 and 2", [&](Values& o) { return km::mult(o, km::Matrix(2, 3), km::Matrix(2, 2)); }, 6, 2, {}},
        {"sum one Double short", [&](Values& o) { return km::add(o, a, b); }, 5, 8, {}},
        {"copy one Double short", [&](Values& o) { return km::copy(o, a); }, 5, 8, {}},
        {"product one Double short",
         [&](Values& o) { return km::mult(o, km::Matrix(2, 3), km::Matrix(3, 2)); },
         5,
         8,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fresh output per case, so nothing written by an earlier case can hide a missing
        // write.
        Values out(c.outSize, kSentinel);
        ASSERT_EQ(c.call(out), c.status);
        // An empty expectation passes here trivially; the next check then starts at element 0 and
        // demands that a refused call wrote nothing at all.
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), out.begin()));
        EXPECT_TRUE(Untouched(out, c.expected.size()));
    }
    // The output may be an operand.
    Values sum = a;
    ASSERT_EQ(km::add(sum, sum, b), KINEMATH_OK);
    EXPECT_EQ(sum, (Values{2, 2, 11, 22, 33, 44}));
    Values product = km::Matrix(2, 2, Values{1, 2, 3, 4});
    // Output and both operands are one array. Storing 7 over the first element before the rest is
    // computed would turn the next one from 1 x 2 + 2 x 4 = 10 into 7 x 2 + 2 x 4 = 22.
    ASSERT_EQ(km::mult(product, product, product), KINEMATH_OK);
    EXPECT_EQ(product, (Values{2, 2, 7, 10, 15, 22}));
}

// The gain search's evaluation of its passes as the program runs it: the per-pass matrices filled
// point by point from the amplifier's replies, then after each pass the sums, the mean maps and the
// evaluation through add, copy, mult and gain_search.
struct GainSearchRun {
    // Two size elements, 400 for a 20 x 20 grid and one spare, so `points` may be at most 20.
    static constexpr std::size_t kSize = 403;
    int n = 0;
    double resolution = 262144;
    // One weight per evaluation term, in this order: settling ms, overshoot in ranges, break,
    // droop peak, droop integral, overshoot beyond the range, not measured validly.
    Values weights{1, 10, 100, 0.001, 0, 50, 1000};
    Values passSettle, passV10, passV14, passOvershoot, passInpBreak, passEval, evalWork, work;
    Values settleSum, overshootSum, evalSum, settleMap, overshootMap, evalMap, inpBreakMap;

    // The pass inputs and the sums need their n x n sizes up front, because add refuses operands
    // of different shape and the first pass already adds to a zero sum. The maps and passEval get
    // their sizes during Evaluate.
    explicit GainSearchRun(int points) : n(points) {
        for (Values* v : {&passSettle, &passV10, &passV14, &passOvershoot, &passInpBreak, &passEval, &evalWork, &work,
                          &settleSum, &overshootSum, &evalSum, &settleMap, &overshootMap, &evalMap, &inpBreakMap})
            v->assign(kSize, 0.0);
        for (Values* v :
             {&passSettle, &settleSum, &passOvershoot, &overshootSum, &passInpBreak, &evalSum, &passV10, &passV14}) {
            (*v)[0] = n;
            (*v)[1] = n;
        }
    }
    // The in-position range of 100 pulses as an angle, with `resolution` pulses to a turn: about
    // 0.0024 rad.
    double InposRad() const { return kTwoPi * 100 / resolution; }
    // One point's replies: settling ms, data "10", data "14", overshoot pulses, break digit.
    void Store(int k, double settleMs, double r10, double r14, double overshootPulses, double digit) {
        // k counts points from 0, row by row, and the matrix elements start after the two sizes:
        // point 3 is element 5.
        const auto e = static_cast<std::size_t>(2 + k);
        passSettle[e] = settleMs / 1000;
        passV10[e] = r10;
        passV14[e] = r14 * kTwoPi / 8192;
        passOvershoot[e] = overshootPulses * kTwoPi / resolution;
        passInpBreak[e] = digit;
    }
    // Call once per pass, counting from 1 without gaps: the sums carry over between calls and the
    // mean is the sum divided by `pass`. It returns void because GoogleTest's ASSERT macros
    // require that.
    void Evaluate(int pass) {
        const Values scale = km::Matrix(1, 1, Values{1.0 / pass});
        ASSERT_EQ(km::add(work, settleSum, passSettle), 0);
        ASSERT_EQ(km::copy(settleSum, work), 0);
        ASSERT_EQ(km::mult(settleMap, settleSum, scale), 0);
        // Taken from the sizes mult has just written, 25 for a 5 x 5 map.
        const auto count = static_cast<std::size_t>(std::lround(settleMap[0] * settleMap[1]));
        // Seconds to ms in the map alone. settleSum stays in seconds for the next pass, and mult
        // rewrites the map each time, so the factor does not build up.
        for (std::size_t e = 2; e < count + 2; ++e) settleMap[e] *= 1000;
        ASSERT_EQ(km::add(work, overshootSum, passOvershoot), 0);
        ASSERT_EQ(km::copy(overshootSum, work), 0);
        ASSERT_EQ(km::mult(overshootMap, overshootSum, scale), 0);
        // Back from radians to pulses, undoing the conversion in Store, again without touching the
        // sum.
        for (std::size_t e = 2; e < count + 2; ++e) overshootMap[e] /= kTwoPi / resolution;
        inpBreakMap[0] = passInpBreak[0];
        inpBreakMap[1] = passInpBreak[1];
        // A mark is never cleared: a point that broke in one pass stays 1 however later passes go.
        for (std::size_t e = 2; e < count + 2; ++e)
            if (inpBreakMap[e] == 1.0 || passInpBreak[e] == 1.0) inpBreakMap[e] = 1.0;
        // Evaluates this pass's own values, not the means; the evaluations are averaged
        // afterwards, so a break in one of two passes adds half its weight to the mean.
        ASSERT_EQ(km::gain_search(evalWork, passEval, passSettle, passV10, passV14, passOvershoot, passInpBreak,
                                  weights, InposRad()),
                  0);
        ASSERT_EQ(km::add(work, evalSum, passEval), 0);
        ASSERT_EQ(km::copy(evalSum, work), 0);
        ASSERT_EQ(km::mult(evalMap, evalSum, scale), 0);
    }
};

TEST_F(MatrixOpsTest, OnePassGivesMapsOfThePassValuesAndTheBestPointSettlesFastest) {
    GainSearchRun run(5);
    // Point 17 evaluates to 12 + 10 x 0.27 + 0.001 x 100 = 14.8, while its nearest rival, point 0,
    // reaches 30 + 1 + 0.1 = 31.1.
    for (int k = 0; k < 25; ++k) run.Store(k, k == 17 ? 12 : 30 + k, 100, 40, 10 + k, 0);
    run.Evaluate(1);
    for (int k = 0; k < 25; ++k) {
        const auto e = static_cast<std::size_t>(2 + k);
        EXPECT_NEAR(run.settleMap[e], k == 17 ? 12 : 30 + k, 1e-12) << k;
        EXPECT_NEAR(run.overshootMap[e], 10 + k, 1e-12) << k;
        EXPECT_EQ(run.inpBreakMap[e], 0.0) << k;
    }
    for (const Values* map : {&run.settleMap, &run.overshootMap, &run.evalMap, &run.inpBreakMap}) {
        EXPECT_EQ((*map)[0], 5.0);
        EXPECT_EQ((*map)[1], 5.0);
    }
    // Searches the 25 elements behind the two sizes; subtracting 2 turns the position back into a
    // point number.
    const auto best = std::min_element(run.evalMap.begin() + 2, run.evalMap.begin() + 27) - run.evalMap.begin() - 2;
    EXPECT_EQ(best, 17);
    EXPECT_TRUE(std::all_of(run.evalWork.begin(), run.evalWork.end(), [](double v) { return v == 0.0; }));
}

TEST_F(MatrixOpsTest, PassesAverageAndABreakInAnyPassMarksThePoint) {
    GainSearchRun run(5);
    run.Store(3, 40, 0, 0, 0, 1);
    run.Store(4, 40, 0, 0, 0, 2);
    run.Evaluate(1);
    run.Store(3, 60, 0, 0, 0, 0);
    run.Store(4, 60, 0, 0, 0, 0);
    run.Evaluate(2);
    EXPECT_NEAR(run.settleMap[5], 50.0, 1e-12);
    EXPECT_EQ(run.inpBreakMap[5], 1.0);
    EXPECT_EQ(run.inpBreakMap[6], 0.0);  // a digit other than 1 marks nothing
    // The first pass's break weighs in the mean evaluation: (40 + 100 + 60) / 2.
    EXPECT_NEAR(run.evalMap[5], 100.0, 1e-9);

    GainSearchRun large(20);
    // The largest grid: its points fill elements 2 to 401. Settling and overshoot are nonzero
    // everywhere, so a zero in one of the maps checked below would mean a skipped point.
    for (int k = 0; k < 400; ++k) large.Store(k, 20 + k % 7, 10, 5, 3, 0);
    large.Evaluate(1);
    for (const Values* map : {&large.settleMap, &large.overshootMap, &large.evalMap, &large.passEval}) {
        EXPECT_TRUE(std::all_of(map->begin() + 2, map->begin() + 402, [](double v) { return v > 0; }));
        EXPECT_EQ((*map)[402], 0.0);
    }
}

TEST_F(MatrixOpsTest, GainSearchEvaluationIsTheWeightedSumOfItsTerms) {
    const double inpos = 2 * M_PI * 100 / 262144;
    ASSERT_NEAR(inpos, 0.002396844981, 1e-12);
    const Values settle = km::Matrix(1, 4, Values{0.040, 0.025, 0.030, -0.001});
    const Values v10 = km::Matrix(1, 4, Values{120, 300, 80, 50});
    const Values v14 = km::Matrix(1, 4, Values{0.05, -0.02, 0.01, 0});
    // 250 pulses against a range of 100: 2.5 ranges of overshoot, 1.5 of them beyond the range.
    const Values overshoot = km::Matrix(1, 4, Values{0, 2 * M_PI * 250 / 262144, 0, 0});
    const Values digits = km::Matrix(1, 4, Values{0, 0, 1, 2});
    Values work(403, kSentinel);
    // Uses EXPECT because the lambda returns a value. It gives back the four points' evaluations
    // without the sizes.
    const auto evaluate = [&](const Values& weights) {
        Values e(403, kSentinel);
        EXPECT_EQ(km::gain_search(work, e, settle, v10, v14, overshoot, digits, weights, inpos), KINEMATH_OK);
        EXPECT_EQ(e[0], 1.0);
        EXPECT_EQ(e[1], 4.0);
        EXPECT_TRUE(Untouched(e, 6));
        return Values(e.begin() + 2, e.begin() + 6);
    };
    const Values all = evaluate({1, 10, 100, 0.001, 0, 50, 1000});
    // Point 2, for example: 25 + 10 x 2.5 + 50 x 1.5 + 0.001 x 300 = 125.3. Point 4's negative
    // settling time adds nothing itself but brings in the 1000, plus 0.05 for its droop peak.
    const Values expected = {40.12, 125.3, 130.08, 1000.05};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(all[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)], 1e-9) << k;

    // Each term alone, per point: settling ms, overshoot in ranges, break, droop peak, droop
    // integral, overshoot beyond the range, not measured validly.
    const double terms[7][4] = {{40, 25, 30, 0},       {0, 2.5, 0, 0}, {0, 0, 1, 0}, {120, 300, 80, 50},
                                {0.05, 0.02, 0.01, 0}, {0, 1.5, 0, 0}, {0, 0, 0, 1}};
    // A single weight of 1 isolates one term. This also covers the droop integral, whose weight is
    // 0 above and which counts by magnitude: -0.02 gives 0.02.
    for (int t = 0; t < 7; ++t) {
        Values weights(7, 0.0);
        weights[static_cast<std::size_t>(t)] = 1;
        const Values e = evaluate(weights);
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(e[static_cast<std::size_t>(k)], terms[t][k], 1e-9) << t << " " << k;
    }
    EXPECT_TRUE(Untouched(work));

    Values e(403, kSentinel);
    const Values weights{1, 10, 100, 0.001, 0, 50, 1000};
    EXPECT_EQ(km::gain_search(work, e, settle, v10, v14, overshoot, digits, weights, 0.0), KINEMATH_OUT_OF_RANGE);
    // 4 x 1 has as many elements as 1 x 4, but the shape itself must agree.
    EXPECT_EQ(km::gain_search(work, e, settle, v10, v14, km::Matrix(4, 1), digits, weights, inpos),
              KINEMATH_SHAPE_MISMATCH);
    // Exactly the 2 + 402 Doubles the result would need, so the refusal does not come from a short
    // evaluation output.
    Values e404(404, kSentinel);
    EXPECT_EQ(km::gain_search(work, e404, km::Matrix(1, 402), km::Matrix(1, 402), km::Matrix(1, 402),
                              km::Matrix(1, 402), km::Matrix(1, 402), weights, inpos),
              KINEMATH_BAD_ARRAY);
    EXPECT_TRUE(Untouched(e404));
    EXPECT_TRUE(Untouched(e));
    EXPECT_TRUE(Untouched(work));
}

TEST_F(MatrixOpsTest, AtuGainGivesTheLevelsGains) {
    struct Case {
        double level, jTotal, jMotor;
        double gains[6];  // elements 2 to 7
    };
    // The second and third rows share the ratio 7 in different units and give equal gains, so the
    // inertias count through jTotal / jMotor. The fourth gain is the third times that ratio,
    // 117.881737 x 7 = 825.172, and a ratio of 0.9 gives the same gains as 1.
    const Case cases[] = {
        {1, 1, 1, {2.5, 5, 20, 20, 3.183098862, 200}},
        {12, 7, 1.0, {14.735217, 29.470434, 117.881737, 825.172162, 18.761461, 33.932313}},
        {12, 7e-4, 1e-4, {14.735217, 29.470434, 117.881737, 825.172162, 18.761461, 33.932313}},
        {32, 101, 1, {370.777928, 741.555857, 2966.223426, 299588.566059, 472.089121, 1.348516}},
        {12, 0.9, 1, {14.735217, 29.470434, 117.881737, 117.881737, 18.761461, 33.932313}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << ", " << c.jTotal << ", " << c.jMotor);
        Values out(9, kSentinel);
        ASSERT_EQ(km::atu_gain(out, c.level, c.jTotal, c.jMotor), KINEMATH_OK);
        EXPECT_EQ(out[0], 1.0);
        EXPECT_EQ(out[1], 6.0);
        // The tolerance grows with the gain, since the table has six to nine decimals: about 3e-4
        // for 299588.566059.
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(out[static_cast<std::size_t>(i + 2)], c.gains[i], 1e-6 + 1e-9 * c.gains[i]) << i + 2;
        EXPECT_EQ(out[8], kSentinel);
    }
    // Two sizes and six gains fit eight Doubles exactly; seven must be refused without a partial
    // write.
    Values eight(8, kSentinel), seven(7, kSentinel);
    EXPECT_EQ(km::atu_gain(eight, 5, 2, 1), KINEMATH_OK);
    EXPECT_EQ(km::atu_gain(seven, 5, 2, 1), KINEMATH_OUTPUT_TOO_SMALL);
    EXPECT_TRUE(Untouched(seven));

    struct Refusal {
        const char* what;
        double level, jTotal, jMotor;
    };
    // Levels 0 and 33 lie just outside 1 and 32, which are accepted above. The mixed units give a
    // ratio of 3e-4 / 3 = 1e-4, refused although 0.9 passes.
    const Refusal refusals[] = {
        {"level 0", 0, 1, 1},
        {"level 33", 33, 1, 1},
        {"no motor inertia", 12, 1, 0},
        {"the total inertia in kg m^2 against the motor's in 10^-4 kg m^2", 12, 3e-4, 3},
        {"ratio 1001", 12, 1001, 1},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        Values out(9, kSentinel);
        EXPECT_EQ(km::atu_gain(out, r.level, r.jTotal, r.jMotor), KINEMATH_OUT_OF_RANGE);
        EXPECT_TRUE(Untouched(out));
    }
}

}  // namespace
}  // namespace twr
