#include "tuning/gui/gainsearch_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/animation.h"
#include "platform/forms/controls.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "project/gain_search_file.h"
#include "project/project_state.h"
#include "tuning/gain_evaluation.h"
#include "tuning/gain_map.h"
#include "tuning/gui/gain_frm.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

using project::GainSearchData;

namespace {

constexpr int GainsearchT(int pixels) { return forms::PixelsToTwips(pixels); }
constexpr int kGainsearchRows[4] = {3, 4, 6, 7};  // PG1, PG2, VG2, VIC in the gain list
constexpr int kGainsearchWidth = 600, kGainsearchHeight = 300;

const std::string& GainsearchGainCell(int row, int column) {
    return app::ParamListCell(app::GainParamTable, row, column);
}

gain_frm* GainsearchMapWindow() { return dynamic_cast<gain_frm*>(forms::FindLoadedForm("gain_frm")); }

void RunTimeError(const vb::VbError& e) { app::ShowMessage("0039", e.what(), app::kStyleExclamation, 0); }

}  // namespace

gainsearch_frm::gainsearch_frm() : Form("gainsearch_frm", forms::FormKind::Dialog) {
    using namespace forms;
    for (int i = 0; i < 4; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label1", i);
        l->Move(GainsearchT(16), GainsearchT(12 + 34 * i), GainsearchT(kGainsearchWidth - 32), GainsearchT(30));
        l->SetWordWrap(true);
    }
    ProgressBar1 = std::make_unique<ProgressBar>(*this, "ProgressBar1");
    ProgressBar1->Move(GainsearchT(16), GainsearchT(154), GainsearchT(kGainsearchWidth - 120), GainsearchT(22));
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(100);
    Label7 = std::make_unique<Label>(*this, "Label7");
    Label7->Move(GainsearchT(kGainsearchWidth - 96), GainsearchT(154), GainsearchT(80), GainsearchT(22));
    for (int i = 0; i < 3; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<CommandButton>(*this, "Command1", i);
        b->Move(GainsearchT(16 + 100 * i), GainsearchT(244), GainsearchT(92), GainsearchT(30));
        b->Click = [this, i] { Command1_Click(i); };
    }
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(GainsearchT(kGainsearchWidth - 108), GainsearchT(244), GainsearchT(92), GainsearchT(30));
    Command2->Click = [this] { Command2_Click(); };
    Animation1 = std::make_unique<Animation>(*this, "Animation1");
    Animation1->Move(GainsearchT(16), GainsearchT(186), GainsearchT(48), GainsearchT(48));
    Timer1 = std::make_unique<Timer>(*this, "Timer1");
    Timer1->SetInterval(10);
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, GainsearchT(kGainsearchWidth), GainsearchT(kGainsearchHeight));
}

gainsearch_frm::~gainsearch_frm() = default;

void gainsearch_frm::Form_Load() {
    GainRunCloseRequest = false;
    try {
        ReadEvalWeights();
    } catch (const vb::VbError& e) {
        RunTimeError(e);
        GainRunCloseRequest = true;
        return;
    }
    app::ApplyFormLook(*this, -1);
    texts.assign(9, "");
    if (app::LoadFormTexts(texts, "6001") != -1) {
        GainRunCloseRequest = true;
        return;
    }
    SetCaption(texts[1]);
    for (int i = 0; i < 4; ++i) Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
    for (int i = 0; i < 3; ++i)
        Command1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(6 + i)]);
    Command2->SetCaption(app::CommonButtonTexts[3]);
    app::CenterForm(*this);
    run_.SetState(kGainReady);
    GainRunWindowOpen = true;
    if (gain_frm* map = GainsearchMapWindow()) map->Command10->SetEnabled(false);
    if (app::IsOnline) BefoGain();
}

