// The servo laws of servo_rules.h against their closed forms.
#include <gtest/gtest.h>

#include <cmath>

#include "kinemath/servo_rules.h"

namespace servo = kinemath::servo;

namespace {

// With a constant error of 1 the proportional part stays at jm x vg2 = 3.7e-5 x 200 = 0.0074, and
// the integral adds T x 1000 / vicMs of that each period. The factor n, not n - 1, pins down that
// a step integrates its own error before it forms the torque.
TEST(ServoRules, PiControllerStepResponseGrowsByTheIntegralEachPeriod) {
    const double jm = 3.7e-5, vg2 = 200.0, vicMs = 20.0, T = servo::kSpeedLoopPeriod;
    servo::SpeedController c;
    c.Configure(vg2, jm, vicMs, T);
    for (int n = 1; n <= 50; ++n) {
        const double torque = c.Step(1.0);
        EXPECT_NEAR(torque, jm * vg2 * (1.0 + n * T * 1000.0 / vicMs), 1e-15) << n;
    }
    // At a limit the integral stops winding into it, and winds out of it again.
    const double before = c.integral;
    // StopWinding comes after Step and takes back what that step has just added, so the integral
    // must return to exactly its former value. With the same flags a step of -1 keeps its
    // decrease.
    c.Step(1.0);
    c.StopWinding(true, false);
    EXPECT_EQ(c.integral, before);
    c.Step(-1.0);
    c.StopWinding(true, false);
    EXPECT_LT(c.integral, before);
}

TEST(ServoRules, ReferenceModelLagsARampByItsSpeedOverPg1) {
    const double v = 12345.0;  // command units per second
    // The steady lag is v / pg1: 12345 / 15 = 823 units at the lowest gain, 41.15 at the highest.
    // Dividing by it makes 1e-9 a relative tolerance for all three gains.
    for (double pg1 : {15.0, 40.0, 300.0}) {
        servo::ReferenceModel m;
        m.Configure(pg1, servo::kPositionLoopPeriod);
        double command = 0;
        // The long run lets the start-up transient die out even at pg1 = 15. The command advances
        // before the step, so the model is compared with the sample it has just taken in.
        for (int n = 0; n < 200000; ++n) {
            command += v * servo::kPositionLoopPeriod;
            m.Step(command);
        }
        EXPECT_NEAR((command - m.position) / (v / pg1), 1.0, 1e-9) << pg1;
        EXPECT_NEAR(m.speed / v, 1.0, 1e-9) << pg1;
        EXPECT_NEAR(m.acceleration, 0.0, 1e-6) << pg1;
    }
}

TEST(ServoRules, WithoutPg1TheModelIsTheCommandAndNothingIsFedForward) {
    servo::ReferenceModel m;
    m.Configure(0.0, servo::kPositionLoopPeriod);
    // The sequence has jumps, a repeat and a reversal, so a speed or acceleration formed from
    // command differences would show up as a non-zero value.
    for (double command : {0.0, 5.0, 15.0, 15.0, -3.0}) {
        m.Step(command);
        EXPECT_EQ(m.position, command);
        EXPECT_EQ(m.speed, 0.0);
        EXPECT_EQ(servo::FeedForwardTorque(100.0, 3.7e-5, 7.0, m.acceleration), 0.0);
    }
    // With a first argument of 0 the proportional part is left: 37 x (15 - 5) = 370.
    EXPECT_DOUBLE_EQ(servo::PositionLoopSpeed(0.0, 37.0, 15.0, 5.0), 370.0);
}

TEST(ServoRules, TorqueLimitIsInPercentOfTheRatedTorqueCappedAtTheMaximum) {
    struct Case {
        double tlp, tln, upper, lower;
    };
    const double rated = 1.3, max = 3.8;
    // 400 % of 1.3 would be 5.2 and is cut to 3.8, while 292.3 % gives 3.7999, just under the cap,
    // and passes unchanged.
    for (const Case& c :
         {Case{100, 100, 1.3, -1.3}, Case{10, 50, 0.13, -0.65}, Case{400, 292.3, 3.8, -3.79990}, Case{0, 0, 0, 0}}) {
        const servo::TorqueLimit limit(c.tlp, c.tln, rated, max);
        EXPECT_NEAR(limit.upper, c.upper, 1e-12) << c.tlp;
        EXPECT_NEAR(limit.lower, c.lower, 1e-12) << c.tln;
    }
}

TEST(ServoRules, ReadingsAndGainMeanings) {
    EXPECT_DOUBLE_EQ(servo::CurrentReadingTorque(2000.0, 13000.0), 1.3);
    EXPECT_NEAR(servo::SpeedReadingRadPerSecond(30000.0), 314.1592653589793, 1e-12);  // 3000 r/min
    EXPECT_DOUBLE_EQ(servo::SpeedLoopCrossover(823.0, 7.0), 823.0 / 8.0);
    EXPECT_DOUBLE_EQ(servo::SpeedLoopGain(823.0, 3.7e-5), 823.0 * 3.7e-5);
    // The index counts from 0, so 9 is the tenth sample: (9 + 1) x 0.5 = 5. An index of -1 gives 0
    // by the same formula.
    EXPECT_DOUBLE_EQ(servo::SettlingTime(-1, 0.5), 0.0);
    EXPECT_DOUBLE_EQ(servo::SettlingTime(9, 0.5), 5.0);
    EXPECT_EQ(servo::Overshoot(2.0, -5.0, 1), 5.0);   // past the target of a forward move
    EXPECT_EQ(servo::Overshoot(2.0, -5.0, -1), 2.0);  // behind the target of a backward move
}

TEST(ServoRules, ResponseLevelGainsFollowTheBandwidthCurve) {
    // wv(L) = 20 x 1.175^(L - 1).
    EXPECT_DOUBLE_EQ(servo::LevelBandwidth(1), 20.0);
    EXPECT_NEAR(servo::LevelBandwidth(32), 2966.223426, 1e-6);
    EXPECT_NEAR(servo::LevelBandwidth(12.5) / servo::LevelBandwidth(12), std::sqrt(1.175), 1e-12);
    // The four gains come from wv(12) = 20 x 1.175^11 = 117.88: they are wv / 8, wv / 4, wv x 7
    // and 4000 / wv.
    EXPECT_NEAR(servo::LevelModelGain(12), 14.735217, 1e-6);
    EXPECT_NEAR(servo::LevelPositionGain(12), 29.470434, 1e-6);
    EXPECT_NEAR(servo::LevelSpeedGain(12, 7), 825.172162, 1e-6);
    EXPECT_NEAR(servo::LevelIntegralMs(12), 33.932313, 1e-6);
}

// The velocity-loop window's integer steps for a response level and a GD2, on the tables the
// data generator builds from the level rule.
struct TableGains {
    std::int32_t r, vg2, g;
    double vicMs;
};

TableGains GainsFromTables(int level, double gd2) {
    // Rounds to the nearest row on a logarithmic axis: GD2 0 gives row 0, 9.2 gives 64 (63.5 x
    // 1.0086 = 64.05), and 99 gives 127.
    const auto row = static_cast<int>(std::floor(63.5 * std::log10(1 + gd2) + 0.5));
    const std::int32_t r = static_cast<std::int32_t>(servo::SvRespTableEntry(level));
    const auto vg2Factor = static_cast<std::int32_t>(servo::SvGainVg2TableEntry(row));
    const auto vicFactor = static_cast<std::int32_t>(servo::kSvGainVicTableEntry);
    // Multiplying before dividing keeps the fraction until the final truncation, so the product
    // must fit a signed 32-bit integer; the test checks its largest value.
    const std::int32_t vg2 = r * vg2Factor / 2048;  // a 32-bit product, truncated
    const std::int32_t g = r * vicFactor / 65536;
    // Integer division again: g = 36 gives 100000 / 288 = 347 tenths, so 34.7 ms. A g of 0 would
    // divide by zero; level 1 still gives 6.
    const std::int32_t tenths = 100000 / (8 * g);
    return {r, vg2, g, tenths / 10.0};
}

TEST(ServoRules, GainTablesReproduceTheLevelRuleInIntegers) {
    struct Case {
        double gd2;
        int level;
        TableGains expected;
    };
    const Case cases[] = {
        {0, 1, {320, 20, 6, 208.3}},       {0, 12, {1886, 117, 36, 34.7}},      {0, 32, {47460, 2966, 926, 1.3}},
        {9.2, 1, {320, 203, 6, 208.3}},    {9.2, 12, {1886, 1199, 36, 34.7}},   {9.2, 32, {47460, 30195, 926, 1.3}},
        {99, 12, {1886, 11787, 36, 34.7}}, {99, 32, {47460, 296625, 926, 1.3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "GD2 " << c.gd2 << ", level " << c.level);
        const TableGains t = GainsFromTables(c.level, c.gd2);
        EXPECT_EQ(t.r, c.expected.r);
        EXPECT_EQ(t.vg2, c.expected.vg2);
        EXPECT_EQ(t.g, c.expected.g);
        EXPECT_DOUBLE_EQ(t.vicMs, c.expected.vicMs);
        // The same gains as the rule within the tables' rounding.
        EXPECT_NEAR(t.vg2 / servo::LevelSpeedGain(c.level, 1 + c.gd2), 1.0, 0.01);
    }
    // The largest product stays within 32 bits.
    EXPECT_LE(static_cast<double>(servo::SvRespTableEntry(32)) * servo::SvGainVg2TableEntry(127), 2147483647.0);
}

TEST(ServoRules, TuningWordsCountTheirDigitsFromTheLeft) {
    // "0x12F4" as four hexadecimal digits: 1, 2, F, 4.
    EXPECT_EQ(servo::WordDigit(0x12F4, 1), 1);
    EXPECT_EQ(servo::WordDigit(0x12F4, 2), 2);
    EXPECT_EQ(servo::WordDigit(0x12F4, 3), 15);
    EXPECT_EQ(servo::WordDigit(0x12F4, 4), 4);
    // Replacing a digit must leave the other three as they were: clearing digit 3 turns 12F4 into
    // 1204.
    EXPECT_EQ(servo::WithWordDigit(0x12F4, 3, 0), 0x1204);
    EXPECT_EQ(servo::WithWordDigit(0x12F4, 4, 2), 0x12F2);
    // The notch codes are NHQ's digits 2 (width) and 3 (depth); its digit 4 switches notch 2.
    EXPECT_EQ(servo::NotchWidthCode(0x0231), servo::WordDigit(0x0231, 2));
    EXPECT_EQ(servo::NotchDepthCode(0x0231), servo::WordDigit(0x0231, 3));
    EXPECT_TRUE(servo::Notch2In(0x0231));
    EXPECT_FALSE(servo::Notch2In(0x0230));
    EXPECT_TRUE(servo::Notch1In(0x0002));
    EXPECT_FALSE(servo::Notch1In(0x0010));
    // VFBF "0100" (256) takes the rule's cut-off, "0110" (272) the given one.
    EXPECT_EQ(servo::LowPassMode(256), servo::kLowPassAutomatic);
    EXPECT_EQ(servo::LowPassMode(272), servo::kLowPassGiven);
    EXPECT_TRUE(servo::VibrationSuppressionRuns(0x0002));
    EXPECT_FALSE(servo::VibrationSuppressionRuns(0x0001));
    // Indices start at 0, so the last item has the count minus one.
    EXPECT_EQ(servo::TuningIndex(servo::TuningItem::VFBF), servo::kTuningItems - 1);
}

}  // namespace
