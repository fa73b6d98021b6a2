// The wizard's off-line page as a person runs it: the run button shows the progress dialog, whose
// bar follows the search while the events run; the dialog's Cancel button and its close box stop
// the search; a refused discard shows no dialog. The simulation entry is the scripted stand-in.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>

#include "advgs/engine/offline_pool.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/io/command_file.h"
#include "advgs/offline_sim_fake.h"
#include "advgs/wiring.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/kinemath_binding.h"
#include "app/kinemath_test_seam.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "platform/forms/controls.h"
#include "support/form_layout.h"
#include "support/window_click.h"
#include "support/window_fixture.h"
#include "wizard_fixture.h"

namespace twr::advgs {
namespace offgs_page_test {

namespace fake = test::offsim_fake;

HeaParamRow PageRow(const std::string& abbrev, const std::string& value) {
    HeaParamRow row;
    row.Abbrev = abbrev;
    row.Value = value;
    return row;
}

// A gain set of a rigid machine with PG1 searched over five values.
HeaData PageSearchRecord() {
    HeaData r;
    r.PositionCount = 1;
    r.CommandCount = 1;
    r.GainRows = {PageRow("GD2", "2.0"), PageRow("PG1", "30"),   PageRow("PG2", "60"),
                  PageRow("VG2", "720"), PageRow("VIC", "20.0"), PageRow("FFC", "100")};
    r.SystemRows = {PageRow("CMX", "1"), PageRow("CDV", "1"), PageRow("COP3", "0001")};
    r.Target.InPosition = PageRow("INP", "100");
    r.Target.InPosition.Range = "0-65535";
    r.Target.PulseScale = 1.0;
    r.Target.Overshoot = "100";
    r.OffGsAnalogChannels.resize(3);
    r.OffGsAnalogChannels[0].SignalCode = 4;
    r.OnGsSignals.resize(4);
    SearchParam p;
    p.Row = PageRow("PG1", "30");
    p.PointCount = 5;
    for (std::int16_t k = 1; k <= 5; ++k) {
        p.SearchOrder.push_back(k);
        p.Candidates.push_back(std::to_string(10 * k));
    }
    r.SearchParams = {p};
    r.SearchParamCount = 1;
    return r;
}

class OffGsPageTest : public test::AdvgsWizardFixture {
protected:
    void SetUp() override {
        AdvgsWizardFixture::SetUp();
        fake::Install();
        OfflineSimPool::SetWorkerCountOverride(2);
        Wire();
        for (int i = 0; i < 20; ++i) Answer(1);
        w = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(w, nullptr);
        QApplication::processEvents();
        // The page as the F/B tuning leaves it, shown.
        w->OffGsHea = PageSearchRecord();
        HeaMachineData machine;
        machine.SampleTime = "0.000111111111111111";
        machine.ModelA = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelB = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelC = kinemath::Matrix(1, 1, std::vector<double>{1.0});
        machine.ModelD = kinemath::Matrix(1, 1, std::vector<double>{0.0});
        w->HeaMachineData = {machine};
        HeaCommandData command;
        command.AnalogChannels[0].SignalCode = 4;
        command.AnalogChannels[1].SignalCode = 2;
        for (int i = 0; i < 100; ++i) {
            command.TimeAxis.push_back(i * 0.5);
            command.AnalogChannels[0].Samples.push_back(i < 50 ? 10.0 * i : 0.0);
            command.AnalogChannels[1].Samples.push_back(0.0);
        }
        command.SampleCount = 100;
        w->HeaCommandData = {command};
        w->HeaMotorConstants.Col80To89 = "262144";
        HeaPageDone = {true, true, true, true, false, false, false};
        w->FrameHEA[w->FrameIndex]->SetVisible(false);
        w->FrameHEA[4]->SetVisible(true);
        w->OffGsFrameEnable(false, true);
        QApplication::processEvents();
        ui.Clear();
        for (int i = 0; i < 20; ++i) Answer(1);
    }
    void TearDown() override {
        app::Hooks().processEvents = nullptr;
        OfflineSimPool::SetWorkerCountOverride(0);
        kinemath::test::Reset();
        HeaPageDone = {};
        WindowFixture::TearDown();
    }
    static HeaRunOffGs_frm* Dialog() {
        return dynamic_cast<HeaRunOffGs_frm*>(forms::FindLoadedForm("HeaRunOffGs_frm"));
    }
    static void Click(forms::Control& c) { test::ClickInWindow(c.Widget()); }
    bool Shows(const char* number) const {
        const auto shown = Shown();
        return std::find(shown.begin(), shown.end(), number) != shown.end();
    }

