/*
 * Checks the text rules for parameter ranges: splitting a range into its ends, clamping,
 * formatting and checking a value against it, and storing the result in a record or a text box.
 * Range texts are written with a decimal point, while values and split ends use the locale's
 * symbol, which is global state that a test sets before its calls. Most functions take the value
 * by reference and rewrite it in the form the range asks for. A refused value gives a silent
 * false, whereas a range that cannot be split is also reported as 0039.
 */
#include "advgs/records/value_ranges.h"

#include <gtest/gtest.h>

#include "advgs_fixture.h"
#include "platform/text/decimal_symbol.h"

namespace twr::advgs {
namespace {

class ValueRangesTest : public test::AdvgsFixture {};

TEST_F(ValueRangesTest, RangesSplitAtTheirSeparator) {
    struct Case {
        const char* range;
        bool ok;
        const char* upper;
        const char* lower;
        const char* alternative;
    };
    // The form is lower-upper, with an optional alternative and a slash in front. A leading minus
    // belongs to the lower end, so "-10--5" splits at the second minus into -10 and -5. The
    // hexadecimal mark h stays on the upper end.
    const Case cases[] = {
        {"-10-10", true, "10", "-10", ""},    {"-10--5", true, "-5", "-10", ""},
        {"0/10-100", true, "100", "10", "0"}, {"0000-FFFFh", true, "FFFFh", "0000", ""},
        {"10-100/0", false, "u", "l", "a"},   {"100", false, "u", "l", "a"},
        {"", false, "u", "l", "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        // The outputs start with marker texts: a failed split must leave them as they were, and a
        // good split without an alternative must empty the third.
        std::string upper = "u", lower = "l", alternative = "a";
        EXPECT_EQ(ParseRange(upper, lower, alternative, c.range), c.ok);
        EXPECT_EQ(upper, c.upper);
        EXPECT_EQ(lower, c.lower);
        EXPECT_EQ(alternative, c.alternative);
    }
    // Each failed split is reported.
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039", "0039"}));
}

TEST_F(ValueRangesTest, TheEndsTakeTheLocaleSymbol) {
    text::SetLocaleDecimalSymbol(",");
    std::string upper, lower, alternative;
    ASSERT_TRUE(ParseRange(upper, lower, alternative, "0.5/0.1-100.0"));
    EXPECT_EQ(upper, "100,0");
    EXPECT_EQ(lower, "0,1");
    EXPECT_EQ(alternative, "0,5");
    std::string value = "150,5";
    // True means the value was a number, not that it was in range: 150,5 is replaced by the upper
    // end and the call still succeeds.
    EXPECT_TRUE(ClampToRange(value, "0.1-100.0"));
    EXPECT_EQ(value, "100,0");
    EXPECT_EQ(DecimalPlaces("12,50"), 2);
    EXPECT_EQ(DecimalPlaces("12.50"), -1);  // not a number where the symbol is ","
    value = "7";
    EXPECT_TRUE(FormatToRangeDecimals(value, "0.1-100.0"));
    EXPECT_EQ(value, "7,0");
    value = "007,50";
    EXPECT_FALSE(CheckValueRange("0.1-100.0", value));  // two decimals against one
    value = "007,5";
    // An accepted value is also rewritten without its leading zeros, so callers must go on with
    // the changed text.
    EXPECT_TRUE(CheckValueRange("0.1-100.0", value));
    EXPECT_EQ(value, "7,5");
}

TEST_F(ValueRangesTest, ClampDecimalsAndFormat) {
    std::string value = "150";
    EXPECT_TRUE(ClampToRange(value, "0-100"));
    EXPECT_EQ(value, "100");
    value = "-3";
    EXPECT_TRUE(ClampToRange(value, "0/10-100"));  // the alternative is not a bound
    EXPECT_EQ(value, "10");
    value = "abc";
    EXPECT_FALSE(ClampToRange(value, "0-100"));
    EXPECT_EQ(value, "abc");

    EXPECT_EQ(DecimalPlaces("12.50"), 2);
    EXPECT_EQ(DecimalPlaces("12"), 0);
    EXPECT_EQ(DecimalPlaces("abc"), -1);

    EXPECT_TRUE(CheckDecimalCount("12.5", 1));
    EXPECT_FALSE(CheckDecimalCount("12.55", 1));
    EXPECT_FALSE(CheckDecimalCount("-5", 0));  // an integer range takes digits only
    // A hexadecimal range has no decimal count to compare with, so even a plain 5 is refused here.
    // Such ranges have to be checked by their digits instead.
    EXPECT_FALSE(CheckRangeDecimals("5", "0000-FFFFh"));

    value = "7";
    EXPECT_TRUE(FormatToRangeDecimals(value, "0.1-100.0"));
    EXPECT_EQ(value, "7.0");
    value = "0";
    EXPECT_TRUE(FormatToRangeDecimals(value, "0-100"));
    EXPECT_EQ(value, "0");
    value = "7.46";
    EXPECT_TRUE(FormatToRangeDecimals(value, "0.0-100.0"));
    EXPECT_EQ(value, "7.5");
    value = "1A";
    EXPECT_FALSE(FormatToRangeDecimals(value, "0000-FFFFh"));  // not a number
    value = "12";
    // The text is a number, but a hexadecimal range gives no decimals to format to, so it succeeds
    // unchanged.
    EXPECT_TRUE(FormatToRangeDecimals(value, "0000-FFFFh"));
    EXPECT_EQ(value, "12");
}

TEST_F(ValueRangesTest, ValuesAreCheckedAgainstTheirRange) {
    struct Case {
        const char* range;
        const char* value;
        bool ok;
        const char* after;
    };
    // -5 lies between -10 and 10 but is refused, because a range without decimals takes digits
    // only. With 0/10-100 the alternative 0 is accepted although it is below 10, while 5 is
    // neither the alternative nor inside the ends.
    const Case cases[] = {
        {"0.1-100.0", "7.25", false, "7.25"},  {"0.1-100.0", "007.5", true, "7.5"},
        {"-10-10", "-5", false, "-5"},         {"0-100", "100", true, "100"},
        {"0-100", "101", false, "101"},        {"0/10-100", "0", true, "0"},
        {"0/10-100", "5", false, "5"},         {"0001-0003h", "0003", true, "0003"},
        {"0001-0003h", "0004", false, "0004"}, {"0000-FFFFh", "00G0", false, "00G0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.range) + " " + c.value);
        std::string value = c.value;
        EXPECT_EQ(CheckValueRange(c.range, value), c.ok);
        // The text left behind by a refusal is not compared.
        if (c.ok) {
            EXPECT_EQ(value, c.after);
        }
    }
    EXPECT_TRUE(Shown().empty());
    std::string value = "5";
    EXPECT_FALSE(CheckValueRange("100", value));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(ValueRangesTest, ScaledTargetRoundsHalfToEvenAndClamps) {
    struct Case {
        const char* value;
        const char* target;
    };
    // The factor is 0.7. 25 gives 17.5 and 15 gives 10.5, which go to the even neighbours 18 and
    // 10; rounding halves up would turn the second into 11. 0 gives 0, which the lower end lifts
    // to 1.
    const Case cases[] = {{"25", "18"}, {"15", "10"}, {"1", "1"}, {"0", "1"}, {"143", "100"}, {"10", "7"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        std::string target = "old";
        EXPECT_TRUE(ScaledValueInRange(c.value, target, "1-99999"));
        EXPECT_EQ(target, c.target);
    }
    std::string target = "old";
    EXPECT_FALSE(ScaledValueInRange("x", target, "1-99999"));
    EXPECT_EQ(target, "old");
    EXPECT_TRUE(ScaledValueInRange("20", target, "0000-FFFFh"));  // no numeric ends: kept
    EXPECT_EQ(target, "old");
    EXPECT_TRUE(IsCleanValueText(""));
    EXPECT_TRUE(IsCleanValueText("09afAF"));
    EXPECT_FALSE(IsCleanValueText("0G"));
}

// The lookup by abbreviation finds a row in FilterRows, so one row there is enough; its last field
// is the range.
HeaData RecordWith(const HeaParamRow& row) {
    HeaData record;
    record.FilterRows.push_back(row);
    return record;
}

TEST_F(ValueRangesTest, CheckedSetPadsHexadecimalAndFormatsDecimal) {
    HeaData record = RecordWith({"FILT", "", "", "1", "00", "0000", "", "0000-FFFFh"});
    // The stored text has the four digits of the range's ends, so B becomes 000B.
    std::string value = "B";
    EXPECT_TRUE(SetHeaParamChecked(value, "FILT", record));
    EXPECT_EQ(record.FilterRows[0].Value, "000B");

    record = RecordWith({"X", "", "", "1", "00", "0001", "", "0001-0003h"});
    value = "3";
    EXPECT_TRUE(SetHeaParamChecked(value, "X", record));
    EXPECT_EQ(record.FilterRows[0].Value, "0003");
    value = "4";
    // 4 is above the upper end 0003. The row must keep its earlier value when the set is refused.
    EXPECT_FALSE(SetHeaParamChecked(value, "X", record));
    EXPECT_EQ(record.FilterRows[0].Value, "0003");

    record = RecordWith({"LPF", "", "", "1", "00", "10.0", "", "0.1-1000.0"});
    value = "020";
    EXPECT_TRUE(SetHeaParamChecked(value, "LPF", record));
    EXPECT_EQ(record.FilterRows[0].Value, "20.0");
    value = "2000";
    EXPECT_FALSE(SetHeaParamChecked(value, "LPF", record));
    EXPECT_EQ(record.FilterRows[0].Value, "20.0");
    // An abbreviation no row has: its empty range refuses the value (reported).
    value = "1";
    EXPECT_FALSE(SetHeaParamChecked(value, "NONE", record));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

// Holds the text in memory. SetText serves both sides: the test types with it, and the code under
// test writes the formatted or restored value back through it.
class Box : public TextBoxView {
public:
    explicit Box(std::string text) : text_(std::move(text)) {}
    std::string Text() const override { return text_; }
    void SetText(const std::string& text) override { text_ = text; }

private:
    std::string text_;
};

TEST_F(ValueRangesTest, TextBoxTakesANumberOrGetsTheOldValueBack) {
    text::SetLocaleDecimalSymbol(",");
    HeaData record = RecordWith({"VIC", "", "", "1", "00", "17,8", "", "0.1-1000.0"});
    Box box("20");
    // An accepted entry changes both places: the row gets the text with the range's one decimal,
    // and the box then shows that same text.
    EXPECT_TRUE(ApplyTextBoxParam(record, "VIC", box));
    EXPECT_EQ(record.FilterRows[0].Value, "20,0");
    EXPECT_EQ(box.Text(), "20,0");
    box.SetText("5000");
    // 5000 is above 1000, so the box gets the row's current 20,0 back and not the text it was
    // created with.
    EXPECT_FALSE(ApplyTextBoxParam(record, "VIC", box));
    EXPECT_EQ(box.Text(), "20,0");
    box.SetText("abc");
    EXPECT_FALSE(ApplyTextBoxParam(record, "VIC", box));
    EXPECT_EQ(box.Text(), "20,0");
    box.SetText("7");
    EXPECT_FALSE(ApplyTextBoxParam(record, "NONE", box));  // no row: nothing changed
    EXPECT_EQ(box.Text(), "7");
    // The input has a point even though the locale symbol is a comma; the pattern 1,00 supplies
    // the two decimals. The half below is rounded differently from ScaledValueInRange, where 10.5
    // becomes 10.
    EXPECT_EQ(FormatLikeValue("2.25", "1,00"), "2,25");
    EXPECT_EQ(FormatLikeValue("2.5", "3"), "3");  // a pattern rounds a half away from zero
}

}  // namespace
}  // namespace twr::advgs
