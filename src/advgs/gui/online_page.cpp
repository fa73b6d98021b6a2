// The wizard's on-line page and final page: the run button that opens the on-line run window,
// the results it hands back, the page given back after a run, the result display with its
// selectors, the gain selection, the graph button, the details switch of both result pages, the
// final write of the adopted gains and the conditions page's parameter-list button.
#include "advgs/display/result_display.h"
#include "advgs/display/result_marks.h"
#include "advgs/engine/best_result.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/result_controls.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/value_ranges.h"
#include "advgs/records/work_folders.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "graph/graph_window.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

// The gain-selection and graph buttons, the details switches and the position, command and
// direction selectors of the result pages.
void DivoDevUDE_frm::WireResultSelectors() {
    CommandSelectBestOnGs->Click = [this] { CommandSelectBestOnGs_Click(); };
    CommandShowGpfOnGs->Click = [this] { CommandShowGpfOnGs_Click(); };
    for (int k = 0; k < 2; ++k) CheckDetails[k]->Click = [this, k] { CheckDetails_Click(k); };
    ComboSetCcwOrCw->Click = [this] {
        if (!WindowReady) return;
        std::int16_t listChanged = -1;
        ShowOnGsResult(listChanged);
    };
    for (int k : {1, 2}) {
        ComboSetCommand[k]->Click = [this, k] { ComboSetCommand_Click(k); };
        ComboSetPosition[k]->Click = [this, k] { ComboSetPosition_Click(k); };
    }
}

void DivoDevUDE_frm::ComboSetCommand_Click(int index) {
    if (!WindowReady || (FrameIndex != 4 && FrameIndex != 5)) return;
    std::int16_t listChanged = -1;
    if (index == 1) ShowOffGsResult(listChanged);
    if (index == 2) ShowOnGsResult(listChanged);
}

void DivoDevUDE_frm::ComboSetPosition_Click(int index) {
    if (!WindowReady || FrameIndex < 3 || FrameIndex > 5) return;
    std::int16_t listChanged = -1;
    if (index == 1) ShowOffGsResult(listChanged);
    if (index == 2) ShowOnGsResult(listChanged);
}

void DivoDevUDE_frm::CommandSelectBestOnGs_Click() {
    try {
        // Neither a pick nor a recommendation: there is no gain set to adopt, and nothing changes.
        if (OnGsHea.UserResult < 0 && OnGsHea.RecommendedResult < 0) {
            app::ShowMessage("0481", "", app::kStyleExclamation, 0);
            return;
        }
        std::int32_t chosen = -1;
        GetChosenResultIndex(chosen, OnGsHea);
        OnGsHea.SelectedResult = chosen;
        std::int16_t position = 0, command = 0;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[2]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[2]->ListIndex()), position, command, OnGsHea);
        TakeSelectedResult(OnGsHea, position, command, OnGsResultTable);
        SetGainsOfResult(OnGsHea, OnGsHea.SelectedResult);
        RefreshOnGsGrid();
        std::int16_t listChanged = -1;
        ShowOnGsResult(listChanged);
        // The final page is built again with these gains.
        HeaPageDone[6] = false;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

void DivoDevUDE_frm::CommandShowGpfOnGs_Click() {
    if (!CheckGraphNotMeasuring()) return;
    // "All" or no choice in a selector names no single recorded move: the user picks one.
    const bool choose = ComboSetCommand[2]->ListIndex() <= 0 || ComboSetPosition[2]->ListIndex() <= 0 ||
                        ComboSetCcwOrCw->ListIndex() <= 0;
    if (choose)
        OpenMediateGpf(5);
    else
        OpenGpfOfGs(5);
}

void DivoDevUDE_frm::CommandStartOnLGS_Click() {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        return;
    }
    if (OnGsHea.SaveGraphs) {
        bool graphOpen = false;
        IsHeaFormOpen(1, graphOpen);
        if (graphOpen && !graph::GraphOnlineReady) {
            app::ShowMessage("0468", "", app::kStyleInformation, 0);
            return;
        }
        if (!CheckGraphNotMeasuring()) return;
    }
    // The question comes first: refused, the adopted result and the page stay as they were.
    if (!CheckEraseProduct(5)) return;
    OnGsHea.SelectedResult = -1;
    OnGsHea.RecommendedResult = -1;
    OnGsHea.UserResult = -1;
    OnGsHea.PositionCount = OnGsHea.BothDirections ? OffGsHea.PositionCount : std::int16_t{1};
    OnGsHea.CommandCount = OnGsHea.BothDirections ? OffGsHea.CommandCount : std::int16_t{1};
    HeaEditData = OnGsHea;
    OnGsFrameEnable(false, false);
    CommandStartOnLGS->SetEnabled(false);
    FrameChangeEnable(false);
    if (forms::Form* run = forms::ShowForm("HeaGS_frm")) {
        if (run->IsLoaded()) run->Activate();
    }
}

