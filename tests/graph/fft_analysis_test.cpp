// The frequency analysis engine with the real math library: spectra of known signals, the
// automatic scale, the drawing limits, the labels, the redraw with chosen scales, the library
// called once per hand-over, and the spectrum cursor's step.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "app/app_state.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "graph/fft_analysis.h"
#include "graph/fft_handoff.h"
#include "graph/graph_state.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_error.h"
#include "recording_window.h"

namespace twr::graph {
namespace {

using Key = std::pair<std::string, int>;

// A target window that keeps what the drawing sets on its controls.
class FakeFftWindow : public FftDrawTarget {
public:
    FakeFftWindow() : pic(600, 400) {
        boxes[{"PicGraph", -1}] = {70, 10, 600, 400};
        boxes[{"FFTCursor", -1}] = {0, 0, 3, 400};
        for (int i = 0; i <= 4; ++i) boxes[{"lblCH1H", i}] = {70.0 + 100 * i, 420, 30, 12};
    }
    DrawSurface& PicGraph() override { return pic; }
    VbColor BackColor() const override { return forms::RGB(212, 208, 200); }
    ControlBox Box(const std::string& name, int index) const override {
        auto it = boxes.find({name, index});
        return it == boxes.end() ? ControlBox{0, 0, 40, 12} : it->second;
    }
    void SetLeft(const std::string& name, int index, double left) override { boxes[{name, index}].left = left; }
    void SetTop(const std::string& name, int index, double top) override { boxes[{name, index}].top = top; }
    void SetWidth(const std::string& name, int index, double width) override { boxes[{name, index}].width = width; }
    void SetBackColor(const std::string& name, int index, VbColor color) override { back[{name, index}] = color; }
    void SetLinePoints(const std::string& name, int index, double x1, double y1, double x2, double y2) override {
        lines[{name, index}] = {x1, y1, x2, y2};
    }
    void SetLineX(const std::string& name, int index, double x1, double x2) override {
        auto& l = lines[{name, index}];
        l[0] = x1;
        l[2] = x2;
    }
    void SetBorderColor(const std::string& name, int index, VbColor color) override { border[{name, index}] = color; }
    void SetCaption(const std::string& name, int index, const std::string& text) override {
        captions[{name, index}] = text;
    }
    void SetVisible(const std::string& name, int index, bool visible) override {
        this->visible[{name, index}] = visible;
    }
    void SetFontBold(const std::string& name, int index, bool bold) override { this->bold[{name, index}] = bold; }
    void SetRightAligned(const std::string& name, int index) override { right[{name, index}] = true; }
    std::string CmbYDivText(int ch) const override { return div[static_cast<std::size_t>(ch)]; }
    void SetCmbYDivText(int ch, const std::string& text) override { div[static_cast<std::size_t>(ch)] = text; }

    // The labels of a channel's scale, top to bottom.
    std::vector<std::string> Labels(int ch) const {
        std::vector<std::string> out;
        for (int i = 0; i <= 10; ++i) out.push_back(captions.at({ch == 0 ? "lblCH1Y" : "lblCH2Y", i}));
        return out;
    }
    // The drawn spectrum segments of a pen width (the grid is drawn with width 1 in the grid
    // colour, outside any polyline).
    std::vector<test::RecordedLine> Spectrum(VbColor color) const {
        std::vector<test::RecordedLine> out;
        for (const auto& l : pic.lines)
            if (l.polyline != 0 && l.color == color) out.push_back(l);
        return out;
    }

