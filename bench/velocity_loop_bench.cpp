// The velocity-loop window's computation: one whole computation of the open and of the closed
// loop on 500 points with both notches and the low-pass switched on, through the program's path
// (entry checks, array set-up, the typed binding, the margins formatted), against the same math
// library calls made directly on arrays prepared beforehand, in the same run, in processor time.
// Goal: at most 1.5 times the reference.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <ctime>
#include <string>

#include "analyzer/velocity_loop.h"
#include "app/kinemath_binding.h"
#include "app/shared_tables.h"
#include "tuning/analyzer_result.h"

using namespace twr;

namespace {

// Processor time of the calling thread alone, in seconds; time spent waiting or in other threads
// does not count. 2 s and 500,000,000 ns give 2.5.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kPoints = 500;
constexpr double kPi = 3.14159265358979323846;

// A two-mass machine's exact response as the analyzer result, and the tuning rows read.
void Prepare() {
    // With these inertias mu is 4e-8 / 5e-4 = 8e-5; wr is the resonance at 1500 Hz in radians per
    // second.
    const double jm = 1e-4, jl = 4 * jm, wr = 2 * kPi * 1500, mu = jm * jl / (jm + jl);
    tuning::AnalyzerPointCount = kPoints;
    tuning::AnalyzerMotorInertia = 1;
    tuning::AnalyzerInertia = jm + jl;
    // Each array has 503 elements: element 0 holds 1, element 1 the point count, and the points
    // fill 2 to 501. The commas make the fill and both header writes one loop body.
    for (auto* v : {&tuning::AnalyzerGain, &tuning::AnalyzerPhase, &tuning::AnalyzerFreq})
        v->assign(kPoints + 3, 0.0), (*v)[0] = 1, (*v)[1] = kPoints;
    for (int i = 0; i < kPoints; ++i) {
        // Logarithmic spacing from 1 Hz at i = 0 to 4500 Hz at i = 499.
        const double hz = std::pow(10.0, std::log10(4500.0) * i / (kPoints - 1));
        const std::complex<double> s(0, 2 * kPi * hz);
        // Dividing k by mu gives wr squared, which puts the resonance at wr; c / mu = 0.04 wr
        // amounts to a damping ratio of 0.02. The numerator dips near 1500 x sqrt(0.2), about 671
        // Hz.
        const double k = wr * wr * mu, c = 0.04 * wr * mu;
        const auto g = (jl * s * s + c * s + k) / (s * (jm * jl * s * s + (jm + jl) * (c * s + k)));
        const auto at = static_cast<std::size_t>(i + 2);
        // The units differ per array: gain in decibels, phase in degrees, frequency in radians per
        // second.
        tuning::AnalyzerGain[at] = 20 * std::log10(std::abs(g));
        tuning::AnalyzerPhase[at] = std::arg(g) * 180 / kPi;
        tuning::AnalyzerFreq[at] = 2 * kPi * hz;
    }
    // 29 rows make the highest index used below, 25, valid. Only four rows receive limits, as
    // text, in columns 2 and 3.
    app::TuningParamTable.assign(29, app::ParamListRow{});
    for (auto [row, min, max] : {std::tuple{6, "20", "65535"}, std::tuple{7, "0.1", "1000.0"},
                                 std::tuple{8, "0.0", "300.0"}, std::tuple{25, "1", "32"}}) {
        app::TuningParamTable[static_cast<std::size_t>(row)][2] = min;
        app::TuningParamTable[static_cast<std::size_t>(row)][3] = max;
    }
}

// Takes the window's place with entries held in memory. Every switch reads as ticked, so no filter
// is left out, and margins and redraws are discarded, so no display work enters the measured time.
struct View : analyzer::VloopView {
    std::array<std::string, 4> text{"", "2500", "20.0", "4.0"};
    int page = 0;
    std::string EntryText(int e) const override { return text[static_cast<std::size_t>(e)]; }
    void SetEntryText(int e, const std::string& t) override { text[static_cast<std::size_t>(e)] = t; }
    void SelectEntry(int) override {}
    bool SwitchTicked(int) const override { return true; }
    int Page() const override { return page; }
    void SetMargin(int, const std::string&, bool) override {}
    void Redraw() override {}
};

// Both paths take their filters from here; a change made in only one of them would make the ratio
// compare different work.
analyzer::VloopFilters Filters() {
    analyzer::VloopFilters f;
    f.fil1_freq = 1500;
    f.fil1_a1 = 2;
    f.fil2_freq = 700;
    f.fil2_a1 = 1;
    f.fil2_a2 = 1;
    return f;
}

// The program's path: open loop, then closed loop.
double ProgramOnce() {
    View v;
    const analyzer::VloopFilters f = Filters();
    const double start = CpuSeconds();
    for (int page : {0, 1}) {
        v.page = page;
        // Any other outcome ends the process, since a computation that stopped early would pass
        // for a fast one.
        if (analyzer::ComputeVelocityLoop(v, f) != analyzer::VloopOutcome::Drawn) std::abort();
    }
    benchmark::DoNotOptimize(tuning::VloopRespGain.data());
    return CpuSeconds() - start;
}

// The reference: the same calls on arrays prepared beforehand.
double ReferenceOnce() {
    namespace km = kinemath;
    // The same 503-element layout as the analyzer arrays.
    const std::size_t vec = kPoints + 3;
    std::vector<double> vg(vec), vp(vec), vf(vec), fg(vec), fp(vec), ff(vec), og(vec), op(vec), of(vec), g(vec), p(vec),
        fr(vec), bode(3 * kPoints + 3), num(16), den(16), fn(16), fd(16), p1(16), p2(16), gm(4), pm(4);
    const analyzer::VloopFilters f = Filters();
    // The clock is read after the vectors above are allocated, so their set-up stays out of the
    // reference time.
    const double T = analyzer::kVloopSamplePeriod, start = CpuSeconds();
    for (int page : {0, 1}) {
        km::voloop(vg, vp, vf, tuning::AnalyzerGain, tuning::AnalyzerPhase, tuning::AnalyzerFreq, 2500, 20, 1e-4, T);
        // In the layout of a 1, a count and then the data, both hold the single coefficient 1, so
        // the filter product starts as a gain of 1.
        num[0] = num[1] = num[2] = den[0] = den[1] = den[2] = 1;
        // Multiplies the filter just written to fn and fd into the running product. It must run
        // after each filter call, because the next one overwrites fn and fd; p1 and p2 keep the
        // convolution's output apart from its input.
        auto chain = [&] {
            km::conv(p1, num, fn);
            km::conv(p2, den, fd);
            km::copy(num, p1);
            km::copy(den, p2);
        };
        km::filNH(fn, fd, f.fil1_freq, f.fil1_a1, f.fil1_a2, T);
        chain();
        km::filNH(fn, fd, f.fil2_freq, f.fil2_a1, f.fil2_a2, T);
        chain();
        km::filLPF(fn, fd, 5000, 2500, 4, T, 0);
        chain();
        // Evaluated at the loop's own frequencies in vf, so that the two responses can be combined
        // point by point.
        km::dbode2(bode, num, den, vf, T);
        km::divide_freq(bode, fg, fp, ff);
        km::FreqRespSerialSynthesis(g, p, fr, vg, vp, vf, fg, fp, ff);
        km::margin2(gm, pm, g, p, fr);
        if (page == 1) {
            // The open-loop response is set aside first, because the feedback synthesis below
            // writes its result into g, p and fr.
            km::copy(og, g);
            km::copy(op, p);
            km::copy(of, fr);
            // After the two header elements come the coefficients 0, 1 over 1, 0, which is 1/z, a
            // delay of one sample.
            const double dn[] = {1, 2, 0, 1}, dd[] = {1, 2, 1, 0};
            km::dbode2(bode, dn, dd, vf, T);
            km::divide_freq(bode, fg, fp, ff);
            km::FreqRespFBSynthesis(g, p, fr, og, op, of, fg, fp, ff, -1);
        }
    }
    benchmark::DoNotOptimize(g.data());
    return CpuSeconds() - start;
}

// The returned time is ignored here: the library times the whole call, including the set-up that
// ProgramOnce keeps outside its own clock.
void BM_VelocityLoopComputation(benchmark::State& state) {
    for (auto _ : state) ProgramOnce();
}
BENCHMARK(BM_VelocityLoopComputation)->Unit(benchmark::kMillisecond);

// Timed by the library as well, so this figure includes allocating the vectors, unlike the one
// main prints.
void BM_LibraryCallsOnPreparedArrays(benchmark::State& state) {
    for (auto _ : state) ReferenceOnce();
}
BENCHMARK(BM_LibraryCallsOnPreparedArrays)->Unit(benchmark::kMillisecond);

}  // namespace

// Both, best of many alternating runs, and the ratio.
int main(int argc, char** argv) {
    // Comes first because both paths read the global analyzer arrays it fills.
    Prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Starts above any real run, so the first pass replaces both. The minimum discards runs slowed
    // by other activity, and alternating lets a slow spell touch both sides.
    double program = 1e9, reference = 1e9;
    for (int i = 0; i < 50; ++i) {
        program = std::min(program, ProgramOnce());
        reference = std::min(reference, ReferenceOnce());
    }
    std::printf(
        "velocity loop, open and closed, 500 points, two notches and the low-pass: %.3f ms; the library calls "
        "on prepared arrays: %.3f ms; program / reference = %.3f (goal at most 1.5)\n",
        program * 1000, reference * 1000, program / reference);
    return 0;
}
