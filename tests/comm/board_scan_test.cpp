// The motion-board axis scan against the simulated board of a system description.
#include "comm/board_scan.h"
#include "app/host_system.h"
#include "app/shared_param_file.h"
#include "platform/com/oleauto.h"
#include "support/comm_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::comm {
namespace {

// Scans the axes of a simulated motion board and checks what the scan leaves behind. Each test
// first calls UseSystem, which writes the stations as JSON, points an environment variable at the
// file and resets the simulated amplifier. The scan then runs, either directly or through
// app::Main, and fills the parallel lists and the global arrays HostKindPresent and
// BoardAnsweringAxes. The control object supplies the call log and call counts that show which
// commands went out. SetUp resets the global host state before each test.
class BoardScanTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::ResetHostSystem();
        app::ResetSharedParamFile();
        // Set after the resets, so that neither of them can undo it. The board start in the last
        // test ends in this mode too.
        app::HostStartMode = 2;
        app::LoadKindTables();
    }
    void TearDown() override {
        // The environment belongs to the process, so a later test would otherwise still see the
        // path of this test's file.
        unsetenv("TWR_SVCOMM_SYSTEM");
        CommFixture::TearDown();
    }
    // A board at unit 0, head 1 with these stations ("number" is the axis).
    void UseSystem(const std::string& stations) {
        const auto file = tempDir / "system.json";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the reset below.
        std::ofstream(file) << R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1}, "stations": [)" << stations
                            << "]}";
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        // The reset follows setenv so that the new description is in place for it. The log is
        // cleared last and so holds only calls made after UseSystem. A failed ASSERT here leaves
        // this helper, not the calling test.
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
    }
    std::string CallLog() {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        return log.Utf8();
    }
    app::BoardAxisListSet lists;
};

