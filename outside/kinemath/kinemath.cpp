// The library's C entries: each views its arrays through array_views.h, computes with the
// numerics of twr_kinemath_core, writes its outputs only on success, and answers a status.
#include "outside/kinemath/kinemath.h"

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "kinemath/servo_rules.h"
#include "outside/kinemath/frequency_response.h"
#include "outside/kinemath/machine_analyzer.h"
#include "outside/kinemath/machine_simulation.h"
#include "outside/kinemath/matrix_ops.h"
#include "outside/kinemath/numerics.h"
#include "outside/kinemath/offline_simulation.h"
#include "outside/kinemath/transfer_function.h"
#include "outside/kinemath/windowed_fft.h"

// Turns plain C calls on double arrays into calls on the C++ numerics, and turns their results
// back into arrays and a status code. A call passes through Guarded, then null, size and range
// checks, then the computation into local objects, and last the copy to the caller's buffers.
// Helper statuses are tested as booleans, so zero means carry on and a non-zero value ends the
// call at once. Entries that differ in one step share a template or helper that takes that step or
// a flag as an argument. Nothing here is kept between calls. The macro gives the entries default
// visibility, so they stay exported even when a build hides symbols by default.
#define KINEMATH_EXPORT __attribute__((visibility("default")))

namespace {

// Runs an entry's body; any exception (memory, an unexpected error) answers 7.
template <class F>
std::int32_t Guarded(F&& body) noexcept {
    // An exception must not unwind into a C caller, and because this function is noexcept an
    // escaping one would end the process. The handler catches C++ exceptions only; reading past
    // the end of a caller's array is not turned into a status. The bodies passed in have no
    // declared return type, so all return statements in one body must deduce the same type.
    try {
        return body();
    } catch (...) {
        return KINEMATH_INTERNAL;
    }
}

}  // namespace

// Writes an n by 2 matrix, one row per eigenvalue, with the real part before the imaginary part.
// The buffer must hold 2 + 2n doubles: for n = 3 that is 8, and the second eigenvalue (i = 1)
// lands in out[4] and out[5].
extern "C" KINEMATH_EXPORT std::int32_t eig(double* out, const double* a) {
    return Guarded([&] {
        if (!out) return KINEMATH_BAD_ARRAY;
        kinemath::MatrixView m;
        if (const auto s = kinemath::ViewMatrix(a, kinemath::kEigMaxOrder * kinemath::kEigMaxOrder, m)) return s;
        // The limit passed to ViewMatrix is a product of two sides, so each side is also held to
        // the maximum order here. This test comes before the square test, so a single overlong row
        // answers KINEMATH_BAD_ARRAY and not KINEMATH_SHAPE_MISMATCH.
        if (m.rows > kinemath::kEigMaxOrder || m.cols > kinemath::kEigMaxOrder) return KINEMATH_BAD_ARRAY;
        if (m.rows != m.cols) return KINEMATH_SHAPE_MISMATCH;
        if (const auto s = kinemath::CheckFinite(m.values, m.Count())) return s;
        const auto values = kinemath::SortedEigenvalues(m);
        // The eigenvalue result can be empty, and it must be tested before values is dereferenced
        // below. Nothing has been written to out at this point.
        if (!values) return KINEMATH_NUMERICAL_FAILURE;
        out[0] = static_cast<double>(m.rows);
        out[1] = 2;
        for (std::size_t i = 0; i < values->size(); ++i) {
            out[2 + 2 * i] = (*values)[i].real();
            out[3 + 2 * i] = (*values)[i].imag();
        }
        return KINEMATH_OK;
    });
}

extern "C" KINEMATH_EXPORT std::int32_t CursorData(const double* samples, std::int32_t first, std::int32_t last,
                                                   std::int32_t upperBound, double* max, double* min, double* rms) {
    return Guarded([&] {
        if (!samples || !max || !min || !rms) return KINEMATH_BAD_ARRAY;
        kinemath::CursorStatistics s;
        // The statistics go into a local first, so a rejected range leaves the three outputs as
        // they were. The indices first, last and upperBound are passed on without a check here.
        if (const auto status = kinemath::CursorStatisticsOf(samples, first, last, upperBound, s)) return status;
        *max = s.max;
        *min = s.min;
        *rms = s.rms;
        return KINEMATH_OK;
    });
}

