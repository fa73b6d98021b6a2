// The direct serial link against the simulated older amplifier on a pseudo-terminal pair.
#include <thread>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/selection_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/direct_serial.h"
#include "comm/wiring.h"
#include "outside/sioport/older_amplifier.h"
#include "outside/sioport/serial_port.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "support/process_state.h"
#include "support/twr_fixture.h"

namespace twr {
namespace {

constexpr char SOH = 1, STX = 2, ETX = 3;

class DirectSerialTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ASSERT_TRUE(SUCCEEDED(test::ResetProcessState()));
        sioport::OlderAmplifierDescription d = sioport::DefaultOlderDescription();
        d.parameters[0x30] = {'1', '3', 0x000064};
        d.station = '5';
        Start(d);
        app::SerialPortIndex = 0;
        app::SerialBaudRate = 9600;
        app::NoParityMode = false;
        app::StationFlag = 0;
        app::StationChar = "0";
        app::AmplifierType = 10;
        comm::DirectSerialLink().waitMs = 300;
    }
    void TearDown() override {
        comm::ResetDirectSerial();
        amp.reset();
        TwrFixture::TearDown();
    }
    void Start(const sioport::OlderAmplifierDescription& d) {
        comm::ResetDirectSerial();
        amp = std::make_unique<sioport::OlderAmplifier>(d);
        ASSERT_TRUE(amp->Start());
        ASSERT_EQ(
            reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice1", amp->DevicePath()),
            0);
    }
    // Lets the replies to frames sent after the last read was over arrive (the next frame's
    // clearing drops them).
    static void Settle() { std::this_thread::sleep_for(std::chrono::milliseconds(200)); }
    // The frames and EOTs the amplifier received, waiting a moment for the last to arrive.
    std::vector<std::string> Received() {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return amp->Received();
    }
    static std::string Frame(const std::string& inner) {
        return std::string(1, SOH) + inner + comm::FrameChecksum(inner);
    }

    std::unique_ptr<sioport::OlderAmplifier> amp;
};

TEST_F(DirectSerialTest, FrameChecksumIsTheLastTwoHexDigitsOfTheSum) {
    EXPECT_EQ(comm::FrameChecksum(std::string("05") + STX + "01" + ETX), "CB");
    EXPECT_EQ(comm::FrameChecksum("\x0f"), "F");
    EXPECT_EQ(comm::FrameChecksum(std::string(3, 'z')), "6E");  // 3 x 122 = 0x16E
    EXPECT_EQ(comm::FrameChecksum(""), "0");
}

TEST_F(DirectSerialTest, FramesCarryTheStationCharacterWhenAsked) {
    struct Case {
        std::int32_t flag;
        std::int16_t type;
        const char* station;
        std::string inner;  // after SOH, before the checksum
    };
    const Case cases[] = {
        {0, 10, "5", std::string("05") + STX + "01" + ETX},
        {1, 10, "5", std::string("505") + STX + "01" + ETX},
        {1, 12, "10", std::string("A05") + STX + "01" + ETX},  // type 12: the letter for 10
        {1, 12, "9", std::string("905") + STX + "01" + ETX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.station + std::to_string(c.type));
        app::StationFlag = c.flag;
        app::AmplifierType = c.type;
        app::StationChar = c.station;
        comm::SerialSendFrame("05", "01");
        EXPECT_EQ(comm::LastFrame, Frame(c.inner));
    }
    // A port that cannot be opened: nothing is built or sent.
    comm::ResetDirectSerial();
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice1",
                             (tempDir / "no-such-port").string()),
              0);
    comm::SerialSendFrame("05", "01");
    EXPECT_EQ(comm::LastFrame, "");
    EXPECT_FALSE(comm::DirectSerialPortOpen());
}

