// The Open and Save dialogs' checks of the chosen path: the accepted extensions, the path length
// and the messages of each refusal.
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/scripted_ui.h"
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

TEST_F(FileDialogsTest, ChosenPathsAreCheckedBeforeTheyAreUsed) {
    const std::string longPath = "/tmp/" + std::string(255, 'x') + ".prm";
    struct Case {
        bool save;
        std::array<std::string, 2> extensions;
        std::string chosen;  // "" cancels
        std::int16_t result;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {false, {"prm", ""}, "/data/one.PRM", 1, {}},              // extensions compare ignoring case
        {false, {"ptb", "csv"}, "/data/list.csv", 1, {}},           // the second entry
        {false, {"", "csv"}, "/data/list.csv", 2, {}},              // an empty first entry ends the list
        {false, {"pri", ""}, "/data/values.prm", 2, {}},            // another extension: no message
        {false, {"prm", ""}, longPath, 2, {"0373"}},                // 260 bytes or more
        {false, {"prm", ""}, "", 2, {}},                            // cancelled
        {true, {"prm", ""}, "/data/two.txt", 2, {"0362"}},
        {true, {"prm", ""}, "/data/two", 1, {}},                    // the default extension is added
        {true, {"prm", ""}, longPath, 2, {"0374"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.substr(0, 30));
        ui.Clear();
        if (c.chosen.empty()) ui.PushCancel();
        else ui.PushPath(c.chosen);
        for (std::size_t i = 0; i < c.messages.size(); ++i) ui.PushButton(forms::IDOK);
        DialogExtensionList = c.extensions;
        app::SelectedFilePath = "previous";
        std::string folder = "/start";
        const std::int16_t result = c.save ? ShowSaveDialog("*.prm|*.prm", "prm", folder) : ShowOpenDialog("*.prm|*.prm", "prm", folder);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(test::ShownMessages(ui, dataDir), c.messages);
        EXPECT_EQ(ui.Requests().at(0).file.initDir, "/start");
        EXPECT_EQ(DialogExtensionList, (std::array<std::string, 2>{"", ""}));
        if (result == 1) {
            EXPECT_EQ(folder, "/data");
            EXPECT_EQ(app::SelectedFilePath.substr(0, 6), "/data/");
        } else {
            EXPECT_EQ(folder, "/start");
        }
    }
    EXPECT_EQ(app::SelectedFilePath, "previous");  // the last case: a refused path changes nothing
}

TEST_F(FileDialogsTest, ProjectFlagsAreSetAndClearedTogether) {
    SetProjectOpen(true);
    EXPECT_EQ(ProjectOpen, 1);
    EXPECT_EQ(ProjectHasFolder, 1);
    SetProjectOpen(false);
    EXPECT_EQ(ProjectOpen, 0);
    EXPECT_EQ(ProjectHasFolder, 0);
}

}  // namespace
}  // namespace twr::project
