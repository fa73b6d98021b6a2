// The channel dialog's signal lists (which entries, which one shows), the trigger level check and
// the offset boxes, on small hand-made tables: a complete one, a sparse analog table and a digital
// map with blank records.
#include <gtest/gtest.h>

#include "app/selection_state.h"
#include "graph/channel_lists.h"
#include "graph/graph_state.h"
#include "graph/offset_entry.h"
#include "graph/signal_tables.h"
#include "platform/text/decimal_symbol.h"

using namespace twr;
using namespace twr::graph;

namespace {

class ChannelListsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGraphState();
        app::SpecialSetActive = false;  // another test may leave special data sets on
        text::SetLocaleDecimalSymbol(".");
        for (int i = 0; i < 140; ++i) full[static_cast<std::size_t>(i)].name = "S" + std::to_string(i);
        // Sparse: codes 0, 1, 2, 4, 6, 8, 10, 12, 19, 20.
        for (int i : {0, 1, 2, 4, 6, 8, 10, 12, 19, 20})
            sparse[static_cast<std::size_t>(i)].name = "S" + std::to_string(i);
        // A digital map whose record 1 was blank: INP sits at index 1 with position 02.
        dig1[0] = {"RD", "00", "00"};
        dig1[1] = {"INP", "03", "02"};
        dig1[2] = {"TLC", "04", "03"};
        dig2[0] = {"ZSP", "10", "00"};
        dig2[1] = {"MBR", "11", "01"};
        for (int i = 0; i < 10; ++i) cdig1[static_cast<std::size_t>(i)] = {"D" + std::to_string(i), "", Hex2(i)};
        for (int i = 0; i < 5; ++i) cdig2[static_cast<std::size_t>(i)] = {"E" + std::to_string(i), "", Hex2(i)};
    }
    void TearDown() override { text::ResetDecimalSymbolState(); }
    static std::string Hex2(int i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", i);
        return b;
    }
    AnaSigTable full{}, sparse{};
    DigSigTable dig1{}, dig2{}, cdig1{}, cdig2{};
};

