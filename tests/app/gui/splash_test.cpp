// The splash window and the start-up's timed wait.
#include <QApplication>
#include <chrono>

#include "app/app_state.h"
#include "app/gui/setup_frm.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/scripted_ui.h"
#include "platform/text/vb_error.h"
#include "support/twr_fixture.h"
#include "testrun/model_table_wiring.h"
#include "testrun/point_table.h"

namespace twr::app {
namespace {

// These tests share one QApplication made for the whole suite, while the program's state is reset
// for each test.
class SplashTest : public twr::test::TwrFixture {
protected:
    static void SetUpTestSuite() {
        // QApplication keeps references to argc and argv, so both must live as long as it does;
        // hence the statics.
        static int argc = 1;
        static char name[] = "app_gui_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so an existing one is reused. It is not
        // deleted here.
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
    void SetUp() override {
        TwrFixture::SetUp();
        ResetAppState();
        ResetStartup();
        ResetMessageService();
        DataFolder = dataDir.string() + "/";
    }
    void TearDown() override {
        ResetStartup();
        TwrFixture::TearDown();
    }
};

TEST_F(SplashTest, ShowsThePictureCentredAboveTheMiddle) {
    setup_frm splash;
    splash.Show();
    EXPECT_TRUE(splash.IsLoaded());
    EXPECT_EQ(splash.Width(), 400 * 15);
    // Two points of different colour prove that a picture was drawn and not just a plain
    // background.
    EXPECT_NE(splash.Picture1->Point(100 * 15, 90 * 15), splash.Picture1->Point(5 * 15, 5 * 15));
    if (forms::ScreenHeight() > 0) {
        // With a screen height of 12000 twips the splash's centre lies at 12000 * 0.85 / 2 = 5100,
        // above the middle at 6000.
        EXPECT_EQ(splash.Top(), static_cast<int>(forms::ScreenHeight() * 0.85 / 2) - splash.Height() / 2);
    }
    splash.Unload();
}

TEST_F(SplashTest, MissingPictureStopsTheStartUpWithItsReport) {
    std::filesystem::remove(dataDir / "open.bmp");
    forms::ScriptedUi ui;
    forms::ScopedUi scoped(ui);
    ui.PushButton(forms::IDOK);
    testrun::WireModelTableRoutines();
    bool linkOpened = false;
    Hooks().showSplash = [] { ShowSplash(); };
    // The assignment records the call and also answers true, so the links would count as opened if
    // the start-up got that far.
    Hooks().openLinks = [&] { return linkOpened = true; };
    Main();
    ASSERT_EQ(ui.Requests().size(), 1u);
    EXPECT_EQ(ui.Requests()[0].title, "Error");
    // 53 is Visual Basic's "File not found".
    EXPECT_NE(ui.Requests()[0].text.find("53"), std::string::npos);
    EXPECT_FALSE(linkOpened);
    EXPECT_TRUE(forms::LoadedForms().empty());
}

TEST_F(SplashTest, TimedWaitEndsEarlyOrAfterItsTime) {
    const auto t0 = std::chrono::steady_clock::now();
    int passes = 0;
    // The condition holds on the third pass and ends the wait long before its 5 seconds. The wait
    // of 0.05 seconds has no condition, so it runs out and gives false.
    EXPECT_TRUE(TimedWait(5.0, [&] { return ++passes == 3; }));
    EXPECT_EQ(passes, 3);
    EXPECT_FALSE(TimedWait(0.05));
    // The limit of 2 seconds fails if the first wait used up its full time.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
}

}  // namespace
}  // namespace twr::app
