// What the settings grids of the advanced gain search need of a grid control: cells, outline
// group rows with levels, a number kept with each row (the item identifier), cell colours and the
// in-place editor. The row builders and the edit rules work on this view only; the windows hand
// them their grid control through an adapter. Rows and columns count from 0 and include the
// heading row. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::advgs {

// The desktop's button-face colour (system colour 15) and the colour of a changed parameter row
// (red 208, green 220, blue 255), as 0x00BBGGRR colour values.
constexpr std::int32_t kGridButtonFace = static_cast<std::int32_t>(0x8000000Fu);
constexpr std::int32_t kGridChangedRow = 0xFFDCD0;

class SettingsGrid {
public:
    virtual ~SettingsGrid() = default;

    virtual int Rows() const = 0;
    virtual void SetRows(int rows) = 0;
    virtual int Cols() const = 0;
    virtual void SetCols(int cols) = 0;
    virtual void SetFixedRows(int rows) = 0;
    virtual void SetFixedCols(int cols) = 0;
    virtual std::string TextMatrix(int row, int col) const = 0;
    virtual void SetTextMatrix(int row, int col, const std::string& text) = 0;
    // An empty row at `row` (Rows() appends).
    virtual void InsertRow(int row) = 0;
    virtual void SetColWidth(int col, int twips) = 0;
    virtual void SetRowHeight(int row, int twips) = 0;
    virtual int RowHeight(int row) const = 0;
    virtual void SetWordWrap(bool on) = 0;
    virtual void SetCellBackColor(int row, int col, std::int32_t colour) = 0;

    virtual bool IsGroupRow(int row) const = 0;
    virtual void SetIsGroupRow(int row, bool group) = 0;
    virtual int RowLevel(int row) const = 0;
    virtual void SetRowLevel(int row, int level) = 0;
    virtual void SetCollapsed(int row, bool collapsed) = 0;
    virtual std::int32_t RowData(int row) const = 0;
    virtual void SetRowData(int row, std::int32_t data) = 0;

    // First visible scrolling row.
    virtual int TopRow() const = 0;
    virtual void SetTopRow(int row) = 0;
    virtual void SetRedraw(bool on) = 0;

    // The editor of the cell being edited: its text, the chosen entry of a drop-down list (from
    // 0, -1 none), the list the next editor offers ("|"-separated, empty = typed entry) and the
    // style of a typed entry (its whole text selected when it opens).
    virtual std::string EditText() const = 0;
    virtual void SetEditText(const std::string& text) = 0;
    virtual int ComboIndex() const = 0;
    virtual std::string ComboList() const = 0;
    virtual void SetComboList(const std::string& list) = 0;
    virtual void SetTypedEntryStyle(bool on) = 0;
};

}  // namespace twr::advgs
