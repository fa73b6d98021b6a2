// How the simulated amplifier shapes its commands and switches its gains: the position command
// filter's three shapes against their closed forms, the speed-control mode's acceleration,
// deceleration and S-curve time constants, and gain switching by each condition, on the machine
// alone and through the amplifier's parameters on its stepped clock.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/servo_machine.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

constexpr double kPositionPeriod = kControlPeriod * kStepsPerPositionPeriod;

LoopGains Gains() {
    LoopGains g;
    g.tlp = g.tln = 300;
    return g;
}

// The filtered command of every position-loop period while the command runs at `rate` pulses
// per second from rest.
std::vector<double> FilteredRamp(const LoopGains& g, double rate, double ms) {
    ServoMachine m;
    m.Configure(PlantMotor{}, g);
    m.Reset();
    std::vector<double> out;
    const int periods = static_cast<int>(ms / 1000.0 / kControlPeriod);
    for (int i = 0; i < periods; ++i) {
        m.Step(rate * kControlPeriod, true, false);
        if ((i + 1) % kStepsPerPositionPeriod == 0) out.push_back(m.FilteredCommand());
    }
    return out;
}

TEST(CommandShapingTest, ThePositionFilterShapesFollowTheirClosedForms) {
    const double v = 100000.0, tau = 0.1;  // pulses/s, PST 100 ms
    const auto at = [](const std::vector<double>& f, double t) {
        return f[static_cast<std::size_t>(std::lround(t / kPositionPeriod)) - 1];
    };
    const auto speed = [&](const std::vector<double>& f, double t) {
        const auto k = static_cast<std::size_t>(std::lround(t / kPositionPeriod));
        return (f[k] - f[k - 1]) / kPositionPeriod;
    };
    LoopGains g = Gains();
    g.pstMs = tau * 1000;
    struct Case {
        int shape;
        double t, speedShare;  // the filtered speed at t, as a share of the command's
        double lag;            // command minus filtered, in the steady state
    };
    for (const Case c : {Case{0, tau, 1 - std::exp(-1.0), v * tau}, Case{1, tau / 2, 0.5, v * tau / 2},
                         Case{2, tau / 4, 0.125, v * tau / 2}}) {
        SCOPED_TRACE(c.shape);
        g.pfsShape = c.shape;
        const std::vector<double> f = FilteredRamp(g, v, 1000);
        EXPECT_NEAR(speed(f, c.t), c.speedShare * v, 0.02 * v);
        const double t = 0.9;
        EXPECT_NEAR(v * (t + kControlPeriod) - at(f, t), c.lag, 0.01 * c.lag);
    }
    // A linear filter has reached the full speed after exactly its time constant; the lag no
    // longer grows.
    g.pfsShape = 1;
    const std::vector<double> f = FilteredRamp(g, v, 400);
    EXPECT_NEAR(speed(f, tau + 0.01), v, 0.001 * v);
    // The first-order lag of the same time constant still lags behind.
    g.pfsShape = 0;
    EXPECT_LT(speed(FilteredRamp(g, v, 400), tau + 0.01), 0.7 * v);
}

TEST(CommandShapingTest, SpeedControlRampsAndRoundsTheSpeedCommand) {
    LoopGains g = Gains();
    g.speedControl = true;
    g.staMs = 300;  // 0 to the rated 3000 r/min
    g.stbMs = 600;
    const PlantMotor motor;
    for (double stc : {0.0, 20.0}) {
        SCOPED_TRACE(stc);
        g.stcMs = stc;
        ServoMachine m;
        m.Configure(motor, g);
        m.Reset();
        const double rate = m.CommandPulsesPerSecond(1000.0);
        std::vector<double> rpm;  // every ms
        for (int ms = 0; ms < 600; ++ms) {
            for (int i = 0; i < 18; ++i) m.Step(ms < 300 ? rate * kControlPeriod : 0.0, true, false);
            rpm.push_back(m.ShapedSpeed() * 60 / (2 * M_PI));
        }
        const auto shifted = [&](int ms) { return rpm[static_cast<std::size_t>(ms + std::lround(stc / 2))]; };
        EXPECT_NEAR(shifted(49), 500, 15);  // 100 ms to 1000 r/min
        EXPECT_NEAR(shifted(199), 1000, 1);
        EXPECT_NEAR(shifted(399), 500, 15);  // 200 ms back from 1000 r/min
        EXPECT_NEAR(rpm[560], 0, 1);
        EXPECT_NEAR(m.State().motorSpeed, 0, 50);
    }
    // In position control the time constants do nothing.
    g.speedControl = false;
    ServoMachine m;
    m.Configure(motor, g);
    m.Reset();
    for (int i = 0; i < 1800; ++i) m.Step(1.0, true, false);
    EXPECT_EQ(m.ShapedSpeed(), 0.0);
}

