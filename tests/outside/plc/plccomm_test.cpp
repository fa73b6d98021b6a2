// The communication library "plccomm2.so", loaded the way the middleware loads it (the registry's
// install folder, "Communication/", the stored name with "2" inserted), against the PLC simulator
// in this process (its library) or as the program plcsim, on free ports.
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/abi/plc_twin_ref.h"
#include "outside/plc/abi/plc_twins.h"
#include "outside/plc/install.h"
#include "outside/plc/model/layouts.h"
#include "outside/plc/model/program.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/control_server.h"
#include "outside/plc/plcsim/simulator.h"
#include "outside/plc/telunit/telephone_unit.h"
#include "outside/sioport/pseudo_terminal.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/winmsg/winmsg.h"
#include "support/twr_fixture.h"

extern char** environ;

namespace twr::plc {
namespace {

using namespace std::chrono_literals;

// Every entry of the library, resolved by name.
struct Comm {
#define PLC_COMM_ENTRY(name, words, args) PlcComm_##name##_Fn name = nullptr;
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
};

// The library as the middleware finds it: loaded once for the process, never unloaded.
void* LoadFromInstallation(std::string& path) {
    std::string folder, name;
    if (reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", folder) != ERROR_SUCCESS ||
        reg::GetString(reg::Hive::LocalMachine, std::string(kPlcBaseKey) + "\\Communication", "CommunicationName",
                       name) != ERROR_SUCCESS)
        return nullptr;
    const auto dot = name.find('.');
    name = dot == std::string::npos ? "2" + name : name.substr(0, dot) + "2" + name.substr(dot);
    path = folder + "Communication/" + name;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

class PlcCommTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        std::string error;
        ASSERT_EQ(InstallPlcMiddleware((tempDir / "plc").string(), (test::BuildDir() / "lib").string(), &error),
                  ERROR_SUCCESS)
            << error;
        std::string path;
        void* library = LoadFromInstallation(path);
        ASSERT_NE(library, nullptr) << path << ": " << dlerror();
#define PLC_COMM_ENTRY(name, words, args) comm.name = reinterpret_cast<PlcComm_##name##_Fn>(dlsym(library, #name));
#include "outside/plc/abi/plc_comm_entries.def"
#undef PLC_COMM_ENTRY
        simulator = std::make_unique<Simulator>();
        Add("line1", 0x41);
        handle = static_cast<PLC_H>(comm.ObjectNew());
        ASSERT_NE(handle, 0u);
    }
    void TearDown() override {
        if (handle) comm.ObjectDelete(handle);
        simulator.reset();
        for (auto r : refs) PlcTwinRefDrop(r);
        test::TwrFixture::TearDown();
    }
    SimulatedPlc* Add(const std::string& name, std::uint32_t type, const std::string& password = "") {
        PlcConfig c;
        c.name = name;
        c.cpuType = type;
        c.programFile = TWR_SOURCE_PLC_DATA_DIR "/sample.il";
        c.password = password;
        c.stepped = true;
        std::string error;
        EXPECT_TRUE(simulator->Add(c, error)) << error;
        return simulator->Find(name);
    }
    // A library open record for the model's network to `host`.
    PlcOpenRecord Record(const std::string& host, std::int32_t cpuType, std::int32_t timeoutMs = 2000) {
        hosts.push_back(std::make_unique<std::string>(host));
        PlcOpenRecord r{};
        r.length = sizeof r;
        r.lCpuType = cpuType;
        r.lProtocolType = kNetworkProtocolType;
        r.lTimeOut = timeoutMs;
        r.hostAddress = Ref(hosts.back()->c_str());
        return r;
    }
    std::string At(SimulatedPlc* plc) { return "127.0.0.1:" + std::to_string(plc->Port()); }
    std::int32_t OpenTo(SimulatedPlc* plc, std::int32_t cpuType = 0xFFFF, PLC_H h = 0) {
        PlcOpenRecord r = Record(At(plc), cpuType);
        return comm.Open(h ? h : handle, &r);
    }
    std::uint32_t Ref(const void* p) {
        refs.push_back(PlcTwinRefPut(p));
        return refs.back();
    }
    // DeviceCheck of one text: the code and the record.
    std::int32_t Check(const char* device, std::int32_t mode, std::int32_t count, PlcDeviceCheckRecord& record,
                       const char*& result) {
        const char* name = device;
        result = nullptr;
        record = {Ref(&name), count, mode, Ref(&result), 0, 0, 0};
        return comm.DeviceCheck(handle, &record);
    }
    std::vector<std::uint16_t> Read(const char* device, int words, std::int32_t* code = nullptr, PLC_H h = 0) {
        std::vector<std::uint16_t> values(static_cast<std::size_t>(words), 0xEEEE);
        const char* name = device;
        std::int32_t extra = 0;
        const std::int32_t c = comm.DeviceRead(h ? h : handle, &name, words, &extra, values.data());
        if (code)
            *code = c;
        else
            EXPECT_EQ(c, 0) << device;
        return values;
    }
    std::int32_t Write(const char* device, std::vector<std::uint16_t> values) {
        const char* name = device;
        std::int32_t extra = 0;
        return comm.DeviceWrite(handle, &name, static_cast<PLC_I>(values.size()), &extra, values.data());
    }