    test::RecordingSurface pic;
    mutable std::map<Key, ControlBox> boxes;
    std::map<Key, VbColor> back, border;
    std::map<Key, std::array<double, 4>> lines;
    std::map<Key, std::string> captions;
    std::map<Key, bool> visible, bold, right;
    std::array<std::string, 2> div;
};

constexpr VbColor kRed = forms::RGB(255, 0, 0);
constexpr VbColor kBlack = forms::vbBlack;

std::int32_t FailWithFive(double* ansdt, const double* input, std::int32_t a, std::int32_t b, std::int32_t c,
                          double t) {
    (void)ansdt, (void)input, (void)a, (void)b, (void)c, (void)t;
    return 5;
}

class FftSpectrumTest : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        text::ResetDecimalSymbolState();
    }
    static void Reset() {
        kinemath::test::Reset();
        app::ResetAppState();
        ResetGraphState();
    }
    // Hands over `n` samples of both channels at `periodMs` and computes them in print mode (black
    // spectra) on the window.
    void HandOver(int n, double periodMs, const std::function<double(int ch, double t)>& signal) {
        for (std::size_t c = 0; c < 2; ++c) {
            FftInput[c] = {1.0, static_cast<double>(n)};
            for (int i = 0; i < n; ++i) FftInput[c].push_back(signal(static_cast<int>(c), i * periodMs * 0.001));
        }
        FftPeriod = periodMs;
        engine.fft_start_flg = engine.fft_data_flg = 1;
        engine.fft_dsp_flg = 0;
        engine.DtRsize();
        engine.GrhInit(window, kFftPrintMode);
        engine.DspGrhCall(window, kFftPrintMode);
        engine.fft_dsp_flg = 1;
    }
    // The channel's stored line with the highest level between lo and hi Hz.
    int PeakLine(int ch, double lo, double hi) const {
        int best = -1;
        const auto& r = engine.ch[static_cast<std::size_t>(ch)];
        for (std::size_t k = 0; k + 3 <= r.fft_gain_ch.size() - 2 + 1 && k + 1 < engine.fft_freq.size(); ++k) {
            const double f = engine.fft_freq[k + 1];
            if (f > lo && f < hi && (best < 0 || r.fft_gain_ch[k] > r.fft_gain_ch[static_cast<std::size_t>(best)]))
                best = static_cast<int>(k);
        }
        return best;
    }

    FakeFftWindow window;
    FftSpectrum engine{&window};
};

TEST(FftScaleTest, AutomaticScaleFromHighestAndLowestLevel) {
    struct Case {
        double M, m, top, bottom;
        std::int16_t zero;
    };
    const Case cases[] = {
        {15, -62, 20, -80, 8},    {35, -20, 40, -40, 5}, {0.5, -1, 0.6, -1.4, 7}, {-3, -87, 0, -100, 10},
        {1.5, -300, 40, -360, 9}, {5, 2, 6, 0, 0},       {0, 0, 0, -0.2, 10},  // flat at 0 dB
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.M << " / " << c.m);
        double top = 99, bottom = 99;
        std::int16_t zero = 99;
        EXPECT_EQ(maxmingain(bottom, top, c.m, c.M, zero), 0);
        EXPECT_NEAR(top, c.top, 1e-9);
        EXPECT_NEAR(bottom, c.bottom, 1e-9);
        EXPECT_EQ(zero, c.zero);
    }
}

// A stored result of lines at 0, 10, 20, ... Hz with the given levels (dB), as the library leaves
// it, for the scale and label cases that need exact levels.
void StoreLevels(FftSpectrum& engine, const std::vector<double>& levels, double stepHz = 10) {
    const int n = static_cast<int>(levels.size()) + 3;
    FftInput[0] = {1.0, static_cast<double>(n)};
    FftInput[0].resize(static_cast<std::size_t>(n) + 2);
    engine.DtRsize();
    for (auto& r : engine.ch) {
        r.fft_ansdt[0] = 2;
        r.fft_ansdt[1] = n;
        for (int k = 0; k < n; ++k) {
            const double level =
                levels[static_cast<std::size_t>(std::min<int>(k, static_cast<int>(levels.size()) - 1))];
            r.fft_ansdt[static_cast<std::size_t>(2 + k)] = k == 0 ? 1 : std::pow(10, level / 20);
            // An angular frequency that the display's divisor turns back into exactly k steps.
            double w = stepHz * k * 6.283185308;
            while (w / 6.283185308 < stepHz * k) w = std::nextafter(w, 1e300);
            r.fft_ansdt[static_cast<std::size_t>(n + 2 + k)] = w;
        }
    }
    engine.fft_start_flg = engine.fft_data_flg = engine.fft_dsp_flg = 1;
}

