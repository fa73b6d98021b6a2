// The sampling monitor of one station: channel slots, sizes, sampling period, trigger and the
// recording, in the standard (serial) and the USB (EX) forms. The machine feeds it one machine
// state per base period; the forms share the slots and the trigger.
//
// States: 0 complete or idle; 1 armed, waiting for the trigger; 2 recording after the trigger;
// 3 filling the part of the record before the trigger (the trigger is not armed yet); 4 preparing
// the transfer (a short while after the last sample). A recording without a trigger records at
// once. The last complete recording stays readable until the next start.
//
// Triggers: digital signal 1 or 2 (list 1 or list 2, the source is the list position), analog
// signal 3 (the source is the analog code; the level in display units) and -2 (the absolute
// display value crossing the level), -1 none. Condition 0 is the rising edge, any other value the
// falling one. Position 100 + q puts (9 - q) x 10 % of the record before the trigger sample.
//
// The graph's raw frames (monitor_raw.cpp) program the same slots and trigger in the amplifier's
// own naming: digital signals by their code (list 2 plus 80 hex), analog signals by list position,
// the level in raw units. A raw trigger also takes a role on the trigger line of its route: it
// fires the line when its own trigger comes, records when the line fires, or records at once.
// While a recording runs (any state but 0) programming is refused (SV_MONITOR_BUSY); a start
// re-arms. The queries answer from the settings of the last start (before any start: the
// programming), whichever form made it.
//
// Evaluations (settling time, overshoot) follow every move of the machine while they are set;
// the signals whose source is "settlingTime" and "overshoot" sample their last results.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/svcomm/model.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

// How a raw-programmed station takes its trigger on the trigger line of its route.
enum class LineRole {
    OWN,     // its own trigger only (the standard forms, or a raw trigger without a role frame)
    FIRE,    // "F3": its own trigger, and it fires the line when it comes
    FOLLOW,  // "F0": the line's trigger
    FREE,    // "F1": no trigger, it records at once
};

// The settling-time and overshoot evaluations of one station (-1: off).
struct EvaluationSettings {
    LONG settling = -1;  // 1: width in command pulses, 2: vibration level in mV, else the in-position range
    LONG criterion = 0;  // the width or the level
    LONG overshoot = -1;
    LONG timeMs = 0;  // overshoot measuring time from the end of the command
};

struct MonitorSample {
    std::array<std::int32_t, 3> analog{};
    std::uint8_t digital = 0;  // channel k in bit k
    bool operator==(const MonitorSample&) const = default;
};

// Raw value of an engineering value, and display value of a raw value, of one analog signal.
std::int32_t RawOf(const AnalogSignal& s, double engineering);
double DisplayOf(const AnalogSignal& s, std::int32_t raw);

class SamplingMonitor {
public:
    enum State : LONG { IDLE = 0, ARMED = 1, RECORDING = 2, FILLING = 3, PREPARING = 4 };
    enum Hold : LONG { HOLD_NONE = 0, HOLD_ARMED = 1, HOLD_RECORDING = 2, HOLD_RECORDING_BUSY = 3 };

    explicit SamplingMonitor(const ModelDescription& model);

    // Set-up (each answers SV_OK or a refusal code; SV_MONITOR_BUSY while a recording runs).
    LONG SetSlot(LONG group, LONG slot, LONG kind);
    LONG SetTime(LONG milliseconds);  // standard form: the recording length
    LONG SetSizeEX(LONG size);
    LONG SetSamplingTimeEX(LONG setting);  // (setting + 1) USB base periods
    LONG SetDigitalTrigger(LONG signal, LONG source, LONG condition, LONG position);
    LONG SetAnalogTrigger(LONG signal, LONG source, LONG condition, LONG position, const std::string& level);
    LONG BufferSize() const { return model_.monitor.bufferSize; }
    const ModelDescription& Model() const { return model_; }

    // Raw frames of the graph's command table (monitor_raw.cpp). Texts are the frames' send texts.
    LONG RawChannels(const std::string& text);  // 16 hex digits: 4 digital codes, 3 analog positions, "FF"
    LONG RawSampling(const std::string& text);  // the setting c: (c + 1) base periods
    // A trigger frame: position digit, edge digit, then a source (a digital code, or an analog
    // position) or a role code "F0", "F1", "F3" taken for the line `line`.
    LONG RawTrigger(bool analog, const std::string& text, const std::string& line);
    LONG RawLevel(const std::string& text);                  // raw units, two's complement
    LONG RawEvaluation(int entry, const std::string& text);  // entries 18-21
    // Queries of the last recording's settings.
    std::string QueryChannels() const;            // 16 characters: digital codes, analog codes, "FF"
    std::string QueryTrigger(bool analog) const;  // position digit, edge digit, source
    std::string QueryLevel() const;               // display units, rounded, signed 16-bit
    std::string QuerySampling() const;            // the setting c, signed 16-bit
    const std::string& Line() const { return line_; }
    LineRole Role() const { return role_; }

