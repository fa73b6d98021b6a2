// The machine simulation through the program's binding, against its bare plant, in the same run:
// one rmfc1_kc run of 50,001 samples (the callers' whole capacity) against the two-mass plant
// alone stepped 50,001 times with a fixed-size Eigen matrix-vector product; and one rmfc2_kc run
// with an order-10 identified model against that model alone stepped 50,001 times. Each run's
// figure is samples per second and the ratio simulation / bare plant (goal: at most 10).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/kinemath_binding.h"
#include "outside/kinemath/machine_simulation.h"
#include "outside/kinemath/state_space.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kTs = 0.00011;
// 5.5 s / 0.00011 s = 50,000 steps, plus the sample at time zero. The trace buffers, the checks on
// info[1] and the bare loops all rely on this count, so it must change together with kTs and
// totalTime.
constexpr long kSamples = 50001;
constexpr double kPi = std::numbers::pi;

// A 5.5 s pattern: 50,001 samples at 0.00011 s.
struct Run {
    std::vector<double> pattern = twr::kinemath::Matrix(10, 12);
    std::vector<double> motor = {1.0, 0, 0, 0, 0, 300, 1.0};
    std::vector<double> machine = std::vector<double>(11, 0.0);
    std::vector<double> gains = {30, 60, 240, 20, 0, 0};
    std::vector<double> consts = {2.48, 5.1, 11.9, 0, 0, 0, 0, 0};
    // One buffer for each of the ten traces, used again by each run, so the timed calls do not
    // include allocating them.
    std::vector<std::vector<double>> out = std::vector<std::vector<double>>(10, std::vector<double>(kSamples));
    std::vector<double> info = std::vector<double>(2);
    double totalTime = 5.5;

    Run() {
        // The last four numbers add up to 0.1 + 4.9 + 0.1 + 0.4 = 5.5, the same as totalTime. They
        // are copied in behind the two dimension slots.
        const double row[6] = {1000, 0, 0.1, 4.9, 0.1, 0.4};
        std::copy(row, row + 6, pattern.begin() + 2);
    }
    std::int32_t Manual() {
        return twr::kinemath::rmfc1_kc(out[0], out[1], out[2], pattern, out[3], out[4], out[5], out[6], out[7], out[8],
                                       out[9], kTs, motor, machine, gains, consts, totalTime, 262144, info);
    }
    // Makes the same call as Manual with the model's four matrices added; these must be in the
    // layout that MatrixOf produces.
    std::int32_t Model(const std::vector<double>& a, const std::vector<double>& b, const std::vector<double>& c,
                       const std::vector<double>& d) {
        return twr::kinemath::rmfc2_kc(out[0], out[1], out[2], pattern, out[3], out[4], out[5], out[6], out[7], out[8],
                                       out[9], kTs, motor, machine, gains, consts, totalTime, a, b, c, d, 262144, info);
    }
};

// An order-10 machine at the analyzer's model period: the rigid body 1 / (je s), the current
// loop's lag and four lightly damped modes, in modal form.
kinemath::StateSpace OrderTenModel(double je) {
    // State 0 is the rigid body, state 1 the lag, and the pairs (2, 3), (4, 5), (6, 7) and (8, 9)
    // are the modes.
    kinemath::StateSpace c;
    c.A = Eigen::MatrixXd::Zero(10, 10);
    c.B = Eigen::VectorXd::Zero(10);
    c.C = Eigen::RowVectorXd::Zero(10);
    const double wc = 2 * kPi * 2480;
    c.A(1, 1) = -wc;  // the lag, feeding the rigid body and the modes
    c.B(1) = wc;
    c.A(0, 1) = 1 / je;
    c.C(0) = 1;
    for (int k = 0; k < 4; ++k) {
        const int i = 2 + 2 * k;
        // The modes lie at 150, 450, 750 and 1050 Hz, with a damping ratio of 0.05.
        const double w = 2 * kPi * (150.0 + 300.0 * k), z = 0.05;
        c.A(i, i + 1) = 1;
        c.A(i + 1, i) = -w * w;
        c.A(i + 1, i + 1) = -2 * z * w;
        c.A(i + 1, 1) = 1;
        // The output takes the mode's rate rather than its position, so a mode adds nothing at
        // zero frequency.
        c.C(i + 1) = 0.2 / je;
    }
    // The coefficients reach w^2 = 4.4e7 next to ones, so the model passes through Balanced before
    // it is made discrete.
    return kinemath::ZeroOrderHold(kinemath::Balanced(c), 1.0 / 9000.0);
}

