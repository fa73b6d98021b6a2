// The program forms of the code converter, each to the common program layout and back:
// instruction-list text, M-code words, SFC charts and micro-code; the step count of a code and the
// instruction entries (the instruction table and the check of a code).
#include <cstring>

#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/plcconv/converter.h"

#define PLC_CONV_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

namespace twr::plc::conv {
namespace {

constexpr std::int32_t kMaxText = 1 << 20;
constexpr std::int32_t kMaxMcode = 1 << 22;  // words

// A twin reference of a parameter block: false when it is set but does not resolve.
bool Resolve(std::uint32_t reference, void*& pointer) {
    pointer = PlcTwinRefGet(reference);
    return reference == 0 || pointer != nullptr;
}

// The set values {kind, number, set value} handed to a conversion.
std::int32_t SetValues(PLC_I count, const void* values, std::vector<PlcThreeWords>& out) {
    if (count < 0 || static_cast<std::size_t>(count) > kMaxSetValues || (count > 0 && !values))
        return PLC_CONV_ARGUMENT;
    out.resize(static_cast<std::size_t>(count));
    if (count > 0) std::memcpy(out.data(), values, out.size() * sizeof(PlcThreeWords));
    return 0;
}

std::vector<std::uint32_t> Mcode(const Program& program) {
    std::vector<std::uint32_t> words;
    for (const auto& i : program.instructions) AppendMcode(i, words);
    return words;
}

// Micro-code: per instruction its operation byte, then per operand a tag byte (0x80 for a constant,
// else the device code) and the number or constant (i32, little-endian); after END the SFC
// information {u16 N, N bytes} when there is one.
std::vector<std::uint8_t> Micro(const Program& program) {
    std::vector<std::uint8_t> bytes;
    for (const auto& i : program.instructions) {
        bytes.push_back(static_cast<std::uint8_t>(i.op));
        for (const auto& o : i.operands) {
            bytes.push_back(o.constant ? 0x80 : static_cast<std::uint8_t>(o.code));
            for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<std::uint8_t>(o.value >> (8 * b)));
        }
    }
    return bytes;
}

// Reads micro-code up to END; `end` is the offset after it. False with the failing byte offset.
bool ReadMicro(const std::uint8_t* bytes, std::size_t size, Program& program, std::size_t& end) {
    Program read;
    std::size_t at = 0;
    while (true) {
        end = at;
        if (at >= size) return false;
        const int operands = OperandCount(static_cast<Op>(bytes[at]));
        if (operands < 0 || size - at - 1 < 5 * static_cast<std::size_t>(operands)) return false;
        std::vector<std::uint8_t> stream = {bytes[at], static_cast<std::uint8_t>(operands)};
        for (int k = 0; k < operands; ++k) {
            const std::uint8_t tag = bytes[at + 1 + 5 * k];
            stream.push_back(tag == 0x80 ? 1 : 0);
            stream.push_back(tag == 0x80 ? 0 : tag);
            stream.insert(stream.end(), bytes + at + 2 + 5 * k, bytes + at + 6 + 5 * k);
        }
        Program one;
        if (!DecodeStream(stream.data(), stream.size(), one)) return false;
        read.instructions.push_back(one.instructions[0]);
        at += 1 + 5 * static_cast<std::size_t>(operands);
        if (one.instructions[0].op == Op::END) break;
    }
    end = at;
    program = std::move(read);
    return true;
}

// The SFC block: four sizes, 3,072 chamber entries, six pointer arrays of 512, 512 steps, 512
// transitions.
constexpr std::size_t kSfcBlock = 21512;
constexpr std::size_t kSfcChambers = 3072;
constexpr std::size_t kSfcStepsAt = 15368;
constexpr std::size_t kSfcTransAt = 18952;
constexpr std::size_t kSfcEntries = 512;
constexpr std::size_t kSfcLadderCapacity = 65532;

// The ladder sequences of a chart in order: every step's action, then every transition's
// condition, as {byte offset, byte size} into the SFC ladder data.
std::vector<std::pair<std::size_t, std::size_t>> Sequences(const std::uint8_t* block) {
    std::vector<std::pair<std::size_t, std::size_t>> list;
    for (std::size_t s = 0; s < kSfcEntries; ++s) {
        PlcSfcStep step;
        std::memcpy(&step, block + kSfcStepsAt + 7 * s, sizeof step);
        if (step.wActSeqSize) list.emplace_back(std::size_t{step.wActSeqOff}, std::size_t{step.wActSeqSize});
    }
    for (std::size_t t = 0; t < kSfcEntries; ++t) {
        PlcSfcTran tran;
        std::memcpy(&tran, block + kSfcTransAt + 5 * t, sizeof tran);
        if (tran.wCondSeqSize) list.emplace_back(std::size_t{tran.wCondSeqOff}, std::size_t{tran.wCondSeqSize});
    }
    return list;
}

std::int32_t InstructionCheck(Instance& in, const Program& program, std::size_t index, const void* rangeTable) {
    Program one;
    one.instructions.push_back(program.instructions[index]);
    const std::int64_t outside = FirstOutsideRange(rangeTable, one);
    if (outside == -2) return PLC_CONV_ARGUMENT;
    if (outside >= 0) {
        in.errorOffset = StepOf(program, index);
        return PLC_CONV_OUT_OF_RANGE;
    }
    return 0;
}

}  // namespace
}  // namespace twr::plc::conv

