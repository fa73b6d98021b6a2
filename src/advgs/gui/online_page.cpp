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

namespace online_page {

// The result area of a page in its two layouts: with the details the settings grid and the
// selectors stand beside it; without them it takes their room too.
constexpr int kResultAreaLeft = 3480;
constexpr int kResultAreaWideLeft = 240;
constexpr int kResultAreaGain = kResultAreaLeft - kResultAreaWideLeft;

}  // namespace online_page

// The on-line page's result area (map or chart, result list, gain-selection and graph buttons)
// and the details switches of both result pages.
void DivoDevUDE_frm::BuildOnGsResultArea() {
    QWidget* results = Frame1[1]->Container();
    PictureGsResult[0] = std::make_unique<forms::PictureBox>(*this, "PictureGsResult", 0, results);
    PictureGsResult[0]->Move(120, 240, 5520, 2520);
    TChartOnlineGs[0] = std::make_unique<forms::Chart>(*this, "TChartOnlineGs", 0, results);
    TChartOnlineGs[0]->Move(120, 240, 5520, 2520);
    VSFlexGridGsResultList = std::make_unique<forms::FlexGrid>(*this, "VSFlexGridGsResultList", -1, results);
    VSFlexGridGsResultList->Move(120, 2880, 5520, 2160);
    CommandSelectBestOnGs = std::make_unique<forms::CommandButton>(*this, "CommandSelectBestOnGs", -1, results);
    CommandSelectBestOnGs->Move(2040, 5160, 1800, 375);
    CommandShowGpfOnGs = std::make_unique<forms::CommandButton>(*this, "CommandShowGpfOnGs", -1, results);
    CommandShowGpfOnGs->Move(3960, 5160, 1560, 375);
    // The details switch stands in its result area, beside the buttons.
    for (int k = 0; k < 2; ++k) {
        CheckDetails[k] = std::make_unique<forms::CheckBox>(*this, "CheckDetails", k, Frame1[k]->Container());
        CheckDetails[k]->Move(120, 5200, 1800, 300);
        CheckDetails[k]->SetValueQuiet(1);
    }
    ComboSelectResult[0]->Click = [this] {
        if (!WindowReady) return;
        std::int16_t listChanged = 0;
        ShowOnGsResult(listChanged);
    };
}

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

void DivoDevUDE_frm::CheckDetails_Click(int index) {
    if (index != 0 && index != 1) return;
    const bool details = CheckDetails[index]->Value() == 1;
    // The result area's controls by their names on either page; the direction selector is the
    // on-line page's alone.
    struct Named {
        const char* name;
        int index;
    };
    const Named area[2][3] = {{{"PictureOffGsResult", 0}, {"TChartOffGs", 0}, {"VSFlexGridOffGsResultList", -1}},
                              {{"PictureGsResult", 0}, {"TChartOnlineGs", 0}, {"VSFlexGridGsResultList", -1}}};
    forms::Frame& frame = *Frame1[index];
    const bool wideNow = frame.Left() == online_page::kResultAreaWideLeft;
    if (details == wideNow) {
        // The area gives the settings grid and the selectors their room back, or takes it.
        const int gain = details ? -online_page::kResultAreaGain : online_page::kResultAreaGain;
        frame.Move(details ? online_page::kResultAreaLeft : online_page::kResultAreaWideLeft, frame.Top(),
                   frame.Width() + gain, frame.Height());
        for (const Named& n : area[index])
            if (forms::Control* c = FindControl(n.name, n.index)) c->SetWidth(c->Width() + gain);
    }
    forms::Control* side[4] = {ComboSetCommand[1 + index].get(), ComboSetPosition[1 + index].get(),
                               index == 0 ? static_cast<forms::Control*>(VSFlexGridOffGS.get())
                                          : static_cast<forms::Control*>(VSFlexGridOnGS.get()),
                               index == 1 ? ComboSetCcwOrCw.get() : nullptr};
    for (forms::Control* c : side)
        if (c) c->SetVisible(details);
}

bool DivoDevUDE_frm::ShowOnGsResult(std::int16_t& listChangeFlg) {
    if (!WindowReady || FrameIndex < 3 || FrameIndex > 5) return true;
    try {
        const bool chart = ComboSelectResult[0]->ListIndex() == 3;
        TChartOnlineGs[0]->SetVisible(chart);
        PictureGsResult[0]->SetVisible(!chart);
        std::int16_t position = 0, command = 0;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[2]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[2]->ListIndex()), position, command, OnGsHea);
        if (listChangeFlg == -1) {
            FlexGridResultList list(*VSFlexGridGsResultList);
            InitResultListGrid(list, OnGsHea, true, false, false);
            listChangeFlg = 3;
        }
        // Nothing to draw before a run has handed its results over.
        if (OnGsResultTable.Positions() == 0 || position < 0 || command < 0 || position > OnGsResultTable.Positions() ||
            command > OnGsResultTable.Commands())
            return true;
        ShowGsResultsOn(OnGsResultTable.Cell(position, command), OnGsHea,
                        static_cast<std::int16_t>(ComboSetCcwOrCw->ListIndex()), ComboSelectResult[0]->ListIndex(),
                        *PictureGsResult[0], *TChartOnlineGs[0], *VSFlexGridGsResultList, listChangeFlg);
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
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

void DivoDevUDE_frm::ShowOnGsGraphButton(bool visible) { CommandShowGpfOnGs->SetVisible(visible); }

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
        ok = ShowOnGsResult(listChanged);
        // Drawn for one position, then for all of them (each choice redraws).
        ComboSetPosition[2]->SetListIndex(1);
        ComboSetPosition[2]->SetListIndex(0);
    }
    if (ok) {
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
