// The chart control as the program and a person use it: series and points read back as put in,
// the axes following the data until a range is set, what it draws, and the mouse zoom and
// panning only while they are switched on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <cmath>

#include "platform/forms/form.h"
#include "platform/forms/response_chart.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace response_chart_test {

class ResponseChartForm : public Form {
public:
    ResponseChartForm() : Form("chart_frm", FormKind::TopLevel) {}
    ResponseChart TChart1{*this, "TChart1"};
};

class ResponseChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        // The form and chart get fixed sizes and the events are run before a test starts, because
        // the tests derive mouse positions from the laid-out viewport.
        form.Move(0, 0, 7200, 5400);
        chart.Move(0, 0, 6600, 4800);
        form.Show();
        QApplication::processEvents();
    }
    // QChartView is a scroll area, which receives mouse events on its viewport, so the events go
    // there and the positions are in viewport coordinates. The cast relies on Widget() being a
    // QChartView.
    QWidget* Viewport() { return static_cast<QChartView*>(chart.Widget())->viewport(); }
    // Presses, moves in four equal steps and releases. A drag from (0, 0) to (40, 0) moves through
    // x = 10, 20, 30 and 40, so the chart sees intermediate positions as from a real hand.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QWidget* v = Viewport();
        QTest::mousePress(v, button, {}, from);
        for (int k = 1; k <= 4; ++k) {
            const QPointF at = QPointF(from) + (QPointF(to - from) * k / 4.0);
            // A move event names no button as its cause but lists the held one in its button
            // state. Built by hand, it carries that state, by which a drag differs from hovering.
            QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, button, {}, to);
        QApplication::processEvents();
    }
    // Members are built in this order and destroyed in reverse: the application object comes
    // before the form with its widgets, and the reference is bound after the form it points into.
    test::QtApp app;
    ResponseChartForm form;
    ResponseChart& chart = form.TChart1;
};

TEST_F(ResponseChartTest, SeriesKeepWhatWasPutInAndTheAxesFollowTheData) {
    EXPECT_EQ(chart.SeriesCount(), 0);
    const int line = chart.AddSeries(ResponseSeriesKind::Line);
    const int points = chart.AddSeries(ResponseSeriesKind::Point);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(chart.SeriesKind(1), ResponseSeriesKind::Point);
    chart.AddXY(line, 1.0, -40.0);
    chart.AddXY(line, 100.0, 20.0, "top", RGB(1, 2, 3));
    // Set after the second point was given its own colour, which the check below still finds: a
    // series colour does not overwrite a point's.
    chart.SetSeriesColor(line, RGB(0, 0, 255));
    EXPECT_EQ(chart.SeriesColor(line), RGB(0, 0, 255));
    ASSERT_EQ(chart.PointCount(line), 2);
    EXPECT_EQ(chart.Points(line)[1].label, "top");
    EXPECT_EQ(chart.Points(line)[1].color, RGB(1, 2, 3));
    // The automatic range is exactly that of the data, with no margin: x runs from 1 to 100 and y
    // from -40 to 20.
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ResponseAxis::Bottom), 1.0);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Left), 20.0);
    chart.SetAxisRange(ResponseAxis::Left, -100.0, 100.0);
    // y = 300 lies outside the left range just set and must not widen it. The bottom axis is still
    // automatic, but x = 50 falls within 1 to 100 and changes nothing.
    chart.AddXY(points, 50.0, 300.0);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Left), 100.0) << "a set range stays";
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Bottom), 100.0);
    // Clearing drops the points and keeps the series, so indexes stay valid. Removing shifts the
    // later ones down: the point series moves from index 1 to 0.
    chart.ClearSeries(line);
    EXPECT_EQ(chart.PointCount(line), 0);
    EXPECT_EQ(chart.SeriesCount(), 2);
    chart.RemoveSeries(0);
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.SeriesKind(0), ResponseSeriesKind::Point);
    EXPECT_EQ(chart.PointCount(5), 0);  // no such series
    chart.AddXY(5, 1.0, 1.0);           // ignored
    chart.RemoveAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST_F(ResponseChartTest, ALineIsDrawnInItsSeriesColour) {
    const int s = chart.AddSeries(ResponseSeriesKind::Line);
    chart.SetSeriesColor(s, RGB(255, 0, 0));
    chart.AddXY(s, 0.0, 0.0);
    chart.AddXY(s, 10.0, 10.0);
    int drawn = 0;
    chart.AfterDraw = [&] { ++drawn; };
    QApplication::processEvents();
    // grab() paints the widget at once into an image, so AfterDraw has run by the next line
    // whether or not the window was exposed.
    const QImage image = chart.Widget()->grab().toImage();
    EXPECT_GT(drawn, 0);
    int red = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits are loose because smoothing blends the line's edge with the background;
            // more than 50 hits are asked for so that a few stray pixels don't pass.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
    EXPECT_GT(red, 50);
}

