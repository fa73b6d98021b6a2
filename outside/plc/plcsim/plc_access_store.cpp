// The PLC's device access control (plc_stores.h): the offline test of X and Y with the values it
// holds, the remote offline test per device kind, the device operations keyed by the device their
// first text names, and the program monitor.
#include <cstring>
#include <iterator>

#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

using namespace protocol;

namespace {

constexpr std::size_t kOperationRecord = 66;
constexpr std::size_t kOperationStatus = 50;  // the record's status byte
// At most 33 values fit the status reply a client reads into.
constexpr std::size_t kMaxForced = 33;
// The base's slots and the most units a construction request names.
constexpr std::uint32_t kBaseSlots = 8;
// Caps the slots and CPUs one request may ask for, and so the length of the reply.
constexpr std::uint32_t kMaxUnits = 64;

}  // namespace

// Writes each held value into the machine, over whatever is there. Dropping an entry from forced_
// restores nothing: the device keeps its last value until something else sets it.
void PlcStores::ApplyForced() {
    for (const auto& [device, value] : forced_) machine_.Set(device.first, device.second, value);
}

// Mode 0 releases the listed devices, 1 forces them, 2 releases every held one. The whole request
// is read and checked before forced_ is touched, so an error leaves the held values as they were.
// Mode 2 needs a well-formed list too, though it ignores the entries.
std::uint32_t PlcStores::OfflineTest(Reader& in) {
    std::uint32_t mode = 0, n = 0;
    if (!in.U8(mode) || !in.U16(n) || mode > 2) return kArgumentInvalid;
    std::map<std::pair<DeviceCode, std::uint32_t>, std::uint16_t> listed;
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t code = 0, number = 0, value = 0;
        if (!in.U8(code) || !in.U32(number) || !in.U16(value)) return kArgumentInvalid;
        const DeviceKind* kind = FindDeviceKind(static_cast<int>(code));
        if (!kind || (kind->code != DeviceCode::X && kind->code != DeviceCode::Y) ||
            !machine_.InRange(kind->code, number))
            return kDeviceInvalid;
        // A device listed twice keeps its last value; any nonzero value becomes 1.
        listed[{kind->code, number}] = static_cast<std::uint16_t>(value != 0 ? 1 : 0);
    }
    if (in.Left() != 0) return kArgumentInvalid;
    if (mode == 2) {
        forced_.clear();
        return kOk;
    }
    if (mode == 0) {
        for (const auto& l : listed) forced_.erase(l.first);
        return kOk;
    }
    std::map<std::pair<DeviceCode, std::uint32_t>, std::uint16_t> next = forced_;
    for (const auto& l : listed) next[l.first] = l.second;
    // The limit counts the merged set: 32 held and 2 new make 34 and are refused, while 32 held, 1
    // new and 1 already held make 33 and pass. Merging into a copy keeps forced_ intact on
    // refusal.
    if (next.size() > kMaxForced) return kRangeExceeded;
    forced_ = std::move(next);
    ApplyForced();
    return kOk;
}

std::uint32_t PlcStores::OfflineStatus(Writer& out) {
    std::vector<std::uint16_t> x, y;
    // Only values go out, without device numbers, in the order of the map. X0=1, X5=0 and Y2=1
    // give the flag 1, the counts 2 and 1, then 1 and 0 for X and 1 for Y.
    for (const auto& [device, value] : forced_) (device.first == DeviceCode::X ? x : y).push_back(value);
    out.U16(forced_.empty() ? 0 : 1);
    out.U16(static_cast<std::uint32_t>(x.size()));
    out.U16(static_cast<std::uint32_t>(y.size()));
    out.Words(x);
    out.Words(y);
    return kOk;
}

