// The choices of the coded notch (the third notch on the torque reference): the frequencies its
// frequency code selects and the depths its depth code selects. The data folder's choice files
// that the notch-filter detail dialog lists are written from these tables, and the simulated
// amplifier decodes its parameter with them, so a code means the same frequency and depth on both
// sides. Header-only, no Eigen; the program (src/) never includes it.
#pragma once
#include <array>

#include "kinemath/servo_rules.h"

namespace kinemath::servo {

// A choice: its code (its position in the table) and its value.
struct NotchChoice {
    int code = 0;
    double value = 0;
};

// Frequency codes 0x00-0x1F, Hz: 9000 / (code + 2), the standard table; code 0 (4500 Hz) is the
// notch off (at and above 4500 Hz no notch runs, as with the other notches).
// The type-25 table is finer: 18000 / (code + 4).
inline constexpr int kCodedNotchFrequencies = 32;
constexpr std::array<NotchChoice, kCodedNotchFrequencies> MakeCodedNotchFrequencies(double numerator, int offset) {
    std::array<NotchChoice, kCodedNotchFrequencies> table{};
    for (int k = 0; k < kCodedNotchFrequencies; ++k) table[static_cast<std::size_t>(k)] = {k, numerator / (k + offset)};
    return table;
}
inline constexpr auto kCodedNotchFrequencyHz = MakeCodedNotchFrequencies(9000.0, 2);
inline constexpr auto kCodedNotchFrequencyHzFine = MakeCodedNotchFrequencies(18000.0, 4);
inline constexpr double kCodedNotchOffHz = 4500.0;

// Depth codes 0-3, dB at the centre frequency: the notch depths of the other notches.
inline constexpr std::array<NotchChoice, kNotchCodes> kCodedNotchDepthDb = {
    {{0, kNotchDepthDb[0]}, {1, kNotchDepthDb[1]}, {2, kNotchDepthDb[2]}, {3, kNotchDepthDb[3]}}};
// The coded notch's width: the middle width code.
inline constexpr int kCodedNotchWidthCode = 1;

// The codes in the coded notch's value (NHF3): depth (value >> 8) AND 15, frequency value AND 255
// (four hexadecimal digits "0DFF", three "DFF" on type 25).
constexpr int CodedNotchDepthCode(int value) { return (value >> 8) & 15; }
constexpr int CodedNotchFrequencyCode(int value) { return value & 255; }

// A table whose codes are their positions; the generator refuses any other.
template <std::size_t N>
constexpr bool CodesArePositions(const std::array<NotchChoice, N>& table) {
    for (std::size_t k = 0; k < N; ++k)
        if (table[k].code != static_cast<int>(k)) return false;
    return true;
}
static_assert(CodesArePositions(kCodedNotchFrequencyHz) && CodesArePositions(kCodedNotchFrequencyHzFine) &&
              CodesArePositions(kCodedNotchDepthDb));

}  // namespace kinemath::servo
