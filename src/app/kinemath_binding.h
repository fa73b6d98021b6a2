// The program's one way to the servo math library (libKinemath.so): typed calls of its entries.
//
// The library is opened once, by absolute path only: the file $TWR_KINEMATH names (a relative
// path counts as missing), otherwise <program folder>/../lib/libKinemath.so. Each entry is
// resolved on that library's handle. A missing file raises VbError 53, a file that cannot be
// loaded 48 (with the loader's reason), a missing entry 453; the calling procedure's own error
// path reports it.
//
// One wrapper per entry of outside/kinemath/kinemath_entries.def, under the entry's name: arrays
// as spans, scalars by value. A wrapper checks that every input span holds what its header names
// and every output span what the entry will write, answers 8 (KINEMATH_OUTPUT_TOO_SMALL) without
// calling when one does not, and otherwise returns the entry's status (outside/kinemath/kinemath.h,
// README.md). An empty span is handed over as a null pointer, which the entry refuses with 1.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "outside/kinemath/kinemath.h"

namespace twr::kinemath {

// The entries, in the order of the entry list.
enum class EntryId : int {
#define KINEMATH_ENTRY(name, args) name,
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY
    Count
};

// The C function type and name of each entry, from the entry list.
template <EntryId id>
struct EntryTraits;
#define KINEMATH_ENTRY(entryName, args)                  \
    template <>                                          \
    struct EntryTraits<EntryId::entryName> {             \
        using Fn = std::int32_t args;                    \
        static constexpr const char* kName = #entryName; \
    };
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY

// ---- layouts (outside/kinemath/README.md), so that no caller computes header offsets by hand

// A rows x cols matrix: the header and the values row by row (zeros when none are given).
std::vector<double> Matrix(long rows, long cols, std::span<const double> values = {});
// A 1 x N vector of the values.
std::vector<double> Vector(std::span<const double> values);
// A block array of `positions` positions of `points` points each, all 0.
std::vector<double> BlockArray(long points, long positions);
// Doubles a rows x cols matrix takes with its header.
constexpr std::size_t MatrixSize(long rows, long cols) {
    return 2 + static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

struct Shape {
    long rows = 0, cols = 0;
};
// The shape a matrix header names; nullopt when the span is shorter than a header or the header
// is not two finite whole numbers of at least 1.
std::optional<Shape> ReadShape(std::span<const double> matrix);
// Element (r, c) of a matrix with its header.
double MatrixAt(std::span<const double> matrix, long r, long c);
// Doubles a combined frequency response of N points takes: a 3 x N matrix (gains dB, phases
// degrees, angular frequencies rad/s) and one closing 0.
constexpr std::size_t CombinedResponseSize(long points) { return 3 * static_cast<std::size_t>(points) + 3; }

// ---- the entries

// Eigenvalues of the N x N matrix `a` (1 <= N <= 150) into the N x 2 matrix `out` (real part,
// imaginary part), ordered by real part, then imaginary part: `out` holds 2N + 2 Doubles.
std::int32_t eig(std::span<double> out, std::span<const double> a);

// Maximum, minimum and RMS of samples[first..last] (inclusive, swapped when first > last,
// clamped to 0..upperBound); `samples` holds upperBound + 1 values.
std::int32_t CursorData(std::span<const double> samples, std::int32_t first, std::int32_t last, std::int32_t upperBound,
                        double& max, double& min, double& rms);

// Splits the combined frequency response `bode` into the 1 x N vectors gain, phase and frequency
// (N + 2 Doubles each).
std::int32_t divide_freq(std::span<const double> bode, std::span<double> gain, std::span<double> phase,
                         std::span<double> freq);

// The combined frequency response (3N + 3 Doubles) of the single-input single-output discrete
// model (A n x n, 1 <= n <= 150; B n x 1; C 1 x n; D 1 x 1) at z = e^(j w ts) for the N
// frequencies w (rad/s) of the 1 x N vector `freq`.
std::int32_t ss_dbode(std::span<double> bode, std::span<const double> A, std::span<const double> B,
                      std::span<const double> C, std::span<const double> D, double ts, std::span<const double> freq);

// The velocity open loop (voloop) and closed loop (vcloop) around the measured machine gM, pM, fM
// (speed per torque: dB, degrees, rad/s; 1 x N vectors) with VG2 (rad/s), VIC (ms), the motor
// inertia jm (kg m^2) and the speed-loop period ts (s); g, p, f receive 1 x N vectors.
std::int32_t voloop(std::span<double> g, std::span<double> p, std::span<double> f, std::span<const double> gM,
                    std::span<const double> pM, std::span<const double> fM, double vg2, double vic, double jm,
                    double ts);
std::int32_t vcloop(std::span<double> g, std::span<double> p, std::span<double> f, std::span<const double> gM,
                    std::span<const double> pM, std::span<const double> fM, double vg2, double vic, double jm,
                    double ts);

// The amplitude spectrum of the 1 x N vector `input` (4 <= N <= 1,048,576) into the 2 x N matrix
// `ansdt` (2N + 3 Doubles): amplitudes A(0) .. A(N - 1), then angular frequencies (rad/s).
// `window` 0 Hann; `detrend` 0 the mean removed, 1 none; amplitudes below 10^(-floorExp / 2)
// are 0 (floorExp 0 to 30, 0 no floor); `period` the sample period in s.
std::int32_t fft_win_offset(std::span<double> ansdt, std::span<const double> input, std::int32_t window,
                            std::int32_t detrend, std::int32_t floorExp, double period);

// Closes the library and forgets the resolved entries, test replacements and counters (the
// folder's reset, app::ResetFolderState).
void ResetBinding();

}  // namespace twr::kinemath
