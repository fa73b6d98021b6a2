/*
 * Turns the samples of two channels into levels in dB and draws them over a logarithmic frequency
 * axis with grid, scales and a cursor. DtRsize sizes the result vectors first; GrhInit then clears
 * the target and sets H and W, on which the later pixel arithmetic depends. DspGrhCall computes
 * the spectra while fft_dsp_flg is 0, picks each scale through maxmingain and draws. FTTChgCmb
 * redraws the stored levels with the user's dB per division and keeps the zero points.
 * fft_curs_move reads those same levels and scales, so it needs a drawn spectrum.
 */
#include "graph/fft_analysis.h"

#include <cmath>

#include "app/kinemath_binding.h"
#include "graph/fft_handoff.h"
#include "graph/graph_window.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {

namespace {

// The divisor that turns the library's angular frequencies into Hz, as the display has always
// used it.
constexpr double kTwoPi = 6.283185308;
constexpr double kSilentAmplitude = 0.000001;  // an amplitude of 0 is shown as -120 dB
constexpr double kPowers[] = {0.001, 0.01, 0.1, 1, 10, 100, 1000, 10000, 100000};
constexpr VbColor kGridGreen = forms::RGB(0, 128, 0);
constexpr VbColor kGridLightGray = forms::RGB(200, 200, 200);
constexpr VbColor kGridGray = forms::RGB(128, 128, 128);

const std::string kScaleLabels[2] = {"lblCH1Y", "lblCH2Y"};
const std::string kScaleLines[2] = {"linCh1", "linCh2"};

// An element of a result vector; an index outside it raises the subscript error.
double FftAnalysisAt(const std::vector<double>& v, std::int64_t i) {
    if (i < 0 || i >= static_cast<std::int64_t>(v.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return v[static_cast<std::size_t>(i)];
}

// 1 Hz falls on 0 and kFftAxisTopHz on w; with w = 1000, 10 Hz gives about 328 and 100 Hz about
// 655. f must be above 0, so callers leave out lines of frequency 0.
double XOf(double f, std::int32_t w) { return w * std::log(f) / std::log(kFftAxisTopHz); }

// The pixel row of a level on a scale: floor(H - H G / range) - offset.
double YOf(double g, std::int32_t h, double range, double offset) { return std::floor(h - h * g / range) - offset; }

// Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
std::int32_t Nearest(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

// Outside colour mode both spectra are black, so the width tells them apart: 1 for channel 0, 2
// for channel 1.
int PenWidth(int chno, std::int16_t mdflg) { return mdflg == kFftColourMode ? 1 : chno + 1; }

}  // namespace

// Looks for a range of 10 divisions with 0 dB on a division line. The comparisons are strict, so a
// level equal to a candidate limit moves on to the next candidate.
std::int16_t maxmingain(double& min_gain, double& max_gain, double ch_min_gain, double ch_max_gain,
                        std::int16_t& zero_point) {
    const double m = ch_min_gain;
    const double top = ch_max_gain;
    // With no level above 0 dB the top is 0 and only the bottom is searched, in even multiples of
    // powers of ten: a lowest level of -37 gives -40, or 4 dB per division.
    if (top <= 0) {
        bool found = false;
        for (std::size_t i = 2; i < std::size(kPowers) && !found; ++i)
            for (int f = 2; f <= 10 && !found; f += 2)
                if (-f * kPowers[i] < m) {
                    min_gain = -f * kPowers[i];
                    found = true;
                }
        if (!found) min_gain = m;
        max_gain = 0;
        zero_point = 10;
        return 0;
    }
    // The top is the first even multiple of a power of ten above the highest level: 13 gives 20
    // with factor 2. From 1000000 up no candidate fits, factor stays 0 and the level itself
    // becomes the top.
    int factor = 0;
    for (double p : kPowers) {
        for (int f = 2; f <= 10 && factor == 0; f += 2)
            if (f * p > top) {
                max_gain = f * p;
                factor = f;
            }
        if (factor != 0) break;
    }
    if (factor == 0) max_gain = top;
    // z divisions lie below 0 dB and 10 - z above it. The sequences depend on the factor because
    // the top has to split into 10 - z handy steps. With top 20 and lowest level -75, z = 5, 6 and
    // 8 give -20, -30 and -80, so -80 is taken at 10 dB per division.
    static const std::vector<std::int16_t> kSequences[3] = {{0, 5, 6, 8}, {0, 2, 5, 6, 8}, {0, 4, 5, 6, 7, 8}};
    const int cls = factor == 4 || factor == 8 ? 1 : factor == 6 ? 2 : 0;
    for (std::int16_t z : kSequences[cls]) {
        const double b = -z * max_gain / (10 - z);
        if (b < m) {
            min_gain = b;
            zero_point = z;
            return 0;
        }
    }
    zero_point = 9;
    if (-9 * max_gain < m) {
        min_gain = -9 * max_gain;
        return 0;
    }
    // Even nine divisions below zero are too few for this top, so the bottom is chosen first and
    // the top follows as a ninth of it. Multiples of 9 keep that top round: with top 20 and lowest
    // level -200, the bottom becomes -270 and the top 30.
    bool found = false;
    for (std::size_t i = 2; i < std::size(kPowers) && !found; ++i)
        for (int f = 18; f <= 81 && !found; f += 9)
            if (-f * kPowers[i] / 10 < m) {
                min_gain = -f * kPowers[i] / 10;
                found = true;
            }
    if (!found) min_gain = m;
    max_gain = -min_gain / 9;
    return 0;
}

// FftPeriod is in milliseconds: a period of 0.4 gives 2500 Hz, and a display limit of 976.5625 Hz.
double FftSpectrum::SamplingFrequency() { return 1 / (FftPeriod * 0.001); }
double FftSpectrum::DisplayLimit() { return SamplingFrequency() / 2.56; }

VbColor FftSpectrum::SpectrumColor(int chno, std::int16_t mdflg) {
    if (mdflg != kFftColourMode) return forms::vbBlack;
    const Graph2Window* graph = LoadedGraph2Window();
    // Without a graph window there is no channel colour to ask for; white still shows on the black
    // background of this mode.
    if (!graph || !graph->m_clsGraph2) return forms::vbWhite;
    return graph->m_clsGraph2->AChColorRGB(chno);
}

void FftSpectrum::DtRsize() {
    const std::vector<double>& input = FftInput[0];
    std::int64_t n = input.size() >= 2 ? static_cast<std::int64_t>(input[1]) : 0;
    // A header beyond what the library takes counts as no data.
    if (n < 0 || n > 1048576) n = 0;
    const auto sn = static_cast<std::size_t>(n);
    // Even with N = 0 element 1 exists and holds 0, so LineCount reports no lines until a
    // computation fills it.
    for (FftChannelResult& c : ch) {
        c.fft_ansdt.assign(2 * sn + 3, 0.0);
        c.fft_gain_ch.assign(sn + 2, 0.0);
    }
    fft_freq.assign(sn + 2, 0.0);
    fft_ret = 0;
}

std::int32_t FftSpectrum::LineCount(int chno) const {
    const std::vector<double>& r = ch[static_cast<std::size_t>(chno)].fft_ansdt;
    if (r.size() < 2) return 0;
    const double n = r[1];
    // A result that does not fit its vectors counts as none.
    if (!(n >= 4) || 2 * n + 3 > static_cast<double>(r.size()) ||
        n + 2 > static_cast<double>(ch[static_cast<std::size_t>(chno)].fft_gain_ch.size()) ||
        n + 2 > static_cast<double>(fft_freq.size()))
        return 0;
    return static_cast<std::int32_t>(n);
}

void FftSpectrum::GrhInit(FftDrawTarget& frm, std::int16_t mdflg) {
    DrawSurface& pic = frm.PicGraph();
    SurfaceBatch batch(&pic);
    pic.SetDrawWidth(1);
    pic.SetForeColor(mdflg == kFftColourMode ? kGridGreen : mdflg == kFftGrayMode ? kGridLightGray : kGridGray);
    pic.SetBackColor(mdflg == kFftColourMode ? forms::vbBlack : forms::vbWhite);
    pic.Cls();
    pic.SetDrawStyle(0);
    frm.SetBackColor("PicScale", 0, frm.BackColor());
    frm.SetBackColor("PicScale", 1, frm.BackColor());

    // These sizes belong to the window drawn last. DrawSpectrum and fft_curs_move use them too, so
    // GrhInit must run for a window before either works on it.
    H = vb::CLng(std::fabs(pic.ScaleHeight()));
    W = vb::CLng(std::fabs(pic.ScaleWidth()));

    for (const std::string& line : kScaleLines) {
        frm.SetLinePoints(line, 0, 52, 2, 52, H);
        frm.SetLinePoints(line, 1, 52, 2, 60, 2);
        for (int j = 1; j <= 10; ++j) {
            const double y = 2 + j * H / 10.0;
            frm.SetLinePoints(line, j + 1, 52, y, 60, y);
        }
    }
    for (int j = 1; j <= 10; ++j) pic.Line(0, j * H / 10.0, W, j * H / 10.0);
    for (int j = 1; j <= 10; ++j) {
        const double half = frm.Box("lblCH1Y", j).height / 2;
        for (const std::string& label : kScaleLabels) frm.SetTop(label, j, 2 + j * H / 10.0 - half);
    }
    // Lines at 2 to 10, 20 to 100 and 200 to 1000 Hz. 1 Hz is the left edge and gets none.
    for (double decade = 1; decade <= 100; decade *= 10)
        for (int f = 2; f <= 10; ++f) {
            const double x = XOf(f * decade, W);
            pic.Line(x, 0, x, H);
        }

    const ControlBox graphBox = frm.Box("PicGraph", -1);
    frm.SetLeft("PicScale", 2, graphBox.left);
    frm.SetWidth("PicScale", 2, graphBox.width);
    const double width = graphBox.width;
    frm.SetLineX("linCh3", 0, 2, width - 2);
    frm.SetLineX("linCh3", 1, 2, 2);
    // Label 0 marks the left edge; the labels for 10, 100 and 1000 Hz are centred at their
    // distance from it.
    const double labelLeft = frm.Box("lblCH1H", 0).left;
    for (int d = 1; d <= 3; ++d) {
        const double x = XOf(std::pow(10.0, d), W);
        frm.SetLineX("linCh3", d + 1, x + 2, x + 2);
        frm.SetLeft("lblCH1H", d, labelLeft + x - frm.Box("lblCH1H", d).width / 2);
    }
    frm.SetLineX("linCh3", 5, width - 2, width - 2);
}

void FftSpectrum::DspGrhCall(FftDrawTarget& frm, std::int16_t mdflg) {
    if (fft_start_flg != 1 || fft_data_flg != 1) return;
    // Neither call changes fft_dsp_flg, so both channels are computed or both are taken from the
    // stored results.
    DspGrh(frm, 0, SpectrumColor(0, mdflg), mdflg);
    DspGrh(frm, 1, SpectrumColor(1, mdflg), mdflg);
}

void FftSpectrum::DspGrh(FftDrawTarget& frm, int chno, VbColor color, std::int16_t mdflg) {
    FftChannelResult& c = ch[static_cast<std::size_t>(chno)];
    frm.PicGraph().SetDrawWidth(PenWidth(chno, mdflg));
    if (fft_dsp_flg == 0) {
        const std::int32_t status = kinemath::fft_win_offset(c.fft_ansdt, FftInput[static_cast<std::size_t>(chno)], 0,
                                                             0, 12, FftPeriod * 0.001);
        // A failure stays the hand-over's status: the other channel's success does not clear it.
        if (status != 0 || fft_ret == 0) fft_ret = static_cast<std::int16_t>(status);
        if (status != 0) return;
    }
    // A channel without a result (its computation failed) is left undrawn with its scale.
    const std::int32_t n = LineCount(chno);
    if (n == 0) return;

    // The same line has three different indexes: amplitude 2 + k, level k, frequency k + 1. Entry
    // 0 of fft_freq keeps its 0, which the cursor step relies on. Silent amplitudes are replaced
    // in the stored result itself, since the logarithm of 0 is not finite. Both channels write the
    // one fft_freq.
    for (std::int32_t k = 0; k <= n - 3; ++k) {
        double& a = c.fft_ansdt[static_cast<std::size_t>(2 + k)];
        if (a == 0) a = kSilentAmplitude;
        c.fft_gain_ch[static_cast<std::size_t>(k)] = 20 * std::log(a) / std::log(10.0);
        fft_freq[static_cast<std::size_t>(k + 1)] = FftAnalysisAt(c.fft_ansdt, n + 2 + k) / kTwoPi;
    }

    const double fmax = DisplayLimit();
    bool started = false;
    for (std::int32_t k = 0; k <= n - 3; ++k) {
        const double f = fft_freq[static_cast<std::size_t>(k + 1)];
        if (!(f > 1)) continue;
        const double g = c.fft_gain_ch[static_cast<std::size_t>(k)];
        // The first line above 1 Hz seeds both extremes even if it lies past the display limit, so
        // they are set whenever such a line exists.
        if (!started) {
            c.ch_max_gain = c.ch_min_gain = g;
            started = true;
        }
        if (f > fmax) continue;
        if (g > c.ch_max_gain) c.ch_max_gain = g;
        if (g < c.ch_min_gain) c.ch_min_gain = g;
    }

    maxmingain(c.min_gain, c.max_gain, c.ch_min_gain, c.ch_max_gain, c.zero_point);
    // Shifts the rows so that min_gain lands on H and max_gain on 0. With H = 400 and a scale from
    // -80 to 20 the offset is 320: 20 dB gives 80 - 80 = 0 after the shift of the zero row, which
    // itself lies at 80.
    const double offset = -c.min_gain * H / (c.max_gain - c.min_gain);
    DrawSpectrum(frm, chno, color, mdflg, offset);
    LabelScale(frm, chno, false);
    if (owner_) {
        // The step is the difference of the two topmost labels as printed, so the box agrees with
        // the scale: 20 and 10 give 10. FTTChgCmb later reads this text back.
        const double top = c.min_gain + (c.max_gain - c.min_gain);
        const double next = c.min_gain + 9 * (c.max_gain - c.min_gain) / 10;
        owner_->SetCmbYDivText(chno, vb::CStr(vb::Val(vb::Str(top)) - vb::Val(vb::Str(next))));
    }
    MarkZeroLines(frm);
}

void FftSpectrum::DspGrhCallRe(int chno, FftDrawTarget& frm, const std::string& div_gain, VbColor color,
                               std::int16_t mdflg) {
    FftChannelResult& c = ch[static_cast<std::size_t>(chno)];
    frm.PicGraph().SetDrawWidth(PenWidth(chno, mdflg));
    // Converted before the scale is touched, so an error raised here leaves the old top and
    // bottom. With zero point 8, a step of 5 gives a scale from -40 to 10.
    const double div = vb::CDbl(div_gain);
    c.max_gain = (10 - c.zero_point) * div;
    c.min_gain = -c.zero_point * div;
    const double offset = H * c.zero_point / 10.0;
    DrawSpectrum(frm, chno, color, mdflg, offset);
    LabelScale(frm, chno, true);
    MarkZeroLines(frm);
}

void FftSpectrum::FTTChgCmb(FftDrawTarget& frm, std::int16_t modnum) {
    // The texts come from the owner even when frm is a print layout, which has no such boxes.
    const std::string div1 = owner_ ? owner_->CmbYDivText(0) : std::string();
    const std::string div2 = owner_ ? owner_->CmbYDivText(1) : std::string();
    const VbColor color1 = SpectrumColor(0, modnum);
    const VbColor color2 = SpectrumColor(1, modnum);
    GrhInit(frm, modnum);
    DspGrhCallRe(0, frm, div1, color1, modnum);
    DspGrhCallRe(1, frm, div2, color2, modnum);
}

void FftSpectrum::DrawSpectrum(FftDrawTarget& frm, int chno, VbColor color, std::int16_t mdflg, double offset) {
    (void)mdflg;
    const FftChannelResult& c = ch[static_cast<std::size_t>(chno)];
    const std::int32_t n = LineCount(chno);
    const double range = c.max_gain - c.min_gain;
    // A step of 0 or less, or a range that is not finite, would spoil the division in YOf; nothing
    // is drawn then, though the callers still write the labels.
    if (n == 0 || !(range > 0) || !std::isfinite(range)) return;
    const double fmax = DisplayLimit();
    DrawSurface& pic = frm.PicGraph();
    SurfaceBatch batch(&pic);
    std::vector<SurfacePoint> run;
    // A run of one point is dropped: it is only a pen position with no line from it.
    auto flush = [&] {
        if (run.size() >= 2) pic.Polyline(run, color);
        run.clear();
    };
    bool started = false;
    for (std::int32_t k = 0; k <= n / 2 - 1; ++k) {
        const double f = FftAnalysisAt(fft_freq, k + 1);
        const double g = FftAnalysisAt(c.fft_gain_ch, k);
        const bool drawable = f > 1 && f <= kFftAxisTopHz && f < fmax;
        // Lines before the first drawable one are skipped, and frequency 0 has no place on a
        // logarithmic axis.
        if (!drawable && (!started || f == 0)) continue;
        const SurfacePoint point{Nearest(XOf(f, W)), Nearest(YOf(g, H, range, offset))};
        if (!drawable) {
            // The pen moves to the line's place without drawing.
            flush();
            run.push_back(point);
            continue;
        }
        started = true;
        run.push_back(point);
    }
    // The last run has no later line to end it.
    flush();
}

void FftSpectrum::LabelScale(FftDrawTarget& frm, int chno, bool rightAlign) {
    const FftChannelResult& c = ch[static_cast<std::size_t>(chno)];
    const std::string& label = kScaleLabels[chno];
    for (int i = 0; i <= 10; ++i) {
        frm.SetVisible(label, i, true);
        // Label 0 is the top and label 10 the bottom: from -80 to 20, label 2 reads 0.
        frm.SetCaption(label, i, vb::Str(c.min_gain + (10 - i) * (c.max_gain - c.min_gain) / 10));
        if (rightAlign) frm.SetRightAligned(label, i);
    }
}

void FftSpectrum::MarkZeroLines(FftDrawTarget& frm) {
    // Both channels are reset before either is marked, because the previous zero points may have
    // been elsewhere.
    for (int chno = 0; chno < 2; ++chno) {
        for (int j = 1; j <= 11; ++j) frm.SetBorderColor(kScaleLines[chno], j, vb::QBColor(0));
        for (int i = 0; i <= 10; ++i) frm.SetFontBold(kScaleLabels[chno], i, false);
    }
    for (int chno = 0; chno < 2; ++chno) {
        const int z = ch[static_cast<std::size_t>(chno)].zero_point;
        if (z < 0 || z > 10) vb::RaiseVbError(vb::VbErrSubscript);
        // Ticks count from 1 at the top and labels from 0, so zero point 8 marks tick 3 and label
        // 2.
        frm.SetBorderColor(kScaleLines[chno], 11 - z, vb::QBColor(12));
        frm.SetFontBold(kScaleLabels[chno], 10 - z, true);
    }
}

void FftSpectrum::fft_curs_move(FftDrawTarget& frm, double x, std::int16_t flg) {
    const double width = frm.PicGraph().ScaleWidth();
    // x is measured inside the cursor control, so its left edge is added to get a picture
    // position.
    const double p = x - fft_down_x + frm.Box("FFTCursor", -1).left;
    const double a = p < 0 ? 0 : p > width ? width : std::nearbyint(p);
    // The inverse of XOf: pixel 0 gives 1 Hz and pixel W the top of the axis.
    const double ft = std::pow(kFftAxisTopHz, a / W);

    const auto n = static_cast<std::int64_t>(fft_freq.size()) - 2;
    // Assumes rising frequencies and stops at the first that is no closer. For 5.2 Hz among 4, 5
    // and 6, the walk ends at 6 and keeps 5. Entries below 1 Hz never stop it.
    double best = std::fabs(FftAnalysisAt(fft_freq, 0) - ft);
    std::int64_t o = 1;
    for (std::int64_t u = 1; u <= n; ++u) {
        const double f = FftAnalysisAt(fft_freq, u);
        const double d = std::fabs(f - ft);
        if (f >= 1 && !(d < best)) break;
        o = u;
        best = d;
    }
    // A step by lines replaces the search result. Stepping before the first line gives entry 0,
    // whose frequency of 0 sends it on to entry 1 below.
    if (flg == 1) {
        o = fft_curs_no + static_cast<std::int64_t>(x);
        if (o < 1) o = 0;
    }
    if (FftAnalysisAt(fft_freq, o) < 1) {
        ++o;
    } else if (FftAnalysisAt(fft_freq, o) > kFftAxisTopHz) {
        while (FftAnalysisAt(fft_freq, o) > kFftAxisTopHz) --o;
    } else {
        const double limit = FftAnalysisAt(ch[0].fft_ansdt, 1) - 1;
        if (o > limit) o = static_cast<std::int64_t>(limit);
    }

    const double f = FftAnalysisAt(fft_freq, o);
    // At or past the display limit the cursor stays where it was.
    if (!(f < DisplayLimit()) || f == 0) return;
    // Every value is read before anything is changed.
    std::array<double, 2> level{};
    std::array<double, 2> y{};
    for (std::size_t c = 0; c < 2; ++c) {
        const FftChannelResult& r = ch[c];
        level[c] = FftAnalysisAt(r.fft_gain_ch, o - 1);
        // The offset comes from the zero point, as in DspGrhCallRe, which puts the marker on the
        // drawn curve.
        y[c] = std::nearbyint(YOf(level[c], H, r.max_gain - r.min_gain, H * r.zero_point / 10.0));
    }
    const double cx = std::nearbyint(XOf(f, W));
    // Cuts to two decimals downwards, not towards zero: 12.345 shows 12.34, and -12.345 shows
    // -12.35.
    auto cut = [](double v) { return vb::CStr(vb::Int(v * 100) / 100); };
    for (int c = 0; c < 2; ++c) {
        frm.SetLeft("Shape1", c, cx - 4);
        frm.SetTop("Shape1", c, y[static_cast<std::size_t>(c)] - 6);
    }
    frm.SetCaption("Label7", -1, cut(f));
    frm.SetCaption("Label8", -1, cut(level[0]));
    frm.SetCaption("Label9", -1, cut(level[1]));
    fft_curs_no = static_cast<std::int32_t>(o);
    double left = cx;
    // Keeps the cursor from leaving the right edge of the picture.
    if (left >= width - 8 && left <= width) left = width - 8;
    frm.SetLeft("FFTCursor", -1, left);
}

}  // namespace twr::graph
