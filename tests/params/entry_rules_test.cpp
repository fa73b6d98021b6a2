// The multi-axis grid's verdict on a finished edit, and its help topics, under both decimal symbols.
#include "params/entry_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shared_tables.h"
#include "platform/text/decimal_symbol.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

// The symbol "." in a case's texts stands for the locale's decimal symbol.
std::string Local(std::string text, const std::string& symbol) {
    // Replaces each point by the symbol's first character, so the length stays the same: 1.239
    // becomes 1,239 under a comma.
    for (char& c : text) {
        if (c == '.') c = symbol[0];
    }
    return text;
}

// One row of the table: the cell and its surroundings, then the expected outcome. The texts are
// written with a point and pass through Local before use.
struct EditCase {
    const char* what;
    std::string cellText;
    std::string entry;
    std::string range;
    bool groupOpen = true;
    std::string block = "0000";
    int tab = 2;
    int row = 5;
    bool rangeCheckOff = false;
    MltEditVerdict verdict = MltEditVerdict::Accepted;
    std::string entryAfter;  // the editor's text at the end (or what the cell shows when refused)
    bool changed = false;
};

// The parameter is the decimal symbol, so the whole table runs once for each symbol.
class MltEditTest : public test::TwrFixture, public ::testing::WithParamInterface<std::string> {};

