// Plugging and unplugging the simulated amplifier's device through the watched registry value,
// and device events from another thread posted to the registering thread.
#include <chrono>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "platform/com/thread_post.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;
using namespace std::chrono_literals;

namespace {

class DeviceWatchTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        session = std::make_unique<LinkSession>(*amp, [this](LONG e) { events.push_back(e); });
    }
    void TearDown() override {
        twr::com::SetThreadDispatcher({});
        session.reset();
        amp.reset();
        posted.clear();
        TwrFixture::TearDown();
    }

    // A dispatcher serving this thread: posted calls wait in a queue until RunPosted.
    void InstallDispatcher() {
        twr::com::SetThreadDispatcher(
            [this, self = std::this_thread::get_id()](std::thread::id thread, std::function<void()> call) {
                if (thread != self) return false;
                std::lock_guard lock(postedMutex);
                posted.push_back(std::move(call));
                return true;
            });
    }
    size_t PostedCount() {
        std::lock_guard lock(postedMutex);
        return posted.size();
    }
    void RunPosted() {
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard lock(postedMutex);
            calls.swap(posted);
        }
        for (auto& c : calls) c();
    }

    static void SetDevice(const std::string& text) {
        ASSERT_EQ(twr::reg::SetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, kDeviceWatchValue, text),
                  ERROR_SUCCESS);
    }
    static bool WaitFor(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
    std::vector<LONG> events;
    std::mutex postedMutex;
    std::vector<std::function<void()>> posted;
};

TEST_F(DeviceWatchTest, ValueChangesPlugAndUnplugAndEventsArePostedToTheRegisteringThread) {
    InstallDispatcher();
    ASSERT_EQ(session->RegistEvent(3), SV_OK);
    amp->StartDeviceWatch(20ms);

    SetDevice("removed");
    ASSERT_TRUE(WaitFor([&] { return !amp->DevicePlugged(); }));
    ASSERT_TRUE(WaitFor([&] { return PostedCount() == 1; }));
    EXPECT_TRUE(events.empty());  // not delivered on the watch thread
    RunPosted();
    EXPECT_EQ(events, std::vector<LONG>{DEVICE_REMOVED});

    SetDevice("unknown");  // ignored
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(amp->DevicePlugged());

    SetDevice("attached");
    ASSERT_TRUE(WaitFor([&] { return amp->DevicePlugged(); }));
    ASSERT_TRUE(WaitFor([&] { return PostedCount() == 1; }));
    RunPosted();
    EXPECT_EQ(events, (std::vector<LONG>{DEVICE_REMOVED, DEVICE_ATTACHED}));

    // Only a change of the value counts: an unplug through the control is not undone.
    amp->UnplugDevice();
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(amp->DevicePlugged());
    EXPECT_EQ(PostedCount(), 0u);
    EXPECT_EQ(events, (std::vector<LONG>{DEVICE_REMOVED, DEVICE_ATTACHED, DEVICE_REMOVED}));  // this thread: at once
}

TEST_F(DeviceWatchTest, ValueFoundAtStartCountsAndWithoutDispatcherTheEventWaitsForTheNextCall) {
    ASSERT_EQ(session->RegistEvent(3), SV_OK);
    SetDevice("removed");
    amp->StartDeviceWatch(20ms);
    ASSERT_TRUE(WaitFor([&] { return !amp->DevicePlugged(); }));
    std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(events.empty());
    session->DeliverPending();
    EXPECT_EQ(events, std::vector<LONG>{DEVICE_REMOVED});
}

TEST_F(DeviceWatchTest, PostedDeliveryAfterTheSessionIsReleasedDoesNothing) {
    InstallDispatcher();
    ASSERT_EQ(session->RegistEvent(3), SV_OK);
    std::thread([this] { amp->UnplugDevice(); }).join();
    ASSERT_EQ(PostedCount(), 1u);
    session.reset();
    RunPosted();  // must not reach the released session
    EXPECT_TRUE(events.empty());
}

