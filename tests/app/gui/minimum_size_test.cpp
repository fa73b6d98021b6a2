// The minimum-size rule of the resizable windows, on offscreen windows with a shell that stands
// for the main window and records what it was asked.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/gui/minimum_size.h"
#include "app/shell.h"
#include "platform/forms/form.h"
#include "support/qt_application.h"
#include "support/twr_fixture.h"

namespace twr::app {
namespace {

struct RecordingShell : MainShell {
    bool minimized = false;
    int side = 0, toolbar = 0, status = 0;
    std::vector<std::pair<int, int>> enlarged;
    bool MainWindowMinimized() const override { return minimized; }
    int SidePanelWidth() const override { return side; }
    int ToolbarHeight() const override { return toolbar; }
    int StatusBarHeight() const override { return status; }
    void EnlargeMainWindow(int w, int h) override { enlarged.emplace_back(w, h); }
};

class MinimumSizeTest : public test::TwrFixture {
protected:
    void SetUp() override {
        TwrFixture::SetUp();
        SetShell(&shell);
        window.Move(0, 0, 6000, 4500);
        window.Show();
    }
    void TearDown() override {
        SetShell(nullptr);
        window.Unload();
        TwrFixture::TearDown();
    }
    test::QtApp app;
    RecordingShell shell;
    forms::Form window{"macana_frm", forms::FormKind::TopLevel};
};

TEST_F(MinimumSizeTest, ASmallWindowIsRaisedToItsMinimum) {
    EXPECT_TRUE(KeepMinimumSize(window, 9500, 7800));
    // In whole pixels, at least the minimum.
    EXPECT_EQ(window.Width(), 9510);
    EXPECT_EQ(window.Height(), 7800);
    // A larger window keeps its size; only the short side is raised.
    window.Move(0, 0, 12000, 3000);
    EXPECT_TRUE(KeepMinimumSize(window, 9500, 7800));
    EXPECT_EQ(window.Width(), 12000);
    EXPECT_EQ(window.Height(), 7800);
    EXPECT_TRUE(shell.enlarged.empty());
}

TEST_F(MinimumSizeTest, AMaximisedWindowEnlargesTheMainWindowByItsVisibleParts) {
    shell.side = 2400;
    shell.toolbar = 450;
    shell.status = 300;
    window.SetWindowState(forms::vbMaximized);
    EXPECT_TRUE(KeepMinimumSize(window, 9500, 7800));
    EXPECT_EQ(shell.enlarged, (std::vector<std::pair<int, int>>{{9500 + 2400, 7800 + 450 + 300}}));
}

TEST_F(MinimumSizeTest, NothingWhileEitherWindowIsMinimised) {
    shell.minimized = true;
    EXPECT_FALSE(KeepMinimumSize(window, 9500, 7800));
    EXPECT_EQ(window.Width(), 6000);
    shell.minimized = false;
    window.SetWindowState(forms::vbMinimized);
    EXPECT_FALSE(KeepMinimumSize(window, 9500, 7800));
    EXPECT_TRUE(shell.enlarged.empty());
}

}  // namespace
}  // namespace twr::app
