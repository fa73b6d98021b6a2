// The moving part of the simulated amplifier: its clock, one machine per station (motor, load and
// loops, made from the station's model description and run by its parameters as they take
// effect), each station's move profile and sampling monitor, the monitor's raw commands of the
// graph's command table and the call log. The machines advance together on the one clock to its
// present whenever it is asked; no thread runs them.
//
// Clock: real time by default; a stepped clock (control) moves only when told, or by a set step at
// every call into the server, so a program that polls the monitor moves time deterministically.
#pragma once
#include <array>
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

#include "outside/svcomm/gain_measure.h"
#include "outside/svcomm/load_estimate.h"
#include "outside/svcomm/machine_analyzer.h"
#include "outside/svcomm/sampling_monitor.h"
#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

class SimulatedAmplifier;

// The machine conditions behind the alarms: the torque at or above the rated torque for
// kOverloadMs raises the "overload" alarm; a motor speed above kOverspeedFactor times the rated
// speed the "overspeed" one. They are looked at every kConditionTicks control ticks.
inline constexpr double kOverloadMs = 300.0;
inline constexpr double kOverspeedFactor = 1.2;
inline constexpr int kConditionTicks = 18;

// How long a power cycle keeps a station off, in amplifier time.
inline constexpr double kPowerCycleMs = 1000.0;

