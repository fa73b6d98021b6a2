// One refresh of the forced-output window: the state of 10 own and 20 extension-unit outputs.
// The subject is the program's path (the typed calls of the refresh on CurrentComm, through the
// automation server and the COM layer onto the simulated amplifier in forced-output mode); the
// reference is the same reads made directly on the simulated amplifier's link object. Neither
// side waits for a link's transfer time (the simulated amplifier answers at once), so the ratio
// subject / reference is what the program's path adds to the amplifier's calls. The models are
// test descriptions (the shipped ones have fewer outputs): the type-23 model with ten outputs and
// its I/O extension unit with twenty. The figures are the ratio and the refresh's share of the
// window's 10 ms tick.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/link_wiring.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "platform/forms/scripted_ui.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

constexpr int kType = 23;
constexpr LONG kSystemCode = 16;
constexpr LONG kUnit = 1;  // the I/O extension unit, fitted to the type-23 model
constexpr int kOwn = 10, kUnitOutputs = 20;
constexpr double kTickMs = 10;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Puts `count` further fixed outputs at the front of the output list that follows `after`.
void AddOutputs(const fs::path& file, const std::string& after, const std::string& prefix, int count) {
    std::string text = ReadText(file);
    const std::size_t from = text.find(after);
    const std::string key = "\"outputs\": [";
    const std::size_t at = from == std::string::npos ? std::string::npos : text.find(key, from);
    if (at == std::string::npos) {
        std::fprintf(stderr, "no output list in %s\n", file.c_str());
        std::abort();
    }
    std::string extra;
    for (int i = 0; i < count; ++i)
        extra += "{\"pin\": \"" + prefix + std::to_string(60 + i) + "\", \"name\": \"DO-" + prefix +
                 std::to_string(60 + i) + "\", \"bit\": " + std::to_string(16 + i) +
                 ", \"kind\": 2, \"state\": \"ready\"}, ";
    text.insert(at + key.size(), extra);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void TestModels(const fs::path& data) {
    AddOutputs(data / "models" / "type23_std.json", "\"pins\"", "CN1-", kOwn - 4);
    AddOutputs(data / "models" / "units" / "io_extension.json", "\"pins\"", "CN2-", kUnitOutputs - 4);
}

struct Installation : bench::TempInstallation {
    std::map<int, svcomm::ModelDescription> models;
    std::map<int, svcomm::UnitDescription> units;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;

    Installation() : TempInstallation(TestModels) {
        models = svcomm::LoadModelFolder(data / "models");
        units = svcomm::LoadUnitFolder(data / "models" / "units");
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

// The refresh's reads; false when one failed.
bool RefreshThroughTheProgram() {
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    bool ok = true;
    for (LONG i = 0; i < kOwn; ++i) {
        bool on = false;
        ok = comm::device::TestRun_GetDO(c, i, on) == -1 && ok;
        benchmark::DoNotOptimize(on);
    }
    for (LONG i = 0; i < kUnitOutputs; ++i) {
        bool on = false;
        ok = comm::device::TestRun_GetDO2(c, kUnit, i, on) == -1 && ok;
        benchmark::DoNotOptimize(on);
    }
    return ok;
}

void BM_RefreshThroughTheProgram(benchmark::State& state) {
    Installation& in = Setup();
    comm::ResetCommState();
    in.OpenProgramLink(kSystemCode);
    app::AmplifierType = kType;
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    LONG size = 0, unitSize = 0;
    if (comm::device::TestRun_SetPermission(c, 3, false) != -1 || comm::device::TestRun_SelectRunMode(c, 4) != -1 ||
        comm::device::TestRun_GetDOSize(c, size) != -1 || comm::device::TestRun_GetDOSize2(c, kUnit, unitSize) != -1 ||
        size != kOwn || unitSize != kUnitOutputs) {
        state.SkipWithError("forced-output mode with 10 and 20 outputs not reached");
        return;
    }
    for (auto _ : state)
        if (!RefreshThroughTheProgram()) {
            state.SkipWithError("a read failed");
            break;
        }
    comm::device::TestRun_SelectRunMode(c, 0);
}

// The same reads on the link object.
void BM_SameReadsOnTheLinkObject(benchmark::State& state) {
    Installation& in = Setup();
    svcomm::SimulatedAmplifier amp(in.models, kType);
    amp.SetUnits(in.units);
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(kSystemCode, svcomm::CONNECT_USB) != svcomm::SV_OK || link.SetPermission(3, false) != svcomm::SV_OK ||
        link.SelectRunMode(4) != svcomm::SV_OK) {
        state.SkipWithError("forced-output mode not reached");
        return;
    }
    for (auto _ : state) {
        LONG r = 0, on = 0;
        for (LONG i = 0; i < kOwn; ++i) {
            r |= link.GetForcedOutput(0, i, on);
        }
        for (LONG i = 0; i < kUnitOutputs; ++i) {
            r |= link.GetForcedOutput(kUnit, i, on);
        }
        if (r != svcomm::SV_OK) {
            state.SkipWithError("a read failed");
            break;
        }
        benchmark::DoNotOptimize(on);
    }
}

BENCHMARK(BM_RefreshThroughTheProgram)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SameReadsOnTheLinkObject)->Unit(benchmark::kMicrosecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // microseconds
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const std::string& name) const {
        const auto it = times.find(name + "/real_time");
        return it == times.end() ? 0 : it->second;
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("%d reads a refresh\n", kOwn + kUnitOutputs);
    const double subject = reporter.Time("BM_RefreshThroughTheProgram");
    const double reference = reporter.Time("BM_SameReadsOnTheLinkObject");
    if (subject > 0 && reference > 0)
        std::printf("ratio refresh / the same reads on the link object: %.2f (goal: at most 2)\n", subject / reference);
    if (subject > 0)
        std::printf("refresh time: %.1f us, %.1f %% of the %.0f ms tick\n", subject, subject / (kTickMs * 10.0),
                    kTickMs);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
