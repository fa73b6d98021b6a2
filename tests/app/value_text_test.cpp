#include "app/value_text.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

using twr::vb::VbError;

void UseSymbol(const char* symbol) { twr::text::SetLocaleDecimalSymbol(symbol); }

// Every test starts with clean shared values and the decimal symbol it asks for.
class ValueTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAppState();
        ResetSharedTables();
        twr::text::SetLocaleDecimalSymbol(".");
    }
    void TearDown() override {
        ResetAppState();
        ResetSharedTables();
        twr::text::ResetDecimalSymbolState();
    }
};

int ThrownNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number;
    }
    return 0;
}

// ---- Character tests ----

TEST_F(ValueTextTest, CharacterTests) {
    struct Case {
        const char* routine;
        const char* symbol;
        std::string text;
        int n;
        int expected;
    };
    const Case cases[] = {
        {"HasNonDigit", ".", "0123456789", 10, 0},
        {"HasNonDigit", ".", "12a", 3, 1},
        {"HasNonDigit", ".", "12a", 2, 0},  // only the first n characters count
        {"HasNonDigit", ".", "", 0, 0},
        {"HasNonDigit", ".", "-1", 2, 1},
        {"HasNonDigit", ".", "12", 40, 0},           // a count beyond the text stops at its end
        {"HasNonDigit", ".", "\xEF\xBC\x91", 1, 1},  // a full-width digit is no digit
        {"HasNonDecimalChar", ".", "1.5", 3, 0},
        {"HasNonDecimalChar", ".", "1..5", 4, 0},  // several symbols pass
        {"HasNonDecimalChar", ".", "1,5", 3, 1},
        {"HasNonDecimalChar", ",", "1,5", 3, 0},
        {"HasNonDecimalChar", ",", "1.5", 3, 1},
        {"HasNonDecimalChar", ".", "-1", 2, 1},
        {"HasNonHexChar", ".", "09AFaf- ", 0, 0},
        {"HasNonHexChar", ".", "0G", 0, 1},
        {"HasNonHexChar", ".", "1.5", 0, 1},
        {"HasBadHexChar", ".", "09AF", 4, 0},
        {"HasBadHexChar", ".", "0a", 2, 1},
        {"HasBadHexChar", ".", "0-01", 4, 1},
        {"HasBadHexChar", ".", "0G", 2, 1},
        // The characters between "9" and "A" and those below "0" are no hexadecimal digits.
        {"HasBadHexChar", ".", "0:", 2, 1},
        {"HasBadHexChar", ".", "@1", 2, 1},
        {"HasBadHexChar", ".", "1 ", 2, 1},
        {"HasBadHexChar", ".", "1 ", 1, 0},
    };
    for (const Case& c : cases) {
        UseSymbol(c.symbol);
        const std::string routine = c.routine;
        int got = -1;
        if (routine == "HasNonDigit") got = HasNonDigit(c.text, static_cast<std::int16_t>(c.n));
        if (routine == "HasNonDecimalChar") got = HasNonDecimalChar(c.text, static_cast<std::int16_t>(c.n));
        if (routine == "HasNonHexChar") got = HasNonHexChar(c.text);
        if (routine == "HasBadHexChar") got = HasBadHexChar(c.text, static_cast<std::int16_t>(c.n));
        EXPECT_EQ(got, c.expected) << routine << "('" << c.text << "', " << c.n << ") symbol " << c.symbol;
    }
}

