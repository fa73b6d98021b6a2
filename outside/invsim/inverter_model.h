// The simulated inverter: its parameters (a RAM and an EEPROM value each), its EEPROM word area,
// and its drive (set frequency, run command, an output frequency that ramps at the acceleration
// and deceleration times of its parameters, output voltage on a V/f line, output current from a
// small load model, terminals, trips and an error history of 8 entries), all on one clock that is
// real or stepped. Deterministic: the same commands on the stepped clock give the same values.
// Not thread-safe: the caller holds one lock around it (the serial attachment does).
//
// A write of type 0 stores the RAM and the EEPROM value, a write of type 1 the RAM value only; a
// power cycle brings the RAM values back from the EEPROM. A read of type 0 answers the EEPROM
// value, a read of type 1 the RAM value; the drive works with the RAM values.
#pragma once
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "outside/invsim/description.h"

namespace twr::invsim {

// What a request may fail with (the description maps each to its refusal code).
enum class Refusal { None, Format, DataRange, Mode, Protected };

// One stored value of a parameter. Plain, meter and analog parameters use `value`; program steps
// use value (the frequency), direction and the time; parameter 231 the time.
struct StoredValue {
    std::uint32_t value = 0;
    int direction = 0;  // 0 stop, 1 forward, 2 reverse
    int timeInt = 0, timeDec = 0;
    std::uint32_t point = 0;  // analog calibration: the analog point
    bool checked = false;     // meter calibration: calibrated
    bool operator==(const StoredValue&) const = default;
};

enum class RunCommand { Stop, Forward, Reverse };

struct ErrorHistoryEntry {
    int code = 0;
    std::uint32_t frequency = 0;  // 0.01 Hz
    std::uint32_t current = 0;    // 0.01 A
    bool operator==(const ErrorHistoryEntry&) const = default;
};

// The machine analyzer: a test torque driven into a small mechanical model (a load inertia on a
// spring-damper coupling) and the response it measures at 256 points.
struct AnalyzerState {
    int torque = 100;         // 0.1 % of the rated torque
    int strokeLimit = 0;      // 0.1 revolution; 0: not set (the analysis refuses to start)
    int axisDirection = 0;    // 0 forward, 1 reverse
    int filterTimeConst = 0;  // ms
    int tuning = 0;           // 0 idle, 1 measuring, 2 finished
    int error = 0;            // 0 none, 1 no stroke limit, 2 stroke limit exceeded
    int cycle = 0;            // the sample cycle code 0-2 (1, 2, 4 ms)
    double startedMs = 0;
};
inline constexpr int kAnalyzerPoints = 256;

// The high-speed monitor sampling: up to four digital and four analog channels sampled at a fixed
// period while it runs, the samples kept until a poll takes them. A digital channel n reads output
// terminal bit n (0-7) or input terminal bit n - 8 (8-15), others 0; an analog channel n reads
// monitor type n in its units (0 for a type the model does not produce), held to 16 bits. The
// sampling time is the mask in milliseconds. A trip while sampling marks the sample taken at it
// (trip flag) and ends the sampling with an error the next polls report.
struct SamplingState {
    std::array<int, 4> digital{0xFF, 0xFF, 0xFF, 0xFF};  // channel numbers, FFh unused
    std::array<int, 4> analog{0xFF, 0xFF, 0xFF, 0xFF};
    int digitalCount = 0, analogCount = 0;
    unsigned mask = 1;
    bool running = false;
    bool error = false;  // ended by a trip: polls answer the error packet until a stop or start
    double nextMs = 0;   // model time of the next sample
    std::uint8_t cycle = 0;
};
struct Sample {
    std::uint8_t cycle = 0;
    std::uint8_t bits = 0;  // bit 7 trip, bits 0-6 the digital channels
    int analogCount = 0;
    std::array<std::uint16_t, 4> analog{};
};
inline constexpr std::size_t kMaxHeldSamples = 400000;  // the oldest go beyond this
inline constexpr std::size_t kMaxPacketSamples = 255;

// The line settings the inverter listens with (from its communication parameters), or those of
// the line. A pseudo-terminal carries the rate and the stop bits but always takes 8 data bits
// without parity, so the line's data bits (0) and parity (-1) are not known there.
struct LineSettings {
    int rate = 19200;
    int dataBits = 8;
    int parity = 2;  // 0 none, 1 odd, 2 even
    int stopBits = 2;
    bool operator==(const LineSettings&) const = default;
};
std::string LineSettingsText(const LineSettings& s);  // "19200 8 E 2", "?" for what is not known
// Whether an inverter listening with `own` hears a line at `line` (what the line does not carry
// is taken as agreeing).
bool Hears(const LineSettings& own, const LineSettings& line);

// Input terminal bits: forward and reverse run. Output terminal bits: running, up to frequency,
// fault.
inline constexpr unsigned kInputForward = 0x01, kInputReverse = 0x02;
inline constexpr unsigned kOutputRunning = 0x01, kOutputUpToFrequency = 0x02, kOutputFault = 0x08;
inline constexpr std::size_t kErrorHistorySize = 8;

class InverterModel {
public:
    explicit InverterModel(InverterDescription description);

