// clsGraph2: the model of one waveform graph. It holds one record (three analog channels, four
// digital channels and their time stamps), the display settings of each channel, the cursors,
// the trigger and evaluation settings, the menu permissions and button pictures of its window and
// a history of the last sixteen records; and it draws itself on the pictures of the window it is
// bound to (through the window interfaces of graph_view.h, never a concrete window).
//
// Properties keep the system's names: `X()` reads property X, `SetX(...)` writes it. An index
// outside a property's range raises VbError 9 (the callers' handlers report it with "0039"); a
// sample index is any number, rounded to the nearest whole number (halves to even).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/draw_surface.h"
#include "graph/graph_geometry.h"
#include "graph/graph_view.h"
#include "platform/forms/picture.h"

namespace twr::graph {

// An array shared between the record on display and the history slots that copied it; a write
// through one of them first makes that one a copy of its own.
template <class T>
class SharedArray {
public:
    SharedArray() : d_(std::make_shared<std::vector<T>>()) {}
    explicit SharedArray(std::size_t size) : d_(std::make_shared<std::vector<T>>(size)) {}
    explicit SharedArray(std::vector<T> values) : d_(std::make_shared<std::vector<T>>(std::move(values))) {}
    std::size_t size() const { return d_->size(); }
    const T* data() const { return d_->data(); }
    const T& operator[](std::size_t i) const { return (*d_)[i]; }
    void Set(std::size_t i, T value) {
        if (d_.use_count() > 1) d_ = std::make_shared<std::vector<T>>(*d_);
        (*d_)[i] = value;
    }
    // Same storage (no copy made yet).
    bool SharesWith(const SharedArray& other) const { return d_ == other.d_; }

private:
    std::shared_ptr<std::vector<T>> d_;
};

// The five sample arrays of a record: analog channels 0..2, the digital channels (channel by
// sample) and the time stamps.
struct SampleArrays {
    std::array<SharedArray<double>, 3> ach;
    SharedArray<std::int16_t> dch;
    std::int32_t dchChannels = 0;
    std::int32_t dchSamples = 0;
    SharedArray<double> timeSum;
};

// One slot of the measurement history.
struct HistoryItem {
    std::int32_t count = 0;  // sample count (0: empty)
    SampleArrays arrays;
    std::int32_t timeBase = 0;  // the time-base entry of CmbXDivUsb when the slot was written
};

// The spare copy of the record kept before a new measurement (allocated on the first sizing).
struct KeptRecord {
    bool allocated = false;
    std::int32_t count = 0;
    SampleArrays arrays;
};

class clsGraph2 {
public:
    static constexpr int kHistorySlots = 16;
    static constexpr int kColorCount = 10;

    clsGraph2();
    ~clsGraph2();
    clsGraph2(const clsGraph2&) = delete;
    clsGraph2& operator=(const clsGraph2&) = delete;

    // ---- window binding ----
    // Binds the display window, the print layout window and the cursor read-out window; window
    // mode 0 is the graph window, 1 the machine-simulation graph. The kind text is not used: the
    // kind follows the shared GraphKind.
    void Init(GraphWindowView* display, GraphPrintView* print, GraphCursorView* cursor, const std::string& kindText,
              std::int16_t windowMode);
    GraphWindowView* DisplayWindow() const { return display_; }
    GraphPrintView* PrintWindow() const { return print_; }
    GraphCursorView* CursorWindow() const { return cursor_; }
    std::int16_t WindowMode() const { return windowMode_; }
    const std::string& KindText() const { return kindText_; }
    std::int16_t NumChMode() const { return numChMode_; }
    void SetNumChMode(std::int16_t chmode);  // also sets the kind and GraphKind

