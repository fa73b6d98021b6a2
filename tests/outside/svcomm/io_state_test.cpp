// The simulated amplifier's I/O state: input pins set by hand and driven by the servo-on input,
// output pins driven by the machine through the assignment in effect, the snapshot the diagnosis
// members answer, the control mode and the speed scale of the display's raw queries.
#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "outside/svcomm/result_codes.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

constexpr int kPA = 0, kPD = 3;

class IoStateTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 20);
        amp->Motion().SetClock(true, 0);
        session = std::make_unique<LinkSession>(*amp, [](LONG) {});
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(13, CONNECT_USB), SV_OK);
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    // The pins of one side as "1" (on) and "0", in signal order, from a fresh snapshot.
    std::string Pins(LONG kind) {
        EXPECT_GE(session->ReadDio(), 0);  // a pending alarm answers a warning
        LONG size = 0;
        EXPECT_EQ(session->GetDioSize(kind, size), SV_OK);
        std::string s;
        for (LONG i = 0; i < size; ++i) {
            LONG state = 1;
            EXPECT_EQ(session->GetDioData(kind, i, state), SV_OK);
            EXPECT_TRUE(state == 1 || state == 0);
            s += state == 1 ? '1' : '0';
        }
        return s;
    }
    std::string Query(const std::string& dataNo) {
        std::string reply;
        EXPECT_EQ(session->CommandData("21", dataNo, 0, "", 4, reply), SV_OK);
        return reply;
    }
    void Cycle() {
        ASSERT_TRUE(amp->PowerCycle(0));
        amp->Motion().AdvanceClock(1500);
    }
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(IoStateTest, InputPinsFollowTheHandAndTheServoOnInput) {
    // Type 20: CN1-15 (LSP by PD03), CN1-16 (LSN, PD04), CN1-17 (servo-on, PD05), CN1-18, then
    // the fixed EMG pin. The forced stop and the stroke ends are normally closed: on untouched.
    EXPECT_EQ(Pins(1), "11001");
    EXPECT_TRUE(amp->SetInputPin(0, 3, true));
    EXPECT_TRUE(amp->SetInputPin(0, 4, true));  // EMG closed: it stays on
    EXPECT_FALSE(amp->SetInputPin(0, 5, true));
    EXPECT_EQ(Pins(1), "11011");
    EXPECT_TRUE(amp->SetInputPin(0, 3, false));
    amp->SetServoOn(true);
    EXPECT_EQ(Pins(1), "11101");

    // The watched text names the pin by its designation; off opens a normally closed input.
    EXPECT_TRUE(amp->ApplyInputText("CN1-18 on"));
    EXPECT_TRUE(amp->ApplyInputText("0:CN1-42 off"));
    EXPECT_FALSE(amp->ApplyInputText("CN1-99 on"));
    EXPECT_FALSE(amp->ApplyInputText("CN1-18 maybe"));
    EXPECT_FALSE(amp->ApplyInputText("9:CN1-18 on"));
    EXPECT_EQ(Pins(1), "11110");
    EXPECT_TRUE(amp->ApplyInputText("CN1-42 on"));
    EXPECT_EQ(Pins(1), "11111");

    // Servo-on moved to CN1-15 by a written PD03 takes effect at the next power-on only.
    ASSERT_EQ(amp->PokeValue(kPD, 3, "00000202"), SV_OK);
    ASSERT_EQ(amp->PokeValue(kPD, 5, "00000303"), SV_OK);
    EXPECT_EQ(Pins(1), "11111");
    Cycle();
    EXPECT_EQ(Pins(1), "11011");
}

