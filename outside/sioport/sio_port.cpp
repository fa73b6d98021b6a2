/*
 * Serves serial ports to C callers through integer handles. SioOpen checks the codes, opens and
 * frames the device and enters it in a process-wide table, where the other calls look the handle
 * up. The table's mutex covers lookup, insertion and removal, not the waits on a device. Sending
 * and receiving try the non-blocking device first and poll only when it would block, against one
 * deadline fixed at the start of the call.
 */
#include "outside/sioport/sio_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>

#include "outside/sioport/serial_port.h"
#include "platform/state/state_resets.h"

namespace twr::sioport {
namespace {

struct OpenPort {
    explicit OpenPort(int descriptor, int timeout) : fd(descriptor), timeoutMs(timeout) {}
    ~OpenPort() { ::close(fd); }
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;
    const int fd;
    std::int32_t timeoutMs;
};

struct Table {
    std::mutex mutex;
    std::map<std::int32_t, std::shared_ptr<OpenPort>> ports;
    std::int32_t next = 1;
};

Table& Ports() {
    static Table table;
    return table;
}

// Hands out a shared pointer, so a close on another thread can remove the entry while the caller
// keeps working on an open descriptor; null for an unknown or closed handle.
std::shared_ptr<OpenPort> Find(std::int32_t handle) {
    Table& t = Ports();
    std::lock_guard lock(t.mutex);
    const auto it = t.ports.find(handle);
    return it == t.ports.end() ? nullptr : it->second;
}

// The link's codes as settings; false for a code the port does not know.
bool SettingsOf(std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity, std::int32_t stopBits,
                PortSettings& s) {
    // Rate and data bits are passed on as they come, for SetLine to judge. After a refusal `s` is
    // partly filled and must not be used.
    s.baudRate = baudRate;
    s.dataBits = dataBits;
    // Mapped case by case because the enum's order differs from the codes: a plain cast would turn
    // code 1, odd, into Parity::Even.
    switch (parity) {
    case 0: s.parity = Parity::None; break;
    case 1: s.parity = Parity::Odd; break;
    case 2: s.parity = Parity::Even; break;
    default: return false;
    }
    if (stopBits != 0 && stopBits != 2) return false;
    s.stopBits = stopBits == 2 ? 2 : 1;
    return true;
}

using SioPortClock = std::chrono::steady_clock;

// Rounds down to whole milliseconds and never goes negative, which poll would take as an endless
// wait. With 0.6 ms left the answer is 0, which callers treat as time run out.
int LeftMs(SioPortClock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SioPortClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Every handle of the process closed, as when the library is loaded.
void CloseAll() {
    Table& t = Ports();
    std::lock_guard lock(t.mutex);
    // `next` is left alone, so a handle from before the reset does not match the first ports
    // opened after it.
    t.ports.clear();
}

}  // namespace
}  // namespace twr::sioport

TWR_STATE_RESET(twr_sioport_reset_anchor, ::twr::state::kRankOutside, "serial port handles", ::twr::sioport::CloseAll)

using namespace twr::sioport;

extern "C" {

std::int32_t SioOpen(std::int32_t port, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                     std::int32_t stopBits, std::int32_t /*flowControl*/, std::int32_t timeoutMs,
                     std::int32_t /*outQueue*/, std::int32_t /*inQueue*/, std::int32_t* handle) {
    PortSettings settings;
    if (handle == nullptr || port < 1 || !SettingsOf(baudRate, dataBits, parity, stopBits, settings)) return 0;
    // O_NONBLOCK keeps the open from waiting for a carrier and lets reads and writes return at
    // once; O_NOCTTY keeps the line from becoming the controlling terminal.
    const int fd = ::open(PortDevice(port).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    if (!SetLine(fd, settings)) {
        ::close(fd);
        return 0;
    }
    ::tcflush(fd, TCIOFLUSH);
    auto open = std::make_shared<OpenPort>(fd, timeoutMs);
    Table& t = Ports();
    std::lock_guard lock(t.mutex);
    // Numbers run on and are not used twice, so a stale handle never names a later port.
    const std::int32_t h = t.next;
    t.next = t.next == INT32_MAX ? 1 : t.next + 1;
    t.ports.emplace(h, std::move(open));
    *handle = h;
    return 1;
}

std::int32_t SioSetState(std::int32_t handle, std::int32_t baudRate, std::int32_t dataBits, std::int32_t parity,
                         std::int32_t stopBits, std::int32_t /*flowControl*/) {
    const auto port = Find(handle);
    PortSettings settings;
    if (!port || !SettingsOf(baudRate, dataBits, parity, stopBits, settings)) return 0;
    return SetLine(port->fd, settings) ? 1 : 0;
}

std::int32_t SioSetTimeouts(std::int32_t handle, std::int32_t timeoutMs) {
    const auto port = Find(handle);
    if (!port) return 0;
    port->timeoutMs = timeoutMs;
    return 1;
}

std::int32_t SioSend(std::int32_t handle, const char* buffer, std::int32_t length, std::int32_t timeoutMs) {
    const auto port = Find(handle);
    if (!port || length < 0 || (length > 0 && buffer == nullptr)) return 0;
    const SioPortClock::time_point end =
        SioPortClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? port->timeoutMs : timeoutMs);
    std::int32_t done = 0;
    while (done < length) {
        const ssize_t n = ::write(port->fd, buffer + done, static_cast<std::size_t>(length - done));
        if (n > 0) {
            done += static_cast<std::int32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{port->fd, POLLOUT, 0};
            const int left = LeftMs(end);
            // Progress is not reported: if 6 of 10 bytes were written when time ran out, the
            // answer is 0 and those 6 stay written.
            if (left == 0 || ::poll(&p, 1, left) <= 0) return 0;
            continue;
        }
        return 0;
    }
    return 1;
}

std::int32_t SioReceive(std::int32_t handle, char* buffer, std::int32_t length, std::int32_t* received,
                        std::int32_t timeoutMs) {
    const auto port = Find(handle);
    if (!port || received == nullptr || length < 0 || (length > 0 && buffer == nullptr)) return 0;
    *received = 0;
    if (length == 0) return 1;
    const SioPortClock::time_point end =
        SioPortClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? port->timeoutMs : timeoutMs);
    std::int32_t got = 0;
    while (got < length) {
        // Reading comes before the clock is checked, so a time-out of 0 still collects waiting
        // bytes. Asked for 10 with 4 waiting, it takes 4, finds no time left and returns 1 with a
        // count of 4.
        const ssize_t n = ::read(port->fd, buffer + got, static_cast<std::size_t>(length - got));
        if (n > 0) {
            got += static_cast<std::int32_t>(n);
            *received = got;
            continue;
        }
        // A raw line's read gives 0 (or "try again") while nothing waits.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return 0;  // the device failed
        const int left = LeftMs(end);
        if (left == 0) break;
        pollfd p{port->fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, left);
        // After an interrupted poll the loop works out the remaining time anew, so signals do not
        // lengthen the wait.
        if (ready < 0 && errno != EINTR) return 0;
        if (ready > 0 && (p.revents & POLLIN) == 0) return 0;  // hung up: the device is gone
    }
    return got > 0 ? 1 : 0;
}

std::int32_t SioClose(std::int32_t handle) {
    Table& t = Ports();
    std::lock_guard lock(t.mutex);
    // Drops only the table's reference; a call still running on this handle holds its own, and the
    // descriptor closes when the last one goes.
    return t.ports.erase(handle) == 1 ? 1 : 0;
}

}  // extern "C"
