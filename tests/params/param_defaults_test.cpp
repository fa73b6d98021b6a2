// The definition file read directly: one parameter's range and initial value, the groups a
// parameter block opens, and the initial values of the whole parameter table.
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

std::string Def(const std::string& symbol, const std::string& unit, const std::string& range,
                const std::string& value) {
    auto pad = [](std::string s, std::size_t w) {
        s.resize(w, ' ');
        return s;
    };
    return pad(symbol, 6) + pad("AB" + symbol, 10) + pad("Name of " + symbol, 60) + pad(unit, 15) + pad(range, 21) +
           pad(value, 10) + "\r\n";
}

app::ParamBlockRecord DefaultsBlock(const std::string& code, const std::string& count,
                                    std::vector<std::string> groups) {
    app::ParamBlockRecord b;
    b.BlockCode = code;
    b.GroupCountInBlock = count;
    for (std::size_t i = 0; i < groups.size(); ++i) b.BlockGroups[i] = groups[i];
    return b;
}

// Five groups: PA (19 parameters), PB (2), PC, PD and PE (1 each).
class ParamDefaultsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        ResetParamDefinitions();
        ResetParamTables();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        app::SpecialWorkFolder = dataDir.string() + "/";
        app::DataFolder = app::SpecialWorkFolder;
        app::ParamDefFile = "Def.dat";
        app::DefaultBlockSetting = "000B";
        app::ParamGroupTable[0] = {"0 ", " PA", "1   ", "19  ", ""};
        app::ParamGroupTable[1] = {"1 ", " PB", "20  ", "2   ", ""};
        app::ParamGroupTable[2] = {"2 ", " PC", "22  ", "1   ", ""};
        app::ParamGroupTable[3] = {"3 ", " PD", "23  ", "1   ", ""};
        app::ParamGroupTable[4] = {"4 ", " PE", "24  ", "1   ", ""};
        app::ParamGroupCount = 5;
        app::ParamBlockTable[0] = DefaultsBlock("000A", " 1", {"00"});
        app::ParamBlockTable[1] = DefaultsBlock("000B", " 2", {"00", "01"});
        app::ParamBlockTable[2] = DefaultsBlock("000C", " 3", {"00", "01", "04"});
        app::ParamBlockTable[3] = DefaultsBlock("000D", " 2", {"04", "00"});
        app::ParamBlockTable[4] = DefaultsBlock("000E", " 0", {});
        app::ParamBlockTable[5] = DefaultsBlock("ABCD", " 5", {"00", "01", "02", "03", "04"});

        std::string file = Def("PA01", "", "0000-1FFFh", "1000h") + Def("PA02", "pulse", "0/1000-50000", "4000") +
                           Def("PA03", "r/min", "-100-100", "-5") + Def("PA04", "0.1%", "0.0-100.0", "50.0");
        for (int p = 5; p <= 19; ++p) {
            file += Def("PA" + std::string(p < 10 ? "0" : "") + std::to_string(p), "", "0-10", "1");
        }
        file += Def("PB01", "", "0-1", "0") + Def("PB02", "", "0-1", "1") + Def("PC01", "", "0-9", "2") +
                Def("PD01", "", "0-9", "3") + Def("PE01", "ms", "1-999", "7");
        std::ofstream(dataDir / "Def.dat", std::ios::binary) << file;
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }

    std::array<std::int16_t, 6> Enabled() const {
        std::array<std::int16_t, 6> e{};
        for (int g = 1; g <= 5; ++g) e[g] = GroupEnabled[g];
        return e;
    }
    static std::string Value(int p, int g) { return app::ParamTable[p][g].Value; }
};

TEST_F(ParamDefaultsTest, ReadParameterDefinitionSplitsTheRange) {
    struct Case {
        const char* group;
        const char* number;
        const char* min;
        const char* max;
        const char* init;
        std::int16_t base;
    };
    const Case cases[] = {
        {"0", "1", "0000", "1FFF", "1000", 2},   // hexadecimal: "h" removed from maximum and initial value
        {"0", "2", "1000", "50000", "4000", 1},  // the extra value in front of "/" is dropped
        {"0", "3", "-100", "100", "-5", 1},      // a negative minimum keeps its sign
        {"4", "1", "1", "999", "7", 1},          // the last record of the file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "/" + c.number);
        std::string min, max, init;
        std::int16_t base = 0;
        ASSERT_EQ(ReadParameterDefinition(c.group, c.number, min, max, init, base), -1);
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(init, c.init);
        EXPECT_EQ(base, c.base);
    }
    // Minimum and maximum in the locale's notation; the initial value keeps the file's point.
    text::SetLocaleDecimalSymbol(",");
    std::string min, max, init;
    std::int16_t base = 0;
    ASSERT_EQ(ReadParameterDefinition("0", "4", min, max, init, base), -1);
    EXPECT_EQ(min, "0,0");
    EXPECT_EQ(max, "100,0");
    EXPECT_EQ(init, "50.0");
}

