// Small blocks of task memory and BSTRs, kept per thread for reuse as the system's automation run
// time keeps freed strings: a short text handed out and freed at once does not go through the
// general allocator each time. Every block is an ordinary malloc block, so it may be freed on
// another thread or reallocated. Off under the address sanitizer, so that it still finds a use
// after free or a double free.
#pragma once
#include <cstddef>

namespace twr::com::detail {

// A block with at least `bytes` usable bytes (at least one); null when out of memory. Used only
// inside the runtime library, so called without the loader's indirection.
[[gnu::visibility("hidden")]] void* AllocBlock(std::size_t bytes);
// Frees a block of malloc (null is allowed). `bytes` is the size asked of AllocBlock when the
// caller knows it, else 0 (the block's own size is looked up).
[[gnu::visibility("hidden")]] void FreeBlock(void* p, std::size_t bytes);
// Resizes a block of AllocBlock to at least `bytes` usable bytes, in place where malloc can; the
// contents up to the smaller size stay. Null (the old block untouched) when out of memory.
[[gnu::visibility("hidden")]] void* ReallocBlock(void* p, std::size_t bytes);

}  // namespace twr::com::detail
