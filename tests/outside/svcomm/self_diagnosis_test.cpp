// The simulated amplifier's self-diagnosis of its inputs and outputs in test mode 7, its status
// words of the diagnosis windows, its own pins, and its table of diagnosis items.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/diagnosis_items.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class SelfDiagnosisTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
        link = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(link->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(link->Open(14, CONNECT_USB), SV_OK);
        amp->Motion().SetClock(true, 0);
    }
    void TearDown() override {
        link.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    LONG State() {
        LONG state = -1;
        EXPECT_EQ(link->GetAmpDiagState(state), SV_OK);
        return state;
    }
    LONG Result(LONG kind) {
        LONG word = -1;
        EXPECT_EQ(link->GetAmpDiagResult(kind, word), SV_OK);
        return word;
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(link->GetCurrentMode(mode), SV_OK);
        return mode;
    }
    std::string Word(const std::string& dataNo) {
        std::string reply;
        EXPECT_EQ(link->CommandData("21", dataNo, 0, "", 4, reply), SV_OK) << dataNo;
        return reply;
    }
    void Pass(double ms) { amp->Motion().AdvanceClock(ms); }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> link;
};

TEST_F(SelfDiagnosisTest, RunsInModeSevenAndReportsThePinsMarkedFailed) {
    EXPECT_EQ(link->AmpDiagStart(), SV_DIAG_NOT_IN_MODE);
    ASSERT_EQ(link->SelectRunMode(2), SV_OK);
    EXPECT_EQ(link->AmpDiagStart(), SV_DIAG_NOT_IN_MODE);
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    ASSERT_EQ(link->SelectRunMode(7), SV_OK);
    EXPECT_EQ(State(), 0);
    // Inputs 0 and 1 and an input bit no pin has (9); output 3.
    for (int bit : {0, 1, 9}) amp->Motion().MarkDiagnosisPin(1, bit, true);
    amp->Motion().MarkDiagnosisPin(2, 3, true);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    EXPECT_EQ(State(), 1);
    Pass(kSelfDiagnosisMs - 10);
    EXPECT_EQ(State(), 1);
    Pass(20);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Result(1), 0x3);  // bit 9 is no pin of the amplifier
    EXPECT_EQ(Result(2), 0x8);
    LONG word = 0;
    EXPECT_EQ(link->GetAmpDiagResult(3, word), SV_BAD_ARGUMENT);

    // A second run after the marks are taken back finds every pin good.
    amp->Motion().MarkDiagnosisPin(1, 0, false);
    amp->Motion().MarkDiagnosisPin(1, 1, false);
    amp->Motion().MarkDiagnosisPin(2, 3, false);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    Pass(kSelfDiagnosisMs + 10);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(Result(1), 0);
    EXPECT_EQ(Result(2), 0);
}

// The marks as a person writes them into the watched registry value.
TEST_F(SelfDiagnosisTest, MarksByHand) {
    ASSERT_TRUE(amp->ApplyDiagnosisText("in0 in4 out3 extra cable"));
    ASSERT_EQ(link->SelectRunMode(7), SV_OK);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    EXPECT_TRUE(amp->ApplyDiagnosisText("stop"));
    EXPECT_EQ(State(), 2);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    Pass(kSelfDiagnosisMs + 10);
    EXPECT_EQ(Result(1), 0x11);
    EXPECT_EQ(Result(2), 0x8);
    EXPECT_EQ(Word("03"), "0001");
    EXPECT_EQ(Word("06"), "0001");
    for (const char* bad : {"in", "in32", "outx", "left2", "in0 inx"})
        EXPECT_FALSE(amp->ApplyDiagnosisText(bad)) << bad;
    EXPECT_EQ(Word("06"), "0001");  // a refused text changes nothing
    EXPECT_TRUE(amp->ApplyDiagnosisText("none"));
    EXPECT_EQ(Word("03"), "0000");
    EXPECT_EQ(Word("06"), "0000");
}

TEST_F(SelfDiagnosisTest, ARunStopsAtTheServoOnInputOrTheControlsStop) {
    ASSERT_EQ(link->SelectRunMode(7), SV_OK);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    Pass(100);
    amp->SetServoOn(true);
    EXPECT_EQ(State(), 2);
    Pass(kSelfDiagnosisMs);
    EXPECT_EQ(State(), 2);  // a stopped run stays stopped
    amp->SetServoOn(false);

    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    amp->Motion().StopSelfDiagnosis();
    EXPECT_EQ(State(), 2);
}

