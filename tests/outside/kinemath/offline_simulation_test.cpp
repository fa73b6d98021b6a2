// The gain search's off-line simulation KC_MSim2_1 through the program's binding: machines built
// here as zero-order-hold models at 1/9000 s of continuous machines of known response, a recorded
// move of 1000 r/min every 0.5 ms, results against closed forms worked out by hand, against the
// test's own reading of the traces, against rmfc2_kc, and the move evaluations against the
// simulated amplifier's monitor.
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
#include "kinemath/servo_rules.h"
#include "outside/kinemath/offline_simulation.h"
#include "outside/svcomm/gain_measure.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kStep = 0.0005;
constexpr double kModelPeriod = 1.0 / 9000.0;
constexpr double kPulses = 262144;
constexpr double kJm = 1e-4;
constexpr double kSentinel = -77.0;
constexpr long kCapacity = 50000;
// 1000 r/min in encoder pulses per second.
constexpr double kPulsesPerS1000 = 1000.0 / 60.0 * kPulses;  // 4,369,066.7
constexpr double kTp = 1.0 / 4500.0;

struct OfflineSimulationTest : test::TwrFixture {
    void TearDown() override {
        kinemath::test::Reset();
        TwrFixture::TearDown();
    }
};

// Positions in the parameter vector.
enum : int {
    FBP,
    CMX,
    CDV,
    INP,
    TLP,
    TLN,
    FILT,
    VRFT,
    PST,
    FFC,
    FFCF,
    GD2,
    PG1,
    PG2,
    VG2,
    VIC,
    VFF,
    NH1,
    NHQ1,
    NH2,
    NHQ2,
    LPF,
    VRF1,
    VRF2,
    VRF3,
    VRF4,
    VFBF,
    BOP1,
    TGW1,
    TGW2,
    TGW3,
    COP3
};

// A sampled model of a continuous machine x' = a x + b u, y = c x: the zero-order hold at 1/9000 s.
struct Model {
    std::vector<double> A, B, C, D;
};
Model Sampled(const Eigen::MatrixXd& a, const Eigen::VectorXd& b, const Eigen::RowVectorXd& c) {
    const long n = a.rows();
    Eigen::MatrixXd m = Eigen::MatrixXd::Zero(n + 1, n + 1);
    m.topLeftCorner(n, n) = a;
    m.topRightCorner(n, 1) = b;
    const Eigen::MatrixXd e = (m * kModelPeriod).exp();
    Model s{kinemath::Matrix(n, n), kinemath::Matrix(n, 1), kinemath::Matrix(1, n), kinemath::Matrix(1, 1)};
    for (long r = 0; r < n; ++r) {
        for (long col = 0; col < n; ++col) s.A[static_cast<std::size_t>(2 + r * n + col)] = e(r, col);
        s.B[static_cast<std::size_t>(2 + r)] = e(r, n);
        s.C[static_cast<std::size_t>(2 + r)] = c(r);
    }
    return s;
}
// The rigid machine 1 / (je s).
Model Rigid(double je) {
    return Sampled(Eigen::MatrixXd::Zero(1, 1), Eigen::VectorXd::Constant(1, 1 / je), Eigen::RowVectorXd::Ones(1));
}
// Motor j1 and load j2 on a shaft of resonance hz with damping ratio zeta, behind the delay a
// measured response has (the current loop and the speed detection) as a second-order Pade section
// of `delay` s on the torque; the output is the motor speed.
Model DelayedTwoMass(double j1, double j2, double hz, double zeta, double delay) {
    const double w = 2 * kPi * hz, k = w * w / (1 / j1 + 1 / j2);
    const double c = 2 * zeta * std::sqrt(k * j1 * j2 / (j1 + j2));
    // Pade: 1 - (12 / T) s / (s^2 + (6 / T) s + 12 / T^2); states: its two, motor speed, load
    // speed, shaft twist.
    const double T = delay;
    Eigen::MatrixXd a = Eigen::MatrixXd::Zero(5, 5);
    a(0, 1) = 1;
    a(1, 0) = -12 / (T * T);
    a(1, 1) = -6 / T;
    a.block(2, 2, 3, 3) << -c / j1, c / j1, -k / j1, c / j2, -c / j2, k / j2, 1, -1, 0;
    a(2, 1) = -12 / T / j1;  // the section's output drives the motor
    Eigen::VectorXd b = Eigen::VectorXd::Zero(5);
    b(1) = 1;
    b(2) = 1 / j1;
    Eigen::RowVectorXd out = Eigen::RowVectorXd::Zero(5);
    out(2) = 1;
    return Sampled(a, b, out);
}

