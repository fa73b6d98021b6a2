// The host link's commands sent by a host process (a child the test forks) to the main window's
// hooked procedure over the real window-message layer.
#include "app/host_link.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <sstream>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

using winmsg::COPYDATASTRUCT;
using winmsg::HWND;
using winmsg::LPARAM;
using winmsg::LRESULT;

// One WM_COPYDATA message: the code goes into dwData and the data into the block behind it.
struct HostCommand {
    DWORD code;
    std::string data;
    bool ownWindow = false;  // the data are the host's own reply window (command 503)
};

// What the host saw: the result of each command, then each message 510 it received.
struct HostReport {
    std::vector<LRESULT> results;
    std::vector<std::string> replies;  // the data of each 510
    std::vector<LRESULT> busyInside;   // the result of command 5 sent from inside the 510 handler
};

// The main window as the host link reaches it: the menu commands it runs, its active window.
struct RecordingShell : MainShell {
    void RunMenuCommand(int column, int row) override {
        // A test that does not watch the menu leaves calls null, and the command is then dropped.
        if (calls) calls->push_back("menu " + std::to_string(column) + "," + std::to_string(row));
    }
    std::string ActiveChildName() const override { return active; }
    std::vector<std::string>* calls = nullptr;
    std::string active;
};

// The test process plays the program and owns the main window, while RunHost forks the host. The
// commands act on the program's global state and hooks, which the tests read afterwards in this
// process. What the child sees has to come back through a pipe, because its memory is separate
// after the fork.
class HostLinkTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetMessageService();
        ResetStartup();
        ResetSelectionState();
        ResetSharedParamFile();
        ResetHostSystem();
        ResetHostRoute();
        ResetStartState();
        DataFolder = dataDir.string() + "/";
        LoadMessageFileIndex();
        scoped = std::make_unique<forms::ScopedUi>(ui);
        HostStartMode = 1;
        HostToolKind = 1;
        mainWindow = winmsg::CreateWindow("Main window", [this](HWND, UINT message, winmsg::WPARAM, LPARAM) -> LRESULT {
            // Counts the closes that reach the window's own procedure, to show whether the hook
            // kept one for itself.
            if (message == winmsg::WM_CLOSE) ++previousCloses;
            // A result of 77 shows that the hook passed the message on, whether or not it acted on
            // it first.
            return 77;  // what the window's own procedure answers
        });
        ASSERT_NE(mainWindow, 0u);
        // The window exists with its own procedure before it is hooked, so the hook has something
        // to pass messages on to and to restore.
        HookMainWindow(mainWindow);
        SetShell(&shell);
    }
    void TearDown() override {
        // The shell is a member of this fixture and dies with it, so the program must let go of it
        // first.
        SetShell(nullptr);
        scoped.reset();
        ResetStartup();
        TwrFixture::TearDown();
    }

    // Forks a host that sends the commands to the main window; serves them until it is done.
    // With `awaitReply` the host then waits for one message 510 and, inside its handler, asks
    // command 5; `whileWaiting` runs in the program once the commands are through.
    HostReport RunHost(const std::vector<HostCommand>& commands, bool awaitReply = false,
                       const std::function<void()>& whileWaiting = {}) {
        int out[2];
        // The pipe carries text lines from the child: R with a command's result, M with a received
        // message, and D once the commands are through.
        EXPECT_EQ(pipe(out), 0);
        const HWND target = mainWindow;
        const pid_t child = fork();
        if (child == 0) {
            close(out[0]);
            // The fork copied the program's window-message state. Dropping it makes the window
            // created next belong to the child.
            winmsg::ResetWindowMessages();
            FILE* report = fdopen(out[1], "w");
            bool replied = false;
            const HWND own =
                winmsg::CreateWindow("HOST reply", [&](HWND, UINT message, winmsg::WPARAM from, LPARAM l) -> LRESULT {
                    if (message != winmsg::WM_COPYDATA) return 0;
                    const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(l);
                    // Hex digits keep binary data in one word of the line. A raw 0a byte would end
                    // the line early.
                    std::string hex;
                    for (DWORD i = 0; i < r->cbData; ++i) {
                        char b[4];
                        std::snprintf(b, sizeof b, "%02x", static_cast<const unsigned char*>(r->lpData)[i]);
                        hex += b;
                    }
                    // This is sent while the program is still waiting for its message 510 to be
                    // answered. It can only get a result if the program serves messages during
                    // that wait.
                    COPYDATASTRUCT busy{5, 0, nullptr};
                    const LRESULT inside =
                        winmsg::SendMessage(from, winmsg::WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&busy));
                    // Empty data are written as "-", since the reader splits at spaces and would
                    // otherwise take the result for the data.
                    std::fprintf(report, "M %lu %s %d\n", static_cast<unsigned long>(r->dwData),
                                 hex.empty() ? "-" : hex.c_str(), inside);
                    replied = true;
                    return 0;
                });
            for (const HostCommand& c : commands) {
                std::string data = c.data;
                // The handle exists only in the child, so the test cannot put it into the data
                // beforehand.
                if (c.ownWindow) data.assign(reinterpret_cast<const char*>(&own), sizeof own);
                COPYDATASTRUCT record{c.code, static_cast<DWORD>(data.size()), data.empty() ? nullptr : data.data()};
                // -98 reports that the sending failed. -99 is left if it succeeded without storing
                // a result.
                LRESULT result = -99;
                if (!winmsg::SendMessageResult(target, winmsg::WM_COPYDATA, own, reinterpret_cast<LPARAM>(&record),
                                               &result))
                    result = -98;
                std::fprintf(report, "R %d\n", result);
            }
            std::fprintf(report, "D\n");
            // Output to a pipe is buffered in blocks. Without this flush the parent would not see
            // D and would not send the reply that the child is about to wait for.
            std::fflush(report);
            while (awaitReply && !replied) winmsg::WaitAndServe(100);
            std::fflush(report);
            // _exit skips the exit handlers and destructors copied from the test process. It also
            // skips stdio's own flush, hence the explicit one before it.
            _exit(0);
        }
        // While this process held the writing end open, read would not report the end of the
        // child's output.
        close(out[1]);
        HostReport host;
        std::string buffer;
        bool done = false;
        for (bool open = true; open;) {
            // The child blocks in each command until it is served, so the loop has to watch the
            // messages and the pipe together. Waiting for the pipe alone would stop both sides.
            pollfd fds[2] = {{out[0], POLLIN, 0}, {winmsg::ListenFd(), POLLIN, 0}};
            // Ten seconds without any event end the loop, and the report is returned as far as it
            // got.
            if (poll(fds, 2, 10000) <= 0) break;
            if (fds[1].revents) winmsg::ServePending();
            if (!fds[0].revents) continue;
            char chunk[4096];
            const ssize_t n = read(out[0], chunk, sizeof chunk);
            if (n <= 0)
                open = false;
            else
                buffer.append(chunk, static_cast<std::size_t>(n));
            // A chunk may end in the middle of a line. "R 7" stays in the buffer until a later
            // chunk brings "7\n".
            for (std::size_t eol; (eol = buffer.find('\n')) != std::string::npos; buffer.erase(0, eol + 1)) {
                std::istringstream line(buffer.substr(0, eol));
                std::string kind;
                line >> kind;
                if (kind == "R") {
                    LRESULT r;
                    line >> r;
                    host.results.push_back(r);
                } else if (kind == "M") {
                    unsigned long code;
                    std::string hex;
                    LRESULT inside;
                    line >> code >> hex >> inside;
                    host.replies.push_back(std::to_string(code) + ":" + hex);
                    host.busyInside.push_back(inside);
                } else if (kind == "D" && !done) {
                    // Set before the call so that whileWaiting runs only once. It runs here in the
                    // program's process and may itself exchange messages with the child.
                    done = true;
                    if (whileWaiting) whileWaiting();
                }
            }
        }
        close(out[0]);
        // Collects the ended child so that no zombie process is left behind.
        waitpid(child, nullptr, 0);
        return host;
    }

    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    HWND mainWindow = 0;
    int previousCloses = 0;
    RecordingShell shell;
};

