// The chart control with line series as the program and a person use it: series and points read
// back as put in, the axes following the data until a range is set, the lines, the zoom
// rectangle, the cursor line and the canvas drawn where their values say, and the mouse zoom,
// panning and cursor only while they are switched on.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QRectF>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <limits>

#include "platform/forms/chart.h"
#include "platform/forms/form.h"
#include "support/form_layout.h"
#include "support/qt_application.h"

namespace twr::forms {
namespace chart_test {

class LineChartForm : public Form {
public:
    LineChartForm() : Form("line_chart_frm", FormKind::TopLevel) {}
    Chart TChart1{*this, "TChart1"};
};

// Limits instead of exact colours, so a pixel blended at a line's edge still counts: (220, 40, 40)
// is red. The grid's grey of 200 is not dark.
bool IsRed(const QColor& c) { return c.red() > 200 && c.green() < 80 && c.blue() < 80; }
bool IsDark(const QColor& c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; }

class LineChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQtApplication();
        form.Move(0, 0, 7200, 5400);
        chart.Move(0, 0, 6600, 4800);
        form.Show();
        // Lets the pending show and layout events run, so that sizes and pixel positions read by a
        // test are the final ones.
        QApplication::processEvents();
    }
    QWidget* Surface() { return chart.Widget(); }
    // Presses, moves in four equal steps and releases. From (0, 0) to (40, 0) the moves arrive at
    // x = 10, 20, 30 and 40. The moves are built by hand so that they carry the held button in
    // their button state; the button that caused the event is NoButton, as Qt has it for moves.
    void Drag(Qt::MouseButton button, QPoint from, QPoint to) {
        QWidget* v = Surface();
        QTest::mousePress(v, button, {}, from);
        for (int k = 1; k <= 4; ++k) {
            const QPointF at = QPointF(from) + (QPointF(to - from) * k / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, button, Qt::NoModifier);
            QApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, button, {}, to);
        QApplication::processEvents();
    }
    // What the widget shows, the cursor line and the zoom rectangle included.
    QImage Shown() { return Surface()->grab().toImage(); }
    // Whether a pixel within `reach` of the value pair's pixel passes `test`.
    template <class Test>
    static bool Near(const QImage& image, QPointF at, int reach, Test test) {
        // Searches a square of 2 * reach + 1 pixels a side, so reach 1 looks at nine. Positions
        // outside the image are skipped before their colour is read; a place wholly outside
        // therefore gives false.
        const QPoint p = at.toPoint();
        for (int dy = -reach; dy <= reach; ++dy)
            for (int dx = -reach; dx <= reach; ++dx)
                if (image.valid(p.x() + dx, p.y() + dy) && test(image.pixelColor(p.x() + dx, p.y() + dy))) return true;
        return false;
    }
    test::QtApp app;
    LineChartForm form;
    Chart& chart = form.TChart1;
};

