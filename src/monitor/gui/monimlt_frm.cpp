#include "monitor/gui/monimlt_frm.h"

#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/station_selection.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::monitor {

namespace {

constexpr forms::VbColor kEvenRowColour = forms::RGB(192, 255, 255);
constexpr forms::VbColor kSilentAxisColour = forms::RGB(128, 128, 128);
constexpr forms::VbColor kNoItemColour = forms::RGB(224, 224, 224);
constexpr int kMinimumBorder = 100;  // twips: a dragged border never goes below this
constexpr int kGridCols = kMltSlots + 1;
constexpr int kMonimltGridWidth = 700 + kMltSlots * 2120 + 90;
constexpr int kGridHeight = 3900;
constexpr int kMonimltButtonTop = 120 + kGridHeight + 120;

}  // namespace

moniMlt_frm::moniMlt_frm() : MonitorWindow("moniMlt_frm", "D301", 5, -1) {
    using namespace forms;
    MSFlexGrid1 = std::make_unique<FlexGrid>(*this, "MSFlexGrid1");
    MSFlexGrid1->Move(120, 120, kMonimltGridWidth, kGridHeight);
    MSFlexGrid1->SetCols(kGridCols);
    MSFlexGrid1->SetRows(1);
    MSFlexGrid1->SetFixedRows(1);
    MSFlexGrid1->SetFixedCols(1);
    MSFlexGrid1->SetAllowUserResizing(flexResizeBoth);
    MSFlexGrid1->MouseMove = [this](int b, int s, double x, double y) { MSFlexGrid1_MouseMove(b, s, x, y); };
    const int lefts[3] = {120, 1560, 3000};
    for (int k = 0; k < 3; ++k) {
        Command1[k] = std::make_unique<CommandButton>(*this, "Command1", k);
        Command1[k]->Move(lefts[k], kMonimltButtonTop, 1320, 375);
        Command1[k]->Click = [this, k] { Command1_Click(k); };
    }
    Command2 = std::make_unique<CommandButton>(*this, "Command2");
    Command2->Move(120 + kMonimltGridWidth - 1320, kMonimltButtonTop, 1320, 375);
    Command2->Click = [this] { Command2_Click(); };
    Timer1->TimerEvent = [this] { Timer1_Timer(); };
    Move(0, 0, kMonimltGridWidth + 360, kMonimltButtonTop + 375 + 600);
}

moniMlt_frm::~moniMlt_frm() = default;

void moniMlt_frm::Form_Load() {
    try {
        EndFlg = false;
        MltMonitorReopen = 0;
        if (!LoadPattern()) return;
        SetCaption(texts[1]);
        MSFlexGrid1->SetTextMatrix(0, 0, texts[5]);
        for (int k = 0; k < 3; ++k) Command1[k]->SetCaption(texts[static_cast<std::size_t>(k + 2)]);
        Command2->SetCaption(app::CommonButtonTexts[3]);
        const bool jp = app::LanguageCode == "JP";
        multiAxisMonitorState.DefaultRowHeight = jp ? 350 : 330;
        MSFlexGrid1->SetFixedAlignment(-1, forms::flexAlignCenterCenter);
        MSFlexGrid1->SetColWidth(-1, 2120);
        MSFlexGrid1->SetColWidth(0, std::max(700, MSFlexGrid1->TextWidthTwips(texts[5])));  // its heading fits
        MSFlexGrid1->SetRowHeight(0, jp ? 500 : 800);
        for (int c = 1; c < kGridCols; ++c) MSFlexGrid1->SetColAlignment(c, forms::flexAlignRightCenter);
    } catch (const vb::VbError& e) {
        Trap(e);
        forms::SetMousePointer(forms::vbDefault);
        CloseRequested = true;
    }
}

void moniMlt_frm::Form_Activate() {
    try {
        if (UnloadRequested || CloseRequested) {
            Command2_Click();
            return;
        }
        if (Activated) {
            // Started offline, then chosen again online in the selection window: open now.
            if (!multiAxisMonitorState.Stations.current && MltMonitorReopen == 1) {
                comm::CloseStations(multiAxisMonitorState.Stations);
                MltMonitorReopen = 0;
                OpenAndStart();
            }
            return;
        }
        ActivateFirst();
    } catch (const vb::VbError& e) {
        Trap(e);
        Command2_Click();
    }
}

