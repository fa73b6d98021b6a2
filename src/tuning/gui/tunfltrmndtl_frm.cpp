/*
 * Lets the user choose the low-pass value, the two filter switches and the coded notch, and turns
 * the choices back into the texts of items 11, 28 and 31. Form_Load fills the lists, selects the
 * rows that the stored texts name and sets loaded_ last, because a selection made while loading
 * must not reach the amplifier. Later edits go through WtNhf or Text1_Validate to WriteItem in
 * continuous-write mode, while OK composes the three texts in SetNhf. The stored texts live in the
 * shared app::TuningValue and are changed in place; WriteFailed carries a failed write to the
 * focus handlers.
 */
#include "tuning/gui/tunfltrmndtl_frm.h"

#include <QMdiArea>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "tuning/confirm_write.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

// Texts are numbered from 1, so the vector gets one slot more than this (14) and slot 0 is not
// used.
constexpr int kTunfltrmndtlTextCount = 13;
// These rows index both the parameter table and app::TuningValue. Item 28 holds both switches and
// item 31 both notch parts, so changing one part must keep the other digits of the text.
constexpr int kValueItem = 11, kSwitchItem = 28, kNotchItem = 31;
constexpr forms::VbColor kTunfltrmndtlLineGrey = 0xC0C0C0;

// Column 4 is the group and column 1 the number handed to WriteParameter; columns 5 and 6 form the
// pair shown in captions.
const std::string& TunfltrmndtlCell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
// Returns a reference into the shared table, so an assignment changes what the other users of the
// table see. The row is not checked here.
std::string& TunfltrmndtlValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
std::string TunfltrmndtlPair(int row) { return TunfltrmndtlCell(row, 5) + ":" + TunfltrmndtlCell(row, 6); }
// Both -1 and a positive code mean written. Zero is a failure with nothing to report, and a code
// such as -2 is a failure that WriteItem passes to CheckComResult.
bool TunfltrmndtlWritten(LONG code) { return code == -1 || code > 0; }
// While the analyzer is active, edits are held back even in continuous-write mode, because SetNhf
// then writes all three items together after one confirmation.
bool TunfltrmndtlEditsWritten() { return ContinuousWrite == 1 && !AnalyzerActive; }

template <class C>
std::unique_ptr<C> TunfltrmndtlMake(forms::Form& w, const char* name, int index, int left, int top, int width,
                                    int height) {
    // The index tells apart the members of a control array; -1 marks a control that stands alone.
    // The caller owns the control, which refers to the form and so must not outlive it.
    auto c = std::make_unique<C>(w, name, index);
    c->Move(left, top, width, height);
    return c;
}

// The row whose code is `code`; -1 for none.
int TunfltrmndtlRowOfCode(const FilterChoiceTable& table, const std::string& code) {
    // Codes are compared as text, so "1" and "01" differ, and the first matching row wins.
    for (std::size_t r = 0; r < table.size(); ++r)
        if (table[r][0] == code) return static_cast<int>(r);
    return -1;
}

constexpr int kTunfltrmndtlFormWidth = 6960, kTunfltrmndtlButtonWidth = 1260;

}  // namespace

