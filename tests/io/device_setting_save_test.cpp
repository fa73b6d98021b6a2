// The saving, writing and compare of the pin board without its window: the device-setting table
// built from fixture rows on the generated data folder, and the writes and compares against the
// simulated amplifier (type 20, and type 23 with the I/O extension unit's card fitted).
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "io/device_setting.h"
#include "io/device_setting_save.h"
#include "io/device_tables.h"
#include "io/dido_check_list.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/series_tables.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "support/comm_fixture.h"
#include "testrun/model_table_wiring.h"

namespace twr::io {
namespace {

using text::Trim;

LONG SystemCode(int type) { return type == 20 ? 13 : 16; }

// Records what reaches the main window: the menu states and the busy pointer.
struct RecordingShell : app::MainShell {
    std::vector<int> menuStates;
    int busyDepth = 0;
    void SetMenuState(std::int16_t code, std::int16_t) override { menuStates.push_back(code); }
    void SetBusyPointer(bool busy) override { busyDepth += busy ? 1 : -1; }
};

DioDevRec Row(const std::string& pin, const std::string& number, const std::string& value,
              const std::string& name = "SON", const std::string& group = "3") {
    DioDevRec r;
    r.PinNm = FitField(pin, kPinNameWidth);
    r.FncNm1 = FitField(name, kFunctionNameWidth);
    r.FncNm2 = FitField(name, kFunctionNameWidth);
    r.FncNm3 = FitField(name, kFunctionNameWidth);
    r.PrmGrp = FitField(group, 1);
    r.PrmNo = FitField(number, 2);
    r.PrmVal = value;
    return r;
}

class DeviceSettingSaveTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        testrun::WireModelTableRoutines();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        app::SetShell(&shell);
    }
    void TearDown() override {
        app::SetShell(nullptr);
        CommFixture::TearDown();
    }

    // The amplifier of this type online by USB with the program's tables of that type; with
    // `unit` the I/O extension unit configured and its card fitted. The parameter block opens the
    // device parameters.
    void Use(int type, bool unit = false) {
        ASSERT_EQ(control->SelectModel(type), S_OK);
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(SystemCode(type), 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        ASSERT_EQ(comm::OfflineComm->Open(SystemCode(type), 2, &ret), S_OK);
        comm::SelectCurrentConnection();
        app::AmplifierType = static_cast<std::int16_t>(type);
        app::ExtUnitNumber = unit ? 1 : 0;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();  // the control-mode parameter
        deviceSetting.UntType = BoardUnitType();
        if (unit) {
            ASSERT_EQ(control->FitOptionCard(u"EXIO-16"), S_OK);
        }
        ASSERT_EQ(control->PokeParameter(0, 19, unit ? u"000E" : u"000C"), S_OK);
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
        ASSERT_EQ(control->ClearCallLog(), S_OK);
        ui.Clear();
    }
    // The board's rows of the shipped model: type 20 inputs PD03-PD06 with three codes, outputs
    // PD07-PD09; type 23 one code per input and, with the unit, its pins in pairs on PD13-PD18.
    void BoardRows() {
        if (app::AmplifierType == 20) {
            DiDevDt = {Row("DI1-CN1-15", "03", "00020302"), Row("DI2-CN1-16", "04", "000A0B0A", "LSP"),
                       Row("DI3-CN1-17", "05", "00000E0E", "LOP"), Row("DI4-CN1-18", "06", "00000303", "RES")};
        } else {
            DiDevDt = {Row("DI1-CN1-15", "03", "0002    "), Row("DI2-CN1-16", "04", "000A    ", "LSP"),
                       Row("DI3-CN1-17", "05", "0004    ", "PC"), Row("DI4-CN1-18", "06", "0003    ", "RES")};
        }
        DoDevDt = {Row("DO1-CN1-22", "07", "0002", "RD"), Row("DO2-CN1-23", "08", "0005", "ZSP"),
                   Row("DO3-CN1-24", "09", "0004", "INP")};
        if (deviceSetting.UntType != 0) {
            DiDevDt_UNT.clear();
            const char* values[] = {"0A00", "000B", "0200", "0003", "0400", "0005", "0600", "000D"};
            for (int i = 0; i < 8; ++i)
                DiDevDt_UNT.push_back(
                    Row("DI" + std::to_string(i + 1) + "-CN2-", std::to_string(13 + i / 2), values[i], "U"));
            DoDevDt_UNT = {Row("DO1-CN2-", "17", "0800", "MBR"), Row("DO2-CN2-", "17", "0005", "ZSP"),
                           Row("DO3-CN2-", "18", "0200", "RD"), Row("DO4-CN2-", "18", "0003", "ALM")};
        }
    }
    BoardRowCounts Counts() const {
        return {static_cast<LONG>(DiDevDt.size()), static_cast<LONG>(DoDevDt.size()),
                static_cast<LONG>(DiDevDt_UNT.size()), static_cast<LONG>(DoDevDt_UNT.size())};
    }
    std::vector<std::string> Log(const std::string& prefix) {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> out;
        for (const std::string& line : text::Split(log.Utf8(), "\n"))
            if (line.rfind(prefix, 0) == 0) out.push_back(line);
        return out;
    }
    std::string Amplifier(int number) {
        LONG type = 0;
        std::string value;
        EXPECT_EQ(comm::ReadParameter("3", std::to_string(number), type, value), -1);
        return value;
    }
    // The message box answers, in order (1 OK, 2 Cancel).
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) Answer(b);
    }
    void Answer(int b) { ui.PushButton(b); }
    static std::string Value(std::size_t row) { return app::DevSetTable.at(row).Value; }
    static std::string SymbolAt(std::size_t row) { return app::DevSetTable.at(row).Symbol; }

    RecordingShell shell;
};

