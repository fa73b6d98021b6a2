#include "advgs/engine/result_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "advgs_fixture.h"
#include "engine_records.h"
#include "platform/text/decimal_symbol.h"
#include "platform/vbrt/vb_file.h"

namespace twr::test {
namespace {

using advgs::GsResult;

class ResultSectionTest : public AdvgsFixture {
protected:
    void TearDown() override {
        vb::ResetFileState();
        text::ResetDecimalSymbolState();
        AdvgsFixture::TearDown();
    }
    std::string ReadAll(const std::filesystem::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void WriteText(const std::filesystem::path& path, const std::string& text) const {
        std::ofstream(path, std::ios::binary) << text;
    }
    // Reads `sections` result sections of `path` into cells (0, 0), (0, 1), ...
    std::vector<bool> ReadSections(const advgs::HeaData& record, advgs::GsResultTable& table,
                                   const std::filesystem::path& path, int sections) const {
        const int fn = vb::FreeFile();
        vb::Open(path.string(), vb::OpenMode::Input, fn);
        std::vector<bool> results;
        for (int c = 0; c < sections; ++c) {
            results.push_back(advgs::ReadResultSection(record, table, 0, static_cast<std::int16_t>(c), fn));
        }
        vb::Close(fn);
        return results;
    }
    static std::string Row(const std::string& digits, const std::string& values) {
        return "\"" + digits + "\",\"-1\"," + values + "\r\n";
    }
    static std::string Cleared(const std::string& digits) { return Row(digits, "-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1"); }
    static std::string Section(const std::string& rows) {
        return std::string(advgs::kResultSectionStart) + "\r\n" + rows + advgs::kResultSectionEnd + "\r\n";
    }
    static GsResult Measured(double base) {
        GsResult r;
        r.InPosBreak = {base + 0.1, base + 0.2, 99.0};
        r.Overshoot = {base + 0.3, base + 0.4, 99.0};
        r.SettlingTime = {base + 0.5, base + 0.6, 99.0};
        r.SimCheck2 = {base + 0.7, base + 0.8, 99.0};
        r.SimCheck1 = {base + 0.9, base + 1.5, 99.0};
        r.RunJudgement = 1;
        r.GraphFileName = "/w/g, " + std::to_string(static_cast<int>(base)) + ".grp";
        return r;
    }
    static void ExpectStored(const GsResult& read, const GsResult& written) {
        for (auto m : {&GsResult::InPosBreak, &GsResult::Overshoot, &GsResult::SettlingTime, &GsResult::SimCheck1,
                       &GsResult::SimCheck2}) {
            EXPECT_DOUBLE_EQ((read.*m).Dir1, (written.*m).Dir1);
            EXPECT_DOUBLE_EQ((read.*m).Dir2, (written.*m).Dir2);
        }
        EXPECT_EQ(read.RunJudgement, written.RunJudgement);
        EXPECT_EQ(read.GraphFileName, written.GraphFileName);
    }
};

TEST_F(ResultSectionTest, InitSizesEveryCellAndClearKeepsCombinedValues) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 3), Searched("VIC", 2)}, 2, 3);
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    for (int p = 0; p <= 2; ++p) {
        for (int c = 0; c <= 3; ++c) EXPECT_EQ(table.Cell(p, c).size(), 6U);
    }
    table.Cell(1, 2)[4] = Measured(3.0);
    ASSERT_TRUE(advgs::ClearResultCell(table, record, 1, 2));
    const GsResult& r = table.Cell(1, 2)[4];
    EXPECT_EQ(r.SettlingTime.Dir1, -1.0);
    EXPECT_EQ(r.SimCheck1.Dir2, -1.0);
    EXPECT_EQ(r.RunJudgement, -1);
    EXPECT_EQ(r.GraphFileName, "-1");
    for (auto m : {&GsResult::InPosBreak, &GsResult::Overshoot, &GsResult::SettlingTime, &GsResult::SimCheck1,
                   &GsResult::SimCheck2}) {
        EXPECT_EQ((r.*m).Combined, 99.0);
    }
    EXPECT_FALSE(advgs::ClearResultCell(table, record, 3, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(ResultSectionTest, ClearedCellIsWrittenExactlyWhateverTheLocale) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 5)});
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    const std::string expected = Section(Cleared("1") + Cleared("2") + Cleared("3") + Cleared("4") + Cleared("5"));
    for (const char* symbol : {".", ","}) {
        text::SetLocaleDecimalSymbol(symbol);
        const auto path = workDir / "r.dat";
        ASSERT_TRUE(advgs::SaveResultFile(record, table.Cell(0, 0), path.string()));
        EXPECT_EQ(ReadAll(path), expected) << symbol;
        std::vector<GsResult> halves(5);
        halves[1].SettlingTime.Dir1 = 0.5;
        halves[1].Overshoot.Dir2 = 2.0;
        ASSERT_TRUE(advgs::SaveResultFile(record, halves, path.string()));
        EXPECT_NE(ReadAll(path).find(Row("2", "-1,-1,-1,2,.5,-1,-1,-1,-1,-1,-1")), std::string::npos) << symbol;
    }
}

