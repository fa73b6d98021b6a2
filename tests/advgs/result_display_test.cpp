#include "advgs/display/result_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "advgs/display/result_marks.h"
#include "advgs/engine/gain_grid.h"
#include "advgs_fixture.h"
#include "app/screen_text.h"
#include "engine_records.h"
#include "platform/text/decimal_symbol.h"
#include "result_display_views.h"

namespace twr::test {
namespace {

using advgs::GsResult;
using advgs::HeaData;
using advgs::MapPoint;

// A measured result: overshoot o, settling time t, the flags as given (every direction alike).
GsResult MeasuredResult(double overshoot, double settle, double inPos = 0.0, double sim1 = 0.0, double sim2 = 0.0) {
    GsResult r;
    auto all = [](advgs::GsValueTriple& t, double v) { t.Dir1 = t.Dir2 = t.Combined = v; };
    all(r.Overshoot, overshoot);
    all(r.SettlingTime, settle);
    all(r.InPosBreak, inPos);
    all(r.SimCheck1, sim1);
    all(r.SimCheck2, sim2);
    return r;
}

std::vector<GsResult> ResultsOf(const HeaData& record, const std::function<GsResult(int)>& make) {
    std::vector<GsResult> results;
    for (int i = 0; i < advgs::GainGridSize(record); ++i) results.push_back(make(i));
    return results;
}

HeaData MarkedRecord(HeaData record, std::int32_t recommended, std::int32_t selected, std::int32_t user) {
    record.RecommendedResult = recommended;
    record.SelectedResult = selected;
    record.UserResult = user;
    return record;
}

class ResultDisplayTest : public AdvgsFixture {
protected:
    void SetUp() override {
        AdvgsFixture::SetUp();
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
    }
    advgs::ResultMapBox MapBox(double w = 6855, double h = 3615) { return {&surface, w, h, true}; }
    RecordingMapSurface surface;
};

// ---- geometry

TEST_F(ResultDisplayTest, MapLayoutOfTheSevenByFiveBoxIsExact) {
    advgs::MapLayout layout;
    ASSERT_TRUE(advgs::InitMapLayout(layout, 7, 5));
    advgs::CalcMapLayout(6855, 3615, layout, 7, 5);
    const std::vector<int> xs = {1522, 2290, 3056, 3824, 4590, 5358, 6124};
    const std::vector<int> ys = {2626, 2060, 1494, 928, 362};
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 7; ++j) EXPECT_EQ(layout.CellCentres[i][j], (MapPoint{xs[j], ys[i]})) << i << "," << j;
        EXPECT_EQ(layout.RowLabelPos[i], (MapPoint{497, ys[i] - 75}));
    }
    for (int j = 0; j < 7; ++j) EXPECT_EQ(layout.ColumnLabelPos[j], (MapPoint{xs[j] - 100, 3134}));
    EXPECT_EQ(layout.ColumnTitlePos, (MapPoint{3823, 3357}));
    EXPECT_EQ(layout.RowTitlePos, (MapPoint{0, 1494}));
    const advgs::MapCellSize size = advgs::CalcMapCellSize(6855, 3615, 7, 5);
    EXPECT_NEAR(size.halfWidth, 334.6, 0.05);
    EXPECT_NEAR(size.halfHeight, 257.4, 0.05);
}

