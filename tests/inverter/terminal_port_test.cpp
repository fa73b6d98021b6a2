// The operator-terminal ports over the link object, with the simulated operator terminal on a
// pseudo-terminal mapped as COM port 3 and on the simulated USB bus, relaying to a simulated
// inverter (station 0, CR, a wait digit in the frame). The handshake's pauses run on the stepped
// clock.
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "inverter/client_process.h"
#include "inverter/link_frame.h"
#include "inverter/terminal_port.h"
#include "outside/terminal/terminal_fixture.h"
#include "outside/terminal/terminal_frame.h"
#include "platform/named/named.h"

namespace twr::inverter {
namespace {

using namespace std::chrono_literals;

constexpr std::int32_t kReceiveTimeout = static_cast<std::int32_t>(0x80110004u);

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

class TerminalPortTest : public test::TerminalFixture {
protected:
    void TearDown() override {
        if (port) port->Disconnect();
        port.reset();
        named::UseRealClock();
        test::TerminalFixture::TearDown();
    }
    // A serial terminal port on COM 3 at 19200 (wait digit 0, CR), connected.
    std::int32_t ConnectSerial(std::int32_t timeoutMs = 3000, std::int32_t baud = 19200) {
        port = std::make_unique<TerminalSerialPort>(3, baud);
        return port->Connect(1000, 0, 1, timeoutMs);
    }
    std::int32_t ConnectUsb(std::int32_t timeoutMs = 3000) {
        port = std::make_unique<TerminalUsbPort>();
        return port->Connect(1000, 0, 1, timeoutMs);
    }
    std::int32_t ReadParameter7(std::string& data) { return port->Read(true, "64", "0007", "", 12, data); }
    std::string Inverter(const std::string& command) { return line->Control(command); }