TEST_F(DeviceSettingSaveTest, TheTableHasAHeaderTheSelectionMasksAndOneRecordPerPinOrPair) {
    Use(20);
    // Four selection parameters PD01-PD04, ten input and six output rows.
    app::DeviceParamNumbers = {"", "1", "10", "1", "6", "1", "4", "13", "16", "17", "18"};
    DiDevDt.assign(10, Row("DI", "03", "00020302"));
    DoDevDt.assign(6, Row("DO", "07", "0002"));
    DevDtSv();
    EXPECT_TRUE(Shown().empty());
    ASSERT_EQ(app::DevSetTable.size(), 21u);
    EXPECT_EQ(SymbolAt(1), "PD01");
    EXPECT_EQ(SymbolAt(4), "PD04");
    EXPECT_EQ(SymbolAt(5), "PD03");
    EXPECT_EQ(Value(5), "00020302h");
    EXPECT_EQ(Value(20), "0002h");
    for (const app::ParamRecord& r : app::DevSetTable) EXPECT_EQ(r.LineEnd, "\r\n") << r.Symbol;
    // With eight unit input and four unit output rows in pairs: four and two records more.
    deviceSetting.UntType = 1;
    app::UnitDioParamTable.assign(12, std::string(59, ' '));
    for (std::size_t i = 0; i < 12; ++i) {
        app::UnitDioParamTable[i].replace(9, 2, i % 2 ? " 3" : " 1");
        app::UnitDioParamTable[i].replace(37, 2, i % 2 ? " 3" : " 1");
    }
    DiDevDt_UNT.clear();
    for (int i = 0; i < 8; ++i) DiDevDt_UNT.push_back(Row("U", std::to_string(13 + i / 2), i % 2 ? "000B" : "0A00"));
    DoDevDt_UNT = {Row("O", "17", "0800"), Row("O", "17", "0005"), Row("O", "18", "0200"), Row("O", "18", "0003")};
    DevDtSv();
    ASSERT_EQ(app::DevSetTable.size(), 27u);
    EXPECT_EQ(SymbolAt(21), "PD13");
    EXPECT_EQ(Value(21), "0A0Bh");
    EXPECT_EQ(SymbolAt(25), "PD17");
    EXPECT_EQ(Value(25), "0805h");
    EXPECT_EQ(Value(26), "0203h");
}

TEST_F(DeviceSettingSaveTest, TheHeaderNamesTypeSubKindAndUnit) {
    Use(23, true);
    BoardRows();
    app::ExtUnitNumber = 2;
    DevDtSv();
    EXPECT_EQ(SymbolAt(0), "23");
    EXPECT_EQ(app::DevSetTable[0].Abbrev, "0");
    EXPECT_EQ(app::DevSetTable[0].Name, "2");
    EXPECT_EQ(app::DevSetTable[0].LineEnd, "\r\n");
    app::SpecialFlag = 1;
    DevDtSv();
    EXPECT_EQ(app::DevSetTable[0].Name, "0");
}

