// The one builder of the channel and trigger code texts: the codes of analog and digital signals,
// the trigger's position, edge and level digits, the switch-offs of signals without a name, the
// multi-axis readiness rules and the per-axis tables.
#include <gtest/gtest.h>

#include "app/selection_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/selection_codes.h"
#include "graph/signal_tables.h"
#include "platform/text/decimal_symbol.h"

using namespace twr;
using namespace twr::graph;

namespace {

class SelectionCodesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphState();
        app::SpecialSetActive = false;  // another test may leave special data sets on
        text::SetLocaleDecimalSymbol(".");
        GraphUiText[14] = "Ax";
        // A sparse analog table: entries 3 (number 20), 0 (number 17) and 1; entry 7 has no caption.
        Ana(StandardSignals, 0, "Speed", "Motor speed", 17, 0.5f);
        Ana(StandardSignals, 1, "Torque", "Torque", 18, 3.0f);
        Ana(StandardSignals, 3, "Droop", "Droop pulses", 20, 2.0f);
        Ana(StandardSignals, 7, "Hidden", "", 24, 1.0f);
        Ana(StandardSignals, 9, "NoFactor", "No factor", 30, 0.0f);
        // A digital map with blank records: list 1 entry 1 sits at position "0A".
        StandardSignals.dig1[0] = {"RD", "00", "00"};
        StandardSignals.dig1[1] = {"INP", "01", "0A"};
        StandardSignals.dig1[2] = {"", "", ""};
        StandardSignals.dig2[0] = {"ZSP", "20", "05"};
        g.SetAChSel(0, -1);
        g.SetAChSel(1, -1);
        g.SetAChSel(2, -1);
        for (int d = 0; d < 4; ++d) g.SetDChSel(d, -1);
        g.SetTrigSrc(-1);
        for (int c = 0; c < 3; ++c) AnaChAxis[static_cast<std::size_t>(c)] = -1;
        for (int c = 0; c < 4; ++c) DigChAxis[static_cast<std::size_t>(c)] = -1;
        TrigAxis = {-1, 0, 0, 0};
    }
    void TearDown() override {
        ResetGraphState();
        text::ResetDecimalSymbolState();
    }
    static void Ana(SignalTableSet& set, int i, const char* name, const char* caption, std::int16_t number,
                    float factor) {
        AnaSigEntry& e = set.ana[static_cast<std::size_t>(i)];
        e.name = name;
        e.caption = caption;
        e.number = number;
        e.unit = "r/min";
        e.levelFactor = factor;
    }
    clsGraph2 g;
};

