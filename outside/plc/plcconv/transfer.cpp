// The code converter's transfer layouts: programs between the common program layout and the PLC's
// program layout (whole, a part of a partial transfer, the code of a run-write), the signal-flow
// table of a code and the PLC's file list.
#include <cstring>

#include "outside/plc/model/common_layout.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/plcconv/converter.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

constexpr std::int32_t kMaxCode = 1 << 22;                         // bytes of a program in either layout
constexpr std::size_t kMaxInstructions = kMaxProgramInstructions;  // what the PLC layout's count holds

// The part of a common code that a partial transfer names: the code itself when it holds the
// range's steps, else the range cut out of the whole program. False with the error step.
bool Part(const CommonProgram& common, Program& part, std::int32_t& errorStep) {
    const Program& code = common.program;
    if (static_cast<std::uint32_t>(code.TotalSteps()) == common.stepCount) {
        part = code;
        return true;
    }
    const std::int64_t from = InstructionAtStep(code, common.firstStep);
    const std::int64_t to = InstructionAtStep(code, std::int64_t{common.firstStep} + common.stepCount);
    if (from < 0 || to < 0) {
        errorStep = static_cast<std::int32_t>(from < 0 ? common.firstStep : common.firstStep + common.stepCount);
        return false;
    }
    part.instructions.assign(code.instructions.begin() + from, code.instructions.begin() + to);
    return true;
}

// The instruction streams of common-layout codes back to back: each code runs from the end of its
// header and block to the next layout's header (an instruction never starts with the header's
// first byte, 64: the operations end below it) or the end. False when a layout does not hold.
bool CommonStreams(const std::uint8_t* bytes, std::size_t total, std::vector<std::uint8_t>& streams) {
    std::size_t at = 0;
    while (at < total) {
        if (total - at < kLayoutHeader + 2 || bytes[at] != kLayoutHeader || bytes[at + 1] != 0) return false;
        const std::size_t block = bytes[at + kLayoutHeader] | static_cast<std::size_t>(bytes[at + kLayoutHeader + 1])
                                                                  << 8;
        std::size_t end = at + kLayoutHeader + 2 + block;
        if (end > total) return false;
        const std::size_t start = end;
        while (end < total && bytes[end] != kLayoutHeader) {
            if (total - end < 2) return false;
            const std::size_t length = 2 + 6 * static_cast<std::size_t>(bytes[end + 1]);
            if (total - end < length) return false;
            end += length;
        }
        streams.insert(streams.end(), bytes + start, bytes + end);
        at = end;
    }
    return true;
}

}  // namespace
}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

// The common code to the PLC's program layout; with `partial` the step range the common header
// names, in the part's layout.
extern "C" int32_t ChangeCommonProgToCPU(PLC_H h, PLC_P common, PLC_I size, PLC_P target, PLC_IP targetSize,
                                         PLC_P rangeTable, PLC_I partial) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!common || !targetSize || size < 0 || size > kMaxCode || (partial != 0 && partial != 1))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    const auto& list = program.program.instructions;
    if (!DecodeLayout(common, size, program, partial == 0) || (partial && !program.hasRange) ||
        (!partial && (list.empty() || list.back().op != Op::END))) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    Program code = program.program;
    if (partial) {
        std::int32_t step = 0;
        if (!Part(program, code, step)) {
            in->errorOffset = step;
            return PLC_CONV_INPUT;
        }
    }
    if (code.instructions.size() > kMaxInstructions) return PLC_CONV_CAPACITY;
    if (const std::int32_t result = CheckRange(*in, rangeTable, code)) return result;
    return HandOut(partial ? EncodeProgramPart(code, program.firstStep) : EncodeProgram(code), target, targetSize);
}

// A program read from the PLC, whole or a part, to the common layout with the two extended
// set-value devices; `sizeAgain` must repeat the size.
extern "C" int32_t ChangeCPUProgToCommon(PLC_H h, PLC_P plc, PLC_I size, PLC_P target, PLC_IP targetSize, PLC_P,
                                         PLC_P rangeTable, PLC_I partial, PLC_I timerLow, PLC_I timerHigh,
                                         PLC_I counterLow, PLC_I counterHigh, PLC_I sizeAgain) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!plc || !targetSize || size < 0 || size > kMaxCode || sizeAgain != size || (partial != 0 && partial != 1))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* bytes = static_cast<const std::uint8_t*>(plc);
    const std::vector<std::uint8_t> layout(bytes, bytes + size);
    CommonProgram program;
    const bool read = partial ? DecodeProgramPart(layout, program.program, program.firstStep)
                              : DecodeProgram(layout, program.program) && !program.program.instructions.empty() &&
                                    program.program.instructions.back().op == Op::END;
    if (!read) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (partial) {
        program.hasRange = true;
        program.stepCount = static_cast<std::uint32_t>(program.program.TotalSteps());
    }
    if (const std::int32_t result = CheckRange(*in, rangeTable, program.program)) return result;
    program.form = ListForm(program.program);
    program.timerSetDevice = NameFromWords(timerLow, timerHigh);
    program.counterSetDevice = NameFromWords(counterLow, counterHigh);
    std::vector<std::uint8_t> common;
    if (!EncodeLayout(in->cpuType, program, common)) return PLC_CONV_INPUT;
    return HandOut(common, target, targetSize);
}

