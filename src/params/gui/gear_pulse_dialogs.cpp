#include "params/gui/gear_pulse_dialogs.h"

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "params/basic_settings.h"
#include "params/gear_pulse.h"
#include "params/gui/paramet_frm.h"
#include "params/param_definition.h"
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

std::string TextOf(const std::vector<std::string>& texts, int item) {
    return item < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(item)] : std::string();
}

// Stores a value into PA `number`'s table field; in a host start also into the host station's
// values, as the basic page's editors do.
void StoreValue(int number, const std::string& value) {
    auto* page = dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    if (page && !page->HostStore(static_cast<std::int16_t>(number), PA(number).Value, value)) return;
    PA(number).Value = Padded(value);
}

}  // namespace

// ---- electronic gear

EleGear_frm::EleGear_frm() : Form("EleGear_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 3; ++i) {
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label1[static_cast<std::size_t>(i)]->Move(120, 160 + i * 420, 2400, 300);
        Text1[static_cast<std::size_t>(i)] = std::make_unique<forms::TextBox>(*this, "Text1", i);
        Text1[static_cast<std::size_t>(i)]->Move(2640, 120 + i * 420, 1800, 330);
        Text1[static_cast<std::size_t>(i)]->SetMaxLength(10);
        Text1[static_cast<std::size_t>(i)]->Validate = [this, i](bool& cancel) { Text1_Validate(i, cancel); };
        Text1[static_cast<std::size_t>(i)]->KeyPress = [this, i](int& key) {
            if (key != 13) return;
            key = 0;
            bool cancel = false;
            Text1_Validate(i, cancel);
        };
    }
    Label3 = std::make_unique<forms::Label>(*this, "Label3");
    Label3->Move(120, 1420, 2400, 300);
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label2->Move(2640, 1420, 1800, 300);
    MakeButtons(*this, Command1, 1900, [this](int i) { Command1_Click(i); });
}

EleGear_frm::~EleGear_frm() = default;

void EleGear_frm::Form_Load() {
    app::ApplyFormLook(*this, -1);
    SetCaption(text::Trim(PA(5).Abbrev) + " / " + text::Trim(PA(6).Abbrev) + " / " + text::Trim(PA(7).Abbrev));
    Move(Left(), Top(), 4800, 2900);
    FormTexts.assign(19, std::string());
    app::LoadFormTexts(FormTexts, "BA01");
    for (int i = 0; i < 3; ++i) {
        const app::ParamRecord& r = PA(5 + i);
        Label1[static_cast<std::size_t>(i)]->SetCaption(text::Trim(r.Symbol) + " " + text::Trim(r.Abbrev));
        Text1[static_cast<std::size_t>(i)]->SetText(text::Trim(r.Value));
    }
    const std::string write = TextOf(FormTexts, 14);
    if (!text::Trim(write).empty()) Command1[2]->SetCaption(write);
    // The feedback pulse number is not set here on type 23 nor on type 20 sub-kind 2.
    const bool withPulses = !GearOnly(app::AmplifierType, app::AmplifierSubKind);
    Label1[0]->SetVisible(withPulses);
    Text1[0]->SetVisible(withPulses);
    Label3->SetCaption(TextOf(FormTexts, app::AmplifierSubKind == 2 ? 18 : 7));
    Resolution = EncoderResolution(app::AmplifierType);
    ShowSpeedFigure();
    // Type 23 with PA01 beginning with "1" has no speed figure.
    const bool figureShown = !(app::AmplifierType == 23 && text::Left(text::Trim(PA(1).Value), 1) == "1");
    Label3->SetVisible(figureShown);
    Label2->SetVisible(figureShown);
}

void EleGear_frm::Form_Activate() { Command1[2]->SetEnabled(app::IsOnline); }

