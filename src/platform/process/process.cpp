#include "platform/process/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

#include "platform/named/named.h"
#include "platform/state/state_resets.h"

extern char** environ;

namespace twr::process {

struct Child {
    pid_t pid = 0;
    int pidfd = -1;     // readable once the program has ended
    pid_t starter = 0;  // the process that started it (a forked child holds none of its handles)
    bool ended = false;
    int status = 0;
};

namespace {

using named::Clock;

// The programs this process holds a handle to, for the state reset.
struct Held {
    std::mutex lock;
    std::set<Child*> children;
};
Held*& HeldRecord() {
    static Held* held = new Held;  // never destroyed: handles may be closed at program end
    return held;
}
Held& H() { return *HeldRecord(); }

// How long a program may take to end after SIGKILL (it ends at once unless the system is stuck).
constexpr DWORD kKillBoundMs = 5000;

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }
int PidfdSignal(int pidfd, int signal) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

// Reaps the released programs when they end, so that no zombie stays while this process lives.
class Reaper {
public:
    void Add(pid_t pid, int pidfd) {
        std::lock_guard<std::mutex> guard(lock_);
        if (owner_ != getpid()) {
            // First use, or a forked child: its thread and its programs are not this process's.
            programs_.clear();
            wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
            if (wake_ < 0) {
                close(pidfd);
                return;
            }
            owner_ = getpid();
            stopping_ = false;
            thread_ = std::thread([this] { Loop(); });
        }
        programs_.push_back({pid, pidfd});
        Wake();
    }

    // Ends the released programs that still run and reaps them (the state reset of the tests).
    void EndAll() {
        std::lock_guard<std::mutex> guard(lock_);
        if (owner_ != getpid()) return;
        for (const Program& p : programs_) {
            PidfdSignal(p.pidfd, SIGKILL);
            ReapNow(p.pid);
            close(p.pidfd);
        }
        programs_.clear();
        Wake();
    }

    // Ends the thread (for a library with its own copy of the layer, before it is unloaded): the
    // programs that ended are reaped, the others let go unwaited.
    void Stop() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            if (owner_ != getpid()) {
                if (thread_.joinable()) thread_.detach();  // a forked child's copy: not its thread
                return;
            }
            stopping_ = true;
            Wake();
        }
        if (thread_.joinable()) thread_.join();
        std::lock_guard<std::mutex> guard(lock_);
        for (const Program& p : programs_) {
            waitpid(p.pid, nullptr, WNOHANG);
            close(p.pidfd);
        }
        programs_.clear();
        close(wake_);
        wake_ = -1;
        owner_ = 0;
    }

private:
    struct Program {
        pid_t pid;
        int pidfd;
    };
    static void ReapNow(pid_t pid) {
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    void Wake() {
        const std::uint64_t one = 1;
        (void)!write(wake_, &one, sizeof one);
    }
    void Loop() {
        for (;;) {
            std::vector<pollfd> fds;
            {
                std::lock_guard<std::mutex> guard(lock_);
                fds.push_back({wake_, POLLIN, 0});
                for (const Program& p : programs_) fds.push_back({p.pidfd, POLLIN, 0});
            }
            if (poll(fds.data(), fds.size(), -1) <= 0) continue;
            std::uint64_t count = 0;
            if (fds[0].revents) (void)!read(wake_, &count, sizeof count);
            std::lock_guard<std::mutex> guard(lock_);
            if (stopping_) return;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!fds[i].revents) continue;
                // The descriptor may have been closed and its number reused meanwhile: match the
                // program by both.
                auto it = std::find_if(programs_.begin(), programs_.end(),
                                       [&](const Program& p) { return p.pidfd == fds[i].fd; });
                if (it == programs_.end()) continue;
                if (waitpid(it->pid, nullptr, WNOHANG) == 0) continue;  // not this program's end
                close(it->pidfd);
                programs_.erase(it);
            }
        }
    }
    std::mutex lock_;
    pid_t owner_ = 0;  // the process whose thread reaps
    int wake_ = -1;
    bool stopping_ = false;
    std::thread thread_;
    std::vector<Program> programs_;
};
Reaper*& ReaperRecord() {
    static Reaper* reaper = nullptr;  // its thread runs for the rest of the process, or until Stop
    return reaper;
}
Reaper& TheReaper() {
    Reaper*& reaper = ReaperRecord();
    if (reaper == nullptr) reaper = new Reaper;
    return *reaper;
}

