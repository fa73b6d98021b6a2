// The converter's instances, the common program layout, the M-code words and the range checks.
#include <cstdlib>
#include <cstring>
#include <map>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/plcconv/converter.h"

namespace twr::plc::conv {
namespace {

std::mutex instancesLock;
std::map<std::uint32_t, std::shared_ptr<Instance>> instances;
std::uint32_t lastHandle = 0;

}  // namespace

Instance::~Instance() { DropRest(); }

void Instance::DropRest() {
    PlcTwinRefDrop(restReference);
    restReference = 0;
}

std::shared_ptr<Instance> Find(PLC_H handle) {
    std::lock_guard<std::mutex> hold(instancesLock);
    const auto it = instances.find(handle);
    return it == instances.end() ? nullptr : it->second;
}

std::int32_t Opened(PLC_H handle, std::shared_ptr<Instance>& in) {
    in = Find(handle);
    if (!in) return PLC_CONV_ARGUMENT;
    return in->cpuType == 0 ? PLC_CONV_NOT_OPENED : 0;
}

std::int32_t StepOf(const Program& program, std::size_t index) {
    std::int32_t steps = 0;
    for (std::size_t k = 0; k < index && k < program.instructions.size(); ++k)
        steps += Steps(program.instructions[k].op);
    return steps;
}

// The set value of a timer or counter coil (OUT Tn Kk, OUT Cn Kk) also travels in the upper half of
// its instruction word, so the first word alone names the coil's operation and its set value (what
// a random set-value write sends of each code).
static std::uint32_t SetValueBits(const Instruction& instruction) {
    if ((instruction.op != Op::OUTT && instruction.op != Op::OUTC) || instruction.operands.size() != 2 ||
        !instruction.operands[1].constant)
        return 0;
    return (static_cast<std::uint32_t>(instruction.operands[1].value) & 0xFFFF) << 16;
}

void AppendMcode(const Instruction& instruction, std::vector<std::uint32_t>& words) {
    words.push_back(static_cast<std::uint32_t>(instruction.op) |
                    static_cast<std::uint32_t>(instruction.operands.size()) << 8 | SetValueBits(instruction));
    for (const auto& o : instruction.operands) {
        words.push_back(o.constant ? 1u : static_cast<std::uint32_t>(o.code) << 8);
        words.push_back(static_cast<std::uint32_t>(o.value));
    }
}

bool ReadMcode(const std::uint32_t* words, std::size_t count, std::size_t& at, Instruction& instruction) {
    if (at >= count) return false;
    const std::uint32_t head = words[at] & 0xFFFF;
    const std::size_t operands = head >> 8;
    if (operands > 3 || count - at - 1 < 2 * operands) return false;
    // The model's instruction stream decodes it, checking the operation and its operands.
    std::vector<std::uint8_t> stream = {static_cast<std::uint8_t>(head), static_cast<std::uint8_t>(operands)};
    for (std::size_t k = 0; k < operands; ++k) {
        const std::uint32_t kind = words[at + 1 + 2 * k], value = words[at + 2 + 2 * k];
        if (kind > 0xFFFF || (kind & 0xFF) > 1 || ((kind & 0xFF) == 1 && kind != 1)) return false;
        stream.push_back(static_cast<std::uint8_t>(kind));
        stream.push_back(static_cast<std::uint8_t>(kind >> 8));
        for (int b = 0; b < 4; ++b) stream.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
    Program one;
    if (!DecodeStream(stream.data(), stream.size(), one) || one.instructions.size() != 1) return false;
    // The upper half is a coil's set value (or 0: a word written without it), and 0 for any other
    // instruction.
    const std::uint32_t upper = words[at] & 0xFFFF0000u;
    if (upper != 0 && upper != SetValueBits(one.instructions[0])) return false;
    instruction = one.instructions[0];
    at += 1 + 2 * operands;
    return true;
}

std::int32_t RangeCount(const void* block, std::uint8_t code) {
    if (!block) return -2;
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    PlcDeviceRangeHeader header;
    std::memcpy(&header, bytes, sizeof header);
    if (header.length != 6 + 4 * header.entries || header.marker != 0x2000) return -2;
    for (std::size_t e = 0; e < header.entries; ++e) {
        PlcDeviceRangeEntry entry;
        std::memcpy(&entry, bytes + 6 + 4 * e, sizeof entry);
        if (entry.code == code) return entry.count;
    }
    return -1;
}

std::int64_t FirstOutsideRange(const void* rangeTable, const Program& program) {
    if (!rangeTable) return -1;
    if (RangeCount(rangeTable, 0) == -2) return -2;
    for (std::size_t i = 0; i < program.instructions.size(); ++i)
        for (const auto& o : program.instructions[i].operands) {
            if (o.constant) continue;
            const std::int32_t count = RangeCount(rangeTable, static_cast<std::uint8_t>(o.code));
            if (o.value < 0 || o.value >= count) return static_cast<std::int64_t>(i);
        }
    return -1;
}

std::uint8_t ListForm(const Program& program) { return FirstUndrawable(program) < 0 ? kFormLadder : kFormList; }

std::int32_t CheckRange(Instance& in, const void* rangeTable, const Program& program) {
    const std::int64_t outside = FirstOutsideRange(rangeTable, program);
    if (outside == -2) return PLC_CONV_ARGUMENT;
    if (outside >= 0) {
        in.errorOffset = StepOf(program, static_cast<std::size_t>(outside));
        return PLC_CONV_OUT_OF_RANGE;
    }
    return 0;
}

PlcDeviceName NameFromWords(PLC_I low, PLC_I high) {
    PlcDeviceName name;
    std::memcpy(&name, &low, 4);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&name) + 4, &high, 2);
    return name;
}

std::int32_t HandOut(const std::vector<std::uint8_t>& bytes, void* target, std::int32_t* size) {
    if (bytes.size() > 0x7FFFFFFF) return PLC_CONV_ARGUMENT;
    const auto needed = static_cast<std::int32_t>(bytes.size());
    if (target) {
        if (*size < needed) return PLC_CONV_ARGUMENT;  // a target smaller than the first pass reported
        if (!bytes.empty()) std::memcpy(target, bytes.data(), bytes.size());
    }
    *size = needed;
    return 0;
}

std::uint32_t Word(const void* block, std::size_t index) {
    std::uint32_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(block) + 4 * index, 4);
    return v;
}

void SetWord(void* block, std::size_t index, std::uint32_t value) {
    std::memcpy(static_cast<std::uint8_t*>(block) + 4 * index, &value, 4);
}

}  // namespace twr::plc::conv

using namespace twr::plc::conv;

extern "C" __attribute__((visibility("default"))) int32_t ObjectNew(void) {
    std::lock_guard<std::mutex> hold(instancesLock);
    do {
        ++lastHandle;
    } while (lastHandle == 0 || instances.count(lastHandle));
    instances[lastHandle] = std::make_shared<Instance>();
    return static_cast<int32_t>(lastHandle);
}

extern "C" __attribute__((visibility("default"))) int32_t ObjectDelete(PLC_H handle) {
    std::lock_guard<std::mutex> hold(instancesLock);
    return instances.erase(handle) ? 0 : PLC_CONV_ARGUMENT;
}
