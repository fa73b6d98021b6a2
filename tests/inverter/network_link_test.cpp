// The network link (connect type 4): the procedures' steps through a recording runner that hands
// them to a field-network master of the simulated PLC in this process (one simulated inverter as
// its station), and the whole path through the registered TesselPc, its communication library and
// the PLC simulator with a simulated inverter station, against the same inverter on the serial link.
#include <dlfcn.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "inverter/configuration_operations.h"
#include "inverter/connection_context.h"
#include "inverter/drive_operations.h"
#include "inverter/engine_codes.h"
#include "inverter/inverter_fixture.h"
#include "inverter/network_link.h"
#include "inverter/parameter_operations.h"
#include "inverter/raw_operations.h"
#include "outside/invsim/configuration.h"
#include "outside/plc/install.h"
#include "outside/plc/plccomm/plccomm.h"
#include "outside/plc/plcsim/simulator.h"
#include "platform/com/com.h"
#include "platform/named/named.h"
#include "platform/process/process.h"

namespace twr::inverter {
namespace {

namespace fs = std::filesystem;

// Checks the network procedures at two depths. In the first half a recording runner takes the step
// list a procedure builds, executes it on a simulated master in the same process and keeps it, so
// tests compare the exact steps as text and then look at the simulated inverter. In the second
// half a connection context opens the registered middleware to a PLC simulator, and results come
// back through COM as S_OK or S_FALSE with a code. There the PLC must be started before the link
// is opened, and the link released before the simulator goes.
std::string Description(const std::string& name) { return invsim::SourceInverterDescriptionDir() + "/" + name; }

// Runs each procedure on a field-network master of its own and keeps its steps.
class RecordingRunner : public AccessProcedureRunner {
public:
    // The extension goes to the station's configuration as well as to FieldNetExtension, so the
    // procedures under test and the simulated station agree on the word layout.
    explicit RecordingRunner(LONG extension, const std::string& description = Description("standard.json"))
        : extension_(extension),
          master_(0, {plc::FieldStationConfig{1, description, static_cast<int>(extension), 200}}, true) {}
    LONG FieldNetExtension() const override { return extension_; }
    // Steps and kind are recorded before anything can fail, so a refused procedure is counted too.
    // That is what lets a test prove that an argument check ran nothing: the count of procedures
    // stays as it was. The values are cleared and accepted is reset first, so no result of an
    // earlier run survives a failure.
    std::int32_t RunAccessProcedure(const std::vector<tagSTIDEVNAME>& steps, LONG kind,
                                    std::vector<std::uint16_t>& values, bool& accepted) override {
        procedures.push_back(steps);
        kinds.push_back(kind);
        values.clear();
        accepted = false;
        if (refuse) return kEngineNoAnswer;
        std::vector<plc::FieldStep> list;
        for (const tagSTIDEVNAME& s : steps) list.push_back({s.cDevCode, s.cExtCode, s.wDevNo, s.wExtNo});
        if (master_.Execute(0, 1, list) != 0) return kEngineNoAnswer;
        // From here a failure still returns kEngineNoAnswer but leaves accepted true. The flag is
        // the one thing that tells a refused start from a procedure that was taken and gave no
        // result, and a reset depends on that difference.
        accepted = true;
        for (int scan = 0; scan < 1000; ++scan) {
            master_.Scan(10);
            plc::FieldResult r;
            if (master_.Result(0, 1, r) != 0) return kEngineNoAnswer;
            // State -1 marks the finished procedure. The loop counts from 0, so a result found at
            // index 12 means 13 scans. Unfinished procedures add nothing to scans, which can
            // therefore be shorter than procedures.
            if (r.state == -1) {
                values = r.values;
                scans.push_back(scan + 1);
                return kEngineOk;
            }
        }
        // The limit of 1000 scans keeps a station that restarts or stays silent from hanging the
        // test.
        return kEngineNoAnswer;
    }
    invsim::InverterModel& Inverter() { return *master_.Inverter(1); }
    // Needs at least one recorded procedure, since back() of an empty vector is undefined.
    const std::vector<tagSTIDEVNAME>& Last() const { return procedures.back(); }

