// The printed graph page: the print layout's load, PrintGraph's copies and cursor section over
// cursors x history, the record drawn with the legend pens, and a print to a PDF file. The layout
// is checked on its controls just before the page is rendered.
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graph2_print_frm.h"
#include "picture_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/text/vb_error.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

using test::Px;
using test::Solid;

// What the page held just before it was rendered.
struct PageState {
    int heightTwips = 0;
    bool hVisible = false, vVisible = false;   // any mark of the kind shown
    std::array<double, 2> stripH{}, stripV{};  // strip offsets inside the page's picture
    // Ends of the three pieces of each chain line in pixels of the page itself, unlike the strips.
    // The checks therefore add the graph's place on the page, 200 across and 96 down.
    std::array<double, 3> chainX1{}, chainX2{}, chainY1{}, chainY2{};
    double btnChainHCentre = 0, btnChainVCentre = 0;
    forms::Picture btnChainH, btnChainV;
    // printTime stays empty when the page hides its time label, so one check covers both the
    // visibility and the text.
    std::string lblXDiv, lblCh0, txtA, txtAV, lblmsec5, printTime, lblUnit3;
    bool optCursor1 = false;
    QImage graph;
};

// PrintGraph releases its page before it returns, so a test can't look at the page afterwards. The
// BeforePrint hook calls Capture while the page still exists, and the tests read the copy left in
// `state`. An empty `state` means that no page got as far as rendering.
class GraphPrintTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        // Qt allows no widget before its application object exists, so this comes before the forms
        // are made.
        test::EnsureQtApplication();
        app::ResetAppState();
        ResetGraphState();
        app::LanguageCode = "US";
        app::AmplifierType = 20;
        display = std::make_unique<graph2_frm>();
        readOut = std::make_unique<graph2Cursor_frm>();
        display->m_clsGraph2 = std::make_unique<clsGraph2>();
        g().Init(display.get(), &display->PrintPage(), readOut.get(), "", 0);
        // Four plain pictures of different hue (0 red, 60 yellow, 120 green, 180 cyan), so that
        // comparing a button's picture tells which index it was given.
        for (int i = 0; i < 4; ++i) g().SetCurImgData(i, Solid(QColor::fromHsv(i * 60, 255, 255)));
        display->CmbXDivUsb->AddItem("10");
        display->CmbXDivUsb->SetText("10");
        pdf = tempDir / "page.pdf";
        // The printer settings are shared by the whole program: start from the defaults, then send
        // the output to a file in the test's own folder.
        forms::CurrentPrinter() = forms::PrinterSettings{};
        forms::CurrentPrinter().outputFile = pdf.string();
        Graph2PrintPage::BeforePrint() = [this](graph2Print_frm& page) { Capture(page); };
    }
    void TearDown() override {
        // The hook is global and holds this fixture's address, so it is taken out before anything
        // it could reach is destroyed.
        Graph2PrintPage::BeforePrint() = nullptr;
        forms::CurrentPrinter() = forms::PrinterSettings{};
        readOut.reset();
        display.reset();
        ResetGraphState();
        TwrFixture::TearDown();
    }
    // The graph object belongs to the display form; the reference ends with `display`.
    clsGraph2& g() { return *display->m_clsGraph2; }

    // A record of 100 samples 1 ms apart, channel 0 at `value`, 10 ms per division.
    void Record(double value) {
        // Ten divisions of 10 ms are 100 ms, so samples at 0 to 99 ms fill the graph's width and
        // column 200 of the page's picture falls well inside the trace.
        g().SetTimeDev(10);
        g().SetBuffSize(100);
        for (int i = 0; i < 100; ++i) {
            g().SetTimeSum(i, i);
            g().SetACh(0, i, value);
        }
        g().SetAChSel(0, 0);
        g().SetAChSel(1, -1);
        g().SetAChSel(2, -1);
        for (int ch = 0; ch < 4; ++ch) g().SetDChSel(ch, -1);
        // One unit per division makes a sample's value its distance from the middle line in
        // divisions: 2.0 lies two divisions up, -3.0 three down.
        display->CmbYDiv[0]->SetText("1");
        g().SetGraphDataOK(true);
    }
    // The display's cursors of one kind, as the window shows them.
    void Cursors(bool time, bool chained, double graphWidth = 400, double graphHeight = 300) {
        // Positions are in twips, 15 to a pixel: a width of 527 pixels is passed as 7905.
        display->PicGraphBox->Move(180 * 15, 124 * 15, static_cast<int>(graphWidth * 15),
                                   static_cast<int>(graphHeight * 15));
        // 0 selects the time cursors, 1 the value cursors. Positions are set for both kinds, so a
        // page showing the wrong kind would have something to show.
        g().SetCursorSelHV(time ? 0 : 1);
        g().SetCursorPosH(0, 100);
        g().SetCursorPosH(1, 300);
        g().SetCursorPosV(0, 60);
        g().SetCursorPosV(1, 240);
        // The chain button's click flips its flag, so the flag starts at the opposite of what is
        // wanted: for `chained` true it is stored as false and the click turns it on. The kind not
        // clicked keeps the opposite value.
        g().SetChainHOn(!chained);
        g().SetChainVOn(!chained);
        g().SetCursorBtn(false);
        display->BtnCursor_Click();  // on, with the read-out window showing the kind
        readOut->optCursor[0]->SetValue(time);
        readOut->optCursor[1]->SetValue(!time);
        if (time)
            display->BtnChainH_Click();
        else
            display->BtnChainV_Click();
        // Written after the clicks, so these texts replace whatever the clicks left in the
        // read-out window and the page must show exactly them.
        readOut->txtA->SetText("250.0");
        readOut->txtAV->SetText("7.1");
        readOut->lblmsec[0]->SetCaption("ms");
        readOut->lblUnit[3]->SetCaption("r/min");
    }
    // Runs inside PrintGraph. Everything is taken by value, because the page and its controls are
    // gone when the test goes on to its checks.
    void Capture(graph2Print_frm& page) {
        PageState s;
        s.heightTwips = page.Height();
        // One shown mark is enough to make the flag true. A false flag therefore proves that the
        // strip, button, line and label looked at here are all hidden, while a true one proves
        // just one of them.
        s.hVisible = page.PicCursorH[0]->Visible() || page.BtnChainH->Visible() || page.linChainH[2]->Visible() ||
                     page.LblABH[0]->Visible();
        s.vVisible = page.PicCursorV[0]->Visible() || page.BtnChainV->Visible() || page.linChainV[2]->Visible() ||
                     page.LblABV[0]->Visible();
        for (int k = 0; k < 2; ++k) {
            s.stripH[k] = Px(page.PicCursorH[k]->Left());
            s.stripV[k] = Px(page.PicCursorV[k]->Top());
        }
        for (int k = 0; k < 3; ++k) {
            s.chainX1[k] = Px(page.linChainH[k]->X1());
            s.chainX2[k] = Px(page.linChainH[k]->X2());
            s.chainY1[k] = Px(page.linChainV[k]->Y1());
            s.chainY2[k] = Px(page.linChainV[k]->Y2());
        }
        // The centre is compared instead of the left edge, so the check doesn't depend on the
        // button's size.
        s.btnChainHCentre = Px(page.BtnChainH->Left()) + Px(page.BtnChainH->Width()) / 2;
        s.btnChainVCentre = Px(page.BtnChainV->Top()) + Px(page.BtnChainV->Height()) / 2;
        s.btnChainH = page.BtnChainH->ButtonPicture();
        s.btnChainV = page.BtnChainV->ButtonPicture();
        s.lblXDiv = page.lblXDiv->Caption();
        s.lblCh0 = page.LblCh[0]->Caption();
        s.txtA = page.txtA->Caption();
        s.txtAV = page.txtAV->Caption();
        s.lblmsec5 = page.lblmsec[5]->Caption();
        s.lblUnit3 = page.lblUnit[3]->Caption();
        s.printTime = page.lblPrintTime->Visible() ? page.lblPrintTime->Caption() : "";
        s.optCursor1 = page.optCursor[1]->Value();
        // A deep copy, which keeps its pixels after the page's picture box is destroyed.
        s.graph = page.PicGraphBox->Image().copy();
        state = s;
    }
    // Rows of column x of the page's graph where the trace's black pen is.
    std::vector<int> BlackRows(int x) const {
        // Rows come out from top to bottom, so front() is the upper edge of the trace. The match
        // is exact black, and `state` must hold a page.
        std::vector<int> rows;
        for (int y = 0; y < state->graph.height(); ++y)
            if (state->graph.pixelColor(x, y) == QColor(0, 0, 0)) rows.push_back(y);
        return rows;
    }

    std::unique_ptr<graph2_frm> display;
    std::unique_ptr<graph2Cursor_frm> readOut;
    std::filesystem::path pdf;
    std::optional<PageState> state;
};

