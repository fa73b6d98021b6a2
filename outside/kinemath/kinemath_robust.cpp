// The robust compensation's C entries: NijiOptParam and filt_param (README.md), over the
// numerics of robust_compensation.h.
#include <span>

#include "outside/kinemath/kinemath.h"
#include "outside/kinemath/robust_compensation.h"

#define KINEMATH_EXPORT __attribute__((visibility("default")))

namespace {

// The most points a measured response takes.
constexpr std::int32_t kRobustMaxPoints = 500;

// An exception must not cross the C boundary, and here it would hit noexcept and end the program,
// so whatever the body throws, such as std::bad_alloc, becomes a status.
template <class F>
std::int32_t KinemathRobustGuarded(F&& body) noexcept {
    try {
        return body();
    } catch (...) {
        return KINEMATH_INTERNAL;
    }
}

}  // namespace

extern "C" KINEMATH_EXPORT std::int32_t NijiOptParam(const double* gain, const double* phase, const double* freq,
                                                     std::int32_t n, double pg2, double vg2, double vic, double j,
                                                     double dKm, double* kvg, double* wl, double wlpf) {
    return KinemathRobustGuarded([&] {
        if (!gain || !phase || !freq || !kvg || !wl) return KINEMATH_BAD_ARRAY;
        // This check has to come before the cast below: a negative n would turn into a huge
        // std::size_t and the spans would reach far past the arrays.
        if (n < 1 || n > kRobustMaxPoints) return KINEMATH_OUT_OF_RANGE;
        const auto count = static_cast<std::size_t>(n);
        kinemath::RobustInput in;
        in.gainDb = std::span(gain, count);
        in.phaseDeg = std::span(phase, count);
        in.freq = std::span(freq, count);
        in.pg2 = pg2;
        in.vg2 = vg2;
        in.vicMs = vic;
        in.j = j;
        in.dKm = dKm;
        in.wlpf = wlpf;
        if (const auto s = kinemath::CheckRobustInput(in)) return s;
        double k = 0, band = 0;
        const std::int32_t status = kinemath::RobustCompensation(in, k, band);
        // Unmet targets still hand back the values that were reached; after other failures the
        // caller's kvg and wl keep what they held.
        if (status == KINEMATH_OK || status == KINEMATH_TARGETS_UNMET) {
            *kvg = k;
            *wl = band;
        }
        return status;
    });
}

extern "C" KINEMATH_EXPORT std::int32_t filt_param(double kgv, double wl, double* out6) {
    return KinemathRobustGuarded([&] {
        if (!out6) return KINEMATH_BAD_ARRAY;
        // The span takes its length of six on trust, as a bare pointer tells nothing about its
        // size; the caller must provide six doubles.
        return kinemath::RobustFilterConstants(kgv, wl, std::span<double, 6>(out6, 6));
    });
}
