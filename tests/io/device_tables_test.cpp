// The device tables and their shared operations on small hand-made device-function files, and
// the automatic-selection flags read from a device-setting table, from the definitions of the
// generated data folder and from the simulated amplifier.
#include "io/device_tables.h"

#include <fstream>
#include <map>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "comm/param_io.h"
#include "io/folder_state.h"
#include "params/param_definition.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/fixed_record.h"
#include "platform/text/line_file.h"
#include "platform/vbrt/vb_file.h"
#include "support/comm_fixture.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::io {
namespace {

// A device-function record: symbols 1-23, name 24-60, code 61-63, selection ordinal 64-66, bit
// 67-69, column 70, display class 71.
std::string Fn(const std::string& symbols, const std::string& code, const std::string& selection = "",
               const std::string& bit = "", const std::string& displayClass = " ", const std::string& name = "Name",
               const std::string& column70 = " ") {
    std::string r(71, ' ');
    r.replace(0, symbols.size(), symbols);
    r.replace(23, name.size(), name);
    r.replace(60, code.size(), code);
    r.replace(63, selection.size(), selection);
    r.replace(66, bit.size(), bit);
    r.replace(69, 1, column70);
    r.replace(70, 1, displayClass);
    return r + "\r\n";
}

class DeviceTablesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAll();
        app::DataFolder = dataDir.string() + "/";
        app::InputDeviceFile = "In.dat";
        app::OutputDeviceFile = "Out.dat";
        scoped.emplace(ui);
        for (int i = 0; i < 10; ++i) ui.PushButton(app::kButtonOk);
    }
    void TearDown() override {
        scoped.reset();
        ResetAll();
        TwrFixture::TearDown();
    }
    static void ResetAll() {
        app::ResetAppState();
        app::ResetModelTables();
        app::ResetMessageService();
        vb::ResetFileState();
        ResetFolderState();
    }
    void Write(const std::map<std::string, std::string>& files) {
        for (const auto& [name, content] : files) {
            std::ofstream(dataDir / name, std::ios::binary | std::ios::trunc) << content;
        }
    }
    std::string MessageText(const std::string& number) {
        for (const std::string& line : text::ReadAllLines((dataDir / "message.dat").string())) {
            if (line.rfind(number + " ", 0) == 0) return line.substr(line.find(' ', 5) + 1);
        }
        return "?";
    }
    // The automatic-selection parameters: `count` numbers from `first` of group 3.
    static void SelectionParameters(int first, int count) {
        app::DeviceParamNumbers.assign(11, "");
        app::DeviceParamGroups.assign(11, "");
        app::DeviceParamNumbers[5] = std::to_string(first);
        app::DeviceParamNumbers[6] = std::to_string(first + count - 1);
        app::DeviceParamGroups[5] = "3";
    }
    // Device-setting rows 1.. with these values.
    static void DeviceSettings(const std::vector<std::string>& values) {
        app::DevSetTable.assign(values.size() + 1, app::ParamRecord{});
        for (std::size_t i = 0; i < values.size(); ++i) app::DevSetTable[i + 1].Value = values[i];
    }

    forms::ScriptedUi ui;
    std::optional<forms::ScopedUi> scoped;
};

TEST_F(DeviceTablesTest, TheFillLeavesOutClassTwoAndKeepsFilePositions) {
    Write({{"In.dat", Fn(",,,", "00") + Fn("SON,,,", "02", "1 x", "0", " ", "Servo-on", "Z") +
                          Fn("OLD,,,", "03", "1", "1", "2") + Fn("RES,,,", "04", "1", "2\r", "1") + "partial"},
           {"Out.dat", Fn("RD,,,", "02") + Fn(",,,", "FF", "", "", "2")}});
    ASSERT_TRUE(FillDeviceTables());
    ASSERT_EQ(InputDeviceTable.size(), 3u);
    EXPECT_EQ(DiDevIdx, (std::vector<std::int16_t>{0, 1, 3}));
    EXPECT_EQ(DeviceOnFlags.size(), 4u);  // one per record of the file
    // The ordinal, the bit and column 70 are cut at their first blank or carriage return.
    EXPECT_EQ(InputDeviceTable[1], Fn("SON,,,", "02", "1", "0", " ", "Servo-on", "Z"));
    EXPECT_EQ(text::RecordField(InputDeviceTable[2], 67, 3), "2  ");
    EXPECT_EQ(DeviceDisplayClass(InputDeviceTable[2]), "1");
    EXPECT_EQ(OutputDeviceTable.size(), 1u);

    // A missing file: "0039", the tables as far as they got.
    app::OutputDeviceFile = "Gone.dat";
    EXPECT_FALSE(FillDeviceTables());
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "53");
    EXPECT_EQ(InputDeviceTable.size(), 3u);

    // The folder's reset empties the tables, so one case's model never reaches the next.
    ResetFolderState();
    EXPECT_TRUE(InputDeviceTable.empty());
    EXPECT_TRUE(DeviceOnFlags.empty());
    EXPECT_TRUE(DiDevIdx.empty());
}

