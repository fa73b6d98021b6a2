// The multi-axis monitor and its selection window as an engineer uses them on a host-started
// program: against the simulated system of stations through the real COM path, in host-start
// mode 1 (three stations behind the controller's route) and mode 2 (axes behind a motion board),
// the polling timer fired by the test, buttons clicked and the amplifier's call log read.
#include <gtest/gtest.h>

#include <QMetaObject>
#include <QMouseEvent>
#include <QTableWidget>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/hooks.h"
#include "app/shared_param_file.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/identity_checks.h"
#include "comm/station_selection.h"
#include "monitor/gui/monimlt_frm.h"
#include "monitor/multi_axis_monitor.h"
#include "monitor_gui_fixture.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "support/shown_messages.h"

namespace twr::monitor::test {
namespace {

constexpr forms::VbColor kGrey = forms::RGB(128, 128, 128);
constexpr forms::VbColor kNoItem = forms::RGB(224, 224, 224);

class MultiAxisMonitorTest : public MonitorGuiFixture {
protected:
    void SetUp() override {
        MonitorGuiFixture::SetUp();
        for (int i = 0; i < 20; ++i) Answer(1);
        // The state names the main window gives the state codes.
        comm::MonitorCodeTexts = {"Ready", "Servo on", "Alarm", "Warning", "Test", "Other"};
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "", "", "", "MODEL-K6"};
        app::HostMonitorItemFile = "MoniItm21_0.dat";
        app::HostSpecialSettingsFiles = {"SpSet21.dat", "SpSet21.dat", "SpSet21.dat", "SpSet21.dat", "SpSet22.dat"};
    }
    void TearDown() override {
        forms::ResetForms();
        ResetMultiAxisMonitorState();
        comm::CurrentComm.Reset();
        comm::CloseStations(probe);
        if (systemUsed_) unsetenv("TWR_SVCOMM_SYSTEM");
        MonitorGuiFixture::TearDown();
    }
    void UseSystem(const std::string& json) {
        const std::filesystem::path file = tempDir / "system.json";
        std::ofstream(file) << json;
        setenv("TWR_SVCOMM_SYSTEM", file.c_str(), 1);
        systemUsed_ = true;
        ASSERT_EQ(control->ResetAmplifier(), S_OK);
    }
    // Mode 1: stations 2 and 7 of kind K1 (21/0) and 5 of kind K2 (22) behind the controller.
    void UseHostStations() {
        UseHostControllerRoute();
        UseSystem(R"({"controller":"ZM48D","cpuType":1569,"stations":[)"
                  R"({"number":2,"type":21,"subKind":0},{"number":5,"type":22,"subKind":0},)"
                  R"({"number":7,"type":21,"subKind":0}]})");
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::HostKindPresent[2] = -1;
        app::HostStationList = {"2", "5", "7"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K1"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "0"};
        UseProgramObjects();
    }
    // The main program's own objects on the project's first station, as the start-up leaves them.
    void UseProgramObjects() {
        app::AmplifierType = 21;
        ASSERT_TRUE(comm::OpenStations(probe));
        ASSERT_TRUE(comm::SelectStation(0, probe, true));
        comm::CurrentComm = probe.current;
    }
    // Mode 2: axis 1 of kind K1 and axes 4 and 5 of type 24 behind the board at unit 0, head 1.
    void UseBoardAxes() {
        UseSystem(R"({"controller": "ZC6XX", "board": {"unit": 0, "head": 1}, "stations": [)"
                  R"({"number": 1, "type": 21, "subKind": 0}, {"number": 4, "type": 24},)"
                  R"({"number": 5, "type": 24}]})");
        app::HostStartMode = 2;
        app::BoardUnit = "0";
        app::BoardHead = "1";
        // The scan names the axes' models by the kinds table.
        app::LoadKindTables();
        const auto& k = app::KindTypeText;
        app::BoardAxisList = {{"1", "4", "5"}, {k[1], k[6], k[6]}, {"21", "24", "24"}, {"0", "0", "0"}, {}};
        app::HostKindPresent.fill(0);
        app::HostKindPresent[1] = -1;
        app::HostKindPresent[6] = -1;
        LONG ret = -1;
        ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::BoardComm->Open(2000, 3, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        UseProgramObjects();
    }
    moniMlt_frm& Open() {
        forms::Form* f = forms::ShowForm("moniMlt_frm");
        QApplication::processEvents();
        auto* w = dynamic_cast<moniMlt_frm*>(f);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    static bool Loaded(const char* name) {
        for (forms::Form* f : forms::LoadedForms())
            if (f->Name() == name) return true;
        return false;
    }
    // Select clicked: the selection window it opens.
    static moniMltSel_frm* OpenSelection(moniMlt_frm& w) {
        Click(*w.Command1[0]);
        QApplication::processEvents();
        return Selection();
    }
    static moniMltSel_frm* Selection() {
        for (forms::Form* f : forms::LoadedForms())
            if (f->Name() == "moniMltSel_frm") return dynamic_cast<moniMltSel_frm*>(f);
        return nullptr;
    }
    static std::vector<std::string> Row(moniMlt_frm& w, int row) {
        std::vector<std::string> cells;
        for (int c = 0; c < 6; ++c) cells.push_back(w.MSFlexGrid1->TextMatrix(row, c));
        return cells;
    }
    static forms::VbColor Back(moniMlt_frm& w, int row, int col) {
        w.MSFlexGrid1->SetRow(row);
        w.MSFlexGrid1->SetCol(col);
        return w.MSFlexGrid1->CellBackColor();
    }
    std::vector<std::string> Messages() { return twr::test::ShownMessages(ui, dataDir); }
    bool systemUsed_ = false;
    comm::StationObjectSet probe;
};

// Three answering stations: a row each; per axis one addressing, one block read over the
// axis's code range and one value call per slot.
TEST_F(MultiAxisMonitorTest, PollsEveryStationWithOneBlockReadEach) {
    UseHostStations();
    moniMlt_frm& w = Open();
    ASSERT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 200);
    w.Timer1->SetEnabled(false);  // the test's own tick only: the window's may come due meanwhile
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 4);
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    w.Timer1_Timer();
    EXPECT_EQ(Log("Monitor_Read").size(), 3u);
    for (const std::string& line : Log("Monitor_Read")) EXPECT_NE(line.find("0, 0, 5"), std::string::npos) << line;
    EXPECT_EQ(Log("Monitor_GetMonitorData").size(), 15u);
    EXPECT_EQ(Log("SetAccess").size(), 3u);
    for (int r = 1; r <= 3; ++r) {
        const auto cells = Row(w, r);
        EXPECT_EQ(cells[0], app::HostStationList[static_cast<std::size_t>(r - 1)]);
        for (int c = 1; c <= 5; ++c) EXPECT_NE(cells[static_cast<std::size_t>(c)], "----") << r << "," << c;
        EXPECT_NE(Back(w, r, 0), kGrey);
    }
    EXPECT_TRUE(Messages().empty());
}

// A station switched off is dashed with a grey axis cell; switched on again it recovers.
TEST_F(MultiAxisMonitorTest, SilentStationIsDashedAndRecovers) {
    UseHostStations();
    moniMlt_frm& w = Open();
    w.Timer1_Timer();
    ASSERT_EQ(control->SetStationAnswering(5, 0), S_OK);
    w.Timer1_Timer();
    EXPECT_EQ(Row(w, 2), (std::vector<std::string>{"5", "----", "----", "----", "----", "----"}));
    EXPECT_EQ(Back(w, 2, 0), kGrey);
    EXPECT_NE(Row(w, 1)[1], "----");
    ASSERT_EQ(control->SetStationAnswering(5, 1), S_OK);
    w.Timer1_Timer();
    EXPECT_NE(Row(w, 2)[1], "----");
    EXPECT_NE(Back(w, 2, 0), kGrey);
    EXPECT_TRUE(Loaded("moniMlt_frm"));
}

// Offline: "0221" once, every row dashed and grey, Clear disabled, nothing sent.
TEST_F(MultiAxisMonitorTest, OfflineOpenShowsTheDummyDisplay) {
    UseHostStations();
    app::IsOnline = false;
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    moniMlt_frm& w = Open();
    EXPECT_EQ(Messages(), (std::vector<std::string>{"0221"}));
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 4);
    for (int r = 1; r <= 3; ++r) {
        EXPECT_EQ(Row(w, r)[3], "----");
        EXPECT_EQ(Back(w, r, 0), kGrey);
    }
    EXPECT_FALSE(w.Command1[2]->Enabled());
    EXPECT_FALSE(w.Timer1->Enabled());
    EXPECT_TRUE(Log("").empty());
}

// Without a usable axis list the activation is a run-time error: "0039", the window closes.
TEST_F(MultiAxisMonitorTest, NoHostModeOrTooManyPositionsCloses) {
    for (bool tooMany : {false, true}) {
        SCOPED_TRACE(tooMany ? "33 positions" : "normal start");
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(1);
        comm::CurrentComm.Reset();
        comm::CloseStations(probe);
        UseHostStations();
        if (tooMany) {
            app::HostStationList.assign(33, "");
            app::HostStationList[0] = "2";
        } else {
            app::HostStartMode = 0;
        }
        Open();
        EXPECT_EQ(Messages(), (std::vector<std::string>{"0039"}));
        EXPECT_FALSE(Loaded("moniMlt_frm"));
        for (std::int16_t f : MltMonitorAxisFlags) EXPECT_EQ(f, 0);
    }
}

// No axis in the list: only the title row, the tables sized for one axis.
TEST_F(MultiAxisMonitorTest, EmptyAxisListLeavesTheTitleRow) {
    UseHostStations();
    app::HostStationList = {"", "", ""};
    moniMlt_frm& w = Open();
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 1);
    EXPECT_EQ(MltMonitorSlotCodes.size(), 1u);
    EXPECT_EQ(MltMonitorReadRange.size(), 1u);
    w.Timer1_Timer();
    EXPECT_TRUE(Loaded("moniMlt_frm"));
}

