// The wizard's page 4, the off-line search: its run button with the progress dialog, the search
// driver with the window as its page, the progress steps routed to the dialog that runs the
// search, and the page's enabling and result display.
#include <functional>
#include <initializer_list>
#include <string>

#include "advgs/display/grid_rows.h"
#include "advgs/display/result_marks.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/gui/result_controls.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/value_ranges.h"
#include "advgs/wizard/auto_tune_run.h"
#include "advgs/wizard/offgs_page_rules.h"
#include "advgs/wizard/offgs_search.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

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
    // The page's controls are those of the shared make-up of pages 4 and 5.
    CommandOffGs->Click = [this] { CommandOffGs_Click(); };
    CommandSelectBestOffGs->Click = [this] { CommandSelectBestOffGs_Click(); };
    CommandShowGpfOffGs->Click = [this] { CommandShowGpfOffGs_Click(); };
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
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             Frame1[0].get(), ComboSelectResultOff[0].get(), VSFlexGridOffGsResultList.get(), ComboSetPosition[1].get(),
             ComboSetCommand[1].get(), CommandSelectBestOffGs.get(), CommandShowGpfOffGs.get(),
             PictureOffGsResult[0].get(), TChartOffGs[0].get(), Label1[8].get(), Label1[9].get(), Label1[12].get(),
             Label1[13].get(), Label1[16].get()})
        c->SetEnabled(tf);
    SetGsFrameButtonImages(*Image2[10], *Image2[12], *Image2[11], *Image2[1], tf);
    CommandSetDetail[2]->SetEnabled(vsTf);
    VSFlexGridOffGS->SetEnabled(vsTf);
    CommandOffGs->SetEnabled(vsTf);
    return true;
}

bool DivoDevUDE_frm::ShowOffGsResult(std::int16_t& listChangeFlg) {
    try {
        if (!WindowReady || !HeaPageDone[4]) return true;
        ShowResultViewKind(4, ComboSelectResultOff[0]->ListIndex() == kCriterionChart);
        std::int16_t position = 0, command = 0;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[1]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[1]->ListIndex()), position, command, OffGsHea);
        if (listChangeFlg == -1) {
            SetOffGsResultList();
            listChangeFlg = kListOffGs;
        }
        // A table without the cell (no search has filled it) has nothing to show.
        if (position < 0 || command < 0 || position > OffGsResultTable.Positions() ||
            command > OffGsResultTable.Commands() || OffGsResultTable.Positions() == 0)
            return true;
        {
            ResultListBusy busy(resultListBusy_);
            ShowGsResultsOn(OffGsResultTable.Cell(position, command), OffGsHea, kDirection1,
                            ComboSelectResultOff[0]->ListIndex(), *PictureOffGsResult[0], *TChartOffGs[0],
                            *VSFlexGridOffGsResultList, listChangeFlg);
        }
        if (listChangeFlg > 1) VSFlexGridOffGsResultList_AfterRefill();
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// ---- picking a result on the page

void DivoDevUDE_frm::PictureOffGsResult_MouseDown(int, int button, int, double x, double y) {
    PressOnResultMap(4, button, x, y);
}

void DivoDevUDE_frm::TChartOffGs_ClickSeries(int, int series) { ClickOnResultChart(4, series); }

void DivoDevUDE_frm::VSFlexGridOffGsResultList_SelChange() { ResultListRowChanged(4); }

void DivoDevUDE_frm::VSFlexGridOffGsResultList_AfterRefill() { ReselectUserRow(4); }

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
