/*
 * Converts programs between instruction-list text, a list of instructions and byte layouts, and
 * replaces instructions by step number. The table kOps gives an operation its mnemonic, step count
 * and operand kinds, and the parser, encoders and decoders all depend on it. EncodeProgram writes
 * the basic layout; the stream, part and SFC encoders trim or wrap its bytes, and the part and SFC
 * decoders hand their inner program to DecodeProgram. The parser and the decoders build a local
 * Program and move it to the caller only at the end, so a failure leaves the caller's program as
 * it was.
 */
#include "outside/plc/model/program.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace twr::plc {

namespace {

// The length of the operands string is the operand count. Steps are program-memory steps and do
// not follow from the encoded size: MOV has kinds "wd" and 3 steps, but takes 2 + 2 * 6 = 14 bytes
// in the stream.
struct OpInfo {
    Op op;
    const char* mnemonic;
    int steps;
    const char* operands;  // per operand: b bit device, w word source (device or K), d word destination, t
                           // timer/counter, k constant
};

// Three rows share the mnemonic "OUT", so a mnemonic alone does not identify a row. ParseProgram
// separates them by operand count, then by timer or counter. A new operation needs a row here, or
// Info finds nothing and the decoders refuse it.
constexpr OpInfo kOps[] = {
    {Op::LD, "LD", 1, "b"},     {Op::LDI, "LDI", 1, "b"},   {Op::AND, "AND", 1, "b"},   {Op::ANI, "ANI", 1, "b"},
    {Op::OR, "OR", 1, "b"},     {Op::ORI, "ORI", 1, "b"},   {Op::ANB, "ANB", 1, ""},    {Op::ORB, "ORB", 1, ""},
    {Op::OUT, "OUT", 1, "b"},   {Op::SET, "SET", 1, "b"},   {Op::RST, "RST", 1, "b"},   {Op::PLS, "PLS", 2, "b"},
    {Op::PLF, "PLF", 2, "b"},   {Op::MOV, "MOV", 3, "wd"},  {Op::ADD, "ADD", 4, "wwd"}, {Op::SUB, "SUB", 4, "wwd"},
    {Op::INC, "INC", 2, "d"},   {Op::DEC, "DEC", 2, "d"},   {Op::LDEQ, "LD=", 3, "ww"}, {Op::LDLT, "LD<", 3, "ww"},
    {Op::LDGT, "LD>", 3, "ww"}, {Op::OUTT, "OUT", 4, "tk"}, {Op::OUTC, "OUT", 4, "tk"}, {Op::END, "END", 1, ""},
};

const OpInfo* Info(Op op) {
    for (const auto& i : kOps)
        if (i.op == op) return &i;
    // The decoders cast a raw byte to Op before asking, so null is an expected answer for a byte
    // that names no operation.
    return nullptr;
}

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative char values
    // other than EOF.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A timer or counter named in a program: T5 and C5 (contact as a bit, current value as a word).
bool TimerCounter(const std::string& text, char& which, std::int32_t& number) {
    if (text.size() < 2 || (text[0] != 'T' && text[0] != 'C')) return false;
    char* end = nullptr;
    const long n = std::strtol(text.c_str() + 1, &end, 10);
    // strtol would also take a sign or leading spaces, so the first character after the letter
    // must be a digit. "T5" passes; "T+5" and "T5X" do not.
    if (*end != '\0' || n < 0 || !std::isdigit(static_cast<unsigned char>(text[1]))) return false;
    which = text[0];
    number = static_cast<std::int32_t>(n);
    return true;
}

// The kind letter from kOps decides how the same text is read. On failure the operand is left
// unchanged.
bool ParseOperand(const std::string& text, char kind, Operand& operand) {
    const std::string u = Upper(text);
    char which;
    std::int32_t number;
    // A constant is taken only where a word source or a constant may stand, never as a
    // destination. A minus sign is accepted here, so "K-5" gives -5.
    if ((kind == 'w' || kind == 'k') && u.size() > 1 && u[0] == 'K') {
        char* end = nullptr;
        const long v = std::strtol(u.c_str() + 1, &end, 10);
        if (*end != '\0') return false;
        operand = {true, DeviceCode::D, static_cast<std::int32_t>(v)};
        return true;
    }
    if (kind == 'k') return false;
    // Tried before ParseDevice because the position picks the device code: T5 becomes the contact
    // TS in a bit position, the coil TC in a timer/counter position and the current value TN in a
    // word position.
    if (TimerCounter(u, which, number)) {
        DeviceCode code;
        if (kind == 'b')
            code = which == 'T' ? DeviceCode::TS : DeviceCode::CS;
        else if (kind == 't')
            code = which == 'T' ? DeviceCode::TC : DeviceCode::CC;
        else
            code = which == 'T' ? DeviceCode::TN : DeviceCode::CN;
        operand = {false, code, number};
        return true;
    }
    if (kind == 't') return false;
    const auto device = ParseDevice(u);
    // An operand keeps its number in a signed 32-bit value, so larger device numbers are refused
    // rather than turned negative.
    if (!device || device->number > 0x7FFFFFFF) return false;
    const bool bit = FindDeviceKind(static_cast<int>(device->code))->bit;
    // A bit position needs a bit device, and the word positions need a word device.
    if ((kind == 'b') != bit) return false;
    operand = {false, device->code, static_cast<std::int32_t>(device->number)};
    return true;
}

// Contact, coil and current value all print as plain T or C with the number. Nothing is lost for
// the parser, which recovers the code from the operand's position.
std::string OperandText(const Operand& o) {
    if (o.constant) return "K" + std::to_string(o.value);
    switch (o.code) {
    case DeviceCode::TS:
    case DeviceCode::TC:
    case DeviceCode::TN: return "T" + std::to_string(o.value);
    case DeviceCode::CS:
    case DeviceCode::CC:
    case DeviceCode::CN: return "C" + std::to_string(o.value);
    default: return DeviceText({o.code, static_cast<std::uint32_t>(o.value)});
    }
}

}  // namespace

