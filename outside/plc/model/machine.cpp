/*
 * Interprets an instruction-list program over simulated device memory. The constructor sizes bits_
 * and words_ from the CPU type, and LoadProgram accepts only programs whose devices lie inside
 * them. Advance and StepClock both lead to Scan, which updates the clock devices and, in Run,
 * executes the program and then calls the observers. Program and block access share Set for
 * writes, which narrows values to the device's width and drops numbers out of range. SaveState and
 * LoadState carry the program and the L, R and ZR devices through a JSON file.
 */
#include "outside/plc/model/machine.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace twr::plc {

const char* PlcRunModeName(PlcRunMode state) {
    switch (state) {
    case PlcRunMode::Run: return "RUN";
    case PlcRunMode::Pause: return "PAUSE";
    default: return "STOP";
    }
}

// Each range's code must have a device kind, since that decides whether its storage goes into
// bits_ or words_.
PlcMachine::PlcMachine(const CpuType& type) : type_(type) {
    for (const auto& r : type_.ranges) {
        const DeviceKind* kind = FindDeviceKind(static_cast<int>(r.code));
        if (kind->bit)
            bits_[r.code].assign(r.count, 0);
        else
            words_[r.code].assign(r.count, 0);
    }
    inputImage_.assign(type_.Count(DeviceCode::X), 0);
    timerMs_.assign(type_.Count(DeviceCode::TN), 0);
    // The machine holds a runnable program from the start, and source_ the matching text, so
    // SaveState has something to write before any LoadProgram.
    program_.instructions.push_back({Op::END, {}});
    source_ = "END\n";
    // Comes last because it sizes edgeMemory_ from program_.
    PowerCycle();
}

void PlcMachine::SetState(PlcRunMode state) {
    state_ = state;
    // Only Y is cleared; timers, counters and all other devices keep their values. BitsOf is asked
    // first because Bits would add an empty entry for a type without Y.
    if (state == PlcRunMode::Stop)
        if (auto* y = BitsOf(DeviceCode::Y)) Bits(DeviceCode::Y).assign(y->size(), 0);
}

// Parses into a local program, so on failure the old program, its source and its edge memory stay
// in force. Device values and the run mode are not touched by a load.
bool PlcMachine::LoadProgram(const std::string& text, std::string& error) {
    Program parsed;
    if (!ParseProgram(text, parsed, error)) return false;
    // Every device the program names must lie in the type's table.
    for (std::size_t n = 0; n < parsed.instructions.size(); ++n)
        for (const auto& o : parsed.instructions[n].operands)
            if (!o.constant && (o.value < 0 || !InRange(o.code, static_cast<std::uint32_t>(o.value)))) {
                error = "instruction " + std::to_string(n + 1) + ": " + Mnemonic(parsed.instructions[n].op) +
                        " names a device outside the CPU type's range";
                return false;
            }
    program_ = std::move(parsed);
    source_ = text;
    // Edge memory goes by instruction index, so the old entries mean nothing for the new program.
    // With all entries 0, a PLS whose condition is already on fires in the first scan.
    edgeMemory_.assign(program_.instructions.size(), 0);
    return true;
}

// Indexing the map creates a missing entry, so callers check with BitsOf or count first.
std::vector<std::uint8_t>& PlcMachine::Bits(DeviceCode code) { return bits_[code]; }
const std::vector<std::uint8_t>* PlcMachine::BitsOf(DeviceCode code) const {
    const auto it = bits_.find(code);
    return it == bits_.end() ? nullptr : &it->second;
}
std::vector<std::int32_t>* PlcMachine::WordsOf(DeviceCode code) {
    const auto it = words_.find(code);
    return it == words_.end() ? nullptr : &it->second;
}
const std::vector<std::int32_t>* PlcMachine::WordsOf(DeviceCode code) const {
    const auto it = words_.find(code);
    return it == words_.end() ? nullptr : &it->second;
}

bool PlcMachine::InRange(DeviceCode code, std::uint32_t number, std::uint32_t count) const {
    // Adds in 64 bits: number 4294967295 with count 1 would wrap to 0 in 32 bits and pass as in
    // range.
    const std::uint64_t size = type_.Count(code);
    return count >= 1 && static_cast<std::uint64_t>(number) + count <= size;
}

