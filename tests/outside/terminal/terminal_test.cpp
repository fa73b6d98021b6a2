// The operator-terminal link object, registered by regsvr and created through the registry, with
// the simulated operator terminal on a pseudo-terminal mapped as COM port 3 and on the simulated
// USB bus (usbbus started in the test's folder), relaying to a simulated inverter (station 0); and
// once the whole path with the simulated inverter as a program of its own.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "outside/invsim/link_responder.h"
#include "outside/terminal/terminal_fixture.h"
#include "outside/terminal/terminal_frame.h"
#include "outside/terminal/terminal_link.h"
#include "platform/com/com_ptr.h"

namespace twr::terminal {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr LONG kPort = 3;

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes) s += static_cast<char>(b);
    return s;
}

std::string Hex(const std::string& bytes) {
    std::string out;
    char text[4];
    for (char c : bytes) {
        std::snprintf(text, sizeof text, "%02X ", static_cast<unsigned char>(c));
        out += text;
    }
    return out;
}

// A computer-link request of a 4-character command for station 0, wait digit 0, CR.
std::string LinkRequest(const std::string& command, const std::string& data = "") {
    const std::string body = "64" + command + "0" + data;
    return std::string(1, invsim::ENQ) + body + invsim::LinkSum(body) + "\r";
}

std::uint16_t Word(const std::string& f, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(f[at]) | (static_cast<unsigned char>(f[at + 1]) << 8));
}

class TerminalLinkTest : public test::TerminalFixture {
protected:
    void TearDown() override {
        io.Reset();
        control.Reset();
        test::EndProgram(invsim);
        test::TerminalFixture::TearDown();
    }
    void Create() {
        ASSERT_EQ(CoCreateInstance(CLSID_TerminalLinkObject, nullptr, CLSCTX_INPROC_SERVER, ITerminalLinkControl::kIid,
                                   control.OutVoid()),
                  S_OK);
        ASSERT_EQ(control->QueryInterface(ITerminalLinkIo::kIid, io.OutVoid()), S_OK);
    }
    HRESULT OpenSerial(LONG rate) {
        LONG error = 1;
        const HRESULT hr = io->OpenSerial(kSeries, kPort, rate, kOpenConstant, &error);
        EXPECT_EQ(error, hr);
        return hr;
    }
    HRESULT OpenUsb() {
        LONG error = 1;
        const HRESULT hr = io->OpenUsb(kSeries, kOpenConstant, &error);
        EXPECT_EQ(error, hr);
        return hr;
    }
    HRESULT Send(const std::string& bytes) {
        LONG error = 1;
        const HRESULT hr =
            io->Send(static_cast<LONG>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()), &error);
        EXPECT_EQ(error, hr);
        return hr;
    }
    // What arrives until `want` bytes came or a receive times out.
    std::string ReceiveUpTo(std::size_t want, HRESULT* last = nullptr) {
        std::string got;
        HRESULT hr = S_OK;
        while (got.size() < want) {
            BYTE buffer[2048];
            LONG count = -1, error = 1;
            const LONG capacity = static_cast<LONG>(std::min<std::size_t>(want - got.size(), sizeof buffer));
            hr = io->Receive(capacity, &count, buffer, &error);
            EXPECT_EQ(error, hr);
            if (hr != S_OK) {
                EXPECT_EQ(count, 0);
                break;
            }
            EXPECT_GT(count, 0);
            EXPECT_LE(count, capacity);
            got.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(count));
        }
        if (last) *last = hr;
        return got;
    }
    // One frame off the line as it came (up to its DLE ETX and, for an answer frame, its sum).
    std::string ReceiveFrame() {
        std::string raw;
        bool escape = false;
        int after = -1;
        while (after != 0) {
            const std::string b = ReceiveUpTo(1);
            if (b.empty()) return raw;
            raw += b;
            if (after > 0) {
                --after;
            } else if (escape) {
                escape = false;
                if (b[0] == '\x03') after = raw[0] == '\x00' ? 0 : 2;
            } else if (b[0] == '\x10' && raw.size() > 2) {
                escape = true;
            }
        }
        return raw;
    }
    HRESULT SetTimeout(LONG ms) {
        LONG value = 1;
        const HRESULT hr = io->SetReceiveTimeout(ms, &value);
        EXPECT_EQ(value, hr);
        return hr;
    }
    // The speed frame for a 3000 ms time-out at `rate` (code 0 on USB), and the expected answer.
    static std::string Speed(long rate) { return Stuff(SpeedFrame(static_cast<std::uint8_t>(0x60 | BaudCode(rate)))); }
    static std::string SpeedAnswerOf(int statusNibble) {
        return Bytes({0x00, 0x10, 0x02, 0xFF, 0xFF, 0xFC, 0x60 | statusNibble, 0x01, 0xD0, 0x10, 0x03});
    }
    // A request exchanged through the terminal: its answer frame, doubling removed.
    std::string Exchange(std::uint16_t sequence, const std::string& payload) {
        EXPECT_EQ(Send(Stuff(RequestFrame(sequence, payload))), S_OK);
        return Unstuff(ReceiveFrame());
    }
    pid_t invsim = 0;
    com::ComPtr<ITerminalLinkControl> control;
    com::ComPtr<ITerminalLinkIo> io;
};