TEST_F(SelfDiagnosisTest, ModeSevenEndsItsHoldTimeAfterTheLastResultReadNotDuringARun) {
    const double hold = amp->Model().testRun.diagnosisHoldMs;
    ASSERT_GT(hold, kSelfDiagnosisMs);
    ASSERT_EQ(link->SelectRunMode(7), SV_OK);
    Pass(hold - 100);
    ASSERT_EQ(link->AmpDiagStart(), SV_OK);
    Pass(kSelfDiagnosisMs + 100);  // past the hold time of the entry, but the run went on
    EXPECT_EQ(Mode(), 7);
    EXPECT_EQ(State(), 0);
    Result(1);
    Pass(hold - 100);
    EXPECT_EQ(Mode(), 7);
    Result(2);
    Pass(hold - 100);
    EXPECT_EQ(Mode(), 7);
    Pass(200);
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(link->AmpDiagStart(), SV_DIAG_NOT_IN_MODE);
}

TEST_F(SelfDiagnosisTest, StatusWordsFollowTheInputsOutputsAndTheExtraItem) {
    // Inputs at places 0-11 of the detail table (bits 0-5) and at 12 and up (LSP bit 8, LSN bit 9);
    // bit 14 is no place's.
    amp->SetStationInputBits(0, (1 << 2) | (1 << 8) | (1 << 14));
    EXPECT_EQ(Word("04"), "0004");
    EXPECT_EQ(Word("03"), "0100");
    amp->Motion().MarkExtraItemBad(true);
    EXPECT_EQ(Word("03"), "0101");  // PC22 "0000": the extra item's bit 0
    ASSERT_EQ(amp->PokeValue(2, 22, "1000"), SV_OK);
    EXPECT_EQ(Word("03"), "0102");
    // The servo-on input is the first input.
    amp->SetServoOn(true);
    EXPECT_EQ(Word("04"), "0005");
    // Outputs: the ready output (DO1) comes on with the servo; zero speed (DO3) at rest.
    Pass(1000);
    const std::string outputs = Word("05");
    EXPECT_EQ(std::stoi(outputs, nullptr, 16) & 0x5, 0x5) << outputs;
    EXPECT_EQ(std::stoi(outputs, nullptr, 16) & 0x8, 0) << outputs;  // no alarm
    amp->RaiseAlarm("16");
    EXPECT_EQ(std::stoi(Word("05"), nullptr, 16) & 0x8, 0x8);
    // The start-screen word.
    EXPECT_EQ(Word("06"), "0000");
    amp->Motion().FitDiagnosisCable(true);
    EXPECT_EQ(Word("06"), "0001");
    std::string reply;
    EXPECT_EQ(link->CommandData("21", "04", 0, "", 8, reply), SV_COMMAND_FRAME);
}

TEST_F(SelfDiagnosisTest, TheAmplifiersOwnPinsInSignalOrder) {
    LONG size = 0;
    ASSERT_EQ(link->GetDioSize(1, size), SV_OK);
    EXPECT_EQ(size, static_cast<LONG>(amp->Model().pins.inputs.size()));
    ASSERT_EQ(link->GetDioSize(2, size), SV_OK);
    EXPECT_EQ(size, static_cast<LONG>(amp->Model().pins.outputs.size()));
    std::string name;
    ASSERT_EQ(link->GetDioInfo(1, 0, name), SV_OK);
    EXPECT_EQ(name, "CN1-15");
    EXPECT_EQ(link->GetDioInfo(2, size, name), SV_BAD_ARGUMENT);
    EXPECT_EQ(link->GetDioSize(3, size), SV_BAD_ARGUMENT);
}

TEST_F(SelfDiagnosisTest, DiagnosisItemsAnswerFromTheirTable) {
    std::string text;
    ASSERT_EQ(link->GetDiagnosisData(21, text), SV_OK);
    EXPECT_EQ(text, std::to_string(amp->Model().motor.pulsesPerRev));
    ASSERT_EQ(link->GetDiagnosisData(22, text), SV_OK);
    EXPECT_EQ(text, amp->Model().FindDiagnosis(22)->value);
    for (LONG item : {13, 99, -1}) EXPECT_EQ(link->GetDiagnosisData(item, text), SV_DIAG_NO_ITEM) << item;
    ASSERT_EQ(link->GetDiagnosisData(8, text), SV_OK);
    EXPECT_EQ(text, "0");  // a fresh amplifier's home

    LinkSession offline(*amp, nullptr);
    ASSERT_EQ(offline.Open(14, CONNECT_OFFLINE), SV_OK);
    text = "x";
    ASSERT_EQ(offline.GetDiagnosisData(21, text), SV_OK);
    EXPECT_EQ(text, "");
    ASSERT_EQ(offline.GetDiagnosisData(22, text), SV_OK);
    EXPECT_EQ(text, amp->Model().FindDiagnosis(22)->value);
    EXPECT_EQ(offline.GetDiagnosisData(2, text), SV_DIAG_NO_ITEM);
}

