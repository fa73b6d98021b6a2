// One tick of the I/O function display (DidoFunc_frm::Timer1_Timer) on the generated type-20
// model: the control-mode query, the states of all its input and output pins, the monitor slots
// in use and the analog inputs with their scale parameters. The subject is the window's tick
// through the program's path (CurrentComm, the automation server IDispTsSvCommunication and the
// COM layer, onto the simulated amplifier registered as the program finds it); the reference is
// the same server calls, in the same order, made directly on the simulated amplifier's link
// object. Neither side waits for a link's transfer time (the simulated amplifier answers at
// once), so the figure, the ratio subject / reference, is what the program's path adds to the
// amplifier's calls; the tick's share of its 200 ms interval is printed beside it. The subject's
// own call log is compared with the reference's calls, so both make the same calls.

#include <QApplication>
#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/link_wiring.h"
#include "comm/raw_param_read.h"
#include "io/gui/didofunc_frm.h"
#include "io/wiring.h"
#include "monitor/wiring.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/com_ptr.h"
#include "platform/com/oleauto.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_string.h"
#include "testrun/model_table_wiring.h"

namespace fs = std::filesystem;
using namespace twr;

namespace {

constexpr int kType = 20;
constexpr LONG kSystemCode = 13;  // the type-20 model
constexpr double kIntervalMs = 200;

struct Installation : bench::TempInstallation {
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    std::map<int, svcomm::ModelDescription> models;
    com::ComPtr<svcomm::ISvSimControl> control;

