// The multi-axis window's model: group access of each axis, the block the tabs show, the rows of
// one tab, and the definitions of the multi-axis kinds read from the data folder.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "comm/comm_objects.h"
#include "params/multi_axis.h"
#include "params/param_tables.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

namespace fs = std::filesystem;

// Resizing pads a short text with blanks and cuts a long one, so a field has exactly the given
// width and the fields after it keep their offsets.
std::string AxisPad(std::string text, std::size_t width) {
    text.resize(width, ' ');
    return text;
}

// Joins fixed-width fields of 6 + 10 + 60 + 15 + 21 + 10 = 122 characters and ends them with CR
// LF, which makes 124 bytes a record.
std::string AxisDefRecord(const std::string& symbol, const std::string& name = "name",
                          const std::string& unit = "0.1ms", const std::string& range = "0.0-10.0") {
    return AxisPad(symbol, 6) + AxisPad("ABR", 10) + AxisPad(name, 60) + AxisPad(unit, 15) + AxisPad(range, 21) +
           AxisPad("0", 10) + "\r\n";
}

// Numbers the symbols from 01 with two digits, so Group("PA", 3) gives PA01, PA02 and PA03 back to
// back. A count of 65 still fits the six-character symbol field.
std::string Group(const std::string& prefix, int count, const std::string& name = "name") {
    std::string out;
    for (int i = 1; i <= count; ++i) out += AxisDefRecord(prefix + (i < 10 ? "0" : "") + std::to_string(i), name);
    return out;
}

// The type in 2 characters, a blank, the sub kind, five blanks and the file name in 20 make 29
// characters, filled with blanks to 111. There is no line end: the records of an index follow each
// other by length alone, so another width would shift the later ones.
std::string IndexRecord(const std::string& type, char subKind, const std::string& defFile) {
    std::string r = AxisPad(type, 2) + " " + subKind + "     " + AxisPad(defFile, 20);
    return AxisPad(r, 111);
}

// The count is a text given apart from the list of groups, so a test can make the two disagree,
// such as "12" with one group listed. Groups beyond the array's size are dropped, and entries not
// given stay empty.
app::ParamBlockRecord Block(const std::string& code, const std::string& count, std::vector<std::string> groups,
                            const std::string& offered = "1") {
    app::ParamBlockRecord r{code, " ", offered, " ", count, {}};
    for (std::size_t i = 0; i < groups.size() && i < r.BlockGroups.size(); ++i) r.BlockGroups[i] = groups[i];
    return r;
}

// The model groups PA-PF, PG, PH, PJ, PO, PS; three stations of which position 1 is of type 22.
class MultiAxisTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        // One test switches the symbol to a comma, so it is set here before each test.
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        const char* names[] = {" PA", " PB", " PC", " PD", " PE", " PF", " PG", " PH", " PJ", " PO", " PS"};
        for (int g = 0; g < 11; ++g) {
            // The codes run from "0" to "9" and then "A", so a group's row is its code read as
            // hexadecimal: PO is row 9 and PS row 10. The blocks name the same rows as "09" and
            // "0A".
            app::ParamGroupTable[g] = {AxisPad(std::string(1, "0123456789A"[g]), 2), names[g], "1   ", "20  ", ""};
        }
        app::ParamGroupCount = 11;
        // The records are not in order of group count: record 0 has two groups, record 1 six,
        // record 2 three and record 3 one. The choice of the shown block depends on this order.
        // Records 4 and 5 are free for a test's own block.
        app::ParamBlockTable[0] = Block("000B", "02", {"00", "01"});
        app::ParamBlockTable[1] = Block("000C", "06", {"00", "01", "02", "03", "04", "05"});
        app::ParamBlockTable[2] = Block("000D", "03", {"00", "01", "02"});
        app::ParamBlockTable[3] = Block("000A", "01", {"00"});
        // The position in this list is the axis and the text is the station number. Axis 0 is
        // station 1, whose values are at index 0 of the parameter table.
        app::HostStationList = {"1", "2", "3"};
        app::HostStationTypes = {"21", "22", "21"};
        app::HostStationSubKinds = {"0", "0", "1"};
        SetBlock(0, "000D");
        SetBlock(1, "000D");
        SetBlock(2, "000D");
    }

    // Value 18 of group 0 is PA19, which holds the station's block setting. The station index
    // counts from 0, while the numbers in HostStationList count from 1.
    static void SetBlock(int station, const std::string& code) { MultiAxisParamTable.At(station, 0, 18) = code; }
    // Collects rows 0 to 10 of one axis, the rows of the eleven groups in the model, so that a
    // whole column can be compared at once.
    static std::vector<int> Column(int a) {
        std::vector<int> rows;
        for (int r = 0; r < 11; ++r) rows.push_back(AxisGroupEnabled[r][a]);
        return rows;
    }
    // Binary mode keeps the CR LF of the records as given. The temporary stream closes at the end
    // of the statement, so the bytes are in the file before the code under test opens it.
    void WriteData(const std::string& name, const std::string& bytes) {
        std::ofstream(dataDir / name, std::ios::binary) << bytes;
    }
    std::vector<std::string> Shown() { return test::ShownMessages(ui, dataDir); }

    // Declared before the scope that refers to it, so it is built first and destroyed last.
    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

