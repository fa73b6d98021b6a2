// The feedback tuning `KC_FBGainTune_1` on nine evaluation positions (two-mass machines with a
// resonance near 600 Hz, notch 1 automatic, the rule's low-pass) against one loop-response call
// `KC_PVloopFR` on the same machines, both through the program's binding, in the same run. The
// ratio is the number of loop evaluations the tuning spends: one per response level tried, plus
// the resonance search. Goal: at most the levels tried plus the filter searches (40).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "app/kinemath_binding.h"

namespace {

namespace km = twr::kinemath;
using Clock = std::chrono::steady_clock;
constexpr double kPi = std::numbers::pi;
constexpr int kPoints = 500;
constexpr int kPositions = 9;
constexpr double kJm = 1e-4;

// The machines' responses in the library's array layout, built once and then only read.
struct Data {
    std::vector<double> freq, gain, phase, inertias;
    Data() {
        std::vector<double> w;
        // Angular frequencies spaced evenly on a logarithmic scale, from 0.1 Hz at k = 0 to 0.1 *
        // 45000 = 4500 Hz at k = 499.
        for (int k = 0; k < kPoints; ++k) w.push_back(2 * kPi * 0.1 * std::pow(45000.0, k / (kPoints - 1.0)));
        freq = km::Vector(w);
        gain = km::BlockArray(kPoints, kPositions);
        phase = km::BlockArray(kPoints, kPositions);
        inertias = km::BlockArray(1, kPositions);
        for (int p = 0; p < kPositions; ++p) {
            // From the first position to the last, the inertia goes from 2.6 to 3.4 times kJm, the
            // antiresonance from 470 to 510 Hz and the resonance from 590 to 630 Hz.
            const double j = (2.6 + 0.1 * p) * kJm, wa = 2 * kPi * (470 + 5 * p), wr = 2 * kPi * (590 + 5 * p);
            inertias[3 + static_cast<std::size_t>(p)] = j;
            double last = 0;
            for (int k = 0; k < kPoints; ++k) {
                const std::complex<double> s(0, w[static_cast<std::size_t>(k)]);
                // A 0.3 ms delay times a two-mass response. The damping term 0.1 * w means a
                // damping ratio of 0.05, and the factor wr^2 / wa^2 brings the low-frequency end
                // back to 1 / (j s).
                const std::complex<double> g = std::exp(-s * 0.3e-3) * (s * s + 0.1 * wa * s + wa * wa) /
                                               (j * s * (s * s + 0.1 * wr * s + wr * wr)) * (wr * wr / (wa * wa));
                double ph = std::arg(g) * 180 / kPi;
                // std::arg jumps by 360 degrees at the half circle, and this undoes it. With last
                // = -170 and ph = 175, the rounded quotient is -1 and ph becomes -185.
                if (k > 0) ph += 360.0 * std::round((last - ph) / 360.0);
                last = ph;
                // Three leading slots, then one block of 500 points per position: the first point
                // of position 1 is at 503.
                const std::size_t at = 3 + static_cast<std::size_t>(p * kPoints + k);
                gain[at] = 20 * std::log10(std::abs(g));
                phase[at] = ph;
            }
        }
    }
};

// Two dimensions, 15 and 1, then the 15 values.
std::vector<double> TuningInput() { return {15, 1, 0x0001, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0000}; }

void TuningAgainstOneLoopResponse(benchmark::State& state) {
    static const Data d;
    double tuneSeconds = 0, loopSeconds = 0, level = 0;
    const std::size_t margins = km::BlockArraySize(2, kPositions), blocks = km::BlockArraySize(kPoints, kPositions);
    std::vector<double> gm(margins), pm(margins), pf(margins), gf(margins), f12(kPoints + 2), f34(kPoints + 2);
    std::vector<std::vector<double>> curves(8, std::vector<double>(blocks));
    for (auto _ : state) {
        // Made anew in each iteration and before t0, so no run starts from an earlier run's
        // contents and the allocation is not timed.
        std::vector<double> tuning = TuningInput(), diagnosis(km::kTuningOutputSize), spare(km::kTuningOutputSize);
        const auto t0 = Clock::now();
        const auto tuned = km::KC_FBGainTune_1(tuning, kPositions, 0, 12.0, 45.0, kJm, d.inertias, 0, d.freq, d.gain,
                                               d.phase, diagnosis, spare);
        const auto t1 = Clock::now();
        // Takes the tuning vector as the tuning call left it, so the two calls must stay in this
        // order.
        const auto loops = km::KC_PVloopFR(gm, pm, pf, gf, f12, curves[0], curves[1], curves[2], curves[3], f34,
                                           curves[4], curves[5], curves[6], curves[7], kPositions, kJm, 5.555555555e-05,
                                           0.00022222222222, d.freq, d.gain, d.phase, tuning);
        const auto t2 = Clock::now();
        // A refused call may return early and look fast, so both results are checked before their
        // times are added.
        if (tuned != KINEMATH_OK || loops != KINEMATH_OK) {
            state.SkipWithError("an entry refused the machines");
            return;
        }
        benchmark::DoNotOptimize(curves[7].data());
        tuneSeconds += std::chrono::duration<double>(t1 - t0).count();
        loopSeconds += std::chrono::duration<double>(t2 - t1).count();
        // Only the last iteration's value is kept; the input is the same each time.
        level = diagnosis[7];
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["tune_ms"] = tuneSeconds / n * 1000.0;
    state.counters["loop_response_ms"] = loopSeconds / n * 1000.0;
    state.counters["tune_over_loop_response"] = loopSeconds > 0 ? tuneSeconds / loopSeconds : 0.0;
    // The level counts down: 32 stands for one level tried, 20 for 13.
    state.counters["levels_tried"] = 33 - level;
}
BENCHMARK(TuningAgainstOneLoopResponse)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
