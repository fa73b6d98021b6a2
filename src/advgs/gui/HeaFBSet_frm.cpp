/*
 * Builds the modal editor for the inertia ratio, notch, vibration suppression and low-pass
 * settings, and the small window with the values under the chart cursor. At load the editor copies
 * HeaEditData to WorkCopy and fills its controls from it; after that, list clicks change the mode
 * fields of WorkCopy and the text boxes go through ApplyBox. OK rebuilds the parameter rows of
 * WorkCopy from the controls, stores the copy in HeaEditData and has the wizard take it over,
 * while Cancel just closes. The cursor window is fed from outside through UpData and reaches back
 * to the wizard's charts when it closes.
 */
#include "advgs/gui/HeaFBSet_frm.h"

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/records/value_ranges.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace hea_fbset {

using forms::ComboBox;
using forms::CommandButton;
using forms::Frame;
using forms::Label;
using forms::TextBox;

constexpr int kFbSetEnterKey = 13;
constexpr int kFbSetWidth = 7200;
constexpr int kFbSetHeight = 6960;
constexpr int kFbSetFrameWidth = 6840;

// Null when the wizard is not loaded; Command1_Click then closes the dialog without handing
// anything over.
DivoDevUDE_frm* FbSetWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

// Keeps the front digits of a parameter word that an edit must not change: three characters of
// "0120" give "012". A word shorter than n comes back whole.
std::string LeadingChars(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }
std::string Right1(const std::string& s) { return s.empty() ? std::string() : s.substr(s.size() - 1); }
// Digit k (from 1) of a parameter word; empty past its end.
std::string WordDigit(const std::string& s, std::size_t k) {
    // k counts from 1 and must not be 0, because k - 1 is the start of the substring. Digit 2 of
    // "0130" is "1", and digit 5 of it is empty.
    return k <= s.size() ? s.substr(k - 1, 1) : std::string();
}

// A list index from a stored digit; a digit beyond the list raises the invalid-value error.
void SelectFromDigit(ComboBox& list, const std::string& digit) {
    // The accepted digits run from 0 to ListCount - 1, so the four-entry width and depth lists
    // take 0 to 3 and a stored 4 throws. The list must be filled before this is called.
    const int index = vb::CInt(digit);
    if (index < 0 || index >= list.ListCount()) throw vb::VbError(vb::VbErrInvalidPropertyValue);
    list.SetListIndex(index);
}

// Same range rule as SelectFromDigit for a mode that the record holds as a number. The error ends
// LoadSettings, and Form_Load shows it.
void SelectModeIndex(ComboBox& list, std::int32_t mode) {
    if (mode < 0 || mode >= list.ListCount()) throw vb::VbError(vb::VbErrInvalidPropertyValue);
    list.SetListIndex(mode);
}

// Lets ApplyTextBoxParam read and rewrite a form's text box through the TextBoxView interface. It
// holds only a reference, so it must not outlive the box; ApplyBox creates one for the length of a
// single call.
class FbSetBoxView final : public TextBoxView {
public:
    explicit FbSetBoxView(TextBox& box) : box_(box) {}
    std::string Text() const override { return box_.Text(); }
    void SetText(const std::string& text) override { box_.SetText(text); }

private:
    TextBox& box_;
};

// Reads a row, changes its Value, writes every row of that abbreviation.
template <typename F>
void ChangeFbSetRow(HeaData& record, const char* abbrev, F change) {
    // The change function receives the old value, so an edit of one digit can keep the digits
    // around it. Edits of a whole value ignore that argument.
    HeaParamRow row;
    GetHeaParam(row, record, abbrev);
    row.Value = change(row.Value);
    SetHeaParam(row, record, abbrev);
}

// A list without a selection has index -1, which is written as digit 0. One character comes out as
// long as the list has ten entries or fewer, which holds for the lists here.
std::string ListIndexDigit(const ComboBox& list) { return std::to_string(std::max(list.ListIndex(), 0)); }

}  // namespace hea_fbset

using namespace hea_fbset;

