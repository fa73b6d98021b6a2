/*
 * Shows the adaptive filter mode (item 29) with the settings of two notches, and starts, watches
 * and ends the adaptive tuning. Form_Load fills the lists and shows the stored values, then
 * Form_Activate reads the mode and resumes the watch if a tuning is running. The mode buttons go
 * through SetFltTun, and while tuning runs Timer1 polls the state and redraws notch 1. Edits reach
 * WriteItem in continuous-write mode, or are composed by SetNh at OK. Loaded holds back writes
 * from the lists and the check box during loading, and Closing stops late timer ticks.
 */
#include "tuning/gui/tunfltrmnul_frm.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/ui.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "tuning/block_access.h"
#include "tuning/confirm_write.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/notch_tables.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

// One slot more is allocated, since the texts are numbered from 1.
constexpr int kTunfltrmnulTextCount = 23;
constexpr int kTunfltrmnulModeItem = 29;
// The two frequency items must stay neighbours: Text1_Validate finds the item as kFreq1 plus the
// box index, 9 for notch 1 and 10 for notch 2.
constexpr int kFreq1 = 9, kShape1 = 26, kFreq2 = 10, kShape2 = 27;
constexpr forms::VbColor kInputGrey = 0xE0E0E0;
constexpr forms::VbColor kTunfltrmnulButtonGrey = 0xC0C0C0;
// The colour's lowest byte is red, so these values read in the reverse order of the usual RGB
// notation.
constexpr forms::VbColor kTunfltrmnulButtonChosen = 0xFFFFC0;  // RGB(192, 255, 255)
constexpr forms::VbColor kRobustPink = 0xC0C0FF;               // RGB(255, 192, 192)
constexpr forms::VbColor kTunfltrmnulLineGrey = 0xE0E0E0;
constexpr std::int16_t kTunfltrmnulOkCancelExclamation = 49;

const std::string& TunfltrmnulCell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
std::string& TunfltrmnulValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
std::string TunfltrmnulPair(int row) { return TunfltrmnulCell(row, 5) + ":" + TunfltrmnulCell(row, 6); }
// Also used for reads: -1 and positive codes are success, 0 fails without a message and other
// negative codes are reported.
bool TunfltrmnulWritten(LONG code) { return code == -1 || code > 0; }
// False while the analyzer is active, whose values are written together by SetNh after a
// confirmation.
bool TunfltrmnulEditsWritten() { return ContinuousWrite == 1 && !AnalyzerActive; }
// The mode digit of an item-29 text: its last character; -1 when it is no digit.
int ModeOf(const std::string& mode) {
    // An item text that ends in 2 gives mode 2. The -1 for anything else matches no button, so
    // DspStt then highlights none.
    const char c = TuningStateDigit(text::Trim(mode));
    return c >= '0' && c <= '9' ? c - '0' : -1;
}
// The list row whose code is the digit at the part's place; -1 for none.
int TunfltrmnulRowOfCode(const NotchChoiceTable& table, const std::string& code) {
    // The first match wins; -1 is passed on to SetListIndex by the display methods and clears the
    // selection.
    for (std::size_t r = 0; r < table.size(); ++r)
        if (table[r][0] == code) return static_cast<int>(r);
    return -1;
}

template <class C>
std::unique_ptr<C> TunfltrmnulMake(forms::Form& w, const char* name, int index, int left, int top, int width,
                                   int height) {
    auto c = std::make_unique<C>(w, name, index);
    c->Move(left, top, width, height);
    return c;
}

constexpr int kTunfltrmnulFormWidth = 8400, kTunfltrmnulButtonWidth = 1260;

}  // namespace

