// Alarm-display files in a temporary folder, through a recording view of the alarm-time monitor's
// rows: the bytes written under either decimal symbol, what reads back, the cuts at the field
// widths, a file of more records than rows, a save that fails or writes over a longer file, and
// the printout through a recording printer.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/code_page.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "project/alarm_display_file.h"
#include "support/file_bytes.h"
#include "support/recording_printer.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

// The window's twenty rows and its file labels; a row read can be made to fail as a disk does.
class RecordingView final : public AlarmDisplayView {
public:
    // Each row holds name, value and unit. The record number is no column here: the save and the
    // printout number the rows themselves.
    std::array<std::array<std::string, 3>, kAlarmDisplayRows> rows{};
    std::array<std::string, 2> labels{"Stored at the alarm", ""};
    // Rows count from 0, so -1 matches none and reads succeed until a test sets a row.
    int failAtRow = -1;
    std::string RowText(int row, int column) const override {
        if (row == failAtRow) throw vb::VbError(61, "Disk full");
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    void SetRowText(int row, int column, const std::string& text) override {
        // at() throws for a row or column out of range, where [] would write past the array
        // unnoticed. The test with 21 records relies on this.
        rows.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(column)) = text;
    }
    std::string FileLabel(int index) const override { return labels[static_cast<std::size_t>(index)]; }
    void SetFileLabel(int index, const std::string& text) override { labels[static_cast<std::size_t>(index)] = text; }
    void Fill(int count) {
        // Row 0 becomes "Item 1", "0.5", "r/min". The name counts from 1 and the value from 0, so
        // a shift by one row shows in either.
        for (int r = 0; r < count; ++r)
            rows[static_cast<std::size_t>(r)] = {"Item " + std::to_string(r + 1), std::to_string(r) + ".5", "r/min"};
    }
};

// One 55-byte record as the file holds it.
std::string Record(int number, const std::string& name, const std::string& value, const std::string& unit) {
    // Adding w spaces before the cut serves short and long text alike: "1" at width 3 gives "1"
    // and two spaces. Widths count bytes, so the helper suits single-byte text only.
    auto pad = [](std::string t, std::size_t w) { return (t + std::string(w, ' ')).substr(0, w); };
    return pad(std::to_string(number), 3) + pad(name, 35) + pad(value, 9) + pad(unit, 6) + "\r\n";
}

class AlarmDisplayFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        // Every test starts with the point as decimal symbol; the comma test sets its own
        // afterwards.
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        path = tempDir / "alarm.amo";
        // AmoFileSave and AmoFileLoad take only the view, so this global path decides which file
        // they work on.
        app::SelectedFilePath = path.string();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    forms::ScriptedUi ui;
    // Declared after ui, so it is destroyed first and never outlives the object it was built on.
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path path;
};

TEST_F(AlarmDisplayFileTest, SavedRowsReadBackUnderACommaLocaleWithPointsInTheFile) {
    text::SetLocaleDecimalSymbol(",");
    RecordingView saved;
    saved.rows[0] = {"Servo motor speed", "1234,5", "r/min"};
    saved.rows[1] = {"Droop pulses", "-12", "pulse"};
    saved.rows[3] = {"Torque", "0,25", "%"};  // row 2 stays empty in between
    ASSERT_TRUE(AmoFileSave(saved));
    // Values lose their comma for a point on the way to disk. The empty third row still gets a
    // numbered blank record, which keeps Torque in fourth place, and nothing is written after the
    // last filled row.
    EXPECT_EQ(ReadBytes(path), Record(1, "Servo motor speed", "1234.5", "r/min") +
                                   Record(2, "Droop pulses", "-12", "pulse") + Record(3, "", "", "") +
                                   Record(4, "Torque", "0.25", "%"));

    RecordingView read;
    read.Fill(kAlarmDisplayRows);  // everything there is cleared first
    AmoFileLoad(read);
    EXPECT_TRUE(AlarmDisplayLoaded);
    EXPECT_EQ(read.rows[0], (std::array<std::string, 3>{"Servo motor speed", "1234,5", "r/min"}));
    EXPECT_EQ(read.rows[2], (std::array<std::string, 3>{"", "", ""}));
    EXPECT_EQ(read.rows[3], (std::array<std::string, 3>{"Torque", "0,25", "%"}));
    // The file ends after four records, so this row shows that the load blanks what the file does
    // not reach.
    EXPECT_EQ(read.rows[4], (std::array<std::string, 3>{"", "", ""}));
    EXPECT_TRUE(Shown().empty());
}

