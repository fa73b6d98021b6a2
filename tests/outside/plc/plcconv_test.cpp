// The code converter's two builds, loaded from the install folder the way the converter binding
// loads them ("CodeGenerator/", the stored name with "2" and "KD2" inserted): the frame by CPU
// family and the device conversions between text, device names and P-code operands.
#include <dlfcn.h>

#include <cstring>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/install.h"
#include "outside/plc/model/devices.h"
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

TEST_F(PlcConvTest, EntriesNotModelledYetAnswerNotSupported) {
    ASSERT_EQ(general.Open(generalHandle, 0x41, 0), 0);
    std::uint8_t buffer[16];
    std::memset(buffer, 0x5A, sizeof buffer);
    EXPECT_EQ(general.ChangePToILcode(generalHandle, reinterpret_cast<PLC_X>(buffer), 16,
                                      reinterpret_cast<PLC_X>(buffer), reinterpret_cast<PLC_X>(buffer)),
              PLC_CONV_NOT_SUPPORTED);
    EXPECT_EQ(buffer[0], 0x5A);
}

}  // namespace
}  // namespace twr::plc