// Writes rows, columns and then the elements row by row. A 10x10 matrix gives 102 numbers, with
// element (1, 0) at index 12.
std::vector<double> MatrixOf(const Eigen::MatrixXd& m) {
    std::vector<double> v = {static_cast<double>(m.rows()), static_cast<double>(m.cols())};
    for (long r = 0; r < m.rows(); ++r)
        for (long c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

void BM_Rmfc1AgainstTheBareTwoMassPlant(benchmark::State& state) {
    Run run;
    // With equal masses w^2 = 2 k / J, so the stiffness per inertia is w^2 / 2 = 4.93e6. The bare
    // plant multiplies it by its inertia of 1e-4 and gets 493.
    run.machine[0] = std::pow(2 * kPi * 500, 2) / 2;  // 500 Hz shaft, load ratio 1
    run.machine[1] = 0.1;
    run.machine[2] = run.machine[3] = 1;
    kinemath::TwoMassPlant plant;
    if (plant.Configure({1e-4, 1e-4, run.machine[0] * 1e-4, 0.1, 1 / (2 * kPi * 2480)}, kTs) != KINEMATH_OK) {
        state.SkipWithError("the plant does not discretise");
        return;
    }
    // Copied into fixed-size matrices so that the loop works without heap allocation.
    const Eigen::Matrix<double, 5, 5> phi = plant.Phi();
    const Eigen::Matrix<double, 5, 1> gamma = plant.Gamma();
    double sim = 0, bare = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        // The sample count is checked too, since a run that stopped short would make the ratio
        // look better than it is.
        ok &= run.Manual() == KINEMATH_OK && run.info[1] == kSamples;
        benchmark::DoNotOptimize(run.out[0].data());
        const auto t1 = Clock::now();
        Eigen::Matrix<double, 5, 1> x = Eigen::Matrix<double, 5, 1>::Zero();
        for (long n = 0; n < kSamples; ++n) {
            // A short push of 100 steps, then free motion. Eigen evaluates the product into a
            // temporary first, so x may stand on both sides.
            x = phi * x + gamma * (n < 100 ? 0.1 : 0.0);
            // Makes each step's state count as used, so the compiler cannot drop the loop.
            benchmark::DoNotOptimize(x.data());
        }
        const auto t2 = Clock::now();
        sim += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    if (!ok) state.SkipWithError("rmfc1_kc failed");
    const double runs = static_cast<double>(state.iterations());
    state.counters["sim_samples_per_s"] = kSamples * runs / sim;
    state.counters["bare_samples_per_s"] = kSamples * runs / bare;
    state.counters["sim_over_bare"] = sim / bare;
}
BENCHMARK(BM_Rmfc1AgainstTheBareTwoMassPlant)->Unit(benchmark::kMillisecond);

void BM_Rmfc2AgainstTheBareOrderTenModel(benchmark::State& state) {
    Run run;
    const double je = 2e-4;
    // The same inertia goes into the machine data and into the model, so the two must change
    // together.
    run.machine[7] = je;
    const kinemath::StateSpace m = OrderTenModel(je);
    const std::vector<double> a = MatrixOf(m.A), b = MatrixOf(m.B), c = MatrixOf(m.C), d = {1, 1, m.D};
    double sim = 0, bare = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ok &= run.Model(a, b, c, d) == KINEMATH_OK && run.info[1] == kSamples;
        benchmark::DoNotOptimize(run.out[0].data());
        const auto t1 = Clock::now();
        Eigen::VectorXd x = Eigen::VectorXd::Zero(10), next(10);
        for (long n = 0; n < kSamples; ++n) {
            // noalias writes straight into next, which is correct only because next and x are
            // separate vectors. The swap then exchanges their storage without copying the
            // elements.
            next.noalias() = m.A * x;
            next += m.B * (n < 100 ? 0.1 : 0.0);
            x.swap(next);
            benchmark::DoNotOptimize(x.data());
        }
        const auto t2 = Clock::now();
        sim += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    if (!ok) state.SkipWithError("rmfc2_kc failed");
    const double runs = static_cast<double>(state.iterations());
    state.counters["sim_samples_per_s"] = kSamples * runs / sim;
    state.counters["bare_samples_per_s"] = kSamples * runs / bare;
    // Both sides step the same number of samples, so the ratio of the times is also the cost ratio
    // per sample.
    state.counters["sim_over_bare"] = sim / bare;
}
BENCHMARK(BM_Rmfc2AgainstTheBareOrderTenModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
