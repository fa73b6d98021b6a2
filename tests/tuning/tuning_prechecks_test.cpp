// The checks the robust-compensation and filter windows run before they act: the robust inputs'
// ranges, the switch of the auto-tuning mode robust compensation needs, and the parameter-block
// check, against the simulated amplifier.
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "platform/text/decimal_symbol.h"
#include "tuning/block_access.h"
#include "tuning/robust_checks.h"
#include "tuning_fixture.h"

namespace twr::tuning {
namespace {

// Runs the checks against the simulated amplifier in one pattern: a test sets a parameter or a
// shared table, queues the button that will answer a message, calls the check, then looks at its
// result, the messages shown and the call log. The log shows whether a value was really written or
// held back, which the result alone can't. Reading the log also empties it, so a test drops the
// entries of its own preparation before the call it measures. The amplifier type and the online
// flag are shared state that tests change before the call.
class TuningPrechecksTest : public TuningControllerTest {
protected:
    void SetUp() override {
        TuningControllerTest::SetUp();
        ui.Clear();
    }
    void TearDown() override {
        // The decimal symbol is state outside the fixture, so a comma set by one test would
        // otherwise still hold in the next.
        text::ResetDecimalSymbolState();
        TuningControllerTest::TearDown();
    }
    std::string Log() { return TakeCallLog(*control.Get()); }
    // Takes the group and number directly, because the parameters used here are not looked up
    // through the tuning list as Poke does.
    void PokeAt(LONG group, LONG number, const std::u16string& value) {
        ASSERT_EQ(control->PokeParameter(group, number, value.c_str()), S_OK);
    }
    // Counts plain text matches, so a shortened call works as a pattern: "Parameter_SetData2(0, "
    // matches a write to any number of group 0, with any value.
    static int Count(const std::string& log, const std::string& what) {
        int n = 0;
        for (std::size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    }
};

TEST_F(TuningPrechecksTest, RobustInputsAreCheckedAgainstTheirRanges) {
    // The kind picks the range and its name: 0 is 1 to 50, 1 is 1.0 to 10.0, 2 is 50 to 5000. Both
    // ends of kind 2 are accepted, and 49 is refused.
    struct Case {
        std::int16_t kind;
        const char* text;
        bool valid;
        const char* detail;
    };
    const std::vector<Case> cases = {
        {0, "2.5", true, ""},  // kind 0 has no character test
        {0, "1", true, ""},
        {0, "51", false, "RD_kr : ( 1 - 50 )"},
        {1, "10", true, ""},
        {1, "0.5", false, "RD_kvg : ( 1.0 - 10.0 )"},
        {2, "1e3", false, "RD_WL : ( 50 - 5000 )"},  // numeric, but not digits only
        {2, "50", true, ""},
        {2, "5000", true, ""},
        {2, "49", false, "RD_WL : ( 50 - 5000 )"},
        {2, "-60", false, "RD_WL : ( 50 - 5000 )"},
        {1, "", false, "RD_kvg : ( 1.0 - 10.0 )"},
        {2, "abc", false, "RD_WL : ( 50 - 5000 )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.text);
        ui.Clear();
        ui.PushButton(1);
        // The check answers -1 for an accepted text and 0 for a refused one, so a plain test for
        // nonzero means accepted.
        EXPECT_EQ(ChkRobustInput(c.kind, c.text), c.valid ? -1 : 0);
        if (c.valid) {
            EXPECT_TRUE(ui.Requests().empty());
        } else {
            ASSERT_EQ(Shown(), std::vector<std::string>{"9300"});
            EXPECT_EQ(Detail(0, "9300"), c.detail);
        }
    }
}

TEST_F(TuningPrechecksTest, UnderACommaLocaleTheRangesShowTheCommaAndTheWlTextTakesIt) {
    text::SetLocaleDecimalSymbol(",");
    // The symbol is accepted only in the locale's form: "60,5" passes for kind 2, while "60.5" is
    // refused although its number would lie within 50 to 5000.
    EXPECT_EQ(ChkRobustInput(2, "60,5"), -1);
    ui.PushButton(1);
    EXPECT_EQ(ChkRobustInput(2, "60.5"), 0);
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(ChkRobustInput(1, "11"), 0);
    EXPECT_EQ(Detail(0, "9300"), "RD_kvg : ( 1,0 - 10,0 )");
}

TEST_F(TuningPrechecksTest, TheRobustModeIsWrittenWholeAndAskedForOnlyWhenItDiffers) {
    app::AmplifierType = 21;
    // Already in the second manual mode: no question, the value written all the same.
    PokeAt(0, 8, u"0003");
    Log();
    // The results differ by outcome: 0 when the mode is set, 1 when the user cancels or the type
    // has no such mode, -1 when offline or when the read fails.
    EXPECT_EQ(SetRobustFilterMode(), 0);
    EXPECT_TRUE(ui.Requests().empty());
    std::string log = Log();
    // The write carries eight digits, "00000003", although the parameter was set as "0003" and
    // reads back in four.
    EXPECT_EQ(Count(log, "Parameter_SetData2(0, 8, \"00000003\")"), 1) << log;
    EXPECT_EQ(Count(log, "Parameter_SetData2(0, "), 2) << log;  // the group's start, the value

    // Another mode: "9735"; Cancel writes nothing.
    PokeAt(0, 8, u"0001");
    Log();
    ui.PushButton(2);
    EXPECT_EQ(SetRobustFilterMode(), 1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"9735"});
    EXPECT_EQ(Count(Log(), "Parameter_SetData2(0, 8, "), 0);

    // OK: the mode is written and the amplifier holds it.
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(SetRobustFilterMode(), 0);
    EXPECT_EQ(Count(Log(), "Parameter_SetData2(0, 8, \"00000003\")"), 1);
    LONG valueType = 0;
    std::string value;
    // Reads back through the communication layer, where -1 is success, so the test sees the
    // amplifier's value and not just the logged request.
    ASSERT_EQ(comm::ReadParameter("0", "8", valueType, value), -1);
    EXPECT_EQ(value, "0003");
    // Drops the read-back above; its entry would break the count of zero "Parameter_" calls below.
    Log();

    // Offline: "0221", nothing read.
    app::IsOnline = false;
    ui.Clear();
    ui.PushButton(1);
    EXPECT_EQ(SetRobustFilterMode(), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(Count(Log(), "Parameter_"), 0);
}

TEST_F(TuningPrechecksTest, TheRobustModeGoesToTheParameterItWasReadFrom) {
    // A gain list whose mode row names another parameter: that one is written, never PA08.
    app::AmplifierType = 20;
    // Column 4 of a row holds the group and column 1 the number, so row 2 now points to group 0,
    // number 17.
    app::GainParamTable[2][4] = "0";
    app::GainParamTable[2][1] = "17";
    PokeAt(0, 17, u"0001");
    Log();
    ui.PushButton(1);
    EXPECT_EQ(SetRobustFilterMode(), 0);
    const std::string log = Log();
    EXPECT_EQ(Count(log, "Parameter_SetData2(0, 17, \"00000003\")"), 1) << log;
    EXPECT_EQ(Count(log, "Parameter_SetData2(0, 8, "), 0) << log;
}

TEST_F(TuningPrechecksTest, ATypeWithoutTheRobustModeWritesNothing) {
    app::AmplifierType = 25;
    Log();
    // The result is the same 1 as after Cancel, but here no question was asked.
    EXPECT_EQ(SetRobustFilterMode(), 1);
    EXPECT_TRUE(ui.Requests().empty());
    EXPECT_EQ(Count(Log(), "Parameter_SetData2(0, 8, "), 0);
}

TEST_F(TuningPrechecksTest, AFailedModeReadOrWriteIsReportedAndEndsOffline) {
    app::AmplifierType = 21;
    // The refusal already stops the read, so the function returns before any write of the mode is
    // logged.
    ASSERT_EQ(control->SetDataResult(0, 8, kRefused), S_OK);
    ui.PushButton(1);
    EXPECT_EQ(SetRobustFilterMode(), -1);
    EXPECT_FALSE(ui.Requests().empty());
    EXPECT_EQ(Count(Log(), "Parameter_SetData2(0, 8, "), 0);
}

TEST_F(TuningPrechecksTest, TheBlockSettingOpensReadingAndWritingByItsOwnLists) {
    struct Case {
        const char* block;
        std::int16_t use;
        std::int16_t quiet;
        LONG result;
        bool message;
    };
    // The use selects the list a block is looked up in: "100F" passes for use 1 and is refused for
    // use 2. Use 3 is refused even with "000F", which passes for use 2. The quiet flag drops the
    // message but not the refusal, as "10AB" shows.
    const std::vector<Case> cases = {
        {"100F", 2, 0, 0, true},  {"100F", 1, 0, -1, false}, {"000F", 2, 0, -1, false}, {"ABCD", 2, 0, -1, false},
        {"10AB", 2, 1, 0, false}, {"000A", 1, 0, 0, true},   {"000F", 3, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.block) + " use " + std::to_string(c.use));
        PokeAt(0, 19, std::u16string(c.block, c.block + 4));
        ui.Clear();
        ui.PushButton(1);
        EXPECT_EQ(ChkParamBlockAccess(c.use, c.quiet), c.result);
        if (c.message) {
            ASSERT_EQ(Shown(), std::vector<std::string>{"0171"});
            // The detail is "000F" whichever block was refused, "100F" and "000A" included.
            EXPECT_EQ(Detail(0, "0171"), "000F");
        } else {
            EXPECT_TRUE(ui.Requests().empty());
        }
    }
}

TEST_F(TuningPrechecksTest, AFailedBlockReadGivesItsCodeAndARunTimeErrorRefuses) {
    ASSERT_EQ(control->SetDataResult(0, 19, kRefused), S_OK);
    ui.PushButton(1);
    const LONG refused = ChkParamBlockAccess(1, 1);
    // A failed read returns the negative error code itself, which must stay distinct from -1 for
    // allowed and 0 for refused.
    EXPECT_LT(refused, -1);
    EXPECT_FALSE(ui.Requests().empty());  // the result checker's report, even when quiet

    // A read that ends in a run-time error (no link object) is an empty value: refused.
    ASSERT_EQ(control->SetDataResult(0, 19, 0), S_OK);
    comm::ResetCommState();
    // Set after the reset so that the check runs as online while there is no link object.
    app::IsOnline = true;
    ui.Clear();
    // The failing read may show messages of its own before the refusal, so several answers are
    // queued and only the last message is compared.
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    EXPECT_EQ(ChkParamBlockAccess(1, 0), 0);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "0171");
}

}  // namespace
}  // namespace twr::tuning
