// The wizard's page 4, the off-line search: its run button with the progress dialog, the search
// driver with the window as its page, the progress steps routed to the dialog that runs the
// search, and the page's enabling and result display.
#include <functional>
#include <string>

#include "advgs/display/grid_rows.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/hea_init.h"
#include "advgs/wizard/auto_tune_run.h"
#include "advgs/wizard/offgs_page_rules.h"
#include "advgs/wizard/offgs_search.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"

namespace twr::advgs {

namespace offgs_page {
namespace {

// The window as the page the off-line search driver works on.
class WizardOffGsView final : public OffGsPageView {
public:
    explicit WizardOffGsView(DivoDevUDE_frm& w) : w_(w) {}
    void UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                std::int16_t commandIndex) override {
        w_.UpDateProgressBarOffGS(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
    }
    bool OffGsFrameEnable(bool tf, bool vsTf) override { return w_.OffGsFrameEnable(tf, vsTf); }
    bool RefreshOffGsGrid() override { return refresh_(); }
    bool ShowOffGsResult(std::int16_t& listChangeFlg) override { return w_.ShowOffGsResult(listChangeFlg); }
    std::function<bool()> refresh_;

private:
    DivoDevUDE_frm& w_;
};

// The window and its inertia-ratio dialog as the automatic run sees them.
class WizardAutoTuneView final : public AutoTuneView {
public:
    explicit WizardAutoTuneView(DivoDevUDE_frm& w) : w_(w) {}
    void ShowPhase(const std::string& caption) override {
        if (auto* dialog = dynamic_cast<HeaRunFBtuneAndOffGs_frm*>(forms::FindLoadedForm("HeaRunFBtuneAndOffGs_frm")))
            dialog->ShowPhase(caption);
    }
    bool ProcessBeforeFBtuneFrame() override { return w_.ProcessBeforeFBtuneFrame(); }
    bool FBGainTunening() override { return fbTuning_(); }
    bool ProcessBeforeOffGsFrame() override { return w_.ProcessBeforeOffGsFrame(); }
    std::int32_t OffLineGainSeach() override { return w_.OffLineGainSeach(); }
    void SetHourglass(bool on) override { forms::SetMousePointer(on ? forms::vbHourglass : forms::vbDefault); }
    std::function<bool()> fbTuning_;

private:
    DivoDevUDE_frm& w_;
};

}  // namespace
}  // namespace offgs_page

void DivoDevUDE_frm::BuildOffGsPage() {
    CommandOffGs = std::make_unique<forms::CommandButton>(*this, "CommandOffGs", -1, FrameHEA[4]->Container());
    CommandOffGs->Move(7560, 300, 1680, 375);
    CommandOffGs->Click = [this] { CommandOffGs_Click(); };
    QWidget* results = Frame1[0]->Container();
    CommandSelectBestOffGs = std::make_unique<forms::CommandButton>(*this, "CommandSelectBestOffGs", -1, results);
    CommandSelectBestOffGs->Move(2040, 5160, 1800, 375);
    CommandSelectBestOffGs->Click = [this] { CommandSelectBestOffGs_Click(); };
    CommandShowGpfOffGs = std::make_unique<forms::CommandButton>(*this, "CommandShowGpfOffGs", -1, results);
    CommandShowGpfOffGs->Move(3960, 5160, 1560, 375);
    CommandShowGpfOffGs->Click = [this] { CommandShowGpfOffGs_Click(); };
    ComboSelectResultOff[0]->Click = [this] { ComboSelectResultOff_Click(0); };
}

void DivoDevUDE_frm::BuildFinalSummary() {
    auto value = [&](int index, QWidget* in, int left, int top) {
        if (LabelLast[static_cast<std::size_t>(index)]) return;
        auto& label = LabelLast[static_cast<std::size_t>(index)];
        label = std::make_unique<forms::Label>(*this, "LabelLast", index, in);
        label->Move(left, top, 1200, 240);
        label->SetCaption("----");
    };
    // The 15 parameters in three columns; the targets and the chosen result's evaluation beside
    // the units of the conditions page.
    for (int k = 0; k < 15; ++k) value(30 + 2 * k, Frame2[0]->Container(), 1680 + (k % 3) * 2880, 360 + (k / 3) * 480);
    QWidget* reached = Frame2[1]->Container();
    value(10, reached, 2760, 720);
    value(11, reached, 4920, 720);
    for (int k = 0; k < 3; ++k) value(24 + k, reached, 2760 + k * 2160, 1080);
}

bool DivoDevUDE_frm::ProcessBeforeOffGsFrame() {
    if (HeaPageDone[4]) return false;
    OffGsHea = FbTuneHea;
    ResetSearchRanges(OffGsHea);
    RefreshOffGsGrid();
    OffGsFrameEnable(false, true);
    return true;
}

bool DivoDevUDE_frm::RefreshOffGsGrid() {
    FlexSettingsGrid grid(*VSFlexGridOffGS);
    return RefreshHeaGrids(grid, OffGsHea, 1);
}

bool DivoDevUDE_frm::OffGsFrameEnable(bool tf, bool vsTf) {
    Frame1[0]->SetEnabled(tf);
    ComboSelectResultOff[0]->SetEnabled(tf);
    ComboSetPosition[1]->SetEnabled(tf);
    ComboSetCommand[1]->SetEnabled(tf);
    CommandSelectBestOffGs->SetEnabled(tf);
    CommandShowGpfOffGs->SetEnabled(tf);
    CommandOffGs->SetEnabled(vsTf);
    return true;
}

bool DivoDevUDE_frm::ShowOffGsResult(std::int16_t& listChangeFlg) {
    if (!WindowReady || !HeaPageDone[4]) return true;
    std::int16_t position = 0, command = 0;
    GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[1]->ListIndex()),
                      static_cast<std::int16_t>(ComboSetCommand[1]->ListIndex()), position, command, OffGsHea);
    if (listChangeFlg == -1) listChangeFlg = 2;
    NotYetAvailable("ShowGsResults");
    return true;
}

