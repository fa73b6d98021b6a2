#include "outside/svcomm/machine_analyzer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/result_codes.h"

namespace twr::svcomm {

namespace rules = kinemath::servo;

namespace {

short Saturated(double reading) {
    const double r = std::round(reading);
    return static_cast<short>(std::clamp(r, static_cast<double>(std::numeric_limits<short>::min()),
                                         static_cast<double>(std::numeric_limits<short>::max())));
}

// Speed reading of an angle travelled over a period: 0.1 r/min.
double SpeedReading(double radians, double period) { return rules::RadPerSecondToRpm(radians / period) * 10.0; }

}  // namespace

void MachineAnalyzer::Reset() { *this = MachineAnalyzer(); }

long MachineAnalyzer::SetTorque(long percent) {
    if (percent < 1 || percent > kAnalyzerMaxTorque) return SV_ANALYZER_RANGE;
    torque_ = static_cast<int>(percent);
    return SV_OK;
}

long MachineAnalyzer::SetStrokeLimit(long tenths) {
    if (tenths < 1 || tenths > kAnalyzerMaxStroke) return SV_ANALYZER_RANGE;
    stroke_ = static_cast<int>(tenths);
    return SV_OK;
}

long MachineAnalyzer::SetCycle(long cycle) {
    if (cycle < 1 || cycle > kAnalyzerMaxCycle) return SV_ANALYZER_RANGE;
    cycle_ = static_cast<int>(cycle);
    return SV_OK;
}

long MachineAnalyzer::SetAxisDirection(long direction) {
    if (direction != 0 && direction != 1) return SV_ANALYZER_RANGE;
    axis_ = static_cast<int>(direction);
    return SV_OK;
}

long MachineAnalyzer::SetFilterTimeConstant(long value) {
    // Kept for the amplifier's own smoothing of a live display; the record needs none, since its
    // points are already held and averaged over their periods.
    if (value < 1 || value > kAnalyzerMaxFilter) return SV_ANALYZER_RANGE;
    filter_ = static_cast<int>(value);
    return SV_OK;
}

long MachineAnalyzer::SelectData(long ch1, long ch2) {
    const bool in = ch1 == 0 || ch1 == 1;
    const bool out = ch2 == 3 || ch2 == 9 || ch2 == 5 || ch2 == 6;
    if (!in || !out) return SV_ANALYZER_RANGE;
    ch1_ = static_cast<int>(ch1);
    ch2_ = static_cast<int>(ch2);
    return SV_OK;
}

long MachineAnalyzer::SetSweep(const std::string& hex4) {
    if (hex4.size() != 4 ||
        !std::all_of(hex4.begin(), hex4.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return SV_COMMAND_FRAME;
    const int n = std::stoi(hex4, nullptr, 16);
    if (n < 1 || n > 1024) return SV_ANALYZER_RANGE;
    sweep_ = n;
    return SV_OK;
}

void MachineAnalyzer::MakeExcitation() {
    // A multisine over the lines 1..K of one record, so that every record holds whole periods:
    // Schroeder's phases (a low crest factor), scaled to the set peak torque; equal amplitudes
    // down to the knee, falling with the square of the frequency below it, so that the slow lines
    // move the motor about as far as the fast ones and it stays within its stroke.
    const int n = points_;
    const int top = std::clamp(static_cast<int>(static_cast<long>(sweep_) * (n / 2) / 1024), 1, n / 2 - 1);
    excitation_.assign(static_cast<std::size_t>(n), 0.0);
    const double lineHz = 1.0 / (n * cycle_ * rules::kSpeedLoopPeriod);
    // Line k at point i turns by k i / n of a circle: one table of the record's angles serves
    // every line (cos(a + phase) = cos a cos phase - sin a sin phase).
    std::vector<double> cosine(static_cast<std::size_t>(n)), sine(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        cosine[static_cast<std::size_t>(i)] = std::cos(rules::kTwoPi * i / n);
        sine[static_cast<std::size_t>(i)] = std::sin(rules::kTwoPi * i / n);
    }
    for (int k = 1; k <= top; ++k) {
        const double phase = -rules::kTwoPi / 2 * k * (k - 1) / top;
        const double knee = k * lineHz / kExcitationKneeHz;
        const double amplitude = std::min(1.0, knee * knee);
        const double c = amplitude * std::cos(phase), s = amplitude * std::sin(phase);
        int at = 0;  // k i modulo n
        for (int i = 0; i < n; ++i) {
            const auto a = static_cast<std::size_t>(at);
            excitation_[static_cast<std::size_t>(i)] += c * cosine[a] - s * sine[a];
            at += k;
            if (at >= n) at -= n;
        }
    }
    double peak = 0;
    for (double v : excitation_) peak = std::max(peak, std::abs(v));
    for (double& v : excitation_) v /= peak;
}

void MachineAnalyzer::Begin(const ServoMachine& machine, double gravityTorque, bool record) {
    points_ = StagePoints();
    MakeExcitation();
    const double peak = torque_ / 100.0 * machine.Motor().ratedTorque;
    for (double& v : excitation_) v *= peak;
    measuring_ = record;
    random_ = !record;
    failed_ = false;
    point_ = -LeadInPeriods() * points_;
    tick_ = 0;
    start_ = machine.PlantNow().motorAngle;
    gravity_ = axis_ == 1 ? gravityTorque : 0.0;
    lastSpeed_ = machine.PlantNow().motorSpeed;
    recCurrent_.clear();
    recSpeed_.clear();
    if (record) {
        // The points of the last stage give way to the new stage's.
        current_.clear();
        speed_.clear();
        recCurrent_.reserve(static_cast<std::size_t>(points_));
        recSpeed_.reserve(static_cast<std::size_t>(points_));
    }
}

long MachineAnalyzer::LeadInPeriods() const {
    const double record = points_ * cycle_ * rules::kSpeedLoopPeriod;
    return std::max(1L, static_cast<long>(std::ceil(kAnalyzerSettleSeconds / record - 1e-9)));
}

void MachineAnalyzer::Start(const ServoMachine& machine, double gravityTorque) { Begin(machine, gravityTorque, true); }

void MachineAnalyzer::StartRandom(const ServoMachine& machine, double gravityTorque) {
    Begin(machine, gravityTorque, false);
}

void MachineAnalyzer::Fail() {
    if (measuring_) failed_ = true;
    measuring_ = random_ = false;
}

void MachineAnalyzer::StopRandom() { random_ = false; }

MachineAnalyzer::State MachineAnalyzer::StageState() const {
    if (holdMeasuring_ || measuring_) return MEASURING;
    return failed_ ? FAILED : ENDED;
}

long MachineAnalyzer::Point(long index, short& current, short& speed) const {
    if (holdMeasuring_ || measuring_ || index < 0 || index >= static_cast<long>(current_.size()))
        return SV_ANALYZER_NO_DATA;
    current = current_[static_cast<std::size_t>(index)];
    speed = speed_[static_cast<std::size_t>(index)];
    return SV_OK;
}

void MachineAnalyzer::BeginPeriod(const ServoMachine& machine) {
    const ServoMachine::Plant p = machine.PlantNow();
    const PlantMotor& motor = machine.Motor();
    // The hold: a weak spring and damper on the motor position, on the inertia the amplifier
    // assumes (its load ratio parameter), with the speed measured over the last period.
    const double inertia = motor.inertia * (1.0 + machine.Gains().gd2);
    const double kp = inertia * kHoldBandwidth * kHoldBandwidth;
    const double kd = 2.0 * kHoldDamping * inertia * kHoldBandwidth;
    const double hold = -kp * (p.motorAngle - start_) - kd * lastSpeed_;
    const double e = excitation_[static_cast<std::size_t>(((point_ % points_) + points_) % points_)];
    // The torque reference has the resolution of the current reading.
    const double step = motor.ratedTorque / 2000.0;
    held_ = std::round((e + hold + gravity_) / step) * step;
    motorAt_ = p.motorAngle;
    loadAt_ = p.loadAngle;
    currentSum_ = 0;
}

void MachineAnalyzer::EndPeriod(const ServoMachine& machine) {
    const ServoMachine::Plant p = machine.PlantNow();
    const double period = cycle_ * rules::kSpeedLoopPeriod;
    lastSpeed_ = (p.motorAngle - motorAt_) / period;
    if (measuring_ && point_ >= 0) {
        const double rated = machine.Motor().ratedTorque;
        const double torque = ch1_ == 0 ? held_ : currentSum_ / cycle_;
        double s = 0;
        if (ch2_ == 3)
            s = SpeedReading(p.motorAngle - motorAt_, period);
        else if (ch2_ == 9)
            s = SpeedReading(p.loadAngle - loadAt_, period);
        else
            s = SpeedReading(p.loadAngle - loadAt_, period) * kExternalScale[ch2_ == 5 ? 0 : 1];
        recCurrent_.push_back(Saturated(torque / rated * 2000.0));
        recSpeed_.push_back(Saturated(s));
    }
    ++point_;
    if (measuring_ && failAt_ >= 0 && point_ >= failAt_) {
        failAt_ = -1;
        Fail();
        return;
    }
    if (measuring_ && point_ >= points_) {
        measuring_ = false;
        current_ = std::move(recCurrent_);
        speed_ = std::move(recSpeed_);
        recCurrent_.clear();
        recSpeed_.clear();
    }
}

void MachineAnalyzer::Step(ServoMachine& machine) {
    if (!Driving()) return;
    if (tick_ == 0) BeginPeriod(machine);
    machine.StepTorque(held_);
    const ServoMachine::Plant p = machine.PlantNow();
    currentSum_ += p.torque;
    if (std::abs(p.motorAngle - start_) > stroke_ * 0.1 * rules::kTwoPi) {
        // The motor left the stroke limit: the excitation stops.
        Fail();
        tick_ = 0;
        return;
    }
    if (++tick_ >= cycle_) {
        tick_ = 0;
        EndPeriod(machine);
    }
}

}  // namespace twr::svcomm
