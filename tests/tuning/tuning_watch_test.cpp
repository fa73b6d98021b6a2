// The tuning windows' watch over the amplifier's own vibration-suppression and filter tuning,
// against the simulated type-20 amplifier: the end seen at a tick, its message, the values read,
// and the monitor timer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/model_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "testrun/test_checks.h"
#include "tuning/tuning_controller.h"
#include "tuning_fixture.h"

namespace twr::tuning {
namespace {

using Timer = std::pair<bool, int>;

// Drives the watch tick by tick: a test sets the running flags, pokes state values into the
// amplifier and calls PollTuningEnd, then checks the message, the flags, the items read and the
// timer settings the host recorded. The time source is replaced by a counter that moves only when
// the code waits, so timeouts pass without real delay. The ready output is on at the start, and
// tests of the timeout switch it off before polling.
class TuningWatchTest : public TuningControllerTest {
protected:
    void SetUp() override {
        TuningControllerTest::SetUp();
        // Saved before it is replaced, because the new functions capture this fixture and must not
        // outlive it.
        savedClock = testrun::TimeOfDaySource();
        testrun::TimeOfDaySource() = {[this] { return seconds; },
                                      [this] {
                                          // Moves the clock half a second per wait, so a loop that
                                          // watches elapsed time comes to its end; a wait of 3
                                          // seconds takes six steps.
                                          seconds += 0.5;
                                          if (duringWait) duringWait();
                                      }};
        app::IsOnline = true;
        app::InputWaitTime = 2;
        app::LoadTestSignalBits();  // the ready output's bit
        ASSERT_EQ(control->SetReadyDelay(0), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);  // the ready output on
    }
    void TearDown() override {
        testrun::TimeOfDaySource() = savedClock;
        TuningControllerTest::TearDown();
    }

    TestHost host;
    double seconds = 1000;
    // Empty unless a test sets it; it then runs inside the wait, as a timer tick arriving at that
    // moment would.
    std::function<void()> duringWait;
    testrun::TimeOfDayClock savedClock;
};

TEST_F(TuningWatchTest, BothTuningsWatchedTheVibrationEndsFirst) {
    VibrationTuningRunning = FilterTuningRunning = true;
    // State 1 means the filter tuning is still running, and state 2 in item 30 below ends the
    // vibration tuning.
    Poke(29, u"0001");
    Poke(30, u"0002");
    Poke(32, u"42.4");
    // Empties the log, so the next call returns only what the poll reads.
    ItemsRead();
    ui.PushButton(1);
    ASSERT_TRUE(PollTuningEnd(host));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0280"});
    EXPECT_FALSE(VibrationTuningRunning);
    EXPECT_TRUE(FilterTuningRunning);
    EXPECT_EQ(host.timer, (std::vector<Timer>{{true, 100}}));
    // The order shows the steps of one tick: the vibration state, its four result values, then the
    // filter state.
    EXPECT_EQ(ItemsRead(), (std::vector<int>{30, 32, 33, 34, 35, 29}));
    EXPECT_EQ(app::TuningValue[32], "42.4");

    // The filter tuning still runs: nothing at this tick.
    ui.Clear();
    ASSERT_TRUE(PollTuningEnd(host));
    EXPECT_TRUE(Shown().empty());
    // Item 30 is no longer read, since its running flag was cleared when that tuning ended.
    EXPECT_EQ(ItemsRead(), std::vector<int>{29});

    // Stopped while the amplifier stays ready.
    Poke(29, u"0000");
    Poke(9, u"1200");
    ui.Clear();
    ui.PushButton(1);
    ASSERT_TRUE(PollTuningEnd(host));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0281"});
    EXPECT_FALSE(FilterTuningRunning);
    // With no tuning left to watch, the timer is switched off; after the first end it was set on
    // again for the filter tuning.
    EXPECT_EQ(host.timer.back(), (Timer{false, 0}));
    EXPECT_EQ(ItemsRead(), (std::vector<int>{29, 9, 26}));
    EXPECT_EQ(app::TuningValue[9], "1200");
}

TEST_F(TuningWatchTest, AStopIsReportedByTheReadyOutput) {
    struct Case {
        bool vibration;
        bool ready;
        const char* expected;
    };
    // With the ready output on, the message depends on the tuning; with it off, both give "9725".
    const Case cases[] = {{true, true, "0282"}, {false, true, "0281"}, {true, false, "9725"}, {false, false, "9725"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vibration ? "vibration " : "filter ") + (c.ready ? "ready" : "not ready"));
        ASSERT_EQ(control->SetServoOn(c.ready ? 1 : 0), S_OK);
        ui.Clear();
        ui.PushButton(1);
        (c.vibration ? VibrationTuningRunning : FilterTuningRunning) = true;
        Poke(c.vibration ? 30 : 29, u"0000");
        const double start = seconds;
        ASSERT_TRUE(PollTuningEnd(host));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.expected});
        // Without the output the watch waited the wait time and a second.
        EXPECT_EQ(seconds - start > app::InputWaitTime, !c.ready);
    }
}