void moniMlt_frm::ActivateFirst() {
    auto& s = multiAxisMonitorState;
    Activated = true;
    CopyAxisLists(s.AxisList, s.ModelList);
    if (MltMonitorTablesBuilt == 0 && !BuildMltTables()) {
        Command2_Click();
        return;
    }
    for (std::size_t i = 0; i < s.AxisList.size(); ++i)
        if (s.AxisList[i].empty()) MltMonitorAxisFlags[i] = 0;
    SetGrdData(s.AxisList);
    SetGrdTtl();
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        DspDmyName();
        return;
    }
    OpenAndStart();
}

// Opens the station objects, reads which axes answer and the type-24 axes' parameter, then polls.
bool moniMlt_frm::OpenAndStart() {
    auto& s = multiAxisMonitorState;
    std::vector<std::int16_t> answers;
    if (!comm::OpenStations(s.Stations) || !ReadAnswerFlags(answers)) {
        Command2_Click();
        return false;
    }
    DoEvents();
    if (EndFlg) {
        Command2_Click();
        return false;
    }
    if (!ReadType24Params(answers)) {
        Command2_Click();
        return false;
    }
    StartTimer(kMltPollMs);
    return true;
}

void moniMlt_frm::Form_Unload(int&) {
    EndFlg = true;
    StopTimer();
    comm::CloseStations(multiAxisMonitorState.Stations);
}

void moniMlt_frm::Timer1_Timer() {
    try {
        Command1[2]->SetEnabled(true);
        if (EndFlg) return;
        if (!app::IsOnline) {
            StopTimer();
            if (auto& current = multiAxisMonitorState.Stations.current) {
                LONG unused = 0;
                current->Close(&unused);
            }
        }
        if (!monitor::moniAxisAccess(0, *this)) {
            CloseRequested = true;
            Command2_Click();
        }
    } catch (const vb::VbError& e) {
        Trap(e);
        CloseRequested = true;
        Command2_Click();
    }
}

void moniMlt_frm::Command1_Click(int index) {
    try {
        switch (index) {
        case 0:
            SetNowGrdH();
            Command1[2]->SetEnabled(false);
            forms::ShowForm("moniMltSel_frm");
            break;
        case 1: moniDetail(); break;
        case 2: moniMltClr(); break;
        default: break;
        }
    } catch (const vb::VbError& e) {
        Trap(e);
    }
}

void moniMlt_frm::moniMltClr() {
    if (EndFlg) return;
    Command1[0]->SetEnabled(false);
    Command1[2]->SetEnabled(false);
    forms::SetMousePointer(forms::vbHourglass);
    const bool wasRunning = Timer1->Enabled();
    StopTimer();
    if (monitor::moniAxisAccess(1, *this)) {
        if (EndFlg) return;
        Command1[0]->SetEnabled(true);
        Command1[2]->SetEnabled(true);
        forms::SetMousePointer(forms::vbDefault);
        if (wasRunning && app::IsOnline) StartTimer(kMltPollMs);
    } else {
        CloseRequested = true;
        StopTimer();
        Command1[0]->SetEnabled(true);
        forms::SetMousePointer(forms::vbDefault);
    }
}

void moniMlt_frm::moniDetail() {
    const bool wasRunning = Timer1->Enabled();
    StopTimer();
    app::FindHelpTopic(600, 21, 0, 0);
    if (wasRunning && app::IsOnline) StartTimer(kMltPollMs);
}

void moniMlt_frm::Command2_Click() {
    EndFlg = true;
    SetNowGrdH();
    for (forms::Form* f : forms::LoadedForms())
        if (f->Name() == "moniMltSel_frm") f->Unload();
    Unload();
}

void moniMlt_frm::DoEvents() { forms::DoEvents(); }

void moniMlt_frm::SetGrdData(const std::vector<std::string>& axes) {
    const bool running = Timer1->Enabled();
    StopTimer();
    auto& s = multiAxisMonitorState;
    int rows = 1;
    MSFlexGrid1->SetRows(1);
    for (std::size_t i = 0; i < axes.size() && i < static_cast<std::size_t>(kMltAxisPositions); ++i) {
        if (axes[i].empty() || MltMonitorAxisFlags[i] != 1) continue;
        MSFlexGrid1->SetRows(++rows);
        const int row = rows - 1;
        const auto at = static_cast<std::size_t>(row - 1);
        const double height = at < s.RowHeights.size() && s.RowHeights[at] > 0 ? s.RowHeights[at] : s.DefaultRowHeight;
        MSFlexGrid1->SetRowHeight(row, static_cast<int>(height));
        MSFlexGrid1->SetTextMatrix(row, 0, axes[i]);
        ChgGrdRowColr(row);
    }
    if (running) StartTimer(kMltPollMs);
}

