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
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

app::ParamRecord& GearPulseDialogsPA(int number) { return app::ParamTable[static_cast<std::size_t>(number)][1]; }

std::string GearPulseDialogsPadded(std::string text) {
    app::PadRight(10, text);
    return text;
}

std::string TextOf(const std::vector<std::string>& texts, int item) {
    return item < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(item)] : std::string();
}

// Stores a value into PA `number`'s table field; in a host start also into the host station's
// values, as the basic page's editors do.
void StoreValue(int number, const std::string& value) {
    auto* page = dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm"));
    if (page && !page->HostStore(static_cast<std::int16_t>(number), GearPulseDialogsPA(number).Value, value)) return;
    GearPulseDialogsPA(number).Value = GearPulseDialogsPadded(value);
}

bool AllDigits(const std::string& text) {
    bool digits = !text.empty();
    for (char c : text) digits = digits && c >= '0' && c <= '9';
    return digits;
}

// A field's entry: digits within the range of PA `number` in the parameter definitions.
bool InRange(int number, const std::string& entry) {
    if (!AllDigits(entry)) return false;
    std::string symbol, abbrev, name, unit, range, initial;
    const bool known =
        LookupParameterDefinition("0", std::to_string(number), symbol, abbrev, name, unit, range, initial) == -1;
    return !known || app::ParseValueText(range, entry) == 1;
}

// "0014" for a refused entry: the whole text selected and the focus kept.
void Refuse(forms::TextBox& box, bool& cancel) {
    app::ShowMessage("0014", "", app::kStyleExclamation, 1);
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    box.SetFocus();
    cancel = true;
}

// The Enter key runs the field's validation.
void EnterValidates(forms::TextBox& box, std::function<void()> validate) {
    box.KeyPress = [validate = std::move(validate)](int& key) {
        if (key != 13) return;
        key = 0;
        validate();
    };
}

}  // namespace

// ---- electronic gear

EleGear_frm::EleGear_frm() : Form("EleGear_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 2; ++i) {
        Option1[static_cast<std::size_t>(i)] = std::make_unique<forms::OptionButton>(*this, "Option1", i);
        Option1[static_cast<std::size_t>(i)]->Click = [this, i] { Option1_Click(i); };
        Frame1[static_cast<std::size_t>(i)] = std::make_unique<forms::Frame>(*this, "Frame1", i);
    }

    QWidget* pulses = Frame1[0]->Container();
    for (int i = 0; i < 3; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i, pulses);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1", -1, pulses);
    Text1->SetMaxLength(10);
    Text1->Validate = [this](bool& cancel) { Text1_Validate(cancel); };
    EnterValidates(*Text1, [this] {
        bool cancel = false;
        Text1_Validate(cancel);
    });

    QWidget* gear = Frame1[1]->Container();
    for (int i = 0; i < 5; ++i)
        Label3[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label3", i, gear);
    for (int i = 0; i < 2; ++i) {
        auto& box = Text2[static_cast<std::size_t>(i)];
        box = std::make_unique<forms::TextBox>(*this, "Text2", i, gear);
        box->SetMaxLength(10);
        box->Validate = [this, i](bool& cancel) { Text2_Validate(i, cancel); };
        EnterValidates(*box, [this, i] {
            bool cancel = false;
            Text2_Validate(i, cancel);
        });
        box->GotFocus = [this, i] {
            if (i != LastGearField) HoldGearFocus();
        };
        Line1[static_cast<std::size_t>(i)] = std::make_unique<forms::LineShape>(*this, "Line1", i, gear);
    }

    Label1[3] = std::make_unique<forms::Label>(*this, "Label1", 3);
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Label2->SetAlignment(1);
    Label1[4] = std::make_unique<forms::Label>(*this, "Label1", 4);

    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Click = [this] { Command1_Click(); };
    Command1->GotFocus = [this] { HoldGearFocus(); };
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Click = [this] { Command2_Click(); };
    Command2->GotFocus = [this] { HoldGearFocus(); };
    DesignLayout();
}

