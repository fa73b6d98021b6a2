// The byte forms of the file-protection keywords, byte by byte, in the module's code page (the
// default installation's windows-1252): raised characters (low byte 0x80 or more) come out as the
// raw bytes they stand for, form A switches every keyword of a call to its raised form when one has
// a raised character, forms B and C cut at 32 characters.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "module_arrays_fixture.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/keyword_forms.h"
#include "plc_middleware/module_state.h"

namespace twr::plcmw {
namespace keyword_forms_test {

class KeywordFormsTest : public test::ModuleArraysFixture {};

// The characters U+0080 to U+00DF, one each.
std::u16string RaisedRun() {
    std::u16string text;
    for (char16_t c = 0x80; c <= 0xDF; ++c) text.push_back(c);
    return text;
}

std::string Bytes(unsigned from, unsigned to) {
    std::string bytes;
    for (unsigned b = from; b <= to; ++b) bytes.push_back(static_cast<char>(b));
    return bytes;
}

TEST_F(KeywordFormsTest, FormAIsPlainUnlessSomeKeywordOfTheCallHasARaisedCharacter) {
    KeywordFormsA forms;
    ASSERT_TRUE(KeywordFormA({u"old1", nullptr, u"new2"}, forms));
    EXPECT_EQ(forms.plain[0], std::optional<std::string>("old1"));
    EXPECT_EQ(forms.plain[1], std::nullopt);  // a null keyword has neither form
    EXPECT_EQ(forms.plain[2], std::optional<std::string>("new2"));
    for (const auto& r : forms.raised) EXPECT_EQ(r, std::nullopt);

    // U+0080 ... U+00DF are the raw bytes 0x80 ... 0xDF; a plain keyword of the same call is sent
    // raised too: empty, as its first character is not raised.
    const std::u16string raised = RaisedRun();
    ASSERT_TRUE(KeywordFormA({u"abc", raised.c_str()}, forms));
    EXPECT_EQ(forms.plain[0], std::nullopt);
    EXPECT_EQ(forms.plain[1], std::nullopt);
    EXPECT_EQ(forms.raised[0], std::optional<std::string>(""));
    EXPECT_EQ(forms.raised[1], std::optional<std::string>(Bytes(0x80, 0xDF)));

    // "a" then raised characters: the raised form ends at the first unraised position.
    ASSERT_TRUE(KeywordFormA({u"a\u0081\u0082"}, forms));
    EXPECT_EQ(forms.raised[0], std::optional<std::string>(""));
    ASSERT_TRUE(KeywordFormA({u"\u0081\u0082a\u0083"}, forms));
    EXPECT_EQ(forms.raised[0], std::optional<std::string>("\x81\x82"));
}

TEST_F(KeywordFormsTest, FourFfCharactersAreTheirOwnKeyword) {
    EXPECT_TRUE(IsAllFfKeyword(u"\u00FF\u00FF\u00FF\u00FF"));
    EXPECT_FALSE(IsAllFfKeyword(u"\u00FF\u00FF\u00FF"));
    EXPECT_FALSE(IsAllFfKeyword(u"\u00FF\u00FF\u00FF\u00FF\u00FF"));
    EXPECT_FALSE(IsAllFfKeyword(nullptr));
}

TEST_F(KeywordFormsTest, FormBRaisesEveryByteOfAtMost32Characters) {
    // Every byte of the conversion gets 0x60: a plain 'a' (0x61) travels as 0xC1.
    EXPECT_EQ(KeywordFormB(u"ab"), std::optional<std::string>("\xC1\xC2"));
    EXPECT_EQ(KeywordFormB(nullptr), std::optional<std::string>(""));
    const std::u16string raised = RaisedRun();
    EXPECT_EQ(KeywordFormB(raised.substr(0, 32).c_str()), std::optional<std::string>(Bytes(0x80, 0x9F)));
    const std::u16string forty(40, u'!');  // 0x21 + 0x60 = 0x81
    EXPECT_EQ(KeywordFormB(forty.c_str()), std::optional<std::string>(std::string(32, '\x81')));
}

TEST_F(KeywordFormsTest, FormCCopiesLowBytesUnlessTheFirstCharacterIsRaised) {
    EXPECT_EQ(KeywordFormC(nullptr), std::nullopt);
    EXPECT_EQ(KeywordFormC(u"a\u0081\u0082"), std::optional<std::string>("a\x81\x82"));
    EXPECT_EQ(KeywordFormC(u"\u0081a\u0082"), std::optional<std::string>("\x81"
                                                                         "a\x82"));
    const std::u16string forty(40, u'x');
    EXPECT_EQ(KeywordFormC(forty.c_str()), std::optional<std::string>(std::string(32, 'x')));
    // A character beyond one byte keeps its low byte.
    EXPECT_EQ(KeywordFormC(u"\u0141"), std::optional<std::string>("A"));
}

}  // namespace keyword_forms_test
}  // namespace twr::plcmw
