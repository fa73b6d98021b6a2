// The graph window's set-up against the simulated amplifier (type 20): the settings slot and the
// modes over a table of models and starts, the idle controls online and offline, the texts, the
// command table and the pictures of the data folder, the remembered settings, the wizard path,
// the menu locks, and the go-ahead command on the board link.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>

#include "app/app_state.h"
#include "app/command_table.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "comm/param_io.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/scroll_bar_color.h"
#include "graph/hooks.h"
#include "graph/signal_tables.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::graph {
namespace {

class Graph2FrmTest : public GraphWindowFixture {
protected:
    Graph2FrmTest() : GraphWindowFixture({.linkOpened = true, .callLogKept = true, .shellInstalled = true}) {}

    // The data folder's screen-text file with the graph block cut after `lines` lines.
    void CutGraphBlock(int lines) {
        const std::string path = (dataDir / "dispchr.dat").string();
        std::vector<std::string> kept;
        int n = 0;
        for (const std::string& line : text::ReadAllLines(path)) {
            if (line.rfind("61", 0) == 0 && ++n > lines) continue;
            kept.push_back(line);
        }
        text::WriteAllLines(path, kept);
    }
};

// One table over the model, the connection kind, the language, the start mode, the menu item and
// the special data set.
TEST_F(Graph2FrmTest, SetupOverModelsModesAndStarts) {
    struct Case {
        std::int16_t type, sub, exMode;
        const char* language;
        std::int16_t hostMode, request, special, entry;
        // expected
        std::int16_t slot, mltMode;
        std::size_t axes;
    };
    const Case cases[] = {
        {22, 3, 1, "US", 0, 0, 0, 0, 123, 0, 1}, {25, 0, 1, "JP", 0, 0, 0, 0, 150, 0, 1},
        {20, 0, 0, "US", 1, 0, 0, 0, 100, 1, 3}, {20, 0, 0, "US", 2, 0, 0, 0, 100, 0, 1},
        {20, 0, 0, "JP", 2, 1, 0, 0, 100, 2, 2}, {24, 0, 1, "US", 0, 0, 1, 3, 2, 0, 1},
    };
    ResizeSpecialGraphSet(3);
    app::HostStationList = {"1", "2", "3"};
    app::HostStationTypes = {"21", "22", "24"};
    app::HostStationSubKinds = {"0", "0", "0"};
    app::BoardAxisList.axisNumbers = {"1", "2"};
    app::BoardAxisList.types = {"20", "20"};
    app::BoardAxisList.subKinds = {"0", "0"};
    for (const Case& c : cases) {
        const std::string at = std::to_string(c.type) + "/" + std::to_string(c.sub) + " host " +
                               std::to_string(c.hostMode) + " request " + std::to_string(c.request);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.sub;
        app::MonitorExMode = c.exMode;
        app::LanguageCode = c.language;
        app::HostStartMode = c.hostMode;
        app::GraphMultiAxisRequest = c.request;
        app::SpecialFlag = c.special;
        app::SpecialEntryIndex = c.entry;
        shell.locks.clear();
        graph2_frm& w = Open();
        ASSERT_TRUE(w.SetupComplete()) << at;
        EXPECT_EQ(w.m_iSetNo, c.slot) << at;
        EXPECT_EQ(AxGraphSet.first, c.special ? 0 : kModelGraphSetFirst) << at;
        EXPECT_EQ(GraphMltMode, c.mltMode) << at;
        EXPECT_EQ(w.m_AxStation.size(), c.axes) << at;
        EXPECT_EQ(w.m_bAxMoniOn.size(), c.axes) << at;
        // Time per division: the list of the type and its default.
        const bool type25 = c.type == 25;
        EXPECT_EQ(w.CmbXDiv[0]->Visible(), !type25) << at;
        EXPECT_EQ(w.CmbXDiv[1]->Visible(), type25) << at;
        EXPECT_EQ(w.CmbXDiv[type25 ? 1 : 0]->Text(), type25 ? "500" : "5") << at;
        EXPECT_EQ(w.CmbXDiv[type25 ? 1 : 0]->ListCount(), 10) << at;
        // Division counts.
        EXPECT_EQ(w.CmbXDivUsb->Text(), "10") << at;
        EXPECT_EQ(w.CmbXDivUsb->Enabled(), c.exMode == 1) << at;
        EXPECT_EQ(w.CmbXDivUsb->Visible(), !type25) << at;
        EXPECT_EQ(w.lblMsDivUsb->Visible(), !type25) << at;
        // Fonts.
        const double small = std::string(c.language) == "JP" ? 9 : 8;
        EXPECT_EQ(w.CmbYDiv[0]->FontSize(), small) << at;
        EXPECT_EQ(w.lblCH2Zero[5]->FontSize(), small) << at;
        EXPECT_EQ(w.lblmsec[1]->FontSize(), small) << at;
        EXPECT_EQ(w.BtnQuit->FontSize(), 9) << at;
        // Multi-axis texts and hidden file labels.
        EXPECT_EQ(w.lblFile[2]->Visible(), c.mltMode == 0) << at;
        EXPECT_EQ(w.lblHardName2->Visible(), c.mltMode == 0) << at;
        EXPECT_EQ(w.m_sNoAxisLbl, c.mltMode ? "Axis-" : "") << at;
        EXPECT_EQ(w.m_sNoAxisKey, c.mltMode ? "-" : "") << at;
        EXPECT_EQ(w.lblCHJK[0]->Caption(), w.m_sNoAxisLbl) << at;
        // Menu locks: the analyzer always, the eighth top menu only from the multi-axis item in mode 2.
        std::vector<std::pair<int, int>> locks = {{1, 0}};
        if (c.hostMode == 2 && c.request == 1) locks.emplace_back(11, 0);
        EXPECT_EQ(shell.locks, locks) << at;
        // Multi-axis: tune and re-read stay off.
        if (c.mltMode != 0) {
            EXPECT_FALSE(w.BtnReread->Enabled()) << at;
        }
        Close();
    }
}

TEST_F(Graph2FrmTest, TypeThirteenGetsItsOwnRecordAndAxisTexts) {
    app::AmplifierType = 13;
    app::AmplifierSubKind = 1;
    graph2_frm& w = Open();
    ASSERT_TRUE(w.SetupComplete());
    EXPECT_EQ(w.m_iSetNo, 31);
    EXPECT_EQ(w.m_sNoAxisLbl, "Axis-");
    EXPECT_FALSE(w.lblFile[2]->Visible());
}

TEST_F(Graph2FrmTest, ModelWithoutARecordFailsTheSetUp) {
    app::AmplifierType = 26;
    graph2_frm& w = Open();
    EXPECT_FALSE(w.SetupComplete());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_TRUE(shell.locks.empty());
    Close();
    EXPECT_FALSE(Graph2InUse);
}

// The idle controls, online and offline; the set-up calls the amplifier in neither case.
TEST_F(Graph2FrmTest, IdleControlsOnlineAndOffline) {
    for (bool online : {true, false}) {
        app::IsOnline = online;
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        graph2_frm& w = Open();
        ASSERT_TRUE(w.SetupComplete());
        EXPECT_EQ(CallLog(), "") << online;
        const bool on = online;
        for (forms::CommandButton* b : {w.BtnReread.get(), w.BtnWave.get(), w.BtnTrigger.get(), w.BtnStart.get(),
                                        w.BtnStop.get(), w.BtnPilesup.get()})
            EXPECT_EQ(b->Enabled(), on) << b->QualifiedName() << " online " << online;
        EXPECT_EQ(GraphOnlineReady, on);
        // Offline the pile-up button shows its on picture (and the toggle is on).
        EXPECT_EQ(w.m_clsGraph2->ButtonMode(0), !on);
        EXPECT_EQ(w.BtnPilesup->ButtonPicture(), w.m_clsGraph2->ButtonImgData(0, !on));
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(w.BtnGraphUp[i]->Enabled());
            EXPECT_FALSE(w.BtnGraphDown[i]->Enabled());
        }
        for (forms::CommandButton* b : {w.BtnYOptimaze.get(), w.BtnTune.get(), w.BtnTorque.get(), w.BtnFFT.get(),
                                        w.btnPrevious[0].get(), w.btnPrevious[1].get()})
            EXPECT_FALSE(b->Enabled()) << b->QualifiedName();
        for (forms::CommandButton* b : {w.BtnCursor.get(), w.BtnTuning.get(), w.BtnQuit.get()})
            EXPECT_TRUE(b->Enabled()) << b->QualifiedName();
        for (int c = 0; c < 3; ++c) {
            EXPECT_FALSE(w.CmbYDiv[c]->Enabled());
            EXPECT_FALSE(w.txtOffset[c]->Enabled());
            EXPECT_EQ(w.txtOffset[c]->Text(), "0");
            EXPECT_FALSE(w.lblChBar[c]->Visible());
            EXPECT_FALSE(w.linChBar[c]->Visible());
            EXPECT_EQ(w.linChBar[c]->BorderWidth(), c + 1);
        }
        EXPECT_FALSE(w.HScroll1->Enabled());
        EXPECT_EQ(w.HScroll1->Max(), 0);
        EXPECT_EQ(w.HScroll1->BarColor(), forms::RGB(0, 255, 255));
        EXPECT_FALSE(w.lblMsg->Visible());
        EXPECT_FALSE(w.lblTriggrPos->Visible());
        EXPECT_FALSE(w.lblFile[0]->Visible());
        EXPECT_FALSE(w.PicCursorH[0]->Visible());
        EXPECT_FALSE(w.m_clsGraph2->CursorBtn());
        // The cursor read-out window: a new one, hidden, serving this window with three channels.
        ASSERT_NE(w.m_CursorFrm, nullptr);
        EXPECT_FALSE(w.m_CursorFrm->Visible());
        EXPECT_EQ(w.m_CursorFrm->m_tgtForm, &w);
        EXPECT_EQ(w.m_CursorFrm->m_iCh, 3);
        // Idle start and stop pictures; the stop request the stop command leaves.
        EXPECT_EQ(w.BtnStart->ButtonPicture(), GraphBtnPicture[11]);
        EXPECT_EQ(w.BtnStop->ButtonPicture(), GraphBtnPicture[12]);
        EXPECT_FALSE(GraphBtnPicture[0].IsNull());
        EXPECT_TRUE(GraphBtnPicture[5].IsNull());
        EXPECT_TRUE(w.m_bStopReq);
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_TRUE(w.m_iActivated);  // the first activation ran: nothing stored to restore
        EXPECT_EQ(AnaChAxis[0], -1);
        EXPECT_EQ(DigChAxis[3], -1);
        EXPECT_EQ(TrigAxis[0], -1);
        EXPECT_TRUE(Graph2Open);
        EXPECT_TRUE(Graph2InUse);
        // The raw monitor commands of the model's table: entry 26 is the go-ahead query.
        EXPECT_EQ(w.m_sMoniCmd[26], "35 30");
        // The idle window as it looks, kept for a person to see.
        const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w.Widget()->grab().save(
            QString::fromStdString((dir / (on ? "graph_window_online.png" : "graph_window_offline.png")).string())));
        Close();
        EXPECT_FALSE(Graph2Open);
        EXPECT_FALSE(Graph2InUse);
        EXPECT_EQ(ScrollBarColorCount(), 0);
    }
}