TEST_F(ResultSectionTest, SectionsReadBackInOrderWithTheirValues) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 3), Searched("VIC", 2)}, 1, 2);
    std::vector<GsResult> first, second;
    for (int i = 0; i < 6; ++i) {
        first.push_back(Measured(i));
        second.push_back(Measured(10 + i));
    }
    const auto path = workDir / "two.dat";
    vb::WriteFileReplacing(path.string(), vb::OpenMode::Output, 0, [&](int fn) {
        ASSERT_TRUE(advgs::WriteResultSection(record, first, fn));
        ASSERT_TRUE(advgs::WriteResultSection(record, second, fn));
    });
    EXPECT_NE(ReadAll(path).find("\"1-2\""), std::string::npos);  // index 1: VIC moved first
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    EXPECT_EQ(ReadSections(record, table, path, 3), (std::vector<bool>{true, true, false}));
    for (int i = 0; i < 6; ++i) {
        ExpectStored(table.Cell(0, 0)[static_cast<std::size_t>(i)], first[static_cast<std::size_t>(i)]);
        ExpectStored(table.Cell(0, 1)[static_cast<std::size_t>(i)], second[static_cast<std::size_t>(i)]);
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ResultSectionTest, NumbersAreReadInEveryListForm) {
    text::SetLocaleDecimalSymbol(",");
    const advgs::HeaData record = SearchRecord({Searched("PG1", 1)});
    const auto path = workDir / "forms.dat";
    WriteText(path, "header line\r\n" + Section(Row("1", ".5,0.5,5E-1,-.25,1,-1,0,3,4,5,2")));
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    EXPECT_EQ(ReadSections(record, table, path, 1), std::vector<bool>{true});
    const GsResult& r = table.Cell(0, 0)[0];
    EXPECT_EQ(r.InPosBreak.Dir1, 0.5);
    EXPECT_EQ(r.InPosBreak.Dir2, 0.5);
    EXPECT_EQ(r.Overshoot.Dir1, 0.5);
    EXPECT_EQ(r.Overshoot.Dir2, -0.25);
    EXPECT_EQ(r.RunJudgement, 2);
}

TEST_F(ResultSectionTest, SectionThatDoesNotFitTheGridIsRefused) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 5)});
    const std::string r1 = Row("1", "0,0,0,0,7,7,0,0,0,0,0");
    const std::string r2 = Row("2", "0,0,0,0,8,8,0,0,0,0,0");
    const std::string rest = Cleared("3") + Cleared("4") + Cleared("5");
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"four rows", Section(r1 + r2 + Cleared("3") + Cleared("4")) + Section(Cleared("1"))},
        {"six rows", Section(r1 + r2 + rest + Cleared("6"))},
        {"rows in another order", Section(r2 + r1 + rest)},
        {"cut before the last row", std::string(advgs::kResultSectionStart) + "\r\n" + r1 + r2 + Cleared("3") +
                                        Cleared("4") + "\"5\",\"-1\",-1,-1"},
        {"a value that is no number",
         Section(r1 + r2 + Row("3", "0,0,x,0,8,8,0,0,0,0,0") + Cleared("4") + Cleared("5"))},
        {"no section", "1,2,3\r\n"},
    };
    for (const auto& [name, text] : cases) {
        const auto path = workDir / "bad.dat";
        WriteText(path, text);
        advgs::GsResultTable table;
        ASSERT_TRUE(advgs::InitResultArray(table, record));
        EXPECT_EQ(ReadSections(record, table, path, 1), std::vector<bool>{false}) << name;
        vb::ResetFileState();
    }
    // The rows before the fault stay stored.
    const auto path = workDir / "cut.dat";
    WriteText(path, std::string(advgs::kResultSectionStart) + "\r\n" + r1 + r2 + "\"3\",\"-1\",-1");
    advgs::GsResultTable table;
    ASSERT_TRUE(advgs::InitResultArray(table, record));
    EXPECT_EQ(ReadSections(record, table, path, 1), std::vector<bool>{false});
    EXPECT_EQ(table.Cell(0, 0)[0].SettlingTime.Dir1, 7.0);
    EXPECT_EQ(table.Cell(0, 0)[1].SettlingTime.Dir1, 8.0);
    EXPECT_EQ(table.Cell(0, 0)[2].SettlingTime.Dir1, -1.0);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(ResultSectionTest, FailedSaveKeepsNothingHalfWritten) {
    const advgs::HeaData record = SearchRecord({Searched("PG1", 2)});
    WriteText(workDir / "plain", "x");
    EXPECT_FALSE(advgs::SaveResultFile(record, std::vector<GsResult>(2), (workDir / "plain" / "r.dat").string()));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(ReadAll(workDir / "plain"), "x");
}

}  // namespace
}  // namespace twr::test