    // Evaluations: the machine's state and its command increment of every control tick.
    bool Evaluating() const { return evaluation_.settling != -1 || evaluation_.overshoot != -1; }
    void Evaluate(const MachineState& s, double commandIncrement, const LoopGains& gains);

    // Recording. `now` is the control tick of the start.
    void Start(bool usb, std::int64_t now);
    void Stop();
    LONG CurrentState() const { return state_; }
    // The state a query answers: the current one, except that a recording held busy answers 3
    // to every tenth query.
    LONG QueriedState();
    void SetHold(LONG hold) { hold_ = hold; }

    // The next control tick at which the monitor takes a sample (-1: none wanted).
    std::int64_t NextSampleTick() const { return state_ == IDLE ? -1 : nextTick_; }
    // Takes the sample of the machine state at NextSampleTick(); true when this sample fired a
    // trigger that the line of a FIRE station carries to the others.
    bool Sample(const MachineState& state);
    // The trigger line of this station's route fired at `tick`: a FOLLOW station waiting for its
    // trigger takes the state of that instant as its trigger sample.
    void LineFired(const MachineState& state, std::int64_t tick);

    // Reading the complete recording.
    LONG Read(LONG type, LONG top, LONG size);
    LONG Point(LONG index, MonitorSample& out) const;  // only a point made available by Read
    LONG Record(const std::vector<MonitorSample>*& out) const;
    LONG ChangeData(LONG code, LONG raw, double& display) const;
    LONG AnalogCount() const { return static_cast<LONG>(model_.analogSignals.size()); }
    LONG AnalogCode(LONG index, LONG& code) const;

private:
    struct Trigger {
        LONG signal = -1;  // 1, 2 digital; 3, -2 analog; -1 none
        LONG source = 0;
        bool falling = false;
        int position = 104;
        double level = 0;  // display units
    };
    LONG ArmTrigger(const Trigger& t, const DigitalSignal* digital, const AnalogSignal* analog);
    // The settings a recording was made with (the queries read them).
    struct Settings {
        std::array<const DigitalSignal*, 4> digital{};
        std::array<const AnalogSignal*, 3> analog{};
        Trigger trigger;
        const AnalogSignal* triggerAnalog = nullptr;
        const DigitalSignal* triggerDigital = nullptr;
        LineRole role = LineRole::OWN;
        LONG setting = 0;  // sampling setting c of the form
    };
    Settings Current(bool usb) const;
    Settings Queried() const { return started_ ? last_ : Current(usbTimed_); }
    double TriggerValue(const MachineState& s) const;
    MonitorSample Take(const MachineState& s) const;
    double Quantity(const MachineState& s, const std::string& source) const;
    void Fire(const MonitorSample& m);
    void Finish();
    bool Busy() const { return state_ != IDLE; }
    bool IsList2(const DigitalSignal* d) const;

    const ModelDescription& model_;
    std::array<const DigitalSignal*, 4> digital_{};
    std::array<const AnalogSignal*, 3> analog_{};
    const AnalogSignal* triggerAnalog_ = nullptr;
    const DigitalSignal* triggerDigital_ = nullptr;
    Trigger trigger_;
    int standardPeriods_ = 1;  // sampling period in base periods
    int usbPeriods_ = 1;
    int usbSize_;
    bool usbTimed_ = false;  // the last timing set was the USB form's
    LineRole role_ = LineRole::OWN;
    std::string line_;
    Settings last_;  // of the last start
    bool started_ = false;

    EvaluationSettings evaluation_;
    double settlingMs_ = 0, overshoot_ = 0;  // the results the signals sample
    bool commanding_ = false;
    int direction_ = 0;                // of the last command
    std::int64_t ticksSinceEnd_ = -1;  // control ticks since the command ended (-1: none)
    std::int64_t lastOutside_ = -1;    // ticksSinceEnd_ at which the settling band was last left

    // The recording in progress.
    LONG state_ = IDLE;
    LONG hold_ = HOLD_NONE;
    LONG busyQueries_ = 0;
    std::int64_t nextTick_ = 0;
    std::int64_t interval_ = 1;  // control ticks between samples
    std::int64_t preparedAt_ = 0;
    int size_ = 0, pre_ = 0;
    std::vector<MonitorSample> buffer_;  // the ring before the trigger, then the record
    std::size_t ringHead_ = 0;
    std::optional<double> previous_;  // trigger value of the previous sample

    // The last complete recording.
    std::vector<MonitorSample> complete_;
    bool haveComplete_ = false;
    LONG readTop_ = 0, readSize_ = 0;
};

}  // namespace twr::svcomm
