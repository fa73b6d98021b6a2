// The graph tuning pane on the real graph window against the simulated amplifier: a recording
// taken with Start brings the tuning values the amplifier held then, the Tune button shows them,
// a graph file saved with the recording brings them back after the amplifier changed, and closing
// the graph window closes the pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "app/window_files.h"
#include "comm/param_io.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "tests/graph/gui/graph_window_fixture.h"
#include "tests/tuning/gui/mdi_main_window.h"
#include "tuning/gui/graph2tune_frm.h"
#include "tuning/wiring.h"

namespace twr::tuning {
namespace {

class GraphTuneRecordingTest : public graph::GraphWindowFixture {
protected:
    GraphTuneRecordingTest() : GraphWindowFixture({.signalFiles = true, .windowFiles = true, .steppedClock = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        // The model's own tuning table in place of the recordings' plain one.
        app::SpecialWorkFolder = app::DataFolder;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
        Wire();
        main_ = std::make_unique<test::MdiMainWindow>();  // holds the graph window and the pane
    }
    void TearDown() override {
        GraphWindowFixture::TearDown();
        main_.reset();
    }
    std::unique_ptr<test::MdiMainWindow> main_;
    // The serial link and the window on it, ready to record the speed and the torque.
    graph::graph2_frm& Ready() {
        Connect(false);
        graph::graph2_frm& w = Open();
        EXPECT_EQ(w.ReadAmpIdentity(), -1);
        graph::ChooseRecording(w, {.trigSrc = 0, .waveCmd = "0081FFFF0002FF", .trigCmd = "2000", .trigLevCmd = "200"});
        w.m_clsGraph2->SetTrigPos(30);
        TrMode(0);
        AnswerOkFromNow(10);
        return w;
    }
    static const app::ParamListRow& Row(int pane) {
        return app::TuningParamTable[static_cast<std::size_t>(
            graph2Tune_frm::kRowItems[static_cast<std::size_t>(pane)])];
    }
    void Poke(int pane, const char16_t* value) {
        ASSERT_EQ(control->PokeParameter(std::stoi(Row(pane)[4]), std::stoi(Row(pane)[1]), value), S_OK);
    }
    static std::string Held(int pane) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter(Row(pane)[4], Row(pane)[1], type, value), -1);
        return value;
    }
    static std::vector<bool> Greyed(const graph2Tune_frm& pane) {
        std::vector<bool> greyed;
        for (std::size_t k = 0; k < static_cast<std::size_t>(graph2Tune_frm::kRows); ++k)
            greyed.push_back(!pane.Label2[k]->Enabled() && !pane.Label3[k]->Enabled() && !pane.Label4[k]->Enabled() &&
                             pane.Label3[k]->Caption().empty());
        return greyed;
    }
    graph2Tune_frm* Tune(graph::graph2_frm& w) {
        // A click on the graph window's button, which takes the focus from the pane.
        QWidget* button = w.BtnTune->Widget();
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QApplication::processEvents();
        return dynamic_cast<graph2Tune_frm*>(forms::FindLoadedForm("graph2Tune_frm"));
    }
};

TEST_F(GraphTuneRecordingTest, TheRecordingsValuesAndThoseOfItsFileReachThePane) {
    graph::graph2_frm& w = Ready();
    Poke(0, u"0002");  // row 0: item 2, the auto tuning mode
    Poke(4, u"12.5");  // row 4: item 8, the inertia ratio
    Move();
    w.BtnStart->Click();
    ASSERT_TRUE(w.m_clsGraph2->GraphDataOK());
    graph2Tune_frm* pane = Tune(w);
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(graph::GraphTunePending);
    EXPECT_EQ(pane->Label3[0]->Caption(), " 0002");
    EXPECT_EQ(pane->Label3[4]->Caption(), " 12.5");
    for (int row = 0; row < graph2Tune_frm::kRows; ++row)
        EXPECT_EQ(pane->Label3[static_cast<std::size_t>(row)]->Caption(), " " + Held(row)) << row;
    EXPECT_EQ(pane->Label2[0]->Caption(), " " + Row(0)[5] + ":" + Row(0)[6]);

    // Saved with the recording; the amplifier changes; the file opened again brings the values
    // of the recording, not the amplifier's.
    const std::filesystem::path file = tempDir / "tuned.gpf";
    app::SelectedFilePath = file.string();
    app::FindWindowFileOperations(11)->save();
    ASSERT_TRUE(std::filesystem::exists(file));
    Poke(0, u"0003");
    graph::GraphTuneData.fill("--");
    app::SelectedFilePath = file.string();
    ASSERT_EQ(app::FindWindowFileOperations(11)->open(), 1);
    EXPECT_EQ(graph::GraphFileHead.ampType, 20);
    pane = Tune(w);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Label3[0]->Caption(), " 0002");
    EXPECT_EQ(pane->Label3[4]->Caption(), " 12.5");
    EXPECT_EQ(Held(0), "0003");

    // The graph window closed: the pane goes with it.
    Close();
    QApplication::processEvents();
    EXPECT_EQ(forms::FindLoadedForm("graph2Tune_frm"), nullptr);
}

// The model of the graph file on display decides the greyed rows: a type-22 file shown while
// type 20 is selected greys rows 3, 13 and 14; the type-20 file shown while type 22 is selected
// greys none. Each file of another model is opened with OK to the question.
TEST_F(GraphTuneRecordingTest, TheModelOfTheFileOnDisplayGreysTheRowsType22Lacks) {
    graph::graph2_frm& w = Ready();
    Move();
    w.BtnStart->Click();
    ASSERT_TRUE(w.m_clsGraph2->GraphDataOK());
    const std::filesystem::path file20 = tempDir / "t20.gpf", file22 = tempDir / "t22.gpf";
    app::SelectedFilePath = file20.string();
    app::FindWindowFileOperations(11)->save();
    std::ifstream in(file20, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::size_t head = bytes.find("_FILE,20\r\n");  // the first line names the model
    ASSERT_LT(head, bytes.find('\n'));
    bytes.replace(head, 8, "_FILE,22");
    std::ofstream(file22, std::ios::binary) << bytes;

    std::vector<bool> type22(graph2Tune_frm::kRows, false);
    type22[3] = type22[13] = type22[14] = true;
    struct Case {
        std::int16_t selected;
        const std::filesystem::path* file;
        std::vector<bool> greyed;
    };
    for (const Case& c : {Case{20, &file22, type22}, Case{22, &file20, std::vector<bool>(graph2Tune_frm::kRows)}}) {
        app::AmplifierType = c.selected;
        app::SelectedFilePath = c.file->string();
        ASSERT_EQ(app::FindWindowFileOperations(11)->open(), 1);
        ASSERT_EQ(graph::GraphFileMismatch, 1) << "opened after the question";
        graph2Tune_frm* pane = Tune(w);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(Greyed(*pane), c.greyed) << c.selected;
    }
}

}  // namespace
}  // namespace twr::tuning