TEST_F(DeviceSettingSaveTest, SelectionMasksComeFromTheFlagsOfEachParametersRows) {
    Use(23, true);
    BoardRows();
    ASSERT_TRUE(FillDeviceTables());
    // Type 23's selection parameters are PD19-PD22: their rows carry the ordinals 1 to 4.
    ASSERT_EQ(app::DeviceParamNumbers[5], "19");
    auto flag = [](const std::string& code) {
        for (std::size_t j = 0; j < InputDeviceTable.size(); ++j)
            if (DeviceFunctionCode(InputDeviceTable[j]) == code) DeviceOnFlags[j] = 1;
    };
    flag("02");  // parameter 1, bit 0
    flag("05");  // parameter 1, bit 3
    flag("09");  // parameter 2, bit 2
    flag("0B");  // parameter 3, bit 1
    DevDtSv();
    EXPECT_EQ(SymbolAt(1), "PD19");
    EXPECT_EQ(Value(1), "0009h");
    // The later parameters keep their masks though their numbers are not their ordinals.
    EXPECT_EQ(Value(2), "0004h");
    EXPECT_EQ(Value(3), "0002h");
    EXPECT_EQ(Value(4), "0000h");

    // Bits 0, 3 and 8 of the first parameter; a parameter whose initial value has no "h".
    InputDeviceTable.assign(4, std::string(73, ' '));
    DeviceOnFlags.assign(4, 1);
    const char* bits[] = {"", "  0", "  3", "  8"};
    for (std::size_t j = 1; j < 4; ++j) {
        InputDeviceTable[j].replace(63, 3, "  1");
        InputDeviceTable[j].replace(66, 3, bits[j]);
    }
    DevDtSv();
    EXPECT_EQ(Value(1), "0109h");
    std::string symbol, abbrev, name, unit, range, initial;
    for (int number = 1; number <= 20 && (initial.empty() || initial.back() == 'h'); ++number) {
        ASSERT_EQ(
            params::LookupParameterDefinition("1", std::to_string(number), symbol, abbrev, name, unit, range, initial),
            -1);
        app::DeviceParamNumbers[5] = app::DeviceParamNumbers[6] = std::to_string(number);
    }
    ASSERT_FALSE(initial.back() == 'h');
    app::DeviceParamGroups[5] = "1";
    DevDtSv();
    EXPECT_EQ(Value(1), "0109");
}

TEST_F(DeviceSettingSaveTest, AUnitPairsValueOrdersItsCodesByPosition) {
    struct Case {
        const char *firstValue, *firstPosition, *secondValue, *secondPosition, *pair;
    };
    const Case cases[] = {
        {"0A00", "1", "0012", "3", "0A12"}, {"000A", "3", "1200", "1", "120A"}, {"0A00", " 1", "0012", "3 ", "0A12"}};
    for (const Case& c : cases)
        EXPECT_EQ(UnitPairValue(c.firstValue, c.firstPosition, c.secondValue, c.secondPosition), c.pair) << c.pair;
    // On the board: the shipped unit table puts the first pin of a pair at position 1.
    Use(23, true);
    BoardRows();
    DiDevDt_UNT[0].PrmVal = "0A00";
    DiDevDt_UNT[1].PrmVal = "0012";
    DevDtSv();
    EXPECT_EQ(Value(12), "0A12h");
}

TEST_F(DeviceSettingSaveTest, AHostStartCopiesTheValuesToTheStation) {
    Use(20);
    BoardRows();
    comm::CurrentStationKey = "2";
    DevDtSv();
    std::string& cell = StationParameterCell("3", "3");
    EXPECT_EQ(cell, "");
    EXPECT_FALSE(app::ParamsEdited);

    app::HostStartMode = 1;
    DevDtSv();
    EXPECT_EQ(StationParameterCell("3", "3"), "00020302");
    EXPECT_EQ(StationParameterCell("3", "7"), "0002");
    EXPECT_EQ(StationParameterCell("3", "1"), "0000");
    EXPECT_TRUE(app::ParamsEdited);
    // A station outside the table ends the build with the run-time error; the rows so far stay.
    comm::CurrentStationKey = "40";
    app::DevSetTable.clear();
    Answer(app::kButtonOk);
    DevDtSv();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(SymbolAt(0), "20");
}

