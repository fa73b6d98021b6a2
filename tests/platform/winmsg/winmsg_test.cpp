#include "platform/winmsg/winmsg.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/twr_fixture.h"

namespace twr::winmsg {
namespace {

class WinMsgTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetWindowMessages();
    }
    void TearDown() override {
        ResetWindowMessages();
        for (pid_t child : children) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        TwrFixture::TearDown();
    }

    // Starts a peer process with one window titled `title` that serves until it is closed.
    // WM_COPYDATA answers dwData + the sum of the bytes; WM_USER + n sends WM_USER to the window
    // wParam names and answers its result + n.
    HWND StartPeer(const std::string& title) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            ResetWindowMessages();
            bool closed = false;
            const HWND window = CreateWindow(title, [&](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
                if (message == WM_COPYDATA) {
                    const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
                    LRESULT sum = static_cast<LRESULT>(record->dwData);
                    const auto* bytes = static_cast<const unsigned char*>(record->lpData);
                    for (DWORD i = 0; i < record->cbData; ++i) sum += bytes[i];
                    return sum;
                }
                if (message >= WM_USER) {
                    return SendMessage(wParam, WM_USER, 0, 0) + static_cast<LRESULT>(message - WM_USER);
                }
                if (message == WM_CLOSE) closed = true;
                return DefWindowProc(w, message, wParam, lParam);
            });
            (void)!write(ready[1], &window, sizeof window);
            while (!closed) WaitAndServe(100);
            _exit(0);
        }
        children.push_back(child);
        close(ready[1]);
        HWND window = 0;
        EXPECT_EQ(read(ready[0], &window, sizeof window), static_cast<ssize_t>(sizeof window));
        close(ready[0]);
        return window;
    }

    std::vector<pid_t> children;
};

TEST_F(WinMsgTest, CopyDataTravelsToAnotherProcessAndBack) {
    const HWND peer = StartPeer("LNCH - KT1P peer");
    ASSERT_NE(peer, 0u);
    EXPECT_EQ(FindWindow("LNCH - KT1P peer"), peer);
    EXPECT_EQ(GetWindowText(peer), "LNCH - KT1P peer");
    EXPECT_EQ(GetWindowProcessId(peer), children.back());

    const unsigned char bytes[] = {1, 2, 250};
    COPYDATASTRUCT record{500, sizeof bytes, bytes};
    LRESULT result = -1;
    ASSERT_TRUE(SendMessageResult(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record), &result));
    EXPECT_EQ(result, 500 + 1 + 2 + 250);
    COPYDATASTRUCT empty{7, 0, nullptr};
    EXPECT_EQ(SendMessage(peer, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&empty)), 7);
}

TEST_F(WinMsgTest, BothSidesServeWhileTheyWait) {
    // The peer answers our message by sending to our window first; we serve it while we wait.
    int served = 0;
    const HWND own = CreateWindow("own window", [&](HWND, UINT message, WPARAM, LPARAM) -> LRESULT {
        if (message == WM_USER) ++served;
        return 40;
    });
    ASSERT_NE(own, 0u);
    const HWND peer = StartPeer("peer");
    EXPECT_EQ(SendMessage(peer, WM_USER + 2, own, 0), 42);
    EXPECT_EQ(served, 1);
}

TEST_F(WinMsgTest, EndedPeerFailsTheSendAndLeavesTheDirectory) {
    const HWND peer = StartPeer("short lived");
    ASSERT_NE(peer, 0u);
    EXPECT_TRUE(PostMessage(peer, WM_CLOSE, 0, 0));
    waitpid(children.back(), nullptr, 0);
    children.pop_back();
    LRESULT result = 5;
    EXPECT_FALSE(SendMessageResult(peer, WM_USER, 0, 0, &result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(FindWindow("short lived"), 0u);
    EXPECT_TRUE(ListWindows().empty());
}

TEST_F(WinMsgTest, PeerKilledInTheMiddleOfACallIsAFailure) {
    const HWND peer = StartPeer("killed");
    kill(children.back(), SIGSTOP);
    const pid_t child = children.back();
    const pid_t killer = fork();
    if (killer == 0) {
        usleep(200 * 1000);
        kill(child, SIGKILL);
        _exit(0);
    }
    EXPECT_FALSE(SendMessageResult(peer, WM_USER, 0, 0, nullptr));
    waitpid(killer, nullptr, 0);
}

TEST_F(WinMsgTest, SubclassingSeesMessagesFirstAndPassesTheRestOn) {
    const HWND window = CreateWindow(
        "main", [](HWND, UINT message, WPARAM, LPARAM) -> LRESULT { return static_cast<LRESULT>(message) + 1000; });
    WindowProc previous;
    previous = SetWindowProc(window, [&](HWND w, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER) return 1;
        return CallWindowProc(previous, w, message, wParam, lParam);
    });
    ASSERT_TRUE(previous);
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 1);
    EXPECT_EQ(SendMessage(window, WM_CLOSE, 0, 0), static_cast<LRESULT>(WM_CLOSE) + 1000);
    // Putting the previous one back ends the hook.
    SetWindowProc(window, previous);
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), static_cast<LRESULT>(WM_USER) + 1000);
}