std::string Mnemonic(Op op) {
    const OpInfo* i = Info(op);
    // ParseProgram has no row for "?", so text holding it is refused as an unknown instruction.
    return i ? i->mnemonic : "?";
}

int Steps(Op op) {
    const OpInfo* i = Info(op);
    return i ? i->steps : 0;
}

int OperandCount(Op op) {
    const OpInfo* i = Info(op);
    return i ? static_cast<int>(std::char_traits<char>::length(i->operands)) : -1;
}

// Relies on the order of the Op enumerators: an operation inserted inside either range counts as a
// condition. The enumerator values are also the operation bytes of the stream, so reordering them
// changes the meaning of encoded programs.
bool IsCondition(Op op) { return (op >= Op::LD && op <= Op::ORB) || (op >= Op::LDEQ && op <= Op::LDGT); }

int Program::TotalSteps() const {
    int steps = 0;
    for (const auto& i : instructions) steps += Steps(i.op);
    return steps;
}

std::int32_t ErrorLine(const std::string& error) {
    return error.rfind("line ", 0) == 0 ? std::atoi(error.c_str() + 5) : 0;
}

bool ParseProgram(const std::string& text, Program& program, std::string& error) {
    Program parsed;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool ended = false;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (const auto semi = line.find(';'); semi != std::string::npos) line.erase(semi);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;) parts.push_back(w);
        // Skipping blank and comment-only lines before the END check lets them follow END; they
        // still count in the line numbers.
        if (parts.empty()) continue;
        const auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        };
        if (ended) return fail("an instruction after END");
        const std::string mnemonic = Upper(parts[0]);
        const std::vector<std::string> args(parts.begin() + 1, parts.end());
        Instruction instruction;
        bool found = false;
        for (const auto& info : kOps) {
            if (mnemonic != info.mnemonic) continue;
            const std::string kinds = info.operands;
            // A mismatch moves on to the next row instead of failing, since another row may have
            // the same mnemonic. "OUT T5 K10" skips the one-operand OUT and matches OUTT.
            if (args.size() != kinds.size()) continue;
            Instruction candidate{info.op, {}};
            bool ok = true;
            for (std::size_t k = 0; k < kinds.size() && ok; ++k) {
                Operand o;
                ok = ParseOperand(args[k], kinds[k], o);
                candidate.operands.push_back(o);
            }
            if (!ok) continue;
            // Both timer and counter coils fit the kind 't', so the parsed code decides between
            // OUTT and OUTC.
            if (info.op == Op::OUTT && candidate.operands[0].code != DeviceCode::TC) continue;
            if (info.op == Op::OUTC && candidate.operands[0].code != DeviceCode::CC) continue;
            // A set value may not be negative, though ParseOperand accepts negative constants.
            if ((info.op == Op::OUTT || info.op == Op::OUTC) && candidate.operands[1].value < 0) continue;
            instruction = candidate;
            found = true;
            break;
        }
        if (!found) {
            // A second pass over the mnemonics only chooses the message: bad operands of a known
            // instruction, or an unknown instruction.
            bool known = false;
            for (const auto& info : kOps) known = known || mnemonic == info.mnemonic;
            return fail(known ? "operands of " + mnemonic + " invalid: " + line : "unknown instruction " + parts[0]);
        }
        ended = instruction.op == Op::END;
        parsed.instructions.push_back(std::move(instruction));
    }
    // Empty text therefore parses to a program of a single END.
    if (!ended) parsed.instructions.push_back({Op::END, {}});
    program = std::move(parsed);
    return true;
}

