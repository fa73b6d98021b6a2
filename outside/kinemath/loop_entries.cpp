// The loop-response and feedback-tuning entries: KC_PVloopFR and KC_FBGainTune_1 (README.md). Each
// views its arrays, computes with loop_tuning.h, writes its outputs only on success, and answers a
// status.
#include <algorithm>
#include <cmath>
#include <vector>

#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/loop_tuning.h"

// Default visibility keeps the entries findable by name through dlsym even when the library is
// built with hidden symbols.
#define KINEMATH_EXPORT __attribute__((visibility("default")))

namespace {

using namespace kinemath;

// Runs an entry's body and turns anything it throws, such as a failed allocation of the result
// vectors, into a status, since no exception may leave a C entry.
template <class F>
std::int32_t LoopEntriesGuarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return KINEMATH_INTERNAL;
    }
}

// The machines of `positions` positions: the 1 x n frequency vector (never descending, above 0) and the
// gain and phase blocks [1, n, positions, ...], their values finite.
std::int32_t ViewMachines(std::int32_t positions, const double* freq, const double* gain, const double* phase,
                          LoopMachines& m) {
    if (positions < 1 || positions > kLoopMaxPositions) return KINEMATH_OUT_OF_RANGE;
    MatrixView f;
    if (const auto s = ViewMatrix(freq, kBodeMaxPoints, f)) return s;
    if (f.rows != 1) return KINEMATH_BAD_ARRAY;
    for (auto [a, v] : {std::pair{gain, &m.gain}, std::pair{phase, &m.phase}})
        if (const auto s = ViewBlocks(a, kBodeMaxPoints * kLoopMaxPositions, *v)) return s;
    // The shapes must agree before the finiteness check, which reads n * positions values from
    // each block: a smaller block would be read past its end.
    for (const BlockView* v : {&m.gain, &m.phase})
        if (v->points != f.cols || v->positions != positions) return KINEMATH_SHAPE_MISMATCH;
    const long n = f.cols;
    if (CheckFinite(f.values, n) || CheckFinite(m.gain.values, n * positions) ||
        CheckFinite(m.phase.values, n * positions))
        return KINEMATH_OUT_OF_RANGE;
    // Equal neighbours pass: 10, 10, 20 is accepted and 10, 9 is not. The order matters later,
    // because PositionLoopPoints returns a count that the callers use as the length of a leading
    // run.
    for (long i = 0; i < n; ++i)
        if (!(f.values[i] > 0) || (i > 0 && !(f.values[i] >= f.values[i - 1]))) return KINEMATH_OUT_OF_RANGE;
    // The frequencies are viewed, not copied, so the caller's array has to outlive m.
    m.freq = {f.values, static_cast<std::size_t>(n)};
    return KINEMATH_OK;
}

// The tuning vector: a 15 x 1 matrix.
std::int32_t ViewTuning(const double* tuning, TuningValues& t) {
    MatrixView v;
    if (const auto s = ViewMatrix(tuning, servo::kTuningItems, v)) return s;
    if (v.rows != servo::kTuningItems || v.cols != 1) return KINEMATH_BAD_ARRAY;
    // The values are copied, so KC_FBGainTune_1 can later write its result into the same array it
    // read them from.
    std::copy_n(v.values, servo::kTuningItems, t.begin());
    return KINEMATH_OK;
}

