// What the robust compensation's parameter window and on/off confirmation prepare to write: the
// PG2 and VIC texts, PE17's switch digit, and which writes a plan holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/decimal_symbol.h"
#include "tuning/robust_compensation.h"
#include "tuning/robust_writes.h"

namespace twr::tuning {
namespace robust_writes_test {

// The plans are built from the global results, so each test starts from one known set and may
// alter single fields before asking for a plan.
class RobustWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetRobustResult();
        text::SetLocaleDecimalSymbol(".");
        auto& r = RobustResult;
        r.robust_para_H1 = "FFFF";
        r.robust_para_H2 = "0002";
        r.robust_para_F1 = "0003";
        r.robust_para_F2 = "0004";
        r.robust_para_K1 = "01F4";
        r.robust_para_kvg = "0028";
        r.robust_para_WL = "03E8";
        // One decimal more than is written, so the cut to "20.5" can be seen.
        r.robust_para_VIC = "20.57";
        r.robust_PG2_start = 56;
        // Different from the compensated VIC, so a plan shows which of the two it took.
        r.robust_VIC_start = 17.8;
    }
    void TearDown() override {
        ResetRobustResult();
        text::ResetDecimalSymbolState();
    }
    // "group: number=value ..." of each write.
    static std::vector<std::string> Writes(const std::vector<RobustWrite>& writes) {
        // Keeps the writes in their order and one line for each, so a comparison checks grouping
        // and sequence as well as values.
        std::vector<std::string> out;
        for (const RobustWrite& w : writes) {
            std::string line = w.group + ":";
            // Numbers and values belong together by index, so both lists of a write must be
            // equally long.
            for (std::size_t i = 0; i < w.numbers.size(); ++i) line += " " + w.numbers[i] + "=" + w.values[i];
            out.push_back(line);
        }
        return out;
    }
};

// The seven words of SetUp as a single write, in the order H1, H2, F1, F2, K1, kvg, WL. The block
// depends on that order and not on the order of assignment in SetUp.
const char* const kPeBlock = "4: 27=FFFF 28=0002 29=0003 30=0004 31=01F4 32=0028 33=03E8";

