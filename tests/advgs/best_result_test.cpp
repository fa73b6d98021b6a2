#include "advgs/engine/best_result.h"

#include <gtest/gtest.h>

#include "advgs/engine/gain_grid.h"
#include "advgs/engine/result_table.h"
#include "advgs_fixture.h"
#include "engine_records.h"
#include "platform/text/decimal_symbol.h"

namespace twr::test {
namespace {

using advgs::GsResult;
using advgs::GsValueTriple;

constexpr GsValueTriple GsResult::*kMembers[] = {&GsResult::SettlingTime, &GsResult::InPosBreak, &GsResult::Overshoot,
                                                 &GsResult::SimCheck1, &GsResult::SimCheck2};

void ExpectSameTable(const advgs::GsResultTable& a, const advgs::GsResultTable& b) {
    ASSERT_EQ(a.Positions(), b.Positions());
    ASSERT_EQ(a.Commands(), b.Commands());
    for (int p = 0; p <= a.Positions(); ++p) {
        for (int c = 0; c <= a.Commands(); ++c) {
            ASSERT_EQ(a.Cell(p, c).size(), b.Cell(p, c).size());
            for (std::size_t i = 0; i < a.Cell(p, c).size(); ++i) {
                for (auto m : kMembers) {
                    const GsValueTriple& x = a.Cell(p, c)[i].*m;
                    const GsValueTriple& y = b.Cell(p, c)[i].*m;
                    EXPECT_EQ(x.Dir1, y.Dir1) << p << "," << c << "," << i;
                    EXPECT_EQ(x.Dir2, y.Dir2) << p << "," << c << "," << i;
                    EXPECT_EQ(x.Combined, y.Combined) << p << "," << c << "," << i;
                }
                EXPECT_EQ(a.Cell(p, c)[i].GraphFileName, b.Cell(p, c)[i].GraphFileName);
            }
        }
    }
}

class SpreadResultsTest : public AdvgsFixture {};

TEST_F(SpreadResultsTest, OneCellIsCopiedIntoEveryAggregate) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 2)});
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    GsResult& r = table.Cell(0, 0)[1];
    r.SettlingTime = {4.0, 6.0, -1.0};
    r.InPosBreak = {0.0, 1.0, -1.0};
    r.Overshoot = {-1.0, 3.0, -1.0};  // one direction measured
    r.SimCheck1 = {0.5, -1.0, -1.0};
    r.GraphFileName = "/w/a.grp";
    ASSERT_TRUE(advgs::SpreadResults(record, table));
    for (const auto& [p, c] : std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
        const GsResult& a = table.Cell(p, c)[1];
        EXPECT_EQ(a.SettlingTime.Dir1, 4.0);
        EXPECT_EQ(a.SettlingTime.Dir2, 6.0);
        EXPECT_EQ(a.SettlingTime.Combined, 6.0);
        EXPECT_EQ(a.InPosBreak.Combined, 1.0);
        EXPECT_EQ(a.Overshoot.Combined, 3.0);
        EXPECT_EQ(a.SimCheck1.Combined, 0.5);
        EXPECT_EQ(a.SimCheck2.Combined, -1.0);
        EXPECT_EQ(a.GraphFileName, "/w/a.grp");
        EXPECT_EQ(table.Cell(p, c)[0].SettlingTime.Combined, -1.0);
    }
}

TEST_F(SpreadResultsTest, AggregatesAreTheWorstOfTheCellsTheyCover) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 1)}, 2, 2);
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    // Cell (0, 0) is not measured at all.
    table.Cell(0, 1)[0].SettlingTime = {5.0, 2.0, -1.0};
    table.Cell(1, 0)[0].SettlingTime = {3.0, 7.0, -1.0};
    table.Cell(1, 1)[0].SettlingTime = {1.0, 1.0, -1.0};
    ASSERT_TRUE(advgs::SpreadResults(record, table));
    const std::vector<std::tuple<int, int, double, double>> expected = {
        {2, 2, 5.0, 7.0}, {2, 0, 3.0, 7.0}, {2, 1, 5.0, 2.0}, {0, 2, 5.0, 2.0}, {1, 2, 3.0, 7.0}};
    for (const auto& [p, c, d1, d2] : expected) {
        EXPECT_EQ(table.Cell(p, c)[0].SettlingTime.Dir1, d1) << p << "," << c;
        EXPECT_EQ(table.Cell(p, c)[0].SettlingTime.Dir2, d2) << p << "," << c;
        EXPECT_EQ(table.Cell(p, c)[0].SettlingTime.Combined, std::max(d1, d2)) << p << "," << c;
    }
    // Spreading again changes nothing; a value that became smaller lowers its aggregates.
    advgs::GsResultTable once = table;
    ASSERT_TRUE(advgs::SpreadResults(record, table));
    ExpectSameTable(table, once);
    table.Cell(1, 0)[0].SettlingTime = {3.0, 4.0, -1.0};
    ASSERT_TRUE(advgs::SpreadResults(record, table));
    EXPECT_EQ(table.Cell(2, 2)[0].SettlingTime.Dir2, 4.0);
    EXPECT_EQ(table.Cell(2, 0)[0].SettlingTime.Combined, 4.0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SpreadResultsTest, CellsOfDifferentSizesFail) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 2)});
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    table.Cell(1, 1).resize(1);
    EXPECT_FALSE(advgs::SpreadResults(record, table));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