TEST_F(TerminalLinkTest, CreatedByClassIdentityAnswersItsTwoInterfacesAndNoOther) {
    Create();
    com::ComPtr<IUnknown> other;
    EXPECT_EQ(control->QueryInterface(IDispatch::kIid, other.OutVoid()), E_NOINTERFACE);
    EXPECT_EQ(io->QueryInterface(com::MakeGuid("{65012D7F-137C-4D64-8393-938DC7268041}"), other.OutVoid()),
              E_NOINTERFACE);
    com::ComPtr<ITerminalLinkControl> back;
    EXPECT_EQ(io->QueryInterface(ITerminalLinkControl::kIid, back.OutVoid()), S_OK);
    EXPECT_EQ(back.Get(), control.Get());
    // The positions nobody uses answer "not supported".
    EXPECT_EQ(control->Reserved1(), kNotSupported);
    EXPECT_EQ(control->Reserved2(), kNotSupported);
    EXPECT_EQ(io->Reserved3(), kNotSupported);
    EXPECT_EQ(io->Reserved8(), kNotSupported);
    // Registered by class identity only, with the library's path.
    std::string server;
    EXPECT_EQ(reg::GetString(reg::Hive::ClassesRoot,
                             "CLSID\\" + com::GuidToString(CLSID_TerminalLinkObject) + "\\InprocServer32", "", server),
              0);
    EXPECT_NE(server.find("libTerminalLinkObject.so"), std::string::npos);
    EXPECT_EQ(
        reg::KeyExists(reg::Hive::ClassesRoot, "CLSID\\" + com::GuidToString(CLSID_TerminalLinkObject) + "\\ProgID"),
        false);
}

TEST_F(TerminalLinkTest, OpenChecksSeriesConstantAndRateAndWritesEachResult) {
    Attach();
    Create();
    struct Case {
        LONG series, port, rate, constant;
        HRESULT expected;
    };
    const Case cases[] = {
        {1000, kPort, 19200, 1000, S_OK},        {999, kPort, 19200, 1000, kUnsupported},
        {1000, kPort, 19200, 999, kUnsupported}, {1000, kPort, 4800, 1000, kBadArgument},
        {1000, 9, 19200, 1000, kCannotOpen},  // port 9 maps to no device here
        {1000, kPort, 115200, 1000, S_OK},
    };
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, "SerialPortDevice9",
                             (tempDir / "no such device").string()),
              0);
    for (const Case& c : cases) {
        LONG error = 1;
        EXPECT_EQ(io->OpenSerial(c.series, c.port, c.rate, c.constant, &error), c.expected)
            << c.series << " " << c.rate;
        EXPECT_EQ(error, c.expected);
    }
    LONG error = 1;
    EXPECT_EQ(io->OpenUsb(999, 1000, &error), kUnsupported);
    EXPECT_EQ(error, kUnsupported);
    // Bad arguments of the other calls.
    BYTE buffer[4];
    LONG count = 5;
    EXPECT_EQ(io->Receive(0, &count, buffer, &error), kBadArgument);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(io->Receive(4, &count, nullptr, &error), kBadArgument);
    EXPECT_EQ(io->Send(3, nullptr, &error), kBadArgument);
    EXPECT_EQ(error, kBadArgument);
}

