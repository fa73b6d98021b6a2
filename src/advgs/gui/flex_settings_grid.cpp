#include "advgs/gui/flex_settings_grid.h"

#include "platform/forms/flex_grid.h"

namespace twr::advgs {

int FlexSettingsGrid::Rows() const { return g_.Rows(); }
void FlexSettingsGrid::SetRows(int rows) { g_.SetRows(rows); }
int FlexSettingsGrid::Cols() const { return g_.Cols(); }
void FlexSettingsGrid::SetCols(int cols) { g_.SetCols(cols); }
void FlexSettingsGrid::SetFixedRows(int rows) { g_.SetFixedRows(rows); }
void FlexSettingsGrid::SetFixedCols(int cols) { g_.SetFixedCols(cols); }
std::string FlexSettingsGrid::TextMatrix(int row, int col) const { return g_.TextMatrix(row, col); }
void FlexSettingsGrid::SetTextMatrix(int row, int col, const std::string& text) { g_.SetTextMatrix(row, col, text); }
void FlexSettingsGrid::InsertRow(int row) { g_.AddItem("", row); }
void FlexSettingsGrid::SetColWidth(int col, int twips) { g_.SetColWidth(col, twips); }
void FlexSettingsGrid::SetRowHeight(int row, int twips) { g_.SetRowHeight(row, twips); }
int FlexSettingsGrid::RowHeight(int row) const { return g_.RowHeight(row); }
void FlexSettingsGrid::SetWordWrap(bool on) { g_.SetWordWrap(on); }
void FlexSettingsGrid::SetCellBackColor(int row, int col, std::int32_t colour) {
    g_.SetCellBackColorAt(row, col, colour);
}
bool FlexSettingsGrid::IsGroupRow(int row) const { return g_.IsGroupRow(row); }
void FlexSettingsGrid::SetIsGroupRow(int row, bool group) { g_.SetIsGroupRow(row, group); }
int FlexSettingsGrid::RowLevel(int row) const { return g_.RowOutlineLevel(row); }
void FlexSettingsGrid::SetRowLevel(int row, int level) { g_.SetRowOutlineLevel(row, level); }
void FlexSettingsGrid::SetCollapsed(int row, bool collapsed) { g_.SetCollapsed(row, collapsed); }
std::int32_t FlexSettingsGrid::RowData(int row) const { return g_.RowData(row); }
void FlexSettingsGrid::SetRowData(int row, std::int32_t data) { g_.SetRowData(row, data); }
int FlexSettingsGrid::TopRow() const { return g_.TopRow(); }
void FlexSettingsGrid::SetTopRow(int row) { g_.SetTopRow(row); }
void FlexSettingsGrid::SetRedraw(bool on) { g_.SetRedraw(on); }
std::string FlexSettingsGrid::EditText() const { return g_.EditText(); }
void FlexSettingsGrid::SetEditText(const std::string& text) { g_.SetEditText(text); }
int FlexSettingsGrid::ComboIndex() const { return g_.ComboIndex(); }
std::string FlexSettingsGrid::ComboList() const { return g_.ComboList(); }
void FlexSettingsGrid::SetComboList(const std::string& list) { g_.SetComboList(list); }
void FlexSettingsGrid::SetTypedEntryStyle(bool on) { g_.SetEditSelectAll(on); }

}  // namespace twr::advgs
