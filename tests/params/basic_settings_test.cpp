// The basic-settings list file and the reads of a stored value text.
#include "params/basic_settings.h"

#include <fstream>

#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

class BasicSettingsListTest : public test::TwrFixture {
protected:
    // A file of 280 blank lines with the given lines put in (column, row).
    std::string Write(const std::vector<std::tuple<int, int, std::string>>& lines, int total = 280) {
        std::vector<std::string> all(static_cast<std::size_t>(total), "   ");
        for (const auto& [c, r, line] : lines) all[static_cast<std::size_t>(c * 20 + r)] = line;
        const std::string path = (tempDir / "Prm Base.txt").string();
        // Binary mode keeps the line ends as the CR LF written below on every platform.
        std::ofstream out(path, std::ios::binary);
        for (const std::string& l : all) out << l << "\r\n";
        return path;
    }
    BasicItemTable text, code;
};

TEST_F(BasicSettingsListTest, LinesGiveCodesAndUntrimmedTextsColumnByColumn) {
    const std::string path = Write({{0, 0, "00 Position"}, {0, 2, "01  two blanks "}, {13, 19, "0A last"}});
    ReadBasicSettingsList(path, text, code);
    EXPECT_EQ(code[0][0], "00");
    // The code is two characters and one blank separates it from the text; further blanks, leading
    // or trailing, belong to the text.
    EXPECT_EQ(text[0][2], " two blanks ");
    EXPECT_EQ(text[13][19], "last");
    EXPECT_TRUE(text[0][1].empty() && code[0][1].empty());

    const auto plain = BasicColumnItems(text, code, 0, false);
    ASSERT_EQ(plain.size(), 2u);  // the blank row adds nothing
    EXPECT_EQ(plain[1].text, " two blanks ");
    EXPECT_THROW(BasicColumnItems(text, code, 0, true), vb::VbError);  // coded with a gap
    // Here 19 blank rows come before the only item. Blank rows after the last item are no gap, as
    // the next test shows.
    EXPECT_THROW(BasicColumnItems(text, code, 13, true), vb::VbError);
}

TEST_F(BasicSettingsListTest, CodedColumnCarriesTheHexValueOfEachCode) {
    ReadBasicSettingsList(Write({{2, 0, "00 none"}, {2, 1, "01 text"}, {2, 2, "a5 big"}}), text, code);
    const auto items = BasicColumnItems(text, code, 2, true);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].code, 1);
    EXPECT_EQ(items[1].text, "text");
    EXPECT_EQ(items[2].code, 0xA5);
}

TEST_F(BasicSettingsListTest, MissingOrShortFileIsARunTimeError) {
    auto number = [&](const std::string& path) {
        try {
            ReadBasicSettingsList(path, text, code);
        } catch (const vb::VbError& e) {
            return e.number;
        }
        // 0 stands for a read without an error, which the full file of 280 lines has to give.
        return 0;
    };
    EXPECT_EQ(number((tempDir / "none.txt").string()), vb::VbErrFileNotFound);
    EXPECT_EQ(number(Write({}, 279)), vb::VbErrInputPastEnd);
    EXPECT_EQ(number(Write({})), 0);
}

TEST(BasicValueReads, ReadsOfTheValueText) {
    EXPECT_EQ(HexPairAt("00A5      ", 3), 0xA5);
    EXPECT_EQ(HexPairAt("0A5       ", 2), 0xA5);
    EXPECT_EQ(HexDigitAt("---       ", 4), 0);  // a blank reads 0
    EXPECT_EQ(HexDigitAt("---       ", 3), 0);  // so does a dash
    EXPECT_EQ(HexDigitAt("2103", 2), 1);
    EXPECT_EQ(HexDigitAt("210f", 4), 15);
    EXPECT_EQ(HexDigitAt("21", 9), 0);  // past the text
    EXPECT_EQ(LastHexDigit("0012      "), 2);
    EXPECT_EQ(LastHexDigit("   "), 0);
    EXPECT_EQ(DecimalValue("16        "), 16);
    EXPECT_EQ(DecimalValue("----"), 0);
    // A number too large is held at this limit instead of overflowing.
    EXPECT_EQ(DecimalValue("1e300"), 1000000000);
    // Three dashes padded with blanks count as blank, four dashes do not.
    EXPECT_TRUE(IsBlankValue("---       "));
    EXPECT_FALSE(IsBlankValue("----"));
    EXPECT_EQ(ResponseLevelCount("40"), 40);
    EXPECT_EQ(ResponseLevelCount(""), 0);
    EXPECT_EQ(ResponseLevelCount("-3"), 0);
}

}  // namespace
}  // namespace twr::params
