// The velocity-loop simulation window and its filter dialog as a person uses them: opened from
// the analyzer window on a result (a fixture machine's exact response standing in for a
// measurement, or a measurement on the shipped type-20 machine), the gains typed or stepped, the
// pages, the cursor, the scales and the filters, with the real math library.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <cmath>
#include <complex>
#include <filesystem>

#include "analyzer/gui/VloopFilt_frm.h"
#include "analyzer/gui/Vloop_frm.h"
#include "analyzer/gui/macana_frm.h"
#include "analyzer/gui/manadat_frm.h"
#include "analyzer/gui/start_dialogs.h"
#include "analyzer/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/start_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "params/param_services.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/forms/twips.h"
#include "platform/vbrt/vb_color.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "support/form_layout.h"
#include "support/window_fixture.h"
#include "testrun/test_checks.h"
#include "testrun/wiring.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {
namespace {

constexpr double kPi = 3.14159265358979323846;

class VelocityLoopWindowTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        app::CommonButtonTexts = {"", "OK", "Cancel", "Close"};
        app::WorkFolder = logDir.string() + "/";
        testrun::Wire();
        Wire();
        ASSERT_EQ(control->SetClock(1, 0), S_OK);
        for (int i = 0; i < 20; ++i) Answer(1);
    }
    void TearDown() override {
        kinemath::test::Reset();
        WindowFixture::TearDown();
    }
    // The shipped type-20 amplifier online by USB with the program's tables of that type.
    void Use() {
        LONG ret = -1;
        ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
        ASSERT_EQ(comm::OnlineComm->Open(13, 1, &ret), S_OK);
        ASSERT_EQ(ret, 0);
        app::IsOnline = true;
        comm::SelectCurrentConnection();
        comm::DeviceLinkUp = true;
        app::ConnectDevice.device = 1;
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        app::LoadTestSignalBits();
    }
    // The analyzer window with a measurement of the shipped type-20 machine on display: Start,
    // Run, OK, the three stages on the amplifier's stepped clock.
    macana_frm& AnalyzerWithResult() {
        Use();
        double ms = 0;
        auto now = [&ms] { return ms / 1000.0; };
        auto pause = [this, &ms] {
            ms += 10;
            control->AdvanceClock(10);
        };
        const params::WaitClock saved = params::WaitClockSource();
        const testrun::TimeOfDayClock savedTime = testrun::TimeOfDaySource();
        params::WaitClockSource() = {now, pause};
        testrun::TimeOfDaySource() = {now, pause};
        auto* w = dynamic_cast<macana_frm*>(forms::ShowForm("macana_frm"));
        EXPECT_NE(w, nullptr);
        QApplication::setActiveWindow(w->Widget()->window());
        Click(*w->Command1[0]);
        auto* ope = dynamic_cast<manaope_frm*>(forms::FindLoadedForm("manaope_frm"));
        EXPECT_NE(ope, nullptr);
        if (ope) {
            ope->ActivateTimer->Fire();
            Click(*ope->Command1[0]);
        }
        auto* msg = dynamic_cast<manamsg_frm*>(forms::FindLoadedForm("manamsg_frm"));
        EXPECT_NE(msg, nullptr);
        if (msg) Click(*msg->Command1[0]);
        auto* run = dynamic_cast<manadat_frm*>(forms::FindLoadedForm("manadat_frm"));
        EXPECT_NE(run, nullptr);
        for (int i = 0; run && i < 200000 && run->IsLoaded(); ++i) {
            ms += 20;
            control->AdvanceClock(20);
            run->RunTimer->Fire();
        }
        params::WaitClockSource() = saved;
        testrun::TimeOfDaySource() = savedTime;
        EXPECT_TRUE(tuning::AnalyzerMeasured);
        QApplication::setActiveWindow(w->Widget()->window());
        return *w;
    }
    // Ctrl+Meta+Q shows the velocity-loop button, a click on it opens the window.
    Vloop_frm* OpenLoop(macana_frm& w) {
        QApplication::setActiveWindow(w.Widget()->window());
        w.Activate();
        QTest::keyClick(w.Combo1->Widget(), Qt::Key_Q, Qt::ControlModifier | Qt::MetaModifier);
        EXPECT_TRUE(w.Command14->Visible());
        QTest::mouseClick(w.Command14->Widget(), Qt::LeftButton);
        auto* loop = dynamic_cast<Vloop_frm*>(forms::FindLoadedForm("Vloop_frm"));
        if (loop) QApplication::setActiveWindow(loop->Widget()->window());
        return loop;
    }
    VloopFilt_frm* OpenFilters(Vloop_frm& loop) {
        QTest::mouseClick(loop.Command7->Widget(), Qt::LeftButton);
        auto* d = dynamic_cast<VloopFilt_frm*>(forms::FindLoadedForm("VloopFilt_frm"));
        if (d) QApplication::setActiveWindow(d->Widget()->window());
        return d;
    }
    static void Click(forms::Control& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton); }
    static void Tick(forms::CheckBox& c) { QTest::mouseClick(c.Widget(), Qt::LeftButton, {}, QPoint(6, 6)); }
    // The text replaced as a person types it, then Enter.
    static void TypeEnter(forms::TextBox& box, const char* text) {
        box.SetFocus();
        QTest::keyClick(box.Widget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box.Widget(), text);
        QTest::keyClick(box.Widget(), Qt::Key_Return);
    }
    static void Step(Vloop_frm& loop, bool up) {
        const auto buttons = loop.UpDown1->Widget()->findChildren<QToolButton*>();
        ASSERT_EQ(buttons.size(), 2);
        QTest::mouseClick(buttons[up ? 0 : 1], Qt::LeftButton);
    }
    static void Page(Vloop_frm& loop, int page) {
        auto* bar = loop.SSTab1->Widget()->findChild<QTabBar*>();
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
        ASSERT_EQ(loop.ShownPage(), page);
    }
    // Whether the gain graph shows the curve's colour within two pixels of where point i of the
    // result stands on the page's scale.
    static bool GainCurveDrawnAt(Vloop_frm& loop, int i) {
        const double w = loop.Picture1->Width(), h = loop.Picture1->Height();
        const double f = tuning::VloopRespFreq[static_cast<std::size_t>(i + 2)] / (2 * kPi);
        const double v = tuning::VloopRespGain[static_cast<std::size_t>(i + 2)];
        const auto p = static_cast<std::size_t>(loop.ShownPage());
        const double x = w * std::log(10 * f) / std::log(10 * tuning::BodeFreqMax);
        const double y = loop.GainZeroY[p] - h * v / (6.0 * loop.GainDiv[p]);
        const QImage image = loop.Picture1->Image();
        const int px = forms::TwipsToPixels(static_cast<int>(x)), py = forms::TwipsToPixels(static_cast<int>(y));
        const QRgb curve = static_cast<QRgb>(vb::QBColor(tuning::OverlayColors[0]));
        const QRgb want = qRgb(static_cast<int>(curve & 0xFF), static_cast<int>((curve >> 8) & 0xFF),
                               static_cast<int>((curve >> 16) & 0xFF));
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy) {
                const QPoint at(px + dx, py + dy);
                if (image.valid(at) && (image.pixel(at) & 0xFFFFFF) == (want & 0xFFFFFF)) return true;
            }
        return false;
    }
    static void ExpectLayoutClean(forms::Form& form) {
        // The scale shift buttons are the analyzer windows' small "-" and "+" beside the graphs.
        for (const std::string& finding : test::FormLayoutFindings(form))
            if (finding.rfind("Command3(", 0) != 0 && finding.rfind("Command4(", 0) != 0) ADD_FAILURE() << finding;
        // No two shown controls side by side cover each other (the pages hold the graph area),
        // and each stays inside its container.
        std::vector<forms::Control*> shown;
        for (forms::Control* c : form.Controls())
            if (c->Widget() && c->Widget()->isVisibleTo(form.Window())) shown.push_back(c);
        for (std::size_t i = 0; i < shown.size(); ++i) {
            QWidget* a = shown[i]->Widget();
            if (!a->parentWidget()->rect().contains(a->geometry()))
                ADD_FAILURE() << shown[i]->QualifiedName() << " reaches past its container";
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                QWidget* b = shown[j]->Widget();
                if (a->parentWidget() != b->parentWidget() || !a->geometry().intersects(b->geometry())) continue;
                const bool page =
                    (dynamic_cast<forms::TabControl*>(shown[i]) && a->geometry().contains(b->geometry())) ||
                    (dynamic_cast<forms::TabControl*>(shown[j]) && b->geometry().contains(a->geometry()));
                if (!page) ADD_FAILURE() << shown[i]->QualifiedName() << " overlaps " << shown[j]->QualifiedName();
            }
        }
    }
};

