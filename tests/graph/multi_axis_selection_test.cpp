// The rules of the multi-axis channel selection without its dialog: the rows' signal lists and the
// per-row tables they fill, where a stored code is found again (also in sparse tables), the stored
// rows against the answering axes, OK's checks and the evaluation sections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/start_tables.h"
#include "graph/multi_axis_selection.h"
#include "graph/signal_tables.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

// Works on tables filled in memory, with no files. KindSignals is global, so all six kinds are
// emptied before each test and a test names only the entries it needs.
class MultiAxisSelectionTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        // The empty entry 0 makes the index equal to the kind number.
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "MODEL-K4", "MODEL-K5", "MODEL-K6"};
        for (int k = 1; k <= 6; ++k) KindSignals(k) = SignalTableSet{};
        axes.StnNo = {"1", "2", "3", "4", "5"};
        // Stations 3 and 4 share a type text and the kind code 24, which the two-axis unit check
        // relies on. Station 5's text matches no kind.
        axes.StnType = {"MODEL-K1", "MODEL-K2", "MODEL-K6", "MODEL-K6", "OTHER"};
        axes.StnKind = {21, 22, 24, 24, 21};
        axes.StnUnit = {0, 0, 0, 0, 0};
    }
    static void NameAnalog(int kind, int from, int to, const std::string& prefix) {
        // `to` is included, so 0 to 40 names 41 entries.
        for (int i = from; i <= to; ++i) {
            AnaSigEntry& e = KindSignals(kind).ana[static_cast<std::size_t>(i)];
            e.name = prefix + std::to_string(i);
            e.caption = "cap " + e.name;
            e.number = static_cast<std::int16_t>(17 + i);
        }
    }
    static void NameDigital(DigSigTable& list, const std::vector<std::string>& positions, const std::string& prefix) {
        // Fills from entry 0 and leaves later entries as they are. The middle field, the code,
        // stays empty, since these tests look signals up by entry.
        for (std::size_t i = 0; i < positions.size(); ++i) list[i] = {prefix + std::to_string(i), "", positions[i]};
    }
    static std::vector<std::string> Hex(int n) {
        std::vector<std::string> p;
        for (int i = 0; i < n; ++i) {
            char b[8];
            // The mask keeps the text at two digits: 256 would give "00".
            std::snprintf(b, sizeof b, "%02X", i & 0xFF);
            p.emplace_back(b);
        }
        return p;
    }
    MultiAxisStationList axes;
};