TEST_F(LineChartTest, SeriesKeepWhatWasPutInAndTheAxesFollowTheData) {
    EXPECT_EQ(chart.SeriesCount(), 0);
    const int line = chart.AddSeries(ChartSeriesKind::Line);
    const int points = chart.AddSeries(ChartSeriesKind::Point);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(points, 1);
    EXPECT_EQ(chart.SeriesKind(1), ChartSeriesKind::Point);
    chart.AddXY(line, 1.0, -40.0);
    // The label and the point colour are optional. The first point was added without them and
    // reads back as an empty label and kChartSeriesColor, and setting the series colour afterwards
    // leaves both entries as they are.
    chart.AddXY(line, 100.0, 20.0, "top", RGB(1, 2, 3));
    chart.SetSeriesColor(line, RGB(0, 0, 255));
    EXPECT_EQ(chart.SeriesColor(line), RGB(0, 0, 255));
    ASSERT_EQ(chart.PointCount(line), 2);
    EXPECT_EQ(chart.Series(line).Labels, (std::vector<std::string>{"", "top"}));
    EXPECT_EQ(chart.Series(line).PointColors, (std::vector<VbColor>{kChartSeriesColor, RGB(1, 2, 3)}));
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxis::Bottom), 1.0) << "a line's range is its data's";
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Left), 20.0);
    chart.SetAxisRange(ChartAxis::Left, -100.0, 100.0);
    // The left axis has a set range by now and ignores the 300. The bottom axis is still
    // automatic, and a point series widens it by a twentieth of the data's span: 1 to 100 spans
    // 99, so the maximum becomes 104.95.
    chart.AddXY(points, 50.0, 300.0);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Left), 100.0) << "a set range stays";
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 100.0 + 99.0 / 20) << "room for the pointers";
    EXPECT_DOUBLE_EQ(chart.SeriesMaximum(ChartAxis::Left), 300.0);
    // Clearing removes the points but keeps the series and its index. What remains is the single
    // point at x = 50, so the bottom axis runs from 49 to 51.
    chart.ClearSeries(line);
    EXPECT_EQ(chart.PointCount(line), 0);
    EXPECT_TRUE(chart.Series(line).Labels.empty());
    EXPECT_EQ(chart.SeriesCount(), 2);
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxis::Bottom), 49.0) << "one value: +-1";
    // The series behind the removed one move down: the point series had index 1 and now answers to
    // 0. An index kept across a removal is stale.
    chart.RemoveSeries(0);
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.SeriesKind(0), ChartSeriesKind::Point);
    // An unknown index is tolerated by PointCount and AddXY, while Series throws a VbError for
    // one.
    EXPECT_EQ(chart.PointCount(5), 0);  // no such series
    chart.AddXY(5, 1.0, 1.0);           // ignored
    chart.RemoveAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
    // With no series left the automatic axis falls back to 0 to 1, so there is still a range to
    // draw.
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxis::Bottom), 0.0);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 1.0);
}

TEST_F(LineChartTest, ALineIsDrawnWhereItsValuesSayInItsSeriesColour) {
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    chart.SetSeriesColor(s, RGB(255, 0, 0));
    // The points are (0, 0), (4, 8) and (10, 10). The line rises by 2 per unit up to x = 4 and by
    // 1/3 after it, which gives the checks below their values: 4 at x = 2 and 9 at x = 7.
    for (double x : {0.0, 4.0, 10.0}) chart.AddXY(s, x, x == 4.0 ? 8.0 : x);
    // A value that is not finite breaks the line; one far outside the range is cut at the plot.
    const int broken = chart.AddSeries(ChartSeriesKind::Line);
    chart.SetSeriesColor(broken, RGB(0, 0, 255));
    chart.AddXY(broken, 0.0, 2.0);
    chart.AddXY(broken, 3.0, 2.0);
    // Breaks the line into two pieces: nothing joins x = 3 to x = 7, so the place (5, 2) stays
    // empty.
    chart.AddXY(broken, 5.0, std::numeric_limits<double>::quiet_NaN());
    chart.AddXY(broken, 7.0, 2.0);
    // Towards 1e300 the line leaves the visible range 0 to 10 almost at once, so it looks vertical
    // at x = 7 and has to end at the plot's upper edge.
    chart.AddXY(broken, 10.0, 1e300);
    chart.SetAxisRange(ChartAxis::Left, 0.0, 10.0);
    int drawn = 0;
    chart.AfterDraw = [&] { ++drawn; };
    QApplication::processEvents();
    const QImage image = Shown();
    // How many times a widget is painted depends on the window system, so the test asks just for
    // at least one drawing.
    EXPECT_GT(drawn, 0);
    auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    for (double x : {1.0, 2.0, 3.0}) EXPECT_TRUE(Near(image, chart.PixelOf(x, 2.0 * x), 1, IsRed)) << x;
    for (double x : {5.0, 7.0, 9.0}) EXPECT_TRUE(Near(image, chart.PixelOf(x, 8.0 + (x - 4.0) / 3.0), 1, IsRed)) << x;
    EXPECT_FALSE(Near(image, chart.PixelOf(2.0, 8.0), 2, IsRed)) << "off the line";
    EXPECT_TRUE(Near(image, chart.PixelOf(1.5, 2.0), 1, blue));
    EXPECT_FALSE(Near(image, chart.PixelOf(5.0, 2.0), 2, blue)) << "no line across the gap";
    const QRectF plot = chart.PlotArea();
    const double steep = chart.PixelOf(7.0, 2.0).x();
    EXPECT_TRUE(Near(image, QPointF(steep, plot.top() + 10), 1, blue)) << "the steep rise to 1e300";
    EXPECT_FALSE(Near(image, QPointF(steep, plot.top() - 4), 2, blue)) << "cut at the plot";
    // A point series' own point colour.
    const int marks = chart.AddSeries(ChartSeriesKind::Point);
    // This point has its own colour and keeps it when the series colour is set two lines down; the
    // next point has none and takes the series colour.
    chart.AddXY(marks, 2.0, 6.0, {}, RGB(0, 255, 0));
    chart.AddXY(marks, 6.0, 6.0);
    chart.SetSeriesColor(marks, RGB(255, 0, 255));
    const QImage withMarks = chart.Image();
    EXPECT_EQ(withMarks.pixelColor(chart.PixelOf(2.0, 6.0).toPoint()), QColor(0, 255, 0));
    EXPECT_EQ(withMarks.pixelColor(chart.PixelOf(6.0, 6.0).toPoint()), QColor(255, 0, 255));
    // The legend takes room right of the plot and shows each series' colour.
    chart.SetLegendVisible(true);
    // The legend changes the layout, so the plot area is read again. The search for red starts
    // right of this new edge, where the red line itself cannot be found by mistake.
    const QRectF narrower = chart.PlotArea();
    EXPECT_LT(narrower.right(), plot.right());
    const QImage legend = chart.Image();
    bool legendRed = false;
    for (int y = 0; y < legend.height(); ++y)
        for (int x = static_cast<int>(narrower.right()) + 2; x < legend.width(); ++x)
            legendRed = legendRed || IsRed(legend.pixelColor(x, y));
    EXPECT_TRUE(legendRed);
}

