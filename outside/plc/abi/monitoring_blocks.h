// What a monitoring object of the PLC middleware and the monitoring logger share: the machine's
// 20-slot table with its mutex, and for every slot three named blocks (the link settings the
// object writes once at open, the device request it writes, the values the logger writes back).
// The records are the blocks' byte layouts: packed, little-endian, their sizes and offsets checked
// below. The logger's presence mutex is kMonitoringLoggerPresenceMutex (plc_helper_programs.h).
//
// The words both sides change while the other reads them are read and written with the
// acquire/release helpers at the end:
// - a slot's state and request flag in the table (the request itself under the slot mutex);
// - the request block's command;
// - the result block's data-valid word, which is a generation word: 0 no data, odd while the
//   logger writes the block, even and non-zero when the block is complete. A reader copies the
//   block and takes the copy only when the word was the same even non-zero value before and after.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <string>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"

namespace twr::plc {

inline constexpr int kMonitoringSlots = 20;
inline constexpr const char* kMonitoringSlotTableName = "tlMonitoringAlarmSharedmemoryName";
inline constexpr const char* kMonitoringSlotMutexName = "tlMonitoringAlarmMutexName";
// The per-slot blocks: the prefix and the slot index in three decimal digits (000 to 019).
inline constexpr const char* kMonitoringResultBlockPrefix = "tlMonitoringIOSharedeviceBuf";
inline constexpr const char* kMonitoringRequestBlockPrefix = "tlMonitoringIOSharedeviceReq";
inline constexpr const char* kMonitoringOpenParametersPrefix = "tlMonitoringChannelOpenParam";

inline std::string MonitoringBlockName(const char* prefix, int slot) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%03d", slot);
    return std::string(prefix) + digits;
}

// A slot's state word.
inline constexpr int32_t kSlotFree = 0;
inline constexpr int32_t kSlotSettingUp = 5;  // taken by an object that is writing its open parameters
inline constexpr int32_t kSlotOpen = 1;       // open parameters complete
inline constexpr int32_t kSlotClosed = 10;    // given back by its object; the logger frees it

inline bool KnownSlotState(int32_t state) {
    return state == kSlotFree || state == kSlotSettingUp || state == kSlotOpen || state == kSlotClosed;
}

// The request block's command and kinds.
inline constexpr uint16_t kMonitorStart = 1;
inline constexpr uint16_t kMonitorStop = 2;
inline constexpr int32_t kRequestDeviceBlock = 1;  // `count` words from one head device
inline constexpr int32_t kRequestRandomList = 2;   // `count` device names
inline constexpr int32_t kMaxMonitorValues = 1024;
inline constexpr int32_t kMaxMonitorNameBytes = 8192;
inline constexpr size_t kMonitorHostTextSize = 256;

#pragma pack(push, 1)

struct MonitoringSlotTable {
    int32_t state[kMonitoringSlots];
    int32_t requestFlag[kMonitoringSlots];  // 1: a request is written and the logger has not taken it
};

struct MonitoringOpenParameters {
    PlcOpenRecord record;                 // as the object's library call had it; its host reference means nothing here
    char hostText[kMonitorHostTextSize];  // zero-terminated; all zero when the record has no text
    int32_t cycleTime;                    // milliseconds
    int32_t waitingCount;
    int32_t firstOption;
    uint16_t pathKind;  // the transient path record, split in its three parts
    uint8_t pathHead[4];
    uint8_t path[296];
    int32_t secondOption;
};

struct MonitoringRequestBlock {
    uint16_t command;
    int32_t kind;
    int32_t count;       // values of the block, or names of the list
    int32_t byteLength;  // of the names, their zero bytes included
    char names[kMaxMonitorNameBytes];
};

struct MonitoringResultBlock {
    int32_t valueCount;
    int32_t resultCode;  // 0 good, else the code reported to the client
    uint16_t dataValid;  // the generation word
    int32_t conditionResult;
    int32_t stepResult;
    uint32_t values[kMaxMonitorValues];
};

