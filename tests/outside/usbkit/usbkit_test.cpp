// The USB kit on the simulated bus (usbbus started in the test's folder), with device providers in
// this process and in another (the simulated inverter), and the libusb backend once.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "outside/invsim/description.h"
#include "outside/usbkit/bus_link.h"
#include "outside/usbkit/device_provider.h"
#include "outside/usbkit/kit.h"
#include "outside/usbkit/libusb_kit.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

// Exercises the USB kit against a bus process that the fixture starts anew for each test, with
// devices plugged in by a provider in this process or by a spawned simulator. The tests of arrival
// and removal hand the kit a Seen, cause a change on the bus, and wait on its condition variable
// for the callback. Callbacks arrive on threads other than the test's, so what they record is
// locked or atomic. The backend setting and the bus socket have to be there before the driver is
// opened, and SetUp sees to both. The libusb test stands apart: it uses no fixture and skips
// itself when that kit does not open.
extern char** environ;

namespace twr::usbkit {
namespace {

using namespace std::chrono_literals;
// The ids the tests plug in and register for; kProduct + 1 makes a device that the filters have to
// pass over.
constexpr std::uint16_t kVendor = 0x2B7E, kProduct = 0x01E1;

// Starts a program of the build with the test's environment; its process id (0 when it did not).
pid_t Spawn(const std::string& program, std::vector<std::string> args) {
    // posix_spawn does not search PATH, so the program is named by its full path, which also
    // serves as argv[0].
    args.insert(args.begin(), (test::BuildDir() / "bin" / program).string());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, so args must not change between here and the
    // spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn returns an error number, not -1 with errno, so 0 is the one result that means a
    // child was started.
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

// Stops a child and sets the caller's variable to 0, so ending it twice does nothing. The test for
// 0 or less matters: kill with pid 0 would signal the whole process group of the test.
void End(pid_t& pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // Reaps the child and holds the caller until it is gone, so a bus started next does not
    // overlap with the one being ended.
    waitpid(pid, &status, 0);
    pid = 0;
}

// What a kit's handlers and callbacks saw, and on which thread.
struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::uint32_t> attached, detached;
    std::vector<EventRecord> events;
    std::vector<std::thread::id> threads;
    template <class P>
    bool WaitFor(P predicate, std::chrono::milliseconds wait = 3s) {
        // The predicate runs with the mutex held, so it may read the lists freely but must not
        // lock the mutex itself. When the time is up the result is the predicate's last value, so
        // a false here means the state was never reached.
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, wait, [&] { return predicate(*this); });
    }
    // Static, because the kit takes plain function pointers; the Seen travels as the untyped
    // pointer given at registration and is cast back here. It has to outlive the calls.
    static void OnAttach(const DeviceInfo& d, void* self) {
        auto* s = static_cast<Seen*>(self);
        std::lock_guard lock(s->mutex);
        s->attached.push_back(d.uniqueId);
        s->threads.push_back(std::this_thread::get_id());
        s->changed.notify_all();
    }
    static void OnDetach(const DeviceInfo& d, void* self) {
        auto* s = static_cast<Seen*>(self);
        std::lock_guard lock(s->mutex);
        s->detached.push_back(d.uniqueId);
        s->changed.notify_all();
    }
    static void OnEvent(const EventRecord& e, void* self) {
        auto* s = static_cast<Seen*>(self);
        std::lock_guard lock(s->mutex);
        s->events.push_back(e);
        s->changed.notify_all();
    }
};

class UsbKitTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        // Set before a test body can call OpenDriver, which is to find the simulated backend
        // chosen.
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, KitKey, KitBackendValue, "simulated"), 0);
        StartBus({});
    }
    void TearDown() override {
        // The simulator goes first, as it is a client of the bus. In tests that did not start it
        // the pid is 0 and this does nothing.
        End(invsim);
        End(bus);
        test::TwrFixture::TearDown();
    }
    // Also used in the middle of a test to replace the running bus by one with other arguments.
    void StartBus(const std::vector<std::string>& args) {
        End(bus);
        const std::string path = BusSocketPath();
        // Without this, a socket file left by the bus just ended would satisfy the wait below
        // before the new bus is listening.
        unlink(path.c_str());
        bus = Spawn("usbbus", args);
        ASSERT_GT(bus, 0);
        // The socket file is the sign that the bus is up. It is polled up to 250 times at 20 ms,
        // so the wait ends after about 5 seconds at the latest.
        for (int k = 0; k < 250 && access(path.c_str(), F_OK) != 0; ++k) std::this_thread::sleep_for(20ms);
        ASSERT_EQ(access(path.c_str(), F_OK), 0) << "usbbus did not start";
    }
    Driver Open() {
        Driver d = OpenDriver();
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A
        // caller goes on after a failure unless it checks the kit itself.
        EXPECT_TRUE(d.kit) << d.reason;
        return d;
    }
    pid_t bus = 0;
    pid_t invsim = 0;
};

