// Texts between UTF-16 and the machine's ANSI code page, the holders and containers over the
// array allocator (made to fail at a chosen call), the status flags and the password-mode map.
#include <cstring>
#include <string>

#include "module_arrays_fixture.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/text/code_page.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/text_containers.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {
namespace {

// Drives the module's text conversions, owning holders and growing buffers through normal, empty,
// null and oversized input, then through a chosen failed allocation, and checks what each object
// holds afterwards. The conversions depend on one shared state, the module's code page, which
// Installation changes by storing a language and running the module start again. An armed failure
// counts the allocations that follow it, so FailAllocationAt stands directly before the operation
// it is aimed at. The flag and password-mode maps are plain functions and are tested without the
// fixture.
class TextTest : public test::ModuleArraysFixture {
protected:
    // The module started again on an installation of `language`.
    void Installation(const char* language) {
        // The language has to be stored before ModuleStart, since the code page seen afterwards
        // follows it. A failed ASSERT leaves this helper only; the calling test goes on.
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, install::LanguageValue, language),
                  ERROR_SUCCESS);
        ResetFolderState();
        ModuleStart();
    }
};

// "日本語のテキスト" (two bytes a character in cp932).
const char16_t* const kJapanese = u"\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8";

TEST_F(TextTest, CopiesAndBoundedConversions) {
    // Empty and null differ: an empty text gives a one-byte array that must be freed, null gives
    // no array.
    char* empty = ToAnsiCopy(u"");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty[0], '\0');
    FreeArray(empty);
    EXPECT_EQ(ToAnsiCopy(nullptr), nullptr);
    // The sizes include the terminator, so null measures 1 and "abc" 3 + 1 = 4.
    EXPECT_EQ(AnsiSize(nullptr), 1u);
    EXPECT_EQ(AnsiSize(u"abc"), 4u);

    const std::u16string forty(40, u'k');
    char buffer[64];
    // The fill shows where writing ends: 31 characters go to 0..30, the zero to 31, and buffer[32]
    // keeps its 'x'. The limit therefore leaves out the terminator.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(ToAnsiInto(buffer, forty.c_str(), 31), 31u);
    EXPECT_EQ(std::string(buffer), std::string(31, 'k'));
    EXPECT_EQ(buffer[32], 'x');
    EXPECT_EQ(ToAnsiInto(buffer, u"short", 31), 5u);
    EXPECT_STREQ(buffer, "short");
    ToAnsiInto(buffer, u"caf\u00e9");
    EXPECT_STREQ(buffer, "caf\xe9");
    ToAnsiInto(buffer, nullptr);
    EXPECT_STREQ(buffer, "");

    char16_t wide[16];
    ToWideInto(wide, "caf\xe9");
    EXPECT_EQ(std::u16string(wide), u"caf\u00e9");
    EXPECT_EQ(WideSize("caf\xe9"), 5u);
    ToWideInto(wide, nullptr);
    EXPECT_EQ(wide[0], u'\0');

    // Memory that cannot be had: no copy.
    FailAllocationAt(1);
    EXPECT_EQ(ToAnsiCopy(u"abc"), nullptr);
    // An armed failure hits one allocation; the next copy succeeds without a reset.
    char* later = ToAnsiCopy(u"abc");
    EXPECT_STREQ(later, "abc");
    FreeArray(later);
}

