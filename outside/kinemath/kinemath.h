// The servo math library's entries (one row each in kinemath_entries.def) and their statuses.
// Arrays are Double arrays owned by the caller; README.md gives the layouts (a matrix: [0] rows,
// [1] columns, values row by row from [2]), the units and each entry's contract.
#pragma once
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

extern "C" {
#define KINEMATH_ENTRY(name, args) std::int32_t name args;
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY
}