TEST_F(UsbKitTest, DevicesAttachedBeforeTheLayerArriveInPlugOrderWithIdsEveryProcessShares) {
    DeviceProvider provider;
    ASSERT_TRUE(provider.Connect());
    const auto first = provider.Plug(kVendor, kProduct);
    // Plugged between the two matching devices, so a missing filter would show as a third id in
    // the middle of the list.
    const auto other = provider.Plug(kVendor, kProduct + 1);
    const auto second = provider.Plug(kVendor, kProduct);
    ASSERT_TRUE(first && other && second);
    Driver driver = Open();
    ASSERT_TRUE(driver.kit);
    Seen seen;
    const LayerHandle layer = driver.kit->UsbLayerInit(kVendor, kProduct, Seen::OnAttach, Seen::OnDetach, &seen);
    ASSERT_NE(layer, 0u);
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.attached.size() == 2; }));
    // WaitFor returns as soon as two devices are there. The extra pause gives a wrong third
    // arrival time to show before the lists are compared exactly.
    std::this_thread::sleep_for(100ms);
    {
        std::lock_guard lock(seen.mutex);
        EXPECT_EQ(seen.attached, (std::vector<std::uint32_t>{*first, *second}));
        // The handlers must not run on the thread that called UsbLayerInit.
        for (const auto& t : seen.threads) EXPECT_NE(t, std::this_thread::get_id());
    }
    // The probe is a process of its own with its own kit, so equal output shows that the ids come
    // from the bus and are not counted per process.
    const test::ProgramResult probe = test::RunProgram(test::BuildDir() / "bin" / "usbkit_probe",
                                                       {std::to_string(kVendor), std::to_string(kProduct)});
    EXPECT_EQ(probe.exitCode, 0) << probe.err;
    EXPECT_EQ(probe.out, std::to_string(*first) + " " + std::to_string(*second) + "\n");
    driver.kit->UsbLayerUninit(layer);
    // Ids of 0 start nothing.
    EXPECT_EQ(driver.kit->UsbLayerInit(0, kProduct, Seen::OnAttach, Seen::OnDetach, &seen), 0u);
}