TEST_F(DirectSerialTest, ValuesAreReadInTheirDisplayForm) {
    struct Case {
        std::int16_t type;
        const char* number;
        const char* text;
        const char* unit;
        const char* raw;
    };
    const Case cases[] = {
        {10, "01", "100", "10", "000064"},  {10, "03", "-2", "10", "FFFFFE"},     {10, "04", "65535", "10", "00FFFF"},
        {10, "30", "1.00", "13", "000064"}, {10, "20", "00 1  ", "01", "00F1FF"}, {10, "21", "ABCD", "00", "00ABCD"},
        {4, "21", "BCD", "00", "00ABCD"},
    };
    for (const auto flag : {0, 1}) {
        app::StationFlag = flag;
        app::StationChar = "5";
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.number) + " flag " + std::to_string(flag));
            app::AmplifierType = c.type;
            std::string unit, raw;
            EXPECT_EQ(comm::DirectSerialRead("05", c.number, unit, raw), c.text);
            EXPECT_EQ(unit, c.unit);
            EXPECT_EQ(raw, c.raw);
        }
    }
    // Another station's amplifier stays silent: no value.
    app::StationFlag = 1;
    app::StationChar = "3";
    EXPECT_EQ(comm::DirectSerialRead("05", "01"), "");
}

TEST_F(DirectSerialTest, ErrorRepliesAreAnsweredWithTheFrameAtOnce) {
    // Parameter 7F is unknown: every reply is the error reply "B".
    std::string unit = "x", raw = "x";
    EXPECT_EQ(comm::DirectSerialRead("05", "7F", unit, raw), "");
    EXPECT_EQ(unit, "");
    EXPECT_EQ(raw, "");
    const std::string frame = Frame(std::string("05") + STX + "7F" + ETX).substr(1);
    EXPECT_EQ(Received(), std::vector<std::string>(4, frame));  // no EOT: no waiting for a reply
    // SerialReceiveFrame itself gives the last error reply's header.
    Settle();
    amp->ClearReceived();
    comm::SerialSendFrame("05", "7F");
    std::int16_t count = 13;
    EXPECT_EQ(comm::SerialReceiveFrame(count), std::string(1, STX) + "B");
}

TEST_F(DirectSerialTest, BadAndMissingRepliesAreRepeatedThreeTimes) {
    const std::string frame = Frame(std::string("05") + STX + "01" + ETX).substr(1);
    // Two wrong checksums: the third reply is taken.
    amp->CorruptChecksums(2);
    EXPECT_EQ(comm::DirectSerialRead("05", "01"), "100");
    EXPECT_EQ(Received(), std::vector<std::string>(3, frame));
    // Three: "Err" from the frame reader, no value from the read (never characters of "Err").
    amp->ClearReceived();
    amp->CorruptChecksums(3);
    comm::SerialSendFrame("05", "01");
    std::int16_t count = 13;
    EXPECT_EQ(comm::SerialReceiveFrame(count), "Err");
    Settle();
    amp->CorruptChecksums(3);
    EXPECT_EQ(comm::DirectSerialRead("05", "01"), "");
    Settle();
    // No reply at all: EOT and the frame again, three times, then no value.
    amp->ClearReceived();
    amp->DropReplies(4);
    EXPECT_EQ(comm::DirectSerialRead("05", "01"), "");
    EXPECT_EQ(Received(), (std::vector<std::string>{frame, "EOT", frame, "EOT", frame, "EOT", frame}));
    // A reply that stops half-way on the last repetition: no value from its characters.
    amp->DropReplies(3);
    amp->CutReplies(1, 10);
    std::string unit, raw;
    EXPECT_EQ(comm::DirectSerialRead("05", "01", unit, raw), "");
    EXPECT_EQ(raw, "");
}

TEST_F(DirectSerialTest, ReceiveOverflowSendsEotOnce) {
    ASSERT_TRUE(comm::OpenDirectSerialPort());
    for (int round = 0; round < 2; ++round) {
        amp->Flood(3 * sioport::kInputBufferSize);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        comm::DirectSerialLink().port->InBufferCount();
        EXPECT_TRUE(comm::RxOverflowSeen);
    }
    EXPECT_EQ(Received(), std::vector<std::string>{"EOT"});
}

}  // namespace
}  // namespace twr