TEST_F(DeviceTablesTest, LoadDeviceTableGivesRowsDefaultsAndTheLastNoFunctionCode) {
    Write({{"In.dat", Fn("SON,LONGSYMBOL9,,", "2") + Fn(",,, ", "0A")},
           {"Out.dat", Fn("RD,RD,RD,RD", "02") + Fn(",,,", "FF0") + Fn(",,,", "FF1")}});
    std::vector<DeviceRow> inputs{{"old", {}}}, outputs;
    std::string noFunction = "none";
    ASSERT_TRUE(LoadDeviceTable(inputs, outputs, "-in-", "-out-", noFunction));
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].code, "2");
    EXPECT_EQ(inputs[0].symbols, (std::array<std::string, 4>{"SON", "LONGSYMB", "-in-", "-in-"}));
    EXPECT_EQ(inputs[1].symbols[3], "-in-");
    ASSERT_EQ(outputs.size(), 3u);
    EXPECT_EQ(outputs[1].symbols[0], "-out-");
    EXPECT_EQ(noFunction, "FF1");
}

TEST_F(DeviceTablesTest, SymbolListsWithoutThreeCommas) {
    // LoadDeviceTable needs three commas; SplitDeviceTable also takes a list without any.
    struct Case {
        const char* list;
        bool loads;
        bool splits;
    };
    const Case cases[] = {
        {"SON", false, true}, {"SON,RES", false, false}, {"SON,RES,", false, false}, {"A,B,C,D", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        ui.Clear();
        for (int i = 0; i < 4; ++i) ui.PushButton(app::kButtonOk);
        Write({{"In.dat", Fn(c.list, "02")}, {"Out.dat", Fn(",,,", "00")}});
        std::vector<DeviceRow> inputs, outputs;
        std::string code;
        EXPECT_EQ(LoadDeviceTable(inputs, outputs, "-", "-", code), c.loads);
        std::vector<std::string> lists, names, texts;
        EXPECT_EQ(SplitDeviceTable({Fn(c.list, "02")}, lists, names, texts, code), c.splits);
        const std::size_t messages = (c.loads ? 0u : 1u) + (c.splits ? 0u : 1u);
        ASSERT_EQ(ui.Requests().size(), messages);
        for (const forms::UiRequest& r : ui.Requests())
            EXPECT_EQ(r.text.substr(0, MessageText("0039").size()), MessageText("0039"));
    }
}

TEST_F(DeviceTablesTest, DisplayTextsJoinTheDistinctSymbolsInEightCharacters) {
    const std::pair<const char*, const char*> cases[] = {
        {"SON,SON,SON,SON", "SON     "},
        {"A,B,A,B", "A,B     "},
        {",B,,", "B       "},
        {"A,,,", "A       "},
        {",,C,", "C       "},
        {"ABC,DEF,GHI,JKL", "ABC,DEF,"},
        {"LONGSYMBOLTEXT", "LONGSYMB"},
        {",,,", "        "},
        {"A,A,B,", "A,B     "},
    };
    std::vector<std::string> table;
    for (const auto& [list, expected] : cases) table.push_back(Fn(list, "02", "", "", " ", "  The name  "));
    table.push_back(Fn(",,,", "FFA"));
    std::vector<std::string> lists, names, texts;
    std::string noFunction;
    ASSERT_TRUE(SplitDeviceTable(table, lists, names, texts, noFunction));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].first);
        EXPECT_EQ(lists[i], cases[i].first);
        EXPECT_EQ(names[i], "The name");
        EXPECT_EQ(texts[i], cases[i].second);
    }
    EXPECT_EQ(noFunction, "FFA");
}

