/*
 * Loads a native math library on first use and forwards typed calls to its entries, with spans in
 * place of raw pointers. A wrapper first measures its spans against the sizes their headers or
 * counts imply and answers KINEMATH_OUTPUT_TOO_SMALL without a call when one is short. Otherwise
 * Call has Resolve find the address, opening the library under a lock if needed, and passes the
 * entry's own result back. Empty spans and headers the entry refuses go through unmeasured, so the
 * entry answers them. Loading failures arrive as VbError exceptions, not as result codes.
 */
#include "app/kinemath_binding.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <utility>

#include "app/kinemath_test_seam.h"
#include "platform/text/vb_error.h"

namespace twr::kinemath {

namespace {

constexpr std::size_t kEntries = static_cast<std::size_t>(EntryId::Count);
constexpr const char* kLibraryName = "libKinemath.so";

// The position in this list is the EntryId value that indexes the Binding arrays, so the names
// must keep the order of the enum.
constexpr std::array<const char*, kEntries> kNames = {
#define KINEMATH_ENTRY(name, args) #name,
#include "outside/kinemath/kinemath_entries.def"
#undef KINEMATH_ENTRY
};

// The library's handle and resolved entries. Opening happens once under the lock; after that the
// entries are read without it, so worker threads call at full speed.
struct Binding {
    // Held while the library is opened and while the binding is reset; handle is touched only
    // under it.
    std::mutex mutex;
    // Set last when opening. A thread that sees it true also sees every entry stored before it.
    std::atomic<bool> open{false};
    void* handle = nullptr;
    std::array<std::atomic<void*>, kEntries> entries{};   // nullptr: the library lacks it
    std::array<std::atomic<void*>, kEntries> replaced{};  // tests' replacements
    // Attempts per entry, counted before the address is known, so calls that end in an exception
    // are included.
    std::array<std::atomic<int>, kEntries> calls{};
    std::atomic<int> opens{0};
};

Binding& TheBinding() {
    // A local static is built on first use, exactly once even when several threads arrive
    // together.
    static Binding binding;
    return binding;
}

// The one file tried: $TWR_KINEMATH when set, else the library beside the program. Empty when
// the choice is not an absolute path.
std::filesystem::path LibraryPath() {
    // An empty variable counts as unset. A relative path gives an empty result instead of falling
    // back to the default, and OpenLibrary reports that as file not found.
    if (const char* named = std::getenv("TWR_KINEMATH"); named && *named) {
        const std::filesystem::path p(named);
        return p.is_absolute() ? p : std::filesystem::path();
    }
    char exe[PATH_MAX] = {};
    // readlink writes no terminating NUL, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return {};
    // Two levels up from the executable, then into lib: /opt/tool/bin/app leads to
    // /opt/tool/lib/libKinemath.so.
    return std::filesystem::path(std::string(exe, static_cast<std::size_t>(n))).parent_path().parent_path() / "lib" /
           kLibraryName;
}

// Opens the library and resolves every entry on its handle; the caller holds the lock.
void OpenLibrary(Binding& b) {
    const std::filesystem::path path = LibraryPath();
    // With an error code, exists returns false on a file system error instead of throwing its own
    // exception type, so callers see only VbError.
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        throw vb::VbError(vb::VbErrFileNotFound, "File not found: Kinemath");
    // Once loaded the library stays for the life of the process: it keeps its transform plans
    // and their work memory (and its transform engine its own tables) until the process ends, so
    // forgetting the binding never unmaps what they point to.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // dlerror can return null, and building a string from null is undefined; the path stands
        // in for the missing text.
        const char* reason = dlerror();
        throw vb::VbError(vb::VbErrDllLoad, std::string("Error in loading DLL: ") + (reason ? reason : path.string()));
    }
    b.handle = handle;
    // A missing symbol is stored as null and does not stop the opening: the other entries stay
    // usable, and Resolve raises the error only when the missing one is called. The stores can be
    // relaxed because the release store of open below publishes them.
    for (std::size_t i = 0; i < kEntries; ++i) b.entries[i].store(dlsym(handle, kNames[i]), std::memory_order_relaxed);
    b.opens.fetch_add(1, std::memory_order_relaxed);
    b.open.store(true, std::memory_order_release);
}

// The address a call of `id` goes to; raises 53, 48 or 453.
void* Resolve(EntryId id) {
    Binding& b = TheBinding();
    const auto i = static_cast<std::size_t>(id);
    // Counted first, so a test sees the attempt even when the library is absent. Calls a wrapper
    // turns down for a short span never get here.
    b.calls[i].fetch_add(1, std::memory_order_relaxed);
    // A replacement is taken before the library is looked at, so a replaced entry works with no
    // library installed.
    if (void* f = b.replaced[i].load(std::memory_order_acquire)) return f;
    if (!b.open.load(std::memory_order_acquire)) {
        std::lock_guard lock(b.mutex);
        // Checked again under the lock, since another thread may have opened the library while
        // this one waited. If OpenLibrary throws, open stays false and the next call tries again.
        if (!b.open.load(std::memory_order_relaxed)) OpenLibrary(b);
    }
    void* f = b.entries[i].load(std::memory_order_relaxed);
    if (!f)
        throw vb::VbError(vb::VbErrDllEntryNotFound,
                          std::string("Specified DLL function not found: ") + kNames[i] + " in Kinemath");
    return f;
}

// The function type comes from EntryTraits for this id, so the compiler checks and converts the
// arguments against the entry's declared signature. A wrong declaration there would not be noticed
// by dlsym, which knows names only.
template <EntryId id, class... A>
std::int32_t Call(A... args) {
    auto* f = reinterpret_cast<typename EntryTraits<id>::Fn*>(Resolve(id));
    return f(args...);
}

// An empty span goes to the entry as a null pointer.
template <class T>
T* Pointer(std::span<T> s) {
    // The test is needed because an empty span may still carry a non-null address, which the entry
    // would take for real data.
    return s.empty() ? nullptr : s.data();
}

// A header size the binding can compute with: a finite whole number from 1 to INT32_MAX.
bool HeaderSize(double v, long& size) {
    // The range test is written as a negation so that NaN, which fails every comparison, is
    // refused too. It also comes before the cast, because converting a double beyond the range of
    // long is undefined. 3.0 passes; 0, 2.5 and infinity do not.
    if (!(v >= 1 && v <= static_cast<double>(INT32_MAX)) || v != std::floor(v)) return false;
    size = static_cast<long>(v);
    return true;
}

// An input span shorter than its header, or than what its header names (a header the entry
// refuses is left to the entry).
bool InputShort(std::span<const double> a) {
    // An empty span is not short: it becomes a null pointer that the entry judges. A single Double
    // is short, since the header alone takes two. A 2 x 3 header needs 8 Doubles, the two sizes
    // and six values.
    if (a.empty()) return false;
    if (a.size() < 2) return true;
    const auto s = ReadShape(a);
    return s && a.size() < MatrixSize(s->rows, s->cols);
}

// An output span that is given and holds fewer than `needed` Doubles.
bool OutputShort(std::span<double> out, std::size_t needed) { return !out.empty() && out.size() < needed; }

// Columns of a valid header, 0 otherwise.
long ColumnsOf(std::span<const double> a) {
    // Callers use the 0 to skip their output checks, because without a valid header there is no
    // size to measure against.
    const auto s = ReadShape(a);
    return s ? s->cols : 0;
}

}  // namespace