class BestResultTest : public AdvgsFixture {
protected:
    void TearDown() override {
        text::ResetDecimalSymbolState();
        AdvgsFixture::TearDown();
    }
    struct Eval {
        double settle;
        double overshoot;
        double inPos = 0.0;
        double sim1 = -1.0;
        double sim2 = -1.0;
    };
    // A one-position, one-command table with one evaluation per gain set, spread as the wizard does.
    advgs::GsResultTable Table(const advgs::HeaData& record, const std::vector<Eval>& evals) {
        advgs::GsResultTable table;
        EXPECT_TRUE(advgs::InitResultArray(table, record));
        EXPECT_EQ(table.Cell(0, 0).size(), evals.size());
        for (std::size_t i = 0; i < evals.size(); ++i) {
            GsResult& r = table.Cell(0, 0)[i];
            r.SettlingTime = {evals[i].settle, evals[i].settle, -1.0};
            r.Overshoot = {evals[i].overshoot, evals[i].overshoot, -1.0};
            r.InPosBreak = {evals[i].inPos, evals[i].inPos, -1.0};
            r.SimCheck1 = {evals[i].sim1, evals[i].sim1, -1.0};
            r.SimCheck2 = {evals[i].sim2, evals[i].sim2, -1.0};
        }
        EXPECT_TRUE(advgs::SpreadResults(record, table));
        return table;
    }
    static advgs::HeaData Record(std::vector<advgs::SearchParam> params) {
        advgs::HeaData record = SearchRecord(std::move(params));
        record.RecommendedResult = 7;
        record.Outcome.SettlingTime = "old settle";
        record.Outcome.Overshoot = "old overshoot";
        record.Outcome.InPosition.Value = "old break";
        record.Target.Overshoot = "10";
        return record;
    }
    int Offline(advgs::HeaData& record, const std::vector<Eval>& evals) {
        bool found = true;
        EXPECT_TRUE(advgs::SelectBestResult(record, Table(record, evals), found));
        EXPECT_EQ(found, record.RecommendedResult != -1);
        return record.RecommendedResult;
    }
    int Online(advgs::HeaData& record, const std::vector<Eval>& evals) {
        bool found = true;
        EXPECT_TRUE(advgs::SelectBestOnGsResult(record, Table(record, evals), found));
        EXPECT_EQ(found, record.RecommendedResult != -1);
        return record.RecommendedResult;
    }
};

