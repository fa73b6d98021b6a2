#include "platform/process/process.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/named/named.h"
#include "support/twr_fixture.h"

namespace twr::process {
namespace {

using Steady = std::chrono::steady_clock;
using winmsg::FindWindow;
using winmsg::HWND;

// Real milliseconds since a time of the real clock.
std::int64_t ElapsedMs(Steady::time_point since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - since).count();
}
// Milliseconds since a time of the clock every wait measures on (whole milliseconds, as the
// bounds are), for the tests on the real clock.
std::int64_t ElapsedMs(std::int64_t since) { return named::Clock::Now() - since; }

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The window of that title once a helper has created it (on the real clock, up to 5 s), or 0.
HWND AppearedWindow(const std::string& title) {
    HWND window = 0;
    for (int i = 0; i < 500 && (window = FindWindow(title)) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return window;
}

// Whether the process still exists, as a zombie too (not yet reaped).
bool ProcessExists(pid_t pid) { return kill(pid, 0) == 0; }

class ProcessTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        winmsg::ResetWindowMessages();
    }
    void TearDown() override {
        ResetProcessLayer();
        winmsg::ResetWindowMessages();
        named::UseRealClock();
        TwrFixture::TearDown();
    }

    ProcessHandle Helper(const std::vector<std::string>& args) {
        std::string error;
        ProcessHandle handle = Spawn(Program(), args, {}, &error);
        EXPECT_TRUE(handle.Valid()) << error;
        return handle;
    }
    static std::string Program() { return (test::BuildDir() / "bin" / "twr_testhelper").string(); }
};

