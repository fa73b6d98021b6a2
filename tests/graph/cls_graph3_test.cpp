// The torque characteristic model: defaults, ranges, sizing, cursors, the automatic vertical
// scale and the drawing, on a recording window of 100 x 100 units.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "graph/cls_graph3.h"
#include "platform/vbrt/vb_error.h"
#include "recording_window.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::graph;

namespace {

int Graph3ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::VbError& e) {
        return e.number;
    }
    return 0;
}

// A border as a legend line holds it; -1: never set.
struct LegendState {
    VbColor color = -1;
    int width = -1;
    int dotted = -1;
    bool operator==(const LegendState&) const = default;
};

// The recording window with the legend lines and, for the print layout, the line linCh(1).
class TorqueWindow : public test::RecordingWindow {
public:
    TorqueWindow() : RecordingWindow(100, 100) { yDivText = {"10", "10", "10"}; }
    void SetLegendLineColor(TorqueLegendLine line, VbColor color) override { legend[line].color = color; }
    void SetLegendLineWidth(TorqueLegendLine line, int width) override { legend[line].width = width; }
    void SetLegendLineDotted(TorqueLegendLine line, bool dotted) override { legend[line].dotted = dotted; }
    bool LegendLine(int ch, VbColor& color, int& width) const override {
        if (!hasPrintPen || ch != 1) return false;
        color = printColor;
        width = printWidth;
        return true;
    }
    std::map<TorqueLegendLine, LegendState> legend;
    bool hasPrintPen = false;
    VbColor printColor = 0x445566;
    int printWidth = 3;
};

class CursorWindow : public GraphCursorView {
public:
    void CursorRecalc(std::int16_t mode) override { modes.push_back(mode); }
    std::vector<std::int16_t> modes;
};

// Colour-table entry n of the tests: distinct values.
VbColor Entry(int n) { return 0x010000 * (n + 1) + 0x11; }
constexpr VbColor kGreenGrid = 0x008000, kGrayGrid = 0x808080, kRed = 0x0000FF;

using Seg = std::tuple<double, double, double, double>;

std::vector<Seg> LinesIn(const test::RecordingSurface& s, VbColor color) {
    std::vector<Seg> out;
    for (const auto& l : s.lines)
        if (l.color == color) out.emplace_back(l.x1, l.y1, l.x2, l.y2);
    return out;
}

std::vector<test::RecordedLine> RecordsIn(const test::RecordingSurface& s, VbColor color) {
    std::vector<test::RecordedLine> out;
    for (const auto& l : s.lines)
        if (l.color == color) out.push_back(l);
    return out;
}

class Graph3Test : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        g.Init(&window, nullptr, &cursor, "GRAPH2_FILE", 0);
        for (int n = 0; n < 10; ++n) g.SetColorRGB(n, Entry(n));
    }
    // Speed and torque assigned, 4000 r/min across (400 per division), 10 % per division.
    void Assign() {
        g.SetAChSel(0, 0);
        g.SetAChSel(1, 1);
        g.SetTimeDiv(400);
        g.BtnGraph(0);
    }
    void Samples(const std::vector<std::pair<double, double>>& points) {
        g.SetBuffSize(static_cast<std::int32_t>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            g.SetACh(0, static_cast<double>(i), points[i].first);
            g.SetACh(1, static_cast<double>(i), points[i].second);
        }
    }
    const test::RecordingSurface& Pic() const { return window.graph; }

    TorqueWindow window;
    CursorWindow cursor;
    clsGraph3 g;
};

// ---- members ----