TEST_F(TuningWatchTest, AManualOrOffChoiceMakesNoMessage) {
    // The states go straight into TuningValue, so the report is tested without a poll or a read
    // from the amplifier.
    app::TuningValue[30] = "0002";
    EXPECT_TRUE(ReportTuningEnd(true, false, 1));
    app::TuningValue[29] = "0000";
    EXPECT_TRUE(ReportTuningEnd(false, true, 2));
    app::TuningValue[29] = "0001";
    EXPECT_TRUE(ReportTuningEnd(false, false, 2));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(TuningWatchTest, TheStateIsTheLastCharacterOfAnyLength) {
    // Type 25 answers three characters: the third is the state.
    EXPECT_EQ(TuningStateDigit("012"), '2');
    EXPECT_EQ(TuningStateDigit("0101"), '1');
    // Blanks around the text are ignored, so the last character is the last one that isn't a
    // blank.
    EXPECT_EQ(TuningStateDigit(" 010 "), '0');
    // An empty text gives the null character, which equals no digit and so can't be taken for
    // state '0'.
    EXPECT_EQ(TuningStateDigit(""), '\0');
}

TEST_F(TuningWatchTest, TheTimerFollowsTheFlagsAndStaysAsItIsOffline) {
    SetTuningMonitorTimer(host);
    FilterTuningRunning = true;
    SetTuningMonitorTimer(host);
    app::IsOnline = false;
    SetTuningMonitorTimer(host);
    FilterTuningRunning = false;
    SetTuningMonitorTimer(host);
    // Four calls leave three entries, so one of the two offline calls sets nothing.
    EXPECT_EQ(host.timer, (std::vector<Timer>{{false, 0}, {true, 100}, {false, 0}}));
}

TEST_F(TuningWatchTest, ATickDueWhileTheLastOneWaitsIsSkipped) {
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    VibrationTuningRunning = true;
    Poke(30, u"0000");
    int inner = 0;
    // Calls the poll again from inside its own wait; the inner call must return true at once and
    // leave the work to the outer one.
    duringWait = [&] {
        ++inner;
        EXPECT_TRUE(PollTuningEnd(host));
    };
    ItemsRead();
    ui.PushButton(1);
    ASSERT_TRUE(PollTuningEnd(host));
    // Proves that the wait really ran; without it the test would pass with no nested tick at all.
    EXPECT_GT(inner, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9725"});
    // Item 30 appears once, so the nested ticks read nothing. The result values are read even
    // though the end was reported as "9725".
    EXPECT_EQ(ItemsRead(), (std::vector<int>{30, 32, 33, 34, 35}));
}

TEST_F(TuningWatchTest, AFailedReadEndsTheStep) {
    VibrationTuningRunning = true;
    Refuse(30);
    ui.PushButton(1);
    EXPECT_FALSE(PollTuningEnd(host));
    // The flag and the timer stay as they were, so a failed read doesn't count as the end of the
    // tuning.
    EXPECT_TRUE(VibrationTuningRunning);
    EXPECT_TRUE(host.timer.empty());
}

}  // namespace
}  // namespace twr::tuning