void moniMlt_frm::SetNowGrdH() {
    auto& heights = multiAxisMonitorState.RowHeights;
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) {
        if (heights.size() < static_cast<std::size_t>(r)) heights.resize(static_cast<std::size_t>(r), 0.0);
        heights[static_cast<std::size_t>(r - 1)] = MSFlexGrid1->RowHeight(r);
    }
}

void moniMlt_frm::SetGrdTtl() {
    for (int k = 0; k < kMltSlots; ++k) {
        const MltMonitorSlot& slot = MltMonitorSlots[static_cast<std::size_t>(k)];
        std::string title = slot.itemName + "\r";
        if (!text::Trim(slot.unit).empty()) title += "[" + slot.unit + "]";
        MSFlexGrid1->SetTextMatrix(0, k + 1, title);
        if (slot.itemNumber == "0") ChgGrdColColr(k + 1);
    }
}

void moniMlt_frm::SetOffDt(int row) {
    for (int c = 1; c < kGridCols; ++c) MSFlexGrid1->SetTextMatrix(row, c, "----");
    ChgGrdRowColrAmp(row, 0);
}

void moniMlt_frm::DspDmyName() {
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) SetOffDt(r);
    Command1[2]->SetEnabled(false);
}

void moniMlt_frm::SetValue(int row, int col, const std::string& text) { MSFlexGrid1->SetTextMatrix(row, col, text); }

void moniMlt_frm::CellColours(int row, int col, forms::VbColor back, forms::VbColor fore) {
    MSFlexGrid1->SetRow(row);
    MSFlexGrid1->SetCol(col);
    MSFlexGrid1->SetCellBackColor(back);
    if (fore >= 0) MSFlexGrid1->SetCellForeColor(fore);
}

// A data row's look: even rows shaded, every item cell right-aligned, a slot without an item
// greyed with its text hidden.
void moniMlt_frm::ChgGrdRowColr(int row) {
    const int keepRow = MSFlexGrid1->Row(), keepCol = MSFlexGrid1->Col();
    for (int c = 1; c < kGridCols; ++c) {
        const bool noItem = MltMonitorSlots[static_cast<std::size_t>(c - 1)].itemNumber == "0";
        if (noItem)
            CellColours(row, c, kNoItemColour, kNoItemColour);
        else
            CellColours(row, c, row % 2 == 0 ? kEvenRowColour : 0, forms::RGB(0, 0, 0));
        MSFlexGrid1->SetCellAlignment(forms::flexAlignRightCenter);
    }
    MSFlexGrid1->SetRow(keepRow);
    MSFlexGrid1->SetCol(keepCol);
}

// The axis cell: bdt 0 grey (the axis is silent), otherwise the grid's own colour.
void moniMlt_frm::ChgGrdRowColrAmp(int row, int bdt) {
    if (row < 1 || row >= MSFlexGrid1->Rows()) return;
    const int keepRow = MSFlexGrid1->Row(), keepCol = MSFlexGrid1->Col();
    CellColours(row, 0, bdt == 0 ? kSilentAxisColour : 0, -1);
    MSFlexGrid1->SetRow(keepRow);
    MSFlexGrid1->SetCol(keepCol);
}

void moniMlt_frm::ChgGrdColColr(int col) {
    const int keepRow = MSFlexGrid1->Row(), keepCol = MSFlexGrid1->Col();
    for (int r = 1; r < MSFlexGrid1->Rows(); ++r) CellColours(r, col, kNoItemColour, kNoItemColour);
    MSFlexGrid1->SetRow(keepRow);
    MSFlexGrid1->SetCol(keepCol);
}

void moniMlt_frm::MSFlexGrid1_MouseMove(int, int, double, double) {
    for (int c = 0; c < MSFlexGrid1->Cols(); ++c)
        if (MSFlexGrid1->ColWidth(c) < kMinimumBorder) MSFlexGrid1->SetColWidth(c, kMinimumBorder);
    for (int r = 0; r < MSFlexGrid1->Rows(); ++r)
        if (MSFlexGrid1->RowHeight(r) < kMinimumBorder) MSFlexGrid1->SetRowHeight(r, kMinimumBorder);
}

}  // namespace twr::monitor
