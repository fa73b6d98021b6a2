// The chart control: numbered line and point series (ChartSeries) over a bottom and a left value
// axis. The series are records of the control, so what the program reads back is what it put in;
// the control draws them itself, with one painter into an image kept between paints, in their
// order (the last on top). No chart-library object or widget is made per series or per point, so
// a chart of several thousand one-point series redraws at once.
//
// The axes follow the data until the program or the user sets a range. The mouse can zoom (a
// rectangle, the wheel), undo the zoom and pan, and move a cursor line, each while the program
// has switched it on; a press on a series' pointer reports the series. The range notifications
// come from the user's actions only, never from a range the program sets.
//
// Series numbers start at 0. The numbered operations (AddXY, ClearSeries, SeriesColor, ...)
// ignore a number outside the chart's series (reads give 0 or empty); Series(index), which hands
// out the record itself, raises run-time error 9 for one. GUI thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/chart_series.h"
#include "platform/forms/controls.h"

class QImage;
class QPointF;
class QRectF;

namespace twr::forms {

enum class ChartAxis { Bottom, Left };

class Chart : public Control {
public:
    Chart(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~Chart() override;

    // ---- series
    int SeriesCount() const;
    // A new empty series at the end, in the next of the starting colours; its number. A line
    // series starts without pointers, a point series with circles.
    int AddSeries(ChartSeriesKind kind);
    void RemoveSeries(int series);
    void RemoveAllSeries();
    // Series `index` itself; outside the series raises run-time error 9. A change made through
    // it shows with the next drawing (Refresh draws at once).
    ChartSeries& Series(int index);
    const ChartSeries& Series(int index) const;
    ChartSeriesKind SeriesKind(int series) const;
    VbColor SeriesColor(int series) const;
    void SetSeriesColor(int series, VbColor color);
    // Appends a point; a label or a colour of its own is kept with it.
    void AddXY(int series, double x, double y, const std::string& label = {}, VbColor color = kChartSeriesColor);
    // Removes the series' points; the series stays.
    void ClearSeries(int series);
    int PointCount(int series) const;

    // ---- axes
    // An axis either follows the data (automatic, the start) or shows a set range. The automatic
    // range spans the finite points of the series that show (a point series with pointer style
    // kPointerNone does not); while pointers are drawn it leaves a twentieth of the span free on
    // either side, so that no pointer at the ends is cut. Flat data gets +-1, no data 0 .. 1.
    bool AxisAutomatic(ChartAxis axis) const;
    void SetAxisAutomatic(ChartAxis axis, bool automatic);
    // Sets the range and switches the automatic range off.
    void SetAxisRange(ChartAxis axis, double minimum, double maximum);
    // The range shown.
    double AxisMinimum(ChartAxis axis) const;
    double AxisMaximum(ChartAxis axis) const;
    // A logarithmic axis (off at the start): values go to pixels by their log10, so that each
    // decade takes the same room, and the grid lies at 1, 2 and 5 times the powers of ten (at the
    // powers alone over many decades, at even steps within one decade). Only values above 0 have
    // a place on it: a point at 0 or below is not drawn, a line breaks there as at a value that is
    // not finite, and the automatic range and SeriesMinimum/SeriesMaximum span the positive data
    // (flat data a decade either side, none 1 .. 10). A range with a minimum at 0 or below shows
    // from the smallest positive data value under its maximum (without one, three decades under
    // the maximum); one without a positive maximum as the automatic range. AxisMinimum and
    // AxisMaximum give the range so shown. The wheel zooms and the right button pans by equal
    // parts of the decades shown.
    bool AxisLogarithmic(ChartAxis axis) const;
    void SetAxisLogarithmic(ChartAxis axis, bool logarithmic);
    // The label size in points (8 at the start).
    int AxisLabelFontSize(ChartAxis axis) const;
    void SetAxisLabelFontSize(ChartAxis axis, int points);
    // The grid lines at the axis' labels: shown, solid at the start.
    bool AxisGridVisible(ChartAxis axis) const;
    void SetAxisGridVisible(ChartAxis axis, bool visible);
    int AxisGridPenStyle(ChartAxis axis) const;
    void SetAxisGridPenStyle(ChartAxis axis, int style);
    // The axis' title beside its labels; none at the start.
    std::string AxisTitle(ChartAxis axis) const;
    void SetAxisTitle(ChartAxis axis, const std::string& title);
    // The smallest and largest value of the series that show along an axis (x for the bottom
    // axis, y for the left one); 0 without points.
    double SeriesMinimum(ChartAxis axis) const;
    double SeriesMaximum(ChartAxis axis) const;

    // ---- look
    // The panel around the plot and the plot itself; white at the start.
    VbColor BackColor() const override;
    void SetBackColor(VbColor color) override;
    VbColor PlotBackColor() const;
    void SetPlotBackColor(VbColor color);
    // A line in this colour around the whole chart; none until one is set.
    bool HasBorder() const;
    VbColor BorderColor() const;
    void SetBorderColor(VbColor color);
    // The legend naming the series (their titles) right of the plot; hidden at the start.
    bool LegendVisible() const;
    void SetLegendVisible(bool visible);
    // The pointer over the chart (kChartCursorDefault or kChartCursorHandPoint); a series' own
    // Cursor holds over its pointers.
    int MousePointer() const;
    void SetMousePointer(int code);

    // ---- the mouse
    // Zoom with the mouse; off at the start. Dragging a rectangle with the left button towards
    // the lower right shows that part (Zoomed); dragging towards the left undoes every zoom and
    // scroll since the first zoom (ZoomUndone); the wheel zooms in or out about the plot's centre
    // (WheelZoomed). The rectangle is drawn with the zoom pen (black, solid at the start).
    bool ZoomEnabled() const;
    void SetZoomEnabled(bool on);
    VbColor ZoomPenColor() const;
    int ZoomPenStyle() const;
    void SetZoomPen(VbColor color, int style);
    // The rectangle being dragged is on view.
    bool ZoomRectangleVisible() const;
    // Scrolling the view by dragging with the right button (Scrolled on each move); off at the
    // start.
    bool PanEnabled() const;
    void SetPanEnabled(bool on);
    std::function<void()> Zoomed;
    std::function<void()> ZoomUndone;
    std::function<void()> WheelZoomed;
    std::function<void()> Scrolled;

    // The cursor tool: a vertical black line at an x value of the bottom axis, drawn while the
    // tool is active. While active, pressing or dragging the left button in the plot moves it
    // there and raises CursorMoved (a zoom rectangle is not drawn then); an x set by the program
    // raises nothing. Inactive at the start.
    bool CursorActive() const;
    void SetCursorActive(bool active);
    double CursorX() const;
    void SetCursorX(double x);
    // Whether the line is drawn (the tool active and its x inside the visible range).
    bool CursorLineVisible() const;
    std::function<void()> CursorMoved;

    // A press on a series' pointer (the topmost under the mouse): the series, the point's index
    // in it, the button (1 left, 2 right, 4 middle), the shift state and the pixel. Such a press
    // starts no zoom, cursor move or pan.
    std::function<void(int series, int valueIndex, int button, int shift, int x, int y)> ClickSeries;

    // ---- drawing
    // Draws the chart anew now. Every change through the control's own operations asks for a
    // drawing by itself; a change made through Series(index) shows with the next one.
    void Refresh();
    // What the chart shows now (without the cursor line and the zoom rectangle, which lie over
    // it), brought up to date first.
    const QImage& Image() const;
    // The chart has drawn itself anew (after every drawing), so that the program can draw over
    // it on the canvas.
    std::function<void()> AfterDraw;
    // The canvas: lines drawn on the chart's image in pixels, over what the chart drew, until
    // its next drawing.
    void SetCanvasPen(int style, VbColor color, int width);
    void CanvasLine(int x0, int y0, int x1, int y1);
    // The plot area in pixels and the pixel of a value pair on the control, as drawn (the
    // drawing brought up to date first).
    QRectF PlotArea() const;
    QPointF PixelOf(double x, double y) const;
    // The topmost series with a visible pointer whose box holds the pixel; -1 for none.
    int SeriesAtPixel(double px, double py) const;

protected:
    void Moved() override;

private:
    friend class ChartWidget;
    struct State;
    void Invalidate();
    void Draw();
    void BringUpToDate() const;
    std::unique_ptr<State> s_;
};

}  // namespace twr::forms
