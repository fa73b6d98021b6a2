// The library's C entries: each views its arrays through array_views.h, computes with the
// numerics of twr_kinemath_core, writes its outputs only on success, and answers a status.
#include "outside/kinemath/kinemath.h"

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

extern "C" KINEMATH_EXPORT std::int32_t fft_win_offset(double* ansdt, const double* input, std::int32_t window,
                                                       std::int32_t detrend, std::int32_t floorExp, double period) {
    return Guarded([&] { return kinemath::AmplitudeSpectrum(ansdt, input, window, detrend, floorExp, period); });
}
