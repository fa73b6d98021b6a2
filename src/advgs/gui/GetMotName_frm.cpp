/*
 * A motor is chosen here in one or two steps, all on the private copy work_. Form_Load fills the
 * series list, Combo1_Click refills the model list for the chosen series, and CommandOK_Click
 * reads the constants of the chosen model into motor_. When ResolutionStepUsed is false, that
 * click also stores work_ in HeaEditData and closes. Otherwise the same window swaps its lists for
 * the resolution box, and Command_LM_OK_Click derives the pulses from motor_ and the box before
 * storing. The second step therefore relies on the motor_ and work_ left by the first.
 */
#include "advgs/gui/GetMotName_frm.h"

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/io/machine_file.h"
#include "advgs/records/param_lists.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace get_mot_name_detail {

constexpr char kResolutionRange[] = "0.000001-100000.000000";
// Index 0 is unused. The resolution step reads texts 9 to 11, so the table must hold at least 12
// entries.
constexpr int kTextCount = 12;  // texts 1 to 11

// Empty text is passed through unconverted, which lets the box start blank when no resolution can
// be suggested. Other text is converted, so "0.5" becomes "0.500000"; a failed conversion leaves
// as a VbError for the caller to catch.
std::string FormatResolution(const std::string& text) {
    if (text.empty()) return text;
    return vb::Format(vb::CDbl(text), "0.000000");
}

}  // namespace get_mot_name_detail

GetMotName_frm::GetMotName_frm() : Form("GetMotName_frm", forms::FormKind::Dialog) {
    Frame1 = std::make_unique<forms::Frame>(*this, "Frame1");
    Frame1->Move(120, 60, 5160, 1800);
    QWidget* in = Frame1->Container();
    for (int i = 0; i < 3; ++i)
        Label1[static_cast<std::size_t>(i)] = std::make_unique<forms::Label>(*this, "Label1", i, in);
    Label1[0]->Move(240, 300, 4680, 240);
    Label1[1]->Move(240, 750, 2160, 240);
    Label1[2]->Move(240, 1200, 4680, 240);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1", -1, in);
    Combo1->Move(240, 660, 4680, 315);
    Combo1->Click = [this] { Combo1_Click(); };
    Combo2 = std::make_unique<forms::ComboBox>(*this, "Combo2", -1, in);
    Combo2->Move(240, 1140, 4680, 315);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1", -1, in);
    Text1->Move(2520, 720, 1800, 300);
    Text1->SetAlignment(1);
    // Must follow the creation of Text1, because the handlers keep a reference to the box.
    BoxEvents();
    for (int i = 0; i < 2; ++i) {
        auto& b = CommandOK[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "CommandOK", i);
        b->Move(i == 0 ? 2520 : 3960, 1980, 1320, 375);
        b->Click = [this, i] { CommandOK_Click(i); };
    }
    CommandOK[1]->SetCausesValidation(false);
    Command_LM_OK = std::make_unique<forms::CommandButton>(*this, "Command_LM_OK");
    // Lies exactly on CommandOK[0]. Only one of the two is visible at a time, depending on the
    // step.
    Command_LM_OK->Move(2520, 1980, 1320, 375);
    Command_LM_OK->Click = [this] { Command_LM_OK_Click(); };
    Move(0, 0, 5520, 2955);
}

GetMotName_frm::~GetMotName_frm() = default;

// Return, loss of focus and validation all run the same check. After it the box holds either the
// newly formatted text or the restored one, so copying it to lastAccepted_ is right in both cases.
void GetMotName_frm::BoxEvents() {
    forms::TextBox& box = *Text1;
    box.GotFocus = [&box] {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
    };
    auto check = [this] {
        CheckEncInp();
        lastAccepted_ = Text1->Text();
    };
    box.KeyDown = [check](int& keyCode, int) {
        if (keyCode == forms::vbKeyReturn) check();
    };
    box.LostFocus = check;
    box.Validate = [check](bool& cancel) {
        check();
        // The focus is never held in the box: a bad entry has already been replaced by the last
        // accepted text.
        cancel = false;
    };
}

// Without a loaded wizard the file flag counts as false, and the amplifier sub-kind alone decides.
// Form_Load asks this for the button caption and CommandOK_Click asks again for the step itself.
bool GetMotName_frm::ResolutionStepUsed() const {
    const auto* wizard = dynamic_cast<const DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm"));
    const bool fromFile = wizard && wizard->IsEncPulseHgf;
    return !fromFile && app::AmplifierSubKind == 2;
}

