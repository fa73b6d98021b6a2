// The simulated PLC's model: device texts, the program's text and byte forms, the scan with the
// stepped clock, and what a power cycle keeps.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "outside/plc/model/machine.h"
#include "outside/plc/model/protocol.h"

namespace twr::plc {
namespace {

std::string SampleProgram() {
    std::ifstream in(std::string(TWR_SOURCE_PLC_DATA_DIR) + "/sample.il");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const CpuType& Type(std::uint32_t type) {
    const CpuType* t = FindCpuType(DefaultCpuTypes(), type);
    EXPECT_NE(t, nullptr);
    return *t;
}

TEST(PlcDevices, TextsParseAndNormalise) {
    struct Case {
        const char* text;
        const char* normalised;  // null: invalid
        int width;
    } cases[] = {
        {"d100", "D100", 2},       {"x01f", "X1F", 1}, {"LZ0", "LZ0", 3},   {"sm400", "SM400", 1},
        {"ZR65534", "ZR65534", 2}, {"W1a", "W1A", 2},  {"Q5", nullptr, 0},  {"D1F", nullptr, 0},
        {"D", nullptr, 0},         {"", nullptr, 0},   {"M-1", nullptr, 0}, {"D123456789", nullptr, 0},
    };
    for (const auto& c : cases) {
        const auto device = ParseDevice(c.text);
        if (!c.normalised) {
            EXPECT_FALSE(device) << c.text;
            continue;
        }
        ASSERT_TRUE(device) << c.text;
        EXPECT_EQ(DeviceText(*device), c.normalised);
        EXPECT_EQ(WidthClass(device->code), c.width) << c.text;
    }
}

TEST(PlcCpuTypes, TableGivesFamiliesRangesAndCommands) {
    const CpuType& a = Type(0x41);
    EXPECT_EQ(a.Family(), 0x000u);
    EXPECT_EQ(a.Count(DeviceCode::D), 12288u);
    EXPECT_FALSE(a.initialExchange);
    EXPECT_EQ(a.commands.count(protocol::kBlocksRead), 0u);  // an older type lacks the newer commands
    EXPECT_EQ(Type(0x201).Family(), 0x200u);
    EXPECT_TRUE(Type(0x101).commands.count(protocol::kBlocksRead));
}

TEST(PlcCpuTypes, FaultyTableNamesTheFault) {
    const auto path = std::filesystem::temp_directory_path() / ("plc_cpus_" + std::to_string(::getpid()) + ".json");
    std::ofstream(path) << R"({"cpus": [{"type": "0x41", "name": "x", "devices": {"D": 70000}, "commands": []}]})";
    EXPECT_THROW(LoadCpuTypes(path.string()), std::runtime_error);
    std::ofstream(path) << R"({"cpus": [{"type": "0x41", "name": "x", "devices": {}, "commands": ["fly"]}]})";
    EXPECT_THROW(LoadCpuTypes(path.string()), std::runtime_error);
    std::filesystem::remove(path);
}

TEST(PlcProgram, TextRoundTripsThroughTheLayout) {
    Program program;
    std::string error;
    ASSERT_TRUE(ParseProgram(SampleProgram(), program, error)) << error;
    const auto bytes = EncodeProgram(program);
    Program decoded;
    ASSERT_TRUE(DecodeProgram(bytes, decoded));
    EXPECT_EQ(ProgramText(decoded), ProgramText(program));
    EXPECT_EQ(decoded.TotalSteps(), program.TotalSteps());
    // Every truncation and a damaged operation are refused, never read past the end.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        Program cut;
        EXPECT_FALSE(DecodeProgram(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + n), cut)) << n;
    }
    auto damaged = bytes;
    damaged[16] = 0xEE;
    EXPECT_FALSE(DecodeProgram(damaged, decoded));
}

TEST(PlcProgram, ParseErrorNamesItsLine) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"LD X0\nFLY Y0\n", "line 2: unknown instruction FLY"},
        {"LD X0\n\nOUT D0\n", "line 3: operands of OUT invalid"},
        {"MOV K1\n", "line 1: operands of MOV invalid"},
        {"END\nLD X0\n", "line 2: an instruction after END"},
        {"OUT T0 K-1\n", "line 1: operands of OUT invalid"},
    };
    for (const auto& c : cases) {
        Program p;
        std::string error;
        EXPECT_FALSE(ParseProgram(c.text, p, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

class PlcScan : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(machine.LoadProgram(SampleProgram(), error)) << error;
        machine.SetScanTimeMs(10);
        machine.SetState(PlcRunMode::Run);
    }
    PlcMachine machine{Type(0x41)};
};

TEST_F(PlcScan, CountsRisingEdgesOfX0IntoD0) {
    for (int k = 0; k < 3; ++k) {
        machine.Set(DeviceCode::X, 0, 1);
        machine.StepClock(30);
        machine.Set(DeviceCode::X, 0, 0);
        machine.StepClock(30);
    }
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 3);
    machine.StepClock(500);  // a held input counts once
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 3);
}