// The code of a run-write: the common code (a rung, END not required) in the part's layout at the
// start step (0 for the blocks of a block run-write); `length` gets its step count.
extern "C" int32_t ChangeCommonProgToCPURun(PLC_H h, PLC_P common, PLC_I size, PLC_P target, PLC_IP targetSize,
                                            PLC_I startStep, PLC_P rangeTable, PLC_IP length, PLC_I blocks) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!common || !targetSize || !length || size < 0 || size > kMaxCode || startStep < 0 ||
        (blocks != 0 && blocks != 1) || (blocks == 1 && startStep != 0))
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(common, size, program, false)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (program.program.instructions.size() > kMaxInstructions) return PLC_CONV_CAPACITY;
    if (const std::int32_t result = CheckRange(*in, rangeTable, program.program)) return result;
    const auto bytes = EncodeProgramPart(program.program, static_cast<std::uint32_t>(startStep));
    if (const std::int32_t result = HandOut(bytes, target, targetSize)) return result;
    *length = program.program.TotalSteps();
    return 0;
}

// An SFC program (the common layout's SFC form, its chart in the section) to the PLC's SFC program
// layout, with the size of the PLC's micro-code area the caller read. The model transfers SFC
// programs whole: `partial` 1 answers "not representable".
extern "C" int32_t ChangeCommonSfcProgToCPU(PLC_H h, PLC_P common, PLC_I size, PLC_P target, PLC_IP targetSize,
                                            PLC_P rangeTable, PLC_I partial, PLC_I miconSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!common || !targetSize || size < 0 || size > kMaxCode || (partial != 0 && partial != 1) || miconSize < 0)
        return PLC_CONV_ARGUMENT;
    if (partial) return PLC_CONV_NOT_REPRESENTABLE;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(common, size, program) || program.hasRange) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (program.form != kFormSfc) return PLC_CONV_NOT_REPRESENTABLE;
    if (program.program.instructions.size() > kMaxInstructions) return PLC_CONV_CAPACITY;
    if (const std::int32_t result = CheckRange(*in, rangeTable, program.program)) return result;
    return HandOut(EncodeSfcProgram(program.program, program.section, static_cast<std::uint32_t>(miconSize)), target,
                   targetSize);
}

// Back: the SFC program read from the PLC to the common layout's SFC form.
extern "C" int32_t ChangeCPUSfcProgToCommon(PLC_H h, PLC_P plc, PLC_I size, PLC_P target, PLC_IP targetSize, PLC_P,
                                            PLC_P rangeTable, PLC_I partial, PLC_I timerLow, PLC_I timerHigh,
                                            PLC_I counterLow, PLC_I counterHigh, PLC_I sizeAgain) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!plc || !targetSize || size < 0 || size > kMaxCode || sizeAgain != size || (partial != 0 && partial != 1))
        return PLC_CONV_ARGUMENT;
    if (partial) return PLC_CONV_NOT_REPRESENTABLE;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* bytes = static_cast<const std::uint8_t*>(plc);
    CommonProgram program;
    std::uint32_t micon = 0;
    if (!DecodeSfcProgram(std::vector<std::uint8_t>(bytes, bytes + size), program.program, program.section, micon) ||
        program.program.instructions.empty() || program.program.instructions.back().op != Op::END) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (const std::int32_t result = CheckRange(*in, rangeTable, program.program)) return result;
    program.form = kFormSfc;
    program.programType = 1;
    program.timerSetDevice = NameFromWords(timerLow, timerHigh);
    program.counterSetDevice = NameFromWords(counterLow, counterHigh);
    std::vector<std::uint8_t> common;
    if (!EncodeLayout(in->cpuType, program, common)) return PLC_CONV_INPUT;
    return HandOut(common, target, targetSize);
}

