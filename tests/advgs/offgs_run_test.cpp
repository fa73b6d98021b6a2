// The off-line grid run on a scripted stand-in of the simulation entry: every gain set at every
// position and command goes to the pool, and what the window's thread leaves (the table, the cell
// and graph files, the progress steps, the messages) is that of a one-by-one run, whatever the
// worker count and the order in which the simulations finish, on success, on a warning, on a
// failure and on a cancel.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "advgs/engine/gain_grid.h"
#include "advgs/engine/offline_pool.h"
#include "advgs/engine/result_table.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/offgs_run.h"
#include "app/hooks.h"
#include "engine_records.h"
#include "offline_sim_fixture.h"
#include "platform/text/vb_error.h"

namespace twr {
namespace {

namespace fs = std::filesystem;
namespace fake = test::offsim_fake;
using Progress = std::tuple<std::int32_t, std::int32_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t>;

class OffGsRunRecordingView : public advgs::OffGsRunView {
public:
    void UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                std::int16_t commandIndex) override {
        steps.emplace_back(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
    }
    std::vector<Progress> steps;
};

// The gain set a call simulated, read back from the parameters the library was given: PG1, PG2
// and VG2 of candidates 10, 20, ...
struct OffGsRunGainSet {
    int pg1, pg2, vg2;
};
OffGsRunGainSet OffGsRunSetOfCall(const fake::Call& c) {
    return {static_cast<int>(c.Param(13)), static_cast<int>(c.Param(14)), static_cast<int>(c.Param(15))};
}
// A settling time that tells position, command and gain set apart.
double OffGsRunSettling(int position, int command, const OffGsRunGainSet& g) {
    return 1000.0 * position + 100.0 * command + g.pg1 + g.pg2 / 100.0 + g.vg2 / 10000.0;
}

class OffGsRunTest : public test::OfflineSimFixture {
protected:
    void SetUp() override {
        OfflineSimFixture::SetUp();
        fake::Install();
        folder = tempDir / "OffGS";
        fs::create_directories(folder);
        advgs::OffGsFolder = folder.string();
        state.OffGsHea = record;
        app::Hooks().processEvents = [] {};
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        OfflineSimFixture::TearDown();
    }

    // The searched parameters PG1, PG2, VG2 with the point counts given (0: not searched).
    void Search(std::int16_t positions, std::int16_t commands, int pg1, int pg2, int vg2) {
        std::vector<advgs::SearchParam> params;
        for (auto [abbrev, points] : {std::pair{"PG1", pg1}, {"PG2", pg2}, {"VG2", vg2}})
            if (points > 0) params.push_back(test::Searched(abbrev, points));
        const advgs::HeaData searched = test::SearchRecord(params, positions, commands);
        state.OffGsHea.SearchParams = searched.SearchParams;
        state.OffGsHea.SearchParamCount = searched.SearchParamCount;
        state.OffGsHea.PositionCount = positions;
        state.OffGsHea.CommandCount = commands;
    }
    // Answers each call with its settling time; `status` gives a library status per call (0
    // success), `delayMs` a time to take.
    void ScriptBySet(std::function<std::int32_t(int, int, const OffGsRunGainSet&)> status = nullptr,
                     std::function<int(const OffGsRunGainSet&)> delayMs = nullptr) {
        fake::Script([status, delayMs](const fake::Call& c) {
            const OffGsRunGainSet g = OffGsRunSetOfCall(c);
            if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(g)));
            fake::Answer a;
            a.status = status ? status(c.Position(), c.Command(), g) : 0;
            a.eval = {0, OffGsRunSettling(c.Position(), c.Command(), g), 10, 0, 0, 0, 0};
            return a;
        });
    }
    bool Run(int workers, bool files) {
        advgs::OfflineSimPool::SetWorkerCountOverride(workers);
        ResetShown();
        view.steps.clear();
        return advgs::ActOffGs(state, view, files, machines, motor, commands);
    }
    // Every file of the work folder with its bytes.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(folder)) {
            std::ifstream in(e.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            files[e.path().filename().string()] = bytes.str();
        }
        return files;
    }
    double Settling(int position, int command, int index) const {
        return state.OffGsResultTable.Cell(position, command).at(static_cast<std::size_t>(index)).SettlingTime.Dir1;
    }
    // The settling time gain set `index` of the record must give at (position, command).
    double Expected(int position, int command, int index) const {
        const advgs::GainGridDigits d = advgs::GainSetDigits(state.OffGsHea, index);
        OffGsRunGainSet g{60, 60, 720};  // the record's own values where a parameter is not searched
        for (std::size_t k = 0; k < d.size(); ++k) {
            const int v = std::stoi(advgs::GainValueText(state.OffGsHea, static_cast<int>(k), d[k]));
            const std::string& abbrev = state.OffGsHea.SearchParams[k].Row.Abbrev;
            (abbrev == "PG1" ? g.pg1 : abbrev == "PG2" ? g.pg2 : g.vg2) = v;
        }
        return OffGsRunSettling(position, command, g);
    }
    static std::string CellFile(int k, int l) { return "OffGSResult" + std::to_string(k) + "-" + std::to_string(l); }

    fs::path folder;
    advgs::WizardState state;
    OffGsRunRecordingView view;
};

