// The machine simulator's time simulation: the command position of an operation pattern, the
// amplifier's loops (the laws of servo_rules.h: reference model, position loop, PI speed loop,
// torque feed-forward, torque limit, detection filter) and the machine, either a two-mass machine
// typed in by the engineer or the model the machine analyzer identified, stepped together every
// simulation step. Re-entrant: every state lives in the objects, nothing is shared, so many
// simulations run at once on separate objects.
#pragma once
#include <Eigen/Dense>
#include <cstdint>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/array_views.h"
#include "outside/kinemath/state_space.h"

namespace kinemath {

// A run diverged once the motor speed exceeds this (rad/s) ...
inline constexpr double kSimulationMaxSpeed = 100000.0;
// ... or the position droop this (rad): 1000 revolutions.
inline constexpr double kSimulationMaxDroop = 1000.0 * servo::kTwoPi;
// The longest speed-loop delay, in simulation steps.
inline constexpr long kSimulationMaxDelaySteps = 10000;

// One move of an operation pattern: a trapezoidal speed (ramp up, hold, ramp down) to the signed
// speed (rad/s), then the dwell; times in s.
struct PatternMove {
    double speed = 0, accel = 0, constant = 0, decel = 0, dwell = 0;
    double Duration() const { return accel + constant + decel + dwell; }
    // Angle travelled over the move (rad).
    double Travel() const { return speed * (accel / 2.0 + constant + decel / 2.0); }
};

// The command position of a pattern: the integral of its speed, exact at any time.
class CommandProfile {
public:
    CommandProfile() = default;
    explicit CommandProfile(std::vector<PatternMove> moves);
    double TotalTime() const { return total_; }
    // The position (rad) at time t (s); before 0 it is 0, after the end the pattern's travel.
    // Quickest for times that rise from call to call.
    double Position(double t);

private:
    struct Segment {
        PatternMove move;
        double start = 0, position = 0;  // time and position where the move begins
    };
    std::vector<Segment> segments_;
    double total_ = 0, travel_ = 0;
    std::size_t at_ = 0;
};

// The amplifier's loops as the simulation steps them, each every `period`.
struct ServoLoopSettings {
    double period = servo::kMachineSimulationStep;
    double inertia = 0;             // J, kg m^2: the speed loop's gain J wv and the feed-forward J x model acceleration
    double pg1 = 0;                 // rad/s; 0: no model loop
    double pg2 = 0;                 // rad/s
    double wv = 0;                  // the model's speed-loop gain VG2 / R, rad/s
    double vicMs = 0;               // ms; 0: no integral
    double torqueLimitPercent = 0;  // % of the rated torque, both directions
    double ratedTorque = 0;         // N m
    double detectionTc = 0;         // s, the speed detection's filter; 0: none
    long delaySteps = 0;            // the torque reference's delay, in periods
    double pulsesPerRev = 0;
};

class ServoLoops {
public:
    void Configure(const ServoLoopSettings& s);
    // At rest at angle 0: every state cleared.
    void Reset();
    // The encoder reads the motor angle (rad): this step's measured angle and detected speed.
    void Measure(double motorAngle);
    // The reference model and the position loop on the command position (rad): the speed
    // reference (rad/s). Also sets the torque feed-forward of the next SpeedStep.
    double PositionStep(double command);
    // The speed loop on the speed reference (rad/s) and the detected speed: the torque reference
    // (N m) after the delay and the limit.
    double SpeedStep(double speedReference);

    double Period() const { return s_.period; }
    double MeasuredAngle() const { return measured_; }
    double DetectedSpeed() const { return filter_.output; }
    double ModelPosition() const { return model_.position; }
    double ModelSpeed() const { return model_.speed; }
    // The delayed torque reference before the limit (N m).
    double TorqueBeforeLimit() const { return beforeLimit_; }

private:
    ServoLoopSettings s_;
    servo::ReferenceModel model_;
    servo::SpeedController speed_;
    servo::TorqueLimit limit_;
    servo::FirstOrderLag filter_;
    std::vector<double> delay_;
    std::size_t delayAt_ = 0;
    double measured_ = 0, previous_ = 0, feedForward_ = 0, beforeLimit_ = 0;
};

// The two-mass machine: motor and load on a spring with damping, driven through the current loop's
// lag, discretised exactly once (zero-order hold of the torque reference).
struct TwoMassMachine {
    double motorInertia = 0;  // kg m^2, above 0
    double loadInertia = 0;   // kg m^2; 0: no load (a rigid motor)
    double spring = 0;        // N m / rad
    double dampingRatio = 0;  // of the shaft: damping 2 zeta sqrt(K Jeq)
    double currentTc = 0;     // s, the current loop's lag; 0: ideal
};

class TwoMassPlant {
public:
    static constexpr int N = 5;  // motor angle, motor speed, load angle, load speed, motor torque
    using Matrix = Eigen::Matrix<double, N, N>;
    using Vector = Eigen::Matrix<double, N, 1>;