TEST_F(UsbKitTest, UnpluggingFailsTheRunningTransferAndAPlugGetsANewId) {
    DeviceProvider provider;  // never answers
    ASSERT_TRUE(provider.Connect());
    Driver driver = Open();
    Seen seen;
    ASSERT_NE(driver.kit->UsbLayerInit(kVendor, kProduct, Seen::OnAttach, Seen::OnDetach, &seen), 0u);
    const auto uid = provider.Plug(kVendor, kProduct);
    ASSERT_TRUE(uid);
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.attached.size() == 1; }));
    auto transfer = std::async(std::launch::async, [&] {
        char buffer[64];
        // Starts at 99 so that the 0 expected below can only come from the kit. The braces of the
        // pair evaluate from left to right, so count is read after the transfer has returned.
        std::uint32_t count = 99;
        return std::pair{driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 10000),
                         count};
    });
    // Gives the other thread time to have its transfer pending; unplugging earlier would test a
    // transfer to a device already gone.
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(provider.Unplug(*uid));
    // The transfer itself allows 10 seconds, so ending within 3 shows that the unplugging ended it
    // and not its own time-out.
    ASSERT_EQ(transfer.wait_for(3s), std::future_status::ready);
    EXPECT_EQ(transfer.get(), (std::pair{kStatusDeviceGone, 0u}));
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.detached.size() == 1; }));
    const auto again = provider.Plug(kVendor, kProduct);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *uid);
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.attached.size() == 2; }));
    std::lock_guard lock(seen.mutex);
    EXPECT_EQ(seen.detached, std::vector<std::uint32_t>{*uid});
    EXPECT_EQ(seen.attached.back(), *again);
}

TEST_F(UsbKitTest, TimeOutsStallsAndTheirRecovery) {
    DeviceProvider provider;
    // Atomic, because the test thread switches it while the provider's callback may read it on
    // another thread.
    std::atomic<bool> silent{true};
    provider.onTransfer = [&](const BusTransfer& t) {
        // Returning without Complete leaves the transfer open, so only the kit's time-out can end
        // it.
        if (silent) return;
        provider.Complete(t.id, kStatusOk, t.direction == kTransferIn ? std::string(t.length, 'x') : std::string(),
                          t.length);
    };
    ASSERT_TRUE(provider.Connect());
    const auto uid = provider.Plug(kVendor, kProduct);
    ASSERT_TRUE(uid);
    Driver driver = Open();
    char buffer[16];
    std::uint32_t count = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 50), kStatusTimeout);
    const auto took = std::chrono::steady_clock::now() - start;
    // For a time-out of 50 ms, the lower bound leaves 5 ms for clock rounding and the upper one
    // allows for a busy machine.
    EXPECT_GE(took, 45ms);
    EXPECT_LT(took, 1s);
    silent = false;
    // The same pipe has to work again after a time-out; the provider now fills the whole request,
    // hence the count of 16.
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 2000), kStatusOk);
    EXPECT_EQ(count, 16u);
    // A halted pipe fails until the kit clears it; the other pipe works meanwhile.
    provider.Halt(*uid, 0x81);
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 2000), kStatusStall);
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x02, kTransferOut, 0, buffer, 4, &count, 2000), kStatusOk);
    EXPECT_EQ(count, 4u);
    // Despite its name, this call ends the halt: the read on 0x81 that stalled above succeeds
    // after it.
    EXPECT_EQ(driver.kit->HaltPipe(*uid, 0x81), kStatusOk);
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 2000), kStatusOk);
    // An option the kit does not have, and a device it does not know.
    EXPECT_EQ(driver.kit->BulkTransfer(*uid, 0x81, kTransferIn, 1, buffer, sizeof buffer, &count, 2000), kStatusFailed);
    EXPECT_EQ(driver.kit->BulkTransfer(*uid + 100, 0x81, kTransferIn, 0, buffer, sizeof buffer, &count, 2000),
              kStatusDeviceGone);
}