std::uint32_t PlcStores::DeviceOperation(Reader& in, Writer& out) {
    std::uint32_t mode = 0, n = 0;
    // The exact length is required here, two records meaning 132 bytes left, so the byte reads
    // below cannot run out and their results are not tested.
    if (!in.U8(mode) || !in.U16(n) || mode > 1 || in.Left() != n * kOperationRecord) return kArgumentInvalid;
    std::vector<std::vector<std::uint8_t>> records(n, std::vector<std::uint8_t>(kOperationRecord));
    for (auto& r : records)
        for (auto& b : r) {
            std::uint32_t v = 0;
            in.U8(v);
            b = static_cast<std::uint8_t>(v);
        }
    // An empty list in mode 0 drops every registration; in mode 1 it changes nothing. 0xFFFFFFFF
    // in the reply stands for no refused record.
    if (mode == 0 && n == 0) {
        deviceOperations_.clear();
        out.U32(0xFFFFFFFFu);
        return kOk;
    }
    // Each record's first text names a device of the PLC; a refused one is told by its index and
    // nothing changes.
    std::vector<std::string> keys;
    for (std::uint32_t k = 0; k < n; ++k) {
        const auto* text = reinterpret_cast<const char*>(records[k].data());
        // The text may fill all 12 bytes without a terminator, hence the bounded length.
        const std::string key(text, strnlen(text, 12));
        const auto device = ParseDevice(key);
        if (!device || machine_.Type().Count(device->code) == 0 || !machine_.InRange(device->code, device->number)) {
            out.U32(k);
            return kDeviceInvalid;
        }
        keys.push_back(key);
    }
    // Every record has passed by now, so this second pass cannot stop half way. Of two records
    // with the same text the later one stays.
    for (std::uint32_t k = 0; k < n; ++k) {
        if (mode == 1) {
            records[k][kOperationStatus] = 1;
            deviceOperations_[keys[k]] = records[k];
        } else {
            deviceOperations_.erase(keys[k]);
        }
    }
    out.U32(0xFFFFFFFFu);
    return kOk;
}

std::uint32_t PlcStores::HandleAccess(std::uint16_t command, Reader& in, Writer& out) {
    switch (command) {
    case kOfflineTest: return OfflineTest(in);
    case kOfflineStatus: return in.Left() != 0 ? kArgumentInvalid : OfflineStatus(out);
    case kRemoteOffline: {
        std::uint32_t on = 0, kind = 0;
        // Each kind has one bit in a value answered as 16 bits, hence the limit of 15. Switching
        // kind 3 on sets bit 3, value 8, and leaves the other kinds alone.
        if (!in.U8(on) || !in.U32(kind) || in.Left() != 0 || on > 1 || kind > 15) return kArgumentInvalid;
        remoteOffline_ = on ? remoteOffline_ | 1u << kind : remoteOffline_ & ~(1u << kind);
        return kOk;
    }
    case kRemoteOfflineStatus:
        if (in.Left() != 0) return kArgumentInvalid;
        out.U16(remoteOffline_);
        return kOk;
    case kDeviceOperation: return DeviceOperation(in, out);
    case kDeviceOperationStatus: {
        if (in.Left() != 0) return kArgumentInvalid;
        out.U32(static_cast<std::uint32_t>(deviceOperations_.size()));
        for (const auto& op : deviceOperations_) out.bytes.insert(out.bytes.end(), op.second.begin(), op.second.end());
        return kOk;
    }
    case kConstruction:
    case kUnitInformation:
    case kSystemStatus:
    case kUnitStatus: return Construction(command, in, out);
    case kProgramMonitor: return Registration(in);
    default: return kNotSupported;
    }
}

// Op 1 names the monitored program and 0 clears it; op 3 registers the read condition and 2 clears
// it.
std::uint32_t PlcStores::Registration(Reader& in) {
    std::uint32_t op = 0;
    if (!in.U8(op) || op > 3) return kArgumentInvalid;
    if (op == 0 || op == 2) {
        if (in.Left() != 0) return kArgumentInvalid;
        if (op == 0)
            programMonitor_.clear();
        else
            readCondition_ = ConditionWatch{};
        return kOk;
    }
    std::string name;
    if (op == 1) {
        if (!in.Text(name) || in.Left() != 0) return kArgumentInvalid;
        if (!files_.count({0, name, kProgramFileType})) return kNoFile;
        programMonitor_ = name;
        return kOk;
    }
    // Filled locally and copied to readCondition_ only after every check, so a refused request
    // leaves the earlier condition in force.
    ConditionWatch c;
    std::uint32_t trigger = 0, stepFlag = 0;
    std::string word, bit;
    if (!in.U32(trigger) || !in.U32(stepFlag) || !in.Text(name) || !in.U32(c.step) || !in.Text(word) ||
        !in.U16(c.mask) || !in.U16(c.data) || !in.Text(bit) || !in.U32(c.bitFlag) || in.Left() != 0)
        return kArgumentInvalid;
    const auto device = [&](const std::string& text, bool wantBit, DeviceCode& code, std::uint32_t& number) {
        const auto parsed = ParseDevice(text);
        if (!parsed || !machine_.InRange(parsed->code, parsed->number) || (WidthClass(parsed->code) == 1) != wantBit)
            return false;
        code = parsed->code;
        number = parsed->number;
        return true;
    };
    // An empty device text leaves that part out of the condition.
    c.word = !word.empty();
    c.bit = !bit.empty();
    if ((c.word && !device(word, false, c.wordCode, c.wordNumber)) ||
        (c.bit && !device(bit, true, c.bitCode, c.bitNumber)))
        return kDeviceInvalid;
    if (!name.empty() && !files_.count({0, name, kProgramFileType})) return kNoFile;
    c.on = true;
    readCondition_ = c;
    // Evaluated at once, so result already belongs to the new condition when ConditionResults is
    // asked.
    EvaluateCondition();
    return kOk;
}

