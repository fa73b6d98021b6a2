// The program and parameter transfer of the PLC's stores: program files in the drive store, the
// program the PLC runs ("MAIN" of drive 0), run-writes into it, the timer and counter set values of
// its OUT instructions, parameter files and the board's parameters, the micro-code areas and the
// parameter information.
#include <algorithm>

#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

using namespace protocol;

namespace {

constexpr std::uint32_t kPlcProgramStoreMaxReplyBytes = kMaxPayload - 64;
constexpr std::uint32_t kKindSequence = 0, kKindSfc = 1;

std::vector<std::uint8_t> RestOf(Reader& in) {
    std::vector<std::uint8_t> bytes(in.Left());
    for (auto& b : bytes) {
        std::uint32_t v = 0;
        in.U8(v);
        b = static_cast<std::uint8_t>(v);
    }
    return bytes;
}

// The instructions of `program` over [first, first + steps) (steps -1: to the end) as indexes;
// false when the range does not start and end on instructions.
bool Slice(const Program& program, std::uint32_t first, std::int32_t steps, std::int64_t& from, std::int64_t& to) {
    from = InstructionAtStep(program, first);
    to = steps < 0 ? static_cast<std::int64_t>(program.instructions.size())
                   : InstructionAtStep(program, std::int64_t{first} + steps);
    return from >= 0 && to >= from;
}

bool SameInstructions(const std::vector<Instruction>& a, const std::vector<Instruction>& b) {
    Program pa, pb;
    pa.instructions = a;
    pb.instructions = b;
    return EncodeStream(pa) == EncodeStream(pb);
}

bool EndsWithEnd(const Program& p) { return !p.instructions.empty() && p.instructions.back().op == Op::END; }

bool IsMain(std::uint32_t drive, const std::string& name) { return drive == 0 && name == kMainProgram; }

}  // namespace

bool PlcStores::StoredProgram(std::uint32_t drive, const std::string& name, Program& program) const {
    const auto it = files_.find({drive, name, kProgramFileType});
    return it != files_.end() && DecodeProgram(it->second, program) && EndsWithEnd(program);
}

void PlcStores::StoreProgram(std::uint32_t drive, const std::string& name, const Program& program, bool now) {
    files_[{drive, name, kProgramFileType}] = EncodeProgram(program);
    Touch({drive, name, kProgramFileType});
    if (now && IsMain(drive, name)) {
        std::string error;
        machine_.LoadProgram(ProgramText(program), error);  // its devices were checked when it was written
    }
}

void PlcStores::StoreRunningProgram() {
    files_[{0, kMainProgram, kProgramFileType}] = EncodeProgram(machine_.CurrentProgram());
}

void PlcStores::LoadRunningProgram() {
    Program program;
    scanMin_ = scanMax_ = scanLast_ = 0;  // the scan times are measured anew from this RUN on
    if (!StoredProgram(0, kMainProgram, program)) {
        LogError(kErrorNoProgram, 0, 0, "no program");
        return;
    }
    std::string error;
    machine_.LoadProgram(ProgramText(program), error);
}

std::vector<ParameterItem> PlcStores::PowerOnParameters() const {
    const auto it = files_.find({0, kPlcParameters, kParameterFileType});
    std::uint16_t type = 0;
    std::vector<ParameterItem> items;
    if (it == files_.end() || !DecodeParameters(it->second.data(), it->second.size(), type, items) || type != 0)
        return {};
    return items;
}

void PlcStores::CopyParametersToMemory() {
    parameterAddress_ = 0;
    const auto it = files_.find({0, kPlcParameters, kParameterFileType});
    std::uint16_t type = 0;
    std::vector<ParameterItem> items;
    if (it == files_.end() || !DecodeParameters(it->second.data(), it->second.size(), type, items) || type != 0) return;
    const auto& block = it->second;
    if (block.size() > rawMemory_.size() - kParameterMemoryAddress) return;
    std::copy(block.begin(), block.end(), rawMemory_.begin() + kParameterMemoryAddress);
    parameterAddress_ = kParameterMemoryAddress;
}