TEST_F(UsbKitTest, RemovalEventsReachTheRegisteredCallbackUntilUnregistered) {
    DeviceProvider provider;
    ASSERT_TRUE(provider.Connect());
    const auto a = provider.Plug(kVendor, kProduct);
    const auto b = provider.Plug(kVendor, kProduct);
    const auto other = provider.Plug(kVendor, kProduct + 1);
    ASSERT_TRUE(a && b && other);
    Driver driver = Open();
    Seen seen;
    const EventHandle registration = driver.kit->RegisterEvent(kActionRemoval, kVendor, kProduct, Seen::OnEvent, &seen);
    ASSERT_NE(registration, 0u);
    // The device that does not match goes first. If the filter let it through, its event would
    // come before that of a, and the check of events[0] would fail.
    ASSERT_TRUE(provider.Unplug(*other));
    ASSERT_TRUE(provider.Unplug(*a));
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return !s.events.empty(); }));
    EXPECT_TRUE(driver.kit->UnregisterEvent(registration));
    ASSERT_TRUE(provider.Unplug(*b));
    // An event for b would need time to arrive, so its absence is judged only after a pause.
    std::this_thread::sleep_for(200ms);
    std::lock_guard lock(seen.mutex);
    ASSERT_EQ(seen.events.size(), 1u);
    EXPECT_EQ(seen.events[0].action, kActionRemoval);
    EXPECT_EQ(seen.events[0].busType, kBusUsb);
    EXPECT_EQ(seen.events[0].vendorId, kVendor);
    EXPECT_EQ(seen.events[0].productId, kProduct);
    EXPECT_EQ(seen.events[0].uniqueId, *a);
    // A registration ends once; the second call with the same handle reports false.
    EXPECT_FALSE(driver.kit->UnregisterEvent(registration));
}

TEST_F(UsbKitTest, UninitWaitsForARunningHandlerAndNoneRunsAfterIt) {
    struct Slow {
        std::atomic<int> calls{0};
        std::atomic<bool> running{false};
        std::atomic<bool> finished{false};
        static void OnAttach(const DeviceInfo&, void* self) {
            auto* s = static_cast<Slow*>(self);
            ++s->calls;
            s->running = true;
            std::this_thread::sleep_for(300ms);
            // Set only after the 300 ms sleep, so an Uninit that returned early would find it
            // still false.
            s->finished = true;
        }
        static void OnDetach(const DeviceInfo&, void*) {}
    } slow;
    DeviceProvider provider;
    ASSERT_TRUE(provider.Connect());
    ASSERT_TRUE(provider.Plug(kVendor, kProduct));
    Driver driver = Open();
    const LayerHandle layer = driver.kit->UsbLayerInit(kVendor, kProduct, Slow::OnAttach, Slow::OnDetach, &slow);
    // Uninit has to be called while the handler is inside its sleep, or there would be nothing to
    // wait for. The poll gives it about a second to start.
    for (int k = 0; k < 200 && !slow.running; ++k) std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(slow.running);
    driver.kit->UsbLayerUninit(layer);
    EXPECT_TRUE(slow.finished);
    // This device matches the ended layer's ids, so a call count still at 1 shows that the layer
    // no longer delivers.
    ASSERT_TRUE(provider.Plug(kVendor, kProduct));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(slow.calls, 1);
}

TEST_F(UsbKitTest, TheDriverVersionIsTheBussOrThereIsNoDriver) {
    Driver driver = Open();
    EXPECT_EQ(driver.version, 920u);
    EXPECT_EQ(driver.versionText, "9.20");
    // The kit is released before StartBus ends the bus it is connected to.
    driver.kit.reset();
    StartBus({"--version", "1005", "10.05"});
    driver = Open();
    EXPECT_EQ(driver.version, 1005u);
    EXPECT_EQ(driver.versionText, "10.05");
    End(bus);
    // Called directly, since Open would count the missing kit as a failure.
    driver = OpenDriver();
    EXPECT_FALSE(driver.kit);
    EXPECT_EQ(driver.version, 0u);
    EXPECT_NE(driver.reason, "");
}