void PlcStores::EvaluateCondition() {
    ConditionWatch& c = readCondition_;
    if (!c.on) return;
    // With neither a word nor a bit given nothing can fail and result is 1; with both, both must
    // hold.
    bool holds = true;
    // Both sides are masked, so bits of data outside the mask do not matter: mask 0x00FF and data
    // 0x1234 match a word of 0x5534, as both give 0x34.
    if (c.word)
        holds &= (static_cast<std::uint32_t>(machine_.Get(c.wordCode, c.wordNumber)) & c.mask) == (c.data & c.mask);
    if (c.bit) holds &= (machine_.Get(c.bitCode, c.bitNumber) != 0) == (c.bitFlag != 0);
    c.result = holds ? 1 : 0;
}

void PlcStores::ConditionResults(Writer& out) const {
    const ConditionWatch& c = readCondition_;
    out.U32(c.on ? c.result : 0);
    // The monitored step: the registered one while it lies in the running program.
    const auto steps = static_cast<std::uint32_t>(machine_.CurrentProgram().TotalSteps());
    // In a program of 100 steps, a registered step 99 is answered as it is and step 100 as 0.
    out.U32(c.on && c.step != 0xFFFFFFFFu && c.step < steps ? c.step : 0);
}

// Units are keyed by start I/O number, so adding a second one there replaces the first along with
// its errors and log. Construction picks the unit's name by the code 0x0300.
void PlcStores::AddFieldMasterUnit(std::uint32_t startIo) {
    ConstructionUnit master;
    master.startIo = startIo;
    master.properCode = 0x0300;
    constructionUnits_[startIo] = master;
}

void PlcStores::AddNetworkUnit(std::uint32_t startIo, std::uint16_t properCode) {
    ConstructionUnit unit;
    unit.startIo = startIo;
    unit.properCode = properCode;
    constructionUnits_[startIo] = unit;
}

// A unit's index in this list is the slot number that SetUnitState and Construction use. Removed
// units stay in it, so the slots behind them do not move.
std::vector<PlcStores::ConstructionUnit> PlcStores::ConstructionUnits() const {
    std::vector<ConstructionUnit> units;
    for (const auto& u : constructionUnits_) units.push_back(u.second);
    return units;
}

bool PlcStores::SetUnitState(std::uint32_t slot, bool removed, bool faulty) {
    if (slot >= constructionUnits_.size()) return false;
    auto it = std::next(constructionUnits_.begin(), static_cast<std::ptrdiff_t>(slot));
    ConstructionUnit& u = it->second;
    // Only the change from sound to faulty counts; setting a faulty unit faulty again adds no
    // error. LogError has to run first because the unit's copy is taken from the end of errorLog_.
    if (faulty && !u.faulty) {
        ++u.errors;
        LogError(kErrorUnitFaulty, static_cast<std::uint16_t>(slot), 0, "unit faulty");
        u.log.push_back(errorLog_.back().entry);  // the same entry, dated alike
        if (u.log.size() > kUnitLogEntries) u.log.erase(u.log.begin());
    }
    u.removed = removed;
    u.faulty = faulty;
    return true;
}

