// The diagnosis pin tables read as small fixture files, and the detail window's grid.
#include <gtest/gtest.h>

#include <fstream>

#include "monitor/amp_diagnosis.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/twr_fixture.h"

namespace twr::monitor {
namespace {

// One 39-byte record: the bit field (two characters as given), the input and the output name.
std::string Record(const std::string& bit, const std::string& input, const std::string& output) {
    auto pad = [](std::string s, std::size_t n) { return (s + std::string(n, ' ')).substr(0, n); };
    return pad(bit, 2) + std::string(7, ' ') + pad(input, 10) + std::string(8, ' ') + pad(output, 10) + "\r\n";
}

class PinTableTest : public test::TwrFixture {
protected:
    std::string Write(const std::string& bytes) {
        const auto path = tempDir / "pins.dat";
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
};

TEST_F(PinTableTest, RecordsGiveNamesAndBitsByPlace) {
    const PinTable t =
        ReadPinTable(Write(Record(" 7", "SON", "RD") + Record("7 ", "LSP", "") + Record("xx", "", "") +
                           Record("12", "", "ALM") + std::string(10, 'z')));  // a trailing part is ignored
    ASSERT_EQ(t.Places(), 4u);
    EXPECT_EQ(t.InputPinNames[0], "SON");
    EXPECT_EQ(t.OutputPinNames[0], "RD");
    EXPECT_EQ(t.InputPinBits[0], 7);
    EXPECT_EQ(t.OutputPinBits[0], 7);
    EXPECT_EQ(t.InputPinBits[1], 7);
    EXPECT_EQ(t.OutputPinBits[1], -1);  // an input without an output
    EXPECT_EQ(t.InputPinBits[2], -1);   // both names blank: its bit is never read
    EXPECT_EQ(t.OutputPinBits[2], -1);
    EXPECT_EQ(t.InputPinBits[3], -1);
    EXPECT_EQ(t.OutputPinBits[3], 12);
}

TEST_F(PinTableTest, AnEmptyMissingOrBadTableIsARunTimeErrorAndTheFileIsClosed) {
    const std::string cases[] = {Write(""), Write(std::string(38, ' ')), (tempDir / "none.dat").string(),
                                 Write(Record(" 1", "A", "") + Record("x7", "B", ""))};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_THROW(ReadPinTable(path), vb::VbError);
        EXPECT_EQ(vb::FreeFile(), 1);  // no file left open
    }
}

TEST_F(PinTableTest, TheDetailGridFillsRowsWithoutGapsFromItsWords) {
    std::string bytes = Record("0", "DI1", "DO1");
    for (int p = 1; p < 5; ++p) bytes += Record("", "", "");
    bytes += Record("4", "DI5", "");  // place 5: the second named input, row 1
    for (int p = 6; p < 12; ++p) bytes += Record("", "", "");
    bytes += Record("8", "LSP", "OUT12");  // an output at place 12 is not shown
    const PinTable t = ReadPinTable(Write(bytes));
    const DetailGrid g = BuildDetailGrid(t, "0100", "0010", "0001");
    ASSERT_EQ(g.inputs.size(), 2u);
    EXPECT_EQ(g.inputs[1].name, "DI5");
    EXPECT_TRUE(g.inputs[1].on);  // "0010": bit 4
    EXPECT_FALSE(g.inputs[0].on);
    ASSERT_EQ(g.outputs.size(), 1u);
    EXPECT_TRUE(g.outputs[0].on);
    ASSERT_EQ(g.highInputs.size(), 1u);
    EXPECT_TRUE(g.highInputs[0].on);
    EXPECT_THROW(BuildDetailGrid(t, "zz", "0", "0"), vb::VbError);

    // Six inputs at places 12 and up do not fit the five rows.
    std::string six = bytes;
    for (int k = 0; k < 5; ++k) six += Record(std::to_string(9 + k), "IN" + std::to_string(k), "");
    EXPECT_THROW(BuildDetailGrid(ReadPinTable(Write(six)), "0", "0", "0"), vb::VbError);
}

TEST_F(PinTableTest, VerdictsAndTheExtraItemMask) {
    const std::vector<std::int16_t> bits = {0, 1, -1, 5};
    const std::vector<PlaceVerdict> v = JudgePlaces(bits, 0x3 | (1 << 2));
    EXPECT_EQ(
        v, (std::vector<PlaceVerdict>{PlaceVerdict::Bad, PlaceVerdict::Bad, PlaceVerdict::None, PlaceVerdict::Good}));
    EXPECT_EQ(ExtraItemMaskOf("1000"), 2);
    EXPECT_EQ(ExtraItemMaskOf("0100"), 1);
    EXPECT_EQ(ExtraItemMaskOf(""), 1);
}

}  // namespace
}  // namespace twr::monitor
