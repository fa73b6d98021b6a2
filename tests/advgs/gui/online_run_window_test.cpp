// The on-line run window as a person uses it: opened from the wizard's on-line page on the
// shipped type-20 model, its run button pressed by clicks while the simulated amplifier's machine
// moves on a stepped clock, checked on the gains written, the values stored, the result files,
// its messages, what it draws and the hand-back to the wizard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "advgs/engine/result_table.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaGS_frm.h"
#include "advgs/io/amp_params.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "advgs/wizard/wizard_state.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "graph/cls_graph2.h"
#include "graph/graph_settings.h"
#include "graph/gui/graph2_frm.h"
#include "graph/hooks.h"
#include "graph/monitor_setup.h"
#include "graph/wiring.h"
#include "params/series_tables.h"
#include "platform/com/com.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/vbrt/vb_number.h"
#include "support/form_layout.h"
#include "support/shown_messages.h"
#include "support/window_click.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace online_run_window_test {

namespace fs = std::filesystem;

class OnlineRunWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        OpenSimulatedLink();
        app::IsOnline = true;
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::ParamDefFile = "PrmDef20.dat";
        app::SpecialWorkFolder = app::DataFolder;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        fs::create_directories(tempDir / "work");
        app::WorkFolder = (tempDir / "work").string() + "/";
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        Wire();
        // The wizard that opened the run and takes its results back.
        Answers(8);
        wizard = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(wizard, nullptr);
        QApplication::processEvents();
        fs::create_directories(OnGsFolder);

        // The machine moves on a stepped clock; every wait of the run lets it go on.
        ASSERT_EQ(control->SetClock(1, 0.5), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(400000, 1000, 100, 1500), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        app::Hooks().processEvents = [this] {
            ++waits;
            if (onWait) onWait();
            control->AdvanceClock(5);
            QApplication::processEvents();
        };
        ASSERT_TRUE(InitHeaValues(record));
        PokeAmp("ATU", "0003");
        ASSERT_TRUE(ReadTuningParamsFromAmp(record));
        std::string encoder;
        ASSERT_EQ(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, encoder), -1);
        record.AmpIdent.EncoderResolution = vb::Val(encoder);
        record.PositionCount = 1;
        record.CommandCount = 1;
        record.Positions = {{"1", "/m/first position.hgf"}};
        record.Commands = {{"1", "", "", "/c/short stroke.gpf"}};
        record.Target.Overshoot = "100000";
        record.BothDirections = false;
        record.SaveGraphs = false;
        record.JudgeRun = false;
        Search("PG1", {"15", "30", "45", "60", "80"});
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        onWait = nullptr;
        WindowFixture::TearDown();
    }

    void Answers(int count) {
        for (int i = 0; i < count; ++i) ui.PushButton(1);
    }
    void Search(const std::string& abbrev, const std::vector<std::string>& candidates) {
        SearchParam p;
        for (const auto& r : record.GainRows)
            if (r.Abbrev == abbrev) p.Row = r;
        ASSERT_FALSE(p.Row.ParamNo.empty()) << abbrev;
        p.PointCount = static_cast<std::int16_t>(candidates.size());
        for (std::size_t i = 0; i < candidates.size(); ++i) p.SearchOrder.push_back(static_cast<std::int16_t>(i + 1));
        p.Candidates = candidates;
        p.ClassMode1 = 2;
        p.ClassMode2 = 2;
        record.SearchParams = {p};
        record.SearchParamCount = 1;
    }
    HeaParamRow& RowOf(const std::string& abbrev) {
        for (auto* t : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
            for (auto& r : *t)
                if (r.Abbrev == abbrev) return r;
        return record.Target.InPosition;
    }
    void PokeAmp(const std::string& abbrev, const std::string& value) {
        const HeaParamRow& r = RowOf(abbrev);
        const std::u16string v(value.begin(), value.end());
        ASSERT_EQ(control->PokeParameter(std::stoi(r.GroupNo), std::stoi(r.ParamNo), v.c_str()), S_OK) << abbrev;
    }
    std::string AmpValue(const std::string& abbrev) {
        const HeaParamRow& r = RowOf(abbrev);
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(r.GroupNo, r.ParamNo, type, text), -1) << abbrev;
        return text;
    }
    // The run window opened on the record as the on-line page hands it over.
    HeaGS_frm& OpenRun() {
        HeaEditData = record;
        wizard->OnGsHea = record;
        Answers(40);
        auto* w = dynamic_cast<HeaGS_frm*>(forms::ShowForm("HeaGS_frm"));
        EXPECT_NE(w, nullptr);
        w->Activate();
        QApplication::processEvents();
        return *w;
    }
    void Press(forms::CommandButton& b) {
        Answers(40);
        test::ClickInWindow(b.Widget());
        QApplication::processEvents();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> numbers;
        for (const std::string& n : test::ShownMessages(ui, dataDir))
            if (n.size() == 4 && n != "0064") numbers.push_back(n);
        return numbers;
    }
    bool WasShown(const std::string& n) const {
        const auto s = Shown();
        return std::find(s.begin(), s.end(), n) != s.end();
    }
    // The PG1 values written, in order.
    std::vector<std::string> Pg1Writes() {
        const HeaParamRow& r = RowOf("PG1");
        const std::string head = "Parameter_SetData2(" + std::to_string(std::stoi(r.GroupNo)) + ", " +
                                 std::to_string(std::stoi(r.ParamNo)) + ",";
        std::vector<std::string> out;
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::string text = log.Utf8(), line;
        for (char c : text) {
            if (c != '\n') {
                line += c;
                continue;
            }
            if (line.rfind(head, 0) == 0) out.push_back(line);
            line.clear();
        }
        return out;
    }
    int RawFrames(const std::string& command) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        const std::string text = log.Utf8(), needle = "Generic_CommandData(\"" + command + "\"";
        int n = 0;
        for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
        return n;
    }

    HeaData record;
    DivoDevUDE_frm* wizard = nullptr;
    int waits = 0;
    std::function<void()> onWait;
};

