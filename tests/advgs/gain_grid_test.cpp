/*
 * Exercises the arithmetic that turns one flat index into a set of candidate gains and back. A
 * record lists searched parameters with their candidate points, and an index picks one point from
 * each as a one-based digit. Later tests build on that mapping: they order the result columns,
 * narrow a list of marked results by gain size, and write the chosen candidates into a record's
 * parameter tables. Indexes start at 0 while set numbers start at 1, so a round trip comes back
 * one higher.
 */
#include "advgs/engine/gain_grid.h"

#include <gtest/gtest.h>

#include <set>

#include "advgs_fixture.h"
#include "engine_records.h"

namespace twr::test {
namespace {

using advgs::GainGridDigits;

class GainGridTest : public AdvgsFixture {};

// A failed conversion is recorded without stopping the test, so the digits are returned and
// compared even then.
GainGridDigits Digits(const advgs::HeaData& record, std::int32_t index) {
    GainGridDigits digits;
    EXPECT_TRUE(advgs::GainSetOfIndex(record, index, digits));
    return digits;
}

TEST_F(GainGridTest, OneParameterCountsThroughItsPointsAndOutsideGivesOne) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 5)});
    for (int t = 0; t < 5; ++t) EXPECT_EQ(Digits(record, t), GainGridDigits{static_cast<std::int16_t>(t + 1)});
    // An index past either end still succeeds and gives the same digits as index 0, so the return
    // value cannot tell a caller that the index was out of range.
    EXPECT_EQ(Digits(record, 5), GainGridDigits{1});
    EXPECT_EQ(Digits(record, -1), GainGridDigits{1});
    std::int32_t number = 0;
    EXPECT_TRUE(advgs::IndexOfGainSet(record, {5}, number));
    EXPECT_EQ(number, 5);
}

TEST_F(GainGridTest, VicChangesFasterThanPg1InEitherOrder) {
    const advgs::HeaData pg1First = SearchRecord({Searched("PG1", 3), Searched("VIC", 2)});
    const advgs::HeaData vicFirst = SearchRecord({Searched("VIC", 2), Searched("PG1", 3)});
    // Digits come back in the record's own parameter order, whichever parameter changes faster.
    // With 3 PG1 points and 2 VIC points, index 5 is 2 * 2 + 1, giving PG1 digit 3 and VIC digit
    // 2; with VIC stored first the same set reads {2, 3}.
    const std::vector<std::pair<int, GainGridDigits>> cases = {{0, {1, 1}}, {1, {1, 2}}, {2, {2, 1}}, {5, {3, 2}}};
    for (const auto& [index, pg1Vic] : cases) {
        EXPECT_EQ(Digits(pg1First, index), pg1Vic) << index;
        EXPECT_EQ(Digits(vicFirst, index), (GainGridDigits{pg1Vic[1], pg1Vic[0]})) << index;
    }
    EXPECT_EQ(pg1First.SearchParams[0].Row.Abbrev, "PG1");  // the exchange is on a copy
}

