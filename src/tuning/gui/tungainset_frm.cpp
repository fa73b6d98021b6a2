/*
 * Edits the gain switching values of the shared `TuningValue` table: the two choices packed as
 * digits into item 16, the condition value and time constant (17, 18), the gains after switching
 * (12 to 15) and the vibration values (36 to 39). Loading copies the table into the controls, and
 * `ShowSelection` greys what the chosen selection does not use. In continuous-write mode each
 * accepted edit goes to the table and at once to the amplifier; otherwise edits stay in the
 * controls until OK runs `SetGainAll`. A failed write takes the tuning windows offline and leads
 * to closing the dialog.
 */
#include "tuning/gui/tungainset_frm.h"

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
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/gui/tuning_mode_windows.h"
#include "tuning/gui/tuning_windows.h"
#include "tuning/switching_texts.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

constexpr forms::VbColor kNoticeColor = forms::vbRed;
constexpr forms::VbColor kNoticeTextColor = forms::vbWhite;  // dark text on that red reads poorly
constexpr forms::VbColor kGreyed = forms::SystemColor(0);
constexpr int kTungainsetTextCount = 78;

// In this file column 1 of a row serves as the parameter number and column 4 as its group; columns
// 5 and 6 give the display texts.
const std::string& TungainsetCell(int row, int col) { return app::ParamListCell(app::TuningParamTable, row, col); }
// Returns a reference into the shared table, so assigning through it changes the value for the
// other users of `TuningValue` too.
std::string& TungainsetValue(int row) { return app::TuningValue[static_cast<std::size_t>(row)]; }
// "symbol:abbreviation" of a tuning item.
std::string TungainsetSymbolText(int row) { return TungainsetCell(row, 5) + ":" + TungainsetCell(row, 6); }

// Positions are relative to the container, or to the form when the container is null; that is why
// controls in different frames can share coordinates such as 120, 300. Index -1 is passed for a
// control that is not part of an array.
template <class C>
std::unique_ptr<C> TungainsetMake(forms::Form& w, const char* name, int index, int left, int top, int width, int height,
                                  QWidget* container) {
    auto c = std::make_unique<C>(w, name, index, container);
    c->Move(left, top, width, height);
    return c;
}

// A box enabled white, or disabled and greyed.
void SetBoxEnabled(forms::TextBox& box, bool enabled) {
    box.SetEnabled(enabled);
    box.SetBackColor(enabled ? forms::vbWhite : kGreyed);
}

// The vibration-suppression tuning mode (item 30) is manual.
bool VibrationManual() { return text::Right(TungainsetValue(30), 1) == "2"; }

// -1 and positive codes count as written; 0 and the other negative codes are failures. So 3 passes
// while 0 and -2 do not.
bool TungainsetWritten(LONG code) { return code == -1 || code > 0; }

}  // namespace

