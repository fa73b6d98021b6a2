// The hand-off of the graph window's visible span to the FFT window: which samples of the record
// go over, and the FFT window's input they become. The FFT window reads FftInput and FftPeriod when
// it is activated with FftGraphPending set. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace twr::graph {

// CH1 and CH2 of a record in the math library's vector form: element 0 = 1.0, element 1 = the
// number N of samples, elements 2 to N + 1 = the samples in time order.
using FftVectors = std::array<std::vector<double>, 2>;

// The FFT window's input: the span last handed over, and its sampling period in ms. Only a
// hand-off that goes through writes them; a refused one leaves the previous input.
extern FftVectors FftInput;
extern double FftPeriod;

// The FFT needs at least this many samples.
constexpr std::int32_t kFftMinSamples = 4;

// Samples `first` to `first + count - 1` of a record.
struct FftSpan {
    std::int32_t first = 0;
    std::int32_t count = 0;
};

// The span of `source` (taken every `periodMs`) that the time axis shows from `startMs` to
// `endMs`: from sample Int(start / period) to sample Int(end / period), the end limited to the
// record's last sample; `count` is the largest power of two not above the number of samples in
// between (1 for a single sample). A period not above 0, an empty record or a span beyond the
// record gives count 0.
FftSpan SelectFftSpan(const FftVectors& source, double periodMs, double startMs, double endMs);

// Copies `span` of both channels of `source` into FftInput and sets FftPeriod = `periodMs`; false,
// with nothing changed, for a span that is empty or not wholly within the record.
bool HandSpanToFft(const FftVectors& source, double periodMs, const FftSpan& span);

// Empties FftInput and FftPeriod (program start, tests).
void ResetFftHandoff();

}  // namespace twr::graph