// Positions of the screen texts as one table.
TEST_F(Graph2FrmTest, TextsComeFromTheirPositionsOfTheBlock) {
    graph2_frm& w = Open();
    ASSERT_TRUE(w.SetupComplete());
    const auto& t = w.m_sDspText;
    EXPECT_EQ(w.Caption(), t[1]);
    const std::vector<std::pair<std::string, std::string>> pairs = {
        {w.lblHistory->Caption(), t[134]},
        {w.lblTimes->Caption(), t[135]},
        {w.lblCH3->Caption(), t[55]},
        {w.BtnTune->Caption(), t[127]},
        {w.lblDig->Caption(), t[34]},
        {w.lblMsDev->Caption(), t[38]},
        {w.lblMsecUnit->Caption(), t[40]},
        {w.m_sDivSuffix, t[41]},
        {w.CmbTrMode->Text(), t[42]},
        {w.CmbTrMode->List(2), t[92]},
        {w.LblDigital[3]->Caption(), t[44]},
        {GraphUiText[0], t[48]},
        {GraphUiText[9], t[57]},
        {GraphUiText[10], t[44]},
        {GraphUiText[13], t[86]},
        {GraphUiText[14], t[88]},
        {GraphUiText[11], app::CommonButtonTexts[1]},
        {TrigDlgText[0], t[58]},
        {TrigDlgText[6], t[64]},
        {TrigDlgText[8], app::CommonButtonTexts[3]},
        {w.m_clsGraph2->CursorCaption(0), t[65]},
        {w.m_clsGraph2->CursorCaption(13), t[78]},
        {w.m_clsGraph2->CursorCaption(15), t[55]},
        {w.m_clsGraph2->CursorCaption(18), t[138]},
        {w.optCh[2]->Caption(), t[55]},
        {w.Label1[0]->Caption(), t[136]},
        {w.lblMin->Caption(), t[77]},
        {w.m_sStatusMsg[11], t[139]},
        {w.BtnQuit->Caption(), app::CommonButtonTexts[3]},
    };
    for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(pairs[i].first, pairs[i].second) << "row " << i;
    EXPECT_FALSE(t[139].empty());
}