TEST_F(DeviceSettingSaveTest, ACompleteAssignmentSetsMenuStateThreeAndAFailedLookupStops) {
    Use(20);
    BoardRows();
    DevDtSv();
    EXPECT_EQ(shell.menuStates, std::vector<int>{3});
    shell.menuStates.clear();
    DiDevDt[1].FncNm2 = FitField("", 8);
    DevDtSv();
    EXPECT_TRUE(shell.menuStates.empty());
    // A group the model does not have: "0039" and the rows before it kept.
    DoDevDt[0].PrmGrp = "9";
    Answer(app::kButtonOk);
    DevDtSv();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(SymbolAt(6), "PD06");
    EXPECT_EQ(SymbolAt(7), "");
    // A range longer than the rows: "0039" at the first missing row.
    ui.Clear();
    DoDevDt[0].PrmGrp = "3";
    DoDevDt.pop_back();
    Answer(app::kButtonOk);
    DevDtSv();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(SymbolAt(8), "PD08");
}

TEST_F(DeviceSettingSaveTest, WriteAllStopsBeforeWritingForAnIncompleteBoardACancelOrTheControlMode) {
    Use(20);
    BoardRows();
    DoDevDt[0].FncNm1 = FitField("", 8);
    Answer(app::kButtonOk);
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0285"});
    DoDevDt[0].FncNm1 = FitField("RD", 8);
    Answers({app::kButtonCancel});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0175"});
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Answers({app::kButtonOk, app::kButtonCancel});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0201"}));
    ASSERT_EQ(control->SetServoOn(0), S_OK);
    ASSERT_EQ(control->PokeParameter(0, 19, u"000B"), S_OK);
    Answers({app::kButtonOk, app::kButtonOk});
    EXPECT_FALSE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0171"}));
    EXPECT_TRUE(Log("Parameter_Write2").empty());
    EXPECT_EQ(shell.busyDepth, 0);
}

TEST_F(DeviceSettingSaveTest, TypeTwentyThreeAsksBeforeWritingWhileTheServoIsOn) {
    Use(23);
    BoardRows();
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    Answers({app::kButtonOk, app::kButtonCancel});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0201"}));
    EXPECT_TRUE(Log("Parameter_Write2").empty());
    // OK writes with the servo on.
    Answers({app::kButtonOk, app::kButtonOk, app::kButtonCancel, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0201", "9751", "0178"}));
    EXPECT_EQ(Amplifier(4), "000A");
}

TEST_F(DeviceSettingSaveTest, WriteAllWritesEachGroupAndListsThePinsThatReadBackOtherwise) {
    Use(20);
    BoardRows();
    Answers({app::kButtonOk, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0178"}));
    EXPECT_EQ(Amplifier(3), "00020302");
    EXPECT_EQ(Amplifier(4), "000A0B0A");
    EXPECT_EQ(Amplifier(8), "0005");
    EXPECT_EQ(Log("Parameter_Write2").size(), 2u);
    // The amplifier keeps its own value of PD04.
    ASSERT_EQ(control->KeepOwnValue(3, 4, 1), S_OK);
    DiDevDt[1].PrmVal = "00000B0A";
    Answers({app::kButtonOk, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0177"}));
    EXPECT_EQ(Detail(1, "0177"), "\r\nDI2-CN1-:LSP,LSP,LSP\r\n");
    EXPECT_EQ(shell.busyDepth, 0);
}

TEST_F(DeviceSettingSaveTest, AFailedGroupEndsTheWriteWithoutAnEndMessage) {
    Use(20);
    BoardRows();
    // The link is lost at the outputs' write: the inputs stay written.
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_Write2", static_cast<LONG>(0x80010001), 1), S_OK);
    Answers({app::kButtonOk, app::kButtonOk, app::kButtonOk});
    EXPECT_FALSE(AllDevWrite(Counts()));
    const std::vector<std::string> shown = Shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "0175");
    EXPECT_EQ(shown[1], "0250");
    EXPECT_FALSE(app::IsOnline);
    ASSERT_EQ(control->RefuseCommandAfter(u"Parameter_Write2", 0, 0), S_OK);
    app::IsOnline = true;
    comm::SelectCurrentConnection();
    EXPECT_EQ(Amplifier(3), "00020302");
    EXPECT_EQ(Amplifier(7), "0004");  // the outputs kept their initial values
    // The write's own run-time error (a group text it refuses) ends the same way, not with "0178".
    DoDevDt[0].PrmGrp = "X";
    Answers({app::kButtonOk, app::kButtonOk, app::kButtonOk});
    EXPECT_FALSE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "0039"}));
    EXPECT_EQ(shell.busyDepth, 0);
}

TEST_F(DeviceSettingSaveTest, AOneRowGroupIsWrittenWithItsOwnGroup) {
    Use(20);
    BoardRows();
    DoDevDt.resize(1);
    DoDevDt[0].PrmVal = "0008";
    std::string ngMsg;
    EXPECT_TRUE(DevDtWrt(2, 1, ngMsg));
    EXPECT_EQ(ngMsg, "");
    EXPECT_EQ(Amplifier(7), "0008");
}

TEST_F(DeviceSettingSaveTest, TypeTwentyThreeWritesTheUnitPairsAndOffersTheEnableParameters) {
    Use(23, true);
    BoardRows();
    // Cancel at "9751": the enable parameter stays as it was, the end message still comes.
    Answers({app::kButtonOk, app::kButtonCancel, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "9751", "0178"}));
    EXPECT_EQ(Amplifier(13), "0A0B");
    EXPECT_EQ(Amplifier(17), "0805");
    EXPECT_EQ(Amplifier(18), "0203");
    EXPECT_EQ(Amplifier(10), "0000");
    // OK: bits 0 and 2 of PD10 for SON ("02") and PC ("04"), held by two input pins.
    DiDevDt[1].PrmVal = "0000    ";
    DiDevDt[3].PrmVal = "0000    ";
    Answers({app::kButtonOk, app::kButtonOk, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "9751", "0178"}));
    EXPECT_EQ(Amplifier(10), "0005");
    // All four pins' functions: SON, LSP, PC, RES are bits 0, 8, 2, 1.
    BoardRows();
    EXPECT_TRUE(SetExPrOnOff(4));
    EXPECT_EQ(Amplifier(10), "0107");
    // The enable parameter keeps the amplifier's own value: "0061", and the write counts as done.
    ASSERT_EQ(control->KeepOwnValue(3, 10, 1), S_OK);
    DiDevDt[0].PrmVal = "0000    ";
    Answers({app::kButtonOk});
    EXPECT_TRUE(SetExPrOnOff(4));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0061"});
}

