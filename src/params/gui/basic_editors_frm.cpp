// The basic-settings page's editors: the numeric boxes, the selection editors and the gear and
// pulse-input buttons, with the page's focus bookkeeping. Each editor checks and encodes its entry
// into ParamTable when it is validated; nothing here talks to the amplifier.
#include <array>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "params/basic_editors.h"
#include "params/basic_settings.h"
#include "params/gui/paramet_frm.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

constexpr int kEnter = 13;

// Returns a reference into ParamTable, so an assignment through it changes the table itself. The
// number is the row without an offset, PA(10) being row 10.
app::ParamRecord& PA(int number) { return app::ParamTable[static_cast<std::size_t>(number)][1]; }

std::string Padded(std::string text) {
    app::PadRight(static_cast<std::int16_t>(kValueFieldWidth), text);
    return text;
}

// Focus number and first parameter of each selection editor.
struct SelectionInfo {
    std::int16_t focusNo;
    std::int16_t paramNo;
};
// The focus numbers have to agree with EditorOfFocusNo and BaseDspChg, which map them back to a
// control and to a frame. Check5, Combo14, Combo5 and Combo9 share parameter 4 because different
// amplifier types edit it through different controls. The second list of Combo7 writes parameter
// 9, which Selection_Validate sorts out.
SelectionInfo InfoOf(SelectionEditor e) {
    switch (e) {
    case SelectionEditor::Check5: return {4, 4};
    case SelectionEditor::Combo2: return {1, 1};
    case SelectionEditor::Combo8: return {17, 1};
    case SelectionEditor::Combo3: return {2, 2};
    case SelectionEditor::Combo4: return {3, 3};
    case SelectionEditor::Combo14: return {14, 4};
    case SelectionEditor::Combo5: return {16, 4};
    case SelectionEditor::Combo9: return {18, 4};
    case SelectionEditor::Combo1: return {15, 5};
    case SelectionEditor::Combo7: return {11, 8};
    case SelectionEditor::Combo6: return {8, 13};
    case SelectionEditor::Combo11: return {9, 14};
    }
    return {0, 0};
}

std::string ItemText(const BasicItemTable& table, int column, int row) {
    if (row < 0 || row >= kBasicRows) return {};
    return table[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)];
}

}  // namespace

