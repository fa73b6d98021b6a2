// The load-inertia-ratio dialog as a person uses it: the two choices, typing a ratio, OK with the
// vibration-suppression question, Cancel and the close box, the amplifier's estimate polled on
// the timer online and offline, and the automatic run's failure, with the wizard's cancel flag
// after each.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/text/vb_error.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace inertia_dialog_test {

class InertiaDialogTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        Wire();
        for (int i = 0; i < 10; ++i) Answer(1);
        w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        ui.Clear();
        HeaParamRow gd2;
        gd2.Abbrev = "GD2";
        gd2.Value = "2.0";
        gd2.Range = "0.0-300.0";
        HeaEditData = HeaData{};
        HeaEditData.GainRows = {gd2};
        HeaEditData.AmpIdent.InertiaRatio = 3.24;
        HeaEditData.VibSupMode = 1;
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        WindowFixture::TearDown();
    }
    HeaRunFBtuneAndOffGs_frm& Open() {
        auto* d = dynamic_cast<HeaRunFBtuneAndOffGs_frm*>(forms::ShowForm("HeaRunFBtuneAndOffGs_frm"));
        EXPECT_NE(d, nullptr);
        QApplication::processEvents();
        return *d;
    }
    static bool IsOpen() { return forms::FindLoadedForm("HeaRunFBtuneAndOffGs_frm") != nullptr; }
    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    static void Type(forms::TextBox& box, const std::string& text) {
        box.SetFocus();
        box.SetText("");
        for (char c : text) {
            const int key = c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0');
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
            QApplication::sendEvent(box.Widget(), &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(box.Widget(), &enter);
        QApplication::processEvents();
    }
    static std::string Gd2(const HeaData& r) { return r.GainRows[0].Value; }

    DivoDevUDE_frm* w = nullptr;
};

TEST_F(InertiaDialogTest, OpensOnTheEstimateAndTakesARatioTypedByHand) {
    for (bool autoRun : {false, true}) {
        HeaEditData.AutoRun = autoRun;
        HeaRunFBtuneAndOffGs_frm& d = Open();
        EXPECT_EQ(d.Caption(), autoRun ? "Automatic tuning: load-inertia ratio" : "Load-inertia ratio");
        EXPECT_TRUE(w->AutoTuneCancelFlg);
        if (autoRun) continue;
        const auto findings = test::FormLayoutFindings(d);
        EXPECT_TRUE(findings.empty()) << findings.front();
        EXPECT_EQ(d.TextMaChineAGD2->Text(), "3.2");
        EXPECT_EQ(d.TextGD2->Text(), "3.2");
        EXPECT_FALSE(d.TextGD2->Enabled());
        EXPECT_EQ(d.Record.InertiaMode, 0);

        // An option takes a click on its circle.
        test::ClickInWindow(d.OptionGD2Setting[1]->Widget(), QPoint(8, d.OptionGD2Setting[1]->Widget()->height() / 2));
        EXPECT_EQ(d.Record.InertiaMode, 1);
        EXPECT_TRUE(d.TextGD2->Enabled());
        EXPECT_EQ(d.TextGD2->Text(), "3.2");

        d.Record.InertiaMode = 0;
        Type(*d.TextGD2, "999");  // outside 0.0-300.0
        EXPECT_EQ(d.TextGD2->Text(), "2.0");
        EXPECT_EQ(Gd2(d.Record), "2.0");
        EXPECT_EQ(d.Record.InertiaMode, 0);
        Type(*d.TextGD2, "4.5");
        EXPECT_EQ(Gd2(d.Record), "4.5");
        EXPECT_EQ(d.Record.InertiaMode, 1);
        d.Unload();
    }
}

// OK with a ratio set by hand while the vibration suppression tuning is on asks "0457" once:
// Yes hands the record on with it off, No with it on, Cancel hands nothing on.
TEST_F(InertiaDialogTest, OkAsksOnceBeforeAHandSetRatioAndHandsTheRecordOn) {
    struct Case {
        int answer;
        bool handedOn;
        std::int32_t vibSupMode;
        bool cancelled;
    };
    for (const Case& c : {Case{app::kButtonYes, true, 0, false}, Case{app::kButtonNo, true, 1, false},
                          Case{app::kButtonCancel, false, 1, true}}) {
        SCOPED_TRACE(c.answer);
        HeaEditData.InertiaMode = 1;
        HeaEditData.VibSupMode = 1;
        HeaRunFBtuneAndOffGs_frm& d = Open();
        Type(*d.TextGD2, "5.0");
        HeaEditData.GainRows[0].Value = "2.0";
        ui.Clear();
        Answer(c.answer);
        Click(*d.Command[0]);
        EXPECT_EQ(Shown(), std::vector<std::string>{"0457"});
        EXPECT_FALSE(IsOpen());
        EXPECT_EQ(w->AutoTuneCancelFlg, c.cancelled);
        EXPECT_EQ(Gd2(HeaEditData), c.handedOn ? "5.0" : "2.0");
        if (c.handedOn) EXPECT_EQ(HeaEditData.VibSupMode, c.vibSupMode);
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    }
}

TEST_F(InertiaDialogTest, CancelTheCloseBoxAndAFailureInsideCountAsNotConfirmed) {
    {
        SCOPED_TRACE("Cancel");
        Click(*Open().Command[1]);
        EXPECT_FALSE(IsOpen());
        EXPECT_TRUE(w->AutoTuneCancelFlg);
    }
    {
        SCOPED_TRACE("close box");
        Open().Unload(forms::vbFormControlMenu);
        EXPECT_FALSE(IsOpen());
        EXPECT_TRUE(w->AutoTuneCancelFlg);
    }
    {
        // The flag had already been cleared by OK when the failure came.
        SCOPED_TRACE("run-time error during OK");
        HeaRunFBtuneAndOffGs_frm& d = Open();
        app::Hooks().processEvents = [] { vb::RaiseVbError(vb::VbErrOverflow); };
        Click(*d.Command[0]);
        EXPECT_FALSE(IsOpen());
        EXPECT_TRUE(w->AutoTuneCancelFlg);
        EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    }
}

TEST_F(InertiaDialogTest, TheTimerShowsTheAmplifiersEstimateOnlineAndDashesOffline) {
    HeaRunFBtuneAndOffGs_frm& d = Open();
    ASSERT_TRUE(app::IsOnline);
    d.Timer1->Fire();
    EXPECT_FALSE(d.TextMonitorGD2->Text().empty());
    EXPECT_NE(d.TextMonitorGD2->Text(), "---");
    EXPECT_EQ(d.Timer1->Interval(), 50);
    app::IsOnline = false;
    d.Timer1->Fire();
    EXPECT_EQ(d.TextMonitorGD2->Text(), "---");
    EXPECT_EQ(d.Timer1->Interval(), 1000);
    d.Unload();
    EXPECT_FALSE(d.Timer1->Running());
}

// In the automatic run a step that fails ends it with "0450", the flag set and the pointer normal.
TEST_F(InertiaDialogTest, AFailedAutomaticRunIsReportedAndCountsAsCancelled) {
    w->ConditionsHea.AutoRun = true;
    HeaEditData.AutoRun = true;
    HeaRunFBtuneAndOffGs_frm& d = Open();
    ui.Clear();
    for (int i = 0; i < 5; ++i) Answer(1);
    app::Hooks().processEvents = [] {};
    Click(*d.Command[0]);
    const auto shown = Shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "0450");
    EXPECT_FALSE(IsOpen());
    EXPECT_TRUE(w->AutoTuneCancelFlg);
    EXPECT_FALSE(HeaPageDone[3]);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
}

// The automatic run's progress goes to this dialog, never to the off-line progress dialog.
TEST_F(InertiaDialogTest, TheAutomaticRunsProgressMovesThisDialogsBar) {
    HeaEditData.AutoRun = true;
    HeaRunFBtuneAndOffGs_frm& d = Open();
    w->OffGsHea.AutoRun = true;
    EXPECT_TRUE(w->UpDateProgressBarOffGS(3, 2, 0, 4, 1, 0));
    EXPECT_EQ(d.ProgressBar->Value(), 38);
    EXPECT_EQ(d.Label1[2]->Caption(), "Position 2, command 1");
    EXPECT_EQ(forms::FindLoadedForm("HeaRunOffGs_frm"), nullptr);
    d.Unload();
}

}  // namespace inertia_dialog_test
}  // namespace twr::advgs
