// The library's C entries: each views its arrays through array_views.h, computes with the
// numerics of twr_kinemath_core, writes its outputs only on success, and answers a status.
#include "outside/kinemath/kinemath.h"

#include <cmath>
#include <utility>

#include "outside/kinemath/frequency_response.h"
#include "outside/kinemath/numerics.h"
#include "outside/kinemath/spectrum.h"

#define KINEMATH_EXPORT __attribute__((visibility("default")))

namespace {

// Runs an entry's body; any exception (memory, an unexpected error) answers 7.
template <class F>
std::int32_t Guarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return KINEMATH_INTERNAL;
    }
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t eig(double* out, const double* a) {
    return Guarded([&] {
        if (!out) return KINEMATH_BAD_ARRAY;
        kinemath::MatrixView m;
        if (const auto s = kinemath::ViewMatrix(a, kinemath::kEigMaxOrder * kinemath::kEigMaxOrder, m)) return s;
        if (m.rows > kinemath::kEigMaxOrder || m.cols > kinemath::kEigMaxOrder) return KINEMATH_BAD_ARRAY;
        if (m.rows != m.cols) return KINEMATH_SHAPE_MISMATCH;
        if (const auto s = kinemath::CheckFinite(m.values, m.Count())) return s;
        const auto values = kinemath::SortedEigenvalues(m);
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
        if (const auto s = ViewMatrix(A, kStateSpaceMaxOrder * kStateSpaceMaxOrder, a)) return s;
        if (a.rows > kStateSpaceMaxOrder || a.cols > kStateSpaceMaxOrder) return KINEMATH_BAD_ARRAY;
        for (auto [m, v] : {std::pair{B, &b}, std::pair{C, &c}, std::pair{D, &d}})
            if (const auto s = ViewMatrix(m, kStateSpaceMaxOrder, *v)) return s;
        if (const auto s = ViewFrequencies(freq, f)) return s;
        const long n = a.rows;
        if (a.cols != n || b.rows != n || b.cols != 1 || c.rows != 1 || c.cols != n || d.Count() != 1)
            return KINEMATH_SHAPE_MISMATCH;
        if (!(std::isfinite(ts) && ts > 0)) return KINEMATH_OUT_OF_RANGE;
        for (const MatrixView* m : {&a, &b, &c, &d})
            if (const auto s = CheckFinite(m->values, m->Count())) return s;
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
        VelocityLoopInput in{{}, {}, {}, vg2, vic, jm, ts};
        for (auto [m, v] : {std::pair{gM, &in.gain}, std::pair{pM, &in.phase}, std::pair{fM, &in.freq}})
            if (const auto s = ViewMatrix(m, kBodeMaxPoints, *v)) return s;
        if (const auto s = CheckVelocityLoop(in)) return s;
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

extern "C" KINEMATH_EXPORT std::int32_t fft_win_offset(double* ansdt, const double* input, std::int32_t window,
                                                       std::int32_t detrend, std::int32_t floorExp, double period) {
    return Guarded([&] { return kinemath::AmplitudeSpectrum(ansdt, input, window, detrend, floorExp, period); });
}
