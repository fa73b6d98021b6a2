// The robust disturbance compensation in the simulated amplifier: PE17's switch digit with the
// filter constants PE27-PE31 puts kvg x the gains and the filter into the loop and holds notch 2;
// a load torque on the machine is then rejected harder; the load torque by hand (the watched
// value) and its life over a power cycle and a reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "kinemath/servo_rules.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/sv_comm_server.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;
using namespace std::chrono_literals;

namespace {

namespace rules = kinemath::servo;

// The constants of kvg and WL as four hexadecimal digits each: H1, H2, F1, F2, K1.
struct Words {
    std::string h1, h2, f1, f2, k1;
};
std::string Hex(long v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(v) & 0xFFFFUL);
    return text;
}
Words WordsOf(double kvg, double wl) {
    const auto c = rules::CompensationFilterConstants(kvg, wl, rules::kSpeedLoopPeriod);
    return {Hex(c.h1), Hex(c.h2), Hex(c.f1), Hex(c.f2), Hex(c.k1)};
}

class RobustCompensationTest : public twr::test::TwrFixture {
protected:
    virtual int ModelType() const { return 21; }
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), ModelType());
        session = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        // System code 14 opens a type-21 amplifier, 13 a type-20 one.
        ASSERT_EQ(session->Open(ModelType() == 20 ? 13 : 14, CONNECT_USB), SV_OK);
        ASSERT_EQ(amp->Model().type, ModelType());
        amp->Motion().SetClock(true, 0);
        amp->Motion().SetLoadRatio(2);
        amp->Motion().SetResonance(2000, 0.3);  // a stiff coupling: the load moves with the motor
        Write("ATU", "0003");                   // manual: the gains as written
        Write("NH2", "300");                    // notch 2 switched on
        Write("NHQ2", "0011");
        amp->SetServoOn(true);
        amp->Motion().AdvanceClock(50);
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    void Write(const char* symbol, const std::string& text) {
        for (const auto& g : amp->Model().groups)
            for (const auto& p : g.parameters)
                if (p.symbol == symbol) {
                    ASSERT_EQ(session->SetData2(g.number, -1, "0"), SV_OK);
                    ASSERT_EQ(session->SetData2(g.number, p.number, text), SV_OK);
                    ASSERT_EQ(session->Write2(g.number), SV_OK) << symbol << " " << text;
                    return;
                }
        FAIL() << symbol;
    }
    void WriteConstants(const Words& w) {
        Write("RH1", w.h1);
        Write("RH2", w.h2);
        Write("RF1", w.f1);
        Write("RF2", w.f2);
        Write("RK1", w.k1);
    }
    void WriteLoop(const char* pg2, const char* vg2, const char* vic, const char* kvg, const Words& w,
                   const char* rob) {
        Write("PG2", pg2);
        Write("VG2", vg2);
        Write("VIC", vic);
        Write("RKVG", kvg);
        WriteConstants(w);
        Write("ROB", rob);
    }
    // The largest motor speed (r/min, either sign) over `ms` after a load torque of `percent` of
    // the rated torque comes on, and the speed at the end of `settleMs` more.
    struct Dip {
        double peak = 0, end = 0;
    };
    Dip LoadStep(double percent, double ms = 300, double settleMs = 2000) {
        amp->Motion().AdvanceClock(500);  // at rest under the loop now running
        amp->Motion().SetLoadTorque(percent / 100.0 * amp->Model().motor.ratedTorque);
        Dip d;
        for (double t = 0; t < ms; t += 0.2) {
            amp->Motion().AdvanceClock(0.2);
            d.peak = std::max(d.peak, std::abs(amp->Motion().State(0).motorSpeed));
        }
        amp->Motion().AdvanceClock(settleMs);
        d.end = amp->Motion().State(0).motorSpeed;
        amp->Motion().SetLoadTorque(0);
        return d;
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(RobustCompensationTest, TheSwitchAndTheConstantsSetTheGainsTheMachineRuns) {
    const Words w = WordsOf(2.5, 1000);
    const Words none{"0000", "0000", "0000", "0000", "0000"};
    struct Case {
        const char *vic, *kvg;
        Words words;
        const char* rob;
        double pg2, vg2, vicMs;
        bool compensating;
    };
    const Case cases[] = {
        {"8.0", "0028", w, "0010", 100, 1500, 50.0, true},
        {"8.0", "000C", w, "0010", 40, 600, 8.0, true},      // kvg below 1 counts as 1
        {"20.0", "0028", w, "0000", 40, 600, 20.0, false},   // switched off
        {"8.0", "00A0", none, "0010", 40, 600, 8.0, false},  // no constants: the plain loop
    };
    const auto c = rules::CompensationFilterConstants(2.5, 1000, rules::kSpeedLoopPeriod);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "PE32 " << k.kvg << ", PE17 " << k.rob);
        WriteLoop("40", "600", k.vic, k.kvg, k.words, k.rob);
        const ServoMachine::RunningLoop loop = amp->Motion().LoopNow(0);
        EXPECT_DOUBLE_EQ(loop.pg2, k.pg2);
        EXPECT_DOUBLE_EQ(loop.vg2, k.vg2);
        EXPECT_NEAR(loop.vicMs, k.vicMs, 1e-9);
        EXPECT_EQ(loop.compensating, k.compensating);
        EXPECT_EQ(loop.notch2, !k.compensating) << "the compensation holds notch 2";
        if (k.compensating) {
            EXPECT_DOUBLE_EQ(loop.filter.direct, c.k1 / 8192.0);
            EXPECT_DOUBLE_EQ(loop.filter.lowPass, c.h1 / 8192.0);
            EXPECT_DOUBLE_EQ(loop.filter.w, c.f1 / 65536.0);
            EXPECT_DOUBLE_EQ(loop.filter.d, c.f2 / 8192.0);
        }
    }
}