// A range the program sets reads back as set; one that is empty, reversed or too wide is drawn
// as the range it stands for, and the line stays where its values say.
TEST_F(LineChartTest, AnOddRangeIsDrawnAsTheRangeItStandsFor) {
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    chart.SetSeriesColor(s, RGB(255, 0, 0));
    chart.AddXY(s, 0.0, 5.0);
    chart.AddXY(s, 10.0, 5.0);
    chart.SetAxisRange(ChartAxis::Bottom, 0.0, 10.0);
    // The range to set, and whether the line at 5 should be visible in it. An empty range (5, 5)
    // is drawn around its value and a reversed one (10, 0) as 0 to 10. The width of -1e308 to
    // 1e308 is 2e308, which overflows a double to infinity, so that case is as unbounded as the
    // one with inf.
    struct Case {
        double low, high;
        bool lineShown;
    };
    const double inf = std::numeric_limits<double>::infinity();
    for (const Case& c :
         {Case{5.0, 5.0, true}, Case{10.0, 0.0, true}, Case{0.0, inf, false}, Case{-1e308, 1e308, false}}) {
        chart.SetAxisRange(ChartAxis::Left, c.low, c.high);
        // The linear axis gives back the numbers as they were set, in the same order, and not the
        // range it draws. Exact comparison also works for infinity.
        EXPECT_EQ(chart.AxisMinimum(ChartAxis::Left), c.low);
        EXPECT_EQ(chart.AxisMaximum(ChartAxis::Left), c.high);
        chart.Refresh();
        const QRectF plot = chart.PlotArea();
        // An empty plot contains no point, so the two cases that expect no line would pass without
        // having tested anything.
        ASSERT_FALSE(plot.isEmpty());
        const QPointF at = chart.PixelOf(5.0, 5.0);
        // The plot is asked first, so the image is searched only when the position lies inside it.
        EXPECT_EQ(plot.contains(at) && Near(chart.Image(), at, 1, IsRed), c.lineShown) << c.low << " " << c.high;
    }
}

