/*
 * Exercises named mutexes, semaphores, file mappings and data sections between real processes. A
 * test forks children, which open the same names, and uses gates to fix the order of steps; a
 * child reports by its exit status, where 0 is success and other codes tell which step failed.
 * Objects live as files in namedDir, and they must vanish when their last holder closes or dies.
 * TearDown therefore ends all children, resets this process's objects and requires the folder to
 * be empty.
 */
#include "platform/named/named.h"

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/twr_fixture.h"

namespace twr::named {
namespace {

using Steady = std::chrono::steady_clock;

// The cast cuts off fractions, so 119.9 ms counts as 119 and a wait that ends slightly early
// cannot pass a check for 120.
std::int64_t ElapsedMs(Steady::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - since).count();
}

// A one-way signal between processes (a pipe): one side opens it, the other passes once it is open.
class Gate {
public:
    // The pipe has to exist before the fork, so that parent and child hold the same two ends.
    Gate() { EXPECT_EQ(pipe(fd_), 0); }
    ~Gate() {
        close(fd_[0]);
        close(fd_[1]);
    }
    // The byte stays in the pipe until it is read, so a gate opened before the other side arrives
    // is not lost.
    void Open() { (void)!write(fd_[1], "x", 1); }
    // Takes the byte out again, so one Open lets one Pass through. On a timeout or a failed poll
    // it returns false, and a stuck partner fails the test instead of hanging it.
    bool Pass(int timeoutMs = 10000) {
        pollfd p{fd_[0], POLLIN, 0};
        if (poll(&p, 1, timeoutMs) != 1) return false;
        char c;
        return read(fd_[0], &c, 1) == 1;
    }

private:
    int fd_[2] = {-1, -1};
};

class NamedTest : public test::TwrFixture {
protected:
    // The order matters: the children are killed and reaped first so that none of them holds an
    // object, then this process lets go of its own, and then the folder is looked at. The base
    // fixture is torn down last, after that look.
    void TearDown() override {
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        ResetNamedObjects();
        // Closing the last handle of every object removes its file.
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::directory_iterator(namedDir)) left.push_back(entry.path().filename());
        // front() is evaluated only when the check fails, and then the list has an entry.
        EXPECT_TRUE(left.empty()) << "left in the folder: " << left.front();
        TwrFixture::TearDown();
    }

    // Runs `body` in a forked child, whose exit status is the body's result.
    pid_t Fork(const std::function<int()>& body) {
        // The child receives a copy of unwritten output buffers. Some bodies leave through
        // std::exit, which flushes them, so the text would appear twice without this.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            int code = 99;
            code = body();
            // Leaves at once, without exit handlers or static destructors, so the child does not
            // go on to run the rest of the tests or clean up what belongs to the parent.
            _exit(code);
        }
        children.push_back(child);
        return child;
    }
    // The child's exit status (128 + the signal when it was killed).
    int Join(pid_t child) {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; the call is then repeated.
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // A reaped child is struck off the list, because its process id may be reused and TearDown
        // would kill a stranger.
        children.erase(std::remove(children.begin(), children.end(), child), children.end());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The expected status, 128 + 9 = 137, also proves that the child was still alive: one that had
    // stopped early at a failed step would show its own code.
    void Kill(pid_t child) {
        kill(child, SIGKILL);
        EXPECT_EQ(Join(child), 128 + SIGKILL);
    }

    // Children not yet reaped; TearDown ends whatever a failed test leaves here.
    std::vector<pid_t> children;
};

