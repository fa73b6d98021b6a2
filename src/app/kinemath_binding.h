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

// out := a + b element by element (a and b of one shape), with their header; out may be a or b.
std::int32_t add(std::span<double> out, std::span<const double> a, std::span<const double> b);
// dst := src, header included (rows x columns + 2 Doubles).
std::int32_t copy(std::span<double> dst, std::span<const double> src);
// b 1 x 1: a scaled by b's value, with a's header; a 1 x 1: b scaled, with b's header; otherwise
// the matrix product a x b (rows of a x columns of b). out may be a or b.
std::int32_t mult(std::span<double> out, std::span<const double> a, std::span<const double> b);

// The evaluation value of each point of one gain-search pass (the five measured matrices of one
// shape r x c, r x c <= 401) into evalOut (r x c with its header), smaller is better; `weights7`
// is a plain list of seven weights, `inposRad` the in-position range in rad; `work` is untouched.
std::int32_t gain_search(std::span<double> work, std::span<double> evalOut, std::span<const double> settle,
                         std::span<const double> v10, std::span<const double> v14, std::span<const double> overshoot,
                         std::span<const double> inpBreak, std::span<const double> weights7, double inposRad);

// The gains of a response level (1..32) for a total and a motor inertia (one unit for both) into
// out[0..7] (a span of 8 or more; element 8 and later untouched): 1, 6, PG1, PG2, the model's
// speed-loop gain, VG2, the speed-loop bandwidth in Hz, VIC (ms).
std::int32_t atu_gain(std::span<double> out, double level, double jTotal, double jMotor);

// ---- transfer functions: polynomials are 1 x n rows of coefficients, highest power first, in s
// or z, at most 14 coefficients (a 16-Double buffer holds any result)

// The product polynomial a x b (1 x (na + nb - 1), leading zeros dropped); out may be a or b.
std::int32_t conv(std::span<double> out, std::span<const double> a, std::span<const double> b);

// The notch at freqHz (the notch-frequency parameter, Hz) with the width and depth codes (0..3),
// discretised at ts: num and den 1 x 3 in z, den[0] = 1.
std::int32_t filNH(std::span<double> num, std::span<double> den, double freqHz, std::int32_t widthCode,
                   std::int32_t depthCode, double ts);

// The first-order low-pass of cut-off w (rad/s) discretised at ts: num and den 1 x 2; every mode
// gives the same filter (the caller chose w from VG2 and GD2 or took a fixed one).
std::int32_t filLPF(std::span<double> num, std::span<double> den, double w, double vg2, double gd2, double ts,
                    std::int32_t mode);

// The combined frequency response (3N + 3 Doubles) of num(s) / den(s) at s = j w (bode2), or of
// num(z) / den(z) at z = e^(j w ts) (dbode2), for the N frequencies of the 1 x N vector `freq`.
std::int32_t bode2(std::span<double> out, std::span<const double> num, std::span<const double> den,
                   std::span<const double> freq);
std::int32_t dbode2(std::span<double> out, std::span<const double> num, std::span<const double> den,
                    std::span<const double> freq, double ts);

// The series connection G1 G2 of two responses at the same frequencies into g, p, f (1 x N each).
std::int32_t FreqRespSerialSynthesis(std::span<double> g, std::span<double> p, std::span<double> f,
                                     std::span<const double> g1, std::span<const double> p1, std::span<const double> f1,
                                     std::span<const double> g2, std::span<const double> p2,
                                     std::span<const double> f2);

// G1 with G2 in its feedback: G1 / (1 - sign G1 G2), sign -1 negative and +1 positive feedback.
std::int32_t FreqRespFBSynthesis(std::span<double> g, std::span<double> p, std::span<double> f,
                                 std::span<const double> g1, std::span<const double> p1, std::span<const double> f1,
                                 std::span<const double> g2, std::span<const double> p2, std::span<const double> f2,
                                 std::int32_t sign);

// The stability margins of an open loop: gmPair = 1 x 2 (phase-crossover frequency rad/s, gain
// margin dB), pmPair = 1 x 2 (gain-crossover frequency rad/s, phase margin degrees); (0, 999.9)
// without a crossover. 4 Doubles each.
std::int32_t margin2(std::span<double> gmPair, std::span<double> pmPair, std::span<const double> gain,
                     std::span<const double> phase, std::span<const double> freq);

// ---- the loops of the evaluation positions and the feedback tuning (outside/kinemath/README.md)

// Doubles a block array of `positions` positions of `points` points takes with its header.
constexpr std::size_t BlockArraySize(long points, long positions) {
    return 3 + static_cast<std::size_t>(points) * static_cast<std::size_t>(positions);
}
// Doubles of the feedback tuning vector (15 x 1 with its header; servo items FILT, VRFT, GD2, PG1,
// PG2, VG2, VIC, NH1, NHQ1, NH2, NHQ2, LPF, VRF1, VRF2, VFBF from element 2).
inline constexpr std::size_t kTuningVectorSize = 17;
// The most evaluation positions the loop entries take.
inline constexpr long kLoopMaxPositions = 100;
// Doubles of each of the tuning's two 1 x 13 outputs.
inline constexpr std::size_t kTuningOutputSize = 15;