void GetMotName_frm::Form_Load() {
    using namespace get_mot_name_detail;
    try {
        app::ApplyFormLook(*this, 0);
        texts_.assign(kTextCount, std::string());
        // LoadFormTexts and ReadMotorConstants report success as -1; any other value ends the
        // action.
        if (app::LoadFormTexts(texts_, "E601") != -1) {
            Unload();
            return;
        }
        SetCaption(texts_[1]);
        Label1[0]->SetCaption(texts_[2]);
        Label1[1]->SetCaption("");
        Label1[1]->SetVisible(false);
        Label1[2]->SetVisible(false);
        CommandOK[1]->SetCaption(texts_[3]);
        CommandOK[0]->SetCaption(texts_[4]);
        Command_LM_OK->SetCaption(texts_[4]);
        Command_LM_OK->SetVisible(false);
        CommandOK[0]->SetVisible(true);
        if (ResolutionStepUsed()) CommandOK[0]->SetCaption(texts_[5]);
        Combo1->SetVisible(true);
        Combo2->SetVisible(true);
        Text1->SetVisible(false);
        Frame1->SetBackColor(forms::SystemColor(22));
        work_ = HeaEditData;
        motor_ = {};
        lastAccepted_.clear();
        std::vector<std::string> series;
        if (!ListMotorSeries(series)) series.assign(1, std::string());
        Combo1->Clear();
        Combo1->AddItem(texts_[6]);
        Combo1->AddItem(texts_[7]);
        for (const std::string& s : series) Combo1->AddItem(s);
        Combo1->SetListIndexQuiet(0);
        Combo1_Click();
        // The models that Combo1_Click has just listed are replaced by the single entry of text 8,
        // so no model is on offer until a series is picked.
        Combo2->Clear();
        Combo2->AddItem(texts_[8]);
        Combo2->SetListIndexQuiet(0);
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

// Entry 0 of the refilled list is always the text entry and not a model, which is why
// CommandOK_Click takes an index of 0 or less as no choice. The size test covers a call made
// before the texts are loaded.
void GetMotName_frm::Combo1_Click() {
    const int entry = Combo1->ListIndex();
    std::vector<std::string> models;
    ListMotorModels(Combo1->List(entry), models, entry == 1);
    Combo2->Clear();
    Combo2->AddItem(texts_.size() > 8 ? texts_[8] : std::string());
    for (const std::string& m : models) Combo2->AddItem(m);
    Combo2->SetListIndexQuiet(0);
}

void GetMotName_frm::CommandOK_Click(int index) {
    using namespace get_mot_name_detail;
    if (index != 0) {
        Unload();
        return;
    }
    try {
        if (Combo2->ListIndex() <= 0) {
            app::ShowMessage("0435", "", 0, 0);
            return;
        }
        std::string name = text::Trim(Combo2->List(Combo2->ListIndex()));
        // The model name ends at the first bracket: an entry "AB12 (x)" is looked up and stored as
        // "AB12".
        const std::size_t paren = name.find('(');
        if (paren != std::string::npos) name = text::Trim(name.substr(0, paren));
        if (ReadMotorConstants(name, motor_) != -1) return;
        work_.AmpIdent.MotorName = name;
        if (!ResolutionStepUsed()) {
            HeaEditData = work_;
            Unload();
            return;
        }
        // The linear encoder's resolution: the motor's scale divided by it gives the pulses.
        Command_LM_OK->SetVisible(true);
        CommandOK[0]->SetVisible(false);
        for (int i = 0; i < 3; ++i) {
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts_[static_cast<std::size_t>(9 + i)]);
            Label1[static_cast<std::size_t>(i)]->SetVisible(true);
        }
        Combo1->SetVisible(false);
        Combo2->SetVisible(false);
        Text1->SetVisible(true);
        HeaParamRow lim, lid;
        GetHeaParam(lim, work_, "LIM");
        GetHeaParam(lid, work_, "LID");
        std::string start;
        // The suggested start is LIM divided by LID, rounded to six places: 1 and 2 give
        // "0.500000". A "0" in either avoids the division and suggests 1, and an empty value in
        // either leaves the box blank.
        if (!lim.Value.empty() && !lid.Value.empty()) {
            if (lim.Value == "0" || lid.Value == "0") {
                start = "1";
            } else {
                start = vb::CStr(vb::Round(vb::CDbl(lim.Value) / vb::CDbl(lid.Value), 6));
            }
        }
        lastAccepted_ = FormatResolution(start);
        Text1->SetText(lastAccepted_);
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

// The box always ends up with a formatted number in range or with lastAccepted_. The range check
// works on its own copy of the text, so the formatting starts from what was typed.
void GetMotName_frm::CheckEncInp() {
    using namespace get_mot_name_detail;
    try {
        const std::string text = text::Trim(Text1->Text());
        if (!IsNumberText(text)) {
            Text1->SetText(lastAccepted_);
            return;
        }
        std::string checked = text;
        Text1->SetText(CheckValueRange(kResolutionRange, checked) ? FormatResolution(text) : lastAccepted_);
    } catch (const vb::VbError& e) {
        Text1->SetText(lastAccepted_);
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void GetMotName_frm::Command_LM_OK_Click() {
    try {
        // Checked here as well, so the result does not depend on a focus event having come before
        // the click.
        CheckEncInp();
        lastAccepted_ = Text1->Text();
        const std::string text = text::Trim(Text1->Text());
        // An empty or zero resolution gives no pulse count: nothing is stored, the dialog stays.
        if (!IsNumberText(text) || vb::CDbl(text) == 0) return;
        // With a motor value of 2000 and a resolution of 0.5 this gives 10 * 2000 / 0.5 = 40000
        // pulses.
        work_.AmpIdent.EncoderResolution = vb::Round(10 * vb::CDbl(motor_.EncoderResolutionTenth) / vb::CDbl(text));
        HeaEditData = work_;
        Unload();
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

}  // namespace twr::advgs