TEST_F(MultiAxisTest, GroupAccessFollowsEachAxisBlock) {
    struct Case {
        const char* what;
        app::ParamBlockRecord block;
        GroupAccessForm form;
        std::string setting;
        // The 7 is a value the computation does not write: a 0 in this column means that the row
        // was closed, a 7 that it was left alone.
        std::vector<int> column;  // rows 0-10 of axis 0; rows start at 7
    };
    const std::vector<int> start = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    // A listed group opens the row of its own number, but 9 and 10 open rows 6 and 7: "00", "09",
    // "0A" opens rows 0, 6 and 7 and leaves rows 9 and 10 at 7. The list is taken in ascending
    // order: in "02", "01" the second entry comes too late to open row 1. Without a matching block
    // the load form opens row 0 alone and leaves the rest, while the initial-values form writes
    // nothing. Blanks around the setting are ignored by the load form but prevent a match in the
    // other.
    const Case cases[] = {
        {"three listed groups",
         Block("000E", "03", {"00", "01", "02"}),
         GroupAccessForm::Load,
         "000E",
         {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"a listed PG group closes its row",
         Block("000E", "02", {"00", "06"}),
         GroupAccessForm::Load,
         "000E",
         {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"PO and PS open the row three places before",
         Block("000E", "03", {"00", "09", "0A"}),
         GroupAccessForm::Load,
         "000E",
         {1, 0, 0, 0, 0, 0, 1, 1, 0, 7, 7}},
        {"descending entries close the later rows",
         Block("000E", "02", {"02", "01"}),
         GroupAccessForm::Load,
         "000E",
         {0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"count 0", Block("000E", "00", {"00"}), GroupAccessForm::Load, "000E", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"no match, load form",
         Block("000E", "01", {"00"}),
         GroupAccessForm::Load,
         "00FF",
         {1, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
        {"no match, initial-values form", Block("000E", "01", {"00"}), GroupAccessForm::InitialValues, "00FF", start},
        {"blanks around the setting, initial-values form", Block("000E", "01", {"00"}), GroupAccessForm::InitialValues,
         " 000E ", start},
        {"blanks around the setting, load form",
         Block("000E", "01", {"01"}),
         GroupAccessForm::Load,
         " 000E ",
         {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto& row : AxisGroupEnabled) row.fill(7);
        // None of the blocks from SetUp has the code "000E", so a match can come from this record
        // alone. The setting "00FF" matches no record.
        app::ParamBlockTable[4] = c.block;
        app::HostStationList = {"1"};
        SetBlock(0, c.setting);
        ComputeAxisGroupEnabled(c.form);
        EXPECT_EQ(Column(0), c.column);
        // Row 11 lies beyond the model's groups: never written.
        EXPECT_EQ(AxisGroupEnabled[11][0], 7);
    }
}

TEST_F(MultiAxisTest, LoadFormClearsColumnsAfterTheAxesAndBadBlocksWriteNothing) {
    for (auto& row : AxisGroupEnabled) row.fill(7);
    ComputeAxisGroupEnabled(GroupAccessForm::Load);
    // Axis 2 is the last of the three listed axes, and its block "000D" opens groups 0 to 2.
    EXPECT_EQ(Column(2), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (int a = 3; a <= 31; ++a) EXPECT_EQ(Column(a), std::vector<int>(11, 0)) << a;
    // The clearing ends at column 31, so column 32 keeps its 7.
    EXPECT_EQ(AxisGroupEnabled[0][32], 7);

    struct Bad {
        app::ParamBlockRecord block;
        std::string station;
    };
    // The four inputs are a count that is no number, a second group "1F" (31, where the model has
    // 11 groups), a count of 12 with one group listed, and a station number of 34.
    const Bad bad[] = {{Block("000E", "x1", {"00"}), "1"},
                       {Block("000E", "02", {"00", "1F"}), "1"},
                       {Block("000E", "12", {"00"}), "1"},
                       {Block("000E", "01", {"00"}), "34"}};
    for (const Bad& b : bad) {
        for (auto& row : AxisGroupEnabled) row.fill(7);
        app::ParamBlockTable[4] = b.block;
        app::HostStationList = {b.station};
        // Station 34 gets no setting of its own, so its number has to raise the error.
        if (b.station == "1") SetBlock(0, "000E");
        EXPECT_THROW(ComputeAxisGroupEnabled(GroupAccessForm::Load), vb::VbError);
        // The error comes before the first write to the axis, so a failed computation leaves the
        // earlier access in place.
        EXPECT_EQ(Column(0), std::vector<int>(11, 7));
    }
}

TEST_F(MultiAxisTest, TabsShowTheBlockOfMostGroups) {
    // Two axes on record 1: the second finds no count above the first's, so record 0 is shown.
    app::HostStationList = {"1", "2"};
    SetBlock(0, "000C");
    SetBlock(1, "000C");
    ShownBlock shown = ChooseShownBlock();
    EXPECT_EQ(shown.record, 0);
    EXPECT_EQ(shown.blockSetting, "000B");
    // tabGroup is indexed by tab from 1 and holds a row of the group table, so 0 is PA. A tab
    // without a group holds -1.
    EXPECT_EQ(shown.tabGroup[1], 0);
    EXPECT_EQ(shown.tabGroup[2], 1);
    EXPECT_EQ(shown.tabGroup[3], -1);

    // Record 2 then record 1 with more groups: record 1; PO and PS go to tabs 7 and 8.
    app::ParamBlockTable[5] = Block("0010", "04", {"00", "06", "09", "0A"});
    // The group count rises from 3 on the first axis to 4 on the second, so the second axis's
    // record is taken.
    SetBlock(0, "000D");
    SetBlock(1, "0010");
    shown = ChooseShownBlock();
    EXPECT_EQ(shown.record, 5);
    // The count is that of the block, not of the tabs in use: group "06" (PG) is counted but gets
    // no tab, so four groups fill tabs 1, 7 and 8.
    EXPECT_EQ(shown.groupCount, 4);
    EXPECT_EQ(shown.tabGroup[1], 0);
    EXPECT_EQ(shown.tabGroup[7], 9);
    EXPECT_EQ(shown.tabGroup[8], 10);
    for (int tab : {2, 3, 4, 5, 6}) EXPECT_EQ(shown.tabGroup[tab], -1) << tab;

    // No axis listed (outside a host start): the first record still names the tabs.
    app::HostStationList.clear();
    shown = ChooseShownBlock();
    EXPECT_EQ(shown.record, 0);
    EXPECT_EQ(shown.tabGroup[1], 0);
    EXPECT_EQ(shown.tabGroup[2], 1);
}

TEST_F(MultiAxisTest, GridRowsFollowBlocksAndDefinitions) {
    MultiAxisDefinitions defs;
    MltDefTable& table = *defs.MltParamDefs;
    // Tab 1 gets as many rows as group slot 1 has symbols, here 20. The blanks around the unit are
    // there to show that the grid trims it.
    for (int m = 1; m <= 20; ++m) {
        table[1][m].Symbol = AxisPad("PA" + std::string(m < 10 ? "0" : "") + std::to_string(m), 6);
        table[1][m].Unit = "  ms ";
    }
    BuildMltBlockTable();
    ComputeAxisGroupEnabled(GroupAccessForm::Load);
    // The grid gets the block of each axis as an argument. These texts are given by hand and do
    // not come from the parameter table.
    std::array<std::string, kAxisColumns> axisBlocks{"000D", "000A", "000D"};
    for (int s = 0; s < 3; ++s) {
        // Station s gets the values s * 100 + n with blanks around them, so a cell tells its
        // origin: 218 is value 18 of the third station. Value 18 is also the block setting, which
        // this loop overwrites.
        for (int n = 0; n < 20; ++n) MultiAxisParamTable.At(s, 0, n) = " " + std::to_string(s * 100 + n) + " ";
    }
    // Gives the second station its block setting back, so row 19 shows "000A" for it and plain
    // numbers for the other two.
    SetBlock(1, "000A");
    app::ParamBlockTable[3] = Block("000A", "03", {"00", "01", "02"});
    // Stations 1 and 3 now hold 18 and 218 as settings, which match no block. The load form still
    // opens row 0 for them, and that is the group on tab 1.
    ComputeAxisGroupEnabled(GroupAccessForm::Load);
    ShownBlock shown;
    shown.blockSetting = "000D";
    shown.tabGroup[1] = 0;
    MltGridFill fill = BuildMltGrid(1, shown, table, axisBlocks);
    ASSERT_EQ(fill.filled.size(), 20u);
    // The count includes the header row: 20 rows of values and 1 above them.
    EXPECT_EQ(fill.rows, 21);
    EXPECT_TRUE(fill.paintHeader);
    EXPECT_EQ(fill.filled[0].fields[3], "ms");
    // The "000A" axis shows PA19 alone; the others every row.
    EXPECT_EQ(fill.filled[0].axisValues, (std::vector<std::pair<int, std::string>>{{0, "0"}, {2, "200"}}));
    // Index 18 is row 19, PA19. It is the one row in which the axis on "000A" takes part, and it
    // shows that axis's block setting.
    EXPECT_EQ(fill.filled[18].axisValues,
              (std::vector<std::pair<int, std::string>>{{0, "18"}, {1, "000A"}, {2, "218"}}));

    // Shown block "000A": row 19 alone on tab 1, whatever the group access.
    shown.blockSetting = "000A";
    fill = BuildMltGrid(1, shown, table, axisBlocks);
    ASSERT_EQ(fill.filled.size(), 1u);
    EXPECT_EQ(fill.filled[0].row, 19);
    // The count follows the number of the last row and not how many are filled: row 19 and the
    // header give 20.
    EXPECT_EQ(fill.rows, 20);
    // With "000A" shown, the axes on other blocks appear in this row as well.
    EXPECT_EQ(fill.filled[0].axisValues.size(), 3u);

    // A tab without a group: 64 empty rows.
    fill = BuildMltGrid(2, shown, table, axisBlocks);
    EXPECT_TRUE(fill.filled.empty());
    EXPECT_EQ(fill.rows, 65);
}

TEST_F(MultiAxisTest, TheThirteenthEnabledBlockFindsItsOwnGroups) {
    for (int r = 1; r < app::kParamBlockRows; ++r) {
        // Gives each record from 1 on its own code, so record 12 is "00CX". Record 0 keeps the
        // "000B" of SetUp with its two groups.
        app::ParamBlockTable[r] = Block("00" + std::string(1, "0123456789ABCDEFGH"[r]) + "X", "01", {"00"});
    }
    // Record 12 is the thirteenth entry; its count of 0 stops the fill, where entry 0 would fill it.
    app::ParamBlockTable[12].GroupCountInBlock = "00";
    // Runs after the count of record 12 is changed, so the table is built from the changed record.
    BuildMltBlockTable();
    ASSERT_EQ(MltBlockTable.size(), 13u);
    EXPECT_EQ(MltBlockTable[12].BlockCode, "00CX");
    MultiAxisDefinitions defs;
    (*defs.MltParamDefs)[1][1].Symbol = "PA01  ";
    ShownBlock shown;
    shown.blockSetting = "00CX";
    shown.tabGroup[1] = 0;
    const MltGridFill fill = BuildMltGrid(1, shown, *defs.MltParamDefs, {});
    // A count of 0 ends the fill before the header is painted, although PA01 has a definition and
    // the tab has a group.
    EXPECT_FALSE(fill.paintHeader);
    EXPECT_TRUE(fill.filled.empty());
}

TEST_F(MultiAxisTest, DefinitionsOfEveryKindAreRead) {
    // Type 21/0: PA 3, PB 2, PC..PF 1, PG 2, PH 1, PJ 1 (not stored), PO 1, PS 2. Type 22: PA 5, PB missing.
    WriteData("D21.dat", Group("PA", 3) + Group("PB", 2) + Group("PC", 1) + Group("PD", 1) + Group("PE", 1) +
                             Group("PF", 1) + Group("PG", 2) + Group("PH", 1) + Group("PJ", 1) + Group("PO", 1) +
                             Group("PS", 2));
    // The two files of type 22 carry different names in their records, so a slot tells which file
    // filled it last.
    WriteData("D22a.dat", Group("PA", 5, "first") + Group("PC", 3, "first"));
    WriteData("D22b.dat", Group("PA", 2, "second"));
    // Type 30 is none of the kinds read here, and neither its file nor "Missing.dat" is written.
    // The load must get past both without a message.
    WriteData("paramet.idx", IndexRecord("21", '0', "D21.dat") + IndexRecord("30", '0', "Other.dat") +
                                 IndexRecord("22", '0', "D22a.dat") + IndexRecord("22", '0', "D22b.dat") +
                                 IndexRecord("24", '0', "Missing.dat"));
    // Type, sub kind and station key say which kind is copied to the shown definitions once the
    // files are read.
    app::AmplifierType = 21;
    app::AmplifierSubKind = 0;
    comm::CurrentStationKey = "1";
    MultiAxisDefinitions defs;
    // The load returns -1 when it succeeds and 0 when it ends on an error.
    ASSERT_EQ(ReadMultiAxisDefinitions(defs), -1);
    EXPECT_TRUE(ui.Requests().empty());
    const MltDefTable& k21 = *defs.KindParamDefs[0];
    EXPECT_EQ(k21[1][3].Symbol, "PA03  ");
    EXPECT_EQ(k21[2][2].Symbol, "PB02  ");
    EXPECT_EQ(k21[6][1].Symbol, "PF01  ");
    // PG takes no slot: PO is slot 7, PS slot 8.
    EXPECT_EQ(k21[7][1].Symbol, "PO01  ");
    EXPECT_EQ(k21[8][2].Symbol, "PS02  ");
    EXPECT_EQ(text::Trim(k21[1][4].Symbol), "");
    // PB missing: PC keeps slot 3, its first record is lost.
    const MltDefTable& k22 = *defs.KindParamDefs[4];
    // The three records PC01 to PC03 leave PC02 at number 1 and PC03 at number 2, so number 3 is
    // blank.
    EXPECT_EQ(k22[3][1].Symbol, "PC02  ");
    EXPECT_EQ(text::Trim(k22[3][3].Symbol), "");
    // The later type-22 file overwrites what it fills.
    EXPECT_EQ(text::Trim(k22[1][1].Name), "second");
    // The later file has two PA records and replaces numbers 1 and 2. Number 5 still comes from
    // the earlier file.
    EXPECT_EQ(text::Trim(k22[1][5].Name), "first");
    EXPECT_EQ(text::Trim(defs.KindParamDefs[5]->at(1)[1].Symbol), "");
    // The current station's kind is shown, and the group access is set.
    EXPECT_EQ((*defs.MltParamDefs)[1][3].Symbol, "PA03  ");
    EXPECT_EQ(Column(0), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));

    // Moving to the type-22 kind: only its own rows (the mend), an unknown kind shows nothing.
    CopyKindDefinitions(defs, 22, 3, "2");
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[1][1].Name), "second");
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[2][1].Symbol), "");
    CopyKindDefinitions(defs, 21, 7, "3");
    // The sub kind is recorded even when no definitions were found for it.
    EXPECT_EQ(defs.ShownSubKind, 7);
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[1][1].Symbol), "");
}

