// The frequency analysis window as a person uses it, on a recording of the simulated amplifier in
// the graph window: opened by the FFT button, its dB/div boxes, the up and down buttons, the
// cursor with the arrow keys, gray mode, the pictures and its closing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "graph/fft_handoff.h"
#include "graph/graph_support.h"
#include "graph/graph_window.h"
#include "graph/gui/graph2_frm.h"
#include "graph/gui/graphfft_frm.h"
#include "graph_window_fixture.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/printing.h"
#include "platform/forms/qt_convert.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_number.h"
#include "support/pdf_pages.h"

namespace twr::graph {
namespace {

class GraphFftFrmTest : public GraphWindowFixture {
protected:
    GraphFftFrmTest()
        : GraphWindowFixture({.linkOpened = true, .windowFiles = true, .shellInstalled = true, .setUpChecked = true}) {}
    void SetUp() override {
        GraphWindowFixture::SetUp();
        kinemath::test::Reset();
        RegisterFftWindow();
    }
    void TearDown() override {
        GraphWindowFixture::TearDown();
        kinemath::test::Reset();
        // The graph window's tests without a frequency analysis window rely on its absence.
        forms::ClearFormTypes();
    }

    // A recording in the graph window, then its FFT button clicked.
    graphFFT_frm& OpenFft() {
        graph2_frm& g = Open();
        Record(g);
        g.m_dSampTime = 500.0 / 1024;
        GetGrfFftDt(g);
        // The whole record on show: 50 ms a division.
        g.CmbXDiv[0]->SetText("50");
        g.CmbXDiv_LostFocus(0);
        g.BtnFFT->SetEnabled(true);
        QTest::mouseClick(g.BtnFFT->Widget(), Qt::LeftButton);
        auto* f = dynamic_cast<graphFFT_frm*>(forms::FindLoadedForm("graphFFT_frm"));
        if (!f) {
            ADD_FAILURE() << "no FFT window; shown: " << testing::PrintToString(Shown());
            throw std::runtime_error("no FFT window");
        }
        return *f;
    }
    graph2_frm& Graph() { return *window; }
    // Ends the entry of a box the way a person leaves it: the focus goes to the other box.
    static void Leave(graphFFT_frm& f, int index) {
        f.CmbYDiv[static_cast<std::size_t>(1 - index)]->SetFocus();
        QApplication::processEvents();
    }
};

TEST_F(GraphFftFrmTest, FftButtonShowsBothSpectraAndClosingEnablesItAgain) {
    graphFFT_frm& f = OpenFft();
    graph2_frm& g = Graph();
    EXPECT_FALSE(g.BtnFFT->Enabled());
    EXPECT_FALSE(FftGraphPending);
    EXPECT_EQ(f.spectrum.fft_dsp_flg, 1);
    EXPECT_EQ(f.spectrum.fft_ret, 0);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
    EXPECT_EQ(f.Caption(), f.m_sDspText[1]);
    EXPECT_EQ(f.PicGraph->BackColor(), forms::vbBlack);
    EXPECT_FALSE(f.CmbYDiv[0]->Text().empty());
    EXPECT_FALSE(f.lblCH1Y[10]->Caption().empty());
    EXPECT_EQ(f.lblCH1->Caption(), g.lblCH1->Caption());
    EXPECT_EQ(f.lblCH1->ForeColor(), g.m_clsGraph2->AChColorRGB(0));
    // The signal's name and unit on the window's one caption line.
    EXPECT_EQ(f.LblCh[0]->Caption(), "Motor speed [r/min]");
    EXPECT_EQ(shell.menuStates.back(), 12);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(LayoutFindings(f), std::vector<std::string>{});
    const std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(f.Widget()->grab().save(QString::fromStdString((dir / "fft_window.png").string())));

    // An activation without new data computes nothing.
    g.Activate();
    f.Activate();
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);

