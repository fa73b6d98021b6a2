// How every entry views the Double arrays it is handed: by their headers, checked once here.
// A matrix is [0] rows, [1] columns, values row by row from [2] (a vector is 1 x N); a block array
// is [0] 1.0, [1] points per position, [2] positions, point j of position k at [3 + k x points + j].
#pragma once
#include <cstdint>

namespace kinemath {

struct MatrixView {
    const double* values = nullptr;  // element [2]
    long rows = 0, cols = 0;
    long Count() const { return rows * cols; }
    double At(long r, long c) const { return values[r * cols + c]; }
};

struct BlockView {
    const double* values = nullptr;  // element [3]
    long points = 0, positions = 0;
    double At(long position, long point) const { return values[position * points + point]; }
};

// The matrix behind `a`: 1 when `a` is null, when its header is not two finite whole numbers of at
// least 1, or when rows x columns exceeds `limit`; 0 otherwise. Reads only the header.
std::int32_t ViewMatrix(const double* a, long limit, MatrixView& view);

// The block array behind `a`, with the same rules (its [0] must be 1).
std::int32_t ViewBlocks(const double* a, long limit, BlockView& view);

// 3 when one of the `count` values is NaN or infinite, 0 otherwise.
std::int32_t CheckFinite(const double* values, long count);

}  // namespace kinemath