// Places the controls and connects their events; captions, list entries and values come later in
// LoadSettings. Positions inside a frame are relative to that frame, since each control is created
// in the frame's container.
HeaFBSet_frm::HeaFBSet_frm() : Form("HeaFBSet_frm", forms::FormKind::Dialog) {
    const int frameTop[4] = {120, 1140, 3540, 4920};
    const int frameHeight[4] = {900, 2280, 1260, 900};
    for (int f = 0; f < 4; ++f) {
        Frame1[static_cast<std::size_t>(f)] = std::make_unique<Frame>(*this, "Frame1", f);
        Frame1[static_cast<std::size_t>(f)]->Move(120, frameTop[f], kFbSetFrameWidth, frameHeight[f]);
    }
    // Inside this class the name Label means the member array, so the control type has to be
    // written forms::Label.
    auto label = [&](int k, int frame, int left, int top, int width) {
        Label[static_cast<std::size_t>(k)] =
            std::make_unique<forms::Label>(*this, "Label", k, Frame1[static_cast<std::size_t>(frame)]->Container());
        Label[static_cast<std::size_t>(k)]->Move(left, top, width, 240);
    };
    auto combo = [&](std::unique_ptr<ComboBox>& c, const char* name, int index, int frame, int left, int top,
                     int width) {
        c = std::make_unique<ComboBox>(*this, name, index, Frame1[static_cast<std::size_t>(frame)]->Container());
        c->Move(left, top, width, 315);
    };
    auto box = [&](std::unique_ptr<TextBox>& b, const char* name, int index, int frame, int left, int top) {
        b = std::make_unique<TextBox>(*this, name, index, Frame1[static_cast<std::size_t>(frame)]->Container());
        b->Move(left, top, 900, 300);
        b->SetAlignment(1);
    };
    // GD2.
    label(0, 0, 120, 150, 4200);
    combo(ComboGD2, "ComboGD2", -1, 0, 120, 480, 2400);
    label(5, 0, 2640, 510, 1200);
    box(TextGD2, "TextGD2", -1, 0, 3900, 480);
    label(15, 0, 4860, 510, 900);
    // Notch filters 1 and 2.
    for (int j = 0; j < 2; ++j) {
        const auto i = static_cast<std::size_t>(j);
        // The second notch filter repeats the layout of the first 1080 lower: its mode list stands
        // at 1560 where the first one's stands at 480.
        const int top = j * 1080;
        label(j == 0 ? 1 : 2, 1, 120, top + 150, 4200);
        combo(ComboNH[i], "ComboNH", j, 1, 120, top + 480, 2400);
        label(j == 0 ? 6 : 9, 1, 2640, top + 510, 1200);
        box(TextNHFrq[i], "TextNHFrq", j, 1, 3900, top + 480);
        label(j == 0 ? 16 : 17, 1, 4860, top + 510, 600);
        label(j == 0 ? 8 : 11, 1, 120, top + 870, 900);
        combo(ComboNHWidth[i], "ComboNHWidth", j, 1, 1080, top + 840, 1440);
        label(j == 0 ? 7 : 10, 1, 2640, top + 870, 1200);
        combo(ComboNHDeep[i], "ComboNHDeep", j, 1, 3900, top + 840, 1440);
        label(j == 0 ? 18 : 19, 1, 5400, top + 870, 600);
    }
    // Vibration suppression.
    label(3, 2, 120, 150, 4200);
    combo(ComboVRFT, "ComboVRFT", -1, 2, 120, 480, 2400);
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        label(12 + k, 2, 2640, 510 + k * 360, 1200);
        box(TextVRF[i], "TextVRF", k, 2, 3900, 480 + k * 360);
        label(20 + k, 2, 4860, 510 + k * 360, 600);
    }
    // Low-pass filter.
    label(4, 3, 120, 150, 4200);
    combo(ComboVFBF, "ComboVFBF", -1, 3, 120, 480, 2400);
    label(14, 3, 2640, 510, 1200);
    box(TextLPF, "TextLPF", -1, 3, 3900, 480);
    label(22, 3, 4860, 510, 900);
    for (int k = 0; k < 2; ++k) {
        Command1[static_cast<std::size_t>(k)] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[static_cast<std::size_t>(k)]->Move(4440 + k * 1320, 6000, 1200, 375);
        Command1[static_cast<std::size_t>(k)]->Click = [this, k] { Command1_Click(k); };
    }

    // Picking an entry replaces the box's text with the formatted estimate, and entry 0 also locks
    // the box. LoadSettings therefore selects the entry first and puts the stored row value in
    // afterwards.
    ComboGD2->Click = [this] {
        TextGD2->SetText(EstimateText);
        TextGD2->SetEnabled(ComboGD2->ListIndex() != 0);
        WorkCopy.InertiaMode = ComboGD2->ListIndex();
    };
    for (int j = 0; j < 2; ++j) {
        ComboNH[static_cast<std::size_t>(j)]->Click = [this, j] {
            // While LoadSettings fills the lists nothing may be written back to WorkCopy. For the
            // same reason LoadSettings has to set the enabled state of these controls itself.
            if (!Loaded) return;
            const auto i = static_cast<std::size_t>(j);
            const int index = ComboNH[i]->ListIndex();
            for (forms::Control* c :
                 {static_cast<forms::Control*>(TextNHFrq[i].get()), static_cast<forms::Control*>(ComboNHDeep[i].get()),
                  static_cast<forms::Control*>(ComboNHWidth[i].get())})
                c->SetEnabled(index == 2);
            (j == 0 ? WorkCopy.Notch1Mode : WorkCopy.Notch2Mode) = index;
        };
    }
    ComboVRFT->Click = [this] {
        const int index = ComboVRFT->ListIndex();
        // Entry 2 is the only one that opens the two frequency boxes. No Loaded check is needed
        // here: during loading the index written back is the mode that was just selected.
        TextVRF[0]->SetEnabled(index == 2);
        TextVRF[1]->SetEnabled(index == 2);
        WorkCopy.VibSupMode = index;
    };
    ComboVFBF->Click = [this] {
        const int index = ComboVFBF->ListIndex();
        // This list has two entries, so the box opens at index 1 and not at 2 as with the
        // three-entry lists.
        TextLPF->SetEnabled(index == 1);
        WorkCopy.LowPassMode = index;
    };
    // The abbreviation ties each box to the parameter row that ApplyBox changes; a wrong one would
    // send the text to another parameter.
    BoxEvents(*TextGD2, "GD2");
    BoxEvents(*TextLPF, "LPF");
    BoxEvents(*TextNHFrq[0], "NH1");
    BoxEvents(*TextNHFrq[1], "NH2");
    BoxEvents(*TextVRF[0], "VRF1");
    BoxEvents(*TextVRF[1], "VRF2");
    Move(0, 0, kFbSetWidth, kFbSetHeight);
}

