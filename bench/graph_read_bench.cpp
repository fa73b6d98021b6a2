// Reading a USB recording of 51,200 points into the graph window. The subject is the window's
// read (ReadMonitorData's fast path through CurrentComm, the automation server and the COM layer
// onto the simulated amplifier: one array transfer, then per point the event pass, the stop
// tests, three display-value conversions and their text forms, and the storing); the reference
// is a plain loop making the same 153,600 Monitor_ChangeData calls on the same object. The
// figure is the ratio subject / reference (goal: at most 2).
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/wiring.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "graph/monitor_setup.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

// In the smoke run of the test build (scripts/bench --smoke), which only shows that the benchmark
// runs, a recording of 1,024 points (one division of the USB size).
const bool kSmoke = std::getenv("TWR_BENCH_SMOKE") != nullptr;
const int kPoints = kSmoke ? 1024 : 51200;

// A registry, data folder and installation of their own in a temporary folder, the servers of
// the build tree registered, COM started, online by USB to the type-20 model, and the graph
// window with a finished recording of 51,200 points on the amplifier.
struct Installation : bench::TempInstallation {
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    com::ComPtr<svcomm::ISvSimControl> control;
    std::unique_ptr<graph::graph2_frm> window;
    bool ready = false;

    Installation() {
        if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                    svcomm::ISvSimControl::kIid, control.OutVoid())))
            std::abort();
        control->ResetAmplifier();
        control->SetClock(1, 1.0);
        control->SetServoOn(1);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);

        app::DataFolder = data.string() + "/";
        app::LanguageCode = "US";
        app::AmplifierType = 20;
        app::ModelCommonFile = "CommTbl20.dat";
        app::DifMapFile = "DifMap20_0.dat";
        app::DofMapFile = "DofMap20_0.dat";
        app::AnaInfFile = "AnaInf20_0.dat";
        app::GraphAnaFile = "GraphAna20_0.dat";
        app::GraphAnaMltFile = "GraphAnaM20_0.dat";
        text::SetLocaleDecimalSymbol(".");
        app::LoadMessageFileIndex();
        app::LoadTextFileIndex();
        app::LoadCommonTexts();
        graph::InitRememberedGraphSettings();
        app::TuningParamTable.assign(34, app::ParamListRow{});
        for (int row = 0; row < 34; ++row) {
            app::TuningParamTable[static_cast<std::size_t>(row)][1] = std::to_string(row % 15 + 1);
            app::TuningParamTable[static_cast<std::size_t>(row)][4] = "0";
        }
        OpenProgramLink(13);
        app::MonitorExMode = 1;
        // The waits step the graph's clock themselves.
        static std::int64_t clockMs = 0;
        graph::GraphMonitorClock().nowMs = [] { return clockMs; };
        graph::GraphMonitorClock().pause = [] { clockMs += 1; };

        window = std::make_unique<graph::graph2_frm>();
        window->Show();
        graph::graph2_frm& w = *window;
        if (w.ReadAmpIdentity() != -1) {
            std::fprintf(stderr, "signal tables not read\n");
            return;
        }
        w.CmbXDiv[0]->SetText("10");
        w.CmbXDivUsb->SetText(kSmoke ? "10" : "500");  // 1 or 50 x 1024 points
        graph::clsGraph2& g = *w.m_clsGraph2;
        g.SetTimeDev(10);
        g.SetNumChMode(1);
        g.SetSeiteiNo(-1);
        g.SetOverSNo(-1);
        g.SetTrigSrc(-1);
        g.SetAChSel(0, 0);
        g.SetAChSel(1, 1);
        g.SetAChSel(2, 2);
        w.m_sWaveCmd = "00FFFFFF000102";
        w.m_sTrigCmd = "40FF";
        w.m_bStopReq = false;
        control->SetMoveProfile(200000, 1000, 50, 50);
        control->StartMoveProfile(1);
        std::int16_t station = 1, phase = 2;
        ready = w.SetupMonitor(station, phase) == -1 && g.BuffSize() == kPoints;
        if (!ready) std::fprintf(stderr, "recording failed: %d points\n", g.BuffSize());
    }
    ~Installation() {
        if (window && window->IsLoaded()) window->Unload();
        window.reset();
        control.Reset();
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

void BM_WindowReadsTheRecording(benchmark::State& state) {
    Installation& in = Setup();
    if (!in.ready) {
        state.SkipWithError("no recording");
        return;
    }
    graph::graph2_frm& w = *in.window;
    for (auto _ : state) {
        w.m_clsGraph2->SetChgBuffSize(kPoints);
        if (w.ReadMonitorData(graph::graph2_frm::MonitorTransfer::Fast) != -1) {
            state.SkipWithError("read failed");
            return;
        }
    }
}

void BM_SameConversionsAlone(benchmark::State& state) {
    Installation& in = Setup();
    if (!in.ready) {
        state.SkipWithError("no recording");
        return;
    }
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    for (auto _ : state) {
        double value = 0;
        for (LONG i = 0; i < kPoints; ++i)
            for (LONG code = 0; code < 3; ++code) comm::device::Monitor_ChangeData(c, code, i & 0x3FF, value);
        benchmark::DoNotOptimize(value);
    }
}

BENCHMARK(BM_WindowReadsTheRecording)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameConversionsAlone)->Unit(benchmark::kMillisecond);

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
    const auto subject = reporter.times.find("BM_WindowReadsTheRecording");
    const auto reference = reporter.times.find("BM_SameConversionsAlone");
    if (subject != reporter.times.end() && reference != reporter.times.end() && reference->second > 0)
        std::printf(
            "ratio the window's read of 51,200 USB points / its 153,600 display-value calls alone: %.2f "
            "(goal: at most 2)\n",
            subject->second / reference->second);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