TEST_F(Graph2FrmTest, ShortTextBlockLeavesTheLaterCaptionsEmpty) {
    CutGraphBlock(100);
    app::ResetScreenTextService();
    ASSERT_EQ(app::LoadTextFileIndex(), -1);
    graph2_frm& w = Open();
    ASSERT_TRUE(w.SetupComplete());
    EXPECT_EQ(w.Caption(), "Graph");
    EXPECT_EQ(w.lblHistory->Caption(), "");
    EXPECT_EQ(w.BtnTune->Caption(), "");
    EXPECT_EQ(w.m_clsGraph2->CursorCaption(16), "");
    EXPECT_EQ(GraphUiText[14], "Axis");
}

TEST_F(Graph2FrmTest, CommandBlockOfThirtyTwoRecordsEndsTheSetUp) {
    std::string table = text::ReadFileBytes((dataDir / "CommTbl20.dat").string());
    std::string extra = "6132 35 99";
    extra.resize(app::kCommandRecordLength - 2, ' ');
    const std::size_t end = table.find("6131");
    ASSERT_NE(end, std::string::npos);
    table.insert(end + app::kCommandRecordLength, extra + "\r\n");
    text::WriteFileBytes((dataDir / "CommTbl20.dat").string(), table, false);
    graph2_frm& w = Open();
    EXPECT_FALSE(w.SetupComplete());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(w.Caption(), "");  // the captions were not set
    EXPECT_TRUE(shell.locks.empty());
}