TEST_F(LineChartTest, TheMouseZoomsAndPansOnlyWhenSwitchedOn) {
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    for (int k = 0; k <= 100; ++k) chart.AddXY(s, k, k);
    QApplication::processEvents();
    const QRect area = Surface()->rect();
    // The corners lie an eighth of the surface either side of its centre, so the rectangle covers
    // a quarter of the surface's width and height. On a full axis of 0 to 100 that leaves a range
    // well below 60.
    const QPoint from = area.center() - QPoint(area.width() / 8, area.height() / 8);
    const QPoint to = area.center() + QPoint(area.width() / 8, area.height() / 8);
    Drag(Qt::LeftButton, from, to);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 100.0) << "zoom is off";
    chart.SetZoomEnabled(true);
    int zoomed = 0, undone = 0, scrolled = 0;
    chart.Zoomed = [&] { ++zoomed; };
    chart.ZoomUndone = [&] { ++undone; };
    chart.Scrolled = [&] { ++scrolled; };
    // Black, so that IsDark can tell the rectangle's sides from the plot.
    chart.SetZoomPen(vbBlack, kChartPenSolid);
    QWidget* v = Surface();
    // The press and one move are sent singly and not through Drag, because the rectangle exists
    // only until the release and has to be looked at in between.
    QTest::mousePress(v, Qt::LeftButton, {}, from);
    QMouseEvent half(QEvent::MouseMove, QPointF(to), v->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(v, &half);
    EXPECT_TRUE(chart.ZoomRectangleVisible());
    // The rectangle is drawn along its four sides in the zoom pen.
    const QImage dragging = Shown();
    const QPoint mid = (from + to) / 2;
    for (QPoint edge :
         {QPoint(mid.x(), from.y()), QPoint(mid.x(), to.y()), QPoint(from.x(), mid.y()), QPoint(to.x(), mid.y())})
        EXPECT_TRUE(IsDark(dragging.pixelColor(edge))) << edge.x() << "," << edge.y();
    // A place inside the rectangle: it is an outline, and what lies within is not painted over.
    EXPECT_FALSE(IsDark(dragging.pixelColor(mid + QPoint(10, -20))));
    QTest::mouseRelease(v, Qt::LeftButton, {}, to);
    EXPECT_FALSE(chart.ZoomRectangleVisible());
    EXPECT_EQ(zoomed, 1);
    EXPECT_FALSE(IsDark(Shown().pixelColor(QPoint(mid.x(), from.y())))) << "the rectangle is gone";
    const double zoomedMax = chart.AxisMaximum(ChartAxis::Bottom);
    // Dragging back to the upper left does not zoom. It returns the axes to their automatic
    // ranges, so the maximum is the data's 100 again.
    Drag(Qt::LeftButton, to, from);  // to the upper left: the undo
    EXPECT_EQ(undone, 1);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 100.0);
    EXPECT_TRUE(chart.AxisAutomatic(ChartAxis::Bottom));
    // Setting a range from code ends the automatic range without raising Zoomed, which is kept for
    // the mouse. The next drag then zooms from this range.
    chart.SetAxisRange(ChartAxis::Bottom, 0.0, zoomedMax);
    EXPECT_EQ(zoomed, 1) << "a range set by the program raises nothing";
    Drag(Qt::LeftButton, from, to);
    EXPECT_EQ(zoomed, 2);
    EXPECT_LT(chart.AxisMaximum(ChartAxis::Bottom) - chart.AxisMinimum(ChartAxis::Bottom), 60.0);
    // The series' extremes come from the data and not from the axes, so they still give 100 and 0
    // while a part is shown.
    EXPECT_DOUBLE_EQ(chart.SeriesMaximum(ChartAxis::Bottom), 100.0);
    EXPECT_DOUBLE_EQ(chart.SeriesMinimum(ChartAxis::Left), 0.0);
    EXPECT_FALSE(chart.AxisAutomatic(ChartAxis::Bottom)) << "the zoomed range stays";
    // Kept to show that the right drag below changes nothing until SetPanEnabled has been called.
    const double before = chart.AxisMinimum(ChartAxis::Bottom);
    Drag(Qt::RightButton, area.center(), area.center() + QPoint(40, 0));
    EXPECT_LE(std::abs(chart.AxisMinimum(ChartAxis::Bottom) - before), 1e-9) << "panning is off";
    chart.SetPanEnabled(true);
    const double zoomedMin = chart.AxisMinimum(ChartAxis::Bottom);
    Drag(Qt::RightButton, area.center(), area.center() + QPoint(40, 0));
    EXPECT_LT(chart.AxisMinimum(ChartAxis::Bottom), zoomedMin) << "dragged right: earlier values come into view";
    EXPECT_GT(scrolled, 0);
    // The value under the mouse moved with it: the line's pixel at a value followed the drag.
    const double shift =
        40.0 / chart.PlotArea().width() * (chart.AxisMaximum(ChartAxis::Bottom) - chart.AxisMinimum(ChartAxis::Bottom));
    // The 40 pixels are taken as a share of the plot's width and applied to the shown span: with a
    // plot 400 wide and a span of 20 the axis moves by 2. Two percent of that is allowed as error.
    EXPECT_NEAR(zoomedMin - chart.AxisMinimum(ChartAxis::Bottom), shift, shift * 0.02);
}

