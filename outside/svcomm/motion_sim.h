// The moving part of the simulated amplifier: its clock, the machine (motor, load and loops, run
// by the parameters as they are written), the move profile, one sampling monitor per station, the
// monitor's raw commands of the graph's command table and the call log. The machine advances to
// the clock's present whenever it is asked; no thread runs it.
//
// Clock: real time by default; a stepped clock (control) moves only when told, or by a set step at
// every call into the server, so a program that polls the monitor moves time deterministically.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "outside/svcomm/sampling_monitor.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

class SimulatedAmplifier;

class MotionSim {
public:
    explicit MotionSim(SimulatedAmplifier& amp);
    ~MotionSim();

    // Everything back as at power-on: real-time clock, motor at rest, profile stopped with its
    // default settings, monitors idle and unprogrammed, recording allowed, call log empty and off.
    void Reset();
    // The motor back at rest at position 0, the clock and the move profile back to their start and
    // any recording in progress dropped; the settings stay.
    void Restart();

    // Clock.
    void SetClock(bool stepped, double stepMs);
    void AdvanceClock(double milliseconds);
    double TimeMs();  // amplifier time since power-on (or the last restart)
    // A call into the server: logged while the call log is on (with a guard word masked), then
    // the stepped clock moves on. `arguments` makes the argument text; it is called only for the log.
    template <class MakeArguments>
    void OnCall(std::string_view member, MakeArguments&& arguments) {
        if (callLogOn_.load(std::memory_order_relaxed)) LogCall(member, arguments());
        StepClock();
    }

    // Move profile (moves only while the servo is on).
    void SetMove(const MoveSettings& settings);
    void StartMove(bool on);
    // The load's real inertia ratio (the description's until set).
    void SetLoadRatio(double ratio);

    // Monitor control.
    void HoldMonitor(LONG hold);
    void ForbidRecording(bool forbid);

    // Runs `f(monitor)` on the station's monitor after the machine caught up with the clock. The
    // monitor works with the signal lists of `model`, the model of the link that addresses it (a
    // station addressed as another model gets a fresh monitor of that model).
    template <class F>
    auto WithMonitor(LONG station, const ModelDescription& model, F f) {
        std::lock_guard lock(mutex_);
        CatchUp();
        return f(MonitorOf(station, model), tick_);
    }

    // One raw frame of a link, as Generic_CommandData (or Generic_CommandDataUsb) hands it over.
    struct RawFrame {
        std::string command, dataNo, send;
        LONG inSize = 0, outSize = 0;
        bool boardLink = false;                   // the link is a board link
        bool usbMember = false;                   // sent with Generic_CommandDataUsb
        LONG station = 0;                         // the station the link addresses
        const ModelDescription* model = nullptr;  // the link's model
        std::string line;                         // the trigger line of the link's route
    };
    // Raw commands of the graph's command table that the amplifier answers (monitor_raw.cpp and
    // README.md): entry 1 (nothing to send), 4 and 14 (period values), 5-9 and 11 (programming
    // and start), 18-21 and entry 18's command with data number "03" (evaluations), 22 through
    // Generic_CommandDataUsb (preparation), 26 on the board link (go-ahead), 28-30 and the fixed
    // "36"/"04" and "36"/"05" (queries of the last recording). False when the frame is not one of them.
    bool Command(const RawFrame& frame, std::string& reply, LONG& result);

    // The call log is off at power-on: only a test or a person who reads it switches it on.
    void KeepCallLog(bool on);
    std::vector<std::string> CallLog() const;
    void ClearCallLog();

    // For the benchmark and tests: the machine state now.
    MachineState State();

private:
    void LogCall(std::string_view member, std::string arguments);
    // Moves a stepped clock on by one call's step; nothing to do (and no lock) otherwise.
    [[gnu::always_inline]] void StepClock() {
        if (steppedCalls_.load(std::memory_order_relaxed)) StepSteppedClock();
    }
    void StepSteppedClock();
    void CatchUp();
    void Configure();
    std::int64_t ClockTicks();
    SamplingMonitor& MonitorOf(LONG station, const ModelDescription& model);

    SimulatedAmplifier& amp_;
    mutable std::mutex mutex_;
    ServoMachine machine_;
    int modelType_ = -1;
    std::map<std::string, std::pair<int, int>> symbols_;  // parameter symbol -> group, number
    std::optional<double> loadRatio_;
    std::map<LONG, std::unique_ptr<SamplingMonitor>> monitors_;
    LONG hold_ = 0;
    bool forbidden_ = false;

    bool stepped_ = false;
    std::atomic<bool> steppedCalls_{false};  // stepped, with a step at every call
    double stepTicks_ = 0;
    double steppedTarget_ = 0;  // ticks, fractional
    std::chrono::steady_clock::time_point origin_;
    std::int64_t tick_ = 0;        // control ticks the machine has run
    std::int64_t originTick_ = 0;  // real clock: tick at origin_

    MoveSettings move_;
    bool moving_ = false;
    std::int64_t moveTicks_ = 0;  // ticks the profile has run (servo on)
    double movePosition_ = 0;

    std::atomic<bool> callLogOn_{false};
    std::deque<std::string> log_;
};

}  // namespace twr::svcomm
