// The extension-unit displays' decisions that no window test reaches whole: the option-card
// cells' places in their four columns, the percentage of the third monitor value, and the
// fixed-name files read back.
#include "io/unit_display.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::io {
namespace {

TEST(UnitDisplayTest, OptionCardCellsFillColumnsOfFifteenFifteenFifteenAndFive) {
    struct Case {
        int kind, index, left, top;
    };
    const Case cases[] = {
        {1, 0, 120, 1080},   {1, 14, 120, 6120}, {1, 15, 1560, 1080}, {1, 44, 3000, 6120},  {1, 45, 4440, 1080},
        {1, 49, 4440, 2520}, {2, 0, 5880, 1080}, {2, 30, 8760, 1080}, {2, 49, 10200, 2520},
    };
    for (const Case& c : cases) {
        const CellPlace at = OptionCardCell(c.kind, c.index);
        EXPECT_EQ(at.left, c.left) << c.kind << " " << c.index;
        EXPECT_EQ(at.top, c.top) << c.kind << " " << c.index;
    }
}

TEST(UnitDisplayTest, TheVoltagePercentageIsTheLeadingNumberTimesTenNeverNegative) {
    EXPECT_EQ(UnitVoltagePercentText("5.00"), "50");
    EXPECT_EQ(UnitVoltagePercentText("0.25V"), "2.5");
    EXPECT_EQ(UnitVoltagePercentText("-2.00"), "0");
    EXPECT_EQ(UnitVoltagePercentText(""), "0");
}

class FixedNameFileTest : public test::TwrFixture {};

TEST_F(FixedNameFileTest, RecordsReadBackTrimmedAndAMissingFileIsARunTimeError) {
    const std::filesystem::path file = tempDir / "devifixd0100.dat";
    std::ofstream(file, std::ios::binary) << "EMG       EM1       \r\n  SON      ST1 ON    \r\n";
    const FixedNames names = ReadFixedNames(file.string());
    ASSERT_EQ(names.Count(), 2);
    EXPECT_EQ(names.set1, (std::vector<std::string>{"EMG", "SON"}));
    EXPECT_EQ(names.set2, (std::vector<std::string>{"EM1", "ST1 ON"}));
    std::ofstream(file, std::ios::binary | std::ios::trunc);
    EXPECT_EQ(ReadFixedNames(file.string()).Count(), 0);
    EXPECT_THROW(ReadFixedNames((tempDir / "no such folder" / "devifixd0100.dat").string()), vb::VbError);
}

}  // namespace
}  // namespace twr::io