// The recorded-like move: 1000 r/min, 0.1 s up, 0.2 s constant, 0.1 s down, 0.3 s at rest, a
// sample every 0.5 ms (1401 samples), repeated `moves` times.
std::vector<double> MoveCommand(int moves = 1, double rpm = 1000) {
    std::vector<double> v;
    for (int m = 0; m < moves; ++m)
        for (int i = m == 0 ? 0 : 1; i <= 1400; ++i) {
            const double t = i * kStep;
            double s = 0;
            if (t < 0.1)
                s = t / 0.1;
            else if (t < 0.3)
                s = 1;
            else if (t < 0.4)
                s = (0.4 - t) / 0.1;
            v.push_back(rpm * s);
        }
    return kinemath::Vector(v);
}

struct Inputs {
    std::vector<double> params;
    std::vector<double> motor = kinemath::Matrix(7, 1, std::vector<double>{2.0, 1.0, 1.0, 300, 3000, 6000, kPulses});
    // Friction given at 3000 r/min; least travel R x 200 / 8192; the vibration band from 100 Hz, 5 %,
    // residual 2 %.
    std::vector<double> drive = kinemath::Matrix(5, 1, std::vector<double>{3000, kPulses * 200 / 8192, 100, 5, 2});
    Model model = Rigid(3 * kJm);
    std::vector<double> command = MoveCommand();
    double modelPeriod = kModelPeriod, commandStep = kStep, friction = 0;
    std::int32_t capacity = kCapacity;
    std::int32_t codes[3] = {4, 2, 6};

    Inputs() {
        std::vector<double> p(32, 0.0);
        p[CMX] = p[CDV] = 1;
        p[INP] = 100;
        p[TLP] = p[TLN] = 100;
        p[FFC] = 100;
        p[GD2] = 2;
        p[PG1] = 30;
        p[PG2] = 60;
        p[VG2] = 720;
        p[VIC] = 20;
        p[NH1] = p[NH2] = 4500;
        p[LPF] = 18000;
        p[VRF1] = p[VRF2] = 100;
        params = kinemath::Matrix(32, 1, p);
    }
    double& P(int k) { return params[static_cast<std::size_t>(2 + k)]; }
};

struct Results {
    std::int32_t status = -1;
    std::vector<double> eval = std::vector<double>(9, kSentinel);
    std::vector<std::vector<double>> traces;
    double outPeriod = kSentinel;
    std::int32_t flags = -1;
    std::size_t count = 0;
    double At(int trace, std::size_t i) const { return traces[static_cast<std::size_t>(trace)][2 + i]; }
    double Eval(int k) const { return eval[static_cast<std::size_t>(1 + k)]; }  // values 1 to 7
    static std::size_t Index(double t) { return static_cast<std::size_t>(std::lround(t / kStep)); }
};

Results Simulate(const Inputs& in, std::size_t span = kCapacity + 2) {
    Results r;
    r.traces.assign(4, std::vector<double>(span, kSentinel));
    r.status = kinemath::KC_MSim2_1(in.params, in.motor, in.drive, in.model.A, in.model.B, in.model.C, in.model.D,
                                    in.command, in.modelPeriod, in.commandStep, in.friction, in.capacity, in.codes[0],
                                    in.codes[1], in.codes[2], r.eval, r.traces[0], r.traces[1], r.traces[2],
                                    r.traces[3], r.outPeriod, r.flags);
    if (r.status == KINEMATH_OK || r.status == KINEMATH_SIMULATION_CAPACITY || r.status == KINEMATH_SIMULATION_DIVERGED)
        r.count = static_cast<std::size_t>(r.traces[0][1]);
    return r;
}

// ---- the closed forms

