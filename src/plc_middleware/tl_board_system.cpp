// The PC interface board of CTlCommunication (ICTlBoardSystem, 13 methods): KB frames sent and
// received, the board's LEDs, version, number, switches and modes, its reset, and the words of its
// field-network buffer by device name. Every method forwards to the communication library's entry
// of the same name; the fixed-size results are handed to the client as task-memory arrays.
#include <cstring>

#include "platform/com/com.h"
#include "plc_middleware/periphery_calls.h"
#include "plc_middleware/text_conversion.h"
#include "plc_middleware/tl_communication.h"

namespace twr::plcmw {

using periphery::Begin;
using periphery::Library;
using periphery::Word;

namespace {

// The receive buffer of KBRecv in words, and the fixed result sizes.
constexpr LONG kKbReceiveWords = 480;
constexpr std::size_t kLedBytes = 16;
constexpr std::size_t kBoardNumberBytes = 16;
constexpr std::size_t kSwitchBytes = 12;

// A fixed-size result: `size` is set first, then a task-memory array of that many bytes (zeroed)
// is filled by `read`; on failure the array is freed and the pointer stays null.
template <typename Read>
HRESULT FixedBoardResult(std::size_t bytes, LONG* size, BYTE** out, LONG* lplRetCode, Read read) {
    *size = static_cast<LONG>(bytes);
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(bytes));
    if (block == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memset(block, 0, bytes);
    if (const std::int32_t code = read(block)) {
        CoTaskMemFree(block);
        return Answer(lplRetCode, code);
    }
    *out = block;
    return Answer(lplRetCode, 0);
}

}  // namespace

HRESULT CTlCommunication::KBSendExist(LONG value1, LONG value2, LONG value3, WORD* value4, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value4)) return hr;
    return Answer(lplRetCode, Library().KBSendExist(instance_, value1, value2, value3, Word(value4)));
}

HRESULT CTlCommunication::KBSendNone(LONG value1, LONG value2, LONG value3, WORD* value4, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value4)) return hr;
    return Answer(lplRetCode, Library().KBSendNone(instance_, value1, value2, value3, Word(value4)));
}

HRESULT CTlCommunication::KBRecv(LONG value1, LONG* value2, LONG* value3, LONG* value4, LONG* value5, WORD** value6,
                                 LONG* lplRetCode) {
    NullOutPointers(value6);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value2, value3, value4, value5, value6)) return hr;
    WORD words[kKbReceiveWords] = {};
    if (const std::int32_t code =
            Library().KBRecv(instance_, value1, Word(value2), Word(value3), Word(value4), Word(value5), Word(words)))
        return Answer(lplRetCode, code);
    // A count the buffer cannot hold was not received whole.
    if (*value5 < 0 || *value5 > kKbReceiveWords) return Refuse(lplRetCode, kArgumentOutOfRange);
    const auto count = static_cast<std::size_t>(*value5);
    auto* copy = static_cast<WORD*>(CoTaskMemAlloc(count == 0 ? 1 : count * sizeof(WORD)));
    if (copy == nullptr) return Refuse(lplRetCode, kOutOfMemory);
    std::memcpy(copy, words, count * sizeof(WORD));
    *value6 = copy;
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::LEDRead(LONG* value1, BYTE** value2, LONG* lplRetCode) {
    NullOutPointers(value2);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value1, value2)) return hr;
    return FixedBoardResult(kLedBytes, value1, value2, lplRetCode,
                            [&](BYTE* block) { return Library().LEDRead(instance_, Word(block)); });
}

HRESULT CTlCommunication::VersionRead(BYTE* value1, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value1)) return hr;
    return Answer(lplRetCode, Library().VersionRead(instance_, Word(value1)));
}

HRESULT CTlCommunication::BoardNumberRead(LONG* value1, BYTE** value2, LONG* lplRetCode) {
    NullOutPointers(value2);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value1, value2)) return hr;
    return FixedBoardResult(kBoardNumberBytes, value1, value2, lplRetCode,
                            [&](BYTE* block) { return Library().BoardNumberRead(instance_, Word(block)); });
}

HRESULT CTlCommunication::BoardReset(LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().BoardReset(instance_));
}

HRESULT CTlCommunication::ModeSetting(LONG value1, LONG value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().ModeSetting(instance_, value1, value2));
}

HRESULT CTlCommunication::BoardModeRead(LONG* value1, LONG* value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value1, value2)) return hr;
    return Answer(lplRetCode, Library().BoardModeRead(instance_, Word(value1), Word(value2)));
}

HRESULT CTlCommunication::BoardModeWrite(LONG value1, LONG value2, LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr)) return hr;
    return Answer(lplRetCode, Library().BoardModeWrite(instance_, value1, value2));
}

HRESULT CTlCommunication::SwitchInformationRead(LONG* value1, BYTE** value2, LONG* lplRetCode) {
    NullOutPointers(value2);
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value1, value2)) return hr;
    return FixedBoardResult(kSwitchBytes, value1, value2, lplRetCode,
                            [&](BYTE* block) { return Library().SwitchInformationRead(instance_, Word(block)); });
}

// The field-network buffer: words of 16 bits with the library, of 32 bits with the client.
HRESULT CTlCommunication::FieldNetBufferRead(LONG value1, LONG value2, LPCWSTR value3, DWORD* value4,
                                             LONG* lplRetCode) {
    if (value4 != nullptr) value4[0] = 0;
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    AnsiTextHolder device;
    ByteBufferHolder work;
    if (!device.SetFromWide(value3) || value2 <= 0 || !work.Allocate(static_cast<std::size_t>(value2) * sizeof(WORD)))
        return Refuse(lplRetCode, kOutOfMemory);
    const char* text = device.Get();
    std::int32_t serverValue = 0;
    if (const std::int32_t code =
            Library().FieldNetBufferRead(instance_, Word(&text), value1, value2, Word(&serverValue), Word(work.Get())))
        return Answer(lplRetCode, code);
    const auto* words = reinterpret_cast<const WORD*>(work.Get());
    for (LONG k = 0; k < value2; ++k) value4[k] = words[k];
    return Answer(lplRetCode, 0);
}

HRESULT CTlCommunication::FieldNetBufferWrite(LONG value1, LONG value2, LPCWSTR value3, DWORD* value4,
                                              LONG* lplRetCode) {
    HRESULT hr = S_OK;
    if (!Begin(open_, lplRetCode, hr, value3, value4)) return hr;
    AnsiTextHolder device;
    ByteBufferHolder work;
    if (!device.SetFromWide(value3) || value2 <= 0 || !work.Allocate(static_cast<std::size_t>(value2) * sizeof(WORD)))
        return Refuse(lplRetCode, kOutOfMemory);
    auto* words = reinterpret_cast<WORD*>(work.Get());
    for (LONG k = 0; k < value2; ++k) words[k] = static_cast<WORD>(value4[k] & 0xFFFFu);
    const char* text = device.Get();
    std::int32_t serverValue = 0;
    return Answer(lplRetCode, Library().FieldNetBufferWrite(instance_, Word(&text), value1, value2, Word(&serverValue),
                                                            Word(words)));
}

}  // namespace twr::plcmw