// Values fill the matrix row by row behind the two sizes. Too few leave zeros at the end and
// surplus ones are dropped: Matrix(2, 2) with 1, 2, 3 gives 2, 2, 1, 2, 3, 0.
std::vector<double> Matrix(long rows, long cols, std::span<const double> values) {
    std::vector<double> m(MatrixSize(rows, cols), 0.0);
    m[0] = static_cast<double>(rows);
    m[1] = static_cast<double>(cols);
    std::copy_n(values.begin(), std::min(values.size(), m.size() - 2), m.begin() + 2);
    return m;
}

// A vector is a matrix of one row, so three values take five Doubles and ColumnsOf gives back
// their number.
std::vector<double> Vector(std::span<const double> values) {
    return Matrix(1, static_cast<long>(values.size()), values);
}

// A block array has a header of three, a leading 1 and the two sizes, followed by zeros for the
// caller or an entry to fill. Two points at three positions take 3 + 6 = 9 Doubles.
std::vector<double> BlockArray(long points, long positions) {
    std::vector<double> b(3 + static_cast<std::size_t>(points) * static_cast<std::size_t>(positions), 0.0);
    b[0] = 1.0;
    b[1] = static_cast<double>(points);
    b[2] = static_cast<double>(positions);
    return b;
}

std::optional<Shape> ReadShape(std::span<const double> matrix) {
    Shape s;
    // The length is tested first, so the two header Doubles are read only when they exist. The
    // span may still be shorter than the shape says; InputShort checks that.
    if (matrix.size() < 2 || !HeaderSize(matrix[0], s.rows) || !HeaderSize(matrix[1], s.cols)) return std::nullopt;
    return s;
}

double MatrixAt(std::span<const double> matrix, long r, long c) {
    // Row and column count from 0, and nothing is checked, so the caller needs a valid header and
    // indices inside it. In a 2 x 3 matrix, r = 1 and c = 2 give index 2 + 3 + 2 = 7, the last of
    // its 8 Doubles.
    return matrix[2 + static_cast<std::size_t>(r) * static_cast<std::size_t>(matrix[1]) + static_cast<std::size_t>(c)];
}

// The result holds two Doubles for each row of a square input: a 3 x 3 matrix of 11 Doubles needs
// an output of 2 + 6 = 8. For a matrix that is not square the output is not measured, and the
// entry gives the answer.
std::int32_t eig(std::span<double> out, std::span<const double> a) {
    if (!a.empty()) {
        if (a.size() < 2) return KINEMATH_OUTPUT_TOO_SMALL;
        if (const auto s = ReadShape(a)) {
            if (a.size() < MatrixSize(s->rows, s->cols)) return KINEMATH_OUTPUT_TOO_SMALL;
            if (s->rows == s->cols && !out.empty() && out.size() < MatrixSize(s->rows, 2))
                return KINEMATH_OUTPUT_TOO_SMALL;
        }
    }
    return Call<EntryId::eig>(Pointer(out), Pointer(a));
}