TEST_F(ResultDisplayTest, OneRowOfNineIsCentredWithFlatBarsAndEveryOtherLabel) {
    const HeaData record = SearchRecord({Searched("PG1", 9)});
    const std::vector<GsResult> results = ResultsOf(record, [](int i) { return MeasuredResult(i, i); });
    std::vector<double> values;
    ASSERT_TRUE(advgs::CalcMapValues(results, record, advgs::kCriterionSettlingTime, 0, values));
    ASSERT_TRUE(advgs::DrawMapColors(MapBox(), values, record, advgs::kCriterionSettlingTime));
    const advgs::MapCellSize size = advgs::CalcMapCellSize(6855, 3615, 9, 1);
    EXPECT_NEAR(size.halfWidth, 249.4, 0.05);
    EXPECT_NEAR(size.halfHeight, 397.2, 0.05);
    ASSERT_EQ(surface.boxes.size(), 9u);
    for (const auto& b : surface.boxes) {
        EXPECT_NEAR((b.y1 + b.y2) / 2.0, 3615 / 2.0, 1.0);
        EXPECT_NEAR(b.y2 - b.y1, 2 * size.halfHeight, 1.0);
    }
    std::vector<std::string> texts;
    for (const auto& p : surface.prints) texts.push_back(p.text);
    // The empty row label, the empty row title, the labels of candidates 2, 4, 6, 8, the title.
    EXPECT_EQ(texts, (std::vector<std::string>{"", "", "20", "40", "60", "80", "PG1"}));
    EXPECT_EQ(surface.prints[2].font, "Arial");
    EXPECT_EQ(surface.prints[2].size, 7);
    EXPECT_EQ(surface.prints.back().size, 8);
}

TEST_F(ResultDisplayTest, RowLabelsAreRightAlignedAndEveryLabelOfFiveOrSevenIsPrinted) {
    HeaData record = SearchRecord({Searched("VG2", {"1", "2", "3", "4", "5", "6", "7"}),
                                   Searched("PG1", {"5", "50", "500", "5000", "9", "8", "7"})});
    record.SearchParams[1].PointCount = 5;
    record.SearchParams[1].Candidates.resize(5);
    record.SearchParams[1].SearchOrder.resize(5);
    const std::vector<GsResult> results = ResultsOf(record, [](int) { return MeasuredResult(1, 1); });
    std::vector<double> values(35, 1.0);
    ASSERT_TRUE(advgs::DrawMapColors(MapBox(), values, record, 0));
    // Rows first (bottom to top), each moved right by 70 twips per character it is short of the
    // longest text, then the row title, the column labels and the column title.
    ASSERT_EQ(surface.prints.size(), 5u + 1 + 7 + 1);
    const std::vector<int> ys = {2626, 2060, 1494, 928, 362};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(surface.prints[i].text, record.SearchParams[1].Candidates[i]);
        EXPECT_EQ(surface.prints[i].x, 497 + (4 - static_cast<double>(surface.prints[i].text.size())) * 70);
        EXPECT_EQ(surface.prints[i].y, ys[i] - 75);
    }
    EXPECT_EQ(surface.prints[5].text, "PG1");
    EXPECT_EQ(surface.prints[5].y, 1494);
    EXPECT_EQ(surface.prints[6].text, "1");
    EXPECT_EQ(surface.prints[6].x, 1522 - 100);
    EXPECT_EQ(surface.prints.back().text, "VG2");
}

TEST_F(ResultDisplayTest, AMapWiderThanSixteenBitsIsDrawnAndClicked) {
    const HeaData record = SearchRecord({Searched("PG1", 7), Searched("VG2", 5)});
    const std::vector<GsResult> results = ResultsOf(record, [](int i) { return MeasuredResult(i, i); });
    advgs::MapLayout layout;
    ASSERT_TRUE(advgs::InitMapLayout(layout, 7, 5));
    advgs::CalcMapLayout(40000, 20000, layout, 7, 5);
    const std::int32_t pitchX = std::lround((40000 - (2000 + 40000 / 6.0)) / 7);
    EXPECT_EQ(layout.CellCentres[0][6].x, advgs::RoundToInt32(4000 + 7 * pitchX + 70));
    EXPECT_GT(layout.CellCentres[0][6].x, 32767);
    ASSERT_TRUE(advgs::ShowResultMap(record, MapBox(40000, 20000), results, 0, 0));
    EXPECT_EQ(surface.boxes.size(), 35u);
    EXPECT_TRUE(Shown().empty());
    const MapPoint far = layout.CellCentres[4][6];
    std::int16_t col = -1, row = -1;
    ASSERT_TRUE(advgs::SelectResultOnMap(MapBox(40000, 20000), record, 1, far.x + 10.0f, far.y - 10.0f, col, row, 0,
                                         forms::vbRed, nullptr));
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 4);
    std::int32_t index = -1;
    ASSERT_TRUE(advgs::MapCellToResultIndex(record, col, row, index));
    EXPECT_EQ(advgs::GainSetMapCell(record, index), (MapPoint{6, 4}));
}

