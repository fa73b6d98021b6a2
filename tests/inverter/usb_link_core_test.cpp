// The USB transport UsbLinkCore and UsbDrvInfo, loaded from the build tree per case after the
// fixture wrote the registry, over the simulated USB bus with loop-back devices of this process.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "inverter/usb_link_core.h"
#include "outside/terminal/terminal_fixture.h"
#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/device_provider.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::test {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
constexpr std::int32_t kVendor = 0x2B7E, kProduct = 0x01E1;
constexpr const char* kTraceKey = "SOFTWARE\\KORVANE\\TesselInv\\CurrentVersion";
constexpr const char* kPacketKey = "SOFTWARE\\KORVANE\\TsSCommon\\CurrentVersion";

// The nine exports of a loaded UsbLinkCore.
struct Core {
    void* library = nullptr;
    decltype(&UsbInit) init = nullptr;
    decltype(&UsbUninit) uninit = nullptr;
    decltype(&UsbScanDevice) scan = nullptr;
    decltype(&UsbOpen) open = nullptr;
    decltype(&UsbClose) close = nullptr;
    decltype(&UsbSend) send = nullptr;
    decltype(&UsbReceive) receive = nullptr;
    decltype(&UsbRegistEvent) regist = nullptr;
    decltype(&UsbUnregistEvent) unregist = nullptr;
};

// Loop-back devices: a bulk out is taken whole and comes back on the next bulk in, unless silent.
class LoopDevices {
public:
    LoopDevices() {
        provider.onTransfer = [this](const usbkit::BusTransfer& t) {
            std::lock_guard lock(mutex);
            if (t.direction == usbkit::kTransferOut) {
                echo[t.uniqueId] += t.data;
                provider.Complete(t.id, usbkit::kStatusOk, {}, static_cast<std::uint32_t>(t.data.size()));
            } else if (!silent) {
                std::string& e = echo[t.uniqueId];
                const std::string out = e.substr(0, t.length);
                e.erase(0, out.size());
                provider.Complete(t.id, usbkit::kStatusOk, out);
            }
        };
        EXPECT_TRUE(provider.Connect());
    }
    std::uint32_t Plug() {
        const auto uid = provider.Plug(kVendor, kProduct);
        EXPECT_TRUE(uid);
        return uid.value_or(0);
    }
    usbkit::DeviceProvider provider;
    std::mutex mutex;
    std::map<std::uint32_t, std::string> echo;
    std::atomic<bool> silent{false};
};

