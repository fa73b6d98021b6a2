// The texts the gain switching and command filter dialogs compose: the packed digits of the
// switching selection and the filter control, the decimal form of the values after switching in
// either decimal symbol, and what a switching selection opens for editing.
#include <gtest/gtest.h>

#include <string>

#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "tuning/switching_texts.h"

namespace twr::tuning {
namespace {

class SwitchingTextsTest : public test::TwrFixture {};

TEST_F(SwitchingTextsTest, ANewDigitKeepsEveryOtherCharacter) {
    struct Case {
        std::int16_t type;
        const char* text;
        bool middle;  // the condition or shape digit, else the selection digit
        int digit;
        const char* composed;
    };
    const Case cases[] = {
        {20, "0012", true, 0, "0002"}, {20, "0012", false, 3, "0013"}, {25, "012", true, 0, "002"},
        {25, "012", false, 4, "014"},  {20, "0010", true, 0, "0000"},  {25, "010", true, 0, "000"},
        {20, "A1F2", true, 1, "A112"}, {20, "12", false, 1, "0011"},  // a short text is padded first
        {25, "0123", true, 1, "113"},                                 // a long one keeps its last characters
    };
    for (const Case& c : cases) {
        const std::string got =
            c.middle ? WithMiddleDigit(c.text, c.digit, c.type) : WithLastDigit(c.text, c.digit, c.type);
        EXPECT_EQ(got, c.composed) << c.type << " " << c.text << " " << c.digit;
    }
    EXPECT_EQ(MiddleDigit("0012", 20), "1");
    EXPECT_EQ(MiddleDigit("012", 25), "1");
    EXPECT_EQ(MiddleDigit("012", 20), "");  // not the type's width: no digit
    EXPECT_EQ(LastDigit("0012"), "2");
}

TEST_F(SwitchingTextsTest, TheNotchShapesAndTheFilterModeMoveOnePlaceOnType25) {
    struct Case {
        std::int16_t type;
        const char* text;
        NotchShapePart part;
        int position;
        const char* expected;
    };
    const Case cases[] = {
        {20, "0123", NotchShapePart::Width, 5, "0523"},  {20, "0123", NotchShapePart::Depth, 0, "0103"},
        {20, "0120", NotchShapePart::Switch, 1, "0121"}, {25, "123", NotchShapePart::Width, 5, "523"},
        {25, "123", NotchShapePart::Depth, 0, "103"},    {25, "120", NotchShapePart::Switch, 1, "121"},
        {20, "12", NotchShapePart::Depth, 3, "0032"},  // a short text is brought to its width first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " type " + std::to_string(c.type));
        const std::string rebuilt = WithNotchShape(c.text, c.part, c.position, c.type);
        EXPECT_EQ(rebuilt, c.expected);
        EXPECT_EQ(NotchShapeCode(rebuilt, c.part, c.type), std::to_string(c.position));
    }
    EXPECT_EQ(WithFilterTuningMode("0011", 2, 20), "0012");
    EXPECT_EQ(WithFilterTuningMode("011", 2, 25), "012");
    EXPECT_EQ(NotchShapeCode("0123", NotchShapePart::Depth, 25), "");
    // A list position is one digit of the text: a longer list must not spill into the next code.
    EXPECT_THROW(WithNotchShape("0123", NotchShapePart::Depth, 10, 20), vb::VbError);
    EXPECT_THROW(WithFilterTuningMode("0011", -1, 20), vb::VbError);
}

TEST_F(SwitchingTextsTest, OnlyTheDigitsOfAnOptionNameOne) {
    struct Case {
        const char* digit;
        int highest, option;
    };
    for (const Case c : {Case{"0", 4, 0}, Case{"4", 4, 4}, Case{"5", 4, -1}, Case{"7", 4, -1}, Case{"A", 4, -1},
                         Case{"", 4, -1}, Case{"1", 1, 1}, Case{"2", 1, -1}, Case{"12", 4, -1}})
        EXPECT_EQ(OptionOfDigit(c.digit, c.highest), c.option) << "'" << c.digit << "'";
}

TEST_F(SwitchingTextsTest, TheDecimalFormUsesTheUsersSymbol) {
    struct Case {
        const char* symbol;
        const char* text;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {".", "7", 1, "7.0"},      {",", "7", 1, "7,0"},   {".", "0.256", 2, "0.26"},
        {",", "0,256", 2, "0,26"}, {".", "12.5", 0, "13"}, {".", "300", 1, "300.0"},
    };
    for (const Case& c : cases) {
        text::SetLocaleDecimalSymbol(c.symbol);
        EXPECT_EQ(WithDecimals(c.text, c.decimals), c.shown) << c.symbol << " " << c.text;
    }
}

TEST_F(SwitchingTextsTest, TheSelectionOpensWhatItUses) {
    struct Case {
        int selection;
        bool manual;
        GainSwitchEnables e;
    };
    const Case cases[] = {
        {0, true, {false, false, false, false}},
        {1, true, {false, true, true, true}},
        {2, true, {true, true, true, true}},
        {4, false, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        const GainSwitchEnables e = GainSwitchEnablesFor(c.selection, c.manual);
        EXPECT_EQ(e.conditionValue, c.e.conditionValue) << c.selection;
        EXPECT_EQ(e.timeConstant, c.e.timeConstant) << c.selection;
        EXPECT_EQ(e.gains, c.e.gains) << c.selection;
        EXPECT_EQ(e.vibration, c.e.vibration) << c.selection;
    }
    EXPECT_EQ(ConditionUnitText(1), 0);
    EXPECT_EQ(ConditionUnitText(2), 24);
    EXPECT_EQ(ConditionUnitText(4), 26);
}

}  // namespace
}  // namespace twr::tuning
