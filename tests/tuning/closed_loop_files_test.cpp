// The fully closed loop windows' data-file readers on small fixture files, and the decisions of
// the fc window: the range check of a typed value, the runs of one group, the option-word digits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"
#include "tuning/closed_loop_files.h"
#include "tuning/closed_loop_rules.h"

namespace twr::tuning {
namespace {

class ClosedLoopFilesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartState();
        app::ResetModelTables();
        app::ResetMessageService();
        vb::ResetFileState();
        folder = tempDir / "fixture data";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(dataDir / "message.dat", folder / "message.dat");
        std::ofstream(folder / "message.idx").flush();
        app::DataFolder = folder.string() + "/";
        app::SpecialWorkFolder = app::DataFolder;
        app::SpecialSettingsFile = "SpSet.dat";
        for (int i = 0; i < 5; ++i) ui.PushButton(1);
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        vb::ResetFileState();
        TwrFixture::TearDown();
    }
    void Write(const std::string& name, const std::string& bytes) { std::ofstream(folder / name) << bytes; }
    // A record of exactly `length` bytes from its fields (padded with blanks).
    static std::string Record(std::string fields, std::size_t length) {
        fields.resize(length, ' ');
        return fields;
    }
    static std::string ParamRecord(const std::string& number, char write, char group, const std::string& box) {
        return Record("SYM    " + std::string(3 - number.size(), ' ') + number + "PE    " + " " + write + " " + group +
                          " " + "Text1  " + box,
                      32);
    }
    static std::string MonitorRecord(const std::string& name, const std::string& unit, const std::string& item,
                                     char clearLock = '0') {
        std::string r = Record(" 0 ", 3) + Record(name, 50) + Record(unit, 16) + "ab" + " " + "1F" + " " + clearLock +
                        " " + "cd" + " " + Record(item, 2);
        return Record(r, 84);
    }
    bool FilesClosed() { return vb::FreeFile() == 1; }

    std::filesystem::path folder;
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(ClosedLoopFilesTest, TheIndexNamesTheListOfTheTypeAndTheListsReadWholeRecords) {
    // Record 20 names the list up to its first space; the other records name other files.
    Write("fcppara.idx", Record("other.dat", 20) + std::string(18 * 20, ' ') + Record("fcpara20.dat XYZ", 20) +
                             Record("wrong.dat", 20));
    // Three whole records and 4 bytes of a fourth: 100 bytes.
    Write("fcpara20.dat", ParamRecord("1", '0', '4', "7") + ParamRecord("3", '1', 'A', "10") +
                              ParamRecord("10", '0', '4', "11") + "SYM ");
    const auto list = ReadClosedLoopParams(kFcParamIndexFile, 20);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].number, "1");
    EXPECT_EQ(list[0].controlIndex, "7");
    EXPECT_EQ(list[0].controlName, "Text1");
    EXPECT_EQ(list[0].writeFlag, "0");
    EXPECT_EQ(list[1].writeFlag, "1");
    EXPECT_EQ(list[2].number, "10");
    EXPECT_EQ(list[2].secondText, "PE");
    // The group field is a hexadecimal digit; the services take the decimal group (mended).
    EXPECT_EQ(ClosedLoopGroupText(list[1].group), "10");
    EXPECT_EQ(ClosedLoopGroupText(list[0].group), "4");
    EXPECT_TRUE(FilesClosed());
}

TEST_F(ClosedLoopFilesTest, MonitorItemsKeepTheirFieldsAndResolveTheirSpecialSettings) {
    Write("fcmonitor.idx", std::string(20 * 20, ' ') + Record("fcmoni21.dat", 20));
    Write("fcmoni21.dat", MonitorRecord("Load<&CR>side", "pulse  (x1)", "F0", '1') +
                              MonitorRecord("Big", "pulse", "FB") + MonitorRecord("Diag", "rev", "12"));
    // Entries of twelve comma-separated items: number, name, then ten more.
    Write("SpSet.dat", "5,F0,a,b,c,d,e,f,g,h,i,j\r\n120,FB,a,b,c,d,e,f,g,h,i,j\r\n");
    app::AmplifierType = 21;
    auto items = ReadClosedLoopMonitors(kFcMonitorIndexFile, 21);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].name, "Load<&CR>side");
    EXPECT_EQ(items[0].unit, "pulse  (x1)");
    EXPECT_EQ(items[0].clearLock, "1");
    EXPECT_EQ(items[0].thirdText, "1F");
    EXPECT_EQ(items[2].itemNumber, 12);  // a diagnosis number as it stands
    ASSERT_TRUE(ResolveClosedLoopItems(items, {0, 1}));
    EXPECT_EQ(items[0].itemNumber, 5);
    // A number of three digits stays whole (mended: the two-character field would make it "12").
    EXPECT_EQ(items[1].itemNumber, 120);
    EXPECT_TRUE(FilesClosed());
    // A name the special settings do not have: "0344", and the files are closed.
    Write("SpSet.dat", "5,F0,a,b,c,d,e,f,g,h,i,j\r\n");
    ASSERT_FALSE(ResolveClosedLoopItems(items, {0, 1}));
    EXPECT_EQ(test::ShownMessages(ui, dataDir), (std::vector<std::string>{"0344"}));
    EXPECT_TRUE(FilesClosed());
}

