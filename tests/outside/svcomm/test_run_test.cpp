// The simulated amplifier's test operation: each station's mode and its switches, the keep-alive of
// the modes that end without calls, the servo request and ready output of the test input word,
// the raw commands of the test windows and the move profile standing still in a test mode.
#include <gtest/gtest.h>

#include <algorithm>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class TestRunTest : public twr::test::TwrFixture {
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
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(link->GetCurrentMode(mode), SV_OK);
        return mode;
    }
    // Lets amplifier time pass, a call reaching the station every `callEveryMs` (0: none).
    void Pass(double ms, double callEveryMs = 0) {
        for (double t = 0; t<ms; t += callEveryMs> 0 ? callEveryMs : ms) {
            amp->Motion().AdvanceClock(callEveryMs > 0 ? callEveryMs : ms);
            if (callEveryMs > 0) link->KeepTestAlive();
        }
    }
    std::string Raw(const std::string& command, const std::string& dataNo, LONG in, const std::string& send, LONG out,
                    LONG expected = SV_OK) {
        std::string reply;
        EXPECT_EQ(link->CommandData(command, dataNo, in, send, out, reply), expected) << command << dataNo;
        return reply;
    }
    LONG Bit(int field) const { return LONG{1} << amp->Model().testSignalBits[static_cast<std::size_t>(field - 1)]; }

    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> link;
};

TEST_F(TestRunTest, ModeSwitchesGoThroughNormalOperation) {
    struct Step {
        LONG mode, result, after;
    };
    const Step steps[] = {{1, SV_OK, 1}, {1, SV_OK, 1},          {2, SV_TEST_MODE_BUSY, 1},
                          {0, SV_OK, 0}, {6, SV_OK, 6},          {3, SV_TEST_MODE_BUSY, 6},
                          {0, SV_OK, 0}, {8, SV_BAD_ARGUMENT, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.mode);
        EXPECT_EQ(link->SelectRunMode(s.mode), s.result);
        EXPECT_EQ(Mode(), s.after);
    }
    // A test input word outside a mode has no effect; motor-less operation needs the servo off.
    EXPECT_EQ(link->SetDI(Bit(1)), SV_OK);
    LONG on = 1;
    ASSERT_EQ(link->GetServoOn(on), SV_OK);
    EXPECT_EQ(on, 0);
    amp->SetServoOn(true);
    EXPECT_EQ(link->SelectRunMode(3), SV_TEST_SERVO_ON);
    EXPECT_EQ(Mode(), 0);
}

TEST_F(TestRunTest, TimedModesEndWithoutCallsOthersStay) {
    // Mode 1 with the servo requested by the test input word: kept by calls, ended without them.
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
    Pass(3000, 100);
    EXPECT_EQ(Mode(), 1);
    EXPECT_TRUE(amp->Motion().State().servoOn);
    Pass(2100);
    EXPECT_EQ(Mode(), 0);
    LONG input = -1;
    ASSERT_EQ(link->GetDIO(1, input), SV_OK);
    EXPECT_EQ(input, 0);
    Pass(200);
    EXPECT_FALSE(amp->Motion().State().servoOn);
    EXPECT_NEAR(amp->Motion().State().motorSpeed, 0, 1);
    // Modes 3 and 6 outlive any pause; mode 3 ends at the power cycle.
    for (LONG mode : {6, 3}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(link->SelectRunMode(0), SV_OK);
        ASSERT_EQ(link->SelectRunMode(mode), SV_OK);
        Pass(5000);
        EXPECT_EQ(Mode(), mode);
    }
    ASSERT_TRUE(amp->PowerCycle(0));
    Pass(kPowerCycleMs + 10);
    EXPECT_EQ(Mode(), 0);
    // Mode 7 ends its hold time after its entry.
    ASSERT_EQ(link->SelectRunMode(7), SV_OK);
    Pass(amp->Model().testRun.diagnosisHoldMs - 100, 50);
    EXPECT_EQ(Mode(), 7);
    Pass(200, 50);
    EXPECT_EQ(Mode(), 0);
}

