// The operation pattern table's decisions: what leaving a box with a typed text gives, the
// check of a whole table, and the chart's scales and lines.
#include <gtest/gtest.h>

#include "platform/text/decimal_symbol.h"
#include "simulation/pattern_table.h"
#include "support/twr_fixture.h"

namespace twr::simulation {
namespace {

using Kind = PatternEntry::Kind;

class PatternTableTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
    }
    static project::PatternTable Moves(std::initializer_list<std::array<double, 6>> rows) {
        project::PatternTable t{};
        std::size_t i = 0;
        for (const auto& r : rows) t[i++] = r;
        return t;
    }
    std::array<double, 11> moveSpeed{};
};

TEST_F(PatternTableTest, EachBoxTakesItsRangeAndShowsSevenCharactersRightAligned) {
    const struct {
        int box;
        const char* typed;
        Kind kind;
        const char* shown;
        double value;
    } cases[] = {
        {1, "1.5", Kind::Valid, "  1.500", 1.5},
        {0, "-9999.999", Kind::Valid, "-9999.999", -9999.999},
        {0, "0.0004", Kind::Valid, "  0.000", 0},  // not 0 as typed, 0 once rounded
        {0, "0", Kind::OutOfRange, "", 0},
        {0, "10000", Kind::OutOfRange, "", 0},
        {1, "0.0005", Kind::OutOfRange, "", 0},
        {3, "0.0005", Kind::OutOfRange, "", 0},
        {2, "0", Kind::Valid, "  0.000", 0},
        {2, "1000", Kind::OutOfRange, "", 0},
        {4, "999.9986", Kind::Valid, "999.999", 999.999},
        {4, "999.9994", Kind::OutOfRange, "", 0},  // the range applies to the number as typed
        {1, "abc", Kind::NotNumber, "", 0},
        {1, "1,5", Kind::NotNumber, "", 0},
        {4, "   ", Kind::Empty, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(PatternBoxRules()[static_cast<std::size_t>(c.box)].name) + " " + c.typed);
        const PatternEntry e = CheckPatternEntry(c.box, c.typed);
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.shown, c.shown);
        EXPECT_DOUBLE_EQ(e.value, c.value);
    }
    // The constant-speed time alone is refused with the information icon.
    for (const auto& rule : PatternBoxRules()) EXPECT_EQ(rule.style, std::string(rule.message) == "0248" ? 64 : 48);
    text::SetLocaleDecimalSymbol(",");
    EXPECT_EQ(CheckPatternEntry(1, "1,5").shown, "  1,500");
    EXPECT_EQ(CheckPatternEntry(1, "1.5").kind, Kind::NotNumber);
}

TEST_F(PatternTableTest, EnterMovesAlongTheRowThenToTheNextRowsSpeed) {
    EXPECT_EQ(NextPatternBox(0, 3), std::make_pair(1, 3));
    EXPECT_EQ(NextPatternBox(4, 3), std::make_pair(0, 4));
    EXPECT_EQ(NextPatternBox(4, 9), std::make_pair(0, 0));
}

