// The graph drawn on real picture boxes: the examples of the drawing checked on the pixels of
// the pictures and on the labels, the reduction of long traces against drawing every segment,
// and a picture of a drawn record kept as a test artefact.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <tuple>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "picture_window.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::graph;

namespace {

// Each test draws through a clsGraph2 that was given a PictureWindow at Init, then reads the
// result back from that window as pixels, tick captions, the sampling text and the mark's
// position. The order is fixed: Init, then settings and samples, then a draw call, then the
// checks. Most single examples are rows of one table, while the tests after it cover flags, label
// colours, long records and a saved picture. Settings such as app::AmplifierType, SampledXDiv and
// GraphSelectionChanged live outside both objects, so they are reset around each test and before
// each table row.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kGrid(0, 128, 0), kGray(128, 128, 128);
const QColor kMagenta(255, 0, 255), kYellow(255, 255, 0), kCyan(0, 255, 255);

// Both groups of globals are reset together because the drawing depends on both. A row that sets
// app::AmplifierType to 25, for example, would otherwise change the mark position expected by the
// rows after it.
void ResetState() {
    app::ResetAppState();
    ResetGraphState();
}

// A record of `count` samples one millisecond apart, all zero, on a graph of 10 ms per division
// (10 pixels per millisecond on the 1000-pixel picture).
void Record(clsGraph2& g, int count) {
    // Sample i gets the time i ms, so it lands at x = 10 * i as long as the graph is not scrolled:
    // sample 30 at x 300. Callers write their channel values after this call and then draw.
    g.SetTimeDev(10);
    g.SetBuffSize(count);
    for (int i = 0; i < count; ++i) g.SetTimeSum(i, i);
    // Without this flag a draw shows the grid alone, as DrawingValidDataClearsTheSelectionChange
    // checks, so a test that fills its own record has to set it too.
    g.SetGraphDataOK(true);
}

// Both row limits are inclusive, and the defaults cover the full 500 rows. The colour must match
// exactly, so a blended or neighbouring shade does not count as a hit.
bool ColumnHas(const test::PictureWindow& w, int x, const QColor& color, int fromY = 0, int toY = 499) {
    for (int y = fromY; y <= toY; ++y)
        if (w.GraphPixel(x, y) == color) return true;
    return false;
}

// One row of the table. The setup has to make its own draw call, because the loop goes straight
// from setup to check; that lets a row choose another draw method or call Init again first.
struct DrawCase {
    const char* name;
    std::function<void(clsGraph2&, test::PictureWindow&)> setup;  // ends with the drawing
    std::function<void(const clsGraph2&, const test::PictureWindow&)> check;
};

class GraphPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs ahead of every test body, so the Qt application is there before the first picture
        // window is built.
        test::EnsureQtApplication();
        ResetState();
    }
    // Resetting here as well as in SetUp keeps the last test's globals from reaching tests of
    // other fixtures in the same process.
    void TearDown() override { ResetState(); }
};

