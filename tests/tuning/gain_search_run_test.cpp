// The gain search run on the simulated amplifier: the words, the grid, the call sequence of each
// point, the passes, the states and the failures, the run stepped by the test.
#include <gtest/gtest.h>

#include <sstream>

#include <iostream>

#include "app/startup.h"
#include "comm/param_io.h"
#include "comm/raw_param_read.h"
#include "platform/text/decimal_symbol.h"
#include "project/gain_search_file.h"
#include "tuning/gain_evaluation.h"
#include "tuning/gain_search_run.h"
#include "tuning_fixture.h"

using namespace twr;
using namespace twr::tuning;
using project::GainSearchData;

namespace {

TEST(GainSearchWords, WordsGridAndReplies) {
    EXPECT_EQ(GainMoveWord(131072), "0C80");
    EXPECT_EQ(GainMoveWord(4194304), "FFFF");   // 102400: more than four digits hold
    EXPECT_EQ(GainMoveWord(20000000), "FFFF");  // R x 200 beyond 32 bits
    EXPECT_EQ(GainDwellWord(10), "0BB8");
    EXPECT_EQ(GainDwellWord(600), "0064");
    EXPECT_EQ(GainDwellWord(0), std::nullopt);
    const double pg1[] = {21, 26, 30, 35, 40};  // 25.75 rounded, 30.5 to the even neighbour
    const double vic[] = {40, 35.125, 30.25, 25.375, 20.5};
    for (int s = 0; s < 5; ++s) {
        EXPECT_EQ(GainGridValue(21, 40, 5, s, true), pg1[s]) << s;
        EXPECT_EQ(GainGridValue(40, 20.5, 5, s, false), vic[s]) << s;
    }
    EXPECT_EQ(GainGridValue(20.5, 40, 5, 0, true), 20.5);  // the low limit as it stands
    EXPECT_EQ(GainValueText(35), " 35");
    EXPECT_EQ(GainValueText(35.125), " 35.125");
    EXPECT_EQ(SignedHex32("FFFFFFFF"), -1);
    EXPECT_EQ(SignedHex32("0000FFFF"), 65535);
    EXPECT_EQ(SignedHex16("FFFF"), -1);
    EXPECT_EQ(SignedHex16("12G4"), std::nullopt);
    EXPECT_EQ(FourthHexDigit("000A"), 10);
}

class GainSearchRunTest : public TuningControllerTest {
protected:
    void SetUp() override {
        TuningControllerTest::SetUp();
        text::SetLocaleDecimalSymbol(".");
        project::ResetGainSearchData();
        ResetGainEvaluation();
        ReadEvalWeights();
        auto& d = GainSearchData;
        d.GridPoints = 5;
        d.AverageCount = 1;
        d.PG1Low = "21", d.PG1High = "40", d.PG2Low = "20", d.PG2High = "40";
        d.VG2Low = "100", d.VG2High = "300", d.VICLow = "40", d.VICHigh = "20.5";
        // Manual mode: the written gains drive the loops. The moves of the profile stand in for
        // the user's controller; 10 ms pass at every call.
        ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(20000, 1000, 20, 400), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        ASSERT_EQ(control->SetClock(1, 10.0), S_OK);
        TakeCallLog(*control.Get());
    }
    // Steps the run until it leaves Working (or `steps` steps), 10 ms a step.
    GainSearchRun::Outcome Drive(GainSearchRun& run, int steps = 200000) {
        for (int i = 0; i < steps; ++i) {
            now += 10;
            auto o = run.Step(now);
            if (o != GainSearchRun::Outcome::Working) return o;
        }
        return GainSearchRun::Outcome::Working;
    }
    std::int64_t now = 0;
};

// The calls of one point, from the call log: polls until idle, the four gains written as texts
// with ".", the arming with the guard word (masked), polls until measured, the five reads. Two
// passes of 5 x 5 measure 50 points, and the progress label starts again in pass 2.
TEST_F(GainSearchRunTest, CallSequenceOfEveryPointAndPasses) {
    GainSearchData.AverageCount = 2;
    GainSearchRun run;
    run.Start();
    std::vector<std::string> labels;
    GainSearchRun::Outcome o = GainSearchRun::Outcome::Working;
    for (int i = 0; i < 400000 && o == GainSearchRun::Outcome::Working; ++i) {
        now += 10;
        o = run.Step(now);
        if (labels.empty() || labels.back() != run.ProgressLabel()) labels.push_back(run.ProgressLabel());
    }
    ASSERT_EQ(o, GainSearchRun::Outcome::Completed);
    EXPECT_EQ(run.State(), kGainCompleted);
    EXPECT_EQ(run.Percent(), 100);
    ASSERT_GE(labels.size(), 51u);
    EXPECT_EQ(labels[1], "(1/25)");
    EXPECT_EQ(labels[25], "(25/25)");
    EXPECT_EQ(labels[26], "(1/25)");
    EXPECT_EQ(labels[50], "(25/25)");

    std::istringstream in(TakeCallLog(*control.Get()));
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Generic_CommandData", 0) == 0 || line.rfind("Parameter_SetData2(1, ", 0) == 0) {
            if (line.find(", -1, ") == std::string::npos) calls.push_back(line);
        }
    // The set-up, then per point: polls, four writes, the arming, polls, five reads.
    std::size_t at = 0;
    auto expect = [&](const std::string& call) {
        ASSERT_LT(at, calls.size()) << call;
        EXPECT_EQ(calls[at], call);
        ++at;
    };
    auto polls = [&] {
        const std::size_t from = at;
        while (at < calls.size() && calls[at] == "Generic_CommandData(\"2C\", \"00\", 0, \"\", 4)") ++at;
        EXPECT_GT(at, from);
    };
    expect("Generic_CommandData(\"AC\", \"01\", 4, \"0002\", 0)");
    expect("Generic_CommandData(\"AC\", \"02\", 4, \"1900\", 0)");  // R 262144 of the type-20 motor
    expect("Generic_CommandData(\"AC\", \"03\", 4, \"0594\", 0)");  // 30000 / 21
    const char* pg2[] = {" 20", " 25", " 30", " 35", " 40"};
    const char* vg2[] = {" 100", " 150", " 200", " 250", " 300"};
    const char* vic[] = {" 40", " 35.125", " 30.25", " 25.375", " 20.5"};
    const char* pg1[] = {" 21", " 26", " 30", " 35", " 40"};
    int armed = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                SCOPED_TRACE(testing::Message() << pass << " " << i << " " << j);
                polls();
                expect(std::string("Parameter_SetData2(1, 7, \"") + pg1[i] + "\")");
                expect(std::string("Parameter_SetData2(1, 8, \"") + pg2[j] + "\")");
                expect(std::string("Parameter_SetData2(1, 9, \"") + vg2[j] + "\")");
                expect(std::string("Parameter_SetData2(1, 10, \"") + vic[j] + "\")");
                expect("Generic_CommandData(\"AC\", \"00\", 4, \"****\", 0)");
                ++armed;
                polls();
                for (const char* n : {"10", "11", "12", "13", "14"})
                    expect(std::string("Generic_CommandData(\"2C\", \"") + n + "\", 0, \"\", " +
                           (std::string(n) == "10" || std::string(n) == "14" ? "8" : "4") + ")");
                if (HasFatalFailure()) return;
            }
    expect("Generic_CommandData(\"AC\", \"00\", 4, \"0000\", 0)");
    EXPECT_EQ(at, calls.size());
    EXPECT_EQ(armed, 50);
    // The records hold what was written; VIC was stored rounded to the parameter's step.
    EXPECT_EQ(GainSearchData.PG1Points[2 + 24], 40);
    EXPECT_EQ(GainSearchData.VICPoints[2 + 1], 35.125);
    LONG type = 0;
    std::string held;
    ASSERT_EQ(comm::ReadParameter("1", "10", type, held), -1);
    EXPECT_EQ(held, "20.5");
    // The maps were evaluated from measured moves: settling times differ over the grid.
    double lo = 1e9, hi = -1e9;
    for (int k = 0; k < 25; ++k) {
        lo = std::min(lo, GainSearchData.SettleMap[static_cast<std::size_t>(2 + k)]);
        hi = std::max(hi, GainSearchData.SettleMap[static_cast<std::size_t>(2 + k)]);
    }
    EXPECT_GT(lo, 0);
    EXPECT_GT(hi, lo);
}