TEST_F(IoStateTest, APinSetByHandSwitchesTheFunctionItCarries) {
    // CN1-17 carries servo-on (PD05): set by hand, the machine's servo goes on and the output
    // pin of the servo-on state (CN1-23, PD08) follows.
    EXPECT_FALSE(amp->StationServoOn(0));
    ASSERT_TRUE(amp->ApplyInputText("CN1-17 on"));
    EXPECT_TRUE(amp->StationServoOn(0));
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2)[1], '1');
    EXPECT_EQ(Pins(1), "11101");  // the pin alone: the switch of servo-on stays off
    ASSERT_TRUE(amp->ApplyInputText("CN1-17 off"));
    EXPECT_FALSE(amp->StationServoOn(0));
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2)[1], '0');

    // CN1-15 carries the forward stroke end (PD03): opened by hand, the station is at the
    // forward stroke end only, and the pin of the other end stays on.
    EXPECT_FALSE(amp->StationStrokeEnd(0));
    ASSERT_TRUE(amp->SetInputPin(0, 0, false));
    EXPECT_TRUE(amp->StationStrokeEnd(0));
    EXPECT_TRUE(amp->StationStrokeEndAt(0, true));
    EXPECT_FALSE(amp->StationStrokeEndAt(0, false));
    EXPECT_EQ(Pins(1), "01001");
    // The stroke-end switch stands at both ends: both pins off.
    ASSERT_TRUE(amp->SetInputPin(0, 0, true));
    EXPECT_FALSE(amp->StationStrokeEnd(0));
    amp->SetStationStrokeEnd(0, true);
    EXPECT_EQ(Pins(1), "00001");
    EXPECT_TRUE(amp->StationStrokeEndAt(0, false));
    amp->SetStationStrokeEnd(0, false);
    // CN1-16 (reverse stroke end) with position control's code moved to another function: the
    // code of the mode the station runs counts.
    ASSERT_EQ(amp->PokeValue(kPD, 4, "00000B03"), SV_OK);
    Cycle();
    ASSERT_TRUE(amp->SetInputPin(0, 1, false));
    EXPECT_FALSE(amp->StationStrokeEnd(0));
    EXPECT_FALSE(amp->StationServoOn(0));

    // Servo-on by its automatic-selection bit (PD01 bit 0), from the next power-on.
    ASSERT_EQ(amp->PokeValue(kPD, 1, "0001"), SV_OK);
    EXPECT_FALSE(amp->StationServoOn(0));
    Cycle();
    EXPECT_TRUE(amp->StationServoOn(0));
    EXPECT_EQ(Pins(1)[2], '0');  // the function is on, its pin is not
}

// A forced stop held open stops the turning motor, raises the forced-stop warning and takes the
// servo off; closed again, the warning goes by itself and the servo comes back. A stroke end
// held open takes only the command towards it.
TEST_F(IoStateTest, AnOpenedForcedStopOrStrokeEndStopsTheMotor) {
    amp->SetServoOn(true);
    amp->Motion().SetMove(0, MoveSettings{1e10, 1000.0, 100.0, 500.0});  // one long cruise
    amp->Motion().StartMove(true);
    amp->Motion().AdvanceClock(300);
    auto speed = [this] { return amp->Motion().State(0).motorSpeed; };
    ASSERT_GT(std::abs(speed()), 100);
    EXPECT_EQ(Pins(1), "11101");  // turning with the forced stop and both stroke ends on
    EXPECT_TRUE(amp->CurrentAlarm(0).empty());

    ASSERT_TRUE(amp->ApplyInputText("CN1-42 off"));
    amp->Motion().AdvanceClock(2000);  // the motor, without its servo, runs down
    EXPECT_TRUE(amp->StationForcedStop(0));
    EXPECT_EQ(amp->CurrentAlarm(0), "E6");
    EXPECT_LT(std::abs(speed()), 1);
    EXPECT_EQ(Pins(1), "11100");
    // The warning stays while the input is open; a reset cannot take it.
    EXPECT_NE(amp->ClearAlarm(0), SV_OK);
    ASSERT_TRUE(amp->ApplyInputText("CN1-42 on"));
    amp->Motion().AdvanceClock(300);
    EXPECT_TRUE(amp->CurrentAlarm(0).empty());
    EXPECT_GT(std::abs(speed()), 100);

    // The stroke end the motor turns towards, then the other one.
    const bool forward = speed() > 0;
    ASSERT_TRUE(amp->SetInputPin(0, forward ? 0 : 1, false));
    ASSERT_TRUE(amp->StationStrokeEndAt(0, forward));
    amp->Motion().AdvanceClock(300);
    EXPECT_LT(std::abs(speed()), 1);
    EXPECT_TRUE(amp->CurrentAlarm(0).empty());
    ASSERT_TRUE(amp->SetInputPin(0, forward ? 0 : 1, true));
    ASSERT_TRUE(amp->SetInputPin(0, forward ? 1 : 0, false));
    amp->Motion().AdvanceClock(300);
    EXPECT_GT(std::abs(speed()), 100);
}

