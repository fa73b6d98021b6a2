// The simulated amplifier's load-side encoder and its fully closed loop on the type-21
// description: the selection and its taking effect at the power cycle, the position loop closed
// on the load, the error detection a wrong polarity or gear runs into, the encoder's cable, and
// the diagnosis flags, items and status values that report all this.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

constexpr int kPE = 4;                      // the group of the fully closed loop's parameters
constexpr double kMotorPerLoadCount = 1.0;  // the description's encoders: 262144 pulses a turn each

class FullyClosedTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 21);
        link = std::make_unique<LinkSession>(*amp, nullptr);
        ASSERT_EQ(link->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(link->Open(141, CONNECT_USB), SV_OK);  // type 21, unit 1
        amp->Motion().SetClock(true, 0);
    }
    void TearDown() override {
        link.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    void Pass(double ms) { amp->Motion().AdvanceClock(ms); }
    bool Flag(LONG index) {
        LONG v = 7;
        EXPECT_EQ(link->GetFullClosedData(index, v), SV_OK) << index;
        return v == 1;
    }
    void Set(int number, const std::string& text) { ASSERT_EQ(amp->PokeValue(kPE, number, text), SV_OK) << number; }
    // The fully closed loop selected with the gear that matches the two encoders, after the
    // power cycle that makes it take effect.
    void SelectFullyClosed(const std::string& fbn = "1", const std::string& polarity = "0000") {
        Set(1, "0001");  // FCT1: fully closed, encoder kind 0
        Set(4, fbn);     // FBN / FBD
        Set(5, "1");
        Set(10, polarity);  // FCT3
        ASSERT_TRUE(amp->PowerCycle(0));
        Pass(1100);
    }
    MachineState State() { return amp->Motion().State(0); }
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> link;
};

TEST_F(FullyClosedTest, TheSelectionShowsAtOnceAndTakesEffectAtThePowerCycle) {
    amp->SetServoOn(true);
    Pass(20);
    EXPECT_FALSE(Flag(1));
    EXPECT_FALSE(Flag(2));
    EXPECT_TRUE(Flag(3));  // the encoder fitted is of the kind FCT1 digit 2 names (0)
    Set(1, "0001");
    Pass(20);
    EXPECT_TRUE(Flag(1));
    EXPECT_FALSE(Flag(2));
    EXPECT_FALSE(State().fullyClosedControl);
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(1100);
    EXPECT_TRUE(Flag(1));
    EXPECT_TRUE(Flag(2));
    // An encoder kind the amplifier does not expect: selected, but never in effect.
    Set(1, "0201");
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(1100);
    EXPECT_TRUE(Flag(1));
    EXPECT_FALSE(Flag(2));
    EXPECT_FALSE(Flag(3));
    LONG v = 0;
    EXPECT_EQ(link->GetFullClosedData(4, v), SV_BAD_ARGUMENT);
    EXPECT_EQ(link->GetFullClosedData(0, v), SV_BAD_ARGUMENT);
}

TEST_F(FullyClosedTest, TheMoveEndsWithTheLoadInPositionOnTheLoadSide) {
    SelectFullyClosed();
    amp->SetServoOn(true);
    MoveSettings move;
    move.distance = 400000;
    move.dwellMs = 600;
    amp->Motion().SetMove(move);
    amp->Motion().StartMove(true);
    double largestDeviation = 0;
    for (int i = 0; i < 50; ++i) {
        Pass(10);
        largestDeviation = std::max(largestDeviation, std::abs(State().motorLoadDeviation));
    }
    // Accelerating the load twists the coupling: the two sides part, and the load side is what
    // the loop follows.
    EXPECT_GT(largestDeviation, 1.0);
    EXPECT_TRUE(State().fullyClosedControl);
    // The forward move takes about 200 ms; at the end of the forward dwell the load stands on the
    // command within one load-side count.
    Pass(700 - 500);
    const MachineState s = State();
    EXPECT_EQ(amp->CurrentAlarm(0), "");
    EXPECT_NEAR(s.commandPosition, 400000, 1);
    EXPECT_LE(std::abs(s.fullyClosedDroop), kMotorPerLoadCount) << s.fullyClosedDroop;
    EXPECT_NEAR(s.loadSideFeedback * kMotorPerLoadCount, 400000, 2 * kMotorPerLoadCount);
    EXPECT_TRUE(s.inPosition);
}

