// The simulated inverter through its computer link on a pseudo-terminal (the program's end on the
// serial port), its control and its program, with the stepped clock.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "outside/invsim/configuration.h"
#include "outside/invsim/control.h"
#include "outside/invsim/serial_attachment.h"
#include "outside/sioport/serial_port.h"
#include "platform/registry/registry.h"
#include "support/twr_fixture.h"

// Drives a simulated inverter from two sides and checks that they agree: framed requests go
// through a serial port opened on the line's device path, while text commands go straight to the
// line object. A test calls Attach first, since Exchange needs the open port and Ctl the line. The
// clock is stepped, so ramps and answer delays advance with the "step" command and not with real
// time. The last test runs the simulator as a separate process and reaches it through the port map
// and its command line.
extern char** environ;

namespace twr::invsim {
namespace {

using namespace std::chrono_literals;

// Strings of one character, so that frames can be joined with + and compared whole.
const std::string kEnq(1, ENQ), kStx(1, STX), kEtx(1, ETX), kAck(1, ACK), kNak(1, NAK), kCr(1, CR);

// A request of a 4-character command for station `station` with wait digit `wait`.
std::string Request(int station, const std::string& command, const std::string& data = "", char wait = '0') {
    char text[8];
    // A 4-character command carries its station plus 100, in hexadecimal: station 0 becomes "64"
    // and station 1 "65". A 2-character command carries the plain station, "00".
    std::snprintf(text, sizeof text, "%02X", station + (command.size() == 4 ? 100 : 0));
    const std::string body = text + command + std::string(1, wait) + data;
    // The sum covers station, command, wait digit and data, but neither ENQ nor CR.
    return kEnq + body + LinkSum(body) + kCr;
}

std::string DataAnswer(const std::string& station, const std::string& data) {
    // The sum covers the station and the data only; STX and ETX stay out of it. With 12 data
    // characters the answer is 1 + 2 + 12 + 1 + 2 + 1 = 19 characters, the count many reads below
    // wait for.
    return kStx + station + data + kEtx + LinkSum(station + data) + kCr;
}

class InverterTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::TwrFixture::SetUp();
        // Loaded before the test body because Attach builds its inverters from it. A test that
        // needs no line can use the description alone.
        description = LoadInverterDescription(SourceInverterDescriptionDir() + "/small.json");
    }
    void TearDown() override {
        // The port closes before the line it is open on is destroyed, and both are gone before the
        // base class cleans up.
        port.Close();
        line.reset();
        test::TwrFixture::TearDown();
    }
    // The line with the given inverters (small description), the program's port open on it.
    void Attach(std::vector<int> stations = {0}, const std::filesystem::path& state = {},
                sioport::PortSettings settings = {19200, 8, sioport::Parity::Even, 2}) {
        line = std::make_unique<SerialAttachment>();
        for (int s : stations) line->Add(description, s, state);
        // Set before Start, so that no model time passes on its own once the line is being served.
        line->Control("clock stepped");
        ASSERT_TRUE(line->Start());
        ASSERT_TRUE(port.Open(line->DevicePath(), settings));
    }
    // Sends a request and collects what comes back within `wait` (until `expect` characters came).
    std::string Exchange(const std::string& request, std::size_t expect = 1000,
                         std::chrono::milliseconds wait = 300ms) {
        EXPECT_TRUE(port.Output(request));
        // Returns early once the expected count is there. The default of 1000 is longer than the
        // answers here, so a test for silence waits out the whole time.
        port.WaitForInput(expect, wait);
        std::string answer;
        // Takes everything that has arrived, so that no leftover is read as part of the next
        // answer.
        for (char c; port.Input(c);) answer += c;
        return answer;
    }
    // Station -1 sends the command without an address; otherwise "@1 " goes in front, which picks
    // one inverter on a shared line.
    std::string Ctl(const std::string& command, int station = -1) {
        return line->Control((station >= 0 ? "@" + std::to_string(station) + " " : "") + command);
    }