// Writes the three header cells of a block. Values start at index 3, one position after the other:
// point i of position k lies at 3 + k * points + i.
void WriteBlockHeader(double* out, long points, long positions) {
    out[0] = 1.0;
    out[1] = static_cast<double>(points);
    out[2] = static_cast<double>(positions);
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t KC_PVloopFR(double* gm, double* pm, double* pmFreq, double* gmFreq,
                                                    double* freq12, double* gain1, double* phase1, double* gain2,
                                                    double* phase2, double* freq34, double* gain3, double* phase3,
                                                    double* gain4, double* phase4, std::int32_t positions, double jm,
                                                    double tv, double tp, const double* freq, const double* gain,
                                                    const double* phase, const double* tuning) {
    return LoopEntriesGuarded([&] {
        for (const double* out :
             {gm, pm, pmFreq, gmFreq, freq12, gain1, phase1, gain2, phase2, freq34, gain3, phase3, gain4, phase4})
            if (!out) return KINEMATH_BAD_ARRAY;
        LoopMachines m;
        if (const auto s = ViewMachines(positions, freq, gain, phase, m)) return s;
        TuningValues t{};
        if (const auto s = ViewTuning(tuning, t)) return s;
        LoopSettings settings;
        if (const auto s = ResolveLoopSettings(t, jm, tv, tp, settings)) return s;
        // The position loop is evaluated only up to pi / tp, so its blocks can be shorter than the
        // velocity loop's. With no frequency that low there is nothing to evaluate, and the call
        // is refused.
        const long n3 = PositionLoopPoints(m.freq, tp);
        if (n3 < 1) return KINEMATH_OUT_OF_RANGE;
        // Every position is evaluated before the first output is written; an allocation failing
        // halfway therefore leaves the caller's arrays as they were.
        std::vector<PositionLoops> loops(static_cast<std::size_t>(positions));
        for (long k = 0; k < positions; ++k) EvaluateLoops(settings, m, k, n3, loops[static_cast<std::size_t>(k)]);

        const long n = static_cast<long>(m.freq.size());
        // The margin blocks hold two points per position, the velocity loop's and then the
        // position loop's: position 1 has them at indices 5 and 6.
        for (double* out : {gm, pm, pmFreq, gmFreq}) WriteBlockHeader(out, 2, positions);
        for (double* out : {gain1, phase1, gain2, phase2}) WriteBlockHeader(out, n, positions);
        for (double* out : {gain3, phase3, gain4, phase4}) WriteBlockHeader(out, n3, positions);
        WriteVector(freq12, m.freq);
        // The first n3 frequencies are the ones within the position loop's range, because the
        // vector never descends.
        WriteVector(freq34, m.freq.first(static_cast<std::size_t>(n3)));
        for (long k = 0; k < positions; ++k) {
            const PositionLoops& l = loops[static_cast<std::size_t>(k)];
            gm[3 + 2 * k] = l.velocityGain.margin;
            gm[4 + 2 * k] = l.positionGain.margin;
            pm[3 + 2 * k] = l.velocityPhase.margin;
            pm[4 + 2 * k] = l.positionPhase.margin;
            pmFreq[3 + 2 * k] = l.velocityPhase.freq;
            pmFreq[4 + 2 * k] = l.positionPhase.freq;
            gmFreq[3 + 2 * k] = l.velocityGain.freq;
            gmFreq[4 + 2 * k] = l.positionGain.freq;
            // Copies one position's curve behind those of the earlier positions: with 40 points,
            // position 2 starts at 3 + 2 * 40 = 83. The vector must hold exactly the points its
            // header states.
            const auto block = [&](double* out, long points, const std::vector<double>& values) {
                std::copy(values.begin(), values.end(), out + 3 + k * points);
            };
            block(gain1, n, l.velocityOpen.gainDb);
            block(phase1, n, l.velocityOpen.phaseDeg);
            block(gain2, n, l.velocityClosed.gainDb);
            block(phase2, n, l.velocityClosed.phaseDeg);
            block(gain3, n3, l.positionOpen.gainDb);
            block(phase3, n3, l.positionOpen.phaseDeg);
            block(gain4, n3, l.positionClosed.gainDb);
            block(phase4, n3, l.positionClosed.phaseDeg);
        }
        return KINEMATH_OK;
    });
}

// Reads the tuning vector, lets TuneFeedback search for filters and gains, and writes the result
// over the same vector. The tuning, diagnosis and spare arrays change only when a level met the
// targets.
extern "C" KINEMATH_EXPORT std::int32_t KC_FBGainTune_1(double* tuning, std::int32_t positions, std::int32_t mode,
                                                        double targetGainMargin, double targetPhaseMargin, double jm,
                                                        const double* inertias, std::int32_t reserved,
                                                        const double* freq, const double* gain, const double* phase,
                                                        double* diagnosis, double* spare) {
    return LoopEntriesGuarded([&] {
        if (!tuning || !diagnosis || !spare) return KINEMATH_BAD_ARRAY;
        // Only 0 is accepted for both, so a caller asking for anything else gets a status and not
        // a silently ignored option.
        if (mode != 0 || reserved != 0) return KINEMATH_OUT_OF_RANGE;
        LoopMachines m;
        if (const auto s = ViewMachines(positions, freq, gain, phase, m)) return s;
        BlockView j;
        if (const auto s = ViewBlocks(inertias, kLoopMaxPositions, j)) return s;
        // The inertias are a block of one point per position, in the same order as the gain and
        // phase blocks; TuneFeedback indexes them by position without a check of its own.
        if (j.points != 1 || j.positions != positions) return KINEMATH_SHAPE_MISMATCH;
        TuningValues t{};
        if (const auto s = ViewTuning(tuning, t)) return s;
        TuningResult r;
        if (const auto s = TuneFeedback(t, m, {j.values, static_cast<std::size_t>(positions)}, jm,
                                        {targetGainMargin, targetPhaseMargin}, r))
            return s;
        // The first two cells are the matrix header and stay as they are, since the shape does not
        // change.
        std::copy(r.tuned.begin(), r.tuned.end(), tuning + 2);
        WriteVector(diagnosis, r.diagnosis);
        // The spare output gets as many zeros as the diagnosis has items, so the caller never
        // reads stale values from it.
        WriteVector(spare, std::vector<double>(r.diagnosis.size(), 0.0));
        return KINEMATH_OK;
    });
}