using namespace twr::plc;
using namespace twr::plc::conv;

extern "C" int32_t ChangeILToPcode(PLC_H h, PLC_S list, PLC_I listSize, PLC_I ldrMode, PLC_I sfcMode, PLC_P target,
                                   PLC_IP size, PLC_P kind, PLC_P rangeTable) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!list || !size || listSize < 0 || listSize > kMaxText || (ldrMode != 0 && ldrMode != 1) || sfcMode != 0)
        return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const std::string text(list, strnlen(list, static_cast<std::size_t>(listSize)));
    CommonProgram program;
    std::string error;
    if (!ParseProgram(text, program.program, error)) {
        in->errorOffset = ErrorLine(error);
        return PLC_CONV_INPUT;
    }
    if (const std::int32_t code = CheckRange(*in, rangeTable, program.program)) return code;
    // The kind found: a list the model's ladder can draw is a ladder program.
    const std::int64_t undrawable = FirstUndrawable(program.program);
    if (ldrMode == 1 && undrawable >= 0) {
        in->errorOffset = StepOf(program.program, static_cast<std::size_t>(undrawable));
        return PLC_CONV_NOT_REPRESENTABLE;
    }
    program.form = ListForm(program.program);
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayout(in->cpuType, program, bytes)) return PLC_CONV_INPUT;
    if (const std::int32_t code = HandOut(bytes, target, size)) return code;
    if (kind) *static_cast<std::uint8_t*>(kind) = program.form;
    return 0;
}

extern "C" int32_t ChangePToILcode(PLC_H h, PLC_P pcode, PLC_IP pcodeSize, PLC_P target, PLC_IP textSize) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!pcode || !pcodeSize || !textSize) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(pcode, *pcodeSize, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    const std::string text = ProgramText(program.program);
    return HandOut(std::vector<std::uint8_t>(text.c_str(), text.c_str() + text.size() + 1), target, textSize);
}

extern "C" int32_t ChangePToILcodeDev(PLC_H h, PLC_P pcode, PLC_IP pcodeSize, PLC_P target, PLC_IP size) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!pcode || !pcodeSize || !size) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(pcode, *pcodeSize, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    // The device-text reply shape: the program's form and the CPU family, then the list.
    const std::string text = ProgramText(program.program);
    std::vector<std::uint8_t> reply = {program.form, static_cast<std::uint8_t>((in->cpuType & 0xF00) >> 8)};
    reply.insert(reply.end(), text.c_str(), text.c_str() + text.size() + 1);
    return HandOut(reply, target, size);
}

extern "C" int32_t GetStepSize(PLC_H h, PLC_I size, PLC_P pcode, PLC_IP steps) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!pcode || !steps) return PLC_CONV_ARGUMENT;
    CommonProgram program;
    if (!DecodeLayout(pcode, size, program)) return PLC_CONV_INPUT;
    *steps = program.program.TotalSteps();
    return 0;
}

