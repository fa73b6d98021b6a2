// The result display's views over the wizard's and the run window's controls: the result list
// over a flex grid, the gain-search chart over the chart control and the map over a picture box
// (its surface in twips and its outer size). GUI thread only.
#pragma once
#include <vector>

#include "advgs/display/result_views.h"
#include "advgs/records/hea_records.h"
#include "graph/gui/picture_box_surface.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"

namespace twr::advgs {

class FlexGridResultList final : public ResultListView {
public:
    explicit FlexGridResultList(forms::FlexGrid& grid) : grid_(grid) {}
    int Rows() const override { return grid_.Rows(); }
    void SetRows(int rows) override { grid_.SetRows(rows); }
    int Cols() const override { return grid_.Cols(); }
    void SetCols(int cols) override { grid_.SetCols(cols); }
    int FixedRows() const override { return grid_.FixedRows(); }
    void SetFixedRows(int rows) override { grid_.SetFixedRows(rows); }
    std::string TextMatrix(int row, int col) const override;
    void SetTextMatrix(int row, int col, const std::string& text) override;
    void InsertRow(int row) override;
    void SetCellBackColor(int row, int col, VbColor color) override;
    void SetRowData(int row, std::int32_t value) override { grid_.SetRowData(row, value); }
    void SetRowOutlineLevel(int row, int level) override { grid_.SetRowOutlineLevel(row, level); }
    void SetIsGroupRow(int row, bool group) override { grid_.SetIsGroupRow(row, group); }
    void SetRedraw(bool on) override { grid_.SetRedraw(on); }
    void ShowCell(int row, int col) override;

private:
    void CheckCell(int row, int col) const;
    forms::FlexGrid& grid_;
};

class ChartResultView final : public ResultChartView {
public:
    explicit ChartResultView(forms::Chart& chart) : chart_(chart) {}
    bool Visible() const override { return chart_.Visible(); }
    void RemoveAllSeries() override { chart_.RemoveAllSeries(); }
    int AddPointSeries() override { return chart_.AddSeries(forms::ChartSeriesKind::Point); }
    int SeriesCount() const override { return chart_.SeriesCount(); }
    forms::ChartSeries& Series(int index) override { return chart_.Series(index); }
    void Refresh() override { chart_.Refresh(); }

private:
    forms::Chart& chart_;
};

// The map on a picture box in its default twips scale.
class PictureBoxResultMap {
public:
    explicit PictureBoxResultMap(forms::PictureBox& box) : box_(box), surface_(box) {}
    ResultMapBox Box() {
        return {&surface_, static_cast<double>(box_.Width()), static_cast<double>(box_.Height()), box_.Visible()};
    }

private:
    forms::PictureBox& box_;
    graph::PictureBoxSurface surface_;
};

// Counts the program's own moves of a result list's rows while it lives, so that the list's row
// events react to the user's moves only.
class ResultListBusy {
public:
    explicit ResultListBusy(int& count) : count_(count) { ++count_; }
    ~ResultListBusy() { --count_; }
    ResultListBusy(const ResultListBusy&) = delete;
    ResultListBusy& operator=(const ResultListBusy&) = delete;

private:
    int& count_;
};

// The result display of one cell on a page's or the run window's controls: ShowGsResults over
// the map box, the chart and the list grid.
bool ShowGsResultsOn(const std::vector<GsResult>& results, const HeaData& settings, std::int16_t direction,
                     std::int32_t quantity, forms::PictureBox& map, forms::Chart& chart, forms::FlexGrid& list,
                     std::int16_t listMode);

}  // namespace twr::advgs
