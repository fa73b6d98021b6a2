// The simulated amplifier's status display, its alarms' reset and history, without COM.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/motion_sim.h"
#include "support/twr_fixture.h"

using namespace twr::svcomm;

namespace {

class StatusAlarmsTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        amp = std::make_unique<SimulatedAmplifier>(LoadModelFolder(dataDir / "models"), 22);
        amp->Motion().SetClock(true, 0);
        session = std::make_unique<LinkSession>(*amp, [](LONG) {});
        ASSERT_EQ(session->SetSimpleUsb(0, 1000), SV_OK);
        ASSERT_EQ(session->Open(15, CONNECT_USB), SV_OK);  // type 22
    }
    void TearDown() override {
        session.reset();
        amp.reset();
        TwrFixture::TearDown();
    }
    std::unique_ptr<SimulatedAmplifier> amp;
    std::unique_ptr<LinkSession> session;
};

TEST_F(StatusAlarmsTest, StatusValuesAreTakenAtTheReadAndHeldValuesClear) {
    std::string text;
    EXPECT_EQ(session->StatusData(1, text), SV_MONITOR_NOT_READ);  // before any read
    EXPECT_EQ(session->ReadStatus(0, 20), SV_BAD_ARGUMENT);        // beyond the model's list
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    EXPECT_EQ(session->StatusData(16, text), SV_MONITOR_NOT_READ);
    EXPECT_EQ(session->StatusData(19, text), SV_BAD_ARGUMENT);
    ASSERT_EQ(session->StatusData(13, text), SV_OK);
    EXPECT_EQ(text, "0");  // the state item: servo off

    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    amp->Motion().AdvanceClock(300);
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    ASSERT_EQ(session->StatusData(13, text), SV_OK);
    EXPECT_EQ(text, "2");  // running
    ASSERT_EQ(session->StatusData(3, text), SV_OK);
    EXPECT_NE(text, "0");  // command pulses counted
    ASSERT_EQ(session->StatusData(9, text), SV_OK);
    const double peak = std::stod(text);
    EXPECT_GT(peak, 0);

    // A clear starts the count again from where the machine is; the peak forgets its largest value.
    amp->Motion().StartMove(false);
    amp->SetServoOn(false);
    amp->Motion().AdvanceClock(2000);
    ASSERT_EQ(session->ClearStatusData(3), SV_OK);
    ASSERT_EQ(session->ClearStatusData(9), SV_OK);
    ASSERT_EQ(session->ClearStatusData(1), SV_OK);  // no held value: nothing happens
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    ASSERT_EQ(session->StatusData(3, text), SV_OK);
    EXPECT_EQ(text, "0");
    ASSERT_EQ(session->StatusData(9, text), SV_OK);
    EXPECT_LT(std::stod(text), peak);
    EXPECT_EQ(amp->SetHeldValue(1, 5), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->ClearStatusData(40), SV_BAD_ARGUMENT);
}

TEST_F(StatusAlarmsTest, TheAnalogItemsShowTheVoltagesAtTheCommandInputs) {
    std::string speed, torque;
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    ASSERT_EQ(session->StatusData(5, speed), SV_OK);
    ASSERT_EQ(session->StatusData(6, torque), SV_OK);
    EXPECT_EQ(speed, "0.00");
    EXPECT_EQ(torque, "0.00");
    amp->SetAnalogInput(0, 0, 2.5);
    amp->SetAnalogInput(0, 1, -1.25);
    amp->SetAnalogInput(0, 2, 9.0);  // no such input: nothing changes
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    ASSERT_EQ(session->StatusData(5, speed), SV_OK);
    ASSERT_EQ(session->StatusData(6, torque), SV_OK);
    EXPECT_EQ(speed, "2.50");
    EXPECT_EQ(torque, "-1.25");
    EXPECT_DOUBLE_EQ(amp->AnalogInputMv(0), 2500.0);     // the speed command alone
    EXPECT_DOUBLE_EQ(amp->AnalogInputVolts(1, 1), 0.0);  // another station's
}

TEST_F(StatusAlarmsTest, AResetClearsOnlyAResettableAlarmWhoseCauseIsGone) {
    amp->RaiseAlarm("32");
    EXPECT_EQ(session->ClearAlarm(), SV_OK);
    EXPECT_EQ(amp->CurrentAlarm(0), "");
    amp->SetCausePresent(0, "overload", true);
    amp->RaiseAlarm("50");
    EXPECT_EQ(session->ClearAlarm(), SV_ALARM_NOT_RESET);
    EXPECT_EQ(amp->CurrentAlarm(0), "50");
    amp->SetCausePresent(0, "overload", false);
    EXPECT_EQ(session->ClearAlarm(), SV_OK);
    EXPECT_EQ(amp->CurrentAlarm(0), "");
}

