// The analyzer's parameter guard against the simulated type-20 amplifier through the automation
// server: the two saved analyzer parameters written back into their own rows, the first failure
// ending the restore, the End of the analyzer window leaving test mode 6 only, and the
// test-operation entry's cancel restoring through the folder's wiring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyzer/param_guard.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/com/com.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "testrun/hooks.h"
#include "testrun/test_mode.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {
namespace {

// The amplifier refuses a value outside its range; the link stays.
constexpr LONG kRefused = static_cast<LONG>(0x80070103);

class ParamGuardTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        // The generated analyzer list: row 3 the filter switch selection (PB18), row 13 the
        // low-pass frequency (PB17).
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        ASSERT_EQ(app::AnalyzerParamTable.size(), 14u);
        ASSERT_EQ(app::AnalyzerParamTable[3][5], "PB18");
        ASSERT_EQ(app::AnalyzerParamTable[13][5], "PB17");
        // The test-mode entry checks PA20 on type 20.
        SetRow(2, "0", "20");
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    static void SetRow(int row, const char* group, const char* number) {
        app::AnalyzerParamTable[static_cast<std::size_t>(row)][4] = group;
        app::AnalyzerParamTable[static_cast<std::size_t>(row)][1] = number;
    }
    static std::string Value(const char* group, const char* number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(group, number, type, value), -1);
        return text::Trim(value);
    }
    // The parameter writes since the last clear.
    int Writes() {
        LONG count = 0;
        EXPECT_EQ(control->GetCallCount(u"Parameter_Write2", &count), S_OK);
        return static_cast<int>(count);
    }
    LONG Mode() {
        LONG mode = -1;
        EXPECT_EQ(control->GetTestMode(0, &mode), S_OK);
        return mode;
    }
    void Select(LONG mode) {
        ASSERT_FALSE(comm::device::IsFailure(comm::device::TestRun_SelectRunMode(comm::CurrentComm.Get(), mode)));
    }
};

TEST_F(ParamGuardTest, TheBackupGoesBackIntoTheRowsItCameFrom) {
    ASSERT_EQ(Value("1", "18"), "0000");
    ASSERT_EQ(Value("1", "17"), "3141");
    struct Case {
        const char* what;
        AnalyzerParamBackupValues backup;
        const char* pb18;
        const char* pb17;
        int writes;
    };
    const Case cases[] = {
        {"nothing saved", {"", ""}, "0000", "3141", 0},
        {"one text empty", {"0010", ""}, "0000", "3141", 0},
        {"both saved", {"0010", "1200"}, "0010", "1200", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(control->ResetCounts(), S_OK);
        AnalyzerParamBackup = c.backup;
        EXPECT_TRUE(RestoreAnalyzerParams());
        EXPECT_EQ(Writes(), c.writes);
        EXPECT_EQ(Value("1", "18"), c.pb18);
        EXPECT_EQ(Value("1", "17"), c.pb17);
        // The backup stays for a later restore.
        EXPECT_EQ(AnalyzerParamBackup.row3, c.backup.row3);
    }
}

TEST_F(ParamGuardTest, ARefusedWriteEndsTheRestore) {
    AnalyzerParamBackup = {"0010", "1200"};
    app::AxisIndex = 0;
    comm::AxisAlarmShown[0] = 1;
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", kRefused), S_OK);
    ASSERT_EQ(control->ResetCounts(), S_OK);
    EXPECT_FALSE(RestoreAnalyzerParams());
    EXPECT_EQ(Writes(), 1);  // row 13 not tried
    EXPECT_EQ(comm::AxisAlarmShown[0], 0);
    EXPECT_FALSE(ui.Requests().empty());  // the checker reported it
    // The refusal took the program offline: online again on the same link.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Write2", 0), S_OK);
    app::IsOnline = true;
    comm::SelectCurrentConnection();
    EXPECT_EQ(Value("1", "18"), "0000");
    EXPECT_EQ(Value("1", "17"), "3141");
    // A failed restore leaves the backup: the next one writes the same values.
    EXPECT_TRUE(RestoreAnalyzerParams());
    EXPECT_EQ(Value("1", "18"), "0010");
    EXPECT_EQ(Value("1", "17"), "1200");
}

TEST_F(ParamGuardTest, EndLeavesOnlyTheAnalyzersTestMode) {
    AnalyzerParamBackup = {"0010", "1200"};
    // In another mode (here normal operation): nothing is sent, the flags are cleared.
    tuning::AnalyzerMeasured = tuning::AnalyzerRunActive = true;
    EXPECT_TRUE(LeaveAnalyzerTestMode());
    EXPECT_EQ(Writes(), 0);
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerRunActive);
    EXPECT_EQ(Value("1", "18"), "0000");

    // In mode 6: back to normal operation, the parameters restored.
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Select(6);
    ASSERT_EQ(Mode(), 6);
    app::CurrentTestMode = 6;
    tuning::AnalyzerMeasured = tuning::AnalyzerRunActive = true;
    EXPECT_TRUE(LeaveAnalyzerTestMode());
    EXPECT_EQ(Mode(), 0);
    EXPECT_EQ(app::CurrentTestMode, 0);
    EXPECT_EQ(Value("1", "18"), "0010");
    EXPECT_EQ(Value("1", "17"), "1200");
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerRunActive);

    // A failing mode read: reported, false, the flags still cleared.
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetCurrentMode", kRefused), S_OK);
    tuning::AnalyzerMeasured = tuning::AnalyzerRunActive = true;
    EXPECT_FALSE(LeaveAnalyzerTestMode());
    EXPECT_FALSE(tuning::AnalyzerMeasured);
    EXPECT_FALSE(tuning::AnalyzerRunActive);
}

TEST_F(ParamGuardTest, CancellingTheAnalyzersTestStartRestoresOnce) {
    WireTestRunHook();
    testrun::Hooks().isFormLoaded = [](const std::string&) { return true; };
    testrun::Hooks().isFormOpenInHostMode = [](const std::string&) { return true; };
    testrun::Hooks().isFormUnloading = [](const std::string&) { return false; };
    // The control-mode check reads PA19.
    app::TuningParamTable.assign(2, app::ParamListRow{});
    app::TuningParamTable[1][1] = "19";
    app::TuningParamTable[1][4] = "0";
    app::LoadTestSignalBits();
    AnalyzerParamBackup = {"0010", "1200"};
    // The consent question "0086" answered Cancel.
    ui.Clear();
    ui.PushButton(2);
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    ASSERT_EQ(control->ResetCounts(), S_OK);
    std::int16_t entered = 0, servoOn = 0;
    std::int32_t maxSpeed = 0, maxTc = 0;
    EXPECT_EQ(testrun::EnterTestMode("macana_frm", app::AnalyzerParamTable[2][4], app::AnalyzerParamTable[2][1],
                                     entered, maxSpeed, maxTc, testrun::TestRunMode::Analyzer, servoOn, {}),
              -1);
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0086"});
    EXPECT_EQ(Writes(), 2);
    EXPECT_EQ(Value("1", "18"), "0010");
    EXPECT_EQ(Value("1", "17"), "1200");
    EXPECT_EQ(Mode(), 0);
}

}  // namespace
}  // namespace twr::analyzer