// All rows run inside one test, so SetUp happens once for the whole table and the loop at the end
// does the reset for each row.
TEST_F(GraphPictureTest, DrawingExamples) {
    const DrawCase cases[] = {
        {"10 pixels per millisecond",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 100);
             g.SetAChSel(0, 1);
             // A single sample of 100 between zeros makes a peak. With 100 units and 50 pixels per
             // division and the zero line at y 250, its tip is at 250 - 100 * 0.5 = 200, and the
             // trace is back on the zero line at x 290 and x 310.
             g.SetACh(0, 30, 100);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(300, 200), kWhite);  // sample 30 at 300 ms / 10
             EXPECT_EQ(w.GraphPixel(250, 250), kWhite);
             // This point is off the grid, whose lines are 100 pixels apart across and 50 down, so
             // black here means plain background above the trace.
             EXPECT_EQ(w.GraphPixel(250, 180), kBlack);
         }},
        {"scrolled by three divisions",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 100);
             g.SetAChSel(0, 1);
             g.SetACh(0, 30, 100);
             // Three divisions of 10 ms move the left edge to 30 ms, so x = (t - 30) * 10. The
             // peak of sample 30 goes to x 0 and the last sample, at 99 ms, to x 690.
             g.SetGrapgXPos(3);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(0, 200), kWhite);  // the sample at 30 ms is at x 0
             EXPECT_EQ(w.GraphPixel(310, 180), kBlack);
             EXPECT_EQ(w.GraphPixel(650, 250), kWhite);  // the record ends at 99 ms: x 690
             // Past x 690 the zero line must show the grid again; white here would mean that the
             // trace was carried on beyond its last sample.
             EXPECT_NE(w.GraphPixel(750, 250), kWhite);
         }},
        {"values and tick captions",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 50);
             g.SetAChSel(0, 1);
             for (int i = 0; i < 50; ++i) g.SetACh(0, i, 100);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             // Row 200 is also a grid line, so white here shows as well that the trace is painted
             // over the grid.
             EXPECT_EQ(w.GraphPixel(120, 200), kWhite);  // 100 drawn at y 200
             EXPECT_EQ(w.GraphPixel(120, 250), kGrid);   // the zero line is the grid's
             // Captions count from the top: entry k of a channel at 100 per division reads (5 - k)
             // * 100, so entry 0 is 500, entry 4 is 100 and entry 10 is -500.
             EXPECT_EQ(w.ticks[0][4], "100");
             EXPECT_EQ(w.ticks[0][5], "0");
             EXPECT_EQ(w.ticks[0][0], "500");
             EXPECT_EQ(w.ticks[0][10], "-500");
             EXPECT_EQ(w.ticks[2][6], "-100");
             EXPECT_EQ(w.sampling, "1.00");
         }},
        {"offset 20",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 50);
             g.SetAChSel(0, 1);
             // The offset shifts the trace and its captions in opposite senses. The value 100 is
             // drawn as 120, at 250 - 120 * 0.5 = 190, while each caption of this channel drops by
             // 20: 0 becomes -20 and 100 becomes 80. Channel 1 has no offset and keeps its 0.
             g.SetAOffset(0, 20);
             for (int i = 0; i < 50; ++i) g.SetACh(0, i, 100);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(120, 190), kWhite);
             EXPECT_EQ(w.ticks[0][5], "-20");
             EXPECT_EQ(w.ticks[0][4], "80");
             EXPECT_EQ(w.ticks[1][5], "0");
         }},
        {"over-range sample 7",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 20);
             g.SetAChSel(0, 1);
             // At half a pixel per unit this sample lies at about y -16,133, far above the
             // picture. Both segments that touch it are expected in red instead of the channel's
             // white.
             g.SetACh(0, 7, 32767.0);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             // 6-7 and 7-8 rise from x 60 and fall to x 80, 16,000 pixels high: within the
             // picture they are the columns of samples 6 and 8.
             for (int x : {60, 80})
                 EXPECT_TRUE(ColumnHas(w, x - 1, kRed, 0, 249) || ColumnHas(w, x, kRed, 0, 249)) << x;
             // Across the 250 rows above the zero line such a segment moves sideways by only about
             // 0.15 pixel, so 58 and 82 must stay free of red. Column 70 is free too, because the
             // peak itself is off the picture.
             for (int x : {50, 55, 58, 70, 82, 85, 90}) EXPECT_FALSE(ColumnHas(w, x, kRed)) << x;
             EXPECT_EQ(w.GraphPixel(55, 250), kWhite);  // 5-6 and 8-9 in the channel colour
             EXPECT_EQ(w.GraphPixel(85, 250), kWhite);
         }},
        {"value per division 0",
         [](clsGraph2& g, test::PictureWindow& w) {
             // The text has to be in the window before the draw, which takes the value per
             // division from it.
             w.yDivText[0] = "0";
             Record(g, 20);
             g.SetAChSel(0, 1);
             for (int i = 0; i < 20; ++i) g.SetACh(0, i, 1000);
             g.DrawGraph();
         },
         [](const clsGraph2& g, const test::PictureWindow& w) {
             // With 0 per division the scale falls back to 10000 units over the 500 rows, so 1000
             // units are 50 pixels and the trace is at 250 - 50 = 200.
             EXPECT_EQ(w.GraphPixel(100, 200), kWhite);  // 500 / 10000 pixels per unit
             // The fallback serves the trace alone: the stored value stays 0, and the captions are
             // multiples of it, so entry 3 reads 0 as well.
             EXPECT_EQ(g.GraphYDiv(0), 0);
             EXPECT_EQ(w.ticks[0][3], "0");
         }},
        {"digital plateau",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 40);
             g.SetDChSel(0, 1);
             for (int i = 10; i < 20; ++i) g.SetDCh(0, i, 1);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             // Lane 0: base half a division down (y 25), high level 0.4 divisions above (y 5).
             EXPECT_EQ(w.GraphPixel(50, 25), kRed);
             EXPECT_EQ(w.GraphPixel(50, 5), kBlack);
             EXPECT_EQ(w.GraphPixel(150, 5), kRed);
             EXPECT_EQ(w.GraphPixel(150, 25), kBlack);
             // The edge is vertical at the first sample of the new level. A sloped line from
             // sample 9 to sample 10 would cross row 15 near x 95 instead of x 100.
             EXPECT_EQ(w.GraphPixel(100, 15), kRed);  // rising edge at x(10)
             EXPECT_EQ(w.GraphPixel(200, 15), kRed);  // falling edge at x(20)
             // Between the two levels the plateau is empty: it is an outline and not a filled
             // block.
             EXPECT_EQ(w.GraphPixel(150, 15), kBlack);
             EXPECT_EQ(w.GraphPixel(250, 25), kRed);
         }},
        {"four lanes and their markers",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 20);
             // No digital sample is written, so all four lanes stay at level 0 and each is a
             // straight line on its own base, (ch + 1) * 25.
             for (int ch = 0; ch < 4; ++ch) g.SetDChSel(ch, 1);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             const QColor colours[] = {kRed, kMagenta, kYellow, kCyan};
             const int bases[] = {25, 50, 75, 100};  // 0.5, 1, 1.5 and 2 divisions
             for (int ch = 0; ch < 4; ++ch) {
                 EXPECT_EQ(w.GraphPixel(120, bases[ch]), colours[ch]) << ch;
                 // Three rows above the base the colour must be gone, which catches a line drawn
                 // too thick or at the wrong height.
                 EXPECT_NE(w.GraphPixel(120, bases[ch] - 3), colours[ch]) << ch;
                 // The marker: a triangle 6 wide whose back is at x 54 of the 60-pixel strip.
                 int m = bases[ch] + 10;
                 // In the strip the marker's centre is 10 rows lower than the lane's base in the
                 // graph picture, so lane 0 at y 25 has its marker at y 35.
                 EXPECT_EQ(w.ScalePixel(54, m), colours[ch]) << ch;
                 EXPECT_EQ(w.ScalePixel(54, m - 3), colours[ch]) << ch;
                 EXPECT_EQ(w.ScalePixel(54, m + 3), colours[ch]) << ch;
                 EXPECT_EQ(w.ScalePixel(59, m), colours[ch]) << ch;  // the tip's side of the strip
                 EXPECT_EQ(w.ScalePixel(57, m), kWhite) << ch;       // hollow
                 EXPECT_EQ(w.ScalePixel(50, m), kWhite) << ch;
             }
         }},
        {"type 25, three channels: factor 13",
         [](clsGraph2& g, test::PictureWindow&) {
             app::AmplifierType = 25;
             g.SetTimeDev(10);
             g.SetBuffSize(2048);
             for (int i = 0; i < 2048; ++i) g.SetTimeSum(i, i * 0.01);
             // All three analog channels are selected, which gives the divisor 13. The next row
             // leaves out channel 1 and has the same settings otherwise, so the divisor 8 there
             // comes from the selection alone.
             for (int ch = 0; ch < 3; ++ch) g.SetAChSel(ch, 1);
             g.SetGraphTrigPos(50);
             g.SetGraphDataOK(true);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             // 10 px/ms x 20.47 ms x 5 / 10 / 13 = 7.87 -> 8; left = 8 + 5 - 10 / 2.
             EXPECT_EQ(w.markLeft, 8);
             EXPECT_EQ(w.markVisible, 1);
         }},
        {"type 25, one channel off: factor 8",
         [](clsGraph2& g, test::PictureWindow&) {
             app::AmplifierType = 25;
             g.SetTimeDev(10);
             g.SetBuffSize(2048);
             for (int i = 0; i < 2048; ++i) g.SetTimeSum(i, i * 0.01);
             g.SetAChSel(0, 1);
             g.SetAChSel(2, 1);
             g.SetGraphTrigPos(50);
             g.SetGraphDataOK(true);
             // The same product with the divisor 8 gives 10 * 20.47 * 5 / 10 / 8 = 12.79, which
             // rounds to 13; the mark moves although record and trigger position are the same.
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) { EXPECT_EQ(w.markLeft, 13); }},  // 12.79 -> 13
        {"other types: sampled time base over the base entry",
         [](clsGraph2& g, test::PictureWindow& w) {
             app::AmplifierType = 20;
             // The number at the start of this text, 8, is divided by the first list entry, 2, and
             // the result 4 is the divisor in the expected mark position. The unit after the
             // number must not disturb the reading.
             w.xDivUsbText = "8 ms";
             w.xDivUsbFirstItem = "2";
             Record(g, 100);
             // No channel is selected here, so the row also shows that the mark does not depend on
             // a trace being drawn.
             g.SetGraphTrigPos(50);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(SampledXDiv, 8);
             EXPECT_EQ(w.markLeft, 124);  // 990 x 5 / 10 / 4 = 123.75 -> 124; + 5 - 5
             EXPECT_EQ(w.markVisible, 1);
         }},
        {"no trigger position hides the mark",
         [](clsGraph2& g, test::PictureWindow&) {
             Record(g, 10);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) { EXPECT_EQ(w.markVisible, 0); }},
        {"one sample",
         [](clsGraph2& g, test::PictureWindow&) {
             // One sample has no second point to make a segment with. The grid, the trigger mark
             // and the lane marker are still drawn, and then the drawing ends before the traces,
             // the sampling text and the captions.
             Record(g, 1);
             g.SetAChSel(0, 1);
             g.SetDChSel(0, 1);
             g.SetGraphTrigPos(50);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(100, 10), kGrid);
             EXPECT_EQ(w.markVisible, 1);
             EXPECT_EQ(w.ScalePixel(54, 35), kRed);  // lane marker
             // The lone sample would sit at x 0, so the columns next to the left edge are where a
             // stray dot or line would show.
             for (int x = 0; x < 20; ++x) EXPECT_FALSE(ColumnHas(w, x, kWhite) || ColumnHas(w, x, kRed)) << x;
             EXPECT_EQ(w.sampling, "");  // stopped before the sampling label
             EXPECT_EQ(w.ticks[0][5], "");
         }},
        {"first time-base item 0",
         [](clsGraph2& g, test::PictureWindow& w) {
             // This entry is a divisor for the time base. With 0 the drawing ends right after the
             // grid, earlier than with one sample: there is no lane marker, and the mark is not
             // even hidden.
             w.xDivUsbFirstItem = "0";
             Record(g, 20);
             g.SetAChSel(0, 1);
             g.SetDChSel(0, 1);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(100, 10), kGrid);
             EXPECT_EQ(w.GraphPixel(55, 25), kBlack);
             EXPECT_EQ(w.GraphPixel(55, 250), kGrid);
             EXPECT_EQ(w.ScalePixel(54, 35), kWhite);
             EXPECT_EQ(w.markVisible, -1);
             EXPECT_EQ(w.sampling, "");
         }},
        {"first time-base item not a number",
         [](clsGraph2& g, test::PictureWindow& w) {
             // Text that is not a number has to end the drawing in the same way as 0, with the
             // grid shown and the sampling text left empty.
             w.xDivUsbFirstItem = "auto";
             Record(g, 20);
             g.SetAChSel(0, 1);
             g.DrawGraph();
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(55, 250), kGrid);
             EXPECT_EQ(w.sampling, "");
         }},
        {"gray display",
         [](clsGraph2& g, test::PictureWindow& w) {
             Record(g, 20);
             // At half a pixel per unit below the zero line's y 250: 250 - 10 * 0.5 = 245, 250 -
             // 40 * 0.5 = 230 and 250 - 80 * 0.5 = 210. The traces are far enough apart to measure
             // the line widths one by one.
             const double values[] = {10, 40, 80};  // y 245, 230, 210
             for (int ch = 0; ch < 3; ++ch) {
                 g.SetAChSel(ch, 1);
                 for (int i = 0; i < 20; ++i) g.SetACh(ch, i, values[ch]);
             }
             g.SetDChSel(3, 1);
             g.SetButtonMode(1, true);
             // This call does the drawing for the row, so no DrawGraph follows.
             g.DrawGraphFrameGrayModeChange(w.PicGraph(), true);
         },
         [](const clsGraph2&, const test::PictureWindow& w) {
             EXPECT_EQ(w.GraphPixel(50, 20), kWhite);   // background
             EXPECT_EQ(w.GraphPixel(100, 20), kGray);   // grid
             // In gray display all traces are black, so the line width tells the channels apart;
             // the rows on both sides must be white for a width of 1.
             EXPECT_EQ(w.GraphPixel(50, 245), kBlack);  // channel 1, 1 pixel
             EXPECT_EQ(w.GraphPixel(50, 244), kWhite);
             EXPECT_EQ(w.GraphPixel(50, 246), kWhite);
             int wide = 0;  // channel 3, 3 pixels
             // The black rows are counted, so the check does not depend on how a wide line is laid
             // around row 210. The window of 205 to 215 keeps clear of the other traces.
             for (int y = 205; y <= 215; ++y) wide += w.GraphPixel(50, y) == kBlack;
             EXPECT_EQ(wide, 3);
             EXPECT_EQ(w.GraphPixel(50, 210), kBlack);
             EXPECT_EQ(w.GraphPixel(50, 100), kBlack);  // lane 3, black too
         }},
        {"machine-simulation graph",
         [](clsGraph2& g, test::PictureWindow& w) {
             // This second Init replaces the one made by the loop and puts the graph into window
             // mode 1; it must come before the settings that follow.
             g.Init(&w, nullptr, nullptr, "MSIM_GRAPH_FILE", 1);
             // The value 7 would show up in GraphYDiv and in the captions if the texts were read.
             // Both are expected to give 1, the value the graph holds itself.
             w.yDivText = {"7", "7", "7"};  // not read back in this window mode
             Record(g, 20);
             g.SetAChSel(0, 1);
             // A trigger position is set on purpose: the untouched mark then comes from the window
             // mode and not from a missing position.
             g.SetGraphTrigPos(50);
             g.DrawGraph();
         },
         [](const clsGraph2& g, const test::PictureWindow& w) {
             EXPECT_EQ(w.markVisible, -1);  // the trigger mark is left alone
             EXPECT_EQ(g.GraphYDiv(0), 1);
             EXPECT_EQ(w.ticks[0][4], "1");
             EXPECT_EQ(w.ticks[2][4], "");  // no third channel scale
             EXPECT_EQ(w.sampling, "1.00");
         }},
    };
    for (const DrawCase& c : cases) {
        // Adds the row's name to each failure message, since all rows share the same few check
        // lines.
        SCOPED_TRACE(c.name);
        ResetState();
        // The window is declared before the graph, so it is destroyed after it and the pointer
        // passed to Init stays valid for the graph's whole life. New objects for each row keep
        // captions and marks of an earlier row out of the checks.
        test::PictureWindow w;
        clsGraph2 g;
        g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
        c.setup(g, w);
        c.check(g, w);
    }
}