class CountingResultPage : public advgs::ResultPageView {
public:
    int OffGsResultListLast() const override { return 0; }
    void ComboSelectResultOff_Click(int k) override { off.push_back(k); }
    int OnGsResultListLast() const override { return 1; }
    void ComboSelectResult_Click(int k) override { on.push_back(k); }
    std::vector<int> off, on;
};

TEST_F(ResultDisplayTest, HitTestIsStrictLeftButtonOnlyAndRedrawsTheViewsFirst) {
    const HeaData record = SearchRecord({Searched("PG1", 7), Searched("VG2", 5)});
    // Cell (row 2, column 3) at (3824, 1494); the hit box is 334 x 257 twips around it.
    const advgs::MapCellSize size = advgs::CalcMapCellSize(6855, 3615, 7, 5);
    const int hw = static_cast<int>(std::nearbyint(std::nearbyint(2 * size.halfWidth) / 2));
    const int hh = static_cast<int>(std::nearbyint(std::nearbyint(2 * size.halfHeight) / 2));
    struct Press {
        int button;
        float x, y;
        bool hit;
    };
    const std::vector<Press> presses = {
        {1, 3824.0f + hw - 0.5f, 1494.0f, true},  // just inside the right edge
        {1, 3824.0f, 1494.0f - hh + 0.5f, true},  // just inside the top edge
        {1, 3824.0f + hw, 1494.0f, false},        // on the edge
        {1, 3824.0f, 1494.0f + hh, false},        // on the edge
        {1, 3824.0f + 384.0f, 1494.0f, false},    // in the gap between two cells
        {1, 10.0f, 10.0f, false},                 // beside every cell
        {2, 3824.0f, 1494.0f, false},             // right button
    };
    for (const Press& p : presses) {
        CountingResultPage page;
        surface.Cls();
        std::int16_t col = 99, row = 98;
        ASSERT_TRUE(advgs::SelectResultOnMap(MapBox(), record, static_cast<std::int16_t>(p.button), p.x, p.y, col, row,
                                             0, forms::vbRed, &page));
        EXPECT_EQ(page.off, std::vector<int>{0});
        EXPECT_TRUE(page.on.empty());
        if (p.hit) {
            EXPECT_EQ(col, 3) << p.x << "," << p.y;
            EXPECT_EQ(row, 2);
            ASSERT_EQ(surface.discs.size(), 1u);
            EXPECT_EQ(surface.discs[0].x, 3824);
            EXPECT_EQ(surface.discs[0].radius, 50);
            EXPECT_EQ(surface.discs[0].color, forms::vbRed);
        } else {
            EXPECT_EQ(col, 99) << p.x << "," << p.y;
            EXPECT_EQ(row, 98);
            EXPECT_TRUE(surface.discs.empty());
        }
    }
    // On the on-line page the views from the second list on are redrawn.
    CountingResultPage page;
    std::int16_t col = 0, row = 0;
    ASSERT_TRUE(advgs::SelectResultOnMap(MapBox(), record, 2, 0, 0, col, row, 1, 0, &page));
    EXPECT_EQ(page.on, std::vector<int>{1});
}

