#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <array>
#include <vector>

#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

class GridForm : public Form {
public:
    GridForm() : Form("grid_frm", FormKind::TopLevel) {}
    FlexGrid MSFlexGrid1{*this, "MSFlexGrid1"};
};

class FlexGridTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        form.Move(0, 0, 9000, 6000);
        grid.Move(0, 0, 8000, 5000);
        grid.SetRows(2);
        grid.SetCols(6);
        grid.SetFixedCols(1);
        grid.SetRows(grid.FixedCols() + 64);
        form.Show();
    }
    void Key(QWidget* w, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
    test::QtApp app;
    GridForm form;
    FlexGrid& grid = form.MSFlexGrid1;
};

TEST_F(FlexGridTest, CellsAndSize) {
    EXPECT_EQ(grid.Rows(), 65);
    EXPECT_EQ(grid.Cols(), 6);
    grid.SetTextMatrix(0, 3, "Value");
    grid.SetTextMatrix(64, 5, "0-100");
    grid.SetTextMatrix(65, 0, "outside");  // ignored
    EXPECT_EQ(grid.TextMatrix(0, 3), "Value");
    EXPECT_EQ(grid.TextMatrix(64, 5), "0-100");
    EXPECT_EQ(grid.TextMatrix(65, 0), "");
    EXPECT_EQ(grid.TextMatrix(-1, 0), "");

    grid.SetRows(20);  // shrinking drops the rows below
    grid.SetRows(65);
    EXPECT_EQ(grid.TextMatrix(64, 5), "");
    EXPECT_EQ(grid.TextMatrix(0, 3), "Value");

    grid.AddItem("PA01\tGain\t\t12");
    EXPECT_EQ(grid.Rows(), 66);
    EXPECT_EQ(grid.TextMatrix(65, 0), "PA01");
    EXPECT_EQ(grid.TextMatrix(65, 3), "12");
    grid.Clear();
    EXPECT_EQ(grid.TextMatrix(65, 0), "");
    EXPECT_EQ(grid.Rows(), 66);
}

TEST_F(FlexGridTest, CurrentCellEventsAndCellFormatting) {
    grid.SetRow(1);
    grid.SetCol(1);
    std::vector<std::string> log;
    grid.LeaveCell = [&] { log.push_back("Leave " + std::to_string(grid.Row())); };
    grid.RowColChange = [&] { log.push_back("Change " + std::to_string(grid.Row())); };
    grid.EnterCell = [&] { log.push_back("Enter " + std::to_string(grid.Row())); };
    grid.SetRow(3);
    grid.SetRow(3);   // unchanged: no events
    grid.SetRow(99);  // outside: ignored
    EXPECT_EQ(log, (std::vector<std::string>{"Leave 1", "Change 3", "Enter 3"}));

    grid.SetCol(2);
    grid.SetCellBackColor(RGB(255, 255, 192));
    grid.SetCellForeColor(vbRed);
    grid.SetText("abc");
    grid.SetCol(3);
    EXPECT_NE(grid.CellBackColor(), RGB(255, 255, 192));
    grid.SetCol(2);
    EXPECT_EQ(grid.CellBackColor(), RGB(255, 255, 192));
    EXPECT_EQ(grid.CellForeColor(), vbRed);
    EXPECT_EQ(grid.TextMatrix(3, 2), "abc");
    // Colour 0 gives a cell the grid's own colour back: the plain cells' white, the fixed
    // cells' button face; never black.
    grid.SetCol(3);
    const VbColor plain = grid.CellBackColor();
    grid.SetCol(2);
    grid.SetCellBackColor(0);
    EXPECT_EQ(grid.CellBackColor(), plain);
    grid.SetCol(0);
    grid.SetCellBackColor(RGB(128, 128, 128));
    grid.SetCellBackColor(0);
    EXPECT_EQ(grid.CellBackColor(), vbButtonFaceRgb);
    grid.SetCol(2);

    grid.SetFixedAlignment(-1, flexAlignCenterCenter);
    grid.SetTextMatrix(0, 4, "Unit");
    grid.SetRow(0);
    grid.SetCol(4);
    EXPECT_EQ(grid.CellAlignment(), flexAlignCenterCenter);
    grid.SetColWidth(3, 900);
    EXPECT_EQ(grid.ColWidth(3), 900);
    grid.SetColAlignment(3, flexAlignRightCenter);
    grid.SetRow(5);
    grid.SetCol(3);
    EXPECT_EQ(grid.CellAlignment(), flexAlignRightCenter);
    EXPECT_EQ(grid.CellWidth(), 900);
    // The current cell's position, for placing an editor over it.
    grid.SetColWidth(0, 1500);
    grid.SetColWidth(1, 1500);
    grid.SetColWidth(2, 4100);
    grid.SetTopRow(1);
    EXPECT_NEAR(grid.CellLeft(), 7100, 2 * kTwipsPerPixel);
    EXPECT_NEAR(grid.CellTop(), 5 * grid.RowHeight(1), 2 * kTwipsPerPixel);
}

