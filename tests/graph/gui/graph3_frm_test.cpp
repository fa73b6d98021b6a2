// The torque characteristic window as a person uses it, on a recording of the simulated
// amplifier's speed and torque in the graph window: opened by the torque button, laid out at
// every size, its pictures, gray mode, the scroll-bar colours of both windows and its closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/window_files.h"
#include "graph/cls_graph2.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph3_frm.h"
#include "graph/gui/gui_state.h"
#include "graph/gui/scroll_bar_color.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"

namespace twr::graph {
namespace {

constexpr forms::VbColor kCyan = forms::RGB(0, 255, 255);

class Graph3FrmTest : public GraphWindowFixture {
protected:
    Graph3FrmTest()
        : GraphWindowFixture({.linkOpened = true, .windowFiles = true, .shellInstalled = true, .setUpChecked = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        RegisterTorqueWindow();
        // The simulated amplifier's motor with an additional short-time limit.
        std::ofstream(dataDir / "MOTTRQ.DAT", std::ios::binary)
            << "\"VM-F40K\",0.4,2.6,292.3,1.1,3000,6000,1.3,3.8,0.65,1.9,4000,0,0,0,0,0,2.5,4500,0\r\n";
    }

    // A recording in the graph window, then its torque button clicked.
    graph3_frm& OpenTorque() {
        graph2_frm& g = Open();
        Record(g);
        g.m_sMotorTypeName = "VM-F40K";
        g.BtnTorque->SetEnabled(true);
        QTest::mouseClick(g.BtnTorque->Widget(), Qt::LeftButton);
        auto* t = dynamic_cast<graph3_frm*>(forms::FindLoadedForm("graph3_frm"));
        EXPECT_NE(t, nullptr);
        return *t;
    }
    graph2_frm& Graph() { return *window; }
};

TEST_F(Graph3FrmTest, TorqueButtonHandsTheRecordOver) {
    graph3_frm& t = OpenTorque();
    graph2_frm& g = Graph();
    EXPECT_FALSE(g.BtnTorque->Enabled());
    EXPECT_FALSE(TorqueGraphPending);
    EXPECT_EQ(t.m_clsGraph3.BuffSize(), 1024);
    EXPECT_EQ(t.m_clsGraph3.ACh(0, 700), g.m_clsGraph2->ACh(0, 700));
    EXPECT_EQ(t.m_clsGraph3.ACh(1, 700), g.m_clsGraph2->ACh(1, 700));
    EXPECT_EQ(t.Label1[1]->Caption(), " VM-F40K");
    EXPECT_EQ(t.lblHardName2->Caption(), "VM-F40K");
    EXPECT_EQ(t.m_clsGraph3.MaxCurrent(), 292.3);
    EXPECT_TRUE(t.Line3->Visible());
    EXPECT_EQ(t.Label2[1]->Caption(), t.m_sDspText[143]);
    EXPECT_EQ(t.Caption(), t.m_sDspText[133]);
    EXPECT_EQ(t.CmbXDiv->Text(), "500");
    EXPECT_EQ(t.HScrollB->Max(), 1023);
    EXPECT_EQ(t.HScrollB->Value(), 512);
    EXPECT_FALSE(t.HScrollA->Enabled());
    EXPECT_FALSE(t.m_clsGraph3.CursorBtn());
    EXPECT_EQ(shell.menuStates.back(), 5);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(LayoutFindings(t), std::vector<std::string>{});
    // The window as it looks, kept for a person to see.
    const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(t.Widget()->grab().save(QString::fromStdString((dir / "torque_window.png").string())));
    // Switching back to the torque window reads nothing new.
    g.m_clsGraph2->SetBuffSize(10);
    g.Activate();
    t.Activate();
    EXPECT_EQ(t.m_clsGraph3.BuffSize(), 1024);
    // The button again (new data enabled it): the new record comes.
    g.m_clsGraph2->SetBuffSize(30);
    g.BtnTorque->SetEnabled(true);
    g.Activate();
    QTest::mouseClick(g.BtnTorque->Widget(), Qt::LeftButton);
    EXPECT_EQ(t.m_clsGraph3.BuffSize(), 30);
    EXPECT_FALSE(TorqueGraphPending);
    // A record of one sample: the scroll bars run 0..0, nothing fails.
    g.m_clsGraph2->SetBuffSize(1);
    g.BtnTorque->SetEnabled(true);
    g.Activate();
    QTest::mouseClick(g.BtnTorque->Widget(), Qt::LeftButton);
    EXPECT_EQ(t.m_clsGraph3.BuffSize(), 1);
    EXPECT_EQ(t.HScrollB->Max(), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph3FrmTest, UnknownMotorShowsDashesAndRegionsFromResetValues) {
    std::ofstream(dataDir / "MOTTRQ.DAT", std::ios::binary)
        << "\r\n\"VM-F40K\",0.4,2.6,292.3,1.1,3000,6000,1.3,3.8,0.65,1.9,4000,0,0,0,0,0,2.5,4500,40000\r\n";
    graph3_frm& t = OpenTorque();
    EXPECT_EQ(t.Label1[1]->Caption(), "----");
    EXPECT_EQ(t.m_clsGraph3.MaxCurrent(), 0);
    EXPECT_EQ(t.m_clsGraph3.RatedRev(), 3000);
    EXPECT_FALSE(t.Line3->Visible());
    EXPECT_EQ(t.Label2[1]->Caption(), t.m_sDspText[132]);
}

TEST_F(Graph3FrmTest, LayoutAtEverySize) {
    graph3_frm& t = OpenTorque();
    const int minW = forms::PixelsToTwips(730), minH = forms::PixelsToTwips(500);
    // Below the minimum it springs back.
    t.Move(0, 0, minW - 1500, minH - 1500);
    EXPECT_EQ(t.Width(), minW);
    EXPECT_EQ(t.Height(), minH);
    EXPECT_EQ(LayoutFindings(t), std::vector<std::string>{});
    // Larger: the graph stretches, the right-hand column and the bottom row follow.
    t.Move(0, 0, forms::PixelsToTwips(1000), forms::PixelsToTwips(720));
    const double sw = t.ScaleWidth() / 15.0, sh = t.ScaleHeight() / 15.0;
    EXPECT_EQ(t.BtnQuit->Left() / 15.0 + t.BtnQuit->Width() / 15.0, sw - 2);
    EXPECT_EQ(t.BtnQuit->Top() / 15.0 + t.BtnQuit->Height() / 15.0, sh - 2);
    EXPECT_EQ(t.BtnClipboard->Left() / 15.0, sw - 71);
    EXPECT_EQ(t.HScroll1->Left() / 15.0, sw - 99);
    EXPECT_EQ(t.PicGraphBox->Left() + t.PicGraphBox->Width(), t.HScroll1->Left() - 30);
    EXPECT_EQ(t.lblTan->Left() / 15.0, sw - 71 - 250);
    EXPECT_EQ(LayoutFindings(t), std::vector<std::string>{});
    // Minimised: nothing moves.
    const int quitTop = t.BtnQuit->Top();
    t.SetWindowState(forms::vbMinimized);
    t.Move(0, 0, minW, minH);
    EXPECT_EQ(t.BtnQuit->Top(), quitTop);
}

TEST_F(Graph3FrmTest, PicturesCarryThePanelAndTheLayoutComesBack) {
    graph3_frm& t = OpenTorque();
    const int width = t.ScaleWidth() / 15, height = t.ScaleHeight() / 15;
    QApplication::clipboard()->clear();
    QTest::mouseClick(t.BtnClipboard->Widget(), Qt::LeftButton);
    const QImage held = QApplication::clipboard()->image();
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.size(), QSize(width + 2, height));
    for (forms::TextBox* box : t.PanelTextBoxes()) EXPECT_EQ(box->Text(), "-");
    EXPECT_FALSE(t.fraCursor1->Visible());
    EXPECT_TRUE(t.BtnQuit->Visible());
    EXPECT_TRUE(t.Line3->Visible());  // the motor has the extra segment
    // The slope read-out only for the friction-equivalent torque (code 16).
    t.PrepareCapture();
    EXPECT_FALSE(t.txtAV->Visible());
    EXPECT_TRUE(t.fraCursor1->Visible());
    EXPECT_FALSE(t.lblTan->Visible());
    EXPECT_EQ(LayoutFindings(t), std::vector<std::string>{});
    t.EndCapture();
    Graph().m_clsGraph2->SetAChSel(1, 16);
    t.PrepareCapture();
    EXPECT_TRUE(t.txtAV->Visible());
    EXPECT_EQ(LayoutFindings(t), std::vector<std::string>{});
    t.EndCapture();
    // File > Save as JPEG with the torque window active: the client area exactly.
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(111);
    ASSERT_TRUE(ops && ops->saveJpeg);
    const std::filesystem::path file = tempDir / "torque.jpg";
    ops->saveJpeg(file.string());
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(width, height));
    // A motor without the extra segment: Line3 and Label4 stay hidden after a picture.
    t.m_clsGraph3.SetMaxRevMaxTorq100(0);
    t.m_clsGraph3.SetBendedRev100(0);
    t.SaveJpeg(file.string());
    EXPECT_FALSE(t.Line3->Visible());
    EXPECT_FALSE(t.Label4->Visible());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph3FrmTest, GrayTwiceGivesTheColoursBack) {
    graph3_frm& t = OpenTorque();
    const forms::VbColor back = t.PicGraphBox->BackColor(), marker = t.PicCursorH[1]->BackColor();
    const forms::VbColor ch1 = t.lblCH1->ForeColor();
    QTest::mouseClick(t.BtnGray->Widget(), Qt::LeftButton);
    EXPECT_NE(t.PicGraphBox->BackColor(), back);
    EXPECT_EQ(t.PicCursorH[1]->BackColor(), forms::RGB(0, 0, 0));
    QTest::mouseClick(t.BtnGray->Widget(), Qt::LeftButton);
    EXPECT_EQ(t.PicGraphBox->BackColor(), back);
    EXPECT_EQ(t.PicCursorH[1]->BackColor(), marker);
    EXPECT_EQ(t.lblCH1->ForeColor(), ch1);
}

TEST_F(Graph3FrmTest, ScrollBarColoursOfBothWindowsAndTheClosing) {
    graph3_frm& t = OpenTorque();
    graph2_frm& g = Graph();
    EXPECT_EQ(g.HScroll1->BarColor(), kCyan);
    EXPECT_EQ(t.HScroll1->BarColor(), kCyan);
    EXPECT_EQ(t.HScrollA->BarColor(), forms::ScrollBar::kNoBarColor);
    EXPECT_EQ(t.HScrollB->BarColor(), forms::ScrollBar::kNoBarColor);
    // A bar registered twice keeps its first colour.
    AddScrollBarColor(t, *t.HScroll1, forms::RGB(255, 0, 0));
    EXPECT_EQ(t.HScroll1->BarColor(), kCyan);
    EXPECT_EQ(ScrollBarColorCount(t), 1);
    shell.menuStates.clear();
    QTest::mouseClick(t.BtnQuit->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("graph3_frm"), nullptr);
    EXPECT_TRUE(g.BtnTorque->Enabled());
    EXPECT_EQ(shell.menuStates.back(), 0);
    EXPECT_EQ(g.HScroll1->BarColor(), kCyan);
    EXPECT_EQ(ScrollBarColorCount(), 1);
    // The folder's state reset takes every window's colours away.
    graph3_frm& again = OpenTorque();
    ASSERT_EQ(ScrollBarColorCount(), 2);
    ResetGuiFolderState();
    EXPECT_EQ(ScrollBarColorCount(), 0);
    EXPECT_EQ(Graph().HScroll1->BarColor(), forms::ScrollBar::kNoBarColor);
    EXPECT_EQ(again.HScroll1->BarColor(), forms::ScrollBar::kNoBarColor);
}

}  // namespace
}  // namespace twr::graph
