// The machine simulation: its core's loops against first-order closed forms, its two-mass plant
// against the test's own Runge-Kutta integration, and the entries rmfc1_kc and rmfc2_kc through
// the program's binding against results worked out by hand.
#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <unsupported/Eigen/MatrixFunctions>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <thread>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "outside/kinemath/machine_simulation.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTs = 0.00011;
constexpr double kPulses = 262144;
constexpr double kPulse = 2 * kPi / kPulses;
constexpr double kSentinel = -77.0;
constexpr double kRpm1000 = 1000 * 2 * kPi / 60;  // 104.7197551 rad/s

struct SimulationTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

// ---- the core

// A rigid motor of 1e-4 kg m^2 with an ideal current loop, every loop on the simulation step.
::kinemath::ServoLoopSettings BareLoops(double wv, double pg1, double pg2) {
    ::kinemath::ServoLoopSettings s;
    s.period = kTs;
    s.inertia = 1e-4;
    s.pg1 = pg1;
    s.pg2 = pg2;
    s.wv = wv;
    s.vicMs = 0;  // no integral
    s.torqueLimitPercent = 1e6;
    s.ratedTorque = 1.0;
    s.pulsesPerRev = kPulses;
    return s;
}

TEST(SimulationCore, SpeedLoopOnARigidMotorIsAFirstOrderLagOfOneOverWv) {
    ::kinemath::ServoLoops loops;
    loops.Configure(BareLoops(200, 0, 0));
    ::kinemath::TwoMassPlant plant;
    ASSERT_EQ(plant.Configure({1e-4, 0, 0, 0, 0}, kTs), KINEMATH_OK);
    const double step = 50.0;  // rad/s
    std::vector<double> speed;
    for (int n = 0; n <= 200; ++n) {
        loops.Measure(plant.MotorAngle());
        const double torque = loops.SpeedStep(step);
        speed.push_back(plant.MotorSpeed(torque));
        plant.Step(torque);
    }
    const auto at = [&](double t) { return speed[static_cast<std::size_t>(std::lround(t / kTs))] / step; };
    EXPECT_NEAR(at(1.0 / 200), 1 - std::exp(-1.0), 0.01 * 0.632);
    EXPECT_NEAR(at(3.0 / 200), 1 - std::exp(-3.0), 0.01 * 0.950);
}

TEST(SimulationCore, DroopBehindAPositionStepDecaysWithPg2UnderAnIdealSpeedLoop) {
    const double pg2 = 60;
    ::kinemath::ServoLoops loops;
    loops.Configure(BareLoops(200, 0, pg2));
    double angle = 0;
    const double target = 1.0;  // rad
    std::vector<double> droop;
    for (int n = 0; n <= 1000; ++n) {
        loops.Measure(angle);
        droop.push_back(target - loops.MeasuredAngle());
        angle += kTs * loops.PositionStep(target);  // the motor moves at the speed reference
    }
    for (double t : {0.5 / pg2, 1.0 / pg2, 2.0 / pg2}) {
        const double expected = target * std::exp(-pg2 * t);
        EXPECT_NEAR(droop[static_cast<std::size_t>(std::lround(t / kTs))], expected, 0.01 * expected) << t;
    }
}

TEST(SimulationCore, CommandIsTheIntegralOfTheTrapezoidalSpeed) {
    // 10 rad/s over 0.1 / 0.2 / 0.1 s with 0.1 s dwell, an empty move, then -20 rad/s over
    // 0.2 / 0 / 0.2 s.
    ::kinemath::CommandProfile p({{10, 0.1, 0.2, 0.1, 0.1}, {0, 0, 0, 0, 0}, {-20, 0.2, 0, 0.2, 0}});
    EXPECT_DOUBLE_EQ(p.TotalTime(), 0.9);
    const struct {
        double t, position;
    } cases[] = {
        {0, 0},      {0.05, 0.125}, {0.1, 0.5},  {0.2, 1.5},     {0.3, 2.5},  {0.35, 2.875}, {0.4, 3.0},
        {0.45, 3.0}, {0.6, 2.5},    {0.8, -0.5}, {0.9, 3 - 4.0}, {2.0, -1.0}, {0.05, 0.125}};  // the last: back in time
    for (const auto& c : cases) EXPECT_NEAR(p.Position(c.t), c.position, 1e-12) << c.t;
}

