// The cursor read-out and the scale and cursor controls of the gain/phase graphs, on fake hosts of
// the window kinds: the point under the cursor, the shift, typed and fitted scales, the text check
// of the value per division, the scale read from the captions and the cursor drag.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "tuning/analyzer_result.h"
#include "tuning/bode_view.h"

namespace twr::tuning {
namespace {

// The vectors hold angular frequency while the read-out is in Hz, so the fill multiplies by this
// factor and the expected values do not.
constexpr double kTwoPi = 6.283185308;

// n points in the vector layout: frequencies log-spaced from firstHz to topHz, the value of
// point i (i = 2 ..) given by `value`.
template <typename F>
void Fill(std::vector<double>& v, int n, F value) {
    // Clearing the whole vector first leaves zeros after the last point, index n + 1. Element 0
    // holds 1, element 1 the point count, and the data start at index 2.
    v.assign(kAnalyzerVectorSize, 0.0);
    v[0] = 1;
    v[1] = n;
    for (int i = 2; i <= n + 1; ++i) v[static_cast<std::size_t>(i)] = value(i);
}
void FillFreq(std::vector<double>& v, int n, double firstHz, double topHz) {
    // The exponent runs from 0 at i = 2 to 1 at i = n + 1, so both end points are hit exactly:
    // with n = 500, index 2 holds firstHz and index 501 holds topHz. n must be above 1, or the
    // division is 0 / 0.
    Fill(v, n, [&](int i) { return firstHz * std::pow(topHz / firstHz, (i - 2.0) / (n - 1)) * kTwoPi; });
}

class BodeControlsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
        // The presses are queued before the scripted host is installed. Twenty is ample:
        // DivisionTextCheck raises the most messages here, five.
        for (int i = 0; i < 20; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
        // These globals are shared by the drawing and cursor code. The count must agree with
        // element 1 of the vectors filled below.
        AnalyzerPointCount = 500;
        AnalyzerMeasured = true;
        AnalyzerGraphReady = true;
        FillFreq(AnalyzerFreq, 500, 0.1, 4500);
        Fill(AnalyzerGain, 500, [](int i) { return 1000.0 + i; });  // the index, readable back
        Fill(AnalyzerPhase, 500, [](int i) { return -1.0 * i; });
        // Series order is gain, phase, frequency. The slot receives copies, so a test that later
        // edits an Analyzer vector leaves the slot as it was.
        auto& slot = OverlayStore[0].series;
        slot[0] = AnalyzerGain;
        slot[1] = AnalyzerPhase;
        slot[2] = AnalyzerFreq;
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the scripted host is withdrawn first, then the startup state,
        // then the base fixture.
        scoped.reset();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Graph numbers start at 1 while the caption arrays start at 0.
    static std::vector<std::string> Captions(const RecordingBodeView& v, int graph) {
        return {v.captions[static_cast<std::size_t>(graph - 1)].begin(),
                v.captions[static_cast<std::size_t>(graph - 1)].end()};
    }

    forms::ScriptedUi ui;
    // Declared after ui so that it is destroyed first and the host it refers to is still alive,
    // even if TearDown did not run.
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(BodeControlsTest, CursorReadsThePointUnderIt) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    DrawBodeAxes(view, 1);
    double g = 0, p = 0, f = 0;
    // Half of the 499 steps is 249.5; added to the first index 2 and cut down, that agrees with
    // index 251, whose gain was filled as 1000 + 251.
    ASSERT_TRUE(ReadBodeCursor(view, 3000, g, p, f));
    EXPECT_EQ(g, 1251) << "point index 251 at W/2";
    ASSERT_TRUE(ReadBodeCursor(view, 6000, g, p, f));
    EXPECT_EQ(g, 1501) << "the right edge reads index 501";
    // The read-out is floored to two decimals, so it may fall up to 0.01 short of 4500.
    EXPECT_NEAR(f, 4500, 0.011);
    // A position past the right edge still counts as a successful read: the call returns true and
    // writes zeros, unlike the refused reads in CursorWithoutDataKeepsItsReadOut.
    ASSERT_TRUE(ReadBodeCursor(view, 6100, g, p, f));
    EXPECT_EQ(g, 0) << "beyond the curves";
    EXPECT_EQ(f, 0);

    // Floored to two decimals.
    for (auto [value, read] : {std::pair{-12.345, -12.35}, std::pair{12.349, 12.34}}) {
        // The two values tell flooring from its neighbours: truncation would turn -12.345 into
        // -12.34, and rounding would turn 12.349 into 12.35. The edit goes to the live analyzer
        // vector, not to the slot copy.
        AnalyzerGain[251] = value;
        ReadBodeCursor(view, 3000, g, p, f);
        EXPECT_EQ(g, read) << value;
    }
}

TEST_F(BodeControlsTest, CursorWithoutDataKeepsItsReadOut) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    DrawBodeAxes(view, 1);
    // The value plays two parts: 0 clears the last frequency, at index 501, while 30000 and -1 are
    // written over the point count in element 1.
    for (double top : {0.0, 30000.0, -1.0}) {
        SCOPED_TRACE(top);
        // Refilled on each pass because the previous one damaged the vector.
        FillFreq(AnalyzerFreq, 500, 0.1, 4500);
        if (top == 0)
            AnalyzerFreq[501] = 0;
        else
            AnalyzerFreq[1] = top;  // a corrupted point count
        // Nonzero starting values separate a refused read, which leaves its arguments alone, from
        // a read beyond the curves, which writes zeros.
        double g = 7, p = 8, f = 9;
        EXPECT_FALSE(ReadBodeCursor(view, 3000, g, p, f));
        EXPECT_EQ(g, 7);
        EXPECT_EQ(f, 9);
        // Starts at 0 on each pass so that the toggle opens the panel. It opens even though the
        // read fails, and the old texts stay.
        std::int16_t shown = 0;
        view.readout = {"a", "b", "c"};
        ToggleBodeCursorPanel(view, shown);
        EXPECT_EQ(view.readout[0], "a");
        EXPECT_EQ(shown, 1);
    }
}

TEST_F(BodeControlsTest, LegacyDataSkipsThePointsBelowTheAxis) {
    BodeFreqMax = 2000;
    AnalyzerPointCount = 300;
    FillFreq(AnalyzerFreq, 300, 0.1, 2000);
    // Indices 2 and 3 lie below the axis start of 0.1 Hz and have to be skipped; index 4 lies on
    // it and must count, hence the expected gain 1004.
    AnalyzerFreq[2] = 0.06 * kTwoPi;
    AnalyzerFreq[3] = 0.08 * kTwoPi;
    // Built from kBodePi instead of this file's rounded constant, since an exact comparison could
    // fail on a difference in the last digits.
    AnalyzerFreq[4] = 0.1 * 2 * kBodePi;  // at the axis start exactly
    // Keeps the frequencies rising: the filled value at index 6 is about 0.114 Hz.
    AnalyzerFreq[5] = 0.11 * kTwoPi;
    Fill(AnalyzerGain, 300, [](int i) { return 1000.0 + i; });
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    DrawBodeAxes(view, 1);
    double g = 0, p = 0, f = 0;
    ReadBodeCursor(view, 0, g, p, f);
    EXPECT_EQ(g, 1004) << "g = 2, point index 4";
}

TEST_F(BodeControlsTest, EachWindowReadsItsOwnCurves) {
    // The bases 2000 and 3000 name the source of a reading, as the analyzer's own gains start at
    // 1002.
    Fill(VloopRespGain, 500, [](int i) { return 2000.0 + i; });
    Fill(VloopRespPhase, 500, [](int) { return 0.0; });
    FillFreq(VloopRespFreq, 500, 0.1, 4500);
    Fill(ClosedLoopGain, 500, [](int i) { return 3000.0 + i; });
    Fill(ClosedLoopPhase, 500, [](int) { return 0.0; });
    FillFreq(ClosedLoopFreq, 500, 0.1, 4500);
    for (auto [kind, base] : {std::pair{BodeWindow::VelocityLoop, 2000.0}, std::pair{BodeWindow::ClosedLoop, 3000.0}}) {
        RecordingBodeView view(kind, 6000, 600);
        DrawBodeAxes(view, 1);
        double g = 0, p = 0, f = 0;
        ReadBodeCursor(view, 3000, g, p, f);
        EXPECT_EQ(g, base + 251);
    }
    // The point count always comes from the analyzer's frequencies.
    VloopRespGain[1] = 100;
    // The velocity loop's gain vector now claims 100 points, yet the cursor still reaches index
    // 251.
    RecordingBodeView vloop(BodeWindow::VelocityLoop, 6000, 600);
    DrawBodeAxes(vloop, 1);
    double g = 0, p = 0, f = 0;
    ReadBodeCursor(vloop, 3000, g, p, f);
    EXPECT_EQ(g, 2251);
}

TEST_F(BodeControlsTest, ToggleShowsTheCursorWithItsReadOutAndHidesIt) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    DrawBodeAxes(view, 1);
    // Both bars stand at half the width, so the read-out comes from index 251: gain 1251, phase
    // -251.
    view.cursorLeft = {3000, 3000};
    std::int16_t shown = 0;
    ToggleBodeCursorPanel(view, shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view.tab, 1);
    EXPECT_TRUE(view.cursorVisible[0] && view.cursorVisible[1]);
    // 30 more than the drawing height of 600.
    EXPECT_EQ(view.cursorHeight[1], 630);
    EXPECT_EQ(view.readout[1], "1251");
    EXPECT_EQ(view.readout[2], "-251");
    ToggleBodeCursorPanel(view, shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(view.tab, 0);
    EXPECT_FALSE(view.cursorVisible[0] || view.cursorVisible[1]);
    // Other windows have no tab to switch.
    RecordingBodeView closed(BodeWindow::ClosedLoop);
    // The flag is back at 0, so this call opens the panel; the tab keeps its initial -1.
    ToggleBodeCursorPanel(closed, shown);
    EXPECT_EQ(closed.tab, -1);
}

TEST_F(BodeControlsTest, FittedDivisions) {
    struct Case {
        int graph, range, division;
    } cases[] = {{1, 29, 5}, {1, 30, 10},  {1, 599, 100},  {1, 600, 105},
                 {1, 0, 5},  {2, 149, 30}, {2, 2099, 420}, {2, 2100, 425}};
    // The cases fit the next multiple of 5 strictly above range / 6 for graph 1 and range / 5 for
    // graph 2. So 599 / 6 = 99.8 gives 100, exactly 100 gives 105, and 2099 / 5 = 419.8 gives 420.
    for (const Case& c : cases) EXPECT_EQ(FittedDivision(c.graph, c.range), c.division) << c.graph << " " << c.range;
}

TEST_F(BodeControlsTest, OptimiseFitsTheDataFromTheBottom) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    const double h = view.PictureHeight(1);
    // The range 34 gives 34 / 6 = 5.7 and so 10 per division. The bottom caption is the multiple
    // of 10 below 13, which puts the zero line one division under the picture.
    OptimizeGraphScale(view, 1, 13, 47);
    EXPECT_EQ(Captions(view, 1), (std::vector<std::string>{"70", "60", "50", "40", "30", "20", "10"}));
    EXPECT_EQ(view.zeroY[0], std::nearbyint(h + h / 6));
    EXPECT_EQ(view.perDiv[0], 10);
    EXPECT_EQ(view.box[0], "10");
    EXPECT_GT(view.Pic(1).polylines, 0) << "redrawn";
    // A minimum that is itself a multiple still gets a division below it: -40 leads to a bottom
    // caption of -50.
    OptimizeGraphScale(view, 1, -40, 0);
    EXPECT_EQ(view.captions[0][6], "-50");
    OptimizeGraphScale(view, 1, -70, -35);
    EXPECT_EQ(view.captions[0][6], "-80");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(BodeControlsTest, OptimiseWithoutAResult) {
    RecordingBodeView view(BodeWindow::Analyzer);
    AnalyzerMeasured = false;
    OptimizeGraphScale(view, 1, 13, 47);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0113"});
    EXPECT_EQ(view.captions[0][0], "80");
    // The shown messages accumulate, so a count still at one means the second call stayed silent.
    AnalyzerGraphReady = false;
    OptimizeGraphScale(view, 1, 13, 47);
    EXPECT_EQ(Shown().size(), 1u) << "nothing before any result was drawn";
}

TEST_F(BodeControlsTest, ATypedDivisionRespacesAroundTheMiddleCaption) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    const double h = view.PictureHeight(1);
    // The middle caption, 20, keeps its place while the others move to steps of 10. Zero then lies
    // two divisions below the middle: for h = 600 that is 300 + 200 = 500.
    view.box[0] = "10";
    ApplyAxisDivision(view, 1);
    EXPECT_EQ(Captions(view, 1), (std::vector<std::string>{"50", "40", "30", "20", "10", "0", "-10"}));
    EXPECT_EQ(view.zeroY[0], std::nearbyint(h / 2 + 20 * h / 60));
    EXPECT_EQ(view.perDiv[0], 10);
    EXPECT_GT(view.Pic(1).polylines, 0);
    // A refused text changes nothing.
    view.box[0] = "0";
    ApplyAxisDivision(view, 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0014"});
    EXPECT_EQ(view.perDiv[0], 10);
}

TEST_F(BodeControlsTest, DivisionTextCheck) {
    struct Case {
        const char* typed;
        std::int16_t refused;
        const char* after;
    } cases[] = {{"1234", 1, "123"}, {"12a", 1, "12a"}, {"", 1, ""},    {" 45 ", 0, " 45 "},
                 {"999", 0, "999"},  {"0", 1, "0"},     {"-5", 1, "-5"}};
    for (const Case& c : cases) {
        RecordingBodeView view(BodeWindow::Analyzer);
        view.box[1] = c.typed;
        // Messages pile up over the cases, so the check compares with the count before the call.
        const std::size_t before = Shown().size();
        EXPECT_EQ(ChkAxisDivText(view, 2), c.refused) << c.typed;
        EXPECT_EQ(view.box[1], c.after) << c.typed;
        EXPECT_EQ(Shown().size(), before + (c.refused ? 1u : 0u)) << c.typed;
        if (c.refused) {
            EXPECT_EQ(Shown().back(), "0014");
            EXPECT_EQ(view.focused, 2);
            // The selection covers the text as left in the box, so "1234" ends with three
            // characters selected.
            EXPECT_EQ(view.selLength[1], static_cast<int>(std::string(c.after).size()));
        }
    }
}

TEST_F(BodeControlsTest, ShiftMovesByOneDivisionWithinTheLimit) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    const double h = view.PictureHeight(1);
    // Direction 0 lowers the captions by one division and moves the zero line up by h / 6;
    // direction 1 does the reverse.
    ShiftGraphScale(view, 1, 0);
    EXPECT_EQ(Captions(view, 1), (std::vector<std::string>{"60", "40", "20", "0", "-20", "-40", "-60"}));
    EXPECT_EQ(view.zeroY[0], std::nearbyint(400 - h / 6));
    ShiftGraphScale(view, 1, 1);
    EXPECT_EQ(view.captions[0][0], "80");
    EXPECT_EQ(view.zeroY[0], 400);
    // At 999 per division the index-1 shift stops once caption 0 would pass 9999.
    view.perDiv[0] = 999;
    view.box[0] = "999";
    // Around a middle caption of 20 the top becomes 20 + 3 * 999 = 3017. Six shifts bring it to
    // 9011, and a seventh would make 10010.
    ApplyAxisDivision(view, 1);
    int changes = 0;
    for (int k = 0; k < 20; ++k) {
        // Captions and zero line must move together or not at all; if only one moved, the curves
        // would no longer match their scale.
        const auto before = view.captions[0];
        const auto zero = view.zeroY[0];
        ShiftGraphScale(view, 1, 1);
        if (view.captions[0] != before) {
            ++changes;
            EXPECT_NE(view.zeroY[0], zero);
        } else {
            EXPECT_EQ(view.zeroY[0], zero);
        }
    }
    EXPECT_LE(std::stoi(view.captions[0][0]), 9999);
    EXPECT_GT(std::stoi(view.captions[0][0]) + 999, 9999);
    // Fewer changes than passes proves that the limit was reached inside the loop.
    EXPECT_LT(changes, 20);
    // Another direction only redraws; no result, nothing.
    const auto kept = view.captions[0];
    // Clearing first ties the polylines counted below to the redraw.
    view.Pic(1).Cls();
    ShiftGraphScale(view, 1, 2);
    EXPECT_EQ(view.captions[0], kept);
    EXPECT_GT(view.Pic(1).polylines, 0);
    AnalyzerGraphReady = false;
    ShiftGraphScale(view, 1, 0);
    EXPECT_EQ(view.captions[0], kept);
}

