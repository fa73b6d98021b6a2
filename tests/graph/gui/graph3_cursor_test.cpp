// The torque characteristic window's scales, scrolling and cursors, and its cursor read-out
// window, as a person uses them: typed and pasted divisions, the speed axis scrolled, the cursors
// switched on and moved with their scroll bars, the read-out coming and going with the program's
// active state, closed with its button and its close box; and the printed page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <cmath>
#include <fstream>

#include "app/app_state.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "graph/cls_graph2.h"
#include "graph/cursor_readout.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph3_cursor_frm.h"
#include "graph/gui/graph3_frm.h"
#include "graph/gui/graph3_print_frm.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "support/pdf_pages.h"

namespace twr::graph {
namespace {

class Graph3CursorTest : public GraphWindowFixture {
protected:
    Graph3CursorTest()
        : GraphWindowFixture({.linkOpened = true, .windowFiles = true, .shellInstalled = true, .setUpChecked = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        RegisterTorqueWindow();
        forms::SetProgramActiveSource([this] { return active; });
        text::SetLocaleDecimalSymbol(".");
        text::SetLocaleThousandsSymbol(",");
        std::ofstream(dataDir / "MOTTRQ.DAT", std::ios::binary)
            << "\"VM-F40K\",0.4,2.6,292.3,1.1,3000,6000,1.3,3.8,0.65,1.9,4000,0,0,0,0,0,2.5,4500,0\r\n";
    }
    void TearDown() override {
        forms::SetProgramActiveSource(nullptr);
        GraphWindowFixture::TearDown();
    }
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
    // The focus moved from one box to another, as a click on it does.
    static void Focus(forms::Control& c) {
        c.SetFocus();
        QApplication::processEvents();
    }
    static bool HasFocus(forms::Control& c) {
        return c.Widget()->hasFocus() || c.Widget()->isAncestorOf(QApplication::focusWidget());
    }
    // The recording's speeds replaced by a ramp 0..top at 50 % torque, so the largest speed is
    // known; 10 % a division.
    static void Ramp(graph3_frm& t, double top) {
        const std::int32_t n = t.m_clsGraph3.BuffSize();
        for (std::int32_t i = 0; i < n; ++i) {
            t.m_clsGraph3.SetACh(0, i, top * i / (n - 1));
            t.m_clsGraph3.SetACh(1, i, 50);
        }
        t.CmbYDiv0->SetText("10");
        t.CmbYDiv_LostFocus(0);
    }
    bool active = true;
};

TEST_F(Graph3CursorTest, SpeedScaleTypedPastedAndScrolled) {
    graph3_frm& t = OpenTorque();
    t.Activate();
    Focus(*t.CmbXDiv);
    t.CmbXDiv->SetText("");
    QTest::keyClicks(t.CmbXDiv->Widget(), "0.a");
    EXPECT_EQ(t.CmbXDiv->Text(), "0");
    QTest::keyClick(t.CmbXDiv->Widget(), Qt::Key_Return);
    EXPECT_EQ(t.CmbXDiv->Text(), "1");
    EXPECT_EQ(t.m_clsGraph3.TimeDiv(), 1);
    t.CmbXDiv->SetText("");
    QTest::keyClicks(t.CmbXDiv->Widget(), "12345678");
    QTest::keyClick(t.CmbXDiv->Widget(), Qt::Key_Return);
    EXPECT_EQ(t.CmbXDiv->Text(), "9999999");
    EXPECT_EQ(t.m_clsGraph3.TimeDiv(), 9999999);
    // Pasted texts: the last accepted one back, selected whole, the focus kept.
    for (const char* pasted : {"5.5", "-1"}) {
        Focus(*t.CmbXDiv);
        t.CmbXDiv->SetText(pasted);
        Focus(*t.CmbYDiv0);
        QApplication::processEvents();
        EXPECT_EQ(t.CmbXDiv->Text(), "9999999") << pasted;
        EXPECT_EQ(t.CmbXDiv->SelLength(), 7);
        EXPECT_TRUE(HasFocus(*t.CmbXDiv));
    }
    // Largest speed 3000 at 500 r/min a division: nothing to scroll, the graph 0-5000.
    Ramp(t, 3000);
    t.m_clsGraph3.SetTimeSum(t.m_clsGraph3.GetGraphMax(0));
    t.CmbXDiv->SetText("500");
    t.CmbXDiv_Click();
    EXPECT_EQ(t.m_clsGraph3.HScrollMax(), -3);
    EXPECT_FALSE(t.HScroll1->Visible());
    EXPECT_EQ(t.lblMsec[2]->Caption(), "0");
    EXPECT_EQ(t.lblMsec[1]->Caption(), "5000");
    // 100 r/min a division: 21 positions; at 4 the labels read 400, 900, 1400.
    t.CmbXDiv->SetText("100");
    t.CmbXDiv_Click();
    EXPECT_TRUE(t.HScroll1->Visible());
    EXPECT_EQ(t.HScroll1->Min(), 0);
    EXPECT_EQ(t.HScroll1->Max(), 21);
    t.HScroll1->SetValue(4);
    EXPECT_EQ(t.m_clsGraph3.GraphXPos(), 4);
    EXPECT_EQ(t.lblMsec[2]->Caption(), "400");
    EXPECT_EQ(t.lblMsec[0]->Caption(), "900");
    EXPECT_EQ(t.lblMsec[1]->Caption(), "1400");
    // Back to 500: the position goes to 0 with the bar.
    t.CmbXDiv->SetText("500");
    t.CmbXDiv_Click();
    EXPECT_EQ(t.m_clsGraph3.GraphXPos(), 0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph3CursorTest, TorqueScaleHeldToItsLimitsWhicheverWindowIsActive) {
    graph3_frm& t = OpenTorque();
    t.Activate();
    struct Case {
        const char* typed;
        const char* shown;
        std::int32_t div;
    };
    const Case cases[] = {{"1", "1", 1}, {"0", "1", 1}, {"950000", "900000", 900000}, {"", "1", 1}, {"20", "20", 20}};
    for (const Case& c : cases) {
        Focus(*t.CmbYDiv0);
        t.CmbYDiv0->SetText(c.typed);
        Focus(*t.CmbXDiv);
        EXPECT_EQ(t.CmbYDiv0->Text(), c.shown) << c.typed;
        EXPECT_EQ(t.m_clsGraph3.GraphYDiv(0), c.div) << c.typed;
    }
    // A pasted fraction: "20" back.
    Focus(*t.CmbYDiv0);
    t.CmbYDiv0->SetText("2.5");
    Focus(*t.CmbXDiv);
    EXPECT_EQ(t.CmbYDiv0->Text(), "20");
    // "0" left while the read-out window is the active one, the cursors on: no 0 reaches the graph.
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    ASSERT_TRUE(t.m_clsGraph3.CursorBtn());
    Focus(*t.CmbYDiv0);
    t.CmbYDiv0->SetText("0");
    t.m_cursorForm->Activate();
    t.CmbYDiv_LostFocus(0);
    EXPECT_EQ(t.CmbYDiv0->Text(), "1");
    EXPECT_EQ(t.m_clsGraph3.GraphYDiv(0), 1);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph3CursorTest, CursorsOnMarkersFollowAndChainsStayOff) {
    graph3_frm& t = OpenTorque();
    t.Activate();
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
        EXPECT_TRUE(t.m_clsGraph3.CursorBtn());
        EXPECT_TRUE(t.HScrollA->Enabled());
        EXPECT_TRUE(t.LblABH[0]->Visible());
        QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
        EXPECT_FALSE(t.m_clsGraph3.CursorBtn());
        EXPECT_FALSE(t.HScrollB->Enabled());
    }
    EXPECT_FALSE(t.m_clsGraph3.ChainHOn());
    EXPECT_FALSE(t.m_clsGraph3.ChainVOn());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(t.linChainH[i]->Visible());
        EXPECT_FALSE(t.linChainV[i]->Visible());
    }
    EXPECT_FALSE(t.BtnChainH->Visible());
    EXPECT_FALSE(t.BtnChainV->Visible());
    EXPECT_FALSE(t.PicCursorH[0]->Visible());
    // On, cursor A moved with its scroll bar onto a fast point: its markers at its place.
    Ramp(t, 3000);
    t.m_clsGraph3.SetTimeSum(t.m_clsGraph3.GetGraphMax(0));
    t.CmbXDiv->SetText("100");
    t.CmbXDiv_Click();
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    t.HScrollA->SetValue(t.HScrollA->Max() / 2);  // about 1500 r/min
    const double graphLeft = t.PicGraphBox->Left() / 15.0;
    EXPECT_EQ(t.PicCursorH[0]->Left() / 15.0, graphLeft + t.m_clsGraph3.CursorPosH(0));
    EXPECT_EQ(t.PicCursorV[0]->Top() / 15.0, t.PicGraphBox->Top() / 15.0 + t.m_clsGraph3.CursorPosV(0));
    EXPECT_FALSE(t.PicCursorH[0]->Visible());  // 1500 r/min lies right of 0-1000
    EXPECT_TRUE(t.PicCursorV[0]->Visible());
    // Scrolled so that 1500 shows: the vertical marker comes; scrolled away again, it goes,
    // the horizontal marker stays.
    t.HScroll1->SetValue(10);
    EXPECT_TRUE(t.PicCursorH[0]->Visible());
    t.HScroll1->SetValue(20);
    EXPECT_FALSE(t.PicCursorH[0]->Visible());
    EXPECT_TRUE(t.PicCursorV[0]->Visible());
    EXPECT_EQ(LayoutFindings(*t.m_cursorForm), std::vector<std::string>{});
    EXPECT_TRUE(Shown().empty());
}

TEST_F(Graph3CursorTest, ReadOutComesAndGoesAndClosingSwitchesTheCursorsOff) {
    graph3_frm& t = OpenTorque();
    t.Activate();
    graph3Cursor_frm& r = *t.m_cursorForm;
    EXPECT_FALSE(r.Visible());
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    EXPECT_TRUE(r.Visible());
    EXPECT_TRUE(r.StayOnTop());
    EXPECT_EQ(r.Caption(), t.m_clsGraph3.CursorCaption(0));
    // The read-out follows cursor B's scroll bar.
    const double speedB = std::fabs(t.m_clsGraph3.ACh(0, 700));
    t.HScrollB->SetValue(static_cast<int>(700 * t.m_dScrollRatio));
    EXPECT_EQ(r.txtBVal->Text(), ReadOutText(speedB));
    EXPECT_EQ(r.txtAVal->BackColor(), forms::vbButtonFaceRgb);
    // The decision table over one tick each.
    struct Tick {
        bool active;
        bool visible;
    };
    const Tick ticks[] = {{false, false}, {false, false}, {true, true}, {true, true}};
    for (const Tick& k : ticks) {
        active = k.active;
        r.tmrChkActive_Timer();
        EXPECT_EQ(r.Visible(), k.visible) << k.active;
    }
    // The friction row was decided at load: CH2 is not code 16.
    EXPECT_FALSE(r.txtAV->Visible());
    // Its button: hidden, the cursors off; a tick keeps it hidden.
    QTest::mouseClick(r.BtnClose->Widget(), Qt::LeftButton);
    EXPECT_FALSE(r.Visible());
    EXPECT_FALSE(t.m_clsGraph3.CursorBtn());
    r.tmrChkActive_Timer();
    EXPECT_FALSE(r.Visible());
    // Its close box unloads it and switches the cursors off; on again loads it anew, now with
    // the friction row for the friction-equivalent torque.
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    ASSERT_TRUE(r.Visible());
    window->m_clsGraph2->SetAChSel(1, 16);
    EXPECT_FALSE(r.txtAV->Visible());
    r.Unload(forms::vbFormControlMenu);
    EXPECT_FALSE(r.IsLoaded());
    EXPECT_FALSE(t.m_clsGraph3.CursorBtn());
    EXPECT_FALSE(t.PicCursorH[1]->Visible());
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    EXPECT_TRUE(r.IsLoaded());
    EXPECT_TRUE(r.Visible());
    EXPECT_TRUE(r.txtAV->Visible());
    EXPECT_EQ(r.lblUnit[0]->Caption(), FrictionUnitCaption(t.m_clsGraph3.CursorCaption(16), 3000));
    EXPECT_EQ(LayoutFindings(r), std::vector<std::string>{});
    // A picture of the window with the cursors on carries the read-out's values.
    t.PrepareCapture();
    EXPECT_FALSE(r.Visible());
    EXPECT_EQ(t.txtBVal->Text(), r.txtBVal->Text());
    EXPECT_EQ(t.TextA_BmS->Text(), r.TextA_BmS->Text());
    t.EndCapture();
    EXPECT_TRUE(r.Visible());
    // The torque window closing takes the read-out with it.
    QTest::mouseClick(t.BtnQuit->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("graph3Cursor_frm"), nullptr);
    EXPECT_TRUE(Shown().empty());
}

// What a printed page showed, taken just before it was printed.
struct PrintedPage {
    int heightTwips = 0;
    bool marks = false, letters = false, chains = false, thirdLegend = false, axisRow = false, frictionRow = false;
    bool table = false;
    double scaleFont = 0;
    std::vector<double> ticks;  // LineH1 from the graph's left edge, pixels
    double markH0 = 0, markV1 = 0, graphWidth = 0, graphHeight = 0;
    std::string xDiv, txtBVal, label3;
    bool operator==(const PrintedPage&) const = default;
};

class Graph3PrintTest : public Graph3CursorTest {
protected:
    void SetUp() override {
        Graph3CursorTest::SetUp();
        pdf = tempDir / "torque.pdf";
        forms::CurrentPrinter() = forms::PrinterSettings{};
        forms::CurrentPrinter().outputFile = pdf.string();
        Graph3PrintPage::BeforePrint() = [this](graph3Print_frm& p) {
            PrintedPage s;
            s.heightTwips = p.Height();
            s.marks = p.PicCursorH[0]->Visible() && p.PicCursorV[1]->Visible();
            s.letters = p.LblABH[1]->Visible() && p.LblABV[0]->Visible();
            s.chains = p.BtnChainH->Visible() || p.linChainV[2]->Visible();
            s.thirdLegend = p.Label4->Visible() && p.Line3->Visible();
            s.axisRow = p.lblHardName2->Visible();
            s.frictionRow = p.txtAV->Visible() && p.lblComent->Visible();
            s.table = p.txtBVal->Visible();
            s.scaleFont = p.lblCH1Zero[0]->FontSize();
            const double left = p.PicGraphBox->Left() / 15.0;
            for (auto& tick : p.LineH1) s.ticks.push_back(tick->X1() / 15.0 - left);
            s.markH0 = p.PicCursorH[0]->Left() / 15.0;
            s.markV1 = p.PicCursorV[1]->Top() / 15.0;
            s.graphWidth = p.PicGraphBox->Width() / 15.0;
            s.graphHeight = p.PicGraphBox->Height() / 15.0;
            s.xDiv = p.lblXDiv->Caption();
            s.txtBVal = p.txtBVal->Caption();
            s.label3 = p.Label3[2]->Caption();
            pages.push_back(s);
            // The marks and their letters lie over the graph and beside each other by nature.
            findings.clear();
            for (const std::string& f : LayoutFindings(p))
                if (f.find("PicCursor") == std::string::npos && f.find("LblAB") == std::string::npos)
                    findings.push_back(f);
        };
    }
    void TearDown() override {
        Graph3PrintPage::BeforePrint() = nullptr;
        forms::CurrentPrinter() = forms::PrinterSettings{};
        Graph3CursorTest::TearDown();
    }
    std::filesystem::path pdf;
    std::vector<PrintedPage> pages;
    std::vector<std::string> findings;  // of the last page printed
};

TEST_F(Graph3PrintTest, OnePageByCursorsMotorTypeAndLanguage) {
    graph3_frm& t = OpenTorque();
    t.Activate();
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(111);
    ASSERT_TRUE(ops && ops->print && ops->saveJpeg);
    const std::vector<double> ticks = {0, 66, 131, 196, 262, 328, 393, 458, 524, 590, 655};
    const double extraRev = t.m_clsGraph3.BendedRev100(), extraTorq = t.m_clsGraph3.MaxRevMaxTorq100();
    for (bool cursors : {false, true})
        for (bool extra : {true, false})
            for (std::int16_t type : {20, 13})
                for (const char* language : {"JP", "US"}) {
                    SCOPED_TRACE(std::to_string(cursors) + std::to_string(extra) + std::to_string(type) + language);
                    if (t.m_clsGraph3.CursorBtn() != cursors) QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
                    t.m_clsGraph3.SetBendedRev100(extra ? extraRev : 0);
                    t.m_clsGraph3.SetMaxRevMaxTorq100(extra ? extraTorq : 0);
                    window->m_clsGraph2->SetAChSel(1, type == 13 ? kFrictionTorqueCode : 1);
                    app::AmplifierType = type;
                    app::LanguageCode = language;
                    pages.clear();
                    std::filesystem::remove(pdf);
                    ops->print();
                    ASSERT_EQ(pages.size(), 1u);
                    const PrintedPage& s = pages[0];
                    EXPECT_EQ(test::PdfPageCount(pdf), 1);
                    EXPECT_EQ(forms::FindLoadedForm("graph3Print_frm"), nullptr);
                    EXPECT_EQ(s.heightTwips, cursors ? 11055 : 8880);
                    EXPECT_EQ(s.marks, cursors);
                    EXPECT_EQ(s.letters, cursors);
                    EXPECT_FALSE(s.chains);
                    EXPECT_EQ(s.thirdLegend, extra);
                    EXPECT_EQ(s.axisRow, type != 13);
                    EXPECT_EQ(s.frictionRow, type == 13);
                    EXPECT_EQ(s.scaleFont, std::string(language) == "US" ? 8 : 9);
                    EXPECT_EQ(s.ticks, ticks);
                    EXPECT_EQ(s.xDiv, t.CmbXDiv->Text());
                    EXPECT_EQ(findings, std::vector<std::string>{});
                    if (cursors) {
                        // In proportion to the two graph surfaces, fractions kept (to a twip).
                        const double wLeft = t.PicGraphBox->Left() / 15.0, wTop = t.PicGraphBox->Top() / 15.0;
                        const double wWidth = t.PicGraphBox->Width() / 15.0, wHeight = t.PicGraphBox->Height() / 15.0;
                        EXPECT_NEAR(s.markH0, (t.PicCursorH[0]->Left() / 15.0 - wLeft) * s.graphWidth / wWidth,
                                    1 / 15.0);
                        EXPECT_NEAR(s.markV1, (t.PicCursorV[1]->Top() / 15.0 - wTop) * s.graphHeight / wHeight,
                                    1 / 15.0);
                        EXPECT_EQ(s.txtBVal, t.m_cursorForm->txtBVal->Text());
                        EXPECT_EQ(s.label3, t.m_cursorForm->Label1[2]->Caption());
                    }
                }
    // Two prints in a row give the same page.
    pages.clear();
    ops->print();
    const auto first = std::filesystem::file_size(pdf);
    ops->print();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], pages[1]);
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(pdf)), static_cast<double>(first), first * 0.05);
    // A window graph twice as wide as the page's: half the distances.
    ASSERT_TRUE(t.m_clsGraph3.CursorBtn());
    t.Move(0, 0, t.Width() + forms::PixelsToTwips(1310) - t.PicGraphBox->Width(), t.Height());
    ASSERT_EQ(t.PicGraphBox->Width(), forms::PixelsToTwips(1310));
    pages.clear();
    ops->print();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NEAR(pages[0].markH0, (t.PicCursorH[0]->Left() - t.PicGraphBox->Left()) / 15.0 / 2, 1 / 15.0);
    // No printer: raised for the File menu's report, no layout left loaded.
    forms::CurrentPrinter().outputFile = (pdf / "x.pdf").string();
    try {
        ops->print();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 482);
    }
    EXPECT_EQ(forms::FindLoadedForm("graph3Print_frm"), nullptr);
    EXPECT_TRUE(Shown().empty());
}

