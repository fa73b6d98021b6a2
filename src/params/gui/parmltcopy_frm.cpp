#include "params/gui/parmltcopy_frm.h"

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "params/gui/paramlt_frm.h"
#include "params/multi_axis.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

constexpr int kParmltcopyTextCount = 8;
constexpr int kParmltcopyFixedCols = 5;

ParaMlt_frm* MultiAxisWindow() { return dynamic_cast<ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm")); }

std::string ParmltcopyEntry(const std::vector<std::string>& texts, int n) {
    return n >= 0 && n < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(n)] : std::string();
}

}  // namespace

void RegisterMultiAxisCopy() {
    forms::RegisterFormType("ParMltCopy_frm", [] { return std::make_unique<ParMltCopy_frm>(); });
}

ParMltCopy_frm::ParMltCopy_frm() : Form("ParMltCopy_frm", forms::FormKind::Dialog) {
    for (int i = 0; i < 2; ++i) {
        const auto at = static_cast<std::size_t>(i);
        Label1[at] = std::make_unique<forms::Label>(*this, "Label1", i);
        Label1[at]->Move(240, 270 + i * 520, 2000, 255);
        Combo1[at] = std::make_unique<forms::ComboBox>(*this, "Combo1", i);
        Combo1[at]->Move(2400, 210 + i * 520, 2000, 330);
        Command1[at] = std::make_unique<forms::CommandButton>(*this, "Command1", i);
        Command1[at]->Move(1100 + i * 1700, 1400, 1500, 420);
        Command1[at]->Click = [this, i] { Command1_Click(i); };
    }
    Move(0, 0, 4800, 2450);
}

ParMltCopy_frm::~ParMltCopy_frm() = default;

void ParMltCopy_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, -1);
        app::CenterForm(*this);
        FormTexts.assign(kParmltcopyTextCount, std::string());
        if (app::LoadFormTexts(FormTexts, "D601") != -1) {
            Unload();
            return;
        }
        SetCaption(ParmltcopyEntry(FormTexts, 1));
        Label1[0]->SetCaption(ParmltcopyEntry(FormTexts, 2));
        Label1[1]->SetCaption(ParmltcopyEntry(FormTexts, 3));
        Command1[0]->SetCaption(ParmltcopyEntry(FormTexts, 4));
        Command1[1]->SetCaption(app::CommonButtonTexts[3]);
        for (auto& box : Combo1) {
            box->Clear();
            for (const std::string& station : app::HostStationList) {
                if (!text::Trim(station).empty()) box->AddItem(text::Trim(station));
            }
        }
        // The source is the axis the window's current column shows, the target the first axis.
        if (ParaMlt_frm* window = MultiAxisWindow(); window && window->VSFlexGrid1) {
            Combo1[0]->SetListIndexQuiet(window->VSFlexGrid1->Col() - kParmltcopyFixedCols);
        }
        Combo1[1]->SetListIndexQuiet(0);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void ParMltCopy_frm::Command1_Click(int index) {
    if (index == 1) {
        Unload();
        return;
    }
    if (index != 0) return;
    try {
        CopyColumn();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void ParMltCopy_frm::CopyColumn() {
    const int s = Combo1[0]->ListIndex();
    const int d = Combo1[1]->ListIndex();
    const std::string stations = Combo1[0]->Text() + " -> " + Combo1[1]->Text();
    const AxisCopyOutcome outcome = CopyAxisValues(s, d);
    if (outcome.verdict == AxisCopyVerdict::SameAxis) {
        app::ShowMessage("0305", stations, app::kStyleInformation, 0);
        return;
    }
    if (outcome.verdict == AxisCopyVerdict::OtherKind) {
        app::ShowMessage("9740", stations, app::kStyleInformation, 0);
        return;
    }
    if (ParaMlt_frm* window = MultiAxisWindow()) window->AxisCopied(d, outcome.blockChanged);
    app::ShowMessage("0324", "", app::kStyleInformation, 0);
}

void ParMltCopy_frm::Form_Unload(int&) {
    if (ParaMlt_frm* window = MultiAxisWindow()) window->CopyWindowClosed();
}

}  // namespace twr::params