TEST_F(WinMsgTest, EnumerationListsWindowsInCreationOrderWithTheirTitles) {
    const HWND a = CreateWindow("first", {});
    const HWND b = CreateWindow("second window", {});
    SetWindowText(a, "renamed first");
    EXPECT_EQ(ListWindows(), (std::vector<HWND>{a, b}));
    EXPECT_EQ(FindWindow("renamed first"), a);
    EXPECT_EQ(FindWindow("first"), 0u);
    DestroyWindow(a);
    EXPECT_EQ(ListWindows(), (std::vector<HWND>{b}));
    EXPECT_FALSE(IsWindow(a));
}

TEST_F(WinMsgTest, FolderMustBePrivateToTheUser) {
    const std::filesystem::path open = tempDir / "open folder";
    std::filesystem::create_directory(open);
    chmod(open.c_str(), 0755);
    setenv("TWR_WINMSG_DIR", open.c_str(), 1);
    std::string error;
    EXPECT_EQ(DirectoryFolder(&error), "");
    EXPECT_NE(error.find("open to other users"), std::string::npos);
    EXPECT_EQ(CreateWindow("refused", {}), 0u);

    const std::filesystem::path file = tempDir / "a file";
    {
        std::FILE* f = std::fopen(file.c_str(), "w");
        std::fclose(f);
    }
    setenv("TWR_WINMSG_DIR", file.c_str(), 1);
    EXPECT_EQ(DirectoryFolder(), "");

    if (geteuid() == 0) {
        const std::filesystem::path foreign = tempDir / "foreign";
        std::filesystem::create_directory(foreign);
        chmod(foreign.c_str(), 0700);
        ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
        setenv("TWR_WINMSG_DIR", foreign.c_str(), 1);
        EXPECT_EQ(DirectoryFolder(&error), "");
        EXPECT_NE(error.find("another user"), std::string::npos);
    }
}

TEST_F(WinMsgTest, PeerCredentialsOfAnotherUserAreRefused) {
    EXPECT_TRUE(PeerAccepted(geteuid()));
    EXPECT_FALSE(PeerAccepted(geteuid() + 1));
    if (geteuid() != 0) GTEST_SKIP() << "a second user needs root";
    // A process of another user reaches the socket (the folder is opened for the test) but
    // nothing it sends is dispatched.
    int dispatched = 0;
    const HWND own = CreateWindow("guarded", [&](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ++dispatched; });
    chmod(std::getenv("TWR_WINMSG_DIR"), 0777);
    for (const auto& e : std::filesystem::directory_iterator(std::getenv("TWR_WINMSG_DIR")))
        chmod(e.path().c_str(), 0777);
    chmod(tempDir.c_str(), 0755);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        // The other user's own check refuses our folder as well; go around it to the socket.
        const std::string path =
            std::string(std::getenv("TWR_WINMSG_DIR")) + "/p" + std::to_string(getppid()) + ".sock";
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(4);
        std::uint32_t frame[12] = {0x574d5347, 1, own, WM_USER};
        (void)!send(fd, frame, sizeof frame, MSG_NOSIGNAL);
        char reply[64];
        _exit(read(fd, reply, sizeof reply) <= 0 ? 0 : 5);  // closed or reset, never answered
    }
    int status = 0;
    for (int i = 0; i < 50 && waitpid(child, &status, WNOHANG) == 0; ++i) WaitAndServe(100);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(dispatched, 0);
}

}  // namespace
}  // namespace twr::winmsg
