#include "analyzer/gui/start_dialogs.h"

#include "analyzer/measurement_run.h"
#include "analyzer/param_guard.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "testrun/test_mode.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

IDispTsSvCommunication* Comm() { return comm::CurrentComm.Get(); }

bool Failed(LONG r) {
    if (!comm::device::IsFailure(r)) return false;
    comm::CheckComResult(r);
    return true;
}

void EnableAnalyzerEnd(bool enabled) {
    if (forms::Form* w = forms::FindLoadedForm("macana_frm"))
        if (forms::Control* end = w->FindControl("Command6")) end->SetEnabled(enabled);
}

}  // namespace

int LeaveForCancel() {
    if (app::AmplifierType == 14 && app::AmplifierSubKind == 2) return -1;
    if (Failed(comm::device::TestRun_SelectRunMode(Comm(), testrun::TestRunMode::Normal))) return 0;
    LONG mode = 0;
    if (Failed(comm::device::TestRun_GetCurrentMode(Comm(), mode))) return 0;
    app::CurrentTestMode = mode;
    return RestoreAnalyzerParams() ? 2 : 1;
}

// --- manaope_frm -------------------------------------------------------------------------------

manaope_frm::manaope_frm() : Form("manaope_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 11; ++i) {
        auto& l = Label[static_cast<std::size_t>(i)];
        l = std::make_unique<forms::Label>(*this, "Label" + std::to_string(i + 1));
        l->Move(360, 240 + i * 330, 6600, 285);
    }
    for (int i = 0; i < 2; ++i) {
        Command1[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        Command1[static_cast<std::size_t>(i)]->Move(3720 + i * 1680, 4080, 1560, 435);
        Command1[static_cast<std::size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    }
    ActivateTimer = std::make_unique<forms::Timer>(*this, "ActivateTimer");
    ActivateTimer->TimerEvent = [this] {
        ActivateTimer->SetEnabled(false);
        ActivationChecks();
    };
    Move(0, 0, 7320, 5100);
}

manaope_frm::~manaope_frm() = default;

void manaope_frm::CloseDialog() {
    tuning::AnalyzerRunActive = false;
    if (IsLoaded() && !IsUnloading()) Unload();
}

void manaope_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        app::CenterForm(*this);
        Activated = false;
        FormTexts.assign(13, std::string());
        if (app::LoadFormTexts(FormTexts, "5401") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 1; i <= 11; ++i)
            if (forms::Control* c = FindControl("Label" + std::to_string(i)))
                c->SetCaption(FormTexts[static_cast<std::size_t>(i + 1)]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        tuning::AnalyzerRunActive = true;
        EnableAnalyzerEnd(false);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void manaope_frm::Form_Activate() {
    if (Activated) return;
    Activated = true;
    // The checks come once the dialog shows, from its own event, not inside the show.
    ActivateTimer->SetInterval(1);
    ActivateTimer->SetEnabled(true);
}

void manaope_frm::ActivationChecks() {
    if (!IsLoaded()) return;
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return;
    }
    try {
        LONG mode = 0;
        if (Failed(comm::device::TestRun_GetCurrentMode(Comm(), mode))) {
            const auto axis = static_cast<std::size_t>(app::AxisIndex);
            if (axis < comm::AxisAlarmShown.size()) comm::AxisAlarmShown[axis] = 0;
            CloseDialog();
            return;
        }
        if (mode == testrun::TestRunMode::Analyzer) return;
        if (RestoreAnalyzerParams()) app::ShowMessage("0269", "", app::kStyleExclamation, 0);
        CloseDialog();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        CloseDialog();
    }
}

void manaope_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            if (!StartRunLog()) return;
            forms::ShowForm("manamsg_frm");
            if (IsLoaded()) Unload();
        } else if (index == 1) {
            LeaveForCancel();
            CloseDialog();
        }
    } catch (const vb::VbError& e) {
        const int n = e.number;
        if (n == 54 || n == 70 || n == 75 || n == 76)
            app::ShowMessage("0122", std::to_string(n) + " " + e.description, app::kStyleExclamation, 0);
        else
            app::ShowMessage("0039", std::to_string(n), app::kStyleExclamation, 0);
        CloseDialog();
    }
}

void manaope_frm::Form_Unload(int& /*cancel*/) {
    ActivateTimer->SetEnabled(false);
    app::EmptyHandler(*this);
}

// --- manamsg_frm -------------------------------------------------------------------------------

manamsg_frm::manamsg_frm() : Form("manamsg_frm", forms::FormKind::Dialog) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1", 0);
    Label1->Move(360, 300, 6600, 855);
    Label1->SetWordWrap(true);
    for (int i = 0; i < 2; ++i) {
        Command1[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        Command1[static_cast<std::size_t>(i)]->Move(3720 + i * 1680, 1440, 1560, 435);
        Command1[static_cast<std::size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, 7320, 2520);
}

manamsg_frm::~manamsg_frm() = default;

void manamsg_frm::CloseDialog() {
    tuning::AnalyzerRunActive = false;
    if (IsLoaded() && !IsUnloading()) Unload();
}

void manamsg_frm::Form_Load() {
    app::ApplyFormLook(*this, 0);
    app::CenterForm(*this);
    FormTexts.assign(3, std::string());
    if (app::LoadFormTexts(FormTexts, "A401") != -1 || FormTexts[1].empty()) {
        Unload();
        return;
    }
    SetCaption(FormTexts[1]);
    Label1->SetCaption(FormTexts[2]);
    Command1[0]->SetCaption(app::CommonButtonTexts[1]);
    Command1[1]->SetCaption(app::CommonButtonTexts[2]);
}

void manamsg_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            forms::ShowForm("manadat_frm");
            if (IsLoaded()) Unload();
        } else if (index == 1) {
            // A restore that failed keeps the measured flag: the parameters are not as before.
            const int left = LeaveForCancel();
            if (left == -1 || left == 2) tuning::AnalyzerMeasured = false;
            CloseDialog();
        }
    } catch (const vb::VbError& e) {
        app::ShowMessage(e.number == 70 ? "0122" : "0039", std::to_string(e.number), app::kStyleExclamation, 0);
        CloseDialog();
    }
}

void manamsg_frm::Form_Unload(int& /*cancel*/) { app::EmptyHandler(*this); }

}  // namespace twr::analyzer
