// The gain map drawing through a recording surface (cells, colours, marks, circle, grid lines)
// and the search limits through the simulated amplifier and the real math library.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/startup.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_number.h"
#include "project/gain_search_file.h"
#include "support/comm_fixture.h"
#include "tuning/gain_map.h"

namespace twr::tuning {
namespace {

using forms::RGB;
using project::GainSearchData;

struct Box {
    std::int32_t x1, y1, x2, y2;
    forms::VbColor color;
};
struct Circle {
    double x, y, r;
    forms::VbColor fill;
};
struct Drawn {
    char kind;  // 'b' box, 'c' circle, 'l' line
    std::size_t index;
};

// Keeps each Line, FillBox and FillCircle call in a list per shape, plus one entry in order that
// holds the kind and the index in that list, so a test can check both the shapes and the sequence
// they were drawn in. The pen setters other than the fore colour do nothing.
class RecordingMap : public graph::DrawSurface {
public:
    RecordingMap(double w, double h) : w_(w), h_(h) {}
    void Cls() override {}
    void Line(double x1, double y1, double x2, double y2) override {
        // The colour is taken at the moment of the call, since Line gets none as an argument. The
        // casts drop fractions, so a line at 12.7 is stored at 12.
        lines.push_back({static_cast<std::int32_t>(x1), static_cast<std::int32_t>(y1), static_cast<std::int32_t>(x2),
                         static_cast<std::int32_t>(y2), fore_});
        order.push_back({'l', lines.size() - 1});
    }
    void FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, forms::VbColor color) override {
        boxes.push_back({x1, y1, x2, y2, color});
        order.push_back({'b', boxes.size() - 1});
    }
    void FillCircle(double x, double y, double r, forms::VbColor fill) override {
        circles.push_back({x, y, r, fill});
        order.push_back({'c', circles.size() - 1});
    }
    forms::VbColor ForeColor() const override { return fore_; }
    void SetForeColor(forms::VbColor c) override { fore_ = c; }
    int DrawWidth() const override { return 1; }
    void SetDrawWidth(int) override {}
    int DrawStyle() const override { return 0; }
    void SetDrawStyle(int) override {}
    forms::VbColor BackColor() const override { return 0xFFFFFF; }
    void SetBackColor(forms::VbColor) override {}
    double ScaleWidth() const override { return w_; }
    double ScaleHeight() const override { return h_; }
    double Width() const override { return w_; }
    double Height() const override { return h_; }
    // The cell boxes (every box that is not a 10-pixel mark).
    std::vector<Box> Cells() const {
        std::vector<Box> cells;
        // Marks are told from cells by width alone, so a test surface must not give cells with x2
        // - x1 of 10. With 400 pixels and 5 cells the difference is 79.
        for (const Box& b : boxes)
            if (b.x2 - b.x1 != 10) cells.push_back(b);
        return cells;
    }

    std::vector<Box> boxes, lines;
    std::vector<Circle> circles;
    std::vector<Drawn> order;

private:
    double w_, h_;
    forms::VbColor fore_ = 0;
};

// The arrays are reached through at(), so an index out of range throws instead of writing past the
// end. A command has an entry in enabled after its first SetCommandEnabled call, which lets an
// empty map stand for "no button was touched".
struct MapView : GainMapView {
    RecordingMap surface{400, 400};
    std::array<std::string, 4> gains, results;
    std::array<std::string, 2> legend;
    std::map<int, bool> enabled;
    bool cursorOn = false;
    int hidden = 0;
    int quantity = 2;
    std::int16_t marks = 0;
    graph::DrawSurface* MapSurface() override { return &surface; }
    void SetGainText(int i, const std::string& t) override { gains.at(static_cast<std::size_t>(i)) = t; }
    void SetResultText(int i, const std::string& t) override { results.at(static_cast<std::size_t>(i)) = t; }
    void SetLegendEnd(int i, const std::string& t) override { legend.at(static_cast<std::size_t>(i)) = t; }
    void SetCommandEnabled(int n, bool on) override { enabled[n] = on; }
    bool CursorLinesVisible() const override { return cursorOn; }
    void HideCursor() override {
        ++hidden;
        cursorOn = false;
    }
    int ShownQuantity() const override { return quantity; }
    std::int16_t BreakMarks() const override { return marks; }
};

class GainMapTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        // The search data is one global object, so whatever the previous test left in it has to go
        // before the grid is filled.
        project::ResetGainSearchData();
        SetGrid(5);
    }
    void TearDown() override {
        kinemath::test::Reset();
        CommFixture::TearDown();
    }
    // An n x n result with every evaluation value 500 and settling time and overshoot 10.
    static void SetGrid(int n) {
        auto& d = GainSearchData;
        d.GridPoints = static_cast<std::int16_t>(n);
        d.ResultValid = true;
        // Elements 0 and 1 of a map hold its size and the cells follow from element 2, row by row.
        // The break map keeps its zeros, so a fresh grid has no marks.
        for (auto* map : {&d.SettleMap, &d.OvershootMap, &d.EvalMap, &d.InpBreakMap}) {
            map->fill(0);
            (*map)[0] = n;
            (*map)[1] = n;
        }
        for (int k = 2; k < n * n + 2; ++k) {
            d.EvalMap[static_cast<std::size_t>(k)] = 500;
            d.SettleMap[static_cast<std::size_t>(k)] = 10;
            d.OvershootMap[static_cast<std::size_t>(k)] = 10;
        }
    }
    static double& At(project::GainArray& map, int r, int c) {
        // Row and column count from 1: with 5 grid points (1, 1) is element 2, (2, 1) is element 7
        // and (5, 5) is element 26. The row length comes from GridPoints, not from the map's own
        // header, so a test that changes GridPoints moves the cells this finds.
        return map[static_cast<std::size_t>((r - 1) * GainSearchData.GridPoints + c + 1)];
    }
    MapView view;
};

