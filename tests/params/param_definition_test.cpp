// LookupParameterDefinition over a small definition file: the record of a group's parameter, the
// locale's decimal symbol, the cache and the failures.
#include "params/param_definition.h"

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

std::string Def(const std::string& symbol, const std::string& abbrev, const std::string& name, const std::string& unit,
                const std::string& range, const std::string& value) {
    auto pad = [](std::string s, std::size_t w) {
        s.resize(w, ' ');
        return s;
    };
    return pad(symbol, 6) + pad(abbrev, 10) + pad(name, 60) + pad(unit, 15) + pad(range, 21) + pad(value, 10) + "\r\n";
}

class ParamDefinitionTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetMessageService();
        ResetParamDefinitions();
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        app::SpecialWorkFolder = dataDir.string() + "/";
        app::DataFolder = app::SpecialWorkFolder;
        app::ParamDefFile = "Def.dat";
        // Group 0 (PA) has records 1-2, group 3 (PD) records 3-4.
        app::ParamGroupTable[0] = {"0 ", " PA", "1   ", "2   ", ""};
        app::ParamGroupTable[1] = {" 3", " PD", "3   ", "2   ", ""};
        app::ParamGroupCount = 2;
        Write(Def("PA01", "*STY", "Operation mode", "", "0000-1FFFh", "1000h") +
              Def("PA02", "TLP", "Torque limit", "0.1%", "0.0-100.0", "100.0") +
              Def("PD01", "*DIA1", "Input signal automatic on", "", "0000-0C0Ch", "0000h") +
              Def("PD02", "DRT", "Drive recorder time", "s", "-1-32767", "0"));
    }
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
    void Write(const std::string& content) { std::ofstream(dataDir / "Def.dat", std::ios::binary) << content; }

    struct Found {
        std::int16_t result;
        std::string symbol, abbrev, name, unit, range, value;
    };
    Found Lookup(const std::string& group, const std::string& number) {
        Found f{};
        f.result = LookupParameterDefinition(group, number, f.symbol, f.abbrev, f.name, f.unit, f.range, f.value);
        return f;
    }
};

TEST_F(ParamDefinitionTest, FindsTheRecordOfTheGroupsParameter) {
    const Found first = Lookup("0", "1");
    ASSERT_EQ(first.result, -1);
    EXPECT_EQ(first.symbol, "PA01");
    EXPECT_EQ(first.abbrev, "*STY");
    EXPECT_EQ(first.name, "Operation mode");
    EXPECT_EQ(first.range, "0000-1FFFh");
    EXPECT_EQ(first.value, "1000h");
    // The group is found by its number without blanks; its last parameter is the file's last record.
    const Found last = Lookup("3", "2");
    ASSERT_EQ(last.result, -1);
    EXPECT_EQ(last.symbol, "PD02");
    EXPECT_EQ(last.range, "-1-32767");
    EXPECT_TRUE(app::ParamDefLoaded);
    ASSERT_EQ(ParamDefTable.size(), 5u);
    EXPECT_EQ(ParamDefTable[2][3], "0.0-100.0");
}

TEST_F(ParamDefinitionTest, UnitRangeAndValueTakeTheLocaleDecimalSymbol) {
    text::SetLocaleDecimalSymbol(",");
    const Found f = Lookup("0", "2");
    ASSERT_EQ(f.result, -1);
    EXPECT_EQ(f.unit, "0,1%");
    EXPECT_EQ(f.range, "0,0-100,0");
    EXPECT_EQ(f.value, "100,0");
    EXPECT_EQ(ParamDefTable[2][5], "100.0");  // the cache keeps the file's point
}

TEST_F(ParamDefinitionTest, CacheServesUntilTheModelTablesAreLoadedAgain) {
    ASSERT_EQ(Lookup("0", "1").result, -1);
    Write(Def("PA01", "*NEW", "Changed", "", "0-1", "0"));
    EXPECT_EQ(Lookup("0", "1").abbrev, "*STY");
    app::ParamDefLoaded = false;
    EXPECT_EQ(Lookup("0", "1").abbrev, "*NEW");
    // A reset empties the table and lets the next look-up fill it again.
    ResetParamDefinitions();
    EXPECT_FALSE(app::ParamDefLoaded);
    const Found again = Lookup("0", "1");
    EXPECT_EQ(again.result, -1);
    EXPECT_EQ(again.abbrev, "*NEW");
}

