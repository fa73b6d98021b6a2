// The compiler: ChangeInit prepares the state of a project, a compile session compiles units of
// instruction-list text into the model's instruction stream, Link joins units into a program in the
// common program layout with END at its end; the state (units and linked programs) is saved and
// loaded as a file. Labels: a line holding only "NAME:" marks the step of the next instruction.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "outside/plc/abi/plc_compiler_records.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/model/common_layout.h"
#include "outside/plc/model/cpu_types.h"
#include "outside/plc/plccompiler/compiler.h"
#include "outside/plc/plccompiler/plccompiler.h"
#include "platform/com/com.h"

// Keeps a table of compiler instances behind numeric handles and carries out the exported calls on
// them. The usual path is ObjectNew, ChangeInit, CompileStart, Compile once per unit, then Link,
// after which the query calls read the linked programs. Units, programs and the last progress list
// live in the instance, so each call builds on what earlier ones stored and answers an order code
// when its step has not been reached. Each call looks its instance up and holds that instance's
// lock until it returns. Texts and arrays handed to the caller are allocated with CoTaskMemAlloc.
#define PLC_COMPILER_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_compiler_entries.def"
#undef PLC_COMPILER_ENTRY

namespace twr::plc::compiler {

namespace {

namespace fs = std::filesystem;

// Both ChangeInit and Commit join this name to the project folder, so what Commit writes is what
// the next ChangeInit of that folder loads.
constexpr const char* kStateFile = "compiler.tcs";
// LoadState refuses a file whose format text differs from this or whose version is not 1, so a
// change to either makes existing state files unreadable.
constexpr const char* kStateFormat = "twr-plc-compiler-state";
// The limit is inclusive: Compile accepts a source of exactly 1048576 bytes and refuses one byte
// more.
constexpr std::size_t kMaxSource = 1 << 20;

// Guards the table and lastHandle only. The content of an instance is guarded by its own lock, so
// a long compile on one handle does not hold up calls on others.
std::mutex instancesLock;
std::map<std::uint32_t, std::shared_ptr<Instance>> instances;
std::uint32_t lastHandle = 0;

// The entries receive their pointers as plain words. A zero word becomes a null pointer, which
// callers test before they use the result.
template <typename T>
T* CompilerPointer(PLC_X word) {
    return reinterpret_cast<T*>(word);
}

// Carriage return counts as blank because lines are split at the newline alone, so text with CR LF
// endings still has a CR on each line. A line of blanks only gives an empty string.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// The label a line holds alone ("NAME:"), or "".
std::string LabelOf(std::string line) {
    // The comment goes first, so "  START: ; entry" is cut to "  START: " and then trimmed to
    // "START:", which gives the label "START".
    if (const auto semi = line.find(';'); semi != std::string::npos) line.erase(semi);
    line = Trim(line);
    // At least one character must stand before the colon, so the line[0] test below never meets an
    // empty string.
    if (line.size() < 2 || line.back() != ':') return {};
    line.pop_back();
    if (!std::isalpha(static_cast<unsigned char>(line[0]))) return {};
    // Letters, digits and underscore only. No label can therefore hold a dot, which
    // GetSystemAddress relies on when it splits "<unit>.<label>" at the last dot.
    for (char c : line)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return {};
    return line;
}

// Compiles a unit's source: the code without END, its labels, or the error with its line.
bool CompileUnit(const std::string& name, const std::string& source, const CpuType& cpu, Unit& unit, Progress& error) {
    // The fields common to every source error are filled in up front: severity 1, the source code
    // and the unit name. The lambda `fail` below adds the line, message, text and step once a
    // fault is found.
    error = Progress{1, PLC_COMPILER_SOURCE, 0, name, -1, "", "", ""};
    std::vector<std::string> lines;
    {
        std::istringstream in(source);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // The result is built in a local unit and moved out only at the end, so a failed compile
    // leaves the caller's `unit` as it was.
    Unit u;
    u.name = name;
    u.source = source;
    std::int32_t step = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const auto fail = [&](const std::string& why) {
            error.line = static_cast<std::int32_t>(k + 1);
            error.message = "line " + std::to_string(k + 1) + ": " + why;
            error.sourceLine = lines[k];
            error.step = step;
            return false;
        };
        // Labels are taken out before the line reaches the instruction parser and use up no step.
        // Two labels in a row mark the same step, and one at the end of the unit gets the unit's
        // total step count.
        if (const std::string label = LabelOf(lines[k]); !label.empty()) {
            // emplace does not replace an existing key, so a failed insertion means the label was
            // already defined in this unit.
            if (!u.labels.emplace(label, step).second) return fail("label " + label + " defined twice");
            continue;
        }
        // Each line is parsed as a program of its own, which ties every error to its source line.
        Program one;
        std::string why;
        // The parser's message is cut after its first colon and the character that follows,
        // because `fail` puts the line number within the whole source in front.
        if (!ParseProgram(lines[k], one, why)) return fail(why.substr(why.find(':') + 2));
        std::string code = lines[k].substr(0, lines[k].find(';'));
        // This must come before front() below, since an empty or comment line yields no
        // instruction to look at.
        if (Trim(code).empty()) continue;  // an empty or comment line
        const Instruction& instruction = one.instructions.front();
        if (instruction.op == Op::END) {
            // END ends the unit; only comments and empty lines may follow it.
            for (std::size_t rest = k + 1; rest < lines.size(); ++rest) {
                // A label after END also counts as content here, because the test is only whether
                // anything but blanks is left without the comment.
                if (!Trim(lines[rest].substr(0, lines[rest].find(';'))).empty()) {
                    k = rest;
                    return fail("an instruction after END");
                }
            }
            // END itself is not stored in the unit. LinkUnits appends a single END after all
            // units, so a stored one would end up in the middle of a linked program.
            break;
        }
        // Constants name no device and are skipped. The cast to unsigned turns a negative number
        // into a very large one, so a single comparison refuses both ends of the range. With a
        // count of 100, numbers 0 to 99 pass.
        for (const auto& operand : instruction.operands)
            if (!operand.constant && static_cast<std::uint32_t>(operand.value) >= cpu.Count(operand.code))
                return fail(DeviceText({operand.code, static_cast<std::uint32_t>(operand.value)}) +
                            " outside the CPU type's range");
        u.code.instructions.push_back(instruction);
        // `step` is the position of the next instruction, in steps and not in instructions. If the
        // first two instructions take 1 and 3 steps, a label after them gets step 4.
        step += Steps(instruction.op);
    }
    unit = std::move(u);
    return true;
}

// Links the units in order and END into one program named after the first unit: 0, or the code of
// the first fault (a unit not compiled, a program longer than the PLC's program layout holds).
std::int32_t LinkUnits(Instance& in, const std::vector<std::string>& names, Linked& linked,
                       std::vector<Progress>& progress) {
    // Each name adds one entry to `firstSteps`, while `units` receives only the names that were
    // found. The two lists match index by index only when the link succeeds, and callers store the
    // program only then.
    Linked l;
    l.name = names.front();
    bool ok = true;
    std::int32_t step = 0;
    for (const auto& name : names) {
        const auto it = in.units.find(name);
        if (it == in.units.end()) {
            progress.push_back({1, PLC_COMPILER_NOT_COMPILED, 0, name, -1, name + ": not compiled", l.name, ""});
            // -1 marks the missing unit for Link, which turns it into a per-unit result. The loop
            // goes on, so one call reports all missing units.
            l.firstSteps.push_back(-1);
            ok = false;
            continue;
        }
        l.units.push_back(name);
        l.firstSteps.push_back(step);
        // The instructions are copied. Compiling the unit again later does not change a program
        // already linked; that takes another Link.
        for (const auto& i : it->second.code.instructions) l.program.instructions.push_back(i);
        // The next unit starts where this one ends. Units of 10 and 25 steps start at 0 and 10,
        // and END follows at step 35.
        step += it->second.code.TotalSteps();
    }
    l.program.instructions.push_back(Instruction{Op::END, {}});
    std::int32_t code = ok ? 0 : PLC_COMPILER_NOT_COMPILED;
    // The size already includes the appended END, so the units together may hold at most
    // kMaxProgramInstructions - 1 instructions.
    if (ok && l.program.instructions.size() > kMaxProgramInstructions) {
        // The PLC's program layout counts its instructions in 16 bits.
        code = PLC_COMPILER_CAPACITY;
        progress.push_back({1, code, 0, "", -1,
                            l.name + ": " + std::to_string(l.program.instructions.size()) +
                                " instructions, more than a PLC program holds (" +
                                std::to_string(kMaxProgramInstructions) + ")",
                            l.name, ""});
    } else if (ok) {
        progress.push_back({0, 0, 0, "", l.program.TotalSteps(),
                            l.name + ": linked, " + std::to_string(l.program.TotalSteps()) + " steps", l.name, ""});
    }
    linked = std::move(l);
    return code;
}

// An unknown type and an exception during the lookup both give null, which callers turn into a
// result code of their own.
const CpuType* ModelCpu(std::uint32_t type) {
    try {
        return FindCpuType(DefaultCpuTypes(), type);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// The state as a file: the CPU type, the units' sources and the linked programs' unit lists.
std::string StateText(const Instance& in) {
    nlohmann::json doc;
    doc["format"] = kStateFormat;
    doc["version"] = 1;
    doc["cpuType"] = in.cpuType;
    doc["units"] = nlohmann::json::array();
    // Only the source is saved. Code, labels and steps are worked out again by LoadState, so the
    // file needs no form for compiled instructions.
    for (const auto& [name, unit] : in.units) doc["units"].push_back({{"name", name}, {"source", unit.source}});
    doc["programs"] = nlohmann::json::array();
    for (const auto& [name, program] : in.programs)
        doc["programs"].push_back({{"name", name}, {"units", program.units}});
    return doc.dump(1);
}

// Reads a state file into `in` (whole or not at all): the units compiled again, the programs linked.
std::int32_t LoadState(Instance& in, const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return PLC_COMPILER_STATE_FILE;
    // The JSON library throws on malformed text, a missing key or a value of the wrong type. The
    // catch below turns all of these into the state file code.
    try {
        const auto doc = nlohmann::json::parse(file);
        if (doc.at("format").get<std::string>() != kStateFormat || doc.at("version").get<int>() != 1)
            return PLC_COMPILER_STATE_FILE;
        // Everything is gathered in a separate instance, so any return before the end leaves `in`
        // with its present units and programs.
        Instance loaded;
        loaded.cpuType = doc.at("cpuType").get<std::uint32_t>();
        const CpuType* cpu = ModelCpu(loaded.cpuType);
        // The saved CPU type must be the one already set in `in`, because the device ranges of its
        // units were checked against that type.
        if (!cpu || loaded.cpuType != in.cpuType) return PLC_COMPILER_STATE_FILE;
        for (const auto& u : doc.at("units")) {
            Unit unit;
            Progress error;
            const std::string name = u.at("name").get<std::string>();
            if (name.empty() || !CompileUnit(name, u.at("source").get<std::string>(), *cpu, unit, error))
                return PLC_COMPILER_STATE_FILE;
            loaded.units[name] = std::move(unit);
        }
        // Programs come after all units, since LinkUnits looks the names up in loaded.units.
        for (const auto& p : doc.at("programs")) {
            const auto names = p.at("units").get<std::vector<std::string>>();
            std::vector<Progress> progress;
            Linked linked;
            // A linked program takes the name of its first unit, so a saved name that differs
            // marks the file as inconsistent. An empty list is refused before LinkUnits, which
            // reads names.front().
            if (names.empty() || LinkUnits(loaded, names, linked, progress) != 0 ||
                linked.name != p.at("name").get<std::string>())
                return PLC_COMPILER_STATE_FILE;
            loaded.programs[linked.name] = std::move(linked);
        }
        in.units = std::move(loaded.units);
        in.programs = std::move(loaded.programs);
        return 0;
    } catch (const std::exception&) {
        return PLC_COMPILER_STATE_FILE;
    }
}

std::int32_t SaveState(const Instance& in, const fs::path& path) {
    const std::string text = StateText(in);
    // The text goes to a file beside the target that is then renamed over it. If writing fails,
    // the previous state file is still whole.
    const fs::path temporary = path.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return PLC_COMPILER_STATE_FILE;
        out << text;
        // Flushing here brings out write errors that buffering would hide until the stream is
        // closed. The block then closes the stream before the rename.
        if (!out.flush()) return PLC_COMPILER_STATE_FILE;
    }
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return PLC_COMPILER_STATE_FILE;
    }
    return 0;
}

// Also used on a half-filled array, so it relies on the array having been zeroed: a detail that
// was never allocated is null and is not followed.
void FreeProgress(PlcProgressEntry* entries, std::size_t n) {
    if (!entries) return;
    for (std::size_t k = 0; k < n; ++k) {
        CoTaskMemFree(entries[k].unitName);
        CoTaskMemFree(entries[k].message);
        CoTaskMemFree(entries[k].programName);
        if (entries[k].detail) CoTaskMemFree(entries[k].detail->text);
        CoTaskMemFree(entries[k].detail);
    }
    CoTaskMemFree(entries);
}

// The progress entries in task memory; false when out of memory (nothing handed out).
bool HandOutProgress(const std::vector<Progress>& progress, PLC_IP count, PlcProgressEntry** entries) {
    *count = 0;
    *entries = nullptr;
    if (progress.empty()) return true;
    auto* out = static_cast<PlcProgressEntry*>(CoTaskMemAlloc(progress.size() * sizeof(PlcProgressEntry)));
    if (!out) return false;
    // Pointers that are never reached stay null, which lets FreeProgress walk the whole array
    // after a failure at any entry.
    std::memset(out, 0, progress.size() * sizeof(PlcProgressEntry));
    bool ok = true;
    for (std::size_t k = 0; k < progress.size(); ++k) {
        const Progress& p = progress[k];
        PlcProgressEntry& e = out[k];
        e.severity = p.severity;
        e.result = p.result;
        e.line = p.line;
        e.step = p.step;
        e.unitName = TaskText(p.unit);
        e.message = TaskText(p.message);
        // A failure is only remembered here and the loop runs on. The clean-up after the loop
        // covers all entries at once.
        ok = ok && e.unitName && e.message;
        if (!p.program.empty()) ok = ok && (e.programName = TaskText(p.program));
        if (p.line > 0) {
            e.detail = static_cast<PlcProgressDetail*>(CoTaskMemAlloc(sizeof(PlcProgressDetail)));
            ok = ok && e.detail;
            if (e.detail) {
                e.detail->text = TaskText(p.sourceLine);
                e.detail->length = static_cast<std::int32_t>(p.sourceLine.size());
                ok = ok && e.detail->text;
            }
        }
    }
    if (!ok) {
        FreeProgress(out, progress.size());
        return false;
    }
    *count = static_cast<std::int32_t>(progress.size());
    *entries = out;
    return true;
}

// The names of an entry's text array; false when the count or a text is invalid.
bool Names(PLC_X countWord, PLC_X namesWord, std::vector<std::string>& names) {
    const auto count = static_cast<std::int32_t>(countWord);
    const auto* texts = CompilerPointer<const char* const>(namesWord);
    if (count <= 0 || !texts) return false;
    for (std::int32_t k = 0; k < count; ++k) {
        // Null and empty names both fail the whole call. Names read before the bad one stay in
        // `names`, so callers must return without using it.
        if (!texts[k] || !*texts[k]) return false;
        names.emplace_back(texts[k]);
    }
    return true;
}

// Expects a parameter called `handle`. `in` is declared before the guard, so the guard is
// destroyed first and the mutex is unlocked before the last reference to its instance can go away.
#define COMPILER_INSTANCE()                \
    const auto in = Find(handle);          \
    if (!in) return PLC_COMPILER_ARGUMENT; \
    std::lock_guard<std::mutex> instanceGuard(in->lock)

}  // namespace

// Hands out a shared reference and releases the table lock on return. A caller can therefore go on
// using the instance after another thread has deleted its handle.
std::shared_ptr<Instance> Find(PLC_H handle) {
    std::lock_guard<std::mutex> g(instancesLock);
    const auto it = instances.find(handle);
    return it == instances.end() ? nullptr : it->second;
}

// Copies the terminating zero too, so an empty text still gives a one-byte allocation, and null
// means only that memory ran out.
char* TaskText(const std::string& text) {
    auto* p = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
    if (p) std::memcpy(p, text.c_str(), text.size() + 1);
    return p;
}

// Null stands for empty input as well as for a failed allocation. Callers that allow empty data
// have to check the size to tell them apart.
std::uint8_t* TaskBytes(const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) return nullptr;
    auto* p = static_cast<std::uint8_t*>(CoTaskMemAlloc(bytes.size()));
    if (p) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

}  // namespace twr::plc::compiler

