/*
 * Runs the editor windows for the amplifier's programs and the Program Data window that owns them,
 * reads, writes and compares the programs, and shows how many words they use. Program text goes
 * from ProgramTable into an editor when it loads and comes back after it compiles. The shared
 * arrays let code outside the windows reach an editor by program index, and ProgramWindowSink
 * gives the checking and file routines the same reach. The Program Data window has to load first,
 * because an editor finds its own index by looking itself up in EditorWindows. Open editors hold
 * the transfer buttons off, and closing the last one lets them on again when online.
 */
#include "testrun/gui/program_windows.h"

#include <cmath>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/multiline_text_box.h"
#include "platform/forms/text_clipboard.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/project_state.h"
#include "testrun/program_editor_text.h"

namespace twr::testrun {

// Borrowed pointers, indexed by program from 0. The Program Data window owns the editors, fills
// the slots when it loads and clears its own in its destructor. A non-null slot may still hold an
// editor that is not loaded, so go through LoadedEditor.
std::array<prgedit2_frm*, kProgramCount> EditorWindows{};
// -1 from an editor's Form_Load until its Form_Unload, else 0. An editor loaded hidden for an
// error entry counts as open too.
std::array<std::int16_t, kProgramCount> EditorOpen{};
// The text box of a loaded editor, borrowed. Form_Unload sets the slot back to null.
std::array<forms::MultiLineTextBox*, kProgramCount> EditorEditHandles{};
// The editor whose line number labels UpdateLineNumbers writes. Refresh moves it to the editor
// that is being worked in.
std::int16_t CurrentEditorIndex = 0;
// -1 while the Program Data window is loaded. It drops to 0 before that window unloads its
// editors, which keeps them from asking about unsaved text.
std::int16_t ProgramDataWindowOpen = 0;

namespace {

constexpr int kEditorHeight = 4740, kEditorListHeight = 6000;
constexpr int kDataHeight = 4335, kDataListHeight = 6400;
constexpr int kLinePitch = 180, kUsLinePitch = 225, kUsLabelHeight = 190;
constexpr int kProgramWindowsGap = 120, kProgramWindowsButtonWidth = 1080, kProgramWindowsButtonHeight = 375;
// Room for 17 lines at the normal pitch: 17 * 180 + 60 = 3120.
constexpr int kTextTop = 480, kTextHeight = 17 * kLinePitch + 60;

// Null for an index out of range, an empty slot or an editor that is not loaded, so callers can
// pass an unchecked index and test the result once.
prgedit2_frm* LoadedEditor(int index) {
    if (index < 0 || index >= kProgramCount) return nullptr;
    prgedit2_frm* editor = EditorWindows[static_cast<std::size_t>(index)];
    return editor && editor->IsLoaded() ? editor : nullptr;
}

// The editor of the program, loaded hidden when it is not; the Program Data window that holds
// the editors is opened first when none is.
prgedit2_frm* EnsureEditor(int index) {
    if (index < 0 || index >= kProgramCount) return nullptr;
    // Loading that window is what fills EditorWindows, so the slot is read after this call.
    if (!ProgramDataWindow()) forms::ShowForm("prgope2_frm");
    prgedit2_frm* editor = EditorWindows[static_cast<std::size_t>(index)];
    if (!editor) return nullptr;
    if (!editor->IsLoaded()) editor->Load();
    // Checked again because Form_Load unloads the editor when its texts cannot be read.
    return editor->IsLoaded() ? editor : nullptr;
}

// Val reads the number at the front of the text and gives 0 when there is none: an entry starting
// "12:" gives 12. Callers treat a result below 1 as no line.
int LeadingNumber(const std::string& entry) { return static_cast<int>(vb::Val(entry)); }

// Carries the calls of the program routines to whatever windows are loaded. Error entries and new
// text load a missing editor through EnsureEditor; the other calls do nothing, or answer empty or
// false, when their window is absent.
class WindowSink final : public ProgramCheckSink {
public:
    void AddErrorEntry(int index, const std::string& entry) override {
        if (prgedit2_frm* editor = EnsureEditor(index)) editor->List1->AddItem(entry);
    }
    void ClearErrorList(int index) override {
        if (prgedit2_frm* editor = LoadedEditor(index)) editor->List1->Clear();
    }
    bool EditorOpen(int index) const override {
        // Qualified because the method's own name hides the array inside the class. The calls to
        // the free ShowErrorList and UpdateLineNumbers are qualified for the same reason.
        return index >= 0 && index < kProgramCount && testrun::EditorOpen[static_cast<std::size_t>(index)] != 0;
    }
    void SetEditorText(int index, const std::string& text) override {
        if (prgedit2_frm* editor = EnsureEditor(index)) editor->Text1->SetText(text);
    }
    void SetCurrentEditor(int index) override { CurrentEditorIndex = static_cast<std::int16_t>(index); }
    void ShowErrorList(int index) override { testrun::ShowErrorList(index); }
    void UpdateLineNumbers(int index) override {
        if (prgedit2_frm* editor = LoadedEditor(index)) testrun::UpdateLineNumbers(*editor->Text1);
    }
    // Not a plain read: normalizing can rewrite the text in the editor's box before it is
    // returned. An editor that is not loaded gives an empty string.
    std::string EditorText(int index) override {
        prgedit2_frm* editor = LoadedEditor(index);
        return editor ? editor->NormalizeEditorText() : std::string();
    }
    void HideErrorList(int index) override {
        if (prgedit2_frm* editor = LoadedEditor(index)) editor->HideErrorList();
    }
    void StepDsp() override {
        if (prgope2_frm* window = ProgramDataWindow()) window->StepDsp();
    }
    std::string FileLabel() const override {
        prgope2_frm* window = ProgramDataWindow();
        return window ? window->Label2->Caption() : std::string();
    }
    void SetFileLabel(const std::string& caption) override {
        if (prgope2_frm* window = ProgramDataWindow()) window->Label2->SetCaption(caption);
    }
};

}  // namespace

// One sink for the whole run. It holds no state and looks the windows up at each call, so a kept
// reference stays usable while windows come and go.
ProgramCheckSink& ProgramWindowSink() {
    static WindowSink sink;
    return sink;
}

// Null when the window is not loaded, which callers test for. It is looked up by name each time,
// so no pointer outlives the window.
prgope2_frm* ProgramDataWindow() { return dynamic_cast<prgope2_frm*>(forms::FindLoadedForm("prgope2_frm")); }

// Offsets of the first character of the box's lines, as the box itself counts them. The list is
// never empty: a box reporting no lines gives the single start 0.
std::vector<int> DisplayLineStarts(const forms::MultiLineTextBox& box) {
    std::vector<int> starts;
    const int count = box.LineCount();
    for (int i = 0; i < count; ++i) starts.push_back(box.LineIndex(i));
    if (starts.empty()) starts.push_back(0);
    return starts;
}

// Line count and scroll position come from the box, but the captions go to the editor at
// CurrentEditorIndex. That index must therefore name the box's owner first, as Refresh sees to.
// Labels beyond the last caption are blanked.
void UpdateLineNumbers(forms::MultiLineTextBox& box) {
    prgedit2_frm* editor = LoadedEditor(CurrentEditorIndex);
    if (!editor) return;
    const std::vector<std::string> captions =
        LineNumberCaptions(box.LineCount(), box.FirstVisibleLine(), app::LanguageCode);
    for (std::size_t j = 0; j < editor->Label3.size(); ++j)
        editor->Label3[j]->SetCaption(j < captions.size() ? captions[j] : std::string());
}

void GotoProgramLine(int index, int line) {
    prgedit2_frm* editor = LoadedEditor(index);
    if (!editor || line < 1) return;
    if (editor->Visible()) editor->Text1->SetFocus();
    const int start = editor->Text1->LineIndex(line - 1);
    if (start >= 0) {
        editor->Text1->SetSelStart(start);
        editor->Text1->SetSelLength(0);
    }
}

// Call it after the entries are added: an empty list, or an editor not marked open, changes
// nothing. The window grows from 4740 to 6000 to uncover the list, and the caret goes to the line
// of the first entry.
void ShowErrorList(int index) {
    prgedit2_frm* editor = LoadedEditor(index);
    if (!editor || EditorOpen[static_cast<std::size_t>(index)] != -1 || editor->List1->ListCount() < 1) return;
    editor->SetHeight(kEditorListHeight);
    editor->List1->SetVisible(true);
    editor->List1->SetListIndex(0);
    GotoProgramLine(index, LeadingNumber(editor->List1->List(0)));
}

// ---------------------------------------------------------------- the editor

prgedit2_frm::prgedit2_frm(int number) : Form("prgedit2_frm" + std::to_string(number), forms::FormKind::MdiChild) {
    Label1[1] = std::make_unique<forms::Label>(*this, "Label1", 1);
    Label1[1]->Move(kProgramWindowsGap, kProgramWindowsGap, 1440, 255);
    Label1[3] = std::make_unique<forms::Label>(*this, "Label1", 3);
    Label1[3]->Move(kProgramWindowsGap + 1560, kProgramWindowsGap, 480, 255);
    for (std::size_t k = 0; k < Label3.size(); ++k) {
        Label3[k] = std::make_unique<forms::Label>(*this, "Label3", static_cast<int>(k));
        Label3[k]->Move(kProgramWindowsGap, kTextTop + 30 + static_cast<int>(k) * kLinePitch, 420, kLinePitch);
    }
    // Kept so that Form_Load can place the labels from the design position each time, whichever
    // pitch the language calls for.
    designLabelTop_ = Label3[0]->Top();
    Text1 = std::make_unique<forms::MultiLineTextBox>(*this, "Text1");
    Text1->Move(kProgramWindowsGap + 480, kTextTop, 5 * kProgramWindowsButtonWidth + 4 * kProgramWindowsGap - 480,
                kTextHeight);
    Text1->SetWordWrap(true);
    Text1->Change = [this] { Text1_Change(); };
    Text1->KeyDown = [this](int& key, int shift) { Text1_KeyDown(key, shift); };
    Text1->KeyUp = [this](int& key, int shift) { Text1_KeyUp(key, shift); };
    Text1->KeyPress = [this](int& key) { Text1_KeyPress(key); };
    // Dragging with the left button can scroll the text, so the line numbers are redrawn on press,
    // move and release alike.
    auto mouse = [this](int button, int) {
        if (button == 1) Refresh();
    };
    Text1->MouseDown = mouse;
    Text1->MouseMove = mouse;
    Text1->MouseUp = mouse;
    Text1->Scroll = [this] { Refresh(); };
    // 480 + 3120 + 120 = 3720. The error list below starts at 3720 + 375 + 120 = 4215, and most of
    // it lies beyond the normal window height of 4740.
    const int buttonsTop = kTextTop + kTextHeight + kProgramWindowsGap;
    for (int i = 0; i < 5; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Move(kProgramWindowsGap + i * (kProgramWindowsButtonWidth + kProgramWindowsGap), buttonsTop,
                kProgramWindowsButtonWidth, kProgramWindowsButtonHeight);
        b->Click = [this, i] { Command1_Click(i); };
    }
    List1 = std::make_unique<forms::ListBox>(*this, "List1");
    List1->Move(kProgramWindowsGap, buttonsTop + kProgramWindowsButtonHeight + kProgramWindowsGap,
                5 * kProgramWindowsButtonWidth + 4 * kProgramWindowsGap, 1200);
    List1->DblClick = [this] { List1_DblClick(); };
    List1->SetVisible(false);
    Move(0, 0, 5 * kProgramWindowsButtonWidth + 6 * kProgramWindowsGap + 240, kEditorHeight);
}

prgedit2_frm::~prgedit2_frm() = default;

void prgedit2_frm::Form_Load() {
    try {
        EditorModified = 0;
        PastePending = 0;
        app::ApplyFormLook(*this, -1);
        // The slot holding this window gives the program index. The Program Data window has to
        // store the pointer before the load, or the index stays 0.
        ProgramIndex = 0;
        for (int i = 0; i < kProgramCount; ++i)
            if (EditorWindows[static_cast<std::size_t>(i)] == this) ProgramIndex = static_cast<std::int16_t>(i);
        CurrentEditorIndex = ProgramIndex;
        EditorEditHandles[static_cast<std::size_t>(ProgramIndex)] = Text1.get();
        // While loading_ is set Text1_Change returns at once, so filling the box cannot mark the
        // programs as modified. The error path below clears it too, otherwise later typing would
        // go unnoticed.
        loading_ = true;
        Text1->SetText(ProgramTable[static_cast<std::size_t>(ProgramIndex)].Text);
        loading_ = false;
        List1->Clear();
        List1->SetVisible(false);
        SetHeight(kEditorHeight);
        Label1[3]->SetCaption(std::to_string(ProgramIndex + 1));
        // Set before the cascade, which counts this editor as well: the first one open is placed
        // at 300, the second at 600.
        EditorOpen[static_cast<std::size_t>(ProgramIndex)] = -1;
        CascadeEditorWindow();
        FormTexts.assign(7, std::string());
        // Entry 1 is the window caption, 3 the program label and 4 to 6 the first three buttons.
        // Without the texts the window closes itself again, which EnsureEditor checks for.
        if (app::LoadFormTexts(FormTexts, "AA01") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        Label1[1]->SetCaption(FormTexts[3]);
        for (int i = 0; i < 3; ++i)
            Command1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(4 + i)]);
        Command1[3]->SetCaption(app::CommonButtonTexts[1]);
        Command1[4]->SetCaption(app::CommonButtonTexts[2]);
        const bool us = app::LanguageCode == "US";
        for (std::size_t k = 0; k < Label3.size(); ++k) {
            // At the US pitch of 225, 13 labels take 2925 of the text box's 3120; a 14th would run
            // past its bottom edge. Label 1 then sits at 510 + 225 = 735 instead of 690.
            Label3[k]->SetVisible(!us || k < 13);
            const int pitch = us ? kUsLinePitch : kLinePitch;
            Label3[k]->Move(Label3[k]->Left(), designLabelTop_ + static_cast<int>(k) * pitch, Label3[k]->Width(),
                            us ? kUsLabelHeight : kLinePitch);
        }
        UpdateLineNumbers(*Text1);
    } catch (const vb::VbError& e) {
        loading_ = false;
        app::ReportRunTimeError(e);
    }
}

