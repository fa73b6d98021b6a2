#include "testrun/gui/prgedit_frm.h"

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/multiline_text_box.h"
#include "platform/forms/text_clipboard.h"
#include "platform/text/vb_error.h"
#include "testrun/gui/prgope_frm.h"

namespace twr::testrun {

namespace {

constexpr std::size_t kPrgeditTextCount = 11;

prgope_frm* Runner() { return dynamic_cast<prgope_frm*>(forms::FindLoadedForm("prgope_frm")); }

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

}  // namespace

prgedit_frm::prgedit_frm() : Form("prgedit_frm", forms::FormKind::MdiChild) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Label2 = std::make_unique<forms::Label>(*this, "Label2");
    Picture1 = std::make_unique<forms::Frame>(*this, "Picture1");
    Text1 = std::make_unique<forms::MultiLineTextBox>(*this, "Text1", -1, Picture1->Container());
    Check1 = std::make_unique<forms::CheckBox>(*this, "Check1");
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i] = std::make_unique<forms::CommandButton>(*this, "Command1", static_cast<int>(i));

    Move(0, 0, 8160, 6420);
    Label1->Move(240, 180, 7560, 255);
    Label2->Move(240, 540, 7560, 255);
    Picture1->Move(240, 900, 5520, 4680);
    Text1->Move(120, 240, 5280, 4320);
    for (std::size_t i = 0; i < Command1.size(); ++i)
        Command1[i]->Move(6000, 900 + static_cast<int>(i) * 600, 1800, 495);
    Check1->Move(6000, 4020, 1800, 315);

    for (int i = 0; i < 5; ++i) Command1[static_cast<std::size_t>(i)]->Click = [this, i] { Command1_Click(i); };
    Check1->Click = [this] { Check1_Click(); };
}

prgedit_frm::~prgedit_frm() = default;

std::string prgedit_frm::EditorText() const { return Text1->Text(); }
void prgedit_frm::SetEditorText(const std::string& text) { Text1->SetText(text); }

void prgedit_frm::Form_Load() {
    loadFailed_ = false;
    menuFlag_ = 0;
    try {
        ProgramEditorOpen = true;
        app::ApplyFormLook(*this, -1);
        app::CenterForm(*this);
        ProgramEmpty = true;
        std::vector<std::string> texts(kPrgeditTextCount);
        if (app::LoadFormTexts(texts, "3401") != -1) {
            loadFailed_ = true;
            return;
        }
        SetCaption(texts[1]);
        Label1->SetCaption(texts[2]);
        for (std::size_t i = 0; i < 3; ++i) Command1[i]->SetCaption(texts[i + 3]);
        Command1[3]->SetCaption(app::CommonButtonTexts[1]);
        Command1[4]->SetCaption(app::CommonButtonTexts[2]);
        Check1->SetCaption(texts[6]);
        prgope_frm* runner = Runner();
        Check1->SetValueQuiet(runner && runner->Label2->Visible() ? 1 : 0);
        openingCheck_ = Check1->Value();
        Label2->SetCaption(app::SelectedFilePath);
        app::SelectedFilePath.clear();
        openingLines_ = RunnerView().ProgramLines();
        Text1->SetText(JoinLines(openingLines_));
        if (openingLines_.empty()) openingLines_.push_back("");
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        loadFailed_ = true;
    }
}

void prgedit_frm::Form_Activate() {
    app::ShellSetMainMenuEnabled(4, 0, menuFlag_);
    if (loadFailed_) Unload();
}

void prgedit_frm::Check1_Click() {
    if (prgope_frm* runner = Runner()) runner->Label2->SetVisible(Check1->Value() == 1);
}

void prgedit_frm::Copy() {
    forms::TextClipboard& clipboard = forms::CurrentTextClipboard();
    clipboard.Clear();
    clipboard.SetText(Text1->SelText());
}

void prgedit_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0:
            Copy();
            Text1->SetFocus();
            break;
        case 1:
            Text1->SetSelText(forms::CurrentTextClipboard().Text());
            Text1->SetFocus();
            break;
        case 2:
            Copy();
            Text1->SetSelText("");
            Text1->SetFocus();
            break;
        case 3: {
            const std::int16_t result = PrgFileLoad(kProgramFromEditor, RunnerView(), *this);
            Text1->SetFocus();
            if (ProgramEmpty) {
                ProgramEdited = false;
                Unload();
                return;
            }
            // A program with faults stays here for correction.
            if (result != 0) return;
            if (app::IsOnline) RunnerView().SetStartEnabled(true);
            Unload();
            return;
        }
        case 4:
            if (!openingLines_.front().empty()) {
                Text1->SetText(JoinLines(openingLines_));
                // A read since the opening changed the step table: the opening program again.
                if (!ProgramEmpty) PrgFileLoad(kProgramFromEditor, RunnerView(), *this);
            }
            Check1->SetValueQuiet(openingCheck_);
            Check1_Click();
            ProgramEdited = false;
            Unload();
            return;
        default: break;
        }
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void prgedit_frm::Form_Unload(int& /*cancel*/) {
    ProgramEditorOpen = false;
    if (menuFlag_ == -1) app::ShellSetMainMenuEnabled(4, -1, menuFlag_);
    app::EmptyHandler(*this);
}

}  // namespace twr::testrun