std::int32_t CursorData(std::span<const double> samples, std::int32_t first, std::int32_t last, std::int32_t upperBound,
                        double& max, double& min, double& rms) {
    // upperBound is the index of the last sample, hence the added one: a bound of 99 needs 100
    // samples. The samples are plain values without a header. A negative bound is tested first,
    // because its conversion to size_t would give a huge number.
    if (!samples.empty() && upperBound >= 0 && samples.size() < static_cast<std::size_t>(upperBound) + 1)
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::CursorData>(Pointer(samples), first, last, upperBound, &max, &min, &rms);
}

std::int32_t divide_freq(std::span<const double> bode, std::span<double> gain, std::span<double> phase,
                         std::span<double> freq) {
    if (InputShort(bode)) return KINEMATH_OUTPUT_TOO_SMALL;
    // A positive column count proves the header is valid, so bode[0] can be read. The combined
    // response is split only when it has three rows; another row count is left to the entry.
    if (const long n = ColumnsOf(bode); n > 0 && bode[0] == 3.0) {
        if (bode.size() < CombinedResponseSize(n)) return KINEMATH_OUTPUT_TOO_SMALL;
        // Each of the three results is a 1 x n vector, so it needs its two header Doubles besides
        // the n values. An empty one passes the check.
        for (auto out : {gain, phase, freq})
            if (OutputShort(out, MatrixSize(1, n))) return KINEMATH_OUTPUT_TOO_SMALL;
    }
    return Call<EntryId::divide_freq>(Pointer(bode), Pointer(gain), Pointer(phase), Pointer(freq));
}

std::int32_t ss_dbode(std::span<double> bode, std::span<const double> A, std::span<const double> B,
                      std::span<const double> C, std::span<const double> D, double ts, std::span<const double> freq) {
    for (auto in : {A, B, C, D, freq})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    // The number of frequencies alone fixes the size of the response. Whether A, B, C and D fit
    // one another is for the entry to decide; here each is measured only against its own header.
    if (const long n = ColumnsOf(freq); n > 0 && OutputShort(bode, CombinedResponseSize(n)))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::ss_dbode>(Pointer(bode), Pointer(A), Pointer(B), Pointer(C), Pointer(D), ts, Pointer(freq));
}

namespace {

// The checks of the wrappers that write a response as three vectors: the inputs hold their
// headers' values, each output the 1 x N vector of the input frequencies.
bool ResponseSpansShort(std::span<double> g, std::span<double> p, std::span<double> f, std::span<const double> gM,
                        std::span<const double> pM, std::span<const double> fM) {
    for (auto in : {gM, pM, fM})
        if (InputShort(in)) return true;
    // The frequency vector fixes N for all three outputs. When its header is refused the outputs
    // stay unmeasured, and the entry answers the bad header.
    const long n = ColumnsOf(fM);
    if (n == 0) return false;
    for (auto out : {g, p, f})
        if (OutputShort(out, MatrixSize(1, n))) return true;
    return false;
}

}  // namespace

