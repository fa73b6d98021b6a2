// The wizard's F/B tuning page as a person uses it: the wizard opened on the shipped type-20 model
// with the factory values taken, one registered two-mass machine, page 3 entered and its run
// button clicked; the tuning itself runs on the real math library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../fb_machine_fixture.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaFBSet_frm.h"
#include "advgs/gui/fb_chart_pair.h"
#include "advgs/records/hea_records.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace fb_tune_page_test {

namespace fs = std::filesystem;

class FbTunePageWindowTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        Wire();
    }
    void TearDown() override {
        HeaPageDone.fill(false);
        kinemath::test::Reset();
        WindowFixture::TearDown();
    }
    // The wizard with the factory values taken and one two-mass machine registered, on page 3.
    DivoDevUDE_frm& OnTheTuningPage() {
        auto* w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::processEvents();
        Answer(1);
        test::ClickInWindow(w->CommandSerectPrm[2]->Widget());
        ui.Clear();
        w->ConditionsHea.AmpIdent.InertiaRatio = 3.04;
        w->HeaMachineData = {test::fb_machine_fixture::FbMachineOf({1e-4, 3e-4, 75.7985618004, 0.0150796447372})};
        // What Next does on its way into the page.
        Answer(1);
        EXPECT_TRUE(w->ProcessBeforeFBtuneFrame());
        w->FrameHEA[0]->SetVisible(false);
        w->FrameHEA[3]->SetVisible(true);
        QApplication::processEvents();
        return *w;
    }
    std::string Row(const DivoDevUDE_frm& w, const std::string& abbrev) const {
        HeaParamRow row;
        GetHeaParam(row, w.FbTuneHea, abbrev);
        return row.Value;
    }
    // On the page with the run button clicked and the tuning through.
    DivoDevUDE_frm& Tuned() {
        DivoDevUDE_frm& w = OnTheTuningPage();
        ui.Clear();
        for (int i = 0; i < 4; ++i) Answer(1);
        test::ClickInWindow(w.Command2->Widget());
        QApplication::processEvents();
        EXPECT_TRUE(HeaPageDone[3]);
        ui.Clear();
        return w;
    }
    static QWidget* Viewport(forms::Chart& c) { return c.Widget(); }
    // What the chart shows now, as its drawing area draws it.
    static QImage Drawn(forms::Chart& c) { return Viewport(c)->grab().toImage(); }
    // The pixels of column x within the plot that are the reference lines' grey.
    static int GreyInColumn(const QImage& image, int x, const QRectF& plot) {
        int n = 0;
        for (int y = static_cast<int>(plot.top()) + 1; y < static_cast<int>(plot.bottom()); ++y)
            if (x >= 0 && x < image.width() && (image.pixel(x, y) & 0xFFFFFF) == 0x808080) ++n;
        return n;
    }
    // A left-button drag on the chart's drawing area, as the mouse makes it.
    static void Drag(forms::Chart& c, QPointF from, QPointF to) {
        QWidget* v = Viewport(c);
        QTest::mousePress(v, Qt::LeftButton, {}, from.toPoint());
        for (int k = 1; k <= 4; ++k) {
            const QPointF at = from + (to - from) * (k / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, Qt::LeftButton, {}, to.toPoint());
        QApplication::processEvents();
    }
    static std::vector<double> Ys(const forms::Chart& c, int series) { return c.Series(series).Y; }
    static int GridRowOf(const forms::FlexGrid& g, std::int32_t id) {
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.IsGroupRow(r) && g.RowData(r) == id) return r;
        return -1;
    }
    // The value cell of the row `id` opened with F2, `text` typed over its value and Enter.
    static void TypeIntoGrid(forms::FlexGrid& g, std::int32_t id, const std::string& text) {
        const int row = GridRowOf(g, id);
        ASSERT_GT(row, 0) << id;
        g.SetRow(row);
        g.SetCol(3);
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        QApplication::sendEvent(g.Widget(), &f2);
        auto* box = qobject_cast<QLineEdit*>(g.EditWindow());
        ASSERT_NE(box, nullptr) << id;
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromStdString(text));
        QTest::keyClick(box, Qt::Key_Return);
        if (g.Editing()) QTest::keyClick(g.EditWindow(), Qt::Key_Escape);
        QApplication::processEvents();
    }
};

