// The code converter's two builds, loaded from the install folder the way the converter binding
// loads them ("CodeGenerator/", the stored name with "2" and "KD2" inserted): the frame by CPU
// family and the device conversions between text, device names and P-code operands.
#include <dlfcn.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/install.h"
#include "outside/plc/model/devices.h"
#include "outside/plc/model/machine.h"
#include "outside/plc/plcconv/plcconv.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::plc {
namespace {

struct Conv {
#define PLC_CONV_ENTRY(name, words, args) PlcConv_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
};

class PlcConvTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        std::string error;
        ASSERT_EQ(InstallPlcMiddleware((tempDir / "plc").string(), (test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
        Load("2", general, generalHandle);
        Load("KD2", kd, kdHandle);
    }
    void TearDown() override {
        if (generalHandle) general.ObjectDelete(generalHandle);
        if (kdHandle) kd.ObjectDelete(kdHandle);
        test::TwrFixture::TearDown();
    }
    void Load(const std::string& insert, Conv& conv, PLC_H& handle) {
        std::string folder, name;
        ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", folder), ERROR_SUCCESS);
        ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, std::string(kPlcBaseKey) + "\\CodeGenerator",
                                 "CodeGeneratorName", name),
                  ERROR_SUCCESS);
        name.insert(name.find('.'), insert);
        const std::string path = folder + "CodeGenerator/" + name;
        void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
#define PLC_CONV_ENTRY(entry, words, args) conv.entry = reinterpret_cast<PlcConv_##entry##_Fn>(dlsym(library, #entry));
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
        handle = static_cast<PLC_H>(conv.ObjectNew());
        ASSERT_NE(handle, 0u);
    }
    Conv general, kd;
    PLC_H generalHandle = 0, kdHandle = 0;
};

TEST_F(PlcConvTest, EachBuildOpensItsOwnFamilies) {
    struct Case {
        bool kdBuild;
        std::int32_t cpuType, code;
    } cases[] = {
        {false, 0x41, 0},
        {false, 0x101, 0},
        {false, 0x201, PLC_CONV_CPU_TYPE},
        {false, 0x999, PLC_CONV_CPU_TYPE},
        {true, 0x201, 0},
        {true, 0x101, PLC_CONV_CPU_TYPE},
    };
    for (const auto& c : cases) {
        Conv& conv = c.kdBuild ? kd : general;
        const PLC_H h = c.kdBuild ? kdHandle : generalHandle;
        EXPECT_EQ(conv.Open(h, c.cpuType, 0), c.code) << c.cpuType;
        EXPECT_EQ(conv.OpenTransLDR(h, c.cpuType, 0, 2), c.code) << c.cpuType;
    }
    EXPECT_EQ(general.OpenTransLDR(generalHandle, 0x41, 0, 4), PLC_CONV_ARGUMENT);
    // Entries before Open and after Close.
    EXPECT_EQ(general.Close(generalHandle), 0);
    char reply[6];
    EXPECT_EQ(general.ChangeTextToDevcode(generalHandle, "D0", reply), PLC_CONV_NOT_OPENED);
    EXPECT_EQ(general.Close(generalHandle), PLC_CONV_NOT_OPENED);
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    std::int32_t versions[2] = {1, 2};
    EXPECT_EQ(general.SetVersion(generalHandle, 0, versions), PLC_CONV_ARGUMENT);
    EXPECT_EQ(general.SetVersion(generalHandle, 2, versions), 0);
}

TEST_F(PlcConvTest, DeviceTextsConvertToNamesAndBack) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    PlcDeviceName name{};
    ASSERT_EQ(general.ChangeTextToDevcode(generalHandle, "x10", &name), 0);
    EXPECT_EQ(name.cDevCode, static_cast<std::uint8_t>(DeviceCode::X));
    EXPECT_EQ(name.wDevNo, 0x10);
    std::uint8_t reply[32];
    ASSERT_EQ(general.ChangeDevToTextcode(generalHandle, &name, reply), 0);
    EXPECT_EQ(static_cast<std::int8_t>(reply[0]), static_cast<std::int8_t>(DeviceCode::X));
    EXPECT_EQ(static_cast<std::int8_t>(reply[1]), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply + 2), "X10");

    std::uint8_t ext[10];
    ASSERT_EQ(general.ChangeTextToEdevcode(generalHandle, "D100", ext), 0);
    EXPECT_EQ(ext[2], 0x64);
    EXPECT_EQ(ext[3], 0x00);
    ASSERT_EQ(general.ChangeTextToEdevcode(generalHandle, "D100Z1", ext), 0);
    PlcExtDeviceName modified;
    std::memcpy(&modified, ext, sizeof modified);
    EXPECT_EQ(modified.wDevMod, (static_cast<int>(DeviceCode::Z) << 8) | 1);
    ASSERT_EQ(general.ChangeEdevToTextcode(generalHandle, ext, reply), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(reply + 2), "D100Z1");

    struct Bad {
        const char* text;
        std::int32_t plain, detailed;
    } bad[] = {
        {"Q5", PLC_CONV_DEVICE_KIND, PLC_CONV_DEVICE_KIND},
        {"D1F", PLC_CONV_DEVICE_KIND, PLC_CONV_DEVICE_NUMBER},
        {"D70000", PLC_CONV_DEVICE_NUMBER, PLC_CONV_DEVICE_NUMBER},
    };
    for (const auto& b : bad) {
        EXPECT_EQ(general.ChangeTextToDevcode(generalHandle, b.text, &name), b.plain) << b.text;
        EXPECT_EQ(general.ChangeTextToDevcodeDetailER(generalHandle, b.text, &name), b.detailed) << b.text;
    }
}

