// The basic-settings editors without a widget: the numeric entry checks and formats, and the
// encoding of every selection editor, with decoding after encoding giving the same selection.
#include "params/basic_editors.h"

#include <gtest/gtest.h>

#include "app/shared_tables.h"
#include "params/basic_settings.h"
#include "platform/text/decimal_symbol.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

// Runs tables of cases through the entry checks and the selection encoder, each row under a trace
// that names it when it fails. The encoder takes the stored text, replaces the characters its
// editor owns and returns a parameter number with the new text; HexDigitAt, HexPairAt and
// DecimalValue read such a text back. The decimal symbol and app::RangeCheckOff are shared by the
// whole process, so the fixture sets both before each test and resets them after it.
class BasicEditorsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::RangeCheckOff = 0;
    }
    void TearDown() override {
        app::RangeCheckOff = 0;
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
};

TEST_F(BasicEditorsTest, WholeEntries) {
    struct Case {
        const char* entry;
        std::int16_t rangeOff;
        bool accepted;
    };
    // With the range check off 70000 passes, but the twelve-digit entry is still refused: the flag
    // lifts the range, not every limit.
    for (const Case& c :
         {Case{"100", 0, true}, Case{"1.5", 0, false}, Case{"-1", 0, false}, Case{"12a", 0, false},
          Case{"70000", 0, false}, Case{"70000", 1, true}, Case{"123456789012", 1, false}, Case{"", 0, false}}) {
        SCOPED_TRACE(std::string(c.entry) + " off " + std::to_string(c.rangeOff));
        app::RangeCheckOff = c.rangeOff;
        EXPECT_EQ(AcceptsWholeEntry(c.entry, "0-65535              "), c.accepted);
    }
}

TEST_F(BasicEditorsTest, TorqueLimitEntriesTakeTheDecimalsOfTheStoredValue) {
    struct Case {
        const char* stored;
        int type;
        const char* entry;
        bool adjusted;
        const char* text;
        bool accepted;
    };
    // With one decimal stored, 12.34 is cut to 12.3 and 5 is filled to 5.0. Letters come back in
    // upper case and fail the later check. With no decimals stored, 12.5 is left as it is and
    // conmachk returns false.
    for (const Case& c :
         {Case{"300.0     ", 20, "12.34", true, "12.3", true}, Case{"300.0     ", 20, "5", true, "5.0", true},
          Case{"300.0     ", 20, "abc", true, "ABC", false},
          Case{"300       ", 25, "12.5", false, "12.5", true},  // refused by the caller
          Case{"300       ", 25, "12", true, "12", true}}) {
        SCOPED_TRACE(c.entry);
        const std::string old = FormatStoredValue(c.stored, TorqueLimitPattern(c.type));
        std::string entry = c.entry;
        // conmachk rewrites the entry in place, so the range check below sees the adjusted text
        // and not what was typed.
        EXPECT_EQ(conmachk(entry, old), c.adjusted);
        EXPECT_EQ(entry, c.text);
        EXPECT_EQ(AcceptsDecimalEntry(entry, "0.0-300.0"), c.accepted);
    }
    EXPECT_EQ(FormatStoredValue("150       ", "##0.0"), "150.0");
    // A half is rounded away from zero here; rounding to even would give 12.
    EXPECT_EQ(FormatStoredValue("12.5", "0"), "13");
}

TEST_F(BasicEditorsTest, SelectionsRewriteTheirOwnCharacters) {
    using E = SelectionEditor;
    struct Case {
        E editor;
        int type;
        SelectionChoice choice;
        const char* before;
        int parameter;
        const char* after;
    };
    // In a choice the first number picks the element, the second is the list position and the
    // third the item's code. Combo2 with {2, 5, 12} ignores position 5 and writes code 12 as C
    // into the second character: 0000 becomes 0C00. Combo8 with {2, 1} writes the position: 002
    // becomes 102. The other characters keep their values, and the trailing blanks are dropped.
    const Case cases[] = {
        {E::Combo14, 20, {0, 2}, "1003      ", 4, "1203"},
        {E::Check5, 20, {0, -1, 0, 1}, "1203      ", 4, "1201"},
        {E::Combo5, 20, {0, 0}, "1201      ", 4, "1200"},
        {E::Combo8, 25, {2, 1}, "002       ", 1, "102"},
        {E::Combo8, 25, {0, 5}, "102       ", 1, "105"},
        {E::Combo3, 25, {0, 3, 5}, "000       ", 2, "005"},
        {E::Combo3, 20, {0, 4, 26}, "0000      ", 2, "001A"},
        {E::Combo2, 20, {2, 5, 12}, "0000      ", 1, "0C00"},
        {E::Combo2, 20, {2, 1, 3}, "0000      ", 1, "0300"},
        {E::Combo2, 20, {1, 2, 2}, "1000      ", 1, "1020"},
        {E::Combo2, 23, {1, 1, 1}, "0003      ", 1, "1003"},
        {E::Combo2, 20, {0, 3}, "1000      ", 1, "1003"},
        {E::Combo7, 20, {1, 4}, "0001      ", 9, "5"},
        {E::Combo7, 25, {0, 2, 3}, "001       ", 8, "003"},
        {E::Combo7, 20, {0, 2, 3}, "0001      ", 8, "0003"},
        {E::Combo11, 20, {0, 1}, "0         ", 14, "1"},
        {E::Combo9, 25, {0, 2}, "000       ", 4, "002"},
        {E::Combo9, 25, {1, 1}, "002       ", 4, "012"},
        {E::Combo9, 25, {2, 2}, "012       ", 4, "212"},
        {E::Combo4, 25, {0, 1}, "000       ", 3, "001"},
        {E::Combo4, 20, {0, 2}, "0000      ", 3, "0002"},
        {E::Combo6, 25, {0, 1, 2}, "100       ", 13, "200"},
        {E::Combo1, 23, {0, 2, 0, 0, 1}, "0000      ", 5, "0020"},
        {E::Combo1, 23, {1, 1, 0, 0, 2}, "0020      ", 5, "0021"},
        {E::Combo1, 23, {0, 2, 0, 0, -1}, "0000      ", 0, ""},  // the second list shows nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " -> " + c.after);
        const SelectionWrite w = EncodeSelection(c.editor, c.type, c.choice, c.before);
        // Parameter 0 with an empty text stands for a choice that gives nothing to write, as in
        // the last row.
        EXPECT_EQ(w.parameter, c.parameter);
        EXPECT_EQ(w.text, c.after);
    }
}

