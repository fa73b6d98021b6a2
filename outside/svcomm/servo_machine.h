// The simulated amplifier's machine: a motor and its load (two masses on a spring with damping
// and friction) under the amplifier's command filter, model loop, position loop, speed loop,
// notch, torque limit and current loop, and the repeating move profile that stands in for a
// controller's command pulses. Plain C++, no locking: the owner (MotionSim) serialises calls.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/model.h"

namespace twr::svcomm {

// One control period is one speed-loop period (kinemath/servo_rules.h); the model and position
// loops run every fourth. The monitor's base periods are whole numbers of them (0.444444 ms = 8).
inline constexpr double kControlRate = 18000.0;  // per second
inline constexpr double kControlPeriod = 1.0 / kControlRate;
inline constexpr int kStepsPerPositionPeriod = 4;

// Control-loop settings as the parameters give them.
struct LoopGains {
    double pg1 = 15.0;    // model loop gain, rad/s
    double pg2 = 37.0;    // position loop gain, rad/s
    double vg2 = 823.0;   // speed loop gain, rad/s
    double vicMs = 33.7;  // speed integral time, ms
    double gd2 = 7.0;     // assumed load-to-motor inertia ratio
    double ffc = 0.0;     // torque feed-forward of the model's acceleration, %
    double pstMs = 0.0;   // command filter time constant, ms (0: off)
    double nh1 = 4500.0;  // notch frequency, Hz (4500 and above: off)
    bool nh1On = true;    // the filter tuning mode (FILT's last digit) is not 0 (filter off)
    int nhq1 = 0;         // notch codes: bits 4-7 depth, bits 8-11 width (servo_rules.h)
    double nh2 = 4500.0;  // second notch, the same way
    int nhq2 = 0;
    bool nh2On = true;  // the switch of notch 2 (NHQ2's last digit) is on
    // The filter switches (LPFS): the middle digit 1 puts the low-pass LPF (rad/s) on the torque
    // reference, the last digit 1 the coded notch NHF3 (depth and frequency codes of
    // kinemath/notch_choices.h, the finer frequency table on type 25).
    double lpf = 3141.0;
    bool lpfOn = false;
    int nhf3 = 0;
    bool nhf3On = false;
    bool fineNotchTable = false;
    // Vibration suppression (the state digit of VRFT 2: values set): the command filter of
    // servo_rules.h at the anti-resonance VRF1 (Hz) with its damping VRF3 and the resonance VRF2
    // with its damping VRF4.
    // While the gain switching holds, the values after switching VRF1B-VRF4B take their place,
    // by the same first-order lag of CDT as the gains.
    bool vibrationSuppression = false;
    double vrf1 = 100.0, vrf2 = 100.0, vrf3 = 0.0, vrf4 = 0.0;
    double vrf1b = 100.0, vrf2b = 100.0, vrf3b = 0.0, vrf4b = 0.0;
    double tlp = 100.0;  // torque limits, % of the rated torque (capped at the maximum torque)
    double tln = 100.0;
    double cmx = 1.0;  // electronic gear: encoder pulses = command pulses x CMX / CDV
    double cdv = 1.0;
    double inp = 100.0;  // in-position range, encoder pulses
    // Overshoot compensation (OSC), % of the machine's friction: the share of the friction at the
    // model's speed fed forward to the torque reference, so that the speed integral need not hold
    // it and does not push the motor past the target when the move ends.
    double osc = 0.0;
    // Position command filter shape (the middle digit of PFS): 0 the first-order lag of PST,
    // 1 linear acceleration and deceleration (a moving average of the command over PST), 2 an
    // S-shaped one (two moving averages over PST / 2 in series).
    int pfsShape = 0;
    // Gain switching (CDP): the selection digit (0 never, 1 the gain switching input, 2 the
    // command pulse frequency, 3 the droop pulses, 4 the model speed) and the condition digit
    // (0 switched at or above the condition value CDL, 1 at or below it, in kpulse/s, pulses or
    // r/min), the switching time constant CDT (ms) and the gains after switching.
    int cdpSelection = 0;
    int cdpCondition = 0;
    double cdl = 10.0;
    double cdtMs = 1.0;
    double gd2b = 7.0, pg2b = 37.0, vg2b = 823.0, vicbMs = 33.7;
    // Speed control (the control-mode digit of STY 2, 3, 6 or 7): the controller's command is a
    // speed, ramped by the acceleration and deceleration time constants STA and STB (ms from 0
    // to the rated speed and back) and rounded by the S-curve time constant STC (ms).
    bool speedControl = false;
    double staMs = 0.0, stbMs = 0.0, stcMs = 0.0;
    // The robust disturbance compensation: switched on by the switch digit of PE17 (ROB); the
    // filter constants PE27-PE31 (RH1, RH2, RF1, RF2, RK1) and PE32 (RKVG, kvg x 16) as the
    // amplifier holds them (sixteen-bit words read signed).
    bool robustOn = false;
    long robustH1 = 0, robustH2 = 0, robustF1 = 0, robustF2 = 0, robustK1 = 0;
    long robustKvg = 16;
    // The fully closed loop (kinemath/servo_rules.h): selected in the value in effect (FCT1
    // digit 4), with a load-side encoder of the kind the amplifier expects (FCT1 digit 2 names the
    // kind fitted), its resolution and its direction as mounted; the feedback gear FBN / FBD, the
    // polarity digit (FCT3 digit 4), the dual-feedback filter DUF (rad/s), the error detection
    // mode (FCT2 digit 4) with its levels BC1 (r/min) and BC2 (kpulse).
    bool fullyClosed = false;
    bool loadEncoderFitted = false;
    bool loadEncoderKindRight = false;
    double loadPulsesPerRev = 1048576;
    int loadDirection = 1;
    double fbn = 1, fbd = 1;
    int polarity = 0;
    double duf = 0;
    int detectionMode = 0;
    double bc1 = 400, bc2 = 100;
    bool operator==(const LoopGains&) const = default;
};

// The moving average of the last `length` inputs (1 or less: the input itself).
class MovingAverage {
public:
    void SetLength(std::size_t length);
    std::size_t Length() const { return ring_.empty() ? 1 : ring_.size(); }
    double Step(double input);
    void Reset(double value = 0);

private:
    std::vector<double> ring_;
    std::size_t at_ = 0;
    double sum_ = 0;
};

// The repeating move: forward by `distance` command pulses, dwell, back, dwell.
struct MoveSettings {
    double distance = 1000000.0;  // command pulses
    double speedRpm = 1000.0;     // motor speed of the cruise
    double accelMs = 100.0;       // time from standstill to the cruise speed
    double dwellMs = 500.0;
    bool operator==(const MoveSettings&) const = default;
};

// Engineering values of one instant, by the names the descriptions' "source" fields use.
struct MachineState {
    double motorSpeed = 0;             // r/min
    double loadSpeed = 0;              // r/min
    double torque = 0;                 // % of the rated torque (the current loop's output)
    double frictionTorque = 0;         // % of the rated torque: Coulomb and viscous friction at this speed
    double currentCommand = 0;         // % of the rated torque (after the limit)
    double droop = 0;                  // command minus feedback position, encoder pulses
    double commandPulseFrequency = 0;  // kpulse/s of command pulses
    double speedCommand = 0;           // r/min
    double feedbackPosition = 0;       // encoder pulses
    double commandPosition = 0;        // encoder pulses
    double loadPosition = 0;           // the load's angle in motor encoder pulses
    double speedDeviation = 0;         // speed command minus motor speed, r/min
    double positionInRevolution = 0;   // encoder pulses within the motor's revolution (0 up to a turn)
    double busVoltage = 0;             // V, steady while the amplifier is powered
    double remainingTravel = 0;        // command pulses a positioning move still has to go (0: none)
    double loadRatio = 0;              // the load-to-motor inertia ratio the amplifier estimates
    // The evaluations of the last move (ms; encoder pulses): the machine leaves them 0, a station's
    // monitor samples its own (sampling_monitor.h).
    double settlingTime = 0, overshoot = 0;
    // The load-side encoder: its count (in its own direction), the fully closed loop's droop
    // (command minus the load side in motor encoder pulses), the deviation between the motor and
    // the load side (motor encoder pulses) and between their speeds (r/min); 0 without the encoder.
    double loadSideFeedback = 0;
    double fullyClosedDroop = 0;
    double motorLoadDeviation = 0;
    double motorLoadSpeedDeviation = 0;
    bool fullyClosedControl = false;  // the position loop is closed on the load side now
    bool servoOn = false, ready = false, inPosition = false, zeroSpeed = false, brake = false, torqueLimit = false,
         speedReached = false, alarm = false;