void prgedit2_frm::CascadeEditorWindow() {
    int open = 0;
    for (std::int16_t flag : EditorOpen)
        if (flag != 0) ++open;
    Move(open * 300, open * 300);
}

// Sets the index before the redraw, because UpdateLineNumbers writes to the labels of the current
// editor.
void prgedit2_frm::Refresh() {
    CurrentEditorIndex = ProgramIndex;
    UpdateLineNumbers(*Text1);
}

void prgedit2_frm::Form_Activate() {
    Refresh();
    app::ShellSetMenuState(13, 0);
}

void prgedit2_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

// Compares with the stored program, so a change event that leaves the text equal to it marks
// nothing. ProgramsModified concerns the whole set, EditorModified this window's closing question.
void prgedit2_frm::Text1_Change() {
    if (loading_) return;
    if (Text1->Text() != ProgramTable[static_cast<std::size_t>(ProgramIndex)].Text) {
        ProgramsModified = true;
        EditorModified = -1;
    }
    Refresh();
    if (Text1->LineCount() > kEditorLineLimit && PastePending == -1) {
        // Cleared before the text is cut back: LimitProgramLines sets the text, and a change event
        // from that must not start the limiting again.
        PastePending = 0;
        LimitProgramLines();
    }
}

// Ctrl+V arrives here before the box pastes, so this is the moment to keep the text and caret that
// LimitProgramLines works from. Another key ends the pending paste.
void prgedit2_frm::Text1_KeyDown(int& keyCode, int shift) {
    if (keyCode == 86 && (shift & 2) != 0) {
        PastePending = -1;
        beforePaste_ = Text1->Text();
        caretBeforePaste_ = Text1->SelStart();
    } else {
        PastePending = 0;
    }
    // Page Up, Page Down and the arrows. KeyUp refreshes for them again, as the view may have
    // scrolled once the box has handled the key; Ctrl+Home and Ctrl+End are added there.
    if ((keyCode >= 33 && keyCode <= 34) || (keyCode >= 37 && keyCode <= 40)) Refresh();
}

