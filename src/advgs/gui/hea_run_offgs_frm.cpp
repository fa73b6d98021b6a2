#include "advgs/gui/hea_run_offgs_frm.h"

#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/wizard/offgs_search.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "platform/forms/controls.h"

namespace twr::advgs {

namespace hea_run_offgs {
namespace {

DivoDevUDE_frm* TheWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

}  // namespace
}  // namespace hea_run_offgs

HeaRunOffGs_frm::HeaRunOffGs_frm() : Form("HeaRunOffGs_frm", forms::FormKind::Dialog) {
    Label1 = std::make_unique<forms::Label>(*this, "Label1");
    Label1->Move(240, 240, 5400, 300);
    ProgressBar = std::make_unique<forms::ProgressBar>(*this, "ProgressBar");
    ProgressBar->Move(240, 660, 5400, 300);
    Command = std::make_unique<forms::CommandButton>(*this, "Command");
    Command->Move(4200, 1140, 1440, 375);
    Command->Click = [this] { Command_Click(); };
    Move(0, 0, 6000, 2160);
}

HeaRunOffGs_frm::~HeaRunOffGs_frm() = default;

void HeaRunOffGs_frm::Form_Load() {
    searched_ = false;
    running_ = false;
    if (DivoDevUDE_frm* wizard = hea_run_offgs::TheWizard()) {
        wizard->OffGsCancelFlg = false;
        wizard->OffGsResult = false;
    }
    app::ApplyFormLook(*this, 0);
    std::vector<std::string> texts(3);
    if (app::LoadFormTexts(texts, "F101") != -1) {
        Unload();
        return;
    }
    SetCaption(texts[1]);
    Label1->SetCaption(texts[1]);
    Command->SetCaption(texts[2]);
    ProgressBar->SetMin(0);
    ProgressBar->SetMax(100);
    ProgressBar->SetValue(0);
}

void HeaRunOffGs_frm::Form_Activate() {
    // Without the wizard there is no search to run: the dialog only shows itself until closed.
    DivoDevUDE_frm* wizard = hea_run_offgs::TheWizard();
    if (searched_ || !wizard) return;
    searched_ = true;
    running_ = true;
    const std::int32_t code = wizard->OffLineGainSeach();
    running_ = false;
    if (wizard->OffGsCancelFlg) {
        app::ShowMessage("0480", "", app::kStyleExclamation, 0);
        wizard->OffGsResult = false;
    } else if (code == kOffGsFailed || code == kOffGsCheckFailed || code == kOffGsNoneFound) {
        app::ShowMessage("0400", "", app::kStyleExclamation, 0);
        wizard->OffGsResult = false;
    } else {
        wizard->OffGsResult = true;
    }
    Unload();
}

void HeaRunOffGs_frm::Command_Click() { Unload(); }

void HeaRunOffGs_frm::Form_QueryUnload(int& cancel, int) {
    DivoDevUDE_frm* wizard = hea_run_offgs::TheWizard();
    if (wizard && !wizard->OffGsResult) wizard->OffGsCancelFlg = true;
    // The search lets window events run: the dialog stays until the search has seen the cancel
    // and ended; it then closes itself.
    if (running_) cancel = 1;
}

void HeaRunOffGs_frm::UpdateProgBar(std::int32_t gsIndex, std::int32_t gsCount, std::int16_t cellIndex,
                                    std::int16_t cellCount, std::int16_t, std::int16_t) {
    ProgressBar->SetValue(OffGsProgressPercent(gsIndex, gsCount, cellIndex, cellCount));
}

}  // namespace twr::advgs
