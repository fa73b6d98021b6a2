// Help topics: the help index lookup, opening a topic through the viewer with the messages of its
// failures, and closing the help windows, over index files written into the fixture's data folder.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/message_service.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// A 31-byte record of syshelp.idx from its key columns (1-9) and file name.
std::string Record(const std::string& key, const std::string& file) {
    std::string r = key;
    r.resize(9, ' ');
    r += file;
    r.resize(29, ' ');
    return r + "\r\n";
}

class RecordingViewer final : public HelpViewer {
public:
    bool answer = true;
    std::vector<std::pair<std::string, std::int32_t>> shown;
    std::vector<std::string> closed;
    bool ShowTopic(const std::string& path, std::int32_t topic) override {
        shown.emplace_back(path, topic);
        return answer;
    }
    void CloseAll(const std::string& path) override { closed.push_back(path); }
};

class HelpTopicsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetMessageService();
        ResetHelpTopics();
        DataFolder = dataDir.string() + "/";
        AmplifierType = 21;
        AmplifierSubKind = 1;
        BufferFlag = true;
        WriteIndex(Record("20 0 0", "first.htm") + Record("2  1 0", "two-left.htm") +
                   Record(" 2 1 1", "two-right.htm") + Record("21 1 1", "model.htm") + Record("20 0 0", "second.htm") +
                   Record("22", "blank-keys.htm") +
                   // A piece of a record at the end is not read.
                   Record("23 0 0", "cut.htm").substr(0, 20));
        SetHelpViewer(&viewer);
    }
    void TearDown() override {
        ResetHelpTopics();
        TwrFixture::TearDown();
    }
    void WriteIndex(const std::string& bytes) {
        text::WriteFileBytes((dataDir / "syshelp.idx").string(), bytes, false);
    }
    std::string InData(const std::string& name) const { return dataDir.string() + "/" + name; }

    RecordingViewer viewer;
    forms::ScriptedUi ui;
    forms::ScopedUi scoped{ui};
};

TEST_F(HelpTopicsTest, IndexLookupReadsKeysAsNumbersAndTheLastMatchWins) {
    struct Case {
        std::int16_t type, subKind, buffer;
        std::string file;
    };
    const std::vector<Case> cases = {
        {20, 0, 0, "second.htm"},      // two records for one model: the later one
        {2, 1, 0, "two-left.htm"},     // "2 " is 2
        {2, 1, 1, "two-right.htm"},    // " 2" is 2
        {22, 0, 0, "blank-keys.htm"},  // blank fields are 0
        {23, 0, 0, ""},                // only in the cut-off piece
        {21, 1, 0, ""},                // the buffer kind differs
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(FindHelpFileName(c.type, c.subKind, c.buffer), c.file);
    }
}

TEST_F(HelpTopicsTest, OpensTheTopicOfTheCurrentOrTheGivenModel) {
    // Type 0: the current model decides and the other two arguments are ignored.
    EXPECT_EQ(FindHelpTopic(2005, 0, 3, 3), -1);
    // An explicit model opens its own file, whatever the current one is.
    EXPECT_EQ(FindHelpTopic(10, 20, 0, 0), -1);
    const std::vector<std::pair<std::string, std::int32_t>> expected = {{InData("model.htm"), 2005},
                                                                        {InData("second.htm"), 10}};
    EXPECT_EQ(viewer.shown, expected);
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(HelpTopicsTest, FailuresShowTheirMessageAndGiveZero) {
    struct Case {
        std::string what;
        std::int16_t type;
        bool viewerAnswer, withViewer, withIndex;
        std::string title, detail;
        std::size_t viewerCalls;
    };
    const std::vector<Case> cases = {
        {"viewer cannot show the file", 0, false, true, true, "Missing", "", 1},
        {"no record for the model", 24, true, true, true, "Missing", "", 0},
        {"no viewer", 0, true, false, true, "Missing", "", 0},
        {"no index", 0, true, true, false, "Error", "53", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        viewer.shown.clear();
        viewer.answer = c.viewerAnswer;
        SetHelpViewer(c.withViewer ? &viewer : nullptr);
        if (!c.withIndex) std::filesystem::remove(dataDir / "syshelp.idx");
        const std::size_t before = ui.Requests().size();
        ui.PushButton(forms::IDOK);
        EXPECT_EQ(FindHelpTopic(400, c.type, 0, 0), 0);
        ASSERT_EQ(ui.Requests().size(), before + 1);
        const forms::UiRequest& box = ui.Requests().back();
        EXPECT_EQ(box.title, c.title);
        EXPECT_EQ(box.style, kStyleExclamation);
        if (!c.detail.empty()) {
            EXPECT_EQ(text::Right(box.text, 2), c.detail);
        }
        EXPECT_EQ(viewer.shown.size(), c.viewerCalls);
    }
}

TEST_F(HelpTopicsTest, ClosingTheHelpWindowsIsQuietWhateverFails) {
    CloseHelpWindows();
    EXPECT_EQ(viewer.closed, std::vector<std::string>{InData("model.htm")});

    AmplifierType = 24;  // no record
    CloseHelpWindows();
    AmplifierType = 21;
    std::filesystem::remove(dataDir / "syshelp.idx");
    CloseHelpWindows();
    SetHelpViewer(nullptr);
    CloseHelpWindows();
    EXPECT_EQ(viewer.closed.size(), 1u);
    EXPECT_TRUE(ui.Requests().empty());
}

// The data folder as installed: every model and buffer kind the program offers has a help file.
using InstalledHelpTest = test::TwrFixture;

TEST_F(InstalledHelpTest, TheIndexGivesEveryOfferedModelAnExistingHelpFile) {
    ResetAppState();
    DataFolder = dataDir.string() + "/";
    const std::string classes = text::ReadFileBytes(DataFolder + "clsdisp.dat");
    ASSERT_FALSE(classes.empty());
    for (std::size_t at = 0; at + 31 <= classes.size(); at += 31) {
        const std::string record = classes.substr(at, 31);
        SCOPED_TRACE(record);
        const auto type = static_cast<std::int16_t>(vb::Val(record.substr(0, 2)));
        const auto subKind = static_cast<std::int16_t>(vb::Val(record.substr(3, 1)));
        const auto buffer = static_cast<std::int16_t>(vb::Val(record.substr(5, 1)));
        const std::string file = FindHelpFileName(type, subKind, buffer);
        ASSERT_FALSE(file.empty());
        EXPECT_TRUE(std::filesystem::is_regular_file(dataDir / file));
    }
}

}  // namespace
}  // namespace twr::app