void prgedit2_frm::Text1_KeyUp(int& keyCode, int shift) {
    if ((keyCode >= 33 && keyCode <= 34) || (keyCode >= 37 && keyCode <= 40) ||
        ((keyCode == 35 || keyCode == 36) && shift == 2))
        Refresh();
}

// Setting the code to 0 drops the key. At exactly the limit just Enter is refused, since text may
// still be added to existing lines; above it Backspace alone passes.
void prgedit2_frm::Text1_KeyPress(int& keyAscii) {
    const int lines = Text1->LineCount();
    if (lines > kEditorLineLimit && keyAscii != 8) keyAscii = 0;
    if (lines == kEditorLineLimit && keyAscii == 13) keyAscii = 0;
}

// The free function of the same name decides the result, and no value means the text may stay. The
// caret is set after the text because its offset refers to the new text.
void prgedit2_frm::LimitProgramLines() {
    const std::optional<EditorTextChange> change =
        testrun::LimitProgramLines(Text1->Text(), DisplayLineStarts(*Text1), beforePaste_, caretBeforePaste_);
    if (!change) return;
    PastePending = 0;
    Text1->SetText(change->text);
    Text1->SetSelStart(change->caret);
    Text1->SetSelLength(0);
    Refresh();
}

std::string prgedit2_frm::NormalizeEditorText() {
    const std::string text = Text1->Text();
    const std::string normalized = testrun::NormalizeEditorText(text, DisplayLineStarts(*Text1));
    // The box is written just when something changed, which spares a needless change event. The
    // caret returns to the same character offset, not to the same word.
    if (normalized != text) {
        const int caret = Text1->SelStart();
        Text1->SetText(normalized);
        Text1->SetSelStart(caret);
    }
    return normalized;
}

