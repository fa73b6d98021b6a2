// The ways the interface methods hand results of library entries to their clients in COM task
// memory (the client frees the block). Each sets the out pointer to null first and answers the
// entry's code unchanged, or kOutOfMemory (0x10000011, which the methods answer with
// E_OUTOFMEMORY) when memory cannot be had; a failed call frees what was allocated for it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/com/com.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/text_conversion.h"

namespace twr::plcmw {

// Sized read: `query(size)` calls the entry without a buffer to learn the size in bytes, then
// `fill(block, size)` calls it again with a task-memory block of that size.
template <typename Query, typename Fill>
std::int32_t SizedRead(void*& out, std::uint32_t& size, Query query, Fill fill) {
    out = nullptr;
    size = 0;
    if (const std::int32_t code = query(size); code != 0) return code;
    void* block = CoTaskMemAlloc(size == 0 ? 1 : size);
    if (block == nullptr) return kOutOfMemory;
    if (const std::int32_t code = fill(block, size); code != 0) {
        CoTaskMemFree(block);
        return code;
    }
    out = block;
    return 0;
}

// Counted read: a task-memory block of `count` elements, allocated before the single call
// `fill(block)`.
template <typename T, typename Fill>
std::int32_t CountedRead(T*& out, std::size_t count, Fill fill) {
    out = nullptr;
    auto* block = static_cast<T*>(CoTaskMemAlloc(count == 0 ? 1 : count * sizeof(T)));
    if (block == nullptr) return kOutOfMemory;
    if (const std::int32_t code = fill(block); code != 0) {
        CoTaskMemFree(block);
        return code;
    }
    out = block;
    return 0;
}

// Buffered read: `fill(buffer, maximum, returned)` fills a server buffer of the client's
// `maximum` bytes and says how many it returned; those are copied into a new task-memory block.
// A returned count beyond the buffer is cut to it.
template <typename Fill>
std::int32_t BufferedRead(void*& out, std::uint32_t maximum, std::uint32_t& returned, Fill fill) {
    out = nullptr;
    returned = 0;
    ByteBufferHolder buffer;
    if (!buffer.Allocate(maximum)) return kOutOfMemory;
    std::uint32_t got = 0;
    if (const std::int32_t code = fill(buffer.Get(), maximum, got); code != 0) return code;
    if (got > maximum) got = maximum;
    void* block = CoTaskMemAlloc(got == 0 ? 1 : got);
    if (block == nullptr) return kOutOfMemory;
    std::memcpy(block, buffer.Get(), got);
    out = block;
    returned = got;
    return 0;
}

}  // namespace twr::plcmw
