// The automatic run walked on the shipped model: Next from the command page opens the inertia-ratio
// dialog, whose OK runs the F/B tuning and the off-line search on the real math library with the
// phase captions and the bar moving; the wizard then stands on the on-line page with the prepared
// record. Cancel pressed during the off-line loop stops it. The dialog's live estimate is the
// amplifier's own, on every shipped amplifier type that runs the search.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>

#include <memory>
#include <string>
#include <vector>

#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/io/test_run.h"
#include "advgs/records/hea_init.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_test_seam.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/link_opening.h"
#include "params/series_tables.h"
#include "platform/forms/controls.h"
#include "support/form_layout.h"
#include "wizard_walk_fixture.h"

namespace twr::advgs {
namespace auto_run_walk_test {

// The captions a label had each time it was drawn.
class PaintedCaptions final : public QObject {
public:
    explicit PaintedCaptions(forms::Label& label) : label_(label) { label.Widget()->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && (seen.empty() || seen.back() != label_.Caption()))
            seen.push_back(label_.Caption());
        return false;
    }
    std::vector<std::string> seen;

private:
    forms::Label& label_;
};

class AutoRunWalkTest : public test::AdvgsWalkFixture {
protected:
    static HeaRunFBtuneAndOffGs_frm* Dialog() {
        return dynamic_cast<HeaRunFBtuneAndOffGs_frm*>(forms::FindLoadedForm("HeaRunFBtuneAndOffGs_frm"));
    }
    static std::string GainOf(const HeaData& r, const std::string& abbrev) {
        HeaParamRow row;
        GetHeaParam(row, r, abbrev);
        return row.Value;
    }
    // The number of gain sets of the off-line record's grid.
    static std::int32_t GridSize(const HeaData& r) {
        std::int32_t n = 1;
        for (std::int16_t i = 0; i < r.SearchParamCount; ++i)
            n *= r.SearchParams[static_cast<std::size_t>(i)].PointCount;
        return n;
    }
};

TEST_F(AutoRunWalkTest, NextFromTheCommandPageRunsTheTuningAndTheSearchOnThePreparedRecord) {
    DivoDevUDE_frm& w = WalkToCommandPage(true);
    // Only pages 3 and 4 leave the flow in the automatic run.
    EXPECT_FALSE(w.FrameEnable[3]);
    EXPECT_FALSE(w.FrameEnable[4]);
    std::unique_ptr<PaintedCaptions> phases;
    std::vector<int> bar;
    std::vector<std::string> layout;
    bool buttonsLocked = true;
    app::Hooks().processEvents = [&] {
        QApplication::processEvents();
        HeaRunFBtuneAndOffGs_frm* d = Dialog();
        if (!d) return;
        bar.push_back(d->ProgressBar->Value());
        buttonsLocked = buttonsLocked && !w.CommandNextFrame->Enabled() && !w.CommandBackFrame->Enabled();
    };
    std::string estimate;
    WhenShown("HeaRunFBtuneAndOffGs_frm", [&](forms::Form& f) {
        auto& d = dynamic_cast<HeaRunFBtuneAndOffGs_frm&>(f);
        layout = test::FormLayoutFindings(d);
        phases = std::make_unique<PaintedCaptions>(*d.Label1[2]);
        d.Timer1->Fire();
        estimate = d.TextMonitorGD2->Text();
        WalkClick(*d.Command[0]);
    });
    WalkAnswers(20);
    WalkClick(*w.CommandNextFrame);

    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(layout.empty()) << layout.front();
    EXPECT_FALSE(estimate.empty());
    EXPECT_NE(estimate, "---");
    EXPECT_FALSE(WalkShows("0450"));
    EXPECT_FALSE(WalkShows("0480"));
    EXPECT_FALSE(w.AutoTuneCancelFlg);
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
    // The tuning and the search ran, once each set, and their pages hold their results.
    EXPECT_TRUE(HeaPageDone[3]);
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_FALSE(HeaPageDone[5]);
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_FBGainTune_1), 1);
    ASSERT_GE(w.OffGsHea.RecommendedResult, 0);
    EXPECT_GT(w.OffGsResultTable.Cell(0, 0)[static_cast<std::size_t>(w.OffGsHea.RecommendedResult)].SettlingTime.Dir1,
              0.0);
    // The phases drawn in order, the bar at its end.
    const std::vector<std::string> expected = {w.WizardText[136], w.WizardText[137], w.WizardText[138],
                                               w.WizardText[139]};
    std::vector<std::string> named;
    ASSERT_NE(phases, nullptr);
    for (const std::string& p : phases->seen)
        if (std::find(expected.begin(), expected.end(), p) != expected.end()) named.push_back(p);
    EXPECT_EQ(named, expected);
    ASSERT_FALSE(bar.empty());
    EXPECT_EQ(bar.back(), 100);
    EXPECT_TRUE(buttonsLocked);
    // The on-line page shows the recommended gains of the search, ready to run.
    EXPECT_EQ(w.FrameIndex, 5);
    EXPECT_TRUE(w.CommandNextFrame->Enabled());
    EXPECT_TRUE(w.CommandStartOnLGS->Enabled());
    for (const char* gain : {"PG1", "VG2", "VIC"}) EXPECT_EQ(GainOf(w.OnGsHea, gain), GainOf(w.OffGsHea, gain)) << gain;
    EXPECT_EQ(w.OnGsHea.SearchParamCount, w.OffGsHea.SearchParamCount);
}