std::string ProgramText(const Program& program) {
    std::string text;
    for (const auto& i : program.instructions) {
        text += Mnemonic(i.op);
        for (const auto& o : i.operands) text += " " + OperandText(o);
        text += "\n";
    }
    return text;
}

std::vector<std::uint8_t> EncodeProgram(const Program& program) {
    std::vector<std::uint8_t> stream;
    const auto put32 = [](std::vector<std::uint8_t>& b, std::uint32_t v) {
        // Lowest byte first: 300 is written as 2C 01 00 00.
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    };
    for (const auto& i : program.instructions) {
        stream.push_back(static_cast<std::uint8_t>(i.op));
        stream.push_back(static_cast<std::uint8_t>(i.operands.size()));
        for (const auto& o : i.operands) {
            stream.push_back(o.constant ? 1 : 0);
            // A constant has no device, so its code byte is 0; the decoders ignore that byte and
            // set D.
            stream.push_back(o.constant ? 0 : static_cast<std::uint8_t>(o.code));
            put32(stream, static_cast<std::uint32_t>(o.value));
        }
    }
    // The stream is built first because its size goes into this header. LD with one operand
    // followed by END gives 8 + 2 = 10 stream bytes and 26 in all.
    std::vector<std::uint8_t> bytes = {'P', 'L', 'C', 'P', 1, 0};
    const auto count = program.instructions.size();
    bytes.push_back(static_cast<std::uint8_t>(count));
    bytes.push_back(static_cast<std::uint8_t>(count >> 8));
    put32(bytes, static_cast<std::uint32_t>(program.TotalSteps()));
    put32(bytes, static_cast<std::uint32_t>(stream.size()));
    bytes.insert(bytes.end(), stream.begin(), stream.end());
    return bytes;
}

std::vector<std::uint8_t> EncodeStream(const Program& program) {
    const auto bytes = EncodeProgram(program);
    // 16 is the header size, which EncodeProgram always writes, so the range is valid even for an
    // empty program.
    return std::vector<std::uint8_t>(bytes.begin() + 16, bytes.end());
}

