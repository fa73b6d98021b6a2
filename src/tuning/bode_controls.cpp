/*
 * Turns cursor positions, typed divisions and drawn extremes into the scale of a gain or phase
 * graph. The scale lives in the host as seven captions, a zero line and a value per division; the
 * routines that change it work these out as one set and then redraw, because curves are placed by
 * the two numbers while the captions are what is read. Curve data and picture width are shared
 * globals, and the axes must have been drawn before ReadBodeCursor can use that width.
 */
#include "tuning/bode_controls.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/message_service.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"

namespace twr::tuning {

namespace {

bool ScaleAllowed() { return AnalyzerGraphReady && (AnalyzerMeasured || AnalyzerFileLoaded); }

std::int32_t Whole(double v) { return static_cast<std::int32_t>(std::nearbyint(v)); }

std::int32_t CaptionValue(const BodeGraphHost& host, int graph, int item) {
    return Whole(vb::Val(host.ScaleCaption(graph, item)));
}

void SetCaptions(BodeGraphHost& host, int graph, const std::array<std::int64_t, 7>& c) {
    for (int k = 0; k < 7; ++k) host.SetScaleCaption(graph, k, std::to_string(c[static_cast<std::size_t>(k)]));
}

// Axes come first: drawing them clears the picture and records the size the curves are scaled
// with.
void Redraw(BodeGraphHost& host, int graph) {
    DrawBodeAxes(host, graph);
    DrawBodeCurves(host, host.ZeroY(graph), host.PerDiv(graph), graph);
}

// A value floored to two decimals and passed through its decimal text, so that it carries no
// more than two.
double TwoDecimals(double v) {
    // The floor goes down for negative values too: 1.239 becomes 1.23, but -1.234 becomes -1.24.
    const double floored = std::floor(v * 100) / 100;
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, floored, std::chars_format::fixed, 2);
    double back = 0;
    std::from_chars(text, written.ptr, back);
    return back;
}

bool DigitsOnly(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

// Point data starts at index 2 and AnalyzerFreq[1] holds the point count. Count and curve length
// come from AnalyzerFreq for every window kind, the values from the kind's own vectors.
bool ReadBodeCursor(BodeGraphHost& host, double x, double& gain, double& phase, double& freq) {
    const BodeWindow kind = host.Kind();
    const std::vector<double>& g = kind == BodeWindow::Analyzer       ? AnalyzerGain
                                   : kind == BodeWindow::VelocityLoop ? VloopRespGain
                                                                      : ClosedLoopGain;
    const std::vector<double>& p = kind == BodeWindow::Analyzer       ? AnalyzerPhase
                                   : kind == BodeWindow::VelocityLoop ? VloopRespPhase
                                                                      : ClosedLoopPhase;
    const std::vector<double>& f = kind == BodeWindow::Analyzer       ? AnalyzerFreq
                                   : kind == BodeWindow::VelocityLoop ? VloopRespFreq
                                                                      : ClosedLoopFreq;
    if (AnalyzerFreq.size() < kAnalyzerVectorSize) return false;
    // A point count outside the vectors is no data: nothing past them is read.
    const double count = AnalyzerFreq[1];
    if (!(count >= 0 && count <= kAnalyzerPoints)) return false;
    const int n = static_cast<int>(std::nearbyint(count));
    const double top = AnalyzerFreq[static_cast<std::size_t>(n + 1)] / 2 / kBodePi;
    if (top == 0) return false;
    double dd = 0;
    // Both branches give log10(10 * top), the curve's length in decades from 0.1 Hz: top 1000
    // takes e = 4 and gives 0 + 4. With da, the same measure for the axis end, BodePicWidth * dd /
    // da is the x where the curve ends.
    if (top >= 1) {
        const int e = top < 10 ? 1 : top < 100 ? 2 : top < 1000 ? 3 : 4;
        dd = std::log10(top / std::pow(10.0, e - 1)) + e;
    } else {
        dd = std::log10(10 * top);
    }
    const double da = std::log10(BodeFreqMax / 1000) + 4;
    int leading = 0;
    // After the loop, leading is the offset of the last point at or below BodeFreqMin: with three
    // such points it is 2.
    if (BodeFreqMax != 4500) {
        for (int i = 2; i <= n + 1; ++i) {
            if (AnalyzerFreq[static_cast<std::size_t>(i)] > BodeFreqMin * 2 * kBodePi) break;
            leading = i - 2;
        }
    }
    // Spreads the points evenly over the curve's width. With 500 points, leading 0 and x halfway
    // along the curve, floor(249.5) is 249 and j is 251.
    const double k = leading + std::floor(x * ((n - 1) - leading) / (BodePicWidth * dd / da));
    const double j = k + 2;
    const double last = static_cast<double>(std::min({g.size(), p.size(), f.size()})) - 1;
    // The negated test also catches a NaN, which a picture width of 0 can give, before the cast to
    // an index.
    if (!(j >= 0 && j <= last)) {
        gain = phase = freq = 0;
        return true;
    }
    const auto at = static_cast<std::size_t>(j);
    gain = TwoDecimals(g[at]);
    phase = TwoDecimals(p[at]);
    freq = TwoDecimals(f[at] / (2 * kBodePi));
    return true;
}

// Only 1 counts as shown. The read-out follows bar 0 alone, and its old texts remain when no point
// can be read.
void ToggleBodeCursorPanel(BodeGraphHost& host, std::int16_t& cursorShown) {
    const bool analyzer = host.Kind() == BodeWindow::Analyzer;
    if (cursorShown == 1) {
        if (analyzer) host.SetCursorTab(0);
        for (int k = 0; k < 2; ++k) host.SetCursorVisible(k, false);
        cursorShown = 0;
        return;
    }
    if (analyzer) host.SetCursorTab(1);
    for (int k = 0; k < 2; ++k) {
        host.SetCursorHeight(k, host.PictureHeight(k + 1));
        host.SetCursorVisible(k, true);
    }
    cursorShown = 1;
    double gain = 0, phase = 0, freq = 0;
    if (!ReadBodeCursor(host, host.CursorLeft(0), gain, phase, freq)) return;
    host.SetReadoutCaption(0, vb::CStr(freq));
    host.SetReadoutCaption(1, vb::CStr(gain));
    host.SetReadoutCaption(2, vb::CStr(phase));
}

void ShiftGraphScale(BodeGraphHost& host, int graph, int direction) {
    if (!ScaleAllowed()) return;
    std::array<std::int64_t, 7> c{};
    for (int k = 0; k < 7; ++k) c[static_cast<std::size_t>(k)] = CaptionValue(host, graph, k);
    const std::int64_t perDiv = host.PerDiv(graph);
    const double h = host.PictureHeight(graph);
    std::array<std::int64_t, 7> shifted = c;
    double zero = host.ZeroY(graph);
    // With captions 30 to -30 and 10 per division, direction 0 gives 20 to -40 and moves the zero
    // line from h / 2 to h / 3, where the caption reading 0 now stands.
    if (direction == 0) {
        for (int k = 0; k < 6; ++k) shifted[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k + 1)];
        shifted[6] = c[6] - perDiv;
        zero -= h / 6;
    } else if (direction == 1) {
        for (int k = 0; k < 6; ++k) shifted[static_cast<std::size_t>(k + 1)] = c[static_cast<std::size_t>(k)];
        shifted[0] = c[0] + perDiv;
        zero += h / 6;
    }
    // Captions and zero line change together or not at all, or the curve would no longer match its
    // numbers. Testing the two ends is enough because captions fall from top to bottom.
    if ((direction == 0 || direction == 1) && shifted[0] <= 9999 && shifted[6] >= -9999) {
        SetCaptions(host, graph, shifted);
        host.ZeroY(graph) = Whole(zero);
    }
    Redraw(host, graph);
}

std::int16_t ChkAxisDivText(BodeGraphHost& host, int graph) {
    const std::string t = Trimmed(host.DivisionText(graph));
    if (DigitsOnly(t) && t.size() <= 3) {
        const int v = std::atoi(t.c_str());
        if (v >= 1 && v <= 999) return 0;
    }
    // The cut number is still refused: "1234" leaves "123" in the box and returns 1, so it must be
    // applied again.
    if (DigitsOnly(t) && t.size() > 3) host.SetDivisionText(graph, t.substr(0, 3));
    app::ShowMessage("0014", "", app::kStyleExclamation, 0);
    host.SetDivisionSelLength(graph, static_cast<int>(host.DivisionText(graph).size()));
    host.FocusDivisionBox(graph);
    return 1;
}

void ApplyAxisDivision(BodeGraphHost& host, int graph) {
    if (ChkAxisDivText(host, graph) != 0) return;
    if (!ScaleAllowed()) return;
    const std::int32_t d = Whole(vb::Val(host.DivisionText(graph)));
    host.PerDiv(graph) = d;
    if (d == 0) {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        return;
    }
    const std::int64_t c3 = CaptionValue(host, graph, 3);
    std::array<std::int64_t, 7> c{};
    for (int k = 0; k < 7; ++k) c[static_cast<std::size_t>(k)] = c3 + static_cast<std::int64_t>(3 - k) * d;
    SetCaptions(host, graph, c);
    const double h = host.PictureHeight(graph);
    host.ZeroY(graph) = Whole(h / 2 + static_cast<double>(c3) * h / (6.0 * d));
    Redraw(host, graph);
}

// The first limit above the range wins, so rows must stay in rising order. A limit is six
// divisions for gain and five for phase. The test is strict: a gain range of 29 takes 5, 30 takes
// 10.
std::int32_t FittedDivision(int graph, std::int32_t range) {
    struct Row {
        std::int32_t below, division;
    };
    static constexpr Row kGain[] = {{30, 5}, {60, 10}, {120, 20}, {240, 40}, {360, 60}, {480, 80}, {600, 100}};
    static constexpr Row kPhase[] = {{150, 30},   {225, 45},   {300, 60},   {450, 90},   {600, 120},  {675, 135},
                                     {750, 150},  {900, 180},  {1050, 210}, {1125, 225}, {1200, 240}, {1350, 270},
                                     {1500, 300}, {1575, 315}, {1800, 360}, {1950, 390}, {2025, 405}, {2100, 420}};
    const bool gain = graph == 1;
    const Row* rows = gain ? kGain : kPhase;
    const std::size_t count = gain ? std::size(kGain) : std::size(kPhase);
    for (std::size_t i = 0; i < count; ++i)
        if (range < rows[i].below) return rows[i].division;
    // Past the table the result is the next multiple of 5 above q + 1: a gain range of 600 gives q
    // = 100 and 5 * (20 + 1) = 105.
    const std::int32_t q = range / (gain ? 6 : 5);
    return 5 * ((q + 1) / 5 + 1);
}

void DrawnExtremes(BodeWindow kind, int graph, double& smallest, double& largest) {
    const bool gain = graph == 1;
    switch (kind) {
    case BodeWindow::ClosedLoop:
        smallest = gain ? ClosedLoopGainMin : ClosedLoopPhaseMin;
        largest = gain ? ClosedLoopGainMax : ClosedLoopPhaseMax;
        break;
    case BodeWindow::VelocityLoop:
        smallest = gain ? VloopGainMin : VloopPhaseMin;
        largest = gain ? VloopGainMax : VloopPhaseMax;
        break;
    default:
        smallest = gain ? AnalyzerGainMin : AnalyzerPhaseMin;
        largest = gain ? AnalyzerGainMax : AnalyzerPhaseMax;
        break;
    }
}

void OptimizeGraphScale(BodeGraphHost& host, int graph, double smallest, double largest) {
    if (!AnalyzerGraphReady) return;
    if (!AnalyzerMeasured && !AnalyzerFileLoaded) {
        app::ShowMessage("0113", "", 0, 0);
        return;
    }
    const std::int32_t s = FittedDivision(graph, Whole(largest - smallest));
    std::int64_t b = 0;
    // The bottom line b is a multiple of s, which is at least 5, so both loops advance. A smallest
    // value of 42 with s = 10 gives 40; a negative one gives a line strictly below it, so -40
    // gives -50.
    if (smallest >= 0 && largest >= 0) {
        while (static_cast<double>(b + s) <= smallest) b += s;
    } else if (smallest < 0) {
        while (static_cast<double>(b) >= smallest) b -= s;
    } else {
        return;  // largest below 0 with smallest at or above it cannot come from drawn data
    }
    const double h = host.PictureHeight(graph);
    // ZeroY and PerDiv must be stored before Redraw reads them. With b = -50 and s = 10 the zero
    // line is h - 5h / 6 = h / 6.
    host.ZeroY(graph) = Whole(h + (static_cast<double>(b) / s) * h / 6);
    host.PerDiv(graph) = s;
    std::array<std::int64_t, 7> c{};
    c[6] = b;
    for (int k = 5; k >= 0; --k) c[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k + 1)] + s;
    SetCaptions(host, graph, c);
    Redraw(host, graph);
    host.SetDivisionText(graph, std::to_string(s));
}