TEST_F(ParamDefaultsTest, ReadParameterDefinitionFailures) {
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    std::string min = "kept", max, init;
    std::int16_t base = 0;
    // An unknown group: quietly false, before the file is opened.
    app::ParamDefFile = "Missing.dat";
    EXPECT_EQ(ReadParameterDefinition("7", "1", min, max, init, base), 0);
    EXPECT_TRUE(ui.Requests().empty());
    app::ParamDefFile = "Def.dat";
    // A record past the end, a number that is not one: message "0039", outputs untouched.
    for (const char* number : {"2", "x"}) {
        SCOPED_TRACE(number);
        ui.Clear();
        ui.PushButton(app::kButtonOk);
        EXPECT_EQ(ReadParameterDefinition("4", number, min, max, init, base), 0);
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_NE(ui.Requests()[0].text.find("run-time error"), std::string::npos);
        EXPECT_EQ(min, "kept");
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
}

TEST_F(ParamDefaultsTest, BlockCodesOpenTheirGroups) {
    struct Case {
        const char* block;
        std::int16_t result;
        std::array<std::int16_t, 6> enabled;
    };
    const Case cases[] = {
        {"000B", -1, {0, 1, 1, 0, 0, 0}}, {" 000C ", -1, {0, 1, 1, 0, 0, 1}},  // blanks ignored; groups 1, 2 and 5
        {"000D", -1, {0, 0, 0, 0, 0, 1}},  // "04" passes group 1 before "00" could match
        {"ABCD", -1, {0, 1, 1, 1, 1, 1}}, {"000E", 0, {0, 1, 0, 0, 0, 0}},  // a block without groups: group 1 only
        {"0099", 0, {0, 1, 0, 0, 0, 0}},                                    // an unknown block: group 1 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.block);
        GroupEnabled.fill(1);
        CurrentBlockValue = c.block;
        EXPECT_EQ(SelectParamBlockGroups(), c.result);
        EXPECT_EQ(Enabled(), c.enabled);
    }
}

TEST_F(ParamDefaultsTest, InitialValuesFillTheGroupsOfTheBlock) {
    text::SetLocaleDecimalSymbol(",");
    // A blank PA19 takes the model's default block; stale values are replaced.
    app::ParamTable[1][5].Value = "stale";
    ASSERT_EQ(LoadParamDefaults(), -1);
    EXPECT_EQ(CurrentBlockValue, "000B");
    EXPECT_EQ(Value(19, 1), "000B      ");
    const app::ParamRecord& pa04 = app::ParamTable[4][1];
    EXPECT_EQ(pa04.Symbol, "PA04  ");
    EXPECT_EQ(pa04.Unit, "0,1%           ");
    EXPECT_EQ(pa04.Range, "0,0-100,0            ");
    EXPECT_EQ(pa04.Value, "50,0      ");
    EXPECT_EQ(Value(1, 1), "1000      ");  // a hexadecimal value without the file's "h"
    EXPECT_EQ(app::ParamTable[2][2].Symbol.substr(0, 4), "PB02");
    EXPECT_EQ(Value(1, 3), "");  // PC is outside block 000B
    EXPECT_EQ(Value(1, 5), "");

    // PA19 set beforehand chooses the block; it keeps its value.
    app::ParamTable[19][1].Value = "000C";
    ASSERT_EQ(LoadParamDefaults(), -1);
    EXPECT_EQ(Value(19, 1), "000C      ");
    EXPECT_EQ(Value(1, 5), "7         ");
    EXPECT_EQ(Value(1, 3), "");

    // An unknown block fills group 1 only.
    app::ParamTable[19][1].Value = "0099";
    ASSERT_EQ(LoadParamDefaults(), -1);
    EXPECT_EQ(Value(19, 1), "0099      ");
    EXPECT_EQ(Value(1, 2), "");
    EXPECT_EQ(Value(1, 5), "");
    EXPECT_FALSE(app::ParamDataLoaded);
}

TEST_F(ParamDefaultsTest, InitialValuesReportAMissingFile) {
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    ui.PushButton(app::kButtonOk);
    app::ParamDefFile = "Missing.dat";
    EXPECT_EQ(LoadParamDefaults(), 0);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("53"), std::string::npos);
}

}  // namespace
}  // namespace twr::params