TEST_F(Graph3Test, NewObjectHasTheInitialValuesAndInitSetsTheChannelColours) {
    clsGraph3 fresh;
    EXPECT_EQ(fresh.AChColor(0), 0);
    EXPECT_EQ(fresh.MaxRev(), 3000);
    EXPECT_EQ(fresh.MaxTorq(), 42.9);
    EXPECT_EQ(fresh.RatedTorq(), 14.3);
    EXPECT_EQ(fresh.MaxRevMaxTorq(), 7.15);
    EXPECT_EQ(fresh.MaxRevRatedTorq(), 7.15);
    EXPECT_EQ(fresh.BendedRev(), 2100);
    for (double v : {fresh.OutputVal(), fresh.RateCurrent(), fresh.NoLoadCurrent(), fresh.Crook1Rev(),
                     fresh.Crook2Rev(), fresh.Crook3Rev(), fresh.Crook2Torq(), fresh.Crook3Torq(), fresh.RatedRev(),
                     fresh.MaxRevMaxTorq100(), fresh.BendedRev100(), fresh.MaxCurrent(), fresh.TimeSum()})
        EXPECT_EQ(v, 0);
    EXPECT_EQ(fresh.Flg400(), 0);
    EXPECT_TRUE(fresh.MotorTypeName().empty());
    EXPECT_FALSE(fresh.GraphDataOK());
    EXPECT_EQ(fresh.GraphTrigPos(), -1);
    EXPECT_EQ(fresh.TimeDiv(), 0);
    EXPECT_EQ(fresh.BuffSize(), 0);
    EXPECT_EQ(fresh.SampleUpperBound(), 0u);
    EXPECT_EQ(fresh.ACh(2, 0), 0);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(fresh.AChSel(ch), -1);
        EXPECT_EQ(fresh.GraphYDiv(ch), 1);
        EXPECT_TRUE(fresh.Unit(ch).empty());
    }
    EXPECT_EQ(
        std::vector<int>({fresh.GraphZeroPos(0), fresh.GraphZeroPos(1), fresh.GraphZeroPos(2), fresh.GraphZeroPos(3)}),
        std::vector<int>({10, 10, 5, 1}));
    EXPECT_EQ(fresh.ColorMAX(), 10);
    EXPECT_TRUE(fresh.ColorName(9).empty());
    EXPECT_EQ(fresh.ColorRGB(9), 0);
    EXPECT_FALSE(fresh.CursorBtn());
    EXPECT_FALSE(fresh.KeyInput(3));
    EXPECT_EQ(fresh.CursorPos(1), 0);
    EXPECT_EQ(fresh.CursorPosH(1), 0);
    EXPECT_EQ(fresh.CursorPosV(1), 0);
    EXPECT_TRUE(fresh.ChainHOn());
    EXPECT_TRUE(fresh.ChainVOn());
    EXPECT_TRUE(fresh.CursorCaption(21).empty());
    EXPECT_EQ(fresh.GraphXPos(), 0);
    EXPECT_EQ(fresh.HScrollMax(), 0);
    EXPECT_TRUE(fresh.CurImgData(5).IsNull());
    EXPECT_FALSE(fresh.ButtonMode(1));

    fresh.Init(&window, nullptr, nullptr, "GRAPH2_FILE", 0);
    EXPECT_EQ(fresh.AChColor(0), 8);
    EXPECT_EQ(fresh.AChColor(1), 1);
    EXPECT_EQ(fresh.AChColor(2), 3);
    EXPECT_EQ(fresh.DisplayWindow(), &window);
    fresh.SetColorName(1, "Green");
    fresh.SetColorRGB(1, 0x00FF00);
    EXPECT_EQ(fresh.AChColorName(1), "Green");
    EXPECT_EQ(fresh.AChColorRGB(1), 0x00FF00);
    // Reading a button's picture puts the button in that state.
    fresh.ButtonImgData(1, true);
    EXPECT_TRUE(fresh.ButtonMode(1));
    fresh.ButtonImgData(1, false);
    EXPECT_FALSE(fresh.ButtonMode(1));
}

TEST_F(Graph3Test, AnIndexOutsideItsRangeIsError9AndChangesNothing) {
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"AChSel(3)", [&] { g.SetAChSel(3, 1); }},
        {"GraphYDiv(-1)", [&] { g.SetGraphYDiv(-1, 5); }},
        {"GraphZeroPos(4)", [&] { g.SetGraphZeroPos(4, 1); }},
        {"ColorName(10)", [&] { g.SetColorName(10, "x"); }},
        {"ColorRGB(-1)", [&] { g.ColorRGB(-1); }},
        {"AChColor(3)", [&] { g.SetAChColor(3, 1); }},
        {"AChColorRGB with entry 10",
         [&] {
             g.SetAChColor(2, 10);
             g.AChColorRGB(2);
         }},
        {"KeyInput(4)", [&] { g.SetKeyInput(4, true); }},
        {"CursorPos(2)", [&] { g.SetCursorPos(2, 1); }},
        {"CursorPosH(-1)", [&] { g.CursorPosH(-1); }},
        {"CursorPosV(2)", [&] { g.SetCursorPosV(2, 1); }},
        {"CursorCaption(22)", [&] { g.SetCursorCaption(22, "x"); }},
        {"Unit(3)", [&] { g.SetUnit(3, "x"); }},
        {"CurImgData(6)", [&] { g.CurImgData(6); }},
        {"ButtonImgData(2, true)", [&] { g.ButtonImgData(2, true); }},
        {"ButtonMode(2)", [&] { g.SetButtonMode(2, true); }},
        {"ACh(0, -1)", [&] { g.ACh(0, -1); }},
        {"ACh write past the end", [&] { g.SetACh(1, 1000, 7); }},
        {"ACh write at NaN", [&] { g.SetACh(1, std::nan(""), 7); }},
    };
    for (const auto& [name, call] : calls) EXPECT_EQ(Graph3ErrorOf(call), 9) << name;
    EXPECT_EQ(g.AChSel(0), -1);
    EXPECT_EQ(g.GraphYDiv(0), 1);
    EXPECT_EQ(g.GraphZeroPos(3), 1);
    EXPECT_EQ(g.CursorPos(1), 0);
    EXPECT_FALSE(g.ButtonMode(0));
    EXPECT_FALSE(g.ButtonMode(1));
    EXPECT_EQ(g.ACh(1, 999), 0);
}