TEST_F(StatusAlarmsTest, TheHistoryIsKeptInTheStateFile) {
    const std::filesystem::path state = tempDir / "amp-state.json";
    // A file of the format before the history section is still read.
    std::ofstream(state) << R"({"format": 2, "stations": {"0": {"22": {"2": {"5": "250.25"}}}}})";
    amp->SetStateFile(state);
    amp->RaiseAlarm("32", 0, 26);
    amp->RaiseAlarm("", 0);
    amp->RaiseAlarm("16");

    SimulatedAmplifier next(LoadModelFolder(dataDir / "models"), 22);
    next.SetStateFile(state);
    const auto history = next.History(0);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].no, "16");
    EXPECT_EQ(history[1].no, "32");
    EXPECT_EQ(history[1].detail, "26");
    EXPECT_EQ(history[1].time, "0000:00:00");
    EXPECT_EQ(next.Value({22, 0, false}, 2, 5), 25025);

    next.ClearHistory(0);
    SimulatedAmplifier third(LoadModelFolder(dataDir / "models"), 22);
    third.SetStateFile(state);
    EXPECT_TRUE(third.History(0).empty());
}

TEST_F(StatusAlarmsTest, TheStatusDisplayAtAnAlarmIsStoredAndOutlivesItsResetAndTheLink) {
    LONG size = 0;
    ASSERT_EQ(session->PreAlarmSize(size), SV_OK);
    EXPECT_EQ(size, 19);  // every item of the model's list
    std::string value, no;
    EXPECT_EQ(session->PreAlarmData(1, 1, value, no), SV_MONITOR_NOT_READ);  // before any read
    ASSERT_EQ(session->ReadPreAlarm(1, 0, size), SV_OK);
    ASSERT_EQ(session->PreAlarmData(1, 1, value, no), SV_OK);
    EXPECT_EQ(value, "0");  // before any alarm
    EXPECT_EQ(no, "FF");

    // Refused: another data type, a range outside the list, an index outside the last read.
    EXPECT_EQ(session->ReadPreAlarm(0, 0, size), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->ReadPreAlarm(1, 0, size + 1), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->ReadPreAlarm(1, 0, 0), SV_BAD_ARGUMENT);
    ASSERT_EQ(session->ReadPreAlarm(1, 2, 3), SV_OK);
    EXPECT_EQ(session->PreAlarmData(1, 1, value, no), SV_MONITOR_NOT_READ);
    EXPECT_EQ(session->PreAlarmData(2, 3, value, no), SV_BAD_ARGUMENT);
    EXPECT_EQ(session->PreAlarmData(1, 19, value, no), SV_BAD_ARGUMENT);

    // The motor runs; the alarm stores the status display of that instant.
    amp->SetServoOn(true);
    amp->Motion().StartMove(true);
    amp->Motion().AdvanceClock(300);
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    std::vector<std::string> atAlarm(16);
    for (LONG i = 0; i < 16; ++i) ASSERT_EQ(session->StatusData(i, atAlarm[static_cast<std::size_t>(i)]), SV_OK);
    amp->RaiseAlarm("32");
    amp->Motion().AdvanceClock(500);  // the machine moves on
    ASSERT_EQ(session->ClearAlarm(), SV_OK);
    session->Close();
    ASSERT_EQ(session->Open(15, CONNECT_USB), SV_OK);

    ASSERT_EQ(session->ReadPreAlarm(1, 0, size), SV_OK);
    for (LONG i = 0; i < 16; ++i) {
        ASSERT_EQ(session->PreAlarmData(1, i, value, no), SV_OK);
        EXPECT_EQ(no, "32");
        // The state item reads the pending alarm; the others as the display showed them.
        EXPECT_EQ(value, i == 13 ? "4" : atAlarm[static_cast<std::size_t>(i)]) << i;
    }
    ASSERT_EQ(session->ReadStatus(0, 16), SV_OK);
    ASSERT_EQ(session->StatusData(1, value), SV_OK);
    EXPECT_NE(value, atAlarm[1]);  // the live speed has moved on, the stored one stays
}

}  // namespace
