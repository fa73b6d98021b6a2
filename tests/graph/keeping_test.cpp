// Cursor statistics through the math library, the multi-axis merge, the kept record, cursor
// rescaling and the menu permissions.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/shell.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "recording_window.h"

using namespace twr;
using namespace twr::graph;

namespace {

// Runs clsGraph2 against a recording window and, for the menu test, a shell that logs its
// SetMenuState calls in order. Most tests fill the current record through Measure, whose values
// encode base, channel and sample, so a wrong number tells which record or channel it came from.
// The merge and keep tests then overwrite that record and check what the stored copies give back.
// Application and graph state are global, so the fixture resets them around each test.
class RecordingShell : public app::MainShell {
public:
    void SetMenuState(std::int16_t code, std::int16_t flag) override { calls.push_back({code, flag}); }
    void SetToolbarButton(std::int16_t, std::int16_t) override {}
    std::string Caption() const override { return {}; }
    void SetCaption(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    std::string ActiveChildName() const override { return {}; }
    std::vector<std::pair<int, int>> calls;
};

// Gives the number of the VbError thrown by the call, or 0 if it returns normally. Other
// exceptions pass through and fail the test.
int KeepingErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::VbError& e) {
        return e.number;
    }
    return 0;
}

class GraphKeepingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        g.Init(&window, nullptr, nullptr, "", 0);
    }
    void TearDown() override {
        // The shell of the menu test is a local of the test body and is already destroyed here, so
        // the global pointer is dropped before anything else runs.
        app::SetShell(nullptr);
        Reset();
    }
    static void Reset() {
        app::ResetAppState();
        ResetGraphState();
    }
    // A record of `count` samples: analog channel ch holds base + ch * 100 + i (all three
    // channels), digital channel ch holds base + ch.
    void Measure(int base, std::int32_t count) {
        g.SetBuffSize(count);
        for (int i = 0; i < count; ++i) {
            g.SetTimeSum(i, i);
            for (int ch = 0; ch < 3; ++ch) g.SetACh(ch, i, base + ch * 100 + i);
            for (int ch = 0; ch < 4; ++ch) g.SetDCh(ch, i, static_cast<std::int16_t>(base + ch));
        }
    }
    // Declared before g, which gets its address in Init, so that it is destroyed after g.
    test::RecordingWindow window;
    clsGraph2 g;
};

TEST_F(GraphKeepingTest, ReCalcGivesTheStatisticsBetweenTheCursors) {
    Measure(0, 10);  // channel 1: 100..109
    double max = -1, min = -1, mean = -1;
    g.ReCalc(1, 2, 4, max, min, mean);
    EXPECT_EQ(max, 104);
    EXPECT_EQ(min, 102);
    // The "mean" is the root mean square: sqrt(31829 / 3) = 103.0032, where the plain average of
    // 102, 103 and 104 would be 103.
    EXPECT_NEAR(mean, std::sqrt((102.0 * 102 + 103 * 103 + 104 * 104) / 3), 1e-9);

    // Cursors past the record: only the record's samples count, not the zero padding behind it.
    g.ReCalc(0, 8, 5000, max, min, mean);
    EXPECT_EQ(max, 9);
    EXPECT_EQ(min, 8);
    // The cursors may come in either order, and the lower one is cut to the first sample: 9 and
    // -40 cover samples 0 to 9.
    g.ReCalc(0, 9, -40, max, min, mean);
    EXPECT_EQ(max, 9);
    EXPECT_EQ(min, 0);

    // Channel 3 leaves the outputs.
    max = min = mean = 42;
    g.ReCalc(3, 0, 9, max, min, mean);
    EXPECT_EQ(max, 42);
    EXPECT_EQ(min, 42);
    EXPECT_EQ(mean, 42);
}

TEST_F(GraphKeepingTest, ReCalcOfTheHistorySlotOnDisplay) {
    Measure(1000, 5);
    g.SetGraphDataOK(true);
    g.Add_HistData();
    g.Show_HistData(0, window, 1);
    Measure(0, 3);  // a later record on display
    double max = 0, min = 0, mean = 0;
    // The last argument false selects the slot drawn by Show_HistData, so that call has to come
    // first. The slot holds 1000 to 1004 and the current record 0 to 2, so the two sources cannot
    // be confused.
    g.ReCalc(0, 0, 100, max, min, mean, false);
    EXPECT_EQ(max, 1004) << "the drawn slot, up to its own count";
    EXPECT_EQ(min, 1000);
    g.ReCalc(0, 0, 100, max, min, mean);
    EXPECT_EQ(max, 2);
}

TEST_F(GraphKeepingTest, GrpDtStreMergesTheAxes) {
    app::AmplifierType = 12;
    AnaChAxis[0] = 1;
    AnaChAxis[1] = 2;
    AnaChAxis[2] = -1;
    AnaChAxis[11] = 5;
    DigChAxis = {1, 2, -1, 2};
    Measure(10, 20);
    // Each call takes over the channels assigned to that axis from the current record, so it has
    // to run before the next Measure overwrites them. GrpDtRet then makes the merged channels the
    // current record: channel 0 reads 10 + 3 = 13 from the first measurement, channel 1 reads 20 +
    // 100 + 3 = 123 from the second.
    g.GrpDtStre(1);
    Measure(20, 20);
    g.GrpDtStre(2);
    g.GrpDtRet();
    EXPECT_EQ(g.ACh(0, 3), 13) << "axis 1";
    EXPECT_EQ(g.ACh(1, 3), 123) << "axis 2";
    EXPECT_EQ(g.ACh(2, 3), 223) << "no axis: the last axis read";
    EXPECT_EQ(g.DCh(0, 19), 10);
    EXPECT_EQ(g.DCh(1, 19), 21);
    EXPECT_EQ(g.DCh(2, 19), 22);
    EXPECT_EQ(g.DCh(3, 19), 23);

    // Channel 2 with its signal code at -1 is copied whatever its axis.
    AnaChAxis[2] = 1;
    AnaChAxis[11] = -1;
    Measure(30, 20);
    // Only axis 2 is stored this time. Channel 0 belongs to axis 1, so 30 in its first sample
    // would mean that it was overwritten.
    g.GrpDtStre(2);
    EXPECT_EQ(g.CombinedAnalog(2)[0], 230);
    EXPECT_EQ(g.CombinedAnalog(0)[0], 10) << "axis 1 keeps its earlier samples";
}