    InverterDescription description;
    std::unique_ptr<SerialAttachment> line;
    sioport::SerialPort port;
};

TEST_F(InverterTest, AWrittenParameterReadsBackWithItsAttribute) {
    Attach();
    // The data is six digits of value and two more: 000064 is 100. The acknowledgement has 4
    // characters: ACK, the two station digits and CR.
    EXPECT_EQ(Exchange(Request(0, "8007", "00006400"), 4), kAck + "64" + kCr);
    // Value at 4-9, attribute (1 decimal, unit 2) at 10-11.
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64",
                                                           "0007000064"
                                                           "22"));
    // Initial value at 2-7, attribute at 8-9.
    EXPECT_EQ(Exchange(Request(0, "4007"), 19), DataAnswer("64",
                                                           "00000032"
                                                           "22"
                                                           "00"));
}

TEST_F(InverterTest, ARamWriteIsLostByAPowerCycle) {
    Attach();
    ASSERT_EQ(Exchange(Request(0, "8007", "00006400"), 4), kAck + "64" + kCr);
    // A007 changes the RAM value only: 0xC8 is 200, while the stored value stays at 100. The next
    // two reads show them apart, 2007 from RAM and 0007 from the stored side.
    ASSERT_EQ(Exchange(Request(0, "A007", "0000C800"), 4), kAck + "64" + kCr);
    EXPECT_EQ(Exchange(Request(0, "2007"), 19), DataAnswer("64", "00070000C822"));
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64", "000700006422"));
    EXPECT_EQ(Ctl("power-cycle"), "ok");
    // The power cycle loads RAM from the stored value, so both reads now give 100.
    EXPECT_EQ(Exchange(Request(0, "2007"), 19), DataAnswer("64", "000700006422"));
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64", "000700006422"));
}

TEST_F(InverterTest, RefusalsCarryTheDescriptionsCodes) {
    Attach();
    const std::string good = Request(0, "0007");
    std::string badSum = good;
    // The last digit of the sum stands just before CR. Swapping it for "1" or "0" depending on
    // what is there makes sure that it differs.
    badSum[badSum.size() - 2] = badSum[badSum.size() - 2] == '0' ? '1' : '0';
    const std::string body2 = "00FA0";  // a 2-character command without its 2 data characters
    // A refused 4-character command answers NAK, its station, a two-digit code and CR, so "640A"
    // is station 0 with code 0A. The 2-character frame gets a one-digit code: "002" is station 00
    // with code 2.
    struct Case {
        const char* what;
        std::string request;
        std::string answer;
    } cases[] = {
        {"above the range", Request(0, "8007", "000E1100"), kNak + "640A" + kCr},
        {"a wrong sum check", badSum, kNak + "6401" + kCr},
        {"a 2-character frame without its data", kEnq + body2 + LinkSum(body2) + kCr, kNak + "002" + kCr},
        {"a command no operation has", Request(0, "0FFE"), kNak + "6404" + kCr},
        {"a data field that is not hexadecimal", Request(0, "8007", "00006G00"), kNak + "6402" + kCr},
        {"a protected parameter", Request(0, "80A0", "00000100"), kNak + "640C" + kCr},
        {"a parameter the model has not", Request(0, "0005"), kNak + "640A" + kCr},
        {"the clear word of another type", Request(0, "84F8", "5A02"), kNak + "640A" + kCr},
        {"an EEPROM word beyond the area", Request(0, "0F04", "0040"), kNak + "640A" + kCr},
    };
    for (const Case& c : cases) EXPECT_EQ(Exchange(c.request, c.answer.size()), c.answer) << c.what;
    // Nothing was written by the refused requests.
    EXPECT_EQ(Ctl("get 7"), "ok 50");
    // The control counts parameters in decimal, the link in hexadecimal: 160 is the A0 of command
    // 80A0.
    EXPECT_EQ(Ctl("get 160"), "ok 0");
    // Released, the protected parameter is written; running, one written only while stopped is not.
    EXPECT_EQ(Ctl("release 2"), "ok");
    EXPECT_EQ(Exchange(Request(0, "80A0", "00000100"), 4), kAck + "64" + kCr);
    // A frequency and a run command put the drive in the running state without any step of the
    // clock. Parameter 79, 4F on the link, is then refused with code 0B and keeps its 0.
    EXPECT_EQ(Ctl("frequency 10"), "ok");
    EXPECT_EQ(Ctl("forward"), "ok");
    EXPECT_EQ(Exchange(Request(0, "804F", "00000200"), 5), kNak + "640B" + kCr);
    EXPECT_EQ(Ctl("get 79"), "ok 0");
    // A refusal and raw bytes the control asks for, once each.
    EXPECT_EQ(Ctl("refuse 7"), "ok");
    EXPECT_EQ(Exchange(good, 5), kNak + "6407" + kCr);
    EXPECT_EQ(Ctl("raw 0641"), "ok");
    // The literal is split because "\x06A" would be read as the single character 0x6A.
    EXPECT_EQ(Exchange(good, 2),
              "\x06"
              "A");
    EXPECT_EQ(Ctl("corrupt-sum"), "ok");
    const std::string corrupted = Exchange(good, 19);
    ASSERT_EQ(corrupted.size(), 19u);
    // In the 19 characters STX is at 0, the station at 1-2, the data at 3-14 and ETX at 15, so the
    // sum is at 16-17. The next exchange shows that only one answer was spoiled.
    EXPECT_NE(corrupted.substr(16, 2), LinkSum("64000700003222"));
    EXPECT_EQ(Exchange(good, 19), DataAnswer("64", "000700003222"));
}

