// A click on a window that is not the active one, delivered as the window system delivers it: the
// window's activation runs first, so the focus its Form_Activate sets gives way to the focus the
// click gives. MDI children in a frame that is itself a window of the program, and dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QTableWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "support/qt_application.h"
#include "support/window_click.h"

namespace twr::forms {
namespace {

// The main window: a top-level window of the program whose client area is the MDI area.
class Frame final : public Form {
public:
    Frame() : Form("frame_frm", FormKind::TopLevel) {
        area = new QMdiArea(Widget());
        area->setGeometry(0, 0, 1200, 900);
        Window()->resize(1200, 900);
    }
    QMdiArea* area;
    int activations = 0;

protected:
    void Form_Activate() override { ++activations; }
};

// A feature window as the tuning and parameter windows are: its activation puts the focus into its
// first box and fills its grid again, which makes the grid's first data cell current.
class Feature final : public Form {
public:
    Feature(const std::string& name, FormKind kind)
        : Form(name, kind),
          first(*this, "Text1", 0),
          second(*this, "Text1", 1),
          label(*this, "Label1"),
          grid(*this, "Grid1") {
        first.Move(120, 120, 1500, 360);
        second.Move(120, 600, 1500, 360);
        label.Move(2000, 120, 1500, 360);
        label.SetCaption("Label");
        grid.Move(120, 1200, 5000, 2400);
        grid.SetRows(6);
        grid.SetCols(4);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        Move(0, 0, 6000, 4500);
    }
    TextBox first, second;
    Label label;
    FlexGrid grid;
    int activations = 0;

protected:
    void Form_Activate() override {
        ++activations;
        grid.SetRow(1);
        grid.SetCol(1);
        first.SetFocus();
    }
};

QWidget* Focus() { return QApplication::focusWidget(); }

// The centre of a cell of the grid, on the widget that shows it.
QPoint CellCentre(FlexGrid& grid, int row, int col, QWidget*& on) {
    auto* table = qobject_cast<QTableWidget*>(grid.Widget());
    on = table->viewport();
    return table->visualRect(table->model()->index(row, col)).center();
}

class ClickActivationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        frame = std::make_unique<Frame>();
        frame->Show();
        SetMdiArea(frame->area);
        QApplication::setActiveWindow(frame->Window());
        a = std::make_unique<Feature>("a_frm", FormKind::MdiChild);
        b = std::make_unique<Feature>("b_frm", FormKind::MdiChild);
        a->Show();
        b->Show();
        a->Move(0, 0);
        b->Move(6500, 0);
        QApplication::processEvents();
    }
    void TearDown() override {
        a.reset();
        b.reset();
        SetMdiArea(nullptr);
        frame.reset();
        ResetForms();
    }
    // b is the active window with the focus in its second box; optionally another program is in
    // front.
    void BActive(bool background) {
        test::ClickInWindow(b->second.Widget());
        ASSERT_EQ(ActiveForm(), b.get());
        ASSERT_EQ(Focus(), b->second.Widget());
        if (background) {
            QApplication::setActiveWindow(nullptr);
            QApplication::processEvents();
        }
        a->activations = 0;
    }

    std::unique_ptr<Frame> frame;
    std::unique_ptr<Feature> a, b;
};

TEST_F(ClickActivationTest, AClickIntoAnInactiveWindowKeepsItsFocusOverTheActivations) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "from the background" : "from the other window");
        // A box.
        BActive(background);
        test::ClickInWindow(a->second.Widget());
        EXPECT_EQ(ActiveForm(), a.get());
        EXPECT_EQ(a->activations, 1);
        EXPECT_EQ(Focus(), a->second.Widget());
        // A label takes no focus: the activation's stays (from the background the window's
        // remembered focus comes back with the program).
        if (!background) {
            BActive(background);
            test::ClickInWindow(a->label.Widget());
            EXPECT_EQ(ActiveForm(), a.get());
            EXPECT_EQ(a->activations, 1);
            EXPECT_EQ(Focus(), a->first.Widget());
        }
        // A grid cell becomes the current cell.
        BActive(background);
        QWidget* on = nullptr;
        const QPoint at = CellCentre(a->grid, 3, 2, on);
        test::ClickInWindow(on, at);
        EXPECT_EQ(ActiveForm(), a.get());
        EXPECT_EQ(a->grid.Row(), 3);
        EXPECT_EQ(a->grid.Col(), 2);
        EXPECT_EQ(Focus(), a->grid.Widget());
    }
}

TEST_F(ClickActivationTest, TheFrameComingBackLeavesItsActiveChildAsItWas) {
    test::ClickInWindow(a->second.Widget());
    ASSERT_EQ(ActiveForm(), a.get());
    a->activations = 0;
    const int frameActivations = frame->activations;
    // A message box or another program in front, then the frame again.
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    QApplication::setActiveWindow(frame->Window());
    QApplication::processEvents();
    EXPECT_EQ(ActiveForm(), a.get());
    EXPECT_EQ(a->activations, 0);
    EXPECT_EQ(frame->activations, frameActivations);
    EXPECT_EQ(Focus(), a->second.Widget());
    // A click on the frame's own area keeps the child active.
    test::ClickInWindow(frame->Widget(), QPoint(1199, 899));
    EXPECT_EQ(ActiveForm(), a.get());
    EXPECT_EQ(a->activations, 0);
    // With no child the frame is the active window.
    a->Unload();
    b->Unload();
    QApplication::setActiveWindow(nullptr);
    QApplication::processEvents();
    QApplication::setActiveWindow(frame->Window());
    QApplication::processEvents();
    EXPECT_EQ(ActiveForm(), frame.get());
}

TEST_F(ClickActivationTest, ADialogClickedWhileTheFrameIsActiveKeepsTheClicksFocus) {
    Feature dialog("dialog_frm", FormKind::Dialog);
    dialog.Show();
    QApplication::processEvents();
    test::ClickInWindow(b->second.Widget());
    ASSERT_EQ(ActiveForm(), b.get());
    dialog.activations = 0;
    test::ClickInWindow(dialog.second.Widget());
    EXPECT_EQ(ActiveForm(), &dialog);
    EXPECT_EQ(dialog.activations, 1);
    EXPECT_EQ(Focus(), dialog.second.Widget());
    // Back in the frame: its child is active again, its focus where the click put it.
    test::ClickInWindow(b->first.Widget());
    EXPECT_EQ(ActiveForm(), b.get());
    EXPECT_EQ(Focus(), b->first.Widget());
    dialog.Unload();
}

}  // namespace
}  // namespace twr::forms