TEST_F(HostLinkTest, DataBlocksAreStoredCountedAndAnswered) {
    const std::string image(2 * 480, '\x5a');
    // Two pieces of 480 bytes, so the stored size must be 960.
    const HostReport host = RunHost({{500, std::string("\x01\x02\x03", 3)},
                                     {501, image},
                                     {502, "route"},
                                     {503, "", true},
                                     {505, std::string("\x00\x07\xff", 3)}});
    // Command 500 is answered by the hook with 1; the other four are stored and then passed on.
    EXPECT_EQ(host.results, (std::vector<LRESULT>{1, 77, 77, 77, 77}));
    EXPECT_EQ(HostSystemBlock, std::string("\x01\x02\x03", 3));
    EXPECT_EQ(HostParamImage, image);
    EXPECT_EQ(HostParamImageSize, 960);
    EXPECT_EQ(HostRouteBlock, "route");
    EXPECT_NE(HostReplyWindow, 0u);
    // Each byte is written as a decimal number without padding: 00, 07 and ff give "0", "7" and
    // "255".
    EXPECT_EQ(HostIdText, "07255");
    EXPECT_EQ(HostIdBlockSize, 3);
    EXPECT_EQ(HostDataBlockCount, 5);
    EXPECT_TRUE(HaveAllHostDataBlocks());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(HostLinkTest, MalformedCommandsChangeNothing) {
    // The boxes open while the commands are being served, so all seven answers are queued
    // beforehand.
    ui.PushButton(forms::IDOK);                              // "0366"
    for (int i = 0; i < 6; ++i) ui.PushButton(forms::IDOK);  // "0315" each
    HostStationList = {"1", "3"};
    HostStartStation = "x";
    // Each entry breaks a rule. Among them, 504 carries a path without its closing NUL, 3 has 300
    // characters before the NUL, and 501 is one byte longer than 32 * 480 = 15360.
    const HostReport host = RunHost({{2, ""},
                                     {500, ""},
                                     {504, "/no/nul/here"},
                                     {3, std::string(300, 'a') + '\0'},
                                     {101, std::string("x\0", 2)},
                                     {501, std::string(32 * 480 + 1, '\0')},
                                     {503, std::string("\x01\x00\x00\x00", 4)}});
    EXPECT_EQ(host.results, (std::vector<LRESULT>(7, 77)));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0366", "0315", "0315", "0315", "0315", "0315", "0315"}));
    EXPECT_EQ(HostDataBlockCount, 0);
    EXPECT_TRUE(HostParamImage.empty());
    EXPECT_EQ(HostReplyWindow, 0u);
    EXPECT_EQ(HostProjectPath, "");
    EXPECT_EQ(SkipStationConfirm, 0);
}

TEST_F(HostLinkTest, ReplyWindowMustBelongToTheHost) {
    // A window of a third process (here this program's own) is refused as the reply window.
    ui.PushButton(forms::IDOK);
    // The handle is a real one, so only its owner can be the reason for refusing it.
    const HWND other = winmsg::CreateWindow("not the host", {});
    std::string data(reinterpret_cast<const char*>(&other), sizeof other);
    RunHost({{503, data}});
    EXPECT_EQ(Shown(), std::vector<std::string>{"0315"});
    EXPECT_EQ(HostReplyWindow, 0u);
    SendHostReply();  // goes nowhere
}

TEST_F(HostLinkTest, QueriesAnswerTheLinkAndBusyState) {
    bool linkUp = true;
    Hooks().deviceLinkUp = [&] { return linkUp; };
    HostTransferBusy = true;
    // Each question forks its own host. at(0) throws if that host reported no result, where plain
    // indexing would be undefined.
    auto ask = [&](DWORD code) { return RunHost({{code, ""}}).results.at(0); };
    // Command 4 answers 1 while the link is up or a transfer is busy. The two are switched off one
    // after the other, and only with both off is the answer 0.
    EXPECT_EQ(ask(4), 1);
    linkUp = false;
    EXPECT_EQ(ask(4), 1);
    HostTransferBusy = false;
    EXPECT_EQ(ask(4), 0);

    EXPECT_EQ(ask(5), 0);
    HostEditWindowCount = 1;
    // For command 5 either an open edit window or a shown message box is enough for the answer 1.
    EXPECT_EQ(ask(5), 1);
    HostEditWindowCount = 0;
    MessageBoxShown = 1;
    EXPECT_EQ(ask(5), 1);
}

TEST_F(HostLinkTest, StationCommandsOpenOrBringForward) {
    // The index passed on is the place in this list: "1" is 0 and "3" is 1. The text "0" names no
    // entry and gives -1.
    HostStationList = {"1", "3", ""};
    std::vector<std::string> calls;
    Hooks().selectTreeStation = [&] { calls.push_back("select " + std::to_string(HostStationIndex)); };
    shell.calls = &calls;
    Hooks().bringForward = [&](const std::string& name) {
        calls.push_back("forward " + name);
        return true;
    };
    Hooks().buildProjectCaption = [&] { calls.push_back("caption"); };

    // The length of 2 includes the closing NUL, which the station text needs.
    EXPECT_EQ(RunHost({{101, std::string("3\0", 2)}}).results, std::vector<LRESULT>{77});
    // The station is selected before the menu command runs, so the window that opens finds the
    // right one. The caption follows last.
    EXPECT_EQ(calls, (std::vector<std::string>{"select 1", "menu 6,0", "caption"}));
    EXPECT_EQ(SkipStationConfirm, 1);
    calls.clear();
    RunHost({{101, std::string("0\0", 2)}, {103, std::string("3\0", 2)}, {104, std::string("1\0", 2)}});
    // Station "0" leads command 101 to menu 6,7 where station "3" led it to 6,0.
    EXPECT_EQ(calls, (std::vector<std::string>{"select -1", "menu 6,7", "caption", "select 1", "menu 3,3", "caption",
                                               "select 0", "menu 6,2", "caption"}));

    calls.clear();
    HostEditWindowCount = 1;
    // With an edit window open the host gets 1 and an existing window comes forward. Nothing is
    // selected and no menu command runs; the station decides which window is named.
    EXPECT_EQ(RunHost({{101, std::string("3\0", 2)}, {101, std::string("0\0", 2)}}).results,
              (std::vector<LRESULT>{1, 1}));
    EXPECT_EQ(calls, (std::vector<std::string>{"forward paramet_frm", "forward ParaMlt_frm"}));

    calls.clear();
    HostEditWindowCount = 0;
    // A shown message box also gives 1, but here nothing is brought forward either.
    MessageBoxShown = 1;
    EXPECT_EQ(RunHost({{102, std::string("3\0", 2)}}).results, std::vector<LRESULT>{1});
    EXPECT_TRUE(calls.empty());
}

TEST_F(HostLinkTest, DisableEnableAndReleaseGoThroughTheHooks) {
    int disabled = 0, enabled = 0, closed = 0, released = 0, focused = 0;
    Hooks().disableAllWindows = [&] { ++disabled; };
    Hooks().enableAllWindows = [&] { ++enabled; };
    // The grid's focus hook is expected to run because this is the active window when command 8
    // enables the windows again.
    shell.active = "ParaMlt_frm";
    Hooks().focusMultiAxisGrid = [&] { ++focused; };
    Hooks().closeAllConnections = [&] { ++closed; };
    Hooks().releaseLinkObjects = [&] { ++released; };
    RunHost({{7, ""}, {7, ""}});
    // The second command 7 finds the windows already disabled and does not run the hook again.
    EXPECT_EQ(disabled, 1);
    EXPECT_TRUE(WindowsDisabledByHost);
    RunHost({{8, ""}, {120, ""}});
    EXPECT_EQ(enabled, 1);
    EXPECT_EQ(focused, 1);
    EXPECT_FALSE(WindowsDisabledByHost);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(released, 1);
}

TEST_F(HostLinkTest, ProjectPathCommandsAndCommit) {
    int captions = 0, names = 0;
    Hooks().buildProjectCaption = [&] { ++captions; };
    Hooks().setHostProjectName = [&] { ++names; };
    const char path[] = "/srv/Host Projects\\Line 2 \\\0junk";
    // sizeof counts the literal's own closing NUL, which is taken off; the inner NUL and "junk"
    // are sent. The path is cut at the inner NUL, its backslashes become slashes and the last one
    // is dropped. The space at the end stays in the path but not in the name.
    RunHost({{504, std::string(path, sizeof path - 1)}});
    EXPECT_EQ(HostProjectPath, "/srv/Host Projects/Line 2 ");
    EXPECT_EQ(HostProjectName, "Line 2");
    EXPECT_EQ(captions, 1);
    EXPECT_EQ(HostDataBlockCount, 0);  // 504 is no counted block
    // The path has 18 characters, and the 19th byte is its closing NUL.
    RunHost({{3, std::string("/srv/other project\0", 19)}});
    EXPECT_EQ(HostProjectName, "other project");
    // The name hook ran once over both commands, whereas the caption hook had already run for 504.
    EXPECT_EQ(names, 1);

    HostStationList = {"1", "", "4"};
    ParamsEdited = true;
    std::vector<std::string> saved;
    bool fail = true;
    Hooks().saveStationParams = [&](const std::string& station) {
        saved.push_back(station);
        return !(fail && station == "1");
    };
    RunHost({{1, ""}});
    // The commit stops at the first station that fails: "4" is not tried, and the parameters still
    // count as edited.
    EXPECT_EQ(saved, std::vector<std::string>{"1"});
    EXPECT_TRUE(ParamsEdited);
    fail = false;
    RunHost({{1, ""}});
    // The second commit starts again at "1", passes over the empty entry and goes on to "4". Only
    // then is the edited mark cleared.
    EXPECT_EQ(saved, (std::vector<std::string>{"1", "1", "4"}));
    EXPECT_FALSE(ParamsEdited);
}

TEST_F(HostLinkTest, ReplyCarriesIdAndImageWhileBothSidesServe) {
    // Makes command 5, sent from inside the host's handler, answer 1, so a real answer can be told
    // from a default 0.
    HostEditWindowCount = 1;
    const HostReport host =
        RunHost({{503, "", true}, {505, std::string("\x02\x0a", 2)}, {501, std::string("\x12\x34", 2)}}, true, [] {
            // The image is read when the reply is sent, not when it arrived: 12 34 becomes 12 35.
            // With the identification 02 0a in front, the host receives 020a1235.
            HostParamImage[1] = '\x35';  // changed by the program
            SendHostReply();
        });
    ASSERT_EQ(host.replies.size(), 1u);
    EXPECT_EQ(host.replies[0], "510:020a1235");
    EXPECT_EQ(host.busyInside, std::vector<LRESULT>{1});
}

TEST_F(HostLinkTest, CloseFromTheHostUnloadsWithoutQuestion) {
    int unloads = 0;
    Hooks().unloadMainWindow = [&] {
        ++unloads;
        // The hook is taken off while the close message is still being handled, so the hooked
        // procedure must cope with its own removal.
        UnhookMainWindow();
    };
    const int child = fork();
    if (child == 0) {
        winmsg::ResetWindowMessages();
        // The exit status carries the outcome of the sending back to the test, 0 for delivered.
        _exit(winmsg::SendMessageResult(mainWindow, winmsg::WM_CLOSE, 0, 0, nullptr) ? 0 : 1);
    }
    int status = -1;
    // The child stays blocked until its message is served, so waitpid must not block here. With up
    // to 100 rounds of 50 ms the wait is limited to about 5 seconds; after that status is still -1
    // and the check fails.
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) winmsg::WaitAndServe(50);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(ClosedByHost);
    EXPECT_EQ(unloads, 1);
    // The hook keeps the close for itself and does not pass it to the window's own procedure.
    EXPECT_EQ(previousCloses, 0);
    // Unhooked: the window's own procedure answers again.
    EXPECT_EQ(winmsg::SendMessage(mainWindow, winmsg::WM_USER, 0, 0), 77);
}

