// The pictures of the user guide: the started program on the simulated type-20 amplifier (servo on,
// move profile running), each main window opened through its menu as a person opens it and
// grabbed to a PNG file. scripts/docs-pictures runs this with TWR_DOCS_PICTURES naming
// docs/pictures; without it the pictures go to the build's test artefacts, and the test still
// checks that every window opens from its menu and draws.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/shell.h"
#include "app/startup.h"
#include "mainwin/mdimain_frm.h"
#include "params/gui/paramet_frm.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/qt_application.h"

using namespace twr;

namespace {

namespace fs = std::filesystem;

class DocsPicturesTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
        const char* dir = std::getenv("TWR_DOCS_PICTURES");
        out = dir && *dir ? fs::path(dir) : test::BuildDir() / "test-artefacts" / "docs-pictures";
        fs::create_directories(out);
    }
    // Runs the menu command and lets the window come up and read for a while.
    static forms::Form* Open(int column, int row, const char* name) {
        app::ShellRunMenuCommand(column, row);
        QTest::qWait(400);
        return forms::FindLoadedForm(name);
    }
    void Keep(forms::Form& window, const char* file) {
        QApplication::processEvents();
        const QPixmap picture = window.Widget()->grab();
        ASSERT_FALSE(picture.isNull()) << file;
        EXPECT_GT(picture.width(), 100) << file;
        EXPECT_TRUE(picture.save(QString::fromStdString((out / file).string()))) << file;
    }

    test::QtApp qt;
    fs::path out;
};

TEST_F(DocsPicturesTest, TheMainWindowsOpenFromTheirMenusAndDraw) {
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    ASSERT_TRUE(app::IsOnline);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->SetMoveProfile(524288, 1000, 100, 200), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    auto* main = mainwin::LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    main->Widget()->resize(1280, 860);
    ui.Clear();
    for (int i = 0; i < 8; ++i) ui.PushButton(1);

    // Parameters > Parameter setting, Read all: the list of group PA inside the main window.
    auto* parameters = dynamic_cast<params::paramet_frm*>(Open(6, 0, "paramet_frm"));
    ASSERT_NE(parameters, nullptr);
    parameters->Command1[3]->Click();
    QTest::qWait(200);
    Keep(*main, "main-window-parameters.png");
    parameters->Unload();

    struct Window {
        int column, row;
        const char* name;
        const char* file;
    };
    for (const Window& w :
         {Window{3, 0, "monidsp_frm", "status-display.png"}, Window{6, 2, "TunAuto_frm", "auto-tuning.png"},
          Window{8, 0, "macana_frm", "machine-analyzer.png"}, Window{8, 2, "msimu_frm", "machine-simulator.png"}}) {
        SCOPED_TRACE(w.name);
        forms::Form* window = Open(w.column, w.row, w.name);
        ASSERT_NE(window, nullptr);
        Keep(*window, w.file);
        window->Unload();
        QApplication::processEvents();
    }
    // The one notice on the way: the machine analyzer's caution as it opens.
    for (const std::string& m : Shown()) EXPECT_EQ(m, "0412");
}

}  // namespace