// ---- through the binding

// The inputs of one run: the defaults of the cases (motor inertia 1e-4 kg m^2, 300 %, 1 N m;
// 262,144 pulses; consts 2.48, 5.1, 11.9; step 0.00011 s) and a two-mass machine.
struct Inputs {
    std::vector<double> pattern = kinemath::Matrix(10, 12);
    double ts = kTs;
    std::vector<double> motor = {1.0, 0, 0, 0, 0, 300, 1.0};
    std::vector<double> machine = std::vector<double>(11, 0.0);
    std::vector<double> gains = {30, 60, 240, 20, 0, 0};
    std::vector<double> consts = {2.48, 5.1, 11.9, 0, 0, 0, 0, 0};
    double totalTime = 0;
    double pulsesPerRev = kPulses;
    std::vector<double> A, B, C, D;  // rmfc2_kc's model when A is given
    int moves = 0;

    // Appends a move: speed r/min and its four times (s).
    Inputs& Move(double rpm, double accel, double constant, double decel, double dwell) {
        double* row = pattern.data() + 2 + 12 * moves++;
        row[0] = rpm;
        row[2] = accel;
        row[3] = constant;
        row[4] = decel;
        row[5] = dwell;
        totalTime += accel + constant + decel + dwell;
        return *this;
    }
    // Manual machine: spring (file unit), damping ratio, motor-side and load-side inertia ratios.
    Inputs& Machine(double spring, double zeta, double j1, double j2) {
        machine[0] = spring;
        machine[1] = zeta;
        machine[2] = j1;
        machine[3] = j2;
        return *this;
    }
    // The analyzer's model: the zero-order hold of 1 / (je s) at 1/9000 s, friction % at 3000 r/min.
    Inputs& RigidModel(double je, double friction) {
        A = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        B = kinemath::Matrix(1, 1, std::vector<double>{(1.0 / 9000.0) / je});
        C = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        D = kinemath::Matrix(1, 1, std::vector<double>{0.0});
        machine.assign(11, 0.0);
        machine[7] = je;
        machine[9] = friction;
        return *this;
    }
};

// Spring constant (file unit, motor inertia 1e-4 kg m^2) of a two-mass resonance at hz.
double SpringFor(double hz, double j1, double j2) { return std::pow(2 * kPi * hz, 2) / (1 / j1 + 1 / j2); }

// The first case: one move of 1000 r/min over 0.1 / 0.2 / 0.1 s and 0.3 s dwell, load ratio 1 on a
// 500 Hz shaft, PG1 30, PG2 60, wv 240, VIC 20.
Inputs FirstCase() {
    Inputs in;
    in.Move(1000, 0.1, 0.2, 0.1, 0.3).Machine(SpringFor(500, 1, 1), 0.1, 1, 1);
    return in;
}

struct Results {
    std::int32_t status = -1;
    std::vector<double> ch1, ch2, ch3, ch4, ch51, ch52, ch54, ch55, ch56, aux, info;
    std::size_t count = 0;
    std::vector<std::vector<double>*> All() {
        return {&ch1, &ch2, &ch3, &ch4, &ch51, &ch52, &ch54, &ch55, &ch56, &aux};
    }
    std::vector<const std::vector<double>*> All() const {
        return {&ch1, &ch2, &ch3, &ch4, &ch51, &ch52, &ch54, &ch55, &ch56, &aux};
    }
    std::size_t At(double t) const { return static_cast<std::size_t>(std::lround(t / kTs)); }
    // Largest absolute value of a signal over [from, to] s.
    double Max(const std::vector<double>& v, double from, double to) const {
        double m = 0;
        for (std::size_t i = At(from); i <= std::min(At(to), count - 1); ++i) m = std::max(m, std::abs(v[i]));
        return m;
    }
};

