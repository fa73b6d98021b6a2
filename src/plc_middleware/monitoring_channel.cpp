#include "plc_middleware/monitoring_channel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "outside/plc/abi/plc_helper_programs.h"
#include "plc_middleware/shared_objects.h"

namespace twr::plcmw {

namespace {

using named::WaitResult;

// The block whose next mapping fails (tests); -1 none.
std::atomic<int> failNextBlock{-1};

bool MonitoringChannelAcquired(WaitResult r) { return r == WaitResult::Acquired || r == WaitResult::Abandoned; }

// Each copy of the result block is taken only when the generation word did not move meanwhile;
// a reader that meets the logger writing tries again a few times.
constexpr int kReadAttempts = 8;

}  // namespace

void MonitoringChannel::FailNextBlockMapping(int block) { failNextBlock.store(block); }

MonitoringChannel::MonitoringChannel() = default;

MonitoringChannel::~MonitoringChannel() {
    if (slot_ >= 0) Close();
}

void MonitoringChannel::Unmap() {
    tableView_ = resultView_ = requestView_ = nullptr;
    result_.Close();
    request_.Close();
    openParameters_.Close();
    table_.Close();
    mutex_.Close();
}

void MonitoringChannel::GiveBackSlot() {
    if (slot_ < 0 || !table_.IsOpen()) return;
    if (MonitoringChannelAcquired(mutex_.Wait(kMonitorMutexWaitMs))) {
        plc::StoreRelease(plc::SlotStateWord(table_.View(), slot_), plc::kSlotFree);
        mutex_.Release();
    } else {
        // Without the mutex the slot is still the channel's own (state 5): giving it back to the
        // logger frees it as well.
        plc::StoreRelease(plc::SlotStateWord(table_.View(), slot_), plc::kSlotClosed);
    }
    slot_ = -1;
}

std::int32_t MonitoringChannel::Open(const PlcOpenRecord& record, const char* hostText, std::int32_t cycleTime,
                                     std::int32_t waitingCount, std::int32_t firstOption, const PlcTransientPath& path,
                                     std::int32_t secondOption) {
    const std::size_t hostLength = hostText != nullptr ? std::strlen(hostText) : 0;
    if (hostLength >= plc::kMonitorHostTextSize) return kArgumentOutOfRange;
    if (!named::NamedMutex::Exists(plc::kMonitoringLoggerPresenceMutex)) return kMonitorLoggerNotRunning;

    if (slot_ < 0) {
        table_ = CreateSharedFileMapping(sizeof(plc::MonitoringSlotTable), plc::kMonitoringSlotTableName);
        if (!table_.IsOpen()) return kMonitorTableUnavailable;
        mutex_ = CreateEveryoneMutex(false, plc::kMonitoringSlotMutexName);
        if (!mutex_.IsOpen()) {
            table_.Close();
            return kMonitorTableUnavailable;
        }
        if (!MonitoringChannelAcquired(mutex_.Wait(kMonitorMutexWaitMs))) {
            Unmap();
            return kMonitorNoSlot;
        }
        for (int i = 0; i < plc::kMonitoringSlots; ++i) {
            std::int32_t* word = plc::SlotStateWord(table_.View(), i);
            if (plc::LoadAcquire(word) == plc::kSlotFree) {
                plc::StoreRelease(word, plc::kSlotSettingUp);
                slot_ = i;
                break;
            }
        }
        mutex_.Release();
        if (slot_ < 0) {
            Unmap();
            return kMonitorNoSlot;
        }
        struct Block {
            named::NamedFileMapping* mapping;
            const char* prefix;
            std::size_t size;
        };
        const Block blocks[] = {
            {&result_, plc::kMonitoringResultBlockPrefix, sizeof(plc::MonitoringResultBlock)},
            {&request_, plc::kMonitoringRequestBlockPrefix, sizeof(plc::MonitoringRequestBlock)},
            {&openParameters_, plc::kMonitoringOpenParametersPrefix, sizeof(plc::MonitoringOpenParameters)},
        };
        for (int b = 0; b < 3; ++b) {
            int fault = b;
            const bool failed = failNextBlock.compare_exchange_strong(fault, -1);
            if (!failed)
                *blocks[b].mapping =
                    CreateSharedFileMapping(blocks[b].size, plc::MonitoringBlockName(blocks[b].prefix, slot_));
            if (failed || !blocks[b].mapping->IsOpen()) {
                GiveBackSlot();
                Unmap();
                return kMonitorNoSlot;
            }
        }
    }

    // The views stay mapped until Close: kept, so a read does not ask the mappings for them.
    tableView_ = table_.View();
    resultView_ = result_.View();
    requestView_ = request_.View();
    plc::StoreRelease(plc::CommandWord(requestView_), plc::kMonitorStop);
    plc::MonitoringOpenParameters parameters{};
    parameters.record = record;
    if (hostLength > 0) std::memcpy(parameters.hostText, hostText, hostLength);
    parameters.cycleTime = cycleTime;
    parameters.waitingCount = waitingCount;
    parameters.firstOption = firstOption;
    parameters.pathKind = path.kind;
    std::memcpy(parameters.pathHead, path.head, sizeof parameters.pathHead);
    std::memcpy(parameters.path, path.path, sizeof parameters.path);
    parameters.secondOption = secondOption;
    std::memcpy(openParameters_.View(), &parameters, sizeof parameters);
    // The logger reads the parameters once it sees the slot open.
    plc::StoreRelease(plc::SlotStateWord(tableView_, slot_), plc::kSlotOpen);
    state_ = 1;
    return 0;
}

std::int32_t MonitoringChannel::Register(std::int32_t count, const char* names, std::size_t size, std::int32_t kind) {
    if (slot_ < 0) return kNotOpen;
    state_ = 1;
    if ((kind != plc::kRequestDeviceBlock && kind != plc::kRequestRandomList) || count < 0 ||
        count > plc::kMaxMonitorValues || names == nullptr)
        return kMonitorRequestTooLarge;
    // The names, each up to its zero byte: one for a block, `count` for a list.
    const std::int32_t wanted = kind == plc::kRequestDeviceBlock ? 1 : count;
    std::size_t length = 0;
    for (std::int32_t n = 0; n < wanted; ++n) {
        const void* zero = length < size ? std::memchr(names + length, 0, size - length) : nullptr;
        if (zero == nullptr) return kMonitorRequestTooLarge;  // a name without its end within the text
        length = static_cast<std::size_t>(static_cast<const char*>(zero) - names) + 1;
        if (length > static_cast<std::size_t>(plc::kMaxMonitorNameBytes)) return kMonitorRequestTooLarge;
    }
    if (!MonitoringChannelAcquired(mutex_.Wait(kMonitorMutexWaitMs))) return kMonitorNotRegistered;
    auto* request = static_cast<plc::MonitoringRequestBlock*>(requestView_);
    request->count = count;
    request->kind = kind;
    request->byteLength = static_cast<std::int32_t>(length);
    std::memcpy(request->names, names, length);
    plc::StoreRelease(plc::RequestFlagWord(tableView_, slot_), 1);
    mutex_.Release();
    state_ = 2;
    return 0;
}

std::int32_t MonitoringChannel::Free() {
    if (slot_ < 0) return kNotOpen;
    plc::StoreRelease(plc::CommandWord(requestView_), plc::kMonitorStop);
    state_ = 1;
    return 0;
}

std::int32_t MonitoringChannel::Start() {
    if (slot_ < 0) return kNotOpen;
    if (state_ != 2) return kMonitorNotRegistered;
    plc::StoreRelease(plc::CommandWord(requestView_), plc::kMonitorStart);
    return 0;
}

std::int32_t MonitoringChannel::Stop() {
    if (slot_ < 0) return kNotOpen;
    plc::StoreRelease(plc::CommandWord(requestView_), plc::kMonitorStop);
    return 0;
}

std::int32_t MonitoringChannel::Read(std::uint32_t& count, std::int32_t& conditionResult, std::int32_t& stepResult,
                                     std::uint32_t* values, std::size_t room) {
    if (slot_ < 0) return kNotOpen;
    if (state_ != 2) return kMonitorNotRegistered;
    // The logger has not taken the latest request: what the block holds belongs to an older one.
    if (plc::LoadAcquire(plc::RequestFlagWord(tableView_, slot_)) != 0) return kMonitorNoFreshData;
    auto* shared = static_cast<plc::MonitoringResultBlock*>(resultView_);
    std::uint16_t* generation = plc::DataValidWord(shared);
    for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
        const std::uint16_t before = plc::LoadAcquire(generation);
        if (before == 0) return kMonitorNoFreshData;
        if ((before & 1u) != 0) continue;  // the logger writes it now
        // The five header fields in one copy: count, code, the generation word, condition, step.
        unsigned char head[offsetof(plc::MonitoringResultBlock, values)];
        std::memcpy(head, shared, sizeof head);
        std::int32_t header[2];
        std::int32_t results[2];
        std::memcpy(header, head, sizeof header);
        std::memcpy(results, head + offsetof(plc::MonitoringResultBlock, conditionResult), sizeof results);
        const std::int32_t reported = header[0];
        if (reported < 0 || reported > plc::kMaxMonitorValues) {
            // Not a number the logger writes: no values of it are taken.
            __atomic_thread_fence(__ATOMIC_ACQUIRE);
            if (__atomic_load_n(generation, __ATOMIC_RELAXED) == before) return kMonitorNoFreshData;
            continue;
        }
        const std::size_t copied = std::min(static_cast<std::size_t>(reported), room);
        if (header[1] == 0 && copied > 0 && values != nullptr)
            std::memcpy(values,
                        reinterpret_cast<const unsigned char*>(shared) + offsetof(plc::MonitoringResultBlock, values),
                        copied * sizeof(std::uint32_t));
        __atomic_thread_fence(__ATOMIC_ACQUIRE);
        if (__atomic_load_n(generation, __ATOMIC_RELAXED) != before) continue;
        if (header[1] != 0) return header[1];
        count = static_cast<std::uint32_t>(copied);
        conditionResult = results[0];
        stepResult = results[1];
        return 0;
    }
    return kMonitorNoFreshData;
}

std::int32_t MonitoringChannel::Close() {
    if (slot_ < 0) return kNotOpen;
    plc::StoreRelease(plc::CommandWord(requestView_), plc::kMonitorStop);
    plc::StoreRelease(plc::SlotStateWord(tableView_, slot_), plc::kSlotClosed);
    slot_ = -1;
    state_ = -1;
    Unmap();
    return 0;
}

}  // namespace twr::plcmw
