#include <gtest/gtest.h>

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

}  // namespace
}  // namespace twr::forms