    // 4 when the discretisation is not finite (a machine far too stiff for its inertias).
    std::int32_t Configure(const TwoMassMachine& m, double period);
    void Reset() { x_.setZero(); }
    void Step(double torqueRef) { x_ = phi_ * x_ + gamma_ * torqueRef; }
    double MotorAngle() const { return x_[0]; }
    double MotorSpeed(double /*torqueRef*/) const { return x_[1]; }
    double LoadSpeed() const { return x_[3]; }
    // The motor torque (N m): the current loop's output, or with an ideal current loop the
    // reference applied now.
    double Torque(double torqueRef) const { return lag_ ? x_[4] : torqueRef; }
    double ShaftTorque() const { return spring_ * (x_[0] - x_[2]) + damping_ * (x_[1] - x_[3]); }
    const Matrix& Phi() const { return phi_; }
    const Vector& Gamma() const { return gamma_; }

private:
    Matrix phi_ = Matrix::Identity();
    Vector gamma_ = Vector::Zero();
    Vector x_ = Vector::Zero();
    double spring_ = 0, damping_ = 0;
    bool lag_ = false;
};

// The analyzer's identified model (torque N m to motor speed rad/s, sampled at its own period),
// converted to the simulation step through its continuous equivalent, with the viscous friction
// subtracted from its torque and the motor angle integrated from its speed.
class ModelPlant {
public:
    // 4 when the sampled model has no real continuous equivalent (an eigenvalue on the negative
    // real axis or at 0) or the conversion fails.
    std::int32_t Configure(const StateSpace& sampled, double modelPeriod, double period, double viscous);
    void Reset() { x_.setZero(); }
    void Step(double torqueRef) {
        next_.noalias() = phi_ * x_;
        next_ += gamma_ * torqueRef;
        x_.swap(next_);
    }
    double MotorAngle() const { return x_[angle_] * angleScale_; }
    double MotorSpeed(double torqueRef) const { return c_.dot(x_) + d_ * torqueRef; }
    double LoadSpeed() const { return 0; }
    double Torque(double torqueRef) const { return torqueRef; }
    double ShaftTorque() const { return 0; }
    const Eigen::MatrixXd& Phi() const { return phi_; }
    const Eigen::VectorXd& Gamma() const { return gamma_; }

private:
    Eigen::MatrixXd phi_;
    Eigen::VectorXd gamma_, c_, x_, next_;
    double d_ = 0, angleScale_ = 1;
    long angle_ = 0;
};

// Where a run writes its samples: sample n of each signal at index n (SI units).
struct SimulationArrays {
    double* motorSpeed;      // rad/s
    double* droop;           // command - measured motor position, rad
    double* speedReference;  // rad/s
    double* torque;          // motor torque, N m
    double* command;         // position command, rad
    double* position;        // measured motor position, rad
    double* loadSpeed;       // rad/s
    double* torqueCommand;   // before the limit, N m
    double* shaftTorque;     // N m
    double* modelDroop;      // command - model position, rad
};

// Runs `samples` steps from rest (the loops and the plant are reset first) and writes sample n at
// index n. Returns the samples computed: `samples`, or fewer when the run diverged (a value not
// finite, the motor speed or the droop beyond their limits): then the samples from there up to
// `samples` are 0.
long Simulate(CommandProfile& profile, ServoLoops& loops, TwoMassPlant& plant, long samples,
              const SimulationArrays& out);
long Simulate(CommandProfile& profile, ServoLoops& loops, ModelPlant& plant, long samples, const SimulationArrays& out);

// ---- the entries' records (plain lists, README.md): checked and turned into the parts above

struct SimulationRecords {
    const double* pattern = nullptr;  // matrix, at most 100 rows, at least 6 columns
    double ts = 0;
    const double *motor = nullptr, *machine = nullptr, *gains = nullptr, *consts = nullptr;
    double totalTime = 0, pulsesPerRev = 0;
};

// The model of rmfc2_kc: four matrices with their headers.
struct SimulationModel {
    const double *A = nullptr, *B = nullptr, *C = nullptr, *D = nullptr;
};

// rmfc1_kc (model null) and rmfc2_kc: checks every input, then runs and writes the arrays and
// info ([0] ts, [1] samples computed). A refused run writes nothing.
std::int32_t RunSimulation(const SimulationRecords& in, const SimulationModel* model, const SimulationArrays& out,
                           double* info);

}  // namespace kinemath
