// The serial port over a pseudo-terminal pair, against the simulated older amplifier.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "outside/sioport/older_amplifier.h"
#include "outside/sioport/serial_port.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

namespace twr::sioport {
namespace {

using namespace std::chrono_literals;

class SerialPortTest : public test::TwrFixture {};

TEST_F(SerialPortTest, TheDeviceOfAPortComesFromItsSetting) {
    EXPECT_EQ(PortDevice(1), "/dev/ttyS0");
    EXPECT_EQ(PortDevice(3), "/dev/ttyS2");
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice3", "/dev/pts/9"), 0);
    EXPECT_EQ(PortDevice(3), "/dev/pts/9");
    EXPECT_EQ(PortDevice(1), "/dev/ttyS0");
}

TEST_F(SerialPortTest, OpenRefusesWhatItCannotSet) {
    OlderAmplifier amp(DefaultOlderDescription());
    ASSERT_TRUE(amp.Start());
    SerialPort port;
    PortSettings bad;
    bad.baudRate = 12345;
    EXPECT_FALSE(port.Open(amp.DevicePath(), bad));
    bad = {};
    bad.dataBits = 9;
    EXPECT_FALSE(port.Open(amp.DevicePath(), bad));
    EXPECT_FALSE(port.Open((tempDir / "none").string(), PortSettings{}));
    EXPECT_FALSE(port.PortOpen());
    EXPECT_FALSE(port.Output("x"));
    char c;
    EXPECT_FALSE(port.Input(c));
    EXPECT_EQ(port.InBufferCount(), 0u);
    EXPECT_TRUE(port.Open(amp.DevicePath(), PortSettings{}));
    EXPECT_TRUE(port.PortOpen());
}

TEST_F(SerialPortTest, AFrameGoesOutAndItsReplyComesBack) {
    OlderAmplifier amp(DefaultOlderDescription());
    ASSERT_TRUE(amp.Start());
    SerialPort port;
    ASSERT_TRUE(port.Open(amp.DevicePath(), PortSettings{}));
    const std::string inner = std::string("05\x02") + "01\x03";
    ASSERT_TRUE(port.Output("\x01" + inner + OlderChecksum(inner)));
    ASSERT_TRUE(port.WaitForInput(13, 2s));
    std::string reply;
    for (char c; port.Input(c);) reply += c;
    const std::string data = std::string("A10000064\x03");
    EXPECT_EQ(reply, "\x02" + data + OlderChecksum(data));
    // Nothing more comes: the wait ends at its time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(port.WaitForInput(1, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
}

TEST_F(SerialPortTest, TheInputBufferIsBoundedAndReportsItsOverflow) {
    OlderAmplifier amp(DefaultOlderDescription());
    ASSERT_TRUE(amp.Start());
    SerialPort port;
    std::vector<int> events;
    port.onEvent = [&](int e) { events.push_back(e); };
    ASSERT_TRUE(port.Open(amp.DevicePath(), PortSettings{}));
    amp.Flood(kInputBufferSize / 2);
    EXPECT_TRUE(port.WaitForInput(kInputBufferSize / 2, 2s));
    EXPECT_TRUE(events.empty());
    amp.Flood(kInputBufferSize);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(port.InBufferCount(), kInputBufferSize);
    EXPECT_EQ(events, std::vector<int>{kEventRxOverflow});
    port.ClearInput();
    EXPECT_EQ(port.InBufferCount(), 0u);
}

TEST_F(SerialPortTest, DescriptionFilesAreCheckedWhenRead) {
    const auto file = tempDir / "older.json";
    std::ofstream(file) << R"({"station": "3", "parameters": [{"number": 16, "attribute": "0", "decimals": "1",
                             "value": "00F1FF"}]})";
    const OlderAmplifierDescription d = LoadOlderDescription(file.string());
    EXPECT_EQ(d.station, '3');
    ASSERT_EQ(d.parameters.count(16), 1u);
    EXPECT_EQ(d.parameters.at(16).value, 0x00F1FFu);
    EXPECT_EQ(d.parameters.at(16).decimals, '1');
    for (const char* text :
         {R"({"parameters": [{"number": 1, "value": "XYZ"}]})", R"({"parameters": [{"number": 300, "value": "1"}]})",
          R"({"station": "12", "parameters": []})", "not json"}) {
        std::ofstream(file) << text;
        EXPECT_THROW(LoadOlderDescription(file.string()), std::runtime_error) << text;
    }
    EXPECT_THROW(LoadOlderDescription((tempDir / "none.json").string()), std::runtime_error);
}

}  // namespace
}  // namespace twr::sioport
