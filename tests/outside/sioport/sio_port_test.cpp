// The Sio calls of the serial-port library over a pseudo-terminal mapped as COM port 3; the test
// plays the far end.
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "outside/sioport/pseudo_terminal.h"
#include "outside/sioport/sio_port.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::sioport {
namespace {

class SioPortTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        ASSERT_TRUE(OpenPseudoTerminal(far));
        ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", far.path), 0);
    }
    void TearDown() override {
        ClosePseudoTerminal(far);
        test::TwrFixture::TearDown();
    }
    std::int32_t Open(std::int32_t baud = 19200, std::int32_t stop = 2) {
        std::int32_t handle = 0;
        EXPECT_EQ(SioOpen(3, baud, 8, 2, stop, 9, 1000, 30000, 2048, &handle), 1);
        return handle;
    }
    // The line's rate and stop bits as the far end sees them.
    std::pair<speed_t, bool> Line() const {
        termios t{};
        ::tcgetattr(far.slave, &t);
        return {::cfgetospeed(&t), (t.c_cflag & CSTOPB) != 0};
    }
    void Answer(const std::string& bytes) {
        ASSERT_EQ(::write(far.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    std::string Heard() {
        pollfd p{far.master, POLLIN, 0};
        ::poll(&p, 1, 5000);
        char buffer[256];
        const ssize_t n = ::read(far.master, buffer, sizeof buffer);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }

    PseudoTerminal far;
};

TEST_F(SioPortTest, OpenTakesTheLinksCodesAndRefusesOthers) {
    struct Case {
        const char* what;
        std::int32_t port, baud, bits, parity, stop;
    } refused[] = {
        {"port 0", 0, 19200, 8, 2, 2},      {"a rate it has not", 3, 12345, 8, 2, 2},
        {"4 data bits", 3, 19200, 4, 2, 2}, {"parity 3", 3, 19200, 8, 3, 2},
        {"stop code 1", 3, 19200, 8, 2, 1}, {"a port without device", 5, 19200, 8, 2, 2},
    };
    for (const Case& c : refused) {
        std::int32_t handle = -7;
        EXPECT_EQ(SioOpen(c.port, c.baud, c.bits, c.parity, c.stop, 9, 100, 30000, 2048, &handle), 0) << c.what;
        EXPECT_EQ(handle, -7) << c.what;
    }
    const std::int32_t h = Open(300, 0);
    EXPECT_NE(h, 0);
    EXPECT_EQ(Line(), std::make_pair(speed_t{B300}, false));
    // A second handle of the same device: its settings are the device's, for both.
    const std::int32_t second = Open(19200, 2);
    EXPECT_NE(second, h);
    EXPECT_EQ(Line(), std::make_pair(speed_t{B19200}, true));
    EXPECT_EQ(SioSetState(h, 600, 8, 1, 0, 9), 1);
    EXPECT_EQ(Line(), std::make_pair(speed_t{B600}, false));
    EXPECT_EQ(SioSetState(h, 600, 8, 1, 1, 9), 0);
    // A closed handle is no handle, and its number is not given out again.
    EXPECT_EQ(SioClose(h), 1);
    EXPECT_EQ(SioClose(h), 0);
    EXPECT_EQ(SioSetTimeouts(h, 10), 0);
    EXPECT_EQ(SioSend(h, "x", 1, 10), 0);
    EXPECT_NE(Open(), h);
    EXPECT_EQ(SioSend(second, "abc", 3, 100), 1);
    EXPECT_EQ(Heard(), "abc");
}

TEST_F(SioPortTest, ReceiveEndsAtTheLengthOrTheTimeOut) {
    const std::int32_t h = Open();
    char buffer[16];
    std::int32_t count = -1;
    // Nothing within the time-out.
    EXPECT_EQ(SioReceive(h, buffer, 4, &count, 50), 0);
    EXPECT_EQ(count, 0);
    // All of it; more waiting stays for the next call.
    Answer("abcdef");
    EXPECT_EQ(SioReceive(h, buffer, 4, &count, 1000), 1);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    // Short after the time-out.
    EXPECT_EQ(SioReceive(h, buffer, 4, &count, 50), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    // Time-out 0 takes what waits; length 0 takes nothing.
    Answer("gh");
    pollfd p{far.slave, POLLIN, 0};  // the same device's input: the bytes have come through
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    EXPECT_EQ(SioReceive(h, buffer, 0, &count, 0), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SioReceive(h, buffer, 16, &count, 0), 1);
    EXPECT_EQ(count, 2);
    // The handle's own time-out serves a call given none.
    ASSERT_EQ(SioSetTimeouts(h, 30), 1);
    EXPECT_EQ(SioReceive(h, buffer, 1, &count, -1), 0);
}

}  // namespace
}  // namespace twr::sioport
