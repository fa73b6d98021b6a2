// The simulated amplifier's own vibration-suppression tuning (VRFT, PB02): it needs the servo on
// and motion, ends after its time of motion with the machine's frequencies in VRF1-VRF4, and
// ends with state 0 when stopped or when the machine shows no vibration. And the filters of the
// notch-filter detail dialog in the loop: the low-pass and the coded notch, each by its switch.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>

#include "kinemath/notch_choices.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class AmplifierTuningTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        session = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
        amp->Motion().SetClock(true, 0);
        amp->Motion().SetResonance(120.0, 0.05);  // a low, weakly damped resonance the run finds
        amp->SetServoOn(true);
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    std::string Read(LONG number) {
        LONG type = 0;
        std::string text;
        EXPECT_EQ(session->Read2(1, 1, number, 1), SV_OK);
        EXPECT_EQ(session->GetData2(1, 1, number, type, text), SV_OK);
        return text;
    }
    void Write(LONG number, const std::string& text) {
        ASSERT_EQ(session->SetData2(1, -1, "0"), SV_OK);
        ASSERT_EQ(session->SetData2(1, number, text), SV_OK);
        ASSERT_EQ(session->Write2(1), SV_OK);
    }
    // Amplifier time passes in steps, the run looking at the motor after each.
    void Pass(double ms, double step = 100.0) {
        for (double t = 0; t < ms; t += step) {
            amp->Motion().AdvanceClock(step);
            Read(2);
        }
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(AmplifierTuningTest, ARunWithMotionEndsWithTheMachinesFrequencies) {
    amp->Motion().StartMove(true);
    Write(2, "0011");
    EXPECT_EQ(Read(2), "0011");
    Pass(2000);
    EXPECT_EQ(Read(2), "0011");  // the move dwells between its strokes: not yet 2000 ms of motion
    Pass(4000);
    EXPECT_EQ(Read(2), "0012");
    // Resonance 120 Hz at damping 0.05; the load ratio 7 puts the anti-resonance at 120 / sqrt(8).
    EXPECT_EQ(Read(28), "42.4");
    EXPECT_EQ(Read(29), "120.0");
    EXPECT_EQ(Read(30), "0.02");
    EXPECT_EQ(Read(31), "0.05");
    EXPECT_TRUE(amp->Motion().ReadyOutput(0));
}

TEST_F(AmplifierTuningTest, TheRunCountsOnlyTimeOfMotion) {
    amp->SetVibrationTuningTime(500);
    Write(2, "0001");
    Pass(2000);  // standing still
    EXPECT_EQ(Read(2), "0001");
    amp->Motion().StartMove(true);
    Pass(2000);
    EXPECT_EQ(Read(2), "0002");
}

TEST_F(AmplifierTuningTest, StopsEndInStateZeroWithTheValuesKept) {
    struct Case {
        const char* name;
        std::function<void()> stop;
        bool readyAfter;
    };
    const Case cases[] = {
        {"servo off", [this] { amp->SetServoOn(false); }, false},
        {"alarm", [this] { amp->RaiseAlarm("16"); }, false},
        {"state 0 written", [this] { Write(2, "0000"); }, true},
        {"no vibration", [this] { amp->Motion().SetResonance(600.0, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amp->RaiseAlarm("");
        amp->Motion().SetResonance(120.0, 0.05);
        amp->SetServoOn(true);
        amp->Motion().StartMove(true);
        Write(29, "100.0");
        amp->SetVibrationTuningTime(1000);
        Write(2, "0001");
        Pass(300);
        c.stop();
        Pass(4000);
        EXPECT_EQ(Read(2), "0000");
        EXPECT_EQ(Read(29), "100.0");
        EXPECT_EQ(amp->Motion().ReadyOutput(0), c.readyAfter);
    }
}

TEST_F(AmplifierTuningTest, StartWithTheServoOffStaysAtZeroAndManualTakesEffectAtOnce) {
    amp->SetServoOn(false);
    Write(2, "0011");
    EXPECT_EQ(Read(2), "0010");
    amp->SetServoOn(true);
    Write(2, "0012");  // manual, with the servo on
    EXPECT_EQ(Read(2), "0012");
}

// The gain of a section at `hz` (the control period of the machine).
double GainAt(const kinemath::servo::Biquad& f, double hz, double rate = kControlRate) {
    const std::complex<double> z = std::polar(1.0, -kinemath::servo::kTwoPi * hz / rate);
    return std::abs((f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 + f.a1 * z + f.a2 * z * z));
}

TEST_F(AmplifierTuningTest, TheFilterSwitchesPutTheLowPassAndTheCodedNotchInTheLoop) {
    amp->SetServoOn(false);
    Write(19, "010D");  // depth code 1 (-14 dB), frequency code 0D (600 Hz)
    Write(17, "1000");
    Read(2);
    ServoMachine machine;
    auto configure = [&] { machine.Configure(amp->Model().motor, amp->Motion().Gains(0)); };
    configure();
    EXPECT_FALSE(machine.Notch3On());
    EXPECT_FALSE(machine.LowPassOn());
    Write(18, "0001");  // the notch switch
    configure();
    ASSERT_TRUE(machine.Notch3On());
    EXPECT_FALSE(machine.LowPassOn());
    EXPECT_NEAR(20 * std::log10(GainAt(machine.Notch3(), 600.0)), kinemath::servo::kNotchDepthDb[1], 0.01);
    EXPECT_NEAR(GainAt(machine.Notch3(), 20.0), 1.0, 0.01);
    Write(18, "0010");  // the low-pass switch alone
    configure();
    EXPECT_FALSE(machine.Notch3On());
    ASSERT_TRUE(machine.LowPassOn());
    EXPECT_NEAR(GainAt(machine.LowPass(), 1000.0 / kinemath::servo::kTwoPi), std::sqrt(0.5), 0.01);
}

// The values a run found switch the vibration-suppression command filter on: no gain at 0 Hz
// lost, the command's content at the load's anti-resonance taken out; state 0 switches it off.
TEST_F(AmplifierTuningTest, TheFoundValuesShapeThePositionCommand) {
    amp->Motion().StartMove(true);
    amp->SetVibrationTuningTime(500);
    Write(2, "0001");
    Pass(2000);
    ASSERT_EQ(Read(2), "0002");
    const LoopGains gains = amp->Motion().Gains(0);
    ASSERT_TRUE(gains.vibrationSuppression);
    EXPECT_DOUBLE_EQ(gains.vrf1, 42.4);
    ServoMachine machine;
    machine.Configure(amp->Model().motor, gains);
    ASSERT_TRUE(machine.VibrationFilterOn());
    const double rate = kControlRate / kStepsPerPositionPeriod;
    EXPECT_NEAR(GainAt(machine.VibrationFilter(), 0.01, rate), 1.0, 1e-3);
    EXPECT_LT(20 * std::log10(GainAt(machine.VibrationFilter(), 42.4, rate)), -20.0);
    EXPECT_NEAR(GainAt(machine.VibrationFilter(), 5.0, rate), 1.0, 0.05);  // slow commands pass
    Write(2, "0000");
    EXPECT_FALSE(amp->Motion().Gains(0).vibrationSuppression);
    machine.Configure(amp->Model().motor, amp->Motion().Gains(0));
    EXPECT_FALSE(machine.VibrationFilterOn());
}

}  // namespace

// The filter tuning mode (FILT, PB01) governs notch 1: filter off switches it off whatever NH1
// says, manual puts it at NH1. Off and manual take effect with the servo on too; the start digit
// with the servo off leaves the mode digit as it was, so the read-back shows that nothing runs.
TEST_F(AmplifierTuningTest, TheFilterTuningModeSwitchesNotchOneAndTakesOffAndManualAtOnce) {
    ServoMachine machine;
    auto notchOn = [&] {
        machine.Configure(amp->Model().motor, amp->Motion().Gains(0));
        return machine.NotchOn();
    };
    Write(13, "300");
    EXPECT_EQ(Read(1), "0000");
    EXPECT_FALSE(notchOn());  // filter off: NH1 below 4500 Hz is not used
    Write(1, "0002");         // manual, servo on
    EXPECT_EQ(Read(1), "0002");
    EXPECT_TRUE(notchOn());
    Write(1, "0000");
    EXPECT_EQ(Read(1), "0000");
    EXPECT_FALSE(notchOn());
    Write(1, "0003");  // any other digit keeps the servo-off rule
    EXPECT_EQ(Read(1), "0000");

    amp->SetServoOn(false);
    Write(1, "0002");
    Write(1, "0001");  // no run without the servo: the digit stays
    EXPECT_EQ(Read(1), "0002");
    EXPECT_TRUE(notchOn());
    amp->SetServoOn(true);
    Write(1, "0001");  // the run keeps the notch as it is while it looks
    EXPECT_EQ(Read(1), "0001");
    EXPECT_TRUE(notchOn());
    Write(1, "0000");  // filter off ends the run at once
    EXPECT_EQ(Read(1), "0000");
    amp->Motion().AdvanceClock(kFilterTuningMs + 100);
    EXPECT_EQ(Read(1), "0000");
    EXPECT_EQ(Read(13), "300");
}
