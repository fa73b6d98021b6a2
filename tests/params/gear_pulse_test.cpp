// The gear and pulse rules: the speed figure as one table, the pulse choice and value, and the
// Write of either set to the simulated amplifier through the automation server with its
// read-back.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/param_table.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gear_pulse.h"
#include "platform/com/com.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// The rules read the installation's decimal symbol: each case starts from a fresh process's state.
class GearSpeedFigureTest : public test::CommFixture {};
class PulseChoiceTest : public test::CommFixture {};

TEST_F(GearSpeedFigureTest, FollowsTheRowOfTheAmplifierAndShowsNoFigureWithoutOne) {
    struct Case {
        std::int16_t type, subKind;
        std::string p5, cmx, cdv;
        std::int32_t resolution;
        std::string figure;
    };
    const Case cases[] = {
        {20, 0, "0", "1", "1", 262144, "229"},      {25, 0, "0", "1", "1", 131072, "458"},
        {20, 0, "10000", "1", "1", 262144, "6000"}, {22, 0, "10000", "1", "1", 262144, "6000"},
        {25, 0, "10000", "1", "1", 131072, "60"},   {23, 0, "10000", "0", "1", 262144, "60000000"},
        {23, 0, "", "0", "1", 4194304, "60000000"}, {21, 0, "1", "20", "1", 262144, "----"},
        {22, 0, "1", "20", "1", 262144, "----"},    {24, 0, "1", "20", "1", 262144, "----"},
        {21, 0, "1000", "1", "0", 262144, "----"},  // a divisor of 0
        {20, 0, "0", "", "1", 262144, "----"},      // an empty gear field
        {20, 0, "0", "1", "1", 0, "----"},          {20, 0, "12a", "1", "1", 262144, "----"},
        {20, 0, "3", "1", "1", 262144, "20000000"}, {20, 0, "1", "1", "1", 262144, "60000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.p5 + " " + c.cmx + "/" + c.cdv);
        GearFigureInput in;
        in.amplifierType = c.type;
        in.subKind = c.subKind;
        in.p5 = c.p5;
        in.cmx = c.cmx;
        in.cdv = c.cdv;
        in.resolution = c.resolution;
        EXPECT_EQ(GearSpeedFigure(in), c.figure);
    }
    // Sub-kind 2: the travel figure from L2 and L3; "----" without L3.
    GearFigureInput sub2{"", "1", "1", "10", "4", 262144, 20, 2};
    EXPECT_EQ(GearSpeedFigure(sub2), "10000");
    sub2.l3 = "";
    EXPECT_EQ(GearSpeedFigure(sub2), "----");
    // When the dialog opens the sub-kind-2 figure keeps its decimals, and L2 of 0 shows none.
    GearFigureInput atLoad{"", "1", "1", "1", "3", 262144, 20, 2};
    EXPECT_EQ(SubKindFigureAtLoad(atLoad), "1333.33333333333");
    EXPECT_EQ(GearSpeedFigure(atLoad), "1333");
    atLoad.l2 = "";
    EXPECT_EQ(SubKindFigureAtLoad(atLoad), "----");
    atLoad.l2 = "1";
    atLoad.cdv = "0";
    EXPECT_EQ(SubKindFigureAtLoad(atLoad), "----");
    // A "0" typed into PA05 gives the gear figure without the type-23 row.
    GearFigureInput type23{"0", "0", "1", "", "", 262144, 23, 0};
    EXPECT_EQ(GearSpeedFigure(type23, false), "0");
}

TEST_F(PulseChoiceTest, LogicAndFormDigitsMakeTheChoiceAndTheValue) {
    struct Case {
        std::int16_t type;
        std::string field;
        int choice;
    };
    // Logic digit 0 is the positive logic (the upper choices 0 to 2), as the basic page names
    // it: PA13 = 0100 is the forward/reverse pulse train in positive logic, choice 0.
    const Case cases[] = {
        {20, "0011      ", 4}, {20, "0100      ", 0},  {20, "0002      ", 2},  {25, "011       ", 4},
        {25, "002       ", 2}, {20, "0031      ", -1}, {20, "0013      ", -1}, {20, "001A      ", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(PulseChoiceOf(c.field, c.type), c.choice);
        // Each choice gives back the value it was read from.
        if (c.choice >= 0) EXPECT_EQ(PulseValueOf(c.field, c.choice, c.type), text::Trim(c.field));
    }
    EXPECT_EQ(PulseValueOf("0011      ", 2, 20), "0002");
    EXPECT_EQ(PulseValueOf("0100", 3, 20), "0110");
    EXPECT_EQ(PulseValueOf("011", 1, 25), "001");
    EXPECT_EQ(PulseValueOf("1011", 0, 20), "1000");
}

class GearPulseWriteTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::AmplifierType = 20;
        ui.Clear();
    }
    std::string Amplifier(const std::string& number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("0", number, type, value), -1);
        return text::Trim(value);
    }
    app::ParamRecord& PA(int n) { return app::ParamTable[static_cast<std::size_t>(n)][1]; }
};