void EleGear_frm::ShowSpeedFigure() {
    GearFigureInput in;
    in.p5 = Text1[0]->Text();
    in.cmx = Text1[1]->Text();
    in.cdv = Text1[2]->Text();
    in.l2 = app::ParamTable[2][11].Value;
    in.l3 = app::ParamTable[3][11].Value;
    in.resolution = Resolution;
    in.amplifierType = app::AmplifierType;
    in.subKind = app::AmplifierSubKind;
    const std::string figure = GearSpeedFigure(in);
    const std::string unit = text::Trim(TextOf(FormTexts, 8));
    Label2->SetCaption(figure == "----" || unit.empty() ? figure : figure + " " + unit);
}

void EleGear_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    if (!box.Visible()) return;
    const std::string entry = text::Trim(box.Text());
    bool digits = !entry.empty();
    for (char c : entry) digits = digits && c >= '0' && c <= '9';
    std::string symbol, abbrev, name, unit, range, initial;
    const bool known =
        LookupParameterDefinition("0", std::to_string(5 + index), symbol, abbrev, name, unit, range, initial) == -1;
    if (!digits || (known && app::ParseValueText(range, entry) != 1)) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 1);
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
        return;
    }
    box.SetText(entry);
    ShowSpeedFigure();
}

void EleGear_frm::Command1_Click(int index) {
    const int first = GearOnly(app::AmplifierType, app::AmplifierSubKind) ? 1 : 0;
    if (index == 2) {
        std::vector<std::string> numbers, values;
        for (int i = first; i < 3; ++i) {
            numbers.push_back(std::to_string(5 + i));
            values.push_back(text::Trim(Text1[static_cast<std::size_t>(i)]->Text()));
        }
        // The table keeps its values until they read back as written; the host copy then too.
        std::vector<std::string> before;
        for (int i = first; i < 3; ++i) before.push_back(PA(5 + i).Value);
        const AmplifierWrite result = WriteGearValues(numbers, values);
        if (result == AmplifierWrite::Refused) Command1[2]->SetEnabled(false);
        if (result == AmplifierWrite::Verified) {
            for (int i = first; i < 3; ++i) {
                PA(5 + i).Value = before[static_cast<std::size_t>(i - first)];
                StoreValue(5 + i, values[static_cast<std::size_t>(i - first)]);
            }
        }
        return;
    }
    if (index == 0) {
        for (int i = first; i < 3; ++i) StoreValue(5 + i, text::Trim(Text1[static_cast<std::size_t>(i)]->Text()));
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

int Pulse_frm::Choice() const {
    for (int i = 0; i < 6; ++i) {
        if (Option1[static_cast<std::size_t>(i)]->Value()) return i;
    }
    return -1;
}

void Pulse_frm::Form_Activate() { Command1[2]->SetEnabled(app::IsOnline); }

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
    std::vector<std::string> texts(14, std::string());
    app::LoadFormTexts(texts, "B601");
    if (!text::Trim(TextOf(texts, 13)).empty()) Command1[2]->SetCaption(TextOf(texts, 13));
    // A value of no choice selects none; OK then leaves it and Write does nothing.
    const int choice = PulseChoiceOf(PA(13).Value, app::AmplifierType);
    for (auto& option : Option1) option->SetValue(false);  // a dialog loaded again starts afresh
    if (choice >= 0) Option1[static_cast<std::size_t>(choice)]->SetValue(true);
}

void Pulse_frm::Command1_Click(int index) {
    const int choice = Choice();
    if (index == 2) {
        if (choice < 0) return;
        std::string written;
        if (WritePulseChoice(choice, app::AmplifierType, written) == AmplifierWrite::Refused)
            Command1[2]->SetEnabled(false);
        return;
    }
    if (index == 0 && choice >= 0) StoreValue(13, PulseValueOf(PA(13).Value, choice, app::AmplifierType));
    Unload();
}

void RegisterGearPulseDialogs() {
    forms::RegisterFormType("EleGear_frm", [] { return std::make_unique<EleGear_frm>(); });
    forms::RegisterFormType("Pulse_frm", [] { return std::make_unique<Pulse_frm>(); });
}

}  // namespace twr::params