// The friction estimate on the simulated amplifier's type-21 machine: the motor speed on CH1 and
// the friction-equivalent torque (signal 16) on CH2, recorded during a move.
class Graph3FrictionTest : public Graph3CursorTest {
protected:
    void SetUp() override {
        Graph3CursorTest::SetUp();
        ASSERT_EQ(control->SelectModel(21), S_OK);
    }
    // 1024 samples over 500 ms of a move at 1000 r/min, reached in 100 ms, into the graph window.
    void RecordFriction(graph2_frm& w) {
        IDispTsSvCommunication* c = comm::CurrentComm.Get();
        namespace d = comm::device;
        for (LONG grp = 1; grp <= 3; ++grp)
            for (LONG s = 0; s < (grp == 3 ? 3 : 4); ++s) ASSERT_EQ(d::Monitor_SetData(c, grp, s, 255), -1);
        ASSERT_EQ(d::Monitor_SetData(c, 3, 0, 0), -1);
        ASSERT_EQ(d::Monitor_SetData(c, 3, 1, 16), -1);
        ASSERT_EQ(d::Monitor_SetAnalogTrigger(c, -1, 0, false, 104, ""), -1);
        ASSERT_EQ(d::Monitor_SetTime(c, 500), -1);
        ASSERT_EQ(control->SetClock(1, 1.0), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(20000000, 1000, 100, 50), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        ASSERT_EQ(d::Monitor_Start(c), -1);
        LONG state = -1;
        for (int i = 0; i < 200000 && state != 0; ++i) ASSERT_EQ(d::Monitor_GetState(c, state), -1);
        ASSERT_EQ(state, 0);
        clsGraph2& g = *w.m_clsGraph2;
        const std::int32_t count = 1024;
        for (LONG n = 0; n < count; ++n) {
            if (n % 20 == 0) {
                ASSERT_EQ(d::Monitor_Read(c, 1, n, std::min<LONG>(20, count - n)), -1);
            }
            bool dig[4] = {};
            LONG raw[3] = {};
            ASSERT_EQ(d::Monitor_GetData2(c, n, dig[0], dig[1], dig[2], dig[3], raw[0], raw[1], raw[2]), -1);
            // The description's scales: speed 1/10 r/min, the fine torque 1/100 %.
            g.SetACh(0, n, raw[0] / 10.0);
            g.SetACh(1, n, raw[1] / 100.0);
        }
        g.SetAChSel(0, 0);
        g.SetAChSel(1, kFrictionTorqueCode);
    }
};

TEST_F(Graph3FrictionTest, ViscousFrictionOfTheMachineFromTwoOperatingPoints) {
    graph2_frm& g = Open();
    Record(g);
    RecordFriction(g);
    g.m_sMotorTypeName = "VM-F40K";
    g.BtnTorque->SetEnabled(true);
    QTest::mouseClick(g.BtnTorque->Widget(), Qt::LeftButton);
    auto* found = dynamic_cast<graph3_frm*>(forms::FindLoadedForm("graph3_frm"));
    ASSERT_NE(found, nullptr);
    graph3_frm& t = *found;
    t.Activate();
    // A: the fastest sample; B: the first one at half that speed or more, on the way up.
    const clsGraph3& m = t.m_clsGraph3;
    std::int32_t a = 0;
    for (std::int32_t n = 0; n < m.BuffSize(); ++n)
        if (m.ACh(0, n) > m.ACh(0, a)) a = n;
    const double top = m.ACh(0, a);
    ASSERT_GT(top, 800);
    std::int32_t b = 0;
    while (b < a && m.ACh(0, b) < top * 0.4) ++b;
    ASSERT_LT(m.ACh(0, b), top * 0.5);
    QTest::mouseClick(t.BtnCursor->Widget(), Qt::LeftButton);
    t.HScrollA->SetValue(static_cast<int>(std::lround(a * t.m_dScrollRatio)));
    t.HScrollB->SetValue(static_cast<int>(std::lround(b * t.m_dScrollRatio)));
    ASSERT_EQ(m.CursorPos(0), a);
    ASSERT_EQ(m.CursorPos(1), b);
    graph3Cursor_frm& r = *t.m_cursorForm;
    EXPECT_TRUE(r.txtAV->Visible());
    // The description's motor: viscous friction 0.0002 N m s, rated torque 1.3 N m; the motor
    // table's rated speed 3000 r/min.
    const double expected = 100 * 0.0002 * (2 * M_PI * 3000 / 60) / 1.3;
    double shown = 0;
    ASSERT_TRUE(vb::TryParseNumber(r.txtAV->Text(), shown)) << r.txtAV->Text();
    EXPECT_NEAR(shown, expected, expected * 0.05);
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace twr::graph