class UsbCoreTest : public TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, usbkit::KitKey, usbkit::KitBackendValue, "simulated"), 0);
        StartBus();
        logFolder = tempDir / "usblog";
        fs::create_directories(logFolder);
        SetTrace(1);
    }
    void TearDown() override {
        Unload();
        EndProgram(bus);
        TwrFixture::TearDown();
    }
    void StartBus() {
        const std::string path = usbkit::BusSocketPath();
        unlink(path.c_str());
        bus = SpawnProgram("usbbus", {});
        ASSERT_GT(bus, 0);
        for (int k = 0; k < 250 && access(path.c_str(), F_OK) != 0; ++k) std::this_thread::sleep_for(20ms);
        ASSERT_EQ(access(path.c_str(), F_OK), 0) << "usbbus did not start";
    }
    void SetTrace(DWORD on) {
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, kTraceKey, "InstallPath", logFolder.string() + "/"), 0);
        ASSERT_EQ(reg::SetDword(reg::Hive::LocalMachine, kTraceKey, "LogTrace", on), 0);
    }
    void SetPackets(DWORD write, DWORD read, const std::string& folder) {
        ASSERT_EQ(reg::SetDword(reg::Hive::LocalMachine, kPacketKey, "LogWritePacketUsb", write), 0);
        ASSERT_EQ(reg::SetDword(reg::Hive::LocalMachine, kPacketKey, "LogReadPacketUsb", read), 0);
        if (!folder.empty()) {
            ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, kPacketKey, "InstallPath", folder), 0);
        }
    }
    void Load() {
        reg::CloseStore();
        core.library = dlopen(LibraryPath("UsbLinkCore").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(core.library, nullptr) << dlerror();
        Bind(core.init, "UsbInit");
        Bind(core.uninit, "UsbUninit");
        Bind(core.scan, "UsbScanDevice");
        Bind(core.open, "UsbOpen");
        Bind(core.close, "UsbClose");
        Bind(core.send, "UsbSend");
        Bind(core.receive, "UsbReceive");
        Bind(core.regist, "UsbRegistEvent");
        Bind(core.unregist, "UsbUnregistEvent");
    }
    void Unload() {
        if (core.library != nullptr) dlclose(core.library);
        core = {};
    }
    template <class F>
    void Bind(F& f, const char* name) {
        f = reinterpret_cast<F>(dlsym(core.library, name));
        ASSERT_NE(f, nullptr) << name;
    }
    static std::string LibraryPath(const std::string& name) {
        return (BuildDir() / "lib" / ("lib" + name + ".so")).string();
    }
    std::int32_t Init() {
        std::int32_t context = 0;
        EXPECT_EQ(core.init(kVendor, kProduct, &context), 1);
        EXPECT_NE(context, 0);
        return context;
    }
    std::vector<std::uint32_t> Scan(std::int32_t context, std::int32_t* result = nullptr) {
        UsbScanResult r{};
        std::memset(&r, 0xAB, sizeof r);
        const std::int32_t ok = core.scan(context, &r);
        if (result) *result = ok;
        if (!ok) return {};
        for (std::uint32_t k = 0; k < 32; ++k) EXPECT_EQ(r.reserved[k], 0u);
        return std::vector<std::uint32_t>(r.uniqueId, r.uniqueId + r.count);
    }
    std::int32_t Open(std::int32_t context, std::uint32_t uid, UsbPipeTable* pipes = nullptr) {
        UsbPipeTable own{};
        std::int32_t device = 0;
        EXPECT_EQ(core.open(context, static_cast<std::int32_t>(uid), 0, 0, 0, pipes ? pipes : &own, &device), 1);
        return device;
    }
    std::string Trace() const { return ReadAll(logFolder / "UsbLinkCore_T.LOG"); }
    static std::string ReadAll(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits until the bus reported the device's removal to the library (its scan no longer lists it).
    static bool Eventually(const std::function<bool()>& condition) {
        for (int k = 0; k < 150; ++k) {
            if (condition()) return true;
            std::this_thread::sleep_for(20ms);
        }
        return condition();
    }

    pid_t bus = 0;
    fs::path logFolder;
    Core core;
};

TEST_F(UsbCoreTest, InitRefusesAZeroIdAndAScanWithoutDeviceWaitsOneTimeOut) {
    Load();
    std::int32_t context = 0;
    EXPECT_EQ(core.init(kVendor, 0, &context), 0);
    EXPECT_EQ(context, 0);
    EXPECT_EQ(core.scan(0, nullptr), 0);
    context = Init();
    const auto start = std::chrono::steady_clock::now();
    std::int32_t ok = 1;
    EXPECT_TRUE(Scan(context, &ok).empty());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(ok, 0);
    EXPECT_GE(took, 190ms);
    EXPECT_LT(took, 1000ms);
    EXPECT_EQ(core.uninit(context), 1);
    EXPECT_EQ(core.uninit(context), 0);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("drv::UsbScan       80000001 Number=0\r\n"), std::string::npos) << trace;
    EXPECT_NE(trace.find("F> "), std::string::npos);
    EXPECT_NE(trace.find("VendorID=0x2b7e,ProductID=0x1e1"), std::string::npos);
    // One context line of the product id 0 refusal: none, the call started nothing.
    EXPECT_EQ(trace.find("ProductID=0x0"), std::string::npos);
}