    // ---- record on display ----
    bool GraphDataOK() const { return graphDataOK_; }
    void SetGraphDataOK(bool value) { graphDataOK_ = value; }
    std::int16_t GraphTrigPos() const { return graphTrigPos_; }
    void SetGraphTrigPos(std::int16_t value) { graphTrigPos_ = value; }
    std::int32_t TimeDev() const { return timeDev_; }
    void SetTimeDev(std::int32_t value) { timeDev_ = value; }
    std::int32_t BuffSize() const { return buffSize_; }
    // Re-sizes the record (zero-filled); a negative count is stored and touches no array.
    void SetBuffSize(std::int32_t count);
    // Sets the count only (a record shorter than the space made for it).
    void SetChgBuffSize(std::int32_t count) { buffSize_ = count; }
    double ACh(int ch, double n) const;
    void SetACh(int ch, double n, double value);
    std::int16_t DCh(int ch, double n) const;
    void SetDCh(int ch, double n, std::int16_t value);
    double TimeSum(double n) const;
    void SetTimeSum(double n, double value);
    std::int16_t GrapgXPos() const { return grapgXPos_; }
    void SetGrapgXPos(std::int16_t value) { grapgXPos_ = value; }
    double HScrollMax() const;
    const SampleArrays& Samples() const { return rec_; }

    // ---- channel settings ----
    std::int16_t AOffset(int ch) const;
    void SetAOffset(int ch, std::int16_t value);
    std::int16_t AChSel(int ch) const;
    void SetAChSel(int ch, std::int16_t value);
    std::int16_t DChSel(int ch) const;
    void SetDChSel(int ch, std::int16_t value);
    // Value per division: read rounded to the nearest whole number (halves to even); the value
    // read back from the window's Y-scale entry is kept unrounded.
    std::int32_t GraphYDiv(int ch) const;
    void SetGraphYDiv(int ch, std::int32_t value);
    double GraphYDivValue(int ch) const;
    void SetGraphYDivValue(int ch, double value);
    std::int16_t GraphZeroPos(int index) const;
    void SetGraphZeroPos(int index, std::int16_t value);
    const std::string& Unit(int ch) const;
    void SetUnit(int ch, const std::string& text);

    // ---- colours ----
    const std::string& ColorName(int i) const;
    VbColor ColorRGB(int i) const;
    static std::int16_t ColorMAX() { return kColorCount; }
    std::int16_t AChColor(int ch) const;
    void SetAChColor(int ch, std::int16_t index);
    std::int16_t DChColor(int ch) const;
    void SetDChColor(int ch, std::int16_t index);
    VbColor AChColorRGB(int ch) const { return ColorRGB(AChColor(ch)); }
    const std::string& AChColorName(int ch) const { return ColorName(AChColor(ch)); }
    VbColor DChColorRGB(int ch) const { return ColorRGB(DChColor(ch)); }
    const std::string& DChColorName(int ch) const { return ColorName(DChColor(ch)); }

    // ---- cursors ----
    bool CursorBtn() const { return cursorBtn_; }
    void SetCursorBtn(bool value) { cursorBtn_ = value; }
    bool KeyInput(int cursor) const;
    void SetKeyInput(int cursor, bool value);
    std::int16_t CursorSelCh() const { return cursorSelCh_; }
    void SetCursorSelCh(std::int16_t value) { cursorSelCh_ = value; }
    std::int16_t CursorSelHV() const { return cursorSelHV_; }
    void SetCursorSelHV(std::int16_t value) { cursorSelHV_ = value; }
    std::int32_t CursorPosH(int cursor) const;
    void SetCursorPosH(int cursor, std::int32_t value);
    std::int32_t CursorPosV(int cursor) const;
    void SetCursorPosV(int cursor, std::int32_t value);
    bool ChainHOn() const { return chainHOn_; }
    void SetChainHOn(bool value) { chainHOn_ = value; }
    bool ChainVOn() const { return chainVOn_; }
    void SetChainVOn(bool value) { chainVOn_ = value; }
    const std::string& CursorCaption(int i) const;
    void SetCursorCaption(int i, const std::string& text);

    // ---- trigger of the next measurement ----
    std::int16_t TrigSrc() const { return trigSrc_; }
    void SetTrigSrc(std::int16_t value) { trigSrc_ = value; }
    bool TrigLev() const { return trigLev_; }
    void SetTrigLev(bool value) { trigLev_ = value; }
    double TrigLevVal() const { return trigLevVal_; }
    void SetTrigLevVal(double value) { trigLevVal_ = value; }
    bool TrigUp() const { return trigUp_; }
    void SetTrigUp(bool value) { trigUp_ = value; }
    std::int16_t TrigPos() const { return trigPos_; }
    void SetTrigPos(std::int16_t value) { trigPos_ = value; }

