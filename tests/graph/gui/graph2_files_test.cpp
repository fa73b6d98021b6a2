// The graph window's files against the simulated amplifier (type 20): a recording taken from the
// amplifier saved and opened again through the File menu's entries, the CSV export, a broken file
// refused with the graph and its history kept, a dropped file, the axis labels taken back into
// the axis tables, a file of another model, and the window's closing.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "graph/graph_file.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::graph {
namespace {

class Graph2FilesTest : public GraphWindowFixture {
protected:
    Graph2FilesTest()
        : GraphWindowFixture({.linkOpened = true, .windowFiles = true, .shellInstalled = true, .setUpChecked = true}) {}

    const app::WindowFileOperations& Files() const { return *app::FindWindowFileOperations(11); }
    std::string Bytes(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The File menu's Open of the graph window: the path chosen, then the window's reader.
    std::int16_t OpenFromMenu(const std::filesystem::path& path) {
        app::SelectedFilePath = path.string();
        return Files().open();
    }
};

TEST_F(Graph2FilesTest, RecordingSavedAndOpenedThroughTheFileMenu) {
    graph2_frm& w = Open();
    Record(w);
    const clsGraph2& recorded = *w.m_clsGraph2;
    const double speedAt500 = recorded.ACh(0, 500);
    ASSERT_NE(speedAt500, 0);  // the motor moved during the recording
    const std::filesystem::path file = tempDir / "run 1.gpf";
    app::SelectedFilePath = file.string();
    Files().save();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w.lblFileName->Caption(), "run 1.gpf");
    const std::string bytes = Bytes(file);
    ASSERT_EQ(bytes.rfind("GRAPH3_FILE,20\r\n1024\r\n", 0), 0u);
    // The CSV export of the same record.
    app::SelectedFilePath = (tempDir / "run 1.csv").string();
    Files().save();
    EXPECT_NE(Bytes(tempDir / "run 1.csv").find("Motor speed [r/min],Torque,Droop,SON"), std::string::npos);

