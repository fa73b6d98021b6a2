#include "analyzer/measurement_run.h"

#include <array>
#include <cmath>

#include "analyzer/analyzer_start.h"
#include "analyzer/analyzer_state.h"
#include "analyzer/param_guard.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/station_caption.h"
#include "app/work_folder.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/param_services.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

// Per stage: measurement cycle, sweep set-up data, filter time constant, torque fifths (0: the
// torque the start set).
struct StageSettings {
    SHORT cycle;
    const char* sweep;
    SHORT filterConstant;
    int torqueFifths;
    std::size_t points;
};
constexpr std::array<StageSettings, 3> kStages{
    {{2, "03D6", 1, 0, 1024}, {16, "03D6", 6, 3, 1024}, {128, "015B", 42, 2, 512}}};
constexpr double kSpeedLimit = 3000;  // r/min, after the division by ten
constexpr double kRadPerSecondPerHz = 6.283185308;

IDispTsSvCommunication* MeasurementRunComm() { return comm::CurrentComm.Get(); }

bool MeasurementRunFailed(LONG r) {
    if (!comm::device::IsFailure(r)) return false;
    comm::CheckComResult(r);
    return true;
}

bool SkipsAmplifierCalls() { return app::AmplifierType == 14 && app::AmplifierSubKind == 2; }

LONG Bit(int field) { return LONG{1} << app::TestSignalBits[static_cast<std::size_t>(field)]; }

bool SendRaw(const RawCommand& command, const std::string& data) {
    std::string reply;
    return !MeasurementRunFailed(
        comm::device::Generic_CommandData(MeasurementRunComm(), command.code, command.dataNumber, 4, data, 0, reply));
}

}  // namespace

// The computation's view: its error flag marks the run, its progress goes nowhere (bar 4 is set
// around it).
class MeasurementRun::ComputationView final : public AnalysisView {
public:
    explicit ComputationView(MeasurementRun& run) : run_(run) {}
    void SetErrorFlag() override {
        run_.errorFlag_ = true;
        run_.view_.SetErrorFlag();
    }

private:
    MeasurementRun& run_;
};

double ScaledTorque(SHORT reading, double ratedTorqueScale) { return reading * ratedTorqueScale / 2000; }

bool ScaledSpeed(SHORT reading, std::int16_t signalCode, double extSignalScale, double& radPerSecond) {
    double v = reading;
    if (signalCode == 5 || signalCode == 6) v = reading / extSignalScale;
    if (v / 10 < -kSpeedLimit || v / 10 > kSpeedLimit) return false;
    radPerSecond = v * 2 * 3.141592654 / 10 / 60;
    return true;
}

SHORT StageTorque(double excitationTorque, int fifths) {
    const double t = vb::Round(excitationTorque * fifths / 5);
    return static_cast<SHORT>(t < 1 ? 1 : t);
}

std::string RunLogDateLine(const std::tm& now) { return "\"" + vb::FormatDateTime(now, "General Date") + "\""; }

bool StartRunLog() {
    if (!app::EnsureWorkFolder()) return false;
    const int n = vb::FreeFile();
    vb::Open(app::WorkFolder + "manadat.log", vb::OpenMode::Output, n);
    try {
        vb::PrintLine(n, RunLogDateLine(vb::LocalNow()));
    } catch (...) {
        vb::Close(n);
        throw;
    }
    vb::Close(n);
    return true;
}

MeasurementRun::MeasurementRun(MeasurementRunView& view) : view_(view) {}

double MeasurementRun::Now() const { return params::WaitClockSource().now(); }

bool MeasurementRun::Step() {
    if (stepping_ || unloaded_) return state_ != State::Finished;
    stepping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{stepping_};
    try {
        return StepOnce();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return Finish(true);
    }
}

bool MeasurementRun::Finish(bool failed) {
    failed_ = failed;
    if (failed && !app::IsOnline) app::ShowMessage("0221", "", app::kStyleInformation, 0);
    state_ = State::Finished;
    return false;
}