TEST_F(RobustWritesTest, Pg2AndVicAreKeptInRangeAndCutToWhatTheAmplifierTakes) {
    struct Case {
        double value;
        const char *pg2, *vic;
    };
    // PG2 is held to 1 to 1000 and cut to a whole number; VIC is held to 0.1 to 1000 and cut to
    // one decimal. Nothing is rounded up: 999.99 gives "999" and "999.9". A VIC of 0.05 is raised
    // to the lower limit instead of being cut to 0, and 2.3 must not lose a tenth although it has
    // no exact binary form.
    const Case cases[] = {
        {1500, "1000", "1000"}, {0.5, "1", "0.5"},        {0.05, "1", "0.1"},    {2000, "1000", "1000"},
        {12.34, "12", "12.3"},  {20, "20", "20"},         {20.57, "20", "20.5"}, {2.3, "2", "2.3"},
        {0.3, "1", "0.3"},      {999.99, "999", "999.9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(RobustPg2Text(c.value), c.pg2);
        EXPECT_EQ(RobustVicText(c.value), c.vic);
    }
}

TEST_F(RobustWritesTest, TheParameterWindowWritesThePbRowsExactlyWhenTheyAreShown) {
    // Without the PB rows the plan holds the PE block alone, even though PG2 and VIC have values.
    RobustParamPlan off = MakeRobustParamPlan(true, false, false);
    EXPECT_TRUE(off.writeEnabled);
    EXPECT_EQ(Writes(off.writes), std::vector<std::string>{kPeBlock});
    EXPECT_EQ(off.peCells[0], "FFFF");
    RobustParamPlan on = MakeRobustParamPlan(true, true, false);
    EXPECT_EQ(Writes(on.writes), (std::vector<std::string>{kPeBlock, "1: 8=56", "1: 10=20.5"}));
    EXPECT_EQ(on.vicCell, "20.5");
    // The list mode writes nothing; its button closes.
    RobustParamPlan list = MakeRobustParamPlan(false, false, false);
    EXPECT_TRUE(list.writes.empty());
    EXPECT_TRUE(list.writeEnabled);
    // The locale's separator is shown, "." is written.
    text::SetLocaleDecimalSymbol(",");
    // The compensated VIC is kept as text in the locale's form, so it has to change together with
    // the symbol.
    RobustResult.robust_para_VIC = "20,57";
    on = MakeRobustParamPlan(true, true, false);
    EXPECT_EQ(on.vicCell, "20,5");
    EXPECT_EQ(Writes(on.writes).back(), "1: 10=20.5");
    // Without a compensated VIC (kgv 0) the PB10 cell has nothing to write.
    RobustResult.robust_para_VIC = "";
    on = MakeRobustParamPlan(true, true, false);
    EXPECT_EQ(on.vicCell, kRobustNoValue);
    EXPECT_FALSE(on.writeEnabled);
    // The whole plan is withdrawn, PE block included, so that half a set is never written.
    EXPECT_TRUE(on.writes.empty());
    // The same empty VIC does no harm when its row is not shown.
    EXPECT_TRUE(MakeRobustParamPlan(true, false, false).writeEnabled);
}

TEST_F(RobustWritesTest, TheSwitchSetsPe17sSwitchDigitAndWritesInItsOrder) {
    struct Case {
        const char* read;
        bool on;
        const char* pe17;
    };
    // The third character is the switch and the others stay: "1234" off becomes "1204". Blanks
    // around the text are removed first. A short text is not padded, so in "100" the third
    // character is the last and the result is "101".
    const Case cases[] = {{"0000", true, "0010"},  {"0000", false, "0000"},  {"1234", false, "1204"},
                          {"0011", false, "0001"}, {" 0010 ", true, "0010"}, {"100", true, "101"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        EXPECT_EQ(RobustPe17Text(c.read, c.on), c.pe17);
    }
    RobustSwitchPlan on = MakeRobustSwitchPlan(true, "0000");
    ASSERT_TRUE(on.ready);
    // Switching on puts the PE block ahead of PE17, so the filter's words are in place before the
    // switch digit is set.
    EXPECT_EQ(Writes(on.writes), (std::vector<std::string>{kPeBlock, "4: 17=0010", "1: 8=56", "1: 10=20.5"}));
    // The index of the PE17 write in the list: 1 behind the PE block, and 0 when switching off,
    // where that block is left out.
    EXPECT_EQ(on.stateWrite, 1u);
    EXPECT_EQ(on.peCells[5], "0028");
    // Switching off goes back to the start VIC, not the compensated one; 0.05 is raised to 0.1
    // here too.
    RobustResult.robust_VIC_start = 0.05;
    RobustSwitchPlan off = MakeRobustSwitchPlan(false, "0010");
    EXPECT_EQ(Writes(off.writes), (std::vector<std::string>{"4: 17=0000", "1: 8=56", "1: 10=0.1"}));
    EXPECT_EQ(off.stateWrite, 0u);
    RobustResult.robust_VIC_start = 2000;
    EXPECT_EQ(MakeRobustSwitchPlan(false, "0010").vicCell, "1000");
    // With "," as the locale's separator: shown with it, written with ".".
    text::SetLocaleDecimalSymbol(",");
    RobustResult.robust_para_VIC = "20,57";
    on = MakeRobustSwitchPlan(true, "0000");
    EXPECT_EQ(on.vicCell, "20,5");
    EXPECT_EQ(Writes(on.writes).back(), "1: 10=20.5");
    // No value read: nothing prepared, nothing to write.
    RobustSwitchPlan unread = MakeRobustSwitchPlan(true, "");
    EXPECT_FALSE(unread.ready);
    EXPECT_TRUE(unread.writes.empty());
    EXPECT_TRUE(unread.pe17Text.empty());
}

}  // namespace robust_writes_test
}  // namespace twr::tuning
