// The helpers' user counts and the named-mutex holder, within one process and between processes
// (forked children, which open the objects themselves).
#include "plc_middleware/user_counts.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <vector>

#include "plc_middleware/module_state.h"
#include "plc_middleware/result_codes.h"
#include "support/twr_fixture.h"

namespace twr::plcmw {
namespace {

// A one-way signal between processes (a pipe).
class Gate {
public:
    Gate() { EXPECT_EQ(pipe(fd_), 0); }
    ~Gate() {
        close(fd_[0]);
        close(fd_[1]);
    }
    void Open() { (void)!write(fd_[1], "x", 1); }
    bool Pass(int timeoutMs = 10000) {
        pollfd p{fd_[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return false;
        char c;
        return read(fd_[0], &c, 1) == 1;
    }

private:
    int fd_[2] = {-1, -1};
};

class UserCountsTest : public twr::test::TwrFixture {
protected:
    void TearDown() override {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        ModuleExit();
        TwrFixture::TearDown();
    }
    // Runs `body` in a forked child, whose exit status is the body's result.
    pid_t Fork(const std::function<int()>& body) {
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) _exit(body());
        children.push_back(child);
        return child;
    }
    int Join(pid_t child) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        std::erase(children, child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    std::vector<pid_t> children;
};

TEST_F(UserCountsTest, ACountStartsAtZeroAndStepsByOne) {
    std::int32_t count = -1;
    ASSERT_EQ(OpenUserCount(kSharedMemorySuffix), 0);
    EXPECT_TRUE(named::NamedFileMapping().Open("__PlexaTessel__MappedFile__SharedMemory"));
    ASSERT_EQ(ReadUserCount(kSharedMemorySuffix, count), 0);
    EXPECT_EQ(count, 0);
    ASSERT_EQ(AddUserCount(kSharedMemorySuffix, count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(AddUserCount(kSharedMemorySuffix, count), 0);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(SubtractUserCount(kSharedMemorySuffix, count), 0);
    EXPECT_EQ(count, 1);
    // The other helper's count is its own; a step opens it when this process holds none yet.
    ASSERT_EQ(AddUserCount(kMonitoringLoggerSuffix, count), 0);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(SubtractUserCount(kMonitoringLoggerSuffix, count), 0);
    ASSERT_EQ(SubtractUserCount(kMonitoringLoggerSuffix, count), 0);
    EXPECT_EQ(count, -1);
    // The stored count is little-endian.
    named::NamedFileMapping view;
    ASSERT_TRUE(view.Open("__PlexaTessel__MappedFile__SharedMemory"));
    const auto* bytes = static_cast<const unsigned char*>(view.View());
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    view.Close();

    // Module exit closes the mappings; with no holder left the count is gone, and a new mapping
    // starts at 0 again.
    CloseUserCounts();
    EXPECT_FALSE(named::NamedFileMapping().Open("__PlexaTessel__MappedFile__SharedMemory"));
    ASSERT_EQ(ReadUserCount(kSharedMemorySuffix, count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(UserCountsTest, AnotherProcessSeesTheCountOfTheFirst) {
    Gate counted, seen, added;
    const pid_t a = Fork([&] {
        std::int32_t count = 0;
        if (OpenUserCount(kMonitoringLoggerSuffix) != 0 || ReadUserCount(kMonitoringLoggerSuffix, count) != 0 ||
            count != 0)
            return 1;
        if (AddUserCount(kMonitoringLoggerSuffix, count) != 0 || AddUserCount(kMonitoringLoggerSuffix, count) != 0)
            return 2;
        counted.Open();
        if (!added.Pass()) return 3;
        if (ReadUserCount(kMonitoringLoggerSuffix, count) != 0 || count != 3) return 10 + count;
        seen.Open();
        return 0;
    });
    ASSERT_TRUE(counted.Pass());
    std::int32_t count = 0;
    ASSERT_EQ(OpenUserCount(kMonitoringLoggerSuffix), 0);
    ASSERT_EQ(ReadUserCount(kMonitoringLoggerSuffix, count), 0);
    EXPECT_EQ(count, 2);  // opened, not created: not set to 0
    ASSERT_EQ(AddUserCount(kMonitoringLoggerSuffix, count), 0);
    EXPECT_EQ(count, 3);
    added.Open();
    EXPECT_TRUE(seen.Pass());
    EXPECT_EQ(Join(a), 0);
}

TEST_F(UserCountsTest, AMappingThatCannotBeHadGivesTheUserCountCode) {
    // An object of that name too small for a count.
    named::NamedFileMapping small;
    ASSERT_TRUE(small.Create("__PlexaTessel__MappedFile__SharedMemory", 2));
    std::int32_t count = 5;
    EXPECT_EQ(OpenUserCount(kSharedMemorySuffix), kUserCountUnavailable);
    EXPECT_EQ(ReadUserCount(kSharedMemorySuffix, count), kUserCountUnavailable);
    EXPECT_EQ(AddUserCount(kSharedMemorySuffix, count), kUserCountUnavailable);
    EXPECT_EQ(SubtractUserCount(kSharedMemorySuffix, count), kUserCountUnavailable);
    EXPECT_EQ(count, 5);
}

TEST_F(UserCountsTest, AHolderTakesOnceAndReleases) {
    NamedMutexHolder holder("tlMemHubStartMutex");
    EXPECT_FALSE(holder.Release());
    ASSERT_TRUE(holder.Take());
    EXPECT_TRUE(holder.IsHeld());
    EXPECT_FALSE(holder.Take());  // already held
    EXPECT_TRUE(holder.IsHeld());
    // Another process cannot have it while it is held ...
    const pid_t waiting = Fork([] {
        named::NamedMutex m;
        if (!m.Create("tlMemHubStartMutex", false)) return 1;
        return m.Wait(200) == named::WaitResult::TimedOut ? 0 : 2;
    });
    EXPECT_EQ(Join(waiting), 0);
    EXPECT_TRUE(holder.Release());
    EXPECT_FALSE(holder.IsHeld());
    EXPECT_FALSE(holder.Release());
    // ... and has it at once after the release.
    const pid_t taking = Fork([] {
        NamedMutexHolder other("tlMemHubStartMutex");
        return other.Take() && other.Release() ? 0 : 1;
    });
    EXPECT_EQ(Join(taking), 0);
    // A holder that goes while holding lets the mutex go.
    {
        NamedMutexHolder forgotten("tlMemHubStartMutex");
        ASSERT_TRUE(forgotten.Take());
    }
    const pid_t after = Fork([] {
        named::NamedMutex m;
        if (!m.Create("tlMemHubStartMutex", false)) return 1;
        return m.Wait(5000) == named::WaitResult::Acquired ? 0 : 2;
    });
    EXPECT_EQ(Join(after), 0);
}

TEST_F(UserCountsTest, AnOwnerKilledWhileHoldingBlocksNobody) {
    Gate held;
    const pid_t owner = Fork([&] {
        NamedMutexHolder h("tlMonitoringStartMutex");
        if (!h.Take()) return 1;
        held.Open();
        for (;;) pause();
    });
    ASSERT_TRUE(held.Pass());
    kill(owner, SIGKILL);
    EXPECT_EQ(Join(owner), 128 + SIGKILL);
    NamedMutexHolder next("tlMonitoringStartMutex");
    ASSERT_TRUE(next.Take());
    EXPECT_TRUE(next.IsHeld());
    EXPECT_TRUE(next.Release());
    // And again, as after any normal take.
    EXPECT_TRUE(next.Take());
    EXPECT_TRUE(next.Release());
}

}  // namespace
}  // namespace twr::plcmw