TEST_F(ResponseChartTest, TheMouseZoomsAndPansOnlyWhenSwitchedOn) {
    const int s = chart.AddSeries(ResponseSeriesKind::Line);
    for (int k = 0; k <= 100; ++k) chart.AddXY(s, k, k);
    QApplication::processEvents();
    const QRect area = Viewport()->rect();
    // The two corners lie an eighth of the viewport either side of its centre, so the rectangle is
    // a quarter of it each way. At a width of 400 that is 50 pixels left and 50 right.
    const QPoint from = area.center() - QPoint(area.width() / 8, area.height() / 8);
    const QPoint to = area.center() + QPoint(area.width() / 8, area.height() / 8);
    Drag(Qt::LeftButton, from, to);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Bottom), 100.0) << "zoom is off";
    chart.SetZoomEnabled(true);
    int zoomed = 0, undone = 0, scrolled = 0;
    chart.Zoomed = [&] { ++zoomed; };
    chart.ZoomUndone = [&] { ++undone; };
    chart.Scrolled = [&] { ++scrolled; };
    chart.SetZoomPen(vbBlack, responsePenDot);
    QWidget* v = Viewport();
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    // Sent by hand instead of through Drag, to look at the rectangle while the button is still
    // down. The zoom itself comes with the release.
    QMouseEvent half(QEvent::MouseMove, QPointF(to), v->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v, &half);
    EXPECT_TRUE(chart.ZoomRectangleVisible());
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_FALSE(chart.ZoomRectangleVisible());
    EXPECT_EQ(zoomed, 1);
    const double zoomedMax = chart.AxisMaximum(ResponseAxis::Bottom);
    // The direction decides: from lower right to upper left restores the automatic range instead
    // of zooming in again.
    Drag(Qt::LeftButton, to, from);  // to the upper left: the undo
    EXPECT_EQ(undone, 1);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Bottom), 100.0);
    EXPECT_TRUE(chart.AxisAutomatic(ResponseAxis::Bottom));
    chart.SetAxisRange(ResponseAxis::Bottom, 0.0, zoomedMax);
    EXPECT_EQ(zoomed, 1) << "a range set by the program raises nothing";
    Drag(Qt::LeftButton, from, to);
    EXPECT_EQ(zoomed, 2);
    // The limit leaves room for the axis margins: the plot is smaller than the viewport, so a
    // quarter of the viewport covers more than a quarter of the axis.
    EXPECT_LT(chart.AxisMaximum(ResponseAxis::Bottom) - chart.AxisMinimum(ResponseAxis::Bottom), 60.0);
    // SeriesMaximum and SeriesMinimum report the extent of the data, which zooming leaves alone.
    EXPECT_DOUBLE_EQ(chart.SeriesMaximum(ResponseAxis::Bottom), 100.0);
    EXPECT_DOUBLE_EQ(chart.SeriesMinimum(ResponseAxis::Left), 0.0);
    EXPECT_FALSE(chart.AxisAutomatic(ResponseAxis::Bottom)) << "the zoomed range stays";
    const double before = chart.AxisMinimum(ResponseAxis::Bottom);
    Drag(Qt::RightButton, area.center(), area.center() + QPoint(40, 0));
    EXPECT_LE(std::abs(chart.AxisMinimum(ResponseAxis::Bottom) - before), 1e-9) << "panning is off";
    chart.SetPanEnabled(true);
    const double zoomedMin = chart.AxisMinimum(ResponseAxis::Bottom);
    Drag(Qt::RightButton, area.center(), area.center() + QPoint(40, 0));
    EXPECT_LT(chart.AxisMinimum(ResponseAxis::Bottom), zoomedMin) << "dragged right: earlier values come into view";
    // No exact count, since one drag makes several moves and each may scroll.
    EXPECT_GT(scrolled, 0);
}

TEST_F(ResponseChartTest, TheCursorToolFollowsTheMouseOnlyWhileActive) {
    const int s = chart.AddSeries(ResponseSeriesKind::Line);
    chart.AddXY(s, 0.0, 0.0);
    chart.AddXY(s, 100.0, 1.0);
    QApplication::processEvents();
    int moved = 0;
    chart.CursorMoved = [&] { ++moved; };
    // Moving the cursor from code changes its position without raising CursorMoved, so a handler
    // that sets the cursor does not call itself.
    chart.SetCursorX(30.0);
    EXPECT_EQ(moved, 0) << "set by the program";
    EXPECT_FALSE(chart.CursorLineVisible());
    chart.SetCursorActive(true);
    QApplication::processEvents();
    EXPECT_TRUE(chart.CursorLineVisible());
    const QRect area = Viewport()->rect();
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, area.center());
    EXPECT_EQ(moved, 1);
    // The tolerance of 10 is there because axis labels shift the plot's middle away from the
    // viewport's middle.
    EXPECT_NEAR(chart.CursorX(), 50.0, 10.0) << "about the middle of the bottom axis";
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ResponseAxis::Bottom), 100.0) << "no zoom while the cursor is on";
    chart.SetCursorActive(false);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, area.center() + QPoint(40, 0));
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(chart.CursorLineVisible());
}

}  // namespace response_chart_test
}  // namespace twr::forms