    Comm comm;
    std::unique_ptr<Simulator> simulator;
    PLC_H handle = 0;
    std::vector<std::unique_ptr<std::string>> hosts;
    std::vector<std::uint32_t> refs;
};

TEST_F(PlcCommTest, OpenChecksTheCpuTypeAndReturnsTheRangeTable) {
    struct Case {
        std::int32_t cpuType;
        std::int32_t code;
    } cases[] = {{0x41, 0}, {0x101, PLC_COMM_CPU_MISMATCH}, {0xFFFF, 0}};
    const CpuType* type = FindCpuType(DefaultCpuTypes(), 0x41);
    for (const auto& c : cases) {
        PlcOpenRecord r = Record(At(simulator->Find("line1")), c.cpuType);
        EXPECT_EQ(comm.Open(handle, &r), c.code) << c.cpuType;
        if (c.code != 0) {
            EXPECT_EQ(r.deviceRangeTable, 0u);
            continue;
        }
        const auto* block = static_cast<const std::uint8_t*>(PlcTwinRefGet(r.deviceRangeTable));
        ASSERT_NE(block, nullptr);
        PlcDeviceRangeHeader header;
        std::memcpy(&header, block, sizeof header);
        EXPECT_EQ(header.entries, type->ranges.size());
        EXPECT_EQ(header.length, 6 + 4 * type->ranges.size());
        EXPECT_EQ(header.marker, 0x2000);
        PlcDeviceRangeEntry first;
        std::memcpy(&first, block + 6, sizeof first);
        EXPECT_EQ(first.code, static_cast<std::uint8_t>(type->ranges[0].code));
        EXPECT_EQ(first.count, type->ranges[0].count);
        std::int32_t pattern = 0;
        EXPECT_EQ(comm.TracePatternGet(handle, &pattern), 0);
        EXPECT_EQ(pattern, type->tracePattern);
        EXPECT_EQ(comm.Close(handle), 0);
        EXPECT_EQ(PlcTwinRefGet(r.deviceRangeTable), nullptr);  // owned by the instance until Close
    }
}

TEST_F(PlcCommTest, OpenRefusesWhatTheModelCannotReach) {
    PlcOpenRecord r = Record(At(simulator->Find("line1")), 0x41);
    r.lProtocolType = 7;  // a protocol type the model has no line for
    EXPECT_EQ(comm.Open(handle, &r), PLC_COMM_PROTOCOL_TYPE);
    EXPECT_EQ(comm.DllLoadUnload(handle, &r), PLC_COMM_PROTOCOL_TYPE);
    r.lProtocolType = kNetworkProtocolType;
    EXPECT_EQ(comm.DllLoadUnload(handle, &r), 0);
    r.length = 120;
    EXPECT_EQ(comm.Open(handle, &r), PLC_COMM_ARGUMENT);
    // A port nobody listens on.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    PlcOpenRecord closed = Record("127.0.0.1:" + std::to_string(ntohs(a.sin_port)), 0x41);
    EXPECT_EQ(comm.Open(handle, &closed), PLC_COMM_REFUSED);
    ::close(s);
    PlcOpenRecord nowhere = Record("no.such.host", 0x41);
    EXPECT_EQ(comm.Open(handle, &nowhere), PLC_COMM_NO_PLC);
    std::int32_t code = 0;
    Read("D0", 1, &code);
    EXPECT_EQ(code, PLC_COMM_NOT_OPEN);
}

TEST_F(PlcCommTest, RemotePasswordIsCheckedAndShownMasked) {
    SimulatedPlc* plc = Add("secure", 0x101, "ab  ");
    PlcOpenRecord right = Record(At(plc) + ";ab  ", 0x101);
    EXPECT_EQ(comm.Open(handle, &right), 0);
    EXPECT_EQ(comm.Close(handle), 0);
    for (const char* wrong : {";xy  ", ""}) {
        PlcOpenRecord r = Record(At(plc) + wrong, 0x101);
        EXPECT_EQ(comm.Open(handle, &r), PLC_COMM_PASSWORD_MISMATCH) << wrong;
    }
    PlcOpenRecord again = Record(At(plc) + ";ab  ", 0x101);
    EXPECT_EQ(comm.Open(handle, &again), 0);
    const std::string shown = simulator->Control("last-open secure");
    EXPECT_NE(shown.find("password \"****\""), std::string::npos) << shown;
    // the host text the library was given, its password masked
    EXPECT_NE(shown.find("host \"" + At(simulator->Find("secure")) + ";****\""), std::string::npos) << shown;
    EXPECT_EQ(shown.find("ab"), std::string::npos);
}

TEST_F(PlcCommTest, InitialExchangeOnlyWhereTheTypeHasIt) {
    PlcOpenRecord r = Record(At(simulator->Find("line1")), 0x41);
    ASSERT_EQ(comm.Open(handle, &r), 0);
    EXPECT_EQ(comm.OpenInitial(handle, &r, 3), PLC_COMM_NOT_SUPPORTED);
    SimulatedPlc* newer = Add("newer", 0x101);
    PlcOpenRecord n = Record(At(newer), 0x101);
    ASSERT_EQ(comm.Open(handle, &n), 0);
    EXPECT_EQ(comm.OpenInitial(handle, &n, 3), 0);
    EXPECT_EQ(comm.OpenInitial(handle, &n, 1), 0);
    EXPECT_EQ(comm.OpenInitial(handle, &n, 2), PLC_COMM_ARGUMENT);
    // a PLC of that type configured without the initial exchange, through the control
    EXPECT_EQ(simulator->Control("initial newer no"), "ok");
    EXPECT_EQ(comm.OpenInitial(handle, &n, 3), PLC_COMM_NOT_SUPPORTED);
    EXPECT_EQ(simulator->Control("initial newer type"), "ok");
    EXPECT_EQ(comm.OpenInitial(handle, &n, 3), 0);
}

TEST_F(PlcCommTest, ThePlcFailsTheNextRequestsOfACommandWithTheGivenResult) {
    SimulatedPlc* plc = simulator->Find("line1");
    EXPECT_EQ(simulator->Control("fail line1 open 3 1"), "ok");  // password mismatch, once
    PlcOpenRecord r = Record(At(plc), 0x41);
    EXPECT_EQ(comm.Open(handle, &r), PLC_COMM_PASSWORD_MISMATCH);
    ASSERT_EQ(comm.Open(handle, &r), 0);
    // a refused close keeps the session: the next close ends it
    EXPECT_EQ(simulator->Control("fail line1 close 6 1"), "ok");
    EXPECT_EQ(comm.Close(handle), PLC_COMM_ARGUMENT);
    EXPECT_EQ(comm.Close(handle), 0);
    EXPECT_EQ(comm.Close(handle), PLC_COMM_NOT_OPEN);
    EXPECT_NE(simulator->Control("fail line1 close 0").rfind("error", 0), std::string::npos);
}

TEST_F(PlcCommTest, DeviceCheckNormalisesAndRefuses) {
    ASSERT_EQ(OpenTo(simulator->Find("line1")), 0);
    struct Case {
        const char* device;
        std::int32_t mode, count, code;
        const char* text;
        std::int32_t width, number;
    } cases[] = {
        {"d100", 0, 10, 0, "D100", 2, 100},
        {"LZ0", 1, -1, 0, "LZ0", 3, 0},
        {"x1f", 1, -1, 0, "X1F", 1, 31},
        {"Q5", 1, -1, PLC_COMM_DEVICE_INVALID, nullptr, 0, 0},
        {"ZR0", 1, -1, PLC_COMM_DEVICE_INVALID, nullptr, 0, 0},  // the type has no ZR
        {"D70000", 1, -1, PLC_COMM_RANGE_EXCEEDED, nullptr, 0, 0},
        {"D12280", 0, 9, PLC_COMM_RANGE_EXCEEDED, nullptr, 0, 0},
        {"D12280", 0, 8, 0, "D12280", 2, 12280},
        {"D0", 0, 0, 0, "D0", 2, 0},  // a block of 0 words: the device alone
        {"D12288", 0, 0, PLC_COMM_RANGE_EXCEEDED, nullptr, 0, 0},
        {"D0", 0, -2, PLC_COMM_ARGUMENT, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        PlcDeviceCheckRecord record;
        const char* result;
        EXPECT_EQ(Check(c.device, c.mode, c.count, record, result), c.code) << c.device;
        if (c.code != 0) continue;
        ASSERT_NE(result, nullptr);
        EXPECT_STREQ(result, c.text);
        EXPECT_EQ(record.value1, static_cast<std::int32_t>(ParseDevice(c.text)->code));
        EXPECT_EQ(record.value2, c.width) << c.device;
        EXPECT_EQ(record.value3, c.number);
    }
}

TEST_F(PlcCommTest, WordsWrittenByOneProcessAreReadByAnother) {
    ASSERT_EQ(OpenTo(simulator->Find("line1")), 0);
    std::vector<std::uint16_t> words;
    for (std::uint16_t k = 0; k < 10; ++k) words.push_back(static_cast<std::uint16_t>(0x1000 + 7 * k));
    ASSERT_EQ(Write("D100", words), 0);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The second process: its own instance and connection.
        ::close(pipeFds[0]);
        const auto h = static_cast<PLC_H>(comm.ObjectNew());
        PlcOpenRecord r = Record(At(simulator->Find("line1")), 0x41);
        std::vector<std::uint16_t> seen(10, 0);
        const char* name = "D100";
        std::int32_t extra = 0;
        std::int32_t code = comm.Open(h, &r);
        if (code == 0) code = comm.DeviceRead(h, &name, 10, &extra, seen.data());
        const bool ok =
            ::write(pipeFds[1], &code, sizeof code) == sizeof code && ::write(pipeFds[1], seen.data(), 20) == 20;
        ::_exit(ok ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::int32_t code = -1;
    std::vector<std::uint16_t> seen(10, 0);
    EXPECT_EQ(::read(pipeFds[0], &code, sizeof code), static_cast<ssize_t>(sizeof code));
    EXPECT_EQ(::read(pipeFds[0], seen.data(), 20), 20);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen, words);
    EXPECT_EQ(simulator->Find("line1")->Get(DeviceCode::D, 109), 0x1000 + 63);
}

TEST_F(PlcCommTest, RandomAccessPacksByWidthClass) {
    ASSERT_EQ(OpenTo(simulator->Find("line1")), 0);
    const char* write[] = {"LZ0", "D1"};
    std::uint8_t packed[6];
    const std::uint32_t big = 0x12345678;
    const std::uint16_t small = 0x1234;
    std::memcpy(packed, &big, 4);
    std::memcpy(packed + 4, &small, 2);
    ASSERT_EQ(comm.DeviceRandomWrite(handle, write, 2, packed), 0);
    const char* read[] = {"D1", "LZ0"};
    std::uint8_t values[8];
    std::memset(values, 0xEE, sizeof values);
    std::int32_t condition = -1, step = -1;
    ASSERT_EQ(comm.DeviceRandomRead(handle, read, 2, 0, &condition, &step, values), 0);
    std::uint16_t first;
    std::uint32_t second;
    std::memcpy(&first, values, 2);
    std::memcpy(&second, values + 2, 4);
    EXPECT_EQ(first, 0x1234);  // 2 bytes, then 4
    EXPECT_EQ(second, 0x12345678u);
    EXPECT_EQ(values[6], 0xEE);
    EXPECT_EQ(condition, 0);
    EXPECT_EQ(step, 0);
    const char* bad[] = {"D1", "D99999"};
    EXPECT_EQ(comm.DeviceRandomRead(handle, bad, 2, 0, &condition, &step, values), PLC_COMM_RANGE_EXCEEDED);
}

TEST_F(PlcCommTest, BlocksComeBackFirstBlockFirst) {
    SimulatedPlc* plc = Add("newer", 0x101);
    ASSERT_EQ(OpenTo(plc, 0x101), 0);
    for (std::uint32_t k = 0; k < 2; ++k) plc->Set(DeviceCode::D, k, 100 + k);
    for (std::uint32_t k = 0; k < 3; ++k) plc->Set(DeviceCode::W, 0x10 + k, 200 + k);
    const char* d = "D0";
    const char* w = "W10";
    std::uint16_t dWords[2] = {}, wWords[3] = {};
    PlcBlockEntry entries[2] = {{2, Ref(&d), Ref(dWords)}, {3, Ref(&w), Ref(wWords)}};
    ASSERT_EQ(comm.DeviceReadBlocks(handle, 2, entries), 0);
    EXPECT_EQ(dWords[0], 100);
    EXPECT_EQ(dWords[1], 101);
    EXPECT_EQ(wWords[0], 200);
    EXPECT_EQ(wWords[2], 202);
    std::uint16_t newWords[3] = {7, 8, 9};
    PlcBlockEntry one[1] = {{3, Ref(&w), Ref(newWords)}};
    ASSERT_EQ(comm.DeviceWriteBlocks(handle, 1, one), 0);
    EXPECT_EQ(plc->Get(DeviceCode::W, 0x12), 9);
    // The older type lacks the command: a real refusal.
    ASSERT_EQ(OpenTo(simulator->Find("line1"), 0x41), 0);
    EXPECT_EQ(comm.DeviceReadBlocks(handle, 2, entries), PLC_COMM_NOT_SUPPORTED);
}

TEST_F(PlcCommTest, SizeAndClearOfADeviceKind) {
    ASSERT_EQ(OpenTo(simulator->Find("line1")), 0);
    const char* d = "D0";
    std::int32_t size = 0;
    ASSERT_EQ(comm.DeviceSizeCheck(handle, &d, &size), 0);
    EXPECT_EQ(size, 12288);
    ASSERT_EQ(Write("D5", {42}), 0);
    EXPECT_EQ(comm.DeviceAllClear(handle, 0, "", static_cast<PLC_I>(DeviceCode::D)), 0);
    EXPECT_EQ(Read("D5", 1)[0], 0);
    EXPECT_EQ(comm.DeviceAllClear(handle, 0, "other", static_cast<PLC_I>(DeviceCode::R)), PLC_COMM_ARGUMENT);
    EXPECT_EQ(comm.DeviceAllClear(handle, 0, "", 0x7F), PLC_COMM_DEVICE_INVALID);
}

TEST_F(PlcCommTest, ADroppedLinkIsMadeAgainAndTheRequestAnswered) {
    SimulatedPlc* plc = simulator->Find("line1");
    ASSERT_EQ(OpenTo(plc), 0);
    ASSERT_EQ(Write("D0", {5}), 0);
    EXPECT_EQ(simulator->Control("drop line1"), "ok");
    std::this_thread::sleep_for(50ms);
    std::int32_t code = -1;
    EXPECT_EQ(Read("D0", 1, &code)[0], 5);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(plc->Requests(protocol::kOpen), 2u);
    std::uint32_t retries = 0;
    ASSERT_EQ(comm.RetryCountRead(handle, reinterpret_cast<PLC_X>(&retries)), 0);
    EXPECT_EQ(retries, 1u);
    EXPECT_EQ(comm.Close(handle), 0);
}

TEST_F(PlcCommTest, RetriesReachTheAnswersOfALossyPlcAndAreCounted) {
    SimulatedPlc* plc = simulator->Find("line1");
    ASSERT_EQ(OpenTo(plc), 0);
    for (std::uint16_t k = 0; k < 10; ++k) plc->Set(DeviceCode::D, k, 100 + k);
    const std::uint64_t opens = plc->Requests(protocol::kOpen);
    ASSERT_EQ(simulator->Control("lose line1 3"), "ok");  // one request in three is lost
    for (int round = 0; round < 3; ++round) {
        for (std::uint16_t k = 0; k < 10; ++k) {
            std::int32_t code = -1;
            const std::string device = "D" + std::to_string(k);
            EXPECT_EQ(Read(device.c_str(), 1, &code)[0], 100 + k) << device;
            EXPECT_EQ(code, 0) << device;
        }
    }
    std::uint32_t retries = 0;
    ASSERT_EQ(comm.RetryCountRead(handle, reinterpret_cast<PLC_X>(&retries)), 0);
    // from the third read on, each read is lost once and answered over a connection made again
    EXPECT_EQ(retries, 28u);
    EXPECT_EQ(plc->Requests(protocol::kOpen) - opens, retries);  // each retry on a connection made again
    EXPECT_EQ(comm.RetryCountWrite(handle, 2), PLC_COMM_ARGUMENT);
    ASSERT_EQ(comm.RetryCountWrite(handle, 1), 0);
    ASSERT_EQ(comm.RetryCountRead(handle, reinterpret_cast<PLC_X>(&retries)), 0);
    EXPECT_EQ(retries, 0u);
    // a line that loses everything: the request is given up after three retries
    ASSERT_EQ(simulator->Control("lose line1 1"), "ok");
    std::int32_t code = 0;
    Read("D0", 1, &code);
    EXPECT_EQ(code, PLC_COMM_LINK_LOST);
    ASSERT_EQ(comm.RetryCountRead(handle, reinterpret_cast<PLC_X>(&retries)), 0);
    EXPECT_EQ(retries, 3u);
    ASSERT_EQ(simulator->Control("lose line1 0"), "ok");
    EXPECT_EQ(Read("D3", 1)[0], 103);
}

TEST_F(PlcCommTest, TheBaudRateIsThePlcsSettingAndTheStatusComparesTheRecords) {
    SimulatedPlc* plc = simulator->Find("line1");
    std::int32_t rate = 0, status = -1;
    EXPECT_EQ(comm.BaudrateStatusRead(handle, reinterpret_cast<PLC_X>(&rate), reinterpret_cast<PLC_X>(&status)),
              PLC_COMM_NOT_OPEN);
    EXPECT_EQ(comm.BaudrateStatusRead(handle, 0, reinterpret_cast<PLC_X>(&status)), PLC_COMM_ARGUMENT);
    struct Case {
        std::int32_t record;  // the open record's baud rate
        const char* plcSetting;
        std::int32_t rate, status;
    } cases[] = {{0, nullptr, 115200, 0}, {9600, "9600", 9600, 0}, {19200, "9600", 9600, 1}, {0, "38400", 38400, 0}};
    for (const auto& c : cases) {
        if (c.plcSetting) {
            ASSERT_EQ(simulator->Control(std::string("baud line1 ") + c.plcSetting), "ok");
        }
        PlcOpenRecord r = Record(At(plc), 0x41);
        r.lBaudRate = c.record;
        ASSERT_EQ(comm.Open(handle, &r), 0);
        ASSERT_EQ(comm.BaudrateStatusRead(handle, reinterpret_cast<PLC_X>(&rate), reinterpret_cast<PLC_X>(&status)), 0);
        EXPECT_EQ(rate, c.rate) << c.record;
        EXPECT_EQ(status, c.status) << c.record;
        ASSERT_EQ(comm.Close(handle), 0);
    }
}

TEST_F(PlcCommTest, ARegisteredRemotePasswordOpensAndIsCheckedByThePlc) {
    SimulatedPlc* plc = Add("secure", 0x101, "ab  ");
    const auto regist = [&](const char* four, std::int32_t mode) {
        return comm.RemotePasswordRegist(handle, reinterpret_cast<PLC_X>(four), 1, 0, static_cast<PLC_X>(mode), 0);
    };
    PlcOpenRecord bare = Record(At(plc), 0x101);
    EXPECT_EQ(comm.Open(handle, &bare), PLC_COMM_PASSWORD_MISMATCH);
    EXPECT_EQ(regist("ab  ", 3), PLC_COMM_NOT_OPEN);  // a check needs the PLC
    EXPECT_EQ(regist("ab  ", 2), PLC_COMM_ARGUMENT);
    EXPECT_EQ(comm.RemotePasswordRegist(handle, 0, 1, 0, 1, 0), PLC_COMM_ARGUMENT);
    // registered on the closed instance, the password goes with every open exchange
    ASSERT_EQ(regist("xy  ", 1), 0);
    EXPECT_EQ(comm.Open(handle, &bare), PLC_COMM_PASSWORD_MISMATCH);
    ASSERT_EQ(regist("ab  ", 1), 0);
    ASSERT_EQ(comm.Open(handle, &bare), 0);
    EXPECT_NE(simulator->Control("last-open secure").find("password \"****\""), std::string::npos);
    // on the open session the PLC checks it; a refused one is not kept
    EXPECT_EQ(regist("zz  ", 3), PLC_COMM_PASSWORD_MISMATCH);
    EXPECT_EQ(regist("ab  ", 3), 0);
    EXPECT_EQ(regist("zz  ", 1), PLC_COMM_PASSWORD_MISMATCH);
    ASSERT_EQ(comm.Close(handle), 0);
    ASSERT_EQ(comm.Open(handle, &bare), 0);
    // released: the next open carries no password
    ASSERT_EQ(regist("????", 0), 0);
    ASSERT_EQ(comm.Close(handle), 0);
    EXPECT_EQ(comm.Open(handle, &bare), PLC_COMM_PASSWORD_MISMATCH);
    // a PLC without a password takes any
    ASSERT_EQ(OpenTo(simulator->Find("line1")), 0);
    EXPECT_EQ(regist("zz  ", 3), 0);
}

TEST_F(PlcCommTest, TheCpuSearchFindsThePlcsWithAnEthernetAddress) {
    const auto withEthernet = [&](const std::string& name, std::uint32_t type, const std::string& address,
                                  const std::string& comment, bool direct) {
        PlcConfig c;
        c.name = name;
        c.cpuType = type;
        c.stepped = true;
        c.ethernetAddress = address;
        c.subnetMask = "255.255.0.0";
        c.ethernetComment = comment;
        c.directConnection = direct;
        if (name == "press") c.macAddress = "00:26:92:ab:cd:ef";
        std::string error;
        EXPECT_TRUE(simulator->Add(c, error)) << error;
    };
    withEthernet("press", 0x101, "192.168.3.39", "the press line", false);
    withEthernet("conveyor_belt_7", 0x201, "192.168.3.40", std::string(64, 'c'), true);
    std::int32_t count = -1, value = -1;
    PlcCpuListEntry* list = reinterpret_cast<PlcCpuListEntry*>(1);
    std::uint8_t address[4] = {9, 9, 9, 9}, mask[4] = {9, 9, 9, 9};
    std::string error;
    winmsg::ResetWindowMessages();  // this test's window folder, not an earlier test's
    ASSERT_TRUE(simulator->StartWindowThread(error)) << error;
    EXPECT_EQ(comm.CpuListSearchOnEther(handle, 0, reinterpret_cast<PLC_X>(&count), reinterpret_cast<PLC_X>(&list)),
              PLC_COMM_ARGUMENT);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(comm.CpuListSearchOnEther(handle, 2, reinterpret_cast<PLC_X>(&count), reinterpret_cast<PLC_X>(&list)), 0);
    ASSERT_EQ(count, 2);  // line1 has no Ethernet port
    ASSERT_NE(list, nullptr);
    const std::uint8_t first[4] = {192, 168, 3, 39}, mask16[4] = {255, 255, 0, 0};
    const std::uint8_t mac[6] = {0x00, 0x26, 0x92, 0xab, 0xcd, 0xef}, derived[6] = {0x02, 0, 0, 168, 3, 40};
    EXPECT_EQ(std::memcmp(list[0].data1, first, 4), 0);
    EXPECT_EQ(std::memcmp(list[0].data2, mask16, 4), 0);
    EXPECT_EQ(std::memcmp(list[0].data3, mac, 6), 0);
    EXPECT_STREQ(list[0].text1, "SIM-B101");
    EXPECT_STREQ(list[0].text2, "press");
    EXPECT_STREQ(list[0].text3, "the press line");
    EXPECT_EQ(list[1].data1[3], 40);
    EXPECT_EQ(std::memcmp(list[1].data3, derived, 6), 0);
    EXPECT_STREQ(list[1].text1, "SIM-KD201");
    EXPECT_STREQ(list[1].text2, "conveyor_b");  // cut to its field
    EXPECT_EQ(std::strlen(list[1].text3), 64u);
    std::free(list);
    // the directly connected one: its address and mask
    ASSERT_EQ(comm.DirectConnectionConfirmationKCnUDE(handle, reinterpret_cast<PLC_X>(&value),
                                                      reinterpret_cast<PLC_X>(address), reinterpret_cast<PLC_X>(mask)),
              0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(address[3], 40);
    EXPECT_EQ(std::memcmp(mask, mask16, 4), 0);
    ASSERT_EQ(simulator->Control("direct conveyor_belt_7 no"), "ok");
    ASSERT_EQ(comm.DirectConnectionConfirmationKCnUDE(handle, reinterpret_cast<PLC_X>(&value),
                                                      reinterpret_cast<PLC_X>(address), reinterpret_cast<PLC_X>(mask)),
              0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(address[3], 0);
    // without windows nothing is found: a count of 0 and no list
    simulator->StopWindowThread();
    list = reinterpret_cast<PlcCpuListEntry*>(1);
    ASSERT_EQ(comm.CpuListSearchOnEther(handle, 1, reinterpret_cast<PLC_X>(&count), reinterpret_cast<PLC_X>(&list)), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
}

TEST_F(PlcCommTest, SilentPlcTimesOutAfterTheRecordsTimeOut) {
    SimulatedPlc* plc = simulator->Find("line1");
    PlcOpenRecord r = Record(At(plc), 0x41, 300);
    ASSERT_EQ(comm.Open(handle, &r), 0);
    plc->Delay(protocol::kRead, 3000, 1);
    const auto start = std::chrono::steady_clock::now();
    std::int32_t code = 0;
    Read("D0", 1, &code);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(code, PLC_COMM_TIMEOUT);
    EXPECT_GE(took, 290ms);
    EXPECT_LT(took, 2500ms);
    // The next entry connects again and is answered.
    Read("D0", 1, &code);
    EXPECT_EQ(code, 0);
}

TEST_F(PlcCommTest, OverLongFrameClosesOnlyThatConnection) {
    SimulatedPlc* plc = simulator->Find("line1");
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(plc->Port()));
    ASSERT_EQ(::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    protocol::Writer frame;
    frame.U32(protocol::kRequestMagic);
    frame.U16(protocol::kOpen);
    frame.U16(1);
    frame.U32(protocol::kMaxPayload + 1);
    ASSERT_EQ(::send(s, frame.bytes.data(), frame.bytes.size(), 0), static_cast<ssize_t>(frame.bytes.size()));
    pollfd p{s, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 2000), 1);
    char byte;
    EXPECT_EQ(::recv(s, &byte, 1, 0), 0);  // closed, nothing answered
    ::close(s);
    EXPECT_EQ(OpenTo(plc), 0);
    EXPECT_EQ(Read("D0", 1)[0], 0);
}

TEST_F(PlcCommTest, ProgramResultsShowThroughTheLibrary) {
    SimulatedPlc* plc = simulator->Find("line1");
    ASSERT_EQ(OpenTo(plc), 0);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(Write("X0", {1}), 0);
        plc->StepClock(30);
        ASSERT_EQ(Write("X0", {0}), 0);
        plc->StepClock(30);
    }
    EXPECT_EQ(Read("D0", 1)[0], 3);
    plc->StepClock(1000);
    EXPECT_EQ(Read("Y0", 1)[0] & 1, 1);
    EXPECT_EQ(simulator->Control("stop line1"), "ok STOP");
    EXPECT_EQ(Read("Y0", 1)[0] & 1, 0);
    ASSERT_EQ(Write("X0", {1}), 0);
    plc->StepClock(100);
    EXPECT_EQ(Read("D0", 1)[0], 3);
}

TEST_F(PlcCommTest, InstallationWritesTheValuesTheMiddlewareReads) {
    const auto hklm = reg::Hive::LocalMachine;
    std::string text;
    ASSERT_EQ(reg::GetString(hklm, kPlcCurrentVersionKey, "InstallPath", text), ERROR_SUCCESS);
    EXPECT_EQ(text, (tempDir / "plc").string() + "/");
    for (const auto& c : PlcComponents()) {
        EXPECT_EQ(reg::GetString(hklm, std::string(kPlcBaseKey) + "\\" + c.key, c.value, text), ERROR_SUCCESS) << c.key;
        EXPECT_EQ(text, c.storedName);
        EXPECT_TRUE(std::filesystem::is_directory(tempDir / "plc" / c.folder)) << c.folder;
    }
    const std::string cpus = std::string(kPlcCurrentVersionKey) + "\\SupportCPU\\";
    DWORD type = 0;
    for (std::size_t k = 0; k < DefaultCpuTypes().size(); ++k) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", static_cast<int>(k));
        ASSERT_EQ(reg::GetDword(hklm, cpus + number, "Type", type), ERROR_SUCCESS);
        EXPECT_EQ(type, DefaultCpuTypes()[k].type);
        EXPECT_EQ(reg::GetString(hklm, cpus + number, "Name", text), ERROR_SUCCESS);
    }
    char after[8];
    std::snprintf(after, sizeof after, "%04d", static_cast<int>(DefaultCpuTypes().size()));
    EXPECT_FALSE(reg::KeyExists(hklm, cpus + after));
    ASSERT_EQ(reg::GetDword(hklm, std::string(kPlcCurrentVersionKey) + "\\SupportProtocol\\0000", "Type", type),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(kNetworkProtocolType));
    // An install folder under a regular file cannot be laid out.
    std::ofstream(tempDir / "file") << "x";
    std::string error;
    EXPECT_NE(InstallPlcMiddleware((tempDir / "file" / "plc").string(), (test::BuildDir() / "lib").string(), &error),
              ERROR_SUCCESS);
    EXPECT_FALSE(error.empty());
}

// The program entries on the PLC's stored program: what a run-write or a signal write refuses
// leaves the program as it was; the blocks of a block run-write land at their steps.
TEST_F(PlcCommTest, ProgramEntriesChangeTheStoredProgramOnlyWhenTheirCodeHolds) {
    SimulatedPlc* plc = Add("line2", 0x101);  // the type 0x41 has no block run-write
    ASSERT_EQ(OpenTo(plc), 0);
    const auto stored = [&] {
        std::vector<std::uint8_t> bytes;
        Program p;
        std::lock_guard<std::mutex> hold(plc->FieldLock());
        return plc->Stores().File(0, "MAIN", kProgramFileType, bytes) && DecodeProgram(bytes, p) ? ProgramText(p)
                                                                                                 : "(none)";
    };
    const auto part = [](const std::string& text, std::uint32_t first) {
        Program p;
        std::string error;
        EXPECT_TRUE(ParseProgram(text, p, error)) << error;
        p.instructions.pop_back();
        return EncodeProgramPart(p, first);
    };
    const std::string sample = stored();
    ASSERT_NE(sample.find("OUT Y0"), std::string::npos);
    // A signal table that is not the code's: refused, nothing written.
    Program replacement;
    std::string error;
    ASSERT_TRUE(ParseProgram("LD X1\nOUT Y1\nEND\n", replacement, error));
    std::vector<std::uint8_t> code = EncodeProgram(replacement);
    std::uint16_t wrong = 1;
    EXPECT_EQ(comm.ProgramWriteSignal(handle, 0, "MAIN", static_cast<PLC_I>(code.size()), code.data(), 0, -1, 0, 3, 0,
                                      1, &wrong, 1, 0),
              PLC_COMM_SIGNAL_MISMATCH);
    EXPECT_EQ(stored(), sample);
    // A pre-change code the program does not hold at its step: refused.
    std::vector<std::uint8_t> pre = part("LD X7\n", 0), changed = part("LD X6\n", 0);
    EXPECT_EQ(comm.ProgramRunWrite(handle, 0, "MAIN", pre.data(), 0, 1, changed.data(), 1, 0, 0),
              PLC_COMM_PROGRAM_MISMATCH);
    EXPECT_EQ(stored(), sample);
    // Blocks at step 0 placed at their sequence step plus offset: the LD T0 of OUT Y0 at step 10
    // (LDI T1, OUT T0 K10, LD T0, OUT T1 K10 before it) becomes LD X5.
    std::vector<std::uint8_t> blockPre = part("LD T0\n", 0), blockChanged = part("LD X5\n", 0);
    PlcRunWriteBlock block{};
    block.stepName.dwSequenceStepNumber = 9;
    block.offsetStep = 1;
    block.preCode = Ref(blockPre.data());
    block.preLength = 1;
    block.changedCode = Ref(blockChanged.data());
    block.changedLength = 1;
    ASSERT_EQ(comm.ProgramBlockRunWrite2(handle, 0, "MAIN", 1, &block, 1, 0, 0), 0);
    EXPECT_EQ(plc->Requests(protocol::kRunWriteStatus), 1u);
    const std::string after = stored();
    EXPECT_EQ(after.substr(0, after.find("OUT Y0")), "LDI T1\nOUT T0 K10\nLD T0\nOUT T1 K10\nLD X5\n");
    // The running program follows at once: Y0 follows X5, not the blinker.
    for (std::uint16_t x : {1, 0, 1}) {
        ASSERT_EQ(Write("X5", {x}), 0);
        plc->StepClock(20);
        EXPECT_EQ(Read("Y0", 1)[0] & 1, x);
    }
}

// A power cycle keeps only the latch relays of the parameters' latch range.
TEST_F(PlcCommTest, ThePowerCycleAppliesTheStoredLatchRange) {
    SimulatedPlc* plc = simulator->Find("line1");
    ASSERT_EQ(OpenTo(plc), 0);
    std::vector<ParameterItem> items(1);
    items[0].kind = kParamLatchRange;
    items[0].data = {10, 0, 19, 0};  // L10 to L19
    std::vector<std::uint8_t> block = EncodeParameters(0, items);
    ASSERT_EQ(comm.ParameterWrite2(handle, 0, "PARAM", 0, static_cast<PLC_I>(block.size()), block.data()), 0);
    plc->Set(DeviceCode::L, 5, 1);
    plc->Set(DeviceCode::L, 15, 1);
    EXPECT_EQ(simulator->Control("power line1"), "ok RUN");
    EXPECT_EQ(plc->Get(DeviceCode::L, 5), 0);
    EXPECT_EQ(plc->Get(DeviceCode::L, 15), 1);
    PlcParameterInformationReply information{};
    ASSERT_EQ(comm.ParameterInformationRead(handle, &information), 0);
    EXPECT_EQ(information.header, 56u);
    EXPECT_EQ(information.values[6], 2);  // ten relays kept: two bytes
}

// The simulator as a program, named by its window.
class PlcSimProgramTest : public PlcCommTest {
protected:
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        PlcCommTest::TearDown();
    }
    // `more`: further members of the PLC's entry.
    void Start(const std::string& more = "") {
        const auto config = tempDir / "plcs.json";
        std::ofstream(config)
            << R"({"plcs": [{"name": "line1", "cpuType": "0x101", "program": ")" TWR_SOURCE_PLC_DATA_DIR
               R"(/sample.il", "clock": "stepped")"
            << more << "}]}";
        const std::string program = (test::BuildDir() / "bin/plcsim").string();
        std::vector<std::string> args = {program, "serve", config.string(), "--name", "t"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        for (int k = 0; k < 200 && ControlRequest("t", "list").rfind("ok", 0) != 0; ++k)
            std::this_thread::sleep_for(20ms);
    }
    pid_t pid = -1;
};

