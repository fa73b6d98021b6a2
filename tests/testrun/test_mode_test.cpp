// The test-operation protocol against the simulated amplifier through the automation server: the
// entry with its checks in their order, the poll that keeps a mode and sees it dropped, the leave,
// the input-signal option, the waits and the link flags.
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "app/app_state.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/raw_param_read.h"
#include "comm/result_checker.h"
#include "params/param_services.h"
#include "platform/com/com.h"
#include "platform/installation/installation.h"
#include "platform/registry/registry.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "testrun/hooks.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"

namespace twr::testrun {
namespace {

constexpr LONG kLinkLost = static_cast<LONG>(0x80010001);

// The JOG window's command block of the shipped descriptions: status, option read and write,
// board state and arming, ready status.
const std::vector<std::string> kJog = {"0C 00", "0C 10", "8C 10", "0C 20", "8C 20", "0C 01"};

LONG SystemCode(int type, int subKind) {
    switch (type) {
    case 20: return 13;
    case 21: return subKind == 0 ? 14 : 140 + subKind;
    case 22: return 15;
    case 23: return 16;
    case 24: return 17;
    default: return 19;
    }
}

class TestModeTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ASSERT_EQ(control->SetClock(1, 5), S_OK);  // 5 ms of the amplifier's clock per call
        Hooks().isFormLoaded = [this](const std::string& name) { return loaded.count(name) > 0; };
        Hooks().isFormOpenInHostMode = [this](const std::string& name) {
            return app::HostStartMode == 0 || loaded.count(name) > 0;
        };
        Hooks().isFormUnloading = [](const std::string&) { return false; };
        Hooks().showNotice = [this] { notice = true; };
        Hooks().unloadNotice = [this] { notice = false; };
        TimeOfDaySource().pause = [] {};
    }
    void TearDown() override {
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }

    // The amplifier of this type online by USB, the program's tables of that type.
    void Use(int type, int subKind = 0) {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->Close(&ret), S_OK);  // a link of another type before
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(SystemCode(type, subKind), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::AmplifierSubKind = static_cast<std::int16_t>(subKind);
        app::LoadTestSignalBits();
        // The control-mode check reads PA19; the type-20 check PA20.
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        app::AnalyzerParamTable.assign(3, app::ParamListRow{});
        app::AnalyzerParamTable[2][1] = "20";
        app::AnalyzerParamTable[2][4] = "0";
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    // The answers of the next message boxes, then OK.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
    }
    // The members called since the last clear, in order (their arguments left out), without the
    // reads of the parameter and identity checks.
    std::vector<std::string> Members() {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n")) {
            const std::string member = line.substr(0, line.find('('));
            if (member.rfind("TestRun_", 0) == 0 || member.rfind("PointTable_", 0) == 0 ||
                member.rfind("Generic_", 0) == 0)
                out.push_back(member);
        }
        return out;
    }
    std::string CallLog() {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        return log.Utf8();
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    // A direct switch of the amplifier's mode, as another window would make it.
    void Select(LONG mode) {
        ASSERT_FALSE(comm::device::IsFailure(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), mode)));
    }

    struct Entry {
        std::int16_t result = 0, entered = 9, servoOnAtEntry = 9;
        std::int32_t maxSpeed = 0, maxTimeConstant = 0;
    };
    Entry Enter(const std::string& window = "jogope_frm", std::int32_t mode = 1,
                const std::vector<std::string>& host = {kJog[3], kJog[4]}) {
        Entry e;
        e.result = EnterTestMode(window, app::AnalyzerParamTable[2][4], app::AnalyzerParamTable[2][1], e.entered,
                                 e.maxSpeed, e.maxTimeConstant, mode, e.servoOnAtEntry, host);
        return e;
    }
    std::set<std::string> loaded{"jogope_frm"};
    bool notice = false;
};