TEST_F(BoardScanTest, FindsTheAnsweringAxesAndTheirKinds) {
    UseSystem(R"({"number": 1, "type": 21, "subKind": 0}, {"number": 3, "type": 24},
                 {"number": 16, "type": 21, "subKind": 3})");
    ASSERT_EQ(ScanBoardStations("0", "1", lists), -1) << CallLog();
    // The lists run in parallel: index 1 is axis 3 in all of them. Its station gives no subKind,
    // which comes out as "0".
    EXPECT_EQ(lists.axisNumbers, (std::vector<std::string>{"1", "3", "16"}));
    EXPECT_EQ(lists.types, (std::vector<std::string>{"21", "24", "21"}));
    EXPECT_EQ(lists.subKinds, (std::vector<std::string>{"0", "0", "3"}));
    EXPECT_FALSE(lists.labels[1].empty());
    // -1 marks a kind that is present. The three stations set slots 1, 5 and 6, and comparing the
    // whole array shows that no other slot was touched.
    EXPECT_EQ(app::HostKindPresent, (std::array<std::int16_t, 7>{0, -1, 0, 0, 0, -1, -1}));
    // The index is the axis number less one, and 1 means answering here, not -1.
    EXPECT_EQ(BoardAnsweringAxes[0], 1);
    EXPECT_EQ(BoardAnsweringAxes[1], 0);
    const std::string log = CallLog();
    EXPECT_NE(log.find("SetSimpleBoard(0, 0, 2000)"), std::string::npos) << log;
    // The axis goes out as two hexadecimal digits, so axis 16 (0x10) is looked for as "10" below.
    EXPECT_NE(log.find("\"07\", 2, \"01\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"07\", 2, \"03\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"07\", 2, \"10\""), std::string::npos) << log;  // axis 16
    // No station has number 2, so this command must not be sent for it.
    EXPECT_EQ(log.find("\"07\", 2, \"02\""), std::string::npos) << log;
    EXPECT_EQ(Calls(u"Close"), 1);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(BoardScanTest, TypeCodesTheProgramDoesNotSupport) {
    // Axis 1: no "0" first (not counted); axis 2: an unknown code (kind K1); axis 4: a known
    // kind whose code reads above 6 (flagged, not listed); axis 5 switched off.
    UseSystem(R"({"number": 1, "type": 21, "boardCode": "1100"}, {"number": 2, "type": 21, "boardCode": "0999"},
                 {"number": 4, "type": 21, "boardCode": "0700"}, {"number": 5, "type": 22})");
    ASSERT_EQ(control->SetBoardAxisAnswering(5, 0), S_OK);
    ASSERT_EQ(ScanBoardStations("0", "1", lists), -1);
    EXPECT_EQ(lists.axisNumbers, (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(lists.types, (std::vector<std::string>{"21", "21"}));
    EXPECT_EQ(BoardAnsweringAxes[0], 0);
    EXPECT_EQ(BoardAnsweringAxes[4], 0);
    EXPECT_EQ(app::HostKindPresent[1], -1);
    EXPECT_EQ(app::HostKindPresent[2], 0);
}

TEST_F(BoardScanTest, NoScanWithoutUnitOrHead) {
    UseSystem(R"({"number": 1, "type": 21})");
    for (const auto& [unit, head] :
         std::vector<std::pair<std::string, std::string>>{{"0", "0"}, {"", "1"}, {"0", ""}}) {
        // Without this, the Close count would add up over the three rounds.
        ASSERT_EQ(control->ResetCounts(), S_OK);
        EXPECT_EQ(ScanBoardStations(unit, head, lists), 0);
        EXPECT_EQ(Calls(u"Open"), 0);
        // Close is called even though nothing was opened.
        EXPECT_EQ(Calls(u"Close"), 1);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(BoardScanTest, FailuresAreReportedOnce) {
    UseSystem(R"({"number": 1, "type": 21})");
    // Another head: the open finds no board there; the checker reports the code.
    EXPECT_EQ(ScanBoardStations("0", "2", lists), 0);
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(ui.Requests().empty());
    EXPECT_EQ(Calls(u"Close"), 1);
    // A refused raw command: reported while CommLost was 0, not again after.
    app::CommLost = false;
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", static_cast<LONG>(0x80010001)), S_OK);
    EXPECT_EQ(ScanBoardStations("0", "1", lists), 0);
    EXPECT_TRUE(app::CommLost);
    // CommLost is now set, so the next scan must fail again without adding a request to this
    // count.
    const std::size_t shown = ui.Requests().size();
    EXPECT_GT(shown, 0u);
    EXPECT_EQ(ScanBoardStations("0", "1", lists), 0);
    EXPECT_EQ(ui.Requests().size(), shown);
    // One Close for each of the three scans, since the counts are not reset in between.
    EXPECT_EQ(Calls(u"Close"), 3);
}

TEST_F(BoardScanTest, BoardStartThroughTheStartUp) {
    UseSystem(R"({"number": 2, "type": 21, "subKind": 1}, {"number": 4, "type": 22})");
    // Undoes the value from SetUp, so that the 2 expected below must come from the start-up
    // itself.
    app::HostStartMode = 0;
    WireLinks();
    testrun::WireModelTableRoutines();
    std::vector<std::string> calls;
    app::Hooks().openLinks = [&calls] {
        calls.push_back("openLinks");
        return true;
    };
    app::Hooks().endProgram = [&calls] { calls.push_back("end"); };
    app::CommandLineText = "/TZC6XX /M0-1";
    app::Main();
    // An "end" entry would mean that the start-up had called endProgram; the first request's text
    // is then printed as a hint.
    ASSERT_EQ(calls, (std::vector<std::string>{"openLinks"})) << (ui.Requests().empty() ? "" : ui.Requests()[0].text);
    EXPECT_EQ(app::HostStartMode, 2);
    EXPECT_EQ(app::BoardAxisList.axisNumbers, (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(app::HostStationLabels, app::BoardAxisList.labels);
    EXPECT_EQ(app::HostStationLabels.size(), 2u);
    // Type 21 with subKind 1 does not use slots 1, 5 or 6 as in the first test, so the sub-kind
    // takes part in choosing the slot.
    EXPECT_EQ(app::HostKindPresent, (std::array<std::int16_t, 7>{0, 0, -1, -1, 0, 0, 0}));
}

}  // namespace
}  // namespace twr::comm