void paramet_frm::WireBasicEditors() {
    using E = SelectionEditor;
    // Text boxes: Enter and the focus leaving run the validation with its cancel discarded.
    auto discard = [](auto&& validate) {
        // The flag dies with the call, so leaving the box or pressing Enter cannot be stopped
        // through it. A refused entry still gets the focus back, because RefuseEntry calls
        // SetFocus and sets InputErrorLock itself.
        bool cancel = false;
        validate(cancel);
    };
    Text8->GotFocus = [this] { Text8_GotFocus(); };
    Text8->Validate = [this](bool& cancel) { Text8_Validate(cancel); };
    // The handlers stay in the control after this function has returned, so they hold their own
    // copy of discard; a captured reference would dangle.
    Text8->LostFocus = [this, discard] { discard([this](bool& c) { Text8_Validate(c); }); };
    Text8->KeyPress = [this, discard](int& key) {
        if (key == kEnter) discard([this](bool& c) { Text8_Validate(c); });
    };
    Text12->GotFocus = [this] { Text12_GotFocus(); };
    Text12->Validate = [this](bool& cancel) { Text12_Validate(cancel); };
    Text12->LostFocus = [this, discard] { discard([this](bool& c) { Text12_Validate(c); }); };
    Text12->KeyPress = [this, discard](int& key) {
        if (key == kEnter) discard([this](bool& c) { Text12_Validate(c); });
    };
    for (int i = 0; i < 2; ++i) {
        Text9[i]->GotFocus = [this, i] { Text9_GotFocus(i); };
        Text9[i]->Validate = [this, i](bool& cancel) { Text9_Validate(i, cancel); };
        Text9[i]->LostFocus = [this, i, discard] { discard([this, i](bool& c) { Text9_Validate(i, c); }); };
        Text9[i]->KeyPress = [this, i, discard](int& key) {
            if (key == kEnter) discard([this, i](bool& c) { Text9_Validate(i, c); });
        };
        Text9[i]->KeyDown = nullptr;  // the torque-limit boxes have no key-down handler
    }
    // Selection editors: a choice is encoded at once (Click runs the validation).
    auto wire = [this](forms::Control& c, std::function<void()>& click, std::function<void()>& got, E e, int element) {
        click = [this, e, element] {
            bool cancel = false;
            Selection_Validate(e, element, cancel);
        };
        got = [this, e, element] { Selection_GotFocus(e, element); };
        // Leaving the list encodes the selection again after Click has done so. With an unchanged
        // text HostStore returns true without a second SetMTPara, because the table already holds
        // that text.
        c.Validate = [this, e, element](bool& cancel) { Selection_Validate(e, element, cancel); };
    };
    wire(*Check5, Check5->Click, Check5->GotFocus, E::Check5, 0);
    auto wireCombo = [&](forms::ComboBox& c, E e, int element) { wire(c, c.Click, c.GotFocus, e, element); };
    for (int i = 0; i < 3; ++i) {
        wireCombo(*Combo2[i], E::Combo2, i);
        wireCombo(*Combo8[i], E::Combo8, i);
        wireCombo(*Combo9[i], E::Combo9, i);
    }
    for (int i = 0; i < 2; ++i) {
        wireCombo(*Combo1[i], E::Combo1, i);
        wireCombo(*Combo7[i], E::Combo7, i);
    }
    wireCombo(*Combo3, E::Combo3, 0);
    wireCombo(*Combo4, E::Combo4, 0);
    wireCombo(*Combo14, E::Combo14, 0);
    wireCombo(*Combo5, E::Combo5, 0);
    wireCombo(*Combo6, E::Combo6, 0);
    wireCombo(*Combo11, E::Combo11, 0);
    // Gear and pulse-input buttons.
    Command3->Click = [this] { Command3_Click(); };
    Command4->Click = [this] { Command4_Click(); };
    Command3->GotFocus = [this] { GearPulse_GotFocus(5); };
    Command4->GotFocus = [this] { GearPulse_GotFocus(8); };
    Command3->LostFocus = [this] { GearPulse_LostFocus(5); };
    Command4->LostFocus = [this] { GearPulse_LostFocus(8); };
}

// ---- focus bookkeeping

forms::Control* paramet_frm::EditorOfFocusNo(std::int16_t focusNo) {
    switch (focusNo) {
    case 1: return Combo2[0].get();
    case 2: return Combo3.get();
    case 3: return Combo4.get();
    case 4: return Check5.get();
    case 5: return Command3.get();
    case 6: return Text8.get();
    case 7: return Text9[0].get();
    case 8: return Command4.get();
    case 9: return Combo11.get();
    case 10: return Text12.get();
    case 11: return Combo7[0].get();
    case 12: return Text9[1].get();
    case 14: return Combo14.get();
    case 15: return Combo1[0].get();
    case 16: return Combo5.get();
    case 17: return Combo8[0].get();
    case 18: return Combo9[0].get();
    default: return nullptr;
    }
}

// Called by the GotFocus handlers after they have set EnteringEditorNo. True means the focus went
// back to the editor with the refused entry, and the caller must return without changing
// FocusEditorNo. Example: Text8 was refused (FocusEditorNo 6, lock set) and Combo3 is entered
// (EnteringEditorNo 2): Text8 gets the focus, FocusEditorNo stays 6, and no frame is recoloured
// here.
bool paramet_frm::BaseParChk() {
    if (FocusEditorNo == 0) {
        BaseDspChg(EnteringEditorNo, HighlightColor);
        return false;
    }
    if (!InputErrorLock) {
        // The old frame is reset before the new one is coloured. Both numbers can mean the same
        // frame, as when the focus moves from Combo2[0] to Combo2[1]; the other order would leave
        // it without a highlight.
        BaseDspChg(FocusEditorNo, NormalColor);
        BaseDspChg(EnteringEditorNo, HighlightColor);
        return false;
    }
    forms::Control* refused = EditorOfFocusNo(FocusEditorNo);
    if (!refused) return false;
    refused->SetFocus();
    return true;
}