using namespace twr::plc;
using namespace twr::plc::compiler;

extern "C" __attribute__((visibility("default"))) int32_t ObjectNew(PLC_S folder) {
    auto in = std::make_shared<Instance>();
    in->folder = folder ? folder : "";
    std::lock_guard<std::mutex> g(instancesLock);
    // Zero is never handed out, and numbers still in use are passed over once the counter wraps
    // round.
    do ++lastHandle;
    while (lastHandle == 0 || instances.count(lastHandle));
    instances[lastHandle] = std::move(in);
    return static_cast<int32_t>(lastHandle);
}

extern "C" __attribute__((visibility("default"))) int32_t ObjectDelete(PLC_H handle) {
    std::lock_guard<std::mutex> g(instancesLock);
    // Only the table's reference is dropped. A call already running on this handle keeps the
    // instance alive until it returns. Deleting an unknown handle gives the argument code.
    return instances.erase(handle) ? 0 : PLC_COMPILER_ARGUMENT;
}

int32_t ChangeInit(PLC_H handle, PLC_S projectFolder, PLC_I cpuType, PLC_I reserved) {
    COMPILER_INSTANCE();
    (void)reserved;
    // Cleared before any check, so every failure below, including a state file that does not load,
    // leaves the instance uninitialised and later calls answer with the order code.
    in->initialised = false;
    in->session = false;
    if (!projectFolder) return PLC_COMPILER_ARGUMENT;
    if (!ModelCpu(static_cast<std::uint32_t>(cpuType))) return PLC_COMPILER_CPU_TYPE;
    std::string folder;
    // An empty text means a project without a folder: no state is loaded and Commit is refused. A
    // null pointer is an argument error.
    if (*projectFolder) {
        std::error_code ec;
        // The absolute path is stored, so a later change of the working directory does not move
        // where Commit writes.
        const fs::path path = fs::weakly_canonical(fs::absolute(projectFolder, ec), ec);
        if (ec || !fs::is_directory(path, ec)) return PLC_COMPILER_ARGUMENT;
        folder = path.string();
    }
    // Must be set before LoadState runs, because that compares the file's CPU type with this one.
    in->cpuType = static_cast<std::uint32_t>(cpuType);
    in->projectFolder = folder;
    in->units.clear();
    in->programs.clear();
    in->progress.clear();
    // The project's state, when it has one.
    if (!folder.empty() && fs::exists(fs::path(folder) / kStateFile))
        if (const auto code = LoadState(*in, fs::path(folder) / kStateFile)) return code;
    in->initialised = true;
    return 0;
}