TEST_F(DeviceTablesTest, CodeLookupReadsBothCodesAsHexadecimalNumbers) {
    const std::vector<DeviceRow> rows{{"00", {"NONE", "", "", ""}},
                                      {"A", {"LSP", "", "", ""}},
                                      {"00A", {"LATER", "", "", ""}},
                                      {"1F", {"X", "Y", "", ""}}};
    const std::pair<const char*, const char*> cases[] = {{"0A", "LSP"}, {"a", "LSP"},  {"", "NONE"},  {"ZZ", "NONE"},
                                                         {"1F", "X"},   {"1Fxx", "X"}, {"2B", "----"}};
    for (const auto& [code, symbol] : cases) {
        SCOPED_TRACE(code);
        EXPECT_EQ(DeviceSymbol(rows, code, 0), symbol);
    }
    EXPECT_EQ(DeviceSymbol(rows, "1F", 1), "Y");
    EXPECT_EQ(FindDeviceRow(rows, "00A"), 1);  // the first of two matching rows
}

// Input rows of two automatic-selection parameters: row 0 the no-function entry, then the rows
// of parameter 1 (bits 0, 6, 3 and a row without one), then those of parameter 2 (bits 0, 1).
std::string TwoParameterRows() {
    return Fn(",,,", "00") + Fn("A,,,", "02", "1", "0") + Fn("B,,,", "03", "1", "6") + Fn("C,,,", "04", "1", "3") +
           Fn("D,,,", "05") + Fn("E,,,", "06", "2", "0") + Fn("F,,,", "07", "2", "1");
}

TEST_F(DeviceTablesTest, FlagsFromTheDeviceSettingTable) {
    Write({{"In.dat", TwoParameterRows()}, {"Out.dat", Fn(",,,", "00")}});
    ASSERT_TRUE(FillDeviceTables());
    using Flags = std::vector<std::int16_t>;
    struct Case {
        const char* what;
        int first, count;
        std::vector<std::string> values;
        Flags flags;
    };
    const Case cases[] = {
        // A trailing "h" is dropped; bits 0 and 6 set, parameter 2's rows not examined.
        {"one parameter", 1, 1, {"0041h"}, {0, 1, 1, 0, 0, 0, 0}},
        // The parameter block starts at number 11: rows 1 and 2 of the table hold parameters 11
        // and 12, and the rows carry the ordinals 1 and 2.
        {"two parameters from number 11", 11, 2, {"0041h", "0002"}, {0, 1, 1, 0, 0, 0, 1}},
        {"two parameters from number 1", 1, 2, {"0008", "0003h"}, {0, 0, 0, 1, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceOnFlags.assign(7, 9);
        SelectionParameters(c.first, c.count);
        DeviceSettings(c.values);
        EXPECT_EQ(ReadDeviceParameters(kFromDeviceSettings), -1);
        Flags expected = c.flags;
        expected[0] = 9;                                     // row 0 is never examined
        expected[4] = 9;                                     // nor a row without a selection parameter
        if (c.count == 1) expected[5] = 0, expected[6] = 9;  // the walk stops at parameter 2's first row
        EXPECT_EQ(DeviceOnFlags, expected);
    }
    EXPECT_TRUE(ui.Requests().empty());

    // A value that is no hexadecimal number.
    SelectionParameters(1, 1);
    DeviceSettings({"12G4"});
    EXPECT_EQ(ReadDeviceParameters(kFromDeviceSettings), 0);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].text, MessageText("0039") + "13");
}

// The flags from the amplifier and from the initial values, on the generated type-20 model.
class DeviceParametersOnlineTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        ResetFolderState();
        testrun::WireModelTableRoutines();
        app::AmplifierType = 20;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ASSERT_TRUE(FillDeviceTables());
    }
    void TearDown() override {
        ResetFolderState();
        testrun::ResetPointTableState();
        params::ResetParamDefinitions();
        app::ResetModelTables();
        CommFixture::TearDown();
    }
    // The flags of the table's rows: 1 on the rows of parameter 1 whose bit is one of these.
    static std::vector<std::int16_t> Expected(std::initializer_list<int> bits) {
        std::vector<std::int16_t> flags(InputDeviceTable.size(), 0);
        for (std::size_t k = 1; k < InputDeviceTable.size(); ++k) {
            if (DeviceSelectionParameter(InputDeviceTable[k]) != 1) continue;
            for (int b : bits) {
                if (DeviceSelectionBit(InputDeviceTable[k]) == b) flags[k] = 1;
            }
        }
        return flags;
    }
    static std::vector<std::int16_t> RowFlags() {
        return {DeviceOnFlags.begin(), DeviceOnFlags.begin() + static_cast<std::ptrdiff_t>(InputDeviceTable.size())};
    }
};