// The places and states of the controls before the amplifier's layout is applied: a dialog
// loaded again starts from them.
void EleGear_frm::DesignLayout() {
    Option1[0]->Move(240, 120, 4000, 300);
    Frame1[0]->Move(120, 450, 7200, 1000);
    Option1[1]->Move(240, 1550, 4000, 300);
    Frame1[1]->Move(120, 1880, 7200, 1500);
    Label1[0]->Move(120, 300, 2900, 300);
    Label1[1]->Move(4500, 300, 700, 300);
    Label1[2]->Move(3100, 640, 2500, 300);
    Text1->Move(3100, 260, 1300, 330);
    Label3[0]->Move(120, 300, 2900, 300);
    Label3[1]->Move(120, 760, 2900, 300);
    Label3[2]->Move(4500, 300, 700, 300);
    Label3[3]->Move(4500, 760, 700, 300);
    Label3[4]->Move(3100, 1100, 2500, 300);
    Line1[0]->SetPoints(3100, 655, 4400, 655);
    Line1[1]->SetPoints(4500, 655, 5200, 655);
    Label1[3]->Move(120, 3500, 4000, 300);
    Label2->Move(2000, 3860, 2400, 300);
    Label1[4]->Move(4500, 3860, 900, 300);
    Command1->Move(4300, 4300, 1400, 400);
    Command2->Move(5800, 4300, 1400, 400);
    for (int i = 0; i < 2; ++i) Text2[static_cast<std::size_t>(i)]->Move(3100, 260 + i * 460, 1300, 330);
    for (auto& option : Option1) option->SetVisible(true);
    for (auto& frame : Frame1) frame->SetVisible(true);
    for (auto& label : Label1) {
        label->SetVisible(true);
        label->SetEnabled(true);
    }
    for (auto& label : Label3) label->SetEnabled(true);
    for (auto& box : Text2) box->SetEnabled(true);
    Text1->SetEnabled(true);
    Label2->SetVisible(true);
}

EleGear_frm::~EleGear_frm() = default;

bool EleGear_frm::OptionsShown() const {
    const int t = app::AmplifierType;
    return !GearOnly(app::AmplifierType, app::AmplifierSubKind) && t != 21 && t != 22 && t != 24 && t != 25;
}

void EleGear_frm::HoldGearFocus() {
    if (GearRejected) Text2[static_cast<std::size_t>(LastGearField)]->SetFocus();
}

GearFigureInput EleGear_frm::FigureInput() const {
    GearFigureInput in;
    in.p5 = Text1->Text();
    in.cmx = Text2[0]->Text();
    in.cdv = Text2[1]->Text();
    in.l2 = app::ParamTable[2][11].Value;
    in.l3 = app::ParamTable[3][11].Value;
    in.resolution = Resolution;
    in.amplifierType = app::AmplifierType;
    in.subKind = app::AmplifierSubKind;
    return in;
}

void EleGear_frm::ShowFigure(const std::string& figure) { Label2->SetCaption(figure); }

