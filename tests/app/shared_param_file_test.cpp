// The parameter image shared with a host tool: its file (generation 0) and HostParamImage
// (generations 1 and 2), the word positions, the transfer flag and the launcher notice.
#include "app/shared_param_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/selection_state.h"
#include "app/start_state.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

constexpr std::size_t kImageBytes = 32 * 480;

class SharedParamFileTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetMessageService();
        ResetStartup();
        ResetSelectionState();
        ResetSharedParamFile();
        ResetModelTables();
        DataFolder = dataDir.string() + "/";
        LoadMessageFileIndex();
        scoped = std::make_unique<forms::ScopedUi>(ui);
        for (int i = 0; i < 10; ++i) ui.PushButton(kButtonOk);
        WorkFolder = (tempDir / "work").string() + "/";
        HostToolCode = "KT1P";
        std::filesystem::create_directories(tempDir / "work" / "KT1P");
        // Groups: PA of 20 parameters, PG of 5 (not in the image), PB of 10, PH of 3, PC of 4.
        const char* groups[][2] = {{" PA", "0020"}, {" PG", "0005"}, {" PB", "0010"}, {" PH", "0003"}, {" PC", "0004"}};
        for (std::size_t g = 0; g < std::size(groups); ++g) {
            ParamGroupTable[g].GroupNo = std::to_string(g);
            ParamGroupTable[g].GroupName = groups[g][0];
            ParamGroupTable[g].ParamCount = groups[g][1];
        }
    }
    void TearDown() override {
        scoped.reset();
        ResetStartup();
        ResetSharedParamFile();
        ResetModelTables();
        TwrFixture::TearDown();
    }

    // The image of the host of generation `kind`: the file or HostParamImage.
    void PutImage(int kind, const std::string& image) {
        HostToolKind = static_cast<std::int16_t>(kind);
        if (kind == 0) {
            std::ofstream(SharedParameterFilePath(), std::ios::binary) << image;
        } else {
            HostParamImage = image;
        }
    }
    std::string Image() const {
        if (HostToolKind != 0) return HostParamImage;
        std::ifstream in(SharedParameterFilePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Shown() const { return test::ShownMessages(ui, dataDir); }

    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(SharedParamFileTest, SingleWordsLandAtTheirPositionInBothForms) {
    struct Case {
        std::int16_t station, group, number;
        const char* text;
        std::size_t at;  // byte offset in the image
        const char* bytes;
    };
    const Case cases[] = {
        {1, 0, 1, "0000FFFF", 0, "\xFF\xFF"},              // an eight-digit word gives its last four
        {1, 0, 19, "12", 36, "\x12\x00"},                  // two digits are the high byte
        {2, 0, 1, " 1A0F ", 480, "\x1A\x0F"},              // station 2 starts at byte 480
        {1, 2, 3, "0102", 2 * (20 + 2), "\x01\x02"},       // PB after PA; PG takes no words
        {1, 4, 4, "ABCD", 2 * (20 + 10 + 3), "\xAB\xCD"},  // PC after PB; PH takes none
        {32, 4, 4, "0304", 31 * 480 + 66, "\x03\x04"},     // station 32's last parameter word
    };
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " " + c.text);
            const std::string before(kImageBytes, '\x55');
            PutImage(kind, before);
            ASSERT_EQ(WriteSharedParameter(c.station, c.group, c.number, c.text), -1);
            std::string expected = before;
            expected.replace(c.at, 2, std::string(c.bytes, 2));
            EXPECT_EQ(Image(), expected);
            EXPECT_FALSE(HostTransferBusy);
        }
    }
    EXPECT_TRUE(Shown().empty());
}