std::uint32_t PlcStores::ProgramRead(Reader& in, Writer& out) {
    std::uint32_t drive, kind, start, count;
    std::string name;
    if (!in.U32(drive) || !in.U8(kind) || !in.Text(name) || !in.U32(start) || !in.U32(count) || in.Left() != 0 ||
        kind > kKindSfc)
        return kArgumentInvalid;
    const auto steps = static_cast<std::int32_t>(count);
    const auto it = files_.find({drive, name, kProgramFileType});
    if (it == files_.end()) return kNoFile;
    const bool whole = start == 0 && steps == -1;
    if (kind == kKindSfc) {
        Program program;
        std::vector<std::uint8_t> chart;
        std::uint32_t micon = 0;
        if (!DecodeSfcProgram(it->second, program, chart, micon)) return kLayoutInvalid;
        if (!whole) return kArgumentInvalid;  // SFC programs travel whole
        out.bytes = it->second;
        return out.bytes.size() > kPlcProgramStoreMaxReplyBytes ? kRangeExceeded : kOk;
    }
    Program program;
    if (!DecodeProgram(it->second, program)) return kLayoutInvalid;
    if (whole) {
        out.bytes = it->second;
    } else {
        if (steps < -1) return kArgumentInvalid;
        std::int64_t from = 0, to = 0;
        if (!Slice(program, start, steps, from, to)) return kRangeExceeded;
        Program part;
        part.instructions.assign(program.instructions.begin() + from, program.instructions.begin() + to);
        out.bytes = EncodeProgramPart(part, start);
    }
    return out.bytes.size() > kPlcProgramStoreMaxReplyBytes ? kRangeExceeded : kOk;
}

std::uint32_t PlcStores::ProgramWrite(Reader& in, bool withStatus) {
    std::uint32_t drive, kind, start, count, status = 1;
    std::string name;
    if (!in.U32(drive) || !in.U8(kind) || !in.Text(name) || !in.U32(start) || !in.U32(count) || kind > kKindSfc ||
        name.empty() || (withStatus && (!in.U32(status) || (status != 1 && status != 3))))
        return kArgumentInvalid;
    const auto steps = static_cast<std::int32_t>(count);
    const std::vector<std::uint8_t> bytes = RestOf(in);
    const bool whole = start == 0 && steps == -1;
    const auto devicesInRange = [&](const Program& p) {
        for (const auto& i : p.instructions)
            for (const auto& o : i.operands)
                if (!o.constant && (o.value < 0 || !machine_.InRange(o.code, static_cast<std::uint32_t>(o.value))))
                    return false;
        return true;
    };
    if (kind == kKindSfc) {
        Program program;
        std::vector<std::uint8_t> chart;
        std::uint32_t micon = 0;
        if (!whole) return kArgumentInvalid;
        if (!DecodeSfcProgram(bytes, program, chart, micon) || !EndsWithEnd(program)) return kLayoutInvalid;
        if (!devicesInRange(program)) return kDeviceInvalid;
        files_[{drive, name, kProgramFileType}] = bytes;
        Touch({drive, name, kProgramFileType});
        return kOk;
    }
    if (whole) {
        Program program;
        if (!DecodeProgram(bytes, program) || !EndsWithEnd(program)) return kLayoutInvalid;
        if (!devicesInRange(program)) return kDeviceInvalid;
        // The program the PLC runs takes it at its next change to RUN.
        StoreProgram(drive, name, program, false);
        return kOk;
    }
    // A part replaces the steps it names of the stored program.
    Program part, program;
    std::uint32_t first = 0;
    if (steps < -1 || !DecodeProgramPart(bytes, part, first) || first != start) return kLayoutInvalid;
    if (!devicesInRange(part)) return kDeviceInvalid;
    if (!StoredProgram(drive, name, program)) return kNoFile;
    std::int64_t from = 0, to = 0;
    if (!Slice(program, start, steps, from, to)) return kRangeExceeded;
    program.instructions.erase(program.instructions.begin() + from, program.instructions.begin() + to);
    program.instructions.insert(program.instructions.begin() + from, part.instructions.begin(),
                                part.instructions.end());
    if (!EndsWithEnd(program) || program.instructions.size() > kMaxProgramInstructions) return kLayoutInvalid;
    StoreProgram(drive, name, program, false);
    return kOk;
}