TEST_F(GraphKeepingTest, GrpDtStreCopiesLongRecords) {
    GraphMltMode = 1;
    AnaChAxis[0] = 1;
    AnaChAxis[1] = 2;
    DigChAxis = {1, 2, 1, 2};
    // Beyond 32767, the largest signed 16-bit value, so the samples checked at 35000 and 39999
    // need a wider index.
    const std::int32_t n = 40000;
    Measure(1, n);
    g.GrpDtStre(1);
    Measure(2, n);
    g.GrpDtStre(2);
    g.GrpDtRet();
    EXPECT_EQ(g.DCh(0, n - 1), 1);
    EXPECT_EQ(g.DCh(1, n - 1), 3);
    EXPECT_EQ(g.DCh(2, 39999), 3);
    EXPECT_EQ(g.DCh(3, 35000), 5);
    EXPECT_EQ(g.ACh(0, n - 1), 1 + n - 1);
    EXPECT_EQ(g.ACh(1, n - 1), 102 + n - 1);
}

TEST_F(GraphKeepingTest, KeptRecordComesBackAfterAStoppedMeasurement) {
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "selection changed" : "selection unchanged");
        // Both passes share one fixture, so the flag left by the previous pass is cleared before
        // the record is kept.
        GraphSelectionChanged = false;
        Measure(7, 50);
        g.BefDataStr();
        Measure(0, 2000);  // a new measurement, stopped before any sample came
        // Cleared so that a true value after BefDataSet can only come from that call. The samples
        // return in both passes, but the record counts as valid only if the selection did not
        // change.
        g.SetGraphDataOK(false);
        GraphSelectionChanged = changed;
        g.BefDataSet();
        EXPECT_EQ(g.BuffSize(), 50);
        EXPECT_EQ(g.ACh(2, 49), 7 + 200 + 49);
        EXPECT_EQ(g.DCh(3, 0), 10);
        EXPECT_EQ(g.TimeSum(49), 49);
        EXPECT_EQ(g.GraphDataOK(), !changed);
    }
}

TEST_F(GraphKeepingTest, CursorPositionsRescaleWithTiesToEven) {
    struct Case {
        std::int32_t pos, size, old, expected;
    };
    // The result is pos * size / old. 2.5 must give 2, which rules out rounding halves away from
    // zero, and -1.5 must give -2, which rules out rounding them upward.
    const Case cases[] = {{2000, 9000, 6000, 3000}, {1, 3, 2, 2}, {1, 5, 2, 2}, {3, 5, 2, 8}, {-3, 1, 2, -2}};
    for (const Case& c : cases) {
        g.SetCursorPosH(0, c.pos);
        g.SetGrpSizeW(c.size);
        g.SetCursorPosV(1, c.pos);
        g.SetGrpSizeH(c.size);
        EXPECT_EQ(g.CurSrChgH(0, c.old), c.expected) << c.pos << " x " << c.size << " / " << c.old;
        EXPECT_EQ(g.CurSrChgV(1, c.old), c.expected);
        EXPECT_EQ(g.CursorPosH(0), c.pos) << "nothing stored";
    }
    g.SetCursorPosH(1, 70000);
    g.SetGrpSizeW(70000);
    // 70000 * 70000 is 4.9e9, so the overflow error comes although the final quotient, 70000,
    // would fit.
    EXPECT_EQ(KeepingErrorOf([&] { g.CurSrChgH(1, 70000); }), 6) << "product beyond 32 bits";
    // Error 9 is the VB subscript error: the cursor index is checked at both ends, with 2 here and
    // -1 below.
    EXPECT_EQ(KeepingErrorOf([&] { g.CurSrChgH(2, 1); }), 9);
    EXPECT_EQ(KeepingErrorOf([&] { g.CurSrChgV(-1, 1); }), 9);
}

TEST_F(GraphKeepingTest, MenuSettingAppliesThePermissions) {
    RecordingShell shell;
    app::SetShell(&shell);
    g.SetLoadMenu(true);
    g.SetSaveMenu(true);
    g.SetPrintMenu(false);
    g.SetJpegMenu(false);
    g.MenuSetting();
    // Comparing the whole list fixes the order and number of the calls as well as the flags, where
    // -1 is the VB True.
    const std::vector<std::pair<int, int>> expected = {{4, 0}, {6, 0}, {7, -1}, {8, -1}, {10, 0}};
    EXPECT_EQ(shell.calls, expected);
    EXPECT_EQ(window.clipboardEnabled, 0);
    EXPECT_EQ(window.grayEnabled, 0);
    g.SetJpegMenu(true);
    g.MenuSetting();
    // The calls pile up over both runs, so only the last one is compared. Code 10 follows the JPEG
    // permission, as do the window's clipboard and gray controls.
    EXPECT_EQ(shell.calls.back(), std::make_pair(10, -1));
    EXPECT_EQ(window.clipboardEnabled, 1);
    EXPECT_EQ(window.grayEnabled, 1);
}

}  // namespace
