#include "outside/sioport/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/installation/installation.h"
#include "platform/registry/registry.h"

namespace twr::sioport {

namespace {

bool SpeedOf(int rate, speed_t& speed) {
    switch (rate) {
    case 300: speed = B300; return true;
    case 600: speed = B600; return true;
    case 1200: speed = B1200; return true;
    case 2400: speed = B2400; return true;
    case 4800: speed = B4800; return true;
    case 9600: speed = B9600; return true;
    case 19200: speed = B19200; return true;
    case 38400: speed = B38400; return true;
    case 57600: speed = B57600; return true;
    case 115200: speed = B115200; return true;
    default: return false;
    }
}

bool CharSizeOf(int bits, tcflag_t& size) {
    switch (bits) {
    case 5: size = CS5; return true;
    case 6: size = CS6; return true;
    case 7: size = CS7; return true;
    case 8: size = CS8; return true;
    default: return false;
    }
}

bool Known(const PortSettings& s, speed_t& speed, tcflag_t& size) {
    return SpeedOf(s.baudRate, speed) && CharSizeOf(s.dataBits, size) && (s.stopBits == 1 || s.stopBits == 2);
}

// Closes this copy of the registry's connection when the program ends or the library that holds
// this copy (SioPort) is unloaded; the connection would otherwise stay open with nothing left to
// reach it. Made after the registry was first used, so it goes before the registry's own state.
struct RegistryClosedAtEnd {
    ~RegistryClosedAtEnd() { reg::CloseStore(); }
};

}  // namespace

std::string PortDevice(int port) {
    std::string device;
    const LONG read = reg::GetString(reg::Hive::LocalMachine, install::InstallationKey,
                                     "SerialPortDevice" + std::to_string(port), device);
    static RegistryClosedAtEnd registryClosedAtEnd;
    if (read == 0 && !device.empty()) return device;
    return "/dev/ttyS" + std::to_string(port - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SetLine(int fd, const PortSettings& settings) {
    speed_t speed;
    tcflag_t size;
    if (fd < 0 || !Known(settings, speed, size)) return false;
    termios t{};
    if (::tcgetattr(fd, &t) != 0) return false;
    ::cfmakeraw(&t);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    t.c_cflag |= size | CLOCAL | CREAD;
    if (settings.parity != Parity::None) t.c_cflag |= PARENB;
    if (settings.parity == Parity::Odd) t.c_cflag |= PARODD;
    if (settings.stopBits == 2) t.c_cflag |= CSTOPB;
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
    if (::tcsetattr(fd, TCSANOW, &t) == 0) return true;
    if (errno != EINVAL) return false;
    // A device without parity (a pseudo-terminal) takes the rest and reports the parity it
    // dropped as an invalid setting: what it took is what counts.
    termios now{};
    return ::tcgetattr(fd, &now) == 0 && ::cfgetospeed(&now) == speed &&
           (now.c_cflag & CSTOPB) == (t.c_cflag & CSTOPB) && (now.c_cflag & CREAD) != 0 &&
           (settings.parity != Parity::None || (now.c_cflag & PARENB) == 0);
}

bool SerialPort::Open(const std::string& device, const PortSettings& settings) {
    Close();
    speed_t speed;
    tcflag_t size;
    if (!Known(settings, speed, size)) return false;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    if (!SetLine(fd, settings)) {
        ::close(fd);
        return false;
    }
    ::tcflush(fd, TCIOFLUSH);
    fd_ = fd;
    device_ = device;
    in_.clear();
    return true;
}

void SerialPort::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    device_.clear();
    in_.clear();
}

void SerialPort::Take() {
    if (fd_ < 0) return;
    bool overflow = false;
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n <= 0) break;
        for (ssize_t k = 0; k < n; ++k) {
            if (in_.size() < kInputBufferSize)
                in_.push_back(chunk[k]);
            else
                overflow = true;
        }
    }
    if (overflow && onEvent) onEvent(kEventRxOverflow);
}

std::size_t SerialPort::InBufferCount() {
    Take();
    return in_.size();
}

void SerialPort::ClearInput() {
    if (fd_ < 0) return;
    ::tcflush(fd_, TCIFLUSH);
    // What the device had already passed on is dropped as well.
    char chunk[256];
    while (::read(fd_, chunk, sizeof chunk) > 0) {
    }
    in_.clear();
}

void SerialPort::ClearOutput() {
    if (fd_ >= 0) ::tcflush(fd_, TCOFLUSH);
}

bool SerialPort::Input(char& c) {
    if (in_.empty()) Take();
    if (in_.empty()) return false;
    c = in_.front();
    in_.pop_front();
    return true;
}

bool SerialPort::Output(std::string_view text) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd_, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

bool SerialPort::WaitForInput(std::size_t count, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + timeout;
    for (;;) {
        if (InBufferCount() >= count) return true;
        if (fd_ < 0) return false;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno != EINTR) return false;
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (p.revents & POLLIN) == 0) {
            // The far end is gone: nothing will come; wait out the time without spinning.
            const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
            if (rest.count() > 0) ::poll(nullptr, 0, static_cast<int>(rest.count()));
            return InBufferCount() >= count;
        }
    }
}

}  // namespace twr::sioport
