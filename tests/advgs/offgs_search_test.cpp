// The off-line search driver on a scripted stand-in of the simulation entry: what passes follows
// from the gains simulated. Each scenario checks the code, the page state, the work folder and
// what reached the page; the PG1 limit and the progress arithmetic as tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "advgs/engine/offline_pool.h"
#include "advgs/io/command_file.h"
#include "advgs/records/search_values.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/offgs_search.h"
#include "app/hooks.h"
#include "offline_sim_fixture.h"

namespace twr {
namespace {

namespace fs = std::filesystem;
namespace fake = test::offsim_fake;

TEST(OffGsSearchArithmetic, Pg1LimitIsOneAndAHalfTimesTheTunedPg1HalvesToEven) {
    for (auto [pg1, limit] : {std::pair{"100", 150}, {"45", 68}, {"43", 64}, {"1", 2}, {"3", 4}}) {
        advgs::HeaData fb;
        advgs::HeaParamRow row;
        row.Abbrev = "PG1";
        row.Value = pg1;
        fb.GainRows = {row};
        EXPECT_EQ(advgs::Pg1SearchLimit(fb), limit) << pg1;
    }
}

TEST(OffGsSearchArithmetic, ProgressIsTheShareOfGainSetsDoneHalvesToEven) {
    struct Case {
        std::int32_t gsIndex, gsCount, cellIndex, cellCount;
        std::int16_t bar;
    };
    for (const Case& c : {Case{0, 125, 1, 6, 17}, Case{1, 2, 0, 4, 12}, Case{3, 2, 0, 4, 38}, Case{124, 125, 5, 6, 100},
                          Case{0, 125, 6, 6, 100}, Case{0, 125, 0, 6, 0}})
        EXPECT_EQ(advgs::OffGsProgressPercent(c.gsIndex, c.gsCount, c.cellIndex, c.cellCount), c.bar)
            << c.gsIndex << "/" << c.gsCount << " of cell " << c.cellIndex << "/" << c.cellCount;
}

class OffGsSearchRecordingView : public advgs::OffGsPageView {
public:
    bool OffGsFrameEnable(bool tf, bool vsTf) override {
        enables.emplace_back(tf, vsTf);
        return true;
    }
    bool RefreshOffGsGrid() override {
        ++refreshes;
        return true;
    }
    bool ShowOffGsResult(std::int16_t& listChangeFlg) override {
        shown.push_back(listChangeFlg);
        listChangeFlg = 2;
        return true;
    }
    void UpDateProgressBarOffGS(std::int32_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t,
                                std::int16_t) override {
        ++steps;
    }
    std::vector<std::pair<bool, bool>> enables;
    int refreshes = 0;
    std::vector<std::int16_t> shown;
    int steps = 0;
};

namespace offgs_search_test {

// A graph record as the command page's check reads it into the wizard.
advgs::HeaCommandData AsReadPattern(const graph::GraphFileRecord& g) {
    advgs::HeaCommandData r;
    r.SampleCount = g.count;
    r.TimeAxis = g.timeSum;
    for (std::size_t c = 0; c < r.GraphAnalogChannels.size(); ++c) {
        r.GraphAnalogChannels[c].SignalCode = g.aChSel[c];
        r.GraphAnalogChannels[c].Samples = g.ach[c];
    }
    return r;
}

}  // namespace offgs_search_test

class OffGsSearchTest : public test::OfflineSimFixture {
protected:
    void SetUp() override {
        OfflineSimFixture::SetUp();
        fake::Install();
        advgs::OfflineSimPool::SetWorkerCountOverride(2);
        ASSERT_TRUE(advgs::InitHeaFolders());
        ASSERT_TRUE(advgs::MakeHeaFolder());
        app::Hooks().processEvents = [] {};
        advgs::HeaPageDone = {};
        s.HeaMachineData = {machines[0]};
        s.HeaCommandData = {offgs_search_test::AsReadPattern(commands[0])};
        s.HeaMotorConstants = motor;
        s.FbTuneHea = record;
        s.OffGsHea = record;
        s.OffGsHea.TorqueVibration[2] = 8.0;
        // PG1 and VG2 searched over three points each, prepared from their values.
        for (auto [abbrev, range] : {std::pair{"PG1", "1-2000"}, {"VG2", "1-9999"}}) {
            advgs::SearchParam p;
            for (const auto& row : record.GainRows)
                if (row.Abbrev == abbrev) p.Row = row;
            p.Row.Range = range;
            p.PointCount = 3;
            advgs::SearchParamClass(p, false);
            ASSERT_TRUE(advgs::PrepareSearchParam(p));
            s.OffGsHea.SearchParams.push_back(p);
        }
        s.OffGsHea.SearchParamCount = 2;
        gridVg2 = s.OffGsHea.SearchParams[1].Candidates;
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        advgs::HeaPageDone = {};
        OfflineSimFixture::TearDown();
    }
    // Every simulation passes with a settling time that falls as VG2 rises; `failing` marks a
    // simulation whose checks fail.
    void Script(std::function<bool(const fake::Call&)> failing = nullptr) {
        fake::Script([failing](const fake::Call& c) {
            fake::Answer a;
            a.eval = {0, 1000.0 - c.Param(15) / 10.0, 10, 0, 0, 0, 0};
            if (failing && failing(c)) a.eval = {1, 500, 300, 0, 0, 2, 3};
            return a;
        });
    }
    // A VG2 simulated that is none of the grid's candidates: the step-down check's simulations.
    bool OutsideGrid(const fake::Call& c) const {
        for (const std::string& v : gridVg2)
            if (std::stod(v) == c.Param(15)) return false;
        return true;
    }
    std::int32_t Search() {
        ResetShown();
        return advgs::OffLineGainSeach(s, view);
    }
    static bool FolderEmpty() { return fs::is_directory(advgs::OffGsFolder) && fs::is_empty(advgs::OffGsFolder); }
    static std::string Value(const advgs::HeaData& r, const char* abbrev) {
        for (const auto& row : r.GainRows)
            if (row.Abbrev == abbrev) return row.Value;
        return "?";
    }

