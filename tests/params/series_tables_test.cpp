// The tuning-related parameter lists, the control-mode check and the monitor item list: own
// fixture files beside the generated data folder, and the simulated amplifier through the
// automation server.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/selection_state.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "params/control_mode.h"
#include "params/monitor_items.h"
#include "params/param_definition.h"
#include "params/param_tables.h"
#include "params/series_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "support/comm_fixture.h"

namespace twr::params {
namespace {

// Writes small fixed-width data files and checks how the parameter lists, the control-mode check
// and the monitor item loader read them. Helper functions build each record byte for byte, the
// fixture puts the files in the data folder, and a test points an app global such as ParamDefFile
// or MonitorItemFile at a file before it calls the loader. The loaders answer in three ways that
// are checked together: a return value (-1 for success, 0 for failure), the filled tables and the
// recorded messages. As these settings are globals, SetUp resets them before each test.
std::string SeriesPad(const std::string& text, std::size_t width) {
    std::string out = text.substr(0, width);
    out.resize(width, ' ');
    return out;
}
std::string PadLeft(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// One 22-byte list record: the pair of types 20, 23, 25 and the pair of types 21, 22, 24.
std::string ListRecord(const std::string& groupA, const std::string& numberA, const std::string& groupB,
                       const std::string& numberB) {
    // Widths 6 + 1 + 2 + 4 + 1 + 2 + 4 + 2 give the 22 bytes. PadLeft does not cut, so an argument
    // wider than its field would shift the rest of the record.
    return SeriesPad("ITEM", 6) + " " + PadLeft(groupA, 2) + PadLeft(numberA, 4) + " " + PadLeft(groupB, 2) +
           PadLeft(numberB, 4) + "\r\n";
}

// One 124-byte definition record.
std::string DefRecord(const std::string& symbol, const std::string& unit, const std::string& range,
                      const std::string& value) {
    return SeriesPad(symbol, 6) + SeriesPad("ABB" + symbol, 10) + SeriesPad("Name", 60) + SeriesPad(unit, 15) +
           SeriesPad(range, 21) + SeriesPad(value, 10) + "\r\n";
}

// One 47-byte monitor item record.
std::string ItemRecord(int n, const std::string& flag) {
    // The sum 3 + 35 + 6 + 1 + 2 = 47 holds only while flag is one character, as it is added
    // without padding.
    const std::string code = SeriesPad(std::to_string(n), 3);
    return code + SeriesPad("Item " + std::to_string(n), 35) + SeriesPad("r/min", 6) + flag + "\r\n";
}

class SeriesTablesTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        OpenSimulatedLink();
        app::ResetModelTables();
        app::ResetParamTableState();
        app::ResetSharedTables();
        ResetParamTables();
        ResetParamDefinitions();
        text::SetLocaleDecimalSymbol(".");
        app::AmplifierType = 20;
        app::ParamDefFile = "PrmDef20.dat";
        app::ReadParameterIndex(1);
        // Six groups show that the index for type 20 was read. A fatal failure here keeps the test
        // body from running, but a derived SetUp still continues after its call to this one.
        ASSERT_EQ(app::ParamGroupCount, 6);
    }
    void TearDown() override {
        text::ResetDecimalSymbolState();
        app::ResetSharedTables();
        ResetParamDefinitions();
        app::ResetModelTables();
        CommFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so a loader called next finds
        // the whole file. Binary mode keeps each line end at the two bytes that the record lengths
        // count on.
        std::ofstream(dataDir / name, std::ios::binary) << bytes;
    }
    // An own definition file whose first records are the group PA's numbers 1, 2, ...
    void UseDefinitions(const std::vector<std::string>& records) {
        std::string bytes;
        for (const std::string& r : records) bytes += r;
        // Fillers bring the file up to 100 records, so six given records are followed by fillers 7
        // to 100 and higher numbers still find a definition.
        for (int n = static_cast<int>(records.size()) + 1; n <= 100; ++n) bytes += DefRecord("X", "", "0-1", "0");
        Write("OwnDef.dat", bytes);
        app::ParamDefFile = "OwnDef.dat";
        ResetParamDefinitions();
    }
    std::size_t MessagesShown() const { return ui.Requests().size(); }
};

TEST_F(SeriesTablesTest, RecordsGiveRowsCompletedFromTheDefinitions) {
    std::string file;
    // Both pairs carry the same number but different groups, so the symbol in a row tells which
    // pair was read.
    for (int n = 1; n <= 10; ++n) file += ListRecord("0", std::to_string(n), "1", std::to_string(n));
    Write("own.dat", file + "ITEM  0");  // a stray partial record
    app::ParamListTable table;
    ASSERT_EQ(LoadSeriesParamTable(table, "own.dat"), -1);
    ASSERT_EQ(table.size(), 11u);
    // Record 8 lands in row 8, as row 0 is unused. Columns 2 and 3 are the limits, 4 the group and
    // 5 the symbol: group 0 with number 8 becomes PA08.
    EXPECT_EQ(table[8][1], "8");
    EXPECT_EQ(table[8][4], "0");
    EXPECT_EQ(table[8][5], "PA08");
    EXPECT_EQ(table[8][6], "ATU");
    EXPECT_EQ(table[8][7], "0001h");  // the definition's initial value as it stands
    EXPECT_EQ(table[8][2], "0000");
    EXPECT_EQ(table[8][3], "0004");
    // Types 21, 22 and 24 read the other pair.
    app::AmplifierType = 21;
    ASSERT_EQ(LoadSeriesParamTable(table, "own.dat"), -1);
    EXPECT_EQ(table[7][4], "1");
    EXPECT_EQ(table[7][5], "PB07");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(SeriesTablesTest, LimitsAreSplitAndScaledToTheUnit) {
    UseDefinitions({DefRecord("PA01", "0.1", "5-2000", "10"), DefRecord("PA02", "ms", "5-2000", "10"),
                    DefRecord("PA03", "", "1/5-2000", "5"), DefRecord("PA04", "", "0000-FFFFh", "0000h"),
                    DefRecord("PA05", "", "-100-100", "0"), DefRecord("PA06", "0.01", "-500-500", "0")});
    std::string file;
    for (int n = 1; n <= 6; ++n) file += ListRecord("0", std::to_string(n), "0", std::to_string(n));
    Write("own.dat", file);
    app::ParamListTable table;
    ASSERT_EQ(LoadSeriesParamTable(table, "own.dat"), -1);
    // A numeric unit scales the limits and sets their decimals: with 0.1, 2000 becomes 200.0, and
    // with 0.01, -500 becomes -5.00. The unit "ms" changes nothing. In "1/5-2000" the lower limit
    // stands after the slash, and in "-100-100" the first minus is a sign, the second the
    // separator.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"0.5", "200.0"}, {"5", "2000"}, {"5", "2000"}, {"0000", "FFFF"}, {"-100", "100"}, {"-5.00", "5.00"}};
    for (std::size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r + 1);
        EXPECT_EQ(table[r + 1][2], expected[r].first);
        EXPECT_EQ(table[r + 1][3], expected[r].second);
    }
    // The locale's decimal symbol in the unit and in the limits.
    text::SetLocaleDecimalSymbol(",");
    // The definitions are not reset in between, so limits formatted with the point in the first
    // load must not be carried over into this one.
    ASSERT_EQ(LoadSeriesParamTable(table, "own.dat"), -1);
    EXPECT_EQ(table[1][2], "0,5");
    EXPECT_EQ(table[1][3], "200,0");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(SeriesTablesTest, TheModelsListsLoadUnderACommaLocale) {
    // The data files hold "."; the limits are shown with the locale's symbol.
    text::SetLocaleDecimalSymbol(",");
    app::SpecialWorkFolder = app::DataFolder;
    app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
    for (std::int16_t type : {20, 21, 22, 23, 24, 25}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        ResetParamDefinitions();
        LoadSeriesParamTables();
        EXPECT_TRUE(ui.Requests().empty());
        ASSERT_EQ(app::TuningParamTable.size(), 42u);
        const app::ParamListRow* inertia = nullptr;
        // Searching by symbol keeps the check independent of where a model's list places PB06. The
        // pointer refers into the table and would not survive the next load, so each type starts
        // with a fresh one.
        for (const app::ParamListRow& row : app::TuningParamTable)
            if (row[5] == "PB06") inertia = &row;
        ASSERT_NE(inertia, nullptr);
        EXPECT_EQ((*inertia)[2], "0,0");
        EXPECT_EQ((*inertia)[3], "300,0");
        EXPECT_EQ((*inertia)[7], "7,0");
        ui.Clear();
    }
}

TEST_F(SeriesTablesTest, AFailedLoadReports0039AndKeepsTheRowsBeforeIt) {
    Write("own.dat", ListRecord("0", "1", "0", "1") + ListRecord("9", "1", "9", "1") + ListRecord("0", "3", "0", "3"));
    app::ParamListTable table;
    EXPECT_EQ(LoadSeriesParamTable(table, "own.dat"), 0);
    ASSERT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(table[1][5], "PA01");
    // Row 3 exists although its record was not processed: the table gets its size from the whole
    // file before the rows are filled.
    EXPECT_TRUE(table[3][1].empty());
    // A missing file: "0039" with the file error, the file not left open.
    EXPECT_EQ(LoadSeriesParamTable(table, "missing.dat"), 0);
    // Index 1, because the message of the first failure is still recorded at index 0. In Visual
    // Basic, error 53 is "File not found".
    EXPECT_EQ(Detail(1, "0039"), "53");
}

TEST_F(SeriesTablesTest, TextListsOfTheOlderTypesTakeTheirLimitsFromTheOlderDefinitions) {
    // 71-byte records; record n + 1 describes parameter n.
    std::string defs;
    const char* ranges[] = {"0-1", "1/5-2000", "-100-100", "0000-FFFFh", "0.5-9.5"};
    // Widths 6 + 29 + 15 + 13 + 6 + 2 make the 71 bytes. The first range belongs to parameter 0,
    // so parameter 1 gets "1/5-2000".
    for (const char* range : ranges)
        defs += SeriesPad("SYM", 6) + SeriesPad("Name", 29) + SeriesPad("", 15) + SeriesPad(range, 13) +
                SeriesPad("", 6) + "\r\n";
    Write("OldDef.dat", defs);
    app::ParamDefFile = "OldDef.dat";
    app::AmplifierType = 12;  // the number stands at column 8
    std::string lines;
    for (const char* number : {"1", "2", "3", "4", "7"}) lines += "ITEM12 " + PadLeft(number, 3) + " rest\r\n";
    Write("own.txt", lines);
    app::ParamListTable table;
    // Success although one row lacks its limits. Unlike LoadSeriesParamTable, the text loader does
    // not fail the list when a definition cannot be read; it shows a message and goes on.
    ASSERT_EQ(LoadSeriesParamTableText(table, "own.txt"), -1);
    ASSERT_EQ(table.size(), 7u);  // 6 rows, the sixth empty
    EXPECT_EQ(table[1][2], "5");
    EXPECT_EQ(table[1][3], "2000");
    EXPECT_EQ(table[2][2], "-100");
    EXPECT_EQ(table[3][3], "FFFF");
    EXPECT_EQ(table[4][2], "0.5");
    // Number 7 lies past the definition file: "0039" with "0", that row's limits empty.
    EXPECT_EQ(table[5][1], "7");
    EXPECT_TRUE(table[5][2].empty() && table[5][3].empty());
    EXPECT_TRUE(table[6][1].empty());
    ASSERT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(Detail(0, "0039"), "0");
}

TEST_F(SeriesTablesTest, ARowOrColumnOutsideAListIsSubscriptOutOfRange) {
    app::TuningParamTable.assign(42, app::ParamListRow{});
    app::TuningParamTable[41][1] = "6";
    EXPECT_EQ(app::ParamListCell(app::TuningParamTable, 41, 1), "6");
    // With 42 entries, rows 1 to 41 are usable, and columns run from 1 to 7. Row 0 and column 0
    // exist in storage but must be refused just like the indices past the end.
    for (auto [row, column] : {std::pair{42, 1}, std::pair{0, 1}, std::pair{1, 8}, std::pair{1, 0}}) {
        try {
            app::ParamListCell(app::TuningParamTable, row, column);
            ADD_FAILURE() << row << "," << column;
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, 9);
        }
    }
    // The control-mode check has no trap of its own: an empty list reaches the caller.
    app::TuningParamTable.clear();
    std::int16_t use = 1;
    EXPECT_THROW(CheckControlMode(use), vb::VbError);
}

// ---- control-mode check

class ControlModeTest : public SeriesTablesTest {
protected:
    void SetUp() override {
        SeriesTablesTest::SetUp();
        // The single usable row describes PA19: number 19 in column 1 and group 0 in column 4.
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
    }
};

TEST_F(ControlModeTest, ModesAcceptedAndRefusedByUse) {
    struct Case {
        int model;          // the simulated amplifier's model type
        std::int16_t type;  // the program's AmplifierType
        std::int16_t subKind;
        const char* value;  // PA19 on the amplifier
        std::int16_t use;
        const char* result;
        const char* refusal;  // detail of "0171", "" for none
    };
    // Three-digit values gain a zero after the first digit, so "1AB" comes back as "10AB". Whether
    // a mode passes depends on use, type and sub-kind: "000D" for use 1 on type 22 is refused with
    // sub-kind 0 but accepted with 2. Uses 0 and 11 give an empty text without a message.
    const Case cases[] = {
        {25, 25, 0, "00C", 1, "000C", ""},   {25, 25, 0, "00A", 3, "", "00B"},    {25, 25, 0, "1AB", 6, "10AB", ""},
        {25, 25, 0, "1AB", 7, "", "00E"},    {20, 22, 0, "000D", 3, "000D", ""},  {20, 22, 0, "000D", 1, "", "000C"},
        {20, 22, 2, "000D", 1, "000D", ""},  {20, 20, 2, "000C", 8, "", "000D"},  {20, 20, 0, "000C", 8, "000C", ""},
        {20, 20, 0, "0ABC", 4, "0ABC", ""},  {20, 20, 0, "1234", 4, "1234", ""},  {20, 20, 0, "000A", 4, "", "000B"},
        {20, 20, 0, "100D", 10, "", "000B"}, {20, 21, 0, "100D", 10, "100D", ""}, {20, 20, 0, "000B", 0, "", ""},
        {20, 20, 0, "000B", 11, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " use " + std::to_string(c.use) + " type " + std::to_string(c.type));
        ui.Clear();
        ui.PushButton(1);
        // The model is selected before PA19 is written, so that the value is set on the model that
        // the check then reads.
        ASSERT_EQ(control->SelectModel(c.model), S_OK);
        ASSERT_EQ(control->PokeParameter(
                      0, 19, std::u16string(c.value, c.value + std::char_traits<char>::length(c.value)).c_str()),
                  S_OK);
        app::AmplifierType = c.type;
        app::AmplifierSubKind = c.subKind;
        std::int16_t use = c.use;
        EXPECT_EQ(CheckControlMode(use), c.result);
        if (*c.refusal) {
            ASSERT_EQ(Shown(), std::vector<std::string>{"0171"});
            EXPECT_EQ(Detail(0, "0171"), c.refusal);
        } else {
            EXPECT_TRUE(ui.Requests().empty());
        }
    }
}

TEST_F(ControlModeTest, AFailedReadIsReportedByTheResultCheckerOnly) {
    ASSERT_EQ(control->DropLink(), S_OK);
    std::int16_t use = 4;
    // A failed read returns the same empty text as a refused mode. Only the messages tell them
    // apart: there must be one, but not "0171".
    EXPECT_EQ(CheckControlMode(use), "");
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(std::count(shown.begin(), shown.end(), "0171"), 0);
}

// ---- monitor items

class MonitorItemsTest : public SeriesTablesTest {
protected:
    // A 45-item file whose records listed in `flagged` are marked "1".
    void WriteItems(const std::string& name, const std::vector<int>& flagged, int records = 45) {
        std::string bytes;
        for (int n = 1; n <= records; ++n) {
            bytes += ItemRecord(n, std::find(flagged.begin(), flagged.end(), n) != flagged.end() ? "1" : "0");
        }
        Write(name, bytes);
    }
    // Starting values that no load here is expected to give, so a test can see that size was left
    // untouched.
    LONG size = -7;
    std::int16_t count = -1;
    std::vector<std::string> names, units, codes, flags;
    std::int16_t Load(std::int16_t mode) { return LoadMonitorItems(size, count, names, units, codes, flags, mode); }
};

TEST_F(MonitorItemsTest, TheModelsItemsAsTheAmplifierCountsThem) {
    // The generated file of the type-20 model: its last six items (the remaining travel and the
    // fully closed loop's three) are not counted at the end.
    app::MonitorItemFile = "MoniItm20_0.dat";
    ASSERT_EQ(Load(0), -1);
    EXPECT_EQ(size, 22);
    // 22 items less the six flagged ones at the end leave 16. The arrays have one entry more than
    // the reported size and are filled from index 0, unlike the parameter lists, whose rows start
    // at 1.
    EXPECT_EQ(count, 16);
    ASSERT_EQ(names.size(), 23u);
    EXPECT_EQ(codes[1], "01");
    EXPECT_EQ(names[1], "Servo motor speed");
    EXPECT_EQ(units[1], "r/min");
    EXPECT_EQ(flags[17], "1");
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(MonitorItemsTest, CountFollowsTheAmplifierButNeverPassesTheFile) {
    app::MonitorItemFile = "own.dat";
    struct Case {
        LONG reported;
        std::vector<int> flagged;
        std::int16_t count;
        std::size_t entries;
    };
    // Only an unbroken run of flags at the end is subtracted. With 38 and 40 flagged, the ordinary
    // item 39 ends the run after one item, so 39 remain. With 50 reported but 45 in the file, the
    // count is 45 - 2 = 43, while the arrays still get 50 + 1 entries.
    const Case cases[] = {
        {40, {39, 40}, 38, 41},  // the trailing run among the 40 read
        {40, {38, 40}, 39, 41},  // a flagged item before an ordinary one does not count
        {50, {44, 45}, 43, 51},  // more than the file holds: the records read less the run
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reported);
        WriteItems("own.dat", c.flagged);
        ASSERT_EQ(control->SetMonitorItemCount(c.reported), S_OK);
        ASSERT_EQ(Load(0), -1);
        EXPECT_EQ(size, c.reported);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(names.size(), c.entries);
        EXPECT_EQ(codes[39], "40");
    }
    // The last case put 45 records into 51 entries, at indices 0 to 44, so index 45 is the first
    // one left empty.
    EXPECT_TRUE(codes[45].empty());
}

TEST_F(MonitorItemsTest, OfflineAndMultiAxisReadTheWholeFileWithoutAskingTheAmplifier) {
    WriteItems("own.dat", {45});
    app::MonitorItemFile = "own.dat";
    app::IsOnline = false;
    ASSERT_EQ(Load(0), -1);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0221"});
    EXPECT_EQ(count, 44);
    EXPECT_EQ(size, -7);
    // Mode 21: the multi-axis item file of the data folder.
    app::IsOnline = true;
    WriteItems("multi.dat", {}, 12);
    app::HostMonitorItemFile = "multi.dat";
    // The program is online again, so here it is the mode that keeps the amplifier from being
    // asked. The call count checked below covers the offline load as well.
    ASSERT_EQ(Load(21), -1);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(Calls(u"Monitor_GetMonitorDataSize"), 0);
    // A missing file: "0039".
    app::HostMonitorItemFile = "missing.dat";
    EXPECT_EQ(Load(21), 0);
    EXPECT_EQ(Shown().back(), "0039");
}

TEST_F(MonitorItemsTest, TheStationPicksTheSecondFileOnTypes12And13) {
    WriteItems("first.dat", {}, 5);
    WriteItems("second.dat", {}, 7);
    app::MonitorItemFile = "first.dat";
    app::MonitorItemFileI = "second.dat";
    app::IsOnline = false;
    struct Case {
        std::int16_t type;
        const char* stationChar;
        const char* station;
        std::int16_t count;
    };
    // On types 12 and 13 the second file is taken when both settings name the same station: "A"
    // matches "10" and "0" matches "0". Type 20 stays with the first file even for a matching
    // pair. Offline and without flags, the count is the number of records, so 5 or 7 tells which
    // file was read.
    for (const Case& c : {Case{12, "A", "10", 7}, Case{12, "A", "3", 5}, Case{13, "0", "0", 7}, Case{13, "0", "2", 5},
                          Case{20, "0", "0", 5}}) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.station);
        ui.PushButton(1);
        app::AmplifierType = c.type;
        app::StationChar = c.stationChar;
        comm::CurrentStationKey = c.station;
        ASSERT_EQ(Load(0), -1);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace
}  // namespace twr::params