TEST_F(BodeControlsTest, DivisionsReadFromTheCaptions) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    view.captions[0] = {"60", "40", "20", "0", "-20", "-40", "-60"};
    view.captions[1] = {"180", "90", "0", "-90", "-180", "-270", "-360"};
    // The division is the step between captions, 60 - 40 = 20 and 180 - 90 = 90. Graph 2 has -90
    // in the middle, so its zero line lies one division above the centre.
    ReadAxisDivisions(view);
    EXPECT_EQ(view.perDiv[0], 20);
    EXPECT_EQ(view.box[0], "20");
    EXPECT_EQ(view.perDiv[1], 90);
    const double h = view.PictureHeight(2);
    EXPECT_EQ(view.zeroY[0], std::nearbyint(h / 2));
    EXPECT_EQ(view.zeroY[1], std::nearbyint(h / 2 - 90 * h / (6 * 90)));
    RecordingBodeView print(BodeWindow::PrintLayout, 6000, 600);
    print.captions[0] = view.captions[0];
    ReadAxisDivisions(print);
    EXPECT_EQ(print.perDiv[0], 20);
    EXPECT_EQ(print.boxWrites[0] + print.boxWrites[1], 0) << "the print layout has no boxes";
}

TEST_F(BodeControlsTest, CursorDragStaysInsideTheGraph) {
    RecordingBodeView view(BodeWindow::Analyzer, 6000, 600);
    view.cursorLeft = {3000, 3000};
    struct Case {
        int bar;
        double x, grab, left;
    } cases[] = {{0, 100, 20, 3080}, {1, 5000, 0, 5920}, {0, -9000, 0, 0}, {1, 6500, 0, 5920}, {0, -30, 10, 5880}};
    // The cases run on from one another: the new place is the old one plus x minus grab, held
    // between 0 and 5920, which is 80 short of the width. So 3000 + 100 - 20 = 3080, then 8080 is
    // cut to 5920. Either bar moves both.
    for (const Case& c : cases) {
        TrackBodeCursor(view, c.bar, c.x, c.grab);
        EXPECT_EQ(view.cursorLeft[0], c.left) << c.x;
        EXPECT_EQ(view.cursorLeft[1], c.left) << c.x;
    }
}

}  // namespace
}  // namespace twr::tuning