TunGainSet_frm::TunGainSet_frm() : Form("TunGainSet_frm", forms::FormKind::MdiChild) {
    // The frames have to exist first, because their widgets are the parents of the controls made
    // below.
    Frame1[0] = TungainsetMake<forms::Frame>(*this, "Frame1", 0, 120, 120, 3840, 2160, nullptr);
    Frame1[1] = TungainsetMake<forms::Frame>(*this, "Frame1", 1, 4080, 120, 4440, 1560, nullptr);
    Frame1[2] = TungainsetMake<forms::Frame>(*this, "Frame1", 2, 4080, 1800, 4440, 1080, nullptr);
    Frame1[3] = TungainsetMake<forms::Frame>(*this, "Frame1", 3, 120, 3000, 8400, 2160, nullptr);
    QWidget* selection = Frame1[0]->Widget();
    QWidget* condition = Frame1[1]->Widget();
    QWidget* timeConstant = Frame1[2]->Widget();
    QWidget* after = Frame1[3]->Widget();
    // Buttons are 360 apart: the last one starts at 300 + 4 * 360 = 1740 and ends at 2040, inside
    // the frame's height of 2160.
    for (int i = 0; i < 5; ++i) {
        auto& o = Option1[static_cast<std::size_t>(i)];
        o = TungainsetMake<forms::OptionButton>(*this, "Option1", i, 120, 300 + i * 360, 3600, 300, selection);
        o->Click = [this, i] { Option1_Click(i); };
    }
    Label7 = TungainsetMake<forms::Label>(*this, "Label7", -1, 120, 2340, 3840, 480, nullptr);
    Label7->SetWordWrap(true);
    Label1[0] = TungainsetMake<forms::Label>(*this, "Label1", 0, 120, 300, 4200, 255, condition);
    Text1[0] = TungainsetMake<forms::TextBox>(*this, "Text1", 0, 120, 630, 1200, 315, condition);
    Label2[0] = TungainsetMake<forms::Label>(*this, "Label2", 0, 1440, 660, 2880, 255, condition);
    for (int i = 0; i < 2; ++i) {
        auto& o = Option2[static_cast<std::size_t>(i)];
        o = TungainsetMake<forms::OptionButton>(*this, "Option2", i, 120 + i * 2160, 1080, 2040, 300, condition);
        o->Click = [this, i] { Option2_Click(i); };
    }
    Label1[1] = TungainsetMake<forms::Label>(*this, "Label1", 1, 120, 300, 4200, 255, timeConstant);
    Text1[1] = TungainsetMake<forms::TextBox>(*this, "Text1", 1, 120, 630, 1200, 315, timeConstant);
    Label2[1] = TungainsetMake<forms::Label>(*this, "Label2", 1, 1440, 660, 2880, 255, timeConstant);
    // Each row pairs one gain (left) with one vibration value (right). The last row starts at 330
    // + 3 * 450 = 1680. Only the first two vibration rows get a unit label.
    for (int i = 0; i < 4; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const int top = 330 + i * 450;
        Label5[k] = TungainsetMake<forms::Label>(*this, "Label5", i, 120, top + 30, 2160, 255, after);
        Text3[k] = TungainsetMake<forms::TextBox>(*this, "Text3", i, 2340, top, 1080, 315, after);
        Label6[k] = TungainsetMake<forms::Label>(*this, "Label6", i, 3480, top + 30, 720, 255, after);
        Label8[k] = TungainsetMake<forms::Label>(*this, "Label8", i, 4320, top + 30, 2160, 255, after);
        Text7[k] = TungainsetMake<forms::TextBox>(*this, "Text7", i, 6540, top, 1080, 315, after);
        if (i < 2) Label3[k] = TungainsetMake<forms::Label>(*this, "Label3", i, 7680, top + 30, 600, 255, after);
    }
    for (int i = 0; i < 2; ++i) {
        auto& box = *Text1[static_cast<std::size_t>(i)];
        box.Validate = [this, i](bool& cancel) { Text1_Validate(i, cancel); };
        // Enter does not move the focus, so Validate would not run by itself; the handler calls it
        // directly. The cancel result is dropped because there is no focus change to stop. If the
        // write failed, `WriteFailed` is already set when the focus helper receives it.
        box.KeyDown = [this, i](int& key, int) {
            if (key != forms::vbKeyReturn) return;
            bool cancel = false;
            Text1_Validate(i, cancel);
            FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
        };
        box.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
    }
    for (int md = 1; md <= 2; ++md) {
        for (int i = 0; i < 4; ++i) {
            // The reference names the control itself, which the form owns, so the handlers may
            // keep it after the loop has moved on.
            auto& box = *(md == 1 ? Text3 : Text7)[static_cast<std::size_t>(i)];
            box.Validate = [this, md, i, &box](bool& cancel) {
                if (ChkGeinTxt(md, box, i) == 1) cancel = true;
            };
            box.KeyDown = [this, md, i, &box](int& key, int) {
                if (key != forms::vbKeyReturn) return;
                ChkGeinTxt(md, box, i);
                FocusAfterFailedWrite(*this, "Command1", 1, ContinuousWrite, WriteFailed);
            };
            box.LostFocus = [this] { CloseAfterFailedWrite(*this, ContinuousWrite, WriteFailed); };
        }
    }
    Label4 = TungainsetMake<forms::Label>(*this, "Label4", -1, 120, 5310, 5640, 375, nullptr);
    for (int i = 0; i < 2; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = TungainsetMake<forms::CommandButton>(*this, "Command1", i, 5880 + i * 1380, 5310, 1260, 375, nullptr);
        b->Click = [this, i] { Command1_Click(i); };
    }
    // Cancel leaves whatever a box holds: it never waits for a correction.
    Command1[1]->SetCausesValidation(false);
    // Lets the form see keys before the focused control does; `Form_KeyDown` depends on it to
    // catch the reveal chord while a box has the focus.
    SetKeyPreview(true);
    Move(0, 0, 8760, 6300);
}

