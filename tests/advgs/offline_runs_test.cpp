// The runs around the off-line grid search: the PG1 pre-search and the PG1 step-down check on a
// scripted stand-in of the simulation entry (what passes follows from the PG1 simulated), the
// pool's in-order hand-back with one and with several workers, and the channel and list choices.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <set>
#include <tuple>

#include "advgs/engine/offline_pool.h"
#include "advgs/engine/offline_runs.h"
#include "offline_sim_fixture.h"

namespace twr {
namespace {

using advgs::HeaData;
namespace fake = test::offsim_fake;

// The evaluation values of a point that passes and of one that fails.
fake::Answer OffRunsPass() { return fake::Answer{}; }
// Several values are bad at once, so a point given this answer fails whichever check is made
// first. The status keeps its passing default: the simulation ran and only its evaluation is poor.
fake::Answer OffRunsFail() {
    fake::Answer a;
    a.eval = {1, 500, 300, 0, 0, 2, 3};
    return a;
}

// Drives the runs on the records, machines, motor and commands of the base fixture. A test scripts
// what a simulated PG1 answers, calls PreSearch or StepDown, then reads the PG1 left in the
// record, the messages shown and the calls logged.
class OfflineRunsTest : public test::OfflineSimFixture {
protected:
    void SetUp() override {
        OfflineSimFixture::SetUp();
        fake::Install();
    }
    // Reads the gain row, which is where both runs leave their result. A record without a PG1 row
    // gives "?", so a comparison fails visibly instead of matching an empty text.
    std::string Pg1(const HeaData& r) const {
        for (const auto& row : r.GainRows)
            if (row.Abbrev == "PG1") return row.Value;
        return "?";
    }
    // Changes r in place. The result is -1 when the search ran to an end and 0 when a fault
    // stopped it, in which case PG1 keeps its old value.
    std::int16_t PreSearch(HeaData& r, double start) {
        return advgs::RunOfflineSearch(r, machines, motor, commands, start);
    }
    // The PG1 values simulated, in the order of first appearance.
    static std::vector<double> Pg1Ladder() {
        std::vector<double> seen;
        // Each ladder value is simulated once per position and command, so only neighbouring
        // repeats are dropped. A value that came back later would be listed twice and break the
        // comparison.
        for (const auto& c : fake::Calls())
            if (seen.empty() || seen.back() != c.Pg1()) seen.push_back(c.Pg1());
        return seen;
    }
    // A chosen gain set with PG1 searched over 20..100 in five points, candidate `candidate` chosen,
    // and the search record it came from.
    void StepDownRecords(HeaData& chosen, HeaData& search, int candidate, double lower = 20, double upper = 100,
                         std::int16_t points = 5, const std::string& range = "1-3000") {
        // The search record keeps the fixture's own PG1 gain row; only the chosen copy made
        // further down gets the value 40 and the range.
        search = record;
        advgs::SearchParam p;
        p.Row = Row("PG1", "40");
        p.Row.Range = range;
        p.LowerEnd = lower;
        p.UpperEnd = upper;
        p.PointCount = points;
        // The order is the identity, counted from 1, so result k - 1 stands for candidate k.
        for (std::int16_t k = 1; k <= points; ++k) p.SearchOrder.push_back(k);
        // All candidates hold the same text on purpose: a stepped value such as 30 can then only
        // come from the ends and the point count, not from this list.
        p.Candidates.assign(static_cast<std::size_t>(points), "40");
        search.SearchParams = {p};
        search.SearchParamCount = 1;
        chosen = search;
        for (auto& row : chosen.GainRows)
            if (row.Abbrev == "PG1") {
                row.Value = "40";
                row.Range = range;
            }
        // Results count from 0, and with a single searched parameter the result index is the
        // candidate index: candidate 3 is result 2.
        chosen.RecommendedResult = candidate - 1;
    }
    // Only the chosen record can change; the search record supplies the grid that the steps are
    // taken on.
    std::int16_t StepDown(HeaData& chosen, const HeaData& search) {
        return advgs::RunOfflineSearchAll(chosen, search, machines, motor, commands);
    }
};

// ---- the PG1 pre-search

TEST_F(OfflineRunsTest, ThePreSearchStopsAtTheStartOrAtTheFirstFailureAfterAPass) {
    // In each row the expected PG1 is the last value simulated divided by 1.8 and rounded: 100 /
    // 1.8 = 55.6 gives 56, 189 / 1.8 gives 105. Stopping at the start value therefore need not
    // give a ladder value.
    const struct {
        const char* what;
        // The start value takes the place of the first ladder value that is not below it: 100 is
        // simulated instead of 105, and 58 is simulated once, not twice.
        double start;
        std::function<fake::Answer(const fake::Call&)> script;
        std::string pg1;
        // The ladder is 10 x 1.8^k, rounded for use but not rounded from step to step: 1.8 x 58
        // would give 104, while 10 x 1.8^4 = 104.98 gives 105.
        std::vector<double> simulated;
    } cases[] = {
        {"every point passes up to 58: stops at the start value 100",
         100,
         [](const fake::Call& c) { return c.Pg1() <= 58 ? OffRunsPass() : OffRunsFail(); },
         "56",
         {10, 18, 32, 58, 100}},
        {"a start equal to a ladder value comes before it",
         58,
         [](const fake::Call&) { return OffRunsPass(); },
         "32",
         {10, 18, 32, 58}},
        {"the first failure after passes",
         500,
         [](const fake::Call& c) { return c.Pg1() < 189 ? OffRunsPass() : OffRunsFail(); },
         "105",
         {10, 18, 32, 58, 105, 189}},
        {"failures before any pass do not stop it",
         500,
         [](const fake::Call& c) { return c.Pg1() >= 32 && c.Pg1() < 189 ? OffRunsPass() : OffRunsFail(); },
         "105",
         {10, 18, 32, 58, 105, 189}},
        {"a failed simulation is a failing point",
         500,
         [](const fake::Call& c) {
             // A positive status counts as a point that did not pass. The run still ends with -1
             // and shows nothing, unlike the negative status of the next test.
             fake::Answer a;
             if (c.Pg1() >= 105) a.status = 105;
             return a;
         },
         "58",
         {10, 18, 32, 58, 105}},
        {"an overshoot of -1 fails",
         500,
         [](const fake::Call& c) {
             // One value is changed in an otherwise passing answer, so this check alone decides.
             // Index 2 is the overshoot, index 0 the in-position break and index 6 the simulation
             // check.
             fake::Answer a;
             if (c.Pg1() == 18) a.eval[2] = -1;
             return a;
         },
         "10",
         {10, 18}},
        {"an overshoot above the allowed one fails",
         500,
         [](const fake::Call& c) {
             fake::Answer a;
             if (c.Pg1() == 32) a.eval[2] = 101;
             return a;
         },
         "18",
         {10, 18, 32}},
        {"an in-position break of -1 fails",
         500,
         [](const fake::Call& c) {
             fake::Answer a;
             if (c.Pg1() == 18) a.eval[0] = -1;
             return a;
         },
         "10",
         {10, 18}},
        {"a simulation check above 0 fails",
         500,
         [](const fake::Call& c) {
             // A fraction is used so that a comparison on a value cut to a whole number would be
             // noticed.
             fake::Answer a;
             if (c.Pg1() == 58) a.eval[6] = 0.5;
             return a;
         },
         "32",
         {10, 18, 32, 58}},
        {"a start above the ladder is its last value: no PG1 0",
         2500,
         [](const fake::Call&) { return OffRunsPass(); },
         "1389",
         {10, 18, 32, 58, 105, 189, 340, 612, 1102, 1984, 2500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Installing again empties the call log; otherwise the ladder of the case before would
        // lead this one's.
        fake::Install();
        fake::Script(c.script);
        // Each case needs its own copy, because the search writes its PG1 into the record.
        HeaData r = record;
        EXPECT_EQ(PreSearch(r, c.start), -1);
        EXPECT_EQ(Pg1(r), c.pg1);
        EXPECT_EQ(Pg1Ladder(), c.simulated);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OfflineRunsTest, AFailingSimulationStopsThePreSearchWithItsMessage) {
    fake::Script([](const fake::Call& c) {
        fake::Answer a;
        // A negative status is a fault of the simulation itself, not a verdict on the point, and
        // ends the run.
        if (c.Pg1() == 32) a.status = -2;
        return a;
    });
    HeaData r = record;
    EXPECT_EQ(PreSearch(r, 500), 0);
    // 10 and 18 had already passed, yet the record keeps the 30 it came with: no partial result is
    // written.
    EXPECT_EQ(Pg1(r), "30");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0421"});
    EXPECT_TRUE(ShownTexts()[0].ends_with("-2"));
    // A command file the record names but the caller did not read is a run-time fault.
    ResetShown();
    // The script still answers -2 at 32, but 0421 is not shown again, so the run ends before it
    // gets that far.
    r.CommandCount = 3;
    EXPECT_EQ(PreSearch(r, 500), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

// ---- the pool

TEST_F(OfflineRunsTest, ThePreSearchGivesTheSameOutcomeWithOneAndWithFourWorkers) {
    using Point = std::tuple<double, int, int>;  // PG1, position, command
    // The calls are a multiset because workers may log them in any order, while a simulation made
    // twice must still count as two.
    struct Outcome {
        std::int16_t result;
        std::string pg1;
        std::vector<std::string> shown;
        std::multiset<Point> calls;
    };
    auto run = [&](int workers, std::function<fake::Answer(const fake::Call&)> script) {
        // The search takes no worker count of its own, so the override has to be set before it is
        // called.
        advgs::OfflineSimPool::SetWorkerCountOverride(workers);
        fake::Install();
        fake::Script(std::move(script));
        ResetShown();
        HeaData r = record;
        r.PositionCount = 3;
        r.CommandCount = 2;
        // Members in braces are evaluated from left to right, so the search has run before its PG1
        // and messages are read. Keep this order if the struct changes.
        Outcome o{PreSearch(r, 1000), Pg1(r), ShownTexts(), {}};
        for (const auto& c : fake::Calls()) o.calls.insert({c.Pg1(), c.Position(), c.Command()});
        return o;
    };
    // Position 2 of command 1 fails from 189 on, position 0 of command 0 is a failed simulation
    // at 58.
    auto mixed = [](const fake::Call& c) {
        fake::Answer a;
        if (c.Position() == 2 && c.Command() == 1 && c.Pg1() >= 189) a = OffRunsFail();
        if (c.Position() == 0 && c.Command() == 0 && c.Pg1() == 58) a.status = 7;
        return a;
    };
    // Two failing simulations at 105: only the first in the loop's order (commands outer) is
    // reported.
    auto twoStops = [](const fake::Call& c) {
        fake::Answer a;
        // With three positions and commands outermost, this is simulation 1 of the six and the
        // next one is simulation 3, so -5 must be reported even if a worker finishes -7 first.
        if (c.Pg1() == 105 && c.Position() == 1 && c.Command() == 0) a.status = -5;
        if (c.Pg1() == 105 && c.Position() == 0 && c.Command() == 1) a.status = -7;
        return a;
    };
    for (const auto& script : {std::function<fake::Answer(const fake::Call&)>(mixed),
                               std::function<fake::Answer(const fake::Call&)>(twoStops)}) {
        const Outcome one = run(1, script);
        const Outcome four = run(4, script);
        EXPECT_EQ(one.result, four.result);
        EXPECT_EQ(one.pg1, four.pg1);
        EXPECT_EQ(one.shown, four.shown);
        // Every ladder value's six simulations are made, one each, whatever the workers (up to
        // the value at which a failing simulation stops the run).
        std::set<double> values;
        for (const auto& [pg1, p, c] : one.calls) values.insert(pg1);
        for (double v : values)
            for (int p = 0; p < 3; ++p)
                for (int c = 0; c < 2; ++c) {
                    // How many of the six were started before the stop depends on the workers, so
                    // the value that stopped the run is not counted.
                    if (v == 105 && one.result == 0) continue;
                    EXPECT_EQ(one.calls.count({v, p, c}), 1u) << v << " " << p << " " << c;
                    EXPECT_EQ(four.calls.count({v, p, c}), 1u) << v << " " << p << " " << c;
                }
    }
    const Outcome mixedRun = run(4, mixed);
    EXPECT_EQ(mixedRun.result, -1);
    EXPECT_EQ(mixedRun.pg1, "105");
    const Outcome stopped = run(4, twoStops);
    EXPECT_EQ(stopped.result, 0);
    // Both simulations at 105 may have failed by then, but only one message may reach the user.
    ASSERT_EQ(stopped.shown.size(), 1u);
    EXPECT_TRUE(stopped.shown[0].ends_with("-5")) << stopped.shown[0];
}

TEST_F(OfflineRunsTest, APoolStoppedAtAJobRetiresTheJobsUpToItInOrder) {
    const auto shared = std::make_shared<const HeaData>(record);
    const advgs::CommandWaveform w = Waveform();
    for (int workers : {1, 4}) {
        SCOPED_TRACE(workers);
        fake::Install();
        // Here the worker count is given to the constructor, not through the override.
        advgs::OfflineSimPool pool(advgs::CurrentOfflineSimContext(), workers);
        EXPECT_EQ(pool.WorkerCount(), workers);
        std::vector<std::size_t> retired;
        std::vector<int> positions;
        // Run asks the first callback for job i and hands its outcome to the second, which returns
        // false to stop. It returns how many jobs were retired.
        const std::size_t count = pool.Run(
            40,
            [&](std::size_t i) {
                advgs::OfflineSimJob job;
                job.record = shared;
                // The job holds plain pointers to the machine, command and motor, so these must
                // outlive the run; only the record is shared by ownership.
                job.machine = &machines[i % 3];
                job.command = &w;
                job.motor = &motor;
                job.sampleStepMs = 0.5;
                return job;
            },
            [&](std::size_t i, advgs::OfflineSimOutcome& out) {
                retired.push_back(i);
                // A pool outcome reports success as -1, which is not the scale of the scripted
                // answers, where -1 is a fault. The -9 makes a failed job visible in the list.
                positions.push_back(out.status == -1 ? static_cast<int>(out.response.Traces.size()) : -9);
                return i < 5;
            });
        // Job 5 is the first for which the callback returns false, and it still counts: jobs 0 to
        // 5 make six.
        EXPECT_EQ(count, 6u);
        EXPECT_EQ(retired, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(positions, std::vector<int>(6, 3));
        // No more than the jobs in flight were handed out.
        EXPECT_LE(fake::Calls().size(), 6u + 3u * static_cast<std::size_t>(workers));
    }
    // Without a count given to a constructor the number comes from here; it must be at least 1 or
    // no job would run.
    EXPECT_GE(advgs::OfflineSimPool::WorkerCountToUse(), 1);
    advgs::OfflineSimPool::SetWorkerCountOverride(3);
    EXPECT_EQ(advgs::OfflineSimPool::WorkerCountToUse(), 3);
}

TEST_F(OfflineRunsTest, EvaluationsOnThePoolWriteEachItsGraphFileAndComeBackInOrder) {
    // Each result's settling time is its PG1, so that a result retired out of order shows.
    fake::Script([](const fake::Call& c) {
        fake::Answer a;
        a.eval[1] = c.Pg1();
        return a;
    });
    const advgs::CommandWaveform w = Waveform();
    advgs::OfflineSimPool pool(advgs::CurrentOfflineSimContext(), 4);
    const std::string cellFile = (workDir / "OffGSResult0-0.dat").string();
    std::vector<advgs::GsResult> cell(24);
    const std::size_t retired = pool.Run(
        cell.size(),
        [&](std::size_t i) {
            HeaData r = record;
            for (auto& row : r.GainRows)
                if (row.Abbrev == "PG1") row.Value = std::to_string(10 + i);
            advgs::OfflineSimJob job;
            // Every job owns a record with its own PG1, since the local copy ends with this
            // callback while the job may still be waiting for a worker.
            job.record = std::make_shared<const HeaData>(std::move(r));
            job.machine = &machines[0];
            job.command = &w;
            job.motor = &motor;
            job.sampleStepMs = 0.5;
            job.evaluate = true;
            job.result = cell[i];
            // All jobs share one cell file path, and the index tells their graph files apart:
            // index 7 writes OffGSResult0-0-7.gpf.
            job.resultIndex = static_cast<std::int32_t>(i);
            job.resultFilePath = cellFile;
            return job;
        },
        [&](std::size_t i, advgs::OfflineSimOutcome& out) {
            EXPECT_EQ(out.status, -1);
            EXPECT_TRUE(out.message.Empty());
            // The cell is filled only here, from the outcome handed back, and not by the workers.
            cell[i] = out.result;
            return true;
        });
    EXPECT_EQ(retired, cell.size());
    for (std::size_t i = 0; i < cell.size(); ++i) {
        EXPECT_EQ(cell[i].SettlingTime.Dir1, 10.0 + static_cast<double>(i)) << i;
        graph::GraphFileRecord read;
        const std::string graph = (workDir / ("OffGSResult0-0-" + std::to_string(i) + ".gpf")).string();
        ASSERT_EQ(graph::ReadGraphFile(graph, 0, read), graph::GraphFileReadResult::Read) << i;
        // The graph file carries the gains of its own job, so a mix-up between workers would show
        // as a PG1 other than 10 + i.
        EXPECT_EQ(read.tuning[5], std::to_string(10 + i));
    }
    EXPECT_TRUE(Shown().empty());
}

// ---- the step-down check

TEST_F(OfflineRunsTest, TheStepDownLowersPg1UntilBothChecksPass) {
    HeaData chosen, search;
    StepDownRecords(chosen, search, 3);
    // Fails at the first try, passes at the next.
    std::atomic<int> calls{0};
    fake::Script([&](const fake::Call&) { return calls++ == 0 ? OffRunsFail() : OffRunsPass(); });
    EXPECT_EQ(StepDown(chosen, search), -1);
    EXPECT_EQ(Pg1(chosen), "30");  // Round(20 x 5^(1/4))
    const auto made = fake::Calls();
    ASSERT_EQ(made.size(), 2u);
    // The work copy simulates each searched parameter at the upper end of its range rebuilt from
    // the chosen value: 1.8 x PG1.
    EXPECT_EQ(made[0].Pg1(), 72.0);
    EXPECT_EQ(made[1].Pg1(), 54.0);

    // Passing at once keeps PG1.
    fake::Install();
    // The records are built anew because the run above has lowered the chosen PG1 to 30.
    StepDownRecords(chosen, search, 3);
    EXPECT_EQ(StepDown(chosen, search), -1);
    EXPECT_EQ(Pg1(chosen), "40");
    EXPECT_EQ(fake::Calls().size(), 1u);
}

TEST_F(OfflineRunsTest, TheStepDownRefusesWhatItCannotStepAndKeepsTheChosenPg1) {
    HeaData chosen, search;
    // No chosen result; PG1 not searched.
    StepDownRecords(chosen, search, 3);
    chosen.RecommendedResult = -1;
    // Without a chosen result there is nothing to check and the run fails, but quietly and without
    // simulating.
    EXPECT_EQ(StepDown(chosen, search), 0);
    StepDownRecords(chosen, search, 3);
    chosen.SearchParams[0].Row.Abbrev = "VG2";
    // With PG1 not among the searched parameters there is no grid to step on, and that counts as
    // success.
    EXPECT_EQ(StepDown(chosen, search), -1);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(Shown().empty());

    fake::Script([](const fake::Call&) { return OffRunsFail(); });
    // A step that reaches "0".
    StepDownRecords(chosen, search, 3);
    // The steps go on below the lower end of 20. From candidate 3 the value is 20 x 5^(2/4), then
    // 5^(1/4) and so on; at 20 x 5^(-10/4) = 0.36 it rounds to 0 and the run gives up.
    EXPECT_EQ(StepDown(chosen, search), 0);
    EXPECT_EQ(Pg1(chosen), "0");
    EXPECT_TRUE(Shown().empty());
    // A PG1 grid of one point cannot step.
    StepDownRecords(chosen, search, 1, 20, 20, 1);
    // A step's exponent is divided by the point count less one, which is 0 here, so the run ends
    // in a run-time fault.
    EXPECT_EQ(StepDown(chosen, search), 0);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_TRUE(ShownTexts().back().ends_with("11")) << ShownTexts().back();
    // Never passing down to the last step: said so, and the chosen PG1 stays.
    ResetShown();
    // Equal ends make every step 20 again, so the value never reaches 0 and only the limit on the
    // steps ends the run.
    StepDownRecords(chosen, search, 2, 20, 20, 2, "1-3000.0000");
    // The log must start empty for the count of 1002 below, which is one check at the chosen PG1
    // and 1001 steps.
    fake::Install();
    fake::Script([](const fake::Call&) { return OffRunsFail(); });
    EXPECT_EQ(StepDown(chosen, search), 0);
    EXPECT_EQ(Pg1(chosen), "40");
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back(), "0452");
    EXPECT_EQ(fake::Calls().size(), 1002u);  // candidate 2: n from 1 down to -1000
    // A failing simulation ends it.
    ResetShown();
    StepDownRecords(chosen, search, 3);
    fake::Script([](const fake::Call&) {
        fake::Answer a;
        a.status = -1;
        return a;
    });
    EXPECT_EQ(StepDown(chosen, search), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0421"});
}

// ---- channels and lists

TEST_F(OfflineRunsTest, TheChannelChoicesFollowTheChannelTable) {
    // Builds one row of the channel table, whose columns have fixed widths; a changed width would
    // shift every column after it.
    auto channel = [](const std::string& code, const std::string& text, const std::string& name,
                      const std::string& unit) {
        return Field(code, 3) + Field(text, 34) + Field(name, 20) + Field(unit, 6) + Field("1", 6) + "\r\n";
    };
    WriteFile(dataDir / "ANAINF2OffGs.Dat",
              {channel("4", "Command speed", "CMD", "r/min"), channel("2", "Droop", "DROOP", "pulse"),
               channel("0", "Motor speed", "SPEED", "r/min"), channel("6", "Torque", "TRQ", "%"),
               channel("1", "Torque", "TORQUE", "%")});
    // Occupies code 1, one of the two rows whose text is Torque; the other, code 6, is still free.
    record.OffGsAnalogChannels[2].SignalCode = 1;
    std::string list;
    EXPECT_EQ(advgs::ListFreeAnalogChannels(record, list, "Command speed"), -1);
    // The list follows the order of the table, not of the codes. Droop is left out because channel
    // 1 of the record has its code, 2.
    EXPECT_EQ(list, "Command speed|Motor speed|Torque");

    EXPECT_EQ(advgs::AssignAnalogChannel(record, 2, "Torque"), -1);
    // Two rows match the text, and the later one, code 1, is expected with its own name and unit.
    EXPECT_EQ(record.OffGsAnalogChannels[2].SignalCode, 1);
    EXPECT_EQ(record.OffGsAnalogChannels[2].SignalName, "TORQUE");
    EXPECT_EQ(record.OffGsAnalogChannels[2].SignalText2, "%/Div");
    // A text that is not in the table is no error: the call succeeds and the channel keeps its
    // code and its name, still "Droop" and not the table's "DROOP".
    EXPECT_EQ(advgs::AssignAnalogChannel(record, 1, "Unknown"), -1);
    EXPECT_EQ(record.OffGsAnalogChannels[1].SignalCode, 2);
    EXPECT_EQ(record.OffGsAnalogChannels[1].SignalName, "Droop");
    EXPECT_TRUE(Shown().empty());

    std::filesystem::remove(dataDir / "ANAINF2OffGs.Dat");
    // Without the table file no list can be made, which is a failure and not an empty list.
    EXPECT_EQ(advgs::ListFreeAnalogChannels(record, list, ""), 0);
}

TEST_F(OfflineRunsTest, TheFirstListEntryStandsForAllPositionsOrCommands) {
    record.PositionCount = 3;
    record.CommandCount = 2;
    // Start values that no selection gives, so that an output left unwritten would show.
    std::int16_t position = -5, command = -5;
    EXPECT_EQ(advgs::GetSelectedPosCmd(0, 0, position, command, record), -1);
    // All is expressed as the count itself, one past the last index: 3 for positions 0 to 2, and 2
    // for commands 0 and 1.
    EXPECT_EQ(position, 3);
    EXPECT_EQ(command, 2);
    EXPECT_EQ(advgs::GetSelectedPosCmd(2, 2, position, command, record), -1);
    // Entry n of the list after the first is index n - 1, so entry 2 gives 1.
    EXPECT_EQ(position, 1);
    EXPECT_EQ(command, 1);
}

}  // namespace
}  // namespace twr