TEST_F(PlcScan, BlinksY0EverySecondOfPlcTime) {
    std::vector<std::uint64_t> changes;
    std::int64_t last = machine.Get(DeviceCode::Y, 0);
    for (int step = 0; step < 500; ++step) {
        machine.StepClock(10);
        const std::int64_t y = machine.Get(DeviceCode::Y, 0);
        if (y != last) changes.push_back(machine.ClockMs());
        last = y;
    }
    ASSERT_GE(changes.size(), 4u);
    EXPECT_NEAR(static_cast<double>(changes[0]), 1000, 20);
    for (std::size_t k = 1; k < changes.size(); ++k)
        EXPECT_NEAR(static_cast<double>(changes[k] - changes[k - 1]), 1000, 20) << k;
}

TEST_F(PlcScan, StopFreezesAndTurnsOutputsOffPauseKeepsThem) {
    machine.StepClock(1100);
    ASSERT_EQ(machine.Get(DeviceCode::Y, 0), 1);
    machine.SetState(PlcRunMode::Pause);
    machine.Set(DeviceCode::X, 0, 1);
    machine.StepClock(100);
    EXPECT_EQ(machine.Get(DeviceCode::Y, 0), 1);
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 0);
    machine.SetState(PlcRunMode::Stop);
    EXPECT_EQ(machine.Get(DeviceCode::Y, 0), 0);
    machine.StepClock(3000);
    EXPECT_EQ(machine.Get(DeviceCode::Y, 0), 0);
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 0);
    machine.SetState(PlcRunMode::Run);
    machine.StepClock(10);
    EXPECT_EQ(machine.Get(DeviceCode::D, 0), 1);
}

TEST_F(PlcScan, InstructionsComputeAsDocumented) {
    std::string error;
    ASSERT_TRUE(machine.LoadProgram(
        "LD SM400\nMOV K7 D1\nADD D1 K5 D2\nSUB D1 K9 D3\nLD= D2 K12\nOUT M1\nLD< D3 K0\nAND M1\nOUT M2\n"
        "LD X1\nOR X2\nLD X3\nANI X4\nANB\nSET M3\nLD X5\nRST M3\nLD X6\nPLS M4\nLD X6\nPLF M5\nLD X7\nINC LZ0\nDEC "
        "Z1\n",
        error))
        << error;
    machine.Set(DeviceCode::X, 2, 1);
    machine.Set(DeviceCode::X, 3, 1);
    machine.Set(DeviceCode::X, 6, 1);
    machine.StepClock(10);
    EXPECT_EQ(machine.Get(DeviceCode::D, 2), 12);
    EXPECT_EQ(machine.Get(DeviceCode::D, 3), 0xFFFE);  // -2 as a word
    EXPECT_EQ(machine.Get(DeviceCode::M, 2), 1);
    EXPECT_EQ(machine.Get(DeviceCode::M, 3), 1);  // (X1 or X2) and (X3 and not X4)
    EXPECT_EQ(machine.Get(DeviceCode::M, 4), 1);
    EXPECT_EQ(machine.Get(DeviceCode::M, 5), 0);
    machine.Set(DeviceCode::X, 6, 0);
    machine.Set(DeviceCode::X, 5, 1);
    machine.Set(DeviceCode::X, 7, 1);
    machine.StepClock(10);
    EXPECT_EQ(machine.Get(DeviceCode::M, 3), 0);
    EXPECT_EQ(machine.Get(DeviceCode::M, 4), 0);  // one scan only
    EXPECT_EQ(machine.Get(DeviceCode::M, 5), 1);
    EXPECT_EQ(machine.Get(DeviceCode::LZ, 0), 1);
    EXPECT_EQ(machine.Get(DeviceCode::Z, 1), 0xFFFF);  // -1 as a word
}

