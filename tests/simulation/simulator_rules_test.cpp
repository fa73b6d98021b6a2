// The simulator window's decisions: the level limits, the VIC spinner below 1.0, the accepted
// parameter-block settings, and the lookup of the analyzer's motor in a motor constant file in
// the fixture's data folder under either decimal symbol.
#include <gtest/gtest.h>

#include <fstream>

#include "app/app_state.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "simulation/simulation_state.h"
#include "simulation/simulator_rules.h"
#include "support/twr_fixture.h"
#include "tuning/analyzer_result.h"

namespace twr::simulation {
namespace {

class SimulatorRulesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
    }
    // A motor constant line: the name in columns 1-13, the maximum torque % in 24-29, the rated
    // and maximum speed in 100-105 and 106-111.
    static std::string Line(const std::string& name, const std::string& torque, const std::string& rated,
                            const std::string& maximum) {
        std::string line(111, ' ');
        line.replace(0, name.size(), name);
        line.replace(23, torque.size(), torque);
        line.replace(99, rated.size(), rated);
        line.replace(105, maximum.size(), maximum);
        return line;
    }
    void WriteMotorFile(const std::vector<std::string>& lines) {
        std::ofstream out(dataDir / "MotCnst.dat", std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
};

TEST_F(SimulatorRulesTest, TheLevelStaysWithinOneAndTheTypesLimit) {
    EXPECT_EQ(SteppedSimLevel(15, true, 10), 15);
    EXPECT_EQ(SteppedSimLevel(15, true, 20), 16);
    EXPECT_EQ(SteppedSimLevel(32, true, 20), 32);
    EXPECT_EQ(SteppedSimLevel(1, false, 20), 1);
    EXPECT_EQ(SteppedSimLevel(2, false, 20), 1);
}

TEST_F(SimulatorRulesTest, VicStepsByItsMinimumBelowOne) {
    EXPECT_EQ(VicSpinnerText(0, 1.0F, 0.1F, "0.1"), "0.9");
    EXPECT_EQ(VicSpinnerText(1, 0.5F, 0.1F, "0.1"), "0.6");
    EXPECT_EQ(VicSpinnerText(0, 0.1F, 0.1F, "0.1"), "0.1");
    EXPECT_EQ(VicSpinnerText(49, 48.0F, 0.1F, "0.1"), "49.0");
    text::SetLocaleDecimalSymbol(",");
    EXPECT_EQ(VicSpinnerText(0, 1.0F, 0.1F, "0.1"), "0,9");
}

TEST_F(SimulatorRulesTest, AcceptedSettingsByTypeAndSubKind) {
    const struct {
        std::int16_t type, subKind;
        const char* value;
        bool accepted;
        const char* message;
    } cases[] = {
        {20, 0, "000B", true, "0080"},  {22, 0, "000D", true, "0080"},  {20, 0, "000D", false, "0080"},
        {20, 2, "000D", true, "0080"},  {13, 0, "000B", false, "0117"}, {13, 0, "0010", true, "0117"},
        {25, 0, "000B", false, "0080"}, {25, 3, "000D", true, "0080"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.subKind) + " " + c.value);
        const AcceptedSettings s = AcceptedSimSettings(c.type, c.subKind);
        EXPECT_EQ(std::find(s.values.begin(), s.values.end(), c.value) != s.values.end(), c.accepted);
        EXPECT_STREQ(s.message, c.message);
    }
    EXPECT_EQ(ProposedManualMotorName(15), "MT-PC05   ");
    EXPECT_EQ(ProposedManualMotorName(22), "MT-PA005");
    EXPECT_EQ(ProposedManualMotorName(13), "MT-PD005   ");
}

TEST_F(SimulatorRulesTest, TheAnalyzersMotorIsFoundByEitherOfItsTwoNames) {
    WriteMotorFile({Line("MT-X1", "300", "3000", "6000"), Line("MT-X2", "250.5", "2000", "4500.5")});
    for (const char* symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        SimFromAnalyzer = true;
        tuning::SimMotorName = "ABC/MT-X2";
        LookUpSimMotor();
        EXPECT_EQ(tuning::SimMotorName, "MT-X2        ");
        EXPECT_DOUBLE_EQ(SimTorqueLimit, 250.5);
        EXPECT_DOUBLE_EQ(SimRatedSpeed, 2000);
        EXPECT_DOUBLE_EQ(SimMaxSpeed, 4500.5);
        EXPECT_EQ(SimMotorLine.substr(0, 5), "MT-X2");
    }
    // Not from the analyzer: the name is taken, the speeds are the defaults, the line stays.
    SimFromAnalyzer = false;
    SimMotorLine = "kept";
    tuning::SimMotorName = " MT-X1 ";
    LookUpSimMotor();
    EXPECT_EQ(tuning::SimMotorName, "MT-X1        ");
    EXPECT_EQ(SimMaxSpeed, 4500);
    EXPECT_EQ(SimMotorLine, "kept");
    // From the analyzer, no match.
    SimFromAnalyzer = true;
    tuning::SimMotorName = "MT-NONE";
    LookUpSimMotor();
    EXPECT_EQ(tuning::SimMotorName, "");
    EXPECT_EQ(SimTorqueLimit, 0);
    EXPECT_EQ(SimRatedSpeed, 3000);
    EXPECT_EQ(SimMotorLine, "kept");
    std::filesystem::remove(dataDir / "MotCnst.dat");
    EXPECT_THROW(LookUpSimMotor(), vb::VbError);
}

}  // namespace
}  // namespace twr::simulation
