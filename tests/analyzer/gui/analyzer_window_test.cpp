// The machine analyzer window, its start dialogs and the measurement window as a person uses
// them, against the simulated amplifier through the automation server on its stepped clock: the
// set-up, Start, Run, OK, the three stages, the measured result and every way back out.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTabBar>
#include <QTest>
#include <QUrl>

#include <sys/stat.h>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "analyzer/analyzer_file.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/curve_sets.h"
#include "analyzer/gui/macana_frm.h"
#include "analyzer/gui/macanacl_frm.h"
#include "analyzer/gui/macanapr_frm.h"
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/prtmacana_frm.h"
#include "analyzer/gui/start_dialogs.h"
#include "analyzer/hooks.h"
#include "analyzer/param_guard.h"
#include "analyzer/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "params/param_services.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/forms/qt_convert.h"
#include "platform/forms/twips.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "support/form_layout.h"
#include "support/pdf_pages.h"
#include "support/window_fixture.h"
#include "testrun/test_checks.h"
#include "testrun/wiring.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_controls.h"
#include "tuning/hgf_file.h"
#include "tuning/hooks.h"
#include "tuning/tuning_state.h"

namespace twr::analyzer {
namespace {

constexpr double kTwoPi = 6.283185308;
// The analyzer window's least size (twips), which holds every control of the window.
constexpr int kLeastWidth = 10110, kLeastHeight = 8400;

class AnalyzerWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        app::WorkFolder = logDir.string() + "/";
        testrun::Wire();
        Wire();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        for (int i = 0; i < 20; ++i) Answer(1);
        // The waits of the run read one clock that moves the amplifier's with it.
        auto now = [this] { return ms_ / 1000.0; };
        auto pause = [this] { Advance(10); };
        params::WaitClockSource() = {now, pause};
        testrun::TimeOfDaySource() = {now, pause};
    }
    void TearDown() override {
        params::WaitClockSource() = saved_;
        testrun::TimeOfDaySource() = savedTime_;
        WindowFixture::TearDown();
    }
    void Advance(double ms) {
        ms_ += ms;
        ASSERT_EQ(control->AdvanceClock(ms), S_OK);
    }

    // The type-21 description with the machine of the response tests (no Coulomb friction, load
    // ratio 3, resonance 300 Hz) as the amplifier's only model.
    void UseTestMachine() {
        std::ifstream in(dataDir / "models" / "type21_std.json");
        std::stringstream text;
        text << in.rdbuf();
        std::string d = text.str();
        const std::size_t at = d.find("\"motor\":");
        ASSERT_NE(at, std::string::npos);
        const std::size_t end = d.find('}', at);
        d.replace(at, end + 1 - at,
                  "\"motor\": {\"inertia\": 3.7e-05, \"loadRatio\": 3, \"resonanceHz\": 300, \"damping\": 0.05, "
                  "\"coulombFriction\": 0, \"viscousFriction\": 0.0002, \"ratedTorque\": 1.3, \"maxTorque\": 3.8, "
                  "\"ratedSpeed\": 3000.0, \"pulsesPerRev\": 262144, \"currentLagMs\": 0.1}");
        UseModels({d});
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
    }

    // The amplifier of type 21 online by USB with the program's tables of that type.
    void Use(int type = 21) {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(type == 20 ? 13 : 14, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        comm::DeviceLinkUp = true;
        app::ConnectDevice.device = 1;
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = 0;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        app::LoadTestSignalBits();
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    macana_frm& Open() {
        auto* w = dynamic_cast<macana_frm*>(forms::ShowForm("macana_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Widget()->window());
        return *w;
    }
    // The calls since the last clear whose names start with one of the prefixes.
    std::vector<std::string> Calls(std::initializer_list<const char*> prefixes) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            for (const char* p : prefixes)
                if (line.rfind(p, 0) == 0) {
                    out.push_back(line);
                    break;
                }
        return out;
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    std::string Param(const std::string& group, const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return text::Trim(value);
    }
    std::string Row(int row) {
        return Param(app::ParamListCell(app::AnalyzerParamTable, row, 4),
                     app::ParamListCell(app::AnalyzerParamTable, row, 1));
    }
    void SetRow(int row, const char* value) {
        ASSERT_EQ(comm::WriteParameter(app::ParamListCell(app::AnalyzerParamTable, row, 4),
                                       {app::ParamListCell(app::AnalyzerParamTable, row, 1)}, {value}, 1),
                  -1);
    }
    static void Click(forms::CommandButton& b) { QTest::mouseClick(b.Widget(), Qt::LeftButton); }
    template <class T>
    static T* Loaded(const char* name) {
        return dynamic_cast<T*>(forms::FindLoadedForm(name));
    }
    // Fires the run dialog's activation checks, as its event would once it shows.
    static void Settle(manaope_frm& d) { d.ActivateTimer->Fire(); }
    // The calls of the analyzer's measurement: its members and the raw commands.
    std::vector<std::string> RunCalls() {
        return Calls({"MachineAnalyzer_", "Generic_CommandData", "TestRun_SelectRunMode", "TestRun_GetDIO(1)",
                      "TestRun_SetDI", "Parameter_Write2"});
    }
    // Steps the measurement window with `ms` of the clocks before each step until it closes.
    void RunUntilClosed(manadat_frm& w, double ms = 20, int maxSteps = 200000) {
        for (int i = 0; i < maxSteps && w.IsLoaded(); ++i) {
            Advance(ms);
            w.RunTimer->Fire();
        }
    }
    // Start, Run and OK: the measurement window, loaded.
    manadat_frm* StartMeasurement(macana_frm& w) {
        Click(*w.Command1[0]);
        auto* ope = Loaded<manaope_frm>("manaope_frm");
        EXPECT_NE(ope, nullptr);
        if (!ope) return nullptr;
        Settle(*ope);
        Click(*ope->Command1[0]);
        auto* msg = Loaded<manamsg_frm>("manamsg_frm");
        EXPECT_NE(msg, nullptr);
        if (!msg) return nullptr;
        Click(*msg->Command1[0]);
        auto* run = Loaded<manadat_frm>("manadat_frm");
        EXPECT_NE(run, nullptr);
        return run;
    }

    double ms_ = 0;
    params::WaitClock saved_ = params::WaitClockSource();
    testrun::TimeOfDayClock savedTime_ = testrun::TimeOfDaySource();
};

// The analytic speed-per-torque response of the test machine's motor: the two-mass plant with its
// viscous friction, behind the current loop's lag.
std::complex<double> TestMachineResponse(double hz) {
    const double jm = 3.7e-5, jl = 3 * jm, mu = jm * jl / (jm + jl), wr = kTwoPi * 300;
    const double k = wr * wr * mu, c = 2 * 0.05 * wr * mu, viscous = 0.0002, lag = 0.1e-3;
    const std::complex<double> s(0, kTwoPi * hz);
    const auto den = (jm * s * s + (c + viscous) * s + k) * (jl * s * s + c * s + k) - (c * s + k) * (c * s + k);
    return (jl * s * s + c * s + k) / den * s / (1.0 + s * lag);
}

TEST_F(AnalyzerWindowTest, StartWritesTheSetUpPreparesTheFilterSwitchAndEntersTestMode) {
    Use();
    SetRow(3, "0010");
    SetRow(13, "3000");
    macana_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0412"});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    // The name, row 1's setting, rows 13 and 3, row 3 written, the set-up, test mode 6.
    EXPECT_EQ(Calls({"System_GetAmplifierName", "Parameter_Read2", "Parameter_SetData2", "MachineAnalyzer_",
                     "TestRun_SelectRunMode"}),
              (std::vector<std::string>{"System_GetAmplifierName()", "Parameter_Read2(1, 0, 19, 1)",
                                        "Parameter_Read2(1, 1, 17, 1)", "Parameter_Read2(1, 1, 18, 1)",
                                        "Parameter_SetData2(1, -1, \"0\")", "Parameter_SetData2(1, 18, \"0000\")",
                                        "MachineAnalyzer_SetTorque(50)", "MachineAnalyzer_SetStrokeLimit(10)",
                                        "MachineAnalyzer_SetAxisDirection(0)", "MachineAnalyzer_SelectData(0, 3)",
                                        "Parameter_Read2(1, 0, 19, 1)", "TestRun_SelectRunMode(6)"}));
    EXPECT_NE(Loaded<manaope_frm>("manaope_frm"), nullptr);
    EXPECT_EQ(Mode(), 6);
    EXPECT_EQ(Row(3), "0000");
    // Each value under its own row.
    EXPECT_EQ(AnalyzerParamBackup.row3, "0010");
    EXPECT_EQ(AnalyzerParamBackup.row13, "3000");
    EXPECT_EQ(ExcitationTorque, 50);
    EXPECT_EQ(ExtSignalScale, 32768);
    EXPECT_EQ(tuning::MeasuredSignalCode, 3);
    EXPECT_FALSE(w.Label2[1]->Caption().empty());

    // A second start while the run dialog is open only brings it to the front.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*w.Command1[0]);
    EXPECT_TRUE(Calls({"Parameter_", "MachineAnalyzer_", "TestRun_"}).empty());
}

TEST_F(AnalyzerWindowTest, AFailedStartGivesTheFilterSwitchItsValueBack) {
    // A refused setting ends the start before the direction, the signals and the test mode; a
    // refusal after the write of row 3 writes it back.
    Use();
    for (const char* member : {"MachineAnalyzer_SetTorque", "MachineAnalyzer_SelectData", "TestRun_SelectRunMode"}) {
        SCOPED_TRACE(member);
        SetRow(3, "0010");
        macana_frm& w = Open();
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ASSERT_EQ(control->FailCommand(std::u16string(member, member + std::strlen(member)).c_str(), E_FAIL, 0, 1),
                  S_OK);
        Click(*w.Command1[0]);
        EXPECT_EQ(Loaded<manaope_frm>("manaope_frm"), nullptr);
        EXPECT_EQ(Row(3), "0010");
        EXPECT_EQ(Mode(), 0);
        if (std::string(member) == "MachineAnalyzer_SetTorque") {
            EXPECT_TRUE(Calls({"MachineAnalyzer_SetAxisDirection", "MachineAnalyzer_SelectData"}).empty());
        }
        ASSERT_EQ(control->FailCommand(std::u16string(member, member + std::strlen(member)).c_str(), S_OK, 0, 0), S_OK);
        forms::ResetForms();
        for (int i = 0; i < 10; ++i) Answer(1);
    }
}

TEST_F(AnalyzerWindowTest, AMeasurementShowsTheMachinesResponse) {
    UseTestMachine();
    Use();
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(tuning::AnalyzerRunActive);
    EXPECT_FALSE(w.Command6->Enabled());
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    RunUntilClosed(*run);
    EXPECT_FALSE(run->IsLoaded());
    const std::vector<std::string> calls = RunCalls();
    auto count = [&](const std::string& c) { return std::count(calls.begin(), calls.end(), c); };
    for (const char* c :
         {"MachineAnalyzer_SetMCycle(2)", "MachineAnalyzer_SetMCycle(16)", "MachineAnalyzer_SetMCycle(128)",
          "MachineAnalyzer_SetFilterTimeConst(1)", "MachineAnalyzer_SetFilterTimeConst(6)",
          "MachineAnalyzer_SetFilterTimeConst(42)", "MachineAnalyzer_SetTorque(30)", "MachineAnalyzer_SetTorque(20)"})
        EXPECT_EQ(count(c), 1) << c;
    EXPECT_EQ(count("Generic_CommandData(\"8D\", \"02\", 4, \"03D6\", 0)"), 2);
    EXPECT_EQ(count("Generic_CommandData(\"8D\", \"02\", 4, \"015B\", 0)"), 1);
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("MachineAnalyzer_GetMacAnaData", 0) == 0; }),
              1024 + 1024 + 512);
    // The excitation torque is set back at the end.
    EXPECT_EQ(calls.back().rfind("Parameter_Write2", 0), 0u);
    EXPECT_EQ(Mode(), 0);
    EXPECT_TRUE(tuning::AnalyzerMeasured);
    EXPECT_TRUE(tuning::AnalyzerGraphReady);
    EXPECT_EQ(tuning::AnalyzerParamFlag, "1");
    // The analyzer window's activation took the closed run over.
    EXPECT_FALSE(tuning::RunWindowClosed);
    EXPECT_FALSE(tuning::AnalyzerRunActive);
    EXPECT_TRUE(w.Command6->Enabled());
    EXPECT_FALSE(tuning::AnalyzerParamText[9].empty());  // the speed loop gain read back

    // The machine's gain, as the math library estimates it from the stages (within 0.5 dB from
    // 3 Hz to 1.5 kHz away from the two resonances), and its two frequencies marked: the peak and
    // the dip of |G| je w of the analytic response lie at 301.3 Hz and 149.8 Hz.
    const double antiResonance = 150;
    int checked = 0;
    for (std::size_t i = 2; i < 502; ++i) {
        const double hz = tuning::AnalyzerFreq[i] / kTwoPi;
        if (hz < 3 || hz > 1500 || std::abs(hz / antiResonance - 1) < 0.3 || std::abs(hz / 300 - 1) < 0.3) continue;
        EXPECT_NEAR(tuning::AnalyzerGain[i], 20 * std::log10(std::abs(TestMachineResponse(hz))), 0.5) << hz << " Hz";
        ++checked;
    }
    EXPECT_GT(checked, 200);
    EXPECT_NEAR(tuning::MarkerFreq1 / kTwoPi, 301.3, 0.01 * 301.3);
    EXPECT_NEAR(tuning::MarkerFreq2 / kTwoPi, 149.8, 0.03 * 149.8);
    // The drawing shows the markers with two decimals, and the gain at each.
    EXPECT_EQ(w.Text4->Text(), vb::Format(tuning::MarkerFreq1 / kTwoPi, "#####0.00"));
    EXPECT_EQ(w.Text3->Text(), vb::Format(tuning::MarkerFreq2 / kTwoPi, "#####0.00"));
    EXPECT_NE(w.Label7[2]->Caption(), "---");
    EXPECT_NE(w.Label6[3]->Caption(), "---");
    EXPECT_TRUE(w.Label2[0]->Caption().empty());
    // The records of the three stages, over the start line.
    EXPECT_EQ(std::filesystem::file_size(logDir / "manadat.log"), 2052u * 76u);
}

// The standard description's machine (motor 3.7e-5 kg m^2, load ratio 7, resonance 600 Hz,
// damping 0.1, Coulomb friction 0.05 N m): its resonance and anti-resonance as the peak and the
// dip of |G| je w of its analytic response, 607.1 Hz and 211.8 Hz.
TEST_F(AnalyzerWindowTest, AStandardMachineWithFrictionIsMeasuredEndToEnd) {
    Use();
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    RunUntilClosed(*run);
    EXPECT_FALSE(run->IsLoaded());
    // No refusal of the math library ("9757", "0114").
    for (const std::string& m : Shown()) EXPECT_TRUE(m == "0412" || m == "0086") << m;
    EXPECT_TRUE(tuning::AnalyzerMeasured);
    EXPECT_TRUE(tuning::AnalyzerGraphReady);
    EXPECT_NEAR(tuning::MarkerFreq1 / kTwoPi, 607.1, 0.02 * 607.1);
    EXPECT_NEAR(tuning::MarkerFreq2 / kTwoPi, 211.8, 0.02 * 211.8);
    EXPECT_NEAR(tuning::AnalyzerInertia, 8 * 3.7e-5, 0.1 * 8 * 3.7e-5);
}

// The same machine measured again and again keeps its phase's turn: below 5 Hz its friction
// outweighs the slow lines and their phase goes anywhere, but that leaves no turn in the phase
// above them, which stays near the rigid body's -90 degrees up to the anti-resonance and agrees
// between the measurements up to 4 kHz (above it the phase is the last lines' trend).
TEST_F(AnalyzerWindowTest, TheSameMachineMeasuredAgainKeepsItsPhase) {
    Use();
    macana_frm& w = Open();
    std::vector<double> first;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        manadat_frm* run = StartMeasurement(w);
        ASSERT_NE(run, nullptr);
        RunUntilClosed(*run);
        ASSERT_TRUE(tuning::AnalyzerMeasured);
        const std::vector<double>& phase = tuning::AnalyzerPhase;
        EXPECT_GT(phase[2], -180);
        EXPECT_LE(phase[2], 180);
        for (std::size_t i = 2; i < 502; ++i) {
            const double hz = tuning::AnalyzerFreq[i] / kTwoPi;
            if (hz >= 5 && hz <= 150) {
                EXPECT_NEAR(phase[i], -60, 60) << hz << " Hz";
            }
            if (k > 0 && hz >= 5 && hz <= 4000) {
                EXPECT_NEAR(phase[i], first[i], 15) << hz << " Hz";
            }
        }
        if (k == 0) first = phase;
        for (int i = 0; i < 10; ++i) Answer(1);
    }
}

