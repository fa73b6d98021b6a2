// The simulated amplifier's machine against an independent computation of its speed loop: a
// speed-reference step on a rigid load, integral and feed-forward off.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "outside/svcomm/resonance_search.h"
#include "outside/svcomm/servo_machine.h"

using namespace twr::svcomm;

namespace {

PlantMotor RigidMotor(double ratio) {
    PlantMotor m;  // the type-21 description's motor: Jm 3.7e-5 kg m^2, current lag 0.1 ms
    m.inertia = 3.7e-5;
    m.currentLagMs = 0.1;
    m.loadRatio = ratio;
    m.resonanceHz = 5000.0;  // a coupling too stiff to matter
    m.damping = 0.7;
    m.coulombFriction = 0;
    m.viscousFriction = 0;
    return m;
}

// Motor speed (rad/s) of every control period after a speed-reference step of v.
std::vector<double> StepResponse(double vg2, double ratio, double gd2, double v, int periods) {
    LoopGains g;
    g.vg2 = vg2;
    g.gd2 = gd2;
    g.vicMs = 1e6;
    g.ffc = 0;
    g.tlp = g.tln = 1000;
    ServoMachine machine;
    machine.Configure(RigidMotor(ratio), g);
    machine.Reset();
    machine.HoldSpeedReference(v);
    std::vector<double> speeds;
    for (int i = 0; i < periods; ++i) {
        machine.Step(0, true, false);
        speeds.push_back(machine.State().motorSpeed * 2 * M_PI / 60);
    }
    return speeds;
}

// Milliseconds until the speed first reaches `level`, between samples by straight line.
double TimeTo(const std::vector<double>& speeds, double level) {
    double before = 0;
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        if (speeds[i] >= level)
            return (static_cast<double>(i) + (level - before) / (speeds[i] - before)) * kControlPeriod * 1000;
        before = speeds[i];
    }
    return -1;
}

TEST(ServoMachineTest, SpeedLoopCrossesOverAtVg2OverOnePlusTheLoadRatio) {
    struct Case {
        double vg2, ratio;
        double t63, t95;  // ms, of the discrete loop (previous period's speed, torque held, current lag)
    };
    const double v = 100.0;
    for (const Case& c : {Case{200, 0, 4.918, 14.54}, Case{200, 2, 14.92, 44.55}, Case{600, 2, 4.918, 14.54}}) {
        SCOPED_TRACE(testing::Message() << "VG2 " << c.vg2 << ", ratio " << c.ratio);
        const std::vector<double> speeds = StepResponse(c.vg2, c.ratio, c.ratio, v, 18000);
        const double t63 = TimeTo(speeds, 0.632 * v), t95 = TimeTo(speeds, 0.95 * v);
        EXPECT_NEAR(t63, c.t63, c.t63 * 0.02);
        EXPECT_NEAR(t95, c.t95, c.t95 * 0.02);
        const double wv = c.vg2 / (1 + c.ratio);
        EXPECT_NEAR(t63, 1000 / wv, 1000 / wv * 0.04);
        EXPECT_NEAR(t95, 3000 / wv, 3000 / wv * 0.04);
    }
    // The assumed ratio does not enter the speed loop.
    EXPECT_EQ(StepResponse(600, 2, 0, v, 2000), StepResponse(600, 2, 2, v, 2000));
}

TEST(ServoMachineTest, TorqueLimitIsInPercentOfTheRatedTorque) {
    struct Case {
        double tlp;
        double cap;  // N m
    };
    const PlantMotor motor = RigidMotor(0);
    for (const Case& c : {Case{100, motor.ratedTorque}, Case{50, motor.ratedTorque / 2}, Case{500, motor.maxTorque}}) {
        LoopGains g;
        g.tlp = g.tln = c.tlp;
        ServoMachine machine;
        machine.Configure(motor, g);
        machine.Reset();
        machine.HoldSpeedReference(10000.0);  // far more than the motor reaches in the time
        double highest = 0;
        for (int i = 0; i < 200; ++i) {
            machine.Step(0, true, false);
            highest = std::max(highest, machine.State().currentCommand / 100 * motor.ratedTorque);
        }
        EXPECT_NEAR(highest, c.cap, 1e-9) << c.tlp;
        EXPECT_TRUE(machine.State().torqueLimit);
    }
}

