// The raw paths of the inverter server through the connection engine: a client's own
// computer-link text and its own bytes, on the serial link (the simulated inverter alone on COM
// port 3) and on the operator-terminal ports (the simulated terminal relaying to the inverter).
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "inverter/connection_context.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/link_frame.h"
#include "inverter/raw_operations.h"
#include "platform/com/com.h"

namespace twr::inverter {
namespace {

constexpr LONG kRawUnset = 0x5A5A;

// A read of parameter 7 as the client writes it: station 0 with a 4-character command (64h), the
// command, the wait digit 0; the lead, sum and terminator are the server's to add.
const std::u16string kReadSevenText = u"6400070";
// The whole request frame, as SendReceive sends it.
std::string ReadSevenFrame() {
    return "\x05"
           "6400070" +
           LinkChecksum("6400070") + "\r";
}
const std::string kReadSevenAnswer =
    "\x02"
    "64000700003222\x03";

class RawOperationsTest : public test::InverterFixture {
protected:
    void TearDown() override {
        context.reset();
        test::InverterFixture::TearDown();
    }
    void OpenSerial() {
        AttachSerial();
        LONG ret = kRawUnset;
        ASSERT_EQ(context->SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 500, &ret), S_OK);
        ASSERT_EQ(context->Open(0, &ret), S_OK);
    }
    void OpenTerminal(LONG type) {
        Attach();
        LONG ret = kRawUnset;
        if (type == 2) {
            ASSERT_EQ(context->SetDPXComProtocol(1000, 3, 19200, 0, 1, 3000, &ret), S_OK);
        } else {
            ASSERT_EQ(context->SetDPXUsbProtocol(1000, 0, 1, 3000, &ret), S_OK);
        }
        ASSERT_EQ(context->Open(type, &ret), S_OK) << std::hex << ret;
    }
    // CommandData's answer as bytes, or its code.
    LONG Command(const std::u16string& text, SHORT lead, SHORT noSum, std::string& answer) {
        LPWSTR received = reinterpret_cast<LPWSTR>(1);
        LONG ret = kRawUnset;
        const HRESULT hr = CommandData(*context, text.c_str(), lead, noSum, &received, &ret);
        EXPECT_EQ(hr, ret == 0 ? S_OK : S_FALSE);
        answer = received ? com::Utf16ToUtf8(std::u16string_view(received)) : std::string();
        if (ret != 0) {
            EXPECT_EQ(received, nullptr);
        }
        CoTaskMemFree(received);
        return ret;
    }
    LONG Exchange(const std::string& bytes, LONG capacity, std::string& answer) {
        std::string buffer(static_cast<std::size_t>(std::max<LONG>(capacity, 1)), '\0');
        LONG received = kRawUnset, ret = kRawUnset;
        const HRESULT hr =
            SendReceive(*context, 0, static_cast<LONG>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()),
                        capacity, reinterpret_cast<BYTE*>(buffer.data()), &received, &ret);
        EXPECT_EQ(hr, ret == 0 ? S_OK : S_FALSE);
        answer = buffer.substr(0, static_cast<std::size_t>(received));
        return ret;
    }

    std::unique_ptr<ConnectionContext> context = std::make_unique<ConnectionContext>();
};

TEST_F(RawOperationsTest, ArgumentsAndStatesAreCheckedBeforeAnythingIsSent) {
    LPWSTR received = nullptr;
    LONG ret = kRawUnset;
    EXPECT_EQ(CommandData(*context, u"00", 0, 0, &received, nullptr), E_POINTER);
    EXPECT_EQ(CommandData(*context, nullptr, 0, 0, &received, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    EXPECT_EQ(CommandData(*context, u"00", 0, 0, &received, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    BYTE bytes[4] = {};
    LONG count = kRawUnset;
    EXPECT_EQ(SendReceive(*context, 0, 1, bytes, 4, nullptr, &count, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);

    OpenTerminal(2);
    std::string answer;
    EXPECT_EQ(Command(u"00", 5, 0, answer), kEngineBadSelector);
    EXPECT_EQ(Command(u"00", 0, 2, answer), kEngineBadSelector);
    // A terminal frame carries at most 1916 payload bytes either way.
    EXPECT_EQ(Exchange(std::string(2000, 'A'), 16, answer), kEngineBadRawSendLength);
    EXPECT_EQ(Exchange("A", 1917, answer), kEngineBadRawReceiveLength);
    EXPECT_EQ(Exchange("A", -1, answer), kEngineBadRawReceiveLength);
    EXPECT_EQ(line->Control("relay counts"), "ok");  // nothing reached the inverter
}

TEST_F(RawOperationsTest, TheTerminalPortsCarryRawTextAndRawFramesToTheInverter) {
    for (const LONG type : {2, 3}) {
        SCOPED_TRACE(type);
        OpenTerminal(type);
        std::string answer;
        ASSERT_EQ(Command(kReadSevenText, 0, 0, answer), 0);
        EXPECT_EQ(answer, kReadSevenAnswer + LinkChecksum("64000700003222") + "\r");
        // The client's own frame: a write of parameter 7, acknowledged.
        const std::string write =
            "\x05"
            "6480070"
            "00006400";
        ASSERT_EQ(Exchange(write + LinkChecksum("648007000006400") + "\r", 64, answer), 0);
        EXPECT_EQ(answer,
                  "\x06"
                  "64\r");
        EXPECT_EQ(line->Control("get 7"), "ok 100");
        // An answer above the client's room.
        EXPECT_EQ(Exchange(ReadSevenFrame(), 4, answer), kEngineAnswerTooLong);
        LONG ret = kRawUnset;
        ASSERT_EQ(line->Control("set 7 50"), "ok");
        ASSERT_EQ(context->Close(&ret), S_OK);
        terminal.reset();
        line.reset();
    }
}

TEST_F(RawOperationsTest, TheSerialLinkSendsTheLeadOnlyWhenAskedAndTheBytesAsTheyStand) {
    OpenSerial();
    std::string answer;
    ASSERT_EQ(Command(kReadSevenText, 0, 0, answer), 0);
    EXPECT_EQ(answer.substr(0, kReadSevenAnswer.size()), kReadSevenAnswer);
    // No lead byte and no sum: the same text is no request for the inverter.
    EXPECT_EQ(Command(kReadSevenText, 4, 1, answer), kEngineNoAnswer);
    // The client's whole frame, with the lead and the sum it wrote itself.
    const std::string frame = ReadSevenFrame();
    ASSERT_EQ(Command(std::u16string(frame.begin(), frame.end() - 1), 4, 1, answer), 0);
    EXPECT_EQ(answer.substr(0, kReadSevenAnswer.size()), kReadSevenAnswer);
    // A raw exchange of a long frame is not limited to the terminal's 1916 bytes.
    ASSERT_EQ(Exchange(std::string(2000, 'x') + frame, 20, answer), 0);
    EXPECT_EQ(answer.substr(0, kReadSevenAnswer.size()), kReadSevenAnswer);
    EXPECT_EQ(Inverter("counts"), "ok\n0007 3");
}

}  // namespace
}  // namespace twr::inverter