// Parameter block {M-code, M-code count, P-code target, 0, comment, comment length}, the pointers
// as twin references. After the second pass the block holds the M-code left after END.
extern "C" int32_t ChangeMToPcode(PLC_H h, PLC_P block, PLC_P rangeTable, PLC_IP size, PLC_I tcNumber, PLC_P tc,
                                  PLC_I timerLow, PLC_I timerHigh, PLC_I counterLow, PLC_I counterHigh) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!block || !size) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    void *mcode, *target, *comment;
    const std::uint32_t count = Word(block, 1), commentLength = Word(block, 5);
    if (!Resolve(Word(block, 0), mcode) || !Resolve(Word(block, 2), target) || !Resolve(Word(block, 4), comment) ||
        count > static_cast<std::uint32_t>(kMaxMcode) || (count && !mcode) || commentLength > kMaxComment ||
        (commentLength && !comment))
        return PLC_CONV_ARGUMENT;
    CommonProgram program;
    program.form = kFormMcode;
    if (const std::int32_t code = SetValues(tcNumber, tc, program.setValues)) return code;
    program.timerSetDevice = NameFromWords(timerLow, timerHigh);
    program.counterSetDevice = NameFromWords(counterLow, counterHigh);
    if (commentLength) program.comment.assign(static_cast<const char*>(comment), commentLength);
    const auto* words = static_cast<const std::uint32_t*>(mcode);
    std::size_t at = 0;
    while (program.program.instructions.empty() || program.program.instructions.back().op != Op::END) {
        Instruction i;
        if (!ReadMcode(words, count, at, i)) {
            in->errorOffset = program.program.TotalSteps();
            return PLC_CONV_INPUT;
        }
        program.program.instructions.push_back(std::move(i));
    }
    if (const std::int32_t code = CheckRange(*in, rangeTable, program.program)) return code;
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayout(in->cpuType, program, bytes)) return PLC_CONV_INPUT;
    if (const std::int32_t code = HandOut(bytes, target, size)) return code;
    if (target) {
        in->DropRest();
        if (at < count) in->restReference = PlcTwinRefPut(words + at);
        SetWord(block, 0, in->restReference);
        SetWord(block, 1, static_cast<std::uint32_t>(count - at));
    }
    return 0;
}