TEST_F(TestModeTest, NormalEntryCallsInStepOrderAndHoldsTheMode) {
    Use(21);
    const Entry e = Enter();
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.entered, 1);
    EXPECT_EQ(e.servoOnAtEntry, 0);
    EXPECT_EQ(e.maxSpeed, 4500);
    EXPECT_EQ(e.maxTimeConstant, 20000);
    EXPECT_EQ(app::CurrentTestMode, 1);
    EXPECT_EQ(app::ParamListStation, "-1");
    EXPECT_EQ(Mode(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
    EXPECT_EQ(Members(),
              (std::vector<std::string>{"TestRun_GetCurrentMode2", "TestRun_GetSON", "TestRun_GetMaxSpeed",
                                        "TestRun_GetMaxTC", "TestRun_SelectRunMode", "TestRun_GetCurrentMode"}));
}

// Entering the mode the amplifier holds is allowed; another mode refuses with its reason.
TEST_F(TestModeTest, AnotherActiveModeRefusesWithItsReason) {
    Use(21);
    Select(1);
    EXPECT_EQ(Enter().result, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});

    Select(0);
    Select(3);
    Answers({});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    const Entry e = Enter();
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(e.entered, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0045"});
    EXPECT_EQ(app::CurrentTestMode, 3);
    EXPECT_EQ(Members(), std::vector<std::string>{"TestRun_GetCurrentMode2"});
    EXPECT_EQ(Mode(), 3);
}

TEST_F(TestModeTest, TypeTwentyChecksTheFourthDigitOfItsParameter) {
    Use(20);
    ASSERT_EQ(control->SetInputBits((LONG{1} << app::TestSignalBits[2]) | (LONG{1} << app::TestSignalBits[3])), S_OK);
    struct Case {
        const char* value;
        LONG refusal;
        std::int16_t result;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"0010", 0, 0, {"0086"}},
        {"0011", 0, -1, {"0077"}},
        {"0010", static_cast<LONG>(0x80070102), -1, {"0250"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value + std::string(c.refusal ? " refused" : ""));
        Select(0);
        ASSERT_EQ(control->PokeParameter(0, 20, com::Utf8ToUtf16(c.value).c_str()), S_OK);
        ASSERT_EQ(control->RefuseCommand(u"Parameter_Read2", c.refusal), S_OK);
        Answers({});
        app::IsOnline = true;
        EXPECT_EQ(Enter().result, c.result);
        EXPECT_EQ(Shown(), c.shown);
        if (c.shown[0] == "0077") {
            EXPECT_EQ(ui.Requests().back().style, 0);
        }
    }
}

// The readiness flag, the servo-on input and the consent.
TEST_F(TestModeTest, SignalsAndConsentDecideTheEntry) {
    Use(21);
    // The external servo-on input on: the flag is false, type 21's signal-off message.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    EXPECT_EQ(Enter().result, -1);
    ASSERT_EQ(ui.Requests().size(), 1u);  // "0299" (its text is that of other types' messages too)
    EXPECT_EQ(Shown(), std::vector<std::string>{"0325"});
    EXPECT_EQ(Calls(u"TestRun_SelectRunMode"), 0);
    ASSERT_EQ(control->SetServoOn(0), S_OK);

    // Cancel at the consent: the analyzer's parameters are restored, JOG's are not.
    int restored = 0;
    Hooks().restoreAnalyzerParams = [&] { ++restored; };
    for (const char* window : {"macana_frm", "jogope_frm"}) {
        SCOPED_TRACE(window);
        Answers({2});
        restored = 0;
        EXPECT_EQ(Enter(window, 6).result, -1);
        EXPECT_EQ(restored, std::string(window) == "macana_frm" ? 1 : 0);
        EXPECT_EQ(Mode(), 0);
    }
}

// Types 20, 23 and 25 skip the signal-off check: with the servo-on input on, the model's leave
// decides.
TEST_F(TestModeTest, ServoOnAtEntryNeedsTheAmplifiersLeave) {
    Use(20);  // its description allows it
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Entry e = Enter();
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.servoOnAtEntry, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0091", "9763"}));

    Select(0);
    Use(23);  // its description does not
    Answers({});
    e = Enter();
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(e.entered, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0071"}));
    EXPECT_EQ(Mode(), 0);
}

TEST_F(TestModeTest, StepFeedChecksThePointTableAndPositioningMode) {
    Use(25);
    ASSERT_EQ(control->SetPointCount(0), S_OK);
    EXPECT_EQ(Enter("stepsend_frm", 5).result, -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9762"});

    ASSERT_EQ(control->SetPointCount(-1), S_OK);
    ASSERT_EQ(control->SetPositionMode(5), S_OK);
    Answers({});
    EXPECT_EQ(Enter("stepsend_frm", 5).result, -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0393"});
    EXPECT_EQ(PositionMode, 5);

    ASSERT_EQ(control->SetPositionMode(7), S_OK);
    Answers({});
    EXPECT_EQ(Enter("stepsend_frm", 5).result, 0);
    EXPECT_EQ(Mode(), 5);
}

TEST_F(TestModeTest, TurretCheckWithoutTheStepFeedWindowRefuses) {
    Use(23);
    EXPECT_EQ(Enter("stepsend_frm", 5).result, -1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Mode(), 0);
    Hooks().turretDriveCheck = [] { return true; };
    EXPECT_EQ(Enter("stepsend_frm", 5).result, 0);
}

// Types 20, 23 and 25 warn when the two test input bits are not both on, and enter anyway.
TEST_F(TestModeTest, MissingTestInputsWarnOnly) {
    Use(23);
    const LONG field2 = LONG{1} << app::TestSignalBits[2];
    const LONG field3 = LONG{1} << app::TestSignalBits[3];
    ASSERT_EQ(control->SetInputBits(field2), S_OK);
    Entry e = Enter();
    EXPECT_EQ(e.result, 0);
    EXPECT_EQ(e.entered, 1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "9763"}));

    Select(0);
    ASSERT_EQ(control->SetInputBits(field2 | field3), S_OK);
    Answers({});
    EXPECT_EQ(Enter().result, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0086"});
}

// The amplifier not taking the mode refuses the entry; a failed read-back leaves the mode of the
// first read.
TEST_F(TestModeTest, TheModeReadBackMustBeTheOneAskedFor) {
    Use(21);
    ASSERT_EQ(control->IgnoreNextModeSwitch(), S_OK);
    Entry e = Enter();
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(e.entered, 0);
    EXPECT_EQ(app::CurrentTestMode, 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0086", "0269"}));

    Answers({});
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", static_cast<LONG>(0x80010014)), S_OK);
    e = Enter();
    EXPECT_EQ(e.result, -1);
    EXPECT_EQ(app::CurrentTestMode, 0);
    EXPECT_EQ(Mode(), 1);  // the amplifier is in the mode; the window does not leave it
}

class HostBoardTest : public TestModeTest {
protected:
    // A motion board with a type-21 amplifier on axis 1, the board's own link open, host mode 2.
    void UseBoard() {
        const auto file = tempDir / "system.json";
        std::ofstream(file) << R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1},
                                   "stations": [{"number": 1, "type": 21, "subKind": 0}]})";
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->SetClock(1, 5), S_OK);
        Use(21);
        LONG ret = -1;
        ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 2000, &ret), S_OK);
        ASSERT_EQ(comm::BoardComm->Open(2000, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::HostStartMode = 2;
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
};

TEST_F(HostBoardTest, TheBoardGivesTheConsentAndIsArmedWithTheGuardWord) {
    UseBoard();
    // The board is not armed: "0309"; Cancel refuses before anything is switched.
    Answers({2});
    EXPECT_EQ(Enter().result, -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0309"});
    EXPECT_EQ(ui.Requests()[0].style, 49);
    // OK with the window gone.
    loaded.clear();
    Answers({});
    EXPECT_EQ(Enter().result, -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0309", "0332"}));
    // OK with the window there: armed, entered, no "0086"; the guard word never reaches the log.
    loaded.insert("jogope_frm");
    Answers({});
    EXPECT_EQ(Enter().result, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0309"});
    EXPECT_EQ(Mode(), 1);
    const std::string log = CallLog();
    EXPECT_NE(log.find("\"8C\", \"20\", 4, \"****\""), std::string::npos) << log;
    EXPECT_EQ(log.find(comm::CommandGuardWord()), std::string::npos) << log;
}

TEST_F(HostBoardTest, TheBoardMustConfirmTheArmedState) {
    UseBoard();
    // The state drops again before the re-read: "0311" (three lines), the mode not switched.
    params::WaitClockSource().pause = [this] { control->DropTestMode(-1); };
    Answers({});
    EXPECT_EQ(Enter().result, -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0309", "0311"}));
    EXPECT_EQ(ui.Requests().back().style, 48);
    EXPECT_EQ(Mode(), 0);
}

TEST_F(HostBoardTest, AnotherGuardWordIsRefusedByTheBoard) {
    UseBoard();
    ASSERT_EQ(reg::SetString(reg::Hive::LocalMachine, install::InstallationKey, comm::kCommandGuardWordValue, "1234"),
              ERROR_SUCCESS);
    comm::ResetCommandGuardWord();
    Answers({});
    EXPECT_EQ(Enter().result, -1);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0309", "0250"}));
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(CallLog().find("1234"), std::string::npos);
}

// A window polling every 50 ms keeps the mode; when it stops, the amplifier drops the mode and the
// next poll sees it once. Then the mode is left again.
TEST_F(TestModeTest, ThePollKeepsTheModeUntilItStops) {
    Use(21);
    ASSERT_EQ(Enter().result, 0);
    Answers({});
    std::string status;
    std::int16_t close = 9;
    for (int tick = 0; tick < 60; ++tick) {
        ASSERT_EQ(control->AdvanceClock(50), S_OK);
        ASSERT_EQ(RefreshTestMode(1, status, kJog[0], close), 0) << tick;
    }
    EXPECT_EQ(close, 0);
    EXPECT_EQ(status, "0000");  // ready and still
    EXPECT_TRUE(Shown().empty());

    ASSERT_EQ(control->AdvanceClock(2500), S_OK);
    EXPECT_EQ(RefreshTestMode(1, status, kJog[0], close), -1);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0269"});
    EXPECT_FALSE(app::CommLost);

    // Kind 3 reads no status word.
    Select(2);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    status = "kept";
    EXPECT_EQ(RefreshTestMode(3, status, "", close), 0);
    EXPECT_EQ(status, "kept");
    EXPECT_EQ(Members(), (std::vector<std::string>{"TestRun_GetCurrentMode", "TestRun_Refresh"}));

    ASSERT_EQ(control->ClearCallLog(), S_OK);
    LeaveTestMode();
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(app::CurrentTestMode, 0);
    EXPECT_EQ(Members(),
              (std::vector<std::string>{"TestRun_SetPermission", "TestRun_SelectRunMode", "TestRun_GetCurrentMode"}));
    EXPECT_NE(CallLog().find("TestRun_SetPermission(3, 1)"), std::string::npos) << CallLog();
    LONG permission = 0;
    ASSERT_EQ(control->GetTestPermission(0, &permission), S_OK);
    EXPECT_EQ(permission, 1);
}

TEST_F(TestModeTest, AnAlarmOrALostLinkEndsThePoll) {
    Use(21);
    ASSERT_EQ(Enter().result, 0);
    std::string status;
    std::int16_t close = 9;
    // An alarm: the alarm's message, close without a lost link.
    Answers({});
    ASSERT_EQ(control->RaiseAlarm(u"16"), S_OK);
    EXPECT_EQ(RefreshTestMode(1, status, kJog[0], close), -1);
    EXPECT_EQ(close, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0004"});
    EXPECT_FALSE(app::CommLost);
    ASSERT_EQ(control->RaiseAlarm(u"none"), S_OK);
    // A dropped link: the window closes and the link is marked lost.
    Answers({});
    ASSERT_EQ(control->DropLink(), S_OK);
    EXPECT_EQ(RefreshTestMode(1, status, kJog[0], close), -1);
    EXPECT_EQ(close, 0);
    EXPECT_TRUE(app::CommLost);
}

TEST_F(TestModeTest, LeavingStopsAtTheFirstRefusal) {
    Use(21);
    ASSERT_EQ(Enter().result, 0);
    app::CurrentTestMode = 5;
    Answers({});
    ASSERT_EQ(control->RefuseCommand(u"TestRun_SetPermission", static_cast<LONG>(0x80A00102)), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    LeaveTestMode();
    EXPECT_EQ(Members(), std::vector<std::string>{"TestRun_SetPermission"});
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_EQ(app::CurrentTestMode, 5);
}

TEST_F(TestModeTest, InputOptionReleasesOneDirectionAndTogglesItsBit) {
    Use(21);
    ASSERT_EQ(Enter().result, 0);
    const LONG servo = LONG{1} << app::TestSignalBits[1];
    const LONG forward = LONG{1} << app::TestSignalBits[4];
    const LONG reverse = LONG{1} << app::TestSignalBits[5];
    const LONG option = LONG{1} << app::TestSignalBits[9];
    ASSERT_EQ(comm::device::TestRun_SetDI(comm::CurrentComm.Get(), servo | forward | reverse), -1);
    std::string reply;
    ASSERT_EQ(comm::device::Generic_CommandData(comm::CurrentComm.Get(), "8C", "10", 8, "00F00000", 0, reply), -1);
    // Released: field 4 cleared only, bit 9 inverted.
    Answers({});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_TRUE(ApplyTestInputOption(1, {kJog[1], kJog[2]}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0276"});
    char word[16];
    std::snprintf(word, sizeof word, "%08X", 0x00F00000u ^ static_cast<unsigned>(option));
    EXPECT_NE(CallLog().find("TestRun_SetDI(" + std::to_string(servo | reverse) + ")"), std::string::npos) << CallLog();
    EXPECT_NE(CallLog().find(std::string("\"8C\", \"10\", 8, \"") + word + "\""), std::string::npos) << CallLog();
    // Set: bit 9 added, the input word not written.
    Answers({});
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_TRUE(ApplyTestInputOption(0, {kJog[1], kJog[2]}));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0274"});
    EXPECT_EQ(CallLog().find("TestRun_SetDI"), std::string::npos);
    std::snprintf(word, sizeof word, "%08X", 0x00F00000u | static_cast<unsigned>(option));
    EXPECT_NE(CallLog().find(std::string("\"") + word + "\""), std::string::npos) << CallLog();
}

TEST_F(TestModeTest, TheInputWaitEndsOnTimeAcrossMidnight) {
    Use(21);
    double now = 0;
    int reads = 0;
    TimeOfDaySource().now = [&] { return now; };
    TimeOfDaySource().pause = [&] {
        ++reads;
        now += 0.25;
        if (now >= 86400) now -= 86400;
    };
    std::int16_t alarm = 9;
    EXPECT_EQ(WaitForInputState(0, alarm), "0");
    EXPECT_EQ(reads, 0);
    now = 86399.5;
    EXPECT_EQ(WaitForInputState(2, alarm), "0");
    EXPECT_EQ(reads, 12);  // about 3 s of 0.25 s steps
    EXPECT_EQ(alarm, 0);
    // With the servo on in a test mode the ready output comes on within the wait.
    ASSERT_EQ(Enter().result, 0);
    ASSERT_EQ(comm::device::TestRun_SetDI(comm::CurrentComm.Get(), LONG{1} << app::TestSignalBits[1]), -1);
    TimeOfDaySource().pause = [&] {
        now += 0.05;
        control->AdvanceClock(50);
    };
    EXPECT_EQ(WaitForInputState(5, alarm), "1");
    // An alarm: the flag; a dropped link: an empty text at once.
    ASSERT_EQ(control->RaiseAlarm(u"16"), S_OK);
    Answers({});
    EXPECT_EQ(WaitForInputState(0, alarm), "0");
    EXPECT_EQ(ReadDioState(alarm), "0");
    EXPECT_EQ(alarm, 1);
    ASSERT_EQ(control->DropLink(), S_OK);
    EXPECT_EQ(WaitForInputState(5, alarm), "");
}

class ServoReadyTest : public TestModeTest {
protected:
    void SetUp() override {
        TestModeTest::SetUp();
        Use(21, 2);
        ASSERT_EQ(Enter().result, 0);
        // Each pass of the poll lets 20 ms of the amplifier's clock pass.
        app::Hooks().processEvents = [this] {
            control->AdvanceClock(20);
            if (duringPoll) duringPoll();
        };
        Answers({});
    }
    std::function<void()> duringPoll;
    std::int16_t outcome = 0;
};

TEST_F(ServoReadyTest, ReadinessReachedEndsThePollForAStartAgain) {
    EXPECT_FALSE(WaitServoReady("0C", "01", 3, outcome));
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9741", "9760"}));
    EXPECT_FALSE(notice);
    // Now ready: True at once, nothing asked.
    Answers({});
    outcome = 0;
    EXPECT_TRUE(WaitServoReady("0C", "01", 4, outcome));
    EXPECT_EQ(outcome, 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ServoReadyTest, CancelModeEndAndAClosedWindowStopIt) {
    // Cancel at the question.
    Answers({2});
    EXPECT_FALSE(WaitServoReady("0C", "01", 4, outcome));
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(CallLog().find("TestRun_SetDI"), std::string::npos);
    // The mode ends during the poll: "0388", outcome 3.
    ASSERT_EQ(control->HoldReadyStatus(1), S_OK);
    Answers({});
    duringPoll = [this] { control->DropTestMode(0); };
    EXPECT_FALSE(WaitServoReady("0C", "01", 3, outcome));
    EXPECT_EQ(outcome, 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"9741", "0388"}));
    EXPECT_FALSE(notice);
    // The window closes during the poll: no message, the notice gone.
    Select(1);
    Answers({});
    outcome = 0;
    duringPoll = [this] { loaded.clear(); };
    EXPECT_FALSE(WaitServoReady("0C", "01", 3, outcome));
    EXPECT_EQ(outcome, 2);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9741"});
    EXPECT_FALSE(notice);
}

TEST_F(TestModeTest, SubKindsWithoutAReadyStatusStartAtOnce) {
    Use(21, 1);
    std::int16_t outcome = 0;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    EXPECT_TRUE(WaitServoReady("0C", "01", 3, outcome));
    EXPECT_TRUE(Members().empty());
}

TEST_F(TestModeTest, LinkFlagsByStartAndConnection) {
    struct Case {
        std::int16_t hostMode, device;
        bool linkUp, online, opened;
        std::array<std::int16_t, 7> kinds;
        std::array<bool, 6> flags;
    };
    const std::array<std::int16_t, 7> k56{0, 0, 0, 0, 0, -1, -1};
    const Case cases[] = {
        {0, 1, false, true, true, {}, {false, false, false, false, false, false}},  // USB, device gone
        {0, 1, true, false, true, {}, {true, false, false, false, false, false}},
        {0, 0, false, true, true, {}, {true, false, false, false, false, false}},  // serial follows IsOnline
        {0, 0, true, false, true, {}, {false, false, false, false, false, false}},
        {1, 0, true, true, true, k56, {false, false, false, false, true, true}},
        {1, 0, true, true, false, k56, {false, false, false, false, false, false}},
        {3, 0, true, true, true, k56, {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hostMode << " " << c.device << " " << c.linkUp << c.online << c.opened);
        app::HostStartMode = c.hostMode;
        app::ConnectDevice.device = c.device;
        app::HostKindPresent = c.kinds;
        comm::DeviceLinkUp = c.linkUp;
        comm::DeviceLinkOpened = c.opened;
        std::array<bool, 6> flags{};
        GetUnitLinkFlags(comm::DeviceLinkUp, true, c.online, true, flags);
        EXPECT_EQ(flags, c.flags);
    }
}

// A shell that records the main-menu switches.
struct MenuShell : app::MainShell {
    std::vector<std::pair<int, int>> switches;
    void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t&) override {
        switches.emplace_back(code, flag);
    }
};

TEST_F(TestModeTest, MenuStatesFollowTheFirstAndLastTestWindow) {
    MenuShell shell;
    app::SetShell(&shell);
    loaded = {"jogope_frm"};
    for (std::int16_t mode : {0, 1}) {
        app::HostStartMode = mode;
        SetTestWindowMenuState(0, "jogope_frm");
    }
    EXPECT_TRUE(shell.switches.empty());
    app::HostStartMode = 2;
    SetTestWindowMenuState(0, "jogope_frm");
    EXPECT_EQ(shell.switches, (std::vector<std::pair<int, int>>{{6, 0}, {5, -1}}));
    // A second window closes while the first stays: nothing changes.
    shell.switches.clear();
    loaded = {"jogope_frm", "TestSel_frm"};
    SetTestWindowMenuState(-1, "TestSel_frm");
    EXPECT_TRUE(shell.switches.empty());
    // The last closes.
    loaded = {"jogope_frm"};
    SetTestWindowMenuState(-1, "jogope_frm");
    EXPECT_EQ(shell.switches, (std::vector<std::pair<int, int>>{{5, 0}, {6, -1}}));
    app::SetShell(nullptr);
}

}  // namespace
}  // namespace twr::testrun