// With no header there is no count to check against: instructions are read until the bytes run
// out. A size of 0 succeeds with an empty program, and END is not required.
bool DecodeStream(const std::uint8_t* bytes, std::size_t size, Program& program) {
    Program decoded;
    std::size_t at = 0;
    while (at < size) {
        if (size - at < 2) return false;
        Instruction i;
        i.op = static_cast<Op>(bytes[at]);
        const OpInfo* info = Info(i.op);
        const std::size_t operands = bytes[at + 1];
        at += 2;
        // Checking all operand bytes before the loop keeps its reads in bounds and keeps `at` from
        // passing `size`, so `size - at` cannot wrap.
        if (!info || operands != std::char_traits<char>::length(info->operands) || size - at < 6 * operands)
            return false;
        for (std::size_t k = 0; k < operands; ++k, at += 6) {
            Operand o;
            o.constant = bytes[at] == 1;
            if (bytes[at] > 1 || (!o.constant && !FindDeviceKind(bytes[at + 1]))) return false;
            o.code = o.constant ? DeviceCode::D : static_cast<DeviceCode>(bytes[at + 1]);
            std::uint32_t v = 0;
            for (int b = 0; b < 4; ++b) v |= static_cast<std::uint32_t>(bytes[at + 2 + b]) << (8 * b);
            o.value = static_cast<std::int32_t>(v);
            i.operands.push_back(o);
        }
        decoded.instructions.push_back(std::move(i));
    }
    program = std::move(decoded);
    return true;
}

bool DecodeProgram(const std::vector<std::uint8_t>& bytes, Program& program) {
    // Does no bounds check itself; each use follows a size check that covers its four bytes.
    const auto get32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    if (bytes.size() < 16 || bytes[0] != 'P' || bytes[1] != 'L' || bytes[2] != 'C' || bytes[3] != 'P' ||
        bytes[4] != 1 || bytes[5] != 0)
        return false;
    const std::size_t count = bytes[6] | static_cast<std::size_t>(bytes[7]) << 8;
    const std::size_t length = get32(12);
    // The length must match exactly, so both cut-off and trailing bytes are refused. The size
    // check above keeps the subtraction from wrapping.
    if (length != bytes.size() - 16) return false;
    Program decoded;
    std::size_t at = 16;
    for (std::size_t n = 0; n < count; ++n) {
        if (bytes.size() - at < 2) return false;
        Instruction i;
        i.op = static_cast<Op>(bytes[at]);
        const OpInfo* info = Info(i.op);
        const std::size_t operands = bytes[at + 1];
        at += 2;
        if (!info || operands != std::char_traits<char>::length(info->operands) || bytes.size() - at < 6 * operands)
            return false;
        for (std::size_t k = 0; k < operands; ++k, at += 6) {
            Operand o;
            o.constant = bytes[at] == 1;
            if (!o.constant && !FindDeviceKind(bytes[at + 1])) return false;
            o.code = o.constant ? DeviceCode::D : static_cast<DeviceCode>(bytes[at + 1]);
            o.value = static_cast<std::int32_t>(get32(at + 2));
            i.operands.push_back(o);
        }
        decoded.instructions.push_back(std::move(i));
    }
    // The header's count drives the loop, so a count that is too small shows up as bytes left
    // over. The step total is reckoned again from kOps, so changing a step count there makes
    // previously encoded programs fail here.
    if (at != bytes.size() || decoded.TotalSteps() != static_cast<int>(get32(8))) return false;
    program = std::move(decoded);
    return true;
}

std::vector<std::uint8_t> EncodeProgramPart(const Program& part, std::uint32_t firstStep) {
    std::vector<std::uint8_t> bytes = EncodeProgram(part);
    // Version 2 keeps DecodeProgram from taking a part for a whole program.
    bytes[4] = 2;
    // Inserting the first step moves the stream from offset 16 to 20. The header's stream length
    // does not include these four bytes. begin() is fetched anew each time because an insert may
    // reallocate.
    for (int k = 0; k < 4; ++k) bytes.insert(bytes.begin() + 16 + k, static_cast<std::uint8_t>(firstStep >> (8 * k)));
    return bytes;
}

