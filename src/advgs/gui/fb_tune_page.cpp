// Page 3 of the wizard, the F/B tuning: its controls, the run button, the display list and the
// cursor and settings buttons. The page's decisions are advgs/wizard/fb_page.h; the window hands
// them its controls through FbTuneWindowPage.
#include <memory>

#include "advgs/display/grid_rows.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/wizard/fb_page.h"
#include "app/message_service.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"

namespace twr::advgs {

namespace fb_tune_page {

// The page's controls as the page's routines ask for them.
class FbTuneWindowPage final : public FbTunePageView {
public:
    explicit FbTuneWindowPage(DivoDevUDE_frm& w) : w_(w) {}

    int ChosenPosition() const override { return w_.ComboSetPosition[0]->ListIndex(); }
    int ChosenDisplay() const override { return w_.ComboSelectFBtuneDispData->ListIndex(); }
    int DisplayEntryCount() const override { return w_.ComboSelectFBtuneDispData->ListCount(); }
    void SetDisplayList(const std::vector<std::string>& entries, int chosen) override {
        forms::ComboBox& list = *w_.ComboSelectFBtuneDispData;
        list.Clear();
        for (const std::string& e : entries) list.AddItem(e);
        list.SetListIndexQuiet(chosen);
    }
    bool RefreshGrid(int kind) override {
        // Kind 0 is this page's grid; 1 and 2 the search pages' grids, each on its own record.
        forms::FlexGrid& target = kind == 0   ? *w_.VSFlexGridFBTune
                                  : kind == 1 ? *w_.VSFlexGridOffGS
                                              : *w_.VSFlexGridOnGS;
        const HeaData& record = kind == 0 ? w_.FbTuneHea : kind == 1 ? w_.OffGsHea : w_.OnGsHea;
        FlexSettingsGrid grid(target);
        return RefreshHeaGrids(grid, record, kind);
    }
    void SetHourglass(bool on) override { forms::SetMousePointer(on ? forms::vbHourglass : forms::vbDefault); }
    void ShowInertiaRatioDialog() override {
        // Without the inertia-ratio dialog the record goes on as it is: confirmed unchanged.
        if (forms::Form* dialog = forms::FormInstance("HeaRunFBtuneAndOffGs_frm")) dialog->Show(forms::vbModal);
    }

private:
    DivoDevUDE_frm& w_;
};

}  // namespace fb_tune_page

using fb_tune_page::FbTuneWindowPage;

void DivoDevUDE_frm::BuildFbTunePage() {
    QWidget* page = FrameHEA[3]->Container();
    ComboSelectFBtuneDispData = std::make_unique<forms::ComboBox>(*this, "ComboSelectFBtuneDispData", -1, page);
    ComboSelectFBtuneDispData->Move(2760, 330, 3600, 315);
    ComboSelectFBtuneDispData->Click = [this] { ComboSelectFBtuneDispData_Click(); };
    CommandSetDetail[1] = std::make_unique<forms::CommandButton>(*this, "CommandSetDetail", 1, page);
    CommandSetDetail[1]->Move(6840, 300, 2400, 375);
    CommandSetDetail[1]->Click = [this] { CommandSetDetail_Click(1); };
    const int buttonTop = 6180, buttonWidth = 2160;
    auto button = [&](std::unique_ptr<forms::CommandButton>& b, const char* name, int k) {
        b = std::make_unique<forms::CommandButton>(*this, name, -1, page);
        b->Move(240 + k * (buttonWidth + 120), buttonTop, buttonWidth, 375);
    };
    button(CommandAutoScaleAtFB, "CommandAutoScaleAtFB", 0);
    button(CommandCursolForFB, "CommandCursolForFB", 1);
    button(CommandShowFBSet, "CommandShowFBSet", 2);
    button(Command2, "Command2", 3);
    CommandCursolForFB->Click = [this] { CommandCursolForFB_Click(); };
    CommandShowFBSet->Click = [this] { CommandShowFBSet_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    CommandAutoScaleAtFB->Click = [this] { NotYetAvailable("AutoScaleForTChart"); };
    // The position shown is drawn on top of the others.
    ComboSetPosition[0]->Click = [this] {
        if (WindowReady) PlotFBResult();
    };
}

void DivoDevUDE_frm::OnInitialFBtuneFrame() {
    const auto& t = WizardText;
    CommandSetDetail[1]->SetCaption(t[31]);
    CommandAutoScaleAtFB->SetCaption(t[74]);
    CommandCursolForFB->SetCaption(t[75]);
    Command2->SetCaption(t[76]);
    CommandShowFBSet->SetCaption(t[77]);
    ComboSelectFBtuneDispData->Clear();
    ComboSelectFBtuneDispData->AddItem(t[119]);
    ComboSelectFBtuneDispData->SetListIndexQuiet(0);
}

bool DivoDevUDE_frm::ProcessBeforeFBtuneFrame() {
    if (!CopyGpfFile()) return false;
    FbTuneWindowPage view(*this);
    return PrepareFbTunePage(*this, view);
}

bool DivoDevUDE_frm::FBGainTunening() {
    FbTuneWindowPage view(*this);
    return advgs::FBGainTunening(*this, view, HeaMachineData, FbLoopResponses);
}

void DivoDevUDE_frm::SetFBCombo() {
    FbTuneWindowPage view(*this);
    advgs::SetFBCombo(*this, view, HeaMachineData, FbLoopResponses);
}

bool DivoDevUDE_frm::PlotFBResult() {
    FbTuneWindowPage view(*this);
    return advgs::PlotFBResult(*this, HeaMachineData, FbLoopResponses, view);
}

bool DivoDevUDE_frm::SetFBtuneToBasePara() { return advgs::SetFBtuneToBasePara(FbTuneHea); }

void DivoDevUDE_frm::Command2_Click() {
    // The page changes and the settings button stay locked while the tuning runs; a new tuning
    // discards the later pages' results, and a finished one prepares the off-line search page.
    CommandShowFBSet->SetEnabled(false);
    FrameChangeEnable(false);
    if (CheckEraseProduct(3) && FBGainTunening()) {
        HeaPageDone[3] = true;
        ProcessBeforeOffGsFrame();
    }
    CommandShowFBSet->SetEnabled(true);
    FrameChangeEnable(true);
}

void DivoDevUDE_frm::ComboSelectFBtuneDispData_Click() {
    if (WindowReady) PlotFBResult();
}

void DivoDevUDE_frm::CommandCursolForFB_Click() {
    // The cursor reads the charts' points into its read-out window; both come with the chart
    // control.
    HeaEditData = FbTuneHea;
    NotYetAvailable("HeaFBCursor_frm");
}

void DivoDevUDE_frm::CommandShowFBSet_Click() {
    HeaEditData = FbTuneHea;
    forms::Form* dialog = forms::FormInstance("HeaFBSet_frm");
    if (!dialog) {
        NotYetAvailable("HeaFBSet_frm");
        return;
    }
    dialog->Show(forms::vbModal);
}

}  // namespace twr::advgs