TEST_F(FbTunePageWindowTest, EnteringThePageStartsFromTheConditionsWithTheEstimatedRatio) {
    DivoDevUDE_frm& w = OnTheTuningPage();
    EXPECT_EQ(Row(w, "GD2"), "3.0");
    EXPECT_EQ(Row(w, "PG1"), [&] {
        HeaParamRow row;
        GetHeaParam(row, w.ConditionsHea, "PG1");
        return row.Value;
    }());
    ASSERT_EQ(w.ComboSelectFBtuneDispData->ListCount(), 1);
    EXPECT_EQ(w.ComboSelectFBtuneDispData->List(0), w.WizardText[119]);
    EXPECT_EQ(w.Command2->Caption(), w.WizardText[76]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
}

TEST_F(FbTunePageWindowTest, TheRunButtonTunesTheRegisteredMachineAndOffersEveryCurveSet) {
    DivoDevUDE_frm& w = OnTheTuningPage();
    const std::string vg2 = Row(w, "VG2");
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    test::ClickInWindow(w.Command2->Widget());
    QApplication::processEvents();
    EXPECT_TRUE(HeaPageDone[3]);
    EXPECT_NE(Row(w, "VG2"), vg2);
    EXPECT_EQ(Row(w, "FILT").back(), '2') << "the resonance got notch 1";
    ASSERT_EQ(w.FbTuneHea.MarginResults.size(), 1u);
    EXPECT_GE(vb::Val(w.FbTuneHea.MarginResults[0].GainMargin.Value), 12.0 - 1e-6);
    ASSERT_EQ(w.FbLoopResponses.size(), 1u);
    EXPECT_FALSE(w.FbLoopResponses[0].Gain1.empty());
    ASSERT_EQ(w.ComboSelectFBtuneDispData->ListCount(), 6);
    EXPECT_EQ(w.ComboSelectFBtuneDispData->ListIndex(), 1);
    EXPECT_EQ(w.ComboSelectFBtuneDispData->List(5), w.WizardText[124]);
    EXPECT_EQ(w.OffGsHea.GainRows.size(), w.FbTuneHea.GainRows.size()) << "page 4 prepared from the tuned record";
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_FBGainTune_1), 1);
    EXPECT_TRUE(w.CommandNextFrame->Enabled());
    EXPECT_TRUE(w.CommandShowFBSet->Enabled());

    // Tuning again asks to discard the off-line results; refused, nothing is tuned.
    HeaPageDone[4] = true;
    ui.Clear();
    Answer(2);
    test::ClickInWindow(w.Command2->Widget());
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_FBGainTune_1), 1);
    EXPECT_TRUE(w.CommandNextFrame->Enabled()) << "the page changes unlocked again";
}

TEST_F(FbTunePageWindowTest, ARefusedTuningLeavesThePageUnfinished) {
    DivoDevUDE_frm& w = OnTheTuningPage();
    w.HeaMachineData[0].Freq.resize(100);  // a machine file without its full response
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    test::ClickInWindow(w.Command2->Widget());
    QApplication::processEvents();
    EXPECT_FALSE(HeaPageDone[3]);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(w.ComboSelectFBtuneDispData->ListCount(), 1);
}

