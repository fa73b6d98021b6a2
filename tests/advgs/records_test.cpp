#include "advgs/records/hea_records.h"

#include <gtest/gtest.h>

#include "advgs/folder_state.h"
#include "advgs_fixture.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {
namespace {

class RecordsTest : public test::AdvgsFixture {};

HeaParamRow Row(const std::string& abbrev, const std::string& value) {
    HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

TEST_F(RecordsTest, RowsAreFoundInTheFourTablesAndTheInPositionRow) {
    HeaData record;
    record.GainRows = {Row("PG1", "gain")};
    record.FilterRows = {Row("FILT", "filter")};
    record.VibSupRows = {Row("PG1", "vib")};  // the same abbreviation twice: the last wins
    record.SystemRows = {Row("ATU", "system")};
    record.FinalRows = {Row("RSP", "final")};
    record.Target.InPosition = Row("INP", "100");

    HeaParamRow out = Row("keep", "kept");
    EXPECT_TRUE(GetHeaParam(out, record, "PG1"));
    EXPECT_EQ(out.Value, "vib");
    EXPECT_TRUE(GetHeaParam(out, record, "INP"));
    EXPECT_EQ(out.Value, "100");
    out = Row("keep", "kept");
    EXPECT_TRUE(GetHeaParam(out, record, "RSP"));  // the final rows are not searched
    EXPECT_TRUE(GetHeaParam(out, record, "pg1"));  // case counts
    EXPECT_EQ(out.Value, "kept");

    EXPECT_TRUE(SetHeaParam(Row("PG1", "new"), record, "PG1"));
    EXPECT_EQ(record.GainRows[0].Value, "new");
    EXPECT_EQ(record.VibSupRows[0].Value, "new");
    EXPECT_TRUE(SetHeaParam(Row("RSP", "x"), record, "RSP"));
    EXPECT_EQ(record.FinalRows[0].Value, "final");
    // A row of the record itself given back.
    record.FilterRows[0].Value = "changed";
    EXPECT_TRUE(SetHeaParam(record.FilterRows[0], record, "FILT"));
    EXPECT_EQ(record.FilterRows[0].Value, "changed");
}

TEST_F(RecordsTest, ChosenResultIndex) {
    struct Case {
        std::int32_t user, recommended, expected;
    };
    for (const Case& c : {Case{3, 7, 3}, Case{-1, 7, 7}, Case{-1, -1, 1}, Case{0, 7, 0}}) {
        HeaData record;
        record.UserResult = c.user;
        record.RecommendedResult = c.recommended;
        std::int32_t index = -5;
        EXPECT_TRUE(GetChosenResultIndex(index, record));
        EXPECT_EQ(index, c.expected) << c.user << " " << c.recommended;
    }
}

TEST_F(RecordsTest, ACopySharesNothing) {
    HeaData source;
    source.GainRows = {Row("PG1", "28")};
    source.SearchParams.resize(1);
    source.SearchParams[0].Candidates = {"22", "27"};
    source.OnGsSignals.resize(1);
    source.OnGsSignals[0].SignalTexts = {"a"};
    HeaData copy = source;
    copy.GainRows[0].Value = "99";
    copy.SearchParams[0].Candidates[0] = "1";
    copy.OnGsSignals[0].SignalTexts.push_back("b");
    EXPECT_EQ(source.GainRows[0].Value, "28");
    EXPECT_EQ(source.SearchParams[0].Candidates[0], "22");
    EXPECT_EQ(source.OnGsSignals[0].SignalTexts.size(), 1u);
}

TEST_F(RecordsTest, ResultTableHasCellsForAllPositionsAndCommands) {
    GsResultTable table;
    table.Resize(2, 1, 3);  // positions 0..2, commands 0..1
    EXPECT_EQ(table.Cell(2, 1).size(), 3u);
    const GsResult& fresh = table.Cell(0, 0)[0];
    EXPECT_EQ(fresh.SettlingTime.Dir1, -1.0);
    EXPECT_EQ(fresh.SimCheck2.Combined, -1.0);
    EXPECT_EQ(fresh.RunJudgement, -1);
    EXPECT_EQ(fresh.GraphFileName, "-1");
    table.Cell(1, 0)[2].Overshoot.Combined = 4.0;
    EXPECT_EQ(table.Cell(1, 0)[2].Overshoot.Combined, 4.0);
    EXPECT_EQ(table.Cell(0, 1)[2].Overshoot.Combined, -1.0);  // cells are apart
    EXPECT_THROW(table.Cell(3, 0), vb::VbError);
    EXPECT_THROW(table.Cell(0, 2), vb::VbError);
}

TEST_F(RecordsTest, TheFolderResetEmptiesTheSharedRecords) {
    HeaEditData.GainRows = {Row("PG1", "28")};
    HeaConditionsCopy.SearchParamCount = 3;
    OnGsHandoverTable.Resize(1, 1, 1);
    ResetFolderState();
    EXPECT_TRUE(HeaEditData.GainRows.empty());
    EXPECT_EQ(HeaConditionsCopy.SearchParamCount, 0);
    EXPECT_EQ(OnGsHandoverTable.Positions(), 0);
}

}  // namespace
}  // namespace twr::advgs