TEST_F(GraphPictureTest, DrawingValidDataClearsTheSelectionChange) {
    test::PictureWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
    // Set by hand to stand for a pending selection change. A draw without data must leave it
    // pending; the first draw with a valid record clears it.
    GraphSelectionChanged = true;
    g.DrawGraph();  // no data: the grid only
    EXPECT_TRUE(GraphSelectionChanged);
    EXPECT_EQ(w.GraphPixel(100, 10), kGrid);
    Record(g, 5);
    g.DrawGraph();
    EXPECT_FALSE(GraphSelectionChanged);
}

TEST_F(GraphPictureTest, GrayDisplayRecoloursTheChannelLabels) {
    test::PictureWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
    // The value -1 switches gray display on and 0 switches it off again; the second call has to
    // bring back the colour of each channel.
    g.DrawGraphGrayModeChange(w, -1);
    // The entries are keyed by label and index, so 17 also means that no label was missed: 3 * 3 +
    // 2 * 4.
    EXPECT_EQ(w.labelColors.size(), 17u);  // 3 x 3 analog labels, 2 x 4 digital ones
    for (const auto& [label, color] : w.labelColors) EXPECT_EQ(color, forms::vbWhite);
    g.DrawGraphGrayModeChange(w, 0);
    EXPECT_EQ((w.labelColors[{ChannelLabel::lblCH, 1}]), g.AChColorRGB(1));
    EXPECT_EQ((w.labelColors[{ChannelLabel::LblCh, 2}]), g.AChColorRGB(2));
    EXPECT_EQ((w.labelColors[{ChannelLabel::lblCHJK, 0}]), g.AChColorRGB(0));
    EXPECT_EQ((w.labelColors[{ChannelLabel::LblDigital, 3}]), g.DChColorRGB(3));
    EXPECT_EQ((w.labelColors[{ChannelLabel::LblDigJK, 1}]), g.DChColorRGB(1));
}