TEST_F(LineChartTest, TheCursorToolFollowsTheMouseOnlyWhileActive) {
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    chart.AddXY(s, 0.0, 0.0);
    chart.AddXY(s, 100.0, 1.0);
    // Without vertical grid lines, nothing but the cursor line can run down the whole column that
    // is counted below.
    chart.SetAxisGridVisible(ChartAxis::Bottom, false);
    QApplication::processEvents();
    int moved = 0;
    chart.CursorMoved = [&] { ++moved; };
    // The position is kept while the tool is inactive, and the line appears at 30 once it is
    // switched on.
    chart.SetCursorX(30.0);
    EXPECT_EQ(moved, 0) << "set by the program";
    EXPECT_FALSE(chart.CursorLineVisible());
    const QRectF plot = chart.PlotArea();
    // Works out the value's pixel column anew at each call, from a fresh picture. Two pixels at
    // either end are left out to keep clear of the plot's edge. The data line crosses the column
    // in a short stretch, so a count under a quarter of the height means no cursor line and one
    // over 90 percent means there is one.
    auto column = [&](double x) {  // dark pixels down the plot at the value's column
        const QImage image = Shown();
        const int px = static_cast<int>(std::lround(chart.PixelOf(x, 0.0).x()));
        int dark = 0;
        for (int y = static_cast<int>(plot.top()) + 2; y < static_cast<int>(plot.bottom()) - 2; ++y)
            dark += IsDark(image.pixelColor(px, y)) ? 1 : 0;
        return dark;
    };
    EXPECT_LT(column(30.0), plot.height() / 4);
    chart.SetCursorActive(true);
    QApplication::processEvents();
    EXPECT_TRUE(chart.CursorLineVisible());
    EXPECT_GT(column(30.0), plot.height() * 0.9) << "the line drawn at its x";
    const QRect area = Surface()->rect();
    // The surface's centre need not be the plot's centre, as the axes take room at the sides. The
    // value is therefore checked loosely around 50, and the pixel it maps back to within 1.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, area.center());
    EXPECT_EQ(moved, 1);
    EXPECT_NEAR(chart.CursorX(), 50.0, 10.0) << "about the middle of the bottom axis";
    EXPECT_NEAR(chart.PixelOf(chart.CursorX(), 0.0).x(), area.center().x(), 1.0);
    EXPECT_GT(column(chart.CursorX()), plot.height() * 0.9);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 100.0) << "no zoom while the cursor is on";
    // The tool stays active here; the line is hidden because 500 lies outside the axis range of 0
    // to 100.
    chart.SetCursorX(500.0);
    EXPECT_FALSE(chart.CursorLineVisible()) << "beyond the range";
    chart.SetCursorActive(false);
    // With the tool off, a click elsewhere neither moves the cursor nor raises CursorMoved, so the
    // count stays at 1.
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, area.center() + QPoint(40, 0));
    EXPECT_EQ(moved, 1);
    EXPECT_FALSE(chart.CursorLineVisible());
}

