// The simulated amplifier's machine analyzer reached as the program reaches it: through the
// registry, CoCreateInstance and the automation server, on the stepped clock. The measured
// series are checked against the analytic response of the description's machine and against the
// math library's analyzer; then the stage timing, the refusals, the faults and the random
// excitation.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "kinemath/servo_rules.h"
#include "outside/kinemath/machine_analyzer.h"
#include "outside/svcomm/machine_analyzer.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "servo_server/tssvaut.h"
#include "tests/servo_server/server_fixture.h"

using namespace twr;
using com::Bstr;
using com::ComPtr;

namespace {

constexpr LONG kRange = static_cast<LONG>(0x800B0101);
constexpr LONG kNotReady = static_cast<LONG>(0x800B0102);
constexpr LONG kNoData = static_cast<LONG>(0x800B0103);
constexpr LONG kGuard = static_cast<LONG>(0x800A0102);
constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);
constexpr LONG kFrame = static_cast<LONG>(0x800A0103);
constexpr double kPi = std::numbers::pi;

// The stages of a sine measurement: cycle, sweep set-up, torque.
struct Stage {
    SHORT cycle;
    const char* sweep;
    SHORT torque;
};
constexpr Stage kStages[3] = {{2, "03D6", 50}, {16, "03D6", 30}, {128, "015B", 20}};

// The motor of the response test's description: no Coulomb friction.
struct Motor {
    double jm = 3.7e-5, ratio = 3, resonanceHz = 300, damping = 0.05, viscous = 0.0002, lagMs = 0.1;
};

// The analytic speed-per-torque response of motor (or load) of the two-mass machine with its
// viscous friction, behind the current loop's lag.
std::complex<double> Analytic(const Motor& m, double hz, bool load) {
    const double jl = m.jm * m.ratio, mu = m.jm * jl / (m.jm + jl), wr = 2 * kPi * m.resonanceHz;
    const double k = wr * wr * mu, c = 2 * m.damping * wr * mu;
    const std::complex<double> s(0, 2 * kPi * hz);
    const auto den = (m.jm * s * s + (c + m.viscous) * s + k) * (jl * s * s + c * s + k) - (c * s + k) * (c * s + k);
    const auto num = load ? c * s + k : jl * s * s + c * s + k;
    return num / den * s / (1.0 + s * m.lagMs / 1000.0);
}

