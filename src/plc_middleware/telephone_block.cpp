#include "plc_middleware/telephone_block.h"

#include <algorithm>

namespace twr::plcmw {

namespace {

constexpr std::size_t kType1EntrySize = 57, kType2EntrySize = 70;
constexpr std::size_t kNumberWidth = 17, kMessageWidth = 10, kPasswordWidth = 4;
constexpr std::size_t kType1AtWidth = 72, kType2AtWidth = 40;
constexpr std::size_t kNumberSlotSize = 19;
constexpr const char* kConditionTexts[7] = {"  ", "= ", "<>", "> ", "< ", ">=", "<="};

// A fixed-width field: the text cut to the width; a shorter text is followed by one zero byte,
// then spaces up to the width.
void TelephoneBlockPutText(BYTE* at, std::size_t width, const std::string& text) {
    const std::size_t n = std::min(width, text.size());
    std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), at);
    if (n < width) {
        at[n] = 0;
        std::fill(at + n + 1, at + width, static_cast<BYTE>(' '));
    }
}
std::string TakeText(const BYTE* at, std::size_t width) { return std::string(at, at + width); }

void PutLe16(BYTE* at, USHORT v) {
    at[0] = static_cast<BYTE>(v & 0xFF);
    at[1] = static_cast<BYTE>(v >> 8);
}
void PutBe16(BYTE* at, USHORT v) {
    at[0] = static_cast<BYTE>(v >> 8);
    at[1] = static_cast<BYTE>(v & 0xFF);
}
USHORT Le16(const BYTE* at) { return static_cast<USHORT>(at[0] | (at[1] << 8)); }
USHORT Be16(const BYTE* at) { return static_cast<USHORT>((at[0] << 8) | at[1]); }

// A device code back to the device's text: the converter's text without its first two characters.
LONG DeviceText(TelephoneDeviceCodes& codes, const TelDeviceCode& code, std::string& text) {
    std::string converted;
    const LONG r = codes.CodeToText(code, converted);
    if (r != 0) return r;
    text = converted.size() > 2 ? converted.substr(2) : std::string();
    return 0;
}

// A type-1 device: the code of `base`, its bytes 2 and 3 replaced by the stored ones, as text.
LONG Type1Device(TelephoneDeviceCodes& codes, const std::string& base, BYTE byte2, BYTE byte3, std::string& text) {
    TelDeviceCode code{};
    LONG r = codes.TextToCode(base, code);
    if (r != 0) return r;
    code[2] = byte2;
    code[3] = byte3;
    return DeviceText(codes, code, text);
}

void PutUnusedNumberSlot(BYTE* slot) {
    slot[0] = 'N';
    slot[1] = 0xFF;
    std::fill(slot + 2, slot + kNumberSlotSize, static_cast<BYTE>(' '));
}

void PutNumberSlot(BYTE* slot, const TelNumber& number, const TelEntryMessage& message) {
    if (number.dataKind == 0) {
        PutUnusedNumberSlot(slot);
        return;
    }
    slot[0] = number.dataKind == 4 ? static_cast<BYTE>('N') : static_cast<BYTE>(std::to_string(message.waitingTime)[0]);
    slot[1] = OutsideDigitByte(number.outsideDigit);
    TelephoneBlockPutText(slot + 2, kNumberWidth, number.text);
}