TEST_F(GainMapTest, ColourScaleFollowsItsTable) {
    const std::vector<std::pair<int, forms::VbColor>> cases = {{0, RGB(0, 0, 127)},     {40, RGB(0, 128, 255)},
                                                               {80, RGB(0, 255, 255)},  {128, RGB(0, 255, 0)},
                                                               {176, RGB(255, 255, 0)}, {255, RGB(127, 0, 0)}};
    for (const auto& [f, color] : cases) EXPECT_EQ(GainScaleColor(f), color) << f;
}

TEST_F(GainMapTest, GradedCellsTakeTheirIndexRowOneAtTheBottom) {
    auto& d = GainSearchData;
    // Values 0, 50, 51, 100, 120 along row 1, -5 at (2, 1), in the range 0 to 100.
    const double values[] = {0, 50, 51, 100, 120};
    for (int c = 1; c <= 5; ++c) At(d.EvalMap, 1, c) = values[c - 1];
    At(d.EvalMap, 2, 1) = -5;
    // The limits are passed as texts, the upper one first.
    DrawColorMap(view, d.EvalMap, d.InpBreakMap, "100", "0", 0);
    const auto cells = view.surface.Cells();
    ASSERT_EQ(cells.size(), 25u);
    // The indexes fit a step of (100 - 0 + 1) / 255, about 0.396, with the quotient rounded up: 50
    // gives 126.2 and so 127, 51 gives 128.8 and so 129, 100 gives 252.5 and so 253. 120 would
    // give 303 and is held at 255.
    const int expected[] = {0, 127, 129, 253, 255};
    for (int c = 1; c <= 5; ++c) {
        // Cells are recorded row by row from row 1, so cell (r, c) is box (r - 1) * 5 + c - 1.
        const Box& b = cells[static_cast<std::size_t>(c - 1)];
        EXPECT_EQ(b.color, GainScaleColor(expected[c - 1])) << c;
        EXPECT_EQ(b.x1, (c - 1) * 80);
        EXPECT_EQ(b.x2, (c - 1) * 80 + 79);
        // y grows downwards, so row 1 takes the last 80 of the 400 pixels.
        EXPECT_EQ(b.y1, 320);
        EXPECT_EQ(b.y2, 399);
    }
    // Box 5 is cell (2, 1): its -5 lies below the range and is held at index 0, and its row sits
    // 80 pixels above row 1.
    EXPECT_EQ(cells[5].color, GainScaleColor(0));
    EXPECT_EQ(cells[5].y1, 240);
}

TEST_F(GainMapTest, StepZeroLeavesEveryCellDarkBlue) {
    auto& d = GainSearchData;
    At(d.EvalMap, 3, 3) = 1e6;
    // An upper limit one below the lower one makes the step 99 - 100 + 1 = 0, which must not be
    // divided by. Even the 1e6 in the middle then gets index 0.
    DrawColorMap(view, d.EvalMap, d.InpBreakMap, "99", "100", 0);
    for (const Box& b : view.surface.Cells()) EXPECT_EQ(b.color, RGB(0, 0, 127));
}