class AnalyzerDeviceTest : public test::ServerFixture {
protected:
    void SetUp() override {
        ServerFixture::SetUp();
        ASSERT_EQ(Register("SvCommServer"), S_OK);
        ASSERT_EQ(Register("TsSvAut297"), S_OK);
        ASSERT_EQ(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                   svcomm::ISvSimControl::kIid, control.OutVoid()),
                  S_OK);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);  // the device is the process's: a fresh one
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }
    void TearDown() override {
        server = nullptr;
        control = nullptr;
        ServerFixture::TearDown();
    }

    // The type-21 description with the response test's motor, as the amplifier's only model.
    void UseTestMotor(const Motor& m, double gravity = 0) {
        std::ifstream in(dataDir / "models" / "type21_std.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string d = text.str();
        const std::size_t at = d.find("\"motor\":");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = d.find('}', at);
        std::ostringstream motor;
        motor.precision(17);
        motor << "\"motor\": {\"inertia\": " << m.jm << ", \"loadRatio\": " << m.ratio
              << ", \"resonanceHz\": " << m.resonanceHz << ", \"damping\": " << m.damping
              << ", \"coulombFriction\": 0, \"viscousFriction\": " << m.viscous
              << ", \"ratedTorque\": 1.3, \"maxTorque\": 3.8, \"ratedSpeed\": 3000.0, \"pulsesPerRev\": 262144, "
                 "\"currentLagMs\": "
              << m.lagMs << ", \"gravityTorque\": " << gravity << "}";
        d.replace(at, end + 1 - at, motor.str());
        const std::filesystem::path folder = tempDir / "own models";
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "type21.json") << d;
        setenv("TWR_MODELS_DIR", folder.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }

    // The automation server with its link open by USB to the type-21 model, in test mode 6 with
    // the servo on.
    void OpenInMode6() {
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(u"TsSvAut.DispTsSvCommunication", &clsid), S_OK);
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid, server.OutVoid()),
            S_OK);
        LONG ret = -1;
        ASSERT_EQ(server->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(server->Open(14, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(server->TestRun_SelectRunMode(6, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        Pass(100);
    }
    void Pass(double ms) { ASSERT_EQ(control->AdvanceClock(ms), S_OK); }

    LONG Raw(const char* command, const char* dataNo, const char* data) {
        Bstr c(command), d(dataNo), m(data);
        BSTR out = nullptr;
        LONG ret = -1;
        EXPECT_EQ(server->Generic_CommandData(c.Get(), d.Get(), 4, m.Get(), 0, &out, &ret), S_OK);
        SysFreeString(out);
        return ret;
    }
    LONG State() {
        LONG state = -1, ret = -1;
        EXPECT_EQ(server->MachineAnalyzer_GetMacAnaState(&state, &ret), S_OK);
        EXPECT_GE(ret, 0);
        return state;
    }
    LONG Call(HRESULT (IDispTsSvCommunication::*member)(SHORT, LONG*), SHORT value) {
        LONG ret = -1;
        EXPECT_EQ((server.Get()->*member)(value, &ret), S_OK);
        return ret;
    }
    LONG Point(LONG i, SHORT& c, SHORT& s) {
        LONG ret = -1;
        EXPECT_EQ(server->MachineAnalyzer_GetMacAnaData(i, &c, &s, &ret), S_OK);
        return ret;
    }
    // Sets a stage up as the measurement run does and starts it.
    LONG StartStage(const Stage& st) {
        EXPECT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetMCycle, st.cycle), 0);
        EXPECT_EQ(Raw("8D", "02", st.sweep), 0);
        EXPECT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetFilterTimeConst, 1), 0);
        EXPECT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetTorque, st.torque), 0);
        LONG ret = -1;
        EXPECT_EQ(server->MachineAnalyzer_Start(&ret), S_OK);
        return ret;
    }
    // Runs a stage to its end and fetches its points, scaled as the run scales them: torque N m,
    // speed rad/s.
    void RunStage(const Stage& st, std::vector<double>& torque, std::vector<double>& speed) {
        ASSERT_EQ(StartStage(st), 0);
        while (State() == 1) Pass(20);
        ASSERT_EQ(State(), 0);
        LONG rating = 0, ret = -1;
        ASSERT_EQ(server->MachineAnalyzer_GetRatingTorque(&rating, &ret), S_OK);
        torque.clear();
        speed.clear();
        SHORT c = 0, s = 0;
        for (LONG i = 0; Point(i, c, s) == 0; ++i) {
            torque.push_back(kinemath::servo::CurrentReadingTorque(c, rating));
            speed.push_back(kinemath::servo::SpeedReadingRadPerSecond(s));
        }
    }

    ComPtr<svcomm::ISvSimControl> control;
    ComPtr<IDispTsSvCommunication> server;
};

// The line-by-line response of one stage's series: speed over torque at line k, divided by the
// two averaging losses of the stage period.
std::complex<double> LineResponse(const std::vector<double>& t, const std::vector<double>& v, long k) {
    const long n = static_cast<long>(t.size());
    std::complex<double> u = 0, y = 0;
    for (long i = 0; i < n; ++i) {
        const auto e = std::polar(1.0, -2 * kPi * static_cast<double>(k * i % n) / n);
        u += t[static_cast<std::size_t>(i)] * e;
        y += v[static_cast<std::size_t>(i)] * e;
    }
    const double x = kPi * k / n;  // w T / 2
    const double loss = std::sin(x) / x;
    return y / u / (loss * loss);
}