TEST_F(IoStateTest, OutputsCarryTheAssignedFunctionsAndMoveAfterAPowerCycle) {
    // CN1-22 in-position (PD07), CN1-23 servo-on state (PD08), CN1-24 ready (PD09), fixed ALM.
    EXPECT_EQ(Pins(2), "0000");
    amp->SetServoOn(true);
    amp->Motion().AdvanceClock(1000);
    const std::string on = Pins(2);
    EXPECT_EQ(on.substr(1, 3), "110");
    amp->RaiseAlarm("32", 0);
    EXPECT_EQ(Pins(2)[3], '1');
    // The diagnosis's output word reads the same pins at their bits (1 to 3 here).
    const long word = std::stol(Query("05"), nullptr, 16);
    EXPECT_EQ(word & 0xE, 0xE);

    // Ready reassigned from CN1-24 to CN1-22: stored at once, moved at the next power-on.
    ASSERT_EQ(amp->PokeValue(kPD, 7, "0002"), SV_OK);
    ASSERT_EQ(amp->PokeValue(kPD, 9, "0000"), SV_OK);
    Cycle();  // clears the alarm too
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2), "1100");
}

TEST_F(IoStateTest, ForcedOutputsNeedThePermissionAndOverrideThePinsUntilTheModeEnds) {
    LONG size = 0, on = 0;
    // Mode 4 only after the permission was withdrawn since the last mode change.
    EXPECT_EQ(session->SelectRunMode(4), SV_TEST_NO_PERMISSION);
    ASSERT_EQ(session->SetPermission(3, false), SV_OK);
    ASSERT_EQ(session->SetPermission(3, true), SV_OK);
    EXPECT_EQ(session->SelectRunMode(4), SV_TEST_NO_PERMISSION);
    EXPECT_EQ(session->ForcedOutputCount(0, size), SV_TEST_MODE_OFF);
    EXPECT_EQ(session->SetForcedOutput(0, 0, true), SV_TEST_MODE_OFF);
    ASSERT_EQ(session->SetPermission(3, false), SV_OK);
    ASSERT_EQ(session->SelectRunMode(4), SV_OK);
    ASSERT_EQ(session->ForcedOutputCount(0, size), SV_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(session->SetForcedOutput(0, 4, true), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->GetForcedOutput(0, -1, on), SV_BAD_ARGUMENT);

    // The servo on: in-position, servo-on state and ready come on by themselves; forcing wins
    // both ways.
    amp->SetServoOn(true);
    amp->Motion().AdvanceClock(500);
    session->KeepTestAlive();
    EXPECT_EQ(Pins(2), "1110");
    ASSERT_EQ(session->SetForcedOutput(0, 0, false), SV_OK);
    ASSERT_EQ(session->SetForcedOutput(0, 1, false), SV_OK);
    ASSERT_EQ(session->SetForcedOutput(0, 3, true), SV_OK);
    ASSERT_EQ(session->SetForcedOutput(0, 3, false), SV_OK);
    EXPECT_EQ(Pins(2), "0010");
    for (LONG i = 0; i < 4; ++i) {
        ASSERT_EQ(session->GetForcedOutput(0, i, on), SV_OK);
        EXPECT_EQ(on, i == 2 ? 1 : 0) << i;
    }
    // The diagnosis's output word shows the forced pins as well (bits 1 to 3 here).
    EXPECT_EQ(std::stol(Query("05"), nullptr, 16) & 0xE, 0x4);

    // Leaving the mode hands the outputs back; entering again needs the permission call again.
    ASSERT_EQ(session->SelectRunMode(0), SV_OK);
    EXPECT_EQ(Pins(2), "1110");
    EXPECT_EQ(session->SelectRunMode(4), SV_TEST_NO_PERMISSION);
    ASSERT_EQ(session->SetPermission(3, false), SV_OK);
    ASSERT_EQ(session->SelectRunMode(4), SV_OK);
    EXPECT_EQ(Pins(2), "1110");
    // The mode's end for lack of calls releases them too.
    ASSERT_EQ(session->SetForcedOutput(0, 0, false), SV_OK);
    EXPECT_EQ(Pins(2), "0110");
    amp->Motion().AdvanceClock(3000);
    LONG mode = -1;
    ASSERT_EQ(session->GetCurrentMode(mode), SV_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_EQ(Pins(2), "1110");
}

TEST_F(IoStateTest, TheQueriesAnswerTheControlModeAndTheRatedSpeed) {
    EXPECT_EQ(Query("07"), "0000");  // PA01 "1000": position
    EXPECT_EQ(Query("08"), "0BB8");  // 3000 r/min
    const std::pair<const char*, const char*> modes[] = {{"1001", "0000"}, {"1002", "0001"}, {"1003", "0001"},
                                                         {"1004", "0002"}, {"1005", "0002"}, {"1007", "0000"}};
    for (const auto& [pa01, reply] : modes) {
        ASSERT_EQ(amp->PokeValue(kPA, 1, pa01), SV_OK);
        EXPECT_EQ(Query("07"), "0000") << pa01;  // until the next power-on
        Cycle();
        EXPECT_EQ(Query("07"), reply) << pa01;
        ASSERT_EQ(amp->PokeValue(kPA, 1, "1000"), SV_OK);
        Cycle();
    }
    std::string reply;
    EXPECT_EQ(session->CommandData("21", "07", 4, "0000", 4, reply), SV_COMMAND_FRAME);
}

TEST_F(IoStateTest, TheSnapshotIsTakenAtTheReadAndAnOfflineLinkHasNone) {
    EXPECT_EQ(Pins(1), "11001");
    amp->SetInputPin(0, 3, true);
    LONG state = 1;
    ASSERT_EQ(session->GetDioData(1, 3, state), SV_OK);
    EXPECT_EQ(state, 0);  // the last snapshot
    EXPECT_EQ(session->GetDioData(1, 5, state), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->GetDioData(3, 0, state), SV_BAD_ARGUMENT);
    EXPECT_EQ(Pins(1), "11011");

    LinkSession offline(*amp, [](LONG) {});
    ASSERT_EQ(offline.Open(13, CONNECT_OFFLINE), SV_OK);
    EXPECT_EQ(offline.ReadDio(), SV_NOT_SUPPORTED);
    EXPECT_EQ(offline.GetDioData(1, 0, state), SV_NOT_SUPPORTED);
}

// The extension unit fitted to a type-23 amplifier: its pins answer Diagnosis_Read2 and
// Diagnosis_GetDioData2 from the unit's assignment parameters (two pins a parameter) in effect.
class UnitIoStateTest : public twr::test::TwrFixture {
protected:
    static constexpr LONG kUnit = 1;
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 23);
        amp->SetUnits(LoadUnitFolder(dataDir / "models" / "units"));
        amp->Motion().SetClock(true, 0);
        session = std::make_unique<LinkSession>(*amp, [](LONG) {});
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(16, CONNECT_USB), SV_OK);
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    std::string Pins(LONG kind) {
        EXPECT_GE(session->ReadDio2(kUnit), 0);
        LONG size = 0;
        EXPECT_EQ(session->GetDioSize2(kUnit, kind, size), SV_OK);
        std::string s;
        for (LONG i = 0; i < size; ++i) {
            LONG state = 1;
            EXPECT_EQ(session->GetDioData2(kUnit, kind, i, state), SV_OK);
            s += state == 1 ? '1' : '0';
        }
        return s;
    }
    void Cycle() {
        ASSERT_TRUE(amp->PowerCycle(0));
        amp->Motion().AdvanceClock(1500);
    }
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(UnitIoStateTest, UnitOutputsFollowTheUnitAssignmentAppliedAtPowerOn) {
    EXPECT_EQ(Pins(2), "0000");
    // PD17: DO1 ready (high byte), DO2 malfunction (low byte); PD18: DO3 ready.
    ASSERT_EQ(amp->PokeValue(kPD, 17, "0203"), SV_OK);
    ASSERT_EQ(amp->PokeValue(kPD, 18, "0200"), SV_OK);
    amp->SetServoOn(true);
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2), "0000");  // not before the next power-on
    Cycle();
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2), "1010");
    amp->RaiseAlarm("32", 0);
    EXPECT_EQ(Pins(2)[1], '1');
    // Unit 0 is the amplifier's own snapshot: its fixed alarm output is on.
    EXPECT_GE(session->ReadDio2(0), 0);
    LONG size = 0, own = 0, viaUnit0 = 0;
    ASSERT_EQ(session->GetDioSize2(0, 2, size), SV_OK);
    ASSERT_EQ(session->GetDioData(2, size - 1, own), SV_OK);
    ASSERT_EQ(session->GetDioData2(0, 2, size - 1, viaUnit0), SV_OK);
    EXPECT_EQ(own, 1);
    EXPECT_EQ(viaUnit0, own);

    // Ready moved from DO1 to DO2: the old pin carries it until the next power cycle.
    ASSERT_EQ(amp->PokeValue(kPD, 17, "0002"), SV_OK);
    Cycle();  // clears the alarm too
    amp->Motion().AdvanceClock(1000);
    EXPECT_EQ(Pins(2), "0110");
}