TEST_F(GraphPrintTest, PlainPageWithTheCurrentRecordAndThePrintTime) {
    Record(2.0);
    g().SetCursorBtn(false);
    // With the first time list empty, the page must take its time base from the second: 500, not
    // the 10 of the USB list.
    display->CmbXDiv[0]->SetText("");
    display->CmbXDiv[1]->SetText("500");
    display->LblCh[0]->SetCaption("Motor\r\nspeed");
    g().SetButtonMode(1, true);  // gray display on the screen
    g().DrawGraph();
    // Kept from before the print, to show afterwards that drawing with the legend pens left the
    // screen's picture alone.
    const QImage screen = display->PicGraphBox->Image().copy();
    g().PrintGraph();
    ASSERT_TRUE(state);
    // Height without the cursor section. With it the tests below expect 11300, which is 3000 twips
    // or 200 pixels more; the tolerance is one pixel.
    EXPECT_NEAR(state->heightTwips, 8300, 15);
    EXPECT_FALSE(state->hVisible);
    EXPECT_FALSE(state->vVisible);
    EXPECT_EQ(state->lblXDiv, "500");
    EXPECT_EQ(state->lblCh0, "Motor\r\nspeed");
    EXPECT_FALSE(state->printTime.empty());
    EXPECT_NE(state->printTime.find(':'), std::string::npos);
    // Channel 0 (white on the screen) is drawn with its legend's black pen, 2 divisions above the
    // middle of the page's 353-pixel picture.
    const std::vector<int> rows = BlackRows(200);
    ASSERT_FALSE(rows.empty());
    // The middle is 176.5 and a division 35.3 pixels, so the trace is expected at 176.5 - 70.6 =
    // 105.9. Three pixels of tolerance leave room for the pen's width.
    EXPECT_NEAR(rows.front(), 353 / 2.0 - 2 * 35.3, 3);
    // One page in the PDF file, and the page released.
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(display->PrintPage().Page(), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("graph2Print_frm"), nullptr);
    // The screen window and its record are unchanged.
    EXPECT_EQ(display->PicGraphBox->Image(), screen);
    EXPECT_EQ(display->LblCh[0]->Caption(), "Motor\r\nspeed");
    EXPECT_EQ(g().ACh(0, 50), 2.0);
    EXPECT_EQ(g().BuffSize(), 100);
}

