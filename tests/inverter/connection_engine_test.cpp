// The connection engine against the simulated inverter: alone on a pseudo-terminal mapped as COM
// port 3 (station 0, 19200 baud, CR) for the serial link, behind the simulated operator terminal on
// COM port 3 and on the simulated USB bus for the terminal ports.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "inverter/client_process.h"
#include "inverter/connection_context.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/terminal_port.h"
#include "inverter/trace_writer.h"
#include "platform/com/com.h"

namespace twr::inverter {
namespace {

// Drives a ConnectionContext through settings, Open, parameter commands and Close, and compares
// the codes, answers and log files with what the simulated inverter holds. Its methods report
// twice, by an HRESULT and by a code written through the last pointer; S_OK goes with code 0,
// S_FALSE with an engine code and E_POINTER with a null pointer. The settings are stored first and
// take effect at Open, whose type picks the plain serial link (0) or a terminal port (2 serial, 3
// USB). kUnset is put in the code beforehand, so that a call that writes nothing is not mistaken
// for one that reports 0.
constexpr LONG kUnset = 0x5A5A;

// The context sits behind a pointer so that a test can destroy it early or put a new one in its
// place in the middle of a run.
class ConnectionEngineTest : public test::InverterFixture {
protected:
    // The context goes before the base class takes its set-up down. Left to the member's own
    // destructor it would live on until after TearDown, which matters for the tests that end with
    // the link still open.
    void TearDown() override {
        context.reset();
        test::InverterFixture::TearDown();
    }
    // COM port 3 at the inverter's settings, with the wait digit given.
    void SetSerial(LONG waitTime = 0) {
        // The assertions here end just this helper, not the test that called it. After a failure
        // the test runs on, and its next step, normally an Open, fails as well.
        LONG ret = kUnset;
        ASSERT_EQ(context->SetComProtocol(3, 19200, 8, 2, 2, waitTime, 1, 2000, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    // Checks that the HRESULT and the code agree, then hands back the code alone, so a test
    // compares one number. EXPECT is needed here, since ASSERT cannot be used in a function that
    // returns a value.
    LONG OpenType(LONG type) {
        LONG ret = kUnset;
        const HRESULT hr = context->Open(type, &ret);
        EXPECT_EQ(hr, ret == 0 ? S_OK : S_FALSE);
        return ret;
    }
    // The 12 characters asked for are the whole answer: 4 for the number, 6 for the value and 2
    // for the attribute.
    std::int32_t ReadParameter7(std::string& answer) { return context->ReadCommand(true, "0007", "", 12, answer); }

    std::unique_ptr<ConnectionContext> context = std::make_unique<ConnectionContext>();
};

// Cut at the fixed positions this is "0007", "000032" and "22". The digits are hexadecimal, so 32h
// is the 50, and with one decimal it reads as 5.0.
const std::string kEngineParameter7 = "000700003222";  // number, value 50, attribute (1 decimal, unit 2)

// A value that needs more digits than the width is refused, not cut: 100h needs three digits and
// fails at width 2. A negative value counts as its 32-bit pattern, so -1 fits at width 8 and fails
// at width 4.
TEST(StationToHexTest, DigitsPaddingNegativesAndOverflow) {
    struct Case {
        std::int32_t value;
        int width;
        bool ok;
        const char* text;
    } cases[] = {
        {0x64, 2, true, "64"}, {3, 2, true, "03"}, {0xABC, 4, true, "0ABC"},          {-1, 8, true, "FFFFFFFF"},
        {0x100, 2, false, ""}, {-1, 4, false, ""}, {0x7FFFFFFF, 8, true, "7FFFFFFF"},
    };
    for (const Case& c : cases) {
        // The text put in beforehand shows that a refused conversion leaves the output as it was.
        std::string out = "kept";
        EXPECT_EQ(StationToHex(c.value, c.width, out), c.ok) << c.value;
        EXPECT_EQ(out, c.ok ? std::string(c.text) : std::string("kept")) << c.value;
    }
}

// The two numbers after the text are the start position and the count of hexadecimal digits, so
// (4, 6) picks "000032" out of the answer.
TEST(AnswerFieldTest, FixedPositionsSixteenBitsAndTheAttribute) {
    EXPECT_EQ(AnswerField(kEngineParameter7, 0, 4), 7u);
    EXPECT_EQ(AnswerField(kEngineParameter7, 4, 6), 0x32u);
    // Six digits give 1ABCDEh; the leading 1 lies above bit 15 and is dropped.
    EXPECT_EQ(AnswerField16("1ABCDE", 0, 6), 0xBCDEu);  // truncated to 16 bits
    const std::uint32_t attribute = AnswerField(kEngineParameter7, 10, 2);
    EXPECT_EQ(AttributeUnit(attribute), 2u);
    EXPECT_EQ(AttributeDecimalPoint(attribute), 1u);
    EXPECT_EQ(AnswerField("12", 0, 4), 0x12u);  // a field past the answer's end reads what is there
}

// Two rows carry two bad arguments at once to pin the order of the checks: port 64 with 57600 baud
// reports the port, and series 999 with 300 baud reports the series. The other setting rows spoil
// one argument each.
TEST_F(ConnectionEngineTest, SettingsAreCheckedInOrderAndNothingIsStoredOnAFailure) {
    struct Case {
        const char* what;
        LONG expected;
        HRESULT (*call)(ConnectionContext&, LONG*);
    } cases[] = {
        {"serial stop bits 1", kEngineBadStopBits,
         [](ConnectionContext& c, LONG* r) { return c.SetComProtocol(4, 19200, 8, 2, 1, 0, 1, 2000, r); }},
        {"serial baud 57600", kEngineBadBaudRate,
         [](ConnectionContext& c, LONG* r) { return c.SetComProtocol(4, 57600, 8, 2, 2, 0, 1, 2000, r); }},
        {"serial port 64 before the baud rate", kEngineBadPort,
         [](ConnectionContext& c, LONG* r) { return c.SetComProtocol(64, 57600, 8, 2, 2, 0, 1, 2000, r); }},
        {"serial time-out 0", kEngineBadTimeout,
         [](ConnectionContext& c, LONG* r) { return c.SetComProtocol(4, 19200, 8, 2, 2, 0, 1, 0, r); }},
        {"terminal series 999 before the baud rate", kEngineBadSeries,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXComProtocol(999, 3, 300, 0, 1, 3000, r); }},
        {"terminal baud 300", kEngineBadBaudRate,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXComProtocol(1000, 3, 300, 0, 1, 3000, r); }},
        {"terminal CR/LF 3", kEngineBadCrLf,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXUsbProtocol(1000, 0, 3, 3000, r); }},
        {"USB wait -1", kEngineBadWaitTime,
         [](ConnectionContext& c, LONG* r) { return c.SetUsbProtocol(0x1E1, 0, -1, 2000, r); }},
        {"USB type 0", kEngineBadUsbType,
         [](ConnectionContext& c, LONG* r) { return c.SetUsbProtocol(0, 0, 0, 2000, r); }},
        {"USB address 32", kEngineBadStation,
         [](ConnectionContext& c, LONG* r) { return c.SetUsbProtocol(0x1E1, 32, 0, 2000, r); }},
        {"field-network extension while closed", kEngineNotOpen,
         [](ConnectionContext& c, LONG* r) { return c.SetFieldNetExtension(1, r); }},
    };
    AttachSerial();
    // Good settings for port 3 are stored first. The refused serial calls below name port 4 or 64,
    // so if one of them were stored, even in part, the Open at the end would go to the wrong port.
    SetSerial();
    for (const Case& c : cases) {
        LONG ret = kUnset;
        EXPECT_EQ(c.call(*context, &ret), S_FALSE) << c.what;
        EXPECT_EQ(ret, c.expected) << c.what;
        // The same bad arguments with a null result pointer give E_POINTER: the pointer counts
        // before the values do.
        EXPECT_EQ(c.call(*context, nullptr), E_POINTER) << c.what;
    }
    // What is accepted.
    LONG ret = kUnset;
    // The terminal port takes 57600 baud, which SetComProtocol refuses in the table above, and a
    // wait time of -1.
    EXPECT_EQ(context->SetDPXComProtocol(1000, 3, 57600, -1, 2, -5, &ret), S_OK);  // the time-out not checked
    // Wait time 15 is accepted here, while -1, which the two serial settings take, is refused for
    // USB.
    EXPECT_EQ(context->SetUsbProtocol(0x1E1, kUsbSingleInverter, 15, 1, &ret), S_OK);
    // None of the failures above reached the serial settings: the link opens on COM 3.
    EXPECT_EQ(OpenType(0), 0);
    std::string answer;
    EXPECT_EQ(ReadParameter7(answer), 0);
    EXPECT_EQ(answer, kEngineParameter7);
}

// Follows one read and one write from the call to the inverter's memory and on to the packet log.
// The exact log text is compared, so a change to the entry layout shows up here.
TEST_F(ConnectionEngineTest, ReadsAndWritesParametersOverTheSerialLinkWithThePacketLog) {
    AttachSerial();
    SetLogKey(1, 1, 1);
    AcquireTraceWriter();
    SetSerial();
    ASSERT_EQ(OpenType(0), 0);
    EXPECT_TRUE(context->IsOpen());
    // With true the text is the station plus 64h, as it stands at the head of a read request; with
    // false it is the bare station. Both are two hexadecimal digits.
    EXPECT_EQ(context->StationText(true), "64");
    EXPECT_EQ(context->StationText(false), "00");
    std::string answer;
    ASSERT_EQ(ReadParameter7(answer), 0);
    EXPECT_EQ(answer, kEngineParameter7);
    EXPECT_EQ(AnswerField(answer, 4, 6), 50u);
    // The write uses the parameter's number with 8000h added. Its data is the value in six digits,
    // 000064h = 100, followed by two more digits.
    EXPECT_EQ(context->WriteCommand(true, "8007", "00006400"), 0);
    EXPECT_EQ(Inverter("get 7"), "ok 100");
    // The analog-monitor read takes the answer 4 characters longer than asked for.
    EXPECT_EQ(context->ReadAnalogMonitor(true, "0007", "", 8, answer), 0);
    // After the write the full answer would be 000700006422; the first 8 characters, as many as
    // were asked for, are kept.
    EXPECT_EQ(answer, "00070000");
    // The log is read once this test has let go of the writer. The Close and the refused read
    // further down come later and play no part in the text compared.
    ReleaseTraceWriter();

    const std::string log = ReadFile(PacketFile());
    // The read's empty request, its answer, the write's data, each with its header.
    const std::string answerDump = "\r\n  0000: 30 30 30 37 30 30 30 30 - 33 32 32 32\r\n\r\n";
    // The five digits before the command are the data length: 0 for the read request, 12 for its
    // answer, 8 for the write.
    EXPECT_NE(log.find(" 00000 \"0007\"(R)\r\n\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" 00012 \"0007\"(R)" + answerDump), std::string::npos) << log;
    EXPECT_NE(log.find(" 00008 \"8007\"(W)\r\n  0000: 30 30 30 30 36 34 30 30\r\n\r\n"), std::string::npos) << log;
    // rfind with position 0 looks at the very start, so this says that the log begins with a sent
    // entry. Received ones begin with R.
    EXPECT_EQ(log.rfind("S ", 0), 0u);
    EXPECT_NE(log.find("\r\nR "), std::string::npos);

    LONG ret = kUnset;
    EXPECT_EQ(context->Close(&ret), S_OK);
    EXPECT_EQ(ret, 0);
    EXPECT_FALSE(context->IsOpen());
    // After Close a command is refused with the engine's own code, though the inverter is still
    // attached and would answer.
    EXPECT_EQ(context->ReadCommand(true, "0007", "", 12, answer), kEngineNotOpen);
}

// Wait time 0 and wait time -1 differ on the wire: 0 sends a digit, -1 leaves the digit out. The
// inverter must be set to match, and the test shows the mismatch first and then the match.
TEST_F(ConnectionEngineTest, WaitTimeMinusOneSendsRequestsWithoutAWaitDigit) {
    AttachSerial();
    // The inverter set to frames without a wait digit (a fixed wait of 0 ms).
    ASSERT_EQ(Inverter("set 123 0"), "ok");
    ASSERT_EQ(Inverter("power-cycle"), "ok");
    SetSerial(0);
    ASSERT_EQ(OpenType(0), 0);
    std::string answer;
    EXPECT_NE(ReadParameter7(answer), 0) << "a wait digit the inverter does not expect";
    LONG ret = kUnset;
    // The failed read has left the link open, so Close succeeds. The new wait setting is stored
    // while closed and used by the next Open.
    ASSERT_EQ(context->Close(&ret), S_OK);
    SetSerial(-1);
    ASSERT_EQ(OpenType(0), 0);
    EXPECT_EQ(ReadParameter7(answer), 0);
    EXPECT_EQ(answer, kEngineParameter7);
}

// Goes through the states in order: a bad type or a Close while closed changes nothing, and a
// second Open is refused without harm to the first link.
TEST_F(ConnectionEngineTest, OpenAndCloseStates) {
    AttachSerial();
    SetSerial();
    EXPECT_EQ(OpenType(5), kEngineBadSelector);
    EXPECT_EQ(OpenType(-1), kEngineBadSelector);
    EXPECT_FALSE(context->IsOpen());
    LONG ret = kUnset;
    EXPECT_EQ(context->Close(&ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    ASSERT_EQ(OpenType(0), 0);
    EXPECT_EQ(OpenType(0), kEngineAlreadyOpen);
    std::string answer;
    EXPECT_EQ(ReadParameter7(answer), 0) << "the first link stays open";
    // A null plRet changes nothing.
    EXPECT_EQ(context->Close(nullptr), E_POINTER);
    // A call without a result pointer has no effect, whatever its other arguments are: the link is
    // still open afterwards, and the station is 0 and not 5.
    EXPECT_EQ(context->Open(0, nullptr), E_POINTER);
    EXPECT_EQ(context->SetAccess(5, nullptr), E_POINTER);
    EXPECT_TRUE(context->IsOpen());
    EXPECT_EQ(context->Station(), 0);
    // A null out pointer besides plRet.
    ret = kUnset;
    // With a result pointer present, a null in another argument is told both ways, as E_POINTER
    // and as a code.
    EXPECT_EQ(context->GetAccess(nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    EXPECT_EQ(context->SetSeamlessProtocol(nullptr, 0, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    // Closing and opening again.
    EXPECT_EQ(context->Close(&ret), S_OK);
    EXPECT_EQ(OpenType(0), 0);
}

// The station is a property of the open link. It cannot be set or read while closed, accepts 0 to
// 31, and does not outlive the link.
TEST_F(ConnectionEngineTest, StationAccessAndItsText) {
    AttachSerial();
    SetSerial();
    LONG ret = kUnset, station = kUnset;
    EXPECT_EQ(context->SetAccess(3, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    EXPECT_EQ(context->GetAccess(&station, &ret), S_FALSE);
    EXPECT_EQ(station, 0) << "cleared before the operation";
    ASSERT_EQ(OpenType(0), 0);
    EXPECT_EQ(context->SetAccess(32, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadStation);
    EXPECT_EQ(context->SetAccess(-1, &ret), S_FALSE);
    // SetAccess checks the range and no more. That nobody is at station 3 comes out with the read
    // below, which gets no answer.
    EXPECT_EQ(context->SetAccess(3, &ret), S_OK);
    EXPECT_EQ(context->GetAccess(&station, &ret), S_OK);
    EXPECT_EQ(station, 3);
    EXPECT_EQ(context->StationText(true), "67");
    EXPECT_EQ(context->StationText(false), "03");
    // No inverter at station 3: no answer; back at station 0 the read goes through.
    std::string answer;
    EXPECT_EQ(ReadParameter7(answer), kEngineNoAnswer);
    EXPECT_EQ(context->SetAccess(0, &ret), S_OK);
    EXPECT_EQ(ReadParameter7(answer), 0);
    // A new Open starts at station 0.
    EXPECT_EQ(context->SetAccess(9, &ret), S_OK);
    EXPECT_EQ(context->Close(&ret), S_OK);
    EXPECT_EQ(OpenType(0), 0);
    EXPECT_EQ(context->Station(), 0);
}

// Covers the two ways a request can fail on an open link, a refusal by the inverter and silence.
// Neither closes the link, so the same context reads on afterwards without a new Open.
TEST_F(ConnectionEngineTest, LinkErrorsMapToEngineCodesAndTheLinkStaysOpen) {
    AttachSerial();
    SetLogKey(1, 1, 1);
    AcquireTraceWriter();
    SetSerial();
    ASSERT_EQ(OpenType(0), 0);
    // The old text makes it visible that a failed read empties the answer and leaves no earlier
    // data behind.
    std::string answer = "old";
    // The refusal holds for one request; there is no command to lift it.
    ASSERT_EQ(Inverter("refuse 5"), "ok");
    EXPECT_EQ(ReadParameter7(answer), LinkErrorCode(5));
    EXPECT_EQ(answer, "");
    ASSERT_EQ(Inverter("silent on"), "ok");
    EXPECT_EQ(ReadParameter7(answer), kEngineNoAnswer);
    EXPECT_EQ(context->WriteCommand(true, "8007", "00006400"), kEngineNoAnswer);
    ASSERT_EQ(Inverter("silent off"), "ok");
    EXPECT_EQ(ReadParameter7(answer), 0);
    EXPECT_EQ(answer.substr(0, 4), "0007");
    ReleaseTraceWriter();
    // Four requests went out, two answers came back.
    const std::string log = ReadFile(PacketFile());
    // Counts the places where the text occurs, moving on one character after each find.
    const auto count = [&](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    // The first entry has no line break before it, so the search misses it and it is added by
    // hand. The four are the refused read, the read and the write during the silence, and the last
    // read.
    EXPECT_EQ(count("\nS ") + (log.rfind("S ", 0) == 0 ? 1 : 0), 4u) << log;
    // The refusal leaves no R entry; the one counted belongs to the last read.
    EXPECT_EQ(count("\nR "), 1u) << log;
}

TEST_F(ConnectionEngineTest, AnOpenOnAPortWithoutADeviceFailsAndTracesTheLinksError) {
    SetLogKey(1, 0, 0);
    AcquireTraceWriter();
    LONG ret = kUnset;
    // Port 7 passes the check of the settings, which does not look for a device. The missing
    // device shows at Open, with the same code that a port number out of range gets.
    ASSERT_EQ(context->SetComProtocol(7, 19200, 8, 2, 2, 0, 1, 500, &ret), S_OK);
    EXPECT_EQ(OpenType(0), kEngineBadPort);
    EXPECT_FALSE(context->IsOpen());
    ReleaseTraceWriter();
    const std::string trace = ReadFile(TraceFile());
    EXPECT_NE(trace.find("F@ "), std::string::npos) << trace;
    EXPECT_NE(trace.find("InvOpen(COM7) failed: error 1002\r\n"), std::string::npos) << trace;
}

// The record holds a bare pointer to the caller's text, so the context has to keep a text of its
// own that stays good when the caller changes or frees his.
TEST_F(ConnectionEngineTest, TheNetworkRecordIsCopiedWithItsOwnHostText) {
    std::u16string host = u"192.168.3.39";
    tagSTIECMOPEN record{};
    record.lNetworkNumber = 1;
    record.lDsidPropertyBit = 29;
    record.lpcwszHostAddress = host.c_str();
    LONG ret = kUnset;
    ASSERT_EQ(context->SetSeamlessProtocol(&record, 0x3E0, &ret), S_OK);
    host = u"changed";
    record.lpcwszHostAddress = nullptr;
    // A null host replaces the text stored before: the old copy must go, and none of it may remain
    // visible.
    ASSERT_EQ(context->SetSeamlessProtocol(&record, 0x3E0, &ret), S_OK);
    EXPECT_EQ(context->NetworkOpen().lpcwszHostAddress, nullptr);
    host = u"10.0.0.1";
    record.lpcwszHostAddress = host.c_str();
    ASSERT_EQ(context->SetSeamlessProtocol(&record, 0x3E0, &ret), S_OK);
    // The second call with the same host makes the context replace a copy it already owns, the
    // case where a leak or a freed text would show.
    ASSERT_EQ(context->SetSeamlessProtocol(&record, 0x3E1, &ret), S_OK);
    const tagSTIECMOPEN& kept = context->NetworkOpen();
    ASSERT_NE(kept.lpcwszHostAddress, nullptr);
    // The pointers differ while the texts are equal, which proves a copy.
    EXPECT_NE(kept.lpcwszHostAddress, host.c_str());
    EXPECT_EQ(std::u16string(kept.lpcwszHostAddress), u"10.0.0.1");
    EXPECT_EQ(kept.lNetworkNumber, 1);
    EXPECT_EQ(kept.lDsidPropertyBit, 29);
    // The number comes from the latest call, 3E1h and not 3E0h.
    EXPECT_EQ(context->StartIoNumber(), 0x3E1);
    // The context's release frees its copy (the leak check of the sanitizer build watches).
    context.reset();
}

// ---- the operator-terminal ports (connect types 2 and 3)

TEST_F(ConnectionEngineTest, TerminalPortsCarryTheDispatchersOverSerialAndUsb) {
    // From here on the simulated terminal stands between the engine and the inverter, and the
    // inverter is steered through line->Control.
    Attach();
    SetLogKey(1, 1, 1);
    AcquireTraceWriter();
    LONG ret = kUnset;
    ASSERT_EQ(context->SetDPXComProtocol(1000, 3, 19200, 0, 1, 3000, &ret), S_OK);
    ASSERT_EQ(OpenType(2), 0);
    // The terminal object exists for as long as its port is open; after Close it is null again.
    EXPECT_NE(context->Terminal(), nullptr);
    std::string answer;
    ASSERT_EQ(ReadParameter7(answer), 0);
    EXPECT_EQ(answer, kEngineParameter7);
    EXPECT_EQ(context->WriteCommand(true, "8007", "00006400"), 0);
    EXPECT_EQ(line->Control("get 7"), "ok 100");
    // Station 31, the highest accepted, is set and left again without a command in between.
    EXPECT_EQ(context->SetAccess(31, &ret), S_OK);
    ASSERT_EQ(line->Control("relay refuse 5"), "ok");
    EXPECT_EQ(context->SetAccess(0, &ret), S_OK);
    // A refusal that comes through the terminal gives the same code as one on the plain serial
    // link.
    EXPECT_EQ(ReadParameter7(answer), LinkErrorCode(5));
    EXPECT_EQ(context->Close(&ret), S_OK);
    EXPECT_EQ(context->Terminal(), nullptr);

    ASSERT_EQ(context->SetDPXUsbProtocol(1000, 0, 1, 3000, &ret), S_OK);
    ASSERT_EQ(OpenType(3), 0);
    ASSERT_EQ(ReadParameter7(answer), 0);
    // The value is 64h = 100, written earlier over the serial port, so both ports reach the same
    // inverter and parameter memory.
    EXPECT_EQ(answer, "000700006422");
    EXPECT_EQ(context->Close(&ret), S_OK);
    ReleaseTraceWriter();
    const std::string log = ReadFile(PacketFile());
    EXPECT_NE(log.find(" 00012 \"0007\"(R)\r\n  0000: 30 30 30 37 30 30 30 30 - 33 32 32 32"), std::string::npos);
}

// After a refused setting the port does not fall back on the settings accepted before it: Open
// returns the code of the refusal. The two terminal ports are kept apart, so a refusal on one
// leaves the other usable.
TEST_F(ConnectionEngineTest, ARefusedTerminalSettingKeepsItsPortClosedUntilASettingIsAccepted) {
    Attach();
    // Stores good settings for the port given: type 2 is the serial one, otherwise USB. The code
    // is dropped, since callers look at the HRESULT.
    const auto accept = [](ConnectionContext& c, LONG type) {
        LONG ret = kUnset;
        return type == 2 ? c.SetDPXComProtocol(1000, 3, 19200, 0, 1, 3000, &ret)
                         : c.SetDPXUsbProtocol(1000, 0, 1, 3000, &ret);
    };
    struct Case {
        const char* what;
        LONG type;
        LONG expected;
        HRESULT (*refuse)(ConnectionContext&, LONG*);
    } cases[] = {
        {"serial series 2000", 2, kEngineBadSeries,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXComProtocol(2000, 3, 19200, 0, 1, 3000, r); }},
        {"serial baud 300", 2, kEngineBadBaudRate,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXComProtocol(1000, 3, 300, 0, 1, 3000, r); }},
        {"USB series 999", 3, kEngineBadSeries,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXUsbProtocol(999, 0, 1, 3000, r); }},
        {"USB wait 16", 3, kEngineBadWaitTime,
         [](ConnectionContext& c, LONG* r) { return c.SetDPXUsbProtocol(1000, 16, 1, 3000, r); }},
    };
    for (const Case& c : cases) {
        // A new context for each row keeps the settings of the previous row out of this one.
        context = std::make_unique<ConnectionContext>();
        ASSERT_EQ(line->Control("relay clear-log"), "ok");
        LONG ret = kUnset;
        // Both ports accepted first, then one refused: the refusal is the caller's last word.
        ASSERT_EQ(accept(*context, 2), S_OK) << c.what;
        ASSERT_EQ(accept(*context, 3), S_OK) << c.what;
        ASSERT_EQ(c.refuse(*context, &ret), S_FALSE) << c.what;
        EXPECT_EQ(OpenType(c.type), c.expected) << c.what;
        EXPECT_FALSE(context->IsOpen()) << c.what;
        EXPECT_EQ(context->Terminal(), nullptr) << c.what;
        // The counts are cleared at the top of the row, so a bare "ok" means that no request was
        // passed on.
        EXPECT_EQ(line->Control("relay counts"), "ok") << c.what;  // nothing reached the inverter
        // The other terminal port keeps its own settings and opens.
        std::string answer;
        // Swaps the type, 2 for 3 and 3 for 2, to open the port that was not refused.
        ASSERT_EQ(OpenType(c.type == 2 ? 3 : 2), 0) << c.what;
        EXPECT_EQ(ReadParameter7(answer), 0) << c.what;
        EXPECT_EQ(context->Close(&ret), S_OK) << c.what;
        // Accepted again: the port opens.
        ASSERT_EQ(accept(*context, c.type), S_OK) << c.what;
        ASSERT_EQ(OpenType(c.type), 0) << c.what;
        EXPECT_EQ(ReadParameter7(answer), 0) << c.what;
        EXPECT_EQ(context->Close(&ret), S_OK) << c.what;
    }
}

TEST_F(ConnectionEngineTest, ATerminalOpenFailureIsMappedAndHoldsNothing) {
    // No terminal behind COM 7: the link object's own code passes unchanged.
    LONG ret = kUnset;
    ASSERT_EQ(context->SetDPXComProtocol(1000, 7, 19200, 0, 1, 500, &ret), S_OK);
    const LONG code = OpenType(2);
    EXPECT_NE(code, 0);
    // All of the marker bits must be set in the code, not just some of them; that is what the
    // comparison with the mask itself checks.
    EXPECT_EQ(static_cast<std::uint32_t>(code) & kTerminalObjectCodeBits, kTerminalObjectCodeBits) << std::hex << code;
    EXPECT_FALSE(context->IsOpen());
    EXPECT_EQ(context->Terminal(), nullptr);
    // A port code of the terminal ports gets the link bits.
    EXPECT_EQ(TerminalErrorCode(kTerminalLockTimeout), kEngineNoAnswer);
    EXPECT_EQ(TerminalErrorCode(kTerminalBadAnswer), kEngineWrongAnswer);
    EXPECT_EQ(TerminalErrorCode(kTerminalNoObject), kEngineNoTerminalObject);
}

// Both processes read different parameters through one port at the same time. An answer handed to
// the wrong process would differ from the expected text and lower one of the two counts.
TEST_F(ConnectionEngineTest, TwoProcessesShareATerminalPortThroughTheEngineEachWithItsOwnAnswers) {
    Attach();
    LONG ret = kUnset;
    ASSERT_EQ(context->SetDPXComProtocol(1000, 3, 19200, 0, 1, 5000, &ret), S_OK);
    ASSERT_EQ(OpenType(2), 0);
    std::string seven, three;
    ASSERT_EQ(ReadParameter7(seven), 0);
    ASSERT_EQ(context->ReadCommand(true, "0003", "", 12, three), 0);
    // The test proves nothing unless the two answers differ.
    ASSERT_NE(seven, three);
    test::ClientProcess other({TWR_TERMINAL_PORT_CLIENT});
    // If the client program did not start, Ask returns its default error of -1 and the test stops
    // here.
    ASSERT_EQ(other.Ask("engine 3 19200 5000").error, 0);
    // Tell does not wait, so the other process starts its 25 reads while the loop below runs its
    // own. Ask would put them one after the other.
    ASSERT_TRUE(other.Tell("reads 25 0003 12 " + three));
    int mine = 0;
    for (int k = 0; k < 25; ++k) {
        std::string data;
        // A read counts when it succeeds and also brings parameter 7's text; a successful read
        // with the other parameter's data is a miss.
        if (ReadParameter7(data) == 0 && data == seven) ++mine;
    }
    // Takes the answer to the Tell above. It has to be fetched before the next Ask, which would
    // otherwise receive it in place of its own.
    const test::ClientOutcome fromOther = other.Answer();
    EXPECT_EQ(fromOther.data, "25") << fromOther.error;
    EXPECT_EQ(mine, 25);
    EXPECT_EQ(other.Ask("write 8007 00007800").error, 0);
    // 78h is 120: the other process's write has reached the same inverter.
    EXPECT_EQ(line->Control("get 7"), "ok 120");
}

}  // namespace
}  // namespace twr::inverter