HeaFBSet_frm::~HeaFBSet_frm() = default;

// Entering a box selects its whole text, so typing replaces the old value. Enter and leaving the
// box both apply the text, so one edit can be applied twice: once on Enter and again when the
// focus moves on.
void HeaFBSet_frm::BoxEvents(TextBox& box, const char* abbrev) {
    box.GotFocus = [&box] {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
    };
    box.KeyDown = [this, &box, abbrev](int& keyCode, int) {
        if (keyCode == kFbSetEnterKey) ApplyBox(box, abbrev);
    };
    box.LostFocus = [this, &box, abbrev] { ApplyBox(box, abbrev); };
}

// The edit goes to WorkCopy, so Cancel drops it together with the copy.
void HeaFBSet_frm::ApplyBox(TextBox& box, const char* abbrev) {
    FbSetBoxView view(box);
    ApplyTextBoxParam(WorkCopy, abbrev, view);
}

// Loaded stays false until the controls are filled, which keeps the notch list clicks quiet. A
// VbError during filling is shown and the dialog stays open with the controls set so far; Loaded
// becomes true in that case too.
void HeaFBSet_frm::Form_Load() {
    Loaded = false;
    app::ApplyFormLook(*this, 0);
    Texts.assign(101, std::string());
    // The text loader answers -1 on success. With any other answer the dialog closes before a
    // caption or value is set.
    if (app::LoadFormTexts(Texts, "EE01") != -1) {
        Unload();
        return;
    }
    try {
        LoadSettings();
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
    }
    Loaded = true;
}