// The answer-flag read refused while polling: CommLost set and the window closes.
TEST_F(MultiAxisMonitorTest, RefusedAnswerFlagsLoseTheLink) {
    UseHostStations();
    moniMlt_frm& w = Open();
    ASSERT_EQ(control->RefuseCommand(u"System_GetAmplifierInfo", static_cast<LONG>(0x80010001)), S_OK);
    w.Timer1_Timer();
    EXPECT_TRUE(app::CommLost);
    EXPECT_FALSE(Loaded("moniMlt_frm"));
}

// The selection window: only listed stations can be ticked; a slot set to no item greys its
// column and is never read; an unticked axis leaves the grid; Cancel resumes the old choice.
TEST_F(MultiAxisMonitorTest, SelectionChangesAxesAndItems) {
    UseHostStations();
    moniMlt_frm& w = Open();
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    EXPECT_FALSE(w.Timer1->Enabled());
    for (int k = 0; k < kMltAxisPositions; ++k) {
        const bool listed = k == 1 || k == 4 || k == 6;
        EXPECT_EQ(sel->Check1[k]->Enabled(), listed) << k;
        EXPECT_EQ(sel->Check1[k]->Value(), listed ? 1 : 0) << k;
    }
    EXPECT_EQ(sel->Combo1[0]->ListIndex(), 1);
    sel->Check1[4]->SetValue(0);       // station 5 off
    sel->Combo1[1]->SetListIndex(0);   // slot 1: no item
    sel->Combo1[2]->SetListIndex(13);  // slot 2: item 13
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    EXPECT_EQ(Selection(), nullptr);
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 200);
    ASSERT_EQ(w.MSFlexGrid1->Rows(), 3);
    EXPECT_EQ(Row(w, 2)[0], "7");
    EXPECT_EQ(Back(w, 1, 2), kNoItem);
    w.Timer1->SetEnabled(false);  // the test's own tick only
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    w.Timer1_Timer();
    EXPECT_EQ(Log("Monitor_GetMonitorData").size(), 8u);  // four slots on two axes
    for (const std::string& line : Log("Monitor_GetMonitorData"))
        EXPECT_EQ(line.find("(1)"), std::string::npos) << line;
    EXPECT_EQ(Log("Monitor_Read").size(), 2u);
    w.Timer1->SetEnabled(true);

    // Reopening shows the last OK's choice; Cancel changes nothing and resumes.
    sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->Check1[4]->Value(), 0);
    EXPECT_EQ(sel->Combo1[1]->ListIndex(), 0);
    EXPECT_EQ(sel->Combo1[2]->ListIndex(), 13);
    Click(*sel->Command1[1]);
    QApplication::processEvents();
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.MSFlexGrid1->Rows(), 3);
}

