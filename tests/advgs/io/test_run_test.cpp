// The on-line search's raw commands against the simulated amplifier: test mode, move set-up, the
// wait for a move and the measured values, the run's preconditions, the inertia-ratio monitor,
// the hand-over of a measurement to the wizard, and the judgement upkeep of the result table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "advgs/io/amp_params.h"
#include "advgs/io/io_hooks.h"
#include "advgs/io/test_run.h"
#include "advgs/records/hea_records.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/device_calls.h"
#include "outside/svcomm/model.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "tests/advgs/io/amp_io_fixture.h"

namespace twr::advgs {
namespace test_run_test {

class TestRunTest : public test::AmpIoFixture {
protected:
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
    }
    // The machine moving back and forth by `distance` pulses with the given dwell, on a stepped
    // clock.
    void StartMachine(double distance = 400000, double dwellMs = 1500) {
        ASSERT_EQ(control->SetClock(1, 0.5), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(distance, 1000, 100, dwellMs), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    }
    // One measured move as the run window makes it.
    RunEvaluation Move(std::int16_t pattern) {
        RunEvaluation v;
        EXPECT_TRUE(SetOperationPattern(pattern));
        EXPECT_TRUE(SetTestMode(0));
        std::int16_t done = 0;
        for (int i = 0; i < 4000 && done == 0; ++i) {
            EXPECT_EQ(control->AdvanceClock(5), S_OK);
            EXPECT_TRUE(PollRunStatus(done));
        }
        EXPECT_EQ(done, -1) << "the move never ended";
        EXPECT_TRUE(ReadEvaluationValues(v));
        return v;
    }
    double CommandPosition() {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        LONG size = 0;
        EXPECT_EQ(comm::device::Monitor_GetMonitorDataSize(c, size), -1);
        EXPECT_FALSE(comm::device::IsFailure(comm::device::Monitor_Read(c, 0, 0, size)));
        std::string text;
        EXPECT_EQ(comm::device::Monitor_GetMonitorData(c, 3, text), -1);
        return std::stod(text);
    }
    void SetUpMove(const std::string& pg1) {
        UseManualTuning();
        std::string encoder;
        ASSERT_TRUE(SetupTestRunMove(pg1, record.Target.InPosition, encoder));
    }
};

TEST_F(TestRunTest, TestModeFramesCarryTheGuardWordOnlyToSwitchOn) {
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(SetTestMode(0));  // nothing selected yet: the amplifier refuses
    ASSERT_TRUE(SetOperationPattern(2));
    EXPECT_TRUE(SetTestMode(0));
    EXPECT_TRUE(SetTestMode(1));
    const std::vector<std::string> frames = RawFrames();
    ASSERT_EQ(frames.size(), 4U);
    EXPECT_EQ(frames[1], "AC 01 0002");
    EXPECT_EQ(frames[2], "AC 00 ****");  // the guard word, masked in the log
    EXPECT_EQ(frames[3], "AC 00 0000");
}

TEST_F(TestRunTest, MoveWordsFromResolutionAndPg1) {
    EXPECT_EQ(TestRunDataWord(83200), "4500");  // 131072 pulses: Int(3200) x 26, low four digits
    struct Case {
        const char* pg1;
        const char* dwell;  // nullptr: stops after the move word
    };
    for (const Case c :
         {Case{"50", "0258"}, Case{"500", "0064"}, Case{"5", "0BB8"}, Case{"0", nullptr}, Case{"x", nullptr}}) {
        SCOPED_TRACE(c.pg1);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        std::string encoder;
        EXPECT_EQ(SetupTestRunMove(c.pg1, record.Target.InPosition, encoder), c.dwell != nullptr);
        EXPECT_EQ(encoder, "262144");
        std::vector<std::string> expected = {"AC 02 8A00"};  // Int(262144 x 200 / 8192) x 26 = 28A00
        if (c.dwell) expected.insert(expected.end(), {std::string("AC 03 ") + c.dwell, "AC 05 0000"});
        EXPECT_EQ(RawFrames(), expected);
        EXPECT_EQ(ParameterWrites().size(), c.dwell ? 1U : 0U);
    }
    // A row without its value: every command sent, nothing written.
    HeaParamRow row = record.Target.InPosition;
    row.Value = "";
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    std::string encoder;
    EXPECT_FALSE(SetupTestRunMove("50", row, encoder));
    EXPECT_EQ(RawFrames().size(), 3U);
    EXPECT_TRUE(ParameterWrites().empty());
    // Offline: "0221", nothing sent.
    app::IsOnline = false;
    Answers({1});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(SetupTestRunMove("50", record.Target.InPosition, encoder));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_TRUE(CallLines().empty());
}

TEST_F(TestRunTest, RunStatusAndItsShortAnswer) {
    StartMachine();
    SetUpMove("50");
    std::int16_t done = 7;
    EXPECT_TRUE(PollRunStatus(done));
    EXPECT_EQ(done, -1);  // idle
    ASSERT_TRUE(SetOperationPattern(2));
    ASSERT_TRUE(SetTestMode(0));
    EXPECT_TRUE(PollRunStatus(done));
    EXPECT_EQ(done, 0);  // armed: the move has not ended
    // A measurement that never ends keeps the status busy.
    ASSERT_EQ(control->SetGainMeasureFault(1), S_OK);
    ASSERT_EQ(control->AdvanceClock(5000), S_OK);
    EXPECT_TRUE(PollRunStatus(done));
    EXPECT_EQ(done, 0);
    // Two characters are no status: a failed read, not an ended move.
    ASSERT_EQ(control->SetGainMeasureFault(2), S_OK);
    done = 7;
    EXPECT_FALSE(PollRunStatus(done));
    EXPECT_EQ(done, 0);
}

TEST_F(TestRunTest, EvaluationAnswersAreUnsignedWords) {
    const RunEvaluation v = EvaluationOfAnswers("03E8", "0002", "FFFF");
    EXPECT_DOUBLE_EQ(v.SettlingTime, 1.0);
    EXPECT_EQ(v.InPosBreak, 2);
    EXPECT_EQ(v.Overshoot, 65535);  // not the "not measured" -1
    EXPECT_DOUBLE_EQ(EvaluationOfAnswers("8CA0", "0001", "8000").SettlingTime, 36.0);
    EXPECT_THROW(EvaluationOfAnswers("03E8", "02", "0000"), vb::VbError);

    // The second command refused: false, the values kept, the third never sent.
    RunEvaluation kept;
    kept.SettlingTime = 9;
    ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData:2C12", static_cast<LONG>(0x800A0101)), S_OK);
    Answers({1, 1, 1, 1});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(ReadEvaluationValues(kept));
    EXPECT_EQ(kept.SettlingTime, 9);
    EXPECT_EQ(RawFrames(), (std::vector<std::string>{"2C 11 ", "2C 12 "}));
    EXPECT_EQ(Shown().front(), "0250");
}

TEST_F(TestRunTest, TheMeasuredMoveFollowsTheGains) {
    StartMachine();
    SetUpMove("20");  // 1500 ms observed after each move
    Poke("PG1", "15");
    const RunEvaluation slow = Move(2);
    Poke("PG1", "80");
    const RunEvaluation fast = Move(2);
    EXPECT_GT(slow.SettlingTime, fast.SettlingTime);
    EXPECT_GT(fast.SettlingTime, 0.0);
    EXPECT_EQ(slow.InPosBreak, 0);

    // A speed loop too weak for the position loop overshoots and leaves the in-position range.
    Poke("PG1", "200");
    Poke("PG2", "200");
    Poke("VG2", "40");
    Poke("INP", "20");
    const RunEvaluation ringing = Move(2);
    EXPECT_GT(ringing.Overshoot, 0);
    EXPECT_NE(ringing.InPosBreak, 0);
}

TEST_F(TestRunTest, PatternsZeroAndOneMeasureOppositeMoves) {
    StartMachine(400000, 1500);
    SetUpMove("20");
    // Forward: the measurement ends in the dwell at the far end; reverse: back at the start.
    Move(0);
    const double forwardEnd = CommandPosition();
    Move(1);
    const double reverseEnd = CommandPosition();
    EXPECT_GT(forwardEnd - reverseEnd, 300000);
    Move(0);
    EXPECT_NEAR(CommandPosition(), forwardEnd, 1000);
}

TEST_F(TestRunTest, PreconditionsOfARun) {
    // The shipped amplifier allows the run.
    Answers({1});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_TRUE(CheckRunPreconditions());
    EXPECT_EQ(ParameterReads(), (std::vector<std::string>{"0/1", "1/26", "1/24"}));
    EXPECT_TRUE(Shown().empty());

    ASSERT_EQ(control->PokeParameter(0, 1, u"1001"), S_OK);
    Answers({1});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(CheckRunPreconditions());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0444"});
    EXPECT_EQ(ParameterReads(), std::vector<std::string>{"0/1"});
    // Other sub-kinds skip it.
    app::AmplifierSubKind = 1;
    EXPECT_TRUE(CheckRunPreconditions());
    app::AmplifierSubKind = 0;
    ASSERT_EQ(control->PokeParameter(0, 1, u"1000"), S_OK);

    ASSERT_EQ(control->PokeParameter(1, 26, u"5"), S_OK);
    Answers({1});
    EXPECT_FALSE(CheckRunPreconditions());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0446"});
    ASSERT_EQ(control->PokeParameter(1, 26, u"0"), S_OK);

    ASSERT_EQ(control->PokeParameter(1, 24, u"0001"), S_OK);
    Answers({app::kButtonYes});
    EXPECT_FALSE(CheckRunPreconditions());
    Answers({app::kButtonNo});
    EXPECT_TRUE(CheckRunPreconditions());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0445"});

    // A refused read ends the check after the checker's report.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", static_cast<LONG>(0x80070103)), S_OK);
    Answers({1, 1, 1});
    EXPECT_FALSE(CheckRunPreconditions());
    EXPECT_EQ(Shown().front(), "0250");
}

TEST_F(TestRunTest, InertiaRatioMonitor) {
    for (const auto& [type, item] :
         std::vector<std::pair<std::int16_t, std::int16_t>>{{20, 13}, {21, 11}, {22, 11}, {24, 11}, {23, 16}, {25, 0}})
        EXPECT_EQ(InertiaRatioMonitorItem(type), item) << type;
    // The item the program reads is the estimate on every shipped model.
    for (const auto& [type, model] : svcomm::LoadModelFolder(dataDir / "models")) {
        if (type < 20 || type > 24) continue;
        const std::size_t item = static_cast<std::size_t>(InertiaRatioMonitorItem(static_cast<std::int16_t>(type)));
        ASSERT_LT(item, model.monitorItems.size()) << type;
        EXPECT_EQ(model.monitorItems[item].source, "loadRatio") << type;
    }
    std::string text;
    ASSERT_TRUE(ReadInertiaRatioMonitor(text));
    EXPECT_EQ(text, "7.0");  // the estimate starts at the description's GD2
    app::IsOnline = false;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_FALSE(ReadInertiaRatioMonitor(text));
    EXPECT_TRUE(CallLines().empty());
}

class HandOverTest : public TestRunTest {
protected:
    void SetUp() override {
        TestRunTest::SetUp();
        app::HeaAwaitMeasure = true;
        Io().wizardFrameIndex = [this] { return page; };
        Io().inputHgfFileName = [this](const std::string& p) { registered.push_back("hgf " + p); };
        Io().inputGpfFileName = [this](const std::string& p) { registered.push_back("gpf " + p); };
        // The main window's File Save: its dialog gives the path, the window kind's writer writes it.
        Io().saveWindowFile = [this](std::int16_t kind, const std::string& filter, const std::string& ext,
                                     const std::string& extension) {
            saves.push_back(std::to_string(kind) + " " + filter + " " + ext + " " + extension);
            if (chosen.empty()) return;
            app::SelectedFilePath = chosen;
            std::ofstream(chosen) << "measurement";
        };
    }
    void TearDown() override {
        Io() = IoHooks{};
        TestRunTest::TearDown();
    }
    std::int16_t page = 1;
    std::string chosen;
    std::vector<std::string> saves, registered;
};

TEST_F(HandOverTest, TheMeasurementIsSavedAsThePagesFileAndRegistered) {
    chosen = (tempDir / "pos1.hgf").string();
    Answers({app::kButtonYes});
    EXPECT_TRUE(SaveMeasurementForHea(0));
    EXPECT_EQ(saves, std::vector<std::string>{"9 *.hgf|*.hgf hgf hgf"});
    EXPECT_EQ(registered, std::vector<std::string>{"hgf " + chosen});
    EXPECT_TRUE(std::filesystem::exists(chosen));

    page = 2;
    chosen = (tempDir / "cmd1.gpf").string();
    Answers({app::kButtonYes});
    EXPECT_TRUE(SaveMeasurementForHea(1));
    EXPECT_EQ(saves.back(), "11 *.gpf|*.gpf gpf gpf");
    EXPECT_EQ(registered.back(), "gpf " + chosen);
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

TEST_F(HandOverTest, RefusedHandOvers) {
    struct Case {
        const char* what;
        std::int16_t kind, page;
        int answer;
        bool saved;
    };
    const Case cases[] = {
        {"analyzer measurement while another page shows", 0, 2, app::kButtonYes, false},
        {"graph measurement on the machine page", 1, 1, app::kButtonYes, false},
        {"No at the question", 0, 1, app::kButtonNo, false},
        {"a cancelled save dialog", 0, 1, app::kButtonYes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saves.clear();
        page = c.page;
        chosen.clear();  // the dialog gives no path
        app::SelectedFilePath = (tempDir / "earlier.hgf").string();
        Answers({c.answer});
        EXPECT_FALSE(SaveMeasurementForHea(c.kind));
        EXPECT_EQ(Shown(), std::vector<std::string>{"0462"});
        EXPECT_EQ(saves.size(), c.saved ? 1U : 0U);
        EXPECT_TRUE(registered.empty());
    }
    app::HeaAwaitMeasure = false;
    Answers({});
    EXPECT_FALSE(SaveMeasurementForHea(0));
    EXPECT_TRUE(Shown().empty());
}

// The judgement upkeep works on a record and a table alone.
class JudgementTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        record.SearchParamCount = 1;
        record.SearchParams.resize(1);
        SearchParam& p = record.SearchParams[0];
        p.Row.Abbrev = "PG1";
        p.PointCount = 5;
        p.Candidates = {"10", "20", "30", "40", "50"};
        p.SearchOrder = {3, 2, 1, 4, 5};
        record.PositionCount = 2;
        record.CommandCount = 3;
        table.Resize(2, 3, 5);
    }
    HeaData record;
    GsResultTable table;
};

TEST_F(JudgementTest, FlagsCopiedAlongCommandsAndOntoTheNextPosition) {
    for (int k = 0; k < 5; ++k)
        table.Cell(0, 2)[static_cast<std::size_t>(k)].RunJudgement = static_cast<std::int16_t>(k);
    // Mode 0 at the last command: the cell onto itself only.
    ASSERT_TRUE(PropagateJudgeFlags(0, 0, 2, record, table));
    EXPECT_EQ(table.Cell(0, 2)[4].RunJudgement, 4);
    EXPECT_EQ(table.Cell(0, 1)[4].RunJudgement, -1);
    // Mode 0 at command 0 reaches every later command.
    table.Cell(0, 0)[1].RunJudgement = 8;
    ASSERT_TRUE(PropagateJudgeFlags(0, 0, 0, record, table));
    EXPECT_EQ(table.Cell(0, 2)[1].RunJudgement, 8);
    EXPECT_EQ(table.Cell(1, 0)[1].RunJudgement, -1);
    // Mode 1: every command of the next position.
    ASSERT_TRUE(PropagateJudgeFlags(1, 0, 2, record, table));
    for (int c = 0; c < 3; ++c) EXPECT_EQ(table.Cell(1, c)[1].RunJudgement, 8) << c;
    EXPECT_EQ(table.Cell(0, 1)[3].RunJudgement, -1);
}

TEST_F(JudgementTest, NegativeJudgementsDoubledOnTheFailingSide) {
    // The place of each result's candidate in the visiting order: results 0..4 -> 2, 1, 0, 3, 4.
    for (const auto& [direction, doubled] : std::vector<std::pair<std::int16_t, std::vector<int>>>{
             {-1, {-2, -1, -1, -2, -2}}, {0, {-2, -2, -2, -1, -1}}}) {
        std::vector<GsResult> results(5);
        results[4].RunJudgement = 3;  // not negative: kept
        ASSERT_TRUE(MarkResultsAlongParam(results, record, direction, 0, 2, 0, 5));
        for (int i = 0; i < 5; ++i) {
            const int expected = i == 4 ? 3 : doubled[static_cast<std::size_t>(i)];
            EXPECT_EQ(results[static_cast<std::size_t>(i)].RunJudgement, expected) << direction << " " << i;
        }
    }
}

}  // namespace test_run_test
}  // namespace twr::advgs
