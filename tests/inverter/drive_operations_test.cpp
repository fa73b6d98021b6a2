// The operation, diagnosis, monitor, configuration, machine-analyzer and access-level methods
// against the simulated inverter alone on a pseudo-terminal (COM port 3, station 0, the small
// description): what it heard, and what its model does with it. The terminal links' own cases at
// the end run through the simulated operator terminal.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "inverter/configuration_operations.h"
#include "inverter/connection_context.h"
#include "inverter/drive_operations.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/inverter_words.h"
#include "inverter/link_frame.h"
#include "inverter/parameter_operations.h"
#include "inverter/raw_operations.h"
#include "outside/invsim/configuration.h"
#include "platform/com/com.h"
#include "platform/installation/installation.h"

namespace twr::inverter {
namespace {

// Calls the inverter operations on an open ConnectionContext and checks them from two sides: the
// values they return, and the requests the simulated inverter says it heard. The inverter is a
// working model with ramps, trips, a history and a mechanical load, so most tests set it going,
// move its clock on and read back the state that follows. The small description loaded here is
// written as the configuration before every test, and some expected values are taken from it. The
// link is opened first and its log cleared, so that a later look at the log starts with the test's
// own requests.
invsim::InverterDescription Small() {
    return invsim::LoadInverterDescription(invsim::SourceInverterDescriptionDir() + "/small.json");
}

// The context and the result code are members that the helpers share, so a helper that makes a
// call also overwrites ret.
class DriveOperationsTest : public test::InverterFixture {
protected:
    // The base class sets up first, since the configuration is written into what it prepares.
    // Writing it anew for each test lets one of them delete a value.
    void SetUp() override {
        InverterFixture::SetUp();
        ASSERT_EQ(invsim::WriteInverterConfiguration(Small()), 0);
    }
    // The context is a plain member, destroyed after TearDown has finished. An open link is
    // therefore closed here, while the simulated inverter is still attached.
    void TearDown() override {
        if (c.IsOpen()) c.Close(&ret);
        TakeServerCodePage();
        InverterFixture::TearDown();
    }
    void OpenSerial() {
        // The inverter is attached before the port is opened. The log is cleared last, which drops
        // whatever opening the link may have sent.
        AttachSerial();
        ASSERT_EQ(c.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 500, &ret), S_OK);
        ASSERT_EQ(c.Open(0, &ret), S_OK);
        Inverter("clear-log");
    }
    // The requests the inverter heard since the last call, "command data" per line.
    std::string Heard() {
        // The log is fetched before it is cleared. The reply starts with "ok" and has one line per
        // request after it, so a bare "ok" means that nothing was sent.
        std::string log = Inverter("log");
        Inverter("clear-log");
        return log;
    }
    // The inverter's next answer: the data characters given, in a read answer of station 0.
    void AnswerNext(const std::string& data) {
        // A frame is the byte 02, the body, the byte 03, the checksum over the body and a carriage
        // return. For "1234" the body is "641234", the 64 standing for a read answer of station 0.
        const std::string body = "64" + data;
        const std::string frame = "\x02" + body + "\x03" + LinkChecksum(body) + "\r";
        std::string hex;
        char pair[3];
        for (const char ch : frame) {
            // The cast keeps bytes from 80h up at two digits; as a negative char they would widen
            // to eight and be cut off. The buffer holds two digits and the closing zero.
            std::snprintf(pair, sizeof pair, "%02X", static_cast<unsigned char>(ch));
            hex += pair;
        }
        ASSERT_EQ(Inverter("raw " + hex), "ok");
    }
    // For tests that need the number alone; decimal point and unit are read and dropped. The value
    // starts at -1, so a failed read does not pass for 0.
    LONG MonitorValue(SHORT type) {
        LONG value = -1;
        SHORT point = -1, unit = -1;
        EXPECT_EQ(Read(c, type, &value, &point, &unit, &ret), S_OK) << std::hex << ret;
        return value;
    }

