// LoadModelTables over a small hand-made data folder: which record of each index file is used,
// the block and group tables, the device parameter sizing and the failure exits.
#include "app/model_tables.h"
#include "app/hooks.h"

#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "platform/forms/scripted_ui.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// A fixed-width record: the fields' text padded to length - 2, then CR LF.
std::string Rec(const std::string& fields, std::size_t length) {
    std::string r = fields;
    r.resize(length - 2, ' ');
    return r + "\r\n";
}
std::string Key(const std::string& type, const std::string& sub, const std::string& buffer,
                const std::string& kind = " ") {
    return type + " " + sub + " " + buffer + " " + kind + " ";
}
std::string Name20(const std::string& n) {
    std::string s = n;
    s.resize(20, ' ');
    return s;
}
std::string Block(const std::string& code, const std::string& count, const std::string& groups) {
    return Rec(code + " 1 " + count + groups, 33);
}
std::string Group(const std::string& no, const std::string& name, const std::string& start, const std::string& count) {
    return Rec(no + name + start + count + "Title " + name, 40);
}
std::string FuncDev(const std::string& number) {
    // Columns 1-16 unread; then per type 20-25 five unread columns, the group, one unread column
    // and the number (type 20: columns 22 and 24-25).
    std::string r(16, ' ');
    for (int type = 20; type <= 25; ++type) r += "     3 " + number;
    return Rec(r, 72);
}

class ModelTablesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartState();
        ResetModelTables();
        ResetParamTableState();
        ResetMessageService();
        ResetScreenTextService();
        vb::ResetFileState();
        DataFolder = dataDir.string() + "/";
        SpecialWorkFolder = DataFolder;
        AmplifierType = 20;
        Hooks().OpPntDt = [](std::int16_t scale, std::int16_t fillMode) -> std::int16_t {
            ++templateLoads;
            lastScale = scale;
            lastFillMode = fillMode;
            return templateResult;
        };
        Hooks().ClearProgramTable = [] { ++programClears; };
        templateLoads = programClears = 0;
        templateResult = -1;
        files = {
            {"UnitTypeLst.dat", Rec(" 0   0    ----                 None", 77) +
                                    Rec(" 1   7    EXIO-16              I/O unit             01 EXIO-16A", 77)},
            {"paramet.idx", Rec(Key("20", "0", "0") + Name20("Def20.dat") + Name20("Grp20.dat") + Name20("Blk20.dat") +
                                    Name20("Base20.txt"),
                                111)},
            {"Blk20.dat", Block("ABCD", " 3", "000102") + Block("000A", " 1", "00")},
            {"Grp20.dat", Group("0 ", " PA", "1   ", "20  ") + Group("1 ", " PB", "21  ", "14  ") +
                              Group("2 ", " PC", "35  ", "15  ")},
            {"monitor.idx",
             Rec(Key("20", "0", "0") + Name20("Moni20.dat") + "IoDisp20.dat            " + "SpSet20.dat", 80)},
            {"MONIUNT.idx", Rec(Key(" 7", "0", "0") + Name20("") + "IoDispUnit7.dat", 80)},
            {"difmap.idx", Rec(Key("20", "0", "0") + "Dif20.dat", 31)},
            {"dofmap.idx", Rec(Key("20", "0", "0") + "Dof20.dat", 31)},
            {"funcdevi.idx", Rec(Key("20", "0", "0") + "FuncI20.dat", 31)},
            {"funcdevo.idx", Rec(Key("20", "0", "0") + "FuncO20.dat", 31)},
            {"commfile.idx", "20 Comm20.dat\r\n21 Comm21.dat\r\n"},
            {"ParaFuncDev.dat", FuncDev(" 3") + FuncDev(" 6") + FuncDev(" 7") + FuncDev(" 9") + FuncDev(" 3") +
                                    FuncDev(" 9") + FuncDev("13") + FuncDev("16") + FuncDev("17") + FuncDev("18")},
            {"ANAINF2.idx", Rec(Key("20", "0", "0") + "  AnaInf20.dat", 42)},
            {"GraphAna.idx", Rec(Key("20", "0", "0") + "  GraphAna20.dat", 42)},
            {"GraphAnaMlt.idx", Rec(Key("20", "0", "0") + "  GraphAnaM20.dat", 42)},
            {"RdTime.dat", Rec("** 0    5", 11)},
            {"message.idx", ""},
            {"dispchr.idx", ""},
            {"ChgLNRWd.dat", Rec("  Servo motor             Linear servo motor", 54)},
            {"PointTbl.idx",
             "20,0,8,7,\"0\",\"1\",\"Pnt20.dat\",\"Rng20.dat\",\"Stm20.dat\"\r\n"
             "25,0,255,8,\"0\",\"1\",\"Pnt25.dat\",\"Rng25.dat\",\"Stm25.dat\"\r\n"},
            {"SpSet20.dat", "13,13,\"State\",0,0,0,0,0,0,0,0,0\r\n15,15,\"State\",0,0,0,0,0,0,0,0,0\r\n"},
            {"Dio.dat", Rec("   03  03", 59)},
            {"DioUnit.dat", Rec("   03  13", 59)},
        };
        // Every model and extension unit of these tests has a device-parameter list and pin maps.
        files["DiPin.dat"] = Rec("CN1-15", 36);
        files["DoPin.dat"] = Rec("CN1-22", 36);
        files["DiOnFunc.dat"] = "";
        for (const char* unit : {" 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9"}) {
            files["didoprunt.idx"] += Rec(Key(unit, "0", "0") + "DioUnit.dat", 31);
            files["diomapUNT.idx"] += Rec(Key(unit, "0", "0") + Name20("DiPin.dat") + "DoPin.dat", 51);
        }
        for (const char* type : {"13", "14", "20", "21", "22", "23", "24", "25"}) {
            for (const char* sub : {"0", "1", "2", "3"}) {
                files["didopr.idx"] += Rec(Key(type, sub, "0") + "Dio.dat", 31);
                files["diomap.idx"] += Rec(Key(type, sub, "0") + Name20("DiPin.dat") + "DoPin.dat", 51);
            }
        }
    }
    void TearDown() override {
        vb::ResetFileState();
        ResetModelTables();
        TwrFixture::TearDown();
    }

    void WriteFiles() {
        for (const auto& [name, content] : files) {
            std::ofstream out(dataDir / name, std::ios::binary | std::ios::trunc);
            out << content;
        }
    }
    std::int16_t Load(std::int16_t& error) {
        WriteFiles();
        return LoadModelTables(error, 1);
    }

    std::map<std::string, std::string> files;
    static inline int templateLoads = 0;
    static inline int programClears = 0;
    static inline std::int16_t templateResult = -1;
    static inline std::int16_t lastScale = 0;
    static inline std::int16_t lastFillMode = -1;
};

