// The 57-byte file-list entries of a library as the client's task-memory tagSTIFILELIST array,
// each entry's file name and title in task memory of their own.
#pragma once
#include <cstddef>
#include <cstdint>

#include "plc_middleware/plc_records.h"

namespace twr::plcmw {

// 0, or 0x10000011 with nothing left allocated (`out` null); `out` is null for a count of 0.
std::int32_t FileListToClient(const unsigned char* entries, std::size_t count, tagSTIFILELIST*& out);
// Frees such an array of `count` entries with their texts (null is ignored).
void FreeClientFileList(tagSTIFILELIST* list, std::size_t count);

}  // namespace twr::plcmw
