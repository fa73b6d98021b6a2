/*
 * Writes settings sections of a record to a text file, reads them back and compares both the bytes
 * and the fields, then does the same for files embedded in such a text. One filled record supplies
 * the values to write, and a second, sparser one stands for the state before a read, so a test can
 * tell a value that was read from one that was kept. The fixture's helpers share a single project
 * path: whatever was written last is what the next read sees. The older layouts, which the writer
 * is not used for here, are spelled out by hand as lines.
 */
#include "advgs/records/hea_file_sections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "advgs/records/work_folders.h"
#include "advgs_fixture.h"
#include "app/app_state.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"

namespace twr::test {
namespace {

namespace fs = std::filesystem;
using advgs::HeaData;

// Sets just the four texts that a row has in the file. Other fields, such as Range, keep their
// defaults, which lets a test see that a read filled them from elsewhere.
advgs::HeaParamRow HeaRow(const std::string& group, const std::string& number, const std::string& abbrev,
                          const std::string& value) {
    advgs::HeaParamRow row;
    row.GroupNo = group;
    row.ParamNo = number;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

// A record with something in every field a settings section holds.
HeaData FullRecord() {
    HeaData r;
    r.GainRows = {HeaRow("1", "05", "PG1", "35")};
    r.SystemRows = {HeaRow("0", "08", "ATU", "0002")};
    // The counts are plain fields beside the lists, so they are kept in step by hand: one command
    // here, two positions below.
    r.CommandCount = 1;
    r.Commands = {{"one", "two", "three", "/w/HEAFolder/CommandFile/0/c.gpf"}};
    r.PositionCount = 2;
    r.Positions = {{"near", "/w/m0.hgf"}, {"far", "/w/m1.hgf"}};
    r.Margins.GainMargin.Value = "10";
    r.Margins.PhaseMargin.Value = "45";
    r.Target.InPosition = HeaRow("0", "10", "INP", "100");
    r.Target.Overshoot = "50";
    // Differs from the 7 in InitialRecord, so 0.5 after a read can only have come from the file.
    r.Target.PulseScale = 0.5;
    r.Outcome.InPosition = HeaRow("0", "10", "INP", "-1");
    r.Outcome.Overshoot = "1.5";
    r.Outcome.SettlingTime = "12";
    r.UseFriction = true;
    r.Friction = 1e-05;
    r.InertiaMode = 1;
    r.Notch1Mode = 2;
    r.Notch2Mode = 3;
    r.LowPassMode = 4;
    r.VibSupMode = 5;
    r.SearchOption71 = true;
    // Its line in the file is the four row texts followed by 1,100,2,-.25,0,2, ending in
    // PointCount. Two search order lines and two candidate lines follow, so PointCount has to
    // match the length of both lists.
    advgs::SearchParam p;
    p.Row = HeaRow("1", "05", "PG1", "35");
    p.ClassMode1 = 1;
    p.UpperEnd = 100;
    p.ClassMode2 = 2;
    p.LowerEnd = -0.25;
    p.PointCount = 2;
    p.SearchOrder = {2, 1};
    p.Candidates = {"10", "20"};
    r.SearchParams = {p};
    r.SearchParamCount = 1;
    for (int i = 0; i < 3; ++i) {
        advgs::HeaSignal s;
        s.SignalName = "A" + std::to_string(i + 1);
        // Only the first channel has its flag set, and the codes run 5, 6, 7. The lines therefore
        // differ in each number, as in "A1",1,5 and "A2",0,6, and a swapped column or row would
        // show.
        s.SignalFlag = i == 0 ? 1 : 0;
        s.SignalCode = static_cast<std::int16_t>(5 + i);
        r.OffGsAnalogChannels.push_back(s);
    }
    for (int i = 0; i < 4; ++i) {
        advgs::HeaSignal s;
        s.SignalName = "S" + std::to_string(i + 1);
        s.SignalCode = static_cast<std::int16_t>(1 + i);
        s.SignalText2 = "t";
        r.OnGsSignals.push_back(s);
    }
    r.TorqueVibration = {1.5, 0, 300};
    r.RecommendedResult = 3;
    r.SelectedResult = -1;
    r.PG1Search = false;
    r.SaveGraphs = true;
    r.JudgeRun = false;
    r.BothDirections = true;
    r.AutoRun = true;
    return r;
}

// The record the program starts a read with: the tables it knows, with their initial values.
HeaData InitialRecord() {
    HeaData r;
    // VG2 has no counterpart in FullRecord. It is the row that a read must leave at "2" because
    // the file does not mention it.
    r.GainRows = {HeaRow("1", "05", "PG1", "1"), HeaRow("1", "06", "VG2", "2")};
    r.SystemRows = {HeaRow("0", "08", "ATU", "0")};
    r.Target.PulseScale = 7;
    // A section with margin lines per position does not state how many there are; the reader
    // depends on this count being set beforehand.
    r.PositionCount = 2;
    return r;
}

class HeaFileSectionsTest : public AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        // The ranges given here are what a row read from the file gets back, since its line holds
        // no range: PG1 returns with 1-1000.
        UseDefinitions({DefRecord("PB05", "PG1", "1-1000", "35"), DefRecord("PB06", "VG2", "1-1000", "20"),
                        DefRecord("PA08", "ATU", "0000-0003h", "0001h"), DefRecord("PA10", "INP", "0-50000", "100")});
        // Extraction puts its copies under this global base. Pointing it into the test's temporary
        // folder keeps them there, while the project file stays outside the base and is not
        // counted among the copies.
        advgs::HeaWorkBase = (tempDir / "base").string();
        fs::create_directories(tempDir / "base" / "HEAFolder" / "HgfFile");
        fs::create_directories(tempDir / "base" / "HEAFolder" / "CommandFile");
        path = (tempDir / "project.hea").string();
    }
    void TearDown() override {
        // An ASSERT that fails between an open and its close returns from the test at once and
        // leaves the file number open, so the numbers are closed here before the base class tears
        // down.
        vb::CloseAll();
        AdvgsFixture::TearDown();
    }
    std::string Written(const HeaData& record, std::int32_t kind) {
        const int f = vb::OpenFreeFile(path, vb::OpenMode::Output);
        // EXPECT, because an ASSERT can only be used in a function returning void. The file must
        // be closed before Bytes reads it, or buffered output could be missing.
        EXPECT_TRUE(advgs::WriteHeaTables(record, f, kind));
        vb::Close(f);
        return Bytes(path);
    }
    static std::string Bytes(const std::string& file) {
        // Binary mode keeps each CR LF pair as it is on Windows too; text mode would turn it into
        // a single line feed and spoil the byte comparison.
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteText(const std::string& text) const {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    bool Read(HeaData& record, std::int32_t kind, std::int16_t version) const {
        const int f = vb::OpenFreeFile(path, vb::OpenMode::Input);
        // The result is held until the file is closed, so a read that fails halfway does not leave
        // the path open for the next write.
        const bool ok = advgs::ReadHeaTables(record, f, kind, version);
        vb::Close(f);
        return ok;
    }
    std::string path;
};

std::string CrLf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* l : lines) text += std::string(l) + "\r\n";
    return text;
}

TEST_F(HeaFileSectionsTest, OffLineSectionIsWrittenByteForByte) {
    // Each table starts with its highest row index, not its row count: "0" precedes the single
    // gain row, "-1" stands for an empty table, and another "0" precedes the single system row.
    // True is written as -1, numbers drop a leading zero (.5, -.25), and texts are quoted.
    EXPECT_EQ(Written(FullRecord(), advgs::kHeaOffGsKind), CrLf({"1234123412341234123412341234",
                                                                 "0",
                                                                 "\"1\",\"05\",\"PG1\",\"35\"",
                                                                 "-1",
                                                                 "-1",
                                                                 "0",
                                                                 "\"0\",\"08\",\"ATU\",\"0002\"",
                                                                 "\"0\",\"10\",\"INP\",\"100\",\"50\",.5",
                                                                 "\"0\",\"10\",\"INP\",\"-1\",\"1.5\",\"12\"",
                                                                 "-1,1E-05",
                                                                 "1",
                                                                 "\"1\",\"05\",\"PG1\",\"35\",1,100,2,-.25,0,2",
                                                                 "2",
                                                                 "1",
                                                                 "\"10\"",
                                                                 "\"20\"",
                                                                 "\"A1\",1,5,\"\"",
                                                                 "\"A2\",0,6,\"\"",
                                                                 "\"A3\",0,7,\"\"",
                                                                 "\"S1\",0,1,\"t\"",
                                                                 "\"S2\",0,2,\"t\"",
                                                                 "\"S3\",0,3,\"t\"",
                                                                 "\"S4\",0,4,\"t\"",
                                                                 "1.5,0,300",
                                                                 "3,-1",
                                                                 "0",
                                                                 "\"4321432143214321432143214321\""}));
    // The same under a "," locale: the file keeps ".".
    text::SetLocaleDecimalSymbol(",");
    EXPECT_NE(Written(FullRecord(), advgs::kHeaOffGsKind).find("-1,1E-05\r\n"), std::string::npos);
}

TEST_F(HeaFileSectionsTest, EachKindReadsBackItsOwnFields) {
    const HeaData full = FullRecord();
    for (std::int32_t kind : {0, 3, 4, 5}) {
        // The returned text is not needed; the call is made for the file it leaves at the shared
        // path.
        Written(full, kind);
        // A new record for each kind, so that fields read in one round cannot pass for fields of
        // the next.
        HeaData read = InitialRecord();
        ASSERT_TRUE(Read(read, kind, advgs::kHeaFormatVersion)) << kind;
        EXPECT_EQ(read.GainRows[0].Value, "35") << kind;
        EXPECT_EQ(read.GainRows[1].Value, "2") << kind;  // not in the file: kept
        EXPECT_EQ(read.SystemRows[0].Value, "0002") << kind;
        // Kind 0 holds all groups but the outcome. Kind 3 holds only margins and friction, kind 4
        // lacks conditions, margins and flags, and kind 5 lacks conditions, margins, friction and
        // signals. A group missing from the file must keep its initial value, so both sides of
        // each choice are checked below.
        const bool conditions = kind == 0, margins = kind == 0 || kind == 3, target = kind != 3, outcome = kind >= 4,
                   friction = kind != 5, searched = kind != 3, signals = kind == 0 || kind == 4,
                   flags = kind == 0 || kind == 5;
        EXPECT_EQ(read.Commands.size(), conditions ? 1u : 0u) << kind;
        if (conditions) {
            EXPECT_EQ(read.Commands[0].EntryText2, "two");
            EXPECT_EQ(read.Commands[0].FilePath, "/w/HEAFolder/CommandFile/0/c.gpf");
            EXPECT_EQ(read.Positions[1].EntryText, "far");
        }
        EXPECT_EQ(read.Margins.PhaseMargin.Value, margins ? "45" : "") << kind;
        EXPECT_EQ(read.Target.PulseScale, target ? 0.5 : 7) << kind;
        EXPECT_EQ(read.Outcome.SettlingTime, outcome ? "12" : "") << kind;
        EXPECT_EQ(read.Friction, friction ? 1e-05 : 0) << kind;
        EXPECT_EQ(read.VibSupMode, margins ? 5 : 0) << kind;
        EXPECT_EQ(read.SearchOption71, margins) << kind;
        // ASSERT, since the checks below index the first element.
        ASSERT_EQ(read.SearchParams.size(), searched ? 1u : 0u) << kind;
        if (searched) {
            EXPECT_EQ(read.SearchParams[0].SearchOrder, (std::vector<std::int16_t>{2, 1}));
            EXPECT_EQ(read.SearchParams[0].Candidates, (std::vector<std::string>{"10", "20"}));
            EXPECT_EQ(read.SearchParams[0].LowerEnd, -0.25);
            EXPECT_EQ(read.SearchParams[0].Row.Range, "1-1000");  // from the model's template
        }
        EXPECT_EQ(read.OnGsSignals.size(), signals ? 4u : 0u) << kind;
        EXPECT_EQ(read.TorqueVibration[2], signals ? 300 : 0) << kind;
        EXPECT_EQ(read.RecommendedResult, outcome ? 3 : 0) << kind;
        EXPECT_EQ(read.AutoRun, flags) << kind;
        EXPECT_EQ(read.BothDirections, flags) << kind;
    }
}

TEST_F(HeaFileSectionsTest, OlderVersionsHoldMarginLinesAndAShortTargetLine) {
    // The index "1" announces two gain rows, the second with a group and number that no known
    // table has. The three "-1" lines are empty tables.
    const std::string tables = CrLf({"1234123412341234123412341234", "1", "\"1\",\"05\",\"PG1\",\"35\"",
                                     "\"9\",\"99\",\"XX9\",\"1\"", "-1", "-1", "-1"});
    // Kind 3 of version 2: a margin line per position follows the targets.
    const std::string fb = CrLf({"\"10\",\"45\"", "\"11\",\"200\",\"41\",\"300\"", "\"12\",\"210\",\"42\",\"310\"",
                                 "-1,.5", "0,0,0,0,0", "0", "\"4321432143214321432143214321\""});
    WriteText(tables + fb);
    HeaData read = InitialRecord();
    ASSERT_TRUE(Read(read, advgs::kHeaFbTuneKind, 2));
    ASSERT_EQ(read.MarginResults.size(), 2u);
    EXPECT_EQ(read.MarginResults[1].PhaseMargin.Frequency, "310");
    EXPECT_TRUE(read.UseFriction);
    EXPECT_EQ(read.GainRows.size(), 2u);  // the unknown row is dropped
    // A section cut short fails and leaves the record as it was, its tables included.
    WriteText(tables + CrLf({"\"10\",\"45\"", "-1,.5", "0,0"}));
    const HeaData before = InitialRecord();
    HeaData again = before;
    // Read as version 3, the friction line may follow the margin targets directly. The read then
    // fails at "0,0", which has too few items, after the gain value 35 was already passed; the
    // record must still show 1.
    EXPECT_FALSE(Read(again, advgs::kHeaFbTuneKind, 3));
    EXPECT_EQ(again.GainRows[0].Value, before.GainRows[0].Value);
    EXPECT_TRUE(again.MarginResults.empty());
    EXPECT_FALSE(again.UseFriction);
    // Counts over the whole test so far: the successful read above adds nothing and the failed one
    // adds exactly one.
    EXPECT_EQ(Shown().size(), 1u);
    // Version 0: five target items; PulseScale keeps its value.
    const std::string on = CrLf({"\"0\",\"10\",\"INP\",\"100\",\"50\"", "\"0\",\"10\",\"INP\",\"-1\",\"1\",\"2\"", "0",
                                 "-1,5", "-1", "0", "-1", "0", "\"4321432143214321432143214321\""});
    WriteText(tables + on);
    HeaData onRead = InitialRecord();
    ASSERT_TRUE(Read(onRead, advgs::kHeaOnGsKind, 0));
    EXPECT_EQ(onRead.Target.PulseScale, 7);
    EXPECT_EQ(onRead.Target.Overshoot, "50");
    EXPECT_EQ(onRead.SelectedResult, 5);
    EXPECT_TRUE(onRead.SaveGraphs);  // -1
    EXPECT_TRUE(onRead.BothDirections);
}

TEST_F(HeaFileSectionsTest, NumbersInEveryFormReadAndWriteBackAlike) {
    text::SetLocaleDecimalSymbol(",");
    HeaData r = FullRecord();
    r.Friction = 1e-05;
    r.SearchParams[0].UpperEnd = 0.5;
    r.SearchParams[0].LowerEnd = -0.25;
    const std::string first = Written(r, advgs::kHeaOffGsKind);
    HeaData read = InitialRecord();
    ASSERT_TRUE(Read(read, advgs::kHeaOffGsKind, 3));
    EXPECT_EQ(read.Friction, 1e-05);
    EXPECT_EQ(read.SearchParams[0].UpperEnd, 0.5);
    // The read record also has the VG2 row, which would be written as an additional line, so the
    // tables and the parameter's row are replaced. The comparison then rests on the other values
    // that went through the file.
    read.GainRows = r.GainRows;
    read.SystemRows = r.SystemRows;
    read.SearchParams[0].Row = r.SearchParams[0].Row;
    EXPECT_EQ(Written(read, advgs::kHeaOffGsKind), first);
    EXPECT_NE(first.find(",.5,2,-.25,"), std::string::npos);
}

TEST_F(HeaFileSectionsTest, EmbeddedFilesCopyTheirLinesIntoTheWorkSet) {
    const fs::path source = tempDir / "data,1.gpf";
    {
        std::ofstream out(source, std::ios::binary);
        // Commas, quotes and a last line without a line end: the copy must take whole lines rather
        // than split them into items, and it ends its last line with CR LF.
        out << "a,\"b\",c\r\n\"quoted, with comma\"\r\nlast line";
    }
    HeaData record;
    // The folder number in a stored path must lie below the matching count. CommandFile 2 is
    // accepted with three commands, while HgfFile 9 is refused with nine positions, whose numbers
    // run from 0 to 8.
    record.PositionCount = 9;
    record.CommandCount = 3;
    struct Case {
        std::string stored;
        std::string target;  // under the work base; empty: refused
    };
    // Only the part from HEAFolder on decides the target, with either kind of slash. Refused are a
    // deeper folder, "..", an empty name, a folder number that is not numeric or is too high, and
    // any folder other than the two copy folders.
    const std::vector<Case> cases = {
        {"C:\\W\\X\\HEAFolder\\CommandFile\\2\\a.gpf", "HEAFolder/CommandFile/2/a.gpf"},
        {"/w/x/HEAFolder/HgfFile/0/m.hgf", "HEAFolder/HgfFile/0/m.hgf"},
        {"C:\\W\\HEAFolder\\HgfFile\\0\\deeper\\m.hgf", ""},
        {"C:\\W\\HEAFolder\\HgfFile\\0\\..", ""},
        {"C:\\W\\HEAFolder\\HgfFile\\0\\", ""},
        {"C:\\W\\HEAFolder\\HgfFile\\x\\m.hgf", ""},
        {"C:\\W\\HEAFolder\\HgfFile\\9\\m.hgf", ""},
        {"C:\\W\\HEAFolder\\MainData\\0\\m.hgf", ""},
        {"C:\\W\\elsewhere\\0\\m.hgf", ""},
    };
    for (const Case& c : cases) {
        // Embedded as the save writes it, then its stored path line replaced.
        int f = vb::OpenFreeFile(path, vb::OpenMode::Output);
        ASSERT_TRUE(advgs::EmbedFileInHea(f, source.string()));
        vb::Close(f);
        std::string text = Bytes(path);
        // The stored path is the second line, so its start lies just past the first CR LF. The
        // replaced length stops before the next CR LF and leaves that line end in place.
        const auto lineStart = text.find("\r\n") + 2;
        text.replace(lineStart, text.find("\r\n", lineStart) - lineStart, c.stored);
        WriteText(text);
        f = vb::OpenFreeFile(path, vb::OpenMode::Input);
        // Starts as true so that a false afterwards must have been set by the call.
        bool extracted = true;
        const bool ok = advgs::ExtractFileFromHea(f, record, extracted);
        vb::Close(f);
        if (c.target.empty()) {
            EXPECT_FALSE(ok) << c.stored;
            EXPECT_FALSE(extracted);
            continue;
        }
        ASSERT_TRUE(ok) << c.stored;
        EXPECT_TRUE(extracted);
        EXPECT_EQ(Bytes((tempDir / "base" / c.target).string()),
                  "a,\"b\",c\r\n\"quoted, with comma\"\r\nlast line\r\n");
    }
    // Nothing was written outside the two copy folders.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(tempDir / "base"))
        if (e.is_regular_file()) ++files;
    // One file for each of the two accepted cases, which have different targets. The refused ones
    // must not leave even a partial copy.
    EXPECT_EQ(files, 2);
    // An item that starts no embedded file is passed over.
    WriteText("\"something\",1\r\n");
    const int f = vb::OpenFreeFile(path, vb::OpenMode::Input);
    bool extracted = true;
    // Success with nothing extracted is a separate outcome from a refused path, where the call
    // itself returns false.
    EXPECT_TRUE(advgs::ExtractFileFromHea(f, record, extracted));
    EXPECT_FALSE(extracted);
    vb::Close(f);
}

}  // namespace
}  // namespace twr::test
