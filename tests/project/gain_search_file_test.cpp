// The gain search file in a temporary folder: its bytes under either decimal symbol, a 20 x 20
// result read back whole in either locale, the gain records, files that do not fit refused with
// the data unchanged, failed writes that keep the old file and the held texts, Main's run reset,
// and seeded mutants of a good file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/hooks.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "project/gain_search_file.h"
#include "support/file_bytes.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

namespace fs = std::filesystem;

using test::ReadBytes;
using test::WriteBytes;

std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) break;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A finished 20 x 20 search with its texts in the form of the decimal symbol `sym`: whole
// numbers, decimals, exponents and negative values in the maps, the run's gain values at
// elements 2 + k of the records (count 0, as a run leaves them).
GainSearchRecord Finished(const std::string& sym) {
    GainSearchRecord d;
    d.SettleMax = "12" + sym + "5";
    d.OvershootThreshold = "0" + sym + "75";
    d.EvalMax = "1500";
    d.ExtThreshold = "1" + sym + "5";
    d.BaseKind = 1;
    d.LevelLow = "10";
    d.LevelHigh = "20";
    d.PercentLow = "70";
    d.PercentHigh = "100";
    d.GridChoice = 2;
    d.GridPoints = 20;
    d.AverageCount = 3;
    d.PG1Low = "20";
    d.PG1High = "160";
    d.PG2Low = "30";
    d.PG2High = "240";
    d.VG2Low = "120";
    d.VG2High = "960";
    d.VICLow = "40" + sym + "5";
    d.VICHigh = "6" + sym + "2";
    d.TwoLevelDisplay = true;
    d.InpBreakOnText = "ON";
    d.InpBreakOffText = "OFF";
    for (GainArray* m :
         {&d.SettleMap, &d.PassValue10, &d.PassValue14, &d.OvershootMap, &d.InpBreakMap, &d.EvalMap, &d.PassSettle}) {
        (*m)[0] = 20;
        (*m)[1] = 20;
    }
    for (int k = 0; k < 400; ++k) {
        const auto e = static_cast<std::size_t>(2 + k);
        d.SettleMap[e] = 40 + k * 0.25;
        d.PassValue10[e] = -1000 * k;
        d.PassValue14[e] = std::strtod(("1.2345678901234" + std::to_string(k % 10) + "E-05").c_str(), nullptr);
        d.OvershootMap[e] = k - 200.5;
        d.InpBreakMap[e] = k % 7 == 0 ? 1.0 : 0.0;
        d.EvalMap[e] = 100 + k / 8.0;
        d.PassSettle[e] = 0.04;
        d.PG1Points[e] = 20 + k;
        d.VICPoints[e] = 40.5 - k * 0.05;
    }
    d.MarkRow = 3;
    d.MarkCol = 17;
    d.BestEval = 100.5;
    return d;
}

class GainSearchFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        text::SetLocaleDecimalSymbol(".");
        app::DataFolder = dataDir.string() + "/";
        app::LanguageCode = "US";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        folder = tempDir / "results";
        fs::create_directory(folder);
        path = folder / "search.gan";
        app::SelectedFilePath = path.string();
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }
    // The text of the first box shown (a message's text and its detail).
    std::string FirstBox() const { return ui.Requests().empty() ? std::string() : ui.Requests().front().text; }
    // Saves `d` under the decimal symbol `sym` and gives the bytes written.
    std::string Saved(const GainSearchRecord& d, const std::string& sym) {
        text::SetLocaleDecimalSymbol(sym);
        GainSearchData = d;
        EXPECT_TRUE(GanFileSave());
        EXPECT_EQ(GainSearchData, d);
        return ReadBytes(path);
    }
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
    fs::path folder, path;
};