// Parameter block {M-code target, P-code size, P-code, 132-byte working area, comment target,
// comment length}. The first pass reports the M-code count through `count`, the comment length in
// the block and the set values; the second fills the targets and writes the step count to `count`.
extern "C" int32_t ChangePToMcode(PLC_H h, PLC_P block, PLC_P rangeTable, PLC_IP count, PLC_IP tcCount, PLC_P tc) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    // The set values are optional: a caller that passes neither count nor array is not told them.
    if (!block || !count || (!tcCount != !tc)) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    void *target, *pcode, *work, *comment;
    if (!Resolve(Word(block, 0), target) || !Resolve(Word(block, 2), pcode) || !Resolve(Word(block, 3), work) ||
        !Resolve(Word(block, 4), comment) || !pcode)
        return PLC_CONV_ARGUMENT;
    CommonProgram program;
    if (!DecodeLayout(pcode, static_cast<std::int32_t>(Word(block, 1)), program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (const std::int32_t code = CheckRange(*in, rangeTable, program.program)) return code;
    const auto words = Mcode(program.program);
    if (target) {
        if (*count < 0 || static_cast<std::size_t>(*count) < words.size() || Word(block, 5) < program.comment.size() ||
            (!program.comment.empty() && !comment))
            return PLC_CONV_ARGUMENT;
        std::memcpy(target, words.data(), words.size() * 4);
        if (!program.comment.empty()) std::memcpy(comment, program.comment.data(), program.comment.size());
        *count = program.program.TotalSteps();
    } else {
        *count = static_cast<std::int32_t>(words.size());
    }
    SetWord(block, 5, static_cast<std::uint32_t>(program.comment.size()));
    if (tcCount) {
        *tcCount = static_cast<std::int32_t>(program.setValues.size());
        if (!program.setValues.empty())
            std::memcpy(tc, program.setValues.data(), program.setValues.size() * sizeof(PlcThreeWords));
    }
    // The working area gets the two extended set-value devices.
    if (work) {
        std::memcpy(work, &program.timerSetDevice, 6);
        std::memcpy(static_cast<std::uint8_t*>(work) + 6, &program.counterSetDevice, 6);
    }
    return 0;
}

extern "C" int32_t ChangeMiconToPcode(PLC_H h, PLC_I miconSize, PLC_P micon, PLC_IP pcodeSize, PLC_IP sfcSize,
                                      PLC_P pcodeTarget, PLC_P sfcTarget, PLC_I tcNumber, PLC_P tc, PLC_I timerLow,
                                      PLC_I timerHigh, PLC_I counterLow, PLC_I counterHigh) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!micon || !pcodeSize || !sfcSize || miconSize <= 0 || miconSize > kMaxText) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    program.form = kFormMicro;
    if (const std::int32_t code = SetValues(tcNumber, tc, program.setValues)) return code;
    program.timerSetDevice = NameFromWords(timerLow, timerHigh);
    program.counterSetDevice = NameFromWords(counterLow, counterHigh);
    const auto* bytes = static_cast<const std::uint8_t*>(micon);
    const auto total = static_cast<std::size_t>(miconSize);
    std::size_t end = 0;
    if (!ReadMicro(bytes, total, program.program, end)) {
        in->errorOffset = static_cast<std::int32_t>(end);
        return PLC_CONV_INPUT;
    }
    // What follows END is the SFC information {u16 N, N bytes}, kept in the layout's section.
    if (end < total) {
        const std::size_t length = total - end < 2 ? 0 : (bytes[end] | static_cast<std::size_t>(bytes[end + 1]) << 8);
        if (total - end < 2 || total - end - 2 != length) {
            in->errorOffset = static_cast<std::int32_t>(end);
            return PLC_CONV_INPUT;
        }
        program.section.assign(bytes + end, bytes + total);
    }
    std::vector<std::uint8_t> layout;
    if (!EncodeLayout(in->cpuType, program, layout)) return PLC_CONV_INPUT;
    if ((pcodeTarget && *pcodeSize < static_cast<std::int32_t>(layout.size())) ||
        (sfcTarget && *sfcSize < static_cast<std::int32_t>(program.section.size())))
        return PLC_CONV_ARGUMENT;
    HandOut(layout, pcodeTarget, pcodeSize);
    HandOut(program.section, sfcTarget, sfcSize);
    return 0;
}

// Back within `capacity` bytes; the SFC information comes from `sfcInformation` ({u16 N, N bytes})
// when it is given, else from the layout.
extern "C" int32_t ChangePcodeToMicon(PLC_H h, PLC_I capacity, PLC_I pcodeSize, PLC_P pcode, PLC_P sfcInformation,
                                      PLC_IP miconSize, PLC_P target) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!pcode || !miconSize || capacity < 0) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(pcode, pcodeSize, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    auto bytes = Micro(program.program);
    if (sfcInformation) {
        const auto* info = static_cast<const std::uint8_t*>(sfcInformation);
        const std::size_t length = info[0] | static_cast<std::size_t>(info[1]) << 8;
        if (length) bytes.insert(bytes.end(), info, info + 2 + length);
    } else {
        bytes.insert(bytes.end(), program.section.begin(), program.section.end());
    }
    *miconSize = static_cast<std::int32_t>(bytes.size());
    if (bytes.size() > static_cast<std::size_t>(capacity)) return PLC_CONV_CAPACITY;
    if (target) std::memcpy(target, bytes.data(), bytes.size());
    return 0;
}