bool DecodeProgramPart(const std::vector<std::uint8_t>& bytes, Program& part, std::uint32_t& firstStep) {
    if (bytes.size() < 20 || bytes[4] != 2 || bytes[5] != 0) return false;
    // The part's header without its first step is a whole program's header.
    std::vector<std::uint8_t> whole(bytes.begin(), bytes.begin() + 16);
    // DecodeProgram accepts only version 1. It also checks the magic, which this method leaves to
    // it.
    whole[4] = 1;
    whole.insert(whole.end(), bytes.begin() + 20, bytes.end());
    Program decoded;
    if (!DecodeProgram(whole, decoded)) return false;
    firstStep = static_cast<std::uint32_t>(bytes[16]) | static_cast<std::uint32_t>(bytes[17]) << 8 |
                static_cast<std::uint32_t>(bytes[18]) << 16 | static_cast<std::uint32_t>(bytes[19]) << 24;
    part = std::move(decoded);
    return true;
}

std::vector<std::uint8_t> EncodeSfcProgram(const Program& program, const std::vector<std::uint8_t>& chart,
                                           std::uint32_t miconSize) {
    const auto code = EncodeProgram(program);
    std::vector<std::uint8_t> bytes = {'P', 'L', 'C', 'S', 1, 0, 0, 0};
    // The three sizes fill offsets 8, 12 and 16, which makes the header 20 bytes. The micro-code
    // size is only a number here; no bytes of that area follow.
    for (const std::uint32_t v :
         {static_cast<std::uint32_t>(code.size()), static_cast<std::uint32_t>(chart.size()), miconSize})
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    bytes.insert(bytes.end(), code.begin(), code.end());
    bytes.insert(bytes.end(), chart.begin(), chart.end());
    return bytes;
}

bool DecodeSfcProgram(const std::vector<std::uint8_t>& bytes, Program& program, std::vector<std::uint8_t>& chart,
                      std::uint32_t& miconSize) {
    if (bytes.size() < 20 || std::memcmp(bytes.data(), "PLCS\x01\x00\x00\x00", 8) != 0) return false;
    const auto get32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
    };
    const std::size_t code = get32(8), length = get32(12);
    // The first test keeps the subtraction in the second from wrapping. With 56 bytes and a
    // program of 26, the chart must be exactly 10.
    if (code > bytes.size() - 20 || bytes.size() - 20 - code != length) return false;
    Program decoded;
    if (!DecodeProgram(
            std::vector<std::uint8_t>(bytes.begin() + 20, bytes.begin() + 20 + static_cast<std::ptrdiff_t>(code)),
            decoded))
        return false;
    program = std::move(decoded);
    // The chart bytes are copied without looking inside them; only their length has been checked.
    chart.assign(bytes.begin() + 20 + static_cast<std::ptrdiff_t>(code), bytes.end());
    miconSize = get32(16);
    return true;
}

// With instructions of 1, 3 and 1 steps the starts are 0, 1 and 4: step 1 gives index 1, step 2
// gives -1, and step 5, just after the last, gives 3.
std::int64_t InstructionAtStep(const Program& program, std::int64_t step) {
    std::int64_t at = 0;
    for (std::size_t n = 0; n < program.instructions.size(); ++n) {
        if (at == step) return static_cast<std::int64_t>(n);
        if (at > step) return -1;
        at += Steps(program.instructions[n].op);
    }
    return at == step ? static_cast<std::int64_t>(program.instructions.size()) : -1;
}

bool PatchProgram(Program& program, std::uint32_t firstStep, std::uint32_t oldSteps, const Program& changed) {
    const std::int64_t from = InstructionAtStep(program, firstStep);
    // The sum is made in 64 bits so that a large first step plus oldSteps cannot wrap round to a
    // valid step.
    const std::int64_t to = InstructionAtStep(program, std::int64_t{firstStep} + oldSteps);
    // Both ends are checked before the list is touched, so a refused patch changes nothing.
    if (from < 0 || to < 0) return false;
    auto& list = program.instructions;
    list.erase(list.begin() + from, list.begin() + to);
    // The index `from` still marks the gap after the erase. The new code may take a different
    // number of steps, which shifts the start of everything behind it; with oldSteps 0 this is a
    // pure insertion. `changed` must not be `program` itself, since the erase has already altered
    // the list.
    list.insert(list.begin() + from, changed.instructions.begin(), changed.instructions.end());
    return true;
}

}  // namespace twr::plc