// The velocity and position loops of `positions` (1..100) evaluation positions on their machines:
// `freq` 1 x n (1..500 points, never descending, rad/s), `gain` and `phase` block arrays [1, n, positions]
// (speed per torque, dB and degrees), the motor inertia jm (kg m^2), the speed and position
// loops' periods tv and tp (s) and the tuning vector. gm, pm, pmFreq, gmFreq receive block arrays
// [1, 2, positions] (2 x positions + 3 Doubles): gain margins dB, phase margins degrees, the
// phase and the gain margins' frequencies rad/s, position k's velocity loop at 3 + 2k and its
// position loop at 4 + 2k. freq12 (1 x n) with gain1, phase1, gain2, phase2 ([1, n, positions])
// are the velocity open and closed loop; freq34 (1 x n3) with gain3, phase3, gain4, phase4
// ([1, n3, positions]) the position open and closed loop at the n3 points at or below pi / tp.
// Every vector output holds n + 2 Doubles and every block output BlockArraySize(n, positions).
std::int32_t KC_PVloopFR(std::span<double> gm, std::span<double> pm, std::span<double> pmFreq, std::span<double> gmFreq,
                         std::span<double> freq12, std::span<double> gain1, std::span<double> phase1,
                         std::span<double> gain2, std::span<double> phase2, std::span<double> freq34,
                         std::span<double> gain3, std::span<double> phase3, std::span<double> gain4,
                         std::span<double> phase4, std::int32_t positions, double jm, double tv, double tp,
                         std::span<const double> freq, std::span<const double> gain, std::span<const double> phase,
                         std::span<const double> tuning);

// Tunes the notches, the low-pass, the vibration suppression and the gains of the tuning vector
// (in and out) against the target gain margin (dB, above 0) and phase margin (degrees, 0..90) on
// the machines of `positions` positions (as KC_PVloopFR), their total inertias the block array
// [1, 1, positions] (kg m^2) and jm the motor inertia; mode and reserved 0. `diagnosis` and
// `spare` receive 1 x 13 vectors (kTuningOutputSize): the worst margins reached, the limiting
// position, the level, the notches' and vibration suppression's frequencies; zeros. 6 when no
// response level meets the targets (the vector unchanged).
std::int32_t KC_FBGainTune_1(std::span<double> tuning, std::int32_t positions, std::int32_t mode,
                             double targetGainMargin, double targetPhaseMargin, double jm,
                             std::span<const double> inertias, std::int32_t reserved, std::span<const double> freq,
                             std::span<const double> gain, std::span<const double> phase, std::span<double> diagnosis,
                             std::span<double> spare);
// The robust compensation's kvg and WL (rad/s) from the measured machine (speed per torque) as
// plain lists of n values (gain dB, phase degrees, frequency rad/s ascending; 1 <= n <= 500), the
// gains PG2, VG2 (rad/s), VIC (ms), the motor inertia j (kg m^2), the plant variation dKm (0 to 1)
// and the low-pass wlpf (rad/s): 0 with a kvg whose loop keeps its margins, 6 with kvg 1 and the
// rule's WL when none does; other statuses leave kvg and wl as they were. Each input span holds
// at least n Doubles (else 8, nothing called).
std::int32_t NijiOptParam(std::span<const double> gain, std::span<const double> phase, std::span<const double> freq,
                          std::int32_t n, double pg2, double vg2, double vic, double j, double dKm, double& kvg,
                          double& wl, double wlpf);

// The compensation filter's constants of kgv (1 to 10) and WL (50 to 16000 rad/s) into the plain
// list `out` of at least 6 Doubles (else 8, nothing called): K1, F1, F2, H1, H2, 0.
std::int32_t filt_param(double kgv, double wl, std::span<double> out);

// The amplitude spectrum of the 1 x N vector `input` (4 <= N <= 1,048,576) into the 2 x N matrix
// `ansdt` (2N + 3 Doubles): amplitudes A(0) .. A(N - 1), then angular frequencies (rad/s).
// `window` 0 Hann; `detrend` 0 the mean removed, 1 none; amplitudes below 10^(-floorExp / 2)
// are 0 (floorExp 0 to 30, 0 no floor); `period` the sample period in s.
std::int32_t fft_win_offset(std::span<double> ansdt, std::span<const double> input, std::int32_t window,
                            std::int32_t detrend, std::int32_t floorExp, double period);

// The machine's frequency response from the analyzer's three stages (torque N m and speed rad/s
// as 1 x m vectors, stage 3, 2, 1 in that order) at n points (2 to 500) into the combined
// response `bode` (3n + 3 Doubles), with the resonance `wp1` and anti-resonance `wz1` (rad/s, 0
// where none was found).
std::int32_t VXRD_FRS(std::span<double> bode, double& wp1, double& wz1, std::span<const double> tm711,
                      std::span<const double> tm177, std::span<const double> tm222, std::span<const double> wr711,
                      std::span<const double> wr177, std::span<const double> wr222, std::int32_t n);