TEST_F(VelocityLoopWindowTest, OpensOnTheResultAndDrawsBothLoopsOnTheirPages) {
    macana_frm& w = AnalyzerWithResult();
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Caption(), "Velocity loop simulation");
    // The gains the machine was measured with and the ratio of its identified inertia.
    EXPECT_EQ(loop->Text1[1]->Text(), vb::Format(vb::CDbl(tuning::AnalyzerParamText[9]), "0"));
    EXPECT_EQ(loop->Text1[3]->Text(),
              vb::Format(vb::Round(tuning::AnalyzerInertia / (tuning::AnalyzerMotorInertia / 10000), 1) - 1, "#0.0"));
    EXPECT_EQ(loop->Label3[5]->Caption(), w.Label3[5]->Caption());
    // The open loop with its margins, drawn where its values say.
    ASSERT_EQ(loop->GraphReady, 1);
    EXPECT_NE(loop->Label8[0]->Caption(), "");
    EXPECT_GT(std::stod(loop->Label8[1]->Caption()), 0);
    for (int i : {50, 250, 450}) EXPECT_TRUE(GainCurveDrawnAt(*loop, i)) << i;
    EXPECT_EQ(loop->Picture1->Image().pixel(1, 1) & 0xFFFFFF, 0x808080u);
    ExpectLayoutClean(*loop);
    // Another VG2 typed redraws at once.
    const std::string crossover = loop->Label8[0]->Caption();
    TypeEnter(*loop->Text1[1], "1200");
    EXPECT_NE(loop->Label8[0]->Caption(), crossover);
    EXPECT_TRUE(GainCurveDrawnAt(*loop, 250));
    // The closed-loop page: near 0 dB at low frequency, the margins' panel hidden.
    Page(*loop, 1);
    EXPECT_NEAR(tuning::VloopRespGain[2], 0, 0.5);
    EXPECT_FALSE(loop->Picture8->Visible());
    EXPECT_TRUE(GainCurveDrawnAt(*loop, 250));
    // The automatic scale fits the closed loop; a shift moves the middle line by a division.
    Click(*loop->Command2);
    const int middle = std::stoi(loop->Label15[3]->Caption());
    Click(*loop->Command3[1]);
    EXPECT_NE(std::stoi(loop->Label15[3]->Caption()), middle);
    Page(*loop, 0);
    EXPECT_EQ(loop->Label15[3]->Caption(), "0");  // the open-loop page kept its own scale
    EXPECT_TRUE(loop->Picture8->Visible());
    // Enlarged, the layout holds.
    loop->Move(0, 0, 13000, 10000);
    QApplication::processEvents();
    ExpectLayoutClean(*loop);
    EXPECT_EQ(loop->Picture1->Height(), loop->Picture2->Height());
    EXPECT_TRUE(GainCurveDrawnAt(*loop, 250));
    // The analyzer's close unloads the window and an open filter dialog.
    ASSERT_NE(OpenFilters(*loop), nullptr);
    w.ClsMacanaDsp();
    EXPECT_EQ(forms::FindLoadedForm("Vloop_frm"), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("VloopFilt_frm"), nullptr);
}

