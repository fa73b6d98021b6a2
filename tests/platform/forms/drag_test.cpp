// Dragging a label from one window onto the labels of another, as a person does it (a press on
// the label, mouse moves, the release), and the targets' side alone through Qt's drag events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWindow>
#include <memory>

#include "platform/forms/controls.h"
#include "platform/forms/drag.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

// Two forms hold the labels: one supplies the label that is dragged, the other the two labels that
// receive it. The fixture shows both forms and hooks the labels' handlers, which append to shared
// string logs that the tests compare in order. One test drives the whole gesture through mouse
// events sent to the source window; the other sends Qt's drag events straight to a target label,
// so no mouse press is involved. Events reaching the target form's background go to a separate
// log.
class SourceForm : public Form {
public:
    SourceForm() : Form("dragsource_frm", FormKind::TopLevel) {
        Move(0, 0, 3000, 2000);
        Label1_0.Move(300, 300, 1200, 300);
        Label1_1.Move(300, 900, 1200, 300);
        Label1_0.SetCaption("SON function");
    }
    Label Label1_0{*this, "Label1", 0};
    Label Label1_1{*this, "Label1", 1};
};

class TargetForm : public Form {
public:
    TargetForm() : Form("dragtarget_frm", FormKind::TopLevel) {
        // Starting at 6000 twips leaves this window clear of the source form, which spans 0 to
        // 3000, so a point maps to one window only.
        Move(6000, 0, 4000, 3000);
        Label9_0.Move(300, 300, 1200, 300);
        Label9_1.Move(300, 900, 1200, 300);
    }
    Label Label9_0{*this, "Label9", 0};
    Label Label9_1{*this, "Label9", 1};
    std::vector<std::string> formEvents;

protected:
    // Runs while the pointer is over the form but on neither label.
    void Form_DragOver(Control& source, int, int, int state) override {
        formEvents.push_back(source.QualifiedName() + " " + std::to_string(state));
    }
};

class DragTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        for (Label* l : {&target.Label9_0, &target.Label9_1}) {
            // State 0 is logged on entering the label, 2 on a move within it and 1 on leaving. The
            // label pointer is captured by value because the loop variable changes.
            l->DragOver = [this, l](Control& source, int state) {
                events.push_back(l->QualifiedName() + " over " + source.QualifiedName() + " " + std::to_string(state));
            };
            l->DragDrop = [this, l](Control& source) {
                events.push_back(l->QualifiedName() + " drop " + source.QualifiedName() + " " + source.Caption());
            };
        }
        source.Label1_0.MouseDown = [this](int button, int, int x, int y) {
            downs.push_back(std::to_string(button) + " " + std::to_string(x) + " " + std::to_string(y));
            // Drag returns while the button is still held, so the test can go on sending moves
            // after the press.
            if (button == 1) source.Label1_0.Drag();
        };
        source.Label1_0.Click = [this] { events.push_back("click"); };
        source.Show();
        target.Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The second test has already unloaded the source by now, so Unload runs twice there.
        source.Unload();
        target.Unload();
    }
    // The point at the middle of a control, in the source window's coordinates (the window the
    // pressed label is in gets the moves while the button is held).
    QPoint InSource(const Control& c) const {
        const QWidget* w = c.Widget();
        return source.Window()->mapFromGlobal(w->mapToGlobal(w->rect().center()));
    }
    // Points over the target form come out beyond the source window's own width, which the held
    // button makes usable.
    QPoint InSource(const Form& f, QPoint local) const {
        return source.Window()->mapFromGlobal(f.Widget()->mapToGlobal(local));
    }
    QWindow* SourceWindow() const { return source.Window()->windowHandle(); }

    // Declared ahead of the forms, so it is constructed before them and destroyed after them.
    test::QtApp app;
    SourceForm source;
    TargetForm target;
    std::vector<std::string> events;
    std::vector<std::string> downs;
};

