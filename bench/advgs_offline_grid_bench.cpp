// The off-line search's grid run on the math library: one position (an order-10 identified
// machine), one command of 4000 samples at 0.5 ms (36,000 speed-loop steps per simulation) and
// three searched parameters of five points (125 gain sets), run with one worker, with every core,
// and with every core and the files on, against the reference: the same model stepped bare 36,000
// times per gain set with a fixed-size Eigen product on one thread. The figures are gain sets per
// second of each, the ratio one worker / reference (goal: at most about 12) and the speed-up of
// every core over one worker with the core count (goal: at least 0.7 per core, files off), and
// beside it the speed-up the same simulations reach on plain threads, the machine's own bound.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "advgs/engine/gain_grid.h"
#include "advgs/engine/offline_pool.h"
#include "advgs/engine/offline_simulation.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/offgs_run.h"
#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "outside/kinemath/state_space.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace twr;
constexpr double kPi = std::numbers::pi;
constexpr long kSamples = 4000;
constexpr long kSteps = 36000;

// An order-10 machine at the analyzer's model period: the rigid body 1 / (je s), the current
// loop's lag and four lightly damped modes, in modal form.
::kinemath::StateSpace GridBenchModel(double je) {
    ::kinemath::StateSpace c;
    c.A = Eigen::MatrixXd::Zero(10, 10);
    c.B = Eigen::VectorXd::Zero(10);
    c.C = Eigen::RowVectorXd::Zero(10);
    const double wc = 2 * kPi * 2480;
    c.A(1, 1) = -wc;
    c.B(1) = wc;
    c.A(0, 1) = 1 / je;
    c.C(0) = 1;
    for (int k = 0; k < 4; ++k) {
        const int i = 2 + 2 * k;
        const double w = 2 * kPi * (150.0 + 300.0 * k), z = 0.05;
        c.A(i, i + 1) = 1;
        c.A(i + 1, i) = -w * w;
        c.A(i + 1, i + 1) = -2 * z * w;
        c.A(i + 1, 1) = 1;
        c.C(i + 1) = 0.2 / je;
    }
    return ::kinemath::ZeroOrderHold(::kinemath::Balanced(c), 1.0 / 9000.0);
}