TEST_F(FftSpectrumTest, AutomaticScaleWritesLabelsAndTheDivisionBox) {
    struct Case {
        double M, m;
        std::vector<std::string> labels;  // top, bottom
        std::string div;
    };
    const Case cases[] = {
        {15, -62, {" 20", "-80"}, "10"}, {35, -20, {" 40", "-40"}, "8"},     {0.5, -1, {" .6", "-1.4"}, "0.2"},
        {-3, -87, {" 0", "-100"}, "10"}, {1.5, -300, {" 40", "-360"}, "40"}, {5, 2, {" 6", " 0"}, "0.6"},
    };
    for (const char* symbol : {".", ","}) {
        text::SetLocaleDecimalSymbol(symbol);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << symbol << " " << c.M << " / " << c.m);
            FftInput[1].clear();
            FftPeriod = 0.5;
            StoreLevels(engine, {0, c.M, (c.M + c.m) / 2, c.m, c.M - 0.1});
            engine.GrhInit(window, kFftColourMode);
            engine.DspGrhCall(window, kFftColourMode);
            const auto labels = window.Labels(0);
            EXPECT_EQ(labels.front(), c.labels[0]);
            EXPECT_EQ(labels.back(), c.labels[1]);
            std::string div = c.div;
            if (std::string(symbol) == ",") std::replace(div.begin(), div.end(), '.', ',');
            EXPECT_EQ(window.div[0], div);
            EXPECT_EQ(window.div[1], div);
            // The 0 dB line: tick 11 - z red, label 10 - z bold, every other tick black.
            const int z = engine.ch[0].zero_point;
            for (int j = 1; j <= 11; ++j)
                EXPECT_EQ(window.border.at({"linCh1", j}), j == 11 - z ? kRed : vb::QBColor(0)) << j;
            for (int i = 0; i <= 10; ++i) EXPECT_EQ(window.bold.at({"lblCH2Y", i}), i == 10 - z) << i;
        }
    }
}

TEST_F(FftSpectrumTest, ScaleLabelsUseThePointInEveryLocale) {
    text::SetLocaleDecimalSymbol(",");
    FftPeriod = 0.5;
    StoreLevels(engine, {0, 0.5, -0.2, -1});
    engine.GrhInit(window, kFftColourMode);
    engine.DspGrhCall(window, kFftColourMode);
    EXPECT_EQ(window.Labels(0)[0], " .6");
    engine.ch[0].zero_point = 8;
    engine.DspGrhCallRe(0, window, "12,5", kBlack, kFftPrintMode);
    const auto labels = window.Labels(0);
    EXPECT_EQ(labels[0], " 25");
    EXPECT_EQ(labels[1], " 12.5");
    EXPECT_EQ(labels[2], " 0");
    EXPECT_EQ(labels[10], "-100");
    EXPECT_TRUE(window.right.at({"lblCH1Y", 4}));
}

TEST_F(FftSpectrumTest, RedrawWithChosenDivisionAndZeroPoint) {
    FftPeriod = 0.5;
    StoreLevels(engine, {0, -3, -10, -20});
    engine.GrhInit(window, kFftColourMode);
    struct Case {
        std::int16_t zero;
        double top, bottom;
    };
    for (const Case c : {Case{8, 10, -40}, Case{0, 50, 0}, Case{10, 0, -50}}) {
        engine.ch[1].zero_point = c.zero;
        engine.DspGrhCallRe(1, window, "5", kBlack, kFftPrintMode);
        EXPECT_DOUBLE_EQ(engine.ch[1].max_gain, c.top);
        EXPECT_DOUBLE_EQ(engine.ch[1].min_gain, c.bottom);
        EXPECT_EQ(window.border.at({"linCh2", 11 - c.zero}), kRed);
        EXPECT_TRUE(window.bold.at({"lblCH2Y", 10 - c.zero}));
    }
}

TEST_F(FftSpectrumTest, SineIsDrawnAtItsLineAndTheLibraryIsCalledOncePerHandOver) {
    HandOver(4096, 0.5, [](int ch, double t) { return (ch + 1) * std::sin(2 * std::numbers::pi * 100 * t); });
    EXPECT_EQ(engine.fft_ret, 0);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
    const int peak = PeakLine(0, 2, 1125);
    const double resolution = 2000.0 / 4096;
    EXPECT_EQ(peak, static_cast<int>(std::lround(100 / resolution)));
    EXPECT_EQ(PeakLine(1, 2, 1125), peak);
    EXPECT_NEAR(engine.fft_freq[static_cast<std::size_t>(peak + 1)], 100, resolution / 2);

    // The highest point of the drawn curve (smallest y) lies at the peak's x.
    const auto segments = window.Spectrum(kBlack);
    ASSERT_FALSE(segments.empty());
    double topY = 1e9, topX = 0;
    for (const auto& s : segments)
        if (s.y2 < topY) topY = s.y2, topX = s.x2;
    EXPECT_EQ(topX,
              std::nearbyint(600 * std::log(engine.fft_freq[static_cast<std::size_t>(peak + 1)]) / std::log(1125.0)));
    // In the print mode channel 2 is drawn 2 pixels wide, channel 1 one.
    EXPECT_EQ(segments.front().width, 1);
    EXPECT_EQ(segments.back().width, 2);

    // Optimisation, gray-mode and scale redraws reuse the spectra.
    engine.GrhInit(window, kFftGrayMode);
    engine.DspGrhCall(window, kFftGrayMode);
    window.div = {"10", "20"};
    engine.FTTChgCmb(window, kFftGrayMode);
    engine.FTTChgCmb(window, kFftPrintMode);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
    EXPECT_EQ(PeakLine(0, 2, 1125), peak);
}