TunGainSet_frm::~TunGainSet_frm() = default;

void TunGainSet_frm::Form_Load() {
    // Setting option values during the load can raise their Click handlers. This flag lets them
    // update the display but keeps them from writing to the amplifier, so every way out of the
    // load has to clear it.
    loading_ = true;
    try {
        // A dialog loaded again on the same instance starts as at its first load.
        for (forms::Control* c : Controls()) {
            c->SetEnabled(true);
            c->SetVisible(true);
        }
        for (auto& o : Option1) o->SetValue(false);
        for (auto& o : Option2) o->SetValue(false);
        app::ApplyFormLook(*this, -1);
        FitTuningWindow(*this);
        // A failure left from an earlier showing would otherwise still be passed to the focus and
        // close helpers.
        WriteFailed = 0;
        texts.assign(kTungainsetTextCount + 1, "");
        if (app::LoadFormTexts(texts, "7701") != -1) {
            loading_ = false;
            Unload();
            return;
        }
        SetCaption(texts[1]);
        // Frame i takes text 2 + i and the symbol of item 16 + i: `Frame1[1]` shows text 3 with
        // item 17. The fourth frame covers several items and so gets a plain text.
        for (int i = 0; i < 3; ++i)
            Frame1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(2 + i)] + "(" +
                                                            TungainsetSymbolText(16 + i) + ")");
        Frame1[3]->SetCaption(texts[5]);
        for (int i = 0; i < 5; ++i)
            Option1[static_cast<std::size_t>(i)]->SetCaption(texts[static_cast<std::size_t>(7 + i)]);
        Label1[0]->SetCaption(texts[12]);
        Label1[1]->SetCaption(texts[13]);
        Option2[0]->SetCaption(texts[14]);
        Option2[1]->SetCaption(texts[15]);
        for (int i = 0; i < 4; ++i) {
            Label5[static_cast<std::size_t>(i)]->SetCaption(TungainsetSymbolText(12 + i));
            Label8[static_cast<std::size_t>(i)]->SetCaption(TungainsetSymbolText(36 + i));
        }
        Label6[1]->SetCaption(texts[29]);
        Label6[2]->SetCaption(texts[29]);
        Label2[1]->SetCaption(texts[27]);
        Command1[0]->SetCaption(app::CommonButtonTexts[1]);
        Command1[1]->SetCaption(app::CommonButtonTexts[2]);

        const std::int16_t type = app::AmplifierType;
        // Item 16 holds both choices: its last digit gives one of the five selections (0 to 4),
        // its middle digit one of the two conditions (0 or 1). Where the middle digit sits depends
        // on the amplifier type.
        const int selection = OptionOfDigit(LastDigit(TungainsetValue(16)), 4);
        const int condition = OptionOfDigit(MiddleDigit(TungainsetValue(16), type), 1);
        // A digit that matches no option cannot be used as an array index. The raised error
        // reaches the handler below, which reports it and closes the dialog.
        if (selection < 0 || condition < 0) vb::RaiseVbError(vb::VbErrInvalidCall);
        Option1[static_cast<std::size_t>(selection)]->SetValue(true);
        Option2[static_cast<std::size_t>(condition)]->SetValue(true);
        ShowSelection(selection);

        Text1[0]->SetText(TungainsetValue(17));
        Text1[1]->SetText(TungainsetValue(18));
        if (ContinuousWrite == 1) {
            Label4->SetCaption(texts[32]);
            Label4->SetBackColor(kNoticeColor);
            Label4->SetForeColor(kNoticeTextColor);
        } else {
            Label4->SetVisible(false);
        }
        std::string symbol, abbrev, name, unit, range, initial;
        // Only the first and the last gain take their unit and decimal count from the parameter
        // definition: item 12 fills `gainDecimals_[0]` and `Label6[0]`, item 15 fills
        // `gainDecimals_[1]` and `Label6[3]`. The two between them share a fixed unit text and are
        // not reformatted.
        for (int k = 0; k < 2; ++k) {
            const int row = k == 0 ? 12 : 15;
            if (params::LookupParameterDefinition(TungainsetCell(row, 4), TungainsetCell(row, 1), symbol, abbrev, name,
                                                  unit, range, initial) != -1) {
                loading_ = false;
                Unload();
                return;
            }
            // The number of decimals is taken from the definition's initial value, and
            // `ChkGeinTxt` later formats entries with it.
            gainDecimals_[static_cast<std::size_t>(k)] = static_cast<int>(vb::Val(CountDecimals(initial)));
            Label6[k == 0 ? 0 : 3]->SetCaption(text::Trim(unit));
        }
        for (int i = 0; i < 4; ++i) Text3[static_cast<std::size_t>(i)]->SetText(TungainsetValue(12 + i));
        for (int i = 0; i < 4; ++i) {
            const int row = 36 + i;
            if (params::LookupParameterDefinition(TungainsetCell(row, 4), TungainsetCell(row, 1), symbol, abbrev, name,
                                                  unit, range, initial) != -1) {
                loading_ = false;
                Unload();
                return;
            }
            vibrationDecimals_[static_cast<std::size_t>(i)] = static_cast<int>(vb::Val(CountDecimals(initial)));
            if (i < 2) Label3[static_cast<std::size_t>(i)]->SetCaption(text::Trim(unit));
        }
        for (int i = 0; i < 4; ++i) Text7[static_cast<std::size_t>(i)]->SetText(TungainsetValue(36 + i));
        // Items 38 and 39 stay hidden until the key chord in `Form_KeyDown` shows them. Their
        // boxes are filled all the same, so OK stores their texts unchanged.
        for (int i = 2; i < 4; ++i) {
            Text7[static_cast<std::size_t>(i)]->SetVisible(false);
            Label8[static_cast<std::size_t>(i)]->SetVisible(false);
        }
        loading_ = false;
    } catch (const vb::VbError& e) {
        loading_ = false;
        app::ReportRunTimeError(e);
        Unload();
    }
}