TEST_F(NamedTest, TwoProcessesCountUnderOneMutex) {
    NamedFileMapping counter;
    ASSERT_TRUE(counter.Create("tlMonitoringAlarmSharedmemoryName", 160)) << LastNamedError();
    NamedMutex mutex;
    bool existed = true;
    ASSERT_TRUE(mutex.Create("tlMonitoringAlarmMutexName", false, &existed)) << LastNamedError();
    EXPECT_FALSE(existed);
    // Volatile makes each round really read and write the shared word. Without it the compiler
    // could keep the sum in a register, and the lock would protect nothing.
    auto* value = static_cast<volatile std::uint32_t*>(counter.View());
    // Reading, adding and writing back are separate steps, so two processes inside at once would
    // lose counts. The exact total of 2 x 10000 = 20000 shows that it did not happen.
    auto raise = [](NamedMutex& m, volatile std::uint32_t* v) {
        for (int i = 0; i < 10000; ++i) {
            if (m.Wait(kInfinite) != WaitResult::Acquired) return false;
            *v = *v + 1;
            if (!m.Release()) return false;
        }
        return true;
    };
    Gate go;
    const pid_t child = Fork([&] {
        NamedMutex own;
        bool ownExisted = false;
        // The parent still holds the mutex open, so the child's Create must find it and report
        // that it existed.
        if (!own.Create("tlMonitoringAlarmMutexName", false, &ownExisted) || !ownExisted) return 1;
        NamedFileMapping view;
        if (!view.Open("tlMonitoringAlarmSharedmemoryName")) return 2;
        if (!go.Pass()) return 3;
        return raise(own, static_cast<volatile std::uint32_t*>(view.View())) ? 0 : 4;
    });
    // Opened right before the parent's own loop, so that the two loops overlap and compete for the
    // mutex.
    go.Open();
    EXPECT_TRUE(raise(mutex, value));
    // The child must have ended before the total is read.
    EXPECT_EQ(Join(child), 0);
    EXPECT_EQ(*value, 20000u);
}

TEST_F(NamedTest, AnOwnerThatEndsHoldingTheMutexAbandonsIt) {
    struct Case {
        const char* what;
        bool killProcess;  // else a thread of this process ends holding it
    };
    for (const Case& c : {Case{"process killed", true}, Case{"thread ended", false}}) {
        SCOPED_TRACE(c.what);
        NamedMutex mutex;
        ASSERT_TRUE(mutex.Create("TsTrace_Trc_TesselInv", false));
        if (c.killProcess) {
            Gate held;
            const pid_t child = Fork([&] {
                NamedMutex own;
                if (!own.Open("TsTrace_Trc_TesselInv") || own.Wait(kInfinite) != WaitResult::Acquired) return 1;
                held.Open();
                // The child sleeps here holding the mutex until it is killed, so nothing in it
                // gets to release the mutex.
                pause();
                return 0;
            });
            ASSERT_TRUE(held.Pass());
            Kill(child);
        } else {
            // The thread ends without a release while its process lives on, so ownership has to be
            // tracked by thread and not by process alone.
            std::thread([&] { EXPECT_EQ(mutex.Wait(kInfinite), WaitResult::Acquired); }).join();
        }
        // Abandoned still makes the caller the owner, so it has to release. It is reported once:
        // after that release the next wait is a plain Acquired.
        EXPECT_EQ(mutex.Wait(2000), WaitResult::Abandoned);
        EXPECT_TRUE(mutex.Release());
        EXPECT_EQ(mutex.Wait(0), WaitResult::Acquired);
        EXPECT_TRUE(mutex.Release());
    }
}

TEST_F(NamedTest, MutexIsRecursiveForItsOwnerOnly) {
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Create("TSINV_MTX_DPX_USB", true));  // owned from the start
    // The second hold by the same thread. The owner then needs two releases, and the third below
    // is refused.
    EXPECT_EQ(mutex.Wait(0), WaitResult::Acquired);
    bool otherReleased = true;
    WaitResult otherWait = WaitResult::Failed;
    // Another thread of the same process is a stranger to the mutex: it can neither release it nor
    // get it.
    std::thread([&] {
        otherReleased = mutex.Release();
        otherWait = mutex.Wait(0);
    }).join();
    EXPECT_FALSE(otherReleased);
    EXPECT_EQ(otherWait, WaitResult::TimedOut);
    EXPECT_TRUE(mutex.Release());
    EXPECT_TRUE(mutex.Release());
    EXPECT_FALSE(mutex.Release());  // no longer owned

    // A second Create of the name opens it and takes nothing, even when asked to.
    NamedMutex second;
    bool existed = false;
    ASSERT_TRUE(second.Create("TSINV_MTX_DPX_USB", true, &existed));
    EXPECT_TRUE(existed);
    // This wait succeeds only if the Create above took no ownership. Its thread ends holding the
    // mutex, and the other handle sees that as Abandoned, so both handles mean one object.
    std::thread([&] { otherWait = mutex.Wait(0); }).join();
    EXPECT_EQ(otherWait, WaitResult::Acquired);  // and that thread ended holding it
    EXPECT_EQ(second.Wait(0), WaitResult::Abandoned);
    EXPECT_TRUE(second.Release());
}