int32_t CompileStart(PLC_H handle, PLC_I mode, PlcCompileRecord settings, PLC_P array, PLC_I last) {
    COMPILER_INSTANCE();
    (void)mode, (void)settings, (void)array, (void)last;  // the model's compile has no settings
    in->session = false;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    // Starting again while a session is open simply begins a new one. Units compiled earlier stay
    // and can still be linked.
    in->session = true;
    in->progress.clear();
    in->lastCodeSize = 0;
    return 0;
}

// Compile(unit number, unit record, value, flag byte, size out, code out): the unit's code in the
// model's instruction stream, handed out in task memory.
int32_t Compile(PLC_H handle, PLC_X number, PLC_X unitWord, PLC_X value, PLC_X flag, PLC_X sizeWord, PLC_X codeWord) {
    COMPILER_INSTANCE();
    (void)number, (void)value, (void)flag;
    const auto* unit = CompilerPointer<const PlcCompileUnit>(unitWord);
    auto* size = CompilerPointer<std::int32_t>(sizeWord);
    auto* code = CompilerPointer<std::uint8_t*>(codeWord);
    if (!unit || !size || !code) return PLC_COMPILER_ARGUMENT;
    *size = 0;
    *code = nullptr;
    if (!in->session) return PLC_COMPILER_ORDER;
    if (!unit->unitName || !*unit->unitName || unit->sourceSize < 0 ||
        static_cast<std::size_t>(unit->sourceSize) > kMaxSource || (unit->sourceSize > 0 && !unit->source))
        return PLC_COMPILER_ARGUMENT;
    if (unit->language != PLC_COMPILER_LANGUAGE_IL) return PLC_COMPILER_LANGUAGE;
    // Built from pointer and size, so the source needs no terminating zero.
    const std::string source(reinterpret_cast<const char*>(unit->source), static_cast<std::size_t>(unit->sourceSize));
    const CpuType* cpu = ModelCpu(in->cpuType);
    if (!cpu) return PLC_COMPILER_CPU_TYPE;
    Unit compiled;
    Progress error;
    // The progress list describes one call only. Calls refused by the checks above leave the
    // previous list in place.
    in->progress.clear();
    if (!CompileUnit(unit->unitName, source, *cpu, compiled, error)) {
        in->units.erase(unit->unitName);  // its older code is not what the source says now
        in->progress.push_back(error);
        return PLC_COMPILER_SOURCE;
    }
    const auto stream = EncodeStream(compiled.code);
    auto* bytes = TaskBytes(stream);
    // An empty unit gives an empty stream and a null pointer, which is a success. Null is a memory
    // failure only when there were bytes to copy, and the unit is then not stored.
    if (!stream.empty() && !bytes) return PLC_COMPILER_MEMORY;
    in->progress.push_back({0, 0, 0, compiled.name, compiled.code.TotalSteps(),
                            compiled.name + ": compiled, " + std::to_string(compiled.code.TotalSteps()) + " steps", "",
                            ""});
    // Kept for GetCompilePCodeSize. It changes only when a compile succeeds or a new session
    // starts.
    in->lastCodeSize = static_cast<std::int32_t>(stream.size());
    in->units[compiled.name] = std::move(compiled);
    *size = static_cast<std::int32_t>(stream.size());
    *code = bytes;
    return 0;
}

