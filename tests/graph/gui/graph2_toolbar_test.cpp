// The graph window's toolbar, lists and keys on recordings of the simulated amplifier (type 20):
// pile-up and gray display, the history buttons, zero lines and Y fit, the division-count and
// trigger-mode lists, the cursor keys, dropped files and the deactivation.
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "graph/fft_handoff.h"
#include "graph/graph_file.h"
#include "graph/graph_settings.h"
#include "graph/graph_state.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph_mlt_ax_frm.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"

namespace twr::graph {
namespace {

class Graph2ToolbarTest : public GraphWindowFixture {
protected:
    Graph2ToolbarTest()
        : GraphWindowFixture({.linkOpened = true, .windowFiles = true, .shellInstalled = true, .setUpChecked = true}) {}
};

TEST_F(Graph2ToolbarTest, PileUpCountsTheHistoryAndGrayRecoloursTheWindow) {
    graph2_frm& w = Open();
    clsGraph2& g = *w.m_clsGraph2;
    // On with an empty history: no layer yet; off again: 0.
    w.BtnPilesup_Click();
    EXPECT_TRUE(g.ButtonMode(0));
    EXPECT_EQ(g.OvWrCount(), 0);
    w.BtnPilesup_Click();
    EXPECT_FALSE(g.ButtonMode(0));
    Record(w);
    w.BtnPilesup_Click();
    EXPECT_EQ(g.OvWrCount(), 1);
    w.BtnPilesup_Click();
    EXPECT_FALSE(g.ButtonMode(0));
    EXPECT_EQ(g.OvWrCount(), 0);

    w.BtnGray_Click();
    EXPECT_TRUE(g.ButtonMode(1));
    EXPECT_EQ(w.PicCursorH[0]->BackColor(), forms::vbBlack);
    EXPECT_EQ(w.PicCursorV[1]->BackColor(), forms::vbBlack);
    EXPECT_EQ(w.lblMsg->ForeColor(), forms::vbBlack);
    EXPECT_TRUE(w.lblChBar[2]->Visible());
    EXPECT_TRUE(w.linChBar[0]->Visible());
    w.BtnGray_Click();
    EXPECT_FALSE(g.ButtonMode(1));
    EXPECT_EQ(w.PicCursorH[1]->BackColor(), forms::vbWhite);
    EXPECT_EQ(w.LblABV[0]->ForeColor(), forms::vbWhite);
    EXPECT_FALSE(w.lblChBar[0]->Visible());
    EXPECT_TRUE(Shown().empty());
    // A new trigger choice leaves gray display entirely.
    w.BtnGray_Click();
    w.ApplyTriggerSelection(-1);
    EXPECT_FALSE(g.ButtonMode(1));
    EXPECT_EQ(w.PicCursorH[0]->BackColor(), forms::vbWhite);
    EXPECT_FALSE(w.linChBar[1]->Visible());
}

TEST_F(Graph2ToolbarTest, HistoryButtonsStopAtBothEndsAndYFitOnlyOnTheNewest) {
    graph2_frm& w = Open();
    clsGraph2& g = *w.m_clsGraph2;
    Record(w);
    g.Add_HistData();
    g.Add_HistData();
    ASSERT_EQ(g.HistCount(), 3);
    w.txtHistory->SetText("0");
    w.btnPrevious_Click(1);  // already the newest
    EXPECT_EQ(g.HistCurrent(), 0);
    EXPECT_TRUE(w.BtnYOptimaze->Enabled());
    EXPECT_TRUE(w.btnPrevious[0]->Enabled());
    EXPECT_FALSE(w.btnPrevious[1]->Enabled());
    w.btnPrevious_Click(0);
    EXPECT_EQ(g.HistCurrent(), 1);
    EXPECT_EQ(w.txtHistory->Text(), "1");
    EXPECT_FALSE(w.BtnYOptimaze->Enabled());
    EXPECT_TRUE(w.btnPrevious[1]->Enabled());
    w.btnPrevious_Click(0);
    w.btnPrevious_Click(0);  // already the oldest
    EXPECT_EQ(g.HistCurrent(), 2);
    EXPECT_EQ(w.txtHistory->Text(), "2");
    EXPECT_FALSE(w.btnPrevious[0]->Enabled());
    w.btnPrevious_Click(1);
    w.btnPrevious_Click(1);
    EXPECT_EQ(g.HistCurrent(), 0);
    EXPECT_TRUE(w.BtnYOptimaze->Enabled());
}

TEST_F(Graph2ToolbarTest, YFitKeepsTheFittedScalesAndZeroLinesMove) {
    graph2_frm& w = Open();
    Record(w);
    w.BtnYOptimaze_Click();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(w.m_sLastYDiv[i], w.CmbYDiv[i]->Text());
    EXPECT_NE(w.CmbYDiv[0]->Text(), "1000");  // fitted to the recorded speed
    clsGraph2& g = *w.m_clsGraph2;
    g.SetGraphZeroPos(1, 5);
    w.BtnGraphUp[1]->Click();
    EXPECT_EQ(g.GraphZeroPos(1), 4);
    w.BtnGraphDown[1]->Click();
    w.BtnGraphDown[1]->Click();
    EXPECT_EQ(g.GraphZeroPos(1), 6);
}

TEST_F(Graph2ToolbarTest, DivisionCountList) {
    graph2_frm& w = Open();
    clsGraph2& g = *w.m_clsGraph2;
    forms::ComboBox& list = *w.CmbXDivUsb;
    // Not on the extended monitor link: nothing.
    app::MonitorExMode = 0;
    list.SetListIndexQuiet(2);
    w.CmbXDivUsb_Check();
    EXPECT_EQ(w.m_iLastXDivUsb, 0);
    // No record yet: taken silently.
    app::MonitorExMode = 1;
    w.CmbXDivUsb_Check();
    EXPECT_EQ(w.m_iLastXDivUsb, 2);
    Record(w);
    w.CmbXDivUsb_Check();  // the item already accepted
    EXPECT_TRUE(Shown().empty());
    // Cancel: the old item back, the history kept.
    ui.Clear();
    ui.PushButton(2);
    for (int i = 0; i < 8; ++i) ui.PushButton(1);
    list.SetListIndexQuiet(4);
    w.CmbXDivUsb_Check();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9704"});
    EXPECT_EQ(list.ListIndex(), 2);
    EXPECT_EQ(w.m_iLastXDivUsb, 2);
    EXPECT_EQ(g.HistCount(), 1);
    EXPECT_TRUE(g.GraphDataOK());
    // OK: the history emptied, the data invalid, the list's value taken at the next drawing.
    list.SetListIndex(5);  // through the list's Click
    EXPECT_EQ(w.m_iLastXDivUsb, 5);
    EXPECT_EQ(g.HistCount(), 0);
    EXPECT_FALSE(g.GraphDataOK());
    EXPECT_EQ(SampledXDiv, 0);
    EXPECT_TRUE(GraphSelectionChanged);
    EXPECT_TRUE(w.m_bStopReq);
    EXPECT_EQ(w.txtHistory->Text(), "");
}

TEST_F(Graph2ToolbarTest, TriggerModeListStopsUnlessAStopWasAsked) {
    graph2_frm& w = Open();
    w.m_bStopReq = false;
    w.CmbTrMode_Click();
    EXPECT_TRUE(w.m_bStopReq);
}

TEST_F(Graph2ToolbarTest, ArrowKeysMoveCursorAOrWithAltAloneCursorB) {
    graph2_frm& w = Open();
    Record(w);
    clsGraph2& g = *w.m_clsGraph2;
    const auto posH = [&g] { return std::pair(g.CursorPosH(0), g.CursorPosH(1)); };
    const auto posV = [&g] { return std::pair(g.CursorPosV(0), g.CursorPosV(1)); };
    // Cursors hidden: no key does anything.
    ASSERT_FALSE(g.CursorBtn());
    const auto hiddenH = posH();
    w.PicCursorH_KeyDown(forms::vbKeyRight, 0);
    w.PicGraph_KeyDown(forms::vbKeyRight, 0);
    EXPECT_EQ(posH(), hiddenH);
    w.BtnCursor_Click();
    ASSERT_TRUE(g.CursorBtn());
    g.SetChainHOn(false);
    g.SetChainVOn(false);
    struct Case {
        int strip;  // 0 time strip, 1 value strip
        int key, shift, cursor, step;
    };
    const Case cases[] = {
        {0, forms::vbKeyRight, 0, 0, 1}, {0, forms::vbKeyLeft, 0, 0, -1}, {0, forms::vbKeyRight, 4, 1, 1},
        {0, forms::vbKeyRight, 5, 0, 1},  // Alt+Shift: A
        {1, forms::vbKeyDown, 0, 0, 1},  {1, forms::vbKeyUp, 4, 1, -1},   {1, forms::vbKeyDown, 5, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.strip << " key " << c.key << " shift " << c.shift);
        const auto before = c.strip == 0 ? posH() : posV();
        if (c.strip == 0)
            w.PicCursorH_KeyDown(c.key, c.shift);
        else
            w.PicCursorV_KeyDown(c.key, c.shift);
        const auto after = c.strip == 0 ? posH() : posV();
        const std::int32_t moved = c.cursor == 0 ? after.first - before.first : after.second - before.second;
        const std::int32_t other = c.cursor == 0 ? after.second - before.second : after.first - before.first;
        EXPECT_EQ(moved, c.step);
        EXPECT_EQ(other, 0);
    }
    // Through the window's keys, on the strip that has the focus.
    w.PicCursorH[1]->SetFocus();
    QWidget* top = w.PicCursorH[1]->Widget()->window();
    top->show();
    top->activateWindow();
    QApplication::setActiveWindow(top);
    w.PicCursorH[1]->SetFocus();
    QApplication::processEvents();
    ASSERT_TRUE(w.PicCursorH[1]->Widget()->hasFocus());
    {
        const auto before = posH();
        int key = forms::vbKeyRight;
        w.Form_KeyDown(key, forms::vbAltMask);
        EXPECT_EQ(posH().second, before.second + 1);
    }
    // A key the strip does not use.
    const auto keptV = posV();
    w.PicCursorV_KeyDown(forms::vbKeyRight, 0);
    EXPECT_EQ(posV(), keptV);
}

TEST_F(Graph2ToolbarTest, DeactivationAndAnEmptyDrop) {
    graph2_frm& w = Open();
    shell.menuStates.clear();
    w.Form_Deactivate();
    EXPECT_EQ(shell.menuStates, std::vector<int>{0});
    app::SelectedFilePath = "kept";
    w.PicGraphBox->OLEDragDrop(std::vector<std::string>{});
    EXPECT_EQ(app::SelectedFilePath, "kept");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph2ToolbarTest, PicturesCarryTheReadOutAndTheLayoutComesBack) {
    graph2_frm& w = Open();
    Record(w);
    w.m_clsGraph2->SetJpegMenu(true);
    w.m_clsGraph2->MenuSetting();
    const int width = w.ScaleWidth() / 15, height = w.ScaleHeight() / 15;
    // Cursors off: the panel shows "-" and no choice.
    QApplication::clipboard()->clear();
    w.BtnClipboard->Click();
    const QImage held = QApplication::clipboard()->image();
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.size(), QSize(width + 2, height));
    EXPECT_EQ(w.txtAVal->Text(), "-");
    EXPECT_EQ(w.txtMin->Text(), "-");
    EXPECT_FALSE(w.optCursor[0]->Value());
    EXPECT_EQ(w.txtA->FontSize(), 7);
    EXPECT_FALSE(w.fraCursor3->Visible());
    EXPECT_TRUE(w.BtnStart->Visible());
    EXPECT_TRUE(w.HScroll1->Visible());
    // Cursors on: the read-out's values in the panel; the JPEG exactly the client area.
    w.BtnCursor_Click();
    ASSERT_NE(w.m_CursorFrm, nullptr);
    const std::filesystem::path file = tempDir / "graph picture.jpg";
    w.SaveJpeg(file.string());
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(width, height));
    EXPECT_EQ(w.txtAVal->Text(), w.m_CursorFrm->txtAVal->Text());
    EXPECT_EQ(w.txtA->Text(), w.m_CursorFrm->txtA->Text());
    EXPECT_EQ(w.LblUnit[3]->Caption(), w.m_CursorFrm->lblUnit[3]->Caption());
    EXPECT_EQ(w.optCursor[0]->Value(), w.m_CursorFrm->optCursor[0]->Value());
    EXPECT_TRUE(Shown().empty());
    // A failing save is reported and the layout still restored.
    { std::ofstream(tempDir / "plain") << "x"; }
    w.SaveJpeg((tempDir / "plain" / "graph.jpg").string());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_FALSE(w.fraCursor1->Visible());
    EXPECT_TRUE(w.BtnQuit->Visible());
}