TEST_F(TerminalLinkTest, TheSpeedHandshakeAtTheTerminalsSpeedIsAnswered) {
    Attach(19200);
    Create();
    ASSERT_EQ(OpenSerial(19200), S_OK);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(Hex(ReceiveUpTo(11)), Hex(SpeedAnswerOf(0xF)));
    // A speed byte of 10h goes doubled and is heard as one byte; 19200 stays.
    ASSERT_EQ(Send(Bytes({0x00, 0x10, 0x02, 0xFF, 0xFF, 0xFC, 0x10, 0x10, 0x10, 0x03})), S_OK);
    HRESULT last = S_OK;
    SetTimeout(200);
    EXPECT_EQ(ReceiveUpTo(11, &last), "") << "code 0 names no line speed";
    EXPECT_EQ(last, kReceiveTimeout);
    EXPECT_EQ(terminal->Terminal().ExpectedRate(), 19200);
    EXPECT_NE(Ctl("state").find("speed-frames 2"), std::string::npos) << Ctl("state");
}

TEST_F(TerminalLinkTest, AtAnotherSpeedTheTerminalHearsNothingUntilTheClientFallsBack) {
    Attach(9600);
    Create();
    ASSERT_EQ(OpenSerial(19200), S_OK);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    HRESULT last = S_OK;
    EXPECT_EQ(ReceiveUpTo(11, &last), "");
    EXPECT_EQ(last, kReceiveTimeout);
    // Reopened at 9600 (an open port is closed first): the answer comes, and then it hears 19200.
    ASSERT_EQ(OpenSerial(9600), S_OK);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(Hex(ReceiveUpTo(11)), Hex(SpeedAnswerOf(0xF)));
    EXPECT_EQ(terminal->Terminal().ExpectedRate(), 19200);
    ASSERT_EQ(OpenSerial(19200), S_OK);
    const std::string answer = Exchange(1, LinkRequest("0007"));
    ASSERT_GE(answer.size(), 48u) << Hex(answer);
    EXPECT_EQ(Word(answer, 36), 1);
}

TEST_F(TerminalLinkTest, AReceiveWithNothingPendingEndsAfterItsTimeOut) {
    Attach();
    Create();
    ASSERT_EQ(OpenSerial(19200), S_OK);
    for (LONG ms : {100, 300}) {
        ASSERT_EQ(SetTimeout(ms), S_OK);
        BYTE buffer[16];
        LONG count = 7, error = 1;
        const auto start = Clock::now();
        EXPECT_EQ(io->Receive(16, &count, buffer, &error), kReceiveTimeout);
        const auto took = Clock::now() - start;
        EXPECT_EQ(error, kReceiveTimeout);
        EXPECT_EQ(count, 0);
        EXPECT_GE(took, std::chrono::milliseconds(ms - 5));
        EXPECT_LT(took, std::chrono::milliseconds(ms + 1500));
    }
    LONG value = 1;
    EXPECT_EQ(io->SetReceiveTimeout(-1, &value), kBadArgument);
}

// The relay on either side of the terminal.
class TerminalRelayTest : public TerminalLinkTest, public ::testing::WithParamInterface<bool> {
protected:
    void Open() {
        Attach();
        Create();
        if (GetParam()) {
            ASSERT_EQ(OpenUsb(), S_OK);
        } else {
            ASSERT_EQ(OpenSerial(19200), S_OK);
        }
        ASSERT_EQ(Send(GetParam() ? Stuff(SpeedFrame(0x60)) : Speed(19200)), S_OK);
        ASSERT_EQ(ReceiveUpTo(11).size(), 11u);
    }
};