TEST_F(PatternTableTest, TheCheckFindsIncompleteRowsAndMovesAfterAnEmptyRow) {
    const std::array<double, 6> move = {0, 2000, 0.06, 0.08, 0.06, 0.3};
    const struct {
        const char* what;
        project::PatternTable table;
        bool passed;
        std::string message;
        int focusRow;
    } cases[] = {
        {"one move without constant and dwell time", Moves({{0, 1000, 0.1, 0, 0.2, 0}}), true, "", -1},
        {"a speed rounded to 0 with the other values set", Moves({{0, 0, 0.06, 0.08, 0.06, 0.3}}), false, "0244", -1},
        {"rows 1-3, row 4 empty, row 6 a speed", Moves({move, move, move, {}, {}, {0, 100, 0, 0, 0, 0}}), false, "0245",
         5},
        {"rows 1-3, row 4 empty, row 6 only a dwell", Moves({move, move, move, {}, {}, {0, 0, 0, 0, 0, 1}}), false,
         "0244", -1},
        {"no move at all", Moves({}), false, "0244", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        project::PatternTable table = c.table;
        const PatternCheck check = CheckPatternTable(table, moveSpeed);
        EXPECT_EQ(check.passed, c.passed);
        EXPECT_EQ(check.message, c.message);
        EXPECT_EQ(check.focusRow, c.focusRow);
    }
    project::PatternTable table = Moves({move, {0, -1500, 0.1, 0.2, 0.1, 0}});
    moveSpeed.fill(7);
    ASSERT_TRUE(CheckPatternTable(table, moveSpeed).passed);
    EXPECT_DOUBLE_EQ(table[0][0], 0.2);
    EXPECT_DOUBLE_EQ(table[1][0], 0.4);
    EXPECT_EQ(moveSpeed[0], 2000);
    EXPECT_EQ(moveSpeed[1], -1500);
    EXPECT_EQ(moveSpeed[2], 0);
    EXPECT_EQ(moveSpeed[10], 7);  // row 10 is not the table's
}

TEST_F(PatternTableTest, OneMoveFillsTheChartWithItsFlatPartOnTheTopEdge) {
    project::PatternTable table = Moves({{0, 2000, 0.06, 0.08, 0.06, 0.3}});
    ASSERT_TRUE(CheckPatternTable(table, moveSpeed).passed);
    const PatternChart chart = PatternChartLines(table, 500, 200);
    EXPECT_DOUBLE_EQ(chart.scales.timeStep, 0.1);
    EXPECT_EQ(chart.scales.timeLabels, (std::array<std::string, 6>{"0", "0.1", "0.2", "0.3", "0.4", "0.5"}));
    EXPECT_EQ(chart.scales.speedFullScale, 2000);
    EXPECT_EQ(chart.scales.speedLabels, (std::array<std::string, 5>{"2000", "1000", "0", "-1000", "-2000"}));
    ASSERT_EQ(chart.grid.size(), 7u);
    EXPECT_EQ(chart.grid[4].color, 0x800000u);  // blue above and below the black zero line
    EXPECT_EQ(chart.grid[5].color, 0u);
    EXPECT_DOUBLE_EQ(chart.grid[5].y1, 100);
    ASSERT_EQ(chart.moves.size(), 4u);
    EXPECT_DOUBLE_EQ(chart.moves[0].x2, 60);
    EXPECT_DOUBLE_EQ(chart.moves[1].y1, 0);
    EXPECT_DOUBLE_EQ(chart.moves[1].x2, 140);
    EXPECT_DOUBLE_EQ(chart.moves[3].x2, 500);
    EXPECT_DOUBLE_EQ(chart.moves[3].y2, 100);
}

TEST_F(PatternTableTest, TheSpeedScaleRoundsToOneDigitWithTiesToEven) {
    const struct {
        double largest;
        double fullScale;
    } cases[] = {{1000, 2000}, {3000, 4000}, {5000, 6000}, {2000, 2000}, {4000, 4000}, {1234.5, 2000}, {0.5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.largest);
        project::PatternTable table =
            Moves({{0.1, c.largest, 0.05, 0, 0.05, 0}, {0.1, -c.largest / 2, 0.05, 0, 0.05, 0}});
        EXPECT_EQ(PatternChartScales(table).speedFullScale, c.fullScale);
    }
}

TEST_F(PatternTableTest, ALongPatternKeepsTheLargestStepAndANegativeSpeedDrawsBelowZero) {
    project::PatternTable table =
        Moves({{10000.5, -1500, 5000, 0.5, 5000, 0.5}, {0, 0, 0, 0, 0, 0}, {1, 100, 1, 0, 1, 0}});
    const PatternChart chart = PatternChartLines(table, 500, 200);
    EXPECT_EQ(chart.scales.timeStep, 2000);
    EXPECT_EQ(chart.scales.timeLabels[5], "10000");
    EXPECT_GT(chart.moves[3].x2, 500);         // past the right edge
    EXPECT_DOUBLE_EQ(chart.moves[1].y1, 175);  // -1500 of a 2000 scale: 3/4 of the lower half
    ASSERT_EQ(chart.moves.size(), 4u);         // rows after a row of speed 0 are not drawn
}

}  // namespace
}  // namespace twr::simulation
