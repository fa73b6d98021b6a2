#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "platform/forms/multiline_text_box.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

class EditorForm : public Form {
public:
    EditorForm() : Form("prgedit_frm", FormKind::TopLevel) {}
    MultiLineTextBox Text1{*this, "Text1"};
};

class MultiLineTextBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        form.Move(0, 0, 9000, 6000);
        box.Move(0, 0, 6000, 4500);
        form.Show();
    }
    test::QtApp app;
    EditorForm form;
    MultiLineTextBox& box = form.Text1;
};

TEST_F(MultiLineTextBoxTest, LineEndsCountAsTwoCharacters) {
    box.SetText("MOV 100\r\nTIM 5\nEND");
    EXPECT_EQ(box.Text(), "MOV 100\r\nTIM 5\r\nEND");
    EXPECT_EQ(box.LineCount(), 3);
    EXPECT_EQ(box.LineIndex(0), 0);
    EXPECT_EQ(box.LineIndex(1), 9);
    EXPECT_EQ(box.LineIndex(2), 16);
    EXPECT_EQ(box.LineIndex(3), -1);
    EXPECT_EQ(box.LineLength(1), 5);
    EXPECT_EQ(box.LineText(2), "END");

    box.SetSelStart(9);
    box.SetSelLength(8);  // "TIM 5", CR LF, "E"
    EXPECT_EQ(box.SelStart(), 9);
    EXPECT_EQ(box.SelText(), "TIM 5\r\nE");
    EXPECT_EQ(box.SelLength(), 8);
    box.SetSelText("X");
    EXPECT_EQ(box.Text(), "MOV 100\r\nXND");
}

TEST_F(MultiLineTextBoxTest, LongLinesWrapIntoDisplayLines) {
    std::string longLine;
    for (int i = 0; i < 40; ++i) longLine += "word ";
    box.SetText(longLine + "\r\nnext");
    int lines = box.LineCount();
    EXPECT_GT(lines, 2);  // the long line takes several display lines
    EXPECT_EQ(box.LineText(lines - 1), "next");
    EXPECT_EQ(box.LineIndex(lines - 1), static_cast<int>(longLine.size()) + 2);
    int total = 0;
    for (int i = 0; i < lines - 1; ++i) total += box.LineLength(i);
    EXPECT_EQ(total, static_cast<int>(longLine.size()));
    EXPECT_EQ(box.FirstVisibleLine(), 0);
}

// The key-up and mouse events the editor needs to follow the caret: real key and mouse input on
// the box, with the button codes and shift states as the key events give them.
TEST_F(MultiLineTextBoxTest, KeysComingUpAndTheMouseOverTheText) {
    box.SetText("MOV 100\r\nTIM 5\r\nEND");
    std::vector<std::string> seen;
    auto record = [&](const char* what) {
        return [&seen, what](int code, int shift) {
            seen.push_back(std::string(what) + std::to_string(code) + "/" + std::to_string(shift));
        };
    };
    box.KeyUp = [&](int& keyCode, int shift) { record("up")(keyCode, shift); };
    box.MouseDown = record("down");
    box.MouseMove = record("move");
    box.MouseUp = record("release");
    auto* edit = static_cast<QPlainTextEdit*>(box.Widget());
    QWidget* text = edit->viewport();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(edit->window()));
    box.SetFocus();

    QTest::keyClick(edit, Qt::Key_Down);
    QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier);
    QTest::mousePress(text, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseRelease(text, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QTest::mouseClick(text, Qt::RightButton, Qt::ShiftModifier, QPoint(12, 5));
    QMouseEvent drag(QEvent::MouseMove, QPointF(20, 8), text->mapToGlobal(QPointF(20, 8)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(text, &drag);
    QMouseEvent hover(QEvent::MouseMove, QPointF(22, 8), text->mapToGlobal(QPointF(22, 8)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(text, &hover);
    // Ctrl coming up is a key of its own (17), as the original control reports it.
    const std::vector<std::string> expected{"up40/0",  "up35/2",     "up17/0",  "down1/0", "release1/0",
                                            "down2/1", "release2/1", "move1/0", "move0/0"};
    EXPECT_EQ(seen, expected);
    // The press still reached the text: the caret went to the clicked place on line 1.
    EXPECT_LT(box.SelStart(), 9);
}

}  // namespace
}  // namespace twr::forms
