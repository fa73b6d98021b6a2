// The telephone unit's set-up blocks and request frames, byte by byte, with a table of device
// codes in place of the converter.
#include "plc_middleware/telephone_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace twr::plcmw;

namespace {

constexpr LONG kTelTestConversionFails = 0x04001234;

// Device "M100" is the code {'M', 0x90, 100 as four bytes low first, 0...}; its text back is the
// converter's, with two leading characters; an empty text or a letter "?" does not convert.
class TableCodes : public TelephoneDeviceCodes {
public:
    LONG TextToCode(const std::string& text, TelDeviceCode& code) override {
        ++toCode;
        if (text.empty() || text[0] == '?') return kTelTestConversionFails;
        code = {};
        code[0] = static_cast<BYTE>(text[0]);
        code[1] = 0x90;
        const unsigned long n = std::stoul(text.substr(1));
        for (int i = 0; i < 4; ++i) code[static_cast<std::size_t>(2 + i)] = static_cast<BYTE>((n >> (8 * i)) & 0xFF);
        return 0;
    }
    LONG CodeToText(const TelDeviceCode& code, std::string& text) override {
        if (code[1] != 0x90) return kTelTestConversionFails;
        unsigned long n = 0;
        for (int i = 0; i < 4; ++i) n |= static_cast<unsigned long>(code[static_cast<std::size_t>(2 + i)]) << (8 * i);
        text = "@@" + std::string(1, static_cast<char>(code[0])) + std::to_string(n);
        return 0;
    }
    int toCode = 0;
};

// The text a client sees of a fixed field: up to its zero byte.
std::string Shown(const std::string& field) { return std::string(field.c_str()); }

std::string Bytes(const std::vector<BYTE>& b, std::size_t at, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(b.data() + at), n);
}

TelephoneSetup OneEntrySetup(BYTE kind, BYTE waiting, BYTE digit, const std::string& number) {
    TelephoneSetup s;
    for (std::size_t k = 0; k < 2; ++k) {
        TelCommonEntry& e = s.common[k];
        e.numbers[0] = {kind, number, digit};
        e.triggerDevice = "X20";
        e.recordDevice = "D300";
        s.entryMessages[k] = {waiting, "HELLO", 5};
    }
    s.status.statusDevice = "M7";
    return s;
}

}  // namespace

TEST(TelephoneBlockTest, Type1NumberSlotsCarryTheWaitingTimeAndTheOutsideDigit) {
    struct Case {
        BYTE kind, waiting, digit;
        std::string slot;  // the first 5 bytes of the number slot of entry 1
        BYTE kindBack, waitingBack, digitBack;
    };
    const std::vector<Case> cases = {
        {1, 30, 3, std::string("33123", 5), 1, 30, 3},
        {1, 5, 0, std::string("50123", 5), 1, 50, 0},
        {1, 30, 10, std::string("3*123", 5), 1, 30, 10},
        {1, 30, 11, std::string("3#123", 5), 1, 30, 11},
        {1, 30, 12,
         std::string("3\xFF"
                     "123",
                     5),
         1, 30, 0xFF},
        {4, 30, 1, std::string("N1123", 5), 4, 0, 1},
    };
    for (const Case& c : cases) {
        TableCodes codes;
        std::vector<BYTE> block;
        ASSERT_EQ(BuildTelephoneBlock(1, OneEntrySetup(c.kind, c.waiting, c.digit, "123"), codes, block), 0);
        ASSERT_EQ(block.size(), 512u);
        const std::size_t slot = 57 + 7;
        EXPECT_EQ(Bytes(block, slot, 5), c.slot) << int(c.waiting) << " " << int(c.digit);
        EXPECT_EQ(block[slot + 5], 0);
        EXPECT_EQ(Bytes(block, slot + 6, 13), std::string(13, ' '));
        TelephoneSetup back;
        ASSERT_EQ(ParseTelephoneBlock(1, block.data(), codes, back), 0);
        EXPECT_EQ(back.common[1].numbers[0].dataKind, c.kindBack);
        EXPECT_EQ(back.entryMessages[1].waitingTime, c.waitingBack);
        EXPECT_EQ(back.common[1].numbers[0].outsideDigit, c.digitBack);
        EXPECT_EQ(Shown(back.common[1].numbers[0].text), "123");
        // The second number is not used: "N", no digit, spaces; it reads back unused.
        EXPECT_EQ(Bytes(block, 57 + 26, 19), "N\xFF" + std::string(17, ' '));
        EXPECT_EQ(back.common[1].numbers[1].dataKind, 0);
    }
}