TEST_F(AnalyzerWindowTest, AFailedComputationPublishesNothing) {
    Use();
    kinemath::test::ReplaceEntry<kinemath::EntryId::VXRD_FRS>(
        [](double*, double*, double*, const double*, const double*, const double*, const double*, const double*,
           const double*, std::int32_t) { return std::int32_t{3}; });
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    RunUntilClosed(*run);
    kinemath::test::Reset();
    EXPECT_FALSE(run->IsLoaded());
    EXPECT_EQ(Shown().back(), "0114");
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerGraphReady);
    EXPECT_NE(tuning::AnalyzerParamFlag, "1");
    EXPECT_TRUE(w.Text4->Text().empty());
    EXPECT_TRUE(w.Text3->Text().empty());
    // The amplifier is put back all the same.
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(tuning::AnalyzerRunActive);
}

TEST_F(AnalyzerWindowTest, StopDuringStageTwoPutsTheAmplifierBack) {
    Use();
    SetRow(3, "0010");
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    const std::vector<double> before = tuning::AnalyzerTm177;
    for (int i = 0; i < 100000 && run->IsLoaded(); ++i) {
        Advance(20);
        run->RunTimer->Fire();
        if (run->Run()->Stage() == 1 && run->Run()->CurrentState() == MeasurementRun::State::Measuring) break;
    }
    ASSERT_EQ(run->Run()->Stage(), 1);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*run->Command1);
    EXPECT_FALSE(run->IsLoaded());
    const LONG toggled = LONG{1} << app::TestSignalBits[4];
    // Test mode left, torque back, the test input toggled, row 3 written back, then the filters.
    std::vector<std::string> calls = RunCalls();
    ASSERT_GE(calls.size(), 7u);
    calls.resize(7);
    EXPECT_EQ(calls, (std::vector<std::string>{"TestRun_SelectRunMode(0)", "MachineAnalyzer_SetTorque(50)",
                                               "TestRun_GetDIO(1)", "TestRun_SetDI(" + std::to_string(toggled) + ")",
                                               "Parameter_Write2(1)", "Parameter_Write2(1)", "Parameter_Write2(1)"}));
    EXPECT_TRUE(Calls({"MachineAnalyzer_GetMacAnaState", "MachineAnalyzer_Start"}).empty());
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(Row(3), "0010");
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerRunActive);
    EXPECT_TRUE(w.Command6->Enabled());
    EXPECT_EQ(tuning::AnalyzerTm177, before);  // stage 2 not copied
    // Stepping the closed window does nothing.
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    run->RunTimer->Fire();
    EXPECT_TRUE(RunCalls().empty());
}

TEST_F(AnalyzerWindowTest, RandomExcitationRunsUntilStop) {
    Use();
    macana_frm& w = Open();
    QTest::mouseClick(w.Check1->Widget(), Qt::LeftButton);
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    for (int i = 0; i < 200 && run->Run()->CurrentState() != MeasurementRun::State::RandomRunning; ++i) {
        Advance(20);
        run->RunTimer->Fire();
    }
    ASSERT_EQ(run->Run()->CurrentState(), MeasurementRun::State::RandomRunning);
    const std::vector<std::string> started = Calls({"Generic_CommandData"});
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], "Generic_CommandData(\"8D\", \"01\", 4, \"0001\", 0)");
    EXPECT_EQ(started[1].rfind("Generic_CommandData(\"8D\", \"00\", 4,", 0), 0u);
    EXPECT_EQ(run->Timer1->Interval(), 50);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    for (int i = 0; i < 100; ++i) {
        Advance(50);
        run->Timer1->Fire();
        ASSERT_TRUE(run->IsLoaded()) << i;
    }
    EXPECT_EQ(Calls({"TestRun_Refresh"}).size(), 100u);
    EXPECT_EQ(run->Run()->ActivityCounter(), 0);  // wrapped at the bar's maximum
    EXPECT_EQ(run->ProgressBar[0]->Value(), 0);
    EXPECT_EQ(Mode(), 6);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    Click(*run->Command1);
    EXPECT_FALSE(run->IsLoaded());
    // The stop on the arming entry (the call log masks its text).
    EXPECT_EQ(Calls({"Generic_CommandData"}), std::vector<std::string>{started[1]});
    EXPECT_EQ(Mode(), 0);
    EXPECT_FALSE(tuning::AnalyzerMeasured);
}

TEST_F(AnalyzerWindowTest, ALostUnitLinkEndsTheRunWithoutACall) {
    Use();
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    comm::DeviceLinkUp = false;
    app::IsOnline = false;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    const std::size_t shown = Shown().size();
    RunUntilClosed(*run, 20, 5);
    EXPECT_FALSE(run->IsLoaded());
    EXPECT_TRUE(app::CommLost);
    EXPECT_TRUE(Calls({"MachineAnalyzer_", "TestRun_", "Generic_", "Parameter_"}).empty());
    ASSERT_GT(Shown().size(), shown);
    EXPECT_EQ(Shown().back(), "0221");
}

TEST_F(AnalyzerWindowTest, RunDialogChecksTheModeOnceItShows) {
    Use();
    SetRow(3, "0010");
    macana_frm& w = Open();
    // Offline: "0221" once, the dialog stays; a later activation shows nothing.
    Click(*w.Command1[0]);
    auto* ope = Loaded<manaope_frm>("manaope_frm");
    ASSERT_NE(ope, nullptr);
    app::IsOnline = false;
    std::size_t shown = Shown().size();
    Settle(*ope);
    ope->Activate();
    Settle(*ope);
    EXPECT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "0221");
    EXPECT_TRUE(ope->IsLoaded());
    app::IsOnline = true;
    // Reopened with the amplifier out of mode 6: restored, "0269", closed.
    ope->Unload();
    ASSERT_EQ(control->DropTestMode(-1), S_OK);
    forms::ShowForm("manaope_frm");
    shown = Shown().size();
    Settle(*ope);
    EXPECT_FALSE(ope->IsLoaded());
    EXPECT_EQ(Shown().back(), "0269");
    EXPECT_EQ(Row(3), "0010");
    EXPECT_FALSE(tuning::AnalyzerRunActive);
}

TEST_F(AnalyzerWindowTest, RunWithAWorkFolderThatCannotBeMadeStays) {
    Use();
    macana_frm& w = Open();
    Click(*w.Command1[0]);
    auto* ope = Loaded<manaope_frm>("manaope_frm");
    ASSERT_NE(ope, nullptr);
    Settle(*ope);
    std::ofstream(tempDir / "plain") << "x";
    app::WorkFolder = (tempDir / "plain" / "work").string() + "/";
    Click(*ope->Command1[0]);
    EXPECT_TRUE(ope->IsLoaded());
    EXPECT_TRUE(tuning::AnalyzerRunActive);
    EXPECT_EQ(Loaded<manamsg_frm>("manamsg_frm"), nullptr);
    // A good folder: one quoted date line, whatever was there before.
    app::WorkFolder = logDir.string() + "/";
    std::ofstream(logDir / "manadat.log") << "an earlier run\r\n";
    Click(*ope->Command1[0]);
    EXPECT_FALSE(ope->IsLoaded());
    EXPECT_NE(Loaded<manamsg_frm>("manamsg_frm"), nullptr);
    std::ifstream in(logDir / "manadat.log", std::ios::binary);
    std::stringstream log;
    log << in.rdbuf();
    const std::string text = log.str();
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.front(), '"');
    EXPECT_EQ(text.substr(text.size() - 3), "\"\r\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST_F(AnalyzerWindowTest, EitherCancelLeavesTestModeAndRestores) {
    Use();
    for (int dialog = 0; dialog < 2; ++dialog) {
        SCOPED_TRACE(dialog);
        SetRow(3, "0010");
        macana_frm& w = Open();
        Click(*w.Command1[0]);
        auto* ope = Loaded<manaope_frm>("manaope_frm");
        ASSERT_NE(ope, nullptr);
        Settle(*ope);
        tuning::AnalyzerMeasured = true;
        if (dialog == 0) {
            Click(*ope->Command1[1]);
        } else {
            Click(*ope->Command1[0]);
            auto* msg = Loaded<manamsg_frm>("manamsg_frm");
            ASSERT_NE(msg, nullptr);
            Click(*msg->Command1[1]);
        }
        EXPECT_EQ(forms::FindLoadedForm("manaope_frm"), nullptr);
        EXPECT_EQ(forms::FindLoadedForm("manamsg_frm"), nullptr);
        EXPECT_EQ(Mode(), 0);
        EXPECT_EQ(Row(3), "0010");
        EXPECT_FALSE(tuning::AnalyzerRunActive);
        // Only the caution dialog clears the measured flag.
        EXPECT_EQ(tuning::AnalyzerMeasured, dialog == 0);
        EXPECT_TRUE(w.Command6->Enabled() || (w.Activate(), w.Command6->Enabled()));
        forms::ResetForms();
        for (int i = 0; i < 10; ++i) Answer(1);
    }
}

TEST_F(AnalyzerWindowTest, OpenedOfflineTheSetUpStaysDisabled) {
    Use();
    app::IsOnline = false;
    macana_frm& w = Open();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_FALSE(w.Text1[0]->Enabled());
    EXPECT_EQ(w.Text2->Text(), "----");
    app::IsOnline = true;
    w.Activate();
    EXPECT_FALSE(w.Command1[0]->Enabled());
}

