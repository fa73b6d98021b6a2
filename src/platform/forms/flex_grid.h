// A grid control with the cell API of the flex grids the parameter and point-table windows use,
// over QTableWidget. Row and column numbers start at 0 and include the fixed (heading) rows and
// columns. Most cell properties act on the current cell (Row, Col), as in the original control.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/forms/controls.h"

namespace twr::forms {

constexpr int flexAlignLeftTop = 0;
constexpr int flexAlignLeftCenter = 1;
constexpr int flexAlignLeftBottom = 2;
constexpr int flexAlignCenterTop = 3;
constexpr int flexAlignCenterCenter = 4;
constexpr int flexAlignCenterBottom = 5;
constexpr int flexAlignRightTop = 6;
constexpr int flexAlignRightCenter = 7;
constexpr int flexAlignRightBottom = 8;
constexpr int flexAlignGeneral = 9;  // text left, numbers right

// Which borders the user may drag with the mouse.
constexpr int flexResizeNone = 0;
constexpr int flexResizeColumns = 1;
constexpr int flexResizeRows = 2;
constexpr int flexResizeBoth = 3;

class FlexGrid : public Control {
public:
    FlexGrid(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~FlexGrid() override;

    int Rows() const;
    void SetRows(int rows);
    int Cols() const;
    void SetCols(int cols);
    int FixedRows() const;
    void SetFixedRows(int rows);
    int FixedCols() const;
    void SetFixedCols(int cols);

    // Text of any cell; empty outside the grid. Writing outside the grid is ignored.
    std::string TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const std::string& text);
    // Text of the current cell.
    std::string Text() const;
    void SetText(const std::string& text);
    // Adds a row whose cells are the tab-separated parts of `item`, at `row` or at the end.
    void AddItem(const std::string& item, int row = -1);
    void RemoveItem(int row);
    // Empties every cell's text (the size stays).
    void Clear();

    // Current cell. Changing it raises BeforeRowColChange (which may cancel the move), then
    // LeaveCell, RowColChange and EnterCell in that order; a value outside the grid is ignored. A
    // move forced by the grid shrinking below the current cell cannot be cancelled.
    int Row() const;
    void SetRow(int row);
    int Col() const;
    void SetCol(int col);
    // Far corner of the selection that starts at the current cell.
    int RowSel() const;
    void SetRowSel(int row);
    int ColSel() const;
    void SetColSel(int col);

    // Sizes in twips; column or row -1 sets all of them.
    int ColWidth(int col) const;
    // The width in twips a cell needs to show the text on one line in the grid's font, its margins
    // included.
    int TextWidthTwips(const std::string& text) const;
    void SetColWidth(int col, int twips);
    int RowHeight(int row) const;
    void SetRowHeight(int row, int twips);
    int ColAlignment(int col) const;
    void SetColAlignment(int col, int alignment);

    // Alignment of the fixed (heading) cells of a column; -1 sets all columns.
    int FixedAlignment(int col) const;
    void SetFixedAlignment(int col, int alignment);

    // Properties of the current cell.
    int CellAlignment() const;
    void SetCellAlignment(int alignment);
    VbColor CellBackColor() const;
    void SetCellBackColor(VbColor color);
    // The same for any cell, without moving the current cell (outside the grid: ignored).
    VbColor CellBackColorAt(int row, int col) const;
    void SetCellBackColorAt(int row, int col, VbColor color);
    VbColor CellForeColor() const;
    void SetCellForeColor(VbColor color);
    bool CellFontBold() const;
    void SetCellFontBold(bool bold);
    // Position and size of the current cell in twips, relative to the grid's top-left corner.
    int CellLeft() const;
    int CellTop() const;
    int CellWidth() const;
    int CellHeight() const;

    // First visible scrolling row (the fixed rows stay in view above it).
    int TopRow() const;
    void SetTopRow(int row);
    bool Redraw() const;
    void SetRedraw(bool redraw);
    // Long cell texts wrap onto further lines of their row (a taller row shows them); off at the
    // start.
    bool WordWrap() const;
    void SetWordWrap(bool on);

