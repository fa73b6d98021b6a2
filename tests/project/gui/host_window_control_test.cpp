// Host commands 7 and 8 over the loaded windows offscreen: what is disabled and restored, a
// repeated command 7, windows opened and closed in between, and the owned window of a window
// that was disabled already.
#include <QDialog>
#include <memory>

#include <gtest/gtest.h>
#include "platform/forms/form.h"
#include "project/gui/host_window_control.h"
#include "support/qt_application.h"

namespace twr::project {
namespace {

class TestWindow final : public forms::Form {
public:
    explicit TestWindow(const std::string& name) : Form(name, forms::FormKind::TopLevel) {}
};

class HostWindowControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        ResetHostWindowControl();
    }
    void TearDown() override {
        for (auto& w : windows) w->Unload();
        ResetHostWindowControl();
    }
    TestWindow& Open(const std::string& name) {
        windows.push_back(std::make_unique<TestWindow>(name));
        windows.back()->Show();
        return *windows.back();
    }
    std::vector<std::unique_ptr<TestWindow>> windows;
};

TEST_F(HostWindowControlTest, CommandEightRestoresExactlyWhatCommandSevenDisabled) {
    TestWindow& a = Open("a_frm");
    TestWindow& b = Open("b_frm");
    TestWindow& off = Open("off_frm");
    off.SetEnabled(false);
    // The disabled window owns a visible dialog: that dialog is disabled in its place.
    QDialog owned(off.Window());
    owned.show();
    TestWindow& closing = Open("closing_frm");

    DisableAllWindows();
    EXPECT_TRUE(WindowsDisabled);
    EXPECT_FALSE(a.Enabled());
    EXPECT_FALSE(b.Enabled());
    EXPECT_FALSE(owned.isEnabled());
    EXPECT_EQ(FindOwnedWindow(off), nullptr);  // no enabled owned window any more
    // A second command 7 changes nothing; b enabled by hand stays enabled by it.
    b.SetEnabled(true);
    DisableAllWindows();
    EXPECT_TRUE(b.Enabled());

    // A window closed and another opened in between shift nothing.
    closing.Unload();
    TestWindow& late = Open("late_frm");
    late.SetEnabled(false);
    EnableAllWindows();
    EXPECT_FALSE(WindowsDisabled);
    EXPECT_TRUE(a.Enabled());
    EXPECT_TRUE(b.Enabled());
    EXPECT_TRUE(owned.isEnabled());
    EXPECT_FALSE(off.Enabled());   // it was disabled before: it stays so
    EXPECT_FALSE(late.Enabled());  // not disabled by command 7: not enabled by command 8
    // Command 8 without command 7 does nothing.
    a.SetEnabled(false);
    EnableAllWindows();
    EXPECT_FALSE(a.Enabled());
}

TEST_F(HostWindowControlTest, TheOwnedWindowIsTheOneJustBelowTheOwnerInTheChain) {
    TestWindow& owner = Open("owner_frm");
    EXPECT_EQ(FindOwnedWindow(owner), nullptr);
    QDialog dialog(owner.Window());
    dialog.show();
    EXPECT_EQ(FindOwnedWindow(owner), &dialog);
    dialog.hide();
    EXPECT_EQ(FindOwnedWindow(owner), nullptr);
}

}  // namespace
}  // namespace twr::project