// Three words span 48 bit devices, 3 word devices or 2 double-word devices; the last is rounded up
// because the third word touches the second device's low half.
std::uint32_t PlcMachine::DevicesSpanned(DeviceCode code, std::uint32_t words) {
    const int width = WidthClass(code);
    if (width == 1) return words * 16;
    if (width == 3) return (words + 1) / 2;
    return words;
}

// A number outside the table, or a kind the type lacks, reads as 0. X is answered from
// inputImage_, the same place Set writes it.
std::int64_t PlcMachine::Get(DeviceCode code, std::uint32_t number) const {
    if (code == DeviceCode::X && number < inputImage_.size()) return inputImage_[number];
    if (const auto* b = BitsOf(code)) return number < b->size() ? (*b)[number] : 0;
    if (const auto* w = WordsOf(code)) {
        if (number >= w->size()) return 0;
        const std::int32_t v = (*w)[number];
        // Slots hold sign-extended values but are returned unsigned: a stored -1 comes back as
        // 65535 from a word and 4294967295 from a double word. Source restores the sign for
        // arithmetic.
        return WidthClass(code) == 3 ? static_cast<std::int64_t>(static_cast<std::uint32_t>(v))
                                     : static_cast<std::int64_t>(static_cast<std::uint16_t>(v));
    }
    return 0;
}

// For bits any nonzero value becomes 1. X is handled first because it may have an entry in bits_
// too, and writes must reach the input image.
void PlcMachine::Set(DeviceCode code, std::uint32_t number, std::int64_t value) {
    if (code == DeviceCode::X) {
        if (number < inputImage_.size()) inputImage_[number] = value != 0;
        return;
    }
    if (bits_.count(code)) {
        auto& b = Bits(code);
        if (number < b.size()) b[number] = value != 0;
        return;
    }
    // A word keeps its low 16 bits, sign-extended: 40000 is stored as -25536 and 65536 as 0.
    if (auto* w = WordsOf(code); w && number < w->size())
        (*w)[number] = WidthClass(code) == 3 ? static_cast<std::int32_t>(value)
                                             : static_cast<std::int32_t>(static_cast<std::int16_t>(value));
}

// Always returns exactly `words` entries; those past the end of the device's table, or of a kind
// the type lacks, stay 0.
std::vector<std::uint16_t> PlcMachine::ReadWords(DeviceCode code, std::uint32_t number, std::uint32_t words) const {
    // The device's storage is found once per block: the monitoring clients read blocks cyclically.
    std::vector<std::uint16_t> out(words, 0);
    const int width = WidthClass(code);
    if (width == 1) {
        const std::vector<std::uint8_t>* bits = code == DeviceCode::X ? &inputImage_ : BitsOf(code);
        if (!bits) return out;
        for (std::uint32_t k = 0; k < words; ++k) {
            std::uint16_t w = 0;
            for (std::uint32_t bit = 0; bit < 16; ++bit) {
                const std::uint64_t n = static_cast<std::uint64_t>(number) + k * 16 + bit;
                if (n < bits->size() && (*bits)[n]) w |= static_cast<std::uint16_t>(1u << bit);
            }
            out[k] = w;
        }
        return out;
    }
    const std::vector<std::int32_t>* values = WordsOf(code);
    if (!values) return out;
    for (std::uint32_t k = 0; k < words; ++k) {
        // Two words share one 32-bit device: k = 0 and 1 read the first, k = 2 and 3 the next. A
        // value 0x12345678 gives 0x5678, then 0x1234.
        const std::uint64_t n = static_cast<std::uint64_t>(number) + (width == 3 ? k / 2 : k);
        if (n >= values->size()) break;
        const auto v = static_cast<std::uint32_t>((*values)[n]);
        out[k] = static_cast<std::uint16_t>(width == 3 && k % 2 ? v >> 16 : v);
    }
    return out;
}