TEST_F(AlarmDisplayFileTest, FilesOfTwentyThreeAndNoRecords) {
    const int counts[] = {20, 3, 0};
    for (int count : counts) {
        SCOPED_TRACE(count);
        std::string bytes;
        for (int k = 1; k <= count; ++k) bytes += Record(k, "Item " + std::to_string(k), std::to_string(k), "V");
        WriteBytes(path, bytes);
        // The flag is a global left true by the pass before, so it is lowered here to make the
        // check below prove this load. An empty file counts as loaded too, and blanks all the
        // rows.
        AlarmDisplayLoaded = false;
        RecordingView view;
        view.Fill(kAlarmDisplayRows);
        AmoFileLoad(view);
        EXPECT_TRUE(AlarmDisplayLoaded);
        for (int r = 0; r < kAlarmDisplayRows; ++r) {
            const auto& row = view.rows[static_cast<std::size_t>(r)];
            if (r < count)
                EXPECT_EQ(row,
                          (std::array<std::string, 3>{"Item " + std::to_string(r + 1), std::to_string(r + 1), "V"}));
            else
                EXPECT_EQ(row, (std::array<std::string, 3>{"", "", ""})) << r;
        }
    }
}

TEST_F(AlarmDisplayFileTest, ATwentyFirstRecordEndsTheReadWithoutARowBeyondTheLast) {
    std::string bytes;
    for (int k = 1; k <= 21; ++k) bytes += Record(k, "Item " + std::to_string(k), "1", "V");
    WriteBytes(path, bytes);
    // The answer to the message box has to be queued before the load, which shows the message
    // while it runs.
    ui.PushButton(1);
    RecordingView view;  // its rows are 20: a write beyond them would throw
    AmoFileLoad(view);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(AlarmDisplayLoaded);
    // The refused load does not undo its work: the twenty rows read before the surplus record stay
    // in the view.
    EXPECT_EQ(view.rows[19][0], "Item 20");
}

TEST_F(AlarmDisplayFileTest, LongFieldsAreCutAndADoubleByteUnitComesBackWhole) {
    // Field widths count bytes of this code page, not of the UTF-8 strings held in memory: the
    // unit below takes 9 bytes in UTF-8 but 6 in cp932, which just fills its field.
    text::SetCurrentCodePage(text::CodePage::Cp932);
    RecordingView saved;
    const std::string name40 = "Cumulative feedback pulses of motor A1";                    // 38 characters
    saved.rows[0] = {name40 + "xx", "123456.789", "\xE5\x9B\x9E\xE8\xBB\xA2\xE6\x95\xB0"};  // 回転数: 6 bytes in cp932
    // A value of double-byte characters is never split: 9 bytes hold four of them.
    saved.rows[1] = {"Name", "\xE5\x80\xA4\xE5\x80\xA4\xE5\x80\xA4\xE5\x80\xA4\xE5\x80\xA4", ""};
    ASSERT_TRUE(AmoFileSave(saved));
    EXPECT_EQ(fs::file_size(path), 2u * kAmoRecordLength);
    RecordingView read;
    AmoFileLoad(read);
    EXPECT_EQ(read.rows[0][0], name40.substr(0, 35));
    // The ten characters are cut to nine, not rounded, which would have given 123456.79.
    EXPECT_EQ(read.rows[0][1], "123456.78");
    EXPECT_EQ(read.rows[0][2], "\xE5\x9B\x9E\xE8\xBB\xA2\xE6\x95\xB0");
    // Four characters take 8 of the 9 bytes, and the odd byte left over must not come back as part
    // of the value.
    EXPECT_EQ(read.rows[1][1], "\xE5\x80\xA4\xE5\x80\xA4\xE5\x80\xA4\xE5\x80\xA4");
}

TEST_F(AlarmDisplayFileTest, AnEmptyFirstRowWritesNothing) {
    WriteBytes(path, "kept");
    RecordingView view;
    view.rows[1] = {"Item 2", "1", "V"};
    // A path is put in the label first, so that the check for an empty one shows the refused save
    // cleared it.
    view.labels[1] = path.string();
    ui.PushButton(1);
    EXPECT_FALSE(AmoFileSave(view));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0009"});
    EXPECT_EQ(view.labels[1], "");
    EXPECT_EQ(ReadBytes(path), "kept");
}