void HeaFBSet_frm::LoadSettings() {
    const auto& t = Texts;
    SetCaption(t[1]);
    // Entry k is the number of the text for label k, and texts may repeat: labels 6, 9 and 14 all
    // show text 6. The order must match the label numbers given out in the constructor.
    const int labelText[23] = {2, 5, 9, 12, 15, 3, 6, 8, 7, 6, 8, 7, 13, 14, 6, 4, 10, 10, 11, 11, 10, 10, 16};
    for (int k = 0; k < 23; ++k)
        Label[static_cast<std::size_t>(k)]->SetCaption(t[static_cast<std::size_t>(labelText[k])]);
    Command1[0]->SetCaption(t[17]);
    Command1[1]->SetCaption(t[18]);
    // Emptied before the inertia list is set, so an estimate from an earlier load cannot reach the
    // box through the list's Click.
    EstimateText.clear();
    WorkCopy = HeaEditData;
    auto fill = [&](ComboBox& list, std::initializer_list<int> items) {
        list.Clear();
        for (int n : items) list.AddItem(t[static_cast<std::size_t>(n)]);
    };
    // 4. The load-inertia ratio.
    fill(*ComboGD2, {19, 20});
    SelectModeIndex(*ComboGD2, WorkCopy.InertiaMode);
    if (WorkCopy.InertiaMode == 0) TextGD2->SetEnabled(false);
    // The estimate is kept only when the record has a GD2 row, and it comes from the amplifier's
    // identification data, not from the row's value. With one decimal, a ratio of 3 reads "3.0".
    for (const HeaParamRow& r : WorkCopy.GainRows) {
        if (r.Abbrev != "GD2") continue;
        TextGD2->SetText(r.Value);
        EstimateText = vb::Format(WorkCopy.AmpIdent.InertiaRatio, "0.0");
    }
    // 5. The notch filters.
    for (int j = 0; j < 2; ++j) {
        const auto i = static_cast<std::size_t>(j);
        fill(*ComboNH[i], {21, 22, 23});
        fill(*ComboNHWidth[i], {24, 25, 26, 27});
        fill(*ComboNHDeep[i], {28, 29, 30, 31});
        // The FILT and NHQ2 rows only trigger the selection of the mode; the mode itself is read
        // from Notch1Mode and Notch2Mode. Each pass of the outer loop picks out the rows of its
        // own filter.
        for (const HeaParamRow& r : WorkCopy.FilterRows) {
            if (r.Abbrev == "FILT" && j == 0) SelectModeIndex(*ComboNH[0], WorkCopy.Notch1Mode);
            if (r.Abbrev == "NHQ2" && j == 1) SelectModeIndex(*ComboNH[1], WorkCopy.Notch2Mode);
            if (r.Abbrev == "NH1" && j == 0) TextNHFrq[0]->SetText(r.Value);
            if (r.Abbrev == "NH2" && j == 1) TextNHFrq[1]->SetText(r.Value);
            if ((r.Abbrev == "NHQ1" && j == 0) || (r.Abbrev == "NHQ2" && j == 1)) {
                // Digit 3 is the depth and digit 2 the width: "0130" selects width entry 1 and
                // depth entry 3. Command1_Click writes the digits back in the same places, so both
                // ends must change together.
                SelectFromDigit(*ComboNHDeep[i], WordDigit(r.Value, 3));
                SelectFromDigit(*ComboNHWidth[i], WordDigit(r.Value, 2));
            }
        }
        // The notch list's Click does nothing before loading is done, so the locking for entries 0
        // and 1 is repeated here.
        const int mode = ComboNH[i]->ListIndex();
        if (mode == 0 || mode == 1) {
            TextNHFrq[i]->SetEnabled(false);
            ComboNHDeep[i]->SetEnabled(false);
            ComboNHWidth[i]->SetEnabled(false);
        }
    }
    // 6. The vibration suppression.
    fill(*ComboVRFT, {21, 22, 23});
    SelectModeIndex(*ComboVRFT, WorkCopy.VibSupMode);
    for (const HeaParamRow& r : WorkCopy.VibSupRows) {
        if (r.Abbrev == "VRF1") TextVRF[0]->SetText(r.Value);
        if (r.Abbrev == "VRF2") TextVRF[1]->SetText(r.Value);
    }
    // The frequencies are filled in even when the boxes are locked, so that OK can write them back
    // from the boxes.
    if (ComboVRFT->ListIndex() != 2) {
        TextVRF[0]->SetEnabled(false);
        TextVRF[1]->SetEnabled(false);
    }
    // 7. The low-pass filter.
    fill(*ComboVFBF, {22, 23});
    SelectModeIndex(*ComboVFBF, WorkCopy.LowPassMode);
    for (const HeaParamRow& r : WorkCopy.FilterRows) {
        if (r.Abbrev == "LPF") TextLPF->SetText(r.Value);
    }
    if (ComboVFBF->ListIndex() == 0) TextLPF->SetEnabled(false);
}

