// The one allocator of the middleware's holders, containers and copy routines. It can be made to
// fail at its n-th call, so the out-of-memory answers of the methods (0x10000011, everything held
// freed again) can be shown.
#pragma once
#include <cstddef>

namespace twr::plcmw {

// A block of `bytes` bytes (at least one byte is taken for 0); null when it cannot be had.
void* AllocateArray(std::size_t bytes);
// Frees a block of AllocateArray (null is ignored).
void FreeArray(void* block);
// COM task memory for a client (it frees the block with CoTaskMemFree): the same failure countdown
// as AllocateArray, so a test can make any allocation of a method fail; not counted by
// AllocatedArrays. At least one byte is taken for 0.
void* AllocateTaskMemory(std::size_t bytes);

// Tests: the `n`-th allocation from now fails (1: the next one) and the later ones succeed;
// 0 makes none fail. Reset with the folder's state.
void FailAllocationAt(int n);
// The number of blocks allocated and not freed yet.
long AllocatedArrays();

}  // namespace twr::plcmw