TEST_F(FlexGridTest, EditBoxCommitsValidatesAndCancels) {
    grid.SetRow(2);
    grid.SetCol(3);
    grid.SetText("10");
    std::vector<std::pair<int, int>> edited;
    bool refuse = false;
    grid.ValidateEdit = [&](int, int, bool& cancel) { cancel = refuse; };
    grid.AfterEdit = [&](int r, int c) { edited.emplace_back(r, c); };

    grid.EditCell();
    ASSERT_TRUE(grid.Editing());
    auto* box = static_cast<QLineEdit*>(grid.EditWindow());
    EXPECT_EQ(box->text(), "10");
    box->setText("25");
    Key(box, Qt::Key_Return, "\r");
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.TextMatrix(2, 3), "25");
    EXPECT_EQ(edited, (std::vector<std::pair<int, int>>{{2, 3}}));

    grid.EditCell();
    box->setText("bad");
    refuse = true;
    Key(box, Qt::Key_Return, "\r");
    EXPECT_TRUE(grid.Editing());  // refused: the box stays open
    EXPECT_EQ(grid.TextMatrix(2, 3), "25");
    Key(box, Qt::Key_Escape, "");
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.TextMatrix(2, 3), "25");
    EXPECT_EQ(edited.size(), 1u);

    grid.SetRow(0);  // a fixed cell has no edit box
    grid.EditCell();
    EXPECT_FALSE(grid.Editing());
}

TEST_F(FlexGridTest, HeadingRowStaysInViewWhenScrolled) {
    grid.SetRowHeight(-1, 300);
    for (int c = 0; c < 6; ++c) grid.SetTextMatrix(0, c, "Head");
    grid.SetTopRow(40);
    EXPECT_EQ(grid.TopRow(), 40);
    grid.SetTopRow(0);  // a fixed row cannot be scrolled to
    EXPECT_EQ(grid.TopRow(), 40);
    QImage shot = grid.Widget()->grab().toImage();
    QPoint inHeading((grid.ColWidth(0) + grid.ColWidth(1)) / kTwipsPerPixel - 10, 8);  // beside the text
    EXPECT_EQ(shot.pixelColor(inHeading), QColor(0xF0, 0xF0, 0xF0));                   // the fixed cells' colour
    QPoint inData(inHeading.x(), 20 + 8);
    EXPECT_NE(shot.pixelColor(inData), QColor(0xF0, 0xF0, 0xF0));
}

TEST_F(FlexGridTest, KeyPressOnTheGridCanBeDropped) {
    std::vector<int> keys;
    grid.KeyPress = [&](int& key) {
        keys.push_back(key);
        key = 0;
    };
    Key(grid.Widget(), Qt::Key_5, "5");
    Key(grid.Widget(), Qt::Key_Return, "\r");
    EXPECT_EQ(keys, (std::vector<int>{'5', 13}));
}

