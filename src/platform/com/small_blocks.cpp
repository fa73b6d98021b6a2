#include "platform/com/small_blocks.h"

#include <malloc.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TWR_KEEP_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TWR_KEEP_SMALL_BLOCKS 0
#endif
#endif
#ifndef TWR_KEEP_SMALL_BLOCKS
#define TWR_KEEP_SMALL_BLOCKS 1
#endif

namespace twr::com::detail {

#if TWR_KEEP_SMALL_BLOCKS

namespace {

// Three sizes; a few blocks of each are kept per thread.
constexpr std::size_t kSizes[] = {32, 64, 128};
constexpr int kKinds = 3;
constexpr int kKept = 8;

// The size kind a request falls in (-1: larger than the largest).
int KindOfRequest(std::size_t bytes) { return bytes <= 32 ? 0 : bytes <= 64 ? 1 : bytes <= 128 ? 2 : -1; }

// The kind a freed block can serve: its usable size at least the kind's, and less than twice it,
// so that a large block is not kept for small requests.
int KindOfBlock(std::size_t usable) {
    return usable >= 256 ? -1 : usable >= 128 ? 2 : usable >= 64 ? 1 : usable >= 32 ? 0 : -1;
}

// Plain data, so that reaching it costs no construction check. The runtime library is loaded with
// the program (every program and server links it), so its thread data can sit in the threads'
// initial block, reached without a look-up.
struct Shelf {
    void* blocks[kKinds][kKept];
    unsigned char count[kKinds];
    bool armed;   // the closer below is registered for this thread
    bool closed;  // the thread is ending: blocks go straight back to malloc
};
[[gnu::tls_model("initial-exec")]] thread_local Shelf shelf;

// Frees the thread's kept blocks when the thread ends.
struct ShelfCloser {
    bool touched = false;
    ~ShelfCloser() {
        shelf.closed = true;
        for (int k = 0; k < kKinds; ++k) {
            for (int i = 0; i < shelf.count[k]; ++i) std::free(shelf.blocks[k][i]);
            shelf.count[k] = 0;
        }
    }
};
thread_local ShelfCloser closer;

}  // namespace

void* AllocBlock(std::size_t bytes) {
    const int kind = KindOfRequest(bytes);
    if (kind < 0) return std::malloc(bytes);
    Shelf& s = shelf;
    if (s.count[kind] > 0) return s.blocks[kind][--s.count[kind]];
    return std::malloc(kSizes[kind]);
}

void* ReallocBlock(void* p, std::size_t bytes) {
    // A block that may later be kept for a size kind is made at least that kind's size, so that
    // what the kind promises holds whichever request it serves next.
    const int kind = KindOfRequest(bytes);
    return std::realloc(p, kind < 0 ? bytes : kSizes[kind]);
}

void FreeBlock(void* p, std::size_t bytes) {
    if (!p) return;
    Shelf& s = shelf;
    if (!s.closed) {
        const int kind = bytes != 0 ? KindOfRequest(bytes) : KindOfBlock(malloc_usable_size(p));
        if (kind >= 0 && s.count[kind] < kKept) {
            if (!s.armed) {
                closer.touched = true;  // registers the closer for this thread
                s.armed = true;
            }
            s.blocks[kind][s.count[kind]++] = p;
            return;
        }
    }
    std::free(p);
}

#else

void* AllocBlock(std::size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }
void FreeBlock(void* p, std::size_t) { std::free(p); }
void* ReallocBlock(void* p, std::size_t bytes) { return std::realloc(p, bytes == 0 ? 1 : bytes); }

#endif

}  // namespace twr::com::detail
