#include "platform/winmsg/winmsg.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string_view>

#include "platform/named/named.h"
#include "platform/userdir/user_folder.h"

namespace twr::winmsg {

namespace {

constexpr std::uint32_t kMagic = 0x574d5347;  // "WMSG"
enum FrameKind : std::uint32_t { kSend = 1, kPost = 2, kReply = 3 };

struct Frame {
    std::uint32_t magic = kMagic;
    std::uint32_t kind = 0;
    std::uint32_t window = 0;
    std::uint32_t message = 0;
    std::uint32_t wParam = 0;
    std::uint32_t ok = 0;
    std::int64_t lParam = 0;
    std::uint32_t dwData = 0;
    std::uint32_t cbData = 0;
    std::int32_t result = 0;
    std::uint32_t reserved = 0;
};

struct Window {
    std::string title;
    WindowProc procedure;
};

struct State {
    std::map<HWND, Window> windows;
    std::string folder;  // the directory this process registered in
    std::string endpoint;
    int listenFd = -1;
    pid_t sender = 0;
    pid_t owner = 0;  // the process that opened the endpoint (a forked child inherits the state)
};

State& S() {
    static State state;
    return state;
}

std::string EntryName(HWND window) {
    char name[16];
    std::snprintf(name, sizeof name, "w%08x", window);
    return name;
}

std::string EndpointPath(const std::string& folder, pid_t pid) { return folder + "/p" + std::to_string(pid) + ".sock"; }

// A process that has ended but was not yet reaped by its parent (a zombie) counts as ended.
bool ProcessAlive(pid_t pid) {
    if (pid <= 0 || (kill(pid, 0) != 0 && errno != EPERM)) return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

struct Entry {
    HWND window = 0;
    pid_t pid = 0;
    std::int64_t created = 0;
    std::string title;
};

bool ReadEntry(const std::string& folder, HWND window, Entry& entry) {
    std::ifstream in(folder + "/" + EntryName(window), std::ios::binary);
    if (!in) return false;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::size_t a = text.find('\n');
    const std::size_t b = a == std::string::npos ? a : text.find('\n', a + 1);
    if (b == std::string::npos) return false;
    entry.window = window;
    entry.pid = static_cast<pid_t>(std::atol(text.substr(0, a).c_str()));
    entry.created = std::atoll(text.substr(a + 1, b - a - 1).c_str());
    entry.title = text.substr(b + 1);
    return true;
}

bool WriteEntry(const std::string& folder, HWND window, const Entry& entry, bool exclusive) {
    const std::string path = folder + "/" + EntryName(window);
    const std::string body = std::to_string(entry.pid) + "\n" + std::to_string(entry.created) + "\n" + entry.title;
    if (exclusive) {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        const bool ok = write(fd, body.data(), body.size()) == static_cast<ssize_t>(body.size());
        close(fd);
        return ok;
    }
    const std::string temp = folder + "/t" + EntryName(window) + "." + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << body;
        if (!out) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

std::vector<Entry> ReadDirectory() {
    std::vector<Entry> entries;
    const std::string folder = DirectoryFolder();
    if (folder.empty()) return entries;
    std::vector<HWND> handles;
    // The names are "w" and eight hexadecimal digits.
    if (auto* dir = opendir(folder.c_str())) {
        while (const dirent* d = readdir(dir)) {
            const std::string name = d->d_name;
            if (name.size() != 9 || name[0] != 'w') continue;
            char* end = nullptr;
            const unsigned long value = std::strtoul(name.c_str() + 1, &end, 16);
            if (*end == '\0' && value != 0) handles.push_back(static_cast<HWND>(value));
        }
        closedir(dir);
    }
    for (HWND h : handles) {
        Entry e;
        if (!ReadEntry(folder, h, e)) continue;
        if (!ProcessAlive(e.pid)) {
            unlink((folder + "/" + EntryName(h)).c_str());
            continue;
        }
        entries.push_back(e);
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
        return x.created != y.created ? x.created < y.created : x.window < y.window;
    });
    return entries;
}

bool FindEntry(HWND window, Entry& entry) {
    const std::string folder = DirectoryFolder();
    if (folder.empty() || window == 0) return false;
    if (!ReadEntry(folder, window, entry)) return false;
    if (!ProcessAlive(entry.pid)) {
        unlink((folder + "/" + EntryName(window)).c_str());
        return false;
    }
    return true;
}

std::int64_t Now() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The endpoint and the directory entries of this process, at its normal end (a return from main
// or exit). A forked child leaves those of its parent alone. Nothing else is released here: the
// window procedures may hold objects already destroyed.
void RemoveOwnAtExit() {
    State& s = S();
    if (s.owner != getpid()) return;
    for (const auto& [window, w] : s.windows) unlink((s.folder + "/" + EntryName(window)).c_str());
    if (s.listenFd >= 0) unlink(s.endpoint.c_str());
}

// Removes the endpoints "p<pid>.sock" whose process has ended without removing its own (killed,
// or ended by _exit); an endpoint of a live process is never touched.
void RemoveDeadEndpoints(const std::string& folder) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> dead;
    while (const dirent* d = readdir(dir)) {
        const std::string name = d->d_name;
        constexpr std::string_view kSuffix = ".sock";
        if (name.size() <= 1 + kSuffix.size() || name[0] != 'p' ||
            name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
            continue;
        const std::string digits = name.substr(1, name.size() - 1 - kSuffix.size());
        if (digits.empty() || digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const auto pid = static_cast<pid_t>(std::atol(digits.c_str()));
        if (pid != getpid() && !ProcessAlive(pid)) dead.push_back(folder + "/" + name);
    }
    closedir(dir);
    for (const std::string& path : dead) unlink(path.c_str());
}

bool OpenEndpoint(const std::string& folder) {
    State& s = S();
    if (s.listenFd >= 0) return true;
    RemoveDeadEndpoints(folder);
    const std::string path = EndpointPath(folder, getpid());
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    unlink(path.c_str());  // an endpoint left by an ended process of the same number
    const mode_t old = umask(077);
    const bool bound = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    umask(old);
    if (!bound || listen(fd, SOMAXCONN) != 0) {
        close(fd);
        return false;
    }
    s.listenFd = fd;
    s.owner = getpid();
    s.folder = folder;
    s.endpoint = path;
    static const bool removedAtExit = std::atexit(RemoveOwnAtExit) == 0;
    (void)removedAtExit;
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = recv(fd, p, size, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PeerOfUser(int fd, pid_t* pid) {
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    if (pid) *pid = cred.pid;
    return PeerAccepted(cred.uid);
}

LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return 0;
    const WindowProc procedure = it->second.procedure;  // a copy: the call may replace it
    try {
        return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
    } catch (...) {
        return 0;
    }
}

// Reads one message from an accepted connection, dispatches it and answers a sent one.
bool ServeConnection(int fd) {
    pid_t peer = 0;
    if (!PeerOfUser(fd, &peer)) return false;
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Frame frame;
    if (!ReadAll(fd, &frame, sizeof frame) || frame.magic != kMagic) return false;
    if (frame.kind != kSend && frame.kind != kPost) return false;
    if (frame.cbData > kMaxCopyData) return false;
    std::string data(frame.cbData, '\0');
    if (frame.cbData > 0 && !ReadAll(fd, data.data(), data.size())) return false;
    LRESULT result = 0;
    const bool known = S().windows.count(frame.window) != 0;
    if (known) {
        const pid_t previous = S().sender;
        S().sender = peer;
        if (frame.message == WM_COPYDATA) {
            COPYDATASTRUCT record{frame.dwData, frame.cbData, frame.cbData > 0 ? data.data() : nullptr};
            result = Dispatch(frame.window, frame.message, frame.wParam, reinterpret_cast<LPARAM>(&record));
        } else {
            result = Dispatch(frame.window, frame.message, frame.wParam, static_cast<LPARAM>(frame.lParam));
        }
        S().sender = previous;
    }
    if (frame.kind == kSend) {
        Frame reply;
        reply.kind = kReply;
        reply.window = frame.window;
        reply.message = frame.message;
        reply.ok = known ? 1 : 0;
        reply.result = result;
        WriteAll(fd, &reply, sizeof reply);
    }
    return known;
}

// Connects to the process of the window. With a deadline (on the clock of the named objects) the
// connection is tried until then, so a process whose queue of connections is full (it never serves
// them) cannot hold the caller; a deadline of now tries once.
int Connect(HWND window, const std::int64_t* deadline = nullptr) {
    Entry entry;
    if (!FindEntry(window, entry)) return -1;
    const std::string path = EndpointPath(DirectoryFolder(), entry.pid);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (deadline ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    for (;;) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
        const std::int64_t left = deadline ? *deadline - named::Clock::Now() : 0;
        if (!deadline || errno != EAGAIN || left <= 0) {
            close(fd);
            return -1;
        }
        named::Clock::Poll(nullptr, 0, std::min<std::int64_t>(left, 10));
    }
    if (!PeerOfUser(fd, nullptr)) {
        close(fd);
        return -1;
    }
    if (deadline) {
        // Blocking again, but a write to a peer that never reads gives up at the deadline.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        const std::int64_t left = std::max<std::int64_t>(*deadline - named::Clock::Now(), 1);
        timeval timeout{static_cast<time_t>(left / 1000), static_cast<suseconds_t>(left % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    return fd;
}

bool SendFrame(int fd, Frame& frame, UINT message, LPARAM lParam) {
    std::string data;
    if (message == WM_COPYDATA) {
        const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (!record || record->cbData > kMaxCopyData || (record->cbData > 0 && !record->lpData)) return false;
        frame.dwData = record->dwData;
        frame.cbData = record->cbData;
        if (record->cbData > 0) data.assign(static_cast<const char*>(record->lpData), record->cbData);
    } else {
        frame.lParam = lParam;
    }
    return WriteAll(fd, &frame, sizeof frame) && (data.empty() || WriteAll(fd, data.data(), data.size()));
}

}  // namespace

std::string DirectoryFolder(std::string* error) {
    return userdir::UserFolder("TWR_WINMSG_DIR", "twr-winmsg", "/tmp/twr-winmsg-" + std::to_string(geteuid()), error);
}

bool PeerAccepted(uid_t peerUid) { return peerUid == geteuid(); }

HWND CreateWindow(const std::string& title, WindowProc procedure) {
    const std::string folder = DirectoryFolder();
    if (folder.empty()) return 0;
    State& s = S();
    if (s.listenFd >= 0 && s.folder != folder) return 0;
    if (!OpenEndpoint(folder)) return 0;
    static std::mt19937 random{std::random_device{}()};
    Entry entry{0, getpid(), Now(), title};
    for (int attempt = 0; attempt < 64; ++attempt) {
        const HWND window = static_cast<HWND>(random()) | 0x10u;
        if (s.windows.count(window)) continue;
        if (WriteEntry(folder, window, entry, true)) {
            s.windows[window] = Window{title, std::move(procedure)};
            return window;
        }
    }
    return 0;
}

void DestroyWindow(HWND window) {
    State& s = S();
    if (s.windows.erase(window) == 0) return;
    unlink((s.folder + "/" + EntryName(window)).c_str());
}

bool IsWindow(HWND window) {
    Entry entry;
    return S().windows.count(window) != 0 || FindEntry(window, entry);
}

void SetWindowText(HWND window, const std::string& title) {
    State& s = S();
    auto it = s.windows.find(window);
    if (it == s.windows.end()) return;
    it->second.title = title;
    Entry entry;
    if (!ReadEntry(s.folder, window, entry)) entry = Entry{window, getpid(), Now(), {}};
    entry.title = title;
    WriteEntry(s.folder, window, entry, false);
}

std::string GetWindowText(HWND window) {
    if (auto it = S().windows.find(window); it != S().windows.end()) return it->second.title;
    Entry entry;
    return FindEntry(window, entry) ? entry.title : std::string();
}

pid_t GetWindowProcessId(HWND window) {
    if (S().windows.count(window)) return getpid();
    Entry entry;
    return FindEntry(window, entry) ? entry.pid : 0;
}

WindowProc SetWindowProc(HWND window, WindowProc procedure) {
    auto it = S().windows.find(window);
    if (it == S().windows.end()) return {};
    WindowProc previous = std::move(it->second.procedure);
    it->second.procedure = std::move(procedure);
    return previous;
}

LRESULT CallWindowProc(const WindowProc& procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProc(window, message, wParam, lParam);
}

LRESULT DefWindowProc(HWND window, UINT message, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    if (message == WM_CLOSE) DestroyWindow(window);
    return 0;
}

std::vector<HWND> ListWindows() {
    std::vector<HWND> windows;
    for (const Entry& e : ReadDirectory()) windows.push_back(e.window);
    return windows;
}

BOOL EnumChildWindows(HWND /*parent*/, WndEnumProc procedure, LPARAM parameter) {
    if (!procedure) return FALSE;
    for (HWND window : ListWindows()) {
        if (procedure(window, parameter) == 0) break;
    }
    return TRUE;
}

HWND FindWindow(const std::string& title) {
    for (const Entry& e : ReadDirectory()) {
        if (e.title == title) return e.window;
    }
    return 0;
}

namespace {

// Sends a message and waits for its result, serving this process's own messages meanwhile;
// without a deadline for as long as it takes, else until the deadline on the clock of the named
// objects (a later answer is discarded with the connection).
bool SendAndWait(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const std::int64_t* deadline,
                 LRESULT* result) {
    if (result) *result = 0;
    if (S().windows.count(window)) {
        const LRESULT r = Dispatch(window, message, wParam, lParam);
        if (result) *result = r;
        return true;
    }
    const int fd = Connect(window, deadline);
    if (fd < 0) return false;
    Frame frame;
    frame.kind = kSend;
    frame.window = window;
    frame.message = message;
    frame.wParam = wParam;
    if (!SendFrame(fd, frame, message, lParam)) {
        close(fd);
        return false;
    }
    for (;;) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {S().listenFd, POLLIN, 0}};
        const nfds_t count = S().listenFd >= 0 ? 2 : 1;
        int n;
        if (deadline) {
            const std::int64_t left = *deadline - named::Clock::Now();
            if (left <= 0) break;
            n = named::Clock::Poll(fds, count, left);
        } else {
            n = poll(fds, count, -1);
            if (n < 0 && errno == EINTR) continue;
        }
        if (n < 0) break;
        if (n == 0) continue;
        if (fds[0].revents != 0) {
            Frame reply;
            const bool ok = ReadAll(fd, &reply, sizeof reply) && reply.magic == kMagic && reply.kind == kReply;
            close(fd);
            if (!ok || reply.ok == 0) return false;
            if (result) *result = reply.result;
            return true;
        }
        if (S().listenFd >= 0 && fds[1].revents != 0) ServePending();
    }
    close(fd);
    return false;
}

}  // namespace

bool SendMessageResult(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    return SendAndWait(window, message, wParam, lParam, nullptr, result);
}

bool SendMessageTimeout(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD timeoutMs, LRESULT* result) {
    const std::int64_t deadline = named::Clock::Now() + timeoutMs;
    return SendAndWait(window, message, wParam, lParam, &deadline, result);
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    SendMessageResult(window, message, wParam, lParam, &result);
    return result;
}

bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COPYDATA) return false;
    // A post never waits: when the window's process serves nothing and its queue is full, it fails.
    const std::int64_t now = named::Clock::Now();
    const int fd = Connect(window, &now);
    if (fd < 0) return false;
    Frame frame;
    frame.kind = kPost;
    frame.window = window;
    frame.message = message;
    frame.wParam = wParam;
    const bool ok = SendFrame(fd, frame, message, lParam);
    close(fd);
    return ok;
}

int ServePending() {
    State& s = S();
    int served = 0;
    while (s.listenFd >= 0) {
        const int fd = accept4(s.listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ServeConnection(fd)) ++served;
        close(fd);
    }
    return served;
}

int WaitAndServe(int milliseconds) {
    if (S().listenFd < 0) return 0;
    pollfd fd{S().listenFd, POLLIN, 0};
    if (poll(&fd, 1, milliseconds) <= 0) return 0;
    return ServePending();
}

int ListenFd() { return S().listenFd; }

pid_t CurrentSenderProcess() { return S().sender; }

void ResetWindowMessages() {
    State& s = S();
    // A forked child leaves the entries and the endpoint of its parent alone.
    const bool own = s.owner == getpid();
    if (own) {
        for (const auto& [window, w] : s.windows) unlink((s.folder + "/" + EntryName(window)).c_str());
    }
    s.windows.clear();
    if (s.listenFd >= 0) {
        close(s.listenFd);
        if (own) unlink(s.endpoint.c_str());
    }
    s.owner = 0;
    s.listenFd = -1;
    s.folder.clear();
    s.endpoint.clear();
    s.sender = 0;
}

}  // namespace twr::winmsg