TEST_F(MultiAxisTest, DefinitionFaultsEndTheLoad) {
    struct Case {
        const char* what;
        std::string index;
        std::string defs;
        const char* message;
    };
    // Group("PA", 65) is one record more than the 64 a group has room for. In the third case the
    // file name is blank, so the path is that of the data folder itself.
    const Case cases[] = {
        {"an index type that is not a number", IndexRecord("2x", '0', "D.dat"), Group("PA", 1), "0039"},
        {"a group of 65 records", IndexRecord("21", '0', "D.dat"), Group("PA", 65), "0039"},
        {"a folder in place of the file name", IndexRecord("21", '0', ""), "", "0012"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Clear();
        // The answer to the message is queued before the load, because the load shows the message
        // while it runs.
        ui.PushButton(app::kButtonOk);
        WriteData("paramet.idx", c.index);
        WriteData("D.dat", c.defs);
        for (auto& row : AxisGroupEnabled) row.fill(7);
        MultiAxisDefinitions defs;
        EXPECT_EQ(ReadMultiAxisDefinitions(defs), 0);
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        // A load that ends on an error does not reach the group access, so the 7 stays.
        EXPECT_EQ(AxisGroupEnabled[0][0], 7);
    }
    // No records of the multi-axis kinds: empty tables, the access still set.
    ui.Clear();
    WriteData("paramet.idx", IndexRecord("30", '0', "D.dat"));
    MultiAxisDefinitions defs;
    EXPECT_EQ(ReadMultiAxisDefinitions(defs), -1);
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[1][1].Symbol), "");
    // The 7 left by the last case is replaced, so the access was computed although no definitions
    // were read.
    EXPECT_EQ(AxisGroupEnabled[0][0], 1);
}

