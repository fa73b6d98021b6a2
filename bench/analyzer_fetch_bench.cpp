// The measurement run's fetch of the three stages: 2560 points (1024, 1024, 512) read through
// CurrentComm, the automation server and the COM layer onto the simulated amplifier registered as
// the program finds it, and scaled as the run scales them; against the same 2560 point reads made
// on the simulated amplifier's own server object in the process. The figure is the ratio subject /
// reference. Beside it the time the same reads take on the serial link at 115200 baud.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "bench_installation.h"

#include "analyzer/measurement_run.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/wiring.h"
#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/analyzer_face.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/com_ptr.h"

using namespace twr;

namespace {

// Both benchmarks record one stage of 1024 points and read it three times from index 0, the last
// time half of it, which makes the 2560 reads.
constexpr long kPointsOfStage[3] = {1024, 1024, 512};
// Both sides open their link with this code, so that they reach the same kind of amplifier.
constexpr long kType21SystemCode = 14;

// The base is constructed first, so its set-up stands before the server is created by its class
// id. Without the control interface nothing can be prepared, hence the abort.
struct Installation : bench::TempInstallation {
    com::ComPtr<svcomm::ISvSimControl> control;
    Installation() {
        if (FAILED(CoCreateInstance(svcomm::CLSID_SvCommServer, nullptr, CLSCTX_INPROC_SERVER,
                                    svcomm::ISvSimControl::kIid, control.OutVoid())))
            std::abort();
    }
    // The program's link is dropped first, then the control interface; the temporary installation
    // beneath them goes last, as the base class.
    ~Installation() {
        comm::ResetCommState();
        control.Reset();
    }
};

// Hands out the holder itself and not the object, so that callers can fill it on first use and
// main can empty it.
std::unique_ptr<Installation>& TheInstallation() {
    static std::unique_ptr<Installation> installation;
    return installation;
}

// The program's link in test mode 6 with one complete stage of 1024 points recorded.
bool PrepareProgramLink() {
    if (!TheInstallation()) TheInstallation() = std::make_unique<Installation>();
    Installation& in = *TheInstallation();
    // The old link goes before the amplifier is reset, and the clock is set before the new link
    // opens, so that each call starts from the same state.
    comm::ResetCommState();
    in.control->ResetAmplifier();
    in.control->SetClock(1, 0);
    in.OpenProgramLink(kType21SystemCode);
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    in.control->SetServoOn(1);
    // These calls report success as -1, while the server object's own calls in the reference
    // return SV_OK.
    if (comm::device::TestRun_SelectRunMode(c, 6) != -1) return false;
    in.control->AdvanceClock(100);
    comm::device::MachineAnalyzer_SetMCycle(c, 2);
    if (comm::device::MachineAnalyzer_Start(c) != -1) return false;
    // State 1 means still measuring and 0 a complete stage. Starting at 1 enters the loop; a
    // different state, or 100000 polls without an end, makes the function return false.
    LONG state = 1;
    for (int i = 0; i < 100000 && state == 1; ++i) {
        in.control->AdvanceClock(50);
        comm::device::MachineAnalyzer_GetMacAnaState(c, state);
    }
    return state == 0;
}

void BM_FetchThroughTheProgram(benchmark::State& state) {
    if (!PrepareProgramLink()) {
        state.SkipWithError("no complete stage");
        return;
    }
    // Taken after PrepareProgramLink, which resets and reopens the link; a pointer fetched earlier
    // would belong to the old one.
    IDispTsSvCommunication* c = comm::CurrentComm.Get();
    for (auto _ : state) {
        double sum = 0;
        for (long n : kPointsOfStage) {
            LONG rating = 0;
            // Read once per stage, so an iteration makes 3 rating calls beside the 2560 point
            // reads; the reference does the same.
            comm::device::MachineAnalyzer_GetRatingTorque(c, rating);
            for (long i = 0; i < n; ++i) {
                SHORT current = 0, speed = 0;
                comm::device::MachineAnalyzer_GetMacAnaData(c, i, current, speed);
                double w = 0;
                analyzer::ScaledSpeed(speed, 3, 32768, w);
                // The divisor is a double, so the fraction is kept: a rating of 3500 gives 0.35,
                // where integers would give 0.
                sum += analyzer::ScaledTorque(current, rating / 10000.0) + w;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

// Repeats the preparation on an amplifier of its own, without CurrentComm and the COM layer, so
// the difference in time is what the program's path adds. It reads the models from the shared
// installation, which has to exist by now.
void BM_SameReadsOnTheServerObject(benchmark::State& state) {
    svcomm::SimulatedAmplifier amp(svcomm::LoadModelFolder(TheInstallation()->data / "models"), 21);
    amp.SetStationServoOn(0, true);
    svcomm::MotionSim& motion = amp.Motion();
    motion.SetClock(true, 0.0);
    // Declared after the amplifier it works on, as the face is below, so both are destroyed before
    // it.
    svcomm::LinkSession link(amp, nullptr);
    link.SetSimpleUsb(0, 1000);
    if (link.Open(kType21SystemCode, svcomm::CONNECT_USB) != svcomm::SV_OK || link.SelectRunMode(6) != svcomm::SV_OK) {
        state.SkipWithError("open failed");
        return;
    }
    motion.AdvanceClock(100);
    svcomm::AnalyzerFace face(amp, link);
    face.SetMCycle(2);
    if (face.Start() != svcomm::SV_OK) {
        state.SkipWithError("the stage did not start");
        return;
    }
    LONG st = 1;
    while (st == 1) {
        motion.AdvanceClock(50);
        face.GetState(&st);
    }
    for (auto _ : state) {
        long sum = 0;
        for (long n : kPointsOfStage) {
            LONG rating = 0;
            face.GetRatingTorque(&rating);
            for (long i = 0; i < n; ++i) {
                SHORT current = 0, speed = 0;
                face.GetData(i, &current, &speed);
                // The raw values are summed unscaled; the cost of scaling therefore counts on the
                // program's side of the ratio.
                sum += current + speed;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}

BENCHMARK(BM_FetchThroughTheProgram)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameReadsOnTheServerObject)->Unit(benchmark::kMillisecond);

// Keeps the time of each finished benchmark by name for main, and passes the runs on so that the
// usual table is still printed.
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
    // Made here and not left to PrepareProgramLink, because a filter may run the reference alone,
    // and that needs the model folder.
    if (!TheInstallation()) TheInstallation() = std::make_unique<Installation>();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto subject = reporter.times.find("BM_FetchThroughTheProgram");
    const auto reference = reporter.times.find("BM_SameReadsOnTheServerObject");
    // A benchmark that failed or was filtered out has no entry, and no ratio is printed.
    if (subject != reporter.times.end() && reference != reporter.times.end() && reference->second > 0) {
        // A point read on the serial link: a request frame and an answer frame of about 20 and 26
        // bytes, 10 bits a byte.
        const double serialMs = 2560 * (20 + 26) * 10 / 115200.0 * 1000;
        // Both times are per iteration and in milliseconds, so their quotient has no unit. The
        // serial figure is 2560 x 46 bytes x 10 bits = 1177600 bits, at 115200 baud about 10222
        // ms.
        std::printf(
            "ratio fetch of 2560 points through the program / the same reads on the server object: %.2f (goal: at "
            "most 2); the same reads on the serial link at 115200 baud: %.0f ms\n",
            subject->second / reference->second, serialMs);
    }
    // Emptied while main still runs, so that the link and the COM object are released before
    // static objects are destroyed.
    TheInstallation().reset();
    benchmark::Shutdown();
    return 0;
}