// True means the caller may put newText into ParamTable: the host call went through, or there was
// nothing to send, because HostStartMode is not 1 or the trimmed texts are equal. It must be
// called before the record changes, since oldText is the record's value. False follows an error
// that has already been reported.
bool paramet_frm::HostStore(std::int16_t parameter, const std::string& oldText, const std::string& newText) {
    if (app::HostStartMode != 1 || text::Trim(oldText) == text::Trim(newText)) return true;
    try {
        const auto station = static_cast<std::int16_t>(vb::CLng(vb::Val(comm::CurrentStationKey)));
        SetMTPara(station, 1, parameter);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    }
    app::ParamsEdited = 1;
    return true;
}

// ---- numeric editors

void paramet_frm::RefuseEntry(forms::TextBox& box, const std::string& saved, bool& cancel) {
    app::ShowMessage("0014", "", app::kStyleExclamation, 0);
    box.SetText(saved);
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(saved.size()));
    box.SetFocus();
    // While the lock is set, BaseParChk returns the focus to this box. The cancel flag alone would
    // not do, as the LostFocus and Enter handlers discard it.
    InputErrorLock = true;
    cancel = true;
}

void paramet_frm::Text8_GotFocus() {
    SavedEditorText[0] = Text8->Text();
    EnteringEditorNo = 6;
    if (FocusEditorNo != 6 && BaseParChk()) return;
    FocusParamNo = 10;
    FocusEditorNo = 6;
}

void paramet_frm::Text12_GotFocus() {
    SavedEditorText[1] = Text12->Text();
    EnteringEditorNo = 10;
    if (FocusEditorNo != 10 && BaseParChk()) return;
    FocusParamNo = 15;
    FocusEditorNo = 10;
}

void paramet_frm::Text9_GotFocus(int index) {
    SavedEditorText[2] = Text9[static_cast<std::size_t>(index)]->Text();
    EnteringEditorNo = 7;
    // The two boxes share a frame and the entering number 7, so moving between them makes no
    // check. FocusEditorNo tells them apart, 7 or 12, which lets EditorOfFocusNo return to the
    // right one.
    if (FocusEditorNo != 7 && FocusEditorNo != 12 && BaseParChk()) return;
    FocusParamNo = 11;
    FocusEditorNo = index == 0 ? 7 : 12;
}

void paramet_frm::ValidateWholeEditor(forms::TextBox& box, std::int16_t parameter, std::int16_t focusNo,
                                      std::string& saved, bool& cancel) {
    const std::string entry = text::Trim(box.Text());
    if (entry.empty()) {
        cancel = true;
        return;
    }
    app::ParamRecord& record = PA(parameter);
    // An entry the range refuses and one the host call fails on end alike in RefuseEntry, with the
    // record unchanged. HostStore has to see record.Value before the new text replaces it.
    if (!AcceptsWholeEntry(entry, record.Range)) {
        RefuseEntry(box, saved, cancel);
    } else if (HostStore(parameter, record.Value, entry)) {
        PendingText[0] = entry;
        PendingParamNo = parameter;
        record.Value = Padded(entry);
        box.SetText(entry);
        saved = entry;
        InputErrorLock = false;
    } else {
        RefuseEntry(box, saved, cancel);
    }
    FocusEditorNo = focusNo;
}

void paramet_frm::Text8_Validate(bool& cancel) { ValidateWholeEditor(*Text8, 10, 6, SavedEditorText[0], cancel); }

void paramet_frm::Text12_Validate(bool& cancel) { ValidateWholeEditor(*Text12, 15, 10, SavedEditorText[1], cancel); }