TEST_F(UsbCoreTest, TheScanEndsOneTimeOutAfterTheLastArrivalWithIdsInArrivalOrder) {
    Load();
    LoopDevices devices;
    const std::int32_t context = Init();
    std::uint32_t first = 0, second = 0;
    std::chrono::steady_clock::time_point secondAt;
    std::thread plugger([&] {
        std::this_thread::sleep_for(100ms);
        first = devices.Plug();
        std::this_thread::sleep_for(50ms);
        second = devices.Plug();
        secondAt = std::chrono::steady_clock::now();
    });
    const auto ids = Scan(context);
    const auto end = std::chrono::steady_clock::now();
    plugger.join();
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{first, second}));
    EXPECT_GE(end - secondAt, 180ms);
    EXPECT_LT(end - secondAt, 600ms);
    const std::string expected = "Number=2(" + std::to_string(first) + "," + std::to_string(second) + ")\r\n";
    EXPECT_NE(Trace().find(expected), std::string::npos) << Trace();
    EXPECT_NE(Trace().find("$EVENT ATTACH (" + std::to_string(second) + ")"), std::string::npos);
}

TEST_F(UsbCoreTest, OpenGivesThePipeTableAndTransfersLoopBack) {
    LoopDevices devices;
    const std::uint32_t uid = devices.Plug();
    Load();
    const std::int32_t context = Init();
    ASSERT_EQ(Scan(context), std::vector<std::uint32_t>{uid});
    UsbPipeTable pipes{};
    static_assert(sizeof(UsbPipeTable) == 516 && sizeof(UsbScanResult) == 260);
    const std::int32_t device = Open(context, uid, &pipes);
    ASSERT_NE(device, 0);
    ASSERT_EQ(pipes.count, 2u);
    EXPECT_EQ(pipes.type[0], 2u);
    EXPECT_EQ(pipes.maxPacketSize[0], 64u);
    std::uint32_t in = 0, out = 0;
    for (std::uint32_t k = 0; k < 2; ++k) (pipes.direction[k] == 1 ? in : out) = pipes.number[k];
    ASSERT_TRUE(in != 0 && out != 0);
    EXPECT_EQ(core.send(device, static_cast<std::int32_t>(out), "hello", 5, 1000), 1);
    char buffer[64] = {};
    std::int32_t got = 0;
    EXPECT_EQ(core.receive(device, static_cast<std::int32_t>(in), buffer, sizeof buffer, &got, 1000), 1);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(got)), "hello");
    // An unknown id opens nothing.
    std::int32_t none = 0;
    EXPECT_EQ(core.open(context, static_cast<std::int32_t>(uid + 100), 0, 0, 0, &pipes, &none), 0);
    EXPECT_EQ(core.close(context, device), 1);
    EXPECT_EQ(core.uninit(context), 1);
    // The trace lines of the open: entry and exit, the name in 18 columns, code 0, CR LF.
    const std::regex open(
        "F> [0-9A-F]{8} [0-9A-F]{8} \\d\\d:\\d\\d:\\d\\d\\(\\d{3}\\) com::UsbOpen       00000000 "
        "UniqueID=" +
        std::to_string(uid) + "\r\nF< [^\r\n]* com::UsbOpen       00000000 [^\r\n]*\r\n");
    EXPECT_TRUE(std::regex_search(Trace(), open)) << Trace();
    EXPECT_TRUE(std::regex_search(Trace(), std::regex("^D> [^\r\n]*DllMain            00000000 Process Attach "
                                                      "\\(Name=simulated,hWD=0x00000001,Ver=9.20\\)\r\n")))
        << Trace();
}