TEST_F(Graph2ToolbarTest, TuningRunsTheParametersMenusTuningEntry) {
    graph2_frm& w = Open();
    w.BtnTuning->Click();
    EXPECT_EQ(shell.menuCommands, (std::vector<std::pair<int, int>>{{6, 2}}));
}

TEST_F(Graph2ToolbarTest, AltF9OpensTheMultiAxisGraphOnlyInMultiAxisModeWithoutSpecialSets) {
    graph2_frm& w = Open();
    RegisterMultiAxisGraphWindow();
    struct Case {
        std::int16_t mltMode;
        bool special;
        int key, shift;
        bool opens;
    };
    const Case cases[] = {
        {1, false, 120, forms::vbAltMask, true},  {0, false, 120, forms::vbAltMask, false},
        {1, true, 120, forms::vbAltMask, false},  {1, false, 120, 0, false},
        {1, false, 121, forms::vbAltMask, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mltMode << c.special << c.key << c.shift);
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(1);
        GraphMltMode = c.mltMode;
        app::SpecialSetActive = c.special;
        int key = c.key;
        w.Form_KeyDown(key, c.shift);
        forms::Form* multi = forms::FindLoadedForm("graphMltAx_frm");
        EXPECT_EQ(multi != nullptr, c.opens);
        EXPECT_EQ(key, c.opens ? 0 : c.key);
        if (multi) {
            EXPECT_EQ(forms::ActiveForm(), multi);
            EXPECT_TRUE(GraphMltAxOpen);
            multi->Unload();
        }
    }
    GraphMltMode = 0;
    app::SpecialSetActive = false;
}

