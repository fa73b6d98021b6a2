// The chart control: a plot of point series with axes that follow the points. The series are
// records of the control (ChartPointSeries), drawn by the control itself in their order, so the
// last series lie on top; no chart-library object or widget is made per series or per point, and
// a chart of several thousand one-point series redraws at once. A press reports the topmost
// series whose pointer lies under the mouse.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/chart_series.h"
#include "platform/forms/controls.h"

class QImage;
class QPointF;

namespace twr::forms {

class Chart : public Control {
public:
    Chart(Form& form, std::string name, int index = -1, QWidget* container = nullptr);
    ~Chart() override;

    // ---- point series
    // Appends an empty point series (blue circles); its index.
    int AddPointSeries();
    void RemoveAllSeries();
    int SeriesCount() const;
    // Series `index`; outside the series raises run-time error 9. A change shows with Refresh.
    ChartPointSeries& PointSeries(int index);
    const ChartPointSeries& PointSeries(int index) const;

    // Draws the chart anew from its series.
    void Refresh();
    // What the chart shows now.
    const QImage& Image() const;
    // The pixel of a value pair on the control, from the axes of the last Refresh.
    QPointF PixelOf(double x, double y) const;
    // The topmost series with a visible pointer whose box holds the pixel; -1 for none.
    int SeriesAtPixel(double px, double py) const;

    // The axes span the visible points with a margin; an empty chart shows 0 .. 1.
    double AxisMinimumX() const;
    double AxisMaximumX() const;
    double AxisMinimumY() const;
    double AxisMaximumY() const;

    // A press on a series' pointer: the series, the point's index in it, the button (1 left,
    // 2 right, 4 middle), the shift state and the pixel.
    std::function<void(int series, int valueIndex, int button, int shift, int x, int y)> ClickSeries;

protected:
    void Moved() override;

private:
    friend class ChartWidget;
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace twr::forms