void prgedit2_frm::HideErrorList() {
    List1->Clear();
    List1->SetVisible(false);
    SetHeight(kEditorHeight);
}

void prgedit2_frm::Command1_Click(int index) {
    switch (index) {
    // Accepts the program. If it does not compile, the errors are listed, the window stays open
    // and the stored text is left as it was.
    case 3: {
        std::string copy = NormalizeEditorText();
        if (!CompileProgram(ProgramIndex, copy)) {
            ShowErrorList(ProgramIndex);
            Refresh();
            return;
        }
        ProgramTable[static_cast<std::size_t>(ProgramIndex)].Text = text::UCase(copy);
        if (prgope2_frm* window = ProgramDataWindow()) window->StepDsp();
        // Cleared before Unload so that Form_QueryUnload does not ask about text that has just
        // been stored. Button 4 leaves the mark, so closing that way does ask.
        EditorModified = 0;
        Unload();
        return;
    }
    case 4: Unload(); return;
    case 0:    // Copy
    case 2: {  // Cut
        forms::TextClipboard& clipboard = forms::CurrentTextClipboard();
        clipboard.Clear();
        clipboard.SetText(Text1->SelText());
        if (index == 2) Text1->SetSelText("");
        break;
    }
    case 1:  // Paste: held to the line limit as a pasted key is
        // The mark has to be up while SetSelText runs, as Text1_Change limits the lines just for a
        // pending paste. It is taken down afterwards for a paste that stayed within the limit.
        PastePending = -1;
        beforePaste_ = Text1->Text();
        caretBeforePaste_ = Text1->SelStart();
        Text1->SetSelText(forms::CurrentTextClipboard().Text());
        PastePending = 0;
        break;
    default: break;
    }
    if (Visible()) Text1->SetFocus();
}

