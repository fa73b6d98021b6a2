// The set-up block of a PLC's telephone (modem) unit and the framed requests that carry it over
// the unit's serial line. Two layouts: type 1 (512 bytes: six entries, the trigger and record
// devices as a letter and two code bytes) and type 2 (1024 bytes: ten entries, whole 10-byte
// device codes). Texts are ANSI bytes; device texts become device codes through the caller's
// converter, reached through `TelephoneDeviceCodes` so that the layouts can be checked alone.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace twr::plcmw {

using TelDeviceCode = std::array<BYTE, 10>;

// The converter's two conversions; each answers 0 or the converter's own code.
class TelephoneDeviceCodes {
public:
    virtual ~TelephoneDeviceCodes() = default;
    virtual LONG TextToCode(const std::string& text, TelDeviceCode& code) = 0;
    // The converter's text of a code (its first two characters are not the device's).
    virtual LONG CodeToText(const TelDeviceCode& code, std::string& text) = 0;
};

struct TelNumber {
    BYTE dataKind = 0;  // 0 unused, 1 with entry message, 2 with CPU message, 4 no waiting time
    std::string text;
    BYTE outsideDigit = 0;  // 0-9, 10 "*", 11 "#", else none (0xFF)
};
struct TelCommonEntry {
    std::array<TelNumber, 2> numbers;
    std::string triggerDevice;
    USHORT triggerCondition = 0;
    USHORT triggerValue = 0;
    std::string recordDevice;
};
struct TelEntryMessage {
    BYTE waitingTime = 0;
    std::string message;
    BYTE messageLength = 0;
};
struct TelCpuMessage {
    BYTE waitingTime = 0;
    std::string messageDevice;
    USHORT deviceSize = 0;
};
struct TelLineStatus {
    USHORT disconnectTime = 0;
    BYTE deviceKind = 0;
    USHORT deviceValue = 0;
    std::string statusDevice;
    BYTE telKind = 0;
    BYTE redialTimes = 0;
    BYTE redialInterval = 0;
    BYTE changeNumber = 0;
    std::string atCommand;
    std::string password;
};
// What one block holds. Texts read back from a block's fixed fields keep every byte of the field
// (a zero byte, then the filler); device texts read back are the converter's.
struct TelephoneSetup {
    TelLineStatus status;
    std::array<TelCommonEntry, 10> common;
    std::array<TelEntryMessage, 10> entryMessages;
    std::array<TelCpuMessage, 10> cpuMessages;
};

inline constexpr std::size_t kTelCommonEntries = 10;
inline constexpr std::size_t kTelType1Entries = 6;

// 512 for type 1, 1024 for type 2, 0 for any other type.
std::size_t TelephoneBlockSize(int type);

// The block of `type` (1 or 2) for `setup`; 0, or the code of the first device conversion that
// failed (the block is then incomplete).
LONG BuildTelephoneBlock(int type, const TelephoneSetup& setup, TelephoneDeviceCodes& codes, std::vector<BYTE>& block);

// `setup` read from a block of `type` of at least its size; 0 or the code of the first device
// conversion that failed. What the layout does not carry comes back zero and empty.
LONG ParseTelephoneBlock(int type, const BYTE* block, TelephoneDeviceCodes& codes, TelephoneSetup& setup);

// The framed requests: the write of a block (520 or 1032 bytes) and the read (6 bytes).
std::vector<BYTE> TelephoneWriteRequest(int type, const std::vector<BYTE>& block);
std::vector<BYTE> TelephoneReadRequest(int type);

// The outside-line digit as a block byte, and back.
BYTE OutsideDigitByte(BYTE digit);
BYTE OutsideDigitOf(BYTE stored);

}  // namespace twr::plcmw