// Borders dragged with the mouse: only where the grid allows it, the size read back in twips,
// and every move reported with the buttons held and the position.
TEST_F(FlexGridTest, BordersDraggedByTheMouse) {
    QApplication::processEvents();
    QTableWidget* table = qobject_cast<QTableWidget*>(grid.Widget());
    ASSERT_NE(table, nullptr);
    QWidget* view = table->viewport();
    std::vector<int> buttons;
    grid.MouseMove = [&](int button, int, double, double) { buttons.push_back(button); };
    // The bottom border of data row 2 and the right border of column 2, in the viewport.
    const int rowEnd = table->rowViewportPosition(2) + table->rowHeight(2);
    const int colEnd = table->columnViewportPosition(2) + table->columnWidth(2);
    const auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), view->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view, &move);
        QTest::mouseRelease(view, Qt::LeftButton, {}, to);
    };
    const int height = grid.RowHeight(2), width = grid.ColWidth(2);
    drag({20, rowEnd}, {20, rowEnd + 10});
    EXPECT_EQ(grid.RowHeight(2), height) << "no resizing allowed yet";
    grid.SetAllowUserResizing(flexResizeBoth);
    drag({20, rowEnd}, {20, rowEnd + 10});
    EXPECT_EQ(grid.RowHeight(2), height + PixelsToTwips(10));
    drag({colEnd, 5 + table->rowViewportPosition(3)}, {colEnd - 30, 5 + table->rowViewportPosition(3)});
    EXPECT_EQ(grid.ColWidth(2), width - PixelsToTwips(30));
    ASSERT_FALSE(buttons.empty());
    EXPECT_EQ(buttons.back(), 1);
}

TEST_F(FlexGridTest, BeforeRowColChangeSeesEveryMoveAndCanCancelIt) {
    grid.SetRow(1);
    grid.SetCol(1);
    std::vector<std::array<int, 4>> moves;
    bool refuse = false;
    int entered = 0;
    grid.BeforeRowColChange = [&](int oldRow, int oldCol, int newRow, int newCol, bool& cancel) {
        moves.push_back({oldRow, oldCol, newRow, newCol});
        cancel = refuse;
    };
    grid.EnterCell = [&] { ++entered; };
    grid.SetCol(3);                               // by code
    Key(grid.Widget(), Qt::Key_Down, QString());  // by key
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], (std::array<int, 4>{1, 1, 1, 3}));
    EXPECT_EQ(moves[1], (std::array<int, 4>{1, 3, 2, 3}));
    EXPECT_EQ(grid.Row(), 2);
    refuse = true;
    grid.SetCol(4);
    Key(grid.Widget(), Qt::Key_Down, QString());
    EXPECT_EQ(grid.Row(), 2);
    EXPECT_EQ(grid.Col(), 3);
    EXPECT_EQ(entered, 2);
    // A move forced by the grid shrinking happens all the same.
    grid.SetRows(2);
    EXPECT_EQ(grid.Row(), 1);
}

// An outline of two groups as a settings list builds it: group rows at level 1, their items at
// level 2, a press on a group's mark in column 0 hides and shows its items only, and each row's
// data moves with it.
TEST_F(FlexGridTest, OutlineGroupsCollapseFromColumnZeroAndKeepTheirRowData) {
    grid.SetRows(1);
    grid.SetColWidth(0, 230);
    // rows 1 (group), 2-3 (items), 4 (group), 5-6 (items)
    for (int r = 1; r <= 6; ++r) {
        grid.AddItem("");
        const bool group = r == 1 || r == 4;
        grid.SetIsGroupRow(r, group);
        grid.SetRowOutlineLevel(r, group ? 1 : 2);
        grid.SetRowData(r, group ? 0 : 100 + r);
        grid.SetTextMatrix(r, 2, "row " + std::to_string(r));
    }
    grid.SetCollapsed(4, true);
    QApplication::processEvents();
    const auto hidden = [&] {
        std::vector<int> rows;
        for (int r = 1; r < grid.Rows(); ++r)
            if (grid.IsRowHidden(r)) rows.push_back(r);
        return rows;
    };
    EXPECT_EQ(hidden(), (std::vector<int>{5, 6}));
    EXPECT_EQ(grid.TextMatrix(1, 0), "") << "the mark is no text of the cell";

    auto* table = qobject_cast<QTableWidget*>(grid.Widget());
    const auto pressMark = [&](int row) {
        const QPoint at(table->columnWidth(0) / 2, table->rowViewportPosition(row) + table->rowHeight(row) / 2);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, at);
    };
    pressMark(1);
    EXPECT_EQ(hidden(), (std::vector<int>{2, 3, 5, 6}));
    EXPECT_TRUE(grid.IsCollapsed(1));
    pressMark(4);
    EXPECT_EQ(hidden(), (std::vector<int>{2, 3}));
    pressMark(1);
    EXPECT_TRUE(hidden().empty());
    // A press on an item's column 0 toggles nothing.
    pressMark(2);
    EXPECT_TRUE(hidden().empty());
    EXPECT_FALSE(grid.IsGroupRow(2));

    grid.RemoveItem(2);
    EXPECT_EQ(grid.RowData(2), 103);
    EXPECT_EQ(grid.RowOutlineLevel(2), 2);
    EXPECT_TRUE(grid.IsGroupRow(3));
    grid.SetRows(1);
    grid.AddItem("");
    EXPECT_EQ(grid.RowData(1), 0) << "a new row starts plain";
    EXPECT_FALSE(grid.IsGroupRow(1));
}