// How long a self-diagnosis of the inputs and outputs runs, in amplifier time.
inline constexpr double kSelfDiagnosisMs = 2000.0;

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
    // `station` is the address the call reaches; the log names it in its second mode.
    template <class MakeArguments>
    void OnCall(std::string_view member, MakeArguments&& arguments, LONG station = -1) {
        if (callLogOn_.load(std::memory_order_relaxed)) LogCall(member, arguments(), station);
        StepClock();
    }

    // Move profiles (each moves only while its station's servo is on). Until one is set, a
    // station's profile is the default one with a distance of its own (DefaultMove). SetMove sets
    // the profile of the station the device answers first; StartMove starts or stops every
    // station's profile.
    void SetMove(const MoveSettings& settings);
    void SetMove(LONG station, const MoveSettings& settings);
    void StartMove(bool on);
    static MoveSettings DefaultMove(LONG station);
    // The load's real inertia ratio of every station's machine (its description's until set).
    void SetLoadRatio(double ratio);
    // The resonance of every station's machine on its coupling (Hz) and its damping ratio (the
    // description's until set; 0 or less keeps the description's value).
    void SetResonance(double hz, double damping);
    // A constant torque on every station's load (ServoMachine::SetLoadTorque): in N m, or in % of
    // each station's rated motor torque; 0 none. Kept over a power cycle (it is the machine's);
    // Reset clears it.
    void SetLoadTorque(double newtonMetres);
    void SetLoadTorquePercent(double percent);
    // The loop a station's machine runs now (gains in use, the compensation).
    ServoMachine::RunningLoop LoopNow(LONG station);
    // The motor and load the station's machine runs with now.
    PlantMotor Plant(LONG station);
    // A station's machine switched off and on again: motor at rest at 0, its move back to its
    // start, its monitor fresh (the recording and the settings lost), and no servo for the
    // duration of the cycle (kPowerCycleMs of amplifier time); it runs with the parameters in
    // effect from then on.
    void PowerCycle(LONG station);
    // Whether the station is within a power cycle now (its links answer as lost).
    bool PoweredOff(LONG station);

    // ---- Test operation of each station: its mode (0 none, 1 to 7), its test input word, the
    // keep-alive of the modes that end without calls, its ready output and its JOG command.
    // The station's mode now (a mode whose time ran out has ended).
    int TestMode(LONG station);
    // Switches the mode: from 0 to any mode, from a mode to itself and back to 0; another switch
    // is refused (SV_TEST_MODE_BUSY). After IgnoreNextModeSwitch the next switch answers SV_OK
    // and changes nothing.
    LONG SelectTestMode(LONG station, int mode);
    // Ends the station's mode now (-1: every station, and the motion board disarmed), as the
    // amplifier does when it ends it.
    void DropTestMode(LONG station);
    void IgnoreNextModeSwitch();
    // A call reached the station: a mode that ends without calls stays on.
    void KeepTestAlive(LONG station) {
        if (anyTimedMode_.load(std::memory_order_acquire)) TouchTestMode(station);
    }
    // A diagnosis result was read: mode 7 stays on for its hold time from now.
    void NoteDiagnosisRead(LONG station);
    // The test input word (TestRun_SetDI): outside a test mode it is taken and has no effect.
    LONG SetTestInput(LONG station, LONG bits);
    LONG TestInput(LONG station);
    // The servo-on bit (field 1) of the test input word in a test mode.
    bool TestServoRequest(LONG station);
    // The ready output: the machine ready (servo on, no alarm) for the ready delay; false while
    // the control holds the ready status.
    bool ReadyOutput(LONG station);
    // The move-complete output: the last positioning move ran to its end and the motor is in
    // position; off from the next start.
    bool MoveComplete(LONG station);
    // The command pulses the positioning move under way still has to go (0 when none).
    double RemainingTravel(LONG station);
    // The test status read: "0000" ready and still, "0001" moving, "0003" not ready (an alarm, a
    // power cycle, or the ready status held by the control).
    std::string TestStatus(LONG station);
    // The ready delay in ms (-1: each description's), and the amplifier held not ready (the ready
    // status "0001", the test status "0003").
    void SetReadyDelay(double ms);
    void HoldReadyStatus(bool hold);
    bool ReadyStatusHeld();
    // The JOG command of test mode 1: the speed (r/min) and the time constant (ms from standstill
    // to the motor's rated speed) it ramps along. SV_TEST_MODE_OFF outside a test mode.
    LONG SetJogSpeed(LONG station, double rpm);
    LONG SetJogTimeConstant(LONG station, double ms);
    // Positioning of test mode 2 (positioning.cpp): the travel (entry 1, pulses), the settings
    // word (entry 2: character 2 "1" counts the travel in command pulses through the gear, "0" in
    // encoder pulses; character 3 "1" goes on to the next encoder Z pulse after the travel;
    // character 4 "1" the reverse direction), the start (entry 3, with the servo-on bit and the
    // ready output) and the control words "STOP", "GO  " and "CLR " (entry 4). The move ramps
    // along the test time constant to the test speed and down to the end of the travel.
    // SV_TEST_MODE_OFF outside test mode 2; the start without servo or ready output
    // SV_POSITION_NOT_READY; another control word SV_COMMAND_FRAME.
    LONG SetPositionTravel(LONG station, LONG pulses);
    LONG SetPositionSettings(LONG station, const std::string& word);
    LONG StartPosition(LONG station);
    LONG ControlPosition(LONG station, const std::string& word);
    // Step feed of test mode 5 (step_feed.cpp). The arming write opens the starts of the mode it
    // came in; SelectStepPoint picks the point the next start goes to (its position in command
    // pulses from the origin, its speed in r/min and its acceleration and deceleration time
    // constants in ms from standstill to the motor's rated speed). The test input word drives the
    // move (SetTestInput): a rising start bit (field 4) with the servo-on (field 1) and operation
    // (field 10) bits starts it once armed, a point selected and the ready output on; a rising
    // stop bit (field 11) ramps it down to a hold, the next one goes on with the rest; a word
    // without the operation bit ramps it down and drops it. SV_TEST_MODE_OFF outside mode 5.
    struct StepPoint {
        double position = 0, speed = 0, accelMs = 0, decelMs = 0;
    };
    LONG ArmStepFeed(LONG station);
    LONG SelectStepPoint(LONG station, const StepPoint& point);
    // The step-feed status word of entry 3: bit 0 on while mode 5 holds, and the input-signal
    // option (the option word's bit of field 9).
    LONG StepStatusWord(LONG station, LONG& word);
    // A status word written on entry 4: its option bit becomes the input-signal option.
    LONG SetStepStatusWord(LONG station, LONG word);
    // The input-signal option word of the raw commands (eight hexadecimal digits).
    LONG OptionWord(LONG station);
    void SetOptionWord(LONG station, LONG word);
    // Permission mode 3 of TestRun_SetPermission (true until set).
    void SetTestPermission(LONG station, bool flag);
    bool TestPermission(LONG station);
    // Forced output (test mode 4): an output forced on or off by TestRun_SetDO (unit 0) or
    // TestRun_SetDO2 (the unit's type code) overrides the pin's own state while the mode holds;
    // 0x80080102 outside mode 4. The mode's end releases every forced output.
    LONG SetForcedOutput(LONG station, LONG unit, LONG index, bool on);
    std::map<LONG, bool> ForcedOutputs(LONG station, LONG unit);
    // The motion board's test state: armed by the guarded write, disarmed when a mode ends.
    void SetBoardArmed(bool armed);
    bool BoardArmed();
    // The point count and positioning mode the amplifier reports (-1: the description's).
    void SetPointCount(LONG count);
    LONG PointCount(const ModelDescription& model);
    void SetPositionMode(LONG mode);
    LONG PositionMode(const ModelDescription& model);

    // ---- The self-diagnosis of each station's inputs and outputs in test mode 7
    // (self_diagnosis.cpp). A run takes kSelfDiagnosisMs of amplifier time; it stops (state 2)
    // when the station's external servo-on input is on during it, when its mode ends, or at the
    // control's stop. Mode 7 does not end by itself while a run goes on.
    LONG StartSelfDiagnosis(LONG station);
    LONG SelfDiagnosisState(LONG station);
    // The failed bits of the station's last finished run (kind 1 inputs, 2 outputs), 0 before
    // one; reading it keeps mode 7 on for its hold time from now.
    LONG SelfDiagnosisResult(LONG station, LONG kind);
    // The electronic gear in effect at the station: CMX and CDV (encoder pulses = command pulses
    // x CMX / CDV).
    std::pair<double, double> Gear(LONG station);
    // Control: the pins of a direction (1 inputs, 2 outputs) with this bit number fail their
    // check (or pass again), the extra item reads bad, a running run stops, the diagnosis cable
    // is fitted (the start-screen word "0001").
    void MarkDiagnosisPin(LONG kind, int bit, bool failed);
    void MarkExtraItemBad(bool bad);
    bool ExtraItemBad();
    void StopSelfDiagnosis();
    void FitDiagnosisCable(bool fitted);
    bool DiagnosisCableFitted();

    // ---- The machine analyzer of each station (machine_analyzer.h; analyzer_motion.cpp).
    // Runs `f(analyzer)` on the station's analyzer after the machine caught up with the clock.
    template <class F>
    auto WithAnalyzer(LONG station, F f) {
        std::lock_guard lock(mutex_);
        CatchUp();
        return f(AxisOf(station).analyzer);
    }
    // Starts a stage, or with `random` the random excitation: SV_ANALYZER_NOT_READY outside test
    // mode 6 or while the servo is not ready (off, an alarm, held not ready).
    LONG StartAnalyzer(LONG station, bool random);
    // TestRun_Refresh reached the station: a random excitation goes on for another keep-alive time.
    void NoteRefresh(LONG station);
    // Control: every analyzer's state held at 1 (a stage that never ends); the next stage fails
    // (state 2) once it has recorded `point` points (-1: off).
    void HoldAnalyzer(bool hold);
    void FailAnalyzerAt(LONG point);

    // ---- What the station's amplifier estimates of its load (load_estimate.h): the inertia ratio,
    // the friction, peak and effective torque of the last move (% of the rated torque) and the
    // total inertia (kg cm²).
    struct LoadFigures {
        double ratio = 0, friction = 0, peak = 0, effective = 0, totalInertia = 0;
    };
    LoadFigures LoadOf(LONG station);
    // What keeps the station's motor from turning now: its servo (the external input or a test
    // mode's request), whether anything commands a move (the move profile running, a test move),
    // whether it turns, whether a test mode is on, and whether a torque limit in effect is 0.
    struct RotationState {
        bool servoOn = false, commanded = false, turning = false, testMode = false, torqueLimitZero = false;
    };
    RotationState Rotation(LONG station);

    // Monitor control.
    void HoldMonitor(LONG hold);
    // The gain-search measurement's faults: 0 none, 1 a measurement never ends (the run status
    // stays busy), 2 the run status is answered with two characters only.
    void SetGainMeasureFault(LONG fault);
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
    // Mode 2 also names the station of each call: "[n] Member(arguments)", n the address + 1.
    void KeepCallLog(bool on, bool namingStations = false);
    std::vector<std::string> CallLog() const;
    void ClearCallLog();

    // The recording the station's monitor kept from its last alarm on becomes its sampling buffer
    // (the alarm-time waveform's transfer); nothing when none is complete.
    void TakeAlarmRecord(LONG station);

    // The load-side encoder of the fully closed loop: its cable plugged or not (station -1: every
    // station, also one whose machine is made later), and what the amplifier knows of it now.
    void SetLoadEncoderConnected(LONG station, bool connected);
    struct LoadEncoderView {
        bool fitted = false;    // the model has a load-side encoder
        bool usable = false;    // plugged and of the expected kind
        bool inEffect = false;  // the position loop is closed on it now
        bool connected = true;  // its cable is plugged
        double count = 0;       // its count
        double pulsesPerRev = 0;
    };
    LoadEncoderView LoadEncoder(LONG station);

    // For the benchmark and tests: the machine state now (of the station the device answers first).
    MachineState State();
    MachineState State(LONG station);
    // The loop settings a station's machine runs with now (the parameters in effect), and how
    // far it has moved to the gains after switching (0 to 1).
    LoopGains Gains(LONG station);
    double SwitchRatio(LONG station);
    // The speed deviation (r/min, one sample per control period) the station's machine showed
    // with the servo on while its amplifier's adaptive filter tuning ran, handed over once: the
    // record starts afresh with the next look.
    std::vector<float> TakeOscillation(LONG station);
    // The largest torque magnitude (% of the rated torque) of the station's machine over every
    // control period since the last take, handed over once (the status monitor's peak load ratio).
    double TakeTorquePeak(LONG station);