// Per pixel column, the lowest and highest row (within fromY..toY) of any of the colours.
struct ColumnRange {
    // A value of -1 means that no row of the column matched. Rows count downwards, so low is the
    // topmost match and high the bottommost.
    int low = -1, high = -1;
};
// Rows are scanned from the top, so the first match sets low and the last one stays in high. Gaps
// between the two are not recorded. Both limits are inclusive and must lie within the image.
std::vector<ColumnRange> Ranges(const QImage& img, std::initializer_list<QColor> colors, int fromY = 0, int toY = 499) {
    std::vector<ColumnRange> out(img.width());
    for (int x = 0; x < img.width(); ++x)
        for (int y = fromY; y <= toY; ++y)
            if (std::find(colors.begin(), colors.end(), img.pixelColor(x, y)) != colors.end()) {
                if (out[x].low < 0) out[x].low = y;
                out[x].high = y;
            }
    return out;
}

// A USB-sized record drawn reduced and drawn segment by segment on two pictures of the same size.
TEST_F(GraphPictureTest, ReducedDrawingShowsWhatEverySegmentShows) {
    constexpr int n = 51200;
    std::vector<double> values(n);
    std::vector<std::int16_t> levels(n);
    // A fixed seed gives the same record on each run, so a failing column can be found again.
    std::mt19937 rng(11);
    std::normal_distribution<double> noise(0, 30);
    std::uniform_int_distribution<int> hold(2, 12);
    std::int16_t level = 0;
    int left = hold(rng);
    for (int i = 0; i < n; ++i) {
        values[i] = 2500 * std::sin(i * 0.0004) + noise(rng);
        if (i % 4999 == 0) values[i] = 32767.0;
        // Sample 0 is a multiple of both step sizes, and this later assignment wins there: the
        // record starts with -32768.
        if (i % 7919 == 0) values[i] = -32768.0;
        if (--left == 0) {
            level = level == 1 ? 0 : 1;
            // One pixel column holds 60 samples. Levels held for 2 to 12 samples put many edges
            // into a column, while levels held for 80 to 480 samples leave at most one, so both
            // densities are compared.
            left = hold(rng) * (i > 30000 ? 40 : 1);  // slower toggling in the later part
        }
        levels[i] = level;
    }
    // Both windows get the same samples and settings; the two reduction switches are the single
    // difference, so a differing pixel comes from the reduction.
    auto draw = [&](test::PictureWindow& w, clsGraph2& g, bool reduce) {
        // At 1000 per division the sine of 2500 swings 125 pixels to each side, which stays on the
        // picture, while the over-range samples go far beyond it.
        w.yDivText = {"1000", "1000", "1000"};
        g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
        g.SetReduceTraces(reduce);
        g.SetParallelReduction(reduce);  // the reduced traces on worker threads
        g.SetTimeDev(6);                 // 60 ms across, the whole 51.2 ms record visible
        g.SetBuffSize(n);
        for (int i = 0; i < n; ++i) {
            g.SetTimeSum(i, i * 0.001);
            g.SetACh(0, i, values[i]);
            g.SetDCh(1, i, levels[i]);
        }
        g.SetAChSel(0, 1);
        g.SetDChSel(1, 1);
        g.SetGraphDataOK(true);
        g.DrawGraph();
    };
    test::PictureWindow reducedWindow, fullWindow;
    clsGraph2 reduced, full;
    draw(reducedWindow, reduced, true);
    draw(fullWindow, full, false);
    const QImage& a = reducedWindow.PicGraphBox.Image();
    const QImage& b = fullWindow.PicGraphBox.Image();

    // The analog trace is white with its over-range segments red; the lane is magenta.
    auto ra = Ranges(a, {kWhite, kRed}, 60), rb = Ranges(b, {kWhite, kRed}, 60);
    // Lane 1 lies between rows 30 and 50 and is measured down to row 60, and the trace from row 60
    // on. An over-range line crossing the lane therefore cannot change the trace's range.
    auto la = Ranges(a, {kMagenta}, 0, 60), lb = Ranges(b, {kMagenta}, 0, 60);
    for (int x = 0; x < a.width(); ++x) {
        for (auto [ca, cb, what] : {std::tuple{&ra[x], &rb[x], "trace"}, std::tuple{&la[x], &lb[x], "lane"}}) {
            // A column must be empty in both pictures or in neither. This is an ASSERT because the
            // comparison of the ends below makes sense only when both exist.
            ASSERT_EQ(ca->low < 0, cb->low < 0) << what << " column " << x;
            // The record ends near x 853, since 51.2 ms of 60 ms are filled, so the columns to the
            // right are empty in both pictures.
            if (ca->low < 0) continue;
            // The ends may differ by one pixel, which leaves room for rounding; losing a minimum
            // or maximum of a column would show as more.
            EXPECT_NEAR(ca->low, cb->low, 1) << what << " column " << x;
            EXPECT_NEAR(ca->high, cb->high, 1) << what << " column " << x;
        }
        // Red is compared without tolerance: if the reduction dropped a column's over-range
        // sample, the ranges might still agree but its red would be gone.
        EXPECT_EQ(ColumnHas(reducedWindow, x, kRed, 60), ColumnHas(fullWindow, x, kRed, 60)) << "red in column " << x;
    }

    // Every digital edge has its vertical line: lane 1 runs from y 30 (high) to y 50 (base).
    int edges = 0;
    for (int i = 1; i < n - 1; ++i) {
        if (levels[i] == levels[i - 1]) continue;
        // Converts the sample number to its pixel column at 60 ms over 1000 pixels: sample 6000 is
        // at 6 ms, so x = 6 * 1000 / 60 = 100.
        int x = static_cast<int>(std::nearbyint(i * 0.001 * 1000 / 60.0));
        ++edges;
        for (int y = 30; y <= 50; ++y) {
            QColor c = reducedWindow.GraphPixel(x, y);
            // Red and white count too, because the analog trace can lie over the edge. Background
            // or grid colour would mean a gap in the vertical line.
            ASSERT_TRUE(c == kMagenta || c == kRed || c == kWhite) << "edge column " << x << " row " << y;
        }
    }
    // Makes sure that the loop really tested edges: with a mean hold of 7 samples the first 30000
    // samples alone give about 4000.
    EXPECT_GT(edges, 1000);
}

