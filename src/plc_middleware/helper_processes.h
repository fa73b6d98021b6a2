// The middleware's two helper programs: the shared-memory server, which every communication
// object needs, and the monitoring logger, which reads the monitoring objects' devices cyclically.
// The first object of the user that needs a helper, in any process, starts it; the last one closes
// it. A user count per helper (user_counts.h), changed only under the helper's named mutex, decides.
//
// A program is the plain file name of its registry value in its component folder of the install
// folder, started from an argument vector (never through a shell). Its window is a titled window
// of the user's own window directory (their titles: outside/plc/abi/plc_helper_programs.h), so only the user's own
// programs are found and asked to close. Every wait is bounded (10 s) on the clock of the named objects, so a hung
// helper cannot hold the creation and release of every object of the user.
#pragma once
#include <cstdint>

#include "outside/plc/abi/plc_helper_programs.h"
#include "platform/wintypes.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

inline constexpr const char* kSharedMemoryMutex = "SharedMemory";
inline constexpr const char* kMonitoringLoggerMutex = "MonitoringLogger";
inline constexpr const char* kSharedMemoryFolder = "SharedMemory/";
inline constexpr const char* kMonitoringLoggerFolder = "Monitoring/";
// The bound of the waits for a helper: ready after its start, gone after the close request.
inline constexpr DWORD kHelperWaitMs = 10000;

// Each answers 0 or its code: kRegistryValueMissing (0x1000001e), kUserCountUnavailable
// (0x01800003) or one of the helper codes of result_codes.h.
//
// Start: the server is started when the count is 0 or less (after a server that another process
// asked to close is gone, at most kHelperWaitMs), then the count is raised; a start that fails
// leaves the count as it was. This process keeps the handle of a server it started.
std::int32_t StartSharedMemoryServer();
// Stop: the count is lowered (never below 0); at 0 the server's window is asked to close, and a server
// this process started is waited for (a server another process started is not).
std::int32_t StopSharedMemoryServer();
// Start: the count is raised and, when it became 1, the logger is started; a start that fails
// lowers the count again.
std::int32_t StartMonitoringLogger();
// Stop: the count is lowered (never below 0); at 0 the logger's window is asked to close and its going
// waited for.
std::int32_t StopMonitoringLogger();

// Lets go of the kept handle of the server this process started, without waiting (module exit).
void CloseSharedMemoryServerHandle();

}  // namespace twr::plcmw
