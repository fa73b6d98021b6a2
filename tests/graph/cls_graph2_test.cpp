// The graph model: defaults, binding, sizing and the properties' ranges.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "graph/cls_graph2.h"
#include "graph/graph_state.h"
#include "platform/vbrt/vb_error.h"
#include "recording_window.h"

using namespace twr;
using namespace twr::graph;

namespace {

// Pins down what clsGraph2 stores and computes without drawing anything: initial values, index
// limits, array sizes, scroll range, cursor placement and button state. Each test builds its own
// clsGraph2, drives it through its setters, Init or SetBuffSize, and reads the result back through
// the getters. Some results also depend on globals shared by all graph objects, such as GraphKind,
// GraphMltMode and app::AmplifierType, so the fixture resets that state on both sides of every
// test. Failures are checked by VB error number: 9 for an index out of range, 11 for a division by
// zero.
class GraphModelTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset() {
        app::ResetAppState();
        ResetGraphState();
    }
};

// Turns a thrown VbError into its number, so 0 means the call returned normally. Other exception
// types are not caught here and fail the test directly.
int ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const vb::VbError& e) {
        return e.number;
    }
    return 0;
}

TEST_F(GraphModelTest, NewObjectDefaults) {
    clsGraph2 g;
    EXPECT_EQ(g.ColorMAX(), 10);
    EXPECT_EQ(g.ColorName(9), "LightGray");
    // Read as 0x00BBGGRR this is blue AF, green AF, red FF, a light red; read as RGB it would be a
    // light blue.
    EXPECT_EQ(g.ColorRGB(7), 0xAFAFFF);
    EXPECT_EQ(g.ColorRGB(0), 0xFF0000);  // blue, laid out 0x00BBGGRR
    EXPECT_EQ(g.ColorName(6), "Orange");
    EXPECT_EQ(g.ColorRGB(6), 0x00C8FF);
    EXPECT_EQ(g.GraphZeroPos(3), 1);
    EXPECT_EQ(g.GraphZeroPos(0), 5);
    EXPECT_TRUE(g.TrigUp());
    EXPECT_TRUE(g.LoadMenu());
    EXPECT_FALSE(g.SaveMenu());
    EXPECT_FALSE(g.PrintMenu());
    EXPECT_FALSE(g.JpegMenu());
    EXPECT_FALSE(g.GraphDataOK());
    EXPECT_EQ(g.GraphTrigPos(), -1);
    EXPECT_EQ(g.TrigSrc(), -1);
    EXPECT_EQ(g.TrigPos(), -1);
    EXPECT_EQ(g.SeiteiNo(), -1);
    EXPECT_EQ(g.OverSNo(), -1);
    EXPECT_TRUE(g.ChainHOn());
    EXPECT_TRUE(g.ChainVOn());
    EXPECT_EQ(g.GraphYDiv(2), 1);
    for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(g.AChSel(ch), -1);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(g.DChSel(ch), -1);
    EXPECT_EQ(g.HistCount(), 0);
    EXPECT_EQ(g.m_HistoryPoint(), 0);
    EXPECT_TRUE(g.CurImgData(5).IsNull());
    // Before the first sizing: no time stamp at all, digital channels 0 and 1 only.
    EXPECT_EQ(ErrorOf([&] { g.TimeSum(0); }), 9);
    EXPECT_EQ(g.DCh(1, 0), 0);
    EXPECT_EQ(ErrorOf([&] { g.DCh(2, 0); }), 9);
    EXPECT_FALSE(g.KeptCopy().allocated);
    EXPECT_TRUE(g.CombinedDigital().empty());
}

