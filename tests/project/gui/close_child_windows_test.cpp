// Closing the feature windows after the confirmation notice: the notice is shown over the main
// window (maximized first) while the windows are still open, and is kept loaded with the program's
// own windows.
#include <gtest/gtest.h>
#include <QTimer>
#include <memory>

#include "app/app_state.h"
#include "app/gui/notice_windows.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "project/gui/close_child_windows.h"
#include "project/project_state.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::project {
namespace {

class CloseChildWindowsTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        app::ResetAppState();
        app::ResetScreenTextService();
        app::ResetMessageService();
        ResetProjectState();
        app::DataFolder = dataDir.string() + "/";
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        forms::RegisterFormType("RebMes_frm", [] { return std::make_unique<app::RebMes_frm>(); });
    }
    void TearDown() override {
        forms::ResetForms();
        forms::ClearFormTypes();
        app::ResetStartup();
        app::ResetScreenTextService();
        ResetProjectState();
        TwrFixture::TearDown();
    }
    test::QtApp app;
    forms::ScriptedUi ui;
    forms::ScopedUi scopedUi{ui};
};

TEST_F(CloseChildWindowsTest, TheNoticeComesFirstOverAMaximizedMainWindow) {
    forms::Form main("mdimain_frm", forms::FormKind::TopLevel);
    main.Show();
    main.SetWindowState(forms::vbMinimized);
    forms::Form feature("feature_frm", forms::FormKind::TopLevel);
    feature.Show();
    bool noticed = false;
    QTimer::singleShot(0, [&] {
        auto* notice = dynamic_cast<app::RebMes_frm*>(forms::FindLoadedForm("RebMes_frm"));
        ASSERT_NE(notice, nullptr);
        EXPECT_TRUE(notice->Visible());
        EXPECT_EQ(main.WindowState(), forms::vbMaximized);
        EXPECT_TRUE(feature.IsLoaded());  // nothing closed before the user has read it
        noticed = true;
        notice->Command1->PerformClick();
    });
    EXPECT_EQ(CloseChildWindows(0), 0);
    EXPECT_TRUE(noticed);
    EXPECT_FALSE(feature.IsLoaded());
    EXPECT_TRUE(main.IsLoaded());
    EXPECT_TRUE(ui.Requests().empty());
    main.Unload();
}

}  // namespace
}  // namespace twr::project
