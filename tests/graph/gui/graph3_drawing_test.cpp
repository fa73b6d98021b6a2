// The torque characteristic drawn on real picture boxes: a long record drawn through polylines
// against every segment drawn on its own, and pictures of a recording in colour, gray and print
// mode kept as test artefacts.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cmath>
#include <filesystem>
#include <random>
#include <set>

#include "graph/cls_graph3.h"
#include "picture_window.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::graph;

namespace {

const QColor kTorqueBlack(0, 0, 0), kTorqueWhite(255, 255, 255), kTorqueRed(255, 0, 0), kTorqueGrid(0, 128, 0),
    kTorqueGray(128, 128, 128);
const QColor kTorqueBlue(0, 0, 255), kTorqueGreen(0, 255, 0), kTorqueYellow(255, 255, 0), kTorqueCyan(0, 255, 255);

// A test window with the print layout's legend line linCh(1).
class TorquePictureWindow : public test::PictureWindow {
public:
    void SetCmbYDivText(int ch, const std::string& text) override { yDivText[ch] = text; }
    bool LegendLine(int ch, VbColor& color, int& width) const override {
        if (!print || ch != 1) return false;
        color = forms::RGB(0, 0, 255);
        width = 2;
        return true;
    }
    bool print = false;
};

// The colour table of the tests: 0 blue (additional segment), 1 green (trace), 2 yellow
// (short-time region), 4 cyan (continuous region).
void Colours(clsGraph3& g) {
    const VbColor table[10] = {forms::RGB(0, 0, 255),     forms::RGB(0, 255, 0),   forms::RGB(255, 255, 0),
                               forms::RGB(255, 0, 255),   forms::RGB(0, 255, 255), forms::RGB(255, 200, 0),
                               forms::RGB(255, 175, 175), forms::RGB(128, 0, 255), forms::RGB(255, 255, 255),
                               forms::RGB(192, 192, 192)};
    for (int n = 0; n < 10; ++n) g.SetColorRGB(n, table[n]);
}

// A move: up to speed and back through zero the other way, the torque following the
// acceleration with noise, and some spikes above the scale.
struct Move {
    std::vector<double> speed, torque;
    explicit Move(int n) : speed(n), torque(n) {
        std::mt19937 rng(7);
        std::normal_distribution<double> noise(0, 8);
        for (int i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / n;
            speed[i] = 3800 * std::sin(2 * M_PI * t);
            torque[i] = 250 * std::cos(2 * M_PI * t) + 60 * std::sin(40 * M_PI * t) + noise(rng);
            if (i % 997 == 500) torque[i] = 520;  // above the 400 % top
        }
    }
};

bool Has(const QImage& image, const QColor& color, int x0, int y0, int x1, int y1) {
    for (int y = std::max(y0, 0); y <= std::min(y1, image.height() - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, image.width() - 1); ++x)
            if (image.pixelColor(x, y) == color) return true;
    return false;
}

std::filesystem::path ArtefactDir() {
    std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    std::filesystem::create_directories(dir);
    return dir;
}

class Graph3PictureTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        TwrFixture::SetUp();
    }
    // Speed and torque assigned, 300 r/min and 40 % per division.
    static void Bind(clsGraph3& g, TorquePictureWindow& w) {
        g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
        Colours(g);
        g.SetAChSel(0, 0);
        g.SetAChSel(1, 1);
        g.SetTimeDiv(300);
        w.yDivText[0] = "40";
        g.BtnGraph(0);
    }
};

TEST_F(Graph3PictureTest, LongRecordThroughPolylinesDrawsWhatEverySegmentDraws) {
    constexpr int n = 51200;
    const Move move(n);
    TorquePictureWindow drawn, reference;
    clsGraph3 g, r;
    for (auto [model, window, count] : {std::tuple{&g, &drawn, n}, std::tuple{&r, &reference, 1}}) {
        Bind(*model, *window);
        model->SetGraphXPos(1);  // the left edge at 300 r/min: the slow part lies left of it
        model->SetBuffSize(count);
        for (int i = 0; i < count; ++i) {
            model->SetACh(0, i, move.speed[i]);
            model->SetACh(1, i, move.torque[i]);
        }
        model->DrawGraph();
    }
    // The reference: the same grid and regions, then every segment drawn on its own.
    forms::PictureBox& box = reference.PicGraphBox;
    const double xs = 1000.0 / 3000, ys = -500.0 / 400;
    auto nearest = [](double v) { return std::nearbyint(v); };
    const double x0 = nearest(-1 * 300 * xs), y0 = 500;
    box.SetDrawWidth(1);
    int red = 0;
    for (int i = 0; i + 1 < n; ++i) {
        const double xa = nearest(std::fabs(move.speed[i]) * xs + x0),
                     xb = nearest(std::fabs(move.speed[i + 1]) * xs + x0);
        const double ya = nearest(std::fabs(move.torque[i]) * ys + y0),
                     yb = nearest(std::fabs(move.torque[i + 1]) * ys + y0);
        if (ya <= 500 && yb >= 0) {
            box.Line(xa, ya, xb, yb, forms::RGB(0, 255, 0));
        } else {
            box.Line(xa, 1, xb, 1, forms::RGB(255, 0, 0));
            ++red;
        }
    }
    EXPECT_GT(red, 10);
    const QImage& a = drawn.PicGraphBox.Image();
    const QImage& b = reference.PicGraphBox.Image();
    ASSERT_EQ(a.size(), b.size());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y) && ++differing <= 5) ADD_FAILURE() << "pixel " << x << ", " << y;
    EXPECT_EQ(differing, 0);
    EXPECT_TRUE(Has(a, kTorqueRed, 0, 1, 999, 1));
}