TEST_F(TestRunTest, TheMoveProfileStandsStillInATestMode) {
    amp->SetServoOn(true);
    MotionSim& motion = amp->Motion();
    motion.SetMove({4e6, 1000, 100, 500});
    motion.StartMove(true);
    Pass(300);
    const double before = motion.State().commandPosition;
    EXPECT_GT(before, 0);
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    Pass(600, 50);
    EXPECT_NEAR(motion.State().commandPosition, before, 1);
    // Motor-less operation keeps the profile as the controller's command.
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    amp->SetServoOn(false);
    ASSERT_EQ(link->SelectRunMode(3), SV_OK);
    amp->SetServoOn(true);
    Pass(300);
    EXPECT_GT(motion.State().commandPosition, before + 1000);
}

TEST_F(TestRunTest, ServoRequestReadyOutputAndStatusReads) {
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    EXPECT_EQ(Raw("0C", "00", 0, "", 4), "0000");  // ready to take a servo-on request
    EXPECT_EQ(Raw("0C", "01", 0, "", 4), "0001");
    ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
    LONG on = 0, output = -1;
    ASSERT_EQ(link->GetServoOn(on), SV_OK);
    EXPECT_EQ(on, 1);
    Pass(100, 50);
    ASSERT_EQ(link->GetDIO(2, output), SV_OK);
    EXPECT_EQ(output, 0);  // the ready delay (200 ms) has not passed
    EXPECT_EQ(Raw("0C", "01", 0, "", 4), "0001");
    Pass(150, 50);
    ASSERT_EQ(link->GetDIO(2, output), SV_OK);
    EXPECT_EQ(output, Bit(7));
    EXPECT_EQ(Raw("0C", "01", 0, "", 4), "0002");
    EXPECT_EQ(Raw("0C", "00", 0, "", 4), "0000");
    amp->Motion().HoldReadyStatus(true);
    EXPECT_EQ(Raw("0C", "01", 0, "", 4), "0001");
    amp->Motion().HoldReadyStatus(false);
    // The input word reports the test word with the external inputs.
    amp->SetInputBits(Bit(2) | Bit(3));
    LONG input = 0;
    ASSERT_EQ(link->GetDIO(1, input), SV_OK);
    EXPECT_EQ(input, Bit(1) | Bit(2) | Bit(3));
    // The option word, written and read as eight hexadecimal digits.
    EXPECT_EQ(Raw("0C", "10", 0, "", 8), "00000000");
    Raw("8C", "10", 8, "00000A0F", 0);
    EXPECT_EQ(Raw("0C", "10", 0, "", 8), "00000A0F");
    Raw("8C", "10", 8, "XYZ00000", 0, SV_COMMAND_FRAME);
    // The board's roles answer only on the board's own link.
    Raw("0C", "20", 0, "", 4, SV_COMMAND_UNKNOWN);
    // An alarm: not ready.
    amp->RaiseAlarm("16");
    EXPECT_EQ(Raw("0C", "00", 0, "", 4), "0003");
}