TEST_F(DeviceWatchTest, DestroyingTheAmplifierEndsTheWatchWithoutWaitingForThePoll) {
    amp->StartDeviceWatch(std::chrono::milliseconds(60s));
    ASSERT_TRUE(amp->DeviceWatchRunning());
    std::this_thread::sleep_for(50ms);  // the thread is in its wait
    session.reset();
    const auto start = std::chrono::steady_clock::now();
    amp.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(DeviceWatchTest, ProcessAmplifierWatchesOnlyWithTheSwitch) {
    setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
    const char* old = std::getenv("TWR_SVCOMM_WATCH");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const struct {
        const char* value;
        bool watches;
    } cases[] = {{nullptr, false}, {"0", false}, {"1", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            setenv("TWR_SVCOMM_WATCH", c.value, 1);
        else
            unsetenv("TWR_SVCOMM_WATCH");
        SimulatedAmplifier::ResetInstance();
        EXPECT_EQ(SimulatedAmplifier::Instance().DeviceWatchRunning(), c.watches);
        SimulatedAmplifier::ResetInstance();
    }
    if (saved)
        setenv("TWR_SVCOMM_WATCH", saved->c_str(), 1);
    else
        unsetenv("TWR_SVCOMM_WATCH");
    unsetenv("TWR_MODELS_DIR");
}

// A person's run (scripts/run sets TWR_SVCOMM_MOVE=1): the servo comes on and the motor runs its
// move profile; without the switch it stands.
TEST_F(DeviceWatchTest, ProcessAmplifierMovesOnlyWithTheSwitch) {
    setenv("TWR_MODELS_DIR", (dataDir / "models").c_str(), 1);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        if (on)
            setenv("TWR_SVCOMM_MOVE", "1", 1);
        else
            unsetenv("TWR_SVCOMM_MOVE");
        SimulatedAmplifier::ResetInstance();
        SimulatedAmplifier& amp = SimulatedAmplifier::Instance();
        amp.Motion().SetClock(true, 0);
        amp.Motion().AdvanceClock(300);
        EXPECT_EQ(amp.ServoOn(), on);
        EXPECT_EQ(amp.Motion().State().motorSpeed > 100, on);
        SimulatedAmplifier::ResetInstance();
    }
    unsetenv("TWR_SVCOMM_MOVE");
    unsetenv("TWR_MODELS_DIR");
}

}  // namespace

namespace {

TEST_F(DeviceWatchTest, AlarmAndLinkValuesRaiseResetAndDrop) {
    ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    auto set = [](const char* value, const char* text) {
        ASSERT_EQ(twr::reg::SetString(twr::reg::Hive::CurrentUser, kDeviceWatchKey, value, text), ERROR_SUCCESS);
    };
    set(kAlarmWatchValue, "none");
    set(kLinkWatchValue, "up");
    amp->StartDeviceWatch(20ms);
    set(kAlarmWatchValue, "50");
    ASSERT_TRUE(WaitFor([&] { return amp->CurrentAlarm(0) == "50"; }));
    // A station named before the number: that station's alarm alone; "none" resets every one.
    amp->AddStation(3);
    set(kAlarmWatchValue, "3:51");
    ASSERT_TRUE(WaitFor([&] { return amp->CurrentAlarm(3) == "51"; }));
    EXPECT_EQ(amp->CurrentAlarm(0), "50");
    set(kAlarmWatchValue, "0:none");
    ASSERT_TRUE(WaitFor([&] { return amp->CurrentAlarm(0).empty(); }));
    EXPECT_EQ(amp->CurrentAlarm(3), "51");
    set(kAlarmWatchValue, "none");
    ASSERT_TRUE(WaitFor([&] { return amp->CurrentAlarm(3).empty(); }));
    std::string text;
    EXPECT_EQ(session->GetAmplifierType(text), SV_OK);
    set(kLinkWatchValue, "dropped");
    ASSERT_TRUE(WaitFor([&] { return session->GetAmplifierType(text) == SV_LINK_LOST; }));
}

}  // namespace