bool Ours(const std::shared_ptr<Child>& child) { return child && child->starter == getpid(); }

// Collects the program's exit status once it has ended (`block`: waits for it).
void Collect(Child& child, bool block) {
    if (child.ended) return;
    int status = 0;
    pid_t r;
    while ((r = waitpid(child.pid, &status, block ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == child.pid) {
        child.ended = true;
        child.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 0;
    } else if (r < 0) {
        child.ended = true;  // reaped elsewhere: it has ended all the same
    }
}

void Forget(Child* child) {
    std::lock_guard<std::mutex> guard(H().lock);
    H().children.erase(child);
}

}  // namespace

// --- ProcessHandle

ProcessHandle::ProcessHandle() = default;
ProcessHandle::~ProcessHandle() { Release(); }
ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept = default;
ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
    if (this != &other) {
        Release();
        child_ = std::move(other.child_);
    }
    return *this;
}

bool ProcessHandle::Valid() const { return child_ != nullptr; }
pid_t ProcessHandle::Pid() const { return child_ ? child_->pid : 0; }

bool ProcessHandle::IsRunning() {
    if (!Ours(child_)) return false;
    Collect(*child_, false);
    return !child_->ended;
}

bool ProcessHandle::WaitForExit(DWORD timeoutMs, int* exitStatus) {
    if (!Ours(child_)) return false;
    const std::int64_t deadline = Clock::Now() + timeoutMs;
    for (;;) {
        Collect(*child_, false);
        if (child_->ended) {
            if (exitStatus) *exitStatus = child_->status;
            return true;
        }
        const std::int64_t left = deadline - Clock::Now();
        if (left <= 0) return false;
        pollfd fd{child_->pidfd, POLLIN, 0};
        Clock::Poll(&fd, 1, std::min<std::int64_t>(left, 10));
    }
}

bool ProcessHandle::Terminate(DWORD graceMs) {
    if (!Ours(child_)) return false;
    Collect(*child_, false);
    if (child_->ended) return true;
    PidfdSignal(child_->pidfd, SIGTERM);
    if (WaitForExit(graceMs)) return true;
    PidfdSignal(child_->pidfd, SIGKILL);
    return WaitForExit(kKillBoundMs);
}

void ProcessHandle::Release() {
    if (!child_) return;
    std::shared_ptr<Child> child = std::move(child_);
    if (child->starter != getpid() || child.use_count() > 1) return;
    Forget(child.get());
    if (child->pidfd < 0) return;
    Collect(*child, false);
    if (child->ended) {
        close(child->pidfd);
    } else {
        TheReaper().Add(child->pid, child->pidfd);
    }
    child->pidfd = -1;
}

ProcessHandle Spawn(const std::string& path, const std::vector<std::string>& args, const SpawnOptions& /*options*/,
                    std::string* error) {
    ProcessHandle handle;
    std::vector<std::string> texts;
    texts.reserve(args.size() + 1);
    texts.push_back(path);
    texts.insert(texts.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) {
        if (error) *error = path + ": " + std::strerror(result);
        return handle;
    }
    auto child = std::make_shared<Child>();
    child->pid = pid;
    child->starter = getpid();
    child->pidfd = PidfdOpen(pid);  // the program is ours and not reaped: the number is still its own
    if (child->pidfd < 0) {
        if (error) *error = path + ": " + std::strerror(errno);
        kill(pid, SIGKILL);
        Collect(*child, true);
        return handle;
    }
    {
        std::lock_guard<std::mutex> guard(H().lock);
        H().children.insert(child.get());
    }
    handle.child_ = std::move(child);
    return handle;
}

