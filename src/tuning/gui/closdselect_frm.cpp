/*
 * Runs two dialogs that edit settings packed as hexadecimal digits in the words of a calling
 * window. Form_Load fills captions and lists, Form_Activate unpacks the caller's words once into
 * the controls and a selection record (fcSelection or reSelection), and the click handlers keep
 * that record up to date. OK composes new words from the record and puts them, with the typed
 * values, into the caller's boxes; the other button closes without writing. Each dialog looks its
 * caller up by form name whenever it needs it and must allow for finding none.
 */
#include "tuning/gui/closdselect_frm.h"

#include <cstdlib>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "platform/forms/controls.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/closed_loop_selection.h"
#include "tuning/gui/closedfc_frm.h"
#include "tuning/gui/closedre_frm.h"

namespace twr::tuning {

namespace {

// The text lists get one element more than this, so that a text's number, counted from 1, is its
// index.
constexpr int kTextCount = 100;
constexpr int kCaptionLeft = 120, kCaptionWidth = 2700, kFieldLeft = 2940, kFieldWidth = 4400;
constexpr int kRow = 480;

// A digit of a word read as one hexadecimal digit; a character that is none is the run-time
// error a conversion raises.
int DigitOf(const std::string& word, int d) {
    const auto c = WordDigit(word, d);
    const auto v = c ? HexDigitValue(*c) : std::nullopt;
    // A missing character and one that is no hexadecimal digit both end here. Form_Activate
    // catches and reports the error, and the controls it had not yet reached stay unfilled.
    if (!v) throw vb::VbError(vb::VbErrTypeMismatch);
    return *v;
}

// The locale's decimal separator: the form "." takes in this locale.
std::string LocaleSeparator() { return text::LocaleDecimalSymbol(); }

// Selecting the whole text with the focus back in the box lets the user type straight over the
// refused value.
void Refuse(forms::TextBox& box, bool& cancel) {
    box.SetSelStart(0);
    box.SetSelLength(static_cast<int>(box.Text().size()));
    box.SetFocus();
    cancel = true;
}

}  // namespace

// ---- closdselectfc_frm

closdselectfc_frm::closdselectfc_frm()
    : forms::Form("closdselectfc_frm", forms::FormKind::Dialog), texts(static_cast<std::size_t>(kTextCount + 1)) {
    using namespace forms;
    // Entry 2 is a placeholder: caption 2 belongs to the hidden scale list and is moved below the
    // last row later. The captions after it close up, so caption 3 stands at 120 + 2 x 480 = 1080.
    const int rowTop[7] = {120, 120 + kRow, 0, 120 + 2 * kRow, 120 + 3 * kRow, 120 + 4 * kRow, 120 + 5 * kRow};
    for (int r = 0; r < 7; ++r) {
        Label1[r] = std::make_unique<Label>(*this, "Label1", r);
        Label1[r]->Move(kCaptionLeft, rowTop[r] + 60, kCaptionWidth, 255);
    }
    // Only frames 0, 1 and 4 are created, so other loops over Frame1 need this same index list, as
    // in DspDmyFClss.
    for (int f : {0, 1, 4}) {
        Frame1[f] = std::make_unique<Frame>(*this, "Frame1", f);
        Frame1[f]->Move(kFieldLeft, (f == 4 ? rowTop[4] : rowTop[f]) - 30, kFieldWidth, 420);
    }
    // Even indexes stand at 120 and odd ones at 2220 within the frame, so the hidden third button
    // of Option5 shares the place of the first.
    auto option = [this](const char* name, int index, int frame) {
        auto o = std::make_unique<OptionButton>(*this, name, index, Frame1[frame]->Container());
        o->Move(120 + (index % 2) * 2100, 90, 2000, 255);
        return o;
    };
    for (int k = 0; k < 2; ++k) {
        Option1[k] = option("Option1", k, 0);
        // k is captured by value because the handler runs long after the loop has ended.
        Option1[k]->Click = [this, k] { Option1_Click(k); };
        Option2[k] = option("Option2", k, 1);
        Option2[k]->Click = [this, k] { Option2_Click(k); };
    }
    for (int k = 0; k < 3; ++k) {
        Option5[k] = option("Option5", k, 4);
        Option5[k]->Click = [this, k] { Option5_Click(k); };
    }
    // This button is selected when the digit is above 1, so that neither visible button appears
    // chosen.
    Option5[2]->SetVisible(false);
    Combo2 = std::make_unique<ComboBox>(*this, "Combo2");
    Combo2->Move(kFieldLeft, rowTop[3], kFieldWidth, 300);
    Combo2->Click = [this] { Combo2_Click(); };
    // The scale choice travels through the dialog without being shown.
    Combo1 = std::make_unique<ComboBox>(*this, "Combo1");
    Combo1->Move(kFieldLeft, rowTop[6] + kRow, kFieldWidth, 300);
    Combo1->Click = [this] { Combo1_Click(); };
    Label1[2]->Move(kCaptionLeft, rowTop[6] + kRow + 60, kCaptionWidth, 255);
    for (int k = 0; k < 2; ++k) {
        const int top = rowTop[5 + k];
        Text1[k] = std::make_unique<TextBox>(*this, "Text1", k);
        Text1[k]->Move(kFieldLeft, top, 1200, 300);
        Text1[k]->Validate = [this, k](bool& cancel) { Text1_Validate(k, cancel); };
        // Enter checks the value without leaving the box. The cancel answer is dropped because no
        // change of focus is waiting for it; Refuse has already selected the text.
        Text1[k]->KeyPress = [this, k](int& key) {
            if (key == 13) {
                bool cancel = false;
                Text1_Validate(k, cancel);
            }
        };
        Label2[k] = std::make_unique<Label>(*this, "Label2", k);
        Label2[k]->Move(kFieldLeft + 1320, top + 30, 1400, 255);
    }
    // The top is 2520 + 480 + 120 = 3120. The scale row at 3000 needs no space of its own, since
    // Form_Load hides it.
    const int buttons = rowTop[6] + kRow + 120;
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(kFieldLeft + k * 1560, buttons, 1440, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, kFieldLeft + kFieldWidth + 240, buttons + 375 + 600);
}

closdselectfc_frm::~closdselectfc_frm() = default;

// The cast also gives null when the lookup finds nothing, so each user of the result tests it
// first.
closedfc_frm* closdselectfc_frm::Caller() const {
    return dynamic_cast<closedfc_frm*>(forms::FindLoadedForm("closedfc_frm"));
}

void closdselectfc_frm::Form_Load() {
    try {
        // Clearing the flag here lets the first activation after loading fill the controls again.
        fcSelection.activated = false;
        app::ApplyFormLook(*this, -1);
        // A new opening shows nothing of the last one: the boxes are filled from the window.
        for (auto& box : Text1) box->SetText("");
        std::fill(texts.begin(), texts.end(), std::string());
        // Without its texts the dialog closes itself instead of appearing with empty captions.
        if (app::LoadFormTexts(texts, "A601") == 0) {
            Unload();
            return;
        }
        auto t = [this](int n) { return texts[static_cast<std::size_t>(n)]; };
        SetCaption(t(1));
        for (int r = 0; r < 7; ++r) Label1[r]->SetCaption(t(r + 2));
        Option1[0]->SetCaption(t(10));
        Option1[1]->SetCaption(t(11));
        Option2[0]->SetCaption(t(13));
        Option2[1]->SetCaption(t(14));
        Option5[0]->SetCaption(t(19));
        Option5[1]->SetCaption(t(20));
        Label2[0]->SetCaption(t(21));
        Label2[1]->SetCaption(t(22));
        Command1[0]->SetCaption(t(25));
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        Label1[2]->SetVisible(false);
        Combo1->SetVisible(false);
        // The list is emptied first, so that loading again does not add the entries twice.
        Combo1->Clear();
        for (const ClosedLoopChoice& c : ReadFctPulseChoices()) {
            Combo1->AddItem(c.name);
            // The code is kept with the entry because its position need not equal the code.
            // Form_Activate searches by this value and Combo1_Click reads it back.
            Combo1->SetItemData(Combo1->ListCount() - 1, vb::CLng(c.code));
        }
        Combo2->Clear();
        for (const ClosedLoopChoice& c : ReadFctAlarmChoices()) {
            Combo2->AddItem(c.name);
            Combo2->SetItemData(Combo2->ListCount() - 1, vb::CLng(c.code));
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void closdselectfc_frm::Form_Activate() {
    // A form can be activated again, for instance after a message box closes; filling the controls
    // a second time would overwrite what the user has entered.
    if (fcSelection.activated) return;
    fcSelection.activated = true;
    try {
        closedfc_frm* w = Caller();
        if (!w) throw vb::VbError(vb::VbErrObjectNotSet);
        Text1[0]->SetText(text::Trim(w->Text1[8]->Text()));
        Text1[1]->SetText(text::Trim(w->Text1[9]->Text()));
        const std::string selection = w->Text1[7]->Text();
        const int loop = DigitOf(selection, 4);
        // Only two buttons exist, and Option1_Click uses the digit as an index, so a larger digit
        // must stop here.
        if (loop > 1) throw vb::VbError(vb::VbErrSubscript);
        Option1_Click(loop);
        // Every choice is taken from its digit, also where no entry shows it, so that OK writes
        // back what the user did not change.
        const int scale = DigitOf(selection, 2);
        fcSelection.scaleHex = std::string(1, HexDigitOf(scale));
        // The search starts from no choice, so a scale that is not in the list leaves the box
        // empty while scaleHex keeps its digit.
        Combo1->SetListIndexQuiet(-1);
        for (int i = 0; i < Combo1->ListCount(); ++i)
            if (Combo1->ItemData(i) == scale) {
                Combo1->SetListIndex(i);
                break;
            }
        const std::string detection = w->Text1[10]->Text();
        const int option = DigitOf(detection, 3);
        // A digit 6 is kept as "6" while the hidden button is selected, so it survives OK
        // unchanged; a digit 1 selects button 1, which records "1" again.
        fcSelection.opt5 = std::string(1, HexDigitOf(option));
        Option5_Click(option <= 1 ? option : 2);
        const int mode = DigitOf(detection, 4);
        fcSelection.detectMode = mode;
        // As with the scale, a mode without an entry leaves the box empty and stays in detectMode.
        // The threshold rows then keep their enabled state, because Combo2_Click does nothing
        // without a chosen entry.
        Combo2->SetListIndexQuiet(-1);
        for (int i = 0; i < Combo2->ListCount(); ++i)
            if (Combo2->ItemData(i) == mode) {
                Combo2->SetListIndex(i);
                break;
            }
        const int polarity = DigitOf(w->Text1[11]->Text(), 4);
        // Same limit as for the loop digit: Option2 has two buttons, and the digit becomes an
        // index.
        if (polarity > 1) throw vb::VbError(vb::VbErrSubscript);
        Option2_Click(polarity);
        // This has to come after the choices are set, because Combo2_Click can enable the
        // threshold rows again.
        if (!app::IsOnline) DspDmyFClss();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Serves as the click handler and as the way Form_Activate selects a button. Should SetValue raise
// Click, the nested call finds the button already on and merely stores the same index, so the
// calls do not go round in circles.
void closdselectfc_frm::Option1_Click(int index) {
    if (!Option1[static_cast<std::size_t>(index)]->Value()) Option1[static_cast<std::size_t>(index)]->SetValue(true);
    fcSelection.opt1 = index;
}

void closdselectfc_frm::Option2_Click(int index) {
    if (!Option2[static_cast<std::size_t>(index)]->Value()) Option2[static_cast<std::size_t>(index)]->SetValue(true);
    fcSelection.opt2 = index;
}

void closdselectfc_frm::Option5_Click(int index) {
    if (!Option5[static_cast<std::size_t>(index)]->Value()) Option5[static_cast<std::size_t>(index)]->SetValue(true);
    // The hidden third button stands for a digit the visible ones do not show: it records nothing.
    if (index < 2) fcSelection.opt5 = std::to_string(index);
}

void closdselectfc_frm::Combo1_Click() {
    const int at = Combo1->ListIndex();
    // No entry chosen means there is no code to read, and the recorded digit stays.
    if (at < 0) return;
    fcSelection.scaleHex = std::string(1, HexDigitOf(static_cast<int>(Combo1->ItemData(at))));
}

// Row 0 is caption 5 with box and unit label 0; row 1 is caption 6 with box and unit label 1.
void closdselectfc_frm::EnableRow(int row, bool enabled) {
    Label1[static_cast<std::size_t>(5 + row)]->SetEnabled(enabled);
    Text1[static_cast<std::size_t>(row)]->SetEnabled(enabled);
    Label2[static_cast<std::size_t>(row)]->SetEnabled(enabled);
}

void closdselectfc_frm::Combo2_Click() {
    const int at = Combo2->ListIndex();
    if (at < 0) return;
    fcSelection.detectMode = static_cast<int>(Combo2->ItemData(at));
    // A mode for which FcThresholdRows gives nothing leaves both rows as they are.
    if (const auto rows = FcThresholdRows(fcSelection.detectMode)) {
        EnableRow(0, rows->first);
        EnableRow(1, rows->second);
    }
}

void closdselectfc_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    std::string value = box.Text();
    // Text with a decimal separator is refused first, with a message of its own: where the
    // separator is a comma, "1,5" does not reach the range check.
    if (value.find(LocaleSeparator()) != std::string::npos) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        Refuse(box, cancel);
        return;
    }
    closedfc_frm* w = Caller();
    // The caller's range check knows these two values as 6 and 7, although their texts live in its
    // boxes 8 and 9. An answer of 0 means accepted; without a caller nothing can be checked, so
    // the value is refused.
    if (!w || w->ChkParaRange(static_cast<std::int16_t>(index + 6), value, -1) != 0) {
        Refuse(box, cancel);
        return;
    }
    // The number as the window shows it: no blanks, no leading zeros.
    box.SetText(std::to_string(vb::CLng(text::Trim(value))));
}

void closdselectfc_frm::Command1_Click(int index) {
    // Button 1 closes without writing. What was clicked remains in fcSelection, but the next
    // opening takes the choices from the caller's words again.
    if (index == 1) {
        Unload();
        return;
    }
    closedfc_frm* w = Caller();
    if (!w) {
        Unload();
        return;
    }
    // All three words are composed before the first box is written, so a failure leaves the
    // caller's boxes as they were.
    const auto words = ComposeFcWords(w->Text1[7]->Text(), w->Text1[10]->Text(), w->Text1[11]->Text(), fcSelection);
    if (!words) {
        // Only a corrupt choice list can give a digit that is no hexadecimal digit.
        app::ShowMessage("0039", std::to_string(vb::VbErrInvalidCall), app::kStyleExclamation, 0);
        return;
    }
    w->Text1[7]->SetText(words->selection);
    w->Text1[8]->SetText(text::Trim(Text1[0]->Text()));
    w->Text1[9]->SetText(text::Trim(Text1[1]->Text()));
    // Box 12 shows the loop choice in words, using the same texts as the captions of the two
    // Option1 buttons.
    w->Text1[12]->SetText(fcSelection.opt1 == 0 ? texts[10] : texts[11]);
    w->Text1[10]->SetText(words->detection);
    w->Text1[11]->SetText(words->polarity);
    w->Command5->SetCaption(fcSelection.opt2 == 0 ? "+" : "-");
    Unload();
}

// Disables the inputs and OK while offline. Command1[1] is left out so that the dialog can still
// be closed.
void closdselectfc_frm::DspDmyFClss() {
    for (int f : {0, 1, 4}) Frame1[static_cast<std::size_t>(f)]->SetEnabled(false);
    for (auto& o : Option1) o->SetEnabled(false);
    for (auto& o : Option2) o->SetEnabled(false);
    Option5[0]->SetEnabled(false);
    Option5[1]->SetEnabled(false);
    for (auto& t : Text1) t->SetEnabled(false);
    for (auto& l : Label2) l->SetEnabled(false);
    Combo1->SetEnabled(false);
    Combo2->SetEnabled(false);
    Command1[0]->SetEnabled(false);
}

// ---- closdselectre_frm

closdselectre_frm::closdselectre_frm()
    : forms::Form("closdselectre_frm", forms::FormKind::Dialog), texts(static_cast<std::size_t>(kTextCount + 1)) {
    using namespace forms;
    // All eight captions are shown here, so the rows are evenly spaced and need no table of
    // positions.
    for (int r = 0; r < 8; ++r) {
        Label1[r] = std::make_unique<Label>(*this, "Label1", r);
        Label1[r]->Move(kCaptionLeft, 120 + r * kRow + 60, kCaptionWidth, 255);
    }
    for (int f = 0; f < 2; ++f) {
        Frame1[f] = std::make_unique<Frame>(*this, "Frame1", f);
        Frame1[f]->Move(kFieldLeft, 120 + f * kRow - 30, kFieldWidth, 420);
    }
    // Takes the parent widget instead of a frame number, because Option3 and Option4 sit in frames
    // nested inside Frame3.
    auto option = [this](const char* name, int index, QWidget* in) {
        auto o = std::make_unique<OptionButton>(*this, name, index, in);
        o->Move(120 + (index % 2) * 2100, 90, 2000, 255);
        return o;
    };
    for (int k = 0; k < 3; ++k) {
        Option1[k] = option("Option1", k, Frame1[0]->Container());
        Option1[k]->Click = [this, k] { Option1_Click(k); };
    }
    // Stands for a loop digit above 1, which neither visible button can show.
    Option1[2]->SetVisible(false);
    for (int k = 0; k < 2; ++k) {
        Option2[k] = option("Option2", k, Frame1[1]->Container());
        Option2[k]->Click = [this, k] { Option2_Click(k); };
    }
    // This list has no click handler: its position is read directly when OK is pressed.
    Combo1 = std::make_unique<ComboBox>(*this, "Combo1");
    Combo1->Move(kFieldLeft, 120 + 2 * kRow, kFieldWidth, 300);
    Combo2 = std::make_unique<ComboBox>(*this, "Combo2");
    Combo2->Move(kFieldLeft, 120 + 3 * kRow, kFieldWidth, 300);
    Combo2->Click = [this] { Combo2_Click(); };
    // The four value rows follow the two option rows and the two lists, hence the offset of 4.
    for (int k = 0; k < 4; ++k) {
        const int top = 120 + (4 + k) * kRow;
        Text1[k] = std::make_unique<TextBox>(*this, "Text1", k);
        Text1[k]->Move(kFieldLeft, top, 1200, 300);
        Text1[k]->Validate = [this, k](bool& cancel) { Text1_Validate(k, cancel); };
        Text1[k]->KeyPress = [this, k](int& key) {
            if (key == 13) {
                bool cancel = false;
                Text1_Validate(k, cancel);
            }
        };
        Label2[k] = std::make_unique<Label>(*this, "Label2", k);
        Label2[k]->Move(kFieldLeft + 1320, top + 30, 1400, 255);
    }
    // The two options in their own frame, with a note.
    const int frameTop = 120 + 8 * kRow + 60;
    Frame3 = std::make_unique<Frame>(*this, "Frame3");
    Frame3->Move(kCaptionLeft, frameTop, kFieldLeft + kFieldWidth - kCaptionLeft, 3 * kRow + 300);
    QWidget* in3 = Frame3->Container();
    for (int k = 0; k < 2; ++k) {
        Label3[k] = std::make_unique<Label>(*this, "Label3", k, in3);
        Label3[k]->Move(120, 180 + k * kRow + 60, kCaptionWidth - 240, 255);
        Frame2[k] = std::make_unique<Frame>(*this, "Frame2", k, in3);
        // Positions in here count from the corner of Frame3, which stands at 120, so 2940 - 120 =
        // 2820 lines these frames up with the fields above.
        Frame2[k]->Move(kFieldLeft - kCaptionLeft, 180 + k * kRow - 30, kFieldWidth - 120, 420);
    }
    for (int k = 0; k < 2; ++k) {
        Option3[k] = option("Option3", k, Frame2[0]->Container());
        Option3[k]->Click = [this, k] { Option3_Click(k); };
        Option4[k] = option("Option4", k, Frame2[1]->Container());
        Option4[k]->Click = [this, k] { Option4_Click(k); };
    }
    Label4 = std::make_unique<Label>(*this, "Label4", -1, in3);
    Label4->Move(120, 180 + 2 * kRow + 60, kFieldLeft + kFieldWidth - 600, 255);
    // Frame3 is 3 x 480 + 300 = 1740 high, so the buttons start 120 below its lower edge.
    const int buttons = frameTop + 3 * kRow + 420;
    for (int k = 0; k < 2; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(kFieldLeft + k * 1560, buttons, 1440, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Move(0, 0, kFieldLeft + kFieldWidth + 240, buttons + 375 + 600);
}

closdselectre_frm::~closdselectre_frm() = default;

closedre_frm* closdselectre_frm::Caller() const {
    return dynamic_cast<closedre_frm*>(forms::FindLoadedForm("closedre_frm"));
}

void closdselectre_frm::Form_Load() {
    try {
        // Without this reset Form_Activate would return at once and the controls would not be
        // filled from the caller.
        reSelection.activated = false;
        app::ApplyFormLook(*this, -1);
        // A new opening shows nothing of the last one: the boxes are filled from the window.
        for (auto& box : Text1) box->SetText("");
        std::fill(texts.begin(), texts.end(), std::string());
        if (app::LoadFormTexts(texts, "D901") == 0) {
            Unload();
            return;
        }
        auto t = [this](int n) { return texts[static_cast<std::size_t>(n)]; };
        SetCaption(t(1));
        for (int r = 0; r < 8; ++r) Label1[r]->SetCaption(t(r + 2));
        // The last two rows share a unit: labels 0 to 3 take texts 10, 11, 12 and 12.
        for (int k = 0; k < 4; ++k) Label2[k]->SetCaption(t(k < 3 ? 10 + k : 12));
        Option1[0]->SetCaption(t(13));
        Option1[1]->SetCaption(t(14));
        Option2[0]->SetCaption(t(15));
        Option2[1]->SetCaption(t(16));
        Command1[0]->SetCaption(t(25));
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        Label3[0]->SetCaption(t(26));
        Label3[1]->SetCaption(t(27));
        // Both option pairs use texts 28 and 29, so a change of either text shows in both.
        for (int k = 0; k < 2; ++k) {
            Option3[k]->SetCaption(t(28 + k));
            Option4[k]->SetCaption(t(28 + k));
        }
        Combo1->Clear();
        // No codes are stored with the entries. The position in this list is used as the scale
        // digit both when filling the dialog and when composing the words, so the order of the
        // choices matters.
        for (const ClosedLoopChoice& c : ReadFctPulseChoices()) Combo1->AddItem(c.name);
        Combo2->Clear();
        // The eight entries stand for the digits 0 to 7, whose three bits Combo2_Click takes
        // apart.
        for (int n = 17; n <= 24; ++n) Combo2->AddItem(t(n));
        Label4->SetCaption(t(30));
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        // Unlike the other dialog this one also closes after an error while loading, so it does
        // not stay open half filled.
        Unload();
    }
}

void closdselectre_frm::Form_Activate() {
    // The fill happens once per loading; later activations keep the user's entries.
    if (reSelection.activated) return;
    reSelection.activated = true;
    try {
        closedre_frm* w = Caller();
        if (!w) throw vb::VbError(vb::VbErrObjectNotSet);
        // Boxes 0 to 3 here are boxes 5 to 8 of the caller, and Command1_Click uses the same
        // offset on the way back.
        for (int k = 0; k < 4; ++k) Text1[k]->SetText(text::Trim(w->Text1[static_cast<std::size_t>(5 + k)]->Text()));
        const std::string selection = w->Text1[4]->Text();
        const int loop = DigitOf(selection, 4);
        // A digit of 2 or more selects the hidden button and is recorded as 2, so the exact digit
        // is not kept in reSelection, only that it was neither 0 nor 1.
        Option1_Click(loop <= 1 ? loop : 2);
        const int polarity = DigitOf(w->Text1[11]->Text(), 4);
        if (polarity > 1) throw vb::VbError(vb::VbErrSubscript);
        Option2_Click(polarity);
        const int scale = DigitOf(selection, 2);
        // The digit becomes a list position, so it is checked against the entries present; with an
        // empty list even digit 0 ends in the error.
        if (scale >= Combo1->ListCount()) throw vb::VbError(vb::VbErrInvalidCall);
        Combo1->SetListIndex(scale);
        const int detection = DigitOf(w->Text1[9]->Text(), 4);
        // With the eight entries loaded, digits 8 to F are refused here.
        if (detection >= Combo2->ListCount()) throw vb::VbError(vb::VbErrInvalidCall);
        Combo2->SetListIndex(detection);
        // Called directly so that the value rows match the mode even if setting the list position
        // raises no click.
        Combo2_Click();
        // Command1_Click repeats this condition. The two must stay equal, or the options would be
        // read under one layout and written under the other.
        const bool digit4 = app::AmplifierType == 21 && app::AmplifierSubKind == 2;
        const auto [opt3, opt4] = ReOptionPair(w->Text1[10]->Text(), digit4);
        Option3_Click(opt3);
        Option4_Click(opt4);
        // Comes after Combo2_Click, which would otherwise enable value rows again while offline.
        if (!app::IsOnline) DspDmyCls();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void closdselectre_frm::Option1_Click(int index) {
    if (!Option1[static_cast<std::size_t>(index)]->Value()) Option1[static_cast<std::size_t>(index)]->SetValue(true);
    // The hidden button's index 2 is recorded too, unlike in Option5_Click of the other dialog;
    // Command1_Click tests for it.
    reSelection.opt1 = index;
}
void closdselectre_frm::Option2_Click(int index) {
    if (!Option2[static_cast<std::size_t>(index)]->Value()) Option2[static_cast<std::size_t>(index)]->SetValue(true);
    reSelection.opt2 = index;
}
void closdselectre_frm::Option3_Click(int index) {
    if (!Option3[static_cast<std::size_t>(index)]->Value()) Option3[static_cast<std::size_t>(index)]->SetValue(true);
    reSelection.opt3 = index;
}
void closdselectre_frm::Option4_Click(int index) {
    if (!Option4[static_cast<std::size_t>(index)]->Value()) Option4[static_cast<std::size_t>(index)]->SetValue(true);
    reSelection.opt4 = index;
}

void closdselectre_frm::Combo2_Click() {
    const int p = Combo2->ListIndex();
    if (p < 0) return;
    // Bit 0 the row of Text1(0), bit 1 that of Text1(1), bit 2 that of Text1(2); the row of
    // Text1(3) stays as it is.
    for (int row = 0; row < 3; ++row) {
        // The shift is done before the mask: position 5, binary 101, enables rows 0 and 2 and
        // disables row 1.
        const bool on = (p >> row & 1) != 0;
        Text1[static_cast<std::size_t>(row)]->SetEnabled(on);
        Label1[static_cast<std::size_t>(4 + row)]->SetEnabled(on);
        Label2[static_cast<std::size_t>(row)]->SetEnabled(on);
    }
}

void closdselectre_frm::Text1_Validate(int index, bool& cancel) {
    forms::TextBox& box = *Text1[static_cast<std::size_t>(index)];
    // Blanks are removed first, so the separator search and the range check work on the trimmed
    // text.
    std::string value = text::Trim(box.Text());
    if (value.find(LocaleSeparator()) != std::string::npos) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        Refuse(box, cancel);
        return;
    }
    closedre_frm* w = Caller();
    // Here the number given to the range check is also the number of the caller's box, 5 to 8.
    if (!w || w->ChkParaRange(static_cast<std::int16_t>(index + 5), value, -1) != 0) {
        Refuse(box, cancel);
        return;
    }
    box.SetText(value);
}

void closdselectre_frm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    closedre_frm* w = Caller();
    if (!w) {
        Unload();
        return;
    }
    const bool digit4 = app::AmplifierType == 21 && app::AmplifierSubKind == 2;
    const int scale = Combo1->ListIndex();
    // Composing comes before any writing, so a refusal leaves the caller untouched. `scale` is -1
    // when no entry is chosen.
    const auto words = ComposeReWords(w->Text1[4]->Text(), w->Text1[9]->Text(), w->Text1[10]->Text(),
                                      w->Text1[11]->Text(), scale, Combo2->ListIndex(), digit4, reSelection);
    if (!words) {
        app::ShowMessage("0039", std::to_string(vb::VbErrInvalidCall), app::kStyleExclamation, 0);
        return;
    }
    // With no scale chosen, the caller's scale text and the remembered position both stay as they
    // were.
    if (scale >= 0) {
        w->Text1[12]->SetText(text::Trim(Combo1->List(scale)));
        reSelection.scaleIndex = scale;
    }
    w->Text1[4]->SetText(words->selection);
    // For a loop digit that was neither 0 nor 1 the caller shows dashes, as no text names it.
    w->Text1[13]->SetText(reSelection.opt1 == 2 ? std::string("----") : reSelection.opt1 == 0 ? texts[13] : texts[14]);
    for (int k = 0; k < 4; ++k) w->Text1[static_cast<std::size_t>(5 + k)]->SetText(text::Trim(Text1[k]->Text()));
    w->Text1[9]->SetText(words->detection);
    w->Text1[10]->SetText(words->option);
    w->Text1[11]->SetText(words->polarity);
    w->Command6->SetCaption(reSelection.opt2 == 0 ? "+" : "-");
    Unload();
}

// The offline form of the dialog: its values can be read but not changed, and Command1[1] stays
// usable for closing.
void closdselectre_frm::DspDmyCls() {
    for (auto* group : {&Option2, &Option3, &Option4})
        for (auto& o : *group) o->SetEnabled(false);
    // The third button is hidden, so only the two visible ones need disabling.
    Option1[0]->SetEnabled(false);
    Option1[1]->SetEnabled(false);
    for (auto& f : Frame1) f->SetEnabled(false);
    for (auto& f : Frame2) f->SetEnabled(false);
    for (auto& l : Label2) l->SetEnabled(false);
    for (auto& t : Text1) t->SetEnabled(false);
    Combo1->SetEnabled(false);
    Combo2->SetEnabled(false);
    Command1[0]->SetEnabled(false);
}

}  // namespace twr::tuning