TEST_F(FullyClosedTest, AWrongPolarityOrGearIsCaughtByTheDetection) {
    struct Case {
        const char* what;
        const char* fbn;
        const char* polarity;
        const char* detection;  // FCT2
    };
    // Detection mode 1 checks the speed deviation (BC1 400 r/min), 2 the position deviation
    // (BC2 100 kpulse).
    for (const Case c : {Case{"polarity reversed", "1", "0001", "0001"}, Case{"gear 2/1", "2", "0000", "0002"}}) {
        SCOPED_TRACE(c.what);
        amp->Reset();
        amp->Motion().SetClock(true, 0);
        Set(3, c.detection);
        SelectFullyClosed(c.fbn, c.polarity);
        amp->SetServoOn(true);
        amp->Motion().StartMove(true);
        double ms = 0;
        while (amp->CurrentAlarm(0).empty() && ms < 1000) {
            Pass(5);
            ms += 5;
        }
        EXPECT_EQ(amp->CurrentAlarm(0), "42");
        // The motor runs away from the start of the move; the check holds it within 300 ms.
        EXPECT_LT(ms, 300);
        Pass(20);
        EXPECT_FALSE(State().servoOn);
        EXPECT_FALSE(Flag(2));
    }
}

TEST_F(FullyClosedTest, TheEncoderCableUnpluggedRaisesTheEncoderAlarmWhileSelected) {
    amp->Motion().SetLoadEncoderConnected(-1, false);
    amp->SetServoOn(true);
    Pass(20);
    EXPECT_FALSE(Flag(3));
    EXPECT_EQ(amp->CurrentAlarm(0), "");  // semi-closed: the load-side encoder is not needed
    std::string text;
    EXPECT_EQ(link->GetDiagnosisData(26, text), SV_LOAD_ENCODER_UNPLUGGED);
    amp->Motion().SetLoadEncoderConnected(-1, true);
    SelectFullyClosed();
    amp->SetServoOn(true);
    Pass(20);
    EXPECT_TRUE(Flag(2));
    amp->Motion().SetLoadEncoderConnected(-1, false);
    Pass(20);
    EXPECT_FALSE(Flag(3));
    EXPECT_FALSE(Flag(2));
    EXPECT_EQ(amp->CurrentAlarm(0), "70");
    // A reset of the amplifier plugs it again.
    amp->Reset();
    EXPECT_TRUE(Flag(3));
}

TEST_F(FullyClosedTest, TheLoadSideValuesFollowTheLoadAndTheCountClears) {
    SelectFullyClosed();
    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    Pass(400);
    // The status items of the description: load-side cumulative feedback pulses (code 13), the
    // fully closed loop's droop (14) and the deviation between the sides (15).
    LONG size = 0;
    ASSERT_EQ(link->GetMonitorDataSize(size), SV_OK);
    ASSERT_EQ(size, 22);
    auto status = [&](LONG index) {
        EXPECT_EQ(link->ReadStatus(0, size), SV_OK);
        std::string t;
        EXPECT_EQ(link->StatusData(index, t), SV_OK);
        return std::atof(t.c_str());
    };
    const double count = status(19);
    EXPECT_GT(count, 1000);
    std::string item;
    ASSERT_EQ(link->GetDiagnosisData(25, item), SV_OK);
    EXPECT_EQ(item, "262144");
    ASSERT_EQ(link->GetDiagnosisData(26, item), SV_OK);
    const double inTurn = std::atof(item.c_str());
    ASSERT_EQ(link->GetDiagnosisData(27, item), SV_OK);
    const double turns = std::atof(item.c_str());
    EXPECT_NEAR(turns * 262144 + inTurn, State().loadSideFeedback, 1);
    ASSERT_EQ(link->ClearStatusData(19), SV_OK);
    amp->Motion().StartMove(false);
    EXPECT_NEAR(status(19), 0, 1);
    amp->Motion().StartMove(true);
    Pass(100);
    EXPECT_GT(std::abs(status(19)), 10);
}

// A station opened as unit 2 works with the re variant's words (group PF, the option word in
// group 10): the fc words no longer act, and the re selection, polarity and detection drive the
// same laws.
TEST_F(FullyClosedTest, OnUnit2TheReWordsGovernTheLoop) {
    constexpr int kPF = 5;
    ASSERT_EQ(link->Close(), SV_OK);
    ASSERT_EQ(link->Open(142, CONNECT_USB), SV_OK);  // type 21, unit 2
    auto setRe = [&](int number, const std::string& text) {
        ASSERT_EQ(amp->PokeValue(kPF, number, text), SV_OK) << number;
    };
    Set(1, "0001");  // FCT1 selects the loop, which unit 2 does not read
    Pass(20);
    EXPECT_FALSE(Flag(1));
    setRe(12, "0001");  // LSEL: fully closed, encoder kind 0
    Pass(20);
    EXPECT_TRUE(Flag(1));
    EXPECT_FALSE(Flag(2));  // a power-on word
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(1100);
    amp->SetServoOn(true);
    Pass(20);
    EXPECT_TRUE(Flag(2));
    EXPECT_TRUE(State().fullyClosedControl);
    // An encoder kind the amplifier does not expect.
    setRe(12, "0301");
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(1100);
    EXPECT_TRUE(Flag(1));
    EXPECT_FALSE(Flag(3));
    // Polarity reversed with the speed check (LDET bit 0): the runaway raises the alarm.
    setRe(12, "0001");
    setRe(17, "0001");
    setRe(19, "0001");
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(1100);
    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    double ms = 0;
    while (amp->CurrentAlarm(0).empty() && ms < 1000) {
        Pass(5);
        ms += 5;
    }
    EXPECT_EQ(amp->CurrentAlarm(0), "42");
    EXPECT_LT(ms, 300);
}

