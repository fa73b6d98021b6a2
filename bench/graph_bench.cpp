// Redraw rate of the graph: the pile-up of sixteen history records of 51,200 samples (three
// analog and four digital channels each) on a 1000 x 500 graph picture, each frame after a change
// of the time base, against a plain QPainter::drawPolyline of the same 112 traces already in
// pixel coordinates on an image of the same size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"

using namespace twr;
using namespace twr::graph;

namespace {

constexpr int kSamples = 51200;
constexpr int kRecords = 16;
constexpr int kWidth = 1000;
constexpr int kHeight = 500;

void EnsureApplication() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "bench_graph";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

struct AppFirst {
    AppFirst() { EnsureApplication(); }
};

class BenchWindow : public forms::Form, public GraphWindowView {
public:
    BenchWindow() : Form((AppFirst(), "graph_bench_frm"), forms::FormKind::TopLevel) {
        graphBox.Move(0, 0, forms::PixelsToTwips(kWidth), forms::PixelsToTwips(kHeight));
        graphBox.SetScaleMode(forms::vbPixels);
        graphBox.SetBackColor(forms::vbBlack);
        scaleBox.Move(forms::PixelsToTwips(kWidth), 0, forms::PixelsToTwips(60), forms::PixelsToTwips(kHeight));
        scaleBox.SetScaleMode(forms::vbPixels);
    }
    DrawSurface& PicGraph() override { return graphSurface; }
    DrawSurface& PicScale() override { return scaleSurface; }
    std::string CmbYDivText(int) const override { return "1000"; }
    bool CmbYDivEnabled(int) const override { return true; }
    std::string CmbXDivUsbText() const override { return "1"; }
    std::string CmbXDivUsbFirstItem() const override { return "1"; }