// A recording that starts at its peak on a motor with bend points and the additional short-time
// limit: the scale fitted to it, the cursors on their operating points, and the pictures of the
// three modes kept beside the test results.
TEST_F(Graph3PictureTest, PicturesOfARecordingInTheThreeModes) {
    TorquePictureWindow w;
    clsGraph3 g;
    Bind(g, w);
    g.SetMaxCurrent(300);
    g.SetMaxRev(3000);
    g.SetBendedRev(2000);
    g.SetMaxTorq(42.9);
    g.SetMaxRevMaxTorq(21.45);  // 150 % at 3000 r/min
    g.SetRatedTorq(14.3);
    g.SetCrook1Rev(1500);
    g.SetCrook2Rev(2500);
    g.SetCrook2Torq(11.44);  // 80 %
    g.SetMaxRevRatedTorq(7.15);
    g.SetBendedRev100(2400);
    g.SetMaxRevMaxTorq100(28.6);  // 200 % at 3000 r/min
    constexpr int n = 6000;
    Move move(n);
    move.torque[0] = 300;  // the recording starts at its peak
    for (int i = 1; i < 400; ++i) move.torque[i] = 300 - i * 0.1;
    g.SetBuffSize(n);
    for (int i = 0; i < n; ++i) {
        g.SetACh(0, i, move.speed[i]);
        g.SetACh(1, i, move.torque[i]);
    }
    g.SetTimeSum(g.GetGraphMax(0));
    g.SetGraphYDiv(0, 1);

    // The largest magnitude is a 520 % spike: 520 x 1.2 / 10 + 0.9 = 63.3, step 65.
    g.OptimazeGraph();
    EXPECT_EQ(w.yDivText[0], "65");
    EXPECT_EQ(g.GraphYDiv(0), 65);
    EXPECT_EQ(w.ticks[0][0], "650");
    const QImage& pic = w.PicGraphBox.Image();
    EXPECT_FALSE(Has(pic, kTorqueRed, 0, 0, 999, 499));  // nothing over the range now
    // The trace near the first sample: 300 % of 650 at y 269.
    EXPECT_EQ(pic.pixelColor(0, 269), kTorqueGreen);

    // The cursors on their operating points.
    g.InitCpos(w);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(pic.pixelColor(g.CursorPosH(c), g.CursorPosV(c)), kTorqueGreen) << c;
    }

    // Colour, at 40 % per division so that the spikes go over the range.
    w.yDivText[0] = "40";
    g.BtnGraph(0);
    g.DrawGraph();
    EXPECT_TRUE(Has(pic, kTorqueRed, 0, 1, 999, 1));
    EXPECT_TRUE(Has(pic, kTorqueYellow, 295, 124, 305, 126));  // short-time region at 300 %: y 125
    EXPECT_TRUE(Has(pic, kTorqueCyan, 195, 374, 205, 376));    // continuous region at 100 % to 1500 r/min
    EXPECT_NE(pic.pixelColor(50, 499), kTorqueGrid);           // no edge lines on the screen
    EXPECT_NE(pic.pixelColor(999, 25), kTorqueGrid);
    EXPECT_TRUE(Has(pic, kTorqueBlue, 800, 0, 999, 499));  // the additional segment from 2400 r/min
    EXPECT_TRUE(pic.save(QString::fromStdString((ArtefactDir() / "torque_graph_colour.png").string())));

    // Gray: white background, gray grid, everything else black but the over-range marks.
    g.SetButtonMode(1, true);
    g.DrawGraphFrameGrayModeChange(w.graphSurface, true);
    std::set<QRgb> colours;
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x) colours.insert(pic.pixel(x, y));
    EXPECT_EQ(colours, (std::set<QRgb>{kTorqueWhite.rgb(), kTorqueGray.rgb(), kTorqueBlack.rgb(), kTorqueRed.rgb()}));
    EXPECT_TRUE(Has(pic, kTorqueBlack, 295, 124, 305, 126));
    EXPECT_TRUE(pic.save(QString::fromStdString((ArtefactDir() / "torque_graph_gray.png").string())));
    g.SetButtonMode(1, false);
    g.DrawGraphFrameGrayModeChange(w.graphSurface, false);
    EXPECT_TRUE(Has(pic, kTorqueYellow, 295, 124, 305, 126));

    // Print layout: the edges, the regions and trace in the pen of linCh(1).
    TorquePictureWindow print;
    print.print = true;
    g.DrawGraphOnForm(print, clsGraph3::kPrintMode, true);
    const QImage& page = print.PicGraphBox.Image();
    EXPECT_EQ(page.pixelColor(50, 499), kTorqueGrid);
    EXPECT_EQ(page.pixelColor(999, 25), kTorqueGrid);
    EXPECT_TRUE(Has(page, kTorqueBlue, 295, 124, 305, 126));
    EXPECT_FALSE(Has(page, kTorqueGreen, 0, 0, 999, 499));
    EXPECT_TRUE(page.save(QString::fromStdString((ArtefactDir() / "torque_graph_print.png").string())));
}

}  // namespace