TEST_F(AnalyzerWindowTest, ATableWithoutTheAnalyzersCommandsIsALoadFailure) {
    Use();
    const std::filesystem::path table = dataDir / app::ModelCommonFile;
    std::ifstream in(table, std::ios::binary);
    std::stringstream text;
    in >> text.rdbuf();
    in.close();
    std::string kept;
    for (const std::string& line : text::Split(text.str(), "\n"))
        if (line.rfind("49", 0) != 0 && !line.empty()) kept += line + "\n";
    std::ofstream(table, std::ios::binary) << kept;
    auto* w = dynamic_cast<macana_frm*>(forms::ShowForm("macana_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->IsLoaded());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(AnalyzerWindowTest, EntriesAreCheckedAsTheyAreLeft) {
    Use();
    macana_frm& w = Open();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    const std::size_t shown = Shown().size();
    w.Text1[0]->SetText("101");
    w.Text1[0]->SetFocus();
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_EQ(w.Text1[0]->SelLength(), 3);
    // Start refuses it too, and sends nothing.
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_TRUE(Calls({"MachineAnalyzer_", "Parameter_"}).empty());
    // The vertical axis asks first; Cancel sends nothing.
    w.Text1[0]->SetText("100");
    QTest::mouseClick(w.Option1[1]->Widget(), Qt::LeftButton);
    w.Option1[1]->SetValue(true);
    ui.Clear();
    Answer(2);
    Click(*w.Command1[0]);
    EXPECT_EQ(Shown().back(), "0068");
    EXPECT_TRUE(Calls({"MachineAnalyzer_", "Parameter_"}).empty());
    // A refused entry left for the End button: no check, the window closes.
    w.Text1[1]->SetText("1001");
    w.Text1[1]->SetFocus();
    const std::size_t before = Shown().size();
    Click(*w.Command6);
    EXPECT_EQ(Shown().size(), before);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(AnalyzerWindowTest, MarkerBoxesTakeHertzWithinTheAxis) {
    Use();
    macana_frm& w = Open();
    struct Case {
        const char* text;
        bool refused;
    };
    for (const Case& c : {Case{"0", false}, Case{"4500", false}, Case{"4501", true}, Case{"12a", true}}) {
        SCOPED_TRACE(c.text);
        const std::size_t shown = Shown().size();
        tuning::MarkerFreq1 = -1;
        w.Text4->SetText(c.text);
        w.Text4->SetFocus();
        QTest::keyClick(w.Text4->Widget(), Qt::Key_Return);
        if (c.refused) {
            EXPECT_EQ(Shown().back(), "0014");
            EXPECT_EQ(tuning::MarkerFreq1, -1);
        } else {
            EXPECT_EQ(Shown().size(), shown);
            EXPECT_NEAR(tuning::MarkerFreq1, std::stod(c.text) * 6.283185308, 1e-9);
        }
    }
    // "---" is no entry: no check.
    const std::size_t shown = Shown().size();
    w.Text3->SetText("---");
    w.Text3->SetFocus();
    QTest::keyClick(w.Text3->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown().size(), shown);
}

TEST_F(AnalyzerWindowTest, TheGraphsShowAThreeSlotOverlayWithItsMarkers) {
    Use();
    macana_frm& w = Open();
    using namespace tuning;
    AnalyzerMeasured = true;
    OverlayMode = 1;
    OverlaySlot = 3;
    for (int s = 0; s < 3; ++s) {
        auto& series = OverlayStore[static_cast<std::size_t>(s)].series;
        for (auto& v : series) {
            v[0] = 1;
            v[1] = 500;
        }
        for (int k = 0; k < 500; ++k) {
            const double hz = 0.1 * std::pow(45000.0, k / 499.0);
            series[0][static_cast<std::size_t>(k + 2)] = 20 - 20 * s - 10 * std::log10(hz);
            series[1][static_cast<std::size_t>(k + 2)] = -0.5 * k + 30 * s;
            series[2][static_cast<std::size_t>(k + 2)] = hz * kTwoPi;
        }
    }
    // A marker typed into its box and taken with Enter redraws both graphs.
    MarkerFreq2 = 20 * kTwoPi;
    w.Text4->SetText("300");
    w.Text4->SetFocus();
    QTest::keyClick(w.Text4->Widget(), Qt::Key_Return);
    EXPECT_EQ(w.Text4->Text(), "300.00");
    EXPECT_EQ(w.Text3->Text(), "20.00");
    EXPECT_EQ(w.Label7[2]->Caption(), "-45") << "slot 3's gain at 300 Hz";
    // The decade label of 1000 Hz is centred on its line.
    const double x1000 = w.Picture1->ScaleWidth() * std::log(10000.0) / std::log(45000.0);
    EXPECT_NEAR(w.Label3[4]->Left() + w.Label3[4]->Width() / 2.0, w.Picture1->Left() + x1000, 8);
    // Each slot in its colour on the grey background.
    const QImage gain = w.Picture1->Image();
    std::set<QRgb> colours;
    for (int y = 0; y < gain.height(); ++y)
        for (int x = 0; x < gain.width(); ++x) colours.insert(gain.pixel(x, y) & 0xFFFFFF);
    for (int c : {15, 14, 13, 12}) {
        const forms::VbColor v = vb::QBColor(c);
        EXPECT_TRUE(
            colours.count(static_cast<QRgb>(qRgb(forms::RedOf(v), forms::GreenOf(v), forms::BlueOf(v)) & 0xFFFFFF)))
            << "palette colour " << c;
    }
    EXPECT_EQ(gain.pixel(1, 1) & 0xFFFFFF, 0x808080u);
    // Kept as a picture of both graphs.
    const QImage phase = w.Picture2->Image();
    QImage both(gain.width(), gain.height() + phase.height() + 4, QImage::Format_RGB32);
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawImage(0, 0, gain);
    painter.drawImage(0, gain.height() + 4, phase);
    painter.end();
    const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(both.save(QString::fromStdString((dir / "analyzer_overlay.png").string())));
}

// Each marker's legend stands in the row of its own frequency box and shows the colour its line
// is drawn in, as the picture and the window show them (the resonance's legend once sat on the
// anti-resonance line's yellow, in the other row).
TEST_F(AnalyzerWindowTest, EachMarkerLegendTakesItsLinesColourBesideItsOwnValue) {
    Use();
    macana_frm& w = Open();
    using namespace tuning;
    AnalyzerMeasured = true;
    auto& series = OverlayStore[0].series;
    for (auto& v : series) {
        v[0] = 1;
        v[1] = 500;
    }
    for (int k = 0; k < 500; ++k) {
        const double hz = 0.1 * std::pow(45000.0, k / 499.0);
        series[0][static_cast<std::size_t>(k + 2)] = -40;  // well below both legends' rows
        series[1][static_cast<std::size_t>(k + 2)] = -170;
        series[2][static_cast<std::size_t>(k + 2)] = hz * kTwoPi;
    }
    MarkerFreq2 = 20 * kTwoPi;  // the anti-resonance; the resonance typed in and taken with Enter
    w.Text4->SetText("300");
    w.Text4->SetFocus();
    QTest::keyClick(w.Text4->Widget(), Qt::Key_Return);
    ASSERT_EQ(w.Text4->Text(), "300.00");
    ASSERT_EQ(w.Text3->Text(), "20.00");

    // The marker lines: the columns of the gain graph that one colour fills from top to bottom.
    const QImage gain = w.Picture1->Image();
    std::vector<std::pair<int, QRgb>> lines;
    for (int x = 0; x < gain.width(); ++x) {
        const QRgb c = gain.pixel(x, 0) & 0xFFFFFF;
        int same = 0;
        for (int y = 0; y < gain.height(); ++y) same += (gain.pixel(x, y) & 0xFFFFFF) == c;
        if (same == gain.height() && c != 0x808080u && (lines.empty() || lines.back().second != c))
            lines.emplace_back(x, c);
    }
    ASSERT_EQ(lines.size(), 2u);
    // The frequency axis runs from 0.1 Hz to 4.5 kHz on a logarithmic scale.
    auto lineColourAt = [&](double hz) {
        const double x = gain.width() * std::log(10 * hz) / std::log(45000.0);
        return std::abs(lines[0].first - x) < std::abs(lines[1].first - x) ? lines[0].second : lines[1].second;
    };
    const QImage window = w.Widget()->grab().toImage();
    // The label left of a frequency box in its row, and the colour it is painted in.
    auto legendBeside = [&](forms::TextBox& box) -> std::pair<std::string, QRgb> {
        const QRect b(box.Widget()->mapTo(w.Widget(), QPoint(0, 0)), box.Widget()->size());
        for (forms::Control* c : w.Controls()) {
            auto* l = dynamic_cast<forms::Label*>(c);
            if (!l || !l->Widget()->isVisible()) continue;
            const QRect r(l->Widget()->mapTo(w.Widget(), QPoint(0, 0)), l->Widget()->size());
            if (r.right() < b.left() && r.right() > b.left() - 120 && std::abs(r.center().y() - b.center().y()) < 6) {
                // The label's colour: the one most of its pixels show (the caption covers few).
                std::map<QRgb, int> count;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) ++count[window.pixel(x, y) & 0xFFFFFF];
                const auto most = std::max_element(count.begin(), count.end(),
                                                   [](const auto& a, const auto& b) { return a.second < b.second; });
                return {l->Caption(), most->first};
            }
        }
        return {};
    };
    const auto resonance = legendBeside(*w.Text4);
    const auto antiResonance = legendBeside(*w.Text3);
    EXPECT_EQ(resonance.first, "Resonance");
    EXPECT_EQ(antiResonance.first, "Anti-resonance");
    EXPECT_EQ(resonance.second, lineColourAt(300));
    EXPECT_EQ(antiResonance.second, lineColourAt(20));
    EXPECT_NE(resonance.second, antiResonance.second);
    // Each legend's text reads on its swatch.
    for (forms::Label* legend : {w.Label7[0].get(), w.Label6[0].get()})
        EXPECT_GE(test::PerceivedContrast(forms::ToQColor(legend->ForeColor()), forms::ToQColor(legend->BackColor())),
                  60)
            << legend->Caption();
}

// Every caption of the window's table at its least size: the marker panel's titles and units, the
// overlay's lamp, the title of its colour order and each slot's colour name on that colour, the
// pictures of the Loop and Cursor buttons.
TEST_F(AnalyzerWindowTest, EveryCaptionAndPictureIsThereAtTheLeastSize) {
    Use();
    macana_frm& w = Open();
    w.Move(0, 0, 1000, 1000);
    QApplication::processEvents();
    EXPECT_EQ(w.Width(), kLeastWidth);
    EXPECT_EQ(w.Height(), kLeastHeight);
    const std::vector<std::string> titles = {w.Label5[0]->Caption(), w.Label5[1]->Caption(), w.Label5[2]->Caption(),
                                             w.Label5[3]->Caption()};
    EXPECT_EQ(titles, (std::vector<std::string>{"Frequency", "Gain", "Phase", "Marker"}));
    for (std::size_t i = 4; i < 8; ++i) EXPECT_EQ(w.Label6[i]->Caption(), i % 2 == 0 ? "dB" : "deg");
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
    // The Loop and Cursor buttons carry their pictures.
    for (forms::CommandButton* b : {w.Command11.get(), w.Command12.get()}) {
        auto* button = qobject_cast<QAbstractButton*>(b->Widget());
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().isNull()) << b->QualifiedName();
    }
    // The overlay switched on: its lamp lit, the colour order shown, each slot named on its colour.
    ASSERT_FALSE(w.Label29->Visible());
    Click(*w.Command9);
    EXPECT_TRUE(w.Label29->Visible());
    EXPECT_EQ(w.Label29->Caption(), "Colour order");
    const QImage lamp = w.Picture10->Widget()->grab().toImage();
    const QImage on = QImage(QString::fromStdString(app::DataFolder + "ON.bmp"));
    ASSERT_FALSE(on.isNull());
    EXPECT_EQ(lamp.pixelColor(8, 8), on.pixelColor(8, 8));
    const char* const names[] = {"white", "yellow", "purple", "cyan", "red", "green", "blue"};
    for (std::size_t i = 1; i <= 7; ++i) {
        forms::Label& name = *w.Label32[i];
        EXPECT_TRUE(name.Widget()->isVisible());
        EXPECT_EQ(name.Caption(), names[i - 1]);
        EXPECT_EQ(name.BackColor(), vb::QBColor(tuning::OverlayColors[i - 1]));
        EXPECT_GE(test::PerceivedContrast(forms::ToQColor(name.ForeColor()), forms::ToQColor(name.BackColor())), 60)
            << names[i - 1];
    }
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
    // Kept as a picture of the window at its least size with the marker panel in front.
    w.SSTab2->SetTab(0);
    const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(w.Widget()->grab().save(QString::fromStdString((dir / "analyzer_least_size.png").string())));
    Click(*w.Command9);
    EXPECT_FALSE(w.Label29->Visible());
}

TEST_F(AnalyzerWindowTest, FileSaveAsPictureWritesAJpegOfTheWindow) {
    Use();
    Open();
    const app::WindowFileOperations* files = app::FindWindowFileOperations(9);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->saveJpeg);
    const std::string path = (tempDir / "analyzer.jpg").string();
    files->saveJpeg(path);
    std::ifstream in(path, std::ios::binary);
    char head[3] = {};
    in.read(head, 3);
    EXPECT_EQ(static_cast<unsigned char>(head[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(head[1]), 0xD8);
}

TEST_F(AnalyzerWindowTest, TheButtonsAroundTheResult) {
    Use();
    macana_frm& w = Open();
    // Redisplay without a result.
    Click(*w.Command8);
    EXPECT_EQ(Shown().back(), "0113");
    // The parameter list reads the parameters stored with a measurement first.
    Click(*w.Command10);
    EXPECT_EQ(Shown().back(), "0268");
    EXPECT_FALSE(tuning::AnalyzerParamText[9].empty());  // the speed loop gain
    // The list opened and took the values.
    auto* list = Loaded<macanapr_frm>("macanapr_frm");
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(ParamListFromAnalyzer);
    EXPECT_EQ(list->Text1[0]->Text(), text::Trim(tuning::AnalyzerParamText[9]));
    EXPECT_FALSE(tuning::AnalyzerParamText[1].empty());  // the first notch
    // The gain search is the Advanced menu's item.
    struct Recording : app::MainShell {
        std::vector<std::pair<int, int>> commands;
        void RunMenuCommand(int column, int row) override { commands.emplace_back(column, row); }
    } shell;
    app::SetShell(&shell);
    Click(*w.Command2[1]);
    app::SetShell(nullptr);
    EXPECT_EQ(shell.commands, (std::vector<std::pair<int, int>>{{8, 1}}));
    // The clipboard picture (its button is enabled once a result is drawn): two pixels wider than
    // the client area, the buttons back afterwards.
    EXPECT_FALSE(w.Command15->Enabled());
    tuning::AnalyzerMeasured = true;
    w.DrawResult();
    ASSERT_TRUE(w.Command15->Enabled());
    Click(*w.Command15);
    const QImage image = QApplication::clipboard()->image();
    EXPECT_EQ(image.width(), forms::TwipsToPixels(w.ScaleWidth()) + 2);
    EXPECT_TRUE(w.Command15->Visible());
    EXPECT_TRUE(w.Command1[0]->Visible());
}

TEST_F(AnalyzerWindowTest, AFileDroppedOnAGraphIsCheckedBeforeAnythingOpensIt) {
    Use();
    macana_frm& w = Open();
    std::filesystem::create_directories(tempDir / "folder.hgf");
    std::ofstream(tempDir / "x.gpf") << "x";
    std::ofstream(tempDir / "busy.hgf") << "x";
    const std::string pipe = (tempDir / "pipe.hgf").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string longPath = (tempDir / (std::string(260, 'a') + ".hgf")).string();
    struct Case {
        std::string path;
        bool busy;
        const char* message;
    };
    const Case cases[] = {
        {(tempDir / "x.gpf").string(), false, "0362"},
        {(tempDir / "folder.hgf").string(), false, "0387"},
        {longPath, false, "0373"},
        {(tempDir / "busy.hgf").string(), true, "0386"},
        {pipe, false, "0131"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.busy) forms::FormInstance("manadat_frm")->Load();
        const std::size_t shown = Shown().size();
        w.Picture2->OLEDragDrop({c.path, (tempDir / "x.gpf").string()});
        ASSERT_EQ(Shown().size(), shown + 1);
        EXPECT_EQ(Shown().back(), c.message);
        if (c.busy) forms::FindLoadedForm("manadat_frm")->Unload();
    }
    EXPECT_TRUE(w.Picture1->DropEnabled());
    EXPECT_TRUE(w.Picture2->DropEnabled());
}

TEST_F(AnalyzerWindowTest, ActivationSwitchesTheMainMenuEntriesOffAndTheUnloadBackOn) {
    Use();
    struct Recording : app::MainShell {
        std::set<int> disabled{6};
        std::vector<std::pair<int, int>> calls;
        void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) override {
            calls.emplace_back(code, flag);
            previous = flag == 0 && !disabled.count(code) ? -1 : 0;
            if (flag == 0)
                disabled.insert(code);
            else
                disabled.erase(code);
        }
    } shell;
    app::SetShell(&shell);
    macana_frm& w = Open();
    EXPECT_EQ(w.MenuChanged5, -1);
    EXPECT_EQ(w.MenuChanged6, 0);
    w.Unload();
    app::SetShell(nullptr);
    // Entry 6 was off before the window: it stays off.
    EXPECT_EQ(shell.disabled, std::set<int>{6});
}

TEST_F(AnalyzerWindowTest, TheCommentHoldsFiftyBytesOfTheInstallationsCodePage) {
    Use();
    text::SetCurrentCodePage(text::CodePage::Cp932);
    macana_frm& w = Open();
    w.Text5->SetFocus();
    // Typed as the input method hands them over: key events carrying the character.
    auto type = [&](QChar c) {
        QTest::sendKeyEvent(QTest::Click, w.Text5->Widget(), Qt::Key_unknown, QString(c), Qt::NoModifier);
    };
    for (int i = 0; i < 25; ++i) type(QChar(0x3042));  // 25 double-byte characters
    EXPECT_EQ(text::Len(w.Text5->Text()), 25);
    type(QChar(0x3044));
    EXPECT_EQ(w.Text5->Text(), QString(25, QChar(0x3042)).toStdString());
    EXPECT_EQ(w.Text5->SelStart(), 25);
    text::ResetCodePageState();
}

TEST_F(AnalyzerWindowTest, ControlMetaKShowsTheModelsCurvesAndTheMeasuredOnesAgain) {
    Use();
    macana_frm& w = Open();
    kinemath::test::Reset();
    using namespace tuning;
    // A result with an identified first-order model (a pole at 0.9, unit gain at low frequency).
    AnalyzerMeasured = true;
    AnalyzerGraphReady = true;
    MeasuredSignalCode = 3;
    std::vector<double> hz;
    for (int k = 0; k < 500; ++k) hz.push_back(0.1 * std::pow(45000.0, k / 499.0) * kTwoPi);
    AnalyzerFreq = kinemath::Vector(hz);
    AnalyzerGain = kinemath::Vector(std::vector<double>(500, -20.0));
    AnalyzerPhase = kinemath::Vector(std::vector<double>(500, -90.0));
    const std::vector<double> a = kinemath::Matrix(1, 1, std::vector<double>{0.9});
    const std::vector<double> b = kinemath::Matrix(1, 1, std::vector<double>{0.1});
    const std::vector<double> c = kinemath::Matrix(1, 1, std::vector<double>{1.0});
    const std::vector<double> d = kinemath::Matrix(1, 1, std::vector<double>{0.0});
    std::copy(a.begin(), a.end(), AnalyzerModel.A.begin());
    std::copy(b.begin(), b.end(), AnalyzerModel.B.begin());
    std::copy(c.begin(), c.end(), AnalyzerModel.C.begin());
    std::copy(d.begin(), d.end(), AnalyzerModel.D.begin());
    OverlayStore[0].series = {AnalyzerGain, AnalyzerPhase, AnalyzerFreq};
    SaveModelCurves();
    ModelCurvesStale = true;
    SaveMeasuredCurves();
    w.Text3->SetEnabled(true);
    const std::vector<double> measured = AnalyzerGain;
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w.Label11->Visible());
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::ss_dbode), 1);
    EXPECT_NEAR(AnalyzerGain[2], 0, 0.01) << "the model's unit gain at 0.1 Hz";
    EXPECT_EQ(OverlayStore[0].series[0], AnalyzerGain);
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(w.Label11->Visible());
    EXPECT_EQ(AnalyzerGain, measured);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::ss_dbode), 1);
    // An external signal measured: the key does nothing.
    MeasuredSignalCode = 5;
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_K, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_FALSE(w.Label11->Visible());
}

