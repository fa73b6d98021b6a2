// The absolute-position window's 64-bit answers as the engineer reads them, as a table.
#include <gtest/gtest.h>

#include "monitor/abs_data.h"
#include "platform/text/vb_error.h"

namespace twr::monitor {
namespace {

TEST(AbsDataTextTest, SixteenDigitsAreReadAsTwosComplementAndShownAsDecimals) {
    struct Case {
        const char* answer;
        const char* shown;
    } cases[] = {
        {"0000000000000000", "0"},
        {"FFFFFFFFFFFFFFFF", "-1"},
        {"0000000100000000", "4294967296"},
        {"00000000FFFFFFFF", "4294967295"},
        {"FFFFFFFF00000000", "-4294967296"},
        {"0000000000003FFF", "16383"},
        {"00038D7EA4C67FFF", "999999999999999"},  // the largest plain number
        {"00038D7EA4C68000", "1E+15"},            // 10^15: exponent form from here on
        {"FFFC72815B398000", "-1E+15"},
        {"8000000000000000", "-9.22337203685478E+18"},
        {"7FFFFFFFFFFFFFFF", "9.22337203685478E+18"},
        {"ffffffffffffff9c", "-100"},
    };
    for (const Case& c : cases) EXPECT_EQ(AbsoluteValueText(c.answer), c.shown) << c.answer;
}

TEST(AbsDataTextTest, AnAnswerOfAnotherFormIsARunTimeError) {
    for (const char* answer : {"", "FFFF", "00000000000000000", "000000000000000G", " 000000000000001"}) {
        try {
            AbsoluteValueText(answer);
            ADD_FAILURE() << answer;
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, vb::VbErrTypeMismatch) << answer;
        }
    }
}

}  // namespace
}  // namespace twr::monitor