void gainsearch_frm::BefoGain() {
    saved_ = {};
    for (int i = 0; i < 4; ++i) {
        LONG valueType = 0;
        std::string value;
        const LONG r = comm::ReadParameter(GainsearchGainCell(kGainsearchRows[i], 4),
                                           GainsearchGainCell(kGainsearchRows[i], 1), valueType, value);
        if (!((r == -1 || r > 0) && valueType != 0)) {
            if (r != 0) comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            break;
        }
        saved_[static_cast<std::size_t>(i)] = value;
    }
    if (forms::Form* wizard = forms::FindLoadedForm("gainsearchwiz1_frm")) wizard->Unload();
}

void gainsearch_frm::Form_Activate() {
    GainSearchWindowName = Name();
    if (GainRunCloseRequest) {
        Unload();
        return;
    }
    app::ShellSetMenuState(0, 0);
    app::ShellSetMainMenuEnabled(2, 0, menu2_);
    app::ShellSetMainMenuEnabled(3, 0, menu3_);
    std::int16_t unused = 0;
    app::ShellSetMainMenuEnabled(13, 0, unused);
}

void gainsearch_frm::Command1_Click(int index) {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        Unload();
        return;
    }
    if (index == 1) {
        if (run_.PauseOrResume()) {
            const bool running = run_.State() == kGainRunning;
            Command1[2]->SetEnabled(running);
            if (running)
                Animation1->Play();
            else
                Animation1->Stop();
        }
        return;
    }
    if (index == 2) {
        if (run_.State() != kGainRunning) return;
        auto r = run_.Stop();
        ProgressBar1->SetValue(0);
        Command1[0]->SetEnabled(true);
        EndAnimation();
        Label7->SetCaption("");
        app::ShowMessage("0095", "", app::kStyleOk, 0);
        if (r && comm::device::IsFailure(static_cast<LONG>(*r)) &&
            comm::CheckComResult(static_cast<LONG>(*r), "", nullptr, nullptr, nullptr, 0) == 0)
            Unload();
        return;
    }
    StartRun();
}

void gainsearch_frm::StartRun() {
    // A run needs every gain of the opening to give back at the close.
    for (const std::string& s : saved_)
        if (s.empty()) {
            app::ShowMessage("0103", "", app::kStyleExclamation, 0);
            return;
        }
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    try {
        if (app::AmplifierType == 11 || app::AmplifierType == 13) {
            LONG mode = 0;
            bool flag = false;
            const LONG r = comm::device::TestRun_GetCurrentMode2(c, mode, flag);
            if (comm::device::IsFailure(r)) {
                comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
                Unload();
                return;
            }
            if (flag) {
                app::ShowMessage("0162", "", app::kStyleExclamation, 0);
                return;
            }
        }
        LONG dio = 0;
        if (LONG r = comm::device::TestRun_GetDIO(c, 1, dio); comm::device::IsFailure(r)) {
            comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            const auto axis = static_cast<std::size_t>(app::AxisIndex);
            if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
            Unload();
            return;
        }
        bool son = false;
        if (LONG r = comm::device::TestRun_GetSON(c, son); comm::device::IsFailure(r)) {
            comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0);
            Unload();
            return;
        }
    } catch (const vb::VbError& e) {
        RunTimeError(e);
        Unload();
        return;
    }
    Command1[0]->SetEnabled(false);
    Animation1->Open(app::DataFolder + "search.avi");
    Animation1->Play();
    ProgressBar1->SetValue(0);
    Label7->SetCaption("");
    run_.Start();
    Timer1->SetEnabled(true);
}

void gainsearch_frm::ShowProgress() {
    if (run_.State() != kGainRunning) return;
    ProgressBar1->SetValue(run_.Percent());
    Label7->SetCaption(run_.ProgressLabel());
}