TEST_F(ValueTextTest, IntegerAndRealRangeTests) {
    struct Case {
        bool real;
        const char* symbol;
        std::string text;
        std::int32_t min, max;
        int expected;
    };
    const Case cases[] = {
        {false, ".", "12", 0, 10, 1},
        {false, ".", "10", 0, 10, 0},
        {false, ".", "0", 0, 10, 0},
        {false, ".", "-1", -100, 100, 1},  // no sign allowed
        {false, ".", "", 0, 10, 0},        // empty counts as 0
        {false, ".", "", 1, 10, 1},
        {false, ".", "1.5", 0, 10, 1},
        {false, ".", "99999999999", 0, 2147483647, 1},
        {true, ".", "-1.5", -2, 0, 0},
        {true, ".", "-2.5", -2, 0, 1},
        {true, ".", "10.5", 0, 10, 1},
        {true, ".", "abc", 0, 10, 1},
        {true, ".", "", 0, 10, 1},
        {true, ",", "1,5", 0, 2, 0},
        {true, ",", "1.5", 0, 2, 1},
        // The value is read in the user's format, so "10,5" is above 10 there.
        {true, ",", "10,5", 0, 10, 1},
    };
    for (const Case& c : cases) {
        UseSymbol(c.symbol);
        const int got = c.real ? IsOutOfRangeReal(c.text, c.min, c.max) : IsOutOfRange(c.text, c.min, c.max);
        EXPECT_EQ(got, c.expected) << (c.real ? "IsOutOfRangeReal('" : "IsOutOfRange('") << c.text << "', " << c.min
                                   << ", " << c.max << ") symbol " << c.symbol;
    }
}

TEST_F(ValueTextTest, HexRangeIsComparedCharacterByCharacter) {
    struct Case {
        std::string extra, min, max, value;
        int expected;
    };
    const Case cases[] = {
        {"", "0000", "1111", "0101", 0},     {"", "0000", "1111", "0201", 1},
        {"", "0000", "1111", "2000", 1},     {"", "0000", "1111", "00000", 1},  // longer than the bounds
        {"", "0000", "1111", "01", 0},                                          // shorter: compared on its own length
        {"", "0000", "FFFF", "0A0F", 0},     {"", "0000", "FFFF", "0a0F", 1},
        {"", "0000", "FFFF", "0:00", 1},  // ":" lies between "9" and "A" but is no digit
        {"", "0000", "FFFF", "0-00", 1},     {"FFFF", "0000", "1111", "FFFF", 0},  // the extra value is allowed
        {"FFFF", "0000", "1111", "2000", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOutOfHexRange(c.extra, c.min, c.max, c.value), c.expected)
            << "extra '" << c.extra << "' " << c.min << "-" << c.max << " value '" << c.value << "'";
    }
}

TEST_F(ValueTextTest, IsOutOfRangeTextReadsAmplifierValues) {
    struct Case {
        std::int32_t kind;
        std::string value, range;
        int expected;
    };
    const Case cases[] = {
        {3, "0201", "0000-1111h", 1},
        {3, "0101", "0000-1111h", 0},
        {3, "0A01", "0000-1111h", 1},
        {0, "7", "5,10-20", 1},
        {0, "5", "5,10-20", 0},
        {0, "15", "5,10-20", 0},
        {0, "10.4", "10-20", 0},
        {0, "9.5", "10-20", 0},   // 9.5 goes to the even neighbour 10
        {0, "20.5", "10-20", 0},  // 20.5 goes to 20
        {0, "21", "10-20", 1},
        {0, "-50", "-100-100", 0},
        {0, "-150", "-100-100", 1},
        {0, "-5", "-1,-100--10", 1},
        {0, "-1", "-1,-100--10", 0},  // negative extra value and negative bounds
        {0, "-50", "-1,-100--10", 0},
        {1, "1.5", "0.0-1.2", 1},  // whole numbers: 2 against 0..1
        {1, "1.4", "0.0-1.2", 0},
        {0, "7", "7", 0},  // a range of one value
        {0, "8", "7", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsOutOfRangeText(c.kind, c.value, c.range), c.expected)
            << "kind " << c.kind << " value '" << c.value << "' range '" << c.range << "'";
        // The range read once answers the same, and these checks cannot raise.
        EXPECT_EQ(IsOutOfRangeText(c.kind, c.value, PrepareRange(c.range)), c.expected)
            << "prepared: kind " << c.kind << " value '" << c.value << "' range '" << c.range << "'";
        EXPECT_TRUE(RangeCheckCannotRaise(c.kind, c.value, PrepareRange(c.range))) << c.value << " " << c.range;
    }
    // The bounds are file texts: they keep "." when the screen uses ",".
    UseSymbol(",");
    EXPECT_EQ(IsOutOfRangeText(0, "3", "0.5,1.0-2.0"), 1);
    EXPECT_EQ(IsOutOfRangeText(0, "2", "0.5,1.0-2.0"), 0);
    EXPECT_EQ(IsOutOfRangeText(0, "0", "0.5,1.0-2.0"), 0);  // the extra value rounds to 0
    EXPECT_EQ(IsOutOfRangeText(0, "0", PrepareRange("0.5,1.0-2.0")), 0);
}

