// One repaint of the gain map (a 20 x 20 result with every break mark, the best-cell circle and
// the grid on a 400 x 400 picture) through the picture box's surface, against the same 400 filled
// rectangles, 400 marks, one circle and 38 lines painted with a bare QPainter on a QImage of that
// size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>

#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "project/gain_search_file.h"
#include "tuning/gain_map.h"

using namespace twr;

namespace {

constexpr int kSize = 400;
constexpr int kN = 20;

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_gain_map";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct AppFirst {
    AppFirst() { EnsureApplication(); }
};

class MapWindow : public forms::Form, public tuning::GainMapView {
public:
    MapWindow() : Form((AppFirst(), "gain_bench_frm"), forms::FormKind::TopLevel) {
        box.Move(0, 0, forms::PixelsToTwips(kSize), forms::PixelsToTwips(kSize));
        box.SetScaleMode(forms::vbPixels);
    }
    graph::DrawSurface* MapSurface() override { return &surface; }
    int ShownQuantity() const override { return 2; }
    std::int16_t BreakMarks() const override { return 1; }
    forms::PictureBox box{*this, "Picture1"};
    graph::PictureBoxSurface surface{box};
};

double referenceSeconds = 0;

void FillResult() {
    auto& d = project::GainSearchData;
    d.GridPoints = kN;
    d.ResultValid = true;
    d.KeepEvalRange = true;
    d.EvalMin = "0";
    d.EvalMax = "400";
    for (auto* map : {&d.EvalMap, &d.SettleMap, &d.OvershootMap, &d.InpBreakMap}) (*map)[0] = (*map)[1] = kN;
    for (int k = 2; k < kN * kN + 2; ++k) {
        d.EvalMap[static_cast<std::size_t>(k)] = (k * 37) % 400;
        d.InpBreakMap[static_cast<std::size_t>(k)] = 1.0;
    }
}

void BM_PlainPainter(benchmark::State& state) {
    EnsureApplication();
    QImage image(kSize, kSize, QImage::Format_RGB32);
    const int w = kSize / kN;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QPainter p(&image);
        p.setPen(Qt::NoPen);
        for (int r = 0; r < kN; ++r)
            for (int c = 0; c < kN; ++c) {
                p.fillRect(c * w, r * w, w, w, QColor((r * 13) % 256, (c * 7) % 256, 128));
                p.fillRect(c * w + w - 10, r * w, 11, 11, Qt::black);
            }
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(50, 50), 5, 5);
        for (int i = 1; i < kN; ++i) {
            p.drawLine(i * w, 0, i * w, kSize);
            p.drawLine(0, i * w, kSize, i * w);
        }
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    referenceSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                       static_cast<double>(state.iterations());
}

void BM_GainMapRepaint(benchmark::State& state) {
    MapWindow window;
    FillResult();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        tuning::RedrawGainMap(window);
        benchmark::DoNotOptimize(window.box.Image().constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    // Time of the map's repaint over the plain painter's: the goal is at most 2.
    if (referenceSeconds > 0) state.counters["ratio"] = seconds / referenceSeconds;
}

}  // namespace

BENCHMARK(BM_PlainPainter)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_GainMapRepaint)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_MAIN();
