/*
 * Builds the two columns of function labels and keeps them in step with the shared device tables,
 * so that label i stands for table row i and the board can find the function from the dragged
 * label's index. Loading resets the labels, fills the tables and lays the window out; the first
 * activation then reads the device parameters and writes the captions. A failed load sets LoadErr,
 * which the next activation turns into a close. A second text list keeps the full wording of
 * functions whose caption is left empty, and a key combination brings those back. Closing is
 * confirmed together with the other device windows, except after a failure.
 */
#include "io/gui/didodevlst_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "io/device_check.h"
#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/gui/device_windows.h"
#include "io/gui/didodevset_frm.h"
#include "params/host_words.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/device_file.h"
#include "project/project_state.h"

namespace twr::io {

namespace {

using text::Trim;

constexpr int kDidodevlstShiftCtrl = 2, kDidodevlstShiftWin = 8;
constexpr int kDidodevlstKeyK = 'K';
// The layout in twips: the two frames side by side, the buttons right of them. The frames are
// wide enough for a function's symbols and its whole name; the buttons' places are those of
// frames 2000 twips narrower, moved right by that much.
constexpr int kFrameTop = 60;
constexpr int kFrame1Left = 120;
constexpr int kFrameWidth = 3840;
constexpr int kShift = 2000;
// Works out to 120 + 3840 + 120 = 4080, so the frames stand 120 twips apart.
constexpr int kFrame2Left = kFrame1Left + kFrameWidth + 120;
constexpr int kLabelLeft = 90;
constexpr int kLabelTop = 270;
constexpr int kLabelWidth = kFrameWidth - 2 * kLabelLeft;
constexpr int kDidodevlstRowStep = 225;
// One row apart: the rows touch and never overlap.
constexpr int kLabelHeight = kDidodevlstRowStep;
constexpr int kDidodevlstButtonHeight = 375;
constexpr int kWindowWidth = 8520 + kShift;

// Null when the board is not loaded or the form found is of another type, so callers must test the
// result.
DidoDevSet_frm* DidodevlstSettingWindow() {
    return dynamic_cast<DidoDevSet_frm*>(forms::FindLoadedForm(kDeviceSettingWindow));
}

// Without a loaded board the assignment counts as incomplete, which keeps the check window shut.
bool DidodevlstAssignmentComplete() {
    DidoDevSet_frm* board = DidodevlstSettingWindow();
    return board && board->ChkSetData();
}

// A result of -1 is success and skips the checker; for other results the checker's nonzero answer
// means the caller may go on.
bool DidodevlstChecked(LONG result) {
    return result == -1 || comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0) != 0;
}

}  // namespace