TEST_F(MultiAxisSelectionTest, ListsAndTheCodesFoundAgain) {
    // Complete analog table: entries 0-40 named, data codes 17-57.
    NameAnalog(1, 0, 40, "A");
    // The first item is the "----" choice with data -1, so the list has 1 + 41 = 42 items and
    // entry n stands at position n + 1. The call also copies the signals into column 4 of the
    // per-row tables, which the caption check reads.
    std::vector<SignalItem> ana = FillRowAnalog(4, 1, "----");
    ASSERT_EQ(ana.size(), 42u);
    EXPECT_EQ(ana[0].data, -1);
    EXPECT_EQ(ana[0].text, "----");
    EXPECT_EQ(ana[6].data, 5);
    EXPECT_EQ(GetAnaDgiIdx(ana, 5), 6);
    EXPECT_EQ(AxAnaTbl.At(5, 4).caption, "cap A5");
    EXPECT_TRUE(AxTblSet);
    // A sparse table (entry 3 unnamed): code 7 is found at its own entry, the unnamed entry is empty.
    KindSignals(2).ana = {};
    NameAnalog(2, 0, 2, "B");
    NameAnalog(2, 4, 9, "B");
    // Planted to show that a fill also blanks the entries it has no signal for; otherwise a name
    // from the row's previous axis would survive.
    AxAnaTbl.At(3, 1).name = "stale";
    ana = FillRowAnalog(1, 2, "----");
    // The position is looked up by the item's data, so the gap at entry 3 cannot lead code 7 to a
    // neighbouring signal.
    EXPECT_EQ(ana[static_cast<std::size_t>(GetAnaDgiIdx(ana, 7))].text, "B7");
    EXPECT_EQ(AxAnaTbl.At(3, 1).name, "");
    EXPECT_EQ(AxAnaTbl.At(7, 1).name, "B7");

    // Digital: a first list of 20 and a second of 10.
    NameDigital(KindSignals(1).dig1, Hex(20), "D");
    NameDigital(KindSignals(1).dig2, Hex(10), "E");
    const std::vector<SignalItem> dig = FillRowDigital(0, 1, "----");
    // 1 + 20 + 10 items. Inputs 0 to 19 stand at 1 to 20 and outputs, with data 1000 + n, at 21 +
    // n, which puts 1005 at 26.
    ASSERT_EQ(dig.size(), 31u);
    EXPECT_EQ(GetAnaDgiIdx(dig, 1005), 26);
    EXPECT_EQ(dig[26].text, "E5");
    EXPECT_EQ(GetAnaDgiIdx(dig, 19), 20);
    EXPECT_EQ(AxDinTbl.At(19, 0).name, "D19");
    EXPECT_EQ(AxDoutTbl.At(9, 0).name, "E9");
    EXPECT_EQ(AxDoutTbl.At(10, 0).name, "");
    // A map with two blank records before the chosen signal: its position text is "04", its
    // code 2 all the same.
    NameDigital(KindSignals(3).dig1, {"00", "01", "04", "05"}, "F");
    const std::vector<SignalItem> sparse = FillRowDigital(2, 3, "----");
    EXPECT_EQ(sparse[static_cast<std::size_t>(GetAnaDgiIdx(sparse, 2))].text, "F2");

    struct Case {
        long code;
        int position;
    };
    // -1 finds the "----" item itself, 40 is the last named analog signal, and 41 and 1010 are
    // each one past the end of their list. Not found is -1, so a caller must check before using
    // the result as an index.
    for (const Case& c : {Case{-1, 0}, Case{40, 41}, Case{41, -1}, Case{1010, -1}}) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetAnaDgiIdx(c.code >= 1000 ? dig : FillRowAnalog(4, 1, "----"), c.code), c.position);
    }
}

// RowKindOf always ends at a kind whose tables can be shown: a station that is not listed gives 1
// here, where StationKindOf gives 0.
TEST_F(MultiAxisSelectionTest, RowKindByUnitName) {
    struct Case {
        long station;
        int kind;
    };
    // Station 5's unit name matches none, station 9 is not listed: both take 21/0's tables.
    for (const Case& c : {Case{1, 1}, Case{2, 2}, Case{3, 6}, Case{5, 1}, Case{9, 1}}) {
        SCOPED_TRACE(c.station);
        EXPECT_EQ(RowKindOf(axes, c.station), c.kind);
    }
}

TEST_F(MultiAxisSelectionTest, StoredRowsMeetTheAnsweringAxes) {
    AxChSelArray rows;
    ClrAxChSel(rows, true, "x");
    rows[0].axis = 2;
    rows[0].aChCode = {3, -1, -1};
    rows[1].axis = 4;  // no longer answers
    rows[1].aChCode = {9, 9, 9};
    rows[3].axis = 5;
    rows[3].aChCode = {1, 2, 3};
    rows[3].seiteiSel = 1;
    // The board finds stations 1, 2 and 5 again; station 4 is gone.
    const std::vector<bool> available = AnsweringFromScan(axes, {"1", "2", "5"});
    EXPECT_EQ(available, (std::vector<bool>{true, true, false, false, true}));
    // Row 1's axis is gone, so the used rows close up: row 3 moves to row 1 with its codes and
    // settings, and the rows behind are cleared. The test never sets inUse; the match derives it
    // from the stored axis.
    MatchStoredRows(rows, axes, available, "----");
    EXPECT_EQ(rows[0].inUse, 1);
    EXPECT_EQ(rows[0].axis, 2);
    EXPECT_EQ(rows[1].inUse, 1);
    EXPECT_EQ(rows[1].axis, 5);
    EXPECT_EQ(rows[1].aChCode, (std::array<std::int16_t, 3>{1, 2, 3}));
    EXPECT_EQ(rows[1].seiteiSel, 1);
    for (std::size_t r = 2; r < rows.size(); ++r) {
        EXPECT_EQ(rows[r].inUse, 0);
        EXPECT_EQ(rows[r].axis, 0);
        EXPECT_EQ(rows[r].aChName[0], "----");
        EXPECT_EQ(rows[r].seiteiSel, -1);
    }
    // The amplifier information word: entries marked -1 answer.
    EXPECT_EQ(AnsweringFromInfo(axes, {-1, 0, -1}), (std::vector<bool>{true, false, true, false, false}));
    // Only answering axes are offered, after a blank item with data -1. The data is the station
    // number, not the index in the list: stations 2 and 3 give three items.
    const std::vector<SignalItem> items = AxisItems(axes, {false, true, true, false, false}, "Axis");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, " ");
    EXPECT_EQ(items[0].data, -1);
    EXPECT_EQ(items[2].text, "Axis3");
    EXPECT_EQ(items[2].data, 3);
}