TEST_F(OffGsRunTest, OneCellOfTwentyGainSetsFillsTheTableTheCellFileAndAGraphFileEach) {
    Search(1, 1, 5, 4, 0);
    ScriptBySet();
    const auto rowsBefore = state.OffGsHea.GainRows;

    ASSERT_TRUE(Run(4, true));

    EXPECT_EQ(fake::Calls().size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Settling(0, 0, i), Expected(0, 0, i)) << "result " << i;
    std::set<std::string> expected{CellFile(0, 0) + ".dat"};
    for (int i = 0; i < 20; ++i) expected.insert(CellFile(0, 0) + "-" + std::to_string(i) + ".gpf");
    std::set<std::string> names;
    for (const auto& [name, bytes] : Files()) names.insert(name);
    EXPECT_EQ(names, expected);
    // Per evaluation, the cell's end, and the last step of the whole run (100 percent).
    ASSERT_EQ(view.steps.size(), 22u);
    EXPECT_EQ(view.steps[19], Progress(19, 20, 0, 1, 0, 0));
    EXPECT_EQ(view.steps[20], Progress(20, 20, 0, 1, 0, 0));
    EXPECT_EQ(view.steps[21], Progress(20, 20, 1, 1, 0, 0));
    EXPECT_TRUE(Shown().empty());
    // The off-line record is never written: the gains went into the workers' copies only.
    for (std::size_t r = 0; r < rowsBefore.size(); ++r)
        EXPECT_EQ(state.OffGsHea.GainRows[r].Value, rowsBefore[r].Value);
}

