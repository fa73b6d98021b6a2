// clsGraph3: the model of one torque characteristic view. It holds the operating points of a
// recording (channel 0 the motor speed in r/min, channel 1 the torque in % of rated torque, a third
// channel stored but never drawn), the characteristic values of the selected motor, the scales,
// a colour table, the two cursors and the window's picture buttons; it computes the cursor
// coordinates, the largest value of a channel and the automatic vertical scale, and draws grid,
// operating regions and trace on the window it is bound to (through the window interfaces of
// graph_view.h, never a concrete window).
//
// Speed and torque are drawn without their signs, so every quadrant of operation folds into the
// first one; the zero torque line is the bottom edge of the picture.
//
// Properties keep the system's names: `X()` reads property X, `SetX(...)` writes it; a write
// takes effect at once and draws nothing. An index outside a property's range raises VbError 9
// and changes nothing; a sample index is any number, rounded to the nearest whole number (halves
// to even).
//
// What a window does with it: `Init` once when it loads; then `SetBuffSize`, the samples
// (`SetACh`), the signal codes (`SetAChSel`), colours, motor values and scales; `InitCpos` after a
// new recording; `BtnGraph(0)` and `DrawGraph` to show it; `UpdateCpos` after a cursor, scale or
// scroll change; `DrawGraphFrameGrayModeChange` / `DrawGraphGrayModeChange` when gray display is
// switched. The printing draws through `DrawGraphOnForm` on the print layout window in mode 2.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/draw_surface.h"
#include "graph/graph_view.h"
#include "platform/forms/picture.h"

namespace twr::graph {

class clsGraph3 {
public:
    static constexpr int kColorCount = 10;
    // Drawing modes.
    static constexpr std::int16_t kColourMode = 1;
    static constexpr std::int16_t kPrintMode = 2;
    static constexpr std::int16_t kGrayMode = 3;

    clsGraph3();
    clsGraph3(const clsGraph3&) = delete;
    clsGraph3& operator=(const clsGraph3&) = delete;

    // ---- window binding ----
    // Keeps the display window, the print layout window and the cursor read-out window (any may be
    // null) and the kind text (no further use), and sets the channel colours to entries 8, 1, 3.
    void Init(GraphWindowView* display, GraphPrintView* print, GraphCursorView* cursor, const std::string& kindText,
              std::int16_t mode);
    GraphWindowView* DisplayWindow() const { return display_; }
    GraphPrintView* PrintWindow() const { return print_; }
    GraphCursorView* CursorWindow() const { return cursor_; }
    const std::string& KindText() const { return kindText_; }
    std::int16_t WindowMode() const { return windowMode_; }

