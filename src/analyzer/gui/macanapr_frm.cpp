/*
 * Shows ten amplifier parameters that belong to the analyzer's measurement and lets two of them,
 * VG2 and VIC, be edited. Form_Load fills the fixed texts and blanks the values; Form_Activate
 * then fetches values from tuning::AnalyzerParamText and units from the parameter definitions,
 * once per request flagged in ParamListFromAnalyzer. Text1_Validate takes a text into EditedVg2 or
 * EditedVic only after the range check. Command2_Click writes those two back to the shared
 * AnalyzerParamText, while Command1_Click leaves it untouched.
 */
#include "analyzer/gui/macanapr_frm.h"

#include "analyzer/analyzer_state.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/value_text.h"
#include "params/param_definition.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"
#include "tuning/tuning_controller.h"

namespace twr::analyzer {

namespace {

// Twips from one item's row to the next: the labels, 285 high, leave a gap of 45, and the edit
// boxes, 300 high and raised by 30, stay clear of the rows around them.
constexpr int kRowHeight = 330;
constexpr int kTop = 600;

// Columns 1 and 4 of a row are the keys for the definition look-up; columns 5 and 6 make up the
// text shown in Label2.
const std::string& Cell(int row, int column) { return app::ParamListCell(app::TuningParamTable, row, column); }

std::string Text(const std::vector<std::string>& texts, std::size_t i) { return i < texts.size() ? texts[i] : ""; }

}  // namespace

macanapr_frm::macanapr_frm() : Form("macanapr_frm", forms::FormKind::Dialog) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Label1->Move(120, 120, 5760, 315);
    for (std::size_t i = 0; i < 10; ++i) {
        const int top = kTop + static_cast<int>(i) * kRowHeight;
        Label2[i] = std::make_unique<forms::Label>(*this, "Label2", static_cast<int>(i));
        Label2[i]->Move(120, top, 2640, 285);
        // Items 0 to 7 get a read-only Label3, items 8 and 9 get Text1(0) and Text1(1). A box
        // index plus 8 is therefore the item's index in kItemRows, Label2 and Label4.
        if (i < 8) {
            Label3[i] = std::make_unique<forms::Label>(*this, "Label3", static_cast<int>(i));
            Label3[i]->Move(2820, top, 1500, 285);
        } else {
            auto& box = Text1[i - 8];
            const int index = static_cast<int>(i - 8);
            box = std::make_unique<forms::TextBox>(*this, "Text1", index);
            box->Move(2820, top - 30, 1500, 300);
            box->Validate = [this, index](bool& cancel) { Text1_Validate(index, cancel); };
            box->KeyDown = [this, index](int& key, int) {
                if (key != forms::vbKeyReturn) return;
                // Enter checks the box; it is no click of OK.
                key = 0;
                // No focus change is under way here, so the cancel result has nothing to stop;
                // Text1_Validate selects a refused text itself.
                bool ignored = false;
                Text1_Validate(index, ignored);
            };
        }
        Label4[i] = std::make_unique<forms::Label>(*this, "Label4", static_cast<int>(i));
        Label4[i]->Move(4380, top, 1500, 285);
    }
    const int buttons = kTop + 10 * kRowHeight + 120;
    Command2 = std::make_unique<forms::CommandButton>(*this, "Command2");
    Command2->Move(2820, buttons, 1440, 375);
    Command2->Click = [this] { Command2_Click(); };
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command1->Move(4380, buttons, 1440, 375);
    // Cancel has to work while a box holds a refused text; with validation on, the check would
    // hold the focus in the box.
    Command1->SetCausesValidation(false);
    Command1->Click = [this] { Command1_Click(); };
    Move(0, 0, 6120, buttons + 375 + 600);
}

macanapr_frm::~macanapr_frm() = default;