void paramet_frm::Text9_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text9[static_cast<std::size_t>(index)];
    std::string entry = text::Trim(box.Text());
    if (entry.empty()) {
        cancel = true;
        return;
    }
    const int type = app::AmplifierType;
    const std::string pattern = TorqueLimitPattern(type);
    app::ParamRecord& own = PA(11 + index);
    const bool adjusted = conmachk(entry, FormatStoredValue(own.Value, pattern));
    box.SetText(entry);
    const std::int16_t focusNo = index == 0 ? 7 : 12;
    if (!adjusted || !AcceptsDecimalEntry(entry, own.Range)) {
        RefuseEntry(box, SavedEditorText[2], cancel);
        FocusEditorNo = focusNo;
        return;
    }
    // Both limits are stored, whichever box was validated.
    const std::string first = text::Trim(Text9[0]->Text());
    const std::string second = text::Trim(Text9[1]->Text());
    // The second limit is tried only when the first went through, and neither record changes until
    // both calls have succeeded. As HostStore skips equal texts, a limit is sent only if its text
    // differs from the stored one.
    if (!HostStore(11, PA(11).Value, first) || !HostStore(12, PA(12).Value, second)) {
        RefuseEntry(box, SavedEditorText[2], cancel);
        FocusEditorNo = focusNo;
        return;
    }
    // Two pending texts go with one parameter number: PendingText[1] belongs to parameter 12, the
    // one after PendingParamNo. They are kept as the boxes show them, while the table gets the
    // pattern's form.
    PendingText[0] = first;
    PendingText[1] = second;
    PendingParamNo = 11;
    PA(11).Value = Padded(FormatStoredValue(first, pattern));
    PA(12).Value = Padded(FormatStoredValue(second, pattern));
    const std::string shown = type == 25 ? entry : FormatStoredValue(entry, "##0.0");
    box.SetText(shown);
    SavedEditorText[2] = shown;
    InputErrorLock = false;
    FocusEditorNo = focusNo;
}

// ---- selection editors

forms::ComboBox* paramet_frm::SelectionCombo(SelectionEditor editor, int element) {
    const auto at = static_cast<std::size_t>(element);
    switch (editor) {
    case SelectionEditor::Combo2: return Combo2[at].get();
    case SelectionEditor::Combo8: return Combo8[at].get();
    case SelectionEditor::Combo9: return Combo9[at].get();
    case SelectionEditor::Combo1: return Combo1[at].get();
    case SelectionEditor::Combo7: return Combo7[at].get();
    case SelectionEditor::Combo3: return Combo3.get();
    case SelectionEditor::Combo4: return Combo4.get();
    case SelectionEditor::Combo14: return Combo14.get();
    case SelectionEditor::Combo5: return Combo5.get();
    case SelectionEditor::Combo6: return Combo6.get();
    case SelectionEditor::Combo11: return Combo11.get();
    case SelectionEditor::Check5: return nullptr;
    }
    return nullptr;
}

void paramet_frm::Selection_GotFocus(SelectionEditor editor, int) {
    const SelectionInfo info = InfoOf(editor);
    EnteringEditorNo = info.focusNo;
    if (BaseParChk()) return;
    FocusParamNo = info.paramNo;
    FocusEditorNo = info.focusNo;
}

