// The main window's File Save and File Open while the gain search wizard is the active window:
// the project file (".hea") written from the wizard and read back into it.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <string>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/wiring.h"
#include "advgs/wizard/wizard_state.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "main_window_fixture.h"
#include "mainwin/file_menu.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/wiring.h"
#include "support/qt_application.h"

namespace twr::mainwin {
namespace hea_project_menu_test {

// Drives File Save and File Open by menu index, the argument submenu1_Click takes, while the
// wizard is the active child. The test fills the wizard's conditions, saves them to a ".hea" file,
// changes one and opens the file again, so the value found at the end shows whether the file
// carried it.
constexpr int kMenuOpenFile = 6, kMenuSaveFile = 7;

class HeaProjectMenuTest : public test::MainWindowFixture {
protected:
    // The order counts: the hooks are wired before the main window is shown, and the tables the
    // wizard works from are filled before ActiveWizard loads it. HeaPageDone is shared by the
    // whole process, so it is emptied here to keep an earlier test's finished pages out.
    void SetUp() override {
        CommFixture::SetUp();
        PrepareMainWindow();
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        advgs::Wire();
        Wire();
        ShowMainWindow();
        app::ParamDefFile = "PrmDef20.dat";
        app::SpecialWorkFolder = app::DataFolder;
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        advgs::HeaPageDone = {};
    }
    // The menu acts on the main window's active child, so showing the form is not enough: its
    // subwindow is looked up by object name and activated before the name is checked.
    advgs::DivoDevUDE_frm& ActiveWizard() {
        forms::Form* form = forms::ShowForm("DivoDevUDE_frm");
        for (QMdiSubWindow* sub : window->MdiClient()->subWindowList())
            if (sub->widget() && sub->widget()->objectName() == "DivoDevUDE_frm")
                window->MdiClient()->setActiveSubWindow(sub);
        EXPECT_EQ(window->ActiveChildName(), "DivoDevUDE_frm");
        return *dynamic_cast<advgs::DivoDevUDE_frm*>(form);
    }
    test::QtApp qt;
};

TEST_F(HeaProjectMenuTest, SaveAndOpenGoThroughTheWizardsProjectFile) {
    advgs::DivoDevUDE_frm& w = ActiveWizard();
    w.ConditionsHea.Target.Overshoot = "77";
    w.ConditionsHea.AmpIdent.AmplifierType = 20;
    advgs::HeaPageDone[0] = true;
    const std::string path = (tempDir / "line1.hea").string();
    ui.Clear();
    ui.PushPath(path);
    window->submenu1_Click(kMenuSaveFile);
    ASSERT_TRUE(std::filesystem::exists(path)) << Shown().size();
    EXPECT_EQ(ui.Requests().at(0).file.filter, "*.hea|*.hea");

    // Overwritten in memory, so that "77" after the open can come from nowhere but the file.
    w.ConditionsHea.Target.Overshoot = "12";
    ui.Clear();
    ui.PushPath(path);
    window->submenu1_Click(kMenuOpenFile);
    EXPECT_EQ(Shown(), std::vector<std::string>{});
    EXPECT_EQ(w.ConditionsHea.Target.Overshoot, "77");
    EXPECT_TRUE(advgs::HeaPageDone[0]);
}

}  // namespace hea_project_menu_test
}  // namespace twr::mainwin