TEST_F(GraphModelTest, IndexOutsideItsRangeIsError9) {
    clsGraph2 g;
    // Most entries sit one step outside a valid range, so a limit moved by one shows up here. The
    // text is only the label printed on failure and leaves out the "Set" of the setters.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"AOffset(3)", [&] { g.AOffset(3); }},
        {"AChSel(-1)", [&] { g.SetAChSel(-1, 0); }},
        {"DChSel(4)", [&] { g.DChSel(4); }},
        {"GraphYDiv(3)", [&] { g.GraphYDiv(3); }},
        {"GraphZeroPos(4)", [&] { g.SetGraphZeroPos(4, 1); }},
        {"ColorName(10)", [&] { g.ColorName(10); }},
        {"ColorRGB(-1)", [&] { g.ColorRGB(-1); }},
        {"AChColor(3)", [&] { g.AChColor(3); }},
        {"DChColor(4)", [&] { g.SetDChColor(4, 1); }},
        {"KeyInput(2)", [&] { g.KeyInput(2); }},
        {"CursorPosH(2)", [&] { g.CursorPosH(2); }},
        {"CursorPosV(-1)", [&] { g.SetCursorPosV(-1, 0); }},
        {"CursorCaption(19)", [&] { g.CursorCaption(19); }},
        {"Unit(3)", [&] { g.Unit(3); }},
        {"CurImgData(6)", [&] { g.CurImgData(6); }},
        {"ButtonImgData(2)", [&] { g.ButtonImgData(2, true); }},
        {"ButtonMode(2)", [&] { g.ButtonMode(2); }},
        {"HistACh(17)", [&] { g.HistACh(17, 0, 0); }},
        {"HistBuffSize(-1)", [&] { g.HistBuffSize(-1); }},
        // A colour index outside the table read through the channel.
        {"AChColorRGB of index 12", [&] { g.SetAChColor(0, 12); g.AChColorRGB(0); }},
    };
    // A call that does not throw yields 0, so a missing range check fails here too and is named in
    // the output.
    for (const auto& [name, call] : calls) EXPECT_EQ(ErrorOf(call), 9) << name;
    // Together with the failing 19 above, this fixes 18 as the last valid caption index.
    EXPECT_NO_THROW(g.CursorCaption(18));
}

TEST_F(GraphModelTest, SizingTheRecord) {
    clsGraph2 g;
    g.SetBuffSize(500);
    const SampleArrays& s = g.Samples();
    // Each analog channel gets 1000 elements more than the count: 500 + 1000 = 1500. The digital
    // store gets one more, 501, and the time stamps exactly 500, so the last valid index differs
    // per array.
    EXPECT_EQ(s.ach[0].size(), 1500u);
    EXPECT_EQ(s.ach[2].size(), 1500u);
    EXPECT_EQ(s.dchChannels, 4);
    EXPECT_EQ(s.dchSamples, 501);
    EXPECT_EQ(s.timeSum.size(), 500u);
    g.SetACh(0, 1499, 7.5);
    g.SetACh(1, 1499, -2.0);
    EXPECT_EQ(g.ACh(0, 1600), 7.5);  // past the end: the last element
    EXPECT_EQ(g.ACh(1, 1e9), -2.0);
    EXPECT_EQ(g.ACh(5, 0), 0.0);     // a channel outside 0..2 reads 0
    EXPECT_NO_THROW(g.SetACh(3, 0, 1.0));  // and is not written
    g.SetACh(0, 2, 4.0);
    EXPECT_EQ(g.ACh(0, 2.5), 4.0);   // sample index 2.5 is 2 (ties to even)
    // 1.5 also goes to index 2. Truncation would give 1 here, and rounding halves up would give 3
    // for the 2.5 above, so the two reads together pin ties to even.
    EXPECT_EQ(g.ACh(0, 1.5), 4.0);
    // Only reads beyond the upper end are clamped. A negative index still raises error 9, and so
    // does a write one past the end.
    EXPECT_EQ(ErrorOf([&] { g.ACh(0, -1); }), 9);
    EXPECT_EQ(ErrorOf([&] { g.SetACh(0, 1500, 1); }), 9);
    EXPECT_EQ(ErrorOf([&] { g.DCh(3, 501); }), 9);
    EXPECT_EQ(ErrorOf([&] { g.TimeSum(500); }), 9);
    EXPECT_NO_THROW(g.TimeSum(499));

    // The count alone, and sizes of none and below none.
    g.SetChgBuffSize(300);
    EXPECT_EQ(g.BuffSize(), 300);
    // The count is now 300 while the arrays keep the 1500 elements of the earlier sizing, so
    // BuffSize does not tell how long the arrays are.
    EXPECT_EQ(g.Samples().ach[0].size(), 1500u);
    g.SetBuffSize(0);
    // A count of 0 still leaves one time stamp, so index 0 stays valid.
    EXPECT_EQ(g.Samples().timeSum.size(), 1u);
    EXPECT_EQ(g.Samples().ach[0].size(), 1000u);
    // TimeDev has not been set, yet no division error arises: with no samples the result is 0
    // before any division matters.
    EXPECT_EQ(g.HScrollMax(), 0.0);
    g.SetBuffSize(10);
    g.SetBuffSize(-5);
    EXPECT_EQ(g.BuffSize(), -5);
    // 1010 comes from the sizing to 10 just before. The negative count is stored but does not
    // resize the arrays.
    EXPECT_EQ(g.Samples().ach[0].size(), 1010u);  // untouched
    EXPECT_EQ(g.HScrollMax(), 0.0);
}