TEST_F(FbTunePageWindowTest, TheRunDrawsTheCurvesOnBothChartsUnderTheReferenceLines) {
    DivoDevUDE_frm& w = Tuned();
    const FbLoopResponse& r = w.FbLoopResponses[0];
    ASSERT_FALSE(r.Freq1.empty());
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        forms::Chart& chart = *w.TChartFBtune[static_cast<std::size_t>(c)];
        // The one position, and again on top, in the chosen position's blue.
        ASSERT_EQ(chart.SeriesCount(), 2);
        const std::vector<double>& values = c == 0 ? r.Gain1 : r.Phase1;
        for (int series = 0; series < 2; ++series) {
            EXPECT_EQ(chart.SeriesColor(series), 16711680);
            const forms::ChartSeries& points = chart.Series(series);
            ASSERT_EQ(points.X.size(), r.Freq1.size());
            for (std::size_t j = 0; j < points.X.size(); j += 50) {
                EXPECT_DOUBLE_EQ(points.X[j], r.Freq1[j] / 6.283185308);
                EXPECT_DOUBLE_EQ(points.Y[j], values[j]);
            }
        }
        // Fitted: the frequency axis exactly over the data, the value axis a tenth wider.
        const auto [lo, hi] = std::minmax_element(r.Freq1.begin(), r.Freq1.end());
        EXPECT_DOUBLE_EQ(chart.AxisMinimum(forms::ChartAxis::Bottom), *lo / 6.283185308);
        EXPECT_DOUBLE_EQ(chart.AxisMaximum(forms::ChartAxis::Bottom), *hi / 6.283185308);
        const double top = *std::max_element(values.begin(), values.end());
        EXPECT_DOUBLE_EQ(chart.AxisMaximum(forms::ChartAxis::Left), top + std::abs(top) / 10);

        // What the chart draws: the curve where its values say, dotted grey lines at the
        // reference frequencies in place of the axis' own grid, none between them.
        const QImage image = Drawn(chart);
        EXPECT_FALSE(chart.AxisGridVisible(forms::ChartAxis::Bottom));
        const QRectF plot = w.FbCharts->PlotArea(c);
        ASSERT_GT(plot.height(), 50.0);
        const forms::ChartSeries& points = chart.Series(1);
        const std::size_t mid = points.X.size() / 2;
        const QPointF at = w.FbCharts->PixelOf(c, points.X[mid], points.Y[mid]);
        bool blue = false;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor px = image.pixelColor(static_cast<int>(std::lround(at.x())) + dx,
                                                   static_cast<int>(std::lround(at.y())) + dy);
                blue = blue || (px.blue() > 200 && px.red() < 60 && px.green() < 60);
            }
        EXPECT_TRUE(blue) << "no curve at " << at.x() << ", " << at.y();
        for (double f : {1000.0, 2000.0, 4000.0}) {
            const int x = static_cast<int>(std::lround(w.FbCharts->PixelOf(c, f, 0).x()));
            EXPECT_GE(GreyInColumn(image, x, plot), static_cast<int>(plot.height() / 5)) << f;
        }
        const int between = static_cast<int>(std::lround(w.FbCharts->PixelOf(c, 3000.0, 0).x()));
        EXPECT_LT(GreyInColumn(image, between, plot), static_cast<int>(plot.height() / 10));

        // The frequency axis is logarithmic: each decade of the reference lines takes the same
        // room, and the curve's point nearest 100 Hz lies at its decade's place along the plot.
        ASSERT_TRUE(chart.AxisLogarithmic(forms::ChartAxis::Bottom));
        const double l0 = std::log10(chart.AxisMinimum(forms::ChartAxis::Bottom));
        const double l1 = std::log10(chart.AxisMaximum(forms::ChartAxis::Bottom));
        ASSERT_LT(std::pow(10.0, l0), 10.0);
        auto greyColumnNear = [&](double f) {
            const double expected = plot.left() + (std::log10(f) - l0) / (l1 - l0) * plot.width();
            for (int dx = -1; dx <= 1; ++dx) {
                const int x = static_cast<int>(std::lround(expected)) + dx;
                if (GreyInColumn(image, x, plot) >= static_cast<int>(plot.height() / 5)) return x;
            }
            return -1000;
        };
        const int x10 = greyColumnNear(10.0), x100 = greyColumnNear(100.0), x1000 = greyColumnNear(1000.0);
        ASSERT_GT(x10, 0);
        ASSERT_GT(x100, 0);
        ASSERT_GT(x1000, 0);
        EXPECT_NEAR(x1000 - x100, x100 - x10, 1);
        EXPECT_NEAR(x100 - x10, plot.width() / (l1 - l0), 2.0);
        EXPECT_GT(greyColumnNear(20.0), x10 + 10) << "the lines of the low decades spread out";
        std::size_t near100 = 0;
        for (std::size_t j = 1; j < points.X.size(); ++j)
            if (std::abs(std::log10(points.X[j] / 100.0)) < std::abs(std::log10(points.X[near100] / 100.0)))
                near100 = j;
        const double ex = plot.left() + (std::log10(points.X[near100]) - l0) / (l1 - l0) * plot.width();
        const QPointF onCurve = w.FbCharts->PixelOf(c, points.X[near100], points.Y[near100]);
        EXPECT_NEAR(onCurve.x(), ex, 1e-6);
        bool curveThere = false;
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QColor px = image.pixelColor(static_cast<int>(std::lround(ex)) + dx,
                                                   static_cast<int>(std::lround(onCurve.y())) + dy);
                curveThere = curveThere || (px.blue() > 200 && px.red() < 60 && px.green() < 60);
            }
        EXPECT_TRUE(curveThere) << "no curve at " << ex << ", " << onCurve.y();
    }
    EXPECT_EQ(w.FbCharts->AxisTitle(1, FbAxis::Bottom), w.WizardText[78]);
    EXPECT_EQ(w.FbCharts->AxisTitle(0, FbAxis::Left), w.WizardText[79]);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(test::FormLayoutFindings(w), std::vector<std::string>{});
}

