#include "plc_middleware/helper_processes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/module_state.h"
#include "plc_middleware/outside_library.h"
#include "plc_middleware/registry_values.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/user_counts.h"

namespace twr::plcmw {

using plc::kMonitoringLoggerTitle;
using plc::kSharedMemoryServerArgument;
using plc::kSharedMemoryServerTitle;
using plc::kSharedMemoryServerTitleJapanese;

namespace {

// How long a helper that did not get ready is given to end after SIGTERM.
constexpr DWORD kTerminateGraceMs = 1000;

// The program of a helper: 0 with its path, kRegistryValueMissing, or kHelperStartFailed for a path
// too long to start.
std::int32_t HelperPath(const char* folder, std::int32_t (*readName)(std::string&), std::string& path) {
    std::string name;
    if (const std::int32_t r = readName(name); r != 0) return r;
    const std::int32_t r = InstallFilePath(folder, name, path);
    return r == kLibraryNotAvailable ? kHelperStartFailed : r;
}

// Starts a helper and waits until it serves its window; an invalid handle when it cannot be
// started or does not get ready in time (it is then ended).
process::ProcessHandle StartHelper(const std::string& path, const std::vector<std::string>& args) {
    process::SpawnOptions options;
    options.hideWindow = true;
    process::ProcessHandle handle = process::Spawn(path, args, options);
    if (!handle.Valid()) return handle;
    if (!process::WaitForInputIdle(handle, kHelperWaitMs)) {
        handle.Terminate(kTerminateGraceMs);
        return process::ProcessHandle();
    }
    return handle;
}

// Posts the close request to the first window of one of `titles`: 0, kHelperWindowNotFound or
// kHelperClosePostFailed.
std::int32_t RequestClose(const std::vector<const char*>& titles) {
    for (const char* title : titles) {
        const winmsg::HWND window = winmsg::FindWindow(title);
        if (window == 0) continue;
        return winmsg::PostMessage(window, winmsg::WM_CLOSE, 0, 0) ? 0 : kHelperClosePostFailed;
    }
    return kHelperWindowNotFound;
}

// Waits (at most kHelperWaitMs) until no server window asked to close by another process is left,
// so that two servers never run at once; a server that still shows its window then does not keep a
// new one from starting.
void WaitClosingServerGone() {
    const std::int64_t deadline = named::Clock::Now() + kHelperWaitMs;
    for (const char* title : {kSharedMemoryServerTitle, kSharedMemoryServerTitleJapanese}) {
        const std::int64_t left = std::max<std::int64_t>(deadline - named::Clock::Now(), 0);
        process::WaitWindowGone(title, static_cast<DWORD>(left));
    }
}

// Subtracts 1 from a count above 0; a count of 0 or less stays (a stop without its start would
// leave it below 0, and the next two starts would each launch a helper).
std::int32_t LowerUserCount(const char* suffix, std::int32_t& count) {
    if (const std::int32_t r = ReadUserCount(suffix, count); r != 0 || count <= 0) return r;
    return SubtractUserCount(suffix, count);
}

process::ProcessHandle& KeptServer() { return ModuleState().sharedMemoryServer; }

}  // namespace

std::int32_t StartSharedMemoryServer() {
    std::string path;
    if (const std::int32_t r = HelperPath(kSharedMemoryFolder, ReadSharedMemoryName, path); r != 0) return r;
    NamedMutexHolder mutex(kSharedMemoryMutex);
    if (!mutex.Take()) return kHelperStartFailed;
    if (const std::int32_t r = OpenUserCount(kSharedMemorySuffix); r != 0) return r;
    std::int32_t count = 0;
    if (const std::int32_t r = ReadUserCount(kSharedMemorySuffix, count); r != 0) return r;
    if (count <= 0) {
        WaitClosingServerGone();
        process::ProcessHandle server = StartHelper(path, {kSharedMemoryServerArgument});
        if (!server.Valid()) return kHelperStartFailed;
        KeptServer() = std::move(server);
    }
    return AddUserCount(kSharedMemorySuffix, count);
}

std::int32_t StopSharedMemoryServer() {
    if (const std::int32_t r = OpenUserCount(kSharedMemorySuffix); r != 0) return r;
    NamedMutexHolder mutex(kSharedMemoryMutex);
    if (!mutex.Take()) return kHelperStopFailed;
    std::int32_t count = 0;
    if (const std::int32_t r = LowerUserCount(kSharedMemorySuffix, count); r != 0) return r;
    if (count > 0) return 0;
    if (const std::int32_t r = RequestClose({kSharedMemoryServerTitle, kSharedMemoryServerTitleJapanese}); r != 0)
        return r;
    process::ProcessHandle& server = KeptServer();
    if (server.Valid() && !server.WaitForExit(kHelperWaitMs)) return kHelperStopFailed;
    if (count == 0) server.Release();
    return 0;
}

std::int32_t StartMonitoringLogger() {
    std::string path;
    if (const std::int32_t r = HelperPath(kMonitoringLoggerFolder, ReadMonitoringLoggerName, path); r != 0) return r;
    NamedMutexHolder mutex(kMonitoringLoggerMutex);
    if (!mutex.Take()) return kHelperStartFailed;
    if (const std::int32_t r = OpenUserCount(kMonitoringLoggerSuffix); r != 0) return r;
    std::int32_t count = 0;
    if (const std::int32_t r = AddUserCount(kMonitoringLoggerSuffix, count); r != 0) return r;
    if (count == 1) {
        process::ProcessHandle logger = StartHelper(path, {});
        if (!logger.Valid()) {
            // Lowered again, so that the next start launches the logger.
            SubtractUserCount(kMonitoringLoggerSuffix, count);
            return kHelperStartFailed;
        }
        logger.Release();
    }
    return 0;
}

std::int32_t StopMonitoringLogger() {
    if (const std::int32_t r = OpenUserCount(kMonitoringLoggerSuffix); r != 0) return r;
    NamedMutexHolder mutex(kMonitoringLoggerMutex);
    if (!mutex.Take()) return kHelperStopFailed;
    std::int32_t count = 0;
    if (const std::int32_t r = LowerUserCount(kMonitoringLoggerSuffix, count); r != 0) return r;
    if (count > 0) return 0;
    if (const std::int32_t r = RequestClose({kMonitoringLoggerTitle}); r != 0) return r;
    return process::WaitWindowGone(kMonitoringLoggerTitle, kHelperWaitMs) ? 0 : kHelperStopFailed;
}

void CloseSharedMemoryServerHandle() { KeptServer().Release(); }

}  // namespace twr::plcmw