// The three outputs come first and the measured response after them, in the order gain, phase,
// frequency that ResponseSpansShort expects.
std::int32_t voloop(std::span<double> g, std::span<double> p, std::span<double> f, std::span<const double> gM,
                    std::span<const double> pM, std::span<const double> fM, double vg2, double vic, double jm,
                    double ts) {
    if (ResponseSpansShort(g, p, f, gM, pM, fM)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::voloop>(Pointer(g), Pointer(p), Pointer(f), Pointer(gM), Pointer(pM), Pointer(fM), vg2, vic,
                                 jm, ts);
}

// Takes the same arguments under the same span checks as voloop and differs only in the entry it
// calls, so the two must be kept in step.
std::int32_t vcloop(std::span<double> g, std::span<double> p, std::span<double> f, std::span<const double> gM,
                    std::span<const double> pM, std::span<const double> fM, double vg2, double vic, double jm,
                    double ts) {
    if (ResponseSpansShort(g, p, f, gM, pM, fM)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::vcloop>(Pointer(g), Pointer(p), Pointer(f), Pointer(gM), Pointer(pM), Pointer(fM), vg2, vic,
                                 jm, ts);
}

namespace {

// Doubles of the matrix a valid header names, 0 otherwise.
std::size_t SizeOf(std::span<const double> a) {
    // A size of 0 makes OutputShort answer false for every span, which leaves a refused header to
    // the entry.
    const auto s = ReadShape(a);
    return s ? MatrixSize(s->rows, s->cols) : 0;
}

}  // namespace

std::int32_t add(std::span<double> out, std::span<const double> a, std::span<const double> b) {
    if (InputShort(a) || InputShort(b)) return KINEMATH_OUTPUT_TOO_SMALL;
    // The output is measured by the first operand. A second operand of another shape is not turned
    // down here but passed on.
    if (OutputShort(out, SizeOf(a))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::add>(Pointer(out), Pointer(a), Pointer(b));
}

std::int32_t copy(std::span<double> dst, std::span<const double> src) {
    // The destination needs room for the source's header as well as its values, so a 1 x 4 vector
    // takes 6 Doubles.
    if (InputShort(src) || OutputShort(dst, SizeOf(src))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::copy>(Pointer(dst), Pointer(src));
}

std::int32_t mult(std::span<double> out, std::span<const double> a, std::span<const double> b) {
    if (InputShort(a) || InputShort(b)) return KINEMATH_OUTPUT_TOO_SMALL;
    const auto x = ReadShape(a), y = ReadShape(b);
    if (x && y) {
        // Stays 0 when the shapes do not fit together, so the output check passes and the entry
        // reports the mismatch.
        std::size_t needed = 0;
        // A 1 x 1 operand scales the other, so the result takes the other's shape, and this is
        // tested before the rule for inner sizes. A 2 x 3 times a 3 x 4 needs 2 x 4, or 10
        // Doubles; a 2 x 3 times a 1 x 1 needs 8.
        if (y->rows * y->cols == 1)
            needed = MatrixSize(x->rows, x->cols);
        else if (x->rows * x->cols == 1)
            needed = MatrixSize(y->rows, y->cols);
        else if (x->cols == y->rows)
            needed = MatrixSize(x->rows, y->cols);
        if (OutputShort(out, needed)) return KINEMATH_OUTPUT_TOO_SMALL;
    }
    return Call<EntryId::mult>(Pointer(out), Pointer(a), Pointer(b));
}

std::int32_t gain_search(std::span<double> work, std::span<double> evalOut, std::span<const double> settle,
                         std::span<const double> v10, std::span<const double> v14, std::span<const double> overshoot,
                         std::span<const double> inpBreak, std::span<const double> weights7, double inposRad) {
    for (auto in : {settle, v10, v14, overshoot, inpBreak})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    // The weights are seven plain Doubles without a header, so InputShort, which would read the
    // first two as sizes, must not be used on them.
    if (!weights7.empty() && weights7.size() < 7) return KINEMATH_OUTPUT_TOO_SMALL;
    // The evaluation result takes the shape of the settle matrix.
    if (OutputShort(evalOut, SizeOf(settle))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::gain_search>(Pointer(work), Pointer(evalOut), Pointer(settle), Pointer(v10), Pointer(v14),
                                      Pointer(overshoot), Pointer(inpBreak), Pointer(weights7), inposRad);
}

std::int32_t atu_gain(std::span<double> out, double level, double jTotal, double jMotor) {
    // The eight results are plain Doubles; there is no matrix header to add.
    if (OutputShort(out, 8)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::atu_gain>(Pointer(out), level, jTotal, jMotor);
}

std::int32_t conv(std::span<double> out, std::span<const double> a, std::span<const double> b) {
    if (InputShort(a) || InputShort(b)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (const long na = ColumnsOf(a), nb = ColumnsOf(b); na > 0 && nb > 0) {
        // The product of na and nb coefficients has na + nb - 1: three and four give six, so the
        // output needs 8 Doubles. With 10 and 10 the 19 are capped at 14, so an output of 16
        // Doubles passes and the entry can give its refusal.
        const long most = std::min(na + nb - 1, 14L);  // a longer product is refused, not written
        if (OutputShort(out, MatrixSize(1, most))) return KINEMATH_OUTPUT_TOO_SMALL;
    }
    return Call<EntryId::conv>(Pointer(out), Pointer(a), Pointer(b));
}

std::int32_t filNH(std::span<double> num, std::span<double> den, double freqHz, std::int32_t widthCode,
                   std::int32_t depthCode, double ts) {
    // Numerator and denominator each have three coefficients behind a 1 x 3 header, five Doubles
    // in all.
    if (OutputShort(num, MatrixSize(1, 3)) || OutputShort(den, MatrixSize(1, 3))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::filNH>(Pointer(num), Pointer(den), freqHz, widthCode, depthCode, ts);
}

std::int32_t filLPF(std::span<double> num, std::span<double> den, double w, double vg2, double gd2, double ts,
                    std::int32_t mode) {
    // One coefficient fewer than in filNH: 1 x 2 vectors of four Doubles each.
    if (OutputShort(num, MatrixSize(1, 2)) || OutputShort(den, MatrixSize(1, 2))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::filLPF>(Pointer(num), Pointer(den), w, vg2, gd2, ts, mode);
}

std::int32_t bode2(std::span<double> out, std::span<const double> num, std::span<const double> den,
                   std::span<const double> freq) {
    for (auto in : {num, den, freq})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    // The output is sized by the frequencies, not by the length of the two polynomials.
    if (const long n = ColumnsOf(freq); n > 0 && OutputShort(out, CombinedResponseSize(n)))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::bode2>(Pointer(out), Pointer(num), Pointer(den), Pointer(freq));
}

// Applies the same checks as bode2 and passes the sample time ts on as well.
std::int32_t dbode2(std::span<double> out, std::span<const double> num, std::span<const double> den,
                    std::span<const double> freq, double ts) {
    for (auto in : {num, den, freq})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (const long n = ColumnsOf(freq); n > 0 && OutputShort(out, CombinedResponseSize(n)))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::dbode2>(Pointer(out), Pointer(num), Pointer(den), Pointer(freq), ts);
}

std::int32_t FreqRespSerialSynthesis(std::span<double> g, std::span<double> p, std::span<double> f,
                                     std::span<const double> g1, std::span<const double> p1, std::span<const double> f1,
                                     std::span<const double> g2, std::span<const double> p2,
                                     std::span<const double> f2) {
    // The second response is checked here because ResponseSpansShort takes only one. The first
    // goes there together with the outputs, so f1 fixes the length of the result.
    for (auto in : {g2, p2, f2})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (ResponseSpansShort(g, p, f, g1, p1, f1)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::FreqRespSerialSynthesis>(Pointer(g), Pointer(p), Pointer(f), Pointer(g1), Pointer(p1),
                                                  Pointer(f1), Pointer(g2), Pointer(p2), Pointer(f2));
}

std::int32_t FreqRespFBSynthesis(std::span<double> g, std::span<double> p, std::span<double> f,
                                 std::span<const double> g1, std::span<const double> p1, std::span<const double> f1,
                                 std::span<const double> g2, std::span<const double> p2, std::span<const double> f2,
                                 std::int32_t sign) {
    // The span checks match those of FreqRespSerialSynthesis; sign goes to the entry unchanged and
    // has no effect on them.
    for (auto in : {g2, p2, f2})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (ResponseSpansShort(g, p, f, g1, p1, f1)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::FreqRespFBSynthesis>(Pointer(g), Pointer(p), Pointer(f), Pointer(g1), Pointer(p1), Pointer(f1),
                                              Pointer(g2), Pointer(p2), Pointer(f2), sign);
}

std::int32_t margin2(std::span<double> gmPair, std::span<double> pmPair, std::span<const double> gain,
                     std::span<const double> phase, std::span<const double> freq) {
    for (auto in : {gain, phase, freq})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    // Each pair is a 1 x 2 matrix, so a given span needs four Doubles, not two.
    if (OutputShort(gmPair, MatrixSize(1, 2)) || OutputShort(pmPair, MatrixSize(1, 2)))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::margin2>(Pointer(gmPair), Pointer(pmPair), Pointer(gain), Pointer(phase), Pointer(freq));
}

namespace {

// A block-array input shorter than its header, or than the blocks its header names (a header the
// entry refuses is left to the entry).
bool BlockInputShort(std::span<const double> a) {
    if (a.empty()) return false;
    // The header is three long here, so the limit is one more than in InputShort.
    if (a.size() < 3) return true;
    long points = 0, positions = 0;
    // Only the two sizes are judged; the leading Double is not looked at. The short-circuit order
    // means both sizes are set before BlockArraySize uses them.
    return HeaderSize(a[1], points) && HeaderSize(a[2], positions) && a.size() < BlockArraySize(points, positions);
}

// The loop entries' machine inputs hold what their headers name.
bool MachineSpansShort(std::span<const double> freq, std::span<const double> gain, std::span<const double> phase) {
    // The frequencies are an ordinary matrix while gain and phase are block arrays. Swapping the
    // two checks would read the wrong header fields.
    return InputShort(freq) || BlockInputShort(gain) || BlockInputShort(phase);
}

// Tested before positions is used in a size, since a negative count would turn into a huge one. A
// count out of range skips the output checks and is left to the entry.
bool PositionsValid(std::int32_t positions) { return positions >= 1 && positions <= kLoopMaxPositions; }

}  // namespace

std::int32_t KC_PVloopFR(std::span<double> gm, std::span<double> pm, std::span<double> pmFreq, std::span<double> gmFreq,
                         std::span<double> freq12, std::span<double> gain1, std::span<double> phase1,
                         std::span<double> gain2, std::span<double> phase2, std::span<double> freq34,
                         std::span<double> gain3, std::span<double> phase3, std::span<double> gain4,
                         std::span<double> phase4, std::int32_t positions, double jm, double tv, double tp,
                         std::span<const double> freq, std::span<const double> gain, std::span<const double> phase,
                         std::span<const double> tuning) {
    if (MachineSpansShort(freq, gain, phase) || InputShort(tuning)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (PositionsValid(positions)) {
        // The four margin outputs hold two values per position, so three positions need 3 + 2 * 3
        // = 9 Doubles in each.
        for (auto out : {gm, pm, pmFreq, gmFreq})
            if (OutputShort(out, BlockArraySize(2, positions))) return KINEMATH_OUTPUT_TOO_SMALL;
        if (const long n = ColumnsOf(freq); n > 0) {
            // The frequencies are shared by all positions and need one vector per group; the eight
            // gain and phase outputs below hold n points for every position.
            for (auto out : {freq12, freq34})
                if (OutputShort(out, MatrixSize(1, n))) return KINEMATH_OUTPUT_TOO_SMALL;
            for (auto out : {gain1, phase1, gain2, phase2, gain3, phase3, gain4, phase4})
                if (OutputShort(out, BlockArraySize(n, positions))) return KINEMATH_OUTPUT_TOO_SMALL;
        }
    }
    return Call<EntryId::KC_PVloopFR>(Pointer(gm), Pointer(pm), Pointer(pmFreq), Pointer(gmFreq), Pointer(freq12),
                                      Pointer(gain1), Pointer(phase1), Pointer(gain2), Pointer(phase2), Pointer(freq34),
                                      Pointer(gain3), Pointer(phase3), Pointer(gain4), Pointer(phase4), positions, jm,
                                      tv, tp, Pointer(freq), Pointer(gain), Pointer(phase), Pointer(tuning));
}

std::int32_t KC_FBGainTune_1(std::span<double> tuning, std::int32_t positions, std::int32_t mode,
                             double targetGainMargin, double targetPhaseMargin, double jm,
                             std::span<const double> inertias, std::int32_t reserved, std::span<const double> freq,
                             std::span<const double> gain, std::span<const double> phase, std::span<double> diagnosis,
                             std::span<double> spare) {
    // The tuning span is both input and output. It must arrive with a header, and that header is
    // what its length is measured against, through a const view because InputShort takes read-only
    // spans.
    if (MachineSpansShort(freq, gain, phase) || BlockInputShort(inertias) ||
        InputShort(std::span<const double>(tuning)))
        return KINEMATH_OUTPUT_TOO_SMALL;
    // These two outputs have one fixed size, whatever the number of positions or frequencies.
    for (auto out : {diagnosis, spare})
        if (OutputShort(out, kTuningOutputSize)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::KC_FBGainTune_1>(Pointer(tuning), positions, mode, targetGainMargin, targetPhaseMargin, jm,
                                          Pointer(inertias), reserved, Pointer(freq), Pointer(gain), Pointer(phase),
                                          Pointer(diagnosis), Pointer(spare));
}

// The three inputs are plain arrays of n Doubles with no header, so n is the only measure of their
// length. The two results are references, so the entry always receives valid addresses for them.
std::int32_t NijiOptParam(std::span<const double> gain, std::span<const double> phase, std::span<const double> freq,
                          std::int32_t n, double pg2, double vg2, double vic, double j, double dKm, double& kvg,
                          double& wl, double wlpf) {
    // A count the entry refuses (outside 1 .. 500) reads nothing: the entry answers it.
    if (n > 0 && n <= 500)
        for (auto in : {gain, phase, freq})
            if (!in.empty() && in.size() < static_cast<std::size_t>(n)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::NijiOptParam>(Pointer(gain), Pointer(phase), Pointer(freq), n, pg2, vg2, vic, j, dKm, &kvg,
                                       &wl, wlpf);
}

std::int32_t filt_param(double kgv, double wl, std::span<double> out) {
    // Six plain Doubles without a header.
    if (OutputShort(out, 6)) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::filt_param>(kgv, wl, Pointer(out));
}

std::int32_t fft_win_offset(std::span<double> ansdt, std::span<const double> input, std::int32_t window,
                            std::int32_t detrend, std::int32_t floorExp, double period) {
    if (!input.empty()) {
        if (input.size() < 2) return KINEMATH_OUTPUT_TOO_SMALL;
        if (const auto s = ReadShape(input)) {
            if (input.size() < MatrixSize(s->rows, s->cols)) return KINEMATH_OUTPUT_TOO_SMALL;
            // The result is a matrix of two rows with one Double more behind it: an input of 8
            // columns needs 2 + 16 + 1 = 19.
            if (!ansdt.empty() && ansdt.size() < MatrixSize(2, s->cols) + 1) return KINEMATH_OUTPUT_TOO_SMALL;
        }
    }
    return Call<EntryId::fft_win_offset>(Pointer(ansdt), Pointer(input), window, detrend, floorExp, period);
}

std::int32_t VXRD_FRS(std::span<double> bode, double& wp1, double& wz1, std::span<const double> tm711,
                      std::span<const double> tm177, std::span<const double> tm222, std::span<const double> wr711,
                      std::span<const double> wr177, std::span<const double> wr222, std::int32_t n) {
    for (auto in : {tm711, tm177, tm222, wr711, wr177, wr222})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    // Here the output size comes from the argument n, not from an input header. A count below 1 is
    // tested first, so it never reaches the size computation, and the entry answers it.
    if (n > 0 && OutputShort(bode, CombinedResponseSize(n))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::VXRD_FRS>(Pointer(bode), &wp1, &wz1, Pointer(tm711), Pointer(tm177), Pointer(tm222),
                                   Pointer(wr711), Pointer(wr177), Pointer(wr222), n);
}

namespace {

// The checks of the identification's wrappers: the inputs hold their headers' values, the
// matrices what a model of the largest order takes.
bool IdentificationSpansShort(std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D,
                              std::initializer_list<std::span<const double>> inputs) {
    for (auto in : inputs)
        if (InputShort(in)) return true;
    // The matrices are measured for the largest order, whatever order the identification ends
    // with, so callers should allocate for kIdentifiedMaxOrder every time.
    return OutputShort(A, MatrixSize(kIdentifiedMaxOrder, kIdentifiedMaxOrder)) ||
           OutputShort(B, MatrixSize(kIdentifiedMaxOrder, 1)) || OutputShort(C, MatrixSize(1, kIdentifiedMaxOrder)) ||
           OutputShort(D, MatrixSize(1, 1));
}

}  // namespace

std::int32_t VXRD_F2DSS(std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D, double& je,
                        double& wmax, std::span<const double> tm222, std::span<const double> wr222, double ts,
                        std::span<const double> gain, std::span<const double> phase, std::span<const double> freq,
                        std::int32_t n) {
    // The five inputs are listed by hand, so an input added to the signature has to be added here
    // too.
    if (IdentificationSpansShort(A, B, C, D, {tm222, wr222, gain, phase, freq})) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::VXRD_F2DSS>(Pointer(A), Pointer(B), Pointer(C), Pointer(D), &je, &wmax, Pointer(tm222),
                                     Pointer(wr222), ts, Pointer(gain), Pointer(phase), Pointer(freq), n);
}

std::int32_t VXRD_F2DSS_1(std::span<double> A, std::span<double> B, std::span<double> C, std::span<double> D,
                          double& je, double& wmax, std::span<const double> tm222, std::span<const double> wr222,
                          double ts, std::span<const double> gain, std::span<const double> phase,
                          std::span<const double> freq, std::int32_t n) {
    // The list is the same as in VXRD_F2DSS; only the entry differs.
    if (IdentificationSpansShort(A, B, C, D, {tm222, wr222, gain, phase, freq})) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::VXRD_F2DSS_1>(Pointer(A), Pointer(B), Pointer(C), Pointer(D), &je, &wmax, Pointer(tm222),
                                       Pointer(wr222), ts, Pointer(gain), Pointer(phase), Pointer(freq), n);
}

namespace {

// The checks of the simulation's wrappers: the pattern holds what its header names, every record
// its size, `info` 2, and each result span the samples the run will write (a run the entry
// refuses writes nothing, so its spans are not measured).
bool SimulationSpansShort(std::initializer_list<std::span<double>> results, std::span<const double> pattern,
                          std::span<const double> motor, std::span<const double> machine, std::span<const double> gains,
                          std::span<const double> consts, std::span<double> info, double totalTime, double ts) {
    if (InputShort(pattern)) return true;
    // The records are plain arrays of fixed size without headers, so each is paired with its own
    // constant instead of going through InputShort.
    const std::pair<std::span<const double>, std::size_t> records[] = {{motor, kSimMotorRecordSize},
                                                                       {machine, kSimMachineRecordSize},
                                                                       {gains, kSimGainRecordSize},
                                                                       {consts, kSimModelConstantsSize}};
    for (const auto& [record, size] : records)
        if (!record.empty() && record.size() < size) return true;
    if (OutputShort(info, kSimResultInfoSize)) return true;
    // The sample count must be the one the entry itself arrives at, since the entry writes that
    // many values to each result. A count that came out lower here would let a short span through.
    const long samples = SimulationSamples(totalTime, ts);
    // Refused runs return before the conversion to size_t, where a negative count would become a
    // huge one.
    if (samples < 1 || samples > KINEMATH_SIMULATION_MAX_SAMPLES) return false;
    for (auto out : results)
        if (OutputShort(out, static_cast<std::size_t>(samples))) return true;
    return false;
}

}  // namespace

std::int32_t rmfc1_kc(std::span<double> ch51, std::span<double> ch2, std::span<double> ch52,
                      std::span<const double> pattern, std::span<double> ch3, std::span<double> ch54,
                      std::span<double> ch1, std::span<double> aux, std::span<double> ch4, std::span<double> ch55,
                      std::span<double> ch56, double ts, std::span<const double> motor, std::span<const double> machine,
                      std::span<const double> gains, std::span<const double> consts, double totalTime,
                      double pulsesPerRev, std::span<double> info) {
    // All ten result channels are listed, each needing one Double per sample. A channel left out
    // of this list would go to the entry unmeasured; one that is not wanted can be passed empty.
    if (SimulationSpansShort({ch51, ch2, ch52, ch3, ch54, ch1, aux, ch4, ch55, ch56}, pattern, motor, machine, gains,
                             consts, info, totalTime, ts))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::rmfc1_kc>(Pointer(ch51), Pointer(ch2), Pointer(ch52), Pointer(pattern), Pointer(ch3),
                                   Pointer(ch54), Pointer(ch1), Pointer(aux), Pointer(ch4), Pointer(ch55),
                                   Pointer(ch56), ts, Pointer(motor), Pointer(machine), Pointer(gains), Pointer(consts),
                                   totalTime, pulsesPerRev, Pointer(info));
}

std::int32_t rmfc2_kc(std::span<double> ch51, std::span<double> ch2, std::span<double> ch52,
                      std::span<const double> pattern, std::span<double> ch3, std::span<double> ch54,
                      std::span<double> ch1, std::span<double> aux, std::span<double> ch4, std::span<double> ch55,
                      std::span<double> ch56, double ts, std::span<const double> motor, std::span<const double> machine,
                      std::span<const double> gains, std::span<const double> consts, double totalTime,
                      std::span<const double> A, std::span<const double> B, std::span<const double> C,
                      std::span<const double> D, double pulsesPerRev, std::span<double> info) {
    // The four matrices are the only addition to the checks of rmfc1_kc. They are inputs with
    // headers, while the machine, motor and gain records have none.
    for (auto in : {A, B, C, D})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (SimulationSpansShort({ch51, ch2, ch52, ch3, ch54, ch1, aux, ch4, ch55, ch56}, pattern, motor, machine, gains,
                             consts, info, totalTime, ts))
        return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::rmfc2_kc>(
        Pointer(ch51), Pointer(ch2), Pointer(ch52), Pointer(pattern), Pointer(ch3), Pointer(ch54), Pointer(ch1),
        Pointer(aux), Pointer(ch4), Pointer(ch55), Pointer(ch56), ts, Pointer(motor), Pointer(machine), Pointer(gains),
        Pointer(consts), totalTime, Pointer(A), Pointer(B), Pointer(C), Pointer(D), pulsesPerRev, Pointer(info));
}

std::int32_t KC_MSim2_1(std::span<const double> params, std::span<const double> motor, std::span<const double> drive,
                        std::span<const double> A, std::span<const double> B, std::span<const double> C,
                        std::span<const double> D, std::span<const double> command, double modelPeriod,
                        double commandStep, double friction, std::int32_t capacity, std::int32_t code1,
                        std::int32_t code2, std::int32_t code3, std::span<double> eval, std::span<double> trace1,
                        std::span<double> trace2, std::span<double> trace3, std::span<double> trace4, double& outPeriod,
                        std::int32_t& simFlag) {
    // Unlike in the rmfc wrappers, params, motor and drive carry matrix headers here, so they are
    // measured by these and not by fixed record sizes.
    for (auto in : {params, motor, drive, A, B, C, D, command})
        if (InputShort(in)) return KINEMATH_OUTPUT_TOO_SMALL;
    if (OutputShort(eval, kOffGsEvalSize)) return KINEMATH_OUTPUT_TOO_SMALL;
    // The traces are sized by the capacity the caller states, not by the length of the run: a
    // capacity of 100 needs 102 Doubles in each. A capacity below 1 is left to the entry.
    if (capacity >= 1)
        for (auto trace : {trace1, trace2, trace3, trace4})
            if (OutputShort(trace, MatrixSize(1, capacity))) return KINEMATH_OUTPUT_TOO_SMALL;
    return Call<EntryId::KC_MSim2_1>(Pointer(params), Pointer(motor), Pointer(drive), Pointer(A), Pointer(B),
                                     Pointer(C), Pointer(D), Pointer(command), modelPeriod, commandStep, friction,
                                     capacity, code1, code2, code3, Pointer(eval), Pointer(trace1), Pointer(trace2),
                                     Pointer(trace3), Pointer(trace4), &outPeriod, &simFlag);
}

// Returns the binding to its first state, so the next call opens the library again and looks at
// TWR_KINEMATH anew. No other thread may be in a wrapper meanwhile: Resolve reads the entries
// without the lock and could find one already cleared.
void ResetBinding() {
    Binding& b = TheBinding();
    std::lock_guard lock(b.mutex);
    // This gives back the reference of dlopen, but RTLD_NODELETE keeps the library mapped, so its
    // state survives the reset.
    if (b.handle) dlclose(b.handle);
    b.handle = nullptr;
    b.open.store(false, std::memory_order_release);
    for (std::size_t i = 0; i < kEntries; ++i) {
        b.entries[i].store(nullptr);
        b.replaced[i].store(nullptr);
        b.calls[i].store(0);
    }
    b.opens.store(0);
}

namespace test {

// The address must have exactly the entry's signature, because Call casts it without a check. A
// null pointer removes the replacement and sends calls to the library again.
void ReplaceEntryAddress(EntryId id, void* f) {
    TheBinding().replaced[static_cast<std::size_t>(id)].store(f, std::memory_order_release);
}

// Includes calls that went to a replacement or failed to resolve, but not those a wrapper turned
// down for a short span.
int Calls(EntryId id) { return TheBinding().calls[static_cast<std::size_t>(id)].load(); }

// Counts successful openings since the last reset, so it is 0 or 1 however many threads called; it
// stays 0 while only replaced entries are used.
int Opens() { return TheBinding().opens.load(); }

}  // namespace test

}  // namespace twr::kinemath
