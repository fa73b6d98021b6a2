// The monitoring channel against the own monitoring logger "plcmonlog" (a process of its own,
// started by user count) and a simulated PLC of this process: slots, the blocks' layouts, requests,
// commands, the values the logger reads, and the mended faults (a slot given back after a failed
// open, results read whole, counts checked).
#include "plc_middleware/monitoring_channel.h"

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "outside/plc/plcsim/simulator.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/record_copies.h"
#include "plc_middleware/shared_objects.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace monitoring_channel_test {

namespace fs = std::filesystem;

// Polls `done` (real time) for at most `ms`.
bool Within(int ms, const std::function<bool()>& done) {
    for (int waited = 0; waited < ms; waited += 2) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

// Names packed one after another, each with its zero byte.
std::string Packed(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + '\0';
    return text;
}

class MonitoringChannelTest : public PlcMiddlewareTest {
protected:
    void SetUp() override {
        PlcMiddlewareTest::SetUp();
        table = CreateSharedFileMapping(sizeof(plc::MonitoringSlotTable), plc::kMonitoringSlotTableName);
        ASSERT_TRUE(table.IsOpen());
    }
    void TearDown() override {
        channels.clear();
        if (loggerStarted) StopMonitoringLogger();
        for (winmsg::HWND w : winmsg::ListWindows())
            if (winmsg::GetWindowText(w) == plc::kMonitoringLoggerTitle) kill(winmsg::GetWindowProcessId(w), SIGKILL);
        MonitoringChannel::FailNextBlockMapping(-1);
        table.Close();
        simulator.reset();
        PlcMiddlewareTest::TearDown();
    }

    void StartLogger() {
        ASSERT_EQ(StartMonitoringLogger(), 0);
        loggerStarted = true;
        ASSERT_TRUE(named::NamedMutex::Exists(plc::kMonitoringLoggerPresenceMutex));
    }
    // A stepped PLC "plc1" running `program` (empty: none).
    plc::SimulatedPlc* StartPlc(const std::string& program = "") {
        simulator = std::make_unique<plc::Simulator>();
        plc::PlcConfig c;
        c.name = "plc1";
        c.cpuType = 0x41;
        c.stepped = true;
        std::string error;
        EXPECT_TRUE(simulator->Add(c, error)) << error;
        plc = simulator->Find("plc1");
        if (!program.empty()) {
            EXPECT_TRUE(plc->LoadProgram(program, error)) << error;
            plc->SetState(plc::PlcRunMode::Run);
        }
        return plc;
    }
    // The library open record to `host`.
    void RecordTo(const std::string& host) {
        hostWide = std::u16string(host.begin(), host.end());
        tagSTIECMOPEN open{};
        open.lCpuType = 0x41;
        open.lProtocolType = 100;
        open.lTimeOut = 2000;
        open.lpcwszHostAddress = hostWide.c_str();
        ASSERT_EQ(OpenRecordToLibrary(open, record), 1);
    }
    std::string PlcHost() const { return "127.0.0.1:" + std::to_string(plc->Port()); }
    MonitoringChannel& NewChannel() {
        channels.push_back(std::make_unique<MonitoringChannel>());
        return *channels.back();
    }
    std::int32_t OpenChannel(MonitoringChannel& channel, std::int32_t cycle = 10) {
        return channel.Open(record.Record(), record.HostText(), cycle, 0, 1, PlcTransientPath{}, 0);
    }
    // A channel open to the PLC with `names` registered at random and started.
    MonitoringChannel& Monitoring(const std::vector<std::string>& names, std::int32_t cycle = 10) {
        RecordTo(PlcHost());
        MonitoringChannel& channel = NewChannel();
        EXPECT_EQ(OpenChannel(channel, cycle), 0);
        const std::string text = Packed(names);
        EXPECT_EQ(channel.Register(static_cast<std::int32_t>(names.size()), text.data(), text.size(), 2), 0);
        EXPECT_EQ(channel.Start(), 0);
        return channel;
    }
    // The next values the channel reads without a fault (empty after 10 s).
    std::vector<std::uint32_t> NextValues(MonitoringChannel& channel, std::size_t room,
                                          const std::function<bool(const std::vector<std::uint32_t>&)>& wanted = {}) {
        std::vector<std::uint32_t> values(room);
        std::uint32_t count = 0;
        std::int32_t condition = -1, step = -1;
        const bool got = Within(10000, [&] {
            if (channel.Read(count, condition, step, values.data(), room) != 0) return false;
            values.resize(count);
            if (!wanted || wanted(values)) return true;
            values.resize(room);
            return false;
        });
        return got ? values : std::vector<std::uint32_t>{};
    }
    std::int32_t SlotWord(int slot) { return plc::LoadAcquire(plc::SlotStateWord(table.View(), slot)); }
    std::int32_t RequestFlag(int slot) { return plc::LoadAcquire(plc::RequestFlagWord(table.View(), slot)); }
    static named::NamedFileMapping Block(const char* prefix, int slot) {
        return OpenNamedFileMapping(false, plc::MonitoringBlockName(prefix, slot));
    }

    named::NamedFileMapping table;
    bool loggerStarted = false;
    std::unique_ptr<plc::Simulator> simulator;
    plc::SimulatedPlc* plc = nullptr;
    std::u16string hostWide;
    LibraryOpenRecord record;
    std::vector<std::unique_ptr<MonitoringChannel>> channels;
};

TEST_F(MonitoringChannelTest, WithoutTheLoggerNoSlotIsTaken) {
    RecordTo("HOST");
    MonitoringChannel& channel = NewChannel();
    EXPECT_TRUE(channel.NtPlatform());
    EXPECT_EQ(OpenChannel(channel), kMonitorLoggerNotRunning);
    EXPECT_EQ(channel.SlotIndex(), -1);
    EXPECT_EQ(channel.State(), -1);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(static_cast<const std::int32_t*>(table.View())[i], 0) << i;
    // Every other operation needs a slot.
    std::uint32_t n = 0;
    std::int32_t c = 0, s = 0;
    EXPECT_EQ(channel.Register(1, "D0", 3, 2), kNotOpen);
    EXPECT_EQ(channel.Start(), kNotOpen);
    EXPECT_EQ(channel.Read(n, c, s, nullptr, 0), kNotOpen);
    EXPECT_EQ(channel.Close(), kNotOpen);
}

TEST_F(MonitoringChannelTest, OpenWritesTheOpenParametersAndCloseGivesTheSlotBackToTheLogger) {
    StartLogger();
    RecordTo("HOST");
    PlcTransientPath path{};
    path.kind = 0x1234;
    for (int i = 0; i < 4; ++i) path.head[i] = static_cast<std::uint8_t>(0xA0 + i);
    for (int i = 0; i < 296; ++i) path.path[i] = static_cast<std::uint8_t>(i);
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(channel.Open(record.Record(), record.HostText(), 250, 7, 3, path, 9), 0);
    const int slot = channel.SlotIndex();
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(channel.State(), 1);
    EXPECT_EQ(SlotWord(slot), plc::kSlotOpen);

    named::NamedFileMapping parameters = Block(plc::kMonitoringOpenParametersPrefix, slot);
    ASSERT_TRUE(parameters.IsOpen());
    ASSERT_EQ(parameters.Size(), 702u);
    const auto* bytes = static_cast<const unsigned char*>(parameters.View());
    EXPECT_EQ(std::memcmp(bytes, &record.Record(), 128), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 128), "HOST");
    EXPECT_EQ(bytes[128 + 255], 0);
    const auto word = [&](std::size_t offset) {
        std::int32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    EXPECT_EQ(word(384), 250);
    EXPECT_EQ(word(388), 7);
    EXPECT_EQ(word(392), 3);
    EXPECT_EQ(bytes[396] | bytes[397] << 8, 0x1234);
    EXPECT_EQ(bytes[398], 0xA0);
    EXPECT_EQ(bytes[401], 0xA3);
    EXPECT_EQ(bytes[402], 0);
    EXPECT_EQ(bytes[402 + 295], 295 & 0xFF);
    EXPECT_EQ(word(698), 9);
    named::NamedFileMapping request = Block(plc::kMonitoringRequestBlockPrefix, slot);
    ASSERT_EQ(request.Size(), 8206u);
    EXPECT_EQ(*plc::CommandWord(request.View()), plc::kMonitorStop);
    EXPECT_EQ(Block(plc::kMonitoringResultBlockPrefix, slot).Size(), 4114u);

    // The logger frees a closed slot under the slot mutex: held here, the closed word stays.
    named::NamedMutex mutex = CreateEveryoneMutex(false, plc::kMonitoringSlotMutexName);
    ASSERT_EQ(mutex.Wait(5000), named::WaitResult::Acquired);
    EXPECT_EQ(channel.Close(), 0);
    EXPECT_EQ(channel.SlotIndex(), -1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(SlotWord(slot), plc::kSlotClosed);
    mutex.Release();
    EXPECT_TRUE(Within(5000, [&] { return SlotWord(slot) == plc::kSlotFree; }));
}

TEST_F(MonitoringChannelTest, AHostTextBeyondItsFieldIsRefusedBeforeASlotIsTaken) {
    StartLogger();
    RecordTo(std::string(256, 'h'));
    MonitoringChannel& channel = NewChannel();
    EXPECT_EQ(OpenChannel(channel), kArgumentOutOfRange);
    EXPECT_EQ(SlotWord(0), plc::kSlotFree);
    RecordTo(std::string(255, 'h'));
    EXPECT_EQ(OpenChannel(channel), 0);
}

TEST_F(MonitoringChannelTest, TwentySlotsAreSharedByTheProcessesOfTheUser) {
    StartLogger();
    StartPlc();
    RecordTo(PlcHost());
    const fs::path mark = tempDir / "opened", hold = tempDir / "hold";
    process::ProcessHandle client =
        process::Spawn(TWR_MONITOR_CLIENT, {"12", PlcHost(), mark.string(), hold.string(), "D3"});
    ASSERT_TRUE(Within(30000, [&] { return fs::exists(mark); }));
    std::stringstream text;
    text << std::ifstream(mark).rdbuf();
    EXPECT_EQ(text.str().substr(0, 3), "12 ");
    EXPECT_NE(text.str().find("value 0\n"), std::string::npos) << text.str();
    for (int i = 0; i < 8; ++i) ASSERT_EQ(OpenChannel(NewChannel()), 0) << i;
    for (int i = 0; i < 20; ++i) EXPECT_EQ(SlotWord(i), plc::kSlotOpen) << i;
    MonitoringChannel& extra = NewChannel();
    EXPECT_EQ(OpenChannel(extra), kMonitorNoSlot);
    EXPECT_EQ(extra.SlotIndex(), -1);
    // Once the other process let its slots go, and the logger freed them, they can be had again.
    std::ofstream(hold.string()) << "";
    EXPECT_TRUE(client.WaitForExit(10000));
    EXPECT_TRUE(Within(10000, [&] { return OpenChannel(extra) == 0; }));
}

TEST_F(MonitoringChannelTest, ARequestTooLargeIsRefusedAndWritesNothing) {
    StartLogger();
    RecordTo("HOST");
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel), 0);
    named::NamedFileMapping request = Block(plc::kMonitoringRequestBlockPrefix, channel.SlotIndex());
    const std::vector<unsigned char> before(static_cast<unsigned char*>(request.View()),
                                            static_cast<unsigned char*>(request.View()) + 8206);
    std::vector<std::string> many(1025, "D0");
    const std::string manyText = Packed(many);
    std::vector<std::string> longNames(9, std::string(1000, 'M'));
    const std::string longText = Packed(longNames);
    struct Case {
        const char* what;
        std::int32_t count;
        const std::string* text;
        std::int32_t kind;
    } cases[] = {
        {"1025 names", 1025, &manyText, 2},
        {"names over 8192 bytes", 9, &longText, 2},
        {"a block of 1025 values", 1025, &manyText, 1},
        {"a name without its end", 1, &longNames[0], 2},
        {"an unknown kind", 1, &manyText, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(channel.Register(c.count, c.text->data(), c.text->size(), c.kind), kMonitorRequestTooLarge);
        EXPECT_EQ(std::memcmp(request.View(), before.data(), before.size()), 0);
        EXPECT_EQ(RequestFlag(channel.SlotIndex()), 0);
    }
    // So the channel has no registered devices.
    EXPECT_EQ(channel.Start(), kMonitorNotRegistered);
    // 1024 names of 8 bytes fit exactly.
    const std::string full = Packed(std::vector<std::string>(1024, "D000000"));
    ASSERT_EQ(full.size(), 8192u);
    EXPECT_EQ(channel.Register(1024, full.data(), full.size(), 2), 0);
    const auto* block = static_cast<const plc::MonitoringRequestBlock*>(request.View());
    EXPECT_EQ(block->kind, 2);
    EXPECT_EQ(block->count, 1024);
    EXPECT_EQ(block->byteLength, 8192);
}

TEST_F(MonitoringChannelTest, StartNeedsRegisteredDevicesAndReadWaitsForTheLoggersValues) {
    StartLogger();
    StartPlc();
    plc->Set(plc::DeviceCode::D, 0, 1234);
    plc->Set(plc::DeviceCode::M, 5, 1);
    RecordTo(PlcHost());
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel), 0);
    const int slot = channel.SlotIndex();
    EXPECT_EQ(channel.Start(), kMonitorNotRegistered);
    const std::string names = Packed({"D0", "M5"});
    std::uint32_t values[2] = {};
    std::uint32_t count = 0;
    std::int32_t condition = -1, step = -1;
    ASSERT_EQ(channel.Register(2, names.data(), names.size(), 2), 0);
    EXPECT_EQ(channel.State(), 2);
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), kMonitorNoFreshData);
    // Taken by the logger, but not started: still nothing fresh.
    ASSERT_TRUE(Within(5000, [&] { return RequestFlag(slot) == 0; }));
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), kMonitorNoFreshData);
    EXPECT_EQ(channel.Free(), 0);
    EXPECT_EQ(channel.Start(), kMonitorNotRegistered);

    ASSERT_EQ(channel.Register(2, names.data(), names.size(), 2), 0);
    ASSERT_EQ(channel.Start(), 0);
    EXPECT_EQ(NextValues(channel, 2), (std::vector<std::uint32_t>{1234, 1}));
    // The device the PLC changes shows its new value at a later cycle.
    plc->Set(plc::DeviceCode::D, 0, 77);
    EXPECT_EQ(NextValues(channel, 2, [](const auto& v) { return v[0] == 77; }), (std::vector<std::uint32_t>{77, 1}));
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), 0);
    EXPECT_EQ(condition, 0);
    EXPECT_EQ(step, 0);
    // Stopped, the values stay as last read.
    EXPECT_EQ(channel.Stop(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // a read under way ends
    plc->Set(plc::DeviceCode::D, 0, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), 0);
    EXPECT_EQ(values[0], 77u);
}