void macanapr_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        FormTexts.assign(4, std::string());
        if (app::LoadFormTexts(FormTexts, "C401") != -1 || FormTexts[1].empty()) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        forms::Form* analyzer = forms::FindLoadedForm("macana_frm");
        forms::Label* fileLabel = analyzer ? dynamic_cast<forms::Label*>(analyzer->FindControl("Label2", 0)) : nullptr;
        Label1->SetCaption(fileLabel && !fileLabel->Caption().empty() ? Text(FormTexts, 3) : Text(FormTexts, 2));
        for (std::size_t i = 0; i < 10; ++i)
            Label2[i]->SetCaption(" " + Cell(kItemRows[i], 5) + ":" + Cell(kItemRows[i], 6));
        // The values and units come from the analyzer at activation; a dialog opened again shows
        // none of an earlier opening.
        for (auto& label : Label3) label->SetCaption("");
        for (auto& label : Label4) label->SetCaption("");
        for (auto& box : Text1) box->SetText("");
        EditedVg2.clear();
        EditedVic.clear();
        Command2->SetCaption(app::CommonButtonTexts[1]);
        Command1->SetCaption(app::CommonButtonTexts[2]);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void macanapr_frm::Form_Activate() {
    // Activation also comes when the focus returns from another window. The flag is cleared before
    // the fill, so a later activation keeps what the user has typed instead of overwriting it from
    // AnalyzerParamText.
    if (!ParamListFromAnalyzer) return;
    ParamListFromAnalyzer = false;
    try {
        for (std::size_t i = 0; i < 10; ++i) {
            std::string symbol, abbrev, name, unit, range, initial;
            if (params::LookupParameterDefinition(Cell(kItemRows[i], 4), Cell(kItemRows[i], 1), symbol, abbrev, name,
                                                  unit, range, initial) != -1)
                return;
            app::ToLocaleDecimal(initial);
            Decimals[i] = static_cast<std::int16_t>(vb::Val(tuning::CountDecimals(initial)));
            // A negative count must not reach the conversion to size_t, where it would become a
            // huge length. A count of 2 gives "00".
            DecimalZeros[i] = std::string(static_cast<std::size_t>(std::max<int>(0, Decimals[i])), '0');
            Label4[i]->SetCaption(unit);
        }
        // Texts 1 to 8 are items 0 to 7; texts 9 and 10 are VG2 and VIC.
        for (std::size_t i = 0; i < 8; ++i) Label3[i]->SetCaption(" " + tuning::AnalyzerParamText[i + 1]);
        EditedVg2 = text::Trim(tuning::AnalyzerParamText[9]);
        Text1[0]->SetText(EditedVg2);
        EditedVic = text::Trim(tuning::AnalyzerParamText[10]);
        Text1[1]->SetText(EditedVic);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", std::to_string(e.number), app::kStyleExclamation, 0);
    }
}

void macanapr_frm::Text1_Validate(int index, bool& cancel) {
    // A focus change to another window checks nothing.
    if (forms::ActiveForm() != this) return;
    if (index != 0 && index != 1) return;
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    const std::string text = text::Trim(box.Text());
    // 6 and 7 are the table rows of these two items, kItemRows[8] and kItemRows[9]. A refused text
    // is selected whole so that typing replaces it, and the Edited text stays at the last accepted
    // value.
    if (!app::RangeText(index == 0 ? 6 : 7, text)) {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
        box.SetFocus();
        cancel = true;
        return;
    }
    if (index == 0) {
        EditedVg2 = box.Text();
        return;
    }
    std::string point = text;
    app::ToPointDecimal(point);
    // VIC is brought to the decimals of its definition: with Decimals[9] = 1, "12" is shown and
    // kept as "12.0". Val reads only a point as decimal sign, hence the conversion before it.
    box.SetText(vb::Format(vb::Val(point), "0." + DecimalZeros[9]));
    EditedVic = box.Text();
}

// Takes the accepted texts, not the contents of the boxes. They are trimmed here because
// Text1_Validate keeps VG2 as typed, with its spaces.
void macanapr_frm::Command2_Click() {
    tuning::AnalyzerParamText[10] = text::Trim(EditedVic);
    tuning::AnalyzerParamText[9] = text::Trim(EditedVg2);
    Unload();
}

void macanapr_frm::Command1_Click() { Unload(); }

}  // namespace twr::analyzer