TEST_F(OfflineSimulationTest, ARigidMachineFollowsTheMoveAsTheClosedFormsSay) {
    const Results r = Simulate(Inputs());
    ASSERT_EQ(r.status, KINEMATH_OK);
    EXPECT_EQ(r.outPeriod, kStep);
    ASSERT_EQ(r.count, 1401u);
    for (const auto& t : r.traces) EXPECT_EQ(t[0], 1.0);
    EXPECT_EQ(r.eval[0], 7.0);
    EXPECT_EQ(r.eval[1], 1.0);
    // Code 4 is the command itself.
    for (std::size_t i = 0; i < r.count; ++i) ASSERT_EQ(r.At(0, i), Inputs().command[2 + i]) << i;
    // Code 2: at constant speed the droop is the model's lag, speed / PG1.
    for (std::size_t i = Results::Index(0.27); i <= Results::Index(0.3); ++i)
        EXPECT_NEAR(r.At(1, i), kPulsesPerS1000 / 30, 0.02 * kPulsesPerS1000 / 30) << i;
    // Code 6 on the ramp up: the fed-forward torque 3 Jm x 1047.198 rad/s^2 x (1 - e^(-PG1 t)).
    const double peak = 100 * 3 * kJm * 1047.198 * (1 - std::exp(-3.0));  // 29.85 %
    double upPeak = 0;
    for (std::size_t i = 0; i <= Results::Index(0.1); ++i) upPeak = std::max(upPeak, r.At(2, i));
    EXPECT_NEAR(upPeak, peak, 0.03 * peak);
    EXPECT_NEAR(r.Eval(5), peak, 0.03 * peak);
    // The model's first-order approach: no break, settled within the rest, the droop 46,124
    // pulses at the stop decays with PG1 to 100 pulses after ln(461.24) / 30 = 204 ms.
    EXPECT_EQ(r.Eval(1), 0.0);
    EXPECT_NEAR(r.Eval(2), 204.4, 10.0);
    EXPECT_GE(r.Eval(3), 0.0);
    EXPECT_LT(r.Eval(3), 100.0);
    EXPECT_NEAR(r.Eval(4), kPulsesPerS1000 / 30, 0.02 * kPulsesPerS1000 / 30);
    EXPECT_EQ(r.flags & 4, 0);
    // Nothing beyond the samples.
    for (const auto& t : r.traces) EXPECT_EQ(t[2 + r.count], kSentinel);
}

TEST_F(OfflineSimulationTest, ParametersMoveTheDroopAsTheirLawsSay) {
    const double v = kPulsesPerS1000;
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        double droop;  // at constant speed, pulses
    } cases[] = {
        {"no model loop: speed / PG2", [](Inputs& in) { in.P(PG1) = 0; }, v / 60},
        // The command filter's first-order lag at the position-loop period lags a ramp by
        // Tp / (e^(Tp / PST) - 1) = 9.889 ms for PST 10 ms.
        {"PST 10 ms", [](Inputs& in) { in.P(PST) = 10; }, v / 30 + v * kTp / (std::exp(kTp / 0.010) - 1)},
        // Vibration suppression lags a ramp by 2 zr / wr - 2 za / wa: VRF2 40 Hz with its damping
        // raised to 0.7, VRF1 20 Hz with VRF3 0.1.
        {"vibration suppression",
         [](Inputs& in) {
             in.P(VRFT) = 2;
             in.P(VRF1) = 20;
             in.P(VRF2) = 40;
             in.P(VRF3) = 0.1;
         },
         v / 30 + v * (2 * 0.7 / (2 * kPi * 40) - 2 * 0.1 / (2 * kPi * 20))},
        {"VRFT digit 4 = 1: the amplifier's own tuning run, not simulated",
         [](Inputs& in) {
             in.P(VRFT) = 1;
             in.P(VRF1) = 20;
             in.P(VRF2) = 40;
         },
         v / 30},
    };
    for (const auto& c : cases) {
        Inputs in;
        c.change(in);
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK) << c.what;
        // The position loop works on the position of the previous position-loop period: the motor
        // leads the model by the speed x Tp.
        const double expected = c.droop - v * kTp;
        for (std::size_t i = Results::Index(0.28); i <= Results::Index(0.3); ++i)
            ASSERT_NEAR(r.At(1, i), expected, 0.005 * expected) << c.what << " " << i;
    }
}