// kvg 4 with WL 2263 rad/s (the tuning window's rule for VG2 600 and a load ratio of 2) and PB10
// as the windows store it: a load torque step dips the motor less than half as far as the plain
// loop with its own integral time, and both bring the motor back to rest.
TEST_F(RobustCompensationTest, ALoadTorqueIsRejectedHarderWithTheCompensationOn) {
    WriteLoop("40", "600", "5.0", "0040", WordsOf(4, 2263), "0010");
    ASSERT_TRUE(amp->Motion().LoopNow(0).compensating);
    const Dip on = LoadStep(30);
    WriteLoop("40", "600", "20.0", "0040", WordsOf(4, 2263), "0000");
    ASSERT_FALSE(amp->Motion().LoopNow(0).compensating);
    const Dip off = LoadStep(30);
    EXPECT_GT(off.peak, 20.0) << "the plain loop's dip is visible";
    EXPECT_LT(on.peak, off.peak / 2);
    EXPECT_LT(std::abs(on.end), 1.0);
    EXPECT_LT(std::abs(off.end), 1.0);
}

// The shipped type-20 machine with what the robust windows write when switching on with kvg 2.5
// and WL 1000 from the shipped gains (PG2 56, VG2 1798, VIC 17.8): PB10 = 17.8 / 2.5, and back to
// the plain loop with PB10 = 17.8 when switching off. On, the machine runs PG2 x 2.5, VG2 x 2.5
// and VIC x 2.5, and a load torque dips the motor less.
class RobustCompensationShippedTest : public RobustCompensationTest {
protected:
    int ModelType() const override { return 20; }
};