TEST_F(AnalyzerDeviceTest, MeasuredResponseIsTheMachines) {
    const Motor motor;
    UseTestMotor(motor);
    OpenInMode6();
    ASSERT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetStrokeLimit, 10), 0);
    const double antiResonance = motor.resonanceHz / std::sqrt(1 + motor.ratio);
    // The band each stage serves: stage 1 from 250 Hz, stage 2 from 20 Hz, stage 3 from 1 Hz.
    const double bands[3][2] = {{250, 2000}, {20, 250}, {1, 20}};
    for (const LONG ch2 : {3, 9}) {
        SCOPED_TRACE(ch2);
        const bool load = ch2 == 9;
        LONG ret = -1;
        ASSERT_EQ(server->MachineAnalyzer_SelectData(0, ch2, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        std::vector<double> torque[3], speed[3];
        int checked = 0;
        for (int st = 0; st < 3; ++st) {
            RunStage(kStages[st], torque[st], speed[st]);
            ASSERT_EQ(torque[st].size(), st == 2 ? 512u : 1024u);
            const double period = kStages[st].cycle / 18000.0;
            const long n = static_cast<long>(torque[st].size());
            for (long k = 1; k < n / 2; ++k) {
                const double hz = k / (n * period);
                // The load's speed above 500 Hz lies below the reading's resolution.
                if (hz < bands[st][0] || hz >= bands[st][1] || (load && hz > 500)) continue;
                // Where the motor's speed all but vanishes (around the anti-resonance) the period's
                // sampling leaves a few degrees more.
                if (!load && std::abs(hz - antiResonance) < 0.15 * antiResonance) continue;
                const auto ratio = LineResponse(torque[st], speed[st], k) / Analytic(motor, hz, load);
                EXPECT_NEAR(20 * std::log10(std::abs(ratio)), 0, 0.5) << hz << " Hz";
                EXPECT_NEAR(std::arg(ratio) * 180 / kPi, 0, 3) << hz << " Hz";
                ++checked;
            }
        }
        EXPECT_GT(checked, 300);
        if (load) continue;
        // The math library's analyzer finds the same machine in the same series (its averaged
        // segments smooth the stages' lines a little: within 1.5 dB), and the resonance and the
        // anti-resonance where they are.
        kinemath::StageSeries stages[3];
        for (int st = 0; st < 3; ++st) {
            stages[st].torque = {torque[st].data(), 1, static_cast<long>(torque[st].size())};
            stages[st].speed = {speed[st].data(), 1, static_cast<long>(speed[st].size())};
            stages[st].period = kStages[st].cycle / 18000.0;
        }
        kinemath::AnalyzerResult result;
        ASSERT_EQ(kinemath::AnalyzerResponse(stages, 500, result), 0);
        for (std::size_t i = 0; i < result.response.freq.size(); ++i) {
            const double hz = result.response.freq[i] / (2 * kPi);
            if (hz < 3 || hz > 1500 || std::abs(hz / antiResonance - 1) < 0.3 ||
                std::abs(hz / motor.resonanceHz - 1) < 0.3)
                continue;
            const auto g = Analytic(motor, hz, false);
            EXPECT_NEAR(result.response.gainDb[i], 20 * std::log10(std::abs(g)), 1.5) << hz << " Hz";
        }
        EXPECT_NEAR(result.wp1 / (2 * kPi), motor.resonanceHz, 0.05 * motor.resonanceHz);
        EXPECT_NEAR(result.wz1 / (2 * kPi), antiResonance, 0.05 * antiResonance);
    }
}

// The time a stage of these points and cycle stays in state 1 (ms): its lead-in of whole
// periods, then its record.
double StageMs(int points, int cycle) {
    const double record = points * cycle / 18000.0;
    const double leadIn = std::max(1.0, std::ceil(svcomm::kAnalyzerSettleSeconds / record - 1e-9));
    return (leadIn + 1) * record * 1000.0;
}

TEST_F(AnalyzerDeviceTest, StageTimingPointsAndUnits) {
    OpenInMode6();
    ASSERT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetStrokeLimit, 10), 0);
    LONG value = 0, ret = -1;
    ASSERT_EQ(server->MachineAnalyzer_GetRatingTorque(&value, &ret), S_OK);
    EXPECT_EQ(value, 13000);
    ASSERT_EQ(server->MachineAnalyzer_GetInertia(&value, &ret), S_OK);
    EXPECT_EQ(value, 3700);
    const double tick = 1000.0 / 18000.0;
    SHORT c = 0, s = 0;
    EXPECT_EQ(Point(0, c, s), kNoData);  // before any stage
    for (const Stage& st : kStages) {
        SCOPED_TRACE(st.cycle);
        const int points = st.cycle > 64 ? 512 : 1024;
        ASSERT_EQ(control->SetClock(1, 0), S_OK);  // the clock on a whole tick
        ASSERT_EQ(StartStage(st), 0);
        Pass(StageMs(points, st.cycle) - tick / 2);
        EXPECT_EQ(State(), 1);
        EXPECT_EQ(Point(0, c, s), kNoData);  // nothing while a stage runs
        Pass(tick);
        EXPECT_EQ(State(), 0);
        EXPECT_EQ(Point(points - 1, c, s), 0);
        EXPECT_EQ(Point(points, c, s), kNoData);
        EXPECT_EQ(Point(-1, c, s), kNoData);
    }
}