    Installation() {
        models = svcomm::LoadModelFolder(data / "models");
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        if (CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER, svcomm::ISvSimControl::kIid,
                             control.OutVoid()) != S_OK) {
            std::fprintf(stderr, "no control interface of the simulated amplifier\n");
            std::abort();
        }
    }
    ~Installation() {
        forms::ResetForms();
        comm::ResetCommState();
        control.Reset();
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

// The member names of the calls in the simulated amplifier's call log ("Name(args) = result").
std::vector<std::string> LoggedMembers(svcomm::ISvSimControl& control) {
    com::Bstr log;
    control.GetCallLog(log.Out());
    std::vector<std::string> members;
    for (const std::string& line : text::Split(log.Utf8(), "\n")) {
        const std::size_t paren = line.find('(');
        if (paren != std::string::npos && paren > 0) members.push_back(line.substr(0, paren));
    }
    return members;
}

std::vector<std::string> subjectCalls;   // the server calls of one subject tick, in order
int inputs = 0, outputs = 0;             // the window's signal counts
std::vector<std::int32_t> monitorSlots;  // its monitor slots (-1 not in use)
std::array<std::string, 2> commands;     // its raw commands

void BM_FunctionDisplayTick(benchmark::State& state) {
    Installation& in = Setup();
    comm::ResetCommState();
    in.OpenProgramLink(kSystemCode);
    app::ResetScreenTextService();
    app::LanguageCode = "US";
    app::LoadMessageFileIndex();
    app::LoadTextFileIndex();
    app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
    app::AmplifierType = kType;
    app::AmplifierSubKind = 0;
    testrun::WireModelTableRoutines();
    std::int16_t error = -1;
    if (app::LoadModelTables(error, 1) != -1) {
        state.SkipWithError("the model tables did not load");
        return;
    }
    io::Wire();
    monitor::Wire();
    auto* w = dynamic_cast<io::DidoFunc_frm*>(forms::ShowForm(io::kFunctionDisplayWindow));
    if (!w || !w->IsLoaded()) {
        state.SkipWithError("the I/O function display did not open");
        return;
    }
    QApplication::setActiveWindow(w->Window());
    QApplication::processEvents();
    if (!w->IsLoaded() || !w->Timer1->Enabled()) {
        state.SkipWithError("the I/O function display did not start polling");
        return;
    }
    w->Timer1->SetEnabled(false);  // the benchmark runs the ticks itself
    inputs = w->board.diCount;
    outputs = w->board.doCount;
    monitorSlots = w->board.moniCode;
    commands = w->board.cmdText;
    w->Timer1_Timer();  // the first tick (busy pointer) outside the measurement
    in.control->KeepCallLog(1);
    in.control->ClearCallLog();
    w->Timer1_Timer();
    subjectCalls = LoggedMembers(*in.control.Get());
    in.control->KeepCallLog(0);
    for (auto _ : state) w->Timer1_Timer();
    if (!w->IsLoaded() || w->Lbl("Label25", 1)->Caption().empty()) state.SkipWithError("the tick failed");
    w->Unload();
}

// The same calls on the link object, in the subject's order. Returns the member names called.
std::vector<std::string> LinkTick(svcomm::LinkSession& link, const std::string& guard, LONG& r) {
    std::vector<std::string> called;
    const auto exchange = [&](const char* member) { called.push_back(member); };
    std::string reply;
    const auto command = [&](const std::string& cmd, const std::string& no, LONG inSize, const std::string& send,
                             LONG outSize) {
        exchange("Generic_CommandData");
        r |= link.CommandData(cmd, no, inSize, send, outSize, reply) < 0 ? 1 : 0;
    };
    // The control-mode query.
    command(text::Mid(commands[0], 1, 2), text::Mid(commands[0], 4, 2), 0, "", 4);
    // The pins: one snapshot a kind, then each pin's name and state.
    for (const auto& [kind, count] : {std::pair{1L, inputs}, std::pair{2L, outputs}}) {
        exchange("Diagnosis_Read");
        r |= link.ReadDio() < 0 ? 1 : 0;
        for (LONG i = 0; i < count; ++i) {
            std::string name;
            LONG on = 0;
            exchange("Diagnosis_GetDioInfo");
            r |= link.GetDioInfo(kind, i, name) < 0 ? 1 : 0;
            exchange("Diagnosis_GetDioData");
            r |= link.GetDioData(kind, i, on) < 0 ? 1 : 0;
        }
    }
    // The monitor values of the monitorSlots in use.
    std::int32_t top = -1;
    for (std::size_t k = 0; k + 1 < monitorSlots.size(); ++k) top = std::max(top, monitorSlots[k]);
    if (top != -1) {
        exchange("Monitor_Read");
        r |= link.ReadStatus(0, top + 1) < 0 ? 1 : 0;
        for (const std::int32_t code : monitorSlots) {
            if (code == -1) continue;
            std::string value;
            exchange("Monitor_GetMonitorData");
            r |= link.StatusData(code, value) < 0 ? 1 : 0;
        }
    }
    // The analog inputs' two scale parameters (group 2 numbers 12 and 13), each one raw read:
    // the group's size and read, its selection, the protected area opened, the number read, the
    // area closed, the model checked.
    for (const char* number : {"C", "D"}) {
        LONG size = 0;
        exchange("Parameter_GetSize2");
        r |= link.GetSize2(-1, 2, size) < 0 ? 1 : 0;
        exchange("Parameter_Read2");
        r |= link.Read2(1, 2, 1, size) < 0 ? 1 : 0;
        command("85", "00", 4, "0002", 0);
        command("85", "01", 4, guard, 0);
        command("05", number, 0, "", 8);
        command("85", "02", 4, guard, 0);
        // The model check that ends the read.
        std::string type;
        exchange("System_GetAmplifierType");
        r |= link.GetAmplifierType(type) < 0 ? 1 : 0;
    }
    return called;
}

void BM_SameCallsOnTheLinkObject(benchmark::State& state) {
    Installation& in = Setup();
    if (subjectCalls.empty()) {
        state.SkipWithError("the subject did not run");
        return;
    }
    svcomm::SimulatedAmplifier amp(in.models, kType);
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(kSystemCode, svcomm::CONNECT_USB) != svcomm::SV_OK) {
        state.SkipWithError("open failed");
        return;
    }
    const std::string guard = comm::CommandGuardWord();
    LONG r = 0;
    const std::vector<std::string> called = LinkTick(link, guard, r);
    if (called != subjectCalls) {
        std::fprintf(stderr, "the reference makes %zu calls, the subject's tick %zu:\n", called.size(),
                     subjectCalls.size());
        for (const std::string& c : subjectCalls) std::fprintf(stderr, "  %s\n", c.c_str());
        state.SkipWithError("the reference does not make the subject's calls");
        return;
    }
    if (r != 0) {
        state.SkipWithError("a call on the link object failed");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(LinkTick(link, guard, r));
        benchmark::DoNotOptimize(r);
    }
    state.counters["calls"] = static_cast<double>(called.size());
}

BENCHMARK(BM_FunctionDisplayTick)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_SameCallsOnTheLinkObject)->Unit(benchmark::kMicrosecond)->UseRealTime();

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
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("%zu calls a tick\n", subjectCalls.size());
    const double subject = reporter.Time("BM_FunctionDisplayTick");
    const double reference = reporter.Time("BM_SameCallsOnTheLinkObject");
    if (subject > 0 && reference > 0)
        std::printf("ratio I/O function display tick / the same calls on the link object: %.2f (goal: at most 2)\n",
                    subject / reference);
    if (subject > 0)
        std::printf("tick time: %.1f us, %.2f %% of the %.0f ms interval\n", subject, subject / (kIntervalMs * 10.0),
                    kIntervalMs);
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