TEST_F(TestRunTest, ReadinessFlagLimitsAndPointTable) {
    LONG mode = -1, flag = 0;
    ASSERT_EQ(link->GetCurrentMode2(mode, flag), SV_OK);
    EXPECT_EQ(flag, 1);
    amp->SetStationStrokeEnd(0, true);
    ASSERT_EQ(link->GetCurrentMode2(mode, flag), SV_OK);
    EXPECT_EQ(flag, 0);
    amp->SetStationStrokeEnd(0, false);
    amp->SetServoOn(true);
    ASSERT_EQ(link->GetCurrentMode2(mode, flag), SV_OK);
    EXPECT_EQ(flag, 0);
    LONG value = 0;
    ASSERT_EQ(link->GetMaxSpeed(value), SV_OK);
    EXPECT_EQ(value, amp->Model().testRun.maxSpeed);
    ASSERT_EQ(link->GetSONON(value), SV_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(link->GetBlockSize(4096, value), SV_OK);
    EXPECT_EQ(value, amp->Model().pointCount);
    amp->Motion().SetPointCount(0);
    ASSERT_EQ(link->GetBlockSize(4096, value), SV_OK);
    EXPECT_EQ(value, 0);
    ASSERT_EQ(link->SetPermission(3, false), SV_OK);
    EXPECT_FALSE(amp->Motion().TestPermission(0));
    EXPECT_EQ(link->SetPermission(2, true), SV_BAD_ARGUMENT);
}

TEST_F(TestRunTest, ServoOnTextsSwitchTheExternalInput) {
    amp->AddStation(2);
    EXPECT_TRUE(amp->ApplyServoOnText("on"));
    EXPECT_TRUE(amp->StationServoOn(0));
    EXPECT_TRUE(amp->StationServoOn(2));
    EXPECT_TRUE(amp->ApplyServoOnText("2:off"));
    EXPECT_TRUE(amp->StationServoOn(0));
    EXPECT_FALSE(amp->StationServoOn(2));
    for (const char* bad : {"yes", "5:on", "x:off"}) EXPECT_FALSE(amp->ApplyServoOnText(bad)) << bad;
}

// JOG: the command ramps along the time constant (ms from standstill to the rated speed) to the
// set speed in the direction of the test input word, and down again without a direction.
TEST_F(TestRunTest, JogRampsAlongTheTimeConstant) {
    EXPECT_EQ(link->SetSpeed(1500), SV_TEST_MODE_OFF);
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    EXPECT_EQ(link->SetSpeed(amp->Model().testRun.maxSpeed + 1), SV_TEST_LIMIT);
    EXPECT_EQ(link->SetTC(amp->Model().testRun.maxTimeConstant + 1), SV_TEST_LIMIT);
    ASSERT_EQ(link->SetSpeed(1500), SV_OK);
    ASSERT_EQ(link->SetTC(1000), SV_OK);  // rated 3000 r/min in 1 s: 1500 r/min in 0.5 s
    ASSERT_EQ(link->SetDI(Bit(1) | Bit(4)), SV_OK);
    MotionSim& motion = amp->Motion();
    // The motor follows the ramp a little behind (the loops' lag), at the ramp's slope:
    // 3000 r/min per second, 750 r/min in a quarter second.
    Pass(150, 50);
    const double rising = motion.State().motorSpeed;
    Pass(250, 50);
    EXPECT_NEAR(motion.State().motorSpeed - rising, 750, 60);
    EXPECT_EQ(Raw("0C", "00", 0, "", 4), "0001");
    Pass(600, 50);
    EXPECT_NEAR(motion.State().motorSpeed, 1500, 30);
    ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
    Pass(150, 50);
    const double falling = motion.State().motorSpeed;
    Pass(250, 50);
    EXPECT_NEAR(falling - motion.State().motorSpeed, 750, 60);
    Pass(1000, 50);
    EXPECT_NEAR(motion.State().motorSpeed, 0, 5);
    EXPECT_EQ(Raw("0C", "00", 0, "", 4), "0000");
    // Field 5 turns the other way.
    ASSERT_EQ(link->SetDI(Bit(1) | Bit(5)), SV_OK);
    Pass(1000, 50);
    EXPECT_NEAR(motion.State().motorSpeed, -1500, 30);
}

// The keep-alive ending mode 1 brings the JOG command to a stop while the servo stays on.
TEST_F(TestRunTest, AnEndedJogComesToAStop) {
    amp->SetServoOn(true);
    ASSERT_EQ(link->SelectRunMode(1), SV_OK);
    ASSERT_EQ(link->SetSpeed(1000), SV_OK);
    ASSERT_EQ(link->SetTC(500), SV_OK);
    ASSERT_EQ(link->SetDI(Bit(1) | Bit(4)), SV_OK);
    Pass(1000, 50);
    EXPECT_NEAR(amp->Motion().State().motorSpeed, 1000, 30);
    Pass(2500);  // no calls: the mode ends after 2 s
    EXPECT_EQ(Mode(), 0);
    EXPECT_NEAR(amp->Motion().State().motorSpeed, 0, 5);
}

// Motor-less operation: the profile drives the command and the status follows it exactly.
TEST_F(TestRunTest, MotorLessFollowsTheCommand) {
    MotionSim& motion = amp->Motion();
    motion.SetMove({4e6, 1000, 100, 500});
    motion.StartMove(true);
    ASSERT_EQ(link->SelectRunMode(3), SV_OK);
    amp->SetServoOn(true);
    Pass(400);
    const MachineState s = motion.State();
    EXPECT_NEAR(s.motorSpeed, 1000, 1);
    EXPECT_EQ(s.droop, 0);
    EXPECT_EQ(s.feedbackPosition, s.commandPosition);
    EXPECT_GT(s.feedbackPosition, 0);
    // The command pulses that drive the follower arrive at the rate of its speed.
    EXPECT_GT(s.commandPulseFrequency, 1.0);
    EXPECT_EQ(link->SelectRunMode(0), SV_OK);
    EXPECT_EQ(link->SelectRunMode(3), SV_TEST_SERVO_ON);
}

}  // namespace