bool WaitForInputIdle(ProcessHandle& handle, DWORD timeoutMs) {
    if (!handle.Valid()) return false;
    const std::int64_t deadline = Clock::Now() + timeoutMs;
    for (;;) {
        if (!handle.IsRunning()) return false;
        for (winmsg::HWND window : winmsg::ListWindows()) {
            if (winmsg::GetWindowProcessId(window) != handle.Pid()) continue;
            const std::int64_t left = deadline - Clock::Now();
            if (left <= 0) return false;
            winmsg::LRESULT result = 0;
            if (winmsg::SendMessageTimeout(window, winmsg::WM_NULL, 0, 0, static_cast<DWORD>(left), &result))
                return true;
        }
        const std::int64_t left = deadline - Clock::Now();
        if (left <= 0) return false;
        Clock::SleepFor(std::min<std::int64_t>(left, 10));
    }
}

bool WaitWindowGone(const std::string& title, DWORD timeoutMs) {
    const std::int64_t deadline = Clock::Now() + timeoutMs;
    for (;;) {
        if (winmsg::FindWindow(title) == 0) return true;
        const std::int64_t left = deadline - Clock::Now();
        if (left <= 0) return false;
        Clock::SleepFor(std::min<std::int64_t>(left, 10));
    }
}

// --- HelperWindows

HelperWindows::HelperWindows() = default;
HelperWindows::~HelperWindows() { Destroy(); }

bool HelperWindows::Create(const std::vector<std::string>& titles) {
    for (const std::string& title : titles) {
        const winmsg::HWND window = winmsg::CreateWindow(
            title, [this](winmsg::HWND w, UINT message, winmsg::WPARAM wParam, winmsg::LPARAM lParam) {
                if (message == winmsg::WM_CLOSE) {
                    if (!ignoreClose_) quit_ = true;
                    return winmsg::LRESULT{0};
                }
                return procedure_ ? procedure_(w, message, wParam, lParam)
                                  : winmsg::DefWindowProc(w, message, wParam, lParam);
            });
        if (window == 0) return false;
        windows_.push_back(window);
    }
    return true;
}

void HelperWindows::Run(bool ignoreClose) {
    ignoreClose_ = ignoreClose;
    quit_ = false;
    std::int64_t nextWork = Clock::Now() + intervalMs_;
    while (!quit_) {
        std::int64_t wait = 100;
        if (work_) wait = std::clamp<std::int64_t>(nextWork - Clock::Now(), 0, 100);
        // Waits on the clock seam, so the work's interval passes on a stepped clock too.
        pollfd fd{winmsg::ListenFd(), POLLIN, 0};
        if (Clock::Poll(&fd, fd.fd >= 0 ? 1 : 0, wait) > 0) winmsg::ServePending();
        if (!quit_ && work_ && Clock::Now() >= nextWork) {
            if (!work_()) break;
            nextWork += std::max<DWORD>(intervalMs_, 1);
        }
    }
    if (finish_) finish_();
    Destroy();  // the presence ends with the loop
}

void HelperWindows::Destroy() {
    for (winmsg::HWND window : windows_) winmsg::DestroyWindow(window);
    windows_.clear();
}

// --- reset

void ResetProcessLayer() {
    std::vector<Child*> children;
    {
        std::lock_guard<std::mutex> guard(H().lock);
        children.assign(H().children.begin(), H().children.end());
        H().children.clear();
    }
    for (Child* child : children) {
        if (child->starter != getpid() || child->ended) continue;
        if (child->pidfd >= 0) PidfdSignal(child->pidfd, SIGKILL);
        Collect(*child, true);
    }
    TheReaper().EndAll();
}

void ReleaseUnusedProcessState() {
    if (Reaper*& reaper = ReaperRecord(); reaper != nullptr) {
        reaper->Stop();
        delete reaper;
        reaper = nullptr;
    }
    Held*& held = HeldRecord();
    if (held == nullptr) return;
    {
        std::lock_guard<std::mutex> guard(held->lock);
        if (!held->children.empty()) return;
    }
    delete held;
    held = nullptr;
}

}  // namespace twr::process

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_platform_process, twr::state::kRankPlatformProcess, "platform helper processes",
                twr::process::ResetProcessLayer)