TEST_F(ChannelListsTest, AnalogPreselectionAsOneTable) {
    struct Case {
        const char* what;
        bool sparseTable;
        int ch;
        bool all;
        std::int16_t held;
        bool waveOK, ch3Six;
        int prev;
        long shownCode;  // item data of the entry shown
    };
    const Case cases[] = {
        {"code 3 on CH1", false, 0, true, 3, true, false, 0, 3},
        {"code 3 on CH3 (after none)", false, 2, true, 3, true, false, 0, 3},
        {"defaults CH1", false, 0, true, -1, false, false, 0, 0},
        {"defaults CH2", false, 1, true, -1, false, false, 0, 1},
        {"default CH3 position 9", false, 2, true, -1, false, false, 0, 8},
        {"default CH3 position 6 (multi-axis)", false, 2, true, -1, false, true, 0, 5},
        {"none on CH3 once applied", false, 2, true, -1, true, false, 0, -1},
        {"sparse: held code 4 shows code 4", true, 0, true, 4, true, false, 0, 4},
        {"sparse: held code 19 on CH3", true, 2, true, 19, true, false, 0, 19},
        {"sparse: unnamed code falls back to entry 0", true, 0, true, 3, true, false, 0, 0},
        {"axis change keeps the position", false, 0, false, 7, true, false, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AnaSigTable& t = c.sparseTable ? sparse : full;
        const auto items = AnalogItems(t, c.ch == 2, "none");
        int prev = c.prev;
        const int p = AnalogShownPosition(items, t, c.ch, c.all, c.held, c.waveOK, prev, c.ch3Six, false);
        EXPECT_EQ(items.at(static_cast<std::size_t>(p)).data, c.shownCode);
        EXPECT_EQ(prev, p);
    }
    // Entry 0 missing, entry 128 named: CH1 shows that one.
    AnaSigTable t{};
    t[5].name = "A";
    t[128].name = "Speed";
    const auto items = AnalogItems(t, false, "none");
    int prev = 0;
    EXPECT_EQ(
        items.at(static_cast<std::size_t>(AnalogShownPosition(items, t, 0, true, -1, false, prev, false, false))).text,
        "Speed");
}

TEST_F(ChannelListsTest, DigitalPreselectionAsOneTable) {
    // Complete lists: code 1002 with a list-1 count of 10 at position 13.
    auto items = DigitalItems(cdig1, cdig2, "none");
    EXPECT_EQ(DigitalShownPosition(items, cdig1, cdig2, 0, true, 1002, true, -1, 0, ""), 13);
    EXPECT_EQ(DigitalShownPosition(items, cdig1, cdig2, 1, true, -1, false, 3, 0, ""), 0);  // none on CH2
    // A map with blank records: the held signal by its code, never by position text + 1.
    items = DigitalItems(dig1, dig2, "none");
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(
        items[static_cast<std::size_t>(DigitalShownPosition(items, dig1, dig2, 0, true, 1, true, -1, 0, ""))].text,
        "INP");
    EXPECT_EQ(
        items[static_cast<std::size_t>(DigitalShownPosition(items, dig1, dig2, 0, true, 1001, true, -1, 0, ""))].text,
        "MBR");
    // The default on CH1 while nothing was applied, and none once applied.
    const int def = DigitalDefault(dig1, dig2, "INP");
    EXPECT_EQ(def, 1);
    EXPECT_EQ(
        items[static_cast<std::size_t>(DigitalShownPosition(items, dig1, dig2, 0, true, -1, false, def, 0, ""))].text,
        "INP");
    EXPECT_EQ(DigitalShownPosition(items, dig1, dig2, 0, true, -1, true, def, 0, ""), 0);
    // An axis change: same name at the same place kept, else looked up by name, else none.
    EXPECT_EQ(DigitalShownPosition(items, dig1, dig2, 0, false, -1, true, def, 2, "INP"), 2);
    EXPECT_EQ(DigitalShownPosition(items, dig1, dig2, 0, false, -1, true, def, 1, "MBR"), 5);
    EXPECT_EQ(DigitalShownPosition(items, dig1, dig2, 0, false, -1, true, def, 1, "XYZ"), 0);
    EXPECT_EQ(DigitalShownPosition(items, dig1, dig2, 0, false, -1, true, def, 9, "INP"), 0);
}

// Channels on both axes of a two-axis unit: 1 and 2 refused, 2 and 3 accepted, 31 and 0 refused.
TEST_F(ChannelListsTest, TwoAxisUnits) {
    const auto two = [](std::int16_t a, std::int16_t b, std::int16_t type = 24) {
        return std::vector<ChannelAxis>{{a, type}, {-1, 0}, {b, type}, {-1, 0}, {-1, 0}, {-1, 0}, {-1, 0}};
    };
    EXPECT_EQ(TwoAxisUnitConflict(two(1, 2)), 0);
    EXPECT_EQ(TwoAxisUnitConflict(two(2, 3)), -1);
    EXPECT_EQ(TwoAxisUnitConflict(two(31, 0)), 0);
    EXPECT_EQ(TwoAxisUnitConflict(two(0, 31)), 2);
    EXPECT_EQ(TwoAxisUnitConflict(two(1, 2, 21)), -1);  // not a two-axis unit
}

TEST_F(ChannelListsTest, TriggerLevelCheck) {
    struct Case {
        const char *level, *lower, *upper;
        float factor;
        bool ok;
        const char* shown;
    };
    const Case cases[] = {
        {"2.5", "-100", "100", 1.0f, true, "2"},      {"3.5", "-100", "100", 1.0f, true, "4"},
        {"12.25", "0.1", "100", 1.0f, true, "12.3"},  {"12", "0.1", "100", 1.0f, true, "12"},
        {"150", "-100", "100", 1.0f, false, "150"},   {"150", "-100", "100", 2.0f, true, "150"},
        {"-101", "-100", "100", 1.0f, false, "-101"}, {"abc", "-100", "100", 1.0f, false, ""},
        {"", "-100", "100", 1.0f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        std::string shown;
        EXPECT_EQ(CheckTriggerLevel(c.level, c.lower, c.upper, c.factor, shown), c.ok);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ChannelListsTest, OffsetBoxes) {
    struct Case {
        const char* typed;
        std::int16_t current;
        const char* text;
        std::int16_t value;
        bool changed;
    };
    const Case cases[] = {
        {"abc", 5, "0", 0, true},    {"40000", 0, "32767", 32767, true}, {"-40000", 0, "-32768", -32768, true},
        {"12", 12, "12", 12, false}, {"-7", 0, "-7", -7, true},          {"", 0, "0", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const OffsetEntry e = ReadOffsetEntry(c.typed, c.current);
        EXPECT_EQ(e.text, c.text);
        EXPECT_EQ(e.value, c.value);
        EXPECT_EQ(e.changed, c.changed);
    }
    EXPECT_EQ(SignedDigitKeyFilter('-'), '-');
    EXPECT_EQ(SignedDigitKeyFilter('7'), '7');
    EXPECT_EQ(SignedDigitKeyFilter(13), 13);
    EXPECT_EQ(SignedDigitKeyFilter('a'), 0);
    EXPECT_EQ(SignedDigitKeyFilter('.'), 0);
}

}  // namespace