LONG BuildType1(const TelephoneSetup& setup, TelephoneDeviceCodes& codes, BYTE* block) {
    for (std::size_t k = 0; k < kTelType1Entries; ++k) {
        BYTE* e = block + kType1EntrySize * k;
        const TelCommonEntry& entry = setup.common[k];
        const TelEntryMessage& message = setup.entryMessages[k];
        if (entry.numbers[0].dataKind == 0) {
            e[0] = ' ';
            e[1] = e[2] = 0xFF;
            e[3] = e[4] = ' ';
            e[5] = e[6] = 0;
            PutUnusedNumberSlot(e + 7);
            PutUnusedNumberSlot(e + 26);
            e[45] = e[46] = 0xFF;
            std::fill(e + 47, e + 57, static_cast<BYTE>(' '));
            continue;
        }
        if (k == 0) {
            // The first entry always carries the fixed trigger.
            e[0] = 'M';
            e[1] = '#';
            e[2] = '0';
            e[3] = e[4] = ' ';
            PutLe16(e + 5, 1);
        } else {
            TelDeviceCode trigger{};
            if (const LONG r = codes.TextToCode(entry.triggerDevice, trigger); r != 0) return r;
            e[0] = entry.triggerDevice.empty() ? static_cast<BYTE>(0) : static_cast<BYTE>(entry.triggerDevice[0]);
            e[1] = trigger[3];
            e[2] = trigger[2];
            if (entry.triggerCondition <= 6) {
                e[3] = static_cast<BYTE>(kConditionTexts[entry.triggerCondition][0]);
                e[4] = static_cast<BYTE>(kConditionTexts[entry.triggerCondition][1]);
            }
            if (entry.triggerCondition == 0) {
                PutLe16(e + 5, entry.triggerValue);
            } else {
                PutBe16(e + 5, entry.triggerValue);
            }
        }
        PutNumberSlot(e + 7, entry.numbers[0], message);
        PutNumberSlot(e + 26, entry.numbers[1], message);
        TelDeviceCode record{};
        if (const LONG r = codes.TextToCode(entry.recordDevice, record); r != 0) return r;
        e[45] = record[3];
        e[46] = record[2];
        TelephoneBlockPutText(e + 47, kMessageWidth, message.message);
    }
    PutBe16(block + 426, static_cast<USHORT>((setup.status.changeNumber * 600) & 0xFFFF));
    block[434] = setup.status.telKind;
    TelephoneBlockPutText(block + 436, kType1AtWidth, setup.status.atCommand);
    TelephoneBlockPutText(block + 508, kPasswordWidth, setup.status.password);
    return 0;
}

LONG BuildType2(const TelephoneSetup& setup, TelephoneDeviceCodes& codes, BYTE* block) {
    for (std::size_t k = 0; k < kTelCommonEntries; ++k) {
        BYTE* e = block + kType2EntrySize * k;
        const TelCommonEntry& entry = setup.common[k];
        const TelNumber& first = entry.numbers[0];
        e[0] = first.dataKind;
        TelephoneBlockPutText(e + 1, kNumberWidth, first.text);
        e[18] = OutsideDigitByte(first.outsideDigit);
        if (first.dataKind == 0) continue;
        TelDeviceCode trigger{}, record{};
        if (const LONG r = codes.TextToCode(entry.triggerDevice, trigger); r != 0) return r;
        std::copy(trigger.begin(), trigger.end(), e + 20);
        PutLe16(e + 30, entry.triggerCondition);
        PutLe16(e + 32, entry.triggerValue);
        if (const LONG r = codes.TextToCode(entry.recordDevice, record); r != 0) return r;
        std::copy(record.begin(), record.end(), e + 34);
        if (first.dataKind == 1) {
            const TelEntryMessage& message = setup.entryMessages[k];
            e[44] = message.waitingTime;
            TelephoneBlockPutText(e + 45, kMessageWidth, message.message);
            e[55] = message.messageLength;
        } else if (first.dataKind == 2) {
            const TelCpuMessage& message = setup.cpuMessages[k];
            e[44] = message.waitingTime;
            TelDeviceCode device{};
            if (const LONG r = codes.TextToCode(message.messageDevice, device); r != 0) return r;
            std::copy(device.begin(), device.end(), e + 45);
            PutLe16(e + 55, message.deviceSize);
        }
    }
    const TelLineStatus& s = setup.status;
    PutLe16(block + 962, s.disconnectTime);
    block[964] = s.deviceKind;
    PutLe16(block + 965, s.deviceValue);
    TelDeviceCode status{};
    if (const LONG r = codes.TextToCode(s.statusDevice, status); r != 0) return r;
    std::copy(status.begin(), status.end(), block + 967);
    static constexpr BYTE kLineKind[3] = {2, 1, 3};
    block[977] = s.telKind <= 2 ? kLineKind[s.telKind] : static_cast<BYTE>(0);
    block[978] = s.redialTimes;
    block[979] = s.redialInterval;
    TelephoneBlockPutText(block + 980, kType2AtWidth, s.atCommand);
    TelephoneBlockPutText(block + 1020, kPasswordWidth, s.password);
    return 0;
}