TEST_F(FftSpectrumTest, ConstantAndSilentSignalsDrawWithoutFailure) {
    HandOver(1024, 0.5, [](int ch, double) { return ch == 0 ? 3.0 : 0.0; });
    EXPECT_EQ(engine.fft_ret, 0);
    // After the mean is removed both are silent: every line at -120 dB, all below 0 dB.
    for (const auto& r : engine.ch) {
        EXPECT_DOUBLE_EQ(r.ch_max_gain, -120);
        EXPECT_EQ(r.zero_point, 10);
        EXPECT_DOUBLE_EQ(r.max_gain, 0);
    }
    EXPECT_EQ(window.Labels(1)[0], " 0");
    EXPECT_TRUE(window.bold.at({"lblCH1Y", 0}));
    EXPECT_EQ(window.border.at({"linCh2", 1}), kRed);  // the top tick
    EXPECT_FALSE(window.Spectrum(kBlack).empty());
}

TEST_F(FftSpectrumTest, CurveEndsBelowTheDisplayLimit) {
    // 1 ms: fs 1000 Hz, fmax 390.625 Hz; lines every 1000 / 1024 Hz.
    HandOver(1024, 1.0, [](int, double t) { return std::sin(2 * std::numbers::pi * 50 * t) + 0.01 * std::sin(7 * t); });
    const auto segments = window.Spectrum(kBlack);
    ASSERT_FALSE(segments.empty());
    double last = 0;
    for (const auto& s : segments) last = std::max(last, s.x2);
    // Line 400 lies at 390.625 Hz by 2 pi, but the display's divisor 6.283185308 puts it just
    // below fmax: it is the last line drawn.
    const double lastLine = 400;
    EXPECT_EQ(last, std::nearbyint(600 * std::log(lastLine * 1000.0 / 1024) / std::log(1125.0)));
}

TEST_F(FftSpectrumTest, FewerThanTwoDrawableLinesDrawNoSegmentButLabelTheScale) {
    // 4 samples every 100 ms: line 1 at 2.5 Hz is the only drawable one.
    HandOver(4, 100, [](int, double t) { return t; });
    EXPECT_EQ(engine.fft_ret, 0);
    EXPECT_TRUE(window.Spectrum(kBlack).empty());
    EXPECT_TRUE(window.visible.at({"lblCH1Y", 10}));
    EXPECT_FALSE(window.captions.at({"lblCH1Y", 10}).empty());
}

TEST_F(FftSpectrumTest, FailedChannelStaysUndrawnAndItsStatusIsKept) {
    const auto sine = [](int, double t) { return std::sin(2 * std::numbers::pi * 100 * t); };
    for (std::size_t c = 0; c < 2; ++c) {
        FftInput[c] = {1.0, 256};
        for (int i = 0; i < 256; ++i) FftInput[c].push_back(sine(0, i * 0.0005));
    }
    FftPeriod = 0.5;
    engine.fft_start_flg = engine.fft_data_flg = 1;
    engine.DtRsize();
    engine.ch[0].max_gain = 77;
    engine.GrhInit(window, kFftColourMode);
    // Channel 1 gets status 5; channel 2 reaches the library.
    kinemath::test::ReplaceEntry<kinemath::EntryId::fft_win_offset>(&FailWithFive);
    engine.DspGrh(window, 0, kRed, kFftPrintMode);
    kinemath::test::ReplaceEntryAddress(kinemath::EntryId::fft_win_offset, nullptr);
    engine.DspGrh(window, 1, kBlack, kFftPrintMode);
    EXPECT_EQ(engine.fft_ret, 5);
    EXPECT_TRUE(window.Spectrum(kRed).empty());
    EXPECT_FALSE(window.Spectrum(kBlack).empty());
    EXPECT_DOUBLE_EQ(engine.ch[0].max_gain, 77);
    EXPECT_FALSE(window.captions.contains({"lblCH1Y", 0}));
    EXPECT_TRUE(window.captions.contains({"lblCH2Y", 0}));
    engine.fft_dsp_flg = 1;

    // Redraws leave channel 1 undrawn too.
    window.div = {"10", "10"};
    engine.FTTChgCmb(window, kFftColourMode);
    EXPECT_TRUE(window.Spectrum(forms::vbWhite).size() > 0);

    // The cursor cannot step on channel 1's missing spectrum: subscript error, nothing moved.
    window.boxes[{"FFTCursor", -1}].left = 123;
    engine.fft_curs_no = 0;
    try {
        engine.fft_curs_move(window, 40, 0);
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 9);
    }
    EXPECT_EQ(window.boxes.at({"FFTCursor", -1}).left, 123);
    EXPECT_EQ(engine.fft_curs_no, 0);
    EXPECT_FALSE(window.captions.contains({"Label7", -1}));
}