// Each case prints once and compares the page with the display's cursor positions scaled to the
// page's graph of 527 by 353 pixels.
TEST_F(GraphPrintTest, CursorSectionByKindChainAndHistory) {
    struct Case {
        const char* name;
        bool time, chained, history;
        double displayWidth, displayHeight;
        // Index of the picture the page's chain button must carry: 0 for time chained, 1 for time
        // unchained, 2 for value chained.
        int chainPicture;
    };
    const Case cases[] = {
        {"time chained", true, true, false, 527, 353, 0},
        {"time unchained, history on display", true, false, true, 527, 353, 1},
        {"value chained", false, true, false, 527, 706, 2},
        {"time, display twice as wide", true, true, false, 1054, 353, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a case that printed nothing would pass ASSERT_TRUE on the page of the case
        // before.
        state.reset();
        g().Clear_HistData();
        Record(-3.0);
        if (c.history) {
            g().Add_HistData();  // the older record, at -3
            Record(1.0);
            g().Add_HistData();
            Record(4.0);  // the current record, not in the history
            // The history counts from the newest record: after adding -3 and then 1, index 0 is
            // the record at 1 and index 1 the one at -3.
            g().SetHistCurrent(1);
        }
        Cursors(c.time, c.chained, c.displayWidth, c.displayHeight);
        g().PrintGraph();
        ASSERT_TRUE(state);
        EXPECT_NEAR(state->heightTwips, 11300, 15);
        EXPECT_EQ(state->hVisible, c.time);
        EXPECT_EQ(state->vVisible, !c.time);
        EXPECT_EQ(c.time ? state->btnChainH : state->btnChainV, g().CurImgData(c.chainPicture));
        if (c.time) {
            // Page pixels per display pixel. At a display width of 1054 it is 0.5: the strips at
            // 100 and 300 move to 50 and 150, the chain runs from 250 to 350 and the button is
            // centred at 300.
            const double r = 527 / c.displayWidth;
            EXPECT_NEAR(state->stripH[0], 100 * r, 0.1);
            EXPECT_NEAR(state->stripH[1], 300 * r, 0.1);
            EXPECT_NEAR(state->chainX1[0], 200 + 100 * r, 0.1);
            EXPECT_NEAR(state->chainX2[2], 200 + 300 * r, 0.1);
            EXPECT_NEAR(state->btnChainHCentre, 200 + 200 * r, 0.6);
        } else {
            // The same for height. At 706 it is 0.5: the strips at 60 and 240 move to 30 and 120,
            // the chain starts at 126 and the button's centre is 96 + 75 = 171.
            const double s = 353 / c.displayHeight;
            EXPECT_NEAR(state->stripV[0], 60 * s, 0.1);
            EXPECT_NEAR(state->stripV[1], 240 * s, 0.1);
            EXPECT_NEAR(state->chainY1[0], 96 + 60 * s, 0.1);
            EXPECT_NEAR(state->btnChainVCentre, 96 + 150 * s, 0.6);
            EXPECT_TRUE(state->optCursor1);
        }
        EXPECT_EQ(state->txtA, "250.0");
        EXPECT_EQ(state->txtAV, "7.1");
        EXPECT_EQ(state->lblmsec5, "ms");
        EXPECT_EQ(state->lblUnit3, "r/min");
        if (c.history) {
            // The history record on display (the older one, at -3) is printed; the current
            // record stays.
            const std::vector<int> rows = BlackRows(200);
            ASSERT_FALSE(rows.empty());
            // Expected at 176.5 + 105.9 = 282.4. The current record at 4 would be at 35.3, and as
            // front() is the topmost row, even a stray trace of it would fail the check.
            EXPECT_NEAR(rows.front(), 353 / 2.0 + 3 * 35.3, 3);
            // PrintGraph shows the history record on the page, yet must leave the current samples
            // and the chosen history index as they were.
            EXPECT_EQ(g().ACh(0, 10), 4.0);
            EXPECT_EQ(g().HistCurrent(), 1);
        }
    }
}

// Scaling by the display's width would divide by zero here. The page must keep its cursor section
// and the read-out texts but show no marks.
TEST_F(GraphPrintTest, ADisplayGraphOfNoWidthPrintsNoCursorMarks) {
    Record(1.0);
    Cursors(true, true, 0, 353);
    g().PrintGraph();
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->heightTwips, 11300, 15);
    EXPECT_FALSE(state->hVisible);
    EXPECT_FALSE(state->vVisible);
    EXPECT_EQ(state->txtA, "250.0");
}

