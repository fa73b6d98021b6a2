// The JOG window's decisions without the window: the entry check, the controls by status and the
// link flag of the window's unit.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/start_state.h"
#include "support/twr_fixture.h"
#include "testrun/jog_operation.h"

namespace twr::testrun {
namespace {

// Tests three decision functions that need no window: the check of an entry text, the control
// states for a status, and the link slot taken from the global start mode and amplifier settings.
// Each test walks a table of cases and compares the result with the expected values in the row.
class JogOperationTest : public test::TwrFixture {};

TEST_F(JogOperationTest, AnEntryIsDigitsWithinItsBound) {
    struct Case {
        const char* text;
        bool out;
    };
    // The bound itself passes and 1001 fails. Leading zeros carry no weight, so "00001000" counts
    // as 1000, and a number too large for 32 bits must still be reported as out of range.
    for (const Case c : {Case{"0", false}, Case{"1000", false}, Case{"1001", true}, Case{"", true}, Case{"12a", true},
                         Case{"-5", true}, Case{" 5", true}, Case{"00001000", false}, Case{"99999999999", true}})
        EXPECT_EQ(JogEntryOutOfRange(c.text, 1000), c.out) << c.text;
}

TEST_F(JogOperationTest, ControlsFollowTheStatus) {
    struct Case {
        const char* status;
        bool hold;
        std::optional<bool> directions;
        bool stop, entries;
    };
    // The hold flag matters for "0001" alone: with hold the directions get no state at all, with
    // click they are disabled.
    const Case cases[] = {
        {"0000", true, true, false, true},         {"0000", false, true, false, true},
        {"0001", true, std::nullopt, true, false}, {"0001", false, false, true, false},
        {"0003", true, false, false, false},       {"9999", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + (c.hold ? " hold" : " click"));
        const JogControlStates s = JogControlsFor(c.status, c.hold);
        EXPECT_EQ(s.directions, c.directions);
        EXPECT_EQ(s.stop, c.stop);
        EXPECT_EQ(s.entries, c.entries);
    }
}

TEST_F(JogOperationTest, EachUnitHasItsLinkFlag) {
    struct Case {
        std::int16_t hostMode, type, subKind;
        int slot;
    };
    // Mode 0 gives slot 0 whatever the type. In modes 1 and 2 the type and sub-kind decide, and
    // type 20 has no slot (-1).
    const Case cases[] = {{0, 20, 0, 0}, {0, 21, 3, 0}, {1, 21, 0, 0}, {2, 21, 1, 2},  {1, 21, 2, 3},
                          {1, 21, 3, 5}, {2, 22, 0, 1}, {1, 24, 0, 4}, {1, 20, 0, -1}, {3, 21, 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hostMode << " " << c.type << "/" << c.subKind);
        app::HostStartMode = c.hostMode;
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        EXPECT_EQ(TestWindowLinkSlot(), c.slot);
    }
}

}  // namespace
}  // namespace twr::testrun
