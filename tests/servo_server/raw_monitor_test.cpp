// The graph's raw monitor frames, the queries of the last recording, stations sharing a trigger
// line and the settling and overshoot evaluations, through the registry and
// IDispTsSvCommunication on the stepped clock.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/servo_server/monitor_fixture.h"

using namespace twr;
using namespace twr::test::monitor;

namespace {

constexpr LONG kUnknown = static_cast<LONG>(0x800A0101);
constexpr LONG kGuard = static_cast<LONG>(0x800A0102);
constexpr LONG kFrame = static_cast<LONG>(0x800A0103);

class RawMonitorTest : public MonitorTest {
protected:
    // The command code and data number of an entry of the graph's command table.
    std::pair<std::string, std::string> Entry(int entry) {
        char key[16];
        std::snprintf(key, sizeof key, "61%02d", (entry + 1) % 100);
        const svcomm::CommandEntry* e = Model().FindCommand(key);
        EXPECT_TRUE(e) << key;
        return e ? std::make_pair(e->command, e->dataNo) : std::make_pair(std::string(), std::string());
    }
    // One frame; the result code, the answer in `reply`.
    LONG Frame(IDispTsSvCommunication* s, const std::string& command, const std::string& dataNo, LONG inSize,
               const std::string& send, LONG outSize, std::string* reply = nullptr, bool usb = false) {
        Bstr c(command.c_str()), n(dataNo.c_str()), t(send.c_str());
        BSTR answer = SysAllocString(std::u16string(255, u'\0').c_str());
        LONG ret = -1;
        EXPECT_EQ(usb ? s->Generic_CommandDataUsb(c.Get(), n.Get(), inSize, t.Get(), outSize, &answer, &ret)
                      : s->Generic_CommandData(c.Get(), n.Get(), inSize, t.Get(), outSize, &answer, &ret),
                  S_OK);
        if (reply) *reply = com::BstrToUtf8(answer);
        SysFreeString(answer);
        return ret;
    }
    // A programming frame of an entry, as the graph sends it (send size = the text's length, no answer).
    LONG Send(IDispTsSvCommunication* s, int entry, const std::string& text) {
        auto [c, n] = Entry(entry);
        return Frame(s, c, n, static_cast<LONG>(text.size()), text, 0);
    }
    LONG Start(IDispTsSvCommunication* s) { return Send(s, 11, Model().guardWord); }
    std::string Ask(IDispTsSvCommunication* s, int entry) {
        auto [c, n] = Entry(entry);
        std::string reply;
        EXPECT_EQ(Frame(s, c, n, 0, "", 4, &reply), 0) << entry;
        return reply;
    }
    std::string Ask36(IDispTsSvCommunication* s, const char* dataNo) {
        std::string reply;
        EXPECT_EQ(Frame(s, "36", dataNo, 0, "", std::string(dataNo) == "04" ? 16 : 4, &reply), 0) << dataNo;
        return reply;
    }
    // Every query of the last recording: channels, sampling, digital and analog trigger, level.
    std::array<std::string, 5> Queries(IDispTsSvCommunication* s) {
        return {Ask36(s, "04"), Ask36(s, "05"), Ask(s, 28), Ask(s, 29), Ask(s, 30)};
    }
    void OpenSerialOn(IDispTsSvCommunication* s, LONG station) {
        LONG ret = -1;
        ASSERT_EQ(s->SetSimpleCom(1, 115200, 1000, &ret), S_OK);
        ASSERT_EQ(s->Open(SystemCode(), 0, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(s->SetAccess(station, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    // A link through a route (the host's address names it) to a station.
    void OpenRouteOn(IDispTsSvCommunication* s, const char* host, LONG station) {
        LONG ret = -1;
        Bstr address(host);
        ASSERT_EQ(s->put_HostAddress(address.Get()), S_OK);
        ASSERT_EQ(s->Open(SystemCode(), 4, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(s->SetAccess(station, &ret), S_OK);
        ASSERT_EQ(ret, 0);
    }
    ComPtr<IDispTsSvCommunication> Another() {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"TsSvAut.DispTsSvCommunication", &clsid), S_OK);
        ComPtr<IDispTsSvCommunication> s;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IDispTsSvCommunication::kIid, s.OutVoid()),
                  S_OK);
        return s;
    }
    LONG StateOf(IDispTsSvCommunication* s) {
        LONG state = -1, ret = -1;
        EXPECT_EQ(s->Monitor_GetState(&state, &ret), S_OK);
        EXPECT_EQ(ret, 0);
        return state;
    }
};

// What raw frames, the standard form and the USB form programmed is what the queries answer, each
// in its reader's naming: type 20 has a sparse analog list and blank digital records, so list
// positions and codes differ (INP is position 4, code 2; the speed command position 6, code 10).
TEST_F(RawMonitorTest, QueriesAnswerWhatEveryFormProgrammed) {
    UseModel(20);
    OpenSerial();
    IDispTsSvCommunication* s = server.Get();
    ASSERT_EQ(PositionOf(10), 6);
    ASSERT_EQ(Digital1("INP"), 4);
    // Raw: digital codes INP 02, ZSP2 (list 2, code 14) 8E, none, SA 06; analog positions 3 (droop)
    // and 6 (speed command); sampling setting 3; falling edge on the speed command at 50 %, level
    // -100 raw (a / b = 1).
    ASSERT_EQ(Send(s, 5, std::string(16, 'F')), 0);
    ASSERT_EQ(Send(s, 5, "028EFF060306FFFF"), 0);
    ASSERT_EQ(Send(s, 6, "0003"), 0);
    ASSERT_EQ(Send(s, 8, "4106"), 0);
    ASSERT_EQ(Send(s, 9, "FF9C"), 0);
    const std::array<std::string, 5> raw = {"028EFF06040AFFFF", "0003", "41FF", "410A", "FF9C"};
    EXPECT_EQ(Queries(s), raw) << "before the start: the programming";
    ASSERT_EQ(Start(s), 0);
    EXPECT_EQ(Queries(s), raw);
    // A new programming after a stop leaves the last recording's answers.
    LONG ret = -1;
    ASSERT_EQ(s->Monitor_Stop(&ret), S_OK);
    ASSERT_EQ(Send(s, 7, "308E"), 0);
    ASSERT_EQ(Send(s, 6, "0000"), 0);
    EXPECT_EQ(Queries(s), raw);
    ASSERT_EQ(Start(s), 0);
    EXPECT_EQ(Queries(s), (std::array<std::string, 5>{"028EFF06040AFFFF", "0000", "308E", "30FF", "0000"}));
    ASSERT_EQ(s->Monitor_Stop(&ret), S_OK);

    // The standard and the USB forms address by list position and take the level in display units.
    for (bool usb : {false, true}) {
        SCOPED_TRACE(usb ? "USB" : "standard");
        Program(usb, {3, 6, -1}, {4, -1, -1, 8}, {true, 3, 10, true, 104, "-100"});
        ASSERT_EQ(usb ? server->MonitorEX_SetDataEX(2, 1, 2, &ret) : server->Monitor_SetData(2, 1, 2, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        if (usb)
            TimingEX(100, 5);
        else
            Timing(910);  // two base periods: setting 1
        ASSERT_EQ(usb ? s->MonitorEX_ReadEX(&ret) : s->Monitor_Start(&ret), S_OK);
        const auto answers = Queries(s);
        EXPECT_EQ(answers,
                  (std::array<std::string, 5>{"028EFF06040AFFFF", usb ? "0005" : "0001", "41FF", "410A", "FF9C"}));
        EXPECT_EQ(static_cast<std::int16_t>(std::stoi(answers[4], nullptr, 16)), -100);
        ASSERT_EQ(s->Monitor_Stop(&ret), S_OK);
    }
}

// The motor speed programmed with raw frames (rising edge at 500 r/min, 50 %) records what the
// standard form records, sample for sample.
TEST_F(RawMonitorTest, RawRecordingEqualsTheStandardOne) {
    UseModel(21);
    OpenSerial();
    Move(1000000, 1000, 100, 500);
    Program(false, {PositionOf(kSpeed), PositionOf(kTorque), -1}, {Digital1("INP"), -1, -1, -1},
            {true, 3, kSpeed, false, 104, "500"});
    Timing(910);
    ASSERT_EQ(control->RestartMotion(), S_OK);
    const Recording standard = Run(false, {kSpeed, kTorque, -1});
    ASSERT_EQ(standard.analog.size(), 1024u);

    IDispTsSvCommunication* s = server.Get();
    ASSERT_EQ(Send(s, 5, std::string(16, 'F')), 0);
    ASSERT_EQ(Send(s, 5, "02FFFFFF0001FFFF"), 0);  // INP has code 2 on type 21
    ASSERT_EQ(Send(s, 6, "0001"), 0);
    ASSERT_EQ(Send(s, 8, "4000"), 0);
    ASSERT_EQ(Send(s, 9, "1388"), 0);  // 500 r/min / (A / B = 0.1)
    ASSERT_EQ(control->RestartMotion(), S_OK);
    ASSERT_EQ(Start(s), 0);
    const Recording raw = Collect(s, false, {kSpeed, kTorque, -1});
    ASSERT_EQ(raw.analog.size(), 1024u);
    EXPECT_EQ(Crossing(raw, 0, 500.0), 512);
    EXPECT_TRUE(raw == standard);
}

// The last recording and the settings that made it outlast a close and reopen of the link: the
// queries answer the same and the same samples are read again. A USB sampling setting of 65535
// reads back as "FFFF"; Monitor_GetSize reports what the control sets (an empty recording).
TEST_F(RawMonitorTest, RecordingOutlastsAReconnect) {
    UseModel(21);
    OpenSerial();
    Move(1000000, 1000, 100, 500);
    Program(false, {PositionOf(kSpeed), PositionOf(kTorque), -1}, {Digital1("INP"), -1, -1, -1},
            {true, 3, kSpeed, true, 102, "300"});
    Timing(910);
    const Recording before = Run(false, {kSpeed, kTorque, -1});
    ASSERT_EQ(before.analog.size(), 1024u);
    IDispTsSvCommunication* s = server.Get();
    const auto answers = Queries(s);
    EXPECT_EQ(answers[0], "02FFFFFF0001FFFF");
    EXPECT_EQ(answers[3], "2100");
    LONG ret = -1;
    ASSERT_EQ(s->Close(&ret), S_OK);
    ASSERT_EQ(ret, 0);
    OpenSerial();
    EXPECT_EQ(Queries(s), answers);
    EXPECT_EQ(State(false), 0);
    EXPECT_TRUE(Collect(s, false, {kSpeed, kTorque, -1}) == before);

    ASSERT_EQ(s->Close(&ret), S_OK);
    OpenUsb();
    TimingEX(10, 65535);
    ASSERT_EQ(s->MonitorEX_ReadEX(&ret), S_OK);
    EXPECT_EQ(Ask36(s, "05"), "FFFF");
    ASSERT_EQ(s->MonitorEX_CancelEX(&ret), S_OK);

    LONG size = -1;
    ASSERT_EQ(control->SetMonitorSize(0), S_OK);
    ASSERT_EQ(s->Monitor_GetSize(&size, &ret), S_OK);
    EXPECT_EQ(size, 0);
    ASSERT_EQ(control->SetMonitorSize(-1), S_OK);
    ASSERT_EQ(s->Monitor_GetSize(&size, &ret), S_OK);
    EXPECT_EQ(size, 1024);
}

// Two stations of one route: the one armed with "F3" takes the trigger from its own signal and
// fires the line, the one armed with "F0" records on it; both trigger samples are the same instant,
// and the queries give back what was programmed. A station of another route does not hear it.
TEST_F(RawMonitorTest, StationsOfOneRouteShareTheTriggerLine) {
    UseModel(21);
    ASSERT_EQ(control->AddStation(1), S_OK);
    ASSERT_EQ(control->AddStation(2), S_OK);
    // Manual tuning on every station, as on the first: the gains stay as the description's.
    for (LONG station : {1, 2}) ASSERT_EQ(control->PokeStationParameter(station, 0, 8, u"0003"), S_OK);
    ComPtr<IDispTsSvCommunication> follower = Another(), stranger = Another();
    OpenRouteOn(server.Get(), "10.0.0.2", 0);
    OpenRouteOn(follower.Get(), "10.0.0.2", 1);
    OpenRouteOn(stranger.Get(), "10.0.0.3", 2);
    IDispTsSvCommunication* a = server.Get();
    IDispTsSvCommunication* b = follower.Get();
    IDispTsSvCommunication* c = stranger.Get();
    Move(1000000, 1000, 100, 500);
    // The follower's machine is set up as the trigger station's: the same move with its servo on.
    ASSERT_EQ(control->SetStationServoOn(1, 1), S_OK);
    ASSERT_EQ(control->SetStationMoveProfile(1, 1000000, 1000, 100, 500), S_OK);
    ASSERT_EQ(control->RestartMotion(), S_OK);
    // The other axes first, as the graph arms them, then the trigger axis.
    for (IDispTsSvCommunication* s : {b, c, a}) {
        ASSERT_EQ(Send(s, 5, std::string(16, 'F')), 0);
        ASSERT_EQ(Send(s, 5, "02FFFFFF0001FFFF"), 0);
        ASSERT_EQ(Send(s, 6, "0001"), 0);
        if (s == a) {
            ASSERT_EQ(Send(a, 8, "4000"), 0);
            ASSERT_EQ(Send(a, 9, "1388"), 0);
        }
        ASSERT_EQ(Send(s, s == a ? 8 : 7, s == a ? "40F3" : "40F0"), 0);
        ASSERT_EQ(Start(s), 0);
    }
    const Recording first = Collect(a, false, {kSpeed, kTorque, -1});
    const Recording second = Collect(b, false, {kSpeed, kTorque, -1});
    ASSERT_EQ(first.analog.size(), 1024u);
    ASSERT_EQ(second.analog.size(), 1024u);
    EXPECT_EQ(Crossing(first, 0, 500.0), 512);
    // Two machines alike, sampled at the same instants: from the trigger sample on the records are
    // the same.
    for (std::size_t i = 512; i < 1024; i += 37) EXPECT_EQ(second.analog[i], first.analog[i]) << i;
    EXPECT_EQ(StateOf(c), 1);
    EXPECT_EQ(Queries(a), (std::array<std::string, 5>{"02FFFFFF0001FFFF", "0001", "40FF", "4000", "01F4"}));
    EXPECT_EQ(Queries(b), (std::array<std::string, 5>{"02FFFFFF0001FFFF", "0001", "40FF", "40FF", "0000"}));

    // "F1" records at once; "F0" without a station that fires the line stays armed.
    LONG ret = -1;
    ASSERT_EQ(c->Monitor_Stop(&ret), S_OK);
    ASSERT_EQ(Send(b, 7, "40F1"), 0);
    ASSERT_EQ(Start(b), 0);
    EXPECT_EQ(StateOf(b), 2);
    ASSERT_EQ(b->Monitor_Stop(&ret), S_OK);
    ASSERT_EQ(Send(b, 7, "40F0"), 0);
    ASSERT_EQ(Start(b), 0);
    ASSERT_EQ(control->AdvanceClock(5000), S_OK);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(StateOf(b), 1);
}

// Refusals: a wrong guard word starts nothing, frames of the wrong size, a frame the model has no
// entry for, programming while a recording runs; the guard word never reaches the call log.
TEST_F(RawMonitorTest, RefusedFrames) {
    UseModel(21);
    OpenSerial();
    IDispTsSvCommunication* s = server.Get();
    auto entry = [&](int e) { return Entry(e); };
    struct Case {
        std::string command, dataNo;
        LONG in;
        std::string send;
        LONG out;
        bool usb;
        LONG result;
    };
    const Case cases[] = {
        {entry(11).first, entry(11).second, 4, "0000", 0, false, kGuard},
        {entry(5).first, entry(5).second, 4, "FFFF", 0, false, kFrame},
        {entry(5).first, entry(5).second, 16, "FFFFFFFFFFFFFFFX", 0, false, kFrame},
        {entry(6).first, entry(6).second, 4, "0001", 4, false, kFrame},
        {entry(8).first, entry(8).second, 4, "4040", 0, false, static_cast<LONG>(0x80A00102)},  // no position 64
        {entry(9).first, entry(9).second, 4, "0010", 0, false, 0},  // no analog source: nothing to set
        {entry(9).first, entry(9).second, 4, "001", 0, false, kFrame},
        {entry(28).first, entry(28).second, 0, "", 16, false, kFrame},
        {"36", "04", 0, "", 4, false, kFrame},
        {"36", "05", 0, "", 16, false, kFrame},
        {entry(22).first, entry(22).second, 4, "0000", 0, false, kUnknown},
        {entry(22).first, entry(22).second, 4, "0000", 0, true, 0},
        {entry(18).first, "03", 4, "03E8", 0, false, 0},
        // Entry 27 is that command in every model: four hexadecimal digits, nothing else.
        {entry(27).first, entry(27).second, 4, "03E8", 0, false, 0},
        {entry(27).first, entry(27).second, 4, "03EG", 0, false, kFrame},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Frame(s, c.command, c.dataNo, c.in, c.send, c.out, nullptr, c.usb), c.result)
            << c.command << "/" << c.dataNo << " " << c.send;
    EXPECT_EQ(StateOf(s), 0);

    ASSERT_EQ(Send(s, 7, "00FF"), 0);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ASSERT_EQ(Start(s), 0);
    EXPECT_EQ(StateOf(s), 2);
    for (int e : {5, 6, 7, 9, 18}) EXPECT_EQ(Send(s, e, e == 5 ? std::string(16, 'F') : "0001"), kBusy) << e;
    ASSERT_EQ(Start(s), 0);  // a start while recording starts again
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    const std::string text = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(text.find(Model().guardWord), std::string::npos);
    EXPECT_NE(text.find("****"), std::string::npos);
}

// The evaluation signals: with a settling width P, code 19 is the time from the end of the
// command until the droop stays within P; with a measuring time T, code 20 is the largest
// overshoot within T of the end; without evaluation frames both stay 0.
TEST_F(RawMonitorTest, SettlingTimeAndOvershoot) {
    UseModel(21);
    OpenSerial();
    IDispTsSvCommunication* s = server.Get();
    // A fast model loop and a load the gains do not expect: the move overshoots.
    ASSERT_EQ(control->SetLoadRatio(25), S_OK);
    ASSERT_EQ(WriteParameter(1, 7, "100"), 0);  // PG1
    Move(200000, 1000, 50, 2000);
    const LONG droop = PositionOf(kDroop), command = PositionOf(7), feedback = PositionOf(kFeedback);
    auto record = [&](std::array<LONG, 3> positions, std::array<LONG, 3> codes) {
        char text[24];
        std::snprintf(text, sizeof text, "FFFFFFFF%02X%02X%02XFF", static_cast<unsigned>(positions[0]),
                      static_cast<unsigned>(positions[1]), static_cast<unsigned>(positions[2]));
        EXPECT_EQ(Send(s, 5, text), 0);
        EXPECT_EQ(Send(s, 6, "0001"), 0);
        EXPECT_EQ(Send(s, 7, "00FF"), 0);
        EXPECT_EQ(control->RestartMotion(), S_OK);
        EXPECT_EQ(Start(s), 0);
        return Collect(s, false, codes);
    };
    const Recording none = record({droop, PositionOf(19), PositionOf(20)}, {kDroop, 19, 20});
    ASSERT_EQ(none.analog.size(), 1024u);
    for (const auto& a : none.analog) {
        ASSERT_EQ(a[1], 0.0);
        ASSERT_EQ(a[2], 0.0);
    }

    const double width = 50, timeMs = 100;
    ASSERT_EQ(Send(s, 18, "0001"), 0);
    ASSERT_EQ(Send(s, 20, "0032"), 0);
    ASSERT_EQ(Send(s, 19, "0000"), 0);
    ASSERT_EQ(Send(s, 21, "0064"), 0);
    ASSERT_EQ(Frame(s, Entry(18).first, "03", 4, "03E8", 0), 0);
    const Recording evaluated = record({droop, PositionOf(19), PositionOf(20)}, {kDroop, 19, 20});
    const Recording path = record({droop, command, feedback}, {kDroop, 7, kFeedback});
    ASSERT_EQ(evaluated.analog.size(), 1024u);
    ASSERT_EQ(path.analog.size(), 1024u);
    const double period = 0.888888;  // ms per sample: two base periods
    // The end of the command: the first sample from which the command position stays.
    std::size_t end = 0;
    for (std::size_t i = 1; i < path.analog.size(); ++i)
        if (path.analog[i][1] != path.analog[i - 1][1]) end = i + 1;
    ASSERT_GT(end, 0u);
    ASSERT_LT(end + 400, path.analog.size());
    std::size_t lastOutside = end - 1;
    double overshoot = 0;
    for (std::size_t i = end; i < path.analog.size(); ++i) {
        if (std::abs(path.analog[i][0]) > width) lastOutside = i;
        if ((i - end) * period <= timeMs) overshoot = std::max(overshoot, path.analog[i][2] - path.analog[i][1]);
    }
    const double settling = (static_cast<double>(lastOutside + 1) - static_cast<double>(end)) * period;
    ASSERT_GT(settling, 5.0);
    ASSERT_GT(overshoot, 5.0);
    const auto& last = evaluated.analog.back();
    EXPECT_NEAR(last[1], settling, 2 * period);
    EXPECT_NEAR(last[2], overshoot, std::max(1.0, overshoot * 0.05));
    // The records of the droop agree: the evaluations do not disturb the machine.
    for (std::size_t i = 0; i < 1024; i += 101) EXPECT_EQ(evaluated.analog[i][0], path.analog[i][0]);
}

}  // namespace