TunFltrMnDtl_frm::TunFltrMnDtl_frm() : Form("TunFltrMnDtl_frm", forms::FormKind::MdiChild) {
    // The low-pass section.
    Label4[0] = TunfltrmndtlMake<forms::Label>(*this, "Label4", 0, 120, 120, 6600, 255);
    Picture1[1] = TunfltrmndtlMake<forms::PictureBox>(*this, "Picture1", 1, 120, 420, 600, 600);
    Combo1[0] = TunfltrmndtlMake<forms::ComboBox>(*this, "Combo1", 0, 840, 420, 1560, 315);
    Label1[0] = TunfltrmndtlMake<forms::Label>(*this, "Label1", 0, 2520, 450, 1800, 255);
    Text1 = TunfltrmndtlMake<forms::TextBox>(*this, "Text1", -1, 4380, 420, 1080, 315);
    Label2[0] = TunfltrmndtlMake<forms::Label>(*this, "Label2", 0, 5520, 450, 1200, 255);
    Line1[0] = std::make_unique<forms::LineShape>(*this, "Line1", 0);
    Line1[0]->SetPoints(120, 1140, kTunfltrmndtlFormWidth - 240, 1140);
    // The notch section, shown after the chord.
    Label4[1] = TunfltrmndtlMake<forms::Label>(*this, "Label4", 1, 120, 1260, 6600, 255);
    Picture1[0] = TunfltrmndtlMake<forms::PictureBox>(*this, "Picture1", 0, 120, 1560, 600, 600);
    Combo1[1] = TunfltrmndtlMake<forms::ComboBox>(*this, "Combo1", 1, 840, 1560, 1560, 315);
    // Label1 and Label2 count the low-pass row as 0, so the notch rows are 1 and 2 there but 0 and
    // 1 in Combo2. For i = 2 the row sits at 1980 and pairs Label1[2] with Combo2[1], the depth.
    for (int i = 1; i <= 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 1560 + (i - 1) * 420;
        Label1[k] = TunfltrmndtlMake<forms::Label>(*this, "Label1", i, 2520, top + 30, 1800, 255);
        Combo2[k - 1] = TunfltrmndtlMake<forms::ComboBox>(*this, "Combo2", i - 1, 4380, top, 1320, 315);
        Label2[k] = TunfltrmndtlMake<forms::Label>(*this, "Label2", i, 5760, top + 30, 960, 255);
    }
    Line1[1] = std::make_unique<forms::LineShape>(*this, "Line1", 1);
    Line1[1]->SetPoints(120, 2460, kTunfltrmndtlFormWidth - 240, 2460);
    Label3 = TunfltrmndtlMake<forms::Label>(*this, "Label3", -1, 120, 2580, 6600, 255);
    Label5 = TunfltrmndtlMake<forms::Label>(*this, "Label5", -1, 120, 2940, 6600, 375);
    for (int i = 0; i < 2; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // The write comes first, so that the focus helper sees the WriteFailed it may just have
        // set.
        Combo1[k]->Click = [this, i] {
            WtNhf(1, i);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        Combo2[k]->Click = [this, i] {
            WtNhf(2, i);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        Combo1[k]->LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
        Combo2[k]->LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
        auto& b = Command1[k];
        // Places the buttons from the right edge: with 6720 as the limit, button 0 starts at 4080
        // and ends at 5340, and button 1 starts after a gap of 120 at 5460.
        b = TunfltrmndtlMake<forms::CommandButton>(
            *this, "Command1", i, kTunfltrmndtlFormWidth - 240 - (2 - i) * kTunfltrmndtlButtonWidth - (1 - i) * 120,
            3480, kTunfltrmndtlButtonWidth, 375);
        b->Click = [this, i] { Command1_Click(i); };
    }
    Text1->Validate = [this](bool& cancel) { Text1_Validate(cancel); };
    Text1->KeyDown = [this](int& key, int) {
        // Enter runs the same check and write as leaving the box. The local cancel is dropped
        // because Text1_Validate itself puts the focus back on a refused text.
        if (key != forms::vbKeyReturn) return;
        bool cancel = false;
        Text1_Validate(cancel);
        FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
    };
    Text1->LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
    // Close leaves whatever the box holds: it never waits for a correction.
    Command1[1]->SetCausesValidation(false);
    // Lets Form_KeyDown see the chord whichever control has the focus.
    SetKeyPreview(true);
    Move(0, 0, kTunfltrmndtlFormWidth, 4500);
}

TunFltrMnDtl_frm::~TunFltrMnDtl_frm() = default;

void TunFltrMnDtl_frm::Form_Load() {
    // Cleared before the lists are touched: WtNhf writes nothing until it is set again.
    loaded_ = false;
    WriteFailed = 0;
    try {
        // Every showing loads the one instance afresh.
        for (forms::Control* c : Controls()) {
            c->SetEnabled(true);
            c->SetVisible(true);
        }
        for (auto& c : Combo1) c->Clear();
        for (auto& c : Combo2) c->Clear();
        DepthTable.clear();
        FrequencyTable.clear();
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        if (const QMdiArea* area = forms::MdiArea()) SetLeft((forms::PixelsToTwips(area->width()) - Width()) / 2);
        texts.assign(kTunfltrmndtlTextCount + 1, "");
        // Without its texts the dialog cannot be labelled, so it closes instead of showing empty
        // captions.
        if (app::LoadFormTexts(texts, "C001") != -1) {
            Unload();
            return;
        }
        SetCaption(texts[1]);
        Label4[0]->SetCaption(texts[2] + "(" + TunfltrmndtlPair(kValueItem) + "," + TunfltrmndtlPair(kSwitchItem) +
                              ")");
        Label4[1]->SetCaption(texts[3] + "(" + TunfltrmndtlPair(kNotchItem) + "," + TunfltrmndtlPair(kSwitchItem) +
                              ")");
        for (int i = 0; i < 3; ++i) {
            Label1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(4 + i)]);
            Label2[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(7 + i)]);
        }
        Label3->SetCaption(texts[10]);
        if (TunfltrmndtlEditsWritten()) {
            Label5->SetCaption(texts[13]);
            Label5->SetBackColor(forms::vbRed);
            Label5->SetForeColor(forms::vbWhite);  // dark text on that red reads poorly
        } else {
            Label5->SetVisible(false);
        }
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);

        const std::int16_t type = app::AmplifierType;
        // The reader refuses a file whose codes are not their positions: a list position is
        // written to the amplifier as the code.
        LoadFilterChoiceTable(FilterChoiceKind::Depth, type, DepthTable);
        // Each added row is selected in turn, which leaves the last one selected; the stored
        // choice replaces it further down.
        for (std::size_t r = 0; r < DepthTable.size(); ++r) {
            Combo2[1]->AddItem(DepthTable[r][1]);
            Combo2[1]->SetListIndex(static_cast<int>(r));
        }
        LoadFilterChoiceTable(FilterChoiceKind::Frequency, type, FrequencyTable);
        for (std::size_t r = 0; r < FrequencyTable.size(); ++r) {
            Combo2[0]->AddItem(FrequencyTable[r][1]);
            Combo2[0]->SetListIndex(static_cast<int>(r));
        }
        // Text 11 lands at position 0 and text 12 at position 1. WtNhf takes position 0 as off, so
        // this order must not change.
        for (auto& c : Combo1) {
            for (int t = 11; t <= 12; ++t) {
                c->AddItem(texts[static_cast<std::size_t>(t)]);
                c->SetListIndex(c->ListCount() - 1);
            }
        }
        // Item 28 keeps the low-pass switch in its middle digit and the notch switch in its last.
        // Digits 1 and 0, for example, select the second choice above and the first choice below.
        const int lowPassSwitch = OptionOfDigit(MiddleDigit(TunfltrmndtlValue(kSwitchItem), type), 1);
        const int notchSwitch = OptionOfDigit(LastDigit(TunfltrmndtlValue(kSwitchItem)), 1);
        // A digit that matches no choice ends the load through the handler below, so OK can never
        // replace an unknown setting with a guessed one.
        if (lowPassSwitch < 0 || notchSwitch < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
        Combo1[0]->SetListIndex(lowPassSwitch);
        Combo1[1]->SetListIndex(notchSwitch);
        // The stored code is looked up in the table, and a code without a row ends the load in the
        // same way as an unknown switch digit.
        const int frequency =
            TunfltrmndtlRowOfCode(FrequencyTable, NotchFrequencyCode(TunfltrmndtlValue(kNotchItem), type));
        const int depth = TunfltrmndtlRowOfCode(DepthTable, NotchDepthCode(TunfltrmndtlValue(kNotchItem), type));
        if (frequency < 0 || depth < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
        Combo2[0]->SetListIndex(frequency);
        Combo2[1]->SetListIndex(depth);
        Text1->SetText(TunfltrmndtlValue(kValueItem));
        // Hidden only after the rows are selected; the hidden lists keep their rows, and SetNhf
        // composes from them whether or not the section was shown.
        ShowSection(false);
        loaded_ = true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        Unload();
    }
}