    // Outline: a group row heads the rows below it of a deeper outline level, up to the next row
    // of its own level or a higher one. A press on column 0 of a group row (its mark, "+" while
    // collapsed, "-" while expanded) collapses or expands it; the rows of a collapsed group are
    // hidden. Every row starts as a plain row at level 0, expanded.
    bool IsGroupRow(int row) const;
    void SetIsGroupRow(int row, bool group);
    int RowOutlineLevel(int row) const;
    void SetRowOutlineLevel(int row, int level);
    bool IsCollapsed(int row) const;
    void SetCollapsed(int row, bool collapsed);
    // Hidden because a group above it is collapsed.
    bool IsRowHidden(int row) const;
    // A number the program keeps with each row; it moves with its row. 0 at the start.
    std::int32_t RowData(int row) const;
    void SetRowData(int row, std::int32_t data);
    // Cell under the mouse at the last button press.
    int MouseRow() const;
    int MouseCol() const;
    // Borders the user may drag (flexResize...): a press within a few pixels of a column's right
    // border or a row's bottom border, then moving the mouse, sets that column's width or row's
    // height (ColWidth and RowHeight read it back); flexResizeNone at the start.
    int AllowUserResizing() const;
    void SetAllowUserResizing(int mode);

    // In-place editing: an edit box over the current (non-fixed) cell. Opening raises BeforeEdit
    // (which may cancel: no editor opens). Enter or leaving the box commits, Escape cancels.
    // Committing raises ValidateEdit (which may cancel, keeping the box open), stores the text in
    // the cell and raises AfterEdit. A ValidateEdit handler that ends the edit itself (by
    // rebuilding the grid) keeps the cells as it left them: nothing is stored, no AfterEdit.
    void EditCell();
    // The editor's list: entries separated by "|" give a drop-down list of them (picking an entry
    // commits it), the empty text a typed entry. Read when the editor opens, so a BeforeEdit
    // handler sets it for the cell.
    std::string ComboList() const;
    void SetComboList(const std::string& list);
    // The chosen entry of the open drop-down list (from 0); -1 with a typed entry or none chosen.
    int ComboIndex() const;
    // Opening a typed entry selects its whole text (on, the start) or puts the caret after it.
    bool EditSelectAll() const;
    void SetEditSelectAll(bool on);
    // When set, F2 or a character typed on a non-fixed current cell opens the editor (a
    // character replaces the cell's text in it); off at the start.
    bool Editable() const;
    void SetEditable(bool on);
    // With Editable, a double click on the current cell opens the editor too (after DblClick);
    // off at the start.
    bool DblClickEdits() const;
    void SetDblClickEdits(bool on);
    bool Editing() const;
    std::string EditText() const;
    void SetEditText(const std::string& text);
    bool CommitEdit();
    void CancelEdit();
    QWidget* EditWindow() const;

    std::function<void()> Click;
    std::function<void()> DblClick;
    std::function<void(int& keyAscii)> KeyPress;
    std::function<void(int& keyCode, int shift)> KeyDown;
    // Before the current cell moves by mouse, keys or code: old row and column, new row and
    // column, and a flag that keeps the current cell where it is when set.
    std::function<void(int oldRow, int oldCol, int newRow, int newCol, bool& cancel)> BeforeRowColChange;
    std::function<void()> RowColChange;
    std::function<void()> EnterCell;
    std::function<void()> LeaveCell;
    std::function<void()> Scroll;
    // The mouse moved over the cells (also while a border is dragged): buttons held (1 left,
    // 2 right, 4 middle), the shift state, the position in twips from the grid's top-left corner.
    std::function<void(int button, int shift, double x, double y)> MouseMove;
    std::function<void(int row, int col, bool& cancel)> BeforeEdit;
    std::function<void(int row, int col, bool& cancel)> ValidateEdit;
    std::function<void(int row, int col)> AfterEdit;
    // The editor's text changed (typed, or set by code other than the editor's opening); a text
    // set from within the handler raises no further event.
    std::function<void()> ChangeEdit;
    // The focus went from the grid (or its editor) to another widget of the program.
    std::function<void()> LostFocus;

private:
    friend class GridEventFilter;
    void MoveCurrent(int row, int col, bool forced = false);
    void StyleFixed();
    void UpdateFrozen();
    void PlaceEditor();
    void ApplyOutline();
    void ToggleGroup(int row);
    QWidget* OpenEditor() const;
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace twr::forms