TEST_F(ResultDisplayTest, OneSearchedParameterHitsWithinASeventhOfTheCellAndDigitZeroDecides) {
    HeaData record = SearchRecord({Searched("PG1", 5)});
    record.SearchParams[0].SearchOrder = {3, 1, 2, 5, 4};
    const double cellH = std::nearbyint((3615 - (3615.0 / 70 + 3615.0 / 6 + 3615.0 / 20)));
    const double hh = std::nearbyint(cellH / 7);
    advgs::MapLayout layout;
    ASSERT_TRUE(advgs::InitMapLayout(layout, 5, 1));
    advgs::CalcMapLayout(6855, 3615, layout, 5, 1);
    const MapPoint c = layout.CellCentres[0][0];
    std::int16_t col = -1, row = -1;
    ASSERT_TRUE(
        advgs::SelectResultOnMap(MapBox(), record, 1, c.x, static_cast<float>(c.y + hh + 1), col, row, 0, 0, nullptr));
    EXPECT_EQ(col, -1);
    ASSERT_TRUE(
        advgs::SelectResultOnMap(MapBox(), record, 1, c.x, static_cast<float>(c.y + hh - 1), col, row, 0, 0, nullptr));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    // Column 0 is the smallest candidate, visited second: gain set 1.
    std::int32_t index = -1;
    ASSERT_TRUE(advgs::MapCellToResultIndex(record, 0, 0, index));
    EXPECT_EQ(index, 1);
    ASSERT_TRUE(advgs::MapCellToResultIndex(record, 4, 0, index));
    EXPECT_EQ(index, 3);
}

TEST_F(ResultDisplayTest, WithThreeParametersAClickGivesTheGainSetTheCellShows) {
    const HeaData record = SearchRecord({Searched("PG1", 3), Searched("VG2", 3), Searched("PG2", 3)});
    // Every gain set its own value, so each cell's colour tells which set painted it last.
    const std::vector<GsResult> results = ResultsOf(record, [](int i) { return MeasuredResult(i, i); });
    std::vector<double> values;
    ASSERT_TRUE(advgs::CalcMapValues(results, record, advgs::kCriterionSettlingTime, 0, values));
    ASSERT_TRUE(advgs::DrawMapColors(MapBox(), values, record, advgs::kCriterionSettlingTime));
    ASSERT_EQ(surface.boxes.size(), 9u);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            std::vector<int> sharing;
            for (int i = 0; i < 27; ++i) {
                if (advgs::GainSetMapCell(record, i) == MapPoint{col, row}) sharing.push_back(i);
            }
            ASSERT_EQ(sharing.size(), 3u);
            std::int32_t index = -1;
            ASSERT_TRUE(advgs::MapCellToResultIndex(record, static_cast<std::int16_t>(col), row, index));
            EXPECT_EQ(index, sharing.back());
            const int c = static_cast<int>(std::nearbyint((index - 26.0) / (0.0 - 26.0) * 255));
            EXPECT_EQ(surface.boxes[static_cast<std::size_t>(row * 3 + col)].color, forms::RGB(c, c, 255));
        }
    }
}

// ---- values, texts and colours