TEST_F(PlcConvTest, PcodeOperandsInTwoPasses) {
    ASSERT_EQ(kd.Open(kdHandle, 0x201, 0), 0);
    PlcDeviceName name{static_cast<std::uint8_t>(DeviceCode::W), 0, 0x1A, 0};
    std::int32_t size = 0;
    ASSERT_EQ(kd.ChangeDevToPcode(kdHandle, &name, nullptr, &size), 0);
    ASSERT_EQ(size, 6);
    std::uint8_t pcode[8];
    std::memset(pcode, 0xEE, sizeof pcode);
    ASSERT_EQ(kd.ChangeDevToPcode(kdHandle, &name, pcode, &size), 0);
    EXPECT_EQ(pcode[6], 0xEE);  // nothing past the size
    PlcDeviceName back{};
    ASSERT_EQ(kd.ChangePToDevcode(kdHandle, pcode, size, &back), 0);
    EXPECT_EQ(back.cDevCode, name.cDevCode);
    EXPECT_EQ(back.wDevNo, 0x1A);
    EXPECT_EQ(kd.ChangePToDevcode(kdHandle, pcode, 5, &back), PLC_CONV_ARGUMENT);  // truncated
    pcode[1] = 0x7F;
    EXPECT_EQ(kd.ChangePToDevcode(kdHandle, pcode, size, &back), PLC_CONV_DEVICE_KIND);
    PlcExtDeviceName indexed{static_cast<std::uint8_t>(DeviceCode::D),
                             0,
                             5,
                             0,
                             static_cast<std::uint16_t>((static_cast<int>(DeviceCode::Z) << 8) | 2),
                             0};
    EXPECT_EQ(kd.ChangeEdevToPcode(kdHandle, &indexed, nullptr, &size), PLC_CONV_NOT_REPRESENTABLE);
}

TEST_F(PlcConvTest, InstructionListToPcodeAndBackRunsOnThePlc) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    const std::string list = "ld x0\nout c0 k32767\nLD SM400\nMOV C0 D0\n";
    std::int32_t size = 0;
    std::uint8_t kind = 0;
    ASSERT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, nullptr,
                                      &size, &kind, nullptr),
              0);
    std::vector<std::uint8_t> pcode(static_cast<std::size_t>(size) + 4, 0xEE);
    ASSERT_EQ(general.ChangeILToPcode(generalHandle, list.c_str(), static_cast<PLC_I>(list.size()), 0, 0, pcode.data(),
                                      &size, &kind, nullptr),
              0);
    EXPECT_EQ(pcode[static_cast<std::size_t>(size)], 0xEE);
    EXPECT_EQ(kind, 1);
    std::int32_t steps = 0;
    ASSERT_EQ(general.GetStepSize(generalHandle, size, pcode.data(), &steps), 0);
    EXPECT_EQ(steps, 1 + 4 + 1 + 3 + 1);
    std::int32_t pcodeSize = size, textSize = 0;
    ASSERT_EQ(general.ChangePToILcode(generalHandle, pcode.data(), &pcodeSize, nullptr, &textSize), 0);
    std::string text(static_cast<std::size_t>(textSize), '\0');
    ASSERT_EQ(general.ChangePToILcode(generalHandle, pcode.data(), &pcodeSize, text.data(), &textSize), 0);
    text.pop_back();
    EXPECT_EQ(text, "LD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\nEND\n");
    // The program converted back runs on the PLC: it counts the rising edges of X0 into D0.
    PlcMachine machine(*FindCpuType(DefaultCpuTypes(), 0x41));
    std::string error;
    ASSERT_TRUE(machine.LoadProgram(text, error)) << error;
    machine.SetState(RunState::Run);
    for (int k = 0; k < 2; ++k) {
        machine.Set(DeviceCode::X, 0, 1);
        machine.StepClock(20);
        machine.Set(DeviceCode::X, 0, 0);
        machine.StepClock(20);
    }
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 2);
    // Truncated layouts are refused, never read past their end.
    for (std::int32_t cut = 0; cut < size; cut += 3) {
        std::int32_t cutSize = cut;
        EXPECT_NE(general.ChangePToILcode(generalHandle, pcode.data(), &cutSize, nullptr, &textSize), 0) << cut;
    }
}