TEST_F(GearPulseWriteTest, PulseWriteKeepsTheAmplifiersLeadingDigitsAndReadsBack) {
    ASSERT_EQ(control->PokeParameter(0, 13, u"0311"), S_OK);
    PA(13).Value = "0011      ";
    ui.PushButton(1);
    std::string written;
    EXPECT_EQ(WritePulseChoice(3, 20, written), AmplifierWrite::Verified);
    EXPECT_EQ(written, "0310");
    EXPECT_EQ(Amplifier("13"), "0310");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0021"});
    EXPECT_EQ(PA(13).Value, "0011      ");  // Write leaves the table
    // A verifying read that fails reports itself; no result for a value never read back.
    ASSERT_EQ(control->FailCommand(u"Parameter_Read2", E_FAIL, 1, 1), S_OK);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(WritePulseChoice(4, 20, written), AmplifierWrite::Stopped);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    // No choice: nothing is sent.
    ui.Clear();
    EXPECT_EQ(WritePulseChoice(-1, 20, written), AmplifierWrite::Stopped);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(GearPulseWriteTest, GearWriteStoresTheValuesOnlyWhenTheyReadBackUnchanged) {
    PA(5).Value = "10000     ";
    PA(6).Value = "1         ";
    PA(7).Value = "1         ";
    ui.PushButton(1);
    EXPECT_EQ(WriteGearValues({"5", "6", "7"}, {"20000", "3", "7"}), AmplifierWrite::Verified);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0288"});
    EXPECT_EQ(Amplifier("5"), "20000");
    EXPECT_EQ(Amplifier("6"), "3");
    EXPECT_EQ(Amplifier("7"), "7");
    EXPECT_EQ(PA(5).Value, "20000     ");
    EXPECT_EQ(PA(7).Value, "7         ");
    // The type-23 set: PA06 and PA07 only, PA05 left as it was.
    ASSERT_EQ(control->KeepCallLog(1), S_OK);
    ASSERT_EQ(control->ClearCallLog(), S_OK);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(WriteGearValues({"6", "7"}, {"5", "9"}), AmplifierWrite::Verified);
    BSTR log = nullptr;
    ASSERT_EQ(control->GetCallLog(&log), S_OK);
    const std::string calls = com::BstrToUtf8(log);
    SysFreeString(log);
    EXPECT_EQ(calls.find("5,"), std::string::npos) << calls;
    EXPECT_EQ(Amplifier("5"), "20000");
    EXPECT_EQ(PA(5).Value, "20000     ");
    EXPECT_EQ(PA(6).Value, "5         ");
    // The amplifier keeps "007" as 7: the texts differ, "0008", the table unchanged.
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(WriteGearValues({"6", "7"}, {"007", "9"}), AmplifierWrite::Differs);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0008"});
    EXPECT_EQ(PA(6).Value, "5         ");
}

}  // namespace
}  // namespace twr::params