// The machine simulation's graph: two channels, its channel lists and single time base.
class MsimDisplay final : public forms::Form, public GraphWindowView {
public:
    MsimDisplay() : forms::Form("msimGraph_frm", forms::FormKind::TopLevel) {
        // Index -1 stands for a control that is not part of an array. The names matter, since the
        // graph finds these controls through ControlsByName.
        auto label = [&](const char* name, int index) {
            labels.push_back(std::make_unique<forms::Label>(*this, name, index));
            return labels.back().get();
        };
        for (const char* name : {"lblCH1", "lblCH2", "lblFileName", "lblMsecUnit", "lblMsDev"}) label(name, -1);
        label("lblFile", 0);
        for (int i = 0; i < 2; ++i) {
            label("LblChScl", i);
            combos.push_back(std::make_unique<forms::ComboBox>(*this, "cboCH", i, nullptr, 0));
            combos.push_back(std::make_unique<forms::ComboBox>(*this, "CmbYDiv", i, nullptr, 0));
        }
        combos.push_back(std::make_unique<forms::ComboBox>(*this, "CmbXDiv", -1, nullptr, 0));
        for (int i = 0; i < 3; ++i) {
            label("lblmsec", i);
            label("lblSampling", i);
        }
        for (int k = 0; k <= 10; ++k) {
            label("lblCH1Zero", k);
            label("lblCH2Zero", k);
        }
        box = std::make_unique<forms::PictureBox>(*this, "PicGraph", -1);
        box->Move(0, 0, 400 * 15, 300 * 15);
        scale = std::make_unique<forms::PictureBox>(*this, "PicScale", -1);
        graphSurface = std::make_unique<PictureBoxSurface>(*box);
        scaleSurface = std::make_unique<PictureBoxSurface>(*scale);
    }
    DrawSurface& PicGraph() override { return *graphSurface; }
    DrawSurface& PicScale() override { return *scaleSurface; }
    NamedControls* ControlsByName() override { return &named; }
    // Works for labels and lists alike through their common base. The control must exist, as the
    // result of the search is used unchecked.
    void Set(const char* name, int index, const std::string& text) { FindControl(name, index)->SetCaption(text); }