TEST_F(Graph3Test, SamplesAreIndexedRoundedAndReadPastTheEndAsTheLast) {
    g.SetBuffSize(3);
    g.SetACh(0, 2.5, 11);  // halves to even: index 2
    g.SetACh(0, 3.5, 12);  // index 4
    EXPECT_EQ(g.ACh(0, 2), 11);
    EXPECT_EQ(g.ACh(0, 4), 12);
    g.SetACh(3, 0, 5);  // a channel outside 0..2: nothing
    EXPECT_EQ(g.ACh(3, 0), 0);
    EXPECT_EQ(g.ACh(-1, 0), 0);

    // After samples were stored, BuffSize 5: all 0, indices 0..1004; past the end reads 1004.
    g.SetBuffSize(5);
    EXPECT_EQ(g.ACh(0, 2), 0);
    EXPECT_EQ(g.ACh(0, 4), 0);
    EXPECT_EQ(g.SampleUpperBound(), 1004u);
    g.SetACh(1, 1004, 77);
    EXPECT_EQ(g.ACh(1, 2000), 77);
    EXPECT_EQ(g.ACh(1, 1e300), 77);
    EXPECT_EQ(Graph3ErrorOf([&] { g.SetACh(1, 1005, 1); }), 9);

    // A negative count is kept, the arrays stay as they were.
    g.SetBuffSize(-1);
    EXPECT_EQ(g.BuffSize(), -1);
    EXPECT_EQ(g.SampleUpperBound(), 1004u);
    EXPECT_EQ(g.ACh(1, 1004), 77);
    EXPECT_EQ(g.HScrollMax(), 0);
}

TEST_F(Graph3Test, NoSamplesPutBothCursorsOnSampleZero) {
    g.SetBuffSize(0);
    g.SetACh(0, 0, -250);
    g.SetAChSel(0, 0);
    g.SetTimeDiv(400);
    g.SetCursorPos(1, 7);
    g.InitCpos(window);
    EXPECT_EQ(g.CursorPos(0), 0);
    EXPECT_EQ(g.CursorPos(1), 0);
    EXPECT_EQ(g.HScrollMax(), 0);
    EXPECT_EQ(g.GetGraphMax(0), -250);
    EXPECT_EQ(g.CursorPosH(1), 6);  // |-250| of 4000 across 100 units: 6.25
}

TEST_F(Graph3Test, LargestValueOfAChannel) {
    Samples({{-5, 3}, {3, -40}, {-10, 2}});
    g.SetACh(0, 3, 99);               // beyond the samples: never searched
    EXPECT_EQ(g.GetGraphMax(0), -5);  // no signal: sample 0
    g.SetAChSel(0, 0);
    g.SetAChSel(1, 1);
    EXPECT_EQ(g.GetGraphMax(0), 3);
    EXPECT_EQ(g.GetGraphMax(1), 3);  // with its sign: -40 is not larger
    EXPECT_EQ(g.GetGraphMax(2), 0);
    EXPECT_EQ(Graph3ErrorOf([&] { g.GetGraphMax(3); }), 9);
    EXPECT_EQ(Graph3ErrorOf([&] { g.GetGraphMax(-1); }), 9);
}

TEST_F(Graph3Test, LargestScrollPosition) {
    Samples({{0, 0}, {3000, 0}});
    g.SetTimeSum(3000);
    const std::vector<std::tuple<std::int32_t, double, int, int>> cases = {
        // TimeDiv, TimeSum, result, error
        {500, 3000, -3, 0}, {100, 3000, 21, 0}, {0, 3000, 0, 11},
        {1, 1e6, 0, 6},     {7, -30, -14, 0},  // Int rounds towards minus infinity: Int(-4.29) = -5
    };
    for (const auto& [div, sum, result, error] : cases) {
        g.SetTimeDiv(div);
        g.SetTimeSum(sum);
        std::int16_t v = 0;
        EXPECT_EQ(Graph3ErrorOf([&] { v = g.HScrollMax(); }), error) << div;
        if (error == 0) {
            EXPECT_EQ(v, result) << div;
        }
    }
}

// ---- cursors ----

