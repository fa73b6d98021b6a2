// What the off-line page's buttons decide and the final page's summary: the gain selection with a
// pick, without one (refused before anything is asked) and with the discard declined; the graph
// button's choice; the summary labels of the on-line record.
#include <gtest/gtest.h>

#include <map>

#include "advgs/wizard/offgs_page_rules.h"
#include "advgs_fixture.h"
#include "engine_records.h"

namespace twr {
namespace {

using advgs::HeaData;
using advgs::HeaParamRow;

HeaParamRow RulesRow(const std::string& abbrev, const std::string& value) {
    HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

class OffGsPageRulesPage : public advgs::OffGsPageView {
public:
    bool RefreshOffGsGrid() override {
        ++refreshes;
        return true;
    }
    bool ShowOffGsResult(std::int16_t& flag) override {
        shown.push_back(flag);
        flag = 2;
        return true;
    }
    int refreshes = 0;
    std::vector<std::int16_t> shown;
};

class OffGsPageRulesTest : public test::AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        advgs::HeaPageDone = {true, true, true, true, true, true, true};
        // PG1 searched over 10 .. 50 at one position and one command; result i settles in 100 + i.
        advgs::SearchParam pg1 = test::Searched("PG1", 5);
        pg1.Row.Range = "1-2000";
        s.OffGsHea = test::SearchRecord({pg1});
        s.OffGsHea.GainRows = {RulesRow("PG1", "30"), RulesRow("VG2", "720")};
        s.OffGsHea.UserResult = -1;
        s.OffGsHea.RecommendedResult = -1;
        s.OffGsHea.SelectedResult = -1;
        s.OffGsResultTable.Resize(1, 1, 5);
        for (int p = 0; p <= 1; ++p)
            for (int c = 0; c <= 1; ++c)
                for (int i = 0; i < 5; ++i) {
                    advgs::GsResult& r = s.OffGsResultTable.Cell(p, c)[static_cast<std::size_t>(i)];
                    r.SettlingTime.Combined = 100 + i + 10 * (p + c);
                    r.Overshoot.Combined = 2;
                    r.InPosBreak.Combined = 0;
                }
        for (int k = 5; k <= 7; ++k) s.WizardText[static_cast<std::size_t>(k)] = "page " + std::to_string(k);
        ui.Clear();
    }
    void TearDown() override {
        advgs::HeaPageDone = {};
        AdvgsFixture::TearDown();
    }
    static std::string Pg1(const HeaData& r) { return r.GainRows[0].Value; }