TEST_F(FbTunePageWindowTest, AZoomOnOneChartZoomsTheOtherAndTheLinesKeepTheirFrequencies) {
    DivoDevUDE_frm& w = Tuned();
    forms::Chart& gain = *w.TChartFBtune[0];
    forms::Chart& phase = *w.TChartFBtune[1];
    const double fullMax = gain.AxisMaximum(forms::ChartAxis::Bottom);
    const QRectF plot = w.FbCharts->PlotArea(0);
    // A rectangle over the upper frequencies, from 100 Hz to 2000 Hz.
    Drag(gain, QPointF(w.FbCharts->PixelOf(0, 100.0, 0).x(), plot.top() + plot.height() * 0.2),
         QPointF(w.FbCharts->PixelOf(0, 2000.0, 0).x(), plot.top() + plot.height() * 0.8));
    const double lo = gain.AxisMinimum(forms::ChartAxis::Bottom), hi = gain.AxisMaximum(forms::ChartAxis::Bottom);
    ASSERT_LT(hi, fullMax * 0.8) << "the gain chart zoomed";
    EXPECT_DOUBLE_EQ(phase.AxisMinimum(forms::ChartAxis::Bottom), lo);
    EXPECT_DOUBLE_EQ(phase.AxisMaximum(forms::ChartAxis::Bottom), hi);
    EXPECT_LT(w.HScrollFB->Min(), w.HScrollFB->Max()) << "the horizontal bar can travel now";
    EXPECT_FALSE(w.ChartSyncBusy);
    // The phase chart, redrawn on its new range, has its 1000 Hz line where 1000 Hz now lies.
    ASSERT_LT(lo, 1000.0);
    ASSERT_GT(hi, 1000.0);
    const QImage image = Drawn(phase);
    const QRectF phasePlot = w.FbCharts->PlotArea(1);
    const int x = static_cast<int>(std::lround(w.FbCharts->PixelOf(1, 1000.0, 0).x()));
    EXPECT_GE(GreyInColumn(image, x, phasePlot), static_cast<int>(phasePlot.height() / 5));

    // The horizontal bar moved a page on with its key: both charts show higher frequencies over
    // as many decades as before.
    const double decades = std::log10(hi / lo);
    const int barBefore = w.HScrollFB->Value();
    ASSERT_LT(barBefore, w.HScrollFB->Max());
    w.HScrollFB->Widget()->setFocus();
    QTest::keyClick(w.HScrollFB->Widget(), Qt::Key_PageDown);
    QApplication::processEvents();
    ASSERT_GT(w.HScrollFB->Value(), barBefore);
    const double lo2 = gain.AxisMinimum(forms::ChartAxis::Bottom), hi2 = gain.AxisMaximum(forms::ChartAxis::Bottom);
    EXPECT_GT(lo2, lo);
    EXPECT_NEAR(std::log10(hi2 / lo2), decades, 1e-9);
    EXPECT_DOUBLE_EQ(phase.AxisMinimum(forms::ChartAxis::Bottom), lo2);
    EXPECT_DOUBLE_EQ(phase.AxisMaximum(forms::ChartAxis::Bottom), hi2);

    // The auto-scale button fits both charts to their data again.
    test::ClickInWindow(w.CommandAutoScaleAtFB->Widget());
    EXPECT_DOUBLE_EQ(gain.AxisMaximum(forms::ChartAxis::Bottom), fullMax);
    EXPECT_DOUBLE_EQ(phase.AxisMaximum(forms::ChartAxis::Bottom), fullMax);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FbTunePageWindowTest, TheCursorButtonShowsTheReadOutThatFollowsTheCursorOnEitherChart) {
    DivoDevUDE_frm& w = Tuned();
    forms::Chart& gain = *w.TChartFBtune[0];
    forms::Chart& phase = *w.TChartFBtune[1];
    // The read-out of the gain curve's point nearest the cursor.
    auto expected = [&](int label) {
        const forms::ChartSeries& g = gain.Series(0);
        const forms::ChartSeries& p = phase.Series(0);
        std::size_t k = 0;
        for (std::size_t j = 1; j < g.X.size(); ++j)
            if (std::abs(g.X[j] - gain.CursorX()) < std::abs(g.X[k] - gain.CursorX())) k = j;
        const double v = label == 3 ? g.Y[k] : label == 4 ? p.Y[k] : gain.CursorX();
        return vb::Format(v, "#0.00");
    };
    test::ClickInWindow(w.CommandCursolForFB->Widget());
    EXPECT_TRUE(gain.CursorActive());
    EXPECT_TRUE(phase.CursorActive());
    auto* readOut = dynamic_cast<HeaFBCursor_frm*>(forms::FindLoadedForm("HeaFBCursor_frm"));
    ASSERT_NE(readOut, nullptr);
    // The cursor sits on a point of the curve, in the middle of the logarithmic axis: near the
    // middle of the plot, where the phase chart's cursor line stands.
    const QRectF gainPlot = w.FbCharts->PlotArea(0);
    EXPECT_NEAR(w.FbCharts->PixelOf(0, gain.CursorX(), 0).x(), gainPlot.center().x(), gainPlot.width() * 0.05);
    EXPECT_NEAR(w.FbCharts->PixelOf(1, phase.CursorX(), 0).x(), w.FbCharts->PlotArea(1).center().x(), 1.0);
    EXPECT_EQ(readOut->Label1[5]->Caption(), expected(5));
    EXPECT_EQ(readOut->Label1[3]->Caption(), expected(3));

    // Dragged on the phase chart: both cursors move and the read-out follows.
    const QRectF plot = w.FbCharts->PlotArea(1);
    const double before = gain.CursorX();
    Drag(phase, QPointF(plot.left() + plot.width() * 0.5, plot.center().y()),
         QPointF(plot.left() + plot.width() * 0.2, plot.center().y()));
    EXPECT_LT(gain.CursorX(), before * 0.7);
    EXPECT_DOUBLE_EQ(gain.CursorX(), phase.CursorX());
    for (int label : {3, 4, 5}) EXPECT_EQ(readOut->Label1[static_cast<std::size_t>(label)]->Caption(), expected(label));
    EXPECT_DOUBLE_EQ(phase.AxisMaximum(forms::ChartAxis::Bottom), gain.AxisMaximum(forms::ChartAxis::Bottom))
        << "no zoom while the cursor is on";

    // The button again: the read-out closes and both cursors are off.
    test::ClickInWindow(w.CommandCursolForFB->Widget());
    EXPECT_EQ(forms::FindLoadedForm("HeaFBCursor_frm"), nullptr);
    EXPECT_FALSE(gain.CursorActive());
    EXPECT_FALSE(phase.CursorActive());
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FbTunePageWindowTest, BeforeARunTheCursorFindsNoPointAndSaysSoOnce) {
    DivoDevUDE_frm& w = OnTheTuningPage();
    ui.Clear();
    Answer(1);
    test::ClickInWindow(w.CommandCursolForFB->Widget());
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(forms::FindLoadedForm("HeaFBCursor_frm"), nullptr);
    // The cursors are on; dragging one over the empty charts asks nothing more.
    ASSERT_TRUE(w.TChartFBtune[1]->CursorActive());
    const QRectF plot = w.FbCharts->PlotArea(1);
    Drag(*w.TChartFBtune[1], plot.center(), plot.center() + QPointF(plot.width() / 4, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_DOUBLE_EQ(w.TChartFBtune[0]->CursorX(), w.TChartFBtune[1]->CursorX());
}

TEST_F(FbTunePageWindowTest, AnAcceptedGridEditRecomputesTheCurvesAndARefusedOneNothing) {
    DivoDevUDE_frm& w = Tuned();
    forms::FlexGrid& grid = *w.VSFlexGridFBTune;
    const int tunings = kinemath::test::Calls(kinemath::EntryId::KC_FBGainTune_1);
    const int loops = kinemath::test::Calls(kinemath::EntryId::KC_PVloopFR);
    const std::vector<double> gainBefore = Ys(*w.TChartFBtune[0], 0);
    const std::string vg2 = Row(w, "VG2");

    // Refused: not a number; nothing asked, stored or recomputed.
    TypeIntoGrid(grid, 19, "abc");
    EXPECT_EQ(Row(w, "VG2"), vg2);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_PVloopFR), loops);
    EXPECT_TRUE(Shown().empty());

    // Accepted: stored, the loop responses recomputed without a new tuning, the charts redrawn.
    const std::string typed = vb::Format(vb::Val(vg2) * 1.5, "0");
    TypeIntoGrid(grid, 19, typed);
    EXPECT_EQ(Row(w, "VG2"), typed);
    EXPECT_EQ(grid.TextMatrix(GridRowOf(grid, 19), 3), typed);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_PVloopFR), loops + 1);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_FBGainTune_1), tunings);
    const std::vector<double> gainAfter = Ys(*w.TChartFBtune[0], 0);
    EXPECT_EQ(gainAfter, w.FbLoopResponses[0].Gain1);
    EXPECT_NE(gainAfter, gainBefore);
    EXPECT_TRUE(HeaPageDone[3]) << "the page stays finished";
    EXPECT_TRUE(Shown().empty());
}

