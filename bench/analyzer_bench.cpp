// The simulated amplifier's machine analyzer: one three-stage sine measurement (cycles 2, 16,
// 128; the stages' lead-ins and records) on the stepped clock of one station, the points fetched;
// against the same number of control periods of the machine's ordinary step with its loops under
// the move profile, in the same run, in processor time. Goal: at most 1.5 times the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"

using namespace twr::svcomm;

namespace {

// The thread's processor time (s): the figure does not depend on what else the machine runs.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Stage {
    int cycle;
    const char* sweep;
    int torque;
};
constexpr Stage kStages[3] = {{2, "03D6", 50}, {16, "03D6", 30}, {128, "015B", 20}};

// Runs the measurement; its processor time in seconds, and the control periods it took.
double MeasureOnce(long& periods) {
    SimulatedAmplifier amp(LoadModelFolder(TWR_BENCH_MODELS_DIR), 21);
    amp.SetStationServoOn(0, true);
    MotionSim& motion = amp.Motion();
    motion.SetClock(true, 0.0);
    if (motion.SelectTestMode(0, 6) != SV_OK) throw std::runtime_error("no test mode 6");
    motion.AdvanceClock(10);
    const double start = CpuSeconds();
    const double before = motion.TimeMs();
    long sum = 0;
    for (const Stage& st : kStages) {
        motion.WithAnalyzer(0, [&](MachineAnalyzer& a) {
            a.SetCycle(st.cycle);
            a.SetSweep(st.sweep);
            a.SetTorque(st.torque);
            return 0;
        });
        if (motion.StartAnalyzer(0, false) != SV_OK) throw std::runtime_error("the stage did not start");
        while (motion.WithAnalyzer(0, [](MachineAnalyzer& a) { return a.StageState(); }) == MachineAnalyzer::MEASURING)
            motion.AdvanceClock(50);
        motion.WithAnalyzer(0, [&](MachineAnalyzer& a) {
            short c = 0, s = 0;
            for (long i = 0; a.Point(i, c, s) == SV_OK; ++i) sum += c + s;
            return 0;
        });
    }
    benchmark::DoNotOptimize(sum);
    const double used = CpuSeconds() - start;
    periods = std::lround((motion.TimeMs() - before) / 1000.0 * kControlRate);
    return used;
}

// The reference: the machine's step with its loops under the move profile, for `periods`.
double ReferenceOnce(long periods) {
    const auto models = LoadModelFolder(TWR_BENCH_MODELS_DIR);
    ServoMachine machine;
    machine.Configure(models.at(21).motor, LoopGains{});
    machine.Reset();
    const MoveSettings move;
    const double rate = machine.CommandPulsesPerSecond(move.speedRpm);
    const double start = CpuSeconds();
    double last = 0;
    for (long i = 1; i <= periods; ++i) {
        const double p = MovePosition(move, rate, static_cast<double>(i) * kControlPeriod);
        machine.Step(p - last, true, false);
        last = p;
    }
    benchmark::DoNotOptimize(machine.State().motorSpeed);
    return CpuSeconds() - start;
}

void BM_ThreeStageMeasurement(benchmark::State& state) {
    long periods = 0;
    for (auto _ : state) MeasureOnce(periods);
    state.counters["control_periods"] = static_cast<double>(periods);
}
BENCHMARK(BM_ThreeStageMeasurement)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LoopsUnderTheMoveProfile(benchmark::State& state) {
    long periods = 0;
    MeasureOnce(periods);
    for (auto _ : state) ReferenceOnce(periods);
    state.counters["control_periods"] = static_cast<double>(periods);
}
BENCHMARK(BM_LoopsUnderTheMoveProfile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Runs both and prints the measurement's wall time over the reference's, the best of three each,
// alternating so that both see the same machine load.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    double measurement = 1e9, reference = 1e9;
    long periods = 0;
    for (int i = 0; i < 3; ++i) {
        measurement = std::min(measurement, MeasureOnce(periods));
        reference = std::min(reference, ReferenceOnce(periods));
    }
    std::printf(
        "three-stage measurement: %ld control periods (%.2f s of amplifier time) in %.1f ms; loops under the "
        "move profile: %.1f ms; measurement / reference = %.3f (goal at most 1.5)\n",
        periods, static_cast<double>(periods) / kControlRate, measurement * 1000, reference * 1000,
        measurement / reference);
    return 0;
}