TEST_F(AnalyzerWindowTest, ControlMetaPShowsTheSignalTab) {
    Use();
    macana_frm& w = Open();
    EXPECT_FALSE(w.SSTab1->TabVisible(2));
    EXPECT_FALSE(w.Option2[0]->Visible());
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_P, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w.SSTab1->TabVisible(2));
    EXPECT_EQ(w.SSTab1->Tab(), 2);
    EXPECT_TRUE(w.Option2[0]->Visible());
    EXPECT_TRUE(w.Option2[5]->Visible());
    EXPECT_FALSE(w.Option2[3]->Visible());  // the machine-end speed: sub-kind 1 only
    EXPECT_FALSE(w.Text2->Visible());
    // The machine-end speed feedback chosen: CH2 code 9 goes to the amplifier.
    w.Option2[3]->SetValue(true);
    EXPECT_EQ(w.Ch2Code(), 9);
}

TEST_F(AnalyzerWindowTest, ACancelWhoseModeSwitchIsRefusedRestoresNothing) {
    Use();
    SetRow(3, "0010");
    macana_frm& w = Open();
    Click(*w.Command1[0]);
    auto* ope = Loaded<manaope_frm>("manaope_frm");
    ASSERT_NE(ope, nullptr);
    Settle(*ope);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ASSERT_EQ(control->FailCommand(u"TestRun_SelectRunMode", E_FAIL, 0, 1), S_OK);
    Click(*ope->Command1[1]);
    EXPECT_FALSE(ope->IsLoaded());
    EXPECT_FALSE(tuning::AnalyzerRunActive);
    EXPECT_TRUE(Calls({"TestRun_GetCurrentMode", "Parameter_Write2"}).empty());
    EXPECT_EQ(Row(3), "0000");  // not written back: the amplifier is still in the analyzer's mode
    EXPECT_EQ(Mode(), 6);
}

// A file dropped on a graph through the picture's own drop events.
void DropOn(forms::PictureBox& picture, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture.Widget(), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(picture.Widget(), &drop);
}

// A measurement saved with File > Save opens again, in either locale, by File > Open and by a
// drop on the graphs: the same curves, markers and set-up; a damaged file leaves it shown.
TEST_F(AnalyzerWindowTest, AMeasurementSavedWithFileSaveOpensAgainAsItWas) {
    UseTestMachine();
    Use();
    macana_frm& w = Open();
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    RunUntilClosed(*run);
    ASSERT_TRUE(tuning::AnalyzerMeasured);
    const app::WindowFileOperations* files = app::FindWindowFileOperations(9);
    ASSERT_NE(files, nullptr);
    ASSERT_TRUE(files->save && files->open);
    w.Text5->SetText("Line 3");
    const std::vector<double> gain = tuning::AnalyzerGain, freq = tuning::AnalyzerFreq;
    // An overlay slot's curves drawn on their own (what a slot button does) are not the result:
    // the save writes the current one.
    tuning::OverlayMode = 1;
    tuning::OverlaySlot = 2;
    auto& other = tuning::OverlayStore[0].series;
    other[0] = gain;
    other[2] = freq;
    for (std::size_t k = 2; k < other[0].size(); ++k) other[0][k] -= 10;
    tuning::OverlaySelected = tuning::OverlayHighlight = 1;
    w.DrawResult();
    tuning::OverlaySelected = 0;
    tuning::OverlayMode = 0;
    const std::string path = (tempDir / "measured.hgf").string();
    app::SelectedFilePath = path;
    files->save();
    ASSERT_TRUE(std::filesystem::exists(path));
    const std::string marker1 = w.Text4->Text(), marker2 = w.Text3->Text();
    w.Unload();

    for (const std::string symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        ui.Clear();
        for (int i = 0; i < 10; ++i) Answer(1);
        macana_frm& again = Open();
        EXPECT_FALSE(again.Text3->Enabled());
        if (symbol == ".") {
            app::SelectedFilePath = path;
            EXPECT_EQ(files->open(), 1);
        } else {
            DropOn(*again.Picture1, path);
        }
        EXPECT_EQ(again.Label2[0]->Caption(), path);
        for (std::size_t k = 0; k < gain.size(); ++k) {
            ASSERT_NEAR(tuning::AnalyzerGain[k], gain[k], std::fabs(gain[k]) * 1e-9) << k;
            ASSERT_NEAR(tuning::AnalyzerFreq[k], freq[k], std::fabs(freq[k]) * 1e-9) << k;
        }
        EXPECT_TRUE(tuning::AnalyzerFileLoaded);
        EXPECT_FALSE(tuning::AnalyzerMeasured);
        EXPECT_TRUE(tuning::AnalyzerGraphReady);
        EXPECT_TRUE(again.Text3->Enabled());
        EXPECT_TRUE(again.Text4->Enabled());
        EXPECT_EQ(again.Text4->Text(), text::ToLocaleDecimalText(marker1));
        EXPECT_EQ(again.Text3->Text(), text::ToLocaleDecimalText(marker2));
        EXPECT_EQ(again.Text5->Text(), "Line 3");
        EXPECT_EQ(again.Text1[0]->Text(), "50");
        EXPECT_TRUE(again.Option2[0]->Value());
        EXPECT_FALSE(again.Label11->Visible());
        EXPECT_FALSE(again.Label33->Visible());

        // A damaged file: refused, the result shown stays.
        std::string bytes;
        {
            std::ifstream in(path, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        bytes.replace(7 * 76 + 0, 14, "9.999000000E+3");
        const std::string damaged = (tempDir / "damaged.hgf").string();
        std::ofstream(damaged, std::ios::binary) << bytes;
        ui.Clear();
        for (int i = 0; i < 10; ++i) Answer(1);
        DropOn(*again.Picture2, damaged);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(again.Label2[0]->Caption(), path);
        EXPECT_NEAR(tuning::AnalyzerGain[10], gain[10], std::fabs(gain[10]) * 1e-9);
        again.Unload();
        text::ResetDecimalSymbolState();
    }
}

// An older file of 58-byte records: shown on the shorter axis with its label, which overlaps
// nothing and shows whole; the robust tuning's reader reaches the window only while it is loaded.
TEST_F(AnalyzerWindowTest, AnOlderFileIsMarkedAndTheRobustReaderNeverOpensTheWindow) {
    Use();
    std::string file;
    auto record = [&file](std::initializer_list<std::pair<int, const char*>> fields) {
        std::string r(56, ' ');
        for (const auto& [at, t] : fields) r.replace(static_cast<std::size_t>(at - 1), std::strlen(t), t);
        file += r + "\r\n";
    };
    record({{1, "41424344"}, {45, "0.0005"}});
    record({{1, "1000"}, {13, "2000"}});
    record({{1, "MT-PC05"}});
    for (int r = 4; r <= 141; ++r) record({});
    for (int r = 142; r <= 959; ++r) {
        const int k = r < 444 ? r - 142 : r < 702 ? r - 444 : r - 702;
        const std::string v = k == 0 ? "1" : k == 1 ? (r < 444 ? "300" : "256") : std::to_string(k);
        record({{1, v.c_str()}, {20, v.c_str()}, {39, v.c_str()}});
    }
    record({{1, "#001"}, {13, "060"}, {24, "0100"}, {37, "0"}, {47, "1"}});
    const std::string path = (tempDir / "older.hgf").string();
    std::ofstream(path, std::ios::binary) << file;

    // Not loaded: the robust reader reads the file and creates no window.
    tuning::OverlayMode = 0;
    app::SelectedFilePath = path;
    tuning::LoadHgfForRobust();
    EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);
    EXPECT_EQ(tuning::AnalyzerGain[1], 300);

    macana_frm& w = Open();
    w.Label33->SetVisible(false);
    app::SelectedFilePath = path;
    tuning::LoadHgfForRobust();
    EXPECT_TRUE(w.Label33->Visible());
    EXPECT_EQ(w.Text1[0]->Text(), "60");
    EXPECT_EQ(w.Text1[1]->Text(), "100");
    EXPECT_EQ(w.Text5->Text(), "ABCD");
    EXPECT_EQ(tuning::BodeFreqMax, 2000);
    // The label as a person sees it.
    auto* label = qobject_cast<QLabel*>(w.Label33->Widget());
    ASSERT_NE(label, nullptr);
    const QFontMetrics fm(label->font());
    EXPECT_LE(fm.horizontalAdvance(label->text()), label->contentsRect().width());
    for (forms::Control* c : w.Controls()) {
        if (c == w.Label33.get() || !c->Widget() || !c->Widget()->isVisibleTo(w.Window())) continue;
        if (c->Widget()->parentWidget() != label->parentWidget()) continue;
        EXPECT_FALSE(c->Widget()->geometry().intersects(label->geometry())) << c->QualifiedName();
    }
}

// --- The scales, the cursor and the layout of the gain/phase graphs, on a measured result ---

class AnalyzerGraphControlsTest : public AnalyzerWindowTest {
protected:
    // The window with a measurement of the test machine on display.
    macana_frm& Measured() {
        UseTestMachine();
        Use();
        macana_frm& w = Open();
        manadat_frm* run = StartMeasurement(w);
        EXPECT_NE(run, nullptr);
        if (run) RunUntilClosed(*run);
        QApplication::setActiveWindow(w.Widget()->window());
        EXPECT_TRUE(tuning::AnalyzerMeasured);
        return w;
    }
    static std::vector<std::string> Captions(const std::array<std::unique_ptr<forms::Label>, 7>& labels) {
        std::vector<std::string> out;
        for (const auto& l : labels) out.push_back(l->Caption());
        return out;
    }
    // Replaces the text of a division box as a person does: select all, type.
    static void Type(forms::ComboBox& box, const char* text) {
        QWidget* edit = static_cast<QComboBox*>(box.Widget())->lineEdit();
        box.SetFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, text);
    }
    // Drags cursor bar k by dx pixels with the left button.
    static void Drag(forms::PictureBox& bar, int dx) {
        QWidget* w = bar.Widget();
        const QPoint at(0, 10);
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QMouseEvent move(QEvent::MouseMove, QPointF(at + QPoint(dx, 0)), w->mapToGlobal(QPointF(at + QPoint(dx, 0))),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at + QPoint(dx, 0));
    }
    // A click as the window system delivers it: to the top-level window under the pointer, so
    // that the control losing the focus validates first.
    static void ClickThroughTheWindow(forms::Control& control) {
        QWidget* w = control.Widget();
        QWidget* top = w->window();
        ASSERT_NE(top->windowHandle(), nullptr);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, w->mapTo(top, w->rect().center()));
        QApplication::processEvents();
    }
    static int Zero(double h, int c3, int d) { return static_cast<int>(std::nearbyint(h / 2 + c3 * h / (6.0 * d))); }
};