// What the program draws on the canvas after each drawing lies over the chart at the pixels it
// gives, and comes again with every drawing (a zoom included).
TEST_F(LineChartTest, TheCanvasDrawnAfterEachDrawingFollowsTheAxes) {
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    chart.AddXY(s, 0.0, 0.0);
    chart.AddXY(s, 100.0, 10.0);
    chart.SetAxisGridVisible(ChartAxis::Bottom, false);
    chart.SetAxisTitle(ChartAxis::Bottom, "Frequency");
    EXPECT_EQ(chart.AxisTitle(ChartAxis::Bottom), "Frequency");
    chart.SetBackColor(RGB(215, 215, 215));
    chart.SetPlotBackColor(RGB(255, 255, 224));
    int drawings = 0;
    // Runs after each drawing and asks for the plot area and the pixel of 40 anew. Positions
    // worked out once outside the handler would stay behind when a zoom changes the axes.
    chart.AfterDraw = [&] {
        ++drawings;
        chart.SetCanvasPen(kChartPenSolid, RGB(255, 0, 0), 1);
        const QRectF plot = chart.PlotArea();
        const int x = static_cast<int>(std::lround(chart.PixelOf(40.0, 0.0).x()));
        chart.CanvasLine(x, static_cast<int>(plot.bottom()), x, static_cast<int>(plot.top()));
    };
    // Refresh draws before it returns, exactly once, so the count can be checked without running
    // the event loop.
    chart.Refresh();
    EXPECT_EQ(drawings, 1);
    const QRectF area = chart.PlotArea();
    EXPECT_EQ(chart.Image().pixelColor(2, 2), QColor(215, 215, 215)) << "the panel";
    // Column 0 is the outermost one. It shows the panel's colour until a border colour is set, and
    // the border then takes this column and the opposite corner as well.
    EXPECT_EQ(chart.Image().pixelColor(0, 2), QColor(215, 215, 215)) << "no border yet";
    chart.SetBorderColor(RGB(0, 0, 128));
    EXPECT_EQ(chart.Image().pixelColor(0, 2), QColor(0, 0, 128));
    EXPECT_EQ(chart.Image().pixelColor(chart.Image().width() - 1, chart.Image().height() - 1), QColor(0, 0, 128));
    // Three pixels into the upper left corner of the plot, away from its edge and from the data
    // line, which starts at the lower left.
    EXPECT_EQ(chart.Image().pixelColor(QPointF(area.left() + 3, area.top() + 3).toPoint()), QColor(255, 255, 224));
    EXPECT_EQ(test::FormLayoutFindings(form), std::vector<std::string>{});
    // Tells whether the canvas line stands at this value: over 90 percent of the plot's height
    // must be red in its column. Image, plot and column are read at each call, so the same test
    // holds before and after the zoom.
    auto redColumn = [&](double x) {
        const QImage image = chart.Image();
        const QRectF plot = chart.PlotArea();
        const int px = static_cast<int>(std::lround(chart.PixelOf(x, 0.0).x()));
        int red = 0;
        for (int y = static_cast<int>(plot.top()) + 2; y < static_cast<int>(plot.bottom()) - 2; ++y)
            red += IsRed(image.pixelColor(px, y)) ? 1 : 0;
        return red > plot.height() * 0.9;
    };
    EXPECT_TRUE(redColumn(40.0));
    EXPECT_FALSE(redColumn(60.0));
    chart.SetZoomEnabled(true);
    const QRectF plot = chart.PlotArea();
    // The corners span 30 to 70 on the bottom axis and nearly the whole height. After the zoom the
    // value 40 sits about a quarter of the way across, (40 - 30) / (70 - 30), where it was at 0.4
    // before.
    const QPoint from(static_cast<int>(chart.PixelOf(30.0, 0.0).x()), static_cast<int>(plot.top()) + 5);
    const QPoint to(static_cast<int>(chart.PixelOf(70.0, 0.0).x()), static_cast<int>(plot.bottom()) - 5);
    Drag(Qt::LeftButton, from, to);
    EXPECT_GT(drawings, 1);
    EXPECT_LT(chart.AxisMaximum(ChartAxis::Bottom), 75.0);
    EXPECT_TRUE(redColumn(40.0)) << "at 40 on the zoomed axis";
}

