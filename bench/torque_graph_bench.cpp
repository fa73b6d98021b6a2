// Redraw of the torque characteristic: DrawGraph of a 51,200-point speed-torque record (a move
// up to speed and back through zero, with over-range spikes) with its grid and the regions of a
// motor with bend points, through the picture-box surface on a 1000 x 500 picture, against one
// QPainter::drawPolyline of the same mapped points on a QImage of the same size (cleared each
// frame as the picture is). The figure is "ratio" = the drawing's time per frame / the bare
// polyline's.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "graph/cls_graph3.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"

using namespace twr;
using namespace twr::graph;

namespace {

constexpr int kSamples = 51200;
constexpr int kWidth = 1000;
constexpr int kHeight = 500;
constexpr int kTimeDiv = 400;  // r/min per division: 4000 across
constexpr int kYDiv = 40;      // % per division: 400 at the top

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_torque_graph";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct AppFirst {
    AppFirst() { EnsureApplication(); }
};

class BenchWindow : public forms::Form, public GraphWindowView {
public:
    BenchWindow() : Form((AppFirst(), "torque_bench_frm"), forms::FormKind::TopLevel) {
        graphBox.Move(0, 0, forms::PixelsToTwips(kWidth), forms::PixelsToTwips(kHeight));
        graphBox.SetScaleMode(forms::vbPixels);
        graphBox.SetBackColor(forms::vbBlack);
        scaleBox.Move(forms::PixelsToTwips(kWidth), 0, forms::PixelsToTwips(60), forms::PixelsToTwips(kHeight));
        scaleBox.SetScaleMode(forms::vbPixels);
    }
    DrawSurface& PicGraph() override { return graphSurface; }
    DrawSurface& PicScale() override { return scaleSurface; }
    std::string CmbYDivText(int) const override { return std::to_string(kYDiv); }
    bool CmbYDivEnabled(int) const override { return true; }

    forms::PictureBox graphBox{*this, "PicGraph"};
    forms::PictureBox scaleBox{*this, "PicScale"};
    PictureBoxSurface graphSurface{graphBox};
    PictureBoxSurface scaleSurface{scaleBox};
};

// The move: speed and torque of a positioning run forth and back, with noise and spikes.
struct Move {
    std::vector<double> speed, torque;
    Move() : speed(kSamples), torque(kSamples) {
        std::mt19937 rng(3);
        std::normal_distribution<double> noise(0, 6);
        for (int i = 0; i < kSamples; ++i) {
            const double t = static_cast<double>(i) / kSamples;
            speed[i] = 3600 * std::sin(2 * M_PI * t) + noise(rng) * 2;
            torque[i] = 220 * std::cos(2 * M_PI * t) + 50 * std::sin(60 * M_PI * t) + noise(rng);
            if (i % 2011 == 1000) torque[i] = 480;
        }
    }
};

const Move& Data() {
    static const Move move;
    return move;
}

double baselineFrameSeconds = 0;

// The reference: the record's points mapped as the drawing maps them, one drawPolyline.
void BM_PlainPolyline(benchmark::State& state) {
    EnsureApplication();
    const Move& m = Data();
    std::vector<QPoint> points(kSamples);
    const double xs = kWidth / (kTimeDiv * 10.0), ys = -kHeight / (kYDiv * 10.0);
    for (int i = 0; i < kSamples; ++i)
        points[i] = QPoint(static_cast<int>(std::nearbyint(std::fabs(m.speed[i]) * xs)),
                           static_cast<int>(std::nearbyint(kHeight + std::fabs(m.torque[i]) * ys)));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(0, 255, 0), 0));
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baselineFrameSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The model's redraw: grid, regions and trace, on the picture box.
void BM_TorqueGraphRedraw(benchmark::State& state) {
    EnsureApplication();
    const Move& m = Data();
    BenchWindow window;
    clsGraph3 g;
    g.Init(&window, nullptr, nullptr, "GRAPH2_FILE", 0);
    for (int n = 0; n < 10; ++n) g.SetColorRGB(n, forms::RGB(25 * n, 255 - 25 * n, 128));
    g.SetAChSel(0, 0);
    g.SetAChSel(1, 1);
    g.SetTimeDiv(kTimeDiv);
    g.SetMaxCurrent(300);
    g.SetCrook1Rev(1500);
    g.SetCrook2Rev(2500);
    g.SetCrook2Torq(11.44);
    g.SetBendedRev100(2400);
    g.SetMaxRevMaxTorq100(28.6);
    g.SetBuffSize(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        g.SetACh(0, i, m.speed[i]);
        g.SetACh(1, i, m.torque[i]);
    }
    g.BtnGraph(0);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.DrawGraph();
        benchmark::DoNotOptimize(window.graphBox.Image().constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frameSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (baselineFrameSeconds > 0) state.counters["ratio"] = frameSeconds / baselineFrameSeconds;
}

}  // namespace

// The reference first: the model's run reports its time over the reference's.
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TorqueGraphRedraw)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
