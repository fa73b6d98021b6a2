// The Open and Save dialogs' checks of the chosen path: the accepted extensions, the path length
// and the messages of each refusal.
#include <filesystem>
#include <fstream>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/code_page.h"
#include "platform/text/path_util.h"
#include "project/file_dialogs.h"
#include "project/project_state.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

class FileDialogsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetStartup();
        app::ResetMessageService();
        ResetFileDialogs();
        app::DataFolder = dataDir.string() + "/";
        scoped = std::make_unique<forms::ScopedUi>(ui);
    }
    void TearDown() override {
        scoped.reset();
        ResetFileDialogs();
        TwrFixture::TearDown();
    }
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

// A path of exactly `bytes` bytes ending in ".prm".
std::string PathOfBytes(int bytes) { return "/d/" + std::string(static_cast<std::size_t>(bytes - 7), 'x') + ".prm"; }

TEST_F(FileDialogsTest, ChosenPathsAreCheckedBeforeTheyAreUsed) {
    // Double-byte characters count 2 bytes in cp932: 126 of them make a path of 259 bytes.
    auto widePath = [](int characters) {
        std::string path = "/d/";
        for (int i = 0; i < characters; ++i) path += "\xe3\x81\x82";  // HIRAGANA A
        return path + ".prm";
    };
    struct Case {
        bool save;
        std::array<std::string, 2> extensions;
        std::string chosen;  // "" cancels
        std::int16_t result;
        std::vector<std::string> messages;
        std::string pathAfter;  // SelectedFilePath afterwards ("=" the chosen path)
    };
    const Case cases[] = {
        {false, {"prm", ""}, "/data/one.PRM", 1, {}, "="},  // extensions compare ignoring case
        {true, {"prm", ""}, "/data/one.PRM", 1, {}, "="},
        {false, {"ptb", "csv"}, "/data/list.csv", 1, {}, "="},  // the second entry
        {false, {"", "csv"}, "/data/list.csv", 2, {}, ""},      // an empty first entry ends the list
        {false, {"", ""}, "/data/list.prm", 2, {}, ""},         // an empty list matches nothing
        {false, {"pri", ""}, "/data/values.prm", 2, {}, ""},    // another extension: no message
        {false, {"prm", ""}, "/data/prm", 2, {}, ""},           // no "." at all
        {false, {"prm", ""}, "/my.dir/file", 2, {}, ""},        // a "." in a folder name only
        {false, {"prm", ""}, PathOfBytes(259), 1, {}, "="},
        {false, {"prm", ""}, PathOfBytes(260), 2, {"0373"}, ""},   // 260 bytes or more
        {false, {"prm", ""}, "", 2, {}, ""},                       // cancelled
        {true, {"prm", ""}, "/data/two.txt", 2, {"0362"}, "="},    // a refused Save keeps the path
        {true, {"prm", ""}, "/data/two", 1, {}, "/data/two.prm"},  // the default extension is added
        {true, {"prm", ""}, PathOfBytes(259), 1, {}, "="},
        {true, {"prm", ""}, PathOfBytes(260), 2, {"0374"}, "="},
        {true, {"prm", ""}, "", 2, {}, ""},  // cancelled: no path
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.substr(0, 30) + (c.save ? " save" : " open"));
        ui.Clear();
        if (c.chosen.empty())
            ui.PushCancel();
        else
            ui.PushPath(c.chosen);
        for (std::size_t i = 0; i < c.messages.size(); ++i) ui.PushButton(forms::IDOK);
        DialogExtensionList = c.extensions;
        app::SelectedFilePath = "previous";
        std::string folder = "/start";
        const std::int16_t result =
            c.save ? ShowSaveDialog("*.prm|*.prm", "prm", folder) : ShowOpenDialog("*.prm|*.prm", "prm", folder);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(test::ShownMessages(ui, dataDir), c.messages);
        EXPECT_EQ(ui.Requests().at(0).file.initDir, "/start");
        EXPECT_EQ(app::SelectedFilePath, c.pathAfter == "=" ? c.chosen : c.pathAfter);
        if (!(c.save && c.chosen.empty())) {
            EXPECT_EQ(DialogExtensionList, (std::array<std::string, 2>{"", ""}));
        }
        EXPECT_EQ(folder, result == 1 ? text::FolderPart(app::SelectedFilePath) : "/start");
    }
    text::SetCurrentCodePage(text::CodePage::Cp932);
    for (const auto& [characters, result] : {std::pair{126, 1}, std::pair{127, 2}}) {
        ui.Clear();
        ui.PushPath(widePath(characters));
        if (result == 2) ui.PushButton(forms::IDOK);
        DialogExtensionList = {"prm", ""};
        std::string folder;
        EXPECT_EQ(ShowOpenDialog("*.prm|*.prm", "prm", folder), result) << characters;
        EXPECT_EQ(test::ShownMessages(ui, dataDir).size(), result == 2 ? 1u : 0u);
    }
    text::SetCurrentCodePage(text::CodePage::Windows1252);
}

