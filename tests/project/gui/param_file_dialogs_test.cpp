// The parameter tools' Open and Save dialogs as project::Wire() fills them: the tool's filter,
// default extension and start folder reach the dialog, the accepted extensions are the tool's,
// and the chosen path comes back in SelectedFilePath.
#include <filesystem>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "params/hooks.h"
#include "platform/forms/scripted_ui.h"
#include "project/file_dialogs.h"
#include "project/wiring.h"
#include "support/qt_application.h"
#include "support/shown_messages.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

class ParamFileDialogsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        TwrFixture::SetUp();
        app::ResetStartup();
        app::ResetMessageService();
        ResetFileDialogs();
        app::DataFolder = dataDir.string() + "/";
        scoped = std::make_unique<forms::ScopedUi>(ui);
        Wire();
    }
    void TearDown() override {
        scoped.reset();
        params::Hooks().openFileDialog = nullptr;
        params::Hooks().saveFileDialog = nullptr;
        ResetFileDialogs();
        TwrFixture::TearDown();
    }
    forms::ScriptedUi ui;
    std::unique_ptr<forms::ScopedUi> scoped;
};

TEST_F(ParamFileDialogsTest, TheDialogsTakeTheToolsExtensions) {
    const std::array<std::string, 2> prm{"prm", ""};
    std::string folder = "/start";
    ui.PushPath("/data/old.PRM");
    EXPECT_EQ(params::Hooks().openFileDialog("*.prm|*.prm", "prm", prm, folder), 1);
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].kind, forms::UiRequestKind::OpenFile);
    EXPECT_EQ(ui.Requests()[0].file.filter, "*.prm|*.prm");
    EXPECT_EQ(ui.Requests()[0].file.defaultExt, "prm");
    EXPECT_EQ(ui.Requests()[0].file.initDir, "/start");
    EXPECT_EQ(app::SelectedFilePath, "/data/old.PRM");
    EXPECT_EQ(folder, "/data");
    EXPECT_EQ(DialogExtensionList, (std::array<std::string, 2>{}));  // emptied when the dialog ends

    // Another extension: the Open dialog refuses it without a word, the Save dialog with "0362".
    ui.Clear();
    ui.PushPath("/data/old.csv");
    EXPECT_EQ(params::Hooks().openFileDialog("*.prm|*.prm", "prm", prm, folder), 2);
    EXPECT_TRUE(app::SelectedFilePath.empty());
    ui.PushPath("/data/new.csv");
    ui.PushButton(1);
    EXPECT_EQ(params::Hooks().saveFileDialog("*.prm|*.prm", "prm", prm, folder), 2);
    EXPECT_EQ(test::ShownMessages(ui, dataDir), std::vector<std::string>{"0362"});
    // A name without an extension gets the default one.
    ui.Clear();
    ui.PushPath("/data/new");
    EXPECT_EQ(params::Hooks().saveFileDialog("*.prm|*.prm", "prm", prm, folder), 1);
    EXPECT_EQ(app::SelectedFilePath, "/data/new.prm");
}

}  // namespace
}  // namespace twr::project
