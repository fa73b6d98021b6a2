#include "outside/kinemath/windowed_fft.h"

#include <cmath>
#include <complex>
#include <numbers>

#include "outside/kinemath/fft.h"
#include "outside/kinemath/kinemath.h"

namespace kinemath {

std::int32_t AmplitudeSpectrum(double* out, const double* x, std::int32_t window, std::int32_t detrend,
                               std::int32_t floorExponent, double period) {
    if (!out) return KINEMATH_BAD_ARRAY;
    MatrixView v;
    if (const auto s = ViewMatrix(x, kTransformMaxLength, v)) return s;
    if (v.rows != 1 || v.cols < kSpectrumMinLength) return KINEMATH_BAD_ARRAY;
    if (window != kWindowHann || (detrend != kDetrendMean && detrend != kDetrendNone) || floorExponent < 0 ||
        floorExponent > kSpectrumMaxFloorExponent || !std::isfinite(period) || !(period > 0))
        return KINEMATH_OUT_OF_RANGE;
    const long n = v.cols;

    // Window and sum in one pass into the transform's input. The mean is removed afterwards from
    // the transform: the periodic Hann window's own transform is N / 2 on line 0, -N / 4 on lines
    // 1 and N - 1 and 0 elsewhere, so (x - m) w transforms to X - m (N / 2) on line 0 and
    // X + m (N / 4) on line 1, and nothing else changes.
    RealTransform transform(n);
    const HannTable hann = Hann(n);
    double* __restrict in = transform.Input();
    const double* __restrict w = hann.w;
    const double* __restrict samples = v.values;
    double s0 = 0, s1 = 0;  // two lanes, so that the sum vectorises
    long i = 0;
    for (; i + 2 <= n; i += 2) {
        s0 += samples[i];
        s1 += samples[i + 1];
        in[i] = samples[i] * w[i];
        in[i + 1] = samples[i + 1] * w[i + 1];
    }
    for (; i < n; ++i) {
        s0 += samples[i];
        in[i] = samples[i] * w[i];
    }
    double sum = s0 + s1;
    if (!std::isfinite(sum)) {
        // A sample that is not finite, or finite samples so large that their sum overflows.
        if (CheckFinite(samples, n) != KINEMATH_OK) return KINEMATH_OUT_OF_RANGE;
        sum = 0;
        for (i = 0; i < n; ++i) sum += samples[i] / static_cast<double>(n);
        sum *= static_cast<double>(n);
    }
    transform.Run();

    // Magnitudes, the floor and the mirror in one pass, the frequencies in a second.
    double* __restrict lines = reinterpret_cast<double*>(transform.Lines());
    if (detrend == kDetrendMean) {
        const double mean = sum / static_cast<double>(n);
        lines[0] -= mean * static_cast<double>(n) / 2.0;
        lines[2] += mean * static_cast<double>(n) / 4.0;
    }
    const double twice = 2.0 / hann.sum, once = 1.0 / hann.sum;
    const double floor = floorExponent > 0 ? std::pow(10.0, -0.5 * floorExponent) : 0.0;
    const double step = 2.0 * std::numbers::pi / (static_cast<double>(n) * period);
    double* __restrict amplitude = out + 2;
    double* __restrict frequency = out + 2 + n;
    const long half = n / 2;
    const long top = (n % 2 == 0) ? half - 1 : half;  // lines 1 .. top have a mirror line
    for (long k = 1; k <= top; ++k) {
        const double re = lines[2 * k], im = lines[2 * k + 1];
        const double a = twice * std::sqrt(re * re + im * im);
        amplitude[k] = a < floor ? 0.0 : a;
        amplitude[n - k] = a < floor ? 0.0 : a;
    }
    const auto edge = [&](long k) {
        const double a = once * std::hypot(lines[2 * k], lines[2 * k + 1]);
        amplitude[k] = a < floor ? 0.0 : a;
    };
    edge(0);
    if (n % 2 == 0) edge(half);
    // (an int index: its conversion to double vectorises, a long's does not)
    for (int k = 0; k < static_cast<int>(n); ++k) frequency[k] = step * static_cast<double>(k);
    out[0] = 2;
    out[1] = static_cast<double>(n);
    out[2 + 2 * n] = 0;
    return KINEMATH_OK;
}

}  // namespace kinemath