TEST_F(ModelTablesTest, LoadsEveryTableOfTheModel) {
    ExtUnitNumber = 1;
    ParamTable[1][1].Value = "1234";
    ParamDataLoaded = true;
    ParamDefLoaded = true;
    std::int16_t error = -1;
    ASSERT_EQ(Load(error), -1);
    EXPECT_EQ(error, 0);

    ASSERT_EQ(UnitTypeTable.size(), 2u);
    EXPECT_EQ(ExtUnitType, 7);
    EXPECT_EQ(CurrentUnitRecord.unitDisplayName, "I/O unit            ");
    EXPECT_EQ(CurrentUnitRecord.furtherCardName, "EXIO-16A            ");
    EXPECT_EQ(ControlModeCheckBase, 5);

    EXPECT_EQ(ParamDefFile, "Def20.dat");
    EXPECT_EQ(ParamDefFileI, "");
    EXPECT_EQ(ParamGroupFile, "Grp20.dat");
    EXPECT_EQ(ParamBlockFile, "Blk20.dat");
    EXPECT_EQ(BasicSettingsFile, "Base20.txt");
    EXPECT_EQ(ParamBlockTable[0].BlockCode, "ABCD");
    EXPECT_EQ(ParamBlockTable[0].Offered, "1");
    EXPECT_EQ(ParamBlockTable[0].BlockGroups[2], "02");
    EXPECT_EQ(ParamBlockTable[1].BlockCode, "000A");
    EXPECT_EQ(ParamGroupCount, 3);
    EXPECT_EQ(ParamGroupTable[1].GroupName, " PB");
    EXPECT_EQ(ParamGroupTable[2].DefStart, "35  ");
    EXPECT_EQ(ParamGroupTable[2].TitleBytes, "Title  PC                ");
    EXPECT_EQ(ParamGroupTable[2].ParamCount, "15  ");
    EXPECT_TRUE(ParamTable[1][1].Value.empty());
    EXPECT_FALSE(ParamDataLoaded);
    EXPECT_FALSE(ParamDefLoaded);

    EXPECT_EQ(MonitorItemFile, "Moni20.dat");
    EXPECT_EQ(IoDisplayFile, "IoDisp20.dat");
    EXPECT_EQ(SpecialSettingsFile, "SpSet20.dat");
    EXPECT_EQ(UnitIoDisplayFile, "IoDispUnit7.dat");
    EXPECT_EQ(InputDeviceFile, "FuncI20.dat");
    EXPECT_EQ(OutputDeviceFile, "FuncO20.dat");
    EXPECT_EQ(DifMapFile, "Dif20.dat");
    EXPECT_EQ(DofMapFile, "Dof20.dat");
    EXPECT_EQ(AnaInfFile, "AnaInf20.dat");
    EXPECT_EQ(GraphAnaFile, "GraphAna20.dat");
    EXPECT_EQ(GraphAnaMltFile, "GraphAnaM20.dat");
    EXPECT_EQ(ModelCommonFile, "Comm20.dat");
    EXPECT_EQ(DioParamFile, "Dio.dat");
    EXPECT_EQ(UnitDioParamFile, "DioUnit.dat");
    EXPECT_EQ(UnitDiParamNo, std::vector<std::string>{"13"});

    // Ranges 3-6, 7-9, 3-9 and, with the extension unit, 13-16 and 17-18.
    ASSERT_EQ(DeviceParamNumbers.size(), 11u);
    EXPECT_EQ(DeviceParamGroups[5], "3");
    EXPECT_EQ(DeviceParamNumbers[5], "3");
    EXPECT_EQ(DevSetTable.size(), 4u + 3u + 7u + 4u + 2u + 1u);

    EXPECT_DOUBLE_EQ(InputWaitTime, 5.0);
    ASSERT_EQ(WordSubstitutionTable.size(), 1u);
    EXPECT_EQ(WordSubstitutionTable[0].first, "Servo motor               ");
    EXPECT_EQ(WordSubstitutionTable[0].second, "Linear servo motor        ");
    EXPECT_EQ(PointTableIndexEntry.templateFile, "Pnt20.dat");
    EXPECT_EQ(PointTableIndexEntry.rowCount, 8);
    EXPECT_EQ(templateLoads, 1);
    EXPECT_EQ(lastScale, 4);
    EXPECT_EQ(lastFillMode, 0);
    EXPECT_EQ(programClears, 1);
}

