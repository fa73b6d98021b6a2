// Reading the whole point table of 255 points x 8 columns. The subject is the program's read all
// (Allposread through CurrentComm, the automation server and the COM layer onto the simulated
// amplifier as the program finds it, letting events run after each cell into a recording view);
// the reference is the same point-table operations called directly on the simulated amplifier's
// link object. Neither side waits for a link's transfer time (the simulated amplifier answers at
// once), so the figure, the ratio subject / reference, is what the program's own path adds to
// the amplifier's calls.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_wiring.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/oleauto.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "testrun/point_table.h"
#include "testrun/point_transfer.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

constexpr int kType = 25;         // the model with 255 points and 8 columns
constexpr LONG kSystemCode = 19;  // its system code
constexpr LONG kPoints = 255;

// The window as read all sees it: a grid of texts; events let run are counted.
struct RecordingView : testrun::PointTableView {
    std::map<std::pair<int, int>, std::string> cells;
    int rows = 1;
    long events = 0;
    int Rows() const override { return rows; }
    int Cols() const override { return 9; }
    void SetRows(int r) override { rows = r; }
    std::string Cell(int r, int c) const override {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int r, int c, const std::string& t) override { cells[{r, c}] = t; }
    void LetEventsRun() override { ++events; }
};

struct Installation : bench::TempInstallation {
    std::map<int, svcomm::ModelDescription> models;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;

    Installation() {
        models = svcomm::LoadModelFolder(data / "models");
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    ~Installation() {
        comm::ResetCommState();
        scoped.reset();
    }
};

std::unique_ptr<Installation>& TheInstallation() {
    static std::unique_ptr<Installation> installation;
    return installation;
}

Installation& Setup() {
    if (!TheInstallation()) TheInstallation() = std::make_unique<Installation>();
    return *TheInstallation();
}

void BM_ReadAllThroughTheProgram(benchmark::State& state) {
    Installation& in = Setup();
    comm::ResetCommState();
    in.OpenProgramLink(kSystemCode);
    app::AmplifierType = kType;
    text::SetLocaleDecimalSymbol(".");
    RecordingView view;
    if (testrun::Allposread(view) != -1 || testrun::PointCount != kPoints) {
        state.SkipWithError("read all failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(testrun::Allposread(view));
    state.counters["events"] = static_cast<double>(view.events) / static_cast<double>(state.iterations() + 1);
}

void BM_SameCallsOnTheLinkObject(benchmark::State& state) {
    Installation& in = Setup();
    svcomm::SimulatedAmplifier amp(in.models, kType);
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(kSystemCode, svcomm::CONNECT_USB) != svcomm::SV_OK) {
        state.SkipWithError("open failed");
        return;
    }
    constexpr LONG kTypes[8] = {1, 8, 16, 32, 128, 256, 8192, 16384};
    for (auto _ : state) {
        LONG size = 0;
        LONG r = link.GetBlockSize(4096, size);
        r |= link.PointRead(25017);
        std::string text;
        for (LONG i = 1; i <= size; ++i)
            for (LONG t : kTypes) {
                r |= link.PointGetBlockData(t, i, text);
            }
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_ReadAllThroughTheProgram)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameCallsOnTheLinkObject)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto subject = reporter.times.find("BM_ReadAllThroughTheProgram/real_time");
    const auto reference = reporter.times.find("BM_SameCallsOnTheLinkObject/real_time");
    if (subject != reporter.times.end() && reference != reporter.times.end() && reference->second > 0)
        std::printf("ratio read all of the point table / the same calls on the link object: %.2f (goal: at most 2)\n",
                    subject->second / reference->second);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
