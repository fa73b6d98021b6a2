/*
 * Turns raw double arrays into pointer-and-size views after checking the header alone; the values
 * themselves are tested separately by CheckFinite, which needs a count from an accepted view.
 */
#include "outside/kinemath/array_views.h"

#include <cmath>

#include "outside/kinemath/kinemath.h"

namespace kinemath {

namespace {

// A header size: a finite whole number from 1 up to `limit`.
bool ReadSize(double v, long limit, long& size) {
    if (!(v >= 1 && v <= static_cast<double>(limit)) || v != std::floor(v)) return false;  // also NaN
    size = static_cast<long>(v);
    return true;
}

}  // namespace

std::int32_t ViewMatrix(const double* a, long limit, MatrixView& view) {
    if (!a) return KINEMATH_BAD_ARRAY;
    long rows = 0, cols = 0;
    if (!ReadSize(a[0], limit, rows) || !ReadSize(a[1], limit, cols)) return KINEMATH_BAD_ARRAY;
    // Dividing keeps the product from overflowing, and cols is already at least 1. With limit 10
    // and 3 columns, 10 / 3 gives 3, so 3 rows pass and 4 fail.
    if (rows > limit / cols) return KINEMATH_BAD_ARRAY;
    view = {a + 2, rows, cols};
    return KINEMATH_OK;
}

std::int32_t ViewBlocks(const double* a, long limit, BlockView& view) {
    if (!a || a[0] != 1.0) return KINEMATH_BAD_ARRAY;
    long points = 0, positions = 0;
    if (!ReadSize(a[1], limit, points) || !ReadSize(a[2], limit, positions)) return KINEMATH_BAD_ARRAY;
    if (positions > limit / points) return KINEMATH_BAD_ARRAY;
    view = {a + 3, points, positions};
    return KINEMATH_OK;
}

std::int32_t CheckFinite(const double* values, long count) {
    for (long i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return KINEMATH_OUT_OF_RANGE;
    return KINEMATH_OK;
}

}  // namespace kinemath