TEST_F(ModelTablesTest, FirstOrLastModelRecordWinsPerFile) {
    // paramet.idx and MONIUNT.idx: the first record; monitor.idx, the device and signal indexes,
    // commfile.idx and UnitTypeLst.dat: the last.
    files["paramet.idx"] =
        Rec(Key("20", "0", "0") + Name20("First.dat") + Name20("Grp20.dat") + Name20("Blk20.dat"), 111) +
        Rec(Key("20", "0", "0") + Name20("Second.dat") + Name20("Grp20.dat") + Name20("Blk20.dat"), 111);
    files["monitor.idx"] = Rec(Key("20", "0", "0") + Name20("MoniA.dat"), 80) +
                           Rec(Key("20", "0", "0") + Name20("MoniB.dat") + "IoB.dat", 80);
    files["funcdevi.idx"] = Rec(Key("20", "0", "0") + "IA.dat", 31) + Rec(Key("20", "0", "1") + "Other.dat", 31) +
                            Rec(Key("20", "0", "0") + "IB.dat", 31);
    files["GraphAna.idx"] = Rec(Key("20", "0", "0") + "  GA.dat", 42) + Rec(Key("20", "0", "0") + "  GB.dat  ", 42);
    files["MONIUNT.idx"] = Rec(Key(" 7", "0", "0") + Name20("") + "UnitA.dat", 80) +
                           Rec(Key(" 7", "0", "0") + Name20("") + "UnitB.dat", 80);
    files["commfile.idx"] = "20 CommA.dat\r\n20 CommB.dat\r\n";
    files["UnitTypeLst.dat"] = Rec(" 1   3", 77) + Rec(" 1   4", 77);
    ExtUnitNumber = 1;
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamDefFile, "First.dat");
    EXPECT_EQ(MonitorItemFile, "MoniB.dat");
    EXPECT_EQ(IoDisplayFile, "IoB.dat");
    EXPECT_EQ(InputDeviceFile, "IB.dat");
    EXPECT_EQ(GraphAnaFile, "GB.dat");
    EXPECT_EQ(ModelCommonFile, "CommB.dat");
    EXPECT_EQ(ExtUnitType, 4);
}

TEST_F(ModelTablesTest, HostSlotsNeedBufferFlagZeroInSignalIndexes) {
    HostStartMode = 1;
    AmplifierType = 22;
    files["difmap.idx"] = Rec(Key("21", "2", "1") + "Buffered.dat", 31) + Rec(Key("22", "0", "0") + "Dif22.dat", 31) +
                          Rec(Key("21", "0", "0") + "Dif21.dat", 31);
    files["monitor.idx"] = Rec(Key("21", "1", "1") + Name20("Moni21.dat") + Name20("") + "    Sp21_1.dat", 80) +
                           Rec(Key("21", "0", "0") + Name20("Moni21_0.dat") + Name20("") + "    Sp21_0.dat", 80);
    files["SpSet20.dat"] = "13,13,\"State\",0,0,0,0,0,0,0,0,0\r\n";
    files["monitor.idx"] += Rec(Key("22", "0", "0") + Name20("Moni22.dat") + "IoDisp22.dat            SpSet20.dat", 80);
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(DifMapFile, "Dif22.dat");
    EXPECT_EQ(DifMapSlotFiles[0], "Dif21.dat");
    EXPECT_EQ(DifMapSlotFiles[2], "");  // 21/2 with buffer flag 1 is no slot record
    EXPECT_EQ(DifMapSlotFiles[4], "Dif22.dat");
    // The monitor index tests slots by type and sub-kind only.
    EXPECT_EQ(HostMonitorItemFile, "Moni21_0.dat");
    EXPECT_EQ(HostSpecialSettingsFiles[0], "Sp21_0.dat");
    EXPECT_EQ(HostSpecialSettingsFiles[1], "Sp21_1.dat");
    EXPECT_EQ(SpecialMonitorIndex22, 12);
}

TEST_F(ModelTablesTest, GroupFileComesFromTheModelTableFolderBlocksFromTheDataFolder) {
    const std::filesystem::path special = tempDir / "special";
    std::filesystem::create_directories(special);
    std::ofstream(special / "Grp20.dat", std::ios::binary) << Group("0 ", " PS", "1   ", "5   ");
    std::ofstream(special / "Blk20.dat", std::ios::binary) << Block("ABCD", " 7", "00");
    SpecialWorkFolder = special.string() + "/";
    struct Case {
        std::int16_t atStartUp;
        std::int16_t hostStartMode;
        const char* groupName;
    };
    for (const Case& c : {Case{1, 0, " PS"}, Case{0, 1, " PS"}, Case{1, 1, " PA"}}) {
        SCOPED_TRACE(std::to_string(c.atStartUp) + "/" + std::to_string(c.hostStartMode));
        HostStartMode = c.hostStartMode;
        WriteFiles();
        std::int16_t error = 0;
        ASSERT_EQ(LoadModelTables(error, c.atStartUp), -1) << error;
        EXPECT_EQ(ParamGroupTable[0].GroupName, c.groupName);
        EXPECT_EQ(ParamGroupCount, 3);  // the data folder's block file
    }
}