// The SFC block and the SFC ladder block {u16 length, data}: the chart is kept in the layout's
// section, each step's action and each transition's condition (M-code words in the ladder data)
// becomes code, in the order of the steps and then the transitions.
extern "C" int32_t ChangeSFCToPcode(PLC_H h, PLC_I kind, PLC_P sfc, PLC_P ladder, PLC_IP size, PLC_P target) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (kind != 1 || !sfc || !ladder || !size) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    const auto* chart = static_cast<const std::uint8_t*>(sfc);
    const auto* lad = static_cast<const std::uint8_t*>(ladder);
    std::uint16_t sizes[4];
    std::memcpy(sizes, chart, sizeof sizes);
    const std::size_t length = lad[0] | static_cast<std::size_t>(lad[1]) << 8;
    if (static_cast<std::size_t>(sizes[0]) * sizes[1] > kSfcChambers ||
        static_cast<std::size_t>(sizes[2]) * sizes[3] > kSfcChambers || length > kSfcLadderCapacity) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    CommonProgram program;
    program.form = kFormSfc;
    program.programType = 1;
    for (const auto& [offset, bytes] : Sequences(chart)) {
        if (offset > length || length - offset < bytes || bytes % 4) {
            in->errorOffset = static_cast<std::int32_t>(offset);
            return PLC_CONV_INPUT;
        }
        std::vector<std::uint32_t> words(bytes / 4);
        std::memcpy(words.data(), lad + 2 + offset, bytes);
        for (std::size_t at = 0; at < words.size();) {
            Instruction i;
            if (!ReadMcode(words.data(), words.size(), at, i) || i.op == Op::END) {
                in->errorOffset = static_cast<std::int32_t>(offset + 4 * at);
                return PLC_CONV_INPUT;
            }
            program.program.instructions.push_back(std::move(i));
        }
    }
    program.program.instructions.push_back({Op::END, {}});
    program.section.assign(chart, chart + kSfcBlock);
    program.section.push_back(static_cast<std::uint8_t>(length));
    program.section.push_back(static_cast<std::uint8_t>(length >> 8));
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayout(in->cpuType, program, bytes)) return PLC_CONV_INPUT;
    return HandOut(bytes, target, size);
}

// One call: the SFC block (21,512 bytes) and the SFC ladder block (u16 length and up to 65,532
// bytes) filled from an SFC program.
extern "C" int32_t ChangePToSFCcode(PLC_H h, PLC_IP size, PLC_P pcode, PLC_IP kind, PLC_P sfc, PLC_P ladder) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!size || !pcode || !kind || *kind != 1 || !sfc || !ladder) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    CommonProgram program;
    if (!DecodeLayout(pcode, *size, program)) {
        in->errorOffset = 0;
        return PLC_CONV_INPUT;
    }
    if (program.form != kFormSfc || program.section.size() != kSfcBlock + 2) return PLC_CONV_NOT_REPRESENTABLE;
    const std::uint8_t* chart = program.section.data();
    const std::size_t length = chart[kSfcBlock] | static_cast<std::size_t>(chart[kSfcBlock + 1]) << 8;
    if (length > kSfcLadderCapacity) return PLC_CONV_INPUT;
    std::vector<std::uint8_t> data(length, 0);
    std::size_t next = 0;
    const auto& list = program.program.instructions;
    for (const auto& [offset, bytes] : Sequences(chart)) {
        std::vector<std::uint32_t> words;
        while (words.size() * 4 < bytes && next < list.size() && list[next].op != Op::END)
            AppendMcode(list[next++], words);
        if (words.size() * 4 != bytes || offset > length || length - offset < bytes) {
            in->errorOffset = StepOf(program.program, next);
            return PLC_CONV_INPUT;
        }
        std::memcpy(data.data() + offset, words.data(), bytes);
    }
    if (next + 1 != list.size()) {
        in->errorOffset = StepOf(program.program, next);
        return PLC_CONV_INPUT;
    }
    std::memcpy(sfc, chart, kSfcBlock);
    auto* lad = static_cast<std::uint8_t*>(ladder);
    lad[0] = static_cast<std::uint8_t>(length);
    lad[1] = static_cast<std::uint8_t>(length >> 8);
    if (length) std::memcpy(lad + 2, data.data(), length);
    return 0;
}