TEST_F(GainMapTest, CellSizesRoundHalfToEven) {
    RecordingMap s(250, 150);  // 12.5 and 7.5 per cell of 20
    const GainCellSize size = GainMapCellSize(s, 20);
    // Both sizes end in a half, one going down and one going up. Rounding halves upwards would
    // give 13 here.
    EXPECT_EQ(size.w, 12);
    EXPECT_EQ(size.h, 8);
}

TEST_F(GainMapTest, BestCellTieBreaks) {
    auto& d = GainSearchData;
    struct Case {
        const char* what;
        int r1, c1, r2, c2;  // two cells with the smallest evaluation value
        // These belong to the second cell; the first keeps the 10 and 10 from SetGrid.
        double settle2, overshoot2;
        int bestR, bestC;
    };
    // Evaluation decides first, then a smaller settling time or overshoot. On a full tie the
    // higher row wins and within a row the lower column, except that (1, 1) holds its place
    // against the higher row 4.
    const Case cases[] = {
        {"smaller settling", 2, 2, 4, 4, 5, 10, 4, 4},
        {"smaller overshoot", 2, 2, 4, 4, 10, 5, 4, 4},
        {"all tie, (1, 1) among them", 1, 1, 4, 4, 10, 10, 1, 1},
        {"all tie, highest row first", 2, 2, 4, 4, 10, 10, 4, 4},
        {"all tie in one row, leftmost", 3, 1, 3, 5, 10, 10, 3, 1},
    };
    for (const Case& c : cases) {
        // Without a fresh grid the 100s of the case before would still take part in the search.
        SetGrid(5);
        At(d.EvalMap, c.r1, c.c1) = 100;
        At(d.EvalMap, c.r2, c.c2) = 100;
        At(d.SettleMap, c.r2, c.c2) = c.settle2;
        At(d.OvershootMap, c.r2, c.c2) = c.overshoot2;
        MarkBestCell(view, 80, 80);
        EXPECT_EQ(d.MarkRow, c.bestR) << c.what;
        EXPECT_EQ(d.MarkCol, c.bestC) << c.what;
        EXPECT_EQ(d.BestEval, 100) << c.what;
    }
}

TEST_F(GainMapTest, MarksCircleAndGridDrawnLast) {
    auto& d = GainSearchData;
    At(d.InpBreakMap, 2, 3) = 1.0;
    At(d.InpBreakMap, 4, 1) = 0.5;  // not a break
    At(d.EvalMap, 5, 2) = 1;
    view.marks = 1;
    RedrawGainMap(view);
    std::vector<Box> marks;
    for (const Box& b : view.surface.boxes)
        if (b.x2 - b.x1 == 10) marks.push_back(b);
    ASSERT_EQ(marks.size(), 1u);
    // The mark sits in the top right corner of cell (2, 3): the cell ends at x = 240, so the mark
    // starts at 230, and its top is the cell's top, y = 240.
    EXPECT_EQ(marks[0].x1, 3 * 80 - 10);
    EXPECT_EQ(marks[0].y1, (5 - 2) * 80);
    EXPECT_EQ(marks[0].y2, marks[0].y1 + 10);
    EXPECT_EQ(marks[0].color, forms::vbBlack);
    ASSERT_EQ(view.surface.circles.size(), 1u);
    // The 1 at (5, 2) is the smallest value, so the circle is centred in that cell: column 2 spans
    // 80 to 159, and row 5 is the top row.
    EXPECT_EQ(view.surface.circles[0].x, 40 + 80);
    EXPECT_EQ(view.surface.circles[0].y, 40);
    EXPECT_EQ(view.surface.circles[0].r, 5);
    EXPECT_EQ(view.surface.circles[0].fill, RGB(255, 255, 255));
    // Five cells a side have four inner borders in each direction, 8 lines in all. They must be
    // the last entries in order, or cells and marks would paint over them.
    ASSERT_EQ(view.surface.lines.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(view.surface.order[view.surface.order.size() - 8 + i].kind, 'l');
        EXPECT_EQ(view.surface.lines[i].color, forms::vbBlack);
    }
    // Without Check1 no mark.
    view.surface.boxes.clear();
    view.marks = 0;
    RedrawGainMap(view);
    EXPECT_EQ(view.surface.boxes.size(), 25u);
}

