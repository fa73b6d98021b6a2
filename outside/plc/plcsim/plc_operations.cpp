// The remote operations of a simulated PLC: its run state changed from a client, stored programs
// joining the scans, the scan-time measurement, program lists, keywords protecting the drive
// store's files, the registrations of simulation, parts run and skip run, drive arrange, system
// change, device backup, the memory card, SFC debugging and unit change.
#include <algorithm>
#include <cstring>

#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/simulator.h"

namespace twr::plc {

using namespace protocol;

namespace {

// ReadProtection aside, the scan-time figures are the ones that depend on this: SD520 holds
// milliseconds, so times 1000 and divided by 100 makes 20 ms into 200 units. Operation 2 of
// kScanTime also sends the unit itself, so the division and the reply change together.
constexpr std::uint32_t kUnitMicroseconds = 100;  // the scan-time reply's unit
// Blocks run from 0 to 319 and steps from 0 to 511. kSfcDebug tests block numbers against the
// first bound before it records them, which keeps the break bit map of kSfcStatus within its
// words.
constexpr std::uint32_t kSfcBlocks = 320, kSfcStepsPerBlock = 512;

// The keywords a connection set: per drive for the older form, and one pair for the 32-byte form.
// Each connection is served by a thread of its own, so they live with that thread and go with the
// connection.
struct ConnectionKeywords {
    // One keyword per drive: setting another replaces it, and mode 0 of the keyword request erases
    // it.
    std::map<std::uint32_t, std::string> byDrive;
    std::string first32, second32;
    // While this is false, ReadProtection ignores both 32-byte keywords.
    bool set32 = false;
};
// Being thread-local, these are seen only by code running on the connection's own thread, so
// ReadProtection has to run on the same thread that handled the keyword requests. On another
// thread it would find an empty set and refuse protected files.
thread_local ConnectionKeywords connectionKeywords;

// Flags 1 and 3 register and 0 and 2 free; the two tests never both hold, and Flag accepts exactly
// 0 to 3. Callers test Flag first where both directions are allowed, and Registers alone where
// only an execution makes sense.
bool Registers(std::uint32_t flag) { return flag == 1 || flag == 3; }
bool Frees(std::uint32_t flag) { return flag == 0 || flag == 2; }
bool Flag(std::uint32_t flag) { return Registers(flag) || Frees(flag); }

// Reads n words from the request. The length is compared before the vector is sized, so a large
// count in a short message is refused without allocating for it, and the reads in the loop then
// have their two bytes each.
bool PlcOperationsWords(Reader& in, std::size_t n, std::vector<std::uint16_t>& words) {
    if (in.Left() < 2 * n) return false;
    words.resize(n);
    for (auto& w : words) {
        std::uint32_t v = 0;
        in.U16(v);
        w = static_cast<std::uint16_t>(v);
    }
    return true;
}

// Cuts or fills a name to exactly `width` characters, as the fixed-width reply fields need: with
// width 8, "AB" gets six spaces and a ten-character name loses its last two.
std::string PlcOperationsPadded(const std::string& name, std::size_t width) {
    std::string t = name.substr(0, width);
    t.resize(width, ' ');
    return t;
}

// A file's keyword registered or freed (`frees`): `old` must be the keyword the file holds now
// (empty for none), a registration needs a keyword, and a release one that is registered.
Result ChangeFileKeyword(std::map<std::tuple<std::uint32_t, std::string, std::uint32_t>, std::string>& keywords,
                         const std::tuple<std::uint32_t, std::string, std::uint32_t>& key, const std::string& old,
                         const std::string& keyword, bool frees) {
    // The mismatch is tested before anything else, so a wrong `old` is reported as such whether
    // the caller registers or frees. When the file holds no keyword, `old` is not compared.
    const auto held = keywords.find(key);
    if (held != keywords.end() && held->second != old) return kKeywordMismatch;
    if (frees) {
        if (held == keywords.end()) return kNotRegistered;
        keywords.erase(held);
    } else if (keyword.empty()) {
        // Refusing an empty keyword here means that a held entry has a real one, so the empty
        // strings a connection may have in its 32-byte pair do not match it.
        return kArgumentInvalid;
    } else {
        // Registering over a held keyword replaces it; the test above has already required the
        // present one as `old`.
        keywords[key] = keyword;
    }
    return kOk;
}

}  // namespace

// Decides whether this connection may read the file a request names, before the store handles the
// request. The Reader comes by value, so parsing here does not move the caller's position. A
// file's own keyword and its drive's keyword are independent locks, and both must open.
std::uint32_t SimulatedPlc::ReadProtection(std::uint16_t command, Reader in) {
    std::uint32_t drive = 0, type = 0, kind = 0;
    std::string name;
    if (command == kFilePartsRead) {
        if (!in.U32(drive) || !in.U16(type) || !in.Text(name)) return kOk;  // the store refuses it
    } else if (command == kProgramRead) {
        // The kind byte is read only to reach the name; the lookup uses the program file type,
        // since this request carries no type of its own.
        if (!in.U32(drive) || !in.U8(kind) || !in.Text(name)) return kOk;
        type = kProgramFileType;
    } else {
        return kOk;
    }
    const auto& keywords = operations_.keywords;
    const ConnectionKeywords& set = connectionKeywords;
    const auto fileKey = keywords.find({drive, name, type});
    // An empty name with type 0 is the key under which kKeyword stores a whole drive's keyword.
    const auto driveKey = keywords.find({drive, std::string(), 0});
    const auto drives = set.byDrive.find(drive);
    // A keyword opens if it equals the connection's keyword for this drive or either of the
    // 32-byte pair. With "A" on the drive and "B" on the file, a connection needs, for example,
    // "A" set for the drive and "B" in the pair; one alone leaves a lock shut.
    const auto opens = [&](const std::string& keyword) {
        return (drives != set.byDrive.end() && drives->second == keyword) ||
               (set.set32 && (set.first32 == keyword || set.second32 == keyword));
    };
    if (fileKey != keywords.end() && !opens(fileKey->second)) return kKeywordProtected;
    if (driveKey != keywords.end() && !opens(driveKey->second)) return kKeywordProtected;
    return kOk;
}

// Builds the one program the scans run: MAIN without its END, then each joined program without its
// last instruction, in joining order, then a single END. MAIN with 10 instructions and a joined
// program with 4 give 9 + 3 + 1 = 13.
void SimulatedPlc::LoadScanPrograms() {
    // The stored program is loaded first so that the merge starts from it; starting from an
    // earlier merge would append the joined programs a second time.
    stores_.LoadRunningProgram();
    if (operations_.joined.empty()) return;
    Program scan = machine_.CurrentProgram();
    if (!scan.instructions.empty()) scan.instructions.pop_back();  // MAIN's END
    for (const std::string& name : operations_.joined) {
        std::vector<std::uint8_t> bytes;
        Program p;
        // A joined program that has since been deleted, does not decode or is empty is passed
        // over, but its name stays in the list, so it takes part again at a later load once its
        // file is usable.
        if (!stores_.File(0, name, kProgramFileType, bytes) || !DecodeProgram(bytes, p) || p.instructions.empty())
            continue;
        // An END left in the middle would stop the scan before the programs that follow, hence
        // `end() - 1`.
        scan.instructions.insert(scan.instructions.end(), p.instructions.begin(), p.instructions.end() - 1);
    }
    // A default-constructed Instruction serves as END, closing the merged list.
    scan.instructions.push_back(Instruction{});  // END
    std::string error;
    machine_.LoadProgram(ProgramText(scan), error);
}

// Carries out one request and returns its result code. The cases read their fields and check that
// nothing is left over before they change state, so a malformed request is refused with
// kArgumentInvalid and leaves the state as it was. A new case should keep that order.
std::uint32_t SimulatedPlc::Operate(std::uint16_t command, Reader& in, Writer& out) {
    PlcOperationState& s = operations_;
    switch (command) {
    case kRemoteOperation: {
        std::uint32_t operation, flag, all, clear, signal, target;
        if (!in.U8(operation) || !in.U32(flag) || !in.U16(all) || !in.U32(clear) || !in.U32(signal) ||
            !in.U32(target) || in.Left() != 0)
            return kArgumentInvalid;
        if (!Registers(flag) || operation > 6) return kStatusInvalid;
        switch (operation) {
        case 0:  // RUN takes the stored program anew
            // A PLC already in RUN keeps the program it has; from STOP or PAUSE the stored MAIN
            // and the joined programs are merged again before the state changes, so that the first
            // scan sees them.
            if (machine_.State() != PlcRunMode::Run) LoadScanPrograms();
            machine_.SetState(PlcRunMode::Run);
            break;
        case 1: machine_.SetState(PlcRunMode::Stop); break;
        case 2: machine_.SetState(PlcRunMode::Pause); break;
        case 3:  // reset and system reset: power off and on; a reset only from STOP
            // Only RUN refuses the reset, so a paused PLC is reset as well. Operation 6 enters
            // below this test and power-cycles from whatever state the PLC is in.
            if (machine_.State() == PlcRunMode::Run) return kRunState;
            [[fallthrough]];
        case 6: PowerCycleLocked(); break;
        case 4: {  // one scan, then PAUSE
            if (machine_.State() != PlcRunMode::Run) LoadScanPrograms();
            machine_.SetState(PlcRunMode::Run);
            // The state is RUN before the clock is moved, since the step is meant to scan; moving
            // it by exactly one scan time gives one scan, and PAUSE then holds the result for
            // inspection.
            machine_.StepClock(machine_.ScanTimeMs());
            machine_.SetState(PlcRunMode::Pause);
            break;
        }
        case 5:  // latch clear: every L relay, in STOP only
            // PAUSE is refused along with RUN, unlike in the reset above.
            if (machine_.State() != PlcRunMode::Stop) return kRunState;
            machine_.Clear(DeviceCode::L);
            break;
        }
        return kOk;
    }
    case kRemoteProgram: {
        std::uint32_t operation, flag, mode, time = 0;
        std::string name;
        // The time field exists only in a join request (operation 0); reading it for a removal
        // would make a correct request look too short.
        if (!in.U8(operation) || !in.U32(flag) || !in.Text(name) || !in.U16(mode) ||
            (operation == 0 && !in.U32(time)) || in.Left() != 0 || operation > 1)
            return kArgumentInvalid;
        if (!Registers(flag)) return kStatusInvalid;
        std::vector<std::uint8_t> bytes;
        // MAIN is part of the scans already, so it can neither be joined nor removed. The file
        // must be in drive 0 for a removal too.
        if (name == kMainProgram || !stores_.File(0, name, kProgramFileType, bytes)) return kRunState;
        auto& joined = s.joined;
        const auto at = std::find(joined.begin(), joined.end(), name);
        // Joining a program twice leaves the list as it is and succeeds, so its instructions are
        // not merged twice.
        if (operation == 0 && at == joined.end()) joined.push_back(name);
        if (operation == 1) {
            if (at == joined.end()) return kNotRegistered;
            joined.erase(at);
        }
        // In RUN the merged program is rebuilt at once. Otherwise the new list waits for the next
        // change to RUN, which calls LoadScanPrograms itself.
        if (machine_.State() == PlcRunMode::Run) LoadScanPrograms();
        return kOk;
    }
    case kScanTime: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        auto& t = s.scanTime;
        if (operation == 0 || operation == 1) {
            std::uint32_t flag;
            if (!in.U32(flag)) return kArgumentInvalid;
            if (operation == 1) {
                if (in.Left() != 0) return kArgumentInvalid;
                if (!Frees(flag)) return kStatusInvalid;
                if (!t.registered) return kNotRegistered;
                t = {};
                return kOk;
            }
            std::string name;
            std::uint32_t start, end;
            if (!in.Text(name) || !in.U32(start) || !in.U32(end) || in.Left() != 0) return kArgumentInvalid;
            if (!Registers(flag)) return kStatusInvalid;
            const Program& running = machine_.CurrentProgram();
            // Both ends must resolve to an instruction of the program now loaded; start may equal
            // end. The sampling below relies on end not being below start, as it subtracts them
            // unsigned.
            if (start > end || InstructionAtStep(running, start) < 0 || InstructionAtStep(running, end) < 0)
                return kRangeExceeded;
            t = {};
            t.registered = true;
            t.startStep = start;
            t.endStep = end;
            // Remembering the clock makes a read before any further scan time has passed take no
            // sample.
            t.clockAtLast = machine_.ClockMs();
            return kOk;
        }
        if (in.Left() != 0 || operation > 3) return kArgumentInvalid;
        if (!t.registered) return kNotRegistered;
        // Sampled from the scans run since the last read: the scan's time (SD520, in ms) and the
        // share of it the steps between the two registered steps take.
        if (machine_.ClockMs() != t.clockAtLast && machine_.State() == PlcRunMode::Run) {
            const auto scan = static_cast<std::uint32_t>(machine_.Get(DeviceCode::SD, 520)) * 1000 / kUnitMicroseconds;
            // At least 1, so that an empty program does not divide by zero.
            const auto steps = std::max(1, machine_.CurrentProgram().TotalSteps());
            // The scan time is shared out by step count. With scan = 200 units, 500 steps in the
            // program and registered steps 100 to 200, the interval is 200 * 100 / 500 = 40 units,
            // or 4 ms. The 64-bit product cannot overflow before the division, and the floor of 1
            // keeps a short interval from reading as zero.
            const std::uint32_t interval =
                std::max<std::uint32_t>(1, static_cast<std::uint32_t>(std::uint64_t{scan} * (t.endStep - t.startStep) /
                                                                      static_cast<std::uint32_t>(steps)));
            // The first sample seeds the maximum and minimum; a minimum starting from zero would
            // stay there. `first` is set only here and keeps that value until the measurement is
            // registered again.
            if (!t.sampled) {
                t.first = t.max = t.min = interval;
                t.scanMax = t.scanMin = scan;
            }
            t.sampled = true;
            t.now = interval;
            t.max = std::max(t.max, interval);
            t.min = std::min(t.min, interval);
            t.scanNow = scan;
            t.scanMax = std::max(t.scanMax, scan);
            t.scanMin = std::min(t.scanMin, scan);
            t.clockAtLast = machine_.ClockMs();
        }
        if (operation == 2) {
            out.U16(kUnitMicroseconds);
            for (std::uint32_t v : {t.first, t.now, t.max, t.min}) out.U32(v);
        } else {
            for (std::uint32_t v : {t.scanNow, t.scanMax, t.scanMin, t.now, t.max, t.min}) out.U32(v);
        }
        return kOk;
    }
    case kProgramList: {
        std::uint32_t list, operation;
        if (!in.U8(list) || !in.U8(operation) || list > 1 || operation > 1) return kArgumentInvalid;
        // Each list has a registration of its own, and reading one needs that one. A reference
        // lets the same code register, free and test either.
        bool& registered = list == 0 ? s.programList : s.intProgramList;
        if (operation == 0) {
            std::uint32_t flag;
            if (!in.U32(flag) || in.Left() != 0) return kArgumentInvalid;
            if (!Flag(flag)) return kStatusInvalid;
            if (Frees(flag) && !registered) return kNotRegistered;
            registered = Registers(flag);
            return kOk;
        }
        if (in.Left() != 0) return kArgumentInvalid;
        if (!registered) return kNotRegistered;
        // The stored programs of drive 0, or the programs in the scans (MAIN first).
        std::vector<std::pair<std::string, std::uint32_t>> programs;
        if (list == 0) {
            for (const auto& entry : stores_.ProgramFiles(0)) programs.push_back(entry);
        } else {
            programs.emplace_back(kMainProgram, 0);
            for (const auto& name : s.joined) programs.emplace_back(name, 0);
        }
        // The reply is the count, then for each program a name of eight characters and a word. In
        // the list of programs in the scans that word is 0.
        out.U16(static_cast<std::uint32_t>(programs.size()));
        for (const auto& [name, kind] : programs) {
            for (char c : PlcOperationsPadded(name, 8)) out.U8(static_cast<std::uint8_t>(c));
            out.U16(kind);
        }
        return kOk;
    }
    case kKeyword:
    case kKeywordFile: {
        std::uint32_t operation = 0, flag, drive, type = 0, value = 0;
        std::string name, old, keyword;
        // Only kKeyword carries an operation byte. For kKeywordFile `operation` stays 0, so it
        // skips the connection branch and goes on to register or free.
        if (command == kKeyword && !in.U8(operation)) return kArgumentInvalid;
        if (operation == 1) {  // the connection's keyword for a drive
            std::uint32_t mode;
            if (!in.U32(mode) || !in.U32(drive) || !in.Text(keyword) || in.Left() != 0) return kArgumentInvalid;
            if (mode == 4) {
                // Only a keyword that some file of the drive (or the drive itself) holds is taken.
                const bool held = std::any_of(s.keywords.begin(), s.keywords.end(), [&](const auto& k) {
                    return std::get<0>(k.first) == drive && k.second == keyword;
                });
                if (!held) return kKeywordMismatch;
                connectionKeywords.byDrive[drive] = keyword;
            } else if (mode == 0) {
                connectionKeywords.byDrive.erase(drive);
            } else {
                return kStatusInvalid;
            }
            return kOk;
        }
        if (operation != 0 || !in.U32(flag) || !in.U32(drive)) return kArgumentInvalid;
        if (command == kKeywordFile && (!in.Text(name) || !in.U16(type))) return kArgumentInvalid;
        if (!in.Text(old) || !in.U32(value) || !in.Text(keyword) || in.Left() != 0) return kArgumentInvalid;
        if (!Flag(flag)) return kStatusInvalid;
        // A drive's own keyword has an empty name and needs no file; a named file must exist
        // before its keyword is touched.
        if (!name.empty() && !stores_.HasFile(drive, name, type)) return kNoFile;
        return ChangeFileKeyword(s.keywords, std::make_tuple(drive, name, type), old, keyword, Frees(flag));
    }
    case kKeyword32: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        if (operation == 1) {
            std::uint32_t mode;
            std::string first, second;
            if (!in.U32(mode) || !in.Text(first) || !in.Text(second) || in.Left() != 0) return kArgumentInvalid;
            if (mode != 0 && mode != 4) return kStatusInvalid;
            // The pair is stored without comparing it with any held keyword. A wrong one shows
            // only when ReadProtection refuses a protected file. Mode 0 clears both strings along
            // with the flag.
            connectionKeywords.set32 = mode == 4;
            connectionKeywords.first32 = mode == 4 ? first : std::string();
            connectionKeywords.second32 = mode == 4 ? second : std::string();
            return kOk;
        }
        // Keyword A1 is the one held (empty for none), A2 the new one; the B pair and the values are
        // taken as they come.
        std::uint32_t flag, drive, type, a, b, c;
        std::string name, a1, a2, b1, b2;
        if (operation != 0 || !in.U32(flag) || !in.U32(drive) || !in.Text(name) || !in.U16(type) || !in.U32(a) ||
            !in.Text(a1) || !in.Text(a2) || !in.U32(b) || !in.Text(b1) || !in.Text(b2) || !in.U32(c) || in.Left() != 0)
            return kArgumentInvalid;
        // Only 0 (free) and 1 (register) count here; 2 and 3, which the older form takes, are
        // refused.
        if (flag > 1) return kStatusInvalid;
        if (!stores_.HasFile(drive, name, type)) return kNoFile;
        return ChangeFileKeyword(s.keywords, std::make_tuple(drive, name, type), a1, a2, flag == 0);
    }
    case kRegistration: {
        std::uint32_t kind, flag = 0;
        if (!in.U8(kind)) return kArgumentInvalid;
        // Kind 3 reads the state of the parts run and carries no flag, so nothing is read for it.
        if (kind != 3 && !in.U32(flag)) return kArgumentInvalid;
        switch (kind) {
        case 0: {
            std::uint32_t refreshes, access, drive;
            std::string file;
            if (!in.U32(refreshes) || !in.U32(access) || !in.U32(drive) || !in.Text(file) || in.Left() != 0)
                return kArgumentInvalid;
            if (!Flag(flag)) return kStatusInvalid;
            // The freeing request is the same length as the registering one, as all its fields
            // were read above, but their contents are not used.
            if (Frees(flag)) {
                if (!s.simulation.registered) return kNotRegistered;
                s.simulation = {};
                return kOk;
            }
            if (!stores_.HasFile(drive, file, kProgramFileType)) return kNoFile;
            s.simulation = {true, refreshes, access, drive, file};
            return kOk;
        }
        case 1: {
            std::string file;
            std::vector<std::uint16_t> data;
            if (!in.Text(file)) return kArgumentInvalid;
            if (!Flag(flag)) return kStatusInvalid;
            if (Frees(flag)) {
                // A release ends after the file name, while a registration must go on with 46
                // words.
                if (in.Left() != 0) return kArgumentInvalid;
                if (!s.partsRun.registered) return kNotRegistered;
                s.partsRun = {};
                return kOk;
            }
            if (!PlcOperationsWords(in, 46, data) || in.Left() != 0) return kArgumentInvalid;
            if (!stores_.HasFile(0, file, kProgramFileType)) return kNoFile;
            // Registering again replaces the earlier parts run and leaves it stopped until kind 2
            // starts it.
            s.partsRun = {true, false, file, data, 0};
            return kOk;
        }
        case 2:  // the parts run started (1) or stopped (0)
            if (in.Left() != 0) return kArgumentInvalid;
            if (!s.partsRun.registered) return kNotRegistered;
            if (flag > 1) return kStatusInvalid;
            s.partsRun.running = flag == 1;
            // The loops are counted from this clock value, so starting again gives the parts run
            // its full number of loops.
            s.partsRun.startClock = machine_.ClockMs();
            return kOk;
        case 3: {
            if (in.Left() != 0) return kArgumentInvalid;
            if (!s.partsRun.registered) return kNotRegistered;
            // Word 0 of the registered data is the break step, word 1 the loops to run; a loop is a
            // scan of the PLC while the parts run runs.
            const auto& p = s.partsRun;
            // Complete scans since the start, taken from the clock. Started at 1000 ms with a 10
            // ms scan, at 1030 ms three scans have run, so a request for 5 loops has 2 left. When
            // the parts run is stopped or the PLC is not in RUN, the count is 0 and the full
            // number is reported.
            const std::uint64_t scans = p.running && machine_.State() == PlcRunMode::Run
                                            ? (machine_.ClockMs() - p.startClock) / machine_.ScanTimeMs()
                                            : 0;
            // Compared before subtracting, so the remainder stops at 0 instead of wrapping once
            // more scans have run than were asked for. Registration guarantees 46 words, so
            // indexes 0 and 1 exist.
            const std::uint32_t loops = p.data[1] > scans ? static_cast<std::uint32_t>(p.data[1] - scans) : 0;
            out.U32(p.running && loops > 0 ? 1 : 0);
            out.U32(p.running && loops == 0 ? 1 : 0);  // break factor: the loops ran out
            // The name field is 12 bytes, with zero bytes where the padding put spaces.
            for (char ch : PlcOperationsPadded(p.file, 12)) out.U8(ch == ' ' ? 0 : static_cast<std::uint8_t>(ch));
            out.U32(p.data[0]);
            out.U32(loops);
            return kOk;
        }
        case 4: {
            std::string file;
            std::uint32_t n = 0;
            std::vector<std::uint16_t> data;
            // The word count comes from the request, and a release must carry the file name and
            // words as well.
            if (!in.Text(file) || !in.U16(n) || !PlcOperationsWords(in, n, data) || in.Left() != 0)
                return kArgumentInvalid;
            if (!Flag(flag)) return kStatusInvalid;
            if (Frees(flag)) {
                if (!s.skipRun.registered) return kNotRegistered;
                s.skipRun = {};
                return kOk;
            }
            if (!stores_.HasFile(0, file, kProgramFileType)) return kNoFile;
            s.skipRun = {true, file, data};
            return kOk;
        }
        default: return kArgumentInvalid;
        }
    }
    case kDriveArrange: {
        std::uint32_t drive;
        if (!in.U32(drive) || in.Left() != 0) return kArgumentInvalid;
        // Drives 0 to 4 are accepted and nothing is moved.
        return drive <= 4 ? kOk : kArgumentInvalid;  // the files lie packed already
    }
    case kSystemChange: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        if (operation == 1) {
            if (in.Left() != 0) return kArgumentInvalid;
            if (!s.systemChange) return kNotRegistered;
            out.U32(s.systemChange->first);
            out.U32(s.systemChange->second);
            return kOk;
        }
        std::uint32_t first, second, flag;
        if (operation != 0 || !in.U32(first) || !in.U32(second) || !in.U32(flag) || in.Left() != 0)
            return kArgumentInvalid;
        if (flag != 0 && flag != 128) return kStatusInvalid;
        // A later change replaces the pair. The flag is checked but not kept, so the read-back
        // returns just these two values.
        s.systemChange = std::make_pair(first, second);
        return kOk;
    }
    case kDeviceBackup: {
        std::uint32_t operation;
        if (!in.U8(operation) || in.Left() != 0 || operation > 1) return kArgumentInvalid;
        if (operation == 1) {
            if (!s.deviceBackup) return kNotRegistered;
            s.deviceBackup.reset();
            return kOk;
        }
        // A snapshot of every D register at this moment; later writes to the PLC do not alter it.
        // Another backup replaces it, and operation 1 discards it.
        std::vector<std::int64_t> d(machine_.Type().Count(DeviceCode::D));
        for (std::uint32_t n = 0; n < d.size(); ++n) d[n] = machine_.Get(DeviceCode::D, n);
        s.deviceBackup = std::move(d);
        return kOk;
    }
    case kMemoryCard: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        auto& card = s.memoryCard;
        switch (operation) {
        case 0: {
            std::uint32_t value;
            if (!in.U32(value) || in.Left() != 0) return kArgumentInvalid;
            // The state only moves up here, so repeating the request on a card that has been
            // written (state 2) does not lose what was written.
            card.state = std::max<std::uint32_t>(card.state, 1);
            return kOk;
        }
        case 1: {
            std::uint32_t v[4];
            for (auto& x : v)
                if (!in.U32(x)) return kArgumentInvalid;
            // Exactly the 33 title bytes must remain, which is why the reads below need no check
            // of their own.
            if (in.Left() != 33) return kArgumentInvalid;
            if (card.state == 0) return kCardState;
            std::string title;
            for (int k = 0; k < 33; ++k) {
                std::uint32_t b = 0;
                in.U8(b);
                title.push_back(static_cast<char>(b));
            }
            // The title ends at its first zero byte; with none, `find` gives npos and all 33
            // characters are kept.
            card.title = title.substr(0, title.find('\0'));
            // The size of drive 0 is taken at the time of writing, so operation 3 goes on
            // reporting that size even if files change afterwards.
            card.bytes = stores_.DriveBytes(0);
            card.state = 2;
            return kOk;
        }
        case 2:
            if (in.Left() != 0) return kArgumentInvalid;
            return card.state == 2 ? kOk : kCardState;
        case 3: {
            std::uint32_t value;
            if (!in.U32(value) || in.Left() != 0) return kArgumentInvalid;
            if (card.state != 2) return kCardState;
            out.U32(card.bytes);
            return kOk;
        }
        default: return kArgumentInvalid;
        }
    }
    case kSfcDebug: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        const auto block16 = [](std::uint32_t v) { return static_cast<std::uint16_t>(v); };
        if (operation <= 5) {
            std::uint32_t block, step = 0, flag;
            // Operations 0 and 5 address a whole block and carry no step, so theirs stays 0.
            if (!in.U32(block) || (operation >= 1 && operation <= 4 && !in.U32(step)) || !in.U32(flag) ||
                in.Left() != 0)
                return kArgumentInvalid;
            if (!Registers(flag)) return kStatusInvalid;
            if (block >= kSfcBlocks || step >= kSfcStepsPerBlock) return kNotSfc;
            switch (operation) {
            case 0:
                s.activeSteps[block].insert(0);  // a block starts at its initial step
                s.blockRun = {block16(block), 1, 0};
                break;
            case 1:
                // Other active steps of the block stay active, unlike in operation 2: with {0, 3}
                // active, running step 7 gives {0, 3, 7} here and {7} there.
                s.activeSteps[block].insert(step);
                s.stepRun = {block16(block), block16(step), 1};
                break;
            case 2:  // one step: it alone is active in the block
                s.activeSteps[block] = {step};
                s.oneStepRun = {block16(block), block16(step), 1};
                break;
            case 3: {
                const auto b = s.activeSteps.find(block);
                // The erase is part of the test: it fails when the step was not active, and then
                // nothing has changed.
                if (b == s.activeSteps.end() || !b->second.erase(step)) return kNotSfc;
                // A block with no active steps must not stay in the map, because kSfcStatus
                // reports a block as active whenever it has an entry.
                if (b->second.empty()) s.activeSteps.erase(b);
                // The record of the last end serves steps and blocks alike: a step end marks the
                // third word, and the block end below marks the fourth.
                s.end = {block16(block), block16(step), 1, 0, 0};
                break;
            }
            case 4: {
                const auto b = s.activeSteps.find(block);
                if (b == s.activeSteps.end() || !b->second.count(step)) return kNotSfc;
                b->second = {0};  // back to the block's initial step
                s.stepReset = {block16(block), block16(step), 1};
                break;
            }
            case 5:
                if (!s.activeSteps.erase(block)) return kNotSfc;
                s.end = {block16(block), 0, 0, 1, 0};
                break;
            }
            return kOk;
        }
        // Operations 6 and 7 carry no flag; the initial 1 lets them pass the flag test below.
        std::uint32_t flag = 1, n;
        if (operation >= 8 && !in.U32(flag)) return kArgumentInvalid;
        if (operation > 9 || !in.U16(n)) return kArgumentInvalid;
        if (!Flag(flag)) return kStatusInvalid;
        std::vector<std::uint16_t> words;
        // Operation 9 carries three words per entry, the others one.
        if (!PlcOperationsWords(in, operation == 9 ? 3 * n : n, words) || in.Left() != 0) return kArgumentInvalid;
        // The whole list is checked before the first entry is applied, so one bad block number
        // leaves all the others unapplied too.
        for (std::size_t k = 0; k < n; ++k)
            if ((operation == 9 ? words[3 * k] : words[k]) >= kSfcBlocks) return kNotSfc;
        for (std::size_t k = 0; k < n; ++k) {
            if (operation == 6) s.activeSteps[words[k]].insert(0);
            if (operation == 7) s.activeSteps.erase(words[k]);
            if (operation == 8) {
                if (Registers(flag))
                    s.blockBreaks.insert(words[k]);
                else
                    s.blockBreaks.erase(words[k]);
            }
            if (operation == 9) {
                const std::array<std::uint16_t, 3> e = {words[3 * k], words[3 * k + 1], words[3 * k + 2]};
                auto& list = s.stepBreaks;
                // Removing the same block and step first lets a registration replace its third
                // word instead of adding a duplicate. It is also all that a release does, and
                // freeing an absent break changes nothing.
                list.erase(std::remove_if(list.begin(), list.end(),
                                          [&](const auto& x) { return x[0] == e[0] && x[1] == e[1]; }),
                           list.end());
                // The limit of 160 matches the status reply, whose 321 words are one count and 160
                // pairs. A new break beyond it is not recorded, though the request still succeeds.
                if (Registers(flag) && list.size() < 160) list.push_back(e);
            }
        }
        return kOk;
    }
    case kSfcStatus: {
        std::uint32_t operation;
        if (!in.U8(operation)) return kArgumentInvalid;
        if (operation == 0) {
            std::uint32_t select;
            if (!in.U32(select) || in.Left() != 0) return kArgumentInvalid;
            // Block breaks as a bit map of 130 words (block n: word n / 16, bit n % 16), the step
            // breaks as a count and up to 160 pairs {block, step}, then the last operations.
            std::vector<std::uint16_t> breaks(130, 0);
            // Block 37 sets bit 5 of word 2. The highest block, 319, falls in word 19, so the
            // remaining words stay 0.
            for (std::uint32_t b : s.blockBreaks) breaks[b / 16] |= static_cast<std::uint16_t>(1u << (b % 16));
            out.Words(breaks);
            std::vector<std::uint16_t> steps(321, 0);
            steps[0] = static_cast<std::uint16_t>(s.stepBreaks.size());
            for (std::size_t k = 0; k < s.stepBreaks.size(); ++k) {
                steps[1 + 2 * k] = s.stepBreaks[k][0];
                steps[2 + 2 * k] = s.stepBreaks[k][1];
            }
            out.Words(steps);
            for (const auto* a : {&s.blockRun, &s.stepRun, &s.oneStepRun})
                out.Words(std::vector<std::uint16_t>(a->begin(), a->end()));
            out.Words(std::vector<std::uint16_t>(s.end.begin(), s.end.end()));
            out.Words(std::vector<std::uint16_t>(s.stepReset.begin(), s.stepReset.end()));
            return kOk;
        }
        std::uint32_t drive, first, count;
        std::string name;
        if (operation > 2 || !in.U32(drive) || !in.Text(name) || !in.U32(first) || !in.U32(count) || in.Left() != 0)
            return kArgumentInvalid;
        std::vector<std::uint8_t> bytes;
        Program program;
        std::vector<std::uint8_t> chart;
        std::uint32_t micon = 0;
        if (!stores_.File(drive, name, kProgramFileType, bytes)) return kNoFile;
        // The file is decoded only to show that it holds an SFC program. The active steps are kept
        // per block number for the PLC as a whole, not per file, so the answers below do not
        // depend on which one is named.
        if (!DecodeSfcProgram(bytes, program, chart, micon)) return kNotSfc;
        if (operation == 1) {  // word k: 1 when block first + k is active
            // Limits the reply to 4096 words, since the count comes from the client.
            if (count > 4096) return kArgumentInvalid;
            for (std::uint32_t k = 0; k < count; ++k) out.U16(s.activeSteps.count(first + k) ? 1 : 0);
            return kOk;
        }
        // The active steps of the block from step `count` on.
        const auto b = s.activeSteps.find(first);
        std::vector<std::uint16_t> steps;
        // A block that is not active gives a count of 0 rather than an error. With steps {0, 3, 7}
        // active and `count` 3, the reply is a count of 2, then 3 and 7.
        if (b != s.activeSteps.end())
            for (std::uint32_t st : b->second)
                if (st >= count) steps.push_back(static_cast<std::uint16_t>(st));
        out.U16(static_cast<std::uint32_t>(steps.size()));
        out.Words(steps);
        return kOk;
    }
    case kUnitChange: {
        std::uint32_t operation, io;
        if (!in.U8(operation) || !in.U32(io)) return kArgumentInvalid;
        auto& units = s.unitChanges;
        const auto at = units.find(io);
        // No entry means state 0. The states go 1 requested, 2 renewed, 3 restarted, and each step
        // below demands the one before it, so a unit cannot be restarted before it was renewed.
        // Changes of different units go on independently, as each has its own entry.
        const std::uint32_t state = at == units.end() ? 0 : at->second;
        // Operations without a flag keep this 1 and so pass the test below.
        std::uint32_t flag = 1, backup = 0;
        if ((operation == 0 && (!in.U32(flag) || !in.U32(backup))) ||
            ((operation >= 4 && operation <= 6) && !in.U32(flag)) || in.Left() != 0 || operation > 7)
            return kArgumentInvalid;
        if (!Registers(flag)) return kStatusInvalid;
        switch (operation) {
        case 0:
        case 4:  // request: the unit may come off
            if (state != 0) return kUnitState;
            units[io] = 1;
            break;
        case 5:  // renew: a new unit is fitted
            if (state != 1) return kUnitState;
            units[io] = 2;
            break;
        case 6:  // restart: the new unit runs
            if (state != 2) return kUnitState;
            units[io] = 3;
            break;
        case 2:  // cancel: before the unit is restarted
            if (state == 0 || state == 3) return kUnitState;
            // Erasing the entry returns the unit to state 0, from which a new request may start.
            // Cancelling and ending return at once and send no status.
            units.erase(io);
            return kOk;
        case 3:  // end: after the restart (the older form ends a request too)
            if (state == 0) return kUnitState;
            units.erase(io);
            return kOk;
        // The confirmation changes nothing and goes on to the shared status below, so its reply
        // has the state twice.
        case 1: out.U32(state); break;
        case 7:  // the newer confirmation: the change in progress, whichever unit it is for
            out.U32(units.empty() ? 0 : units.begin()->second);
            return kOk;
        }
        // Looked up again because `state` still holds the value from before the step: after a
        // renewal it is 1 while the reply must say 2.
        out.U32(units.count(io) ? units[io] : 0);  // the cycle status: the step the change is in
        return kOk;
    }
    // Commands without a case above go to the store with the reader untouched, as the switch
    // itself reads nothing.
    default: return stores_.Handle(command, in, out);  // the random set-value writes
    }
}

}  // namespace twr::plc