    // The value of a named quantity (0 for an unknown name); a digital one as 0 or 1.
    double Quantity(const std::string& source) const;
};

class ServoMachine {
public:
    // Takes the motor constants and gains and discretises the plant for the control period. A
    // gravity torque of the description acts on the motor like a constant friction.
    void Configure(const PlantMotor& motor, const LoopGains& gains);
    const PlantMotor& Motor() const { return motor_; }
    const LoopGains& Gains() const { return gains_; }
    // The notch on the torque reference (the pass-through section when it is off).
    const ::kinemath::servo::Biquad& Notch() const { return notch_; }
    bool NotchOn() const { return notchOn_; }
    const ::kinemath::servo::Biquad& Notch2() const { return notch2_; }
    bool Notch2On() const { return notch2On_; }
    // The coded notch and the low-pass, each when switched on.
    const ::kinemath::servo::Biquad& Notch3() const { return notch3_; }
    bool Notch3On() const { return notch3On_; }
    const ::kinemath::servo::Biquad& LowPass() const { return lowPass_; }
    bool LowPassOn() const { return lowPassOn_; }
    // The vibration-suppression command filter, when it runs.
    const ::kinemath::servo::Biquad& VibrationFilter() const { return vibration_; }
    bool VibrationFilterOn() const { return vibrationOn_; }

