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

void Put16(std::vector<std::uint8_t>& b, std::size_t v) {
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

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

bool EncodeLayout(std::uint32_t cpuType, const CommonProgram& program, std::vector<std::uint8_t>& bytes) {
    if (program.comment.size() > kMaxComment || program.setValues.size() > kMaxSetValues) return false;
    bytes.assign(kLayoutHeader, 0xFF);
    bytes[0] = 64;
    bytes[1] = 0;
    bytes[2] = 34;  // the title item: its length and kind
    bytes[3] = 1;
    std::memset(bytes.data() + 4, ' ', 32);
    bytes[36] = 4;  // the CPU type item
    bytes[37] = 2;
    bytes[38] = static_cast<std::uint8_t>(cpuType);
    bytes[39] = static_cast<std::uint8_t>(cpuType >> 8);
    bytes[40] = 3;  // the program type item
    bytes[41] = 3;
    bytes[42] = program.programType;
    if (program.hasRange) {  // the step-range item of a part
        bytes[43] = 10;
        bytes[44] = 4;
        for (int k = 0; k < 4; ++k) {
            bytes[45 + k] = static_cast<std::uint8_t>(program.firstStep >> (8 * k));
            bytes[49 + k] = static_cast<std::uint8_t>(program.stepCount >> (8 * k));
        }
    }
    std::vector<std::uint8_t> block = {program.form, 0};
    Put16(block, program.comment.size());
    block.insert(block.end(), program.comment.begin(), program.comment.end());
    Put16(block, program.setValues.size());
    for (const auto& v : program.setValues) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        block.insert(block.end(), p, p + sizeof v);
    }
    for (const PlcDeviceName* d : {&program.timerSetDevice, &program.counterSetDevice}) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(d);
        block.insert(block.end(), p, p + sizeof *d);
    }
    if (program.section.size() > 0xFFFF) return false;
    Put16(block, program.section.size());
    block.insert(block.end(), program.section.begin(), program.section.end());
    if (block.size() > 0xFFFF) return false;
    Put16(bytes, block.size());
    bytes.insert(bytes.end(), block.begin(), block.end());
    const auto stream = EncodeStream(program.program);
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return true;
}

bool DecodeLayout(const void* data, std::int64_t size, CommonProgram& program, bool whole) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (!bytes || size < static_cast<std::int64_t>(kLayoutHeader + 2) || bytes[0] != 64 || bytes[1] != 0) return false;
    const std::size_t total = static_cast<std::size_t>(size);
    // The CPU type and program type items where their lengths put them.
    const std::size_t typeAt = 2 + bytes[2] + 2;
    if (typeAt >= kLayoutHeader || typeAt + bytes[typeAt - 2] >= kLayoutHeader) return false;
    const std::size_t length = bytes[kLayoutHeader] | static_cast<std::size_t>(bytes[kLayoutHeader + 1]) << 8;
    if (total - kLayoutHeader - 2 < length) return false;
    const std::uint8_t* block = bytes + kLayoutHeader + 2;
    std::size_t at = 0;
    const auto need = [&](std::size_t n) { return length - at >= n; };
    const auto get16 = [&]() {
        const std::size_t v = block[at] | static_cast<std::size_t>(block[at + 1]) << 8;
        at += 2;
        return v;
    };
    CommonProgram p;
    p.programType = bytes[typeAt + bytes[typeAt - 2]];
    // The items from byte 2 on, each {u8 length, u8 kind, ...}, end at a length 0 or 0xFF.
    for (std::size_t item = 2; item + 1 < kLayoutHeader && bytes[item] != 0 && bytes[item] != 0xFF;
         item += bytes[item]) {
        if (item + bytes[item] > kLayoutHeader) return false;
        if (bytes[item + 1] == 4 && bytes[item] == 10) {
            const auto get32 = [&](std::size_t at) {
                return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
                       static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
                       static_cast<std::uint32_t>(bytes[at + 3]) << 24;
            };
            p.hasRange = true;
            p.firstStep = get32(item + 2);
            p.stepCount = get32(item + 6);
        }
    }
    if (!need(4)) return false;
    p.form = block[0];
    at = 2;
    const std::size_t comment = get16();
    if (comment > kMaxComment || !need(comment + 2)) return false;
    p.comment.assign(reinterpret_cast<const char*>(block + at), comment);
    at += comment;
    const std::size_t values = get16();
    if (values > kMaxSetValues || !need(values * 6 + 12 + 2)) return false;
    p.setValues.resize(values);
    if (values) std::memcpy(p.setValues.data(), block + at, values * 6);
    at += values * 6;
    std::memcpy(&p.timerSetDevice, block + at, 6);
    std::memcpy(&p.counterSetDevice, block + at + 6, 6);
    at += 12;
    const std::size_t section = get16();
    if (!need(section) || length - at != section) return false;
    p.section.assign(block + at, block + at + section);
    const std::size_t code = kLayoutHeader + 2 + length;
    if (!DecodeStream(bytes + code, total - code, p.program) ||
        (whole && !p.hasRange && (p.program.instructions.empty() || p.program.instructions.back().op != Op::END)))
        return false;
    program = std::move(p);
    return true;
}

std::int32_t StepOf(const Program& program, std::size_t index) {
    std::int32_t steps = 0;
    for (std::size_t k = 0; k < index && k < program.instructions.size(); ++k)
        steps += Steps(program.instructions[k].op);
    return steps;
}

void AppendMcode(const Instruction& instruction, std::vector<std::uint32_t>& words) {
    words.push_back(static_cast<std::uint32_t>(instruction.op) | static_cast<std::uint32_t>(instruction.operands.size())
                                                                     << 8);
    for (const auto& o : instruction.operands) {
        words.push_back(o.constant ? 1u : static_cast<std::uint32_t>(o.code) << 8);
        words.push_back(static_cast<std::uint32_t>(o.value));
    }
}

bool ReadMcode(const std::uint32_t* words, std::size_t count, std::size_t& at, Instruction& instruction) {
    if (at >= count || words[at] > 0xFFFF) return false;
    const std::size_t operands = words[at] >> 8;
    if (operands > 3 || count - at - 1 < 2 * operands) return false;
    // The model's instruction stream decodes it, checking the operation and its operands.
    std::vector<std::uint8_t> stream = {static_cast<std::uint8_t>(words[at]), static_cast<std::uint8_t>(operands)};
    for (std::size_t k = 0; k < operands; ++k) {
        const std::uint32_t kind = words[at + 1 + 2 * k], value = words[at + 2 + 2 * k];
        if (kind > 0xFFFF || (kind & 0xFF) > 1 || ((kind & 0xFF) == 1 && kind != 1)) return false;
        stream.push_back(static_cast<std::uint8_t>(kind));
        stream.push_back(static_cast<std::uint8_t>(kind >> 8));
        for (int b = 0; b < 4; ++b) stream.push_back(static_cast<std::uint8_t>(value >> (8 * b)));
    }
    Program one;
    if (!DecodeStream(stream.data(), stream.size(), one) || one.instructions.size() != 1) return false;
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

std::int32_t ErrorLine(const std::string& error) {
    return error.rfind("line ", 0) == 0 ? std::atoi(error.c_str() + 5) : 0;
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