TEST_F(OnlineRunWindowTest, OneCellRunsEveryGainSetAndHandsTheResultsBack) {
    const std::string pg1Before = AmpValue("PG1");
    HeaGS_frm& w = OpenRun();
    EXPECT_TRUE(test::FormLayoutFindings(w).empty());
    EXPECT_EQ(w.AdGsStateFlg, 2);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Press(*w.CommandActGS);

    // Every candidate went to the amplifier, once each, and was measured.
    // The record's own PG1 first, the five gain sets, then the amplifier's own value after the
    // cell and again as the window closes.
    EXPECT_EQ(Pg1Writes().size(), 8U);
    const std::vector<GsResult>& cell = OnGsHandoverTable.Cell(0, 0);
    ASSERT_EQ(cell.size(), 5U);
    for (const GsResult& g : cell) {
        EXPECT_GT(g.SettlingTime.Dir1, 0);
        EXPECT_EQ(g.SettlingTime.Dir1, g.SettlingTime.Dir2);  // one move fills both directions
        EXPECT_EQ(g.GraphFileName, "-1");
    }
    // A weak position loop settles slower than a stiff one.
    EXPECT_GT(cell[0].SettlingTime.Dir1, cell[4].SettlingTime.Dir1);
    EXPECT_TRUE(fs::exists(fs::path(OnGsFolder) / "OnGsResult0-0.dat"));
    EXPECT_TRUE(WasShown("0461"));
    EXPECT_TRUE(WasShown("0439"));
    EXPECT_FALSE(WasShown("0440"));
    // The wizard holds the run's table with a recommendation, the page done; the window closed.
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(HeaPageDone[5]);
    EXPECT_FALSE(HeaPageDone[6]);
    EXPECT_EQ(wizard->OnGsResultTable.Cell(0, 0)[2].SettlingTime.Dir1, cell[2].SettlingTime.Dir1);
    EXPECT_GE(wizard->OnGsHea.RecommendedResult, 0);
    EXPECT_TRUE(wizard->CommandNextFrame->Enabled());
    // The amplifier holds its own parameters again.
    EXPECT_EQ(AmpValue("PG1"), pg1Before);
}