std::uint32_t PlcStores::Construction(std::uint16_t command, Reader& in, Writer& out) {
    const std::vector<ConstructionUnit> units = ConstructionUnits();
    // Callers add slots in 64 bits: first 0xFFFFFFFF plus 1 would otherwise wrap to slot 0 and
    // describe a real unit. In the list requests a slot past the end is answered with zeros, so
    // the reply's length depends on the counts alone.
    const auto unitAt = [&](std::uint64_t slot) -> const ConstructionUnit* {
        return slot < units.size() ? &units[static_cast<std::size_t>(slot)] : nullptr;
    };
    const auto name = [&](const std::string& text) {
        // Exactly 34 bytes go out: a longer name is cut and then has no terminator, a shorter one
        // is filled with zero bytes.
        std::string padded = text.substr(0, 34);
        padded.resize(34, '\0');
        out.bytes.insert(out.bytes.end(), padded.begin(), padded.end());
    };
    std::uint32_t designated = 0, first = 0, count = 0;
    switch (command) {
    case kConstruction:
    case kSystemStatus: {
        if (!in.U32(designated) || !in.U32(first) || !in.U32(count) || in.Left() != 0 || count > kMaxUnits)
            return kArgumentInvalid;
        bool removed = false, faulty = false;
        for (const ConstructionUnit& u : units) removed |= u.removed, faulty |= u.faulty;
        if (command == kSystemStatus) {
            // Bit 0 tells of a removed unit and bit 1 of a faulty one, so 3 means both occur. It
            // covers all units, not just the slots asked for.
            out.U16((removed ? 1 : 0) | (faulty ? 2 : 0));
            for (std::uint32_t k = 0; k < count; ++k) {
                const ConstructionUnit* u = unitAt(std::uint64_t{first} + k);
                out.U16(u ? UnitStatusWord(*u) : 0);
            }
            return kOk;
        }
        std::uint32_t present = 0;
        for (const ConstructionUnit& u : units) present += u.removed ? 0 : 1;
        for (std::uint32_t b = 0; b < 8; ++b) out.U16(b == 0 ? kBaseSlots : 0);
        for (std::uint32_t b = 0; b < 8; ++b) out.U16(b == 0 ? kBaseSlots - (units.size() - present) : 0);
        for (std::uint32_t k = 0; k < count; ++k) {
            const ConstructionUnit* u = unitAt(std::uint64_t{first} + k);
            out.U16(u ? u->properCode : 0);
            // Zero here beside a nonzero code in the word before marks a removed unit.
            out.U16(u && !u->removed ? u->properCode : 0);
            out.U16(u ? u->startIo : 0);
            out.U16(u ? u->properCode : 0);
        }
        return kOk;
    }
    case kUnitInformation: {
        std::uint32_t cpuFirst = 0, cpus = 0;
        if (!in.U32(first) || !in.U32(count) || !in.U32(cpuFirst) || !in.U32(cpus) || in.Left() != 0 ||
            count > kMaxUnits || cpus > kMaxUnits)
            return kArgumentInvalid;
        for (std::uint32_t k = 0; k < count; ++k) {
            const ConstructionUnit* u = unitAt(std::uint64_t{first} + k);
            out.U16(u ? first + k : 0);
            out.U16(u ? u->properCode : 0);
            out.U16(u ? u->startIo : 0);
            out.U16(u ? UnitStatusWord(*u) : 0);
            name(!u ? "" : u->properCode == 0x0300 ? "FIELD NETWORK MASTER" : "INTELLIGENT UNIT");
        }
        for (std::uint32_t k = 0; k < cpus; ++k) {
            // Only CPU number 1 exists; other numbers asked for get zeros and an empty name.
            const bool there = cpuFirst + k == 1;
            out.U16(there ? 1 : 0);
            out.U16(there ? machine_.Type().type : 0);
            out.U16(there ? (machine_.State() == PlcRunMode::Run    ? 0
                             : machine_.State() == PlcRunMode::Stop ? 1
                                                                    : 2)
                          : 0);
            out.U16(0);
            name(there ? machine_.Type().name : "");
        }
        return kOk;
    }
    case kUnitStatus: {
        std::uint32_t slot = 0;
        if (!in.U32(slot) || in.Left() != 0) return kArgumentInvalid;
        const ConstructionUnit* u = unitAt(slot);
        // Unlike the list requests, this one treats a slot past the end as an error.
        if (!u) return kNoStation;
        out.U16(u->properCode);
        out.U16(4);
        out.U16(UnitStatusWord(*u));
        out.U16(u->properCode);
        out.U16(u->startIo);
        out.U16(u->errors);
        return kOk;
    }
    default: return kNotSupported;
    }
}

}  // namespace twr::plc