TEST_F(VelocityLoopWindowTest, TheResponseLevelSetsTheGainsOfTheLevelRule) {
    macana_frm& w = AnalyzerWithResult();
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    TypeEnter(*loop->Text1[3], "0");
    Step(*loop, true);
    EXPECT_EQ(loop->Text1[0]->Text(), "1");
    EXPECT_EQ(loop->Text1[1]->Text(), "20");
    EXPECT_FALSE(loop->Text1[1]->Enabled());
    TypeEnter(*loop->Text1[0], "12");
    EXPECT_EQ(loop->Text1[1]->Text(), "117");
    EXPECT_EQ(loop->Text1[2]->Text(), "34.7");
    // A table whose product needs more than 32 bits: "0039", the gains as they were.
    const auto kept = loop->GainTables;
    loop->GainTables.SvRespTable[12] = 2000000000;
    TypeEnter(*loop->Text1[0], "13");
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_EQ(loop->Text1[1]->Text(), "117");
    EXPECT_EQ(loop->Text1[2]->Text(), "34.7");
    loop->GainTables = kept;
    TypeEnter(*loop->Text1[0], "32");
    Step(*loop, true);
    EXPECT_EQ(loop->Text1[0]->Text(), "32");
    // Down from 1 clears the level and hands the gains back.
    TypeEnter(*loop->Text1[0], "1");
    Step(*loop, false);
    EXPECT_EQ(loop->Text1[0]->Text(), "");
    EXPECT_TRUE(loop->Text1[1]->Enabled());
    EXPECT_TRUE(loop->Text1[2]->Enabled());
    // A level with a point or a sign is refused; stepping without a ratio computes nothing.
    for (const char* bad : {"3.5", "-2"}) {
        const std::size_t shown = Shown().size();
        TypeEnter(*loop->Text1[0], bad);
        ASSERT_EQ(Shown().size(), shown + 1) << bad;
        EXPECT_EQ(Shown().back(), "0014");
    }
    loop->Text1[0]->SetText("");
    loop->Text1[3]->SetText("");
    const std::string vg2 = loop->Text1[1]->Text();
    const int calls = kinemath::test::Calls(kinemath::EntryId::voloop);
    Step(*loop, true);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_EQ(loop->Text1[0]->Text(), "1");
    EXPECT_EQ(loop->Text1[1]->Text(), vg2);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::voloop), calls);
    EXPECT_EQ(QApplication::focusWidget(), loop->Text1[3]->Widget());
}

