// The main window's File Save as the advanced gain search uses it for a measurement the wizard
// asked for: the window kind, filter and extension it is handed, the Save dialog, then the
// writer that kind registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "advgs/gui/wizard_page.h"
#include "advgs/io/io_hooks.h"
#include "advgs/io/test_run.h"
#include "advgs/wiring.h"
#include "analyzer/hooks.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "graph/hooks.h"
#include "main_window_fixture.h"
#include "mainwin/file_menu.h"
#include "mainwin/wiring.h"
#include "support/qt_application.h"

namespace twr::mainwin {
namespace hea_measure_save_test {

class HeaMeasureSaveTest : public test::MainWindowFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        PrepareMainWindow();
        Wire();
        ShowMainWindow();
        app::ProjectFolder = tempDir.string();
        // The machine analyzer's writer stands in for its folder: it writes the path it is given.
        app::WindowFileOperations files;
        files.save = [this] {
            written.push_back(app::SelectedFilePath);
            std::ofstream(app::SelectedFilePath) << "analyzer data";
        };
        app::RegisterWindowFileOperations(9, std::move(files));
    }
    void TearDown() override {
        app::ResetWindowFileOperations();
        MainWindowFixture::TearDown();
    }
    test::QtApp qt;
    std::vector<std::string> written;
};

TEST_F(HeaMeasureSaveTest, SavesThroughTheWriterOfTheGivenKind) {
    ASSERT_TRUE(advgs::Io().saveWindowFile);
    const std::string path = (tempDir / "position1.hgf").string();
    ui.PushPath(path);
    advgs::Io().saveWindowFile(9, "*.hgf|*.hgf", "hgf", "hgf");
    EXPECT_EQ(WindowKind, 9);
    EXPECT_EQ(written, std::vector<std::string>{path});
    EXPECT_EQ(app::SelectedFilePath, path);
    EXPECT_TRUE(std::filesystem::exists(path));

    // Another extension than the one accepted: refused, nothing written.
    ui.Clear();
    for (int i = 0; i < 3; ++i) ui.PushButton(1);
    ui.PushPath((tempDir / "position2.gpf").string());
    advgs::Io().saveWindowFile(9, "*.hgf|*.hgf", "hgf", "hgf");
    EXPECT_EQ(written.size(), 1U);

    // A cancelled dialog: nothing written, no path left.
    ui.Clear();
    ui.PushCancel();
    advgs::Io().saveWindowFile(9, "*.hgf|*.hgf", "hgf", "hgf");
    EXPECT_EQ(written.size(), 1U);
    EXPECT_TRUE(app::SelectedFilePath.empty());
}

// The measuring windows' hooks as the program wires them: the analyzer's finished measurement
// saved through the main window and registered with the wizard, which closes the analyzer; the
// graph window's wait asking the amplifier whether the move has ended.
TEST_F(HeaMeasureSaveTest, TheMeasuringWindowsHooksReachTheWizard) {
    advgs::Wire();
    std::vector<std::string> registered;
    advgs::Io().inputHgfFileName = [&](const std::string& p) { registered.push_back(p); };
    advgs::SetWizardFrameIndex(1);  // the machine page
    app::HeaAwaitMeasure = true;
    const std::string path = (tempDir / "machine.hgf").string();
    ui.Clear();
    ui.PushButton(app::kButtonYes);
    ui.PushPath(path);
    EXPECT_EQ(analyzer::Hooks().saveMeasurementForHea(0), -1);
    EXPECT_EQ(written, std::vector<std::string>{path});
    EXPECT_EQ(registered, std::vector<std::string>{path});
    // On the command page the analyzer's measurement is not taken: the window stays.
    advgs::SetWizardFrameIndex(2);
    ui.Clear();
    ui.PushButton(app::kButtonYes);
    EXPECT_EQ(analyzer::Hooks().saveMeasurementForHea(0), 0);
    EXPECT_EQ(registered.size(), 1U);
    advgs::ClearWizardFrameIndex();
    advgs::Io().inputHgfFileName = nullptr;  // the stand-in wizard is gone
    app::HeaAwaitMeasure = false;

    ASSERT_TRUE(graph::Hooks().pollRunStatus);
    ASSERT_EQ(control->SetServoOn(1), S_OK);      // a measurement waits for its move only with the servo on
    EXPECT_TRUE(graph::Hooks().pollRunStatus());  // idle: no move pending
    ASSERT_TRUE(advgs::SetOperationPattern(2));
    ASSERT_TRUE(advgs::SetTestMode(0));
    EXPECT_FALSE(graph::Hooks().pollRunStatus());  // armed, waiting for its move
    EXPECT_TRUE(advgs::SetTestMode(1));
}

}  // namespace hea_measure_save_test
}  // namespace twr::mainwin