    advgs::WizardState s;
    advgs::WizardPageView pages;
    OffGsPageRulesPage page;
};

TEST_F(OffGsPageRulesTest, TakingAPickAdoptsItsGainsAndPreparesTheOnLineRecord) {
    s.OffGsHea.UserResult = 2;
    s.OffGsHea.RecommendedResult = 4;
    ui.PushButton(1);  // "0420": discard the on-line and final pages
    // Entry 1 of each selector: the cell of position 0 and command 0.
    EXPECT_EQ(advgs::TakeOffGsGains(s, pages, page, 1, 1), advgs::OffGsTakeOutcome::Taken);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_FALSE(advgs::HeaPageDone[5]);
    EXPECT_FALSE(advgs::HeaPageDone[6]);
    EXPECT_TRUE(advgs::HeaPageDone[4]);
    EXPECT_EQ(s.OffGsHea.SelectedResult, 2);
    EXPECT_EQ(s.OffGsHea.Outcome.SettlingTime, "102");
    EXPECT_EQ(Pg1(s.OffGsHea), "30");
    EXPECT_EQ(page.refreshes, 1);
    EXPECT_EQ(page.shown, std::vector<std::int16_t>{-1});
    // The on-line record searches around the gains taken.
    EXPECT_EQ(s.OnGsHea.SelectedResult, 2);
    EXPECT_EQ(s.OnGsHea.SearchParams[0].Row.Value, "30");
    EXPECT_NE(s.OnGsHea.SearchParams[0].Candidates, s.OffGsHea.SearchParams[0].Candidates);

    // The all-positions entry takes the values from the cell that stands for all positions.
    s.OffGsHea.UserResult = 0;
    ui.Clear();
    EXPECT_EQ(advgs::TakeOffGsGains(s, pages, page, 0, 1), advgs::OffGsTakeOutcome::Taken);
    EXPECT_EQ(s.OffGsHea.Outcome.SettlingTime, "110");
    EXPECT_EQ(Pg1(s.OffGsHea), "10");
}

// Neither a choice nor a recommendation: refused before anything is asked or changed (it would
// otherwise take gain set 1, an arbitrary one).
TEST_F(OffGsPageRulesTest, NothingChosenIsRefusedBeforeAnythingIsAskedOrChanged) {
    ui.PushButton(1);
    EXPECT_EQ(advgs::TakeOffGsGains(s, pages, page, 1, 1), advgs::OffGsTakeOutcome::NothingChosen);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0481"});
    EXPECT_TRUE(advgs::HeaPageDone[5]);
    EXPECT_EQ(s.OffGsHea.SelectedResult, -1);
    EXPECT_EQ(Pg1(s.OffGsHea), "30");
    EXPECT_TRUE(s.OnGsHea.GainRows.empty());
    EXPECT_EQ(page.refreshes, 0);
}

TEST_F(OffGsPageRulesTest, ADeclinedDiscardChangesNothing) {
    s.OffGsHea.RecommendedResult = 3;
    ui.PushButton(2);
    EXPECT_EQ(advgs::TakeOffGsGains(s, pages, page, 1, 1), advgs::OffGsTakeOutcome::Declined);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_TRUE(advgs::HeaPageDone[5]);
    EXPECT_EQ(s.OffGsHea.SelectedResult, -1);
    EXPECT_EQ(Pg1(s.OffGsHea), "30");
    EXPECT_TRUE(s.OnGsHea.GainRows.empty());
}

TEST(OffGsPageRules, TheGraphButtonAsksWhichGraphWhenASelectorShowsAllOrNothing) {
    struct Case {
        int position, command;
        bool choice;
    };
    for (const Case& c : {Case{0, 1, true}, Case{1, 0, true}, Case{-1, 2, true}, Case{2, -1, true}, Case{1, 1, false},
                          Case{3, 2, false}})
        EXPECT_EQ(advgs::OffGsGraphNeedsChoice(c.position, c.command), c.choice) << c.position << "," << c.command;
}

TEST(OffGsPageRules, AListRowNamesTheResultOfItsNumber) {
    std::int32_t result = 7;
    EXPECT_FALSE(advgs::ResultOfListRow("", result));
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(advgs::ResultOfListRow("12", result));
    EXPECT_EQ(result, 11);
}

TEST(OffGsPageRules, TheSummaryShowsTheOnLineRecordsTargetsOutcomeAndGains) {
    HeaData r;
    r.Target.Overshoot = "50";
    r.Target.InPosition.Value = "100";
    r.Outcome.SettlingTime = "12.5";
    r.Outcome.Overshoot = "3";
    r.GainRows = {RulesRow("GD2", "3.0"), RulesRow("PG1", "30"), RulesRow("VIC", "20.0")};
    r.FilterRows = {RulesRow("FILT", "12"), RulesRow("NHQ1", "0a10")};
    r.VibSupRows = {RulesRow("PG1", "35")};  // a later table's row replaces an earlier one
    for (auto [inPosBreak, judgement] : {std::pair{"0", "OK"}, {"1", "NG"}}) {
        r.Outcome.InPosition.Value = inPosBreak;
        std::map<int, std::string> labels;
        for (const auto& [index, text] : advgs::HeaResultLabels(r)) labels[index] = text;
        const std::map<int, std::string> expected = {{10, "50"},      {11, "100"}, {24, "12.5"}, {25, "3"},
                                                     {26, judgement}, {30, "3"},   {32, "35"},   {38, "20"},
                                                     {40, "0012"},    {46, "0A10"}};
        EXPECT_EQ(labels, expected) << inPosBreak;
    }
}

}  // namespace
}  // namespace twr
