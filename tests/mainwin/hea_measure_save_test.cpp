// The main window's File Save as the advanced gain search uses it for a measurement the wizard
// asked for: the window kind, filter and extension it is handed, the Save dialog, then the
// writer that kind registered.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "advgs/io/io_hooks.h"
#include "app/startup.h"
#include "app/window_files.h"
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

}  // namespace hea_measure_save_test
}  // namespace twr::mainwin
