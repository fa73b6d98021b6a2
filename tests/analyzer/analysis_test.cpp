// The machine's frequency response and model from a sine measurement, through the real math
// library: on series the simulated amplifier's analyzer records from a known two-mass machine,
// the logs it writes into the work folder, and each failure's message and error flag.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analyzer/analysis.h"
#include "app/kinemath_test_seam.h"
#include "app/startup.h"
#include "kinemath/servo_rules.h"
#include "outside/svcomm/machine_analyzer.h"
#include "outside/svcomm/servo_machine.h"
#include "platform/text/decimal_symbol.h"
#include "support/comm_fixture.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {
namespace {

using kinemath::EntryId;
constexpr double kPi = 3.14159265358979323846;

// The machine: motor 3.7e-5 kg m^2, load three times that, resonance 300 Hz.
constexpr double kMotorInertia = 3.7e-5, kLoadRatio = 3, kResonanceHz = 300;
const double kAntiResonanceHz = kResonanceHz / std::sqrt(1 + kLoadRatio);

// The three stages' series as the run holds them: vectors with headers (torque N m, speed rad/s)
// and the readings as texts.
struct Measurement {
    std::vector<double> tm[3], wr[3];
    std::vector<std::string> tmText[3], wrText[3];
};

// Measures the machine once per process with the simulated amplifier's analyzer, stage by stage
// with the cycles, sweeps and torques of a sine measurement.
const Measurement& Measured() {
    static const Measurement m = [] {
        svcomm::PlantMotor motor;
        motor.inertia = kMotorInertia;
        motor.loadRatio = kLoadRatio;
        motor.resonanceHz = kResonanceHz;
        motor.damping = 0.05;
        motor.coulombFriction = 0;
        svcomm::LoopGains gains;
        gains.gd2 = kLoadRatio;
        svcomm::ServoMachine machine;
        machine.Configure(motor, gains);
        machine.Reset();
        const struct {
            int cycle;
            const char* sweep;
            int torque;
        } stages[3] = {{2, "03D6", 50}, {16, "03D6", 30}, {128, "015B", 20}};
        const double rating = std::round(motor.ratedTorque * 10000);
        Measurement out;
        for (int st = 0; st < 3; ++st) {
            svcomm::MachineAnalyzer a;
            a.SetCycle(stages[st].cycle);
            a.SetSweep(stages[st].sweep);
            a.SetTorque(stages[st].torque);
            a.SetStrokeLimit(100);
            a.Start(machine, 0);
            while (a.StageState() == svcomm::MachineAnalyzer::MEASURING) a.Step(machine);
            const long n = a.CompletePoints();
            out.tm[st] = {1, static_cast<double>(n)};
            out.wr[st] = {1, static_cast<double>(n)};
            out.tmText[st] = {"1", std::to_string(n)};
            out.wrText[st] = {"1", std::to_string(n)};
            short c = 0, s = 0;
            for (long i = 0; i < n; ++i) {
                a.Point(i, c, s);
                out.tm[st].push_back(::kinemath::servo::CurrentReadingTorque(c, rating));
                out.wr[st].push_back(::kinemath::servo::SpeedReadingRadPerSecond(s));
                out.tmText[st].push_back(std::to_string(c));
                out.wrText[st].push_back(std::to_string(s));
            }
        }
        return out;
    }();
    return m;
}

struct RecordingView : AnalysisView {
    int errors = 0;
    std::vector<int> progress;
    void SetErrorFlag() override { ++errors; }
    void SetProgress(int percent) override { progress.push_back(percent); }
};

class AnalysisTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::WorkFolder = logDir.string() + "/";
        const Measurement& m = Measured();
        tuning::AnalyzerTm222 = m.tm[0];
        tuning::AnalyzerTm177 = m.tm[1];
        tuning::AnalyzerTm711 = m.tm[2];
        tuning::AnalyzerWr222 = m.wr[0];
        tuning::AnalyzerWr177 = m.wr[1];
        tuning::AnalyzerWr711 = m.wr[2];
        tuning::Tm222Text = m.tmText[0];
        tuning::Tm177Text = m.tmText[1];
        tuning::Tm711Text = m.tmText[2];
        tuning::Wr222Text = m.wrText[0];
        tuning::Wr177Text = m.wrText[1];
        tuning::Wr711Text = m.wrText[2];
        tuning::RatedTorqueText = "13000";
        ClearUi();
    }
    void TearDown() override {
        unsetenv("TWR_KINEMATH");
        kinemath::test::Reset();
        CommFixture::TearDown();
    }
    // The computation as the run window calls it, on the shared analyzer state.
    void Run() {
        using namespace tuning;
        Manalysis(AnalyzerTm222, AnalyzerWr222, AnalyzerTm177, AnalyzerWr177, AnalyzerTm711, AnalyzerWr711,
                  AnalyzerPointCount, SimSamplePeriod, AnalyzerGain, AnalyzerPhase, AnalyzerFreq, MarkerFreq1,
                  MarkerFreq2, AnalyzerInertia, AnalyzerWmax, view);
    }
    // Forgets what was shown; each next box is answered OK.
    void ClearUi() {
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    std::string Log(const char* name) const {
        std::ifstream in(logDir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    RecordingView view;
};

TEST_F(AnalysisTest, FindsTheMachineInItsMeasuredSeries) {
    Run();
    EXPECT_EQ(view.errors, 0);
    EXPECT_TRUE(Shown().empty());
    using namespace tuning;
    // N = 500, every vector filled to element 501.
    ASSERT_EQ(AnalyzerGain.size(), 502u);
    EXPECT_EQ(AnalyzerGain[1], 500);
    EXPECT_EQ(AnalyzerFreq[1], 500);
    for (std::size_t i = 2; i < 502; ++i) ASSERT_GT(AnalyzerFreq[i], 0) << i;
    EXPECT_GT(AnalyzerFreq[501], AnalyzerFreq[2]);
    // With the rigid body's slope (1 / (J w)) taken out, the gain peaks at the resonance.
    std::size_t peak = 2;
    for (std::size_t i = 2; i < 502; ++i) {
        const double hz = AnalyzerFreq[i] / (2 * kPi);
        if (hz < 5 || hz > 1500) continue;
        if (AnalyzerGain[i] + 20 * std::log10(AnalyzerFreq[i]) >
            AnalyzerGain[peak] + 20 * std::log10(AnalyzerFreq[peak]))
            peak = i;
    }
    EXPECT_NEAR(AnalyzerFreq[peak] / (2 * kPi), kResonanceHz, 0.05 * kResonanceHz);
    EXPECT_NEAR(MarkerFreq1 / (2 * kPi), kResonanceHz, 0.05 * kResonanceHz);
    EXPECT_NEAR(MarkerFreq2 / (2 * kPi), kAntiResonanceHz, 0.05 * kAntiResonanceHz);
    const double total = kMotorInertia * (1 + kLoadRatio);
    EXPECT_NEAR(AnalyzerInertia, total, 0.05 * total);
    EXPECT_GT(AnalyzerWmax, 0);
    EXPECT_DOUBLE_EQ(SimSamplePeriod, 0.00011111111111);
    EXPECT_GE(AnalyzerModel.A[0], 1);  // a model with its header
    EXPECT_EQ(view.progress, std::vector<int>{0});
}

// Field f (1 to 3) of record r (from 1) of a 76-byte record log, untrimmed.
std::string LogField(const std::string& log, int r, int f) {
    return log.substr(static_cast<std::size_t>(r - 1) * 76 + static_cast<std::size_t>(f - 1) * 25, 24);
}
std::string Trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST_F(AnalysisTest, WritesItsThreeLogs) {
    // A comma locale changes no number of the logs; a speed keeps seven significant digits.
    text::SetLocaleDecimalSymbol(",");
    tuning::AnalyzerWr222[2] = 1.23456789;
    tuning::AnalyzerTm177[3] = 0.125;
    // manadat.log holds the start date already: the records overwrite it, nothing is emptied.
    std::ofstream(logDir / "manadat.log") << "2026-12-19 12:00:00\r\n";
    Run();
    EXPECT_EQ(view.errors, 0);
    EXPECT_EQ(Log("manatd.log"), "13000\r\n");
    for (const char* name : {"managet.log", "manadat.log"}) {
        SCOPED_TRACE(name);
        const std::string log = Log(name);
        ASSERT_EQ(log.size(), 2052u * 76u);
        for (int r : {1, 514, 515, 1026, 1027, 1540, 1541, 2052}) {
            EXPECT_EQ(log.substr(static_cast<std::size_t>(r) * 76 - 2, 2), "\r\n") << r;
            EXPECT_EQ(log[static_cast<std::size_t>(r - 1) * 76 + 24], ' ') << r;
        }
        // The headers: "1" and the point counts.
        EXPECT_EQ(Trimmed(LogField(log, 1, 3)), "1");
        for (int r : {2, 1028}) {
            EXPECT_EQ(Trimmed(LogField(log, r, 1)), "1024");
            EXPECT_EQ(Trimmed(LogField(log, r, 2)), "1024");
            EXPECT_EQ(Trimmed(LogField(log, r, 3)), "512");
        }
        // Stage 3 ends at index 513: record 514 holds its last value, 515 and on are blank there.
        EXPECT_NE(Trimmed(LogField(log, 514, 3)), "");
        EXPECT_EQ(LogField(log, 515, 3), std::string(24, ' '));
        EXPECT_EQ(LogField(log, 1541, 3), std::string(24, ' '));
        EXPECT_NE(Trimmed(LogField(log, 1540, 3)), "");
        EXPECT_EQ(log.find(','), std::string::npos);
    }
    const std::string get = Log("managet.log"), dat = Log("manadat.log");
    EXPECT_EQ(Trimmed(LogField(get, 514, 3)), tuning::Tm711Text[513]);
    EXPECT_EQ(Trimmed(LogField(get, 1027 + 5, 2)), tuning::Wr177Text[5]);
    EXPECT_EQ(Trimmed(LogField(dat, 1029, 1)), "1.234568");
    EXPECT_EQ(Trimmed(LogField(dat, 4, 2)), "0.125");
}

TEST_F(AnalysisTest, EachFailureIsReportedAndWithdrawsTheResult) {
    struct Case {
        const char* what;
        EntryId entry;
        std::int32_t status;
        const char* message;
        const char* detail;
    };
    static std::int32_t status = 0;
    const Case cases[] = {
        {"no response found", EntryId::VXRD_FRS, 5, "9757", ""},
        {"the response failed", EntryId::VXRD_FRS, 3, "0114", "3"},
        {"the split failed", EntryId::divide_freq, 2, "0114", "2"},
        {"the identification failed", EntryId::VXRD_F2DSS, 7, "0114", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kinemath::test::Reset();
        ClearUi();
        view = {};
        status = c.status;
        switch (c.entry) {
        case EntryId::VXRD_FRS:
            kinemath::test::ReplaceEntry<EntryId::VXRD_FRS>([](double*, double*, double*, const double*, const double*,
                                                               const double*, const double*, const double*,
                                                               const double*, std::int32_t) { return status; });
            break;
        case EntryId::divide_freq:
            kinemath::test::ReplaceEntry<EntryId::divide_freq>(
                [](const double*, double*, double*, double*) { return status; });
            break;
        default:
            kinemath::test::ReplaceEntry<EntryId::VXRD_F2DSS>(
                [](double*, double*, double*, double*, double*, double*, const double*, const double*, double,
                   const double*, const double*, const double*, std::int32_t) { return status; });
        }
        Run();
        EXPECT_EQ(view.errors, 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        ASSERT_EQ(ui.Requests().size(), 1u);
        if (*c.detail) {
            EXPECT_NE(ui.Requests()[0].text.find(c.detail), std::string::npos) << ui.Requests()[0].text;
        }
    }
}

TEST_F(AnalysisTest, ALogOrALibraryThatFailsIsARunTimeError) {
    // A work folder under a regular file: no log, no library call, the result withdrawn.
    std::ofstream(tempDir / "plain") << "x";
    app::WorkFolder = (tempDir / "plain" / "logs").string() + "/";
    Run();
    EXPECT_EQ(view.errors, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(kinemath::test::Calls(EntryId::VXRD_FRS), 0);

    // No library, and a library without the entry.
    app::WorkFolder = logDir.string() + "/";
    const std::string partial = TWR_KINEMATH_PARTIAL;
    for (const auto& [library, number] :
         {std::pair<std::string, std::string>{"/nonexistent/libKinemath.so", "53"}, {partial, "453"}}) {
        SCOPED_TRACE(library);
        kinemath::test::Reset();
        setenv("TWR_KINEMATH", library.c_str(), 1);
        ClearUi();
        view = {};
        Run();
        EXPECT_EQ(view.errors, 1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        ASSERT_FALSE(ui.Requests().empty());
        EXPECT_NE(ui.Requests()[0].text.find(number), std::string::npos) << ui.Requests()[0].text;
    }
}

}  // namespace
}  // namespace twr::analyzer