TEST_F(SharedParamFileTest, HostOnlyGroupsAndParametersOutsideTheGroupWriteNothing) {
    const std::string before(kImageBytes, '\x55');
    PutImage(1, before);
    // A PH parameter is not in the image: done, nothing written (even while a transfer runs).
    HostTransferBusy = true;
    EXPECT_EQ(WriteSharedParameter(1, 3, 1, "FFFF"), -1);
    HostTransferBusy = false;
    // A number the group does not have would overwrite a neighbour: "0039".
    EXPECT_EQ(WriteSharedParameter(1, 0, 21, "FFFF"), 0);
    EXPECT_EQ(WriteSharedParameter(1, 0, 0, "FFFF"), 0);
    EXPECT_EQ(WriteSharedParameter(33, 0, 1, "FFFF"), 0);
    EXPECT_EQ(Image(), before);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0039", "0039", "0039"}));
    EXPECT_FALSE(HostTransferBusy);
}

TEST_F(SharedParamFileTest, BlockWritesKeepTheSpecialCode) {
    for (int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        std::string image(kImageBytes, '\0');
        image[480 + 478] = 7;
        image[480 + 479] = 1;
        PutImage(kind, image);
        for (std::size_t k = 0; k < kSharedParamWordCount; ++k) SharedParamWords[k] = "FFFF";
        ASSERT_EQ(WriteSharedParameterFile(2), -1);
        const std::string after = Image();
        ASSERT_EQ(after.size(), kImageBytes);
        EXPECT_EQ(after.substr(480, 478), std::string(478, '\xFF'));
        EXPECT_EQ(after.substr(480 + 478, 2), "\x07\x01");
        EXPECT_EQ(after.substr(0, 480), std::string(480, '\0'));
    }
}

TEST_F(SharedParamFileTest, TheTransferFlagGuardsEveryOperationForItsOwner) {
    PutImage(1, std::string(kImageBytes, '\0'));
    HostTransferBusy = true;
    EXPECT_EQ(ReadSharedParameterFile(1), 0);
    EXPECT_EQ(WriteSharedParameterFile(1), 0);
    EXPECT_EQ(WriteSharedParameter(1, 0, 1, "0001"), 0);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0314", "0314", "0314"}));
    EXPECT_TRUE(HostTransferBusy);
    EXPECT_EQ(Image(), std::string(kImageBytes, '\0'));
    // The survey of the block settings runs inside another transfer and leaves its flag set.
    HostParamImage[36] = '\x00';
    HostParamImage[37] = '\x0B';
    HostParamImage[31 * 480 + 36] = '\x1A';
    EXPECT_EQ(ReadSharedParameterRecords(), -1);
    EXPECT_TRUE(HostTransferBusy);
    EXPECT_EQ(StationBlockSettings[0], "000B");
    EXPECT_EQ(StationBlockSettings[1], "0000");
    EXPECT_EQ(StationBlockSettings[31], "1A00");
    HostTransferBusy = false;
    EXPECT_EQ(ReadSharedParameterRecords(), -1);
    EXPECT_FALSE(HostTransferBusy);
    // The code writer returns silently while a transfer runs.
    HostTransferBusy = true;
    WriteSharedStationBlocks({"1"}, {{"7", "1"}}, false);
    EXPECT_EQ(Image().substr(478, 2), std::string(2, '\0'));
    EXPECT_EQ(Shown().size(), 3u);
}

TEST_F(SharedParamFileTest, StationCodesGoIntoTheirBlocks) {
    const std::vector<std::array<std::string, 2>> codes = {{"7", "1"}, {"99", "12"}, {"5", "5"}};
    struct Case {
        const char* what;
        std::vector<std::string> hostList;
        std::vector<std::string> stations;
        bool hostListFlag;
        std::vector<int> written;  // station numbers, in the order of the codes
    };
    const Case cases[] = {
        {"host list up to its first empty entry", {"2", "32", "", "4"}, {}, true, {2, 32}},
        {"given numbers up to the first 0", {"9"}, {"3", "1", "0", "4"}, false, {3, 1}},
    };
    for (int kind : {0, 1}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(kind) + " " + c.what);
            PutImage(kind, std::string(kImageBytes, '\0'));
            HostStationList = c.hostList;
            WriteSharedStationBlocks(c.stations, codes, c.hostListFlag);
            std::string expected(kImageBytes, '\0');
            for (std::size_t i = 0; i < c.written.size(); ++i) {
                const std::size_t base = static_cast<std::size_t>(c.written[i] - 1) * 480;
                expected[base + 478] = static_cast<char>(std::stoi(codes[i][0]));
                expected[base + 479] = static_cast<char>(std::stoi(codes[i][1]));
            }
            EXPECT_EQ(Image(), expected);
            EXPECT_FALSE(HostTransferBusy);
        }
    }
    EXPECT_TRUE(Shown().empty());
    // A code beyond a byte is a run-time error ("0039"), not a wrapped value.
    PutImage(1, std::string(kImageBytes, '\0'));
    WriteSharedStationBlocks({"1"}, {{"256", "1"}}, false);
    EXPECT_EQ(Image(), std::string(kImageBytes, '\0'));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_FALSE(HostTransferBusy);
}