TEST_F(ClosedLoopFilesTest, AMissingOrBlankIndexRaisesTheRunTimeError) {
    EXPECT_THROW(ReadClosedLoopParams(kFcParamIndexFile, 20), vb::VbError);  // no index
    Write("fcppara.idx", Record("fcpara20.dat", 20));
    EXPECT_THROW(ReadClosedLoopParams(kFcParamIndexFile, 20), vb::VbError);  // no record 20
    Write("fcppara.idx", std::string(20 * 20, ' '));
    EXPECT_THROW(ReadClosedLoopParams(kFcParamIndexFile, 20), vb::VbError);  // a blank record
    Write("fcppara.idx", std::string(19 * 20, ' ') + Record("gone.dat", 20));
    EXPECT_THROW(ReadClosedLoopParams(kFcParamIndexFile, 20), vb::VbError);  // the list is missing
    EXPECT_TRUE(FilesClosed());
}

TEST_F(ClosedLoopFilesTest, TheChoiceListsAreCodeAndName) {
    Write("fctpls.dat", Record("0   ABZ-phase", 16) + "\r\n" + Record("15  Optical INC", 16) + "\r\n");
    Write("fctal42.dat", Record("2   Position deviation", 30) + "\r\n");
    const auto kinds = ReadFctPulseChoices();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[1].code, "15");
    EXPECT_EQ(kinds[1].name, "Optical INC");
    const auto modes = ReadFctAlarmChoices();
    ASSERT_EQ(modes.size(), 1u);
    EXPECT_EQ(modes[0].name, "Position deviation");
}

TEST_F(ClosedLoopFilesTest, TheRangeCheckOfATypedValue) {
    // A typed value is read in the user's decimal form; the bounds always with a point.
    text::SetLocaleDecimalSymbol(".");
    struct Case {
        const char* value;
        const char* min;
        const char* max;
        std::int16_t kind;
        bool accepted;
    };
    const Case cases[] = {
        // Hexadecimal, digit by digit against the bounds' digits.
        {"0133", "0000", "1133", kRangeHex, true},
        {"1200", "0000", "1133", kRangeHex, false},
        {"0012", "0000", "1133", kRangeHex, true},
        {"12", "0000", "1133", kRangeHex, false},  // a missing digit is below every digit
        {"0F01", "0000", "0F01", kRangeHex, true},
        {"0G01", "0000", "0F01", kRangeHex, false},
        // Decimal.
        {"0123", "0", "9999", kRangeDecimal, false},  // four characters starting with 0
        {"123", "0", "9999", kRangeDecimal, true},
        {"1E3", "0", "9999", kRangeDecimal, false},
        {"", "0", "9999", kRangeDecimal, false},
        {"abc", "0", "9999", kRangeDecimal, false},
        {"10000", "0", "9999", kRangeDecimal, false},
        {"-1", "0", "9999", kRangeDecimal, false},
        {"0", "0", "9999", kRangeDecimal, true},
        {"292.3", "0.0", "292.3", kRangeDecimal, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClosedLoopValueInRange(c.value, c.min, c.max, c.kind), c.accepted) << c.value << " " << c.max;
    text::SetLocaleDecimalSymbol(",");
    EXPECT_TRUE(ClosedLoopValueInRange("292,3", "0.0", "292.3", kRangeDecimal));
    EXPECT_FALSE(ClosedLoopValueInRange("292,4", "0.0", "292.3", kRangeDecimal));
}

TEST(ClosedLoopRules, RunsOfOneGroupAndTheOptionDigits) {
    EXPECT_EQ(EqualGroupRuns({"1", "1", "2", "1"}), (std::vector<GroupRun>{{0, 2}, {2, 1}, {3, 1}}));
    EXPECT_TRUE(EqualGroupRuns({}).empty());
    EXPECT_EQ(PadSelectionWord("12"), "0012");
    EXPECT_EQ(PadSelectionWord("0F01"), "0F01");
    EXPECT_EQ(PadSelectionWord("12345"), "12345");
    EXPECT_EQ(PolarityCaption("0001", "+"), "-");
    EXPECT_EQ(PolarityCaption("0110", "-"), "+");
    EXPECT_EQ(PolarityCaption("----", "-"), "-");
    EXPECT_TRUE(SelectsFullyClosed("0001"));
    EXPECT_TRUE(SelectsFullyClosed("000A"));
    EXPECT_FALSE(SelectsFullyClosed("0F00"));
    EXPECT_FALSE(SelectsFullyClosed("----"));
}

}  // namespace
}  // namespace twr::tuning