    // ---- motor values (speeds in r/min; the torques share one unit, only their ratios to
    // MaxTorq or RatedTorq are drawn) ----
    double OutputVal() const { return outputVal_; }
    void SetOutputVal(double v) { outputVal_ = v; }
    double RateCurrent() const { return rateCurrent_; }
    void SetRateCurrent(double v) { rateCurrent_ = v; }
    double NoLoadCurrent() const { return noLoadCurrent_; }
    void SetNoLoadCurrent(double v) { noLoadCurrent_ = v; }
    // Bend points of the continuous region; Crook1Rev 0: the region has none.
    double Crook1Rev() const { return crook1Rev_; }
    void SetCrook1Rev(double v) { crook1Rev_ = v; }
    double Crook2Rev() const { return crook2Rev_; }
    void SetCrook2Rev(double v) { crook2Rev_ = v; }
    double Crook3Rev() const { return crook3Rev_; }
    void SetCrook3Rev(double v) { crook3Rev_ = v; }
    double Crook2Torq() const { return crook2Torq_; }
    void SetCrook2Torq(double v) { crook2Torq_ = v; }
    double Crook3Torq() const { return crook3Torq_; }
    void SetCrook3Torq(double v) { crook3Torq_ = v; }
    double RatedRev() const { return ratedRev_; }
    void SetRatedRev(double v) { ratedRev_ = v; }
    const std::string& MotorTypeName() const { return motorTypeName_; }
    void SetMotorTypeName(const std::string& v) { motorTypeName_ = v; }
    double MaxRev() const { return maxRev_; }
    void SetMaxRev(double v) { maxRev_ = v; }
    double MaxTorq() const { return maxTorq_; }
    void SetMaxTorq(double v) { maxTorq_ = v; }
    double RatedTorq() const { return ratedTorq_; }
    void SetRatedTorq(double v) { ratedTorq_ = v; }
    double MaxRevMaxTorq() const { return maxRevMaxTorq_; }
    void SetMaxRevMaxTorq(double v) { maxRevMaxTorq_ = v; }
    double MaxRevRatedTorq() const { return maxRevRatedTorq_; }
    void SetMaxRevRatedTorq(double v) { maxRevRatedTorq_ = v; }
    double BendedRev() const { return bendedRev_; }
    void SetBendedRev(double v) { bendedRev_ = v; }
    // The additional short-time limit, drawn when either is not 0.
    double MaxRevMaxTorq100() const { return maxRevMaxTorq100_; }
    void SetMaxRevMaxTorq100(double v) { maxRevMaxTorq100_ = v; }
    double BendedRev100() const { return bendedRev100_; }
    void SetBendedRev100(double v) { bendedRev100_ = v; }
    // Maximum current in % of rated current: the torque level of the short-time region.
    double MaxCurrent() const { return maxCurrent_; }
    void SetMaxCurrent(double v) { maxCurrent_ = v; }
    // Flag of the motor's table row (stored only).
    std::int16_t Flg400() const { return flg400_; }
    void SetFlg400(std::int16_t v) { flg400_ = v; }

    // ---- recording ----
    bool GraphDataOK() const { return graphDataOK_; }
    void SetGraphDataOK(bool v) { graphDataOK_ = v; }
    std::int16_t GraphTrigPos() const { return graphTrigPos_; }
    void SetGraphTrigPos(std::int16_t v) { graphTrigPos_ = v; }
    // Horizontal scale, r/min per division.
    std::int32_t TimeDiv() const { return timeDiv_; }
    void SetTimeDiv(std::int32_t v) { timeDiv_ = v; }
    // Sample n of channel ch (0 speed, 1 torque, 2 stored only). A read past the end reads the
    // last element; a channel outside 0..2 reads 0 and a write to it does nothing; a negative
    // index, or a write past the end, raises 9.
    double ACh(int ch, double n) const;
    void SetACh(int ch, double n, double value);
    // Extent of the horizontal data (the window sets it to GetGraphMax(0)).
    double TimeSum() const { return timeSum_; }
    void SetTimeSum(double v) { timeSum_ = v; }
    // Number of samples. 0 or more re-creates the three arrays with indices 0 .. count + 999, all
    // 0 (VbError 7 when they cannot be had); a negative count is stored and the arrays stay.
    std::int32_t BuffSize() const { return buffSize_; }
    void SetBuffSize(std::int32_t count);
    // Index of the last element of the sample arrays.
    std::size_t SampleUpperBound() const { return ach_[0].size() - 1; }

    // ---- channels and scales ----
    std::int16_t AChSel(int ch) const;  // -1 no signal
    void SetAChSel(int ch, std::int16_t value);
    // % per division (index 0 is the one used): kept as a double, read rounded to 32 bits.
    std::int32_t GraphYDiv(int ch) const;
    void SetGraphYDiv(int ch, std::int32_t value);
    double GraphYDivValue(int ch) const;
    std::int16_t GraphZeroPos(int index) const;  // 0..3
    void SetGraphZeroPos(int index, std::int16_t value);
    const std::string& Unit(int ch) const;
    void SetUnit(int ch, const std::string& text);
    // Horizontal scroll position in divisions: the left edge shows speed GraphXPos x TimeDiv.
    std::int16_t GraphXPos() const { return graphXPos_; }
    void SetGraphXPos(std::int16_t v) { graphXPos_ = v; }
    // Largest scroll position: 0 while BuffSize is 0 or less, else Int(TimeSum / TimeDiv) + 1 - 10;
    // VbError 11 for a TimeDiv of 0, 6 when the result does not fit 16 bits.
    std::int16_t HScrollMax() const;

