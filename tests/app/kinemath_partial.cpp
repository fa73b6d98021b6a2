// A library that has the cursor statistics entry but not `eig`: what an older or foreign
// libKinemath.so looks like to the binding.
#include <cstdint>

extern "C" __attribute__((visibility("default"))) std::int32_t CursorData(const double*, std::int32_t, std::int32_t,
                                                                          std::int32_t, double* max, double* min,
                                                                          double* rms) {
    *max = *min = *rms = 42.0;
    return 0;
}