TEST_F(MonitoringChannelTest, ABlockFollowsTheDevicesThePlcProgramChanges) {
    StartLogger();
    StartPlc("LD X0\nOUT C0 K32767\nLD SM400\nMOV C0 D0\nEND\n");
    const auto toggle = [&] {
        plc->Set(plc::DeviceCode::X, 0, 1);
        plc->StepClock(20);
        plc->Set(plc::DeviceCode::X, 0, 0);
        plc->StepClock(20);
    };
    toggle();
    plc->Set(plc::DeviceCode::D, 9, 99);
    RecordTo(PlcHost());
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel), 0);
    ASSERT_EQ(channel.Register(10, "D0", 3, 1), 0);
    ASSERT_EQ(channel.Start(), 0);
    std::vector<std::uint32_t> values = NextValues(channel, 10);
    ASSERT_EQ(values.size(), 10u);
    EXPECT_EQ(values[0], 1u);
    EXPECT_EQ(values[9], 99u);
    toggle();
    toggle();
    EXPECT_EQ(NextValues(channel, 10, [](const auto& v) { return v[0] == 3; }).size(), 10u);
}

TEST_F(MonitoringChannelTest, ADeviceThePlcRefusesIsReportedWithTheLibrarysCode) {
    StartLogger();
    StartPlc();
    RecordTo(PlcHost());
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel), 0);
    const std::string names = Packed({"D0", "QQ1"});
    ASSERT_EQ(channel.Register(2, names.data(), names.size(), 2), 0);
    std::uint32_t values[2] = {};
    std::uint32_t count = 0;
    std::int32_t condition = 0, step = 0;
    EXPECT_TRUE(
        Within(5000, [&] { return channel.Read(count, condition, step, values, 2) == PLC_COMM_DEVICE_INVALID; }));
    // An empty list is the library's to refuse.
    ASSERT_EQ(channel.Register(0, "", 0, 2), 0);
    ASSERT_EQ(channel.Start(), 0);
    EXPECT_TRUE(Within(5000, [&] { return channel.Read(count, condition, step, values, 2) == PLC_COMM_ARGUMENT; }));
    // A good request after it reads again.
    ASSERT_EQ(channel.Register(1, "D0", 3, 2), 0);
    ASSERT_EQ(channel.Start(), 0);
    EXPECT_EQ(NextValues(channel, 1).size(), 1u);
}

