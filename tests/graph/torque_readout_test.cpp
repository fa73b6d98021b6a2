// The torque characteristic read-out: the values of two operating points, the friction estimate,
// the times from the sampling-period caption, the failures that show "-", and when the read-out
// window is shown or hidden.
#include "graph/torque_readout.h"

#include <gtest/gtest.h>

#include "graph/cls_graph3.h"
#include "platform/text/decimal_symbol.h"

namespace twr::graph {
namespace {

class TorqueReadOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        text::SetLocaleDecimalSymbol(".");
        text::SetLocaleThousandsSymbol(",");
        g.SetBuffSize(3000);
        g.SetRatedRev(3000);
    }
    void TearDown() override {
        text::SetLocaleDecimalSymbol(".");
        text::SetLocaleThousandsSymbol(",");
    }
    // Cursor A on sample a with speed sA and torque tA, cursor B on sample b.
    void Points(int a, double sA, double tA, int b, double sB, double tB) {
        g.SetCursorPos(0, a);
        g.SetCursorPos(1, b);
        g.SetACh(0, a, sA);
        g.SetACh(1, a, tA);
        g.SetACh(0, b, sB);
        g.SetACh(1, b, tB);
    }
    clsGraph3 g;
};

TEST_F(TorqueReadOutTest, ValuesWithoutSignsFrictionAndTimes) {
    struct Case {
        double sA, tA, sB, tB;
        const char* caption;
        std::array<const char*, 10> texts;
    };
    const Case cases[] = {
        // Signs dropped as the graph plots them; A - B, the friction 3000 x 20 / 1000.
        {-1500,
         30,
         500,
         -10,
         "0.5",
         {"1,500.0", "500.0", "1,000.0", "30.0", "10.0", "20.0", "60.0", "0.0", "1,000.0", "1,000.0"}},
        // Speeds 0.05 apart or less: no friction estimate.
        {1000.04,
         30,
         1000,
         10,
         "0.5",
         {"1,000.0", "1,000.0", "0.0", "30.0", "10.0", "20.0", "0.0", "0.0", "1,000.0", "1,000.0"}},
        // No sampling period: the times are 0.
        {1500, 30, 500, 10, "", {"1,500.0", "500.0", "1,000.0", "30.0", "10.0", "20.0", "60.0", "0.0", "0.0", "0.0"}},
        // A period that is not a number: nothing can be read out.
        {1500, 30, 500, 10, "0.5 ms", {"-", "-", "-", "-", "-", "-", "-", "-", "-", "-"}},
    };
    for (const Case& c : cases) {
        Points(0, c.sA, c.tA, 2000, c.sB, c.tB);
        const std::array<std::string, 10> texts = TorqueReadOutTexts(g, c.caption);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(texts[i], c.texts[i]) << c.caption << " box " << i;
    }
}

TEST_F(TorqueReadOutTest, LocaleSymbolsAndFailures) {
    Points(0, 1500, 30, 2000, 500, 10);
    text::SetLocaleDecimalSymbol(",");
    text::SetLocaleThousandsSymbol(".");
    std::array<std::string, 10> texts = TorqueReadOutTexts(g, "0,5");
    EXPECT_EQ(texts[2], "1.000,0");
    EXPECT_EQ(texts[8], "1.000,0");
    // A cursor before the first sample: "-" everywhere, the caller's values kept.
    g.SetCursorPos(1, -1);
    TorqueReadOut r;
    r.friction = 7;
    EXPECT_FALSE(ComputeTorqueReadOut(g, "0,5", r));
    EXPECT_EQ(r.friction, 7);
    texts = TorqueReadOutTexts(g, "0,5");
    for (const std::string& t : texts) EXPECT_EQ(t, "-");
}

TEST(TorqueReadOutWindow, ShowHideTable) {
    using S = ReadOutWindowStep;
    struct Row {
        bool active, on, shown;
        S step;
    };
    const Row rows[] = {
        {true, true, false, S::Show},     {true, true, true, S::Nothing},    {true, false, true, S::Hide},
        {true, false, false, S::Nothing}, {false, true, false, S::Hide},     {false, true, true, S::Hide},
        {false, false, true, S::Nothing}, {false, false, false, S::Nothing},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ReadOutWindowTick(r.active, r.on, r.shown), r.step) << r.active << r.on << r.shown;
    EXPECT_EQ(FrictionUnitCaption("%", 3000), "%(3000r/min)");
}

}  // namespace
}  // namespace twr::graph
