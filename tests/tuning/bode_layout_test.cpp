// The layout of the resizable gain/phase windows on fake hosts of the three kinds: the minimum
// size, equal graphs with the phase graph 540 below, the labels and buttons lined up with them,
// the cursor kept at its relative place and shown again, and nothing while minimised.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "support/twr_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_view.h"

namespace twr::tuning {
namespace {

// Builds the key of one element of a control array, for example "Label3(0)".
std::string Item(const char* n, int k) { return std::string(n) + "(" + std::to_string(k) + ")"; }

// A design of each kind: the graphs, the right-hand column and the labels around the graphs.
void Design(RecordingBodeView& v) {
    LayoutControls& c = v.controls;
    c["Picture1"] = {600, 600, 5000, 1600};
    // The design leaves 600 between the graphs, or 900 in the default kind, so the gap of 540 that
    // the tests expect can only come from the layout code.
    c["Picture2"] = {600, 2800, 5000, 1600};
    c["Picture7"] = {6000, 6000, 3300, 600};
    for (int k = 0; k <= 5; ++k) {
        c[Item("Label3", k)] = {600, 2200, 500, 225};
        c[Item("Label4", k)] = {600, 4400, 500, 225};
    }
    for (int k = 0; k <= 6; ++k) {
        c[Item("Label15", k)] = {100, 600, 450, 195};
        c[Item("Label16", k)] = {100, 2800, 450, 195};
    }
    // These tops start at 0, so a passing check on one of them shows that the layout moved it.
    for (const char* n : {"Label17", "Label18", "Label20", "Label21", "Combo1", "Combo2", "Label12", "Label13"})
        c[n] = {100, 0, 450, 255};
    for (int k = 0; k < 2; ++k) {
        c[Item("Command3", k)] = {100, 0, 300, 195};
        c[Item("Command4", k)] = {100, 0, 300, 195};
    }
    switch (v.kind) {
    case BodeWindow::Analyzer:
        c["SSTab1"] = {5700, 480, 3600, 2280};
        c["SSTab2"] = {5700, 2800, 3600, 2000};
        c["Picture6"] = {5700, 5000, 3600, 600};
        break;
    case BodeWindow::ClosedLoop:
        c["Picture3(1)"] = {5700, 3000, 2000, 1200};
        c["Picture6"] = {5700, 2400, 2000, 500};
        c["Picture4"] = {5700, 1500, 2000, 600};
        break;
    default:
        c["SSTab1"] = {100, 100, 7000, 6800};
        c["Picture9"] = {115, 425, 6970, 6475};
        // Has to follow the common assignment above, which it partly overrides.
        c["Picture1"].top = 300;
        c["Picture3(1)"] = {7300, 4000, 2000, 1200};
        c["Command12"] = {7300, 3000, 2000, 400};
        break;
    }
    v.ApplyLayout(c);
    // Applying the design counts as a layout; the reset makes the tests count only what the code
    // under test applies.
    v.layouts = 0;
}

class BodeLayoutTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        for (int i = 0; i < 10; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    // Must outlive `scoped`, which is declared after it and so destroyed before it.
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(BodeLayoutTest, GraphsOfEqualSizeWithThePhaseGraphBelow) {
    struct Case {
        BodeWindow kind;
        int minW, minH;
    } kinds[] = {{BodeWindow::Analyzer, 9500, 7800},
                 {BodeWindow::ClosedLoop, 9435, 7500},
                 {BodeWindow::VelocityLoop, 9645, 7755}};
    for (const Case& k : kinds) {
        // The first size is below the minimum of all three kinds in both directions, so the window
        // has to grow; the other two are above it and leave room to spare.
        for (auto [w, h] : {std::pair{9000, 7000}, std::pair{12000, 9000}, std::pair{15000, 11000}}) {
            SCOPED_TRACE(::testing::Message() << static_cast<int>(k.kind) << " " << w << "x" << h);
            RecordingBodeView v(k.kind);
            Design(v);
            v.innerWidth = w;
            v.innerHeight = h;
            // The minimum height is passed before the minimum width, the reverse of the order in
            // the case table.
            LayoutAnalyzerWindow(v, k.minH, k.minW);
            EXPECT_GE(v.innerWidth, k.minW);
            EXPECT_GE(v.innerHeight, k.minH);
            const LayoutRect g1 = v.controls["Picture1"], g2 = v.controls["Picture2"];
            EXPECT_EQ(g1.height, g2.height);
            EXPECT_EQ(g1.width, g2.width);
            EXPECT_GT(g1.height, 0);
            EXPECT_GT(g1.width, 0);
            // Equal heights and this fixed gap together decide both tops, and the positions
            // checked below are all measured from the two graphs.
            EXPECT_EQ(g2.top, g1.top + g1.height + 540);
            // The labels under each graph, the right one at the graph's right - 800.
            EXPECT_EQ(v.controls["Label3(0)"].top, g1.top + g1.height + 5);
            EXPECT_EQ(v.controls["Label4(5)"].left, g2.left + g2.width - 800);
            EXPECT_EQ(v.controls["Label15(0)"].top, g1.top);
            EXPECT_EQ(v.controls["Label16(6)"].top, g2.top + g2.height - 165);
            // The button's bottom edge meets the top of the phase graph, so its top depends on its
            // own height.
            EXPECT_EQ(v.controls["Command4(0)"].top + v.controls["Command4(0)"].height, g2.top);
            EXPECT_EQ(v.controls["Combo2"].top, g2.top + g2.height + 240);
            // The axes were drawn on the new pictures.
            EXPECT_EQ(BodePicWidth, g2.width);
            if (k.kind == BodeWindow::Analyzer) {
                EXPECT_EQ(g1.left + g1.width, v.controls["SSTab1"].left - 50);
            }
        }
    }
}

TEST_F(BodeLayoutTest, TheCursorKeepsItsRelativePlace) {
    RecordingBodeView v(BodeWindow::Analyzer);
    Design(v);
    v.innerWidth = 10000;
    // A first pass settles the graph width, so that the bars can be placed at a known fraction of
    // it.
    LayoutAnalyzerWindow(v, 7800, 9500);
    const double w0 = v.controls["Picture1"].width;
    v.cursorLeft = {std::nearbyint(0.6 * w0), std::nearbyint(0.6 * w0)};
    v.innerWidth = 14000;
    LayoutAnalyzerWindow(v, 7800, 9500);
    const double w1 = v.controls["Picture1"].width;
    EXPECT_GT(w1, w0);
    // The place is kept as a fraction of the width, not as a distance from the left edge. The
    // tolerance leaves room for rounding to whole units.
    EXPECT_NEAR(v.cursorLeft[0] / w1, 0.6, 0.001);
    EXPECT_EQ(v.cursorLeft[1], v.cursorLeft[0]);
    // A bar beyond the drawing stops 30 before its edge.
    v.cursorLeft = {w1, w1};
    v.innerWidth = 11000;
    LayoutAnalyzerWindow(v, 7800, 9500);
    EXPECT_EQ(v.cursorLeft[0], BodePicWidth - 30);
    EXPECT_EQ(v.cursorLeft[1], BodePicWidth - 30);
}

TEST_F(BodeLayoutTest, AShownCursorIsShownAgainWithItsReadOut) {
    AnalyzerPointCount = 500;
    // This fixture fills no curves, so the test supplies the frequencies and gains that the cursor
    // read-out needs.
    AnalyzerFreq.assign(kAnalyzerVectorSize, 0.0);
    AnalyzerGain.assign(kAnalyzerVectorSize, 0.0);
    AnalyzerFreq[1] = 500;
    for (int i = 2; i < 502; ++i) {
        // The factor 45000 is 4500 / 0.1, the span of the axis from its first to its last
        // frequency.
        AnalyzerFreq[static_cast<std::size_t>(i)] = 0.1 * std::pow(45000.0, (i - 2) / 499.0) * 6.283185308;
        AnalyzerGain[static_cast<std::size_t>(i)] = i;
    }
    RecordingBodeView v(BodeWindow::Analyzer);
    Design(v);
    // Marks the cursor as shown before the layout runs. The flag must be 1 again at the end, so
    // hiding and showing have to come in pairs.
    v.cursorFlag = 1;
    v.cursorLeft = {2500, 2500};
    v.innerHeight = 9000;
    LayoutAnalyzerWindow(v, 7800, 9500);
    EXPECT_EQ(v.cursorFlag, 1);
    EXPECT_TRUE(v.cursorVisible[0] && v.cursorVisible[1]);
    // The bars follow the new height of the graph; with the old height they would not span it
    // after a resize.
    EXPECT_EQ(v.cursorHeight[0], v.controls["Picture1"].height);
    EXPECT_NE(v.readout[1], "b") << "read again";
}

TEST_F(BodeLayoutTest, NothingMovesWhileMinimised) {
    RecordingBodeView v(BodeWindow::ClosedLoop);
    Design(v);
    const LayoutControls before = v.controls;
    v.minimized = true;
    // A new width gives the layout something to do, so unchanged controls show that the minimised
    // state stopped it.
    v.innerWidth = 15000;
    LayoutAnalyzerWindow(v, 7500, 9435);
    EXPECT_EQ(v.controls, before);
    EXPECT_EQ(v.layouts, 0);
    EXPECT_EQ(v.Pic(1).clears, 1) << "only the design's colour";
}

}  // namespace
}  // namespace twr::tuning