void EleGear_frm::Form_Load() {
    DesignLayout();
    GearRejected = false;
    LastGearField = 0;
    app::ApplyFormLook(*this, -1);
    FormTexts.assign(19, std::string());
    if (app::LoadFormTexts(FormTexts, "BA01") != -1) {
        Unload();
        return;
    }
    SetCaption(TextOf(FormTexts, 1));
    Option1[0]->SetCaption(TextOf(FormTexts, 2));
    Option1[1]->SetCaption(TextOf(FormTexts, 3));
    for (int i = 0; i < 3; ++i) Label1[static_cast<std::size_t>(i)]->SetCaption(TextOf(FormTexts, 4 + i));
    Label1[4]->SetCaption(TextOf(FormTexts, 8));
    for (int i = 0; i < 5; ++i) Label3[static_cast<std::size_t>(i)]->SetCaption(TextOf(FormTexts, 9 + i));
    Command1->SetCaption(app::CommonButtonTexts[3]);
    Command2->SetCaption(TextOf(FormTexts, 14));
    Text1->SetText(text::Trim(GearPulseDialogsPA(5).Value));
    Text2[0]->SetText(text::Trim(GearPulseDialogsPA(6).Value));
    Text2[1]->SetText(text::Trim(GearPulseDialogsPA(7).Value));
    Resolution = EncoderResolution(app::AmplifierType);

    // The first figure: the sub-kind-2 one with its decimals, the others whole.
    const bool gearOnly = GearOnly(app::AmplifierType, app::AmplifierSubKind);
    const std::string p5 = text::Trim(GearPulseDialogsPA(5).Value);
    const bool gearFigure = gearOnly || (AllDigits(p5) && p5.find_first_not_of('0') == std::string::npos);
    const bool subKindFigure = gearFigure && app::AmplifierSubKind == 2;
    Label1[3]->SetCaption(TextOf(FormTexts, subKindFigure ? 18 : 7));
    ShowFigure(subKindFigure ? SubKindFigureAtLoad(FigureInput()) : GearSpeedFigure(FigureInput()));

    const int t = app::AmplifierType;
    for (auto& option : Option1) option->SetVisible(OptionsShown());
    Frame1[0]->SetCaption("");
    Frame1[1]->SetCaption("");
    if (gearOnly) {
        Frame1[0]->SetVisible(false);
        Frame1[1]->SetCaption(TextOf(FormTexts, 3));
        Frame1[1]->Move(Frame1[1]->Left(), 600, Frame1[1]->Width(), Frame1[1]->Height());
        Label1[3]->Move(Label1[3]->Left(), 2500, Label1[3]->Width(), Label1[3]->Height());
        Label1[4]->Move(Label1[4]->Left(), 2860, Label1[4]->Width(), Label1[4]->Height());
        Label2->Move(Label2->Left(), 2860, Label2->Width(), Label2->Height());
        Command1->Move(Command1->Left(), 3300, Command1->Width(), Command1->Height());
        Command2->Move(Command2->Left(), 3300, Command2->Width(), Command2->Height());
        // Type 23 with PA01 beginning with "1" has no speed figure.
        if (t == 23 && text::Left(text::Trim(GearPulseDialogsPA(1).Value), 1) == "1") {
            Label1[3]->SetVisible(false);
            Label2->SetVisible(false);
            Label1[4]->SetVisible(false);
        }
        Move(Left(), Top(), 7600, 4500);
    } else {
        Move(Left(), Top(), 7600, 5500);
        if (!OptionsShown()) {
            Frame1[0]->SetCaption(TextOf(FormTexts, 2));
            Frame1[1]->SetCaption(TextOf(FormTexts, 3));
        } else {
            // PA05 of 0 (its first four characters) is the gear mode.
            const std::string first = text::Trim(text::Left(GearPulseDialogsPA(5).Value, 4));
            const bool gearMode = AllDigits(first) && first.find_first_not_of('0') == std::string::npos;
            Option1[gearMode ? 1 : 0]->SetValue(true);
            OptionDsp();
        }
    }
    if (t == 25) {
        // The range sits right after the unit, narrowed by a quarter.
        Label1[2]->Move(Label1[1]->Left() + Label1[1]->Width(), Label1[1]->Top(), Label1[2]->Width() * 3 / 4,
                        Label1[2]->Height());
    }
    app::CenterForm(*this);
}

void EleGear_frm::Form_Activate() { Command2->SetEnabled(app::IsOnline); }

void EleGear_frm::OptionDsp() {
    const bool gear = Option1[1]->Value();
    for (int i = 0; i < 3; ++i) Label1[static_cast<std::size_t>(i)]->SetEnabled(!gear);
    Text1->SetEnabled(!gear);
    for (auto& label : Label3) label->SetEnabled(gear);
    for (auto& box : Text2) box->SetEnabled(gear);
}

void EleGear_frm::Option1_Click(int index) {
    if (!OptionsShown()) return;
    if (index == 1) Text1->SetText("0");
    OptionDsp();
    if (index == 1) {
        ShowFigure(GearSpeedFigure(FigureInput(), false, true));
    } else {
        ShowFigure(text::Trim(Text1->Text()) == "0" ? std::string("0") : GearSpeedFigure(FigureInput(), false, false));
    }
}