TEST_F(OnlineRunWindowTest, BothDirectionsRunCellByCell) {
    record.BothDirections = true;
    record.PositionCount = 2;
    record.Positions.push_back({"2", "/m/a position with a very long name.hgf"});
    Search("PG1", {"30", "60"});
    HeaGS_frm& w = OpenRun();
    Press(*w.CommandActGS);
    ASSERT_TRUE(w.IsLoaded());
    EXPECT_EQ(w.PosIndex, 2);
    EXPECT_EQ(w.AdGsStateFlg, 1);
    // The next cell's message names the position in full; its label cuts it at 20 characters.
    const auto& last = ui.Requests().back();
    EXPECT_NE(last.text.find("a position with a very long name"), std::string::npos);
    EXPECT_EQ(w.Label1[2]->Caption(), "2 a position with a ve...");
    EXPECT_EQ(w.ProgressBarGS[1]->Value(), 50);
    const GsResult& g = w.ResultTable.Cell(0, 0)[1];
    // Forward and reverse moves of the same gains: both measured, each into its own member.
    EXPECT_GT(g.SettlingTime.Dir1, 0);
    EXPECT_GT(g.SettlingTime.Dir2, 0);
    EXPECT_TRUE(fs::exists(fs::path(OnGsFolder) / "OnGsResult0-0.dat"));
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0439"));
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(fs::exists(fs::path(OnGsFolder) / "OnGsResult1-0.dat"));
    EXPECT_GT(OnGsHandoverTable.Cell(1, 0)[0].SettlingTime.Dir2, 0);
}

TEST_F(OnlineRunWindowTest, OneDirectionCopiesTheFirstCellAndEnds) {
    record.PositionCount = 2;
    record.CommandCount = 2;
    record.Positions.push_back({"2", "/m/b.hgf"});
    record.Commands.push_back({"2", "", "", "/c/d.gpf"});
    Search("PG1", {"40", "70"});
    HeaGS_frm& w = OpenRun();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0439"));
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_EQ(OnGsHandoverTable.Cell(1, 1)[1].SettlingTime.Dir1, OnGsHandoverTable.Cell(0, 0)[1].SettlingTime.Dir1);
    EXPECT_GT(OnGsHandoverTable.Cell(1, 1)[1].SettlingTime.Dir1, 0);
}

TEST_F(OnlineRunWindowTest, RefusalsBeforeAnythingMoves) {
    HeaGS_frm& w = OpenRun();
    // Offline: nothing is sent.
    app::IsOnline = false;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0449"});
    EXPECT_EQ(RawFrames("AC"), 0);
    app::IsOnline = true;

    // A system parameter that changed in the amplifier since the search was set up.
    const HeaParamRow* changed = nullptr;
    for (const HeaParamRow& r : w.WorkData.SystemRows)
        if (r.Abbrev != "ATU" && r.Abbrev != "BLK" && !r.Value.empty() && r.Abbrev != "STY") changed = &r;
    ASSERT_NE(changed, nullptr);
    const std::string keep = changed->Value;
    w.WorkData.SystemRows[static_cast<std::size_t>(changed - w.WorkData.SystemRows.data())].Value = "9999";
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0478", "0440"}));
    EXPECT_EQ(RawFrames("AC"), 0);
    EXPECT_TRUE(Pg1Writes().empty());
    (void)keep;
}

TEST_F(OnlineRunWindowTest, RefusedTestModeSwitchFailsTheSet) {
    HeaGS_frm& w = OpenRun();
    // The preliminary move switches test mode on; the first gain set's switch is refused.
    ASSERT_EQ(control->RefuseCommandAfter(u"Generic_CommandData:AC00", static_cast<LONG>(0x80070103), 1), S_OK);
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0440"));
    EXPECT_FALSE(WasShown("0439"));
    EXPECT_EQ(w.AdGsStateFlg, 1);
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_TRUE(w.CommandActGS->Enabled());
    for (const GsResult& g : w.ResultTable.Cell(0, 0)) EXPECT_EQ(g.SettlingTime.Dir1, -1.0);
}

TEST_F(OnlineRunWindowTest, FailedHandOverKeepsTheLastCell) {
    HeaGS_frm& w = OpenRun();
    // The wizard's record does not fit the table: the spreading fails.
    wizard->OnGsHea.PositionCount = 5;
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0440"));
    EXPECT_FALSE(WasShown("0439"));
    EXPECT_TRUE(w.IsLoaded());
    EXPECT_FALSE(HeaPageDone[5]);
    EXPECT_EQ(w.PosIndex, 1);
    EXPECT_EQ(w.CmdIndex, 1);
    // Mended, a further press runs the cell again and hands it over.
    wizard->OnGsHea.PositionCount = 1;
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0439"));
    EXPECT_TRUE(HeaPageDone[5]);
    EXPECT_FALSE(w.IsLoaded());
}