// The absolute encoder and the power-on count: the motor turned 2.5 revolutions from home by the
// move profile gives half a revolution and 2 revolutions, through a power cycle and in an
// amplifier made again from its state file; the gear turns it into command pulses.
TEST_F(SelfDiagnosisTest, TheAbsolutePositionAndThePowerOnsLastInTheStateFile) {
    const auto file = tempDir / "state.json";
    ASSERT_EQ(amp->SetStateFile(file), SV_OK);
    auto item = [&](LinkSession& l, LONG index) {
        std::string text;
        EXPECT_EQ(l.GetDiagnosisData(index, text), SV_OK) << index;
        return text.empty() ? -1LL : std::stoll(text);
    };
    const long long perTurn = amp->Model().motor.pulsesPerRev;
    const long long powerOns = item(*link, 3);
    EXPECT_EQ(powerOns, 1);
    MoveSettings move;
    move.distance = 2.5 * static_cast<double>(perTurn);  // CMX / CDV 1 / 1
    move.dwellMs = 10000;
    amp->Motion().SetMove(move);
    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    Pass(2000);
    amp->Motion().StartMove(false);
    Pass(200);
    EXPECT_NEAR(static_cast<double>(item(*link, 6)), static_cast<double>(perTurn) / 2, 50);
    EXPECT_EQ(item(*link, 7), 2);
    EXPECT_EQ(item(*link, 8), 0);
    EXPECT_EQ(item(*link, 9), 0);
    const long long inTurn = item(*link, 6);

    // CMX / CDV 2 / 1: the command position is half the encoder's count.
    ASSERT_EQ(amp->PokeValue(0, 6, "2"), SV_OK);
    EXPECT_NEAR(static_cast<double>(item(*link, 23)), static_cast<double>(2 * perTurn + inTurn) / 2, 1);
    EXPECT_EQ(item(*link, 24), 0);
    ASSERT_EQ(amp->PokeValue(0, 6, "1"), SV_OK);

    amp->SetServoOn(false);
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(kPowerCycleMs + 100);
    EXPECT_EQ(item(*link, 3), powerOns + 1);
    EXPECT_EQ(item(*link, 7), 2);
    EXPECT_NEAR(static_cast<double>(item(*link, 6)), static_cast<double>(inTurn), 2);

    // A new amplifier made from the state file, as a new process makes it.
    link.reset();
    amp.reset();
    amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
    ASSERT_EQ(amp->SetStateFile(file), SV_OK);
    link = std::make_unique<LinkSession>(*amp, nullptr);
    ASSERT_EQ(link->SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(link->Open(14, CONNECT_USB), SV_OK);
    EXPECT_EQ(item(*link, 7), 2);
    EXPECT_NEAR(static_cast<double>(item(*link, 6)), static_cast<double>(inTurn), 2);
    EXPECT_EQ(item(*link, 3), powerOns + 2);
    EXPECT_EQ(item(*link, 2), 0);  // far less than an hour
    // Types without the gear items.
    std::string text;
    LinkSession other(*amp, nullptr);
    ASSERT_EQ(other.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(other.Open(13, CONNECT_USB), SV_OK);
    EXPECT_EQ(other.GetDiagnosisData(23, text), SV_DIAG_NO_ITEM);
}

// The power-on time is counted up under the file's lock: two amplifiers on one file (two
// processes) add to each other's time and count.
TEST_F(SelfDiagnosisTest, PowerOnTimeFromTwoAmplifiersOnOneFileAddsUp) {
    const auto file = tempDir / "state.json";
    ASSERT_EQ(amp->SetStateFile(file), SV_OK);
    SimulatedAmplifier second(LoadModelFolder(dataDir / "models"), 21);
    ASSERT_EQ(second.SetStateFile(file), SV_OK);
    second.Motion().SetClock(true, 0);
    Pass(1500);
    second.Motion().AdvanceClock(2500);
    EXPECT_EQ(amp->PowerOnHours(0), 0);
    EXPECT_EQ(second.PowerOnHours(0), 0);
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in);
    // Both amplifiers' time, and the little real time each ran before its clock was stepped (a
    // lost write would leave 1500 or 2500).
    const double powerOnMs = doc["lifeData"]["0"]["powerOnMs"].get<double>();
    EXPECT_GE(powerOnMs, 4000 - 1e-6);
    EXPECT_LT(powerOnMs, 4500);
    EXPECT_EQ(doc["lifeData"]["0"]["powerOns"].get<int>(), 2);  // each making from the file
}

}  // namespace