bool MeasurementRun::StepOnce() {
    if (state_ == State::Finished) return false;
    if (state_ == State::RandomRunning) return !stop_;
    // A stop or a lost link ends whatever stage was under way; nothing more of it is sent.
    if (state_ != State::Checking && (stop_ || app::CommLost)) return Finish(true);
    switch (state_) {
    case State::Checking:
        if (!LinkFlagSet()) {
            app::CommLost = true;
            return Finish(true);
        }
        if (!CheckFiltersBeforeAnalysis(filterList_)) {
            tuning::AnalyzerRunActive = false;
            return Finish(true);
        }
        state_ = State::Interlock;
        return true;
    case State::Interlock: {
        if (PreChk() == 0) return Finish(true);
        if (stop_) return Finish(true);
        if (RandomExcitation) {
            if (!RandomKasin()) return Finish(true);
            state_ = State::RandomRunning;
            return true;
        }
        stage_ = 0;
        state_ = State::StageSetup;
        return true;
    }
    case State::StageSetup:
        if (!SetUpStage()) return Finish(true);
        if (stage_ == 0) {
            deadline_ = Now() + 1;
            state_ = State::StageLeadIn;
            return true;
        }
        return StartStage() ? true : Finish(true);
    case State::StageLeadIn: {
        if (Now() < deadline_) return true;
        LONG state = 0;
        if (MeasurementRunFailed(comm::device::MachineAnalyzer_GetMacAnaState(MeasurementRunComm(), state)))
            return Finish(true);
        if (state == 1) {
            app::ShowMessage("0267", "", app::kStyleInformation, 0);
            return Finish(true);
        }
        return StartStage() ? true : Finish(true);
    }
    case State::Measuring: {
        LONG state = 0;
        if (MeasurementRunFailed(comm::device::MachineAnalyzer_GetMacAnaState(MeasurementRunComm(), state)))
            return Finish(true);
        if (state == 1) return true;
        if (state == 2) {
            app::ShowMessage("0083", "", app::kStyleExclamation, 0);
            return Finish(true);
        }
        // The stage has ended: its points, led by the rated torque.
        const std::size_t n = kStages[static_cast<std::size_t>(stage_)].points;
        auto& t = torque_[stage_];
        auto& s = speed_[stage_];
        t.assign(n + 2, 0.0);
        s.assign(n + 2, 0.0);
        torqueText_[stage_].assign(n + 2, std::string());
        speedText_[stage_].assign(n + 2, std::string());
        t[0] = s[0] = 1;
        t[1] = s[1] = static_cast<double>(n);
        torqueText_[stage_][0] = speedText_[stage_][0] = "1";
        torqueText_[stage_][1] = speedText_[stage_][1] = std::to_string(n);
        LONG rating = 0;
        if (MeasurementRunFailed(comm::device::MachineAnalyzer_GetRatingTorque(MeasurementRunComm(), rating)))
            return Finish(true);
        tuning::RatedTorqueText = std::to_string(rating);
        tuning::RatedTorqueScale = rating / 10000.0;
        point_ = 0;
        state_ = State::Fetching;
        return true;
    }
    case State::Fetching:
        if (!FetchSome()) return Finish(true);
        return true;
    case State::FetchPause:
        if (Now() < deadline_) return true;
        if (++stage_ < 3) {
            state_ = State::StageSetup;
            return true;
        }
        state_ = State::Analysis;
        return true;
    case State::Analysis:
        if (!Analyse()) return Finish(true);
        state_ = State::Publishing;
        return true;
    case State::Publishing: return Finish(!Publish());
    default: return Finish(true);
    }
}

bool MeasurementRun::LinkFlagSet() const {
    std::array<bool, 6> flags{};
    testrun::GetUnitLinkFlags(comm::DeviceLinkUp, true, app::IsOnline, true, flags);
    int slot = -1;
    if (app::HostStartMode == 0) {
        slot = 0;
    } else if (app::HostStartMode == 1 || app::HostStartMode == 2) {
        if (app::AmplifierType == 21) {
            static constexpr std::array<int, 4> kSlots{0, 2, 3, 5};
            if (app::AmplifierSubKind >= 0 && app::AmplifierSubKind <= 3)
                slot = kSlots[static_cast<std::size_t>(app::AmplifierSubKind)];
        } else if (app::AmplifierType == 22) {
            slot = 1;
        } else if (app::AmplifierType == 24) {
            slot = 4;
        }
    }
    return slot >= 0 && flags[static_cast<std::size_t>(slot)];
}

std::int16_t MeasurementRun::PreChk() {
    const std::string& ready = AnalyzerRawCommands.readyStatus;
    std::int16_t outcome = 0;
    if (!testrun::WaitServoReady(testrun::EntryCommand(ready), testrun::EntryDataNumber(ready), 2, outcome)) return 0;
    if (stop_) return 0;
    LONG word = 0;
    if (MeasurementRunFailed(comm::device::TestRun_GetDIO(MeasurementRunComm(), 1, word))) return 0;
    if (AnalyzerAxisMode == 0 && (app::AmplifierType == 7 || app::AmplifierType == 14)) {
        if ((word & Bit(2)) == 0 || (word & Bit(3)) == 0) {
            app::ShowMessage("0195", "", app::kStyleExclamation, 0);
            return 1;
        }
    }
    if (MeasurementRunFailed(comm::device::TestRun_SetDI(MeasurementRunComm(), Bit(1)))) return 0;
    std::int16_t alarm = 0;
    const std::string state = testrun::WaitForInputState(app::InputWaitTime, alarm);
    if (state.empty()) return 0;
    if (state != "1") app::ShowMessage("0198", "", app::kStyleExclamation, 0);
    return -1;
}

