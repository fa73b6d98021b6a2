/*
 * Runs the vibration tuning of the amplifier and lets its four values be edited. Activation reads
 * the mode item, whose state digit decides which mode button is highlighted, whether the boxes can
 * be edited and whether a timer follows a run already going on. The mode buttons write a new digit
 * through SetVrfTun, and the timer polls until the state is 0 or 2, then refreshes the boxes. Box
 * entries are written at once in continuous-write mode; otherwise OK stores them in the shared
 * tuning values. Link failures mostly end in closing the dialog.
 */
#include "tuning/gui/tunvrfmnul_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {

constexpr int kTunvrfmnulTextCount = 10;
// Box i edits item 32 + i, so the four rows cover items 32 to 35.
constexpr int kFirstItem = 32;
constexpr int kTunvrfmnulModeItem = 30;
constexpr forms::VbColor kBoxGrey = 0xE0E0E0;
constexpr forms::VbColor kTunvrfmnulButtonGrey = 0xC0C0C0;
constexpr forms::VbColor kTunvrfmnulButtonChosen = 0xFFFFC0;
// The styles are sums of the VB message box flags: 308 = 4 (Yes/No) + 48 (exclamation) + 256
// (second button, No, as the default), and 49 = 1 (OK/Cancel) + 48.
constexpr std::int16_t kYesNoExclamationNo = 308;
constexpr std::int16_t kTunvrfmnulOkCancelExclamation = 49;
constexpr std::int16_t kOkExclamation = 48;

const std::string& TunvrfmnulCell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
std::string& TunvrfmnulValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
std::string TunvrfmnulSymbolText(int row) { return "(" + TunvrfmnulCell(row, 5) + ":" + TunvrfmnulCell(row, 6) + ")"; }
// A code of -1 or above 0 means the write went through; 0 and the other negative codes mean it
// failed.
bool TunvrfmnulWritten(LONG code) { return code == -1 || code > 0; }
// Gives the state digit of a mode text as a number, or -1 when it is no digit. -1 equals no button
// index, so DspStt then highlights nothing and locks the boxes.
int StateOf(const std::string& mode) {
    const char c = TuningStateDigit(text::Trim(mode));
    return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Creates a control and places it in one step, in twips; index -1 stands for a control that is not
// in an array.
template <class C>
std::unique_ptr<C> TunvrfmnulMake(forms::Form& w, const char* name, int index, int left, int top, int width,
                                  int height) {
    auto c = std::make_unique<C>(w, name, index);
    c->Move(left, top, width, height);
    return c;
}

constexpr int kTunvrfmnulFormWidth = 8400, kTunvrfmnulButtonWidth = 1260;

}  // namespace

TunVrfMnul_frm::TunVrfMnul_frm() : Form("TunVrfMnul_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Rows are 420 apart, with tops at 150, 570, 990 and 1410. The last box ends at 1725,
        // above the line at 1860.
        const int top = 150 + i * 420;
        Label1[k] = TunvrfmnulMake<forms::Label>(*this, "Label1", i, 120, top + 30, 4440, 255);
        Text1[k] = TunvrfmnulMake<forms::TextBox>(*this, "Text1", i, 4620, top, 1080, 315);
        Label2[k] = TunvrfmnulMake<forms::Label>(*this, "Label2", i, 5760, top + 30, 2400, 255);
        auto& box = *Text1[k];
        box.Validate = [this, i](bool& cancel) { Text1_Validate(i, cancel); };
        // Enter does not move the focus, so the check is called by hand. If the write failed, the
        // focus is then pushed to the second Command1 button, and the box's lost-focus handler
        // closes the dialog. The cancel result is not needed, as the box keeps the focus anyway.
        box.KeyDown = [this, i](int& key, int) {
            if (key != forms::vbKeyReturn) return;
            bool cancel = false;
            Text1_Validate(i, cancel);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        box.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
    }
    Line2 = std::make_unique<forms::LineShape>(*this, "Line2");
    Line2->SetPoints(120, 1860, kTunvrfmnulFormWidth - 240, 1860);
    Label8 = TunvrfmnulMake<forms::Label>(*this, "Label8", -1, 120, 1980, 8040, 255);
    for (int i = 0; i < 3; ++i) {
        auto& b = Command3[static_cast<std::size_t>(i)];
        b = TunvrfmnulMake<forms::CommandButton>(*this, "Command3", i, 120 + i * 2700, 2310, 2580, 375);
        b->Click = [this, i] { Command3_Click(i); };
    }
    Label3 = TunvrfmnulMake<forms::Label>(*this, "Label3", -1, 120, 2820, 8040, 375);
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        // Places the buttons from the right edge: 8400 - 240 - 2520 - 120 = 5520 and 8400 - 240 -
        // 1260 = 6900, with a gap of 120.
        b = TunvrfmnulMake<forms::CommandButton>(
            *this, "Command1", i, kTunvrfmnulFormWidth - 240 - (2 - i) * kTunvrfmnulButtonWidth - (1 - i) * 120, 3360,
            kTunvrfmnulButtonWidth, 375);
        b->Click = [this, i] { Command1_Click(i); };
    }
    // Close leaves whatever a box holds: it never waits for a correction.
    Command1[1]->SetCausesValidation(false);
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    // Lets Form_KeyDown see the reveal chord whichever control has the focus.
    SetKeyPreview(true);
    Move(0, 0, kTunvrfmnulFormWidth, 4380);
}

