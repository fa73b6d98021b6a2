/*
 * Carries one-line requests to a server over a Unix domain socket and brings back the answer.
 * LineControlRequest and Start build the same path from prefix and name, which is how they meet.
 * Run, on its own thread, serves one client at a time: it reads a line, passes it to execute_,
 * sends the result and closes the connection, and that close ends the answer. Stop joins the
 * thread before it closes fd_, which Run uses.
 */
#include "platform/winmsg/line_control.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/winmsg/winmsg.h"

namespace twr::winmsg {

namespace {

bool SocketPath(const std::string& prefix, const std::string& name, std::string& path, std::string* error) {
    std::string why;
    const std::string folder = DirectoryFolder(&why);
    if (folder.empty()) {
        if (error) *error = "no window-message folder: " + why;
        return false;
    }
    path = folder + "/" + prefix + "-" + name;
    // Equal length is refused too, because Address copies the terminating zero into sun_path
    // without a check of its own.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = "the control's path is too long: " + path;
        return false;
    }
    return true;
}

sockaddr_un Address(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return addr;
}

bool SendAll(int fd, const std::string& text) {
    std::size_t sent = 0;
    while (sent < text.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer
        // into an error instead of a SIGPIPE, which by default ends the process.
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads up to the end of the line (a request) or of the stream (an answer).
std::string Receive(int fd, bool line) {
    std::string text;
    char chunk[512];
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(chunk, static_cast<std::size_t>(n));
        if (line && text.find('\n') != std::string::npos) return text.substr(0, text.find('\n'));
        if (text.size() > 65536) break;
    }
    return text;
}

}  // namespace

// Destroying a thread that is still joinable would end the program.
LineControlServer::~LineControlServer() { Stop(); }

bool LineControlServer::Start(const std::string& name, std::string* error) {
    if (fd_ >= 0) return true;
    if (!SocketPath(prefix_, name, path_, error)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    ::unlink(path_.c_str());  // a socket left by an ended server of the same name
    sockaddr_un addr = Address(path_);
    // bind creates the socket file, so the mask leaves it to the owner alone; the mask belongs to
    // the whole process and is put back right after.
    const mode_t old = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::umask(old);
    if (!bound || ::listen(fd, 8) != 0) {
        if (error) *error = std::strerror(errno);
        ::close(fd);
        return false;
    }
    // Run reads both fields, so they are set before the thread starts; stop_ may still be true
    // from an earlier Stop.
    fd_ = fd;
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// Waits for a request in progress to finish; an idle Run notices stop_ within about 50 ms.
// execute_ must not call this, as the thread would join itself.
void LineControlServer::Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) {
        ::close(fd_);
        ::unlink(path_.c_str());
    }
    fd_ = -1;
}

void LineControlServer::Run() {
    while (!stop_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        ucred cred{};
        socklen_t length = sizeof cred;
        // A peer that is not accepted is closed without an answer, which LineControlRequest
        // reports as "error no answer".
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &cred, &length) == 0 && PeerAccepted(cred.uid)) {
            // Without a limit on each recv, one silent client would hold up the other clients and
            // Stop.
            timeval timeout{5, 0};
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            const std::string request = Receive(client, true);
            SendAll(client, execute_(request) + "\n");
        }
        ::close(client);
    }
}

// Failures found on this side come back as text beginning with "error ", in the same string as an
// answer; device serves only to word a message.
std::string LineControlRequest(const std::string& prefix, const std::string& name, const std::string& line,
                               const std::string& device) {
    std::string path, error;
    if (!SocketPath(prefix, name, path, &error)) return "error " + error;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::string("error ") + std::strerror(errno);
    sockaddr_un addr = Address(path);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // Taken before close, which may change errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        return "error no " + device + " answers at " + path + ": " + why;
    }
    timeval timeout{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (SendAll(fd, line + "\n")) answer = Receive(fd, false);
    ::close(fd);
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    return answer.empty() ? "error no answer" : answer;
}

}  // namespace twr::winmsg
