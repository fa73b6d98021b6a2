// The advanced gain search's PG1 pre-search on the math library: three evaluation positions (rigid
// machines of three load inertias) and two recorded commands, run with one worker and then with
// the machine's worker count, in the same run. The figures are both times, the worker count and
// their ratio one worker / all workers (goal: at least 0.6 x the workers, counted up to 8). Beside
// it, where the time goes: the six simulations of one ladder value on six plain threads against
// one after another, which bounds what any pool can reach on this machine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "advgs/engine/offline_pool.h"
#include "advgs/engine/offline_runs.h"
#include "app/kinemath_binding.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace twr;

// Sets the abbreviation and the value and leaves the other fields as constructed; the in-position
// row gets its Range from BenchRecord afterwards.
advgs::HeaParamRow BenchRow(const char* abbrev, const char* value) {
    advgs::HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

// The two counts have to agree with what the benchmark hands to the search beside this record:
// three machines for PositionCount, two commands for CommandCount. Change them together.
advgs::HeaData BenchRecord() {
    advgs::HeaData r;
    r.PositionCount = 3;
    r.CommandCount = 2;
    // Values are text, as the rows hold them. The PG1 row has to stay: the benchmark reads the
    // search's answer from the row of that name, and without it neither answer would be written
    // and their comparison would prove nothing.
    for (const auto& [a, v] : std::vector<std::pair<const char*, const char*>>{{"GD2", "2.0"},
                                                                               {"PG1", "30"},
                                                                               {"PG2", "60"},
                                                                               {"VG2", "720"},
                                                                               {"VIC", "20.0"},
                                                                               {"FFC", "100"},
                                                                               {"FILT", "0000"},
                                                                               {"NH1", "4500"},
                                                                               {"NH2", "4500"},
                                                                               {"LPF", "18000"},
                                                                               {"VRF1", "100.0"},
                                                                               {"VRF2", "100.0"},
                                                                               {"CMX", "1"},
                                                                               {"CDV", "1"},
                                                                               {"TLP", "100"},
                                                                               {"TLN", "100"},
                                                                               {"COP3", "0001"}})
        r.GainRows.push_back(BenchRow(a, v));
    r.Target.InPosition = BenchRow("INP", "100");
    r.Target.InPosition.Range = "0-65535";
    r.Target.PulseScale = 1.0;
    r.Target.Overshoot = "100";
    r.TorqueVibration = {100.0, 5.0, 2.0};
    r.OffGsAnalogChannels.resize(3);
    // Codes 4 and 2 are the ones BenchCommand's aChSel names for its two filled channels.
    r.OffGsAnalogChannels[0].SignalCode = 4;
    r.OffGsAnalogChannels[1].SignalCode = 2;
    r.OffGsAnalogChannels[2].SignalCode = 6;
    return r;
}

// One state, the speed, which a torque raises by T / je per sample. For je = 2e-4 the step is 1 /
// 9000 / 2e-4 = 0.556 per unit of torque, for 5e-4 it is 0.222, so the machines answer the same
// gains differently. SampleTime is the same 1/9000 s as text; changing one period without the
// other would misstate the inertia.
advgs::HeaMachineData BenchMachine(double je) {
    advgs::HeaMachineData m;
    m.SampleTime = "0.000111111111111111";
    m.ModelA = kinemath::Matrix(1, 1, std::vector<double>{1.0});
    m.ModelB = kinemath::Matrix(1, 1, std::vector<double>{1.0 / 9000.0 / je});
    m.ModelC = kinemath::Matrix(1, 1, std::vector<double>{1.0});
    m.ModelD = kinemath::Matrix(1, 1, std::vector<double>{0.0});
    return m;
}

// A move of `rpm`: 0.1 s up, 0.2 s constant, 0.1 s down, 0.3 s at rest, every 0.5 ms.
graph::GraphFileRecord BenchCommand(double rpm) {
    graph::GraphFileRecord f;
    f.kind = "GRAPH2_FILE";
    f.aChSel = {4, 2, -1};
    // The upper bound is included: 1401 samples, from 0 to 700 ms.
    for (int i = 0; i <= 1400; ++i) {
        const double t = i * 0.0005;
        // At i = 100, t = 0.05 and s = 0.5 on the way up; at i = 700, t = 0.35 and s = (0.4 -
        // 0.35) / 0.1 = 0.5 on the way down.
        const double s = t < 0.1 ? t / 0.1 : t < 0.3 ? 1.0 : t < 0.4 ? (0.4 - t) / 0.1 : 0.0;
        f.timeSum.push_back(i * 0.5);
        f.ach[0].push_back(rpm * s);
        f.ach[1].push_back(0.0);
    }
    f.count = static_cast<std::int32_t>(f.timeSum.size());
    return f;
}

void BM_Pg1PreSearchOneWorkerAgainstAllWorkers(benchmark::State& state) {
    const advgs::HeaData record = BenchRecord();
    const std::vector<advgs::HeaMachineData> machines{BenchMachine(2e-4), BenchMachine(3e-4), BenchMachine(5e-4)};
    const std::vector<graph::GraphFileRecord> commands{BenchCommand(1000), BenchCommand(2000)};
    advgs::HeaMotorConstants motor;
    motor.Col60To69 = "1.0";
    motor.Col14To23 = "1.0";
    motor.Col24To29 = "300";
    motor.Col100To105 = "3000";
    motor.Col106To111 = "6000";
    motor.Col80To89 = "262144";
    // Zero lifts a forced count, so that WorkerCountToUse answers for the machine itself; it has
    // to be asked before run sets a count.
    advgs::OfflineSimPool::SetWorkerCountOverride(0);
    const int workers = advgs::OfflineSimPool::WorkerCountToUse();
    bool ok = true;
    std::string pg1One, pg1All;
    // Searches on a fresh copy of the record, since the found gains come back in its GainRows and
    // a second run must not start from the first one's answer. -1 is success, and one failure
    // keeps ok false to the end.
    auto run = [&](int count, std::string& pg1) {
        advgs::OfflineSimPool::SetWorkerCountOverride(count);
        advgs::HeaData search = record;
        ok &= advgs::RunOfflineSearch(search, machines, motor, commands, 200) == -1;
        for (const auto& row : search.GainRows)
            if (row.Abbrev == "PG1") pg1 = row.Value;
    };
    run(1, pg1One);  // once before the timing: the library is opened by the first call
    const advgs::OfflineSimContext context{};
    std::vector<advgs::CommandWaveform> waveforms(2);
    double step = 0;
    for (std::size_t c = 0; c < 2; ++c) advgs::GetCommandWaveform(waveforms[c], commands[c], step);
    // char and not bool: the threads write neighbouring elements at once, which is allowed for
    // separate bytes but would be a data race on the packed bits of vector<bool>.
    std::vector<char> simulated(6, 1);
    // The index counts machines first, then commands: i = 4 takes machine 1 (3e-4) and waveform 1
    // (2000 r/min). The response and the message are local to the call, so calls running side by
    // side do not write to each other's.
    auto simulate = [&](std::size_t i) {
        advgs::SimResponse response;
        advgs::PendingOfflineMessage message;
        simulated[i] = advgs::SimulateMachineCore(context, record, machines[i % 3], waveforms[i / 3], motor, 0.5,
                                                  response, false, message) == -1;
    };
    double one = 0, all = 0, serial = 0, threaded = 0;
    for (auto _ : state) {
        const auto s0 = Clock::now();
        for (std::size_t i = 0; i < 6; ++i) simulate(i);
        const auto s1 = Clock::now();
        {
            // Starting and joining the threads lies inside the timed span. The index is copied
            // into each thread, so the loop may go on counting.
            std::vector<std::thread> threads;
            for (std::size_t i = 0; i < 6; ++i) threads.emplace_back(simulate, i);
            for (std::thread& t : threads) t.join();
        }
        const auto s2 = Clock::now();
        // Checked after the clock is read, and in each iteration, because the next one overwrites
        // the flags.
        ok &= std::all_of(simulated.begin(), simulated.end(), [](char v) { return v != 0; });
        serial += std::chrono::duration<double>(s1 - s0).count();
        threaded += std::chrono::duration<double>(s2 - s1).count();
        const auto t0 = Clock::now();
        run(1, pg1One);
        const auto t1 = Clock::now();
        run(workers, pg1All);
        const auto t2 = Clock::now();
        one += std::chrono::duration<double>(t1 - t0).count();
        all += std::chrono::duration<double>(t2 - t1).count();
    }
    // The override is static state of the pool and would otherwise outlast this benchmark.
    advgs::OfflineSimPool::SetWorkerCountOverride(0);
    // The worker count must not change the answer: with different PG1 texts the two times would
    // stand for different work.
    if (!ok || pg1One != pg1All) state.SkipWithError("the pre-search failed or the two runs differ");
    const double runs = static_cast<double>(state.iterations());
    state.counters["one_worker_ms"] = 1000 * one / runs;
    state.counters["all_workers_ms"] = 1000 * all / runs;
    state.counters["workers"] = workers;
    // Both are totals over the same iterations, so no count is needed: 1.2 s against 0.3 s gives
    // 4.
    state.counters["ratio"] = one / all;
    // 4 workers give a goal of 2.4; 16 are counted as 8 and give 4.8.
    state.counters["goal"] = 0.6 * std::min(workers, 8);
    state.counters["six_threads_ratio"] = serial / threaded;
}
// The library's own time per iteration covers both simulation passes and both searches together;
// the separate figures are in the counters.
BENCHMARK(BM_Pg1PreSearchOneWorkerAgainstAllWorkers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