TEST_F(UsbCoreTest, AnUnpluggedOpenDeviceFailsItsTransfersUntilClosedAndLeavesNoGapInTheScan) {
    LoopDevices devices;
    const std::uint32_t first = devices.Plug();
    const std::uint32_t second = devices.Plug();
    Load();
    const std::int32_t context = Init();
    ASSERT_EQ(Scan(context), (std::vector<std::uint32_t>{first, second}));
    const std::int32_t device = Open(context, first);
    ASSERT_TRUE(devices.provider.Unplug(first));
    ASSERT_TRUE(Eventually([&] { return Trace().find("$EVENT DETACH") != std::string::npos; }));
    EXPECT_EQ(core.send(device, 2, "x", 1, 500), 0);
    EXPECT_NE(Trace().find("com::UsbSend       80000001 @ERR - Device disconnected\r\n"), std::string::npos) << Trace();
    // The removed but open record stands before the live one: the live one is listed first.
    EXPECT_EQ(Scan(context), std::vector<std::uint32_t>{second});
    UsbPipeTable pipes{};
    std::int32_t again = 0;
    EXPECT_EQ(core.open(context, static_cast<std::int32_t>(first), 0, 0, 0, &pipes, &again), 0);
    EXPECT_EQ(core.close(context, device), 1);
    // Freed: the handle is gone.
    EXPECT_EQ(core.close(context, device), 0);
    EXPECT_EQ(core.send(device, 2, "x", 1, 500), 0);
    EXPECT_EQ(Scan(context), std::vector<std::uint32_t>{second});
    EXPECT_EQ(core.uninit(context), 1);
}

TEST_F(UsbCoreTest, AHandleOfAnEndedContextIsRefused) {
    LoopDevices devices;
    const std::uint32_t uid = devices.Plug();
    Load();
    const std::int32_t context = Init();
    ASSERT_FALSE(Scan(context).empty());
    const std::int32_t device = Open(context, uid);
    ASSERT_EQ(core.uninit(context), 1);
    EXPECT_EQ(core.send(device, 2, "abc", 3, 500), 0);
    char buffer[8];
    std::int32_t got = 0;
    EXPECT_EQ(core.receive(device, 0x81, buffer, sizeof buffer, &got, 500), 0);
    EXPECT_EQ(core.close(context, device), 0);
    const std::string trace = Trace();
    EXPECT_NE(trace.find("F@ "), std::string::npos);
    EXPECT_NE(trace.find("com::UsbSend       80000001 "), std::string::npos) << trace;
}

TEST_F(UsbCoreTest, AReceiveTimeOutIsToldApartAndTheHaltLetsTheNextTransferRun) {
    LoopDevices devices;
    const std::uint32_t uid = devices.Plug();
    Load();
    const std::int32_t context = Init();
    ASSERT_FALSE(Scan(context).empty());
    const std::int32_t device = Open(context, uid);
    devices.silent = true;
    char buffer[16];
    std::int32_t got = 0;
    EXPECT_EQ(core.receive(device, 0x81, buffer, sizeof buffer, &got, 50), 0);
    EXPECT_NE(Trace().find("com::UsbReceive    80000002 Size=0,WDU_ERR=0x00002002\r\n"), std::string::npos) << Trace();
    // A halted pipe: the library clears it after the failure, and the next transfers run.
    devices.silent = false;
    devices.provider.Halt(uid, 0x02);
    EXPECT_EQ(core.send(device, 0x02, "ab", 2, 500), 0);
    EXPECT_NE(Trace().find("com::UsbSend       80000001 Size=0,WDU_ERR=0x00002003\r\n"), std::string::npos);
    EXPECT_EQ(core.send(device, 0x02, "ab", 2, 500), 1);
    EXPECT_EQ(core.receive(device, 0x81, buffer, sizeof buffer, &got, 500), 1);
    EXPECT_EQ(got, 2);
    EXPECT_EQ(core.uninit(context), 1);
}

struct Calls {
    std::mutex mutex;
    std::vector<usbkit::EventRecord> events;
    static void On(const usbkit::EventRecord& e, void* self) {
        auto* c = static_cast<Calls*>(self);
        std::lock_guard lock(c->mutex);
        c->events.push_back(e);
    }
    std::size_t Count() {
        std::lock_guard lock(mutex);
        return events.size();
    }
};

