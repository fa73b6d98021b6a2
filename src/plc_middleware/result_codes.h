// The middleware's own result codes that its foundation and helpers give (the methods hand them to their
// clients in lplRetCode). The not-loaded codes of the outside libraries are in
// outside/plc/abi/plc_library_abi.h.
#pragma once
#include <cstdint>

namespace twr::plcmw {

// The method is not supported by this server.
inline constexpr std::int32_t kNotSupported = 0x10000001;
// The communication library (or a library instance) is not available.
inline constexpr std::int32_t kLibraryNotAvailable = 0x10000002;
// A connection is already open.
inline constexpr std::int32_t kAlreadyOpen = 0x10000004;
// Memory for a conversion or a copy cannot be had.
inline constexpr std::int32_t kOutOfMemory = 0x10000011;
// No connection is open (or the object is not ready).
inline constexpr std::int32_t kNotOpen = 0x10000012;
// An argument is out of range.
inline constexpr std::int32_t kArgumentOutOfRange = 0x10000017;
// The communication object keeps no device range table.
inline constexpr std::int32_t kNoDeviceRangeTable = 0x10000018;
// A registry key or value is missing, empty, too long or not usable.
inline constexpr std::int32_t kRegistryValueMissing = 0x1000001e;
// The telephone unit rejected a set-up request (its two answers).
inline constexpr std::int32_t kTelephoneSetupRejected = 0x10000022;
inline constexpr std::int32_t kTelephoneSetupRejected2 = 0x10000023;
// A kind flag the method does not know.
inline constexpr std::int32_t kUnknownKind = 0x10000020;
// A text does not fit its field (a device text, the memory-card backup's title).
inline constexpr std::int32_t kDeviceTextTooLong = 0x10000025;
// A user-count mapping or its view cannot be had.
inline constexpr std::int32_t kUserCountUnavailable = 0x01800003;
// The start of a helper failed: its mutex was not had, or the program could not be started or
// did not show its window in time.
inline constexpr std::int32_t kHelperStartFailed = 0x10000040;
// The close request could not be posted to the helper's window.
inline constexpr std::int32_t kHelperClosePostFailed = 0x10000041;
// The helper's window is not there.
inline constexpr std::int32_t kHelperWindowNotFound = 0x10000043;
// The stop failed: the mutex was not had, or the helper still runs after the bound.
inline constexpr std::int32_t kHelperStopFailed = 0x10000044;

// The monitoring channel's codes (monitoring_channel.h).
// A device request too large: names over 8192 bytes, more than 1024 names or values.
inline constexpr std::int32_t kMonitorRequestTooLarge = 0x02000001;
// The slot table or the slot mutex cannot be had.
inline constexpr std::int32_t kMonitorTableUnavailable = 0x02000002;
// No free slot, the slot mutex not had in time at open, or a block of the slot cannot be mapped.
inline constexpr std::int32_t kMonitorNoSlot = 0x02000003;
// Storage for the device names cannot be had.
inline constexpr std::int32_t kMonitorNoNameStorage = 0x02000004;
// No devices are registered, or the slot mutex was not had in time for a request.
inline constexpr std::int32_t kMonitorNotRegistered = 0x02000005;
// The monitoring logger does not run.
inline constexpr std::int32_t kMonitorLoggerNotRunning = 0x02000006;
// No fresh values yet.
inline constexpr std::int32_t kMonitorNoFreshData = 0x02000010;

}  // namespace twr::plcmw