TEST_F(AnalyzerDeviceTest, AVerticalAxisHoldsItsLoadInTheTorqueReading) {
    // The load puts 50 % of the rated torque on the motor; a flywheel, so that the small
    // excitation hardly moves it: the torque reference holds the load, c = 1000 on average.
    Motor heavy;
    heavy.ratio = 20000;
    UseTestMotor(heavy, 0.65);
    OpenInMode6();
    LONG ret = -1;
    ASSERT_EQ(server->MachineAnalyzer_SetAxisDirection(1, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    // Both the torque reference and the current loop's output read it.
    for (const LONG ch1 : {0, 1}) {
        SCOPED_TRACE(ch1);
        ASSERT_EQ(server->MachineAnalyzer_SelectData(ch1, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        std::vector<double> torque, speed;
        RunStage({2, "03D6", 1}, torque, speed);
        double mean = 0;
        for (double t : torque) mean += t;
        mean /= static_cast<double>(torque.size());
        EXPECT_NEAR(mean / 1.3 * 2000, 1000, 2);
    }
}

TEST_F(AnalyzerDeviceTest, RefusalsChangeNothing) {
    // Start outside test mode 6, and with the servo off.
    OpenInMode6();
    LONG ret = -1;
    ASSERT_EQ(server->TestRun_SelectRunMode(0, &ret), S_OK);
    ASSERT_EQ(server->MachineAnalyzer_Start(&ret), S_OK);
    EXPECT_EQ(ret, kNotReady);
    ASSERT_EQ(server->TestRun_SelectRunMode(6, &ret), S_OK);
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Pass(10);
    ASSERT_EQ(server->MachineAnalyzer_Start(&ret), S_OK);
    EXPECT_EQ(ret, kNotReady);
    EXPECT_EQ(State(), 0);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Pass(10);

    using I = IDispTsSvCommunication;
    struct Case {
        HRESULT (I::*member)(SHORT, LONG*);
        SHORT value;
    };
    const Case cases[] = {{&I::MachineAnalyzer_SetTorque, 0},          {&I::MachineAnalyzer_SetTorque, 101},
                          {&I::MachineAnalyzer_SetStrokeLimit, 0},     {&I::MachineAnalyzer_SetStrokeLimit, 1001},
                          {&I::MachineAnalyzer_SetMCycle, 0},          {&I::MachineAnalyzer_SetMCycle, 257},
                          {&I::MachineAnalyzer_SetFilterTimeConst, 0}, {&I::MachineAnalyzer_SetFilterTimeConst, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Call(c.member, c.value), kRange);
    }
    for (const auto& [ch1, ch2] : {std::pair<LONG, LONG>{2, 3}, {0, 4}, {-1, 9}, {1, 7}}) {
        ASSERT_EQ(server->MachineAnalyzer_SelectData(ch1, ch2, &ret), S_OK);
        EXPECT_EQ(ret, kRange) << ch1 << " " << ch2;
    }
    ASSERT_EQ(server->MachineAnalyzer_SetAxisDirection(2, &ret), S_OK);
    EXPECT_EQ(ret, kRange);
    EXPECT_EQ(Raw("8D", "02", "0000"), kRange);
    EXPECT_EQ(Raw("8D", "02", "0401"), kRange);
    EXPECT_EQ(Raw("8D", "02", "03G6"), kFrame);
    // Nothing changed: the stage runs with the defaults (cycle 2, 1024 points, CH2 motor speed).
    ASSERT_EQ(server->MachineAnalyzer_Start(&ret), S_OK);
    ASSERT_EQ(ret, 0);
    Pass(StageMs(1024, 2) + 1);
    EXPECT_EQ(State(), 0);
    SHORT c = 0, s = 0;
    EXPECT_EQ(Point(1023, c, s), 0);
    EXPECT_EQ(Point(1024, c, s), kNoData);
}

TEST_F(AnalyzerDeviceTest, FaultsDuringAStage) {
    OpenInMode6();
    // The motor leaves a stroke limit of 0.1 revolution under the full torque of stage 3.
    ASSERT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetStrokeLimit, 1), 0);
    ASSERT_EQ(StartStage({128, "015B", 100}), 0);
    Pass(StageMs(512, 128) / 2);
    EXPECT_EQ(State(), 2);
    SHORT c = 0, s = 0;
    EXPECT_EQ(Point(0, c, s), kNoData);

    // An alarm raised during a stage, and the servo going off.
    ASSERT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetStrokeLimit, 10), 0);
    ASSERT_EQ(StartStage(kStages[0]), 0);
    Pass(100);
    ASSERT_EQ(State(), 1);
    ASSERT_EQ(control->RaiseAlarm(u"50"), S_OK);
    Pass(10);
    EXPECT_EQ(State(), 2);
    ASSERT_EQ(control->ResetAmplifier(), S_OK);
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    server = nullptr;
    OpenInMode6();
    ASSERT_EQ(StartStage(kStages[0]), 0);
    Pass(100);
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    Pass(10);
    EXPECT_EQ(State(), 2);

    // The control's failure from a chosen point.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Pass(10);
    ASSERT_EQ(control->FailAnalyzerAt(100), S_OK);
    ASSERT_EQ(StartStage(kStages[0]), 0);
    Pass(StageMs(1024, 2) - 1024 * 2 / 18.0 + 100 * 2 / 18.0 + 0.1);
    EXPECT_EQ(State(), 2);

    // A held state stays 1; a dropped link answers as lost in the middle of a stage.
    ASSERT_EQ(control->HoldAnalyzerState(1), S_OK);
    ASSERT_EQ(StartStage(kStages[0]), 0);
    Pass(StageMs(1024, 2) * 3);
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(Point(0, c, s), kNoData);
    ASSERT_EQ(control->DropLink(), S_OK);
    LONG state = -1, ret = -1;
    ASSERT_EQ(server->MachineAnalyzer_GetMacAnaState(&state, &ret), S_OK);
    EXPECT_EQ(ret, kLinkLost);
}