TEST_F(OnlineRunWindowTest, StopDuringAMoveThatNeverEnds) {
    const std::string pg1Before = AmpValue("PG1");
    HeaGS_frm& w = OpenRun();
    ASSERT_EQ(control->SetGainMeasureFault(1), S_OK);
    bool runningSeen = false;
    onWait = [&] {
        if (waits == 50) {
            // While the move runs the graph window's wait would go on, and Run cannot be pressed.
            runningSeen = graph::Hooks().adGsStateFlg() == 0 && !w.CommandActGS->Enabled();
            Answers(10);
            test::ClickInWindow(w.CommandStopGS->Widget());
        }
    };
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_TRUE(WasShown("0441"));
    EXPECT_FALSE(WasShown("0440"));
    EXPECT_TRUE(runningSeen);
    EXPECT_LT(waits, 60);  // the wait ended at its next check
    EXPECT_EQ(w.AdGsStateFlg, 1);
    EXPECT_EQ(graph::Hooks().adGsStateFlg(), 1);
    EXPECT_EQ(AmpValue("PG1"), pg1Before);
    EXPECT_FALSE(HeaPageDone[5]);
    EXPECT_TRUE(wizard->CommandNextFrame->Enabled());
}

TEST_F(OnlineRunWindowTest, BackGoesToTheLastCommandOfThePreviousPosition) {
    record.PositionCount = 3;
    record.CommandCount = 4;
    record.BothDirections = true;
    for (int i = 2; i <= 3; ++i) record.Positions.push_back({std::to_string(i), "/m/p" + std::to_string(i) + ".hgf"});
    for (int i = 2; i <= 4; ++i)
        record.Commands.push_back({std::to_string(i), "", "", "/c/c" + std::to_string(i) + ".gpf"});
    HeaGS_frm& w = OpenRun();
    ASSERT_TRUE(w.ResultTable.Positions() > 0);
    w.PosIndex = 3;
    w.CmdIndex = 1;
    w.AdGsStateFlg = 1;
    w.ResultTable.Cell(1, 3)[2].RunJudgement = 0;
    w.ResultTable.Cell(1, 3)[2].SettlingTime.Dir1 = 12;
    w.CommandBack->SetEnabled(true);
    Press(*w.CommandBack);
    EXPECT_EQ(w.PosIndex, 2);
    EXPECT_EQ(w.CmdIndex, 4);
    EXPECT_EQ(w.ResultTable.Cell(1, 3)[2].RunJudgement, -1);
    EXPECT_EQ(w.ProgressBarGS[1]->Value(), OnGsCellBarPercent(2, 4, 4, 3));
}

TEST_F(OnlineRunWindowTest, TheMapShowsMeasuredAndUnmeasuredSets) {
    Search("PG1", {"20", "80"});
    HeaGS_frm& w = OpenRun();
    w.ResultTable.Cell(0, 0)[0].RunJudgement = 0;
    w.ResultTable.Cell(0, 0)[0].SettlingTime.Dir1 = 30;
    w.ResultTable.Cell(0, 0)[1].RunJudgement = 2;
    ASSERT_TRUE(w.ShowOnGsResult());
    QApplication::processEvents();
    const QImage& image = w.PictureGsSession->Image();
    // Two squares side by side: the measured one coloured, the excluded one grey.
    const QColor measured = image.pixelColor(image.width() / 4, image.height() / 2);
    const QColor excluded = image.pixelColor(image.width() * 3 / 4, image.height() / 2);
    EXPECT_NE(measured, QColor(255, 255, 255));
    EXPECT_EQ(excluded, QColor(128, 128, 128));
    // The chart entry hides the map.
    Answers(2);
    w.ComboSelectResult->SetListIndex(3);
    QApplication::processEvents();
    EXPECT_TRUE(w.TChartGsSession->Widget()->isVisible());
    EXPECT_FALSE(w.PictureGsSession->Widget()->isVisible());
}

}  // namespace online_run_window_test
}  // namespace twr::advgs

