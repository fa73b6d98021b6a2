// One reading cycle of the multi-axis monitor over 32 answering stations with five items each.
// The subject is the window's tick (moniMlt_frm::Timer1_Timer: the station objects, the automation
// server and the COM layer, onto the simulated system of stations behind a controller's route);
// the reference is the same amplifier operations made directly on the simulated amplifier's link
// object (per station the addressing, the block read of its five items and one value call per
// item). Neither side waits for a route's transfer time (the simulated stations answer at once),
// so the figure, the ratio subject / reference, is what the program's path adds to the
// amplifier's calls; the cycle's share of the 200 ms polling interval is printed beside it.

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
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/identity_checks.h"
#include "comm/link_wiring.h"
#include "comm/station_selection.h"
#include "monitor/gui/monimlt_frm.h"
#include "monitor/multi_axis_monitor.h"
#include "monitor/wiring.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/sim_board.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/scripted_ui.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

constexpr int kStations = 32;
constexpr int kItems = 5;
constexpr int kInterval = 200;  // ms, the window's polling interval

// The simulated system: stations 1 to 32, all of kind K1 (type 21, sub-kind 0), behind a
// controller of CPU kind 16.
std::string SystemJson() {
    std::string json = R"({"controller":"ZM48D","cpuType":1569,"stations":[)";
    for (int n = 1; n <= kStations; ++n) {
        if (n > 1) json += ",";
        json += R"({"number":)" + std::to_string(n) + R"(,"type":21,"subKind":0})";
    }
    return json + "]}";
}

void WriteSystem(const fs::path& data) {
    const fs::path file = data.parent_path() / "system.json";
    std::ofstream(file) << SystemJson();
    setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
}

// A registry, data folder and installation of their own with the system of stations; the servers
// of the build tree registered; COM started.
struct Installation : bench::TempInstallation {
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::map<int, svcomm::ModelDescription> models;
    comm::StationObjectSet probe;

    Installation() : TempInstallation(WriteSystem) {
        models = svcomm::LoadModelFolder(data / "models");
        for (int i = 0; i < 40; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    ~Installation() {
        forms::ResetForms();
        monitor::ResetMultiAxisMonitorState();
        comm::CurrentComm.Reset();
        comm::CloseStations(probe);
        comm::ResetCommState();
        scoped.reset();
        unsetenv("TWR_SVCOMM_SYSTEM");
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

// The program as a host tool starts it (host-start mode 1): the host's own route to the controller
// and the project's 32 stations, the main program's objects on the first of them.
bool StartAsHostTool(Installation& in) {
    comm::ResetCommState();
    in.OpenProgramLink(14);  // the type-21 model
    app::LanguageCode = "US";
    app::LoadMessageFileIndex();
    app::LoadTextFileIndex();
    app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
    app::HostStartMode = 1;
    app::ControllerRouteKind = 4;
    app::DControllerFlag = true;
    app::HostCpuKind = 16;
    app::HostCpuCode = "A";
    app::HostToolFolder = (in.dir / "tool").string() + "/";
    fs::create_directories(in.dir / "tool");
    auto& h = app::HostRouteValues;
    h.pcLinkKind = "1";
    h.pcPortCode = "10";
    h.routeCode = "14";
    h.pcUnitKind = 10;
    h.targetIo = 1023;
    h.lineTimeOut = 3;
    comm::MonitorCodeTexts = {"Ready", "Servo on", "Alarm", "Warning", "Test", "Other"};
    app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "", "", "", "MODEL-K6"};
    app::HostMonitorItemFile = "MoniItm21_0.dat";
    app::HostSpecialSettingsFiles = {"SpSet21.dat", "SpSet21.dat", "SpSet21.dat", "SpSet21.dat", "SpSet22.dat"};
    app::HostKindPresent.fill(0);
    app::HostKindPresent[1] = -1;
    app::HostStationList.clear();
    app::HostStationModels.clear();
    app::HostStationTypes.clear();
    app::HostStationSubKinds.clear();
    for (int n = 1; n <= kStations; ++n) {
        app::HostStationList.push_back(std::to_string(n));
        app::HostStationModels.push_back("MODEL-K1");
        app::HostStationTypes.push_back("21");
        app::HostStationSubKinds.push_back("0");
    }
    app::AmplifierType = 21;
    // The machines' clock held: the cycle measures the program and the server, not the
    // simulation of 32 machines catching up with the time the cycle took.
    com::ComPtr<svcomm::ISvSimControl> control;
    if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER, svcomm::ISvSimControl::kIid,
                                control.OutVoid())) ||
        FAILED(control->SetClock(1, 0)))
        return false;
    if (!comm::OpenStations(in.probe) || !comm::SelectStation(0, in.probe, true)) return false;
    comm::CurrentComm = in.probe.current;
    monitor::Wire();
    return true;
}

