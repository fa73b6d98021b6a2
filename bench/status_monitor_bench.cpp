// One tick of the status display with twenty shown items. The subject is the window's tick
// (monidsp_frm::Timer1_Timer: CurrentComm, the automation server IDispTsSvCommunication and the
// COM layer, onto the simulated amplifier registered as the program finds it); the reference is
// the same twenty-one server calls made directly on the simulated amplifier's link object.
// Neither side waits for a link's transfer time (the simulated amplifier answers at once), so the
// figure, the ratio subject / reference, is what the program's path adds to the amplifier's calls.

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include "bench_installation.h"

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_wiring.h"
#include "monitor/gui/monidsp_frm.h"
#include "monitor/wiring.h"
#include "outside/svcomm/amplifier.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

constexpr int kType = 20;
constexpr LONG kSystemCode = 13;  // the type-20 model
constexpr int kItems = 20;

std::string Pad(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

// Two more items in the type-20 description, so that the list fills the window's twenty rows, and
// an item file naming the first twenty.
void AddItems(const fs::path& data) {
    const fs::path description = data / "models" / "type20_std.json";
    nlohmann::json j = nlohmann::json::parse(std::ifstream(description));
    auto& items = j["monitorItems"];
    for (auto& item : items) item["notCountedAtEnd"] = false;
    items.push_back({{"code", "12"}, {"name", "Load speed"}, {"unit", "r/min"}, {"source", "loadSpeed"}});
    items.push_back({{"code", "13"}, {"name", "Speed command"}, {"unit", "r/min"}, {"source", "speedCommand"}});
    std::ofstream(description) << j.dump(1);
    std::string records;
    for (int n = 0; n < kItems; ++n)
        records += Pad(std::to_string(n), 3) + Pad(items[static_cast<std::size_t>(n)]["name"], 35) +
                   Pad(items[static_cast<std::size_t>(n)].value("unit", ""), 6) + "0\r\n";
    std::ofstream(data / "bench_items.dat", std::ios::binary) << records;
}

// A registry, data folder and installation of their own; the type-20 model offering twenty status
// items, all shown; the servers of the build tree registered; COM started.
struct Installation : bench::TempInstallation {
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::map<int, svcomm::ModelDescription> models;

    Installation() : TempInstallation(AddItems) {
        models = svcomm::LoadModelFolder(data / "models");
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    ~Installation() {
        forms::ResetForms();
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

void BM_StatusMonitorTick(benchmark::State& state) {
    Installation& in = Setup();
    comm::ResetCommState();
    in.OpenProgramLink(kSystemCode);
    app::LanguageCode = "US";
    app::LoadTextFileIndex();
    app::AmplifierType = kType;
    app::MonitorItemFile = "bench_items.dat";
    monitor::Wire();
    auto* w = dynamic_cast<monitor::monidsp_frm*>(forms::ShowForm("monidsp_frm"));
    if (!w || !w->IsLoaded() || w->ItemCount != kItems) {
        state.SkipWithError("the status display did not open with twenty items");
        return;
    }
    w->Timer1->SetEnabled(false);  // the benchmark runs the ticks itself
    for (auto _ : state) w->Timer1_Timer();
    if (!w->IsLoaded() || w->Label2[kItems - 1]->Caption().empty()) state.SkipWithError("the tick failed");
    w->Unload();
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
    for (auto _ : state) {
        LONG r = link.ReadStatus(0, kItems);
        std::string text;
        for (LONG i = 0; i < kItems; ++i) {
            r |= link.StatusData(i, text);
        }
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_StatusMonitorTick)->Unit(benchmark::kMillisecond)->UseRealTime();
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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto subject = reporter.times.find("BM_StatusMonitorTick/real_time");
    const auto reference = reporter.times.find("BM_SameCallsOnTheLinkObject/real_time");
    if (subject != reporter.times.end() && reference != reporter.times.end() && reference->second > 0)
        std::printf("ratio status display tick / the same calls on the link object: %.2f (goal: at most 2)\n",
                    subject->second / reference->second);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