// A bound too large for a whole number raises overflow when a value is checked against it, not
// when the range is read; the value's own overflow comes first, as with the text.
TEST_F(ValueTextTest, PreparedRangeRaisesWhereTheTextDoes) {
    const auto errorOf = [](auto&& check) {
        try {
            check();
        } catch (const twr::vb::VbError& e) {
            return e.number;
        }
        return 0;
    };
    struct Case {
        std::int32_t kind;
        std::string value, range;
    };
    const Case cases[] = {
        {0, "5", "0-99999999999"},     // maximum too large
        {0, "5", "-99999999999-10"},   // minimum too large
        {0, "5", "99999999999,0-10"},  // extra value too large
        {0, "99999999999", "0-10"},    // the value too large
        {0, "99999999999", "0-99999999999"},
        {3, "0A", "99999999999-FFh"},  // hexadecimal ranges are compared as texts
        {0, "", "5,0-10"},             // an empty value is 0
    };
    for (const Case& c : cases) {
        const int expected = errorOf([&] { IsOutOfRangeText(c.kind, c.value, c.range); });
        EXPECT_EQ(errorOf([&] { IsOutOfRangeText(c.kind, c.value, PrepareRange(c.range)); }), expected)
            << "value '" << c.value << "' range '" << c.range << "'";
        // A check that raises is never one that may be put off.
        if (expected != 0) {
            EXPECT_FALSE(RangeCheckCannotRaise(c.kind, c.value, PrepareRange(c.range))) << c.value;
        }
        if (expected == 0) {
            EXPECT_EQ(IsOutOfRangeText(c.kind, c.value, PrepareRange(c.range)),
                      IsOutOfRangeText(c.kind, c.value, c.range));
        }
    }
    EXPECT_EQ(errorOf([] { IsOutOfRangeText(0, "5", PrepareRange("0-99999999999")); }), twr::vb::VbErrOverflow);
}