TEST_F(PlcSimProgramTest, HostTextMayNameTheSimulatedPlc) {
    Start();
    ASSERT_EQ(ControlRequest("t", "list").rfind("ok", 0), 0u);
    PlcOpenRecord byName = Record("plcsim:line1", 0x101);
    ASSERT_EQ(comm.Open(handle, &byName), 0);
    ASSERT_EQ(Write("D7", {77}), 0);
    EXPECT_EQ(ControlRequest("t", "get line1 D7"), "ok 77");
    EXPECT_EQ(ControlRequest("t", "input line1 X0 1"), "ok");
    EXPECT_EQ(ControlRequest("t", "step line1 50"), "ok");
    EXPECT_EQ(Read("D0", 1)[0], 1);
    PlcOpenRecord none = Record("plcsim:none", 0x101);
    EXPECT_EQ(comm.Open(handle, &none), PLC_COMM_NO_PLC);
}

TEST_F(PlcSimProgramTest, TheConfigurationGivesThePlcItsEthernetPortAndBaudRate) {
    Start(R"(, "baudRate": 9600, "ethernet": {"address": "172.16.0.5", "mac": "00-11-22-33-44-55",
              "comment": "from the file", "direct": true})");
    ASSERT_EQ(ControlRequest("t", "list").rfind("ok", 0), 0u);
    std::int32_t count = 0;
    PlcCpuListEntry* list = nullptr;
    ASSERT_EQ(comm.CpuListSearchOnEther(handle, 2, reinterpret_cast<PLC_X>(&count), reinterpret_cast<PLC_X>(&list)), 0);
    ASSERT_EQ(count, 1);
    const std::uint8_t address[4] = {172, 16, 0, 5}, mac[6] = {0, 0x11, 0x22, 0x33, 0x44, 0x55};
    EXPECT_EQ(std::memcmp(list[0].data1, address, 4), 0);
    EXPECT_EQ(std::memcmp(list[0].data3, mac, 6), 0);
    EXPECT_STREQ(list[0].text3, "from the file");
    std::free(list);
    std::int32_t direct = 0, rate = 0, status = -1;
    std::uint8_t a[4], m[4];
    ASSERT_EQ(comm.DirectConnectionConfirmationKCnUDE(handle, reinterpret_cast<PLC_X>(&direct),
                                                      reinterpret_cast<PLC_X>(a), reinterpret_cast<PLC_X>(m)),
              0);
    EXPECT_EQ(direct, 1);
    PlcOpenRecord byName = Record("plcsim:line1", 0x101);
    ASSERT_EQ(comm.Open(handle, &byName), 0);
    ASSERT_EQ(comm.BaudrateStatusRead(handle, reinterpret_cast<PLC_X>(&rate), reinterpret_cast<PLC_X>(&status)), 0);
    EXPECT_EQ(rate, 9600);
}

