// The off-line simulation of one gain set: what the simulation hands the math library (through a
// recording stand-in of its entry), how its statuses and outputs become the response, the
// evaluation into the result cell with its graph and result files, and the move on the real
// library.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "advgs/engine/offline_simulation.h"
#include "advgs/engine/result_table.h"
#include "graph/graph_file.h"
#include "offline_sim_fixture.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"

namespace twr {
namespace {

namespace fs = std::filesystem;
using advgs::HeaData;
using advgs::SimResponse;
namespace fake = test::offsim_fake;

class OfflineSimulationEngineTest : public test::OfflineSimFixture {
protected:
    void SetUp() override {
        OfflineSimFixture::SetUp();
        fake::Install();
    }
    // Runs the machine of position 0 with the first command pattern. The tests take -1 as success;
    // the messages flag decides whether a failure shows a box or comes back as a code.
    std::int16_t Simulate(const HeaData& r, SimResponse& response, bool messages = false, double stepMs = 0.5) {
        return advgs::SimulateMachine(r, machines[0], Waveform(), motor, stepMs, response, messages);
    }
    fake::Call SimulatedCall(const HeaData& r) {
        SimResponse response;
        EXPECT_EQ(Simulate(r, response), -1);
        const auto calls = fake::Calls();
        EXPECT_EQ(calls.size(), 1u);
        return calls.empty() ? fake::Call{} : calls.back();
    }
    // Changes every row of that abbreviation in the four tables. An abbreviation found in none of
    // them changes nothing and raises no error, so a misspelt one leaves the fixture's value in
    // force. INP is not in these tables but in the record's Target, where the cases set it
    // directly.
    static void Set(HeaData& r, const std::string& abbrev, const std::string& value) {
        for (auto* table : {&r.GainRows, &r.FilterRows, &r.VibSupRows, &r.SystemRows})
            for (auto& row : *table)
                if (row.Abbrev == abbrev) row.Value = value;
    }
    // Binary mode keeps the CR LF pairs as they stand in the file; text mode on Windows would turn
    // them into single line feeds and the exact comparisons would fail. A file that cannot be
    // opened gives an empty text.
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // A closing CR LF adds no empty last line: "a\r\nb\r\n" gives a and b. A last line without CR
    // LF is still taken, because the missing end makes substr run to the end of the text.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find("\r\n", at);
            lines.push_back(text.substr(at, end - at));
            if (end == std::string::npos) break;
            at = end + 2;
        }
        return lines;
    }
};

// ---- the inputs of the library

