// The I/O function display's decisions: designations, codes, renaming, mode marking, monitor
// slots, the analog inputs' values and the board layout per type.
#include "io/function_display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/text/vb_error.h"

namespace twr::io {
namespace {

TEST(FunctionDisplayTest, DesignationIsTheNameAfterItsFirstDash) {
    EXPECT_EQ(PinDesignation("CN1-15"), "15");
    EXPECT_EQ(PinDesignation("CN1-2-A"), "2-A");
    EXPECT_EQ(PinDesignation("SON"), "SON");
    EXPECT_EQ(PinDesignation("CN1-"), "");
}

TEST(FunctionDisplayTest, CodesAreCutPerType) {
    struct Case {
        int type;
        std::string text;
        DisplayInputCodes codes;
    };
    const Case cases[] = {
        {20, "00020A0B", {"02", "0A", "0B", ""}}, {21, "0A1B", {"", "", "1B", ""}},
        {24, "0A1B", {"", "", "1B", ""}},         {25, "11223344", {"44", "11", "22", "33"}},
        {26, "11223344", {"", "", "", ""}},       {20, "", {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        const DisplayInputCodes got = CutInputCodes(c.type, c.text);
        EXPECT_EQ(got.column3, c.codes.column3) << c.type << " " << c.text;
        EXPECT_EQ(got.column2, c.codes.column2) << c.type << " " << c.text;
        EXPECT_EQ(got.column1, c.codes.column1) << c.type << " " << c.text;
        EXPECT_EQ(got.fourth, c.codes.fourth) << c.type << " " << c.text;
    }
    EXPECT_EQ(CutOutputCode("0A1B"), "1B");
    EXPECT_EQ(CutOutputCode("0000000C"), "0C");  // type 20's list read of an output parameter
    EXPECT_EQ(CutOutputCode(""), "");
}

// A DioParamRecord with an input fixed value at 22-29 and an output fixed value at 50-57.
std::string DioRow(const std::string& inputFixed, const std::string& outputFixed) {
    std::string r(60, ' ');
    r.replace(21, inputFixed.size(), inputFixed);
    r.replace(49, outputFixed.size(), outputFixed);
    return r;
}

TEST(FunctionDisplayTest, FixedValuesOverrideTheValuesRead) {
    const std::vector<std::string> values{"0001", "0002"};
    const std::vector<std::string> table{DioRow("", ""), DioRow("0009", "0007")};
    EXPECT_EQ(InputPinText(values, table, 0), "0001");
    EXPECT_EQ(InputPinText(values, table, 1), "0009");
    EXPECT_EQ(OutputPinText(values, table, 1), "0007");
    EXPECT_EQ(InputPinText(values, table, 5), "");  // beyond the values read
}

TEST(FunctionDisplayTest, TypeTwentyFiveJoinsTwoValuesAndLeavesTheLastTwoPinsEmpty) {
    const std::vector<std::string> values{"1122", "3344", "5566", "7788", "99AA", "BBCC", "DDEE", "FF00"};
    std::vector<std::string> table(8, DioRow("", ""));
    table[2] = DioRow("0102", "");
    table[3] = DioRow("0304", "");
    const auto joined = JoinTwoValuePins(values, table, 4);
    ASSERT_EQ(joined.size(), 4u);
    EXPECT_EQ(joined[0], "11223344");
    EXPECT_EQ(joined[1], "01020304");
    EXPECT_EQ(joined[2], "");
    EXPECT_EQ(joined[3], "");
    EXPECT_EQ(CutInputCodes(25, joined[2]).column1, "");
}

TEST(FunctionDisplayTest, TypeTwentyRenamesTheSwitchedPins) {
    struct Case {
        std::string pa03, pa04;
        int kind;
        std::string designation;
        int text;
    };
    const Case cases[] = {
        {"0003", "0000", 1, "17", 55}, {"0001", "0000", 1, "18", 56}, {"0005", "0000", 1, "17", 55},
        {"0002", "0000", 1, "17", 0},  {"0003", "0000", 1, "19", 0},  {"0003", "0001", 2, "23", 57},
        {"0003", "0002", 2, "23", 0},  {"0000", "0001", 1, "23", 0},  {"", "", 1, "17", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RenamedPinText(c.pa03, c.pa04, c.kind, c.designation), c.text) << c.pa03 << c.pa04 << c.designation;
}

TEST(FunctionDisplayTest, ModeMarkingCaseAAndCaseB) {
    const std::vector<bool> on{true, false, false, false, false, false, true};
    // Type 20 sub-kind 0, mode 1: header 2 and column 2 of ON pins.
    ModeMarks a = MarkModes(20, 0, 0, 1, 1, on);
    EXPECT_TRUE(a.setsHeaders);
    EXPECT_EQ(a.headerOn, (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(a.columnOn[0], (std::array<bool, 3>{false, true, false}));
    EXPECT_EQ(a.columnOn[1], (std::array<bool, 3>{false, false, false}));
    // Mode 5: every header and column white; output row 6 still lights column 1.
    a = MarkModes(20, 0, 0, 2, 5, on);
    EXPECT_EQ(a.headerOn, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(a.columnOn[0], (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(a.columnOn[6], (std::array<bool, 3>{true, false, false}));
    // Inputs have no such row.
    a = MarkModes(20, 0, 0, 1, 5, on);
    EXPECT_EQ(a.columnOn[6], (std::array<bool, 3>{false, false, false}));
    // Type 20 sub-kind 1 (one column): case B, column 1 follows the state, no header.
    ModeMarks b = MarkModes(20, 1, 0, 1, 1, on);
    EXPECT_FALSE(b.setsHeaders);
    EXPECT_FALSE(b.label5Only);
    EXPECT_EQ(b.columnOn[0], (std::array<bool, 3>{true, false, false}));
    // Type 25 in the point-table layout: Label5 lit in mode 0 only; masked pins come in OFF.
    b = MarkModes(25, 0, 1, 1, 0, on);
    EXPECT_TRUE(b.label5Only);
    EXPECT_TRUE(b.headerOn[0]);
    b = MarkModes(25, 0, 1, 1, 1, {false, false});
    EXPECT_TRUE(b.label5Only);
    EXPECT_FALSE(b.headerOn[0]);
    EXPECT_TRUE(PinMasked(25, 1, 1));
    EXPECT_FALSE(PinMasked(25, 1, 0));
    EXPECT_FALSE(PinMasked(25, 0, 1));
    EXPECT_FALSE(PinMasked(20, 1, 1));
    // Type 25 outside it: case A.
    EXPECT_TRUE(MarkModes(25, 0, 0, 1, 0, on).setsHeaders);
}

TEST(FunctionDisplayTest, MonitorSlotsFromTheSlotFileAndTheFurtherItems) {
    // Rows 1-4 of the item table; the slot file puts item "05" in slot 3, "01" in slot 2 and one
    // row without a code in slot 4; two further items follow slot 3.
    const std::vector<std::string> units{" r/min ", "V", "x", "pulse", "V", "V", "kW", "%"};
    const std::vector<MonitorSlotRow> rows{{"01", "2"}, {"05", "3"}, {"", "4"}, {"", ""},
                                           {"", ""},    {"", ""},    {"", ""},  {"", ""}};
    MonitorSlots s = BuildMonitorSlots(units, rows, {{"06", " V "}, {"0A", "%"}});
    ASSERT_EQ(s.codes.size(), 7u);
    EXPECT_EQ(s.codes, (std::vector<std::int32_t>{-1, 1, 5, 6, 10, -1, -1}));
    EXPECT_EQ(s.units[1], "r/min");
    EXPECT_EQ(s.units[3], "V");
    EXPECT_EQ(s.units[0], "-1");
    EXPECT_EQ(TopMonitorCode(s.codes), 10);

    // No slot used, no further items: seven unused slots.
    s = BuildMonitorSlots(units, {{"", ""}, {"", ""}}, {});
    EXPECT_EQ(s.codes, std::vector<std::int32_t>(7, -1));
    EXPECT_EQ(TopMonitorCode(s.codes), -1);

    // Seven slots in use: the seventh is a slot like the others.
    std::vector<MonitorSlotRow> seven;
    for (int u = 1; u <= 7; ++u) seven.push_back({"0" + std::to_string(u), std::to_string(u)});
    s = BuildMonitorSlots(units, seven, {});
    EXPECT_EQ(s.codes.back(), 7);
    EXPECT_EQ(TopMonitorCode(s.codes), 7);
}

TEST(FunctionDisplayTest, MonitorSlotsThatDoNotFitAreALoadFailure) {
    const std::vector<std::string> units{"V", "V"};
    // More slot rows than item records.
    EXPECT_THROW(BuildMonitorSlots(units, {{"01", "1"}, {"", ""}, {"", ""}}, {}), vb::VbError);
    // A further item beyond the slot file's slots.
    EXPECT_THROW(BuildMonitorSlots(units, {{"01", "1"}, {"", ""}}, {{"02", "V"}, {"03", "V"}}), vb::VbError);
    // A code that is no hexadecimal number.
    EXPECT_THROW(BuildMonitorSlots(units, {{"0G", "1"}, {"", ""}}, {}), vb::VbError);
}

TEST(FunctionDisplayTest, AnalogInputsCommandedValues) {
    struct Case {
        std::string parameter12, motorConst, volts, speed;
    };
    const std::string motorLine = std::string("HG-XX") + std::string(93, ' ') + "3000  ";
    const Case speeds[] = {
        {"0", motorLine, "5", "1500"},     // the motor's rated speed
        {"2000", motorLine, "5", "1000"},  // the parameter wins
        {"0", "", "5", "----"},            // neither source
        {"0", "HG-XX", "5", "----"},       // a line without the speed
        {"3000", "", "-2.5", "-750"},
    };
    for (const Case& c : speeds)
        EXPECT_EQ(CommandedSpeedText(SpeedScaleText(c.parameter12, c.motorConst), c.volts), c.speed) << c.parameter12;

    EXPECT_EQ(CommandedTorqueText(2, "300", "8"), "300");
    EXPECT_EQ(CommandedTorqueText(2, "300", "4"), "150");
    EXPECT_EQ(CommandedTorqueText(0, "300", "-2"), "0");
    EXPECT_EQ(CommandedTorqueText(0, "300", "5"), "50");
    EXPECT_EQ(CommandedTorqueText(1, "300", "2.5"), "25");
    EXPECT_THROW(CommandedSpeedText("3000", "abc"), vb::VbError);
}

TEST(FunctionDisplayTest, ControlModeDigitOfThePolledReply) {
    EXPECT_EQ(ControlModeDigit(20, "0001"), 1);
    EXPECT_EQ(ControlModeDigit(20, "0002"), 2);
    EXPECT_EQ(ControlModeDigit(21, "0002"), 0);
    EXPECT_EQ(ControlModeDigit(24, "0001"), 0);
    EXPECT_THROW(ControlModeDigit(20, "000A"), vb::VbError);
    EXPECT_THROW(ControlModeDigit(20, "000"), vb::VbError);
}

bool Hides(const BoardLayout& l, const std::string& name, int index) {
    return std::any_of(l.hidden.begin(), l.hidden.end(), [&](const ControlRange& r) {
        return r.name == name && (r.whole || (index >= r.first && index <= r.last));
    });
}

TEST(FunctionDisplayTest, LayoutPerType) {
    // Command3 on types 20 and 23, Command4 on type 20, Command2 on all but 22 and 24 at m mod 4 0 or 2.
    for (int type : {20, 21, 22, 23, 24, 25}) {
        const BoardLayout l = TypeLayout(type, 0, 5);
        EXPECT_EQ(Hides(l, "Command3", 0), type != 20 && type != 23) << type;
        EXPECT_EQ(Hides(l, "Command4", 0), type != 20) << type;
        EXPECT_EQ(Hides(l, "Command2", 0), type == 22) << type;
    }
    EXPECT_TRUE(Hides(TypeLayout(24, 0, 4), "Command2", 0));
    EXPECT_TRUE(Hides(TypeLayout(24, 0, 4), "Label18", 2));
    EXPECT_TRUE(Hides(TypeLayout(24, 0, 6), "Label4", 2));
    EXPECT_FALSE(Hides(TypeLayout(24, 0, 5), "Label4", 2));
    EXPECT_TRUE(TypeLayout(24, 0, 5).moveRow3Down);

    const BoardLayout one = TypeLayout(20, 1, 0);
    EXPECT_TRUE(Hides(one, "Label10", 9));
    EXPECT_TRUE(Hides(one, "Line2", 3));
    EXPECT_FALSE(Hides(one, "Line2", 4));
    EXPECT_TRUE(one.moveLine2Short);
    EXPECT_TRUE(TypeLayout(20, 0, 0).hidden.empty());

    // Captions of type 24 by m mod 4.
    const auto caption = [](int station, const std::string& name, int index) {
        for (const CaptionRange& c : TypeCaptions(24, station))
            if (c.name == name && index >= c.first && index <= c.last)
                return c.sameText ? c.firstText : c.firstText + index - c.first;
        return 0;
    };
    EXPECT_EQ(caption(5, "Label17", 0), 74);
    EXPECT_EQ(caption(5, "Label18", 2), 80);
    EXPECT_EQ(caption(5, "Label26", 0), 84);
    EXPECT_EQ(caption(5, "Label22", 1), 91);
    EXPECT_EQ(caption(5, "Label29", 0), 94);
    EXPECT_EQ(caption(7, "Label18", 0), 81);
    EXPECT_EQ(caption(4, "Label17", 1), 73);
    EXPECT_EQ(caption(4, "Label18", 0), 0);
    EXPECT_EQ(caption(4, "Label29", 1), 97);

    EXPECT_EQ(LayoutStation(1, "5", 2), 5);
    EXPECT_EQ(LayoutStation(0, "5", 2), 2);
}

TEST(FunctionDisplayTest, RowsNoPinUses) {
    EXPECT_EQ(FirstUnusedInputRow({0, 0, 0, 0}), 0);
    EXPECT_EQ(FirstUnusedInputRow({8, 1, 1, 2}), 10);
    EXPECT_EQ(FirstUnusedOutputRow(20, {5, 0, 0, 0}), 6);
    EXPECT_EQ(FirstUnusedOutputRow(21, {5, 0, 0, 0}), 5);
    EXPECT_EQ(LastHideableOutputRow(25), 5);
    EXPECT_EQ(LastHideableOutputRow(20), 6);
}

}  // namespace
}  // namespace twr::io