// Pause, Resume and Stop, one table of presses in the states they act in.
TEST_F(GainSearchRunTest, PauseResumeStop) {
    GainSearchRun run;
    run.Start();
    while (run.State() != kGainRunning) ASSERT_EQ(run.Step(now += 10), GainSearchRun::Outcome::Working);
    EXPECT_TRUE(run.PauseOrResume());
    EXPECT_EQ(run.State(), kGainPaused);
    // Paused: no call at all, and Stop does nothing.
    TakeCallLog(*control.Get());
    for (int i = 0; i < 50; ++i) EXPECT_EQ(run.Step(now += 10), GainSearchRun::Outcome::Working);
    EXPECT_EQ(run.Stop(), std::nullopt);
    EXPECT_EQ(TakeCallLog(*control.Get()), "");
    EXPECT_TRUE(run.PauseOrResume());
    EXPECT_EQ(run.State(), kGainRunning);
    for (int i = 0; i < 200; ++i) run.Step(now += 10);
    EXPECT_EQ(run.Stop(), -1);
    EXPECT_EQ(run.State(), kGainStopped);
    EXPECT_NE(TakeCallLog(*control.Get()).find("Generic_CommandData(\"AC\", \"00\", 4, \"0000\", 0)"),
              std::string::npos);
    EXPECT_EQ(run.Step(now += 10), GainSearchRun::Outcome::Stopped);
    EXPECT_EQ(TakeCallLog(*control.Get()), "");
    // A new Run starts again from the set-up.
    run.Start();
    EXPECT_EQ(run.Step(now += 10), GainSearchRun::Outcome::Working);
    EXPECT_NE(TakeCallLog(*control.Get()).find("Generic_CommandData(\"AC\", \"01\", 4, \"0002\", 0)"),
              std::string::npos);
    EXPECT_FALSE(run.PauseOrResume());  // not running yet
}

