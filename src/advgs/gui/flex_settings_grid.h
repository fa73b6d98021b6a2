// The settings-grid view of the advanced gain search over a forms::FlexGrid.
#pragma once
#include "advgs/display/settings_grid.h"

namespace twr::forms {
class FlexGrid;
}

namespace twr::advgs {

class FlexSettingsGrid final : public SettingsGrid {
public:
    explicit FlexSettingsGrid(forms::FlexGrid& grid) : g_(grid) {}

    int Rows() const override;
    void SetRows(int rows) override;
    int Cols() const override;
    void SetCols(int cols) override;
    void SetFixedRows(int rows) override;
    void SetFixedCols(int cols) override;
    std::string TextMatrix(int row, int col) const override;
    void SetTextMatrix(int row, int col, const std::string& text) override;
    void InsertRow(int row) override;
    void SetColWidth(int col, int twips) override;
    void SetRowHeight(int row, int twips) override;
    int RowHeight(int row) const override;
    void SetWordWrap(bool on) override;
    void SetCellBackColor(int row, int col, std::int32_t colour) override;
    bool IsGroupRow(int row) const override;
    void SetIsGroupRow(int row, bool group) override;
    int RowLevel(int row) const override;
    void SetRowLevel(int row, int level) override;
    void SetCollapsed(int row, bool collapsed) override;
    std::int32_t RowData(int row) const override;
    void SetRowData(int row, std::int32_t data) override;
    int TopRow() const override;
    void SetTopRow(int row) override;
    void SetRedraw(bool on) override;
    std::string EditText() const override;
    void SetEditText(const std::string& text) override;
    int ComboIndex() const override;
    std::string ComboList() const override;
    void SetComboList(const std::string& list) override;
    void SetTypedEntryStyle(bool on) override;

private:
    forms::FlexGrid& g_;
};

}  // namespace twr::advgs
