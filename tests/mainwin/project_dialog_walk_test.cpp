// A person's walk through the project dialog on the program as it starts, against the simulated
// amplifier: File > Save project as into a new folder, File > Close project with saving first,
// and File > Open project, which brings the project's settings, parameters and device
// settings back.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QMouseEvent>
#include <QTreeWidgetItem>
#include <filesystem>

#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/saved_settings.h"
#include "app/screen_text.h"
#include "app/window_files.h"
#include "comm/wiring.h"
#include "main_window_fixture.h"
#include "mainwin/file_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "mainwin/project_tree_pane.h"
#include "mainwin/wiring.h"
#include "params/gui/paramet_frm.h"
#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/list_view.h"
#include "platform/installation/installation.h"
#include "platform/text/vb_string.h"
#include "project/device_file.h"
#include "project/gui/makepro_frm.h"
#include "project/project_folder.h"
#include "project/project_state.h"
#include "project/wiring.h"
#include "simulation/wiring.h"
#include "support/comm_fixture.h"
#include "support/qt_application.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"
#include "tuning/wiring.h"

using namespace twr;
using namespace twr::mainwin;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> SavedTexts() {
    std::vector<std::string> texts(11);
    for (std::size_t i = 0; i < texts.size(); ++i) {
        app::ReadRegistryValue(HKEY_CURRENT_USER, install::UserSettingsKey(install::SysFixSection),
                               install::SysFixKeys[i], texts[i]);
        texts[i] = text::Trim(texts[i]);
    }
    return texts;
}

class ProjectDialogWalkTest : public test::CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        ui.Clear();
        forms::ResetForms();
        ResetMainState();
        ResetMenuModel();
        ResetMenuSets();
        ResetFileMenu();
        project::ResetProjectState();
        project::ResetProjectFolderState();
        app::ResetWindowFileOperations();
        params::ResetParamTables();
        params::ResetParamServices();
        kinemath::test::Reset();
        app::LanguageCode = "US";
        // The program's wiring, then a fresh start on the type-20 model.
        test::WireMainWindowFolders();
        ASSERT_TRUE(app::SaveSystemSettings({"20", "3", "0", "0", "0", "0", "1", "0", "0", "0", "0"}));
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        app::Main();
        ASSERT_NE(LoadedMainWindow(), nullptr);
        ui.Clear();
        app::DefaultProjectLocation = tempDir.string();
        app::Hooks().resetWindowState.Add([this](bool) { ++restarts; });
    }
    void TearDown() override {
        ui.Clear();
        for (int i = 0; i < 8; ++i) ui.PushButton(1);
        forms::ResetForms();
        ResetMainState();
        ResetMenuSets();
        ResetFileMenu();
        project::ResetProjectState();
        project::ResetProjectFolderState();
        app::ResetWindowFileOperations();
        params::ResetParamServices();
        kinemath::test::Reset();
        CommFixture::TearDown();
    }
    // Chooses the File menu's command of the row.
    void FileCommand(mdimain_frm& main, int row) {
        const int index = MenuIndexTable[0][static_cast<std::size_t>(row)];
        ASSERT_TRUE(main.SubMenu(1, index)->Enabled()) << "row " << row;
        main.submenu1_Click(index);
    }
    project::MakePro_frm& Dialog() {
        auto* dialog = dynamic_cast<project::MakePro_frm*>(forms::FindLoadedForm("MakePro_frm"));
        EXPECT_NE(dialog, nullptr);
        return *dialog;
    }
    // A mouse click (or double-click) on the entry of the dialog's list.
    static void ClickOn(project::MakePro_frm& w, const std::string& text, bool twice) {
        int position = 0;
        for (int i = 1; i <= w.ListView1->Count(); ++i) {
            if (w.ListView1->Item(i).text == text) position = i;
        }
        int x = 0, y = 0;
        ASSERT_TRUE(w.ListView1->ItemCenter(position, x, y)) << text;
        QWidget* viewport = static_cast<QAbstractScrollArea*>(w.ListView1->Widget())->viewport();
        const QPointF at(forms::TwipsToPixels(x), forms::TwipsToPixels(y));
        auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
            QMouseEvent e(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(viewport, &e);
        };
        send(QEvent::MouseButtonPress, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
        if (twice) {
            send(QEvent::MouseButtonDblClick, Qt::LeftButton);
            send(QEvent::MouseButtonRelease, Qt::NoButton);
        }
    }
    static std::string Pa09() { return text::Trim(app::ParamTable[9][1].Value); }

    test::QtApp qt;
    int restarts = 0;
};

