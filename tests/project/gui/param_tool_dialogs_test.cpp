// The file dialogs the parameter tools reach through params::Hooks(): project::Wire() fills them
// with the common dialogs, which take the tools' accepted extensions.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "params/hooks.h"
#include "params/param_copy_file.h"
#include "platform/forms/form.h"
#include "platform/forms/scripted_ui.h"
#include "project/file_dialogs.h"
#include "project/wiring.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

class ParamToolDialogsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetFileDialogs();
        Wire();
    }
    void TearDown() override {
        params::ResetParamCopy();
        ResetFileDialogs();
        forms::ResetForms();
        forms::ClearFormTypes();
        app::ResetStartup();
        TwrFixture::TearDown();
    }
    test::QtApp app;
    forms::ScriptedUi ui;
    // Built on `ui`, hence declared after it. As a member it is in place before SetUp and until
    // after TearDown.
    forms::ScopedUi scopedUi{ui};
};

TEST_F(ParamToolDialogsTest, TheDialogsAcceptOnlyTheToolsExtensions) {
    // Result 1 means the path was accepted, 2 that it was refused or the dialog cancelled. An
    // empty `chosen` stands for Cancel.
    struct Case {
        bool save;
        const char* chosen;
        std::int16_t result;
    };
    const Case cases[] = {
        {false, "/data/set.prc", 1},
        {true, "/data/set.prc", 1},
        {false, "/data/set.prm", 2},
        {true, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chosen) + (c.save ? " save" : " open"));
        // Drops answers the previous round left unused.
        ui.Clear();
        if (*c.chosen)
            ui.PushPath(c.chosen);
        else
            ui.PushCancel();
        // Answers for message boxes a refusal may show; rounds without a message leave them in the
        // queue.
        for (int i = 0; i < 2; ++i) ui.PushButton(1);
        // Made anew each round because the dialog can change it to the chosen file's folder.
        std::string folder = "/data/";
        const auto& dialog = c.save ? params::Hooks().saveFileDialog : params::Hooks().openFileDialog;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog("*.prc|*.prc", "prc", {"prc", ""}, folder), c.result);
        // The third round follows two accepted ones, so its empty path shows that a refusal clears
        // the earlier choice.
        EXPECT_EQ(app::SelectedFilePath, c.result == 1 ? std::string(c.chosen) : std::string());
    }
}

}  // namespace
}  // namespace twr::project