TEST_F(InverterTest, OtherStationsAndNoiseAreNotAnswered) {
    Attach({0, 1});
    // No inverter has station 2, so the exchange runs to its time limit and returns nothing.
    EXPECT_EQ(Exchange(Request(2, "0007")), "");
    // Bytes before ENQ are skipped; each inverter answers its own station.
    EXPECT_EQ(Exchange("xx\r" + Request(1, "8007", "00001400"), 4), kAck + "65" + kCr);
    // 0x14 is 20, and it reached station 1 only; station 0 keeps its initial 50.
    EXPECT_EQ(Ctl("get 7", 1), "ok 20");
    EXPECT_EQ(Ctl("get 7", 0), "ok 50");
    // The dropped line answers nothing until restored.
    EXPECT_EQ(Ctl("drop"), "ok");
    EXPECT_EQ(Exchange(Request(0, "0007")), "");
    EXPECT_EQ(Ctl("restore"), "ok");
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64", "000700003222"));
    // A silent inverter answers nothing; the requests it heard are counted all the same.
    EXPECT_EQ(Ctl("silent on", 1), "ok");
    EXPECT_EQ(Exchange(Request(1, "0007")), "");
    // The read counted here is the one that got no answer. Requests to stations 0 and 2 do not
    // appear in station 1's counts.
    EXPECT_EQ(Ctl("counts", 1), "ok\n0007 1\n8007 1");
}

TEST_F(InverterTest, TheInverterHearsOnlyALineAtItsOwnSettings) {
    // Only the rate differs from the inverter's own settings, 9600 against 19200.
    Attach({0}, {}, {9600, 8, sioport::Parity::Even, 2});
    EXPECT_EQ(Exchange(Request(0, "0007")), "");
    // Data bits and parity are reported as unknown on the heard side, so the mismatch shows in the
    // rate.
    EXPECT_EQ(Ctl("line"), "ok heard 9600 ? ? 2 own 19200 8 E 2");
    // Opening the port again with the right settings is enough; the line itself goes on serving.
    port.Close();
    ASSERT_TRUE(port.Open(line->DevicePath(), {19200, 8, sioport::Parity::Even, 2}));
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64", "000700003222"));
}

