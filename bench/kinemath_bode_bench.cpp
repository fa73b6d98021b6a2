// The state-space response of an order-150 sampled model at 500 frequencies through the math
// library's entry (one Hessenberg reduction, then an O(n^2) solve per frequency), against a dense
// complex LU solve per frequency of the same model with Eigen's PartialPivLU, in the same run.
// Goal: the entry at most a tenth of the dense solve's time.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <Eigen/Dense>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kOrder = 150;
constexpr int kPoints = 500;
// The sampling rate of 9000 Hz puts the Nyquist limit at pi * 9000 = 28274 rad/s, just above the
// highest frequency used, 28000.
constexpr double kTs = 1.0 / 9000.0;

using SsDbode = std::int32_t(double*, const double*, const double*, const double*, const double*, double,
                             const double*);

// Holds one model in two forms: Eigen matrices for the dense solve and flat vectors, with their
// dimensions in front, for the library's entry. Both must describe the same numbers or the ratio
// compares different work.
struct Model {
    Eigen::MatrixXd a;
    Eigen::VectorXd b, c;
    std::vector<double> av, bv, cv, dv, freq;

    // The fixed seed gives the same model in each run of one build. The draws share one generator,
    // so reordering g, b and c changes the model.
    Model() {
        std::mt19937 random(150);
        std::normal_distribution<double> normal;
        Eigen::MatrixXd blocks = Eigen::MatrixXd::Zero(kOrder, kOrder);
        for (int k = 0; k < kOrder / 2; ++k) {
            // Each 2x2 block has the eigenvalues r * exp(+-i t). The radius goes from 0.5 to 0.5 +
            // 0.006 * 74 = 0.944, inside the unit circle, so the model is stable; the angle stays
            // below pi, at 2.98 for the last block.
            const double r = 0.5 + 0.006 * k, t = 0.02 + 0.04 * k;
            blocks.block<2, 2>(2 * k, 2 * k) << r * std::cos(t), r * std::sin(t), -r * std::sin(t), r * std::cos(t);
        }
        Eigen::MatrixXd g(kOrder, kOrder);
        for (int i = 0; i < kOrder * kOrder; ++i) g.data()[i] = normal(random);
        // An orthogonal change of basis keeps those eigenvalues but fills the whole matrix, so
        // neither side can profit from the block structure.
        const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(g).householderQ();
        a = q * blocks * q.transpose();
        b = Eigen::VectorXd::NullaryExpr(kOrder, [&] { return normal(random); });
        c = Eigen::VectorXd::NullaryExpr(kOrder, [&] { return normal(random); });
        // Elements go in row by row after the two dimensions, so a(1, 0) lands at index 2 + 150 =
        // 152. Eigen stores by columns by default, so its memory cannot simply be copied.
        av = {kOrder, kOrder};
        for (int r = 0; r < kOrder; ++r)
            for (int col = 0; col < kOrder; ++col) av.push_back(a(r, col));
        bv = {kOrder, 1};
        cv = {1, kOrder};
        for (int i = 0; i < kOrder; ++i) {
            bv.push_back(b[i]);
            cv.push_back(c[i]);
        }
        // The direct term is zero, which is why DenseOnce can leave it out.
        dv = {1, 1, 0};
        freq = {1, kPoints};
        for (int k = 0; k < kPoints; ++k) freq.push_back(10.0 * std::pow(2800.0, k / (kPoints - 1.0)));
    }
};

const Model& TheModel() {
    static const Model m;
    return m;
}

// Looks the entry up once and keeps it. The library is never closed, so the pointer stays valid.
// If loading throws, the static stays unset and the next call tries again.
SsDbode* Entry() {
    static SsDbode* f = [] {
        void* handle = dlopen(TWR_BENCH_KINEMATH_FILE, RTLD_NOW | RTLD_LOCAL);
        if (!handle) throw std::runtime_error("the math library does not load");
        return reinterpret_cast<SsDbode*>(dlsym(handle, "ss_dbode"));
    }();
    if (!f) throw std::runtime_error("no ss_dbode");
    return f;
}

// The model and the output buffer are made before the clock starts.
double EntryOnce() {
    const Model& m = TheModel();
    std::vector<double> out(3 * kPoints + 3);
    const auto start = std::chrono::steady_clock::now();
    if (Entry()(out.data(), m.av.data(), m.bv.data(), m.cv.data(), m.dv.data(), kTs, m.freq.data()) != 0)
        throw std::runtime_error("ss_dbode failed");
    benchmark::DoNotOptimize(out.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double DenseOnce() {
    const Model& m = TheModel();
    const Eigen::MatrixXcd a = m.a.cast<std::complex<double>>();
    const Eigen::VectorXcd b = m.b.cast<std::complex<double>>();
    std::vector<std::complex<double>> h(kPoints);
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kPoints; ++k) {
        // The offset of 2 skips the dimensions. The point on the unit circle is exp(i w Ts), with
        // w in rad/s.
        const std::complex<double> z = std::polar(1.0, m.freq[static_cast<std::size_t>(k + 2)] * kTs);
        Eigen::MatrixXcd shifted = -a;
        shifted.diagonal().array() += z;
        // The shift z changes with each frequency, so the matrix zI - A must be factored again
        // every time.
        const Eigen::VectorXcd x = shifted.partialPivLu().solve(b);
        // Eigen's dot conjugates its left operand, which changes nothing here because c is real.
        h[static_cast<std::size_t>(k)] = m.c.cast<std::complex<double>>().dot(x);
    }
    benchmark::DoNotOptimize(h.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides run in each iteration, so the benchmark's own time is their sum; the counters tell
// them apart.
void BM_SsDbodeOrder150(benchmark::State& state) {
    double entry = 0, dense = 0;
    for (auto _ : state) {
        entry += EntryOnce();
        dense += DenseOnce();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["entry_ms"] = entry / n * 1000.0;
    state.counters["dense_lu_ms"] = dense / n * 1000.0;
    state.counters["entry_over_dense"] = entry / dense;
}
BENCHMARK(BM_SsDbodeOrder150)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
