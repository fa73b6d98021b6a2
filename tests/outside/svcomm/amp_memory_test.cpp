// The amplifier's memory as the descriptions map it: RAM that reads back what was written, constant
// tables in the model's byte order that refuse writes, unmapped addresses, the access widths, the
// wrap at the top of the address range and the live variables the machine refreshes.
#include <gtest/gtest.h>

#include "outside/svcomm/amp_memory.h"
#include "outside/svcomm/model.h"
#include "outside/svcomm/result_codes.h"
#include "outside/svcomm/servo_machine.h"

using namespace twr::svcomm;

namespace {

const ModelDescription& Model(int type) {
    static const std::map<int, ModelDescription> models = LoadModelFolder(TWR_SOURCE_ROOT "/data/models");
    return models.at(type);
}

TEST(AmplifierMemoryTest, RamReadsBackWhatWasWrittenInEveryWidth) {
    const MemoryMap& map = Model(20).memory;
    AmplifierMemory mem;
    LONG v = 0;
    ASSERT_EQ(mem.Write(20, 0, map, 2, 0x200, 0x12345678), SV_OK);
    ASSERT_EQ(mem.Read(20, 0, map, 2, 0x200, v, nullptr), SV_OK);
    EXPECT_EQ(static_cast<std::uint32_t>(v), 0x12345678u);
    // A word at the even address below; its bytes little-endian.
    ASSERT_EQ(mem.Read(20, 0, map, 1, 0x203, v, nullptr), SV_OK);
    EXPECT_EQ(v, 0x1234);
    EXPECT_EQ(mem.Byte(20, 0, map, 0x200), 0x78);
    // One byte at an odd address leaves its neighbour.
    ASSERT_EQ(mem.Write(20, 0, map, 0, 0x201, 0xAB), SV_OK);
    ASSERT_EQ(mem.Read(20, 0, map, 1, 0x200, v, nullptr), SV_OK);
    EXPECT_EQ(v, 0xAB78);
    // A word write at an odd address goes to the even one below.
    ASSERT_EQ(mem.Write(20, 0, map, 1, 0x211, 0xBEEF), SV_OK);
    EXPECT_EQ(mem.Byte(20, 0, map, 0x210), 0xEF);
    EXPECT_EQ(mem.Byte(20, 0, map, 0x211), 0xBE);
    // Each station and each model has its own memory.
    ASSERT_EQ(mem.Read(20, 1, map, 2, 0x200, v, nullptr), SV_OK);
    EXPECT_EQ(v, 0);
}

TEST(AmplifierMemoryTest, RefusalsLeaveTheMemoryAsItWas) {
    const MemoryMap& map = Model(20).memory;
    AmplifierMemory mem;
    LONG v = 7;
    struct Case {
        LONG width;
        std::uint32_t address;
        LONG write, read;
    } cases[] = {
        {0, 0x00100000, SV_MEMORY_READ_ONLY, SV_MEMORY_WIDTH},  // the constant table; read width 0 is none
        {3, 0x200, SV_MEMORY_WIDTH, SV_MEMORY_WIDTH},
        {2, 0x10000000, SV_MEMORY_UNMAPPED, SV_MEMORY_UNMAPPED},
        // The last RAM bytes and the first unmapped ones in one access.
        {2, 0x00000FFE, SV_MEMORY_UNMAPPED, SV_MEMORY_UNMAPPED},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mem.Write(20, 0, map, c.width, c.address, 0x55555555), c.write) << c.address;
        EXPECT_EQ(mem.Read(20, 0, map, c.width, c.address, v, nullptr), c.read) << c.address;
    }
    EXPECT_EQ(v, 7);
    EXPECT_EQ(mem.Byte(20, 0, map, 0x00000FFE), 0);
    EXPECT_EQ(mem.Byte(20, 0, map, 0x00100000), 0x78);  // 12345678 little-endian on type 20
}

TEST(AmplifierMemoryTest, ConstantTablesHoldTheModelsByteOrder) {
    for (int type : {20, 25}) {
        const MemoryMap& map = Model(type).memory;
        AmplifierMemory mem;
        LONG v = 0;
        ASSERT_EQ(mem.Read(type, 0, map, 2, 0x00100000, v, nullptr), SV_OK);
        // Read as little-endian words: type 25's big-endian table shows its number reversed.
        EXPECT_EQ(static_cast<std::uint32_t>(v), type == 25 ? 0x78563412u : 0x12345678u) << type;
    }
}

TEST(AmplifierMemoryTest, TheAreaAtTheTopWrapsToAddressZero) {
    const MemoryMap& map = Model(21).memory;
    AmplifierMemory mem;
    ASSERT_EQ(mem.Write(21, 0, map, 2, 0xFFFFFFFE, 0x11223344), SV_OK);
    EXPECT_EQ(mem.Byte(21, 0, map, 0xFFFFFFFE), 0x44);
    EXPECT_EQ(mem.Byte(21, 0, map, 0x00000001), 0x11);
}

TEST(AmplifierMemoryTest, LiveVariablesFollowTheMachine) {
    const MemoryMap& map = Model(22).memory;
    AmplifierMemory mem;
    MachineState state;
    state.motorSpeed = 1500.4;
    state.droop = -42;
    LONG v = 0;
    ASSERT_EQ(mem.Read(22, 0, map, 2, 0x100, v, &state), SV_OK);
    EXPECT_EQ(v, 1500);
    ASSERT_EQ(mem.Read(22, 0, map, 2, 0x104, v, &state), SV_OK);
    EXPECT_EQ(v, -42);
    // Written over, it shows the machine again at the next read.
    ASSERT_EQ(mem.Write(22, 0, map, 2, 0x100, 0), SV_OK);
    state.motorSpeed = 10;
    ASSERT_EQ(mem.Read(22, 0, map, 1, 0x102, v, &state), SV_OK);
    EXPECT_EQ(v, 0);  // the high word of 10
    ASSERT_EQ(mem.Read(22, 0, map, 1, 0x100, v, &state), SV_OK);
    EXPECT_EQ(v, 10);
}

}  // namespace