TEST(TelephoneBlockTest, Type1TriggersConditionsDevicesAndLineSettings) {
    TableCodes codes;
    TelephoneSetup s = OneEntrySetup(1, 20, 0, "0123456789");
    s.common[1].triggerDevice = "M100";
    s.common[1].triggerCondition = 5;  // ">="
    s.common[1].triggerValue = 0x1234;
    s.common[2] = s.common[1];
    s.common[2].triggerCondition = 0;
    s.entryMessages[2] = s.entryMessages[1];
    s.status.changeNumber = 3;
    s.status.telKind = 1;
    s.status.atCommand = "ATZ";
    s.status.password = "ABCDEF";  // cut to its four bytes
    std::vector<BYTE> block;
    ASSERT_EQ(BuildTelephoneBlock(1, s, codes, block), 0);
    // Entry 0: the fixed trigger whatever the client gave.
    EXPECT_EQ(Bytes(block, 0, 7), std::string("M#0  \x01\x00", 7));
    EXPECT_EQ(Bytes(block, 57, 7), std::string("M\x00\x64>=\x12\x34", 7));
    EXPECT_EQ(Bytes(block, 114 + 3, 4), std::string("  \x34\x12", 4));  // condition 0: low byte first
    // The record device D300: bytes 3 and 2 of its code, then the message.
    EXPECT_EQ(Bytes(block, 57 + 45, 8), std::string("\x01\x2C"
                                                    "HELLO\0",
                                                    8));
    // Unused entries 3 to 5.
    EXPECT_EQ(Bytes(block, 171, 7), std::string(" \xFF\xFF  \0\0", 7));
    EXPECT_EQ(Bytes(block, 171 + 45, 12), std::string("\xFF\xFF") + std::string(10, ' '));
    EXPECT_EQ(block[426], 0x07);
    EXPECT_EQ(block[427], 0x08);
    EXPECT_EQ(block[434], 1);
    EXPECT_EQ(Bytes(block, 436, 4), std::string("ATZ\0", 4));
    EXPECT_EQ(Bytes(block, 508, 4), "ABCD");
    for (std::size_t i : {342u, 425u, 428u, 429u, 433u, 435u}) EXPECT_EQ(block[i], 0) << i;

    TelephoneSetup back;
    ASSERT_EQ(ParseTelephoneBlock(1, block.data(), codes, back), 0);
    EXPECT_EQ(back.common[1].triggerDevice, "M100");
    EXPECT_EQ(back.common[1].triggerCondition, 5);
    EXPECT_EQ(back.common[1].triggerValue, 0x1234);
    EXPECT_EQ(back.common[2].triggerCondition, 0);
    EXPECT_EQ(back.common[2].triggerValue, 0x1234);
    // The record device of a type-1 block always reads back as a D device.
    EXPECT_EQ(back.common[1].recordDevice, "D300");
    EXPECT_EQ(Shown(back.entryMessages[1].message), "HELLO");
    EXPECT_EQ(back.common[3].numbers[0].dataKind, 0);
    EXPECT_EQ(back.status.changeNumber, 3);
    EXPECT_EQ(back.status.telKind, 1);
    EXPECT_EQ(Shown(back.status.atCommand), "ATZ");
    EXPECT_EQ(back.status.atCommand.size(), 72u);
    EXPECT_EQ(back.status.password, "ABCD");
    // What type 1 does not carry comes back zero and empty.
    EXPECT_EQ(back.status.disconnectTime, 0);
    EXPECT_TRUE(back.status.statusDevice.empty());
    EXPECT_TRUE(back.common[6].triggerDevice.empty());
}

