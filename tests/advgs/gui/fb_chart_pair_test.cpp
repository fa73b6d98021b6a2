// The F/B page's two charts and three scroll bars joined as the page joins them, driven by real
// mouse gestures: a zoom rectangle, the wheel and the cursor on one chart reach the other, the
// bars follow without scrolling back, a range the program sets stays on its chart.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "advgs/gui/HeaFBSet_frm.h"
#include "advgs/gui/fb_chart_pair.h"
#include "advgs/wiring.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace fb_chart_pair_test {

// Checks FbChartPair on a bare form of two charts and three scroll bars. ChartsForm only supplies
// the controls; the fixture loads the US texts, gives both charts a curve over the same
// frequencies and lets the pair prepare each chart for zooming. The tests then send Qt events to a
// chart's widget or set an axis range directly, and read the effect from the other chart, the bars
// and the cursor read-out form. The pair and the tests share the fixture's form and its guard
// flag.
class ChartsForm final : public forms::Form {
public:
    ChartsForm() : Form("fb_charts_frm", forms::FormKind::TopLevel) {
        gain.Move(120, 120, 6000, 2700);
        phase.Move(120, 3000, 6000, 2700);
        horizontal.Move(120, 5760, 6000, 240);
        vertical[0].Move(6180, 120, 240, 2700);
        vertical[1].Move(6180, 3000, 240, 2700);
        // Min equal to Max leaves a bar no travel. The tests rely on this start: a Min still at
        // 100 means the whole range is in view, a lower one that part of it is hidden.
        for (forms::ScrollBar* b : {&horizontal, &vertical[0], &vertical[1]}) {
            b->SetMax(100);
            b->SetMin(100);
            b->SetValue(100);
        }
    }
    forms::Chart gain{*this, "TChartFBtune", 0};
    forms::Chart phase{*this, "TChartFBtune", 1};
    forms::ScrollBar horizontal{*this, "HScrollFB"};
    std::array<forms::ScrollBar, 2> vertical{forms::ScrollBar{*this, "VScrollFB", 0, nullptr, true},
                                             forms::ScrollBar{*this, "VScrollFB", 1, nullptr, true}};
};

class FbChartPairTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        // The language is chosen before the two index files are loaded; both loads report success
        // as -1.
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        Wire();
        form.Move(0, 0, 6900, 6600);
        // One position: gain from 20 down to -40 dB, phase from -90 to -180 deg, 1 to 1000 Hz.
        for (forms::Chart* c : {&form.gain, &form.phase}) c->AddSeries(forms::ChartSeriesKind::Line);
        // 31 points, ten to a decade: k = 15 gives 31.62 Hz, -10 dB and -135 deg. The cursor test
        // inverts these formulas, so change them together.
        for (int k = 0; k <= 30; ++k) {
            const double f = std::pow(10.0, k / 10.0);
            form.gain.AddXY(0, f, 20.0 - 2.0 * k);
            form.phase.AddXY(0, f, -90.0 - 3.0 * k);
        }
        form.Show();
        QApplication::processEvents();
        pair.SetTchartZoom(0);
        pair.SetTchartZoom(1);
    }
    void TearDown() override {
        form.Unload();
        WindowFixture::TearDown();
    }
    static QWidget* Surface(forms::Chart& c) { return c.Widget(); }
    // Sends a press, four moves at quarters of the way and a release. The last move already lies
    // on `to`, so the release adds no further travel. A move event names no button of its own; the
    // held left button goes in the buttons argument.
    static void Drag(forms::Chart& c, QPoint from, QPoint to) {
        QWidget* v = Surface(c);
        QTest::mousePress(v, Qt::LeftButton, {}, from);
        for (int k = 1; k <= 4; ++k) {
            const QPointF at = QPointF(from) + QPointF(to - from) * (k / 4.0);
            QMouseEvent move(QEvent::MouseMove, at, v->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(v, &move);
        }
        QTest::mouseRelease(v, Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }
    double Min(forms::Chart& c, forms::ChartAxis a = forms::ChartAxis::Bottom) { return c.AxisMinimum(a); }
    double Max(forms::Chart& c, forms::ChartAxis a = forms::ChartAxis::Bottom) { return c.AxisMaximum(a); }

    ChartsForm form;
    bool guard = false;
    // Declared after `form` and `guard` because it is built from both: members are constructed in
    // the order of declaration and destroyed in reverse.
    FbChartPair pair{{&form.gain, &form.phase}, form.horizontal, {&form.vertical[0], &form.vertical[1]}, guard};
};

TEST_F(FbChartPairTest, AZoomOnOneChartZoomsBothFrequencyAxesAndTheBarsFollow) {
    EXPECT_EQ(form.gain.MousePointer(), forms::kChartCursorHandPoint);
    EXPECT_EQ(form.gain.ZoomPenStyle(), forms::kChartPenDot);
    // Taken from the phase chart but used for gestures on both, which works because ChartsForm
    // gives the two charts the same size.
    const QRect area = Surface(form.phase)->rect();
    const double phaseLeftMin = Min(form.phase, forms::ChartAxis::Left);
    const double gainLeftMin = Min(form.gain, forms::ChartAxis::Left);
    // The rectangle covers the middle third of the surface in width and height. The fitted axis
    // runs from 1 to 1000 Hz, a span of 999, so a span below 600 can only come from the zoom.
    Drag(form.phase, area.center() - QPoint(area.width() / 6, area.height() / 6),
         area.center() + QPoint(area.width() / 6, area.height() / 6));
    ASSERT_LT(Max(form.phase) - Min(form.phase), 600.0) << "the phase chart zoomed";
    EXPECT_DOUBLE_EQ(Min(form.gain), Min(form.phase));
    EXPECT_DOUBLE_EQ(Max(form.gain), Max(form.phase));
    EXPECT_LT(form.horizontal.Min(), 100) << "the horizontal bar can travel now";
    EXPECT_EQ(form.vertical[0].Min(), 100) << "all of chart 0's gain is still in view";
    // Moving a bar's range must not count as the user scrolling, or the gain axis would shift here
    // although only its frequency range was zoomed.
    EXPECT_DOUBLE_EQ(Min(form.gain, forms::ChartAxis::Left), gainLeftMin) << "no scroll from the bars";
    EXPECT_NE(Min(form.phase, forms::ChartAxis::Left), phaseLeftMin);
    // The flag has to be down again once the gesture has been handled.
    EXPECT_FALSE(guard);

    // Dragged to the left: the undo fits both charts again.
    Drag(form.gain, area.center(), area.center() - QPoint(60, 0));
    EXPECT_NEAR(Min(form.gain), 1.0, 1e-9);
    EXPECT_NEAR(Max(form.phase), 1000.0, 1e-9);
    // The fitted axis ends 4 dB below the lowest point of the curve, 20 - 2 * 30 = -40 dB.
    EXPECT_NEAR(Min(form.gain, forms::ChartAxis::Left), -44.0, 1e-9);

    // The wheel on the gain chart.
    QWheelEvent wheel(QPointF(area.center()), Surface(form.gain)->mapToGlobal(QPointF(area.center())), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Surface(form.gain), &wheel);
    EXPECT_LT(Max(form.gain) - Min(form.gain), 999.0);
    EXPECT_DOUBLE_EQ(Max(form.phase), Max(form.gain));
}

TEST_F(FbChartPairTest, ARangeTheProgramSetsStaysOnItsChartAndEachDrawingIsReported) {
    std::vector<int> drawn;
    // Hooked up after SetUp has shown and drawn the form, so the list holds only drawings the test
    // causes.
    pair.Drawn = [&](int chart, FbChartCanvas&) { drawn.push_back(chart); };
    const double before = Max(form.phase);
    form.gain.SetAxisRange(forms::ChartAxis::Bottom, 10.0, 100.0);
    QApplication::processEvents();
    EXPECT_EQ(drawn, std::vector<int>{0}) << "the changed chart drew itself again";
    form.phase.SetAxisRange(forms::ChartAxis::Left, -200.0, 0.0);
    // grab() renders the widget at once, so the report arrives without running the event loop.
    form.phase.Widget()->grab();
    EXPECT_EQ(drawn, (std::vector<int>{0, 1}));
    // Neither the other chart's axis nor the bars follow a range set by code; only gestures are
    // passed on.
    EXPECT_DOUBLE_EQ(Max(form.phase), before);
    EXPECT_EQ(form.horizontal.Min(), 100);
}

TEST_F(FbChartPairTest, TheCursorOnOneChartMovesTheOtherAndTheReadOut) {
    forms::Form* shown = forms::ShowForm("HeaFBCursor_frm");
    auto* readOut = dynamic_cast<HeaFBCursor_frm*>(shown);
    ASSERT_NE(readOut, nullptr);
    form.phase.SetCursorActive(true);
    const QRect area = Surface(form.phase)->rect();
    QTest::mouseClick(Surface(form.phase), Qt::LeftButton, {}, area.center());
    // The position is passed on even while the receiving chart's cursor is off; only the read-out
    // waits for both.
    EXPECT_DOUBLE_EQ(form.gain.CursorX(), form.phase.CursorX());
    EXPECT_EQ(readOut->Label1[3]->Caption(), "---") << "chart 0's cursor is off";
    form.gain.SetCursorActive(true);
    QTest::mouseClick(Surface(form.phase), Qt::LeftButton, {}, area.center() + QPoint(30, 0));
    const double f = form.gain.CursorX();
    EXPECT_DOUBLE_EQ(form.phase.CursorX(), f);
    // The nearest point of the curve: 10^(k/10) Hz.
    const int k = static_cast<int>(std::lround(10.0 * std::log10(f)));
    char gain[16], phase[16];
    std::snprintf(gain, sizeof gain, "%.2f", 20.0 - 2.0 * k);
    std::snprintf(phase, sizeof phase, "%.2f", -90.0 - 3.0 * k);
    EXPECT_EQ(readOut->Label1[3]->Caption(), gain);
    EXPECT_EQ(readOut->Label1[4]->Caption(), phase);
    readOut->Unload();
}

}  // namespace fb_chart_pair_test
}  // namespace twr::advgs