TEST_P(TerminalRelayTest, ARequestHoldingDleIsUnstuffedRelayedAndAnsweredWithItsSequence) {
    Open();
    ASSERT_EQ(line->Control("set 7 100"), "ok");
    // Sequence 10h and a 10h in the data: both doubled on the line; the inverter refuses the data.
    const std::string write = LinkRequest("8007", std::string("0000\x10") + "064");
    const std::string request = Stuff(RequestFrame(0x10, write));
    EXPECT_EQ(request.size(), RequestFrame(0x10, write).size() + 2);
    ASSERT_EQ(Send(request), S_OK);
    const std::string raw = ReceiveFrame();
    const std::string answer = Unstuff(raw);
    ASSERT_GE(answer.size(), 48u) << Hex(raw);
    EXPECT_EQ(raw.substr(36, 3), Bytes({0x10, 0x10, 0x00})) << "the sequence 10h doubled";
    EXPECT_EQ(Word(answer, 36), 0x10);
    const std::size_t payload = Word(answer, 18) - 24u;
    ASSERT_EQ(answer.size(), 48 + payload);
    const std::string refusal = answer.substr(44, payload);
    ASSERT_FALSE(refusal.empty());
    EXPECT_EQ(refusal[0], invsim::NAK) << Hex(refusal);
    EXPECT_EQ(answer.substr(answer.size() - 4, 2), Bytes({0x10, 0x03}));
    EXPECT_EQ(answer.substr(answer.size() - 2), FrameSum(answer.substr(2, answer.size() - 6)));

    // A write and a read through the terminal reach the same inverter the line and its control see.
    std::string a = Exchange(0x21, LinkRequest("8007", "00006E00"));
    ASSERT_GE(a.size(), 48u) << Hex(a);
    EXPECT_EQ(Word(a, 36), 0x21);
    EXPECT_EQ(a.substr(44, Word(a, 18) - 24u), std::string(1, invsim::ACK) + "64\r");
    EXPECT_EQ(line->Control("get 7"), "ok 110");
    a = Exchange(0x22, LinkRequest("0007"));
    ASSERT_GE(a.size(), 48u) << Hex(a);
    const std::string data =
        "00070000"
        "6E22";
    EXPECT_EQ(a.substr(44, Word(a, 18) - 24u),
              std::string(1, invsim::STX) + "64" + data + invsim::ETX + invsim::LinkSum("64" + data) + "\r");
}

TEST_P(TerminalRelayTest, ARequestWithAWrongSumOrABadEscapeGetsNoAnswer) {
    Open();
    std::string bad = RequestFrame(5, LinkRequest("0007"));
    bad[bad.size() - 1] = bad[bad.size() - 1] == '0' ? '1' : '0';
    ASSERT_EQ(Send(Stuff(bad)), S_OK);
    ASSERT_EQ(SetTimeout(300), S_OK);
    HRESULT last = S_OK;
    EXPECT_EQ(ReceiveUpTo(1, &last), "");
    EXPECT_EQ(last, kReceiveTimeout);
    std::string escape = Stuff(RequestFrame(6, LinkRequest("0007")));
    escape.insert(20, 1, '\x10');  // 10h followed by a length byte
    ASSERT_EQ(Send(escape), S_OK);
    EXPECT_EQ(ReceiveUpTo(1, &last), "");
    EXPECT_EQ(last, kReceiveTimeout);
    EXPECT_NE(Ctl("state").find("rejected 2"), std::string::npos) << Ctl("state");
    // The next good request is answered.
    EXPECT_EQ(Word(Exchange(7, LinkRequest("0007")), 36), 7);
}