// Every slot on no item: the columns greyed, the codes "0", no block read.
TEST_F(MultiAxisMonitorTest, AllSlotsWithoutItemReadNothing) {
    UseHostStations();
    moniMlt_frm& w = Open();
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    for (auto& c : sel->Combo1) c->SetListIndex(0);
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    for (const auto& codes : MltMonitorSlotCodes)
        for (const std::string& c : codes) EXPECT_EQ(c, "0");
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(Back(w, 1, c), kNoItem);
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    w.Timer1_Timer();
    EXPECT_TRUE(Log("Monitor_Read").empty());
    EXPECT_TRUE(Log("Monitor_GetMonitorData").empty());
}

// The type-22 station shows its state item as a state name, the type-21 ones the raw text.
TEST_F(MultiAxisMonitorTest, StateItemOfType22IsNamed) {
    UseHostStations();
    moniMlt_frm& w = Open();
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    sel->Combo1[0]->SetListIndex(kStandardStateItemIndex + 1);
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    w.Timer1_Timer();
    const std::string type21 = Row(w, 1)[1], type22 = Row(w, 2)[1];
    const auto& names = comm::MonitorCodeTexts;
    EXPECT_NE(std::find(names.begin(), names.end(), type22), names.end()) << type22;
    EXPECT_EQ(std::find(names.begin(), names.end(), type21), names.end()) << type21;
}