TEST_F(AnalyzerDeviceTest, RandomExcitationRunsWhileRefreshed) {
    OpenInMode6();
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(Call(&IDispTsSvCommunication::MachineAnalyzer_SetStrokeLimit, 10), 0);
    auto speed = [&] {
        // Status item 1: the motor speed.
        LONG ret = -1;
        EXPECT_EQ(server->Monitor_Read(0, 1, 1, &ret), S_OK);
        BSTR text = nullptr;
        EXPECT_EQ(server->Monitor_GetMonitorData(1, &text, &ret), S_OK);
        const double v = std::atof(com::BstrToUtf8(text).c_str());
        SysFreeString(text);
        return v;
    };
    auto mode = [&] {
        LONG m = -1, ret = -1;
        EXPECT_EQ(server->TestRun_GetCurrentMode(&m, &ret), S_OK);
        return m;
    };
    // The word without the random selection starts nothing; nor does a wrong word after it. The
    // log shows no guard word.
    EXPECT_EQ(Raw("8D", "00", "5A3C"), kNotReady);
    EXPECT_EQ(Raw("8D", "01", "0001"), 0);
    EXPECT_EQ(Raw("8D", "00", "1234"), kGuard);
    Pass(500);
    EXPECT_NEAR(speed(), 0, 1);
    // Kept by a refresh every 50 ms for 5 s of clock, with the motor moving.
    EXPECT_EQ(Raw("8D", "00", "5A3C"), 0);
    double largest = 0;
    for (int i = 0; i < 100; ++i) {
        Pass(50);
        LONG ret = -1;
        ASSERT_EQ(server->TestRun_Refresh(&ret), S_OK);
        ASSERT_GE(ret, 0);
        largest = std::max(largest, std::abs(speed()));
    }
    EXPECT_GT(largest, 10);
    EXPECT_EQ(mode(), 6);
    // "0000" stops it; armed again, it stops with mode 6 after 1.2 s without a refresh.
    EXPECT_EQ(Raw("8D", "00", "0000"), 0);
    Pass(1000);
    EXPECT_NEAR(speed(), 0, 1);
    EXPECT_EQ(mode(), 6);
    EXPECT_EQ(Raw("8D", "00", "5A3C"), 0);
    Pass(1200);
    EXPECT_EQ(mode(), 0);
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    const std::string calls = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(calls.find("5A3C"), std::string::npos);
    EXPECT_NE(calls.find("Generic_CommandData(\"8D\", \"00\""), std::string::npos) << calls;
}

