#include "outside/svcomm/resonance_search.h"

#include <algorithm>
#include <cmath>

#include "outside/kinemath/fft.h"

namespace twr::svcomm {

std::optional<Oscillation> DominantOscillation(const std::vector<float>& samples, double period, double lowHz,
                                               double highHz) {
    const long count = static_cast<long>(samples.size());
    if (count < kOscillationMinSamples || !(period > 0) || !(highHz > lowHz)) return std::nullopt;
    long n = kOscillationSegment;
    while (n > count) n /= 2;
    kinemath::RealTransform transform(n);
    const kinemath::HannTable hann = kinemath::Hann(n);
    const long lines = transform.LineCount();
    std::vector<double> amplitude(static_cast<std::size_t>(lines), 0.0);
    int segments = 0;
    for (long start = 0; start + n <= count; start += n / 2) {
        double mean = 0;
        for (long k = 0; k < n; ++k) mean += samples[static_cast<std::size_t>(start + k)];
        mean /= static_cast<double>(n);
        double* in = transform.Input();
        for (long k = 0; k < n; ++k) in[k] = (samples[static_cast<std::size_t>(start + k)] - mean) * hann.w[k];
        transform.Run();
        const std::complex<double>* x = transform.Lines();
        for (long k = 0; k < lines; ++k) amplitude[static_cast<std::size_t>(k)] += std::abs(x[k]);
        ++segments;
    }
    // Single-sided peak amplitude of a steady sine: 2 |X| / the window's sum.
    const double scale = 2.0 / hann.sum / segments;
    const double lineHz = 1.0 / (period * static_cast<double>(n));
    const long first = std::max<long>(1, static_cast<long>(std::ceil(lowHz / lineHz)));
    const long last = std::min<long>(lines - 2, static_cast<long>(std::floor(highHz / lineHz)));
    if (first > last) return std::nullopt;
    long best = first;
    for (long k = first; k <= last; ++k)
        if (amplitude[static_cast<std::size_t>(k)] > amplitude[static_cast<std::size_t>(best)]) best = k;
    // The peak between its neighbours: the vertex of the parabola through the three lines.
    const double a = amplitude[static_cast<std::size_t>(best - 1)], b = amplitude[static_cast<std::size_t>(best)],
                 c = amplitude[static_cast<std::size_t>(best + 1)];
    const double bend = a - 2 * b + c;
    const double shift = bend < 0 ? std::clamp(0.5 * (a - c) / bend, -0.5, 0.5) : 0.0;
    return Oscillation{(static_cast<double>(best) + shift) * lineHz, b * scale};
}

int NotchDepthForOscillation(double ratio) {
    if (ratio >= 8.0) return 0;
    if (ratio >= 4.0) return 1;
    if (ratio >= 2.0) return 2;
    return 3;
}

}  // namespace twr::svcomm