// Decoding what an encoder wrote gives the choice back: every digit position each editor owns,
// with the digits a list can hold.
TEST_F(BasicEditorsTest, DecodingAfterEncodingGivesTheSameChoice) {
    using E = SelectionEditor;
    struct Owner {
        E editor;
        int type;
        int element;
        int digit;  // the character the decoding reads
        bool byCode;
    };
    const Owner owners[] = {
        {E::Combo2, 20, 0, 4, false}, {E::Combo2, 20, 1, 3, true},   {E::Combo2, 20, 2, 2, true},
        {E::Combo2, 23, 1, 1, false}, {E::Combo8, 25, 0, 3, false},  {E::Combo8, 25, 1, 2, false},
        {E::Combo8, 25, 2, 1, false}, {E::Combo9, 25, 0, 3, false},  {E::Combo9, 25, 1, 2, false},
        {E::Combo9, 25, 2, 1, false}, {E::Combo14, 20, 0, 2, false}, {E::Combo5, 23, 0, 4, false},
        {E::Combo4, 20, 0, 4, false}, {E::Combo1, 23, 0, 3, false},  {E::Combo1, 23, 1, 4, false},
        {E::Combo6, 25, 0, 1, true},  {E::Combo7, 20, 0, 4, true},   {E::Combo7, 25, 0, 3, true},
    };
    for (const Owner& o : owners) {
        for (int n = 0; n <= 9; ++n) {
            SCOPED_TRACE(std::to_string(static_cast<int>(o.editor)) + "(" + std::to_string(o.element) + ") type " +
                         std::to_string(o.type) + ": " + std::to_string(n));
            // The digit goes in both as list position and as code, so one loop serves the editors
            // that write either.
            SelectionChoice c{o.element, n, n, 0, 0};
            // Values of type 25 have three digits and those of the other types four, each padded
            // with blanks to ten characters.
            const std::string before = o.type == 25 ? "000       " : "0000      ";
            const SelectionWrite w = EncodeSelection(o.editor, o.type, c, before);
            // Digits count from 1 at the left, so digit 4 is the last of a four-digit value and
            // digit 3 the last of a three-digit one.
            EXPECT_EQ(HexDigitAt(w.text, o.digit), n);
            EXPECT_EQ(w.text.size(), o.type == 25 ? 3u : 4u);
        }
    }
    // Combo3 by code (two digits), Combo7(1) and Combo11 as decimal numbers.
    for (long code : {0L, 5L, 26L, 0xFFL}) {
        // The pair starts at the given character: code 26 is written as 001A and read from
        // character 3. 0xFF is the largest code two digits hold.
        EXPECT_EQ(HexPairAt(EncodeSelection(E::Combo3, 20, {0, 0, code}, "0000      ").text, 3), code);
        EXPECT_EQ(HexPairAt(EncodeSelection(E::Combo3, 25, {0, 0, code}, "000       ").text, 2), code);
    }
    // Combo7's element 1 stores the position plus one, so 11 is written as 12 and the 1 is taken
    // off again; Combo11 stores the position itself.
    EXPECT_EQ(DecimalValue(EncodeSelection(E::Combo7, 20, {1, 11}, "1").text) - 1, 11);
    EXPECT_EQ(DecimalValue(EncodeSelection(E::Combo11, 20, {0, 1}, "0").text), 1);
}

}  // namespace
}  // namespace twr::params