TEST_F(UsbCoreTest, RemovalCallbacksRunOnceAndNotAfterUnregistering) {
    LoopDevices devices;
    const std::uint32_t first = devices.Plug();
    const std::uint32_t second = devices.Plug();
    Load();
    Calls calls;
    std::int32_t registration = 0;
    ASSERT_EQ(core.regist(2, kVendor, kProduct, Calls::On, &calls, &registration), 1);
    ASSERT_NE(registration, 0);
    ASSERT_TRUE(devices.provider.Unplug(first));
    ASSERT_TRUE(Eventually([&] { return calls.Count() == 1; }));
    {
        std::lock_guard lock(calls.mutex);
        EXPECT_EQ(calls.events[0].uniqueId, first);
        EXPECT_EQ(calls.events[0].action, 2u);
    }
    EXPECT_EQ(core.unregist(registration), 1);
    EXPECT_EQ(core.unregist(registration), 0);
    EXPECT_EQ(core.unregist(0), 0);
    ASSERT_TRUE(devices.provider.Unplug(second));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(calls.Count(), 1u);
}

TEST_F(UsbCoreTest, TraceOffWritesNoFileAndNoDriverRefusesRegistrations) {
    SetTrace(0);
    EndProgram(bus);  // no kit driver
    Load();
    std::int32_t context = 0, registration = 0;
    Calls calls;
    EXPECT_EQ(core.init(kVendor, kProduct, &context), 0);
    EXPECT_EQ(core.regist(2, kVendor, kProduct, Calls::On, &calls, &registration), 0);
    Unload();
    EXPECT_FALSE(fs::exists(logFolder / "UsbLinkCore_T.LOG"));
}