TEST_F(MultiAxisTest, SpecialSetsTakeTheLaterIndexRecord) {
    const fs::path setFolder = tempDir / "set105";
    fs::create_directories(setFolder);
    std::ofstream(setFolder / "First.dat", std::ios::binary) << Group("PA", 1, "first");
    // PA02 is in this file alone, so finding it shows that the later index record was used. Both
    // files are in the set's folder and not in the data folder.
    std::ofstream(setFolder / "Later.dat", std::ios::binary) << Group("PA", 2, "later");
    WriteData("paramet.idx", IndexRecord("21", '1', "First.dat") + IndexRecord("21", '1', "Later.dat"));
    app::SpecialSetActive = true;
    app::SpecialSetList = {{"21", "1", 105, setFolder.string() + "/"}};
    // Station 2 has no special set, and station 3 names set 7, which SpecialSetList does not hold.
    app::SpecialStationTable = {{"1", setFolder.string() + "/", 105}, {"2", "", 0}, {"3", "", 7}};
    comm::CurrentStationKey = "1";
    app::AmplifierType = 21;
    app::AmplifierSubKind = 1;
    MultiAxisDefinitions defs;
    ASSERT_EQ(ReadMultiAxisDefinitions(defs), -1) << (ui.Requests().empty() ? "" : ui.Requests()[0].text);
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[1][2].Name), "later");
    // A set number the list does not hold: nothing shown (the mend).
    CopyKindDefinitions(defs, 21, 1, "3");
    EXPECT_EQ(text::Trim((*defs.MltParamDefs)[1][1].Symbol), "");
    // A special set without an index record: "0012".
    app::SpecialSetList[0].unitText = "2";
    ui.PushButton(app::kButtonOk);
    EXPECT_EQ(ReadMultiAxisDefinitions(defs), 0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
}

