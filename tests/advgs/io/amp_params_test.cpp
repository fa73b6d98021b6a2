// The tuning parameters read from the simulated amplifier into a search record, the check of a
// parameter set, the electronic-gear conversion and the group order of the final write.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "advgs/io/amp_params.h"
#include "advgs/records/hea_records.h"
#include "app/app_state.h"
#include "app/startup.h"
#include "platform/text/decimal_symbol.h"
#include "support/twr_fixture.h"
#include "tests/advgs/io/amp_io_fixture.h"

namespace twr::advgs {
namespace amp_params_test {

class AmpParamsTest : public test::AmpIoFixture {};

// The expected list is built from the record's own rows and compared with the server's call log,
// so both the choice of parameters and their order are fixed.
TEST_F(AmpParamsTest, ReadsTheTuningParametersInTheirOrderByModel) {
    // The type-20 template's rows stand for every type: only the program's type decides.
    const std::vector<const char*> always = {"CMX", "CDV", "ATU", "TLP", "TLN", "FILT", "VRFT"};
    const std::vector<const char*> tail = {"FFC",  "FFCF", "GD2",  "PG1",  "PG2",  "VG2",  "VIC",  "NH1",
                                           "NHQ1", "NH2",  "NHQ2", "LPF",  "VRF1", "VRF2", "VRF3", "VRF4",
                                           "VFBF", "BOP1", "TGW1", "TGW2", "TGW3", "COP3"};
    struct Case {
        std::int16_t type, subKind;
        bool fbp, pst, linear;
    };
    for (const Case c : {Case{21, 0, true, false, false}, Case{23, 0, false, false, false},
                         Case{20, 0, true, true, false}, Case{20, 2, true, true, true}}) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind));
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        std::vector<std::string> expected;
        // Adds one entry per row, since an abbreviation can stand in several tables. One without a
        // row adds nothing, so the expectation follows the template.
        auto add = [&](const char* abbrev) {
            for (const std::string& where : RowsOf(abbrev)) expected.push_back(where);
        };
        add("INP");
        add("STY");
        if (c.fbp) add("FBP");
        for (const char* a : always) add(a);
        if (c.pst) add("PST");
        for (const char* a : tail) add(a);
        if (c.linear) {
            add("LIM");
            add("LID");
        }
        // Cleared in each case, so the log holds the reads of that case alone.
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ASSERT_TRUE(ReadTuningParamsFromAmp(record));
        EXPECT_EQ(ParameterReads(), expected);
    }
    // BLK is never read; LIM and LID come last on sub-kind 2, with the amplifier's values.
    EXPECT_EQ(RowsOf("BLK").size(), 1U);
    // The log still holds the last case, type 20 with sub-kind 2, which is why LID is expected at
    // its end.
    const std::vector<std::string> reads = ParameterReads();
    EXPECT_EQ(std::count(reads.begin(), reads.end(), RowsOf("BLK")[0]), 0);
    EXPECT_EQ(reads.back(), RowsOf("LID")[0]);
}

TEST_F(AmpParamsTest, EveryRowOfAnAbbreviationTakesTheAmplifiersValue) {
    // In the auto modes the amplifier sets PG1 itself, and the 77 poked below would not be sure to
    // stay.
    UseManualTuning();
    // A copy, not a reference, so the appended row is separate from the one in GainRows and both
    // must be filled.
    params::HeaParamRow pg1 = Row("PG1");
    record.SystemRows.push_back(pg1);  // PG1 in two tables
    Poke("PG1", "77");
    Poke("INP", "250");
    ASSERT_TRUE(ReadHeaParamFromAmp(record, "PG1"));
    // Both entries are the same "group/number": the parameter is read once for each row, not once
    // for the abbreviation.
    EXPECT_EQ(ParameterReads(), (std::vector<std::string>{RowsOf("PG1")[0], RowsOf("PG1")[1]}));
    EXPECT_EQ(record.GainRows[1].Value, "77");
    EXPECT_EQ(record.SystemRows.back().Value, "77");
    ASSERT_TRUE(ReadHeaParamFromAmp(record, "INP"));
    EXPECT_EQ(record.Target.InPosition.Value, "250");

    ASSERT_EQ(control->ClearCallLog(), S_OK);
    // An abbreviation without a row counts as success and causes no call, so a caller cannot tell
    // it from a completed read.
    EXPECT_TRUE(ReadHeaParamFromAmp(record, "NOSUCH"));
    EXPECT_TRUE(CallLines().empty());
}