    // ---- evaluation settings ----
    std::int16_t SeiteiNo() const { return seiteiNo_; }
    void SetSeiteiNo(std::int16_t value) { seiteiNo_ = value; }
    std::int32_t SeiteiP() const { return seiteiP_; }
    void SetSeiteiP(std::int32_t value) { seiteiP_ = value; }
    std::int32_t SeiteiV() const { return seiteiV_; }
    void SetSeiteiV(std::int32_t value) { seiteiV_ = value; }
    std::int16_t OverSNo() const { return overSNo_; }
    void SetOverSNo(std::int16_t value) { overSNo_ = value; }
    std::int32_t OverST() const { return overST_; }
    void SetOverST(std::int32_t value) { overST_ = value; }

    // ---- window, menus and pictures ----
    bool LoadMenu() const { return loadMenu_; }
    void SetLoadMenu(bool value) { loadMenu_ = value; }
    bool SaveMenu() const { return saveMenu_; }
    void SetSaveMenu(bool value) { saveMenu_ = value; }
    bool PrintMenu() const { return printMenu_; }
    void SetPrintMenu(bool value) { printMenu_ = value; }
    bool JpegMenu() const { return jpegMenu_; }
    void SetJpegMenu(bool value) { jpegMenu_ = value; }
    std::int32_t GrpSizeH() const { return grpSizeH_; }
    void SetGrpSizeH(std::int32_t value) { grpSizeH_ = value; }
    std::int32_t GrpSizeW() const { return grpSizeW_; }
    void SetGrpSizeW(std::int32_t value) { grpSizeW_ = value; }
    const forms::Picture& CurImgData(int i) const;
    void SetCurImgData(int i, const forms::Picture& picture);
    // The on (state true) or off picture of a toggle button; reading it also puts the button in
    // that state.
    forms::Picture ButtonImgData(int button, bool state);
    void SetButtonImgData(int button, bool state, const forms::Picture& picture);
    bool ButtonMode(int button) const;
    void SetButtonMode(int button, bool value);

    // ---- measurement history ----
    void Clear_HistData();
    void Add_HistData();
    // Draws record n (counted back from the newest), or the pile-up.
    void Show_HistData(std::int16_t n, GraphWindowView& window, std::int16_t mode);
    void DrawOverWrite(GraphWindowView& window, std::int16_t mode);
    double HistACh(int slot, int ch, double n) const;
    double AChHist(int ch, double n) const { return HistACh(historyPoint_, ch, n); }
    std::int32_t HistBuffSize(int slot) const;
    std::int16_t HistCurrent() const { return histCurrent_; }
    void SetHistCurrent(std::int16_t value) { histCurrent_ = value; }
    std::int16_t HistCount() const { return histCount_; }
    std::int16_t OvWrCount() const { return ovWrCount_; }
    void SetOvWrCount(std::int16_t value) { ovWrCount_ = value; }
    std::int16_t m_HistoryPoint() const { return historyPoint_; }
    // The slot the next record goes to, and a slot itself (0 is scratch space).
    std::int16_t NextHistorySlot() const { return nextSlot_; }
    const HistoryItem& HistoryItemAt(int slot) const;

    // ---- Y scales ----
    // A value per division and a zero line for every selected analog channel so that its samples
    // fill the graph; then a redraw and the cursor read-out.
    void OptimazeGraph();
    // Zero line of channel 0..2 (or the digital lanes, 3) one step up (direction 0) or down (1).
    void UpDownGraph(std::int16_t ch, std::int16_t direction);
    // GraphYDiv(ch) read from the window's Y-scale entry and the channel's tick labels rewritten.
    void BtnGraph(std::int16_t ch);

