// A chosen gain set carried into the record's rows and written to the simulated amplifier group by
// group with read-back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advgs/io/gain_write.h"
#include "advgs/records/hea_records.h"
#include "app/startup.h"
#include "platform/text/decimal_symbol.h"
#include "tests/advgs/io/amp_io_fixture.h"

namespace twr::advgs {
namespace gain_write_test {

class GainWriteTest : public test::AmpIoFixture {
protected:
    // The groups of the writes in order, each group once per run of writes.
    std::vector<std::string> WrittenGroups() {
        std::vector<std::string> groups;
        for (const std::string& w : ParameterWrites()) {
            const std::string g = w.substr(0, w.find('/'));
            if (groups.empty() || groups.back() != g) groups.push_back(g);
        }
        return groups;
    }
};

TEST_F(GainWriteTest, TheChosenCandidateGoesIntoTheRows) {
    const HeaData before = record;
    EXPECT_TRUE(SetGainsOfResult(record, -1));
    EXPECT_EQ(record.GainRows[1].Value, before.GainRows[1].Value);

    // PG1 is searched: its third candidate in the visiting order, stored as it stands.
    const SearchParam& pg1 = record.SearchParams[0];
    ASSERT_EQ(pg1.Row.Abbrev, "PG1");
    ASSERT_TRUE(SetGainsOfResult(record, 2));
    const std::string expected = pg1.Candidates[static_cast<std::size_t>(pg1.SearchOrder[2] - 1)];
    EXPECT_EQ(Row("PG1").Value, expected);

    // GD2 takes one decimal in the locale's form.
    for (const char* symbol : {".", ","}) {
        text::SetLocaleDecimalSymbol(symbol);
        record.SearchParams[0].Row.Abbrev = "GD2";
        record.SearchParams[0].Candidates = {"10", "11", "12", "13", "14"};
        record.SearchParams[0].SearchOrder = {1, 2, 3, 4, 5};
        ASSERT_TRUE(SetGainsOfResult(record, 2));
        EXPECT_EQ(Row("GD2").Value, std::string("12") + symbol + "0");
    }
}

TEST_F(GainWriteTest, OfflineSaysSoBeforeAnyAmplifierCall) {
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(WriteResultToAmp(record));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_TRUE(CallLines().empty());
}

TEST_F(GainWriteTest, GroupsInTheOrderAtuGives) {
    // "0003" (as the final page writes it) on the shipped amplifier, which starts in auto mode 1:
    // manual mode first, then the gains, which it keeps. "0001": the gains go in before the
    // amplifier turns to auto mode 1 (which then sets its own).
    for (const char* atu : {"0003", "0001"}) {
        SCOPED_TRACE(atu);
        Row("ATU").Value = atu;
        Row("PG1").Value = atu[3] == '1' ? "41" : "33";
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ASSERT_TRUE(WriteResultToAmp(record)) << testing::PrintToString(Shown());
        // The shipped template's rows lie in PA (INP, ATU), PB and PC (VFBF) only.
        const std::vector<std::string> order =
            atu[3] == '1' ? std::vector<std::string>{"1", "0", "2"} : std::vector<std::string>{"0", "1", "2"};
        EXPECT_EQ(WrittenGroups(), order);
        EXPECT_EQ(ParameterWrites().size(), 17U);
        EXPECT_EQ(AmpValue("ATU"), atu);
        if (atu[3] == '3') {
            EXPECT_EQ(AmpValue("PG1"), "33");
        }
    }
}

TEST_F(GainWriteTest, NothingIsWrittenWithoutAtuOrWithAnEmptyValue) {
    HeaData noAtu = record;
    std::erase_if(noAtu.SystemRows, [](const HeaParamRow& r) { return r.Abbrev == "ATU"; });
    ui.Clear();
    for (int i = 0; i < 5; ++i) ui.PushButton(1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(WriteResultToAmp(noAtu));
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_TRUE(ParameterWrites().empty());

    Row("VRF2").Value = "";
    EXPECT_FALSE(WriteResultToAmp(record));
    EXPECT_TRUE(ParameterWrites().empty());
}

TEST_F(GainWriteTest, AFailedReadBackLeavesTheLaterGroupsUnwritten) {
    UseManualTuning();
    Row("ATU").Value = "0003";
    Row("INP").Value = "120";
    Row("PG1").Value = "45";
    Row("VFBF").Value = "0000";
    // The amplifier keeps its own PG1 (group 1): the read-back differs.
    const HeaParamRow& pg1 = Row("PG1");
    ASSERT_EQ(control->KeepOwnValue(std::stoi(pg1.GroupNo), std::stoi(pg1.ParamNo), 1), S_OK);
    ui.Clear();
    for (int i = 0; i < 5; ++i) ui.PushButton(1);
    EXPECT_FALSE(WriteResultToAmp(record));
    EXPECT_EQ(AmpValue("INP"), "120");    // group 0 written
    EXPECT_NE(AmpValue("PG1"), "45");     // kept by the amplifier
    EXPECT_EQ(AmpValue("VFBF"), "0010");  // group 2 never written
}

}  // namespace gain_write_test
}  // namespace twr::advgs
