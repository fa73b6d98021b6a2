/*
 * Runs two windows over the same tuning-item panel: one shows the PC-side values and hands the
 * write to the shared writer, the other polls the amplifier for the same items. Both build their
 * lists while loading and unload themselves if the texts, the lists or the panel fail. In the
 * monitor, activation starts a timer whose tick calls AmpRd and then shows the values. AmpRd
 * yields to the window loop between reads, so a close or another tick can arrive in the middle;
 * the flags closing and polling handle that.
 */
#include "tuning/gui/tunwtpr_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_writer.h"

namespace twr::tuning {

namespace {

constexpr int kTunwtprButtonWidth = 1200;
constexpr int kTunwtprButtonHeight = 375;
// The outer height: the buttons, a margin and the title bar.
constexpr int kWindowHeight = TuningPanelControls::kButtonTop + kTunwtprButtonHeight + 780;
constexpr int kWindowWidth = TuningPanelControls::kWidth + 120;

// An empty table gives -1, which is why the callers size their vectors from at least 40.
int LastRow() { return static_cast<int>(app::TuningParamTable.size()) - 1; }

}  // namespace

TunWtPr_frm::TunWtPr_frm() : Form("TunWtPr_frm", forms::FormKind::MdiChild) {
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<forms::CommandButton>(*this, "Command1", k);
        Command1[k]->Move(TuningPanelControls::kWidth - 120 - (2 - k) * (kTunwtprButtonWidth + 120),
                          TuningPanelControls::kButtonTop, kTunwtprButtonWidth, kTunwtprButtonHeight);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    SetKeyPreview(true);
    Move(0, 0, kWindowWidth, kWindowHeight);
}

TunWtPr_frm::~TunWtPr_frm() = default;

void TunWtPr_frm::Form_Load() {
    try {
        TuningWriter& writer = SharedTuningWriter();
        // The writer is shared and outlives this window, so a chord pressed in an earlier session
        // would otherwise still be in force.
        writer.extended = false;
        app::ApplyFormLook(*this, 0);
        app::CenterForm(*this);
        texts.assign(76, "");
        // The order matters: the panel is laid out from the lists, and the first step that fails
        // skips the rest.
        if (app::LoadFormTexts(texts, "7401") != -1 || !BuildTuningParamLists(writer.lists) ||
            !ShowTuningParamList(kPanelWriteWindow, *this, texts, writer.lists)) {
            Unload();
            return;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunWtPr_frm::Form_Activate() {
    try {
        // The PC-side values; the control-mode items and the unused item have none.
        std::vector<std::string> shown(static_cast<std::size_t>(std::max(LastRow(), 40) + 1));
        // Both bounds are needed, since the two arrays are sized independently. Items above 40
        // stay blank.
        for (int item = 2; item < static_cast<int>(shown.size()) && item < app::kTuningValueRows; ++item) {
            if (item == 5 || item == 24) continue;
            if (item > 40) break;
            shown[static_cast<std::size_t>(item)] = app::TuningValue[static_cast<std::size_t>(item)];
        }
        const TuningParamLists& lists = SharedTuningWriter().lists;
        ShowTuningParamValues(*this, shown, lists.filter.size(), lists.vibration.size());
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunWtPr_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!IsRevealChord(keyCode, shift)) return;
    try {
        RevealHiddenTuningRows(*this);
        // Set only after the rows were revealed, so an error there leaves the writer without the
        // extended items.
        SharedTuningWriter().extended = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunWtPr_frm::Command1_Click(int index) {
    TuningWriteDone = false;
    bool done = false;
    if (index == 0) {
        // Starting at -1 makes a false result that leaves the flag alone count as a failure.
        std::int16_t stpFlg = -1;
        done = SharedTuningWriter().AmpWrt(stpFlg);
        // A failure, not a Cancel: the tuning windows show that the amplifier is out of reach.
        if (!done && stpFlg == -1) ShowTuningWindowsOffline();
    }
    // The window closes whatever the outcome. The done flag is set after this, so code that runs
    // during the unload still sees false.
    Unload();
    if (done) TuningWriteDone = true;
}

TunAmpPrMoni_frm::TunAmpPrMoni_frm() : Form("TunAmpPrMoni_frm", forms::FormKind::MdiChild) {
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1", 0);
    Command1->Move(TuningPanelControls::kWidth - 120 - kTunwtprButtonWidth - 120, TuningPanelControls::kButtonTop,
                   kTunwtprButtonWidth, kTunwtprButtonHeight);
    Command1->Click = [this] { Command1_Click(); };
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    SetKeyPreview(true);
    Move(0, 0, kWindowWidth, kWindowHeight);
}

TunAmpPrMoni_frm::~TunAmpPrMoni_frm() = default;

void TunAmpPrMoni_frm::Form_Load() {
    try {
        // Form_Unload leaves closing set; without this reset a window loaded again would return
        // from each tick before polling.
        closing = false;
        firstPoll = false;
        polling = false;
        app::ApplyFormLook(*this, -1);
        app::CenterForm(*this);
        texts.assign(71, "");
        if (app::LoadFormTexts(texts, "6901") != -1 || !BuildTuningParamLists(lists) ||
            !ShowTuningParamList(kPanelMonitor, *this, texts, lists)) {
            Unload();
            return;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAmpPrMoni_frm::Form_Activate() {
    Timer1->SetInterval(500);
    Timer1->SetEnabled(true);
}

void TunAmpPrMoni_frm::Timer1_Timer() {
    // A tick that comes while a poll waits in one of its yields starts no second poll.
    if (polling) return;
    try {
        // Pending events run first; a close among them sets closing, which is tested before the
        // poll begins.
        forms::DoEvents();
        if (closing) return;
        polling = true;
        const bool read = AmpRd();
        polling = false;
        if (closing) return;  // closed during the poll: nothing more to say
        if (!read) {
            if (!app::IsOnline) ShowTuningWindowsOffline();
            Unload();
            return;
        }
        ShowTuningParamValues(*this, values, lists.filter.size(), lists.vibration.size());
        firstPoll = true;
    } catch (const vb::VbError& e) {
        // Left set, this flag would turn away all later ticks.
        polling = false;
        app::ReportRunTimeError(e);
    }
}

bool TunAmpPrMoni_frm::AmpRd() {
    const int last = LastRow();
    values.assign(static_cast<std::size_t>(std::max(last, 40) + 1), "");
    // The hourglass appears only until the first values have been shown, not every 500 ms.
    const bool busy = !firstPoll;
    if (busy) forms::SetMousePointer(forms::vbHourglass);
    bool result = true;
    try {
        for (int item = 2; item <= last; ++item) {
            const std::string& number = app::ParamListCell(app::TuningParamTable, item, 1);
            const std::string& group = app::ParamListCell(app::TuningParamTable, item, 4);
            if (number == "32" && group == "2") continue;
            LONG valueType = 0;
            std::string value;
            const LONG code = comm::ReadParameter(group, number, valueType, value);
            // A read counts as good when the code is -1 or positive and a type came back: code 3
            // with type 0 is a failure, and so is code 0.
            if (!((code == -1 || code > 0) && valueType != 0)) {
                ReportItemReadFailure(code);
                result = false;
                break;
            }
            // The window can close during this yield, so the flag is tested before the value is
            // stored.
            forms::DoEvents();
            if (closing) {
                result = false;
                break;
            }
            values[static_cast<std::size_t>(item)] = value;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        result = false;
    }
    // Errors are caught above, so the pointer is restored after a failed or abandoned poll too.
    if (busy) forms::SetMousePointer(forms::vbDefault);
    return result;
}

void TunAmpPrMoni_frm::Command1_Click() { Unload(); }

void TunAmpPrMoni_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // Set for a poll that is waiting in a yield: it sees the flag when it resumes and ends.
    closing = true;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
}

void TunAmpPrMoni_frm::Form_KeyDown(int& keyCode, int shift) {
    // Only the display changes here, because AmpRd reads the hidden items as well.
    if (!IsRevealChord(keyCode, shift)) return;
    try {
        RevealHiddenTuningRows(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::tuning
