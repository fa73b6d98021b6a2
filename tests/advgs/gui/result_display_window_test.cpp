/*
 * Drives the map, chart, list and colour bar drawing through real Qt widgets and checks the
 * outcome by reading pixels, cell colours and the recorded choices. A small page form stands
 * between the user's press and the display code: each of its three press handlers turns the press
 * into a result index, and all of them end in one function that stores the index and redraws the
 * views from the shared settings and results. The fixture fills 35 results for a 7 by 5 search and
 * draws nothing itself, so each test sets visibility and the user's result first and then asks for
 * the drawing.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>

#include <cmath>
#include <vector>

#include "advgs/display/result_marks.h"
#include "advgs/engine/gain_grid.h"
#include "advgs/gui/result_controls.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_state.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/form.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/qt_convert.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace result_display_window_test {

// A page with the three result views, laid out as the search pages have them.
class ResultPageForm final : public forms::Form {
public:
    ResultPageForm() : Form("ResultPage_frm", forms::FormKind::TopLevel) {
        Move(0, 0, 15000, 9000);
        PictureGsResult.Move(120, 120, 6855, 3615);
        PictureGsColorBar.Move(120, 3840, 6855, 300);
        TChartOnlineGs.Move(7080, 120, 6855, 3615);
        VSFlexGridGsResultList.Move(120, 4320, 13800, 3000);
        // The handlers capture this, so the form must stay at one address while its controls live;
        // the fixture keeps it in a unique_ptr and never moves it.
        PictureGsResult.MouseDown = [this](int button, int, double x, double y) { MapPressed(button, x, y); };
        TChartOnlineGs.ClickSeries = [this](int series, int, int, int, int, int) { ChartPressed(series); };
        VSFlexGridGsResultList.Click = [this] { ListPressed(); };
    }
    void Show(std::int16_t listMode) {
        ShowGsResultsOn(results, settings, 0, quantity, PictureGsResult, TChartOnlineGs, VSFlexGridGsResultList,
                        listMode);
    }
    // What the page does with a press on the map, a chart series or a list row: the user's
    // choice, then the views redrawn.
    void MapPressed(int button, double x, double y) {
        PictureBoxResultMap map(PictureGsResult);
        // Both start at -1 so that a press which selects no cell can be told from one on column 0
        // or row 0.
        std::int16_t col = -1, row = -1;
        SelectResultOnMap(map.Box(), settings, static_cast<std::int16_t>(button), static_cast<float>(x),
                          static_cast<float>(y), col, row, 1, kUserDotColor, nullptr);
        // This is where a right click ends: the column is still negative, so nothing is recorded
        // and nothing is redrawn.
        if (col < 0) return;
        std::int32_t index = -1;
        if (MapCellToResultIndex(settings, col, row, index) && index >= 0) Choose(index);
    }
    void ChartPressed(int series) {
        ChartResultView chart(TChartOnlineGs);
        std::int32_t index = -1;
        // The pressed series may be a result's own point or one of the marks drawn over it, so the
        // series is first resolved against the recommended, selected and user results held in the
        // settings.
        ResultClassOfColor(index, series, chart, settings.RecommendedResult, settings.SelectedResult,
                           settings.UserResult);
        std::vector<double> x, y;
        ResultXYForChart(results, 0, x, y);
        // The result starts out as the index found from the series, so it has a defined value
        // before the point lookup is given the chance to set it.
        std::int32_t result = index;
        ChartPointToResult(index, settings, x, y, result);
        Choose(result);
    }
    void ListPressed() {
        // Column 0 holds the result number counted from 1, so a row reading "2" chooses index 1. A
        // row without a number is ignored, which also keeps std::stoi from throwing on an empty
        // text.
        const std::string number = VSFlexGridGsResultList.TextMatrix(VSFlexGridGsResultList.Row(), 0);
        if (!number.empty()) Choose(std::stoi(number) - 1);
    }
    void Choose(std::int32_t index) {
        // The index has to be stored before the redraw, because the drawing reads the user's
        // result from the settings. The list is redrawn in the mode that keeps its rows, and the
        // chosen vector keeps the order of the presses for the tests.
        settings.UserResult = index;
        chosen.push_back(index);
        Show(kListKeepRows);
    }

    forms::PictureBox PictureGsResult{*this, "PictureGsResult"};
    forms::PictureBox PictureGsColorBar{*this, "PictureGsColorBar"};
    forms::Chart TChartOnlineGs{*this, "TChartOnlineGs"};
    forms::FlexGrid VSFlexGridGsResultList{*this, "VSFlexGridGsResultList"};
    HeaData settings;
    std::vector<GsResult> results;
    std::int32_t quantity = kCriterionSettlingTime;
    std::vector<std::int32_t> chosen;
};

// Builds one searched parameter with matching list lengths: for 7 points the search order is 1 to
// 7 and the candidates are "10" to "70".
SearchParam SearchedParam(const std::string& abbrev, int points) {
    SearchParam p;
    p.Row.Abbrev = abbrev;
    p.PointCount = static_cast<std::int16_t>(points);
    for (int i = 1; i <= points; ++i) {
        p.SearchOrder.push_back(static_cast<std::int16_t>(i));
        p.Candidates.push_back(std::to_string(i * 10));
    }
    return p;
}

class ResultDisplayWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        page = std::make_unique<ResultPageForm>();
        HeaData& s = page->settings;
        // The point counts 7 and 5 give the 35 results filled in below and must agree with the 7
        // and 5 passed on in Layout, or the expected pixel positions would miss the drawn cells.
        s.SearchParams = {SearchedParam("PG1", 7), SearchedParam("VG2", 5)};
        s.SearchParamCount = 2;
        s.PositionCount = s.CommandCount = 1;
        s.RecommendedResult = 3;
        s.SelectedResult = 10;
        // A value of -1 stands for no user choice, since 0 is a valid result index.
        s.UserResult = -1;
        // Settling time grows with the gain set; set 6 broke the in-position signal; 20 was
        // not measured.
        for (int i = 0; i < 35; ++i) {
            GsResult r;
            // Each triple is set to zero by hand because a default GsResult counts as not
            // measured, which is how entry 20 is made further down.
            for (GsValueTriple* t : {&r.Overshoot, &r.SettlingTime, &r.InPosBreak, &r.SimCheck1, &r.SimCheck2})
                t->Dir1 = t->Dir2 = t->Combined = 0.0;
            // Overshoot i % 7 and settling time i give each result its own chart point: result 16
            // lies at (2, 16) and result 12 at (5, 12).
            r.Overshoot.Combined = i % 7;
            r.SettlingTime.Combined = i;
            if (i == 6) r.InPosBreak.Combined = 1.0;
            page->results.push_back(r);
        }
        page->results[20] = GsResult{};
        FlexGridResultList list(page->VSFlexGridGsResultList);
        ASSERT_TRUE(InitResultListGrid(list, page->settings, true, false, false));
        page->Form::Show();
        QApplication::processEvents();
    }
    void TearDown() override {
        // The page and its widgets go before the base fixture takes down what they were built on.
        page.reset();
        WindowFixture::TearDown();
    }
    // The pixel of a point of the map in twips.
    QColor MapPixel(double x, double y) const {
        return page->PictureGsResult.Image().pixelColor(static_cast<int>(x / 15), static_cast<int>(y / 15));
    }
    // Recomputes the layout with the display code's own functions, so the tests find cells without
    // fixed pixel numbers. The default size is that of the page's map, and a test that resizes the
    // map must pass the new size.
    MapLayout Layout(double w = 6855, double h = 3615) const {
        MapLayout layout;
        InitMapLayout(layout, 7, 5);
        CalcMapLayout(w, h, layout, 7, 5);
        return layout;
    }
    MapPoint CentreOf(std::int32_t index, const MapLayout& layout) const {
        // The cell's y is the row and comes first in CellCentres, its x is the column.
        const MapPoint cell = GainSetMapCell(page->settings, index);
        return layout.CellCentres[static_cast<std::size_t>(cell.y)][static_cast<std::size_t>(cell.x)];
    }
    // The window background is a system colour constant, so it is resolved through QColor into a
    // plain colour value that can be compared with what a cell reports.
    static forms::VbColor WindowColour() { return forms::FromQColor(forms::ToQColor(forms::vbWindowBackground)); }
    std::unique_ptr<ResultPageForm> page;
};

TEST_F(ResultDisplayWindowTest, TheMapShowsGradedCellsStrokesAndTheMarksDots) {
    page->TChartOnlineGs.SetVisible(false);
    page->Show(kListOnGs);
    const MapLayout layout = Layout();
    // Off the dots: a point a third of the way to the cell's corner.
    auto cellColour = [&](std::int32_t index) {
        // The offset of 150 and -60 twips is 10 pixels right and 4 up. Going up and to the right
        // also keeps the sample away from the stroke, which falls from the top left to the bottom
        // right.
        const MapPoint c = CentreOf(index, layout);
        return MapPixel(c.x + 150, c.y - 60);
    };
    EXPECT_EQ(cellColour(0), QColor(255, 255, 255));  // the shortest settling time
    EXPECT_EQ(cellColour(34), QColor(0, 0, 255));     // the longest
    // The shade is linear between the longest time 34 and the shortest 0: (17 - 34) / (0 - 34) *
    // 255 is 127.5, which rounds to 128 for red and green while blue stays at 255.
    const int mid = static_cast<int>(std::nearbyint((17 - 34.0) / (0 - 34.0) * 255));
    EXPECT_EQ(cellColour(17), QColor(mid, mid, 255));
    EXPECT_EQ(cellColour(20), QColor(25, 25, 25));  // not measured
    // The recommended and the selected result carry their dots; nothing is picked yet.
    const MapPoint rec = CentreOf(3, layout), sel = CentreOf(10, layout);
    EXPECT_EQ(MapPixel(rec.x, rec.y), QColor(0, 230, 0));
    EXPECT_EQ(MapPixel(sel.x, sel.y), QColor(255, 100, 100));
    // Set 6's cell is stroked from its top-left to its bottom-right corner in black.
    const MapPoint broken = CentreOf(6, layout);
    // Half of each half-size up and left of the centre lies on the diagonal, midway between the
    // centre and the corner. The same spot in the unbroken cell 5 must differ, which shows that
    // the dark pixel is the stroke.
    const MapCellSize size = CalcMapCellSize(6855, 3615, 7, 5);
    const QColor onStroke = MapPixel(broken.x - size.halfWidth / 2, broken.y - size.halfHeight / 2);
    EXPECT_LT(onStroke.red() + onStroke.green() + onStroke.blue(), 3 * 128);
    EXPECT_NE(MapPixel(CentreOf(5, layout).x - size.halfWidth / 2, CentreOf(5, layout).y - size.halfHeight / 2),
              onStroke);
    // The axis texts: the column title "PG1" below the columns, the row title "VG2" at the left.
    auto inked = [&](MapPoint at, int widthTwips, int heightTwips) {
        int dark = 0;
        // One step of 15 twips is one pixel, so each pixel of the area is counted once; 450 by 240
        // twips are 30 by 16 pixels. Only a minimum of dark pixels is asked for, so the exact font
        // rendering does not matter.
        for (int x = at.x; x < at.x + widthTwips; x += 15)
            for (int y = at.y; y < at.y + heightTwips; y += 15) {
                const QColor c = MapPixel(x, y);
                if (c.red() + c.green() + c.blue() < 3 * 128) ++dark;
            }
        return dark;
    };
    EXPECT_GT(inked(layout.ColumnTitlePos, 450, 240), 5);
    EXPECT_GT(inked(layout.RowTitlePos, 450, 240), 5);
    EXPECT_GT(inked(layout.ColumnLabelPos[0], 300, 200), 3);
    // The gaps between the cells stay white.
    EXPECT_EQ(MapPixel(layout.CellCentres[0][0].x + size.halfWidth + 45, layout.CellCentres[0][0].y),
              QColor(255, 255, 255));
}

TEST_F(ResultDisplayWindowTest, AClickOnAMapCellPicksItsResultAlsoOnALargeMap) {
    page->TChartOnlineGs.SetVisible(false);
    // The second size is wider than 32767 twips, the largest 16-bit value, so the path from click
    // to cell is also tried beyond that range. The window grows first so that the map and the
    // click fit into it.
    for (const auto& [w, h] : std::vector<std::pair<int, int>>{{6855, 3615}, {40000, 20000}}) {
        page->Move(0, 0, w + 600, h + 600);
        page->PictureGsResult.Move(120, 120, w, h);
        // The choice and the record of the first size are dropped, or the second pass would begin
        // with a dot already drawn and an entry already recorded.
        page->settings.UserResult = -1;
        page->chosen.clear();
        page->Show(kListOnGs);
        const MapLayout layout = Layout(w, h);
        const MapPoint target = CentreOf(24, layout);
        // The click is given in pixels and lands a little off the centre, so the whole cell has to
        // answer, not just its middle point.
        test::ClickInWindow(page->PictureGsResult.Widget(), QPoint(target.x / 15 + 3, target.y / 15 - 2));
        ASSERT_EQ(page->chosen, std::vector<std::int32_t>{24}) << w;
        // The press redraws the map by way of Choose, so the red user's dot is already in the
        // image when the click returns.
        EXPECT_EQ(MapPixel(target.x, target.y), QColor(255, 0, 0));
        // A right click on another cell picks nothing.
        const MapPoint other = CentreOf(2, layout);
        // The count staying at 1 shows that the button reaches the selection code, since the
        // position alone would pick result 2.
        test::ClickInWindow(page->PictureGsResult.Widget(), QPoint(other.x / 15, other.y / 15), test::ClickKind::Single,
                            Qt::RightButton);
        EXPECT_EQ(page->chosen.size(), 1u);
    }
    EXPECT_TRUE(ui.Requests().empty());
}

TEST_F(ResultDisplayWindowTest, TheColourBarRunsFromWhiteToItsColour) {
    struct Case {
        std::int32_t kind;
        QColor full;
    };
    for (const Case& c :
         {Case{kColorBarBlue, QColor(0, 0, 255)}, Case{kColorBarRed, QColor(255, 0, 0)}, Case{2, QColor(0, 255, 0)}}) {
        PictureBoxResultMap bar(page->PictureGsColorBar);
        ASSERT_TRUE(DrawColorBar(bar.Box(), c.kind, "Short", "Long"));
        const QImage& image = page->PictureGsColorBar.Image();
        const int y = image.height() - 2;  // below the texts
        const QColor first = image.pixelColor(0, y);
        // The smallest channel is tested because two channels fade towards the full colour: near
        // 255 at the left means white whichever colour is drawn.
        EXPECT_GE(std::min({first.red(), first.green(), first.blue()}), 253);
        const QColor last = image.pixelColor(image.width() - 1, y);
        EXPECT_NEAR(last.red(), c.full.red(), 2);
        EXPECT_NEAR(last.green(), c.full.green(), 2);
        EXPECT_NEAR(last.blue(), c.full.blue(), 2);
        // For the blue bar red and green fall from 255 to 0, so halfway the smallest channel is
        // about 128; the same holds for the red and green bars with their own fading channels.
        const QColor middle = image.pixelColor(image.width() / 2, y);
        EXPECT_NEAR(std::min({middle.red(), middle.green(), middle.blue()}), 128, 3);
    }
    // The stroke legend: white with one diagonal.
    PictureBoxResultMap legend(page->PictureGsColorBar);
    ASSERT_TRUE(ClearResultMap(legend.Box()));
    const QImage& image = page->PictureGsColorBar.Image();
    // Near the bottom edge the middle column is clear of the diagonal, while the centre of the
    // image lies on it whichever way it runs.
    EXPECT_EQ(image.pixelColor(image.width() / 2, image.height() - 2), QColor(255, 255, 255));
    const QColor onLine = image.pixelColor(image.width() / 2, image.height() / 2);
    EXPECT_LT(onLine.red() + onLine.green() + onLine.blue(), 3 * 128);
}

TEST_F(ResultDisplayWindowTest, ListRowsTakeTheMarkColoursAndTheUsersRowComesIntoView) {
    page->TChartOnlineGs.SetVisible(false);
    page->PictureGsResult.SetVisible(false);
    forms::FlexGrid& grid = page->VSFlexGridGsResultList;
    page->settings.UserResult = 30;
    page->Show(kListOnGs);
    // Two rows stand above the 35 results, so result i is found in row 2 + i throughout this test.
    ASSERT_EQ(grid.Rows(), 37);
    EXPECT_EQ(grid.TextMatrix(2 + 20, 3), "---");
    EXPECT_EQ(grid.CellBackColorAt(2 + 3, 1), kRecommendedRowColor);
    EXPECT_EQ(grid.CellBackColorAt(2 + 10, 4), kSelectedRowColor);
    EXPECT_EQ(grid.CellBackColorAt(2 + 30, 5), kUserRowColor);
    EXPECT_EQ(grid.CellBackColorAt(2 + 4, 1), WindowColour());
    EXPECT_EQ(grid.RowData(2 + 30), 2 + 30);
    EXPECT_EQ(grid.RowOutlineLevel(2 + 30), 1);
    // The user's result 30 is in row 32. The list must have scrolled down from row 2, but not so
    // far that row 32 is pushed out at the top.
    EXPECT_GT(grid.TopRow(), 2);
    EXPECT_LE(grid.TopRow(), 32);
    // A click on a row picks its result; the list keeps its rows and recolours them.
    grid.SetTopRow(2);
    QApplication::processEvents();
    // The current row is set first because the handler reads it from the grid; row 3 carries the
    // number 2, which gives index 1.
    grid.SetRow(2 + 1);
    grid.SetCol(1);
    grid.Click();
    EXPECT_EQ(page->chosen, std::vector<std::int32_t>{1});
    EXPECT_EQ(grid.CellBackColorAt(2 + 1, 1), kUserRowColor);
    // The row of the former choice has to lose its colour again, as the redraw keeps the rows and
    // their old look with them.
    EXPECT_EQ(grid.CellBackColorAt(2 + 30, 1), WindowColour());
    EXPECT_EQ(grid.TopRow(), 2);  // in view already
    EXPECT_TRUE(test::FormLayoutFindings(*page).empty());
}

TEST_F(ResultDisplayWindowTest, AClickOnAChartPointPicksItsResult) {
    page->PictureGsResult.SetVisible(false);
    page->settings.UserResult = 12;
    page->Show(kListOnGs);
    forms::Chart& chart = page->TChartOnlineGs;
    // Each result has a series of its own, 0 to 34, and the marks follow from 35 on, so a mark is
    // painted over the point it belongs to.
    ASSERT_EQ(chart.SeriesCount(), 35 + 3);
    EXPECT_EQ(chart.Series(35).Color, kRecommendedSeriesColor);
    EXPECT_EQ(chart.Series(37).Color, kUserSeriesColor);
    const QImage& image = chart.Image();
    // The user's red mark lies over result 12's blue point.
    EXPECT_EQ(image.pixelColor(chart.PixelOf(12 % 7, 12).toPoint()), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(chart.PixelOf(16 % 7, 16).toPoint()), QColor(0, 0, 255));
    // A press on result 16's point.
    test::ClickInWindow(chart.Widget(), chart.PixelOf(16 % 7, 16).toPoint());
    ASSERT_EQ(page->chosen, std::vector<std::int32_t>{16});
    // The image is fetched again since the press redrew the chart, and the red mark has now moved
    // to result 16.
    EXPECT_EQ(chart.Image().pixelColor(chart.PixelOf(16 % 7, 16).toPoint()), QColor(255, 0, 0));
    // A press on the green mark answers the recommended result.
    test::ClickInWindow(chart.Widget(), chart.PixelOf(3, 3).toPoint());
    EXPECT_EQ(page->chosen.back(), 3);
}

}  // namespace result_display_window_test
}  // namespace twr::advgs