TEST_F(OfflineSimulationTest, WorseGainsWorsenTheEvaluation) {
    const Results base = Simulate(Inputs());
    ASSERT_EQ(base.status, KINEMATH_OK);
    ASSERT_EQ(base.flags & 1, 0);
    {
        Inputs in;
        in.P(INP) = 1;
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK);
        EXPECT_GT(r.Eval(2), base.Eval(2) + 100) << "a narrower band settles later";
    }
    {
        Inputs in;
        in.P(PG2) = 1500;  // far beyond the speed loop's 240 rad/s
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK);
        EXPECT_TRUE(r.Eval(1) == 1 || r.Eval(3) > 100) << r.Eval(1) << " " << r.Eval(3);
    }
    {
        Inputs in;
        in.P(TLP) = 10;  // 0.1 N m, a third of what the ramp needs
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK);
        EXPECT_EQ(r.flags & 1, 1);
        EXPECT_GT(r.Eval(2), base.Eval(2));
        double torque = 0;
        for (std::size_t i = 0; i < r.count; ++i) torque = std::max(torque, r.At(2, i));
        EXPECT_GT(torque, 10.0) << "the command before the limit";
    }
}

// A reverse move gives the mirror image: the traces negated, the evaluation the same (the
// overshoot counted against the move's direction).
TEST_F(OfflineSimulationTest, AReverseMoveIsTheMirrorImage) {
    Inputs forward;
    forward.P(PG2) = 1500;  // a move that overshoots
    Inputs reverse = forward;
    for (std::size_t i = 2; i < reverse.command.size(); ++i) reverse.command[i] = -reverse.command[i];
    const Results f = Simulate(forward), r = Simulate(reverse);
    ASSERT_EQ(f.status, KINEMATH_OK);
    ASSERT_EQ(r.status, KINEMATH_OK);
    ASSERT_GT(f.Eval(3), 0.0);
    EXPECT_EQ(r.eval, f.eval);
    EXPECT_EQ(r.flags, f.flags);
    ASSERT_EQ(r.count, f.count);
    for (int k = 0; k < 3; ++k)
        for (std::size_t i = 0; i < f.count; ++i) ASSERT_EQ(r.At(k, i), -f.At(k, i)) << k << " " << i;
    for (std::size_t i = 0; i < f.count; ++i) ASSERT_EQ(r.At(3, i), f.At(3, i)) << i;
}

// The evaluation read back from the traces of a run by the definitions: the moves from the command
// (code 4), the droop (code 2) and the in-position signal over each move's window, the torque
// (code 1).
TEST_F(OfflineSimulationTest, TheEvaluationIsTheTracesReadByTheDefinitions) {
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
    } cases[] = {
        {"two moves, the first case", [](Inputs& in) { in.command = MoveCommand(2); }},
        {"two moves, a loop that rings",
         [](Inputs& in) {
             in.command = MoveCommand(2);
             in.P(PG2) = 1500;
         }},
        {"a torque limit", [](Inputs& in) { in.P(TLP) = in.P(TLN) = 20; }},
        {"a resonance that rings on after settling",
         [](Inputs& in) {
             in.model = DelayedTwoMass(kJm, 2 * kJm, 300, 0.01, 0.8e-3);
             in.P(VG2) = 1500;
         }},
    };
    for (const auto& c : cases) {
        Inputs in;
        c.change(in);
        in.codes[0] = 2;
        in.codes[1] = 1;
        in.codes[2] = 4;
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK) << c.what;
        const double inp = in.P(INP);
        double brk = 0, settle = 0, over = 0, peakDroop = 0, peakTorque = 0;
        std::size_t i = 0;
        int moves = 0;
        while (i < r.count) {
            if (r.At(2, i) == 0) {
                ++i;
                continue;
            }
            const std::size_t start = i;
            while (i < r.count && r.At(2, i) != 0) ++i;
            const std::size_t stop = i;
            std::size_t end = stop;
            while (end < r.count && r.At(2, end) == 0) ++end;
            ++moves;
            for (std::size_t k = start; k < stop; ++k) peakDroop = std::max(peakDroop, std::abs(r.At(0, k)));
            for (std::size_t k = start; k < end; ++k) peakTorque = std::max(peakTorque, std::abs(r.At(1, k)));
            long last = -1;
            bool on = false, broke = false;
            for (std::size_t k = stop; k < end; ++k) {
                ASSERT_EQ(r.At(3, k), std::abs(r.At(0, k)) <= inp ? 1.0 : 0.0) << c.what << " " << k;
                if (r.At(3, k) == 0) {
                    last = static_cast<long>(k - stop);
                    broke = broke || on;
                } else {
                    on = true;
                }
                over = std::max(over, -r.At(0, k));  // forward moves
            }
            const long window = static_cast<long>(end - stop);
            settle = std::max(settle, last + 1 < window ? (last + 1) * kStep * 1000 : window * kStep * 1000 + 1000);
            if (broke || !on) brk = 1;
        }
        EXPECT_GE(moves, 1) << c.what;
        EXPECT_EQ(r.Eval(1), brk) << c.what;
        EXPECT_NEAR(r.Eval(2), settle, kStep * 1000 + 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(r.Eval(3), over) << c.what;
        EXPECT_DOUBLE_EQ(r.Eval(4), peakDroop) << c.what;
        EXPECT_DOUBLE_EQ(r.Eval(5), peakTorque) << c.what;
    }
}

