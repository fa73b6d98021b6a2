// The positioning window's decisions without the window: the entry checks, the words a move
// sends, the controls by status and the repeat's patterns, dwell and count.
#include <gtest/gtest.h>

#include "app/start_tables.h"
#include "platform/text/decimal_symbol.h"
#include "support/twr_fixture.h"
#include "testrun/pos_operation.h"

namespace twr::testrun {
namespace {

class PosOperationTest : public test::TwrFixture {};

TEST_F(PosOperationTest, EntriesAreDigitsWithinTheirBound) {
    struct Case {
        const char* text;
        const char* message;
    };
    for (const Case c : {Case{"0", ""}, Case{"1000", ""}, Case{"1200", "0014"}, Case{"12.5", "0014"},
                         Case{"-5", "0014"}, Case{"", "0372"}, Case{"12a", "0014"}})
        EXPECT_EQ(PosEntryMessage(c.text, 1000), c.message) << c.text;
}

TEST_F(PosOperationTest, TheWordsOfAMove) {
    EXPECT_EQ(PosTravelText("4000"), "00000FA0");
    EXPECT_EQ(PosTravelText("0"), "00000000");
    EXPECT_EQ(PosTravelText("99999999"), "05F5E0FF");
    // Direction 1 with Option1(0) and no Z-phase; direction 0 with Option1(1) and the Z-phase.
    EXPECT_EQ(PosSettingsWord(true, false, 1), "0101");
    EXPECT_EQ(PosSettingsWord(false, true, 0), "0010");
    app::TestSignalBits = {0, 1, 4, 5, 2, 3, 0, 7, 0, 9, 0, 0};
    EXPECT_EQ(PosInputWord(false), 1 << 1);
    EXPECT_EQ(PosInputWord(true), (1 << 1) | (1 << 4) | (1 << 5));
}

TEST_F(PosOperationTest, ControlsFollowTheStatus) {
    struct Case {
        const char* status;
        bool repeat, pausedInDwell;
        bool known, directions, stop, resumeClear, entries;
        int text;
        bool cyan, dwell;
    };
    const Case cases[] = {
        {"0000", false, false, true, true, false, false, true, 53, false, false},
        {"0000", true, false, true, false, true, false, false, 58, true, true},
        {"0000", true, true, true, false, false, true, false, 52, false, false},
        {"0001", false, false, true, false, true, false, false, 51, true, false},
        {"0002", true, false, true, false, false, true, false, 52, false, false},
        {"0003", false, false, true, false, false, false, false, 53, false, false},
        {"9999", false, false, false, false, false, false, false, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.repeat ? " repeat" : "") + (c.pausedInDwell ? " held" : ""));
        const PosControlStates s = PosControlsFor(c.status, c.repeat, c.pausedInDwell);
        EXPECT_EQ(s.known, c.known);
        EXPECT_EQ(s.directions, c.directions);
        EXPECT_EQ(s.stop, c.stop);
        EXPECT_EQ(s.resumeClear, c.resumeClear);
        EXPECT_EQ(s.entries, c.entries);
        EXPECT_EQ(s.stateText, c.text);
        EXPECT_EQ(s.cyan, c.cyan);
        EXPECT_EQ(s.armDwell, c.dwell);
    }
    // The repeat entries follow the entries and the repeat option, the count also the endless one.
    const RepeatEntryStates on = RepeatEntriesFor(true, true, false);
    EXPECT_TRUE(on.pattern && on.dwell && on.endless && on.count);
    EXPECT_FALSE(RepeatEntriesFor(true, true, true).count);
    const RepeatEntryStates off = RepeatEntriesFor(true, false, false);
    EXPECT_FALSE(off.pattern || off.dwell || off.endless || off.count);
    EXPECT_FALSE(RepeatEntriesFor(false, true, false).dwell);
}

TEST_F(PosOperationTest, PatternsDwellAndCount) {
    for (int pattern = 0; pattern < 4; ++pattern) {
        EXPECT_EQ(PatternAllowed(pattern, 0), pattern < 2) << pattern;
        EXPECT_EQ(PatternAllowed(pattern, 1), pattern >= 2) << pattern;
    }
    EXPECT_EQ(NextRepeatDirection(0, 0), 1);
    EXPECT_EQ(NextRepeatDirection(2, 1), 0);
    EXPECT_EQ(NextRepeatDirection(1, 0), 0);
    EXPECT_EQ(NextRepeatDirection(3, 1), 1);
    EXPECT_EQ(WrapRepeatCount(9999), 9999);
    EXPECT_EQ(WrapRepeatCount(10000), 0);

    text::SetLocaleDecimalSymbol(",");
    struct Dwell {
        const char* text;
        const char* message;
        double value;
    };
    for (const Dwell d : {Dwell{"1,5", "", 1.5}, Dwell{"0", "", 0}, Dwell{"", "0014", 0}, Dwell{"abc", "0014", 0},
                          Dwell{"50,04", "", 50.0}, Dwell{"50,1", "0014", 50.1}, Dwell{"-0,1", "0014", -0.1}}) {
        SCOPED_TRACE(d.text);
        EXPECT_EQ(DwellEntryMessage(d.text, 0, 50), d.message);
        EXPECT_DOUBLE_EQ(DwellEntryValue(d.text), d.value);
    }
    EXPECT_EQ(DwellIntervalMs(1.5), 1500);
    EXPECT_EQ(DwellIntervalMs(0), 100);
    // A dwell timer that runs with the interval already is left to count on.
    EXPECT_FALSE(DwellNeedsArming(true, 1500, 1500));
    EXPECT_TRUE(DwellNeedsArming(false, 1500, 1500));
    EXPECT_TRUE(DwellNeedsArming(true, 1, 1500));
}

TEST_F(PosOperationTest, DefaultSpeedAndLinearTravel) {
    EXPECT_EQ(PosDefaultSpeed(20, 2), "10");
    EXPECT_EQ(PosDefaultSpeed(21, 2), "10");
    EXPECT_EQ(PosDefaultSpeed(22, 2), "200");
    EXPECT_EQ(PosDefaultSpeed(21, 3), "20");
    EXPECT_EQ(PosDefaultSpeed(21, 0), "200");
    EXPECT_EQ(LinearTravelTextIndex("0300"), 65);
    EXPECT_EQ(LinearTravelTextIndex(" 0000 "), 62);
    EXPECT_EQ(LinearTravelTextIndex("0600"), 68);
    EXPECT_EQ(LinearTravelTextIndex("0700"), 0);
    EXPECT_EQ(LinearTravelTextIndex("0"), 0);
}

}  // namespace
}  // namespace twr::testrun