TEST_F(UnitIoStateTest, UnitInputsFollowTheHandAndTheAssignedServoOn) {
    EXPECT_EQ(Pins(1), "00000000");
    EXPECT_TRUE(amp->ApplyInputText("CN2-12 on"));
    EXPECT_TRUE(amp->SetUnitInputPin(0, kUnit, 7, true));
    EXPECT_FALSE(amp->SetUnitInputPin(0, kUnit, 8, true));
    EXPECT_FALSE(amp->SetUnitInputPin(0, 9, 0, true));
    EXPECT_EQ(Pins(1), "00100001");
    // The snapshot is the one of the last read.
    EXPECT_TRUE(amp->ApplyInputText("CN2-12 off"));
    LONG state = 0;
    ASSERT_EQ(session->GetDioData2(kUnit, 1, 2, state), SV_OK);
    EXPECT_EQ(state, 1);
    // Servo-on on DI2 (PD13 low byte) after the power cycle.
    ASSERT_EQ(amp->PokeValue(kPD, 13, "0002"), SV_OK);
    amp->SetServoOn(true);
    EXPECT_EQ(Pins(1), "00000001");
    Cycle();
    EXPECT_EQ(Pins(1), "01000001");
}

TEST_F(UnitIoStateTest, AnotherCardAnOfflineLinkAndBadArgumentsAreRefused) {
    LONG state = 0;
    EXPECT_EQ(session->GetDioData2(kUnit, 3, 0, state), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->GetDioData2(kUnit, 1, 8, state), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->GetDioData2(kUnit, 2, -1, state), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->ReadDio2(7), SV_UNIT_NOT_FITTED);
    amp->FitOptionCard("XY-1");
    EXPECT_EQ(session->ReadDio2(kUnit), SV_UNIT_NOT_FITTED);
    EXPECT_EQ(session->GetDioData2(kUnit, 1, 0, state), SV_UNIT_NOT_FITTED);
    EXPECT_FALSE(amp->ApplyInputText("CN2-12 on"));
    amp->FitOptionCard(std::nullopt);

    LinkSession offline(*amp, [](LONG) {});
    ASSERT_EQ(offline.Open(16, CONNECT_OFFLINE), SV_OK);
    EXPECT_EQ(offline.ReadDio2(kUnit), SV_NOT_SUPPORTED);
    EXPECT_EQ(offline.GetDioData2(kUnit, 1, 0, state), SV_NOT_SUPPORTED);
}