TEST_F(DeviceParametersOnlineTest, TheAmplifiersSelectionParameterSetsItsRows) {
    const std::string group = app::DeviceParamGroups.at(5);
    const std::string number = app::DeviceParamNumbers.at(5);
    ASSERT_EQ(comm::WriteParameter(group, {number}, {"0041"}, 1), -1);
    EXPECT_EQ(ReadDeviceParameters(kFromAmplifier), -1);
    EXPECT_EQ(RowFlags(), Expected({0, 6}));
    EXPECT_EQ(std::count(DeviceOnFlags.begin(), DeviceOnFlags.end(), 1), 2);

    // The initial values: none of the functions is switched on automatically.
    DeviceOnFlags.assign(DeviceOnFlags.size(), 1);
    std::string minimum, maximum, initial;
    std::int16_t base = 0;
    ASSERT_EQ(params::ReadParameterDefinition(group, number, minimum, maximum, initial, base), -1);
    EXPECT_EQ(ReadDeviceParameters(kFromDefinitions), -1);
    std::vector<std::int16_t> fromDefinitions = Expected({});
    fromDefinitions[0] = 1;  // row 0 is never examined
    EXPECT_EQ(RowFlags(), fromDefinitions) << "initial value " << initial;

    // A definition that cannot be read ends without a message of its own.
    app::DeviceParamGroups[5] = "99";
    EXPECT_EQ(ReadDeviceParameters(kFromDefinitions), 0);
    EXPECT_TRUE(test::ShownMessages(ui, dataDir).empty());
}

// Type 20 has two selection parameters, PD01 and PD02: each sets the rows of its own functions.
TEST_F(DeviceParametersOnlineTest, TheSecondSelectionParameterSetsTheRowsOfItsFunctions) {
    ASSERT_EQ(app::DeviceParamNumbers.at(6), "2");
    const std::string group = app::DeviceParamGroups.at(5);
    ASSERT_EQ(comm::WriteParameter(group, {"1"}, {"0001"}, 1), -1);
    ASSERT_EQ(comm::WriteParameter(group, {"2"}, {"0002"}, 1), -1);
    EXPECT_EQ(ReadDeviceParameters(kFromAmplifier), -1);
    std::vector<std::string> on;
    for (std::size_t k = 1; k < InputDeviceTable.size(); ++k)
        if (DeviceOnFlags[k] == 1) on.push_back(DeviceFunctionCode(InputDeviceTable[k]));
    // Bit 0 of PD01: servo-on; bit 1 of PD02: control switching.
    EXPECT_EQ(on, (std::vector<std::string>{"02", "0E"}));
}

// Type 23's four selection parameters PD19-PD22: each sets the rows of its own functions.
TEST_F(DeviceParametersOnlineTest, FourSelectionParametersOnTypeTwentyThree) {
    ASSERT_EQ(control->SelectModel(23), S_OK);
    LONG ret = -1;
    comm::OnlineComm->Close(&ret);
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(16, 1, &ret), S_OK);
    ASSERT_EQ(ret, 0);
    comm::SelectCurrentConnection();
    app::AmplifierType = 23;
    std::int16_t error = -1;
    ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
    ASSERT_TRUE(FillDeviceTables());
    ASSERT_EQ(app::DeviceParamNumbers.at(5), "19");
    ASSERT_EQ(app::DeviceParamNumbers.at(6), "22");
    const std::string group = app::DeviceParamGroups.at(5);
    ASSERT_EQ(comm::WriteParameter(group, {"20"}, {"0002"}, 1), -1);
    ASSERT_EQ(comm::WriteParameter(group, {"22"}, {"0003"}, 1), -1);
    EXPECT_EQ(ReadDeviceParameters(kFromAmplifier), -1);
    std::vector<std::string> on;
    for (std::size_t k = 1; k < InputDeviceTable.size(); ++k)
        if (DeviceOnFlags[k] == 1) on.push_back(DeviceFunctionCode(InputDeviceTable[k]));
    // PD20 bit 1: forward rotation start; PD22 bits 0 and 1: gain changing and control switching.
    EXPECT_EQ(on, (std::vector<std::string>{"08", "0D", "0E"}));
    control->SelectModel(20);
}

}  // namespace
}  // namespace twr::io
