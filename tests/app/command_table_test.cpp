// The command-table block reader: where a block begins, where it ends, how many records it may
// hold, and what a missing key or file does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/command_table.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Builds one fixed-length record: key, code and number padded with blanks, with the line end
// counted in the length. A text longer than the record would be cut, so keep the parts short.
std::string Record(const std::string& key, const std::string& code, const std::string& number) {
    std::string r = key + " " + code + " " + number;
    r.resize(kCommandRecordLength - 2, ' ');
    return r + "\r\n";
}

class CommandTableTest : public test::TwrFixture {
protected:
    std::string Write(const std::string& content) {
        const std::string path = (tempDir / "CommTblT.dat").string();
        // Binary mode keeps the line end at two bytes on each platform, so the record length
        // holds. The stream closes with the statement, before the path is handed on.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    // A block of n records "61nn" after two records of another block.
    std::string Block(int n, const std::string& after = "") {
        // The two leading records make the reader search for the key instead of starting at the
        // top of the file.
        std::string all = Record("5101", "11", "22") + Record("5102", "33", "44");
        for (int i = 1; i <= n; ++i) {
            // Padded to two digits, so the keys stay four characters long up to n = 99.
            const std::string number = (i < 10 ? "0" : "") + std::to_string(i);
            all += Record("61" + number, "35", number);
        }
        return all + after;
    }
};

TEST_F(CommandTableTest, BlockFillsEntriesFromItsKeyUntilAnotherBlock) {
    std::vector<std::string> entries(31);
    ReadCommandBlock(Write(Block(31, Record("7101", "99", "99"))), "6101", entries);
    // An entry holds the record without its key and padding.
    EXPECT_EQ(entries[0], "35 01");
    EXPECT_EQ(entries[26], "35 27");
    EXPECT_EQ(entries[30], "35 31");
}

TEST_F(CommandTableTest, BlockLongerThanTheEntriesRaisesSubscriptError) {
    std::vector<std::string> entries(31);
    try {
        ReadCommandBlock(Write(Block(32)), "6101", entries);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrSubscript);
    }
    // The 31 records that fit are stored before the 32nd raises the error.
    EXPECT_EQ(entries[30], "35 31");
}

TEST_F(CommandTableTest, FileWithoutTheKeyLeavesEntriesAndMissingFileRaises53) {
    std::vector<std::string> entries(31, "kept");
    // 6201 begins with the same digit as the key, yet does not count as its block.
    ReadCommandBlock(Write(Record("5101", "11", "22") + Record("6201", "11", "22")), "6101", entries);
    EXPECT_EQ(entries[0], "kept");
    try {
        ReadCommandBlock((tempDir / "missing.dat").string(), "6101", entries);
        FAIL() << "no error";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrFileNotFound);
    }
}

// The generated table of every model holds the graph's block of exactly 31 records.
TEST_F(CommandTableTest, GeneratedTablesHoldTheGraphBlock) {
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dataDir)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 tests the beginning of the name only.
        if (name.rfind("CommTbl", 0) != 0) continue;
        ++tables;
        std::vector<std::string> entries(31);
        ReadCommandBlock(entry.path().string(), "6101", entries);
        // Two digits, a blank and two digits. A block of fewer than 27 records would leave this
        // entry empty, and a 32nd record would raise an error in the call above.
        EXPECT_EQ(entries[26].size(), 5u) << name;
    }
    // Without this, a folder holding no table would pass with nothing checked.
    EXPECT_GT(tables, 0);
}

}  // namespace
}  // namespace twr::app
