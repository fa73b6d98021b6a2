#include <gtest/gtest.h>

#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vbrt.h"

using namespace twr::vb;

namespace {

class VbFormat : public ::testing::Test {
protected:
    void SetUp() override { twr::text::SetLocaleDecimalSymbol("."); }
    void TearDown() override { twr::text::ResetDecimalSymbolState(); }
};

struct Case {
    double value;
    const char* pattern;
    const char* want;
};

TEST_F(VbFormat, NumberPatterns) {
    const Case cases[] = {
        {3.14159, "0.00", "3.14"},
        {2.5, "0", "3"},  // halves away from zero, unlike CInt
        {-2.5, "0", "-3"},
        {0.125, "0.00", "0.13"},
        {2.675, "0.00", "2.68"},  // rounded as the decimal text shows it
        {0.05, "0.0", "0.1"},
        {0.5, "#0.0", "0.5"},
        {0.5, "#.0", ".5"},
        {12.5, ".0", "12.5"},  // integer digits show without a placeholder
        {17.25, "##0.0", "17.3"},
        {123456, "##0.0", "123456.0"},
        {3, "#####0", "3"},
        {1.5, "#####0.00", "1.50"},
        {1.0005, "#0.000", "1.001"},
        {5, "00", "05"},
        {123, "00", "123"},
        {7, "0000", "0007"},
        {42, "00000", "00042"},
        {-5, "000", "-005"},
        {0, "#", ""},
        {5, "#.##", "5."},
        {5.1, "#.##", "5.1"},
        {0, ".", "."},
        {12.7, "0.", "13."},
        {1234567.891, "#,##0", "1,234,568"},
        {999.5, "#,##0", "1,000"},
        {12, "#,##0", "12"},
        {0, "#,##0", "0"},
        {1234.56, "#,##0.0", "1,234.6"},
        {1234567, "0,", "1235"},  // a comma before the point scales by 1000
        {0.25, "0%", "25%"},
        {0.256, "0.0%", "25.6%"},
        {12345, "0.0E+00", "1.2E+04"},
        {0.000123, "0.00E+00", "1.23E-04"},
        {9.99, "0.0E+00", "1.0E+01"},
        {0, "0.0E+00", "0.0E+00"},
        {-12345, "0.00E+00", "-1.23E+04"},
        {1234.5, "0.000000000E+##", "1.234500000E+3"},
        {0.5, "0.0E-00", "5.0E-01"},
        {50, "0.0E-00", "5.0E01"},
        {-1, "0;(0)", "(1)"},
        {0, "0;(0);\"zero\"", "zero"},
        {1, "0;(0);zero", "1"},
        {-0.01, "0.0", "-0.0"},
        {12.5, "0.0 \"ms\"", "12.5 ms"},
        {12, "\\#00", "#12"},
        {1.5, "", "1.5"},
        {1.5, "General Number", "1.5"},
        {1.5, "Fixed", "1.50"},
        {1234.5, "Standard", "1,234.50"},
        {1, "Percent", "100.00%"},
        {1234.5, "Scientific", "1.23E+03"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.value << " \"" << c.pattern << '"';
    EXPECT_EQ(Format(5, "00"), "05");  // whole numbers
}

TEST_F(VbFormat, OutputUsesTheLocaleSymbols) {
    twr::text::SetLocaleDecimalSymbol(",");
    const Case cases[] = {
        {3.14159, "0.00", "3,14"},
        {1234.56, "#,##0.0", "1.234,6"},
        {0, ".", ","},
        {1.5, "", "1,5"},
        {12345, "0.0E+00", "1,2E+04"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format(c.value, c.pattern), c.want) << c.value << " \"" << c.pattern << '"';
    // A number text is read with the locale symbol.
    EXPECT_EQ(Format("12,5", "0.00"), "12,50");
}

TEST_F(VbFormat, TextPatterns) {
    EXPECT_EQ(Format("5", "@@@"), "  5");
    EXPECT_EQ(Format("42", "@@@"), " 42");
    EXPECT_EQ(Format("abcd", "@@@"), "abcd");  // a longer text is not cut
    EXPECT_EQ(Format("ab", "!@@@"), "ab ");
    EXPECT_EQ(Format("ab", "&&&"), "ab");
    EXPECT_EQ(Format("ab", ">@@"), "AB");
    EXPECT_EQ(Format("Servo Amp", ">"), "SERVO AMP");  // case alone, no placeholder
    EXPECT_EQ(Format("Servo \xC3\x84mp", "<"), "servo \xC3\xA4mp");
    EXPECT_EQ(Format("12.5", ">"), "12.5");
    EXPECT_EQ(Format("12", "(@@@)"), "( 12)");
    EXPECT_EQ(Format("12.5", "0.00"), "12.50");  // a number text takes a number pattern
    EXPECT_EQ(Format("abc", "0.0"), "abc");      // any other text is kept
}

TEST_F(VbFormat, DatePatterns) {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 7;
    t.tm_wday = 1;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    EXPECT_EQ(FormatDateTime(t, "yyyy/mm/dd"), "2026/12/07");
    EXPECT_EQ(FormatDateTime(t, "hh:nn:ss"), "09:05:03");
    EXPECT_EQ(FormatDateTime(t, "hh:mm"), "09:05");  // minutes right after an hour
    EXPECT_EQ(FormatDateTime(t, "yy-m-d h:n:s"), "26-12-7 9:5:3");
    EXPECT_EQ(FormatDateTime(t, "mmm dd, dddd"), "Dec 07, Monday");
    EXPECT_EQ(FormatDateTime(t, "General Date"), "2026/12/07 09:05:03");
    t.tm_hour = t.tm_min = t.tm_sec = 0;
    EXPECT_EQ(FormatDateTime(t, "General Date"), "2026/12/07");
}

}  // namespace
