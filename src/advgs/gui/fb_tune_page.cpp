// Page 3 of the wizard, the F/B tuning: its controls, the run button, the display list, the gain
// and phase charts with their scroll bars and reference lines, the settings grid's edits and the
// cursor, auto-scale and settings buttons. The page's decisions are advgs/wizard/fb_page.h and
// chart_scroll.h; the window hands them its controls through FbTuneWindowPage and FbChartPair.
#include <algorithm>
#include <memory>

#include "advgs/display/grid_edit.h"
#include "advgs/display/grid_rows.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaFBSet_frm.h"
#include "advgs/gui/fb_chart_pair.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/wizard/chart_scroll.h"
#include "advgs/wizard/fb_page.h"
#include "app/message_service.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"

namespace twr::advgs {

namespace fb_tune_page {

// The page's controls as the page's routines ask for them.
class FbTuneWindowPage final : public FbTunePageView {
public:
    // Holds nothing but a reference to the window, so the handlers below make one on the stack for
    // each call and nothing is carried over between calls.
    explicit FbTuneWindowPage(DivoDevUDE_frm& w) : w_(w) {}

    int ChosenPosition() const override { return w_.ComboSetPosition[0]->ListIndex(); }
    int ChosenDisplay() const override { return w_.ComboSelectFBtuneDispData->ListIndex(); }
    int DisplayEntryCount() const override { return w_.ComboSelectFBtuneDispData->ListCount(); }
    void SetDisplayList(const std::vector<std::string>& entries, int chosen) override {
        forms::ComboBox& list = *w_.ComboSelectFBtuneDispData;
        // Cleared first, so the entries replace the old list and `chosen` counts within the new
        // one.
        list.Clear();
        for (const std::string& e : entries) list.AddItem(e);
        list.SetListIndexQuiet(chosen);
    }
    bool RefreshGrid(int kind) override {
        // Kind 0 is this page's grid; 1 and 2 the search pages' grids, each on its own record.
        forms::FlexGrid& target = kind == 0   ? *w_.VSFlexGridFBTune
                                  : kind == 1 ? *w_.VSFlexGridOffGS
                                              : *w_.VSFlexGridOnGS;
        // Chosen by the same tests as the grid above, and the two must change together, or one
        // page's grid would show another page's record. Any kind other than 0 and 1 is treated as
        // the on-line page.
        const HeaData& record = kind == 0 ? w_.FbTuneHea : kind == 1 ? w_.OffGsHea : w_.OnGsHea;
        FlexSettingsGrid grid(target);
        return RefreshHeaGrids(grid, record, kind);
    }
    void SetHourglass(bool on) override { forms::SetMousePointer(on ? forms::vbHourglass : forms::vbDefault); }

    // ---- the charts
    void ClearChartSeries(int chart) override {
        forms::Chart& c = Chart(chart);
        // The series are emptied one by one and left in place, so PlotCurve can fill them again
        // under the same index.
        for (int k = 0; k < c.SeriesCount(); ++k) c.ClearSeries(k);
    }
    // Points are added to what the series already holds, so a replot needs ClearChartSeries first.
    // A series index beyond the present count creates the ones before it too: index 2 on a chart
    // without series adds 0, 1 and 2.
    void PlotCurve(int chart, int series, const std::vector<double>& xHz, const std::vector<double>& y,
                   std::int32_t colour) override {
        // Series are added only as far as the index needs, so a redraw keeps the series count.
        forms::Chart& c = Chart(chart);
        while (c.SeriesCount() <= series) c.AddSeries(forms::ChartSeriesKind::Line);
        // Lists of unequal length are cut to the shorter one: 200 frequencies with 198 values plot
        // 198 points.
        const std::size_t n = std::min(xHz.size(), y.size());
        for (std::size_t j = 0; j < n; ++j) c.AddXY(series, xHz[j], y[j]);
        c.SetSeriesColor(series, colour);
    }
    void AutoScaleChart(int chart) override { AutoScaleForTChart(*w_.FbCharts, chart); }
    // An index outside the chart's series gives an empty list instead of an access out of range.
    // The result is a copy, so it stays valid when the chart is cleared or replotted.
    std::vector<double> SeriesX(int chart, int series) const override {
        const forms::Chart& c = Chart(chart);
        return series >= 0 && series < c.SeriesCount() ? c.Series(series).X : std::vector<double>{};
    }
    std::vector<double> SeriesY(int chart, int series) const override {
        const forms::Chart& c = Chart(chart);
        return series >= 0 && series < c.SeriesCount() ? c.Series(series).Y : std::vector<double>{};
    }
    int SeriesCount(int chart) const override { return Chart(chart).SeriesCount(); }
    void BottomAxisRange(int chart, double& minimum, double& maximum) const override {
        minimum = Chart(chart).AxisMinimum(forms::ChartAxis::Bottom);
        maximum = Chart(chart).AxisMaximum(forms::ChartAxis::Bottom);
    }
    bool BottomAxisLogarithmic(int chart) const override {
        return Chart(chart).AxisLogarithmic(forms::ChartAxis::Bottom);
    }
    // Returns the state after the switch, read back from the chart.
    bool ToggleCursor(int chart) override {
        forms::Chart& c = Chart(chart);
        c.SetCursorActive(!c.CursorActive());
        return c.CursorActive();
    }
    double CursorX(int chart) const override { return Chart(chart).CursorX(); }
    void SetCursorX(int chart, double x) override { Chart(chart).SetCursorX(x); }
    void ShowCursorReadout(const std::array<double, 3>& readout) override {
        // Unlike CopyCursor, which only updates a read-out that is already loaded, this asks for
        // the form to be shown. If no form of the expected type comes back, the values are
        // dropped.
        auto* readOut = dynamic_cast<HeaFBCursor_frm*>(forms::ShowForm("HeaFBCursor_frm"));
        if (readOut) readOut->UpData(readout);
    }
    // Closing the read-out switches both cursors off.
    void CloseCursorReadout() override { UnloadHeaForm(4); }