    std::unique_ptr<TerminalPort> port;
};

TEST(TerminalFrameTest, SpeedByteRequestLayoutAndDoubling) {
    struct Case {
        std::int32_t baud, timeout;
        bool usb;
        int expected;
    };
    for (const Case& c : {Case{19200, 3000, false, 0x62}, Case{19200, 7000, false, 0xA2}, Case{19200, 10, false, 0x02},
                          Case{9600, 5000, false, 0xA1}, Case{115200, 999, false, 0x15}, Case{19200, 3000, true, 0x60}})
        EXPECT_EQ(SpeedByte(c.baud, c.timeout, c.usb), c.expected) << c.baud << " " << c.timeout;
    // A payload holding 10h: the length field counts it once, the line carries it twice; the
    // sequence number 10h is doubled too, the DLE ETX at the end is not.
    const std::string payload = std::string("A\x10") + "B";
    const std::string request = terminal::RequestFrame(0x10, payload);
    ASSERT_EQ(request.size(), 42u + 3 + 4);
    EXPECT_EQ(request.substr(0, 2), Bytes({0x10, 0x02}));
    EXPECT_EQ(request.substr(18, 2), Bytes({25, 0}));
    EXPECT_EQ(request.substr(32, 10), Bytes({0x0E, 0x02, 0x10, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01, 0x00}));
    EXPECT_EQ(request.substr(42, 3), payload);
    EXPECT_EQ(request.substr(45, 2), Bytes({0x10, 0x03}));
    EXPECT_EQ(request.substr(47), LinkChecksum(request.substr(2, 43)));
    const std::string line = terminal::Stuff(request);
    EXPECT_EQ(line.size(), request.size() + 2);
    EXPECT_EQ(line.substr(34, 3), Bytes({0x10, 0x10, 0x00}));
    EXPECT_EQ(line.substr(line.size() - 4, 2), Bytes({0x10, 0x03}));
    EXPECT_EQ(terminal::Unstuff(line), request);
    // A speed frame doubles its speed byte 10h only.
    EXPECT_EQ(terminal::Stuff(terminal::SpeedFrame(0x10)),
              Bytes({0x00, 0x10, 0x02, 0xFF, 0xFF, 0xFC, 0x10, 0x10, 0x10, 0x03}));
}

TEST_F(TerminalPortTest, ConnectsAtTheTerminalsSpeedAndReadsAndWritesTheInverter) {
    Attach(19200);
    named::UseSteppedClock();
    TerminalSerialPort idle(3, 19200);
    EXPECT_EQ(idle.Write(true, "64", "8007", "00007800"), static_cast<std::int32_t>(terminal::kNotOpen))
        << "never connected";
    ASSERT_EQ(ConnectSerial(1), 0);
    EXPECT_EQ(port->TimeoutMs(), 10) << "1 ms is raised to 10 ms";
    port->Disconnect();
    ASSERT_EQ(ConnectSerial(3000), 0);
    EXPECT_EQ(port->TimeoutMs(), 3000);
    EXPECT_EQ(port->Write(true, "64", "8007", "00007800"), 0);
    EXPECT_EQ(Inverter("get 7"), "ok 120");
    std::string data;
    ASSERT_EQ(ReadParameter7(data), 0);
    EXPECT_EQ(data, "000700007822");
    // A refusal "B" (11) is reported as 26, a refusal of the wrong length and a write answered by
    // anything but ACK as 258.
    ASSERT_EQ(Inverter("relay refuse 11"), "ok");
    EXPECT_EQ(port->Write(true, "64", "8007", "00007800"), 26);
    ASSERT_EQ(Inverter("relay raw 153634420D"), "ok");  // NAK "64" "B" CR: one code digit short
    EXPECT_EQ(port->Write(true, "64", "8007", "00007800"), 258);
    ASSERT_EQ(Inverter("relay raw 5836340D"), "ok");  // "X64" CR: the length of an ACK
    EXPECT_EQ(port->Write(true, "64", "8007", "00007800"), 258);
    ASSERT_EQ(Inverter("relay corrupt-sum"), "ok");
    EXPECT_EQ(ReadParameter7(data), 258);
    EXPECT_EQ(ReadParameter7(data), 0);
    // The analog monitor answers 4 more characters (the converter's reading): the monitor read
    // takes the long answer; for a plain read of the same length it is larger than the capacity.
    ASSERT_EQ(Inverter("analog 0 500"), "ok 500");
    ASSERT_EQ(port->ReadAnalogMonitor(true, "64", "0386", "1000", 8, data), 0);
    EXPECT_EQ(data, "01F40025");
    EXPECT_EQ(port->Read(true, "64", "0386", "1000", 8, data), 38);
}

TEST_F(TerminalPortTest, ATerminalHearingOnly9600MakesTheHandshakeFallBackAndReopen) {
    Attach(9600);
    named::UseSteppedClock();
    const std::int64_t start = named::Clock::Now();
    ASSERT_EQ(ConnectSerial(3000), 0);
    // One attempt at 19200 unanswered, the reopen at 9600 and its pause, the answer, the reopen
    // at 19200 after 200 ms.
    EXPECT_GE(named::Clock::Now() - start, 1000 + 200);
    EXPECT_EQ(terminal->Terminal().ExpectedRate(), 19200);
    std::string data;
    EXPECT_EQ(ReadParameter7(data), 0);
    EXPECT_EQ(data, "000700003222");
}

TEST_F(TerminalPortTest, ASilentTerminalGetsItsAttemptsASecondApartAndNoLockIsLeft) {
    Attach();
    ASSERT_EQ(Ctl("silent on"), "ok");
    named::UseSteppedClock();
    const std::int64_t start = named::Clock::Now();
    EXPECT_EQ(ConnectSerial(3000), kReceiveTimeout);
    // Four attempts on serial from t0 a second apart (the pause of the fallback within the first).
    EXPECT_GE(named::Clock::Now() - start, 4000);
    EXPECT_LT(named::Clock::Now() - start, 5000);
    named::NamedMutex lock;
    ASSERT_TRUE(lock.Open("TSINV_MTX_DPX_SIO03"));
    // Another thread: the port's own thread would take its recursive lock whoever holds it.
    std::thread other([&] {
        EXPECT_EQ(lock.Wait(0), named::WaitResult::Acquired) << "the port lock was let go";
        lock.Release();
    });
    other.join();
    // On USB three attempts.
    const std::int64_t usbStart = named::Clock::Now();
    EXPECT_EQ(ConnectUsb(3000), kReceiveTimeout);
    EXPECT_GE(named::Clock::Now() - usbStart, 3000);
    EXPECT_LT(named::Clock::Now() - usbStart, 4000);
    // The ports were closed: the terminal's line is free for a new connection.
    ASSERT_EQ(Ctl("silent off"), "ok");
    EXPECT_EQ(ConnectSerial(3000), 0);
    port->Disconnect();
    EXPECT_EQ(ConnectUsb(3000), 0);
}

TEST_F(TerminalPortTest, SpeedAnswerStatusCountsOnSerialOnlyAndTrailingBytesAreLeftBehind) {
    Attach();
    named::UseSteppedClock();
    ASSERT_EQ(Ctl("status 14"), "ok");
    EXPECT_EQ(ConnectSerial(), 258);
    EXPECT_EQ(ConnectUsb(), 0);
    port->Disconnect();
    ASSERT_EQ(Ctl("status 15"), "ok");
    ASSERT_EQ(Ctl("trailing 5"), "ok");
    ASSERT_EQ(ConnectSerial(), 0);
    std::string data;
    EXPECT_EQ(ReadParameter7(data), 0);
}

TEST_F(TerminalPortTest, FramesOfOtherSequenceNumbersAreSkippedAndAFloodEndsAfterTheTimeOut) {
    Attach();
    ASSERT_EQ(ConnectUsb(500), 0);
    ASSERT_EQ(Ctl("foreign 2"), "ok");
    std::string data;
    ASSERT_EQ(ReadParameter7(data), 0);
    EXPECT_EQ(data, "000700003222");
    ASSERT_EQ(Ctl("flood on"), "ok");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadParameter7(data), 257);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    ASSERT_EQ(Ctl("flood off"), "ok");
    // Answers of 47 bytes and with a length field of 23.
    std::this_thread::sleep_for(100ms);
    ASSERT_EQ(Ctl("short"), "ok");
    EXPECT_EQ(ReadParameter7(data), 258);
    ASSERT_EQ(Ctl("length23"), "ok");
    EXPECT_EQ(ReadParameter7(data), 258);
    EXPECT_EQ(ReadParameter7(data), 0);
}

TEST_F(TerminalPortTest, TheSequenceCounterWrapsAndRawCommandsCarryWhatTheyAreGiven) {
    Attach();
    named::UseSteppedClock();
    ASSERT_EQ(ConnectSerial(), 0);
    auto* counter = static_cast<std::uint8_t*>(named::SharedDataSection::Attach("TesselInv", 1));
    ASSERT_NE(counter, nullptr);
    *counter = 255;
    std::string data;
    ASSERT_EQ(ReadParameter7(data), 0) << "the request carried 255";
    EXPECT_EQ(*counter, 0);
    ASSERT_EQ(ReadParameter7(data), 0);
    EXPECT_EQ(*counter, 1);
    named::SharedDataSection::Detach("TesselInv");
    // Lead type 4 with no sum: the bytes and the terminator only, so the caller's own request is
    // what the inverter hears.
    const std::string own = BuildLinkFrame(true, "64", "0007", 0, "", 0);
    std::string answer;
    ASSERT_EQ(port->RawCommand(4, true, own, answer), 0);
    EXPECT_EQ(answer.substr(0, 15), std::string(1, kStx) + "64000700003222");
    // Lead type 0 with the sum: ENQ, the bytes, their sum, the terminator.
    ASSERT_EQ(port->RawCommand(0, false, "6400070", answer), 0);
    EXPECT_EQ(answer.substr(0, 15), std::string(1, kStx) + "64000700003222");
}

// Two processes on COM 3 besides this one: their exchanges take turns under the port's lock, and
// each takes only its own answers.
TEST_F(TerminalPortTest, ProcessesSharingOneTerminalPortEachGetTheirOwnAnswers) {
    Attach();
    named::UseSteppedClock();
    ASSERT_EQ(ConnectSerial(), 0);
    std::string seven, three;
    ASSERT_EQ(ReadParameter7(seven), 0);
    ASSERT_EQ(port->Read(true, "64", "0003", "", 12, three), 0);
    ASSERT_NE(seven, three);
    test::ClientProcess a({TWR_TERMINAL_PORT_CLIENT}), b({TWR_TERMINAL_PORT_CLIENT});
    ASSERT_EQ(a.Ask("serial 3 19200 5000").error, 0);
    ASSERT_EQ(b.Ask("serial 3 19200 5000").error, 0);
    ASSERT_TRUE(a.Tell("reads 25 0007 12 " + seven));
    ASSERT_TRUE(b.Tell("reads 25 0003 12 " + three));
    int mine = 0;
    for (int k = 0; k < 10; ++k) {
        std::string data;
        if (ReadParameter7(data) == 0 && data == seven) ++mine;
    }
    const test::ClientOutcome fromA = a.Answer(), fromB = b.Answer();
    EXPECT_EQ(fromA.data, "25") << fromA.error;
    EXPECT_EQ(fromB.data, "25") << fromB.error;
    EXPECT_EQ(mine, 10);
    EXPECT_NE(Ctl("state").find("requests 62 answers 62"), std::string::npos) << Ctl("state");
    EXPECT_EQ(a.Ask("read 0003 12").data, three);
    EXPECT_EQ(b.Ask("write 8007 00007800").error, 0);
    EXPECT_EQ(Inverter("get 7"), "ok 120");
}

TEST_F(TerminalPortTest, APortLockHeldByAnotherProcessBeyondTheTimeOutGives257AndTheLinkStaysOpen) {
    Attach();
    named::UseSteppedClock();
    ASSERT_EQ(ConnectSerial(300), 0);
    test::ClientProcess other({TWR_TERMINAL_PORT_CLIENT});
    ASSERT_EQ(other.Ask("serial 3 19200 3000").error, 0);
    ASSERT_EQ(other.Ask("hold 1500").error, 0);  // answers once it holds the lock
    std::string data;
    EXPECT_EQ(ReadParameter7(data), 257);
    EXPECT_EQ(other.Answer().error, 0);  // let go
    EXPECT_EQ(ReadParameter7(data), 0);
    EXPECT_EQ(data, "000700003222");
}

}  // namespace
}  // namespace twr::inverter
