/*
 * Drives the on-screen side of the robust compensation: a start page that leads to a tuning
 * window, whose handlers check input, pass it to robust_call and show what comes back. The tuning
 * window hands itself over as the computation's view, so inputs are read from its widgets and
 * results land in RobustResult and its labels. Form_Load fills the widgets from RobustSavedState,
 * the first Form_Activate reads the amplifier, and Form_Unload writes the display back. Handlers
 * that talk to the amplifier test app::IsOnline again afterwards, because the connection can drop
 * during a call.
 */
#include "tuning/gui/robust_frm.h"

#include <QApplication>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"
#include "project/project_state.h"
#include "tuning/block_access.h"
#include "tuning/gui/window_guards.h"
#include "tuning/hgf_file.h"
#include "tuning/robust_checks.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

constexpr int RobustT(int pixels) { return forms::PixelsToTwips(pixels); }
constexpr const char* kOffline = "----";
constexpr int kKeyK = 'K';

// Both -1 and a positive result count as success, but a flag of 1 overrides either. For example,
// result 3 with flag 0 passes, while result 3 with flag 1 or result 0 fails.
bool RobustReadSucceeded(LONG result, std::int16_t typeZeroFlag) {
    return (result == -1 || result > 0) && typeZeroFlag != 1;
}

// Reads `numbers` of `group`; false after the result checker's report of a failure.
bool ReadList(const char* group, const std::vector<std::string>& numbers, std::vector<std::string>& values) {
    std::vector<LONG> types;
    std::int16_t typeZero = 0;
    std::string warning;
    values.clear();
    const LONG result =
        comm::ReadParameterList(group, numbers, types, typeZero, values, warning, static_cast<LONG>(numbers.size()));
    // The size test lets callers index values up to the count they asked for without checking
    // again. A successful result with too few values therefore still counts as a failure.
    if (RobustReadSucceeded(result, typeZero) && values.size() >= numbers.size()) return true;
    // A result of 0 is not passed to the checker, so the caller just gets false.
    if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
    return false;
}

void UnloadNamed(const char* name) {
    if (forms::Form* f = forms::FindLoadedForm(name)) f->Unload();
}

}  // namespace

// ---- the tuning window ----