TEST_F(VelocityLoopWindowTest, ABadEntryIsCheckedOnlyInsideTheWindowOrOnEnter) {
    macana_frm& w = AnalyzerWithResult();
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    loop->Text1[1]->SetFocus();
    QTest::keyClick(loop->Text1[1]->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(loop->Text1[1]->Widget(), "12a");
    const std::size_t shown = Shown().size();
    // A click into the analyzer window: nothing checked.
    QTest::mouseClick(w.Combo1->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown().size(), shown);
    // Back in the window, Enter checks it.
    QApplication::setActiveWindow(loop->Widget()->window());
    loop->Activate();
    QTest::keyClick(loop->Text1[1]->Widget(), Qt::Key_Return);
    EXPECT_EQ(Shown().back(), "0014");
    EXPECT_EQ(loop->Text1[1]->SelLength(), 3);
    // Before a complete computation the shift buttons do nothing.
    TypeEnter(*loop->Text1[1], "600");
    tuning::VloopRespGain.assign(503, 0.0);
    const std::string middle = loop->Label15[3]->Caption();
    Click(*loop->Command3[1]);
    EXPECT_EQ(loop->Label15[3]->Caption(), middle);
}

TEST_F(VelocityLoopWindowTest, EachPageKeepsItsCursorAtItsRelativePlace) {
    macana_frm& w = AnalyzerWithResult();
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    Click(*loop->Command12);
    ASSERT_TRUE(loop->Picture5[0]->Visible());
    EXPECT_TRUE(loop->Picture3[1]->Visible());
    EXPECT_NE(loop->Label30[0]->Caption(), "");
    // Dragged to about 60 % of the graph.
    QWidget* bar = loop->Picture5[0]->Widget();
    const int dx = static_cast<int>(0.6 * forms::TwipsToPixels(loop->Picture1->Width())) -
                   forms::TwipsToPixels(loop->Picture5[0]->Left());
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(0, 10));
    QMouseEvent move(QEvent::MouseMove, QPointF(dx, 10), bar->mapToGlobal(QPointF(dx, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(dx, 10));
    const double at = static_cast<double>(loop->Picture5[0]->Left()) / loop->Picture1->Width();
    EXPECT_NEAR(at, 0.6, 0.05);
    // Page 1 has no cursor; resized there, page 0 brings its cursor back at the same place.
    Page(*loop, 1);
    EXPECT_FALSE(loop->Picture5[0]->Visible());
    EXPECT_FALSE(loop->Picture3[1]->Visible());
    loop->Move(0, 0, 12500, 9000);
    QApplication::processEvents();
    Page(*loop, 0);
    EXPECT_TRUE(loop->Picture5[0]->Visible());
    EXPECT_TRUE(loop->Picture3[1]->Visible());
    EXPECT_NEAR(static_cast<double>(loop->Picture5[0]->Left()) / loop->Picture1->Width(), at, 0.01);
    EXPECT_EQ(loop->Picture5[1]->Left(), loop->Picture5[0]->Left());
}

TEST_F(VelocityLoopWindowTest, TheFilterDialogSetsTheFiltersAndTheirSwitches) {
    macana_frm& w = AnalyzerWithResult();
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_FALSE(loop->Check1[2]->Enabled());
    VloopFilt_frm* d = OpenFilters(*loop);
    ASSERT_NE(d, nullptr);
    ExpectLayoutClean(*d);
    EXPECT_NE(d->Check1->Caption().find("\r\n"), std::string::npos);
    EXPECT_EQ(d->Check3->Caption().find("\r\n"), std::string::npos);
    // The measured settings shown.
    EXPECT_EQ(d->Text1[0]->Text(), vb::CStr(loop->Filters.fil1_freq));
    EXPECT_EQ(d->Combo1[0]->ListIndex(), loop->Filters.fil1_a2);
    EXPECT_EQ(d->Combo1[1]->ListIndex(), loop->Filters.fil1_a1);
    const double lowPass = loop->Filters.lpf_freq;
    EXPECT_EQ(d->Check1->Value(), 0);
    EXPECT_FALSE(d->Text1[0]->Enabled());
    // Notch 1 on at 400 Hz, applied: its switch enabled, not ticked; the focus back.
    Tick(*d->Check1);
    EXPECT_TRUE(d->Text1[0]->Enabled());
    d->Text1[0]->SetFocus();
    QTest::keyClick(d->Text1[0]->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->Text1[0]->Widget(), "100.5");
    // A click into the velocity-loop window leaves it unchecked; Enter in the dialog checks it.
    const std::size_t shown = Shown().size();
    QTest::mouseClick(loop->Combo1->Widget(), Qt::LeftButton);
    EXPECT_EQ(Shown().size(), shown);
    QApplication::setActiveWindow(d->Widget()->window());
    d->Activate();
    QTest::keyClick(d->Text1[0]->Widget(), Qt::Key_Return);
    ASSERT_EQ(Shown().size(), shown + 1);
    EXPECT_EQ(Shown().back(), "9300");
    EXPECT_EQ(QApplication::focusWidget(), d->Text1[0]->Widget());
    QTest::keyClick(d->Text1[0]->Widget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d->Text1[0]->Widget(), "400");
    Click(*d->Command1[2]);
    EXPECT_DOUBLE_EQ(loop->Filters.fil1_freq, 400);
    EXPECT_TRUE(loop->Check1[2]->Enabled());
    EXPECT_EQ(loop->Check1[2]->Value(), 0);
    EXPECT_EQ(forms::ActiveForm(), loop);
    // Ticked in the window, the loop is computed again with the notch.
    const std::string margin = loop->Label8[1]->Caption();
    const int notches = kinemath::test::Calls(kinemath::EntryId::filNH);
    QApplication::setActiveWindow(loop->Widget()->window());
    Tick(*loop->Check1[2]);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::filNH), notches + 1);
    EXPECT_NE(loop->Label8[1]->Caption(), margin);
    // Cancel after apply keeps what was applied; reopened, notch 1 is ticked.
    Click(*d->Command1[1]);
    EXPECT_EQ(forms::FindLoadedForm("VloopFilt_frm"), nullptr);
    EXPECT_DOUBLE_EQ(loop->Filters.fil1_freq, 400);
    d = OpenFilters(*loop);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Check1->Value(), 1);
    // Notch 1 off and the low-pass on in its derived mode: OK stores the box's number with mode 0.
    Tick(*d->Check1);
    Tick(*d->Check3);
    d->Combo3->SetListIndex(0);
    EXPECT_FALSE(d->Text1[2]->Enabled());
    Click(*d->Command1[0]);
    EXPECT_EQ(forms::FindLoadedForm("VloopFilt_frm"), nullptr);
    EXPECT_DOUBLE_EQ(loop->Filters.fil1_freq, 400);
    EXPECT_FALSE(loop->Check1[2]->Enabled());
    EXPECT_EQ(loop->Check1[2]->Value(), 0);
    EXPECT_TRUE(loop->Check1[4]->Enabled());
    EXPECT_DOUBLE_EQ(loop->Filters.lpf_freq, lowPass);
    EXPECT_EQ(loop->Filters.lpf_flg, 0);
    // Closing the window closes an open dialog.
    ASSERT_NE(OpenFilters(*loop), nullptr);
    Click(*loop->Command1);
    EXPECT_EQ(forms::FindLoadedForm("Vloop_frm"), nullptr);
    EXPECT_EQ(forms::FindLoadedForm("VloopFilt_frm"), nullptr);
}

