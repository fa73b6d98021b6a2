// The simulated amplifier's tuning modes through IDispTsSvCommunication on the stepped clock:
// the gains the auto modes set from the response level and GD2 (checked against the math
// library's `atu_gain` through the program's binding), the load-inertia estimate auto mode 1
// takes into GD2 while the motor moves, and the written gains of the manual mode driving the
// machine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "tests/servo_server/monitor_fixture.h"

using namespace twr;
using namespace twr::test::monitor;

namespace {

// Type 20's tuning items: ATU PA08, RSP PA09; GD2, PG1, PG2, VG2, VIC PB06 to PB10.
constexpr LONG kPa = 0, kPb = 1;
constexpr LONG kAtu = 8, kRsp = 9, kGd2 = 6, kPg1 = 7, kPg2 = 8, kVg2 = 9, kVic = 10;

class TuningModesTest : public MonitorTest {
protected:
    void SetUp() override {
        MonitorTest::SetUp();
        setenv("TWR_KINEMATH", LibraryPath("Kinemath").c_str(), 1);
        kinemath::test::Reset();
    }
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        kinemath::test::Reset();
        MonitorTest::TearDown();
    }
    std::string Read(LONG group, LONG number) {
        LONG ret = -1, type = 0;
        EXPECT_EQ(server->Parameter_Read2(1, group, number, 1, &ret), S_OK);
        EXPECT_EQ(ret, 0);
        BSTR text = nullptr;
        EXPECT_EQ(server->Parameter_GetData2(1, group, number, &type, &text, &ret), S_OK);
        std::string value = com::BstrToUtf8(text);
        SysFreeString(text);
        return value;
    }
    double Number(LONG group, LONG number) { return std::stod(Read(group, number)); }
    void Write(LONG group, LONG number, const char* text) { ASSERT_EQ(WriteParameter(group, number, text), 0); }

    // The level rule's gains for the level and GD2 as the parameters hold them (PG1, PG2, VG2
    // without decimals; VIC with one).
    struct Gains {
        std::string pg1, pg2, vg2, vic;
    };
    static Gains RuleGains(double level, double gd2) {
        std::vector<double> out(8);
        const double jm = 3.7e-5;
        EXPECT_EQ(kinemath::atu_gain(out, level, jm * (1.0 + gd2), jm), 0);
        char vic[16];
        std::snprintf(vic, sizeof vic, "%.1f", out[7]);
        return {std::to_string(std::lround(out[2])), std::to_string(std::lround(out[3])),
                std::to_string(std::lround(out[5])), vic};
    }
    Gains Shown() { return {Read(kPb, kPg1), Read(kPb, kPg2), Read(kPb, kVg2), Read(kPb, kVic)}; }
    static std::string Text(const Gains& g) { return g.pg1 + " " + g.pg2 + " " + g.vg2 + " " + g.vic; }
};

TEST_F(TuningModesTest, TheDescriptionsStartWithTheRulesGainsAndTheRangeOfLevels) {
    const auto models = svcomm::LoadModelFolder(dataDir / "models");
    for (int type : {20, 21, 22, 23, 24, 25}) {
        const svcomm::ModelDescription& m = models.at(type);
        auto find = [&](const char* symbol) -> const svcomm::ParameterDef& {
            for (const auto& g : m.groups)
                for (const auto& p : g.parameters)
                    if (p.symbol == symbol) return p;
            ADD_FAILURE() << symbol << " missing on type " << type;
            static svcomm::ParameterDef none;
            return none;
        };
        const auto& rsp = find("RSP");
        EXPECT_EQ(rsp.min, 1) << type;
        EXPECT_EQ(rsp.max, type == 25 ? 16 : 32) << type;
        const Gains rule = RuleGains(static_cast<double>(rsp.initial), find("GD2").initial / 10.0);
        const Gains initial{find("PG1").Format(find("PG1").initial), find("PG2").Format(find("PG2").initial),
                            find("VG2").Format(find("VG2").initial), find("VIC").Format(find("VIC").initial)};
        EXPECT_EQ(Text(initial), Text(rule)) << "type " << type;
    }
}