TEST_F(SelectionCodesTest, ChannelCodesAsOneTable) {
    struct Case {
        std::array<std::int16_t, 3> ana;
        std::array<std::int16_t, 4> dig;
        const char* text;
        bool waveOK;
        std::array<std::int16_t, 3> anaAfter;
        std::int16_t numChMode;
    };
    const Case cases[] = {
        // nothing chosen: fourteen F, not ready
        {{-1, -1, -1}, {-1, -1, -1, -1}, "FFFFFFFFFFFFFF", false, {-1, -1, -1}, 0},
        // list-2 position 05 -> 85; analog number 20 -> 03, 17 -> 00
        {{3, 0, -1}, {1000, -1, -1, -1}, "85FFFFFF0300FF", true, {3, 0, -1}, 0},
        // a digital signal after blank records: its position text, never its code text
        {{-1, -1, -1}, {1, -1, -1, -1}, "0AFFFFFFFFFFFF", true, {-1, -1, -1}, 0},
        // CH3 on a signal without caption goes off while the mode becomes three channels
        {{-1, -1, 7}, {-1, -1, -1, -1}, "FFFFFFFFFFFFFF", false, {-1, -1, -1}, 1},
        // CH1 and CH2 without caption fall back to codes 0 and 1
        {{7, 7, 3}, {-1, -1, -1, -1}, "FFFFFFFF000103", true, {0, 1, 3}, 1},
        // a digital entry without position text goes off
        {{-1, -1, -1}, {2, -1, -1, -1}, "FFFFFFFFFFFFFF", false, {-1, -1, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        for (int i = 0; i < 3; ++i) g.SetAChSel(i, c.ana[static_cast<std::size_t>(i)]);
        for (int i = 0; i < 4; ++i) g.SetDChSel(i, c.dig[static_cast<std::size_t>(i)]);
        g.SetNumChMode(0);
        const WaveCommand w = BuildWaveCommand(g);
        EXPECT_EQ(w.text, c.text);
        EXPECT_EQ(w.waveOK, c.waveOK);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(g.AChSel(i), c.anaAfter[static_cast<std::size_t>(i)]) << i;
        EXPECT_EQ(g.NumChMode(), c.numChMode);
    }
    EXPECT_EQ(g.DChSel(0), -1);  // the last case switched it off
}

TEST_F(SelectionCodesTest, TriggerCodesAsOneTable) {
    struct Case {
        std::int16_t src, pos;
        bool up;
        double level;
        const char* text;
        const char* levelText;
        int picture;
    };
    const Case cases[] = {
        {-1, 50, true, 0, "00FF", "", -1},   {1001, 50, true, 0, "400A", "", 0}, {1001, 50, false, 0, "410A", "", 2},
        {2000, 50, false, 0, "4185", "", 2}, {2000, 90, true, 0, "8085", "", 0}, {0, 10, true, 12.5, "0000", "25", 0},
        {1, 50, true, 100, "4001", "33", 0}, {0, 50, true, 1.5, "4000", "3", 0}, {3, 50, true, 3, "4003", "2", 0},
        {7, 50, true, 0, "00FF", "", -1},     // no caption: off
        {1002, 50, true, 0, "00FF", "", -1},  // no name: off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        g.SetTrigSrc(c.src);
        g.SetTrigPos(c.pos);
        g.SetTrigUp(c.up);
        g.SetTrigLevVal(c.level);
        const TriggerCommand t = BuildTriggerCommand(g);
        EXPECT_EQ(t.text, c.text);
        EXPECT_EQ(t.levelText, c.levelText);
        EXPECT_EQ(t.edgePicture, c.picture);
        EXPECT_TRUE(t.trigOK);
    }
}

TEST_F(SelectionCodesTest, LevelRoundingFollowsTheWrittenDecimals) {
    EXPECT_EQ(TriggerLevelInAmplifierUnits(12.5, 0.5f), "25");
    EXPECT_EQ(TriggerLevelInAmplifierUnits(3, 2.0f), "2");  // 1.5 to the even neighbour
    EXPECT_EQ(TriggerLevelInAmplifierUnits(5, 2.0f), "2");  // 2.5 to the even neighbour
    EXPECT_EQ(TriggerLevelInAmplifierUnits(-3, 2.0f), "-2");
    EXPECT_EQ(TriggerLevelInAmplifierUnits(0.25, 0.5f), "0.5");
    text::SetLocaleDecimalSymbol(",");
    EXPECT_EQ(TriggerLevelInAmplifierUnits(12.5, 0.5f), "25");
    EXPECT_EQ(TriggerLevelInAmplifierUnits(1, 0.0f), "");
}

// A level factor of 0 leaves the trigger unapplied instead of sending an infinite level.
TEST_F(SelectionCodesTest, LevelFactorZeroLeavesTheTriggerUnapplied) {
    g.SetTrigSrc(9);
    g.SetTrigPos(50);
    g.SetTrigLevVal(10);
    const TriggerCommand t = BuildTriggerCommand(g);
    EXPECT_TRUE(t.levelFactorZero);
    EXPECT_FALSE(t.trigOK);
    EXPECT_EQ(t.levelText, "");
}

TEST_F(SelectionCodesTest, MultiAxisReadinessAndEachChannelsOwnTable) {
    GraphMltMode = 1;
    // Axis 2 is a type-22 axis whose table numbers the same code differently.
    Ana(AxisKindSignals[4], 3, "Droop", "Droop pulses", 40, 1.0f);
    AxisKindSignals[4].dig1[1] = {"INP", "01", "03"};
    g.SetAChSel(0, 3);
    g.SetAChSel(1, 3);
    g.SetDChSel(0, 1);
    AnaChAxis = {1, 2, -1, 0, 1, 0, 20, 22, 0, 3, 3, -1, 0, 0, 0};
    DigChAxis[0] = 2;
    DigChAxis[8] = 22;
    WaveCommand w = BuildWaveCommand(g);
    EXPECT_EQ(w.text, "03FFFFFF0317FF");  // CH1 on axis 1 (standard, 20), CH2 on axis 2 (type 22, 40)
    EXPECT_TRUE(w.waveOK);
    AnaChAxis[1] = -1;  // CH2 without an axis
    w = BuildWaveCommand(g);
    EXPECT_FALSE(w.waveOK);

    g.SetTrigSrc(1001);
    g.SetTrigPos(50);
    g.SetTrigUp(true);
    TrigAxis = {-1, 0, 0, 0};
    EXPECT_FALSE(BuildTriggerCommand(g).trigOK);
    TrigAxis = {2, 1, 22, 0};
    const TriggerCommand t = BuildTriggerCommand(g);
    EXPECT_TRUE(t.trigOK);
    EXPECT_EQ(t.text, "4003");
}

TEST_F(SelectionCodesTest, TabListsAndAxisLabels) {
    EXPECT_EQ(SplitTabList("1\t2\t\t5\t"), (std::vector<std::string>{"1", "2", "", "5"}));
    EXPECT_EQ(SplitTabList("1\t2"), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(SplitTabList("").empty());
    EXPECT_EQ(AxisLabelText(-1, "---"), "---");
    EXPECT_EQ(AxisLabelText(3, "---"), "Ax3");
}

}  // namespace