TEST_F(InverterTest, TheWaitDigitDelaysTheAnswerInModelTime) {
    Attach();
    // The wait digit is hexadecimal and counts steps of 10 ms, so "A" asks for 100 ms.
    ASSERT_TRUE(port.Output(Request(0, "0007", "", 'A')));
    // Real time passes here but model time stands still, so no answer may come. It is due only
    // after 99 + 1 ms of steps; the 2 seconds at the end are just a limit for its delivery.
    EXPECT_FALSE(port.WaitForInput(1, 200ms));
    EXPECT_EQ(Ctl("step 99"), "ok");
    EXPECT_FALSE(port.WaitForInput(1, 100ms));
    EXPECT_EQ(Ctl("step 1"), "ok");
    EXPECT_TRUE(port.WaitForInput(19, 2s));
}

TEST_F(InverterTest, ProgramStepsCalibrationsAndWordsAnswerAtTheirPositions) {
    Attach();
    // Input 0 at 500 is the 01F4 that the analog monitor and adjust rows expect further down.
    EXPECT_EQ(Ctl("analog 0 500"), "ok 500");
    // The rows run in order on one inverter, and a read row depends on the write before it.
    // Command digits CD are step 205, and the frequency 001770 is 6000, or 60.00 Hz. An empty
    // answer stands for a plain acknowledgement.
    struct Case {
        const char* what;
        std::string command, data, answer;
    } cases[] = {
        // Step 205: time 3.25, 60.00 Hz, forward.
        {"step write", "80CD",
         "25030017701"
         "0",
         ""},
        {"step read: time decimal, time integer, frequency, unit and direction, frequency attribute", "00CD", "1000",
         "2503"
         "1770"
         "22"
         "41"},
        {"step time unit write", "80E7", "1502", ""},
        {"step time unit read", "00E7", "", "00150202"},
        {"meter calibration write, stored", "8384", "01000400", ""},
        {"meter calibration read", "0384", "1000",
         "0384000400"
         "01"},
        // The analog monitor with 4 more characters: the input as the converter reads it.
        {"analog monitor", "0386", "1000",
         "01F4"
         "00"
         "25"
         "01FF"},
        {"adjust write with the present input", "8386",
         "0000"
         "000BB8"
         "1"
         "0",
         ""},
        {"adjust read", "0386", "0000",
         "01F4"
         "000BB8"
         "41"},
        {"EEPROM word write", "8F04", "0003BEEF", ""},
        {"EEPROM word read", "0F04", "0003", "BEEF"},
        {"clear value mark", "8461", "0007", ""},
        {"clear value information: kept, group 1, reset by types 0 and 1", "0462", "0007", "00030101"},
        {"auto-tuning status", "0505", "", "0000"},
        {"function groups on a model without them", "0425", "0000FF00", "0000FF00"},
    };
    for (const Case& c : cases) {
        const std::string expected = c.answer.empty() ? kAck + "64" + kCr : DataAnswer("64", c.answer);
        EXPECT_EQ(Exchange(Request(0, c.command, c.data), expected.size()), expected) << c.what;
    }
}

TEST_F(InverterTest, ParameterClearResetsTheGroupsOfItsType) {
    Attach();
    // Three values are moved off their initial ones, so that a reset can be told from a value left
    // alone: 7 and 8 go to 100, and 118 (76 on the link) to 0x60, which is 96.
    ASSERT_EQ(Exchange(Request(0, "8007", "00006400"), 4), kAck + "64" + kCr);
    ASSERT_EQ(Exchange(Request(0, "8008", "00006400"), 4), kAck + "64" + kCr);
    ASSERT_EQ(Exchange(Request(0, "8076", "00006000"), 4), kAck + "64" + kCr);  // the rate: 9600
    ASSERT_EQ(Exchange(Request(0, "8461", "0008"), 4), kAck + "64" + kCr);      // 8 kept by a clear
    // This type resets 7 to 50 but passes over 8, which is marked, and 118, which is outside its
    // groups.
    EXPECT_EQ(Exchange(Request(0, "84F8", "5A01"), 4), kAck + "64" + kCr);
    EXPECT_EQ(Ctl("get 7"), "ok 50");
    EXPECT_EQ(Ctl("get 8"), "ok 100");
    EXPECT_EQ(Ctl("get 118"), "ok 96");  // the communication parameters are kept
    // The all-clear type resets them too.
    ASSERT_EQ(Exchange(Request(0, "8461", "FFFF"), 4), kAck + "64" + kCr);
    // Goes out after the mark on 8 has been lifted, so 8 now returns to 50, and 118 to 192.
    EXPECT_EQ(Exchange(Request(0, "84F9", "5A02"), 4), kAck + "64" + kCr);
    EXPECT_EQ(Ctl("get 8"), "ok 50");
    EXPECT_EQ(Ctl("get 118"), "ok 192");
}