// A lightly damped 300 Hz shaft resonance behind the measured response's 0.5 ms delay: the speed
// loop oscillates at it, and the high-passed torque fails check 1, unless a notch that the tuning
// words put in takes the resonance out of the loop.
TEST_F(OfflineSimulationTest, ATorqueVibrationFailsCheckOneUnlessANotchIsIn) {
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        bool passes;
    } cases[] = {
        {"no notch", [](Inputs&) {}, false},
        {"notch 1 at 300 Hz but FILT digit 4 = 0", [](Inputs& in) { in.P(NH1) = 300; }, false},
        {"notch 1 at 300 Hz, FILT 0002",
         [](Inputs& in) {
             in.P(NH1) = 300;
             in.P(FILT) = 2;
             in.P(NHQ1) = 0x0200;
         },
         true},
        {"notch 2 at 300 Hz, NHQ2 digit 4 on",
         [](Inputs& in) {
             in.P(NH2) = 300;
             in.P(NHQ2) = 0x0201;
         },
         true},
    };
    for (const auto& c : cases) {
        Inputs in;
        in.model = DelayedTwoMass(kJm, 2 * kJm, 300, 0.02, 0.5e-3);
        c.change(in);
        const Results r = Simulate(in);
        ASSERT_EQ(r.status, KINEMATH_OK) << c.what;
        if (c.passes) {
            EXPECT_EQ(r.Eval(6), 0.0) << c.what;
            EXPECT_EQ(r.Eval(1), 0.0) << c.what;
        } else {
            EXPECT_GT(r.Eval(6), 50.0) << c.what;  // an oscillation at the torque limit
            EXPECT_EQ(r.flags & 1, 1) << c.what;
        }
    }
}

// A loop that settles within the band but keeps the torque ringing at the resonance: check 2
// fails against TorqueVibration(2), and TorqueVibration(2) 0 switches it off.
TEST_F(OfflineSimulationTest, ResidualVibrationAfterSettlingFailsCheckTwoUnlessItIsOff) {
    Inputs in;
    in.model = DelayedTwoMass(kJm, 2 * kJm, 300, 0.01, 0.8e-3);
    in.P(VG2) = 1500;
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    ASSERT_EQ(r.flags & 4, 0) << "settled";
    EXPECT_GT(r.Eval(7), 0.0);
    in.drive[2 + 4] = 0;
    const Results off = Simulate(in);
    ASSERT_EQ(off.status, KINEMATH_OK);
    EXPECT_EQ(off.Eval(7), 0.0);
    EXPECT_EQ(off.Eval(6), r.Eval(6));
}

TEST_F(OfflineSimulationTest, ChannelCodesSelectTheirSignals) {
    Inputs in;
    in.codes[0] = 0;
    in.codes[1] = 1;
    in.codes[2] = 64;
    const Results r = Simulate(in);
    in.codes[0] = 99;
    in.codes[1] = 6;
    in.codes[2] = -1;
    const Results other = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    ASSERT_EQ(other.status, KINEMATH_OK);
    for (std::size_t i = Results::Index(0.27); i <= Results::Index(0.3); ++i) {
        EXPECT_NEAR(r.At(0, i), 1000, 10) << i;
        EXPECT_NEAR(r.At(2, i), 1000, 10) << i;  // the model at the command's speed
    }
    for (std::size_t i = 0; i < r.count; ++i) {
        ASSERT_EQ(r.At(1, i), other.At(1, i)) << "the torque is its command where no limit acts " << i;
        ASSERT_EQ(other.At(0, i), 0.0) << i;
        ASSERT_EQ(other.At(2, i), 0.0) << i;
    }
    // During the ramp the model's speed is the first-order lag's: 10,000 r/min/s x (t - (1 - e^(-PG1 t)) / PG1).
    EXPECT_NEAR(r.At(2, Results::Index(0.05)), 500 * (1 - (1 - std::exp(-1.5)) / 1.5), 10);
}