TEST_F(FileDialogsTest, EveryDialogStartsInTheFolderOfTheLastChoice) {
    ui.PushPath("/data/x/a.prm");
    ui.PushPath("/data/y/b.gpf");
    DialogExtensionList = {"prm", ""};
    ASSERT_EQ(ShowOpenDialog("*.prm|*.prm", "prm", app::ProjectFolder), 1);
    EXPECT_EQ(app::ProjectFolder, "/data/x");
    DialogExtensionList = {"gpf", ""};
    ASSERT_EQ(ShowSaveDialog("*.gpf|*.gpf", "gpf", app::ProjectFolder), 1);
    EXPECT_EQ(ui.Requests().at(1).file.initDir, "/data/x");
    EXPECT_EQ(app::ProjectFolder, "/data/y");
}

TEST_F(FileDialogsTest, DroppedPathsAreCheckedForTheWindow) {
    const std::filesystem::path folder = tempDir / "drop";
    std::filesystem::create_directories(folder / "graph.gpf");
    const std::string file = (folder / "wave.GPF").string();
    std::ofstream(file) << "x";
    struct Case {
        std::string path;
        std::int16_t busy;
        std::int16_t result;
        std::vector<std::string> messages;
        bool pathKept;
    };
    const Case cases[] = {
        {file, 0, -1, {}, true},         // GPF passes for "gpf"
        {file, -1, 0, {"0386"}, false},  // the window is busy
        {PathOfBytes(260), 0, 0, {"0373"}, false},
        {"  ", 0, 0, {}, false},  // blank: no message unless busy
        {"", -1, 0, {"0386"}, false},
        {(folder / "wave.prm").string(), 0, 0, {"0362"}, false},
        {(folder / "graph.gpf").string(), 0, 0, {"0387"}, false},   // a folder
        {(folder / "missing.gpf").string(), 0, 0, {"0039"}, true},  // cannot be examined
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.substr(0, 60));
        ui.Clear();
        for (std::size_t i = 0; i < c.messages.size(); ++i) ui.PushButton(forms::IDOK);
        app::SelectedFilePath = c.path;
        EXPECT_EQ(CheckFilePath("gpf", c.busy), c.result);
        EXPECT_EQ(test::ShownMessages(ui, dataDir), c.messages);
        EXPECT_EQ(app::SelectedFilePath, c.pathKept ? c.path : "");
    }
}

TEST_F(FileDialogsTest, ProjectFlagsAreSetAndClearedTogether) {
    SetProjectOpen(true);
    EXPECT_TRUE(ProjectOpen);
    EXPECT_TRUE(ProjectHasFolder);
    SetProjectOpen(false);
    EXPECT_FALSE(ProjectOpen);
    EXPECT_FALSE(ProjectHasFolder);
}

}  // namespace
}  // namespace twr::project
