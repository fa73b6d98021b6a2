// The point-table files on small files: the text form with and without its header line, the old
// record form, the CSV form with its checks in both locales, failed reads that change nothing,
// and the project's point file through its hooks.
#include "testrun/point_files.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "app/app_state.h"
#include "app/model_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "platform/forms/line_printer.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "project/hooks.h"
#include "support/recording_printer.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "testrun/hooks.h"
#include "testrun/point_table.h"
#include "testrun/point_transfer.h"

namespace twr::testrun {
namespace {

// Drives the save, load and print routines with real files in a temporary folder, a map-backed
// grid in place of the window and scripted answers to messages. The fixture loads a 12-point
// template through OpPntDt into the global PointTableRows; tests change rows, save, load the
// template again to wipe the change, and read the file back. The chosen file travels in
// app::SelectedFilePath, so File or Chosen must run before PtbFileSave or PtbFileLoad. A refused
// load is judged by its message and by rows, grid and file name staying as they were.
class GridView : public PointTableView {
public:
    std::map<std::pair<int, int>, std::string> cells;
    // The scale choice starts on index 3, so a test that finds index 0 after a load knows the load
    // has set it.
    int rows = 0, stm = 3, topLeftShown = 0;
    std::string fileName;
    int Rows() const override { return rows; }
    int Cols() const override { return 8; }
    void SetRows(int r) override { rows = r; }
    std::string Cell(int r, int c) const override {
        auto it = cells.find({r, c});
        return it == cells.end() ? std::string() : it->second;
    }
    void SetCell(int r, int c, const std::string& t) override { cells[{r, c}] = t; }
    int StmIndex() const override { return stm; }
    // Index and code differ: indices 0 to 3 stand for codes 4, 3, 2 and 0. STMSet therefore
    // searches for the code, and leaves the choice alone when none matches.
    int StmCodeAt(int i) const override { return std::array<int, 4>{4, 3, 2, 0}[static_cast<std::size_t>(i)]; }
    void STMSet(int code) override {
        for (int i = 0; i < 4; ++i)
            if (StmCodeAt(i) == code) stm = i;
    }
    void ShowFileName(const std::string& name) override { fileName = name; }
    void ShowTopLeftCell() override { ++topLeftShown; }
    // A cell edit whose entry the window refuses when it is committed.
    bool refusedEdit = false;
    int focused = 0;
    // The outcome of the edit is handed over in the global PointEditInvalid, not as a return
    // value.
    void EndCellEdit() override { PointEditInvalid = refusedEdit; }
    void FocusGrid() override { ++focused; }
    std::string TitleCaption() const override { return "Point table"; }
    std::string FileNameCaption() const override { return fileName; }
    bool stmEnabled = true;
    void EnableStmChoice(bool on) override { stmEnabled = on; }
};

class PointFilesTest : public test::TwrFixture {
protected:
    // The order counts: the folder, the index entry and the template file must be in place before
    // OpPntDt reads them.
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::PointTableIndexEntry = {20, 0, 12, 7, "0", "1", "Pnt.dat", "", ""};
        std::ofstream tmpl(dataDir / "Pnt.dat", std::ios::binary);
        // A line is 4 characters of number, 12 of position and six columns of 7, so 58 and CR LF.
        // Point p sits at p * 10, which makes an untouched row easy to recognise: point 11 is at
        // 110.000.
        for (int p = 1; p <= 12; ++p)
            tmpl << text::Right("   " + std::to_string(p), 4)
                 << text::Right("           " + std::to_string(p * 10) + ".000", 12)
                 << "   1000    100    100      0      0      0\r\n";
        // Closing flushes the stream; without it OpPntDt could find a file that is still short.
        tmpl.close();
        StmLabels = {"x0.001", "x0.01", "x0.1", "x1"};
        // One range for each scale, in the order of StmLabels: index 0 pairs x0.001 with -999.999
        // to 999.999.
        PositionRanges = {{-999.999, 999.999}, {-9999.99, 9999.99}, {-99999.9, 99999.9}, {-999999, 999999}};
        ColumnRanges.assign(7, {"0", "65535"});
        PointColumnHeaders = {"No.", "Pos", "C2", "C3", "C4", "C5", "C6", "C7"};
        PointFileCaptions = {"Points", "Scale", "Unit"};
        Hooks().pointTableView = [this]() -> PointTableView* { return &view; };
        ASSERT_EQ(OpPntDt(4, 0), -1);
        // Spare answers, so that an unexpected message gets a reply and then turns up in Shown.
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
    }
    // The file numbers and the decimal symbol outlive the fixture object, so they are put back
    // here; otherwise a "," set by one test would carry over into the next.
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        TwrFixture::TearDown();
    }
    void File(const std::string& bytes, const std::string& name) {
        const std::filesystem::path path = tempDir / name;
        // The temporary stream closes at the end of this statement, so the bytes are on disk
        // before a load. Binary mode keeps line ends exactly as given.
        std::ofstream(path, std::ios::binary) << bytes;
        app::SelectedFilePath = path.string();
    }
    void Chosen(const std::string& name) { app::SelectedFilePath = (tempDir / name).string(); }
    std::string Bytes() const {
        std::ifstream in(app::SelectedFilePath, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Clearing also drops the messages recorded so far, so Shown then covers just the calls that
    // follow. Button 1 accepts a question and button 2 declines it.
    void Answers(std::initializer_list<int> buttons) {
        ui.Clear();
        for (int b : buttons) ui.PushButton(b);
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
    }
    static std::string Position(int r) { return text::Trim(PointTableRows[static_cast<std::size_t>(r)].Position); }
    static std::string Column(int r, int j) {
        return text::Trim(PointField(PointTableRows[static_cast<std::size_t>(r)], j));
    }

    GridView view;
    forms::ScriptedUi ui;
    // Must stay below ui: members are built in order and destroyed in reverse, so ui exists before
    // this scope refers to it and outlives it.
    forms::ScopedUi scoped{ui};
};

TEST_F(PointFilesTest, TextFormRoundTripWithItsHeader) {
    SetPointField(PointTableRows[2], 1, "-12.5");
    SetPointField(PointTableRows[2], 3, "42");
    Chosen("table.ptb");
    ASSERT_TRUE(PtbFileSave());
    const std::string bytes = Bytes();
    // The header is 6 + 10 + 1 + 48 = 65 characters and CR LF, hence the 67 used as the offset of
    // the first data line.
    EXPECT_EQ(bytes.substr(0, 67), "PNT 20" + std::string(10, ' ') + "0" + std::string(48, ' ') + "\r\n");
    // The position is left-aligned in its 12 characters and follows the number without a gap: "
    // 1" and "10.000" give "   110.000".
    EXPECT_EQ(bytes.substr(67, 60), "   110.000         1000    100    100      0      0      0\r\n");
    EXPECT_EQ(bytes.size(), 67u + 12 * 60);  // 58 characters and CR LF: no column 8

    ASSERT_EQ(OpPntDt(4, 0), -1);  // the template again
    ASSERT_TRUE(PtbFileLoad(1));   // a header-carrying ".ptb" under 1488 bytes is a text file
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Position(1), "10.000");  // point 1 is the first data line
    EXPECT_EQ(Position(2), "-12.5");
    EXPECT_EQ(Column(2, 3), "42");
    EXPECT_EQ(view.Cell(2, 1), "-12.5");
    // Twelve points and the heading row.
    EXPECT_EQ(view.rows, 13);
    EXPECT_EQ(view.stm, 0);
    EXPECT_EQ(view.fileName, app::SelectedFilePath);
    EXPECT_EQ(PointTableFileName, app::SelectedFilePath);
    EXPECT_EQ(view.topLeftShown, 1);
    EXPECT_FALSE(PointFileLoading);

    // On a "," locale the rows hold "," and the file "." all the same.
    text::SetLocaleDecimalSymbol(",");
    ASSERT_EQ(OpPntDt(4, 0), -1);
    ASSERT_TRUE(PtbFileLoad(0));
    EXPECT_EQ(Position(2), "-12,5");
    Chosen("comma.ptb");
    ASSERT_TRUE(PtbFileSave());
    // The row holds "-12,5" at this point, so the "." found here was put in by the save.
    EXPECT_NE(Bytes().find("   2-12.5"), std::string::npos);
}

TEST_F(PointFilesTest, Type23WithoutHeaderAndOldRecordFiles) {
    app::AmplifierType = 23;
    // The 31 lines take the file over 1488 bytes, so it is read as text although type 23 gives it
    // no header to be recognised by.
    app::PointTableIndexEntry.rowCount = 31;
    for (int r = 13; r <= 31; ++r) PointTableRows[static_cast<std::size_t>(r)] = PointTableRows[1];
    PointCount = 31;
    SetPointField(PointTableRows[1], 1, "7.000");
    Chosen("big.ptb");
    ASSERT_TRUE(PtbFileSave());
    ASSERT_GT(Bytes().size(), 1488u);
    SetPointField(PointTableRows[1], 1, "1.000");
    ASSERT_TRUE(PtbFileLoad(0));
    EXPECT_EQ(Position(1), "7.000");  // no line skipped

    // A headerless ".ptb" of at most 1488 bytes: 10 old records.
    std::string records;
    for (int n = 1; n <= 10; ++n) {
        const std::string position = n == 1 ? "12.345" : std::to_string(n) + ".5";
        // An old record is 4 + 12 + 4 * 7 + 2 + 2 = 48 bytes with no line end, so ten make 480. It
        // has no field for column 7, which is expected as 0 after the load.
        records += text::Right("   " + std::to_string(n), 4) + (position + std::string(12, ' ')).substr(0, 12) +
                   "   2000" + "     20" + "     30" + "     40" + " 5" + "xx";
    }
    ASSERT_EQ(records.size(), 480u);
    File(records, "old.ptb");
    app::AmplifierType = 20;
    app::PointTableIndexEntry.rowCount = 12;
    // Brings the table back to the 12 template rows after the 31-row part.
    ASSERT_EQ(OpPntDt(4, 0), -1);
    const auto before = PointTableRows;
    Answers({});
    // Mode 0 refuses an old file outright, while mode 1 asks first. A declined question still
    // returns true, so the result alone does not tell whether rows were loaded.
    EXPECT_FALSE(PtbFileLoad(0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0223"});
    Answers({2});
    EXPECT_TRUE(PtbFileLoad(1));  // declined: nothing changes
    EXPECT_EQ(Shown(), std::vector<std::string>{"9611"});
    EXPECT_EQ(Position(1), text::Trim(before[1].Position));
    Answers({1});
    EXPECT_TRUE(PtbFileLoad(1));
    EXPECT_EQ(Position(1), "12.345");
    EXPECT_EQ(Position(10), "10.5");
    EXPECT_EQ(Column(10, 2), "2000");
    EXPECT_EQ(Column(10, 6), "5");
    EXPECT_EQ(Column(10, 7), "0");
    EXPECT_EQ(Position(11), "110.000");  // the template's rows after
    EXPECT_EQ(view.stm, 0);              // code 4 from record 1
}

TEST_F(PointFilesTest, AFailedReadChangesNothing) {
    // A sound text file of the table, for the damaged copies: a header and 12 lines of 58.
    Chosen("sound.ptbn");
    ASSERT_TRUE(PtbFileSave());
    const std::string sound = Bytes();
    ASSERT_EQ(sound.size(), 67u + 12 * 60);
    // Offset of data line r in the sound file: line(7) is 67 + 6 * 60 = 427.
    auto line = [&](int r) { return 67 + static_cast<std::size_t>(r - 1) * 60; };
    std::string oldRecords;
    for (int n = 1; n <= 10; ++n) oldRecords += "   1      12.345   2000     20     30     40 5xx";
    ASSERT_EQ(oldRecords.size(), 480u);
    std::string zeroedRecords = oldRecords;
    // Byte 300 lies inside the seventh record, which starts at 6 * 48 = 288. The length remains
    // 480, a whole number of records, so the size alone cannot show the damage.
    std::fill(zeroedRecords.begin() + 300, zeroedRecords.end(), '\0');
    std::string zeroedText = sound;
    std::fill(zeroedText.begin() + static_cast<long>(line(5) + 20), zeroedText.end(), '\0');

    const auto rows = PointTableRows;
    // Marks for the checks below: a load that cleared or filled anything before failing would
    // change this name or the count of one cell.
    PointTableFileName = "kept.ptb";
    view.cells[{1, 1}] = "grid";
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"short.ptbn", "PNT 25\r\n   1     100.000\r\n", "0039"},  // fewer lines than points
        {"empty.ptbn", "", "0039"},
        {"bad.csv", "0,Points\r\nScale,x0.001,Unit\r\nNo.,Pos\r\n", "9612"},
        // A line cut inside its fields, or inside column 8, would load with blanks.
        {"cut.ptbn", sound.substr(0, line(7) + 40) + "\r\n" + sound.substr(line(8)), "0039"},
        {"column8.ptbn", sound.substr(0, line(3) + 58) + "  12\r\n" + sound.substr(line(4)), "0039"},
        {"zeroed.ptbn", zeroedText, "0039"},
        // No old table: empty, cut inside a record, a zeroed tail. None is offered ("9611").
        {"empty.ptb", "", "0039"},
        {"cut.ptb", oldRecords.substr(0, 470), "0039"},
        {"zeroed.ptb", zeroedRecords, "0039"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File(c.bytes, c.name);
        Answers({});
        EXPECT_FALSE(PtbFileLoad(1));
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        EXPECT_EQ(PointCount, 12);
        EXPECT_EQ(PointTableFileName, "kept.ptb");
        EXPECT_EQ(view.cells.size(), 1u);
        for (int r = 1; r <= 12; ++r)
            EXPECT_EQ(PointTableRows[static_cast<std::size_t>(r)].Position, rows[static_cast<std::size_t>(r)].Position);
        // A failed load must also close file number 1 and drop the loading flag, or the next case
        // would start from a half-finished one.
        EXPECT_FALSE(vb::IsFileOpen(1));
        EXPECT_FALSE(PointFileLoading);
    }
}

TEST_F(PointFilesTest, CsvChecksAndBothLocales) {
    const std::string head = "0,Points\r\nScale,x0.001,Unit\r\nNo.,Pos,C2,C3,C4,C5,C6,C7\r\n";
    // The other lines hold fixed valid values, so a refusal comes from the one value, line count
    // or code digit being tried.
    auto csv = [&](const std::string& first, const std::string& column3 = "100", int lines = 12) {
        std::string s = head + "1," + first + ",1000," + column3 + ",100,0,0,0\r\n";
        for (int r = 2; r <= lines; ++r) s += std::to_string(r) + ",1.5,1000,100,100,0,0,0\r\n";
        return s;
    };
    struct Case {
        std::string bytes;
        const char* position;  // nullptr: refused with "9612"
    };
    // Accepted positions get the three decimals of x0.001: "-5" becomes -5.000 and 1.23456 is
    // rounded to 1.235. 65536 is one above the column maximum.
    const Case cases[] = {
        {csv("-5"), "-5.000"},
        {csv("1.23456"), "1.235"},
        {csv("1.234567"), nullptr},  // 8 - 4 + 1 = 5 decimals' room exceeds 4
        {csv(" 5"), "5.000"},        // a blank before the digits of a position is trimmed
        {csv("5", " 5"), nullptr},   // but not in a whole-number column
        {csv("1000"), nullptr},      // above the maximum
        {csv("5", "65536"), nullptr},
        {csv("5", "100", 11), nullptr},       // one line too few
        {csv("5", "100", 13), nullptr},       // one too many
        {"2" + csv("5").substr(1), nullptr},  // a type-25 code digit
        {"1" + csv("5").substr(1), nullptr},  // ";" expected
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(head.size(), 30));
        File(c.bytes, "points.CSV");
        Answers({});
        // With the template loaded anew, 10.000 in row 1 shows that a refused file left the table
        // alone, whatever the case before had loaded.
        ASSERT_EQ(OpPntDt(4, 0), -1);
        EXPECT_EQ(PtbFileLoad(1), c.position != nullptr);
        EXPECT_EQ(Shown(), c.position ? std::vector<std::string>{} : std::vector<std::string>{"9612"});
        EXPECT_EQ(Position(1), c.position ? c.position : "10.000");
    }

    // Written on a "," locale with ";", read back on a "." locale.
    text::SetLocaleDecimalSymbol(",");
    ASSERT_EQ(OpPntDt(4, 0), -1);
    SetPointField(PointTableRows[3], 1, "-2,5");
    view.stm = 0;
    Chosen("comma.csv");
    ASSERT_TRUE(PtbFileSave());
    const std::string bytes = Bytes();
    EXPECT_EQ(bytes.substr(0, bytes.find("\r\n", bytes.find("\r\n") + 2)), "1;Points\r\nScale;x0.001;Unit");
    EXPECT_NE(bytes.find("\r\n3;-2,5;1000;100;100;0;0;0\r\n"), std::string::npos);
    text::SetLocaleDecimalSymbol(".");
    Answers({});
    EXPECT_TRUE(PtbFileLoad(1));
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Position(3), "-2.500");