TEST_F(TextTest, TheModuleConvertsInTheInstallationsCodePageNotTheToolsCurrentOne) {
    // The current code page is set to the one the module does not use, so a conversion through the
    // wrong one would miss the expected byte 0xe9.
    text::SetCurrentCodePage(text::CodePage::Cp932);
    EXPECT_EQ(ModuleCodePage(), text::CodePage::Windows1252);
    char buffer[32];
    ToAnsiInto(buffer, u"\u00e9");
    EXPECT_STREQ(buffer, "\xe9");

    Installation("JP");
    // Both sides are now swapped: the module is on cp932 and the current page on 1252.
    text::SetCurrentCodePage(text::CodePage::Windows1252);
    EXPECT_EQ(ModuleCodePage(), text::CodePage::Cp932);
    ToAnsiInto(buffer, u"\u65e5");
    EXPECT_STREQ(buffer, "\x93\xfa");
    char16_t wide[16];
    ToWideInto(wide, "\x93\xfa\x96\x7b");
    EXPECT_EQ(std::u16string(wide), u"\u65e5\u672c");
    // A limit never cuts a double-byte character: 5 bytes hold two characters.
    EXPECT_EQ(ToAnsiInto(buffer, kJapanese, 5), 4u);
    EXPECT_STREQ(buffer, "\x93\xfa\x96\x7b");
    // "a" takes one byte and the next character two, 3 in all against a limit of 2. The conversion
    // stops there and does not go on to the "b" that would fit.
    EXPECT_EQ(ToAnsiInto(buffer, u"a\u65e5b", 2), 1u);
    EXPECT_STREQ(buffer, "a");
    // 8 characters of 2 bytes and the terminator: 17.
    EXPECT_EQ(AnsiSize(kJapanese), 17u);
}

TEST_F(TextTest, Holders) {
    AnsiTextHolder holder;
    EXPECT_TRUE(holder.SetFromWide(u"plc"));
    EXPECT_STREQ(holder.Get(), "plc");
    EXPECT_TRUE(holder.SetFromWide(nullptr));  // empty, and a success
    EXPECT_EQ(holder.Get(), nullptr);
    // Set takes over the array, so the test does not free it.
    holder.Set(ToAnsiCopy(u"one"));
    holder.Set(ToAnsiCopy(u"two"));  // the first freed
    // Take hands the array to the caller, who must free it; the holder is left empty.
    char* taken = holder.Take();
    EXPECT_STREQ(taken, "two");
    EXPECT_EQ(holder.Get(), nullptr);
    FreeArray(taken);
    ASSERT_TRUE(holder.SetFromWide(u"kept"));
    FailAllocationAt(1);
    // A failed conversion also loses the earlier text: the holder ends empty, not with "kept".
    EXPECT_FALSE(holder.SetFromWide(u"lost"));
    EXPECT_EQ(holder.Get(), nullptr);

    ByteBufferHolder buffer;
    EXPECT_FALSE(buffer.Allocate(0));
    EXPECT_EQ(buffer.Get(), nullptr);
    ASSERT_TRUE(buffer.Allocate(6));
    EXPECT_EQ(buffer.Size(), 6u);
    EXPECT_EQ(std::memcmp(buffer.Get(), "\0\0\0\0\0\0", 6), 0);
    EXPECT_FALSE(buffer.Allocate(0));  // the old buffer freed first
    EXPECT_EQ(buffer.Get(), nullptr);
    ASSERT_TRUE(buffer.Allocate(2));
    FailAllocationAt(1);
    EXPECT_FALSE(buffer.Allocate(8));
    EXPECT_EQ(buffer.Size(), 0u);
}

TEST(StatusFlags, RegisterAndFreeAndThePasswordMode) {
    struct Case {
        std::int32_t value, regist, free, password;
    };
    // The flags accept 0 and 2 and answer -1 for the other values here. The password map differs
    // at 1, which it turns into 0.
    for (const Case& c :
         {Case{0, 1, 0, 1}, Case{1, -1, -1, 0}, Case{2, 3, 2, 3}, Case{3, -1, -1, -1}, Case{-1, -1, -1, -1}}) {
        EXPECT_EQ(RegistStatusFlag(c.value), c.regist) << c.value;
        EXPECT_EQ(FreeStatusFlag(c.value), c.free) << c.value;
        EXPECT_EQ(PasswordModeMap(c.value), c.password) << c.value;
    }
}

TEST_F(TextTest, TextListsKeepAllOrNothing) {
    const char16_t* texts[] = {u"X0", nullptr, u"D100"};
    AnsiTextList list;
    ASSERT_EQ(list.Assign(3, texts), 1);
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_STREQ(list.At(0), "X0");
    EXPECT_EQ(list.At(1), nullptr);
    EXPECT_STREQ(list.At(2), "D100");
    // The array, then a copy per text: the second copy fails.
    const char16_t* three[] = {u"a", u"b", u"c"};
    FailAllocationAt(3);
    // The earlier list of three is gone too: a failed Assign leaves an empty list, not the
    // previous one.
    EXPECT_EQ(list.Assign(3, three), 0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Texts(), nullptr);
    FailAllocationAt(1);  // the array itself
    EXPECT_EQ(list.Assign(3, three), 0);
    EXPECT_EQ(list.Count(), 0u);
    ASSERT_EQ(list.Assign(3, three), 1);
    EXPECT_STREQ(list.At(2), "c");
}

