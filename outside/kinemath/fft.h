// The library's one transform: a real-input forward FFT of any length on FFTW, with the plan of
// each length made once and kept for the process. Every spectrum of the library goes through it.
#pragma once
#include <complex>

struct fftw_plan_s;

namespace kinemath {

// The longest transform the library makes.
inline constexpr long kTransformMaxLength = 1L << 20;

// A real-input forward transform of length n: fill Input() with the n samples, Run(), and read
// the n / 2 + 1 complex lines X(0) .. X(n / 2) from Lines() (the lines above n / 2 are the
// conjugates of those below). Each object has its own aligned arrays, so several threads run
// transforms at once; the plan of a length is made with FFTW_MEASURE on the first use of that
// length, under the library's planning lock.
class RealTransform {
public:
    explicit RealTransform(long n);  // 1 <= n <= kTransformMaxLength; throws std::bad_alloc
    ~RealTransform();
    RealTransform(const RealTransform&) = delete;
    RealTransform& operator=(const RealTransform&) = delete;

    long Length() const { return n_; }
    long LineCount() const { return n_ / 2 + 1; }
    double* Input() { return in_; }
    std::complex<double>* Lines() { return out_; }
    void Run();

private:
    long n_;
    fftw_plan_s* plan_;
    double* in_;
    std::complex<double>* out_;
};

// The periodic Hann window of length n, w(k) = 0.5 - 0.5 cos(2 pi k / n), and the sum of its n
// values; built once per length and kept for the process.
struct HannTable {
    const double* w = nullptr;
    double sum = 0;
};
HannTable Hann(long n);

}  // namespace kinemath