TEST_F(GainSearchFileTest, AResultSavedUnderACommaReadsBackWholeUnderEitherSymbol) {
    const std::string bytes = Saved(Finished(","), ",");
    const std::vector<std::string> lines = Lines(bytes);
    // 14 lines, six matrices of 2 + 400 lines, four empty records, the marked cell.
    ASSERT_EQ(lines.size(), 14u + 6 * 402 + 4 + 1);
    EXPECT_EQ(lines[0], R"("0","12.5","100")");
    EXPECT_EQ(lines[1], R"("0","100","0.75")");
    EXPECT_EQ(lines[3], R"("0","10","1.5")");
    EXPECT_EQ(lines[4], "0");
    EXPECT_EQ(lines[5], "1");
    EXPECT_EQ(lines[6], R"("10","20")");
    EXPECT_EQ(lines[8], "2");
    EXPECT_EQ(lines[9], "3");
    EXPECT_EQ(lines[13], R"("40.5","6.2")");
    // Counts and whole numbers without a point; decimals and exponents with ".".
    EXPECT_EQ(lines[14], "20");
    EXPECT_EQ(lines[15], "20");
    EXPECT_EQ(lines[16], R"("40")");
    EXPECT_EQ(lines[17], R"("40.25")");
    EXPECT_EQ(lines[14 + 402 + 2 + 1], R"("-1000")");
    EXPECT_NE(lines[14 + 2 * 402 + 2].find("E-05"), std::string::npos) << lines[14 + 2 * 402 + 2];
    for (std::size_t r = 0; r < 4; ++r) EXPECT_EQ(lines[14 + 6 * 402 + r], "0");
    EXPECT_EQ(lines.back(), "17,3");
    // No decimal comma anywhere: every comma of the file stands outside the quotes.
    for (const std::string& line : lines)
        for (std::size_t at = line.find(','); at != std::string::npos; at = line.find(',', at + 1))
            EXPECT_EQ(std::count(line.begin(), line.begin() + static_cast<long>(at), '"') % 2, 0) << line;

    for (const std::string sym : {".", ","}) {
        SCOPED_TRACE("read under " + sym);
        text::SetLocaleDecimalSymbol(sym);
        GainSearchRecord expected = Finished(sym);
        expected.PG1Points = {};  // a record of count 0 reads back empty
        expected.VICPoints = {};
        expected.ResultValid = true;
        // What the file does not carry stays; everything it carries is replaced.
        GainSearchRecord before = Finished(sym);
        before.SettleMap.fill(7);
        before.EvalMap = {};
        before.SettleMax = "x";
        before.GridPoints = 5;
        before.MarkRow = 0;
        GainSearchData = before;
        ASSERT_TRUE(GanFileLoad());
        EXPECT_EQ(GainSearchData, expected);
        EXPECT_EQ(GainSearchData.VICLow, "40" + sym + "5");
        EXPECT_TRUE(ui.Requests().empty());
    }
}

TEST_F(GainSearchFileTest, RecordsWithValuesAndTheGridChoiceGoBackAsRead) {
    // A small file by hand: a 2 x 3 map, a record of three values, a grid choice the list lacks.
    std::string bytes =
        "\"0\",\"100\",\"100\"\r\n\"0\",\"100\",\"100\"\r\n\"0\",\"1000\",\"500\"\r\n\"0\",\"10\",\"1\"\r\n"
        "0\r\n0\r\n\"5\",\"15\"\r\n\"\",\"\"\r\n3\r\n1\r\n\"20\",\"40\"\r\n\"30\",\"60\"\r\n"
        "\"100\",\"200\"\r\n\"20.5\",\"10.5\"\r\n";
    bytes += "2\r\n3\r\n\"1\"\r\n\"2\"\r\n\"3.5\"\r\n\"-4\"\r\n\"5E-07\"\r\n\"6\"\r\n";
    for (int m = 0; m < 5; ++m) bytes += "0\r\n0\r\n";
    bytes += "3\r\n\"20\"\r\n\"30.5\"\r\n\"40\"\r\n0\r\n0\r\n0\r\n2,1\r\n";
    WriteBytes(path, bytes);
    GainSearchData.GridPoints = 20;
    ASSERT_TRUE(GanFileLoad());
    EXPECT_EQ(GainSearchData.GridChoice, 3);
    EXPECT_EQ(GainSearchData.GridPoints, 20);
    EXPECT_EQ(GainSearchData.PG1Points[0], 3);
    EXPECT_EQ(GainSearchData.PG1Points[2], 30.5);
    EXPECT_EQ(GainSearchData.SettleMap[6], 5e-7);
    EXPECT_EQ(GainSearchData.SettleMap[8], 0);
    EXPECT_EQ(GainSearchData.LevelLow, "5");
    EXPECT_EQ(GainSearchData.MarkCol, 2);
    EXPECT_EQ(GainSearchData.MarkRow, 1);
    // Saved again under either symbol: the same bytes.
    for (const std::string sym : {".", ","}) {
        text::SetLocaleDecimalSymbol(sym);
        ASSERT_TRUE(GanFileSave());
        EXPECT_EQ(ReadBytes(path), bytes) << sym;
    }
}

