// The operation pattern file in a temporary folder: its bytes under either decimal symbol, the
// values read back, the fields counted rather than lines, and damaged files and failed writes
// that leave the pattern, its flag and the previous file as they were.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "project/pattern_file.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

class PatternFileTest : public test::TwrFixture {
protected:
    // Every test starts with "." as the decimal symbol and with SelectedFilePath naming a file in
    // tempDir. PtnFileSave and PtnFileLoad take no path, so this global is what points them at the
    // file.
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        path = tempDir / "move.ptn";
        app::SelectedFilePath = path.string();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // Two moves with decimals, a negative speed and a carried value.
    static PatternTable TwoMoves() {
        // The braces zero the whole table first, so the eight rows not set here are written as
        // zeros and take part in the comparison after a load.
        PatternTable t{};
        t[0] = {0.5, 2000, 0.06, 0.08, 0.06, 0.3};
        t[1] = {0, -1500.5, 0.125, 0, 1.25, 0};
        return t;
    }
    // The argument stands for row 0 and brings its own line break; nine rows of six zeros follow,
    // so six fields in front make 60. The flag is left out, which lets a caller add, damage or
    // omit it. Rows of zeros are expected to load, although 0.0005 in the third column is refused.
    static std::string TenRows(const std::string& first) {
        std::string bytes = first;
        for (int r = 1; r < 10; ++r) bytes += "\"0\",\"0\",\"0\",\"0\",\"0\",\"0\"\r\n";
        return bytes;
    }
    forms::ScriptedUi ui;
    // Built from ui and declared after it, so it is destroyed first, while ui still exists. Keep
    // the two in this order.
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path path;
};

TEST_F(PatternFileTest, WritesPointsOnlyAndReadsBackTheSameValuesInEitherLocale) {
    // Each pair is the symbol in force at the save, then the one at the load. A file saved under
    // "," must therefore load under ".", and the other way round.
    const char* symbols[][2] = {{",", "."}, {",", ","}, {".", ","}};
    for (const auto& s : symbols) {
        SCOPED_TRACE(std::string(s[0]) + " then " + s[1]);
        text::SetLocaleDecimalSymbol(s[0]);
        SimPattern = TwoMoves();
        SimPatternChecked = true;
        ASSERT_TRUE(PtnFileSave());
        const std::string bytes = ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, bytes.find("\r\n")), R"("0.5","2000","0.06","0.08","0.06","0.3")");
        EXPECT_NE(bytes.find("\"0\",\"-1500.5\",\"0.125\",\"0\",\"1.25\",\"0\"\r\n"), std::string::npos);
        // The flag is the last line, and its quotes, digit and line break are exactly five bytes.
        // The count below adds it to the ten rows: 11 line ends.
        EXPECT_EQ(bytes.substr(bytes.size() - 5), "\"1\"\r\n");
        EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 11);
        text::SetLocaleDecimalSymbol(s[1]);
        // Both globals are wiped before the load; otherwise the values left from the save would
        // satisfy the checks even if nothing was read.
        SimPattern = {};
        SimPatternChecked = false;
        ASSERT_TRUE(PtnFileLoad());
        EXPECT_EQ(SimPattern, TwoMoves());
        EXPECT_TRUE(SimPatternChecked);
        EXPECT_TRUE(ui.Requests().empty());
    }
}

TEST_F(PatternFileTest, CarriedValuesGoBackAsReadAndFieldsAreCountedNotLines) {
    SimPatternChecked = false;
    ASSERT_TRUE(PtnFileSave());
    EXPECT_EQ(ReadBytes(path).substr(0, 4), "\"0\",");
    // Six fields spread over two lines, a flag of 1.4 rounded to 1 (set).
    std::string bytes = "\"7.5\",\"100\",\"1\"\r\n\"0\",\"2\",\"0.5\"\r\n";
    // Row 0 takes two lines here, so the flag stands on the twelfth line. A reader that took one
    // row per line would find three fields in the first row and look for the flag one line early.
    bytes = TenRows(bytes) + "\"1.4\"\r\n";
    WriteBytes(path, bytes);
    ASSERT_TRUE(PtnFileLoad());
    EXPECT_EQ(SimPattern[0], (std::array<double, 6>{7.5, 100, 1, 0, 2, 0.5}));
    EXPECT_TRUE(SimPatternChecked);
    ASSERT_TRUE(PtnFileSave());
    // The 31 bytes are row 0 with its line break: the save joins the six fields on one line again,
    // however they were split when read.
    EXPECT_EQ(ReadBytes(path).substr(0, 31), "\"7.5\",\"100\",\"1\",\"0\",\"2\",\"0.5\"\r\n");
}

// A damaged file changes nothing: not the pattern, not its flag.
TEST_F(PatternFileTest, ADamagedFileIsRefusedWithThePatternAsItWas) {
    // A valid row, so the damage named in each case is the only reason for a refusal. Its first
    // value, 0, differs from the 0.5 of TwoMoves, which makes a partly stored load visible.
    const std::string move = "\"0\",\"2000\",\"0.06\",\"0.08\",\"0.06\",\"0.3\"\r\n";
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"no eleventh line", TenRows(move), "0012"},
        {"an empty field", TenRows("\"0\",,\"0.06\",\"0.08\",\"0.06\",\"0.3\"\r\n") + "\"0\"\r\n", "0039"},
        {"a field that is not a number", TenRows("\"0\",\"abc\",\"0.06\",\"0.08\",\"0.06\",\"0.3\"\r\n") + "\"0\"\r\n",
         "0039"},
        {"a flag that is not a number", TenRows(move) + "\"x\"\r\n", "0039"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing drops the requests of the case before, so Shown lists this case alone; the
        // queued button then answers its one message.
        ui.Clear();
        ui.PushButton(1);
        SimPattern = TwoMoves();
        SimPatternChecked = true;
        WriteBytes(path, c.bytes);
        EXPECT_FALSE(PtnFileLoad());
        EXPECT_EQ(Shown(), std::vector<std::string>{c.message});
        // In the last case all ten rows are good and only the flag is bad, so this holds only if
        // nothing is stored before the whole file has been checked.
        EXPECT_EQ(SimPattern, TwoMoves());
        EXPECT_TRUE(SimPatternChecked);
    }
}