// The cancel flag is unnamed because a selection is never refused: when HostStore fails, the
// record keeps its value and finish still clears the lock.
void paramet_frm::Selection_Validate(SelectionEditor editor, int element, bool&) {
    const SelectionInfo info = InfoOf(editor);
    forms::ComboBox* combo = SelectionCombo(editor, element);
    SelectionChoice choice;
    choice.element = element;
    if (combo) {
        choice.position = combo->ListIndex();
        choice.code = choice.position >= 0 ? combo->ItemData(choice.position) : 0;
    } else {
        choice.mark = Check5->Value();
    }
    // Both lists of Combo1 go into the one parameter 5, so encoding one of them also needs the
    // position of the other.
    if (editor == SelectionEditor::Combo1) choice.otherPosition = Combo1[element == 0 ? 1 : 0]->ListIndex();
    const int type = app::AmplifierType;
    auto finish = [&] {
        InputErrorLock = false;
        // When another editor has already been entered, FocusEditorNo is left alone, so a late
        // validation does not claim the focus for the list being left. Check5 sets its number in
        // either case.
        if (editor == SelectionEditor::Check5 || EnteringEditorNo == info.focusNo) FocusEditorNo = info.focusNo;
    };

    SelectionWrite w;
    if (editor == SelectionEditor::Combo7) {
        // Both texts first: the auto-tuning mode and the response, which a write sends together.
        SelectionChoice mode{0, Combo7[0]->ListIndex(), 0, 0, -1};
        mode.code = mode.position >= 0 ? Combo7[0]->ItemData(mode.position) : 0;
        PendingText[0] = EncodeSelection(editor, type, mode, PA(8).Value).text;
        // List position 0 stands for level 1, so position 7 gives "8".
        PendingText[1] = std::to_string(Combo7[1]->ListIndex() + 1);
        PendingParamNo = info.paramNo;
        w = element == 0 ? SelectionWrite{8, PendingText[0], 8, true} : SelectionWrite{9, PendingText[1], 9, false};
    } else {
        w = EncodeSelection(editor, type, choice, PA(info.paramNo).Value);
        if (w.parameter == 0) {  // Combo1 with nothing chosen in its second list
            finish();
            return;
        }
        PendingText[0] = w.text;
        PendingParamNo = info.paramNo;
    }
    app::ParamRecord& record = PA(w.parameter);
    forms::Control* raised = combo ? static_cast<forms::Control*>(combo) : Check5.get();
    // A list whose value cannot be shown is disabled at position 0. Skipping enabledOnly writes
    // then keeps the stored value from being replaced by the first item's.
    const bool stores = !w.enabledOnly || raised->Enabled();
    if (stores &&
        (w.hostParameter == 0 || HostStore(static_cast<std::int16_t>(w.hostParameter), record.Value, w.text))) {
        record.Value = Padded(w.text);
    }
    // Position 1 of this list switches the dependent selections off and other positions switch
    // them on, the same rule BasePDataSet applies when it shows the table.
    if (editor == SelectionEditor::Combo2 && element == 1 && type == 23)
        FTYAOP1Dsp(Combo2[1]->ListIndex() != 1 ? -1 : 0);
    finish();
}

// ---- gear and pulse-input buttons

void paramet_frm::Command3_Click() {
    // The modal Show returns when the dialog closes, so the captions below are read from the table
    // as the dialog left it.
    if (forms::Form* dialog = forms::FormInstance("EleGear_frm")) dialog->Show(forms::vbModal);
    for (int i = 0; i < 3; ++i) Label6[static_cast<std::size_t>(i + 3)]->SetCaption(text::Trim(PA(5 + i).Value));
    CommandDsp(app::IsOnline ? -1 : 0);
}

void paramet_frm::Command4_Click() {
    if (forms::Form* dialog = forms::FormInstance("Pulse_frm")) dialog->Show(forms::vbModal);
    const std::string& pa13 = PA(13).Value;
    // Example: PA13 "0012" takes row 2 of column 6 and row 1 of column 7. LastHexDigit passes over
    // the padding; the other digit is character 3, or character 2 on type 25, where the value is
    // one digit shorter.
    Label10[2]->SetCaption(ItemText(BasicItemText, 6, LastHexDigit(pa13)));
    Label10[3]->SetCaption(ItemText(BasicItemText, 7, HexDigitAt(pa13, app::AmplifierType == 25 ? 2 : 3)));
    CommandDsp(app::IsOnline ? -1 : 0);
}

void paramet_frm::GearPulse_GotFocus(std::int16_t focusNo) {
    EnteringEditorNo = focusNo;
    if (BaseParChk()) return;
    // Command1[1] stays disabled while one of the two buttons has the focus; GearPulse_LostFocus
    // enables it again, but only online.
    Command1[1]->SetEnabled(false);
    FocusEditorNo = focusNo;
}

void paramet_frm::GearPulse_LostFocus(std::int16_t focusNo) {
    if (app::IsOnline) {
        Command1[0]->SetEnabled(true);
        Command1[1]->SetEnabled(true);
    }
    InputErrorLock = false;
    FocusEditorNo = focusNo;
}

}  // namespace twr::params