// Values at the ends of the Double's range, and ones 15 digits do not hold, read back to
// themselves in either locale.
TEST_F(GainSearchFileTest, TheExtremeValuesReadBackExactly) {
    const double values[] = {std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1.0 / 3,
                             0.1 + 0.2,
                             -1e-300,
                             40.25};
    for (const std::string sym : {".", ","}) {
        SCOPED_TRACE(sym);
        GainSearchRecord d = Finished(sym);
        d.EvalMap = {};
        d.EvalMap[0] = 2;
        d.EvalMap[1] = 4;
        d.VICPoints = {};
        d.VICPoints[0] = 8;
        for (std::size_t k = 0; k < 8; ++k) {
            d.EvalMap[2 + k] = values[k];
            d.VICPoints[1 + k] = -values[k];
        }
        const std::string bytes = Saved(d, sym);
        EXPECT_NE(bytes.find("\"1.7976931348623157E+308\"\r\n"), std::string::npos);
        EXPECT_NE(bytes.find("\"40.25\"\r\n"), std::string::npos);  // 15 digits where they suffice
        GainSearchData = {};
        ASSERT_TRUE(GanFileLoad());
        EXPECT_TRUE(ui.Requests().empty());
        for (std::size_t k = 0; k < 8; ++k) {
            EXPECT_EQ(GainSearchData.EvalMap[2 + k], values[k]) << k;
            EXPECT_EQ(GainSearchData.VICPoints[1 + k], -values[k]) << k;
        }
    }
}

TEST_F(GainSearchFileTest, AFileThatDoesNotFitIsRefusedAndChangesNothing) {
    const std::string good = Saved(Finished("."), ".");
    const std::size_t fourthMatrix = [&] {
        std::size_t at = 0;
        for (int line = 0; line < 14 + 3 * 402 + 50; ++line) at = good.find("\r\n", at) + 2;
        return at;
    }();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string b = good;
        b.replace(b.find(from), from.size(), to);
        return b;
    };
    const struct {
        const char* what;
        std::string bytes;
        const char* number;  // the run-time error shown with "0039"
    } cases[] = {
        {"rows x columns 402", replaced("\r\n20\r\n20\r\n", "\r\n201\r\n2\r\n"), "9"},
        {"a negative record count", replaced("\r\n0\r\n0\r\n0\r\n0\r\n17,3", "\r\n-1\r\n0\r\n0\r\n0\r\n17,3"), "9"},
        {"a count of 1.5", replaced("\r\n20\r\n20\r\n", "\r\n1.5\r\n20\r\n"), "9"},
        {"a record of 403 values", replaced("\r\n0\r\n0\r\n0\r\n0\r\n17,3", "\r\n403\r\n0\r\n0\r\n0\r\n17,3"), "9"},
        {"a value that is no number", replaced("\"40.25\"", "\"40,25\""), "13"},
        {"cut in line 15", good.substr(0, good.find("\r\n20\r\n") + 3), "62"},
        {"cut inside the fourth matrix", good.substr(0, fourthMatrix), "62"},
        {"no marked cell", good.substr(0, good.rfind("17,3")), "62"},
    };
    GainSearchRecord held = Finished(".");
    held.SettleMax = "99.5";
    held.ResultValid = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(path, c.bytes);
        ui.Clear();
        ui.PushButton(1);
        GainSearchData = held;
        EXPECT_FALSE(GanFileLoad());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        EXPECT_TRUE(FirstBox().ends_with(std::string(": ") + c.number)) << FirstBox();
        EXPECT_EQ(GainSearchData, held);
    }
}