TEST_F(ModelTablesTest, GroupWithCountZeroIsOverwrittenByTheNext) {
    files["Grp20.dat"] = Group("0 ", " PA", "1   ", "20  ") + Group("1 ", " PB", "21  ", "14  ") +
                         Group("9 ", " PX", "35  ", "0   ") + Group("2 ", " PC", "35  ", "15  ");
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamGroupTable[2].GroupName, " PC");
    EXPECT_EQ(ParamGroupTable[2].GroupNo, "2 ");
}

TEST_F(ModelTablesTest, Type25TakesTheGroupCountFromBlockAbc) {
    AmplifierType = 25;
    files["paramet.idx"] =
        Rec(Key("25", "0", "0") + Name20("Def25.dat") + Name20("Grp20.dat") + Name20("Blk25.dat"), 111);
    files["Blk25.dat"] = Block("ABCD", " 9", "00") + Block("ABC ", " 2", "0001") + Block("00A ", " 1", "00");
    files["SpSet20.dat"] = "4,4,\"x\",0,0,0,0,0,0,0,0,0\r\n15,15,\"State\",0,0,0,0,0,0,0,0,0\r\n";
    files["monitor.idx"] = Rec(Key("25", "0", "0") + Name20("Moni25.dat") + Name20("") + "    SpSet20.dat", 80);
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamGroupCount, 2);
    EXPECT_EQ(SpecialMonitorIndex25, 14);
    EXPECT_EQ(PointTableIndexEntry.templateFile, "Pnt25.dat");
    // Type 20 with the same block file takes "ABCD".
    AmplifierType = 20;
    files["paramet.idx"] =
        Rec(Key("20", "0", "0") + Name20("Def20.dat") + Name20("Grp20.dat") + Name20("Blk25.dat"), 111);
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamGroupCount, 9);
}

TEST_F(ModelTablesTest, TableOverflowIsError9) {
    struct Case {
        const char* what;
        std::string file;
        std::string content;
    };
    std::string blocks, groups;
    for (int i = 0; i < 19; ++i) blocks += Block("000A", " 1", "00");
    for (int i = 0; i < 13; ++i) groups += Group("0 ", " PA", "1   ", "1   ");
    std::string groupsWithZero;  // twelve kept records and a skipped one: no overflow
    for (int i = 0; i < 12; ++i) groupsWithZero += Group("0 ", " PA", "1   ", i == 5 ? "0   " : "1   ");
    groupsWithZero += Group("0 ", " PA", "1   ", "1   ");
    const auto defaults = files;
    for (const Case& c : {Case{"19 blocks", "Blk20.dat", blocks}, Case{"13 groups", "Grp20.dat", groups}}) {
        SCOPED_TRACE(c.what);
        files = defaults;
        files[c.file] = c.content;
        std::int16_t error = 0;
        EXPECT_EQ(Load(error), 0);
        EXPECT_EQ(error, 9);
        EXPECT_FALSE(vb::IsFileOpen(1));
    }
    files = defaults;
    files["Grp20.dat"] = groupsWithZero;
    std::int16_t error = 0;
    EXPECT_EQ(Load(error), -1) << error;
}