void prgedit2_frm::List1_DblClick() {
    const int selected = List1->ListIndex();
    if (selected < 0) return;
    const int line = LeadingNumber(List1->List(selected));
    // The text may have been shortened since the check, so an entry can point past its end; such
    // an entry is ignored.
    if (line < 1 || Text1->LineCount() < line) return;
    GotoProgramLine(ProgramIndex, line);
    // GotoProgramLine brings the line into view with an empty selection; the span then marks the
    // whole line.
    if (const std::optional<TextSpan> span = ProgramLineSpan(Text1->Text(), line)) {
        Text1->SetSelStart(span->start);
        Text1->SetSelLength(span->length);
    }
    Refresh();
}

// The question comes last in the chain, so it appears for a modified editor closed on its own.
// When the Program Data window or the whole program is closing, that part of the program has its
// own say.
void prgedit2_frm::Form_QueryUnload(int& cancel, int) {
    if (EditorModified == -1 && ProgramDataWindowOpen == -1 && !project::ClosingWindows && !app::ChildWindowsClosed &&
        app::ShowMessage("9400", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
        cancel = 1;
}

void prgedit2_frm::Form_Unload(int&) {
    auto& program = ProgramTable[static_cast<std::size_t>(ProgramIndex)];
    // Drops this program's overflow bit: index 2 clears 1 << 2 = 4 and leaves the others. StepDsp
    // shows counts again once the mask is 0.
    WordOverflowMask = static_cast<std::int16_t>(WordOverflowMask & ~(1 << ProgramIndex));
    // Looks at the stored text, not the box: a program stored empty must not keep words from an
    // earlier compile.
    if (program.Text.empty()) program.Words.fill(0);
    EditorOpen[static_cast<std::size_t>(ProgramIndex)] = 0;
    EditorEditHandles[static_cast<std::size_t>(ProgramIndex)] = nullptr;
    // The Program Data window's transfers open again with the last editor closed, whether or not
    // that window becomes the active one.
    if (prgope2_frm* data = ProgramDataWindow()) data->FollowTheEditors();
}

// ---------------------------------------------------------------- the Program Data window

prgope2_frm::prgope2_frm() : Form("prgope2_frm", forms::FormKind::MdiChild) {
    auto label = [this](std::unique_ptr<forms::Label>& l, const char* name, int index, int left, int top, int width) {
        l = std::make_unique<forms::Label>(*this, name, index);
        l->Move(left, top, width, 255);
    };
    label(Label1[0], "Label1", 0, kProgramWindowsGap, kProgramWindowsGap, 2400);
    label(Label1[2], "Label1", 2, kProgramWindowsGap, 540, 1200);
    Combo1 = std::make_unique<forms::ComboBox>(*this, "Combo1");
    Combo1->Move(1440, 480, 960, 315);
    label(Label4[0], "Label4", 0, kProgramWindowsGap, 1020, 1200);
    label(Label4[1], "Label4", 1, 1440, 1020, 720);
    label(Label4[2], "Label4", 2, 3120, 1020, 720);
    label(Label4[3], "Label4", 3, 4800, 1020, 840);
    for (int i = 0; i < 2; ++i) {
        auto& t = Text1[static_cast<std::size_t>(i)];
        t = std::make_unique<forms::TextBox>(*this, "Text1", i);
        t->Move(2220 + i * 1680, 960, 780, 315);
        t->SetLocked(true);
    }
    label(Label4[4], "Label4", 4, kProgramWindowsGap, 1500, 1200);
    // Positions of the buttons by index: read, write, edit, compare, close. Edit sits on the row
    // of the program choice, 120 to the right of the combo box, which ends at 2400.
    const int lefts[5] = {1440, 2760, 2520, 4080, 4560};
    const int tops[5] = {1440, 1440, 480, 1440, 2400};
    for (int i = 0; i < 5; ++i) {
        auto& b = Command1[static_cast<std::size_t>(i)];
        b = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        b->Move(lefts[i], tops[i], 1200, kProgramWindowsButtonHeight);
        b->Click = [this, i] { Command1_Click(i); };
    }
    label(Label1[1], "Label1", 1, kProgramWindowsGap, 1980, 1200);
    label(Label2, "Label2", -1, 1440, 1980, 4320);
    label(Label6[0], "Label6", 0, kProgramWindowsGap, 3000, 600);
    label(Label6[1], "Label6", 1, 840, 3000, 1200);
    List1 = std::make_unique<forms::ListBox>(*this, "List1");
    List1->Move(kProgramWindowsGap, 3300, 5640, 2400);
    for (auto& l : Label6) l->SetVisible(false);
    List1->SetVisible(false);
    Move(0, 0, 6120, kDataHeight);
}

// Runs before the member editors are destroyed, so EditorWindows keeps no dangling pointers. A
// slot that already holds another window's editor is left alone.
prgope2_frm::~prgope2_frm() {
    for (std::size_t i = 0; i < editors_.size(); ++i)
        if (EditorWindows[i] == editors_[i].get()) EditorWindows[i] = nullptr;
}

void prgope2_frm::Form_Load() {
    try {
        ProgramDataWindowOpen = -1;
        FirstActivation = -1;
        app::ApplyFormLook(*this, -1);
        ProgramsModified = false;
        app::SelectedFilePath.clear();
        params::WindowBusyFlags[3] = 0;
        FormTexts.assign(16, std::string());
        // Entry 1 is the window caption, 2 to 4 go to Label1, 5 to 8 to the first four buttons, 9
        // to 13 to Label4 and 14 and 15 to Label6.
        if (app::LoadFormTexts(FormTexts, "A901") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 3; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(2 + i)]);
        for (int i = 0; i < 4; ++i)
            Command1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(5 + i)]);
        for (int i = 0; i < 5; ++i)
            Label4[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(9 + i)]);
        for (int i = 0; i < 2; ++i)
            Label6[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(14 + i)]);
        Command1[4]->SetCaption(app::CommonButtonTexts[3]);
        StepDsp();
        Combo1->Clear();
        for (int i = 0; i < kProgramCount; ++i) {
            auto& editor = editors_[static_cast<std::size_t>(i)];
            // An editor still loaded (hidden, by an error entry) stays; the others are made anew.
            if (!editor || !editor->IsLoaded()) editor = std::make_unique<prgedit2_frm>(i + 1);
            // Stored before the editor can load, as its Form_Load looks for itself here. The open
            // flag is reset just for editors that are not loaded, so a hidden one stays counted.
            EditorWindows[static_cast<std::size_t>(i)] = editor.get();
            if (!editor->IsLoaded()) EditorOpen[static_cast<std::size_t>(i)] = 0;
            Combo1->AddItem(" " + std::to_string(i + 1));
        }
        Combo1->SetListIndex(0);
        LoadInstructionTable();
        // Off until the window is activated; FollowTheEditors then turns them on if the amplifier
        // is online and no editor is open.
        EnableProgramButtons(false);
        if (app::LanguageCode == "US") List1->SetFontSize(10);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

