// Start-up tables read from files written into the fixture's data folder.
#include "app/app_state.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// Builds fixed-width data files byte by byte and checks what the start-up loaders make of them.
// Field cuts or pads a text to its column width, the record helpers join the columns, and the
// fixture writes the result into the folder that DataFolder names. Each loader then fills global
// tables, some of which depend on BaudIndex, AmplifierType or ScreenTextFile, so these must be set
// before the load. Bad files are expected to raise a VbError, whose number ErrorOf returns.
std::string Field(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}
// With a one-character sub the record is 2+1+1+1+24+24 = 53 characters plus CR and LF. The sub is
// not padded, so a longer one would shift the name and label columns.
std::string KindRec(const std::string& type, const std::string& sub, const std::string& name, const std::string& label) {
    return Field(type, 2) + " " + sub + " " + Field(name, 24) + Field(label, 24) + "\r\n";
}
std::string BaudRec(const std::string& index, const std::string& rate) {
    return Field(index, 3) + " " + Field(rate, 8) + "\r\n";
}

class StartTablesTest : public twr::test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartTables();
        ResetScreenTextService();
        DataFolder = dataDir.string() + "/";
    }
    void Bytes(const std::string& name, const std::string& bytes) {
        text::WriteFileBytes((dataDir / name).string(), bytes, false);
    }
    template <typename F>
    int ErrorOf(F f) {
        try {
            f();
        } catch (const vb::VbError& e) {
            return e.number;
        }
        return 0;
    }
};

TEST_F(StartTablesTest, KindsFileFillsTablesAndNames) {
    Bytes("kindsdsp.dat", KindRec("20", "0", "VX-A20", "A") + KindRec("22", "0", "Unit22-old", "B") +
                              KindRec("22", "1", "Unit22-new", "C") + KindRec("21", "2", "VX-21/2", "D") +
                              KindRec("23", "3", "VX-23/3", "E") + KindRec("24", "0", "VX-24", "F") + "tail");
    Bytes("MltKindCd.dat", "21 0  0A21 H021\r\n");
    LoadKindTables();
    // Six whole records were written; the four bytes of "tail" are too short for a record and add
    // no entry.
    ASSERT_EQ(KindTable.size(), 6u);
    EXPECT_EQ(KindTable[3].secondName, "D");
    EXPECT_EQ(KindTypeText[2], "Unit22-new");  // the later record wins
    // Sub 2 of type 21 has a slot of its own, 4, and leaves slot 1 empty, while type 24 goes to
    // slot 6.
    EXPECT_EQ(KindTypeText[4], "VX-21/2");
    EXPECT_EQ(KindTypeText[6], "VX-24");
    EXPECT_EQ(KindTypeText[1], "");
    EXPECT_EQ(KindName23Sub3, "VX-23/3");
    ASSERT_EQ(MultiAxisKindTable.size(), 1u);
    EXPECT_EQ(MultiAxisKindTable[0].boardKindCode, "0A21");
    EXPECT_EQ(MultiAxisKindTable[0].hostKindCode, "H021");
    EXPECT_TRUE(IsKindListed(22, 1));
    // Type and sub must match together: type 22 is listed with 0 and 1 only.
    EXPECT_FALSE(IsKindListed(22, 2));
}

TEST_F(StartTablesTest, BaudRateOfTheLastMatchingRecord) {
    Bytes("bolatdsp.dat", BaudRec("  0", "       0") + BaudRec("  1", "  9600") + BaudRec("  3", " 38400") +
                              BaudRec("  3", " 57600"));
    // The rate is looked up during the load, so the index comes first. Two records carry index 3,
    // and the second one's 57600 replaces 38400.
    BaudIndex = 3;
    LoadBaudTable();
    EXPECT_EQ(BaudTable.size(), 4u);
    EXPECT_EQ(SerialBaudRate, 57600);
    BaudIndex = 0;
    LoadBaudTable();
    EXPECT_EQ(SerialBaudRate, 0);
}

TEST_F(StartTablesTest, CommonAndCaptionTexts) {
    ScreenTextFile = "disp.dat";
    text::WriteAllLines((dataDir / "disp.dat").string(), {"0001 OK", "0002 Cancel", "0003 Close", "1901 x", "0008 Station", "0009 Two", "0010 Three"});
    LoadCommonTexts();
    EXPECT_EQ(CommonButtonTexts[2], "Cancel");
    EXPECT_EQ(CaptionTexts[1], "Station");
    AmplifierType = 12;
    LoadCommonTexts();
    EXPECT_EQ(CaptionTexts[3], "Three");
    // Without a "0008" line the last line is taken.
    AmplifierType = 20;
    text::WriteAllLines((dataDir / "disp.dat").string(), {"0001 OK", "0002 Cancel", "0003 Close", "1901 x", "1902 last"});
    LoadCommonTexts();
    EXPECT_EQ(CaptionTexts[1], "last");
}

TEST_F(StartTablesTest, TestSignalBitsByTypeRecord) {
    std::string file;
    for (int type = 1; type <= 14; ++type) {
        std::string rec;
        for (int f = 0; f < 11; ++f) rec += Field(std::to_string(type * 2 + f), 3);  // type 14: 28..38
        file += rec + "\r\n";
    }
    // Each record is 11 fields of 3 characters plus CR and LF, 35 bytes, so type 14 starts at byte
    // 455 and the file ends at 490. Type 20 would start at 665, past the end.
    Bytes("bitpos.dat", file);
    AmplifierType = 14;
    LoadTestSignalBits();
    EXPECT_EQ(TestSignalBits[1], 28);
    EXPECT_EQ(TestSignalBits[11], 38);
    AmplifierType = 20;  // no record: error, values kept
    EXPECT_EQ(ErrorOf([] { LoadTestSignalBits(); }), vb::VbErrInputPastEnd);
    EXPECT_EQ(TestSignalBits[11], 38);
}

TEST_F(StartTablesTest, MissingAndMalformedFilesRaise) {
    std::filesystem::remove(dataDir / "kindsdsp.dat");
    EXPECT_EQ(ErrorOf([] { LoadKindTables(); }), vb::VbErrFileNotFound);
    Bytes("kindsdsp.dat", "");
    // An empty file is an error of its own, input past end, and not an empty table.
    EXPECT_EQ(ErrorOf([] { LoadKindTables(); }), vb::VbErrInputPastEnd);
    Bytes("bolatdsp.dat", BaudRec("  x", "    9600"));
    EXPECT_EQ(ErrorOf([] { LoadBaudTable(); }), vb::VbErrTypeMismatch);
    ScreenTextFile = "disp.dat";
    // The second line is too short to hold a four-digit number and a text.
    text::WriteAllLines((dataDir / "disp.dat").string(), {"0001 OK", "02", "0003 Close", "0008 C"});
    EXPECT_NE(ErrorOf([] { LoadCommonTexts(); }), 0);
}

}  // namespace
}  // namespace twr::app