DidoDevLst_frm::DidoDevLst_frm() : Form(kDeviceListWindow, forms::FormKind::MdiChild) {
    Frame1 = std::make_unique<forms::Frame>(*this, "Frame1");
    Frame2 = std::make_unique<forms::Frame>(*this, "Frame2");
    Frame1->Move(kFrame1Left, kFrameTop, kFrameWidth, kLabelTop + kLabelHeight + 30);
    Frame2->Move(kFrame2Left, kFrameTop, kFrameWidth, kLabelTop + kLabelHeight + 30);
    for (int k = 0; k < kLabels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        Label1[i] = std::make_unique<forms::Label>(*this, "Label1", k, Frame1->Container());
        Label3[i] = std::make_unique<forms::Label>(*this, "Label3", k, Frame2->Container());
        for (forms::Label* l : {Label1[i].get(), Label3[i].get()}) {
            l->Move(kLabelLeft, kLabelTop, kLabelWidth, kLabelHeight);
            // A function with a caption is dragged onto a pin of the board.
            l->MouseDown = [l](int button, int, int, int) {
                if (button == 1 && !l->Caption().empty()) l->Drag();
            };
        }
    }
    // The starting places are 525 twips apart, with tops at 6180, 6705 and 7230; LayOut moves the
    // buttons once the frame heights are known.
    for (int j = 0; j < 3; ++j) {
        auto& b = Command1[static_cast<std::size_t>(j)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", j);
        b->Move(kShift + 6015, 6180 + j * 525, 2295, kDidodevlstButtonHeight);
        b->Click = [this, j] { Command1_Click(j); };
    }
    Move(0, 0, kWindowWidth, 7695);
    SetKeyPreview(true);
}

DidoDevLst_frm::~DidoDevLst_frm() = default;

// ActDone is set first so that a later activation does not start the reading again. The flag
// around Unload makes Form_QueryUnload let the close through without asking, and the test before
// it stops a second Unload while one is running.
void DidoDevLst_frm::CloseAfterFailure() {
    ActDone = true;
    if (!IsLoaded() || IsUnloading()) return;
    closingAfterFailure_ = true;
    Unload();
    closingAfterFailure_ = false;
}

// Failures in Fill and run-time errors only set LoadErr here; Form_Activate does the closing. When
// DevSetClosed is set, the load returns with the labels unfilled and the activation closes the
// window too.
void DidoDevLst_frm::Form_Load() {
    ActDone = false;
    DevQueryCnt = 0;
    LoadErr = false;
    if (app::DevSetClosed) return;
    try {
        app::ApplyFormLook(*this, -1);
        for (std::size_t k = 0; k < kLabels; ++k) {
            Label1[k]->SetBackColor(kLabelBack);
            Label3[k]->SetBackColor(kLabelBack);
        }
        FrmMsg.assign(101, std::string());
        // LoadFormTexts answers -1 on success; anything else closes the window before a caption is
        // set.
        if (app::LoadFormTexts(FrmMsg, "A101") != -1) {
            CloseAfterFailure();
            return;
        }
        SetCaption(FrmMsg[1]);
        Frame1->SetCaption(FrmMsg[35]);
        Frame2->SetCaption(FrmMsg[36]);
        Command1[1]->SetCaption(FrmMsg[11]);
        if (app::HostStartMode == 1) {
            // A reload in place counts the window once.
            if (!counted_) ++app::HostEditWindowCount;
            counted_ = true;
            Command1[2]->SetVisible(true);
            Command1[2]->SetCaption(app::CommonButtonTexts[1]);
            Command1[0]->SetCaption(app::CommonButtonTexts[2]);
            Command1[0]->Move(kShift + 6255, Command1[0]->Top(), 2055, kDidodevlstButtonHeight);
        } else {
            Command1[2]->SetVisible(false);
            Command1[0]->SetCaption(app::CommonButtonTexts[3]);
            Command1[0]->Move(kShift + 6015, Command1[0]->Top(), 2295, kDidodevlstButtonHeight);
        }
        if (!Fill()) {
            LoadErr = true;
            return;
        }
        LayOut();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        LoadErr = true;
    }
}

// The labels of the stored rows of both device tables, filled from the device-function files.
// False after "0039" (a file that cannot be read, or more rows than labels).
bool DidoDevLst_frm::Fill() {
    // Every label goes back to hidden and empty first, because Reload runs this again on a window
    // that may have shown more rows before.
    for (int k = 0; k < kLabels; ++k) {
        const auto i = static_cast<std::size_t>(k);
        for (forms::Label* l : {Label1[i].get(), Label3[i].get()}) {
            l->SetVisible(false);
            l->SetCaption("");
            l->Move(kLabelLeft, kLabelTop + kDidodevlstRowStep * k, kLabelWidth, kLabelHeight);
        }
    }
    if (!FillDeviceTables()) return false;
    // A table with more than 43 rows would index past the label arrays. The error raised here is
    // caught in Form_Load, which reports it and sets LoadErr.
    if (InputDeviceTable.size() > kLabels || OutputDeviceTable.size() > kLabels) vb::RaiseVbError(vb::VbErrSubscript);
    DiLstTxt.assign(InputDeviceTable.size(), std::string());
    for (std::size_t m = 0; m < InputDeviceTable.size(); ++m) Label1[m]->SetVisible(true);
    const int inputRows = static_cast<int>(InputDeviceTable.size());
    // The last row's top plus one label and a margin: 10 rows give 270 + 225 * 9 + 225 + 30 =
    // 2550. The max keeps an empty table at the height of one row, 525.
    Frame1->SetHeight(kLabelTop + kDidodevlstRowStep * std::max(inputRows - 1, 0) + kLabelHeight + 30);
    // Form_Activate uses this to choose the amplifier as its source when no device file is shown.
    DevAmpRead = app::IsOnline;
    DoLstTxt.assign(OutputDeviceTable.size(), std::string());
    // A row with code FF stays hidden but keeps its place, since the label index must go on
    // matching the table row.
    for (std::size_t n = 0; n < OutputDeviceTable.size(); ++n)
        if (text::RTrim(DeviceFunctionCode(OutputDeviceTable[n])) != "FF") Label3[n]->SetVisible(true);
    const int outputRows = static_cast<int>(OutputDeviceTable.size());
    Frame2->SetHeight(kLabelTop + kDidodevlstRowStep * std::max(outputRows - 1, 0) + kLabelHeight + 30);
    return true;
}

void DidoDevLst_frm::LayOut() {
    // Beside the board, within the main window.
    SetTop(0);
    if (DidoDevSet_frm* board = DidodevlstSettingWindow()) {
        forms::Form* main = forms::FindLoadedForm("mdimain_frm");
        const int inner = main ? main->ScaleWidth() : board->Width() + Width();
        const int half = board->Width() / 2;
        // Half the board's width is the wanted left edge, cut back so that the right edge stays
        // inside the main window: with a half of 6000, an inner width of 15000 and a list 10520
        // wide, the left edge becomes 4480.
        SetLeft(half >= inner - Width() ? inner - Width() : half);
    }
    const int f1 = Frame1->Height(), f2 = Frame2->Height();
    const int b1 = Command1[1]->Height(), b0 = Command1[0]->Height();
    int h = 0;
    // With the input frame the taller one, both buttons are stacked below the output frame's
    // bottom, and the height is whichever reaches lower. For f1 = 3000, f2 = 1200 and buttons of
    // 375, the stack needs 830 of the 1800 free, so h is 3000; with f2 = 2500 it becomes 3330.
    if (f1 > f2) {
        Command1[1]->Move(kShift + 6000, f2 + 60);
        Command1[0]->Move(kShift + 6000, Command1[1]->Top() + b1 + 20);
        h = b0 + b1 + 80 >= f1 - f2 ? f2 + b0 + b1 + 80 : f1;
    } else {
        Command1[1]->Move(kShift + 3600, f2 + 60);
        Command1[0]->Move(kShift + 6000, f2 + 60);
        h = f2 + b1 + 60;
    }
    // The computed height counts only for type 23; other types get a fixed height and fixed button
    // places, which override the moves above.
    if (app::AmplifierType == 23) {
        innerHeight_ = h + 20;
    } else {
        innerHeight_ = 7215;
        Command1[0]->Move(kShift + 6015, 6705);
        Command1[1]->Move(kShift + 6015, 6180);
    }
    // The left edge tells which branch placed the button: stacked gives kShift + 6000, side by
    // side gives kShift + 3600.
    if (app::AmplifierType == 23 && Command1[1]->Left() >= kShift + 6000) {
        // Above the stacked buttons, right of the frames.
        Command1[2]->Move(kShift + 6015, std::max(60, Command1[1]->Top() - kDidodevlstButtonHeight - 20), 2295,
                          kDidodevlstButtonHeight);
    } else {
        Command1[2]->Move(kShift + 6015,
                          std::max(60, std::min(Command1[0]->Top(), Command1[1]->Top()) - kDidodevlstButtonHeight - 20),
                          2295, kDidodevlstButtonHeight);
    }
    FitHeight();
}

// The window's inner height; a window not yet shown has no frame of its own, so the first
// activation fits it again.
void DidoDevLst_frm::FitHeight() {
    // Height minus ScaleHeight is what the window's own border and title take, so the inner area
    // ends up innerHeight_ high.
    if (innerHeight_ > 0) SetHeight(innerHeight_ + (Height() - ScaleHeight()));
}

// The menu states are set on each activation, because Form_Deactivate clears them; the reading
// below ActDone runs once per load.
void DidoDevLst_frm::Form_Activate() {
    if (LoadErr || app::DevSetClosed) {
        CloseAfterFailure();
        return;
    }
    app::ShellSetMenuState(2, 0);
    if (DidodevlstAssignmentComplete()) app::ShellSetMenuState(3, 0);
    if (ActDone) return;
    FitHeight();
    try {
        // A shown device file wins over the amplifier, and the definitions serve when neither
        // applies.
        const std::int16_t mode = project::DevFileDsp ? kFromDeviceSettings
                                  : DevAmpRead        ? kFromAmplifier
                                                      : kFromDefinitions;
        if (ReadDeviceParameters(mode) != -1) {
            CloseAfterFailure();
            return;
        }
        for (LONG kind = 1; kind <= 2; ++kind) {
            LONG size = 0;
            if (!DidodevlstChecked(comm::device::Parameter_GetDeviceFuncSize(comm::CurrentComm.Get(), kind, size))) {
                CloseAfterFailure();
                return;
            }
        }
        std::vector<std::string> symbols, names;
        std::string noFunction;
        if (!SplitDeviceTable(InputDeviceTable, symbols, names, DiLstTxt, noFunction)) {
            CloseAfterFailure();
            return;
        }
        for (std::size_t i = 0; i < InputDeviceTable.size(); ++i) {
            DiLstTxt[i] += names[i];
            Label1.at(i)->SetCaption(DiLstTxt[i]);
            // The caption is emptied but DiLstTxt keeps the text. An empty caption cannot be
            // dragged, as the MouseDown handler tests it, and Form_KeyDown can restore it from the
            // list.
            if (vb::Val(Trim(DeviceDisplayClass(InputDeviceTable[i]))) > 0) Label1[i]->SetCaption("");
        }
        if (!SplitDeviceTable(OutputDeviceTable, symbols, names, DoLstTxt, noFunction)) {
            CloseAfterFailure();
            return;
        }
        for (std::size_t i = 0; i < OutputDeviceTable.size(); ++i) {
            DoLstTxt[i] += names[i];
            if (text::RTrim(DeviceFunctionCode(OutputDeviceTable[i])) == "FF") continue;
            Label3.at(i)->SetCaption(DoLstTxt[i]);
            // Outputs are blanked for display class "1" alone, whereas inputs are blanked for any
            // class above 0.
            if (Trim(DeviceDisplayClass(OutputDeviceTable[i])) == "1") Label3[i]->SetCaption("");
        }
        ActDone = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        CloseAfterFailure();
    }
}

void DidoDevLst_frm::Form_KeyDown(int& keyCode, int shift) {
    // Shift is a bit mask, so both bits are tested separately and further modifier keys do no
    // harm.
    if (keyCode != kDidodevlstKeyK || !(shift & kDidodevlstShiftCtrl) || !(shift & kDidodevlstShiftWin)) return;
    // The functions the model does not offer become visible and draggable.
    for (std::size_t i = 0; i < DiLstTxt.size() && i < kLabels; ++i)
        if (Label1[i]->Visible() && Label1[i]->Caption().empty()) Label1[i]->SetCaption(DiLstTxt[i]);
    for (std::size_t i = 0; i < DoLstTxt.size() && i < kLabels; ++i)
        if (Label3[i]->Visible() && Label3[i]->Caption().empty()) Label3[i]->SetCaption(DoLstTxt[i]);
}

void DidoDevLst_frm::Command1_Click(int index) {
    try {
        if (index == 0) {
            Unload();
        } else if (index == 1) {
            if (!DidodevlstAssignmentComplete()) {
                app::ShowMessage("0197", "", app::kStyleInformation, 0);
                return;
            }
            if (forms::Form* check = forms::FormInstance(kDeviceCheckWindow)) check->Show();
        } else if (index == 2) {
            // The question appears only when parameters were edited. On Cancel nothing is copied
            // or saved, and the window closes all the same. The edited mark is cleared only when
            // the save answers -1.
            if (app::ParamsEdited &&
                app::ShowMessage("0307", "", app::kStyleInformation + app::kStyleOkCancel, 0) == app::kButtonOk) {
                CopyDeviceSettingsToStation();
                const auto station = static_cast<std::int16_t>(vb::Val(comm::CurrentStationKey));
                if (params::SaveStationParams(station) == -1) app::ParamsEdited = false;
            }
            Unload();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // The OK button closes the window even when the copy or save raised an error, after that
        // error was reported.
        if (index == 2) Unload();
    }
}

// Form_Load clears ActDone, which is what lets Form_Activate read the parameters and write the
// captions again.
void DidoDevLst_frm::Reload() {
    if (!IsLoaded()) return;
    Form_Load();
    Form_Activate();
}

void DidoDevLst_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

// The query count is shared with the board. A refusal sets it back to 0, so that the next attempt
// to close starts from a fresh count.
void DidoDevLst_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    if (closingAfterFailure_) return;
    ++DevQueryCnt;
    std::int16_t allow = 0;
    ConfirmCloseDeviceWindows(*this, allow);
    if (allow == 0) {
        cancel = 1;
        DevQueryCnt = 0;
    }
}

void DidoDevLst_frm::Form_Unload(int& /*cancel*/) {
    app::ShellSetMenuState(0, 0);
    // Takes back exactly the one count this window added in Form_Load; without the flag a load
    // outside host mode would drive the count too low.
    if (counted_) {
        --app::HostEditWindowCount;
        counted_ = false;
    }
}

}  // namespace twr::io