// The instruction reply block {u32 name (a twin reference to 32 bytes), u8 device count, u8
// P-code, u8 P-code detail, u8 condition, u16 device position}.
extern "C" int32_t FindInstructionList(PLC_H h, PLC_I pcode, PLC_I instructionCode, PLC_P block) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!block) return PLC_CONV_ARGUMENT;
    void* name;
    if (!Resolve(Word(block, 0), name) || !name) return PLC_CONV_ARGUMENT;
    const Op op = static_cast<Op>(pcode);
    const int operands = pcode < 0 || pcode > 0xFF ? -1 : OperandCount(op);
    if (operands < 0 || instructionCode != 0) return PLC_CONV_INSTRUCTION;
    char text[32];
    std::memset(text, ' ', sizeof text);
    const std::string mnemonic = Mnemonic(op);
    std::memcpy(text, mnemonic.data(), mnemonic.size());
    std::memcpy(name, text, sizeof text);
    auto* b = static_cast<std::uint8_t*>(block);
    b[4] = static_cast<std::uint8_t>(operands);
    b[5] = static_cast<std::uint8_t>(op);
    b[6] = 0;
    b[7] = IsCondition(op) ? 1 : 0;
    const std::uint16_t position = operands ? 2 : 0;  // the first operand's byte in the instruction
    std::memcpy(b + 8, &position, 2);
    return 0;
}

// Check block {0, code size, code (a twin reference), 0, 0, 0}; `pmFlag` 0 for P-code, 1 for
// M-code words. Every instruction must be known and its operands inside the range table.
extern "C" int32_t CheckInstructionCode2(PLC_H h, PLC_P block, PLC_I pmFlag, PLC_P rangeTable, PLC_P result) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!block || !result || (pmFlag != 0 && pmFlag != 1)) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    void* data;
    const auto size = static_cast<std::int32_t>(Word(block, 1));
    if (!Resolve(Word(block, 2), data) || !data || size < 0) return PLC_CONV_ARGUMENT;
    const auto fail = [&](std::int32_t code, const Program& program) {
        in->errorOffset = program.TotalSteps();
        const std::int16_t bad = 1;
        std::memcpy(result, &bad, 2);
        return code;
    };
    Program program;
    if (pmFlag == 1) {
        const auto* words = static_cast<const std::uint32_t*>(data);
        const std::size_t count = static_cast<std::size_t>(size) / 4;
        for (std::size_t at = 0; at < count;) {
            Instruction i;
            if (!ReadMcode(words, count, at, i)) return fail(PLC_CONV_INSTRUCTION, program);
            program.instructions.push_back(std::move(i));
            if (const std::int32_t code = InstructionCheck(*in, program, program.instructions.size() - 1, rangeTable))
                return code == PLC_CONV_ARGUMENT ? code : (program.instructions.pop_back(), fail(code, program));
        }
    } else {
        // The code after the layout's header and block, one instruction at a time.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (static_cast<std::size_t>(size) < kLayoutHeader + 2) return fail(PLC_CONV_INPUT, program);
        std::size_t at =
            kLayoutHeader + 2 + (bytes[kLayoutHeader] | static_cast<std::size_t>(bytes[kLayoutHeader + 1]) << 8);
        if (at > static_cast<std::size_t>(size)) return fail(PLC_CONV_INPUT, program);
        while (at < static_cast<std::size_t>(size)) {
            const std::size_t left = static_cast<std::size_t>(size) - at;
            const int operands = OperandCount(static_cast<Op>(bytes[at]));
            const std::size_t length = 2 + 6 * static_cast<std::size_t>(operands < 0 ? 0 : operands);
            Program one;
            if (operands < 0 || left < length || !DecodeStream(bytes + at, length, one))
                return fail(PLC_CONV_INSTRUCTION, program);
            program.instructions.push_back(one.instructions[0]);
            if (const std::int32_t code = InstructionCheck(*in, program, program.instructions.size() - 1, rangeTable))
                return code == PLC_CONV_ARGUMENT ? code : (program.instructions.pop_back(), fail(code, program));
            at += length;
        }
    }
    if (program.instructions.empty() || program.instructions.back().op != Op::END) return fail(PLC_CONV_INPUT, program);
    const std::int16_t good = 0;
    std::memcpy(result, &good, 2);
    return 0;
}

extern "C" int32_t GetErrorOffset(PLC_H h, PLC_IP offset) {
    std::shared_ptr<Instance> in;
    if (const std::int32_t code = Opened(h, in)) return code;
    if (!offset) return PLC_CONV_ARGUMENT;
    std::lock_guard<std::mutex> hold(in->lock);
    *offset = in->errorOffset;
    return 0;
}