    std::vector<std::vector<tagSTIDEVNAME>> procedures;
    std::vector<LONG> kinds;
    std::vector<int> scans;  // the scans each finished procedure took
    bool refuse = false;

private:
    LONG extension_;
    plc::FieldMaster master_;
};

// A step as text: "W RY15 0", "T RX15 1" (wait), "R RWr2".
std::string StepText(const tagSTIDEVNAME& s) {
    // The remainders below wrap a code past the end of a table, so a wrong code of 3 prints as R
    // and shows up as a text mismatch instead of reading beyond the array.
    static const char* const kinds[] = {"R", "W", "T"};
    static const char* const devices[] = {"RX", "RY", "RWw", "RWr"};
    std::string t = std::string(kinds[s.cDevCode % 3]) + " " + devices[s.cExtCode % 4] + std::to_string(s.wDevNo);
    // A read has no operand and prints without one. For the other kinds wExtNo is the value
    // written or waited for, in upper-case hex without leading zeros: 4500 appears as 1194.
    if (s.cDevCode != kStepRead) {
        char v[8];
        std::snprintf(v, sizeof v, "%X", s.wExtNo);
        t += std::string(" ") + v;
    }
    return t;
}
std::vector<std::string> Texts(const std::vector<tagSTIDEVNAME>& steps) {
    std::vector<std::string> out;
    for (const auto& s : steps) out.push_back(StepText(s));
    return out;
}
// Q(w[, d]) in step texts.
std::vector<std::string> Q(const char* w, const char* d = nullptr) {
    // The handshake of one request. RY15 is lowered and RX15 awaited low first, so that an
    // acknowledgement left from the previous request cannot pass for the new one. The words are
    // set before RY15 rises. It makes five steps, or six with a data word.
    std::vector<std::string> q = {"W RY15 0", "T RX15 0", std::string("W RWw2 ") + w};
    if (d) q.push_back(std::string("W RWw3 ") + d);
    q.push_back("W RY15 1");
    q.push_back("T RX15 1");
    return q;
}
std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The cases sit on both ends of the ranges, because the offset changes there. From 200 to 231 the
// code is the number less 140 on page 1, so 231 gives 91; from 232 to 299 it is the number less
// 192 on page 2, so 232 gives 40. 900 to 905 go back to page 1 with 808 taken off, while 906 stays
// on page 9.
TEST(NetworkPagesTest, PageAndCodeOfEveryRangeAndTheReplyCodes) {
    struct Case {
        int p;
        PageAndCode pc;
    } cases[] = {{0, {0, 0}},    {99, {0, 99}},  {100, {1, 0}},  {159, {1, 59}},  {160, {2, 0}}, {199, {2, 39}},
                 {200, {1, 60}}, {231, {1, 91}}, {232, {2, 40}}, {299, {2, 107}}, {300, {3, 0}}, {345, {3, 45}},
                 {899, {8, 99}}, {900, {1, 92}}, {905, {1, 97}}, {906, {9, 6}},   {999, {9, 99}}};
    for (const Case& c : cases) EXPECT_EQ(ParameterPageAndCode(c.p), c.pc) << c.p;
    // Without an extension the whole word is the reply; with one the reply is the upper byte, so
    // 0200h means 2 there. The word 0300h ends in the same engine code either way, once as reply 3
    // and once as 768.
    EXPECT_EQ(ReplyCode(0, 0), 0);
    EXPECT_EQ(ReplyCode(1, 0), EngineCode(0x80010014u));
    EXPECT_EQ(ReplyCode(2, 0), EngineCode(0x80010016u));
    EXPECT_EQ(ReplyCode(0x0300, 14), EngineCode(0x80010011u));  // reply 3
    EXPECT_EQ(ReplyCode(0x0300, 0), EngineCode(0x80010011u));   // 768
    EXPECT_EQ(ReplyCode(0x0200, 1), EngineCode(0x80010016u));
    EXPECT_EQ(ReplyCode(0x00FF, 1), 0);  // the low byte is not the reply with an extension
}

TEST(NetworkProceduresTest, ParameterRequestsWithAndWithoutTheExtension) {
    RecordingRunner ext0(0), ext1(1);
    ASSERT_EQ(ext0.Inverter().Write(345, invsim::StoredValue{0x77}, true), invsim::Refusal::None);
    ASSERT_EQ(ext1.Inverter().Write(345, invsim::StoredValue{0x77}, true), invsim::Refusal::None);
    std::uint16_t value = 0;
    ASSERT_EQ(NetGetParameter(ext0, 345, 0, value), 0);
    EXPECT_EQ(value, 0x77);
    // Parameter 345 is page 3, code 45, which is 2Dh. Without the extension the page is selected
    // by a request of its own, which costs six more steps: 6 + 5 + 2 = 13. With it the page
    // travels in the upper part of the word, as 32D.
    EXPECT_EQ(Texts(ext0.Last()), Join({Q("FF", "3"), Q("2D"), {"R RWr2", "R RWr3"}}));
    EXPECT_EQ(ext0.Last().size(), 13u);
    ASSERT_EQ(NetGetParameter(ext1, 345, 0, value), 0);
    EXPECT_EQ(value, 0x77);
    EXPECT_EQ(Texts(ext1.Last()), Join({Q("32D"), {"R RWr2", "R RWr3"}}));
    EXPECT_EQ(ext0.kinds.back(), kProcedureKind);

    ASSERT_EQ(NetSetParameter(ext0, 345, 0x1234), 0);
    // A write uses the read code plus 80h, so 2D becomes AD. RWr2 alone is read back, as a write
    // returns a reply but no value.
    EXPECT_EQ(Texts(ext0.Last()), Join({Q("FF", "3"), Q("AD", "1234"), {"R RWr2"}}));
    EXPECT_EQ(ext0.Inverter().Read(345, true)->value, 0x1234u);
    ASSERT_EQ(NetSetParameter(ext1, 345, 0x1235), 0);
    EXPECT_EQ(Texts(ext1.Last()), Join({Q("3AD", "1235"), {"R RWr2"}}));
    EXPECT_EQ(ext1.Inverter().Read(345, true)->value, 0x1235u);

    // Checks before any procedure: 905 is no parameter of the network's set, 901 is; a value above
    // 16 bits; a type other than 0.
    const std::size_t before = ext0.procedures.size();
    EXPECT_EQ(NetSetParameter(ext0, 905, 1), kEngineOutOfRange);
    EXPECT_EQ(NetSetParameter(ext0, 7, 0x10000), kEngineOutOfRange);
    EXPECT_EQ(NetGetParameter(ext0, 210, 0, value), kEngineOutOfRange);
    EXPECT_EQ(NetGetParameter(ext0, 7, 1, value), kEngineBadSelector);
    EXPECT_EQ(ext0.procedures.size(), before);
    EXPECT_EQ(NetGetParameter(ext0, 901, 0, value), 0);
    EXPECT_EQ(value, 1000);  // the meter calibration's initial value
}

// Ties the length of a step list to its running time: the master does one step per scan here, so
// adding a step to a procedure lengthens it by a scan. The last entries of scans and procedures
// belong together because each case must succeed before they are compared.
TEST(NetworkProceduresTest, AProcedureTakesAScanForEachOfItsSteps) {
    RecordingRunner ext0(0), ext1(1);
    std::uint16_t value = 0;
    struct Case {
        const char* what;
        RecordingRunner& runner;
        std::function<std::int32_t(RecordingRunner&)> run;
    } cases[] = {
        {"parameter read, page select", ext0, [&](RecordingRunner& r) { return NetGetParameter(r, 345, 0, value); }},
        {"parameter read, page in the word", ext1,
         [&](RecordingRunner& r) { return NetGetParameter(r, 345, 0, value); }},
        {"parameter write", ext0, [](RecordingRunner& r) { return NetSetParameter(r, 7, 100); }},
        {"control bits", ext0, [](RecordingRunner& r) { return NetSetControl(r, 5); }},
        {"monitor", ext0, [&](RecordingRunner& r) { return NetRead(r, 1, value); }},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.run(c.runner), 0) << c.what;
        EXPECT_EQ(static_cast<std::size_t>(c.runner.scans.back()), c.runner.Last().size()) << c.what;
    }
}

TEST(NetworkProceduresTest, RefusalsOfTheStationBecomeReplyCodes) {
    RecordingRunner ext0(0), ext14(14);
    std::uint16_t value = 0xAAAA;
    // Parameter 7's range ends at 3600: the station answers 2.
    EXPECT_EQ(NetSetParameter(ext0, 7, 4000), EngineCode(0x80010016u));
    // The same refusal with extension 14, where the reply arrives in the upper byte; both layouts
    // have to end in the same engine code.
    EXPECT_EQ(NetSetParameter(ext14, 7, 4000), EngineCode(0x80010016u));
    // Parameter 79 is written only while stopped: 1.
    ext0.Inverter().SetFrequency(10);
    // The inverter must be running for the next check, as parameter 79 would be accepted at
    // standstill.
    ext0.Inverter().Run(invsim::RunCommand::Forward);
    EXPECT_EQ(NetSetParameter(ext0, 79, 1), EngineCode(0x80010014u));
    // A number the inverter lacks (the small description has no 345): 2, outputs untouched.
    RecordingRunner small(0, Description("small.json"));
    EXPECT_EQ(NetGetParameter(small, 345, 0, value), EngineCode(0x80010016u));
    EXPECT_EQ(value, 0xAAAA);
}

// The last argument of NetSetAdjust picks how the analog point is set: 0 writes the given one, 1
// takes the present input, 2 leaves it alone. Both extensions go through the same sequence, and
// the steps build on one another: the 456 expected at the end was stored by the pass with data
// code 1.
TEST(NetworkProceduresTest, CalibrationPassesReadAndWriteTheSelectedValue) {
    RecordingRunner ext0(0), ext1(1);
    for (RecordingRunner* r : {&ext0, &ext1}) {
        r->Inverter().SetAnalogInput(0, 456);
        ASSERT_EQ(NetSetAdjust(*r, 903, 0, 950, 5500, 0), 0);
        std::uint16_t analog = 0, gain = 0, input = 0;
        ASSERT_EQ(NetGetAdjust(*r, 903, 0, analog, gain), 0);
        EXPECT_EQ(gain, 5500);
        EXPECT_EQ(analog, 950);
        ASSERT_EQ(NetAnalogMonitor(*r, 903, input), 0);
        EXPECT_EQ(input, 456);
        // Data code 1 takes the present input as the point; 2 keeps it and runs one pass.
        ASSERT_EQ(NetSetAdjust(*r, 903, 0, 0, 5600, 1), 0);
        ASSERT_EQ(NetGetAdjust(*r, 903, 0, analog, gain), 0);
        EXPECT_EQ(analog, 456);
        const std::size_t twoPasses = r->Last().size();
        ASSERT_EQ(NetSetAdjust(*r, 903, 0, 0, 5700, 2), 0);
        // The analog argument of 0 was ignored, which the unchanged 456 below confirms; the list
        // is shorter because the pass for the point is left out.
        EXPECT_LT(r->Last().size(), twoPasses);
        ASSERT_EQ(NetGetAdjust(*r, 903, 0, analog, gain), 0);
        EXPECT_EQ(gain, 5700);
        EXPECT_EQ(analog, 456);
    }
    // Extension 0: the selector's reply is read inside the pass, before the write of the value.
    ASSERT_EQ(NetSetAdjust(ext0, 903, 0, 0, 5800, 2), 0);
    // 903 is page 1, code 95 or 5Fh, so its write is DF, and 5800 is 16A8h. The selector's reply
    // is fetched after RX15 has fallen and before RY15 rises again, since the value's own reply
    // comes back in the same RWr2.
    EXPECT_EQ(Texts(ext0.Last()),
              Join({Q("FF", "1"),
                    Q("EC", "0"),
                    {"W RY15 0", "T RX15 0", "R RWr2", "W RWw2 DF", "W RWw3 16A8", "W RY15 1", "T RX15 1", "R RWr2"}}));
    ASSERT_EQ(NetSetAdjust(ext1, 903, 0, 0, 5800, 2), 0);
    // Here the two requests follow each other directly and one reply is read, at the end; the page
    // is carried in 1EC and 1DF, so no page selection comes first.
    EXPECT_EQ(Texts(ext1.Last()), Join({Q("1EC", "0"), Q("1DF", "16A8"), {"R RWr2"}}));
    std::uint16_t a = 0, g = 0;
    EXPECT_EQ(NetSetAdjust(ext0, 903, 0, 0, 0x10000, 0), kEngineOutOfRange);
    EXPECT_EQ(NetSetAdjust(ext0, 903, 0, 0, 1, 3), kEngineBadSelector);
    EXPECT_EQ(NetGetAdjust(ext0, 901, 0, a, g), kEngineOutOfRange);
    EXPECT_EQ(NetGetAdjust(ext0, 903, 1, a, g), kEngineBadSelector);
}

TEST(NetworkProceduresTest, RunCommandsStatusModeAndErrorHistory) {
    RecordingRunner ext0(0), ext14(14);
    ASSERT_EQ(NetSetFrequency(ext0, 0, 3000), 0);
    EXPECT_DOUBLE_EQ(ext0.Inverter().SetFrequencyHz(), 30.0);
    ASSERT_EQ(NetSetControl(ext0, 0x0005), 0);
    std::vector<std::string> expected;
    // 0005h sets bits 0 and 2. The zero bits are written out as well, twelve steps in all, so a
    // command bit left on by an earlier call is cleared. There is no handshake around them.
    for (int i = 0; i < 12; ++i) expected.push_back("W RY" + std::to_string(i) + (i == 0 || i == 2 ? " 1" : " 0"));
    EXPECT_EQ(Texts(ext0.Last()), expected);
    EXPECT_EQ(ext0.Inverter().Command(), invsim::RunCommand::Forward);
    // Simulated time has to pass for the output to climb to 30 Hz; without it the frequency read
    // below would not yet be 3000, which counts hundredths of a hertz.
    ext0.Inverter().Advance(10000);
    std::uint16_t control = 0, frequency = 0;
    ASSERT_EQ(NetGetControl(ext0, control), 0);
    // The word written was 5 and the low bits read back are 3, so a value from NetGetControl
    // cannot be handed to NetSetControl unchanged.
    EXPECT_EQ(control & 0x07, 0x03);  // running (RX2) and forward (RX0), not reverse
    ASSERT_EQ(NetGetFrequency(ext0, 0, frequency), 0);
    EXPECT_EQ(frequency, 3000);
    ASSERT_EQ(NetSetControlStop(ext0), 0);
    EXPECT_EQ(ext0.Inverter().Command(), invsim::RunCommand::Stop);
    EXPECT_EQ(NetSetControlRun(ext0, 3), kEngineBadSelector);

    int mode = -1;
    ext0.Inverter().Advance(60000);     // stopped: the mode may change
    ASSERT_EQ(NetSetMode(ext0, 1), 0);  // word 2
    ASSERT_EQ(NetGetMode(ext0, mode), 0);
    EXPECT_EQ(mode, 1);
    // The mode is changed on the model itself, to one the network reading has no number for. That
    // is reported as a wrong answer and not as some nearby mode.
    ASSERT_EQ(ext0.Inverter().SetOperationMode(5), invsim::Refusal::None);
    EXPECT_EQ(NetGetMode(ext0, mode), kEngineWrongAnswer);

    // Leaves two entries in each history: 40h as the newest and 31h as the older one.
    for (RecordingRunner* r : {&ext0, &ext14}) {
        r->Inverter().Trip(0x31);
        r->Inverter().PowerCycle();
        r->Inverter().Trip(0x40);
    }
    std::uint16_t content = 0, value = 0;
    // One word holds two entries, the newer in the lower byte. Entries 1 and 2 therefore come from
    // the same request, and the entry number merely picks the byte: 31h for 2, 40h for 1.
    ASSERT_EQ(NetGetErrorHistory(ext0, 2, 0, content, value), 0);
    EXPECT_EQ(Texts(ext0.Last()), Join({Q("74"), {"R RWr2", "R RWr3"}}));
    EXPECT_EQ(content, 0x31);  // the older entry, in the upper byte
    ASSERT_EQ(NetGetErrorHistory(ext0, 1, 0, content, value), 0);
    EXPECT_EQ(content, 0x40);
    EXPECT_EQ(NetGetErrorHistory(ext0, 2, 3, content, value), kEngineBadSelector);
    ASSERT_EQ(NetGetErrorHistory(ext14, 2, 3, content, value), 0);
    // With extension 14 the entry is chosen through RWw8, which has to be set before the handshake
    // starts the request. The answers come in RWr8 and RWr11. Content type 3 needs this form,
    // hence the refusal with extension 0 above.
    EXPECT_EQ(Texts(ext14.Last()), Join({{"W RWw8 100"}, Q("7B"), {"R RWr8", "R RWr11"}}));
    EXPECT_EQ(content, 0x31);
    EXPECT_EQ(value, 2);  // RWr11: the entry's number
}

TEST(NetworkProceduresTest, MonitorsTerminalsAndTheVersion) {
    RecordingRunner ext0(0);
    ASSERT_EQ(NetSetFrequency(ext0, 1, 4500), 0);  // the RY13 handshake
    // A set frequency goes out on a handshake of its own, RY13 with RX13, and in RWw1, so the
    // request words RWw2 and RWw3 stay untouched.
    EXPECT_EQ(Texts(ext0.Last()),
              (std::vector<std::string>{"W RY13 0", "T RX13 0", "W RWw1 1194", "W RY13 1", "T RX13 1", "R RWr2"}));
    std::uint16_t v = 0;
    ASSERT_EQ(NetRead(ext0, 5, v), 0);  // the set frequency monitor
    // A monitor read uses RY12 and lowers it again at the end, after RWr0 has been read.
    EXPECT_EQ(Texts(ext0.Last()), (std::vector<std::string>{"W RY12 0", "T RX12 0", "W RWw0 5", "W RY12 1", "T RX12 1",
                                                            "R RWr0", "W RY12 0"}));
    EXPECT_EQ(v, ext0.Inverter().Monitor(5).value());
    ext0.Inverter().Run(invsim::RunCommand::Forward);
    ASSERT_EQ(NetGetInput(ext0, v), 0);
    EXPECT_EQ(v, ext0.Inverter().InputTerminals());
    ASSERT_EQ(NetGetOutput(ext0, v), 0);
    EXPECT_EQ(v, ext0.Inverter().OutputTerminals());
    // Starts at 7 so that the 0 expected below proves the output was written.
    std::uint32_t option = 7;
    ASSERT_EQ(NetGetOptionInput(ext0, option), 0);  // types 3Ah and 3Bh the model does not produce
    EXPECT_EQ(option, 0u);
    EXPECT_EQ(NetRead(ext0, 256, v), kEngineOutOfRange);

    ASSERT_EQ(ext0.Inverter().Write(168, invsim::StoredValue{715}, true), invsim::Refusal::None);
    ASSERT_EQ(ext0.Inverter().Write(169, invsim::StoredValue{3}, true), invsim::Refusal::None);
    std::string version, sub;
    ASSERT_EQ(NetGetVersion(ext0, 1, version, sub), 0);
    EXPECT_EQ(version, "715");
    // Parameter 169 counts letters from A as 1, so 3 gives C. 26 would be Z, and 27 lies past the
    // alphabet and gives 0.
    EXPECT_EQ(sub, "C");
    ASSERT_EQ(ext0.Inverter().Write(169, invsim::StoredValue{27}, true), invsim::Refusal::None);
    ASSERT_EQ(NetGetVersion(ext0, 1, version, sub), 0);
    EXPECT_EQ(sub, "0");
    EXPECT_EQ(NetGetVersion(ext0, 0, version, sub), kEngineBadSelector);
}

// These tests need the fixture, unlike the ones above, because the words for clear and reset are
// looked up in the registry.
class NetworkWordsTest : public test::InverterFixture {};

TEST_F(NetworkWordsTest, ClearResetAndTheirConfiguredWords) {
    const auto description = invsim::LoadInverterDescription(Description("standard.json"));
    // Has to come before the procedures, which take their words from this configuration and answer
    // kEngineNotOnType when one is absent.
    ASSERT_EQ(invsim::WriteInverterConfiguration(description), 0);
    RecordingRunner ext0(0);
    ASSERT_EQ(ext0.Inverter().Write(7, invsim::StoredValue{123}, true), invsim::Refusal::None);
    ASSERT_EQ(NetParameterClear(ext0, 0), 0);
    EXPECT_EQ(ext0.Inverter().Read(7, true)->value, description.parameters.at(7).initial);
    EXPECT_EQ(NetParameterClear(ext0, 2), kEngineBadSelector);

    // Reset: kind 20, success once accepted although the restarting station never answers.
    ext0.Inverter().ReleaseLevel(2);
    ASSERT_EQ(NetReset(ext0), 0);
    EXPECT_EQ(ext0.kinds.back(), kResetProcedureKind);
    // The list ends with the wait for RX15 and has no read of RWr2, as a restarting station leaves
    // no reply to fetch.
    EXPECT_EQ(Texts(ext0.Last()), Q("FD", "9696"));
    EXPECT_EQ(ext0.Inverter().ReleasedLevel(), 0);  // the model restarted
    ext0.refuse = true;
    EXPECT_EQ(NetReset(ext0), kEngineNoAnswer);  // mended: a refused reset is no success
    ext0.refuse = false;

    ext0.Inverter().Trip(0x31);
    ASSERT_EQ(NetClearErrorHistory(ext0), 0);
    EXPECT_TRUE(ext0.Inverter().ErrorHistory().empty());

    // A missing word: not available, nothing run.
    ASSERT_EQ(reg::DeleteValue(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, "ResetWord"), 0);
    const std::size_t before = ext0.procedures.size();
    EXPECT_EQ(NetReset(ext0), kEngineNotOnType);
    EXPECT_EQ(ext0.procedures.size(), before);
}

}  // namespace
}  // namespace twr::inverter