TelDeviceCode CodeAt(const BYTE* at) {
    TelDeviceCode code{};
    std::copy(at, at + code.size(), code.begin());
    return code;
}

LONG ParseType1(const BYTE* block, TelephoneDeviceCodes& codes, TelephoneSetup& setup) {
    for (std::size_t k = 0; k < kTelType1Entries; ++k) {
        const BYTE* e = block + kType1EntrySize * k;
        TelCommonEntry& entry = setup.common[k];
        TelEntryMessage& message = setup.entryMessages[k];
        if (e[0] == ' ') continue;  // unused: both numbers of kind 0
        const std::string letter(1, static_cast<char>(e[0]));
        if (const LONG r = Type1Device(codes, letter + "0", e[2], e[1], entry.triggerDevice); r != 0) return r;
        const std::string condition(reinterpret_cast<const char*>(e + 3), 2);
        entry.triggerCondition = 0;
        for (USHORT c = 0; c < 7; ++c)
            if (condition == kConditionTexts[c]) entry.triggerCondition = c;
        entry.triggerValue = entry.triggerCondition == 0 ? Le16(e + 5) : Be16(e + 5);
        for (std::size_t n = 0; n < 2; ++n) {
            const BYTE* slot = e + 7 + kNumberSlotSize * n;
            TelNumber& number = entry.numbers[n];
            if (slot[2] == ' ') {
                number.dataKind = 0;
            } else if (slot[0] == 'N') {
                number.dataKind = 4;
            } else {
                number.dataKind = 1;
                const int digit = slot[0] >= '0' && slot[0] <= '9' ? slot[0] - '0' : 0;
                message.waitingTime = static_cast<BYTE>(digit * 10);
            }
            number.outsideDigit = OutsideDigitOf(slot[1]);
            number.text = TakeText(slot + 2, kNumberWidth);
        }
        if (const LONG r = Type1Device(codes, "D0", e[46], e[45], entry.recordDevice); r != 0) return r;
        message.message = TakeText(e + 47, kMessageWidth);
    }
    setup.status.changeNumber = static_cast<BYTE>(Be16(block + 426) / 600);
    setup.status.telKind = block[434];
    setup.status.atCommand = TakeText(block + 436, kType1AtWidth);
    setup.status.password = TakeText(block + 508, kPasswordWidth);
    return 0;
}

