// What the amplifier's adaptive filter tuning makes of the speed deviation it watched: the
// dominant oscillation in a band, from the averaged amplitude spectrum of the samples (the math
// library's transform on FFTW), and the notch depth that oscillation calls for.
#pragma once
#include <optional>
#include <vector>

namespace twr::svcomm {

// The length of one spectrum segment; the segments overlap by half and their amplitudes are
// averaged. Fewer samples than kOscillationMinSamples give no spectrum.
inline constexpr long kOscillationSegment = 8192;
inline constexpr long kOscillationMinSamples = 1024;

struct Oscillation {
    double hz = 0;         // frequency of the spectral peak (between two lines, interpolated)
    double amplitude = 0;  // its single-sided peak amplitude, in the samples' unit
};

// The strongest line of the averaged Hann-windowed amplitude spectrum of `samples` (taken every
// `period` seconds, each segment's mean removed) with a frequency from `lowHz` to `highHz`;
// nothing when there are too few samples or no line in the band.
std::optional<Oscillation> DominantOscillation(const std::vector<float>& samples, double period, double lowHz,
                                               double highHz);

// The depth code (0 deepest, -40 dB, to 3, -4 dB; kinemath/servo_rules.h) of a notch for an
// oscillation `ratio` times the detection level: at 8 times or more 0, from 4 times 1, from 2
// times 2, below that 3.
int NotchDepthForOscillation(double ratio);

}  // namespace twr::svcomm