TEST_F(BestResultTest, OfflineRule) {
    struct Case {
        const char* name;
        std::vector<Eval> evals;
        int expected;
    };
    const std::vector<Case> cases = {
        {"no candidate", {{1, 1, -1}, {2, 2, 1}, {3, 3, 0, 1}}, -1},
        {"nothing measured: highest candidate", {{-1, -1}, {-1, -1}, {-1, -1, 1}}, 1},
        {"equal settling: overshoot decides", {{5, 3}, {5, 1}, {5, 2}}, 1},
        {"lower-scoring non-candidate", {{1, 1, 1}, {5, 5}, {3, 3}, {4, 4}}, 2},
        {"settling and overshoot weigh alike", {{10, 0}, {0, 10}, {4, 4}}, 2},
        {"simulation check 1 of 0 passes", {{5, 5}, {1, 1, 0, 0}}, 1},
        {"simulation check 1 of 0.001 drops", {{5, 5}, {1, 1, 0, 0.001}}, 0},
        {"simulation check 2 of 0.001 drops", {{5, 5}, {1, 1, 0, -1, 0.001}}, 0},
    };
    for (const Case& c : cases) {
        advgs::HeaData record = Record({Searched("PG1", static_cast<int>(c.evals.size()))});
        EXPECT_EQ(Offline(record, c.evals), c.expected) << c.name;
        if (c.expected == -1) EXPECT_EQ(record.Outcome.SettlingTime, "old settle") << c.name;
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(BestResultTest, OutcomeTextsUseTheLocale) {
    for (const auto& [symbol, settle] : std::vector<std::pair<const char*, const char*>>{{".", "2.5"}, {",", "2,5"}}) {
        text::SetLocaleDecimalSymbol(symbol);
        advgs::HeaData record = Record({Searched("PG1", 2)});
        ASSERT_EQ(Offline(record, {{2.5, -1}, {4, -1}}), 0);
        EXPECT_EQ(record.Outcome.SettlingTime, settle);
        EXPECT_EQ(record.Outcome.Overshoot, "-1");
        EXPECT_EQ(record.Outcome.InPosition.Value, "0");
    }
}

TEST_F(BestResultTest, OnlineRuleKeepsToTheAllowedOvershoot) {
    struct Case {
        const char* name;
        std::vector<Eval> evals;
        int expected;
    };
    const std::vector<Case> cases = {
        {"first shortest but over the limit", {{1, 20}, {3, 5}, {2, 8}, {1.5, 10.5}}, 2},
        {"at the limit", {{4, 5}, {3, 10}}, 1},
        {"in-position break drops", {{4, 5}, {3, 1, 1}}, 0},
        {"all over the limit", {{1, 20}, {3, 15}}, -1},
        {"none measured", {{-1, 1}, {-1, 2}}, -1},
    };
    for (const Case& c : cases) {
        advgs::HeaData record = Record({Searched("PG1", static_cast<int>(c.evals.size()))});
        EXPECT_EQ(Online(record, c.evals), c.expected) << c.name;
    }
    advgs::HeaData bad = Record({Searched("PG1", 2)});
    bad.Target.Overshoot = "ten";
    bool found = true;
    EXPECT_FALSE(advgs::SelectBestOnGsResult(bad, Table(bad, {{1, 1}, {2, 2}}), found));
    EXPECT_FALSE(found);
    EXPECT_EQ(bad.RecommendedResult, 7);
    EXPECT_EQ(bad.Outcome.SettlingTime, "old settle");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(BestResultTest, TiesAreBrokenByTheGains) {
    struct Case {
        const char* name;
        std::vector<advgs::SearchParam> params;
        int expected;
    };
    const std::vector<Case> cases = {
        // VG2 changes fastest: index = VG2 digit - 1 + 2 x (PG1 digit - 1).
        {"smaller VG2, then smaller PG1", {Searched("VG2", {"10", "20"}), Searched("PG1", {"30", "5"})}, 2},
        {"PG1 first in the record", {Searched("PG1", {"30", "5"}), Searched("VG2", {"20", "10"})}, 3},
        {"larger VIC", {Searched("VIC", {"5", "30", "20"})}, 1},
        {"values of the same text: the higher index", {Searched("PG1", {"10", "10", "20"})}, 1},
    };
    for (const Case& c : cases) {
        const std::size_t n = static_cast<std::size_t>(advgs::GainGridSize(SearchRecord(c.params)));
        advgs::HeaData offline = Record(c.params);
        EXPECT_EQ(Offline(offline, std::vector<Eval>(n, Eval{5, 5})), c.expected) << c.name;
        advgs::HeaData online = Record(c.params);
        EXPECT_EQ(Online(online, std::vector<Eval>(n, Eval{5, 5})), c.expected) << c.name;
    }
}

TEST_F(BestResultTest, UnsizedTableFailsWithoutAMessage) {
    advgs::HeaData record = Record({Searched("PG1", 2)});
    advgs::GsResultTable table;
    bool found = true;
    EXPECT_FALSE(advgs::SelectBestResult(record, table, found));
    EXPECT_FALSE(found);
    EXPECT_FALSE(advgs::SelectBestOnGsResult(record, table, found));
    EXPECT_EQ(record.RecommendedResult, 7);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(BestResultTest, ScoreScalesBothTermsOverTheirRanges) {
    double score = -1.0;
    EXPECT_TRUE(advgs::ScoreResult(score, 10, 0, 4, 2, 5, 4));
    EXPECT_DOUBLE_EQ(score, 150.0);
    EXPECT_TRUE(advgs::ScoreResult(score, 3, 3, 3, 3, 3, 3));
    EXPECT_EQ(score, 0.0);
    EXPECT_FALSE(advgs::ScoreResult(score, 1e308, -1e308, 0, 0, 1e308, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::test
