/*
 * Lets the user set one tuning value with a slider whose range comes from the parameter's
 * definition and whose start position comes from the shared tuning values. The constructor builds
 * the controls, and loading fills in texts, range and value before it allows writes. With
 * continuous writing on, a slider move stores the value, writes it to the amplifier and has it
 * read back; a failed write puts the tuning windows in their offline display and closes the
 * dialog. With it off, a move changes the shown number only, and OK stores the value.
 */
#include "tuning/gui/tunmcn_frm.h"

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
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

constexpr int kTunmcnTextCount = 10;
constexpr int kStep = 20;

const std::string& TunmcnCell(int col) { return app::ParamListCell(app::TuningParamTable, TunMcn_frm::kItem, col); }
std::string& TunmcnValue() { return app::TuningValue[static_cast<std::size_t>(TunMcn_frm::kItem)]; }

constexpr int kTunmcnFormWidth = 6720, kTunmcnButtonWidth = 1260;

}  // namespace

TunMcn_frm::TunMcn_frm() : Form("TunMcn_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 4; ++i) {
        auto& l = Label1[static_cast<std::size_t>(i)];
        l = std::make_unique<forms::Label>(*this, "Label1", i);
        l->Move(120, 120 + i * 300, 6360, 255);
    }
    Slider1 = std::make_unique<forms::Slider>(*this, "Slider1");
    Slider1->Move(120, 1380, 4680, 450);
    Slider1->Change = [this] { Slider1_Change(); };
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    Label4->Move(4920, 1440, 600, 255);
    Label3 = std::make_unique<forms::Label>(*this, "Label3");
    Label3->Move(5580, 1440, 1020, 255);
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label2->Move(120, 1980, 6360, 375);
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        // Places the buttons from the right edge: button 0 at 6720 - 240 - 2520 - 120 = 3840 and
        // button 1 at 6720 - 240 - 1260 = 5220, which leaves a gap of 120 between them.
        b->Move(kTunmcnFormWidth - 240 - (2 - i) * kTunmcnButtonWidth - (1 - i) * 120, 2520, kTunmcnButtonWidth, 375);
        b->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, kTunmcnFormWidth, 3540);
}

TunMcn_frm::~TunMcn_frm() = default;

void TunMcn_frm::Form_Load() {
    // Cleared first, because a second load of the same instance would still find it true and the
    // slider settings below could then write.
    loaded_ = false;
    try {
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        // One element more than the count, since the texts are used from index 1 on.
        texts.assign(kTunmcnTextCount + 1, "");
        if (app::LoadFormTexts(texts, "BD01") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        texts[2] += "(" + TunmcnCell(5) + ":" + TunmcnCell(6) + ")";
        for (int i = 0; i < 4; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(i + 2)]);
        std::string symbol, abbrev, name, unit, range, initial;
        params::LookupParameterDefinition(TunmcnCell(4), TunmcnCell(1), symbol, abbrev, name, unit, range, initial);
        Label3->SetCaption(texts[7] + unit);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);
        if (ContinuousWrite == 1) {
            Label2->SetVisible(true);
            Label2->SetCaption(texts[6]);
            Label2->SetBackColor(forms::vbRed);
            Label2->SetForeColor(forms::vbWhite);  // dark text on that red reads poorly
        } else {
            Label2->SetVisible(false);
        }
        std::string minimum, maximum;
        std::int16_t base = 1;
        params::ReadParameterDefinition(TunmcnCell(4), TunmcnCell(1), minimum, maximum, initial, base);
        // The range goes in before the value, so the value is set against this parameter's limits.
        // A VbError from a conversion is reported below and closes the dialog.
        Slider1->SetMin(vb::CInt(minimum));
        Slider1->SetMax(vb::CInt(maximum));
        Slider1->SetTickFrequency(kStep);
        Slider1->SetSmallChange(kStep);
        Slider1->SetLargeChange(kStep);
        Slider1->SetValue(vb::CInt(TunmcnValue()));
        // Set directly as well, so the number is right even when setting the value raises no
        // change event.
        Label4->SetCaption(std::to_string(Slider1->Value()));
        loaded_ = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

void TunMcn_frm::Slider1_Change() {
    Label4->SetCaption(std::to_string(Slider1->Value()));
    if (!loaded_ || ContinuousWrite == 0) return;
    try {
        SetMcn();
        const std::string text = TunmcnValue();
        const LONG code = comm::WriteParameter(TunmcnCell(4), {TunmcnCell(1)}, {text}, 1);
        // A code of -1 or above 0 counts as written; the value is then read back and the dialog
        // stays open. 0 and the other negative codes take the failure path below.
        if (code == -1 || code > 0) {
            VerifyWrittenParam(TunmcnCell(4), TunmcnCell(1), text);
            return;
        }
        if (code != 0) comm::CheckComResult(code);
        ShowTuningWindowsOffline();
        Unload();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunMcn_frm::SetMcn() { TunmcnValue() = std::to_string(Slider1->Value()); }

void TunMcn_frm::Command1_Click(int index) {
    // In continuous-write mode Cancel does not bring back the earlier value: the moves made so far
    // are already stored.
    if (index == 0) SetMcn();
    Unload();
}

}  // namespace twr::tuning