TEST_F(TuningModesTest, TheAutoModesSetTheGainsFromTheLevelAndGd2AndReplaceAWrittenGain) {
    OpenSerial();
    for (const char* mode : {"0001", "0002"}) {
        Write(kPa, kAtu, mode);
        Write(kPa, kRsp, "12");
        Write(kPb, kGd2, "7.0");
        EXPECT_EQ(Text(Shown()), Text(RuleGains(12, 7.0))) << mode;
        Write(kPa, kRsp, "20");
        EXPECT_EQ(Text(Shown()), Text(RuleGains(20, 7.0))) << mode;
        Write(kPb, kGd2, "3.5");
        EXPECT_EQ(Text(Shown()), Text(RuleGains(20, 3.5))) << mode;
        Write(kPb, kPg1, "77");
        EXPECT_EQ(Read(kPb, kPg1), RuleGains(20, 3.5).pg1) << mode;
    }
    // Manual mode and tuning off keep what is written, and what was set before.
    Write(kPa, kAtu, "0003");
    Write(kPb, kPg1, "77");
    Write(kPb, kVg2, "500");
    Write(kPa, kRsp, "5");
    EXPECT_EQ(Read(kPb, kPg1), "77");
    EXPECT_EQ(Read(kPb, kVg2), "500");
    Write(kPa, kAtu, "0000");
    Write(kPb, kGd2, "9.0");
    EXPECT_EQ(Read(kPb, kPg1), "77");
    EXPECT_EQ(Read(kPb, kVg2), "500");
    // Back in an auto mode the rule takes over at once.
    Write(kPa, kAtu, "0002");
    EXPECT_EQ(Text(Shown()), Text(RuleGains(5, 9.0)));
}

TEST_F(TuningModesTest, AutoMode1TakesTheEstimatedInertiaIntoGd2WhileTheMotorMoves) {
    OpenSerial();
    ASSERT_EQ(control->SetLoadRatio(3.0), S_OK);
    Write(kPa, kAtu, "0001");
    Write(kPb, kGd2, "7.0");
    // A move of 0.3 s with 100 ms ramps and a dwell of 200 ms: one move every 0.5 s.
    Move(262144 * 2, 1000, 100, 200);
    std::vector<double> seen{Number(kPb, kGd2)};
    for (int move = 0; move < 8; ++move) {
        ASSERT_EQ(control->AdvanceClock(500), S_OK);
        seen.push_back(Number(kPb, kGd2));
    }
    for (std::size_t k = 1; k < 4; ++k)
        EXPECT_LT(std::abs(seen[k] - 3.0), std::abs(seen[k - 1] - 3.0)) << "after move " << k;
    EXPECT_NEAR(seen.back(), 3.0, 0.15);
    EXPECT_EQ(Text(Shown()), Text(RuleGains(16, seen.back())));
    // Standing, the estimate and GD2 hold.
    ASSERT_EQ(control->StartMoveProfile(0), S_OK);
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    const double standing = Number(kPb, kGd2);
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    EXPECT_EQ(Number(kPb, kGd2), standing);
    // Auto mode 2 keeps GD2 as written while the motor moves.
    Write(kPa, kAtu, "0002");
    Write(kPb, kGd2, "7.0");
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(2000), S_OK);
    EXPECT_EQ(Read(kPb, kGd2), "7.0");
}

TEST_F(TuningModesTest, ManualGainsDriveTheMachine) {
    UseModel(21);
    OpenUsb();
    Write(kPa, kAtu, "0003");
    // How long the motor speed lags its command through half the speed step, with each VG2.
    auto rise = [&](const char* vg2) {
        Write(kPb, kVg2, vg2);
        EXPECT_EQ(Read(kPb, kVg2), vg2);
        EXPECT_EQ(control->RestartMotion(), S_OK);
        Program(true, {kSpeed, kSpeedCommand, -1}, {-1, -1, -1, -1}, {true, -1, 0, false, 104, ""});
        TimingEX(400, 0);
        Move(50000000, 1000, 1, 100);
        Recording r = Run(true, {kSpeed, kSpeedCommand, -1});
        std::optional<std::size_t> commanded, reached;
        for (std::size_t i = 0; i < r.analog.size(); ++i) {
            if (!commanded && r.analog[i][1] >= 500) commanded = i;
            if (commanded && !reached && r.analog[i][0] >= 500) reached = i;
        }
        EXPECT_TRUE(commanded && reached) << vg2;
        return commanded && reached ? static_cast<double>(*reached - *commanded) : 1e9;
    };
    const double slow = rise("300");
    const double fast = rise("1500");
    EXPECT_LT(fast, slow);
}

}  // namespace