    // Members are destroyed in reverse order, so the surfaces go before the picture boxes they
    // draw on, and the controls before the form they were made for.
    std::vector<std::unique_ptr<forms::Label>> labels;
    std::vector<std::unique_ptr<forms::ComboBox>> combos;
    std::unique_ptr<forms::PictureBox> box, scale;
    std::unique_ptr<PictureBoxSurface> graphSurface, scaleSurface;
    FormControls named{*this};
};

TEST_F(GraphPrintTest, MachineSimulationGraphCopiesItsOwnSet) {
    MsimDisplay sim;
    graph2Cursor_frm simReadOut;
    Graph2PrintPage simPage;
    clsGraph2 simGraph;
    // Init takes plain pointers. The display, read-out and page are declared before the graph and
    // so outlive it.
    simGraph.Init(&sim, &simPage, &simReadOut, "", 1);
    sim.Set("cboCH", 0, "Speed");
    sim.Set("cboCH", 1, "Torque");
    sim.Set("CmbXDiv", -1, "20");
    sim.Set("CmbYDiv", 1, "500");
    simGraph.PrintGraph();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->lblCh0, "Speed");
    EXPECT_EQ(state->lblXDiv, "20");
    EXPECT_NEAR(state->heightTwips, 8300, 15);
    EXPECT_EQ(simPage.Page(), nullptr);
}

TEST_F(GraphPrintTest, AFailedPrintReleasesThePage) {
    Record(1.0);
    forms::CurrentPrinter().outputFile = (tempDir / "page.pdf" / "x.pdf").string();
    // page.pdf is made a plain file, so the output path through it, page.pdf/x.pdf, can't be
    // created and the print has to fail.
    std::ofstream(tempDir / "page.pdf") << "a file";
    try {
        g().PrintGraph();
        // ADD_FAILURE doesn't leave the test, so the checks that the page was released still run.
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 482);
    }
    EXPECT_EQ(display->PrintPage().Page(), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("graph2Print_frm"), nullptr);
}

TEST_F(GraphPrintTest, LoadByLanguageAndAmplifierType) {
    struct Case {
        const char* language;
        int type;
        double fontSize;
        bool axisRow;
    };
    for (const Case& c : {Case{"JP", 20, 9, true}, Case{"US", 12, 8, false}, Case{"US", 13, 8, false}}) {
        SCOPED_TRACE(std::string(c.language) + " " + std::to_string(c.type));
        app::LanguageCode = c.language;
        app::AmplifierType = c.type;
        Graph2PrintPage page;
        // Loaded directly, without a print, so the controls can be read in place. The reference
        // taken next is good until Unload.
        page.Load();
        graph2Print_frm& p = *page.Page();
        EXPECT_EQ(p.lblCH2Zero[3]->FontSize(), c.fontSize);
        EXPECT_EQ(p.lblmsec[4]->FontSize(), c.fontSize);
        EXPECT_EQ(p.lblOffset[1]->FontSize(), c.fontSize);
        EXPECT_EQ(p.lblHardName2->Visible(), c.axisRow);
        EXPECT_EQ(p.Line2->Visible(), c.axisRow);
        // Eleven ticks at tenths of the graph's inner height, the first 10 pixels into the strip,
        // which starts 10 pixels above the graph and is 20 taller.
        const double inner = p.PicGraphBox->ScaleHeight();
        // Ticks count from 1: the first is at 10, the last at the inner height plus 10. With an
        // inner height of 353, the second falls at 45.3 and is rounded to 45. The tolerance of
        // 0.07 pixel is about one twip.
        for (int i = 1; i <= 11; ++i)
            EXPECT_NEAR(Px(p.linCh3[i]->Y1()), std::nearbyint((i - 1) * inner / 10 + 10), 0.07) << i;
        EXPECT_NEAR(Px(p.PicScaleBox->Top()), Px(p.PicGraphBox->Top()) - 10, 0.07);
        EXPECT_NEAR(Px(p.PicScaleBox->Height()), Px(p.PicGraphBox->Height()) + 20, 0.07);
        // The legend pens.
        VbColor color = 1;
        int width = 0;
        ASSERT_TRUE(page.LegendLine(2, color, width));
        EXPECT_EQ(color, 0);
        EXPECT_EQ(width, 3);
        page.Unload();
        EXPECT_EQ(page.Page(), nullptr);
    }
}

}  // namespace
}  // namespace twr::graph