// A drawn record with everything the drawing shows, saved as a picture beside the test results.
TEST_F(GraphPictureTest, PictureOfADrawnRecord) {
    test::PictureWindow w;
    clsGraph2 g;
    g.Init(&w, nullptr, nullptr, "GRAPH2_FILE", 0);
    w.yDivText = {"50", "100", "20"};
    constexpr int n = 5000;
    g.SetTimeDev(10);
    g.SetBuffSize(n);
    for (int i = 0; i < n; ++i) {
        // Steps of 0.02 ms spread the 5000 samples over 100 ms, which fills the ten divisions
        // exactly.
        double t = i * 0.02;
        g.SetTimeSum(i, t);
        // Sample 2600 is at 52 ms and so at x 520, the column searched for red after the drawing.
        g.SetACh(0, i, i == 2600 ? 32767.0 : 180 * std::sin(t / 8));
        g.SetACh(1, i, 120 * std::cos(t / 13));
        g.SetACh(2, i, 40 * std::sin(t / 3));
        // Lane ch changes level every 250 * (ch + 1) samples: every 5 ms or 50 pixels in lane 0,
        // every 20 ms or 200 pixels in lane 3.
        for (int ch = 0; ch < 4; ++ch) g.SetDCh(ch, i, static_cast<std::int16_t>((i / (250 * (ch + 1))) % 2));
    }
    g.SetGraphZeroPos(0, 4);
    g.SetGraphZeroPos(1, 6);
    g.SetGraphZeroPos(2, 8);
    for (int ch = 0; ch < 3; ++ch) g.SetAChSel(ch, 1);
    for (int ch = 0; ch < 4; ++ch) g.SetDChSel(ch, 1);
    g.SetGraphTrigPos(30);
    g.SetGraphDataOK(true);
    g.DrawGraph();
    // The mark's position is used further down to paint the triangle, so the test stops here if
    // the drawing did not show the mark.
    ASSERT_EQ(w.markVisible, 1);
    EXPECT_TRUE(ColumnHas(w, 520, kRed, 110, 190));  // below the lanes

    // The picture with the strip beside it and the trigger mark where the window puts its label.
    QImage shot(1060, 500, QImage::Format_RGB32);
    QPainter painter(&shot);
    painter.drawImage(0, 0, w.PicGraphBox.Image());
    // The strip goes directly to the right of the 1000-pixel graph, which is why the image is 1060
    // wide.
    painter.drawImage(1000, 0, w.PicScaleBox.Image());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 0));
    const QPointF mark[] = {{w.markLeft, 490}, {w.markLeft + w.markWidth, 490}, {w.markLeft + w.markWidth / 2, 480}};
    painter.drawPolygon(mark, 3);
    // Painting has to be finished before the image is saved.
    painter.end();
    std::filesystem::path dir = test::BuildDir() / "test-artefacts";
    // Succeeds as well when the directory is already there from an earlier run.
    std::filesystem::create_directories(dir);
    EXPECT_TRUE(shot.save(QString::fromStdString((dir / "graph_record.png").string())));
}

}  // namespace