// Returns whether an editor is open. An open one holds the transfers off, so the programs are not
// exchanged while their text is being edited. With none open but offline, the buttons stay as they
// are.
bool prgope2_frm::FollowTheEditors() {
    bool anyOpen = false;
    for (std::int16_t open : EditorOpen)
        if (open == -1) anyOpen = true;
    if (anyOpen)
        EnableProgramButtons(false);
    else if (app::IsOnline)
        EnableProgramButtons(true);
    return anyOpen;
}

void prgope2_frm::Form_Activate() {
    bool anyWords = false;
    // A non-zero first word counts as a program being present. Menu state 3 needs that and no open
    // editor.
    for (int i = 0; i < kProgramCount; ++i)
        if (ProgramTable[static_cast<std::size_t>(i)].Words[0] != 0) anyWords = true;
    if (FollowTheEditors())
        app::ShellSetMenuState(13, 0);
    else
        app::ShellSetMenuState(anyWords ? 3 : 13, 0);
    // Shown at the first activation after a load; FirstActivation is cleared below, so coming back
    // to the window does not repeat it.
    if (FirstActivation == -1 && !app::IsOnline) app::ShowMessage("0221", "", app::kStyleInformation, 0);
    // Closing an editor may have cleared the overflow mask without redrawing the counts, so dashes
    // are worked out again here.
    if (Text1[0]->Text() == "----") StepDsp();
    FirstActivation = 0;
}