TEST_F(MonitoringChannelTest, AFailedBlockMappingGivesTheSlotBack) {
    StartLogger();
    RecordTo("HOST");
    for (int block : {0, 1, 2}) {
        SCOPED_TRACE(block);
        MonitoringChannel& channel = NewChannel();
        MonitoringChannel::FailNextBlockMapping(block);
        EXPECT_EQ(OpenChannel(channel), kMonitorNoSlot);
        EXPECT_EQ(channel.SlotIndex(), -1);
        EXPECT_EQ(SlotWord(0), plc::kSlotFree);
        for (const char* prefix : {plc::kMonitoringResultBlockPrefix, plc::kMonitoringRequestBlockPrefix,
                                   plc::kMonitoringOpenParametersPrefix})
            EXPECT_FALSE(Block(prefix, 0).IsOpen()) << prefix;
        EXPECT_EQ(OpenChannel(channel), 0);
        EXPECT_EQ(channel.SlotIndex(), 0);
        EXPECT_EQ(channel.Close(), 0);
        ASSERT_TRUE(Within(5000, [&] { return SlotWord(0) == plc::kSlotFree; }));
    }
}

TEST_F(MonitoringChannelTest, EveryValueSetReadIsOneTheLoggerWroteWhole) {
    StartLogger();
    // Every scan copies one word into all 1024 monitored ones, so a set read whole holds one value.
    std::string program = "LD SM400\n";
    for (int i = 0; i < 1024; ++i) program += "MOV D2000 D" + std::to_string(i) + "\n";
    StartPlc(program + "END\n");
    RecordTo(PlcHost());
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel, 1), 0);
    ASSERT_EQ(channel.Register(1024, "D0", 3, 1), 0);
    ASSERT_EQ(channel.Start(), 0);
    ASSERT_EQ(NextValues(channel, 1024).size(), 1024u);
    std::atomic<bool> stop{false};
    std::thread changer([&] {
        for (std::uint32_t k = 1; !stop; ++k) {
            plc->Set(plc::DeviceCode::D, 2000, k & 0x7FFF);
            plc->StepClock(10);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the PLC serves the logger between
        }
    });
    std::vector<std::uint32_t> values(1024);
    std::set<std::uint32_t> seen;
    int reads = 0;
    bool whole = true;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (whole && std::chrono::steady_clock::now() < until) {
        std::uint32_t count = 0;
        std::int32_t condition = 0, step = 0;
        if (channel.Read(count, condition, step, values.data(), values.size()) != 0) continue;
        ASSERT_EQ(count, 1024u);
        for (std::uint32_t v : values) whole = whole && v == values[0];
        seen.insert(values[0]);
        ++reads;
    }
    stop = true;
    changer.join();
    EXPECT_TRUE(whole) << "a value set mixed from two writes";
    EXPECT_GT(reads, 100);
    EXPECT_GT(seen.size(), 3u);  // the logger wrote while the client read
}

