/*
 * Serves the monitoring slots of a shared table by reading PLC devices in cycles and writing the
 * values to each slot's result block. The caller must call Work again and again, as nothing here
 * has a thread of its own; each pass follows the slots' state words. An open slot gets its blocks
 * mapped and a session through a library loaded at first need, then its request is taken and
 * checked, and its devices are read when due. The named mutex guards taking a request and freeing
 * a slot, while results are published without it, through a generation number.
 */
#include "outside/plc/tlmonlogger/monitor_logger.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "outside/plc/abi/plc_twin_ref.h"
#include "platform/registry/registry.h"

namespace twr::plc {

namespace {

constexpr const char* kInstallKey = "SOFTWARE\\KORVANE\\PlexaTessel\\CurrentVersion";
constexpr const char* kCommunicationKey = "SOFTWARE\\KORVANE\\PlexaTessel\\Communication";
constexpr const char* kCommunicationFolder = "Communication/";
// With its closing zero byte the longest path fills 256 bytes.
constexpr std::size_t kMaxLibraryPath = 255;
// The slot mutex is asked for briefly: a request not taken now is taken at the next pass.
constexpr DWORD kLoggerMutexWaitMs = 100;

// An abandoned mutex is held as well: its last owner ended without releasing it. It has to be
// released here like any other.
bool Acquired(named::WaitResult r) { return r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned; }

// Without separators and dot names the joined path names an entry directly in the communication
// folder.
bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// A read of a text value that fits the middleware's 256-byte buffer.
bool RegistryText(const char* key, const char* value, std::string& text) {
    return reg::GetString(reg::Hive::LocalMachine, key, value, text) == ERROR_SUCCESS && !text.empty() &&
           text.size() < 256;
}

template <typename F>
bool Resolve(void* module, const char* name, F& entry) {
    // The entry's type comes from the MonitorLibrary member passed in; nothing compares it with
    // the function found, so the members must match the library's real signatures.
    entry = reinterpret_cast<F>(dlsym(module, name));
    return entry != nullptr;
}

}  // namespace

// Builds the library's path from two registry values and writes to path only on success. A
// missing, empty or overlong value, a relative install path and a name with a folder in it all end
// in the same code.
std::int32_t MonitorLibraryPath(std::string& path) {
    std::string install, name;
    if (!RegistryText(kInstallKey, "InstallPath", install) || install.front() != '/') return PLC_COMM_NOT_LOADED;
    if (!RegistryText(kCommunicationKey, "CommunicationName", name) || !PlainFileName(name)) return PLC_COMM_NOT_LOADED;
    const std::size_t dot = name.find('.');
    // The 2 goes before the first dot: "comm.so" becomes "comm2.so", and "comm.so.1" becomes
    // "comm2.so.1". A name without a dot gets it in front: "2comm".
    name.insert(dot == std::string::npos ? 0 : dot, "2");
    if (install.back() != '/') install += '/';
    std::string joined = install + kCommunicationFolder + name;
    if (joined.size() > kMaxLibraryPath) return PLC_COMM_NOT_LOADED;
    path = std::move(joined);
    return 0;
}

// What the logger holds for one slot. A mapped slot with sessionOpen false is one whose opening
// failed; it stays so until the slot is closed, and openCode answers its requests.
struct MonitorLogger::Slot {
    bool mapped = false;
    named::NamedFileMapping result;
    named::NamedFileMapping request;
    named::NamedFileMapping openParameters;
    PLC_H instance = 0;
    bool sessionOpen = false;
    std::int32_t openCode = 0;  // why no session could be opened
    std::int32_t cycleMs = 1;
    std::string host;
    std::uint32_t hostReference = 0;
    // The request taken last, checked against the PLC.
    bool requestReady = false;
    std::int32_t kind = 0;
    std::int32_t count = 0;
    std::vector<std::string> names;
    // Filled for a random list only, one for each name in the same order; ReadDevices needs them
    // to take the packed values apart.
    std::vector<std::int32_t> widths;
    std::int64_t nextRead = 0;
    std::uint16_t generation = 0;  // the last complete generation written
};

MonitorLogger::MonitorLogger() {
    for (int i = 0; i < kMonitoringSlots; ++i) slots_.push_back(std::make_unique<Slot>());
}

// The sessions go first, because closing them calls into the library unloaded here.
MonitorLogger::~MonitorLogger() {
    CloseAll();
    if (library_.module != nullptr) dlclose(library_.module);
}

// The table and the mutex are made separately, so if one fails, the next pass tries that one again
// and keeps the other.
bool MonitorLogger::EnsureTable() {
    if (table_.IsOpen() && mutex_.IsOpen()) return true;
    if (!table_.IsOpen() && !table_.Create(kMonitoringSlotTableName, sizeof(MonitoringSlotTable))) return false;
    return mutex_.IsOpen() || mutex_.Create(kMonitoringSlotMutexName, false);
}

bool MonitorLogger::EnsureLibrary(std::int32_t& code) {
    if (library_.module != nullptr) return true;
    std::string path;
    if ((code = MonitorLibraryPath(path)) != 0) return false;
    // RTLD_NOW makes a library with unresolved functions fail here and not at a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    code = PLC_COMM_NOT_LOADED;
    if (module == nullptr) return false;
    MonitorLibrary l;
    l.module = module;
    // All ten entries or none: library_ is set only after this, so a module in it means that every
    // pointer can be called.
    if (!Resolve(module, "ObjectNew", l.objectNew) || !Resolve(module, "ObjectDelete", l.objectDelete) ||
        !Resolve(module, "Open", l.open) || !Resolve(module, "OpenInitial", l.openInitial) ||
        !Resolve(module, "Close", l.close) || !Resolve(module, "WaitingCountWrite", l.waitingCountWrite) ||
        !Resolve(module, "TransientPathInformationSet", l.transientPathInformationSet) ||
        !Resolve(module, "DeviceCheck", l.deviceCheck) || !Resolve(module, "DeviceRead", l.deviceRead) ||
        !Resolve(module, "DeviceRandomRead", l.deviceRandomRead)) {
        dlclose(module);
        return false;
    }
    library_ = l;
    code = 0;
    return true;
}

// One pass over all slots. Within an open slot the request comes before the reading, so a new
// request whose command word says start gets its first values in the same pass.
void MonitorLogger::Work() {
    if (!EnsureTable()) return;
    void* table = table_.View();
    for (int i = 0; i < kMonitoringSlots; ++i) {
        Slot& slot = *slots_[static_cast<std::size_t>(i)];
        const std::int32_t state = LoadAcquire(SlotStateWord(table, i));
        if (state == kSlotOpen) {
            if (!slot.mapped) OpenSlot(i, slot);
            // Blocks that couldn't be mapped are tried again at the next pass.
            if (!slot.mapped) continue;
            TakeRequest(i, slot);
            ReadDevices(slot);
        } else if (state == kSlotClosed) {
            FreeClosedSlot(i, slot);
        } else if (state == kSlotFree && slot.mapped) {
            // The word is already free, so only this side's session and mappings are left to give
            // up; the word itself isn't touched.
            CloseSlot(slot);
        }
        // A slot being set up (5), or a word the protocol does not write, is left alone.
    }
}

// The session is closed before the word says free, so the slot isn't offered again while its old
// session stands. If the mutex isn't had in time, the next pass calls CloseSlot again, which finds
// nothing left to do.
void MonitorLogger::FreeClosedSlot(int index, Slot& slot) {
    CloseSlot(slot);
    if (!Acquired(mutex_.Wait(kLoggerMutexWaitMs))) return;  // freed at a later pass
    std::int32_t* word = SlotStateWord(table_.View(), index);
    // Read again under the mutex, since the state may have changed during the wait.
    if (LoadAcquire(word) == kSlotClosed) {
        // Cleared before the slot goes free, so a request left by the last owner isn't taken for
        // one of the next.
        StoreRelease(RequestFlagWord(table_.View(), index), 0);
        StoreRelease(word, kSlotFree);
    }
    mutex_.Release();
}

void MonitorLogger::FreeClosedSlots() {
    if (!EnsureTable()) return;
    for (int i = 0; i < kMonitoringSlots; ++i)
        if (LoadAcquire(SlotStateWord(table_.View(), i)) == kSlotClosed)
            FreeClosedSlot(i, *slots_[static_cast<std::size_t>(i)]);
}

void MonitorLogger::OpenSlot(int index, Slot& slot) {
    const auto map = [index](named::NamedFileMapping& mapping, const char* prefix, std::size_t size) {
        // The size is checked because whole structures are copied from and into these views.
        return mapping.Open(MonitoringBlockName(prefix, index)) && mapping.Size() >= size;
    };
    if (!map(slot.result, kMonitoringResultBlockPrefix, sizeof(MonitoringResultBlock)) ||
        !map(slot.request, kMonitoringRequestBlockPrefix, sizeof(MonitoringRequestBlock)) ||
        !map(slot.openParameters, kMonitoringOpenParametersPrefix, sizeof(MonitoringOpenParameters))) {
        slot.result.Close();
        slot.request.Close();
        slot.openParameters.Close();
        return;
    }
    // Set before the library and the session are tried: a failure there isn't tried again at each
    // pass but kept in openCode.
    slot.mapped = true;
    MonitoringOpenParameters parameters;
    std::memcpy(&parameters, slot.openParameters.View(), sizeof parameters);
    // The text comes from another process, so its end is set here before it is read as a string.
    parameters.hostText[kMonitorHostTextSize - 1] = '\0';
    slot.host = parameters.hostText;
    slot.cycleMs = std::max<std::int32_t>(parameters.cycleTime, 1);
    // Counting goes on from the number already in the block.
    slot.generation = LoadAcquire(DataValidWord(slot.result.View()));

    std::int32_t code = 0;
    if (!EnsureLibrary(code)) {
        slot.openCode = code;
        return;
    }
    slot.instance = library_.objectNew();
    if (slot.instance == 0) {
        slot.openCode = PLC_COMM_NOT_LOADED;
        return;
    }
    // The record as the object had it, with a reference of this process to the host text.
    PlcOpenRecord record = parameters.record;
    // The address in the copied record belongs to another process and means nothing here. The
    // reference is kept in the slot, as it has to last until CloseSlot drops it.
    slot.hostReference = slot.host.empty() ? 0 : PlcTwinRefPut(slot.host.c_str());
    record.hostAddress = slot.hostReference;
    record.deviceRangeTable = 0;
    library_.waitingCountWrite(slot.instance, static_cast<PLC_X>(parameters.waitingCount));
    code = library_.open(slot.instance, &record);
    if (code == 0) {
        // A PLC without the initial exchange answers "not supported": the session stands all the same.
        code = library_.openInitial(slot.instance, &record, 1);
        if (code == PLC_COMM_NOT_SUPPORTED) code = 0;
        // The first open succeeded, so it is undone here; the object itself stays in the slot for
        // CloseSlot to delete.
        if (code != 0) library_.close(slot.instance);
    }
    if (code != 0) {
        slot.openCode = code;
        return;
    }
    PlcTransientPath path;
    path.kind = parameters.pathKind;
    std::memcpy(path.head, parameters.pathHead, sizeof path.head);
    std::memcpy(path.path, parameters.path, sizeof path.path);
    library_.transientPathInformationSet(slot.instance, path);
    slot.sessionOpen = true;
}

// Undoes OpenSlot from any stage it reached, in reverse: session, object, host text, mappings. The
// fields are then reset, so a second call, or one for a slot never opened, does nothing.
void MonitorLogger::CloseSlot(Slot& slot) {
    if (slot.sessionOpen) library_.close(slot.instance);
    if (slot.instance != 0) library_.objectDelete(slot.instance);
    if (slot.hostReference != 0) PlcTwinRefDrop(slot.hostReference);
    slot.result.Close();
    slot.request.Close();
    slot.openParameters.Close();
    slot.mapped = false;
    slot.instance = 0;
    slot.sessionOpen = false;
    slot.openCode = 0;
    slot.hostReference = 0;
    slot.requestReady = false;
    slot.names.clear();
    slot.widths.clear();
}

void MonitorLogger::CloseAll() {
    for (auto& slot : slots_) CloseSlot(*slot);
}

void MonitorLogger::TakeRequest(int index, Slot& slot) {
    std::int32_t* flag = RequestFlagWord(table_.View(), index);
    // A first look without the mutex, so slots with no new request cost no wait.
    if (LoadAcquire(flag) != 1) return;
    if (!Acquired(mutex_.Wait(kLoggerMutexWaitMs))) return;
    MonitoringRequestBlock request;
    // Only the part before the names is copied at first; the names follow for the length given,
    // once that length is known to fit the array.
    std::memcpy(&request, slot.request.View(), offsetof(MonitoringRequestBlock, names));
    const std::int32_t length = request.byteLength;
    const bool lengthKnown = length >= 0 && length <= kMaxMonitorNameBytes;
    if (lengthKnown && length > 0)
        std::memcpy(request.names,
                    static_cast<const unsigned char*>(slot.request.View()) + offsetof(MonitoringRequestBlock, names),
                    static_cast<std::size_t>(length));
    // No value of the previous request may be read as one of this one.
    StoreRelease(DataValidWord(slot.result.View()), std::uint16_t{0});
    StoreRelease(flag, 0);
    // Given back before the devices are checked, as those calls go to the library and may take
    // long.
    mutex_.Release();

    slot.requestReady = false;
    slot.names.clear();
    slot.widths.clear();
    const bool known = lengthKnown && (request.kind == kRequestDeviceBlock || request.kind == kRequestRandomList) &&
                       request.count >= 0 && request.count <= kMaxMonitorValues;
    if (!known) return;  // not a request the middleware writes: ignored
    // A device block has one name, and its count is the number of devices from there; a random
    // list has as many names as its count.
    const std::int32_t wanted = request.kind == kRequestDeviceBlock ? 1 : request.count;
    std::size_t at = 0;
    for (std::int32_t n = 0; n < wanted; ++n) {
        // Each name must end within the length given. "D0" and "M10" with their zero bytes are 7
        // bytes, and at goes from 0 to 3 to 7; a name without its zero byte drops the whole
        // request.
        const void* zero = at < static_cast<std::size_t>(length)
                               ? std::memchr(request.names + at, 0, static_cast<std::size_t>(length) - at)
                               : nullptr;
        if (zero == nullptr) {
            slot.names.clear();
            return;
        }
        slot.names.emplace_back(request.names + at);
        at = static_cast<std::size_t>(static_cast<const char*>(zero) - request.names) + 1;
    }
    slot.kind = request.kind;
    slot.count = request.count;
    if (!slot.sessionOpen) {
        // Written once per request; requestReady stays false, so no reading follows.
        WriteResult(slot, slot.openCode, nullptr, 0, 0, 0);
        return;
    }
    // The devices are checked once per request.
    const auto check = [&](const std::string& name, std::int32_t count, std::int32_t mode, std::int32_t& width) {
        const char* text = name.c_str();
        const char* normalised = nullptr;
        PlcDeviceCheckRecord record{};
        record.deviceText = PlcTwinRefPut(&text);
        record.resultText = PlcTwinRefPut(&normalised);
        record.count = count;
        record.mode = mode;
        const std::int32_t code = record.deviceText == 0 || record.resultText == 0
                                      ? PLC_COMM_ARGUMENT
                                      : library_.deviceCheck(slot.instance, &record);
        PlcTwinRefDrop(record.deviceText);
        PlcTwinRefDrop(record.resultText);
        width = record.value2;
        return code;
    };
    if (slot.kind == kRequestDeviceBlock) {
        std::int32_t width = 0;
        if (const std::int32_t code = check(slot.names[0], slot.count, 0, width); code != 0) {
            WriteResult(slot, code, nullptr, 0, 0, 0);
            return;
        }
    } else {
        for (const std::string& name : slot.names) {
            std::int32_t width = 0;
            // The first name refused ends the whole request with its code.
            if (const std::int32_t code = check(name, -1, 1, width); code != 0) {
                WriteResult(slot, code, nullptr, 0, 0, 0);
                return;
            }
            slot.widths.push_back(width);
        }
    }
    slot.requestReady = true;
    // The first reading is due at once and not after a cycle.
    slot.nextRead = named::Clock::Now();
}

void MonitorLogger::ReadDevices(Slot& slot) {
    if (!slot.requestReady || LoadAcquire(CommandWord(slot.request.View())) != kMonitorStart) return;
    const std::int64_t now = named::Clock::Now();
    if (now < slot.nextRead) return;
    slot.nextRead += slot.cycleMs;
    // Missed cycles are skipped, not caught up. With a cycle of 100 due at 1000, a pass at 1030
    // sets 1100; a pass at 1250 finds 1100 already gone and sets 1350.
    if (slot.nextRead <= now) slot.nextRead = now + slot.cycleMs;

    std::vector<std::uint32_t> values(static_cast<std::size_t>(slot.count));
    std::int32_t condition = 0, step = 0, code = 0;
    if (slot.kind == kRequestDeviceBlock) {
        std::vector<std::uint16_t> words(static_cast<std::size_t>(slot.count));
        const char* name = slot.names[0].c_str();
        std::int32_t unused = 0;
        code = library_.deviceRead(slot.instance, &name, slot.count, &unused, words.data());
        for (std::size_t i = 0; i < words.size(); ++i) values[i] = words[i];
    } else {
        std::vector<const char*> names;
        for (const std::string& name : slot.names) names.push_back(name.c_str());
        // Four bytes are the most the loop below takes for one value; the 4 added keep the buffer
        // from being empty at a count of 0.
        std::vector<unsigned char> packed(std::size_t{4} * static_cast<std::size_t>(slot.count) + 4);
        code = library_.deviceRandomRead(slot.instance, names.data(), slot.count, 0, &condition, &step, packed.data());
        const unsigned char* at = packed.data();
        for (std::size_t i = 0; code == 0 && i < values.size(); ++i) {
            // The values lie close together, 4 bytes for width 3 and 2 for any other: widths 2, 3,
            // 2 start at 0, 2 and 6. They are copied out because such an offset need not be
            // aligned.
            if (slot.widths[i] == 3) {
                std::uint32_t v;
                std::memcpy(&v, at, 4);
                values[i] = v;
                at += 4;
            } else {
                std::uint16_t v;
                std::memcpy(&v, at, 2);
                values[i] = v;
                at += 2;
            }
        }
    }
    if (code != 0)
        WriteResult(slot, code, nullptr, 0, 0, 0);
    else
        WriteResult(slot, 0, values.data(), slot.count, condition, step);
}

// Publishes one result without a lock: the generation is marked as being written, the fields are
// filled, then the complete number is stored. A reader that finds the mark, or another number
// after its copy than before, can tell that the copy is mixed.
void MonitorLogger::WriteResult(Slot& slot, std::int32_t code, const std::uint32_t* values, std::int32_t count,
                                std::int32_t condition, std::int32_t step) {
    auto* block = static_cast<unsigned char*>(slot.result.View());
    std::uint16_t* generation = DataValidWord(block);
    const std::uint16_t writing = WritingGeneration(slot.generation);
    __atomic_store_n(generation, writing, __ATOMIC_RELAXED);
    // Keeps the mark ahead of the fields; without it they could become visible while the old
    // number still stood.
    __atomic_thread_fence(__ATOMIC_RELEASE);
    std::memcpy(block + offsetof(MonitoringResultBlock, valueCount), &count, 4);
    std::memcpy(block + offsetof(MonitoringResultBlock, resultCode), &code, 4);
    std::memcpy(block + offsetof(MonitoringResultBlock, conditionResult), &condition, 4);
    std::memcpy(block + offsetof(MonitoringResultBlock, stepResult), &step, 4);
    // An error comes with a null pointer and a count of 0, so nothing is copied and the old values
    // stay behind the new count.
    if (count > 0) std::memcpy(block + offsetof(MonitoringResultBlock, values), values, std::size_t{4} * count);
    // Kept in the slot as well, because TakeRequest sets the shared word to 0 and the count must
    // go on from the last number.
    slot.generation = CompleteGeneration(writing);
    StoreRelease(generation, slot.generation);
}

}  // namespace twr::plc