void DivoDevUDE_frm::CommandOffGs_Click() {
    bool tf = true;
    if (CheckEraseProduct(4)) {
        FrameChangeEnable(false);
        forms::ShowForm("HeaRunOffGs_frm", forms::vbModal);
        tf = OffGsResult;
    }
    OffGsFrameEnable(tf, true);
    FrameChangeEnable(true);
}

void DivoDevUDE_frm::CommandSelectBestOffGs_Click() {
    offgs_page::WizardOffGsView view(*this);
    view.refresh_ = [this] { return RefreshOffGsGrid(); };
    const OffGsTakeOutcome outcome =
        TakeOffGsGains(*this, *this, view, static_cast<std::int16_t>(ComboSetPosition[1]->ListIndex()),
                       static_cast<std::int16_t>(ComboSetCommand[1]->ListIndex()));
    if (outcome == OffGsTakeOutcome::Declined) CommandNextFrame->SetFocus();
}

void DivoDevUDE_frm::CommandShowGpfOffGs_Click() {
    if (!CheckGraphNotMeasuring()) return;
    if (OffGsGraphNeedsChoice(ComboSetPosition[1]->ListIndex(), ComboSetCommand[1]->ListIndex()))
        OpenMediateGpf(4);
    else
        OpenGpfOfGs(4);
}

void DivoDevUDE_frm::ComboSelectResultOff_Click(int) {
    if (!WindowReady) return;
    std::int16_t listChanged = 0;
    ShowOffGsResult(listChanged);
}

bool DivoDevUDE_frm::SetHeaDataToOffGsWindow() {
    const bool visible = FrameHEA[4]->Visible();
    FrameHEA[4]->SetVisible(true);
    SetGainsOfResult(OffGsHea, OffGsHea.RecommendedResult);
    if (OffGsHea.SelectedResult != -1) SetGainsOfResult(OffGsHea, OffGsHea.SelectedResult);
    RefreshOffGsGrid();
    std::int16_t listChanged = -1;
    ShowOffGsResult(listChanged);
    const bool enabled = OffGsFrameEnable(true, true);
    FrameHEA[4]->SetVisible(visible);
    return enabled;
}

bool DivoDevUDE_frm::SetHeaResult() {
    for (const auto& [index, text] : HeaResultLabels(OnGsHea))
        if (forms::Label* label = LabelLast[static_cast<std::size_t>(index)].get()) label->SetCaption(text);
    return true;
}

std::int32_t DivoDevUDE_frm::OffLineGainSeach() {
    offgs_page::WizardOffGsView view(*this);
    view.refresh_ = [this] { return RefreshOffGsGrid(); };
    return ::twr::advgs::OffLineGainSeach(*this, view);
}

bool DivoDevUDE_frm::AutoFBtuneAndOffGs() {
    offgs_page::WizardAutoTuneView view(*this);
    view.fbTuning_ = [this] { return FBGainTunening(); };
    return ::twr::advgs::AutoFBtuneAndOffGs(*this, view);
}

bool DivoDevUDE_frm::UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                            std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                            std::int16_t commandIndex) {
    if (OffGsHea.AutoRun) {
        if (auto* dialog = dynamic_cast<HeaRunFBtuneAndOffGs_frm*>(forms::FindLoadedForm("HeaRunFBtuneAndOffGs_frm")))
            dialog->UpdateProgBar(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
        return true;
    }
    if (auto* dialog = dynamic_cast<HeaRunOffGs_frm*>(forms::FindLoadedForm("HeaRunOffGs_frm")))
        dialog->UpdateProgBar(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
    return true;
}

}  // namespace twr::advgs