TEST_F(UnitIoStateTest, TheUnitsFixedNameSelectionIsGroupNineNumberTenOfTheRawRead) {
    std::string reply;
    const std::string guard = session->Model().guardWord;
    // The raw read sizes and reads the group before it selects it.
    LONG size = 0;
    ASSERT_EQ(session->GetSize2(-1, SimulatedAmplifier::kUnitParamGroup, size), SV_OK);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(session->Read2(1, SimulatedAmplifier::kUnitParamGroup, 1, size), SV_OK);
    EXPECT_EQ(session->Read2(1, SimulatedAmplifier::kUnitParamGroup, 1, size + 1), SV_PARAM_NO_NUMBER);
    EXPECT_EQ(session->GetSize2(-1, 8, size), SV_PARAM_NO_GROUP);
    ASSERT_EQ(session->CommandData("85", "00", 4, "0009", 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("85", "01", 4, guard, 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("05", "0A", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000000");
    ASSERT_EQ(amp->PokeValue(SimulatedAmplifier::kUnitParamGroup, 10, "0002"), SV_OK);
    ASSERT_EQ(session->CommandData("05", "0A", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000002");
    ASSERT_EQ(session->CommandData("84", "0A", 8, "D0000001", 0, reply), SV_OK);
    ASSERT_EQ(session->CommandData("05", "0A", 0, "", 8, reply), SV_OK);
    EXPECT_EQ(reply, "00000001");
    EXPECT_EQ(session->CommandData("84", "0A", 8, "D0010000", 0, reply), SV_PARAM_RANGE);
    EXPECT_EQ(session->CommandData("05", "0B", 0, "", 8, reply), SV_PARAM_NO_NUMBER);
    EXPECT_EQ(amp->PokeValue(SimulatedAmplifier::kUnitParamGroup, 10, "12345"), SV_PARAM_FORMAT);
    EXPECT_EQ(amp->PokeValue(SimulatedAmplifier::kUnitParamGroup, 11, "1"), SV_PARAM_NO_NUMBER);
    EXPECT_EQ(session->CommandData("85", "00", 4, "0008", 0, reply), SV_PARAM_NO_GROUP);
}

TEST_F(UnitIoStateTest, TheUnitsOutputsAreForcedByItsTypeCodeOnly) {
    LONG size = 0, on = 0;
    // The unit's count answers before the mode, as the diagnosis list does.
    ASSERT_EQ(session->ForcedOutputCount(kUnit, size), SV_OK);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(session->ForcedOutputCount(2, size), SV_UNIT_NOT_FITTED);
    EXPECT_EQ(session->SetForcedOutput(kUnit, 2, true), SV_TEST_MODE_OFF);
    ASSERT_EQ(session->SetPermission(3, false), SV_OK);
    ASSERT_EQ(session->SelectRunMode(4), SV_OK);
    EXPECT_EQ(session->SetForcedOutput(2, 0, true), SV_UNIT_NOT_FITTED);
    EXPECT_EQ(session->SetForcedOutput(kUnit, 4, true), SV_BAD_ARGUMENT);
    ASSERT_EQ(session->SetForcedOutput(kUnit, 2, true), SV_OK);
    EXPECT_EQ(Pins(2), "0010");
    ASSERT_EQ(session->GetForcedOutput(kUnit, 2, on), SV_OK);
    EXPECT_EQ(on, 1);
    // The unit's outputs and the own outputs are apart.
    ASSERT_EQ(session->GetForcedOutput(0, 2, on), SV_OK);
    EXPECT_EQ(on, 0);
    ASSERT_EQ(session->SelectRunMode(0), SV_OK);
    EXPECT_EQ(Pins(2), "0000");
}

}  // namespace
