// Redraw of the gain/phase graphs: both graphs of a seven-slot overlay of 500 points each, with
// the grid, the decade lines and both markers, through the picture-box surface on two 800 x 300
// pictures, against the same lines and polylines painted with a bare QPainter on two QImages of
// that size. The figure is "ratio" = the drawing's time per frame / the bare painting's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <vector>

#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/qt_convert.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_graph.h"

using namespace twr;

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 300;

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_bode_graph";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct AppFirst {
    AppFirst() { EnsureApplication(); }
};

// Seven results in the overlay store, 500 points each, and both markers inside the axis.
void FillOverlay() {
    using namespace tuning;
    ResetAnalyzerResult();
    AnalyzerPointCount = 500;
    AnalyzerMeasured = true;
    OverlayMode = 1;
    OverlaySlot = 7;
    MarkerFreq1 = 300 * kBodeTwoPi;
    MarkerFreq2 = 150 * kBodeTwoPi;
    GainZeroY = kHeight * 4 / 6;
    PhaseZeroY = kHeight * 2 / 6;
    for (int s = 0; s < kOverlaySlots; ++s) {
        auto& series = OverlayStore[static_cast<std::size_t>(s)].series;
        for (auto& v : series) {
            v[0] = 1;
            v[1] = 500;
        }
        for (int k = 0; k < 500; ++k) {
            const double hz = 0.1 * std::pow(45000.0, k / 499.0);
            series[0][static_cast<std::size_t>(k + 2)] = 20 * std::sin(k * 0.03 + s) - 10 * std::log10(hz);
            series[1][static_cast<std::size_t>(k + 2)] = -0.5 * k + 10 * s;
            series[2][static_cast<std::size_t>(k + 2)] = hz * kBodeTwoPi;
        }
    }
}

class BenchWindow : public forms::Form, public tuning::BodeGraphView {
public:
    BenchWindow() : Form((AppFirst(), "bode_bench_frm"), forms::FormKind::TopLevel) {
        for (int k = 0; k < 2; ++k) {
            forms::PictureBox& box = k == 0 ? gain : phase;
            box.Move(0, k * forms::PixelsToTwips(kHeight + 20), forms::PixelsToTwips(kWidth),
                     forms::PixelsToTwips(kHeight));
            box.SetScaleMode(forms::vbPixels);
        }
    }
    tuning::BodeWindow Kind() const override { return tuning::BodeWindow::Analyzer; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gainSurface : phaseSurface; }
    double PictureLeft(int) const override { return 0; }
    double PictureHeight(int) const override { return kHeight; }
    double AxisLabelWidth(int, int) const override { return 30; }
    void SetAxisLabelLeft(int, int, double) override {}

    forms::PictureBox gain{*this, "Picture1"};
    forms::PictureBox phase{*this, "Picture2"};
    graph::PictureBoxSurface gainSurface{gain};
    graph::PictureBoxSurface phaseSurface{phase};
};

// What a redraw paints, recorded once: each line or polyline with its pen.
struct Stroke {
    std::vector<QPoint> points;
    forms::VbColor color;
    int width;
    int style;
};

class StrokeRecorder : public graph::DrawSurface {
public:
    void Cls() override { strokes.clear(); }
    void Line(double x1, double y1, double x2, double y2) override {
        strokes.push_back(
            {{QPoint(int(std::lround(x1)), int(std::lround(y1))), QPoint(int(std::lround(x2)), int(std::lround(y2)))},
             fore_,
             width_,
             style_});
    }
    void Polyline(std::span<const graph::SurfacePoint> points, forms::VbColor color) override {
        Stroke s{{}, color, width_, style_};
        for (const auto& p : points) s.points.emplace_back(p.x, p.y);
        strokes.push_back(std::move(s));
    }
    forms::VbColor ForeColor() const override { return fore_; }
    void SetForeColor(forms::VbColor c) override { fore_ = c; }
    int DrawWidth() const override { return width_; }
    void SetDrawWidth(int w) override { width_ = w; }
    int DrawStyle() const override { return style_; }
    void SetDrawStyle(int s) override { style_ = s; }
    forms::VbColor BackColor() const override { return back_; }
    void SetBackColor(forms::VbColor c) override { back_ = c; }
    double ScaleWidth() const override { return kWidth; }
    double ScaleHeight() const override { return kHeight; }
    double Width() const override { return kWidth; }
    double Height() const override { return kHeight; }
    std::vector<Stroke> strokes;

private:
    forms::VbColor fore_ = 0, back_ = 0;
    int width_ = 1, style_ = 0;
};

class RecordingView : public tuning::BodeGraphView {
public:
    tuning::BodeWindow Kind() const override { return tuning::BodeWindow::Analyzer; }
    graph::DrawSurface& Picture(int graph) override { return graph == 1 ? gain : phase; }
    double PictureLeft(int) const override { return 0; }
    double PictureHeight(int) const override { return kHeight; }
    double AxisLabelWidth(int, int) const override { return 30; }
    void SetAxisLabelLeft(int, int, double) override {}
    StrokeRecorder gain, phase;
};

double baselineFrameSeconds = 0;

// The reference: the recorded strokes of both graphs painted on two images with their pens.
void BM_BarePainter(benchmark::State& state) {
    EnsureApplication();
    FillOverlay();
    RecordingView view;
    tuning::RedrawBodeGraphs(view, tuning::GainZeroY, tuning::GainPerDiv, tuning::PhaseZeroY, tuning::PhasePerDiv);
    QImage images[2] = {QImage(kWidth, kHeight, QImage::Format_RGB32), QImage(kWidth, kHeight, QImage::Format_RGB32)};
    const std::vector<Stroke>* strokes[2] = {&view.gain.strokes, &view.phase.strokes};
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int k = 0; k < 2; ++k) {
            images[k].fill(QColor(128, 128, 128));
            QPainter painter(&images[k]);
            for (const Stroke& s : *strokes[k]) {
                QPen pen(forms::ToQColor(s.color), s.width);
                if (s.style == 2 && s.width <= 1) pen.setStyle(Qt::DotLine);
                painter.setPen(pen);
                painter.drawPolyline(s.points.data(), static_cast<int>(s.points.size()));
            }
            painter.end();
            benchmark::DoNotOptimize(images[k].constBits());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baselineFrameSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["strokes"] = static_cast<double>(view.gain.strokes.size() + view.phase.strokes.size());
}

// The drawing module on the two picture boxes: axes and curves of both graphs per frame.
void BM_BodeGraphRedraw(benchmark::State& state) {
    EnsureApplication();
    FillOverlay();
    BenchWindow window;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tuning::RedrawBodeGraphs(window, tuning::GainZeroY, tuning::GainPerDiv, tuning::PhaseZeroY,
                                 tuning::PhasePerDiv);
        benchmark::DoNotOptimize(window.gain.Image().constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frameSeconds = seconds / static_cast<double>(state.iterations());
    if (baselineFrameSeconds > 0) state.counters["ratio"] = frameSeconds / baselineFrameSeconds;
}

}  // namespace

BENCHMARK(BM_BarePainter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_BodeGraphRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

BENCHMARK_MAIN();