robust_frm::robust_frm() : Form("robust_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    // Captions (block "CC01") sit left, the values and their buttons right of them.
    Label1[0] = std::make_unique<Label>(*this, "Label1", 0);
    Label1[0]->Move(RobustT(12), RobustT(10), RobustT(560), RobustT(20));
    Label1[0]->SetFontBold(true);
    // Rows are 26 pixels apart at 36, 62 and 88. The last ends at 112, just above the next heading
    // at 122.
    for (int m = 0; m < 3; ++m) {
        auto& o = Option1[static_cast<std::size_t>(m)];
        o = std::make_unique<OptionButton>(*this, "Option1", m);
        o->Move(RobustT(24), RobustT(36 + 26 * m), RobustT(540), RobustT(24));
        o->Click = [this, m] { Option1_Click(m); };
    }
    Label1[1] = std::make_unique<Label>(*this, "Label1", 1);
    Label1[1]->Move(RobustT(12), RobustT(122), RobustT(560), RobustT(20));
    Label1[1]->SetFontBold(true);

    Label3[0] = std::make_unique<Label>(*this, "Label3", 0);
    Label3[0]->Move(RobustT(24), RobustT(150), RobustT(170), RobustT(20));
    Label6 = std::make_unique<Label>(*this, "Label6");
    Label6->Move(RobustT(200), RobustT(148), RobustT(250), RobustT(24));
    Label6->SetBorderStyle(1);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(RobustT(460), RobustT(146), RobustT(110), RobustT(28));
    Command1->Click = [this] { Command1_Click(); };

    Label3[1] = std::make_unique<Label>(*this, "Label3", 1);
    Label3[1]->Move(RobustT(24), RobustT(184), RobustT(170), RobustT(20));
    Label5 = std::make_unique<Label>(*this, "Label5");
    Label5->Move(RobustT(200), RobustT(182), RobustT(80), RobustT(24));
    Label5->SetBorderStyle(1);
    Label5->SetAlignment(1);
    Label3[2] = std::make_unique<Label>(*this, "Label3", 2);
    Label3[2]->Move(RobustT(24), RobustT(216), RobustT(170), RobustT(20));
    Label3[3] = std::make_unique<Label>(*this, "Label3", 3);
    Label3[3]->Move(RobustT(24), RobustT(248), RobustT(170), RobustT(20));
    // Starts at 1 because Text1[0] stays null: the first row shows its value in Label5. Any loop
    // over Text1 has to skip index 0. The 32 pixel pitch is shared with the arrows and the result
    // labels, so boxes 1 and 2 sit at 214 and 246, level with their arrows.
    for (int i = 1; i < 3; ++i) {
        auto& t = Text1[static_cast<std::size_t>(i)];
        t = std::make_unique<TextBox>(*this, "Text1", i);
        t->Move(RobustT(200), RobustT(182 + 32 * i), RobustT(80), RobustT(24));
        t->SetAlignment(1);
        t->Validate = [this, i](bool& cancel) { Text1_Validate(i, cancel); };
        // Enter validates and recomputes without leaving the box. The key is set to 0 so that it
        // is not processed further, and the local cancel is dropped because no focus change is
        // under way to be stopped.
        t->KeyPress = [this, i](int& key) {
            if (key != 13) return;
            key = 0;
            bool cancel = false;
            Text1_Validate(i, cancel);
        };
    }
    for (int i = 0; i < 3; ++i) {
        auto& u = UpDown1[static_cast<std::size_t>(i)];
        u = std::make_unique<UpDown>(*this, "UpDown1", i);
        u->Move(RobustT(282), RobustT(182 + 32 * i), RobustT(18), RobustT(24));
        // The arrows step the texts; the control's own value only stays where both can move.
        u->SetMin(0);
        u->SetMax(2);
        u->SetValueQuiet(1);
        u->UpClick = [this, i] { UpDown1_Step(i, 1); };
        u->DownClick = [this, i] { UpDown1_Step(i, -1); };
        u->Change = [this, i] { UpDown1_Change(i); };
    }

    for (int i = 0; i < 3; ++i) {
        auto& l = Label2[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label2", i);
        l->Move(RobustT(330), RobustT(184 + 32 * i), RobustT(150), RobustT(20));
    }
    for (int i = 0; i < 2; ++i) {
        auto& l = Label4[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label4", i);
        l->Move(RobustT(486), RobustT(182 + 32 * i), RobustT(84), RobustT(24));
        l->SetBorderStyle(1);
        l->SetAlignment(1);
    }
    for (int k = 0; k < 2; ++k) {
        auto& b = Command2[static_cast<std::size_t>(k)];
        b = std::make_unique<CommandButton>(*this, "Command2", k);
        b->Move(RobustT(330 + 122 * k), RobustT(282), RobustT(118), RobustT(28));
        b->Click = [this, k] { Command2_Click(k); };
    }
    const int buttonWidth = 108;
    // Each button starts 113 pixels after the one before, at 12, 125, 238, 351 and 464. The last
    // ends at 572, inside the 590 wide window, so a wider button or gap needs a wider form.
    for (int i = 0; i < 5; ++i) {
        auto& b = Command3[static_cast<std::size_t>(i)];
        b = std::make_unique<CommandButton>(*this, "Command3", i);
        b->Move(RobustT(12 + (buttonWidth + 5) * i), RobustT(330), RobustT(buttonWidth), RobustT(30));
        b->Click = [this, i] { Command3_Click(i); };
    }
    Move(0, 0, RobustT(590), RobustT(410));
}

robust_frm::~robust_frm() = default;

void robust_frm::Form_Load() {
    // These flags start afresh with each load. Clearing activated_ is what lets the next
    // activation read the amplifier again.
    activated_ = false;
    validationFailed_ = false;
    gainsRead_ = false;
    RobustParamRefresh = false;
    previousMode_ = 2;
    try {
        app::ApplyFormLook(*this, -1);
        Move(0, 0);
        keepOpen_ = true;
        // Sized beforehand so that the fixed indexes used below, and 22 and 23 in OpenList, exist.
        // LoadFormTexts reports success with -1.
        texts.assign(101, "");
        if (app::LoadFormTexts(texts, "CC01") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int m = 0; m < 3; ++m)
            Option1[static_cast<std::size_t>(m)]->SetCaption(texts[static_cast<std::size_t>(2 + m)]);
        for (int i = 0; i < 2; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(5 + i)]);
        for (int i = 0; i < 3; ++i)
            Label2[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(7 + i)]);
        for (int i = 0; i < 4; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(10 + i)]);
        Command1->SetCaption(texts[14]);
        for (int k = 0; k < 2; ++k)
            Command2[static_cast<std::size_t>(k)]->SetCaption(texts[static_cast<std::size_t>(15 + k)]);
        for (int i = 0; i < 5; ++i)
            Command3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(17 + i)]);
        Label5->SetEnabled(false);
        UpDown1[0]->SetEnabled(false);
        Command1->SetEnabled(false);
        // What the first activation decides on starts off.
        for (int k = 0; k < 2; ++k) Command2[static_cast<std::size_t>(k)]->SetEnabled(false);
        // Index 2, the close button, is left out here and in the similar loops, so the window can
        // be closed in any state.
        for (int i : {0, 1, 3, 4}) Command3[static_cast<std::size_t>(i)]->SetEnabled(false);
        for (auto& l : Label4) l->SetCaption("");
        // Selecting an option runs Option1_Click, which would compute before the saved inputs are
        // in place and the amplifier has been read. The guard makes that handler return at once.
        restoring_ = true;
        Option1[2]->SetValue(true);
        restoring_ = false;
        SetKeyPreview(true);
        const auto& saved = RobustSavedState;
        Label5->SetCaption(saved.RdKrCaption);
        Text1[1]->SetText(vb::Format(vb::CDbl(saved.KvgText), "#0.0"));
        Text1[2]->SetText(saved.WlText);
        Label6->SetCaption(saved.FilePath);
    } catch (const vb::VbError& e) {
        // An exception may leave the block while the guard is set. Left true, it would make
        // Option1_Click ignore later mode choices.
        restoring_ = false;
        app::ReportRunTimeError(e);
    }
}