int32_t GetCompilePCodeSize(PLC_H handle, PLC_X sizeWord) {
    COMPILER_INSTANCE();
    auto* size = CompilerPointer<std::int32_t>(sizeWord);
    if (!size) return PLC_COMPILER_ARGUMENT;
    if (!in->session) return PLC_COMPILER_ORDER;
    *size = in->lastCodeSize;
    return 0;
}

int32_t CompileEnd(PLC_H handle) {
    COMPILER_INSTANCE();
    if (!in->session) return PLC_COMPILER_ORDER;
    // The compiled units stay in the instance. Link needs no open session, but GetSystemAddress
    // and GetCompilePCodeSize do.
    in->session = false;
    return 0;
}

// Link(count, unit names, value, result count out, link results out).
int32_t Link(PLC_H handle, PLC_X countWord, PLC_X namesWord, PLC_X value, PLC_X resultCountWord, PLC_X resultsWord) {
    COMPILER_INSTANCE();
    (void)value;
    auto* resultCount = CompilerPointer<std::int32_t>(resultCountWord);
    auto* results = CompilerPointer<PlcLinkResult*>(resultsWord);
    if (!resultCount || !results) return PLC_COMPILER_ARGUMENT;
    *resultCount = 0;
    *results = nullptr;
    std::vector<std::string> names;
    if (!Names(countWord, namesWord, names)) return PLC_COMPILER_ARGUMENT;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    in->progress.clear();
    Linked linked;
    const std::int32_t linkCode = LinkUnits(*in, names, linked, in->progress);
    auto* out = static_cast<PlcLinkResult*>(CoTaskMemAlloc(names.size() * sizeof(PlcLinkResult)));
    if (!out) return PLC_COMPILER_MEMORY;
    for (std::size_t k = 0; k < names.size(); ++k) {
        out[k].result = linked.firstSteps[k] < 0 ? PLC_COMPILER_NOT_COMPILED : 0;
        out[k].firstStep = linked.firstSteps[k];
        out[k].unitName = TaskText(names[k]);
        if (!out[k].unitName) {
            // The array was not zeroed, so only the names before k hold valid pointers to free.
            for (std::size_t j = 0; j < k; ++j) CoTaskMemFree(out[j].unitName);
            CoTaskMemFree(out);
            return PLC_COMPILER_MEMORY;
        }
    }
    *resultCount = static_cast<std::int32_t>(names.size());
    *results = out;
    // The per-unit results are already handed out here, so the caller receives and owns them even
    // when the link failed. A failed link leaves an earlier program of the same name in place.
    if (linkCode) return linkCode;
    // std::move is only a cast, so linked.name is still intact when it is used as the key.
    in->programs[linked.name] = std::move(linked);
    return 0;
}