TEST_F(GainSearchFileTest, AFailedSaveKeepsTheOldFileAndTheHeldTexts) {
    WriteBytes(path, "previous result");
    const GainSearchRecord held = Finished(",");
    text::SetLocaleDecimalSymbol(",");
    const struct {
        const char* what;
        fs::path target;
        const char* number;
    } cases[] = {
        {"a path under a regular file", path / "under.gan", "76"},
        {"a target that is a folder", folder / "folder.gan", "75"},
    };
    fs::create_directory(folder / "folder.gan");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Clear();
        ui.PushButton(1);
        GainSearchData = held;
        app::SelectedFilePath = c.target.string();
        EXPECT_FALSE(GanFileSave());
        EXPECT_EQ(Shown(), std::vector<std::string>{"0012"});
        EXPECT_NE(FirstBox().find(c.number), std::string::npos) << FirstBox();
        EXPECT_EQ(GainSearchData, held);
        EXPECT_EQ(ReadBytes(path), "previous result");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"folder.gan", "search.gan"}));
    }
}

TEST_F(GainSearchFileTest, EveryRunOfMainEmptiesTheSearchRangeTexts) {
    WireGainSearchData();
    GainSearchData = Finished(".");
    for (const bool firstRun : {true, false}) {
        GainSearchData.LevelLow = "5";
        GainSearchData.PercentHigh = "100";
        app::Hooks().resetWindowState.Run("app::Hooks().resetWindowState", firstRun);
        EXPECT_EQ(GainSearchData.LevelLow, "");
        EXPECT_EQ(GainSearchData.LevelHigh, "");
        EXPECT_EQ(GainSearchData.PercentLow, "");
        EXPECT_EQ(GainSearchData.PercentHigh, "");
        EXPECT_EQ(GainSearchData.PG1Low, "20");
        EXPECT_EQ(GainSearchData.SettleMap, Finished(".").SettleMap);
    }
}

TEST_F(GainSearchFileTest, MutantsOfAGoodFileAreReadWholeOrChangeNothing) {
    GainSearchRecord small = Finished(".");
    // A 5 x 5 result keeps the mutants short enough to be cut in every part.
    for (GainArray* m : {&small.SettleMap, &small.PassValue10, &small.PassValue14, &small.OvershootMap,
                         &small.InpBreakMap, &small.EvalMap}) {
        (*m)[0] = 5;
        (*m)[1] = 5;
    }
    small.PG2Points[0] = 4;
    small.PG2Points[1] = 12.5;
    const std::string good = Saved(small, ".");
    std::mt19937 random(94);
    int refused = 0;
    for (int i = 0; i < 400; ++i) {
        std::string m = good;
        const std::size_t at = random() % m.size();
        switch (random() % 4) {
        case 0: m[at] = "x,\"-9.1E\r\n"[random() % 11]; break;
        case 1: m.erase(at, 1 + random() % 8); break;
        case 2: m.insert(at, m.substr(random() % m.size(), 1 + random() % 12)); break;
        default: m.resize(at); break;
        }
        WriteBytes(path, m);
        ui.Clear();
        for (int b = 0; b < 2; ++b) ui.PushButton(1);
        GainSearchData = small;
        GainSearchData.ResultValid = false;
        bool read = false;
        ASSERT_NO_THROW(read = GanFileLoad());
        if (read) {
            EXPECT_TRUE(GainSearchData.ResultValid);
            for (const GainArray* a : {&GainSearchData.SettleMap, &GainSearchData.EvalMap, &GainSearchData.InpBreakMap})
                EXPECT_LE((*a)[0] * (*a)[1], 401);
            EXPECT_LE(GainSearchData.PG2Points[0], 402);
            EXPECT_TRUE(ui.Requests().empty());
            continue;
        }
        ++refused;
        EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
        GainSearchRecord unchanged = small;
        unchanged.ResultValid = false;
        EXPECT_EQ(GainSearchData, unchanged);
    }
    EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace twr::project
