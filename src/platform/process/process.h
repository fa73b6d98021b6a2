// Helper programs: started from an argument list, waited for until they are ready, found by the
// title of one of their windows (their presence name, in the window-message layer's directory of
// the user's windows), asked to close with WM_CLOSE and waited for until they are gone; and the
// loop a helper program runs.
//
// Every wait of this layer is bounded and measures and pauses on the clock of the named objects
// (twr::named::Clock), so a test with the stepped clock runs a 10 s bound at once. A program is
// started with posix_spawn and an argument vector, never through a shell, with the caller's
// environment and current folder and no descriptors beyond 0 to 2. The platform's start-up hints
// (a hidden main window, a new console, handle inheritance) have no effect here.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/winmsg/winmsg.h"
#include "platform/wintypes.h"

namespace twr::process {

// The platform's start-up hints, kept for the callers that give them; none has an effect here.
struct SpawnOptions {
    bool hideWindow = false;
    bool newConsole = false;
    bool inheritHandles = false;
};

struct Child;

// A started program. Closing the handle (or Release) forgets the program without waiting: it
// outlives the process that started it, and is still reaped when it ends.
class ProcessHandle {
public:
    ProcessHandle();
    ~ProcessHandle();
    ProcessHandle(ProcessHandle&& other) noexcept;
    ProcessHandle& operator=(ProcessHandle&& other) noexcept;
    ProcessHandle(const ProcessHandle&) = delete;
    ProcessHandle& operator=(const ProcessHandle&) = delete;

    bool Valid() const;
    pid_t Pid() const;  // 0 when not valid
    bool IsRunning();
    // True once the program has ended, within `timeoutMs`; `exitStatus` receives its exit code
    // (128 + the signal when a signal ended it).
    bool WaitForExit(DWORD timeoutMs, int* exitStatus = nullptr);
    // Ends the program: SIGTERM, then SIGKILL when it has not ended after `graceMs`; answers
    // once it has ended.
    bool Terminate(DWORD graceMs);
    void Release();

private:
    friend ProcessHandle Spawn(const std::string&, const std::vector<std::string>&, const SpawnOptions&, std::string*);
    std::shared_ptr<Child> child_;
};

// Starts `path` with `args` after argv[0] (which is `path`). On failure the handle is not valid
// and `error` says why.
ProcessHandle Spawn(const std::string& path, const std::vector<std::string>& args, const SpawnOptions& options = {},
                    std::string* error = nullptr);

// True once the started program owns a window of the directory that answers WM_NULL within the
// time left (its message loop runs); false at the bound, or as soon as the program has ended.
bool WaitForInputIdle(ProcessHandle& handle, DWORD timeoutMs);

// Looks again every 10 ms until no window of this title remains; false at the bound.
bool WaitWindowGone(const std::string& title, DWORD timeoutMs);

// The helper side: one window per title, messages served, an optional work function called at
// its interval. Run ends when WM_CLOSE arrives at one of the windows or the work function
// answers false.
class HelperWindows {
public:
    HelperWindows();
    ~HelperWindows();
    HelperWindows(const HelperWindows&) = delete;
    HelperWindows& operator=(const HelperWindows&) = delete;

    // Creates the windows (UTF-8 titles); false when one cannot be created.
    bool Create(const std::vector<std::string>& titles);
    const std::vector<winmsg::HWND>& Windows() const { return windows_; }
    // A procedure for the messages other than WM_CLOSE (DefWindowProc when none).
    void SetProcedure(winmsg::WindowProc procedure) { procedure_ = std::move(procedure); }
    void SetWork(std::function<bool()> work, DWORD intervalMs) {
        work_ = std::move(work);
        intervalMs_ = intervalMs;
    }
    // What the helper does when the loop has ended and before its windows go (its sessions
    // closed, its named objects released), so that whoever waits for the windows to go finds that
    // work done as well.
    void SetFinish(std::function<void()> finish) { finish_ = std::move(finish); }
    // Serves until WM_CLOSE or the work function ends it; `ignoreClose` keeps it serving. Then
    // runs the finish and destroys the windows.
    void Run(bool ignoreClose = false);
    // Ends Run from inside a procedure.
    void Quit() { quit_ = true; }
    void Destroy();

private:
    std::vector<winmsg::HWND> windows_;
    winmsg::WindowProc procedure_;
    std::function<void()> finish_;
    std::function<bool()> work_;
    DWORD intervalMs_ = 0;
    bool quit_ = false;
    bool ignoreClose_ = false;
};

// Ends and reaps every program this process still holds a handle to (tests).
void ResetProcessLayer();

// For a shared library with its own copy of the layer, as it is unloaded: ends the thread that
// reaps the programs it let go (the thread would otherwise run on in unloaded code; a program
// still running is then let go unwaited) and frees the layer's record of held programs when it
// holds none (it would otherwise stay allocated with nothing left to reach it). Nothing of that
// copy of the layer may be used afterwards.
void ReleaseUnusedProcessState();

}  // namespace twr::process