void robust_frm::Form_Activate() {
    // Updated on each activation, whereas the rest of the method runs once per load.
    RobustWindowName = Name();
    if (activated_) return;
    activated_ = true;
    gainsRead_ = false;
    try {
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            OfflineDisplay();
            // The clamp keeps a saved mode outside 0 to 2 from indexing past Option1. Setting the
            // option runs Option1_Click, which sets up the inputs for that mode.
            const int mode = std::clamp<int>(RobustSavedState.Mode, 0, 2);
            if (!Option1[static_cast<std::size_t>(mode)]->Value())
                Option1[static_cast<std::size_t>(mode)]->SetValue(true);
        } else if (!FirstActivation()) {
            keepOpen_ = false;
        }
        if (!keepOpen_) {
            Unload();
            return;
        }
        // Tested again since the reads above may have lost the connection. In the offline case it
        // also restores the dashes and disabled buttons after the mode selection, whose
        // computation can write captions and enable buttons through the view.
        if (!app::IsOnline) {
            OfflineDisplay();
            return;
        }
        for (auto& b : Command2) b->SetEnabled(true);
        for (int i : {0, 1, 3, 4}) Command3[static_cast<std::size_t>(i)]->SetEnabled(true);
        // Needed for saved mode 2: Form_Load has already selected that option, so no click follows
        // to set the inputs.
        EnableModeInputs(SelectedMode());
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Reads the starting gains, the compensation word and the on/off state, then restores the last
// results and mode. Any failed read returns false at once, and Form_Activate then closes the
// window without saving. Values are matched to fields by position, so the parameter list and the
// assignments have to stay in the same order.
bool robust_frm::FirstActivation() {
    auto& r = RobustResult;
    std::vector<std::string> values;
    if (!ReadList("1", {"6", "7", "8", "9", "10"}, values)) return false;
    gainsRead_ = true;
    r.robust_GD2_start = vb::Val(values[0]);
    r.robust_PG1_start = vb::Val(values[1]);
    r.robust_PG2_start = vb::Val(values[2]);
    r.robust_vg2_start = vb::Val(values[3]);
    r.robust_VIC_start = vb::Val(values[4]);
    if (!ReadList("4", {"32"}, values)) return false;
    r.robust_kgv_start = RobustSignedWord(text::Trim(values[0]));
    if (!ReadList("4", {"17"}, values)) return false;
    const std::string rob = text::Trim(values[0]);
    // The state is the third character of the trimmed text. "0010" means on and "0001" means off,
    // and a text shorter than three characters counts as off.
    r.RobustStateOn = rob.size() >= 3 && rob[2] != '0';
    // The word holds the gain in sixteenths. While the compensation is on, a word of 32 gives a
    // factor of 2, so a VIC of 100 becomes 200. A word of 0 leaves VIC as read instead of wiping
    // it out.
    if (r.RobustStateOn && r.robust_kgv_start != 0) r.robust_VIC_start = r.robust_VIC_start * (r.robust_kgv_start / 16);
    ShowSwitchState();

    const auto& saved = RobustSavedState;
    Label4[0]->SetCaption(saved.Vg2Caption);
    Label4[1]->SetCaption(saved.CompensatedVg2Caption);
    // The saved results go back before the mode is selected, because that selection can start a
    // computation that works on RobustResult.
    r.robust_H1 = saved.H1;
    r.robust_H2 = saved.H2;
    r.robust_F1 = saved.F1;
    r.robust_F2 = saved.F2;
    r.robust_kgv = saved.Kgv;
    r.robust_wlpf = saved.Wlpf;
    const int mode = std::clamp<int>(saved.Mode, 0, 2);
    if (!Option1[static_cast<std::size_t>(mode)]->Value()) Option1[static_cast<std::size_t>(mode)]->SetValue(true);
    Compute(2);
    return true;
}

int robust_frm::SelectedMode() const {
    if (Option1[0]->Value()) return 0;
    if (Option1[1]->Value()) return 1;
    return 2;
}

// Mode 0 opens the RD_kr arrows and locks both boxes. Mode 1 opens kvg alone, and mode 2 opens kvg
// and WL. Command1 and Label6 are not handled here but in Option1_Click.
void robust_frm::EnableModeInputs(int mode) {
    const bool file = mode == 0;
    Label5->SetEnabled(file);
    UpDown1[0]->SetEnabled(file);
    Text1[1]->SetEnabled(!file);
    UpDown1[1]->SetEnabled(!file);
    Text1[2]->SetEnabled(mode == 2);
    UpDown1[2]->SetEnabled(mode == 2);
}

void robust_frm::ShowSwitchState() {
    const bool on = RobustResult.RobustStateOn;
    Command2[0]->SetBackColor(on ? kRobustOtherColor : kRobustStateColor);
    Command2[1]->SetBackColor(on ? kRobustStateColor : kRobustOtherColor);
}

// Besides locking the buttons, this puts the dash marker in both VG2 labels, which Form_Unload
// recognises and does not save. Clearing gainsRead_ tells the computation, through GainsRead, that
// the gains no longer hold. FirstActivation alone sets it again, so the window has to be reopened
// after a lost connection.
void robust_frm::OfflineDisplay() {
    for (auto& b : Command2) b->SetEnabled(false);
    for (int i : {0, 1, 3, 4}) Command3[static_cast<std::size_t>(i)]->SetEnabled(false);
    Label4[0]->SetCaption(kOffline);
    Label4[1]->SetCaption(kOffline);
    gainsRead_ = false;
}

void robust_frm::Option1_Click(int m) {
    if (restoring_) return;
    if (m == 0) {
        // A refusal puts the selection back to the last accepted mode, for example from 0 to 1.
        // The guard stops the nested click from computing again, and previousMode_ stays
        // unchanged.
        if (ChkAnalyzerWindowBusy(1) == 0) {
            restoring_ = true;
            Option1[static_cast<std::size_t>(previousMode_)]->SetValue(true);
            restoring_ = false;
            return;
        }
        Label5->SetEnabled(true);
        Label6->SetEnabled(true);
        Command1->SetEnabled(true);
        UpDown1[0]->SetEnabled(true);
        for (int i = 1; i < 3; ++i) {
            Text1[static_cast<std::size_t>(i)]->SetEnabled(false);
            UpDown1[static_cast<std::size_t>(i)]->SetEnabled(false);
        }
        // Mode 0 has nothing to compute without a file. The mode is still accepted, and the
        // computation follows once Command1_Click has set a path.
        if (text::Trim(Label6->Caption()).empty()) {
            Label4[1]->SetCaption(kOffline);
            previousMode_ = 0;
            return;
        }
        Compute(0);
    } else {
        Label5->SetEnabled(false);
        Label6->SetEnabled(false);
        Command1->SetEnabled(false);
        UpDown1[0]->SetEnabled(false);
        Text1[1]->SetEnabled(true);
        UpDown1[1]->SetEnabled(true);
        Text1[2]->SetEnabled(m == 2);
        UpDown1[2]->SetEnabled(m == 2);
        Compute(m);
    }
    previousMode_ = m;
}

// Checks one box and recomputes if its text is accepted. A refusal selects the whole text, keeps
// the focus and sets validationFailed_, so that Form_Unload does not save the bad entry. Nothing
// is checked while another form is active, and cancel then keeps the caller's value.
void robust_frm::Text1_Validate(int index, bool& cancel) {
    if (forms::ActiveForm() != this) return;
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    const bool valid = ChkRobustInput(static_cast<std::int16_t>(index), box.Text()) == -1;
    validationFailed_ = !valid;
    if (!valid) {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
        return;
    }
    try {
        // Rewritten before the computation so that the number used is the number shown. An entry
        // of 3 becomes 3.0.
        if (index == 1) box.SetText(vb::Format(vb::CDbl(box.Text()), "0.0"));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return;
    }
    Compute(SelectedMode());
}

void robust_frm::UpDown1_Step(int index, int direction) {
    // Back to the middle of 0 to 2. At either end the control could not move further that way, and
    // one arrow would go dead.
    UpDown1[static_cast<std::size_t>(index)]->SetValueQuiet(1);
    struct Stepping {
        double step, lowest, highest;
    };
    // Step, lowest and highest value for RD_kr, kvg and WL, indexed like UpDown1.
    static constexpr std::array<Stepping, 3> kSteps = {{{1, 1, 50}, {0.1, 1, 10}, {1, 50, kRobustWlMax}}};
    const Stepping& s = kSteps[static_cast<std::size_t>(index)];
    try {
        std::string current;
        if (index == 0) {
            current = Label5->Caption();
        } else {
            forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
            // The typed text may not have been validated yet, so it is checked before it is
            // stepped. A refused text is selected for correction and left as it is.
            if (ChkRobustInput(static_cast<std::int16_t>(index), box.Text()) != -1) {
                box.SetSelStart(0);
                box.SetSelLength(static_cast<int>(box.Text().size()));
                box.SetFocus();
                return;
            }
            // WL steps from a whole number: 120.7 is first cut to 120, and the up arrow then gives
            // 121.
            if (index == 2) box.SetText(vb::CStr(vb::Int(vb::CDbl(box.Text()))));
            current = box.Text();
        }
        // The clamp holds the value at its limit without a message: kvg at 10.0 stays 10.0 on a
        // further step up.
        const double next = std::clamp(vb::CDbl(current) + direction * s.step, s.lowest, s.highest);
        if (index == 0)
            Label5->SetCaption(vb::CStr(next));
        else if (index == 1)
            Text1[1]->SetText(vb::Format(next, "#0.0"));
        else
            Text1[2]->SetText(vb::CStr(next));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return;
    }
    Compute(SelectedMode());
}

void robust_frm::UpDown1_Change(int index) {
    // The first row has no text box to focus. The checks run here for their messages, and the
    // returned result is not used.
    if (index == 0) {
        FileChecks();
        return;
    }
    Text1[static_cast<std::size_t>(index)]->SetFocus();
}

bool robust_frm::FileChecks() {
    if (Label6->Caption().empty()) {
        app::ShowMessage("9731", "", app::kStyleOk, 0);
        return false;
    }
    if (!robustFlChk(Label6->Caption())) {
        app::ShowMessage("9732", "", app::kStyleOk, 0);
        return false;
    }
    return true;
}

void robust_frm::Command1_Click() {
    // The list is set before the dialog opens. The choice comes back through
    // app::SelectedFilePath, not through the return value, where 1 means a file was chosen.
    project::DialogExtensionList[0] = "hgf";
    std::string folder = app::ProjectFolder;
    if (project::ShowOpenDialog("*.hgf|*.hgf", "hgf", folder) != 1) return;
    const std::string path = app::SelectedFilePath;
    std::error_code ec;
    // The error_code form does not throw: a missing or unreachable path simply gives false.
    if (!std::filesystem::is_regular_file(path, ec)) {
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        return;
    }
    // The label has to be set first, since the computation asks for the path through FilePath,
    // which reads it. Mode 0 is fixed here because this button is enabled in that mode alone.
    Label6->SetCaption(path);
    Compute(0);
}

void robust_frm::Command2_Click(int k) {
    try {
        if (app::IsOnline) {
            if (ChkParamBlockAccess(2, 0) == -1) {
                // Switching off skips the filter mode call, so mode stays 0 and goes straight to
                // the comparison. For switching on, -1 shows the offline state, 0 continues and
                // any other value ends the click.
                std::int16_t mode = 0;
                if (k == 1) mode = SetRobustFilterMode();
                if (mode == -1) {
                    OfflineDisplay();
                } else if (mode == 0) {
                    const bool on = RobustResult.RobustStateOn;
                    // Pressing the button of the current state does nothing. With the compensation
                    // on, k = 0 differs, so robust_flg becomes 0 before the window that carries
                    // out the switch is opened.
                    if ((k == 1) != on) {
                        RobustResult.robust_flg = static_cast<std::int16_t>(k);
                        OpenDependent("robust_flg_frm");
                    }
                } else {
                    return;
                }
            }
        }
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            OfflineDisplay();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void robust_frm::Command3_Click(int index) {
    if (index == 2) {
        Unload();
        return;
    }
    try {
        if (app::IsOnline) {
            switch (index) {
            case 0: OpenList(true); break;
            case 1: Verify(); break;
            case 3: OpenList(false); break;
            case 4: ReadBack(); break;
            default: break;
            }
        }
        if (!app::IsOnline) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            OfflineDisplay();
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void robust_frm::OpenDependent(const char* name) {
    if (forms::Form* w = forms::ShowForm(name)) {
        w->Activate();
        return;
    }
    // Not in this build: the menus' notice, naming the window.
    app::ShowMessage("9900", name, app::kStyleExclamation, 0);
}

void robust_frm::OpenList(bool forWriting) {
    // An open list is closed before access is requested, so it stays closed if access is refused.
    // Kakikomi, the caption and the refresh flag are then set before Show, so that the list
    // appears with the new settings.
    if (RobustParamWindowOpen) UnloadNamed("robust_paramet_frm");
    if (ChkParamBlockAccess(forWriting ? 2 : 1, 0) != -1) return;
    RobustResult.Kakikomi = forWriting ? 1 : 0;
    forms::Form* list = forms::FormInstance("robust_paramet_frm");
    if (list == nullptr) {
        app::ShowMessage("9900", "robust_paramet_frm", app::kStyleExclamation, 0);
        return;
    }
    list->SetCaption(texts[forWriting ? 22 : 23]);
    RobustParamRefresh = true;
    list->Show();
    list->Activate();
}

bool robust_frm::ReadCompensationWords(std::vector<std::string>& words) {
    if (ChkParamBlockAccess(1, 0) != -1) return false;
    if (!ReadList("4", {"27", "28", "29", "30", "31", "32", "33"}, words)) return false;
    for (auto& w : words) w = text::Trim(w);
    return true;
}

void robust_frm::Verify() {
    std::vector<std::string> words;
    if (!ReadCompensationWords(words)) return;
    const auto& r = RobustResult;
    const std::array<double, 7> expected = {r.robust_H1, r.robust_H2,       r.robust_F1, r.robust_F2,
                                            r.robust_K1, r.robust_kgv * 16, r.robust_WL};
    std::string differing;
    // Both sides are compared as whole numbers. The gain is scaled to sixteenths and rounded down,
    // so 1.3 gives 20.8 and is compared as 20. A difference at index 5 adds "PE32 " to the
    // message. The order of expected has to match the words read.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (RobustSignedWord(words[i]) != vb::Int(expected[i])) differing += "PE" + std::to_string(27 + i) + " ";
    if (!differing.empty())
        app::ShowMessage("0010", differing, app::kStyleOk, 0);
    else
        app::ShowMessage("9728", "", app::kStyleOk, 0);
}

// Replaces the computed results with the amplifier's words without running a computation. A
// conversion error is caught in Command3_Click, and fields set before it keep their new values.
void robust_frm::ReadBack() {
    std::vector<std::string> words;
    if (!ReadCompensationWords(words)) return;
    auto& r = RobustResult;
    r.robust_H1 = RobustSignedWord(words[0]);
    r.robust_H2 = RobustSignedWord(words[1]);
    r.robust_F1 = RobustSignedWord(words[2]);
    r.robust_F2 = RobustSignedWord(words[3]);
    r.robust_K1 = RobustSignedWord(words[4]);
    r.robust_kgv = RobustSignedWord(words[5]) / 16.0;
    r.robust_WL = RobustSignedWord(words[6]);
    r.robust_para_H1 = RobustHexWord(r.robust_H1);
    r.robust_para_H2 = RobustHexWord(r.robust_H2);
    r.robust_para_F1 = RobustHexWord(r.robust_F1);
    r.robust_para_F2 = RobustHexWord(r.robust_F2);
    r.robust_para_K1 = RobustHexWord(r.robust_K1);
    // A word the compensation could not run with shows the slowest setting it can.
    if (r.robust_kgv < 1) r.robust_kgv = 1;
    if (r.robust_WL < 50) r.robust_WL = 100;
    r.robust_para_kvg = RobustHexWord(r.robust_kgv * 16);
    r.robust_para_WL = RobustHexWord(r.robust_WL);
    // Rounded down to one decimal, and the compensated VG2 uses this shown value. A word of 20
    // gives 1.25, shown as 1.2, so a VG2 of 100 becomes 120.
    const double shownKvg = vb::Int(r.robust_kgv * 10) / 10;
    Text1[1]->SetText(vb::Format(shownKvg, "#0.0"));
    Text1[2]->SetText(vb::CStr(r.robust_WL));
    Label4[1]->SetCaption(vb::CStr(vb::CDbl(Label4[0]->Caption()) * shownKvg));
}

void robust_frm::Form_KeyDown(int& keyCode, int shift) {
    if (keyCode != kKeyK || (shift & forms::vbCtrlMask) == 0 || (shift & forms::kShiftMeta) == 0) return;
    // The key is consumed even when the mode or a missing file means that no graph opens.
    keyCode = 0;
    if (!Option1[0]->Value() || Label6->Caption().empty()) return;
    if (!FileChecks()) return;
    // LoadHgfForRobust takes no argument, so the path is put in the shared variable first.
    app::SelectedFilePath = Label6->Caption();
    LoadHgfForRobust();
    OpenDependent("graphRobust_frm");
}

void robust_frm::Form_QueryUnload(int& cancel, int /*unloadMode*/) {
    if (project::ClosingWindows) return;
    QWidget* focus = QApplication::focusWidget();
    for (int i = 1; i < 3; ++i) {
        // Text still being typed has not been validated. The box holding the focus is therefore
        // checked here, and a refusal keeps the window open. When all windows are closing, this
        // check is skipped.
        if (focus == nullptr || focus != Text1[static_cast<std::size_t>(i)]->Widget()) continue;
        bool refuse = false;
        Text1_Validate(i, refuse);
        if (refuse) cancel = 1;
    }
}

void robust_frm::Form_Unload(int& /*cancel*/) {
    // A window whose first activation could not read the amplifier showed nothing of its own:
    // what the last opening left stays.
    if (keepOpen_) {
        auto& saved = RobustSavedState;
        saved.RdKrCaption = Label5->Caption();
        // Text that was refused, or not checked because all windows are closing, does not replace
        // the last saved entry.
        if (!validationFailed_ && !project::ClosingWindows) {
            saved.KvgText = Text1[1]->Text();
            saved.WlText = Text1[2]->Text();
        }
        saved.FilePath = Label6->Caption();
        saved.Mode = static_cast<std::int16_t>(SelectedMode());
        // The dash marker is not a value, so the last real caption survives an offline session.
        if (Label4[0]->Caption() != kOffline) saved.Vg2Caption = Label4[0]->Caption();
        if (Label4[1]->Caption() != kOffline) saved.CompensatedVg2Caption = Label4[1]->Caption();
        const auto& r = RobustResult;
        saved.H1 = r.robust_H1;
        saved.H2 = r.robust_H2;
        saved.F1 = r.robust_F1;
        saved.F2 = r.robust_F2;
        saved.Kgv = r.robust_kgv;
        saved.Wlpf = r.robust_wlpf;
    }
    // The dependent windows close even when nothing was saved.
    UnloadNamed("robust_paramet_frm");
    UnloadNamed("graphRobust_frm");
    UnloadNamed("robust_flg_frm");
}

// RobustComputationView
std::string robust_frm::KvgText() const { return Text1[1]->Text(); }
void robust_frm::SetKvgText(const std::string& text) { Text1[1]->SetText(text); }
std::string robust_frm::WlText() const { return Text1[2]->Text(); }
void robust_frm::SetWlText(const std::string& text) { Text1[2]->SetText(text); }
std::string robust_frm::RdKrText() const { return Label5->Caption(); }
std::string robust_frm::FilePath() const { return Label6->Caption(); }
// These captions serve as data too: ReadBack multiplies the VG2 caption, and Form_Unload saves
// both.
void robust_frm::SetVg2Caption(const std::string& text) { Label4[0]->SetCaption(text); }
void robust_frm::SetCompensatedVg2Caption(const std::string& text) { Label4[1]->SetCaption(text); }
void robust_frm::EnableResultButtons() {
    // Index 4, reading back, is left out because it takes its values from the amplifier and needs
    // no computed result.
    for (int i : {0, 1, 3}) Command3[static_cast<std::size_t>(i)]->SetEnabled(true);
}

// ---- the start page ----

namespace {
constexpr int kRobustPageWidth = 720, kRobustTextLeft = 200, kRobustTextWidth = kRobustPageWidth - kRobustTextLeft - 16,
              kRobustLine = 20;
}

robustwiz_frm::robustwiz_frm() : Form("robustwiz_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    Picture2 = std::make_unique<PictureBox>(*this, "Picture2");
    Picture2->Move(RobustT(16), RobustT(16), RobustT(168), RobustT(300));
    for (int i = 0; i < 19; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<Label>(*this, "Label1", i);
        // The first line stands at 16 and the second at 44, an extra 8 pixels below the heading.
        // The last starts at 384 and ends at 402, clear of the button at 412.
        l->Move(RobustT(kRobustTextLeft), RobustT(16 + (i == 0 ? 0 : 8) + kRobustLine * i), RobustT(kRobustTextWidth),
                RobustT(18));
    }
    Label1[0]->SetFontBold(true);
    Command1 = std::make_unique<CommandButton>(*this, "Command1");
    Command1->Move(RobustT(kRobustPageWidth - 136), RobustT(412), RobustT(120), RobustT(30));
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, RobustT(kRobustPageWidth), RobustT(486));
}

robustwiz_frm::~robustwiz_frm() = default;

void robustwiz_frm::Form_Load() {
    LoadFailed = false;
    try {
        app::ApplyFormLook(*this, -1);
        // Index 1 is the title, 2 to 20 are the nineteen labels and 21 is the button.
        texts.assign(22, "");
        if (app::LoadFormTexts(texts, "CF01") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        for (int i = 0; i < 19; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
        Command1->SetCaption(texts[21]);
        Picture2->SetPicture(forms::LoadPicture(app::DataFolder + "robust.bmp"));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        forms::SetMousePointer(forms::vbDefault);
        // The window is not closed here. Form_Activate sees the flag and unloads it.
        LoadFailed = true;
    }
}

void robustwiz_frm::Form_Activate() {
    if (LoadFailed) {
        Unload();
        return;
    }
    RobustWindowName = Name();
}

void robustwiz_frm::Command1_Click() {
    // A result of 0 leaves the start page open, so Next can be pressed again.
    if (ChkAnalyzerWindowBusy(2) == 0) return;
    // A refused parameter block ends the tool here; a failed read was reported and goes on.
    if (app::IsOnline && ChkParamBlockAccess(1, 0) == 0) {
        Unload();
        return;
    }
    // The tuning window is shown before this page closes. The page closes even if ShowForm returns
    // null.
    if (forms::Form* tuning = forms::ShowForm("robust_frm")) tuning->Activate();
    Unload();
}

}  // namespace twr::tuning
