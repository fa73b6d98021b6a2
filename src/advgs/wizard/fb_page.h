// The F/B tuning page of the advanced gain search wizard: the gain and phase charts of every
// evaluation position (the chosen position drawn last, in blue), the edits of its settings grid
// with the recompute of the loop responses, the chart cursor and its read-out, and the copy of the
// tuned values into the searched parameters. The routines work on the wizard's state and ask the
// page's controls for what they show through FbTunePageView. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/engine/fb_tuning.h"
#include "advgs/wizard/wizard_nav.h"
#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// Colours of the curves: every position white, the chosen one blue.
constexpr std::int32_t kFbCurveColour = 16777215;
constexpr std::int32_t kFbChosenColour = 16711680;
// The page's charts.
constexpr int kFbGainChart = 0;
constexpr int kFbPhaseChart = 1;
// The display list's entries: 0 the measured response, 1 to 4 the loop-response curve sets, 5 the
// model's response.
constexpr int kFbDisplayMeasured = 0;
constexpr int kFbDisplayModel = 5;

// What the page's routines ask of its controls. Defaults do nothing, so a test's view overrides
// only what it watches.
class FbTunePageView {
public:
    virtual ~FbTunePageView() = default;

    // ---- the position and display lists
    virtual int ChosenPosition() const { return 0; }
    virtual int ChosenDisplay() const { return kFbDisplayMeasured; }
    virtual int DisplayEntryCount() const { return 1; }
    // The display list filled with `entries`, entry `chosen` selected (no click follows).
    virtual void SetDisplayList(const std::vector<std::string>& entries, int chosen) { (void)entries, (void)chosen; }

    // ---- the charts (kFbGainChart, kFbPhaseChart)
    virtual void ClearChartSeries(int chart) { (void)chart; }
    // The points (x in Hz) into series `series`, drawn in `colour`.
    virtual void PlotCurve(int chart, int series, const std::vector<double>& xHz, const std::vector<double>& y,
                           std::int32_t colour) {
        (void)chart, (void)series, (void)xHz, (void)y, (void)colour;
    }
    virtual void AutoScaleChart(int chart) { (void)chart; }
    virtual std::vector<double> SeriesX(int chart, int series) const {
        (void)chart, (void)series;
        return {};
    }
    virtual std::vector<double> SeriesY(int chart, int series) const {
        (void)chart, (void)series;
        return {};
    }
    virtual int SeriesCount(int chart) const {
        (void)chart;
        return 0;
    }
    // The bottom axis' range.
    virtual void BottomAxisRange(int chart, double& minimum, double& maximum) const {
        (void)chart;
        minimum = maximum = 0;
    }
    // True when the bottom axis is logarithmic (each decade the same width).
    virtual bool BottomAxisLogarithmic(int chart) const {
        (void)chart;
        return false;
    }
    // Switches the chart's cursor tool and its line on when off, off when on; the new state.
    virtual bool ToggleCursor(int chart) {
        (void)chart;
        return false;
    }
    // The cursor follows the series `series`' points.
    virtual void FollowSeriesWithCursor(int chart, int series) { (void)chart, (void)series; }
    virtual double CursorX(int chart) const {
        (void)chart;
        return 0;
    }
    virtual void SetCursorX(int chart, double x) { (void)chart, (void)x; }
    // The read-out window shown with (frequency, gain, phase), or closed (both cursors off).
    virtual void ShowCursorReadout(const std::array<double, 3>& readout) { (void)readout; }
    virtual void CloseCursorReadout() {}

    // ---- the settings grid and its editor
    virtual bool IsGroupRow(int row) const {
        (void)row;
        return false;
    }
    virtual std::int32_t RowData(int row) const {
        (void)row;
        return 0;
    }
    virtual std::string CellText(int row, int col) const {
        (void)row, (void)col;
        return {};
    }
    virtual std::string EditText() const { return {}; }
    virtual void SetEditText(const std::string& text) { (void)text; }
    // The entry chosen in the editor's drop-down list (-1 none) and the list the next editor
    // offers ("|"-separated, empty: a typed entry).
    virtual int ComboIndex() const { return -1; }
    virtual void SetComboList(const std::string& list) { (void)list; }
    // The typed-entry style of the editor (its text selected when it opens) on or off.
    virtual void SetTypedEntryStyle(bool on) { (void)on; }
    // A settings grid rebuilt from its page's record: kind 0 this page's (FbTuneHea), 1 the
    // off-line and 2 the on-line search page's.
    virtual bool RefreshGrid(int kind) {
        (void)kind;
        return true;
    }
    // The hourglass pointer while the tuning or the loop responses are computed.
    virtual void SetHourglass(bool on) { (void)on; }
    // The inertia-ratio dialog shown modally on HeaEditData; it sets AutoTuneCancelFlg when it
    // was cancelled.
    virtual void ShowInertiaRatioDialog() {}
};