bool MeasurementRun::SetUpStage() {
    const StageSettings& st = kStages[static_cast<std::size_t>(stage_)];
    view_.MarkStage(stage_ + 1);
    if (MeasurementRunFailed(comm::device::MachineAnalyzer_SetMCycle(MeasurementRunComm(), st.cycle))) return false;
    if (!SendRaw(AnalyzerRawCommands.sweepSetup, st.sweep)) return false;
    if (MeasurementRunFailed(comm::device::MachineAnalyzer_SetFilterTimeConst(MeasurementRunComm(), st.filterConstant)))
        return false;
    if (st.torqueFifths != 0 && AnalyzerAxisMode == 0 &&
        MeasurementRunFailed(comm::device::MachineAnalyzer_SetTorque(MeasurementRunComm(),
                                                                     StageTorque(ExcitationTorque, st.torqueFifths))))
        return false;
    return true;
}

bool MeasurementRun::StartStage() {
    if (stop_) return false;
    if (MeasurementRunFailed(comm::device::MachineAnalyzer_Start(MeasurementRunComm()))) return false;
    state_ = State::Measuring;
    return true;
}

bool MeasurementRun::FetchSome() {
    auto& t = torque_[stage_];
    auto& s = speed_[stage_];
    const int count = static_cast<int>(t.size()) - 2;
    for (int k = 0; k < kPointsPerStep && point_ < count; ++k, ++point_) {
        if (stop_ || app::CommLost) return false;
        SHORT c = 0, v = 0;
        if (MeasurementRunFailed(comm::device::MachineAnalyzer_GetMacAnaData(MeasurementRunComm(), point_, c, v)))
            return false;
        const auto i = static_cast<std::size_t>(point_ + 2);
        t[i] = ScaledTorque(c, tuning::RatedTorqueScale);
        torqueText_[stage_][i] = std::to_string(c);
        double w = 0;
        if (!ScaledSpeed(v, tuning::MeasuredSignalCode, ExtSignalScale, w)) {
            app::ShowMessage("9608", "", app::kStyleExclamation, 0);
            return false;
        }
        s[i] = w;
        speedText_[stage_][i] = std::to_string(v);
    }
    view_.SetBar(stage_ + 1, static_cast<int>(100.0 * (point_ + 1) / (count + 1)));
    if (point_ < count) return true;
    if (stage_ == 2) {
        // The shared series take the three stages only once all of them were fetched.
        using namespace tuning;
        AnalyzerTm222 = torque_[0];
        AnalyzerWr222 = speed_[0];
        AnalyzerTm177 = torque_[1];
        AnalyzerWr177 = speed_[1];
        AnalyzerTm711 = torque_[2];
        AnalyzerWr711 = speed_[2];
        Tm222Text = torqueText_[0];
        Wr222Text = speedText_[0];
        Tm177Text = torqueText_[1];
        Wr177Text = speedText_[1];
        Tm711Text = torqueText_[2];
        Wr711Text = speedText_[2];
    }
    deadline_ = Now() + 1;
    state_ = State::FetchPause;
    return true;
}

bool MeasurementRun::RandomKasin() {
    if (app::CommLost) return false;
    if (!SendRaw(AnalyzerRawCommands.random[0], "0001")) return false;
    randomStarted_ = true;
    if (!SendRaw(AnalyzerRawCommands.random[1], comm::CommandGuardWord())) return false;
    activity_ = 0;
    view_.StartRandomTimer();
    return true;
}