void PlcMachine::WriteWords(DeviceCode code, std::uint32_t number, const std::vector<std::uint16_t>& values) {
    const int width = WidthClass(code);
    for (std::uint32_t k = 0; k < values.size(); ++k) {
        if (width == 1) {
            for (int bit = 0; bit < 16; ++bit) Set(code, number + k * 16 + bit, (values[k] >> bit) & 1);
        } else if (width == 3) {
            // Read, change one half, write back, so the other half survives. Writing the single
            // word 0x1234 over 0xAAAA5678 leaves 0xAAAA1234.
            auto v = static_cast<std::uint32_t>(Get(code, number + k / 2));
            v = k % 2 ? (v & 0xFFFFu) | static_cast<std::uint32_t>(values[k]) << 16 : (v & 0xFFFF0000u) | values[k];
            Set(code, number + k / 2, v);
        } else {
            Set(code, number + k, values[k]);
        }
    }
}

void PlcMachine::Clear(DeviceCode code) {
    if (code == DeviceCode::X) inputImage_.assign(inputImage_.size(), 0);
    if (bits_.count(code)) Bits(code).assign(Bits(code).size(), 0);
    if (auto* w = WordsOf(code)) w->assign(w->size(), 0);
    // The milliseconds behind TN must go too, or the next OUTT would add to the old time and bring
    // the value back.
    if (code == DeviceCode::TN) timerMs_.assign(timerMs_.size(), 0);
}

// With a scan time of 10, 25 ms run as scans of 10, 10 and 5. The loop ends because SetScanTimeMs
// keeps scanMs_ at 1 or more.
void PlcMachine::StepClock(std::uint32_t ms) {
    while (ms > 0) {
        const std::uint32_t step = ms < scanMs_ ? ms : scanMs_;
        Scan(step);
        ms -= step;
    }
}

// One scan whatever the elapsed time; with 0 ms the program still runs in Run, only no time is
// counted.
void PlcMachine::Advance(std::uint32_t elapsedMs) { Scan(elapsedMs); }

// The clock and these special devices advance in Stop and Pause as well. They are set before the
// program runs, so it sees the values of the current scan.
void PlcMachine::Scan(std::uint32_t elapsedMs) {
    clockMs_ += elapsedMs;
    Set(DeviceCode::SM, 400, 1);
    Set(DeviceCode::SM, 401, 0);
    // On at 1499 ms (remainder 499), off at 1500 ms (remainder 500).
    Set(DeviceCode::SM, 412, (clockMs_ % 1000) < 500);
    Set(DeviceCode::SD, 412, static_cast<std::int64_t>(clockMs_ / 1000));
    // Returning here also leaves SD520 at the time of the last scan that ran the program, and
    // observers are not called.
    if (state_ != PlcRunMode::Run) return;
    Set(DeviceCode::SD, 520, elapsedMs);
    // The input image becomes X for the whole scan.
    if (auto it = bits_.find(DeviceCode::X); it != bits_.end()) it->second = inputImage_;
    RunProgram(elapsedMs);
    for (const auto& observer : scanObservers_) observer();
}

// Gives operands their signed reading: a word holding 0xFFFF comes from Get as 65535 and is
// computed as -1. Bits give 0 or 1.
std::int32_t PlcMachine::Source(const Operand& o) const {
    if (o.constant) return o.value;
    const std::int64_t v = Get(o.code, static_cast<std::uint32_t>(o.value));
    // Words compute as signed 16-bit values, the 32-bit registers as signed 32-bit values.
    if (WidthClass(o.code) == 2) return static_cast<std::int16_t>(v);
    return static_cast<std::int32_t>(v);
}

// A constant as the target is ignored.
void PlcMachine::Destination(const Operand& o, std::int64_t value) {
    if (!o.constant) Set(o.code, static_cast<std::uint32_t>(o.value), value);
}