INSTANTIATE_TEST_SUITE_P(SerialAndUsb, TerminalRelayTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Usb" : "Serial"; });

TEST_F(TerminalLinkTest, EachScenarioPutsItsBytesOnTheLine) {
    Attach();
    Create();
    ASSERT_EQ(OpenSerial(19200), S_OK);
    ASSERT_EQ(SetTimeout(300), S_OK);
    // Status low nibble other than Fh.
    ASSERT_EQ(Ctl("status 14"), "ok");
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(Hex(ReceiveUpTo(11)), Hex(SpeedAnswerOf(0xE)));
    ASSERT_EQ(Ctl("status 15"), "ok");
    // Further bytes behind the speed answer, in the same write: one receive takes them all.
    ASSERT_EQ(Ctl("trailing 5"), "ok");
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Hex(ReceiveUpTo(16)), Hex(SpeedAnswerOf(0xF) + std::string(5, '\xFF')));
    // Two frames of other sequence numbers before the answer.
    ASSERT_EQ(Ctl("foreign 2"), "ok");
    ASSERT_EQ(Send(Stuff(RequestFrame(40, LinkRequest("0007")))), S_OK);
    EXPECT_EQ(Word(Unstuff(ReceiveFrame()), 36), 41);
    EXPECT_EQ(Word(Unstuff(ReceiveFrame()), 36), 42);
    std::string answer = Unstuff(ReceiveFrame());
    EXPECT_EQ(Word(answer, 36), 40);
    EXPECT_EQ(answer.substr(44, 1), std::string(1, invsim::STX));
    // An answer of 47 bytes, and one whose length field is 23.
    ASSERT_EQ(Ctl("short"), "ok");
    answer = Exchange(41, LinkRequest("0007"));
    EXPECT_EQ(answer.size(), 47u) << Hex(answer);
    EXPECT_EQ(answer.substr(43, 2), Bytes({0x10, 0x03}));
    ASSERT_EQ(Ctl("length23"), "ok");
    answer = Exchange(42, LinkRequest("0007"));
    ASSERT_GE(answer.size(), 48u);
    EXPECT_EQ(Word(answer, 18), 23);
    EXPECT_EQ(answer.substr(answer.size() - 2), FrameSum(answer.substr(2, answer.size() - 6)));
    // Silence: neither a speed frame nor a request is answered.
    ASSERT_EQ(Ctl("silent on"), "ok");
    HRESULT last = S_OK;
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(ReceiveUpTo(1, &last), "");
    ASSERT_EQ(Send(Stuff(RequestFrame(43, LinkRequest("0007")))), S_OK);
    EXPECT_EQ(ReceiveUpTo(1, &last), "");
    EXPECT_EQ(last, kReceiveTimeout);
    ASSERT_EQ(Ctl("silent off"), "ok");
    // Foreign frames without end, and no answer among them.
    ASSERT_EQ(Ctl("flood on"), "ok");
    ASSERT_EQ(Send(Stuff(RequestFrame(44, LinkRequest("0007")))), S_OK);
    for (int k = 0; k < 5; ++k) {
        answer = Unstuff(ReceiveFrame());
        ASSERT_GE(answer.size(), 48u);
        EXPECT_NE(Word(answer, 36), 44);
    }
    ASSERT_EQ(Ctl("reset"), "ok");
    EXPECT_EQ(Ctl("speed 4800").rfind("error", 0), 0u);
}