TEST_F(GainMapTest, TwoLevelEvaluationThresholdIsHalfTheSpan) {
    auto& d = GainSearchData;
    // A ramp from 100 to 300. Half its span is 100, whereas its midpoint would be 200, so the two
    // readings of the threshold can be told apart. The first cell equals the threshold and still
    // counts as above.
    for (int k = 2; k < 27; ++k) d.EvalMap[static_cast<std::size_t>(k)] = 100 + (k - 2) * 200.0 / 24;
    d.TwoLevelDisplay = true;
    RedrawGainMap(view);
    EXPECT_EQ(d.EvalThreshold, "100");
    for (const Box& b : view.surface.Cells()) EXPECT_EQ(b.color, kGainAboveColor);
    // Settling time against its own threshold.
    view.surface.boxes.clear();
    view.quantity = 0;
    d.SettleThreshold = "10.5";
    At(d.SettleMap, 1, 1) = 11;
    RedrawGainMap(view);
    const auto cells = view.surface.Cells();
    EXPECT_EQ(cells[0].color, kGainAboveColor);
    EXPECT_EQ(cells[1].color, kGainBelowColor);
}

TEST_F(GainMapTest, HeaderDisagreeingWithGridPointsStaysInsideTheMaps) {
    auto& d = GainSearchData;
    // The headers now claim 400 cells while GridPoints says 25; drawing has to follow GridPoints.
    d.EvalMap[0] = d.EvalMap[1] = 20;
    d.SettleMap[0] = d.SettleMap[1] = 20;
    RedrawGainMap(view);
    EXPECT_EQ(view.surface.Cells().size(), 25u);
    // An impossible grid draws and reads nothing.
    d.GridPoints = 40;
    view.surface.boxes.clear();
    RedrawGainMap(view);
    ClearGainMap(view);
    EXPECT_TRUE(view.surface.boxes.empty());
    // SetGrid leaves 0 in whatever lies behind the 25 cells, so a 0 in this answer would mean that
    // those elements had been read.
    EXPECT_EQ(FindMatrixMinMax(d.EvalMap, 40, 40), std::make_pair(std::string("500"), std::string("500")));
}

TEST_F(GainMapTest, RedrawNeedsAResultAndEnablesWriteOnlyOnline) {
    auto& d = GainSearchData;
    d.ResultValid = false;
    RedrawGainMap(view);
    EXPECT_TRUE(view.surface.boxes.empty());
    // Stronger than a check for disabled buttons: no enable call was made at all.
    EXPECT_TRUE(view.enabled.empty());
    d.ResultValid = true;
    app::IsOnline = false;
    RedrawGainMap(view);
    EXPECT_FALSE(view.enabled.at(8));
    EXPECT_FALSE(view.enabled.at(9));
    app::IsOnline = true;
    RedrawGainMap(view);
    EXPECT_TRUE(view.enabled.at(8));
    EXPECT_TRUE(view.enabled.at(9));
    ClearGainResults(view);
    EXPECT_FALSE(d.ResultValid);
    EXPECT_FALSE(view.enabled.at(4));
    EXPECT_FALSE(view.enabled.at(5));
}

TEST_F(GainMapTest, EvaluationRangeFollowsTheDataUnlessKept) {
    auto& d = GainSearchData;
    At(d.EvalMap, 1, 1) = 12.5;   // rounds to 12
    At(d.EvalMap, 2, 1) = 700.5;  // rounds to 700
    RedrawGainMap(view);
    EXPECT_EQ(d.EvalMin, "12");
    EXPECT_EQ(d.EvalMax, "700");
    EXPECT_EQ(view.legend[0], "12");
    // The data's minimum is still 12.5, so a "0" that survives the redraw shows that the range was
    // not worked out again.
    d.KeepEvalRange = true;
    d.EvalMin = "0";
    RedrawGainMap(view);
    EXPECT_EQ(d.EvalMin, "0");
}

TEST_F(GainMapTest, CellReadOut) {
    auto& d = GainSearchData;
    d.PG1Low = "10", d.PG1High = "50";
    d.PG2Low = "5", d.PG2High = "25";
    d.VG2Low = "100", d.VG2High = "301";
    d.VICLow = "40", d.VICHigh = "10";
    d.InpBreakOnText = "yes", d.InpBreakOffText = "no";
    // The row picks PG1 and the column the other three. Row 2 of 5 gives 10 + 40 / 4 = 20; column
    // 3 gives 5 + 2 * 20 / 4 = 15, 100 + 2 * 201 / 4 = 200.5 and 40 - 2 * 30 / 4 = 25. The 200.5
    // is shown as 201, so this half goes up, not to the even neighbour.
    d.MarkRow = 2, d.MarkCol = 3;
    At(d.InpBreakMap, 2, 3) = 1.0;
    At(d.SettleMap, 2, 3) = 12.25;
    At(d.OvershootMap, 2, 3) = 3;
    At(d.EvalMap, 2, 3) = 7.456;
    ShowCellValues(view);
    EXPECT_EQ(view.gains, (std::array<std::string, 4>{"20", "15", "201", "25.0"}));
    EXPECT_EQ(view.results, (std::array<std::string, 4>{"12.25", "3", "7.46", "yes"}));
}

