// Whole station regions of the shared parameter data (the file "svparaH.bin" of a host tool of
// generation 0, else HostParamImage): 480 bytes per station, station s from byte (s - 1) * 480.
// These run under the caller's claim of HostTransferBusy (a copy between stations holds it from
// its first read to its last write) and raise VbError to the caller. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// Station numbers a region can have.
constexpr std::int16_t kSharedStationCount = 32;

// The region of `station` (1 to 32). A station outside 1 to 32, or a region that does not lie
// wholly within the file or the image, raises 9; a missing file raises 53.
std::string ReadSharedStationRegion(std::int16_t station);
// Writes the 480 bytes of `region` over the region of `station`, which must lie wholly within the
// file or the image (9 otherwise, and 5 for a region of another length); nothing else changes.
void WriteSharedStationRegion(std::int16_t station, const std::string& region);

}  // namespace twr::app