TEST_F(FbTunePageWindowTest, SettingsTakenOnOkDiscardTheTuningAndShowInTheGrid) {
    DivoDevUDE_frm& w = Tuned();
    const std::string vfbf = Row(w, "VFBF");
    // The dialog's low-pass filter switched on, OK, and the discard question answered OK.
    Answer(1);
    QTimer::singleShot(0, [&] {
        auto* d = dynamic_cast<HeaFBSet_frm*>(forms::FindLoadedForm("HeaFBSet_frm"));
        ASSERT_NE(d, nullptr);
        d->ComboVFBF->SetListIndex(1);
        test::ClickInWindow(d->Command1[0]->Widget());
        if (d->IsLoaded()) d->Unload();
    });
    test::ClickInWindow(w.CommandShowFBSet->Widget());
    QApplication::processEvents();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    const std::string changed = Row(w, "VFBF");
    ASSERT_EQ(changed.size(), 4u);
    EXPECT_EQ(changed[2], '1');
    EXPECT_NE(changed, vfbf);
    EXPECT_EQ(w.VSFlexGridFBTune->TextMatrix(GridRowOf(*w.VSFlexGridFBTune, 30), 3), changed);
    EXPECT_FALSE(HeaPageDone[3]);
    EXPECT_EQ(w.ComboSelectFBtuneDispData->ListCount(), 1);
    for (int c = 0; c < 2; ++c) EXPECT_EQ(w.TChartFBtune[static_cast<std::size_t>(c)]->PointCount(0), 0);
}

}  // namespace fb_tune_page_test
}  // namespace twr::advgs
