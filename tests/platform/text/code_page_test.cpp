#include <gtest/gtest.h>

#include "platform/text/code_page.h"
#include "platform/text/fixed_record.h"

using namespace twr::text;

namespace {

struct RoundTrip {
    const char* text;
    CodePage codePage;
    const char* bytes;  // the exact code-page form
};

TEST(CodePage, RoundTripsWithExactBytes) {
    const RoundTrip cases[] = {
        // Japanese: kanji and katakana take 2 bytes, half-width katakana 1, ASCII 1.
        {"日本語 ﾃｽﾄ A1", CodePage::Cp932, "\x93\xfa\x96\x7b\x8c\xea \xc3\xbd\xc4 A1"},
        {"パラメータ", CodePage::Cp932, "\x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e"},
        // A trail byte that equals "\" stays part of its character.
        {"表", CodePage::Cp932, "\x95\x5c"},
        // Western accents, the euro sign and the typographic quotes of windows-1252.
        {"Café déjà vu € “ok”", CodePage::Windows1252, "Caf\xe9 d\xe9j\xe0 vu \x80 \x93ok\x94"},
        {"", CodePage::Windows1252, ""},
    };
    for (const auto& c : cases) {
        const std::string encoded = ToCodePage(c.text, c.codePage);
        EXPECT_EQ(encoded, c.bytes) << c.text;
        EXPECT_EQ(ByteLength(c.text, c.codePage), static_cast<int>(std::string(c.bytes).size())) << c.text;
        EXPECT_EQ(FromCodePage(encoded, c.codePage), c.text);
    }
}

TEST(CodePage, UnmappableCharactersBecomeQuestionMarks) {
    // Japanese in a Western installation, an emoji in either: one "?" per character, the rest
    // of the text is kept.
    EXPECT_EQ(ToCodePage("a日本b", CodePage::Windows1252), "a??b");
    EXPECT_EQ(ToCodePage("x\xF0\x9F\x98\x80y", CodePage::Cp932), "x?y");
    EXPECT_EQ(ToCodePage("é", CodePage::Cp932), "?");
    // Malformed UTF-8 input does not stop the conversion either.
    EXPECT_EQ(ToCodePage("a\xff" "b", CodePage::Windows1252), "a?b");
}

TEST(CodePage, InvalidBytesDecodeWithoutLoss) {
    // A lead byte cut off at the end of a cp932 text.
    EXPECT_EQ(FromCodePage("ab\x93", CodePage::Cp932), "ab?");
    // The windows-1252 bytes without a character keep their value both ways.
    const std::string odd = FromCodePage("\x81\x8d", CodePage::Windows1252);
    EXPECT_EQ(odd, "\xc2\x81\xc2\x8d");
    EXPECT_EQ(ToCodePage(odd, CodePage::Windows1252), "\x81\x8d");
}

TEST(CodePage, CurrentCodePageFollowsTheLanguage) {
    ResetCodePageState();
    EXPECT_EQ(CurrentCodePage(), CodePage::Windows1252);
    SetCurrentCodePageFromLanguage("JP");
    EXPECT_EQ(CurrentCodePage(), CodePage::Cp932);
    EXPECT_EQ(ToCodePage("日"), "\x93\xfa");
    SetCurrentCodePageFromLanguage("US");
    EXPECT_EQ(ToCodePage("日"), "?");
    ResetCodePageState();
}

}  // namespace
