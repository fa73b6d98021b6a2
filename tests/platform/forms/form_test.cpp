/*
 * Drives forms through real Qt windows and checks their event order, the list of loaded forms, the
 * active form, MDI placement, the factory, twip geometry and lookup of controls. The test forms
 * derive from Form and override its event handlers; most write to a log vector owned by the
 * fixture, so a test can compare one sequence across several windows. Loaded forms, registered
 * types and the MDI area are reached through free functions and would outlive a test, so the
 * fixture clears them after each one.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>
#include <functional>

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

// A window that logs its events and can refuse to unload.
class LogForm : public Form {
public:
    // The log is held by reference, so the vector must outlive the form; the fixture's member
    // does, even for forms the factory keeps until TearDown.
    LogForm(std::string name, std::vector<std::string>& log, FormKind kind = FormKind::TopLevel)
        : Form(std::move(name), kind), log_(log) {}
    // Nonzero refuses at that stage. The handlers log before they set cancel, so a refused event
    // still shows in the log.
    int refuseQuery = 0;
    int refuseUnload = 0;
    bool unloadInLoad = false;

protected:
    void Form_Load() override {
        Add("Load");
        // Unloads from inside the load event, while the Show or Load that raised it is still
        // running.
        if (unloadInLoad) Unload();
    }
    void Form_Activate() override { Add("Activate"); }
    void Form_Deactivate() override { Add("Deactivate"); }
    void Form_QueryUnload(int& cancel, int mode) override {
        Add("QueryUnload " + std::to_string(mode));
        cancel = refuseQuery;
    }
    void Form_Unload(int& cancel) override {
        Add("Unload");
        cancel = refuseUnload;
    }

private:
    void Add(const std::string& what) { log_.push_back(Name() + " " + what); }
    std::vector<std::string>& log_;
};

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQtApplication(); }
    // Runs after the test body's locals are gone but while the log still exists, so factory-made
    // forms can be dropped here. The registered factories and the MDI pointer may refer to those
    // dead locals, so neither may reach the next test.
    void TearDown() override {
        ResetForms();
        ClearFormTypes();
        SetMdiArea(nullptr);
    }
    std::vector<std::string> log;
};

TEST_F(FormTest, LifecycleEventsInOrderAndRefusals) {
    LogForm a("a_frm", log);
    a.Show();
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_TRUE(a.Visible());
    EXPECT_EQ(ActiveForm(), &a);

    // A refusal here ends the unload before Form_Unload, so the log gains a QueryUnload entry
    // alone.
    a.refuseQuery = 1;
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(a.IsLoaded());
    a.refuseQuery = 0;
    // Now the query passes and the second stage refuses; the form must remain loaded and visible
    // although both handlers ran.
    a.refuseUnload = 1;
    EXPECT_FALSE(a.Unload());
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_TRUE(a.Visible());
    a.refuseUnload = 0;
    EXPECT_TRUE(a.Unload());
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_FALSE(a.Visible());
    EXPECT_EQ(ActiveForm(), nullptr);
    EXPECT_TRUE(a.Unload());  // not loaded: nothing to do

    const std::vector<std::string> expected = {"a_frm Load",          "a_frm Activate",
                                               "a_frm QueryUnload 1",                  // refused
                                               "a_frm QueryUnload 1", "a_frm Unload",  // refused in Unload
                                               "a_frm QueryUnload 1", "a_frm Unload"};
    EXPECT_EQ(log, expected);
}

TEST_F(FormTest, UserCloseAsksQueryUnloadWithControlMenuMode) {
    LogForm a("a_frm", log);
    a.Show();
    a.refuseQuery = 1;
    // QWidget::close() returns false when the close event is ignored, which is how the refusal
    // gets back to the window system.
    EXPECT_FALSE(a.Window()->close());
    EXPECT_TRUE(a.IsLoaded());
    EXPECT_TRUE(a.Visible());
    a.refuseQuery = 0;
    EXPECT_TRUE(a.Window()->close());
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_EQ(log.back(), "a_frm Unload");
    // Mode 0 marks a close through the window, while Unload() called from code gives 1. Reading
    // from the end of the log skips the earlier, refused query.
    EXPECT_EQ(log[log.size() - 2], "a_frm QueryUnload 0");
}

TEST_F(FormTest, ShowAfterLoadHandlerUnloadsStaysClosed) {
    LogForm a("a_frm", log);
    a.unloadInLoad = true;
    // Show loads first, and the handler has already unloaded the form when loading returns. Show
    // must notice this and stop: the log has no Activate, and the window stays hidden.
    a.Show();
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_FALSE(a.Visible());
    EXPECT_TRUE(LoadedForms().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"a_frm Load", "a_frm QueryUnload 1", "a_frm Unload"}));
}

TEST_F(FormTest, ActivationMovesBetweenWindows) {
    LogForm a("a_frm", log), b("b_frm", log);
    a.Show();
    b.Show();
    a.Activate();
    a.Activate();  // already active: no event
    // The window losing activation is told before the one gaining it, and b's Load comes before
    // a's Deactivate because b becomes active only once it is loaded.
    EXPECT_EQ(log, (std::vector<std::string>{"a_frm Load", "a_frm Activate", "b_frm Load", "a_frm Deactivate",
                                             "b_frm Activate", "b_frm Deactivate", "a_frm Activate"}));
}

TEST_F(FormTest, LoadedFormsInLoadOrderAndUnloadAllLastFirst) {
    LogForm a("a_frm", log), b("b_frm", log), c("c_frm", log);
    a.Load();
    c.Load();
    b.Load();
    // The load order a, c, b differs from both the declaration and the alphabetical order, so
    // neither of those could pass for it.
    std::vector<Form*> expected = {&a, &c, &b};
    EXPECT_EQ(LoadedForms(), expected);
    EXPECT_EQ(FindLoadedForm("c_frm"), &c);
    // Lookup by name is case-sensitive.
    EXPECT_EQ(FindLoadedForm("C_FRM"), nullptr);
    EXPECT_FALSE(a.Visible());  // Load alone does not show

    c.refuseQuery = 1;
    log.clear();
    // A refusal does not stop the sweep: b goes, c refuses, a still goes. The result is false
    // because a form stayed loaded.
    EXPECT_FALSE(UnloadAllForms());
    EXPECT_EQ(LoadedForms(), std::vector<Form*>{&c});
    EXPECT_EQ(log, (std::vector<std::string>{"b_frm QueryUnload 1", "b_frm Unload", "c_frm QueryUnload 1",
                                             "a_frm QueryUnload 1", "a_frm Unload"}));
}

TEST_F(FormTest, DestroyedWindowLeavesTheLoadedList) {
    auto a = std::make_unique<LogForm>("a_frm", log);
    a->Show();
    // Destroyed while still loaded, without an Unload call. The list and the active form hold
    // plain pointers, which would dangle if destruction did not remove them.
    a.reset();
    EXPECT_TRUE(LoadedForms().empty());
    EXPECT_EQ(ActiveForm(), nullptr);
}

// A window whose unload handler runs a given action.
class DroppingForm final : public Form {
public:
    explicit DroppingForm(std::string name) : Form(std::move(name), FormKind::TopLevel) {}
    std::function<void()> onUnload;

protected:
    void Form_Unload(int&) override {
        // Calling an empty std::function throws, and in each round one of the two forms has no
        // action set.
        if (onUnload) onUnload();
    }
};

// However a window goes while the windows are unloaded, a destroyed one is out of the list and
// never touched again: destroyed by another window's unload handler, or by its own.
TEST_F(FormTest, WindowDestroyedDuringUnloadAllIsNotTouchedAgain) {
    // In the first round other_frm, unloaded first, destroys dropped_frm before its turn, so the
    // sweep must not go on to it. In the second, other_frm goes quietly and dropped_frm is
    // destroyed inside its own Form_Unload, so nothing may use it when the handler returns.
    for (bool byItself : {false, true}) {
        SCOPED_TRACE(byItself ? "by itself" : "by another window");
        auto dropped = std::make_unique<DroppingForm>("dropped_frm");
        DroppingForm other("other_frm");
        (byItself ? dropped->onUnload : other.onUnload) = [&] { dropped.reset(); };
        dropped->Show();
        other.Show();  // unloaded first: the last loaded
        EXPECT_TRUE(UnloadAllForms());
        EXPECT_EQ(dropped, nullptr);
        EXPECT_TRUE(LoadedForms().empty());
        EXPECT_EQ(ActiveForm(), nullptr);
    }
}

TEST_F(FormTest, MdiChildOpensInTheAreaAndActivatesThroughIt) {
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    SetMdiArea(&area);
    // Declared after the area, so destroyed before it. The sub-windows are children of the area's
    // viewport, and Qt deletes children along with their parent.
    LogForm a("a_frm", log, FormKind::MdiChild), b("b_frm", log, FormKind::MdiChild);
    a.Show();
    b.Show();
    ASSERT_EQ(area.subWindowList().size(), 2);
    EXPECT_EQ(a.Window()->parentWidget(), area.viewport());
    // Activation comes from the area here, not from Form::Activate, so the form has to follow the
    // area's change of sub-window.
    area.setActiveSubWindow(qobject_cast<QMdiSubWindow*>(a.Window()));
    EXPECT_EQ(ActiveForm(), &a);
    EXPECT_TRUE(a.Unload());
    EXPECT_FALSE(a.Window()->isVisible());
    a.Show();  // reloads into the same sub-window
    EXPECT_EQ(area.subWindowList().size(), 2);
    EXPECT_TRUE(a.Visible());
}

TEST_F(FormTest, FactoryKeepsOneInstancePerName) {
    int created = 0;
    RegisterFormType("a_frm", [&] {
        ++created;
        return std::make_unique<LogForm>("a_frm", log);
    });
    Form* first = ShowForm("a_frm");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsLoaded());
    first->Unload();
    // Unloading does not discard the instance; ShowForm loads the same object again, and the
    // factory is not called a second time.
    EXPECT_EQ(ShowForm("a_frm"), first);
    EXPECT_EQ(created, 1);
    EXPECT_EQ(ShowForm("unknown_frm"), nullptr);

    ResetForms();  // a new instance after a reset, from the same registration
    EXPECT_TRUE(LoadedForms().empty());
    EXPECT_NE(ShowForm("a_frm"), nullptr);
    // The count proves that a new object was made. Comparing pointers would not, since the
    // allocator may hand out the same address again.
    EXPECT_EQ(created, 2);
}

class ResizeForm : public Form {
public:
    ResizeForm() : Form("r_frm", FormKind::TopLevel) {}
    int resizes = 0;

protected:
    void Form_Resize() override { ++resizes; }
};

TEST_F(FormTest, ResizeEventOnlyWhileLoaded) {
    ResizeForm f;
    // Neither the move nor the direct resize of the window may raise the event before the form is
    // loaded.
    f.Move(0, 0, 3000, 3000);
    f.Window()->resize(250, 250);
    EXPECT_EQ(f.resizes, 0);
    f.Show();
    // Showing may raise resize events of its own, so the count is taken as a baseline and only the
    // next change is measured.
    int shown = f.resizes;
    f.Window()->resize(300, 200);
    EXPECT_EQ(f.resizes, shown + 1);
    // One pixel is 15 twips: 300 x 15 = 4500 and 200 x 15 = 3000.
    EXPECT_EQ(f.ScaleWidth(), 4500);
    EXPECT_EQ(f.ScaleHeight(), 3000);
}

TEST_F(FormTest, GeometryInTwips) {
    LogForm a("a_frm", log);
    a.Move(1500, 3000, 6000, 4500);
    EXPECT_EQ(a.Left(), 1500);
    EXPECT_EQ(a.Top(), 3000);
    EXPECT_EQ(a.Width(), 6000);
    EXPECT_EQ(a.Height(), 4500);
    EXPECT_EQ(a.Window()->width(), 400);
    // 1507 / 15 is 100.47, so the window becomes 100 pixels wide and reads back as 1500.
    a.SetWidth(1507);  // rounds to the nearest pixel
    EXPECT_EQ(a.Width(), 1500);
    EXPECT_EQ(TwipsToPixels(1440), 96);
    // -22 / 15 is -1.47; the nearest pixel is -1, where rounding down would give -2.
    EXPECT_EQ(TwipsToPixels(-22), -1);
}

// Controls join the form as they are constructed, so the declaration order of the members is the
// order Controls() returns.
class ControlsForm : public Form {
public:
    ControlsForm() : Form("ctl_frm", FormKind::TopLevel) {}
    Frame Frame1{*this, "Frame1"};
    CommandButton Command1{*this, "Command1"};
    TextBox Text2_0{*this, "Text2", 0};
    // Frame1 must be declared above this member, because its container is used here as the parent
    // widget.
    TextBox Text2_1{*this, "Text2", 1, Frame1.Container()};
    Label Label1{*this, "Label1"};
    Timer Timer1{*this, "Timer1"};
};

TEST_F(FormTest, ControlsByNameAndIndex) {
    ControlsForm f;
    EXPECT_EQ(f.FindControl("Text2", 1), &f.Text2_1);
    EXPECT_EQ(f.FindControl("Text2(0)"), &f.Text2_0);
    EXPECT_EQ(f.FindControl("Text2"), nullptr);  // an array member always has its index
    EXPECT_EQ(f.FindControl("Command1"), &f.Command1);
    EXPECT_EQ(f.FindControl("Command1(0)"), nullptr);
    EXPECT_EQ(f.Text2_1.Widget()->parentWidget(), f.Frame1.Widget());

    std::vector<std::string> names;
    for (Control* c : f.Controls()) names.push_back(c->QualifiedName() + ":" + c->TypeName());
    EXPECT_EQ(names, (std::vector<std::string>{"Frame1:Frame", "Command1:CommandButton", "Text2(0):TextBox",
                                               "Text2(1):TextBox", "Label1:Label", "Timer1:Timer"}));

    // Texts set by name, as the screen-text service does.
    f.FindControl("Command1")->SetCaption("Read");
    // For a text box the caption set by name is its text.
    f.FindControl("Text2(1)")->SetCaption("12.5");
    f.FindControl("Label1")->SetFontBold(true);
    f.FindControl("Timer1")->SetCaption("ignored");
    EXPECT_EQ(f.Command1.Caption(), "Read");
    EXPECT_EQ(f.Text2_1.Text(), "12.5");
    EXPECT_TRUE(f.Label1.FontBold());
    EXPECT_EQ(ParseControlName("Option1(12)"), std::make_pair(std::string("Option1"), 12));
    // An index that is not a number is not split off: the whole string stays the name, and -1
    // stands for no index.
    EXPECT_EQ(ParseControlName("Odd(x)"), std::make_pair(std::string("Odd(x)"), -1));
}

}  // namespace
}  // namespace twr::forms
