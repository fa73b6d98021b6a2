/*
 * Tests the splitting of text into lines and the writing and reading of whole files of lines in a
 * code page. Splitting is checked on strings alone. The file tests compare the raw bytes as well
 * as the lines read back, so an error made alike in both directions still shows. Failures to open
 * are compared by their VB error number.
 */
#include <gtest/gtest.h>

#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "temp_folder.h"

using namespace twr::text;
using twr::vb::VbError;

namespace {

using Lines = std::vector<std::string>;

TEST(LineFileSplit, AcceptsEveryLineEnd) {
    struct Case {
        std::string content;
        Lines lines;
    };
    const Case cases[] = {
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},           // a last line without a line end counts
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty line inside is kept
        {"a\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"", {}},                          // no line is invented
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.content), c.lines) << testing::PrintToString(c.content);
}

class LineFile : public twr::test::TempFolderTest {};

TEST_F(LineFile, WritesCrLfInTheCodePageAndReadsBack) {
    const Lines lines{"1901 パラメータ", "", "1902 ＡＢ"};
    WriteAllLines(PathOf("t.dat"), lines, CodePage::Cp932);
    EXPECT_EQ(ReadRaw("t.dat"), "1901 \x83\x70\x83\x89\x83\x81\x81\x5b\x83\x5e\r\n\r\n1902 \x82\x60\x82\x61\r\n");
    EXPECT_EQ(ReadAllLines(PathOf("t.dat"), CodePage::Cp932), lines);

    // The calls from here on name no code page and so depend on the current one, which TearDown
    // resets.
    SetCurrentCodePage(CodePage::Windows1252);
    AppendLines(PathOf("w.dat"), {"Café"});
    AppendLines(PathOf("w.dat"), {"naïve"});
    EXPECT_EQ(ReadRaw("w.dat"), "Caf\xe9\r\nna\xefve\r\n");
    EXPECT_EQ(ReadAllLines(PathOf("w.dat")), (Lines{"Café", "naïve"}));

    WriteAllLines(PathOf("w.dat"), {"x"});  // writing replaces the content
    EXPECT_EQ(ReadRaw("w.dat"), "x\r\n");
}

TEST_F(LineFile, OpenFailuresRaiseFileErrors) {
    // A call that raises nothing yields 0, so a missing error fails the comparison.
    auto number = [](auto&& call) {
        try {
            call();
        } catch (const VbError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(number([&] { ReadAllLines(PathOf("missing.dat")); }), 53);
    EXPECT_EQ(number([&] { ReadAllLines(PathOf("nofolder/x.dat")); }), 76);
    EXPECT_EQ(number([&] { WriteAllLines(PathOf("nofolder/x.dat"), {"a"}); }), 76);
    // The folder exists but cannot be read as a file, hence 75 and not 53.
    EXPECT_EQ(number([&] { ReadAllLines(dir.string()); }), 75);
}

}  // namespace