TEST_F(DeviceSettingSaveTest, AUnitPairThatReadsBackOtherwiseListsBothPins) {
    Use(23, true);
    BoardRows();
    ASSERT_EQ(control->KeepOwnValue(3, 14, 1), S_OK);
    Answers({app::kButtonOk, app::kButtonCancel, app::kButtonOk});
    EXPECT_TRUE(AllDevWrite(Counts()));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0175", "9751", "0177"}));
    EXPECT_EQ(Detail(2, "0177"), "\r\nDI3-CN2-:U\r\nDI4-CN2-:U\r\n");
}

TEST_F(DeviceSettingSaveTest, CompareListsThePinsThatDiffer) {
    Use(23, true);
    BoardRows();
    Answers({app::kButtonOk, app::kButtonCancel, app::kButtonOk});
    ASSERT_TRUE(AllDevWrite(Counts()));
    Answers({app::kButtonOk});
    EXPECT_TRUE(AllDevComp(Counts()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0174"});
    // The second pin of PD13 changed on the amplifier: only that pin differs.
    ASSERT_EQ(control->PokeParameter(3, 13, u"0A0C"), S_OK);
    ASSERT_EQ(control->PokeParameter(3, 7, u"0003"), S_OK);
    const std::vector<DioDevRec> before = DiDevDt_UNT;
    Answers({app::kButtonOk});
    EXPECT_TRUE(AllDevComp(Counts()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0010"});
    EXPECT_EQ(Detail(0, "0010"), "DO1-CN1-\r\nDI2-CN2-\r\n");
    EXPECT_EQ(DiDevDt_UNT[1].PrmVal, before[1].PrmVal);
    // A read that fails ends it without a message of its own.
    ASSERT_EQ(control->RefuseCommand(u"Parameter_GetData2", static_cast<LONG>(0x80010001)), S_OK);
    Answers({app::kButtonOk});
    EXPECT_FALSE(AllDevComp(Counts()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0250"});
    EXPECT_EQ(shell.busyDepth, 0);
}

}  // namespace
}  // namespace twr::io