// Button 0 takes the settings over and button 1 only closes. The dialog also closes when the
// wizard is not loaded, when the discard question is refused or after an error message, and the
// edits in WorkCopy are then gone.
void HeaFBSet_frm::Command1_Click(int index) {
    if (index == 0) {
        DivoDevUDE_frm* w = FbSetWizard();
        if (w && w->CheckEraseProduct(3)) {
            try {
                HeaData& c = WorkCopy;
                // The conversion comes first, so a text that is no number ends in the error
                // message before a row is changed. The text "3" is stored as "3.0".
                const std::string gd2 = vb::Format(vb::CDbl(TextGD2->Text()), "0.0");
                ChangeFbSetRow(c, "GD2", [&](const std::string&) { return gd2; });
                // In mode 1 the three rows of this filter keep the values they had in WorkCopy;
                // modes 0 and 2 write them from the controls.
                if (c.Notch1Mode != 1) {
                    // Only the last digit belongs to the mode: "0010" with entry 2 selected
                    // becomes "0012".
                    ChangeFbSetRow(c, "FILT", [&](const std::string& v) {
                        return LeadingChars(v, 3) + ListIndexDigit(*ComboNH[0]);
                    });
                    ChangeFbSetRow(c, "NH1", [&](const std::string&) { return TextNHFrq[0]->Text(); });
                    // The first and last digits stay as they are. "0000" with width entry 1 and
                    // depth entry 3 becomes "0130".
                    ChangeFbSetRow(c, "NHQ1", [&](const std::string& v) {
                        return LeadingChars(v, 1) + ListIndexDigit(*ComboNHWidth[0]) + ListIndexDigit(*ComboNHDeep[0]) +
                               Right1(v);
                    });
                }
                if (c.Notch2Mode != 1) {
                    ChangeFbSetRow(c, "NH2", [&](const std::string&) { return TextNHFrq[1]->Text(); });
                    // Here the last digit is not kept but follows the mode, 0 for mode 0 and 1 for
                    // mode 2. "0000" with width 2, depth 1 and mode 2 becomes "0211".
                    ChangeFbSetRow(c, "NHQ2", [&](const std::string& v) {
                        if (c.Notch2Mode != 0 && c.Notch2Mode != 2) return v;
                        return LeadingChars(v, 1) + ListIndexDigit(*ComboNHWidth[1]) + ListIndexDigit(*ComboNHDeep[1]) +
                               (c.Notch2Mode == 0 ? "0" : "1");
                    });
                }
                // The low-pass selection is the third digit: "0000" with entry 1 selected becomes
                // "0010". This row and LPF are written in both modes.
                ChangeFbSetRow(c, "VFBF", [&](const std::string& v) {
                    return LeadingChars(v, 2) + ListIndexDigit(*ComboVFBF) + Right1(v);
                });
                ChangeFbSetRow(c, "LPF", [&](const std::string&) { return TextLPF->Text(); });
                // As with the notch filters, mode 1 leaves the rows as they are. Otherwise the
                // last digit of VRFT takes the list index and both frequencies come from their
                // boxes.
                if (c.VibSupMode != 1) {
                    ChangeFbSetRow(c, "VRFT", [&](const std::string& v) {
                        return LeadingChars(v, 3) + ListIndexDigit(*ComboVRFT);
                    });
                    ChangeFbSetRow(c, "VRF1", [&](const std::string&) { return TextVRF[0]->Text(); });
                    ChangeFbSetRow(c, "VRF2", [&](const std::string&) { return TextVRF[1]->Text(); });
                }
                // The shared record is replaced in one step after all rows are built, so a VbError
                // raised further up leaves HeaEditData unchanged.
                HeaEditData = c;
                // FbSettingsTaken runs only after ReflectHeaData has reported success, and
                // ReflectHeaData needs HeaEditData to be up to date by then.
                if (w->ReflectHeaData()) w->FbSettingsTaken();
            } catch (const vb::VbError& e) {
                app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
            }
        }
    }
    Unload();
}