// The records of the file are read once and served while the file stays the same; a file
// rewritten with the same size at once, a file of another size and another code page are read
// again.
TEST_F(ParamDefinitionTest, FileRecordsAreReadAgainWhenTheFileChanges) {
    const std::string path = app::SpecialWorkFolder + app::ParamDefFile;
    const auto first = ParamDefFileRecords(path);
    ASSERT_EQ(first->size(), 4u);
    EXPECT_EQ((*first)[0].Abbrev, "*STY      ");  // the field as the file holds it
    EXPECT_EQ((*first)[3].LineEnd, "\r\n");
    EXPECT_EQ(ParamDefFileRecords(path), first);

    Write(Def("PA01", "*NEW", "Operation mode", "", "0000-1FFFh", "1000h") +
          Def("PA02", "TLP", "Torque limit", "0.1%", "0.0-100.0", "100.0") +
          Def("PD01", "*DIA1", "Input signal automatic on", "", "0000-0C0Ch", "0000h") +
          Def("PD02", "DRT", "Drive recorder time", "s", "-1-32767", "0"));
    const auto same = ParamDefFileRecords(path);
    EXPECT_EQ(text::Trim((*same)[0].Abbrev), "*NEW");

    Write(Def("PA01", "*STY", "Operation mode", "", "0000-1FFFh", "1000h") + "PA02  TLP");  // cut short
    const auto shorter = ParamDefFileRecords(path);
    ASSERT_EQ(shorter->size(), 2u);
    EXPECT_FALSE((*shorter)[1].Whole);
    EXPECT_EQ((*shorter)[1].Name, std::string(60, ' '));  // padded with blanks

    const text::CodePage saved = text::CurrentCodePage();
    text::SetCurrentCodePage(saved == text::CodePage::Cp932 ? text::CodePage::Windows1252 : text::CodePage::Cp932);
    EXPECT_NE(ParamDefFileRecords(path), shorter);
    text::SetCurrentCodePage(saved);

    // A file gone is not taken for the one read before.
    std::filesystem::remove(path);
    EXPECT_THROW(ParamDefFileRecords(path), vb::VbError);

    // A folder in the file's place is a file error, not a read of its (unbounded) length.
    std::filesystem::create_directory(path);
    try {
        ParamDefFileRecords(path);
        ADD_FAILURE() << "a folder was read as the definition file";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrPathFileAccess);
    }
}

TEST_F(ParamDefinitionTest, FailuresReturnFalse) {
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    // A group that is not in the table: no message, and the file is not opened.
    app::ParamDefFile = "Missing.dat";
    EXPECT_EQ(Lookup("5", "1").result, 0);
    app::ParamDefFile = "Def.dat";
    EXPECT_EQ(Lookup(" 3", "1").result, 0);  // the argument is not trimmed
    EXPECT_TRUE(ui.Requests().empty());
    // A record past the file's end, a number that is not a number, a missing file: message "0039".
    struct Case {
        const char* group;
        const char* number;
        const char* detail;
    };
    for (const Case& c : {Case{"3", "3", "9"}, Case{"0", "x", "13"}}) {
        SCOPED_TRACE(c.number);
        ui.Clear();
        ui.PushButton(app::kButtonOk);
        EXPECT_EQ(Lookup(c.group, c.number).result, 0);
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_NE(ui.Requests()[0].text.find(c.detail), std::string::npos) << ui.Requests()[0].text;
    }
    ui.Clear();
    ui.PushButton(app::kButtonOk);
    app::ParamDefLoaded = false;
    app::ParamDefFile = "Missing.dat";
    EXPECT_EQ(Lookup("0", "1").result, 0);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_NE(ui.Requests()[0].text.find("53"), std::string::npos);
    EXPECT_FALSE(vb::IsFileOpen(1));
}

}  // namespace
}  // namespace twr::params
