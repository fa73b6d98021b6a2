// A chart control for curves over two value axes (the frequency responses of the F/B tuning
// page): numbered line or point series of (x, y) points, axis ranges that follow the data until
// the program or the user sets them, mouse zoom, pan and a cursor tool that the program switches
// on and off. The control keeps its own record of every series (kind, colour, points), so what the
// program reads back is what it put in; the drawing is over Qt Charts. Series numbers start at 0;
// a number outside the chart's series is ignored (reads give 0 or empty). GUI thread only.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

class QRectF;

namespace twr::forms {

enum class ResponseSeriesKind { Line, Point };
enum class ResponseAxis { Bottom, Left };

// Pen styles of the grid lines (0 solid, 1 dashed, 2 dotted).
constexpr int responsePenSolid = 0;
constexpr int responsePenDash = 1;
constexpr int responsePenDot = 2;

// A point's colour of its own: the series' colour.
constexpr VbColor kResponseSeriesColor = -1;
// The hand pointer's code.
constexpr int responsePointerHand = -21;

struct ResponsePoint {
    double x = 0.0;
    double y = 0.0;
    std::string label;
    VbColor color = kResponseSeriesColor;
};

class ResponseChart : public Control {
public:
    ResponseChart(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~ResponseChart() override;

    int SeriesCount() const;
    // A new empty series at the end; its number.
    int AddSeries(ResponseSeriesKind kind);
    void RemoveSeries(int series);
    void RemoveAllSeries();
    ResponseSeriesKind SeriesKind(int series) const;
    VbColor SeriesColor(int series) const;
    void SetSeriesColor(int series, VbColor color);

    void AddXY(int series, double x, double y, const std::string& label = {}, VbColor color = kResponseSeriesColor);
    // Removes the series' points; the series stays.
    void ClearSeries(int series);
    int PointCount(int series) const;
    const std::vector<ResponsePoint>& Points(int series) const;

    // An axis either follows the data (automatic, the start) or shows a set range.
    bool AxisAutomatic(ResponseAxis axis) const;
    void SetAxisAutomatic(ResponseAxis axis, bool automatic);
    // Sets the range and switches the automatic range off.
    void SetAxisRange(ResponseAxis axis, double minimum, double maximum);
    // The range shown.
    double AxisMinimum(ResponseAxis axis) const;
    double AxisMaximum(ResponseAxis axis) const;
    int AxisLabelFontSize(ResponseAxis axis) const;
    void SetAxisLabelFontSize(ResponseAxis axis, int points);
    bool AxisGridVisible(ResponseAxis axis) const;
    void SetAxisGridVisible(ResponseAxis axis, bool visible);
    int AxisGridPenStyle(ResponseAxis axis) const;
    void SetAxisGridPenStyle(ResponseAxis axis, int style);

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
    double SeriesMinimum(ResponseAxis axis) const;
    double SeriesMaximum(ResponseAxis axis) const;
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
    friend class ResponseChartMouseFilter;
    void ApplyAutomaticRanges();
    void PlaceCursorLine();
    void ZoomTo(const QRectF& plotRect);
    void UndoZoom();
    void RememberRanges();
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace twr::forms