// ---- the statuses

TEST_F(OfflineSimulationTest, ACommandAboveTheCapacityIsSimulatedUpToIt) {
    Inputs in;
    std::vector<double> longer = MoveCommand(43);  // 60,173 samples
    longer.resize(2 + 60000);
    longer[1] = 60000;
    in.command = longer;
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_SIMULATION_CAPACITY);
    EXPECT_EQ(r.count, 50000u);
    EXPECT_EQ(r.outPeriod, kStep);
    for (const auto& t : r.traces) EXPECT_EQ(t[1], 50000.0);
    EXPECT_EQ(r.eval, std::vector<double>(9, kSentinel));
    // The samples of the first move are those of a run of it alone.
    const Results one = Simulate(Inputs());
    for (std::size_t i = 0; i < 1401; ++i) ASSERT_EQ(r.At(1, i), one.At(1, i)) << i;
    EXPECT_EQ(r.At(0, 49999), longer[2 + 49999]);
}

TEST_F(OfflineSimulationTest, AMotorThatCannotFollowDivergesAndKeepsItsSamples) {
    Inputs in;
    // 60,000 r/min for 2 s under a torque limit of 10 %: 333 rad/s^2 on 3 Jm, the droop passes
    // 1000 revolutions after about 1.1 s.
    std::vector<double> v(4001, 60000.0);
    v.front() = 0;
    v.back() = 0;
    in.command = kinemath::Vector(v);
    in.P(TLP) = in.P(TLN) = 10;
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_SIMULATION_DIVERGED);
    EXPECT_EQ(r.outPeriod, kStep);
    EXPECT_EQ(r.flags & 1, 1);
    EXPECT_GT(r.count, Results::Index(0.9));
    EXPECT_LT(r.count, Results::Index(1.3));
    for (const auto& t : r.traces) {
        EXPECT_EQ(t[1], static_cast<double>(r.count));
        for (std::size_t i = r.count; i < 4001; ++i) ASSERT_EQ(t[2 + i], 0.0) << i;
        EXPECT_EQ(t[2 + 4001], kSentinel);
    }
    EXPECT_GT(r.At(1, r.count - 1), 900 * kPulses);
    EXPECT_EQ(r.eval, std::vector<double>(9, kSentinel));
}

TEST_F(OfflineSimulationTest, RefusedCallsAnswerTheirStatusAndWriteNothing) {
    const struct {
        const char* what;
        std::function<void(Inputs&)> change;
        std::int32_t status;
        std::size_t span = kCapacity + 2;
    } cases[] = {
        {"an all-zero command", [](Inputs& in) { in.command = kinemath::Vector(std::vector<double>(1401, 0.0)); },
         KINEMATH_OUT_OF_RANGE},
        {"a move shorter than the least travel", [](Inputs& in) { in.drive[2 + 1] = 2e6; }, KINEMATH_OUT_OF_RANGE},
        {"motor [0] 1", [](Inputs& in) { in.motor[2] = 1; }, KINEMATH_OUT_OF_RANGE},
        {"a 31 x 1 params",
         [](Inputs& in) {
             in.params.resize(33);
             in.params[0] = 31;
         },
         KINEMATH_BAD_ARRAY},
        {"trace spans smaller than the capacity", [](Inputs&) {}, KINEMATH_OUTPUT_TOO_SMALL, kCapacity + 1},
        {"a command of two rows", [](Inputs& in) { in.command = kinemath::Matrix(2, 700); }, KINEMATH_BAD_ARRAY},
        {"B not n x 1", [](Inputs& in) { in.model.B = kinemath::Matrix(1, 2); }, KINEMATH_SHAPE_MISMATCH},
        {"a gain not finite", [](Inputs& in) { in.P(VG2) = std::nan(""); }, KINEMATH_OUT_OF_RANGE},
        {"a negative PG2", [](Inputs& in) { in.P(PG2) = -1; }, KINEMATH_OUT_OF_RANGE},
        {"VFBF digit 3 = 2", [](Inputs& in) { in.P(VFBF) = 0x20; }, KINEMATH_OUT_OF_RANGE},
        {"FILT not a word", [](Inputs& in) { in.P(FILT) = 2.5; }, KINEMATH_OUT_OF_RANGE},
        {"the vibration band at the Nyquist frequency", [](Inputs& in) { in.drive[2 + 2] = 9000; },
         KINEMATH_OUT_OF_RANGE},
        {"capacity 0", [](Inputs& in) { in.capacity = 0; }, KINEMATH_OUT_OF_RANGE},
        {"a command step of 0", [](Inputs& in) { in.commandStep = 0; }, KINEMATH_OUT_OF_RANGE},
        {"a model with no real logarithm", [](Inputs& in) { in.model.A[2] = -0.5; }, KINEMATH_NUMERICAL_FAILURE},
    };
    for (const auto& c : cases) {
        Inputs in;
        c.change(in);
        const Results r = Simulate(in, c.span);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.eval, std::vector<double>(9, kSentinel)) << c.what;
        for (const auto& t : r.traces)
            EXPECT_TRUE(std::all_of(t.begin(), t.end(), [](double v) { return v == kSentinel; })) << c.what;
        EXPECT_EQ(r.outPeriod, kSentinel) << c.what;
        EXPECT_EQ(r.flags, -1) << c.what;
    }
}

