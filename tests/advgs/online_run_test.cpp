// The on-line run's decisions without a window: judging a measured gain set and excluding the
// sets that can only be worse, skipping excluded sets, where a move's values go, the group-wise
// write of a gain set, the cell order, the cell bar and the file names.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "advgs/engine/gain_grid.h"
#include "advgs/online/online_run.h"
#include "tests/advgs/advgs_fixture.h"
#include "tests/advgs/engine_records.h"

namespace twr::advgs {
namespace online_run_test {

class OnlineRunTest : public test::AdvgsFixture {
protected:
    // A record whose searched parameters judge the overshoot (value 3) against a limit of 10.
    static HeaData Judged(std::vector<SearchParam> params) {
        for (SearchParam& p : params) {
            p.ClassMode1 = 0;
            p.ClassMode2 = 2;
        }
        HeaData r = test::SearchRecord(std::move(params));
        r.Target.Overshoot = "10";
        return r;
    }
    static std::vector<GsResult> Cell(const HeaData& r) {
        std::int32_t n = 0;
        EXPECT_TRUE(OnGsGridSize(r, n));
        return std::vector<GsResult>(static_cast<std::size_t>(n));
    }
    static std::vector<int> States(const std::vector<GsResult>& cell) {
        std::vector<int> s;
        for (const GsResult& g : cell) s.push_back(g.RunJudgement);
        return s;
    }
    static constexpr OnGsEvalValues kOvershooting{0.01, 0, 20};
    static constexpr OnGsEvalValues kWithin{0.01, 0, 5};
};

TEST_F(OnlineRunTest, OneParameterFailingExcludesEveryHigherPoint) {
    const HeaData r = Judged({test::Searched("PG1", 5)});
    std::vector<GsResult> cell = Cell(r);
    ASSERT_EQ(cell.size(), 5U);
    ASSERT_TRUE(CalcGSFlg(r, cell, 0, 5, kWithin));
    ASSERT_TRUE(CalcGSFlg(r, cell, 1, 5, kWithin));
    ASSERT_TRUE(CalcGSFlg(r, cell, 2, 5, kOvershooting));
    EXPECT_EQ(States(cell), (std::vector<int>{0, 0, 1, 2, 2}));

    // The run skips the excluded sets: nothing is left after set 2.
    std::int32_t next = 3;
    EXPECT_EQ(JudgRunFlg(cell, next, 5), 2);
    EXPECT_EQ(next, 5);
    next = 1;
    EXPECT_EQ(JudgRunFlg(cell, next, 5), -1);
    EXPECT_EQ(next, 1);  // a measured set is not skipped
}

TEST_F(OnlineRunTest, TwoParametersExcludeOnlyWhatFailsOnBoth) {
    const HeaData r = Judged({test::Searched("PG1", 3), test::Searched("VG2", 3)});
    std::vector<GsResult> cell = Cell(r);
    ASSERT_EQ(cell.size(), 9U);
    // Set 0 measured first; then a set in the middle of the grid fails.
    ASSERT_TRUE(CalcGSFlg(r, cell, 0, 9, kWithin));
    std::int32_t failing = -1;
    for (std::int32_t i = 0; i < 9; ++i)
        if (GainSetDigits(r, i) == GainGridDigits{2, 2}) failing = i;
    ASSERT_GE(failing, 1);
    ASSERT_TRUE(CalcGSFlg(r, cell, failing, 9, kOvershooting));
    for (std::int32_t v = 0; v < 9; ++v) {
        const GainGridDigits d = GainSetDigits(r, v);
        int expected = -1;
        if (v == 0)
            expected = 0;
        else if (v == failing)
            expected = 1;
        else if (v > failing && d[0] >= 2 && d[1] >= 2)
            expected = 2;
        EXPECT_EQ(cell[static_cast<std::size_t>(v)].RunJudgement, expected) << DigitsText(d);
    }
}

TEST_F(OnlineRunTest, JudgementKindsAndMeasuredSets) {
    // Kind 2 on both fields clears both flags: the set stays good whatever it measured.
    HeaData r = Judged({test::Searched("PG1", 4)});
    r.SearchParams[0].ClassMode1 = 2;
    std::vector<GsResult> cell = Cell(r);
    ASSERT_TRUE(CalcGSFlg(r, cell, 0, 4, {99, 15, 999}));
    EXPECT_EQ(States(cell), (std::vector<int>{0, -1, -1, -1}));

    // The lower flag judges the settling time (kind 1) against the lower end and fails downwards:
    // a set measured before is never marked.
    r.SearchParams[0].ClassMode2 = 1;
    r.SearchParams[0].LowerEnd = 0.5;
    cell = Cell(r);
    ASSERT_TRUE(CalcGSFlg(r, cell, 0, 4, kWithin));
    ASSERT_TRUE(CalcGSFlg(r, cell, 2, 4, {0.8, 0, 0}));
    EXPECT_EQ(States(cell), (std::vector<int>{0, -1, 1, -1}));  // set 3 lies above, not excluded

    // A limit that is no number fails the judgement.
    r.Target.Overshoot = "abc";
    EXPECT_FALSE(CalcGSFlg(r, cell, 1, 4, kWithin));
}

TEST_F(OnlineRunTest, MoveValuesByPattern) {
    const OnGsEvalValues v{0.012, 1, 37};
    struct Case {
        std::int16_t pattern;
        bool dir1, dir2;
    };
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{2, true, true}, Case{3, false, false}}) {
        GsResult g;
        StoreMoveValues(g, c.pattern, v);
        EXPECT_EQ(g.SettlingTime.Dir1, c.dir1 ? 12.0 : -1.0) << c.pattern;
        EXPECT_EQ(g.SettlingTime.Dir2, c.dir2 ? 12.0 : -1.0) << c.pattern;
        EXPECT_EQ(g.InPosBreak.Dir1, c.dir1 ? 1.0 : -1.0) << c.pattern;
        EXPECT_EQ(g.Overshoot.Dir2, c.dir2 ? 37.0 : -1.0) << c.pattern;
    }
}

