// The menu index table and the reader of the menu caption file.
#include <gtest/gtest.h>

#include <set>

#include "mainwin/menu_model.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

// Compares the table with the column names and array sizes: a command item must turn up in its
// column once, whatever its row, so a gap or a duplicate both fail.
TEST(MenuIndex, EveryItemWithACommandHasExactlyOneRow) {
    ResetMenuModel();
    BuildMenuIndex();
    // Columns 9 and 10 hold arrays 11 and 10, so column plus one is not always the array number
    // and code has to ask ArrayNumberOfColumn.
    EXPECT_EQ(MenuColumnNames[9], "submenu11");
    EXPECT_EQ(MenuColumnNames[10], "submenu10");
    for (int column = 0; column < kMenuColumns; ++column) {
        const int arrayNumber = ArrayNumberOfColumn(column);
        EXPECT_EQ(MenuColumnNames[static_cast<std::size_t>(column)], "submenu" + std::to_string(arrayNumber));
        std::multiset<int> items;
        // A multiset keeps repeats: an item listed in two rows counts 2 instead of passing as
        // present.
        for (int row = 0; row < RowCount(column); ++row) items.insert(MenuIndexTable[column][row]);
        for (int index = 0; index < kMenuArraySizes[static_cast<std::size_t>(arrayNumber - 1)]; ++index) {
            // Items 5, 9 and 11 of the first menu are separator lines and get no row. With these
            // three skipped, item 12 lands in row 9.
            const bool noCommand = column == 0 && (index == 5 || index == 9 || index == 11);
            EXPECT_EQ(items.count(index), noCommand ? 0u : 1u) << "column " << column << " item " << index;
        }
        // The unused tail is filled with 0, which is also a real item index, so a scan must stop
        // at RowCount and cannot use 0 as an end mark.
        for (int row = RowCount(column); row < kMenuRows; ++row) EXPECT_EQ(MenuIndexTable[column][row], 0);
    }
    // Rows whose item is not at the row's own position.
    EXPECT_EQ(MenuIndexTable[0][9], 12);  // Exit
    EXPECT_EQ(MenuIndexTable[3][4], 1);   // multi-axis monitor
    EXPECT_EQ(MenuIndexTable[3][6], 3);   // I/O signal display
    EXPECT_EQ(MenuIndexTable[5][7], 4);   // multi-axis system list
    EXPECT_EQ(MenuIndexTable[6][7], 1);   // multi-axis parameters
    // Building again without ResetMenuModel must give the same table, not add rows to the first
    // build.
    const auto first = MenuIndexTable;
    BuildMenuIndex();
    EXPECT_EQ(MenuIndexTable, first);
}

class MenuFileTest : public test::TwrFixture {
protected:
    // The path is the same on every call, so a test reads one file before it writes the next.
    std::string Write(const std::vector<std::string>& lines) {
        const std::string path = (tempDir / "menuinf.dat").string();
        text::WriteAllLines(path, lines);
        return path;
    }
};

TEST_F(MenuFileTest, InstalledFileGivesElevenMenusWithTheirArraySizes) {
    const MenuFile file = ReadMenuFile((dataDir / "menuinf.dat").string());
    ASSERT_EQ(file.blocks.size(), 11u);
    EXPECT_FALSE(file.title2.empty());
    for (std::size_t k = 0; k < 11; ++k) {
        EXPECT_EQ(file.blocks[k].arrayNumber, static_cast<int>(k + 1));
        EXPECT_EQ(file.blocks[k].itemCount, kMenuArraySizes[k]);
        EXPECT_EQ(file.blocks[k].items.size(), static_cast<std::size_t>(kMenuArraySizes[k]));
    }
    for (int separator : {5, 9, 11}) EXPECT_EQ(file.blocks[0].items[static_cast<std::size_t>(separator)], "-");
}

TEST_F(MenuFileTest, HeaderRules) {
    const MenuFile file = ReadMenuFile(Write({"t1", "t2",
                                             "Two words 1,2", "&First 1,2", "a b ", "c",
                                             "Empty 2,0", "Far 12,1", "Last 11,1", "only"}));
    ASSERT_EQ(file.blocks.size(), 5u);  // the file ends right after a complete block
    // A caption with a blank: the first word, N from the second word (0), no items read.
    EXPECT_EQ(file.blocks[0].caption, "Two");
    EXPECT_EQ(file.blocks[0].arrayNumber, 0);
    // The count from the header is kept even though no item was read, so itemCount and
    // items.size() can differ.
    EXPECT_EQ(file.blocks[0].itemCount, 2);
    EXPECT_TRUE(file.blocks[0].items.empty());
    EXPECT_EQ(file.blocks[1].caption, "&First");
    EXPECT_EQ(file.blocks[1].items, (std::vector<std::string>{"a b ", "c"}));  // kept whole
    // A count of 0 takes no lines, so "Far 12,1" is read as the next header.
    EXPECT_EQ(file.blocks[2].itemCount, 0);
    // An array number outside 1 to 11 reads no items: the next line is a header again.
    EXPECT_EQ(file.blocks[3].arrayNumber, 12);
    EXPECT_TRUE(file.blocks[3].items.empty());
    EXPECT_EQ(file.blocks[4].arrayNumber, 11);
    EXPECT_EQ(file.blocks[4].items, std::vector<std::string>{"only"});
}

TEST_F(MenuFileTest, MalformedFilesRaiseTheirRunTimeErrors) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        int error;
    };
    std::vector<std::string> twelve = {"t1", "t2"};
    // Each header is valid alone and takes no item lines, so only the limit of eleven blocks is
    // exceeded.
    for (int k = 0; k < 12; ++k) twelve.push_back("M 2,0");
    // "View 2,4" has all four item lines and fails on the array bound, while "View 2,3" fits the
    // array but runs out of lines after "a".
    const Case cases[] = {
        {"one line", {"t1"}, vb::VbErrInputPastEnd},
        {"header without a blank", {"t1", "t2", "File"}, vb::VbErrInvalidCall},
        {"a twelfth header", twelve, vb::VbErrSubscript},
        {"more items than the array holds", {"t1", "t2", "View 2,4", "a", "b", "c", "d"}, vb::VbErrSubscript},
        {"the file ends inside a block", {"t1", "t2", "View 2,3", "a"}, vb::VbErrInputPastEnd},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadMenuFile(Write(c.lines));
            // Reached only when the read returns normally; it records the failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const vb::VbError& e) {
            EXPECT_EQ(e.number, c.error);
        }
    }
    try {
        // A missing file must raise an error instead of giving an empty MenuFile.
        ReadMenuFile((tempDir / "missing.dat").string());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const vb::VbError& e) {
        EXPECT_EQ(e.number, vb::VbErrFileNotFound);
    }
}

}  // namespace