    advgs::WizardState s;
    OffGsSearchRecordingView view;
    std::vector<std::string> gridVg2;
};

TEST_F(OffGsSearchTest, ASearchThatSucceedsRecommendsItsBestGainsAndPreparesTheOnLineRecord) {
    Script();
    EXPECT_EQ(Search(), advgs::kOffGsDone);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(advgs::HeaPageDone[4]);
    // The highest VG2 settles fastest: gain set of PG1's first point and VG2's last one.
    EXPECT_EQ(Value(s.OffGsHea, "VG2"), gridVg2.back());
    EXPECT_GE(s.OffGsHea.RecommendedResult, 0);
    EXPECT_EQ(Value(advgs::HeaEditData, "VG2"), gridVg2.back());
    EXPECT_EQ(Value(s.OnGsHea, "VG2"), gridVg2.back());
    // The on-line record's ranges are set around the chosen gains.
    EXPECT_EQ(s.OnGsHea.SearchParams[1].Row.Value, gridVg2.back());
    EXPECT_EQ(view.enables.front(), std::make_pair(false, false));
    EXPECT_EQ(view.enables.back(), std::make_pair(true, true));
    EXPECT_EQ(view.shown, std::vector<std::int16_t>{-1});
    EXPECT_EQ(view.refreshes, 1);
    // The cell file and the graph files of a search by hand.
    EXPECT_TRUE(fs::exists(advgs::OffGsFolder + "/OffGSResult0-0.dat"));
    // The step-down check simulated the chosen gains at the top of their new ranges.
    const auto calls = fake::Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [&](const fake::Call& c) { return OutsideGrid(c); }), 1);
}

TEST_F(OffGsSearchTest, WithoutTheTorqueVibrationLimitNoStepDownCheckRuns) {
    s.OffGsHea.TorqueVibration[2] = 0.0;
    Script();
    EXPECT_EQ(Search(), advgs::kOffGsDone);
    EXPECT_EQ(fake::Calls().size(), 9u);
}