TEST_F(GainGridTest, NumberingIsInvertibleOverAThreeParameterGrid) {
    for (const advgs::HeaData& record : {SearchRecord({Searched("PG1", 5), Searched("VG2", 7), Searched("VIC", 9)}),
                                         SearchRecord({Searched("VG2", 5), Searched("PG2", 7), Searched("VRF1", 9)})}) {
        std::int32_t size = 0;
        // The highest digit of each parameter names the last set, so its number equals the grid
        // size, 5 * 7 * 9 = 315.
        ASSERT_TRUE(advgs::IndexOfGainSet(record, {5, 7, 9}, size));
        EXPECT_EQ(size, 315);
        EXPECT_EQ(advgs::GainGridSize(record), 315);
        // Collecting the digits shows that no two indexes share a set, which the count of 315
        // confirms after the loop.
        std::set<GainGridDigits> seen;
        for (int t = 0; t < 315; ++t) {
            const GainGridDigits digits = Digits(record, t);
            seen.insert(digits);
            std::int32_t number = 0;
            ASSERT_TRUE(advgs::IndexOfGainSet(record, digits, number));
            EXPECT_EQ(number, t + 1);
        }
        EXPECT_EQ(seen.size(), 315U);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GainGridTest, SortIntAscending) {
    std::vector<std::int16_t> values{3, 1, 2};
    EXPECT_TRUE(advgs::SortIntAscending(values));
    EXPECT_EQ(values, (std::vector<std::int16_t>{1, 2, 3}));
    // A single value leaves nothing to exchange and must still count as success.
    std::vector<std::int16_t> one{7};
    EXPECT_TRUE(advgs::SortIntAscending(one));
    EXPECT_EQ(one, std::vector<std::int16_t>{7});
}

TEST_F(GainGridTest, MapResultColumnsFollowsThePriority) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 2), Searched("VG2", 2)});
    std::int16_t position = -1;
    // Arguments 0 and 1 give 1 and 0, so the result does not follow the order in which the record
    // stores its parameters.
    EXPECT_TRUE(advgs::MapResultColumns(position, record, 0));
    EXPECT_EQ(position, 1);
    EXPECT_TRUE(advgs::MapResultColumns(position, record, 1));
    EXPECT_EQ(position, 0);
    const advgs::HeaData all = SearchRecord({Searched("VRF2", 2), Searched("PG1", 2), Searched("VIC", 2),
                                             Searched("VRF1", 2), Searched("PG2", 2), Searched("VG2", 2)});
    // The six values use 0 to 5 once each, so no two parameters collide.
    const std::vector<std::int16_t> expected{5, 2, 4, 1, 3, 0};
    for (std::int16_t d = 0; d < 6; ++d) {
        EXPECT_TRUE(advgs::MapResultColumns(position, all, d));
        EXPECT_EQ(position, expected[static_cast<std::size_t>(d)]) << d;
    }
    // Checked before the failing call, so that the message expected below can come from that call
    // alone.
    EXPECT_TRUE(Shown().empty());
    // The record has two parameters, so 2 is the first argument out of range.
    EXPECT_FALSE(advgs::MapResultColumns(position, record, 2));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(GainGridTest, GainsOfResultIndexKeepsTheExtremes) {
    // Marks are -1 for a result still in the running and 0 for one that is out. With nothing
    // marked the call succeeds and changes nothing.
    std::vector<std::int16_t> none(3, 0);
    const advgs::HeaData pg1 = SearchRecord({Searched("PG1", {"20", "10", "10"})});
    EXPECT_TRUE(advgs::GainsOfResultIndex(0, pg1, none));
    EXPECT_EQ(none, (std::vector<std::int16_t>{0, 0, 0}));
    std::vector<std::int16_t> marks(3, -1);
    EXPECT_TRUE(advgs::GainsOfResultIndex(0, pg1, marks));
    // PG1 keeps the smallest gain: 20 drops out, and both results tied at 10 stay marked.
    EXPECT_EQ(marks, (std::vector<std::int16_t>{0, -1, -1}));
    // VIC keeps the largest; an unmarked result takes no part.
    const advgs::HeaData vic = SearchRecord({Searched("VIC", {"5", "30", "20"})});
    // The 30 is already out, so the largest is taken from 5 and 20; 5 is cleared and 20 stays.
    std::vector<std::int16_t> vicMarks{-1, 0, -1};
    EXPECT_TRUE(advgs::GainsOfResultIndex(0, vic, vicMarks));
    EXPECT_EQ(vicMarks, (std::vector<std::int16_t>{0, 0, -1}));
    // A candidate that is no number is a failure.
    const advgs::HeaData bad = SearchRecord({Searched("PG1", {"x", "10"})});
    std::vector<std::int16_t> badMarks(2, -1);
    EXPECT_FALSE(advgs::GainsOfResultIndex(0, bad, badMarks));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(GainGridTest, ApplyGainSetWritesEveryTableOfTheSearchedParameter) {
    advgs::HeaData source = SearchRecord({Searched("PG1", {"10", "20"}), Searched("VRF1", {"100", "200", "300"})});
    source.GainRows = {{.Abbrev = "PG1", .Value = "15"}, {.Abbrev = "VG2", .Value = "7"}};
    source.VibSupRows = {{.Abbrev = "VRF1", .Value = "150"}};
    source.SystemRows = {{.Abbrev = "PG1", .Value = "15"}};
    // The target starts as a copy, so values that are not searched, such as VG2, can be checked
    // for being left alone.
    advgs::HeaData target = source;
    // Index 5: PG1 digit 2, VRF1 digit 3.
    EXPECT_TRUE(advgs::ApplyGainSet(target, source, 5));
    // Index 5 is the last of 2 * 3 sets, so both parameters take their last candidate whichever
    // changes faster. PG1 sits in two tables and both must receive 20.
    EXPECT_EQ(target.GainRows[0].Value, "20");
    EXPECT_EQ(target.GainRows[1].Value, "7");
    EXPECT_EQ(target.SystemRows[0].Value, "20");
    EXPECT_EQ(target.VibSupRows[0].Value, "300");
    // The source supplies the candidates and must keep its own values.
    EXPECT_EQ(source.GainRows[0].Value, "15");
    EXPECT_EQ(source.VibSupRows[0].Value, "150");
}

}  // namespace
}  // namespace twr::test