void prgope2_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

// While a program's overflow bit is set no word count is shown, just dashes. Otherwise the two
// boxes add up to kProgramWords: 30 used leaves kProgramWords - 30.
void prgope2_frm::StepDsp() {
    if (WordOverflowMask != 0) {
        Text1[0]->SetText("----");
        Text1[1]->SetText("----");
        return;
    }
    const int used = CountProgramWords(false, 0);
    Text1[0]->SetText(std::to_string(used));
    Text1[1]->SetText(std::to_string(kProgramWords - used));
}

void prgope2_frm::CmpListHide() {
    List1->Clear();
    List1->SetVisible(false);
    for (auto& l : Label6) l->SetVisible(false);
    Form::SetHeight(kDataHeight);
}

void prgope2_frm::ShowCompareList() {
    for (auto& l : Label6) l->SetVisible(true);
    List1->SetVisible(true);
}

void prgope2_frm::AddCompareEntry(const std::string& entry) { List1->AddItem(entry); }

// Covers read, write and compare. Edit and close are not touched and stay usable without the
// amplifier.
void prgope2_frm::EnableProgramButtons(bool enabled) {
    // Transfers stay off while the last one found the amplifier unfit for programs.
    const bool on = enabled && !ProgramTransferFailed;
    Command1[0]->SetEnabled(on);
    Command1[1]->SetEnabled(on);
    Command1[3]->SetEnabled(on);
}