TEST_F(ResultDisplayTest, EvaluationTextsFollowTheColumnKindAndDirection) {
    struct Case {
        double a, b, c;
        std::int16_t direction;
        bool flag;
        std::string text;
    };
    const std::vector<Case> cases = {
        {-1.0, 5, 5, 0, false, "NG"}, {0.0, 5, 5, 0, true, "OK"},     {-1.0, 5, 5, 0, true, "NG"},
        {2.5, 5, 5, 0, true, "NG"},   {1, 2.25, 3, 1, false, "2.25"}, {1, 2, 0.0, 2, true, "OK"},
        {7, 7, 7, 3, false, "0"},     {7, 7, 7, 3, true, "OK"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(advgs::EvalCellText(c.a, c.b, c.c, c.direction, c.flag), c.text) << c.a << " " << c.direction;
    text::SetLocaleDecimalSymbol(",");
    EXPECT_EQ(advgs::EvalCellText(0.5, 0, 0, 0, false), "0,5");
}

TEST_F(ResultDisplayTest, EvaluationTextIsFalseWithoutTheScreenTexts) {
    app::ScreenTextFile = "missing_texts.dat";
    EXPECT_EQ(advgs::EvalCellText(1, 1, 1, 0, false), "False");
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ResultDisplayTest, ListRowsCarryNumberCandidatesThroughTheOrderAndEvaluations) {
    HeaData record = SearchRecord({Searched("PG1", {"10", "20", "30"}), Searched("VG2", {"1", "2"})});
    record.SearchParams[0].SearchOrder = {2, 3, 1};
    std::vector<GsResult> results =
        ResultsOf(record, [](int i) { return MeasuredResult(i + 0.5, 2 * i, i == 1, 0, -1); });
    results[3] = GsResult{};  // not measured
    RecordingResultList list;
    ASSERT_TRUE(advgs::InitResultListGrid(list, record, true, true, true));
    EXPECT_EQ(list.Cols(), 2 + 3 + 3);
    ASSERT_TRUE(advgs::RefreshResultList(record, list, results, 1, advgs::kListOffGs));
    ASSERT_EQ(list.Rows(), 2 + 6);
    for (int n = 1; n <= 6; ++n) {
        const int r = n + 1;
        const auto digits = advgs::GainSetDigits(record, n - 1);
        EXPECT_EQ(list.TextMatrix(r, 0), std::to_string(n));
        EXPECT_EQ(list.TextMatrix(r, 1),
                  record.SearchParams[0].Candidates[record.SearchParams[0].SearchOrder[digits[0] - 1] - 1]);
        EXPECT_EQ(list.At(r).data, r);
        EXPECT_EQ(list.At(r).level, 1);
        EXPECT_FALSE(list.At(r).group);
    }
    EXPECT_EQ(list.At(2).texts, (std::vector<std::string>{"1", "20", "1", "0.5", "0", "OK", "OK", "NG"}));
    EXPECT_EQ(list.At(3).texts[5], "NG");  // result 2 broke the in-position signal
    EXPECT_EQ(list.At(5).texts, (std::vector<std::string>{"4", list.TextMatrix(5, 1), list.TextMatrix(5, 2), "---",
                                                          "---", "---", "---", "---"}));
    EXPECT_EQ(list.redraw.front(), true);  // the layout
    EXPECT_EQ(list.redraw.back(), true);

    // The on-line list has the in-position break only and leaves out the simulation checks.
    RecordingResultList online;
    ASSERT_TRUE(advgs::InitResultListGrid(online, record, true, false, false));
    ASSERT_TRUE(advgs::RefreshResultList(record, online, results, 1, advgs::kListOnGs));
    EXPECT_EQ(online.Cols(), 6);
    EXPECT_EQ(online.At(2).texts.back(), "OK");
    // List mode 0 keeps only the heading rows.
    ASSERT_TRUE(advgs::RefreshResultList(record, online, results, 1, advgs::kListKeepRows));
    EXPECT_EQ(online.Rows(), 2);
}

TEST_F(ResultDisplayTest, MapColoursGradeValuesAndShowFlagsAndMissingResults) {
    struct Case {
        std::vector<double> values;
        std::int16_t criterion;
        std::vector<forms::VbColor> colors;
    };
    const forms::VbColor blue = forms::RGB(0, 0, 255), white = forms::vbWhite;
    const std::vector<Case> cases = {
        {{10, 20, 30}, 0, {white, forms::RGB(128, 128, 255), blue}},
        {{4, 4, 4}, 1, {blue, blue, blue}},
        {{-1.0, -0.5, 7}, 1, {advgs::kMapNotMeasured, advgs::kMapNegative, blue}},
        {{0, 1, -1.0}, 2, {white, blue, advgs::kMapNotMeasured}},
        {{0, 0.5, 0}, 4, {white, blue, white}},
    };
    const HeaData record = SearchRecord({Searched("PG1", 3)});
    for (const Case& c : cases) {
        ASSERT_TRUE(advgs::DrawMapColors(MapBox(), c.values, record, c.criterion));
        ASSERT_EQ(surface.boxes.size(), 3u);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(surface.boxes[j].color, c.colors[j]) << c.criterion << " " << j;
    }
}

TEST_F(ResultDisplayTest, AResultNotMeasuredIsGreyUnderEveryCriterionAndUnmarked) {
    const HeaData record = SearchRecord({Searched("PG1", 2)});
    const std::vector<GsResult> results = {GsResult{}, MeasuredResult(3, 4, 1, 1, 1)};
    for (std::int16_t criterion : {0, 1, 2, 4, 5}) {
        std::vector<double> values;
        ASSERT_TRUE(advgs::CalcMapValues(results, record, criterion, 0, values));
        ASSERT_TRUE(advgs::DrawMapColors(MapBox(), values, record, criterion));
        EXPECT_EQ(surface.boxes[0].color, advgs::kMapNotMeasured) << criterion;
    }
    for (std::int16_t criterion : {3, 7}) {
        std::vector<double> values;
        ASSERT_TRUE(advgs::CalcMapValues(results, record, criterion, 0, values));
        EXPECT_EQ(values, (std::vector<double>{0.0, 0.0}));
    }
    // Only the measured result's break is stroked.
    ASSERT_TRUE(advgs::ShowResultMap(record, MapBox(), results, 0, 0));
    const auto strokes = std::count_if(surface.strokes.begin(), surface.strokes.end(),
                                       [](const auto& s) { return s.x2 > s.x1 && s.y2 > s.y1; });
    EXPECT_EQ(strokes, 1);
    const auto& s = *std::find_if(surface.strokes.begin(), surface.strokes.end(),
                                  [](const auto& s) { return s.x2 > s.x1 && s.y2 > s.y1; });
    EXPECT_GT(s.x1, 6855 / 2.0);  // the second cell
    // Its chart series lies at (-1, -1) with no visible point.
    RecordingResultChart chart;
    ASSERT_TRUE(advgs::PlotGsResults(chart, results, record, 0));
    ASSERT_EQ(chart.series.size(), 2u);
    EXPECT_EQ(chart.series[0].X, std::vector<double>{-1.0});
    EXPECT_EQ(chart.series[0].Y, std::vector<double>{-1.0});
    EXPECT_EQ(chart.series[0].PointerStyle, forms::kPointerNone);
    EXPECT_EQ(chart.series[1].PointerStyle, forms::kPointerDiagonalCross);
    EXPECT_EQ(chart.series[1].OutlineColor, advgs::kResultSeriesColor);
    EXPECT_EQ(chart.series[1].Cursor, forms::kChartCursorHandPoint);
}

TEST_F(ResultDisplayTest, ColourBarRunsFromWhiteToTheKindsColourWithItsTexts) {
    struct Case {
        std::int32_t kind;
        forms::VbColor full;
        forms::VbColor highTextColor;
    };
    const std::vector<Case> cases = {{0, forms::RGB(255, 0, 0), forms::vbBlack},
                                     {1, forms::RGB(0, 0, 255), forms::vbWhite},
                                     {2, forms::RGB(0, 255, 0), 77}};
    for (const Case& c : cases) {
        surface.Cls();
        surface.SetForeColor(77);
        ASSERT_TRUE(advgs::DrawColorBar(MapBox(3000, 300), c.kind, "low", "high"));
        ASSERT_FALSE(surface.boxes.empty());
        EXPECT_EQ(surface.boxes.front().x1, 0);
        EXPECT_EQ(surface.boxes.front().color, forms::vbWhite);
        EXPECT_EQ(surface.boxes.back().x2, 3000);
        EXPECT_EQ(surface.boxes.back().color, c.full);
        ASSERT_EQ(surface.prints.size(), 2u);
        EXPECT_EQ(surface.prints[0].x, 20);
        EXPECT_EQ(surface.prints[1].x, 2500);
        EXPECT_TRUE(surface.prints[1].bold);
        EXPECT_EQ(surface.ForeColor(), c.highTextColor);
    }
}

// ---- marks and picking

TEST_F(ResultDisplayTest, MarksTakeTheSeriesAfterTheResultsAndColourRowsAndDots) {
    const HeaData base = SearchRecord({Searched("PG1", 5), Searched("VG2", 5)});
    const std::vector<GsResult> results = ResultsOf(base, [](int i) { return MeasuredResult(i % 7, i / 3); });
    struct Case {
        std::int32_t recommended, selected, user;
        std::vector<std::pair<std::int32_t, forms::VbColor>> series;  // after series N
        std::vector<forms::VbColor> dots;
    };
    const std::vector<Case> cases = {
        {-1,
         4,
         7,
         {{4, advgs::kSelectedSeriesColor}, {7, advgs::kUserSeriesColor}},
         {advgs::kSelectedDotColor, advgs::kUserDotColor}},
        {9,
         -1,
         9,
         {{9, advgs::kRecommendedSeriesColor}, {9, advgs::kUserSeriesColor}},
         {advgs::kRecommendedDotColor, advgs::kUserDotColor}},
        {-1, -1, -1, {}, {}},
    };
    for (const Case& c : cases) {
        const HeaData record = MarkedRecord(base, c.recommended, c.selected, c.user);
        RecordingResultList list;
        RecordingResultChart chart;
        ASSERT_TRUE(advgs::InitResultListGrid(list, record, true, false, false));
        surface.Cls();
        ASSERT_TRUE(advgs::ShowGsResults(results, record, 0, 1, MapBox(), chart, list, advgs::kListOnGs));
        ASSERT_EQ(chart.series.size(), 25 + c.series.size());
        for (std::size_t k = 0; k < c.series.size(); ++k) {
            const auto& s = chart.series[25 + k];
            EXPECT_EQ(s.Color, c.series[k].second);
            EXPECT_EQ(s.X, chart.series[c.series[k].first].X);
        }
        ASSERT_EQ(surface.discs.size(), c.dots.size());
        for (std::size_t k = 0; k < c.dots.size(); ++k) EXPECT_EQ(surface.discs[k].color, c.dots[k]);
        for (int r = 2; r < list.Rows(); ++r) {
            const int index = r - 2;
            forms::VbColor want = forms::vbWindowBackground;
            if (index == c.recommended) want = advgs::kRecommendedRowColor;
            if (index == c.selected) want = advgs::kSelectedRowColor;
            if (index == c.user) want = advgs::kUserRowColor;
            EXPECT_EQ(list.Color(r, 1), want) << r;
            EXPECT_EQ(list.Color(r, list.Cols() - 1), want) << r;
        }
        if (c.user >= 0) {
            EXPECT_EQ(list.shown, (std::vector<std::pair<int, int>>{{c.user + 2, 2}}));
        } else {
            EXPECT_TRUE(list.shown.empty());
        }
        // A click on a mark series means its mark, any other series its own result.
        for (std::size_t k = 0; k < c.series.size(); ++k) {
            std::int32_t picked = -5;
            ASSERT_TRUE(advgs::ResultClassOfColor(picked, static_cast<std::int32_t>(25 + k), chart,
                                                  record.RecommendedResult, record.SelectedResult, record.UserResult));
            EXPECT_EQ(picked, c.series[k].first);
        }
        std::int32_t picked = -5;
        ASSERT_TRUE(advgs::ResultClassOfColor(picked, 12, chart, 1, 2, 3));
        EXPECT_EQ(picked, 12);
    }
    // A mark beyond the grid draws no dot in some other cell: "0039".
    surface.Cls();
    EXPECT_FALSE(advgs::MarkSelectedOnMap(MapBox(), base, 25, advgs::kUserDotColor));
    EXPECT_TRUE(surface.discs.empty());
    EXPECT_EQ(Shown().size(), 1u);
}

TEST_F(ResultDisplayTest, ListRowsAreFoundByTheirNumberText) {
    const HeaData record = SearchRecord({Searched("PG1", 7), Searched("VG2", 2)});
    const std::vector<GsResult> results = ResultsOf(record, [](int i) { return MeasuredResult(i, i); });
    RecordingResultList list;
    ASSERT_TRUE(advgs::InitResultListGrid(list, record, true, false, false));
    std::int32_t row = 5;
    EXPECT_FALSE(advgs::FindResultListRow(3, row, list));
    EXPECT_EQ(row, -1);
    ASSERT_TRUE(advgs::RefreshResultList(record, list, results, 0, advgs::kListOnGs));
    advgs::MarkResultListRow(list, 9, forms::vbYellow, "*");
    EXPECT_EQ(list.TextMatrix(11, 0), "10");
    EXPECT_EQ(list.Color(11, 1), forms::vbYellow);
    EXPECT_EQ(list.TextMatrix(11, list.Cols() - 1), "*");
    EXPECT_NE(list.Color(2, 1), forms::vbYellow);  // "1" is not "10"
    list.SetTextMatrix(11, 0, " 10 ");
    EXPECT_TRUE(advgs::FindResultListRow(9, row, list));
    EXPECT_EQ(row, 11);
}

TEST_F(ResultDisplayTest, ResultsOnOneChartSpotResolveToTheLowestGains) {
    struct Case {
        std::vector<advgs::SearchParam> params;
        std::string expected;  // the winner's candidate texts, in SearchParams order
    };
    const std::vector<Case> cases = {
        {{Searched("PG1", {"1", "2"}), Searched("VG2", {"1", "2"})}, "1 1"},
        {{Searched("VIC", {"5", "9"}), Searched("PG1", {"3", "4"})}, "9 3"},
    };
    for (const Case& c : cases) {
        const HeaData record = SearchRecord(c.params);
        // Every result on one spot but the one with the lowest of both gains.
        std::vector<double> x(4, 1.0), y(4, 2.0);
        for (std::int32_t clicked = 0; clicked < 4; ++clicked) {
            std::int32_t result = -1;
            ASSERT_TRUE(advgs::ChartPointToResult(clicked, record, x, y, result));
            const auto digits = advgs::GainSetDigits(record, result);
            EXPECT_EQ(advgs::GainValueText(record, 0, digits[0]) + " " + advgs::GainValueText(record, 1, digits[1]),
                      c.expected);
        }
    }
    // A result alone on its spot is itself.
    const HeaData record = SearchRecord({Searched("PG1", 2), Searched("VG2", 2)});
    std::vector<double> x = {1, 2, 3, 4}, y = {1, 1, 1, 1};
    std::int32_t result = -1;
    ASSERT_TRUE(advgs::ChartPointToResult(2, record, x, y, result));
    EXPECT_EQ(result, 2);
}

TEST_F(ResultDisplayTest, SelectedResultBecomesTheOutcomeTextsInTheLocaleForm) {
    HeaData record = SearchRecord({Searched("PG1", 3)});
    record.SelectedResult = 2;
    advgs::GsResultTable table;
    table.Resize(1, 1, 3);
    table.Cell(0, 0)[2] = MeasuredResult(1.5, 0.25, 0);
    table.Cell(0, 0)[2].Overshoot.Dir1 = 9;
    text::SetLocaleDecimalSymbol(",");
    ASSERT_TRUE(advgs::TakeSelectedResult(record, 0, 0, table));
    EXPECT_EQ(record.Outcome.Overshoot, "1,5");
    EXPECT_EQ(record.Outcome.SettlingTime, "0,25");
    EXPECT_EQ(record.Outcome.InPosition.Value, "0");
    // A selected index outside the cell fails with "0039" and changes nothing.
    record.SelectedResult = 3;
    EXPECT_FALSE(advgs::TakeSelectedResult(record, 0, 0, table));
    EXPECT_EQ(record.Outcome.Overshoot, "1,5");
    EXPECT_EQ(Shown().size(), 1u);
}

}  // namespace
}  // namespace twr::test