std::vector<double> GridBenchMatrix(const Eigen::MatrixXd& m) {
    std::vector<double> v = {static_cast<double>(m.rows()), static_cast<double>(m.cols())};
    for (long r = 0; r < m.rows(); ++r)
        for (long c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

advgs::HeaParamRow GridBenchRow(const char* abbrev, const char* value) {
    advgs::HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

advgs::SearchParam GridBenchSearched(const char* abbrev, std::vector<std::string> candidates) {
    advgs::SearchParam p;
    p.Row.Abbrev = abbrev;
    p.PointCount = static_cast<std::int16_t>(candidates.size());
    for (std::size_t i = 0; i < candidates.size(); ++i) p.SearchOrder.push_back(static_cast<std::int16_t>(i + 1));
    p.Candidates = std::move(candidates);
    return p;
}

advgs::HeaData GridBenchRecord() {
    advgs::HeaData r;
    r.PositionCount = 1;
    r.CommandCount = 1;
    for (const auto& [a, v] : std::vector<std::pair<const char*, const char*>>{{"GD2", "2.0"},
                                                                               {"PG1", "30"},
                                                                               {"PG2", "60"},
                                                                               {"VG2", "720"},
                                                                               {"VIC", "20.0"},
                                                                               {"FFC", "100"},
                                                                               {"FILT", "0002"},
                                                                               {"NH1", "450"},
                                                                               {"NHQ1", "0200"},
                                                                               {"NH2", "4500"},
                                                                               {"LPF", "18000"},
                                                                               {"VRF1", "100.0"},
                                                                               {"VRF2", "100.0"},
                                                                               {"CMX", "1"},
                                                                               {"CDV", "1"},
                                                                               {"TLP", "100"},
                                                                               {"TLN", "100"},
                                                                               {"COP3", "0001"}})
        r.GainRows.push_back(GridBenchRow(a, v));
    r.Target.InPosition = GridBenchRow("INP", "100");
    r.Target.InPosition.Range = "0-65535";
    r.Target.PulseScale = 1.0;
    r.Target.Overshoot = "100";
    r.TorqueVibration = {100.0, 5.0, 2.0};
    r.OffGsAnalogChannels.resize(3);
    const std::pair<const char*, std::int16_t> channels[] = {{"Command speed", 4}, {"Droop", 2}, {"Torque", 6}};
    for (std::size_t k = 0; k < 3; ++k) {
        r.OffGsAnalogChannels[k].SignalName = channels[k].first;
        r.OffGsAnalogChannels[k].SignalCode = channels[k].second;
    }
    r.OnGsSignals.resize(4);
    r.SearchParams = {GridBenchSearched("PG1", {"20", "25", "30", "35", "40"}),
                      GridBenchSearched("PG2", {"40", "50", "60", "70", "80"}),
                      GridBenchSearched("VG2", {"500", "600", "720", "850", "1000"})};
    r.SearchParamCount = 3;
    return r;
}

// Two moves of 1000 r/min: 0.2 s up, 0.4 s constant, 0.2 s down, 0.2 s at rest each.
graph::GraphFileRecord GridBenchCommand() {
    graph::GraphFileRecord f;
    f.kind = "GRAPH2_FILE";
    f.aChSel = {4, 2, -1};
    for (long i = 0; i < kSamples; ++i) {
        const double t = std::fmod(static_cast<double>(i) * 0.0005, 1.0);
        f.timeSum.push_back(static_cast<double>(i) * 0.5);
        f.ach[0].push_back(1000 * (t < 0.2 ? t / 0.2 : t < 0.6 ? 1.0 : t < 0.8 ? (0.8 - t) / 0.2 : 0.0));
        f.ach[1].push_back(0.0);
    }
    f.count = static_cast<std::int32_t>(f.timeSum.size());
    return f;
}

void BM_OffGsGridRunAgainstTheBareOrderTenModel(benchmark::State& state) {
    const ::kinemath::StateSpace model = GridBenchModel(3e-4);
    advgs::HeaMachineData machine;
    machine.SampleTime = "0.000111111111111111";
    machine.ModelA = GridBenchMatrix(model.A);
    machine.ModelB = GridBenchMatrix(model.B);
    machine.ModelC = GridBenchMatrix(model.C);
    machine.ModelD = {1, 1, model.D};
    const std::vector<advgs::HeaMachineData> machines{machine};
    const std::vector<graph::GraphFileRecord> commands{GridBenchCommand()};
    advgs::HeaMotorConstants motor;
    motor.Col60To69 = "1.0";
    motor.Col14To23 = "1.0";
    motor.Col24To29 = "300";
    motor.Col100To105 = "3000";
    motor.Col106To111 = "6000";
    motor.Col80To89 = "262144";
    advgs::WizardState wizard;
    wizard.OffGsHea = GridBenchRecord();
    // The smoke run of the test build takes two points of each parameter only.
    if (std::getenv("TWR_BENCH_SMOKE"))
        for (advgs::SearchParam& p : wizard.OffGsHea.SearchParams) {
            p.PointCount = 2;
            p.SearchOrder.resize(2);
            p.Candidates.resize(2);
        }
    int gainSets = 1;
    for (const advgs::SearchParam& p : wizard.OffGsHea.SearchParams) gainSets *= p.PointCount;
    app::Hooks().processEvents = [] {};
    std::string folder = (std::filesystem::temp_directory_path() / "twr_offgs_grid_XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        state.SkipWithError("no temporary folder");
        return;
    }
    advgs::OffGsFolder = folder;
    advgs::OfflineSimPool::SetWorkerCountOverride(0);
    const int cores = advgs::OfflineSimPool::WorkerCountToUse();
    advgs::OffGsRunView view;
    bool ok = true;
    auto run = [&](int workers, bool files) {
        advgs::OfflineSimPool::SetWorkerCountOverride(workers);
        ok &= advgs::ActOffGs(wizard, view, files, machines, motor, commands);
        ok &= wizard.OffGsResultTable.Cell(0, 0).back().SettlingTime.Dir1 != -1.0;
    };
    run(1, false);  // once before the timing: the library is opened by the first call
    // Where the time goes: the same simulations on plain threads, each taking every n-th gain
    // set, without the pool, the hand-over or the in-order retirement; the speed-up of every
    // core over one thread there bounds what the run can reach on this machine at the moment.
    advgs::CommandWaveform waveform;
    double stepMs = 0;
    advgs::GetCommandWaveform(waveform, commands[0], stepMs);
    const advgs::OfflineSimContext context = advgs::CurrentOfflineSimContext();
    auto plain = [&](int threads) {
        std::vector<std::thread> pool;
        for (int t = 0; t < threads; ++t)
            pool.emplace_back([&, t] {
                advgs::HeaData copy = wizard.OffGsHea;
                for (int g = t; g < gainSets; g += threads) {
                    advgs::ApplyGainSetCore(copy, wizard.OffGsHea, g);
                    advgs::SimResponse response;
                    advgs::PendingOfflineMessage message;
                    advgs::SimulateMachineCore(context, copy, machine, waveform, motor, stepMs, response, false,
                                               message);
                }
            });
        for (std::thread& t : pool) t.join();
    };
    const Eigen::Matrix<double, 10, 10> phi = model.A;
    const Eigen::Matrix<double, 10, 1> gamma = model.B;
    double one = 0, all = 0, allFiles = 0, bare = 0, plainOne = 0, plainAll = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        run(1, false);
        const auto t1 = Clock::now();
        run(cores, false);
        const auto t2 = Clock::now();
        run(cores, true);
        const auto t3 = Clock::now();
        for (int g = 0; g < gainSets; ++g) {
            Eigen::Matrix<double, 10, 1> x = Eigen::Matrix<double, 10, 1>::Zero();
            for (long n = 0; n < kSteps; ++n) {
                x = phi * x + gamma * (n < 100 ? 0.1 : 0.0);
                benchmark::DoNotOptimize(x.data());
            }
        }
        const auto t4 = Clock::now();
        plain(1);
        const auto t5 = Clock::now();
        plain(cores);
        const auto t6 = Clock::now();
        plainOne += std::chrono::duration<double>(t5 - t4).count();
        plainAll += std::chrono::duration<double>(t6 - t5).count();
        one += std::chrono::duration<double>(t1 - t0).count();
        all += std::chrono::duration<double>(t2 - t1).count();
        allFiles += std::chrono::duration<double>(t3 - t2).count();
        bare += std::chrono::duration<double>(t4 - t3).count();
    }
    advgs::OfflineSimPool::SetWorkerCountOverride(0);
    app::Hooks().processEvents = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    if (!ok) state.SkipWithError("the grid run failed");
    const double sets = static_cast<double>(state.iterations()) * gainSets;
    state.counters["one_worker_sets_per_s"] = sets / one;
    state.counters["all_cores_sets_per_s"] = sets / all;
    state.counters["all_cores_files_sets_per_s"] = sets / allFiles;
    state.counters["reference_sets_per_s"] = sets / bare;
    state.counters["one_over_reference"] = one / bare;
    state.counters["cores"] = cores;
    state.counters["speedup"] = one / all;
    state.counters["speedup_per_core"] = one / all / cores;
    state.counters["plain_threads_speedup"] = plainOne / plainAll;
}
BENCHMARK(BM_OffGsGridRunAgainstTheBareOrderTenModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