TEST_F(VelocityLoopWindowTest, LoadFailuresAndTheJapaneseCaptions) {
    macana_frm& w = AnalyzerWithResult();
    // Without the gain table: "0039", the window stays without its default gains.
    const std::filesystem::path table = dataDir / "svgaintbl.dat", kept = logDir / "svgaintbl.dat";
    std::filesystem::rename(table, kept);
    Vloop_frm* loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(Shown().back(), "0039");
    EXPECT_EQ(loop->Text1[1]->Text(), "");
    Click(*loop->Command1);
    std::filesystem::rename(kept, table);
    // A stored depth no row of the table holds: the dialog reports it and closes.
    tuning::AnalyzerParamText[2] = "0090";
    loop = OpenLoop(w);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->Filters.fil1_a2, 9);
    EXPECT_EQ(OpenFilters(*loop), nullptr);
    EXPECT_EQ(Shown().back(), "0039");
    // In the Japanese setting a notch's two parts stand on one line with a comma.
    loop->Filters.fil1_a2 = 0;
    app::LanguageCode = "JP";
    VloopFilt_frm* d = OpenFilters(*loop);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Check1->Caption().find("\r\n"), std::string::npos);
    EXPECT_NE(d->Check1->Caption().find("),"), std::string::npos);
}

}  // namespace
}  // namespace twr::analyzer
