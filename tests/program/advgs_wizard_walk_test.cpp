// The advanced gain search wizard reached as a person reaches it after the program's start-up on
// the shipped type-20 description and the simulated amplifier: the Advanced menu opens it, Next
// waits for the initial parameters, the amplifier gives them, and the conditions page takes its
// target. With TWR_LAYOUT_PICTURES set to a folder, the pages walked are saved there as pictures.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/wizard_state.h"
#include "app/startup.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "program/program.h"
#include "program_fixture.h"
#include "support/qt_application.h"
#include "support/window_click.h"

using namespace twr;

namespace {

class AdvgsWizardWalkTest : public test::ProgramFixture {
protected:
    void SetUp() override {
        ProgramFixture::SetUp();
        program::WireProgram();
    }
    void Save(forms::Form& form, const std::string& name) {
        const char* folder = std::getenv("TWR_LAYOUT_PICTURES");
        if (!folder || !*folder) return;
        std::filesystem::create_directories(folder);
        QApplication::processEvents();
        form.Window()->grab().save(QString::fromStdString(std::string(folder) + "/" + name + ".png"));
    }
    static void TypeInto(forms::TextBox& box, const std::string& digits) {
        box.SetFocus();
        box.SetText("");
        for (char c : digits) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (c - '0'), Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box.Widget(), &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(box.Widget(), &enter);
        QApplication::processEvents();
    }

    test::QtApp qt;
};

TEST_F(AdvgsWizardWalkTest, TheAdvancedMenuOpensTheWizardAndTheAmplifierGivesItsParameters) {
    app::Main();
    ASSERT_FALSE(program::EndRequested());
    mainwin::mdimain_frm* main = mainwin::LoadedMainWindow();
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(app::IsOnline);
    ui.Clear();
    main->submenu9_Click(mainwin::MenuIndexTable[8][4]);
    QApplication::processEvents();
    auto* w = dynamic_cast<advgs::DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(std::filesystem::is_directory(advgs::OffGsFolder));
    int nodes = 0;
    for (int p = 0; p < 7; ++p) nodes += w->Image_F[p]->Widget()->isVisible() ? 1 : 0;
    EXPECT_EQ(nodes, 5);
    Save(*w, "advgs_wizard_page0");

    ui.PushButton(1);
    test::ClickInWindow(w->CommandNextFrame->Widget());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0470"});
    EXPECT_EQ(w->FrameIndex, 0);

    ui.Clear();
    ui.PushButton(1);
    test::ClickInWindow(w->CommandSerectPrm[1]->Widget());
    ASSERT_EQ(Shown(), std::vector<std::string>{"0404"});
    EXPECT_TRUE(advgs::HeaPageDone[0]);
    TypeInto(*w->TextSetSystem[2], "1000");
    EXPECT_EQ(w->TextSetSystem[1]->Text(), "700");

    ui.Clear();
    test::ClickInWindow(w->CommandNextFrame->Widget());
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(w->FrameIndex, 1);
    Save(*w, "advgs_wizard_page1");

    // Opening it again gives the same window.
    main->submenu9_Click(mainwin::MenuIndexTable[8][4]);
    EXPECT_EQ(forms::FindLoadedForm("DivoDevUDE_frm"), w);
    const std::string base = advgs::HeaWorkBase;
    EXPECT_TRUE(w->Unload());
    EXPECT_FALSE(std::filesystem::exists(base));
}

}  // namespace
