// The result display of one cell of a gain search, 729 and 6561 gain sets: ShowGsResults with the
// chart (one point series per gain set and the three marks) and the colour map on an offscreen
// chart control and picture box, against a plain QPainter loop drawing the same points, cells and
// dots to images of the same size in the same run. Reported: draws per second and the ratio to
// the plain loop (the goal for the chart: about 5 at most).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "advgs/display/result_marks.h"
#include "advgs/engine/gain_grid.h"
#include "advgs/gui/result_controls.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"

using namespace twr;
using namespace twr::advgs;

namespace {

constexpr int kViewWidthTwips = 6855;
constexpr int kViewHeightTwips = 3615;
// The form's controls are placed in twips and the plain loop's images are sized in pixels;
// deriving one from the other keeps the drawn areas equal, which the ratio depends on.
constexpr int kViewWidth = kViewWidthTwips / forms::kTwipsPerPixel;
constexpr int kViewHeight = kViewHeightTwips / forms::kTwipsPerPixel;

// Can be called from several places: a second call finds the instance and returns. The application
// is left alive until the process ends, so no control can outlast it.
void EnsureBenchApplication() {
    if (QApplication::instance()) return;
    // QApplication keeps references to argc and argv, so they must live as long as it does; locals
    // would dangle after the return.
    static int argc = 1;
    static char name[] = "bench_advgs_result_display";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

// Exists for its constructor's side effect, so that the application can be made inside a base
// initializer.
struct BenchAppFirst {
    BenchAppFirst() { EnsureBenchApplication(); }
};

class ResultBenchForm : public forms::Form {
public:
    // The comma operator runs BenchAppFirst before the name is passed on, so the application
    // exists before the Form base and the controls are constructed. In the body it would come too
    // late.
    ResultBenchForm() : Form((BenchAppFirst(), "result_bench_frm"), forms::FormKind::TopLevel) {
        Map.Move(0, 0, kViewWidthTwips, kViewHeightTwips);
        Chart.Move(0, kViewHeightTwips, kViewWidthTwips, kViewHeightTwips);
        List.Move(0, 2 * kViewHeightTwips, kViewWidthTwips, 1500);
    }
    // Initialized after the Form base, to which they attach through *this, and destroyed before
    // it.
    forms::PictureBox Map{*this, "Map"};
    forms::Chart Chart{*this, "Chart"};
    forms::FlexGrid List{*this, "List"};
};

// A search of `params` parameters of 9 candidates each, every gain set measured, some failing.
struct BenchSearch {
    HeaData settings;
    std::vector<GsResult> results;
};

// Takes at most 4 parameters, one for each name in abbrevs. The values are computed from the
// index, so the plain loop and the display draw identical data.
BenchSearch MakeSearch(int params) {
    static const char* abbrevs[] = {"PG1", "VG2", "VIC", "PG2"};
    BenchSearch b;
    for (int p = 0; p < params; ++p) {
        SearchParam sp;
        sp.Row.Abbrev = abbrevs[p];
        sp.PointCount = 9;
        // The search order is 1-based: 1 to 9, with the candidates "5" to "45".
        for (int i = 1; i <= 9; ++i) {
            sp.SearchOrder.push_back(static_cast<std::int16_t>(i));
            sp.Candidates.push_back(std::to_string(i * 5));
        }
        b.settings.SearchParams.push_back(sp);
    }
    b.settings.SearchParamCount = static_cast<std::int16_t>(params);
    b.settings.PositionCount = b.settings.CommandCount = 1;
    // Has to follow the filling of SearchParams and the counts, from which the grid size comes: 9
    // x 9 x 9 = 729 for three parameters, 6561 for four.
    const int total = GainGridSize(b.settings);
    for (int i = 0; i < total; ++i) {
        GsResult r;
        for (GsValueTriple* t : {&r.Overshoot, &r.SettlingTime, &r.InPosBreak, &r.SimCheck1, &r.SimCheck2})
            t->Dir1 = t->Dir2 = t->Combined = 0.0;
        // The multipliers share no factor with the moduli, so the points scatter over 0 to 100 and
        // 0 to 210 instead of falling on a few spots: i = 3 gives 111 % 101 = 10 and 159.
        r.Overshoot.Combined = (i * 37) % 101;
        r.SettlingTime.Combined = (i * 53) % 211;
        // Marks 67 of 729 gain sets as failing; the plain loop draws these as crosses.
        if (i % 11 == 0) r.InPosBreak.Combined = 1.0;
        b.results.push_back(r);
    }
    // Three different gain sets, so that no mark hides another's: 243, 364 and 724 of 729.
    b.settings.RecommendedResult = total / 3;
    b.settings.SelectedResult = total / 2;
    b.settings.UserResult = total - 5;
    return b;
}

// Any size other than 729 is taken as 6561; a new Arg needs its own case here.
int ParamsFor(int gainSets) { return gainSets == 729 ? 3 : 4; }

// Seconds per draw of the plain loop by gain set count, written by BM_PlainPainter and read by
// RunDisplay, which therefore has to run later.
std::map<int, double> plainSeconds;

// The same points (filled circles and crosses), 81 cells with outlines and three dots, plainly.
void BM_PlainPainter(benchmark::State& state) {
    EnsureBenchApplication();
    const BenchSearch b = MakeSearch(ParamsFor(static_cast<int>(state.range(0))));
    QImage chart(kViewWidth, kViewHeight, QImage::Format_RGB32);
    QImage map(kViewWidth, kViewHeight, QImage::Format_RGB32);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        QPainter p(&chart);
        p.fillRect(chart.rect(), Qt::white);
        for (const GsResult& r : b.results) {
            // Overshoot 0 to 100 lands on x = 40 to 340 and settling time 0 to 210 on y = 10 to
            // 220.
            const double x = 40 + r.Overshoot.Combined * 3, y = 10 + r.SettlingTime.Combined;
            if (r.InPosBreak.Combined != 0) {
                p.setPen(Qt::blue);
                p.drawLine(QLineF(x - 4, y - 4, x + 4, y + 4));
                p.drawLine(QLineF(x - 4, y + 4, x + 4, y - 4));
            } else {
                p.setPen(Qt::blue);
                p.setBrush(Qt::blue);
                p.drawEllipse(QRectF(x - 4, y - 4, 8, 8));
            }
        }
        p.end();
        QPainter m(&map);
        m.fillRect(map.rect(), Qt::white);
        for (int i = 0; i < 81; ++i) {
            // Nine cells a row: i = 40 is column 4, row 4, at (228, 98). The raster of 42 x 22
            // leaves gaps of 6 and 4 between cells.
            const QRectF cell(60 + (i % 9) * 42, 10 + (i / 9) * 22, 36, 18);
            m.fillRect(cell, QColor(i * 3, i * 3, 255));
            m.setPen(Qt::black);
            m.drawRect(cell);
        }
        m.setBrush(Qt::red);
        for (int d = 0; d < 3; ++d) m.drawEllipse(QPointF(100 + d * 40, 50), 3.3, 3.3);
        m.end();
        benchmark::DoNotOptimize(chart.constBits());
        benchmark::DoNotOptimize(map.constBits());
    }
    // The library may call this function several times with growing iteration counts; the last
    // call overwrites the earlier figures.
    plainSeconds[static_cast<int>(state.range(0))] =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations());
    // The library multiplies the 1 by the iterations and divides by the time, which gives draws
    // per second.
    state.counters["draws_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

// The form, the data and the list's set-up are made before the clock starts, so the figure holds
// the repeated drawing alone.
void RunDisplay(benchmark::State& state, bool withMap) {
    ResultBenchForm form;
    const BenchSearch b = MakeSearch(ParamsFor(static_cast<int>(state.range(0))));
    FlexGridResultList list(form.List);
    InitResultListGrid(list, b.settings, true, false, false);
    form.Map.SetVisible(withMap);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ShowGsResultsOn(b.results, b.settings, kDirectionCombined, kCriterionSettlingTime, form.Map, form.Chart,
                        form.List, kListKeepRows);
        // Asking for the image inside the loop charges any work left to that call to the draw.
        benchmark::DoNotOptimize(form.Chart.Image().constBits());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                           static_cast<double>(state.iterations());
    state.counters["draws_per_s"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    // A missing entry reads as 0, and the ratio is then left out, for example when a filter skips
    // the plain loop.
    const double plain = plainSeconds[static_cast<int>(state.range(0))];
    if (plain > 0) state.counters["ratio"] = seconds / plain;
}

// The chart alone (the map hidden), and the chart with the map.
void BM_ChartView(benchmark::State& state) { RunDisplay(state, false); }
void BM_ChartAndMapView(benchmark::State& state) { RunDisplay(state, true); }

}  // namespace

// Benchmarks run in the order of registration, so the plain loop has to stay first and cover the
// same sizes as the two below.
BENCHMARK(BM_PlainPainter)->Arg(729)->Arg(6561)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ChartView)->Arg(729)->Arg(6561)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_ChartAndMapView)->Arg(729)->Arg(6561)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
BENCHMARK_MAIN();