    // Gray mode, then closing and the button again: the new span in colour, gray mode off.
    QTest::mouseClick(f.BtnGray->Widget(), Qt::LeftButton);
    EXPECT_EQ(f.gray_flg, 1);
    EXPECT_NE(f.PicGraph->BackColor(), forms::vbBlack);
    EXPECT_TRUE(f.lblChBar[1]->Visible());
    EXPECT_EQ(f.lblCH1->ForeColor(), forms::vbWhite);
    EXPECT_EQ(LayoutFindings(f), std::vector<std::string>{});
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
    app::SelectedFilePath = "x.jpg";
    QTest::mouseClick(f.BtnQuit->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("graphFFT_frm"), nullptr);
    EXPECT_TRUE(g.BtnFFT->Enabled());
    EXPECT_TRUE(app::SelectedFilePath.empty());
    g.Activate();
    QTest::mouseClick(g.BtnFFT->Widget(), Qt::LeftButton);
    auto* again = dynamic_cast<graphFFT_frm*>(forms::FindLoadedForm("graphFFT_frm"));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->PicGraph->BackColor(), forms::vbBlack);
    EXPECT_EQ(again->gray_flg, 0);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 4);
}

TEST_F(GraphFftFrmTest, DivisionBoxEntries) {
    graphFFT_frm& f = OpenFft();
    f.Activate();
    QApplication::processEvents();
    forms::ComboBox& box = *f.CmbYDiv[0];
    // The automatic scale's text left as it is changes nothing.
    const std::string automatic = box.Text();
    const double top = f.spectrum.ch[0].max_gain;
    box.SetFocus();
    QApplication::processEvents();
    Leave(f, 0);
    EXPECT_EQ(box.Text(), automatic);
    EXPECT_EQ(f.spectrum.ch[0].max_gain, top);
    // A fraction the automatic scale wrote counts as accepted: looking at the box keeps it.
    f.Target().SetCmbYDivText(0, "0.2");
    box.SetFocus();
    QApplication::processEvents();
    Leave(f, 0);
    EXPECT_EQ(box.Text(), "0.2");
    EXPECT_EQ(f.spectrum.ch[0].max_gain, top);
    struct Case {
        std::string typed, shown;
    };
    const Case cases[] = {{"0", "1"}, {"", "1"}, {"9999999", "900000"}, {"20", "20"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        box.SetFocus();
        QApplication::processEvents();
        box.SetText(c.typed);
        Leave(f, 0);
        EXPECT_EQ(box.Text(), c.shown);
        EXPECT_EQ(f.fft_div_txt[0], c.shown);
        EXPECT_DOUBLE_EQ(f.spectrum.ch[0].max_gain - f.spectrum.ch[0].min_gain, 10 * vb::Val(c.shown));
    }
    // A pasted fraction or sign: the last accepted text back, the focus kept in the box.
    for (const char* pasted : {"1.5", "-1"}) {
        box.SetFocus();
        QApplication::processEvents();
        box.SetText(pasted);
        Leave(f, 0);
        EXPECT_EQ(box.Text(), "20");
        EXPECT_TRUE(box.Widget()->hasFocus() || box.Widget()->isAncestorOf(QApplication::focusWidget()));
    }
    // Keys: only digits reach the box; Enter ends the entry.
    box.SetText("");
    box.SetFocus();
    QTest::keyClicks(box.Widget(), "3.a5");
    EXPECT_EQ(box.Text(), "35");
    QTest::keyClick(box.Widget(), Qt::Key_Return);
    EXPECT_EQ(f.fft_div_txt[0], "35");
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
}

TEST_F(GraphFftFrmTest, UpAndDownMoveTheZeroLineWithinTheScale) {
    graphFFT_frm& f = OpenFft();
    f.spectrum.ch[1].zero_point = 9;
    QTest::mouseClick(f.BtnGraphUp[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(f.spectrum.ch[1].zero_point, 10);
    EXPECT_EQ(f.lblCH2Y[0]->Caption(), " 0");
    EXPECT_TRUE(f.lblCH2Y[0]->FontBold());
    // At the top: nothing changes, nothing is redrawn.
    f.lblCH2Y[0]->SetCaption("kept");
    QTest::mouseClick(f.BtnGraphUp[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(f.spectrum.ch[1].zero_point, 10);
    EXPECT_EQ(f.lblCH2Y[0]->Caption(), "kept");
    QTest::mouseClick(f.BtnGraphDown[1]->Widget(), Qt::LeftButton);
    EXPECT_EQ(f.spectrum.ch[1].zero_point, 9);
    EXPECT_TRUE(f.lblCH2Y[1]->FontBold());
    // Y optimisation gives the automatic scale back without the library.
    QTest::mouseClick(f.BtnYOptimaze->Widget(), Qt::LeftButton);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::fft_win_offset), 2);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GraphFftFrmTest, CursorStepsWithTheArrowKeys) {
    graphFFT_frm& f = OpenFft();
    f.Activate();
    QTest::mouseClick(f.Command1->Widget(), Qt::LeftButton);
    ASSERT_EQ(f.fft_curs_flg, 1);
    EXPECT_TRUE(f.Picture1->Visible());
    EXPECT_EQ(f.FFTCursor->Height(), f.PicGraph->Height());
    const std::int32_t start = f.spectrum.fft_curs_no;
    ASSERT_GT(start, 0);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), f.FFTCursor->Widget());
    QTest::keyClick(f.FFTCursor->Widget(), Qt::Key_Right);
    EXPECT_EQ(f.spectrum.fft_curs_no, start + 1);
    const double freq = f.spectrum.fft_freq[static_cast<std::size_t>(start + 1)];
    EXPECT_EQ(f.Label7->Caption(), vb::CStr(vb::Int(freq * 100) / 100));
    QTest::keyClick(f.FFTCursor->Widget(), Qt::Key_Left);
    EXPECT_EQ(f.spectrum.fft_curs_no, start);
    EXPECT_EQ(LayoutFindings(f), std::vector<std::string>{});
    QTest::mouseClick(f.Command1->Widget(), Qt::LeftButton);
    EXPECT_EQ(f.fft_curs_flg, 0);
    EXPECT_FALSE(f.Picture1->Visible());
    EXPECT_TRUE(Shown().empty());
}

std::int32_t FailWithFive(double*, const double*, std::int32_t, std::int32_t, std::int32_t, double) { return 5; }

// Channel 1's spectrum refused by the library: the window opens without a message, and the cursor
// cannot stand on the missing spectrum: "0039" with the library's status, the cursor unmoved.
TEST_F(GraphFftFrmTest, RefusedSpectrumReportsTheStatusAtTheCursor) {
    kinemath::test::ReplaceEntry<kinemath::EntryId::fft_win_offset>(&FailWithFive);
    graphFFT_frm& f = OpenFft();
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(f.spectrum.fft_ret, 5);
    EXPECT_EQ(f.spectrum.fft_dsp_flg, 1);
    // The lines channel 2 would have given (2 Hz apart); channel 1 holds no line count.
    std::vector<double>& freq = f.spectrum.fft_freq;
    for (std::size_t j = 1; j + 2 < freq.size(); ++j) freq[j] = 2.0 * static_cast<double>(j - 1);
    f.CursorMove(30, 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(f.spectrum.fft_curs_no, 0);
}

TEST_F(GraphFftFrmTest, PicturesLeaveTheButtonsOut) {
    graphFFT_frm& f = OpenFft();
    const int width = f.ScaleWidth() / 15, height = f.ScaleHeight() / 15;
    QApplication::clipboard()->clear();
    QTest::mouseClick(f.BtnClipboard->Widget(), Qt::LeftButton);
    const QImage held = QApplication::clipboard()->image();
    ASSERT_FALSE(held.isNull());
    EXPECT_EQ(held.size(), QSize(width + 2, height));
    EXPECT_TRUE(f.BtnQuit->Visible());
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(20);
    ASSERT_TRUE(ops && ops->saveJpeg);
    const std::filesystem::path file = tempDir / "fft.jpg";
    ops->saveJpeg(file.string());
    EXPECT_EQ(QImage(QString::fromStdString(file.string())).size(), QSize(width, height));
    EXPECT_TRUE(f.BtnYOptimaze->Visible());
    EXPECT_TRUE(Shown().empty());
}

// File > Print: the layout filled from the window (checked on its controls just before the page
// is taken), one page on the printer, the layout gone afterwards in every outcome.
// The machine's resonance in the speed spectrum. A long move with half-millisecond acceleration
// steps excites every frequency; the speed loop holds the motor, which pulls the closed loop's
// peak from the free resonance towards the anti-resonance, so the peak stands a little below the
// model's resonance and moves with it. Checked on the computed levels and on the drawn curve: its
// highest point in the band is the peak's column.
TEST_F(GraphFftFrmTest, TheSpeedSpectrumPeaksNearTheMachinesResonance) {
    std::ifstream in(dataDir / "models" / "type20_std.json");
    const std::string model((std::istreambuf_iterator<char>(in)), {});
    std::smatch m;
    ASSERT_TRUE(std::regex_search(model, m, std::regex(R"re("resonanceHz":\s*([0-9.]+))re")));
    const double shipped = std::stod(m[1]);
    ASSERT_TRUE(std::regex_search(model, m, std::regex(R"re("loadRatio":\s*([0-9.]+))re")));
    const double loadRatio = std::stod(m[1]);
    recordedMove = {50000, 3000, 0.5, 100};
    double lastPeak = 1e9;
    for (const double resonance : {shipped, shipped * 3 / 4}) {
        SCOPED_TRACE(resonance);
        if (resonance != shipped) {
            ASSERT_EQ(control->SetMachineResonance(resonance, 0), S_OK);
            ASSERT_EQ(control->RestartMotion(), S_OK);
        }
        graphFFT_frm& f = OpenFft();
        const FftChannelResult& speed = f.spectrum.ch[0];
        // The band above the move's own content: from 1.6 times the anti-resonance.
        const double low = 1.6 * resonance / std::sqrt(1 + loadRatio);
        const int lines = static_cast<int>(speed.fft_ansdt.at(1));
        double peak = 0, level = -1e9;
        for (int k = 0; k <= lines / 2 - 1; ++k) {
            const double hz = f.spectrum.fft_freq.at(static_cast<std::size_t>(k + 1));
            if (hz < low || hz >= FftSpectrum::DisplayLimit()) continue;
            if (speed.fft_gain_ch.at(static_cast<std::size_t>(k)) > level) {
                level = speed.fft_gain_ch[static_cast<std::size_t>(k)];
                peak = hz;
            }
        }
        EXPECT_GT(peak, 0.8 * resonance);
        EXPECT_LE(peak, resonance * 1.02);
        EXPECT_LT(peak, lastPeak - 50);
        lastPeak = peak;
        // The drawn speed curve: its highest pixel in the band lies at the peak's frequency.
        const QImage& picture = f.PicGraph->Image();
        const QColor colour = forms::ToQColor(Graph().m_clsGraph2->AChColorRGB(0));
        const double w = f.spectrum.W;
        int bestX = -1, bestY = picture.height();
        for (int x = static_cast<int>(std::ceil(w * std::log(low) / std::log(kFftAxisTopHz)));
             x < picture.width() && std::exp(x / w * std::log(kFftAxisTopHz)) < FftSpectrum::DisplayLimit(); ++x)
            for (int y = 0; y < bestY; ++y)
                if (picture.pixelColor(x, y) == colour) {
                    bestX = x, bestY = y;
                    break;
                }
        ASSERT_GE(bestX, 0);
        EXPECT_NEAR(std::exp(bestX / w * std::log(kFftAxisTopHz)), peak, 0.08 * peak);
        QTest::mouseClick(f.BtnQuit->Widget(), Qt::LeftButton);
        ASSERT_EQ(forms::FindLoadedForm("graphFFT_frm"), nullptr);
        if (forms::Form* g = forms::FindLoadedForm("graph2_frm")) g->Unload();
    }
}

TEST_F(GraphFftFrmTest, PrintGivesOnePageOfTheLayout) {
    graphFFT_frm& f = OpenFft();
    const app::WindowFileOperations* ops = app::FindWindowFileOperations(20);
    ASSERT_TRUE(ops && ops->print);
    const std::filesystem::path pdf = tempDir / "fft.pdf";
    forms::CurrentPrinter() = forms::PrinterSettings{};
    forms::CurrentPrinter().outputFile = pdf.string();
    // Cursor off: no bar, markers or panel; no axis suffix outside the multi-axis mode; no bold
    // label and no red tick.
    graphFFTprt_frm layout(f);
    layout.Load();
    EXPECT_FALSE(layout.FFTCursor->Visible());
    EXPECT_FALSE(layout.Picture1->Visible());
    EXPECT_FALSE(layout.Shape1[0]->Visible());
    EXPECT_FALSE(layout.lblCHJK[0]->Visible());
    EXPECT_FALSE(layout.lblFileName->Visible());
    EXPECT_EQ(layout.lblCH1Y[3]->Caption(), f.lblCH1Y[3]->Caption());
    EXPECT_EQ(layout.CmbYDiv[1]->Caption(), f.CmbYDiv[1]->Text());
    EXPECT_EQ(layout.lblCH1Y[0]->FontSize(), 8);
    EXPECT_EQ(layout.PicGraph->BackColor(), forms::vbWhite);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_FALSE(layout.lblCH1Y[static_cast<std::size_t>(i)]->FontBold());
        EXPECT_EQ(layout.linCh2[static_cast<std::size_t>(i + 1)]->BorderColor(), forms::vbBlack);
    }
    layout.Unload();
    // Cursor on: the same places, in black.
    QTest::mouseClick(f.Command1->Widget(), Qt::LeftButton);
    QApplication::processEvents();
    QTest::keyClick(f.FFTCursor->Widget(), Qt::Key_Right);
    graphFFTprt_frm withCursor(f);
    withCursor.Load();
    EXPECT_TRUE(withCursor.FFTCursor->Visible());
    EXPECT_EQ(withCursor.FFTCursor->Left(), f.FFTCursor->Left());
    EXPECT_EQ(withCursor.Shape1[1]->Top(), f.Shape1[1]->Top());
    EXPECT_EQ(withCursor.Label8->Caption(), f.Label8->Caption());
    EXPECT_EQ(withCursor.FFTCursor->BackColor(), forms::vbBlack);
    EXPECT_EQ(LayoutFindings(withCursor), std::vector<std::string>{});
    withCursor.Unload();

    ops->print();
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_EQ(forms::FindLoadedForm("graphFFTprt_frm"), nullptr);
    const auto first = std::filesystem::file_size(pdf);
    ops->print();
    EXPECT_EQ(test::PdfPageCount(pdf), 1);
    EXPECT_NEAR(static_cast<double>(std::filesystem::file_size(pdf)), static_cast<double>(first), first * 0.05);
    // No printer: raised for the File menu's report, the layout unloaded.
    forms::CurrentPrinter().outputFile = (tempDir / "fft.pdf" / "x.pdf").string();
    try {
        ops->print();
        ADD_FAILURE() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, 482);
    }
    EXPECT_EQ(forms::FindLoadedForm("graphFFTprt_frm"), nullptr);
    forms::CurrentPrinter() = forms::PrinterSettings{};
    EXPECT_TRUE(Shown().empty());
}

}  // namespace
}  // namespace twr::graph
