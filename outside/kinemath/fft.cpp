#include "outside/kinemath/fft.h"

#include <fftw3.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <numbers>
#include <unordered_map>
#include <vector>

namespace kinemath {

namespace {

// FFTW's planner is not thread-safe: every plan is made under this lock. Executing a plan on new
// arrays is, so the cache hands out plans under a short lock of its own and the transforms run
// without any.
std::mutex& PlannerLock() {
    static std::mutex lock;
    return lock;
}

struct Caches {
    std::mutex lock;
    std::unordered_map<long, fftw_plan> plans;
    std::unordered_map<long, std::unique_ptr<const std::vector<double>>> windows;
    std::unordered_map<long, double> windowSums;
};

Caches& TheCaches() {
    static Caches* caches = new Caches;  // kept to the end of the process, never destroyed
    return *caches;
}

template <class T>
T* Aligned(std::size_t count) {
    void* p = fftw_malloc(sizeof(T) * count);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
}

// The plan of length n, made on first use on the helper's own arrays (measuring overwrites them).
fftw_plan PlanOf(long n) {
    Caches& c = TheCaches();
    {
        std::lock_guard lock(c.lock);
        if (const auto it = c.plans.find(n); it != c.plans.end()) return it->second;
    }
    std::lock_guard planning(PlannerLock());
    {
        std::lock_guard lock(c.lock);
        if (const auto it = c.plans.find(n); it != c.plans.end()) return it->second;
    }
    double* in = Aligned<double>(static_cast<std::size_t>(n));
    fftw_complex* out = Aligned<fftw_complex>(static_cast<std::size_t>(n / 2 + 1));
    const fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_MEASURE);
    fftw_free(in);
    fftw_free(out);
    if (!plan) throw std::bad_alloc();
    std::lock_guard lock(c.lock);
    c.plans.emplace(n, plan);
    return plan;
}

}  // namespace

RealTransform::RealTransform(long n) : n_(n), plan_(nullptr), in_(nullptr), out_(nullptr) {
    if (n < 1 || n > kTransformMaxLength) throw std::bad_alloc();
    plan_ = PlanOf(n);
    in_ = Aligned<double>(static_cast<std::size_t>(n));
    try {
        out_ = Aligned<std::complex<double>>(static_cast<std::size_t>(LineCount()));
    } catch (...) {
        fftw_free(in_);
        throw;
    }
}

RealTransform::~RealTransform() {
    fftw_free(in_);
    fftw_free(out_);
}

void RealTransform::Run() { fftw_execute_dft_r2c(plan_, in_, reinterpret_cast<fftw_complex*>(out_)); }

HannTable Hann(long n) {
    Caches& c = TheCaches();
    std::lock_guard lock(c.lock);
    auto& table = c.windows[n];
    if (!table) {
        auto w = std::make_unique<std::vector<double>>(static_cast<std::size_t>(n));
        double sum = 0;
        for (long k = 0; k < n; ++k) {
            (*w)[static_cast<std::size_t>(k)] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * k / n);
            sum += (*w)[static_cast<std::size_t>(k)];
        }
        c.windowSums[n] = sum;
        table = std::move(w);
    }
    return {table->data(), c.windowSums[n]};
}

}  // namespace kinemath