std::uint32_t PlcStores::ProgramRunWrite(Reader& in) {
    std::uint32_t drive, kind, preBytes;
    std::string name;
    if (!in.U32(drive) || !in.U8(kind) || kind > kKindSfc || !in.Text(name) || !in.U32(preBytes) ||
        preBytes > in.Left())
        return kArgumentInvalid;
    std::vector<std::uint8_t> rest = RestOf(in);
    const std::vector<std::uint8_t> preLayout(rest.begin(), rest.begin() + preBytes);
    const std::vector<std::uint8_t> changedLayout(rest.begin() + preBytes, rest.end());
    Program pre, changed, program;
    std::uint32_t preFirst = 0, changedFirst = 0;
    if (!DecodeProgramPart(preLayout, pre, preFirst) || !DecodeProgramPart(changedLayout, changed, changedFirst) ||
        preFirst != changedFirst)
        return kLayoutInvalid;
    for (const auto& i : changed.instructions)
        for (const auto& o : i.operands)
            if (!o.constant && (o.value < 0 || !machine_.InRange(o.code, static_cast<std::uint32_t>(o.value))))
                return kDeviceInvalid;
    // An SFC program: the code of its steps and transitions, kept with its chart.
    std::vector<std::uint8_t> chart;
    std::uint32_t micon = 0;
    if (kind == kKindSfc) {
        const auto it = files_.find({drive, name, kProgramFileType});
        if (it == files_.end()) return kNoFile;
        if (!DecodeSfcProgram(it->second, program, chart, micon)) return kLayoutInvalid;
    } else if (!StoredProgram(drive, name, program)) {
        return kNoFile;
    }
    std::int64_t from = 0, to = 0;
    if (!Slice(program, preFirst, pre.TotalSteps(), from, to)) return kProgramMismatch;
    const std::vector<Instruction> held(program.instructions.begin() + from, program.instructions.begin() + to);
    if (!SameInstructions(held, pre.instructions)) return kProgramMismatch;
    if (!PatchProgram(program, preFirst, static_cast<std::uint32_t>(pre.TotalSteps()), changed) ||
        !EndsWithEnd(program) || program.instructions.size() > kMaxProgramInstructions)
        return kProgramMismatch;
    if (kind == kKindSfc) {
        files_[{drive, name, kProgramFileType}] = EncodeSfcProgram(program, chart, micon);
        Touch({drive, name, kProgramFileType});
    } else
        StoreProgram(drive, name, program, true);  // in RUN at once
    return kOk;
}

std::uint32_t PlcStores::ProgramSize(Reader& in, Writer& out) {
    std::uint32_t drive, what;
    std::string name;
    if (!in.U32(drive) || !in.Text(name) || !in.U8(what) || what > 2) return kArgumentInvalid;
    if (what == 2) {
        std::uint32_t step = 0;
        if (!in.U32(step) || in.Left() != 0) return kArgumentInvalid;
        return StepAddress(drive, step, out);
    }
    if (in.Left() != 0) return kArgumentInvalid;
    const auto it = files_.find({drive, name, kProgramFileType});
    if (it == files_.end()) return kNoFile;
    if (what == 0) {
        out.U32(static_cast<std::uint32_t>(it->second.size()));
        return kOk;
    }
    // The steps: of the program running now for "MAIN" of drive 0, else of the file.
    if (IsMain(drive, name)) {
        out.U32(static_cast<std::uint32_t>(machine_.CurrentProgram().TotalSteps()));
        return kOk;
    }
    Program program;
    if (!DecodeProgram(it->second, program)) return kLayoutInvalid;
    out.U32(static_cast<std::uint32_t>(program.TotalSteps()));
    return kOk;
}

std::uint32_t PlcStores::SetValues(bool write, Reader& in, Writer& out) {
    std::uint32_t code, number, count;
    if (!in.U8(code) || !in.U32(number) || !in.U32(count) || count == 0 || count > kPlcProgramStoreMaxReplyBytes / 2)
        return kArgumentInvalid;
    std::vector<std::uint16_t> values(count);
    if (write) {
        if (in.Left() != 2 * static_cast<std::size_t>(count)) return kArgumentInvalid;
        for (auto& v : values) {
            std::uint32_t w = 0;
            in.U16(w);
            v = static_cast<std::uint16_t>(w);
        }
    } else if (in.Left() != 0) {
        return kArgumentInvalid;
    }
    const auto device = static_cast<DeviceCode>(code);
    Op op;
    if (device == DeviceCode::TS || device == DeviceCode::TC || device == DeviceCode::TN)
        op = Op::OUTT;
    else if (device == DeviceCode::CS || device == DeviceCode::CC || device == DeviceCode::CN)
        op = Op::OUTC;
    else
        return kDeviceInvalid;
    Program program;
    if (!StoredProgram(0, kMainProgram, program)) return kNoFile;
    // Each timer or counter of the range by the first OUT that drives it.
    std::vector<Instruction*> outs(count, nullptr);
    for (auto& i : program.instructions) {
        if (i.op != op || i.operands.size() != 2 || i.operands[1].constant == false) continue;
        const std::int64_t k = std::int64_t{i.operands[0].value} - number;
        if (k >= 0 && k < count && outs[static_cast<std::size_t>(k)] == nullptr) outs[static_cast<std::size_t>(k)] = &i;
    }
    if (std::find(outs.begin(), outs.end(), nullptr) != outs.end()) return kNoSetValue;
    if (!write) {
        for (const Instruction* i : outs) out.U16(static_cast<std::uint32_t>(i->operands[1].value));
        return kOk;
    }
    for (std::size_t k = 0; k < count; ++k) outs[k]->operands[1].value = static_cast<std::int16_t>(values[k]);
    StoreProgram(0, kMainProgram, program, true);
    return kOk;
}