private:
    void LogCall(std::string_view member, std::string arguments, LONG station);
    // Moves a stepped clock on by one call's step; nothing to do (and no lock) otherwise.
    [[gnu::always_inline]] void StepClock() {
        if (steppedCalls_.load(std::memory_order_relaxed)) StepSteppedClock();
    }
    void StepSteppedClock();
    // One station's machine, its move and its monitor.
    struct Axis {
        LONG station = 0;
        ServoMachine machine;
        const ModelDescription* model = nullptr;  // the description the machine is made from
        int modelType = -1;
        std::int64_t offUntil = 0;                           // switched off and on again: no servo before this tick
        std::map<std::string, std::pair<int, int>> symbols;  // parameter symbol -> group, number
        std::uint64_t configuredAt = ~std::uint64_t{0};      // the settings' count it was last made from
        double direction = 1;              // -1: the motor turns the other way for the same command (PA14)
        std::optional<MoveSettings> move;  // set by the control (else DefaultMove)
        std::int64_t moveTicks = 0;        // ticks the profile has run (servo on)
        double movePosition = 0;
        std::unique_ptr<SamplingMonitor> monitor;
        GainMeasure gain;  // the gain-search measurement
        // Test operation.
        int testMode = 0;
        std::int64_t lastCallTick = 0;     // the last call that reached the station in a timed mode
        std::int64_t modeTick = 0;         // mode 7: its entry or its last result read
        int diagState = 0;                 // the self-diagnosis: 0 idle or finished, 1 running, 2 stopped
        std::int64_t diagStart = 0;        // the tick the run started
        std::array<LONG, 2> diagResult{};  // failed bits of the last finished run: inputs, outputs
        LONG testInput = 0;
        LONG optionWord = 0;
        bool permission = true;
        // TestRun_SetPermission(3, false) came since the last mode change: mode 4 may be selected.
        bool outputPermit = false;
        std::map<std::pair<LONG, LONG>, bool> forced;  // (unit, output index) -> forced state
        std::int64_t servoSince = -1;                  // the tick the servo came on (-1: off)
        double jogSpeed = 0, jogTcMs = 0;              // the JOG settings
        double jogRpm = 0;                             // the JOG command now, r/min (signed)
        // Positioning (test mode 2): the values written and the move under way.
        struct Positioning {
            LONG travel = 0;
            std::string settings = "0000";
            bool active = false;   // a move is under way: started, not at its end or cleared
            bool held = false;     // "STOP": ramping down to a stop, then waiting for "GO  " or "CLR "
            double remaining = 0;  // command pulses still to go
            double sign = 1;       // the direction of the command
            double rate = 0;       // command pulses per second now
            bool ended = false;    // the last move ran to its end (the move-complete output)
            // A step-feed move (mode 5) runs by its point's speed and time constants; a cancelled
            // one ramps down and is dropped at standstill.
            bool step = false, cancelled = false;
            double speed = 0, accelMs = 0, decelMs = 0;
        } pos;
        // Step feed (mode 5): armed since the mode was entered, and the point selected.
        struct StepFeed {
            bool armed = false;
            std::optional<StepPoint> point;
        } step;
        // Motor-less operation: the ideal follower of the command in place of the motor.
        double followerPosition = 0, followerRpm = 0;
        // The recording started at the station's last alarm, with the channels last programmed
        // (the alarm-time waveform of the models that keep one).
        std::unique_ptr<SamplingMonitor> alarmMonitor;
        bool alarmSeen = false;  // the alarm of the last catch-up
        // The normally closed inputs held open at the last catch-up: the forced stop (no servo),
        // the forward and the reverse stroke end (no command that way).
        bool forcedStop = false, strokeForward = false, strokeReverse = false;
        MachineAnalyzer analyzer;
        std::int64_t refreshTick = 0;    // the last keep-alive of a random excitation
        std::int64_t overloadTicks = 0;  // control ticks the torque has stayed at or above the rated torque
        LoadEstimator load;              // the amplifier's estimate of its load
        bool loadStarted = false;        // the estimate starts from the inertia ratio setting in effect
        bool commanded = false;          // the last control period had a command (the profile or a test move)
        // The adaptive filter tuning of the station's amplifier runs: the speed deviation of each
        // control period with the servo on is kept for it (the latest 2^18 samples at most).
        bool watchingOscillation = false;
        std::vector<float> oscillation;
        double torquePeak = 0;  // N m, the largest torque magnitude since the last TakeTorquePeak
        // Read once per catch-up.
        bool servoOn = false, alarm = false, external = false;
        double rate = 0;  // command pulses per second of the move's speed
    };
    void CatchUp();
    // A new test input word of mode 5: the edges of its start and stop bits act on the move.
    void StepInputChanged(Axis& axis, LONG before, LONG now);
    // One control period of a positioning move: the command pulses it adds (positioning.cpp).
    double StepPositioning(Axis& axis, bool servoOn);
    // The ready output of the axis now (under the lock).
    bool AxisReady(const Axis& axis);
    // One control period of a station whose analyzer drives its machine (analyzer_motion.cpp).
    void DriveAnalyzer(Axis& axis, bool servoOn);
    // The machine's state as the station reports it: in motor-less operation the follower's motion.
    MachineState AxisState(const Axis& axis) const;
    void TouchTestMode(LONG station);
    // Ends the axis's mode (under the lock) and counts the timed modes again.
    void EndTestMode(Axis& axis);
    void CountTimedModes();
    // A running self-diagnosis at this tick: it stops or finishes (under the lock).
    void AdvanceSelfDiagnosis(Axis& axis);
    std::int64_t TicksOf(double ms) const;
    // At the alarm of a station whose model keeps one: the alarm-time recording starts.
    void KeepAlarmRecording(Axis& axis);
    // The machine conditions that raise alarms (the descriptions' "cause"), every kConditionTicks.
    void WatchConditions(Axis& axis, const MachineState& state);
    // The machines of the stations the device answers, each made from its station's model and
    // set by the station's parameters in effect.
    void SyncAxes();
    void Configure(Axis& axis);
    Axis& AxisOf(LONG station);
    std::int64_t ClockTicks();
    SamplingMonitor& MonitorOf(LONG station, const ModelDescription& model);

    SimulatedAmplifier& amp_;
    mutable std::mutex mutex_;
    std::map<LONG, std::unique_ptr<Axis>> axes_;  // by station
    std::vector<Axis*> order_;                    // the axes in station order, for the loop
    std::optional<double> loadRatio_;
    std::optional<double> resonanceHz_, damping_;
    struct LoadTorqueSetting {
        double value = 0;
        bool percent = false;  // of the station's rated torque, else N m
    } loadTorque_;
    // Counts the changes of the machine settings above, which Configure reads.
    std::uint64_t ownChanges_ = 0;
    double LoadTorqueOn(const PlantMotor& motor) const;
    LONG hold_ = 0;
    LONG gainFault_ = 0;
    bool forbidden_ = false;

    bool stepped_ = false;
    std::atomic<bool> steppedCalls_{false};  // stepped, with a step at every call
    double stepTicks_ = 0;
    double steppedTarget_ = 0;  // ticks, fractional
    std::chrono::steady_clock::time_point origin_;
    std::int64_t tick_ = 0;        // control ticks the machine has run
    std::int64_t originTick_ = 0;  // real clock: tick at origin_

    bool moving_ = false;  // the move profiles are started

    std::atomic<bool> anyTimedMode_{false};  // some station is in a mode that ends by itself
    bool ignoreNextSwitch_ = false;
    double readyDelayMs_ = -1;
    bool readyHeld_ = false;
    bool boardArmed_ = false;
    LONG pointCount_ = -1;
    LONG positionMode_ = -1;
    bool analyzerHold_ = false;
    bool loadEncoderConnected_ = true;  // the load-side encoders' cable (SetLoadEncoderConnected(-1, ...))
    LONG analyzerFailAt_ = -1;
    std::array<LONG, 2> failedPins_{};  // the control's failed bits: inputs, outputs
    bool extraItemBad_ = false;
    bool diagnosisCable_ = false;

    std::atomic<bool> callLogOn_{false};
    std::atomic<bool> callLogStations_{false};
    std::deque<std::string> log_;
};

}  // namespace twr::svcomm