TEST_F(Graph2FrmTest, MissingPictureEndsTheSetUp) {
    std::filesystem::remove(dataDir / "graphCurOff.bmp");
    graph2_frm& w = Open();
    EXPECT_FALSE(w.SetupComplete());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(Graph2FrmTest, RecordChangedWhileOpenSurvivesClosingAndOpening) {
    graph2_frm& w = Open();
    AxGraphSet.At(w.m_iSetNo).chValid = 1;
    AxGraphSet.At(w.m_iSetNo).aChSel[0] = 4;
    w.CmbTrMode->SetListIndex(1);
    Close();
    EXPECT_EQ(ModelGraphSet.At(100).aChSel[0], 4);
    EXPECT_EQ(ModelGraphSet.At(100).trgMode, "Repeat");
    graph2_frm& again = Open();
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).chValid, 1);
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).aChSel[0], 4);
}

TEST_F(Graph2FrmTest, WizardPresetsOrClearsTheRecord) {
    std::int16_t heaFlag = -1;
    Hooks().heaGpfFlg = [&] { return heaFlag; };
    Hooks().setHeaGpfFlg = [&](std::int16_t v) { heaFlag = v; };
    app::HeaAwaitMeasure = true;
    app::HeaMeasureRequest[0] = true;
    graph2_frm& w = Open();
    EXPECT_EQ(heaFlag, 0);
    EXPECT_EQ(AxGraphSet.At(w.m_iSetNo).chValid, 1);
    EXPECT_EQ(AxGraphSet.At(w.m_iSetNo).trgMode, w.m_sDspText[42]);
    Close();
    EXPECT_FALSE(app::HeaMeasureRequest[0]);  // the unload clears the request
    // Not preset: the flags of the record are cleared.
    app::HeaMeasureRequest[0] = true;
    ModelGraphSet.At(100).chValid = 1;
    ModelGraphSet.At(100).trgValid = 1;
    graph2_frm& again = Open();
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).chValid, 0);
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).trgValid, 0);
    EXPECT_EQ(AxGraphSet.At(again.m_iSetNo).aChSel[0], 4);
}

