// Entries of the servo math library, as the program binds them by name. A matrix is a Double
// array owned by the caller: element 0 the row count, element 1 the column count, then the
// values row by row. The caller sizes every output array; every entry returns a 32-bit status,
// 0 on success.
#pragma once
#include <cstdint>

// Status codes of the entries.
#define KINEMATH_OK 0
#define KINEMATH_NULL_ARGUMENT 1  // a matrix pointer is null
#define KINEMATH_BAD_SHAPE 2      // a header is not a positive whole size, or the shape does not fit
#define KINEMATH_NO_RESULT 3      // the computation did not converge

extern "C" {

// Eigenvalues of the square matrix `a` (n x n). `out` receives an n x 2 matrix: one row per
// eigenvalue, real part then imaginary part, sorted by real part, then by imaginary part. `out`
// must hold 2 + 2n Doubles.
std::int32_t eig(double* out, const double* a);

// Maximum, minimum and RMS value of samples[first..last] (both included) of an array whose last
// index is `upperBound`. A first index above the last is swapped; both are clamped to
// 0..upperBound. A null pointer or a negative bound returns KINEMATH_NULL_ARGUMENT or
// KINEMATH_BAD_SHAPE and leaves the outputs alone.
std::int32_t CursorData(const double* samples, std::int32_t first, std::int32_t last, std::int32_t upperBound,
                        double* max, double* min, double* rms);

}