// The image is the host tool's: nothing creates the file, nothing reads or writes past its end.
TEST_F(SharedParamFileTest, AMissingFileOrAShortImageIsAnErrorAndCreatesNothing) {
    HostToolKind = 0;
    const std::filesystem::path file = SharedParameterFilePath();
    EXPECT_EQ(ReadSharedParameterFile(1), 0);
    EXPECT_EQ(WriteSharedParameterFile(1), 0);
    EXPECT_EQ(WriteSharedParameter(1, 0, 1, "0001"), 0);
    EXPECT_EQ(ReadSharedParameterRecords(), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    // An image of two blocks: station 3 is beyond its end, whichever form it has.
    for (int kind : {0, 1}) {
        PutImage(kind, std::string(960, '\0'));
        EXPECT_EQ(ReadSharedParameterFile(3), 0);
        EXPECT_EQ(WriteSharedParameterFile(3), 0);
        EXPECT_EQ(WriteSharedParameter(3, 0, 1, "0001"), 0);
        EXPECT_EQ(Image(), std::string(960, '\0'));
        EXPECT_FALSE(HostTransferBusy);
    }
    const std::vector<std::string> shown = Shown();
    EXPECT_EQ(shown, std::vector<std::string>(shown.size(), "0012"));
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_NE(ui.Requests().at(0).text.find("53"), std::string::npos) << ui.Requests().at(0).text;
    EXPECT_NE(ui.Requests().at(4).text.find("62"), std::string::npos) << ui.Requests().at(4).text;
}

// A generation-0 host's launcher window hears of every write of parameter words, once each;
// the code writer sends nothing.
TEST_F(SharedParamFileTest, WritesOfWordsTellTheLauncherWindow) {
    int notices = 0;
    const winmsg::HWND launcher =
        winmsg::CreateWindow("LNCH - KT1P x", [&](winmsg::HWND, UINT message, winmsg::WPARAM, winmsg::LPARAM l) {
            const auto* r = reinterpret_cast<const winmsg::COPYDATASTRUCT*>(l);
            if (message == winmsg::WM_COPYDATA && r->dwData == 1 && r->cbData == 0) ++notices;
            return winmsg::LRESULT{0};
        });
    ASSERT_NE(launcher, 0u);
    PutImage(0, std::string(kImageBytes, '\0'));
    ASSERT_EQ(WriteSharedParameterFile(1), -1);
    ASSERT_EQ(WriteSharedParameter(1, 0, 1, "0001"), -1);
    EXPECT_EQ(notices, 2);
    WriteSharedStationBlocks({"1"}, {{"1", "0"}}, false);
    ASSERT_EQ(ReadSharedParameterFile(1), -1);
    EXPECT_EQ(notices, 2);
    // A newer host gets no notice (its reply comes from the window that changed the image).
    PutImage(1, std::string(kImageBytes, '\0'));
    ASSERT_EQ(WriteSharedParameter(1, 0, 1, "0001"), -1);
    EXPECT_EQ(notices, 2);
    winmsg::DestroyWindow(launcher);
}

}  // namespace
}  // namespace twr::app
