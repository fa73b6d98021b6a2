// The machine-wide user counts of the helper programs and the named-mutex holder that guards them.
//
// A user count is a 4-byte file mapping named "__PlexaTessel__MappedFile__" + the helper's suffix,
// holding one signed 32-bit count (little-endian): the number of processes that use the helper.
// A count starts at 0 when the first process creates its mapping; every process that opens it
// sees the same count. A process keeps its mapping from its first use until the module exits
// (CloseUserCounts). The counts are always changed while the helper's named mutex is held, so
// the read-modify-write of a count needs no lock of its own.
#pragma once
#include <cstdint>
#include <string>

#include "platform/named/named.h"

namespace twr::plcmw {

inline constexpr const char* kUserCountPrefix = "__PlexaTessel__MappedFile__";
inline constexpr const char* kSharedMemorySuffix = "SharedMemory";
inline constexpr const char* kMonitoringLoggerSuffix = "MonitoringLogger";

// Creates the mapping of `suffix` (opens it when it exists; a new one is set to 0): 0, or
// kUserCountUnavailable (0x01800003).
std::int32_t OpenUserCount(const std::string& suffix);
// Read; add 1 and read; subtract 1 and read. The mapping is opened first when this process holds
// none yet. 0 with the count, or kUserCountUnavailable.
std::int32_t ReadUserCount(const std::string& suffix, std::int32_t& count);
std::int32_t AddUserCount(const std::string& suffix, std::int32_t& count);
std::int32_t SubtractUserCount(const std::string& suffix, std::int32_t& count);
// Closes the process's user-count mappings (the module exit).
void CloseUserCounts();

// Holds a named mutex of the machine. Take: when not held yet, create or open the mutex (not
// initially owned) and wait for it without time limit; a holder that already holds refuses. A
// mutex whose owner process ended holding it is handed to the next waiter, which goes on as after
// a normal take. Release: release the mutex and close the handle. A holder that goes while it
// still holds releases the mutex, so a forgotten release cannot block the other processes.
class NamedMutexHolder {
public:
    explicit NamedMutexHolder(std::string name);
    ~NamedMutexHolder();
    NamedMutexHolder(const NamedMutexHolder&) = delete;
    NamedMutexHolder& operator=(const NamedMutexHolder&) = delete;

    bool Take();
    // False when the holder does not hold the mutex.
    bool Release();
    bool IsHeld() const { return held_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    named::NamedMutex mutex_;
    bool held_ = false;
};

}  // namespace twr::plcmw