TEST_F(HostLinkTest, LauncherNoticeAndFindWindowByTitle) {
    HostToolCode = "KT1P";
    EXPECT_EQ(FindWindowByTitle("LNCH - KT1P", -1), 0u);
    // The launcher is looked for by a title built with HostToolCode, and no such window exists
    // yet.
    SendLauncherNotice();  // no launcher: nothing sent, nothing fails
    int notices = 0;
    winmsg::WPARAM from = 0;
    const HWND launcher =
        winmsg::CreateWindow("LNCH - KT1P x", [&](HWND, UINT message, winmsg::WPARAM w, LPARAM l) -> LRESULT {
            const auto* r = reinterpret_cast<const COPYDATASTRUCT*>(l);
            // r is read only after the message is known to be WM_COPYDATA, because for other
            // messages l need not point to a record.
            if (message == winmsg::WM_COPYDATA && r->dwData == 1 && r->cbData == 0) ++notices;
            from = w;
            return 0;
        });
    // With 0 the whole title must match, so the missing " x" makes the search fail. With -1 the
    // shorter text is enough to find the same window.
    EXPECT_EQ(FindWindowByTitle("LNCH - KT1P", 0), 0u);
    EXPECT_EQ(FindWindowByTitle("LNCH - KT1P x", 0), launcher);
    EXPECT_EQ(FindWindowByTitle("LNCH - KT1P", -1), launcher);
    // The list comes from the search just made. The check is fatal because the next lines index
    // into it.
    ASSERT_EQ(WindowTitleList.size(), 3u);  // the placeholder, then the windows in creation order
    EXPECT_EQ(WindowTitleList[0].first, 0u);
    EXPECT_EQ(WindowTitleList[1].second, "Main window");
    SendLauncherNotice();
    EXPECT_EQ(notices, 1);
    // The notice names the main window as its sender, so the launcher can tell which window it
    // came from.
    EXPECT_EQ(from, mainWindow);
}

}  // namespace
}  // namespace twr::app