TEST_P(MltEditTest, FinishingAnEditFollowsTheStepsInOrder) {
    const std::string symbol = GetParam();
    text::SetLocaleDecimalSymbol(symbol);
    using V = MltEditVerdict;
    // Some rows turn on a detail. In 0000-1112h the entry 0003 is refused although it is below the
    // maximum, because its last digit 3 exceeds the maximum's 2: hexadecimal values are compared
    // digit by digit. In -100-100 the first dash is a sign and the second separates the limits.
    // RangeCheckOff lets 12 pass a range of 0-10, but neither 1a nor an entry of eleven
    // characters.
    const std::vector<EditCase> cases = {
        {"an empty cell takes nothing", "", "12", "0-100", true, "0000", 2, 5, false, V::Accepted, "", false},
        {"an open value cannot be deleted", "100", "", "0-1000", true, "0000", 2, 5, false, V::Rejected, "", false},
        {"a closed group: clearing is accepted", "100", "", "0-1000", false, "0000", 2, 5, false, V::Accepted, "",
         false},
        {"a closed group: a value is refused", "100", "5", "0-1000", false, "0000", 2, 5, false, V::Rejected, "5",
         false},
        {"block 000A: tab 1 row 5 refused", "2", "3", "0-10", true, "000A", 1, 5, false, V::Rejected, "3", false},
        {"block 000A with a blank: row 19 checked", "2", "3", "0-10", true, "000A ", 1, 19, false, V::Accepted, "3",
         true},
        {"block 000A: tab 1 row 5 cleared", "2", "", "0-10", true, "000A", 1, 5, false, V::Accepted, "", false},
        {"surplus decimals are rounded", "1.00", "1.239", "0.00-10.00", true, "0000", 2, 5, false, V::Accepted, "1.24",
         true},
        {"missing decimals are filled", "1.00", "5", "0.00-10.00", true, "0000", 2, 5, false, V::Accepted, "5.00",
         true},
        {"the decimal symbol alone", "1.00", ".", "0.00-10.00", true, "0000", 2, 5, false, V::Rejected, ".", false},
        {"a decimal symbol where the value has none", "100", "1.5", "0-1000", true, "0000", 2, 5, false, V::Rejected,
         "1.5", false},
        {"hexadecimal padded and upper-cased", "0A1B", "1b", "0000-FFFFh", true, "0000", 2, 5, false, V::Accepted,
         "001B", true},
        {"hexadecimal digit above the maximum's", "0002", "0003", "0000-1112h", true, "0000", 2, 5, false, V::Rejected,
         "0003", false},
        {"hexadecimal digit with RangeCheckOff", "0002", "0003", "0000-1112h", true, "0000", 2, 5, true, V::Accepted,
         "0003", true},
        {"negative minimum: inside", "-20", "-50", "-100-100", true, "0000", 2, 5, false, V::Accepted, "-50", true},
        {"negative minimum: below", "-20", "-150", "-100-100", true, "0000", 2, 5, false, V::Rejected, "-150", false},
        {"above the maximum with RangeCheckOff", "5", "12", "0-10", true, "0000", 2, 5, true, V::Accepted, "12", true},
        {"a format error with RangeCheckOff", "5", "1a", "0-10", true, "0000", 2, 5, true, V::Rejected, "1A", false},
        {"longer than the field", "5", "12345678901", "0-10", true, "0000", 2, 5, true, V::Rejected, "12345678901",
         false},
        {"a range of one value: that value", "4", "5", "5", true, "0000", 2, 5, false, V::Accepted, "5", true},
        {"a range of one value: another", "5", "6", "5", true, "0000", 2, 5, false, V::Rejected, "6", false},
        {"an empty range", "4", "5", "", true, "0000", 2, 5, false, V::Rejected, "5", false},
        {"the same value", "100", "100", "0-1000", true, "0000", 2, 5, false, V::Accepted, "100", false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Set anew for each row, as it is shared by the process and FinishMltEdit takes no such
        // argument.
        app::RangeCheckOff = c.rangeCheckOff;
        MltEditCell cell;
        cell.cellText = Local(c.cellText, symbol);
        cell.entry = Local(c.entry, symbol);
        // The stored value is the cell's text filled with blanks to ten characters, so a case's
        // cell text must not be longer than that.
        cell.stored = cell.cellText + std::string(10 - cell.cellText.size(), ' ');
        cell.range = Local(c.range, symbol);
        cell.groupOpen = c.groupOpen;
        cell.blockSetting = c.block;
        cell.tab = c.tab;
        cell.row = c.row;
        const MltEditOutcome out = FinishMltEdit(cell);
        EXPECT_EQ(out.verdict, c.verdict);
        // On a refusal this still holds the entry, adjusted as far as the steps got: 1a comes back
        // as 1A.
        EXPECT_EQ(out.entry, Local(c.entryAfter, symbol));
        EXPECT_EQ(out.changed, c.changed);
        if (c.changed) {
            // The table gets the ten-character form, 1.24 and six blanks for instance. It is
            // looked at only for a changed value.
            EXPECT_EQ(out.tableValue, Local(c.entryAfter, symbol) + std::string(10 - c.entryAfter.size(), ' '));
        }
    }
    // Switched off again so that later tests in the same process start with the range check in
    // force.
    app::RangeCheckOff = false;
}

// Runs the suite under a point and a comma; a parameterized test without such a line would not run
// at all.
INSTANTIATE_TEST_SUITE_P(BothSymbols, MltEditTest, ::testing::Values(std::string("."), std::string(",")));

TEST(MltHelpTopicTest, TheTopicFollowsTheKindAndTab) {
    struct HelpCase {
        std::int16_t type, subKind;
        int tab, row;
        std::string name;
        std::int32_t topic;
    };
    // Where a tab has its own help, the topic is a base plus the row: type 21 on tab 1, row 5
    // gives 2000 + 5, and sub-kind 1 on tab 5, row 3 gives 2400 + 3. Type 24 on tab 2 gives the
    // bare row, 6. A blank name, the name passed as spare, or a tab without topics of its own for
    // that sub-kind falls back to 400.
    const std::vector<HelpCase> cases = {
        {21, 0, 1, 5, "gain", 2005}, {21, 0, 5, 5, "gain", 400},  {21, 1, 5, 3, "gain", 2403},
        {21, 2, 8, 4, "gain", 2604}, {22, 0, 3, 7, "gain", 2207}, {24, 0, 2, 6, "gain", 6},
        {21, 0, 1, 5, "  ", 400},    {21, 0, 1, 5, "Spare", 400}, {21, 3, 6, 2, "gain", 400},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind) + " tab " + std::to_string(c.tab));
        EXPECT_EQ(MltHelpTopic(c.type, c.subKind, c.tab, c.row, c.name, "Spare", "Reserved"), c.topic);
    }
}

}  // namespace
}  // namespace twr::params