TEST_F(Graph2ToolbarTest, FileMenuJpegSaveReachesTheWindow) {
    graph2_frm& w = Open();
    RegisterGraphWindowPrint();
    RegisterGraphWindowFiles();
    const app::WindowFileOperations& ops = *app::FindWindowFileOperations(11);
    ASSERT_TRUE(ops.saveJpeg);
    EXPECT_TRUE(ops.print);  // kept when the file entries are registered again
    const std::filesystem::path file = tempDir / "menu.jpg";
    ops.saveJpeg(file.string());
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(w.ScaleWidth() / 15, w.ScaleHeight() / 15));
}

TEST_F(Graph2ToolbarTest, JapanesePanelKeepsItsFontSize) {
    app::LanguageCode = "JP";
    graph2_frm& w = Open();
    const double before = w.txtAV->FontSize();
    w.graph2CursorPanelLayout();
    w.graph2CaptureLayout();
    EXPECT_EQ(w.txtAV->FontSize(), before);
}

// The FFT button on a recording scrolled to its end: the visible span goes over (256 samples
// from the left edge) only when the program has an FFT window; with none, or with no sampling
// period, nothing is handed over and the button stays enabled.
TEST_F(Graph2ToolbarTest, FftButtonHandsTheVisibleSpanToTheFftWindow) {
    graph2_frm& w = Open();
    Record(w);
    clsGraph2& g = *w.m_clsGraph2;
    w.m_dSampTime = 500.0 / 1024;
    GetGrfFftDt(w);
    w.CmbXDiv[0]->SetText("20");
    w.CmbXDiv_LostFocus(0);
    w.HScroll1->SetValue(w.HScroll1->Max());
    ASSERT_EQ(w.lblmsec[2]->Caption(), "300");
    ASSERT_EQ(w.lblmsec[1]->Caption(), "500");
    w.BtnFFT->SetEnabled(true);
    const auto click = [&] {
        ui.Clear();
        ui.PushButton(1);
        w.BtnFFT->Click();
    };
    // Not in this build.
    click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"9900"});
    EXPECT_TRUE(w.BtnFFT->Enabled());
    EXPECT_FALSE(FftGraphPending);
    EXPECT_TRUE(FftInput[0].empty());
    // No sampling period (a one-sample record): "0369", nothing handed over.
    forms::RegisterFormType("graphFFT_frm",
                            [] { return std::make_unique<forms::Form>("graphFFT_frm", forms::FormKind::MdiChild); });
    w.FftSourcePeriod = 0;
    click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0369"});
    EXPECT_TRUE(w.BtnFFT->Enabled());
    EXPECT_FALSE(FftGraphPending);
    EXPECT_TRUE(FftInput[0].empty());
    EXPECT_EQ(forms::FindLoadedForm("graphFFT_frm"), nullptr);
    // 300 ms is sample 614; the right edge lies past the record's last sample (1023, at 499.5 ms).
    w.FftSourcePeriod = 500.0 / 1024;
    click();
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(w.BtnFFT->Enabled());
    EXPECT_TRUE(FftGraphPending);
    ASSERT_NE(forms::FindLoadedForm("graphFFT_frm"), nullptr);
    ASSERT_EQ(FftInput[0].size(), 258u);
    EXPECT_EQ(FftInput[0][1], 256.0);
    EXPECT_EQ(FftInput[0][2], g.ACh(0, 614));
    EXPECT_EQ(FftInput[1][2 + 255], g.ACh(1, 869));
    EXPECT_EQ(FftPeriod, 500.0 / 1024);
    // A span of 3 samples afterwards: the FFT window keeps the input it has.
    const FftVectors before = FftInput;
    FftGraphPending = false;
    w.BtnFFT->SetEnabled(true);
    w.lblmsec[1]->SetCaption("301");
    click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0369"});
    EXPECT_EQ(FftInput, before);
    EXPECT_FALSE(FftGraphPending);
    EXPECT_TRUE(w.BtnFFT->Enabled());
    forms::ResetForms();
    forms::ClearFormTypes();
}

}  // namespace
}  // namespace twr::graph