    DivoDevUDE_frm* w = nullptr;
};

TEST_F(OffGsPageTest, TheRunButtonRunsTheSearchInItsDialogWhoseBarFollowsIt) {
    std::vector<int> bar;
    std::vector<std::string> layout;
    app::Hooks().processEvents = [&] {
        QApplication::processEvents();
        HeaRunOffGs_frm* d = Dialog();
        ASSERT_NE(d, nullptr);
        if (bar.empty()) layout = test::FormLayoutFindings(*d);
        bar.push_back(d->ProgressBar->Value());
        // Nothing can start a second run or change the page meanwhile.
        EXPECT_FALSE(w->CommandOffGs->Enabled());
        EXPECT_FALSE(w->CommandNextFrame->Enabled());
    };
    Click(*w->CommandOffGs);

    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(w->OffGsResult);
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_EQ(fake::Calls().size(), 5u);
    EXPECT_TRUE(layout.empty()) << layout.front();
    ASSERT_FALSE(bar.empty());
    EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
    EXPECT_EQ(bar.back(), 100);
    EXPECT_FALSE(Shows("0480"));
    EXPECT_FALSE(Shows("0400"));
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
    EXPECT_TRUE(w->CommandOffGs->Enabled());
    EXPECT_TRUE(w->CommandNextFrame->Enabled());
}

// The dialog's Cancel button and its close box, used while the search runs: the search ends at its
// next check with "0480", and the page keeps its result controls off.
TEST_F(OffGsPageTest, CancelOrTheCloseBoxStopTheSearch) {
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel button");
        fake::Install();
        int passes = 0;
        app::Hooks().processEvents = [&] {
            QApplication::processEvents();
            if (++passes != 3) return;
            HeaRunOffGs_frm* d = Dialog();
            ASSERT_NE(d, nullptr);
            if (closeBox)
                d->Unload(forms::vbFormControlMenu);
            else
                Click(*d->Command);
        };
        Click(*w->CommandOffGs);

        EXPECT_EQ(Dialog(), nullptr);
        EXPECT_TRUE(Shows("0480"));
        EXPECT_FALSE(w->OffGsResult);
        EXPECT_FALSE(HeaPageDone[4]);
        EXPECT_LT(w->OffGsResultTable.Cell(0, 0)[4].SettlingTime.Dir1, 0.0);
        EXPECT_FALSE(w->CommandSelectBestOffGs->Enabled());
        EXPECT_TRUE(w->CommandOffGs->Enabled());
        EXPECT_TRUE(w->CommandNextFrame->Enabled());
        ui.Clear();
        for (int i = 0; i < 20; ++i) Answer(1);
    }
}

TEST_F(OffGsPageTest, ARefusedDiscardRunsNothing) {
    HeaPageDone[4] = true;  // results exist: "0420" asks first
    ui.Clear();
    Answer(2);
    Click(*w->CommandOffGs);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0420"});
    EXPECT_TRUE(fake::Calls().empty());
    EXPECT_TRUE(HeaPageDone[4]);
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
    EXPECT_TRUE(w->CommandOffGs->Enabled());
}

// After a run the gain-selection button takes the recommended gains on to the on-line record,
// whose values the final page's summary shows; without any result to take it refuses.
TEST_F(OffGsPageTest, TheGainSelectionTakesTheRecommendedGainsOnToTheOnLineSearch) {
    app::Hooks().processEvents = [] {};
    Click(*w->CommandOffGs);
    ASSERT_TRUE(w->OffGsResult);
    const std::int32_t recommended = w->OffGsHea.RecommendedResult;
    ASSERT_GE(recommended, 0);
    ui.Clear();
    for (int i = 0; i < 5; ++i) Answer(1);
    w->ComboSetPosition[1]->SetListIndex(1);
    w->ComboSetCommand[1]->SetListIndex(1);
    Click(*w->CommandSelectBestOffGs);
    EXPECT_EQ(w->OffGsHea.SelectedResult, recommended);
    EXPECT_EQ(w->OnGsHea.SelectedResult, recommended);
    const std::string pg1 = std::to_string(10 * (recommended + 1));
    EXPECT_EQ(w->OnGsHea.GainRows[1].Value, pg1);
    w->SetHeaResult();
    EXPECT_EQ(w->LabelLast[32]->Caption(), pg1);
    EXPECT_EQ(w->LabelLast[26]->Caption(), "OK");
    EXPECT_EQ(w->LabelLast[40]->Caption(), "----");  // no FILT row in this record

    w->OffGsHea.UserResult = -1;
    w->OffGsHea.RecommendedResult = -1;
    ui.Clear();
    Answer(1);
    Click(*w->CommandSelectBestOffGs);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0481"});
    EXPECT_EQ(w->OffGsHea.SelectedResult, recommended);
}

// Before a finished search the page shows nothing; afterwards a fresh list layout comes back as a
// refill. A loaded record shows the gains of its selected result, the page as visible as before.
TEST_F(OffGsPageTest, TheResultDisplayAndALoadedRecord) {
    ui.Clear();
    std::int16_t flag = -1;
    EXPECT_TRUE(w->ShowOffGsResult(flag));
    EXPECT_EQ(flag, -1);
    EXPECT_TRUE(Shown().empty());
    HeaPageDone[4] = true;
    for (int i = 0; i < 4; ++i) Answer(1);
    for (auto [given, returned] : {std::pair<std::int16_t, std::int16_t>{-1, 2}, {0, 0}, {2, 2}}) {
        flag = given;
        EXPECT_TRUE(w->ShowOffGsResult(flag));
        EXPECT_EQ(flag, returned);
    }

    w->OffGsHea.RecommendedResult = 1;
    w->OffGsHea.SelectedResult = 3;
    w->FrameHEA[4]->SetVisible(false);
    ui.Clear();
    for (int i = 0; i < 4; ++i) Answer(1);
    EXPECT_TRUE(w->SetHeaDataToOffGsWindow());
    EXPECT_EQ(w->OffGsHea.GainRows[1].Value, "40");
    EXPECT_FALSE(w->FrameHEA[4]->Visible());
    EXPECT_TRUE(w->CommandSelectBestOffGs->Enabled());
}

}  // namespace offgs_page_test
}  // namespace twr::advgs