TEST_F(PlcSimProgramTest, AnEthernetPortThatDoesNotHoldStopsTheStart) {
    const auto config = tempDir / "bad.json";
    for (const char* ethernet : {R"({"address": "300.1.1.1"})", R"({"address": "10.0.0.1", "mac": "00:11"})"}) {
        std::ofstream(config) << R"({"plcs": [{"name": "x", "cpuType": "0x41", "ethernet": )" << ethernet << "}]}";
        auto run = test::RunProgram(test::BuildDir() / "bin/plcsim", {"serve", config.string()});
        EXPECT_EQ(run.exitCode, 1) << ethernet;
        EXPECT_NE(run.err.find("PLC x:"), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace twr::plc

namespace twr::plc {
namespace {

// A session of the serial protocol type over a pseudo-terminal: the far end is this test.
class PlcCommSerialTest : public PlcCommTest {
protected:
    void SetUp() override {
        PlcCommTest::SetUp();
        ASSERT_TRUE(sioport::OpenPseudoTerminal(far));
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", far.path),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        sioport::ClosePseudoTerminal(far);
        PlcCommTest::TearDown();
    }
    PlcOpenRecord SerialRecord(std::int32_t rate, std::int32_t parity, std::int32_t timeoutMs = 300) {
        PlcOpenRecord r{};
        r.length = sizeof r;
        r.lCpuType = 0xFFFF;
        r.lUnitType = 0xFFFF;
        r.lPacketType = 1;
        r.lProtocolType = kSerialProtocolType;
        r.lPortNumber = 3;
        r.lBaudRate = rate;
        r.lDataBits = 8;
        r.lParity = parity;
        r.lControl = 7;
        r.lTimeOut = timeoutMs;
        return r;
    }
    // What the far end received within `ms`.
    std::string FarReads(std::size_t count, int ms = 1000) {
        std::string got;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (got.size() < count && std::chrono::steady_clock::now() < until) {
            char buffer[256];
            const ssize_t n = ::read(far.master, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            else
                std::this_thread::sleep_for(5ms);
        }
        return got;
    }
    void FarWrites(const std::string& bytes) {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = ::write(far.master, bytes.data() + at, bytes.size() - at);
            if (n > 0)
                at += static_cast<std::size_t>(n);
            else
                std::this_thread::sleep_for(1ms);
        }
    }
    sioport::PseudoTerminal far;
};

TEST_F(PlcCommSerialTest, ASerialSessionSetsTheLineAndCarriesRawBytesBothWays) {
    PlcOpenRecord r = SerialRecord(19200, 1);
    ASSERT_EQ(comm.Open(handle, &r), 0);
    termios line{};
    ASSERT_EQ(::tcgetattr(far.slave, &line), 0);
    EXPECT_EQ(::cfgetospeed(&line), B19200);
    // (A pseudo-terminal keeps no parity enable, but it keeps the odd flag.)
    EXPECT_EQ(line.c_cflag & (PARODD | CSIZE | CSTOPB), static_cast<tcflag_t>(PARODD | CS8));
    const std::string request = "\x55\x03\x00\x51\xF2\x46";
    ASSERT_EQ(comm.DataSend(handle, static_cast<PLC_X>(request.size()), reinterpret_cast<PLC_X>(request.data())), 0);
    EXPECT_EQ(FarReads(request.size()), request);
    // An answer longer than the port's own buffer, arriving in pieces, is collected whole.
    std::string answer(1500, '\0');
    for (std::size_t k = 0; k < answer.size(); ++k) answer[k] = static_cast<char>(k * 13);
    std::thread writer([&] {
        FarWrites(answer.substr(0, 700));
        std::this_thread::sleep_for(50ms);
        FarWrites(answer.substr(700));
    });
    std::vector<std::uint8_t> got(1500);
    std::int32_t size = 1500;
    const std::int32_t code =
        comm.DataReceive(handle, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(got.data()));
    writer.join();
    ASSERT_EQ(code, 0);
    EXPECT_EQ(size, 1500);
    EXPECT_EQ(std::string(got.begin(), got.end()), answer);
    // Nothing more arrives: the session's time-out, with what came.
    FarWrites("ab");
    size = 4;
    EXPECT_EQ(comm.DataReceive(handle, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(got.data())),
              PLC_COMM_TIMEOUT);
    EXPECT_EQ(size, 2);
    // The network's requests have no place on a serial session.
    std::int32_t pattern = 0;
    EXPECT_EQ(comm.TracePatternGet(handle, &pattern), PLC_COMM_PROTOCOL_TYPE);
    EXPECT_EQ(comm.Close(handle), 0);
    EXPECT_EQ(comm.DataSend(handle, static_cast<PLC_X>(request.size()), reinterpret_cast<PLC_X>(request.data())),
              PLC_COMM_NOT_OPEN);
}

TEST_F(PlcCommSerialTest, TheLineSettingsOfTheRecord) {
    struct Case {
        std::int32_t rate, parity, stopBits, code;
        tcflag_t flags;
    } cases[] = {{9600, 0, 0, 0, CS8},
                 {9600, 1, 0, 0, PARODD | CS8},
                 {9600, 2, 2, 0, CS8 | CSTOPB},
                 {9600, 3, 0, PLC_COMM_ARGUMENT, 0},
                 {9600, 0, 1, PLC_COMM_ARGUMENT, 0}};
    for (const Case& c : cases) {
        PlcOpenRecord r = SerialRecord(c.rate, c.parity);
        r.lStopBits = c.stopBits;
        ASSERT_EQ(comm.Open(handle, &r), c.code) << c.parity << " " << c.stopBits;
        if (c.code != 0) continue;
        termios line{};
        ASSERT_EQ(::tcgetattr(far.slave, &line), 0);
        EXPECT_EQ(::cfgetospeed(&line), B9600);
        EXPECT_EQ(line.c_cflag & (PARODD | CSIZE | CSTOPB), c.flags);
        EXPECT_EQ(comm.Close(handle), 0);
    }
    // A port whose device cannot be opened.
    const auto file = tempDir / "plain";
    std::ofstream(file) << "x";
    ASSERT_EQ(
        reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", (file / "tty").string()),
        ERROR_SUCCESS);
    PlcOpenRecord r = SerialRecord(9600, 0);
    EXPECT_EQ(comm.Open(handle, &r), PLC_COMM_PORT_UNAVAILABLE);
}

}  // namespace
}  // namespace twr::plc

namespace twr::plc {
namespace {

// The simulated telephone unit on the far end of a serial session.
class TelephoneUnitTest : public PlcCommTest {
protected:
    void Attach(int type) {
        unit = std::make_unique<SimulatedTelephoneUnit>(type);
        std::string error;
        ASSERT_TRUE(unit->Start(error)) << error;
        ASSERT_EQ(
            reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice2", unit->DevicePath()),
            ERROR_SUCCESS);
    }
    void TearDown() override {
        unit.reset();
        PlcCommTest::TearDown();
    }
    // Opens the serial session at the line settings of `type`.
    std::int32_t OpenLine(int type, std::int32_t timeoutMs = 1000) {
        PlcOpenRecord r{};
        r.length = sizeof r;
        r.lCpuType = r.lUnitType = 0xFFFF;
        r.lPacketType = 1;
        r.lProtocolType = kSerialProtocolType;
        r.lPortNumber = 2;
        r.lBaudRate = type == 1 ? 9600 : 19200;
        r.lDataBits = 8;
        r.lParity = type == 1 ? 0 : 1;
        r.lControl = 7;
        r.lTimeOut = timeoutMs;
        return comm.Open(handle, &r);
    }
    static std::vector<std::uint8_t> Frame(int type, bool write, const std::vector<std::uint8_t>& block = {}) {
        std::vector<std::uint8_t> f = {0x55, 0, 0, static_cast<std::uint8_t>(type == 1 ? 0xFF : 0x51),
                                       static_cast<std::uint8_t>(write ? 0xF4 : 0xF2)};
        if (write) {
            f.push_back(static_cast<std::uint8_t>(block.size()));
            f.push_back(static_cast<std::uint8_t>(block.size() >> 8));
            f.insert(f.end(), block.begin(), block.end());
        }
        const std::size_t length = f.size() + 1 - 3;
        f[1] = static_cast<std::uint8_t>(length), f[2] = static_cast<std::uint8_t>(length >> 8);
        std::uint8_t sum = 0;
        for (std::size_t k = 1; k < f.size(); ++k) sum = static_cast<std::uint8_t>(sum + f[k]);
        f.push_back(sum);
        return f;
    }
    // Sends a request and takes the answer's body; the code of the first step that failed.
    std::int32_t Exchange(const std::vector<std::uint8_t>& request, std::vector<std::uint8_t>& body) {
        body.clear();
        if (const std::int32_t code =
                comm.DataSend(handle, static_cast<PLC_X>(request.size()), reinterpret_cast<PLC_X>(request.data())))
            return code;
        std::uint8_t count[2];
        std::int32_t size = 2;
        if (const std::int32_t code =
                comm.DataReceive(handle, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(count)))
            return code;
        size = count[0] | count[1] << 8;
        body.resize(static_cast<std::size_t>(size));
        const std::int32_t code =
            comm.DataReceive(handle, reinterpret_cast<PLC_X>(&size), reinterpret_cast<PLC_X>(body.data()));
        body.resize(static_cast<std::size_t>(size));
        return code;
    }
    std::unique_ptr<SimulatedTelephoneUnit> unit;
};

TEST_F(TelephoneUnitTest, AWrittenBlockReadsBackThroughTheLine) {
    for (const int type : {1, 2}) {
        ASSERT_NO_FATAL_FAILURE(Attach(type));
        ASSERT_EQ(OpenLine(type), 0);
        std::vector<std::uint8_t> block(type == 1 ? 512 : 1024);
        for (std::size_t k = 0; k < block.size(); ++k) block[k] = static_cast<std::uint8_t>(k * 7 + type);
        std::vector<std::uint8_t> body;
        ASSERT_EQ(Exchange(Frame(type, true, block), body), 0) << type;
        EXPECT_EQ(body, (std::vector<std::uint8_t>{0x55, 0xF4, 0, 0}));
        EXPECT_EQ(unit->Block(), block);
        // The type-2 answer is longer than the port's own buffer: it arrives whole.
        ASSERT_EQ(Exchange(Frame(type, false), body), 0);
        ASSERT_EQ(body.size(), 4 + block.size());
        EXPECT_EQ(std::vector<std::uint8_t>(body.begin(), body.begin() + 4),
                  (std::vector<std::uint8_t>{0x55, 0xF2, 0, 0}));
        EXPECT_EQ(std::vector<std::uint8_t>(body.begin() + 4, body.end()), block);
        EXPECT_EQ(comm.Close(handle), 0);
    }
}

TEST_F(TelephoneUnitTest, TheStateFileKeepsTheBlockOverARestart) {
    const std::string state = (tempDir / "tel.state").string();
    unit = std::make_unique<SimulatedTelephoneUnit>(1, "", state);
    std::string error;
    ASSERT_TRUE(unit->Start(error)) << error;
    EXPECT_EQ(unit->Block(), std::vector<std::uint8_t>(512, 0));  // no file yet: zero at power-on
    ASSERT_EQ(
        reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice2", unit->DevicePath()),
        ERROR_SUCCESS);
    ASSERT_EQ(OpenLine(1), 0);
    std::vector<std::uint8_t> block(512, 0x21), body;
    ASSERT_EQ(Exchange(Frame(1, true, block), body), 0);
    EXPECT_EQ(comm.Close(handle), 0);
    unit = std::make_unique<SimulatedTelephoneUnit>(1, "", state);
    ASSERT_TRUE(unit->Start(error)) << error;
    EXPECT_EQ(unit->Block(), block);
    // A file of the other type's size is not taken.
    unit = std::make_unique<SimulatedTelephoneUnit>(2, "", state);
    EXPECT_FALSE(unit->Start(error));
    EXPECT_NE(error.find("does not hold"), std::string::npos) << error;
}

TEST_F(TelephoneUnitTest, RefusalsAndWhatTheControlDoesToTheLine) {
    ASSERT_NO_FATAL_FAILURE(Attach(2));
    ASSERT_EQ(OpenLine(2, 400), 0);
    struct Case {
        const char* control;
        std::vector<std::uint8_t> request;
        std::uint8_t reason;
    } cases[] = {{"busy on", Frame(2, false), kTelBusy},
                 {"busy off", Frame(1, false), kTelOtherType},
                 {"corrupt", Frame(2, false), kTelBadFrame}};
    for (const Case& c : cases) {
        ASSERT_EQ(unit->Control(c.control), "ok");
        std::vector<std::uint8_t> body;
        ASSERT_EQ(Exchange(c.request, body), 0) << c.control;
        EXPECT_EQ(body, (std::vector<std::uint8_t>{0x55, 0xEE, c.reason, 0})) << c.control;
    }
    std::vector<std::uint8_t> body;
    ASSERT_EQ(unit->Control("overlong"), "ok");
    EXPECT_EQ(Exchange(Frame(2, false), body), PLC_COMM_TIMEOUT);  // 2000 announced, fewer sent
    ASSERT_EQ(unit->Control("silent on"), "ok");
    EXPECT_EQ(Exchange(Frame(2, false), body), PLC_COMM_TIMEOUT);
    ASSERT_EQ(unit->Control("silent off"), "ok");
    const std::string frames = unit->Control("frames");
    EXPECT_EQ(frames.rfind("ok 5\n5503005", 0), 0u) << frames;
    EXPECT_EQ(comm.Close(handle), 0);
    // A line set for the other type is noise to the unit: it stays silent.
    ASSERT_EQ(OpenLine(1, 400), 0);
    EXPECT_EQ(Exchange(Frame(2, false), body), PLC_COMM_TIMEOUT);
    EXPECT_EQ(unit->Control("line"), "ok does not match type 2");
}

}  // namespace
}  // namespace twr::plc