TEST(CommandShapingTest, EachConditionSwitchesTheGainsOverTheTimeConstant) {
    LoopGains g = Gains();
    g.cdtMs = 10;
    g.pg2b = 10;
    g.vg2b = 300;
    struct Case {
        int selection, condition;
        double cdl;
        bool input;
        bool atRest;  // switched while the motor stands
    };
    for (const Case c : {Case{0, 0, 0, true, false}, Case{1, 0, 10, false, false}, Case{1, 0, 10, true, true},
                         Case{2, 1, 10, false, true}, Case{2, 0, 0, false, true}, Case{3, 0, 10, false, false},
                         Case{4, 1, 500, false, true}}) {
        SCOPED_TRACE(testing::Message() << c.selection << " " << c.condition << " " << c.cdl << " " << c.input);
        g.cdpSelection = c.selection;
        g.cdpCondition = c.condition;
        g.cdl = c.cdl;
        ServoMachine m;
        m.Configure(PlantMotor{}, g);
        m.Reset();
        m.SetSwitchInput(c.input);
        for (int i = 0; i < 180; ++i) m.Step(0, true, false);  // 10 ms, one time constant
        EXPECT_NEAR(m.SwitchRatio(), c.atRest ? 1 - std::exp(-1.0) : 0.0, 0.01);
        for (int i = 0; i < 1800; ++i) m.Step(0, true, false);
        EXPECT_NEAR(m.SwitchRatio(), c.atRest ? 1.0 : 0.0, 1e-4);  // eleven time constants
    }
}

class AmplifierSwitchingTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        amp->Motion().SetClock(true, 0);
        amp->SetServoOn(true);
        ASSERT_EQ(amp->PokeValue(0, 8, "0003"), SV_OK);  // manual tuning: the gains as written
    }
    void TearDown() override {
        amp.reset();
        TwrFixture::TearDown();
    }
    struct Sample {
        double rpm, droop, torque, ratio;
    };
    // One move from rest: every ms for 900 ms.
    std::vector<Sample> Move() {
        EXPECT_TRUE(amp->PowerCycle(0));
        amp->Motion().AdvanceClock(1100);
        // 100 ms up to 1000 r/min, 300 ms at it, 100 ms down, then the dwell.
        amp->Motion().SetMove(MoveSettings{1000.0 / 60 * 262144 * 0.4, 1000, 100, 500});
        amp->Motion().StartMove(true);
        std::vector<Sample> samples;
        for (int ms = 0; ms < 900; ++ms) {
            amp->Motion().AdvanceClock(1);
            const MachineState s = amp->Motion().State(0);
            samples.push_back({s.motorSpeed, s.droop, s.torque, amp->Motion().SwitchRatio(0)});
        }
        amp->Motion().StartMove(false);
        return samples;
    }
    std::unique_ptr<SimulatedAmplifier> amp;
};