// Positioning (test mode 2): the travel, the settings word and the guarded start drive the motor by
// the travel along the test speed and time constant; the status follows the move.
class PositioningTest : public TestRunTest {
protected:
    // Mode 2 with the servo requested and the ready output on, speed and time constant set.
    void Ready(LONG speed = 1000, LONG tc = 100) {
        ASSERT_EQ(link->SelectRunMode(2), SV_OK);
        ASSERT_EQ(link->SetSpeed(speed), SV_OK);
        ASSERT_EQ(link->SetTC(tc), SV_OK);
        ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
        Pass(400, 50);
    }
    void Start(LONG travel, const std::string& settings, LONG expected = SV_OK) {
        char text[16];
        std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(travel));
        Raw("A0", "10", 8, text, 0);
        Raw("A0", "11", 4, settings, 0);
        Raw("A0", "12", 4, amp->Model().guardWord, 0, expected);
    }
    std::string Status() { return Raw("0C", "00", 0, "", 4); }
    double Feedback() { return amp->Motion().State().feedbackPosition; }
};

TEST_F(PositioningTest, AMoveTurnsTheMotorByTheTravel) {
    struct Case {
        const char* settings;
        const char* cmx;
        double moved;  // encoder pulses
    };
    // Character 2 "1": command pulses through the gear; "0": encoder pulses. Character 4: reverse.
    for (const Case& c : {Case{"0000", "1", 4000}, Case{"0100", "2", 8000}, Case{"0000", "2", 4000},
                          Case{"0001", "1", -4000}, Case{"0101", "2", -8000}}) {
        SCOPED_TRACE(c.settings + std::string(" CMX ") + c.cmx);
        ASSERT_EQ(amp->PokeValue(0, 6, c.cmx), SV_OK);  // PA06
        Ready();
        const double before = Feedback();
        Start(4000, c.settings);
        Pass(5, 5);
        EXPECT_EQ(Status(), "0001");
        Pass(1500, 50);
        EXPECT_EQ(Status(), "0000");
        EXPECT_NEAR(Feedback() - before, c.moved, 2);
        ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    }
}

// A program move (block "04"): the direction word, the remaining travel in the monitor item that
// special setting "4" names and in entry 0's four digits, the move-complete output at bit 5 of
// output word 2 (on once the move ended in position, off from the next start), and the
// synchronisation status word following the control's inputs.
TEST_F(PositioningTest, AProgramMoveReportsItsTravelAndItsEnd) {
    const auto item = std::find_if(amp->Model().monitorItems.begin(), amp->Model().monitorItems.end(),
                                   [](const MonitorItemDef& m) { return m.source == "remainingTravel"; });
    ASSERT_NE(item, amp->Model().monitorItems.end());
    const LONG index = static_cast<LONG>(item - amp->Model().monitorItems.begin());
    auto remaining = [&] {
        std::string value;
        EXPECT_EQ(link->ReadStatus(index, 1), SV_OK);
        EXPECT_EQ(link->StatusData(index, value), SV_OK);
        return std::stod(value);
    };
    auto complete = [&] {
        LONG word = 0;
        EXPECT_EQ(link->GetDIO(2, word), SV_OK);
        return (word & 32) != 0;
    };
    Ready();
    EXPECT_FALSE(complete());
    for (const auto& [direction, sign] : {std::pair{"1000", -1.0}, std::pair{"0000", 1.0}}) {
        SCOPED_TRACE(direction);
        const double before = Feedback();
        Raw("A0", "10", 8, "000F4240", 0);  // 1000000
        Raw("A0", "14", 4, direction, 0);
        Raw("A0", "12", 4, amp->Model().guardWord, 0);
        Pass(5, 5);
        EXPECT_FALSE(complete());
        EXPECT_GT(remaining(), 5000);
        EXPECT_EQ(Raw("0C", "30", 0, "", 4), "9999");  // four digits at most
        Pass(3000, 50);
        EXPECT_EQ(remaining(), 0);
        EXPECT_EQ(Raw("0C", "30", 0, "", 4), "0000");
        EXPECT_TRUE(complete());
        EXPECT_NEAR(Feedback() - before, sign * 1000000, 2);
    }
    Raw("A0", "14", 4, "0001", 0, SV_COMMAND_FRAME);
    EXPECT_EQ(Raw("0C", "31", 0, "", 8), "00000000");
    amp->SetSyncInputs(amp->Station(), static_cast<LONG>(0x80000001u));
    EXPECT_EQ(Raw("0C", "31", 0, "", 8), "80000001");
    // The mode's end takes the output away.
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    EXPECT_FALSE(complete());
}