TEST_F(ProjectDialogWalkTest, SaveAsCloseAndOpenAgain) {
    constexpr int kOpenRow = 1, kCloseRow = 2, kSaveAsRow = 4;
    mdimain_frm& main = *LoadedMainWindow();
    const fs::path location = tempDir / "my projects";
    const fs::path folder = location / "Walk project";

    // The work: a parameter value and a device setting.
    ASSERT_EQ(params::LoadParamDefaults(), -1);
    ASSERT_TRUE(project::LoadDeviceSettings(1));
    ASSERT_GT(app::DevSetTable.size(), 2u);
    app::ParamTable[9][1].Value = "25        ";
    app::DevSetTable[2].Value = "001B0Ah";
    const std::string device = app::DevSetTable[2].Value;
    const std::vector<std::string> settings = SavedTexts();
    // The started program's tree names the default project.
    ASSERT_NE(main.TreePane().Node("P1"), nullptr);
    EXPECT_EQ(main.TreePane().Node("P1")->text(0).toStdString(), "New project");

    // File > Save project as: a new folder ("0213" Yes).
    ui.Clear();
    FileCommand(main, kSaveAsRow);
    project::MakePro_frm& save = Dialog();
    EXPECT_EQ(save.Text1[0]->Text(), tempDir.string());
    save.Text1[0]->SetText(location.string());
    save.Text1[1]->SetText("Walk project");
    save.Text1[2]->SetText("The walk");
    ui.PushButton(forms::IDYES);
    save.Command2[0]->PerformClick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0213"});
    EXPECT_FALSE(save.IsLoaded());
    EXPECT_TRUE(project::IsProjectFolder(folder.string()));
    EXPECT_TRUE(project::ProjectOpen);
    EXPECT_TRUE(project::ProjectHasFolder);
    EXPECT_EQ(project::ProjectLabel, "The walk");
    // The tree shows the saved project and under it its station by the station's own caption.
    ProjectTreePane& tree = main.TreePane();
    ASSERT_NE(tree.Node("P1"), nullptr);
    EXPECT_EQ(tree.Node("P1")->text(0).toStdString(), "Walk project");
    ASSERT_NE(tree.Node("P20"), nullptr);
    EXPECT_EQ(tree.Node("P20")->text(0).toStdString(), "Axis 1");
    EXPECT_EQ(tree.NodeImage("P20"), 1);

    // File > Close project, saving first: the dialog in mode 5, "0215" Yes, then a fresh start.
    app::ParamTable[9][1].Value = "30        ";
    ui.Clear();
    ui.PushButton(forms::IDYES);  // "0205" close?
    ui.PushButton(forms::IDYES);  // "0206" save first?
    FileCommand(main, kCloseRow);
    project::MakePro_frm& close = Dialog();
    EXPECT_EQ(close.Text1[1]->Text(), "Walk project");
    EXPECT_EQ(close.Text1[2]->Text(), "The walk");
    close.Text1[0]->SetText(location.string());
    ui.PushButton(forms::IDYES);  // "0215" replace?
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    close.Command2[0]->PerformClick();
    EXPECT_EQ(Shown().at(2), "0215");
    EXPECT_FALSE(close.IsLoaded());
    EXPECT_FALSE(project::ProjectOpen);
    EXPECT_FALSE(project::ProjectHasFolder);
    // The restarted main window names the default project of the data folder.
    EXPECT_EQ(project::ProjectFolderName, "New project");
    EXPECT_EQ(project::ProjectLabel, "Axis 1");
    EXPECT_FALSE(app::ParamDataLoaded);
    EXPECT_EQ(restarts, 1);

    // Other work and other settings in between.
    app::ParamTable[9][1].Value = "40        ";
    app::DevSetTable[2].Value = "000A0Ah";
    std::vector<std::string> other = settings;
    other[3] = "1";  // the buffer setting
    ASSERT_TRUE(app::SaveSystemSettings(other));

    // File > Open project: into the location, click the project, Open, "0165" OK.
    ui.Clear();
    FileCommand(main, kOpenRow);
    project::MakePro_frm& open = Dialog();
    ClickOn(open, "my projects", true);
    EXPECT_EQ(open.Text1[0]->Text(), location.string());
    ASSERT_EQ(open.ListView1->Count(), 1);
    EXPECT_EQ(open.ListView1->Item(1).smallIcon, 2);
    ClickOn(open, "Walk project", false);
    EXPECT_EQ(open.Text1[1]->Text(), "Walk project");
    for (int i = 0; i < 10; ++i) ui.PushButton(1);
    open.Command2[0]->PerformClick();
    EXPECT_EQ(Shown().at(0), "0165");
    EXPECT_FALSE(open.IsLoaded());
    EXPECT_TRUE(project::ProjectOpen);
    EXPECT_TRUE(project::ProjectHasFolder);
    EXPECT_EQ(project::ProjectFolderName, "Walk project");
    EXPECT_EQ(project::ProjectLabel, "The walk");
    EXPECT_EQ(Pa09(), "30");  // as saved when the project was closed
    EXPECT_EQ(app::DevSetTable[2].Value, device);
    EXPECT_EQ(SavedTexts(), settings);
    EXPECT_EQ(restarts, 2);  // started again for the project's amplifier
}

}  // namespace
