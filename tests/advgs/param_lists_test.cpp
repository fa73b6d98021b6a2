#include "advgs/records/param_lists.h"

#include <gtest/gtest.h>

#include "advgs/records/search_values.h"
#include "advgs_fixture.h"
#include "app/hooks.h"
#include "app/param_table.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "params/param_list_file.h"
#include "params/param_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::advgs {
namespace {

class ParamListsTest : public test::AdvgsFixture {
protected:
    // The generated tables of model `type`, its parameter table at the initial values.
    void UseModel(std::int16_t type) {
        app::AmplifierType = type;
        app::AmplifierSubKind = 0;
        app::ParamDefLoaded = false;
        app::ReadParameterIndex(1);
        params::ResetParamDefinitions();
        app::DefaultBlockSetting = "000B";
        app::ParamTable[19][1].Value.clear();
        ASSERT_EQ(params::LoadParamDefaults(), -1);
        params::TableModelName = "MODEL-X";
        params::TableModelCode = "CODE-1";
        app::RangeFlag = true;
    }
    // A parameter file of the current model saved from its initial values, with PG1 and INP set.
    std::string SaveParameterFile(const std::string& pg1, const std::string& inp) {
        for (auto& entry : app::ParamTable) {
            for (app::ParamRecord& r : entry) {
                const std::string abbrev = text::Trim(r.Abbrev);
                if (abbrev == "PG1") r.Value = pg1;
                if (abbrev == "INP") r.Value = inp;
            }
        }
        const std::string path = (tempDir / "saved.prm").string();
        app::SelectedFilePath = path;
        EXPECT_TRUE(params::PrmFileSave());
        return path;
    }
    static HeaParamRow Row(const std::string& abbrev) {
        HeaParamRow row;
        row.Abbrev = abbrev;
        return row;
    }
};

TEST_F(ParamListsTest, DefinitionRowsMatchTheirAbbreviationWithoutMarks) {
    UseDefinitions({DefRecord("PA01", "**ATU", "0000-0003h", "0001h", std::string("auto tune") + '\0' + "junk", "  "),
                    DefRecord("PF05", "*XF", "1-10", "5"), DefRecord("PS07", "XS", "1-10", "5"),
                    DefRecord("PG01", "XG", "1-10", "5"), DefRecord("PA02", "ATU", "0-1", "0")});
    HeaParamRow atu = Row("ATU");
    EXPECT_TRUE(params::ReadParamListFile(atu));
    EXPECT_EQ(atu.MarkedAbbrev, "**ATU");
    EXPECT_EQ(atu.Name, "auto tune");  // cut at the NUL
    EXPECT_EQ(atu.GroupNo, "0");
    EXPECT_EQ(atu.ParamNo, "01");
    EXPECT_EQ(atu.Range, "0000-0003h");  // the first match
    EXPECT_TRUE(params::LookupInitialValue(atu));
    EXPECT_EQ(atu.Value, "0001");  // without the final "h"
    struct Case {
        const char* abbrev;
        bool ok;
        const char* group;
    };
    for (const Case& c :
         {Case{"XF", true, "5"}, Case{"XS", true, "10"}, Case{"XG", false, ""}, Case{"atu", true, ""}}) {
        SCOPED_TRACE(c.abbrev);
        HeaParamRow row = Row(c.abbrev);
        EXPECT_EQ(params::ReadParamListFile(row), c.ok);
        EXPECT_EQ(row.GroupNo, c.group);
    }
    EXPECT_TRUE(Shown().empty());
    app::ParamDefFile = "Missing.dat";
    HeaParamRow row = Row("ATU");
    EXPECT_FALSE(params::ReadParamListFile(row));
    EXPECT_FALSE(params::LookupInitialValue(row));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
}

TEST_F(ParamListsTest, InitialValuesTakeTheLocaleSymbol) {
    text::SetLocaleDecimalSymbol(",");
    UseDefinitions({DefRecord("PB07", "VIC", "0.1-1000.0", "17.8")});
    HeaParamRow vic = Row("VIC");
    EXPECT_TRUE(params::LookupInitialValue(vic));
    EXPECT_EQ(vic.Value, "17,8");
    HeaParamRow missing = Row("NONE");
    missing.Value = "kept";
    EXPECT_TRUE(params::LookupInitialValue(missing));
    EXPECT_EQ(missing.Value, "kept");
}

TEST_F(ParamListsTest, AParameterFileIsReadFromItsSecondRecord) {
    const std::filesystem::path file = tempDir / "list.prm";
    WriteFile(file, {PrmRecord("PA01", "ATU", "header-range", "1"), PrmRecord("PB02", "PG1", "1-2000", "28", "gain"),
                     PrmRecord("PA01", "ATU", "0000-0003h", "0001h")});
    HeaParamRow pg1 = Row("PG1");
    EXPECT_TRUE(params::ReadParamListFile(pg1, file.string()));
    EXPECT_EQ(pg1.Name, "gain");
    EXPECT_EQ(pg1.Range, "1-2000");
    HeaParamRow atu = Row("ATU");
    EXPECT_TRUE(params::ReadParamListFile(atu, file.string()));
    EXPECT_EQ(atu.Range, "0000-0003h");  // the header never compared
    HeaParamRow row = Row("ATU");
    EXPECT_FALSE(params::ReadParamListFile(row, (tempDir / "none.prm").string()));
    EXPECT_FALSE(params::ReadParamListFile(row, tempDir.string()));  // a folder is no parameter file
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039"}));
    EXPECT_FALSE(vb::IsFileOpen(1));
}

TEST_F(ParamListsTest, ASavedParameterFileRefreshesTheRowsAndTheFirstSearchedParameter) {
    UseModel(21);
    const std::string path = SaveParameterFile("32", "200");
    HeaData record;
    record.GainRows = {Row("PG1"), Row("VG2")};
    record.FilterRows = {Row("FILT")};
    record.SystemRows = {Row("NOPE")};
    record.SystemRows[0].Value = "old";
    record.Target.InPosition = Row("INP");
    record.SearchParams.resize(2);
    record.SearchParams[0].Row = Row("PG1");
    record.SearchParams[0].Row.Range = "1-2000";
    record.SearchParams[0].PointCount = 5;
    record.SearchParams[0].OrderKind = 2;
    record.SearchParams[1].Row = Row("VG2");
    ASSERT_TRUE(ReadHeaParamsFromFile(path, record));
    EXPECT_EQ(record.GainRows[0].Value, "32");
    EXPECT_EQ(record.GainRows[1].Value, "1798");
    EXPECT_EQ(record.FilterRows[0].Value, "0000");
    EXPECT_EQ(record.SystemRows[0].Value, "");  // not in the file
    EXPECT_EQ(record.Target.InPosition.Value, "200");
    // Two searched parameters in the file: the first takes the value found last (VG2's).
    EXPECT_EQ(record.SearchParams[0].Row.Value, "1798");
    EXPECT_EQ(record.SearchParams[0].Candidates.size(), 5u);
    EXPECT_EQ(record.SearchParams[1].Row.Value, "");
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ParamListsTest, AParameterFileOfAnotherModelIsRefused) {
    UseModel(21);
    const std::string path = SaveParameterFile("32", "200");
    UseModel(22);
    HeaData record;
    record.GainRows = {Row("PG1")};
    record.GainRows[0].Value = "56";
    EXPECT_FALSE(ReadHeaParamsFromFile(path, record));
    EXPECT_EQ(record.GainRows[0].Value, "56");
    EXPECT_EQ(Shown(), std::vector<std::string>{"0235"});
}

TEST_F(ParamListsTest, ChannelTableByCode) {
    std::vector<std::string> records;
    auto channel = [](const std::string& code, const std::string& text, const std::string& name,
                      const std::string& unit, const std::string& scale) {
        return Field(code, 3) + Field(text, 34) + Field(name, 20) + Field(unit, 6) + Field(scale, 6) + "\r\n";
    };
    WriteFile(dataDir / "ANAINF2OffGs.Dat",
              {channel("4", "Speed", "SPEED", "r/min", "500"), channel("40", "Torque", "TORQUE", "%", "2.5"),
               channel("4", "Speed again", "SPEED2", "r/min", "1000")});
    std::int16_t count = 0;
    EXPECT_TRUE(CountAnalogChannels(count));
    EXPECT_EQ(count, 3);
    std::vector<AnalogChannelInfo> list;
    ASSERT_TRUE(ReadAnalogInfoTable(list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].ChannelCode, 64);  // hexadecimal
    EXPECT_EQ(list[1].UnitPerDiv, "%/Div");
    EXPECT_EQ(list[1].ScaleText, "2.5");
    EXPECT_EQ(list[1].ChannelText, "Torque");
    AnalogChannelInfo info;
    EXPECT_TRUE(FindAnalogInfo(info, 4));
    EXPECT_EQ(info.ChannelName, "SPEED2");  // the last match
    info = {};
    info.ChannelName = "kept";
    EXPECT_TRUE(FindAnalogInfo(info, 9));
    EXPECT_EQ(info.ChannelName, "kept");
    EXPECT_TRUE(Shown().empty());
    // The linear form has its own table, missing here: reported by each of the three steps.
    std::filesystem::remove(dataDir / "ANAINF2OffGsLin.Dat");
    app::AmplifierSubKind = 2;
    EXPECT_FALSE(FindAnalogInfo(info, 4));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039", "0039"}));
}

TEST_F(ParamListsTest, TheGeneratedChannelTablesHoldTheSimulationsTraces) {
    for (std::int16_t subKind : {0, 2}) {
        SCOPED_TRACE(subKind);
        app::AmplifierSubKind = subKind;
        std::vector<AnalogChannelInfo> list;
        ASSERT_TRUE(ReadAnalogInfoTable(list));
        std::vector<std::int16_t> codes;
        for (const AnalogChannelInfo& info : list) {
            codes.push_back(info.ChannelCode);
            EXPECT_FALSE(info.ChannelName.empty());
        }
        EXPECT_EQ(codes, (std::vector<std::int16_t>{0, 1, 2, 4, 6, 64}));
        EXPECT_EQ(list[3].UnitPerDiv, "r/min/Div");
    }
}

TEST_F(ParamListsTest, TheGeneratedMotorListHasEveryMotorOfTheConstantsFile) {
    std::vector<std::string> models;
    ASSERT_TRUE(ListMotorModels("", models, true));
    std::ifstream constants(dataDir / "MotCnst.dat");
    std::vector<std::string> names;
    for (std::string line; std::getline(constants, line);) names.push_back(text::Trim(line.substr(0, 13)));
    EXPECT_EQ(models, names);
    std::vector<std::string> series;
    ASSERT_TRUE(ListMotorSeries(series));
    EXPECT_FALSE(series.empty());
    for (const std::string& s : series) {
        std::vector<std::string> ofSeries;
        ASSERT_TRUE(ListMotorModels(s, ofSeries, false));
        EXPECT_NE(ofSeries, std::vector<std::string>{""}) << s;
    }
}

TEST_F(ParamListsTest, MotorSeriesAndModels) {
    auto line = [](const std::string& model, const std::string& series) {
        return Field(model, 30) + Field(series, 15) + "\r\n";
    };
    WriteFile(dataDir / "MotIndexForADGS.dat",
              {line("M-100", "Alpha"), line("M-200", "Beta"), line("M-101", "Alpha"), line("M-300", "")});
    std::vector<std::string> series;
    EXPECT_TRUE(ListMotorSeries(series));
    EXPECT_EQ(series, (std::vector<std::string>{"Alpha", "Beta"}));
    std::vector<std::string> models;
    EXPECT_TRUE(ListMotorModels("Alpha", models, false));
    EXPECT_EQ(models, (std::vector<std::string>{"M-100", "M-101"}));
    models.clear();
    EXPECT_TRUE(ListMotorModels("Gamma", models, false));
    EXPECT_EQ(models, std::vector<std::string>{""});
    models.clear();
    EXPECT_TRUE(ListMotorModels("", models, true));
    EXPECT_EQ(models.size(), 4u);
    std::filesystem::remove(dataDir / "MotIndexForADGS.dat");
    EXPECT_FALSE(ListMotorSeries(series));
    EXPECT_TRUE(Shown().empty());
    EXPECT_FALSE(ListMotorModels("Alpha", models, false));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

}  // namespace
}  // namespace twr::advgs
