// The block check: the groups of a parameter block with their start index and count, the
// fall-back to the first block, a group the group table lacks, and a block record that is faulty.
#include <string>
#include <vector>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "params/block_check.h"
#include "params/param_transfer.h"
#include "platform/forms/scripted_ui.h"
#include "support/twr_fixture.h"

namespace twr::params {
namespace {

using Texts = std::vector<std::string>;

class BlockCheckTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetModelTables();
        app::ResetMessageService();
        app::ParamGroupTable[0] = {"0 ", " PA", "1   ", "19  ", ""};
        app::ParamGroupTable[1] = {"1 ", " PB", "20  ", "2   ", ""};
        app::ParamGroupTable[2] = {"10", " PJ", "126 ", "5   ", ""};
        app::ParamGroupTable[3] = {"1 ", " PX", "99  ", "9   ", ""};  // a later record of group 1 is not used
        Block(0, "000A", "1 ", {"0"});
        Block(1, "000B", "3 ", {" 0", "1 ", "A "});
        Block(2, "000C", "2 ", {"00", "07"});
        Block(3, "000D", "  ", {"0"});
        Block(4, "000E", "12", {"0", "1"});
    }
    void TearDown() override {
        app::ResetModelTables();
        TwrFixture::TearDown();
    }
    static void Block(std::size_t row, const std::string& code, const std::string& count, const Texts& groups) {
        app::ParamBlockRecord& b = app::ParamBlockTable[row];
        b.BlockCode = code;
        b.GroupCountInBlock = count;
        for (std::size_t i = 0; i < groups.size(); ++i) b.BlockGroups[i] = groups[i];
    }

    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

TEST_F(BlockCheckTest, ListsTheBlocksGroupsWithTheirPlaces) {
    struct Case {
        const char* code;
        Texts groups, starts, counts;
    };
    const Case cases[] = {
        {"000B", {"0", "1", "A"}, {"1", "20", "126"}, {"19", "2", "5"}},
        {"000C", {"00", "07"}, {"1", ""}, {"19", ""}},  // two digits; group 7 has no group record
        {"0FFF", {"0"}, {"1"}, {"19"}},                 // no such block: the first record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Texts groups{"old"}, starts, counts;
        EXPECT_TRUE(MTPrBlkChk(c.code, groups, starts, counts));
        EXPECT_EQ(groups, c.groups);
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(BlockGroupIndexes(c.code), c.groups);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(BlockCheckTest, AFaultyBlockRecordIsReported) {
    // A blank group count: nothing listed. More groups than the record's eleven places: the
    // places there are, the rest empty.
    ui.PushButton(1);
    ui.PushButton(1);
    Texts groups, starts, counts;
    EXPECT_FALSE(MTPrBlkChk("000D", groups, starts, counts));
    EXPECT_TRUE(groups.empty());
    EXPECT_FALSE(MTPrBlkChk("000E", groups, starts, counts));
    ASSERT_EQ(groups.size(), 12u);
    EXPECT_EQ(groups[0], "0");
    EXPECT_EQ(groups[1], "1");
    EXPECT_EQ(groups[11], "");
    // (without the message file the box shows the number and the detail)
    ASSERT_EQ(ui.Requests().size(), 2u);
    EXPECT_EQ(ui.Requests()[0].text, "0039 13");
    EXPECT_EQ(ui.Requests()[1].text, "0039 9");
}

}  // namespace
}  // namespace twr::params