void EleGear_frm::Text1_Validate(bool& cancel) {
    if (!Text1->Visible()) return;
    const std::string entry = text::Trim(Text1->Text());
    // "0" is no pulse count: it is how the gear mode is chosen from this field.
    if (entry != "0" && !InRange(5, entry)) {
        Refuse(*Text1, cancel);
        return;
    }
    Text1->SetText(entry);
    if (entry != "0") {
        ShowFigure(GearSpeedFigure(FigureInput()));
        return;
    }
    ShowFigure(GearSpeedFigure(FigureInput(), false, true));
    if (OptionsShown() && !Option1[1]->Value()) Option1[1]->SetValue(true);
}

void EleGear_frm::Text2_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text2[static_cast<std::size_t>(index)];
    const std::string entry = text::Trim(box.Text());
    if (entry.empty()) {
        Refuse(box, cancel);
        return;
    }
    LastGearField = index;
    if (text::Trim(Text2[static_cast<std::size_t>(1 - index)]->Text()).empty()) return;
    if (!InRange(6 + index, entry)) {
        GearRejected = true;
        Refuse(box, cancel);
        return;
    }
    box.SetText(entry);
    GearRejected = false;
    const bool gearRows = text::Trim(Text1->Text()) == "0" || GearOnly(app::AmplifierType, app::AmplifierSubKind);
    ShowFigure(GearSpeedFigure(FigureInput(), true, gearRows));
    if (gearRows && app::AmplifierSubKind == 2) Label1[3]->SetCaption(TextOf(FormTexts, 18));
}

void EleGear_frm::Command1_Click() {
    if (!GearOnly(app::AmplifierType, app::AmplifierSubKind)) StoreValue(5, text::Trim(Text1->Text()));
    StoreValue(6, text::Trim(Text2[0]->Text()));
    StoreValue(7, text::Trim(Text2[1]->Text()));
    Unload();
}

void EleGear_frm::Command2_Click() {
    const bool gearOnly = GearOnly(app::AmplifierType, app::AmplifierSubKind);
    std::vector<std::string> numbers, values;
    if (!gearOnly) {
        numbers.push_back("5");
        values.push_back(text::Trim(Text1->Text()));
    }
    for (int i = 0; i < 2; ++i) {
        numbers.push_back(std::to_string(6 + i));
        values.push_back(text::Trim(Text2[static_cast<std::size_t>(i)]->Text()));
    }
    // The table keeps its values until they read back as written; the host copy then too.
    std::vector<std::string> before;
    for (const std::string& n : numbers) before.push_back(GearPulseDialogsPA(std::stoi(n)).Value);
    const AmplifierWrite result = WriteGearValues(numbers, values);
    if (result == AmplifierWrite::Refused) Command2->SetEnabled(false);
    if (result == AmplifierWrite::Verified) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            GearPulseDialogsPA(std::stoi(numbers[i])).Value = before[i];
            StoreValue(std::stoi(numbers[i]), values[i]);
        }
    }
}

// ---- command pulse input

