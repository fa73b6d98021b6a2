#include "params/gui/prcnv_frm.h"

#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/hook_list.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "params/gui/prcnvrslt_frm.h"
#include "params/hooks.h"
#include "platform/forms/controls.h"
#include "platform/text/path_util.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

constexpr int kPrcnvTextCount = 18;
constexpr int kHelpTopic = 255;
constexpr std::int16_t kPrcnvStyleYesNoQuestion = 36;
const char* const kFilter = "*.prm|*.prm";
const char* const kExtension = "prm";

// The file errors a handler reports with their description; any other error is "0039".
void ReportError(const vb::VbError& error) {
    const int n = error.number;
    if (n == 52 || (n >= 61 && n <= 71) || n == 75 || n == 76) {
        app::ShowMessage("0012", std::to_string(n) + "\r\n" + error.description, app::kStyleExclamation, 0);
    } else {
        app::ReportRunTimeError(error);
    }
}

}  // namespace

PrCnv_frm::PrCnv_frm() : Form("PrCnv_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 3; ++i) {
        Label1.push_back(std::make_unique<forms::Label>(*this, "Label1", i));
        Command2.push_back(std::make_unique<forms::CommandButton>(*this, "Command2", i));
        Command2.back()->Click = [this, i] { Command2_Click(i); };
    }
    for (int i = 0; i < 9; ++i) Label3.push_back(std::make_unique<forms::Label>(*this, "Label3", i));
    Label4 = std::make_unique<forms::Label>(*this, "Label4", 0);
    Text1 = std::make_unique<forms::TextBox>(*this, "Text1");
    Command3 = std::make_unique<forms::CommandButton>(*this, "Command3");
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    Command3->Click = [this] { Command3_Click(); };
    Command1->Click = [this] { Command1_Click(); };

    Label1[0]->Move(120, 120, 7600, 280);
    Label4->Move(120, 440, 6100, 300);
    Command2[0]->Move(6360, 400, 1400, 380);
    Label1[1]->Move(120, 960, 7600, 280);
    Text1->Move(120, 1280, 6100, 330);
    Command2[1]->Move(6360, 1255, 1400, 380);
    Label1[2]->Move(120, 1840, 7600, 280);
    for (int i = 0; i < 8; ++i) Label3[static_cast<std::size_t>(i)]->Move(240, 2160 + i * 300, 7500, 280);
    Label3[8]->Move(120, 4620, 7600, 280);
    Command2[2]->Move(3540, 5040, 1300, 400);
    Command3->Move(4960, 5040, 1300, 400);
    Command1->Move(6380, 5040, 1300, 400);
    Move(0, 0, 8100, 6200);
}

PrCnv_frm::~PrCnv_frm() = default;

void PrCnv_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        FormTexts.assign(kPrcnvTextCount + 1, std::string());
        if (app::LoadFormTexts(FormTexts, "C101") != -1) {
            Unload();
            return;
        }
        SetCaption(FormTexts[1]);
        for (int i = 0; i < 3; ++i) {
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(2 + i)]);
            Command2[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(5 + i)]);
        }
        for (int i = 0; i < 8; ++i)
            Label3[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(9 + i)]);
        Command3->SetCaption(FormTexts[17]);
        Label3[8]->SetCaption(FormTexts[18]);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        Label4->SetCaption("");
        Text1->SetText("");
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void PrCnv_frm::Form_Unload(int&) {
    if (forms::Form* result = forms::FindLoadedForm("PrCnvRslt_frm")) result->Unload();
}

void PrCnv_frm::Command2_Click(int index) {
    try {
        switch (index) {
        case 0: ChooseSource(); break;
        case 1: ChooseDestination(); break;
        case 2: Convert(); break;
        default: break;
        }
    } catch (const vb::VbError& error) {
        ReportError(error);
    }
}

void PrCnv_frm::ChooseSource() {
    std::string folder = app::ProjectFolder;
    const std::int16_t chosen = app::CallHook(Hooks().openFileDialog, "params::Hooks().openFileDialog", std::int16_t{2},
                                              kFilter, kExtension, std::array<std::string, 2>{kExtension, ""}, folder);
    if (chosen != 1) return;
    const std::string path = app::SelectedFilePath;
    if (!text::FileExists(path)) {
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
        return;
    }
    const std::string last = text::Right(path, 3);
    if (last != "prm" && last != "PRM") {
        app::ShowMessage("0277", kExtension, app::kStyleExclamation, 0);
        return;
    }
    Label4->SetCaption(path);
    CommonEnding();
}

void PrCnv_frm::ChooseDestination() {
    std::string folder = app::ProjectFolder;
    const std::int16_t chosen = app::CallHook(Hooks().saveFileDialog, "params::Hooks().saveFileDialog", std::int16_t{2},
                                              kFilter, kExtension, std::array<std::string, 2>{kExtension, ""}, folder);
    if (chosen == 1) Text1->SetText(app::SelectedFilePath);
    CommonEnding();
}

void PrCnv_frm::CommonEnding() {
    app::SelectedFilePath.clear();
    if (text::Trim(Text1->Text()) == text::Trim(Label4->Caption()))
        app::ShowMessage("0131", "", app::kStyleExclamation, 0);
}

void PrCnv_frm::Convert() {
    Conversion.SrcPrmPath = text::Trim(Label4->Caption());
    Conversion.DstPrmPath = text::Trim(Text1->Text());
    if (Conversion.SrcPrmPath.empty() || Conversion.DstPrmPath.empty()) return;
    Conversion.DstPrmPath = CompleteDestinationPath(Conversion.SrcPrmPath, Conversion.DstPrmPath);
    // The same file under another spelling would be overwritten while it is read.
    if (IsSameFile(Conversion.DstPrmPath, Conversion.SrcPrmPath)) {
        app::ShowMessage("9714", "", app::kStyleExclamation, 0);
        return;
    }
    const char* question = text::FileExists(Conversion.DstPrmPath) ? "0126" : "0275";
    if (app::ShowMessage(question, "", kPrcnvStyleYesNoQuestion, 0) != app::kButtonYes) return;
    forms::SetMousePointer(forms::vbHourglass);
    const bool done = PrChkKBA(Conversion) && WriteConvertedFile(Conversion) == 0 && SetCnvRslt();
    forms::SetMousePointer(forms::vbDefault);
    if (!done) {
        app::ShowMessage("0260", "", app::kStyleExclamation, 0);
        return;
    }
    app::SelectedFilePath.clear();
}

bool PrCnv_frm::SetCnvRslt() {
    try {
        auto* result = dynamic_cast<PrCnvRslt_frm*>(forms::FormInstance("PrCnvRslt_frm"));
        if (!result) return false;
        result->Show();
        if (!result->IsLoaded()) return false;
        result->ShowResult(TakeResultRows(Conversion), Conversion.SrcPrmPath, Conversion.DstPrmPath);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

void PrCnv_frm::Command3_Click() { app::FindHelpTopic(kHelpTopic, 0, 0, 0); }

void PrCnv_frm::Command1_Click() { Unload(); }

void RegisterConversionWindows() {
    forms::RegisterFormType("PrCnv_frm", [] { return std::make_unique<PrCnv_frm>(); });
    forms::RegisterFormType("PrCnvRslt_frm", [] { return std::make_unique<PrCnvRslt_frm>(); });
}

}  // namespace twr::params