extern "C" KINEMATH_EXPORT std::int32_t divide_freq(const double* bode, double* gain, double* phase, double* freq) {
    return Guarded([&] { return kinemath::DivideCombined(bode, gain, phase, freq); });
}

extern "C" KINEMATH_EXPORT std::int32_t ss_dbode(double* bode, const double* A, const double* B, const double* C,
                                                 const double* D, double ts, const double* freq) {
    return Guarded([&] {
        using namespace kinemath;
        if (!bode) return KINEMATH_BAD_ARRAY;
        MatrixView a, b, c, d, f;
        // A may hold up to the square of the maximum order, while B, C and D below are limited to
        // the order itself, because they are a column, a row and a single value.
        if (const auto s = ViewMatrix(A, kStateSpaceMaxOrder * kStateSpaceMaxOrder, a)) return s;
        if (a.rows > kStateSpaceMaxOrder || a.cols > kStateSpaceMaxOrder) return KINEMATH_BAD_ARRAY;
        for (auto [m, v] : {std::pair{B, &b}, std::pair{C, &c}, std::pair{D, &d}})
            if (const auto s = ViewMatrix(m, kStateSpaceMaxOrder, *v)) return s;
        if (const auto s = ViewFrequencies(freq, f)) return s;
        const long n = a.rows;
        // Only single-input, single-output systems pass. With n = 3, A must be 3 by 3, B 3 by 1, C
        // 1 by 3, and D must hold exactly one element. The test on D is also what allows
        // d.values[0] to be read further down.
        if (a.cols != n || b.rows != n || b.cols != 1 || c.rows != 1 || c.cols != n || d.Count() != 1)
            return KINEMATH_SHAPE_MISMATCH;
        if (!(std::isfinite(ts) && ts > 0)) return KINEMATH_OUT_OF_RANGE;
        // This runs after the shape test and covers the four system matrices. The frequencies are
        // not in the list; they went through ViewFrequencies above.
        for (const MatrixView* m : {&a, &b, &c, &d})
            if (const auto s = CheckFinite(m->values, m->Count())) return s;
        // StateSpaceResponse fills h with complex values, and ResponseOf then combines them with
        // the same frequencies for output. Both calls take f.cols as the number of frequencies, so
        // the two spans must stay alike.
        std::vector<std::complex<double>> h;
        if (const auto s =
                StateSpaceResponse(a, b, c, d.values[0], ts, {f.values, static_cast<std::size_t>(f.cols)}, h))
            return s;
        WriteCombinedResponse(bode, ResponseOf(h, {f.values, static_cast<std::size_t>(f.cols)}));
        return KINEMATH_OK;
    });
}

