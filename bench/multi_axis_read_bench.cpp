// Reading the recordings of ten axes into the multi-axis graph's sample store. The subject is
// ReadMultiAxisSamples on every axis row (the window's station objects, the automation server and
// the COM layer onto the simulated motion board's axes: per axis the blocks of 20 points, per
// point the event pass at most every few milliseconds, the progress update, the stop tests, the
// digital and raw analog values, three display-value conversions with their text forms and scale
// factors, and the storing), with a view that shows nothing but lets pending events run; the
// reference is a plain loop making the same Monitor_Read, Monitor_GetData2 and Monitor_ChangeData
// calls on the same objects. Each axis holds a finished 1024-point recording of three analog and
// four digital channels, made by one measurement of the window before the figures are taken. The
// figure is the ratio subject / reference (goal: at most 2); on a busy machine
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true steadies it.
#include <stdlib.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/link_wiring.h"
#include "comm/station_selection.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/monitor_setup.h"
#include "graph/multi_axis_graph.h"
#include "graph/multi_axis_sampling.h"
#include "graph/signal_tables.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

// Ten axes; two in the smoke run of the test build (scripts/bench --smoke), which only shows
// that the benchmark runs.
const int kAxes = std::getenv("TWR_BENCH_SMOKE") ? 2 : 10;
constexpr int kPoints = 1024;

// Axes 1 to 10 of kind K1 (type 21, sub-kind 0) behind a motion board at unit 0, head 1.
void WriteSystem(const fs::path& data) {
    std::string json = R"({"controller":"ZC6XX","board":{"unit":0,"head":1},"stations":[)";
    for (int n = 1; n <= kAxes; ++n) {
        if (n > 1) json += ",";
        json += R"({"number":)" + std::to_string(n) + R"(,"type":21,"subKind":0})";
    }
    json += "]}";
    const fs::path file = data.parent_path() / "system.json";
    std::ofstream(file) << json;
    setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
}

// A view that shows nothing; the event passes run what is pending, as the window's do.
class QuietView final : public graph::MultiAxisSamplingView {
public:
    void Message(const std::string&) override {}
    void SamplingCaption(const std::string&) override {}
    void Progress1Range(int, int) override {}
    void Progress1Step() override {}
    void Progress1Full() override {}
    void Progress2(bool, int, int) override {}
    void Progress2Value(int) override {}
    void BusyPointer(bool) override {}
    void Measuring(bool) override {}
    std::string DivisionText() override { return "50"; }
    std::string UsbDivisionText() override { return "10"; }
    void PassEvents() override { forms::DoEvents(); }
    bool StillOpen() override { return true; }
    void NoData() override {}
    void Placeholders() override {}
    void ShowRowsAndTrigger() override {}
};

// The installation, the program started on the board (host-start mode 2, multi-axis mode 2), and
// the multi-axis graph window after one measurement of all ten axes.
struct Installation : bench::TempInstallation {
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    com::ComPtr<svcomm::ISvSimControl> control;
    comm::StationObjectSet probe;
    graph::graphMltAx_frm* window = nullptr;
    bool ready = false;