int32_t GetProgress(PLC_H handle, PLC_I selector, PLC_IP count, PLC_P entries) {
    COMPILER_INSTANCE();
    (void)selector;
    if (!count || !entries) return PLC_COMPILER_ARGUMENT;
    // Reading does not clear the list, so repeated calls give fresh copies of the same entries.
    return HandOutProgress(in->progress, count, static_cast<PlcProgressEntry**>(entries)) ? 0 : PLC_COMPILER_MEMORY;
}

// GetPCode(count, program names, entry count out, P-code entries out, progress count out, progress out).
int32_t GetPCode(PLC_H handle, PLC_X countWord, PLC_X namesWord, PLC_X entryCountWord, PLC_X entriesWord,
                 PLC_X progressCountWord, PLC_X progressWord) {
    COMPILER_INSTANCE();
    auto* entryCount = CompilerPointer<std::int32_t>(entryCountWord);
    auto* entries = CompilerPointer<PlcPCodeEntry*>(entriesWord);
    auto* progressCount = CompilerPointer<std::int32_t>(progressCountWord);
    auto* progressEntries = CompilerPointer<PlcProgressEntry*>(progressWord);
    if (!entryCount || !entries || !progressCount || !progressEntries) return PLC_COMPILER_ARGUMENT;
    *entryCount = *progressCount = 0;
    *entries = nullptr;
    *progressEntries = nullptr;
    std::vector<std::string> names;
    if (!Names(countWord, namesWord, names)) return PLC_COMPILER_ARGUMENT;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    // Separate from the instance's progress list, so what GetProgress returns is not disturbed by
    // this call.
    std::vector<Progress> progress;
    auto* out = static_cast<PlcPCodeEntry*>(CoTaskMemAlloc(names.size() * sizeof(PlcPCodeEntry)));
    if (!out) return PLC_COMPILER_MEMORY;
    // The loop can stop early, and the clean-up below frees the pointers of all entries, so those
    // not reached must be null.
    std::memset(out, 0, names.size() * sizeof(PlcPCodeEntry));
    std::int32_t result = 0;
    bool ok = true;
    for (std::size_t k = 0; k < names.size() && ok; ++k) {
        PlcPCodeEntry& e = out[k];
        ok = (e.programName = TaskText(names[k])) != nullptr;
        const auto it = in->programs.find(names[k]);
        if (it == in->programs.end()) {
            e.result = PLC_COMPILER_NOT_LINKED;
            // The call answers with the first such code, yet the entries are still handed out, so
            // linked programs in the same request arrive complete.
            if (!result) result = e.result;
            progress.push_back({1, e.result, 0, "", -1, names[k] + ": not linked", names[k], ""});
            continue;
        }
        CommonProgram common;
        common.form = kFormList;
        common.program = it->second.program;
        std::vector<std::uint8_t> layout;
        if (!EncodeLayout(in->cpuType, common, layout)) return PLC_COMPILER_ARGUMENT;
        const auto plc = EncodeProgram(it->second.program);
        const std::string text = ProgramText(it->second.program);
        e.commonSize = static_cast<std::int32_t>(layout.size());
        e.common = TaskBytes(layout);
        e.plcSize = static_cast<std::int32_t>(plc.size());
        e.plc = TaskBytes(plc);
        e.textSize = static_cast<std::int32_t>(text.size());
        e.text = TaskBytes(std::vector<std::uint8_t>(text.begin(), text.end()));
        ok = ok && e.common && e.plc && (text.empty() || e.text);
    }
    // Done before the entry outputs are set. If it fails it has handed out nothing, and only `out`
    // is left to free.
    if (ok) ok = HandOutProgress(progress, progressCount, progressEntries);
    if (!ok) {
        for (std::size_t k = 0; k < names.size(); ++k) {
            CoTaskMemFree(out[k].programName);
            CoTaskMemFree(out[k].common);
            CoTaskMemFree(out[k].plc);
            CoTaskMemFree(out[k].text);
        }
        CoTaskMemFree(out);
        return PLC_COMPILER_MEMORY;
    }
    *entryCount = static_cast<std::int32_t>(names.size());
    *entries = out;
    return result;
}