// The code of an SFC run-write: a step's or transition's sequence (END not required) in the part's
// layout from step 0; `length` gets its step count.
extern "C" int32_t ChangeCommonSfcProgToCPURun(PLC_H h, PLC_P common, PLC_I size, PLC_P target, PLC_IP targetSize,
                                               PLC_I startStep, PLC_P rangeTable, PLC_IP length) {
    if (startStep != 0) return PLC_CONV_ARGUMENT;
    return ChangeCommonProgToCPURun(h, common, size, target, targetSize, 0, rangeTable, length, 0);
}

// The signal-flow table of an instruction stream: one 16-bit sum of the bytes of each 64-byte
// chunk (the last one may be shorter), and the chunk count and the code's step count.
extern "C" int32_t GetSignalFlowTable(PLC_H h, PLC_I size, PLC_P code, PLC_IP count, PLC_P target, PLC_IP chunks,
                                      PLC_IP steps) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t result = Opened(h, in)) return result;
    if (!code || !count || !chunks || !steps || size < 0 || size > kMaxCode) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    std::vector<std::uint8_t> joined;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(code);
    std::size_t total = static_cast<std::size_t>(size);
    if (total >= 2 && bytes[0] == kLayoutHeader && bytes[1] == 0) {
        // Codes in the common layout, one or more back to back: the table is over their instruction
        // streams, joined.
        if (!CommonStreams(bytes, total, joined)) {
            in->errorOffset = 0;
            return PLC_CONV_INPUT;
        }
        bytes = joined.data();
        total = joined.size();
    }
    Program program;
    if (!DecodeStream(bytes, total, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    const std::size_t n = (total + 63) / 64;
    if (target) {
        if (*count < 0 || static_cast<std::size_t>(*count) < n) return PLC_CONV_ARGUMENT;
        auto* out = static_cast<std::uint8_t*>(target);
        for (std::size_t c = 0; c < n; ++c) {
            std::uint16_t sum = 0;
            for (std::size_t b = 64 * c; b < total && b < 64 * (c + 1); ++b)
                sum = static_cast<std::uint16_t>(sum + bytes[b]);
            out[2 * c] = static_cast<std::uint8_t>(sum);
            out[2 * c + 1] = static_cast<std::uint8_t>(sum >> 8);
        }
    }
    *count = static_cast<std::int32_t>(n);
    *chunks = static_cast<std::int32_t>(n);
    *steps = program.TotalSteps();
    return 0;
}

// The PLC's 54-byte file entries into the 57-byte common entries; the PLC's system files are not
// listed and `count` is lowered by them. `size` must be `count` x 54; the target holds `count`
// common entries.
extern "C" int32_t ChangeCPUFileToCommon(PLC_H h, PLC_P entries, PLC_I size, PLC_P target, PLC_IP count) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t result = Opened(h, in)) return result;
    if (!entries || !target || !count || size < 0 || *count < 0) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto n = static_cast<std::size_t>(*count);
    if (static_cast<std::size_t>(size) % sizeof(PlcFileEntry) != 0 ||
        static_cast<std::size_t>(size) / sizeof(PlcFileEntry) != n)
        return PLC_CONV_INPUT;
    const auto* from = static_cast<const std::uint8_t*>(entries);
    auto* to = static_cast<std::uint8_t*>(target);
    // The text of a space-padded field, without its padding.
    const auto trimmed = [](const char* field, std::size_t length) {
        std::string text(field, strnlen(field, length));
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    };
    std::size_t listed = 0;
    for (std::size_t e = 0; e < n; ++e) {
        PlcFileEntry entry;
        std::memcpy(&entry, from + e * sizeof entry, sizeof entry);
        if (entry.attribute & kPlcFileSystem) continue;
        PlcFileListEntry common;
        std::memset(&common, 0, sizeof common);
        common.fileType = entry.fileType;
        std::string name = trimmed(entry.name, sizeof entry.name);
        const std::string extension = trimmed(entry.extension, sizeof entry.extension);
        if (!extension.empty()) name += "." + extension;
        std::memcpy(common.name, name.data(), name.size());  // at most 12 characters and the terminator
        common.attribute = entry.attribute;
        common.lastTime = entry.time;
        common.lastDay = entry.day;
        common.size = entry.size;
        const std::string title = trimmed(entry.title, sizeof entry.title);
        std::memcpy(common.title, title.data(), title.size());
        std::memcpy(to + listed * sizeof common, &common, sizeof common);
        ++listed;
    }
    *count = static_cast<std::int32_t>(listed);
    return 0;
}
