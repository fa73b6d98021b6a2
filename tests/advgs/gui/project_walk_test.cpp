// A whole search kept as a project: the wizard walked on the shipped model through the automatic
// F/B tuning and off-line search, the on-line results handed back as the run window hands them,
// then File > Save, a fresh start of the wizard and File > Open. Every page shows what it showed
// before, and the reopened project goes on: another result adopted and written to the amplifier.
#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "advgs/engine/result_table.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_fbtune_offgs_frm.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/work_folders.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/param_io.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "wizard_walk_fixture.h"

namespace twr::advgs {
namespace project_walk_test {

namespace fs = std::filesystem;

// What a person sees of the pages and what the project holds, taken the same way before the save
// and after the open.
struct WalkPicture {
    std::array<bool, 7> done{};
    std::vector<std::string> flow;
    std::vector<std::string> grids;
    std::vector<std::string> summary;
    std::vector<std::string> files;
    std::int32_t offRecommended = -1, offSelected = -1, onRecommended = -1, onSelected = -1, onUser = -1;
    std::vector<double> offSettling, onSettling;
};

class ProjectWalkTest : public test::AdvgsWalkFixture {
protected:
    void SetUp() override {
        AdvgsWalkFixture::SetUp();
        project = tempDir / "projects" / "line 1.hea";
        fs::create_directories(project.parent_path());
    }

    // Pages 0 to 4 by the automatic run, page 5 by the results the run window hands back for
    // every gain set (settling faster the higher the index, one set overshooting).
    DivoDevUDE_frm& WalkToFinishedSearch() {
        DivoDevUDE_frm& w = WalkToCommandPage(true);
        app::Hooks().processEvents = [] { QApplication::processEvents(); };
        WhenShown("HeaRunFBtuneAndOffGs_frm",
                  [&](forms::Form& f) { WalkClick(*dynamic_cast<HeaRunFBtuneAndOffGs_frm&>(f).Command[0]); });
        WalkAnswers(20);
        WalkClick(*w.CommandNextFrame);
        EXPECT_EQ(w.FrameIndex, 5);
        EXPECT_TRUE(HeaPageDone[4]);
        ui.Clear();
        EXPECT_TRUE(InitResultArray(OnGsHandoverTable, w.OnGsHea));
        std::vector<GsResult>& cell = OnGsHandoverTable.Cell(0, 0);
        for (std::size_t i = 0; i < cell.size(); ++i) {
            GsResult& g = cell[i];
            g.SettlingTime.Dir1 = g.SettlingTime.Dir2 = 0.02 - 0.001 * static_cast<double>(i % 10);
            g.InPosBreak.Dir1 = g.InPosBreak.Dir2 = 0;
            g.Overshoot.Dir1 = g.Overshoot.Dir2 = i == 3 ? 5000 : 10;
            g.RunJudgement = 0;
        }
        EXPECT_TRUE(w.PutOnGsResult());
        EXPECT_TRUE(w.SetHeaDataToOnGsWindow());
        EXPECT_TRUE(HeaPageDone[5]);
        EXPECT_EQ(WalkMessages(), std::vector<std::string>{});
        return w;
    }
    static std::vector<std::string> GridTexts(const forms::FlexGrid& g) {
        std::vector<std::string> out;
        for (int r = 0; r < g.Rows(); ++r)
            for (int c = 0; c < g.Cols(); ++c) out.push_back(g.TextMatrix(r, c));
        return out;
    }
    static std::vector<double> Settling(const GsResultTable& t) {
        std::vector<double> out;
        for (const GsResult& g : t.Cell(0, 0)) out.push_back(g.SettlingTime.Dir1);
        return out;
    }
    static WalkPicture Picture(DivoDevUDE_frm& w) {
        WalkPicture p;
        std::copy(HeaPageDone.begin(), HeaPageDone.begin() + 7, p.done.begin());
        p.flow = w.FlowImageFiles;
        for (forms::FlexGrid* g : {w.MSFlexGridMachine.get(), w.MSFlexGridInstruct.get(), w.VSFlexGridFBTune.get(),
                                   w.VSFlexGridOffGS.get(), w.VSFlexGridOnGS.get()}) {
            const auto texts = GridTexts(*g);
            p.grids.insert(p.grids.end(), texts.begin(), texts.end());
        }
        w.SetHeaResult();
        for (const auto& label : w.LabelLast)
            if (label) p.summary.push_back(label->Caption());
        for (const auto& e : w.ConditionsHea.Positions) p.files.push_back(e.FilePath);
        for (const auto& e : w.ConditionsHea.Commands) p.files.push_back(e.FilePath);
        p.offRecommended = w.OffGsHea.RecommendedResult;
        p.offSelected = w.OffGsHea.SelectedResult;
        p.onRecommended = w.OnGsHea.RecommendedResult;
        p.onSelected = w.OnGsHea.SelectedResult;
        p.onUser = w.OnGsHea.UserResult;
        p.offSettling = Settling(w.OffGsResultTable);
        p.onSettling = Settling(w.OnGsResultTable);
        return p;
    }
    void FileSave() {
        app::SelectedFilePath = project.string();
        app::FindWindowFileOperations(82)->save();
    }
    std::int16_t FileOpen() {
        app::SelectedFilePath = project.string();
        return app::FindWindowFileOperations(82)->open();
    }