    forms::PictureBox graphBox{*this, "PicGraph"};
    forms::PictureBox scaleBox{*this, "PicScale"};
    PictureBoxSurface graphSurface{graphBox};
    PictureBoxSurface scaleSurface{scaleBox};
};

// A picture that draws nothing: the graph's own work without the painting.
class NullSurface : public DrawSurface {
public:
    void Cls() override {}
    void Line(double, double, double, double) override {}
    void Polyline(std::span<const SurfacePoint> points, VbColor) override { benchmark::DoNotOptimize(points.data()); }
    VbColor ForeColor() const override { return fore_; }
    void SetForeColor(VbColor color) override { fore_ = color; }
    int DrawWidth() const override { return 1; }
    void SetDrawWidth(int) override {}
    int DrawStyle() const override { return 0; }
    void SetDrawStyle(int) override {}
    VbColor BackColor() const override { return 0; }
    void SetBackColor(VbColor) override {}
    double ScaleWidth() const override { return width_; }
    double ScaleHeight() const override { return kHeight; }
    double Width() const override { return width_; }
    double Height() const override { return kHeight; }
    double width_ = kWidth;

private:
    VbColor fore_ = 0;
};

class NullWindow : public GraphWindowView {
public:
    NullWindow() { scale.width_ = 60; }
    DrawSurface& PicGraph() override { return graph; }
    DrawSurface& PicScale() override { return scale; }
    std::string CmbYDivText(int) const override { return "1000"; }
    bool CmbYDivEnabled(int) const override { return true; }
    std::string CmbXDivUsbText() const override { return "1"; }
    std::string CmbXDivUsbFirstItem() const override { return "1"; }
    NullSurface graph, scale;
};

// Sample r of record k: noisy sines of different periods, over-range spikes, digital channels
// toggling every few samples.
struct Records {
    std::vector<double> time;
    std::vector<std::vector<double>> analog;        // [record * 3 + ch][sample]
    std::vector<std::vector<std::int16_t>> digital;  // [record * 4 + ch][sample]
    Records() : time(kSamples) {
        std::mt19937 rng(5);
        std::normal_distribution<double> noise(0, 25);
        std::uniform_int_distribution<int> hold(2, 15);
        for (int i = 0; i < kSamples; ++i) time[i] = i * 0.001;
        for (int k = 0; k < kRecords; ++k) {
            for (int ch = 0; ch < 3; ++ch) {
                std::vector<double> v(kSamples);
                for (int i = 0; i < kSamples; ++i) {
                    v[i] = (1500 + 300 * ch) * std::sin(i * (0.0003 + 0.0001 * ch) + k * 0.2) + noise(rng);
                    if ((i + 131 * k) % 4001 == 0) v[i] = 32767.0;
                }
                analog.push_back(std::move(v));
            }
            for (int ch = 0; ch < 4; ++ch) {
                std::vector<std::int16_t> d(kSamples);
                std::int16_t level = 0;
                int left = hold(rng);
                for (int i = 0; i < kSamples; ++i) {
                    if (--left == 0) {
                        level = level == 1 ? 0 : 1;
                        left = hold(rng) * (ch + 1);
                    }
                    d[i] = level;
                }
                digital.push_back(std::move(d));
            }
        }
    }
};

const Records& Data() {
    static const Records records;
    return records;
}

double baselineFrameSeconds = 0;

// The reference: every trace as one drawPolyline of all its points, in pixel coordinates.
void BM_PlainPolyline(benchmark::State& state) {
    EnsureApplication();
    const Records& data = Data();
    std::vector<std::vector<QPoint>> traces;
    const double ratio = kWidth / 60.0;  // 60 ms across
    for (int k = 0; k < kRecords; ++k) {
        for (int ch = 0; ch < 3; ++ch) {
            std::vector<QPoint> pts(kSamples);
            for (int i = 0; i < kSamples; ++i)
                pts[i] = QPoint(int(std::lround(data.time[i] * ratio)),
                                int(std::lround(250 - data.analog[k * 3 + ch][i] * 0.05)));
            traces.push_back(std::move(pts));
        }
        for (int ch = 0; ch < 4; ++ch) {
            std::vector<QPoint> pts(kSamples);
            for (int i = 0; i < kSamples; ++i)
                pts[i] = QPoint(int(std::lround(data.time[i] * ratio)), data.digital[k * 4 + ch][i] == 1 ? 5 + 25 * ch : 25 + 25 * ch);
            traces.push_back(std::move(pts));
        }
    }
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.setPen(QPen(QColor(100, 100, 100), 0));
        for (const auto& t : traces) painter.drawPolyline(t.data(), static_cast<int>(t.size()));
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baselineFrameSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["traces"] = static_cast<double>(traces.size());
}

// The graph's redraw of the full pile-up, each frame with another time base; with painting
// (first argument 1) or only the graph's own work on pictures that draw nothing (0); the traces
// reduced on worker threads (second argument 1) or all on the calling thread (0).
void BM_GraphPileUpRedraw(benchmark::State& state) {
    EnsureApplication();
    ResetGraphState();
    const bool paint = state.range(0) != 0;
    const bool parallel = state.range(1) != 0;
    const Records& data = Data();
    BenchWindow window;
    NullWindow nullWindow;
    clsGraph2 g;
    g.Init(paint ? static_cast<GraphWindowView*>(&window) : &nullWindow, nullptr, nullptr, "GRAPH2_FILE", 0);
    g.SetParallelReduction(parallel);
    for (int ch = 0; ch < 3; ++ch) g.SetAChSel(ch, 1);
    for (int ch = 0; ch < 4; ++ch) g.SetDChSel(ch, 1);
    g.SetButtonMode(0, true);  // pile-up on
    for (int k = 0; k < kRecords; ++k) {
        g.SetBuffSize(kSamples);
        for (int i = 0; i < kSamples; ++i) g.SetTimeSum(i, data.time[i]);
        for (int ch = 0; ch < 3; ++ch)
            for (int i = 0; i < kSamples; ++i) g.SetACh(ch, i, data.analog[k * 3 + ch][i]);
        for (int ch = 0; ch < 4; ++ch)
            for (int i = 0; i < kSamples; ++i) g.SetDCh(ch, i, data.digital[k * 4 + ch][i]);
        g.SetGraphDataOK(true);
        g.Add_HistData();
    }
    if (g.OvWrCount() != kRecords) state.SkipWithError("the pile-up is not complete");
    std::int32_t timeBases[2] = {6, 7};  // 60 and 70 ms across: the whole record is visible
    int frame = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        g.SetTimeDev(timeBases[frame++ & 1]);
        g.DrawGraph();
        benchmark::DoNotOptimize(window.graphBox.Image().constBits());
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double frameSeconds = seconds / static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (baselineFrameSeconds > 0 && paint) state.counters["ratio"] = baselineFrameSeconds / frameSeconds;
}

}  // namespace

// The reference first: the graph's run reports its rate over the reference's.
BENCHMARK(BM_PlainPolyline)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GraphPileUpRedraw)->ArgNames({"paint", "threads"})->Args({1, 0})->Args({1, 1})->Args({0, 0})->Args({0, 1})->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