TEST_F(GraphModelTest, HScrollMaxTruncates) {
    struct Case {
        double last;
        std::int32_t timeDev;
        double max;
    };
    // The result is the last time stamp divided by TimeDev, less 9, with the fraction dropped:
    // 25.9 / 2 = 12.95, less 9 is 3.95, giving 3. It is not held at 0, so a short record gives a
    // negative maximum, as 5 / 1 - 9 = -4.
    const Case cases[] = {{25.0, 1, 16}, {5.0, 1, -4}, {25.9, 2, 3}, {0.0, 1, -9}};
    for (const Case& c : cases) {
        clsGraph2 g;
        g.SetBuffSize(4);
        // Index 3 is the last of the four samples, the one whose time stamp HScrollMax uses.
        g.SetTimeSum(3, c.last);
        g.SetTimeDev(c.timeDev);
        EXPECT_EQ(g.HScrollMax(), c.max) << c.last << " / " << c.timeDev;
    }
    clsGraph2 g;
    g.SetBuffSize(4);
    EXPECT_EQ(ErrorOf([&] { g.HScrollMax(); }), 11);  // TimeDev 0 with samples
}

TEST_F(GraphModelTest, ValuePerDivisionReadsRoundedHalvesToEven) {
    clsGraph2 g;
    g.SetGraphYDiv(0, 7);
    EXPECT_EQ(g.GraphYDiv(0), 7);
    // Halves on both sides of zero: 2.5 and -2.5 go towards zero while 3.5 goes away from it,
    // which neither truncation nor rounding half up would produce.
    const std::pair<double, std::int32_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.4, 0}, {100.5, 100}};
    for (auto [stored, read] : cases) {
        g.SetGraphYDivValue(1, stored);
        EXPECT_EQ(g.GraphYDiv(1), read) << stored;
        // The integer read must not write its rounded value back; the exact 2.5 stays stored.
        EXPECT_EQ(g.GraphYDivValue(1), stored);
    }
}

TEST_F(GraphModelTest, KindFollowsTheSharedKind) {
    test::RecordingWindow window;
    clsGraph2 first;
    first.Init(&window, nullptr, nullptr, "GRAPH2_FILE", 0);
    EXPECT_EQ(first.KindText(), "GRAPH2_FILE");
    EXPECT_EQ(first.NumChMode(), 0);
    // The mode change is written to the global GraphKind, which KindText then reflects, so it
    // reaches beyond this one object.
    first.SetNumChMode(1);
    EXPECT_EQ(GraphKind, "GRAPH3_FILE");
    EXPECT_EQ(first.KindText(), "GRAPH3_FILE");

    // Another object starts in three-channel kind, whatever kind text it is given.
    clsGraph2 second;
    second.Init(&window, nullptr, nullptr, "MSIM_GRAPH_FILE", 1);
    // The kind text passed to Init does not replace the shared kind, which is still the one set
    // through the first object.
    EXPECT_EQ(second.KindText(), "GRAPH3_FILE");
    EXPECT_EQ(second.NumChMode(), 1);
    second.SetNumChMode(0);
    EXPECT_EQ(GraphKind, "GRAPH2_FILE");
}

TEST_F(GraphModelTest, InitPlacesCursorsAndColoursByWindowMode) {
    test::RecordingWindow window(1000, 500);
    clsGraph2 g;
    g.Init(&window, nullptr, nullptr, "GRAPH2_FILE", 0);
    EXPECT_EQ(g.CursorPosH(0), 333);
    EXPECT_EQ(g.CursorPosH(1), 667);  // 2 x 333.33.. rounded
    EXPECT_EQ(g.CursorPosV(0), 167);
    // Each position is rounded from the exact fraction: 2 x 166.67 = 333.33 gives 333, while
    // doubling the already rounded 167 would give 334.
    EXPECT_EQ(g.CursorPosV(1), 333);
    EXPECT_EQ(g.AChColorName(0), "White");
    EXPECT_EQ(g.AChColorName(1), "Green");
    EXPECT_EQ(g.AChColorName(2), "Magenta");
    EXPECT_EQ(g.DChColorName(0), "Red");
    EXPECT_EQ(g.DChColorName(3), "Cyan");
    EXPECT_EQ(g.DisplayWindow(), &window);

    // The machine-simulation graph: channels 0 and 1 only; the others keep what they had.
    test::RecordingWindow sim(301, 90);
    clsGraph2 s;
    // Set before Init, with values that differ from the defaults Init gives in the other mode, so
    // the checks below can tell a kept colour from an assigned one.
    s.SetAChColor(2, 7);
    s.SetDChColor(0, 9);
    s.Init(&sim, nullptr, nullptr, "MSIM_GRAPH_FILE", 1);
    EXPECT_EQ(s.WindowMode(), 1);
    EXPECT_EQ(s.AChColorName(0), "White");
    EXPECT_EQ(s.AChColorName(1), "Yellow");
    EXPECT_EQ(s.AChColor(2), 7);
    EXPECT_EQ(s.DChColor(0), 9);
    EXPECT_EQ(s.CursorPosH(0), 100);  // 100.33
    EXPECT_EQ(s.CursorPosH(1), 201);  // 200.67
    EXPECT_EQ(s.CursorPosV(0), 30);
    EXPECT_EQ(s.CursorPosV(1), 60);
}