TEST_F(Graph3Test, CursorsLieOnTheirPlottedPoints) {
    Assign();
    g.SetTimeDiv(300);  // 3000 r/min across
    Samples({{-1500, -50}, {10, 0}, {1500, 50}, {20, 0}});
    g.InitCpos(window);
    ASSERT_EQ(g.CursorPos(1), 2);
    EXPECT_EQ(g.CursorPosH(0), 50);
    EXPECT_EQ(g.CursorPosH(1), 50);
    EXPECT_EQ(g.CursorPosV(0), 50);
    EXPECT_EQ(g.CursorPosV(1), 50);

    // Scrolled one division to the right: the same point as the trace draws it.
    g.SetGraphXPos(1);
    g.UpdateCpos(window);
    EXPECT_EQ(g.CursorPosH(1), 40);
    g.DrawGraph();
    auto trace = LinesIn(Pic(), Entry(1));
    ASSERT_GE(trace.size(), 2u);
    EXPECT_EQ(std::get<2>(trace[1]), g.CursorPosH(1));
    EXPECT_EQ(std::get<3>(trace[1]), g.CursorPosV(1));
}

TEST_F(Graph3Test, CursorCoordinatesStopAtTheFirstFault) {
    Assign();
    Samples({{2000, 30}, {1000, 60}});
    g.SetCursorPos(0, 0);
    g.SetCursorPos(1, 1);

    // A vertical scale of 0: both horizontal coordinates are already computed.
    g.SetGraphYDiv(0, 0);
    g.SetCursorPosV(0, -7);
    EXPECT_EQ(Graph3ErrorOf([&] { g.UpdateCpos(window); }), 11);
    EXPECT_EQ(g.CursorPosH(0), 50);
    EXPECT_EQ(g.CursorPosH(1), 25);
    EXPECT_EQ(g.CursorPosV(0), -7);

    g.SetGraphYDiv(0, 10);
    g.SetTimeDiv(0);
    EXPECT_EQ(Graph3ErrorOf([&] { g.UpdateCpos(window); }), 11);

    // A negative sample of cursor B: cursor A's horizontal coordinate is kept.
    g.SetTimeDiv(200);
    g.SetCursorPos(1, -1);
    EXPECT_EQ(Graph3ErrorOf([&] { g.UpdateCpos(window); }), 9);
    EXPECT_EQ(g.CursorPosH(0), 100);
}

// ---- automatic vertical scale ----

struct ScaleCase {
    const char* name;
    std::vector<double> torques;  // BuffSize = their number; none: sample 0 only
    double maxCurrent;
    const char* step;
};

TEST_F(Graph3Test, AutomaticScaleFitsTheLargestTorqueMagnitude) {
    const std::vector<ScaleCase> cases = {
        {"top 300", {0, 300}, 0, "40"},
        {"top 85", {0, 85}, 0, "15"},
        {"top 80: 10.5 rounds to 10", {0, 80}, 0, "10"},
        {"top 40", {0, 40}, 0, "10"},
        {"top 30: 4.5 rounds to 4", {0, 30}, 0, "5"},
        {"top 5: 1.5 rounds to 2", {0, 5}, 0, "2"},
        {"top 12", {0, 12}, 0, "2"},
        {"no torque", {0, 0}, 0, "1"},
        {"maximum current above the samples", {0, 50, -250}, 200, "35"},
        {"first sample 100, largest 300", {100, 300, 20}, 300, "40"},
        {"every sample at the peak", {300, 300, 300, 300}, 300, "40"},
        {"starting at the negative peak", {-300, 100, 300}, 300, "40"},
        {"no samples: maximum current", {}, 40, "10"},
        {"beyond the largest step", {0, 1e7}, 0, "900000"},
        {"an infinite sample", {0, std::numeric_limits<double>::infinity()}, 0, "900000"},
    };
    Assign();
    g.SetCursorBtn(true);
    for (const auto& c : cases) {
        g.SetBuffSize(static_cast<std::int32_t>(c.torques.size()));
        for (std::size_t i = 0; i < c.torques.size(); ++i) g.SetACh(1, static_cast<double>(i), c.torques[i]);
        g.SetMaxCurrent(c.maxCurrent);
        const int clears = Pic().clears;
        cursor.modes.clear();
        g.OptimazeGraph();
        EXPECT_EQ(window.yDivText[0], c.step) << c.name;
        EXPECT_EQ(std::to_string(g.GraphYDiv(0)), c.step) << c.name;
        EXPECT_EQ(window.ticks[0][0], std::to_string(10 * g.GraphYDiv(0))) << c.name;
        EXPECT_EQ(window.ticks[0][10], "0") << c.name;
        EXPECT_EQ(Pic().clears, clears + 1) << c.name;
        EXPECT_EQ(cursor.modes, std::vector<std::int16_t>{2}) << c.name;
    }
}