// What the reference lines need of a chart: its bottom axis (range and the pixel of a value, a
// logarithmic axis included), where its bottom and top axes lie, and a pen on its canvas.
class FbChartCanvas {
public:
    virtual ~FbChartCanvas() = default;
    virtual void HideBottomAxisGrid() {}
    virtual void BottomAxisRange(double& minimum, double& maximum) const { minimum = maximum = 0; }
    virtual int BottomAxisPixel(double value) const {
        (void)value;
        return 0;
    }
    // The pixel rows of the bottom and the top axis.
    virtual int BottomAxisRow() const { return 0; }
    virtual int TopAxisRow() const { return 0; }
    // Pen style 2 is dotted.
    virtual void SetPen(int style, std::int32_t colour, int width) { (void)style, (void)colour, (void)width; }
    virtual void DrawLine(int x0, int y0, int x1, int y1) { (void)x0, (void)y0, (void)x1, (void)y1; }
};

// The frequencies (Hz) the charts mark with a dotted line in place of the bottom axis' own grid.
inline constexpr std::array<double, 18> kFbReferenceFrequencies{1,  2,   4,   6,   8,   10,  20,   40,   60,
                                                                80, 100, 200, 400, 600, 800, 1000, 2000, 4000};
constexpr int kFbReferencePenStyle = 2;  // dotted
constexpr std::int32_t kFbReferenceColour = 0x808080;

// The reference lines of a chart, drawn again after every redraw of it: a dotted grey line at
// each reference frequency within the bottom axis' range, from 2 pixels below the bottom axis up
// to the top axis. True.
bool OnInitialFBThart(FbChartCanvas& canvas);

// Prepares the page when it is entered: an unfinished page starts from the conditions page's
// record, its GD2 row the estimated inertia ratio unless the ratio is typed by hand; the grid
// rebuilt and the display list holding the measured response alone. False after "0039".
bool PrepareFbTunePage(WizardState& s, FbTunePageView& view);

// The run button: by hand, the inertia-ratio dialog first (cancelled: false, the record as it
// was); then the full tuning with the hourglass, the tuned values handed to the searched
// parameters, the three settings grids rebuilt and the display list filled. False when the
// tuning failed (it has shown why) or after "0039".
bool FBGainTunening(WizardState& s, FbTunePageView& view, std::vector<HeaMachineData>& machines,
                    std::vector<FbLoopResponse>& loopResponses);

// The display list after a tuning run: every curve set, the first loop response chosen and drawn.
void SetFBCombo(const WizardState& s, FbTunePageView& view, const std::vector<HeaMachineData>& machines,
                const std::vector<FbLoopResponse>& loopResponses);

// Draws the chosen curve set of every position on both charts, the chosen position again on top.
// True without drawing before the window is ready; false after "0039".
bool PlotFBResult(const WizardState& s, const std::vector<HeaMachineData>& machines,
                  const std::vector<FbLoopResponse>& loopResponses, FbTunePageView& view);

// Before the grid's cell (row, col) opens: only the value column of an item row this page edits;
// the tuning level offers its two presets as a list.
void FbTuneBeforeEdit(const WizardState& s, FbTunePageView& view, int row, int col, bool& cancel);

// An entry of the grid's cell (row, col): checked first (empty, out of its range or not clean
// hexadecimal: refused, nothing asked), an unchanged value accepted as it is; a change asks
// whether later results may be discarded, is stored in FbTuneHea (a GD2 entry makes the next
// recompute identify the models with it), and after a tuning run recomputes the loop responses
// and redraws the charts; then the grid is rebuilt.
void FbTuneValidateEdit(WizardState& s, WizardPageView& pages, FbTunePageView& view,
                        std::vector<HeaMachineData>& machines, std::vector<FbLoopResponse>& loopResponses, int row,
                        int col, bool& cancel);

// The point of the gain chart's series `pointIndex` nearest to `frqval` (Hz): its x value is that
// frequency when one lies on it. False after "0039" (no point).
bool CalcFBCursolIndex(std::int32_t& index, std::int16_t pointIndex, double frqval, const FbTunePageView& view);

// The cursor button: both cursors switched, placed in the middle of the axis and the gain cursor
// moved onto a point of the chosen position; the read-out shown while the cursors are on. False
// after "0039".
bool FbCursorClick(WizardState& s, FbTunePageView& view);

// Every searched parameter of the record takes the value of its row in the parameter tables (the
// last row of its abbreviation). True.
bool SetFBtuneToBasePara(HeaData& record);

}  // namespace twr::advgs
