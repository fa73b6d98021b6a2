// The notice windows: their screen texts, the bold waiting text, a missing text file, and their
// place over the main window wherever that is.
#include <gtest/gtest.h>
#include <QTimer>

#include "app/app_state.h"
#include "app/gui/notice_windows.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/scripted_ui.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

// The fixture runs each notice against a real main form, while message boxes take their answers
// from the queue in ui and are recorded in ui.Requests(). An empty request list therefore proves
// that no box came up. app is declared first, so the Qt application exists before the forms are
// built and outlives them.
class NoticeTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetScreenTextService();
        ResetMessageService();
        DataFolder = dataDir.string() + "/";
        UiFontName = "UiFace";
        ASSERT_EQ(LoadTextFileIndex(), -1);
        // The main window partly off the screen's top left corner.
        main.Show();
        // The centre lies at -3000 + 9000 / 2 = 1500 and -1500 + 6000 / 2 = 1500 twips. A notice
        // wider than 3000 twips must get a negative Left to be centred there.
        main.Move(-3000, -1500, 9000, 6000);
    }
    void TearDown() override {
        main.Unload();
        ResetStartup();
        ResetScreenTextService();
        TwrFixture::TearDown();
    }
    void ExpectCentredOnMain(const forms::Form& notice) const {
        // 30 twips are two pixels of 15 twips, which leaves room for the integer halving and for
        // rounding to whole pixels.
        EXPECT_NEAR(notice.Left() + notice.Width() / 2, main.Left() + main.Width() / 2, 30);
        EXPECT_NEAR(notice.Top() + notice.Height() / 2, main.Top() + main.Height() / 2, 30);
    }
    test::QtApp app;
    forms::ScriptedUi ui;
    forms::ScopedUi scopedUi{ui};
    forms::Form main{"mdimain_frm", forms::FormKind::TopLevel};
};

TEST_F(NoticeTest, ConfirmationShowsItsTextsOverTheMainWindowAndItsButtonClosesIt) {
    RebMes_frm notice;
    bool checked = false;
    // The modal Show below does not return while the window is open, so the checks are queued
    // first and run inside its event loop. The click at their end lets Show return, and checked
    // proves that they ran at all.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(notice.Visible());
        EXPECT_EQ(notice.Caption(), "Notice");
        EXPECT_EQ(notice.Label1->Caption(), "All open windows will now be closed.");
        EXPECT_EQ(notice.Command1->Caption(), "OK");
        EXPECT_EQ(notice.Label1->FontName(), "UiFace");
        ExpectCentredOnMain(notice);
        checked = true;
        notice.Command1->PerformClick();
    });
    notice.Show(forms::vbModal);
    EXPECT_TRUE(checked);
    EXPECT_FALSE(notice.IsLoaded());
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(NoticeTest, WaitingNoticeIsBoldStaysUntilItsCallerClosesIt) {
    RDmsg_frm notice;
    notice.Show();
    EXPECT_EQ(notice.Caption(), "Please wait");
    EXPECT_EQ(notice.Label1->Caption(), "Waiting for the amplifier to become ready...");
    EXPECT_TRUE(notice.Label1->FontBold());
    ExpectCentredOnMain(notice);
    // Unload answers whether the form went. With the control-menu reason it is refused; without a
    // reason it goes through.
    EXPECT_FALSE(notice.Unload(forms::vbFormControlMenu));  // the user cannot close it
    EXPECT_TRUE(notice.Visible());
    EXPECT_TRUE(notice.Unload());
    EXPECT_FALSE(notice.Visible());
}

TEST_F(NoticeTest, AMinimizedMainWindowIsMaximizedFirst) {
    main.SetWindowState(forms::vbMinimized);
    RDmsg_frm notice;
    notice.Show();
    EXPECT_EQ(main.WindowState(), forms::vbMaximized);
    notice.Unload();
}

TEST_F(NoticeTest, AMissingTextFileClosesTheWindowWithOnlyTheTextServicesMessage) {
    ScreenTextFile = "missing.dat";
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which);
        ui.Clear();
        // The answer must be queued before Show, because the box comes up inside it. Clear() has
        // dropped the previous round's request, so the count of 1 belongs to this window alone.
        ui.PushButton(forms::IDOK);
        std::unique_ptr<forms::Form> notice;
        if (which == 0) {
            notice = std::make_unique<RebMes_frm>();
            notice->Show(forms::vbModal);  // returns at once: nothing to wait for
        } else {
            notice = std::make_unique<RDmsg_frm>();
            notice->Show();
        }
        EXPECT_FALSE(notice->IsLoaded());
        ASSERT_EQ(ui.Requests().size(), 1u);
        EXPECT_EQ(ui.Requests()[0].title, "Error");
    }
}

}  // namespace
}  // namespace twr::app