TunFltrMnul_frm::TunFltrMnul_frm() : Form("TunFltrMnul_frm", forms::FormKind::MdiChild) {
    Label8 = TunfltrmnulMake<forms::Label>(*this, "Label8", -1, 120, 120, 8040, 255);
    for (int i = 0; i < 3; ++i) {
        auto& b = Command3[static_cast<std::size_t>(i)];
        b = TunfltrmnulMake<forms::CommandButton>(*this, "Command3", i, 120 + i * 2700, 420, 2580, 375);
        b->Click = [this, i] { Command3_Click(i); };
    }
    Line2 = std::make_unique<forms::LineShape>(*this, "Line2");
    Line2->SetPoints(120, 900, kTunfltrmnulFormWidth - 240, 900);
    // Two columns: notch 1 on the left, notch 2 on the right.
    for (int n = 0; n < 2; ++n) {
        const auto k = static_cast<std::size_t>(n);
        const int left = 120 + n * 4140;
        auto& items = n == 0 ? Label2 : Label3;
        auto& units = n == 0 ? Label4 : Label5;
        auto& lists = n == 0 ? Combo1 : Combo2;
        Label6[k] = TunfltrmnulMake<forms::Label>(*this, "Label6", n, left, 1020, 3900, 255);
        Label1[k] = TunfltrmnulMake<forms::Label>(*this, "Label1", n, left, 1320, 3900, 255);
        for (int r = 0; r < 3; ++r) {
            const auto j = static_cast<std::size_t>(r);
            const int top = 1680 + r * 420;
            items[j] = TunfltrmnulMake<forms::Label>(*this, n == 0 ? "Label2" : "Label3", r, left, top + 30, 1800, 255);
            units[j] =
                TunfltrmnulMake<forms::Label>(*this, n == 0 ? "Label4" : "Label5", r, left + 3360, top + 30, 540, 255);
        }
        Text1[k] = TunfltrmnulMake<forms::TextBox>(*this, "Text1", n, left + 1860, 1680, 1440, 315);
        lists[0] =
            TunfltrmnulMake<forms::ComboBox>(*this, n == 0 ? "Combo1" : "Combo2", 0, left + 1860, 2100, 1440, 315);
        lists[1] =
            TunfltrmnulMake<forms::ComboBox>(*this, n == 0 ? "Combo1" : "Combo2", 1, left + 1860, 2520, 1440, 315);
        auto& box = *Text1[k];
        box.Validate = [this, n](bool& cancel) { Text1_Validate(n, cancel); };
        box.KeyDown = [this, n](int& key, int) {
            // Enter does the work of leaving the box; the local cancel is not needed because
            // Text1_Validate moves the focus itself.
            if (key != forms::vbKeyReturn) return;
            bool cancel = false;
            Text1_Validate(n, cancel);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        box.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
        for (int i = 0; i < 2; ++i) {
            auto& list = *lists[static_cast<std::size_t>(i)];
            list.Click = [this, n, i] {
                // WtNhq counts notches from 1 while the arrays count from 0: the first list of the
                // right column calls WtNhq(2, 0).
                WtNhq(n + 1, i);
                FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
            };
            list.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
        }
    }
    // Starts at 4260, under the second column, because it switches notch 2 only.
    Check2 = TunfltrmnulMake<forms::CheckBox>(*this, "Check2", -1, 4260, 2940, 3900, 315);
    Check2->Click = [this] { Check2_Click(); };
    Label10 = TunfltrmnulMake<forms::Label>(*this, "Label10", -1, 120, 3360, 8040, 255);
    Label7 = TunfltrmnulMake<forms::Label>(*this, "Label7", -1, 120, 3720, 8040, 375);
    Command2 = TunfltrmnulMake<forms::CommandButton>(*this, "Command2", -1, 120, 4260, 2580, 375);
    Command2->Click = [this] { Command2_Click(); };
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = TunfltrmnulMake<forms::CommandButton>(
            *this, "Command1", i, kTunfltrmnulFormWidth - 240 - (2 - i) * kTunfltrmnulButtonWidth - (1 - i) * 120, 4260,
            kTunfltrmnulButtonWidth, 375);
        b->Click = [this, i] { Command1_Click(i); };
    }
    // Cancel leaves whatever a box holds: it never waits for a correction.
    Command1[1]->SetCausesValidation(false);
    // Stays off until a tuning runs; Form_Activate or Command3_Click sets the interval and starts
    // it.
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer1->SetEnabled(false);
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, kTunfltrmnulFormWidth, 5160);
}