TEST_F(ValueTextTest, ParseValueTextAcceptsOnlyValuesInRange) {
    struct Case {
        const char* symbol;
        std::int16_t rangeCheckOff;
        std::string range, value;
        int expected;
    };
    const Case cases[] = {
        {".", 0, "100-2000", "50", 0},
        {".", 0, "100-2000", "2000", 1},
        {".", 0, "100-2000", "100", 1},
        {".", 0, "100-2000", "2001", 0},
        {".", 0, "0/100-2000", "0", 1},
        {".", 0, "0/100-2000", "50", 0},
        {".", 0, "-500-500", "-20", 1},
        {".", 0, "-500-500", "-501", 0},
        {".", 0, "-500-500", "+20", 0},
        {".", 0, "-500-500", " 20", 0},
        {".", 0, "-500-500", "-", 0},
        {".", 0, "0-10", "1.5", 1},
        {".", 0, "0-10", ".5", 1},
        {".", 0, "0-10", "1.", 1},
        {".", 0, "0-10", ".", 0},
        {".", 0, "0-10", "1.2.3", 0},
        {".", 0, "0-10", "1,5", 0},
        {".", 0, "0-10", "", 0},  // an empty entry is not a value
        {".", 0, "-100-100", "-100", 1},
        // A negative minimum after an extra value: the separator is the "-" after its sign.
        {".", 0, "0/-100-100", "-50", 1},
        {".", 0, "0/-100-100", "-150", 0},
        {".", 0, "-1/-100--10", "-1", 1},
        {".", 0, "-1/-100--10", "-5", 0},
        {".", 0, "-1/-100--10", "-50", 1},
        {",", 0, "0-2", "1,5", 1},
        {",", 0, "0-2", "1.5", 0},
        {",", 0, "-2-2", "-1,5", 1},
        {",", 0, "-2-2", "-1.5", 0},
        {".", 0, "0000-1111h", "0101", 1},
        {".", 0, "0000-1111h", "01a1", 0},
        {".", 0, "0000-1111h", "0-01", 0},
        {".", 0, "0000-1111h", "0201", 0},
        {".", 0, "0000-FFFFh", "0:00", 0},
        {".", 0, "0000-1111h", "", 0},
        {".", 1, "0000-1111h", "0201", 1},
        {".", 1, "0000-1111h", "0-01", 0},
        {".", 1, "100-2000", "50", 1},
        {".", 1, "100-2000", "5x", 0},  // switched-off ranges still need a well-formed value
    };
    for (const Case& c : cases) {
        UseSymbol(c.symbol);
        RangeCheckOff = c.rangeCheckOff;
        EXPECT_EQ(ParseValueText(c.range, c.value), c.expected)
            << "range '" << c.range << "' value '" << c.value << "' symbol " << c.symbol << " off " << c.rangeCheckOff;
    }
}

TEST_F(ValueTextTest, ParseValueTextPassesABadRangeToTheCaller) {
    EXPECT_EQ(ThrownNumber([] { ParseValueText("a-b", "5"); }), twr::vb::VbErrTypeMismatch);
    EXPECT_EQ(ThrownNumber([] { ParseValueText("x/1-10", "5"); }), twr::vb::VbErrTypeMismatch);
}

// ---- Checks that tell the user ----

// A message file with the messages the checks ask for; each title names its number, so the
// box shown tells which message was asked for.
class ValueTextMessageTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetSharedTables();
        ResetMessageService();
        twr::text::SetLocaleDecimalSymbol(".");
        DataFolder = dataDir.string() + "/";
        twr::text::WriteAllLines(DataFolder + "message.dat",
                                 {"0124 M0124 Signal on", "0299 M0299 Signal on", "0325 M0325 Signal on",
                                  "9300 M9300 Out of range ", "9746 M9746 Signal on"});
        // Rows 3 (whole numbers) and 8 (decimals allowed) of the tuning table.
        TuningParamTable.resize(9);
        TuningParamTable[3] = {"", "3", "1", "2000", "0", "PB07", "PG1", "36"};
        TuningParamTable[8] = {"", "6", "0.0", "300.0", "0", "PB06", "GD2", "7.0"};
    }
    void TearDown() override {
        ResetAppState();
        ResetSharedTables();
        ResetMessageService();
        twr::text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }

    // What the box showed: "title|text|style", or "" when none was shown.
    std::string Shown() const {
        if (ui.Requests().empty()) return "";
        const auto& r = ui.Requests().back();
        return r.title + "|" + r.text + "|" + std::to_string(r.style);
    }

    twr::forms::ScriptedUi ui;
    twr::forms::ScopedUi scopedUi{ui};
};