    ConnectionContext c;
    LONG ret = 0;
};

// The order is null pointer, closed link, then the arguments. The first two are shown on a closed
// link; the table then runs on an open one, so that a bad argument is the one thing left to
// refuse.
TEST_F(DriveOperationsTest, ChecksComeInOrderAndNothingIsSentOnAFailure) {
    SHORT s = -1;
    LONG l = -1;
    LPWSTR text = nullptr;
    EXPECT_EQ(GetControl(c, nullptr, &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    EXPECT_EQ(GetControl(c, &s, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    OpenSerial();
    struct Case {
        const char* name;
        // The lambdas refer to the locals above and to the fixture, so they must be called inside
        // this test.
        std::function<HRESULT()> call;
        LONG code;
    };
    // Most rows step just past a limit. A frequency has six hexadecimal digits on the wire, so
    // 1000000h is the first value too large. Likewise the code of the parameter unit has two
    // digits, its version four characters and its sub-number one.
    const Case cases[] = {
        {"SetMode(2)", [&] { return SetMode(c, 2, &ret); }, kEngineBadSelector},
        {"SetControlRun(1)", [&] { return SetControlRun(c, 1, &ret); }, kEngineBadSelector},
        {"GetErrorHistory(9, 0)", [&] { return GetErrorHistory(c, 9, 0, &s, &l, &s, &s, &ret); }, kEngineOutOfRange},
        {"GetErrorHistory(1, 5)", [&] { return GetErrorHistory(c, 1, 5, &s, &l, &s, &s, &ret); }, kEngineBadSelector},
        {"Read(256)", [&] { return Read(c, 256, &l, &s, &s, &ret); }, kEngineOutOfRange},
        {"Read2(-1)", [&] { return Read2(c, -1, &l, &s, &s, &ret); }, kEngineOutOfRange},
        {"GetTroubleA3(3)", [&] { return GetTroubleA3(c, 3, &l, &s, &s, &ret); }, kEngineBadSelector},
        {"GetInputLocation(10)", [&] { return GetInputLocation(c, 10, &s, &s, &s, &s, &s, &ret); }, kEngineOutOfRange},
        {"GetOutputLocation(7)", [&] { return GetOutputLocation(c, 7, &s, &s, &s, &s, &s, &ret); }, kEngineOutOfRange},
        {"SetFrequency(2, 0)", [&] { return SetFrequency(c, 2, 0, &ret); }, kEngineBadSelector},
        {"SetFrequency(0, 1000000h)", [&] { return SetFrequency(c, 0, 0x1000000, &ret); }, kEngineOutOfRange},
        {"GetFunctionInfo(16)", [&] { return GetFunctionInfo(c, 16, &l, &ret); }, kEngineOutOfRange},
        {"SetFunctionInfo(-1)", [&] { return SetFunctionInfo(c, -1, 0, &ret); }, kEngineOutOfRange},
        {"GetOption(4)", [&] { return GetOption(c, 4, &text, &ret); }, kEngineOutOfRange},
        {"GetVersion(2)", [&] { return GetVersion(c, 2, &text, &text, &ret); }, kEngineBadSelector},
        {"Start(1, 3)", [&] { return AnalyzerStart(c, 1, 3, &ret); }, kEngineBadSelector},
        {"Start(2, 0)", [&] { return AnalyzerStart(c, 2, 0, &ret); }, kEngineBadSelector},
        {"SetAxisDirection(2)", [&] { return AnalyzerSetAxisDirection(c, 2, &ret); }, kEngineBadSelector},
        {"GetData(256)", [&] { return AnalyzerGetData(c, 256, &s, &s, &ret); }, kEngineOutOfRange},
        {"SetPuCode(100h)", [&] { return SetPuCode(c, 0x100, u"1.00", u"A", &ret); }, kEngineBadSelector},
        {"SetPuCode(version of 3)", [&] { return SetPuCode(c, 1, u"1.0", u"A", &ret); }, kEngineBadTextLength},
        {"SetPuCode(sub-number of 2)", [&] { return SetPuCode(c, 1, u"1.00", u"AB", &ret); }, kEngineBadTextLength},
    };
    for (const Case& k : cases) {
        // The code is set back so that one row's result cannot satisfy the next.
        ret = 0;
        EXPECT_EQ(k.call(), S_FALSE) << k.name;
        EXPECT_EQ(ret, k.code) << k.name << std::hex << " " << ret;
    }
    // The refused text calls have not touched their output pointer, so there is nothing to free.
    EXPECT_EQ(text, nullptr);
    // Code 100h is out of range too, but the null pointer is reported first.
    EXPECT_EQ(SetPuCode(c, 0x100, nullptr, u"A", &ret), E_POINTER);
    EXPECT_EQ(ret, kEngineNullPointer);
    // None of the calls since the link was opened sent a request.
    EXPECT_EQ(Heard(), "ok");
}

// Runs the drive through standstill, forward, reverse and stop. Frequencies are in hundredths of a
// hertz, so 3000 is 30.00 Hz.
TEST_F(DriveOperationsTest, TheDriveRunsForwardAndReverseAtTheSetFrequencyAlongItsRamps) {
    OpenSerial();
    // From here the model's time moves by the step commands, given in milliseconds, which makes
    // the ramp values exact.
    ASSERT_EQ(Inverter("clock stepped"), "ok");
    ASSERT_EQ(SetFrequency(c, 0, 3000, &ret), S_OK);
    LONG hz = -1;
    SHORT point = -1, unit = -1;
    ASSERT_EQ(GetFrequency(c, 0, &hz, &point, &unit, &ret), S_OK);
    EXPECT_EQ(hz, 3000);
    EXPECT_EQ(point, 2);
    // The write carries 3000 as 000BB8 and two more digits; the read that follows has no data.
    EXPECT_EQ(Heard(), "ok\n8503 000BB800\n0503 ");
    ASSERT_EQ(SetControlRun(c, 2, &ret), S_OK);
    SHORT control = -1;
    ASSERT_EQ(GetControl(c, &control, &ret), S_OK);
    EXPECT_EQ(control, 2);
    // Acceleration 5.0 s to 60 Hz: 12 Hz after one second, 30 Hz from 2.5 s on.
    ASSERT_EQ(Inverter("step 1000"), "ok");
    EXPECT_EQ(MonitorValue(1), 1200);
    ASSERT_EQ(Inverter("step 2000"), "ok");
    // Three seconds have passed by now. The ramp of 12 Hz a second would be at 36 Hz, so the
    // output stands at the set 30 Hz.
    EXPECT_EQ(MonitorValue(1), 3000);
    SHORT terminals = -1;
    ASSERT_EQ(GetOutput(c, &terminals, &ret), S_OK);
    EXPECT_EQ(terminals, 0x03);  // running, up to frequency
    SHORT mode = -1, status = -1, alarm = -1, tuning = -1;
    ASSERT_EQ(GetMode(c, &mode, &status, &alarm, &tuning, &ret), S_OK);
    // The status is 1 for forward, 2 for reverse and 0 at standstill, as the later reads in this
    // test show.
    EXPECT_EQ(status, 1);
    // A mode is changed only while the drive stands.
    EXPECT_EQ(SetMode(c, 1, &ret), S_FALSE);
    EXPECT_EQ(ret, LinkErrorCode(26));  // the refusal 11 reported as 26
    // Reverse: down through 0 and up again, the output frequency read as its size.
    ASSERT_EQ(SetControlRun(c, 4, &ret), S_OK);
    ASSERT_EQ(Inverter("step 10000"), "ok");
    // Ten seconds are enough to slow down from 30 Hz and reach it again the other way. The
    // direction shows in the status, not in the sign of the frequency.
    EXPECT_EQ(MonitorValue(1), 3000);
    ASSERT_EQ(GetMode(c, &mode, &status, &alarm, &tuning, &ret), S_OK);
    EXPECT_EQ(status, 2);
    ASSERT_EQ(GetInput(c, &terminals, &ret), S_OK);
    EXPECT_EQ(terminals, 0x02);
    ASSERT_EQ(SetControlStop(c, &ret), S_OK);
    ASSERT_EQ(Inverter("step 10000"), "ok");
    EXPECT_EQ(MonitorValue(1), 0);
    // The kind of call refused above while running is accepted now that the output is at 0.
    ASSERT_EQ(SetMode(c, 3, &ret), S_OK);
    ASSERT_EQ(GetMode(c, &mode, &status, &alarm, &tuning, &ret), S_OK);
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(status, 0);
    // The word is cut to its low byte without an error: 1FFh goes out as FF.
    ASSERT_EQ(SetControl2(c, 0x1FF, &ret), S_OK);
    ASSERT_EQ(SetControl(c, 0, &ret), S_OK);
    const std::string heard = Heard();
    EXPECT_NE(heard.find("\n8513 \n"), std::string::npos) << heard;
    EXPECT_NE(heard.find("\nFA FF\n8504 0000"), std::string::npos) << heard;
}

// The answer's four hexadecimal digits are four separate fields. The first is a signed digit,
// where 8 and up are negative: 9 is 9 - 16 = -7, and F is -1. The others are plain, so the A in
// F0A1 is 10.
TEST_F(DriveOperationsTest, TheModeAnswerCarriesItsSignAndThreeNibbles) {
    OpenSerial();
    struct Case {
        const char* answer;
        SHORT mode, status, alarm, tuning;
    };
    for (const Case& k : {Case{"1234", 1, 2, 3, 4}, Case{"9000", -7, 0, 0, 0}, Case{"F0A1", -1, 0, 10, 1}}) {
        AnswerNext(k.answer);
        SHORT mode = 0, status = 0, alarm = 0, tuning = 0;
        ASSERT_EQ(GetMode(c, &mode, &status, &alarm, &tuning, &ret), S_OK) << k.answer;
        EXPECT_EQ(mode, k.mode) << k.answer;
        EXPECT_EQ(status, k.status) << k.answer;
        EXPECT_EQ(alarm, k.alarm) << k.answer;
        EXPECT_EQ(tuning, k.tuning) << k.answer;
    }
    // The region is a character and not a hexadecimal number: the second character of the answer,
    // J, is returned as its byte 4Ah.
    AnswerNext("0J000000");
    SHORT region = 0;
    ASSERT_EQ(GetRegionCode(c, &region, &ret), S_OK);
    EXPECT_EQ(region, 0x4A);
}

// Trips the drive at a known frequency, so that the history and the diagnosis words can be checked
// against it, and then separates what a reset clears from what it keeps.
TEST_F(DriveOperationsTest, ATripFillsTheHistoryAndTheDiagnosisAndAResetRestartsTheInverter) {
    OpenSerial();
    ASSERT_EQ(Inverter("clock stepped"), "ok");
    ASSERT_EQ(SetFrequency(c, 1, 2000, &ret), S_OK);
    ASSERT_EQ(SetControlRun(c, 2, &ret), S_OK);
    // At 12 Hz a second the set 20 Hz is reached in under two seconds, so the drive runs steadily
    // when it trips.
    ASSERT_EQ(Inverter("step 5000"), "ok");
    // The trip code is given in decimal: 48 is 30h.
    ASSERT_EQ(Inverter("trip 48"), "ok");
    SHORT content = -1, point = -1, unit = -1;
    LONG value = -1;
    ASSERT_EQ(GetErrorHistory(c, 1, 0, &content, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(content, 0x30);
    EXPECT_EQ(value, 2000);  // the output frequency at the trip
    EXPECT_EQ(point, 2);
    // An entry that does not exist is no error; the call succeeds with content 0.
    ASSERT_EQ(GetErrorHistory(c, 3, 2, &content, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(content, 0);  // no third entry
    LONG a1 = -1;
    ASSERT_EQ(GetTroubleA1(c, &a1, &ret), S_OK);
    // The word is made of a trip flag at 10000h, the count of trips above the low byte, and the
    // latest code in the low byte.
    EXPECT_EQ(a1, 0x10130);  // tripped now, one trip, code 30h
    SHORT a2 = -1;
    ASSERT_EQ(GetTroubleA2(c, &a2, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(a2, 0x30);
    EXPECT_EQ(value, 2000);
    ASSERT_EQ(GetTroubleA3(c, 1, &value, &point, &unit, &ret), S_OK);
    EXPECT_GT(value, 0);  // the current at the trip
    SHORT alarmTerminals = -1;
    ASSERT_EQ(GetOutput(c, &alarmTerminals, &ret), S_OK);
    EXPECT_EQ(alarmTerminals & 0x08, 0x08);
    EXPECT_NE(Heard().find("\n0633 0200\n"), std::string::npos);

    // The inverter restarts without answering: success, the trip gone, the history kept.
    ASSERT_EQ(Reset(c, &ret), S_OK) << std::hex << ret;
    ASSERT_EQ(GetTroubleA1(c, &a1, &ret), S_OK);
    // The flag at 10000h is gone while the count of 1 and code 30h remain: the reset ends the trip
    // and leaves the history alone.
    EXPECT_EQ(a1, 0x130);
    ASSERT_EQ(Inverter("refuse 5"), "ok");
    // Silence after a reset counts as success, but a refusal is an answer and must come through as
    // a failure.
    EXPECT_EQ(Reset(c, &ret), S_FALSE);
    EXPECT_EQ(ret, LinkErrorCode(5));
    ASSERT_EQ(ClearErrorHistory(c, &ret), S_OK);
    ASSERT_EQ(GetErrorHistory(c, 1, 0, &content, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(content, 0);
    // The inverter's own list is empty as well, so the entries were removed there and not just
    // hidden from the read.
    EXPECT_EQ(Inverter("history"), "ok");
}

// Reads the same running drive through several calls, whose values have to agree with each other:
// 40.00 Hz set, reached and held.
TEST_F(DriveOperationsTest, MonitorsTerminalsAndTraceWordsFollowTheDrive) {
    OpenSerial();
    ASSERT_EQ(Inverter("clock stepped"), "ok");
    ASSERT_EQ(SetFrequency(c, 1, 4000, &ret), S_OK);
    ASSERT_EQ(SetControlRun(c, 2, &ret), S_OK);
    // Ten seconds cover the ramp to 40 Hz, which takes a little over three, so the values below
    // are steady ones.
    ASSERT_EQ(Inverter("step 10000"), "ok");
    LONG value = -1;
    SHORT point = -1, unit = -1;
    ASSERT_EQ(Read2(c, 5, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 4000);  // the set frequency
    EXPECT_EQ(unit, 1);
    ASSERT_EQ(Read(c, 3, &value, &point, &unit, &ret), S_OK);
    EXPECT_GT(value, 0);  // the output voltage on the V/f line
    EXPECT_EQ(point, 1);
    // Type 99 is within the 0 to 255 that the engine lets through, so the request is sent and the
    // refusal is the inverter's own.
    EXPECT_EQ(Read(c, 99, &value, &point, &unit, &ret), S_FALSE);  // no such monitor
    EXPECT_EQ(ret, LinkErrorCode(10));
    SHORT word = -1;
    ASSERT_EQ(GetTraceData(c, 1, &word, &ret), S_OK);
    EXPECT_EQ(word, 4000);
    SHORT x[4] = {-1, -1, -1, -1}, status = -1;
    ASSERT_EQ(GetInputLocation(c, 1, &x[0], &x[1], &x[2], &x[3], &status, &ret), S_OK);
    EXPECT_EQ(x[1], 1);
    EXPECT_EQ(status, 0x01);  // forward on
    ASSERT_EQ(GetOutputLocation(c, 1, &x[0], &x[1], &x[2], &x[3], &status, &ret), S_OK);
    // Running and up to frequency, the same two bits that GetOutput reports.
    EXPECT_EQ(status, 0x03);
    LONG option = -1;
    ASSERT_EQ(GetOptionInput(c, &option, &ret), S_OK);
    EXPECT_EQ(option, 0);
}

// Most expected values come from the description, so this holds for whatever the small description
// contains.
TEST_F(DriveOperationsTest, ConfigurationTextsAndFunctionWordsReadBack) {
    OpenSerial();
    SHORT model = -1, capacity = -1, voltage = -1;
    ASSERT_EQ(GetModelCode(c, &model, &capacity, &voltage, &ret), S_OK);
    const invsim::InverterDescription d = Small();
    EXPECT_EQ(model, d.modelCode);
    EXPECT_EQ(capacity, d.capacityCode);
    EXPECT_EQ(voltage, d.voltageCode);
    LPWSTR version = nullptr, sub = nullptr, option = nullptr;
    ASSERT_EQ(GetVersion(c, 0, &version, &sub, &ret), S_OK);
    EXPECT_EQ(com::Utf16ToUtf8(version), d.version);
    EXPECT_EQ(com::Utf16ToUtf8(sub), std::string(1, d.subNumber));
    // The returned texts belong to the caller, who frees them with CoTaskMemFree.
    CoTaskMemFree(version);
    CoTaskMemFree(sub);
    ASSERT_EQ(GetOption(c, 1, &option, &ret), S_OK);
    // Option 1 is the first text of the description, cut to four characters.
    EXPECT_EQ(com::Utf16ToUtf8(option), d.optionTexts.at(0).substr(0, 4));
    CoTaskMemFree(option);
    SHORT region = 0;
    ASSERT_EQ(GetRegionCode(c, &region, &ret), S_OK);
    EXPECT_EQ(region, d.region);
    // Word 15 is the last one accepted, and the value uses all 32 bits, so a word cut to 16 bits
    // would show.
    ASSERT_EQ(SetFunctionInfo(c, 15, 0x12345678, &ret), S_OK);
    LONG info = -1;
    ASSERT_EQ(GetFunctionInfo(c, 15, &info, &ret), S_OK);
    EXPECT_EQ(info, 0x12345678);
    ASSERT_EQ(GetFunctionInfo(c, 0, &info, &ret), S_OK);
    // Word 0 is untouched, so the write went to its own index.
    EXPECT_EQ(info, 0);
    ASSERT_EQ(SetPuCode(c, 0x1A, u"v1.2", u"b", &ret), S_OK);
    // The data is the code in two digits, then version and sub-number in capitals, then a 0:
    // "v1.2" and "b" go out as V1.2 and B.
    EXPECT_NE(Heard().find("\n8500 1AV1.2B0"), std::string::npos);
}

// The version must be four bytes long after conversion, not four characters. Two full-width
// characters meet that in the Japanese code page and fail in the US one.
TEST_F(DriveOperationsTest, TheParameterUnitVersionCrossesInTheInstallationsCodePage) {
    OpenSerial();
    const std::u16string fullWidth = u"\uFF21\uFF11";  // two full-width characters
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, install::LanguageValue, "JP"), 0);
    // The language setting has no effect on the conversion until the code page is taken again, so
    // this call follows the write to the registry.
    TakeServerCodePage();
    ASSERT_EQ(SetPuCode(c, 1, fullWidth.c_str(), u"a", &ret), S_OK) << std::hex << ret;
    // The literal is split after \x50 because a hexadecimal escape takes in every hexadecimal
    // digit that follows; joined, it would swallow the A0.
    EXPECT_EQ(Heard(),
              "ok\n8500 01\x82\x60\x82\x50"
              "A0");
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, install::LanguageValue, "US"), 0);
    TakeServerCodePage();
    EXPECT_EQ(SetPuCode(c, 1, fullWidth.c_str(), u"a", &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadTextLength);  // "??": 2 bytes
    EXPECT_EQ(Heard(), "ok");
}

// Takes the analyzer through its states: 0 not running, 1 measuring, 2 finished. The settings come
// before the start, since a start without a stroke limit measures nothing.
TEST_F(DriveOperationsTest, TheMachineAnalyzerMeasuresTheMechanicalModel) {
    OpenSerial();
    ASSERT_EQ(Inverter("clock stepped"), "ok");
    SHORT tuning = -1, error = -1, torque = -1, cycle = -1;
    // No stroke limit: the analysis does not start and says why.
    ASSERT_EQ(AnalyzerStart(c, 1, 0, &ret), S_OK);
    ASSERT_EQ(AnalyzerGetStatus(c, &tuning, &error, &ret), S_OK);
    EXPECT_EQ(tuning, 0);
    EXPECT_EQ(error, 1);
    ASSERT_EQ(AnalyzerSetStrokeLimit(c, 100, &ret), S_OK);
    ASSERT_EQ(AnalyzerSetTorque(c, 500, &ret), S_OK);
    ASSERT_EQ(AnalyzerSetAxisDirection(c, 1, &ret), S_OK);
    ASSERT_EQ(AnalyzerSetFilterTimeConst(c, 0, &ret), S_OK);
    ASSERT_EQ(AnalyzerStart(c, 1, 1, &ret), S_OK);
    ASSERT_EQ(AnalyzerGetStatus(c, &tuning, &error, &ret), S_OK);
    EXPECT_EQ(tuning, 1);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(AnalyzerGetData(c, 0, &torque, &cycle, &ret), S_FALSE);  // nothing measured yet
    // The samples take 256 x 2 = 512 ms, so a step of 600 ms is enough to finish.
    ASSERT_EQ(Inverter("step 600"), "ok");                             // 256 samples of 2 ms
    ASSERT_EQ(AnalyzerGetStatus(c, &tuning, &error, &ret), S_OK);
    EXPECT_EQ(tuning, 2);
    ASSERT_EQ(AnalyzerGetData(c, 0, &torque, &cycle, &ret), S_OK);
    // Well below the resonance the measured value follows the torque of 500 set above.
    EXPECT_NEAR(torque, 500, 5);  // far below the resonance
    EXPECT_EQ(cycle, 2);
    SHORT peak = 0;
    // Index 255 is the last sample; 256 is refused as out of range.
    for (SHORT i = 0; i < 256; ++i) {
        ASSERT_EQ(AnalyzerGetData(c, i, &torque, &cycle, &ret), S_OK);
        peak = std::max(peak, torque);
    }
    // More than twice the set torque, which a flat response could not reach.
    EXPECT_GT(peak, 1000);  // the resonance stands out
    LONG rated = -1;
    ASSERT_EQ(AnalyzerGetRatingTorque(c, &rated, &ret), S_OK);
    EXPECT_GT(rated, 0);
    EXPECT_NE(Heard().find("\n8700 0101\n"), std::string::npos);
}

// The words that release a level are replaced by asterisks in the inverter's log and in the packet
// log, while the commands around them stay readable.
TEST_F(DriveOperationsTest, AccessLevelsAreReleasedWithTheConfiguredWordsWhichTheLogNeverShows) {
    SetLogKey(0, 1, 1);
    AcquireTraceWriter();
    OpenSerial();
    // Parameter 160 is protected until level 2 is released.
    EXPECT_EQ(SetParameter(c, 160, 0, 5, &ret), S_FALSE);
    EXPECT_EQ(ret, LinkErrorCode(12));
    ASSERT_EQ(ReleaseLevel2(c, &ret), S_OK) << std::hex << ret;
    ASSERT_EQ(SetParameter(c, 160, 0, 5, &ret), S_OK);
    // Parameter 160 is A0h, hence 80A0. Its first line is the refused write, which reached the
    // inverter too: the protection is the inverter's, not the engine's.
    EXPECT_EQ(Heard(), "ok\n80A0 00000500\n8F10 ****\n80A0 00000500");
    ASSERT_EQ(ReleaseLevel3(c, &ret), S_OK);
    EXPECT_EQ(Heard(), "ok\n8F11 ****");
    ReleaseTraceWriter();
    const std::string log = ReadFile(PacketFile());
    // 2A is the asterisk. The two searches below look for the words in the same dump form, as the
    // bytes of their digits.
    EXPECT_NE(log.find("\"8F10\"(W)\r\n  0000: 2A 2A 2A 2A"), std::string::npos) << log;
    EXPECT_EQ(log.find("31 32 33 34"), std::string::npos);  // the word 1234
    EXPECT_EQ(log.find("35 36 37 38"), std::string::npos);  // the word 5678

    // A word the configuration lacks: nothing is sent.
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, invsim::Level2WordName), 0);
    EXPECT_EQ(ReleaseLevel2(c, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    EXPECT_EQ(Heard(), "ok");
}

// ---- the terminal links

TEST_F(DriveOperationsTest, AResetOnATerminalLinkEndsInTheTerminalsReceiveTimeOut) {
    // The same reset as on the serial link, but here the terminal waits for the restarting
    // inverter and reports its own time-out, which must count as success too.
    Attach();
    ASSERT_EQ(c.SetDPXComProtocol(1000, 3, 19200, 0, 1, 3000, &ret), S_OK);
    ASSERT_EQ(c.Open(2, &ret), S_OK) << std::hex << ret;
    ASSERT_EQ(line->Control("trip 48"), "ok");
    ASSERT_EQ(Reset(c, &ret), S_OK) << std::hex << ret;
    LONG a1 = -1;
    // The link is still usable after the time-out, without being opened again.
    ASSERT_EQ(GetTroubleA1(c, &a1, &ret), S_OK);
    EXPECT_EQ(a1, 0x130);  // restarted: no longer tripped
}

}  // namespace
}  // namespace twr::inverter