bool MeasurementRun::RandomTick() {
    if (state_ != State::RandomRunning || stepping_) return !stop_ && state_ == State::RandomRunning;
    if (stop_) return false;
    stepping_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{stepping_};
    try {
        if (!app::CommLost && !MeasurementRunFailed(comm::device::TestRun_Refresh(MeasurementRunComm()))) {
            if (++activity_ >= kActivityMaximum) activity_ = 0;
            view_.ShowActivity(activity_, kActivityMaximum);
            return true;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    stop_ = true;
    if (!app::IsOnline) app::ShowMessage("0221", "", app::kStyleInformation, 0);
    state_ = State::Finished;
    return false;
}

bool MeasurementRun::Analyse() {
    using namespace tuning;
    view_.SetBar(4, 0);
    LONG inertia = 0;
    if (MeasurementRunFailed(comm::device::MachineAnalyzer_GetInertia(MeasurementRunComm(), inertia))) return false;
    AnalyzerMotorInertia = inertia / 10000.0;
    if (stop_) return false;
    std::string type, id;
    if (MeasurementRunFailed(comm::device::System_GetServoMotorType(MeasurementRunComm(), type, id))) {
        SimMotorName.clear();
        return false;
    }
    SimMotorName = type;
    AnalyzerEncoderPulses = "-1";
    std::string pulses;
    if (MeasurementRunFailed(comm::device::Diagnosis_GetData(MeasurementRunComm(), 21, pulses))) return false;
    AnalyzerEncoderPulses = pulses;
    ModelCurvesStale = true;
    view_.SetBar(4, 50);
    ComputationView computation(*this);
    Manalysis(AnalyzerTm222, AnalyzerWr222, AnalyzerTm177, AnalyzerWr177, AnalyzerTm711, AnalyzerWr711,
              AnalyzerPointCount, SimSamplePeriod, AnalyzerGain, AnalyzerPhase, AnalyzerFreq, MarkerFreq1, MarkerFreq2,
              AnalyzerInertia, AnalyzerWmax, computation);
    view_.SetBar(4, 100);
    return true;
}

bool MeasurementRun::EndProc() {
    if (SkipsAmplifierCalls()) return true;
    if (MeasurementRunFailed(comm::device::TestRun_SelectRunMode(MeasurementRunComm(), testrun::TestRunMode::Normal)))
        return false;
    LONG mode = 0;
    if (MeasurementRunFailed(comm::device::TestRun_GetCurrentMode(MeasurementRunComm(), mode))) return false;
    app::CurrentTestMode = mode;
    return true;
}

bool MeasurementRun::Publish() {
    if (!EndProc()) return false;
    // A computation that failed publishes nothing: its arrays are no measurement.
    if (errorFlag_) return false;
    using namespace tuning;
    AnalyzerMeasured = true;
    AnalyzerGraphReady = true;
    const double f = MarkerFreq1 / kRadPerSecondPerHz, g = MarkerFreq2 / kRadPerSecondPerHz;
    if (f > 0 && f <= 1125) view_.SetAnalyzerMarkerText(4, vb::Format(f, "#####0"));
    if (g > 0 && g <= 1125) view_.SetAnalyzerMarkerText(3, vb::Format(g, "#####0"));
    view_.ClearAnalyzerFileLabel();
    if (!KsnPr(0)) {
        AnalyzerRunActive = false;
        return false;
    }
    AnalyzerParamFlag = "1";
    EndOfMeasurementFlg = true;
    return true;
}

void MeasurementRun::Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    stop_ = true;
    state_ = State::Finished;
    view_.StopRandomTimer();
    if (errorFlag_) {
        tuning::AnalyzerMeasured = false;
        tuning::AnalyzerGraphReady = false;
    }
    bool focusAnalyzer = false;
    try {
        [&] {
            if (!app::IsOnline) return;
            if (!SkipsAmplifierCalls()) {
                if (app::CommLost) return;
                EndProc();
            }
            if (RandomExcitation && randomStarted_ && !SendRaw(AnalyzerRawCommands.random[1], "0000")) return;
            if (MeasurementRunFailed(
                    comm::device::MachineAnalyzer_SetTorque(MeasurementRunComm(), vb::CInt(ExcitationTorque))))
                return;
            if (!SkipsAmplifierCalls()) {
                LONG word = 0;
                if (MeasurementRunFailed(comm::device::TestRun_GetDIO(MeasurementRunComm(), 1, word))) return;
                if (AnalyzerAxisMode == 0) word ^= Bit(4);
                if (MeasurementRunFailed(comm::device::TestRun_SetDI(MeasurementRunComm(), word))) return;
            }
            if (!RestoreAnalyzerParams()) return;
            if (app::AmplifierType == 12 || app::AmplifierType == 13) app::RefreshStationCaption();
            // A run that ended before the filters were read has nothing of them to write back.
            focusAnalyzer = filterList_.empty() || RestoreFilterParameters(filterList_);
        }();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        focusAnalyzer = false;
    }
    tuning::RunWindowClosed = true;
    tuning::AnalyzerRunActive = false;
    // The analyzer window takes the result over now, not only at its next activation, which may
    // never come (no window manager, another window in front): the flags above come first.
    view_.HandOverClosedRun();
    if (focusAnalyzer) view_.FocusAnalyzerWindow();
}

}  // namespace twr::analyzer
