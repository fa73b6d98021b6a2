// The USB link and connect type 1 of the connection engine over the simulated USB bus, with
// simulated inverters (small description) plugged in by their USB side, each answering from the
// same model as on its serial line.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/connection_context.h"
#include "inverter/drive_operations.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/raw_operations.h"
#include "inverter/usb_link.h"
#include "outside/invsim/configuration.h"
#include "outside/invsim/usb_attachment.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {
namespace {

using namespace std::chrono_literals;
constexpr std::int32_t kProduct = 0x1E1;
const std::string kUsbParameter7 = "000700003222";  // number, value 50, attribute

TEST(UsbLinkFrameTest, FramesAreCutInto61BytePacketsWithTheLastMarked) {
    struct Case {
        std::size_t length;
        std::vector<std::pair<int, std::size_t>> packets;  // sequence, data bytes
    } cases[] = {
        {0, {{0xFF, 0}}},
        {1, {{0xFF, 1}}},
        {61, {{0xFF, 61}}},
        {62, {{0, 61}, {0xFF, 1}}},
        {65, {{0, 61}, {0xFF, 4}}},
        {122, {{0, 61}, {0xFF, 61}}},
        {123, {{0, 61}, {1, 61}, {0xFF, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string frame;
        for (std::size_t k = 0; k < c.length; ++k) frame += static_cast<char>(k);
        const auto packets = UsbLinkPackets(2, frame);
        ASSERT_EQ(packets.size(), c.packets.size());
        std::string joined;
        for (std::size_t k = 0; k < packets.size(); ++k) {
            EXPECT_EQ(packets[k][0], 2);
            EXPECT_EQ(static_cast<unsigned char>(packets[k][1]), c.packets[k].first);
            EXPECT_EQ(static_cast<unsigned char>(packets[k][2]), c.packets[k].second);
            EXPECT_EQ(packets[k].size(), 3 + c.packets[k].second);
            joined += packets[k].substr(3);
        }
        EXPECT_EQ(joined, frame);
    }
    EXPECT_EQ(UsbLinkPackets(2, std::string(15616, 'x')).size(), 256u);
    EXPECT_TRUE(UsbLinkPackets(2, std::string(15617, 'x')).empty());
    // The station probe: 19 bytes.
    EXPECT_EQ(UsbLinkFrame(1, UsbOnlyPayload("FF", "0000", {})), std::string("\x01\x00\x0F\x00\x01"
                                                                             "FF0000\x02"
                                                                             "0000\x03",
                                                                             17) +
                                                                     "11");
}

class UsbLinkTest : public test::InverterFixture {
protected:
    void SetUp() override {
        test::InverterFixture::SetUp();
        ASSERT_EQ(reg::SetDword(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "UsbVendorId", 0x2B7E), 0);
    }
    void TearDown() override {
        state::RunStateResets();  // the link's slots closed before the devices go
        devices.clear();
        inverters.reset();
        test::InverterFixture::TearDown();
    }
    // Inverters of these stations on one line, each plugged into the bus by its USB side.
    void Plug(const std::vector<int>& stations) {
        inverters = std::make_unique<invsim::SerialAttachment>();
        const auto description =
            invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
        for (std::size_t k = 0; k < stations.size(); ++k) inverters->Add(description, stations[k]);
        ASSERT_TRUE(inverters->Start());
        for (std::size_t k = 0; k < stations.size(); ++k) {
            // Two inverters of one station: the second is reached by its USB side only.
            devices.push_back(std::make_unique<invsim::UsbAttachment>(*inverters, stations[k], description.usbVendorId,
                                                                      description.usbProductId));
            std::string error;
            ASSERT_TRUE(devices.back()->Start(&error)) << error;
        }
    }
    std::int32_t Open(std::int32_t station, std::int32_t* error, std::int32_t product = kProduct,
                      std::int32_t timeout = 2000) {
        std::int32_t handle = 0;
        *error = -1;
        UsbLinkOpen(product, station, 0, timeout, &handle, error);
        return handle;
    }
    std::int32_t Read7(std::int32_t h, std::string& answer, const char* station = "67") {
        answer.assign(12, '\0');
        std::int32_t error = -1;
        UsbLinkRead(h, 1, station, "0007", "", 0, answer.data(), 12, &error);
        return error;
    }
    std::string Ctl(const std::string& line) { return inverters->Control(line); }

    std::unique_ptr<invsim::SerialAttachment> inverters;
    std::vector<std::unique_ptr<invsim::UsbAttachment>> devices;
};

TEST_F(UsbLinkTest, OpenProbesEveryDeviceAndTakesTheOneOfTheStation) {
    Plug({1, 3});
    std::int32_t error = 0;
    const std::int32_t h = Open(3, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(h, 0);
    EXPECT_GE(devices[0]->Frames(), 1);
    EXPECT_GE(devices[1]->Frames(), 1);
    std::string answer;
    EXPECT_EQ(Read7(h, answer), 0);
    EXPECT_EQ(answer, kUsbParameter7);
    // A second open of the station: the same handle; another inverter type is refused.
    EXPECT_EQ(Open(3, &error), h);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(Open(3, &error, kProduct + 1), 0);
    EXPECT_EQ(error, kUsbBadArgument);
    EXPECT_EQ(UsbLinkClose(h, &error), 1);
    EXPECT_EQ(Read7(h, answer), 0);  // still open once
    EXPECT_EQ(UsbLinkClose(h, &error), 1);
    EXPECT_EQ(Read7(h, answer), kUsbUnknownHandle);
    EXPECT_EQ(UsbLinkClose(h, &error), 0);
    EXPECT_EQ(error, kUsbUnknownHandle);
    // No inverter of that station.
    EXPECT_EQ(Open(5, &error), 0);
    EXPECT_EQ(error, kUsbNotOpened);
}

TEST_F(UsbLinkTest, StationsOutOfRangeTheAnyStationAndTwoInvertersOfOneStation) {
    Plug({3, 3});
    std::int32_t error = 0;
    EXPECT_EQ(Open(32, &error), 0);
    EXPECT_EQ(error, kUsbBadArgument);
    EXPECT_EQ(Open(3, &error), 0);
    EXPECT_EQ(error, kUsbSeveralInverters);
    const int probes = devices[0]->Frames() + devices[1]->Frames();
    EXPECT_EQ(probes, 2);
    const std::int32_t any = Open(9999, &error);
    ASSERT_NE(any, 0);
    EXPECT_EQ(devices[0]->Frames() + devices[1]->Frames(), probes);  // no probe
    std::string answer;
    EXPECT_EQ(Read7(any, answer), 0);
    EXPECT_EQ(UsbLinkClose(any, &error), 1);
}

TEST_F(UsbLinkTest, RefusalsErrorAnswersAndMalformedAnswers) {
    Plug({3});
    std::int32_t error = 0;
    const std::int32_t h = Open(3, &error);
    ASSERT_NE(h, 0);
    std::string answer;
    ASSERT_EQ(Ctl("@3 usb refuse 11"), "ok");
    EXPECT_EQ(Read7(h, answer), 26);
    // A write answered by 3 bytes that are not ACK.
    ASSERT_EQ(Ctl("@3 usb raw 303030").rfind("ok", 0), 0u);
    EXPECT_EQ(UsbLinkWrite(h, 1, "67", "8007", "00003200", 8, &error), 0);
    EXPECT_EQ(error, kUsbBadAnswer);
    // An answer longer than the capacity: refused, and its rest does not become the next answer.
    ASSERT_EQ(devices[0]->Control("extra 80"), "ok");
    EXPECT_EQ(Read7(h, answer), kUsbBadAnswer);
    EXPECT_EQ(Read7(h, answer), 0);
    EXPECT_EQ(answer, kUsbParameter7);

    char data[64] = {};
    std::int32_t count = -1;
    // The USB-only error answer of an unknown command: its code; one byte longer: 258.
    EXPECT_EQ(UsbLinkSendReceive_usb(h, "03", "0200", "", 0, data, sizeof data, &count, &error), 0);
    EXPECT_EQ(error, 5);
    ASSERT_EQ(devices[0]->Control("extra 1"), "ok");
    EXPECT_EQ(UsbLinkSendReceive_usb(h, "03", "0200", "", 0, data, sizeof data, &count, &error), 0);
    EXPECT_EQ(error, kUsbBadAnswer);
    // The probe's 42 data bytes into a capacity of 10; an announcement beyond the data: 258.
    EXPECT_EQ(UsbLinkSendReceive_usb(h, "FF", "0000", "", 0, data, 10, &count, &error), 1);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(std::string(data, 10), "03SMALL-T1");
    ASSERT_EQ(devices[0]->Control("announce 30"), "ok");
    EXPECT_EQ(UsbLinkSendReceive_usb(h, "FF", "0000", "", 0, data, sizeof data, &count, &error), 0);
    EXPECT_EQ(error, kUsbBadAnswer);
    // An answer split over one-byte packets is put together.
    ASSERT_EQ(devices[0]->Control("split 1"), "ok");
    EXPECT_EQ(Read7(h, answer), 0);
    EXPECT_EQ(answer, kUsbParameter7);
    // Silence: 257 after the time-out.
    ASSERT_EQ(devices[0]->Control("silent on"), "ok");
    EXPECT_EQ(Read7(h, answer), kUsbNoExchange);
}

TEST_F(UsbLinkTest, WritesReachTheModelAndAnUnpluggedDeviceGives1004UntilReopened) {
    Plug({3});
    std::int32_t error = 0;
    std::int32_t h = Open(3, &error);
    ASSERT_NE(h, 0);
    EXPECT_EQ(UsbLinkWrite(h, 1, "67", "8007", "00006400", 8, &error), 1) << error;
    EXPECT_EQ(Ctl("@3 get 7").rfind("ok", 0), 0u);
    std::string answer;
    ASSERT_EQ(Read7(h, answer), 0);
    EXPECT_EQ(answer.substr(4, 6), "000064");
    ASSERT_TRUE(devices[0]->Unplug());
    for (int k = 0; k < 100 && Read7(h, answer) != kUsbUnknownHandle; ++k) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Read7(h, answer), kUsbUnknownHandle);
    EXPECT_EQ(UsbLinkClose(h, &error), 0);
    EXPECT_EQ(error, kUsbUnknownHandle);
    ASSERT_TRUE(devices[0]->Plug());
    h = Open(3, &error);
    ASSERT_NE(h, 0) << error;
    EXPECT_EQ(Read7(h, answer), 0);
    EXPECT_EQ(UsbLinkClose(h, &error), 1);
}

TEST_F(UsbLinkTest, TwoProcessesOnOneDeviceTakeTurnsWithoutMixingTheirAnswers) {
    Plug({3});
    const std::string library = LibraryPath("UsbLink");
    const std::string first = (tempDir / "first.out").string(), second = (tempDir / "second.out").string();
    pid_t a = test::SpawnProgram("usb_link_client", {library, std::to_string(kProduct), "3", "0007", "40"}, first);
    pid_t b = test::SpawnProgram("usb_link_client", {library, std::to_string(kProduct), "3", "0008", "40"}, second);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    int status = 0;
    ASSERT_EQ(waitpid(a, &status, 0), a);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(waitpid(b, &status, 0), b);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFile(first), "ok 40\n");
    EXPECT_EQ(ReadFile(second), "ok 40\n");
}

TEST_F(UsbLinkTest, ThePriorityOfTheCallingThread) {
    Plug({3});
    std::int32_t error = 0;
    const std::int32_t h = Open(3, &error);
    ASSERT_NE(h, 0);
    std::thread worker([&] {
        std::int32_t priority = 99;
        EXPECT_NE(UsbLinkSetPriority(h, -1), 0);
        EXPECT_EQ(UsbLinkGetPriority(h, &priority), 1);
        EXPECT_EQ(priority, -1);
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid))), 5);
        EXPECT_EQ(UsbLinkSetPriority(h, 7), 0);
        EXPECT_EQ(UsbLinkGetPriority(h, &priority), 1);
        EXPECT_EQ(priority, -1);
        EXPECT_EQ(UsbLinkSetPriority(0, 1), 0);
    });
    worker.join();
}