class FftCursorTest : public FftSpectrumTest {
protected:
    // Lines every 100 Hz up to 1500 Hz (position j = line j - 1); channel 1 at -12.345 dB and
    // channel 2 at 12.349 dB everywhere.
    void Lines(double periodMs) {
        FftPeriod = periodMs;
        StoreLevels(engine, std::vector<double>(16, -12.345), 100);
        for (std::size_t k = 0; k + 2 < engine.ch[1].fft_ansdt.size() / 2; ++k)
            engine.ch[1].fft_ansdt[2 + k] = std::pow(10, 12.349 / 20);
        engine.GrhInit(window, kFftColourMode);
        engine.DspGrhCall(window, kFftColourMode);
    }
    double CursorLeft() const { return window.Box("FFTCursor", -1).left; }
    double X(double f) const { return std::nearbyint(600 * std::log(f) / std::log(1125.0)); }
};

TEST_F(FftCursorTest, ArrowStepsOneLineAndStopsAtTheAxisEnd) {
    Lines(0.1);               // fmax 3906 Hz
    engine.fft_curs_no = 10;  // 900 Hz
    engine.fft_curs_move(window, 1, 1);
    EXPECT_EQ(engine.fft_curs_no, 11);
    EXPECT_EQ(window.captions.at({"Label7", -1}), "1000");
    EXPECT_EQ(window.captions.at({"Label8", -1}), "-12.35");
    EXPECT_EQ(window.captions.at({"Label9", -1}), "12.34");
    EXPECT_EQ(window.boxes.at({"Shape1", 0}).left, X(1000) - 4);
    EXPECT_EQ(CursorLeft(), X(1000));
    for (int i = 0; i < 3; ++i) engine.fft_curs_move(window, 1, 1);
    EXPECT_EQ(engine.fft_curs_no, 12);  // 1100 Hz, the highest line at or below 1125 Hz
    EXPECT_EQ(window.captions.at({"Label7", -1}), "1100");
    EXPECT_EQ(CursorLeft(), X(1100) >= 592 ? 592 : X(1100));
    engine.fft_curs_move(window, -1, 1);
    EXPECT_EQ(engine.fft_curs_no, 11);
}

TEST_F(FftCursorTest, ReadOutIsCutTowardMinusInfinityInTheLocaleForm) {
    text::SetLocaleDecimalSymbol(",");
    Lines(0.1);
    engine.fft_curs_no = 2;
    engine.fft_curs_move(window, 1, 1);
    EXPECT_EQ(window.captions.at({"Label7", -1}), "200");
    EXPECT_EQ(window.captions.at({"Label8", -1}), "-12,35");
    EXPECT_EQ(window.captions.at({"Label9", -1}), "12,34");
}

TEST_F(FftCursorTest, DragBeyondTheRightEdge) {
    Lines(0.1);
    engine.fft_down_x = 0;
    engine.fft_curs_move(window, 5000, 0);
    EXPECT_EQ(engine.fft_curs_no, 12);
    EXPECT_EQ(window.captions.at({"Label7", -1}), "1100");
    EXPECT_EQ(CursorLeft(), 592);  // kept within the last 8 pixels

    // With fmax at 781 Hz the line at 1100 Hz cannot be shown: the cursor stays.
    Lines(0.5);
    engine.fft_curs_no = 3;
    window.boxes[{"FFTCursor", -1}].left = 100;
    window.captions.erase({"Label7", -1});
    engine.fft_curs_move(window, 5000, 0);
    EXPECT_EQ(engine.fft_curs_no, 3);
    EXPECT_EQ(CursorLeft(), 100);
    EXPECT_FALSE(window.captions.contains({"Label7", -1}));
    // A drag inside the graph lands on the nearest line.
    engine.fft_curs_move(window, X(300) + 3 - 100, 0);
    EXPECT_EQ(window.captions.at({"Label7", -1}), "300");
}

}  // namespace
}  // namespace twr::graph
