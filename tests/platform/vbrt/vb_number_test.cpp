#include <gtest/gtest.h>
#include <cmath>

#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vbrt.h"

using namespace twr::vb;

namespace {

// The run-time error number a call raises (0 when it raises none).
template <typename F>
int NumberErrorOf(F&& call) {
    try {
        call();
    } catch (const VbError& e) {
        return e.number;
    }
    return 0;
}

class VbNumber : public ::testing::Test {
protected:
    void SetUp() override { twr::text::SetLocaleDecimalSymbol("."); }
    void TearDown() override { twr::text::ResetDecimalSymbolState(); }
};

TEST_F(VbNumber, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12", 12},         {"  12.5abc", 12.5}, {" 12 34", 1234},   {"1 . 5", 1.5},     {"\t-3", -3},
        {"+7", 7},          {"1e3", 1000},       {"2.5E-2", 0.025},  {"1d2", 100},       {"1e", 1},
        {"1.2.3", 1.2},     {".5", 0.5},         {"-.5", -0.5},      {"5.", 5},          {"", 0},
        {"abc", 0},         {"1,5", 1},          {"&H1F", 31},       {"&h1f", 31},       {"&HFFFF", -1},
        {"&H8000", -32768}, {"&H10000", 65536},  {"&HFFFF&", 65535}, {"&HFFFFFFFF", -1}, {"&O17", 15},
        {"&H", 0},          {"0010", 10},        {"12\r34", 12},     {"-", 0},           {"+", 0},
        {".", 0},           {"-5.", -5},         {"+.5", 0.5},       {"-0", 0},          {"1..2", 1},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << '"' << c.text << '"';
    // Val never uses the locale symbol.
    twr::text::SetLocaleDecimalSymbol(",");
    EXPECT_DOUBLE_EQ(Val("1,5"), 1);
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
    EXPECT_EQ(NumberErrorOf([] { Val("1e999"); }), 6);
    EXPECT_EQ(NumberErrorOf([] { Val("&H100000000"); }), 6);
    // A plain number too large for a double, with or without blanks.
    const std::string huge(400, '9');
    EXPECT_EQ(NumberErrorOf([&] { Val(huge); }), 6);
    EXPECT_EQ(NumberErrorOf([&] { Val(" " + huge); }), 6);
    EXPECT_DOUBLE_EQ(Val("0." + huge), 1.0);
}

// The plain-number reader gives CLng(Val(text)) wherever it answers, and leaves every other text
// (blanks, exponents, too many digits, no digit) to Val.
TEST_F(VbNumber, ReadPlainWholeIsClngOfVal) {
    const char* read[] = {
        "0",    "-0",  "+7",   "0064",     "000000000000123",  "999999999", "-999999999", "2.5",   "3.5",    "-2.5",
        "-3.5", "0.5", "-0.5", "1.4999",   "1.500001",         "-1.500001", "2.499999",   "100.0", "-50.25", "5.",
        ".5",   "-.5", "+.5",  "0.000001", "999999999.999999",
    };
    for (const char* text : read) {
        std::int32_t value = 12345;
        EXPECT_TRUE(ReadPlainWhole(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, CLng(Val(text))) << '"' << text << '"';
    }
    const char* left[] = {
        "",    "-",   ".",          "-.",          " 5",        "5 ",          "1e3",   "&H10",
        "1,5", "+-5", "1000000000", "-1000000000", "1.1234567", "99999999999", "1.2.3", "12a",
    };
    for (const char* text : left) {
        std::int32_t value = 12345;
        EXPECT_FALSE(ReadPlainWhole(text, value)) << '"' << text << '"';
        EXPECT_EQ(value, 12345) << '"' << text << '"';
    }
}

TEST_F(VbNumber, WholeNumberConversionsRoundHalfToEven) {
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {{2.5, 2},    {3.5, 4},    {-2.5, -2}, {-3.5, -4},       {0.5, 0},          {1.5, 2},
                          {2.4999, 2}, {2.5001, 3}, {-0.4, 0},  {32767.4, 32767}, {-32768.5, -32768}};
    for (const auto& c : cases) EXPECT_EQ(CInt(c.in), c.out) << c.in;
    EXPECT_EQ(CLng(2147483647.0), 2147483647);
    EXPECT_EQ(CLng(-2.5), -2);
    EXPECT_EQ(CLng(70000.5), 70000);

    const double overflow[] = {32767.5, -32768.6, 1e10, NAN};
    for (const double v : overflow) EXPECT_EQ(NumberErrorOf([v] { CInt(v); }), 6) << v;
    EXPECT_EQ(NumberErrorOf([] { CLng(2147483647.5); }), 6);
}

TEST_F(VbNumber, TextConversionsUseTheLocaleSymbol) {
    EXPECT_EQ(CInt(std::string_view(" 12 ")), 12);
    EXPECT_EQ(CInt(std::string_view("2.5")), 2);
    EXPECT_EQ(CInt(std::string_view("-7.5")), -8);
    EXPECT_EQ(CInt(std::string_view("&HFF")), 255);
    EXPECT_EQ(CLng(std::string_view("70000")), 70000);
    EXPECT_DOUBLE_EQ(CDbl("1e3"), 1000);
    EXPECT_DOUBLE_EQ(CDbl("-0.25"), -0.25);

    const char* mismatches[] = {"", "abc", "12a", "1 2", "1.2.3", "-", ".", "1e", "1,5"};
    for (const char* t : mismatches) EXPECT_EQ(NumberErrorOf([t] { CInt(std::string_view(t)); }), 13) << t;
    EXPECT_EQ(NumberErrorOf([] { CInt(std::string_view("40000")); }), 6);
    EXPECT_EQ(NumberErrorOf([] { CDbl("1e999"); }), 6);
    EXPECT_FLOAT_EQ(CSng("0.1"), 0.1f);
    EXPECT_EQ(NumberErrorOf([] { CSng("1e39"); }), 6);

    twr::text::SetLocaleDecimalSymbol(",");
    EXPECT_DOUBLE_EQ(CDbl("1,5"), 1.5);
    EXPECT_EQ(CInt(std::string_view("3,5")), 4);
    EXPECT_EQ(NumberErrorOf([] { CDbl("1.5"); }), 13);  // "." is no decimal symbol here
    EXPECT_TRUE(IsNumeric("-1,5"));
    EXPECT_FALSE(IsNumeric("1.5"));
}

TEST_F(VbNumber, IsNumeric) {
    const char* yes[] = {"0", " 12 ", "-1.5", "+3", ".5", "5.", "1E3", "2.5e-3", "&H1F"};
    const char* no[] = {"", " ", "abc", "1a", "--1", "1-", "1.2.3", "e3", "&H", "&HZ"};
    for (const char* t : yes) EXPECT_TRUE(IsNumeric(t)) << t;
    for (const char* t : no) EXPECT_FALSE(IsNumeric(t)) << t;
}

TEST_F(VbNumber, FixIntRound) {
    EXPECT_EQ(Fix(-2.7), -2);
    EXPECT_EQ(Int(-2.7), -3);
    EXPECT_EQ(Fix(2.7), 2);
    EXPECT_EQ(Int(2.7), 2);
    struct Case {
        double in;
        int digits;
        double out;
    };
    const Case cases[] = {{2.5, 0, 2},      {3.5, 0, 4},        {-2.5, 0, -2}, {0.125, 2, 0.12},
                          {0.375, 2, 0.38}, {1.2345, 3, 1.234}, {12.0, 2, 12}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Round(c.in, c.digits), c.out) << c.in << "," << c.digits;
    EXPECT_EQ(NumberErrorOf([] { Round(1.0, -1); }), 5);
}

TEST_F(VbNumber, HexUsesTheTypeWidth) {
    EXPECT_EQ(Hex(std::int16_t(-1)), "FFFF");
    EXPECT_EQ(Hex(-1), "FFFFFFFF");
    EXPECT_EQ(Hex(std::int16_t(-32768)), "8000");
    EXPECT_EQ(Hex(0), "0");
    EXPECT_EQ(Hex(255), "FF");
    EXPECT_EQ(Hex(300), "12C");
    EXPECT_EQ(Hex(std::uint8_t(10)), "A");
    EXPECT_EQ(Hex(std::uint16_t(0xABCD)), "ABCD");
    EXPECT_EQ(Hex(std::uint32_t(0x80000000u)), "80000000");
    EXPECT_EQ(Hex(std::int64_t(-2)), "FFFFFFFE");
    EXPECT_EQ(Hex(254.5), "FE");  // a double is rounded half to even first
    EXPECT_EQ(NumberErrorOf([] { Hex(std::int64_t(1) << 40); }), 6);
}

TEST_F(VbNumber, StrAndCStr) {
    struct Case {
        double in;
        const char* str;
        const char* cstr;
    };
    const Case cases[] = {
        {0, " 0", "0"},
        {5, " 5", "5"},
        {-5, "-5", "-5"},
        {0.5, " .5", "0.5"},
        {-0.5, "-.5", "-0.5"},
        {1.25, " 1.25", "1.25"},
        {1e20, " 1E+20", "1E+20"},
        {1e15, " 1E+15", "1E+15"},
        {123456789012345.0, " 123456789012345", "123456789012345"},
        {0.0001, " .0001", "0.0001"},
        {0.00001, " 1E-05", "1E-05"},
        {-1.5e-7, "-1.5E-07", "-1.5E-07"},
        {0.1 + 0.2, " .3", "0.3"},  // 15 significant digits
        {-0.0, " 0", "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Str(c.in), c.str) << c.in;
        EXPECT_EQ(CStr(c.in), c.cstr) << c.in;
    }
    EXPECT_EQ(Str(42), " 42");
    EXPECT_EQ(Str(-42), "-42");
    EXPECT_EQ(StrSingle(0.1f), " .1");
    EXPECT_EQ(CStr(7), "7");

    twr::text::SetLocaleDecimalSymbol(",");
    EXPECT_EQ(CStr(0.5), "0,5");
    EXPECT_EQ(Str(0.5), " .5");  // Str always uses "."
}

}  // namespace