    // A new window opens the file again.
    graph2_frm& v = Open();
    v.lblFileName->SetCaption("earlier.gpf");
    EXPECT_EQ(OpenFromMenu(file), 1);
    EXPECT_TRUE(Shown().empty());
    const clsGraph2& g = *v.m_clsGraph2;
    EXPECT_TRUE(FileDataLoaded);
    EXPECT_EQ(PrevGraphFileName, "earlier.gpf");
    EXPECT_EQ(v.lblFileName->Caption(), "run 1.gpf");
    ASSERT_EQ(g.BuffSize(), 1024);
    EXPECT_EQ(g.ACh(0, 500), speedAt500);
    EXPECT_EQ(g.DChSel(1), -1);
    EXPECT_EQ(v.LblCh[0]->Caption(), "Motor speed\r\n[r/min]");
    EXPECT_EQ(v.txtHardName->Text(), "Press 4");
    EXPECT_EQ(v.m_sMotorTypeName, "HM-100");
    EXPECT_EQ(v.CmbYDiv[1]->ListCount(), 3);
    EXPECT_EQ(v.CmbYDiv[1]->Text(), "200");
    EXPECT_EQ(v.m_sLastYDiv[1], "200");
    EXPECT_EQ(v.LblChScl[0]->Caption(), "r/min/Div");
    EXPECT_EQ(v.txtOffset[1]->Text(), "12");
    EXPECT_TRUE(v.txtOffset[1]->Enabled());
    EXPECT_TRUE(v.m_bWaveOK);
    EXPECT_TRUE(v.m_bTrigOK);
    EXPECT_FALSE(v.m_bAnaOK);
    EXPECT_TRUE(v.m_iFileLoaded);
    EXPECT_EQ(g.HistCount(), 0);
    EXPECT_FALSE(g.CursorBtn());
    EXPECT_TRUE(v.BtnFFT->Enabled());
    EXPECT_EQ(v.FftSource[0].size(), 1026u);
    EXPECT_EQ(v.FftSource[0][2 + 500], speedAt500);
    EXPECT_DOUBLE_EQ(v.FftSourcePeriod, 500.0 / 1024);
    EXPECT_TRUE(fft_data_flg);
    EXPECT_EQ(app::SelectedFilePath, "");
    // Saved again, the same bytes.
    app::SelectedFilePath = (tempDir / "again.gpf").string();
    EXPECT_TRUE(v.Graph2Save());
    EXPECT_EQ(Bytes(tempDir / "again.gpf"), bytes);
}

TEST_F(Graph2FilesTest, NothingToSaveAndBrokenFilesKeepTheGraph) {
    graph2_frm& w = Open();
    app::SelectedFilePath = (tempDir / "empty.gpf").string();
    Files().save();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0294"});
    EXPECT_FALSE(std::filesystem::exists(tempDir / "empty.gpf"));

    Record(w);
    w.txtHistory->SetText("0");
    app::SelectedFilePath = (tempDir / "good.gpf").string();
    Files().save();
    std::string cut = Bytes(tempDir / "good.gpf");
    cut.resize(cut.size() / 2);
    std::ofstream(tempDir / "cut.gpf", std::ios::binary) << cut;
    w.lblFileName->SetCaption("good.gpf");
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(OpenFromMenu(tempDir / "cut.gpf"), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0295"});
    EXPECT_EQ(w.lblFileName->Caption(), "good.gpf");
    EXPECT_EQ(w.m_clsGraph2->HistCount(), 1);
    EXPECT_EQ(w.txtHistory->Text(), "0");
    EXPECT_EQ(w.m_clsGraph2->BuffSize(), 1024);
    EXPECT_FALSE(w.m_iFileLoaded);

    // The same file dropped on the graph, whole this time.
    ui.Clear();
    app::SelectedFilePath = (tempDir / "good.gpf").string();
    w.DropGraphFile();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(w.m_iFileLoaded);
    EXPECT_EQ(w.m_clsGraph2->HistCount(), 0);
}

// Type 13: the file's axis labels go back into the axis tables; stored into the window's settings
// record only online in multi-axis mode.
TEST_F(Graph2FilesTest, AxisLabelsBackIntoTheAxisTables) {
    app::AmplifierType = 13;
    graph2_frm& w = Open();
    Record(w);
    const std::string prefix = GraphUiText[14];
    w.lblCHJK[0]->SetCaption(prefix + "3");
    w.lblCHJK[1]->SetCaption(w.m_sNoAxisLbl);
    w.lblCHJK[2]->SetCaption(prefix + "x");
    w.LblDigJK[0]->SetCaption(prefix + "2");
    for (const auto& [trigger, axis] : {std::pair<std::string, int>{prefix + "12", 12}, {prefix + "B", 0}}) {
        graph2_frm& v = *window;
        v.LblTrgJK->SetCaption(trigger);
        GraphMltMode = 1;  // as in a multi-axis window: the file says ",1"
        app::SelectedFilePath = (tempDir / "axes.gpf").string();
        ASSERT_TRUE(v.Graph2Save());
        for (bool online : {false, true}) {
            SCOPED_TRACE(trigger + " " + std::to_string(online));
            AnaChAxis.fill(7);
            DigChAxis.fill(7);
            TrigAxis.fill(7);
            app::IsOnline = online;
            AxGraphSet.At(v.m_iSetNo).aChAxis[0] = "-9";
            ui.Clear();
            app::SelectedFilePath = (tempDir / "axes.gpf").string();
            v.Graph2Load();
            EXPECT_TRUE(Shown().empty());
            EXPECT_TRUE(v.m_iFileLoaded);
            EXPECT_EQ(AnaChAxis[0], 3);
            EXPECT_EQ(AnaChAxis[1], -1);
            EXPECT_EQ(AnaChAxis[2], 7);  // not a number: kept
            EXPECT_EQ(AnaChAxis[9], v.m_clsGraph2->AChSel(0));
            EXPECT_EQ(DigChAxis[0], 2);
            EXPECT_EQ(TrigAxis[0], axis);
            EXPECT_EQ(AxGraphSet.At(v.m_iSetNo).aChAxis[0], online ? "3" : "-9");
        }
        GraphMltMode = 0;
    }
}

// A file of another model asks first: OK loads it with the measuring buttons off and the kept
// channel and trigger choice no longer valid; Cancel keeps everything.
TEST_F(Graph2FilesTest, FileOfAnotherModel) {
    graph2_frm& w = Open();
    Record(w);
    app::AmplifierType = 21;
    app::SelectedFilePath = (tempDir / "other.gpf").string();
    ASSERT_TRUE(w.Graph2Save());
    app::AmplifierType = 20;
    GraphSetRecord& r = AxGraphSet.At(w.m_iSetNo);
    for (int answer : {2, 1}) {
        r.chValid = 1;
        r.trgValid = 1;
        w.m_clsGraph2->Add_HistData();
        ui.Clear();
        ui.PushButton(answer);
        w.lblFileName->SetCaption("mine.gpf");
        EXPECT_EQ(OpenFromMenu(tempDir / "other.gpf"), answer == 1 ? 1 : -1);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0316"});
        EXPECT_EQ(GraphFileMismatch, answer);
        EXPECT_EQ(r.chValid, answer == 1 ? 0 : 1);
        EXPECT_EQ(r.trgValid, answer == 1 ? 0 : 1);
        EXPECT_EQ(w.lblFileName->Caption(), answer == 1 ? "other.gpf" : "mine.gpf");
        EXPECT_EQ(w.m_clsGraph2->HistCount() == 0, answer == 1);
    }
    EXPECT_FALSE(w.BtnStart->Enabled());
}

// Closing: the working table back in its store, the dependent windows closed, the path emptied,
// no stop sent to the amplifier while a recording was running.
TEST_F(Graph2FilesTest, ClosingGivesTheSettingsBack) {
    graph2_frm& w = Open();
    const std::int16_t slot = w.m_iSetNo;
    AxGraphSet.At(slot).aChSel[0] = 42;
    w.CmbTrMode->SetListIndexQuiet(1);
    const std::string mode = w.CmbTrMode->Text();
    forms::Form fft("graphFFT_frm", forms::FormKind::MdiChild);
    fft.Show();
    ASSERT_TRUE(fft.IsLoaded());
    w.m_bMeasuring = true;
    app::SelectedFilePath = "x.gpf";
    app::HeaMeasureRequest[0] = true;
    const LONG stops = Calls(u"Monitor_Stop");
    Close();
    EXPECT_EQ(ModelGraphSet.At(slot).aChSel[0], 42);
    EXPECT_EQ(ModelGraphSet.At(slot).trgMode, mode);
    EXPECT_FALSE(fft.IsLoaded());
    EXPECT_EQ(app::SelectedFilePath, "");
    EXPECT_FALSE(Graph2Open);
    EXPECT_FALSE(Graph2InUse);
    EXPECT_FALSE(app::HeaMeasureRequest[0]);
    EXPECT_EQ(Calls(u"Monitor_Stop"), stops);
    // The next opening starts from the record kept.
    graph2_frm& again = Open();
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).aChSel[0], 42);
}

}  // namespace
}  // namespace twr::graph
