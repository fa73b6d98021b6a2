// What the result display needs of its three controls: the result list grid, the gain-search
// chart and the page that owns the result-view lists. The windows implement them over their
// controls; tests record them. The map is a graph::DrawSurface with its outer size in twips.
#pragma once
#include <cstdint>
#include <string>

#include "graph/draw_surface.h"
#include "platform/forms/chart_series.h"

namespace twr::advgs {

using forms::VbColor;

// The result list: a grid whose row and column numbers include the two heading rows.
class ResultListView {
public:
    virtual ~ResultListView() = default;
    virtual int Rows() const = 0;
    virtual void SetRows(int rows) = 0;
    virtual int Cols() const = 0;
    virtual void SetCols(int cols) = 0;
    virtual int FixedRows() const = 0;
    virtual void SetFixedRows(int rows) = 0;
    virtual std::string TextMatrix(int row, int col) const = 0;
    virtual void SetTextMatrix(int row, int col, const std::string& text) = 0;
    // Inserts an empty row at `row`.
    virtual void InsertRow(int row) = 0;
    virtual void SetCellBackColor(int row, int col, VbColor color) = 0;
    virtual void SetRowData(int row, std::int32_t value) = 0;
    virtual void SetRowOutlineLevel(int row, int level) = 0;
    virtual void SetIsGroupRow(int row, bool group) = 0;
    // Redrawing off while rows are filled or coloured; on again shows the result once.
    virtual void SetRedraw(bool on) = 0;
    // Scrolls the cell into view when it is not visible.
    virtual void ShowCell(int row, int col) = 0;
};

// The gain-search chart: point series in their order, each a record of the control.
class ResultChartView {
public:
    virtual ~ResultChartView() = default;
    virtual bool Visible() const = 0;
    virtual void RemoveAllSeries() = 0;
    // Appends an empty point series; its index.
    virtual int AddPointSeries() = 0;
    virtual int SeriesCount() const = 0;
    // Series `index`; an index outside the series raises run-time error 9.
    virtual forms::ChartSeries& Series(int index) = 0;
    // Shows the series as they now are.
    virtual void Refresh() = 0;
};

// The map picture box: its drawing surface in twips and its outer size in twips.
struct ResultMapBox {
    graph::DrawSurface* surface = nullptr;
    double width = 0.0;
    double height = 0.0;
    bool visible = true;
};

// The page whose result views a press on the map redraws first: the off-line page's result-view
// lists (index 0 .. OffGsResultListLast) and the on-line page's.
class ResultPageView {
public:
    virtual ~ResultPageView() = default;
    virtual int OffGsResultListLast() const = 0;
    virtual void ComboSelectResultOff_Click(int index) = 0;
    virtual int OnGsResultListLast() const = 0;
    virtual void ComboSelectResult_Click(int index) = 0;
};

}  // namespace twr::advgs