// Hides the vibration controls for amplifier types 22 and 24, and disables them for other types
// while item 30 is not manual. The disabling is needed here because `ShowSelection` leaves these
// controls untouched for a nonzero selection outside manual mode, and loading has just enabled all
// of them. This method enables nothing itself.
void TunGainSet_frm::Form_Activate() {
    const std::int16_t type = app::AmplifierType;
    const bool hide = type == 22 || type == 24;
    const bool disable = !hide && !VibrationManual();
    std::vector<forms::Control*> controls;
    for (auto& c : Text7) controls.push_back(c.get());
    for (auto& c : Label8) controls.push_back(c.get());
    for (auto& c : Label3) controls.push_back(c.get());
    for (forms::Control* c : controls) {
        if (hide) c->SetVisible(false);
        if (disable) c->SetEnabled(false);
    }
}

// Fits the dialog to selection n without touching stored values, so it can run during loading and
// before a write.
void TunGainSet_frm::ShowSelection(int n) {
    const int unit = ConditionUnitText(n);
    // The result is an index into the form's texts, with 0 meaning that the selection has no unit.
    Label2[0]->SetCaption(unit == 0 ? "" : texts[static_cast<std::size_t>(unit)]);
    Label7->SetCaption(n == 1 ? texts[31] : "");
    const GainSwitchEnables e = GainSwitchEnablesFor(n, VibrationManual());
    SetBoxEnabled(*Text1[0], e.conditionValue);
    for (auto& o : Option2) o->SetEnabled(e.conditionValue);
    SetBoxEnabled(*Text1[1], e.timeConstant);
    for (std::size_t i = 0; i < 4; ++i) {
        Label5[i]->SetEnabled(e.gains);
        Label6[i]->SetEnabled(e.gains);
        SetBoxEnabled(*Text3[i], e.gains);
    }
    // Selection 0 disables the vibration settings; another selection enables them only in the
    // manual vibration-suppression mode.
    if (n == 0 || e.vibration) {
        for (std::size_t i = 0; i < 4; ++i) {
            Label8[i]->SetEnabled(e.vibration);
            SetBoxEnabled(*Text7[i], e.vibration);
        }
        for (auto& l : Label3) l->SetEnabled(e.vibration);
    }
}