    // ---- colours ----
    const std::string& ColorName(int n) const;
    void SetColorName(int n, const std::string& name);
    VbColor ColorRGB(int n) const;
    void SetColorRGB(int n, VbColor rgb);
    static std::int16_t ColorMAX() { return kColorCount; }
    std::int16_t AChColor(int ch) const;
    void SetAChColor(int ch, std::int16_t index);
    VbColor AChColorRGB(int ch) const { return ColorRGB(AChColor(ch)); }
    const std::string& AChColorName(int ch) const { return ColorName(AChColor(ch)); }

    // ---- cursors ----
    bool CursorBtn() const { return cursorBtn_; }
    void SetCursorBtn(bool v) { cursorBtn_ = v; }
    bool KeyInput(int n) const;  // 0..3
    void SetKeyInput(int n, bool value);
    std::int16_t CursorSelCh() const { return cursorSelCh_; }
    void SetCursorSelCh(std::int16_t v) { cursorSelCh_ = v; }
    std::int16_t CursorSelHV() const { return cursorSelHV_; }
    void SetCursorSelHV(std::int16_t v) { cursorSelHV_ = v; }
    // Sample index of cursor A (0) and B (1), and its picture coordinates (from UpdateCpos).
    std::int32_t CursorPos(int n) const;
    void SetCursorPos(int n, std::int32_t value);
    std::int32_t CursorPosH(int n) const;
    void SetCursorPosH(int n, std::int32_t value);
    std::int32_t CursorPosV(int n) const;
    void SetCursorPosV(int n, std::int32_t value);
    bool ChainHOn() const { return chainHOn_; }
    void SetChainHOn(bool v) { chainHOn_ = v; }
    bool ChainVOn() const { return chainVOn_; }
    void SetChainVOn(bool v) { chainVOn_ = v; }
    const std::string& CursorCaption(int n) const;  // 0..21
    void SetCursorCaption(int n, const std::string& text);

    // ---- pictures of the window's buttons ----
    const forms::Picture& CurImgData(int n) const;  // 0..5
    void SetCurImgData(int n, const forms::Picture& picture);
    // The on (true) or off picture of picture button n (0..1); reading it also puts the button in
    // that state.
    forms::Picture ButtonImgData(int n, bool on);
    void SetButtonImgData(int n, bool on, const forms::Picture& picture);
    // Button 1 is the gray-display button.
    bool ButtonMode(int n) const;
    void SetButtonMode(int n, bool value);

    // ---- computations ----
    // Re-binds the display window, puts cursor A on sample 0 and cursor B on sample BuffSize / 2
    // (rounded down; 0 for no samples) and computes their coordinates.
    void InitCpos(GraphWindowView& display);
    // Re-binds the display window and computes CursorPosH(0), CursorPosH(1), CursorPosV(0),
    // CursorPosV(1) in that order, on the plotted points of the cursors' samples. A TimeDiv or
    // GraphYDiv(0) of 0 raises 11, a negative cursor sample 9, a coordinate that does not fit 6;
    // the coordinates computed before keep their new values.
    void UpdateCpos(GraphWindowView& display);
    // The largest sample (with its sign) of channel 0 or 1; sample 0 while the channel has no
    // signal; 0 for channel 2; VbError 9 for any other channel.
    double GetGraphMax(std::int16_t ch) const;
    // Fits the vertical scale to the largest torque magnitude (at least MaxCurrent), writes it into
    // the window's CmbYDiv(0), relabels, redraws and updates the cursor window while the cursors
    // are shown. Without a torque signal it only redraws.
    void OptimazeGraph();
    // The scale step of OptimazeGraph for a largest torque magnitude `top` (1, 2, 5, 10, 15, ...
    // up to 900000).
    static double ScaleStepFor(double top);

