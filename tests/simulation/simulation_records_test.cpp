// What a simulation run hands the math library: the motor record read from a generated motor
// constant line in either locale, the pattern as the run checks it, and the pattern matrix, which
// the library's own check of the total time accepts.
#include <gtest/gtest.h>

#include <cmath>

#include "app/app_state.h"
#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "simulation/simulation_records.h"
#include "support/twr_fixture.h"

namespace twr::simulation {
namespace {

class SimulationRecordsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
    }
    static project::PatternTable Moves(std::initializer_list<std::array<double, 6>> rows) {
        project::PatternTable t{};
        std::size_t i = 0;
        for (const auto& r : rows) t[i++] = r;
        return t;
    }
    // The generated line of a motor, through the user's symbol.
    static std::string MotorLine(const std::string& name) {
        for (std::string line : graph::ReadMotorConstantLines()) {
            if (text::Trim(line.substr(0, 13)) != name) continue;
            app::ToLocaleDecimal(line);
            return line;
        }
        ADD_FAILURE() << name << " is not in the motor constant file";
        return {};
    }
};

TEST_F(SimulationRecordsTest, TheMotorRecordComesFromItsColumnsInEitherLocale) {
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        const SimMotorValues v = MotorRecordFromLine(MotorLine("MT-PA005"), 0);
        EXPECT_DOUBLE_EQ(v.record[0], 0.066);
        EXPECT_DOUBLE_EQ(v.record[5], 300);
        EXPECT_DOUBLE_EQ(v.record[6], 0.16);
        EXPECT_DOUBLE_EQ(v.pulsesPerRev, 262144);
        EXPECT_DOUBLE_EQ(v.ratedTorque, 0.16);
        EXPECT_DOUBLE_EQ(MotorRecordFromLine(MotorLine("MT-PA005"), 150).record[5], 150);
    }
}

TEST_F(SimulationRecordsTest, TheRunChecksThePatternItselfAndBothDirectionsOfSpeed) {
    const struct {
        const char* what;
        project::PatternTable pattern;
        const char* message;
        std::string detail;
    } cases[] = {
        {"the default move", Moves({{0, 2000, 0.06, 0.08, 0.06, 0.3}}), "", ""},
        {"a reverse move at the maximum", Moves({{0, -4500, 0.1, 0, 0.1, 0}}), "", ""},
        {"faster than the maximum", Moves({{0, 5000, 0.1, 0, 0.1, 0}}), "0286", "5000 : 4500"},
        {"reverse, faster than the maximum", Moves({{0, 100, 0.1, 0, 0.1, 0}, {0, -5000, 0.1, 0, 0.1, 0}}), "0286",
         "-5000 : 4500"},
        {"a speed without acceleration", Moves({{0, 1000, 0, 0, 0.1, 0}}), "0244", ""},
        {"a move after an empty row", Moves({{0, 100, 0.1, 0, 0.1, 0}, {}, {0, 100, 0.1, 0, 0.1, 0}}), "0245", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RunPatternCheck check = CheckRunPattern(c.pattern, 4500);
        EXPECT_EQ(check.passed, std::string(c.message).empty());
        EXPECT_STREQ(check.message, c.message);
        EXPECT_EQ(check.detail, c.detail);
    }
}

TEST_F(SimulationRecordsTest, ThePatternMatrixHoldsTheMovesAndTheirTotalTime) {
    const project::PatternTable pattern = Moves({{7, 2000, 0.06, 0.08, 0.06, 0.3}, {0, -1000, 0.1, 0.2, 0.1, 0.05}});
    const SimPatternInput input = PatternMatrixOf(pattern);
    ASSERT_EQ(input.matrix.size(), 122u);
    EXPECT_EQ(input.matrix[0], 10);
    EXPECT_EQ(input.matrix[1], 12);
    EXPECT_EQ((std::vector<double>(input.matrix.begin() + 2, input.matrix.begin() + 14)),
              (std::vector<double>{2000, 0, 0.06, 0.08, 0.06, 0.3, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(input.matrix[14], -1000);
    EXPECT_DOUBLE_EQ(input.totalTime, 0.95);
    EXPECT_EQ(GainRecord(35, 35, 817.0 / 6, 48), (std::array<double, 6>{35, 35, 817.0 / 6, 48, 0, 0}));
}

}  // namespace
}  // namespace twr::simulation

namespace twr::simulation {
namespace {

TEST(TwoMassModel, InertiasByTheRatioAndASpringThatResonatesAtTheFrequency) {
    const struct {
        float ratio;
        float inertia1, inertia2;
    } cases[] = {{0, 1.0F, 0.01F}, {5, 1.0F, 5}, {5.5F, 1.3F, 5.2F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ratio);
        const TwoMassMachine m = TwoMassModel(c.ratio, 300, 0.37);
        EXPECT_FLOAT_EQ(m.inertia1, c.inertia1);
        EXPECT_FLOAT_EQ(m.inertia2, c.inertia2);
        if (c.ratio == 0) {
            EXPECT_EQ(m.stiffness, 0);
            continue;
        }
        // The free resonance of the two masses on that spring: sqrt(k (1/J1 + 1/J2)).
        const double j1 = m.inertia1 * 0.37, j2 = m.inertia2 * 0.37;
        const double hz = std::sqrt(m.stiffness * (1 / j1 + 1 / j2)) / 6.283185308;
        EXPECT_NEAR(hz, 300, 1e-3);
    }
}

}  // namespace
}  // namespace twr::simulation