// The extra settings' raw commands ("DA" entries): the read command answers PF20 and PF22, the
// group and value commands write one of them through the store, refusing a wrong frame, a value
// command before any group, a number the group lacks and a value beyond the range.
TEST_F(FullyClosedTest, TheExtraSettingsCommandsReadAndWriteTheParameterStore) {
    constexpr int kPF = 5;
    std::string answer;
    ASSERT_EQ(link->CommandData("3C", "00", 0, "", 8, answer), SV_OK);
    EXPECT_EQ(answer, "00000000");
    auto read = [&](int number) {
        std::string text;
        LONG type = 0;
        EXPECT_EQ(link->Read2(1, kPF, number, 1), SV_OK);
        EXPECT_EQ(link->GetData2(1, kPF, number, type, text), SV_OK);
        return text;
    };
    // Before a group is chosen, and frames of another form: refused, nothing written.
    struct Refusal {
        const char* command;
        const char* dataNo;
        LONG in;
        const char* data;
        LONG code;
    };
    for (const Refusal& r :
         {Refusal{"BD", "14", 8, "E0001122", SV_COMMAND_GUARD}, Refusal{"BC", "00", 4, "0G05", SV_COMMAND_FRAME},
          Refusal{"BC", "00", 4, "1005", SV_COMMAND_FRAME}}) {
        SCOPED_TRACE(r.data);
        EXPECT_EQ(link->CommandData(r.command, r.dataNo, r.in, r.data, 0, answer), r.code);
    }
    ASSERT_EQ(link->CommandData("BC", "00", 4, "0005", 0, answer), SV_OK);
    for (const Refusal& r :
         {Refusal{"BD", "14", 8, "D0001122", SV_COMMAND_FRAME}, Refusal{"BD", "1A", 8, "E0001122", SV_PARAM_NO_NUMBER},
          Refusal{"BD", "14", 8, "E0001200", SV_PARAM_RANGE}}) {
        SCOPED_TRACE(r.data);
        EXPECT_EQ(link->CommandData(r.command, r.dataNo, r.in, r.data, 0, answer), r.code);
    }
    EXPECT_EQ(read(20), "0000");
    ASSERT_EQ(link->CommandData("BD", "14", 8, "E0001122", 0, answer), SV_OK);  // PF20
    ASSERT_EQ(link->CommandData("BD", "16", 8, "E0000A05", 0, answer), SV_OK);  // PF22
    EXPECT_EQ(read(20), "1122");
    ASSERT_EQ(link->CommandData("3C", "00", 0, "", 8, answer), SV_OK);
    EXPECT_EQ(answer, "11220A05");
    // "000A" selects group 10, the unlisted linear-encoder group.
    ASSERT_EQ(link->CommandData("BC", "00", 4, "000A", 0, answer), SV_OK);
    ASSERT_EQ(link->CommandData("BD", "1", 8, "E0000100", 0, answer), SV_OK);
    std::string text;
    LONG type = 0;
    ASSERT_EQ(link->Read2(1, 10, 1, 1), SV_OK);
    ASSERT_EQ(link->GetData2(1, 10, 1, type, text), SV_OK);
    EXPECT_EQ(text, "0100");
    // On a closed link nothing answers.
    ASSERT_EQ(link->Close(), SV_OK);
    EXPECT_EQ(link->CommandData("3C", "00", 0, "", 8, answer), SV_NOT_OPEN);
}

TEST_F(FullyClosedTest, AModelWithoutTheEncoderDoesNotSupportTheFlags) {
    auto other = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 22);
    LinkSession l(*other, nullptr);
    ASSERT_EQ(l.SetSimpleUsb(0, 1000), SV_OK);
    ASSERT_EQ(l.Open(15, CONNECT_USB), SV_OK);
    LONG v = 0;
    EXPECT_EQ(l.GetFullClosedData(1, v), SV_NOT_SUPPORTED);
    std::string t;
    EXPECT_EQ(l.GetDiagnosisData(25, t), SV_DIAG_NO_ITEM);
}

}  // namespace
