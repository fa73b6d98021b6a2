// The monitoring channel of one monitoring object: a slot of the user's 20-slot table and the
// slot's three shared blocks (outside/plc/abi/monitoring_blocks.h), through which the object hands
// the link settings, the device request and the start and stop commands to the monitoring logger
// and reads back the values it writes.
//
// Every object is the user's own (shared_objects.h): the open parameters carry the telephone
// password, and the requests steer the logger's sessions, so no other user may reach them.
//
// Beyond the plain protocol: a failed Open gives a slot it took back and unmaps what it mapped;
// every number read from the blocks is checked before it is used; Read takes only a result block
// whose generation word was the same complete value before and after the copy, so it never hands
// out values the logger was still writing. Waits are on the clock of the named objects.
#pragma once
#include <cstddef>
#include <cstdint>

#include "outside/plc/abi/monitoring_blocks.h"
#include "platform/named/named.h"
#include "plc_middleware/result_codes.h"

namespace twr::plcmw {

// How long the channel waits for the slot mutex.
inline constexpr DWORD kMonitorMutexWaitMs = 5000;

class MonitoringChannel {
public:
    MonitoringChannel();
    // A channel that still holds its slot gives it back first (Close).
    ~MonitoringChannel();
    MonitoringChannel(const MonitoringChannel&) = delete;
    MonitoringChannel& operator=(const MonitoringChannel&) = delete;

    // Takes a slot (when the channel holds none), writes the stop command and the open parameters
    // and marks the slot open. `hostText` is the text the record's host field refers to (null for
    // none); one longer than 255 bytes is refused with kArgumentOutOfRange before anything is done.
    std::int32_t Open(const PlcOpenRecord& record, const char* hostText, std::int32_t cycleTime,
                      std::int32_t waitingCount, std::int32_t firstOption, const PlcTransientPath& path,
                      std::int32_t secondOption);
    // A device request: kind 1 one head device of `count` values, kind 2 `count` names; `names`
    // holds the names one after another, each with its zero byte, within `size` bytes.
    std::int32_t Register(std::int32_t count, const char* names, std::size_t size, std::int32_t kind);
    std::int32_t Free();
    std::int32_t Start();
    std::int32_t Stop();
    // The latest values: at most `room` of them into `values` (a larger report is cut to `room`).
    std::int32_t Read(std::uint32_t& count, std::int32_t& conditionResult, std::int32_t& stepResult,
                      std::uint32_t* values, std::size_t room);
    std::int32_t Close();

    std::int32_t SlotIndex() const { return slot_; }
    std::int32_t State() const { return state_; }
    bool NtPlatform() const { return ntPlatform_; }

    // Tests: the next mapping of block `block` (0 result, 1 request, 2 open parameters) fails once.
    static void FailNextBlockMapping(int block);

private:
    void Unmap();
    void GiveBackSlot();

    bool ntPlatform_ = true;  // the objects are always made with the user's own attributes
    std::int32_t slot_ = -1;
    std::int32_t state_ = -1;
    named::NamedFileMapping result_;
    named::NamedFileMapping request_;
    named::NamedFileMapping openParameters_;
    named::NamedFileMapping table_;
    named::NamedMutex mutex_;
    void* tableView_ = nullptr;
    void* resultView_ = nullptr;
    void* requestView_ = nullptr;
};

}  // namespace twr::plcmw
