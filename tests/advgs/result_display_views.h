// Recording stand-ins of the result display's controls: a list that keeps its cells, colours and
// row properties, a chart that keeps its series records, and a map surface that records what was
// painted and printed on it in twips.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/display/result_views.h"
#include "platform/text/vb_error.h"

namespace twr::test {

class RecordingResultList : public advgs::ResultListView {
public:
    struct Row {
        std::vector<std::string> texts;
        std::vector<forms::VbColor> colors;
        std::int32_t data = 0;
        int level = 0;
        bool group = true;
    };
    int Rows() const override { return static_cast<int>(rows.size()); }
    void SetRows(int n) override { rows.resize(static_cast<std::size_t>(n), EmptyRow()); }
    int Cols() const override { return cols; }
    void SetCols(int n) override {
        cols = n;
        for (Row& r : rows) Fit(r);
    }
    int FixedRows() const override { return fixed; }
    void SetFixedRows(int n) override { fixed = n; }
    std::string TextMatrix(int row, int col) const override {
        return Cell(row, col).texts[static_cast<std::size_t>(col)];
    }
    void SetTextMatrix(int row, int col, const std::string& text) override {
        Cell(row, col).texts[static_cast<std::size_t>(col)] = text;
    }
    void InsertRow(int row) override {
        if (row < 0 || row > Rows()) vb::RaiseVbError(vb::VbErrSubscript);
        rows.insert(rows.begin() + row, EmptyRow());
    }
    void SetCellBackColor(int row, int col, forms::VbColor color) override {
        Cell(row, col).colors[static_cast<std::size_t>(col)] = color;
    }
    void SetRowData(int row, std::int32_t value) override { Cell(row, 0).data = value; }
    void SetRowOutlineLevel(int row, int level) override { Cell(row, 0).level = level; }
    void SetIsGroupRow(int row, bool group) override { Cell(row, 0).group = group; }
    void SetRedraw(bool on) override { redraw.push_back(on); }
    void ShowCell(int row, int col) override { shown.push_back({row, col}); }

    forms::VbColor Color(int row, int col) const { return Cell(row, col).colors[static_cast<std::size_t>(col)]; }
    const Row& At(int row) const { return Cell(row, 0); }

    std::vector<Row> rows;
    int cols = 0;
    int fixed = 0;
    std::vector<bool> redraw;
    std::vector<std::pair<int, int>> shown;

private:
    static constexpr forms::VbColor kUnset = -2;
    Row EmptyRow() const {
        Row r;
        Fit(r);
        return r;
    }
    void Fit(Row& r) const {
        r.texts.resize(static_cast<std::size_t>(cols));
        r.colors.resize(static_cast<std::size_t>(cols), kUnset);
    }
    const Row& Cell(int row, int col) const {
        if (row < 0 || row >= Rows() || col < 0 || col >= cols) vb::RaiseVbError(vb::VbErrSubscript);
        return rows[static_cast<std::size_t>(row)];
    }
    Row& Cell(int row, int col) {
        return const_cast<Row&>(static_cast<const RecordingResultList*>(this)->Cell(row, col));
    }
};

class RecordingResultChart : public advgs::ResultChartView {
public:
    bool Visible() const override { return visible; }
    void RemoveAllSeries() override { series.clear(); }
    int AddPointSeries() override {
        series.emplace_back();
        return static_cast<int>(series.size()) - 1;
    }
    int SeriesCount() const override { return static_cast<int>(series.size()); }
    forms::ChartSeries& Series(int index) override {
        if (index < 0 || index >= SeriesCount()) vb::RaiseVbError(vb::VbErrSubscript);
        return series[static_cast<std::size_t>(index)];
    }
    void Refresh() override { ++refreshes; }

    bool visible = true;
    int refreshes = 0;
    std::vector<forms::ChartSeries> series;
};

// A map surface in twips: the boxes, lines, discs and texts since the last clear.
class RecordingMapSurface : public graph::DrawSurface {
public:
    struct Box {
        std::int32_t x1, y1, x2, y2;
        forms::VbColor color;
    };
    struct Stroke {
        double x1, y1, x2, y2;
        forms::VbColor color;
    };
    struct Disc {
        double x, y, radius;
        forms::VbColor color;
    };
    struct Printed {
        std::string text;
        double x, y;
        std::string font;
        double size;
        bool bold;
    };

    void Cls() override {
        ++clears;
        boxes.clear();
        strokes.clear();
        discs.clear();
        prints.clear();
    }
    void Line(double x1, double y1, double x2, double y2) override { strokes.push_back({x1, y1, x2, y2, fore_}); }
    void FillBox(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, forms::VbColor color) override {
        boxes.push_back({x1, y1, x2, y2, color});
    }
    void FillCircle(double x, double y, double radius, forms::VbColor fill) override {
        discs.push_back({x, y, radius, fill});
    }
    void SetPrintPosition(double x, double y) override {
        px_ = x;
        py_ = y;
    }
    double PrintX() const override { return px_; }
    double PrintY() const override { return py_; }
    void Print(const std::string& text) override { prints.push_back({text, px_, py_, font_, size_, bold_}); }
    void SetFontName(const std::string& name) override { font_ = name; }
    void SetFontSize(double points) override { size_ = points; }
    void SetFontBold(bool bold) override { bold_ = bold; }
    void RemovePicture() override { ++pictureRemovals; }
    forms::VbColor ForeColor() const override { return fore_; }
    void SetForeColor(forms::VbColor color) override { fore_ = color; }
    int DrawWidth() const override { return 1; }
    void SetDrawWidth(int) override {}
    int DrawStyle() const override { return 0; }
    void SetDrawStyle(int) override {}
    forms::VbColor BackColor() const override { return back_; }
    void SetBackColor(forms::VbColor color) override {
        back_ = color;
        Cls();
    }
    double ScaleWidth() const override { return 0; }
    double ScaleHeight() const override { return 0; }
    double Width() const override { return 0; }
    double Height() const override { return 0; }

    int clears = 0;
    int pictureRemovals = 0;
    std::vector<Box> boxes;
    std::vector<Stroke> strokes;
    std::vector<Disc> discs;
    std::vector<Printed> prints;

private:
    forms::VbColor fore_ = 0;
    forms::VbColor back_ = forms::vbWhite;
    double px_ = 0, py_ = 0;
    std::string font_ = "MS Sans Serif";
    double size_ = 9;
    bool bold_ = false;
};

}  // namespace twr::test