TEST_F(AmplifierSwitchingTest, AMoveAcrossTheConditionValueSwitchesTheLoopsAndBack) {
    const std::vector<Sample> plain = Move();
    // By the model speed, at or above 500 r/min, to a much softer position loop.
    ASSERT_EQ(amp->PokeValue(1, 24, "0004"), SV_OK);  // CDP
    ASSERT_EQ(amp->PokeValue(1, 25, "500"), SV_OK);   // CDL
    ASSERT_EQ(amp->PokeValue(1, 26, "5"), SV_OK);     // CDT
    ASSERT_EQ(amp->PokeValue(1, 21, "5"), SV_OK);     // PG2B
    ASSERT_EQ(amp->PokeValue(1, 22, "200"), SV_OK);   // VG2B
    const LoopGains g = amp->Motion().Gains(0);
    EXPECT_EQ(g.cdpSelection, 4);
    EXPECT_EQ(g.cdl, 500);
    EXPECT_EQ(g.pg2b, 5);
    const std::vector<Sample> switched = Move();
    std::size_t crossing = 0;
    while (crossing < switched.size() && switched[crossing].ratio == 0) ++crossing;
    ASSERT_LT(crossing, switched.size());
    EXPECT_NEAR(switched[crossing].rpm, 500, 60);
    for (std::size_t i = 0; i < crossing; ++i) {
        EXPECT_EQ(switched[i].droop, plain[i].droop) << i;
        EXPECT_EQ(switched[i].torque, plain[i].torque) << i;
    }
    // At the cruise (200-300 ms) the soft loops run with another droop and torque.
    double droop = 0, torque = 0;
    for (std::size_t i = 200; i < 300; ++i) {
        EXPECT_EQ(switched[i].ratio, 1.0) << i;
        droop = std::max(droop, std::abs(switched[i].droop - plain[i].droop));
        torque = std::max(torque, std::abs(switched[i].torque - plain[i].torque));
    }
    EXPECT_GT(droop, 10.0);
    EXPECT_GT(torque, 0.1);
    // Back at rest after the move the loops are back too.
    EXPECT_EQ(switched.back().ratio, 0.0);
    EXPECT_NEAR(switched.back().rpm, 0, 5);
}

TEST_F(AmplifierSwitchingTest, TheGainSwitchingInputSwitchesWhileItsPinIsOn) {
    // DI1 takes the gain switching function in position control (a power-on parameter).
    ASSERT_EQ(amp->PokeValue(3, 3, "00000A0D"), SV_OK);
    ASSERT_TRUE(amp->PowerCycle(0));
    amp->Motion().AdvanceClock(1100);
    ASSERT_EQ(amp->PokeValue(1, 24, "0001"), SV_OK);  // CDP: by the input
    ASSERT_EQ(amp->PokeValue(1, 26, "0"), SV_OK);     // CDT: at once
    amp->Motion().AdvanceClock(10);
    EXPECT_EQ(amp->Motion().SwitchRatio(0), 0.0);
    ASSERT_TRUE(amp->SetInputPin(0, 0, true));
    amp->Motion().AdvanceClock(10);
    EXPECT_EQ(amp->Motion().SwitchRatio(0), 1.0);
    // Another pin's function does not switch.
    ASSERT_TRUE(amp->SetInputPin(0, 0, false));
    ASSERT_TRUE(amp->SetInputPin(0, 1, true));
    amp->Motion().AdvanceClock(10);
    EXPECT_EQ(amp->Motion().SwitchRatio(0), 0.0);
}

TEST_F(AmplifierSwitchingTest, TheFilterShapeAndTheSpeedTimeConstantsReachTheMachine) {
    ASSERT_EQ(amp->PokeValue(1, 27, "0020"), SV_OK);  // PFS: the S-shaped filter
    ASSERT_EQ(amp->PokeValue(2, 1, "250"), SV_OK);    // STA
    ASSERT_EQ(amp->PokeValue(2, 3, "40"), SV_OK);     // STC
    LoopGains g = amp->Motion().Gains(0);
    EXPECT_EQ(g.pfsShape, 2);
    EXPECT_EQ(g.staMs, 250);
    EXPECT_EQ(g.stcMs, 40);
    EXPECT_FALSE(g.speedControl);
    // The control mode takes effect at power-on.
    ASSERT_EQ(amp->PokeValue(0, 1, "1002"), SV_OK);
    ASSERT_TRUE(amp->PowerCycle(0));
    EXPECT_TRUE(amp->Motion().Gains(0).speedControl);
}

}  // namespace