TEST_F(OfflineSimulationEngineTest, TheParameterVectorTakesTheSubstitutionsOfItsRows) {
    // Each case names only the rows it is about. The vector starts with its two dimensions, so row
    // 5 lies at params[6], which is what Param works out.
    const struct {
        const char* what;
        std::int16_t type, subKind;
        std::function<void(HeaData&)> change;
        std::vector<std::pair<int, double>> rows;  // row (from 1) and the value passed
    } cases[] = {
        {"TLP above 100, TLN below",
         20,
         0,
         [](HeaData& r) {
             Set(r, "TLP", "250");
             Set(r, "TLN", "50");
         },
         {{5, 100.0}, {6, 50.0}}},
        {"CMX 0 on type 23: the encoder resolution, CDV held",
         23,
         1,
         [](HeaData& r) {
             // The fixture's motor holds 262144 in Col80To89 and 26214.4 in
             // EncoderResolutionTenth; the value passed must be the full 262144.
             Set(r, "CMX", "0");
             Set(r, "CDV", "3");
         },
         {{2, 262144.0}, {3, 3.0}}},
        {"CMX 0 on type 20: 1 and CDV -1",
         20,
         0,
         [](HeaData& r) {
             Set(r, "CMX", "0");
             Set(r, "CDV", "3");
         },
         {{2, 1.0}, {3, -1.0}}},
        {"INP scaled and limited to the upper end",
         20,
         0,
         [](HeaData& r) {
             // 10 times 2.5 is 25, above the upper end of the range, so 20 is passed.
             r.Target.InPosition.Value = "10";
             r.Target.PulseScale = 2.5;
             r.Target.InPosition.Range = "0-20";
         },
         {{4, 20.0}}},
        {"INP 1.5 rounds to the even 2",
         20,
         0,
         [](HeaData& r) {
             // 3 times 0.5 is 1.5. Cutting off the fraction would give 1, which also lies within
             // 1-20, so the range cannot hide a missing rounding.
             r.Target.InPosition.Value = "3";
             r.Target.PulseScale = 0.5;
             r.Target.InPosition.Range = "1-20";
         },
         {{4, 2.0}}},
        {"INP below the lower end",
         20,
         0,
         [](HeaData& r) {
             // 1 times 1.0 is 1, which is raised to the lower end 5.
             r.Target.InPosition.Value = "1";
             r.Target.PulseScale = 1.0;
             r.Target.InPosition.Range = "5-20";
         },
         {{4, 5.0}}},
        {"type 23 sub-kind 0: FBP and PST 0",
         23,
         0,
         [](HeaData& r) {
             // The fixture's rows already hold 0, so both get other values first; only then does a
             // passed 0 prove the substitution.
             Set(r, "FBP", "7");
             Set(r, "PST", "9");
         },
         {{1, 0.0}, {9, 0.0}}},
        {"type 21: PST 0, FBP held",
         21,
         0,
         [](HeaData& r) {
             Set(r, "FBP", "7");
             Set(r, "PST", "9");
         },
         {{1, 7.0}, {9, 0.0}}},
        {"type 20: both held",
         20,
         0,
         [](HeaData& r) {
             Set(r, "FBP", "7");
             Set(r, "PST", "9");
         },
         {{1, 7.0}, {9, 9.0}}},
        {"STY 1... on type 23 sub-kind 0: COP3 ends in 0, read as hexadecimal",
         23,
         0,
         [](HeaData& r) {
             // The last digit of 0567 becomes 0 before the word is read, so 0x560 (1376) is passed
             // rather than 0x567 (1383).
             Set(r, "STY", "1234");
             Set(r, "COP3", "0567");
         },
         {{32, 0x560}}},
        {"COP3 held on type 20",
         20,
         0,
         [](HeaData& r) {
             // The same two rows as in the case before; only the amplifier type differs, and the
             // word passes unchanged.
             Set(r, "STY", "1234");
             Set(r, "COP3", "0567");
         },
         {{32, 0x567}}},
        {"hexadecimal words; VFF always 0",
         20,
         0,
         [](HeaData& r) {
             // 0012 read as hexadecimal is 18, where a decimal reading would give 12. The
             // lower-case digit in 00a1 must be accepted too and gives 161.
             Set(r, "FILT", "0012");
             Set(r, "NHQ2", "00a1");
             Set(r, "VFF", "5");
         },
         {{7, 18.0}, {21, 0xA1}, {17, 0.0}}},
        {"decimal values", 20, 0, [](HeaData&) {}, {{12, 2.0}, {13, 30.0}, {16, 20.0}, {22, 18000.0}, {23, 100.0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the calls of the case before; without it SimulatedCall would count more than one
        // from the second case on.
        fake::Install();
        // The type and sub-kind are globals, not part of the record, so each case sets both. The
        // fixture's SetUp puts them back to 20 and 0 for the next test.
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        // Each case changes its own copy, so its substitutions do not reach the cases after it.
        HeaData r = record;
        c.change(r);
        const fake::Call call = SimulatedCall(r);
        // Two dimensions and 32 values. The assertion stops the test before Param could index past
        // the end of a shorter vector.
        ASSERT_EQ(call.params.size(), 34u);
        EXPECT_EQ(call.params[0], 32.0);
        EXPECT_EQ(call.params[1], 1.0);
        for (const auto& [row, value] : c.rows) EXPECT_EQ(call.Param(row), value) << "row " << row;
    }
}

TEST_F(OfflineSimulationEngineTest, TheOtherArgumentsComeFromMotorMachineCommandAndRecord) {
    record.Friction = 1.5;
    // These differ from the fixture's 100, 5 and 2, so the last three drive values can only match
    // if they come from this record.
    record.TorqueVibration = {150.0, 4.0, 8.0};
    const fake::Call call = SimulatedCall(record);
    EXPECT_EQ(call.motor, (std::vector<double>{7, 1, 2.0, 1.0, 1.0, 300, 3000, 6000, 262144}));
    // 262144 / 8192 is 32, and 32 times 200 gives 6400 as the second drive value.
    EXPECT_EQ(call.drive, (std::vector<double>{5, 1, 3000.0, 262144.0 / 8192 * 200, 150.0, 4.0, 8.0}));
    EXPECT_EQ(call.A, machines[0].ModelA);
    EXPECT_EQ(call.B, machines[0].ModelB);
    EXPECT_EQ(call.C, machines[0].ModelC);
    EXPECT_EQ(call.D, machines[0].ModelD);
    // The pattern runs from sample 0 to sample 1400 inclusive, which makes 1401 samples after the
    // two dimensions.
    ASSERT_EQ(call.command.size(), 2u + 1401);
    EXPECT_EQ(call.command[0], 1.0);
    // Sample 400 lies at 0.2 s, in the constant part of the move, so it holds the full 1000 r/min.
    EXPECT_EQ(call.command[2 + 400], 1000.0);
    EXPECT_DOUBLE_EQ(call.modelPeriod, 0.000111111111111111);
    // The step is handed over in milliseconds and reaches the library in seconds: 0.5 becomes
    // 0.0005.
    EXPECT_EQ(call.commandStep, 0.0005);
    EXPECT_EQ(call.friction, 1.5);
    EXPECT_EQ(call.capacity, 50000);
    // The three codes are the signal codes of the record's analog channels, in channel order.
    EXPECT_EQ(call.code1, 4);
    EXPECT_EQ(call.code2, 2);
    EXPECT_EQ(call.code3, 6);
}

TEST_F(OfflineSimulationEngineTest, ALinearMotorConvertsTheCommandAndScalesItsSpeedChannels) {
    app::AmplifierSubKind = 2;
    // A resolution that is no number ends the simulation with 0 before the library is called, and
    // without a box even though messages are on.
    motor.EncoderResolutionTenth = "abc";
    SimResponse response;
    EXPECT_EQ(Simulate(record, response, true), 0);
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(Shown().empty());

    motor.EncoderResolutionTenth = "20.0";
    record.OffGsAnalogChannels[1].SignalCode = 1;  // torque: not scaled
    // All three analog traces hold the same 600, so any difference between the channels of the
    // response comes from their signal codes alone.
    fake::Script([](const fake::Call&) {
        fake::Answer a;
        a.traces = {{600, 600}, {600, 600}, {600, 600}, {1, 1}};
        return a;
    });
    advgs::CommandWaveform w;
    // A resolution of 20.0 enters the conversion as 0.2: 100 becomes 100 * 60 / 0.2 = 30000 in the
    // command, and on the way back 600 becomes 600 * 0.2 / 60 = 2.
    w.Samples = {0.0, 100.0};
    EXPECT_EQ(advgs::SimulateMachine(record, machines[0], w, motor, 0.5, response, true), -1);
    ASSERT_EQ(fake::Calls().size(), 1u);
    EXPECT_EQ(fake::Calls()[0].command, (std::vector<double>{1, 2, 0.0, 30000.0}));
    // The response is ordered by sample first and channel second, the other way round from the
    // library's one array per trace.
    ASSERT_EQ(response.Traces.size(), 2u);
    EXPECT_DOUBLE_EQ(response.Traces[1][0], 600 * 0.2 / 60);  // code 4
    EXPECT_DOUBLE_EQ(response.Traces[1][1], 600.0);           // code 1
    EXPECT_DOUBLE_EQ(response.Traces[1][2], 600.0);           // code 6
}

// ---- the statuses and outputs

TEST_F(OfflineSimulationEngineTest, ASuccessfulRunFillsTheResponseFromTheOutputs) {
    Set(record, "COP3", "0000");  // the overshoot converted through the gear CDV / CMX
    Set(record, "CMX", "4");
    Set(record, "CDV", "1");
    fake::Script([](const fake::Call&) {
        fake::Answer a;
        a.eval = {0, 120.5, 40, 9, 8, 0, 0};
        a.traces = {{0, 40000, -40000}, {1, 2, 3}, {4, 5, 6}, {0, 1, 1}};
        a.period = 0.0005;
        a.flag = 4;
        return a;
    });
    SimResponse response;
    ASSERT_EQ(Simulate(record, response), -1);
    ASSERT_EQ(response.Traces.size(), 3u);
    // The times are built from the period the library returned, not from the command step: 0.0005
    // s gives steps of 0.5 ms.
    EXPECT_EQ(response.TimeMs, (std::vector<double>{0.0, 0.5, 1.0}));
    EXPECT_EQ(response.Traces[0][0], 0.0);
    // The first trace is limited to the range of a signed 16-bit number, so 40000 and -40000 end
    // at 32767 and -32768.
    EXPECT_EQ(response.Traces[1][0], 32767.0);
    EXPECT_EQ(response.Traces[2][0], -32768.0);
    EXPECT_EQ(response.Traces[2][1], 3.0);
    EXPECT_EQ(response.Traces[2][2], 6.0);
    EXPECT_EQ(response.Traces[1][1], 2.0);
    EXPECT_EQ(response.DigitalTrace, (std::vector<double>{0, 1, 1}));
    EXPECT_EQ(response.EvalValue1, 0.0);
    EXPECT_EQ(response.EvalValue2, 120.5);
    // The overshoot of 40 is multiplied by CDV / CMX, 1 / 4, and becomes 10; the values around it
    // pass unchanged.
    EXPECT_EQ(response.EvalValue3, 10.0);
    EXPECT_EQ(response.EvalValue4, 9.0);
    EXPECT_EQ(response.SimFlag, 4);
}

TEST_F(OfflineSimulationEngineTest, LibraryStatusesMapToResultsAndMessages) {
    // Without messages a positive status comes back as itself plus 2, for example 7 as 9; with
    // messages the box is shown and the result is 0. A negative status must not take the first
    // way: -3 plus 2 would be -1, the result for success. An expected box is written as its
    // four-digit number, then a space and the detail its text ends with.
    const struct {
        std::int32_t status;
        bool messages;
        std::int16_t result;
        std::vector<std::string> shown;
    } cases[] = {
        {104, false, 106, {}},
        {104, true, 0, {"0084"}},
        {105, false, 107, {}},
        {105, true, 0, {"0087"}},
        {7, false, 9, {}},
        {7, true, 0, {"0421 7"}},
        // Only 0 is success: a status below 0 fails also without messages.
        {-1, false, 0, {"0421 -1"}},
        {-3, true, 0, {"0421 -3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << (c.messages ? " with messages" : ""));
        ResetShown();
        // The script holds the case by reference, which is enough because the simulation runs
        // within the same pass of the loop.
        fake::Script([&](const fake::Call&) {
            fake::Answer a;
            a.status = c.status;
            a.eval = {0, 1, 2, 3, 4, 5, 6};
            a.traces = {{0, 7, 8, 0, 9}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}, {1, 1, 1, 1, 1}};
            return a;
        });
        SimResponse response;
        EXPECT_EQ(Simulate(record, response, c.messages), c.result);
        // Stops the test on a wrong number of boxes, since the loop below indexes the shown ones
        // by the expected ones.
        ASSERT_EQ(Shown().size(), c.shown.size());
        for (std::size_t i = 0; i < c.shown.size(); ++i) {
            const std::string number = c.shown[i].substr(0, 4);
            // An entry of only four characters, such as 0084, has an empty detail, and the check
            // of the text's end then holds for any text.
            const std::string detail = c.shown[i].size() > 5 ? c.shown[i].substr(5) : "";
            EXPECT_EQ(Shown()[i], number);
            EXPECT_TRUE(ShownTexts()[i].ends_with(detail)) << ShownTexts()[i];
        }
        if (c.result >= 3) {
            // Trace 1 ends at its first 0 after sample 0; every evaluation value is -1.
            EXPECT_EQ(response.Traces.size(), 3u);
            EXPECT_EQ(response.TimeMs.size(), 3u);
            for (double v : {response.EvalValue1, response.EvalValue2, response.EvalValue3, response.EvalValue4,
                             response.EvalValue5, response.EvalValue6, response.EvalValue7})
                EXPECT_EQ(v, -1.0);
        }
    }
}

// ---- the evaluation, its graph and its result file

TEST_F(OfflineSimulationEngineTest, AnEvaluationFillsItsResultAndWritesItsFilesOnRequest) {
    fake::Script([](const fake::Call&) {
        fake::Answer a;
        a.eval = {0, 150, 12, 9, 9, 0.5, 0.25};
        return a;
    });
    const auto step = 0.5;
    std::vector<advgs::GsResult> cell(5);
    // The judgement and the graph name are set beforehand to show that an evaluation leaves these
    // two fields of its result alone.
    cell[1].RunJudgement = 3;
    cell[1].GraphFileName = "kept";
    // "-1": the result only.
    ASSERT_EQ(advgs::EvaluateOffline(record, cell, machines[0], motor, "-1", Waveform(), 1, step), -1);
    EXPECT_EQ(cell[1].InPosBreak.Dir1, 0.0);
    // The library gives one value for the whole move, and the evaluation stores it for both
    // directions. The combined field stays at its initial -1.
    EXPECT_EQ(cell[1].SettlingTime.Dir2, 150.0);
    EXPECT_EQ(cell[1].Overshoot.Dir1, 12.0);
    EXPECT_EQ(cell[1].Overshoot.Dir2, 12.0);
    EXPECT_EQ(cell[1].SimCheck1.Dir1, 0.5);
    EXPECT_EQ(cell[1].SimCheck1.Dir2, 0.5);
    EXPECT_EQ(cell[1].SimCheck2.Dir2, 0.25);
    EXPECT_EQ(cell[1].RunJudgement, 3);
    EXPECT_EQ(cell[1].GraphFileName, "kept");
    EXPECT_EQ(cell[1].SettlingTime.Combined, -1.0);
    EXPECT_EQ(cell[0].SettlingTime.Dir1, -1.0);
    EXPECT_TRUE(fs::is_empty(workDir));

    // With a path: the graph file of the result and the cell's result file.
    record.SearchParams = {advgs::SearchParam{}};
    // One searched parameter with five candidates describes a grid of five gain sets, matching the
    // five results of the cell and the table the file is read back into.
    record.SearchParams[0].Row.Abbrev = "PG1";
    record.SearchParams[0].PointCount = 5;
    record.SearchParams[0].SearchOrder = {1, 2, 3, 4, 5};
    record.SearchParams[0].Candidates = {"10", "20", "30", "40", "50"};
    record.SearchParamCount = 1;
    const std::string cellFile = (workDir / "OffGSResult0-1.dat").string();
    // Evaluates set 3 into the same cell, which still holds set 1 from the call before. The
    // graph's name is the cell file's name with the set number added.
    ASSERT_EQ(advgs::EvaluateOffline(record, cell, machines[0], motor, cellFile, Waveform(), 3, step), -1);
    EXPECT_TRUE(fs::exists(workDir / "OffGSResult0-1-3.gpf"));
    ASSERT_TRUE(fs::exists(cellFile));
    advgs::GsResultTable table;
    table.Resize(1, 1, 5);
    const int file = vb::FreeFile();
    vb::Open(cellFile, vb::OpenMode::Input, file);
    ASSERT_TRUE(advgs::ReadResultSection(record, table, 0, 0, file));
    vb::Close(file);
    // The file holds the whole cell and not just the set evaluated last: sets 3 and 1 come back
    // with their values, set 2 with the initial -1.
    EXPECT_EQ(table.Cell(0, 0)[3].Overshoot.Dir1, 12.0);
    EXPECT_EQ(table.Cell(0, 0)[1].Overshoot.Dir1, 12.0);
    EXPECT_EQ(table.Cell(0, 0)[2].Overshoot.Dir1, -1.0);
    EXPECT_EQ(table.Cell(0, 0)[1].RunJudgement, 3);
}

TEST_F(OfflineSimulationEngineTest, AFailedSaveOrSimulationTellsTheCaller) {
    std::vector<advgs::GsResult> cell(2);
    // The result file under a regular file cannot be written.
    std::ofstream(workDir / "plain") << "x";
    // The default script still succeeds here, so the 0 comes from the save alone.
    EXPECT_EQ(advgs::EvaluateOffline(record, cell, machines[0], motor, (workDir / "plain" / "R0-0.dat").string(),
                                     Waveform(), 0, 0.5),
              0);
    // A diverged run: its values -1, the graph of the samples before, no cell file.
    ResetShown();
    // The first trace has its first 0 at index 2, so two samples remain for the graph.
    fake::Script([](const fake::Call&) {
        fake::Answer a;
        a.status = 105;
        a.traces = {{3, 4, 0, 0}, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0}};
        return a;
    });
    // A value from an earlier evaluation, which the failed run must replace with -1 instead of
    // leaving it to look valid.
    cell[1].Overshoot.Dir1 = 5.0;
    const std::string cellFile = (workDir / "OffGSResult1-0.dat").string();
    // 105 comes back as 107, the form without messages, so the evaluation itself opens no box for
    // a failed run.
    EXPECT_EQ(advgs::EvaluateOffline(record, cell, machines[0], motor, cellFile, Waveform(), 1, 0.5), 107);
    EXPECT_EQ(cell[1].Overshoot.Dir1, -1.0);
    EXPECT_EQ(cell[1].SimCheck2.Dir2, -1.0);
    EXPECT_FALSE(fs::exists(cellFile));
    graph::GraphFileRecord read;
    ASSERT_EQ(graph::ReadGraphFile((workDir / "OffGSResult1-0-1.gpf").string(), 0, read),
              graph::GraphFileReadResult::Read);
    EXPECT_EQ(read.count, 2);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(OfflineSimulationEngineTest, TheGraphFileOfThreeChannelsHoldsEveryLineInItsPlace) {
    // The type appears in the first line of the file, the sub-kind and the special flag in the
    // last one, GRAPH_KINDSSUB,1,3.
    app::AmplifierType = 23;
    app::AmplifierSubKind = 1;
    app::SpecialFlag = 3;
    graph::GraphMltMode = 0;
    // A caption must stay on one line of the file: the outer spaces are dropped and the line break
    // is written as @.
    record.OffGsAnalogChannels[1].SignalName = " Droop\r\npulses ";
    SimResponse response;
    response.TimeMs = {0.0, 0.5};
    // Numbers are written without a zero before the decimal point, so 0.5 appears as .5 and -0.25
    // as -.25. A sample line holds the time, the three analog values and four digital ones, of
    // which only the first comes from the response.
    response.Traces = {{1.5, -2.0, 3.0}, {1000.0, 32767.0, -0.25}};
    response.DigitalTrace = {0.0, 1.0};
    ASSERT_EQ(advgs::WriteSimulatedGraph(response, record, motor, 7, (workDir / "R2-1.dat").string()), -1);
    const std::string expected =
        "GRAPH3_FILE,23\r\n"
        "2\r\n"
        "\r\n"
        "0000\r\n"
        "Command speed\r\n"
        "Droop@pulses\r\n"
        "Torque\r\n"
        "INP\r\n\r\n\r\n\r\n"
        "Simulated move\r\n"
        "\r\n"
        "#FALSE#\r\n0\r\n#FALSE#\r\n0\r\n0\r\n0\r\n"
        "4,2,6,1000,0,0,0\r\n"
        "\"100/Div\",\"100/Div\",\"100/Div\"\r\n"
        "100\t200\t300\t400\t500\t600\t700\t800\t900\t1000\t1500\t2000\t2500\r\n"
        "10\t20\t30\t40\t50\t60\t70\t80\t90\t100\t150\t200\t250\t300\r\n"
        "100\t200\t300\t400\t500\t600\t700\t800\t900\t1000\t1500\t2000\t2500\r\n"
        "0,1.5,-2,3,0,0,0,0\r\n"
        ".5,1000,32767,-.25,1,0,0,0\r\n"
        "0,1,2\r\n"
        "HM-TEST\r\n"
        "#FALSE#\r\n0\r\n0\r\n1,10\r\n10,10\r\n#TRUE#\r\n#TRUE#\r\n"
        "\"0\",\"12\",\"0000\",\"0000\",\"2.0\",\"30\",\"60\",\"720\",\"20.0\",\"4500\",\"0000\",\"4500\",\"0000\","
        "\"100.0\",\"100.0\"\r\n"
        "-1,0,0,-1,0\r\n"
        "1,100\r\n"
        "GRAPH_KINDSSUB,1,3\r\n";
    // The comparison covers the whole file, so an added, dropped or moved line fails here. The
    // trailing space of the motor's name is gone from its line as well.
    EXPECT_EQ(ReadText(workDir / "R2-1-7.gpf"), expected);
}

TEST_F(OfflineSimulationEngineTest, TwoChannelsAndACommaLocaleKeepTheFileReadable) {
    text::SetLocaleDecimalSymbol(",");
    // An empty name on the third channel turns the file into the two-channel kind. The response
    // still carries three values per sample, and the third is left out of the sample lines and the
    // code line.
    record.OffGsAnalogChannels[2].SignalName = "";
    // Under the comma locale the number 2,5 must be written as 2.5, while the text a,b keeps its
    // comma inside the quotes.
    Set(record, "GD2", "2,5");
    Set(record, "ATU", "a,b");
    SimResponse response;
    response.TimeMs = {0.0, 0.25};
    response.Traces = {{1.5, -2.0, 3.0}, {0.125, 2.0, 3.0}};
    response.DigitalTrace = {0.0, 1.0};
    graph::GraphMltMode = 1;
    ASSERT_EQ(advgs::WriteSimulatedGraph(response, record, motor, 0, (workDir / "R0-0.dat").string()), -1);
    const std::vector<std::string> lines = Lines(ReadText(workDir / "R0-0-0.gpf"));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "GRAPH2_FILE,20,1");
    const auto sample = std::find(lines.begin(), lines.end(), ".25,.125,2,1,0,0,0");
    EXPECT_NE(sample, lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "4,2,1000,0,0,0"), lines.end());
    // The value of ATU opens the tuning line and occurs as a line start nowhere else, which makes
    // it the mark to find that line by.
    const auto tuning =
        std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("\"a,b\""); });
    ASSERT_NE(tuning, lines.end());
    EXPECT_TRUE(tuning->starts_with("\"a,b\",\"12\",\"0000\",\"0000\",\"2.5\",")) << *tuning;

    // The graph window's reader takes it back as written.
    graph::GraphFileRecord read;
    ASSERT_EQ(graph::ReadGraphFile((workDir / "R0-0-0.gpf").string(), 0, read), graph::GraphFileReadResult::Read);
    EXPECT_EQ(read.count, 2);
    EXPECT_EQ(read.ach[0], (std::vector<double>{1.5, 0.125}));
    EXPECT_EQ(read.ach[1], (std::vector<double>{-2.0, 2.0}));
    EXPECT_EQ(read.dch[0], (std::vector<std::int16_t>{0, 1}));
    EXPECT_EQ(read.texts.chCaption[0], "Command speed");
    EXPECT_EQ(read.texts.scaleCaption[1], "100/Div");
    // GD2 is the fifth value of the tuning line. Finding it at index 4 also shows that the reader
    // takes the quoted a,b as one value and does not split it at the comma.
    EXPECT_EQ(read.tuning[4], "2.5");
}

