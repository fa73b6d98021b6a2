// The simulated amplifier's own vibration-suppression tuning (VRFT, PB02): it needs the servo on
// and motion, ends after its time of motion with the machine's frequencies in VRF1-VRF4, and
// ends with state 0 when stopped or when the machine shows no vibration. Its adaptive filter
// tuning (FILT, PB01): notch 1 put at the oscillation the run finds in the speed deviation, or
// filter off when there is none. And the filters of the notch-filter detail dialog in the loop:
// the low-pass and the coded notch, each by its switch.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fstream>
#include <iterator>

#include "kinemath/notch_choices.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/resonance_search.h"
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
        // A low, weakly damped resonance the run finds (the shipped machine's own where asked).
        if (!shippedMachine) amp->Motion().SetResonance(120.0, 0.05);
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
    void Write(LONG number, const std::string& text, LONG group = 1) {
        ASSERT_EQ(session->SetData2(group, -1, "0"), SV_OK);
        ASSERT_EQ(session->SetData2(group, number, text), SV_OK);
        ASSERT_EQ(session->Write2(group), SV_OK);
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
    bool shippedMachine = false;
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

// VFBF's third digit chooses the low-pass cut-off: 0 the automatic one from VG2 and GD2, 1 the
// given LPF; LPFS switches the low-pass on in both cases. A description of the test's own gives
// type 20 a VFBF in a number its PB group leaves free.
TEST_F(AmplifierTuningTest, TheLowPassCutOffFollowsVfbf) {
    session.reset();
    amp.reset();
    const std::filesystem::path file = dataDir / "models" / "type20_std.json";
    std::string json;
    {
        std::ifstream in(file);
        json.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::string ffc = "{\"number\": 4, \"symbol\": \"FFC\"";
    const std::size_t at = json.find(ffc);
    ASSERT_NE(at, std::string::npos);
    json.insert(at,
                "{\"number\": 5, \"symbol\": \"VFBF\", \"name\": \"Low-pass selection\", \"valueType\": \"hex\", "
                "\"init\": \"0010\", \"min\": \"0000\", \"max\": \"0011\"},\n        ");
    std::ofstream(file) << json;
    amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
    session = std::make_unique<LinkSession>(*amp, nullptr);
    ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    amp->Motion().SetClock(true, 0);

    ASSERT_EQ(Read(5), "0010");
    Write(17, "1000");  // LPF
    Write(18, "0010");  // LPFS: the low-pass on
    // ATU (PA08) at manual, so that the gains stay as written.
    ASSERT_EQ(session->SetData2(0, -1, "0"), SV_OK);
    ASSERT_EQ(session->SetData2(0, 8, "0003"), SV_OK);
    ASSERT_EQ(session->Write2(0), SV_OK);
    Write(9, "4000");  // VG2
    Write(6, "7.0");   // GD2: 10 x 4000 / (1 + 7) = 5000 rad/s
    Read(2);
    ASSERT_EQ(Read(9), "4000");
    ServoMachine machine;
    auto lowPassAt = [&](double radPerS) {
        machine.Configure(amp->Model().motor, amp->Motion().Gains(0));
        EXPECT_TRUE(machine.LowPassOn());
        return GainAt(machine.LowPass(), radPerS / kinemath::servo::kTwoPi);
    };
    EXPECT_EQ(amp->Motion().Gains(0).lpf, 1000.0);  // digit 3 at 1: the given LPF
    EXPECT_NEAR(lowPassAt(1000.0), std::sqrt(0.5), 0.01);
    Write(5, "0000");
    Read(2);
    EXPECT_EQ(amp->Motion().Gains(0).lpf, 5000.0);
    EXPECT_NEAR(lowPassAt(5000.0), std::sqrt(0.5), 0.01);
    Write(9, "1000");  // the automatic cut-off follows VG2, kept at its least
    Read(2);
    EXPECT_EQ(amp->Motion().Gains(0).lpf, kinemath::servo::kLowPassMinCutoff);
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

// While the gain switching holds, the values after switching (VRF1B-VRF4B, PB32-PB35) shape the
// command in place of VRF1-VRF4; when it no longer holds, VRF1-VRF4 again.
TEST_F(AmplifierTuningTest, TheGainSwitchingPutsTheValuesAfterSwitchingInTheCommandFilter) {
    Write(2, "0002");   // the values set by hand
    Write(28, "42.4");  // VRF1
    Write(29, "120.0");
    Write(30, "0.05");
    Write(31, "0.05");
    Write(32, "20.0");
    Write(33, "60.0");
    Write(34, "0.05");
    Write(35, "0.05");
    Write(24, "0001");  // switched by the gain switching input
    Write(26, "0");     // at once
    ServoMachine machine;
    machine.Configure(amp->Model().motor, amp->Motion().Gains(0));
    const double rate = kControlRate / kStepsPerPositionPeriod;
    const auto depthAt = [&](double hz) { return 20 * std::log10(GainAt(machine.VibrationFilter(), hz, rate)); };
    ASSERT_TRUE(machine.VibrationFilterOn());
    EXPECT_LT(depthAt(42.4), -20.0);
    EXPECT_GT(depthAt(20.0), -6.0);
    machine.SetSwitchInput(true);
    for (int i = 0; i < 4; ++i) machine.Step(0, true, false);
    ASSERT_EQ(machine.SwitchRatio(), 1.0);
    EXPECT_LT(depthAt(20.0), -20.0);
    EXPECT_GT(depthAt(42.4), -6.0);
    EXPECT_NEAR(GainAt(machine.VibrationFilter(), 0.01, rate), 1.0, 1e-3);
    machine.SetSwitchInput(false);
    for (int i = 0; i < 4; ++i) machine.Step(0, true, false);
    ASSERT_EQ(machine.SwitchRatio(), 0.0);
    EXPECT_LT(depthAt(42.4), -20.0);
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

namespace {

// The adaptive tuning's own look at the machine: a machine whose high resonance the speed loop
// excites into a steady oscillation while the move profile runs.
class AdaptiveFilterTuningTest : public AmplifierTuningTest {
protected:
    void SetUp() override {
        AmplifierTuningTest::SetUp();
        amp->Motion().SetResonance(kResonanceHz, kDamping);
    }
    // A recording of the speed deviation, one sample per control period.
    std::vector<double> Record(int samples = 1200) {
        std::vector<double> x;
        for (int k = 0; k < samples; ++k) {
            amp->Motion().AdvanceClock(1000.0 / kControlRate);
            x.push_back(amp->Motion().State(0).speedDeviation);
        }
        return x;
    }
    // The amplitude of the recording's content at `hz` (a direct Fourier sum).
    static double AmplitudeAt(const std::vector<double>& x, double hz) {
        std::complex<double> sum = 0;
        for (std::size_t k = 0; k < x.size(); ++k)
            sum += x[k] * std::polar(1.0, -kinemath::servo::kTwoPi * hz * static_cast<double>(k) / kControlRate);
        return 2.0 * std::abs(sum) / static_cast<double>(x.size());
    }
    // The frequency of the recording's strongest content from 100 Hz to 4 kHz, in 5 Hz steps.
    static double StrongestAt(const std::vector<double>& x) {
        double best = 0, bestAmplitude = -1;
        for (double hz = 100; hz <= 4000; hz += 5)
            if (const double a = AmplitudeAt(x, hz); a > bestAmplitude) {
                best = hz;
                bestAmplitude = a;
            }
        return best;
    }
    static constexpr double kResonanceHz = 2000.0, kDamping = 0.004;
};

TEST_F(AdaptiveFilterTuningTest, TheRunPutsNotchOneAtTheOscillationAndItsDepthBySize) {
    amp->Motion().StartMove(true);
    Write(14, "0230");                // width code 2, the shallowest depth
    amp->Motion().AdvanceClock(500);  // the oscillation builds up
    const std::vector<double> before = Record();
    const double oscillationHz = StrongestAt(before);
    ASSERT_NEAR(oscillationHz, kResonanceHz, 0.1 * kResonanceHz);  // the machine does oscillate
    ASSERT_GT(AmplitudeAt(before, oscillationHz), 10 * kFilterDetectRpm);

    Write(1, "0001");
    Pass(kFilterTuningMs - 200);
    EXPECT_EQ(Read(1), "0001");  // still looking
    Pass(400);
    ASSERT_EQ(Read(1), "0002");
    EXPECT_NEAR(std::stod(Read(13)), oscillationHz, 0.05 * oscillationHz);
    EXPECT_EQ(Read(14), "0200");  // far above the detection level: the deepest notch, the width kept
    const std::vector<double> after = Record();
    EXPECT_LT(AmplitudeAt(after, oscillationHz), AmplitudeAt(before, oscillationHz) / 10);

    Write(1, "0000");  // filter off: the oscillation comes back
    amp->Motion().AdvanceClock(1000);
    const std::vector<double> off = Record();
    EXPECT_NEAR(StrongestAt(off), kResonanceHz, 0.1 * kResonanceHz);
    EXPECT_GT(AmplitudeAt(off, StrongestAt(off)), 10 * kFilterDetectRpm);
    EXPECT_NE(Read(13), "4500");  // the found frequency stays set
}

// Nothing to suppress, or stopped: the run ends in filter off with the notch as it was.
TEST_F(AdaptiveFilterTuningTest, WithoutAnOscillationOrWhenStoppedTheRunEndsInFilterOff) {
    struct Case {
        const char* name;
        bool move;
        double damping;
        std::function<void()> during;
    };
    const Case cases[] = {
        {"the profile stopped", false, kDamping, [] {}},
        {"a well damped machine", true, 0.1, [] {}},
        {"servo off", true, kDamping, [this] { amp->SetServoOn(false); }},
        {"alarm", true, kDamping, [this] { amp->RaiseAlarm("16"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        amp->RaiseAlarm("");
        amp->SetServoOn(true);
        amp->Motion().SetResonance(kResonanceHz, c.damping);
        amp->Motion().StartMove(c.move);
        Write(13, "1500");
        Write(14, "0030");
        Write(1, "0001");
        ASSERT_EQ(Read(1), "0001");
        Pass(300);
        c.during();
        Pass(kFilterTuningMs);
        amp->RaiseAlarm("");
        EXPECT_EQ(Read(1), "0000");
        EXPECT_EQ(Read(13), "1500");
        EXPECT_EQ(Read(14), "0030");
    }
}

TEST_F(AdaptiveFilterTuningTest, TheTuningTimeIsTheControls) {
    amp->Motion().StartMove(true);
    amp->SetFilterTuningTime(800);
    Write(1, "0001");
    Pass(600);
    EXPECT_EQ(Read(1), "0001");
    Pass(300);
    EXPECT_EQ(Read(1), "0002");
}

// The shipped type-20 machine as its description gives it: its speed is detected two control
// periods late, so the lightly damped coupling stays quiet at the shipped gains and rings once
// the speed loop's gain is raised far enough, by the response level or by hand. One run finds the
// ring and the notch it writes stops it, also where the first notch only moves the ring.
class ShippedMachineTuningTest : public AdaptiveFilterTuningTest {
protected:
    ShippedMachineTuningTest() { shippedMachine = true; }
    void SetUp() override { AmplifierTuningTest::SetUp(); }
    // The largest speed deviation (r/min) over a recording at standstill, the move stopped.
    double SwingAtRest() {
        amp->Motion().StartMove(false);
        amp->Motion().AdvanceClock(1500);
        double swing = 0;
        for (const double d : Record(3600)) swing = std::max(swing, std::abs(d));
        return swing;
    }
    void Restore() {
        Write(8, "0001", 0);
        Write(9, "16", 0);
        Write(13, "4500");
        Write(14, "0000");
        Write(1, "0000");
    }
};

TEST_F(ShippedMachineTuningTest, ARaisedGainRingsAndOneRunFindsAndStopsIt) {
    ASSERT_EQ(amp->Model().motor.speedDetectionMs, 0.111);
    // The shipped gains: quiet, and a run while the profile moves the motor finds nothing.
    amp->Motion().StartMove(true);
    Write(1, "0001");
    Pass(kFilterTuningMs + 200);
    EXPECT_EQ(Read(1), "0000");
    EXPECT_EQ(Read(13), "4500");
    EXPECT_LT(SwingAtRest(), 0.05);
    struct Case {
        const char* name;
        std::function<void()> raise;
    };
    const Case cases[] = {
        {"response level 24 in auto tuning", [this] { Write(9, "24", 0); }},
        {"speed loop gain 8000 by hand", [this] { Write(8, "0003", 0), Write(9, "8000"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restore();
        c.raise();
        amp->Motion().StartMove(true);
        amp->Motion().AdvanceClock(500);
        const std::vector<double> ring = Record(3600);
        const double ringHz = StrongestAt(ring);
        EXPECT_GT(AmplitudeAt(ring, ringHz), 10 * kFilterDetectRpm) << ringHz;
        EXPECT_GT(ringHz, 600);
        EXPECT_GT(SwingAtRest(), 10);  // the ring goes on at standstill

        Write(1, "0001");
        Pass(kFilterTuningMs + 200);
        ASSERT_EQ(Read(1), "0002");
        const double nh1 = std::stod(Read(13));
        EXPECT_GE(nh1, 550);
        EXPECT_LT(nh1, ringHz);
        EXPECT_LT(SwingAtRest(), 0.05) << "NH1 " << nh1;
    }
    Restore();
}

// The resonance a person sets through the watched value "Resonance".
TEST_F(AmplifierTuningTest, TheResonanceTextSetsEveryMachinesResonance) {
    EXPECT_TRUE(amp->ApplyResonanceText("2000 0.004"));
    EXPECT_DOUBLE_EQ(amp->Motion().Plant(0).resonanceHz, 2000.0);
    EXPECT_DOUBLE_EQ(amp->Motion().Plant(0).damping, 0.004);
    for (const char* bad : {"", "2000", "2000 0", "-5 0.1", "2000 0.1 x", "fast 0.1", "nan 0.1"}) {
        EXPECT_FALSE(amp->ApplyResonanceText(bad)) << bad;
        EXPECT_DOUBLE_EQ(amp->Motion().Plant(0).resonanceHz, 2000.0) << bad;
    }
}

// The spectrum of the run: a steady sine is found at its frequency and amplitude beside a larger
// slow swing outside the band; the depth codes step down as the oscillation grows.
TEST(ResonanceSearchTest, TheDominantLineOfTheBandAndTheDepthRule) {
    std::vector<float> x;
    for (int k = 0; k < 40000; ++k) {
        const double t = k * kControlPeriod;
        x.push_back(static_cast<float>(3.0 * std::sin(kinemath::servo::kTwoPi * 1234.0 * t) +
                                       20.0 * std::sin(kinemath::servo::kTwoPi * 8.0 * t) + 0.2));
    }
    const auto o = DominantOscillation(x, kControlPeriod, 70, 4000);
    ASSERT_TRUE(o.has_value());
    EXPECT_NEAR(o->hz, 1234.0, 1.0);
    EXPECT_NEAR(o->amplitude, 3.0, 0.3);
    EXPECT_FALSE(DominantOscillation(std::vector<float>(500, 1.0f), kControlPeriod, 70, 4000).has_value());
    const std::pair<double, int> depths[] = {{100.0, 0}, {8.0, 0}, {7.9, 1}, {4.0, 1}, {3.0, 2}, {2.0, 2}, {1.0, 3}};
    for (const auto& [ratio, code] : depths) EXPECT_EQ(NotchDepthForOscillation(ratio), code) << ratio;
}

}  // namespace