    Installation() : TempInstallation(WriteSystem) {
        if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                    svcomm::ISvSimControl::kIid, control.OutVoid())))
            std::abort();
        control->ResetAmplifier();
        for (LONG a = 0; a < kAxes; ++a) control->SetStationServoOn(a, 1);
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        ready = Prepare();
    }
    ~Installation() {
        if (window && window->IsLoaded()) window->Unload();
        forms::ResetForms();
        comm::CurrentComm.Reset();
        comm::CloseStations(probe);
        comm::ResetCommState();
        control.Reset();
        scoped.reset();
        unsetenv("TWR_SVCOMM_SYSTEM");
    }

    bool Fail(const char* what) {
        std::fprintf(stderr, "set-up failed: %s\n", what);
        for (const forms::UiRequest& r : ui.Requests()) std::fprintf(stderr, "  shown: %s\n", r.text.c_str());
        return false;
    }

    bool Prepare() {
        OpenProgramLink(14);  // the type-21 model
        app::LanguageCode = "US";
        app::AmplifierType = 21;
        app::AmplifierSubKind = 0;
        app::ModelCommonFile = "CommTbl21.dat";
        text::SetLocaleDecimalSymbol(".");
        app::LoadMessageFileIndex();
        app::LoadTextFileIndex();
        app::LoadCommonTexts();
        graph::InitRememberedGraphSettings();
        app::HostStartMode = 2;
        app::GraphMultiAxisRequest = true;
        app::BoardUnit = "0";
        app::BoardHead = "1";
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", "MODEL-K6"};
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::BoardAxisListSet& list = app::BoardAxisList;
        list = {};
        for (int n = 1; n <= kAxes; ++n) {
            list.axisNumbers.push_back(std::to_string(n));
            list.models.emplace_back("MODEL-K1");
            list.types.emplace_back("21");
            list.subKinds.emplace_back("0");
            list.labels.push_back("Axis" + std::to_string(n));
        }
        app::ReadSignalMapIndexes();
        app::ReadAnalogSignalIndexes();
        LONG ret = -1;
        if (FAILED(comm::BoardComm->SetSimpleBoard(0, 0, 1000, &ret)) || FAILED(comm::BoardComm->Open(2000, 3, &ret)) ||
            ret != 0)
            return Fail("board link");
        comm::CurrentStationKey = "1";
        if (!comm::OpenStations(probe) || !comm::SelectStation(0, probe, true)) return Fail("stations");
        comm::CurrentComm = probe.current;
        graph::GraphMltMode = 2;
        graph::RegisterMultiAxisGraphWindow();
        window = dynamic_cast<graph::graphMltAx_frm*>(forms::FormInstance("graphMltAx_frm"));
        if (!window) return Fail("window");
        window->Show();
        window->Activate();
        QApplication::processEvents();
        if (!window->IsLoaded() || !window->state.stations.current) return Fail("window's stations");

        // Every row on its own axis: analog codes 0-2 and digital inputs 0-3; no trigger signal.
        for (int r = 0; r < kAxes; ++r) {
            graph::MltAxChSelRec& row = graph::AxChSel[static_cast<std::size_t>(r)];
            row.inUse = 1;
            row.axis = static_cast<std::int16_t>(r + 1);
            row.aChCode = {0, 1, 2};
            row.dChCode = {0, 1, 2, 3};
        }
        graph::TriggerSetting.set = 1;
        graph::TriggerSetting.axisNumber = 1;
        graph::TriggerSetting.source = -1;
        graph::TriggerSetting.edge = -1;
        graph::TriggerSetting.position = 10;
        // The measurement on the stepped clocks: the machines' 1 ms a call, the waits' 1 ms a pause.
        static std::int64_t clockMs = 0;
        graph::GraphMonitorClock().nowMs = [] { return clockMs; };
        graph::GraphMonitorClock().pause = [] { clockMs += 1; };
        control->SetClock(1, 1.0);
        control->SetMoveProfile(200000, 1000, 50, 50);
        control->StartMoveProfile(1);
        window->BtnStart_Click();
        // The figures: the machines held (nothing moves while reading) and the waits' own clock.
        control->SetClock(1, 0);
        graph::GraphMonitorClock() = {};
        if (!window->state.DataValid) return Fail("measurement");
        for (int r = 0; r < kAxes; ++r) {
            const graph::MltAxChSelRec& row = graph::AxChSel[static_cast<std::size_t>(r)];
            for (std::int16_t code : row.aChCode)
                if (code == -1) return Fail("an analog channel the axis does not have");
            for (std::int16_t code : row.dChCode)
                if (code == -1) return Fail("a digital channel the axis does not have");
            if (window->state.SmplCnt[static_cast<std::size_t>(r)] != kPoints) return Fail("points recorded");
        }
        return true;
    }

    // Axis row `r`'s station addressed on the window's objects.
    bool Address(int r) {
        graph::MultiAxisGraphState& s = window->state;
        const int i = s.MltStnList.IndexOf(static_cast<std::int16_t>(r + 1));
        return i >= 0 && comm::SelectStation(static_cast<std::int16_t>(i), s.stations, false);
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

void BM_ReadMultiAxisSamples(benchmark::State& state) {
    Installation& in = Setup();
    if (!in.ready) {
        state.SkipWithError("no recordings");
        return;
    }
    graph::MultiAxisGraphState& s = in.window->state;
    QuietView view;
    for (auto _ : state) {
        for (int r = 0; r < kAxes; ++r) {
            s.StopReq = false;
            if (!in.Address(r) || !graph::ReadMultiAxisSamples(s, view, static_cast<std::int16_t>(r))) {
                state.SkipWithError("read failed");
                return;
            }
        }
    }
    if (graph::AxSmplDt[kAxes - 1].SmplTime.size() != kPoints) state.SkipWithError("points missing");
}

void BM_SameCallsInAPlainLoop(benchmark::State& state) {
    Installation& in = Setup();
    if (!in.ready) {
        state.SkipWithError("no recordings");
        return;
    }
    namespace dev = comm::device;
    graph::MultiAxisGraphState& s = in.window->state;
    for (auto _ : state) {
        LONG failed = 0;
        double value = 0;
        for (int r = 0; r < kAxes; ++r) {
            if (!in.Address(r)) {
                state.SkipWithError("station not addressed");
                return;
            }
            IDispTsSvCommunication* obj = s.stations.current.Get();
            const auto& codes = graph::AxChSel[static_cast<std::size_t>(r)].aChCode;
            for (LONG i = 0; i < kPoints; ++i) {
                if (i % 20 == 0)
                    failed |= dev::IsFailure(dev::Monitor_Read(obj, 1, i, i + 20 > kPoints ? kPoints % 20 : 20));
                bool b0 = false, b1 = false, b2 = false, b3 = false;
                LONG raw[3] = {0, 0, 0};
                failed |= dev::IsFailure(dev::Monitor_GetData2(obj, i, b0, b1, b2, b3, raw[0], raw[1], raw[2]));
                for (std::size_t c = 0; c < 3; ++c)
                    failed |= dev::IsFailure(dev::Monitor_ChangeData(obj, codes[c], raw[c], value));
                benchmark::DoNotOptimize(b0);
            }
        }
        benchmark::DoNotOptimize(value);
        if (failed) {
            state.SkipWithError("a call failed");
            return;
        }
    }
}

BENCHMARK(BM_ReadMultiAxisSamples)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameCallsInAPlainLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// The figures: the shortest run of each benchmark (with --benchmark_repetitions, the one least
// disturbed by the rest of the machine).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // ms
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double t = r.GetAdjustedRealTime();
            const auto [it, fresh] = times.emplace(r.benchmark_name(), t);
            if (!fresh && t < it->second) it->second = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Time(const char* name) const {
        const auto it = times.find(std::string(name) + "/real_time");
        return it == times.end() ? 0.0 : it->second;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double subject = reporter.Time("BM_ReadMultiAxisSamples");
    const double reference = reporter.Time("BM_SameCallsInAPlainLoop");
    if (subject > 0 && reference > 0)
        std::printf(
            "ratio the read of %d axes x %d points (3 analog, 4 digital channels), %.0f ms / the same calls in a "
            "plain loop, %.0f ms: %.2f (goal: at most 2)\n",
            kAxes, kPoints, subject, reference, subject / reference);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