TEST_F(UsbLinkTest, TheEngineReadsAndWritesOverConnectType1) {
    Plug({1, 3});
    ConnectionContext context;
    LONG ret = 0x5A5A;
    ASSERT_EQ(context.SetUsbProtocol(kProduct, 3, 0, 2000, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    ASSERT_EQ(context.Open(1, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    std::string answer;
    EXPECT_EQ(context.ReadCommand(true, "0007", "", 12, answer), kEngineOk);
    EXPECT_EQ(answer, kUsbParameter7);
    EXPECT_EQ(context.WriteCommand(true, "8007", "00006400"), kEngineOk);
    EXPECT_EQ(context.ReadCommand(true, "0007", "", 12, answer), kEngineOk);
    EXPECT_EQ(answer.substr(4, 6), "000064");
    ASSERT_TRUE(devices[1]->Unplug());
    std::int32_t code = kEngineOk;
    for (int k = 0; k < 100 && (code = context.ReadCommand(true, "0007", "", 12, answer)) != kEngineWrongAnswer; ++k)
        std::this_thread::sleep_for(20ms);
    EXPECT_EQ(code, kEngineWrongAnswer);
    EXPECT_EQ(context.Close(&ret), S_OK);
    // Two inverters of one station, none of another.
    ConnectionContext other;
    ASSERT_EQ(other.SetUsbProtocol(kProduct, 5, 0, 2000, &ret), S_OK);
    other.Open(1, &ret);
    EXPECT_EQ(ret, kEngineUsbOpenFailed);
}

TEST_F(UsbLinkTest, TheEngineResetsTheInverterAndHasNoRawTextOverConnectType1) {
    Plug({3});
    ConnectionContext context;
    LONG ret = 0x5A5A;
    ASSERT_EQ(context.SetUsbProtocol(kProduct, 3, 0, 500, &ret), S_OK);
    ASSERT_EQ(context.Open(1, &ret), S_OK);
    ASSERT_EQ(Ctl("trip 48"), "ok");
    // The inverter restarts without answering: success, and the trip is gone.
    ASSERT_EQ(Reset(context, &ret), S_OK) << std::hex << ret;
    LONG a1 = -1;
    ASSERT_EQ(GetTroubleA1(context, &a1, &ret), S_OK);
    EXPECT_EQ(a1, 0x130);
    LPWSTR answer = nullptr;
    EXPECT_EQ(CommandData(context, u"6700070", 0, 0, &answer, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    BYTE bytes[4] = {};
    LONG received = -1;
    EXPECT_EQ(SendReceive(context, 0, -1, bytes, 4, bytes, &received, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadRawSendLength);
    EXPECT_EQ(SendReceive(context, 0, 1, bytes, -1, bytes, &received, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadRawReceiveLength);
    EXPECT_EQ(context.Close(&ret), S_OK);
}

}  // namespace
}  // namespace twr::inverter