    // ---- drawing ----
    // Redraws the display window: gray display (mode 3) when ButtonMode(1) is on, else colour.
    void DrawGraph();
    // Grid, regions and trace on the window's PicGraph in the given mode, the pictures cleared
    // first when `clear`. Ends quietly, keeping what was drawn, at a TimeDiv of 0, a missing
    // control or a coordinate that cannot be drawn.
    void DrawGraphOnForm(GraphWindowView& window, std::int16_t mode, bool clear);
    // New background (white for gray, black) and grid of the graph picture, then a redraw.
    void DrawGraphFrameGrayModeChange(DrawSurface& picture, bool gray);
    // The channel-name labels of a window: white for gray, else the channels' colours.
    void DrawGraphGrayModeChange(GraphWindowView& window, bool gray);
    // Vertical scale labels (channel 0 only): GraphYDiv(0) read from CmbYDiv(0) (0 when it is
    // disabled or its text does not start with a number), labels from GraphZeroPos(0).
    void BtnGraph(std::int16_t ch);
    // The pen colour of gray display, whatever colour is given: black.
    static VbColor GrayModeColor(VbColor color);

    // ---- printing ----
    // The graph as one page on the print window: the display window's captions and scales, the
    // legend, with the cursors on their marks and the read-out window's table, the drawing in
    // mode 2, printed on the current printer. The page is released in every outcome; a failure
    // (no page, no printer) raises its VbError.
    void PrintGraph();

private:
    struct StopDrawing {};
    void DrawBody(GraphWindowView& window, std::int16_t mode, bool clear);
    void DrawGraphGrid(DrawSurface& picture, std::int16_t mode);
    void DrawMotorArea(GraphWindowView& window, std::int16_t mode, double xs, std::int32_t x0);
    void DrawTorqueTrace(GraphWindowView& window, double xs, std::int32_t x0, std::int16_t mode);
    // The window whose legend lines a mode sets: the print window in mode 2, else the display.
    GraphWindowView& LegendWindow(GraphWindowView& window, std::int16_t mode) const;

    GraphWindowView* display_ = nullptr;
    GraphPrintView* print_ = nullptr;
    GraphCursorView* cursor_ = nullptr;
    std::string kindText_;
    std::int16_t windowMode_ = 0;

    double outputVal_ = 0, rateCurrent_ = 0, noLoadCurrent_ = 0;
    double crook1Rev_ = 0, crook2Rev_ = 0, crook3Rev_ = 0, crook2Torq_ = 0, crook3Torq_ = 0;
    double ratedRev_ = 0;
    std::string motorTypeName_;
    double maxRev_ = 3000, maxTorq_ = 42.9, ratedTorq_ = 14.3;
    double maxRevMaxTorq_ = 7.15, maxRevRatedTorq_ = 7.15, bendedRev_ = 2100;
    double maxRevMaxTorq100_ = 0, bendedRev100_ = 0, maxCurrent_ = 0;
    std::int16_t flg400_ = 0;

    bool graphDataOK_ = false;
    std::int16_t graphTrigPos_ = -1;
    std::int32_t timeDiv_ = 0;
    std::array<std::vector<double>, 3> ach_;
    double timeSum_ = 0;
    std::int32_t buffSize_ = 0;

    std::array<std::int16_t, 3> aChSel_{-1, -1, -1};
    std::array<double, 3> graphYDiv_{1, 1, 1};
    std::array<std::int16_t, 4> graphZeroPos_{10, 10, 5, 1};
    std::array<std::string, 3> unit_;
    std::int16_t graphXPos_ = 0;

    std::array<std::string, kColorCount> colorName_;
    std::array<VbColor, kColorCount> colorRGB_{};
    std::array<std::int16_t, 3> aChColor_{};

    bool cursorBtn_ = false;
    std::array<bool, 4> keyInput_{};
    std::int16_t cursorSelCh_ = 0;
    std::int16_t cursorSelHV_ = 0;
    std::array<std::int32_t, 2> cursorPos_{};
    std::array<std::int32_t, 2> cursorPosH_{};
    std::array<std::int32_t, 2> cursorPosV_{};
    bool chainHOn_ = true;
    bool chainVOn_ = true;
    std::array<std::string, 22> cursorCaption_;

    std::array<forms::Picture, 6> curImgData_;
    std::array<std::array<forms::Picture, 2>, 2> buttonImgData_;  // [button][on]
    std::array<bool, 2> buttonMode_{};

    std::vector<SurfacePoint> run_;  // the trace's current polyline, kept between redraws
};

}  // namespace twr::graph
