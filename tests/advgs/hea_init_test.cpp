/*
 * Checks how a new search record is filled from the parameter definitions and how its list of
 * searched parameters is then resized, replaced and reset. A test chooses its definitions first,
 * from a generated model or a small template, then runs InitHeaValues and passes the resulting
 * record to the other calls. Amplifier identity, definitions and decimal symbol are shared state
 * that InitHeaValues reads, so they have to be in place before it runs. Where one test goes
 * through several sets of definitions, the loaded ones are reset between them.
 */
#include "advgs/records/hea_init.h"

#include <gtest/gtest.h>

#include "advgs_fixture.h"
#include "app/screen_text.h"
#include "params/param_definition.h"
#include "platform/text/decimal_symbol.h"

namespace twr::advgs {
namespace {

class HeaInitTest : public test::AdvgsFixture {
protected:
    // The text index has to load before anything else; the fatal check here keeps the test body
    // from running without it.
    void SetUp() override {
        AdvgsFixture::SetUp();
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
    }
    // The generated definition file of model `type`.
    void UseModel(std::int16_t type) {
        // Type and sub-kind come before the index is read, and the reset comes after, so that
        // definitions loaded for the previous model of a loop are not used again.
        app::AmplifierType = type;
        app::AmplifierSubKind = 0;
        app::ReadParameterIndex(1);
        params::ResetParamDefinitions();
    }
    // A definition file with the searched parameters and INP at `inp`.
    void UseSmallTemplate(const std::string& inp) {
        // FILT carries an h at its end and VIC, VRF1 and VRF2 have decimals, so the small set
        // still covers the different forms of value. INP is left to the caller because the
        // overshoot target is derived from it.
        UseDefinitions({DefRecord("PB06", "GD2", "0.0-300.0", "7.0"), DefRecord("PB07", "PG1", "1-2000", "28"),
                        DefRecord("PB08", "PG2", "1-500", "56"), DefRecord("PB09", "VG2", "20-65535", "1798"),
                        DefRecord("PB10", "VIC", "0.1-1000.0", "17.8"),
                        DefRecord("PB01", "FILT", "0000-0013h", "0000h"),
                        DefRecord("PB19", "VRF1", "0.1-100.0", "100.0"),
                        DefRecord("PB20", "VRF2", "0.1-100.0", "100.0"), DefRecord("PA10", "INP", "0-65535", inp)});
    }
    static std::vector<std::string> Abbrevs(const HeaData& record) {
        std::vector<std::string> names;
        for (const SearchParam& p : record.SearchParams) names.push_back(p.Row.Abbrev);
        return names;
    }
};

TEST_F(HeaInitTest, ANewRecordOnEveryGeneratedModel) {
    for (std::int16_t type : {20, 21, 22, 23, 24}) {
        SCOPED_TRACE(type);
        UseModel(type);
        // Both values are set to something recognisable, so the checks show that the record copies
        // the connected amplifier's identity.
        app::BufferFlag = true;
        app::ExtUnitNumber = 3;
        HeaData record;
        ASSERT_TRUE(InitHeaValues(record));
        EXPECT_EQ(record.AmpIdent.AmplifierType, type);
        EXPECT_TRUE(record.AmpIdent.BufferFlag);
        EXPECT_EQ(record.AmpIdent.ExtUnitNumber, 3);
        EXPECT_EQ(record.PositionCount, 1);
        EXPECT_EQ(record.Positions.size(), 1u);
        EXPECT_EQ(record.CommandCount, 0);
        ASSERT_EQ(record.GainRows.size(), 5u);
        ASSERT_EQ(record.FilterRows.size(), 7u);
        ASSERT_EQ(record.SystemRows.size(), 20u);
        ASSERT_EQ(record.FinalRows.size(), 16u);
        EXPECT_EQ(record.GainRows[1].Abbrev, "PG1");
        EXPECT_EQ(record.GainRows[1].Value, "28");
        EXPECT_EQ(record.GainRows[1].Range, "1-2000");
        EXPECT_EQ(record.GainRows[1].GroupNo, "1");
        EXPECT_EQ(record.FilterRows[0].Value, "0000");  // not "0000h"
        EXPECT_EQ(record.FilterRows[5].Abbrev, "VFBF");
        EXPECT_EQ(record.FilterRows[5].Value, "0010");
        EXPECT_EQ(record.SystemRows[17].Abbrev, "COP3");
        EXPECT_EQ(record.SystemRows[17].MarkedAbbrev, "*COP3");
        EXPECT_EQ(record.FinalRows[2].Abbrev, "FILT");
        EXPECT_EQ(record.FinalRows[2].Value, "0000");
        EXPECT_EQ(record.FinalRows[15].Abbrev, "");
        EXPECT_EQ(record.Target.InPosition.Value, "100");
        // 70 is seven tenths of the in-position range of 100 checked above.
        EXPECT_EQ(record.Target.Overshoot, "70");
        EXPECT_EQ(record.Margins.GainMargin.Value, "12.0");
        EXPECT_EQ(record.Margins.PhaseMargin.Value, "45.0");
        ASSERT_EQ(record.SearchParamCount, 1);
        ASSERT_EQ(record.SearchParams.size(), 1u);
        const SearchParam& pg1 = record.SearchParams[0];
        EXPECT_EQ(pg1.Row.Abbrev, "PG1");
        // The candidates surround the current value 28 and grow by a nearly constant factor of
        // about 1.2, not by equal steps. The search order below counts from 1.
        EXPECT_EQ(pg1.Candidates, (std::vector<std::string>{"22", "27", "33", "41", "50"}));
        EXPECT_EQ(pg1.SearchOrder, (std::vector<std::int16_t>{1, 2, 3, 4, 5}));
        EXPECT_EQ(pg1.ClassMode1, 0);
        EXPECT_EQ(record.SelectedResult, -1);
        EXPECT_EQ(record.RecommendedResult, -1);
        EXPECT_EQ(record.UserResult, -1);
        EXPECT_TRUE(record.AutoRun && record.PG1Search && record.BothDirections && record.SearchOption71 &&
                    record.Option54 && record.JudgeRun);
        EXPECT_FALSE(record.SaveGraphs);
        ASSERT_EQ(record.OnGsSignals.size(), 4u);
        EXPECT_EQ(record.OnGsSignals[0].SignalCode, 1004);
        EXPECT_EQ(record.OnGsSignals[3].SignalCode, -1);
        ASSERT_EQ(record.OffGsAnalogChannels.size(), 3u);
        EXPECT_EQ(record.OffGsAnalogChannels[2].SignalCode, 6);
        EXPECT_EQ(record.TorqueVibration, (std::array<double, 3>{700.0, 5.0, 8.0}));
        EXPECT_EQ(record.GraphState.TrigUp, -1);
    }
}

TEST_F(HeaInitTest, TheOvershootTargetFollowsTheInPositionRange) {
    struct Case {
        const char* inp;
        const char* overshoot;
    };
    // The target is 70 % of INP as a whole number: 143 gives 100.1 and so 100, and 10 gives 7. An
    // INP of 0 would give 0 and is raised to 1, the lower end of the range. An empty INP falls
    // back to 100.
    for (const Case& c : {Case{"", "100"}, Case{"0", "1"}, Case{"143", "100"}, Case{"10", "7"}}) {
        SCOPED_TRACE(c.inp);
        params::ResetParamDefinitions();
        UseSmallTemplate(c.inp);
        HeaData record;
        ASSERT_TRUE(InitHeaValues(record));
        EXPECT_EQ(record.Target.Overshoot, c.overshoot);
        EXPECT_EQ(record.Target.OvershootRange, "1-99999");
    }
}

TEST_F(HeaInitTest, MarginsInTheLocaleFormRangesWithAPoint) {
    // The symbol must be set before the record is made, because the values are turned into text at
    // that point. The range texts keep their point whatever the locale.
    text::SetLocaleDecimalSymbol(",");
    UseSmallTemplate("100");
    HeaData record;
    ASSERT_TRUE(InitHeaValues(record));
    EXPECT_EQ(record.Margins.GainMargin.Value, "12,0");
    EXPECT_EQ(record.Margins.PhaseMargin.Value, "45,0");
    EXPECT_EQ(record.Margins.GainMargin.Range, "0.1-100.0");
    EXPECT_EQ(record.Margins.PhaseMargin.Range, "0.1-180.0");
    EXPECT_EQ(MarginPresetGain1, "7,0");
    EXPECT_EQ(MarginPresetPhase1, "30,0");
    EXPECT_EQ(record.GainRows[4].Value, "17,8");
    EXPECT_EQ(record.SearchParams[0].Candidates.size(), 5u);
}

TEST_F(HeaInitTest, AFailedInitialValueLookupStopsWithTheLaterFieldsEmpty) {
    // Failed look-ups may show messages, so enough OK answers are queued for them.
    for (int i = 0; i < 80; ++i) ui.PushButton(1);
    app::ParamDefFile = "Missing.dat";
    HeaData record;
    EXPECT_FALSE(InitHeaValues(record));
    // The fields up to the row tables are already filled when the look-up fails, and the rest keep
    // their defaults. UserResult is thus 0 here, not the -1 of a finished record, so a caller must
    // heed the false return.
    EXPECT_EQ(record.PositionCount, 1);
    EXPECT_EQ(record.GainRows.size(), 5u);
    EXPECT_EQ(record.Notch1Mode, 1);
    EXPECT_EQ(record.SearchParamCount, 0);
    EXPECT_TRUE(record.SearchParams.empty());
    EXPECT_TRUE(record.OnGsSignals.empty());
    EXPECT_FALSE(record.PG1Search);
    EXPECT_EQ(record.Target.Overshoot, "");
    EXPECT_EQ(record.UserResult, 0);
}

TEST_F(HeaInitTest, SearchCountChangesKeepTheFirstAndAddTheNext) {
    UseSmallTemplate("100");
    HeaData record;
    ASSERT_TRUE(InitHeaValues(record));
    // The arguments are the old count and the new one. Parameters are added in a fixed order,
    // skipping none of those already at the front.
    EXPECT_TRUE(SetSearchCount(record, 1, 3));
    EXPECT_EQ(Abbrevs(record), (std::vector<std::string>{"PG1", "PG2", "VG2"}));
    EXPECT_EQ(record.SearchParamCount, 3);
    EXPECT_EQ(record.SearchParams[2].Candidates.size(), 5u);
    EXPECT_TRUE(SetSearchCount(record, 3, 1));
    EXPECT_EQ(Abbrevs(record), std::vector<std::string>{"PG1"});
    // There are six parameters to offer, so the seventh slot stays blank and the call still
    // succeeds.
    EXPECT_TRUE(SetSearchCount(record, 1, 7));
    EXPECT_EQ(Abbrevs(record), (std::vector<std::string>{"PG1", "PG2", "VG2", "VIC", "VRF1", "VRF2", ""}));
    EXPECT_EQ(record.SearchParams[3].OrderKind, 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HeaInitTest, AReplacedParameterTakesItsRowAndClass) {
    UseSmallTemplate("100");
    HeaData record;
    ASSERT_TRUE(InitHeaValues(record));
    // Changed in the table first, to show that the replacement takes the edited 50.0 and not the
    // definition's 100.0.
    record.VibSupRows[1].Value = "50.0";
    ASSERT_TRUE(ReplaceSearchParam(record, "PG1", "VRF1", -1));
    const SearchParam& vrf1 = record.SearchParams[0];
    EXPECT_EQ(vrf1.Row.Abbrev, "VRF1");
    EXPECT_EQ(vrf1.Row.Value, "50.0");  // the row of VibSupRows
    EXPECT_EQ(vrf1.OrderKind, 2);
    // The ends are 0.7 and 1.3 times 50.0, with a factor of about 1.167 between neighbours: 35.0,
    // 40.9, 47.7 and so on.
    EXPECT_EQ(vrf1.Candidates, (std::vector<std::string>{"35.0", "40.9", "47.7", "55.7", "65.0"}));
    // Slot number 0 picks the first slot whatever it holds, here VRF1, so the old name can be
    // empty. With -1 the slot is looked up by the old name, and an absent name fails with 0039.
    ASSERT_TRUE(ReplaceSearchParam(record, "", "VIC", 0));
    EXPECT_EQ(record.SearchParams[0].Row.Value, "17.8");
    EXPECT_EQ(record.SearchParams[0].OrderKind, 1);
    EXPECT_EQ(record.SearchParams[0].ClassMode1, 0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(ReplaceSearchParam(record, "PG2", "VG2", -1));  // no slot of PG2
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(HeaInitTest, ResetSearchRangesTakesTheTableValues) {
    UseSmallTemplate("100");
    HeaData record;
    ASSERT_TRUE(InitHeaValues(record));
    record.GainRows[1].Value = "32";
    // PG1 now stands in two tables, with 32 in the gain rows and 58 in the filter rows.
    record.FilterRows.push_back(record.GainRows[1]);
    record.FilterRows.back().Value = "58";  // a later row of the same name wins
    EXPECT_TRUE(ResetSearchRanges(record));
    EXPECT_EQ(record.SearchParams[0].Row.Value, "58");
    // The upper end is worked out again from 58; the range first made from 28 ended at 50.
    EXPECT_EQ(record.SearchParams[0].UpperEnd, 105);
}

}  // namespace
}  // namespace twr::advgs