TEST_F(PositioningTest, TheMoveRampsToTheSpeedAndLandsOnTheTravel) {
    // 1000 r/min reached in 1/3 s along 1000 ms per 3000 r/min; twenty revolutions of travel
    // (2.8 to reach the speed, 2.8 to stop).
    Ready(1000, 1000);
    const double perRev = amp->Model().motor.pulsesPerRev;
    const double before = Feedback();
    Start(static_cast<LONG>(20 * perRev), "0000");
    Pass(150, 50);
    const double rising = amp->Motion().State().motorSpeed;
    EXPECT_GT(rising, 200);
    EXPECT_LT(rising, 600);
    Pass(400, 50);
    EXPECT_NEAR(amp->Motion().State().motorSpeed, 1000, 40);
    EXPECT_EQ(Status(), "0001");
    Pass(3000, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(amp->Motion().State().motorSpeed, 0, 5);
    EXPECT_NEAR(Feedback() - before, 20 * perRev, 2);
}

TEST_F(PositioningTest, TheZPulseOptionGoesOnToTheNextRevolution) {
    Ready();
    const double perRev = amp->Model().motor.pulsesPerRev;
    Start(1000, "0010");
    Pass(2000, 50);
    const double at = Feedback();
    EXPECT_NEAR(at, std::ceil((1000 - 1) / perRev) * perRev, 2);
}

TEST_F(PositioningTest, StopHoldsTheRestGoMovesItClearDropsIt) {
    const double perRev = amp->Model().motor.pulsesPerRev;
    for (const char* after : {"GO  ", "CLR "}) {
        SCOPED_TRACE(after);
        Ready(1000, 100);
        const double before = Feedback();
        Start(static_cast<LONG>(4 * perRev), "0000");
        Pass(100, 50);
        Raw("A0", "13", 4, "STOP", 0);
        Pass(600, 50);
        EXPECT_EQ(Status(), "0002");
        Raw("A0", "13", 4, after, 0);
        if (std::string(after) == "GO  ") {
            Pass(5, 5);
            EXPECT_EQ(Status(), "0001");
            Pass(2000, 50);
            EXPECT_EQ(Status(), "0000");
            EXPECT_NEAR(Feedback() - before, 4 * perRev, 2);
        } else {
            Pass(1000, 50);
            EXPECT_EQ(Status(), "0000");
            EXPECT_GT(Feedback() - before, 0);
            EXPECT_LT(Feedback() - before, 2 * perRev);
        }
        ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    }
}

TEST_F(PositioningTest, RefusedWritesMoveNothing) {
    // Outside mode 2 the positioning commands are refused.
    Raw("A0", "10", 8, "00000FA0", 0, SV_TEST_MODE_OFF);
    Raw("A0", "13", 4, "STOP", 0, SV_TEST_MODE_OFF);
    ASSERT_EQ(link->SelectRunMode(2), SV_OK);
    // Without the servo-on request and the ready output the start is refused.
    Raw("A0", "10", 8, "00000FA0", 0);
    Raw("A0", "12", 4, amp->Model().guardWord, 0, SV_POSITION_NOT_READY);
    Ready();
    const double before = Feedback();
    struct Bad {
        const char* command;
        LONG in;
        const char* send;
        LONG result;
    };
    for (const Bad& b : {Bad{"10", 4, "0FA0", SV_COMMAND_FRAME}, Bad{"10", 8, "00000FAX", SV_COMMAND_FRAME},
                         Bad{"11", 4, "0102", SV_COMMAND_FRAME}, Bad{"12", 4, "1234", SV_COMMAND_GUARD},
                         Bad{"13", 4, "HALT", SV_COMMAND_FRAME}}) {
        SCOPED_TRACE(b.send);
        Raw("A0", b.command, b.in, b.send, 0, b.result);
    }
    Pass(500, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(Feedback(), before, 1);
}

// The linear-encoder setting (group 10 of types 20 and 21) answers single reads, but no size.
TEST_F(TestRunTest, TheLinearEncoderSettingStandsBesideTheGroups) {
    LONG size = -1, valueType = 0;
    EXPECT_EQ(link->GetSize2(0, 10, size), SV_PARAM_NO_GROUP);
    ASSERT_EQ(link->Read2(1, 10, 1, 1), SV_OK);
    std::string text;
    ASSERT_EQ(link->GetData2(1, 10, 1, valueType, text), SV_OK);
    EXPECT_EQ(text, "0300");
    EXPECT_EQ(link->GetSize2(0, 0, size), SV_OK);
}

// Step feed (test mode 5, block "27"): the arming write, the point selection on entry 4 and the
// test input word's start, stop and operation bits drive the motor to the point's position along
// the point's speed and time constants.
class StepFeedTest : public TestRunTest {
protected:
    // Mode 5 armed, the servo on and the ready output on.
    void Ready(bool arm = true) {
        ASSERT_EQ(link->SelectRunMode(5), SV_OK);
        if (arm) Raw("8C", "51", 4, amp->Model().guardWord, 0);
        ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
        Pass(400, 50);
    }
    void Select(int point, LONG expected = SV_OK) {
        char text[16];
        std::snprintf(text, sizeof text, "%02X000000", static_cast<unsigned>(point));
        Raw("8C", "50", 8, text, 0, expected);
    }
    // Pulses `field` in the operation word (servo-on and operation bits kept).
    void Pulse(int field) {
        ASSERT_EQ(link->SetDI(Bit(1) | Bit(10) | Bit(field)), SV_OK);
        ASSERT_EQ(link->SetDI(Bit(1) | Bit(10)), SV_OK);
    }
    std::string Status() { return Raw("0C", "00", 0, "", 4); }
    // The command position in command pulses (CMX = CDV = 1 in the shipped descriptions).
    double Command() { return amp->Motion().State().commandPosition; }
    // The command's speed in r/min.
    double Speed() {
        return amp->Motion().State().commandPulseFrequency * 1000.0 / amp->Model().motor.pulsesPerRev * 60.0;
    }
};

TEST_F(StepFeedTest, AMoveEndsOnThePointAlongItsSpeedProfile) {
    ASSERT_EQ(amp->SetPointText(3, 1, "400.000"), SV_OK);  // 400000 command pulses
    ASSERT_EQ(amp->SetPointText(3, 2, "600"), SV_OK);      // r/min
    ASSERT_EQ(amp->SetPointText(3, 3, "200"), SV_OK);      // ms to the rated 3000 r/min
    ASSERT_EQ(amp->SetPointText(3, 4, "50"), SV_OK);
    Ready();
    Select(3);
    Pulse(4);
    // 300 r/min after 20 ms of the 200 ms acceleration time constant, then the point's 600 r/min.
    Pass(20, 5);
    EXPECT_EQ(Status(), "0001");
    EXPECT_NEAR(Speed(), 300, 30);
    Pass(40, 5);
    EXPECT_NEAR(Speed(), 600, 30);
    Pass(2000, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(Command(), 400000, 2);
    EXPECT_NEAR(amp->Motion().State().feedbackPosition, 400000, 100);
    // A second start to the same point moves nothing; point 1 goes back.
    Pulse(4);
    Pass(500, 50);
    EXPECT_NEAR(Command(), 400000, 2);
    Select(1);
    Pulse(4);
    Pass(3000, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(Command(), 100000, 2);
}

TEST_F(StepFeedTest, StartsNeedTheArmingPointAndOperationBit) {
    // Not armed since the mode was entered: a start does nothing.
    Ready(false);
    Select(2);
    Pulse(4);
    Pass(500, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(Command(), 0, 1);
    Raw("8C", "51", 4, "0000", 0, SV_COMMAND_GUARD);
    Pulse(4);
    Pass(500, 50);
    EXPECT_NEAR(Command(), 0, 1);
    // Armed, but a start bit without the operation bit does nothing either.
    Raw("8C", "51", 4, amp->Model().guardWord, 0);
    ASSERT_EQ(link->SetDI(Bit(1) | Bit(4)), SV_OK);
    Pass(500, 50);
    EXPECT_NEAR(Command(), 0, 1);
    // The arming lasts only while the mode holds.
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    Ready(false);
    Select(2);
    Pulse(4);
    Pass(500, 50);
    EXPECT_NEAR(Command(), 0, 1);
    // Points outside the table, and words of another length.
    Select(0, SV_STEP_NO_POINT);
    Select(9, SV_STEP_NO_POINT);
    Raw("8C", "50", 6, "050000", 0, SV_COMMAND_FRAME);
    ASSERT_EQ(link->SelectRunMode(0), SV_OK);
    Raw("8C", "50", 8, "05000000", 0, SV_TEST_MODE_OFF);
    Raw("0C", "50", 0, "", 8, SV_TEST_MODE_OFF);
}

TEST_F(StepFeedTest, StopHoldsRestartGoesOnCancelDrops) {
    ASSERT_EQ(amp->SetPointText(4, 1, "2000.000"), SV_OK);
    ASSERT_EQ(amp->SetPointText(4, 2, "1000"), SV_OK);
    Ready();
    Select(4);
    Pulse(4);
    Pass(200, 50);
    Pulse(11);
    Pass(600, 50);
    EXPECT_EQ(Status(), "0002");
    const double held = Command();
    EXPECT_GT(held, 0);
    EXPECT_LT(held, 2000000);
    Pass(500, 50);
    EXPECT_NEAR(Command(), held, 1);
    Pulse(11);
    Pass(5, 5);
    EXPECT_EQ(Status(), "0001");
    Pass(3000, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_NEAR(Command(), 2000000, 2);
    // Back to point 1, cancelled on the way: a ramp down to a stop short of it.
    Select(1);
    Pulse(4);
    Pass(200, 50);
    ASSERT_EQ(link->SetDI(Bit(1)), SV_OK);
    Pass(1000, 50);
    EXPECT_EQ(Status(), "0000");
    EXPECT_GT(Command(), 100000 + 1000);
    // After the cancel a start goes to the selected point again.
    Pulse(4);
    Pass(3000, 50);
    EXPECT_NEAR(Command(), 100000, 2);
}

TEST_F(StepFeedTest, PointSelectionAndOptionWordLeaveEachOtherAlone) {
    ASSERT_EQ(amp->SetPointText(2, 1, "50.000"), SV_OK);
    Ready();
    // The status word always has bit 0 set while mode 5 holds; its option bit is field 9's.
    EXPECT_EQ(Raw("0C", "50", 0, "", 8), "00000001");
    Select(2);
    char word[16];
    std::snprintf(word, sizeof word, "%08X", static_cast<unsigned>(1 | Bit(9)));
    Raw("8C", "50", 8, word, 0);
    EXPECT_EQ(Raw("0C", "50", 0, "", 8), word);
    EXPECT_EQ(amp->Motion().OptionWord(0) & Bit(9), Bit(9));
    // The option write did not select a point: the start goes to point 2.
    Pulse(4);
    Pass(1000, 50);
    EXPECT_NEAR(Command(), 50000, 2);
    Raw("8C", "50", 8, "00000001", 0);
    EXPECT_EQ(Raw("0C", "50", 0, "", 8), "00000001");
    // Positioning mode 7 of type 25 counts the points from 0 (other types as they are).
    amp->Motion().SetPositionMode(7);
    Select(0, SV_STEP_NO_POINT);
}