// The file holds exactly the rows saved, and a failed save keeps the file that was there.
TEST_F(AlarmDisplayFileTest, SavingReplacesTheWholeFileOrNothing) {
    RecordingView twenty;
    twenty.Fill(kAlarmDisplayRows);
    ASSERT_TRUE(AmoFileSave(twenty));
    RecordingView three;
    three.Fill(3);
    ASSERT_TRUE(AmoFileSave(three));
    // Three records make 165 bytes, where the twenty before them made 1100; a write into the old
    // file without shortening it would keep that length.
    EXPECT_EQ(fs::file_size(path), 3u * kAmoRecordLength);
    RecordingView read;
    AmoFileLoad(read);
    EXPECT_EQ(read.rows[3][0], "");

    const std::string before = ReadBytes(path);
    RecordingView failing;
    failing.Fill(10);
    // Rows 0 to 4 are read before the sixth throws, so the save is already under way when it
    // fails.
    failing.failAtRow = 5;  // the disk fills up part-way
    ui.PushButton(1);
    EXPECT_FALSE(AmoFileSave(failing));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(ReadBytes(path), before);

    ui.Clear();
    // The parent of this path is the regular file saved above, so no file can be created there.
    // This failure comes from the file system and not from the view.
    app::SelectedFilePath = (path / "under a file.amo").string();
    ui.PushButton(1);
    EXPECT_FALSE(AmoFileSave(three));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(AlarmDisplayFileTest, ThePrintoutHasItsHeadColumnsRuleAndOneLinePerRow) {
    ASSERT_EQ(app::LoadTextFileIndex(), -1);
    // The column heads are expected as the data folder words them, so the test does not depend on
    // their wording. Entries 1 to 4 are the ones printed.
    std::vector<std::string> texts(13);
    ASSERT_EQ(app::LoadFormTexts(texts, "1107"), -1);
    app::UiFontName = "Sans";
    test::PrintRecord printed;
    // The lambda refers to the local record, so whatever printer AmoPrint asks for writes into it,
    // and each case can empty it before printing.
    const auto previous =
        forms::SetLinePrinterFactory([&] { return std::make_unique<test::RecordingPrinter>(printed); });
    const struct {
        const char* language;
        // The rule's length follows the language code: 96 dashes for JP, 145 for US.
        std::size_t rule;
    } cases[] = {{"JP", 96}, {"US", 145}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        printed = {};
        app::LanguageCode = c.language;
        RecordingView view;
        view.labels[1] = "/work/alarm.amo";
        view.rows[0] = {"Speed", "12.5", "r/min"};
        view.rows[2] = {"Torque", "3", "%"};
        AmoPrint(view);
        EXPECT_EQ(printed.documents, 1);
        EXPECT_EQ(printed.fontName, "Sans");
        EXPECT_EQ(printed.fontSize, 12);
        const auto rows = printed.Rows(0);
        // Head, column titles and rule, then rows 1 to 3: like the save, the printout ends at the
        // last filled row and keeps the empty one in between.
        ASSERT_EQ(rows.size(), 6u);
        EXPECT_EQ(rows[0], "0:Stored at the alarm /work/alarm.amo");
        EXPECT_EQ(rows[1],
                  "0:" + texts[1] + texts[2] + std::string(27, ' ') + texts[3] + std::string(5, ' ') + texts[4]);
        EXPECT_EQ(rows[2], "0:" + std::string(c.rule, '-'));
        // The columns are padded to the file's widths of 3, 35, 9 and 6, so "12.5" is followed by
        // five spaces of its own before the separator.
        EXPECT_EQ(rows[3], "250:1   / 700:" + ("Speed" + std::string(30, ' ')) + " / 5250:12.5      / 6750:r/min ");
        EXPECT_EQ(rows[4],
                  "250:2   / 700:" + std::string(35, ' ') + " / 5250:" + std::string(9, ' ') + " / 6750:      ");
        // Twenty characters reach just to the end of "Torque"; the padding after it is checked on
        // the lines above.
        EXPECT_EQ(rows[5].substr(0, 20), "250:3   / 700:Torque");
    }
    forms::SetLinePrinterFactory(previous);
}

}  // namespace
}  // namespace twr::project