// The extremes each column takes, and values 15 digits do not hold, read back to themselves.
TEST_F(PatternFileTest, TheExtremeValuesOfEachColumnReadBackExactly) {
    const double largest = std::numeric_limits<double>::max();
    PatternTable t{};
    t[0] = {largest, 9999.999, 0.001, 999.999, 0.001, 999.999};
    t[1] = {-largest, -9999.999, 999.999, 0, 999.999, 0};
    // The smallest positive double, far below the normal range: a reader that treats underflow as
    // an error or as zero fails here.
    t[2] = {std::numeric_limits<double>::denorm_min(), 0.0004, 0.001, 0.0005, 0.002, 0.001};
    t[3] = {1.0 / 3, -0.0004, 123.456, 1e-3, 7.125, 998.5};
    t[4] = {-std::numeric_limits<double>::min(), 1, 2, 3, 4, 5};
    for (const std::string symbol : {".", ","}) {
        SCOPED_TRACE(symbol);
        text::SetLocaleDecimalSymbol(symbol);
        SimPattern = t;
        ASSERT_TRUE(PtnFileSave());
        const std::string bytes = ReadBytes(path);
        EXPECT_NE(bytes.find(R"("1.7976931348623157E+308","9999.999","0.001","999.999","0.001","999.999")"),
                  std::string::npos);
        // Removing every "," between quotes leaves only commas that belong to numbers. For
        // example, "0.5","2000" becomes "0.52000", while a decimal comma in "0,5" would survive
        // and be found below. The search resumes at the erased position, since the next separator
        // has moved down.
        std::string numbers = bytes;
        for (std::size_t at = numbers.find("\",\""); at != std::string::npos; at = numbers.find("\",\"", at))
            numbers.erase(at, 3);
        EXPECT_EQ(numbers.find(','), std::string::npos);  // "." in every number
        SimPattern = {};
        ASSERT_TRUE(PtnFileLoad());
        EXPECT_TRUE(ui.Requests().empty());
        EXPECT_EQ(SimPattern, t);
    }
}

// Values the pattern window would not have taken: each refuses the file, which changes nothing.
TEST_F(PatternFileTest, AValueOutsideItsColumnsRangeIsRefused) {
    // Each row breaks one limit and is otherwise valid. The first goes just past the 9999.999 that
    // the test above accepts, and the last two are numbers too large for a double.
    const char* const fields[] = {
        R"("0","10000","0.06","0.08","0.06","0.3")",
        R"("0","-10000","0.06","0.08","0.06","0.3")",
        R"("0","2000","0.0005","0.08","0.06","0.3")",
        R"("0","2000","1000","0.08","0.06","0.3")",
        R"("0","2000","0.06","-0.001","0.06","0.3")",
        R"("0","2000","0.06","1000","0.06","0.3")",
        R"("0","2000","0.06","0.08","-1","0.3")",
        R"("0","2000","0.06","0.08","0.06","1000")",
        R"("1.79769313486232E+308","2000","0.06","0.08","0.06","0.3")",  // 15 digits past the largest
        R"("1E+309","2000","0.06","0.08","0.06","0.3")",
    };
    for (const char* row : fields) {
        SCOPED_TRACE(row);
        ui.Clear();
        ui.PushButton(1);
        SimPattern = TwoMoves();
        SimPatternChecked = true;
        // The flag in the file is "0" while the program's is set, so a refused load that still
        // took the flag would show.
        WriteBytes(path, TenRows(std::string(row) + "\r\n") + "\"0\"\r\n");
        EXPECT_FALSE(PtnFileLoad());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_EQ(SimPattern, TwoMoves());
        EXPECT_TRUE(SimPatternChecked);
    }
}

TEST_F(PatternFileTest, AFailedWriteLeavesThePreviousFile) {
    WriteBytes(path, "previous pattern");
    // The path runs through a regular file as if it were a folder, so nothing can be created
    // there, whatever rights the user running the test has.
    app::SelectedFilePath = (path / "under a file.ptn").string();
    SimPattern = TwoMoves();
    ui.PushButton(1);
    EXPECT_FALSE(PtnFileSave());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_EQ(ReadBytes(path), "previous pattern");
    // Here the parent folder is writable but the target name belongs to a folder, so the failure
    // comes from the target itself. The folder must still be there afterwards.
    fs::create_directory(tempDir / "folder.ptn");
    app::SelectedFilePath = (tempDir / "folder.ptn").string();
    ui.Clear();
    ui.PushButton(1);
    EXPECT_FALSE(PtnFileSave());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
    EXPECT_TRUE(fs::is_directory(tempDir / "folder.ptn"));
}

}  // namespace
}  // namespace twr::project