// Changes visibility and line colour only. Whether the notch lists are enabled is decided
// separately by their switch in WtNhf.
void TunFltrMnDtl_frm::ShowSection(bool shown) {
    for (forms::Control* c : std::initializer_list<forms::Control*>{Combo1[1].get(), Label4[1].get(), Picture1[0].get(),
                                                                    Combo2[0].get(), Combo2[1].get(), Label1[1].get(),
                                                                    Label1[2].get(), Label2[1].get(), Label2[2].get()})
        c->SetVisible(shown);
    for (auto& l : Line1) l->SetBorderColor(shown ? forms::vbBlack : kTunfltrmndtlLineGrey);
}

// Nothing here hides the section again; it stays shown until the next load.
void TunFltrMnDtl_frm::Form_KeyDown(int& keyCode, int shift) {
    if (IsTuningRevealChord(keyCode, shift)) ShowSection(true);
}

// The shared table takes the text before the write, so it holds the new text even when the write
// fails. A successful write is read back by VerifyWrittenParam.
void TunFltrMnDtl_frm::WriteItem(int item, const std::string& text) {
    TunfltrmndtlValue(item) = text;
    const std::string& group = TunfltrmndtlCell(item, 4);
    const std::string& number = TunfltrmndtlCell(item, 1);
    const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
    if (TunfltrmndtlWritten(code)) {
        VerifyWrittenParam(group, number, text);
        return;
    }
    if (code != 0) comm::CheckComResult(code);
    // Reached for code 0 as well, which has no error of its own to report but still counts as a
    // lost connection.
    ShowTuningWindowsOffline();
    WriteFailed = -1;
}

