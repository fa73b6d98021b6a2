#include "outside/svcomm/servo_machine.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include "kinemath/notch_choices.h"
#include "kinemath/servo_rules.h"

namespace twr::svcomm {

namespace rules = kinemath::servo;

// The main circuit's bus voltage of a powered amplifier (rectified 200 V mains).
constexpr double kBusVoltage = 283.0;

double MachineState::Quantity(const std::string& source) const {
    if (source == "motorSpeed") return motorSpeed;
    if (source == "loadSpeed") return loadSpeed;
    if (source == "torque") return torque;
    if (source == "frictionTorque") return frictionTorque;
    if (source == "currentCommand") return currentCommand;
    if (source == "droop") return droop;
    if (source == "commandPulseFrequency") return commandPulseFrequency;
    if (source == "speedCommand") return speedCommand;
    if (source == "feedbackPosition") return feedbackPosition;
    if (source == "commandPosition") return commandPosition;
    if (source == "loadPosition") return loadPosition;
    if (source == "loadSideFeedback") return loadSideFeedback;
    if (source == "fullyClosedDroop") return fullyClosedDroop;
    if (source == "motorLoadDeviation") return motorLoadDeviation;
    if (source == "speedDeviation") return speedDeviation;
    if (source == "positionInRevolution") return positionInRevolution;
    if (source == "busVoltage") return busVoltage;
    if (source == "remainingTravel") return remainingTravel;
    if (source == "loadRatio") return loadRatio;
    if (source == "settlingTime") return settlingTime;
    if (source == "overshoot") return overshoot;
    if (source == "servoOn") return servoOn;
    if (source == "ready") return ready;
    if (source == "inPosition") return inPosition;
    if (source == "zeroSpeed") return zeroSpeed;
    if (source == "brake") return brake;
    if (source == "torqueLimit") return torqueLimit;
    if (source == "speedReached") return speedReached;
    if (source == "alarm") return alarm;
    return 0.0;
}

void MovingAverage::SetLength(std::size_t length) {
    if (length <= 1) {
        ring_.clear();
        return;
    }
    if (ring_.size() == length) return;
    const double last = ring_.empty() ? 0.0 : ring_[(at_ + ring_.size() - 1) % ring_.size()];
    ring_.assign(length, 0.0);
    Reset(last);
}

void MovingAverage::Reset(double value) {
    std::fill(ring_.begin(), ring_.end(), value);
    at_ = 0;
    sum_ = value * static_cast<double>(ring_.size());
}

double MovingAverage::Step(double input) {
    if (ring_.empty()) return input;
    sum_ += input - ring_[at_];
    ring_[at_] = input;
    at_ = (at_ + 1) % ring_.size();
    // The running sum drifts by rounding: taken afresh once a pass.
    if (at_ == 0) {
        sum_ = 0;
        for (double v : ring_) sum_ += v;
    }
    return sum_ / static_cast<double>(ring_.size());
}

void ServoMachine::Configure(const PlantMotor& motor, const LoopGains& gains) {
    motor_ = motor;
    gains_ = gains;
    const double T = kControlPeriod;
    const double jm = motor.inertia;
    const double jl = jm * std::max(motor.loadRatio, 0.01);
    const double mu = jm * jl / (jm + jl);
    const double wr = rules::kTwoPi * motor.resonanceHz;
    const double k = wr * wr * mu;
    const double c = 2.0 * motor.damping * wr * mu;
    const double tc = motor.currentLagMs / 1000.0;
    const int delay =
        static_cast<int>(std::lround(std::clamp(motor.speedDetectionMs, 0.0, kMaxSpeedDetectionMs) / 1000.0 / T));
    if (delay != speedDelayPeriods_) {
        speedDelayPeriods_ = std::min<int>(delay, static_cast<int>(speedDelay_.size()));
        speedDelay_.fill(x_[1]);
        speedDelayAt_ = 0;
    }

    // The robust compensation acts while it is switched on and has filter constants (an amplifier
    // without them does not compensate, so a kvg alone never raises the loop's gain at every
    // frequency); its kvg then scales the loops' gains (ApplySwitching).
    const bool wasCompensating = compensating_;
    compensating_ = gains.robustOn && (gains.robustH1 != 0 || gains.robustH2 != 0 || gains.robustF1 != 0 ||
                                       gains.robustF2 != 0 || gains.robustK1 != 0);
    kvg_ = compensating_ ? rules::CompensationGainMultiplier(gains.robustKvg) : 1.0;
    compensation_.Configure(gains.robustK1, gains.robustF1, gains.robustF2, gains.robustH1);
    if (compensating_ && !wasCompensating) compensation_.Reset(lastControl_);

    // Exact discretisation of the plant with its inputs held over one period.
    Eigen::Matrix<double, N + 3, N + 3> m = Eigen::Matrix<double, N + 3, N + 3>::Zero();
    m(0, 1) = 1;
    m(1, 0) = -k / jm;
    m(1, 1) = -(c + motor.viscousFriction) / jm;
    m(1, 2) = k / jm;
    m(1, 3) = c / jm;
    m(1, 4) = 1 / jm;
    m(2, 3) = 1;
    m(3, 0) = k / jl;
    m(3, 1) = c / jl;
    m(3, 2) = -k / jl;
    m(3, 3) = -c / jl;
    m(4, 4) = -1 / tc;
    m(4, N) = 1 / tc;       // torque reference
    m(1, N + 1) = -1 / jm;  // friction torque acting against the motor
    m(3, N + 2) = -1 / jl;  // the load torque acting against the load
    const Eigen::Matrix<double, N + 3, N + 3> e = (m * T).exp();
    for (int r = 0; r < N; ++r) {
        for (int col = 0; col < N; ++col) phi_[static_cast<std::size_t>(r * N + col)] = e(r, col);
        for (int input = 0; input < 3; ++input) gamma_[static_cast<std::size_t>(r * 3 + input)] = e(r, N + input);
    }

    const double positionPeriod = T * kStepsPerPositionPeriod;
    speed_.Configure(gains.vg2, jm, gains.vicMs, T);
    model_.Configure(gains.pg1, positionPeriod);
    limit_ = rules::TorqueLimit(gains.tlp, gains.tln, motor.ratedTorque, motor.maxTorque);
    pstAlpha_ = gains.pstMs > 0 ? 1.0 - std::exp(-positionPeriod / (gains.pstMs / 1000.0)) : 1.0;
    // The linear and S-shaped command filters average the command position over PST (each of
    // the two stages over half of it). A length changed while a command is in flight lets it
    // through at once: nothing of the command is lost.
    const auto periods = [](double ms, double period) {
        return static_cast<std::size_t>(std::max(1.0, std::round(ms / 1000.0 / period)));
    };
    const std::size_t before1 = pstStage1_.Length(), before2 = pstStage2_.Length();
    pstStage1_.SetLength(gains.pfsShape == 1   ? periods(gains.pstMs, positionPeriod)
                         : gains.pfsShape == 2 ? periods(gains.pstMs / 2, positionPeriod)
                                               : 1);
    pstStage2_.SetLength(gains.pfsShape == 2 ? periods(gains.pstMs / 2, positionPeriod) : 1);
    if (pstStage1_.Length() != before1 || pstStage2_.Length() != before2) {
        pstStage1_.Reset(command_);
        pstStage2_.Reset(command_);
        filtered_ = command_;
    }
    stcStage_.SetLength(periods(gains.stcMs, T));
    switchAlpha_ = gains.cdtMs > 0 ? 1.0 - std::exp(-T / (gains.cdtMs / 1000.0)) : 1.0;
    if (gains.cdpSelection < 1 || gains.cdpSelection > 4) switchRatio_ = 0;
    ApplySwitching();
    encoderPerRad_ = motor.pulsesPerRev / rules::kTwoPi;
    // Coulomb friction builds up over a small speed band, wide enough to stay stable at the
    // control period.
    frictionSlope_ = std::max(1.0, 2.0 * T * motor.coulombFriction / jm);

    // Notches: the notch of the servo laws at NH1 with the width and depth codes of NHQ1, and the
    // second at NH2 with those of NHQ2, discretised at the control period; each off at 4500 Hz and
    // above.
    const auto configureNotch = [&](kinemath::servo::Biquad& notch, double freq, int form) {
        const bool on = freq > 0 && freq < 4500.0 && freq < kControlRate / 2;
        notch.SetCoefficients({});
        if (on) {
            const int width = std::min(rules::NotchWidthCode(form), rules::kNotchCodes - 1);
            const int depth = std::min(rules::NotchDepthCode(form), rules::kNotchCodes - 1);
            notch.SetCoefficients(rules::NotchFilter(freq, width, depth, T));
        }
        return on;
    };
    notchOn_ = configureNotch(notch_, gains.nh1On ? gains.nh1 : 0.0, gains.nhq1);
    // While the robust compensation acts it holds notch 2, whatever NHQ2 says.
    notch2On_ = configureNotch(notch2_, gains.nh2On && !compensating_ ? gains.nh2 : 0.0, gains.nhq2);
    // The coded notch at the frequency and depth its codes select, with the middle width.
    const auto& frequencies = gains.fineNotchTable ? rules::kCodedNotchFrequencyHzFine : rules::kCodedNotchFrequencyHz;
    const int frequencyCode = std::min(rules::CodedNotchFrequencyCode(gains.nhf3), rules::kCodedNotchFrequencies - 1);
    const int depthCode = std::min(rules::CodedNotchDepthCode(gains.nhf3), rules::kNotchCodes - 1);
    notch3On_ = configureNotch(notch3_, gains.nhf3On ? frequencies[static_cast<std::size_t>(frequencyCode)].value : 0.0,
                               depthCode << 4 | rules::kCodedNotchWidthCode << 8);
    lowPassOn_ = gains.lpfOn && gains.lpf > 0 && gains.lpf < std::numbers::pi / T;
    lowPass_.SetCoefficients(lowPassOn_ ? rules::LowPassFilter(gains.lpf, T) : rules::Biquad{});
    ConfigureVibration();
}

void ServoMachine::ConfigureVibration() {
    // Vibration suppression on the position command, at the position-loop period, with the values
    // the gain switching has reached.
    const double r = switchRatio_;
    const auto mix = [r](double before, double after) { return before + (after - before) * r; };
    const double vrf1 = mix(gains_.vrf1, gains_.vrf1b), vrf2 = mix(gains_.vrf2, gains_.vrf2b);
    const double vrf3 = mix(gains_.vrf3, gains_.vrf3b), vrf4 = mix(gains_.vrf4, gains_.vrf4b);
    const double positionNyquist = kControlRate / kStepsPerPositionPeriod / 2;
    const bool vibrationWasOn = vibrationOn_;
    vibrationOn_ =
        gains_.vibrationSuppression && vrf1 > 0 && vrf2 > 0 && vrf1 < positionNyquist && vrf2 < positionNyquist;
    vibration_.SetCoefficients(vibrationOn_ ? rules::VibrationSuppressionFilter(
                                                  vrf1, vrf3, vrf2, vrf4, kControlPeriod * kStepsPerPositionPeriod)
                                            : rules::Biquad{});
    if (vibrationOn_ != vibrationWasOn) vibrationPrimed_ = false;
}

void ServoMachine::Reset() {
    x_.fill(0);
    command_ = filtered_ = 0;
    model_.Reset(0);
    vibrationPrimed_ = false;
    speed_.Reset();
    pstStage1_.Reset(0);
    pstStage2_.Reset(0);
    stcStage_.Reset(0);
    shapedSpeed_ = rampedSpeed_ = 0;
    switchRatio_ = 0;
    ApplySwitching();
    phase_ = 0;
    sampledPosition_ = detectedSpeed_ = feedForward_ = frictionFeed_ = 0;
    speedDelay_.fill(0);
    speedDelayAt_ = 0;
    speedRef_ = torqueCmd_ = commandRate_ = 0;
    notch_.Reset();
    notch2_.Reset();
    notch3_.Reset();
    lowPass_.Reset();
    compensation_.Reset();
    lastControl_ = 0;
    dual_.Reset();
    limited_ = servoOn_ = alarm_ = false;
}

double ServoMachine::CommandPulsesPerSecond(double rpm) const {
    const double encoder = rpm / 60.0 * motor_.pulsesPerRev;
    return gains_.cmx > 0 ? encoder * gains_.cdv / gains_.cmx : 0.0;
}

void ServoMachine::PlantOnly(double torque) {
    std::array<double, N> next{};
    for (int r = 0; r < N; ++r) {
        double v = gamma_[static_cast<std::size_t>(r * 3)] * torque;
        for (int c = 0; c < N; ++c) v += phi_[static_cast<std::size_t>(r * N + c)] * x_[static_cast<std::size_t>(c)];
        next[static_cast<std::size_t>(r)] = v;
    }
    x_ = next;
}

double ServoMachine::LoadSideCount() const {
    if (!gains_.loadEncoderFitted) return 0;
    return rules::LoadSideCount(x_[2], gains_.loadPulsesPerRev, gains_.loadDirection);
}

double ServoMachine::LoadSideMotorPulses() const {
    return rules::LoadSideInMotorPulses(LoadSideCount(), gains_.fbn, gains_.fbd, gains_.polarity);
}

double ServoMachine::PositionFeedback(bool step) {
    const double motorSide = x_[0] * encoderPerRad_;
    if (!FullyClosedReady()) return motorSide;
    const double loadSide = LoadSideMotorPulses();
    if (!step) return motorSide + dual_.lagged;
    return dual_.Step(motorSide, loadSide, gains_.duf, kControlPeriod);
}

void ServoMachine::Step(double commandPulses, bool servoOn, bool alarm) {
    const double T = kControlPeriod;
    // At rest with the servo off the dual feedback starts from where the two sides stand.
    if (!(servoOn && !alarm) && FullyClosedReady()) dual_.Reset(LoadSideMotorPulses() - x_[0] * encoderPerRad_);
    const double feedback = PositionFeedback(true);
    servoOn_ = servoOn && !alarm;
    alarm_ = alarm;
    double torqueRef = 0;
    if (!servoOn_) {
        // Nothing drives the motor; the command and the model follow it.
        command_ = filtered_ = sampledPosition_ = feedback;
        model_.Reset(feedback);
        vibrationPrimed_ = false;
        speed_.Reset();
        filterPrimed_ = false;
        shapedSpeed_ = rampedSpeed_ = 0;
        if (switchRatio_ != 0) {
            switchRatio_ = 0;
            ApplySwitching();
        }
        phase_ = 0;
        speedRef_ = commandRate_ = feedForward_ = frictionFeed_ = 0;
        notch_.Reset();
        notch2_.Reset();
        notch3_.Reset();
        lowPass_.Reset();
        compensation_.Reset();
        lastControl_ = 0;
        limited_ = false;
    } else {
        const double gear = gains_.cdv > 0 ? gains_.cmx / gains_.cdv : 1.0;
        commandRate_ = commandPulses / T;
        command_ += commandPulses * gear;
        if (!filterPrimed_) {
            pstStage1_.Reset(command_);
            pstStage2_.Reset(command_);
            stcStage_.Reset(0);
            filterPrimed_ = true;
        }
        // The loops move towards the gains the switching condition asks for.
        const double target = SwitchConditionHolds() ? 1.0 : 0.0;
        if (target != switchRatio_) {
            switchRatio_ += (target - switchRatio_) * switchAlpha_;
            if (std::abs(target - switchRatio_) < 1e-9) switchRatio_ = target;
            ApplySwitching();
        }
        if (heldSpeed_) {
            speedRef_ = *heldSpeed_;
            feedForward_ = frictionFeed_ = 0;
        } else if (gains_.speedControl) {
            // The command is a speed: ramped by STA / STB, rounded by STC; no position loop.
            const double wanted = commandPulses * gear / T / encoderPerRad_;
            const double rated = rules::RpmToRadPerSecond(motor_.ratedSpeed);
            const bool faster = std::abs(wanted) > std::abs(rampedSpeed_) && wanted * rampedSpeed_ >= 0;
            const double ms = faster ? gains_.staMs : gains_.stbMs;
            const double step = ms > 0 ? rated * T / (ms / 1000.0) : std::abs(wanted - rampedSpeed_);
            rampedSpeed_ =
                wanted > rampedSpeed_ ? std::min(wanted, rampedSpeed_ + step) : std::max(wanted, rampedSpeed_ - step);
            shapedSpeed_ = stcStage_.Step(rampedSpeed_);
            speedRef_ = shapedSpeed_;
            feedForward_ = frictionFeed_ = 0;
            command_ = filtered_ = sampledPosition_ = feedback;
            model_.Reset(feedback);
            vibrationPrimed_ = false;
        } else if (phase_ == 0) {
            // The model and position loops, on the position sampled one position-loop period earlier.
            if (gains_.pfsShape == 1 || gains_.pfsShape == 2)
                filtered_ = pstStage2_.Step(pstStage1_.Step(command_));
            else
                filtered_ += (command_ - filtered_) * pstAlpha_;
            double shaped = filtered_;
            if (vibrationOn_) {
                if (!vibrationPrimed_) {
                    // At rest on the command: the filter's state holds it (its gain at 0 Hz is 1).
                    vibration_.x1 = vibration_.x2 = vibration_.y1 = vibration_.y2 = filtered_;
                    vibrationPrimed_ = true;
                }
                shaped = vibration_.Step(filtered_);
            }
            model_.Step(shaped);
            speedRef_ =
                rules::PositionLoopSpeed(model_.speed, pg2Now_, model_.position, sampledPosition_) / encoderPerRad_;
            feedForward_ =
                rules::FeedForwardTorque(gains_.ffc, motor_.inertia, gd2Now_, model_.acceleration / encoderPerRad_);
            // The overshoot compensation: the friction the model's speed meets, as the machine
            // builds it up, fed forward; it falls away with the model's speed at the end of the move.
            const double modelSpeed = model_.speed / encoderPerRad_;
            frictionFeed_ = gains_.osc / 100.0 *
                            (motor_.coulombFriction * std::clamp(modelSpeed / frictionSlope_, -1.0, 1.0) +
                             motor_.viscousFriction * modelSpeed);
            sampledPosition_ = feedback;
        }
        phase_ = (phase_ + 1) % kStepsPerPositionPeriod;
        // The speed loop, on the speed detected one control period earlier.
        // The speed controller's torque through the compensation filter while it acts.
        double control = speed_.Step(speedRef_ - detectedSpeed_);
        lastControl_ = control;
        if (compensating_) control = compensation_.Step(control);
        double torque = control + feedForward_ + frictionFeed_;
        if (notchOn_) torque = notch_.Step(torque);
        if (notch2On_) torque = notch2_.Step(torque);
        if (notch3On_) torque = notch3_.Step(torque);
        if (lowPassOn_) torque = lowPass_.Step(torque);
        // TLP/TLN, and the motor's short-time boundary at the present speed.
        const rules::TorqueLimit limit =
            limit_.CappedAt(rules::ShortTimeTorque(rules::RadPerSecondToRpm(x_[1]), motor_.maxTorque, motor_.bendSpeed,
                                                   motor_.maxSpeed, motor_.maxTorqueAtMaxSpeed));
        const bool atUpper = limit.AtUpper(torque), atLower = limit.AtLower(torque);
        limited_ = atUpper || atLower;
        if (limited_) speed_.StopWinding(atUpper, atLower);
        torqueRef = limit.Apply(torque);
    }
    DetectSpeed();
    torqueCmd_ = torqueRef;
    const double load = servoOn_ ? loadTorque_ : 0.0;  // with the servo off the brake holds the load
    const double friction =
        motor_.coulombFriction * std::clamp(x_[1] / frictionSlope_, -1.0, 1.0) + motor_.gravityTorque;
    std::array<double, N> next{};
    for (int r = 0; r < N; ++r) {
        double v = gamma_[static_cast<std::size_t>(r * 3)] * torqueRef +
                   gamma_[static_cast<std::size_t>(r * 3 + 1)] * friction +
                   gamma_[static_cast<std::size_t>(r * 3 + 2)] * load;
        for (int c = 0; c < N; ++c) v += phi_[static_cast<std::size_t>(r * N + c)] * x_[static_cast<std::size_t>(c)];
        next[static_cast<std::size_t>(r)] = v;
    }
    x_ = next;
    if (!servoOn_) {
        if (FullyClosedReady()) dual_.Reset(LoadSideMotorPulses() - x_[0] * encoderPerRad_);
        command_ = filtered_ = sampledPosition_ = PositionFeedback(false);
        model_.Reset(command_);
        vibrationPrimed_ = false;
    }
}

void ServoMachine::DetectSpeed() {
    if (speedDelayPeriods_ <= 0) {
        detectedSpeed_ = x_[1];
        return;
    }
    detectedSpeed_ = speedDelay_[static_cast<std::size_t>(speedDelayAt_)];
    speedDelay_[static_cast<std::size_t>(speedDelayAt_)] = x_[1];
    speedDelayAt_ = (speedDelayAt_ + 1) % speedDelayPeriods_;
}

bool ServoMachine::SwitchConditionHolds() const {
    double value = 0;
    switch (gains_.cdpSelection) {
    case 1: return switchInput_;
    case 2: value = std::abs(commandRate_) / 1000.0; break;
    case 3: value = std::abs(command_ - x_[0] * encoderPerRad_); break;
    case 4:
        value = std::abs(rules::RadPerSecondToRpm(gains_.speedControl ? shapedSpeed_ : model_.speed / encoderPerRad_));
        break;
    default: return false;
    }
    return gains_.cdpCondition == 1 ? value <= gains_.cdl : value >= gains_.cdl;
}

void ServoMachine::ApplySwitching() {
    const double r = switchRatio_;
    const auto mix = [r](double before, double after) { return before + (after - before) * r; };
    // The compensation's kvg on top: PG2 x kvg, VG2 x kvg, VIC x kvg^2.
    const rules::CompensatedGains now = rules::CompensatedLoopGains(
        mix(gains_.pg2, gains_.pg2b), mix(gains_.vg2, gains_.vg2b), mix(gains_.vicMs, gains_.vicbMs), kvg_);
    pg2Now_ = now.pg2;
    gd2Now_ = mix(gains_.gd2, gains_.gd2b);
    vg2Now_ = now.vg2;
    vicNow_ = now.vicMs;
    speed_.Configure(vg2Now_, motor_.inertia, vicNow_, kControlPeriod);
    // Only a switching set different from the values before it moves the command filter.
    if (gains_.vrf1b != gains_.vrf1 || gains_.vrf2b != gains_.vrf2 || gains_.vrf3b != gains_.vrf3 ||
        gains_.vrf4b != gains_.vrf4)
        ConfigureVibration();
}

void ServoMachine::StepTorque(double torqueRef) {
    torqueRef = limit_.Apply(torqueRef);
    servoOn_ = true;
    alarm_ = false;
    limited_ = limit_.AtUpper(torqueRef) || limit_.AtLower(torqueRef);
    torqueCmd_ = torqueRef;
    DetectSpeed();
    const double load = loadTorque_;
    const double friction =
        motor_.coulombFriction * std::clamp(x_[1] / frictionSlope_, -1.0, 1.0) + motor_.gravityTorque;
    std::array<double, N> next{};
    for (int r = 0; r < N; ++r) {
        double v = gamma_[static_cast<std::size_t>(r * 3)] * torqueRef +
                   gamma_[static_cast<std::size_t>(r * 3 + 1)] * friction +
                   gamma_[static_cast<std::size_t>(r * 3 + 2)] * load;
        for (int c = 0; c < N; ++c) v += phi_[static_cast<std::size_t>(r * N + c)] * x_[static_cast<std::size_t>(c)];
        next[static_cast<std::size_t>(r)] = v;
    }
    x_ = next;
    // The loops take over from here without a jump: the command stands where the motor is.
    command_ = filtered_ = sampledPosition_ = x_[0] * encoderPerRad_;
    filterPrimed_ = false;
    model_.Reset(command_);
    vibrationPrimed_ = false;
    speed_.Reset();
    phase_ = 0;
    speedRef_ = commandRate_ = feedForward_ = frictionFeed_ = 0;
    notch_.Reset();
    notch2_.Reset();
    notch3_.Reset();
    lowPass_.Reset();
    compensation_.Reset();
    lastControl_ = 0;
}

MachineState ServoMachine::State() const {
    MachineState s;
    const double feedback = x_[0] * encoderPerRad_;
    s.motorSpeed = rules::RadPerSecondToRpm(x_[1]);
    s.loadSpeed = rules::RadPerSecondToRpm(x_[3]);
    s.torque = x_[4] / motor_.ratedTorque * 100.0;
    // The friction the motor works against at its present speed (the gravity torque aside).
    const double friction =
        motor_.coulombFriction * std::clamp(x_[1] / frictionSlope_, -1.0, 1.0) + motor_.viscousFriction * x_[1];
    s.frictionTorque = friction / motor_.ratedTorque * 100.0;
    s.currentCommand = torqueCmd_ / motor_.ratedTorque * 100.0;
    s.droop = command_ - feedback;
    s.commandPulseFrequency = commandRate_ / 1000.0;
    s.speedCommand = rules::RadPerSecondToRpm(speedRef_);
    s.feedbackPosition = feedback;
    s.commandPosition = command_;
    s.loadPosition = x_[2] * encoderPerRad_;
    s.speedDeviation = s.speedCommand - s.motorSpeed;
    if (gains_.loadEncoderFitted && loadEncoderConnected_) {
        const double loadSide = LoadSideMotorPulses();
        s.loadSideFeedback = LoadSideCount();
        s.fullyClosedDroop = command_ - loadSide;
        s.motorLoadDeviation = feedback - loadSide;
        // The load side's speed as the motor's, through the same gear and polarity.
        const double perRad = gains_.loadPulsesPerRev / rules::kTwoPi * gains_.loadDirection;
        const double loadSideSpeed =
            rules::LoadSideInMotorPulses(x_[3] * perRad, gains_.fbn, gains_.fbd, gains_.polarity) / encoderPerRad_;
        s.motorLoadSpeedDeviation = s.motorSpeed - rules::RadPerSecondToRpm(loadSideSpeed);
    }
    s.fullyClosedControl = servoOn_ && FullyClosedReady();
    const double turn = static_cast<double>(motor_.pulsesPerRev);
    s.positionInRevolution = turn > 0 ? feedback - std::floor(feedback / turn) * turn : 0.0;
    s.busVoltage = kBusVoltage;
    s.servoOn = servoOn_;
    s.alarm = alarm_;
    s.ready = servoOn_ && !alarm_;
    s.brake = servoOn_ && !alarm_;
    s.inPosition = servoOn_ && std::abs(s.fullyClosedControl ? s.fullyClosedDroop : s.droop) <= gains_.inp;
    s.zeroSpeed = std::abs(s.motorSpeed) <= 50.0;
    s.torqueLimit = limited_;
    s.speedReached = servoOn_ && std::abs(s.speedCommand) > 50.0 &&
                     std::abs(s.motorSpeed - s.speedCommand) <= 0.1 * std::abs(s.speedCommand);
    return s;
}

double MovePosition(const MoveSettings& move, double rate, double t) {
    const double d = std::abs(move.distance);
    if (d <= 0 || rate <= 0 || t <= 0) return 0.0;
    const double ta = std::max(move.accelMs, 0.0) / 1000.0;
    const double dwell = std::max(move.dwellMs, 0.0) / 1000.0;
    // One move: trapezoid, or triangle when the distance is too short to reach the speed.
    double v = rate, tAcc = ta;
    if (ta > 0 && d < v * ta) {
        v = std::sqrt(d * v / ta);
        tAcc = v / (rate / ta);
    }
    const double a = tAcc > 0 ? v / tAcc : 0.0;
    const double tMove = d / v + tAcc;
    auto along = [&](double s) {  // distance covered s seconds into a move
        if (s <= 0) return 0.0;
        if (s >= tMove) return d;
        if (s < tAcc) return 0.5 * a * s * s;
        if (s > tMove - tAcc) {
            const double r = tMove - s;
            return d - 0.5 * a * r * r;
        }
        return 0.5 * a * tAcc * tAcc + v * (s - tAcc);
    };
    const double cycle = 2 * (tMove + dwell);
    const double s = std::fmod(t, cycle);
    const double sign = move.distance < 0 ? -1.0 : 1.0;
    if (s < tMove) return sign * along(s);
    if (s < tMove + dwell) return sign * d;
    if (s < 2 * tMove + dwell) return sign * (d - along(s - tMove - dwell));
    return 0.0;
}

}  // namespace twr::svcomm
