// The entry-list file's layout as other programs read it, byte by byte.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "plc_middleware/entry_list_file.h"
#include "support/twr_fixture.h"

namespace twr::plcmw::test {
namespace entry_list_file_test {

class EntryListFileTest : public twr::test::TwrFixture {};

TEST_F(EntryListFileTest, EntriesLieAtTheirOffsetsLittleEndian) {
    EntryListEntry e;
    e.first = 0x0102;
    e.second = 0xA0B0;
    std::strcpy(e.firstText, "FIRST");
    std::strcpy(e.secondText, "SECOND");
    const std::string path = (tempDir / "list").string();
    ASSERT_EQ(WriteEntryListFile(path, {EntryListEntry{}, e}), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(b.size(), 84u);
    EXPECT_EQ(std::vector<unsigned char>(b.begin(), b.begin() + 4), (std::vector<unsigned char>{2, 0, 0, 0}));
    const std::size_t at = 44;  // the second entry
    EXPECT_EQ(b[at], 0x02);
    EXPECT_EQ(b[at + 1], 0x01);
    EXPECT_EQ(b[at + 2], 0xB0);
    EXPECT_EQ(b[at + 3], 0xA0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 4])), "FIRST");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[at + 25])), "SECOND");
    EXPECT_EQ(b[at + 24], 0);  // the first text's field ends zero-filled
    EXPECT_EQ(b[at + 39], 0);
}

TEST_F(EntryListFileTest, UnreadableAndUnwritableFiles) {
    std::ofstream(tempDir / "plain") << "x";
    // a file under a regular file cannot be made
    EXPECT_EQ(WriteEntryListFile((tempDir / "plain" / "list").string(), {}), kEntryListCannotCreate);
    std::vector<EntryListEntry> entries;
    EXPECT_EQ(ReadEntryListFile((tempDir / "missing").string(), entries), kEntryListMissing);
    EXPECT_EQ(ReadEntryListFile((tempDir / "plain").string(), entries), kEntryListUnreadable);  // shorter than 4
    EXPECT_EQ(FindEntryInFile((tempDir / "plain").string(), "", ""), kEntryListUnreadable);
    // a negative stored count reads no entry and finds none
    std::ofstream(tempDir / "negative", std::ios::binary).write("\xff\xff\xff\xff", 4);
    EXPECT_EQ(ReadEntryListFile((tempDir / "negative").string(), entries), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(FindEntryInFile((tempDir / "negative").string(), "", ""), kEntryListNoSearchedEntry);
    EXPECT_EQ(DeleteEntryListFile((tempDir / "missing").string()), kEntryListMissing);
}

TEST(EntryListNames, OnlyOnePlainComponentIsAName) {
    for (const char* good : {"list.dat", "a..b", ".hidden"}) EXPECT_TRUE(PlainEntryListName(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "/abs"}) EXPECT_FALSE(PlainEntryListName(bad)) << bad;
}

}  // namespace entry_list_file_test
}  // namespace twr::plcmw::test
