// The wizard's F/B tuning page as a person uses it: the wizard opened on the shipped type-20 model
// with the factory values taken, one registered two-mass machine, page 3 entered and its run
// button clicked; the tuning itself runs on the real math library.
#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "../fb_machine_fixture.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/records/hea_records.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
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

}  // namespace fb_tune_page_test
}  // namespace twr::advgs