    // The range check reads the value with the separator in use: 999,7 is above 999,5.
    text::SetLocaleDecimalSymbol(",");
    PositionRanges[0] = {-999.5, 999.5};
    std::string over = "1;Points\r\nScale;x0.001;Unit\r\nNo.;Pos;C2;C3;C4;C5;C6;C7\r\n";
    // Read without its fraction, 999,7 would be 999 and pass. The same file with 999,4 is accepted
    // further down, so it is the value that causes the refusal.
    for (int r = 1; r <= 12; ++r) over += std::to_string(r) + (r == 1 ? ";999,7" : ";1,5") + ";1000;100;100;0;0;0\r\n";
    File(over, "over.csv");
    Answers({});
    EXPECT_FALSE(PtbFileLoad(1));
    EXPECT_EQ(Shown(), std::vector<std::string>{"9612"});
    over.replace(over.find("999,7"), 5, "999,4");
    File(over, "over.csv");
    ASSERT_TRUE(PtbFileLoad(1));
    EXPECT_EQ(Position(1), "999,4");
}

TEST_F(PointFilesTest, TheProjectsPointFileThroughItsHooks) {
    WirePointFiles();
    const std::string path = (tempDir / "point.ptbn").string();
    SetPointField(PointTableRows[4], 1, "44.000");
    ASSERT_TRUE(project::Hooks().saveProjectPoints(path));
    // Wipes the 44.000, so finding it after the load proves that it came from the file.
    ASSERT_EQ(OpPntDt(4, 0), -1);
    EXPECT_TRUE(project::Hooks().loadProjectPoints(path));
    EXPECT_EQ(Position(4), "44.000");
    EXPECT_TRUE(app::SelectedFilePath.empty());
    EXPECT_TRUE(view.cells.empty());  // mode 0: the grid is not filled
}