TEST_F(MultiAxisSelectionTest, OkChecks) {
    std::array<bool, kAxChSelRows> inUse{};
    std::array<int, kAxChSelRows> position{};
    inUse[0] = inUse[4] = true;
    position[0] = 2;
    position[4] = 2;
    position[2] = 2;  // a free row does not count
    // The answer is the first row of the clashing pair, or -1 if all used rows differ.
    EXPECT_EQ(SameAxisRow(inUse, position), 0);
    position[4] = 3;
    EXPECT_EQ(SameAxisRow(inUse, position), -1);
    struct Case {
        long a, b;
        int row;
    };
    // Stations 3 and 4 are the two axes of one type-24 unit; 4 and 5 are not; 1 is not type 24.
    for (const Case& c : {Case{3, 4, 0}, Case{4, 3, 4}, Case{4, 5, -1}, Case{1, 2, -1}}) {
        SCOPED_TRACE(testing::Message() << c.a << "," << c.b);
        std::array<long, kAxChSelRows> station{};
        // The row reported is the one holding station 3, the first axis of the unit, whichever row
        // that is: row 0 for 3 and 4, row 4 for 4 and 3.
        station[0] = c.a;
        station[4] = c.b;
        EXPECT_EQ(TwoAxisUnitRow(inUse, station, axes), c.row);
    }
}

TEST_F(MultiAxisSelectionTest, EvaluationMarksAndStore) {
    std::array<std::array<long, 3>, kAxChSelRows> codes{};
    for (auto& row : codes) row = {-1, -1, kNoSelection};
    EvaluationMarks m = MarkEvaluationRows(codes);
    EXPECT_EQ(m.settleState, -1);
    EXPECT_FALSE(m.overshoot);
    AxChSelArray rows;
    StoreEvaluation(rows, m, {.settleOn = false, .overOn = false});
    for (const auto& r : rows) EXPECT_EQ(r.seiteiSel, -1);

    // Code 19 in any channel marks a row for the settling section, here rows 0 and 3, and code 20
    // marks row 2 for the overshoot section.
    codes[0] = {19, -1, -1};
    codes[3] = {2, -1, 19};
    codes[2] = {20, 5, kNoSelection};
    m = MarkEvaluationRows(codes);
    EXPECT_EQ(m.settleState, 0);
    EXPECT_TRUE(m.overshoot);
    EXPECT_EQ(m.lastCode[3], 19);
    struct Case {
        int position;
        std::int32_t value;
        std::int32_t width, level;
    };
    // The combo position decides where the one typed value goes: position 1 stores 250 as the
    // width, position 2 stores 30 as the level, and position 0 stores neither, so 99 is dropped.
    for (const Case& c : {Case{1, 250, 250, 0}, Case{2, 30, 0, 30}, Case{0, 99, 0, 0}}) {
        SCOPED_TRACE(c.position);
        AxChSelArray out;
        StoreEvaluation(out, m,
                        {.settleOn = true,
                         .settlePosition = c.position,
                         .settleValue = c.value,
                         .overOn = true,
                         .overPosition = 1,
                         .overTime = 700});
        // Settings reach only the marked rows; the others get -1 as selection and 0 as values, so
        // nothing from an earlier choice remains in them.
        for (std::size_t r = 0; r < out.size(); ++r) {
            const bool settle = r == 0 || r == 3;
            EXPECT_EQ(out[r].seiteiSel, settle ? c.position : -1) << r;
            EXPECT_EQ(out[r].seiteiVal1, settle ? c.width : 0) << r;
            EXPECT_EQ(out[r].seiteiVal2, settle ? c.level : 0) << r;
            EXPECT_EQ(out[r].overSSel, r == 2 ? 1 : -1) << r;
            EXPECT_EQ(out[r].overSTime, r == 2 ? 700 : 0) << r;
        }
    }
}

