// The TAB-field helper and the digital signal map reader of the graph window's signal tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/model_tables.h"
#include "app/start_state.h"
#include "graph/amp_identity.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::graph {
namespace {

TEST(AmpIdentityTest, SplitTabField) {
    struct Case {
        const char* text;
        std::int16_t n;
        const char* field;
    };
    const Case cases[] = {{"A\tB\tC", 2, "B"}, {"A\tB\tC", 4, ""}, {" A ", 1, "A"}, {"A\tB\tC", 3, "C"}, {"", 1, ""}};
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(SplitTabField(text, c.n), c.field) << c.text << " " << c.n;
        EXPECT_EQ(text, std::string(c.text) + "\t");
    }
}

class DigitalMapTest : public test::TwrFixture {
protected:
    std::string Write(const std::string& records) {
        const std::string path = (tempDir / "map.dat").string();
        std::ofstream(path, std::ios::binary) << records;
        return path;
    }
};

TEST_F(DigitalMapTest, BlankRecordsLeaveNoGapAndPositionsCount) {
    // name (5) code (2) spare (2)
    const std::string records = std::string("SON  00  ") + "         " + "         " + "INP  12  " + "ZSP    xx";
    DigSigTable list;
    EXPECT_EQ(LoadDigitalSignalMap(Write(records), list), 3);
    EXPECT_EQ(list[0].name, "SON  ");  // trailing blanks kept
    EXPECT_EQ(list[0].position, "00");
    EXPECT_EQ(list[1].name, "INP  ");
    EXPECT_EQ(list[1].code, "0C");
    EXPECT_EQ(list[1].position, "03");
    EXPECT_EQ(list[2].code, "00");  // a blank code with a name
    EXPECT_EQ(list[2].position, "04");
    EXPECT_EQ(list[3].name, "");
}

TEST_F(DigitalMapTest, MoreThan256UsedRecordsFailWithoutWritingOutside) {
    std::string records;
    for (int i = 0; i < 257; ++i) records += "SIG  01  ";
    DigSigTable list;
    try {
        LoadDigitalSignalMap(Write(records), list);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrSubscript);
    }
    EXPECT_EQ(list[255].name, "SIG  ");
}

// A signal name found in exactly one record of the two files; none or two leave the outputs.
TEST_F(DigitalMapTest, SignalFoundByNameInExactlyOneRecord) {
    std::ofstream(tempDir / "dif.dat", std::ios::binary) << "SON  00  EMG  01  RES  02  ";
    std::ofstream(tempDir / "dof.dat", std::ios::binary) << "ZSP  00           INP  12  RES  03  ";
    app::SpecialWorkFolder = tempDir.string() + "/";
    app::DifMapFile = "dif.dat";
    app::DofMapFile = "dof.dat";
    std::int32_t record = 99;
    std::int16_t code = 99, table = 99;
    EXPECT_EQ(FindGraphSignalByName(record, code, table, "INP"), -1);
    EXPECT_EQ(record, 3);
    EXPECT_EQ(code, 12);
    EXPECT_EQ(table, 2);
    record = 99;
    EXPECT_EQ(FindGraphSignalByName(record, code, table, "RES"), 0);  // in both files
    EXPECT_EQ(FindGraphSignalByName(record, code, table, "XYZ"), 0);
    EXPECT_EQ(record, 99);
    app::ResetStartState();
    app::ResetModelTables();
}

}  // namespace
}  // namespace twr::graph