// ---- the column copy ----

// Every value of a station tells where it belongs: "s.g.n".
void FillStation(int s) {
    for (int g = 0; g < kGroupSlots; ++g) {
        for (int n = 0; n < 64; ++n) {
            // Value 18 of group 0 is left out because it is the block setting. A marker there
            // would match no block.
            if (g == 0 && n == 18) continue;
            MultiAxisParamTable.At(s, g, n) = std::to_string(s) + "." + std::to_string(g) + "." + std::to_string(n);
        }
    }
}
// Writes the access directly instead of computing it, so a test can open groups that the axis's
// block does not list. The other rows of the axis are closed first.
void OpenGroups(int axis, const std::vector<int>& groups) {
    for (auto& row : AxisGroupEnabled) row[static_cast<std::size_t>(axis)] = 0;
    for (int g : groups) AxisGroupEnabled[static_cast<std::size_t>(g)][static_cast<std::size_t>(axis)] = 1;
}

TEST_F(MultiAxisTest, TheCopyIsRefusedForOneAxisAndForAxesOfOtherKinds) {
    struct Case {
        const char* what;
        int source, target;
        std::vector<std::string> models;
        bool specialActive;
        AxisCopyVerdict verdict;
    };
    // Stations 1 and 2 have special set 105 and station 3 has none. Axes 0 and 2 therefore differ
    // in their sets, which counts only while special sets are in use.
    const Case cases[] = {
        {"one axis", 0, 0, {"A", "A", "A"}, false, AxisCopyVerdict::SameAxis},
        {"other kinds", 0, 1, {"A", "B", "A"}, false, AxisCopyVerdict::OtherKind},
        {"other special sets in use", 0, 2, {"A", "A", "A"}, true, AxisCopyVerdict::OtherKind},
        {"other special sets, none in use", 0, 2, {"A", "A", "A"}, false, AxisCopyVerdict::Copied},
        {"the same special set", 0, 1, {"A", "A", "A"}, true, AxisCopyVerdict::Copied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy that goes through changes the target, so the markers are written again for each
        // case.
        for (int s = 0; s < 3; ++s) FillStation(s);
        for (int k = 0; k < 3; ++k) OpenGroups(k, {0, 1});
        app::HostStationModels = c.models;
        app::SpecialSetActive = c.specialActive;
        app::SpecialStationTable = {{"1", "", 105}, {"2", "", 105}, {"3", "", 0}};
        // Both flags start as false, so a refused copy must leave them as they are and a completed
        // one must set both.
        MltParamChanged = false;
        app::ParamsEdited = false;
        const AxisCopyOutcome out = CopyAxisValues(c.source, c.target);
        EXPECT_EQ(out.verdict, c.verdict);
        const bool copied = c.verdict == AxisCopyVerdict::Copied;
        EXPECT_EQ(MultiAxisParamTable.At(c.target, 1, 5), copied ? "0.1.5" : std::to_string(c.target) + ".1.5");
        EXPECT_EQ(MltParamChanged, copied);
        EXPECT_EQ(app::ParamsEdited, copied);
    }
}

TEST_F(MultiAxisTest, TheCopyTakesTheGroupsOpenOnBothAxes) {
    app::HostStationModels = {"A", "A", "A"};
    struct Case {
        const char* what;
        std::string sourceBlock, targetBlock;
        std::vector<int> sourceGroups, targetGroups;
        std::vector<int> fullGroups;  // copied in full; group 0 otherwise keeps all but perhaps PA19
        bool blockCopied;
    };
    // A group is copied when it is open on both axes: {0, 1, 3} and {0, 2, 3} give 0 and 3. Group
    // 0 is copied in full unless the target's block begins with 1 or either axis is on "000A". In
    // those cases PA19 is its one value that moves, and the other groups are copied as usual.
    const Case cases[] = {
        {"open on both", "000D", "000D", {0, 1, 2, 6, 7}, {0, 1, 2, 6, 7}, {0, 1, 2, 6, 7}, true},
        {"open on one only", "000D", "000D", {0, 1, 3}, {0, 2, 3}, {0, 3}, true},
        {"none open on both", "000D", "000D", {1}, {2}, {}, false},
        {"group 8 is no tab's", "000D", "000D", {8}, {8}, {}, false},
        {"target block beginning with 1", "000D", "1000", {0, 1}, {0, 1}, {1}, true},
        {"source on 000A", "000A", "000D", {0, 1}, {0, 1}, {1}, true},
        {"target on 000A with a trailing blank", "000D", "000A ", {0, 1}, {0, 1}, {1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FillStation(0);
        FillStation(2);
        SetBlock(0, c.sourceBlock);
        SetBlock(2, c.targetBlock);
        OpenGroups(0, c.sourceGroups);
        OpenGroups(2, c.targetGroups);
        MltParamChanged = false;
        const AxisCopyOutcome out = CopyAxisValues(0, 2);
        // The verdict is Copied and both flags are set even when the axes have no open group in
        // common and no value moves.
        ASSERT_EQ(out.verdict, AxisCopyVerdict::Copied);
        EXPECT_TRUE(MltParamChanged);
        EXPECT_TRUE(app::ParamsEdited);
        for (int g = 0; g < kGroupSlots; ++g) {
            const bool full = std::find(c.fullGroups.begin(), c.fullGroups.end(), g) != c.fullGroups.end();
            // The first and the last value a copy takes, and 18 because that number is special in
            // group 0 but an ordinary value in the other groups.
            for (int n : {0, 18, 63}) {
                if (g == 0 && n == 18) continue;
                EXPECT_EQ(MultiAxisParamTable.At(2, g, n),
                          (full ? "0." : "2.") + std::to_string(g) + "." + std::to_string(n))
                    << g << " " << n;
            }
            // The 65th value is no parameter of the copy.
            EXPECT_EQ(MultiAxisParamTable.At(2, g, 64), "") << g;
        }
        EXPECT_EQ(MultiAxisParamTable.At(2, 0, 18), c.blockCopied ? c.sourceBlock : c.targetBlock);
        // A change is reported only when PA19 was copied and the two texts differ. Copying "000D"
        // over "000D" is no change.
        EXPECT_EQ(out.blockChanged, c.blockCopied && c.sourceBlock != c.targetBlock);
    }
}

// Stations 2, 5 and 7: the values go from station 2 to station 7, and the target's new block
// setting gives it the groups of that block at once.
TEST_F(MultiAxisTest, TheCopyWorksAtTheAxesStationsAndGivesTheTargetItsNewGroups) {
    app::HostStationList = {"2", "5", "7"};
    app::HostStationModels = {"A", "A", "A"};
    // Stations 2, 5 and 7 are at indexes 1, 4 and 6 of the parameter table.
    for (int s : {1, 4, 6}) FillStation(s);
    SetBlock(1, "000B");
    SetBlock(4, "000D");
    SetBlock(6, "000D");
    ComputeAxisGroupEnabled(GroupAccessForm::Load);
    ASSERT_EQ(Column(2), (std::vector<int>{1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    const AxisCopyOutcome out = CopyAxisValues(0, 2);
    // The source's block "000B" opens groups 0 and 1, the target's "000D" opens 0 to 2, so two
    // groups are open on both.
    EXPECT_EQ(out.groupsCopied, 2);
    EXPECT_TRUE(out.blockChanged);
    EXPECT_EQ(MultiAxisParamTable.At(6, 0, 18), "000B");
    EXPECT_EQ(MultiAxisParamTable.At(6, 1, 3), "1.1.3");
    // Group 2 is closed on the source: the target keeps its values, and its new block closes it.
    EXPECT_EQ(MultiAxisParamTable.At(6, 2, 3), "6.2.3");
    EXPECT_EQ(Column(2), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The other stations are untouched.
    EXPECT_EQ(MultiAxisParamTable.At(4, 1, 3), "4.1.3");
    // Index 2 is the number of the target axis but belongs to station 3, which is no axis here. A
    // copy that took the axis for the station would write to it.
    EXPECT_EQ(MultiAxisParamTable.At(2, 1, 3), "");
    // A station entry that is no number stops the copy before anything moves.
    app::HostStationList = {"2", "5", "x"};
    EXPECT_THROW(CopyAxisValues(0, 2), vb::VbError);
}

// ---- initial values ----

TEST_F(MultiAxisTest, InitialValuesFillTheTabGroupsAndKeepTheStationsBlock) {
    // A comma as the locale's symbol makes the change from "1.5" to "1,5" visible.
    text::SetLocaleDecimalSymbol(",");
    app::DefaultBlockSetting = "000C";
    auto defs = std::make_unique<MltDefTable>();
    ClearDefTable(*defs);
    // Slot and number count from 1, unlike the indexes of the parameter table: slot 3, number 1 is
    // read back as group 2, value 0. The texts are padded to the widths of the file's fields.
    const auto def = [&](int slot, int n, const std::string& symbol, const std::string& value) {
        ParamDefFileRecord& d = (*defs)[static_cast<std::size_t>(slot)][static_cast<std::size_t>(n)];
        d.Symbol = AxisPad(symbol, 6);
        d.Value = AxisPad(value, 10);
    };
    for (int n = 1; n <= 19; ++n) def(1, n, "PA" + std::string(n < 10 ? "0" : "") + std::to_string(n), "7");
    def(1, 2, "PA02", "1000h");
    def(1, 3, "PA03", "1.5");
    // This initial value must not reach the table: a station keeps the block it has, and one
    // without a block gets DefaultBlockSetting.
    def(1, 19, "PA19", "000F");
    def(3, 1, "PC01", "25");  // a group the station's block keeps closed
    def(10, 1, "PS01", "9");  // a group slot the multi-axis table has no room for
    struct Case {
        const char* what;
        std::string block;
        std::string kept;
    };
    for (const Case& c : {Case{"a set block", "000D", "000D"}, Case{"an empty block", "", "000C"}}) {
        SCOPED_TRACE(c.what);
        // Marks the first value of each group, so a group the call did not touch can be
        // recognised. The block setting at value 18 is not affected.
        for (int g = 0; g < kGroupSlots; ++g) MultiAxisParamTable.At(1, g, 0) = "old";
        SetBlock(1, c.block);
        app::ParamsEdited = false;
        ASSERT_EQ(PrmInitRead(1, *defs), -1);
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 0), AxisPad("7", 10));
        // The "h" that marks a hexadecimal value is dropped, and the field keeps its ten
        // characters.
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 1), AxisPad("1000", 10));
        // Localised once, however often the definitions are used.
        EXPECT_EQ(MultiAxisParamTable.At(1, 0, 2), AxisPad("1,5", 10));
        EXPECT_EQ(MultiAxisParamTable.At(1, 2, 0), AxisPad("25", 10));
        // Slot 2 has no definitions, so group 1 keeps what it had.
        EXPECT_EQ(MultiAxisParamTable.At(1, 1, 0), "old");
        EXPECT_EQ(MultiAxisParamTable.At(1, 8, 0), "old");
        EXPECT_EQ(text::Trim(MultiAxisParamTable.At(1, 0, 18)), c.kept);
        EXPECT_TRUE(app::ParamsEdited);
        // The other stations keep theirs.
        EXPECT_EQ(text::Trim(MultiAxisParamTable.At(0, 0, 18)), "000D");
    }
}

}  // namespace
}  // namespace twr::params
