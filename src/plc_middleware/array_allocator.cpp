#include "plc_middleware/array_allocator.h"

#include <atomic>
#include <cstdlib>

#include "platform/com/com.h"

namespace twr::plcmw {

namespace {
std::atomic<int> failAt{0};
std::atomic<long> live{0};

// Whether this allocation is the one the countdown makes fail.
bool CountdownFails() {
    // The countdown reaches 1 at the allocation that is to fail.
    int n = failAt.load();
    while (n > 0 && !failAt.compare_exchange_weak(n, n - 1)) {
    }
    return n == 1;
}
}  // namespace

void* AllocateArray(std::size_t bytes) {
    if (CountdownFails()) return nullptr;
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block != nullptr) ++live;
    return block;
}

void FreeArray(void* block) {
    if (block == nullptr) return;
    std::free(block);
    --live;
}

void* AllocateTaskMemory(std::size_t bytes) {
    if (CountdownFails()) return nullptr;
    return CoTaskMemAlloc(bytes == 0 ? 1 : bytes);
}

void FailAllocationAt(int n) { failAt = n < 0 ? 0 : n; }

long AllocatedArrays() { return live.load(); }

}  // namespace twr::plcmw