TEST_F(MultiAxisSelectionTest, SettleSectionStates) {
    struct Case {
        int state, position;
        SettleSection before, after;
    };
    const SettleSection off{};
    const SettleSection all{true, true, true, true, true, true};
    const SettleSection closed{true, true, false, false, false, false};
    const SettleSection width{true, true, true, true, true, false};
    const SettleSection level{true, true, true, true, false, true};
    // State -1 switches everything off whatever the position. State 0 goes by the position: 1
    // opens the width unit, 2 the level unit, 0 and -1 neither. States 1, 2 and 3 set width, level
    // and closed by themselves. Each case starts from a different section than it expects, so a
    // call that did nothing would fail.
    for (const Case& c : {Case{-1, 1, all, off}, Case{0, 0, off, closed}, Case{0, 1, off, width},
                          Case{0, 2, width, level}, Case{0, -1, off, {true, true, false, false, false, false}},
                          Case{3, 1, width, closed}, Case{1, 0, closed, width}, Case{2, 0, closed, level}}) {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.position);
        SettleSection s = c.before;
        ChangeSettleSection(c.state, c.position, s);
        EXPECT_EQ(std::vector<bool>({s.combo, s.labels, s.valueBox, s.valueCaption, s.unitWidth, s.unitLevel}),
                  std::vector<bool>({c.after.combo, c.after.labels, c.after.valueBox, c.after.valueCaption,
                                     c.after.unitWidth, c.after.unitLevel}));
    }
}

TEST_F(MultiAxisSelectionTest, BoxValuesAndScrolling) {
    struct Case {
        const char* typed;
        std::int32_t value;
        const char* shown;
    };
    // Values are held to 0..65535, and the text is rewritten only when a limit applied: "70000"
    // turns into "65535", but "2.5" stays as typed. Halves round to the even number, so 2.5 gives
    // 2 and 3.5 gives 4.
    for (const Case& c : {Case{"250", 250, "250"}, Case{"70000", 65535, "65535"}, Case{"-3", 0, "0"},
                          Case{"2.5", 2, "2.5"}, Case{"3.5", 4, "3.5"}, Case{"", 0, ""}, Case{"1e9", 65535, "65535"}}) {
        SCOPED_TRACE(c.typed);
        std::string text = c.typed;
        EXPECT_EQ(LimitedBoxValue(text), c.value);
        EXPECT_EQ(text, c.shown);
    }
    // 0 means that no scrolling is needed: the first height is below the second, or the second is
    // 0.
    EXPECT_EQ(ScrolledDialogHeight(9000, 9000), 8500);
    EXPECT_EQ(ScrolledDialogHeight(8999, 9000), 0);
    EXPECT_EQ(ScrolledDialogHeight(9000, 0), 0);
    EXPECT_EQ(ScrolledPanelTop(10000, 8000, 0), 0);
    // The panel moves up by its hidden part in per cent: (10000 - 8000) * 50 / 100 = 1000,
    // negative because it goes above the top edge.
    EXPECT_EQ(ScrolledPanelTop(10000, 8000, 50), -1000);
    EXPECT_EQ(ScrolledPanelTop(10000, 8000, 100), -2000);
}

}  // namespace
}  // namespace twr::graph