namespace twr::advgs {
namespace online_run_window_test {

TEST_F(OnlineRunWindowTest, ASetOverItsLimitExcludesTheRestOfTheCell) {
    // Judged on the overshoot after the gear conversion, against a limit every move exceeds: the
    // first set fails and every later one lies on its failing side.
    record.JudgeRun = true;
    record.SearchParams[0].ClassMode1 = 0;
    record.Target.Overshoot = "-1";
    HeaGS_frm& w = OpenRun();
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0469"));
    EXPECT_TRUE(WasShown("0439"));
    const std::vector<GsResult>& cell = OnGsHandoverTable.Cell(0, 0);
    EXPECT_EQ(cell[0].RunJudgement, 1);
    for (std::size_t i = 1; i < cell.size(); ++i) {
        EXPECT_EQ(cell[i].RunJudgement, 2) << i;
        EXPECT_EQ(cell[i].SettlingTime.Dir1, -1.0) << i;  // never moved
    }
    // The record's PG1, the one measured set, and the amplifier's own value twice.
    EXPECT_EQ(Pg1Writes().size(), 4U);
}

TEST_F(OnlineRunWindowTest, TheOnlinePageOpensTheRunOnlyOnceTheQuestionIsAccepted) {
    record.BothDirections = false;
    wizard->OnGsHea = record;
    wizard->OnGsHea.PositionCount = 3;
    wizard->OnGsHea.UserResult = 2;
    wizard->OffGsHea.PositionCount = 3;
    wizard->OffGsHea.CommandCount = 2;
    HeaPageDone[5] = true;
    wizard->FrameHEA[5]->SetVisible(true);
    wizard->CommandStartOnLGS->SetEnabled(true);
    // Refused: the adopted result and the page's state stay.
    ui.Clear();
    Answer(app::kButtonCancel);
    test::ClickInWindow(wizard->CommandStartOnLGS->Widget());
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_EQ(wizard->OnGsHea.UserResult, 2);
    EXPECT_TRUE(HeaPageDone[5]);
    EXPECT_EQ(forms::FindLoadedForm("HeaGS_frm"), nullptr);

    // Accepted: one cell for a search in one direction, the page and its changes off while the
    // run window works on its copy.
    Answers(10);
    test::ClickInWindow(wizard->CommandStartOnLGS->Widget());
    QApplication::processEvents();
    EXPECT_EQ(wizard->OnGsHea.UserResult, -1);
    EXPECT_EQ(HeaEditData.PositionCount, 1);
    EXPECT_EQ(HeaEditData.CommandCount, 1);
    EXPECT_FALSE(HeaPageDone[5]);
    auto* run = dynamic_cast<HeaGS_frm*>(forms::FindLoadedForm("HeaGS_frm"));
    ASSERT_NE(run, nullptr);
    EXPECT_FALSE(wizard->CommandNextFrame->Enabled());
    EXPECT_FALSE(wizard->CommandStartOnLGS->Enabled());
    // Closed before the end: the page and its changes back, the results still off, the on-line
    // work folder empty.
    std::ofstream(fs::path(OnGsFolder) / "left.dat") << "x";
    Answers(10);
    test::ClickInWindow(run->CommandStopGS->Widget());
    QApplication::processEvents();
    EXPECT_FALSE(run->IsLoaded());
    EXPECT_TRUE(wizard->CommandNextFrame->Enabled());
    EXPECT_TRUE(wizard->CommandStartOnLGS->Enabled());
    EXPECT_FALSE(wizard->ComboSelectResult[0]->Enabled());
    EXPECT_TRUE(fs::is_empty(OnGsFolder));

    // Offline the button only says so.
    app::IsOnline = false;
    ui.Clear();
    Answer(1);
    test::ClickInWindow(wizard->CommandStartOnLGS->Widget());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
}

}  // namespace online_run_window_test
}  // namespace twr::advgs

