// The amplifier's machine analyzer of one station: it excites the motor with a torque over one
// frequency band at a time (a stage), records a torque and a speed signal once per measurement
// period, and keeps the points of the last complete stage for the PC; or it excites the machine
// at random without recording for as long as the PC keeps it alive. During a stage or a random
// excitation the machine's loops are set aside: the torque reference is the excitation plus a
// weak position hold on the motor, both worked out once per measurement period and held over it.
//
// Units of the settings: torque in % of the rated torque (the peak of the excitation); stroke
// limit in 0.1 revolution of the motor from where the stage started; measurement cycle in
// speed-loop periods (kinemath/servo_rules.h); sweep set-up four hexadecimal digits n, the upper
// edge of the excited band n / 1024 of the stage's Nyquist frequency.
//
// Readings of point i: CH1 code 0 the torque reference held over period i, code 1 the current
// loop's output averaged over period i, as c in 1/2000 of the rated torque; CH2 code 3 the motor's
// and code 9 the load's mean speed over period i (angle travelled over the period), s in 0.1
// r/min; codes 5 and 6 the external signals 1 and 2, a load-speed sensor read as the load speed
// in 0.1 r/min times kExternalScale[0] or kExternalScale[1]. Both signed 16-bit, saturating.
// Plain C++, no locking: its owner (MotionSim) serialises calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "outside/svcomm/servo_machine.h"

namespace twr::svcomm {

// Ranges of the settings.
inline constexpr int kAnalyzerMaxTorque = 100;   // %
inline constexpr int kAnalyzerMaxStroke = 1000;  // 0.1 revolution
inline constexpr int kAnalyzerMaxCycle = 256;    // speed-loop periods
inline constexpr int kAnalyzerMaxFilter = 1000;  // the filter time constant's setting
// Points of a stage: 1024, 512 with a measurement cycle above kAnalyzerLongCycle.
inline constexpr int kAnalyzerPoints = 1024;
inline constexpr int kAnalyzerLongCycle = 64;
// The external signals' sensor: reading = load speed (0.1 r/min) x scale; the PC's unit
// conversion factor for them is scale / 10 (0.2 and 0.1).
inline constexpr double kExternalScale[2] = {2.0, 1.0};
// Random excitation stops when no keep-alive came for this long (ms of amplifier time).
inline constexpr double kRandomKeepAliveMs = 1000.0;
// The position hold: its bandwidth (rad/s) and damping ratio on the inertia the amplifier assumes.
inline constexpr double kHoldBandwidth = 3.0;
inline constexpr double kHoldDamping = 0.7;
// Before a stage records, the excitation runs whole periods for at least this long (s), so that
// the record starts on the machine's steady periodic motion: the start's transient would leak
// into every line of the record.
inline constexpr double kAnalyzerSettleSeconds = 1.5;
// Below this frequency (Hz) the excitation's lines fall with the square of the frequency.
inline constexpr double kExcitationKneeHz = 10.0;

// Codes of the measured signals.
enum class AnalyzerInput { TORQUE_REFERENCE = 0, CURRENT = 1 };
enum class AnalyzerOutput { MOTOR_SPEED = 3, LOAD_SPEED = 9, EXTERNAL_1 = 5, EXTERNAL_2 = 6 };

class MachineAnalyzer {
public:
    // What GetMacAnaState answers.
    enum State { ENDED = 0, MEASURING = 1, FAILED = 2 };

    // Back to power-on: default settings, nothing recorded, nothing running.
    void Reset();

    // Settings; each answers SV_OK, or SV_ANALYZER_RANGE and changes nothing.
    long SetTorque(long percent);
    long SetStrokeLimit(long tenths);
    long SetCycle(long cycle);
    long SetAxisDirection(long direction);
    long SetFilterTimeConstant(long value);
    long SelectData(long ch1, long ch2);
    // The sweep set-up of the raw command: four hexadecimal digits, 1 to 400 hexadecimal.
    long SetSweep(const std::string& hex4);

    // The random selection of the raw command: the next arming starts the random excitation.
    void SelectRandom(bool on) { randomSelected_ = on; }
    bool RandomSelected() const { return randomSelected_; }

    int Torque() const { return torque_; }
    int Cycle() const { return cycle_; }
    int Sweep() const { return sweep_; }
    // Points of a stage with the present cycle.
    int StagePoints() const { return cycle_ > kAnalyzerLongCycle ? kAnalyzerPoints / 2 : kAnalyzerPoints; }

    // Starts a stage (recording) or the random excitation (none) from the machine's present state.
    void Start(const ServoMachine& machine, double gravityTorque);
    void StartRandom(const ServoMachine& machine, double gravityTorque);
    // Ends what runs: a stage ends with FAILED, the random excitation simply stops.
    void Fail();
    void StopRandom();

    // Whether the excitation drives the machine now.
    bool Driving() const { return measuring_ || random_; }
    bool RandomRunning() const { return random_; }
    // One speed-loop period of the machine under the excitation.
    void Step(ServoMachine& machine);

    State StageState() const;
    // Point i of the last complete stage: SV_ANALYZER_NO_DATA before any, during one or beyond it.
    long Point(long index, short& current, short& speed) const;
    long CompletePoints() const { return static_cast<long>(current_.size()); }

    // Control: the state held at MEASURING (a stage that never ends, -1 off), or FAILED from the
    // given point of the next stage on (-1 off).
    void HoldMeasuring(bool hold) { holdMeasuring_ = hold; }
    void FailAtPoint(long point) { failAt_ = point; }
    bool HeldMeasuring() const { return holdMeasuring_; }

private:
    long LeadInPeriods() const;
    void Begin(const ServoMachine& machine, double gravityTorque, bool record);
    void MakeExcitation();
    void BeginPeriod(const ServoMachine& machine);
    void EndPeriod(const ServoMachine& machine);

    // Settings.
    int torque_ = 50, stroke_ = 10, axis_ = 0, cycle_ = 2, filter_ = 1;
    int ch1_ = 0, ch2_ = 3;
    int sweep_ = 0x3D6;
    // The run.
    bool measuring_ = false, random_ = false, failed_ = false;
    bool holdMeasuring_ = false, randomSelected_ = false;
    long failAt_ = -1;
    std::vector<double> excitation_;   // one period of the excitation, N m per point
    int points_ = 0;                   // points of the running stage
    long point_ = 0;                   // the running period
    int tick_ = 0;                     // speed-loop periods into it
    double start_ = 0;                 // motor angle at the start, rad
    double gravity_ = 0;               // N m held against gravity
    double held_ = 0;                  // torque reference held over the period, N m
    double lastSpeed_ = 0;             // the motor's mean speed over the last period, rad/s
    double motorAt_ = 0, loadAt_ = 0;  // angles at the start of the period
    double currentSum_ = 0;
    std::vector<short> recCurrent_, recSpeed_;  // the running stage
    std::vector<short> current_, speed_;        // the last complete stage
};

}  // namespace twr::svcomm