TEST_F(PlcScan, RestartWithStateFileKeepsLatchAndFileRegisters) {
    const auto path = std::filesystem::temp_directory_path() / ("plc_state_" + std::to_string(::getpid()) + ".json");
    machine.Set(DeviceCode::L, 5, 1);
    machine.Set(DeviceCode::R, 10, 1234);
    machine.Set(DeviceCode::D, 20, 99);
    std::string error;
    ASSERT_TRUE(machine.SaveState(path.string(), error)) << error;
    PlcMachine restarted(Type(0x41));
    ASSERT_TRUE(restarted.LoadState(path.string(), error)) << error;
    EXPECT_EQ(restarted.Get(DeviceCode::L, 5), 1);
    EXPECT_EQ(restarted.Get(DeviceCode::R, 10), 1234);
    EXPECT_EQ(restarted.Get(DeviceCode::D, 20), 0);
    EXPECT_EQ(restarted.ProgramSource(), SampleProgram());
    // The state of another type is refused; a state file under a regular file cannot be written.
    PlcMachine other(Type(0x101));
    EXPECT_FALSE(other.LoadState(path.string(), error));
    EXPECT_FALSE(machine.SaveState((path / "inside").string(), error));
    std::filesystem::remove(path);
}

// A state file's device numbers and values: each accepted one sets its device; any other
// refuses the whole file, and the restarted machine keeps its program and every device as it was.
TEST_F(PlcScan, AStateFileTakesOnlyWholeDeviceNumbersAndValuesTheDeviceHolds) {
    const auto path =
        std::filesystem::temp_directory_path() / ("plc_state_keys_" + std::to_string(::getpid()) + ".json");
    struct Case {
        const char* devices;  // the "L", "R" or "ZR" member
        bool accepted;
        DeviceCode code;
        std::uint32_t number;
        std::int64_t read;  // what Get gives afterwards
    };
    const Case cases[] = {
        {R"("R": {"10": 1234})", true, DeviceCode::R, 10, 1234},
        {R"("R": {"10": -1})", true, DeviceCode::R, 10, 0xFFFF},
        {R"("R": {"10": 65535})", true, DeviceCode::R, 10, 0xFFFF},
        {R"("R": {"10": -32768})", true, DeviceCode::R, 10, 0x8000},
        {R"("L": {"5": 1})", true, DeviceCode::L, 5, 1},
        {R"("R": {"0": 7}, "L": {"0": 0})", true, DeviceCode::R, 0, 7},
        {R"("ZR": {"0": 7})", false, DeviceCode::ZR, 0, 0},  // this type has no ZR
        {R"("R": {"14x": 1})", false, DeviceCode::R, 14, 0},
        {R"("R": {"4294967306": 1})", false, DeviceCode::R, 10, 0},
        {R"("R": {"1e308": 1})", false, DeviceCode::R, 1, 0},
        {R"("R": {"-1": 1})", false, DeviceCode::R, 0, 0},
        {R"("R": {"+4": 1})", false, DeviceCode::R, 4, 0},
        {R"("R": {"": 1})", false, DeviceCode::R, 0, 0},
        {R"("R": {"99999999": 1})", false, DeviceCode::R, 0, 0},  // beyond the type's range
        {R"("R": {"10": 1e300})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": 2.5})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": 65536})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": -32769})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": 18446744073709551615})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": "12"})", false, DeviceCode::R, 10, 0},
        {R"("R": {"10": true})", false, DeviceCode::R, 10, 0},
        {R"("L": {"5": 2})", false, DeviceCode::L, 5, 0},
        {R"("R": [1, 2])", false, DeviceCode::R, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.devices);
        for (const char* cpuType : {"65", "65.0", "1e300"}) {
            SCOPED_TRACE(cpuType);
            // R3 set before: a refused file that names it leaves it, with the program, as it was.
            std::ofstream(path) << R"({"cpuType": )" << cpuType << R"(, "program": "LD X0\nOUT Y0\nEND\n", )"
                                << c.devices << "}";
            PlcMachine restarted(Type(0x41));
            restarted.Set(DeviceCode::R, 3, 99);
            std::string error;
            const bool accepted = c.accepted && std::string(cpuType) == "65";
            EXPECT_EQ(restarted.LoadState(path.string(), error), accepted) << error;
            EXPECT_EQ(error.empty(), accepted) << error;
            EXPECT_EQ(restarted.Get(c.code, c.number), accepted ? c.read : 0);
            EXPECT_EQ(restarted.Get(DeviceCode::R, 3), 99);
            EXPECT_EQ(restarted.ProgramSource(), accepted ? "LD X0\nOUT Y0\nEND\n" : "END\n");
        }
    }
    // A program the type cannot run refuses the file before any device is set.
    std::ofstream(path) << R"({"cpuType": 65, "program": "LD X99999\nEND\n", "R": {"10": 5}})";
    PlcMachine restarted(Type(0x41));
    std::string error;
    EXPECT_FALSE(restarted.LoadState(path.string(), error));
    EXPECT_EQ(restarted.Get(DeviceCode::R, 10), 0);
    EXPECT_EQ(restarted.ProgramSource(), "END\n");
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace twr::plc