void gainsearch_frm::Timer1_Timer() {
    // The run's own clock: the timer's interval, whatever the event loop's delays.
    clockMs_ += Timer1->Interval();
    using O = GainSearchRun::Outcome;
    const O o = run_.Step(clockMs_);
    ShowProgress();
    if (o == O::Working) return;
    Timer1->SetEnabled(false);
    EndAnimation();
    switch (o) {
    case O::SetupRefused:
        app::ShowMessage("0103", "", app::kStyleExclamation, 0);
        Command1[0]->SetEnabled(true);
        return;
    case O::SetupLost: Unload(); return;
    case O::Failed:
        app::ShowMessage("0103", "", app::kStyleExclamation, 0);
        Unload();
        return;
    case O::Stopped: Command1[0]->SetEnabled(true); return;
    case O::Closed:
        if (!IsUnloading()) Unload();
        return;
    case O::Completed: {
        Command1[0]->SetEnabled(true);
        GainSearchData.ResultValid = true;
        FitSettleRange();
        if (gain_frm* map = GainsearchMapWindow()) RedrawGainMap(map->MapView());
        app::ShellSetMenuState(1, 0);
        app::ShowMessage("0094", "", app::kStyleInformation, 0);
        Unload();
        return;
    }
    case O::Working: return;
    }
}

void gainsearch_frm::EndAnimation() {
    Animation1->Stop();
    Animation1->Close();
}

void gainsearch_frm::Command2_Click() {
    try {
        Unload();
    } catch (const vb::VbError& e) {
        RunTimeError(e);
    }
}

void gainsearch_frm::Form_Unload(int& cancel) {
    cancel = 0;
    std::int16_t unused = 0;
    if (app::AmplifierType != 14) {
        if (menu2_) app::ShellSetMainMenuEnabled(2, 1, unused);
        if (menu3_) app::ShellSetMainMenuEnabled(3, 1, unused);
    }
    app::ShellSetMainMenuEnabled(13, 1, unused);
    bool refocus = false;
    gain_frm* map = GainsearchMapWindow();
    if (GainRunCloseRequest && run_.State() == kGainReady && !run_.InProgress()) {
        // The opening failed: nothing was started.
        GainRunWindowOpen = false;
        return;
    }
    if (!(app::HostStartMode == 2 && !comm::DeviceLinkOpened)) {
        if (!GainSearchData.ResultValid && map) {
            ClearGainResults(map->MapView());
            ClearGainMap(map->MapView());
        }
        bool restore = true;
        if (app::IsOnline) {
            const std::int16_t s = run_.State();
            if (s == kGainRunning || s == kGainPaused) {
                const long r = GainSearchRun::LeaveMeasurement();
                if (comm::device::IsFailure(static_cast<LONG>(r)) &&
                    comm::CheckComResult(static_cast<LONG>(r), "", nullptr, nullptr, nullptr, 0) == 0)
                    restore = false;
            }
            const bool started = s == kGainRunning || s == kGainStopped || s == kGainCompleted || s == kGainPaused;
            if (restore && started) {
                app::ShowMessage("0101", "", app::kStyleOk, 0);
                if (!Command1[0]->Enabled() && run_.InProgress() && !project::ClosingWindows && app::HostStartMode != 0)
                    cancel = 1;  // the window stays until the run has ended
                run_.Close();
                forms::SetMousePointer(11);
                for (int i = 0; i < 4; ++i) {
                    const std::string& value = saved_[static_cast<std::size_t>(i)];
                    // A gain that was never read is not written.
                    if (value.empty()) continue;
                    const LONG r = comm::WriteParameter(GainsearchGainCell(kGainsearchRows[i], 4),
                                                        {GainsearchGainCell(kGainsearchRows[i], 1)}, {value}, 1);
                    if (r < 0 && r != -1 && comm::CheckComResult(r, "", nullptr, nullptr, nullptr, 0) == 0) break;
                }
            }
            run_.Close();
        }
        if (cancel == 0) {
            forms::SetMousePointer(0);
            GainRunCloseRequest = true;
            run_.Close();
            Timer1->SetEnabled(false);
        }
        refocus = true;
    }
    if (cancel != 0) return;
    forms::SetMousePointer(0);
    GainRunWindowOpen = false;
    if (refocus && map) {
        map->Activate();
        if (app::IsOnline) map->Command1->SetEnabled(true);
    }
}

}  // namespace twr::tuning