// Failures: a set-up answered with a warning, the link dropped mid-run, a failing evaluation.
TEST_F(GainSearchRunTest, Failures) {
    {
        ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", 0x1234), S_OK);
        ui.PushButton(1);  // the checker's warning
        GainSearchRun run;
        run.Start();
        EXPECT_EQ(Drive(run), GainSearchRun::Outcome::SetupRefused);
        EXPECT_EQ(run.State(), kGainReady);
        ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", 0), S_OK);
    }
    {
        GainSearchRun run;
        run.Start();
        for (int i = 0; i < 300; ++i) ASSERT_EQ(run.Step(now += 10), GainSearchRun::Outcome::Working);
        TakeCallLog(*control.Get());
        ASSERT_EQ(control->DropLink(), S_OK);
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
        EXPECT_EQ(Drive(run), GainSearchRun::Outcome::Failed);
        EXPECT_EQ(TakeCallLog(*control.Get()).find("\"0000\""), std::string::npos);
        EXPECT_FALSE(app::IsOnline);
    }
}

TEST_F(GainSearchRunTest, FailingEvaluationFailsTheRun) {
    GainSearchRun run;
    int passes = 0;
    run.evaluate = [&](int, std::int32_t, double) { return ++passes > 1; };
    run.Start();
    EXPECT_EQ(Drive(run), GainSearchRun::Outcome::Failed);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(run.State(), kGainStopped);
}

// While it waits for an idle status the run polls at most once per 10 ms of simulated time.
TEST_F(GainSearchRunTest, PollsAtMostEveryTenMilliseconds) {
    ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);  // no move: the measurement stays armed
    GainSearchRun run;
    run.Start();
    for (int i = 0; i < 3000; ++i) ASSERT_EQ(run.Step(now += 1), GainSearchRun::Outcome::Working);
    const std::string log = TakeCallLog(*control.Get());
    std::size_t polls = 0;
    for (std::size_t p = log.find("\"2C\", \"00\""); p != std::string::npos; p = log.find("\"2C\", \"00\"", p + 1))
        ++polls;
    EXPECT_GT(polls, 100u);
    EXPECT_LE(polls, 3000u / 10 + 1);
    // It stays armed: one point, written and armed once.
    EXPECT_EQ(log.find("\"****\""), log.rfind("\"****\""));
}

}  // namespace