void TunGainSet_frm::Option1_Click(int index) {
    // A click that leaves the button unselected carries no choice; going on would write the digit
    // of an option that is not set.
    if (!Option1[static_cast<std::size_t>(index)]->Value()) return;
    try {
        ShowSelection(index);
        if (loading_) return;
        // Only the last digit is replaced, so the condition chosen with `Option2` survives in the
        // same item.
        WtCdp(WithLastDigit(TungainsetValue(16), index, app::AmplifierType));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void TunGainSet_frm::Option2_Click(int index) {
    if (!Option2[static_cast<std::size_t>(index)]->Value() || loading_) return;
    try {
        WtCdp(WithMiddleDigit(TungainsetValue(16), index, app::AmplifierType));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Sends a changed item 16. Outside continuous-write mode it does nothing, since `SetGainAll` later
// reads the choice from the option buttons.
void TunGainSet_frm::WtCdp(const std::string& wtdt) {
    if (ContinuousWrite == 0) return;
    try {
        // Kept before the table is overwritten; afterwards the comparison below could no longer
        // tell a real change from a repeated click on the same option.
        const std::string before = TungainsetValue(16);
        TungainsetValue(16) = wtdt;
        const std::string& group = TungainsetCell(16, 4);
        const std::string& number = TungainsetCell(16, 1);
        const LONG code = comm::WriteParameter(group, {number}, {wtdt}, 1);
        if (!TungainsetWritten(code)) {
            // Code 0 is not passed on to `CheckComResult`; any other failure code is, before the
            // windows go offline.
            if (code != 0) comm::CheckComResult(code);
            ShowTuningWindowsOffline();
            Unload();
            return;
        }
        // The notice needs both a verify result of -1 and a text that differs from the previous
        // one, so choosing the current option again writes it but shows no message.
        if (VerifyWrittenParam(group, number, wtdt) == -1 && wtdt != before)
            app::ShowMessage("0090", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Writes one item and reads it back. It runs inside a box's Validate or KeyDown handler and does
// not unload the form on failure; it sets `WriteFailed`, which the box's LostFocus handler hands
// to `CloseAfterFailedWrite`.
void TunGainSet_frm::WriteItem(int item, const std::string& text) {
    const std::string& group = TungainsetCell(item, 4);
    const std::string& number = TungainsetCell(item, 1);
    const LONG code = comm::WriteParameter(group, {number}, {text}, 1);
    if (TungainsetWritten(code)) {
        VerifyWrittenParam(group, number, text);
        return;
    }
    if (code != 0) comm::CheckComResult(code);
    ShowTuningWindowsOffline();
    WriteFailed = -1;
}

void TunGainSet_frm::Text1_Validate(int index, bool& cancel) {
    // While another window is active the entry is neither checked nor written, and the focus is
    // not pulled back to this dialog.
    if (forms::ActiveForm() != this) return;
    try {
        auto& box = *Text1[static_cast<std::size_t>(index)];
        // Box 0 belongs to item 17 and box 1 to item 18.
        const int item = 17 + index;
        const std::string text = box.Text();
        if (!CheckTuningEntry(static_cast<std::int16_t>(item), text)) {
            box.SetSelStart(0);
            box.SetSelLength(static_cast<int>(text::Len(text)));
            box.SetFocus();
            cancel = true;
            return;
        }
        // The check applies in both modes, but without continuous write an accepted text just
        // stays in its box until OK.
        if (ContinuousWrite == 0) return;
        TungainsetValue(item) = text;
        WriteItem(item, text);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Checks and, in continuous-write mode, stores and writes one gain (md 1, items 12 to 15) or
// vibration value (md 2, items 36 to 39); md 2 with idx 1 is item 37. Returns 1 only for a refused
// entry, which the Validate handler turns into a cancel. A failed write still returns 0 and is
// signalled through `WriteFailed`.
std::int16_t TunGainSet_frm::ChkGeinTxt(int md, forms::TextBox& TrgCnt, int idx) {
    if (forms::ActiveForm() != this || idx < 0 || idx > 3) return 0;
    try {
        const int item = (md == 1 ? 12 : 36) + idx;
        const std::string text = TrgCnt.Text();
        if (!CheckTuningEntry(static_cast<std::int16_t>(item), text)) {
            TrgCnt.SetSelStart(0);
            TrgCnt.SetSelLength(static_cast<int>(text::Len(text)));
            TrgCnt.SetFocus();
            return 1;
        }
        // The values with decimals are shown with the definition's count of them.
        if (md == 1 && (idx == 0 || idx == 3))
            TrgCnt.SetText(WithDecimals(text, gainDecimals_[idx == 0 ? 0 : 1]));
        else if (md == 2)
            TrgCnt.SetText(WithDecimals(text, vibrationDecimals_[static_cast<std::size_t>(idx)]));
        if (ContinuousWrite == 0) return 0;
        if (md == 1)
            SetGain2b(idx);
        else
            SetVrfnb(idx);
        // The setter above has just read the box again, so what is written is the text after
        // formatting and not the one first typed. Formatting therefore has to come before the
        // setter.
        WriteItem(item, TungainsetValue(item));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
    return 0;
}

void TunGainSet_frm::SetGain2b(int idx) {
    if (idx < 0 || idx > 3) return;
    TungainsetValue(12 + idx) = Text3[static_cast<std::size_t>(idx)]->Text();
}

void TunGainSet_frm::SetVrfnb(int idx) {
    if (idx < 0 || idx > 3) return;
    TungainsetValue(36 + idx) = Text7[static_cast<std::size_t>(idx)]->Text();
}

// Takes all controls into the table at OK, in either mode, and sends nothing itself. It reads the
// boxes as they stand; the entry checks belong to their Validate handlers.
void TunGainSet_frm::SetGainAll() {
    const std::int16_t type = app::AmplifierType;
    const std::string before = TungainsetValue(16);
    std::string text = before;
    // Both digits are replaced one after the other in the same text, so the second step keeps the
    // result of the first. A group with no button set leaves its digit as it was.
    for (int n = 0; n < 5; ++n)
        if (Option1[static_cast<std::size_t>(n)]->Value()) text = WithLastDigit(text, n, type);
    for (int m = 0; m < 2; ++m)
        if (Option2[static_cast<std::size_t>(m)]->Value()) text = WithMiddleDigit(text, m, type);
    TungainsetValue(16) = text;
    // Only a change of item 16 raises the notice; new gains, times or vibration values do not.
    if (text != before) PendingChangeNotice = true;
    TungainsetValue(17) = Text1[0]->Text();
    TungainsetValue(18) = Text1[1]->Text();
    for (int i = 0; i < 4; ++i) {
        SetGain2b(i);
        SetVrfnb(i);
    }
}

// Cancel merely skips `SetGainAll`. Values already written in continuous-write mode stay in the
// table and the amplifier.
void TunGainSet_frm::Command1_Click(int index) {
    if (index == 0) SetGainAll();
    Unload();
}

void TunGainSet_frm::Form_KeyDown(int& keyCode, int shift) {
    const std::int16_t type = app::AmplifierType;
    // Types 22 and 24 are left out because `Form_Activate` hides the whole vibration group for
    // them.
    if (!IsTuningRevealChord(keyCode, shift) || type == 22 || type == 24) return;
    for (int i = 2; i < 4; ++i) {
        // Changes visibility only: the boxes for items 38 and 39 keep the enabled state they had,
        // and they stay visible until the dialog is loaded again.
        Label8[static_cast<std::size_t>(i)]->SetVisible(true);
        Text7[static_cast<std::size_t>(i)]->SetVisible(true);
    }
}

}  // namespace twr::tuning
