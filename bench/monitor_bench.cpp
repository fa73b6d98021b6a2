// The simulated amplifier's machines and sampling monitors: one 51,200-sample USB recording at the
// base period (22.75 s of amplifier time) with every loop running, two analog and four digital
// channels, the move profile driving the motor; and the same recording on eight stations of one
// device at once, each its own machine, started by one trigger (the first station fires the
// trigger line, the others follow it). Reported as amplifier time over wall time; the reference
// is the bare discretised state update of the plant for the same control periods, in the same run.
// The eight-station goal is a ratio to the one-station figure of the same run: at least a ninth.
// The fully closed case records the same with the position loop closed on the load-side encoder
// through the dual-feedback filter (DUF 10 rad/s); its goal: at least 0.8 of the plain recording.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

using namespace twr::svcomm;

namespace {

constexpr int kSamples = 51200;

double RecordOnce(int stations, bool fullyClosed = false) {
    SimulatedAmplifier amp(LoadModelFolder(TWR_BENCH_MODELS_DIR), 21);
    if (fullyClosed) {
        // FCT1 fully closed (the gear FBN / FBD 1 / 1 between the two encoders of the
        // description), DUF on; in effect from the power cycle on.
        amp.PokeValue(4, 1, "0001");
        amp.PokeValue(4, 8, "10");
        amp.Motion().SetClock(true, 0.0);
        amp.PowerCycle(0);
        amp.Motion().AdvanceClock(kPowerCycleMs + 100);
    }
    for (LONG s = 1; s < stations; ++s) amp.AddStation(s);
    for (LONG s = 0; s < stations; ++s) amp.SetStationServoOn(s, true);
    MotionSim& motion = amp.Motion();
    motion.SetClock(true, 0.0);
    motion.StartMove(true);
    for (LONG s = 0; s < stations; ++s) {
        motion.WithMonitor(s, amp.Model(), [&](SamplingMonitor& m, std::int64_t now) {
            m.SetSlot(3, 0, 0);  // motor speed
            m.SetSlot(3, 1, 1);  // torque
            for (LONG k = 0; k < 4; ++k) m.SetSlot(1, k, k);
            m.SetDigitalTrigger(-1, 0, 0, 104);
            // More than one station: one trigger, the first station's, carried by the line.
            if (stations > 1) m.RawTrigger(false, s == 0 ? "40F3" : "40F0", "bench");
            m.SetSizeEX(kSamples);
            m.SetSamplingTimeEX(0);
            m.Start(true, now);
            return 0;
        });
    }
    // Eight control periods per sample, and the preparation of the transfer.
    const double amplifierMs = (kSamples * 8 + 400) * kControlPeriod * 1000.0;
    const auto start = std::chrono::steady_clock::now();
    motion.AdvanceClock(amplifierMs);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (LONG s = 0; s < stations; ++s) {
        const LONG state =
            motion.WithMonitor(s, amp.Model(), [](SamplingMonitor& m, std::int64_t) { return m.CurrentState(); });
        if (state != 0) throw std::runtime_error("a recording did not complete");
    }
    if (fullyClosed && !motion.State(0).fullyClosedControl) throw std::runtime_error("not in fully closed control");
    return amplifierMs / 1000.0 / wall;
}

void BM_Recording51200(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(1);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Recording51200EightStations(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(8);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200EightStations)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Recording51200FullyClosed(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(1, true);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200FullyClosed)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reference: the plant's state update alone for the same control periods.
void BM_PlantReference(benchmark::State& state) {
    const auto models = LoadModelFolder(TWR_BENCH_MODELS_DIR);
    ServoMachine machine;
    machine.Configure(models.at(21).motor, LoopGains{});
    const int steps = kSamples * 8;
    double ratio = 0;
    for (auto _ : state) {
        machine.Reset();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < steps; ++i) machine.PlantOnly((i / 8000) % 2 ? 0.5 : -0.5);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(machine.State().motorSpeed);
        ratio = steps * kControlPeriod / wall;
    }
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_PlantReference)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Runs both and prints the recording's ratio against the goal and against the reference.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The best of three of each, alternating, so that both see the same machine load.
    double recording = 0, eight = 0, closed = 0;
    for (int i = 0; i < 3; ++i) {
        recording = std::max(recording, RecordOnce(1));
        eight = std::max(eight, RecordOnce(8));
        closed = std::max(closed, RecordOnce(1, true));
    }
    const auto models = LoadModelFolder(TWR_BENCH_MODELS_DIR);
    ServoMachine machine;
    machine.Configure(models.at(21).motor, LoopGains{});
    const int steps = kSamples * 8;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) machine.PlantOnly((i / 8000) % 2 ? 0.5 : -0.5);
    const double plantWall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    benchmark::DoNotOptimize(machine.State().motorSpeed);
    const double plant = steps * kControlPeriod / plantWall;
    std::printf(
        "recording: amplifier time / wall time = %.0f (goal at least 100); "
        "bare plant update = %.0f; recording / plant = %.3f\n"
        "eight stations: amplifier time / wall time = %.1f; eight / one station = %.3f (goal at least %.3f)\n"
        "fully closed: amplifier time / wall time = %.0f; fully closed / plain = %.3f (goal at least 0.800)\n",
        recording, plant, recording / plant, eight, eight / recording, 1.0 / 9.0, closed, closed / recording);
    return 0;
}