    const InverterDescription& Description() const { return d_; }

    // Clock: real by default; stepped, it moves only by Advance.
    void SetClock(bool stepped);
    bool ClockStepped() const { return stepped_; }
    void Advance(double milliseconds);
    double TimeMs();  // model time since start (brings a real clock up to date first)

    // Power cycle: RAM values from the EEPROM, the drive stopped at rest, a trip reset, access
    // levels locked, the communication settings taken anew.
    void PowerCycle();

    // Parameters. `eeprom` selects the EEPROM value (type 0) rather than the RAM value (type 1).
    const StoredValue* Read(int number, bool eeprom) const;
    // Writes a whole stored value after the checks of its kind (range, running, protection).
    Refusal Write(int number, const StoredValue& value, bool eeprom);
    // Sets a parameter's RAM and EEPROM value without the checks of a write (the station an
    // inverter is started at); a communication parameter takes effect at once.
    void Preset(int number, std::uint32_t value);
    // Parameter clear of type 0-2 with its word.
    Refusal Clear(int type, std::uint16_t word);
    // Marks a parameter as kept by a parameter clear (-1 takes every mark away).
    Refusal SetClearValue(int number);
    // Clear information of a parameter: bit 0 kept by a clear, bits 8-15 its group, bits 16-18
    // the clear types that reset it.
    std::optional<std::uint32_t> ClearValueInfo(int number) const;
    std::optional<std::uint16_t> EepromWord(int address) const;
    Refusal SetEepromWord(int address, std::uint16_t word);
    // Function group information of a parameter: bit 0 member, bits 16-27 the parameter number.
    std::uint32_t FunctionGroupInfo(int number, int group) const;
    int AutoTuningStatus() const { return autoTuning_; }
    void ReleaseLevel(int level) { releasedLevel_ = level; }
    int ReleasedLevel() const { return releasedLevel_; }

    // Run-command bits as the computer link writes them (bit 1 forward, bit 2 reverse); both or
    // neither stop the drive.
    void SetRunBits(unsigned bits);
    unsigned RunBits() const { return runBits_; }
    // The set frequency kept in the EEPROM (a power cycle starts from it).
    Refusal StoreFrequency(double hz);
    double StoredFrequencyHz() const { return storedHz_; }
    // A word of the trace buffer: the monitor of that type as it is now, low 16 bits; 0 for none.
    std::uint16_t TraceWord(int address);
    // The output voltage on the V/f line at `hz`.
    double VoltageAt(double hz) const;
    // The parameter-unit code as written (code, version, sub-number).
    void SetPuCode(std::string code) { puCode_ = std::move(code); }
    const std::string& PuCode() const { return puCode_; }
    // Function information words 0-15; they read back what was written.
    std::uint32_t FunctionInfo(int n) const { return functionInfo_.at(static_cast<std::size_t>(n)); }
    void SetFunctionInfo(int n, std::uint32_t word) { functionInfo_.at(static_cast<std::size_t>(n)) = word; }
    // The machine analyzer. Start is refused while the drive runs (Mode).
    AnalyzerState& Analyzer();
    Refusal StartAnalyzer(int code, int cycle);
    // The rated torque (0.01 N m) from the rated current and voltage; a data point (torque in
    // 0.1 %, the cycle count at which it was sampled), empty before the analysis has finished.
    std::uint32_t RatedTorque() const;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> AnalyzerPoint(int index);

