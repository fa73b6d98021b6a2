// The task-memory outputs: what the client gets, and that a failed call leaves nothing behind
// (the sanitizer build finds a block left allocated).
#include "plc_middleware/task_memory_outputs.h"

#include <cstring>

#include "plc_middleware/array_allocator.h"
#include "plc_middleware/module_state.h"
#include "support/twr_fixture.h"

namespace twr::plcmw {
namespace {

using TaskMemoryTest = twr::test::TwrFixture;

TEST_F(TaskMemoryTest, SizedReadAsksTheSizeThenFills) {
    void* out = reinterpret_cast<void*>(1);
    std::uint32_t size = 0;
    int calls = 0;
    const auto query = [&](std::uint32_t& s) {
        ++calls;
        s = 5;
        return 0;
    };
    ASSERT_EQ(SizedRead(out, size, query,
                        [&](void* block, std::uint32_t s) {
                            ++calls;
                            std::memcpy(block, "plc1", s);
                            return 0;
                        }),
              0);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(size, 5u);
    EXPECT_STREQ(static_cast<const char*>(out), "plc1");
    CoTaskMemFree(out);
    // The second call fails: its code, the block freed, the out pointer null.
    EXPECT_EQ(SizedRead(out, size, query, [](void*, std::uint32_t) { return PLC_COMM_TIMEOUT; }), PLC_COMM_TIMEOUT);
    EXPECT_EQ(out, nullptr);
    // The first fails: no block at all.
    EXPECT_EQ(SizedRead(
                  out, size, [](std::uint32_t&) { return PLC_COMM_NOT_OPEN; }, [](void*, std::uint32_t) { return 0; }),
              PLC_COMM_NOT_OPEN);
    EXPECT_EQ(out, nullptr);
}

TEST_F(TaskMemoryTest, CountedAndBufferedReads) {
    std::int32_t* values = nullptr;
    ASSERT_EQ(CountedRead(values, 3,
                          [](std::int32_t* block) {
                              for (int i = 0; i < 3; ++i) block[i] = 10 * i;
                              return 0;
                          }),
              0);
    EXPECT_EQ(values[2], 20);
    CoTaskMemFree(values);
    EXPECT_EQ(CountedRead(values, 3, [](std::int32_t*) { return PLC_COMM_ARGUMENT; }), PLC_COMM_ARGUMENT);
    EXPECT_EQ(values, nullptr);

    void* out = nullptr;
    std::uint32_t returned = 9;
    const auto fill = [](void* buffer, std::uint32_t maximum, std::uint32_t& got) {
        std::memset(buffer, 'b', maximum);
        got = 3;
        return 0;
    };
    ASSERT_EQ(BufferedRead(out, 16, returned, fill), 0);
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(std::memcmp(out, "bbb", 3), 0);
    CoTaskMemFree(out);
    // A library that claims more than the buffer holds is cut to the buffer.
    ASSERT_EQ(BufferedRead(out, 4, returned,
                           [](void* buffer, std::uint32_t maximum, std::uint32_t& got) {
                               std::memset(buffer, 'c', maximum);
                               got = 4000;
                               return 0;
                           }),
              0);
    EXPECT_EQ(returned, 4u);
    CoTaskMemFree(out);
    // A maximum of 0, or a server buffer that cannot be had: out of memory.
    EXPECT_EQ(BufferedRead(out, 0, returned, fill), kOutOfMemory);
    FailAllocationAt(1);
    EXPECT_EQ(BufferedRead(out, 16, returned, fill), kOutOfMemory);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(BufferedRead(out, 16, returned, [](void*, std::uint32_t, std::uint32_t&) { return PLC_COMM_LINK_LOST; }),
              PLC_COMM_LINK_LOST);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(returned, 0u);
}

}  // namespace
}  // namespace twr::plcmw