void TunFltrMnDtl_frm::WtNhf(int combo, int index) {
    if (index < 0 || index > 1) return;
    try {
        const auto k = static_cast<std::size_t>(index);
        const int position = (combo == 1 ? Combo1 : Combo2)[k]->ListIndex();
        if (combo == 1) {
            // An empty list (-1) also counts as on here, but the position test below keeps it from
            // being written.
            const bool on = position != 0;
            const std::vector<forms::Control*> governed =
                index == 0 ? std::vector<forms::Control*>{Text1.get(), Label1[0].get(), Label2[0].get()}
                           : std::vector<forms::Control*>{Combo2[0].get(), Combo2[1].get(), Label1[1].get(),
                                                          Label1[2].get(), Label2[1].get(), Label2[2].get()};
            for (forms::Control* c : governed) c->SetEnabled(on);
        }
        // The enabling above has to run while loading too, so this test stands after it and stops
        // only the write.
        if (!loaded_ || ContinuousWrite == 0 || AnalyzerActive || position < 0) return;
        const std::int16_t type = app::AmplifierType;
        // The list position is passed on as the code. Choosing row 3 of the depth list, for
        // instance, calls WithNotchDepth with 3 and leaves the frequency part of item 31 as
        // stored.
        if (combo == 1)
            WriteItem(kSwitchItem, WithFilterSwitch(TunfltrmndtlValue(kSwitchItem), index == 1, position, type));
        else if (index == 0)
            WriteItem(kNotchItem, WithNotchFrequency(TunfltrmndtlValue(kNotchItem), position, type));
        else
            WriteItem(kNotchItem, WithNotchDepth(TunfltrmndtlValue(kNotchItem), position, type));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

bool TunFltrMnDtl_frm::SetNhf() {
    const std::int16_t type = app::AmplifierType;
    // The second call must start from the result of the first: both switches share one text, and
    // starting again from the stored text would lose the low-pass change. The notch text is built
    // in the same way.
    std::string switches = WithFilterSwitch(TunfltrmndtlValue(kSwitchItem), false, Combo1[0]->ListIndex(), type);
    switches = WithFilterSwitch(switches, true, Combo1[1]->ListIndex(), type);
    std::string notch = WithNotchDepth(TunfltrmndtlValue(kNotchItem), Combo2[1]->ListIndex(), type);
    notch = WithNotchFrequency(notch, Combo2[0]->ListIndex(), type);
    // Kept before any write: a cancelled confirmation keeps them.
    TunfltrmndtlValue(kSwitchItem) = switches;
    TunfltrmndtlValue(kNotchItem) = notch;
    TunfltrmndtlValue(kValueItem) = Text1->Text();
    if (!AnalyzerActive) return true;
    // All three items go out under the group of item 31, so they must belong to one group. A false
    // result keeps the dialog open.
    return ConfirmWriteParams(
        TunfltrmndtlCell(kNotchItem, 4),
        {TunfltrmndtlCell(kNotchItem, 1), TunfltrmndtlCell(kValueItem, 1), TunfltrmndtlCell(kSwitchItem, 1)},
        {notch, TunfltrmndtlValue(kValueItem), switches});
}

void TunFltrMnDtl_frm::Text1_Validate(bool& cancel) {
    // With another window in front, the text is neither checked nor written, and the focus is not
    // pulled back.
    if (forms::ActiveForm() != this) return;
    try {
        const std::string text = Text1->Text();
        if (!CheckTuningEntry(kValueItem, text)) {
            // Selects the whole refused text so that typing replaces it; cancel keeps the focus in
            // the box.
            Text1->SetSelStart(0);
            Text1->SetSelLength(static_cast<int>(text::Len(text)));
            Text1->SetFocus();
            cancel = true;
            return;
        }
        if (TunfltrmndtlEditsWritten()) WriteItem(kValueItem, text);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunFltrMnDtl_frm::Command1_Click(int index) {
    try {
        if (index == 0 && !SetNhf()) return;
    } catch (const vb::VbError& e) {
        // After an error the dialog still closes; only a cancelled confirmation leaves it open.
        app::ReportRunTimeError(e);
    }
    Unload();
}

}  // namespace twr::tuning