    fs::path project;
};

TEST_F(ProjectWalkTest, AFinishedSearchSavedAndOpenedInAFreshStartShowsEveryPageAndGoesOn) {
    DivoDevUDE_frm& w = WalkToFinishedSearch();
    ASSERT_GE(w.OnGsHea.RecommendedResult, 0);
    const WalkPicture before = Picture(w);
    const auto flowBefore = w.FrameEnable;
    ASSERT_FALSE(before.offSettling.empty());
    FileSave();
    EXPECT_EQ(WalkMessages(), std::vector<std::string>{});
    ASSERT_TRUE(fs::exists(project));

    // A fresh start: the wizard's records, results and work copies are gone.
    forms::ResetForms();
    HeaPageDone = {};
    fs::remove_all(HgfFileFolder);
    fs::remove_all(CommandFileFolder);
    DivoDevUDE_frm& fresh = WalkWizard();
    ASSERT_FALSE(HeaPageDone[4]);
    WalkAnswers(10);
    EXPECT_EQ(FileOpen(), app::kMenuStateUnchanged);
    EXPECT_EQ(WalkMessages(), std::vector<std::string>{});
    // The fresh start opened on page 0; the flow chart takes the person on to the on-line page.
    EXPECT_EQ(fresh.FrameIndex, 0);
    EXPECT_EQ(fresh.FrameEnable, flowBefore);
    EXPECT_TRUE(fresh.FlowClick(5));
    EXPECT_EQ(fresh.FrameIndex, 5);
    EXPECT_EQ(WalkMessages(), std::vector<std::string>{});
    const WalkPicture after = Picture(fresh);

    EXPECT_EQ(after.done, before.done);
    EXPECT_EQ(after.flow, before.flow);
    EXPECT_EQ(after.grids, before.grids);
    EXPECT_EQ(after.summary, before.summary);
    EXPECT_EQ(after.offRecommended, before.offRecommended);
    EXPECT_EQ(after.offSelected, before.offSelected);
    EXPECT_EQ(after.onRecommended, before.onRecommended);
    EXPECT_EQ(after.onSelected, before.onSelected);
    EXPECT_EQ(after.onUser, before.onUser);
    ASSERT_EQ(after.offSettling.size(), before.offSettling.size());
    for (std::size_t i = 0; i < before.offSettling.size(); ++i)
        EXPECT_NEAR(after.offSettling[i], before.offSettling[i], 1e-9 * std::abs(before.offSettling[i])) << i;
    ASSERT_EQ(after.onSettling.size(), before.onSettling.size());
    for (std::size_t i = 0; i < before.onSettling.size(); ++i)
        EXPECT_NEAR(after.onSettling[i], before.onSettling[i], 1e-12) << i;
    // The registered files point at work copies that are back.
    ASSERT_EQ(after.files.size(), 2u);
    for (const std::string& f : after.files) EXPECT_TRUE(fs::exists(f)) << f;
    EXPECT_EQ(fresh.MSFlexGridMachine->TextMatrix(1, 2), "axis.hgf");
    EXPECT_EQ(fresh.Caption(), fresh.WizardText[1] + fresh.WizardText[117] + "line 1");

    // The project goes on: another result adopted on the on-line page is what the final write
    // puts into the amplifier.
    auto pg1Of = [&](std::int32_t result) {
        HeaData r = fresh.OnGsHea;
        EXPECT_TRUE(SetGainsOfResult(r, result));
        HeaParamRow row;
        GetHeaParam(row, r, "PG1");
        return row;
    };
    std::int32_t other = 0;
    while (pg1Of(other).Value == pg1Of(before.onRecommended).Value) ++other;
    fresh.OnGsHea.SelectedResult = other;
    ASSERT_TRUE(SetGainsOfResult(fresh.OnGsHea, other));
    const HeaParamRow pg1 = pg1Of(other);
    ui.Clear();
    WalkAnswers(4);
    fresh.CommandWriteResult_Click();
    EXPECT_EQ(Shown(), std::vector<std::string>{"0408"});
    LONG type = 0;
    std::string inAmp;
    ASSERT_EQ(comm::ReadParameter(pg1.GroupNo, pg1.ParamNo, type, inAmp), -1);
    EXPECT_EQ(inAmp, pg1.Value);
}

}  // namespace project_walk_test
}  // namespace twr::advgs