// Four workers whose simulations finish out of order leave what one worker leaves: the same
// table, byte for byte the same files, the same progress steps and messages.
TEST_F(OffGsRunTest, AllCoresLeaveExactlyWhatOneWorkerLeaves) {
    Search(2, 2, 5, 5, 3);
    // Two warnings, so that the cell files are rewritten only after some evaluations.
    ScriptBySet([](int k, int l, const OffGsRunGainSet& g) { return k == 1 && l == 0 && g.pg1 == 20 ? 3 : 0; },
                [](const OffGsRunGainSet& g) { return (g.pg1 / 10 * 3 + g.vg2 / 10) % 4 == 0 ? 3 : 0; });
    ASSERT_TRUE(Run(1, true));
    const std::map<std::string, std::string> oneFiles = Files();
    const std::vector<Progress> oneSteps = view.steps;
    const std::vector<std::string> oneTexts = ShownTexts();
    advgs::GsResultTable oneTable = state.OffGsResultTable;
    for (const auto& e : fs::directory_iterator(folder)) fs::remove(e.path());

    ASSERT_TRUE(Run(4, true));

    EXPECT_EQ(Files(), oneFiles);
    EXPECT_EQ(oneFiles.size(), 4u + 4u * 75u);
    EXPECT_EQ(view.steps, oneSteps);
    EXPECT_EQ(ShownTexts(), oneTexts);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0421"});
    for (int k = 0; k <= 2; ++k)
        for (int l = 0; l <= 2; ++l)
            for (int i = 0; i < 75; ++i) {
                const advgs::GsResult& a = oneTable.Cell(k, l)[static_cast<std::size_t>(i)];
                const advgs::GsResult& b = state.OffGsResultTable.Cell(k, l)[static_cast<std::size_t>(i)];
                EXPECT_EQ(std::tie(a.SettlingTime.Dir1, a.Overshoot.Dir1, a.InPosBreak.Dir1, a.SimCheck1.Dir1),
                          std::tie(b.SettlingTime.Dir1, b.Overshoot.Dir1, b.InPosBreak.Dir1, b.SimCheck1.Dir1));
            }
    EXPECT_EQ(Settling(1, 1, 74), Expected(1, 1, 74));
}

TEST_F(OffGsRunTest, WithoutFilesNothingIsWrittenAndTheResultsStayInTheTable) {
    Search(2, 1, 3, 0, 0);
    ScriptBySet();
    ASSERT_TRUE(Run(4, false));
    EXPECT_TRUE(Files().empty());
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Settling(k, 0, i), Expected(k, 0, i));
}

// Warnings do not stop the run; only the last one is reported, once, after the run.
TEST_F(OffGsRunTest, TheLastWarningIsReportedOnceAfterTheRun) {
    struct Case {
        const char* name;
        std::map<int, std::int32_t> statusByPg1;  // library statuses
        const char* message;
        const char* detail;
    };
    const Case cases[] = {
        {"code 5, then 107", {{20, 3}, {40, 105}}, "0466", "105"},
        {"only code 5", {{30, 3}}, "0421", "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Search(1, 1, 5, 0, 0);
        const auto statuses = c.statusByPg1;
        ScriptBySet([statuses](int, int, const OffGsRunGainSet& g) {
            const auto it = statuses.find(g.pg1);
            return it == statuses.end() ? 0 : it->second;
        });
        EXPECT_TRUE(Run(4, true));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        ASSERT_EQ(ShownTexts().size(), 1u);
        EXPECT_TRUE(ShownTexts()[0].ends_with(c.detail)) << ShownTexts()[0];
    }
}

// The simulation of gain set 7 at position 1, command 0 fails: the run ends there with its one
// message; every result before it is kept, nothing after it, and no graph file of a simulation
// the workers had already run beyond it remains.
TEST_F(OffGsRunTest, AFailedSimulationEndsTheRunWithWhatCameBeforeIt) {
    Search(2, 2, 5, 4, 0);
    fake::Script([](const fake::Call& c) {
        const OffGsRunGainSet g = OffGsRunSetOfCall(c);
        if (c.Position() == 1 && c.Command() == 0 && g.pg1 == 30 && g.pg2 == 20) vb::RaiseVbError(vb::VbErrOverflow);
        fake::Answer a;
        a.eval = {0, OffGsRunSettling(c.Position(), c.Command(), g), 10, 0, 0, 0, 0};
        return a;
    });
    // PG1 changes fastest: gain set 7 is PG1 30 with PG2 20.
    ASSERT_EQ(Expected(1, 0, 7), OffGsRunSettling(1, 0, {30, 20, 720}));

    EXPECT_FALSE(Run(4, true));

    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Settling(0, 0, i), Expected(0, 0, i));
        EXPECT_EQ(Settling(0, 1, i), Expected(0, 1, i));
        EXPECT_EQ(Settling(1, 0, i), i < 7 ? Expected(1, 0, i) : -1.0) << i;
        EXPECT_EQ(Settling(1, 1, i), -1.0);
    }
    const auto files = Files();
    for (int i = 0; i < 20; ++i) {
        const std::string graph = CellFile(1, 0) + "-" + std::to_string(i) + ".gpf";
        EXPECT_EQ(files.count(graph), i < 7 ? 1u : 0u) << graph;
        EXPECT_EQ(files.count(CellFile(1, 1) + "-" + std::to_string(i) + ".gpf"), 0u);
    }
    EXPECT_EQ(files.count(CellFile(1, 1) + ".dat"), 0u);
    // The last progress step is that of the last evaluation kept.
    EXPECT_EQ(view.steps.back(), Progress(6, 20, 2, 4, 1, 0));
}

