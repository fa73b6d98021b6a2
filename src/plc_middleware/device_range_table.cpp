#include "plc_middleware/device_range_table.h"

#include <cstring>

#include "platform/com/com.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

namespace {

constexpr std::size_t kHeaderSize = 6;
constexpr std::uint16_t kMarker = 0x2000;

void PutWord(BYTE* at, std::uint16_t value) {
    at[0] = static_cast<BYTE>(value & 0xFF);
    at[1] = static_cast<BYTE>(value >> 8);
}

std::uint16_t DeviceRangeTableWord(const BYTE* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

}  // namespace

HRESULT DeviceRangeTable::Store(USHORT count, const tagSTIDEVICESET* entries, LONG& code) {
    Release();
    code = 0;
    if (entries == nullptr || count == 0) return S_OK;
    const std::size_t size = kHeaderSize + 4u * count;
    auto* block = static_cast<BYTE*>(AllocateArray(size));
    if (block == nullptr) {
        code = kOutOfMemory;
        return E_OUTOFMEMORY;
    }
    // The total length is a u16: a table of more than 16,382 entries keeps its length's low bits,
    // as the layout does; the count says how many entries follow.
    PutWord(block, static_cast<std::uint16_t>(size));
    PutWord(block + 2, kMarker);
    PutWord(block + 4, count);
    for (std::size_t i = 0; i < count; ++i) {
        BYTE* e = block + kHeaderSize + 4 * i;
        e[0] = entries[i].PCode;
        e[1] = entries[i].Classification;
        PutWord(e + 2, entries[i].NumOfDevices);
    }
    block_ = block;
    size_ = size;
    return S_OK;
}

HRESULT DeviceRangeTable::StoreBlock(const void* block, LONG& code) {
    Release();
    code = 0;
    if (block == nullptr) return S_OK;
    const auto* from = static_cast<const BYTE*>(block);
    std::size_t size = DeviceRangeTableWord(from);
    if (size < 2) size = 2;
    auto* copy = static_cast<BYTE*>(AllocateArray(size));
    if (copy == nullptr) {
        code = kOutOfMemory;
        return E_FAIL;
    }
    std::memcpy(copy, from, size);
    block_ = copy;
    size_ = size;
    return S_OK;
}

HRESULT DeviceRangeTable::Read(USHORT& count, tagSTIDEVICESET*& entries, LONG& code) const {
    entries = nullptr;
    const std::size_t n = block_ != nullptr && size_ >= kHeaderSize ? DeviceRangeTableWord(block_ + 4) : 0;
    if (block_ == nullptr || size_ < kHeaderSize || size_ < kHeaderSize + 4 * n) {
        code = kNoDeviceRangeTable;
        return E_FAIL;
    }
    if (n == 0) {  // a kept block that names no entries
        count = 0;
        code = 0;
        return S_OK;
    }
    auto* copy = static_cast<tagSTIDEVICESET*>(CoTaskMemAlloc(n * sizeof(tagSTIDEVICESET)));
    if (copy == nullptr) {
        code = kOutOfMemory;
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE* e = block_ + kHeaderSize + 4 * i;
        copy[i].PCode = e[0];
        copy[i].Classification = e[1];
        copy[i].NumOfDevices = DeviceRangeTableWord(e + 2);
    }
    count = static_cast<USHORT>(n);
    entries = copy;
    code = 0;
    return S_OK;
}

void DeviceRangeTable::Release() {
    FreeArray(block_);
    block_ = nullptr;
    size_ = 0;
}

}  // namespace twr::plcmw
