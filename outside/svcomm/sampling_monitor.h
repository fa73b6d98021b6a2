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
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/svcomm/model.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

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
    enum Hold : LONG { HOLD_NONE = 0, HOLD_ARMED = 1, HOLD_RECORDING = 2 };

    explicit SamplingMonitor(const ModelDescription& model);

    // Set-up (each answers SV_OK or a refusal code).
    LONG SetSlot(LONG group, LONG slot, LONG kind);
    LONG SetTime(LONG milliseconds);       // standard form: the recording length
    LONG SetSizeEX(LONG size);
    LONG SetSamplingTimeEX(LONG setting);  // (setting + 1) USB base periods
    LONG SetDigitalTrigger(LONG signal, LONG source, LONG condition, LONG position);
    LONG SetAnalogTrigger(LONG signal, LONG source, LONG condition, LONG position, const std::string& level);
    LONG BufferSize() const { return model_.monitor.bufferSize; }

    // Recording. `now` is the control tick of the start.
    void Start(bool usb, std::int64_t now);
    void Stop();
    LONG CurrentState() const { return state_; }
    void SetHold(LONG hold) { hold_ = hold; }

    // The next control tick at which the monitor takes a sample (-1: none wanted).
    std::int64_t NextSampleTick() const { return state_ == IDLE ? -1 : nextTick_; }
    // Takes the sample of the machine state at NextSampleTick().
    void Sample(const MachineState& state);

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
    double TriggerValue(const MachineState& s) const;
    MonitorSample Take(const MachineState& s) const;
    void Finish();

    const ModelDescription& model_;
    std::array<const DigitalSignal*, 4> digital_{};
    std::array<const AnalogSignal*, 3> analog_{};
    const AnalogSignal* triggerAnalog_ = nullptr;
    const DigitalSignal* triggerDigital_ = nullptr;
    Trigger trigger_;
    int standardPeriods_ = 1;  // sampling period in base periods
    int usbPeriods_ = 1;
    int usbSize_;

    // The recording in progress.
    LONG state_ = IDLE;
    LONG hold_ = HOLD_NONE;
    std::int64_t nextTick_ = 0;
    std::int64_t interval_ = 1;       // control ticks between samples
    std::int64_t preparedAt_ = 0;
    int size_ = 0, pre_ = 0;
    std::vector<MonitorSample> buffer_;  // the ring before the trigger, then the record
    std::size_t ringHead_ = 0;
    std::optional<double> previous_;     // trigger value of the previous sample

    // The last complete recording.
    std::vector<MonitorSample> complete_;
    bool haveComplete_ = false;
    LONG readTop_ = 0, readSize_ = 0;
};

}  // namespace twr::svcomm