    // ---- the settings grid and its editor
    bool IsGroupRow(int row) const override { return w_.VSFlexGridFBTune->IsGroupRow(row); }
    std::int32_t RowData(int row) const override { return w_.VSFlexGridFBTune->RowData(row); }
    std::string CellText(int row, int col) const override { return w_.VSFlexGridFBTune->TextMatrix(row, col); }
    std::string EditText() const override { return w_.VSFlexGridFBTune->EditText(); }
    void SetEditText(const std::string& text) override { w_.VSFlexGridFBTune->SetEditText(text); }
    int ComboIndex() const override { return w_.VSFlexGridFBTune->ComboIndex(); }
    void SetComboList(const std::string& list) override { w_.VSFlexGridFBTune->SetComboList(list); }
    void SetTypedEntryStyle(bool on) override {
        FlexSettingsGrid grid(*w_.VSFlexGridFBTune);
        if (on) {
            SetGridEditStyle(grid);
        } else {
            grid.SetTypedEntryStyle(false);
        }
    }
    // Shown modally, so the call returns only once the dialog has been closed.
    void ShowInertiaRatioDialog() override {
        // Without the inertia-ratio dialog the record goes on as it is: confirmed unchanged.
        if (forms::Form* dialog = forms::FormInstance("HeaRunFBtuneAndOffGs_frm")) dialog->Show(forms::vbModal);
    }

private:
    // The index is used unchecked: it must be 0 or 1, and BuildFbTunePage must have made the
    // charts.
    forms::Chart& Chart(int chart) const { return *w_.TChartFBtune[static_cast<std::size_t>(chart)]; }
    DivoDevUDE_frm& w_;
};

// Where the page's charts and bars lie (twips): the charts right of the settings grid, each with
// its vertical bar, the horizontal bar of both below them.
constexpr int kFbChartLeft = 3480, kFbChartWidth = 5400, kFbChartTop = 780, kFbChartHeight = 2520;
// The layout is tight: the two charts start at 780 and 3300, the horizontal bar at 5820, and it
// ends at 6075, just above the buttons at 6180. On the left the grid ends at 3360, 120 short of
// the charts.
constexpr int kFbBarThickness = 255;
// The bars' travel; the program moves their minimum and value only.
constexpr int kFbBarMaximum = 100;
// All three colour bytes are equal, so this is a light grey whichever way red and blue are
// ordered.
constexpr forms::VbColor kFbChartPanel = 0xD7D7D7;
constexpr forms::VbColor kFbChart3DLight = forms::SystemColor(22);

}  // namespace fb_tune_page

using fb_tune_page::FbTuneWindowPage;

// Makes the controls and connects their events; captions, titles and colours follow in
// OnInitialFBtuneFrame, which needs everything made here. FrameHEA[3] and ComboSetPosition[0] are
// used, not made, so they must exist beforehand.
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
        // Buttons are spaced 2280 apart: k = 0 starts at 240 and k = 3 at 7080, ending at 9240,
        // level with the right edge of CommandSetDetail[1].
        b->Move(240 + k * (buttonWidth + 120), buttonTop, buttonWidth, 375);
    };
    button(CommandAutoScaleAtFB, "CommandAutoScaleAtFB", 0);
    button(CommandCursolForFB, "CommandCursolForFB", 1);
    button(CommandShowFBSet, "CommandShowFBSet", 2);
    button(Command2, "Command2", 3);
    CommandCursolForFB->Click = [this] { CommandCursolForFB_Click(); };
    CommandShowFBSet->Click = [this] { CommandShowFBSet_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    CommandAutoScaleAtFB->Click = [this] { CommandAutoScaleAtFB_Click(); };
    // The position shown is drawn on top of the others; an open read-out follows it.
    ComboSetPosition[0]->Click = [this] {
        // The charts and FbCharts are made further down in this method, so a click arriving before
        // the window is ready must not reach the lines below.
        if (!WindowReady) return;
        PlotFBResult();
        // After the replot, so the read-out takes its values from the curves now on the charts.
        if (TChartFBtune[0]->CursorActive()) FbCharts->CopyCursor(0);
    };

    using namespace fb_tune_page;
    for (int c = 0; c < 2; ++c) {
        const auto i = static_cast<std::size_t>(c);
        const int top = kFbChartTop + c * kFbChartHeight;
        TChartFBtune[i] = std::make_unique<forms::Chart>(*this, "TChartFBtune", c, page);
        TChartFBtune[i]->Move(kFbChartLeft, top, kFbChartWidth, kFbChartHeight);
        // Frequency responses are read over decades of frequency.
        TChartFBtune[i]->SetAxisLogarithmic(forms::ChartAxis::Bottom, true);
        VScrollFB[i] = std::make_unique<forms::ScrollBar>(*this, "VScrollFB", c, page, true);
        VScrollFB[i]->Move(kFbChartLeft + kFbChartWidth, top, kFbBarThickness, kFbChartHeight);
    }
    HScrollFB = std::make_unique<forms::ScrollBar>(*this, "HScrollFB", -1, page);
    HScrollFB->Move(kFbChartLeft, kFbChartTop + 2 * kFbChartHeight, kFbChartWidth, kFbBarThickness);
    for (forms::ScrollBar* bar : {HScrollFB.get(), VScrollFB[0].get(), VScrollFB[1].get()}) {
        // Maximum before minimum, so the minimum is not set above it. A range from 100 to 100
        // leaves nothing to scroll until a minimum is lowered. All of this happens before
        // FbChartPair installs its Change handlers, so these settings do not reach
        // OnScrollBarChange.
        bar->SetMax(kFbBarMaximum);
        bar->SetMin(kFbBarMaximum);
        bar->SetValue(kFbBarMaximum);
        bar->SetSmallChange(1);
        bar->SetLargeChange(10);
    }
    // The pair keeps plain pointers to the charts and bars and a reference to ChartSyncBusy, so
    // setting its scroll guard sets the window's own flag. Remaking any of these controls means
    // remaking the pair as well.
    FbCharts = std::make_unique<FbChartPair>(
        std::array<forms::Chart*, 2>{TChartFBtune[0].get(), TChartFBtune[1].get()}, *HScrollFB,
        std::array<forms::ScrollBar*, 2>{VScrollFB[0].get(), VScrollFB[1].get()}, ChartSyncBusy);
    FbCharts->SelectedPosition = [this] { return ComboSetPosition[0]->ListIndex(); };
    // Replaces the pair's nearest-point search with the page's own rule, which reads the curves
    // through a temporary view.
    FbCharts->PointIndexOf = [this](std::int32_t& index, std::int16_t position, double frequency) {
        FbTuneWindowPage view(*this);
        return CalcFBCursolIndex(index, position, frequency, view);
    };
    // The chart index is ignored, as both charts get the same treatment. The namespace has to be
    // written out because the window has a member of the same name, which only requests a redraw.
    FbCharts->Drawn = [](int, FbChartCanvas& canvas) { advgs::OnInitialFBThart(canvas); };

    // The settings grid below the position choice.
    VSFlexGridFBTune = std::make_unique<forms::FlexGrid>(*this, "VSFlexGridFBTune", -1, page);
    VSFlexGridFBTune->Move(240, 780, 3120, 5280);
    VSFlexGridFBTune->SetEditable(true);
    VSFlexGridFBTune->SetDblClickEdits(true);
    VSFlexGridFBTune->BeforeEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridFBTune_BeforeEdit(row, col, cancel);
    };
    VSFlexGridFBTune->ValidateEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridFBTune_ValidateEdit(row, col, cancel);
    };
}