TEST_F(ProcessTest, ArgumentsReachTheProgramAsGivenAndNoShellRunsThem) {
    const std::filesystem::path record = tempDir / "arguments";
    std::ofstream(tempDir / "y") << "kept";
    const std::vector<std::string> given = {"a b", "$(touch x)", "\"q\"", "; rm -f y", "two\nlines\\"};
    std::vector<std::string> args = {"--record", record.string(), "--exit", "0"};
    args.insert(args.end(), given.begin(), given.end());
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(tempDir);
    ProcessHandle handle = Helper(args);
    std::filesystem::current_path(before);
    int status = -1;
    ASSERT_TRUE(handle.WaitForExit(5000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(handle.IsRunning());
    std::string expected = Program() + "\n";
    for (const std::string& a : {std::string("--record"), record.string(), std::string("--exit"), std::string("0")})
        expected += a + "\n";
    expected += "a b\n$(touch x)\n\"q\"\n; rm -f y\ntwo\\nlines\\\\\n";
    EXPECT_EQ(ReadText(record), expected);
    EXPECT_FALSE(std::filesystem::exists(tempDir / "x"));
    EXPECT_TRUE(std::filesystem::exists(tempDir / "y"));
}

TEST_F(ProcessTest, AProgramThatCannotStartIsAFailureWithItsReason) {
    const std::filesystem::path plain = tempDir / "not a program";
    std::ofstream(plain) << "text";
    chmod(plain.c_str(), 0644);
    struct Case {
        std::string path;
        const char* reason;
    };
    for (const Case& c :
         {Case{(tempDir / "missing").string(), "No such file"}, Case{plain.string(), "Permission denied"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        ProcessHandle handle = Spawn(c.path, {"--exit", "0"}, {}, &error);
        EXPECT_FALSE(handle.Valid());
        EXPECT_EQ(handle.Pid(), 0);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
}

TEST_F(ProcessTest, ReadyWaitSeesTheMessageLoopRunOrTheProgramEnd) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        DWORD bound;
        bool ready;
        std::int64_t atLeastMs, belowMs;
    };
    const std::vector<Case> cases = {
        {"ready after 300 ms", {"--title", "late", "--ready-after", "300"}, 10000, true, 300, 5000},
        {"hangs", {"--title", "hung", "--hang"}, 400, false, 400, 5000},
        {"ends", {"--exit", "3"}, 10000, false, 0, 5000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessHandle handle = Helper(c.args);
        const auto start = named::Clock::Now();
        EXPECT_EQ(WaitForInputIdle(handle, c.bound), c.ready);
        const std::int64_t elapsed = ElapsedMs(start);
        EXPECT_GE(elapsed, c.atLeastMs);
        EXPECT_LT(elapsed, c.belowMs);
        if (c.args[0] == "--exit") {
            int status = -1;
            EXPECT_TRUE(handle.WaitForExit(1000, &status));
            EXPECT_EQ(status, 3);
        }
        EXPECT_TRUE(handle.Terminate(1000));
        EXPECT_FALSE(handle.IsRunning());
    }
}

TEST_F(ProcessTest, OnTheSteppedClockAHungHelpersBoundPassesAtOnce) {
    ProcessHandle handle = Helper({"--title", "stuck helper", "--hang"});
    ASSERT_NE(AppearedWindow("stuck helper"), 0u);  // the ready wait asks it and gets no answer
    named::UseSteppedClock();
    const std::int64_t seamStart = named::Clock::Now();
    const auto start = Steady::now();
    EXPECT_FALSE(WaitForInputIdle(handle, 10000));
    EXPECT_GE(named::Clock::Now() - seamStart, 10000);
    EXPECT_LT(ElapsedMs(start), 5000);
    // The window of the hung helper stays: the wait for it to go ends at its bound, at once too.
    const std::int64_t goneStart = named::Clock::Now();
    const auto goneReal = Steady::now();
    EXPECT_FALSE(WaitWindowGone("stuck helper", 10000));
    EXPECT_GE(named::Clock::Now() - goneStart, 10000);
    EXPECT_LT(ElapsedMs(goneReal), 5000);
    EXPECT_TRUE(handle.Terminate(1000));
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_EQ(FindWindow("stuck helper"), 0u);
}

TEST_F(ProcessTest, AHelperIsFoundByEachOfItsTitlesAndClosedByRequest) {
    const std::string english = "MEMHUB(Share Memory Server)";
    const std::string japanese =
        "MEMHUB(\xe5\x85\xb1\xe6\x9c\x89\xe3\x83\xa1\xe3\x83\xa2\xe3\x83\xaa\xe3\x82\xb5\xe3\x83\xbc\xe3\x83\x90)";
    ProcessHandle handle = Helper({"--title", english, "--title", japanese});
    ASSERT_TRUE(WaitForInputIdle(handle, 10000));
    const HWND first = FindWindow(english);
    const HWND second = FindWindow(japanese);
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    EXPECT_EQ(winmsg::GetWindowProcessId(first), handle.Pid());
    EXPECT_EQ(winmsg::GetWindowProcessId(second), handle.Pid());

    EXPECT_TRUE(winmsg::PostMessage(second, winmsg::WM_CLOSE, 0, 0));
    EXPECT_TRUE(WaitWindowGone(english, 5000));
    int status = -1;
    EXPECT_TRUE(handle.WaitForExit(5000, &status));
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FindWindow(japanese), 0u);
}

TEST_F(ProcessTest, ABoundedSendToAHungHelperGivesUpAndServesMeanwhile) {
    ProcessHandle hung = Helper({"--title", "hung", "--hang"});
    const HWND window = AppearedWindow("hung");
    ASSERT_NE(window, 0u);
    int served = 0;
    const HWND own = winmsg::CreateWindow(
        "sender", [&](HWND, UINT, winmsg::WPARAM, winmsg::LPARAM) -> winmsg::LRESULT { return ++served + 40; });
    ASSERT_NE(own, 0u);
    // Another process sends to this one's window while it waits for the hung helper.
    std::fflush(nullptr);
    const pid_t peer = fork();
    if (peer == 0) {
        winmsg::ResetWindowMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        winmsg::LRESULT result = 0;
        _exit(winmsg::SendMessageResult(own, winmsg::WM_USER, 0, 0, &result) && result == 41 ? 0 : 1);
    }
    // Each bounded send gives up at its bound; the peer's send is served while one of them waits
    // (on a loaded machine the peer may need longer than one bound to start sending).
    winmsg::LRESULT result = 5;
    for (int attempt = 0; attempt < 100 && served == 0; ++attempt) {
        const auto start = named::Clock::Now();
        result = 5;
        EXPECT_FALSE(winmsg::SendMessageTimeout(window, winmsg::WM_NULL, 0, 0, 100, &result));
        const std::int64_t elapsed = ElapsedMs(start);
        EXPECT_GE(elapsed, 100);
        EXPECT_LT(elapsed, 3000);
        EXPECT_EQ(result, 0);
    }
    EXPECT_EQ(served, 1);
    // A peer never served would wait for ever.
    if (served == 0) kill(peer, SIGKILL);
    int status = 0;
    waitpid(peer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(hung.IsRunning());

    // Close requests to it never hold the sender: they queue until its queue is full, then fail at
    // once; a bounded send still gives up at its bound.
    int posted = 0;
    while (posted < 10000 && winmsg::PostMessage(window, winmsg::WM_CLOSE, 0, 0)) ++posted;
    EXPECT_GT(posted, 0);
    EXPECT_LT(posted, 10000);
    const auto full = named::Clock::Now();
    EXPECT_FALSE(winmsg::SendMessageTimeout(window, winmsg::WM_NULL, 0, 0, 100, &result));
    EXPECT_GE(ElapsedMs(full), 100);
    EXPECT_LT(ElapsedMs(full), 3000);
    EXPECT_TRUE(hung.IsRunning());
}

TEST_F(ProcessTest, ATitleIsGoneOnlyWhenNoHelperShowsItAnyLonger) {
    ProcessHandle ignoring = Helper({"--title", "stubborn", "--ignore-close"});
    ASSERT_TRUE(WaitForInputIdle(ignoring, 10000));
    EXPECT_TRUE(winmsg::PostMessage(FindWindow("stubborn"), winmsg::WM_CLOSE, 0, 0));
    auto start = named::Clock::Now();
    EXPECT_FALSE(WaitWindowGone("stubborn", 200));
    EXPECT_GE(ElapsedMs(start), 200);
    EXPECT_TRUE(ignoring.IsRunning());

    // A killed helper's entry is removed; a new helper may take the title.
    kill(ignoring.Pid(), SIGKILL);
    int status = -1;
    ASSERT_TRUE(ignoring.WaitForExit(5000, &status));
    EXPECT_EQ(status, 128 + SIGKILL);
    EXPECT_EQ(FindWindow("stubborn"), 0u);

    // Two helpers of one title: gone once both are.
    ProcessHandle first = Helper({"--title", "stubborn"});
    ASSERT_TRUE(WaitForInputIdle(first, 10000));
    ProcessHandle second = Helper({"--title", "stubborn"});
    ASSERT_TRUE(WaitForInputIdle(second, 10000));
    EXPECT_EQ(winmsg::GetWindowProcessId(FindWindow("stubborn")), first.Pid());
    EXPECT_TRUE(winmsg::PostMessage(FindWindow("stubborn"), winmsg::WM_CLOSE, 0, 0));
    EXPECT_TRUE(first.WaitForExit(5000));
    EXPECT_FALSE(WaitWindowGone("stubborn", 200));
    EXPECT_EQ(winmsg::GetWindowProcessId(FindWindow("stubborn")), second.Pid());
    EXPECT_TRUE(winmsg::PostMessage(FindWindow("stubborn"), winmsg::WM_CLOSE, 0, 0));
    EXPECT_TRUE(WaitWindowGone("stubborn", 5000));
}

TEST_F(ProcessTest, HandlesReleasedOrResetLeaveNoProcessBehind) {
    // Released: the helper outlives the handle and is reaped when it ends.
    ProcessHandle released = Helper({"--title", "released"});
    ASSERT_TRUE(WaitForInputIdle(released, 10000));
    const pid_t releasedPid = released.Pid();
    released.Release();
    EXPECT_FALSE(released.Valid());
    EXPECT_TRUE(ProcessExists(releasedPid));
    EXPECT_TRUE(winmsg::PostMessage(FindWindow("released"), winmsg::WM_CLOSE, 0, 0));
    for (int i = 0; i < 500 && ProcessExists(releasedPid); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(ProcessExists(releasedPid)) << "left as a zombie";

    // Held at the state reset: ended and reaped.
    ProcessHandle held = Helper({"--title", "held", "--ignore-close"});
    ASSERT_TRUE(WaitForInputIdle(held, 10000));
    const pid_t heldPid = held.Pid();
    ResetProcessLayer();
    EXPECT_FALSE(ProcessExists(heldPid));
    EXPECT_FALSE(held.IsRunning());

    // Released while hung: the reset ends and reaps it too, so no test leaves a helper running.
    pid_t hungPid = 0;
    {
        ProcessHandle hung = Helper({"--title", "hung and released", "--hang"});
        hungPid = hung.Pid();
    }
    EXPECT_TRUE(ProcessExists(hungPid));
    ResetProcessLayer();
    EXPECT_FALSE(ProcessExists(hungPid));
}

// The files of the user's window directory: endpoints "p<pid>.sock" and window entries.
std::vector<std::string> DirectoryFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(winmsg::DirectoryFolder()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string EndpointName(pid_t pid) { return "p" + std::to_string(pid) + ".sock"; }

bool Listed(const std::string& name) {
    const std::vector<std::string> files = DirectoryFiles();
    return std::find(files.begin(), files.end(), name) != files.end();
}

TEST_F(ProcessTest, AHelperThatEndsNormallyOrByItsCloseRequestLeavesNothingInTheDirectory) {
    for (const bool closeRequest : {true, false}) {
        ProcessHandle helper =
            closeRequest ? Helper({"--title", "closed"}) : Helper({"--title", "ended", "--end-after", "300"});
        ASSERT_TRUE(WaitForInputIdle(helper, 10000));
        EXPECT_TRUE(Listed(EndpointName(helper.Pid()))) << closeRequest;
        if (closeRequest) {
            EXPECT_TRUE(winmsg::PostMessage(FindWindow("closed"), winmsg::WM_CLOSE, 0, 0));
        }
        int status = -1;
        ASSERT_TRUE(helper.WaitForExit(10000, &status)) << closeRequest;
        EXPECT_EQ(status, 0);
        // Nothing is left, not even for a later registration to clear.
        EXPECT_EQ(DirectoryFiles(), std::vector<std::string>{}) << closeRequest;
    }
}

TEST_F(ProcessTest, ARegistrationRemovesTheEndpointsOfEndedProcessesAndNoOtherFile) {
    ProcessHandle live = Helper({"--title", "live"});
    ASSERT_TRUE(WaitForInputIdle(live, 10000));
    const std::string alive = EndpointName(live.Pid());
    // Ended by a signal: no chance to remove its endpoint.
    ProcessHandle killed = Helper({"--title", "killed"});
    ASSERT_TRUE(WaitForInputIdle(killed, 10000));
    const std::string dead = EndpointName(killed.Pid());
    ASSERT_TRUE(killed.Terminate(5000));
    EXPECT_TRUE(Listed(dead));
    // This process's first window is its registration.
    ASSERT_NE(winmsg::CreateWindow("registering", {}), 0u);
    EXPECT_FALSE(Listed(dead));
    EXPECT_TRUE(Listed(alive));
    EXPECT_TRUE(Listed(EndpointName(getpid())));
    // The live helper still answers through its endpoint.
    winmsg::LRESULT result = -1;
    EXPECT_TRUE(winmsg::SendMessageTimeout(FindWindow("live"), winmsg::WM_NULL, 0, 0, 5000, &result));
    EXPECT_EQ(FindWindow("killed"), 0u);
}

TEST_F(ProcessTest, AHelperWorksInTheTestsFoldersAndHoldsItsMutex) {
    const std::filesystem::path record = tempDir / "environment";
    ProcessHandle recorder = Helper({"--record-env", record.string(), "--exit", "0"});
    ASSERT_TRUE(recorder.WaitForExit(5000));
    EXPECT_EQ(ReadText(record), "TWR_REGISTRY=" + registryFile.string() +
                                    "\nTWR_WINMSG_DIR=" + std::string(std::getenv("TWR_WINMSG_DIR")) +
                                    "\nTWR_NAMED_DIR=" + namedDir.string() + "\n");

    ProcessHandle logger = Helper({"--title", "logger", "--mutex", "tlMonitoringLogger_Packeage"});
    ASSERT_TRUE(WaitForInputIdle(logger, 10000));
    EXPECT_TRUE(named::NamedMutex::Exists("tlMonitoringLogger_Packeage"));
    EXPECT_TRUE(winmsg::PostMessage(FindWindow("logger"), winmsg::WM_CLOSE, 0, 0));
    EXPECT_TRUE(logger.WaitForExit(5000));
    EXPECT_FALSE(named::NamedMutex::Exists("tlMonitoringLogger_Packeage"));
}

TEST_F(ProcessTest, HelperLoopRunsItsWorkUntilTheWorkEndsIt) {
    HelperWindows helper;
    ASSERT_TRUE(helper.Create({"worker"}));
    EXPECT_NE(FindWindow("worker"), 0u);
    int calls = 0;
    helper.SetWork([&] { return ++calls < 3; }, 10);
    const auto start = named::Clock::Now();
    helper.Run();
    EXPECT_EQ(calls, 3);
    EXPECT_GE(ElapsedMs(start), 25);
    EXPECT_EQ(FindWindow("worker"), 0u);  // the presence ends with the loop
}

TEST_F(ProcessTest, HelperLoopRunsItsFinishWhileItsWindowsAreStillThere) {
    HelperWindows helper;
    ASSERT_TRUE(helper.Create({"finisher"}));
    bool listedAtFinish = false;
    helper.SetFinish([&] { listedAtFinish = FindWindow("finisher") != 0; });
    helper.SetWork([] { return false; }, 1);
    helper.Run();
    EXPECT_TRUE(listedAtFinish);
    EXPECT_EQ(FindWindow("finisher"), 0u);
}

}  // namespace
}  // namespace twr::process
