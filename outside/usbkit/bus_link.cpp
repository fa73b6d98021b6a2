/*
 * Cuts a socket's byte stream into text lines and turns words into numbers and bytes. Fill appends
 * what one read brings to `in_`, and TakeBufferedLine cuts whole lines off its front. ReadLine
 * repeats the two with a poll between them; an owner with its own poll loop can call them
 * directly. To end a connection whose reader runs on another thread, call Shutdown, join the
 * reader, then Close.
 */
#include "outside/usbkit/bus_link.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "platform/winmsg/winmsg.h"

namespace twr::usbkit {

std::string BusSocketPath(std::string* error) {
    std::string why;
    const std::string folder = winmsg::DirectoryFolder(&why);
    if (folder.empty()) {
        if (error) *error = "no window-message folder: " + why;
        return {};
    }
    const std::string path = folder + "/usbbus";
    // The array must also hold the ending zero: with Linux's 108 bytes, the longest path that
    // passes has 107 characters.
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) {
        if (error) *error = "the bus's path is too long: " + path;
        return {};
    }
    return path;
}

std::string ToHex(const void* data, std::size_t length) {
    static const char digits[] = "0123456789ABCDEF";
    const auto* p = static_cast<const unsigned char*>(data);
    std::string text;
    text.reserve(length * 2);
    for (std::size_t k = 0; k < length; ++k) {
        text += digits[p[k] >> 4];
        text += digits[p[k] & 15];
    }
    return text;
}

// Two digits make a byte: "8a" gives 8 * 16 + 10 = 138. An odd length leaves `bytes` untouched; a
// bad digit leaves in it what was decoded before.
bool FromHex(const std::string& text, std::string& bytes) {
    if (text.size() % 2 != 0) return false;
    bytes.clear();
    const auto digit = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (std::size_t k = 0; k < text.size(); k += 2) {
        const int high = digit(text[k]), low = digit(text[k + 1]);
        if (high < 0 || low < 0) return false;
        bytes += static_cast<char>(high * 16 + low);
    }
    return true;
}

std::vector<std::string> SplitWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool ToUint(const std::string& word, std::uint32_t& value) {
    // strtoull would read an empty word as 0 and wrap a negative number to a large one, so both
    // are refused first. On failure `value` keeps its old content.
    if (word.empty() || word[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    if (*end != '\0' || errno != 0 || v > 0xFFFFFFFFull) return false;
    value = static_cast<std::uint32_t>(v);
    return true;
}

LineConnection::~LineConnection() { Close(); }

bool LineConnection::Connect(const std::string& path) {
    // Drops an earlier connection along with any half-received line, which must not be joined to
    // the new peer's first line.
    Close();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) {
        ::close(fd);
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    in_.clear();
    return true;
}

bool LineConnection::Send(const std::string& line) {
    // Held for the whole line, since send may take it in pieces and another thread's line must not
    // land between them.
    std::lock_guard lock(sendMutex_);
    if (fd_ < 0) return false;
    const std::string text = line + "\n";
    std::size_t sent = 0;
    while (sent < text.size()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and by default end
        // the process; here it returns false.
        const ssize_t n = ::send(fd_, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// With "A\nB\nC" buffered, two calls give "A" and "B"; "C" stays until its line break arrives.
bool LineConnection::TakeBufferedLine(std::string& line) {
    const std::size_t end = in_.find('\n');
    if (end == std::string::npos) return false;
    line = in_.substr(0, end);
    in_.erase(0, end + 1);
    return true;
}

// Blocks when nothing has arrived, so callers poll first.
bool LineConnection::Fill() {
    if (fd_ < 0) return false;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        in_.append(chunk, static_cast<std::size_t>(n));
        return true;
    }
}

bool LineConnection::ReadLine(std::string& line, int timeoutMs) {
    while (!TakeBufferedLine(line)) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        // After a time-out the partial line stays in `in_`, and a later call goes on with it.
        if (ready <= 0) return false;
        if (!Fill()) return false;
    }
    return true;
}

// Keeping the descriptor open matters: once closed, its number could go to another file while the
// reader still uses it.
void LineConnection::Shutdown() {
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void LineConnection::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
}

}  // namespace twr::usbkit