TEST_F(MonitoringChannelTest, AResultBlockWithCountsBeyondItsRoomIsNoFreshData) {
    StartLogger();
    RecordTo("HOST");
    MonitoringChannel& channel = NewChannel();
    ASSERT_EQ(OpenChannel(channel), 0);
    const int slot = channel.SlotIndex();
    ASSERT_EQ(channel.Register(2, Packed({"D0", "D1"}).data(), 6, 2), 0);
    ASSERT_TRUE(Within(5000, [&] { return RequestFlag(slot) == 0; }));
    // Not started (and its host not a PLC), so the logger leaves the block to the test now.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    named::NamedFileMapping result = Block(plc::kMonitoringResultBlockPrefix, slot);
    auto* block = static_cast<plc::MonitoringResultBlock*>(result.View());
    std::uint32_t values[2] = {11, 22};
    std::uint32_t count = 9;
    std::int32_t condition = 0, step = 0;
    for (std::int32_t reported : {5000, 1025, -1}) {
        SCOPED_TRACE(reported);
        block->valueCount = reported;
        block->resultCode = 0;
        for (auto& v : block->values) v = 0xEEEE;
        plc::StoreRelease(plc::DataValidWord(block), std::uint16_t{2});
        EXPECT_EQ(channel.Read(count, condition, step, values, 2), kMonitorNoFreshData);
        EXPECT_EQ(values[0], 11u);
        EXPECT_EQ(values[1], 22u);
        EXPECT_EQ(count, 9u);
    }
    // A report larger than the room is cut to it; a block still being written is not taken.
    block->valueCount = 1024;
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(values[0], 0xEEEEu);
    plc::StoreRelease(plc::DataValidWord(block), std::uint16_t{3});
    EXPECT_EQ(channel.Read(count, condition, step, values, 2), kMonitorNoFreshData);
}

}  // namespace monitoring_channel_test
}  // namespace twr::plcmw::test