    // The loop as it runs now: the position and speed loop gains and the integral time in use
    // (after the gain switching and the compensation's kvg), the compensation filter on the speed
    // controller's torque while the compensation acts, whether notch 2 acts (held off while the
    // compensation acts), and the load torque (N m).
    struct RunningLoop {
        double pg2 = 0, vg2 = 0, vicMs = 0, kvg = 1;
        bool compensating = false;
        ::kinemath::servo::CompensationFilter filter;
        bool notch2 = false;
        double loadTorque = 0;
    };
    RunningLoop Running() const {
        return {pg2Now_, vg2Now_, vicNow_, kvg_, compensating_, compensation_, notch2On_, loadTorque_};
    }

    // A constant torque on the load mass (N m; a positive torque acts against the forward
    // direction, as a weight the machine lifts going forward). It acts while the servo is on; with
    // the servo off the brake holds the load.
    void SetLoadTorque(double newtonMetres) { loadTorque_ = newtonMetres; }
    double LoadTorque() const { return loadTorque_; }

    // Motor and load at rest at position 0, every loop state cleared.
    void Reset();

    // One control period. `commandPulses` is the controller's command for this period (an
    // increment in command pulses); with the servo off nothing drives the motor and the command
    // position follows the motor.
    void Step(double commandPulses, bool servoOn, bool alarm);

    MachineState State() const;

    // Tests: a speed reference (rad/s) that replaces the model and position loops' from the next
    // period on (nullopt: the loops again).
    void HoldSpeedReference(std::optional<double> radPerSecond) { heldSpeed_ = radPerSecond; }

    // The bare discretised state update without the loops (the benchmark's reference).
    void PlantOnly(double torque);

    // One control period with the loops set aside (the machine analyzer's excitation): the torque
    // reference is `torqueRef` (N m, within the torque limit), friction acts as in Step, and the
    // command and the loops follow the motor, so that the loops take over where it stands.
    void StepTorque(double torqueRef);
    // The plant's state now: angles (rad), speeds (rad/s), the current loop's torque (N m).
    struct Plant {
        double motorAngle = 0, motorSpeed = 0, loadAngle = 0, loadSpeed = 0, torque = 0;
    };
    Plant PlantNow() const { return {x_[0], x_[1], x_[2], x_[3], x_[4]}; }

    // The gain switching input (an input pin with the gain switching function is on).
    void SetSwitchInput(bool on) { switchInput_ = on; }
    // How far the loops have moved to the gains after switching: 0 not at all, 1 fully.
    double SwitchRatio() const { return switchRatio_; }
    // The command position after the position command filter, encoder pulses.
    double FilteredCommand() const { return filtered_; }
    // The speed command the speed-control mode's time constants made of the controller's, rad/s.
    double ShapedSpeed() const { return shapedSpeed_; }

    // The load-side encoder's cable: plugged (true) or not.
    void SetLoadEncoderConnected(bool connected) { loadEncoderConnected_ = connected; }
    bool LoadEncoderConnected() const { return loadEncoderConnected_; }
    // The encoder is fitted, plugged and of the kind the amplifier expects.
    bool LoadEncoderUsable() const {
        return gains_.loadEncoderFitted && gains_.loadEncoderKindRight && loadEncoderConnected_;
    }
    // The position loop is closed on the load side while the servo runs.
    bool FullyClosedReady() const { return gains_.fullyClosed && LoadEncoderUsable(); }
    // The load-side encoder's count now, and that count in motor encoder pulses as the position
    // loop takes it.
    double LoadSideCount() const;
    double LoadSideMotorPulses() const;