using Captions7 = std::vector<std::string>;

TEST_F(AnalyzerGraphControlsTest, TheScalesShiftTakeATypedDivisionAndFitTheMeasuredData) {
    macana_frm& w = Measured();
    const double h1 = w.Picture1->Height();
    EXPECT_EQ(Captions(w.Label15), (Captions7{"80", "60", "40", "20", "0", "-20", "-40"}));
    EXPECT_EQ(Captions(w.Label16), (Captions7{"180", "90", "0", "-90", "-180", "-270", "-360"}));
    EXPECT_EQ(w.Combo1->Text(), "20");
    EXPECT_EQ(w.Combo2->Text(), "90");
    // The button below the gain graph shows higher values, the one above lower ones again.
    const int zero = tuning::GainZeroY;
    Click(*w.Command3[1]);
    EXPECT_EQ(Captions(w.Label15), (Captions7{"100", "80", "60", "40", "20", "0", "-20"}));
    EXPECT_EQ(tuning::GainZeroY, zero + static_cast<int>(std::nearbyint(h1 / 6)));
    Click(*w.Command3[0]);
    EXPECT_EQ(Captions(w.Label15), (Captions7{"80", "60", "40", "20", "0", "-20", "-40"}));
    // A typed 10 per division respaces the captions around caption 3.
    Type(*w.Combo1, "10");
    EXPECT_EQ(Captions(w.Label15), (Captions7{"50", "40", "30", "20", "10", "0", "-10"}));
    EXPECT_EQ(tuning::GainPerDiv, 10);
    EXPECT_EQ(tuning::GainZeroY, Zero(h1, 20, 10));
    // A choice from the list is taken the same way.
    w.Combo2->SetListIndex(1);  // "120"
    EXPECT_EQ(Captions(w.Label16), (Captions7{"270", "150", "30", "-90", "-210", "-330", "-450"}));
    // Optimise: a division from the range the curves drew, the bottom line a multiple of it
    // below the smallest value, and the box showing it.
    Click(*w.Command5);
    for (int graph = 1; graph <= 2; ++graph) {
        SCOPED_TRACE(graph);
        double smallest = 0, largest = 0;
        tuning::DrawnExtremes(tuning::BodeWindow::Analyzer, graph, smallest, largest);
        const int s = tuning::FittedDivision(graph, static_cast<int>(std::nearbyint(largest - smallest)));
        const auto& captions = graph == 1 ? w.Label15 : w.Label16;
        const int bottom = std::stoi(captions[6]->Caption());
        EXPECT_EQ((graph == 1 ? w.Combo1 : w.Combo2)->Text(), std::to_string(s));
        EXPECT_EQ(bottom % s, 0);
        EXPECT_LT(bottom, smallest);
        EXPECT_GE(bottom + s, smallest);
        EXPECT_EQ(std::stoi(captions[0]->Caption()), bottom + 6 * s);
        const double h = (graph == 1 ? w.Picture1 : w.Picture2)->Height();
        EXPECT_EQ(graph == 1 ? tuning::GainZeroY : tuning::PhaseZeroY,
                  static_cast<int>(std::nearbyint(h + (static_cast<double>(bottom) / s) * h / 6)));
    }
    // The measured gain now lies inside the gain graph: its curve colour on many rows.
    const QImage gain = w.Picture1->Image();
    const forms::VbColor curve = vb::QBColor(15);
    std::set<int> rows;
    for (int y = 0; y < gain.height(); ++y)
        for (int x = 0; x < gain.width(); ++x)
            if ((gain.pixel(x, y) & 0xFFFFFF) ==
                (qRgb(forms::RedOf(curve), forms::GreenOf(curve), forms::BlueOf(curve)) & 0xFFFFFFu))
                rows.insert(y);
    EXPECT_GT(rows.size(), static_cast<std::size_t>(gain.height() / 3));
}

TEST_F(AnalyzerGraphControlsTest, AMeasurementIsShownOnTheScalesTheEngineerSet) {
    UseTestMachine();
    Use();
    macana_frm& w = Open();
    Type(*w.Combo1, "10");
    Click(*w.Command4[1]);
    EXPECT_EQ(Captions(w.Label15), (Captions7{"80", "60", "40", "20", "0", "-20", "-40"})) << "nothing to scale yet";
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    RunUntilClosed(*run);
    ASSERT_TRUE(tuning::AnalyzerMeasured);
    // The typed division is taken now that there is a result, and the zero line follows it.
    Type(*w.Combo1, "10");
    EXPECT_EQ(Captions(w.Label15), (Captions7{"50", "40", "30", "20", "10", "0", "-10"}));
    const int zero = tuning::GainZeroY;
    EXPECT_EQ(zero, Zero(w.Picture1->Height(), 20, 10));
    // A second measurement keeps the scale.
    run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    RunUntilClosed(*run);
    EXPECT_EQ(Captions(w.Label15), (Captions7{"50", "40", "30", "20", "10", "0", "-10"}));
    EXPECT_EQ(tuning::GainZeroY, zero);
}

TEST_F(AnalyzerGraphControlsTest, ARefusedDivisionTextIsReportedAndKeepsTheFocus) {
    macana_frm& w = Measured();
    const Captions7 before = Captions(w.Label15);
    // A number of more than three digits is cut to three (and taken); letters stay as typed.
    Type(*w.Combo1, "1234");
    EXPECT_EQ(w.Combo1->Text(), "123");
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_EQ(w.Label15[3]->Caption(), before[3]);
    EXPECT_EQ(w.Label15[2]->Caption(), std::to_string(std::stoi(before[3]) + 123));
    Type(*w.Combo2, "12a");
    EXPECT_EQ(w.Combo2->Text(), "12a");
    EXPECT_EQ(Shown().back(), "0014");
    const std::size_t shown = Shown().size();
    // Leaving the box with a click on a button is refused: the click is dropped.
    const Captions7 gain = Captions(w.Label15);
    ClickThroughTheWindow(*w.Command3[1]);
    EXPECT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_EQ(Captions(w.Label15), gain);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == w.Combo2->Widget() || w.Combo2->Widget()->isAncestorOf(focus)) << "the box keeps the focus";
    // The loop windows are not opened while a box is refused.
    w.Command11->SetEnabled(true);
    Click(*w.Command11);
    EXPECT_NE(Shown().back(), "0262");
    // An empty box is refused too.
    Type(*w.Combo2, "90");
    w.Combo2->SetText("");
    EXPECT_EQ(Shown().back(), "0014");
}

TEST_F(AnalyzerGraphControlsTest, TheCursorReadsThePointUnderItWhereverItIsDragged) {
    macana_frm& w = Measured();
    EXPECT_EQ(w.SSTab2->Tab(), 0);
    EXPECT_FALSE(w.Picture5[0]->Visible());
    Click(*w.Command12);
    EXPECT_EQ(w.SSTab2->Tab(), 1);
    EXPECT_EQ(w.CursorShown, 1);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(w.Picture5[static_cast<std::size_t>(k)]->Visible());
        EXPECT_EQ(w.Picture5[static_cast<std::size_t>(k)]->Height(), (k == 0 ? w.Picture1 : w.Picture2)->Height());
    }
    // The read-out of the point under the cursor: two decimals, floored.
    const double top = tuning::AnalyzerFreq[501] / kTwoPi;
    ASSERT_NEAR(top, 4500, 1);
    auto expectReadOut = [&](const char* where) {
        SCOPED_TRACE(where);
        const int left = w.Picture5[0]->Left();
        const std::size_t j = 2 + static_cast<std::size_t>(std::floor(left * 499.0 / tuning::BodePicWidth));
        ASSERT_LE(j, 501u);
        auto two = [](double v) { return vb::CStr(std::floor(v * 100) / 100); };
        EXPECT_EQ(w.Label30[0]->Caption(), two(tuning::AnalyzerFreq[j] / kTwoPi));
        EXPECT_EQ(w.Label30[1]->Caption(), two(tuning::AnalyzerGain[j]));
        EXPECT_EQ(w.Label30[2]->Caption(), two(tuning::AnalyzerPhase[j]));
    };
    expectReadOut("at the left edge");
    EXPECT_EQ(w.Label30[0]->Caption(), vb::CStr(std::floor(tuning::AnalyzerFreq[2] / kTwoPi * 100) / 100));
    // Dragged to the middle of the graph by the phase bar: both bars move.
    const int middle = forms::TwipsToPixels(tuning::BodePicWidth) / 2;
    Drag(*w.Picture5[1], middle);
    EXPECT_EQ(w.Picture5[0]->Left(), forms::PixelsToTwips(middle));
    EXPECT_EQ(w.Picture5[1]->Left(), w.Picture5[0]->Left());
    expectReadOut("in the middle");
    const std::size_t j =
        2 + static_cast<std::size_t>(std::floor(w.Picture5[0]->Left() * 499.0 / tuning::BodePicWidth));
    EXPECT_NEAR(static_cast<double>(j), 251, 2);
    // Past the right edge both bars stop 80 before it (on the nearest pixel); past the left edge
    // at 0.
    Drag(*w.Picture5[0], forms::TwipsToPixels(w.Picture1->Width()));
    EXPECT_NEAR(w.Picture5[0]->Left(), w.Picture1->Width() - 80, forms::kTwipsPerPixel / 2);
    EXPECT_EQ(w.Picture5[1]->Left(), w.Picture5[0]->Left());
    expectReadOut("at the right edge");
    Drag(*w.Picture5[0], -forms::TwipsToPixels(w.Picture1->Width()) - 50);
    EXPECT_EQ(w.Picture5[0]->Left(), 0);
    EXPECT_EQ(w.Picture5[1]->Left(), 0);
    // The marker tab hides the cursor; the read-out tab shows it again.
    auto* bar = w.SSTab2->Widget()->findChild<QTabBar*>();
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    EXPECT_EQ(w.SSTab2->Tab(), 0);
    EXPECT_EQ(w.CursorShown, 0);
    EXPECT_FALSE(w.Picture5[0]->Visible());
    EXPECT_FALSE(w.Picture5[1]->Visible());
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(w.CursorShown, 1);
    EXPECT_TRUE(w.Picture5[0]->Visible());
    // Twice the cursor button: hidden, and the markers' tab back.
    Click(*w.Command12);
    EXPECT_EQ(w.CursorShown, 0);
    EXPECT_EQ(w.SSTab2->Tab(), 0);
}

