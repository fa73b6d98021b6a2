// The simulated amplifier's machines and sampling monitors: one 51,200-sample USB recording at the
// base period (22.75 s of amplifier time) with every loop running, two analog and four digital
// channels, the move profile driving the motor; and the same recording on eight stations of one
// device at once, each its own machine, started by one trigger (the first station fires the
// trigger line, the others follow it). Reported as amplifier time over wall time; the reference
// is the bare discretised state update of the plant for the same control periods, in the same run.
// The eight-station goal is a ratio to the one-station figure of the same run: at least a ninth.
// The same one-station recording with the robust compensation on (kvg 4, WL 2263 rad/s: its
// filter on the speed controller's torque every control period); its goal is a ratio to the plain
// recording of the same run: at least 0.8.
// The fully closed case records the same with the position loop closed on the load-side encoder
// through the dual-feedback filter (DUF 10 rad/s); its goal: at least 0.8 of the plain recording.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "kinemath/servo_rules.h"

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"

using namespace twr::svcomm;

namespace {

// In the smoke run of the test build (scripts/bench --smoke), which only shows that the benchmark
// runs, a recording of 1,024 samples, each measurement once.
const bool kSmoke = std::getenv("TWR_BENCH_SMOKE") != nullptr;
const int kSamples = kSmoke ? 1024 : 51200;
const int kRepeats = kSmoke ? 1 : 3;

// Sets a parameter of the station the device answers first by its symbol.
void Poke(SimulatedAmplifier& amp, const char* symbol, const std::string& text) {
    for (const auto& g : amp.Model().groups)
        for (const auto& p : g.parameters)
            if (p.symbol == symbol && amp.PokeValue(g.number, p.number, text) == SV_OK) return;
    throw std::runtime_error(std::string("cannot set ") + symbol);
}

std::string Word(long v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04lX", static_cast<unsigned long>(v) & 0xFFFFUL);
    return text;
}

// The compensation of kvg 4 and WL 2263 rad/s switched on, as the robust windows write it.
void SwitchCompensationOn(SimulatedAmplifier& amp) {
    const auto c = kinemath::servo::CompensationFilterConstants(4.0, 2263.0, kinemath::servo::kSpeedLoopPeriod);
    Poke(amp, "RH1", Word(c.h1));
    Poke(amp, "RH2", Word(c.h2));
    Poke(amp, "RF1", Word(c.f1));
    Poke(amp, "RF2", Word(c.f2));
    Poke(amp, "RK1", Word(c.k1));
    Poke(amp, "RKVG", Word(4 * 16));
    Poke(amp, "RWL", Word(2263));
    Poke(amp, "VIC", "4.4");  // the description's 17.8 ms / kvg, as the windows store it
    Poke(amp, "ROB", "0010");
}

enum class Variant { Plain, Compensated, FullyClosed };

double RecordOnce(int stations, Variant variant = Variant::Plain) {
    SimulatedAmplifier amp(LoadModelFolder(TWR_BENCH_MODELS_DIR), 21);
    if (variant == Variant::Compensated) SwitchCompensationOn(amp);
    if (variant == Variant::FullyClosed) {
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
    if (variant == Variant::FullyClosed && !motion.State(0).fullyClosedControl)
        throw std::runtime_error("not in fully closed control");
    return amplifierMs / 1000.0 / wall;
}

void BM_Recording51200(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(1);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200)->Unit(benchmark::kMillisecond)->Iterations(kRepeats);

void BM_Recording51200EightStations(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(8);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200EightStations)->Unit(benchmark::kMillisecond)->Iterations(kRepeats);

void BM_Recording51200Compensated(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(1, Variant::Compensated);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200Compensated)->Unit(benchmark::kMillisecond)->Iterations(kRepeats);

void BM_Recording51200FullyClosed(benchmark::State& state) {
    double ratio = 0;
    for (auto _ : state) ratio = RecordOnce(1, Variant::FullyClosed);
    state.counters["amplifier_time_over_wall_time"] = ratio;
}
BENCHMARK(BM_Recording51200FullyClosed)->Unit(benchmark::kMillisecond)->Iterations(kRepeats);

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
BENCHMARK(BM_PlantReference)->Unit(benchmark::kMillisecond)->Iterations(kRepeats);

}  // namespace

// Runs both and prints the recording's ratio against the goal and against the reference.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The best of three of each (one in the smoke run), alternating, so that all see the same machine
    // load.
    double recording = 0, eight = 0, compensated = 0, closed = 0;
    for (int i = 0; i < kRepeats; ++i) {
        recording = std::max(recording, RecordOnce(1));
        eight = std::max(eight, RecordOnce(8));
        compensated = std::max(compensated, RecordOnce(1, Variant::Compensated));
        closed = std::max(closed, RecordOnce(1, Variant::FullyClosed));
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
        "compensated: amplifier time / wall time = %.0f; compensated / plain = %.3f (goal at least 0.8)\n"
        "fully closed: amplifier time / wall time = %.0f; fully closed / plain = %.3f (goal at least 0.800)\n",
        recording, plant, recording / plant, eight, eight / recording, 1.0 / 9.0, compensated, compensated / recording,
        closed, closed / recording);
    return 0;
}