#pragma pack(pop)

static_assert(sizeof(MonitoringSlotTable) == 160, "slot table");
static_assert(offsetof(MonitoringSlotTable, requestFlag) == 80, "slot table flags");
static_assert(sizeof(MonitoringOpenParameters) == 702, "open parameters");
static_assert(offsetof(MonitoringOpenParameters, hostText) == 128, "open parameters host");
static_assert(offsetof(MonitoringOpenParameters, cycleTime) == 384, "open parameters cycle");
static_assert(offsetof(MonitoringOpenParameters, waitingCount) == 388, "open parameters waiting count");
static_assert(offsetof(MonitoringOpenParameters, firstOption) == 392, "open parameters first option");
static_assert(offsetof(MonitoringOpenParameters, pathKind) == 396, "open parameters path kind");
static_assert(offsetof(MonitoringOpenParameters, pathHead) == 398, "open parameters path head");
static_assert(offsetof(MonitoringOpenParameters, path) == 402, "open parameters path");
static_assert(offsetof(MonitoringOpenParameters, secondOption) == 698, "open parameters second option");
static_assert(sizeof(MonitoringRequestBlock) == 8206, "request block");
static_assert(offsetof(MonitoringRequestBlock, kind) == 2, "request kind");
static_assert(offsetof(MonitoringRequestBlock, count) == 6, "request count");
static_assert(offsetof(MonitoringRequestBlock, byteLength) == 10, "request byte length");
static_assert(offsetof(MonitoringRequestBlock, names) == 14, "request names");
static_assert(sizeof(MonitoringResultBlock) == 4114, "result block");
static_assert(offsetof(MonitoringResultBlock, resultCode) == 4, "result code");
static_assert(offsetof(MonitoringResultBlock, dataValid) == 8, "result data valid");
static_assert(offsetof(MonitoringResultBlock, conditionResult) == 10, "result condition");
static_assert(offsetof(MonitoringResultBlock, stepResult) == 14, "result step");
static_assert(offsetof(MonitoringResultBlock, values) == 18, "result values");

// The shared words, reached by address (a packed field cannot be bound to an atomic reference).
// Every one of them sits at an offset of its own width's alignment in a page-aligned view.
inline int32_t* SlotStateWord(void* table, int slot) {
    return reinterpret_cast<int32_t*>(static_cast<unsigned char*>(table) + offsetof(MonitoringSlotTable, state) +
                                      4 * static_cast<size_t>(slot));
}
inline int32_t* RequestFlagWord(void* table, int slot) {
    return reinterpret_cast<int32_t*>(static_cast<unsigned char*>(table) + offsetof(MonitoringSlotTable, requestFlag) +
                                      4 * static_cast<size_t>(slot));
}
inline uint16_t* CommandWord(void* request) {
    return reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(request) +
                                       offsetof(MonitoringRequestBlock, command));
}
inline uint16_t* DataValidWord(void* result) {
    return reinterpret_cast<uint16_t*>(static_cast<unsigned char*>(result) +
                                       offsetof(MonitoringResultBlock, dataValid));
}

template <typename T>
inline T LoadAcquire(const T* word) {
    return __atomic_load_n(word, __ATOMIC_ACQUIRE);
}
template <typename T>
inline void StoreRelease(T* word, T value) {
    __atomic_store_n(word, value, __ATOMIC_RELEASE);
}

// The generation a writer marks a block with while it writes, after `current`; and the one it
// marks the complete block with (never 0, which means "no data").
inline uint16_t WritingGeneration(uint16_t current) { return static_cast<uint16_t>(current | 1u); }
inline uint16_t CompleteGeneration(uint16_t writing) {
    const uint16_t next = static_cast<uint16_t>(writing + 1u);
    return next == 0 ? uint16_t{2} : next;
}

}  // namespace twr::plc