Results Simulate(const Inputs& in, std::size_t span = 50001) {
    Results r;
    for (auto* a : r.All()) a->assign(span, kSentinel);
    r.info.assign(2, kSentinel);
    if (in.A.empty())
        r.status =
            kinemath::rmfc1_kc(r.ch51, r.ch2, r.ch52, in.pattern, r.ch3, r.ch54, r.ch1, r.aux, r.ch4, r.ch55, r.ch56,
                               in.ts, in.motor, in.machine, in.gains, in.consts, in.totalTime, in.pulsesPerRev, r.info);
    else
        r.status = kinemath::rmfc2_kc(r.ch51, r.ch2, r.ch52, in.pattern, r.ch3, r.ch54, r.ch1, r.aux, r.ch4, r.ch55,
                                      r.ch56, in.ts, in.motor, in.machine, in.gains, in.consts, in.totalTime, in.A,
                                      in.B, in.C, in.D, in.pulsesPerRev, r.info);
    if (r.status == KINEMATH_OK || r.status == KINEMATH_SIMULATION_DIVERGED)
        r.count = static_cast<std::size_t>(r.info[1]);
    return r;
}

TEST_F(SimulationTest, OneMoveOnATwoMassMachineMeetsTheClosedForms) {
    const Results r = Simulate(FirstCase());
    ASSERT_EQ(r.status, KINEMATH_OK);
    EXPECT_EQ(r.info[0], kTs);
    EXPECT_EQ(r.info[1], 6364);
    // Constant speed, once the model (PG1 30) has caught up with the end of the ramp.
    for (std::size_t i = r.At(0.27); i <= r.At(0.3); ++i) {
        EXPECT_NEAR(r.ch1[i], kRpm1000, 0.01 * kRpm1000) << i;
        EXPECT_NEAR(r.ch2[i], kRpm1000 / 30, 0.02 * kRpm1000 / 30) << i;
        EXPECT_NEAR(r.ch54[i], kRpm1000, 0.01 * kRpm1000) << i;
    }
    // The ramp's torque: both inertias at the model's acceleration 1047.2 (1 - e^(-PG1 t)) rad/s^2.
    const double peak = 2e-4 * 1047.197551 * (1 - std::exp(-3.0));
    EXPECT_NEAR(r.Max(r.ch4, 0, 0.1), peak, 0.03 * peak);
    const std::size_t peakAt =
        static_cast<std::size_t>(std::max_element(r.ch4.begin(), r.ch4.begin() + r.At(0.2)) - r.ch4.begin());
    EXPECT_NEAR(static_cast<double>(peakAt) * kTs, 0.1, 0.005);
    // The shaft carries the load's half of it.
    EXPECT_NEAR(r.Max(r.ch56, 0, 0.1), peak / 2, 0.05 * peak / 2);
    // The command ends at the travel; the motor stands where the model is, which still lags by
    // its first-order decay: a lag of gain p behind a ramp-down of the speed v over 3 / p is left
    // (1 - e^-3) / 3 x v / p behind at its end, and that decays as e^(-p t) over the dwell.
    const double travel = kRpm1000 * 0.3;
    const std::size_t last = r.count - 1;
    EXPECT_NEAR(r.ch51[last], travel, 1e-9);
    const double left = (1 - std::exp(-3.0)) / 3 * kRpm1000 / 30 * std::exp(-30 * (last * kTs - 0.4));
    EXPECT_NEAR(r.ch52[last], travel - left, kPulse);
    EXPECT_NEAR(r.ch52[last], r.ch51[last] - r.aux[last], kPulse);
    EXPECT_NEAR(r.ch2[last], r.ch51[last] - r.ch52[last], 1e-12);
    // Nothing beyond the samples of the run is written.
    for (const auto* a : r.All()) EXPECT_EQ((*a)[r.count], kSentinel);
}

TEST_F(SimulationTest, AReverseMoveIsTheMirrorImage) {
    Inputs back = FirstCase();
    back.pattern[2] = -1000;
    Results f = Simulate(FirstCase()), b = Simulate(back);
    ASSERT_EQ(f.status, KINEMATH_OK);
    ASSERT_EQ(b.status, KINEMATH_OK);
    const auto fa = f.All(), ba = b.All();
    for (std::size_t k = 0; k < fa.size(); ++k)
        for (std::size_t i = 0; i < f.count; ++i) ASSERT_NEAR((*ba[k])[i], -(*fa[k])[i], 1e-12) << k << " " << i;
}