// A logarithmic bottom axis: each decade takes the same room, a line straight in log10 is drawn
// straight, a value at 0 or below has no place and breaks its line, and the grid lies at 1, 2, 5.
TEST_F(LineChartTest, OnALogarithmicAxisEachDecadeTakesTheSameRoom) {
    EXPECT_FALSE(chart.AxisLogarithmic(ChartAxis::Bottom));
    chart.SetAxisLogarithmic(ChartAxis::Bottom, true);
    EXPECT_TRUE(chart.AxisLogarithmic(ChartAxis::Bottom));
    EXPECT_FALSE(chart.AxisLogarithmic(ChartAxis::Left));
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    chart.SetSeriesColor(s, RGB(255, 0, 0));
    for (double x : {1.0, 10.0, 100.0, 1000.0, 10000.0}) chart.AddXY(s, x, std::log10(x));
    const int cut = chart.AddSeries(ChartSeriesKind::Line);
    chart.SetSeriesColor(cut, RGB(0, 0, 255));
    // The 0 in the middle splits this line into 2 to 20 and 200 to 2000. It also must not pull the
    // automatic minimum down, which stays at the smallest positive value, 1.
    for (double x : {2.0, 20.0, 0.0, 200.0, 2000.0}) chart.AddXY(cut, x, 3.5);
    chart.SetAxisRange(ChartAxis::Left, 0.0, 4.0);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxis::Bottom), 1.0) << "the positive data";
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 10000.0);
    EXPECT_DOUBLE_EQ(chart.SeriesMinimum(ChartAxis::Bottom), 1.0);
    const QRectF plot = chart.PlotArea();
    // The axis runs from 1 to 10000, which is four decades, so each takes a quarter of the plot's
    // width.
    const double decade = plot.width() / 4;
    for (double x : {1.0, 10.0, 100.0, 1000.0})
        EXPECT_NEAR(chart.PixelOf(10.0 * x, 0.0).x() - chart.PixelOf(x, 0.0).x(), decade, 1e-9) << x;
    EXPECT_NEAR(chart.PixelOf(1.0, 0.0).x(), plot.left(), 1e-9);
    const QImage image = Shown();
    // The line passes through (10^l, l), also between its data points: l = 1.5 is x = 31.6,
    // halfway across the decade from 10 to 100.
    for (double l : {0.5, 1.5, 2.5, 3.3}) EXPECT_TRUE(Near(image, chart.PixelOf(std::pow(10.0, l), l), 1, IsRed)) << l;
    // Joining (10, 1) and (100, 2) on linear values would give 1.44 at x = 50. On this axis the
    // line is at log10(50), about 1.70, so the lower place must be empty.
    EXPECT_FALSE(Near(image, chart.PixelOf(50.0, 1.0 + 40.0 / 90.0), 2, IsRed)) << "where a linear axis puts it";
    auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    // 6 lies in the piece from 2 to 20, 60 in the gap and 600 in the piece from 200 to 2000.
    EXPECT_TRUE(Near(image, chart.PixelOf(6.0, 3.5), 1, blue));
    EXPECT_FALSE(Near(image, chart.PixelOf(60.0, 3.5), 2, blue)) << "no line across the value at 0";
    EXPECT_TRUE(Near(image, chart.PixelOf(600.0, 3.5), 1, blue));
    // The grid at 20 and 50, none at 30.
    auto gridAt = [&](double x) {
        // Looks at height 0.25, well below both lines at these values, and compares with the
        // grid's exact grey.
        return image.pixelColor(static_cast<int>(std::round(chart.PixelOf(x, 0.0).x())),
                                static_cast<int>(chart.PixelOf(x, 0.25).y())) == QColor(200, 200, 200);
    };
    EXPECT_TRUE(gridAt(20.0));
    EXPECT_TRUE(gridAt(50.0));
    EXPECT_FALSE(gridAt(30.0));

    // A set range with no positive minimum, reversed, a single value or nothing positive.
    struct Case {
        // The range that is set, then the one the axis should show and report for it.
        double low, high, shownLow, shownHigh;
    };
    // Where the low end is not positive, the shown one is a thousandth of the high end: 1000 gives
    // 1 and 0.5 gives 0.0005. With nothing positive the axis shows 1 to 10000, as for the data. A
    // reversed pair is put in order, and the single value 100 gets a decade on either side, 10 to
    // 1000.
    for (const Case& c : {Case{0.0, 1000.0, 1.0, 1000.0}, Case{-5.0, 0.5, 0.0005, 0.5}, Case{-10.0, -1.0, 1.0, 10000.0},
                          Case{1000.0, 10.0, 10.0, 1000.0}, Case{100.0, 100.0, 10.0, 1000.0}}) {
        chart.SetAxisRange(ChartAxis::Bottom, c.low, c.high);
        // Unlike the linear axis, which reads back an odd range as set, the logarithmic one
        // reports the range it shows.
        EXPECT_NEAR(chart.AxisMinimum(ChartAxis::Bottom), c.shownLow, 1e-12) << c.low << " " << c.high;
        EXPECT_NEAR(chart.AxisMaximum(ChartAxis::Bottom), c.shownHigh, 1e-9) << c.low << " " << c.high;
        EXPECT_NEAR(chart.PixelOf(c.shownHigh, 0.0).x(), chart.PlotArea().right(), 1e-6);
    }
}

