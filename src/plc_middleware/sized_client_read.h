// A library entry read in two calls into the client's task memory: `call(&size, nullptr)` asks for
// the size in bytes, `call(&size, block)` fills a block of that size. A negative size from the
// first call is memory that cannot be had (0x10000011, E_OUTOFMEMORY); the entry's own failure
// codes are answered with E_FAIL. On success the block and its size (in `unit`-byte elements) go
// to the client, which frees the block.
#pragma once
#include <cstdint>

#include "platform/wintypes.h"
#include "plc_middleware/method_frame.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/task_memory_outputs.h"

namespace twr::plcmw {

template <typename Out, typename Call>
HRESULT SizedReadToClient(Call call, LONG* lplSize, Out** lppData, LONG* lplRetCode, std::uint32_t unit = 1) {
    void* block = nullptr;
    std::uint32_t size = 0;
    const std::int32_t code = SizedRead(
        block, size,
        [&](std::uint32_t& bytes) {
            std::int32_t n = 0;
            const std::int32_t c = call(&n, nullptr);
            if (c == 0 && n < 0) return static_cast<std::int32_t>(kOutOfMemory);
            bytes = static_cast<std::uint32_t>(n);
            return c;
        },
        [&](void* into, std::uint32_t bytes) {
            auto n = static_cast<std::int32_t>(bytes);
            return call(&n, into);
        });
    if (code != 0) return code == kOutOfMemory ? Refuse(lplRetCode, code) : Answer(lplRetCode, code);
    *lppData = static_cast<Out*>(block);
    *lplSize = static_cast<LONG>(size / unit);
    return Answer(lplRetCode, 0);
}

}  // namespace twr::plcmw
