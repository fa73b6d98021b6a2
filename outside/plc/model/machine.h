// One simulated PLC: its CPU type, device memory, program, clock and run state. In RUN every scan
// takes the input image of X, runs the program, writes Y, counts timers (100 ms base on the PLC's
// clock) and counters (rising edges of their coils), and keeps the special relays and registers:
// SM400 always on, SM401 always off, SM412 a 1-second clock (on for 500 ms, off for 500 ms), SD520
// the last scan time in ms, SD412 the count of seconds. STOP runs nothing and turns the outputs
// off; PAUSE runs nothing and keeps them.
//
// The clock is real (Advance with the time elapsed) or stepped (StepClock runs scans of a fixed
// scan time). Power-on clears every device but the latch relays L and the file registers R and ZR,
// which the state file keeps with the program.
//
// Not thread-safe: the simulator holds a lock around every use.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "outside/plc/model/cpu_types.h"
#include "outside/plc/model/program.h"

namespace twr::plc {

enum class PlcRunMode { Stop, Run, Pause };
const char* PlcRunModeName(PlcRunMode state);

class PlcMachine {
public:
    explicit PlcMachine(const CpuType& type);

    const CpuType& Type() const { return type_; }
    PlcRunMode State() const { return state_; }
    void SetState(PlcRunMode state);

    // Loads a program in instruction-list text; false with `error` naming the line.
    bool LoadProgram(const std::string& text, std::string& error);
    const Program& CurrentProgram() const { return program_; }
    const std::string& ProgramSource() const { return source_; }

    // Whether a device range lies inside the type's table (count >= 1).
    bool InRange(DeviceCode code, std::uint32_t number, std::uint32_t count = 1) const;
    // Block access in 16-bit words: a word device word by word (a 32-bit device gives its low word
    // then its high word per device), a bit device 16 bits to a word, lowest number in bit 0.
    // Writes of X go to the input image. The range must have been checked.
    std::vector<std::uint16_t> ReadWords(DeviceCode code, std::uint32_t number, std::uint32_t words) const;
    void WriteWords(DeviceCode code, std::uint32_t number, const std::vector<std::uint16_t>& values);
    // Words a block of `words` words spans of a device kind (bits: 16 per word; 32-bit: 1 per 2 words).
    static std::uint32_t DevicesSpanned(DeviceCode code, std::uint32_t words);
    // One device's value (a bit 0/1, a word, a 32-bit value); X reads the image the program sees.
    std::int64_t Get(DeviceCode code, std::uint32_t number) const;
    void Set(DeviceCode code, std::uint32_t number, std::int64_t value);
    // Clears every device of a kind.
    void Clear(DeviceCode code);

    // The stepped clock: `ms` of PLC time in scans of the fixed scan time (the last scan shorter).
    void StepClock(std::uint32_t ms);
    std::uint32_t ScanTimeMs() const { return scanMs_; }
    void SetScanTimeMs(std::uint32_t ms) { scanMs_ = ms == 0 ? 1 : ms; }
    // The real clock: one scan (in RUN) covering `elapsedMs` of PLC time.
    void Advance(std::uint32_t elapsedMs);
    std::uint64_t ClockMs() const { return clockMs_; }
    // Called at the end of every scan in RUN, after the program ran (the traces and the data
    // logging sample the devices there).
    void AddScanObserver(std::function<void()> observer) { scanObservers_.push_back(std::move(observer)); }

    // Power-off and on: every device cleared but L, R and ZR; program and state kept.
    void PowerCycle();
    // The state file: program text, L, R and ZR (only nonzero values stored), and the members of
    // `more` (an object, when given) beside them. Load: false with `error` when the file exists but
    // cannot be used; a missing file is no error.
    bool SaveState(const std::string& path, std::string& error, const nlohmann::json* more = nullptr) const;
    bool LoadState(const std::string& path, std::string& error);

private:
    void Scan(std::uint32_t elapsedMs);
    void RunProgram(std::uint32_t elapsedMs);
    std::int32_t Source(const Operand& o) const;
    void Destination(const Operand& o, std::int64_t value);
    std::vector<std::uint8_t>& Bits(DeviceCode code);
    const std::vector<std::uint8_t>* BitsOf(DeviceCode code) const;
    std::vector<std::int32_t>* WordsOf(DeviceCode code);
    const std::vector<std::int32_t>* WordsOf(DeviceCode code) const;

    CpuType type_;
    PlcRunMode state_ = PlcRunMode::Stop;
    Program program_;
    std::string source_;
    std::map<DeviceCode, std::vector<std::uint8_t>> bits_;
    std::map<DeviceCode, std::vector<std::int32_t>> words_;
    std::vector<std::uint8_t> inputImage_;
    std::vector<std::uint32_t> timerMs_;    // per timer: PLC time accumulated while its coil is on
    std::vector<std::uint8_t> edgeMemory_;  // per PLS/PLF instruction: the condition of the last scan
    std::uint32_t scanMs_ = 10;
    std::uint64_t clockMs_ = 0;
    std::vector<std::function<void()>> scanObservers_;
};

}  // namespace twr::plc