// ---- against the machine simulator and the simulated amplifier

// rmfc2_kc on the same machine, gains and move. The two differ in their detection and delay, and
// this structure's position loop works on the position of the previous position-loop period, so
// its droop at constant speed is the speed x Tp less.
TEST_F(OfflineSimulationTest, AtConstantSpeedAndAtRestItAgreesWithTheMachineSimulator) {
    Inputs in;
    in.codes[0] = 0;
    in.codes[1] = 2;
    const Results r = Simulate(in);
    ASSERT_EQ(r.status, KINEMATH_OK);
    const double ts = 0.00011;
    std::vector<double> pattern = kinemath::Matrix(1, 6, std::vector<double>{1000, 0, 0.1, 0.2, 0.1, 0.3});
    std::vector<std::vector<double>> ch(10, std::vector<double>(6400, 0.0));
    std::vector<double> info(2);
    const std::vector<double> motor = {1.0, 0, 0, 0, 0, 300, 1.0}, gains = {30, 60, 240, 20, 0, 0};
    const std::vector<double> consts = {2.48, 5.1, 11.9, 0, 0, 0, 0, 0};
    std::vector<double> machine(11, 0.0);
    machine[7] = 3 * kJm;
    ASSERT_EQ(
        kinemath::rmfc2_kc(ch[0], ch[1], ch[2], pattern, ch[3], ch[4], ch[5], ch[6], ch[7], ch[8], ch[9], ts, motor,
                           machine, gains, consts, 0.7, in.model.A, in.model.B, in.model.C, in.model.D, kPulses, info),
        KINEMATH_OK);
    const auto sim = [&](const std::vector<double>& x, double t) {
        return x[static_cast<std::size_t>(std::lround(t / ts))];
    };
    const double droop = kPulsesPerS1000 / 30;
    const auto pulses = [](double rad) { return rad / (2 * kPi) * kPulses; };
    for (double t : {0.27, 0.28, 0.29, 0.3, 0.65, 0.699}) {
        const std::size_t i = Results::Index(t);
        EXPECT_NEAR(r.At(0, i), sim(ch[5], t) * 60 / (2 * kPi), 0.005 * 1000) << t;
        const double expected = pulses(sim(ch[1], t)) - (t <= 0.3 ? kPulsesPerS1000 * kTp : 0.0);
        EXPECT_NEAR(r.At(1, i), expected, 0.005 * droop) << t;
    }
}

