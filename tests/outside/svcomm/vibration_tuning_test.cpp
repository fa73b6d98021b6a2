// The simulated amplifier's own vibration-suppression tuning (VRFT, PB02): it needs the servo on
// and motion, ends after its time of motion with the machine's frequencies in VRF1-VRF4, and
// ends with state 0 when stopped or when the machine shows no vibration.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class VibrationTuningTest : public twr::test::TwrFixture {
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

TEST_F(VibrationTuningTest, ARunWithMotionEndsWithTheMachinesFrequencies) {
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

TEST_F(VibrationTuningTest, TheRunCountsOnlyTimeOfMotion) {
    amp->SetVibrationTuningTime(500);
    Write(2, "0001");
    Pass(2000);  // standing still
    EXPECT_EQ(Read(2), "0001");
    amp->Motion().StartMove(true);
    Pass(2000);
    EXPECT_EQ(Read(2), "0002");
}

TEST_F(VibrationTuningTest, StopsEndInStateZeroWithTheValuesKept) {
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

TEST_F(VibrationTuningTest, StartWithTheServoOffStaysAtZeroAndManualTakesEffectAtOnce) {
    amp->SetServoOn(false);
    Write(2, "0011");
    EXPECT_EQ(Read(2), "0010");
    amp->SetServoOn(true);
    Write(2, "0012");  // manual, with the servo on
    EXPECT_EQ(Read(2), "0012");
}

}  // namespace
