// The maintenance window's address and value conversions and the version window's name lines,
// as tables.
#include <gtest/gtest.h>

#include "monitor/maintenance.h"
#include "platform/text/code_page.h"

namespace twr::monitor {
namespace {

TEST(MaintenanceTextTest, AddressBoxesTakeEightHexadecimalDigits) {
    struct Case {
        const char* in;
        std::optional<std::string> out;
    } cases[] = {
        {"1234", "00001234"}, {"", "00000000"}, {"  ab  ", "000000ab"}, {"FFFFFFFF", "FFFFFFFF"}, {"123456789", {}},
        {"12G4", {}},         {"-1", {}},       {"12 34", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckedAddressText(c.in), c.out) << c.in;
}

TEST(MaintenanceTextTest, AddressArithmeticWrapsAtThirtyTwoBits) {
    EXPECT_EQ(BasePuls("20", "100"), "120");
    EXPECT_EQ(BasePuls("00000020", "FFFFFFF0"), "10");
    EXPECT_EQ(BasePuls("1", "7FFFFFFF"), "80000000");
    EXPECT_EQ(BasePuls("x", "1"), std::nullopt);
    EXPECT_EQ(AddressText(RowAddress(0xFFFFFFF8u, 1, 4)), "FFFFFFFC");
    EXPECT_EQ(AddressText(RowAddress(0xFFFFFFF8u, 2, 4)), "00000000");
    EXPECT_EQ(AddressText(RowAddress(0x7FFFFFFEu, 1, 2)), "80000000");
}

TEST(MaintenanceTextTest, ShownValuesOfEveryWidthOrderAndDisplay) {
    struct Case {
        std::int32_t value;
        int size, endian, disp;
        std::uint32_t address;
        const char* shown;
    } cases[] = {
        {0x12345678, 4, 2, 1, 0, "12345678"},
        {0x12345678, 4, 1, 1, 0, "78563412"},
        {0x1234, 2, 1, 1, 0, "3412"},
        {0x1234, 2, 2, 1, 0, "1234"},
        {0x00AB, 2, 2, 1, 0, "00AB"},
        {0x1234, 1, 1, 1, 3, "12"},  // odd address: the word's high byte; no byte order for one byte
        {0x1234, 1, 2, 1, 2, "34"},
        {0x000A, 1, 2, 2, 0, "00001010"},
        {0x8001, 2, 2, 2, 0, "1000000000000001"},
        {0, 2, 2, 2, 0, "0000000000000000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryValueText(c.value, c.size, c.endian, c.disp, c.address), c.shown) << c.shown;
    EXPECT_EQ(RawByteText("00A5", 1), "A5");
    EXPECT_EQ(RawByteText("00A5", 2), "10100101");
}

TEST(MaintenanceTextTest, ConversionsOfShownValues) {
    EXPECT_EQ(BinOfHexCaption("0A", 1), "00001010");
    EXPECT_EQ(BinOfHexCaption("12345678", 2), "10010001101000101011001111000");  // more than 16 digits stay
    EXPECT_EQ(HexOfBinCaption("1000000000000001", 2), "8001");
    EXPECT_EQ(HexOfBinCaption("00001010", 1), "0A");
    EXPECT_EQ(SwappedHexCaption("12345678", 4), "78563412");
    EXPECT_EQ(SwappedHexCaption("1234", 2), "3412");
    EXPECT_EQ(SwappedHexCaption("00FF", 2), "FF00");
    EXPECT_EQ(hexstr("101x1"), "15");  // characters other than 1 count as 0
    EXPECT_EQ(BinStr(0), "");
    EXPECT_EQ(ChangeEndianInt(0x1234), 0x3412);
    EXPECT_EQ(ChangeEndianInt(0x0080), static_cast<std::int16_t>(0x8000));
    EXPECT_EQ(ChangeEndianLong(0x12345678), 0x78563412);
    EXPECT_EQ(CastInt(65535), -1);
    EXPECT_EQ(CastInt(32767), 32767);
}

TEST(MaintenanceTextTest, LongNamesSplitNearTheMiddleOfTheirBytes) {
    text::SetCurrentCodePage(text::CodePage::Windows1252);
    const std::string n35(35, 'A');
    EXPECT_EQ(NameCrLf(n35), n35);
    const std::string n36 = std::string(18, 'A') + std::string(18, 'B');
    EXPECT_EQ(NameCrLf(n36), std::string(18, 'A') + "\r\n" + std::string(18, 'B'));
    // 37 bytes: half is 18.5, to the even 18; 39 bytes: 19.5 to 20.
    EXPECT_EQ(NameCrLf(std::string(37, 'x')), std::string(18, 'x') + "\r\n" + std::string(19, 'x'));
    EXPECT_EQ(NameCrLf(std::string(39, 'x')), std::string(20, 'x') + "\r\n" + std::string(19, 'x'));
    // A full-width and a half-width blank in the first 35 characters: one line.
    const std::string blanks = "Company\xE3\x80\x80Name Long" + std::string(30, 'z');
    EXPECT_EQ(NameCrLf(blanks), blanks);

    text::SetCurrentCodePage(text::CodePage::Cp932);
    // Twenty double-byte characters (40 bytes) are twenty characters: one line.
    std::string wide;
    for (int i = 0; i < 20; ++i) wide += "\xE3\x81\x82";  // HIRAGANA A
    EXPECT_EQ(NameCrLf(wide), wide);
    const std::string longWide = wide + wide;  // 40 characters, 80 bytes
    const std::string split = NameCrLf(longWide);
    EXPECT_EQ(split, wide + "\r\n" + wide);
    // 36 characters, one single-byte first: 71 bytes, half 35.5 to 36 -> the cut falls inside the
    // 18th double-byte character, which stays on the first line.
    std::string mixed = "a";
    for (int i = 0; i < 35; ++i) mixed += "\xE3\x81\x82";
    std::string first = "a", rest;
    for (int i = 0; i < 18; ++i) first += "\xE3\x81\x82";
    for (int i = 0; i < 17; ++i) rest += "\xE3\x81\x82";
    EXPECT_EQ(NameCrLf(mixed), first + "\r\n" + rest);
    text::ResetCodePageState();
}

}  // namespace
}  // namespace twr::monitor