// ---- the cursor read-out

HeaFBCursor_frm::HeaFBCursor_frm() : Form("HeaFBCursor_frm", forms::FormKind::TopLevel) {
    // The nine labels form three columns of three rows, numbered down each column. Label 4 is
    // column 1, row 1, the middle value, and stands at 1200, 420.
    for (int k = 0; k < 9; ++k) {
        Label1[static_cast<std::size_t>(k)] = std::make_unique<Label>(*this, "Label1", k);
        const int row = k % 3;
        const int column = k / 3;  // captions, values, units
        const int left[3] = {120, 1200, 2520};
        const int width[3] = {1020, 1260, 600};
        Label1[static_cast<std::size_t>(k)]->Move(left[column], 120 + row * 300, width[column], 240);
        if (column == 1) Label1[static_cast<std::size_t>(k)]->SetAlignment(1);
    }
    Move(0, 0, 3360, 1440);
    SetStayOnTop(true);
}

HeaFBCursor_frm::~HeaFBCursor_frm() = default;

// Without its texts the window closes again. The values start as "---" and stay so until the first
// UpData call.
void HeaFBCursor_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Texts.assign(101, std::string());
        if (app::LoadFormTexts(Texts, "E701") != -1) {
            Unload();
            return;
        }
        SetCaption(Texts[1]);
        for (int k = 0; k < 3; ++k) {
            Label1[static_cast<std::size_t>(k)]->SetCaption(Texts[static_cast<std::size_t>(2 + k)]);
            Label1[static_cast<std::size_t>(6 + k)]->SetCaption(Texts[static_cast<std::size_t>(5 + k)]);
            Label1[static_cast<std::size_t>(3 + k)]->SetCaption("---");
        }
    } catch (const vb::VbError&) {
        // The read-out opens as far as it was set up.
    }
}

// The order on screen differs from the array: gain and phase fill the first two rows and the
// frequency, element 0, goes to the third. Each is shown with two decimals.
void HeaFBCursor_frm::UpData(const std::array<double, 3>& values) {
    Label1[3]->SetCaption(vb::Format(values[1], "#0.00"));
    Label1[4]->SetCaption(vb::Format(values[2], "#0.00"));
    Label1[5]->SetCaption(vb::Format(values[0], "#0.00"));
}

// The close is never refused. When the wizard is already gone there is nothing to switch off.
void HeaFBCursor_frm::Form_Unload(int& cancel) {
    (void)cancel;
    // Both F/B charts' cursors go off with the read-out.
    if (forms::Form* w = forms::FindLoadedForm("DivoDevUDE_frm")) {
        for (int c = 0; c < 2; ++c) {
            // The cast gives null for a missing control or one that is not a chart, and that index
            // is then skipped.
            if (auto* chart = dynamic_cast<forms::Chart*>(w->FindControl("TChartFBtune", c)))
                chart->SetCursorActive(false);
        }
    }
}

}  // namespace twr::advgs