void ReadAxisDivisions(BodeGraphHost& host) {
    const bool boxes = host.Kind() != BodeWindow::PrintLayout;
    for (int graph = 1; graph <= 2; ++graph) {
        const std::int32_t c3 = CaptionValue(host, graph, 3);
        // Neighbouring captions lie one division apart, so 3 and 4 are enough to recover the
        // scale: -20 and -30 mean 10 per division and a zero line at h / 6.
        std::int32_t perDiv = std::abs(c3 - CaptionValue(host, graph, 4));
        if (boxes) {
            host.SetDivisionText(graph, std::to_string(perDiv));
            perDiv = Whole(vb::Val(host.DivisionText(graph)));
        }
        host.PerDiv(graph) = perDiv;
        // Captions that have no division between them leave the zero line where it is.
        if (perDiv == 0) continue;
        const double h = host.PictureHeight(graph);
        host.ZeroY(graph) = Whole(h / 2 + static_cast<double>(c3) * h / (6.0 * perDiv));
    }
}

void TrackBodeCursor(BodeGraphHost& host, int k, double x, double grab) {
    const int dragged = k == 1 ? 1 : 0;
    // The mouse is measured within the bar, so the bar's position is added: a bar at 1000, grabbed
    // at 30, with the mouse at 130 gives 1100. This is done before the loop, which moves the
    // dragged bar too.
    double p = std::nearbyint(x - grab + host.CursorLeft(dragged));
    const double draggedWidth = host.PictureWidth(dragged + 1);
    if (p < 0) p = 0;
    if (p > draggedWidth) p = draggedWidth;
    for (int i = 0; i < 2; ++i) {
        double left = p;
        const double width = host.PictureWidth(i + 1);
        if (left >= width - 80 && left <= draggedWidth) left = width - 80;
        host.SetCursorLeft(i, left);
    }
}

}  // namespace twr::tuning