namespace {

// The blocks of an information entry in task memory; null for none (and `ok` false when out of memory).
PlcPCodeInfoBlock* Blocks(const std::vector<std::pair<PlcPCodeInfoBlock, std::string>>& blocks, bool& ok) {
    if (blocks.empty()) return nullptr;
    auto* out = static_cast<PlcPCodeInfoBlock*>(CoTaskMemAlloc(blocks.size() * sizeof(PlcPCodeInfoBlock)));
    if (!out) {
        // An empty list also returns null, so `ok` is what tells the caller that memory ran out.
        ok = false;
        return nullptr;
    }
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        out[k] = blocks[k].first;
        out[k].name = TaskText(blocks[k].second);
        // The loop does not stop at a failure, so every name is either a text or null and
        // FreeBlocks can walk the whole array.
        ok = ok && out[k].name;
    }
    return out;
}

void FreeBlocks(PlcPCodeInfoBlock* blocks, std::int32_t n) {
    // The count of an entry is set even when its allocation failed, so the null test has to come
    // before the loop.
    if (!blocks) return;
    for (std::int32_t k = 0; k < n; ++k) CoTaskMemFree(blocks[k].name);
    CoTaskMemFree(blocks);
}

// Per device kind the program uses: its lowest and highest number.
std::map<DeviceCode, std::pair<std::int32_t, std::int32_t>> DeviceUse(const Program& program) {
    std::map<DeviceCode, std::pair<std::int32_t, std::int32_t>> use;
    for (const auto& i : program.instructions)
        for (const auto& o : i.operands) {
            if (o.constant) continue;
            auto [it, fresh] = use.emplace(o.code, std::make_pair(o.value, o.value));
            // The first use of a device kind sets both ends, and later uses only widen them. D10,
            // D3 and D7 in that order give 3 and 10.
            if (!fresh) {
                it->second.first = std::min(it->second.first, o.value);
                it->second.second = std::max(it->second.second, o.value);
            }
        }
    return use;
}

}  // namespace