TEST(TelephoneBlockTest, Type2EntriesAndLineStatusRoundTrip) {
    TableCodes codes;
    TelephoneSetup s;
    s.common[0].numbers[0] = {1, "0311112222", 9};
    s.common[0].numbers[1] = {1, "not carried", 1};
    s.common[0].triggerDevice = "X31";
    s.common[0].triggerCondition = 2;
    s.common[0].triggerValue = 500;
    s.common[0].recordDevice = "D10";
    s.entryMessages[0] = {15, "ALARM", 5};
    s.common[4].numbers[0] = {2, "0455556666", 10};
    s.common[4].triggerDevice = "M5";
    s.common[4].recordDevice = "D20";
    s.cpuMessages[4] = {25, "D1000", 64};
    s.status = {600, 3, 0xBEEF, "M9", 0, 4, 30, 7, "AT&F", "PW12"};
    std::vector<BYTE> block;
    ASSERT_EQ(BuildTelephoneBlock(2, s, codes, block), 0);
    ASSERT_EQ(block.size(), 1024u);
    EXPECT_EQ(block[0], 1);
    EXPECT_EQ(Bytes(block, 1, 11), std::string("0311112222\0", 11));
    EXPECT_EQ(block[18], '9');
    EXPECT_EQ(block[19], 0);
    EXPECT_EQ(block[20], 'X');
    EXPECT_EQ(block[30], 2);
    EXPECT_EQ(block[32], 0xF4);  // 500 low byte first
    EXPECT_EQ(block[33], 0x01);
    EXPECT_EQ(block[44], 15);
    EXPECT_EQ(Bytes(block, 45, 6), std::string("ALARM\0", 6));
    EXPECT_EQ(block[55], 5);
    EXPECT_EQ(block[4 * 70 + 18], '*');
    EXPECT_EQ(block[4 * 70 + 44], 25);
    EXPECT_EQ(block[4 * 70 + 45], 'D');
    EXPECT_EQ(block[4 * 70 + 55], 64);
    // An unused entry carries its kind, number field and digit only.
    EXPECT_EQ(block[70], 0);
    EXPECT_EQ(block[70 + 20], 0);
    EXPECT_EQ(block[962], 0x58);  // 600
    EXPECT_EQ(block[963], 0x02);
    EXPECT_EQ(block[964], 3);
    EXPECT_EQ(block[967], 'M');
    EXPECT_EQ(block[977], 2);  // line kind 0 is stored as 2
    for (std::size_t i : {700u, 800u, 961u}) EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(Bytes(block, 1020, 4), "PW12");

    TelephoneSetup back;
    ASSERT_EQ(ParseTelephoneBlock(2, block.data(), codes, back), 0);
    EXPECT_EQ(back.common[0].numbers[0].dataKind, 1);
    EXPECT_EQ(Shown(back.common[0].numbers[0].text), "0311112222");
    EXPECT_EQ(back.common[0].numbers[0].outsideDigit, 9);
    EXPECT_EQ(back.common[0].numbers[1].dataKind, 0);  // the second number is not carried
    EXPECT_EQ(back.common[0].triggerDevice, "X31");
    EXPECT_EQ(back.common[0].triggerCondition, 2);
    EXPECT_EQ(back.common[0].triggerValue, 500);
    EXPECT_EQ(back.common[0].recordDevice, "D10");
    EXPECT_EQ(back.entryMessages[0].waitingTime, 15);
    EXPECT_EQ(Shown(back.entryMessages[0].message), "ALARM");
    EXPECT_EQ(back.entryMessages[0].messageLength, 5);
    EXPECT_EQ(back.common[4].numbers[0].outsideDigit, 10);
    EXPECT_EQ(back.cpuMessages[4].waitingTime, 25);
    EXPECT_EQ(back.cpuMessages[4].messageDevice, "D1000");
    EXPECT_EQ(back.cpuMessages[4].deviceSize, 64);
    EXPECT_EQ(back.status.disconnectTime, 600);
    EXPECT_EQ(back.status.deviceKind, 3);
    EXPECT_EQ(back.status.deviceValue, 0xBEEF);
    EXPECT_EQ(back.status.statusDevice, "M9");
    EXPECT_EQ(back.status.telKind, 0);
    EXPECT_EQ(back.status.redialTimes, 4);
    EXPECT_EQ(back.status.redialInterval, 30);
    EXPECT_EQ(back.status.changeNumber, 0);  // type 2 does not carry it
    EXPECT_EQ(Shown(back.status.atCommand), "AT&F");
    EXPECT_EQ(back.status.atCommand.size(), 40u);
    EXPECT_EQ(back.status.password, "PW12");

    for (BYTE kind : {1, 2}) {
        s.status.telKind = kind;
        ASSERT_EQ(BuildTelephoneBlock(2, s, codes, block), 0);
        EXPECT_EQ(block[977], kind == 1 ? 1 : 3);
        ASSERT_EQ(ParseTelephoneBlock(2, block.data(), codes, back), 0);
        EXPECT_EQ(back.status.telKind, kind);
    }
}