// Can run again on a page already in use: lists, grid and curves are reset, not added to.
// BuildFbTunePage must have run and WizardText must be filled.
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
    FlexSettingsGrid grid(*VSFlexGridFBTune);
    RefreshHeaGrids(grid, FbTuneHea, 0);
    // The charts start empty: a page set up again shows no curves of a discarded tuning, nor a
    // read-out of them.
    CloseFbCursorIfActive();
    for (int c = 0; c < 2; ++c) {
        FbCharts->SetTchartZoom(c);
        FbCharts->SetChartColours(c, fb_tune_page::kFbChartPanel, fb_tune_page::kFbChart3DLight);
        FbTuneWindowPage(*this).ClearChartSeries(c);
        // Last in the loop, so the redraw shows the new colours and the emptied series; it also
        // brings the reference lines back through Drawn.
        OnInitialFBThart(c);
    }
    // Only chart 1 gets a title on the bottom axis: it is the lower of the two, and both share the
    // frequency axis.
    FbCharts->SetAxisTitle(1, FbAxis::Bottom, t[78]);
    FbCharts->SetAxisTitle(0, FbAxis::Left, t[79]);
    FbCharts->SetAxisTitle(1, FbAxis::Left, t[80]);
}

// Draws nothing itself: it asks for a redraw, and the lines are drawn when the chart reports back
// through Drawn. An index other than 0 or 1 is refused with false.
bool DivoDevUDE_frm::OnInitialFBThart(int index) {
    if (index < 0 || index > 1) return false;
    FbCharts->Redraw(index);
    return true;
}