bool PlcStores::HasFile(std::uint32_t drive, const std::string& name, std::uint32_t type) const {
    return IsFileRegister(drive, name, type) || files_.count({drive, name, type}) != 0;
}

std::vector<std::pair<std::string, std::uint32_t>> PlcStores::ProgramFiles(std::uint32_t drive) const {
    std::vector<std::pair<std::string, std::uint32_t>> programs;
    for (const auto& [key, bytes] : files_) {
        if (std::get<0>(key) != drive || std::get<2>(key) != kProgramFileType) continue;
        Program program;
        std::vector<std::uint8_t> chart;
        std::uint32_t micon = 0;
        programs.emplace_back(std::get<1>(key), DecodeSfcProgram(bytes, program, chart, micon) ? 1 : 0);
    }
    return programs;
}

std::uint32_t PlcStores::RandomSetValueWrite(Reader& in, bool kd) {
    std::uint32_t drive, count;
    std::string name;
    if (!in.U32(drive) || !in.Text(name) || !in.U16(count) || count == 0) return kArgumentInvalid;
    const std::size_t codeBytes = kd ? 10 : 4;
    if (in.Left() != count * (4 + 2 * codeBytes)) return kArgumentInvalid;
    Program program;
    if (!StoredProgram(drive, name, program)) return kNoFile;
    // A code names the coil: its instruction word {operation | 2 << 8 | set value << 16}, in the KD
    // form also the device word {code << 8} and the low half of the device number.
    struct Code {
        std::uint32_t word = 0, device = 0, number = 0;
    };
    const auto readCode = [&](Code& c) {
        in.U32(c.word);
        if (kd) in.U32(c.device), in.U16(c.number);
    };
    const auto names = [&](const Code& c, const Instruction& i) {
        return (c.word & 0xFFFF) == (static_cast<std::uint32_t>(i.op) | 2u << 8) &&
               (!kd || (c.device == static_cast<std::uint32_t>(i.operands[0].code) << 8 &&
                        c.number == (static_cast<std::uint32_t>(i.operands[0].value) & 0xFFFF)));
    };
    // Every entry is checked before any set value changes.
    std::vector<std::pair<Instruction*, std::int16_t>> changes;
    for (std::uint32_t e = 0; e < count; ++e) {
        std::uint32_t step = 0;
        in.U32(step);
        Code before, after;
        readCode(before);
        readCode(after);
        const std::int64_t at = InstructionAtStep(program, step);
        if (at < 0) return kProgramMismatch;
        Instruction& coil = program.instructions[static_cast<std::size_t>(at)];
        if ((coil.op != Op::OUTT && coil.op != Op::OUTC) || coil.operands.size() != 2 || !coil.operands[1].constant)
            return kNoSetValue;
        const auto held = static_cast<std::uint32_t>(coil.operands[1].value) & 0xFFFF;
        if (!names(before, coil) || before.word >> 16 != held) return kProgramMismatch;
        if (!names(after, coil)) return kArgumentInvalid;
        changes.emplace_back(&coil, static_cast<std::int16_t>(after.word >> 16));
    }
    for (auto& [coil, value] : changes) coil->operands[1].value = value;
    StoreProgram(drive, name, program, true);
    return kOk;
}

std::uint32_t PlcStores::ParameterRead(Reader& in, Writer& out) {
    std::uint32_t board, drive, type;
    std::string name;
    if (!in.U8(board)) return kArgumentInvalid;
    if (board == 2) return in.Left() != 0 ? kArgumentInvalid : ParameterInfo(out);
    if (board == 3) {  // the parameter address reply: the copy in raw memory, no network parameters
        if (in.Left() != 0) return kArgumentInvalid;
        out.U32(parameterAddress_);
        out.U32(0);
        out.U32(0);
        return kOk;
    }
    if (!in.U32(drive) || !in.Text(name) || !in.U16(type) || in.Left() != 0 || board > 1) return kArgumentInvalid;
    if (board) {
        const auto it = boardParameters_.find(type);
        if (it == boardParameters_.end()) return kNoFile;
        out.bytes = it->second;
        return kOk;
    }
    const auto it = files_.find({drive, name, kParameterFileType});
    std::uint16_t held = 0;
    std::vector<ParameterItem> items;
    if (it == files_.end()) return kNoFile;
    if (!DecodeParameters(it->second.data(), it->second.size(), held, items)) return kLayoutInvalid;
    if (held != type) return kNoFile;  // the file holds parameters of another type
    out.bytes = it->second;
    return kOk;
}