TEST_F(AmpParamsTest, ARefusedReadKeepsTheRowAndStops) {
    // INP, STY, FBP, CMX are read; the fifth read (CDV) is refused.
    Poke("INP", "300");
    Poke("CMX", "3");
    Poke("CDV", "5");
    // Kept to show that the poked 5 never reaches the row.
    const std::string cdvBefore = Row("CDV").Value;
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_GetData2", static_cast<LONG>(0x80070103), 4), S_OK);
    ui.Clear();
    // More answers than needed, so that a further message would be answered and then show up in
    // the list compared below.
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    EXPECT_FALSE(ReadTuningParamsFromAmp(record));
    // Rows read before the refusal keep their new values; nothing is rolled back, and the record
    // is then a mix of new and old.
    EXPECT_EQ(record.Target.InPosition.Value, "300");
    EXPECT_EQ(Row("CMX").Value, "3");
    EXPECT_EQ(Row("CDV").Value, cdvBefore);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    // Four reads that succeed plus the refused one: it is logged too, and is neither repeated nor
    // followed by another.
    EXPECT_EQ(ParameterReads().size(), 5U);
}

TEST_F(AmpParamsTest, TheReadSetOfTheShippedModelIsUsable) {
    ASSERT_TRUE(ReadTuningParamsFromAmp(record));
    EXPECT_EQ(CheckParamSetUsable(record), kParamSetUsable);
}

TEST_F(AmpParamsTest, ParameterSetVerdicts) {
    struct Case {
        const char* what;
        std::int16_t type, subKind;
        const char* abbrev;
        const char* value;
        std::int16_t reason;
    };
    // The lower limit for BLK depends on the sub-kind: 000C fails on sub-kind 2, where 000D
    // passes. An empty LIM without a range passes off sub-kind 2, while with its range kept it
    // counts as out of range.
    const Case cases[] = {
        {"BLK below 000B", 20, 0, "BLK", "000A", kParamSetWriteBlocked},
        {"BLK below 000D on sub-kind 2", 20, 2, "BLK", "000C", kParamSetWriteBlocked},
        {"BLK 000D on sub-kind 2", 20, 2, "BLK", "000D", kParamSetUsable},
        {"STY of another control mode", 20, 0, "STY", "1001", kParamSetControlMode},
        {"STY checked on sub-kind 0 only", 20, 1, "STY", "1001", kParamSetUsable},
        {"a gain empty", 20, 0, "PG1", "", kParamSetEmptyValue},
        {"a gain out of range", 20, 0, "PG1", "99999", kParamSetOutOfRange},
        {"in-position range empty", 20, 0, "INP", "", kParamSetEmptyValue},
        {"LIM empty off sub-kind 2 (no range to check)", 20, 0, "LIM", "", kParamSetUsable},
        {"LIM empty off sub-kind 2, its range checked", 20, 1, "LIM", "", kParamSetOutOfRange},
        {"LIM empty on sub-kind 2", 20, 2, "LIM", "", kParamSetEmptyValue},
        {"a BLK that is no number", 20, 0, "BLK", "00G1", kParamSetRunTimeError},
    };
    const HeaData original = record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case changes values and ranges in the record, so it has to start again from the
        // untouched one.
        record = original;
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        Row(c.abbrev).Value = c.value;
        // The description text itself steers the case: rewording "no range" would leave the range
        // in place and change what is tested.
        if (std::string(c.what).find("no range") != std::string::npos) Row(c.abbrev).Range = "";
        if (c.subKind == 2) {
            // The shipped models' BLK ends at 000C; a linear-form amplifier offers 000D.
            Row("BLK").Range = "0000-000Dh";
            // Sub-kind 2 needs BLK at 000D; a lower value would give the write-blocked verdict and
            // could hide the one under test.
            if (std::string(c.abbrev) != "BLK") Row("BLK").Value = "000D";
        }
        EXPECT_EQ(CheckParamSetUsable(record), c.reason);
    }
    // Type 21 holds no PST: an empty one without a range passes.
    record = original;
    app::AmplifierType = 21;
    app::AmplifierSubKind = 0;
    Row("PST").Value = "";
    Row("PST").Range = "";
    EXPECT_EQ(CheckParamSetUsable(record), kParamSetUsable);
    // The same record with only the type changed: type 20 needs PST, so the empty value now
    // counts.
    app::AmplifierType = 20;
    EXPECT_EQ(CheckParamSetUsable(record), kParamSetEmptyValue);
}

// The gear conversion and the unit flag work on the record alone.
class GearConversionTest : public test::TwrFixture {
protected:
    // Rows are made by hand with the five abbreviations used here, without a link or model tables.
    // The starting gear is CMX 4 over CDV 1 with FBP at 0.
    void SetUp() override {
        TwrFixture::SetUp();
        app::AmplifierType = 20;
        for (const char* a : {"STY", "FBP", "CMX", "CDV", "COP3"}) {
            params::HeaParamRow row;
            row.Abbrev = a;
            record.SystemRows.push_back(row);
        }
        Set("STY", "1000");
        Set("COP3", "0000");
        Set("FBP", "0");
        Set("CMX", "4");
        Set("CDV", "1");
    }
    // Writes every row of that abbreviation. An unknown one changes nothing and gives no error, so
    // a mistyped name would leave the old value in force.
    void Set(const std::string& abbrev, const std::string& value) {
        for (auto& r : record.SystemRows)
            if (r.Abbrev == abbrev) r.Value = value;
    }
    HeaData record;
};