TEST_F(DragTest, APersonDragsALabelOverTwoLabelsOfAnotherWindowAndDropsIt) {
    ASSERT_NE(SourceWindow(), nullptr);
    QTest::mousePress(SourceWindow(), Qt::LeftButton, Qt::NoModifier, InSource(source.Label1_0));
    ASSERT_EQ(downs.size(), 1u);
    // At 15 twips a pixel the label is 80 by 20 pixels. QRect::center rounds down to pixel (39,
    // 9), which gives 585 and 135.
    EXPECT_EQ(downs[0], "1 585 135");  // the middle pixel of the label, in twips
    EXPECT_TRUE(ControlDragRunning());
    // The labels end at pixel 100 across and 80 down, so (250, 150) misses both.
    QTest::mouseMove(SourceWindow(), InSource(target, QPoint(250, 150)));  // the window's background
    QTest::mouseMove(SourceWindow(), InSource(target.Label9_0));
    QTest::mouseMove(SourceWindow(), InSource(target.Label9_0) + QPoint(3, 0));
    QTest::mouseMove(SourceWindow(), InSource(target.Label9_1));
    QTest::mouseRelease(SourceWindow(), Qt::LeftButton, Qt::NoModifier, InSource(target.Label9_1));
    QApplication::processEvents();
    // Entering, moving 3 pixels and leaving the first label give 0, 2, 1; the second gives 0 and
    // then the drop, with no leaving state. No "click" appears, although the press was on a label
    // with a Click handler.
    EXPECT_EQ(events, (std::vector<std::string>{"Label9(0) over Label1(0) 0", "Label9(0) over Label1(0) 2",
                                                "Label9(0) over Label1(0) 1", "Label9(1) over Label1(0) 0",
                                                "Label9(1) drop Label1(0) SON function"}));
    // The pointer jumps from label to label, so the form is entered and left just once.
    EXPECT_EQ(target.formEvents, (std::vector<std::string>{"Label1(0) 0", "Label1(0) 1"}));
    EXPECT_FALSE(ControlDragRunning());
    // A click without a drag is a click; a label nobody drags starts none.
    events.clear();
    QTest::mouseClick(SourceWindow(), Qt::LeftButton, Qt::NoModifier, InSource(source.Label1_1));
    EXPECT_FALSE(ControlDragRunning());
    // Without this handler the press starts no drag, so the release counts as a click.
    source.Label1_0.MouseDown = nullptr;
    QTest::mouseClick(SourceWindow(), Qt::LeftButton, Qt::NoModifier, InSource(source.Label1_0));
    EXPECT_EQ(events, std::vector<std::string>{"click"});
}

TEST_F(DragTest, TheTargetsTakeQtsDragEventsWithTheSourceNamed) {
    // The test owns the data; the events below only borrow the pointer, so it must outlive them.
    std::unique_ptr<QMimeData> data(ControlDragData(source.Label1_0));
    EXPECT_EQ(ControlOfDragData(data.get()), &source.Label1_0);
    QWidget* w = target.Label9_1.Widget();
    QDragEnterEvent enter(QPoint(5, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(QPoint(6, 5), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QDragLeaveEvent leave;
    QApplication::sendEvent(w, &leave);
    // The leave ended the first pass, so a new enter, logged as state 0, has to come before the
    // drop.
    QApplication::sendEvent(w, &enter);
    QDropEvent drop(QPointF(6, 5), Qt::MoveAction, data.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    EXPECT_EQ(events, (std::vector<std::string>{"Label9(1) over Label1(0) 0", "Label9(1) over Label1(0) 2",
                                                "Label9(1) over Label1(0) 1", "Label9(1) over Label1(0) 0",
                                                "Label9(1) drop Label1(0) SON function"}));
    // Another program's data, or a source whose window is gone, is no drag of a control.
    QMimeData text;
    text.setText("hello");
    QDragEnterEvent other(QPoint(5, 5), Qt::MoveAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &other);
    EXPECT_FALSE(other.isAccepted());
    source.Unload();
    EXPECT_EQ(ControlOfDragData(data.get()), nullptr);
    // Still the five entries from above: the refused text reached no handler.
    EXPECT_EQ(events.size(), 5u);
}

}  // namespace
}  // namespace twr::forms