// acc is the condition built so far. Each LD or compare saves it on the stack and starts a new
// block, which ANB or ORB joins with the last saved one: LD a, LD b, ORB leaves a || b. Values
// saved at the start of earlier rungs stay lower in the stack until the scan ends, and are not
// reached while every ANB or ORB has its two blocks.
void PlcMachine::RunProgram(std::uint32_t elapsedMs) {
    if (edgeMemory_.size() != program_.instructions.size()) edgeMemory_.assign(program_.instructions.size(), 0);
    bool acc = false;
    std::vector<bool> stack;
    const auto bit = [&](const Operand& o) { return Get(o.code, static_cast<std::uint32_t>(o.value)) != 0; };
    const auto load = [&](bool v) {
        stack.push_back(acc);
        acc = v;
    };
    for (std::size_t n = 0; n < program_.instructions.size(); ++n) {
        const Instruction& i = program_.instructions[n];
        const auto& o = i.operands;
        switch (i.op) {
        case Op::LD: load(bit(o[0])); break;
        case Op::LDI: load(!bit(o[0])); break;
        case Op::AND: acc = acc && bit(o[0]); break;
        case Op::ANI: acc = acc && !bit(o[0]); break;
        case Op::OR: acc = acc || bit(o[0]); break;
        case Op::ORI: acc = acc || !bit(o[0]); break;
        case Op::ANB:
        case Op::ORB:
            if (!stack.empty()) {
                const bool before = stack.back();
                stack.pop_back();
                acc = i.op == Op::ANB ? before && acc : before || acc;
            }
            break;
        // Writes the condition both ways, so the device falls when acc does, whereas SET and RST
        // act only while acc is on and otherwise leave the device alone.
        case Op::OUT: Destination(o[0], acc); break;
        case Op::SET:
            if (acc) Destination(o[0], 1);
            break;
        case Op::RST:
            if (acc) {
                Destination(o[0], 0);
                // Resetting a timer or counter clears its contact and current value.
                const auto number = static_cast<std::uint32_t>(o[0].value);
                // Naming either the contact or the current value resets both.
                if (o[0].code == DeviceCode::TS || o[0].code == DeviceCode::TN) {
                    Set(DeviceCode::TS, number, 0);
                    Set(DeviceCode::TN, number, 0);
                    if (number < timerMs_.size()) timerMs_[number] = 0;
                } else if (o[0].code == DeviceCode::CS || o[0].code == DeviceCode::CN) {
                    // The coil CC is left as it is, so a coil that stays on through the reset is
                    // not counted again until it has gone off and on.
                    Set(DeviceCode::CS, number, 0);
                    Set(DeviceCode::CN, number, 0);
                }
            }
            break;
        case Op::PLS:
        case Op::PLF: {
            // The old condition is read before it is replaced. Over three scans a condition of
            // off, on, on gives a PLS output of 0, 1, 0; on, off, off gives a PLF output of 0, 1,
            // 0.
            const bool before = edgeMemory_[n] != 0;
            edgeMemory_[n] = acc;
            Destination(o[0], i.op == Op::PLS ? acc && !before : !acc && before);
            break;
        }
        case Op::MOV:
            if (acc) Destination(o[1], Source(o[0]));
            break;
        case Op::ADD:
            // The 64-bit sum cannot overflow; Set then cuts it to the target's width, so 32767 + 1
            // in a word device becomes -32768.
            if (acc) Destination(o[2], static_cast<std::int64_t>(Source(o[0])) + Source(o[1]));
            break;
        case Op::SUB:
            if (acc) Destination(o[2], static_cast<std::int64_t>(Source(o[0])) - Source(o[1]));
            break;
        // Acts in every scan while acc is on; a program that wants one step per event needs a
        // pulse as the condition.
        case Op::INC:
            if (acc) Destination(o[0], static_cast<std::int64_t>(Source(o[0])) + 1);
            break;
        case Op::DEC:
            if (acc) Destination(o[0], static_cast<std::int64_t>(Source(o[0])) - 1);
            break;
        case Op::LDEQ: load(Source(o[0]) == Source(o[1])); break;
        // Compares signed values, so a word holding 0xFFFF counts as less than 0.
        case Op::LDLT: load(Source(o[0]) < Source(o[1])); break;
        case Op::LDGT: load(Source(o[0]) > Source(o[1])); break;
        // Time is kept in ms while TN and the set value count 100 ms units, so remainders carry
        // over between scans: with 30 ms scans TN is still 0 after three (90 ms) and 1 after four
        // (120 ms).
        case Op::OUTT: {
            const auto t = static_cast<std::uint32_t>(o[0].value);
            const std::int32_t setValue = o[1].value;
            Set(DeviceCode::TC, t, acc);
            if (t >= timerMs_.size()) break;
            // A coil that goes off loses all its time at once; the timer does not resume where it
            // stopped.
            if (!acc) {
                timerMs_[t] = 0;
                Set(DeviceCode::TN, t, 0);
                Set(DeviceCode::TS, t, 0);
                break;
            }
            const std::uint64_t limit = static_cast<std::uint64_t>(setValue) * 100;
            std::uint64_t ms = static_cast<std::uint64_t>(timerMs_[t]) + elapsedMs;
            // Holding the time at the limit keeps TN at the set value however long the coil stays
            // on.
            if (ms > limit) ms = limit;
            timerMs_[t] = static_cast<std::uint32_t>(ms);
            Set(DeviceCode::TN, t, static_cast<std::int64_t>(ms / 100));
            // TS turns on in the scan in which TN reaches the set value; with a set value of 0
            // that is the first scan with the coil on.
            Set(DeviceCode::TS, t, static_cast<std::int64_t>(ms / 100) >= setValue);
            break;
        }
        case Op::OUTC: {
            const auto c = static_cast<std::uint32_t>(o[0].value);
            // Must be read before CC is overwritten, since the old coil state is what shows a
            // rising edge.
            const bool before = Get(DeviceCode::CC, c) != 0;
            Set(DeviceCode::CC, c, acc);
            if (acc && !before) {
                const std::int64_t current = Get(DeviceCode::CN, c);
                // The count stops at the set value: with 3, a fourth edge changes nothing.
                if (current < o[1].value) Set(DeviceCode::CN, c, current + 1);
            }
            // Evaluated in every scan, also with the coil off, so a reached counter keeps its
            // contact on until RST clears the count.
            Set(DeviceCode::CS, c, Get(DeviceCode::CN, c) >= o[1].value);
            break;
        }
        // Ends the scan's program; instructions after it are not executed and their edge memory
        // does not change.
        case Op::END: return;
        }
    }
}

