// The amplitude spectrum of a sampled signal (the `fft_win_offset` entry's numerics).
#pragma once
#include <cstdint>

#include "outside/kinemath/array_views.h"

namespace kinemath {

// Window codes and detrend codes of the spectrum.
inline constexpr std::int32_t kWindowHann = 0;
inline constexpr std::int32_t kDetrendMean = 0;
inline constexpr std::int32_t kDetrendNone = 1;
inline constexpr long kSpectrumMinLength = 4;
inline constexpr std::int32_t kSpectrumMaxFloorExponent = 30;

// The single-sided peak amplitudes of the 1 x N vector `x` (4 <= N <= 1,048,576), detrended and
// windowed, and their angular frequencies for the sample period `period` (s), into `out` as a
// 2 x N matrix (2N + 3 Doubles, README.md). Checks every argument first (1 or 3) and writes `out`
// only on success.
std::int32_t AmplitudeSpectrum(double* out, const double* x, std::int32_t window, std::int32_t detrend,
                               std::int32_t floorExponent, double period);

}  // namespace kinemath
