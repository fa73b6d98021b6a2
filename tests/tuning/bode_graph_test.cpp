// The gain/phase graphs drawn on recording pictures for each window kind: the grid and decade
// labels, the display mode's colours, the overlay order and pens, the markers and their read-outs,
// the analyzer window's buttons, the clipping and the loop curves' failure path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_color.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_view.h"

namespace twr::tuning {
namespace {

constexpr double kBodeTwoPi = 6.283185308;

// Fills a vector-layout curve of n points: frequencies from firstHz to 4500 Hz, log-spaced.
void FillCurve(std::vector<double>& gain, std::vector<double>& phase, std::vector<double>& freq, int n, double level,
               double firstHz = 0.1) {
    gain.assign(kAnalyzerVectorSize, 0.0);
    phase.assign(kAnalyzerVectorSize, 0.0);
    freq.assign(kAnalyzerVectorSize, 0.0);
    // Each vector carries its own header: 1 in element 0 and the point count in element 1.
    for (auto* v : {&gain, &phase, &freq}) {
        (*v)[0] = 1;
        (*v)[1] = n;
    }
    for (int k = 0; k < n; ++k) {
        // Whatever firstHz is, the last point lands on 4500 Hz; raising firstHz only cuts off the
        // low end. n must be above 1.
        const double hz = firstHz * std::pow(4500 / firstHz, static_cast<double>(k) / (n - 1));
        // The gain falls by 0.01 per point, so 500 points end at level - 4.99, and the phase ends
        // at -149.7.
        gain[static_cast<std::size_t>(k + 2)] = level - 0.01 * k;
        phase[static_cast<std::size_t>(k + 2)] = -0.3 * k;
        freq[static_cast<std::size_t>(k + 2)] = hz * kBodeTwoPi;
    }
}

void FillSlot(int slot, double level, double firstHz = 0.1) {
    // Slots are numbered from 1. The length comes from AnalyzerPointCount, which therefore has to
    // be set, and to fit the vectors, before a slot is filled.
    auto& s = OverlayStore[static_cast<std::size_t>(slot - 1)].series;
    FillCurve(s[0], s[1], s[2], AnalyzerPointCount, level, firstHz);
}

class BodeGraphTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        AnalyzerPointCount = 500;
        AnalyzerMeasured = true;
        // The analyzer window draws from the overlay slots even with the overlay off, so slot 1
        // needs the same data as the analyzer vectors.
        FillSlot(1, 10);
        FillCurve(AnalyzerGain, AnalyzerPhase, AnalyzerFreq, 500, 10);
    }
    void TearDown() override {
        scoped.reset();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    // Axes and curves of one graph as the windows draw them.
    void Draw(RecordingBodeView& view, int graph, std::int32_t zeroY = 300, std::int32_t perDiv = 20) {
        // The axes come first because they record the picture's width and height in BodePicWidth
        // and BodePicHeight. With the defaults on a 600 high picture, zero is in the middle and
        // the six divisions span 120 dB.
        DrawBodeAxes(view, graph);
        DrawBodeCurves(view, zeroY, perDiv, graph);
    }
    // The curves' lines (width above 1 or drawn as a polyline), grouped by polyline.
    static std::vector<std::vector<test::RecordedLine>> Curves(const test::RecordingSurface& s) {
        // Polylines are numbered from 1 in drawing order. A line with number 0 was drawn singly,
        // such as the grid and the markers, and is left out.
        std::vector<std::vector<test::RecordedLine>> out(static_cast<std::size_t>(s.polylines));
        for (const auto& l : s.lines)
            if (l.polyline > 0) out[static_cast<std::size_t>(l.polyline - 1)].push_back(l);
        return out;
    }
    // The colours of the curves in the order drawn.
    static std::vector<VbColor> CurveColours(const test::RecordingSurface& s) {
        std::vector<VbColor> out;
        // Reads the first segment, so a polyline without segments must not occur here.
        for (const auto& c : Curves(s)) out.push_back(c.front().color);
        return out;
    }
    static std::vector<VbColor> SlotColours(std::initializer_list<int> slots) {
        std::vector<VbColor> out;
        // OverlayColors holds QBColor numbers, so the table entry is converted before it can be
        // compared with a recorded colour.
        for (int s : slots) out.push_back(vb::QBColor(OverlayColors[static_cast<std::size_t>(s - 1)]));
        return out;
    }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(BodeGraphTest, GridHasSixDottedDivisionsAndDecadeLines) {
    RecordingBodeView view(BodeWindow::RobustGraph, 6000, 600);
    const double w = 6000;
    // The expected position on the log axis: 0.1 Hz gives log(1) = 0 at the left edge and
    // BodeFreqMax gives the full width. At 4500 Hz, 1 Hz falls at about 1289. The global is read
    // on each call, so the result follows the case being run.
    auto x = [&](double f) { return w * std::log(10 * f) / (std::log(10 * BodeFreqMax) - std::log(10 * 0.1)); };
    struct Case {
        double fmax;
        std::vector<double> fourthDecade;
    } cases[] = {{4500, {1000, 2000, 3000, 4000, 4500}}, {2000, {1000, 2000}}};
    for (const Case& c : cases) {
        BodeFreqMax = c.fmax;
        // The second case draws on the same picture, and the exact line counts below hold only if
        // the axes clear the earlier drawing.
        DrawBodeAxes(view, 1);
        EXPECT_EQ(BodePicHeight, 600);
        EXPECT_EQ(BodePicWidth, 6000);
        const auto& lines = view.Pic(1).lines;
        std::vector<double> horizontal, vertical;
        for (const auto& l : lines) {
            EXPECT_EQ(l.style, 2);
            EXPECT_EQ(l.width, 1);
            EXPECT_EQ(l.color, forms::vbWindowText);
            (l.y1 == l.y2 ? horizontal : vertical).push_back(l.y1 == l.y2 ? l.y1 : l.x1);
        }
        // Only the five inner lines are drawn; the picture's top and bottom edges get none.
        EXPECT_EQ(horizontal, (std::vector<double>{100, 200, 300, 400, 500}));
        // Eight lines for 0.2 to 0.9 Hz, as 0.1 is the left edge, then nine for each decade from
        // 1, 10 and 100 Hz. Index 35 is therefore the 1000 Hz line.
        ASSERT_EQ(vertical.size(), 8u + 27u + c.fourthDecade.size());
        for (std::size_t k = 0; k < c.fourthDecade.size(); ++k)
            EXPECT_NEAR(vertical[35 + k], x(c.fourthDecade[k]), 1e-6) << c.fmax;
        EXPECT_NEAR(vertical.back(), w, 1e-6) << "the last line is the right edge";
        // Items 1 to 4 label 1, 10, 100 and 1000 Hz. The label sits at the line's position plus
        // 120 minus 100, so the first one is at about 1309 for a 4500 Hz axis.
        for (int item = 1; item <= 4; ++item)
            EXPECT_NEAR((view.labelLeft[{1, item}]), 120 + x(std::pow(10.0, item - 1)) - 100, 1e-6) << item;
        EXPECT_EQ(view.Pic(1).BackColor(), 0x123456) << "the robust graph keeps its colours";
    }
}

TEST_F(BodeGraphTest, DisplayModeColoursOnlyOnTheAnalyzerAndClosedLoopWindows) {
    // Monochrome runs first, so the second pass also shows that the colours do not depend on what
    // was set before.
    for (int mono : {1, 0}) {
        AnalyzerMonoMode = static_cast<std::int16_t>(mono);
        RecordingBodeView view(BodeWindow::Analyzer);
        DrawBodeAxes(view, 1);
        EXPECT_EQ(view.Pic(1).BackColor(), mono ? 0xFFFFFF : 0x808080);
        EXPECT_EQ(view.cursorColor[0], mono ? 0x000000 : 0x80FF80);
        EXPECT_EQ(view.cursorColor[1], view.cursorColor[0]);
        EXPECT_EQ(view.swatch[2], mono ? 0xFFFFFF : vb::QBColor(14));
        EXPECT_EQ(view.swatch[1], mono ? 0xFFFFFF : vb::QBColor(12));
        EXPECT_EQ(view.legendLines, mono);
        EXPECT_EQ(view.cursorHeight[0], 630) << "cursor pictures as high as the picture";
    }
    ClosedLoopMonoMode = 1;
    RecordingBodeView closed(BodeWindow::ClosedLoop);
    DrawBodeAxes(closed, 2);
    EXPECT_EQ(closed.Pic(2).BackColor(), 0xFFFFFF);
    EXPECT_TRUE(closed.swatch.empty());
    // These kinds ignore the display mode: the colours keep their initial values, with -1 meaning
    // not written. The velocity loop window still has its cursor bars sized.
    for (BodeWindow kind : {BodeWindow::PrintLayout, BodeWindow::RobustGraph, BodeWindow::VelocityLoop}) {
        RecordingBodeView view(kind);
        DrawBodeAxes(view, 1);
        EXPECT_EQ(view.Pic(1).BackColor(), 0x123456);
        EXPECT_EQ(view.cursorColor[0], -1);
        EXPECT_EQ(view.legendLines, -1);
        EXPECT_EQ(view.cursorHeight[0], kind == BodeWindow::VelocityLoop ? 630 : -1);
    }
}

TEST_F(BodeGraphTest, NothingWithoutADataFlag) {
    // Both flags are cleared, since either source of data could let the curves be drawn.
    AnalyzerMeasured = AnalyzerFileLoaded = false;
    RecordingBodeView view(BodeWindow::Analyzer);
    Draw(view, 1);
    EXPECT_EQ(view.Pic(1).polylines, 0);
    EXPECT_EQ(view.Pic(1).lines.size(), 5u + 8u + 27u + 5u) << "the grid only";
    EXPECT_TRUE(view.markerFreq.empty());
}

TEST_F(BodeGraphTest, OverlayOrderAndPens) {
    // `order` lists slot numbers from first to last drawn, so the last entry lies on top. With the
    // store full, the slot after the newest is the oldest: newest 3 gives 4, 5, 6, 7, 1, 2, 3. A
    // selected slot moves to the end.
    struct Case {
        const char* name;
        std::int16_t mode, slot, selected;
        bool full;
        std::vector<int> order;
    } cases[] = {
        {"overlay off", 0, 1, 0, false, {1}},
        {"four results", 1, 4, 0, false, {1, 2, 3, 4}},
        {"slot 2 selected", 1, 4, 2, false, {1, 3, 4, 2}},
        {"full, newest 3", 1, 3, 0, true, {4, 5, 6, 7, 1, 2, 3}},
        {"full, slot 5 selected", 1, 3, 5, true, {6, 7, 1, 2, 3, 4, 5}},
    };
    // The levels make the slots recognisable: at 300 - 600 * gain / 120, slot 1 starts at y = 250
    // and slot 7 at -50, still inside the clipping limit of -100.
    for (int s = 1; s <= kOverlaySlots; ++s) FillSlot(s, 10 * s);
    for (const Case& c : cases) {
        OverlayMode = c.mode;
        OverlaySlot = c.slot;
        OverlaySelected = c.selected;
        OverlayFull = c.full;
        EXPECT_EQ(OverlayDrawOrder(), c.order) << c.name;
        for (int mono : {0, 1}) {
            AnalyzerMonoMode = static_cast<std::int16_t>(mono);
            RecordingBodeView view(BodeWindow::Analyzer);
            Draw(view, 1);
            const auto curves = Curves(view.Pic(1));
            ASSERT_EQ(curves.size(), c.order.size()) << c.name;
            for (std::size_t p = 0; p < curves.size(); ++p) {
                const int slot = c.order[p];
                EXPECT_EQ(curves[p].size(), 499u) << "N - 1 segments";
                EXPECT_EQ(curves[p].front().color, mono ? 0 : vb::QBColor(OverlayColors[slot - 1])) << c.name;
                // In monochrome all curves are black, so the one on top is marked by width instead
                // of colour, and only while the overlay is on.
                const bool wide = mono && c.mode == 1 && p + 1 == curves.size();
                EXPECT_EQ(curves[p].front().width, wide ? 4 : 2) << c.name << " position " << p;
                EXPECT_EQ(curves[p].front().style, 0);
                // The slot's own data: gain 10 s dB at the first point.
                EXPECT_NEAR(curves[p].front().y1, std::nearbyint(300 - 600 * 10.0 * slot / 120), 0.5) << c.name;
            }
        }
    }
    // Slot, selection and full flag still hold the last case's values; with the mode at 0 they
    // must not add further curves.
    OverlayMode = 0;
    AnalyzerMonoMode = 0;
    RecordingBodeView off(BodeWindow::Analyzer);
    Draw(off, 1);
    EXPECT_EQ(CurveColours(off.Pic(1)), std::vector<VbColor>{0xFFFFFF});
}

TEST_F(BodeGraphTest, SlotButtonLeavesTheAnalyzerArraysWithTheCurrentResult) {
    for (int s = 1; s <= 3; ++s) FillSlot(s, 10 * s);
    FillCurve(AnalyzerGain, AnalyzerPhase, AnalyzerFreq, 500, 30);  // the current result, slot 3
    // Copied before drawing, because the check is that drawing other slots leaves the current
    // result in the analyzer vectors.
    const std::vector<double> current = AnalyzerGain;
    OverlayMode = 1;
    OverlaySlot = 3;
    OverlaySelected = 1;
    // 100 Hz lies near point 322 of the curve, where slot 1 holds about 10 - 3.2 = 6.8 and reads
    // "7". The current result from slot 3 would read 27.
    MarkerFreq1 = 100 * kBodeTwoPi;
    RecordingBodeView view(BodeWindow::Analyzer);
    Draw(view, 1);
    OverlaySelected = 0;
    EXPECT_EQ(AnalyzerGain, current);
    EXPECT_EQ(CurveColours(view.Pic(1)), SlotColours({2, 3, 1}));
    // The read-out is the value of the slot drawn last (slot 1, gain 10 - ...).
    EXPECT_EQ((view.markerValue[{1, 2}]), "7");
    EXPECT_EQ(view.buttons.slotColor[3], 0x808080);
    EXPECT_EQ(view.buttons.slotColor[1], 0xC0C0C0);
}

TEST_F(BodeGraphTest, MarkersAndTheirReadOuts) {
    struct Case {
        double hz;
        double firstHz;
        const char* text;
        bool line;
    } cases[] = {
        {1500, 0.1, "1500", true},
        {12.5, 0.1, "12.50", true},
        {5000, 0.1, "---", false},
        {0.5, 1.0, "---", false},  // below the first measured point
    };
    for (const Case& c : cases) {
        // Refilled on each pass because the last case starts its data at 1 Hz, which puts a 0.5 Hz
        // marker outside the measured range.
        FillSlot(1, 10, c.firstHz);
        MarkerFreq1 = c.hz * kBodeTwoPi;
        // A frequency of 0 leaves the second marker unset, so its box shows dashes throughout.
        MarkerFreq2 = 0;
        RecordingBodeView view(BodeWindow::Analyzer);
        Draw(view, 1);
        EXPECT_EQ(view.markerFreq[1], c.text) << c.hz;
        EXPECT_EQ(view.markerFreq[2], "---");
        const auto& lines = view.Pic(1).lines;
        // Width 3 picks out the marker, as the grid uses 1 and the curves 2 or 4.
        const auto wide = std::count_if(lines.begin(), lines.end(), [](const auto& l) { return l.width == 3; });
        EXPECT_EQ(wide, c.line ? 1 : 0) << c.hz;
        if (c.line) {
            EXPECT_NE((view.markerValue[{1, 2}]), "---");
            const auto it = std::find_if(lines.begin(), lines.end(), [](const auto& l) { return l.width == 3; });
            EXPECT_EQ(it->color, vb::QBColor(12));
            EXPECT_EQ(it->style, 0);
        } else {
            EXPECT_EQ((view.markerValue[{1, 2}]), "---");
        }
    }
    // The phase graph writes its row only; the frequency box belongs to the gain graph.
    FillSlot(1, 10);
    MarkerFreq1 = 100 * kBodeTwoPi;
    RecordingBodeView view(BodeWindow::Analyzer);
    // Row 2 of the read-out holds the gain and row 3 the phase, which is why the checks here use a
    // different row from the gain cases above.
    Draw(view, 2, 200, 90);
    EXPECT_TRUE(view.markerFreq.empty());
    EXPECT_FALSE((view.markerValue[{1, 3}]).empty());
}

TEST_F(BodeGraphTest, AnalyzerButtonsFollowTheSignalAndTheLegacyLabel) {
    struct Case {
        bool speed, legacy;
        std::map<int, bool> enabled;
    } cases[] = {
        {true, false, {{11, true}, {14, true}, {15, true}, {16, true}}},
        {false, false, {{11, false}, {14, false}}},
        {true, true, {{11, false}, {14, false}}},
    };
    for (const Case& c : cases) {
        for (BodeWindow kind : {BodeWindow::Analyzer, BodeWindow::PrintLayout}) {
            RecordingBodeView view(kind);
            view.buttons.speedFeedback = c.speed;
            view.buttons.legacyShown = c.legacy;
            Draw(view, 1);
            // The whole map is compared, so untouched buttons count too: when 11 and 14 are
            // disabled, 15 and 16 must not be written at all.
            EXPECT_EQ(view.buttons.enabled, c.enabled);
        }
    }
}

TEST_F(BodeGraphTest, FarValuesAreClippedNearThePicture) {
    // The limits are 100 above the picture and 100 below it, here -100 and 700, and values on a
    // limit pass unchanged.
    EXPECT_EQ(BoundGraphValue(-5000, 600), -100);
    EXPECT_EQ(BoundGraphValue(700, 600), 700);
    EXPECT_EQ(BoundGraphValue(700.5, 600), 700);
    EXPECT_EQ(BoundGraphValue(-100, 600), -100);
    // A gain far above the scale lands at -100.
    FillSlot(1, 10000);
    RecordingBodeView view(BodeWindow::Analyzer);
    Draw(view, 1);
    // Unclipped, the first point would lie at 300 - 600 * 10000 / 120 = -49700.
    EXPECT_EQ(Curves(view.Pic(1)).at(0).front().y1, -100);
    // The extremes come from the data before clipping, so scale fitting still sees the real range.
    EXPECT_EQ(AnalyzerGainMax, 10000);
    EXPECT_NEAR(AnalyzerGainMin, 10000 - 4.99, 1e-9);
    // The stored curve uses the same layout as the data, 500 points plus two leading elements, so
    // index 2 is the first point.
    EXPECT_EQ(GainCurveY.size(), 502u);
    EXPECT_EQ(GainCurveY[2], -100);
}

TEST_F(BodeGraphTest, PrintLayoutDrawsBlackAndHighlightsOnce) {
    for (int s = 1; s <= 3; ++s) FillSlot(s, 10 * s);
    OverlayMode = 1;
    OverlaySlot = 3;
    AnalyzerMonoMode = 1;
    // Slot 2 is drawn second and gets the wide pen. Unlike in the analyzer window, the last curve
    // stays at width 2 although monochrome and overlay are both on.
    OverlayHighlight = 2;
    RecordingBodeView view(BodeWindow::PrintLayout);
    Draw(view, 1);
    const auto curves = Curves(view.Pic(1));
    ASSERT_EQ(curves.size(), 3u);
    EXPECT_EQ(curves[0].front().width, 2);
    EXPECT_EQ(curves[1].front().width, 4);
    EXPECT_EQ(curves[2].front().width, 2);
    // Drawing the gain graph uses the highlight up, so the phase graph drawn next has no wide
    // curve.
    EXPECT_EQ(OverlayHighlight, 0);
    Draw(view, 2, 200, 90);
    for (const auto& c : Curves(view.Pic(2))) EXPECT_EQ(c.front().width, 2) << "only the gain graph shows it";
}

TEST_F(BodeGraphTest, LoopCurvesOfTheClosedLoopAndVelocityLoopWindows) {
    FillCurve(ClosedLoopGain, ClosedLoopPhase, ClosedLoopFreq, 500, -3);
    FillCurve(VloopRespGain, VloopRespPhase, VloopRespFreq, 500, 6);
    RecordingBodeView closed(BodeWindow::ClosedLoop);
    Draw(closed, 1);
    ASSERT_EQ(Curves(closed.Pic(1)).size(), 1u);
    EXPECT_EQ(Curves(closed.Pic(1))[0].size(), 499u);
    EXPECT_EQ(Curves(closed.Pic(1))[0].front().color, 0xFFFFFF);
    EXPECT_EQ(Curves(closed.Pic(1))[0].front().width, 2);
    // The curve only falls from its starting level, so the maximum is the first point.
    EXPECT_EQ(ClosedLoopGainMax, -3);
    ClosedLoopMonoMode = 1;
    Draw(closed, 2, 200, 90);
    EXPECT_EQ(Curves(closed.Pic(2))[0].front().color, 0);
    EXPECT_NEAR(ClosedLoopPhaseMin, -0.3 * 499, 1e-9);
    RecordingBodeView vloop(BodeWindow::VelocityLoop);
    Draw(vloop, 1);
    EXPECT_EQ(VloopGainMax, 6);
    EXPECT_EQ(ClosedLoopGainMax, -3) << "each family keeps its own extremes";
}

TEST_F(BodeGraphTest, AZeroDivisionFailsTheLoopCurvesWithItsReport) {
    FillCurve(ClosedLoopGain, ClosedLoopPhase, ClosedLoopFreq, 500, -3);
    // A value the data cannot produce, so finding -3 afterwards proves that this call wrote the
    // extreme before it failed.
    ClosedLoopGainMax = 77;
    RecordingBodeView closed(BodeWindow::ClosedLoop);
    DrawBodeAxes(closed, 1);
    std::int32_t zero = 300, perDiv = 0;
    // The error is caught inside: the caller gets false, the user gets the message, and no part of
    // the curve is drawn.
    EXPECT_FALSE(DrawLoopCurves(closed, zero, perDiv, 1));
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0039"});
    EXPECT_EQ(ClosedLoopGainMax, -3) << "the extremes found so far are kept";
    EXPECT_EQ(closed.Pic(1).polylines, 0);
    // The analyzer window's drawing passes the error to its caller.
    RecordingBodeView view(BodeWindow::Analyzer);
    DrawBodeAxes(view, 1);
    // Here no handler stands in between, so callers that draw the analyzer window must be ready
    // for VbError.
    EXPECT_THROW(DrawBodeCurves(view, zero, perDiv, 1), vb::VbError);
}

TEST_F(BodeGraphTest, ACorruptPointCountReadsNothingOutsideTheVectors) {
    // Set only after SetUp has filled the slot, because FillSlot takes its length from this count.
    // The vectors still hold 500 points, hence 499 segments.
    AnalyzerPointCount = 30000;
    RecordingBodeView view(BodeWindow::Analyzer);
    Draw(view, 1);
    EXPECT_EQ(Curves(view.Pic(1)).at(0).size(), 499u);
}

}  // namespace
}  // namespace twr::tuning