TEST_F(AnalyzerDeviceTest, Mode6OutlivesAPauseModeOneDoesNot) {
    OpenInMode6();
    auto mode = [&] {
        LONG m = -1, ret = -1;
        EXPECT_EQ(server->TestRun_GetCurrentMode(&m, &ret), S_OK);
        return m;
    };
    Pass(60000);
    EXPECT_EQ(mode(), 6);
    LONG ret = -1;
    ASSERT_EQ(server->TestRun_SelectRunMode(0, &ret), S_OK);
    ASSERT_EQ(server->TestRun_SelectRunMode(1, &ret), S_OK);
    Pass(60000);
    EXPECT_EQ(mode(), 0);
}

TEST_F(AnalyzerDeviceTest, TheCommandTablesHoldTheAnalyzerBlock) {
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("CommTbl", 0) != 0) continue;
        SCOPED_TRACE(name);
        std::vector<std::string> block(8);
        app::ReadCommandBlock(entry.path().string(), "4901", block);
        const std::vector<std::string> expected = {"8D 00", "8D 01", "8D 02", "0C 20", "8C 20", "0C 01", "", ""};
        EXPECT_EQ(block, expected);
        ++tables;
    }
    EXPECT_GE(tables, 6);
    // The motor type answered is the description's, a name of the motor-constant file once that
    // file is generated.
    OpenInMode6();
    BSTR type = nullptr, id = nullptr;
    LONG ret = -1;
    ASSERT_EQ(server->System_GetServoMotorType(&type, &id, &ret), S_OK);
    const std::string motorType = com::BstrToUtf8(type);
    SysFreeString(type);
    SysFreeString(id);
    EXPECT_EQ(motorType, "VM-F40K");
    if (std::filesystem::exists(dataDir / "MotCnst.dat")) {
        std::ifstream in(dataDir / "MotCnst.dat");
        std::stringstream all;
        all << in.rdbuf();
        EXPECT_NE(all.str().find(motorType), std::string::npos);
    }
}

}  // namespace