void DivoDevUDE_frm::CommandAutoScaleAtFB_Click() {
    AutoScaleForTChart(*FbCharts, 0);
    AutoScaleForTChart(*FbCharts, 1);
}

void DivoDevUDE_frm::VSFlexGridFBTune_BeforeEdit(int row, int col, bool& cancel) {
    FbTuneWindowPage view(*this);
    FbTuneBeforeEdit(*this, view, row, col, cancel);
}

void DivoDevUDE_frm::VSFlexGridFBTune_ValidateEdit(int row, int col, bool& cancel) {
    FbTuneWindowPage view(*this);
    // The window is passed twice because it fills two separate parameters of the routine.
    FbTuneValidateEdit(*this, *this, view, HeaMachineData, FbLoopResponses, row, col, cancel);
}

bool DivoDevUDE_frm::ProcessBeforeFBtuneFrame() {
    // The page is prepared only after this step has succeeded; otherwise the method returns false
    // with the page's controls untouched by PrepareFbTunePage.
    if (!CopyGpfFile()) return false;
    FbTuneWindowPage view(*this);
    return PrepareFbTunePage(*this, view);
}

bool DivoDevUDE_frm::FBGainTunening() {
    FbTuneWindowPage view(*this);
    // Without the qualifier the name would resolve to this member, whose parameters do not match.
    // The same holds for SetFBCombo, PlotFBResult and SetFBtuneToBasePara below.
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
    // The order of the two tests matters: the tuning does not start unless CheckEraseProduct
    // agrees. If either returns false, the page is not marked as done here and the off-line page
    // is not prepared.
    if (CheckEraseProduct(3) && FBGainTunening()) {
        HeaPageDone[3] = true;
        ProcessBeforeOffGsFrame();
    }
    // Reached after success and after refusal alike, and only once the off-line page has been
    // prepared, so the locks cover that step too.
    CommandShowFBSet->SetEnabled(true);
    FrameChangeEnable(true);
}

void DivoDevUDE_frm::ComboSelectFBtuneDispData_Click() {
    // Another display choice only replots; the tuning is not run again. Clicks before the window
    // is ready are ignored, since the plot needs the finished page.
    if (WindowReady) PlotFBResult();
}

void DivoDevUDE_frm::CommandCursolForFB_Click() {
    FbTuneWindowPage view(*this);
    FbCursorClick(*this, view);
}

void DivoDevUDE_frm::CommandShowFBSet_Click() {
    // The dialog gets a copy to work on, so changes to HeaEditData do not by themselves alter
    // FbTuneHea. The copy is made before the dialog is looked up, so HeaEditData is overwritten
    // even when the dialog turns out to be unavailable.
    HeaEditData = FbTuneHea;
    forms::Form* dialog = forms::FormInstance("HeaFBSet_frm");
    if (!dialog) {
        NotYetAvailable("HeaFBSet_frm");
        return;
    }
    // Modal, so this handler does not return until the dialog has been closed.
    dialog->Show(forms::vbModal);
}

// Only refreshes the grid: FbTuneHea must already hold the accepted settings, as nothing is taken
// over from HeaEditData here. The curves stay as they are.
void DivoDevUDE_frm::FbSettingsTaken() {
    FlexSettingsGrid grid(*VSFlexGridFBTune);
    RefreshHeaGrids(grid, FbTuneHea, 0);
}

}  // namespace twr::advgs