TEST_F(SimulationTest, WithoutTheModelLoopTheDroopIsSpeedOverPg2) {
    Inputs in = FirstCase();
    in.gains[0] = 0;
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    for (std::size_t i = r.At(0.27); i <= r.At(0.3); ++i) {
        EXPECT_NEAR(r.ch2[i], kRpm1000 / 60, 0.02 * kRpm1000 / 60) << i;
        EXPECT_EQ(r.aux[i], 0.0);  // the model is the command
    }
}

TEST_F(SimulationTest, AfterTheMoveTheShaftRingsAtTheFreeTwoMassResonance) {
    Inputs in;
    in.Move(1000, 0.1, 0.2, 0.1, 0.3).Machine(SpringFor(40, 1, 4), 0.01, 1, 4);
    // A soft loop (wv 10, PG2 2) that leaves the machine free; a quick model (PG1 1000) whose
    // fed-forward torque stops within a millisecond at the end of the move and sets the shaft
    // ringing.
    in.gains = {1000, 2, 10, 0, 0, 0};
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    std::vector<double> crossings;  // zero crossings of the shaft torque, either way
    for (std::size_t i = r.At(0.405); i < r.At(0.55); ++i) {
        const double a = r.ch56[i], b = r.ch56[i + 1];
        if ((a < 0) != (b < 0)) crossings.push_back((static_cast<double>(i) + a / (a - b)) * kTs);
    }
    ASSERT_GE(crossings.size(), 6u);
    const double period = 2 * (crossings.back() - crossings.front()) / static_cast<double>(crossings.size() - 1);
    EXPECT_NEAR(1 / period, 40.0, 0.03 * 40.0);
}

TEST_F(SimulationTest, TheTorqueLimitHoldsTheMotorTorqueAndTheMoveEndsLater) {
    const Inputs free = FirstCase();
    Inputs limited = free;
    limited.motor[5] = 10;  // 0.1 N m, below the 0.2094 N m the ramp needs
    const Results f = Simulate(free), r = Simulate(limited);
    ASSERT_EQ(r.status, KINEMATH_OK);
    EXPECT_GT(r.Max(r.ch55, 0, 0.7), 0.1 * 1.2);
    EXPECT_LE(r.Max(r.ch4, 0, 0.7), 0.1 * (1 + 1e-12));
    EXPECT_GT(f.Max(f.ch4, 0, 0.7), 0.19);
    // The move ends when the motor stays within 0.1 % of the travel.
    const double travel = kRpm1000 * 0.3;
    const auto end = [&](const Results& x) {
        std::size_t last = 0;
        for (std::size_t i = 0; i < x.count; ++i)
            if (std::abs(x.ch52[i] - travel) > 0.001 * travel) last = i;
        return static_cast<double>(last) * kTs;
    };
    EXPECT_LT(end(f), 0.6);
    // Held to half the acceleration, the motor falls behind and overshoots: still moving at 0.7 s.
    EXPECT_GT(end(r), end(f) + 0.05);
}

// The two-mass plant against the test's own integration: the mechanical machine integrated with
// fourth-order Runge-Kutta at ts / 20 under the motor torque of ch4 (between two samples the
// current loop's exponential towards the reference that carries it from one to the next) gives
// ch1's motor speed and ch56's shaft torque.
TEST_F(SimulationTest, TwoMassPlantMatchesAnIndependentIntegration) {
    Inputs in = FirstCase();
    in.Machine(SpringFor(40, 1, 4), 0.1, 1, 4);
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    const double jm = 1e-4, jl = 4e-4, k = SpringFor(40, 1, 4) * 1e-4;
    const double c = 2 * 0.1 * std::sqrt(k * jm * jl / (jm + jl));
    const double tc = 1 / (2 * kPi * 2480), decay = std::exp(-kTs / tc);
    const int sub = 20;
    const double h = kTs / sub;
    double x[4] = {0, 0, 0, 0};
    const auto deriv = [&](const double* s, double torque, double* d) {
        const double shaft = k * (s[0] - s[2]) + c * (s[1] - s[3]);
        d[0] = s[1];
        d[1] = (torque - shaft) / jm;
        d[2] = s[3];
        d[3] = shaft / jl;
    };
    const double speedScale = r.Max(r.ch1, 0, 0.7), shaftScale = r.Max(r.ch56, 0, 0.7);
    double worstSpeed = 0, worstShaft = 0;
    for (std::size_t n = 0; n + 1 < r.count; ++n) {
        worstSpeed = std::max(worstSpeed, std::abs(x[1] - r.ch1[n]) / speedScale);
        worstShaft = std::max(worstShaft, std::abs(k * (x[0] - x[2]) + c * (x[1] - x[3]) - r.ch56[n]) / shaftScale);
        const double ref = (r.ch4[n + 1] - decay * r.ch4[n]) / (1 - decay);
        const auto torque = [&](double t) { return ref + (r.ch4[n] - ref) * std::exp(-t / tc); };
        for (int j = 0; j < sub; ++j) {
            const double t = j * h;
            double k1[4], k2[4], k3[4], k4[4], y[4];
            deriv(x, torque(t), k1);
            for (int i = 0; i < 4; ++i) y[i] = x[i] + h / 2 * k1[i];
            deriv(y, torque(t + h / 2), k2);
            for (int i = 0; i < 4; ++i) y[i] = x[i] + h / 2 * k2[i];
            deriv(y, torque(t + h / 2), k3);
            for (int i = 0; i < 4; ++i) y[i] = x[i] + h * k3[i];
            deriv(y, torque(t + h), k4);
            for (int i = 0; i < 4; ++i) x[i] += h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        }
    }
    EXPECT_LT(worstSpeed, 1e-6);
    EXPECT_LT(worstShaft, 1e-6);
}