TEST_F(ValueTextMessageTest, RangeTextChecksTuningEntries) {
    struct Case {
        std::int16_t row;
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {8, "1.5", true}, {8, "300", true},  {8, "300.1", false}, {8, "-1", false},
        {3, "20", true},  {3, "1.5", false},  // a whole-number row takes digits only
        {3, "-1", false}, {3, "0", false},   {3, "abc", false},   {3, "", false},
    };
    for (const Case& c : cases) {
        ui.Clear();
        if (!c.accepted) ui.PushButton(twr::forms::IDOK);
        EXPECT_EQ(RangeText(c.row, c.text), c.accepted) << "row " << c.row << " '" << c.text << "'";
        const std::string expected = c.accepted   ? ""
                                     : c.row == 8 ? "M9300|Out of range PB06 : ( 0.0 - 300.0 )|0"
                                                  : "M9300|Out of range PB07 : ( 1 - 2000 )|0";
        EXPECT_EQ(Shown(), expected) << "row " << c.row << " '" << c.text << "'";
    }
    EXPECT_EQ(ThrownNumber([] { RangeText(9, "1"); }), twr::vb::VbErrSubscript);

    // Where the user's symbol is ",", the table holds its bounds in that form too.
    UseSymbol(",");
    TuningParamTable[8][2] = "0,0";
    TuningParamTable[8][3] = "300,0";
    ui.Clear();
    EXPECT_TRUE(RangeText(8, "1,5"));
    ui.PushButton(twr::forms::IDOK);
    EXPECT_FALSE(RangeText(8, "1.5"));
    EXPECT_EQ(Shown(), "M9300|Out of range PB06 : ( 0,0 - 300,0 )|0");
}

TEST_F(ValueTextMessageTest, CheckSignalOffWarnsPerModel) {
    struct Case {
        std::int16_t type;
        std::string state;
        const char* title;  // "" when the check goes on without a message
    };
    const Case cases[] = {
        {21, "1", "M0299"}, {22, "1", "M0325"}, {24, "1", "M9746"}, {2, "1", "M0124"},
        {6, "1", "M0124"},  {11, "1", "M0124"}, {13, "1", "M0124"}, {21, "0", ""},
        {2, "0", ""},       {20, "1", ""},      {25, "1", ""},      {20, "not a number", ""},
    };
    for (const Case& c : cases) {
        AmplifierType = c.type;
        ui.Clear();
        const bool warn = c.title[0] != '\0';
        if (warn) ui.PushButton(twr::forms::IDOK);
        EXPECT_EQ(CheckSignalOff(c.state), !warn) << "type " << c.type << " state " << c.state;
        EXPECT_EQ(Shown(), warn ? std::string(c.title) + "|Signal on|48" : "") << "type " << c.type;
    }
}

// ---- Conversions ----

TEST_F(ValueTextTest, InsertDecimalPointFillsAndInserts) {
    struct Case {
        const char* symbol;
        std::string text;
        std::int16_t n;
        std::string expected, filled;
    };
    const Case cases[] = {
        {".", "123", 3, "1.23", "123"},   {".", "5", 3, "0.05", "005"},
        {".", "-5", 3, "-0.05", "-005"},  {".", "12345", 3, "123.45", "12345"},
        {".", "12", 1, "12.", "12"},      {".", "0", 4, "0.000", "0000"},
        {".", "-12", 3, "-0.12", "-012"}, {".", "-123", 3, "-1.23", "-123"},
        {",", "123", 3, "1,23", "123"},   {",", "-5", 2, "-0,5", "-05"},
        {".", "42", 0, "42", "42"},  // no decimal places: the text as it is
        {".", "0", 0, "0", "0"},
    };
    for (const Case& c : cases) {
        UseSymbol(c.symbol);
        std::string text = c.text;
        EXPECT_EQ(InsertDecimalPoint(text, c.n), c.expected) << "'" << c.text << "' n " << c.n;
        EXPECT_EQ(text, c.filled) << "'" << c.text << "' n " << c.n;
    }
}