TEST_F(Graph3Test, AutomaticScaleWithoutTorqueSignalOnlyRedraws) {
    Assign();
    Samples({{0, 0}, {1000, 300}});
    g.SetAChSel(1, -1);
    window.yDivText[0] = "25";
    const int clears = Pic().clears;
    g.OptimazeGraph();
    EXPECT_EQ(window.yDivText[0], "25");
    EXPECT_EQ(g.GraphYDiv(0), 10);
    EXPECT_EQ(Pic().clears, clears + 1);
    EXPECT_TRUE(cursor.modes.empty());  // the cursors are not shown
}

// ---- vertical scale labels ----

TEST_F(Graph3Test, ScaleLabelsFollowTheScaleEntryAndTheZeroLine) {
    struct LabelCase {
        const char* name;
        std::string text;
        bool enabled;
        std::int16_t zero;
        std::int32_t yDiv;
        std::vector<std::string> labels;  // 0 (top) .. 10
    };
    const std::vector<LabelCase> cases = {
        {"zero at the bottom",
         "20",
         true,
         10,
         20,
         {"200", "180", "160", "140", "120", "100", "80", "60", "40", "20", "0"}},
        {"zero in the middle", "5", true, 5, 5, {"25", "20", "15", "10", "5", "0", "-5", "-10", "-15", "-20", "-25"}},
        {"text not starting with a number", "abc", true, 10, 0, std::vector<std::string>(11, "0")},
        {"leading number of a text",
         "15%",
         true,
         10,
         15,
         {"150", "135", "120", "105", "90", "75", "60", "45", "30", "15", "0"}},
        {"entry disabled", "20", false, 10, 0, {"", "", "", "", "", "", "", "", "", "", "0"}},
        {"zero line off the scale", "1", true, 12, 1, {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3", "2"}},
    };
    for (const auto& c : cases) {
        window.yDivText[0] = c.text;
        window.yDivEnabled[0] = c.enabled;
        window.tickBold[0].fill(true);
        window.tickLineColor[0].fill(0x123456);
        g.SetGraphZeroPos(0, c.zero);
        g.BtnGraph(0);
        EXPECT_EQ(g.GraphYDiv(0), c.yDiv) << c.name;
        EXPECT_EQ(std::vector<std::string>(window.ticks[0].begin(), window.ticks[0].end()), c.labels) << c.name;
        for (int k = 0; k <= 10; ++k) {
            EXPECT_FALSE(window.tickBold[0][k]) << c.name << " " << k;
            EXPECT_EQ(window.tickLineColor[0][k + 1], 0) << c.name << " " << k;
        }
    }
    // Channels other than 0 have no labels here.
    window.ticks[1].fill("x");
    g.BtnGraph(1);
    EXPECT_EQ(window.ticks[1][0], "x");
}

// ---- drawing ----

TEST_F(Graph3Test, DefaultMotorRegions) {
    Assign();
    g.DrawGraph();
    // Short-time region at the maximum current (0 %: the bottom edge) from 0 to 3000 r/min;
    // 2100 r/min is 52.5 units: halves to even.
    EXPECT_EQ(LinesIn(Pic(), Entry(2)), (std::vector<Seg>{{0, 100, 52, 100}, {52, 100, 75, 100}}));
    // Continuous region: 100 % to the rated speed 0, then to (3000, 50 %).
    EXPECT_EQ(LinesIn(Pic(), Entry(4)), (std::vector<Seg>{{0, 0, 0, 0}, {0, 0, 75, 50}}));
    EXPECT_TRUE(LinesIn(Pic(), Entry(0)).empty());  // no additional segment
    for (VbColor c : {Entry(2), Entry(4)})
        for (const auto& l : RecordsIn(Pic(), c)) {
            EXPECT_EQ(l.width, 2);
            EXPECT_EQ(l.style, 0);
        }
    EXPECT_EQ(window.legend[TorqueLegendLine::LineTan], (LegendState{Entry(2), 2, -1}));
    EXPECT_EQ(window.legend[TorqueLegendLine::LineRen], (LegendState{Entry(4), 2, -1}));
    EXPECT_EQ(window.legend.count(TorqueLegendLine::Line3), 0u);
    // The grid: nine lines each way, in green.
    EXPECT_EQ(LinesIn(Pic(), kGreenGrid).size(), 18u);
    EXPECT_EQ(Pic().DrawWidth(), 1);
}

TEST_F(Graph3Test, ContinuousRegionThroughItsBendPoints) {
    struct BendCase {
        const char* name;
        double crook1, crook2, torq2, crook3, torq3, ratedTorq, ratedRev;
        std::vector<Seg> lines;
    };
    const std::vector<BendCase> cases = {
        {"bend points 1 and 2",
         1000,
         2000,
         7.15,
         0,
         0,
         14.3,
         0,
         {{0, 0, 25, 0}, {25, 0, 50, 50}, {50, 50, 50, 50}, {50, 50, 75, 50}}},
        {"bend point 3 with a torque only",
         1000,
         2000,
         7.15,
         0,
         3.575,
         14.3,
         0,
         {{0, 0, 25, 0}, {25, 0, 50, 50}, {50, 50, 50, 75}, {50, 75, 75, 50}}},
        {"no rated torque: every y kept",
         1000,
         2000,
         7.15,
         2500,
         1,
         0,
         0,
         {{0, 0, 25, 0}, {25, 0, 50, 0}, {50, 0, 62, 0}, {62, 0, 75, 0}}},
        {"no bend points: to the rated speed", 0, 2000, 7.15, 0, 0, 14.3, 1800, {{0, 0, 45, 0}, {45, 0, 75, 50}}},
    };
    Assign();
    for (const auto& c : cases) {
        g.SetCrook1Rev(c.crook1);
        g.SetCrook2Rev(c.crook2);
        g.SetCrook2Torq(c.torq2);
        g.SetCrook3Rev(c.crook3);
        g.SetCrook3Torq(c.torq3);
        g.SetRatedTorq(c.ratedTorq);
        g.SetRatedRev(c.ratedRev);
        g.DrawGraph();
        EXPECT_EQ(LinesIn(Pic(), Entry(4)), c.lines) << c.name;
    }
}

TEST_F(Graph3Test, AdditionalShortTimeSegmentIsDottedAndStylesLine3) {
    Assign();
    window.yDivText[0] = "20";  // 200 % at the top
    g.BtnGraph(0);
    g.SetMaxCurrent(200);
    g.SetBendedRev100(1500);
    g.SetMaxRevMaxTorq100(0);
    g.DrawGraph();
    // 1500 r/min is 37.5 units: halves to even.
    const auto extra = RecordsIn(Pic(), Entry(0));
    ASSERT_EQ(extra.size(), 1u);
    EXPECT_EQ(Seg(extra[0].x1, extra[0].y1, extra[0].x2, extra[0].y2), Seg(38, 0, 75, 100));
    EXPECT_EQ(extra[0].style, 2);
    EXPECT_EQ(extra[0].width, 2);
    EXPECT_EQ(window.legend[TorqueLegendLine::Line3], (LegendState{Entry(0), 2, -1}));
    // The short-time region after it is solid: at 200 % to 2100 r/min, then to 7.15 / 42.9 of it.
    EXPECT_EQ(LinesIn(Pic(), Entry(2)), (std::vector<Seg>{{0, 0, 52, 0}, {52, 0, 75, 83}}));
    for (const auto& l : RecordsIn(Pic(), Entry(2))) EXPECT_EQ(l.style, 0);

    // Without a maximum torque the segment ends on the top edge and the region stays level.
    g.SetMaxTorq(0);
    g.SetMaxRevMaxTorq100(5);
    g.DrawGraph();
    EXPECT_EQ(LinesIn(Pic(), Entry(0)), (std::vector<Seg>{{38, 0, 75, 0}}));
    EXPECT_EQ(LinesIn(Pic(), Entry(2)), (std::vector<Seg>{{0, 0, 52, 0}, {52, 0, 75, 0}}));

    // A motor without the segment leaves Line3 as it was, in any mode.
    g.SetBendedRev100(0);
    g.SetMaxRevMaxTorq100(0);
    window.legend[TorqueLegendLine::Line3] = {0x777777, 9, 0};
    g.DrawGraph();
    g.SetButtonMode(1, true);
    g.DrawGraph();
    EXPECT_TRUE(LinesIn(Pic(), Entry(0)).empty());
    EXPECT_EQ(window.legend[TorqueLegendLine::Line3], (LegendState{0x777777, 9, 0}));
}

TEST_F(Graph3Test, TraceFoldsEveryQuadrantAndMarksOverRange) {
    Assign();  // 100 % at the top
    Samples({{400, 20}, {1000, 50}, {2000, 150}, {3000, 50}, {3200, 40}, {-3600, -30}});
    g.DrawGraph();
    const auto trace = RecordsIn(Pic(), Entry(1));
    // The second torque above the scale: a red line one unit below the top between the speeds.
    EXPECT_EQ(LinesIn(Pic(), kRed), (std::vector<Seg>{{25, 1, 50, 1}}));
    // A start above the top with the end inside is drawn as it is (the picture clips it).
    EXPECT_EQ(LinesIn(Pic(), Entry(1)),
              (std::vector<Seg>{{10, 80, 25, 50}, {50, -50, 75, 50}, {75, 50, 80, 60}, {80, 60, 90, 70}}));
    for (const auto& l : trace) {
        EXPECT_EQ(l.width, 1);
        EXPECT_EQ(l.style, 0);
    }
    EXPECT_EQ(Pic().ForeColor(), Entry(1));  // the pen restored after the red mark

    // Negative samples are drawn on the points of the positive ones.
    const auto positive = Pic().lines;
    Samples({{-400, -20}, {-1000, 50}, {2000, -150}, {-3000, -50}, {3200, -40}, {3600, 30}});
    g.DrawGraph();
    ASSERT_EQ(Pic().lines.size(), positive.size());
    for (std::size_t i = 0; i < positive.size(); ++i) {
        EXPECT_EQ(Seg(Pic().lines[i].x1, Pic().lines[i].y1, Pic().lines[i].x2, Pic().lines[i].y2),
                  Seg(positive[i].x1, positive[i].y1, positive[i].x2, positive[i].y2))
            << i;
        EXPECT_EQ(Pic().lines[i].color, positive[i].color) << i;
    }
}

TEST_F(Graph3Test, TraceRunsAreOnePolylineEachAndOffPictureSegmentsAreLeftOut) {
    Assign();
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 200; ++i) points.emplace_back(i * 20, 50 + 40 * std::sin(i * 0.1));
    points[120].second = 500;  // one over-range sample: two red marks
    Samples(points);
    g.DrawGraph();
    const auto trace = RecordsIn(Pic(), Entry(1));
    EXPECT_EQ(RecordsIn(Pic(), kRed).size(), 1u);  // only the segment ending above the top
    ASSERT_EQ(trace.size(), 198u);                 // every other segment, start above the top included
    for (const auto& l : trace) EXPECT_EQ(l.polyline, trace.front().polyline + (l.x1 >= 60 ? 1 : 0));

    // Scrolled five divisions: the left edge shows 2000 r/min; segments left of it are not drawn.
    g.SetGraphXPos(5);
    g.DrawGraph();
    const auto scrolled = RecordsIn(Pic(), Entry(1));
    ASSERT_FALSE(scrolled.empty());
    for (const auto& l : scrolled) EXPECT_GE(std::max(l.x1, l.x2), -2);
    // From the segment of samples 94 and 95 (x -3 and -2) on, the red one aside.
    EXPECT_EQ(scrolled.size(), 104u);
    EXPECT_EQ(LinesIn(Pic(), kRed), (std::vector<Seg>{{10, 1, 10, 1}}));
}

TEST_F(Graph3Test, GrayDisplayAndBack) {
    Assign();
    g.SetBendedRev100(1500);
    Samples({{400, 20}, {1000, 50}});
    g.SetButtonMode(1, true);
    g.DrawGraphFrameGrayModeChange(window.graph, true);
    g.DrawGraphGrayModeChange(window, true);
    EXPECT_EQ(Pic().BackColor(), 0xFFFFFF);
    EXPECT_EQ(LinesIn(Pic(), kGrayGrid).size(), 18u);
    EXPECT_TRUE(LinesIn(Pic(), kGreenGrid).empty());
    // Everything else in black: the dotted segment width 1, short-time 2, continuous 4, trace 1.
    std::map<std::pair<int, int>, int> pens;  // (width, style) -> lines
    for (const auto& l : RecordsIn(Pic(), 0)) ++pens[{l.width, l.style}];
    EXPECT_EQ(pens, (std::map<std::pair<int, int>, int>{{{1, 2}, 1}, {{2, 0}, 2}, {{4, 0}, 2}, {{1, 0}, 1}}));
    EXPECT_EQ(window.legend[TorqueLegendLine::Line3], (LegendState{0, 1, 1}));
    EXPECT_EQ(window.legend[TorqueLegendLine::LineTan], (LegendState{0, 2, -1}));
    EXPECT_EQ(window.legend[TorqueLegendLine::LineRen], (LegendState{0, 4, -1}));
    for (auto label : {ChannelLabel::lblCH, ChannelLabel::LblCh, ChannelLabel::lblCHJK})
        for (int ch = 0; ch < 2; ++ch) EXPECT_EQ((window.labelColors[{label, ch}]), 0xFFFFFF);
    EXPECT_EQ(window.labelColors.size(), 6u);

    g.SetButtonMode(1, false);
    g.DrawGraphFrameGrayModeChange(window.graph, false);
    g.DrawGraphGrayModeChange(window, false);
    EXPECT_EQ(Pic().BackColor(), 0);
    EXPECT_EQ(LinesIn(Pic(), kGreenGrid).size(), 18u);
    EXPECT_EQ(LinesIn(Pic(), Entry(1)).size(), 1u);  // the trace in channel 1's colour
    EXPECT_EQ(LinesIn(Pic(), Entry(4)).size(), 2u);
    EXPECT_EQ(window.legend[TorqueLegendLine::LineRen], (LegendState{Entry(4), 2, -1}));
    for (auto label : {ChannelLabel::lblCH, ChannelLabel::LblCh, ChannelLabel::lblCHJK}) {
        EXPECT_EQ((window.labelColors[{label, 0}]), Entry(8));
        EXPECT_EQ((window.labelColors[{label, 1}]), Entry(1));
    }
}

TEST_F(Graph3Test, PrintLayoutDrawsTheEdgesAndTheLegendPen) {
    Assign();
    g.SetBendedRev100(1500);
    Samples({{400, 20}, {1000, 50}, {2000, 150}});
    TorqueWindow print;
    print.hasPrintPen = true;
    g.DrawGraphOnForm(print, clsGraph3::kPrintMode, true);
    const auto& pic = print.graph;
    // The grid and the bottom and right edges.
    auto grid = LinesIn(pic, kGreenGrid);
    ASSERT_EQ(grid.size(), 20u);
    EXPECT_EQ(grid[18], Seg(0, 99, 100, 99));
    EXPECT_EQ(grid[19], Seg(99, 0, 99, 100));
    // Regions and trace in the pen of linCh(1): widths 1 dotted, 2, 4, and the trace its width.
    std::map<std::pair<int, int>, int> pens;
    for (const auto& l : RecordsIn(pic, print.printColor)) ++pens[{l.width, l.style}];
    EXPECT_EQ(pens, (std::map<std::pair<int, int>, int>{{{1, 2}, 1}, {{2, 0}, 2}, {{4, 0}, 2}, {{3, 0}, 1}}));
    EXPECT_EQ(LinesIn(pic, kRed).size(), 1u);
    // Only the print layout's Line3 is set: its width and style.
    EXPECT_EQ(print.legend, (std::map<TorqueLegendLine, LegendState>{{TorqueLegendLine::Line3, {-1, 1, 1}}}));
    EXPECT_TRUE(window.legend.empty());
    EXPECT_TRUE(window.graph.lines.empty());

    // A print layout without the line linCh(1): the grid, then the drawing ends quietly.
    print.hasPrintPen = false;
    g.DrawGraphOnForm(print, clsGraph3::kPrintMode, true);
    EXPECT_EQ(print.graph.lines.size(), 20u);
}

TEST_F(Graph3Test, DrawingEndsQuietlyWhereItCannotGoOn) {
    Assign();
    Samples({{400, 20}, {1000, 50}, {std::nan(""), 30}, {2000, 40}});
    // A record with a sample that is not a number: the segments before it stay.
    g.DrawGraph();
    EXPECT_EQ(LinesIn(Pic(), Entry(1)), (std::vector<Seg>{{10, 80, 25, 50}}));
    EXPECT_EQ(LinesIn(Pic(), Entry(4)).size(), 2u);

    // No horizontal scale: the grid only.
    g.SetTimeDiv(0);
    EXPECT_NO_THROW(g.DrawGraph());
    EXPECT_EQ(Pic().lines.size(), 18u);

    // A speed that maps beyond 32 bits ends the trace.
    g.SetTimeDiv(1);
    Samples({{400, 20}, {1e12, 50}});
    EXPECT_NO_THROW(g.DrawGraph());
    EXPECT_TRUE(LinesIn(Pic(), Entry(1)).empty());

    // Speed or torque not assigned: the grid only.
    g.SetTimeDiv(400);
    g.SetAChSel(0, -1);
    g.DrawGraph();
    EXPECT_EQ(Pic().lines.size(), 18u);
    g.SetAChSel(0, 0);
    g.SetAChSel(1, -1);
    g.DrawGraph();
    EXPECT_EQ(Pic().lines.size(), 18u);
}

TEST_F(Graph3Test, NoVerticalScaleDrawsAtOnePercentAndKeepsIt) {
    Assign();
    Samples({{400, 2}, {1000, 5}});
    g.SetGraphYDiv(0, 0);
    g.DrawGraph();
    EXPECT_EQ(g.GraphYDiv(0), 1);
    EXPECT_EQ(LinesIn(Pic(), Entry(1)), (std::vector<Seg>{{10, 80, 25, 50}}));

    // A scale entry that is not a number labels every tick 0, and the drawing goes on at 1 %.
    window.yDivText[0] = "x";
    g.BtnGraph(0);
    EXPECT_EQ(window.ticks[0][3], "0");
    g.DrawGraph();
    EXPECT_EQ(LinesIn(Pic(), Entry(1)), (std::vector<Seg>{{10, 80, 25, 50}}));
}

}  // namespace
