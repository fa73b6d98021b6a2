// The test-operation selector as a person uses it: the buttons of the model's disabled test items
// disabled, a click that closes it before the chosen test window is asked for, and a text file
// without its block.
#include <gtest/gtest.h>

#include <QTest>
#include <QWidget>

#include <fstream>

#include "app/app_state.h"
#include "app/gui/notice_windows.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/text/line_file.h"
#include "support/window_fixture.h"
#include "testrun/gui/testsel_frm.h"
#include "testrun/wiring.h"

namespace twr::testrun {
namespace {

// A main window as the selector sees it: the Test operation items of some rows disabled; the
// menu commands it is asked to run, with whether the selector was still loaded then.
struct RecordingShell : app::MainShell {
    std::set<int> disabledRows;
    std::vector<std::pair<int, int>> commands;
    std::vector<bool> selectorLoaded;
    bool MenuItemEnabled(int column, int row) const override { return column != 7 || !disabledRows.count(row); }
    void RunMenuCommand(int column, int row) override {
        commands.emplace_back(column, row);
        selectorLoaded.push_back(forms::FindLoadedForm("TestSel_frm") != nullptr);
    }
};

class TestSelTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        Wire();
        app::SetShell(&shell);
    }
    void TearDown() override {
        app::SetShell(nullptr);
        WindowFixture::TearDown();
    }
    TestSel_frm* Open() {
        forms::Form* form = forms::ShowForm("TestSel_frm");
        return dynamic_cast<TestSel_frm*>(form);
    }
    RecordingShell shell;
};

TEST_F(TestSelTest, DisabledTestItemsDisableTheirButtonsAndLabels) {
    shell.disabledRows = {2, 1, 3};  // rows 1 and 3 are never looked at
    TestSel_frm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Caption(), "Test operation");
    EXPECT_EQ(w->Label1[4]->Caption(), "Motor-less");
    EXPECT_EQ(w->Command2->Caption(), "Close");
    EXPECT_DOUBLE_EQ(w->Label1[0]->FontSize(), 8);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const bool enabled = i != 2;
        EXPECT_EQ(w->Command1[static_cast<std::size_t>(i)]->Enabled(), enabled);
        EXPECT_EQ(w->Label1[static_cast<std::size_t>(2 * i)]->Enabled(), enabled);
        EXPECT_EQ(w->Label1[static_cast<std::size_t>(2 * i + 1)]->Enabled(), enabled);
        EXPECT_FALSE(w->Command1[static_cast<std::size_t>(i)]->ButtonPicture().Image().isNull());
    }
    // A click on the disabled button does nothing.
    QTest::mouseClick(w->Command1[2]->Widget(), Qt::LeftButton);
    EXPECT_TRUE(shell.commands.empty());
    EXPECT_NE(forms::FindLoadedForm("TestSel_frm"), nullptr);
}

TEST_F(TestSelTest, AClickClosesTheSelectorBeforeTheTestWindowOpens) {
    TestSel_frm* w = Open();
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w->Command1[5]->Widget(), Qt::LeftButton);
    EXPECT_EQ(shell.commands, (std::vector<std::pair<int, int>>{{7, 5}}));
    EXPECT_EQ(shell.selectorLoaded, std::vector<bool>{false});
    EXPECT_EQ(forms::FindLoadedForm("TestSel_frm"), nullptr);
    // The close button only closes.
    w = Open();
    QTest::mouseClick(w->Command2->Widget(), Qt::LeftButton);
    EXPECT_EQ(forms::FindLoadedForm("TestSel_frm"), nullptr);
    EXPECT_EQ(shell.commands.size(), 1u);
}

// In host-start mode 2 the selector counts as a test window for the main menu's states.
TEST_F(TestSelTest, HostModeTwoSwitchesTheMenuStates) {
    struct MenuShell : RecordingShell {
        std::vector<std::pair<int, int>> switches;
        void SetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t&) override {
            switches.emplace_back(code, flag);
        }
    } menus;
    app::SetShell(&menus);
    app::HostStartMode = 2;
    TestSel_frm* w = Open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(menus.switches, (std::vector<std::pair<int, int>>{{6, 0}, {5, -1}}));
    w->Unload();
    EXPECT_EQ(menus.switches, (std::vector<std::pair<int, int>>{{6, 0}, {5, -1}, {5, 0}, {6, -1}}));
    app::SetShell(&shell);
}

TEST_F(TestSelTest, ATextFileWithoutTheBlockClosesIt) {
    std::vector<std::string> kept;
    for (const std::string& line : text::ReadAllLines((dataDir / "dispchr.dat").string()))
        if (line.rfind("B3", 0) != 0) kept.push_back(line);
    {
        std::ofstream out(dataDir / "dispchr.dat", std::ios::trunc);
        for (const std::string& line : kept) out << line << "\n";
    }
    app::ResetScreenTextService();
    ASSERT_EQ(app::LoadTextFileIndex(), -1);
    Open();
    EXPECT_EQ(forms::FindLoadedForm("TestSel_frm"), nullptr);
}

}  // namespace
}  // namespace twr::testrun
