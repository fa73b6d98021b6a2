/*
 * Forwards the result display's calls to the forms controls, with range checks that raise
 * VbErrSubscript for a wrong row or column. ShowGsResultsOn wraps the three controls in views that
 * live for that one call. It passes them to ShowGsResults and returns its answer; the controls
 * stay the caller's.
 */
#include "advgs/gui/result_controls.h"

#include "advgs/display/result_marks.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

// The grid ignores cells outside it; the display treats them as the fault they are.
void FlexGridResultList::CheckCell(int row, int col) const {
    if (row < 0 || row >= grid_.Rows() || col < 0 || col >= grid_.Cols()) vb::RaiseVbError(vb::VbErrSubscript);
}

std::string FlexGridResultList::TextMatrix(int row, int col) const {
    CheckCell(row, col);
    return grid_.TextMatrix(row, col);
}

void FlexGridResultList::SetTextMatrix(int row, int col, const std::string& text) {
    CheckCell(row, col);
    grid_.SetTextMatrix(row, col, text);
}

void FlexGridResultList::InsertRow(int row) {
    // Unlike in CheckCell, row == Rows() is accepted here: it is the place just after the last
    // row.
    if (row < 0 || row > grid_.Rows()) vb::RaiseVbError(vb::VbErrSubscript);
    grid_.AddItem(std::string(), row);
}

void FlexGridResultList::SetCellBackColor(int row, int col, VbColor color) {
    CheckCell(row, col);
    grid_.SetCellBackColorAt(row, col, color);
}

void FlexGridResultList::ShowCell(int row, int col) {
    (void)col;  // every column of the list stays in view
    if (row < grid_.FixedRows() || row >= grid_.Rows()) return;
    int room = grid_.Height();
    for (int r = 0; r < grid_.FixedRows(); ++r) room -= grid_.RowHeight(r);
    int bottom = grid_.TopRow();
    // Moves bottom past the rows that fit whole. With a height of 2280, headings of 240 and 500
    // and rows of 240, room is 1540 and six rows fit: from top row 2, bottom ends at 8.
    for (int used = 0; bottom < grid_.Rows() && used + grid_.RowHeight(bottom) <= room; ++bottom)
        used += grid_.RowHeight(bottom);
    if (row < grid_.TopRow() || row >= bottom) grid_.SetTopRow(row);
}

bool ShowGsResultsOn(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t direction,
                     std::int32_t quantity, forms::PictureBox& map, forms::Chart& chart, forms::FlexGrid& list,
                     std::int16_t listMode) {
    PictureBoxResultMap mapView(map);
    ChartResultView chartView(chart);
    FlexGridResultList listView(list);
    return ShowGsResults(results, settings, direction, quantity, mapView.Box(), chartView, listView, listMode);
}

}  // namespace twr::advgs
