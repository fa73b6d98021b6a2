// The spectrum entry `fft_win_offset` through the program's binding (detrend, window, transform,
// scaling and the 2N + 3 result, every copy included) against a bare FFTW plan of the same length
// executed on prepared input, in the same run. The entry's first call of a length, which makes
// its plan, is timed on its own before the bare plan is made (FFTW's wisdom would otherwise
// shorten it).
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <chrono>
#include <cmath>
#include <map>
#include <vector>

#include "app/kinemath_binding.h"

namespace {

using Clock = std::chrono::steady_clock;

void EntryAgainstBarePlan(benchmark::State& state) {
    const long n = state.range(0);
    std::vector<double> samples(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i)
        samples[static_cast<std::size_t>(i)] = 2.0 + 3.0 * std::sin(0.37 * i) + 0.5 * std::cos(0.011 * i * i);
    const std::vector<double> input = twr::kinemath::Vector(samples);
    std::vector<double> result(twr::kinemath::MatrixSize(2, n) + 1);

    // The first call of this length plans; later runs of the benchmark find the plan made.
    static std::map<long, double> firstCallMs;
    if (!firstCallMs.count(n)) {
        const auto t0 = Clock::now();
        const auto status = twr::kinemath::fft_win_offset(result, input, 0, 0, 12, 0.001);
        firstCallMs[n] = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (status != KINEMATH_OK) {
            state.SkipWithError("the entry refused the input");
            return;
        }
    }

    double* in = fftw_alloc_real(static_cast<std::size_t>(n));
    fftw_complex* out = fftw_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    const fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_MEASURE);
    for (long i = 0; i < n; ++i) in[i] = samples[static_cast<std::size_t>(i)];

    const int rounds = n <= 4096 ? 64 : 8;
    double entrySeconds = 0, bareSeconds = 0;
    bool ok = true;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            fftw_execute(plan);
            benchmark::DoNotOptimize(out);
        }
        const auto t1 = Clock::now();
        for (int r = 0; r < rounds; ++r) {
            ok &= twr::kinemath::fft_win_offset(result, input, 0, 0, 12, 0.001) == KINEMATH_OK;
            benchmark::DoNotOptimize(result.data());
        }
        const auto t2 = Clock::now();
        bareSeconds += std::chrono::duration<double>(t1 - t0).count();
        entrySeconds += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t2 - t1).count() / rounds);
    }
    fftw_destroy_plan(plan);
    fftw_free(in);
    fftw_free(out);
    if (!ok) state.SkipWithError("a call failed");
    const double calls = static_cast<double>(state.iterations()) * rounds;
    state.counters["entry_us"] = entrySeconds / calls * 1e6;
    state.counters["bare_us"] = bareSeconds / calls * 1e6;
    state.counters["entry_over_bare"] = bareSeconds > 0 ? entrySeconds / bareSeconds : 0.0;
    state.counters["first_call_ms"] = firstCallMs[n];
}
BENCHMARK(EntryAgainstBarePlan)
    ->Arg(1024)
    ->Arg(4096)
    ->Arg(32768)
    ->Arg(65536)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
