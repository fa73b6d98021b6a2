// The TAB-field helper and the digital signal map reader of the graph window's signal tables.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_state.h"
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

// A signal name found in one of the two files (the later record of the first); none, both files
// or twice in the second leave the outputs.
TEST_F(DigitalMapTest, SignalFoundByNameInOneFile) {
    std::ofstream(tempDir / "dif.dat", std::ios::binary) << "SON  00  EMG  01  RES  02  SON  07  ";
    std::ofstream(tempDir / "dof.dat", std::ios::binary) << "ZSP  00           INP  12  RES  03  ZSP  04  ";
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
    EXPECT_EQ(FindGraphSignalByName(record, code, table, "ZSP"), 0);  // twice in the second
    EXPECT_EQ(record, 99);
    EXPECT_EQ(FindGraphSignalByName(record, code, table, "SON"), -1);
    EXPECT_EQ(record, 4);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(table, 1);
    app::ResetStartState();
    app::ResetModelTables();
}

// The graph window's in-position lookup on the generated map files: the one record of "INP".
TEST_F(DigitalMapTest, TheInPositionSignalOfEveryGeneratedModel) {
    app::DataFolder = dataDir.string() + "/";
    app::SpecialWorkFolder = app::DataFolder;
    for (std::int16_t type : {20, 21, 22, 23, 24, 25}) {
        SCOPED_TRACE(type);
        app::AmplifierType = type;
        app::AmplifierSubKind = 0;
        app::ReadSignalMapIndexes();
        // The record found by reading both files here: the name must stand in exactly one.
        int found = 0;
        std::int32_t expectedRecord = 0;
        std::int16_t expectedTable = 0;
        for (std::int16_t list = 1; list <= 2; ++list) {
            std::ifstream in(dataDir / (list == 1 ? app::DifMapFile : app::DofMapFile), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::size_t r = 0; (r + 1) * 9 <= bytes.size(); ++r) {
                if (bytes.substr(r * 9, 5) != "INP  ") continue;
                ++found;
                expectedRecord = static_cast<std::int32_t>(r + 1);
                expectedTable = list;
            }
        }
        ASSERT_EQ(found, 1);
        std::int32_t record = 6;
        std::int16_t code = 0, table = 0;
        EXPECT_EQ(FindGraphSignalByName(record, code, table, "INP"), -1);
        EXPECT_EQ(record, expectedRecord);
        EXPECT_EQ(table, expectedTable);
    }
    app::ResetStartState();
    app::ResetModelTables();
}

}  // namespace
}  // namespace twr::graph