namespace {

// The velocity loop's entries: view and check the inputs, compute, write the three vectors.
template <class Compute>
std::int32_t VelocityLoopEntry(double* g, double* p, double* f, const double* gM, const double* pM, const double* fM,
                               double vg2, double vic, double jm, double ts, Compute compute) {
    return Guarded([&] {
        using namespace kinemath;
        if (!g || !p || !f) return KINEMATH_BAD_ARRAY;
        // The aggregate is filled by position: three empty views, then four doubles. Reordering
        // the fields of VelocityLoopInput would still compile here and silently swap the scalars.
        VelocityLoopInput in{{}, {}, {}, vg2, vic, jm, ts};
        for (auto [m, v] : {std::pair{gM, &in.gain}, std::pair{pM, &in.phase}, std::pair{fM, &in.freq}})
            if (const auto s = ViewMatrix(m, kBodeMaxPoints, *v)) return s;
        // The check takes the whole input, so it has to follow the loop that fills the three
        // views.
        if (const auto s = CheckVelocityLoop(in)) return s;
        // The full response is computed before the first output is written. The compute argument
        // is the only thing that differs between voloop and vcloop.
        const FrequencyResponse r = compute(in);
        WriteVector(g, r.gainDb);
        WriteVector(p, r.phaseDeg);
        WriteVector(f, r.freq);
        return KINEMATH_OK;
    });
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t voloop(double* g, double* p, double* f, const double* gM, const double* pM,
                                               const double* fM, double vg2, double vic, double jm, double ts) {
    return VelocityLoopEntry(g, p, f, gM, pM, fM, vg2, vic, jm, ts, kinemath::VelocityOpenLoop);
}

extern "C" KINEMATH_EXPORT std::int32_t vcloop(double* g, double* p, double* f, const double* gM, const double* pM,
                                               const double* fM, double vg2, double vic, double jm, double ts) {
    return VelocityLoopEntry(g, p, f, gM, pM, fM, vg2, vic, jm, ts, kinemath::VelocityClosedLoop);
}

// This entry, like copy and mult below, passes its pointers straight to the matrix helper and
// returns the helper's status unchanged. A check added here would have to agree with the helper's
// own answers.
extern "C" KINEMATH_EXPORT std::int32_t add(double* out, const double* a, const double* b) {
    return Guarded([&] { return kinemath::AddMatrices(out, a, b); });
}

extern "C" KINEMATH_EXPORT std::int32_t copy(double* dst, const double* src) {
    return Guarded([&] { return kinemath::CopyMatrix(dst, src); });
}

extern "C" KINEMATH_EXPORT std::int32_t mult(double* out, const double* a, const double* b) {
    return Guarded([&] { return kinemath::MultiplyMatrices(out, a, b); });
}

// The work pointer must be non-null although it is not passed on; a null one answers
// KINEMATH_BAD_ARRAY before the evaluation starts.
extern "C" KINEMATH_EXPORT std::int32_t gain_search(double* work, double* evalOut, const double* settle,
                                                    const double* v10, const double* v14, const double* overshoot,
                                                    const double* inpBreak, const double* weights7, double inposRad) {
    return Guarded([&] {
        // The work matrix is the caller's and stays untouched (the evaluation needs no scratch).
        if (!work) return KINEMATH_BAD_ARRAY;
        return kinemath::EvaluateGainSearch(evalOut, settle, v10, v14, overshoot, inpBreak, weights7, inposRad);
    });
}

extern "C" KINEMATH_EXPORT std::int32_t atu_gain(double* out, double level, double jTotal, double jMotor) {
    return Guarded([&] { return kinemath::LevelGains(out, level, jTotal, jMotor); });
}

extern "C" KINEMATH_EXPORT std::int32_t conv(double* out, const double* a, const double* b) {
    return Guarded([&] {
        if (!out) return KINEMATH_BAD_ARRAY;
        std::vector<double> x, y;
        if (const auto s = kinemath::ViewPolynomial(a, x)) return s;
        if (const auto s = kinemath::ViewPolynomial(b, y)) return s;
        const std::vector<double> product = kinemath::Convolve(x, y);
        // Two inputs that are each within the limit can give a product beyond it, since lengths m
        // and n give m + n - 1 coefficients. For example, 1, 2 times 1, 3 gives the three
        // coefficients 1, 5, 6. The test comes before the write, so an overlong product leaves out
        // untouched.
        if (static_cast<long>(product.size()) > kinemath::kPolynomialMaxCoefficients) return KINEMATH_OUT_OF_RANGE;
        kinemath::WritePolynomial(out, product);
        return KINEMATH_OK;
    });
}

namespace {

// The finiteness test is needed beside the comparison because positive infinity is greater than
// zero. NaN fails both.
bool PeriodValid(double ts) { return std::isfinite(ts) && ts > 0; }

// A first- or second-order section as its numerator and denominator rows (denominator 1 first).
void WriteSection(double* num, double* den, const kinemath::servo::Biquad& f, int order) {
    // Order 2 writes three coefficients to each array. Any other order takes the second branch and
    // writes two, dropping b2 and a2, so pass 1 only for a section where those play no part.
    if (order == 2) {
        kinemath::WritePolynomial(num, {f.b0, f.b1, f.b2});
        kinemath::WritePolynomial(den, {1.0, f.a1, f.a2});
    } else {
        kinemath::WritePolynomial(num, {f.b0, f.b1});
        kinemath::WritePolynomial(den, {1.0, f.a1});
    }
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t filNH(double* num, double* den, double freqHz, std::int32_t widthCode,
                                              std::int32_t depthCode, double ts) {
    return Guarded([&] {
        namespace servo = kinemath::servo;
        if (!num || !den) return KINEMATH_BAD_ARRAY;
        // The notch must lie strictly below half the sampling rate: with ts = 0.001 the limit is
        // 500 Hz, and 500 itself is refused. PeriodValid stands first so that the division is
        // reached only with a positive, finite period.
        if (!PeriodValid(ts) || !(std::isfinite(freqHz) && freqHz > 0 && freqHz < 1.0 / (2.0 * ts)))
            return KINEMATH_OUT_OF_RANGE;
        // Both codes run from 0 to kNotchCodes - 1; the upper bound itself is refused.
        if (widthCode < 0 || widthCode >= servo::kNotchCodes || depthCode < 0 || depthCode >= servo::kNotchCodes)
            return KINEMATH_OUT_OF_RANGE;
        WriteSection(num, den, servo::NotchFilter(freqHz, widthCode, depthCode, ts), 2);
        return KINEMATH_OK;
    });
}

extern "C" KINEMATH_EXPORT std::int32_t filLPF(double* num, double* den, double w, double vg2, double gd2, double ts,
                                               std::int32_t /*mode*/) {
    return Guarded([&] {
        if (!num || !den) return KINEMATH_BAD_ARRAY;
        // This is the same half-rate limit as in filNH, but in radians per second: with ts =
        // 0.001, w must be below about 3141.6. Passing hertz here would get through the test and
        // give a much lower cut-off.
        if (!PeriodValid(ts) || !(std::isfinite(w) && w > 0 && w < std::numbers::pi / ts)) return KINEMATH_OUT_OF_RANGE;
        // Neither value enters the filter, yet a NaN or infinity in either still makes the call
        // fail.
        if (!std::isfinite(vg2) || !std::isfinite(gd2)) return KINEMATH_OUT_OF_RANGE;
        // Every mode gives the same filter: the caller has already chosen the cut-off.
        WriteSection(num, den, kinemath::servo::LowPassFilter(w, ts), 1);
        return KINEMATH_OK;
    });
}

namespace {

// bode2 and dbode2: the combined response of num / den (ts 0: in s).
std::int32_t TransferEntry(double* out, const double* num, const double* den, const double* freq, double ts) {
    using namespace kinemath;
    // There is no Guarded in this helper, although its vectors can throw on allocation. Call it
    // only from inside a guarded body, as bode2 and dbode2 do.
    if (!out) return KINEMATH_BAD_ARRAY;
    std::vector<double> n, d;
    MatrixView f;
    if (const auto s = ViewPolynomial(num, n)) return s;
    if (const auto s = ViewPolynomial(den, d)) return s;
    if (const auto s = ViewFrequencies(freq, f)) return s;
    FrequencyResponse r;
    if (const auto s = TransferResponse(n, d, ts, f, r)) return s;
    WriteCombinedResponse(out, r);
    return KINEMATH_OK;
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t bode2(double* out, const double* num, const double* den, const double* freq) {
    return Guarded([&] { return TransferEntry(out, num, den, freq, 0.0); });
}

extern "C" KINEMATH_EXPORT std::int32_t dbode2(double* out, const double* num, const double* den, const double* freq,
                                               double ts) {
    return Guarded([&] {
        // Zero has to be refused here because TransferEntry reads a period of 0 as a request for
        // the continuous response. Without this test, dbode2 with ts = 0 would silently answer
        // like bode2. The period is also tested before the arrays, so a bad period wins over a
        // null out.
        if (!PeriodValid(ts)) return KINEMATH_OUT_OF_RANGE;
        return TransferEntry(out, num, den, freq, ts);
    });
}

namespace {

// The connection entries: view both responses, check their frequencies, write the result.
template <class Combine>
std::int32_t ConnectionEntry(double* g, double* p, double* f, const double* g1, const double* p1, const double* f1,
                             const double* g2, const double* p2, const double* f2, Combine combine) {
    using namespace kinemath;
    if (!g || !p || !f) return KINEMATH_BAD_ARRAY;
    ResponseView a, b;
    if (const auto s = ViewResponse(g1, p1, f1, a)) return s;
    if (const auto s = ViewResponse(g2, p2, f2, b)) return s;
    // The two responses are combined as one set of points, so they must share their frequencies.
    // This check has to come before combine, which returns a response and has no status to report
    // a mismatch with.
    if (const auto s = CheckSameFrequencies(a, b)) return s;
    const FrequencyResponse r = combine(a, b);
    WriteVector(g, r.gainDb);
    WriteVector(p, r.phaseDeg);
    WriteVector(f, r.freq);
    return KINEMATH_OK;
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t FreqRespSerialSynthesis(double* g, double* p, double* f, const double* g1,
                                                                const double* p1, const double* f1, const double* g2,
                                                                const double* p2, const double* f2) {
    return Guarded([&] { return ConnectionEntry(g, p, f, g1, p1, f1, g2, p2, f2, kinemath::SeriesResponse); });
}

extern "C" KINEMATH_EXPORT std::int32_t FreqRespFBSynthesis(double* g, double* p, double* f, const double* g1,
                                                            const double* p1, const double* f1, const double* g2,
                                                            const double* p2, const double* f2, std::int32_t sign) {
    return Guarded([&] {
        // Only -1 and 1 are accepted. The lambda below carries the sign along, because
        // ConnectionEntry calls combine with just the two responses.
        if (sign != -1 && sign != 1) return KINEMATH_OUT_OF_RANGE;
        return ConnectionEntry(g, p, f, g1, p1, f1, g2, p2, f2,
                               [&](const auto& a, const auto& b) { return kinemath::FeedbackResponse(a, b, sign); });
    });
}

extern "C" KINEMATH_EXPORT std::int32_t margin2(double* gmPair, double* pmPair, const double* gain, const double* phase,
                                                const double* freq) {
    return Guarded([&] {
        using namespace kinemath;
        if (!gmPair || !pmPair) return KINEMATH_BAD_ARRAY;
        ResponseView loop;
        if (const auto s = ViewResponse(gain, phase, freq, loop)) return s;
        // Zero and negative frequencies are refused, and the negated comparison also catches NaN,
        // for which a plain test for <= 0 would be false.
        for (long i = 0; i < loop.freq.cols; ++i)
            if (!(loop.freq.values[i] > 0)) return KINEMATH_OUT_OF_RANGE;
        Margin gm, pm;
        StabilityMargins(loop, gm, pm);
        // Each pair holds the frequency first and the margin second.
        WriteVector(gmPair, std::vector<double>{gm.freq, gm.margin});
        WriteVector(pmPair, std::vector<double>{pm.freq, pm.margin});
        return KINEMATH_OK;
    });
}

extern "C" KINEMATH_EXPORT std::int32_t fft_win_offset(double* ansdt, const double* input, std::int32_t window,
                                                       std::int32_t detrend, std::int32_t floorExp, double period) {
    return Guarded([&] { return kinemath::AmplitudeSpectrum(ansdt, input, window, detrend, floorExp, period); });
}

namespace {

// A stage's series viewed and checked (CheckStage), with its period from the stage's measurement
// cycle.
std::int32_t ViewStage(const double* torque, const double* speed, int cycleIndex, kinemath::StageSeries& s) {
    using namespace kinemath;
    if (const auto st = ViewMatrix(torque, kStageMaxPoints, s.torque)) return st;
    if (const auto st = ViewMatrix(speed, kStageMaxPoints, s.speed)) return st;
    // The index is not range-checked; callers pass the constants 0, 1 or 2. The period must be set
    // before CheckStage, which receives the whole series.
    s.period = servo::kAnalyzerCycles[cycleIndex] * servo::kSpeedLoopPeriod;
    return CheckStage(s);
}

// Writes a matrix with its header from an Eigen matrix.
template <class M>
void WriteMatrix(double* out, const M& m) {
    // The layout is rows, columns, then the values row by row, so out needs 2 + rows * cols
    // doubles. In a 2 by 3 matrix, element (1, 2) goes to out[2 + 1 * 3 + 2], which is out[7].
    // Elements are copied one at a time because Eigen stores matrices by column unless told
    // otherwise, so a block copy could transpose them.
    out[0] = static_cast<double>(m.rows());
    out[1] = static_cast<double>(m.cols());
    for (long r = 0; r < m.rows(); ++r)
        for (long c = 0; c < m.cols(); ++c) out[2 + r * m.cols() + c] = m(r, c);
}

// The model identification behind VXRD_F2DSS (inertia fitted) and VXRD_F2DSS_1 (inertia given).
std::int32_t IdentifyEntry(double* A, double* B, double* C, double* D, double* je, double* wmax, const double* tm222,
                           const double* wr222, double ts, const double* gain, const double* phase, const double* freq,
                           std::int32_t n, bool inertiaGiven) {
    return Guarded([&] {
        using namespace kinemath;
        // je is required in both modes: it is an input when the inertia is given and an output
        // when it is fitted.
        if (!A || !B || !C || !D || !je || !wmax) return KINEMATH_BAD_ARRAY;
        MatrixView g, p, f;
        for (auto [m, v] : {std::pair{gain, &g}, std::pair{phase, &p}, std::pair{freq, &f}}) {
            if (const auto s = ViewMatrix(m, kBodeMaxPoints, *v)) return s;
            if (v->rows != 1) return KINEMATH_BAD_ARRAY;
        }
        if (n < 1 || n > kBodeMaxPoints) return KINEMATH_OUT_OF_RANGE;
        // The length n is stated by the caller and must match the column count of all three rows.
        // The loops and spans below use n in place of the views' own sizes and depend on this.
        if (g.cols != n || p.cols != n || f.cols != n) return KINEMATH_SHAPE_MISMATCH;
        StageSeries stage1;
        // The torque and speed series are viewed and checked here and in CheckStageResponse, but
        // they are not passed to IdentifyMachineModel. They decide whether the call goes ahead,
        // not what the model contains.
        if (const auto s = ViewStage(tm222, wr222, 0, stage1)) return s;
        if (!(std::isfinite(ts) && ts > 0)) return KINEMATH_OUT_OF_RANGE;
        // A given inertia must be above zero because 0.0 is the value that tells
        // IdentifyMachineModel to fit one.
        if (inertiaGiven && !(std::isfinite(*je) && *je > 0)) return KINEMATH_OUT_OF_RANGE;
        // Whatever non-zero status CheckFinite returns is replaced by KINEMATH_OUT_OF_RANGE here,
        // unlike in ss_dbode, which passes it through.
        if (CheckFinite(g.values, n) || CheckFinite(p.values, n) || CheckFinite(f.values, n))
            return KINEMATH_OUT_OF_RANGE;
        for (long i = 0; i < n; ++i)
            if (!(f.values[i] > 0)) return KINEMATH_OUT_OF_RANGE;
        if (const auto s = CheckStageResponse(stage1, 0)) return s;
        IdentifiedModel model;
        const auto span = [n](const MatrixView& v) {
            return std::span<const double>(v.values, static_cast<std::size_t>(n));
        };
        if (const auto s = IdentifyMachineModel(span(g), span(p), span(f), ts, inertiaGiven ? *je : 0.0, model))
            return s;
        WriteMatrix(A, model.discrete.A);
        WriteMatrix(B, model.discrete.B);
        WriteMatrix(C, model.discrete.C);
        // D is a single number, so its 1 by 1 header is written by hand in the same layout as
        // WriteMatrix. The buffer needs three doubles.
        D[0] = 1;
        D[1] = 1;
        D[2] = model.discrete.D;
        // A given inertia is left as the caller supplied it; only a fitted one is stored.
        if (!inertiaGiven) *je = model.je;
        *wmax = model.wmax;
        return KINEMATH_OK;
    });
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t VXRD_FRS(double* bode, double* wp1, double* wz1, const double* tm711,
                                                 const double* tm177, const double* tm222, const double* wr711,
                                                 const double* wr177, const double* wr222, std::int32_t n) {
    return Guarded([&] {
        using namespace kinemath;
        if (!bode || !wp1 || !wz1) return KINEMATH_BAD_ARRAY;
        // The position in this array matches the cycle index passed to ViewStage: the 222 series
        // is 0, the 177 series 1 and the 711 series 2. The parameters come in the opposite order,
        // so take care when editing these lines.
        StageSeries stages[3];
        if (const auto s = ViewStage(tm222, wr222, 0, stages[0])) return s;
        if (const auto s = ViewStage(tm177, wr177, 1, stages[1])) return s;
        if (const auto s = ViewStage(tm711, wr711, 2, stages[2])) return s;
        if (n < kAnalyzerMinPoints || n > kBodeMaxPoints) return KINEMATH_OUT_OF_RANGE;
        AnalyzerResult result;
        if (const auto s = AnalyzerResponse(stages, n, result)) return s;
        WriteCombinedResponse(bode, result.response);
        *wp1 = result.wp1;
        *wz1 = result.wz1;
        return KINEMATH_OK;
    });
}

// The value in je on entry is ignored and is replaced by the fitted inertia on success.
extern "C" KINEMATH_EXPORT std::int32_t VXRD_F2DSS(double* A, double* B, double* C, double* D, double* je, double* wmax,
                                                   const double* tm222, const double* wr222, double ts,
                                                   const double* gain, const double* phase, const double* freq,
                                                   std::int32_t n) {
    return IdentifyEntry(A, B, C, D, je, wmax, tm222, wr222, ts, gain, phase, freq, n, false);
}

// The caller must set je to a finite, positive inertia before the call; it is read and not
// changed.
extern "C" KINEMATH_EXPORT std::int32_t VXRD_F2DSS_1(double* A, double* B, double* C, double* D, double* je,
                                                     double* wmax, const double* tm222, const double* wr222, double ts,
                                                     const double* gain, const double* phase, const double* freq,
                                                     std::int32_t n) {
    return IdentifyEntry(A, B, C, D, je, wmax, tm222, wr222, ts, gain, phase, freq, n, true);
}

extern "C" KINEMATH_EXPORT std::int32_t rmfc1_kc(double* ch51, double* ch2, double* ch52, const double* pattern,
                                                 double* ch3, double* ch54, double* ch1, double* aux, double* ch4,
                                                 double* ch55, double* ch56, double ts, const double* motor,
                                                 const double* machine, const double* gains, const double* consts,
                                                 double totalTime, double pulsesPerRev, double* info) {
    return Guarded([&] {
        const kinemath::SimulationRecords in{pattern, ts, motor, machine, gains, consts, totalTime, pulsesPerRev};
        // The null model marks a run without a state-space machine model. The outputs are
        // regrouped by channel number with aux last, which differs from the parameter order. They
        // are all double pointers, so a swapped pair would compile and send data to the wrong
        // buffer.
        return kinemath::RunSimulation(in, nullptr, {ch1, ch2, ch3, ch4, ch51, ch52, ch54, ch55, ch56, aux}, info);
    });
}

extern "C" KINEMATH_EXPORT std::int32_t rmfc2_kc(double* ch51, double* ch2, double* ch52, const double* pattern,
                                                 double* ch3, double* ch54, double* ch1, double* aux, double* ch4,
                                                 double* ch55, double* ch56, double ts, const double* motor,
                                                 const double* machine, const double* gains, const double* consts,
                                                 double totalTime, const double* A, const double* B, const double* C,
                                                 const double* D, double pulsesPerRev, double* info) {
    return Guarded([&] {
        const kinemath::SimulationRecords in{pattern, ts, motor, machine, gains, consts, totalTime, pulsesPerRev};
        // The four matrix pointers are bundled unchecked, and the local model is passed by
        // address, so RunSimulation may use it only during the call. Apart from this model the
        // body matches rmfc1_kc, and the two channel lists should be kept in step.
        const kinemath::SimulationModel model{A, B, C, D};
        return kinemath::RunSimulation(in, &model, {ch1, ch2, ch3, ch4, ch51, ch52, ch54, ch55, ch56, aux}, info);
    });
}

extern "C" KINEMATH_EXPORT std::int32_t KC_MSim2_1(const double* params, const double* motor, const double* drive,
                                                   const double* A, const double* B, const double* C, const double* D,
                                                   const double* command, double modelPeriod, double commandStep,
                                                   double friction, std::int32_t capacity, std::int32_t code1,
                                                   std::int32_t code2, std::int32_t code3, double* eval, double* trace1,
                                                   double* trace2, double* trace3, double* trace4, double* outPeriod,
                                                   std::int32_t* simFlag) {
    return Guarded([&] {
        // The fields are matched by position, and the first eight are all pointers to const
        // double, so the compiler cannot notice two that are swapped. The three codes go in as one
        // nested group.
        const kinemath::OfflineInputs in{params,
                                         motor,
                                         drive,
                                         A,
                                         B,
                                         C,
                                         D,
                                         command,
                                         modelPeriod,
                                         commandStep,
                                         friction,
                                         capacity,
                                         {code1, code2, code3}};
        // The outputs are grouped in the same positional way, with the four traces as an inner
        // list. RunOfflineSimulation receives the raw pointers, and its status is returned
        // unchanged.
        return kinemath::RunOfflineSimulation(in, {eval, {trace1, trace2, trace3, trace4}, outPeriod, simFlag});
    });
}
