// The helper programs' start and stop by user count: the own shared-memory server and monitoring
// logger, stand-ins (scripts running the test helper) that hang, ignore the close request or never
// show a window, and client processes that share the counts.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/named/named.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/result_codes.h"
#include "plc_middleware/user_counts.h"
#include "plc_middleware_fixture.h"

namespace twr::plcmw::test {
namespace {

namespace fs = std::filesystem;
using plc::kMonitoringLoggerTitle;
using plc::kSharedMemoryServerTitle;
using plc::kSharedMemoryServerTitleJapanese;

std::int32_t Count(const char* suffix) {
    std::int32_t count = -99;
    EXPECT_EQ(ReadUserCount(suffix, count), 0);
    return count;
}

pid_t WindowPid(const char* title) {
    const winmsg::HWND window = winmsg::FindWindow(title);
    return window == 0 ? 0 : winmsg::GetWindowProcessId(window);
}

// Whether the process runs (a zombie has ended).
bool Runs(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) return false;
    const std::size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

bool EndsWithin(pid_t pid, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (!Runs(pid)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !Runs(pid);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Helper {
    const char* key;
    const char* value;
    const char* folder;
    const char* title;
    std::int32_t (*start)();
    std::int32_t (*stop)();
    const char* suffix;
};
const Helper kServer{"SharedMemory",          "SharedMemoryName",     "SharedMemory",     kSharedMemoryServerTitle,
                     StartSharedMemoryServer, StopSharedMemoryServer, kSharedMemorySuffix};
const Helper kLogger{"MonitoringLogger",    "MonitoringLoggerName", "Monitoring",           kMonitoringLoggerTitle,
                     StartMonitoringLogger, StopMonitoringLogger,   kMonitoringLoggerSuffix};

class HelperProcessesTest : public PlcMiddlewareTest {
protected:
    void TearDown() override {
        // No helper outlives its test: a real one would stay beside the next test's.
        for (winmsg::HWND w : winmsg::ListWindows()) {
            const std::string title = winmsg::GetWindowText(w);
            if (title == kSharedMemoryServerTitle || title == kSharedMemoryServerTitleJapanese ||
                title == kMonitoringLoggerTitle)
                kill(winmsg::GetWindowProcessId(w), SIGKILL);
        }
        named::UseRealClock();
        PlcMiddlewareTest::TearDown();
    }

    // A stand-in for a helper in its component folder, named in the registry: the test helper
    // with `args`, writing its process number to the file returned.
    fs::path StandIn(const Helper& helper, const std::string& args) {
        const fs::path script = install / helper.folder / "standin";
        const fs::path pidFile = tempDir / (std::string(helper.key) + ".pid");
        std::ofstream(script) << "#!/bin/sh\necho $$ > '" << pidFile.string() << "'\nexec '"
                              << (twr::test::BuildDir() / "bin" / "twr_testhelper").string() << "' " << args << "\n";
        fs::permissions(script, fs::perms::owner_all);
        EXPECT_EQ(SetText(Component(helper.key), helper.value, "standin"), ERROR_SUCCESS);
        return pidFile;
    }
    static pid_t PidIn(const fs::path& file) {
        for (int waited = 0; waited < 5000 && ReadFile(file).empty(); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return static_cast<pid_t>(std::atoi(ReadFile(file).c_str()));
    }
    static process::ProcessHandle Client(const std::vector<std::string>& steps) {
        return process::Spawn(TWR_HELPER_CLIENT, steps);
    }
    // What a client wrote with "mark FILE", once it is there.
    static std::string Marked(const fs::path& file) {
        for (int waited = 0; waited < 120000 && !fs::exists(file); waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return ReadFile(file);
    }
};

TEST_F(HelperProcessesTest, TheServerStartsForTheFirstUserAndClosesAfterTheLast) {
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    EXPECT_EQ(Count(kSharedMemorySuffix), 1);
    const pid_t server = WindowPid(kSharedMemoryServerTitle);
    ASSERT_NE(server, 0);
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    EXPECT_EQ(Count(kSharedMemorySuffix), 2);
    EXPECT_EQ(WindowPid(kSharedMemoryServerTitle), server);  // one process started

    EXPECT_EQ(StopSharedMemoryServer(), 0);
    EXPECT_EQ(Count(kSharedMemorySuffix), 1);
    EXPECT_TRUE(Runs(server));
    EXPECT_EQ(StopSharedMemoryServer(), 0);
    EXPECT_EQ(Count(kSharedMemorySuffix), 0);
    EXPECT_FALSE(Runs(server));  // waited for, as this process started it
    EXPECT_EQ(winmsg::FindWindow(kSharedMemoryServerTitle), 0u);

    // The next first user starts a new one.
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    EXPECT_NE(WindowPid(kSharedMemoryServerTitle), server);
    EXPECT_EQ(StopSharedMemoryServer(), 0);
}

TEST_F(HelperProcessesTest, AStopWithoutItsStartLeavesTheCountAtZero) {
    for (const Helper* helper : {&kServer, &kLogger}) {
        SCOPED_TRACE(helper->key);
        EXPECT_EQ(helper->stop(), kHelperWindowNotFound);
        EXPECT_EQ(Count(helper->suffix), 0);
        // So the next two users share one helper.
        ASSERT_EQ(helper->start(), 0);
        const pid_t pid = WindowPid(helper->title);
        ASSERT_EQ(helper->start(), 0);
        EXPECT_EQ(Count(helper->suffix), 2);
        EXPECT_EQ(WindowPid(helper->title), pid);
        EXPECT_EQ(helper->stop(), 0);
        EXPECT_EQ(helper->stop(), 0);
        EXPECT_TRUE(EndsWithin(pid, 5000));
    }
}

TEST_F(HelperProcessesTest, OnAJapaneseInstallationTheServerIsFoundByItsJapaneseTitle) {
    installation.language = "JP";
    ASSERT_EQ(install::WriteInstallation(installation), ERROR_SUCCESS);
    ASSERT_EQ(StartSharedMemoryServer(), 0);
    const pid_t server = WindowPid(kSharedMemoryServerTitleJapanese);
    ASSERT_NE(server, 0);
    EXPECT_EQ(winmsg::FindWindow(kSharedMemoryServerTitle), 0u);
    EXPECT_EQ(StopSharedMemoryServer(), 0);
    EXPECT_FALSE(Runs(server));
}

TEST_F(HelperProcessesTest, TheLastStopInAnotherProcessAsksTheServerToCloseWithoutWaiting) {
    named::UseSteppedClock();
    // A server that keeps running after the close request: a wait for it would fail the stop.
    StandIn(kServer, "--title '" + std::string(kSharedMemoryServerTitle) + "' --ignore-close");
    const fs::path started = tempDir / "started", done = tempDir / "done";
    process::ProcessHandle client = Client({"start-server", "mark", started.string(), "hold", done.string()});
    ASSERT_EQ(Marked(started), "start-server 0\n");
    EXPECT_EQ(Count(kSharedMemorySuffix), 1);
    EXPECT_EQ(StopSharedMemoryServer(), 0);
    EXPECT_EQ(Count(kSharedMemorySuffix), 0);
    std::ofstream(done.string()) << "";
    EXPECT_TRUE(client.WaitForExit(10000));

    // The own server started by another process, closed from here.
    ASSERT_EQ(SetText(Component("SharedMemory"), "SharedMemoryName", "plcshmem"), ERROR_SUCCESS);
    named::UseRealClock();
    EXPECT_TRUE(process::WaitWindowGone(kSharedMemoryServerTitle, 10000));  // the stand-in ended with its client
    const auto run = twr::test::RunProgram(TWR_HELPER_CLIENT, {"start-server"});
    ASSERT_EQ(run.out, "start-server 0\n") << run.err;
    const pid_t server = WindowPid(kSharedMemoryServerTitle);
    ASSERT_NE(server, 0);
    EXPECT_EQ(StopSharedMemoryServer(), 0);
    EXPECT_TRUE(EndsWithin(server, 10000));
}

TEST_F(HelperProcessesTest, ALoggerWithoutItsProgramNameOrProgramStartsNothing) {
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, Component("MonitoringLogger"), "MonitoringLoggerName"),
              ERROR_SUCCESS);
    EXPECT_EQ(StartMonitoringLogger(), kRegistryValueMissing);
    EXPECT_EQ(Count(kMonitoringLoggerSuffix), 0);
    // A name that is not a plain file name in its folder is not used.
    ASSERT_EQ(SetText(Component("MonitoringLogger"), "MonitoringLoggerName", "../SharedMemory/plcshmem"),
              ERROR_SUCCESS);
    EXPECT_EQ(StartMonitoringLogger(), kRegistryValueMissing);
    // A program missing at its path: the count goes back, so a later start launches it.
    ASSERT_EQ(SetText(Component("MonitoringLogger"), "MonitoringLoggerName", "absent"), ERROR_SUCCESS);
    EXPECT_EQ(StartMonitoringLogger(), kHelperStartFailed);
    EXPECT_EQ(Count(kMonitoringLoggerSuffix), 0);
    ASSERT_EQ(SetText(Component("MonitoringLogger"), "MonitoringLoggerName", "plcmonlog"), ERROR_SUCCESS);
    ASSERT_EQ(StartMonitoringLogger(), 0);
    EXPECT_EQ(Count(kMonitoringLoggerSuffix), 1);
    const pid_t logger = WindowPid(kMonitoringLoggerTitle);
    ASSERT_NE(logger, 0);
    EXPECT_TRUE(named::NamedMutex::Exists(plc::kMonitoringLoggerPresenceMutex));
    ASSERT_EQ(StartMonitoringLogger(), 0);
    EXPECT_EQ(Count(kMonitoringLoggerSuffix), 2);
    EXPECT_EQ(WindowPid(kMonitoringLoggerTitle), logger);
    EXPECT_EQ(StopMonitoringLogger(), 0);
    EXPECT_TRUE(Runs(logger));
    EXPECT_EQ(StopMonitoringLogger(), 0);
    EXPECT_EQ(winmsg::FindWindow(kMonitoringLoggerTitle), 0u);
    EXPECT_FALSE(named::NamedMutex::Exists(plc::kMonitoringLoggerPresenceMutex));
    EXPECT_TRUE(EndsWithin(logger, 5000));
}

TEST_F(HelperProcessesTest, AHelperThatNeverShowsItsWindowIsEndedAndNotCounted) {
    named::UseSteppedClock();
    for (const Helper* helper : {&kServer, &kLogger}) {
        SCOPED_TRACE(helper->key);
        const fs::path pidFile = StandIn(*helper, "");
        EXPECT_EQ(helper->start(), kHelperStartFailed);
        EXPECT_EQ(Count(helper->suffix), 0);
        const pid_t pid = PidIn(pidFile);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(EndsWithin(pid, 5000));
    }
}

TEST_F(HelperProcessesTest, AStopWhoseHelperIsGoneOrStaysIsReportedAndStillCounted) {
    // The logger's window gone before its stop.
    ASSERT_EQ(StartMonitoringLogger(), 0);
    const pid_t logger = WindowPid(kMonitoringLoggerTitle);
    ASSERT_NE(logger, 0);
    kill(logger, SIGKILL);
    EXPECT_TRUE(process::WaitWindowGone(kMonitoringLoggerTitle, 10000));
    EXPECT_EQ(StopMonitoringLogger(), kHelperWindowNotFound);
    EXPECT_EQ(Count(kMonitoringLoggerSuffix), 0);

    // Helpers that ignore the close request: both stops give up after 10 s of the stepped clock
    // (started on the real one, which gives them the time they take to show their windows).
    for (const Helper* helper : {&kServer, &kLogger}) {
        SCOPED_TRACE(helper->key);
        StandIn(*helper, "--title '" + std::string(helper->title) + "' --ignore-close");
        named::UseRealClock();
        ASSERT_EQ(helper->start(), 0);
        named::UseSteppedClock();
        const std::int64_t before = named::Clock::Now();
        EXPECT_EQ(helper->stop(), kHelperStopFailed);
        EXPECT_GE(named::Clock::Now() - before, static_cast<std::int64_t>(kHelperWaitMs));
        EXPECT_EQ(Count(helper->suffix), 0);
        // The mutex is free again for every other user.
        std::thread other([&] {
            named::NamedMutex mutex;
            ASSERT_TRUE(mutex.Create(helper == &kServer ? kSharedMemoryMutex : kMonitoringLoggerMutex, false));
            EXPECT_EQ(mutex.Wait(0), named::WaitResult::Acquired);
            mutex.Release();
        });
        other.join();
        kill(WindowPid(helper->title), SIGKILL);
    }
}

TEST_F(HelperProcessesTest, TwoProcessesStartingAndStoppingTheServerShareOne) {
    const fs::path a = tempDir / "a", b = tempDir / "b";
    process::ProcessHandle first = Client({"cycle-server", "50", "mark", a.string()});
    process::ProcessHandle second = Client({"cycle-server", "50", "mark", b.string()});
    EXPECT_EQ(Marked(a), "cycle-server 0\n");
    EXPECT_EQ(Marked(b), "cycle-server 0\n");
    EXPECT_TRUE(first.WaitForExit(10000));
    EXPECT_TRUE(second.WaitForExit(10000));
    EXPECT_EQ(Count(kSharedMemorySuffix), 0);
    EXPECT_TRUE(process::WaitWindowGone(kSharedMemoryServerTitle, 10000));
}

}  // namespace
}  // namespace twr::plcmw::test