// Board axes of type 24: item 6 gated by the parameter read at the start, and every station's
// protected area closed again afterwards.
TEST_F(MultiAxisMonitorTest, Type24AxesReadTheirGateAndCloseTheArea) {
    UseBoardAxes();
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    moniMlt_frm& w = Open();
    ASSERT_TRUE(w.Timer1->Enabled()) << ::testing::PrintToString(Messages()) << "\n"
                                     << ::testing::PrintToString(Log(""));
    for (LONG address : {3, 4}) {
        LONG open = -1;
        ASSERT_EQ(control->GetStationProtectedAreaOpen(address, &open), S_OK);
        EXPECT_EQ(open, 0) << address;
    }
    EXPECT_EQ(Log("Generic_CommandData(\"85\", \"02\"").size(), 2u);
    ASSERT_EQ(multiAxisMonitorState.AxisParamText.size(), 3u);
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    sel->Combo1[0]->SetListIndex(6);
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    w.Timer1_Timer();
    for (int r = 2; r <= 3; ++r) {
        const std::string& param = multiAxisMonitorState.AxisParamText[static_cast<std::size_t>(r - 1)];
        const bool gated = param.substr(2, 2) != "00";
        EXPECT_EQ(Row(w, r)[1] == "----", gated) << param;
    }
}

// A row border dragged below 100 twips comes back to 100, and the heights survive a reopening.
TEST_F(MultiAxisMonitorTest, DraggedRowHeightIsKeptAndNeverBelowTheMinimum) {
    UseHostStations();
    moniMlt_frm& w = Open();
    w.MSFlexGrid1->SetRowHeight(1, 30);
    w.MSFlexGrid1_MouseMove(1, 0, 0, 0);
    EXPECT_EQ(w.MSFlexGrid1->RowHeight(1), 105);
    w.MSFlexGrid1->SetRowHeight(2, 600);
    Click(*w.Command2);
    QApplication::processEvents();
    ASSERT_FALSE(Loaded("moniMlt_frm"));
    moniMlt_frm& again = Open();
    EXPECT_EQ(again.MSFlexGrid1->RowHeight(2), 600);
}

// Clear: the held values cleared on every shown slot of every axis, the timer running again.
TEST_F(MultiAxisMonitorTest, ClearClearsEveryShownItem) {
    UseHostStations();
    moniMlt_frm& w = Open();
    w.Timer1_Timer();
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    Click(*w.Command1[2]);
    EXPECT_EQ(Log("Monitor_MonitorDataClear").size(), 15u);
    EXPECT_TRUE(w.Timer1->Enabled());
    EXPECT_TRUE(w.Command1[0]->Enabled());
}

// Close pressed while a cycle runs: the cycle stops before its next axis, the objects closed.
TEST_F(MultiAxisMonitorTest, CloseDuringACycleStopsIt) {
    UseHostStations();
    moniMlt_frm& w = Open();
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ClearLog();
    // The click waits in the event queue until the cycle lets events run before the first axis.
    QMetaObject::invokeMethod(
        qApp, [&w] { Click(*w.Command2); }, Qt::QueuedConnection);
    w.Timer1_Timer();
    QApplication::processEvents();
    EXPECT_FALSE(Loaded("moniMlt_frm"));
    EXPECT_TRUE(Log("Monitor_Read").empty());
    EXPECT_FALSE(multiAxisMonitorState.Stations.current);
    for (const auto& kind : multiAxisMonitorState.Stations.kinds) EXPECT_EQ(kind.Peek(), nullptr);
}