    // The high-speed monitor sampling. Channel and count changes are refused while it runs
    // (Mode); a count outside 0-4 or a channel above 255 is DataRange.
    Refusal SetSamplingChannels(bool analog, const std::array<int, 4>& channels);
    Refusal SetSamplingCounts(int analogCount, int digitalCount);
    Refusal SetSamplingMask(unsigned mask);
    // Start and stop with the description's words (a wrong word: Protected).
    Refusal StartSampling(std::uint16_t word);
    Refusal StopSampling(std::uint16_t word);
    // A different analog count for the samples from now on, while sampling runs (a scenario).
    void ChangeSampledAnalogCount(int analogCount);
    const SamplingState& Sampling() const { return sampling_; }
    // The next sample packet: type 1-4 (that many analog channels) or FEh (none), the number of
    // samples, the records (cycle, trip and digital bits, analog words most significant byte
    // first), at most 255 samples of one analog count; FFh 00 after a trip; empty when nothing is
    // held.
    std::string TakeSamplePacket();
    std::size_t HeldSamples() const { return held_.size(); }

    // Analog inputs (0.1 % of full scale), set from outside.
    void SetAnalogInput(int input, std::uint32_t permille);
    std::uint32_t AnalogInput(int input) const;

    // The drive.
    Refusal SetFrequency(double hz);  // clamped to the minimum and maximum frequency
    void Run(RunCommand command);
    void Trip(int code);
    // Forgets every entry of the error history.
    void ClearErrorHistory();
    // The operation mode (which source commands the drive); changed only while the drive stands,
    // and back to 0 by a power cycle.
    Refusal SetOperationMode(int mode);
    int OperationMode() const { return operationMode_; }
    double SetFrequencyHz() const { return setHz_; }
    RunCommand Command();
    double OutputFrequencyHz();  // signed: negative in reverse
    double OutputCurrentA();
    double OutputVoltageV();
    bool Tripped();
    int TripCode();
    unsigned InputTerminals();
    unsigned OutputTerminals();
    const std::deque<ErrorHistoryEntry>& ErrorHistory() { return history_; }
    // A monitor value in its units; empty for a type the model does not produce.
    std::optional<std::uint32_t> Monitor(int type);
    const MonitorSpec* MonitorOf(int type) const;

    // Communication settings taken at the last power cycle.
    int Station() const { return station_; }
    LineSettings Line() const { return line_; }
    bool WaitDigitInFrame() const { return waitDigit_; }
    int FixedWaitMs() const { return fixedWaitMs_; }
    int Terminator() const { return terminator_; }

    // State file: the EEPROM values, EEPROM words and error history, read now (when the file
    // exists) and written at every change of them. False for a file that exists but cannot be
    // used; it is set aside and the model starts from its description.
    bool UseStateFile(const std::filesystem::path& file);

private:
    struct Parameter {
        StoredValue ram, eeprom;
    };
    StoredValue Initial(const ParameterSpec& spec) const;
    double Real(int number) const;  // the RAM value of a parameter with its decimals
    void TakeCommunication();
    void Sync();
    void Step(double seconds);
    void Pass(double milliseconds);  // model time goes on, samples taken at their moments
    void TakeSample();
    double Current(double rate) const;
    void DoTrip(int code);
    void Persist() const;
    bool Running() const { return command_ != RunCommand::Stop || outHz_ != 0; }

    InverterDescription d_;
    std::map<int, Parameter> parameters_;
    std::set<int> keptByClear_;
    std::vector<std::uint16_t> eepromWords_;
    std::map<int, std::uint32_t> analogInputs_;
    int autoTuning_ = 0;
    int releasedLevel_ = 0;

    bool stepped_ = false;
    bool passing_ = false;
    double timeMs_ = 0;
    std::chrono::steady_clock::time_point lastReal_;

    double setHz_ = 0;
    double storedHz_ = 0;
    unsigned runBits_ = 0;
    std::string puCode_;
    std::array<std::uint32_t, 16> functionInfo_{};
    AnalyzerState analyzer_;
    SamplingState sampling_;
    std::deque<Sample> held_;
    RunCommand command_ = RunCommand::Stop;
    int operationMode_ = 0;
    double outHz_ = 0;
    double rate_ = 0;  // Hz/s of the present ramp, 0 when steady
    bool tripped_ = false;
    int tripCode_ = 0;
    std::deque<ErrorHistoryEntry> history_;

    int station_ = 0;
    LineSettings line_;
    bool waitDigit_ = true;
    int fixedWaitMs_ = 0;
    int terminator_ = 1;
    std::filesystem::path stateFile_;
};

}  // namespace twr::invsim