// The simulated inverter in another process: plugged in with its description's ids, answering
// the USB link's packets, unplugged and plugged again by its control.
TEST_F(UsbKitTest, TheSimulatedInverterAnswersTheUsbLinkAndIsUnpluggedAndPluggedByItsControl) {
    const std::string small = invsim::SourceInverterDescriptionDir() + "/small.json";
    const invsim::InverterDescription description = invsim::LoadInverterDescription(small);
    Driver driver = Open();
    Seen seen;
    // Registered before the simulator starts, so the device arrives as a live plug and not as one
    // already present.
    ASSERT_NE(driver.kit->UsbLayerInit(description.usbVendorId, description.usbProductId, Seen::OnAttach,
                                       Seen::OnDetach, &seen),
              0u);
    invsim = Spawn("invsim", {"serve", "--description", small, "--station", "0", "--usb"});
    ASSERT_GT(invsim, 0);
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.attached.size() == 1; }, 5s));
    std::uint32_t uid;
    {
        std::lock_guard lock(seen.mutex);
        uid = seen.attached[0];
    }
    // The station probe of the USB link in one packet (kind 2, last, 19 bytes): the answer of 61
    // bytes comes in one last packet, the station at offset 16 of the frame.
    const std::string probe = std::string(
        "\x02\xFF\x13\x01\x00\x0F\x00\x01"
        "FF0000\x02"
        "0000\x03"
        "11",
        22);
    std::uint32_t count = 0;
    // 22 bytes are the three of the packet head and the 19 (0x13) it announces. The cast is needed
    // because one buffer parameter serves both directions.
    ASSERT_EQ(driver.kit->BulkTransfer(uid, 0x02, kTransferOut, 0, const_cast<char*>(probe.data()), 22, &count, 2000),
              kStatusOk);
    EXPECT_EQ(count, 22u);
    std::string in(64, '\0');
    ASSERT_EQ(driver.kit->BulkTransfer(uid, 0x81, kTransferIn, 0, in.data(), 64, &count, 2000), kStatusOk);
    // The answer fills the packet: 3 head bytes and 61 (0x3D) of content make 64.
    ASSERT_EQ(count, 64u);
    EXPECT_EQ(in.substr(0, 3), std::string("\x02\xFF\x3D", 3));
    // 0x39 is 57, the 61 bytes less these four; the probe carries 0x0F, 15, for its 19 in the same
    // place.
    EXPECT_EQ(in.substr(3, 4), std::string("\x01\x00\x39\x00", 4));
    // The 3 skips the packet head. The text is the station the simulator was started with.
    EXPECT_EQ(in.substr(3 + 16, 2), "00");
    const std::string invsimPath = (test::BuildDir() / "bin" / "invsim").string();
    EXPECT_EQ(test::RunProgram(invsimPath, {"ctl", "unplug"}).out, "ok 0\n");
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.detached.size() == 1; }));
    const test::ProgramResult plug = test::RunProgram(invsimPath, {"ctl", "plug"});
    EXPECT_EQ(plug.exitCode, 0);
    ASSERT_TRUE(seen.WaitFor([](Seen& s) { return s.attached.size() == 2; }));
    std::lock_guard lock(seen.mutex);
    EXPECT_NE(seen.attached[1], uid);
    // The control's answer is compared only after the arrival was seen, because the new id is
    // known from there.
    EXPECT_EQ(plug.out, "ok " + std::to_string(seen.attached[1]) + "\n");
}

TEST(LibusbKitTest, StartsAndReportsLibusbsVersion) {
    std::uint32_t version = 0;
    std::string text, reason;
    auto kit = OpenLibusbKit(version, text, reason);
    // A machine where libusb cannot be opened skips the test with the reason instead of failing
    // it.
    if (!kit) GTEST_SKIP() << reason;
    EXPECT_GE(version, 10000u);
    // rfind from position 0 looks at the start only, so this is a test for the prefix.
    EXPECT_EQ(text.rfind("libusb 1.", 0), 0u) << text;
    // A layer starts on the machine's bus (whatever is attached) and ends.
    const LayerHandle layer = kit->UsbLayerInit(
        0x2B7E, 0x01E1, [](const DeviceInfo&, void*) {}, [](const DeviceInfo&, void*) {}, nullptr);
    EXPECT_NE(layer, 0u);
    kit->UsbLayerUninit(layer);
}

}  // namespace
}  // namespace twr::usbkit