    // Command pulses per second of a motor speed through the electronic gear.
    double CommandPulsesPerSecond(double rpm) const;

private:
    static constexpr int N = 5;  // motor angle, motor speed, load angle, load speed, torque
    PlantMotor motor_;
    LoopGains gains_;
    std::array<double, N * N> phi_{};  // state transition over one control period
    // Inputs: torque reference, friction torque on the motor, torque on the load.
    std::array<double, N * 3> gamma_{};
    std::array<double, N> x_{};
    ::kinemath::servo::SpeedController speed_;
    ::kinemath::servo::ReferenceModel model_;  // in encoder pulses
    ::kinemath::servo::TorqueLimit limit_;
    double pstAlpha_ = 1;
    MovingAverage pstStage1_, pstStage2_;  // the linear and S-shaped command filters
    bool filterPrimed_ = false;            // the filters start from the command at servo-on
    double pg2Now_ = 37.0, gd2Now_ = 7.0;  // the gains in use
    double vg2Now_ = 823.0, vicNow_ = 33.7;
    // The robust compensation: kvg (1 while it does not act), the filter on the controller's torque.
    double kvg_ = 1;
    bool compensating_ = false;
    ::kinemath::servo::CompensationFilter compensation_;
    double lastControl_ = 0;  // the speed controller's last torque, N m
    double loadTorque_ = 0;   // N m on the load
    // Gain switching.
    bool switchInput_ = false;
    double switchRatio_ = 0;
    double switchAlpha_ = 1;  // per control period
    // Speed control.
    double shapedSpeed_ = 0;  // rad/s after the ramp and the S-curve
    double rampedSpeed_ = 0;  // rad/s after the ramp
    MovingAverage stcStage_;
    // The loops' gains at the present switching ratio.
    void ApplySwitching();
    void ConfigureVibration();
    bool SwitchConditionHolds() const;
    double frictionSlope_ = 1;         // rad/s over which the Coulomb friction builds up
    ::kinemath::servo::Biquad notch_;  // with its state
    bool notchOn_ = false;
    ::kinemath::servo::Biquad notch2_;  // the second notch, in series after the first
    bool notch2On_ = false;
    ::kinemath::servo::Biquad notch3_;  // the coded notch, after the second
    bool notch3On_ = false;
    ::kinemath::servo::Biquad lowPass_;  // the low-pass, last
    bool lowPassOn_ = false;
    ::kinemath::servo::Biquad vibration_;  // on the position command, at the position-loop period
    bool vibrationOn_ = false;
    bool vibrationPrimed_ = false;  // its state holds the command (set again after each re-alignment)
    double encoderPerRad_ = 1;

    double command_ = 0;          // encoder pulses, before the command filter
    double filtered_ = 0;         // encoder pulses after the command filter
    int phase_ = 0;               // control periods since the last position-loop period
    double sampledPosition_ = 0;  // encoder pulses, taken at the last position-loop period
    double detectedSpeed_ = 0;    // rad/s, taken one control period earlier (and the detection lag)
    // The motor speeds the detection still holds back, oldest at speedDelayAt_ (the motor's
    // speedDetectionMs in control periods; none: the speed of one period earlier).
    std::array<double, 16> speedDelay_{};
    int speedDelayPeriods_ = 0;
    int speedDelayAt_ = 0;
    void DetectSpeed();
    double feedForward_ = 0;   // N m, held over the position-loop period
    double frictionFeed_ = 0;  // N m, the overshoot compensation, held the same way
    std::optional<double> heldSpeed_;
    double speedRef_ = 0;     // rad/s
    double torqueCmd_ = 0;    // N m after the limit
    double commandRate_ = 0;  // command pulses per second
    bool limited_ = false, servoOn_ = false, alarm_ = false;
    bool loadEncoderConnected_ = true;
    ::kinemath::servo::DualFeedback dual_;
    // The position the position loop is closed on: the motor side, or the fully closed loop's
    // dual feedback (one filter step per control period).
    double PositionFeedback(bool step);
};

// Position of the repeating move at a time since it started, in command pulses.
double MovePosition(const MoveSettings& move, double commandPulsesPerSecond, double seconds);

}  // namespace twr::svcomm
