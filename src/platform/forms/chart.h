// A chart control: numbered series of (x, y) points drawn as lines or as points over a bottom and
// a left value axis, with mouse zoom that the program switches on and off. The control keeps its
// own record of every series (kind, colour, points), so what the program reads back is what it
// put in, whatever the drawing layer does with it; the drawing is over Qt Charts. Series numbers
// start at 0; a number outside the chart's series is ignored (reads give 0 or empty). GUI thread
// only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

class QRectF;

namespace twr::forms {

enum class ChartSeriesKind { Line, Point };
enum class ChartAxis { Bottom, Left };

// Pen styles of the grid lines (0 solid, 1 dashed, 2 dotted).
constexpr int chartPenSolid = 0;
constexpr int chartPenDash = 1;
constexpr int chartPenDot = 2;

// A point's colour of its own: the series' colour.
constexpr VbColor kChartSeriesColor = -1;
// The hand pointer's code.
constexpr int chartPointerHand = -21;

struct ChartPoint {
    double x = 0.0;
    double y = 0.0;
    std::string label;
    VbColor color = kChartSeriesColor;
};

class Chart : public Control {
public:
    Chart(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~Chart() override;

    int SeriesCount() const;
    // A new empty series at the end; its number.
    int AddSeries(ChartSeriesKind kind);
    void RemoveSeries(int series);
    void RemoveAllSeries();
    ChartSeriesKind SeriesKind(int series) const;
    VbColor SeriesColor(int series) const;
    void SetSeriesColor(int series, VbColor color);

    void AddXY(int series, double x, double y, const std::string& label = {}, VbColor color = kChartSeriesColor);
    // Removes the series' points; the series stays.
    void ClearSeries(int series);
    int PointCount(int series) const;
    const std::vector<ChartPoint>& Points(int series) const;

    // An axis either follows the data (automatic, the start) or shows a set range.
    bool AxisAutomatic(ChartAxis axis) const;
    void SetAxisAutomatic(ChartAxis axis, bool automatic);
    // Sets the range and switches the automatic range off.
    void SetAxisRange(ChartAxis axis, double minimum, double maximum);
    // The range shown.
    double AxisMinimum(ChartAxis axis) const;
    double AxisMaximum(ChartAxis axis) const;
    int AxisLabelFontSize(ChartAxis axis) const;
    void SetAxisLabelFontSize(ChartAxis axis, int points);
    bool AxisGridVisible(ChartAxis axis) const;
    void SetAxisGridVisible(ChartAxis axis, bool visible);
    int AxisGridPenStyle(ChartAxis axis) const;
    void SetAxisGridPenStyle(ChartAxis axis, int style);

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
    // The range notifications: raised by the user's zoom, undo, wheel and pan only, never by a
    // range the program sets.
    std::function<void()> Zoomed;
    std::function<void()> ZoomUndone;
    std::function<void()> WheelZoomed;
    std::function<void()> Scrolled;
    // The smallest and largest value of all series along an axis (x for the bottom axis, y for the
    // left one); 0 without points.
    double SeriesMinimum(ChartAxis axis) const;
    double SeriesMaximum(ChartAxis axis) const;
    // The pointer over the chart: 0 the default, -21 the hand (as the original control's codes).
    int MousePointer() const;
    void SetMousePointer(int code);
    // The legend naming the series; hidden at the start.
    bool LegendVisible() const;
    void SetLegendVisible(bool visible);

    // The cursor tool: a vertical line at an x value of the bottom axis, drawn while the tool is
    // active. While active, pressing or dragging the left button in the plot moves it there and
    // raises CursorMoved (a zoom rectangle is not drawn then); an x set by the program raises
    // nothing. Inactive at the start.
    bool CursorActive() const;
    void SetCursorActive(bool active);
    double CursorX() const;
    void SetCursorX(double x);
    // Whether the line is drawn (the tool active and its x inside the visible range).
    bool CursorLineVisible() const;
    std::function<void()> CursorMoved;
    // The chart has drawn itself (after every redraw), so that the program can draw over it.
    std::function<void()> AfterDraw;

private:
    friend class ChartMouseFilter;
    void ApplyAutomaticRanges();
    void PlaceCursorLine();
    void ZoomTo(const QRectF& plotRect);
    void UndoZoom();
    void RememberRanges();
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace twr::forms
