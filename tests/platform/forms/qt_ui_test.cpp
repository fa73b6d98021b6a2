/*
 * Drives the Qt message boxes and modal forms through their real event loops. MsgBox and a modal
 * Show block until their window closes, so their tests queue a zero timer first. It fires inside
 * the blocked call, checks the window and answers or unloads it, which lets the call return its
 * result. The file filter test calls a plain function and needs no loop.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/forms/form.h"
#include "platform/forms/qt_ui.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

class QtUiTest : public ::testing::Test {
protected:
    test::QtApp app;
};

// Answers the next message box from inside its own modal loop.
void AnswerNextBox(std::function<void(QMessageBox&)> answer) {
    // Must be queued before MsgBox is called: the timer fires only once an event loop runs, here
    // the box's own.
    QTimer::singleShot(0, [answer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if ((box = qobject_cast<QMessageBox*>(w)) && box->isVisible()) break;
                box = nullptr;
            }
        }
        ASSERT_NE(box, nullptr);
        answer(*box);
    });
}

TEST_F(QtUiTest, MessageBoxShowsTheStyleAndReturnsTheButtonCode) {
    QtUi ui;
    struct Case {
        int style;
        int buttonCount;
        QMessageBox::Icon icon;
    };
    // 308 is 0x134: 4 for Yes and No, 0x30 for the warning icon, 0x100 to make the second button
    // the default, so it returns IDNO.
    for (Case c : {Case{48, 1, QMessageBox::Warning}, Case{308, 2, QMessageBox::Warning},
                   Case{321, 2, QMessageBox::Information}, Case{51, 3, QMessageBox::Warning},
                   Case{MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3, 3, QMessageBox::Critical}}) {
        SCOPED_TRACE(c.style);
        AnswerNextBox([c](QMessageBox& box) {
            EXPECT_EQ(box.buttons().size(), c.buttonCount);
            EXPECT_EQ(box.icon(), c.icon);
            EXPECT_EQ(box.windowTitle(), "Title");
            EXPECT_EQ(box.textFormat(), Qt::PlainText);
            box.defaultButton()->click();
        });
        EXPECT_EQ(ui.MsgBox("Text", c.style, "Title"), DefaultButtonOfStyle(c.style));
    }
    // Closing with Escape gives Cancel when the box has one.
    AnswerNextBox([](QMessageBox& box) { box.reject(); });
    EXPECT_EQ(ui.MsgBox("Text", 49, "Title"), IDCANCEL);
}

TEST_F(QtUiTest, FileFilterInQtForm) {
    // The first description already carries its pattern and stays as it is; Graph gets its
    // patterns appended, with spaces for semicolons.
    EXPECT_EQ(QtFileFilter("Text (*.txt)|*.txt|Graph|*.gpf;*.csv"), "Text (*.txt);;Graph (*.gpf *.csv)");
    EXPECT_EQ(QtFileFilter("|*.prm"), "*.prm (*.prm)");
    EXPECT_EQ(QtFileFilter(""), "");
}

class DialogForm : public Form {
public:
    DialogForm() : Form("dlg_frm", FormKind::Dialog) {}
};

TEST_F(QtUiTest, ModalShowReturnsWhenTheWindowUnloads) {
    DialogForm dialog;
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(dialog.Visible());
        EXPECT_EQ(dialog.Window()->windowModality(), Qt::ApplicationModal);
        dialog.Unload();
    });
    dialog.Show(vbModal);
    EXPECT_FALSE(dialog.IsLoaded());
    // The modality lasts for the show alone, so a later plain Show of this window would not block
    // the others.
    EXPECT_EQ(dialog.Window()->windowModality(), Qt::NonModal);

    // Escape closes it as the close box does: the unload events run and Show returns.
    QTimer::singleShot(0, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(dialog.Window(), &escape);
    });
    dialog.Show(vbModal);
    EXPECT_FALSE(dialog.IsLoaded());
    EXPECT_FALSE(dialog.Visible());
}

}  // namespace
}  // namespace twr::forms