// BeforeEdit decides per cell: cancel keeps the editor shut; a list set there opens a drop-down
// of its entries on the cell's text, picking an entry commits it through ValidateEdit with its
// index; an empty list gives the typed entry again.
TEST_F(FlexGridTest, BeforeEditChoosesBetweenDropDownAndTypedEntry) {
    grid.SetEditable(true);
    grid.SetRow(2);
    grid.SetCol(3);
    grid.SetText("No");
    int seenIndex = -2;
    std::string seenText;
    grid.BeforeEdit = [&](int row, int col, bool& cancel) {
        cancel = col != 3;
        grid.SetComboList(row == 2 ? "Yes|No" : "");
    };
    grid.ValidateEdit = [&](int, int, bool&) {
        seenIndex = grid.ComboIndex();
        seenText = grid.EditText();
    };
    Key(grid.Widget(), Qt::Key_F2, QString());
    ASSERT_TRUE(grid.Editing());
    auto* combo = qobject_cast<QComboBox*>(grid.EditWindow());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), "No");
    EXPECT_EQ(grid.ComboIndex(), 1);
    // The user picks the first entry from the list.
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(seenIndex, 0);
    EXPECT_EQ(seenText, "Yes");
    EXPECT_EQ(grid.TextMatrix(2, 3), "Yes");

    // Another row: typed entry, the character typed replaces the text.
    grid.SetRow(3);
    Key(grid.Widget(), Qt::Key_7, "7");
    ASSERT_TRUE(grid.Editing());
    auto* box = qobject_cast<QLineEdit*>(grid.EditWindow());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "7");
    EXPECT_EQ(grid.ComboIndex(), -1);
    Key(box, Qt::Key_Return, "\r");
    EXPECT_EQ(grid.TextMatrix(3, 3), "7");

    // Column 2 refused by BeforeEdit, by key and by double click.
    grid.SetDblClickEdits(true);
    grid.SetCol(2);
    Key(grid.Widget(), Qt::Key_F2, QString());
    EXPECT_FALSE(grid.Editing());
    auto* table = qobject_cast<QTableWidget*>(grid.Widget());
    const QPoint cell(table->columnViewportPosition(2) + 5, table->rowViewportPosition(3) + 5);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
    EXPECT_FALSE(grid.Editing());
    // A double click on an allowed cell opens it where the grid asks for it.
    grid.SetCol(3);
    grid.SetDblClickEdits(false);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {},
                       QPoint(table->columnViewportPosition(3) + 5, table->rowViewportPosition(3) + 5));
    EXPECT_FALSE(grid.Editing()) << "not asked for";
    grid.SetDblClickEdits(true);
    const QPoint value(table->columnViewportPosition(3) + 5, table->rowViewportPosition(3) + 5);
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, value);
    EXPECT_TRUE(grid.Editing());
}

// A ValidateEdit handler that rebuilds the grid keeps what it built: the committed text does not
// land on the rebuilt row.
TEST_F(FlexGridTest, ValidateEditThatRebuildsTheGridKeepsItsCells) {
    grid.SetRow(2);
    grid.SetCol(3);
    grid.SetText("old");
    bool after = false;
    grid.AfterEdit = [&](int, int) { after = true; };
    grid.ValidateEdit = [&](int, int, bool&) {
        grid.SetRows(1);
        grid.SetRows(4);
        grid.SetTextMatrix(2, 3, "rebuilt");
    };
    grid.EditCell();
    grid.SetEditText("typed");
    EXPECT_TRUE(grid.CommitEdit());
    EXPECT_FALSE(grid.Editing());
    EXPECT_EQ(grid.TextMatrix(2, 3), "rebuilt");
    EXPECT_FALSE(after);
}

}  // namespace
}  // namespace twr::forms