TEST_F(ModelTablesTest, MissingFileEndsWithError53AndFilesClosed) {
    const auto defaults = files;
    for (const char* name :
         {"UnitTypeLst.dat", "paramet.idx", "Grp20.dat", "MONIUNT.idx", "dofmap.idx", "funcdevo.idx", "commfile.idx",
          "ParaFuncDev.dat", "GraphAnaMlt.idx", "RdTime.dat", "ChgLNRWd.dat", "PointTbl.idx"}) {
        SCOPED_TRACE(name);
        files.erase(name);
        std::filesystem::remove(dataDir / name);
        std::int16_t error = 0;
        EXPECT_EQ(Load(error), 0);
        EXPECT_EQ(error, 53);
        for (int f = 1; f < 10; ++f) EXPECT_FALSE(vb::IsFileOpen(f));
        files = defaults;
    }
}

TEST_F(ModelTablesTest, CommonFileIndexStopsAtEmptyLineAndNeedsOneLine) {
    files["commfile.idx"] = "20 CommA.dat\r\n   \r\n20 CommB.dat\r\n";
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ModelCommonFile, "CommA.dat");
    // No matching line keeps the previous name.
    files["commfile.idx"] = "21 Comm21.dat\r\n";
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ModelCommonFile, "CommA.dat");
    files["commfile.idx"] = "xx Bad.dat\r\n";
    EXPECT_EQ(Load(error), 0);
    EXPECT_EQ(error, 13);
    files["commfile.idx"] = "";
    EXPECT_EQ(Load(error), 0);
    EXPECT_EQ(error, 62);
}

TEST_F(ModelTablesTest, WaitTimeTakesTheLastRecordThatGivesOne) {
    struct Case {
        std::string records;
        double expected;  // < 0: the load fails with error 13
    };
    const Case cases[] = {
        {Rec("** 0    5", 11) + Rec("20 0    8", 11), 8},
        {Rec("20 0    8", 11) + Rec("** 0    5", 11), 5},
        {Rec("20 1    8", 11) + Rec("21 0    7", 11) + Rec("** 0    5", 11), 5},
        {Rec("21 0    7", 11), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records);
        files["RdTime.dat"] = c.records;
        std::int16_t error = 0;
        const std::int16_t result = Load(error);
        if (c.expected < 0) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(error, 13);
        } else {
            EXPECT_EQ(result, -1) << error;
            EXPECT_DOUBLE_EQ(InputWaitTime, c.expected);
        }
    }
}

TEST_F(ModelTablesTest, PointTableIndexWithoutModelEntryUsesTheLastEntry) {
    AmplifierType = 20;
    AmplifierSubKind = 3;
    files["paramet.idx"] = "";
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(PointTableIndexEntry.amplifierType, 25);
    EXPECT_EQ(PointTableIndexEntry.stmListFile, "Stm25.dat");
}

TEST_F(ModelTablesTest, FailedTemplateLoadIsAFailureWithoutErrorNumber) {
    templateResult = 0;
    std::int16_t error = -1;
    EXPECT_EQ(Load(error), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(programClears, 0);
}

TEST_F(ModelTablesTest, DeviceParameterSizing) {
    // Without an extension unit only the first three ranges count.
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(DevSetTable.size(), 4u + 3u + 7u + 1u);
    // A type outside 20-25 has no column group: empty lists and no device parameters.
    AmplifierType = 14;
    ASSERT_EQ(Load(error), -1) << error;
    ASSERT_EQ(DeviceParamGroups.size(), 11u);
    for (std::size_t i = 1; i < DeviceParamGroups.size(); ++i) EXPECT_EQ(DeviceParamGroups[i], "");
    EXPECT_EQ(DevSetTable.size(), 1u);
    // An empty range entry of a type 20-25 is a conversion error.
    AmplifierType = 20;
    files["ParaFuncDev.dat"] =
        FuncDev("  ") + FuncDev(" 6") + FuncDev(" 7") + FuncDev(" 9") + FuncDev(" 3") + FuncDev(" 9");
    EXPECT_EQ(Load(error), 0);
    EXPECT_EQ(error, 13);
}

TEST_F(ModelTablesTest, ControlModeCheckBaseAndUnitKeptWhenNoRecordMatches) {
    ExtUnitNumber = 1;
    SpecialFlag = 1;
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ExtUnitType, 7);
    EXPECT_EQ(ControlModeCheckBase, 0);
    SpecialFlag = 0;
    ExtUnitNumber = 5;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ExtUnitType, 7);
    EXPECT_EQ(ControlModeCheckBase, 5);
}