// state_ is not changed, so a machine in Run goes on running with the next scan. timerMs_ and
// edgeMemory_ are cleared with the devices, so neither old timer time nor old edges carry over.
void PlcMachine::PowerCycle() {
    for (auto& [code, b] : bits_)
        if (code != DeviceCode::L) b.assign(b.size(), 0);
    for (auto& [code, w] : words_)
        if (code != DeviceCode::R && code != DeviceCode::ZR) w.assign(w.size(), 0);
    inputImage_.assign(inputImage_.size(), 0);
    timerMs_.assign(timerMs_.size(), 0);
    edgeMemory_.assign(program_.instructions.size(), 0);
    clockMs_ = 0;
}

bool PlcMachine::SaveState(const std::string& path, std::string& error, const nlohmann::json* more) const {
    nlohmann::json doc;
    // Copied first so that the machine's own members win if `more` uses one of their names.
    if (more)
        for (const auto& [key, value] : more->items()) doc[key] = value;
    doc["cpuType"] = type_.type;
    doc["program"] = source_;
    // Leaves out zeros to keep the file small; the keys are device numbers in decimal. LoadState
    // sets only the numbers it finds, so a device not listed keeps the value it has at that
    // moment.
    const auto keep = [&](DeviceCode code, const char* name) {
        nlohmann::json values = nlohmann::json::object();
        if (const auto* b = BitsOf(code))
            for (std::size_t n = 0; n < b->size(); ++n)
                if ((*b)[n]) values[std::to_string(n)] = 1;
        if (const auto* w = WordsOf(code))
            for (std::size_t n = 0; n < w->size(); ++n)
                if ((*w)[n]) values[std::to_string(n)] = (*w)[n];
        doc[name] = values;
    };
    keep(DeviceCode::L, "L");
    keep(DeviceCode::R, "R");
    keep(DeviceCode::ZR, "ZR");
    // Writes beside the target and renames afterwards, so a failed write leaves the previous state
    // file whole.
    const std::string temp = path + ".new";
    {
        // The inner block closes the stream before the rename, which Windows can refuse while the
        // file is open.
        std::ofstream out(temp, std::ios::trunc);
        out << doc.dump(1) << "\n";
        // Catches a failed open as well, because the stream's error state lasts through the output
        // above.
        if (!out.flush()) {
            error = "cannot write " + temp;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        error = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

namespace {

// A device number of the state file: whole decimal digits, within 32 bits.
bool StateDeviceNumber(const std::string& key, std::uint32_t& number) {
    // The limit of 10 digits keeps stoull from throwing on overflow. Leading zeros pass, so "007"
    // is device 7.
    if (key.empty() || key.size() > 10 || key.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::uint64_t n = std::stoull(key);
    // Ten digits can still exceed 32 bits: 4294967295 is accepted, 4294967296 is not.
    if (n > std::numeric_limits<std::uint32_t>::max()) return false;
    number = static_cast<std::uint32_t>(n);
    return true;
}

// A device value of the state file: an integer (no real, no truth value) that the device holds,
// a bit 0 or 1, a word or a double word in either of its readings (signed or not).
bool StateDeviceValue(const nlohmann::json& value, int widthClass, std::int64_t& out) {
    // Must be tested before is_number_integer, which is also true for unsigned numbers; a value
    // above the signed 64-bit maximum would then turn negative instead of being refused.
    if (value.is_number_unsigned()) {
        const std::uint64_t u = value.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return false;
        out = static_cast<std::int64_t>(u);
    } else if (value.is_number_integer()) {
        out = value.get<std::int64_t>();
    } else {
        return false;
    }
    switch (widthClass) {
    case 1: return out == 0 || out == 1;
    // Takes -32768 to 65535, so -1 and 65535 both pass, and Set stores both as -1.
    case 2: return out >= std::numeric_limits<std::int16_t>::min() && out <= std::numeric_limits<std::uint16_t>::max();
    case 3: return out >= std::numeric_limits<std::int32_t>::min() && out <= std::numeric_limits<std::uint32_t>::max();
    default: return false;
    }
}

}  // namespace

bool PlcMachine::LoadState(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) return true;  // a first start
    try {
        // Everything is checked before anything is taken: a refused file leaves the machine
        // (its program, its devices) as it was.
        const auto doc = nlohmann::json::parse(in);
        if (!doc.is_object()) {
            error = path + ": no state file";
            return false;
        }
        const auto& cpuType = doc.at("cpuType");
        // A missing cpuType makes at() throw, which the catch below turns into an error text.
        if (!cpuType.is_number_unsigned() || cpuType.get<std::uint64_t>() != type_.type) {
            error = path + ": the state of another CPU type";
            return false;
        }
        struct Value {
            DeviceCode code;
            std::uint32_t number;
            std::int64_t value;
        };
        // Values are collected here and written only after the whole file has passed.
        std::vector<Value> values;
        for (const auto* name : {"L", "R", "ZR"}) {
            const DeviceKind* kind = FindDeviceKind(std::string(name));
            // A kind missing from the file is no error; its devices stay as they are.
            if (!doc.contains(name)) continue;
            const auto& devices = doc.at(name);
            if (!devices.is_object()) {
                error = path + ": the " + name + " devices are no list of numbers and values";
                return false;
            }
            for (const auto& [key, value] : devices.items()) {
                Value v{kind->code, 0, 0};
                if (!StateDeviceNumber(key, v.number) || !InRange(kind->code, v.number)) {
                    error = path + ": " + name + " \"" + key + "\" is no device of the CPU type";
                    return false;
                }
                if (!StateDeviceValue(value, kind->widthClass, v.value)) {
                    error = path + ": " + name + key + " holds " + value.dump() + ", no value of the device";
                    return false;
                }
                values.push_back(v);
            }
        }
        // The last step that can refuse the file, and it changes nothing when it does. Moving it
        // above the device checks would let a bad value leave the new program loaded.
        if (!LoadProgram(doc.at("program").get<std::string>(), error)) {
            error = path + ": " + error;
            return false;
        }
        // Number and value were checked against the type above, so Set neither drops nor alters
        // the meaning of any of them.
        for (const Value& v : values) Set(v.code, v.number, v.value);
    } catch (const std::exception& e) {
        // Broken JSON, missing members and members of the wrong type end here, before any device
        // has been written.
        error = path + ": " + e.what();
        return false;
    }
    return true;
}

}  // namespace twr::plc