TEST_F(ValueTextTest, DecimalSymbolConversions) {
    struct Case {
        std::string text, point, local;
    };
    // "point" is ToPointDecimal's result; "local" is ToLocaleDecimal's under ",".
    const Case cases[] = {
        {"1,5", "1.5", "1,5"}, {"1.5", "1.5", "1,5"}, {",5", ".5", ",5"},          {"5,", "5.", "5,"},
        {",", ",", ","},  // a lone separator stays
        {".", ".", "."},       {"12", "12", "12"},    {"1,2,3", "1.2.3", "1,2,3"}, {"", "", ""},
    };
    UseSymbol(",");
    for (const Case& c : cases) {
        std::string point = c.text;
        EXPECT_EQ(ToPointDecimal(point), c.point) << c.text;
        EXPECT_EQ(point, c.point) << c.text;
        std::string local = c.text;
        ToLocaleDecimal(local);
        EXPECT_EQ(local, c.local) << c.text;
    }
    UseSymbol(".");
    std::string text = "1.5";
    ToLocaleDecimal(text);
    EXPECT_EQ(text, "1.5");
}

TEST_F(ValueTextTest, HexTextsOfParameterNumbers) {
    for (const auto& [text, hex] : std::vector<std::pair<std::string, std::string>>{
             {"0", "00"}, {"5", "05"}, {"8", "08"}, {"10", "0A"}, {"20", "14"}, {"255", "FF"}, {"300", "12C"}}) {
        EXPECT_EQ(TwoDigitHex(text), hex) << text;
    }
    EXPECT_EQ(ThrownNumber([] { TwoDigitHex("x"); }), twr::vb::VbErrTypeMismatch);

    TuningParamTable.resize(3);
    TuningParamTable[2][1] = "26";
    GainParamTable.resize(2);
    GainParamTable[1][1] = "7";
    EXPECT_EQ(TuningTableHex(2), "1A");
    EXPECT_EQ(GainTableHex(1), "07");
    EXPECT_EQ(ThrownNumber([] { TuningTableHex(3); }), twr::vb::VbErrSubscript);
    EXPECT_EQ(ThrownNumber([] { TuningTableHex(0); }), twr::vb::VbErrSubscript);
    EXPECT_EQ(ThrownNumber([] { GainTableHex(2); }), twr::vb::VbErrSubscript);
}

TEST_F(ValueTextTest, HexToDecimalText) {
    struct Case {
        std::string text;
        bool signExtend;
        std::string expected;
    };
    const Case cases[] = {
        {"FFFF", false, "65535"},
        {"FFFFFFFF", false, "4294967295"},
        {"0FFFF", false, "65535"},
        {"0", false, "0"},
        {"7f", false, "127"},
        {"80", true, "-128"},
        {"FFFFF", true, "-1"},
        {"8000", true, "32768"},
        {"80000000", true, "2147483648"},
        {"7F", true, "127"},
        {"0FFFF", true, "65535"},
        {"80", false, "128"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HexToDecimalText(c.text, c.signExtend), c.expected) << c.text << " " << c.signExtend;
    }
    EXPECT_EQ(ThrownNumber([] { HexToDecimalText("", false); }), twr::vb::VbErrTypeMismatch);
    EXPECT_EQ(ThrownNumber([] { HexToDecimalText("12G", false); }), twr::vb::VbErrTypeMismatch);
    EXPECT_EQ(ThrownNumber([] { HexToDecimalText("100000000", false); }), twr::vb::VbErrOverflow);
}

TEST_F(ValueTextTest, HexLetterValue) {
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>>{
             {"", "-1"}, {"7", "7"}, {"B", "11"}, {"A", "10"}, {"F", "15"}, {"12", "12"}}) {
        EXPECT_EQ(HexLetterValue(text), expected) << text;
    }
}

// ---- Text routines ----