TEST_F(InverterTest, TheOutputFrequencyRampsAndATripCutsIt) {
    Attach();
    // Parameter 7 starts at 50, which is 5.0 s to reach 60 Hz, or 12 Hz per second. Steps of 2500
    // ms therefore move the output by 30 Hz, up or down.
    EXPECT_EQ(Ctl("frequency 60"), "ok");
    EXPECT_EQ(Ctl("forward"), "ok");
    EXPECT_EQ(Ctl("step 2500"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 30.00");
    // Accelerating: the no-load current and the part the ramp takes; the voltage on the V/f line.
    EXPECT_EQ(Ctl("monitor 2"), "ok 2.50");
    // Half the frequency gives half the voltage: 100 V at 30 Hz on a line that reaches 200 V at 60
    // Hz.
    EXPECT_EQ(Ctl("monitor 3"), "ok 100.0");
    EXPECT_EQ(Ctl("step 2500"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 60.00");
    EXPECT_EQ(Ctl("monitor 2"), "ok 1.50");
    EXPECT_EQ(Ctl("monitor 16"), "ok 3");  // running, up to frequency
    EXPECT_EQ(Ctl("stop"), "ok");
    EXPECT_EQ(Ctl("step 2500"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 30.00");
    EXPECT_EQ(Ctl("forward"), "ok");
    // 833.33333 ms at 12 Hz per second add 10 Hz to the 30 Hz still turning.
    EXPECT_EQ(Ctl("step 833.33333"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 40.00");
    EXPECT_EQ(Ctl("trip 48"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 0.00");
    EXPECT_EQ(Ctl("monitor 16"), "ok 8");  // the fault output only
    // The control takes the trip code in decimal, the history shows it in hexadecimal: 48 is 30.
    // The frequency and current are those from just before the output was cut.
    EXPECT_EQ(Ctl("history"), "ok\n1 code 30 frequency 40.00 current 2.50");
    // The run command was never taken back, yet the output stays at zero for as long as the trip
    // stands.
    EXPECT_EQ(Ctl("step 1000"), "ok");
    EXPECT_EQ(Ctl("monitor 1"), "ok 0.00");
    // A power cycle resets the trip; an acceleration too steep for the load trips on overcurrent.
    EXPECT_EQ(Ctl("power-cycle"), "ok");
    // 1 means 0.1 s, so the ramp to 60 Hz is fifty times steeper than before and the start itself
    // trips, without a step. The 16 reported below is code 10 in hexadecimal.
    EXPECT_EQ(Ctl("set 7 1"), "ok");
    EXPECT_EQ(Ctl("frequency 60"), "ok");
    EXPECT_EQ(Ctl("reverse"), "ok");
    EXPECT_EQ(Ctl("monitor 17"), "ok 16");
    // The first 24 characters end at the frequency's first digit, which leaves its decimals and
    // the current open.
    EXPECT_EQ(line->Control("history").substr(0, 24), "ok\n1 code 10 frequency 0");
}

TEST_F(InverterTest, TheRunCommandOfTheLinkDrivesTheModel) {
    Attach();
    EXPECT_EQ(Ctl("frequency 30"), "ok");
    // Station 00, command FA, wait digit 0 and data 02, which starts the drive forward; data 00
    // stops it.
    const std::string body = "00FA002";
    EXPECT_EQ(Exchange(kEnq + body + LinkSum(body) + kCr, 4), kAck + "00" + kCr);
    EXPECT_EQ(Ctl("step 1000"), "ok");
    // One second at 12 Hz per second gives 12.00 Hz, and 12/60 of 200 V is 40.0 V. The output word
    // has only its running bit, since 30 Hz is not reached yet.
    EXPECT_EQ(Ctl("state"),
              "ok run forward set 30.00 output 12.00 current 2.50 voltage 40.0 inputs 0001 outputs 0001 trip 0 mode 0");
    // The operation mode changes only while the drive stands.
    EXPECT_EQ(Ctl("mode 1"), "error mode (the drive is running)");
    const std::string stop = "00FA000";
    EXPECT_EQ(Exchange(kEnq + stop + LinkSum(stop) + kCr, 4), kAck + "00" + kCr);
    // The drive needs 1000 ms to come down from 12 Hz. Without this step it would still be turning
    // and the mode change would be refused again.
    EXPECT_EQ(Ctl("step 2500"), "ok");
    EXPECT_EQ(Ctl("mode 1"), "ok");
    EXPECT_EQ(Ctl("state"),
              "ok run stop set 30.00 output 0.00 current 0.00 voltage 0.0 inputs 0000 outputs 0000 trip 0 mode 1");
}

TEST_F(InverterTest, TheStateFileKeepsEepromValuesAndTheErrorHistory) {
    const std::filesystem::path state = tempDir / "inverter.json";
    Attach({0}, state);
    ASSERT_EQ(Exchange(Request(0, "8007", "00006400"), 4), kAck + "64" + kCr);
    // Parameter 8 is written to RAM only, so its 100 must not come back from the file.
    ASSERT_EQ(Exchange(Request(0, "A008", "00006400"), 4), kAck + "64" + kCr);
    EXPECT_EQ(Ctl("trip 48"), "ok");
    port.Close();
    // The first line is destroyed before the next one is built, so two lines never use the state
    // file at the same time.
    line.reset();
    Attach({0}, state);
    EXPECT_EQ(Ctl("get 7"), "ok 100");
    EXPECT_EQ(Ctl("get 8 ram"), "ok 50");
    // The trip came while the drive stood still, hence zero frequency and current.
    EXPECT_EQ(Ctl("history"), "ok\n1 code 30 frequency 0.00 current 0.00");
    EXPECT_EQ(Exchange(Request(0, "0007"), 19), DataAnswer("64", "000700006422"));
}

TEST_F(InverterTest, TheRequestLogMasksTheAccessLevelWords) {
    Attach();
    // The answers do not matter here; the two requests only fill the log.
    Exchange(Request(0, "8F10", "1234"), 5);
    Exchange(Request(0, "0007"), 19);
    const std::string log = Ctl("log");
    // The data of 8F10 is masked but its command stays readable. The read has no data, so its line
    // ends in the blank after the command.
    EXPECT_EQ(log, "ok\n8F10 ****\n0007 ");
    EXPECT_EQ(log.find("1234"), std::string::npos);
}

TEST_F(InverterTest, TheConfigurationKeyComesFromTheDescription) {
    // Needs no line: the values go from the description straight into the registry and are read
    // back from there.
    ASSERT_EQ(WriteInverterConfiguration(description), 0);
    std::string text;
    DWORD id = 0;
    ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, InverterConfigurationKey, "ParamClearWord1", text), 0);
    EXPECT_EQ(text, "5A02");
    ASSERT_EQ(reg::GetString(reg::Hive::LocalMachine, InverterConfigurationKey, "Level3Word", text), 0);
    EXPECT_EQ(text, "5678");
    ASSERT_EQ(reg::GetDword(reg::Hive::LocalMachine, InverterConfigurationKey, "UsbProductId", id), 0);
    EXPECT_EQ(id, 0x1E1u);
}

TEST_F(InverterTest, DescriptionsThatCannotBeUsedAreRefusedWithTheirFault) {
    // Each call overwrites the same file and returns its path, ready for the loader.
    const auto write = [&](const std::string& text) {
        const auto file = tempDir / "bad.json";
        std::ofstream(file) << text;
        return file.string();
    };
    EXPECT_THROW(LoadInverterDescription((tempDir / "none.json").string()), std::runtime_error);
    EXPECT_THROW(LoadInverterDescription(write("{")), std::runtime_error);
    EXPECT_THROW(LoadInverterDescription(write(R"({"parameters": [{"number": 1000}], "drive": {}, "paramClear": []})")),
                 std::runtime_error);
    // The lower bound 5 lies above the upper bound 4.
    std::string text =
        R"({"parameters": [{"number": 1, "min": 5, "max": 4, "initial": 5}], "drive": {}, "paramClear": []})";
    EXPECT_THROW(LoadInverterDescription(write(text)), std::runtime_error);
    // The realistic description loads.
    EXPECT_NO_THROW(LoadInverterDescription(SourceInverterDescriptionDir() + "/standard.json"));
}

// The program: serve on port 3 in another process, a client on the port map, `invsim ctl`.
TEST_F(InverterTest, TheProgramServesPortThreeAndTakesControlCommands) {
    const std::string invsim = (test::BuildDir() / "bin" / "invsim").string();
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The program's standard output goes into the pipe, through which it reports the device it
    // serves.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string small = SourceInverterDescriptionDir() + "/small.json";
    std::vector<std::string> args = {invsim,   "serve", "--description", small, "--station", "0",
                                     "--port", "3",     "--stepped"};
    // These pointers lead into the strings of args, so args must not change until the program is
    // started. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, invsim.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    // While this end stayed open here, a program that died early would leave the read below
    // waiting forever; closed, the read ends and the device name is empty.
    close(out[1]);
    std::string device;
    // Reading up to the first line end also waits for the program to be ready, without a fixed
    // delay.
    for (char c; read(out[0], &c, 1) == 1 && c != '\n';) device += c;
    close(out[0]);
    ASSERT_FALSE(device.empty());
    // The port map must lead from port 3 to the device that was printed, since OpenPort finds the
    // line by its number.
    EXPECT_EQ(sioport::PortDevice(3), device);
    ASSERT_TRUE(port.OpenPort(3, {19200, 8, sioport::Parity::Even, 2}));
    EXPECT_EQ(Exchange(Request(0, "8007", "00006400"), 4), kAck + "64" + kCr);
    const test::ProgramResult get = test::RunProgram(invsim, {"ctl", "get", "7"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "ok 100\n");
    EXPECT_EQ(test::RunProgram(invsim, {"ctl", "frequency", "60"}).exitCode, 0);
    EXPECT_EQ(test::RunProgram(invsim, {"ctl", "forward"}).exitCode, 0);
    // The write over the link set parameter 7 to 100, or 10.0 s, so 5000 ms reach half of 60 Hz.
    EXPECT_EQ(test::RunProgram(invsim, {"ctl", "step", "5000"}).exitCode, 0);
    EXPECT_EQ(test::RunProgram(invsim, {"ctl", "monitor", "1"}).out, "ok 30.00\n");  // 10.0 s to 60 Hz now
    // An unknown station gives exit code 1 with the reason on the error output.
    const test::ProgramResult bad = test::RunProgram(invsim, {"ctl", "--station", "4", "state"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err, "error no inverter at that station\n");
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program must end by itself with code 0 when asked to stop, and not be killed by the
    // signal.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // waitpid has returned, so nothing serves any more and the control command has to fail.
    EXPECT_NE(test::RunProgram(invsim, {"ctl", "state"}).exitCode, 0);
}

}  // namespace
}  // namespace twr::invsim