TEST_F(PlcConvTest, ListErrorsAndRangesReportTheirOffset) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    std::int32_t size = 0, offset = -1;
    const std::string bad = "LD X0\nOUT Y0\nFLY D1\n";
    EXPECT_EQ(general.ChangeILToPcode(generalHandle, bad.c_str(), static_cast<PLC_I>(bad.size()), 0, 0, nullptr, &size,
                                      nullptr, nullptr),
              PLC_CONV_INPUT);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    EXPECT_EQ(offset, 3);
    // A range table of 2,048 X and 12,288 D: D70000 at step 1 is outside it.
    std::uint8_t table[14] = {14,
                              0,
                              0x00,
                              0x20,
                              2,
                              0,
                              static_cast<std::uint8_t>(DeviceCode::X),
                              1,
                              0x00,
                              0x08,
                              static_cast<std::uint8_t>(DeviceCode::D),
                              2,
                              0x00,
                              0x30};
    const std::string far = "LD X0\nMOV K1 D70000\n";
    EXPECT_EQ(general.ChangeILToPcode(generalHandle, far.c_str(), static_cast<PLC_I>(far.size()), 0, 0, nullptr, &size,
                                      nullptr, table),
              PLC_CONV_OUT_OF_RANGE);
    ASSERT_EQ(general.GetErrorOffset(generalHandle, &offset), 0);
    EXPECT_EQ(offset, 1);
}

TEST_F(PlcConvTest, DeviceChecksAgainstTheCallersRangeTable) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    // 12,288 D and 2 LZ.
    std::uint8_t table[14] = {14,
                              0,
                              0x00,
                              0x20,
                              2,
                              0,
                              static_cast<std::uint8_t>(DeviceCode::D),
                              2,
                              0x00,
                              0x30,
                              static_cast<std::uint8_t>(DeviceCode::LZ),
                              3,
                              2,
                              0};
    struct Case {
        DeviceCode code;
        std::uint16_t number;
        std::int32_t result;
        std::int16_t range;
    } cases[] = {
        {DeviceCode::D, 12287, 0, 1},
        {DeviceCode::D, 12288, PLC_CONV_OUT_OF_RANGE, 0},
        {DeviceCode::LZ, 1, 0, 1},
        {DeviceCode::W, 0, PLC_CONV_DEVICE_KIND, -1},
    };
    for (const auto& c : cases) {
        PlcDeviceName name{static_cast<std::uint8_t>(c.code), 0, c.number, 0};
        std::int16_t range = -1;
        EXPECT_EQ(general.CheckDeviceRange(generalHandle, &name, table, &range), c.result) << c.number;
        EXPECT_EQ(range, c.range) << c.number;
    }
    std::uint32_t count = 0;
    ASSERT_EQ(general.ReadDeviceRange(generalHandle, static_cast<PLC_I>(DeviceCode::D), 0, table, &count), 0);
    EXPECT_EQ(count, 12288u);
    table[0] = 13;  // a block whose length does not hold
    EXPECT_EQ(general.ReadDeviceRange(generalHandle, static_cast<PLC_I>(DeviceCode::D), 0, table, &count),
              PLC_CONV_ARGUMENT);
    PlcExtDeviceName lz{static_cast<std::uint8_t>(DeviceCode::LZ), 0, 0, 0, 0, 0};
    std::int16_t kind = 0;
    ASSERT_EQ(general.CheckEDeviceKind(generalHandle, &lz, &kind), 0);
    EXPECT_EQ(kind, 3);
}

TEST_F(PlcConvTest, EntriesNotModelledYetAnswerNotSupported) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    std::uint8_t buffer[16];
    std::memset(buffer, 0x5A, sizeof buffer);
    const auto at = reinterpret_cast<PLC_X>(buffer);
    EXPECT_EQ(general.ChangePToLDcode(generalHandle, at, 16, at, at, 10, at), PLC_CONV_NOT_SUPPORTED);
    EXPECT_EQ(buffer[0], 0x5A);
}

}  // namespace
}  // namespace twr::plc