TEST_F(PointFilesTest, TheFileMenuOpensAndSavesForThePointWindow) {
    WirePointFiles();
    const app::WindowFileOperations* operations = app::FindWindowFileOperations(kPointWindowKind);
    ASSERT_NE(operations, nullptr);
    Chosen("menu.ptb");
    // Makes EndCellEdit report a refused entry, which has to stop the save before it starts.
    view.refusedEdit = true;
    EXPECT_FALSE(operations->beforeSave());  // no dialog: the grid keeps the focus
    EXPECT_EQ(view.focused, 1);
    view.refusedEdit = false;
    EXPECT_TRUE(operations->beforeSave());
    operations->save();
    EXPECT_EQ(PointTableFileName, app::SelectedFilePath);
    EXPECT_EQ(view.fileName, app::SelectedFilePath);
    // Cleared so that open has to show the name itself and not inherit it from the save.
    view.fileName.clear();
    EXPECT_EQ(operations->open(), 3);
    EXPECT_EQ(view.Cell(12, 1), "120.000");
    EXPECT_EQ(view.fileName, app::SelectedFilePath);
}

TEST_F(PointFilesTest, PrintingPutsSixtyPointsOnAPage) {
    test::PrintRecord printed;
    forms::SetLinePrinterFactory([&] { return std::make_unique<test::RecordingPrinter>(printed); });
    view.fileName = "/p/t.ptb";
    // A cell holds row * 10 + column, so printed text reveals its origin: row 61 starts with 610.
    // Row 0 is the heading.
    for (int r = 0; r <= 61; ++r)
        for (int c = 0; c < 8; ++c) view.cells[{r, c}] = r == 0 ? "H" + std::to_string(c) : std::to_string(r * 10 + c);
    PrintPointCount = 61;
    for (const char* language : {"US", "JP"}) {
        SCOPED_TRACE(language);
        app::LanguageCode = language;
        printed = {};
        WirePointFiles();
        app::FindWindowFileOperations(kPointWindowKind)->print();
        EXPECT_TRUE(view.stmEnabled);
        EXPECT_EQ(printed.documents, 1);
        EXPECT_EQ(printed.fontSize, std::string(language) == "US" ? 10 : 11);
        ASSERT_EQ(printed.pages, 2);
        const std::vector<std::vector<std::string>> pages{printed.Rows(0), printed.Rows(1)};
        // Four head lines and 60 points.
        ASSERT_EQ(pages[0].size(), 64u);
        ASSERT_EQ(pages[1].size(), 5u);  // its head and point 61
        // A recorded text is preceded by its horizontal position and a colon. The length of the
        // rule depends on the language, as the font size does.
        const std::string rule = "0:" + std::string(std::string(language) == "JP" ? 110 : 180, '-');
        for (const auto& page : pages) {
            EXPECT_EQ(page[0], "150:Point table /p/t.ptb");
            EXPECT_EQ(page[1], "0:");
            EXPECT_EQ(page[2], "100:H0 / 600:H1 / 2000:H2 / 3500:H3 / 5000:H4 / 6500:H5 / 8000:H6 / 9500:H7");
            EXPECT_EQ(page[3], rule);
        }
        EXPECT_EQ(pages[1][4].substr(0, 12), "100:610 / 60");
    }
    // The factory refers to the local print record, so it is removed before that record goes out
    // of scope.
    forms::SetLinePrinterFactory({});
}

}  // namespace
}  // namespace twr::testrun
