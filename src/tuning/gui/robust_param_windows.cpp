#include "tuning/gui/robust_param_windows.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "tuning/gui/robust_frm.h"
#include "tuning/robust_compensation.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

// Row heights and the cells' size (twips).
constexpr int kRobustParamWindowsRowHeight = 360, kCellHeight = 285;
constexpr int kSymbolWidth = 660, kLabelWidth = 780, kRobustParamWindowsValueWidth = 900;
constexpr int kRobustParamWindowsButtonWidth = 1455, kRobustParamWindowsButtonHeight = 495;

robust_frm* TuningWindow() { return dynamic_cast<robust_frm*>(forms::FindLoadedForm("robust_frm")); }

void MakeCell(std::unique_ptr<forms::Label>& cell, forms::Form& form, const char* name, int index, int left, int top,
              int width, bool value) {
    cell = std::make_unique<forms::Label>(form, name, index);
    cell->Move(left, top, width, kCellHeight);
    if (value) {
        cell->SetBorderStyle(1);
        cell->SetAlignment(1);
    }
}

}  // namespace

// ---- the parameter window ----

robust_paramet_frm::robust_paramet_frm() : Form("robust_paramet_frm", forms::FormKind::MdiChild) {
    constexpr int kTop = 1080;
    MakeCell(Label1[0], *this, "Label1", 0, 240, 240, 1380, false);
    MakeCell(Label1[1], *this, "Label1", 1, 1680, 240, 4650, false);
    MakeCell(Label2[0], *this, "Label2", 0, 480, 720, 2460, false);
    Label2[0]->SetFontBold(true);
    for (int i = 0; i < 7; ++i) {
        const int top = kTop + kRobustParamWindowsRowHeight * i;
        MakeCell(Label3[static_cast<std::size_t>(i)], *this, "Label3", i, 480, top, kSymbolWidth, false);
        MakeCell(Label3[static_cast<std::size_t>(7 + i)], *this, "Label3", 7 + i, 1200, top, kLabelWidth, false);
        MakeCell(Label3[static_cast<std::size_t>(14 + i)], *this, "Label3", 14 + i, 2040, top,
                 kRobustParamWindowsValueWidth, true);
    }
    for (int i = 0; i < 2; ++i) {
        const int top = kTop + kRobustParamWindowsRowHeight * i;
        MakeCell(Label2[static_cast<std::size_t>(1 + i)], *this, "Label2", 1 + i, 3120, top, kSymbolWidth, false);
        MakeCell(Label2[static_cast<std::size_t>(3 + i)], *this, "Label2", 3 + i, 3840, top, kLabelWidth, false);
        MakeCell(Label2[static_cast<std::size_t>(5 + i)], *this, "Label2", 5 + i, 4680, top,
                 kRobustParamWindowsValueWidth, true);
    }
    for (int k = 0; k < 2; ++k) {
        auto& b = Command1[static_cast<std::size_t>(k)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", k);
        b->Move(k == 0 ? 3240 : 4850, 3000, kRobustParamWindowsButtonWidth, kRobustParamWindowsButtonHeight);
        b->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, 6660, 4200);
}

robust_paramet_frm::~robust_paramet_frm() = default;

void robust_paramet_frm::Form_Load() {
    RobustParamWindowOpen = true;
    plan_ = {};
    try {
        app::ApplyFormLook(*this, -1);
        Move(0, 0);
        texts.assign(31, "");
        if (app::LoadFormTexts(texts, "CD01") != -1) {
            Unload();
            return;
        }
        // The tuning window names the window for its mode before showing it.
        if (Caption().empty()) SetCaption(texts[1]);
        for (int i = 0; i < 14; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(2 + i)]);
        Label2[0]->SetCaption(texts[17]);
        for (int i = 1; i <= 4; ++i)
            Label2[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(18 + i)]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        // The mode and the PB rows are those of the opening.
        writeMode_ = RobustResult.Kakikomi != 0;
        pbRows_ = writeMode_ && RobustResult.RobustStateOn;
        Label1[0]->SetCaption(writeMode_ ? "" : texts[16]);
        Label1[1]->SetCaption(writeMode_ ? texts[18] : "");
        Command1[1]->SetVisible(writeMode_);
        for (int i = 1; i <= 6; ++i) Label2[static_cast<std::size_t>(i)]->SetVisible(pbRows_);
        for (int i = 14; i < 21; ++i) Label3[static_cast<std::size_t>(i)]->SetCaption(kRobustNoValue);
        Label2[5]->SetCaption(kRobustNoValue);
        Label2[6]->SetCaption(kRobustNoValue);
        // Nothing to write until the cells are filled.
        Command1[0]->SetEnabled(!writeMode_);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void robust_paramet_frm::Form_Activate() {
    RobustWindowName = Name();
    if (!RobustParamRefresh) return;
    RobustParamRefresh = false;
    try {
        FillCells();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void robust_paramet_frm::FillCells() {
    robust_frm* tuning = TuningWindow();
    const bool fileMode = tuning != nullptr && tuning->Option1[0]->Value();
    const std::string file = fileMode ? tuning->Label6->Caption() : "";
    const bool noResult = fileMode && text::Trim(file).empty();
    plan_ = MakeRobustParamPlan(writeMode_, pbRows_, noResult);
    for (std::size_t i = 0; i < plan_.peCells.size(); ++i) Label3[14 + i]->SetCaption(plan_.peCells[i]);
    if (writeMode_) {
        Label2[5]->SetCaption(plan_.pg2Cell);
        Label2[6]->SetCaption(plan_.vicCell);
    } else {
        Label1[1]->SetCaption(file);
    }
    Command1[0]->SetEnabled(plan_.writeEnabled);
}

void robust_paramet_frm::Command1_Click(int index) {
    try {
        if (index == 1 || !writeMode_) {
            Unload();
            return;
        }
        if (!plan_.writeEnabled) return;
        if (RunRobustWrites(plan_.writes)) {
            Unload();
            app::ShowMessage("9733", "", app::kStyleOk, 0);
            return;
        }
        if (!app::IsOnline) Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void robust_paramet_frm::Form_Unload(int& /*cancel*/) { RobustParamWindowOpen = false; }

// ---- the on/off confirmation ----

robust_flg_frm::robust_flg_frm() : Form("robust_flg_frm", forms::FormKind::MdiChild) {
    constexpr int kTop = 960;
    MakeCell(Label1[0], *this, "Label1", 0, 240, 240, 5460, false);
    MakeCell(Label1[1], *this, "Label1", 1, 480, 600, 2460, false);
    MakeCell(Label1[2], *this, "Label1", 2, 3240, 600, 2460, false);
    Label1[1]->SetFontBold(true);
    Label1[2]->SetFontBold(true);
    for (int i = 0; i < 3; ++i) {
        const int top = kTop + kRobustParamWindowsRowHeight * i;
        MakeCell(Label2[static_cast<std::size_t>(i)], *this, "Label2", i, 480, top, kSymbolWidth, false);
        MakeCell(Label2[static_cast<std::size_t>(3 + i)], *this, "Label2", 3 + i, 1200, top, kLabelWidth, false);
        MakeCell(Label2[static_cast<std::size_t>(6 + i)], *this, "Label2", 6 + i, 2040, top,
                 kRobustParamWindowsValueWidth, true);
    }
    for (int i = 0; i < 7; ++i) {
        const int top = kTop + kRobustParamWindowsRowHeight * i;
        MakeCell(Label3[static_cast<std::size_t>(i)], *this, "Label3", i, 3240, top, kSymbolWidth, false);
        MakeCell(Label3[static_cast<std::size_t>(7 + i)], *this, "Label3", 7 + i, 3960, top, kLabelWidth, false);
        MakeCell(Label3[static_cast<std::size_t>(14 + i)], *this, "Label3", 14 + i, 4800, top,
                 kRobustParamWindowsValueWidth, true);
    }
    for (int k = 0; k < 2; ++k) {
        auto& b = Command1[static_cast<std::size_t>(k)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", k);
        b->Move(k == 0 ? 2640 : 4245, 3600, kRobustParamWindowsButtonWidth, kRobustParamWindowsButtonHeight);
        b->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, 6060, 4800);
}

robust_flg_frm::~robust_flg_frm() = default;

void robust_flg_frm::Form_Load() {
    plan_ = {};
    app::ApplyFormLook(*this, -1);
    Move(0, 0);
    texts.assign(31, "");
    if (app::LoadFormTexts(texts, "D001") != -1) {
        Unload();
        return;
    }
    SetCaption(texts[1]);
    for (int i = 0; i < 3; ++i) Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
    for (int i = 0; i < 6; ++i) Label2[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 5)]);
    for (int i = 0; i < 14; ++i)
        Label3[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 11)]);
    Command1[0]->SetCaption(app::CommonButtonTexts[1]);
    Command1[1]->SetCaption(app::CommonButtonTexts[2]);
    for (int i = 6; i < 9; ++i) Label2[static_cast<std::size_t>(i)]->SetCaption(kRobustNoValue);
    for (int i = 14; i < 21; ++i) Label3[static_cast<std::size_t>(i)]->SetCaption(kRobustNoValue);

    // The state to switch to is taken now, once, and everything shown and written follows it.
    const bool on = RobustResult.robust_flg != 0;
    LONG type = 0;
    std::string value;
    const LONG result = comm::ReadParameter("4", "17", type, value);
    // A read answering 0 stopped on an error it reported itself and brought no value.
    const bool read = (result == -1 || result > 0) && type != 0;
    if (!read && result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
    plan_ = MakeRobustSwitchPlan(on, read ? value : "");
    if (plan_.ready) {
        Label2[8]->SetCaption(plan_.pe17Text);
        Label2[6]->SetCaption(plan_.pg2Cell);
        Label2[7]->SetCaption(plan_.vicCell);
        for (std::size_t i = 0; i < plan_.peCells.size(); ++i)
            if (on) Label3[14 + i]->SetCaption(plan_.peCells[i]);
    }
    for (auto& l : Label3) l->SetVisible(on);
    Label1[2]->SetVisible(on);
    Command1[0]->SetEnabled(plan_.ready);
    if (!app::IsOnline) Unload();
}

void robust_flg_frm::Form_Activate() { RobustWindowName = Name(); }

void robust_flg_frm::Command1_Click(int index) {
    try {
        if (index == 1) {
            Unload();
            return;
        }
        if (index != 0 || !plan_.ready) return;
        const bool done = RunRobustSwitch(plan_);
        // The tuning window's buttons show the state the amplifier is now in.
        if (robust_frm* tuning = TuningWindow()) tuning->ShowSwitchState();
        if (done) {
            Unload();
            app::ShowMessage("9736", "", app::kStyleOk, 0);
            return;
        }
        if (!app::IsOnline) Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

}  // namespace twr::tuning
