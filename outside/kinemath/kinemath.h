// The servo math library's entries (one row each in kinemath_entries.def) and their statuses.
// Arrays are Double arrays owned by the caller; README.md gives the layouts (a matrix: [0] rows,
// [1] columns, values row by row from [2]), the units and each entry's contract.
#pragma once
#include <cmath>
#include <cstdint>

// Statuses every entry answers; all positive, 0 is success.
inline constexpr std::int32_t KINEMATH_OK = 0;
// An array pointer is null, or an array header is not a valid shape or exceeds the entry's limit.
inline constexpr std::int32_t KINEMATH_BAD_ARRAY = 1;
// Shapes that must agree do not (operands, vectors of one response, a count against a vector, a
// matrix that must be square).
inline constexpr std::int32_t KINEMATH_SHAPE_MISMATCH = 2;
// A scalar or a value is out of range (sample period not above 0, unknown option or mode code,
// non-finite input, a point count outside its range).
inline constexpr std::int32_t KINEMATH_OUT_OF_RANGE = 3;
// Numerical failure (a singular system, a denominator of 0 at a requested frequency, no
// convergence).
inline constexpr std::int32_t KINEMATH_NUMERICAL_FAILURE = 4;
// Measured series without a usable response (too little excitation, constant series).
inline constexpr std::int32_t KINEMATH_NO_RESPONSE = 5;
// The targets cannot be met (no compensation or tuning reaches the margins asked for).
inline constexpr std::int32_t KINEMATH_TARGETS_UNMET = 6;
// Internal failure (memory, an unexpected error).
inline constexpr std::int32_t KINEMATH_INTERNAL = 7;
// An output array is smaller than what the entry writes (found by the program's binding, which
// then does not call the entry).
inline constexpr std::int32_t KINEMATH_OUTPUT_TOO_SMALL = 8;
// A simulation needs more samples than its result capacity.
inline constexpr std::int32_t KINEMATH_SIMULATION_CAPACITY = 104;
// A simulation diverged.
inline constexpr std::int32_t KINEMATH_SIMULATION_DIVERGED = 105;

// The result capacity of a machine simulation (rmfc1_kc, rmfc2_kc): the callers' arrays hold
// this many samples.
inline constexpr long KINEMATH_SIMULATION_MAX_SAMPLES = 50001;

// Samples a machine simulation of `totalTime` at the step `ts` (both s) writes: floor(totalTime /
// ts) + 1, an end within a millionth of a step of the next sample counting it. 0 when `ts` is not
// above 0 or either value is not finite or `totalTime` is negative. The entries and the program's
// binding both count with it.
inline long KinemathSimulationSamples(double totalTime, double ts) {
    if (!(std::isfinite(ts) && ts > 0 && std::isfinite(totalTime) && totalTime >= 0)) return 0;
    const double steps = std::floor(totalTime / ts + 1e-6);
    return steps >= 1e12 ? 1000000000000L : static_cast<long>(steps) + 1;
}

extern "C" {
#define KINEMATH_ENTRY(name, args) std::int32_t name args;
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY
}