TEST_F(Graph2FrmTest, UnloadReleasesTheLocksUnlessTheMultiAxisGraphIsOpen) {
    Open();
    Close();
    EXPECT_EQ(shell.locks, (std::vector<std::pair<int, int>>{{1, 0}, {1, -1}}));
    EXPECT_EQ(shell.menuStates.back(), 0);
    shell.locks.clear();
    Open();
    GraphMltAxOpen = true;
    Close();
    EXPECT_EQ(shell.locks, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(Graph2FrmTest, ReopeningGivesTheSameIdleWindow) {
    graph2_frm& w = Open();
    w.m_iActivated = true;
    w.m_bWaveOK = true;
    w.m_sMotorTypeName = "HF-KP";
    w.m_clsGraph2->SetCursorBtn(false);
    w.BtnCursor_Click();  // cursors shown
    ASSERT_TRUE(w.m_CursorFrm->Visible());
    w.Unload();
    w.Show();
    ASSERT_TRUE(w.SetupComplete());
    EXPECT_TRUE(w.m_iActivated);  // a new first activation, with nothing stored to restore
    EXPECT_FALSE(w.m_bWaveOK);
    EXPECT_EQ(w.m_sMotorTypeName, "");
    EXPECT_FALSE(w.m_CursorFrm->Visible());
    EXPECT_FALSE(w.m_clsGraph2->CursorBtn());
}

// ---- time base, Y scale and scrolling

// A record of `count` samples whose last time stamp is `lastMs`.
void GiveRecord(clsGraph2& g, std::int32_t count, double lastMs) {
    g.SetBuffSize(count);
    for (std::int32_t n = 0; n < count; ++n) g.SetTimeSum(n, lastMs * n / (count - 1));
    g.SetGraphDataOK(true);
}

TEST_F(Graph2FrmTest, TimeBaseEntryIsCheckedAndApplied) {
    graph2_frm& w = Open();
    ASSERT_EQ(forms::ActiveForm(), &w);
    forms::ComboBox& box = *w.CmbXDiv[0];
    struct Case {
        const char* typed;
        const char* shown;
        std::int32_t timeDev;
    };
    const Case cases[] = {
        {"5", "5", 5}, {"5a", "5", 5}, {"0", "1", 1}, {"", "1", 1}, {"10000000", "9999999", 9999999}, {"20", "20", 20}};
    for (const Case& c : cases) {
        box.SetText(c.typed);
        w.CmbXDiv_LostFocus(0);
        EXPECT_EQ(box.Text(), c.shown) << c.typed;
        EXPECT_EQ(w.m_clsGraph2->TimeDev(), c.timeDev) << c.typed;
    }
    // Without data the scroll bar is hidden.
    EXPECT_FALSE(w.HScroll1->Visible());
    // 100000 ms of data with "1": at most 32767 divisions, so 4.
    GiveRecord(*w.m_clsGraph2, 1001, 100000);
    box.SetText("1");
    w.CmbXDiv_LostFocus(0);
    EXPECT_EQ(box.Text(), "4");
    EXPECT_EQ(w.m_clsGraph2->TimeDev(), 4);
    EXPECT_TRUE(w.HScroll1->Visible());
    EXPECT_TRUE(w.HScroll1->Enabled());
    // Scrolling to 3 with 50 ms per division.
    box.SetText("50");
    w.CmbXDiv_LostFocus(0);
    ASSERT_GE(w.HScroll1->Max(), 3);
    w.HScroll1->SetValue(3);
    EXPECT_EQ(w.m_clsGraph2->GrapgXPos(), 3);
    EXPECT_EQ(w.lblmsec[2]->Caption(), "150");
    EXPECT_EQ(w.lblmsec[0]->Caption(), "400");
    EXPECT_EQ(w.lblmsec[1]->Caption(), "650");
    // While the channel dialog is the active window nothing changes.
    forms::RegisterFormType("graph2Sel_frm",
                            [] { return std::make_unique<forms::Form>("graph2Sel_frm", forms::FormKind::Dialog); });
    forms::Form* dialog = forms::ShowForm("graph2Sel_frm");
    ASSERT_EQ(forms::ActiveForm(), dialog);
    box.SetText("0");
    w.CmbXDiv_LostFocus(0);
    EXPECT_EQ(box.Text(), "0");
    EXPECT_EQ(w.m_clsGraph2->TimeDev(), 50);
    dialog->Unload();
    forms::ResetForms();
    forms::ClearFormTypes();
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph2FrmTest, TypeTwentyFiveTakesTheWholeWidth) {
    app::AmplifierType = 25;
    graph2_frm& w = Open();
    w.CmbXDiv[1]->SetText("20");
    w.CmbXDiv_LostFocus(1);
    EXPECT_EQ(w.m_clsGraph2->TimeDev(), 2);
    w.CmbXDiv[1]->SetText("10000000");
    w.CmbXDiv_LostFocus(1);
    EXPECT_EQ(w.CmbXDiv[1]->Text(), "10000000");
}

// Every entry of each type's time-base list, as shipped, is taken as it stands and sets a time
// per division of at least 1 ms: the graph's right edge lies ten divisions on (for type 25 the
// entry is the whole width of ten divisions).
TEST_F(Graph2FrmTest, EveryTimeBaseListEntryGivesItsOwnTimeAxis) {
    for (const std::int16_t type : {std::int16_t{20}, std::int16_t{25}}) {
        app::AmplifierType = type;
        graph2_frm& w = Open();
        const int index = type == 25 ? 1 : 0;
        forms::ComboBox& box = *w.CmbXDiv[static_cast<std::size_t>(index)];
        ASSERT_GT(box.ListCount(), 0) << type;
        for (int i = 0; i < box.ListCount(); ++i) {
            const std::string entry = box.List(i);
            box.SetListIndex(i);
            w.CmbXDiv_LostFocus(index);
            EXPECT_EQ(box.Text(), entry) << type;
            const double value = vb::Val(entry);
            const std::int32_t perDivision =
                type == 25 ? static_cast<std::int32_t>(value / 10) : static_cast<std::int32_t>(value);
            EXPECT_GE(perDivision, 1) << type << " " << entry;
            EXPECT_EQ(w.m_clsGraph2->TimeDev(), perDivision) << type << " " << entry;
            EXPECT_EQ(w.lblmsec[1]->Caption(), std::to_string(10 * perDivision)) << type << " " << entry;
        }
        EXPECT_TRUE(Shown().empty()) << type;
    }
}

TEST_F(Graph2FrmTest, YScaleEntryIsClampedAndTypedLettersRefused) {
    graph2_frm& w = Open();
    forms::ComboBox& box = *w.CmbYDiv[1];
    box.SetEnabled(true);
    const std::pair<const char*, const char*> cases[] = {
        {"0", "1"}, {"1000000", "900000"}, {"1", "1"}, {"250", "250"}, {"2x", "250"}};
    for (const auto& [typed, shown] : cases) {
        box.SetText(typed);
        w.CmbYDiv_LostFocus(1);
        EXPECT_EQ(box.Text(), shown) << typed;
    }
    EXPECT_EQ(w.m_clsGraph2->GraphYDiv(1), 250);
    EXPECT_EQ(w.m_sLastYDiv[1], "250");
}

// ---- Stop

TEST_F(Graph2FrmTest, StopPutsTheKeptRecordBackExceptAfterATimeOut) {
    struct Case {
        bool timedOut;
        std::int32_t count;  // samples held after Stop
    };
    for (const Case& c : {Case{false, 10}, Case{true, 20}}) {
        graph2_frm& w = Open();
        // The set-up's own stop restored nothing and holds for that stop only.
        EXPECT_FALSE(w.m_bNoRestore);
        clsGraph2& g = *w.m_clsGraph2;
        GiveRecord(g, 10, 9);
        g.BefDataStr();
        GiveRecord(g, 20, 19);
        w.m_bMeasuring = true;
        w.m_bStopReq = false;
        w.SamplingTimedOut = c.timedOut;
        w.BtnStop_Click();
        EXPECT_EQ(g.BuffSize(), c.count) << c.timedOut;
        EXPECT_FALSE(w.m_bMeasuring);
        EXPECT_TRUE(w.m_bStopReq);
        EXPECT_EQ(w.BtnStart->ButtonPicture(), GraphBtnPicture[11]);
        EXPECT_TRUE(w.BtnTune->Enabled());
        EXPECT_TRUE(w.BtnYOptimaze->Enabled());
        EXPECT_TRUE(w.CmbXDiv[0]->Enabled());
        EXPECT_TRUE(g.SaveMenu());
        Close();
    }
}

// ---- support routines

// A monitor window that polls with Timer1 (and, for the fully closed loop windows, has the polling
// lamp Label8(0)).
class PollingWindow final : public forms::Form {
public:
    explicit PollingWindow(const std::string& name) : forms::Form(name, forms::FormKind::TopLevel) {
        Timer1.SetInterval(200);
        Timer1.SetEnabled(true);
    }
    forms::Timer Timer1{*this, "Timer1"};
    forms::Label Label8{*this, "Label8", 0};
};

TEST_F(Graph2FrmTest, MonitorWindowsAreSlowedWhileRecordingAndRestoredAfter) {
    graph2_frm& w = Open();
    PollingWindow monitor("monidsp_frm"), loop("closedfc_frm"), white("closedre_frm"), other("paramet_frm");
    white.Label8.SetBackColor(forms::vbWhite);
    loop.Label8.SetBackColor(forms::vbButtonFaceRgb);
    for (PollingWindow* p : {&monitor, &loop, &white, &other}) p->Show();
    w.DwnMoniTmr(1);
    EXPECT_EQ(monitor.Timer1.Interval(), 500);
    EXPECT_EQ(loop.Timer1.Interval(), 500);
    EXPECT_EQ(white.Timer1.Interval(), 200);  // a white Label8(0): left alone (mended: looked up in its array)
    EXPECT_EQ(other.Timer1.Interval(), 200);  // not a monitor window
    EXPECT_TRUE(monitor.Timer1.Enabled());
    // A second suspend keeps the intervals remembered first (mended).
    w.DwnMoniTmr(1);
    // A restore while offline still puts them back and ends the suspension (mended).
    app::IsOnline = false;
    w.DwnMoniTmr(2);
    EXPECT_EQ(monitor.Timer1.Interval(), 200);
    EXPECT_EQ(loop.Timer1.Interval(), 200);
    EXPECT_EQ(white.Timer1.Interval(), 200);
    EXPECT_FALSE(w.m_bTimersHeld);
    // A restore without a suspension changes nothing.
    monitor.Timer1.SetInterval(300);
    w.DwnMoniTmr(2);
    EXPECT_EQ(monitor.Timer1.Interval(), 300);
    for (PollingWindow* p : {&monitor, &loop, &white, &other}) p->Unload();
}

TEST_F(Graph2FrmTest, ChannelRefreshFromTheGraphsChoice) {
    graph2_frm& w = Open();
    StandardSignals.ana[4].unit = "r/min";
    StandardSignals.ana[4].yScaleList = "100\t200\t500\t";
    StandardSignals.ana[4].yScale = "200";
    StandardSignals.ana[6].unit = "%";
    StandardSignals.ana[6].yScaleList = "50";
    StandardSignals.ana[6].yScale = "50";
    w.m_clsGraph2->SetAChSel(0, 4);
    w.m_clsGraph2->SetAChSel(2, 6);
    w.BtnGraphUp[3]->SetEnabled(true);
    w.BtnWave3();
    // Two analog channels and no digital one: no start, and the digital lane buttons as they were.
    EXPECT_FALSE(w.m_bWaveOK);
    EXPECT_TRUE(w.BtnGraphUp[3]->Enabled());
    EXPECT_FALSE(w.BtnGraphDown[3]->Enabled());
    EXPECT_EQ(w.CmbYDiv[0]->ListCount(), 3);  // a list ending with a TAB adds no empty item
    EXPECT_EQ(w.CmbYDiv[2]->ListCount(), 1);
    EXPECT_EQ(w.CmbYDiv[0]->Text(), "200");
    EXPECT_EQ(w.LblChScl[0]->Caption(), "r/min/div");
    EXPECT_TRUE(w.CmbYDiv[0]->Enabled());
    EXPECT_TRUE(w.txtOffset[0]->Enabled());
    EXPECT_FALSE(w.CmbYDiv[1]->Enabled());
    EXPECT_EQ(w.LblChScl[1]->Caption(), "");
    EXPECT_EQ(w.m_clsGraph2->GraphYDiv(0), 200);
    EXPECT_EQ(w.m_clsGraph2->GraphZeroPos(0), 5);
    // A digital channel lets the measurement start.
    StandardSignals.dig2[5].name = "INP";
    w.m_clsGraph2->SetDChSel(1, 1005);
    w.BtnWave3();
    EXPECT_TRUE(w.m_bWaveOK);
    EXPECT_EQ(w.LblDigital[1]->Caption(), "INP");
    EXPECT_EQ(w.LblDigital[0]->Caption(), GraphUiText[10]);
    EXPECT_TRUE(w.BtnGraphDown[3]->Enabled());
}

// The fifteen tuning values, read in two lists from the amplifier; list B failing leaves "--".
TEST_F(Graph2FrmTest, TuningValuesOfTheRecording) {
    app::TuningParamTable.assign(34, app::ParamListRow{});
    for (int row = 0; row < 34; ++row) {
        app::TuningParamTable[static_cast<std::size_t>(row)][1] = std::to_string(row % 15 + 1);
        app::TuningParamTable[static_cast<std::size_t>(row)][4] = "0";
    }
    ASSERT_EQ(GetTuneData(), -1);
    const int rows[] = {2, 25, 29, 30, 8, 3, 4, 6, 7, 9, 26, 10, 27, 32, 33};
    for (int i = 0; i < 15; ++i) {
        std::string value;
        LONG type = 0;
        comm::ReadParameter("0", app::TuningParamTable[static_cast<std::size_t>(rows[i])][1], type, value);
        EXPECT_EQ(GraphTuneData[static_cast<std::size_t>(i)], value) << i;
        EXPECT_NE(value, "--");
    }
    // List B's read fails after list A's succeeded.
    ASSERT_EQ(control->FailCommand(u"Parameter_Read2", E_FAIL, 1, 1), S_OK);
    EXPECT_EQ(GetTuneData(), 0);
    for (const std::string& v : GraphTuneData) EXPECT_EQ(v, "--");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    // List A refused by the amplifier: reported by the result checker.
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    ASSERT_EQ(control->RefuseCommand(u"Parameter_Read2", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_EQ(GetTuneData(), 0);
    EXPECT_EQ(GraphTuneData[0], "--");
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(Graph2FrmTest, PowerCheckAsksTheServoState) {
    graph2_frm& w = Open();
    EXPECT_EQ(w.ChkMtPwON(), -1);
    ASSERT_EQ(control->RefuseCommand(u"TestRun_GetSON", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_EQ(w.ChkMtPwON(), 0);
    EXPECT_FALSE(Shown().empty());
}

// The amplifier's identity and signal tables through the window's object (type 20: analog codes
// 0, 1, 2, 4, 6, 8, 10, 12 and the settling time and overshoot 19 and 20; the first data number from command entry 1,
// "35 11").
TEST_F(Graph2FrmTest, AmplifierIdentityAndSignalTables) {
    app::DifMapFile = "DifMap20_0.dat";
    app::DofMapFile = "DofMap20_0.dat";
    app::AnaInfFile = "AnaInf20_0.dat";
    app::GraphAnaFile = "GraphAna20_0.dat";
    app::GraphAnaMltFile = "GraphAnaM20_0.dat";
    graph2_frm& w = Open();
    ASSERT_TRUE(w.m_CurComm);  // bound at the first activation
    ASSERT_EQ(w.ReadAmpIdentity(), -1);
    EXPECT_TRUE(SignalTablesReady);
    EXPECT_EQ(AnalogCodeCount, 10);
    EXPECT_EQ(StandardSignals.ana[0].name, "SPEED");
    EXPECT_EQ(StandardSignals.ana[0].number, 0x11);
    EXPECT_EQ(StandardSignals.ana[4].number, 0x11 + 3);  // the fourth code offered
    EXPECT_EQ(StandardSignals.ana[0].caption, "Motor\r\nspeed");
    EXPECT_EQ(StandardSignals.ana[3].name, "");  // not offered
    EXPECT_FALSE(StandardSignals.ana[0].yScaleList.empty());
    EXPECT_FALSE(StandardSignals.def[0].code.empty());
    EXPECT_FALSE(StandardSignals.dig1[0].name.empty());
    EXPECT_FALSE(w.m_sAmpName.empty());
    EXPECT_FALSE(w.m_sMotorTypeName.empty());
    EXPECT_TRUE(Shown().empty());
    // A refused code list: the checker reports, the tables are not ready.
    ASSERT_EQ(control->RefuseCommand(u"Monitor_GetAnalogDataSize", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_EQ(w.ReadAmpIdentity(), 0);
    EXPECT_FALSE(SignalTablesReady);
    EXPECT_EQ(Shown().size(), 1u);
}

// A file dropped on the graph: the picture takes drops, and the path is checked as a graph file.
TEST_F(Graph2FrmTest, DroppedFilesAreChecked) {
    graph2_frm& w = Open();
    EXPECT_TRUE(w.PicGraphBox->DropEnabled());
    const std::filesystem::path graphFile = tempDir / "record.gpf";
    std::ofstream(graphFile) << "GRAPH2_FILE";
    std::filesystem::create_directories(tempDir / "folder.gpf");
    struct Case {
        std::string path;
        bool busy;
        std::vector<std::string> shown;
    };
    const Case cases[] = {{(tempDir / "record.csv").string(), false, {"0362"}},
                          {graphFile.string(), true, {"0386"}},
                          {(tempDir / "folder.gpf").string(), false, {"0387"}},
                          // Passed on to the reader, which refuses a file of nothing but its kind.
                          {graphFile.string(), false, {"0295"}}};
    for (const Case& c : cases) {
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        w.ActGraphflg = c.busy;
        // Dropped through the picture's own drop event.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(c.path))});
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.PicGraphBox->Widget(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w.PicGraphBox->Widget(), &drop);
        EXPECT_EQ(Shown(), c.shown) << c.path;
    }
}

// A time-base list file that is missing or too short: "0039", the set-up goes on with the list
// as far as it was filled.
TEST_F(Graph2FrmTest, TimeBaseListFileMissingOrShort) {
    std::filesystem::remove(dataDir / "GraCmbX_KC.dat");
    graph2_frm& w = Open();
    EXPECT_TRUE(w.SetupComplete());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(w.CmbXDiv[0]->ListCount(), 0);
    Close();
    ui.Clear();
    for (int i = 0; i < 4; ++i) ui.PushButton(1);
    text::WriteAllLines((dataDir / "GraCmbX_KC.dat").string(), {"1", "2", "5"});
    graph2_frm& again = Open();
    EXPECT_TRUE(again.SetupComplete());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(again.CmbXDiv[0]->ListCount(), 3);
}

// The go-ahead query on the board link: "0..." lets the recording start, "1..." does not, and a
// refused command fails once reported.
TEST_F(Graph2FrmTest, SendCmdChkOnTheBoardLink) {
    LONG ret = -1;
    ASSERT_EQ(comm::BoardComm->SetSimpleBoard(0, 0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::BoardComm->Open(13, 3, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    graph2_frm& w = Open();
    const std::string goAhead = w.m_sMoniCmd[26];
    std::int16_t ok = 0;
    EXPECT_TRUE(SendCmdChk(ok, goAhead));
    EXPECT_EQ(ok, -1);
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(control->ForbidRecording(1), S_OK);
    EXPECT_TRUE(SendCmdChk(ok, goAhead));
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0326"});
    ui.Clear();
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    ASSERT_EQ(control->RefuseCommand(u"Generic_CommandData", static_cast<LONG>(0x80A00102)), S_OK);
    EXPECT_FALSE(SendCmdChk(ok, goAhead));
    EXPECT_EQ(ok, -1);
    EXPECT_EQ(Shown().size(), 1u);
}

}  // namespace
}  // namespace twr::graph