TEST_F(GraphModelTest, KeptCopyIsAllocatedOnceAtTheFirstSizing) {
    clsGraph2 g;
    g.SetBuffSize(-3);  // a negative count allocates nothing
    EXPECT_FALSE(g.KeptCopy().allocated);
    g.SetBuffSize(500);
    ASSERT_TRUE(g.KeptCopy().allocated);
    EXPECT_EQ(g.KeptCopy().arrays.ach[0].size(), 1500u);
    EXPECT_EQ(g.KeptCopy().arrays.timeSum.size(), 500u);
    // The kept copy holds 500 digital samples per channel where the live record holds 501, so
    // index 500 is valid only in the live one.
    EXPECT_EQ(g.KeptCopy().arrays.dchSamples, 500);
    // The copy keeps the size of the first successful sizing, so after a longer record its arrays
    // are shorter than the live ones, and an index valid there can lie outside the copy.
    g.SetBuffSize(2000);
    EXPECT_EQ(g.KeptCopy().arrays.ach[0].size(), 1500u);
    EXPECT_EQ(g.KeptCopy().arrays.timeSum.size(), 500u);
}

TEST_F(GraphModelTest, CombinedDigitalStoreFollowsEveryRecordOfAMultiAxisWindow) {
    struct Case {
        std::int16_t type;
        std::int16_t mltMode;
        bool used;
    };
    const Case cases[] = {{12, 0, true}, {13, 0, true}, {20, 2, true}, {21, 0, false}};
    for (const Case& c : cases) {
        // Both globals must be in place before SetBuffSize, since that call decides whether the
        // combined store is allocated.
        app::AmplifierType = c.type;
        GraphMltMode = c.mltMode;
        clsGraph2 g;
        g.SetBuffSize(100);
        if (!c.used) {
            EXPECT_TRUE(g.CombinedDigital().empty()) << c.type;
            continue;
        }
        EXPECT_EQ(g.CombinedDigitalSamples(), 101) << c.type;
        // One flat array for four channels, each with one sample more than the count: 4 x 101 =
        // 404 elements.
        EXPECT_EQ(g.CombinedDigital().size(), 4u * 101);
        // A longer second record: the store grows with it (it was sized only once before).
        g.SetBuffSize(250);
        EXPECT_EQ(g.CombinedDigitalSamples(), 251) << c.type;
        EXPECT_EQ(g.CombinedDigital().size(), 4u * 251);
        // The store never shrinks here: 50 samples need 51 places and 251 remain.
        // CombinedDigitalSamples therefore tells the room per channel, not the length of the
        // current record.
        g.SetBuffSize(50);  // a shorter one fits
        EXPECT_EQ(g.CombinedDigitalSamples(), 251);
    }
}

TEST_F(GraphModelTest, ButtonPicturesAndTheirState) {
    clsGraph2 g;
    // Pictures are only held here; a null picture stands for the window's images.
    g.SetButtonImgData(1, true, forms::Picture());
    EXPECT_TRUE(g.ButtonImgData(1, true).IsNull());
    EXPECT_TRUE(g.ButtonMode(1));
    EXPECT_FALSE(g.ButtonMode(0));
    // Called for its side effect, with the picture discarded: asking for a button's picture also
    // sets that button's mode to the requested state.
    g.ButtonImgData(1, false);
    EXPECT_FALSE(g.ButtonMode(1));
    // No picture was ever assigned to button 0, and reading it still switches the mode.
    g.ButtonImgData(0, true);
    EXPECT_TRUE(g.ButtonMode(0));
}

}  // namespace