TEST_F(SimulationTest, AnIdentifiedRigidModelMovesAsTheTypedRigidMachine) {
    Inputs typed = FirstCase();
    typed.Machine(0, 0.1, 2, 0.01);
    Inputs model = FirstCase();
    model.RigidModel(2e-4, 0);
    const Results a = Simulate(typed), b = Simulate(model);
    ASSERT_EQ(a.status, KINEMATH_OK);
    ASSERT_EQ(b.status, KINEMATH_OK);
    ASSERT_EQ(b.count, a.count);
    for (std::size_t i = 0; i < a.count; ++i) ASSERT_NEAR(b.ch1[i], a.ch1[i], 0.005 * kRpm1000) << i;
    EXPECT_NEAR(b.ch52[b.count - 1], a.ch52[a.count - 1], 2 * kPulse);
    // The analyzer's model gives the motor side only.
    EXPECT_EQ(b.Max(b.ch54, 0, 0.7), 0.0);
    EXPECT_EQ(b.Max(b.ch56, 0, 0.7), 0.0);
}

// The analyzer's form of the typed machine: the two-mass machine with the current loop's lag,
// torque reference to motor speed, sampled by the test at 1/9000 s (the matrix exponential of its
// own continuous model; a rigid-body eigenvalue of exactly 1). Converted to the simulation step it
// moves as the typed machine does, sample for sample.
TEST_F(SimulationTest, TheAnalyzersFormOfATwoMassMachineMovesAsTheTypedOne) {
    const double jm = 1e-4, jl = 4e-4, k = SpringFor(40, 1, 4) * 1e-4;
    const double c = 2 * 0.1 * std::sqrt(k * jm * jl / (jm + jl)), tc = 1 / (2 * kPi * 2480);
    // States: motor speed, load speed, shaft twist, motor torque.
    Eigen::Matrix<double, 5, 5> m = Eigen::Matrix<double, 5, 5>::Zero();
    m.row(0) << -c / jm, c / jm, -k / jm, 1 / jm, 0;
    m.row(1) << c / jl, -c / jl, k / jl, 0, 0;
    m.row(2) << 1, -1, 0, 0, 0;
    m.row(3) << 0, 0, 0, -1 / tc, 1 / tc;
    const Eigen::Matrix<double, 5, 5> e = (m / 9000.0).exp();
    Inputs model = FirstCase();
    model.Machine(SpringFor(40, 1, 4), 0.1, 1, 4);
    Inputs typed = model;
    model.A = kinemath::Matrix(4, 4);
    model.B = kinemath::Matrix(4, 1);
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) model.A[static_cast<std::size_t>(2 + 4 * r + col)] = e(r, col);
        model.B[static_cast<std::size_t>(2 + r)] = e(r, 4);
    }
    model.C = kinemath::Matrix(1, 4, std::vector<double>{1, 0, 0, 0});
    model.D = kinemath::Matrix(1, 1);
    model.machine.assign(11, 0.0);
    model.machine[7] = jm + jl;
    const Results a = Simulate(typed), b = Simulate(model);
    ASSERT_EQ(a.status, KINEMATH_OK);
    ASSERT_EQ(b.status, KINEMATH_OK);
    for (std::size_t i = 0; i < a.count; ++i) ASSERT_NEAR(b.ch1[i], a.ch1[i], 1e-6 * kRpm1000) << i;
    EXPECT_NEAR(b.ch52[b.count - 1], a.ch52[a.count - 1], 2 * kPulse);
}

