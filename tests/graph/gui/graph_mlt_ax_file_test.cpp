// The multi-axis graph window's file buttons offscreen against a simulated host project: the save
// button writes the finished measurement and names the file, the read button takes the settings
// back into the rows and the trigger, a damaged file changes nothing shown, and both buttons wait
// while a measurement runs.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/shared_param_file.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "graph/graph_state.h"
#include "graph/graph_window.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph/multi_axis_file.h"
#include "graph/multi_axis_graph.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::graph {
namespace {

class MultiAxisGraphFileTest : public GraphWindowFixture {
protected:
    MultiAxisGraphFileTest() : GraphWindowFixture({.amplifierType = 21, .shellInstalled = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        app::KindTypeText = {"", "MODEL-K1", "MODEL-K2", "MODEL-K3", "", "", ""};
        UseHostControllerRoute();
        UseSystem(std::string(R"({"controller":"ZM48D","cpuType":1569,"stations":[)") +
                  R"({"number":1,"type":21,"subKind":0},{"number":2,"type":22,"subKind":0},)" +
                  R"({"number":3,"type":21,"subKind":1}]})");
        app::HostKindPresent.fill(0);
        for (int k : {1, 2, 3}) app::HostKindPresent[static_cast<std::size_t>(k)] = -1;
        app::HostStationList = {"1", "2", "3"};
        app::HostStationModels = {"MODEL-K1", "MODEL-K2", "MODEL-K3"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "1"};
        app::ReadSignalMapIndexes();
        app::ReadAnalogSignalIndexes();
        comm::CurrentStationKey = "2";
        app::IsOnline = true;
        ASSERT_TRUE(comm::OpenStations(probe));
        comm::CurrentComm = probe.Kind(1).Share();
        GraphMltMode = 1;
        app::ProjectFolder = tempDir.string();
        RegisterMultiAxisGraphWindow();
    }
    graphMltAx_frm& OpenMulti() {
        auto* w = dynamic_cast<graphMltAx_frm*>(forms::FormInstance("graphMltAx_frm"));
        EXPECT_NE(w, nullptr);
        w->Show();
        w->Activate();
        return *w;
    }
    // A finished measurement of station 2 in row 1: three points.
    static void Measure(graphMltAx_frm& w) {
        MltAxChSelRec& r = AxChSel[1];
        r.inUse = 1;
        r.axis = 2;
        r.AxKind = 22;
        r.aChCode = {3, -1, -1};
        r.dChCode = {0, -1, -1, -1};
        r.AChCap = {"Speed", "----", "----"};
        r.dChName = {"SON", "----", "----", "----"};
        TriggerSetting.set = 1;
        TriggerSetting.axisNumber = 2;
        TriggerSetting.typeText = "22";
        TriggerSetting.unitText = "0";
        TriggerSetting.source = 3;
        TriggerSetting.level = 5;
        TriggerSetting.position = 10;
        TriggerSetting.sourceCaption = "Speed";
        w.DspSetChDt(0);
        w.DspSetTrgDt(0);
        w.state.SmplCnt[1] = 3;
        AxSmplDt[1].SmplTime = {0, 1, 2};
        AxSmplDt[1].SmplAna = {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}};
        AxSmplDt[1].SmplDig = {{1, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}};
        ChSelChg = TrgSelChg = false;
        w.state.DataValid = true;
    }
    std::string PathOf(const std::string& name) const { return (tempDir / name).string(); }
};

TEST_F(MultiAxisGraphFileTest, SaveAndReadThroughTheButtons) {
    ui.Clear();
    graphMltAx_frm& w = OpenMulti();
    // Nothing measured yet: "0294", no dialog.
    ui.Clear();
    ui.PushButton(1);
    w.BtnFlSv->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0294"});

    Measure(w);
    ui.Clear();
    ui.PushPath(PathOf("run.csv"));
    w.BtnFlSv->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.lblFileName->Caption(), PathOf("run.csv"));
    std::ifstream in(PathOf("run.csv"), std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "GRAPH_MLT_AXES\r");

    // Both buttons wait while a measurement runs.
    w.state.SmplBusy = true;
    ui.Clear();
    w.BtnFlSv->PerformClick();
    w.BtnFlRd->PerformClick();
    EXPECT_TRUE(ui.Requests().empty());
    w.state.SmplBusy = false;

    // Read back into cleared rows: the rows, captions and trigger shown again.
    ClrAxChSel(AxChSel, true, w.state.MltTxt[11]);
    ClrTrgSet(-1, w.state.MltTxt[11]);
    w.DspSetChDt(0);
    w.DspSetTrgDt(0);
    ui.Clear();
    ui.PushPath(PathOf("run.csv"));
    w.BtnFlRd->PerformClick();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.Label1[1]->Caption(), w.state.MltTxt[29] + "2");
    EXPECT_EQ(w.LblCh_1[1]->Caption(), "Speed");
    EXPECT_EQ(w.LblDigital[0][1]->Caption(), "SON");
    EXPECT_EQ(w.LblTrgJK->Caption(), w.state.MltTxt[29] + "2");
    EXPECT_EQ(w.lblTrig[0]->Caption(), "Speed");
    EXPECT_TRUE(w.state.CsvRdFlg);
    EXPECT_EQ(w.lblFileName->Caption(), PathOf("run.csv"));
    EXPECT_EQ(w.state.SmplCnt[1], 0);

    // A damaged file: "0340", the rows and the trigger as they were.
    std::ofstream(PathOf("bad.csv"), std::ios::binary) << "graph_mlt_axes\r\n";
    ui.Clear();
    ui.PushPath(PathOf("bad.csv"));
    ui.PushButton(1);
    w.BtnFlRd->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0340"});
    EXPECT_EQ(w.Label1[1]->Caption(), w.state.MltTxt[29] + "2");
    EXPECT_EQ(w.LblCh_1[1]->Caption(), "Speed");
    EXPECT_EQ(w.LblTrgJK->Caption(), w.state.MltTxt[29] + "2");
    EXPECT_EQ(AxChSel[1].axis, 2);
    EXPECT_TRUE(w.state.CsvRdFlg);
    EXPECT_EQ(w.lblFileName->Caption(), PathOf("run.csv"));  // the file the settings shown came from
    // Saving right after a read: nothing to save.
    ui.Clear();
    ui.PushButton(1);
    w.BtnFlSv->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0294"});
    EXPECT_EQ(LayoutFindings(w), std::vector<std::string>{});
}

}  // namespace
}  // namespace twr::graph
