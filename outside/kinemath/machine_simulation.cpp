#include "outside/kinemath/machine_simulation.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <unsupported/Eigen/MatrixFunctions>
#include <utility>

#include "outside/kinemath/kinemath.h"

namespace kinemath {

// ---- the command

CommandProfile::CommandProfile(std::vector<PatternMove> moves) {
    double t = 0, position = 0;
    for (const PatternMove& m : moves) {
        if (m.Duration() <= 0) continue;  // a move of no time adds nothing
        segments_.push_back({m, t, position});
        t += m.Duration();
        position += m.Travel();
    }
    total_ = t;
    travel_ = position;
}

double CommandProfile::Position(double t) {
    if (segments_.empty() || t <= 0) return 0.0;
    if (t >= total_) return travel_;
    if (at_ >= segments_.size() || segments_[at_].start > t) at_ = 0;
    while (at_ + 1 < segments_.size() && segments_[at_ + 1].start <= t) ++at_;
    const Segment& s = segments_[at_];
    const PatternMove& m = s.move;
    double u = t - s.start;
    const double v = m.speed;
    // Ramp up, hold, ramp down, dwell: the area under the trapezoid up to u.
    if (u < m.accel) return s.position + v * u * u / (2.0 * m.accel);
    double along = v * m.accel / 2.0;
    u -= m.accel;
    if (u < m.constant) return s.position + along + v * u;
    along += v * m.constant;
    u -= m.constant;
    if (u < m.decel) return s.position + along + v * (u - u * u / (2.0 * m.decel));
    return s.position + m.Travel();
}

// ---- the loops

void ServoLoops::Configure(const ServoLoopSettings& s) {
    s_ = s;
    model_.Configure(s.pg1, s.period);
    // The gain J wv: Jm VG2 on the total inertia J = Jm R, VG2 = wv R.
    speed_.Configure(s.wv, s.inertia, s.vicMs, s.period);
    // The limit is given below the maximum torque already (the motor record's own maximum or less).
    limit_ = servo::TorqueLimit(s.torqueLimitPercent, s.torqueLimitPercent, s.ratedTorque,
                                std::numeric_limits<double>::infinity());
    filter_.Configure(s.detectionTc, s.period);
    delay_.assign(static_cast<std::size_t>(std::max(s.delaySteps, 0L)), 0.0);
    Reset();
}

void ServoLoops::Reset() {
    model_.Reset(0);
    speed_.Reset();
    filter_.Reset();
    std::fill(delay_.begin(), delay_.end(), 0.0);
    delayAt_ = 0;
    measured_ = previous_ = feedForward_ = beforeLimit_ = 0;
}

void ServoLoops::Measure(double motorAngle) {
    previous_ = measured_;
    measured_ = servo::EncoderAngle(motorAngle, s_.pulsesPerRev);
    filter_.Step(servo::EncoderSpeed(measured_, previous_, s_.period));
}

double ServoLoops::PositionStep(double command) {
    model_.Step(command);
    // The simulation's records carry no FFC: the whole model acceleration times J is fed forward.
    feedForward_ = model_.On() ? servo::FeedForwardTorque(100.0, s_.inertia, 0.0, model_.acceleration) : 0.0;
    return servo::PositionLoopSpeed(model_.speed, s_.pg2, model_.position, measured_);
}

double ServoLoops::SpeedStep(double speedReference) {
    double torque = speed_.Step(speedReference - filter_.output) + feedForward_;
    if (!delay_.empty()) {
        std::swap(torque, delay_[delayAt_]);
        if (++delayAt_ == delay_.size()) delayAt_ = 0;
    }
    beforeLimit_ = torque;
    const bool atUpper = limit_.AtUpper(torque), atLower = limit_.AtLower(torque);
    if (atUpper || atLower) speed_.StopWinding(atUpper, atLower);
    return limit_.Apply(torque);
}

// ---- the plants

std::int32_t TwoMassPlant::Configure(const TwoMassMachine& m, double period) {
    const double jm = m.motorInertia, jl = m.loadInertia;
    const bool load = jl > 0;
    spring_ = load ? m.spring : 0.0;
    damping_ = load ? 2.0 * m.dampingRatio * std::sqrt(m.spring * jm * jl / (jm + jl)) : 0.0;
    lag_ = m.currentTc > 0;
    // States: motor angle, motor speed, load angle, load speed, motor torque; input: the torque
    // reference. With an ideal current loop the torque state is the input itself.
    StateSpace c;
    c.A = Eigen::MatrixXd::Zero(N, N);
    c.B = Eigen::VectorXd::Zero(N);
    c.C = Eigen::RowVectorXd::Zero(N);
    Eigen::MatrixXd& a = c.A;
    a(0, 1) = 1;
    a(2, 3) = 1;
    if (load) {
        a(1, 0) = -spring_ / jm;
        a(1, 1) = -damping_ / jm;
        a(1, 2) = spring_ / jm;
        a(1, 3) = damping_ / jm;
        a(3, 0) = spring_ / jl;
        a(3, 1) = damping_ / jl;
        a(3, 2) = -spring_ / jl;
        a(3, 3) = -damping_ / jl;
    }
    if (lag_) {
        a(1, 4) = 1 / jm;
        if (!load) a(3, 4) = 1 / jm;  // no load: the load side moves with the motor
        a(4, 4) = -1 / m.currentTc;
        c.B(4) = 1 / m.currentTc;
    } else {
        c.B(1) = 1 / jm;
        if (!load) c.B(3) = 1 / jm;
    }
    const StateSpace d = ZeroOrderHold(c, period);
    if (!d.A.allFinite() || !d.B.allFinite()) return KINEMATH_NUMERICAL_FAILURE;
    phi_ = d.A;
    gamma_ = d.B;
    if (!lag_) {
        phi_.row(4).setZero();
        gamma_(4) = 0;
    }
    Reset();
    return KINEMATH_OK;
}

namespace {

// A real eigenvalue on the negative axis or at 0 (no real logarithm).
bool HasNoRealLogarithm(const Eigen::MatrixXd& a) {
    const Eigen::EigenSolver<Eigen::MatrixXd> eig(a, false);
    if (eig.info() != Eigen::Success) return true;
    for (const std::complex<double>& l : eig.eigenvalues()) {
        if (std::abs(l) == 0) return true;
        if (l.real() < 0 && std::abs(l.imag()) <= 1e-12 * std::abs(l)) return true;
    }
    return false;
}

}  // namespace

std::int32_t ModelPlant::Configure(const StateSpace& sampled, double modelPeriod, double period, double viscous) {
    const long n = sampled.Order();
    if (HasNoRealLogarithm(sampled.A)) return KINEMATH_NUMERICAL_FAILURE;
    // The continuous equivalent: the logarithm of [[A, B], [0, 1]] over the model's period is
    // [[Ac, Bc], [0, 0]].
    Eigen::MatrixXd m = Eigen::MatrixXd::Identity(n + 1, n + 1);
    m.topLeftCorner(n, n) = sampled.A;
    m.topRightCorner(n, 1) = sampled.B;
    const Eigen::MatrixXd l = m.log() / modelPeriod;
    if (!l.allFinite()) return KINEMATH_NUMERICAL_FAILURE;
    // The viscous friction b y subtracted from the torque: u' = u - b y with y = C x + D u', so
    // u' = (u - b C x) / g and y = (C x + D u) / g, g = 1 + b D.
    const double g = 1.0 + viscous * sampled.D;
    if (!(std::abs(g) > 1e-9)) return KINEMATH_NUMERICAL_FAILURE;
    const Eigen::MatrixXd ac = l.topLeftCorner(n, n);
    const Eigen::VectorXd bc = l.topRightCorner(n, 1);
    // States: the model's, then the motor angle, the integral of the speed y.
    StateSpace c;
    c.A = Eigen::MatrixXd::Zero(n + 1, n + 1);
    c.B = Eigen::VectorXd::Zero(n + 1);
    c.C = Eigen::RowVectorXd::Zero(n + 1);
    c.A.topLeftCorner(n, n) = ac - (viscous / g) * bc * sampled.C;
    c.B.head(n) = bc / g;
    c.C.head(n) = sampled.C / g;
    c.D = sampled.D / g;
    c.A.block(n, 0, 1, n) = c.C.head(n);
    c.B(n) = c.D;
    // Stepped in a balanced basis (the identified states' units differ by decades); the speed row
    // goes with it, the angle is scaled back.
    Eigen::VectorXd scales;
    const StateSpace b = Balanced(c, &scales);
    const StateSpace d = ZeroOrderHold(b, period);
    if (!d.A.allFinite() || !d.B.allFinite()) return KINEMATH_NUMERICAL_FAILURE;
    phi_ = d.A;
    gamma_ = d.B;
    c_ = b.C.transpose();
    d_ = b.D;
    angle_ = n;
    angleScale_ = scales(n);
    x_ = Eigen::VectorXd::Zero(n + 1);
    next_ = x_;
    return KINEMATH_OK;
}

// ---- the run

namespace {

template <class Plant>
long MachineSimulationRun(CommandProfile& profile, ServoLoops& loops, Plant& plant, long samples,
                          const SimulationArrays& out) {
    loops.Reset();
    plant.Reset();
    const double ts = loops.Period();
    for (long n = 0; n < samples; ++n) {
        const double command = profile.Position(static_cast<double>(n) * ts);
        loops.Measure(plant.MotorAngle());
        const double speedRef = loops.PositionStep(command);
        const double torqueRef = loops.SpeedStep(speedRef);
        const double speed = plant.MotorSpeed(torqueRef);
        const double droop = command - loops.MeasuredAngle();
        const double torque = plant.Torque(torqueRef), load = plant.LoadSpeed(), shaft = plant.ShaftTorque();
        const double modelDroop = command - loops.ModelPosition();
        const double others = torque + load + shaft + modelDroop + speedRef + loops.TorqueBeforeLimit();
        if (!(std::abs(speed) <= kSimulationMaxSpeed) || !(std::abs(droop) <= kSimulationMaxDroop) ||
            !std::isfinite(others)) {
            for (double* a : {out.motorSpeed, out.droop, out.speedReference, out.torque, out.command, out.position,
                              out.loadSpeed, out.torqueCommand, out.shaftTorque, out.modelDroop})
                std::fill(a + n, a + samples, 0.0);
            return n;
        }
        out.motorSpeed[n] = speed;
        out.droop[n] = droop;
        out.speedReference[n] = speedRef;
        out.torque[n] = torque;
        out.command[n] = command;
        out.position[n] = loops.MeasuredAngle();
        out.loadSpeed[n] = load;
        out.torqueCommand[n] = loops.TorqueBeforeLimit();
        out.shaftTorque[n] = shaft;
        out.modelDroop[n] = modelDroop;
        plant.Step(torqueRef);
    }
    return samples;
}

}  // namespace

long Simulate(CommandProfile& profile, ServoLoops& loops, TwoMassPlant& plant, long samples,
              const SimulationArrays& out) {
    return MachineSimulationRun(profile, loops, plant, samples, out);
}

long Simulate(CommandProfile& profile, ServoLoops& loops, ModelPlant& plant, long samples,
              const SimulationArrays& out) {
    return MachineSimulationRun(profile, loops, plant, samples, out);
}

// ---- the entries' records

namespace {

constexpr long kPatternMaxRows = 100;
constexpr long kPatternMinColumns = 6;
constexpr long kModelMaxOrder = 150;
// The pattern's total time may differ from its rows' sum by this much (s).
constexpr double kTotalTimeTolerance = 1e-6;
// The longest step (s).
constexpr double kMaxStep = 1.0;
// The finest encoder: 2^32 pulses a revolution.
constexpr double kMaxPulsesPerRev = 4294967296.0;

bool MachineSimulationFinite(double v) { return std::isfinite(v); }
bool AtLeast0(double v) { return std::isfinite(v) && v >= 0; }
bool Above0(double v) { return std::isfinite(v) && v > 0; }

}  // namespace

std::int32_t RunSimulation(const SimulationRecords& in, const SimulationModel* model, const SimulationArrays& out,
                           double* info) {
    // Arrays and headers.
    if (!info || !in.motor || !in.machine || !in.gains || !in.consts) return KINEMATH_BAD_ARRAY;
    for (const double* a : {out.motorSpeed, out.droop, out.speedReference, out.torque, out.command, out.position,
                            out.loadSpeed, out.torqueCommand, out.shaftTorque, out.modelDroop})
        if (!a) return KINEMATH_BAD_ARRAY;
    MatrixView pattern;
    if (const auto s = ViewMatrix(in.pattern, kPatternMaxRows * 1000, pattern)) return s;
    if (pattern.rows > kPatternMaxRows || pattern.cols < kPatternMinColumns) return KINEMATH_BAD_ARRAY;
    StateSpace sampled;
    if (model) {
        MatrixView a, b, c, d;
        if (const auto s = ViewMatrix(model->A, kModelMaxOrder * kModelMaxOrder, a)) return s;
        if (a.rows > kModelMaxOrder || a.cols > kModelMaxOrder) return KINEMATH_BAD_ARRAY;
        for (auto [m, v] : {std::pair{model->B, &b}, std::pair{model->C, &c}, std::pair{model->D, &d}})
            if (const auto s = ViewMatrix(m, kModelMaxOrder, *v)) return s;
        const long n = a.rows;
        if (a.cols != n || b.rows != n || b.cols != 1 || c.rows != 1 || c.cols != n || d.Count() != 1)
            return KINEMATH_SHAPE_MISMATCH;
        for (const MatrixView* v : {&a, &b, &c, &d})
            if (const auto s = CheckFinite(v->values, v->Count())) return s;
        sampled.A =
            Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>(a.values, n, n);
        sampled.B = Eigen::Map<const Eigen::VectorXd>(b.values, n);
        sampled.C = Eigen::Map<const Eigen::RowVectorXd>(c.values, n);
        sampled.D = d.values[0];
    }

    // Values.
    const double* motor = in.motor;
    const double* machine = in.machine;
    const double* gains = in.gains;
    const double* consts = in.consts;
    if (!(Above0(in.ts) && in.ts <= kMaxStep) || !AtLeast0(in.totalTime) ||
        !(MachineSimulationFinite(in.pulsesPerRev) && in.pulsesPerRev >= 1 && in.pulsesPerRev <= kMaxPulsesPerRev))
        return KINEMATH_OUT_OF_RANGE;
    if (!Above0(motor[0]) || !AtLeast0(motor[5]) || !Above0(motor[6])) return KINEMATH_OUT_OF_RANGE;
    for (int i = 1; i <= 4; ++i)
        if (!MachineSimulationFinite(motor[i])) return KINEMATH_OUT_OF_RANGE;
    if (model) {
        if (!Above0(machine[7]) || !AtLeast0(machine[9])) return KINEMATH_OUT_OF_RANGE;
    } else {
        // Elements 4 to 10 are not read: an earlier analyzer run's friction never enters here.
        if (!AtLeast0(machine[0]) || !AtLeast0(machine[1]) || !Above0(machine[2]) || !AtLeast0(machine[3]))
            return KINEMATH_OUT_OF_RANGE;
    }
    for (int i = 0; i < 4; ++i)
        if (!AtLeast0(gains[i])) return KINEMATH_OUT_OF_RANGE;
    for (int i = 0; i < 3; ++i)
        if (!AtLeast0(consts[i])) return KINEMATH_OUT_OF_RANGE;
    const double delaySteps = std::round(consts[2] * 1e-5 / in.ts);
    if (delaySteps > static_cast<double>(kSimulationMaxDelaySteps)) return KINEMATH_OUT_OF_RANGE;
    std::vector<PatternMove> moves;
    double sum = 0;
    for (long r = 0; r < pattern.rows; ++r) {
        const double speed = pattern.At(r, 0);
        PatternMove m{speed, pattern.At(r, 2), pattern.At(r, 3), pattern.At(r, 4), pattern.At(r, 5)};
        if (!MachineSimulationFinite(speed) || !AtLeast0(m.accel) || !AtLeast0(m.constant) || !AtLeast0(m.decel) ||
            !AtLeast0(m.dwell))
            return KINEMATH_OUT_OF_RANGE;
        m.speed = servo::RpmToRadPerSecond(speed);
        sum += m.Duration();
        moves.push_back(m);
    }
    if (!(std::abs(sum - in.totalTime) <= kTotalTimeTolerance)) return KINEMATH_SHAPE_MISMATCH;
    const long samples = KinemathSimulationSamples(in.totalTime, in.ts);
    if (samples > KINEMATH_SIMULATION_MAX_SAMPLES) return KINEMATH_SIMULATION_CAPACITY;

    // The parts.
    const double jm = motor[0] * servo::kMotCnstInertiaUnit;
    ServoLoopSettings loops;
    loops.period = in.ts;
    loops.inertia = model ? machine[7] : jm * (machine[2] + machine[3]);
    loops.pg1 = gains[0];
    loops.pg2 = gains[1];
    loops.wv = gains[2];
    loops.vicMs = gains[3];
    loops.torqueLimitPercent = motor[5];
    loops.ratedTorque = motor[6];
    loops.detectionTc = servo::LagTimeConstant(consts[1] * 1000.0);
    loops.delaySteps = static_cast<long>(delaySteps);
    loops.pulsesPerRev = in.pulsesPerRev;
    ServoLoops servo;
    servo.Configure(loops);
    CommandProfile profile(std::move(moves));
    long computed = 0;
    if (model) {
        ModelPlant plant;
        const double viscous = servo::ViscousFrictionCoefficient(machine[9], motor[6]);
        if (const auto s = plant.Configure(sampled, servo::kAnalyzerModelPeriod, in.ts, viscous)) return s;
        computed = Simulate(profile, servo, plant, samples, out);
    } else {
        TwoMassMachine m;
        m.motorInertia = jm * machine[2];
        m.loadInertia = jm * machine[3];
        m.spring = machine[0] * servo::kMotCnstInertiaUnit;
        m.dampingRatio = machine[1];
        m.currentTc = servo::LagTimeConstant(consts[0] * 1000.0);
        TwoMassPlant plant;
        if (const auto s = plant.Configure(m, in.ts)) return s;
        computed = Simulate(profile, servo, plant, samples, out);
    }
    info[0] = in.ts;
    info[1] = static_cast<double>(computed);
    return computed < samples ? KINEMATH_SIMULATION_DIVERGED : KINEMATH_OK;
}

}  // namespace kinemath