TEST_F(NamedTest, WaitsTimeOutNotBeforeTheirTimeEvenWhenSignalled) {
    // A handler without SA_RESTART: every signal interrupts the wait's system call.
    struct sigaction action {};
    action.sa_handler = [](int) {};
    struct sigaction before {};
    sigaction(SIGUSR1, &action, &before);

    NamedMutex mutex;
    NamedSemaphore semaphore;
    ASSERT_TRUE(mutex.Create("_QSM_EXEMANAGER_MUTEX_", false));
    ASSERT_TRUE(semaphore.Create("Semaphore3ForSerialLink", 1, 1));
    Gate held;
    Gate done;
    const pid_t child = Fork([&] {
        NamedMutex m;
        NamedSemaphore s;
        // The child takes both objects and keeps them until the done gate opens, so the waits
        // below can end only by running out of time.
        if (!m.Open("_QSM_EXEMANAGER_MUTEX_") || m.Wait(kInfinite) != WaitResult::Acquired) return 1;
        if (!s.Open("Semaphore3ForSerialLink") || s.Wait(kInfinite) != WaitResult::Acquired) return 2;
        // A forked child owns none of its parent's mutexes, and this one is held by another.
        held.Open();
        return done.Pass() ? 0 : 3;
    });
    ASSERT_TRUE(held.Pass());
    const pthread_t waiter = pthread_self();
    std::atomic<bool> waiting{true};
    // Signals the waiting thread every 5 ms, about 24 times in a wait of 120 ms. A wait that
    // returned on interruption would end too early, and one that began its full time again each
    // time would not end.
    std::thread signaller([&] {
        while (waiting) {
            pthread_kill(waiter, SIGUSR1);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    struct Case {
        const char* what;
        std::function<WaitResult()> wait;
    };
    for (const Case& c :
         {Case{"mutex", [&] { return mutex.Wait(120); }}, Case{"semaphore", [&] { return semaphore.Wait(120); }}}) {
        SCOPED_TRACE(c.what);
        const auto start = Steady::now();
        EXPECT_EQ(c.wait(), WaitResult::TimedOut);
        EXPECT_GE(ElapsedMs(start), 120);
    }
    EXPECT_EQ(mutex.Wait(0), WaitResult::TimedOut);
    // The signaller must have stopped before the old handler is put back: the default action of
    // SIGUSR1 ends the process.
    waiting = false;
    signaller.join();
    sigaction(SIGUSR1, &before, nullptr);
    done.Open();
    EXPECT_EQ(Join(child), 0);
}

TEST_F(NamedTest, PortSemaphoreOfAKilledTakerIsGivenBackAsAbandoned) {
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create("SemaphoreForUsbLink", 1, 1));
    Gate taken;
    const pid_t child = Fork([&] {
        NamedSemaphore own;
        if (!own.Open("SemaphoreForUsbLink") || own.Wait(kInfinite) != WaitResult::Acquired) return 1;
        taken.Open();
        pause();
        return 0;
    });
    ASSERT_TRUE(taken.Pass());
    EXPECT_EQ(semaphore.Wait(0), WaitResult::TimedOut);
    // Killed while this process already waits for it.
    std::thread killer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(child, SIGKILL);
    });
    const auto start = Steady::now();
    EXPECT_EQ(semaphore.Wait(5000), WaitResult::Abandoned);
    // Well below the limit of 5000, so the wait ended because of the death and not at its timeout.
    EXPECT_LT(ElapsedMs(start), 2000);
    killer.join();
    // Reaped only now, so the wait above had to notice the death of a process that was still
    // listed as a zombie.
    EXPECT_EQ(Join(child), 128 + SIGKILL);

    EXPECT_EQ(semaphore.Wait(0), WaitResult::TimedOut);  // it is ours now
    LONG previous = -1;
    EXPECT_TRUE(semaphore.Release(1, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(semaphore.Release(1));  // at its maximum
    EXPECT_EQ(semaphore.Wait(0), WaitResult::Acquired);
    EXPECT_EQ(semaphore.Wait(0), WaitResult::TimedOut);  // the refused release added nothing
    EXPECT_TRUE(semaphore.Release());
}

// The taker is recorded so that its death can give the count back. A release by another process
// must settle that record; otherwise killing the child here would hand out a second unit while
// this process still holds the only one.
TEST_F(NamedTest, ASemaphoreReleasedByAnotherProcessIsNotAbandonedLater) {
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create("LogSemaphoreUsbLink", 1, 1));
    Gate taken;
    const pid_t child = Fork([&] {
        NamedSemaphore own;
        if (!own.Open("LogSemaphoreUsbLink") || own.Wait(kInfinite) != WaitResult::Acquired) return 1;
        taken.Open();
        pause();
        return 0;
    });
    ASSERT_TRUE(taken.Pass());
    EXPECT_TRUE(semaphore.Release());  // the platform lets any process release it
    EXPECT_EQ(semaphore.Wait(0), WaitResult::Acquired);
    Kill(child);
    EXPECT_EQ(semaphore.Wait(300), WaitResult::TimedOut);  // taken by this process, not abandoned
    EXPECT_TRUE(semaphore.Release());
}

TEST_F(NamedTest, ASleepingWaiterInAnotherProcessIsWokenByARelease) {
    struct Case {
        LONG maximum;
    };
    // Run with a maximum of 1 and of 3, so that both a single-unit and a counting semaphore are
    // covered.
    for (const Case& c : {Case{1}, Case{3}}) {
        SCOPED_TRACE(c.maximum);
        const std::string name = "SemaphorePID7UID" + std::to_string(c.maximum) + "ForUsbLink";
        NamedSemaphore semaphore;
        // Starts at zero, so the child has to sleep until the release.
        ASSERT_TRUE(semaphore.Create(name, 0, c.maximum));
        Gate opened;
        const pid_t child = Fork([&] {
            NamedSemaphore own;
            if (!own.Open(name)) return 1;
            opened.Open();
            const auto start = Steady::now();
            if (own.Wait(10000) != WaitResult::Acquired) return 2;
            // Half of its limit of 10000 ms: the child must be woken by the release and not find
            // the unit when its time is up.
            return ElapsedMs(start) < 5000 ? 0 : 3;
        });
        ASSERT_TRUE(opened.Pass());
        // Gives the child time to fall asleep in Wait. If it is slower the test still holds,
        // because the released unit waits for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        LONG previous = -1;
        EXPECT_TRUE(semaphore.Release(1, &previous));
        EXPECT_EQ(previous, 0);
        EXPECT_EQ(Join(child), 0);
    }
}

TEST_F(NamedTest, SemaphoreCountsStayWithinTheMaximum) {
    NamedSemaphore semaphore;
    ASSERT_TRUE(semaphore.Create("counted", 2, 3));
    EXPECT_EQ(semaphore.Wait(0), WaitResult::Acquired);
    EXPECT_EQ(semaphore.Wait(0), WaitResult::Acquired);
    EXPECT_EQ(semaphore.Wait(0), WaitResult::TimedOut);
    LONG previous = -1;
    // A release that would pass the maximum, 0 + 4 over 3, changes nothing, and the previous count
    // is not written either.
    EXPECT_FALSE(semaphore.Release(4, &previous));
    EXPECT_EQ(previous, -1);
    // 0 + 3 reaches the maximum exactly and is allowed; after that even one more is refused, and
    // so is a release of zero.
    EXPECT_TRUE(semaphore.Release(3, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(semaphore.Release(1));
    EXPECT_FALSE(semaphore.Release(0));

    NamedSemaphore refused;
    // The starting count may not exceed the maximum, and the maximum must be at least 1.
    EXPECT_FALSE(refused.Create("bad counts", 2, 1));
    EXPECT_FALSE(refused.Create("bad counts", 0, 0));
    EXPECT_FALSE(refused.Open("no such semaphore"));
    // A handle that was not opened gives Failed at once, so callers can tell it from a busy
    // semaphore.
    EXPECT_EQ(refused.Wait(0), WaitResult::Failed);
}

TEST_F(NamedTest, MappingIsSharedBothWaysAndKeepsItsSize) {
    NamedFileMapping mapping;
    bool newlyCreated = false;
    ASSERT_TRUE(mapping.Create("_QSM_MAPPEDFILE_", 8, &newlyCreated));
    EXPECT_TRUE(newlyCreated);
    // The size asked for, not one rounded up to whole memory pages.
    ASSERT_EQ(mapping.Size(), 8u);
    auto* bytes = static_cast<volatile unsigned char*>(mapping.View());
    // The OR of the first and last byte is zero only if both are, as a new mapping must be.
    EXPECT_EQ(bytes[0] | bytes[7], 0);
    bytes[0] = 0x5A;
    Gate written;
    Gate answered;
    const pid_t child = Fork([&] {
        NamedFileMapping own;
        bool ownNew = true;
        if (!own.Create("_QSM_MAPPEDFILE_", 8, &ownNew) || ownNew) return 1;
        auto* view = static_cast<volatile unsigned char*>(own.View());
        if (view[0] != 0x5A) return 2;
        view[7] = 0xA5;
        written.Open();
        // The child keeps its mapping open until the size checks in the parent are done.
        return answered.Pass() ? 0 : 3;
    });
    ASSERT_TRUE(written.Pass());
    EXPECT_EQ(bytes[7], 0xA5);

    // A larger object of the name cannot be made; a smaller or an open one is the whole object.
    NamedFileMapping larger;
    EXPECT_FALSE(larger.Create("_QSM_MAPPEDFILE_", 16));
    EXPECT_EQ(larger.View(), nullptr);
    EXPECT_FALSE(larger.IsOpen());
    NamedFileMapping opened;
    ASSERT_TRUE(opened.Open("_QSM_MAPPEDFILE_"));
    EXPECT_EQ(opened.Size(), 8u);
    EXPECT_EQ(static_cast<unsigned char*>(opened.View())[7], 0xA5);
    answered.Open();
    EXPECT_EQ(Join(child), 0);
}

TEST_F(NamedTest, ObjectsOfHoldersThatAllEndedAreGone) {
    // A mapping whose holders ended (one killed) is new and zero-filled when created again.
    {
        NamedFileMapping mapping;
        ASSERT_TRUE(mapping.Create("SharedMomoryForSerialLink", 129024));
        // Index 129023 is the last of 129024 bytes, so the mark tests the full length.
        static_cast<unsigned char*>(mapping.View())[129023] = 7;
        Gate opened;
        const pid_t child = Fork([&] {
            NamedFileMapping own;
            if (!own.Open("SharedMomoryForSerialLink")) return 1;
            opened.Open();
            pause();
            return 0;
        });
        ASSERT_TRUE(opened.Pass());
        // The parent closes while the child still has the mapping, and the child is then killed
        // without closing. Nobody tidied up, so the next Create has to recognise the leftovers as
        // dead and start from zero.
        mapping.Close();
        EXPECT_EQ(mapping.View(), nullptr);
        Kill(child);
        bool newlyCreated = false;
        ASSERT_TRUE(mapping.Create("SharedMomoryForSerialLink", 129024, &newlyCreated));
        EXPECT_TRUE(newlyCreated);
        EXPECT_EQ(static_cast<unsigned char*>(mapping.View())[129023], 0);
    }
    // A marker mutex whose only holder was killed no longer exists.
    Gate created;
    const pid_t child = Fork([&] {
        NamedMutex marker;
        if (!marker.Create("TSINV_BUFFERING_USB_1", true)) return 1;
        created.Open();
        pause();
        return 0;
    });
    ASSERT_TRUE(created.Pass());
    // Exists sees the mutex without opening it, so this process does not become a holder and the
    // child remains the only one.
    EXPECT_TRUE(NamedMutex::Exists("TSINV_BUFFERING_USB_1"));
    Kill(child);
    EXPECT_FALSE(NamedMutex::Exists("TSINV_BUFFERING_USB_1"));
    NamedMutex marker;
    EXPECT_FALSE(marker.Open("TSINV_BUFFERING_USB_1"));
    bool existed = true;
    ASSERT_TRUE(marker.Create("TSINV_BUFFERING_USB_1", false, &existed));
    EXPECT_FALSE(existed);
    EXPECT_EQ(marker.Wait(0), WaitResult::Acquired);  // a new mutex, not an abandoned one
    EXPECT_TRUE(marker.Release());
}

TEST_F(NamedTest, EveryNameIsItsOwnObjectInEveryProcess) {
    // Names that a careless encoding into file names would merge: a slash against its escaped
    // form, a space against "%20", two names that differ in their last byte, and names of 300 and
    // 301 characters that differ only past the length of a file name.
    const std::vector<std::string> names = {
        "__PlexaTessel__MappedFile__SharedMemory",
        "tlMonitoringIOSharedeviceBuf007",
        "with space",
        "with%20space",
        "with%space",
        "a/b",
        "a%2Fb",
        "..",
        "caf\xc3\xa9",
        "caf\xc3\xa8",
        std::string(300, 'x'),
        std::string(300, 'x') + "y",
        std::string(100, '/'),
        std::string(100, '/') + "/",
    };
    std::vector<NamedFileMapping> mappings(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool newlyCreated = false;
        // A clash shows up in two ways: the second of the pair is not newly created, or the child
        // later reads another index than its own.
        ASSERT_TRUE(mappings[i].Create(names[i], 4, &newlyCreated)) << i << ": " << LastNamedError();
        EXPECT_TRUE(newlyCreated) << i;
        *static_cast<std::uint32_t*>(mappings[i].View()) = static_cast<std::uint32_t>(i + 1);
    }
    // The kinds of one name are distinct objects.
    NamedMutex mutex;
    // The same name is used for a mapping, a mutex and a semaphore, and each of them has to be
    // new.
    NamedSemaphore semaphore;
    bool existed = true;
    EXPECT_TRUE(mutex.Create(names[0], false, &existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(semaphore.Create(names[0], 1, 1, &existed));
    EXPECT_FALSE(existed);
    // 255 bytes is the usual limit for one file name, so the long names must be shortened and
    // still remain distinct.
    for (const auto& entry : std::filesystem::directory_iterator(namedDir))
        EXPECT_LE(entry.path().filename().string().size(), 255u);

    // The child works out each file name again for itself, so the encoding must give the same
    // result in every process.
    const pid_t child = Fork([&] {
        for (std::size_t i = 0; i < names.size(); ++i) {
            NamedFileMapping own;
            if (!own.Open(names[i])) return 1;
            if (*static_cast<std::uint32_t*>(own.View()) != i + 1) return 2;
        }
        return 0;
    });
    EXPECT_EQ(Join(child), 0);
}

TEST_F(NamedTest, TheFolderIsTheUsersOwn) {
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Create("TsTrace_Log_TesselInv", false));
    struct stat st {};
    ASSERT_EQ(stat(namedDir.c_str(), &st), 0);
    // Access for the owner alone: 0700 on the folder and 0600 on each file, so no other user can
    // open the objects.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    for (const auto& entry : std::filesystem::directory_iterator(namedDir)) {
        ASSERT_EQ(stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << entry.path();
    }

    // Without $TWR_NAMED_DIR the folder is "twr-named" in the runtime folder, made private.
    const std::filesystem::path runtime = tempDir / "runtime";
    std::filesystem::create_directory(runtime);
    // Set explicitly, because the mode of a newly made folder depends on the process's umask.
    chmod(runtime.c_str(), 0700);
    unsetenv("TWR_NAMED_DIR");
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // Asking for the folder also creates it, as the stat after it needs.
    EXPECT_EQ(NamedFolder(), (runtime / "twr-named").string());
    ASSERT_EQ(stat((runtime / "twr-named").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder open to others is refused, and so is every object in it.
    const std::filesystem::path open = tempDir / "open";
    std::filesystem::create_directory(open);
    chmod(open.c_str(), 0755);
    setenv("TWR_NAMED_DIR", open.c_str(), 1);
    NamedMutex refused;
    EXPECT_FALSE(refused.Create("TsTrace_Log_TesselInv", false));
    EXPECT_NE(LastNamedError().find("open to other users"), std::string::npos) << LastNamedError();
    // A data section goes through the same check of the folder, but reports the refusal as a null
    // pointer.
    EXPECT_EQ(SharedDataSection::Attach("TesselInv", 1), nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    // The folder is put back for TearDown, which resets the objects and then lists namedDir.
    setenv("TWR_NAMED_DIR", namedDir.c_str(), 1);
}

TEST_F(NamedTest, ProcessesWithTheirOwnFoldersDoNotShareObjects) {
    const std::filesystem::path other = tempDir / "other named objects";
    const pid_t child = Fork([&] {
        // Changes the child's own copy of the environment, so the parent goes on using namedDir.
        // The folder does not exist yet and is made on first use.
        setenv("TWR_NAMED_DIR", other.c_str(), 1);
        NamedFileMapping own;
        bool newlyCreated = false;
        if (!own.Create("__QSM_CPUSTATUS__", 148, &newlyCreated) || !newlyCreated) return 1;
        return 0;
    });
    NamedFileMapping mapping;
    bool newlyCreated = false;
    ASSERT_TRUE(mapping.Create("__QSM_CPUSTATUS__", 148, &newlyCreated));
    EXPECT_TRUE(newlyCreated);
    EXPECT_EQ(Join(child), 0);
}

TEST_F(NamedTest, DataSectionIsOneObjectWhileALibraryIsLoaded) {
    // The processes that load the library end with exit(), which unloads it (its destructor
    // function detaches); this process never loads it.
    using WordOf = std::uint32_t* (*)();
    auto load = []() -> std::uint32_t* {
        void* library = dlopen(TWR_SECTION_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        auto word = library ? reinterpret_cast<WordOf>(dlsym(library, "TestSectionWord")) : nullptr;
        return word ? word() : nullptr;
    };
    Gate firstReady;
    Gate secondDone;
    // The first process writes 41, the second reads it and writes 42, and the first sees the 42
    // before it leaves. Once both have unloaded the library the section is gone, so a third
    // process starts from 0.
    const pid_t first = Fork([&] {
        std::uint32_t* w = load();
        if (!w || load() != w) return 1;  // loaded twice, attached once
        if (*w != 0) return 2;
        *w = 41;
        firstReady.Open();
        if (!secondDone.Pass() || *w != 42) return 3;
        // Returning 0 would go through _exit in Fork, which runs no destructor functions, and the
        // section would not be detached.
        std::exit(0);
    });
    const pid_t second = Fork([&] {
        if (!firstReady.Pass()) return 4;
        std::uint32_t* w = load();
        if (!w || *w != 41) return 5;
        *w = 42;
        std::exit(0);
    });
    EXPECT_EQ(Join(second), 0);
    secondDone.Open();
    EXPECT_EQ(Join(first), 0);
    const pid_t third = Fork([&] {
        std::uint32_t* w = load();
        if (!w || *w != 0) return 6;
        std::exit(0);
    });
    EXPECT_EQ(Join(third), 0);

    // Attaching one name twice in one process gives the same memory, kept to the last detach.
    auto* direct = static_cast<std::uint32_t*>(SharedDataSection::Attach("SerialLink", 63 * 4));
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(SharedDataSection::Attach("SerialLink", 4), direct);
    // A refused attach does not count: two attaches succeeded, and two detaches balance them.
    EXPECT_EQ(SharedDataSection::Attach("SerialLink", 64 * 4), nullptr);  // larger than the section
    SharedDataSection::Detach("SerialLink");
    // Written after the first detach, so the memory must still be mapped while one attach remains.
    direct[62] = 1;
    SharedDataSection::Detach("SerialLink");
}

TEST_F(NamedTest, StateResetClosesEveryHandleAndLeavesSectionsPrivate) {
    NamedMutex mutex;
    ASSERT_TRUE(mutex.Create("SharedMemory", false));
    auto* section = static_cast<unsigned char*>(SharedDataSection::Attach("UsbLinkCore", 4));
    ASSERT_NE(section, nullptr);
    section[3] = 9;
    // Closes the objects behind the handles, although the mutex variable itself lives on and then
    // behaves like one that was not opened.
    ResetNamedObjects();
    EXPECT_FALSE(mutex.IsOpen());
    EXPECT_EQ(mutex.Wait(0), WaitResult::Failed);
    EXPECT_FALSE(NamedMutex::Exists("SharedMemory"));
    EXPECT_TRUE(std::filesystem::is_empty(namedDir));
    EXPECT_EQ(section[3], 0);  // still where the library points, zero again
    section[3] = 1;
    // A detach after the reset must still be accepted, as a library unloaded later will call it.
    SharedDataSection::Detach("UsbLinkCore");
}

TEST_F(NamedTest, SteppedClockAdvancesWithoutSleeping) {
    UseSteppedClock();
    EXPECT_TRUE(SteppedClockInUse());
    const std::int64_t start = Clock::Now();
    const auto real = Steady::now();
    // 50 sleeps of 200 ms move the stepped clock by exactly 10000, while less than one real second
    // passes.
    for (int i = 0; i < 50; ++i) Clock::SleepFor(200);
    EXPECT_EQ(Clock::Now() - start, 10000);
    EXPECT_LT(ElapsedMs(real), 1000);
    // The reset also brings back the real clock, so a test that steps the clock does not affect
    // the next one.
    ResetNamedObjects();
    EXPECT_FALSE(SteppedClockInUse());
    const std::int64_t before = Clock::Now();
    Clock::SleepFor(20);
    EXPECT_GE(Clock::Now() - before, 20);
}

}  // namespace
}  // namespace twr::named