// Settling and overshoot as servo_rules.h computes them, fed a decaying oscillation of the droop,
// against the definitions and against the simulated amplifier's monitor measuring the same droop.
TEST(OfflineEvaluations, AgreeWithTheDefinitionsAndTheSimulatedAmplifiersMonitor) {
    const double tick = 1.0 / 18000.0, inp = 100;
    std::vector<double> droop;  // from the command's stop on: 2000 e^(-t / 20 ms) cos(2 pi 40 t)
    for (int i = 0; i < 9000; ++i) {
        const double t = i * tick;
        droop.push_back(2000 * std::exp(-t / 0.02) * std::cos(2 * kPi * 40 * t));
    }
    // By the definitions: the last sample outside the band plus one; the largest droop past the
    // target (negative droop on a forward move).
    long last = -1;
    double over = 0;
    for (std::size_t i = 0; i < droop.size(); ++i) {
        if (std::abs(droop[i]) > inp) last = static_cast<long>(i);
        over = std::max(over, -droop[i]);
    }
    ASSERT_GT(last, 0);
    double rulesOver = 0;
    long rulesLast = -1;
    for (std::size_t i = 0; i < droop.size(); ++i) {
        if (std::abs(droop[i]) > inp) rulesLast = static_cast<long>(i);
        rulesOver = ::kinemath::servo::Overshoot(rulesOver, droop[i], 1);
    }
    EXPECT_DOUBLE_EQ(::kinemath::servo::SettlingTime(rulesLast, tick), (last + 1) * tick);
    EXPECT_DOUBLE_EQ(rulesOver, over);
    // The monitor: a move of 1000 ticks of 100 pulses, then the droop above.
    svcomm::GainMeasure monitor;
    ASSERT_EQ(monitor.Select("0002"), 0);
    ASSERT_EQ(monitor.SetMoveWord("0064"), 0);
    ASSERT_EQ(monitor.SetDwellWord("01F4"), 0);  // 500 ms
    ASSERT_EQ(monitor.Arm("1234", "1234"), 0);
    svcomm::LoopGains gains;
    gains.inp = inp;
    svcomm::MachineState s;
    s.servoOn = true;
    for (int i = 1; i <= 1000; ++i) {
        s.commandPosition = 100.0 * i;
        s.droop = 500;
        monitor.Step(s, 100, gains, static_cast<int>(kPulses));
    }
    for (double d : droop) {
        s.droop = d;
        monitor.Step(s, 0, gains, static_cast<int>(kPulses));
    }
    ASSERT_FALSE(monitor.Busy());
    const auto read = [&](const char* no) {
        std::string reply;
        EXPECT_EQ(monitor.Query(no, 4, reply), 0);
        return static_cast<double>(static_cast<std::int16_t>(std::stoul(reply, nullptr, 16)));
    };
    EXPECT_EQ(read("11"), std::round((last + 1) * tick * 1000));
    EXPECT_EQ(read("13"), std::round(over));
    EXPECT_EQ(read("12"), 1);  // it left the band after entering it
}

// The vibration checks' high-pass: the second-order Butterworth's gain 1 / sqrt(1 + (fc / f)^4)
// at the speed-loop period, measured on sines after their start has died away.
TEST(OfflineEvaluations, TheVibrationHighPassIsAButterworthOfItsCorner) {
    const double fc = 100, ts = ::kinemath::servo::kSpeedLoopPeriod;
    for (double f : {10.0, 50.0, 100.0, 200.0, 1000.0}) {
        ::kinemath::servo::Biquad hp = ::kinemath::ButterworthHighPass(fc, ts);
        double peak = 0;
        const long n = std::lround(2.0 / ts);
        for (long i = 0; i < n; ++i) {
            const double y = hp.Step(std::sin(2 * kPi * f * i * ts));
            if (i > n / 2) peak = std::max(peak, std::abs(y));
        }
        EXPECT_NEAR(peak, 1 / std::sqrt(1 + std::pow(fc / f, 4)), 0.01 / std::sqrt(1 + std::pow(fc / f, 4))) << f;
    }
}

TEST_F(OfflineSimulationTest, RunsSideBySideGiveTheResultsOfOneThread) {
    std::vector<Inputs> cases(4);
    cases[1].P(PG2) = 1500;
    cases[2].model = DelayedTwoMass(kJm, 2 * kJm, 300, 0.02, 0.5e-3);
    cases[3].P(TLP) = 10;
    std::vector<Results> alone;
    for (const auto& c : cases) alone.push_back(Simulate(c));
    std::vector<Results> side(cases.size());
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < cases.size(); ++k) threads.emplace_back([&, k] { side[k] = Simulate(cases[k]); });
    for (auto& t : threads) t.join();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        ASSERT_EQ(alone[k].status, KINEMATH_OK) << k;
        EXPECT_EQ(side[k].status, alone[k].status) << k;
        EXPECT_EQ(side[k].eval, alone[k].eval) << k;
        EXPECT_EQ(side[k].traces, alone[k].traces) << k;
        EXPECT_EQ(side[k].flags, alone[k].flags) << k;
    }
}

}  // namespace
}  // namespace twr