LONG ParseType2(const BYTE* block, TelephoneDeviceCodes& codes, TelephoneSetup& setup) {
    for (std::size_t k = 0; k < kTelCommonEntries; ++k) {
        const BYTE* e = block + kType2EntrySize * k;
        TelCommonEntry& entry = setup.common[k];
        TelNumber& first = entry.numbers[0];
        first.dataKind = e[0];
        first.text = TakeText(e + 1, kNumberWidth);
        first.outsideDigit = OutsideDigitOf(e[18]);
        if (first.dataKind == 0) continue;
        if (const LONG r = DeviceText(codes, CodeAt(e + 20), entry.triggerDevice); r != 0) return r;
        entry.triggerCondition = Le16(e + 30);
        entry.triggerValue = Le16(e + 32);
        if (const LONG r = DeviceText(codes, CodeAt(e + 34), entry.recordDevice); r != 0) return r;
        if (first.dataKind == 1) {
            TelEntryMessage& message = setup.entryMessages[k];
            message.waitingTime = e[44];
            message.message = TakeText(e + 45, kMessageWidth);
            message.messageLength = e[55];
        } else if (first.dataKind == 2) {
            TelCpuMessage& message = setup.cpuMessages[k];
            message.waitingTime = e[44];
            if (const LONG r = DeviceText(codes, CodeAt(e + 45), message.messageDevice); r != 0) return r;
            message.deviceSize = Le16(e + 55);
        }
    }
    TelLineStatus& s = setup.status;
    s.disconnectTime = Le16(block + 962);
    s.deviceKind = block[964];
    s.deviceValue = Le16(block + 965);
    if (const LONG r = DeviceText(codes, CodeAt(block + 967), s.statusDevice); r != 0) return r;
    switch (block[977]) {
    case 2: s.telKind = 0; break;
    case 1: s.telKind = 1; break;
    case 3: s.telKind = 2; break;
    default: s.telKind = 0; break;
    }
    s.redialTimes = block[978];
    s.redialInterval = block[979];
    s.atCommand = TakeText(block + 980, kType2AtWidth);
    s.password = TakeText(block + 1020, kPasswordWidth);
    return 0;
}

BYTE TypeByte(int type) { return type == 1 ? static_cast<BYTE>(0xFF) : static_cast<BYTE>(0x51); }

BYTE Sum(const std::vector<BYTE>& frame, std::size_t end) {
    unsigned sum = 0;
    for (std::size_t i = 1; i < end; ++i) sum += frame[i];
    return static_cast<BYTE>(sum & 0xFF);
}

}  // namespace

std::size_t TelephoneBlockSize(int type) { return type == 1 ? 512 : type == 2 ? 1024 : 0; }

BYTE OutsideDigitByte(BYTE digit) {
    if (digit <= 9) return static_cast<BYTE>('0' + digit);
    if (digit == 10) return '*';
    if (digit == 11) return '#';
    return 0xFF;
}

BYTE OutsideDigitOf(BYTE stored) {
    if (stored >= '0' && stored <= '9') return static_cast<BYTE>(stored - '0');
    if (stored == '*') return 10;
    if (stored == '#') return 11;
    return 0xFF;
}

LONG BuildTelephoneBlock(int type, const TelephoneSetup& setup, TelephoneDeviceCodes& codes, std::vector<BYTE>& block) {
    block.assign(TelephoneBlockSize(type), 0);
    if (type == 1) return BuildType1(setup, codes, block.data());
    if (type == 2) return BuildType2(setup, codes, block.data());
    return 0;
}

LONG ParseTelephoneBlock(int type, const BYTE* block, TelephoneDeviceCodes& codes, TelephoneSetup& setup) {
    setup = TelephoneSetup{};
    if (type == 1) return ParseType1(block, codes, setup);
    if (type == 2) return ParseType2(block, codes, setup);
    return 0;
}

std::vector<BYTE> TelephoneWriteRequest(int type, const std::vector<BYTE>& block) {
    std::vector<BYTE> frame(7 + block.size() + 1, 0);
    frame[0] = 0x55;
    PutLe16(&frame[1], static_cast<USHORT>(frame.size() - 3));
    frame[3] = TypeByte(type);
    frame[4] = 0xF4;
    PutLe16(&frame[5], static_cast<USHORT>(block.size()));
    std::copy(block.begin(), block.end(), frame.begin() + 7);
    frame.back() = Sum(frame, frame.size() - 1);
    return frame;
}

std::vector<BYTE> TelephoneReadRequest(int type) {
    std::vector<BYTE> frame = {0x55, 0x03, 0x00, TypeByte(type), 0xF2, 0};
    frame.back() = Sum(frame, frame.size() - 1);
    return frame;
}

}  // namespace twr::plcmw
