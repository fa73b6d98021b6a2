/*
 * Checks how a search parameter gets its two ends, candidate texts and visiting order from the
 * value, range and point count of its row. Param builds the parameter and sets its classes by
 * name. PrepareSearchParam then derives the ends and the candidates, while the tests that call
 * BuildSearchValues set the ends by hand first. Failures come back as false together with a
 * message number, which the fixture's Shown() lists.
 */
#include "advgs/records/search_values.h"

#include <gtest/gtest.h>

#include "advgs_fixture.h"
#include "platform/text/decimal_symbol.h"

namespace twr::advgs {
namespace {

class SearchValuesTest : public test::AdvgsFixture {};

// Classes are set as for a judged run, so OrderKind already has a value for the names the class
// rule knows. A test that needs another order must overwrite it after this call.
SearchParam Param(const std::string& abbrev, const std::string& value, const std::string& range, int points = 5) {
    SearchParam p;
    p.Row.Abbrev = abbrev;
    p.Row.Value = value;
    p.Row.Range = range;
    p.PointCount = static_cast<std::int16_t>(points);
    SearchParamClass(p, true);
    return p;
}

using Texts = std::vector<std::string>;

TEST_F(SearchValuesTest, CandidatesFromTheCurrentValue) {
    struct Case {
        const char* abbrev;
        const char* value;
        const char* range;
        int points;
        double upper, lower;
        Texts candidates;
    };
    // The PG1 ends equal 1.8 and 0.8 times the value, rounded: 28 gives 50.4 and 22.4, so 50 and
    // 22. VG2 and VIC use 1.3 and 0.7. Candidates are spaced by a constant ratio, not a constant
    // step: from 70 to 130 in five points the ratio is the fourth root of 130/70, about 1.167,
    // giving 81.7, 95.4 and 111.4 before rounding.
    const Case cases[] = {
        {"PG1", "32", "1-1000", 5, 58, 26, {"26", "32", "39", "47", "58"}},
        {"PG1", "32", "1-1000", 7, 58, 26, {"26", "30", "34", "39", "44", "51", "58"}},
        {"PG1", "32", "1-1000", 9, 58, 26, {"26", "29", "32", "35", "39", "43", "47", "52", "58"}},
        {"PG1", "28", "1-2000", 5, 50, 22, {"22", "27", "33", "41", "50"}},                  // not on the ladder
        {"PG1", "1984", "1-9999", 5, 3571, 1587, {"1587", "1944", "2381", "2916", "3571"}},  // past the ladder
        {"VG2", "100", "1-20000", 5, 130, 70, {"70", "82", "95", "111", "130"}},
        {"VIC", "20.0", "0.1-1000.0", 5, 26, 14, {"14.0", "16.3", "19.1", "22.3", "26.0"}},
        // The 1.3-fold leaves the range: the upper end is the value itself.
        {"VG2", "100", "1-120", 5, 100, 70, {"70", "77", "84", "91", "100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.abbrev) + " " + c.value + " n=" + std::to_string(c.points));
        SearchParam p = Param(c.abbrev, c.value, c.range, c.points);
        ASSERT_TRUE(PrepareSearchParam(p));
        // The comparison of doubles is exact, so the ends must already be rounded: 57.6 would not
        // pass for 58.
        EXPECT_EQ(p.UpperEnd, c.upper);
        EXPECT_EQ(p.LowerEnd, c.lower);
        EXPECT_EQ(p.Candidates, c.candidates);
    }
    EXPECT_TRUE(Shown().empty());
}

// The value and the candidates use the locale's symbol, but the range text keeps its points.
TEST_F(SearchValuesTest, CandidatesUnderACommaLocale) {
    text::SetLocaleDecimalSymbol(",");
    SearchParam p = Param("VIC", "20,0", "0.1-1000.0");
    ASSERT_TRUE(PrepareSearchParam(p));
    EXPECT_EQ(p.Candidates, (Texts{"14,0", "16,3", "19,1", "22,3", "26,0"}));
}

TEST_F(SearchValuesTest, VisitingOrders) {
    struct Case {
        int kind;
        int points;
        std::vector<std::int16_t> order;
    };
    // Positions count from 1. Kind 0 starts at 3, goes down to 1 and then on from 4; kind 1 starts
    // at 3, goes up to the end and then down from 2. Kind 7 has no order of its own: the build
    // still succeeds and leaves one zero per point.
    const Case cases[] = {
        {0, 5, {3, 2, 1, 4, 5}}, {0, 6, {3, 2, 1, 4, 5, 6}}, {1, 4, {3, 4, 2, 1}}, {1, 5, {3, 4, 5, 2, 1}},
        {2, 5, {1, 2, 3, 4, 5}}, {3, 4, {1, 2, 3, 4}},       {7, 3, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " n=" + std::to_string(c.points));
        SearchParam p = Param("XYZ", "10", "1-100", c.points);
        p.OrderKind = c.kind;
        p.UpperEnd = 13;
        p.LowerEnd = 7;
        ASSERT_TRUE(BuildSearchValues(p));
        EXPECT_EQ(p.SearchOrder, c.order);
    }
}

// With a constant ratio between candidates, a lower end of 0 gives no ratio and a single point
// leaves no step to take.
TEST_F(SearchValuesTest, BuildFailsOnAZeroEndFewPointsOrAHexadecimalRange) {
    SearchParam zero = Param("PG2", "10", "1-100");
    zero.UpperEnd = 13;
    zero.LowerEnd = 0;
    SearchParam one = Param("PG2", "10", "1-100", 1);
    one.UpperEnd = 13;
    one.LowerEnd = 7;
    SearchParam hex = Param("PG2", "10", "0000-FFFFh");
    hex.UpperEnd = 13;
    hex.LowerEnd = 7;
    for (SearchParam* p : {&zero, &one, &hex}) EXPECT_FALSE(BuildSearchValues(*p));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039", "0039"}));
    // A value that is not a number, or a PG1 beyond the 16-bit range, is reported by the prepare.
    SearchParam bad = Param("PG1", "x", "1-100");
    // 40000 lies inside its range 1-99999 but above 32767, so the range check alone would let it
    // pass.
    SearchParam huge = Param("PG1", "40000", "1-99999");
    EXPECT_FALSE(PrepareSearchParam(bad));
    EXPECT_FALSE(PrepareSearchParam(huge));
    EXPECT_EQ(Shown().size(), 5u);
}

TEST_F(SearchValuesTest, ClassesFollowTheNameAndJudgeRun) {
    struct Case {
        const char* abbrev;
        bool judge;
        int order, mode1, mode2;
    };
    const Case cases[] = {
        {"PG1", true, 2, 0, 2},  {"VIC", true, 1, 0, 2},  {"VG2", true, 2, 2, 2},
        {"PG1", false, 2, 2, 2}, {"VIC", false, 1, 2, 2}, {"GD2", true, 9, 9, 9},  // other names keep theirs
        {"GD2", false, 9, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.abbrev) + (c.judge ? " judged" : ""));
        SearchParam p;
        p.Row.Abbrev = c.abbrev;
        // 9 is a value the class rule does not assign in these cases, so a 9 afterwards shows a
        // field left alone.
        p.OrderKind = p.ClassMode1 = p.ClassMode2 = 9;
        SearchParamClass(p, c.judge);
        EXPECT_EQ(p.OrderKind, c.order);
        EXPECT_EQ(p.ClassMode1, c.mode1);
        EXPECT_EQ(p.ClassMode2, c.mode2);
    }
}

TEST_F(SearchValuesTest, CheckStopsAtTheFirstFailure) {
    std::vector<SearchParam> params = {Param("PG1", "32", "1-1000"), Param("PG2", "x", "1-100"),
                                       Param("VG2", "100", "1-20000")};
    EXPECT_FALSE(CheckSearchParams(3, params));
    EXPECT_EQ(params[0].Candidates.size(), 5u);
    EXPECT_TRUE(params[2].Candidates.empty());
    // The count limits the check, not the size of the vector: the bad second entry is not reached.
    // The first entry also passes again with its candidates already filled.
    EXPECT_TRUE(CheckSearchParams(1, params));
}

}  // namespace
}  // namespace twr::advgs
