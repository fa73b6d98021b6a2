// The frequency analysis window's engine, without Qt: the spectra of the two analog channels
// handed over by the graph window (FftInput, FftPeriod), computed once per hand-over through the
// math library, their levels in dB, the automatic vertical scale, the drawing of grid, scales and
// spectra on a target window (the frequency analysis window or its print layout), the redraw with
// chosen scales and the spectrum cursor's step. The computed data always belong to the frequency
// analysis window; a print layout only receives drawing. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "graph/draw_surface.h"
#include "graph/graph_view.h"

namespace twr::graph {

// A window the spectrum drawing draws on. Its controls are found by name and index (-1 for one
// that is not in an array): the scale strips PicScale(0..2), the scale lines linCh1(0..11),
// linCh2(0..11), linCh3(0..5), the scale labels lblCH1Y(0..10), lblCH2Y(0..10), the frequency
// labels lblCH1H(0..4), and for the cursor FFTCursor, Shape1(0..1) and Label7 to Label9. A name
// the window lacks raises VbError 9.
class FftDrawTarget {
public:
    virtual ~FftDrawTarget() = default;

    // The spectrum surface PicGraph (pixel scale) and the window's background colour.
    virtual DrawSurface& PicGraph() = 0;
    virtual VbColor BackColor() const = 0;

    // Place and size in pixels of the control's container.
    virtual ControlBox Box(const std::string& name, int index) const = 0;
    virtual void SetLeft(const std::string& name, int index, double left) = 0;
    virtual void SetTop(const std::string& name, int index, double top) = 0;
    virtual void SetWidth(const std::string& name, int index, double width) = 0;
    // A picture box's background colour.
    virtual void SetBackColor(const std::string& name, int index, VbColor color) = 0;
    // A line's end points, and only its x values (its y values stay).
    virtual void SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) = 0;
    virtual void SetLineX(const std::string& name, int index, double x1, double x2) = 0;
    virtual void SetBorderColor(const std::string& name, int index, VbColor color) = 0;
    // Labels.
    virtual void SetCaption(const std::string& name, int index, const std::string& text) = 0;
    virtual void SetVisible(const std::string& name, int index, bool visible) = 0;
    virtual void SetFontBold(const std::string& name, int index, bool bold) = 0;
    virtual void SetRightAligned(const std::string& name, int index) = 0;

    // The dB/div box CmbYDiv(ch) of the frequency analysis window (a print layout has none).
    virtual std::string CmbYDivText(int /*ch*/) const { return {}; }
    virtual void SetCmbYDivText(int /*ch*/, const std::string& /*text*/) {}
};

// Drawing modes.
inline constexpr std::int16_t kFftColourMode = 1;
inline constexpr std::int16_t kFftGrayMode = 2;
inline constexpr std::int16_t kFftPrintMode = 3;

// The highest frequency of the axis, Hz (its left edge is 1 Hz).
inline constexpr double kFftAxisTopHz = 1125;

// One channel's results.
struct FftChannelResult {
    // The library's result: [1] the line count N, [2 .. N + 1] amplitudes, [N + 2 .. 2N + 1]
    // angular frequencies (rad/s); indexes 0 to 2N + 2.
    std::vector<double> fft_ansdt;
    // Entry k (k = 0 to N - 3) the level of line k in dB; indexes 0 to N + 1.
    std::vector<double> fft_gain_ch;
    double max_gain = 0;          // level at the top of the scale, dB
    double min_gain = 0;          // level at the bottom of the scale, dB
    std::int16_t zero_point = 0;  // divisions below the 0 dB line, 0 to 10
    double ch_max_gain = 0;       // highest level in the displayed band
    double ch_min_gain = 0;       // lowest level in the displayed band
};

// The automatic vertical scale from the highest (ch_max_gain) and lowest (ch_min_gain) level:
// the top, the bottom and the zero point. Always answers 0.
std::int16_t maxmingain(double& min_gain, double& max_gain, double ch_min_gain, double ch_max_gain,
                        std::int16_t& zero_point);

// The engine's state: what the frequency analysis window keeps of the spectra and scales.
class FftSpectrum {
public:
    // `owner` is the frequency analysis window: its dB/div boxes are the ones the automatic scale
    // writes and the redraws read, whichever window is drawn.
    explicit FftSpectrum(FftDrawTarget* owner = nullptr) : owner_(owner) {}
    void SetOwner(FftDrawTarget* owner) { owner_ = owner; }

    std::array<FftChannelResult, 2> ch;
    // Entry j (j = 1 to N - 2) the frequency of line j - 1 in Hz; indexes 0 to N + 1.
    std::vector<double> fft_freq;
    std::int32_t H = 0;              // PicGraph's inner height, pixels
    std::int32_t W = 0;              // PicGraph's inner width, pixels
    std::int16_t fft_dsp_flg = 0;    // 1: the spectra of the hand-over are computed
    std::int16_t fft_ret = 0;        // the hand-over's failed library status, 0 while none failed
    std::int16_t fft_start_flg = 0;  // set by the window's initialisation
    std::int16_t fft_data_flg = 0;   // the graph window holds data for the window
    // The cursor position: an index of fft_freq, j >= 1 denoting line j - 1.
    std::int32_t fft_curs_no = 0;
    // The mouse X in the cursor at the press of a drag; 0 for every other move.
    float fft_down_x = 0;

    // Sampling frequency and display limit of the hand-over (FftPeriod), Hz.
    static double SamplingFrequency();
    static double DisplayLimit();

    // Dimensions the results from N of channel 1's FftInput, all cleared to 0, and clears fft_ret.
    void DtRsize();
    // Clears frm's PicGraph and draws the grid and the fixed parts of the three scale strips in
    // the mode; sets H and W.
    void GrhInit(FftDrawTarget& frm, std::int16_t mdflg);
    // Both channels with automatic scales (nothing unless fft_start_flg and fft_data_flg are 1).
    void DspGrhCall(FftDrawTarget& frm, std::int16_t mdflg);
    // One channel (0 or 1) with automatic scale: computes the spectrum while the ready flag is 0.
    void DspGrh(FftDrawTarget& frm, int chno, VbColor color, std::int16_t mdflg);
    // One channel redrawn from its stored levels with `div_gain` dB per division (the user's text,
    // read in the locale's form) and its zero point; sets its top and bottom.
    void DspGrhCallRe(int chno, FftDrawTarget& frm, const std::string& div_gain, VbColor color, std::int16_t mdflg);
    // Both channels redrawn on frm with the owner's dB/div texts and the stored zero points.
    void FTTChgCmb(FftDrawTarget& frm, std::int16_t modnum);

    // The cursor step on the owner window `frm`: to the line nearest pixel x (flg 0, x relative to
    // the press of a drag), or x lines on (flg 1). Raises VbError 9 where a position falls outside
    // the results (channel 1 without a spectrum); nothing is changed then.
    void fft_curs_move(FftDrawTarget& frm, double x, std::int16_t flg);

    // The spectrum colour of a channel in a mode: the graph window's channel colour in colour
    // mode, otherwise black.
    static VbColor SpectrumColor(int chno, std::int16_t mdflg);

private:
    // Line count of a channel's result (element 1), 0 while it holds none.
    std::int32_t LineCount(int chno) const;
    void DrawSpectrum(FftDrawTarget& frm, int chno, VbColor color, std::int16_t mdflg, double offset);
    void LabelScale(FftDrawTarget& frm, int chno, bool rightAlign);
    void MarkZeroLines(FftDrawTarget& frm);

    FftDrawTarget* owner_;
};

}  // namespace twr::graph