TEST_F(AutoRunWalkTest, CancelDuringTheOffLineLoopStopsTheRun) {
    DivoDevUDE_frm& w = WalkToCommandPage(true);
    bool pressed = false;
    std::int32_t simulatedAtPress = 0;
    app::Hooks().processEvents = [&] {
        QApplication::processEvents();
        HeaRunFBtuneAndOffGs_frm* d = Dialog();
        if (!d || pressed) return;
        // The third gain set simulated: the search's loop is running.
        simulatedAtPress = kinemath::test::Calls(kinemath::EntryId::KC_MSim2_1);
        if (simulatedAtPress >= 3) {
            pressed = true;
            WalkClick(*d->Command[1]);
        }
    };
    WhenShown("HeaRunFBtuneAndOffGs_frm",
              [&](forms::Form& f) { WalkClick(*dynamic_cast<HeaRunFBtuneAndOffGs_frm&>(f).Command[0]); });
    WalkAnswers(20);
    WalkClick(*w.CommandNextFrame);

    EXPECT_TRUE(pressed);
    // The loop ended at its next check: no further gain set was simulated.
    EXPECT_EQ(kinemath::test::Calls(kinemath::EntryId::KC_MSim2_1), simulatedAtPress);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(WalkShows("0480"));
    EXPECT_FALSE(WalkShows("0450"));
    EXPECT_TRUE(w.AutoTuneCancelFlg);
    EXPECT_FALSE(HeaPageDone[3]);
    EXPECT_FALSE(HeaPageDone[4]);
    EXPECT_FALSE(w.OffGsResult);
    EXPECT_EQ(w.FrameIndex, 2);
    EXPECT_TRUE(w.CommandNextFrame->Enabled());
    EXPECT_EQ(forms::MousePointer(), forms::vbDefault);
}

// The dialog's estimate on each shipped amplifier type that runs the search: the amplifier's own
// estimate of the load-inertia ratio, as its diagnosis reports it.
class InertiaEstimateWalkTest : public test::AdvgsWalkFixture, public ::testing::WithParamInterface<int> {};

TEST_P(InertiaEstimateWalkTest, TheDialogShowsTheAmplifiersOwnEstimate) {
    const int type = GetParam();
    ASSERT_EQ(control->SelectModel(type), S_OK);
    LONG ret = -1;
    comm::OnlineComm->Close(&ret);
    ASSERT_EQ(comm::OnlineComm->SetSimpleUsb(0, 1000, &ret), S_OK);
    ASSERT_EQ(comm::OnlineComm->Open(comm::ChooseSystemCode(static_cast<std::int16_t>(type), 0, 0, 0, 0), 1, &ret),
              S_OK);
    ASSERT_EQ(ret, 0);
    comm::SelectCurrentConnection();
    app::IsOnline = true;
    app::AmplifierType = static_cast<std::int16_t>(type);
    app::ParamDefFile = "PrmDef" + std::to_string(type) + ".dat";
    // A load the amplifier has not been told of: its estimate moves away from the setting.
    ASSERT_EQ(control->SetLoadRatio(12.0), S_OK);
    ASSERT_EQ(control->SetClock(1, 0), S_OK);
    ASSERT_EQ(control->SetServoOn(1), S_OK);
    ASSERT_EQ(control->RestartMotion(), S_OK);
    ASSERT_EQ(control->SetMoveProfile(2000000, 3000, 100, 200), S_OK);
    ASSERT_EQ(control->StartMoveProfile(1), S_OK);
    for (int i = 0; i < 600; ++i) ASSERT_EQ(control->AdvanceClock(5), S_OK);

    DivoDevUDE_frm& w = WalkWizard();
    (void)w;
    HeaEditData = HeaData{};
    HeaEditData.AmpIdent.InertiaRatio = 3.0;
    auto* d = dynamic_cast<HeaRunFBtuneAndOffGs_frm*>(forms::ShowForm("HeaRunFBtuneAndOffGs_frm"));
    ASSERT_NE(d, nullptr);
    d->Timer1->Fire();
    std::string own;
    ASSERT_EQ(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 12, own), -1);
    EXPECT_EQ(d->TextMonitorGD2->Text(), own);
    EXPECT_NE(own, "7.0") << "the estimate did not move";
    EXPECT_EQ(d->Timer1->Interval(), 50);
    EXPECT_TRUE(Shown().empty());
    d->Unload();
}

INSTANTIATE_TEST_SUITE_P(ShippedTypes, InertiaEstimateWalkTest, ::testing::Values(20, 21, 22, 23, 24));

}  // namespace auto_run_walk_test
}  // namespace twr::advgs