TEST_F(AnalyzerGraphControlsTest, ResizedTheWindowKeepsItsGraphsEqualItsMinimumAndItsCursor) {
    macana_frm& w = Measured();
    Click(*w.Command12);
    auto checkLayout = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_GE(w.Width(), kLeastWidth);
        EXPECT_GE(w.Height(), kLeastHeight);
        EXPECT_EQ(w.Picture1->Height(), w.Picture2->Height());
        EXPECT_EQ(w.Picture1->Width(), w.Picture2->Width());
        EXPECT_EQ(w.Picture2->Top(), w.Picture1->Top() + w.Picture1->Height() + 540);
        // Places are whole pixels.
        const int px = forms::kTwipsPerPixel;
        EXPECT_NEAR(w.SSTab1->Left() + w.SSTab1->Width(), w.ScaleWidth() - 2, px);
        EXPECT_NEAR(w.SSTab2->Left(), w.SSTab1->Left(), px);
        EXPECT_NEAR(w.Picture1->Left() + w.Picture1->Width(), w.SSTab1->Left() - 50, px);
        EXPECT_NEAR(w.Picture7->Top() + w.Picture7->Height(), w.ScaleHeight(), px);
        EXPECT_NEAR(w.Combo2->Top(), w.Picture2->Top() + w.Picture2->Height() + 240, px);
        EXPECT_NEAR(w.Label15[6]->Top(), w.Picture1->Top() + w.Picture1->Height() - 165, px);
        // The station's caption stays over the right-hand column.
        EXPECT_NEAR(w.Label2[1]->Left(), w.SSTab1->Left() + 1740, px);
        EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
        // The zero lines follow the new heights from the captions, which stay.
        EXPECT_EQ(w.Label15[0]->Caption(), "80");
        EXPECT_EQ(tuning::GainZeroY, Zero(w.Picture1->Height(), 20, 20));
        EXPECT_EQ(tuning::PhaseZeroY, Zero(w.Picture2->Height(), -90, 90));
        EXPECT_EQ(w.Picture5[0]->Height(), w.Picture1->Height());
        EXPECT_TRUE(w.Picture5[1]->Visible());
    };
    checkLayout("as opened");
    // Kept as a picture of the window with its cursor and overlay buttons shown.
    Click(*w.Command9);
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier);
    const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(w.Widget()->grab().save(QString::fromStdString((dir / "analyzer_window.png").string())));
    // The cursor at 60 % of the graph stays at 60 % as the window grows.
    Drag(*w.Picture5[0], static_cast<int>(std::lround(0.6 * forms::TwipsToPixels(w.Picture1->Width()))));
    const double at = static_cast<double>(w.Picture5[0]->Left()) / w.Picture1->Width();
    w.Move(0, 0, 14000, 10500);
    QApplication::processEvents();
    checkLayout("widened");
    EXPECT_GT(w.Picture1->Width(), 5000);
    EXPECT_NEAR(static_cast<double>(w.Picture5[0]->Left()) / w.Picture1->Width(), at, 0.01);
    EXPECT_EQ(w.Picture5[1]->Left(), w.Picture5[0]->Left());
    EXPECT_EQ(w.Label30[0]->Caption().empty(), false);
    // Shrunk below its minimum it snaps back.
    w.Move(0, 0, 6000, 5000);
    QApplication::processEvents();
    checkLayout("shrunk");
    EXPECT_LT(w.Width(), kLeastWidth + forms::kTwipsPerPixel);
    EXPECT_LT(w.Height(), kLeastHeight + forms::kTwipsPerPixel);
    // Maximised, the main window is enlarged by its side panel, toolbar and status bar instead;
    // while the main window is minimised nothing moves.
    struct Recording : app::MainShell {
        bool minimised = false;
        std::vector<std::pair<int, int>> enlarged;
        bool MainWindowMinimized() const override { return minimised; }
        int SidePanelWidth() const override { return 1200; }
        int ToolbarHeight() const override { return 450; }
        int StatusBarHeight() const override { return 300; }
        void EnlargeMainWindow(int width, int height) override { enlarged.emplace_back(width, height); }
    } shell;
    app::SetShell(&shell);
    w.SetWindowState(forms::vbMaximized);
    QApplication::processEvents();
    ASSERT_FALSE(shell.enlarged.empty());
    EXPECT_EQ(shell.enlarged.back(), std::make_pair(kLeastWidth + 1200, kLeastHeight + 450 + 300));
    w.SetWindowState(forms::vbNormal);
    QApplication::processEvents();
    shell.minimised = true;
    const int left = w.SSTab1->Left(), height = w.Picture1->Height(), zero = tuning::GainZeroY;
    w.Move(0, 0, 13000, 9800);
    QApplication::processEvents();
    EXPECT_EQ(w.SSTab1->Left(), left);
    EXPECT_EQ(w.Picture1->Height(), height);
    EXPECT_EQ(tuning::GainZeroY, zero);
    app::SetShell(nullptr);
}

TEST_F(AnalyzerGraphControlsTest, TheResultButtonsFollowTheMeasuredSignal) {
    Use();
    macana_frm& w = Open();
    for (auto* b : {w.Command11.get(), w.Command14.get(), w.Command15.get(), w.Command16.get()})
        EXPECT_FALSE(b->Enabled()) << b->Name();
    EXPECT_FALSE(w.Command14->Visible());
    QTest::keyClick(w.Text1[0]->Widget(), Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier);
    EXPECT_TRUE(w.Command14->Visible());
    // A result measured on the speed feedback enables them.
    tuning::AnalyzerMeasured = true;
    tuning::AnalyzerGraphReady = true;
    Click(*w.Command8);
    for (auto* b : {w.Command11.get(), w.Command14.get(), w.Command15.get(), w.Command16.get()})
        EXPECT_TRUE(b->Enabled()) << b->Name();
    // Black and white: a white graph, and grey again.
    Click(*w.Command16);
    EXPECT_EQ(tuning::AnalyzerMonoMode, 1);
    EXPECT_EQ(w.Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    Click(*w.Command16);
    EXPECT_EQ(w.Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0x808080u);
    // The velocity-loop button opens its window (the boxes are checked first).
    Click(*w.Command14);
    forms::Form* loop = forms::FindLoadedForm("Vloop_frm");
    ASSERT_NE(loop, nullptr);
    loop->Unload();
    // The overlay shows the slot buttons; the current slot's is darker, a slot not filled yet
    // does nothing.
    EXPECT_FALSE(w.Picture8->Visible());
    Click(*w.Command9);
    EXPECT_EQ(tuning::OverlayMode, 1);
    EXPECT_TRUE(w.Picture8->Visible());
    EXPECT_EQ(w.Command13[1]->BackColor(), 0x808080);
    EXPECT_EQ(w.Command13[2]->BackColor(), 0xC0C0C0);
    Click(*w.Command13[3]);
    EXPECT_EQ(tuning::OverlayHighlight, 0);
    Click(*w.Command13[1]);
    EXPECT_EQ(tuning::OverlayHighlight, 1);
    EXPECT_EQ(tuning::OverlaySelected, 0);
    Click(*w.Command9);
    EXPECT_EQ(tuning::OverlayMode, 0);
    EXPECT_FALSE(w.Picture8->Visible());
}

// --- The end of things: the result taken back, the hand-over to the wizard, End and the close ---

class AnalyzerEndTest : public AnalyzerGraphControlsTest {
protected:
    void TearDown() override {
        Hooks() = {};
        app::HostStartMode = 0;
        comm::DeviceLinkOpened = false;
        project::ClosingWindows = false;
        AnalyzerGraphControlsTest::TearDown();
        if (registered_) forms::ClearFormTypes();
    }
    // Plain windows under the names of the windows the analyzer opens (the registrations go
    // with the test).
    void RegisterRelated() {
        registered_ = true;
        for (const char* name :
             {"macanacl_frm", "TunFltrMnDtl_frm", "TunFltrMnul_frm", "macanapr_frm", "Vloop_frm", "VloopFilt_frm"})
            forms::RegisterFormType(name,
                                    [name] { return std::make_unique<forms::Form>(name, forms::FormKind::Dialog); });
    }
    bool registered_ = false;
    // Another window in front, then the analyzer's activation again.
    void Reactivate(macana_frm& w) {
        if (!registered_) RegisterRelated();
        ASSERT_NE(forms::ShowForm("VloopFilt_frm"), nullptr);
        w.Activate();
    }
    static bool AnyRelatedLoaded() {
        for (const char* name :
             {"macanacl_frm", "TunFltrMnDtl_frm", "TunFltrMnul_frm", "macanapr_frm", "Vloop_frm", "VloopFilt_frm"})
            if (forms::FindLoadedForm(name)) return true;
        return false;
    }
};

TEST_F(AnalyzerEndTest, EachActivationShowsTheMeasurementAgainWithItsMarkerBoxes) {
    macana_frm& w = Measured();
    EXPECT_TRUE(w.Text3->Enabled());
    EXPECT_TRUE(w.Text4->Enabled());
    EXPECT_TRUE(w.Command6->Enabled());
    const auto& slot = tuning::OverlayStore[0].series;
    EXPECT_EQ(slot[0], tuning::AnalyzerGain);
    EXPECT_EQ(slot[2], tuning::AnalyzerFreq);
    // Another window drew over the slot's copy: the next activation copies the result again.
    tuning::OverlayStore[0].series[0].assign(slot[0].size(), 0.0);
    AnalyzerBaseFilePath = "/some/older.hgf";
    Reactivate(w);
    EXPECT_EQ(tuning::OverlayStore[0].series[0], tuning::AnalyzerGain);
    EXPECT_TRUE(AnalyzerBaseFilePath.empty());
}

// The end of a run draws its result and enables End even when the analyzer window already was
// the active one while the run went on (no window manager handed the activation to the
// measurement window), so no activation of it follows.
TEST_F(AnalyzerEndTest, TheEndOfARunDrawsTheResultWithoutAnActivation) {
    UseTestMachine();
    Use();
    macana_frm& w = Open();
    auto whitePixels = [&w] {
        const QImage image = w.Picture1->Image();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
        return n;
    };
    const int emptyGraph = whitePixels();
    // The gain-search wizard asked for this measurement: it is handed over at the end as well.
    int asked = 0;
    Hooks().saveMeasurementForHea = [&](std::int16_t) -> std::int16_t { return ++asked, 0; };
    app::HeaMeasureRequest[1] = true;
    manadat_frm* run = StartMeasurement(w);
    ASSERT_NE(run, nullptr);
    // The main window's activation reaches the analyzer window (an MDI child) while the run
    // goes on, as it does with no window manager once the start dialogs close.
    QApplication::processEvents();
    w.Activate();
    ASSERT_EQ(forms::ActiveForm(), &w);
    ASSERT_FALSE(w.Command6->Enabled());
    for (int i = 0; i < 200000 && run->IsLoaded(); ++i) {
        Advance(20);
        run->RunTimer->Fire();
        if (run->IsLoaded()) ASSERT_EQ(forms::ActiveForm(), &w) << "step " << i;
    }
    ASSERT_FALSE(run->IsLoaded());
    EXPECT_TRUE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::RunWindowClosed);
    EXPECT_TRUE(w.Command6->Enabled());
    EXPECT_TRUE(w.Text3->Enabled());
    // Slot 1's curve in white across the gain graph.
    EXPECT_GT(whitePixels(), emptyGraph + w.Picture1->Image().width());
    EXPECT_NE(w.Label7[2]->Caption(), "---");
    EXPECT_EQ(asked, 1);
    Reactivate(w);
    EXPECT_EQ(asked, 1) << "handed over once";
}

TEST_F(AnalyzerEndTest, AFinishedRunOfflineShowsTheOfflineDisplayAndEnablesEnd) {
    Use();
    macana_frm& w = Open();
    w.Command6->SetEnabled(false);
    app::IsOnline = false;
    tuning::RunWindowClosed = true;
    Reactivate(w);
    EXPECT_FALSE(tuning::RunWindowClosed);
    EXPECT_EQ(w.Text2->Text(), "----");
    EXPECT_FALSE(w.Command1[0]->Enabled());
    EXPECT_TRUE(w.Command6->Enabled());
    EXPECT_FALSE(w.Text3->Enabled());
}