// ---- the real library

TEST_F(OfflineSimulationEngineTest, TheRealLibrarySimulatesTheMoveOfTheFixtureMachine) {
    kinemath::test::Reset();    // the library's own entry
    Set(record, "VG2", "200");  // a speed loop the model loop can outrun
    SimResponse good;
    ASSERT_EQ(Simulate(record, good), -1);
    EXPECT_EQ(good.EvalValue1, 0.0);
    EXPECT_GT(good.EvalValue2, 0.0);
    // The pattern ends with 0.3 s at rest, and the move has to settle within it.
    EXPECT_LT(good.EvalValue2, 300.0);

    // Changed in a copy, because the evaluation further down needs the well-damped record again.
    HeaData stiff = record;
    Set(stiff, "PG1", "300");
    SimResponse high;
    ASSERT_EQ(Simulate(stiff, high), -1);
    // A model loop ten times as fast must show as a break of the in-position signal or as a longer
    // settling. The test fixes only the direction of the change, not the library's exact figures.
    EXPECT_TRUE(high.EvalValue1 > 0.0 || high.EvalValue2 > good.EvalValue2)
        << high.EvalValue1 << " " << high.EvalValue2;
    EXPECT_GT(high.EvalValue3, good.EvalValue3);

    // The written graph's droop (channel 2) ends inside the in-position range.
    std::vector<advgs::GsResult> cell(1);
    const std::string cellFile = (workDir / "OffGSResult0-0.dat").string();
    ASSERT_EQ(advgs::EvaluateOffline(record, cell, machines[0], motor, cellFile, Waveform(), 0, 0.5), -1);
    graph::GraphFileRecord read;
    ASSERT_EQ(graph::ReadGraphFile((workDir / "OffGSResult0-0-0.gpf").string(), 0, read),
              graph::GraphFileReadResult::Read);
    // One sample for each of the command's 1401, so sample 400 of the graph is again the one at
    // 0.2 s.
    ASSERT_EQ(read.count, 1401);
    // 100 is the record's INP value at a pulse scale of 1.0. The droop must exceed 1000 during the
    // move, which shows that the small value at the end is not just an empty trace.
    EXPECT_LE(std::abs(read.ach[1].back()), 100.0);
    EXPECT_GT(*std::max_element(read.ach[1].begin(), read.ach[1].end()), 1000.0);
    EXPECT_EQ(read.ach[0][400], 1000.0);
    // The digital line carries the in-position signal, which must be on at the last sample.
    EXPECT_EQ(read.dch[0].back(), 1);
    EXPECT_EQ(cell[0].InPosBreak.Dir1, 0.0);
}

}  // namespace
}  // namespace twr