TEST_F(ValueTextTest, PadAndCut) {
    std::string text = " ab ";
    PadRight(5, text);
    EXPECT_EQ(text, "ab   ");
    text = "abcd";
    PadRight(2, text);
    EXPECT_EQ(text, "abcd");
    text = "\xE3\x81\x82 ";  // one Japanese character counts as one
    PadRight(3, text);
    EXPECT_EQ(text, "\xE3\x81\x82  ");
    text = "    ";  // blanks only
    PadRight(2, text);
    EXPECT_EQ(text, "  ");
    text = "  a b  ";  // inner blanks stay
    PadRight(0, text);
    EXPECT_EQ(text, "a b");

    struct Case {
        std::string text, atNul, atSpace;
    };
    const Case cases[] = {
        {std::string("ABC\0X Y", 7), "ABC", std::string("ABC\0X", 5)},
        {"AB CD", "AB", "AB"},
        {"ABCD", "ABCD", "ABCD"},
        {"AB\rCD", "AB\rCD", "AB"},
        {"A\rB C", "A\rB", "A"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string nul = c.text;
        EXPECT_EQ(CutAtNul(nul), c.atNul);
        EXPECT_EQ(nul, c.atNul);
        std::string space = c.text;
        EXPECT_EQ(CutAtSpace(space), c.atSpace);
        EXPECT_EQ(space, c.atSpace);
    }
}

TEST_F(ValueTextTest, CharacterCountingTextRoutines) {
    const std::string jp = "\xE3\x81\x82\xE3\x81\x84\xE3\x81\x86x";  // three Japanese characters and "x"
    EXPECT_EQ(JpnLen(jp), 4);
    EXPECT_EQ(JpnLen(""), 0);
    EXPECT_EQ(JpnLeft(jp, 2), "\xE3\x81\x82\xE3\x81\x84");
    EXPECT_EQ(JpnLeft("ab", 5), "ab");
    EXPECT_EQ(JpnMid("abcdef", 3, 0), "cdef");
    EXPECT_EQ(JpnMid("abcdef", 3, 2), "cd");
    EXPECT_EQ(JpnMid("abc", 5, 1), "");
    EXPECT_EQ(JpnMid(jp, 3, 0), "\xE3\x81\x86x");
    EXPECT_EQ(JpnInStr(4, "abcabc", "b"), 5);
    EXPECT_EQ(JpnInStr(1, "abcabc", "B"), 0);
    EXPECT_EQ(JpnInStr(3, "abc", ""), 3);
    EXPECT_EQ(JpnInStr(1, jp, "x"), 4);
}

// ---- Shared-state routines ----

TEST_F(ValueTextTest, ClearingSharedTexts) {
    TuningValue.fill("v");
    GainSearchTexts.fill("g");
    ClearTuningValueTexts();
    for (int row = 0; row < kTuningValueRows; ++row) {
        const bool cleared = (row >= 2 && row <= 19 && row != 5) || row == 25;
        EXPECT_EQ(TuningValue[static_cast<std::size_t>(row)], cleared ? "" : "v") << "row " << row;
    }
    ClearGainSearchTexts();
    for (const std::string& text : GainSearchTexts) EXPECT_EQ(text, "");

    struct FakeLabel {
        std::string caption = "old";
        void SetCaption(const std::string& c) { caption = c; }
    } label;
    ScratchText = "file.prm";
    ClearLabelText(label);
    EXPECT_EQ(label.caption, "");
    EXPECT_EQ(ScratchText, "");
}

TEST_F(ValueTextTest, SelectParamGridRowSelectsTheWholeRow) {
    struct FakeGrid : ParamGridColumns {
        std::int32_t col = 3, colSel = 3;
        std::int32_t Cols() const override { return 6; }
        void SetCol(std::int32_t c) override { col = c; }
        void SetColSel(std::int32_t c) override { colSel = c; }
    } grid;
    SelectParamGridRow();  // no parameter window: nothing to do
    ParamGridSelection = &grid;
    SelectParamGridRow();
    ParamGridSelection = nullptr;
    EXPECT_EQ(grid.col, 0);
    EXPECT_EQ(grid.colSel, 5);
}

}  // namespace
}  // namespace twr::app