TEST_F(AnalyzerEndTest, TheWizardsMeasurementIsHandedOverOnce) {
    // The wizard's answer: 0 (No at its question) keeps the window, -1 closes it.
    Use();
    for (const std::int16_t answer : {std::int16_t{0}, std::int16_t{-1}}) {
        SCOPED_TRACE(answer);
        macana_frm& w = Open();
        int asked = 0;
        Hooks().saveMeasurementForHea = [&](std::int16_t kind) -> std::int16_t {
            EXPECT_EQ(kind, 0);
            ++asked;
            return answer;
        };
        app::HeaMeasureRequest[1] = true;
        EndOfMeasurementFlg = true;
        Reactivate(w);
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(EndOfMeasurementFlg);
        EXPECT_EQ(w.IsLoaded(), answer == 0);
        if (w.IsLoaded()) {
            Reactivate(w);
            EXPECT_EQ(asked, 1);
        }
        forms::ResetForms();
    }
    // Without the wizard's request nothing is handed over, and the flag is cleared all the same.
    macana_frm& w = Open();
    int asked = 0;
    Hooks().saveMeasurementForHea = [&](std::int16_t) -> std::int16_t { return ++asked, -1; };
    EndOfMeasurementFlg = true;
    Reactivate(w);
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(EndOfMeasurementFlg);
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(AnalyzerEndTest, EndOnlineLeavesTestModeAndRestoresAndClosesTheRelatedWindows) {
    Use();
    RegisterRelated();
    macana_frm& w = Open();
    for (const char* name : {"macanacl_frm", "macanapr_frm", "Vloop_frm", "TunFltrMnul_frm"})
        ASSERT_NE(forms::ShowForm(name), nullptr);
    AnalyzerParamBackup = {"0010", "1200"};
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_FALSE(comm::device::IsFailure(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 6)));
    app::CurrentTestMode = 6;
    ASSERT_EQ(Mode(), 6);
    tuning::AnalyzerMeasured = tuning::AnalyzerActive = tuning::AnalyzerGraphReady = true;
    app::HeaMeasureRequest[1] = true;
    tuning::AnalyzerMonoMode = 1;
    Click(*w.Command6);
    EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);
    EXPECT_FALSE(AnyRelatedLoaded());
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(Row(3), "0010");
    EXPECT_EQ(Row(13), "1200");
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerActive);
    EXPECT_FALSE(tuning::AnalyzerGraphReady);
    EXPECT_FALSE(app::HeaMeasureRequest[1]);
    EXPECT_EQ(tuning::AnalyzerMonoMode, 0);
}

TEST_F(AnalyzerEndTest, EndOfflineAndTheCloseBoxMakeNoAmplifierCall) {
    Use();
    RegisterRelated();
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        macana_frm& w = Open();
        ASSERT_NE(forms::ShowForm("VloopFilt_frm"), nullptr);
        ASSERT_FALSE(comm::device::IsFailure(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 6)));
        app::CurrentTestMode = 6;
        if (way == 0) app::IsOnline = false;
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        if (way == 0)
            Click(*w.Command6);
        else
            w.Widget()->window()->close();
        EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);
        EXPECT_FALSE(AnyRelatedLoaded());
        EXPECT_TRUE(Calls({"TestRun_", "Parameter_"}).empty());
        // Only End online takes the amplifier out of the analyzer's test mode.
        EXPECT_EQ(Mode(), 6);
        ASSERT_FALSE(comm::device::IsFailure(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), 0)));
        app::IsOnline = true;
        forms::ResetForms();
    }
}

TEST_F(AnalyzerEndTest, ARunUnderWayRefusesTheCloseUnlessTheHostsLinkIsGone) {
    Use();
    RegisterRelated();
    macana_frm& w = Open();
    ASSERT_NE(forms::ShowForm("macanapr_frm"), nullptr);
    const std::size_t before = Shown().size();
    tuning::AnalyzerRunActive = true;
    w.Widget()->window()->close();
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_NE(forms::FindLoadedForm("macanapr_frm"), nullptr);
    EXPECT_EQ(Shown().size(), before);
    // Hosted with the link open the run still holds the window; closed, the window goes.
    app::HostStartMode = 2;
    comm::DeviceLinkOpened = true;
    w.Widget()->window()->close();
    EXPECT_TRUE(w.IsLoaded());
    comm::DeviceLinkOpened = false;
    w.Widget()->window()->close();
    EXPECT_EQ(forms::FindLoadedForm("macana_frm"), nullptr);
    EXPECT_FALSE(AnyRelatedLoaded());
    EXPECT_FALSE(tuning::AnalyzerRunActive);
}

// --- The parameter list of a result ---

class AnalyzerParamListTest : public AnalyzerGraphControlsTest {
protected:
    // The analyzer window with a result's ten texts, and the list opened from it.
    macanapr_frm& OpenList(const char* vg2 = " 700 ", const char* vic = "20") {
        Use();
        Open();
        for (int i = 1; i <= 8; ++i) tuning::AnalyzerParamText[static_cast<std::size_t>(i)] = std::to_string(100 + i);
        tuning::AnalyzerParamText[9] = vg2;
        tuning::AnalyzerParamText[10] = vic;
        ParamListFromAnalyzer = true;
        auto* list = dynamic_cast<macanapr_frm*>(forms::ShowForm("macanapr_frm"));
        EXPECT_NE(list, nullptr);
        QApplication::processEvents();
        QApplication::setActiveWindow(list->Widget()->window());
        list->Activate();
        QApplication::processEvents();
        EXPECT_EQ(forms::ActiveForm(), list);
        return *list;
    }
    // Replaces a box's text as a person does in the window in front: select all, type.
    static void Type(forms::TextBox& box, const char* text) {
        QApplication::setActiveWindow(box.Widget()->window());
        box.SetFocus();
        QTest::keyClick(box.Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.Widget(), text);
    }
};

TEST_F(AnalyzerParamListTest, ShowsTheTenItemsOfTheResult) {
    macanapr_frm& list = OpenList();
    EXPECT_EQ(list.Label1->Caption(), list.FormTexts[2]);
    for (std::size_t i = 0; i < 10; ++i) {
        const int row = macanapr_frm::kItemRows[i];
        EXPECT_EQ(list.Label2[i]->Caption(), " " + app::ParamListCell(app::TuningParamTable, row, 5) + ":" +
                                                 app::ParamListCell(app::TuningParamTable, row, 6));
    }
    EXPECT_EQ(list.Label3[0]->Caption(), " 101");
    EXPECT_EQ(list.Label3[7]->Caption(), " 108");
    EXPECT_FALSE(list.Label4[8]->Caption().empty());
    EXPECT_EQ(list.Text1[0]->Text(), "700");
    EXPECT_EQ(list.Text1[1]->Text(), "20");
    // OK without a change writes the trimmed texts back.
    Click(*list.Command2);
    EXPECT_EQ(forms::FindLoadedForm("macanapr_frm"), nullptr);
    EXPECT_EQ(tuning::AnalyzerParamText[9], "700");
    EXPECT_EQ(tuning::AnalyzerParamText[10], "20");
}

TEST_F(AnalyzerParamListTest, TheTwoGainsAreCheckedAgainstTheirRangesWhileTheListIsInFront) {
    macanapr_frm& list = OpenList();
    // A gain above its range: "9300", the box keeps the focus with its text selected.
    const std::string above =
        std::to_string(static_cast<long>(vb::Val(app::ParamListCell(app::TuningParamTable, 6, 3))) + 1);
    const std::size_t before = Shown().size();
    Type(*list.Text1[0], above.c_str());
    ClickThroughTheWindow(*list.Command2);
    ASSERT_EQ(Shown().size(), before + 1);
    EXPECT_TRUE(list.IsLoaded());
    EXPECT_EQ(Shown().back(), "9300");
    EXPECT_TRUE(list.Text1[0]->Widget()->hasFocus());
    auto* edit = qobject_cast<QLineEdit*>(list.Text1[0]->Widget());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->selectedText().toStdString(), above);
    Type(*list.Text1[0], "700");
    // VIC with its definition's decimals, in the locale's form.
    const std::string zeros = list.DecimalZeros[9];
    Type(*list.Text1[1], "20");
    QTest::keyClick(list.Text1[1]->Widget(), Qt::Key_Return);
    EXPECT_EQ(list.Text1[1]->Text(), vb::Format(20.0, "0." + zeros));
    Type(*list.Text1[0], above.c_str());
    // Another window in front: the bad text is not checked.
    Answer(1);
    bool cancel = false;
    forms::Form* analyzer = forms::FindLoadedForm("macana_frm");
    ASSERT_NE(analyzer, nullptr);
    analyzer->Activate();
    QApplication::setActiveWindow(analyzer->Widget()->window());
    list.Text1_Validate(0, cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(Shown().size(), before + 1);
    // Cancel after the valid VIC edit keeps the result's texts.
    Click(*list.Command1);
    EXPECT_EQ(forms::FindLoadedForm("macanapr_frm"), nullptr);
    EXPECT_EQ(tuning::AnalyzerParamText[9], " 700 ");
    EXPECT_EQ(tuning::AnalyzerParamText[10], "20");
}

TEST_F(AnalyzerParamListTest, OkKeepsTheEditedVicInItsDecimals) {
    macanapr_frm& list = OpenList("680", "15");
    Type(*list.Text1[1], "20");
    ClickThroughTheWindow(*list.Command2);
    EXPECT_EQ(forms::FindLoadedForm("macanapr_frm"), nullptr);
    EXPECT_EQ(tuning::AnalyzerParamText[10], vb::Format(20.0, "0." + list.DecimalZeros[9]));
}

TEST_F(AnalyzerParamListTest, TheHeaderFollowsTheSourceAndAMissingDefinitionEndsTheFilling) {
    Use();
    macana_frm& w = Open();
    w.Label2[0]->SetCaption("/data/older.hgf");
    // The VIC row names a group the definitions do not hold.
    const std::string group = app::TuningParamTable[7][4];
    app::TuningParamTable[7][4] = "99";
    ParamListFromAnalyzer = true;
    tuning::AnalyzerParamText[9] = "700";
    auto* list = dynamic_cast<macanapr_frm*>(forms::ShowForm("macanapr_frm"));
    ASSERT_NE(list, nullptr);
    list->Activate();
    EXPECT_EQ(list->Label1->Caption(), list->FormTexts[3]);
    EXPECT_FALSE(list->Label4[8]->Caption().empty());
    EXPECT_TRUE(list->Label4[9]->Caption().empty());
    EXPECT_TRUE(list->Label3[0]->Caption().empty());
    EXPECT_TRUE(list->Text1[0]->Text().empty());
    app::TuningParamTable[7][4] = group;
}

// The closed-loop window opened from a measurement of the test machine, through the analyzer
// window's button.
class ClosedLoopWindowTest : public AnalyzerGraphControlsTest {
protected:
    void TearDown() override {
        kinemath::test::Reset();
        AnalyzerGraphControlsTest::TearDown();
    }
    macanacl_frm* OpenLoop(macana_frm& w) {
        // The analyzer window's button is pressed on the analyzer window.
        QApplication::setActiveWindow(w.Widget()->window());
        w.Activate();
        Click(*w.Command11);
        auto* loop = Loaded<macanacl_frm>("macanacl_frm");
        if (loop) QApplication::setActiveWindow(loop->Widget()->window());
        return loop;
    }
    // The frequency (Hz) at which the closed loop's gain first falls below -3 dB.
    static double Bandwidth() {
        const int n = static_cast<int>(tuning::ClosedLoopFreq[1]);
        for (int i = 0; i < n; ++i)
            if (tuning::ClosedLoopGain[static_cast<std::size_t>(i + 2)] < -3)
                return tuning::ClosedLoopFreq[static_cast<std::size_t>(i + 2)] / kTwoPi;
        return 0;
    }
    // What the math library was handed on the last call of a recording replacement.
    struct Handed {
        const double* gM = nullptr;
        double vg2 = 0, vic = 0, jm = 0, ts = 0;
        int calls = 0;
    };
    static Handed& Last() {
        static Handed h;
        return h;
    }
    static std::int32_t Record(double* g, double* p, double* f, const double* gM, const double*, const double*,
                               double vg2, double vic, double jm, double ts) {
        Last() = {gM, vg2, vic, jm, ts, Last().calls + 1};
        g[0] = p[0] = f[0] = 1;
        g[1] = p[1] = f[1] = 1;
        return 0;
    }
};

TEST_F(ClosedLoopWindowTest, TheSpeedLoopClosedAroundTheMeasuredMachine) {
    macana_frm& w = Measured();
    tuning::AnalyzerParamText[9] = "100";
    tuning::AnalyzerParamText[10] = "20.0";
    w.Combo1->SetText("20");
    macanacl_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::vcloop), 1);
    EXPECT_EQ(Captions(loop->Label15), (Captions7{"60", "40", "20", "0", "-20", "-40", "-60"}));
    EXPECT_EQ(loop->Caption(), "Velocity closed loop");
    EXPECT_EQ(loop->Label3[5]->Caption(), w.Label3[5]->Caption());
    // Near 0 dB well below the loop's bandwidth, falling above it.
    ASSERT_EQ(tuning::ClosedLoopGain[1], tuning::AnalyzerGain[1]);
    EXPECT_NEAR(tuning::ClosedLoopGain[2], 0, 1);
    const double low = Bandwidth();
    EXPECT_GT(low, 1);
    EXPECT_LT(tuning::ClosedLoopGainMin, -10);
    // A grey graph with the curve drawn on it.
    EXPECT_EQ(loop->Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0x808080u);
    // Focus elsewhere and back computes nothing new.
    QApplication::setActiveWindow(w.Widget()->window());
    w.Activate();
    EXPECT_EQ(forms::ActiveForm(), &w);
    QApplication::setActiveWindow(loop->Widget()->window());
    loop->Activate();
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::vcloop), 1);
    // The scale shift buttons are the analyzer window's small "-" and "+" beside the graphs.
    for (const std::string& finding : test::FormLayoutFindings(*loop))
        if (finding.rfind("Command3(", 0) != 0 && finding.rfind("Command4(", 0) != 0) ADD_FAILURE() << finding;
    // A higher VG2 closes a faster loop; opening again computes again.
    tuning::AnalyzerParamText[9] = "400";
    loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::vcloop), 2);
    EXPECT_GT(Bandwidth(), low * 1.5);
}