namespace twr::advgs {
namespace online_run_window_test {

TEST_F(OnlineRunWindowTest, TheFinalPageWritesTheAdoptedGains) {
    wizard->OnGsHea = record;
    for (HeaParamRow& r : wizard->OnGsHea.GainRows)
        if (r.Abbrev == "PG1") r.Value = "45";
    for (HeaParamRow& r : wizard->OnGsHea.SystemRows)
        if (r.Abbrev == "ATU") r.Value = "0001";
    wizard->FrameHEA[6]->SetVisible(true);
    ui.Clear();
    Answers(4);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    test::ClickInWindow(wizard->CommandWriteResult->Widget());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0408"});
    EXPECT_EQ(AmpValue("PG1"), "45");
    EXPECT_EQ(AmpValue("ATU"), "0003");
    for (const HeaParamRow& r : wizard->OnGsHea.SystemRows)
        if (r.Abbrev == "ATU") EXPECT_EQ(r.Value, "0003");

    // A parameter that does not read back, and an offline link: nothing claimed written.
    for (HeaParamRow& r : wizard->OnGsHea.GainRows)
        if (r.Abbrev == "PG1") r.Value = "67";
    ASSERT_EQ(control->RefuseCommand(u"Parameter_SetData2", static_cast<LONG>(0x80070103)), S_OK);
    ui.Clear();
    Answers(6);
    test::ClickInWindow(wizard->CommandWriteResult->Widget());
    EXPECT_EQ(Shown().back(), "0409");
    ASSERT_EQ(control->RefuseCommand(u"Parameter_SetData2", 0), S_OK);
    app::IsOnline = false;
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    Answers(4);
    test::ClickInWindow(wizard->CommandWriteResult->Widget());
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0221", "0409"}));
    EXPECT_TRUE(Pg1Writes().empty());

    // The conditions page's list refuses before its parameters were taken.
    HeaPageDone[0] = false;
    wizard->FrameHEA[6]->SetVisible(false);
    wizard->FrameHEA[0]->SetVisible(true);
    wizard->CommandShowParaList->SetEnabled(true);
    ui.Clear();
    Answers(2);
    test::ClickInWindow(wizard->CommandShowParaList->Widget());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0470"});
}

}  // namespace online_run_window_test
}  // namespace twr::advgs