TunVrfMnul_frm::~TunVrfMnul_frm() = default;

void TunVrfMnul_frm::Form_Load() {
    offChosen_ = false;
    manualChosen_ = false;
    WriteFailed = 0;
    activating_ = false;
    try {
        // A dialog loaded again on the same instance starts as at its first load.
        for (forms::Control* c : Controls()) {
            // The timer is left out so that this loop cannot start it; it is stopped explicitly
            // below.
            if (c == Timer1.get()) continue;
            c->SetEnabled(true);
            c->SetVisible(true);
        }
        Timer1->SetEnabled(false);
        Timer1->SetInterval(0);
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        texts.assign(kTunvrfmnulTextCount + 1, "");
        if (app::LoadFormTexts(texts, "BC01") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int i = 0; i < 4; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)] +
                                                            TunvrfmnulSymbolText(kFirstItem + i));
        Label8->SetCaption(texts[10] + TunvrfmnulSymbolText(kTunvrfmnulModeItem));
        for (int i = 0; i < 3; ++i)
            Command3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 7)]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        // Rows 2 and 3 stay hidden until the key chord in Form_KeyDown. They are still filled,
        // refreshed and stored like the others. This must come after the loop that makes all
        // controls visible.
        for (std::size_t k = 2; k < 4; ++k) {
            Label1[k]->SetVisible(false);
            Label2[k]->SetVisible(false);
            Text1[k]->SetVisible(false);
        }
        if (ContinuousWrite == 1) {
            Label3->SetCaption(texts[6]);
            Label3->SetBackColor(forms::vbRed);
            Label3->SetForeColor(forms::vbWhite);  // dark text on that red reads poorly
        } else {
            Label3->SetVisible(false);
        }
        bool found = true;
        std::string symbol, abbrev, name, unit, range, initial;
        for (int i = 0; i < 4; ++i) {
            const int item = kFirstItem + i;
            if (params::LookupParameterDefinition(TunvrfmnulCell(item, 4), TunvrfmnulCell(item, 1), symbol, abbrev,
                                                  name, unit, range, initial) != -1) {
                // The loop goes on after a missing definition, and the dialog closes once all four
                // have been looked up.
                found = false;
                continue;
            }
            // The decimals of the initial value set the format that Text1_Validate gives to an
            // accepted entry.
            decimals_[static_cast<std::size_t>(i)] = static_cast<int>(vb::Val(CountDecimals(initial)));
            Label2[static_cast<std::size_t>(i)]->SetCaption(TunvrfmnulCell(item, 2) + "-" + TunvrfmnulCell(item, 3) +
                                                            " " + text::Trim(unit));
        }
        if (!found) {
            Unload();
            return;
        }
        // The boxes start with the PC-side values. The amplifier's own values come later through
        // GetDspVrf, called by the timer and the mode buttons.
        for (int i = 0; i < 4; ++i) Text1[static_cast<std::size_t>(i)]->SetText(TunvrfmnulValue(kFirstItem + i));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void TunVrfMnul_frm::Form_Activate() {
    // The message boxes and window switches below can activate the dialog again; the flag keeps
    // such a nested call from repeating the check. It is cleared after the catch, so an error
    // cannot leave it set.
    if (activating_ || !IsLoaded()) return;
    activating_ = true;
    try {
        if (ChkATU() == 0 && IsLoaded()) {
            std::string mode;
            LONG code = 0;
            if (ReadTuningItem(kTunvrfmnulModeItem, mode, code)) {
                TunvrfmnulValue(kTunvrfmnulModeItem) = text::Trim(mode);
                const int state = StateOf(TunvrfmnulValue(kTunvrfmnulModeItem));
                DspStt(state);
                // State 1 is a run already going on, so the buttons that would start another mode
                // are locked and the run is polled every 500 ms. A run started from this dialog is
                // polled every 100 ms.
                if (state == 1) {
                    NotUseBtn();
                    Timer1->SetInterval(500);
                    Timer1->SetEnabled(true);
                }
            } else {
                ReportItemReadFailure(code);
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    activating_ = false;
}

// Makes sure the amplifier is not in the Auto1 tuning mode, offering to switch it to Auto2.
// Returns 0 when the dialog can go on, 1 when a read, write or read-back failed and 2 when the
// dialog was unloaded. Form_Activate reads the vibration state only after 0.
std::int16_t TunVrfMnul_frm::ChkATU() {
    std::string read;
    LONG code = 0;
    if (!ReadTuningItem(2, read, code)) {
        ReportItemReadFailure(code);
        return 1;
    }
    read = text::Trim(read);
    const int position = TuningModeDigitPos;
    // The position counts from 1: position 4 of "0102" gives "2". A position below 1 or past the
    // end gives an empty digit, which counts as not being in Auto1.
    const std::string digit = position >= 1 ? text::Mid(read, position, 1) : "";
    if (digit.empty() || static_cast<int>(vb::Val(digit)) != TuningModeCodes.Auto1) return 0;
    // Any answer other than Yes closes the dialog, so it does not stay open in Auto1.
    if (app::ShowMessage("9707", "", kYesNoExclamationNo, 0) != forms::vbYes) {
        Unload();
        return 2;
    }
    // The new mode is composed from the text just read: the PC-side value may be empty or stale.
    const std::string next = WithTuningModeDigit(read, position, TuningModeCodes.Auto2, app::AmplifierType);
    const std::string& group = TunvrfmnulCell(2, 4);
    const std::string& number = TunvrfmnulCell(2, 1);
    const LONG result = comm::WriteParameter(group, {number}, {next}, 1);
    if (!TunvrfmnulWritten(result)) {
        if (result != 0) comm::CheckComResult(result);
        return 1;
    }
    const std::int16_t verified = VerifyWrittenParam(group, number, next);
    if (verified == 1) {
        Unload();
        return 2;
    }
    if (verified == 0) return 1;
    // The stored value and the window mode change only after the read-back, so a failed switch
    // leaves both as they were.
    TunvrfmnulValue(2) = next;
    TuningWindowMode = TuningModeCodes.Auto2;
    forms::Form* autoWindow = forms::FindLoadedForm("TunAuto_frm");
    if (autoWindow == nullptr)
        autoWindow = forms::ShowForm("TunAuto_frm");
    else
        autoWindow->Activate();
    if (auto* host = dynamic_cast<TuningWindowHost*>(autoWindow)) host->RedrawModeDisplay();
    // Showing the other window took the activation, so it is fetched back. The Form_Activate this
    // may raise returns at once, as activating_ is still set.
    if (IsLoaded()) Activate();
    return 0;
}

// Writes the mode item with a new last digit. Returns -1 when done, 0 when the read or write
// failed, and 1 when the checked write named a parameter and a message was shown. Callers close
// the dialog on 0.
std::int16_t TunVrfMnul_frm::SetVrfTun(int mode) {
    std::string read;
    LONG code = 0;
    if (!ReadTuningItem(kTunvrfmnulModeItem, read, code)) {
        ReportItemReadFailure(code);
        return 0;
    }
    read = text::Trim(read);
    // Stored before the write, so after a failure the shared value still holds what the amplifier
    // reported.
    TunvrfmnulValue(kTunvrfmnulModeItem) = read;
    // Keeps the leading digits and replaces the state: "0010" with mode 1 gives "001" + "1" =
    // "0011". For amplifier type 25 two digits are kept, so "010" gives "011".
    const std::string next = text::Left(read, app::AmplifierType == 25 ? 2 : 3) + std::to_string(mode);
    std::vector<std::int16_t> changed;
    std::vector<std::string> names, readBack;
    std::int16_t notVerified = -1;
    const LONG result =
        comm::WriteParameterChecked(changed, names, readBack, TunvrfmnulCell(kTunvrfmnulModeItem, 4),
                                    {TunvrfmnulCell(kTunvrfmnulModeItem, 1)}, {next}, 1, 0, notVerified);
    // A failed write or read-back was reported by the checked write itself.
    if (!TunvrfmnulWritten(result)) return 0;
    if (!names.empty() && !names[0].empty()) {
        app::ShowMessage(mode == 1 ? "0361" : "9607", "", kOkExclamation, 0);
        return 1;
    }
    TunvrfmnulValue(kTunvrfmnulModeItem) = next;
    DspStt(mode);
    return -1;
}

void TunVrfMnul_frm::Command3_Click(int index) {
    try {
        if (index == 0) {
            if (app::ShowMessage("0254", "", kTunvrfmnulOkCancelExclamation, 0) != forms::vbOK) return;
            // Set before the write, because the timer hands this flag to ReportTuningEnd when it
            // sees the run's end.
            offChosen_ = true;
            const std::int16_t result = SetVrfTun(0);
            // Undoes the lock of NotUseBtn whatever the result. A running timer is not stopped
            // here: it stops itself on the tick that finds state 0 or 2.
            Command3[1]->SetEnabled(true);
            Command3[2]->SetEnabled(true);
            if (result == 0 || !GetDspVrf()) Unload();
        } else if (index == 1) {
            if (!CheckTuningStart(1)) return;
            offChosen_ = false;
            manualChosen_ = false;
            const std::int16_t result = SetVrfTun(1);
            // The start was not taken, so the buttons and the timer stay as they were.
            if (result == 1) return;
            NotUseBtn();
            Timer1->SetInterval(100);
            Timer1->SetEnabled(true);
            if (result == 0) Unload();
        } else {
            // Tells ReportTuningEnd, as offChosen_ does for button 0, that the user ended the run
            // by choosing this mode.
            manualChosen_ = true;
            if (SetVrfTun(2) == 0 || !GetDspVrf()) Unload();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunVrfMnul_frm::Timer1_Timer() {
    try {
        if (!ReadVibrationState()) {
            Unload();
            return;
        }
        const int state = StateOf(TunvrfmnulValue(kTunvrfmnulModeItem));
        // Only 0 and 2 count as the end of a run. With any other state, an unreadable one
        // included, the timer keeps polling.
        if (state == 0 || state == 2) {
            if (!ReportTuningEnd(manualChosen_, offChosen_, 1)) {
                Unload();
                return;
            }
            Timer1->SetEnabled(false);
            Timer1->SetInterval(0);
            Command3[1]->SetEnabled(true);
            Command3[2]->SetEnabled(true);
        }
        // The dialog may have been unloaded during the calls above, and the refresh below works on
        // its controls.
        if (!IsLoaded()) return;
        if (!GetDspVrf()) {
            Unload();
            return;
        }
        // Cleared once the run's end was seen: a choice made before it no longer applies.
        if (state != 1) {
            offChosen_ = false;
            manualChosen_ = false;
        }
        DspStt(state);
    } catch (const vb::VbError& e) {
        // The run goes on in the amplifier: the dialog keeps following it.
        app::ReportRunTimeError(e);
    }
}

// Shows a state: the button with that index is highlighted, and the boxes are white and open for
// entry in state 2 alone. In the other states they are grey and locked.
void TunVrfMnul_frm::DspStt(int state) {
    const bool editable = state == 2;
    for (auto& box : Text1) {
        box->SetEnabled(editable);
        box->SetBackColor(editable ? forms::vbWhite : kBoxGrey);
    }
    for (int i = 0; i < 3; ++i)
        Command3[static_cast<std::size_t>(i)]->SetBackColor(i == state ? kTunvrfmnulButtonChosen
                                                                       : kTunvrfmnulButtonGrey);
}

// Locks the buttons for the other two modes during a run. Button 0 stays enabled so the run can be
// ended, and it takes the focus because the button just pressed may now be disabled.
void TunVrfMnul_frm::NotUseBtn() {
    Command3[1]->SetEnabled(false);
    Command3[2]->SetEnabled(false);
    Command3[0]->SetFocus();
}

// Reads the vibration values and puts them in the boxes, replacing any text typed there. On a
// failed read it returns false and leaves the boxes alone; callers then close the dialog.
bool TunVrfMnul_frm::GetDspVrf() {
    if (!ReadVibrationValues()) return false;
    for (int i = 0; i < 4; ++i) Text1[static_cast<std::size_t>(i)]->SetText(TunvrfmnulValue(kFirstItem + i));
    return true;
}

void TunVrfMnul_frm::Text1_Validate(int index, bool& cancel) {
    // When another window is active, the entry is neither checked nor written.
    if (forms::ActiveForm() != this || index < 0 || index > 3) return;
    try {
        auto& box = *Text1[static_cast<std::size_t>(index)];
        const int item = kFirstItem + index;
        const std::string text = box.Text();
        if (!CheckTuningEntry(static_cast<std::int16_t>(item), text)) {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(text::Len(text)));
            box.SetFocus();
            cancel = true;
            return;
        }
        const std::string shown = WithDecimals(text, decimals_[static_cast<std::size_t>(index)]);
        box.SetText(shown);
        // Without continuous writing the entry stays in the box until OK stores it through SetVrf.
        if (ContinuousWrite == 0) return;
        TunvrfmnulValue(item) = shown;
        const std::string& group = TunvrfmnulCell(item, 4);
        const std::string& number = TunvrfmnulCell(item, 1);
        const LONG code = comm::WriteParameter(group, {number}, {shown}, 1);
        if (TunvrfmnulWritten(code)) {
            VerifyWrittenParam(group, number, shown);
            return;
        }
        if (code != 0) comm::CheckComResult(code);
        ShowTuningWindowsOffline();
        // Only marks the failure; the dialog is closed by CloseAfterFailedWrite when the box loses
        // the focus, which also clears the mark.
        WriteFailed = -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Shows the two hidden rows; they stay visible until the dialog is loaded again.
void TunVrfMnul_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!IsTuningRevealChord(keyCode, shift)) return;
    for (std::size_t k = 2; k < 4; ++k) {
        Label1[k]->SetVisible(true);
        Label2[k]->SetVisible(true);
        Text1[k]->SetVisible(true);
    }
}

// Stores all four boxes, hidden rows included, as they stand, and passes on the current state
// digit. Nothing is written to the amplifier here.
void TunVrfMnul_frm::SetVrf() {
    for (int i = 0; i < 4; ++i) TunvrfmnulValue(kFirstItem + i) = Text1[static_cast<std::size_t>(i)]->Text();
    NoteManualTuningMode(static_cast<std::int16_t>(StateOf(TunvrfmnulValue(kTunvrfmnulModeItem))));
}

void TunVrfMnul_frm::Command1_Click(int index) {
    if (index == 0) SetVrf();
    Unload();
}

// Stops the polling and leaves behind whether a run is going on, judged by the stored mode text
// and not by a new read. State 1 gives true; any other state, or no digit, gives false.
void TunVrfMnul_frm::Form_Unload(int&) {
    Timer1->SetEnabled(false);
    // A run still going on is left to the tuning window's watch.
    VibrationTuningRunning = StateOf(TunvrfmnulValue(kTunvrfmnulModeItem)) == 1;
}

}  // namespace twr::tuning