TEST_F(TextTest, SizedBufferArrays) {
    SizedBufferArray array;
    EXPECT_EQ(array.AllocateBuffers(), 0);  // no array yet
    ASSERT_EQ(array.Create(3), 1);
    EXPECT_EQ(array.AllocateBuffers(), 1);  // every size 0: nothing allocated
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(array[i].buffer, nullptr);
    array[0].size = 4;
    array[2].size = 4096;
    ASSERT_EQ(array.AllocateBuffers(), 1);
    EXPECT_NE(array[0].buffer, nullptr);
    EXPECT_EQ(array[1].buffer, nullptr);
    EXPECT_NE(array[2].buffer, nullptr);
    // Entry 0 makes the first allocation, entry 1 has size 0 and makes none, so the second is
    // entry 2. Its failure clears the buffers but keeps the sizes.
    FailAllocationAt(2);  // the second buffer
    EXPECT_EQ(array.AllocateBuffers(), 0);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(array[i].buffer, nullptr);
    EXPECT_EQ(array[2].size, 4096u);
    FailAllocationAt(1);
    EXPECT_EQ(array.Create(2), 0);
    EXPECT_EQ(array.Count(), 0u);
}

TEST_F(TextTest, GrowableTextsGrowByPowersOfTwo) {
    // Capacities start at 8, and one past a power of two moves to the next: 9 gives 16, 33 gives
    // 64.
    for (const auto& [needed, capacity] : {std::pair{1, 8}, {8, 8}, {9, 16}, {17, 32}, {33, 64}})
        EXPECT_EQ(GrowableText::CapacityFor(needed), static_cast<std::size_t>(capacity)) << needed;
    GrowableText text;
    EXPECT_EQ(text.Capacity(), 0u);
    EXPECT_STREQ(text.Text(), "");
    const std::string twenty(20, 'a');
    ASSERT_EQ(text.Set(twenty.c_str()), 1);
    EXPECT_EQ(text.Capacity(), 32u);
    ASSERT_EQ(text.Append(std::string(20, 'b').c_str()), 1);
    EXPECT_EQ(text.Capacity(), 64u);
    EXPECT_EQ(text.Length(), 40u);
    EXPECT_EQ(std::string(text.Text()), twenty + std::string(20, 'b'));
    ASSERT_EQ(text.Set("short"), 1);  // fits: the buffer stays
    EXPECT_EQ(text.Capacity(), 64u);
    EXPECT_STREQ(text.Text(), "short");
    // A text appended to itself, across a new buffer.
    ASSERT_EQ(text.Set(std::string(40, 'c').c_str()), 1);
    // The source lies inside the buffer being replaced, so the old buffer must outlive the copy.
    // 40 + 40 = 80 characters need 128.
    ASSERT_EQ(text.Append(text.Text()), 1);
    EXPECT_EQ(std::string(text.Text()), std::string(80, 'c'));
    EXPECT_EQ(text.Capacity(), 128u);
    FailAllocationAt(1);
    // 80 + 100 characters exceed 128, so a new buffer is needed; when it fails, the old text is
    // dropped as well.
    EXPECT_EQ(text.Append(std::string(100, 'd').c_str()), 0);
    EXPECT_EQ(text.Capacity(), 0u);
    EXPECT_EQ(text.Length(), 0u);
    ASSERT_EQ(text.Append("again"), 1);
    EXPECT_STREQ(text.Text(), "again");
    FailAllocationAt(1);
    // Ten characters outgrow the 8 that "again" needed, so Set has to allocate and meets the
    // failure.
    EXPECT_EQ(text.Set(std::string(10, 'e').c_str()), 0);
    EXPECT_EQ(text.Capacity(), 0u);
}

}  // namespace
}  // namespace twr::plcmw