// A cancel at the fifth evaluation, the fifth a warning: the run ends after it; the cell's file
// holds the results up to the fourth (the last rewrite), its closing save is skipped, and the
// graph files of the simulations already run after it are gone.
TEST_F(OffGsRunTest, ACancelEndsTheRunAfterTheEvaluationInProgress) {
    Search(1, 1, 5, 4, 0);
    ScriptBySet([](int, int, const OffGsRunGainSet& g) { return g.pg1 == 50 && g.pg2 == 10 ? 3 : 0; });
    app::Hooks().processEvents = [this] {
        if (view.steps.size() == 5) state.OffGsCancelFlg = true;
    };

    EXPECT_FALSE(Run(4, true));

    EXPECT_EQ(view.steps.size(), 5u);
    // The fifth, a warning, is stored with the values of a simulation that stopped early.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Settling(0, 0, i), i < 4 ? Expected(0, 0, i) : -1.0) << i;
    const auto files = Files();
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(files.count(CellFile(0, 0) + "-" + std::to_string(i) + ".gpf"), i < 5 ? 1u : 0u) << i;
    advgs::GsResultTable expected = state.OffGsResultTable;
    expected.Cell(0, 0)[4] = advgs::GsResult{};
    const fs::path written = tempDir / "expected.dat";
    ASSERT_TRUE(advgs::SaveResultFile(state.OffGsHea, expected.Cell(0, 0), written.string()));
    std::ifstream in(written, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(files.at(CellFile(0, 0) + ".dat"), bytes.str());
    EXPECT_TRUE(Shown().empty());
}

// In an automatic run the combined run's flag decides, the off-line dialog's flag is not read.
TEST_F(OffGsRunTest, TheAutomaticRunReadsItsOwnCancelFlag) {
    struct Case {
        const char* name;
        bool autoRun, offGsFlag, autoFlag, completes;
    };
    const Case cases[] = {
        {"automatic, off-line flag set", true, true, false, true},
        {"automatic, combined flag set", true, false, true, false},
        {"by hand, combined flag set", false, false, true, true},
        {"by hand, off-line flag set", false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Search(1, 1, 3, 0, 0);
        ScriptBySet();
        state.OffGsHea.AutoRun = c.autoRun;
        state.OffGsCancelFlg = c.offGsFlag;
        state.AutoTuneCancelFlg = c.autoFlag;
        EXPECT_EQ(Run(2, false), c.completes);
        EXPECT_EQ(view.steps.size(), c.completes ? 5u : 1u);
    }
}

TEST_F(OffGsRunTest, MoreCellsThanTheSixteenBitCountHoldsAreRefusedBeforeAnySimulation) {
    Search(1, 1, 2, 0, 0);
    state.OffGsHea.PositionCount = 200;
    state.OffGsHea.CommandCount = 200;
    ScriptBySet();
    EXPECT_FALSE(Run(2, true));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(ShownTexts()[0].ends_with("6"));
    EXPECT_TRUE(fake::Calls().empty());
}

}  // namespace
}  // namespace twr