    // ---- cursor statistics, multi-axis merge and the kept record ----
    // Maximum, minimum and RMS value of samples lFirst..lLast of analog channel ch: of the record
    // on display (mode true) or of the history slot drawn last (false). A channel outside 0..2
    // or an empty record leaves the outputs.
    void ReCalc(std::int16_t ch, std::int32_t lFirst, std::int32_t lLast, double& dtMax, double& dtMin, double& dtMean,
                bool mode = true);
    // Copies the channels of axis jkNum, and those on no axis, into the combined store.
    void GrpDtStre(std::int16_t jkNum);
    // Makes the combined store the record's analog and digital arrays.
    void GrpDtRet();
    // Keeps a copy of the record; BefDataSet puts it back.
    void BefDataStr();
    void BefDataSet();
    // A cursor position rescaled from an old drawing width / height to the current one.
    std::int32_t CurSrChgH(std::int32_t n, std::int32_t oldW) const;
    std::int32_t CurSrChgV(std::int32_t n, std::int32_t oldH) const;
    // Applies the menu permissions to the main window's menus and the window's buttons.
    void MenuSetting();
    // The file menus as the data on display allows (save, print and picture with data; load
    // always), then applied by MenuSetting.
    void MenusFromData();

    // ---- stores of the data keeping ----
    const KeptRecord& KeptCopy() const { return kept_; }
    const SharedArray<double>& CombinedAnalog(int ch) const { return combinedAnalog_.at(static_cast<std::size_t>(ch)); }
    // The digital array of the combined multi-axis store (channels 0..3 by samples).
    const std::vector<std::int16_t>& CombinedDigital() const { return combinedDigital_; }
    std::int32_t CombinedDigitalSamples() const { return combinedSamples_; }

    // ---- graph files (graph_file_io.cpp) ----
    enum class SaveResult { Written, NoSamples, Failed };
    // Writes the record to SelectedFilePath: the CSV export when the path ends in ".csv" (any
    // case), else a graph file; an existing file is replaced only by a complete new one. A write
    // failure is reported here ("0012" or "0039") and answered Failed; NoSamples opens nothing.
    SaveResult GraphSave();
    // Reads the graph file at SelectedFilePath (emptied at once). The whole file is read and
    // checked first; only a file that loads changes the record and the window. False when the file
    // is not a graph file, holds no samples or breaks the format (nothing changed; the caller
    // reports it); true otherwise, also after a refusal, a declined question or a file that
    // could not be read (each reported here). FileDataLoaded is true after a load.
    bool GraphLoad();
    // The record on display as a graph file holds it, with the bound window's texts.
    GraphFileRecord FileRecord() const;

    // ---- printing ----
    // Prints the record on display as one page laid out like the window: fills the bound print
    // window from the display and cursor windows, draws the record on it in print mode, prints it
    // and releases it (also when a step fails; the failure then reaches the caller).
    void PrintGraph();

    // ---- drawing ----
    // Redraws the record on display on the bound window (gray display in mode 3, else mode 1).
    void DrawGraph();
    // New background and grid of the graph picture after gray display was switched, and a redraw.
    void DrawGraphFrameGrayModeChange(DrawSurface& picture, bool gray);
    // Recolours the channel-name labels of a window (gray -1: white).
    void DrawGraphGrayModeChange(GraphWindowView& window, std::int16_t gray);
    // Long traces are drawn reduced to what each pixel column shows (on by default); off draws
    // every segment with its own line.
    void SetReduceTraces(bool reduce) { reduceTraces_ = reduce; }
    bool ReduceTraces() const { return reduceTraces_; }
    // The traces of a long record are reduced side by side on worker threads (off by default:
    // on a busy machine the threads wait longer than they save; the painting always stays on the
    // calling thread).
    void SetParallelReduction(bool parallel) { parallelReduction_ = parallel; }
    bool ParallelReduction() const { return parallelReduction_; }

private:
    struct StopDrawing {};
    void DrawGraphBody(GraphWindowView& window, std::int16_t mode, bool clear);
    void DrawBody(GraphWindowView& window, std::int16_t mode, bool clear);
    void DrawGrid(DrawSurface& picture, std::int16_t mode);
    // One digital lane or analog trace of a redraw: what it needs to be drawn, and its reduced
    // polylines.
    struct TraceJob {
        PolylineSet lines;
        PolylineSet red;
        std::vector<std::uint8_t> columns;
        bool digital = false;
        int ch = 0;
        bool usable = true;  // false: the drawing ends at this trace
        bool ok = true;      // false: the reduction stopped (a coordinate too large)
        std::int32_t available = 0;
        std::int32_t base = 0, yHigh = 0;
        double ppu = 0, zeroY = 0;
    };
    void DrawTraces(GraphWindowView& window, std::int16_t mode, const TimeAxis& axis);
    void PaintDigitalLane(GraphWindowView& window, const TraceJob& job, std::int16_t mode, const TimeAxis& axis);
    void PaintAnalogTrace(GraphWindowView& window, const TraceJob& job, std::int16_t mode, const TimeAxis& axis);
    void SwapHistoryItem(int slot, GraphWindowView& window, std::int16_t mode, bool clear);
    int FindHistorySlot(std::int16_t n) const;
    std::int32_t TimeBaseEntry() const;
    VbColor MonochromeColor() const;

