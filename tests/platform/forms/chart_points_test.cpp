/*
 * Draws point series on a real chart and checks the result by reading pixels back and by sending
 * mouse events to its widget. A point is placed as a series of its own, so a series index stands
 * for one point. Both tests turn value pairs into pixels through the chart's own PixelOf, which
 * follows the current axes, so a drawing or data change comes before the positions are taken.
 * Style, stacking order, click reports and the mouse cursor are covered.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "platform/forms/chart.h"
#include "platform/forms/form.h"
#include "platform/text/vb_error.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace {

class ChartForm : public Form {
public:
    ChartForm() : Form("chart_frm", FormKind::TopLevel) {}
    Chart Chart1{*this, "Chart1"};
};

class ChartPointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        chart.Move(0, 0, PixelsToTwips(400), PixelsToTwips(300));
        form.Show();
    }
    // Returns the index of the new series, which is also the number ClickSeries reports for a
    // press on this point.
    int AddPoint(double x, double y, VbColor color, int style = kPointerCircle) {
        const int k = chart.AddSeries(ChartSeriesKind::Point);
        ChartSeries& s = chart.Series(k);
        s.X = {x};
        s.Y = {y};
        s.Color = color;
        s.PointerStyle = style;
        s.Cursor = kChartCursorHandPoint;
        return k;
    }
    QColor PixelAt(double x, double y) const {
        const QPointF p = chart.PixelOf(x, y);
        return chart.Image().pixelColor(static_cast<int>(p.x()), static_cast<int>(p.y()));
    }
    test::QtApp app;
    ChartForm form;
    Chart& chart = form.Chart1;
};

TEST_F(ChartPointsTest, SeriesDrawInTheirOrderWithTheirPointers) {
    // No grid line through the points: what lies around them is the plot's white.
    for (ChartAxis a : {ChartAxis::Bottom, ChartAxis::Left}) chart.SetAxisGridVisible(a, false);
    AddPoint(1, 1, vbBlue);
    AddPoint(2, 2, vbBlue, kPointerDiagonalCross);
    AddPoint(3, 1, vbBlue, kPointerNone);
    AddPoint(1, 1, vbRed);  // over the first
    AddPoint(4, 0, vbGreen);
    chart.Refresh();
    EXPECT_EQ(PixelAt(1, 1), QColor(255, 0, 0));
    EXPECT_EQ(PixelAt(4, 0), QColor(0, 255, 0));
    EXPECT_EQ(PixelAt(2, 2), QColor(0, 0, 255));  // the crossing of the cross
    const QPointF cross = chart.PixelOf(2, 2);
    // The arms run diagonally, so three pixels straight to the right of the crossing the plot
    // shows between them.
    EXPECT_EQ(chart.Image().pixelColor(static_cast<int>(cross.x()) + 3, static_cast<int>(cross.y())),
              QColor(255, 255, 255));
    EXPECT_EQ(PixelAt(3, 1), QColor(255, 255, 255));  // style 9 draws nothing
    // The axes span the points that show.
    EXPECT_LT(chart.AxisMinimum(ChartAxis::Bottom), 1);
    EXPECT_GT(chart.AxisMaximum(ChartAxis::Bottom), 4);
    EXPECT_LT(chart.AxisMinimum(ChartAxis::Left), 0);
    EXPECT_GT(chart.AxisMaximum(ChartAxis::Left), 2);
    EXPECT_THROW(chart.Series(5), vb::VbError);
    // Taken while the point still exists: without series the axes get another range and PixelOf(1,
    // 1) would give another place.
    const QPoint red = chart.PixelOf(1, 1).toPoint();
    chart.RemoveAllSeries();
    chart.Refresh();
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_EQ(chart.Image().pixelColor(red), QColor(255, 255, 255));
}

TEST_F(ChartPointsTest, APressReportsTheTopmostSeriesUnderTheMouse) {
    chart.Move(0, 0, PixelsToTwips(800), PixelsToTwips(700));
    // Fills a grid 60 wide and 50 high. The series at (x, y) has index y * 60 + x, so (7, 3) is
    // 187.
    for (int i = 0; i < 3000; ++i) AddPoint(i % 60, i / 60, vbBlue);
    // Lies exactly on the blue series 650 (10 * 60 + 50); the press must report this later one,
    // index 3000.
    const int mark = AddPoint(50, 10, vbRed);
    chart.Refresh();
    std::vector<std::pair<int, int>> pressed;  // series, button
    chart.ClickSeries = [&](int series, int, int button, int, int, int) { pressed.push_back({series, button}); };
    auto press = [&](double x, double y, Qt::MouseButton button, QPoint offset = {}) {
        const QPoint at = chart.PixelOf(x, y).toPoint() + offset;
        QTest::mouseClick(chart.Widget(), button, {}, at);
    };
    press(50, 10, Qt::LeftButton);
    // The offset presses beside the centre, so a hit has to count over the pointer's area and not
    // just at its exact middle.
    press(7, 3, Qt::RightButton, {2, -2});
    press(7.5, 3.5, Qt::LeftButton);  // between points: nothing
    EXPECT_EQ(pressed, (std::vector<std::pair<int, int>>{{mark, 1}, {187, 2}}));
    // The hand over a series, the chart's own cursor elsewhere.
    auto hover = [&](double x, double y) {
        const QPointF at = chart.PixelOf(x, y);
        QMouseEvent move(QEvent::MouseMove, at, chart.Widget()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(chart.Widget(), &move);
    };
    hover(50, 10);
    EXPECT_EQ(chart.Widget()->cursor().shape(), Qt::PointingHandCursor);
    hover(7.5, 3.5);
    EXPECT_EQ(chart.Widget()->cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace twr::forms