// GetPCodeInfo(count, program names, entry count out, information entries out).
int32_t GetPCodeInfo(PLC_H handle, PLC_X countWord, PLC_X namesWord, PLC_X entryCountWord, PLC_X entriesWord) {
    COMPILER_INSTANCE();
    auto* entryCount = CompilerPointer<std::int32_t>(entryCountWord);
    auto* entries = CompilerPointer<PlcPCodeInfoEntry*>(entriesWord);
    if (!entryCount || !entries) return PLC_COMPILER_ARGUMENT;
    *entryCount = 0;
    *entries = nullptr;
    std::vector<std::string> names;
    if (!Names(countWord, namesWord, names)) return PLC_COMPILER_ARGUMENT;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    auto* out = static_cast<PlcPCodeInfoEntry*>(CoTaskMemAlloc(names.size() * sizeof(PlcPCodeInfoEntry)));
    if (!out) return PLC_COMPILER_MEMORY;
    std::memset(out, 0, names.size() * sizeof(PlcPCodeInfoEntry));
    std::int32_t result = 0;
    bool ok = true;
    for (std::size_t k = 0; k < names.size(); ++k) {
        PlcPCodeInfoEntry& e = out[k];
        e.programName = TaskText(names[k]);
        ok = ok && e.programName;
        const auto it = in->programs.find(names[k]);
        if (it == in->programs.end()) {
            e.result = PLC_COMPILER_NOT_LINKED;
            if (!result) result = e.result;
            continue;
        }
        const Linked& l = it->second;
        e.steps = l.program.TotalSteps();
        e.streamBytes = static_cast<std::int32_t>(EncodeStream(l.program).size());
        std::vector<std::pair<PlcPCodeInfoBlock, std::string>> units, devices, labels;
        for (std::size_t u = 0; u < l.units.size(); ++u) {
            const Unit& unit = in->units.at(l.units[u]);
            units.push_back({{0, nullptr, l.firstSteps[u], unit.code.TotalSteps()}, unit.name});
            // Label steps are stored relative to their unit. A label at step 6 of a unit that
            // starts at step 40 is reported at step 46, under the name "<unit>.<label>".
            for (const auto& [label, step] : unit.labels)
                labels.push_back({{0, nullptr, l.firstSteps[u] + step, 0}, unit.name + "." + label});
        }
        // The length spans lowest to highest number, gaps included: uses from D3 to D10 give start
        // 3 and length 8, even if only three registers occur.
        for (const auto& [code, range] : DeviceUse(l.program))
            devices.push_back({{static_cast<std::int32_t>(code), nullptr, range.first, range.second - range.first + 1},
                               FindDeviceKind(static_cast<int>(code))->name});
        e.unitCount = static_cast<std::int32_t>(units.size());
        e.units = Blocks(units, ok);
        e.deviceCount = static_cast<std::int32_t>(devices.size());
        e.devices = Blocks(devices, ok);
        e.labelCount = static_cast<std::int32_t>(labels.size());
        e.labels = Blocks(labels, ok);
    }
    if (!ok) {
        for (std::size_t k = 0; k < names.size(); ++k) {
            CoTaskMemFree(out[k].programName);
            FreeBlocks(out[k].units, out[k].unitCount);
            FreeBlocks(out[k].devices, out[k].deviceCount);
            FreeBlocks(out[k].labels, out[k].labelCount);
        }
        CoTaskMemFree(out);
        return PLC_COMPILER_MEMORY;
    }
    *entryCount = static_cast<std::int32_t>(names.size());
    *entries = out;
    return result;
}