    GraphWindowView* display_ = nullptr;
    GraphPrintView* print_ = nullptr;
    GraphCursorView* cursor_ = nullptr;
    std::int16_t windowMode_ = 0;
    std::string kindText_;
    std::int16_t numChMode_ = 0;

    bool graphDataOK_ = false;
    std::int16_t graphTrigPos_ = -1;
    std::int32_t timeDev_ = 0;
    std::int32_t buffSize_ = 0;
    SampleArrays rec_;
    std::int16_t grapgXPos_ = 0;

    std::array<std::int16_t, 3> aOffset_{};
    std::array<std::int16_t, 3> aChSel_{};
    std::array<std::int16_t, 4> dChSel_{};
    std::array<double, 3> graphYDiv_{};
    std::array<std::int16_t, 4> graphZeroPos_{};
    std::array<std::string, 3> unit_;
    std::array<std::int16_t, 3> aChColor_{};
    std::array<std::int16_t, 4> dChColor_{};

    bool cursorBtn_ = false;
    std::array<bool, 2> keyInput_{};
    std::int16_t cursorSelCh_ = 0;
    std::int16_t cursorSelHV_ = 0;
    std::array<std::int32_t, 2> cursorPosH_{};
    std::array<std::int32_t, 2> cursorPosV_{};
    bool chainHOn_ = true;
    bool chainVOn_ = true;
    std::array<std::string, 19> cursorCaption_;

    std::int16_t trigSrc_ = -1;
    bool trigLev_ = false;
    double trigLevVal_ = 0;
    bool trigUp_ = true;
    std::int16_t trigPos_ = -1;

    std::int16_t seiteiNo_ = -1;
    std::int32_t seiteiP_ = 0;
    std::int32_t seiteiV_ = 0;
    std::int16_t overSNo_ = -1;
    std::int32_t overST_ = 0;

    bool loadMenu_ = true;
    bool saveMenu_ = false;
    bool printMenu_ = false;
    bool jpegMenu_ = false;
    std::int32_t grpSizeH_ = 0;
    std::int32_t grpSizeW_ = 0;
    std::array<forms::Picture, 6> curImgData_;
    std::array<std::array<forms::Picture, 2>, 2> buttonImgData_;  // [button][state on]
    std::array<bool, 2> buttonMode_{};

    std::array<HistoryItem, kHistorySlots + 1> history_;
    std::int16_t nextSlot_ = 1;
    std::int16_t histCount_ = 0;
    std::int16_t histCurrent_ = 0;
    std::int16_t ovWrCount_ = 0;
    std::int16_t historyPoint_ = 0;

    static double MaxVariant(double a, double b) { return a > b ? a : b; }
    static double MinVariant(double a, double b) { return a < b ? a : b; }
    void RecalcCursors();

    KeptRecord kept_;
    std::array<SharedArray<double>, 3> combinedAnalog_;  // empty until a channel is stored
    std::vector<std::int16_t> combinedDigital_;
    std::int32_t combinedSamples_ = 0;

    bool reduceTraces_ = true;
    bool parallelReduction_ = false;
    // Scratch space of the reduced drawing, kept between redraws.
    ColumnRuns columnRuns_;
    std::vector<TraceJob> traceJobs_;
};

}  // namespace twr::graph