// Zoom, pan, wheel and cursor on a logarithmic axis work on decades.
TEST_F(LineChartTest, OnALogarithmicAxisTheMouseWorksInDecades) {
    chart.SetAxisLogarithmic(ChartAxis::Bottom, true);
    const int s = chart.AddSeries(ChartSeriesKind::Line);
    // Gives 41 points, ten steps to the decade, from 1 to 10000.
    for (int k = 0; k <= 40; ++k) chart.AddXY(s, std::pow(10.0, k / 10.0), k);
    chart.SetZoomEnabled(true);
    chart.SetPanEnabled(true);
    QApplication::processEvents();
    const QRectF plot = chart.PlotArea();
    // A mouse position is a whole pixel, so a value is met only to the nearest column; the zoomed
    // ends are therefore compared with 0.02 of a decade to spare.
    auto column = [&](double x) { return static_cast<int>(std::lround(chart.PixelOf(x, 0.0).x())); };
    Drag(Qt::LeftButton, QPoint(column(10.0), static_cast<int>(plot.top()) + 5),
         QPoint(column(1000.0), static_cast<int>(plot.bottom()) - 5));
    EXPECT_NEAR(std::log10(chart.AxisMinimum(ChartAxis::Bottom)), 1.0, 0.02);
    EXPECT_NEAR(std::log10(chart.AxisMaximum(ChartAxis::Bottom)), 3.0, 0.02);
    // The middle between exponents 1 and 3 is 2, which is 100; on a linear axis it would be 505.
    EXPECT_NEAR(chart.PixelOf(100.0, 0.0).x(), chart.PlotArea().center().x(), 2.0) << "100 Hz in the middle";

    auto low = [&] { return std::log10(chart.AxisMinimum(ChartAxis::Bottom)); };
    auto high = [&] { return std::log10(chart.AxisMaximum(ChartAxis::Bottom)); };
    const double decades = high() - low(), before = low();
    const QPoint centre = Surface()->rect().center();
    // A pan shifts both ends by the same number of decades, which multiplies both by the same
    // factor. With two decades on a plot 400 wide, 40 pixels move the axis by 0.2 decades.
    Drag(Qt::RightButton, centre, centre + QPoint(40, 0));
    EXPECT_NEAR(high() - low(), decades, 1e-9) << "as many decades shown";
    EXPECT_NEAR(before - low(), 40.0 / chart.PlotArea().width() * decades, 1e-9);

    const double middle = (low() + high()) / 2;
    // An angle of 120 is one notch of an ordinary mouse wheel. Turned this way it zooms in by
    // 1.25, so two decades become 1.6.
    QWheelEvent wheel(QPointF(centre), Surface()->mapToGlobal(QPointF(centre)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(), &wheel);
    EXPECT_NEAR(high() - low(), decades / 1.25, 1e-9);
    EXPECT_NEAR((low() + high()) / 2, middle, 1e-9) << "about the centre in decades";

    // A drag straight to the left counts as the undo too. It takes back the zoom, the pan and the
    // wheel step together and ends at the data's full range.
    Drag(Qt::LeftButton, centre, centre - QPoint(60, 0));  // the undo
    EXPECT_DOUBLE_EQ(chart.AxisMinimum(ChartAxis::Bottom), 1.0);
    EXPECT_DOUBLE_EQ(chart.AxisMaximum(ChartAxis::Bottom), 10000.0);

    chart.SetCursorActive(true);
    const int x = static_cast<int>(std::lround(chart.PlotArea().center().x()));
    QTest::mouseClick(Surface(), Qt::LeftButton, {}, QPoint(x, centre.y()));
    EXPECT_NEAR(std::log10(chart.CursorX()), 2.0, 0.02) << "the middle of four decades from 1";
    // The click is turned into a value and back into a pixel, and has to return to the same column
    // almost exactly.
    EXPECT_NEAR(chart.PixelOf(chart.CursorX(), 0.0).x(), x, 1e-6);
    EXPECT_TRUE(chart.CursorLineVisible());
    // A negative value has no place on a logarithmic axis, so the line is hidden although the tool
    // is still active.
    chart.SetCursorX(-1.0);
    EXPECT_FALSE(chart.CursorLineVisible());
}

}  // namespace chart_test
}  // namespace twr::forms
