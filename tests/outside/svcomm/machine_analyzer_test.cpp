// The machine analyzer on a machine of its own: what a stage's speed reading means (the mean over
// its period, in 0.1 r/min), the torque it holds, and the stroke limit.
#include <gtest/gtest.h>

#include <cmath>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/machine_analyzer.h"
#include "outside/svcomm/result_codes.h"

using namespace twr::svcomm;
namespace rules = kinemath::servo;

namespace {

// A motor on a flywheel (load ratio 20000), turning at `rpm` with the loops set aside.
ServoMachine Flywheel(double rpm) {
    PlantMotor motor;
    motor.loadRatio = 20000;
    motor.coulombFriction = 0;
    motor.viscousFriction = 0;
    // Brought to speed by a stiff proportional speed loop.
    LoopGains gains;
    gains.vg2 = 1e6;
    gains.vicMs = 0;
    ServoMachine m;
    m.Configure(motor, gains);
    m.Reset();
    m.HoldSpeedReference(rules::RpmToRadPerSecond(rpm));
    for (int i = 0; i < 18000 * 120 && std::abs(m.State().motorSpeed - rpm) > 0.01; ++i) m.Step(0, true, false);
    m.HoldSpeedReference(std::nullopt);
    return m;
}

TEST(MachineAnalyzerTest, SpeedReadingIsTheMeanOverItsPeriod) {
    ServoMachine machine = Flywheel(1000);
    ASSERT_NEAR(machine.State().motorSpeed, 1000, 0.05);
    MachineAnalyzer a;
    ASSERT_EQ(a.SetTorque(1), SV_OK);
    ASSERT_EQ(a.SetStrokeLimit(1000), SV_OK);
    ASSERT_EQ(a.SelectData(0, 3), SV_OK);
    a.Start(machine, 0);
    const int cycle = a.Cycle(), points = a.StagePoints();
    const double record = points * cycle * rules::kSpeedLoopPeriod;
    const long leadIn = std::max(1L, static_cast<long>(std::ceil(kAnalyzerSettleSeconds / record - 1e-9)));
    for (long i = 0; i < leadIn * points * cycle; ++i) a.Step(machine);
    const double from = machine.PlantNow().motorAngle;
    while (a.StageState() == MachineAnalyzer::MEASURING) a.Step(machine);
    ASSERT_EQ(a.StageState(), MachineAnalyzer::ENDED);
    const double travelled = machine.PlantNow().motorAngle - from;
    // The flywheel nearly keeps its speed: s = 10000 at 1000 r/min.
    double sum = 0;
    short c = 0, s = 0;
    for (long i = 0; i < points; ++i) {
        ASSERT_EQ(a.Point(i, c, s), SV_OK);
        EXPECT_NEAR(s, 10000, 200) << i;  // the hold slows it by about 1 % over the stage
        sum += s;
    }
    // The readings are the means over their periods: together they cover the angle travelled.
    const double readingsAngle = sum / 10.0 / 60.0 * rules::kTwoPi * cycle * rules::kSpeedLoopPeriod;
    EXPECT_NEAR(readingsAngle, travelled, 0.5 / 10.0 / 60.0 * rules::kTwoPi * record);
}

TEST(MachineAnalyzerTest, LoadAndExternalSignalsReadTheLoadSpeed) {
    // On the flywheel at 1000 r/min the load turns with the motor: code 9 reads it in 0.1 r/min,
    // the external signals through their sensor's scale (2 and 1), so that the run's division by
    // ten times the unit conversion factor (0.2 and 0.1) gives the speed back.
    const ServoMachine spun = Flywheel(1000);
    struct Case {
        long ch2;
        double reading;
    };
    for (const Case& c : {Case{9, 10000}, Case{5, 20000}, Case{6, 10000}}) {
        SCOPED_TRACE(c.ch2);
        ServoMachine machine = spun;
        MachineAnalyzer a;
        ASSERT_EQ(a.SetTorque(1), SV_OK);
        ASSERT_EQ(a.SetStrokeLimit(1000), SV_OK);
        ASSERT_EQ(a.SelectData(1, c.ch2), SV_OK);
        a.Start(machine, 0);
        while (a.StageState() == MachineAnalyzer::MEASURING) a.Step(machine);
        ASSERT_EQ(a.StageState(), MachineAnalyzer::ENDED);
        short current = 0, s = 0;
        ASSERT_EQ(a.Point(0, current, s), SV_OK);
        EXPECT_NEAR(s, c.reading, c.reading * 0.02);
        ASSERT_EQ(a.Point(a.StagePoints() - 1, current, s), SV_OK);
        EXPECT_NEAR(s, c.reading, c.reading * 0.02);
    }
}

TEST(MachineAnalyzerTest, TheExcitationStaysWithinItsPeakAndItsStroke) {
    PlantMotor motor;
    ServoMachine machine;
    machine.Configure(motor, LoopGains{});
    machine.Reset();
    MachineAnalyzer a;
    ASSERT_EQ(a.SetTorque(40), SV_OK);
    ASSERT_EQ(a.SetCycle(16), SV_OK);
    a.Start(machine, 0);
    double largest = 0, farthest = 0;
    while (a.StageState() == MachineAnalyzer::MEASURING) {
        a.Step(machine);
        farthest = std::max(farthest, std::abs(machine.PlantNow().motorAngle));
    }
    ASSERT_EQ(a.StageState(), MachineAnalyzer::ENDED);
    short c = 0, s = 0;
    for (long i = 0; a.Point(i, c, s) == SV_OK; ++i) largest = std::max(largest, std::abs(static_cast<double>(c)));
    // The peak is the set torque (40 % = 800), the hold adds a little; the default stroke of one
    // revolution is kept.
    EXPECT_GT(largest, 700);
    EXPECT_LT(largest, 880);
    EXPECT_LT(farthest, rules::kTwoPi);
    // The points of a new stage replace the old ones only once it is complete.
    a.Start(machine, 0);
    EXPECT_EQ(a.Point(0, c, s), SV_ANALYZER_NO_DATA);
}

}  // namespace