namespace twr::advgs {
namespace online_run_window_test {

// A window that stands for the machine analyzer.
class RunStandInAnalyzer final : public forms::Form {
public:
    RunStandInAnalyzer() : Form("macana_frm", forms::FormKind::TopLevel) {}
};

TEST_F(OnlineRunWindowTest, RecordedMovesNeedTheAnalyzerClosed) {
    RunStandInAnalyzer analyzer;
    analyzer.Show();
    record.SaveGraphs = true;
    ui.Clear();
    HeaGS_frm& w = OpenRun();
    EXPECT_TRUE(WasShown("0406"));
    EXPECT_FALSE(w.IsLoaded());
    EXPECT_FALSE(w.CommandActGS->Enabled());
    analyzer.Unload();
}

// The graph window that the run opens, set to record as a person leaves it: CH1 the motor speed,
// CH2 the torque, no trigger, 10 ms a division. The graph's waits step their own clock.
void ReadyRunGraphWindow(graph::graph2_frm& g) {
    EXPECT_EQ(g.ReadAmpIdentity(), -1);
    g.m_bAnaOK = true;
    g.m_bWaveOK = true;
    g.m_bTrigOK = true;
    g.CmbXDiv[0]->SetText("10");
    g.CmbXDivUsb->SetText("");
    graph::clsGraph2& c = *g.m_clsGraph2;
    c.SetTimeDev(10);
    c.SetNumChMode(0);
    c.SetSeiteiNo(-1);
    c.SetOverSNo(-1);
    c.SetAChSel(0, 0);
    c.SetAChSel(1, 2);
    c.SetAChSel(2, -1);
    c.SetTrigSrc(-1);
}

// Each gain set's move is recorded by the graph window on the simulated amplifier and saved under
// its name in the on-line work folder; the results name the files and they open in the graph
// window. A graph that cannot be written fails the cell and is named nowhere.
TEST_F(OnlineRunWindowTest, RecordedMovesAreSavedAsGraphFilesThatOpen) {
    graph::Wire();
    // The serial link: the graph window reads its recordings point by point.
    LONG ret = -1;
    comm::OnlineComm->Close(&ret);
    ASSERT_EQ(comm::OnlineComm->SetSimpleCom(1, 115200, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(13, 0, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    comm::SelectCurrentConnection();
    app::MonitorExMode = 0;
    params::LoadSeriesParamTables();  // the model's whole tuning list, which the graph reads
    app::ModelCommonFile = "CommTbl20.dat";
    app::DifMapFile = "DifMap20_0.dat";
    app::DofMapFile = "DofMap20_0.dat";
    app::AnaInfFile = "AnaInf20_0.dat";
    app::GraphAnaFile = "GraphAna20_0.dat";
    app::GraphAnaMltFile = "GraphAnaM20_0.dat";
    app::LoadCommonTexts();
    graph::InitRememberedGraphSettings();
    std::int64_t graphMs = 0;
    struct GraphClockBack {
        ~GraphClockBack() { graph::GraphMonitorClock() = {}; }
    } graphClockBack;
    graph::GraphMonitorClock().nowMs = [&] { return graphMs; };
    graph::GraphMonitorClock().pause = [&] {
        graphMs += 1;
        control->AdvanceClock(1);
    };
    record.SaveGraphs = true;
    Search("PG1", {"30", "60"});
    ui.Clear();
    HeaGS_frm& w = OpenRun();
    EXPECT_TRUE(WasShown("0447"));
    auto* g = dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
    ASSERT_NE(g, nullptr);
    ReadyRunGraphWindow(*g);
    // The second set's graph cannot be written: a folder stands under its name.
    const fs::path blocked = fs::path(OnGsFolder) / "0_0_1_2.gpf";
    fs::create_directories(blocked);
    ui.Clear();
    Press(*w.CommandActGS);

    const fs::path first = fs::path(OnGsFolder) / "0_0_0_2.gpf";
    EXPECT_TRUE(fs::is_regular_file(first));
    // The graph window said why, and the cell failed.
    EXPECT_TRUE(WasShown("0012"));
    EXPECT_TRUE(WasShown("0440"));
    EXPECT_FALSE(WasShown("0439"));
    EXPECT_FALSE(HeaPageDone[5]);
    EXPECT_TRUE(w.IsLoaded());
    const std::vector<GsResult>& cell = w.ResultTable.Cell(0, 0);
    EXPECT_EQ(cell[0].GraphFileName, first.string());
    EXPECT_EQ(cell[1].GraphFileName, "-1");

    // With the way clear the cell runs again, every graph saved and named.
    fs::remove(blocked);
    ui.Clear();
    Press(*w.CommandActGS);
    EXPECT_TRUE(WasShown("0439"));
    EXPECT_TRUE(HeaPageDone[5]);
    const std::vector<GsResult>& done = OnGsHandoverTable.Cell(0, 0);
    for (int i = 0; i < 2; ++i) {
        const fs::path file = fs::path(OnGsFolder) / ("0_0_" + std::to_string(i) + "_2.gpf");
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
        EXPECT_EQ(done[static_cast<std::size_t>(i)].GraphFileName, file.string());
    }
    // A saved graph opens in the graph window.
    g = dynamic_cast<graph::graph2_frm*>(forms::FindLoadedForm("graph2_frm"));
    ASSERT_NE(g, nullptr);
    app::SelectedFilePath = (fs::path(OnGsFolder) / "0_0_1_2.gpf").string();
    EXPECT_EQ(app::FindWindowFileOperations(11)->open(), 1);
    EXPECT_GT(g->m_clsGraph2->BuffSize(), 0);
}

}  // namespace online_run_window_test
}  // namespace twr::advgs

#include <QTableWidget>
#include <QTest>

#include "advgs/display/result_map.h"
#include "advgs/display/result_marks.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"

namespace twr::advgs {
namespace online_run_window_test {

// After a run on the simulated machine the on-line page shows the cell's results with the
// recommended set; a press on a map cell, a click on a chart point and a list row each pick that
// set, shown picked in all three.
TEST_F(OnlineRunWindowTest, TheOnlinePagePicksOnTheMapTheChartAndTheList) {
    wizard->FrameHEA[static_cast<std::size_t>(wizard->FrameIndex)]->SetVisible(false);
    wizard->FrameIndex = 5;
    wizard->FrameHEA[5]->SetVisible(true);
    HeaGS_frm& run = OpenRun();
    Press(*run.CommandActGS);
    ASSERT_TRUE(HeaPageDone[5]);
    ui.Clear();
    HeaData& on = wizard->OnGsHea;
    const std::int32_t recommended = on.RecommendedResult;
    ASSERT_GE(recommended, 0);
    const std::vector<GsResult>& cell = wizard->OnGsResultTable.Cell(1, 1);
    ASSERT_EQ(cell.size(), 5U);
    forms::Chart& chart = *wizard->TChartOnlineGs[0];
    forms::FlexGrid& list = *wizard->VSFlexGridGsResultList;
    forms::PictureBox& map = *wizard->PictureGsResult[0];
    auto spot = [&](std::int32_t i) {
        const GsResult& g = cell[static_cast<std::size_t>(i)];
        return chart.PixelOf(g.Overshoot.Combined, g.SettlingTime.Combined).toPoint();
    };
    auto current = [&] { return std::stoi(list.TextMatrix(list.Row(), 0)) - 1; };

    // The chart with the recommended mark; the list laid out for one parameter, three evaluations.
    ASSERT_TRUE(chart.Visible());
    EXPECT_FALSE(map.Visible());
    EXPECT_FALSE(wizard->CommandShowGpfOnGs->Visible());  // no graphs recorded
    EXPECT_TRUE(wizard->CommandSelectBestOnGs->Enabled());
    EXPECT_EQ(chart.Image().pixelColor(spot(recommended)), QColor(0, 255, 0));
    ASSERT_EQ(list.Cols(), 5);
    EXPECT_EQ(list.TextMatrix(1, 1), "PB" + on.SearchParams[0].Row.ParamNo + "(PG1)");
    EXPECT_EQ(list.TextMatrix(1, 2), "Overshoot [pulse]");
    EXPECT_NEAR(list.ColWidth(4), 1400, 15);
    EXPECT_EQ(list.CellBackColorAt(2 + recommended, 1), kRecommendedRowColor);
    for (const std::string& finding : test::FormLayoutFindings(*wizard)) ADD_FAILURE() << finding;

    // A chart point of its own (no other set on its spot).
    std::int32_t pick = -1;
    for (std::int32_t i = 0; i < 5 && pick < 0; ++i) {
        bool alone = i != recommended;
        for (std::int32_t j = 0; j < 5; ++j)
            if (j != i && (spot(j) - spot(i)).manhattanLength() < 8) alone = false;
        if (alone) pick = i;
    }
    ASSERT_GE(pick, 0);
    test::ClickInWindow(chart.Widget(), spot(pick));
    EXPECT_EQ(on.UserResult, pick);
    EXPECT_EQ(chart.Image().pixelColor(spot(pick)), QColor(255, 0, 0));
    EXPECT_EQ(current(), pick);
    EXPECT_EQ(list.CellBackColorAt(2 + pick, 1), kUserRowColor);

    // The settling-time map: a press on another cell picks its set.
    wizard->ComboSelectResult[0]->SetListIndex(0);
    ASSERT_TRUE(map.Visible());
    MapLayout layout;
    InitMapLayout(layout, 5, 1);
    CalcMapLayout(map.Width(), map.Height(), layout, 5, 1);
    const std::int32_t mapPick = pick == 0 ? 4 : 0;
    const MapPoint at = layout.CellCentres[0][static_cast<std::size_t>(mapPick)];
    EXPECT_EQ(map.Image().pixelColor(layout.CellCentres[0][static_cast<std::size_t>(pick)].x / 15,
                                     layout.CellCentres[0][static_cast<std::size_t>(pick)].y / 15),
              QColor(255, 0, 0));
    test::ClickInWindow(map.Widget(), QPoint(at.x / 15, at.y / 15));
    EXPECT_EQ(on.UserResult, mapPick);
    EXPECT_EQ(map.Image().pixelColor(at.x / 15, at.y / 15), QColor(255, 0, 0));
    EXPECT_EQ(current(), mapPick);

    // A list row clicked where a person clicks it.
    const std::int32_t rowPick = 2 == recommended ? 3 : 2;
    auto* table = qobject_cast<QTableWidget*>(list.Widget());
    ASSERT_NE(table, nullptr);
    list.SetTopRow(2 + rowPick);
    QApplication::processEvents();
    test::ClickInWindow(table->viewport(), table->visualRect(table->model()->index(2 + rowPick, 2)).center());
    EXPECT_EQ(on.UserResult, rowPick);
    EXPECT_EQ(map.Image().pixelColor(layout.CellCentres[0][static_cast<std::size_t>(rowPick)].x / 15,
                                     layout.CellCentres[0][static_cast<std::size_t>(rowPick)].y / 15),
              QColor(255, 0, 0));
    EXPECT_EQ(on.SelectedResult, -1);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace online_run_window_test
}  // namespace twr::advgs
