// Reading every parameter of the largest amplifier model. The subject is the program's read-all
// (Allpararead through CurrentComm, the automation server IDispTsSvCommunication and the COM
// layer, onto the simulated amplifier registered as the program finds it); the reference is the
// same amplifier operations called directly on the simulated amplifier's link object. The figure
// is the ratio subject / reference.

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/wiring.h"
#include "outside/svcomm/amplifier.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "platform/com/oleauto.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

// The largest model: the most parameter numbers over its groups.
int LargestModel(const std::map<int, svcomm::ModelDescription>& models) {
    int best = 0, bestCount = -1;
    for (const auto& [type, m] : models) {
        int count = 0;
        for (const auto& g : m.groups) count += g.size;
        if (count > bestCount) best = type, bestCount = count;
    }
    return best;
}

// The system code the start-up chooses for a model type (sub-kind 0, no station flag).
LONG SystemCodeOf(int type) {
    for (LONG code : {130L, 14L, 150L, 160L, 17L, 19L})
        if (auto m = svcomm::ModelOfSystemCode(code); m && m->type == type) return code;
    return 0;
}

// The parameter window as read-all sees it: nothing shown.
struct QuietView : params::ParamTransferView {
    int SelectedTab() const override { return 2; }
    std::int16_t FocusParamNo() const override { return 0; }
    std::string PendingText(int) const override { return {}; }
    int GridRow() const override { return 1; }
    std::string GridValueText(int) const override { return {}; }
    int SelectedBlockOption() const override { return -1; }
    void SetGridRows(int) override {}
    void ShowModelLabel(const std::string&) override {}
    void BotanSet(std::int16_t) override {}
    void CutFileNameFromCaption() override {}
};

// A registry, data folder and installation of their own in a temporary folder; the servers of
// the build tree registered; COM started.
struct Installation : bench::TempInstallation {
    std::map<int, svcomm::ModelDescription> models;
    int type = 0;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;

    Installation() {
        models = svcomm::LoadModelFolder(data / "models");
        type = LargestModel(models);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    ~Installation() {
        comm::ResetCommState();
        scoped.reset();
    }
};

// Made on first use and ended by main, before the libraries' own objects go away at exit.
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
    in.OpenProgramLink(SystemCodeOf(in.type));
    app::ResetModelTables();
    app::ResetParamTableState();
    params::ResetParamTables();
    params::ResetParamDefinitions();
    text::SetLocaleDecimalSymbol(".");
    app::AmplifierType = static_cast<std::int16_t>(in.type);
    app::LanguageCode = "US";
    app::ParamDefFile = "PrmDef" + std::to_string(in.type) + ".dat";
    app::ReadParameterIndex(1);
    app::DefaultBlockSetting = "000B";
    QuietView view;
    if (params::Allpararead(view) != -1) {
        state.SkipWithError("read-all failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(params::Allpararead(view));
}

// The amplifier operations of read-all alone, through CurrentComm and the COM layer.
void BM_SameOperationsThroughCurrentComm(benchmark::State& state) {
    Installation& in = Setup();
    comm::ResetCommState();
    in.OpenProgramLink(SystemCodeOf(in.type));
    LONG ret = -1;
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    const svcomm::ModelDescription& m = in.models.at(in.type);
    for (auto _ : state) {
        BSTR type = nullptr;
        c->System_GetAmplifierType(&type, &ret);
        SysFreeString(type);
        for (const auto& g : m.groups) {
            LONG size = 0, valType = 0;
            c->Parameter_GetSize2(1, g.number, &size, &ret);
            c->Parameter_Read2(1, g.number, 1, size, &ret);
            for (LONG n = 1; n <= size; ++n) {
                BSTR text = nullptr;
                c->Parameter_GetData2(1, g.number, n, &valType, &text, &ret);
                SysFreeString(text);
            }
        }
        benchmark::DoNotOptimize(ret);
    }
}

void BM_SameOperationsOnTheLinkObject(benchmark::State& state) {
    Installation& in = Setup();
    svcomm::SimulatedAmplifier amp(in.models, in.type);
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(SystemCodeOf(in.type), svcomm::CONNECT_USB) != svcomm::SV_OK) {
        state.SkipWithError("open failed");
        return;
    }
    const svcomm::ModelDescription& m = in.models.at(in.type);
    for (auto _ : state) {
        std::string text;
        link.GetAmplifierType(text);
        for (const auto& g : m.groups) {
            LONG size = 0, valType = 0;
            link.GetSize2(1, g.number, size);
            link.Read2(1, g.number, 1, size);
            for (LONG n = 1; n <= size; ++n) link.GetData2(1, g.number, n, valType, text);
        }
        benchmark::DoNotOptimize(text);
    }
}

BENCHMARK(BM_ReadAllThroughTheProgram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameOperationsThroughCurrentComm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SameOperationsOnTheLinkObject)->Unit(benchmark::kMicrosecond);

// Prints the runs and keeps their times per iteration, for the ratio.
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
    const auto reference = reporter.times.find("BM_SameOperationsOnTheLinkObject");
    const std::pair<const char*, const char*> figures[] = {
        {"BM_ReadAllThroughTheProgram", "read-all through the program"},
        {"BM_SameOperationsThroughCurrentComm", "its amplifier operations through CurrentComm and COM"},
    };
    for (const auto& [name, what] : figures) {
        const auto subject = reporter.times.find(name);
        if (subject != reporter.times.end() && reference != reporter.times.end() && reference->second > 0)
            std::printf("ratio %s / the same operations on the link object: %.2f (goal: at most 1.3)\n", what,
                        subject->second / reference->second);
    }
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