TEST_F(GearConversionTest, UnitFlagFromCop3AndType23Sty) {
    struct Case {
        std::int16_t type;
        const char* cop3;
        const char* sty;
        bool ok;
        std::int32_t flag;
    };
    // The last digit of COP3 gives the flag, and 2 is refused. On type 23 the same 0011 gives 0
    // with STY 1000 but 1 with STY 0000.
    for (const Case c :
         {Case{20, "0010", "1000", true, 0}, Case{20, "0011", "1000", true, 1}, Case{20, "0012", "1000", false, 9},
          Case{23, "0011", "1000", true, 0}, Case{23, "0011", "0000", true, 1}}) {
        SCOPED_TRACE(std::string(c.cop3) + " type " + std::to_string(c.type));
        app::AmplifierType = c.type;
        Set("COP3", c.cop3);
        Set("STY", c.sty);
        // 9 is no valid flag, so finding it afterwards shows that a refused COP3 leaves the
        // caller's variable alone.
        std::int32_t flag = 9;
        EXPECT_EQ(GetCommandUnitFlag(flag, record), c.ok);
        EXPECT_EQ(flag, c.flag);
    }
}

TEST_F(GearConversionTest, PulsesThroughTheElectronicGear) {
    struct Case {
        std::int16_t type;
        const char *fbp, *cmx, *cdv, *cop3;
        double resolution, pulses, expected;
    };
    // With FBP 0 the result is pulses x CDV / CMX: 1000 x 1 / 4 = 250. With FBP 4000 it is 262144
    // x 4000 / 262144 = 4000. Halves go to the even neighbour, as 250.5 and 251.5 show.
    const Case cases[] = {
        {20, "0", "4", "1", "0000", 262144, 1000, 250},        //
        {20, "0", "4", "1", "0000", 262144, 1002, 250},        // 250.5 to the even 250
        {20, "0", "4", "1", "0000", 262144, 1006, 252},        // 251.5 to 252
        {20, "4000", "1", "1", "0000", 262144, 262144, 4000},  //
        {23, "", "0", "100", "0000", 4194304, 4194304, 100},   // type 23: no FBP, CMX 0 = E
        {20, "0", "4", "1", "0001", 262144, 1000, 1000},       // encoder pulses kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pulses);
        app::AmplifierType = c.type;
        Set("FBP", c.fbp);
        Set("CMX", c.cmx);
        Set("CDV", c.cdv);
        Set("COP3", c.cop3);
        record.AmpIdent.EncoderResolution = c.resolution;
        double v = c.pulses;
        ASSERT_TRUE(ConvertByGear(record, v));
        // Exact comparison is possible because converted values are rounded to whole pulses.
        EXPECT_EQ(v, c.expected);
    }
    // FBP with no resolution: false, no message; CMX 0 without FBP: a division error reported.
    app::AmplifierType = 20;
    Set("COP3", "0000");
    Set("FBP", "4000");
    record.AmpIdent.EncoderResolution = 0;
    double v = 10;
    EXPECT_FALSE(ConvertByGear(record, v));
    Set("FBP", "0");
    Set("CMX", "0");
    std::string error;
    // Here the error text is handed back to the caller through the last argument.
    EXPECT_FALSE(GearConvertRecord(20, record, v, error));
    EXPECT_FALSE(error.empty());
    // The value is unchanged after both failed conversions, so a caller still holds its original
    // pulses.
    EXPECT_EQ(v, 10);
    // The type the caller names counts, not the selected one: type 23 takes a CMX of 0 as the
    // resolution (and no FBP).
    Set("CDV", "100");
    record.AmpIdent.EncoderResolution = 4194304;
    v = 4194304;
    error.clear();
    EXPECT_TRUE(GearConvertRecord(23, record, v, error)) << error;
    EXPECT_EQ(v, 100);
}

// With ATU 0001 group 1 comes before group 0, so gains are written before the amplifier enters a
// mode that sets its own. Steps from 2 on map to themselves, as 5 does here.
TEST(AtuRowFlagTest, Atu0001SwapsTheFirstTwoGroups) {
    // The first row stays blank, so ATU has to be found by its abbreviation, not by its place.
    std::vector<HeaParamRow> rows(2);
    rows[1].Abbrev = "ATU";
    struct Case {
        const char* atu;
        std::int16_t step, group;
    };
    for (const Case c : {Case{"0001", 0, 1}, Case{"0001", 1, 0}, Case{"0001", 5, 5}, Case{"0000", 0, 0},
                         Case{"0000", 1, 1}, Case{"0000", 10, 10}}) {
        rows[1].Value = c.atu;
        // No step maps to -1, so the flag must really have been written, even where the expected
        // group is 0.
        std::int16_t group = -1;
        EXPECT_TRUE(AtuRowFlag(group, rows, c.step));
        EXPECT_EQ(group, c.group) << c.atu << " step " << c.step;
    }
}

}  // namespace amp_params_test
}  // namespace twr::advgs
