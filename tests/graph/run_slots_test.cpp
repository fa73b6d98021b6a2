// The axes of a recording over several axes: the type-24 axis-pair rule, the slots (channel axes
// in channel order, the trigger axis last, duplicates once) and each axis's code digits.
#include "graph/run_slots.h"

#include <gtest/gtest.h>

#include <map>

#include "graph/graph_state.h"

namespace twr::graph {
namespace {

class RunSlotsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphState();
        AnaChAxis.fill(-1);
        DigChAxis.fill(-1);
        TrigAxis = {-1, 0, 0, 0};
        settings = InitialGraphSetRecord();
    }
    void TearDown() override { ResetGraphState(); }
    void Analog(int ch, std::int16_t axis, std::int16_t type, std::int16_t signal = 0) {
        const auto c = static_cast<std::size_t>(ch);
        AnaChAxis[c] = axis;
        AnaChAxis[c + 6] = type;
        AnaChAxis[c + 9] = signal;
        settings.aChAxis[c] = std::to_string(axis);
    }
    void Digital(int ch, std::int16_t axis, std::int16_t type, std::int16_t selection = 3) {
        const auto c = static_cast<std::size_t>(ch);
        DigChAxis[c] = axis;
        DigChAxis[c + 8] = type;
        settings.dChSel[c] = selection;
        settings.dChAxis[c] = std::to_string(axis);
    }
    // The axis list: axis -> (type, unit).
    AxisEntryLookup List(std::map<std::int16_t, std::pair<std::int16_t, std::int16_t>> entries) {
        return [entries](std::int16_t axis) {
            AxisEntryInfo e;
            int position = 0;
            for (const auto& [a, tu] : entries) {
                if (a == axis) {
                    e = {true, static_cast<std::int16_t>(position), tu.first, tu.second};
                    break;
                }
                ++position;
            }
            return e;
        };
    }
    GraphSetRecord settings;
};

TEST_F(RunSlotsTest, AxisPairRule) {
    struct Case {
        const char* name;
        std::int16_t trigger, channelAxis, channelType;
        bool digital, violated;
    };
    const Case cases[] = {
        {"trigger 3, channel on 4", 3, 4, 24, false, true},
        {"trigger 4, channel on 3", 4, 3, 24, false, true},
        {"trigger 0 as 32, channel on 31", 0, 31, 24, false, true},
        {"trigger 31, channel on 0 as 32", 31, 0, 24, true, true},
        {"trigger 5, channel on 4", 5, 4, 24, false, false},
        {"trigger 3, channel on 3", 3, 3, 24, false, false},
        {"partner of another type", 3, 4, 20, false, false},
        {"digital on the partner", 1, 2, 24, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        TrigAxis = {c.trigger, 0, 24, 0};
        if (c.digital)
            Digital(2, c.channelAxis, c.channelType);
        else
            Analog(1, c.channelAxis, c.channelType, -1);  // the signal does not matter
        EXPECT_EQ(AxisPairRuleViolated(), c.violated);
    }
}

// Channel axes fill slots 0-6 in channel order, each axis once; the trigger axis is slot 7; a
// channel without axis or signal gets none; types and units come from the axis list.
TEST_F(RunSlotsTest, Slots) {
    Analog(0, 2, 0);
    Analog(1, 7, 0);
    Analog(2, 2, 0);       // same axis as CH1: one slot
    Digital(0, 5, 0);      // on the trigger axis
    Digital(1, 9, 0, -1);  // no selection: no slot
    Digital(2, -1, 0);     // no axis: no slot
    Digital(3, 4, 0);
    TrigAxis = {5, 2, 0, 0};
    RunSlots s;
    BuildRunSlots(s, true, settings, List({{2, {20, 0}}, {4, {22, 0}}, {5, {21, 3}}, {7, {21, 1}}}));
    EXPECT_EQ(s.axis, (std::array<std::int16_t, 8>{2, 7, 4, -1, -1, -1, -1, 5}));
    EXPECT_EQ(s.type, (std::array<std::int16_t, 8>{20, 21, 22, -1, -1, -1, -1, 21}));
    EXPECT_TRUE(s.channelOnTrigger);
    EXPECT_FALSE(s.triggerDefaulted);
    EXPECT_EQ(TrigAxis[3], 3);
    EXPECT_EQ(AnaChAxis[13], 1);  // CH2's unit from axis 7's entry

    // No trigger axis: analog channel 1's is taken and marked, and put back afterwards.
    TrigAxis = {-1, 0, 0, 0};
    Digital(0, 9, 0);
    BuildRunSlots(s, true, settings, List({{2, {20, 0}}, {7, {21, 1}}}));
    EXPECT_TRUE(s.triggerDefaulted);
    EXPECT_EQ(s.axis[kTriggerSlot], 2);
    EXPECT_EQ(s.type[kTriggerSlot], 20);
    EXPECT_EQ(s.axis[0], 7);
    EXPECT_TRUE(s.channelOnTrigger);
    ClearDefaultedTrigger();
    EXPECT_EQ(TrigAxis[0], -1);

    // Slots kept from before (type 13 outside multi-axis mode, 0 free).
    RunSlots kept;
    kept.axis.fill(0);
    kept.type.fill(0);
    SetUp();
    Analog(0, 3, 13);
    TrigAxis = {3, 0, 13, 0};
    Analog(1, 5, 13);
    BuildRunSlots(kept, false, settings, List({}));
    EXPECT_EQ(kept.axis, (std::array<std::int16_t, 8>{5, 0, 0, 0, 0, 0, 0, 3}));
}

// Each axis's 14 digits: digital channels, then analog, "FF" for other axes and missing digits.
TEST_F(RunSlotsTest, AxisCodeText) {
    Analog(0, 2, 0);
    Analog(1, 7, 0);
    settings.aChAxis[2] = "-1";
    Digital(0, 7, 0);
    Digital(1, 2, 0);
    settings.dChAxis[2] = settings.dChAxis[3] = "-1";
    const std::string wave = "0A0BFFFF000102";
    EXPECT_EQ(AxisCodeText(wave, settings, 2), "FF0BFFFF00FFFF");
    EXPECT_EQ(AxisCodeText(wave, settings, 7), "0AFFFFFFFF01FF");
    EXPECT_EQ(AxisCodeText(wave, settings, 3), "FFFFFFFFFFFFFF");
    EXPECT_EQ(AxisCodeText("0A0BFFFF0001", settings, 7), "0AFFFFFFFF01FF");
    EXPECT_EQ(AxisCodeText("0A0BFFFF0001", settings, 2).size(), 14u);
}

}  // namespace
}  // namespace twr::graph