TEST_F(ClosedLoopWindowTest, TheGainsAndPeriodTheLibraryIsHanded) {
    macana_frm& w = Measured();
    tuning::AnalyzerMotorInertia = 1.25;
    Last() = {};
    kinemath::test::ReplaceEntry<kinemath::EntryId::vcloop>(&Record);
    struct Case {
        double upperHz;
        const char* vg2;
        const char* vic;
        double vg2Handed, vicHanded, ts;
        const char* vg2After;
    };
    for (const Case c : {Case{4500, "250", "15.5", 250, 15.5, 5.555555555e-05, "250"},
                         Case{2000, "250", "15.5", 680, 20, 1.111111111e-04, "680"}}) {
        SCOPED_TRACE(c.upperHz);
        tuning::BodeFreqMax = c.upperHz;
        tuning::AnalyzerParamText[9] = c.vg2;
        tuning::AnalyzerParamText[10] = c.vic;
        ASSERT_NE(OpenLoop(w), nullptr);
        EXPECT_EQ(Last().gM, tuning::AnalyzerGain.data());
        EXPECT_EQ(Last().vg2, c.vg2Handed);
        EXPECT_EQ(Last().vic, c.vicHanded);
        EXPECT_DOUBLE_EQ(Last().jm, 1.25e-4);
        EXPECT_DOUBLE_EQ(Last().ts, c.ts);
        EXPECT_EQ(tuning::AnalyzerParamText[9], c.vg2After);
    }
    tuning::BodeFreqMax = 4500;
}

TEST_F(ClosedLoopWindowTest, AResponseThatCannotBeComputedClosesTheWindow) {
    macana_frm& w = Measured();
    // The library refuses, or a gain is no number (the library is then not asked).
    kinemath::test::ReplaceEntry<kinemath::EntryId::vcloop>([](double*, double*, double*, const double*, const double*,
                                                               const double*, double, double, double,
                                                               double) { return std::int32_t{3}; });
    tuning::AnalyzerParamText[9] = "100";
    tuning::AnalyzerParamText[10] = "20";
    EXPECT_EQ(OpenLoop(w), nullptr);
    EXPECT_EQ(Shown().back(), "0270");
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::vcloop), 1);
    kinemath::test::Reset();
    tuning::AnalyzerParamText[9] = "abc";
    EXPECT_EQ(OpenLoop(w), nullptr);
    EXPECT_EQ(Shown().back(), "0270");
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::vcloop), 0);
}

TEST_F(ClosedLoopWindowTest, TheCursorReadsAtMouseUpAndMonoEndsWithTheWindow) {
    macana_frm& w = Measured();
    tuning::AnalyzerParamText[9] = "100";
    tuning::AnalyzerParamText[10] = "20";
    macanacl_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    Click(*loop->Command12);
    ASSERT_TRUE(loop->Picture5[0]->Visible());
    EXPECT_TRUE(loop->Label30[0]->Enabled());
    // A drag shows nothing until the button is let go.
    forms::PictureBox& bar = *loop->Picture5[0];
    QWidget* widget = bar.Widget();
    loop->Label30[0]->SetCaption("");
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(0, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(40, 10), widget->mapToGlobal(QPointF(40, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    EXPECT_EQ(loop->Label30[0]->Caption(), "");
    EXPECT_EQ(loop->Picture5[1]->Left(), bar.Left());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_NE(loop->Label30[0]->Caption(), "");
    // A line left at the graph's right edge is taken back by 10 before it moves.
    bar.SetLeft(loop->Picture1->Width());
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(0, 10));
    QMouseEvent still(QEvent::MouseMove, QPointF(0, 10), widget->mapToGlobal(QPointF(0, 10)), Qt::NoButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &still);
    EXPECT_LT(bar.Left(), loop->Picture1->Width());
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(0, 10));
    // Black and white until the window closes; opened again it draws in colour.
    Click(*loop->Command1);
    EXPECT_EQ(tuning::ClosedLoopMonoMode, 1);
    EXPECT_EQ(loop->Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0xFFFFFFu);
    Click(*loop->Command6);
    EXPECT_EQ(Loaded<macanacl_frm>("macanacl_frm"), nullptr);
    EXPECT_EQ(tuning::ClosedLoopMonoMode, 0);
    loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0x808080u);
}

TEST_F(ClosedLoopWindowTest, AClickOnTheReadOutChecksTheDivisionBoxItLeaves) {
    macana_frm& w = Measured();
    tuning::AnalyzerParamText[9] = "100";
    tuning::AnalyzerParamText[10] = "20";
    macanacl_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    QWidget* combo = loop->Combo1->Widget();
    auto focusInBox = [combo] {
        QWidget* focus = QApplication::focusWidget();
        return focus == combo || combo->isAncestorOf(focus);
    };
    // A refused text: the click on the panel takes the focus, the check takes it back.
    Type(*loop->Combo1, "12a");
    ASSERT_EQ(Shown().back(), "0014");
    const std::size_t shown = Shown().size();
    ClickThroughTheWindow(*loop->Label30[1]);
    EXPECT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_TRUE(focusInBox());
    // A good one: taken, the panel keeps the focus, nothing shown.
    Type(*loop->Combo1, "30");
    const std::size_t good = Shown().size();
    ClickThroughTheWindow(*loop->Label30[1]);
    EXPECT_EQ(Shown().size(), good);
    EXPECT_EQ(QApplication::focusWidget(), loop->Picture3[1]->Widget());
    EXPECT_EQ(loop->Label15[2]->Caption(), std::to_string(std::stoi(loop->Label15[3]->Caption()) + 30));
}

// ---- the analyzer result on paper

class AnalyzerPrintTest : public AnalyzerGraphControlsTest {
protected:
    void SetUp() override {
        AnalyzerGraphControlsTest::SetUp();
        pdf = tempDir / "analyzer.pdf";
        forms::CurrentPrinter() = forms::PrinterSettings{};
        forms::CurrentPrinter().outputFile = pdf.string();
    }
    void TearDown() override {
        BeforeAnalyzerPagePrint() = nullptr;
        forms::CurrentPrinter() = forms::PrinterSettings{};
        AnalyzerGraphControlsTest::TearDown();
    }
    // File > Print with the analyzer window active.
    static void Print() {
        const app::WindowFileOperations* files = app::FindWindowFileOperations(9);
        ASSERT_TRUE(files && files->print);
        files->print();
    }
    // The vertical lines through the whole height of a graph (a marker is one, however wide).
    static int FullHeightLines(const QImage& image) {
        int lines = 0;
        bool inLine = false;
        for (int x = 0; x < image.width(); ++x) {
            bool dark = true;
            for (int y = 0; y < image.height() && dark; ++y) dark = qGray(image.pixel(x, y)) < 128;
            if (dark && !inLine) ++lines;
            inLine = dark;
        }
        return lines;
    }
    std::filesystem::path pdf;
};

TEST_F(AnalyzerPrintTest, ThePrintRepeatsTheWindowOnOneWhitePage) {
    macana_frm& w = Measured();
    Type(*w.Combo1, "10");
    w.Text5->SetText("Axis 2 after repair");
    const std::int32_t windowWidth = tuning::BodePicWidth;
    const std::vector<double> windowX = tuning::CurveX;
    struct Seen {
        std::string gainDiv, phaseDiv, comment, torque, amplifier, upper, title;
        Captions7 gainScale;
        bool white = true;
        forms::VbColor graphPixel = 0;
        std::vector<std::string> layout;
    };
    std::optional<Seen> seen;
    BeforeAnalyzerPagePrint() = [&](prtmacana_frm& page) {
        Seen s;
        s.gainDiv = page.Label22->Caption();
        s.phaseDiv = page.Label23->Caption();
        s.comment = page.Label27->Caption();
        s.torque = page.Text1[0]->Caption();
        s.amplifier = page.Label2[1]->Caption();
        s.upper = page.Label3[5]->Caption();
        s.title = page.Label17->Caption();
        s.gainScale = Captions(page.Label15);
        for (forms::Control* c : page.Controls())
            if (c->BackColor() != forms::vbWhite) s.white = false;
        s.graphPixel = page.Picture2->Image().pixel(1, 1) & 0xFFFFFF;
        s.layout = test::FormLayoutFindings(page);
        seen = s;
    };
    Print();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->gainDiv, "10");
    EXPECT_EQ(seen->gainDiv, w.Combo1->Text());
    EXPECT_EQ(seen->phaseDiv, w.Combo2->Text());
    EXPECT_EQ(seen->gainScale, Captions(w.Label15));
    EXPECT_EQ(seen->comment, "Axis 2 after repair");
    EXPECT_EQ(seen->torque, w.Text1[0]->Text());
    EXPECT_EQ(seen->amplifier, w.Label2[1]->Caption());
    EXPECT_EQ(seen->upper, "4.5kHz");
    EXPECT_EQ(seen->title, "Gain [dB]");
    EXPECT_TRUE(seen->white) << "every control on white";
    EXPECT_EQ(seen->graphPixel, 0xFFFFFFu);
    EXPECT_TRUE(seen->layout.empty()) << seen->layout.front();
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_EQ(forms::FindLoadedForm("prtmacana_frm"), nullptr);
    // The window's cursor still reads its own graphs.
    EXPECT_EQ(tuning::BodePicWidth, windowWidth);
    EXPECT_EQ(tuning::CurveX, windowX);
}

TEST_F(AnalyzerPrintTest, TheMarkerReadOutsShowTheirFrequencyOrThatItIsOffTheAxis) {
    macana_frm& w = Measured();
    struct Case {
        double m1, m2;
        const char* text4;
        const char* text3;
        int lines;
    };
    for (const Case c : {Case{1200, 345.678, "1200", "345.68", 2}, Case{345.678, 6000, "345.68", "---", 1}}) {
        SCOPED_TRACE(c.text3);
        tuning::MarkerFreq1 = c.m1 * kTwoPi;
        tuning::MarkerFreq2 = c.m2 * kTwoPi;
        prtmacana_frm page;
        page.Load();
        ASSERT_TRUE(page.IsLoaded());
        EXPECT_EQ(page.Text4->Caption(), c.text4);
        EXPECT_EQ(page.Text3->Caption(), c.text3);
        EXPECT_NE(page.Label7[2]->Caption(), "---");
        const bool off = std::string(c.text3) == "---";
        EXPECT_EQ(page.Label6[2]->Caption() == "---", off);
        EXPECT_EQ(page.Label6[3]->Caption() == "---", off);
        EXPECT_EQ(FullHeightLines(page.Picture1->Image()), c.lines);
        EXPECT_EQ(FullHeightLines(page.Picture2->Image()), c.lines);
        page.Unload();
    }
    EXPECT_TRUE(w.IsLoaded());
}

TEST_F(AnalyzerPrintTest, WithoutAResultNothingIsPrinted) {
    Use();
    Open();
    ASSERT_EQ(tuning::AnalyzerGain[0], 0);
    bool built = false;
    BeforeAnalyzerPagePrint() = [&](prtmacana_frm&) { built = true; };
    Print();
    EXPECT_FALSE(built);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(AnalyzerPrintTest, AScaleThatCannotBeDrawnIsReportedAndNothingPrinted) {
    macana_frm& w = Measured();
    // Two scale captions alike: no value per division to draw the gain curve with.
    w.Label15[4]->SetCaption(w.Label15[3]->Caption());
    Print();
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(forms::FindLoadedForm("prtmacana_frm"), nullptr);
}

TEST_F(AnalyzerPrintTest, AFailingPrinterIsRaisedAndThePageReleased) {
    Measured();
    std::ofstream(tempDir / "file") << "a file";
    forms::CurrentPrinter().outputFile = (tempDir / "file" / "x.pdf").string();
    try {
        Print();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 482);
    }
    EXPECT_EQ(forms::FindLoadedForm("prtmacana_frm"), nullptr);
    forms::CurrentPrinter().outputFile = pdf.string();
    Print();
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
}

TEST_F(AnalyzerPrintTest, ThePageIsLaidOutOnEveryAmplifierType) {
    for (int type = 20; type <= 25; ++type) {
        SCOPED_TRACE(type);
        ASSERT_EQ(control->SelectModel(type), S_OK);
        Use(type);
        macana_frm& w = Open();
        ASSERT_TRUE(w.IsLoaded());
        prtmacana_frm page;
        page.Load();
        ASSERT_TRUE(page.IsLoaded());
        for (const std::string& finding : test::FormLayoutFindings(page)) ADD_FAILURE() << finding;
        page.Unload();
        project::ClosingWindows = true;
        w.Unload();
        project::ClosingWindows = false;
        LONG ret = 0;
        comm::OnlineComm->Close(&ret);
    }
}

}  // namespace
}  // namespace twr::analyzer