std::uint32_t PlcStores::ParameterWrite(Reader& in) {
    std::uint32_t board, drive, type;
    std::string name;
    if (!in.U8(board) || !in.U32(drive) || !in.Text(name) || !in.U16(type) || board > 1 || (!board && name.empty()))
        return kArgumentInvalid;
    const std::vector<std::uint8_t> bytes = RestOf(in);
    std::uint16_t held = 0;
    std::vector<ParameterItem> items;
    if (!DecodeParameters(bytes.data(), bytes.size(), held, items) || held != type) return kLayoutInvalid;
    if (board)
        boardParameters_[type] = bytes;
    else {
        files_[{drive, name, kParameterFileType}] = bytes;  // takes effect at the next power-on
        Touch({drive, name, kParameterFileType});
    }
    return kOk;
}

std::uint32_t PlcStores::MiconRead(Reader& in, Writer& out) {
    std::uint32_t drive, start, size;
    if (!in.U32(drive) || !in.U32(start) || !in.U32(size) || in.Left() != 0 || size > kPlcProgramStoreMaxReplyBytes)
        return kArgumentInvalid;
    // A drive without a micro-code area has an empty one.
    static const std::vector<std::uint8_t> kEmpty;
    const auto it = files_.find({drive, kMiconArea, kMiconFileType});
    const auto& area = it == files_.end() ? kEmpty : it->second;
    if (start > area.size() || size > area.size() - start) return kRangeExceeded;
    out.U32(static_cast<std::uint32_t>(area.size()));
    out.bytes.insert(out.bytes.end(), area.begin() + start, area.begin() + start + size);
    return kOk;
}

std::uint32_t PlcStores::MiconWrite(Reader& in) {
    std::uint32_t drive, start;
    if (!in.U32(drive) || !in.U32(start)) return kArgumentInvalid;
    const std::vector<std::uint8_t> data = RestOf(in);
    auto& area = files_[{drive, kMiconArea, kMiconFileType}];
    if (start > area.size() || start + data.size() > kMaxPayload) return kRangeExceeded;
    if (area.size() < start + data.size()) area.resize(start + data.size());
    std::copy(data.begin(), data.end(), area.begin() + start);
    Touch({drive, kMiconArea, kMiconFileType});
    return kOk;
}

std::uint32_t PlcStores::StepAddress(std::uint32_t drive, std::uint32_t step, Writer& out) {
    Program program;
    if (!StoredProgram(drive, kMainProgram, program)) return kNoFile;
    const std::int64_t index = InstructionAtStep(program, step);
    if (index < 0 || index >= static_cast<std::int64_t>(program.instructions.size())) return kRangeExceeded;
    Program before;
    before.instructions.assign(program.instructions.begin(), program.instructions.begin() + index);
    constexpr std::uint32_t kHeader = 16;  // the program layout's header
    out.U32(kHeader + static_cast<std::uint32_t>(EncodeStream(before).size()));
    return kOk;
}

std::uint32_t PlcStores::ParameterInfo(Writer& out) {
    const auto sizeOf = [&](std::uint32_t drive, const char* name, std::uint32_t type) -> std::uint32_t {
        const auto it = files_.find({drive, name, type});
        return it == files_.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
    };
    std::uint32_t comments = 0;
    for (const auto& [key, bytes] : comments_)
        if (key.first == 0) comments += static_cast<std::uint32_t>(bytes.size());
    // The latch relays kept over a power cycle: all of them, or the latch range of the parameters.
    const std::uint32_t relays = machine_.Type().Count(DeviceCode::L);
    std::uint32_t latch = relays;
    for (const auto& item : PowerOnParameters())
        if (item.kind == kParamLatchRange && item.data.size() == 4) {
            const std::uint32_t first = item.data[0] | item.data[1] << 8, last = item.data[2] | item.data[3] << 8;
            latch = first <= last && last < relays ? last - first + 1 : 0;
        }
    const std::uint32_t values[13] = {sizeOf(0, kMainProgram, kProgramFileType),
                                      0,
                                      2 * machine_.Type().Count(DeviceCode::R),
                                      comments,
                                      sizeOf(0, kMiconArea, kMiconFileType),
                                      0,
                                      (latch + 7) / 8,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0,
                                      0};
    for (std::uint32_t v : values) out.U32(v);
    return kOk;
}

}  // namespace twr::plc