TEST_F(GainMapTest, ClearPaintsWhiteAndSwitchesTheCursorOff) {
    view.cursorOn = true;
    ClearGainMap(view);
    EXPECT_EQ(view.hidden, 1);
    EXPECT_EQ(view.surface.boxes.size(), 25u);
    for (const Box& b : view.surface.boxes) EXPECT_EQ(b.color, RGB(255, 255, 255));
    EXPECT_EQ(view.surface.lines.size(), 8u);
}

class GainLimitsTest : public GainMapTest {
protected:
    void SetUp() override {
        GainMapTest::SetUp();
        OpenSimulatedLink();
    }
    void Poke(int number, const std::u16string& value) {
        // A failed ASSERT leaves this helper but not the test that called it, which runs on with
        // the failure recorded.
        ASSERT_EQ(control->PokeParameter(1, number, value.c_str()), S_OK);
    }
};

TEST_F(GainLimitsTest, FromResponseLevelsThroughTheLibrary) {
    Poke(6, u"2.0");
    std::array<double, 9> low{}, high{};
    // The expected limits come from the same library routine, so the test checks which element
    // goes into which limit (2, 3, 5 and 7) and the rounding, not the gain formula itself.
    ASSERT_EQ(kinemath::atu_gain(low, 8, 3.0, 1.0), 0);
    ASSERT_EQ(kinemath::atu_gain(high, 12, 3.0, 1.0), 0);
    const auto whole = [](double x) { return vb::CStr(vb::Int(x + 0.5)); };
    ASSERT_EQ(GainLimitsFromResponse("8", "12"), -1);
    const auto& d = GainSearchData;
    EXPECT_EQ(d.PG1Low, whole(low[2]));
    EXPECT_EQ(d.PG2Low, whole(low[3]));
    EXPECT_EQ(d.VG2Low, whole(low[5]));
    EXPECT_EQ(d.VICLow, whole(low[7]));
    EXPECT_EQ(d.PG1High, whole(high[2]));
    EXPECT_EQ(d.VICHigh, whole(high[7]));
    // If both responses gave the same gains, swapped low and high limits would pass unnoticed.
    EXPECT_NE(d.PG1Low, d.PG1High);
}

// Reports status 7 and leaves the output array untouched.
std::int32_t AtuGainFails(double*, double, double, double) { return 7; }

TEST_F(GainLimitsTest, FailedLibraryStatusKeepsTheLimits) {
    // A value the search would not produce by itself here, so any write to the limits shows.
    GainSearchData.PG1Low = "33";
    kinemath::test::ReplaceEntry<kinemath::EntryId::atu_gain>(&AtuGainFails);
    EXPECT_EQ(GainLimitsFromResponse("1", "3"), 0);
    EXPECT_EQ(GainSearchData.PG1Low, "33");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Detail(0, "0039"), "7");
}

TEST_F(GainLimitsTest, FromCurrentGains) {
    // Manual tuning: the gains stay as set.
    ASSERT_EQ(control->PokeParameter(0, 8, u"0003"), S_OK);
    Poke(7, u"50");
    Poke(8, u"20");
    Poke(9, u"200");
    Poke(10, u"20.0");
    // The arguments are percentages of the present gains: 50 gives PG1 25 and VG2 100. VIC is
    // divided instead, 20 / 0.5 = 40, so its low limit is the larger number.
    ASSERT_EQ(GainLimitsFromCurrent("50", "100"), -1);
    const auto& d = GainSearchData;
    EXPECT_EQ(d.PG1Low, "25");
    EXPECT_EQ(d.PG1High, "50");
    EXPECT_EQ(d.VG2Low, "100");
    EXPECT_EQ(d.VICLow, "40");
    EXPECT_EQ(d.VICHigh, "20");
}

TEST_F(GainLimitsTest, CurrentGainsReadFailingKeepsTheLimits) {
    GainSearchData.PG1Low = "33";
    ASSERT_EQ(control->DropLink(), S_OK);
    // Success is -1, so any other value counts as the failed read; the user must also have been
    // shown a message.
    EXPECT_NE(GainLimitsFromCurrent("50", "100"), -1);
    EXPECT_EQ(GainSearchData.PG1Low, "33");
    EXPECT_FALSE(Shown().empty());
}

}  // namespace
}  // namespace twr::tuning
