// The analyzer's entry checks, the check of the amplifier's setting before a measurement, the
// scaling of the measured points and the run log's date line.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "analyzer/analyzer_start.h"
#include "analyzer/measurement_run.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/shared_tables.h"
#include "params/param_definition.h"
#include "params/series_tables.h"
#include "support/comm_fixture.h"

namespace twr::analyzer {
namespace {

// Each case starts from a fresh process's state (the decimal symbol among it), whatever ran before.
using AnalyzerEntryTest = test::TwrFixture;
using AnalyzerScalingTest = test::TwrFixture;
using AnalyzerRunLogTest = test::TwrFixture;

TEST_F(AnalyzerEntryTest, RefusesWhatTheSetUpCannotTake) {
    struct Case {
        const char* name;
        int index;
        const char* text;
        int min, max;
        bool refused;
    };
    const Case cases[] = {
        {"Text1", 0, "0", 1, 100, true},       {"Text1", 0, "101", 1, 100, true},
        {"Text1", 0, "50.5", 1, 100, true},    {"Text1", 0, "100", 1, 100, false},
        {"Text1", 1, "1000", 1, 1000, false},  {"Text1", 1, "1001", 1, 1000, true},
        {"Text1", 0, "5x", 1, 100, true},      {"Text2", -1, "3276.8", 1, 32768, false},
        {"Text2", -1, "0.1", 1, 32768, false}, {"Text2", -1, "3276.9", 1, 32768, true},
        {"Text2", -1, "0.05", 1, 32768, true}, {"Text2", -1, "abc", 1, 32768, true},
        {"Text4", -1, "0", 0, 4500, false},    {"Text4", -1, "4501", 0, 4500, true},
        {"Text3", -1, "12.5", 0, 4500, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntryRefused(c.name, c.index, c.text, c.min, c.max), c.refused) << c.name << " " << c.text;
}

TEST_F(AnalyzerScalingTest, ReadingsBecomeNewtonMetresAndRadiansPerSecond) {
    // c = 1000 of 1/2000 of a rated 1.3 N m.
    EXPECT_NEAR(ScaledTorque(1000, 13000 / 10000.0), 0.65, 1e-12);
    struct Case {
        SHORT reading;
        std::int16_t code;
        double scale;
        bool accepted;
        double rpmTimesTen;  // the speed accepted, 0.1 r/min
    };
    // The limit of 30000 is inclusive on both signs and applies to the raw reading. For codes 5
    // and 6 the scale then divides: 200 / 20 = 10, which is 1 r/min.
    const Case cases[] = {
        {30000, 3, 32768, true, 30000}, {-30000, 3, 32768, true, -30000}, {30001, 3, 32768, false, 0},
        {-30001, 9, 32768, false, 0},   {200, 5, 20, true, 10},           {200, 6, 20, true, 10},
        {200, 3, 20, true, 200},  // the scale divides the external signals only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reading);
        // The start value is compared only for an accepted reading; what a refused one leaves in w
        // is not pinned here.
        double w = -1;
        EXPECT_EQ(ScaledSpeed(c.reading, c.code, c.scale, w), c.accepted);
        if (c.accepted) {
            // From 0.1 r/min to rad/s: 30000 gives 3000 r/min, about 314.16 rad/s. The shortened
            // pi has to match the one in the computation, because the full value would move this
            // row by about 4e-8, more than the tolerance of 1e-9.
            EXPECT_NEAR(w, c.rpmTimesTen * 2 * 3.141592654 / 10 / 60, 1e-9);
        }
    }
    // The torques of stages 2 and 3: three and two fifths, half to even, at least 1.
    EXPECT_EQ(StageTorque(50, 3), 30);
    EXPECT_EQ(StageTorque(50, 2), 20);
    EXPECT_EQ(StageTorque(1, 3), 1);
    // Two fifths of 1 is 0.4, which rounds to 0; the lower bound lifts it to 1.
    EXPECT_EQ(StageTorque(1, 2), 1);
    EXPECT_EQ(StageTorque(5, 2), 2);  // 2.0
    EXPECT_EQ(StageTorque(25, 3), 15);
    // Stage 1 gives one fifth here: 15 / 5 = 3.
    EXPECT_EQ(StageTorque(15, 1), 3);
    EXPECT_EQ(StageTorque(12.5, 2), 5);  // 5.0
    EXPECT_EQ(StageTorque(7.5, 2), 3);   // 3.0
    EXPECT_EQ(StageTorque(6.25, 2), 2);  // 2.5 to the even 2
    EXPECT_EQ(StageTorque(8.75, 2), 4);  // 3.5 to the even 4
}

TEST_F(AnalyzerRunLogTest, TheDateLineIsQuoted) {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 gives the year searched for below
    // and 11 is December.
    t.tm_year = 126;
    t.tm_mon = 11;
    t.tm_mday = 19;
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    const std::string line = RunLogDateLine(t);
    // front() and back() need a text that is not empty, and a lone quote would satisfy both checks
    // at once, so a shorter line ends the test here.
    ASSERT_GE(line.size(), 3u);
    EXPECT_EQ(line.front(), '"');
    EXPECT_EQ(line.back(), '"');
    EXPECT_NE(line.find("2026"), std::string::npos);
    // Minute 5 and second 9 must come out with a leading zero. The order of day and month in the
    // line is left open.
    EXPECT_NE(line.find("14:05:09"), std::string::npos);
}

class AnalyzerModeCheckTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        // The load answers -1 for success. A failure here is fatal, so neither the remaining setup
        // nor the test body runs on half-loaded tables.
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::ResetParamDefinitions();
        params::LoadSeriesParamTables();
    }
};

// ChkAnalyzerMode answers 1 when the measurement may start, 0 after showing "0171" with the
// setting needed, and 2 when the parameter could not be read. The same word can pass or fail by
// amplifier: 000D is refused on type 20 with sub-kind 0 but accepted with sub-kind 2 and on type
// 21.
TEST_F(AnalyzerModeCheckTest, TheParameterBlockWordMustAllowAMeasurement) {
    struct Case {
        const char16_t* value;
        std::int16_t type, subKind;
        std::int16_t result;
        const char* detail;  // of "0171"
    };
    const Case cases[] = {
        {u"000F", 20, 0, 1, ""}, {u"000D", 21, 0, 1, ""},     {u"000D", 20, 2, 1, ""},     {u"000D", 20, 0, 0, "000B"},
        {u"0010", 13, 0, 1, ""}, {u"000B", 13, 0, 0, "000E"}, {u"000B", 10, 0, 0, "000E"}, {u"ABCD", 25, 0, 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The messages of the previous row must go, or an accepted row after a refused one would
        // still find "0171".
        ui.Clear();
        ui.PushButton(1);
        ASSERT_EQ(control->PokeParameter(0, 19, c.value), S_OK);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        EXPECT_EQ(ChkAnalyzerMode(), c.result);
        if (c.result == 0) {
            // Fatal, because the next line takes the last request and needs one to exist.
            ASSERT_EQ(Shown(), std::vector<std::string>{"0171"});
            EXPECT_NE(ui.Requests().back().text.find(c.detail), std::string::npos);
        } else {
            EXPECT_TRUE(Shown().empty());
        }
    }
    // A parameter the amplifier does not have: the read failed, 2.
    app::AnalyzerParamTable[1][1] = "99";
    // The last row left type 25 behind; its sub-kind 0 is kept for this read.
    app::AmplifierType = 20;
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    EXPECT_EQ(ChkAnalyzerMode(), 2);
}

}  // namespace
}  // namespace twr::analyzer