TEST_F(SimulationTest, TheAnalyzerModelsFrictionTakesItsShareOfTheTorque) {
    Inputs in;
    in.Move(1500, 0.1, 0.5, 0.1, 0.1).RigidModel(2e-4, 20);  // 20 % at 3000 r/min
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    // The mean over the end of the constant part (the encoder's steps make the torque jitter).
    double sum = 0;
    for (std::size_t i = r.At(0.5); i < r.At(0.59); ++i) sum += r.ch4[i];
    EXPECT_NEAR(sum / static_cast<double>(r.At(0.59) - r.At(0.5)), 0.1, 0.001);
}

TEST_F(SimulationTest, MachineElementsFourToTenDoNotEnterAManualRun) {
    Inputs stale = FirstCase();
    stale.machine[9] = 55;
    stale.machine[10] = 77;
    stale.machine[7] = 3;
    Results a = Simulate(FirstCase()), b = Simulate(stale);
    ASSERT_EQ(a.status, KINEMATH_OK);
    const auto aa = a.All(), ba = b.All();
    for (std::size_t k = 0; k < aa.size(); ++k) EXPECT_EQ(*aa[k], *ba[k]) << k;
}

TEST_F(SimulationTest, RunsAreDeterministicAndRunSideBySide) {
    const Inputs in = FirstCase();
    Results alone = Simulate(in);
    std::vector<Results> side(4);
    std::vector<std::thread> threads;
    for (auto& s : side) threads.emplace_back([&s, &in] { s = Simulate(in); });
    for (auto& t : threads) t.join();
    for (auto& s : side) {
        ASSERT_EQ(s.status, KINEMATH_OK);
        const auto x = alone.All(), y = s.All();
        for (std::size_t k = 0; k < x.size(); ++k) EXPECT_EQ(*x[k], *y[k]) << k;
    }
}

TEST_F(SimulationTest, ADivergingLoopKeepsItsSamplesUpToTheDivergence) {
    Inputs in = FirstCase();
    in.gains[2] = 20000;  // far beyond what the 119 us delay allows
    in.motor[5] = 1e9;    // and no torque limit to hold it
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_SIMULATION_DIVERGED);
    EXPECT_EQ(r.info[0], kTs);
    ASSERT_GT(r.count, 2u);
    ASSERT_LT(r.count, 6364u);
    for (std::size_t i = 0; i < r.count; ++i) {
        ASSERT_TRUE(std::isfinite(r.ch1[i]) && std::abs(r.ch1[i]) <= 1e5) << i;
        ASSERT_NEAR(r.ch51[i], 0.5 * 1047.197551 * std::pow(i * kTs, 2), 1e-9) << i;  // the ramp's command
    }
    for (const auto* a : r.All()) {
        for (std::size_t i = r.count; i < 6364; ++i) ASSERT_EQ((*a)[i], 0.0) << i;
        EXPECT_EQ((*a)[6364], kSentinel);
    }
}

