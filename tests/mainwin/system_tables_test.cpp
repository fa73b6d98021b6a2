// The readers of the system table files, on the installed files and on small files that show
// the parsing rules.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "mainwin/system_tables.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

class SystemTablesTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::DataFolder = dataDir.string() + "/";
    }
    void Put(const std::string& name, const std::string& bytes) {
        text::WriteFileBytes((dataDir / name).string(), bytes, false);
    }
    template <class F>
    int ErrorOf(F read) {
        try {
            read();
        } catch (const vb::VbError& e) {
            return e.number;
        }
        return 0;
    }
};

TEST_F(SystemTablesTest, InstalledFilesAgreeWithEachOther) {
    const auto kinds = ReadKindRows();
    ASSERT_FALSE(kinds.empty());
    // Every model row has its classes, and every class names a model row.
    const auto classes = ReadClassRows();
    for (const KindRow& k : kinds) {
        bool found = false;
        for (const ClassRow& c : classes) found |= c.kindCode == k.kindCode && c.subKind == k.subKind;
        EXPECT_TRUE(found) << k.kindCode << "/" << k.subKind;
        EXPECT_EQ(k.name.find_last_not_of(' ') + 1, k.name.size());
    }
    EXPECT_EQ(ReadStationLabels().size(), 32u);
    EXPECT_EQ(ReadStationLabels()[10], "10");
    EXPECT_EQ(ReadPortRows().front(), "COM1");
    const auto com = ReadComRows();
    ASSERT_GE(com.size(), 3u);
    EXPECT_EQ(com[1].text, "USB");
    EXPECT_EQ(com[2].code, "ZM48D");
    EXPECT_FALSE(ReadAxisSelection().empty());
    // The sample special set of the generated data folder, in its folder there.
    const auto special = ReadSpecialKindRows();
    ASSERT_EQ(special.size(), 1u);
    EXPECT_EQ(special[0].specialNumber, 105);
    EXPECT_EQ(special[0].kindCode, 21);
    EXPECT_TRUE(std::filesystem::exists(special[0].folder + "VERSION_TOKU.dat")) << special[0].folder;
}

TEST_F(SystemTablesTest, RecordAndLineRules) {
    // Three kinds records and a short fourth one without its line end.
    std::string kinds;
    for (const char* r : {"20 0 MODEL-A", "21 1 MODEL-B", "2  3 MODEL-C"})
        kinds += std::string(r) + std::string(53 - std::string(r).size(), ' ') + "\r\n";
    Put("kindsdsp.dat", kinds + "22 0 SHORT");
    const auto rows = ReadKindRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].kindCode, 21);
    EXPECT_EQ(rows[1].subKind, 1);
    EXPECT_EQ(rows[1].name, "MODEL-B");
    EXPECT_EQ(rows[2].kindCode, 2);

    // A last line without CR LF still counts (the row count rounds up).
    Put("portdsp.dat", "COM1\r\nCOM2\r\nCOM3");
    EXPECT_EQ(ReadPortRows(), (std::vector<std::string>{"COM1", "COM2", "COM3"}));

    Put("comdisp.dat", "0 Serial                \r\nKX20  Route  via  USB   \r\n");
    const auto com = ReadComRows();
    ASSERT_EQ(com.size(), 2u);
    EXPECT_EQ(com[1].code, "KX20");
    EXPECT_EQ(com[1].text, "Route  via  USB");  // inner blanks kept

    Put("KINDSDSP_TOKU.dat",
        "20,0,\"Special, long\",7,entry,,,,,,,,,,,C:\\sp\\set7\r\n"
        "21, 1 , Plain ,8,e2,,,,,,,,,,,sets\\set8\r\n"
        "\r\n"
        "22,0,No folder,9,e3,,,,,,,,,,,\r\n");
    const auto special = ReadSpecialKindRows();
    ASSERT_EQ(special.size(), 3u);
    EXPECT_EQ(special[0].name, "Special, long");
    EXPECT_EQ(special[0].specialNumber, 7);
    EXPECT_EQ(special[0].folder, "/sp/set7/");
    EXPECT_EQ(special[1].subKind, 1);
    EXPECT_EQ(special[1].name, "Plain");
    EXPECT_EQ(special[1].folder, app::DataFolder + "sets/set8/");  // inside the data folder
    EXPECT_EQ(special[2].specialNumber, 9);                        // an empty last field still counts
    EXPECT_EQ(special[2].folder, "");
}

TEST_F(SystemTablesTest, FilesTheReadersRefuse) {
    Put("comdisp.dat", "0 Serial                \r\nNO-BLANK-IN-THIS-LINE-24\r\n");
    EXPECT_EQ(ErrorOf(ReadComRows), vb::VbErrInvalidCall);
    Put("portdsp.dat", "A\r\nB\r\nC\r\n");  // 9 bytes: room for 2 rows of 6, 3 lines
    EXPECT_EQ(ErrorOf(ReadPortRows), vb::VbErrSubscript);
    Put("stadisp.dat", "");
    EXPECT_EQ(ErrorOf(ReadStationLabels), vb::VbErrInputPastEnd);
    Put("KINDSDSP_TOKU.dat", "20,0,cut short\r\n");
    EXPECT_EQ(ErrorOf(ReadSpecialKindRows), vb::VbErrInputPastEnd);
    std::filesystem::remove(dataDir / "kindsdsp.dat");
    EXPECT_EQ(ErrorOf(ReadKindRows), vb::VbErrFileNotFound);
    std::filesystem::remove(dataDir / "clsdisp.dat");
    EXPECT_TRUE(ReadClassRows().empty());
    Put("AxisSelection.DAT", "");
    EXPECT_TRUE(ReadAxisSelection().empty());
}

}  // namespace