TEST_F(OnlineRunTest, GainSetWrittenGroupByGroup) {
    struct Call {
        std::int16_t group;
        std::vector<std::string> numbers, values;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    auto writer = [&](std::int16_t g, std::int16_t n, const std::vector<std::string>& numbers,
                      const std::vector<std::string>& values) {
        EXPECT_EQ(n, static_cast<std::int16_t>(numbers.size()));
        calls.push_back({g, numbers, values});
        return true;
    };
    // Searched in the order group 2, group 0, group 2: group 0 first, then both of group 2 at once.
    HeaData r = test::SearchRecord({test::Searched("VG2", {"100", "200"}), test::Searched("PG1", {"30", "40"}),
                                    test::Searched("VIC", {"20.0", "25.0"})});
    r.SearchParams[0].Row.GroupNo = "2";
    r.SearchParams[0].Row.ParamNo = "9";
    r.SearchParams[1].Row.GroupNo = "0";
    r.SearchParams[1].Row.ParamNo = "8";
    r.SearchParams[2].Row.GroupNo = "2";
    r.SearchParams[2].Row.ParamNo = "10";
    EXPECT_EQ(GainSetWritePasses(r), 1);
    ASSERT_TRUE(WriteGainSetByGroup(r, 0, 1, writer));
    EXPECT_EQ(calls, (std::vector<Call>{{0, {"8"}, {"30"}}, {2, {"9", "10"}, {"100", "20.0"}}}));

    // PG1 and VIC alone are written twice in a row.
    HeaData pair = r;
    pair.SearchParams.erase(pair.SearchParams.begin());
    pair.SearchParamCount = 2;
    EXPECT_EQ(GainSetWritePasses(pair), 2);
    calls.clear();
    ASSERT_TRUE(WriteGainSetByGroup(pair, 0, GainSetWritePasses(pair), writer));
    EXPECT_EQ(calls.size(), 4U);
    EXPECT_EQ(calls[0], calls[2]);

    // An empty candidate fails before its group is written; the groups before it stay written.
    r.SearchParams[2].Candidates[0].clear();
    calls.clear();
    EXPECT_FALSE(WriteGainSetByGroup(r, 0, 1, writer));
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].group, 0);
    // So does a missing number; a refused write ends the set.
    r.SearchParams[2].Candidates[0] = "20.0";
    r.SearchParams[1].Row.ParamNo.clear();
    calls.clear();
    EXPECT_FALSE(WriteGainSetByGroup(r, 0, 1, writer));
    EXPECT_TRUE(calls.empty());
    r.SearchParams[1].Row.ParamNo = "8";
    EXPECT_FALSE(WriteGainSetByGroup(r, 0, 1, [](auto, auto, const auto&, const auto&) { return false; }));
}

TEST_F(OnlineRunTest, CellOrderBarAndNames) {
    const HeaData r = test::SearchRecord({test::Searched("PG1", 2)}, 3, 4);
    EXPECT_EQ(NextOnGsCell(r, 1, 3), OnGsNextCell::NextCommand);
    EXPECT_EQ(NextOnGsCell(r, 2, 4), OnGsNextCell::NextPosition);
    EXPECT_EQ(NextOnGsCell(r, 3, 4), OnGsNextCell::Finished);
    for (auto [from, to] : std::vector<std::tuple<std::pair<int, int>, std::pair<int, int>>>{
             {{3, 1}, {2, 4}}, {{2, 3}, {2, 2}}, {{1, 1}, {1, 1}}}) {
        std::int16_t p = static_cast<std::int16_t>(from.first), c = static_cast<std::int16_t>(from.second);
        PreviousOnGsCell(r, p, c);
        EXPECT_EQ(std::make_pair(int{p}, int{c}), to) << from.first << "," << from.second;
    }
    EXPECT_EQ(OnGsCellBarPercent(1, 1, 2, 3), 0);
    EXPECT_EQ(OnGsCellBarPercent(3, 2, 2, 3), 83);
    EXPECT_EQ(ShortOnGsName(std::string(25, 'x'), "..."), std::string(20, 'x') + "...");
    EXPECT_EQ(ShortOnGsName(std::string(20, 'y'), "..."), std::string(20, 'y'));
    EXPECT_EQ(OnGsResultFilePath("/f", 0, 1), "/f/OnGsResult0-1.dat");
    EXPECT_EQ(OnGsGraphFilePath("/f", 0, 1, 3, 1), "/f/0_1_3_1.gpf");
}

TEST_F(OnlineRunTest, OneCellCopiedToAll) {
    const HeaData r = test::SearchRecord({test::Searched("PG1", 2)}, 2, 3);
    GsResultTable t;
    t.Resize(3, 4, 2);
    t.Cell(0, 0)[1].RunJudgement = 0;
    t.Cell(0, 0)[1].SettlingTime.Dir1 = 7;
    ASSERT_TRUE(CopyFirstCellToAll(t, r));
    EXPECT_EQ(t.Cell(1, 2)[1].SettlingTime.Dir1, 7);
    EXPECT_EQ(t.Cell(2, 3)[1].RunJudgement, -1);  // the cells for all stay to the spreading
    GsResultTable small;
    small.Resize(1, 1, 2);
    EXPECT_FALSE(CopyFirstCellToAll(small, r));
}

}  // namespace online_run_test
}  // namespace twr::advgs