int32_t Load(PLC_H handle, PLC_X pathWord) {
    COMPILER_INSTANCE();
    const char* path = CompilerPointer<const char>(pathWord);
    if (!path || !*path) return PLC_COMPILER_ARGUMENT;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    // Replaces all units and programs of the instance when it succeeds and changes nothing when it
    // fails. An open compile session stays open.
    return LoadState(*in, path);
}

int32_t Save(PLC_H handle, PLC_X pathWord) {
    COMPILER_INSTANCE();
    const char* path = CompilerPointer<const char>(pathWord);
    if (!path || !*path) return PLC_COMPILER_ARGUMENT;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    return SaveState(*in, path);
}

// Commit(value): the state into the project's state file "compiler.tcs" (ChangeInit's folder).
int32_t Commit(PLC_H handle, PLC_X value) {
    COMPILER_INSTANCE();
    (void)value;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    if (in->projectFolder.empty()) return PLC_COMPILER_ARGUMENT;
    return SaveState(*in, fs::path(in->projectFolder) / kStateFile);
}

// GetDeviceAssignment(size out, bytes out): {u16 count N, u16 0, N x {u8 device code, u8 width
// class, u16 0, u32 lowest number, u32 highest number}} over every linked program.
int32_t GetDeviceAssignment(PLC_H handle, PLC_X sizeWord, PLC_X bytesWord) {
    COMPILER_INSTANCE();
    auto* size = CompilerPointer<std::int32_t>(sizeWord);
    auto* bytes = CompilerPointer<std::uint8_t*>(bytesWord);
    if (!size || !bytes) return PLC_COMPILER_ARGUMENT;
    *size = 0;
    *bytes = nullptr;
    if (!in->initialised) return PLC_COMPILER_ORDER;
    Program all;
    for (const auto& [name, linked] : in->programs)
        all.instructions.insert(all.instructions.end(), linked.program.instructions.begin(),
                                linked.program.instructions.end());
    const auto use = DeviceUse(all);
    // Four header bytes and 12 per device kind, all zero at first, so the reserved fields need no
    // writing. Two kinds make 28 bytes.
    std::vector<std::uint8_t> out(4 + 12 * use.size(), 0);
    out[0] = static_cast<std::uint8_t>(use.size());
    out[1] = static_cast<std::uint8_t>(use.size() >> 8);
    std::size_t at = 4;
    for (const auto& [code, range] : use) {
        out[at] = static_cast<std::uint8_t>(code);
        out[at + 1] = static_cast<std::uint8_t>(WidthClass(code));
        const auto low = static_cast<std::uint32_t>(range.first), high = static_cast<std::uint32_t>(range.second);
        std::memcpy(&out[at + 4], &low, 4);
        std::memcpy(&out[at + 8], &high, 4);
        at += 12;
    }
    *bytes = TaskBytes(out);
    // The header alone makes `out` at least four bytes long, so null can only mean that memory ran
    // out.
    if (!*bytes) return PLC_COMPILER_MEMORY;
    *size = static_cast<std::int32_t>(out.size());
    return 0;
}

// GetSystemAddress(value, "<unit>.<label>", step out, unit name out): the label's step in the
// program the unit was last linked into, else in the unit.
int32_t GetSystemAddress(PLC_H handle, PLC_X value, PLC_X labelWord, PLC_X stepWord, PLC_X unitWord) {
    COMPILER_INSTANCE();
    (void)value;
    const char* label = CompilerPointer<const char>(labelWord);
    auto* step = CompilerPointer<std::int32_t>(stepWord);
    auto* unitName = CompilerPointer<char*>(unitWord);
    if (!label || !step || !unitName) return PLC_COMPILER_ARGUMENT;
    *unitName = nullptr;
    if (!in->session) return PLC_COMPILER_ORDER;
    const std::string text = label;
    // Split at the last dot because a unit name may hold dots while a label cannot: "A.B.START" is
    // label "START" of unit "A.B".
    const auto dot = text.rfind('.');
    if (dot == std::string::npos || dot == 0) return PLC_COMPILER_LABEL;
    const auto unit = in->units.find(text.substr(0, dot));
    if (unit == in->units.end()) return PLC_COMPILER_LABEL;
    const auto found = unit->second.labels.find(text.substr(dot + 1));
    if (found == unit->second.labels.end()) return PLC_COMPILER_LABEL;
    // The step within the unit is the answer when no linked program holds the unit.
    std::int32_t at = found->second;
    // The search does not stop at the first match. If the unit occurs in several programs, or
    // twice in one, the last match in iteration order decides the step.
    for (const auto& [name, linked] : in->programs)
        for (std::size_t u = 0; u < linked.units.size(); ++u)
            if (linked.units[u] == unit->first) at = linked.firstSteps[u] + found->second;
    *unitName = TaskText(unit->first);
    if (!*unitName) return PLC_COMPILER_MEMORY;
    *step = at;
    return 0;
}
