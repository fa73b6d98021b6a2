// What a simulated PLC keeps for the remote operations (outside/plc/README.md, "Remote operation"):
// the registrations of the scan-time measurement, the program lists, simulation, parts run and skip
// run; the programs that joined the scans beside "MAIN" of drive 0; the keywords that protect files
// of the drive store; the system change, the device backup and the memory card; the SFC debugging
// state of the SFC program the PLC runs; the unit-change sequence per I/O number.
//
// Not thread-safe: the simulator holds its lock around every use.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace twr::plc {

struct PlcOperationState {
    // The scan-time measurement between two steps of the running program.
    struct ScanTime {
        bool registered = false;
        std::uint32_t startStep = 0, endStep = 0;
        std::uint64_t clockAtLast = 0;  // the PLC's clock when it was last sampled
        bool sampled = false;
        std::uint32_t first = 0, now = 0, max = 0, min = 0;   // the interval
        std::uint32_t scanNow = 0, scanMax = 0, scanMin = 0;  // the whole scan
    } scanTime;
    bool programList = false, intProgramList = false;
    // The stored programs of drive 0 that joined the scans, in the order they joined.
    std::vector<std::string> joined;
    // Keywords by drive, file name and file type: the bytes received (the drive's own keyword of the
    // older form has the empty name and type 0).
    std::map<std::tuple<std::uint32_t, std::string, std::uint32_t>, std::string> keywords;
    struct Simulation {
        bool registered = false;
        std::uint32_t refreshes = 0, bufferAccess = 0, drive = 0;
        std::string file;
    } simulation;
    struct PartsRun {
        bool registered = false, running = false;
        std::string file;
        std::vector<std::uint16_t> data;  // 46 words: the break step, the loops, ...
        std::uint64_t startClock = 0;
    } partsRun;
    struct SkipRun {
        bool registered = false;
        std::string file;
        std::vector<std::uint16_t> data;
    } skipRun;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> systemChange;
    std::optional<std::vector<std::int64_t>> deviceBackup;  // the D registers as backed up
    struct MemoryCard {
        std::uint32_t state = 0;  // 0 idle, 1 prepared, 2 backed up
        std::string title;
        std::uint32_t bytes = 0;
    } memoryCard;
    // SFC debugging: active blocks and their active steps, breaks, the last operation of each kind.
    std::map<std::uint32_t, std::set<std::uint32_t>> activeSteps;  // by active block
    std::set<std::uint32_t> blockBreaks;
    std::vector<std::array<std::uint16_t, 3>> stepBreaks;
    std::array<std::uint16_t, 3> blockRun{}, stepRun{}, oneStepRun{}, stepReset{};
    std::array<std::uint16_t, 5> end{};
    // Unit change by I/O number: 1 requested (the unit may come off), 2 renewed (a new unit fitted),
    // 3 restarted; absent when none runs.
    std::map<std::uint32_t, std::uint32_t> unitChanges;
};

}  // namespace twr::plc