void DivoDevUDE_frm::CommandWriteResult_Click() {
    try {
        for (HeaParamRow& row : OnGsHea.SystemRows)
            if (row.Abbrev == "ATU") row.Value = "0003";
        if (WriteResultToAmp(OnGsHea))
            app::ShowMessage("0408", "", app::kStyleInformation, 0);
        else
            app::ShowMessage("0409", "", app::kStyleExclamation, 0);
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
        app::ShowMessage("0409", "", app::kStyleExclamation, 0);
    }
}

bool DivoDevUDE_frm::PutOnGsResult() {
    OnGsResultTable = OnGsHandoverTable;
    bool found = false;
    if (!SpreadResults(OnGsHea, OnGsResultTable)) return false;
    return SelectBestOnGsResult(OnGsHea, OnGsResultTable, found);
}

bool DivoDevUDE_frm::SetHeaDataToOnGsWindow() {
    const bool visible = FrameHEA[5]->Visible();
    FrameHEA[5]->SetVisible(true);
    bool ok = SetGainsOfResult(OnGsHea, OnGsHea.RecommendedResult);
    if (ok && OnGsHea.SelectedResult != -1) ok = SetGainsOfResult(OnGsHea, OnGsHea.SelectedResult);
    // The page's grid shows the adopted gains (also on a project just opened).
    if (ok) ok = RefreshOnGsGrid();
    if (ok) {
        HeaEditData = OnGsHea;
        std::int16_t listChanged = -1;
        ShowOnGsResult(listChanged);
        // Each change draws the displays: at last for all positions.
        if (ComboSetPosition[2]->ListCount() > 1) ComboSetPosition[2]->SetListIndex(1);
        ComboSetPosition[2]->SetListIndex(0);
        HeaPageDone[5] = true;
        HeaPageDone[6] = false;
        ok = SetOnGsControlTrue();
    }
    FrameHEA[5]->SetVisible(visible);
    return ok;
}

bool DivoDevUDE_frm::SetOnGsControlTrue() {
    bool ok = OnGsFrameEnable(true, true);
    CommandStartOnLGS->SetEnabled(true);
    if (!HeaPageDone[5]) {
        ok = RecreateFolder(OnGsFolder) && ok;
        ok = OnGsFrameEnable(false, true) && ok;
    }
    FrameChangeEnable(true);
    return ok;
}

// ---- the result display and the picks

bool DivoDevUDE_frm::ShowOnGsResult(std::int16_t& listChangeFlg) {
    try {
        if (!WindowReady || FrameIndex < 3 || FrameIndex > 5) return true;
        ShowResultViewKind(5, ComboSelectResult[0]->ListIndex() == kCriterionChart);
        std::int16_t position = 0, command = 0;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[2]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[2]->ListIndex()), position, command, OnGsHea);
        if (listChangeFlg == -1) {
            SetOnGsResultList();
            listChangeFlg = kListOnGs;
        }
        // Before a run the table holds no cell: nothing to show.
        if (position < 0 || command < 0 || OnGsResultTable.Positions() == 0 || position > OnGsResultTable.Positions() ||
            command > OnGsResultTable.Commands())
            return true;
        {
            ResultListBusy busy(resultListBusy_);
            ShowGsResultsOn(OnGsResultTable.Cell(position, command), OnGsHea,
                            static_cast<std::int16_t>(ComboSetCcwOrCw->ListIndex()), ComboSelectResult[0]->ListIndex(),
                            *PictureGsResult[0], *TChartOnlineGs[0], *VSFlexGridGsResultList, listChangeFlg);
        }
        if (listChangeFlg > 1) VSFlexGridGsResultList_AfterRefill();
        return true;
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
        return false;
    }
}

void DivoDevUDE_frm::PictureGsResult_MouseDown(int, int button, int, double x, double y) {
    PressOnResultMap(5, button, x, y);
}

void DivoDevUDE_frm::TChartOnlineGs_ClickSeries(int, int series) { ClickOnResultChart(5, series); }

void DivoDevUDE_frm::VSFlexGridGsResultList_SelChange() { ResultListRowChanged(5); }

void DivoDevUDE_frm::VSFlexGridGsResultList_AfterRefill() { ReselectUserRow(5); }

}  // namespace twr::advgs
