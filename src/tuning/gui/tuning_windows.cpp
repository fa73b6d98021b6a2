#include "tuning/gui/tuning_windows.h"

#include <QMdiArea>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/message_service.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {

// The link check of the openers: the servo-on state could be read (a failure is reported).
bool LinkAlive() { return !params::GetServoOnState(1).empty(); }

// Shows a window that may close itself while it loads; true when it is still loaded.
bool ShowIfItStays(const std::string& name) {
    try {
        forms::ShowForm(name);
    } catch (const vb::VbError&) {
        // The window reported its own trouble; whether it stayed is what counts.
    }
    forms::Form* form = forms::FindLoadedForm(name);
    if (form == nullptr) return false;
    form->Activate();
    return true;
}

bool OpenAfterLinkCheck(const std::string& name) {
    if (!LinkAlive()) return false;
    ShowSubWindow(name);
    return true;
}

// The height of a loaded tuning window, 0 when it is not loaded.
int TuningWindowHeight(const char* name) {
    forms::Form* form = forms::FindLoadedForm(name);
    if (form == nullptr) return 0;
    if (auto* host = dynamic_cast<TuningWindowHost*>(form)) return host->WindowHeight();
    return form->Height();
}

}  // namespace

void ShowSubWindow(const std::string& name) {
    if (forms::Form* form = forms::ShowForm(name)) form->Activate();
}

bool OpenTuningWriteWindow() { return LinkAlive() && ShowIfItStays("TunWtPr_frm"); }
bool OpenParamMonitorWindow() { return LinkAlive() && ShowIfItStays("TunAmpPrMoni_frm"); }
bool OpenGainSwitchWindow() { return OpenAfterLinkCheck("TunGainSet_frm"); }
bool OpenNotchFilterWindow() { return OpenAfterLinkCheck("TunFltrMnul_frm"); }
bool OpenOvershootWindow() { return OpenAfterLinkCheck("TunMcn_frm"); }

bool OpenVibrationWindow() {
    if (!LinkAlive()) return false;
    app::ShowMessage("0253", "", app::kStyleInformation, 0);
    ShowSubWindow("TunVrfMnul_frm");
    return true;
}

bool OpenCommandFilterWindow() {
    std::string mode;
    try {
        LONG code = 0;
        if (!ReadTuningItem(24, mode, code)) {
            ReportItemReadFailure(code);
            return false;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
    ControlModeDigit = mode.empty() ? 0 : static_cast<std::int16_t>(vb::Val("&H" + mode.substr(mode.size() - 1)));
    switch (ControlModeDigit) {
    case 0:
    case 5: ShowSubWindow("TunComFltPT_frm"); break;
    case 1:
        ShowSubWindow("TunComFltPT_frm");
        ShowSubWindow("TunComFltVT_frm");
        break;
    case 2:
    case 3:
    case 6:
    case 7: ShowSubWindow("TunComFltVT_frm"); break;
    default: break;
    }
    return true;
}

bool WriteInertiaRatio(forms::TextBox& box) {
    const std::string text = box.Text();
    std::string shown;
    bool refused = false;
    if (!WriteInertiaRatioText(text, shown, refused)) {
        // A refused text stays for correcting; a failed write leaves the box as it is.
        if (refused) {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(text::Len(text)));
            box.SetFocus();
        }
        return false;
    }
    box.SetText(shown);
    return true;
}

void WhenLeftForAnotherWindow(forms::Form& window, forms::TextBox& box, std::function<void()> action) {
    // The window the focus went to is the active one once the move has ended (its activation may
    // come after the focus left); a message box over the window is no other window: the entry
    // waits for it.
    QTimer::singleShot(0, box.Widget(), [&window, action = std::move(action)] {
        if (window.IsLoaded() && forms::ActiveForm() != &window) action();
    });
}

void ShowTuningWindowsOffline() {
    for (forms::Form* form : forms::LoadedForms()) {
        if (form->Name() != "TunMnul_frm" && form->Name() != "TunAuto_frm") continue;
        if (auto* host = dynamic_cast<TuningWindowHost*>(form)) host->ShowOfflineDisplay();
    }
}

void FitTuningWindow(forms::Form& window) {
    const std::int16_t mode = TuningWindowMode;
    const auto& codes = TuningModeCodes;
    bool known = true;
    int h = 0;
    if (mode == 0) {
        const forms::Form* active = forms::ActiveForm();
        h = active != nullptr ? active->Height() : 0;
    } else if (mode == codes.Auto1 || mode == codes.Auto2) {
        h = TuningWindowHeight("TunAuto_frm");
    } else if (mode == codes.Manual || mode == codes.Manual2) {
        h = TuningWindowHeight("TunMnul_frm");
    } else {
        known = false;
    }
    const QMdiArea* area = forms::MdiArea();
    const int client = area != nullptr ? forms::PixelsToTwips(area->height()) : forms::ScreenHeight();
    const int below = known ? h + 5 : 0;
    const int fits = client - window.Height();
    window.Move(0, std::min(below, fits));
}

void CreateNotchDetailForm() { forms::FormInstance(kNotchDetailFormName); }

forms::Form* NotchDetailForm() { return forms::FormInstance(kNotchDetailFormName); }

void UnloadTuningSubWindows() {
    static constexpr const char* kOrder[] = {
        "TunComFltPT_frm", "TunComFltVT_frm", kNotchDetailFormName, "TunFltrMnul_frm",  "TunGain_frm",   "TunMcn_frm",
        "TunVrfMnul_frm",  "TunWtPr_frm",     "TunCmpErr_frm",      "TunAmpPrMoni_frm", "TunGainSet_frm"};
    for (const char* name : kOrder) {
        if (forms::Form* form = forms::FindLoadedForm(name)) form->Unload();
    }
}

void FocusAfterFailedWrite(forms::Form& dialog, const std::string& controlName, std::int16_t index,
                           std::int16_t continuousWrite, std::int16_t writeFailed) {
    if (continuousWrite != 1 || writeFailed != -1) return;
    forms::Control* control = dialog.FindControl(controlName, index);
    // A control that is not there cannot take the focus: the caller's handler reports it.
    if (control == nullptr) vb::RaiseVbError(vb::VbErrInvalidCall);
    control->SetFocus();
}

void CloseAfterFailedWrite(forms::Form& dialog, std::int16_t continuousWrite, std::int16_t& writeFailed) {
    try {
        if (continuousWrite != 1 || writeFailed != -1) return;
        writeFailed = 0;
        dialog.Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::tuning