void prgope2_frm::Command1_Click(int index) {
    // Shared ending of the transfers. After a failed one the buttons stay off and the window is
    // not activated, but the mouse pointer is restored in both cases.
    auto finish = [this] {
        if (!ProgramTransferFailed) {
            EnableProgramButtons(true);
            if (Visible()) Activate();
        }
        forms::SetMousePointer(forms::vbDefault);
    };
    switch (index) {
    case 0:
        EnableProgramButtons(false);
        forms::SetMousePointer(forms::vbHourglass);
        CmpListHide();
        ReadProgramsFromAmp(ProgramTable, kReadForUser);
        // Label2 names the program file, which no longer describes the programs once they come
        // from the amplifier. The word counts follow at the end, from the table just read.
        app::ClearLabelText(*Label2);
        finish();
        StepDsp();
        break;
    case 1:
        forms::SetMousePointer(forms::vbHourglass);
        if (app::ShowMessage("9409", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) {
            forms::SetMousePointer(forms::vbDefault);
            return;
        }
        EnableProgramButtons(false);
        CmpListHide();
        // While this flag is 1, Form_QueryUnload refuses to close the window, so it cannot go away
        // in the middle of the write.
        params::WindowBusyFlags[3] = 1;
        WriteProgramsToAmp();
        params::WindowBusyFlags[3] = 0;
        finish();
        break;
    case 2: {
        EnableProgramButtons(false);
        const int program = Combo1->ListIndex();
        if (program < 0 || program >= kProgramCount) return;
        if (prgedit2_frm* editor = EditorWindows[static_cast<std::size_t>(program)]) {
            editor->Show();
            editor->Text1->SetFocus();
        }
        return;
    }
    case 3:
        forms::SetMousePointer(forms::vbHourglass);
        List1->Clear();
        List1->SetVisible(false);
        Form::SetHeight(kDataHeight);
        EnableProgramButtons(false);
        // A true result clears and hides the list; otherwise the window stays as the comparison
        // left it.
        if (CompareProgramsWithAmp(*this)) CmpListHide();
        finish();
        break;
    default: Unload(); return;
    }
    // Reached after read, write and compare. finish() may have turned the buttons on although the
    // connection was lost meanwhile, so they are turned off again.
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        EnableProgramButtons(false);
    }
}

void prgope2_frm::Form_QueryUnload(int& cancel, int) {
    if (params::WindowBusyFlags[3] == 1) {
        app::ShowMessage("9602", "", app::kStyleExclamation, 0);
        cancel = 1;
        return;
    }
    bool anyOpen = false;
    for (std::int16_t flag : EditorOpen)
        if (flag == -1) anyOpen = true;
    // One question here stands for all the editors; Form_Unload then closes them without asking
    // again.
    if (ProgramsModified && anyOpen &&
        app::ShowMessage("9400", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
        cancel = 1;
}

void prgope2_frm::Form_Unload(int&) {
    // Must come before the editors unload: their Form_QueryUnload asks while this is -1, and a
    // Cancel there would come too late.
    ProgramDataWindowOpen = 0;
    for (auto& editor : editors_)
        if (editor && editor->IsLoaded()) editor->Unload();
    app::ShellSetMenuState(0, 0);
}

}  // namespace twr::testrun
