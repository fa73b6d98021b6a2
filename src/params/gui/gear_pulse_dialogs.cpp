#include "params/gui/gear_pulse_dialogs.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "params/basic_settings.h"
#include "params/gui/paramet_frm.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

app::ParamRecord& PA(int number) { return app::ParamTable[static_cast<std::size_t>(number)][1]; }

std::string Padded(std::string text) {
    app::PadRight(10, text);
    return text;
}

// The buttons of both dialogs: accept, cancel, and write (not available in this build yet).
void MakeButtons(forms::Form& form, std::array<std::unique_ptr<forms::CommandButton>, 3>& buttons, int top,
                 const std::function<void(int)>& click) {
    for (int i = 0; i < 3; ++i) {
        buttons[static_cast<std::size_t>(i)] = std::make_unique<forms::CommandButton>(form, "Command1", i);
        buttons[static_cast<std::size_t>(i)]->Move(120 + i * 1500, top, 1400, 400);
        buttons[static_cast<std::size_t>(i)]->Click = [click, i] { click(i); };
    }
    buttons[0]->SetCaption(app::CommonButtonTexts[1]);
    buttons[1]->SetCaption(app::CommonButtonTexts[2]);
    // The write button is named as the parameter window's own.
    if (auto* page = dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm")); page && page->Command1[0])
        buttons[2]->SetCaption(page->Command1[0]->Caption());
}

void WriteNotAvailable(const std::string& what) { app::ShowMessage("9900", what, app::kStyleExclamation, 0); }

}  // namespace

// ---- electronic gear

EleGear_frm::EleGear_frm() : Form("EleGear_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 3; ++i) {
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label1[static_cast<std::size_t>(i)]->Move(120, 160 + i * 420, 2400, 300);
        Text1[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text1", i);
        Text1[static_cast<std::size_t>(i)]->Move(2640, 120 + i * 420, 1800, 330);
        Text1[static_cast<std::size_t>(i)]->SetMaxLength(10);
    }
    MakeButtons(*this, Command1, 1500, [this](int i) { Command1_Click(i); });
}

EleGear_frm::~EleGear_frm() = default;

void EleGear_frm::Form_Load() {
    app::ApplyFormLook(*this, -1);
    SetCaption(text::Trim(PA(5).Abbrev) + " / " + text::Trim(PA(6).Abbrev) + " / " + text::Trim(PA(7).Abbrev));
    Move(Left(), Top(), 4800, 2500);
    for (int i = 0; i < 3; ++i) {
        const app::ParamRecord& r = PA(5 + i);
        Label1[static_cast<std::size_t>(i)]->SetCaption(text::Trim(r.Symbol) + " " + text::Trim(r.Abbrev));
        Text1[static_cast<std::size_t>(i)]->SetText(text::Trim(r.Value));
    }
    // The feedback pulse number is not set here on type 23 nor on type 20 sub-kind 2.
    const bool withPulses = !(app::AmplifierType == 23 || (app::AmplifierType == 20 && app::AmplifierSubKind == 2));
    Label1[0]->SetVisible(withPulses);
    Text1[0]->SetVisible(withPulses);
}

void EleGear_frm::Command1_Click(int index) {
    if (index == 2) {
        WriteNotAvailable(Caption());
        return;
    }
    if (index == 0) {
        const bool withPulses = Text1[0]->Visible();
        for (int i = withPulses ? 0 : 1; i < 3; ++i)
            PA(5 + i).Value = Padded(text::Trim(Text1[static_cast<std::size_t>(i)]->Text()));
    }
    Unload();
}

// ---- command pulse input

Pulse_frm::Pulse_frm() : Form("Pulse_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 6; ++i) {
        Option1[static_cast<std::size_t>(i)] = std::make_unique<forms::OptionButton>(*this, "Option1", i);
        Option1[static_cast<std::size_t>(i)]->Move(120 + (i / 3) * 3000, 120 + (i % 3) * 380, 2900, 330);
    }
    MakeButtons(*this, Command1, 1400, [this](int i) { Command1_Click(i); });
}

Pulse_frm::~Pulse_frm() = default;

std::string Pulse_frm::PulseValue(const std::string& pa13, int option, int amplifierType) {
    const std::string kept = text::Left(text::Trim(pa13), amplifierType == 25 ? 1 : 2);
    return kept + (option <= 2 ? "1" : "0") + std::to_string(option % 3);
}

void Pulse_frm::Form_Load() {
    app::ApplyFormLook(*this, -1);
    SetCaption(text::Trim(PA(13).Symbol) + " " + text::Trim(PA(13).Abbrev));
    Move(Left(), Top(), 6300, 2400);
    // The options are named by the page's list texts: the pulse form (column 6) and the logic
    // (column 7).
    auto* page = dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    for (int i = 0; i < 6; ++i) {
        std::string caption = std::to_string(i);
        if (page) {
            const auto& forms = page->BasicItemText[6];
            const auto& logic = page->BasicItemText[7];
            caption = text::Trim(logic[static_cast<std::size_t>(i <= 2 ? 1 : 0)]) + ", " +
                      text::Trim(forms[static_cast<std::size_t>(i % 3)]);
        }
        Option1[static_cast<std::size_t>(i)]->SetCaption(caption);
    }
    const std::string& pa13 = PA(13).Value;
    const int logic = HexDigitAt(pa13, app::AmplifierType == 25 ? 2 : 3);
    const int form = LastHexDigit(pa13);
    if ((logic == 0 || logic == 1) && form <= 2)
        Option1[static_cast<std::size_t>((logic == 1 ? 0 : 3) + form)]->SetValue(true);
}

void Pulse_frm::Command1_Click(int index) {
    if (index == 2) {
        WriteNotAvailable(Caption());
        return;
    }
    if (index == 0) {
        for (int i = 0; i < 6; ++i) {
            if (Option1[static_cast<std::size_t>(i)]->Value()) {
                PA(13).Value = Padded(PulseValue(PA(13).Value, i, app::AmplifierType));
                break;
            }
        }
    }
    Unload();
}

void RegisterGearPulseDialogs() {
    forms::RegisterFormType("EleGear_frm", [] { return std::make_unique<EleGear_frm>(); });
    forms::RegisterFormType("Pulse_frm", [] { return std::make_unique<Pulse_frm>(); });
}

}  // namespace twr::params
