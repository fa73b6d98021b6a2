// The middleware's own result codes that its foundation and helpers give (the methods hand them to their
// clients in lplRetCode). The not-loaded codes of the outside libraries are in
// outside/plc/abi/plc_library_abi.h.
#pragma once
#include <cstdint>

namespace twr::plcmw {

// The communication library (or a library instance) is not available.
inline constexpr std::int32_t kLibraryNotAvailable = 0x10000002;
// Memory for a conversion or a copy cannot be had.
inline constexpr std::int32_t kOutOfMemory = 0x10000011;
// The communication object keeps no device range table.
inline constexpr std::int32_t kNoDeviceRangeTable = 0x10000018;
// A registry key or value is missing, empty, too long or not usable.
inline constexpr std::int32_t kRegistryValueMissing = 0x1000001e;
// A user-count mapping or its view cannot be had.
inline constexpr std::int32_t kUserCountUnavailable = 0x01800003;

}  // namespace twr::plcmw
