// The gain search's off-line simulation through the program's binding, against its bare model, in
// the same run: one KC_MSim2_1 call on a 4000-sample command (2 s at 0.5 ms, 36,000 speed-loop
// steps) with an order-10 identified model, against that model alone stepped 36,000 times with a
// fixed-size Eigen matrix-vector product. The figures are simulations per second and the ratio
// simulation / bare model (goal: at most 10).
#include <benchmark/benchmark.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <numbers>
#include <vector>

#include "app/kinemath_binding.h"
#include "outside/kinemath/state_space.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kPi = std::numbers::pi;
constexpr long kSamples = 4000;
constexpr long kSteps = 36000;
constexpr double kStep = 0.0005;
constexpr std::int32_t kCapacity = 50000;

// An order-10 machine at the analyzer's model period: the rigid body 1 / (je s), the current
// loop's lag and four lightly damped modes, in modal form.
kinemath::StateSpace OrderTenModel(double je) {
    kinemath::StateSpace c;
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
    return kinemath::ZeroOrderHold(kinemath::Balanced(c), 1.0 / 9000.0);
}

std::vector<double> MatrixOf(const Eigen::MatrixXd& m) {
    std::vector<double> v = {static_cast<double>(m.rows()), static_cast<double>(m.cols())};
    for (long r = 0; r < m.rows(); ++r)
        for (long c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

void BM_OfflineSimulationAgainstTheBareOrderTenModel(benchmark::State& state) {
    const kinemath::StateSpace m = OrderTenModel(3e-4);
    const std::vector<double> a = MatrixOf(m.A), b = MatrixOf(m.B), c = MatrixOf(m.C), d = {1, 1, m.D};
    // Two moves of 1000 r/min: 0.2 s up, 0.4 s constant, 0.2 s down, 0.2 s at rest each.
    std::vector<double> command;
    for (long i = 0; i < kSamples; ++i) {
        const double t = std::fmod(static_cast<double>(i) * kStep, 1.0);
        command.push_back(1000 * (t < 0.2 ? t / 0.2 : t < 0.6 ? 1.0 : t < 0.8 ? (0.8 - t) / 0.2 : 0.0));
    }
    command = twr::kinemath::Vector(command);
    std::vector<double> p(32, 0.0);
    p[1] = p[2] = 1;                                  // CMX, CDV
    p[3] = 100;                                       // INP
    p[4] = p[5] = 100;                                // TLP, TLN
    p[6] = 2;                                         // FILT: notch 1 as given
    p[9] = 100;                                       // FFC
    p[11] = 2;                                        // GD2
    p[12] = 30, p[13] = 60, p[14] = 720, p[15] = 20;  // PG1, PG2, VG2, VIC
    p[17] = 450, p[18] = 0x0200, p[19] = 4500;        // NH1, NHQ1, NH2
    p[21] = 18000;                                    // LPF
    p[22] = p[23] = 100;                              // VRF1, VRF2
    const std::vector<double> params = twr::kinemath::Matrix(32, 1, p);
    const std::vector<double> motor =
        twr::kinemath::Matrix(7, 1, std::vector<double>{2, 1, 1, 300, 3000, 6000, 262144});
    const std::vector<double> drive = twr::kinemath::Matrix(5, 1, std::vector<double>{3000, 6400, 100, 5, 2});
    std::vector<double> eval(9);
    std::vector<std::vector<double>> traces(4, std::vector<double>(kCapacity + 2));
    double period = 0;
    std::int32_t flags = 0;
    const Eigen::Matrix<double, 10, 10> phi = m.A;
    const Eigen::Matrix<double, 10, 1> gamma = m.B;
    const auto simulate = [&] {
        return twr::kinemath::KC_MSim2_1(params, motor, drive, a, b, c, d, command, 1.0 / 9000.0, kStep, 10, kCapacity,
                                         4, 2, 6, eval, traces[0], traces[1], traces[2], traces[3], period,
                                         flags) == KINEMATH_OK &&
               traces[0][1] == kSamples;
    };
    // Once before the timing: the library is opened by the first call.
    bool ok = simulate();
    double sim = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        ok &= simulate();
        benchmark::DoNotOptimize(traces[0].data());
        const auto t1 = Clock::now();
        Eigen::Matrix<double, 10, 1> x = Eigen::Matrix<double, 10, 1>::Zero();
        for (long n = 0; n < kSteps; ++n) {
            x = phi * x + gamma * (n < 100 ? 0.1 : 0.0);
            benchmark::DoNotOptimize(x.data());
        }
        const auto t2 = Clock::now();
        sim += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    if (!ok) state.SkipWithError("KC_MSim2_1 failed");
    const double runs = static_cast<double>(state.iterations());
    state.counters["sims_per_s"] = runs / sim;
    state.counters["bare_models_per_s"] = runs / bare;
    state.counters["sim_over_bare"] = sim / bare;
}
BENCHMARK(BM_OfflineSimulationAgainstTheBareOrderTenModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