TEST_F(SimulationTest, RefusedRunsAnswerTheirStatusAndWriteNothing) {
    struct Case {
        const char* what;
        std::function<void(Inputs&)> change;
        std::int32_t status;
    };
    const Case cases[] = {
        {"6 s: more samples than the arrays hold",
         [](Inputs& in) {
             in.pattern = kinemath::Matrix(10, 12);
             in.moves = 0;
             in.totalTime = 0;
             in.Move(1000, 0.1, 5.5, 0.1, 0.3);
         },
         KINEMATH_SIMULATION_CAPACITY},
        {"total time 0.1 s short of the rows", [](Inputs& in) { in.totalTime -= 0.1; }, KINEMATH_SHAPE_MISMATCH},
        {"ts 0", [](Inputs& in) { in.ts = 0; }, KINEMATH_OUT_OF_RANGE},
        {"a 10 x 5 pattern",
         [](Inputs& in) {
             in.pattern = kinemath::Matrix(10, 5, std::vector<double>(in.pattern.begin() + 2, in.pattern.end()));
         },
         KINEMATH_BAD_ARRAY},
        {"101 rows",
         [](Inputs& in) {
             in.pattern = kinemath::Matrix(101, 12);
             in.Move(1000, 0.1, 0.2, 0.1, 0.3);
         },
         KINEMATH_BAD_ARRAY},
        {"a negative dwell",
         [](Inputs& in) {
             in.pattern[7] = -0.3;
             in.totalTime -= 0.6;
         },
         KINEMATH_OUT_OF_RANGE},
        {"a speed not finite", [](Inputs& in) { in.pattern[2] = std::nan(""); }, KINEMATH_OUT_OF_RANGE},
        {"no motor inertia", [](Inputs& in) { in.motor[0] = 0; }, KINEMATH_OUT_OF_RANGE},
        {"no motor-side inertia", [](Inputs& in) { in.machine[2] = 0; }, KINEMATH_OUT_OF_RANGE},
        {"a negative gain", [](Inputs& in) { in.gains[1] = -1; }, KINEMATH_OUT_OF_RANGE},
        {"a negative delay", [](Inputs& in) { in.consts[2] = -1; }, KINEMATH_OUT_OF_RANGE},
        {"no pulses", [](Inputs& in) { in.pulsesPerRev = 0; }, KINEMATH_OUT_OF_RANGE},
        {"more pulses than an encoder has", [](Inputs& in) { in.pulsesPerRev = 1e300; }, KINEMATH_OUT_OF_RANGE},
        {"model: no total inertia",
         [](Inputs& in) {
             in.RigidModel(2e-4, 0);
             in.machine[7] = 0;
         },
         KINEMATH_OUT_OF_RANGE},
        {"model: B not n x 1",
         [](Inputs& in) {
             in.RigidModel(2e-4, 0);
             in.B = kinemath::Matrix(1, 2);
         },
         KINEMATH_SHAPE_MISMATCH},
        {"model: A with no real logarithm",
         [](Inputs& in) {
             in.RigidModel(2e-4, 0);
             in.A[2] = -0.5;
         },
         KINEMATH_NUMERICAL_FAILURE},
        {"model: A not finite",
         [](Inputs& in) {
             in.RigidModel(2e-4, 0);
             in.A[2] = std::nan("");
         },
         KINEMATH_OUT_OF_RANGE},
    };
    for (const auto& c : cases) {
        Inputs in = FirstCase();
        c.change(in);
        Results r = Simulate(in);
        EXPECT_EQ(r.status, c.status) << c.what;
        for (auto* a : r.All())
            EXPECT_TRUE(std::all_of(a->begin(), a->end(), [](double v) { return v == kSentinel; })) << c.what;
        EXPECT_EQ(r.info, std::vector<double>(2, kSentinel)) << c.what;
    }
}

TEST_F(SimulationTest, TheBindingMeasuresTheResultSpansByTheRunsSamples) {
    Inputs longest;
    longest.Move(1000, 0.1, 4.9, 0.1, 0.3).Machine(SpringFor(500, 1, 1), 0.1, 1, 1);  // 5.4 s
    EXPECT_EQ(kinemath::SimulationSamples(5.4, kTs), 49091);
    const Results r = Simulate(longest);
    EXPECT_EQ(r.status, KINEMATH_OK);
    EXPECT_EQ(r.info[1], 49091);

    const int before = kinemath::test::Calls(kinemath::EntryId::rmfc1_kc);
    const Results small = Simulate(FirstCase(), 6000);
    EXPECT_EQ(small.status, KINEMATH_OUTPUT_TOO_SMALL);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::rmfc1_kc), before);  // not called
    // The records at their sizes: a short one is refused the same way.
    Inputs shortRecord = FirstCase();
    shortRecord.machine.resize(4);
    EXPECT_EQ(Simulate(shortRecord).status, KINEMATH_OUTPUT_TOO_SMALL);
    // Exactly the samples of the run are enough.
    EXPECT_EQ(Simulate(FirstCase(), 6364).status, KINEMATH_OK);
}

}  // namespace
}  // namespace twr
