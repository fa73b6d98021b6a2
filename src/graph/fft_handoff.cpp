#include "graph/fft_handoff.h"

#include <algorithm>
#include <cmath>

namespace twr::graph {

FftVectors FftInput;
double FftPeriod = 0;

namespace {

// Samples both channels hold: element 1 of CH1, never more than either array carries.
std::int64_t SampleCount(const FftVectors& source) {
    if (source[0].size() < 2) return 0;
    const double stated = source[0][1];
    if (!(stated >= 1)) return 0;
    std::int64_t count = static_cast<std::int64_t>(std::min(stated, 1e9));
    for (const std::vector<double>& v : source)
        count = std::min<std::int64_t>(count, static_cast<std::int64_t>(v.size()) - 2);
    return std::max<std::int64_t>(count, 0);
}

}  // namespace

FftSpan SelectFftSpan(const FftVectors& source, double periodMs, double startMs, double endMs) {
    // A period of 0 (a one-sample record, a file whose first two time stamps are equal) has no
    // sample index; nothing is handed over.
    if (!(periodMs > 0) || !std::isfinite(periodMs) || !std::isfinite(startMs) || !std::isfinite(endMs)) return {};
    const std::int64_t count = SampleCount(source);
    if (count == 0) return {};
    // Indexes computed in ms: the labels are whole ms, and the period of a record is exact in ms.
    const double first = std::max(0.0, std::floor(startMs / periodMs));
    const double last = std::min(std::floor(endMs / periodMs), static_cast<double>(count - 1));
    if (last < first) return {};
    const auto samples = static_cast<std::int64_t>(last - first) + 1;
    std::int64_t n = 1;
    while (n * 2 <= samples) n *= 2;
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(n)};
}

bool HandSpanToFft(const FftVectors& source, double periodMs, const FftSpan& span) {
    if (span.first < 0 || span.count < 1 || span.first + static_cast<std::int64_t>(span.count) > SampleCount(source))
        return false;
    for (std::size_t ch = 0; ch < 2; ++ch) {
        const std::vector<double>& from = source[ch];
        std::vector<double>& to = FftInput[ch];
        to.assign(static_cast<std::size_t>(span.count) + 2, 0.0);
        to[0] = 1.0;
        to[1] = span.count;
        const auto begin = from.begin() + 2 + span.first;
        std::copy(begin, begin + span.count, to.begin() + 2);
    }
    FftPeriod = periodMs;
    return true;
}

void ResetFftHandoff() {
    FftInput = {};
    FftPeriod = 0;
}

}  // namespace twr::graph
