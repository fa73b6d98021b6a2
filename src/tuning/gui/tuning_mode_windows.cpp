/*
 * Builds and runs the two MDI child tuning windows, TunMnul_frm with five editable values and
 * their spinners, and TunAuto_frm with a mode switch, a response level and a filter display. Both
 * keep their values as text in the shared app::TuningValue table, which the dialogs they open also
 * work from, and both register as the tuning host while loaded. Form_Load sets captions, initial
 * values and the enabled state, and the first Form_Activate while online runs the full read. After
 * that, an edit changes the table and goes out at once just when ContinuousWrite is 1; otherwise
 * it waits for the write window. Failed loads are flagged in LoadFailed and end in Form_Activate.
 */
#include "tuning/gui/tuning_mode_windows.h"

#include <QApplication>
#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/forms/key_codes.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/gui/window_guards.h"
#include "tuning/notch_tables.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_window_rules.h"

namespace twr::tuning {

namespace {

// The Parameters menu's tuning item and the Advanced menu's gain search.
constexpr int kParametersColumn = 6, kTuningRow = 2;
constexpr int kAdvancedColumn = 8, kGainSearchRow = 4;
constexpr forms::VbColor kSystemButtonColor = static_cast<forms::VbColor>(0x80000000U);

// Columns used here: 1 is the parameter number and 4 its group, the pair passed to reads and
// writes; 2 and 3 are the minimum and maximum; 5 and 6 are text for captions.
const std::string& TuningModeWindowsCell(int row, int col) {
    return app::ParamListCell(app::TuningParamTable, row, col);
}
// Returns a reference into the shared table, so an assignment through it is seen at once by the
// other tuning code. The row is not range checked; callers in these windows pass fixed row
// numbers.
std::string& TuningModeWindowsValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
// An index past the end gives an empty caption instead of an out-of-range access.
std::string TuningModeWindowsText(const std::vector<std::string>& texts, std::size_t n) {
    return n < texts.size() ? texts[n] : "";
}

// The folder and file name are joined with nothing between them, so DataFolder has to end with its
// separator. Callers run inside a try block for vb::VbError, since a missing picture must not end
// the window.
forms::Picture TuningModeWindowsPicture(const std::string& file) { return forms::LoadPicture(app::DataFolder + file); }

// Reads a tuning row's value: true when the read succeeded with a value type (a failure other
// than a bare success code goes to the result checker).
bool ReadRow(int row, std::string& value) {
    // Starts at zero so that a call which returns without setting a type counts as having read
    // nothing.
    LONG valueType = 0;
    const LONG code =
        comm::ReadParameter(TuningModeWindowsCell(row, 4), TuningModeWindowsCell(row, 1), valueType, value);
    // Both -1 and positive codes mean success, the same test the writes below use. For example,
    // code 1 with a type set returns true, code 0 returns false without a message, and code -5
    // goes to the result checker and returns false.
    if ((code == -1 || code > 0) && valueType != 0) return true;
    if (code != 0 && code != -1) comm::CheckComResult(code);
    return false;
}

// A row's value offline: its definition's initial value.
bool DefinedRow(int row, std::string& value) {
    // The limits and the number base are required by the call but dropped here; what the caller
    // gets is the fourth output, the initial value. The -1 compared with is the Visual Basic True.
    std::string minimum, maximum;
    std::int16_t base = 0;
    return params::ReadParameterDefinition(TuningModeWindowsCell(row, 4), TuningModeWindowsCell(row, 1), minimum,
                                           maximum, value, base) == -1;
}

// Looks up the descriptive side of a row's definition and passes on its initial value text. A
// false result means the row has no usable definition, which both Form_Load methods treat as a
// failed load.
bool LookupRow(int row, std::string& initial) {
    std::string symbol, abbrev, name, unit, range;
    return params::LookupParameterDefinition(TuningModeWindowsCell(row, 4), TuningModeWindowsCell(row, 1), symbol,
                                             abbrev, name, unit, range, initial) == -1;
}

// The flag follows the Visual Basic convention: 0 disables and -1 enables. Both windows send 0
// while loading and -1 while unloading when HostStartMode is 1. The earlier state comes back in a
// local and is dropped.
void SetMenuItems(std::int16_t flag) {
    std::int16_t previous = 0;
    for (std::int16_t item : {9, 10, 12}) app::ShellSetMainMenuEnabled(item, flag, previous);
}

// The advanced gain search button's state at activation.
void UpdateGainSearchButton(forms::CommandButton& button) {
    // There are three outcomes, not two. The button goes off for type 25, for sub-kind 3, or when
    // an operation window is open outside host mode 1; it goes on outside mode 1 with no operation
    // window; in mode 1 with another amplifier it keeps the state Form_Load gave it.
    const bool operation = IsOperationWindowOpen();
    if ((operation && app::HostStartMode != 1) || app::AmplifierType == 25 || app::AmplifierSubKind == 3)
        button.SetEnabled(false);
    else if (!operation && app::HostStartMode != 1)
        button.SetEnabled(true);
}

// The caller owns the returned control and stores it in a form member. Index -1 is passed for a
// control that does not belong to a control array; a container places it inside a frame, with
// positions relative to that frame.
std::unique_ptr<forms::CommandButton> Button(forms::Form& w, const char* name, int left, int top, int width, int height,
                                             QWidget* container = nullptr) {
    auto b = std::make_unique<forms::CommandButton>(w, name, -1, container);
    b->Move(left, top, width, height);
    return b;
}
std::unique_ptr<forms::Label> TuningModeWindowsMakeLabel(forms::Form& w, const char* name, int index, int left, int top,
                                                         int width, QWidget* container = nullptr, int height = 255) {
    auto l = std::make_unique<forms::Label>(w, name, index, container);
    l->Move(left, top, width, height);
    return l;
}

// A window is loaded again on the same instance: every control starts enabled and shown, as at
// its first load (the timers stay as they are).
void TuningModeWindowsResetControls(forms::Form& w) {
    // This has to run before the load applies its own rules, because it undoes hiding and
    // disabling alike. Without it, a window closed after DspDmyTunMnul() or DspDmyTunAt() would
    // open again with dead buttons. Timers are skipped since enabling one could start it ticking.
    for (forms::Control* c : w.Controls()) {
        if (dynamic_cast<forms::Timer*>(c)) continue;
        c->SetEnabled(true);
        c->SetVisible(true);
    }
}

// The column of buttons at the right of both windows.
constexpr int kButtonsLeft = 6480, kTuningModeWindowsButtonWidth = 1800, kTuningModeWindowsButtonHeight = 375,
              kButtonStep = 435;

}  // namespace

// Both modifier bits must be down, while other modifiers held with them do not matter. 'K' is
// compared as a key code, so the case the key would type plays no part.
bool IsTuningRevealChord(int keyCode, int shift) {
    const int chord = forms::vbCtrlMask | forms::kShiftMeta;
    return keyCode == 'K' && (shift & chord) == chord;
}

// ============================================================== TunMnul_frm

TunMnul_frm::TunMnul_frm() : Form("TunMnul_frm", forms::FormKind::MdiChild) {
    // The frame comes first because the controls created below take its widget as their container.
    Frame2 = std::make_unique<forms::Frame>(*this, "Frame2");
    Frame2->Move(120, 120, 6240, 3150);
    QWidget* frame = Frame2->Widget();
    // Position i stands for the same value in the labels, boxes and texts, and maps to table rows
    // 8, 3, 4, 6 and 7. Box 0 has no spinner, so spinner k belongs to box k + 1; for example
    // UpDown1[3] drives Text8[4], which is row 7. The tops run 360, 840, 1320, 1800 and 2280.
    for (int i = 0; i < 5; ++i) {
        const int top = 360 + i * 480;
        Label1[static_cast<std::size_t>(i)] = TuningModeWindowsMakeLabel(*this, "Label1", i, 120, top, 2100, frame);
        Label3[static_cast<std::size_t>(i)] = TuningModeWindowsMakeLabel(*this, "Label3", i, 2280, top, 1800, frame);
        Text8[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text8", i, frame);
        Text8[static_cast<std::size_t>(i)]->Move(4140, top - 30, 900, 315);
        Label4[static_cast<std::size_t>(i)] = TuningModeWindowsMakeLabel(*this, "Label4", i, 5400, top, 720, frame);
        auto& box = *Text8[static_cast<std::size_t>(i)];
        box.Validate = [this, i](bool& cancel) { Text8_Validate(i, cancel); };
        // Text8_Validate() returns at once when this form is not the active one, so an entry left
        // half typed would stay on screen beside a different held value. The callback puts the
        // held value back instead.
        box.LostFocus = [this, i] {
            auto& box = *Text8[static_cast<std::size_t>(i)];
            WhenLeftForAnotherWindow(*this, box, [this, &box, i] {
                static constexpr int kRows[5] = {8, 3, 4, 6, 7};
                const std::string& held = TuningModeWindowsValue(kRows[i]);
                // Row 8 is compared and shown with one decimal, so a held "5" becomes "5.0". A
                // held text that is not numeric is shown as it is, and an empty one leaves the box
                // alone.
                const std::string shown = i == 0 && vb::IsNumeric(held) ? vb::Format(held, "0.0") : held;
                if (shown.empty() || box.Text() == shown) return;
                syncing_ = true;  // the spinner follows without a step
                box.SetText(shown);
                syncing_ = false;
            });
        };
        box.KeyDown = [this, i](int& key, int) {
            // Codes 48 to 57 are the digit keys, so pressing 3 sets VicLast to 3. StepVic() uses
            // VicLast as the value before a step; an accepted entry later replaces it with the
            // whole number.
            if (i == 4 && key >= 48 && key <= 57) VicLast = static_cast<float>(key - 48);
            // Enter validates without moving the focus. The cancel result is not needed here,
            // since a refusal inside Text8_Validate() already selects the text and keeps the
            // focus.
            if (key == 13) {
                bool cancel = false;
                Text8_Validate(i, cancel);
            }
        };
        if (i == 0) continue;
        auto spin = std::make_unique<forms::UpDown>(*this, "UpDown1", i - 1, frame);
        spin->Move(5070, top - 30, 240, 315);
        const int k = i - 1;
        // Setting the text raises the box's Change, which would set the spinner again; syncing_
        // breaks that loop. The flag is cleared before UpDown1_Change(), because that call does
        // the real work of a step: focus, validation and a possible write.
        spin->Change = [this, k] {
            if (syncing_) return;
            syncing_ = true;
            Text8[static_cast<std::size_t>(k + 1)]->SetText(
                std::to_string(UpDown1[static_cast<std::size_t>(k)]->Value()));
            syncing_ = false;
            UpDown1_Change(k);
        };
        spin->UpClick = [this, k] { UpDn(k); };
        spin->DownClick = [this, k] { UpDn(k); };
        // The spinner steps from the value its box shows.
        box.Change = [this, k] {
            // The spinner holds whole numbers, so the text is cut, not rounded: "12.7" gives 12,
            // and a text with no leading number gives 0. syncing_ keeps this from counting as a
            // step by the user.
            if (syncing_) return;
            auto& s = *UpDown1[static_cast<std::size_t>(k)];
            syncing_ = true;
            s.SetValue(static_cast<int>(std::trunc(vb::Val(Text8[static_cast<std::size_t>(k + 1)]->Text()))));
            syncing_ = false;
        };
        // The handlers above look the spinner up by its index when they run, not through the local
        // pointer, which is empty after this move.
        UpDown1[static_cast<std::size_t>(k)] = std::move(spin);
    }
    Picture2 = std::make_unique<forms::PictureBox>(*this, "Picture2", -1, frame);
    Picture2->Move(120, 2760, 240, 240);
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1", -1, frame);
    Check1->Move(480, 2745, 2400, 285);
    Command2 = Button(*this, "Command2", 3000, 2700, 1800, kTuningModeWindowsButtonHeight, frame);
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2");
    Check2->Move(120, 4500, 200, 200);
    Label16 = TuningModeWindowsMakeLabel(*this, "Label16", -1, 120, 3390, 2400);
    Command14 = Button(*this, "Command14", 120, 3720, 1080, 600);
    Command5 = Button(*this, "Command5", 1320, 3720, 1080, 600);
    Command15 = Button(*this, "Command15", 2520, 3720, 1080, 600);
    int top = 120;
    for (auto* b : {&Command1, &Command8, &Command9, &Command10, &Command11, &Command17, &Command18}) {
        static const char* names[] = {"Command1",  "Command8",  "Command9", "Command10",
                                      "Command11", "Command17", "Command18"};
        // The name index is worked back from the position: top 120 gives 0, 555 gives 1, 990 gives
        // 2. Both the name list and the pointer list must keep the same order, and top must grow
        // by exactly kButtonStep.
        const std::size_t n = static_cast<std::size_t>((top - 120) / kButtonStep);
        *b = Button(*this, names[n], kButtonsLeft, top, kTuningModeWindowsButtonWidth, kTuningModeWindowsButtonHeight);
        top += kButtonStep;
    }
    Picture10 = std::make_unique<forms::PictureBox>(*this, "Picture10");
    // Sits beside the third button, Command9, whose continuous-write state it shows. The 67
    // centres a picture 240 high on a button 375 high, as (375 - 240) / 2 is 67 in whole numbers.
    Picture10->Move(kButtonsLeft + kTuningModeWindowsButtonWidth + 60, 120 + 2 * kButtonStep + 67, 240, 240);
    Command7 =
        Button(*this, "Command7", kButtonsLeft, 3945, kTuningModeWindowsButtonWidth, kTuningModeWindowsButtonHeight);
    TmrMoniVrfFlt = std::make_unique<forms::Timer>(*this, "TmrMoniVrfFlt");
    TmrMoniVrfFlt->TimerEvent = [this] { TmrMoniVrfFlt_Timer(); };

    Command1->Click = [this] { Command1_Click(); };
    // The pattern shared by the buttons that open a window: ChkLine() stops an offline click with
    // a message, and a false result from the opened function disables the controls through
    // DspDmyTunMnul().
    Command8->Click = [this] {
        if (ChkLine() && !OpenTuningWriteWindow()) DspDmyTunMnul();
    };
    Command9->Click = [this] { Command9_Click(); };
    // The 2 marks the manual window and is also what ReadTuningParams() gets from it; the
    // automatic window passes 3 to both.
    Command10->Click = [this] {
        if (ChkLine() && !VerifyTuningParams(GainSwitchingCheck(), 2)) DspDmyTunMnul();
    };
    Command11->Click = [this] {
        if (ChkLine() && !OpenParamMonitorWindow()) DspDmyTunMnul();
    };
    Command2->Click = [this] {
        if (ChkLine() && !OpenGainSwitchWindow()) DspDmyTunMnul();
    };
    Command14->Click = [this] {
        if (ChkLine() && !OpenCommandFilterWindow()) DspDmyTunMnul();
    };
    // The running flag is cleared and the monitor timer set again whether or not the window
    // opened, so an earlier run does not leave its flag behind. Command15 does the same with the
    // filter flag.
    Command5->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenVibrationWindow()) DspDmyTunMnul();
        VibrationTuningRunning = false;
        SetTuningMonitorTimer(*this);
    };
    Command15->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenNotchFilterWindow()) DspDmyTunMnul();
        FilterTuningRunning = false;
        SetTuningMonitorTimer(*this);
    };
    Command17->Click = [this] {
        if (ChkLine() && !OpenOvershootWindow()) DspDmyTunMnul();
    };
    Command18->Click = [] { app::ShellRunMenuCommand(kAdvancedColumn, kGainSearchRow); };
    Command7->Click = [this] {
        UnloadTuningSubWindows();
        Unload();
    };
    // Clicking this button does not raise the Validate event of the box that has the focus, so a
    // refused entry cannot keep the user from closing.
    Command7->SetCausesValidation(false);
    // The form must see keys before its controls do; otherwise the chord tested in Form_KeyDown
    // would go to the text box that has the focus.
    SetKeyPreview(true);
    Move(0, 0, kButtonsLeft + kTuningModeWindowsButtonWidth + 480, 4320 + 780);
}