// The gain in dB of a section at f Hz, by the test's own evaluation at z = e^(j 2 pi f T).
double SectionGainDb(const kinemath::servo::Biquad& f, double hz) {
    const std::complex<double> zi = std::polar(1.0, -2 * M_PI * hz * kControlPeriod);
    const std::complex<double> h = (f.b0 + zi * (f.b1 + zi * f.b2)) / (1.0 + zi * (f.a1 + zi * f.a2));
    return 20 * std::log10(std::abs(h));
}

// Where the section's gain crosses the half-power level between lo and hi Hz.
double HalfPowerPoint(const kinemath::servo::Biquad& f, double lo, double hi) {
    const double level = -10 * std::log10(2.0);
    const bool aboveAtLo = SectionGainDb(f, lo) > level;
    for (int i = 0; i < 60; ++i) {
        const double mid = (lo + hi) / 2;
        ((SectionGainDb(f, mid) > level) == aboveAtLo ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

kinemath::servo::Biquad MachineNotch(double nh1, int nhq1) {
    LoopGains g;
    g.nh1 = nh1;
    g.nhq1 = nhq1;
    ServoMachine machine;
    machine.Configure(RigidMotor(0), g);
    EXPECT_TRUE(machine.NotchOn());
    return machine.Notch();
}

TEST(ServoMachineTest, NotchCodesGiveTheDepthAndWidthOfTheServoLaws) {
    const double depths[] = {-40, -14, -8, -4};
    // -3 dB points of the deepest notch at 500 Hz, by width code.
    const double low[] = {390.785, 346.970, 309.516, 277.627}, high[] = {639.336, 719.506, 805.688, 896.973};
    for (int width = 0; width < 4; ++width)
        for (int depth = 0; depth < 4; ++depth) {
            SCOPED_TRACE(testing::Message() << "width " << width << ", depth " << depth);
            const auto f = MachineNotch(500, (width << 8) | (depth << 4));
            EXPECT_NEAR(SectionGainDb(f, 500), depths[depth], 0.01);
            EXPECT_NEAR(SectionGainDb(f, 0), 0.0, 1e-9);
            if (depth == 0) {
                EXPECT_NEAR(HalfPowerPoint(f, 1, 500), low[width], 0.01);
                EXPECT_NEAR(HalfPowerPoint(f, 500, 8999), high[width], 0.01);
            }
        }
    // The codes read from a four-digit value and from a type-25 three-digit value.
    for (const auto& [four, three] : {std::pair{"0230", "230"}, std::pair{"0310", "310"}}) {
        const auto a = MachineNotch(700, std::stoi(four, nullptr, 16));
        const auto b = MachineNotch(700, std::stoi(three, nullptr, 16));
        EXPECT_EQ(a.b0, b.b0);
        EXPECT_EQ(a.b2, b.b2);
        EXPECT_EQ(a.a2, b.a2);
        EXPECT_NE(a.b0, MachineNotch(700, 0).b0);
    }
    LoopGains off;
    off.nh1 = 4500;
    ServoMachine machine;
    machine.Configure(RigidMotor(0), off);
    EXPECT_FALSE(machine.NotchOn());
}

}  // namespace

namespace {

// The motor-speed swing (rad/s) over the last half of a speed step on a load coupled at 600 Hz
// with little damping, with the two notches as given: a print of the loop with its filters.
double ResonantRipple(double nh1, int nhq1, double nh2, int nhq2, double vg2 = 2500) {
    PlantMotor m = RigidMotor(3);
    m.resonanceHz = 600.0;
    m.damping = 0.02;
    LoopGains g;
    g.vg2 = vg2;
    g.gd2 = 3;
    g.vicMs = 20;
    g.tlp = g.tln = 1000;
    g.nh1 = nh1;
    g.nhq1 = nhq1;
    g.nh2 = nh2;
    g.nhq2 = nhq2;
    ServoMachine machine;
    machine.Configure(m, g);
    machine.Reset();
    machine.HoldSpeedReference(100.0);
    double lo = 1e300, hi = -1e300;
    for (int i = 0; i < 8000; ++i) {
        machine.Step(0, true, false);
        if (i < 4000) continue;
        const double w = machine.State().motorSpeed * 2 * M_PI / 60;
        lo = std::min(lo, w);
        hi = std::max(hi, w);
    }
    return hi - lo;
}

}  // namespace

TEST(ServoMachineTest, TheSecondNotchActsAsTheFirst) {
    const double none = ResonantRipple(4500, 0, 4500, 0);
    const double first = ResonantRipple(600, 0x0110, 4500, 0);
    // The second notch is the same filter in the same torque path.
    EXPECT_DOUBLE_EQ(ResonantRipple(4500, 0, 600, 0x0110), first);
    EXPECT_NE(first, none);
    // Both at once differ again from either alone.
    EXPECT_NE(ResonantRipple(600, 0x0110, 600, 0x0110), first);
}

// With a speed-loop gain high enough for the 600 Hz coupling to ring on, a notch at the
// resonance takes the ringing out of the motor speed, the second notch as well as the first.
TEST(ServoMachineTest, ANotchAtTheResonanceStopsTheRinging) {
    const double vg2 = 12000;
    const double none = ResonantRipple(4500, 0, 4500, 0, vg2);
    EXPECT_GT(none, 0.05);
    for (const auto& [nh1, nh2] : {std::pair{600.0, 4500.0}, std::pair{4500.0, 600.0}}) {
        SCOPED_TRACE(nh1);
        const int q1 = nh1 == 600 ? 0x0110 : 0, q2 = nh2 == 600 ? 0x0110 : 0;
        EXPECT_LT(ResonantRipple(nh1, q1, nh2, q2, vg2), none / 1000);
    }
    // A notch far from the resonance leaves it ringing.
    EXPECT_GT(ResonantRipple(4500, 0, 1500, 0x0110, vg2), none / 10);
}

// A hard move of a motor with a bend speed: the torque follows the short-time boundary of the
// speed the motor has when the torque is given, falling above the bend speed.
TEST(ServoMachineTest, TorqueStaysWithinTheShortTimeBoundaryOfThePresentSpeed) {
    PlantMotor motor = RigidMotor(0);
    motor.ratedSpeed = 3000;
    motor.maxSpeed = 6000;
    motor.bendSpeed = 4000;
    motor.maxTorqueAtMaxSpeed = 1.9;
    LoopGains g;
    g.tlp = g.tln = 1000;  // above the maximum torque: only the boundary limits
    ServoMachine machine;
    machine.Configure(motor, g);
    machine.Reset();
    machine.HoldSpeedReference(5800.0 * 2 * M_PI / 60);
    double atBend = 0, above = 0;
    for (int i = 0; i < 20000; ++i) {
        const double rpm = machine.PlantNow().motorSpeed * 60 / (2 * M_PI);
        machine.Step(0, true, false);
        const double torque = machine.State().currentCommand / 100 * motor.ratedTorque;
        const double boundary = kinemath::servo::ShortTimeTorque(rpm, 3.8, 4000, 6000, 1.9);
        ASSERT_LE(torque, boundary + 1e-9) << rpm;
        if (rpm < 3900) atBend = std::max(atBend, torque);
        if (rpm > 5000 && rpm < 5500) above = std::max(above, torque);
    }
    EXPECT_NEAR(atBend, motor.maxTorque, 1e-9);  // the maximum torque below the bend speed
    EXPECT_GT(above, 0);
    EXPECT_LT(above, kinemath::servo::ShortTimeTorque(5000, 3.8, 4000, 6000, 1.9) + 1e-9);
    EXPECT_DOUBLE_EQ(kinemath::servo::ShortTimeTorque(-5000, 3.8, 4000, 6000, 1.9), 3.8 - 1.9 / 2);
}

TEST(ServoMachineTest, FrictionTorqueIsCoulombAndViscousAtThePresentSpeed) {
    PlantMotor motor = RigidMotor(0);
    motor.ratedTorque = 1.3;
    motor.maxTorque = 3.8;
    motor.coulombFriction = 0.05;
    motor.viscousFriction = 0.0002;
    motor.gravityTorque = 0.1;  // acts like friction on the motor, but is not friction
    LoopGains g;
    g.tlp = g.tln = 300;
    ServoMachine machine;
    machine.Configure(motor, g);
    machine.Reset();
    EXPECT_EQ(machine.State().frictionTorque, 0);
    for (double rpm : {1000.0, -400.0}) {
        machine.HoldSpeedReference(rpm * 2 * M_PI / 60);
        for (int i = 0; i < 40000; ++i) machine.Step(0, true, false);
        const MachineState s = machine.State();
        const double w = s.motorSpeed * 2 * M_PI / 60;
        ASSERT_NEAR(s.motorSpeed, rpm, std::abs(rpm) * 0.01);
        const double expected = (std::copysign(motor.coulombFriction, w) + motor.viscousFriction * w) / 1.3 * 100;
        EXPECT_NEAR(s.frictionTorque, expected, 1e-9) << rpm;
        EXPECT_EQ(s.Quantity("frictionTorque"), s.frictionTorque);
    }
}

namespace {

// The speed deviation (r/min) of the type-20 machine's two masses (ratio 7, 600 Hz, damping 0.1)
// with the speed detected 0.2 ms late and a 0.2 ms current loop, over the second after a small
// command step: its dominant oscillation and its largest swing.
struct Ring {
    double hz = 0, swing = 0;
};
Ring LaggedRing(double vg2, double nh1, int nhq1) {
    PlantMotor m;  // its friction as well
    m.inertia = 3.7e-5;
    m.loadRatio = 7;
    m.resonanceHz = 600;
    m.damping = 0.1;
    m.currentLagMs = 0.2;
    m.speedDetectionMs = 0.111;  // two control periods
    m.maxTorque = 3.8;
    LoopGains g;
    g.vg2 = vg2;
    g.gd2 = 7;
    g.pg1 = 28;
    g.pg2 = 56;
    g.vicMs = 17.8;
    g.nh1 = nh1;
    g.nhq1 = nhq1;
    ServoMachine machine;
    machine.Configure(m, g);
    machine.Reset();
    std::vector<float> deviation;
    Ring r;
    for (int i = 0; i < 2 * static_cast<int>(kControlRate); ++i) {
        machine.Step(i < 100 ? 10.0 : 0.0, true, false);
        if (i < static_cast<int>(kControlRate)) continue;
        const double d = machine.State().speedDeviation;
        deviation.push_back(static_cast<float>(d));
        r.swing = std::max(r.swing, std::abs(d));
    }
    if (const auto o = DominantOscillation(deviation, kControlPeriod, 50, 4000)) r.hz = o->hz;
    return r;
}

}  // namespace

// The late speed detection lets a high speed-loop gain ring, at the loop's phase crossover just
// above the coupling's resonance; a narrow notch there moves the ring closer to the resonance,
// a notch at the resonance (or next to it) stops it. Without the lag the same gain is stable.
TEST(ServoMachineTest, LateSpeedDetectionRingsAboveTheResonanceWhereANotchThereDampsIt) {
    EXPECT_LT(LaggedRing(1798, 4500, 0).swing, 0.01);  // the shipped gain
    const Ring ring = LaggedRing(8000, 4500, 0);
    EXPECT_GT(ring.swing, 10);
    EXPECT_GT(ring.hz, 700);
    EXPECT_LT(ring.hz, 1000);
    const Ring missed = LaggedRing(8000, std::round(ring.hz), 0x0000);
    EXPECT_GT(missed.swing, 10);
    EXPECT_GT(missed.hz, 600);
    EXPECT_LT(missed.hz, ring.hz - 100);
    EXPECT_LT(LaggedRing(8000, std::round(missed.hz), 0x0000).swing, 0.01);
    EXPECT_LT(LaggedRing(8000, 600, 0x0000).swing, 0.01);
}