// The largest model order the identification writes: A holds at least 10 x 10 values, B and C 10.
inline constexpr long kIdentifiedMaxOrder = 10;

// The discrete model (A, B, C, D with headers, order at most 10) of the machine identified from the
// measured response (gain dB, phase degrees, freq rad/s: 1 x n vectors) and stage 1's series, at
// the period ts; `je` receives the fitted total inertia (kg m^2), `wmax` the frequency (rad/s) up
// to which the model follows the measurement.
std::int32_t VXRD_F2DSS(std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D, double& je,
                        double& wmax, std::span<const double> tm222, std::span<const double> wr222, double ts,
                        std::span<const double> gain, std::span<const double> phase, std::span<const double> freq,
                        std::int32_t n);
// The same with the total inertia `je` given (above 0) and kept; `wmax` receives wmax.
std::int32_t VXRD_F2DSS_1(std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D,
                          double& je, double& wmax, std::span<const double> tm222, std::span<const double> wr222,
                          double ts, std::span<const double> gain, std::span<const double> phase,
                          std::span<const double> freq, std::int32_t n);

// ---- the machine simulation: records are plain lists of these sizes (outside/kinemath/README.md)

inline constexpr std::size_t kSimMotorRecordSize = 7;     // SimMotorRecord
inline constexpr std::size_t kSimMachineRecordSize = 11;  // SimMachineRecord
inline constexpr std::size_t kSimGainRecordSize = 6;      // SimGainRecord
inline constexpr std::size_t kSimModelConstantsSize = 8;  // SimModelConstants
inline constexpr std::size_t kSimResultInfoSize = 2;      // SimResultInfo
// Samples a run of `totalTime` at the step `ts` writes into each result array (0 for values the
// entry refuses); a run above KINEMATH_SIMULATION_MAX_SAMPLES is refused with 104.
inline long SimulationSamples(double totalTime, double ts) { return KinemathSimulationSamples(totalTime, ts); }

// The time response of the servo and the typed two-mass machine to the operation pattern
// `pattern` (a matrix: rows of command speed r/min, -, acceleration, constant-speed,
// deceleration and dwell times s): sample n of each result at index n, n < SimulationSamples;
// `info` receives the step and the samples written. The result spans hold at least the samples
// the run writes, the records their sizes above, `info` 2 (else 8, nothing called).
std::int32_t rmfc1_kc(std::span<double> ch51, std::span<double> ch2, std::span<double> ch52,
                      std::span<const double> pattern, std::span<double> ch3, std::span<double> ch54,
                      std::span<double> ch1, std::span<double> aux, std::span<double> ch4, std::span<double> ch55,
                      std::span<double> ch56, double ts, std::span<const double> motor, std::span<const double> machine,
                      std::span<const double> gains, std::span<const double> consts, double totalTime,
                      double pulsesPerRev, std::span<double> info);
// The same with the machine the analyzer identified: A, B, C, D (with headers) at the analyzer's
// model period, torque N m to motor speed rad/s.
std::int32_t rmfc2_kc(std::span<double> ch51, std::span<double> ch2, std::span<double> ch52,
                      std::span<const double> pattern, std::span<double> ch3, std::span<double> ch54,
                      std::span<double> ch1, std::span<double> aux, std::span<double> ch4, std::span<double> ch55,
                      std::span<double> ch56, double ts, std::span<const double> motor, std::span<const double> machine,
                      std::span<const double> gains, std::span<const double> consts, double totalTime,
                      std::span<const double> A, std::span<const double> B, std::span<const double> C,
                      std::span<const double> D, double pulsesPerRev, std::span<double> info);

// ---- the advanced gain search's off-line simulation

inline constexpr std::size_t kOffGsParamsSize = 34;  // 32 x 1
inline constexpr std::size_t kOffGsMotorSize = 9;    // 7 x 1
inline constexpr std::size_t kOffGsDriveSize = 7;    // 5 x 1
inline constexpr std::size_t kOffGsEvalSize = 9;     // 7 x 1
// One gain set on the identified model A, B, C, D (at `modelPeriod`) following the recorded
// command speed `command` (1 x N, r/min every `commandStep` s): the traces of the channel codes
// code1 to code3 and the in-position signal (each 1 x n, n samples written, at most `capacity`),
// the seven evaluation values, the output period and the simulation's flags. The trace spans hold
// capacity + 2 Doubles, `eval` 9, every input what its header names (else 8, nothing called).
std::int32_t KC_MSim2_1(std::span<const double> params, std::span<const double> motor, std::span<const double> drive,
                        std::span<const double> A, std::span<const double> B, std::span<const double> C,
                        std::span<const double> D, std::span<const double> command, double modelPeriod,
                        double commandStep, double friction, std::int32_t capacity, std::int32_t code1,
                        std::int32_t code2, std::int32_t code3, std::span<double> eval, std::span<double> trace1,
                        std::span<double> trace2, std::span<double> trace3, std::span<double> trace4, double& outPeriod,
                        std::int32_t& simFlag);

// Closes the library and forgets the resolved entries, test replacements and counters (the
// folder's reset, app::ResetFolderState).
void ResetBinding();

}  // namespace twr::kinemath