TEST_F(UsbCoreTest, UsbVersionReportsTheKitDriverAndLeavesTheOutputAloneWithoutIt) {
    for (const bool withBus : {true, false}) {
        SCOPED_TRACE(withBus);
        if (!withBus) EndProgram(bus);
        reg::CloseStore();
        void* library = dlopen(LibraryPath("UsbDrvInfo").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto version = reinterpret_cast<decltype(&UsbVersion)>(dlsym(library, "UsbVersion"));
        ASSERT_NE(version, nullptr);
        std::int32_t v = -7;
        EXPECT_EQ(version(&v), withBus ? 1 : 0);
        EXPECT_EQ(v, withBus ? 920 : -7);
        EXPECT_EQ(version(nullptr), withBus ? 1 : 0);
        dlclose(library);
    }
}

// ---- The packet log

class UsbPacketLogTest : public UsbCoreTest {
protected:
    // One UsbInit, a send of `bytes` and a receive of them back, UsbUninit.
    void Exchange(const std::string& bytes) {
        const std::int32_t context = Init();
        const auto ids = Scan(context);
        ASSERT_FALSE(ids.empty());
        const std::int32_t device = Open(context, ids[0]);
        ASSERT_EQ(core.send(device, 2, bytes.data(), static_cast<std::int32_t>(bytes.size()), 1000), 1);
        std::string back(bytes.size(), '\0');
        std::int32_t got = 0;
        ASSERT_EQ(core.receive(device, 0x81, back.data(), static_cast<std::int32_t>(back.size()), &got, 1000), 1);
        EXPECT_EQ(core.uninit(context), 1);
    }
    fs::path PacketFile() const { return logFolder / "UsbLinkCore_P.LOG"; }
    void Touch(const fs::path& file, int ageSeconds) {
        std::ofstream(file) << file.filename().string();
        const auto t = fs::file_time_type::clock::now() - std::chrono::seconds(ageSeconds);
        fs::last_write_time(file, t);
    }
};

TEST_F(UsbPacketLogTest, EntriesAreWrittenByteForByteAfterEachTransfer) {
    SetPackets(1, 1, logFolder.string());  // no "/" at the end: one is added
    LoopDevices devices;
    devices.Plug();
    Load();
    std::string bytes;
    for (int k = 0; k < 20; ++k) bytes += static_cast<char>(k * 13);
    Exchange(bytes);
    const std::string log = ReadAll(PacketFile());
    const std::string dump = " (0020byte)\r\n\t00 0d 1a 27 34 41 4e 5b  68 75 82 8f 9c a9 b6 c3\r\n\td0 dd ea f7\r\n";
    const std::regex entry("^S [0-9A-F]{8} [0-9A-F]{8} \\d\\d:\\d\\d:\\d\\d \\d{3}" +
                           std::regex_replace(dump, std::regex("[()]"), "\\$&") + "R [0-9A-F]{8} [0-9A-F]{8} [^\r]*" +
                           std::regex_replace(dump, std::regex("[()]"), "\\$&") + "$");
    EXPECT_TRUE(std::regex_search(log, entry)) << log;
    struct stat s {};
    ASSERT_EQ(stat(PacketFile().c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
}

TEST_F(UsbPacketLogTest, TheFirstOpenOnTheMachineRotatesIntoTheNextNumber) {
    SetPackets(1, 0, logFolder.string() + "/");
    LoopDevices devices;
    devices.Plug();
    struct Case {
        std::vector<std::pair<int, int>> present;  // number, age in seconds
        int expected;
    };
    const Case cases[] = {{{{3, 10}, {7, 100}}, 4}, {{{10, 10}, {1, 100}}, 1}, {{}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        fs::remove_all(logFolder / "Log");
        fs::create_directories(logFolder / "Log");
        for (const auto& [n, age] : c.present) {
            char name[32];
            std::snprintf(name, sizeof name, "UsbLinkCore_P%02d.LOG", n);
            Touch(logFolder / "Log" / name, age);
        }
        std::ofstream(PacketFile()) << "old log\n";
        Load();
        Exchange("abc");
        Unload();
        char target[32];
        std::snprintf(target, sizeof target, "UsbLinkCore_P%02d.LOG", c.expected);
        EXPECT_EQ(ReadAll(logFolder / "Log" / target), "old log\n");
        EXPECT_EQ(ReadAll(PacketFile()).find("old log"), std::string::npos);
        EXPECT_NE(ReadAll(PacketFile()).find("(0003byte)"), std::string::npos);
    }
}

TEST_F(UsbPacketLogTest, ASecondProcessAppendsWhileTheFirstHoldsTheFile) {
    SetPackets(1, 0, logFolder.string() + "/");
    LoopDevices devices;
    devices.Plug();
    Load();
    const std::int32_t context = Init();  // holds the file open
    ASSERT_FALSE(Scan(context).empty());
    const ProgramResult other =
        RunProgram(BuildDir() / "bin" / "usb_link_core_client",
                   {LibraryPath("UsbLinkCore"), std::to_string(kVendor), std::to_string(kProduct), "send", "41424344"});
    EXPECT_EQ(other.exitCode, 0) << other.err << other.out;
    EXPECT_NE(ReadAll(PacketFile()).find("(0004byte)\r\n\t41 42 43 44"), std::string::npos);
    EXPECT_FALSE(fs::exists(logFolder / "Log"));
    EXPECT_EQ(core.uninit(context), 1);
}

TEST_F(UsbPacketLogTest, WithoutAFolderTheLogGoesToTheUsersStateFolderWithoutFollowingALink) {
    SetPackets(1, 0, "");
    const fs::path state = tempDir / "state";
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    fs::create_directories(state / "twr" / "log");
    fs::permissions(state / "twr", fs::perms::owner_all, fs::perm_options::replace);
    fs::permissions(state / "twr" / "log", fs::perms::owner_all, fs::perm_options::replace);
    const fs::path victim = tempDir / "victim";
    std::ofstream(victim) << "keep";
    fs::create_symlink(victim, state / "twr" / "log" / "UsbLinkCore_P.LOG");
    LoopDevices devices;
    devices.Plug();
    Load();
    Exchange("xyz");
    EXPECT_EQ(ReadAll(victim), "keep");
    fs::remove(state / "twr" / "log" / "UsbLinkCore_P.LOG");
    Unload();
    Load();
    Exchange("xyz");
    const fs::path log = state / "twr" / "log" / "UsbLinkCore_P.LOG";
    EXPECT_NE(ReadAll(log).find("(0003byte)"), std::string::npos);
    struct stat s {};
    ASSERT_EQ(lstat(log.c_str(), &s), 0);
    EXPECT_EQ(s.st_mode & 0777, 0600u);
    unsetenv("XDG_STATE_HOME");
}

}  // namespace
}  // namespace twr::test
