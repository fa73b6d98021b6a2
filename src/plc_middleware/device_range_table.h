// The device range table a communication object keeps: null, or a block {u16 total length in
// bytes = 6 + 4N, u16 0x2000, u16 N, then N tagSTIDEVICESET entries}. The same holder keeps the
// object's second block, whose first u16 is its own length in bytes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"
#include "plc_middleware/plc_records.h"

namespace twr::plcmw {

class DeviceRangeTable {
public:
    DeviceRangeTable() = default;
    ~DeviceRangeTable() { Release(); }
    DeviceRangeTable(const DeviceRangeTable&) = delete;
    DeviceRangeTable& operator=(const DeviceRangeTable&) = delete;

    // Frees the old table; a null array or a count of 0 leaves it null (code 0, S_OK). Otherwise
    // the header and a copy of the entries; memory that cannot be had: 0x10000011, E_OUTOFMEMORY.
    HRESULT Store(USHORT count, const tagSTIDEVICESET* entries, LONG& code);
    // Frees the old block; a null block leaves it null (code 0). Otherwise a copy of the whole
    // block, its length being its first u16 (at least those two bytes); memory that cannot be had:
    // 0x10000011, E_FAIL.
    HRESULT StoreBlock(const void* block, LONG& code);
    // The count and a task-memory copy of the entries (the client frees it). No table, or a block
    // too short for the count its header names: 0x10000018, E_FAIL; memory that cannot be had:
    // 0x10000011, E_OUTOFMEMORY. `entries` is null unless the read succeeds.
    HRESULT Read(USHORT& count, tagSTIDEVICESET*& entries, LONG& code) const;
    void Release();

    const BYTE* Block() const { return block_; }
    std::size_t Size() const { return size_; }

private:
    BYTE* block_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace twr::plcmw