TEST(TelephoneBlockTest, AFailedConversionStopsWithItsCode) {
    TableCodes codes;
    TelephoneSetup s = OneEntrySetup(1, 30, 1, "1");
    s.common[1].recordDevice = "?";
    std::vector<BYTE> block;
    EXPECT_EQ(BuildTelephoneBlock(1, s, codes, block), kTelTestConversionFails);
    s = OneEntrySetup(1, 30, 1, "1");
    s.status.statusDevice.clear();  // type 2 converts the status device too
    EXPECT_EQ(BuildTelephoneBlock(2, s, codes, block), kTelTestConversionFails);
    // A stored code the converter does not know.
    std::vector<BYTE> stored(1024, 0);
    stored[0] = 1;
    TelephoneSetup back;
    EXPECT_EQ(ParseTelephoneBlock(2, stored.data(), codes, back), kTelTestConversionFails);
}

TEST(TelephoneBlockTest, RequestFramesCarryLengthTypeAndSum) {
    EXPECT_EQ(TelephoneReadRequest(2), (std::vector<BYTE>{0x55, 0x03, 0x00, 0x51, 0xF2, 0x46}));
    EXPECT_EQ(TelephoneReadRequest(1), (std::vector<BYTE>{0x55, 0x03, 0x00, 0xFF, 0xF2, 0xF4}));
    for (int type : {1, 2}) {
        std::vector<BYTE> block(TelephoneBlockSize(type));
        for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<BYTE>(i * 7);
        const std::vector<BYTE> frame = TelephoneWriteRequest(type, block);
        ASSERT_EQ(frame.size(), type == 1 ? 520u : 1032u);
        EXPECT_EQ(frame[0], 0x55);
        EXPECT_EQ(frame[1] | (frame[2] << 8), type == 1 ? 517 : 1029);
        EXPECT_EQ(frame[3], type == 1 ? 0xFF : 0x51);
        EXPECT_EQ(frame[4], 0xF4);
        EXPECT_EQ(frame[5] | (frame[6] << 8), static_cast<int>(block.size()));
        EXPECT_EQ(std::memcmp(frame.data() + 7, block.data(), block.size()), 0);
        unsigned sum = 0;
        for (std::size_t i = 1; i + 1 < frame.size(); ++i) sum += frame[i];
        EXPECT_EQ(frame.back(), sum & 0xFF);
    }
}