namespace twr::inverter {
namespace {

// The whole path: TesselPc registered, its own communication library, the PLC simulator hosting
// the small inverter as station 1 of its field-network master; the same description on the serial
// link (COM port 3) for the comparison.
class NetworkLinkTest : public test::InverterFixture {
protected:
    // The base comes first, as it creates tempDir. The middleware must be installed and registered
    // before a context opens a link, and the registration uses the canonical path of the library.
    void SetUp() override {
        InverterFixture::SetUp();
        install = tempDir / "plc";
        std::string error;
        ASSERT_EQ(plc::InstallPlcMiddleware(install.string(), (test::BuildDir() / "lib").string(), &error), 0) << error;
        auto r = test::RunProgram(test::BuildDir() / "bin" / "regsvr",
                                  {"-s", fs::canonical(test::BuildDir() / "lib" / "libTesselPc.so").string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        ASSERT_EQ(invsim::WriteInverterConfiguration(invsim::LoadInverterDescription(Description("small.json"))), 0);
    }
    // The link goes first, while the simulator it talks to still exists, and its library can be
    // unloaded after its objects are released. The real clock is put back because one test
    // switches to the stepped one, which would otherwise leak into later tests.
    void TearDown() override {
        context.reset();
        simulator.reset();
        CoFreeUnusedLibraries();
        named::UseRealClock();
        InverterFixture::TearDown();
    }
    // The returned pointer belongs to simulator and is valid until that is replaced or reset. The
    // scan time sets how fast procedures advance, as one step is done per scan. It uses EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    plc::SimulatedPlc* StartPlc(int extension = 0, std::uint32_t scanMs = 2) {
        simulator = std::make_unique<plc::Simulator>();
        plc::PlcConfig c;
        c.name = "plc1";
        c.cpuType = 0x41;
        c.scanMs = scanMs;
        c.fieldStartIo = 0x20;
        c.fieldStations.push_back({1, Description("small.json"), extension, 300});
        std::string error;
        EXPECT_TRUE(simulator->Add(c, error)) << error;
        simulator->StartClock();
        return simulator->Find("plc1");
    }
    LONG OpenNetwork(plc::SimulatedPlc* p, LONG timeout = 2000) {
        const std::string text = "127.0.0.1:" + std::to_string(p->Port());
        // The record holds just a pointer to the text, so the text lives in a member and outlasts
        // this call. Copying char by char is enough because an address and port are plain ASCII.
        host.assign(text.begin(), text.end());
        tagSTIECMOPEN r{};
        r.lCpuType = 0xFFFF;
        r.lProtocolType = plc::kNetworkProtocolType;
        r.lTimeOut = timeout;
        r.lpcwszHostAddress = host.c_str();
        LONG ret = 0x5A5A;
        EXPECT_EQ(context->SetSeamlessProtocol(&r, 0x20, &ret), S_OK);
        const HRESULT hr = context->Open(4, &ret);
        // A failure is not an error HRESULT: Open gives S_FALSE and puts the reason in ret, so
        // testing with FAILED() would miss it.
        EXPECT_EQ(hr, ret == 0 ? S_OK : S_FALSE);
        return ret;
    }
    // Hold FieldLock() of the PLC while using the reference, as the simulator's clock keeps
    // scanning the station meanwhile.
    invsim::InverterModel& Station(plc::SimulatedPlc* p) { return *p->Field()->Inverter(1); }

    fs::path install;
    std::unique_ptr<plc::Simulator> simulator;
    std::unique_ptr<ConnectionContext> context = std::make_unique<ConnectionContext>();
    std::u16string host;
};

TEST_F(NetworkLinkTest, AnOpenWithoutAPlcAtTheAddressReportsTheLibrarysCodeAndStaysClosed) {
    LONG ret = 0, value = 0;
    SHORT point = 0, unit = 0;
    host = u"127.0.0.1:1";
    tagSTIECMOPEN r{};
    r.lCpuType = 0xFFFF;
    r.lProtocolType = plc::kNetworkProtocolType;
    r.lTimeOut = 500;
    r.lpcwszHostAddress = host.c_str();
    ASSERT_EQ(context->SetSeamlessProtocol(&r, 0, &ret), S_OK);
    EXPECT_EQ(context->Open(4, &ret), S_FALSE);
    EXPECT_NE(ret, 0);
    EXPECT_FALSE(context->IsOpen());
    EXPECT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
}

TEST_F(NetworkLinkTest, OpensReadsAndWritesAsTheSerialLink) {
    LONG ret = 0, value = 0;
    SHORT point = 0, unit = 0;
    plc::SimulatedPlc* p = StartPlc();
    ASSERT_EQ(OpenNetwork(p, 500), 0);
    LONG station = 0;
    ASSERT_EQ(context->GetAccess(&station, &ret), S_OK);
    EXPECT_EQ(station, 1);
    EXPECT_EQ(context->SetAccess(65, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadStation);
    EXPECT_EQ(context->SetAccess(1, &ret), S_OK);

    ASSERT_EQ(SetParameter(*context, 7, 0, 100, &ret), S_OK) << std::hex << ret;
    // Set to 9 so that the zeros expected below show that the call wrote both outputs.
    point = 9;
    unit = 9;
    ASSERT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(point, 0);
    EXPECT_EQ(unit, 0);
    {
        std::lock_guard<std::mutex> hold(p->FieldLock());
        EXPECT_EQ(Station(p).Read(7, true)->value, 100u);
    }
    EXPECT_EQ(SetParameter(*context, 905, 0, 1, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);
    EXPECT_EQ(GetParameter(*context, 901, 0, &value, &point, &unit, &ret), S_OK);
    // Methods without a network form.
    SHORT status = 0;
    EXPECT_EQ(GetAutoTuning(*context, &status, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    EXPECT_EQ(SetClearValue(*context, 1, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    // The operation methods: Read checks its type before the network; the network's modes only;
    // of the configuration only GetVersion, and no raw text.
    EXPECT_EQ(Read(*context, 256, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineOutOfRange);
    EXPECT_EQ(SetMode(*context, 3, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineBadSelector);
    SHORT model = 0, capacity = 0, voltage = 0;
    EXPECT_EQ(GetModelCode(*context, &model, &capacity, &voltage, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    LPWSTR answer = nullptr;
    EXPECT_EQ(CommandData(*context, u"00", 0, 0, &answer, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOnType);
    ASSERT_EQ(SetFrequency(*context, 0, 1000, &ret), S_OK) << std::hex << ret;
    ASSERT_EQ(SetControlRun(*context, 2, &ret), S_OK) << std::hex << ret;
    {
        std::lock_guard<std::mutex> hold(p->FieldLock());
        EXPECT_EQ(Station(p).Command(), invsim::RunCommand::Forward);
        EXPECT_DOUBLE_EQ(Station(p).SetFrequencyHz(), 10.0);
    }
    ASSERT_EQ(SetControlStop(*context, &ret), S_OK);

    // The same write and read over the serial link to an inverter of the same description.
    AttachSerial();
    // A separate context, so the network link stays open beside the serial one and both can be
    // compared in the same test.
    ConnectionContext serial;
    ASSERT_EQ(serial.SetComProtocol(3, 19200, 8, 2, 2, 0, 1, 2000, &ret), S_OK);
    ASSERT_EQ(serial.Open(0, &ret), S_OK);
    ASSERT_EQ(SetParameter(serial, 7, 0, 100, &ret), S_OK);
    LONG serialValue = 0;
    ASSERT_EQ(GetParameter(serial, 7, 0, &serialValue, &point, &unit, &ret), S_OK);
    EXPECT_EQ(serialValue, 100);

    ASSERT_EQ(context->Close(&ret), S_OK);
    EXPECT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNotOpen);
    // Opened again, by another context.
    context = std::make_unique<ConnectionContext>();
    ASSERT_EQ(OpenNetwork(p, 500), 0);
    ASSERT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_OK);
    EXPECT_EQ(value, 100);
}

TEST_F(NetworkLinkTest, ARefusedOrUnfinishedProcedureFailsAndEveryProcedureIsBounded) {
    LONG ret = 0, value = 0;
    SHORT point = 0, unit = 0;
    plc::SimulatedPlc* p = StartPlc();
    ASSERT_EQ(OpenNetwork(p, 500), 0);
    // The PLC refuses an execute; a reset it takes counts though its result never comes; a
    // procedure that never finishes ends at the open record's time-out, its result read every 10 ms.
    ASSERT_EQ(simulator->Control("fail plc1 field-execute 9 1"), "ok");
    EXPECT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNoAnswer);
    ASSERT_EQ(simulator->Control("fail plc1 field-execute 9 1"), "ok");
    EXPECT_EQ(NetReset(*context), kEngineNoAnswer);  // mended: refused is no success
    EXPECT_EQ(NetReset(*context), 0);                // accepted; the station restarts without a result
    ASSERT_EQ(simulator->Control("field plc1 hang on"), "ok");
    // Switched on after the open, so that the wait runs on simulated time and can be measured to a
    // few milliseconds. The start time and the request count are taken after this line for the
    // same reason.
    named::UseSteppedClock();
    const std::int64_t t0 = named::Clock::Now();
    const std::uint64_t reads0 = p->Requests(plc::protocol::kFieldResult);
    EXPECT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_FALSE);
    EXPECT_EQ(ret, kEngineNoAnswer);
    const std::int64_t waited = named::Clock::Now() - t0;
    EXPECT_GE(waited, 500);
    EXPECT_LE(waited, 520);
    // 500 ms at one read per 10 ms is 50 reads, plus the one at the start; the tolerance of 1
    // allows for either edge.
    EXPECT_NEAR(static_cast<double>(p->Requests(plc::protocol::kFieldResult) - reads0), 51.0, 1.0);
}

TEST_F(NetworkLinkTest, AProcedureLongerThanTheTimeOutFinishesWhileItsStepsGoOn) {
    // 13 steps at one step per 40 ms scan take over 500 ms; no step waits 200 ms.
    plc::SimulatedPlc* p = StartPlc(0, 40);
    ASSERT_EQ(OpenNetwork(p, 200), 0);
    LONG ret = 0, value = 0;
    SHORT point = 0, unit = 0;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_OK) << std::hex << ret;
    // Twelve scans instead of 13, as the first step may fall just before a scan ends. The bound of
    // 480 ms is still well over the 200 ms time-out, so the time-out must run from the last
    // progress and not from the start.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(12 * 40));
}

TEST_F(NetworkLinkTest, TheMiddlewareUnloadsWhenItsLastObjectGoesAndOpenNeedsItRegistered) {
    LONG ret = 0, value = 0;
    SHORT point = 0, unit = 0;
    plc::SimulatedPlc* p = StartPlc();
    ASSERT_EQ(OpenNetwork(p, 500), 0);
    ASSERT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_OK);
    const std::string server = fs::canonical(test::BuildDir() / "lib" / "libTesselPc.so").string();
    // RTLD_NOLOAD returns a handle only if the library is already in the process. It also adds a
    // reference, which is given back at once below; kept, it would hold the library in memory and
    // the unload check would fail.
    void* loaded = dlopen(server.c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(loaded, nullptr);
    void* entry = dlsym(loaded, "DllGetClassObject");
    dlclose(loaded);
    Dl_info info{};
    // An address inside the library serves as the probe: dladdr finds it while the library is
    // mapped and returns 0 afterwards, without taking a reference.
    ASSERT_NE(dladdr(entry, &info), 0);
    CoFreeUnusedLibraries();  // the link's objects hold it
    EXPECT_NE(dladdr(entry, &info), 0);
    context.reset();
    CoFreeUnusedLibraries();
    EXPECT_EQ(dladdr(entry, &info), 0) << "TesselPc is still loaded";
    EXPECT_EQ(dlopen(server.c_str(), RTLD_NOW | RTLD_NOLOAD), nullptr);

    // Loaded again for a new link; then, with no middleware registered: 80030011h.
    context = std::make_unique<ConnectionContext>();
    ASSERT_EQ(OpenNetwork(p, 500), 0);
    ASSERT_EQ(GetParameter(*context, 7, 0, &value, &point, &unit, &ret), S_OK);
    // Replacing the context releases the link's objects. With the registration removed and the
    // library then freed, the open below has neither a loaded server nor a registered one to use.
    context = std::make_unique<ConnectionContext>();
    test::RunProgram(test::BuildDir() / "bin" / "regsvr", {"-u", "-s", server});
    CoFreeUnusedLibraries();
    EXPECT_EQ(OpenNetwork(p, 500), static_cast<LONG>(kEngineNoNetworkObject));
}

}  // namespace
}  // namespace twr::inverter