TEST_F(TerminalLinkTest, AfterCloseSendAndReceiveFindNoPort) {
    Attach();
    Create();
    ASSERT_EQ(OpenSerial(19200), S_OK);
    LONG value = 1;
    EXPECT_EQ(control->Close(&value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(Send(Speed(19200)), kNotOpen);
    HRESULT last = S_OK;
    EXPECT_EQ(ReceiveUpTo(1, &last), "");
    EXPECT_EQ(last, kNotOpen);
    EXPECT_EQ(control->Close(&value), S_OK) << "closing a closed port is harmless";
    ASSERT_EQ(OpenUsb(), S_OK);
    EXPECT_EQ(control->Close(&value), S_OK);
    EXPECT_EQ(Send(Speed(19200)), kNotOpen);
}

TEST_F(TerminalLinkTest, TheUsbOpenFindsNoDeviceWhenTheTerminalIsUnplugged) {
    Attach();
    Create();
    ASSERT_TRUE(terminal->Terminal().Unplug());
    EXPECT_EQ(OpenUsb(), kCannotOpen);
    ASSERT_TRUE(terminal->Terminal().Plug());
    ASSERT_EQ(OpenUsb(), S_OK);
    ASSERT_EQ(Send(Stuff(SpeedFrame(0x60))), S_OK);
    EXPECT_EQ(ReceiveUpTo(11).size(), 11u);
    // Removed while open: a send fails.
    ASSERT_TRUE(terminal->Terminal().Unplug());
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Send(Stuff(SpeedFrame(0x60))), kSendFailed);
}

// The simulated inverter as a program with its terminal on port 3 and on the bus, scenarios set
// through its control: the whole way a person takes with scripts/run.
TEST_F(TerminalLinkTest, TheInverterProgramsTerminalAnswersOverSerialAndUsbAndTakesScenarios) {
    const std::string out = (tempDir / "invsim.out").string();
    invsim = test::SpawnProgram(
        "invsim",
        {"serve", "--description", invsim::SourceInverterDescriptionDir() + "/small.json", "--station", "0", "--port",
         "5", "--usb", "--terminal", "3", "--terminal-speed", "9600", "--name", "term"},
        out);
    ASSERT_GT(invsim, 0);
    for (int k = 0; k < 250; ++k) {
        std::ifstream in(out);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text.find("operator terminal is on the simulated USB bus") != std::string::npos) break;
        std::this_thread::sleep_for(20ms);
    }
    const auto ctl = [](const std::string& command) {
        std::vector<std::string> args = {"ctl", "--name", "term"};
        std::istringstream in(command);
        for (std::string w; in >> w;) args.push_back(w);
        return test::RunProgram(test::BuildDir() / "bin" / "invsim", args);
    };
    Create();
    // Serial: falls back to 9600 for the handshake, then reads parameter 7 at 19200.
    ASSERT_EQ(OpenSerial(19200), S_OK);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(ReceiveUpTo(11), "");
    ASSERT_EQ(OpenSerial(9600), S_OK);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(Hex(ReceiveUpTo(11)), Hex(SpeedAnswerOf(0xF)));
    ASSERT_EQ(OpenSerial(19200), S_OK);
    ASSERT_EQ(ctl("set 7 120").exitCode, 0);
    std::string answer = Exchange(3, LinkRequest("0007"));
    ASSERT_GE(answer.size(), 48u) << Hex(answer);
    EXPECT_EQ(answer.substr(44, 13), std::string(1, invsim::STX) + "64" + "0007000078");
    // A scenario through the program's control.
    ASSERT_EQ(ctl("terminal status 14").exitCode, 0);
    ASSERT_EQ(Send(Speed(19200)), S_OK);
    EXPECT_EQ(Hex(ReceiveUpTo(11)), Hex(SpeedAnswerOf(0xE)));
    EXPECT_NE(ctl("terminal state").out.find("speed 19200"), std::string::npos);
    // USB: the terminal's device on the bus.
    ASSERT_EQ(OpenUsb(), S_OK);
    ASSERT_EQ(Send(Stuff(SpeedFrame(0x60))), S_OK);
    EXPECT_EQ(ReceiveUpTo(11).substr(7), Bytes({0x01, 0xD0, 0x10, 0x03}));
    answer = Exchange(4, LinkRequest("0007"));
    ASSERT_GE(answer.size(), 48u) << Hex(answer);
    EXPECT_EQ(Word(answer, 36), 4);
    EXPECT_EQ(answer.substr(44, 13), std::string(1, invsim::STX) + "64" + "0007000078");
}

}  // namespace
}  // namespace twr::terminal