TEST_F(RobustCompensationShippedTest, SwitchedOnTheShippedMachineRunsTheCompensatedLoop) {
    WriteConstants(WordsOf(2.5, 1000));
    Write("RKVG", "0028");
    Write("RWL", "03E8");
    Write("ROB", "0010");
    Write("PG2", "56");
    Write("VIC", "7.1");
    ServoMachine::RunningLoop loop = amp->Motion().LoopNow(0);
    EXPECT_TRUE(loop.compensating);
    EXPECT_DOUBLE_EQ(loop.pg2, 56 * 2.5);
    EXPECT_DOUBLE_EQ(loop.vg2, 1798 * 2.5);
    EXPECT_NEAR(loop.vicMs, 7.1 * 2.5 * 2.5, 1e-9);
    const Dip on = LoadStep(30);
    Write("ROB", "0000");
    Write("PG2", "56");
    Write("VIC", "17.8");
    loop = amp->Motion().LoopNow(0);
    EXPECT_FALSE(loop.compensating);
    EXPECT_DOUBLE_EQ(loop.vg2, 1798);
    EXPECT_NEAR(loop.vicMs, 17.8, 1e-9);
    const Dip off = LoadStep(30);
    EXPECT_LT(on.peak, off.peak * 0.8);
}

// The load torque is the machine's: it acts only with the servo on (the brake holds the load
// otherwise), a power cycle keeps it, a reset of the amplifier takes it away. The watched value
// puts on the same torque in % of the rated torque.
TEST_F(RobustCompensationTest, TheLoadTorqueIsTheMachinesAndAPersonSetsItInPercent) {
    const double rated = amp->Model().motor.ratedTorque;
    amp->SetServoOn(false);
    amp->Motion().SetLoadTorque(0.5 * rated);
    amp->Motion().AdvanceClock(200);
    EXPECT_EQ(amp->Motion().State(0).motorSpeed, 0.0) << "held by the brake";
    amp->Motion().PowerCycle(0);
    amp->Motion().AdvanceClock(2000);
    EXPECT_DOUBLE_EQ(amp->Motion().LoopNow(0).loadTorque, 0.5 * rated);

    ASSERT_EQ(twr::reg::SetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, kLoadTorqueWatchValue, "30"),
              ERROR_SUCCESS);
    amp->StartDeviceWatch(20ms);
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (amp->Motion().LoopNow(0).loadTorque != 0.3 * rated && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(5ms);
    EXPECT_DOUBLE_EQ(amp->Motion().LoopNow(0).loadTorque, 0.3 * rated);
    EXPECT_FALSE(amp->ApplyLoadTorqueText("30 %"));
    EXPECT_FALSE(amp->ApplyLoadTorqueText("heavy"));
    EXPECT_DOUBLE_EQ(amp->Motion().LoopNow(0).loadTorque, 0.3 * rated);

    amp->Reset();
    EXPECT_EQ(amp->Motion().LoopNow(0).loadTorque, 0.0);
}

// The control interface's member reaches the process's amplifier; a torque that is not a number
// is refused.
TEST_F(RobustCompensationTest, TheControlPutsTheLoadTorqueOnTheProcessAmplifier) {
    setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
    SimulatedAmplifier::ResetInstance();
    ISvSimControl* control = nullptr;
    ASSERT_EQ(CreateSvCommServer(nullptr, ISvSimControl::kIid, reinterpret_cast<void**>(&control)), S_OK);
    EXPECT_EQ(control->SetLoadTorque(0.25), S_OK);
    EXPECT_EQ(SimulatedAmplifier::Instance().Motion().LoopNow(0).loadTorque, 0.25);
    EXPECT_EQ(control->SetLoadTorque(std::nan("")), E_INVALIDARG);
    EXPECT_EQ(SimulatedAmplifier::Instance().Motion().LoopNow(0).loadTorque, 0.25);
    EXPECT_EQ(control->ResetAmplifier(), S_OK);
    EXPECT_EQ(SimulatedAmplifier::Instance().Motion().LoopNow(0).loadTorque, 0.0);
    control->Release();
    SimulatedAmplifier::ResetInstance();
    unsetenv("TWR_MODELS_DIR");
}

}  // namespace
