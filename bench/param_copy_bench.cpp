// The parameter copy of the largest amplifier model: the whole-set read, and the write of that
// set. The subjects run the program's path (GetAllPara and WtAllPara through CurrentComm, the
// automation server and the COM layer onto the simulated amplifier, pending events let run before
// each parameter, a quiet view); the reference makes the same raw commands directly on the
// simulated amplifier's server object, the object the automation server forwards to. Neither
// side waits for a link's transfer time (the simulated amplifier answers at once), so the
// figures, subject / reference, are what the program's own layers add to the amplifier's calls.
// The copy file's save (FileSave) is left out of the timed read: its time is the disk's, the file
// being synced before it replaces the old one.

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_wiring.h"
#include "comm/raw_param_read.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/sv_interfaces.h"
#include "params/param_copy_file.h"
#include "platform/com/com.h"
#include "platform/com/com_ptr.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"

using namespace twr;

namespace {

int LargestModel(const std::map<int, svcomm::ModelDescription>& models) {
    int best = 0, bestCount = -1;
    for (const auto& [type, m] : models) {
        int count = 0;
        for (const auto& g : m.groups)
            if (!g.unlisted) count += g.size;
        if (count > bestCount) best = type, bestCount = count;
    }
    return best;
}

LONG SystemCodeOf(int type) {
    for (LONG code : {130L, 14L, 150L, 160L, 17L, 19L})
        if (auto m = svcomm::ModelOfSystemCode(code); m && m->type == type) return code;
    return 0;
}

struct Installation : bench::TempInstallation {
    std::map<int, svcomm::ModelDescription> models;
    int type = 0;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    long eventRuns = 0;

    Installation() {
        models = svcomm::LoadModelFolder(data / "models");
        type = LargestModel(models);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        app::Hooks().processEvents = [this] { ++eventRuns; };
    }
    ~Installation() {
        app::Hooks().processEvents = nullptr;
        comm::ResetCommState();
        scoped.reset();
    }
    void Start() {
        comm::ResetCommState();
        OpenProgramLink(SystemCodeOf(type));
        app::ResetModelTables();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::LanguageCode = "US";
        app::ParamDefFile = "PrmDef" + std::to_string(type) + ".dat";
        app::ReadParameterIndex(1);
        params::ResetParamCopy();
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

void BM_ReadThroughTheProgram(benchmark::State& state) {
    Installation& in = Setup();
    in.Start();
    params::ParamCopyView view;
    params::SavePath = (in.dir / "bench.prc").string();
    if (params::PrmFileRead() != -1 || params::GetAllPara(view) != -1 || params::FileSave() != -1) {
        state.SkipWithError("read and save failed");
        return;
    }
    for (auto _ : state) {
        params::PrmFileRead();
        benchmark::DoNotOptimize(params::GetAllPara(view));
    }
}

void BM_WriteThroughTheProgram(benchmark::State& state) {
    Installation& in = Setup();
    in.Start();
    params::ParamCopyView view;
    if (params::PrmFileRead() != -1 || params::GetAllPara(view) != -1 || params::WtAllPara(view) != -1) {
        state.SkipWithError("write failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(params::WtAllPara(view));
}

// The raw commands of a read (write: also "84" with the value read) on the simulated amplifier's
// server object itself, the object the automation server forwards to: the same device work on
// both sides (the server object offers each raw command to its monitor and analyzer models before
// the link), so the ratio is the program's own layers.
void SameCommandsOnTheServerObject(benchmark::State& state, bool write) {
    Installation& in = Setup();
    com::ComPtr<ISvConnection> connection;
    com::ComPtr<ISvGeneric> generic;
    com::ComPtr<ISvParameter> parameter;
    com::ComPtr<ISvSystem> system;
    LONG ret = 0;
    if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER, ISvConnection::kIid,
                                connection.OutVoid())) ||
        FAILED(connection->QueryInterface(ISvGeneric::kIid, generic.OutVoid())) ||
        FAILED(connection->QueryInterface(ISvParameter::kIid, parameter.OutVoid())) ||
        FAILED(connection->QueryInterface(ISvSystem::kIid, system.OutVoid())) ||
        FAILED(connection->SetSimpleUsb(0, 1000, &ret)) || FAILED(connection->Open(SystemCodeOf(in.type), 1, &ret)) ||
        ret != svcomm::SV_OK) {
        state.SkipWithError("the server object did not open");
        return;
    }
    const svcomm::ModelDescription& m = in.models.at(in.type);
    const std::string guard = m.guardWord;
    auto command = [&](const char* code, const std::string& dataNo, LONG inSize, const std::string& send, LONG outSize,
                       std::string& reply) {
        const std::u16string c = com::Utf8ToUtf16(code), d = com::Utf8ToUtf16(dataNo), t = com::Utf8ToUtf16(send);
        LPOLESTR answer = nullptr;
        LONG r = 0;
        generic->Generic_CommandData(c.c_str(), d.c_str(), inSize, t.c_str(), outSize, &answer, &r);
        reply = com::Utf16ToUtf8(answer);
        CoTaskMemFree(answer);
        return r;
    };
    for (auto _ : state) {
        std::string reply;
        LPOLESTR type = nullptr;
        system->System_GetAmplifierType(&type, &ret);
        CoTaskMemFree(type);
        int index = 0;
        for (const auto& g : m.groups) {
            if (g.unlisted) continue;
            LONG size = 0;
            parameter->Parameter_GetSize2(-1, g.number, &size, &ret);
            char group[16];
            std::snprintf(group, sizeof group, "%04d", index++);
            command("85", "00", 4, group, 0, reply);
            for (LONG n = 1; n <= size; ++n) {
                char hex[16];
                std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(n));
                command("85", "01", 4, guard, 0, reply);
                command("05", hex, 0, "", 8, reply);
                if (write) {
                    const std::string data = "D" + reply.substr(1);
                    command("84", hex, 8, data, 0, reply);
                }
            }
        }
        command("85", "02", 4, guard, 0, reply);
        benchmark::DoNotOptimize(reply);
    }
    connection->Close(&ret);
}

void BM_ReadCommandsOnTheServerObject(benchmark::State& state) { SameCommandsOnTheServerObject(state, false); }
void BM_WriteCommandsOnTheServerObject(benchmark::State& state) { SameCommandsOnTheServerObject(state, true); }

BENCHMARK(BM_ReadThroughTheProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadCommandsOnTheServerObject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteThroughTheProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteCommandsOnTheServerObject)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred)
                times[r.benchmark_name().substr(0, r.benchmark_name().find('/'))] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::pair<const char*, const char*> figures[] = {
        {"BM_ReadThroughTheProgram", "BM_ReadCommandsOnTheServerObject"},
        {"BM_WriteThroughTheProgram", "BM_WriteCommandsOnTheServerObject"},
    };
    for (const auto& [subject, reference] : figures) {
        const auto s = reporter.times.find(subject), r = reporter.times.find(reference);
        if (s != reporter.times.end() && r != reporter.times.end() && r->second > 0)
            std::printf("ratio %s / %s: %.2f (goal: at most 2)\n", subject, reference, s->second / r->second);
    }
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
