/*
 * Tests the VB-style string functions on UTF-8 text. Positions count from 1 in UTF-16 units, and
 * the cases mix ASCII, Japanese and an emoji so that a function counting bytes or whole characters
 * gives a wrong result. Asc and Chr also depend on the current code page, which their test sets
 * and resets. Refused arguments must raise error 5.
 */
#include <gtest/gtest.h>

#include "platform/text/code_page.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

using namespace twr::text;
using twr::vb::VbError;

namespace {

// An emoji is one character outside the basic plane: two UTF-16 code units, as VB counts it.
const std::string Emoji = "\xF0\x9F\x98\x80";

TEST(VbString, LengthsAndCutsCountUtf16Units) {
    EXPECT_EQ(Len(""), 0);
    EXPECT_EQ(Len("abc"), 3);
    EXPECT_EQ(Len("日本語"), 3);
    // One unit for the letter and two for the emoji make 3, although the text has two characters
    // and five bytes.
    EXPECT_EQ(Len("a" + Emoji), 3);

    struct Case {
        std::string got, want;
    };
    // The calls run while this array is built, so an unexpected VbError ends the test before the
    // first comparison. In the last row the letter is unit 1 and the emoji units 2 and 3, so start
    // 2 with count 2 takes exactly the pair.
    const Case cases[] = {
        {Left("日本語abc", 2), "日本"},
        {Left("abc", 10), "abc"},
        {Left("abc", 0), ""},
        {Right("日本語abc", 4), "語abc"},
        {Right("abc", 10), "abc"},
        {Mid("abcdef", 3), "cdef"},
        {Mid("abcdef", 3, 2), "cd"},
        {Mid("abcdef", 5, 10), "ef"},
        {Mid("abcdef", 7), ""},  // beyond the end
        {Mid("abcdef", 99, 1), ""},
        {Mid("パラメータ", 2, 3), "ラメー"},
        {Mid("a" + Emoji + "b", 2, 2), Emoji},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(VbString, SearchIsBinaryAndOneBased) {
    EXPECT_EQ(InStr("abcabc", "b"), 2);
    // The search begins at unit 4, but the result still counts from the start of the text: 5, not
    // 2.
    EXPECT_EQ(InStr(4, "abcabc", "b"), 5);
    EXPECT_EQ(InStr("abcabc", "B"), 0);  // binary compare
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr(3, "abc", ""), 3);  // empty find is found at start
    EXPECT_EQ(InStr(4, "abc", "c"), 0);  // start beyond the end
    // An empty text gives 0 even for an empty find, which is otherwise found at start.
    EXPECT_EQ(InStr("", ""), 0);
    EXPECT_EQ(InStr("日本語の本", "本"), 2);
    EXPECT_EQ(InStr(3, "日本語の本", "本"), 5);
    EXPECT_EQ(InStr(Emoji + "x", "x"), 3);

    EXPECT_EQ(InStrRev("a\\b\\c.prm", "\\"), 4);
    // The backslashes stand at 2 and 4; start 3 leaves out the second.
    EXPECT_EQ(InStrRev("a\\b\\c.prm", "\\", 3), 2);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("abc", "c", 2), 0);  // the match must end at or before start
}

TEST(VbString, TrimRemovesBlanksOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(Trim("\ta\r\n"), "\ta\r\n");
    EXPECT_EQ(Trim("   "), "");
    EXPECT_EQ(Trim("　日本　"), "　日本　");  // the ideographic space is not a blank
}

TEST(VbString, CaseChangesAsciiAndLatin1) {
    // In Latin-1, ÷ (F7) and × (D7) lie 20 hex apart just like a pair of letters, so shifting the
    // whole range would turn one into the other. ß has no capital there and stays too.
    EXPECT_EQ(UCase("abc-xyz é ß ÷"), "ABC-XYZ É ß ÷");
    EXPECT_EQ(LCase("ABC É Ö ×"), "abc é ö ×");
    EXPECT_EQ(UCase("日本a"), "日本A");
    EXPECT_EQ(StrComp("abc", "ABC"), 1);
    EXPECT_EQ(StrComp("abc", "ABC", false), 0);
    EXPECT_EQ(StrComp("a", "b"), -1);
    EXPECT_EQ(StrComp("", ""), 0);
}

TEST(VbString, ReplaceFollowsVb) {
    EXPECT_EQ(Replace("1.000.5", ".", ","), "1,000,5");
    EXPECT_EQ(Replace("aaaa", "a", "b", 1, 2), "bbaa");
    EXPECT_EQ(Replace("abcabc", "b", "X", 3), "caXc");  // the result begins at start
    EXPECT_EQ(Replace("abc", "", "X"), "abc");
    EXPECT_EQ(Replace("abc", "b", ""), "ac");
    EXPECT_EQ(Replace("abc", "b", "X", 9), "");
}

TEST(VbString, SplitAndJoinFollowVb) {
    using V = std::vector<std::string>;
    EXPECT_EQ(Split(""), V{});  // an empty text gives an empty array
    EXPECT_EQ(Split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(Split("a,b,", ","), (V{"a", "b", ""}));
    EXPECT_EQ(Split("a b"), (V{"a", "b"}));
    // The limit counts parts, so the last one holds the rest with its comma.
    EXPECT_EQ(Split("a,b,c", ",", 2), (V{"a", "b,c"}));
    EXPECT_EQ(Split("abc", ""), (V{"abc"}));
    EXPECT_EQ(Split("日本,語", ","), (V{"日本", "語"}));
    EXPECT_EQ(Join(V{"a", "", "c"}, ","), "a,,c");
    EXPECT_EQ(Join(V{}, ","), "");
    EXPECT_EQ(Join(Split("x y z")), "x y z");
}

TEST(VbString, SpaceAndString) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(Space(0), "");
    EXPECT_EQ(String(4, "0"), "0000");
    EXPECT_EQ(String(2, "日本"), "日日");
}

TEST(VbString, CharacterCodes) {
    EXPECT_EQ(AscW("A"), 65);
    EXPECT_EQ(AscW("日本"), 0x65E5);
    EXPECT_EQ(ChrW(0x65E5), "日");
    EXPECT_EQ(ChrW(13), "\r");
    SetCurrentCodePage(CodePage::Windows1252);
    EXPECT_EQ(Asc("é"), 0xE9);
    EXPECT_EQ(Asc("€"), 0x80);
    EXPECT_EQ(Chr(0x80), "€");
    SetCurrentCodePage(CodePage::Cp932);
    // 0x93FA is 37882, above the 16-bit maximum of 32767, so Asc gives 37882 - 65536 = -27654. Chr
    // takes both forms.
    EXPECT_EQ(Asc("日"), 0x93FA - 0x10000);  // negative, as a 16-bit number
    EXPECT_EQ(Chr(0x93FA - 0x10000), "日");
    EXPECT_EQ(Chr(0x93FA), "日");
    EXPECT_EQ(Asc("ｱ"), 0xB1);
    ResetCodePageState();
}

TEST(VbString, RefusedArgumentsRaiseError5) {
    auto number = [](auto&& call) {
        try {
            call();
        } catch (const VbError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(number([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(number([] { Mid("abc", 1, -2); }), 5);
    EXPECT_EQ(number([] { Left("abc", -1); }), 5);
    EXPECT_EQ(number([] { Right("abc", -1); }), 5);
    EXPECT_EQ(number([] { InStr(0, "abc", "a"); }), 5);
    EXPECT_EQ(number([] { Space(-1); }), 5);
    EXPECT_EQ(number([] { String(2, ""); }), 5);
    EXPECT_EQ(number([] { Asc(""); }), 5);
    EXPECT_EQ(number([] { Chr(70000); }), 5);
}

}  // namespace
