/*
 * Checks how decimal text is turned between the point form kept in files and the screen form of
 * the locale. The chosen symbol is shared state, so the fixture resets it around each test.
 */
#include <gtest/gtest.h>

#include "platform/text/decimal_symbol.h"
#include "temp_folder.h"

using namespace twr::text;

namespace {

class DecimalSymbol : public twr::test::TempFolderTest {};

TEST_F(DecimalSymbol, ConvertsBetweenFileAndScreenForms) {
    struct Case {
        const char* symbol;
        const char* file;
        const char* screen;
    };
    const Case cases[] = {
        {".", "12.5", "12.5"},
        {",", "12.5", "12,5"},
        {",", "-0.001", "-0,001"},
        {",", "100", "100"},
    };
    for (const auto& c : cases) {
        SetLocaleDecimalSymbol(c.symbol);
        EXPECT_EQ(LocaleDecimalSymbol(), c.symbol);
        EXPECT_EQ(ToLocaleDecimalText(c.file), c.screen);
        EXPECT_EQ(ToPointDecimalText(c.screen), c.file);
    }
}

TEST_F(DecimalSymbol, DefaultComesFromTheNumericLocale) {
    // LC_ALL outranks LC_NUMERIC and LANG, so the machine's own locale cannot decide the expected
    // default.
    setenv("LC_ALL", "C", 1);
    ResetDecimalSymbolState();
    EXPECT_EQ(LocaleDecimalSymbol(), ".");
    EXPECT_EQ(LocaleThousandsSymbol(), ",");
    unsetenv("LC_ALL");
    SetLocaleDecimalSymbol(",");
    EXPECT_EQ(LocaleThousandsSymbol(), ".");  // never the same as the decimal symbol
}

}  // namespace