Pulse_frm::Pulse_frm() : Form("Pulse_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 17; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i);
    // The heads: the form column and the two halves of the pictures.
    Label1[0]->Move(480, 120, 2700, 300);
    Label1[1]->Move(3800, 120, 1600, 300);
    Label1[2]->Move(5400, 120, 1600, 300);
    Label1[3]->Move(120, 480, 3000, 300);   // positive logic
    Label1[4]->Move(120, 3540, 3000, 300);  // negative logic
    for (int i = 0; i < 6; ++i) {
        const int top = (i < 3 ? 840 : 3900) + (i % 3) * 900;
        auto& option = Option1[static_cast<std::size_t>(i)];
        option = std::make_unique<forms::OptionButton>(*this, "Option1", i);
        option->Move(120, top + 250, 300, 300);
        option->Click = [this, i] { Option1_Click(i); };
        auto& picture = Picture1[static_cast<std::size_t>(i)];
        picture = std::make_unique<forms::PictureBox>(*this, "Picture1", i);
        picture->Move(3800, top, 3200, 800);
    }
    // The names of the forms and the signals beside the pictures, for each logic.
    for (int block = 0; block < 2; ++block) {
        const int top = block == 0 ? 840 : 3900;
        const int base = block == 0 ? 5 : 10;  // Label1(6..10) and their repeats Label1(11..15)
        Label1[static_cast<std::size_t>(base + 1)]->Move(3240, top + 50, 520, 300);    // PP
        Label1[static_cast<std::size_t>(base + 2)]->Move(3240, top + 450, 520, 300);   // NP
        Label1[static_cast<std::size_t>(base + 3)]->Move(480, top + 1150, 2700, 300);  // pulse train + sign
        Label1[static_cast<std::size_t>(base + 4)]->Move(480, top + 2050, 2700, 300);  // A/B phase
        Label1[static_cast<std::size_t>(base + 5)]->Move(3240, top + 1350, 520, 300);  // H / L of the sign
    }
    Label1[5]->Move(480, 1090, 2700, 300);  // forward/reverse pulse train, each logic
    Label1[16]->Move(480, 4150, 2700, 300);
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(4100, 6720, 1400, 400);
    Command1->Click = [this] { Command1_Click(); };
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(5600, 6720, 1400, 400);
    Command2->Click = [this] { Command2_Click(); };
}

Pulse_frm::~Pulse_frm() = default;

void Pulse_frm::Form_Activate() { Command2->SetEnabled(app::IsOnline); }

void Pulse_frm::Form_Load() {
    choice_ = -1;
    app::ApplyFormLook(*this, -1);
    Move(Left(), Top(), 7300, 7700);
    std::vector<std::string> texts(14, std::string());
    if (app::LoadFormTexts(texts, "B601") != -1) {
        Unload();
        return;
    }
    SetCaption(TextOf(texts, 1));
    for (int i = 0; i <= 10; ++i) Label1[static_cast<std::size_t>(i)]->SetCaption(TextOf(texts, i + 2));
    for (int i = 11; i <= 15; ++i) Label1[static_cast<std::size_t>(i)]->SetCaption(TextOf(texts, i - 3));
    Label1[16]->SetCaption(TextOf(texts, 7));
    Command1->SetCaption(app::CommonButtonTexts[3]);
    Command2->SetCaption(TextOf(texts, 13));
    // The pictures of the six choices; one that cannot be shown is reported once.
    try {
        for (int i = 0; i < 6; ++i) {
            Picture1[static_cast<std::size_t>(i)]->SetPicture(
                forms::LoadPicture(app::DataFolder + "PulseForm" + std::to_string(i) + ".bmp"));
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    app::CenterForm(*this);
    // A value of no choice selects none; OK then leaves it and Write does nothing.
    const int choice = PulseChoiceOf(GearPulseDialogsPA(13).Value, app::AmplifierType);
    for (auto& option : Option1) option->SetValue(false);  // a dialog loaded again starts afresh
    if (choice >= 0) Option1[static_cast<std::size_t>(choice)]->SetValue(true);
    choice_ = choice;
}

void Pulse_frm::Option1_Click(int index) { choice_ = index; }

void Pulse_frm::Command1_Click() {
    if (choice_ >= 0) StoreValue(13, PulseValueOf(GearPulseDialogsPA(13).Value, choice_, app::AmplifierType));
    Unload();
}

void Pulse_frm::Command2_Click() {
    if (choice_ < 0) return;
    std::string written;
    if (WritePulseChoice(choice_, app::AmplifierType, written) == AmplifierWrite::Refused) Command2->SetEnabled(false);
}

void RegisterGearPulseDialogs() {
    forms::RegisterFormType("EleGear_frm", [] { return std::make_unique<EleGear_frm>(); });
    forms::RegisterFormType("Pulse_frm", [] { return std::make_unique<Pulse_frm>(); });
}

}  // namespace twr::params