TEST_F(ModelTablesTest, MissingSpecialSettingMakesTheResultFalseButLoadsOn) {
    AmplifierType = 24;
    files["paramet.idx"] = "";
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    ui.PushButton(kButtonOk);
    std::int16_t error = -1;
    EXPECT_EQ(Load(error), 0);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(ui.Requests().size(), 1u);  // message "0344"
    EXPECT_EQ(SpecialMonitorIndex24, -1);
    EXPECT_EQ(programClears, 1);
    // Type 23 reads no special setting.
    AmplifierType = 23;
    ui.Clear();
    EXPECT_EQ(Load(error), -1);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ModelTablesTest, Types12And13TakeTheIAndDRecords) {
    AmplifierType = 13;
    files["paramet.idx"] = Rec(Key("13", "0", "0", "I") + Name20("DefI.dat"), 111) +
                           Rec(Key("13", "0", "0", "D") + Name20("DefD.dat"), 111);
    std::int16_t error = 0;
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamDefFileI, "DefI.dat");
    EXPECT_EQ(ParamDefFile, "DefD.dat");
    files["paramet.idx"] = Rec(Key("13", "0", "0", "D") + Name20("DefD.dat"), 111);
    ASSERT_EQ(Load(error), -1) << error;
    EXPECT_EQ(ParamDefFileI, "");
    EXPECT_EQ(ParamDefFile, "DefD.dat");
}

TEST_F(ModelTablesTest, IndexesForAChosenModelTakeTheFirstParameterAndMonitorRecordAndTheLastMapRecord) {
    // The chosen model (23, sub-kind 1, class 0) is not the selected one (20).
    files["paramet.idx"] = Rec(Key("23", "1", "1") + Name20("WrongClass.dat"), 111) +
                           Rec(Key("23", "1", "0") + Name20("Def23.dat") + Name20("Grp23.dat") + Name20("Blk23.dat") +
                                   Name20("Base23.txt"),
                               111) +
                           Rec(Key("23", "1", "0") + Name20("Later.dat"), 111);
    files["monitor.idx"] = Rec(Key("23", "1", "0") + Name20("MoniA.dat") + "IoA.dat", 80) +
                           Rec(Key("23", "1", "0") + Name20("MoniB.dat") + "IoB.dat", 80);
    files["difmap.idx"] = Rec(Key("23", "1", "0") + "DifA.dat", 31) + Rec(Key("23", "1", "0") + "DifB.dat", 31);
    files["dofmap.idx"] = Rec(Key("20", "0", "0") + "Dof20.dat", 31);  // no record of the model
    WriteFiles();
    DofMapFile = "Kept.dat";
    ReadModelIndexesFor(23, 1, 0);
    EXPECT_EQ(ParamDefFile, "Def23.dat");
    EXPECT_EQ(ParamGroupFile, "Grp23.dat");
    EXPECT_EQ(BasicSettingsFile, "Base23.txt");
    EXPECT_EQ(MonitorItemFile, "MoniA.dat");
    EXPECT_EQ(IoDisplayFile, "IoA.dat");
    EXPECT_EQ(DifMapFile, "DifB.dat");
    EXPECT_EQ(DofMapFile, "Kept.dat");
    EXPECT_EQ(AmplifierType, 20);  // the selected model stays

    // Types 12 and 13: the "I" record and the "D" record after it.
    files["monitor.idx"] = Rec(Key("13", "0", "0", "I") + Name20("MoniI.dat"), 80) +
                           Rec(Key("99", "0", "0", "D") + Name20("MoniD.dat"), 80);
    WriteFiles();
    ReadModelIndexesFor(13, 0, 0);
    EXPECT_EQ(MonitorItemFileI, "MoniI.dat");
    EXPECT_EQ(MonitorItemFile, "MoniD.dat");
}

}  // namespace
}  // namespace twr::app
