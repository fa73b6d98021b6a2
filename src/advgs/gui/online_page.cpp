// The wizard's on-line page and final page: the run button that opens the on-line run window,
// the results it hands back, the page given back after a run, the final write of the adopted
// gains and the conditions page's parameter-list button.
#include "advgs/engine/best_result.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/work_folders.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "graph/graph_window.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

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

}  // namespace twr::advgs