// The codes other than success, by hand and in an automatic run.
TEST_F(OffGsSearchTest, WhatAFailedSearchLeaves) {
    struct Case {
        const char* name;
        bool autoRun;
        std::function<bool(const fake::Call&)> failing;
        bool cancelAtFifth;
        std::int32_t code;
        bool pageDone;  // and the results shown
        bool folderFresh;
    };
    const auto all = [](const fake::Call&) { return true; };
    const auto stepDown = [this](const fake::Call& c) { return OutsideGrid(c); };
    const Case cases[] = {
        {"cancel at the fifth evaluation", false, nullptr, true, advgs::kOffGsFailed, false, true},
        {"no result qualifies, by hand", false, all, false, advgs::kOffGsNoneFound, true, false},
        {"no result qualifies, automatic", true, all, false, advgs::kOffGsNoneFound, false, true},
        {"the step-down check fails, by hand", false, stepDown, false, advgs::kOffGsCheckFailed, true, false},
        {"the step-down check fails, automatic", true, stepDown, false, advgs::kOffGsCheckFailed, false, true},
    };
    const advgs::HeaData start = s.OffGsHea;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        s.OffGsHea = start;
        s.OffGsHea.AutoRun = c.autoRun;
        s.OffGsCancelFlg = false;
        advgs::HeaPageDone = {};
        view = {};
        Script(c.failing);
        int passes = 0;
        app::Hooks().processEvents = [&] {
            if (c.cancelAtFifth && view.steps == 5 && ++passes == 1) s.OffGsCancelFlg = true;
        };
        EXPECT_EQ(Search(), c.code);
        EXPECT_EQ(advgs::HeaPageDone[4], c.pageDone);
        EXPECT_EQ(view.shown.size(), c.pageDone ? 1u : 0u);
        if (c.folderFresh) {
            EXPECT_TRUE(FolderEmpty());
        }
        if (c.cancelAtFifth) {
            EXPECT_EQ(view.steps, 5);
        }
    }
}

// Two ends the driver mends: a work folder that cannot be made and a PG1 pre-search without a
// usable value are failures, not a finished search.
TEST_F(OffGsSearchTest, ASearchThatCannotStartIsAFailure) {
    Script();
    {
        SCOPED_TRACE("the work folder cannot be made");
        const std::string folder = advgs::OffGsFolder;
        std::ofstream(advgs::HeaWorkBase + "/plain") << "x";
        advgs::OffGsFolder = advgs::HeaWorkBase + "/plain/OffGS";
        EXPECT_EQ(Search(), advgs::kOffGsFailed);
        EXPECT_FALSE(advgs::HeaPageDone[4]);
        EXPECT_FALSE(Shown().empty());
        EXPECT_TRUE(fake::Calls().empty());
        advgs::OffGsFolder = folder;
    }
    {
        SCOPED_TRACE("the pre-search finds no PG1");
        s.OffGsHea.PG1Search = true;
        std::erase_if(s.OffGsHea.GainRows, [](const advgs::HeaParamRow& r) { return r.Abbrev == "PG1"; });
        EXPECT_EQ(Search(), advgs::kOffGsFailed);
        EXPECT_FALSE(advgs::HeaPageDone[4]);
        EXPECT_TRUE(FolderEmpty());
        EXPECT_TRUE(view.shown.empty());
    }
}

TEST_F(OffGsSearchTest, ThePreSearchGivesEverySearchedPg1ItsValue) {
    Script();
    const std::string before = s.OffGsHea.SearchParams[0].Row.Value;
    s.OffGsHea.TorqueVibration[2] = 0.0;
    ASSERT_EQ(Search(), advgs::kOffGsDone);
    EXPECT_EQ(s.OffGsHea.SearchParams[0].Row.Value, before);

    advgs::HeaPageDone = {};
    fake::Install();
    Script();
    s.OffGsHea = s.FbTuneHea;
    s.OffGsHea.SearchParams = s.OnGsHea.SearchParams;
    s.OffGsHea.SearchParamCount = 2;
    s.OffGsHea.PG1Search = true;
    s.OffGsHea.TorqueVibration[2] = 0.0;
    ASSERT_EQ(Search(), advgs::kOffGsDone);
    // Every ladder value passes: the first one above the limit, 45 (1.5 x 30), ends the ladder.
    const std::string pg1 = s.OffGsHea.SearchParams[0].Row.Value;
    EXPECT_NE(pg1, before);
    EXPECT_EQ(s.OffGsHea.SearchParams[0].Candidates.size(), 3u);
}

}  // namespace
}  // namespace twr