TunFltrMnul_frm::~TunFltrMnul_frm() = default;

// The grey background goes with the disabled state, so both must be changed together through this
// method.
void TunFltrMnul_frm::SetInputEnabled(forms::Control& c, bool on) {
    c.SetEnabled(on);
    c.SetBackColor(on ? forms::vbWhite : kInputGrey);
}

void TunFltrMnul_frm::Form_Load() {
    // Cleared first: refilling the lists below must not write to the amplifier.
    Loaded = 0;
    Closing = 0;
    OffRequested = 0;
    ManualRequested = 0;
    WriteFailed = 0;
    activating_ = false;
    try {
        // A dialog loaded again on the same instance starts as at its first load.
        for (forms::Control* c : Controls()) {
            // Enabling the timer with the other controls could start the poll before there is
            // anything to show.
            if (c == Timer1.get()) continue;
            c->SetEnabled(true);
            c->SetVisible(true);
        }
        Timer1->SetEnabled(false);
        Timer1->SetInterval(0);
        for (auto& c : Combo1) c->Clear();
        for (auto& c : Combo2) c->Clear();
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        texts.assign(kTunfltrmnulTextCount + 1, "");
        if (app::LoadFormTexts(texts, "BF01") != -1) {
            Unload();
            return;
        }
        const auto t = [this](int n) -> const std::string& { return texts[static_cast<std::size_t>(n)]; };
        SetCaption(t(1));
        Label8->SetCaption(t(17) + "(" + TunfltrmnulPair(kTunfltrmnulModeItem) + ")");
        for (int i = 0; i < 3; ++i) Command3[static_cast<std::size_t>(i)]->SetCaption(t(18 + i));
        Label6[0]->SetCaption(t(2) + "(" + TunfltrmnulPair(kFreq1) + ")");
        Label6[1]->SetCaption(t(7) + "(" + TunfltrmnulPair(kFreq2) + ")");
        Label1[0]->SetCaption(t(3) + "(" + TunfltrmnulPair(kShape1) + ")");
        Label1[1]->SetCaption(t(8) + "(" + TunfltrmnulPair(kShape2) + ")");
        // Depth and width are parts of the same shape item, so their two rows carry the same
        // parameter name.
        const int rows1[3] = {kFreq1, kShape1, kShape1}, rows2[3] = {kFreq2, kShape2, kShape2};
        for (int r = 0; r < 3; ++r) {
            const auto j = static_cast<std::size_t>(r);
            Label2[j]->SetCaption(t(4 + r) + "(" + TunfltrmnulCell(rows1[r], 5) + ")");
            Label3[j]->SetCaption(t(9 + r) + "(" + TunfltrmnulCell(rows2[r], 5) + ")");
            Label4[j]->SetCaption(t(12 + r));
            Label5[j]->SetCaption(t(12 + r));
        }
        Check2->SetCaption(t(22));
        Command2->SetCaption(t(15));
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        Line2->SetBorderColor(kTunfltrmnulLineGrey);
        // Without the tables a stored shape code has no row to select, so the dialog closes.
        if (!LoadNotchTables()) {
            Unload();
            return;
        }
        if (TunfltrmnulEditsWritten()) {
            Label7->SetCaption(t(16));
            Label7->SetBackColor(forms::vbRed);
            Label7->SetForeColor(forms::vbWhite);  // dark text on that red reads poorly
        } else {
            Label7->SetVisible(false);
        }
        Label10->SetVisible(false);
        // The lists hold their tables in order: a row's code is its position.
        for (const auto& row : NotchDbTable) {
            for (auto* c : {Combo1[0].get(), Combo2[0].get()}) {
                c->AddItem(row[1]);
                c->SetListIndex(c->ListCount() - 1);
            }
        }
        for (const auto& row : NotchATable) {
            for (auto* c : {Combo1[1].get(), Combo2[1].get()}) {
                c->AddItem(row[1]);
                c->SetListIndex(c->ListCount() - 1);
            }
        }
        // Loaded stays 0 on this path, so the lists and the check box write nothing while the
        // dialog shows no values.
        if (!ReadFilterValues()) return;  // reported; the dialog stays without values
        DspNh1();
        DspNh2();
        // Set only after both columns are shown; earlier, selecting the stored rows could write
        // them back.
        Loaded = 1;
        // Runs after DspNh2, which enables the notch 2 inputs by their switch; in the reverse
        // order it would undo the lock set here.
        if (ChkParamBlockAccess(1, 1) == -1) {
            LONG valueType = 0;
            std::string robust;
            const LONG code = comm::ReadParameter("4", "17", valueType, robust);
            if (TunfltrmnulWritten(code)) {
                // Mid counts from 1, so this is the third character: "0010" locks notch 2 and
                // shows the notice, "0100" does not.
                if (text::Mid(text::Trim(robust), 3, 1) == "1") {
                    Label10->SetCaption(t(23));
                    Label10->SetBackColor(kRobustPink);
                    Label10->SetVisible(true);
                    Check2->SetEnabled(false);
                    for (forms::Control* c :
                         std::initializer_list<forms::Control*>{Text1[1].get(), Combo2[0].get(), Combo2[1].get()})
                        SetInputEnabled(*c, false);
                }
            } else if (code != 0) {
                // A failed read is only reported; the dialog stays open with notch 2 enabled as
                // its switch says.
                comm::CheckComResult(code);
            }
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

// Shows notch 1 from the stored texts and leaves the enabling to DspStt. It runs again after
// ReadNotchValues, because the mode may have changed notch 1; notch 2 is shown only at loading.
void TunFltrMnul_frm::DspNh1() {
    const std::int16_t type = app::AmplifierType;
    Text1[0]->SetText(TunfltrmnulValue(kFreq1));
    const int depth = TunfltrmnulRowOfCode(
        NotchDbTable, NotchShapeCode(text::Trim(TunfltrmnulValue(kShape1)), NotchShapePart::Depth, type));
    const int width = TunfltrmnulRowOfCode(
        NotchATable, NotchShapeCode(text::Trim(TunfltrmnulValue(kShape1)), NotchShapePart::Width, type));
    // A code that no row holds shows an empty list.
    Combo1[0]->SetListIndex(depth);
    Combo1[1]->SetListIndex(width);
}

void TunFltrMnul_frm::DspNh2() {
    const std::int16_t type = app::AmplifierType;
    const std::string shape = text::Trim(TunfltrmnulValue(kShape2));
    // The value is set without raising Click and the handler is then called directly, so the
    // inputs follow the switch even when the value did not change.
    Check2->SetValueQuiet(NotchShapeCode(shape, NotchShapePart::Switch, type) == "1" ? 1 : 0);
    Check2_Click();  // writes nothing before Loaded
    Text1[1]->SetText(TunfltrmnulValue(kFreq2));
    Combo2[0]->SetListIndex(TunfltrmnulRowOfCode(NotchDbTable, NotchShapeCode(shape, NotchShapePart::Depth, type)));
    Combo2[1]->SetListIndex(TunfltrmnulRowOfCode(NotchATable, NotchShapeCode(shape, NotchShapePart::Width, type)));
}

// May change its argument: on types 24 and 25 mode 1 becomes 0, so callers that still need the
// real mode must take it first.
void TunFltrMnul_frm::DspStt(int& mode) {
    // Notch 1 can be edited only in mode 2. A mode outside 0 to 2 leaves the inputs as they were.
    if (mode == 0 || mode == 1 || mode == 2) {
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{Text1[0].get(), Combo1[0].get(), Combo1[1].get()})
            SetInputEnabled(*c, mode == 2);
    }
    for (auto& b : Command3) b->SetBackColor(kTunfltrmnulButtonGrey);
    const std::int16_t type = app::AmplifierType;
    // These types do not offer the adaptive button, so a mode of 1 highlights button 0 instead.
    if (type == 24 || type == 25) {
        Command3[1]->SetEnabled(false);
        if (mode == 1) mode = 0;
    }
    if (mode >= 0 && mode <= 2) Command3[static_cast<std::size_t>(mode)]->SetBackColor(kTunfltrmnulButtonChosen);
}

// Leaves only the button that ends the tuning usable during a run, except on type 24, where the
// buttons keep their state. The focus goes to that button, away from the ones just disabled.
void TunFltrMnul_frm::NotUseBtn() {
    if (app::AmplifierType != 24) {
        Command3[1]->SetEnabled(false);
        Command3[2]->SetEnabled(false);
    }
    Command3[0]->SetFocus();
}

void TunFltrMnul_frm::Form_Activate() {
    // Reading the item or reporting an error may activate the window again; the flag stops that
    // second pass from nesting.
    if (activating_ || !IsLoaded()) return;
    activating_ = true;
    try {
        std::string mode;
        LONG code = 0;
        if (ReadTuningItem(kTunfltrmnulModeItem, mode, code)) {
            TunfltrmnulValue(kTunfltrmnulModeItem) = text::Trim(mode);
            int state = ModeOf(TunfltrmnulValue(kTunfltrmnulModeItem));
            // Taken before DspStt, which can turn the 1 into 0. On type 25 with mode 1, button 0
            // is highlighted, yet the timer below still starts.
            const bool running = state == 1;
            DspStt(state);
            if (running) {
                NotUseBtn();
                if (app::AmplifierType != 24) {
                    Timer1->SetInterval(500);
                    Timer1->SetEnabled(true);
                }
            }
        } else {
            ReportItemReadFailure(code);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    activating_ = false;
}

// Callers treat 0 as a reason to close and, when starting, 1 as nothing to watch. On -1 the mode
// is redrawn from item 29 unless displayFlag is 1.
std::int16_t TunFltrMnul_frm::SetFltTun(int mode, int displayFlag) {
    // The namespace must be named, since the method would otherwise call itself.
    const std::int16_t result = tuning::SetFltTun(mode);
    if (result == -1 && displayFlag != 1 && IsLoaded()) {
        // A copy, because DspStt may change it.
        int shown = ModeOf(TunfltrmnulValue(kTunfltrmnulModeItem));
        DspStt(shown);
    }
    return result;
}

void TunFltrMnul_frm::Command3_Click(int index) {
    try {
        const std::int16_t type = app::AmplifierType;
        if (index == 0) {
            if (app::ShowMessage("0256", "", kTunfltrmnulOkCancelExclamation, 0) != forms::vbOK) return;
            // Set before the call so that a timer tick arriving later can tell ReportTuningEnd
            // that the user ended the run.
            OffRequested = 1;
            const std::int16_t result = SetFltTun(0, 0);
            if (type != 24 && type != 25) Command3[1]->SetEnabled(true);
            Command3[2]->SetEnabled(true);
            // The mode change may have altered notch 1, so its values are read again before DspNh1
            // shows them.
            if (result == 0 || !ReadNotchValues()) {
                Unload();
                return;
            }
            DspNh1();
        } else if (index == 1) {
            // A refused start leaves the flags, the buttons and the timer untouched.
            if (!CheckTuningStart(0)) return;
            // A new run must not inherit the requests of the previous one, or its end would be
            // reported as asked for by the user.
            OffRequested = 0;
            ManualRequested = 0;
            const std::int16_t result = SetFltTun(1, 0);
            if (result == 1) return;
            NotUseBtn();
            // Polls five times as often as the 500 that Form_Activate uses when it finds a tuning
            // already running.
            Timer1->SetInterval(100);
            Timer1->SetEnabled(true);
            // Form_Unload stops the timer that was just started.
            if (result == 0) Unload();
        } else {
            ManualRequested = 1;
            if (SetFltTun(2, 0) == 0 || !ReadNotchValues()) {
                Unload();
                return;
            }
            DspNh1();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunFltrMnul_frm::Timer1_Timer() {
    // A tick that arrives while the dialog is closing must not read or redraw.
    if (Closing == 1) return;
    try {
        if (!ReadFilterState()) {
            Unload();
            return;
        }
        // The mode digit is the last character on every type (three characters on type 25).
        const int state = ModeOf(TunfltrmnulValue(kTunfltrmnulModeItem));
        // Modes 0 and 2 mean that the run is over. Any other value keeps the timer going, and the
        // values below are still refreshed on that tick.
        if (state == 0 || state == 2) {
            if (!ReportTuningEnd(ManualRequested != 0, OffRequested != 0, 2)) {
                Unload();
                return;
            }
            Timer1->SetEnabled(false);
            Timer1->SetInterval(0);
            // This enables the button on type 25 too, but DspStt at the end of the tick disables
            // it again.
            if (app::AmplifierType != 24) Command3[1]->SetEnabled(true);
            Command3[2]->SetEnabled(true);
        }
        // The dialog may have been closed while the end was being reported, and its controls must
        // not be filled after that.
        if (!IsLoaded()) return;
        if (!ReadNotchValues()) {
            Unload();
            return;
        }
        DspNh1();
        // Cleared only after ReportTuningEnd has had the chance to use them.
        OffRequested = 0;
        ManualRequested = 0;
        int shown = state;
        DspStt(shown);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Stores the text before sending it, so the table keeps the new text even if the write fails. On
// failure the tuning windows are shown offline and WriteFailed is left for the caller or the focus
// handlers.
void TunFltrMnul_frm::WriteItem(int item, const std::string& text) {
    TunfltrmnulValue(item) = text;
    const std::string& group = TunfltrmnulCell(item, 4);
    const std::string& number = TunfltrmnulCell(item, 1);
    const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
    if (TunfltrmnulWritten(code)) {
        VerifyWrittenParam(group, number, text);
        return;
    }
    if (code != 0) comm::CheckComResult(code);
    ShowTuningWindowsOffline();
    WriteFailed = -1;
}

void TunFltrMnul_frm::Check2_Click() {
    try {
        // The inputs follow the switch in every write mode and while loading, so this part stands
        // before the test of Loaded.
        const bool on = Check2->Value() == 1;
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{Text1[1].get(), Combo2[0].get(), Combo2[1].get()})
            SetInputEnabled(*c, on);
        if (Loaded != 1 || !TunfltrmnulEditsWritten()) return;
        const std::string next = WithNotchShape(text::Trim(TunfltrmnulValue(kShape2)), NotchShapePart::Switch,
                                                on ? 1 : 0, app::AmplifierType);
        WriteItem(kShape2, next);
        if (WriteFailed == -1) {
            // The check box closes the dialog itself instead of waiting for a loss of focus. The
            // flag is cleared first so that a LostFocus during the unload does not pass the
            // failure on again.
            WriteFailed = 0;
            Unload();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// The combo number picks the shape item, the index the part: WtNhq(2, 0) with row 4 chosen puts 4
// into the depth part of item 27 and keeps its width and switch.
void TunFltrMnul_frm::WtNhq(int combo, int index) {
    if (index < 0 || index > 1 || combo < 1 || combo > 2) return;
    try {
        if (Loaded != 1 || !TunfltrmnulEditsWritten()) return;
        const int position = (combo == 1 ? Combo1 : Combo2)[static_cast<std::size_t>(index)]->ListIndex();
        // An empty list, left by a code that no row holds, must not be written as a choice.
        if (position < 0) return;
        const int item = combo == 1 ? kShape1 : kShape2;
        WriteItem(item, WithNotchShape(text::Trim(TunfltrmnulValue(item)),
                                       index == 0 ? NotchShapePart::Depth : NotchShapePart::Width, position,
                                       app::AmplifierType));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunFltrMnul_frm::Text1_Validate(int index, bool& cancel) {
    // No check runs while another window is active, so the focus is not pulled away from it.
    if (forms::ActiveForm() != this || index < 0 || index > 1) return;
    try {
        auto& box = *Text1[static_cast<std::size_t>(index)];
        const std::string text = box.Text();
        if (!CheckTuningEntry(static_cast<std::int16_t>(kFreq1 + index), text)) {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(text::Len(text)));
            box.SetFocus();
            cancel = true;
            return;
        }
        if (TunfltrmnulEditsWritten()) WriteItem(kFreq1 + index, text);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Stores the four texts before any confirmation, so they are kept even when it is cancelled. False
// comes only from ConfirmWriteParams and keeps the dialog open.
bool TunFltrMnul_frm::SetNh() {
    const std::int16_t type = app::AmplifierType;
    TunfltrmnulValue(kFreq1) = Text1[0]->Text();
    TunfltrmnulValue(kFreq2) = Text1[1]->Text();
    std::string shape1 = text::Trim(TunfltrmnulValue(kShape1)), shape2 = text::Trim(TunfltrmnulValue(kShape2));
    // An empty list leaves its part of the stored shape as it is. Each step builds on the previous
    // result, since depth, width and switch share one text.
    if (Combo1[0]->ListIndex() >= 0)
        shape1 = WithNotchShape(shape1, NotchShapePart::Depth, Combo1[0]->ListIndex(), type);
    if (Combo1[1]->ListIndex() >= 0)
        shape1 = WithNotchShape(shape1, NotchShapePart::Width, Combo1[1]->ListIndex(), type);
    if (Combo2[0]->ListIndex() >= 0)
        shape2 = WithNotchShape(shape2, NotchShapePart::Depth, Combo2[0]->ListIndex(), type);
    if (Combo2[1]->ListIndex() >= 0)
        shape2 = WithNotchShape(shape2, NotchShapePart::Width, Combo2[1]->ListIndex(), type);
    shape2 = WithNotchShape(shape2, NotchShapePart::Switch, Check2->Value() == 1 ? 1 : 0, type);
    TunfltrmnulValue(kShape1) = shape1;
    TunfltrmnulValue(kShape2) = shape2;
    if (AnalyzerActive)
        return ConfirmWriteParams(TunfltrmnulCell(kFreq1, 4),
                                  {TunfltrmnulCell(kFreq1, 1), TunfltrmnulCell(kShape1, 1), TunfltrmnulCell(kFreq2, 1),
                                   TunfltrmnulCell(kShape2, 1)},
                                  {TunfltrmnulValue(kFreq1), shape1, TunfltrmnulValue(kFreq2), shape2});
    NoteManualTuningMode(static_cast<std::int16_t>(ModeOf(TunfltrmnulValue(kTunfltrmnulModeItem))));
    return true;
}

void TunFltrMnul_frm::Command1_Click(int index) {
    try {
        if (index == 0 && !SetNh()) return;
    } catch (const vb::VbError& e) {
        // An error is reported and the dialog closes anyway.
        app::ReportRunTimeError(e);
    }
    Unload();
}

void TunFltrMnul_frm::Command2_Click() {
    try {
        // The detail dialog shows the stored values, so with the analyzer active they are read
        // first; if that fails, it is not opened.
        if (AnalyzerActive && !ReadFilterParams(-1)) return;
        CreateNotchDetailForm();
        if (forms::Form* detail = NotchDetailForm()) {
            detail->Show();
            // The detail dialog unloads itself when its loading fails, and must then not be
            // activated.
            if (detail->IsLoaded()) detail->Activate();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunFltrMnul_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // Set before the timer is stopped, so that a tick already on its way returns at once.
    Closing = 1;
    Timer1->SetEnabled(false);
    Timer1->SetInterval(0);
    // A running adaptive tuning goes on under the tuning windows' own watch.
    FilterTuningRunning = ModeOf(TunfltrmnulValue(kTunfltrmnulModeItem)) == 1 && !AnalyzerActive;
}

}  // namespace twr::tuning