// Every shown value of the grid came from an answer (none dashed).
bool AllAnswered(monitor::moniMlt_frm& w) {
    if (w.MSFlexGrid1->Rows() != kStations + 1) return false;
    for (int r = 1; r <= kStations; ++r)
        for (int c = 1; c <= kItems; ++c) {
            const std::string cell = w.MSFlexGrid1->TextMatrix(r, c);
            if (cell.empty() || cell == "----") return false;
        }
    return true;
}

void BM_MultiAxisMonitorCycle(benchmark::State& state) {
    Installation& in = Setup();
    if (!StartAsHostTool(in)) {
        state.SkipWithError("the stations did not open");
        return;
    }
    auto* w = dynamic_cast<monitor::moniMlt_frm*>(forms::ShowForm("moniMlt_frm"));
    QApplication::processEvents();
    if (!w || !w->IsLoaded()) {
        state.SkipWithError("the multi-axis monitor did not open");
        return;
    }
    w->Timer1->SetEnabled(false);  // the benchmark runs the cycles itself
    w->Timer1_Timer();
    if (!AllAnswered(*w)) {
        state.SkipWithError("the first cycle did not show every station's five values");
        w->Unload();
        return;
    }
    for (auto _ : state) w->Timer1_Timer();
    if (!w->IsLoaded() || !AllAnswered(*w)) state.SkipWithError("a cycle failed");
    w->Unload();
    comm::CurrentComm.Reset();
    comm::CloseStations(in.probe);
}

// The same operations on the link object of the same system of stations.
void BM_SameOperationsOnTheLinkObject(benchmark::State& state) {
    Installation& in = Setup();
    svcomm::SimulatedAmplifier amp(in.models, 21);
    amp.UseSystem(svcomm::SystemFromEnvironment());
    amp.Motion().SetClock(true, 0);  // held, as for the subject
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(14, svcomm::CONNECT_USB) != svcomm::SV_OK) {
        state.SkipWithError("open failed");
        return;
    }
    std::string text;
    for (auto _ : state) {
        LONG r = 0;
        for (LONG station = 0; station < kStations; ++station) {
            r |= link.SetAccess(station);
            r |= link.ReadStatus(0, kItems);
            for (LONG i = 0; i < kItems; ++i) {
                r |= link.StatusData(i, text);
            }
        }
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(text);
        if (r < 0) {
            state.SkipWithError("a link call failed");
            return;
        }
    }
}

BENCHMARK(BM_MultiAxisMonitorCycle)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SameOperationsOnTheLinkObject)->Unit(benchmark::kMillisecond)->UseRealTime();

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;  // ms
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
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
    std::printf("%d operations a cycle\n", kStations * (2 + kItems));
    const double subject = reporter.Time("BM_MultiAxisMonitorCycle");
    const double reference = reporter.Time("BM_SameOperationsOnTheLinkObject");
    if (subject > 0 && reference > 0)
        std::printf("ratio multi-axis monitor cycle / the same operations on the link object: %.2f (goal: at most 2)\n",
                    subject / reference);
    if (subject > 0)
        std::printf("cycle time as a share of the %d ms interval: %.1f %%\n", kInterval, 100.0 * subject / kInterval);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