TunMnul_frm::~TunMnul_frm() = default;

void TunMnul_frm::Form_Load() {
    // Registers this window as the one the shared tuning code talks to, before anything below can
    // call on it. The flags are reset by hand because the same instance is loaded again and still
    // holds the values of its last use.
    SetTuningHost(this);
    VibrationTuningRunning = false;
    FilterTuningRunning = false;
    Closing = false;
    Activated = false;
    LoadFailed = false;
    try {
        TuningModeWindowsResetControls(*this);
        app::ApplyFormLook(*this, -1);
        CreateNotchDetailForm();
        // Gives the block a fixed number of empty slots before loading. A result other than -1
        // means the captions are not there, and the window unloads at once instead of opening
        // blank.
        texts.assign(101, "");
        if (app::LoadFormTexts(texts, "6701") != -1) {
            Unload();
            return;
        }
        SetCaption(TuningModeWindowsText(texts, 1));
        Frame2->SetCaption(TuningModeWindowsText(texts, 2));
        static constexpr int kRows[5] = {8, 3, 4, 6, 7};
        for (std::size_t i = 0; i < 5; ++i) {
            Label1[i]->SetCaption(TuningModeWindowsText(texts, 3 + i));
            Label3[i]->SetCaption(TuningModeWindowsCell(kRows[i], 5) + ":" + TuningModeWindowsCell(kRows[i], 6));
            Label4[i]->SetCaption(TuningModeWindowsText(texts, 22 + i));
        }
        Check1->SetCaption(TuningModeWindowsText(texts, 8));
        Command2->SetCaption(TuningModeWindowsText(texts, 9));
        Label16->SetCaption(TuningModeWindowsText(texts, 10));
        Command1->SetCaption(TuningModeWindowsText(texts, 12));
        Command8->SetCaption(TuningModeWindowsText(texts, 13));
        Command9->SetCaption(TuningModeWindowsText(texts, 14));
        Command10->SetCaption(TuningModeWindowsText(texts, 15));
        Command11->SetCaption(TuningModeWindowsText(texts, 16));
        Command17->SetCaption(TuningModeWindowsText(texts, 28));
        Command18->SetCaption(TuningModeWindowsText(texts, 29));
        Command7->SetCaption(app::CommonButtonTexts[3]);
        Command14->SetPicture(TuningModeWindowsPicture("Tun_CmdFlt.bmp"));
        Command5->SetPicture(TuningModeWindowsPicture("Tun_Vrf.bmp"));
        Command15->SetPicture(TuningModeWindowsPicture("Tun_Flt.bmp"));
        Check2->SetVisible(false);
        Command17->SetVisible(false);
        // The variable gain box and the gain switching button are revealed by the key chord.
        Check1->SetVisible(false);
        Command2->SetVisible(false);
        // Empties the held values before the first one is loaded, so nothing from an earlier
        // window is taken for current. Until the first full read, rows other than those filled
        // here stay empty, which is why Form_Activate() tests row 7 for that.
        app::ClearTuningValueTexts();
        const ManualRowsDisabled rows = ManualWindowDisabledRows(ControlModeDigit);
        auto disableRow = [&](std::size_t i) {
            Label1[i]->SetEnabled(false);
            Label3[i]->SetEnabled(false);
            Label4[i]->SetEnabled(false);
            Text8[i]->SetEnabled(false);
            if (i > 0) UpDown1[i - 1]->SetEnabled(false);
        };
        // Index 2 is the third line, table row 4. When rows.all is set as well, the loop below
        // disables it a second time, which changes nothing.
        if (rows.pg2) disableRow(2);
        if (rows.all) {
            for (std::size_t i = 0; i < 5; ++i) disableRow(i);
            Check1->SetEnabled(false);
            Command14->SetEnabled(false);
        }
        // An opened window starts with continuous write off, so edits change the table alone until
        // Command9 turns it on.
        ContinuousWrite = 0;
        PendingChangeNotice = false;
        std::string initial;
        // The order matters: both lookups write to the same string, so after them it holds the
        // text of row 7, and that is what CountDecimals() gets for VicDecimals. A missing
        // definition of either row marks the load as failed.
        if (!LookupRow(8, initial) || !LookupRow(7, initial)) {
            LoadFailed = true;
            return;
        }
        VicDecimals = CountDecimals(initial);
        std::string gd2;
        // Online, the value comes from the amplifier; offline, the definition's initial value
        // stands in for it. Either failure is left for Form_Activate() to act on.
        if (app::IsOnline) {
            if (!ReadRow(8, gd2)) {
                LoadFailed = true;
                return;
            }
        } else if (!DefinedRow(8, gd2)) {
            LoadFailed = true;
            return;
        }
        TuningModeWindowsValue(8) = gd2;
        // Called for its effect when offline, the message and the disabled controls. The result is
        // ignored because the load goes on either way.
        ChkLine();
        dspmode();
        UpDnInit();
        // These rules come after the reset and the mode rules and just take buttons away: types 21
        // to 24 lose Command14, and 22 and 24 also lose Command5. For example, type 21 keeps
        // Command5.
        const std::int16_t type = app::AmplifierType;
        if (type >= 21 && type <= 24) Command14->SetEnabled(false);
        if (type == 22 || type == 24) Command5->SetEnabled(false);
        if (app::HostStartMode == 1 || IsOperationWindowOpen()) Command18->SetEnabled(false);
        if (app::HostStartMode != 0) Command9->SetEnabled(false);
        // In host mode 1 an online window is counted, and Form_Unload() takes it off again. The
        // three main menu items stay disabled while the window is open.
        if (app::HostStartMode == 1) {
            if (app::IsOnline) ++app::HostEditWindowCount;
            SetMenuItems(0);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
    }
}

void TunMnul_frm::Form_Activate() {
    // The unload is put off until activation, when loading has finished. The flag is cleared first
    // so that the next load starts from a known state.
    if (LoadFailed) {
        LoadFailed = false;
        Unload();
        return;
    }
    try {
        AnalyzerActive = false;
        GainMark();
        UpdateGainSearchButton(*Command18);
        SetTuningMonitorTimer(*this);
        // Activated is set before the read because the read can show a message box, and the form
        // may be activated again when that closes; a second read would then start inside the
        // first.
        if (!Activated && app::IsOnline) {
            Activated = true;
            Command1_Click();
            // Command1_Click() can unload this window or have it reopened for another mode, so the
            // controls must not be touched before checking that it is still loaded.
            if (!IsLoaded() || IsUnloading()) return;
            GainMark();
        }
        if (Text8[0]->Enabled()) Text8[0]->SetFocus();
        if (!TuningModeWindowsValue(7).empty()) VicLast = static_cast<float>(vb::Val(TuningModeWindowsValue(7)));
        // A text with a comma cannot be stepped: Val stops at the comma, so "1,000" would be taken
        // as 1. Its spinner is hidden and the box stays for typing.
        for (std::size_t i = 0; i < 4; ++i)
            if (Text8[i + 1]->Text().find(',') != std::string::npos) UpDown1[i]->SetVisible(false);
        Activated = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Command17 appears for every amplifier type, Check1 and Command2 for types 11 and 13 alone.
// Nothing here hides them again; that happens at the next load.
void TunMnul_frm::Form_KeyDown(int& keyCode, int shift) {
    if (!IsTuningRevealChord(keyCode, shift)) return;
    Command17->SetVisible(true);
    if (app::AmplifierType == 11 || app::AmplifierType == 13) {
        Check1->SetVisible(true);
        Command2->SetVisible(true);
    }
}

// When something has already cancelled the unload, the sub-windows stay open with this one.
void TunMnul_frm::Form_QueryUnload(int& cancel, int) {
    if (!cancel) UnloadTuningSubWindows();
}

void TunMnul_frm::Form_Unload(int&) {
    TuningWindowMode = 0;
    // A tick that still arrives after this point returns at once, because the timer handler tests
    // Closing first.
    Closing = true;
    TmrMoniVrfFlt->SetEnabled(false);
    TmrMoniVrfFlt->SetInterval(0);
    if (app::HostStartMode == 1) {
        if (app::IsOnline && app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        SetMenuItems(-1);
    }
    // Another tuning window may have registered itself in the meantime, so the host is cleared
    // just when it is still this one.
    if (TuningHost() == this) SetTuningHost(nullptr);
}

// The gate in front of actions that need the amplifier. Offline it does more than answer false: it
// shows message 0221 and disables the controls, so callers simply return.
bool TunMnul_frm::ChkLine() {
    if (app::IsOnline) return true;
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    DspDmyTunMnul();
    return false;
}

// The state after a lost link. Command7 is left out on purpose of use: the window can still be
// closed. Command18 is not touched either.
void TunMnul_frm::DspDmyTunMnul() {
    for (auto* c : std::initializer_list<forms::Control*>{
             Command14.get(), Command5.get(), Command17.get(), Check1.get(), Command2.get(), Command15.get(),
             Command1.get(), Command8.get(), Command9.get(), Command10.get(), Command11.get()})
        c->SetEnabled(false);
    for (auto& s : UpDown1) s->SetEnabled(false);
    for (auto& t : Text8) t->SetEnabled(false);
}

// Sets Check1 to 1 on each call, so GainSwitchingCheck() reports 1 until the user clears the box.
// The picture is refreshed just online, from the held row 16.
void TunMnul_frm::GainMark() {
    Check1->SetValueQuiet(1);
    if (!app::IsOnline) return;
    const std::string v = text::Trim(TuningModeWindowsValue(16));
    // The last character of row 16 decides: a text ending in 0 shows OFF, one ending in 1 shows
    // ON, and an empty text shows OFF. Testing for empty first keeps size() - 1 from wrapping
    // around.
    const bool on = !v.empty() && vb::Val(v.substr(v.size() - 1)) != 0;
    try {
        Picture2->SetPicture(TuningModeWindowsPicture(on ? "ON.bmp" : "OFF.bmp"));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Draws the state with continuous write off. It is called from Form_Load() after ContinuousWrite
// is set to 0; later changes arrive through the Set... methods at the end of the class.
void TunMnul_frm::dspmode() {
    Picture10->SetPicture(TuningModeWindowsPicture("OFF.bmp"));
    Command8->SetEnabled(true);
    Command9->SetBackColor(kSystemButtonColor);
}

// Reads the parameters into the shared table, copies five of them to the boxes, then checks that
// the mode just read still belongs to this window. A failed read leaves the boxes as they were and
// disables the controls.
void TunMnul_frm::Command1_Click() {
    if (!ChkLine()) return;
    try {
        if (!ReadTuningParams(2)) {
            DspDmyTunMnul();
            return;
        }
        static constexpr int kRows[5] = {8, 3, 4, 6, 7};
        // Must be false here: setting a box raises its Change, and that is how the spinners take
        // over the values read. A value of "35" moves its spinner to 35, while the step handler
        // itself stays blocked during that move.
        syncing_ = false;
        for (std::size_t i = 0; i < 5; ++i) Text8[i]->SetText(TuningModeWindowsValue(kRows[i]));
        GainMark();
        const std::int16_t mode = ModeDigitAt(text::Trim(TuningModeWindowsValue(2)), TuningModeDigitPos);
        // The amplifier's mode may have changed since the window opened. Reopen runs the tuning
        // menu command again, NoWindow reports the mode and unloads, and Stay keeps the window.
        // Callers must expect the window to be gone afterwards.
        switch (ManualWindowModeAction(mode, TuningModeCodes)) {
        case ModeAction::Reopen: app::ShellRunMenuCommand(kParametersColumn, kTuningRow); break;
        case ModeAction::NoWindow:
            app::ShowMessage("0258", "", app::kStyleExclamation, 0);
            Unload();
            break;
        case ModeAction::Stay: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunMnul_frm::Command9_Click() {
    // Disabled during the switch so that a second click cannot start another one. It is enabled
    // again at the end unless the link is down.
    Command9->SetEnabled(false);
    if (!ChkLine()) return;
    // A false result has two meanings, told apart by this value: if it is still -1 the controls
    // are disabled, and with another value the window stays usable and the button comes back.
    std::int16_t stop = -1;
    const bool done = ToggleContinuousWrite(*this, stop);
    if (!done && stop == -1)
        DspDmyTunMnul();
    else
        Command9->SetEnabled(true);
}

void TunMnul_frm::Text8_Validate(int index, bool& cancel) {
    // Without this test, an entry would be checked and perhaps written while the focus is moving
    // to another window. The LostFocus handler deals with that case by restoring the held value.
    if (forms::ActiveForm() != this) return;
    // Closing never fails on a bad entry.
    if (QWidget* focus = QApplication::focusWidget(); focus && focus == Command7->Widget()) return;
    auto& box = *Text8[static_cast<std::size_t>(index)];
    if (index == 0) {
        // The first box has its own routine, shared with the automatic window, for checking and
        // writing. The code below handles the four boxes with spinners.
        if (!WriteInertiaRatio(box)) cancel = true;
        return;
    }
    static constexpr int kRows[5] = {8, 3, 4, 6, 7};
    const int row = kRows[index];
    std::string text = box.Text();
    bool valid = app::RangeText(static_cast<std::int16_t>(row), text);
    if (index == 4) {
        if (valid) {
            // The entry is rewritten with the decimals of the definition: with VicDecimals at 2,
            // "1.5" becomes "1.50". The max() keeps a negative count from turning into a huge
            // string length. syncing_ is set so that the new text does not move the spinner.
            const int decimals = std::max(0, static_cast<int>(vb::Val(VicDecimals)));
            text = vb::Format(vb::Val(text), "0." + std::string(static_cast<std::size_t>(decimals), '0'));
            syncing_ = true;
            box.SetText(text);
            syncing_ = false;
            VicLast = static_cast<float>(vb::Val(text));
        } else if (vb::IsNumeric(text) && vb::Val(text) > vb::Val(TuningModeWindowsCell(7, 2))) {
            // A refused number above the minimum is taken as too large, so stepping continues from
            // the maximum. One below the minimum leaves VicLast as it was.
            VicLast = static_cast<float>(vb::Val(TuningModeWindowsCell(7, 3)));
        }
    }
    // With continuous write off this is the whole effect of an accepted entry; the value waits in
    // the table for the write window.
    if (valid) TuningModeWindowsValue(row) = text;
    if (valid && ContinuousWrite == 1) {
        const std::string& group = TuningModeWindowsCell(row, 4);
        const std::string& number = TuningModeWindowsCell(row, 1);
        const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
        // A failed write is not treated as a bad entry: the tuning windows go offline and cancel
        // stays false, so the focus is free to move. Code 0 fails without its own report, others
        // go to the result checker.
        if (!(code == -1 || code > 0)) {
            if (code != 0) comm::CheckComResult(code);
            ShowTuningWindowsOffline();
            return;
        }
        // The value is checked against the amplifier after the write, and -1 means it was
        // confirmed. Another result is handled like a refused entry.
        if (VerifyWrittenParam(group, number, text) != -1) valid = false;
    }
    if (!valid) {
        // Selects the whole text so that the next typing replaces it, and keeps the focus in the
        // box.
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
    }
}

// Gives each spinner the limits of its table row. Changing a limit can move the spinner's value,
// so syncing_ is set to keep that from being taken as a step.
void TunMnul_frm::UpDnInit() {
    static constexpr int kRows[4] = {3, 4, 6, 7};
    syncing_ = true;
    for (std::size_t i = 0; i < 4; ++i) {
        const int row = kRows[i];
        auto& s = *UpDown1[i];
        const double minimum = vb::Val(TuningModeWindowsCell(row, 2));
        s.SetMax(static_cast<int>(std::lround(vb::Val(TuningModeWindowsCell(row, 3)))));
        // The last spinner needs care because its row can have a minimum below 1. A minimum of 0.5
        // would round to 1 and values under 1 could not be reached, so 0 is used; StepVic() then
        // works out the actual value.
        s.SetMin(i == 3 && minimum < 1 ? 0 : static_cast<int>(std::lround(minimum)));
        s.SetIncrement(1);
    }
    syncing_ = false;
}

// Brings a typed value back inside the spinner's limits when an arrow is clicked: with a maximum
// of 100, "120" becomes "100". A text within the limits is not rewritten.
void TunMnul_frm::UpDn(int index) {
    auto& box = *Text8[static_cast<std::size_t>(index + 1)];
    const auto& s = *UpDown1[static_cast<std::size_t>(index)];
    const double v = vb::Val(box.Text());
    syncing_ = true;
    if (v > s.Max()) box.SetText(std::to_string(s.Max()));
    if (v < s.Min()) box.SetText(std::to_string(s.Min()));
    syncing_ = false;
    if (index == 3) VicLast = static_cast<float>(vb::Val(box.Text()));
}

void TunMnul_frm::UpDown1_Change(int index) {
    auto& box = *Text8[static_cast<std::size_t>(index + 1)];
    // Spinner changes that do not come from the user at this window, or whose box is disabled,
    // must not lead to a write.
    if (!box.Enabled() || forms::ActiveForm() != this) return;
    // Has to come before the validation, which stores and perhaps writes whatever the box shows at
    // that time.
    if (index == 3) StepVic();
    box.SetFocus();
    bool cancel = false;
    Text8_Validate(index + 1, cancel);
}

// When this runs, the box already holds the spinner's new whole number while VicLast still holds
// the value before the step. From these two and the row's minimum, VicStepValue() gets the value
// to show.
void TunMnul_frm::StepVic() {
    auto& box = *Text8[4];
    const double v =
        VicStepValue(vb::Val(box.Text()), static_cast<double>(VicLast), vb::Val(TuningModeWindowsCell(7, 2)));
    const int decimals = std::max(0, static_cast<int>(vb::Val(VicDecimals)));
    // Values above 1 or between 0 and 1 get the definition's decimals; 0, exactly 1 and negative
    // values are shown as whole numbers. With one decimal, 2 gives "2.0" and 0.5 gives "0.5", but
    // 1 gives "1".
    const std::string shown = v > 1 || (v > 0 && v < 1)
                                  ? vb::Format(v, "0." + std::string(static_cast<std::size_t>(decimals), '0'))
                                  : std::to_string(static_cast<long>(v));
    syncing_ = true;
    box.SetText(shown);
    syncing_ = false;
    // Taken from the text, not from v, so the next step starts from what the user sees after
    // rounding.
    VicLast = static_cast<float>(vb::Val(shown));
}

void TunMnul_frm::TmrMoniVrfFlt_Timer() {
    if (Closing) return;
    try {
        PollTuningEnd(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Takes a complete path, unlike TuningModeWindowsPicture(), which adds the data folder itself. The
// host calls are made by the shared tuning code and have a twin in the other window.
void TunMnul_frm::SetContinuousWritePicture(const std::string& path) {
    Picture10->SetPicture(forms::LoadPicture(path));
}
void TunMnul_frm::SetWriteButtonEnabled(bool enabled) { Command8->SetEnabled(enabled); }
void TunMnul_frm::SetContinuousWriteButtonColor(std::int32_t color) {
    Command9->SetBackColor(static_cast<forms::VbColor>(color));
}
std::int16_t TunMnul_frm::GainSwitchingCheck() const { return static_cast<std::int16_t>(Check1->Value()); }
void TunMnul_frm::SetMonitorTimer(bool enabled, int intervalMs) {
    // The interval is set first, so the timer starts with its new period.
    TmrMoniVrfFlt->SetInterval(intervalMs);
    TmrMoniVrfFlt->SetEnabled(enabled);
}

// ============================================================== TunAuto_frm

TunAuto_frm::TunAuto_frm() : Form("TunAuto_frm", forms::FormKind::MdiChild) {
    Frame2 = std::make_unique<forms::Frame>(*this, "Frame2");
    Frame2->Move(120, 120, 6240, 3360);
    QWidget* frame = Frame2->Widget();
    // The load inertia section.
    Label9 = TuningModeWindowsMakeLabel(*this, "Label9", -1, 120, 300, 3600, frame);
    Label12 = TuningModeWindowsMakeLabel(*this, "Label12", -1, 120, 660, 2280, frame);
    Text8 = std::make_unique<forms::TextBox>(*this, "Text8", -1, frame);
    Text8->Move(2460, 630, 900, 315);
    // Lies on the same spot as Text8. dspmode() shows one of the two: this label while the ratio
    // is being estimated, the box when it can be typed.
    Label3 = TuningModeWindowsMakeLabel(*this, "Label3", -1, 2460, 660, 900, frame);
    Label11 = TuningModeWindowsMakeLabel(*this, "Label11", -1, 3420, 660, 600, frame);
    Label10 = TuningModeWindowsMakeLabel(*this, "Label10", -1, 120, 1080, 900, frame);
    Command3 = Button(*this, "Command3", 1080, 1020, 600, 375, frame);
    Command4 = Button(*this, "Command4", 1740, 1020, 600, 375, frame);
    Command6 = Button(*this, "Command6", 2400, 1020, 600, 375, frame);
    Command16 = Button(*this, "Command16", 4260, 300, 1800, 1320, frame);
    // The gain adjustment section.
    Label14 = TuningModeWindowsMakeLabel(*this, "Label14", -1, 120, 1740, 3600, frame);
    Label13 = TuningModeWindowsMakeLabel(*this, "Label13", -1, 120, 2160, 1200, frame);
    Command12 = Button(*this, "Command12", 1380, 2100, 375, 375, frame);
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8", -1, frame);
    Picture8->Move(1815, 2085, 3060, 405);
    Command13 = Button(*this, "Command13", 4935, 2100, 375, 375, frame);
    Label18 = TuningModeWindowsMakeLabel(*this, "Label18", -1, 120, 2700, 600, frame);
    Label16 = TuningModeWindowsMakeLabel(*this, "Label16", -1, 120, 3600, 2400);
    // The machine-resonance filter.
    chkAutoFlt = std::make_unique<forms::CheckBox>(*this, "chkAutoFlt");
    chkAutoFlt->Move(120, 3960, 2400, 285);
    Label4 = TuningModeWindowsMakeLabel(*this, "Label4", -1, 2640, 3975, 1800);
    lblNH1 = TuningModeWindowsMakeLabel(*this, "lblNH1", -1, 120, 4380, 1500);
    lblNhDsp = TuningModeWindowsMakeLabel(*this, "lblNhDsp", -1, 1680, 4380, 900);
    lblHz = TuningModeWindowsMakeLabel(*this, "lblHz", -1, 2640, 4380, 600);
    lblNHQ1 = TuningModeWindowsMakeLabel(*this, "lblNHQ1", -1, 120, 4740, 1500);
    lblNhqDsp = TuningModeWindowsMakeLabel(*this, "lblNhqDsp", -1, 1680, 4740, 900);
    lbldB = TuningModeWindowsMakeLabel(*this, "lbldB", -1, 2640, 4740, 600);
    Command19 = Button(*this, "Command19", 3360, 4320, 1500, kTuningModeWindowsButtonHeight);
    lblFltmnul = TuningModeWindowsMakeLabel(*this, "lblFltmnul", -1, 3360, 4770, 2400);
    Command14 = Button(*this, "Command14", 120, 5160, 1080, 600);
    Command5 = Button(*this, "Command5", 1320, 5160, 1080, 600);
    Command15 = Button(*this, "Command15", 2520, 5160, 1080, 600);
    Check2 = std::make_unique<forms::CheckBox>(*this, "Check2");
    Check2->Move(120, 5880, 200, 200);
    // The names and the pointers below are matched by position, so a change to one list needs the
    // same change in the other.
    static const char* kNames[] = {"Command1",  "Command8",  "Command9", "Command10",
                                   "Command11", "Command17", "Command18"};
    std::unique_ptr<forms::CommandButton>* column[] = {&Command1,  &Command8,  &Command9, &Command10,
                                                       &Command11, &Command17, &Command18};
    for (std::size_t n = 0; n < 7; ++n)
        *column[n] = Button(*this, kNames[n], kButtonsLeft, 120 + static_cast<int>(n) * kButtonStep,
                            kTuningModeWindowsButtonWidth, kTuningModeWindowsButtonHeight);
    Picture10 = std::make_unique<forms::PictureBox>(*this, "Picture10");
    Picture10->Move(kButtonsLeft + kTuningModeWindowsButtonWidth + 60, 120 + 2 * kButtonStep + 67, 240, 240);
    Command7 =
        Button(*this, "Command7", kButtonsLeft, 5385, kTuningModeWindowsButtonWidth, kTuningModeWindowsButtonHeight);
    Command7->SetCausesValidation(false);
    // Timer1 repeats the reading of the ratio, Timer2 waits for a started filter run to end, and
    // Timer3 refreshes the filter display and starts an armed run. The fourth polls for the end of
    // tuning started from the other dialogs. None is started here.
    Timer1 = std::make_unique<forms::Timer>(*this, "Timer1");
    Timer2 = std::make_unique<forms::Timer>(*this, "Timer2");
    Timer3 = std::make_unique<forms::Timer>(*this, "Timer3");
    TmrMoniVrfFlt = std::make_unique<forms::Timer>(*this, "TmrMoniVrfFlt");
    TmrMoniVrfFlt->TimerEvent = [this] { TmrMoniVrfFlt_Timer(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Timer2->TimerEvent = [this] { Timer2_Timer(); };
    Timer3->TimerEvent = [this] { Timer3_Timer(); };
    Command3->Click = [this] { Command3_Click(); };
    Command4->Click = [this] { Command4_Click(); };
    // Direction 0 lowers the response level and 1 raises it. A false result means the link failed,
    // and the controls are disabled.
    Command12->Click = [this] {
        if (ChkLine() && !TunRealUpDn(0)) DspDmyTunAt();
    };
    Command13->Click = [this] {
        if (ChkLine() && !TunRealUpDn(1)) DspDmyTunAt();
    };
    Command19->Click = [this] { Command19_Click(); };
    chkAutoFlt->Click = [this] { chkAutoFlt_Click(); };

    Text8->Validate = [this](bool& cancel) { Text8_Validate(cancel); };
    // Restores the held ratio as the manual window does, here in both places that can show it, so
    // the label and the box agree after the next mode change.
    Text8->LostFocus = [this] {
        WhenLeftForAnotherWindow(*this, *Text8, [this] {
            const std::string& held = TuningModeWindowsValue(8);
            const std::string shown = vb::IsNumeric(held) ? vb::Format(held, "0.0") : held;
            if (shown.empty() || Text8->Text() == shown) return;
            Text8->SetText(shown);
            Label3->SetCaption(shown);
        });
    };
    Text8->KeyDown = [this](int& key, int) {
        if (key != 13) return;
        bool cancel = false;
        Text8_Validate(cancel);
    };
    Command1->Click = [this] { Command1_Click(); };
    Command8->Click = [this] { Command8_Click(); };
    Command9->Click = [this] { Command9_Click(); };
    Command10->Click = [this] {
        if (ChkLine() && !VerifyTuningParams(0, 3)) DspDmyTunAt();
    };
    Command11->Click = [this] {
        if (ChkLine() && !OpenParamMonitorWindow()) DspDmyTunAt();
    };
    Command14->Click = [this] {
        if (ChkLine() && !OpenCommandFilterWindow()) DspDmyTunAt();
    };
    Command5->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenVibrationWindow()) DspDmyTunAt();
        VibrationTuningRunning = false;
        SetTuningMonitorTimer(*this);
    };
    Command15->Click = [this] {
        if (!ChkLine()) return;
        if (!OpenNotchFilterWindow()) DspDmyTunAt();
        FilterTuningRunning = false;
        SetTuningMonitorTimer(*this);
    };
    Command17->Click = [this] {
        if (ChkLine() && !OpenOvershootWindow()) DspDmyTunAt();
    };
    Command6->Click = [] { ShowSubWindow("TunGain_frm"); };
    Command16->Click = [this] { Command16_Click(); };
    Command18->Click = [] { app::ShellRunMenuCommand(kAdvancedColumn, kGainSearchRow); };
    Command7->Click = [this] {
        // The timers are stopped and Closing set before the sub-windows go, so that a tick during
        // the unload does not read the amplifier or unload a second time. Timer3 is not stopped
        // here but tests Closing.
        Timer1->SetInterval(0);
        Timer2->SetInterval(0);
        Closing = true;
        UnloadTuningSubWindows();
        Unload();
    };
    SetKeyPreview(true);
    Move(0, 0, kButtonsLeft + kTuningModeWindowsButtonWidth + 480, 5880 + 780);
}

TunAuto_frm::~TunAuto_frm() = default;

void TunAuto_frm::Form_Load() {
    SetTuningHost(this);
    VibrationTuningRunning = false;
    FilterTuningRunning = false;
    Closing = false;
    LoadFailed = false;
    try {
        TuningModeWindowsResetControls(*this);
        app::ApplyFormLook(*this, -1);
        CreateNotchDetailForm();
        // The notch depths it shows come from the notch filter dialog's depth table.
        if (NotchDbTable.empty()) LoadNotchTables();
        texts.assign(101, "");
        if (app::LoadFormTexts(texts, "6801") != -1) {
            Unload();
            return;
        }
        SetCaption(TuningModeWindowsText(texts, 1));
        Frame2->SetCaption(TuningModeWindowsText(texts, 2));
        Label9->SetCaption(TuningModeWindowsText(texts, 3));
        Label12->SetCaption(TuningModeWindowsText(texts, 4) + "(" + TuningModeWindowsCell(8, 5) + ")");
        Label11->SetCaption(TuningModeWindowsText(texts, 5));
        Label14->SetCaption(TuningModeWindowsText(texts, 6));
        Label13->SetCaption(TuningModeWindowsText(texts, 7));
        Label16->SetCaption(TuningModeWindowsText(texts, 10));
        Label10->SetCaption(TuningModeWindowsText(texts, 17));
        Command1->SetCaption(TuningModeWindowsText(texts, 12));
        Command8->SetCaption(TuningModeWindowsText(texts, 13));
        Command9->SetCaption(TuningModeWindowsText(texts, 14));
        Command10->SetCaption(TuningModeWindowsText(texts, 15));
        Command11->SetCaption(TuningModeWindowsText(texts, 16));
        Command17->SetCaption(TuningModeWindowsText(texts, 19));
        Command18->SetCaption(TuningModeWindowsText(texts, 20));
        Command7->SetCaption(app::CommonButtonTexts[3]);
        chkAutoFlt->SetCaption(TuningModeWindowsText(texts, 23));
        Label4->SetCaption(TuningModeWindowsText(texts, 24));
        lblNH1->SetCaption(TuningModeWindowsText(texts, 27));
        lblHz->SetCaption(TuningModeWindowsText(texts, 28));
        lblNHQ1->SetCaption(TuningModeWindowsText(texts, 29));
        lbldB->SetCaption(TuningModeWindowsText(texts, 30));
        Command19->SetCaption(TuningModeWindowsText(texts, 31));
        lblFltmnul->SetCaption(TuningModeWindowsText(texts, 32));
        Command3->SetCaption("|>");
        Command4->SetCaption("[]");
        Command12->SetCaption("<");
        Command13->SetCaption(">");
        Command6->SetPicture(TuningModeWindowsPicture("TunAuto_Set.BMP"));
        Command14->SetPicture(TuningModeWindowsPicture("Tun_CmdFlt.bmp"));
        Command5->SetPicture(TuningModeWindowsPicture("Tun_Vrf.bmp"));
        Command15->SetPicture(TuningModeWindowsPicture("Tun_Flt.bmp"));
        Check2->SetVisible(false);
        Command17->SetVisible(false);
        Activated = false;
        app::ClearTuningValueTexts();
        InertiaReadInterval = 1.0F;
        ContinuousWrite = 0;
        PendingChangeNotice = false;
        std::string initial;
        // The text itself is not used. The call checks that row 8 is defined before its value is
        // needed.
        if (!LookupRow(8, initial)) {
            LoadFailed = true;
            return;
        }
        // The mode, the response level and the ratio must be known before the pictures and the
        // enabled state can be chosen below. One failed row is enough to give up the load.
        for (int row : {2, 25, 8}) {
            std::string value;
            if (!(app::IsOnline ? ReadRow(row, value) : DefinedRow(row, value))) {
                LoadFailed = true;
                return;
            }
            TuningModeWindowsValue(row) = value;
        }
        if (app::IsOnline && app::HostStartMode == 1) ++app::HostEditWindowCount;
        ResponseLevel = static_cast<std::int16_t>(vb::Val(TuningModeWindowsValue(25)));
        ShowLevelPicture(ResponseLevel);
        dspmode();
        const std::int16_t type = app::AmplifierType;
        // On type 25 a mode text ending in 1 locks the mode button and Command5; another ending
        // leaves both enabled.
        if (type == 25) {
            const std::string mode = text::Trim(TuningModeWindowsValue(2));
            const bool one = !mode.empty() && mode.back() == '1';
            Command16->SetEnabled(!one);
            Command5->SetEnabled(!one);
        }
        // Comes after dspmode(), which enables Command8 and fills the ratio label; in the reverse
        // order it would undo part of the offline state.
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            DspDmyTunAt();
        }
        // Takes away both adjustment sections for combinations of amplifier type and control mode
        // that do not have them. The filter controls below them are not part of the list.
        if (AutoWindowSectionsDisabled(type, ControlModeDigit)) {
            for (forms::Control* c : std::initializer_list<forms::Control*>{
                     Command12.get(), Command13.get(), Picture8.get(), Label14.get(), Command3.get(), Command4.get(),
                     Command6.get(), Label10.get(), Label18.get(), Label11.get(), Label12.get(), Label13.get(),
                     Command16.get(), Command14.get(), Label9.get(), Label3.get(), Text8.get()})
                c->SetEnabled(false);
        }
        if (type >= 21 && type <= 24) Command14->SetEnabled(false);
        if (type == 22 || type == 24) Command5->SetEnabled(false);
        if (IsOperationWindowOpen() || app::HostStartMode == 1 || type == 25) Command18->SetEnabled(false);
        if (app::HostStartMode != 0) Command9->SetEnabled(false);
        if (app::HostStartMode == 1) SetMenuItems(0);
        chkAutoFlt->SetEnabled(type != 24 && type != 25);
        chkAutoFlt->SetValueQuiet(0);  // each opening starts without the automatic filter
        LoadFailed = false;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadFailed = true;
    }
}

void TunAuto_frm::Form_Activate() {
    if (LoadFailed) {
        LoadFailed = false;
        Unload();
        return;
    }
    try {
        AnalyzerActive = false;
        UpdateGainSearchButton(*Command18);
        SetTuningMonitorTimer(*this);
        // The first online activation does the full read, with the flag set beforehand for the
        // same reason as in the manual window. Timer3 is started after it, and just when the read
        // has left the window loaded.
        if (!Activated && app::IsOnline) {
            Activated = true;
            Command1_Click();
            if (!IsLoaded() || IsUnloading()) return;
            // The filter state display every 500 ms.
            Timer3->SetInterval(500);
            Timer3->SetEnabled(true);
        }
        Activated = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Form_KeyDown(int& keyCode, int shift) {
    if (IsTuningRevealChord(keyCode, shift)) Command17->SetVisible(true);
}

void TunAuto_frm::Form_QueryUnload(int& cancel, int) {
    if (!cancel) UnloadTuningSubWindows();
}

void TunAuto_frm::Form_Unload(int&) {
    TuningWindowMode = 0;
    Closing = true;
    // All four timers are stopped here as well, since the window can be closed by other ways than
    // its own button.
    for (auto* t : {Timer1.get(), Timer2.get(), Timer3.get(), TmrMoniVrfFlt.get()}) {
        t->SetEnabled(false);
        t->SetInterval(0);
    }
    if (app::HostStartMode == 1) {
        if (app::IsOnline && app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        SetMenuItems(-1);
    }
    if (TuningHost() == this) SetTuningHost(nullptr);
}

bool TunAuto_frm::ChkLine() {
    if (app::IsOnline) return true;
    app::ShowMessage("0221", "", app::kStyleInformation, 0);
    DspDmyTunAt();
    return false;
}

void TunAuto_frm::DspDmyTunAt() {
    // The dashes replace the last values before the controls are disabled, so that old readings
    // are not taken for current ones. Level 0 does the same for the level picture. Command7 stays
    // enabled for closing.
    Label3->SetCaption("----");
    Text8->SetText("----");
    Label4->SetCaption("----");
    lblNhDsp->SetCaption("----");
    lblNhqDsp->SetCaption("----");
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             Label3.get(),    Text8.get(),     Label4.get(),    lblNhDsp.get(),  lblNhqDsp.get(), Command16.get(),
             Command3.get(),  Command4.get(),  Command6.get(),  Command14.get(), Command5.get(),  Command17.get(),
             Command12.get(), Command13.get(), Check2.get(),    Command15.get(), Command1.get(),  Command8.get(),
             Command9.get(),  Command10.get(), Command11.get(), Picture10.get(), Command19.get(), chkAutoFlt.get()})
        c->SetEnabled(false);
    ShowLevelPicture(0);
}

// Catches its own picture error, so a caller such as TunRealUpDn() carries on with the write even
// when the image is missing.
void TunAuto_frm::ShowLevelPicture(std::int16_t level) {
    try {
        Picture8->SetPicture(TuningModeWindowsPicture(LevelPictureName(app::AmplifierType, level)));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::dspmode() {
    // A picture that cannot be loaded is reported as what it is; the link and the window stay.
    try {
        const bool linear = app::AmplifierSubKind == 2;
        // Mode digit 1 means the ratio is estimated: the label replaces the box, and the start,
        // stop and settings buttons are enabled. With another digit the box is shown for typing
        // and the three buttons are off.
        const bool auto1 = ModeDigitAt(text::Trim(TuningModeWindowsValue(2)), TuningModeDigitPos) == 1;
        if (auto1) {
            Command16->SetPicture(TuningModeWindowsPicture(linear ? "TunAuto_TunLnrOn.BMP" : "TunAuto_TunOn.BMP"));
            Text8->SetVisible(false);
            Label3->SetVisible(true);
            Label3->SetCaption(TuningModeWindowsValue(8));
        } else {
            Command16->SetPicture(TuningModeWindowsPicture(linear ? "TunAuto_TunLnrOf.BMP" : "TunAuto_TunOf.BMP"));
            Text8->SetVisible(true);
            Label3->SetVisible(false);
        }
        Command3->SetEnabled(auto1);
        Command4->SetEnabled(auto1);
        Command6->SetEnabled(auto1);
        ShowLevelPicture(ResponseLevel);
        if (ContinuousWrite != 0) {
            Picture10->SetPicture(TuningModeWindowsPicture("ON.bmp"));
            // With continuous write on, changes have already gone out, so the separate write
            // button is switched off.
            Command8->SetEnabled(false);
            // Visual Basic colours keep red in the lowest byte, so this is red, not blue.
            Command9->SetBackColor(0x0000FF);
        } else {
            Picture10->SetPicture(TuningModeWindowsPicture("OFF.bmp"));
            Command8->SetEnabled(true);
            Command9->SetBackColor(kSystemButtonColor);
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Command1_Click() {
    if (!ChkLine()) return;
    try {
        if (!ReadTuningParams(3)) {
            DspDmyTunAt();
            return;
        }
        // Both displays are filled whatever the mode; dspmode() then decides which one is seen.
        // The mode test below can close or reopen the window, so it comes last.
        Text8->SetText(TuningModeWindowsValue(8));
        Label3->SetCaption(Text8->Text());
        dspmode();
        const std::int16_t mode = ModeDigitAt(text::Trim(TuningModeWindowsValue(2)), TuningModeDigitPos);
        switch (AutoWindowModeAction(mode, TuningModeCodes)) {
        case ModeAction::Reopen: app::ShellRunMenuCommand(kParametersColumn, kTuningRow); break;
        case ModeAction::NoWindow:
            app::ShowMessage("0258", "", app::kStyleExclamation, 0);
            Unload();
            break;
        case ModeAction::Stay: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Command8_Click() {
    if (!ChkLine()) return;
    // Both flags are cleared before the write window opens, so a write finished earlier cannot
    // make Timer3 start a filter run.
    AutoFilterArmed = false;
    TuningWriteDone = false;
    std::string held;
    if (!ReadRow(25, held)) return;
    // The level on screen is compared with the one just read from the amplifier. With 10 in the
    // amplifier, 12 on screen and the box ticked, the filter run is armed, and Timer3 starts it
    // once TuningWriteDone is set. An equal or lower level does not arm it.
    if (ResponseLevel > static_cast<std::int16_t>(vb::Val(held)) && chkAutoFlt->Value() == 1) {
        AutoFilterStarted = false;
        AutoFilterArmed = true;
    }
    if (!OpenTuningWriteWindow()) DspDmyTunAt();
}

void TunAuto_frm::Command9_Click() {
    Command9->SetEnabled(false);
    if (!ChkLine()) return;
    std::int16_t stop = -1;
    const bool done = ToggleContinuousWrite(*this, stop);
    if (!done && stop == -1)
        DspDmyTunAt();
    else
        Command9->SetEnabled(true);
}

void TunAuto_frm::Command16_Click() {
    try {
        // Both values are kept before they are overwritten, because a failed write has to restore
        // the table and the window mode together.
        const std::string previous = TuningModeWindowsValue(2);
        const std::int16_t previousMode = TuningWindowMode;
        std::int16_t code = 0;
        const std::string next = NextAutoModeText(text::Trim(previous), TuningModeDigitPos, TuningModeCodes, code);
        TuningModeWindowsValue(2) = next;
        TuningWindowMode = code;
        // Leaving auto mode 1 also stops the refresh of the estimated ratio.
        if (code == TuningModeCodes.Auto2) {
            StopTimer(*Timer1);
            Command3->SetEnabled(true);
        }
        // With continuous write off, the new mode is held in the table and shown, and goes out
        // with the next write.
        if (ContinuousWrite == 1) {
            // An undone switch leaves the mode really in force, for the write window and the
            // read-back monitor as well.
            const auto undo = [&] {
                TuningModeWindowsValue(2) = previous;
                TuningWindowMode = previousMode;
            };
            const std::string& group = TuningModeWindowsCell(2, 4);
            const std::string& number = TuningModeWindowsCell(2, 1);
            const LONG result = comm::WriteParameter(group, {number}, {next}, 1);
            if (!(result == -1 || result > 0)) {
                if (result != 0) comm::CheckComResult(result);
                // The return that follows skips dspmode(), so the button picture still shows the
                // mode restored here.
                undo();
                return;
            }
            // A write that was accepted but not confirmed by reading back is undone in the same
            // way as a failed one.
            if (VerifyWrittenParam(group, number, next) != -1) {
                undo();
                return;
            }
        }
        dspmode();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Text8_Validate(bool& cancel) {
    if (!WriteInertiaRatio(*Text8)) cancel = true;
    // Copied after the call so that the label takes the text the box holds at that point.
    Label3->SetCaption(Text8->Text());
}

void TunAuto_frm::StopTimer(forms::Timer& timer) {
    timer.SetEnabled(false);
    timer.SetInterval(0);
}

// Checks every 50 ms until Timer2_Timer() sees the run end and stops the timer.
void TunAuto_frm::StartFilterWatch() {
    Timer2->SetInterval(50);
    Timer2->SetEnabled(true);
}

void TunAuto_frm::Command3_Click() {
    Command3->SetEnabled(false);
    // The interval is held in seconds and the timer needs milliseconds: the 1.0 set at load gives
    // 1000. Command3 stays disabled while this runs, and Command4 enables it again.
    Timer1->SetInterval(static_cast<int>(std::lround(static_cast<double>(InertiaReadInterval) * 1000.0)));
    Timer1->SetEnabled(true);
}

void TunAuto_frm::Command4_Click() {
    Command3->SetEnabled(true);
    StopTimer(*Timer1);
}

void TunAuto_frm::chkAutoFlt_Click() {
    // A notice only; the tick stays. Without continuous write, raising the level does not start
    // the filter at once; that waits for a write through Command8_Click().
    if (ContinuousWrite == 0 && chkAutoFlt->Value() == 1) app::ShowMessage("0379", "", app::kStyleExclamation, 0);
}

void TunAuto_frm::Command19_Click() {
    if (app::ShowMessage("0376", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return;
    try {
        SetFltTun(0);  // the filter dialog's display is left as it is
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Steps the response level and, in continuous write, sends it. True also covers cases where
// nothing was changed, such as a refused filter start; false tells the caller to disable the
// window.
bool TunAuto_frm::TunRealUpDn(std::int16_t direction) {
    try {
        // Raising the level with the automatic filter on starts the filter run first. If the start
        // is refused, the level is left as it was. Lowering the level does not start a run.
        if (direction == 1 && chkAutoFlt->Value() == 1 && ContinuousWrite == 1) {
            if (!CheckTuningStart(0)) return true;
            if (SetFltTun(1) == 0) return true;
            StartFilterWatch();
            // Brings the filter window forward if it is already loaded; it is not opened from
            // here.
            for (forms::Form* f : forms::LoadedForms())
                if (f->Name() == "TunFltrMnul_frm") f->Activate();
        }
        // The level moves between 1 and the maximum for the amplifier type: 2 goes down to 1, 1
        // stays at 1, and the maximum stays when raised.
        const std::int16_t maximum = MaxResponseLevel(app::AmplifierType);
        if (direction == 1) {
            if (ResponseLevel < maximum) ++ResponseLevel;
        } else if (ResponseLevel >= 2) {
            --ResponseLevel;
        }
        ShowLevelPicture(ResponseLevel);
        const std::string level = std::to_string(ResponseLevel);
        if (ContinuousWrite == 1) {
            const std::string& group = TuningModeWindowsCell(25, 4);
            const std::string& number = TuningModeWindowsCell(25, 1);
            const LONG result = comm::WriteParameter(group, {number}, {level}, 1);
            if (!(result == -1 || result > 0)) {
                if (result != 0) comm::CheckComResult(result);
                return false;
            }
            VerifyWrittenParam(group, number, level);
        }
        // Reached just after a successful write or with continuous write off, so a failed write
        // leaves the old level in the table.
        TuningModeWindowsValue(25) = level;
        return ReadFilterValues();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

void TunAuto_frm::Timer1_Timer() {
    try {
        std::string value;
        // Stops on the first failed read, so a broken link is not reported again at each interval.
        if (!ReadRow(8, value)) {
            StopTimer(*Timer1);
            return;
        }
        TuningModeWindowsValue(8) = value;
        Text8->SetText(value);
        Label3->SetCaption(Text8->Text());
        // Passes the value read through the same routine as a typed entry.
        WriteInertiaRatio(*Text8);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Timer2_Timer() {
    if (Closing) return;
    try {
        std::string mode;
        // Without the state the end of the run cannot be seen, so a failed read closes the window,
        // which also stops the timers.
        if (!ReadRow(29, mode)) {
            Unload();
            return;
        }
        TuningModeWindowsValue(29) = mode;
        // The mode digit is the last character on every type (three characters on type 25).
        const char digit = TuningStateDigit(text::Trim(mode));
        // Digit 0 or 2 means the run is over, and the notch values it found are read once. With
        // another digit the timer simply checks again.
        if (digit == '0' || digit == '2') {
            StopTimer(*Timer2);
            if (!ReadNotchValues()) Unload();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::Timer3_Timer() {
    if (Closing) return;
    try {
        // Needs an armed run, a finished write, the box still ticked and no start so far.
        // AutoFilterStarted makes it happen once for each write, not on each tick.
        if (AutoFilterArmed && TuningWriteDone && chkAutoFlt->Value() == 1 && !AutoFilterStarted) {
            if (!CheckTuningStart(0)) {
                // Set before the message is shown: timers can tick while a message box is open,
                // and the same message would come up again.
                AutoFilterStarted = true;
                app::ShowMessage("0361", "", app::kStyleExclamation, 0);
                return;
            }
            SetFltTun(1);
            AutoFilterStarted = true;
            StartFilterWatch();
        }
        // The display needs three reads on each tick, rows 29, 9 and 26. If one fails, the window
        // closes.
        std::string mode, frequency, depth;
        if (!ReadRow(29, mode)) {
            Unload();
            return;
        }
        TuningModeWindowsValue(29) = mode;
        const std::string m = text::Trim(mode);
        // An empty text gives a blank, which fails the range test below and leaves the label
        // unchanged.
        const char digit = m.empty() ? ' ' : m.back();
        if (digit >= '0' && digit <= '2') {
            static constexpr forms::VbColor kColors[] = {0xFFFFC0, 0x80FFFF, 0xFFC0FF};
            // The digit picks the text and the colour: 0 gives text 24 on light cyan, 1 gives 25
            // on light yellow, 2 gives 26 on light magenta. The test above also keeps the colour
            // index within its three entries.
            Label4->SetCaption(TuningModeWindowsText(texts, static_cast<std::size_t>(24 + (digit - '0'))));
            Label4->SetBackColor(kColors[digit - '0']);
        }
        if (!ReadRow(9, frequency)) {
            Unload();
            return;
        }
        lblNhDsp->SetCaption(frequency);
        if (!ReadRow(26, depth)) {
            Unload();
            return;
        }
        // The depth as the notch filter dialog lists it, the unit shown beside it by lbldB.
        const std::string shown = NotchDepthText(depth, app::AmplifierType, TuningModeWindowsText(texts, 30));
        // An empty result means the depth has no text to show, and the last one stays.
        if (!shown.empty()) lblNhqDsp->SetCaption(shown);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::TmrMoniVrfFlt_Timer() {
    if (Closing) return;
    try {
        PollTuningEnd(*this);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunAuto_frm::SetContinuousWritePicture(const std::string& path) {
    Picture10->SetPicture(forms::LoadPicture(path));
}
void TunAuto_frm::SetWriteButtonEnabled(bool enabled) { Command8->SetEnabled(enabled); }
void TunAuto_frm::SetContinuousWriteButtonColor(std::int32_t color) {
    Command9->SetBackColor(static_cast<forms::VbColor>(color));
}
void TunAuto_frm::SetMonitorTimer(bool enabled, int intervalMs) {
    TmrMoniVrfFlt->SetInterval(intervalMs);
    TmrMoniVrfFlt->SetEnabled(enabled);
}

}  // namespace twr::tuning