// Opened offline, then online: Select and OK make the next activation open the stations, and
// polling starts; the graph window finds the polling timer by its name.
TEST_F(MultiAxisMonitorTest, OfflineStartThenOnlineSelectOkStartsPolling) {
    UseHostStations();
    app::IsOnline = false;
    moniMlt_frm& w = Open();
    ASSERT_FALSE(w.Timer1->Enabled());
    EXPECT_EQ(w.FindControl("Timer1"), w.Timer1.get());
    app::IsOnline = true;
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    EXPECT_EQ(MltMonitorReopen, 1);
    w.Activate();
    QApplication::processEvents();
    EXPECT_EQ(MltMonitorReopen, 0);
    ASSERT_TRUE(w.Timer1->Enabled());
    EXPECT_EQ(w.Timer1->Interval(), 200);
    w.Timer1_Timer();
    EXPECT_NE(Row(w, 1)[1], "----");
    EXPECT_NE(Back(w, 1, 0), kGrey);
}

// Monitor gap files while special data sets are in use: each axis's codes from its file (a
// longer file extends the code table), and the state item of the type-22 axis named by its
// position-13 line even when other lines follow it.
TEST_F(MultiAxisMonitorTest, GapFilesGiveEachAxisItsCodes) {
    UseHostStations();
    app::SpecialSetActive = true;
    std::string lines21, lines22;
    for (int p = 1; p <= 20; ++p)
        lines21 += std::to_string(p) + "," + std::to_string(p) + ",\"x\",0,0,0,0,0,0,0,0,0\r\n";
    lines22 = "13,13,\"State\",0,0,0,0,0,0,0,0,0\r\n3,1,\"a\",0,0,0,0,0,0,0,0,0\r\n4,2,\"b\",0,0,0,0,0,0,0,0,0\r\n";
    std::ofstream(dataDir / "SpSet21.dat", std::ios::binary) << lines21;
    std::ofstream(dataDir / "SpSet22.dat", std::ios::binary) << lines22;
    moniMlt_frm& w = Open();
    ASSERT_TRUE(Loaded("moniMlt_frm"));
    const auto& s = multiAxisMonitorState;
    EXPECT_EQ(s.MltMonitorCodeTable[0].size(), 21u);
    EXPECT_EQ(s.StateItemIndex[0], -1);
    EXPECT_EQ(s.StateItemIndex[1], 12);
    EXPECT_EQ(s.MltMonitorCodeTable[1][13], "13");
    EXPECT_EQ(s.MltMonitorSlotCodes[1][0], "3");
    EXPECT_EQ(s.MltMonitorReadRange[1], (std::array<std::int16_t, 2>{3, 5}));
    // The slot of item 13 shows the type-22 axis's value as a state name, the others raw.
    moniMltSel_frm* sel = OpenSelection(w);
    ASSERT_NE(sel, nullptr);
    sel->Combo1[0]->SetListIndex(13);
    Click(*sel->Command1[0]);
    QApplication::processEvents();
    EXPECT_EQ(MltMonitorSlotCodes[1][0], "13");
    w.Timer1_Timer();
    const auto& names = comm::MonitorCodeTexts;
    EXPECT_NE(std::find(names.begin(), names.end(), Row(w, 2)[1]), names.end()) << Row(w, 2)[1];
    EXPECT_EQ(std::find(names.begin(), names.end(), Row(w, 1)[1]), names.end()) << Row(w, 1)[1];
}

// The start-up procedure's reset makes the tables be built again; the choice itself stays.
TEST_F(MultiAxisMonitorTest, StartUpResetRebuildsTheTables) {
    UseHostStations();
    Open();
    EXPECT_EQ(MltMonitorTablesBuilt, 1);
    app::Hooks().resetWindowState.Run("app::Hooks().resetWindowState", false);
    EXPECT_EQ(MltMonitorTablesBuilt, 0);
}

}  // namespace
}  // namespace twr::monitor::test
