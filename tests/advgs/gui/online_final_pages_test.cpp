// The wizard's on-line page and final page as a person uses them on the shipped type-20 model: a
// real on-line run on the simulated amplifier hands its results to the page, whose selectors, gain
// selection, settings grid, graph button and details switch are driven by clicks and keys; the
// final page then lists the adopted gains beside the initial ones and writes them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "advgs/display/grid_rows.h"
#include "advgs/display/result_marks.h"
#include "advgs/display/settings_grid.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/HeaGS_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/io/amp_params.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/work_folders.h"
#include "advgs/wiring.h"
#include "advgs/wizard/wizard_nav.h"
#include "advgs/wizard/wizard_state.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/startup.h"
#include "app/window_files.h"
#include "comm/device_calls.h"
#include "comm/param_io.h"
#include "params/series_tables.h"
#include "platform/com/com.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/vbrt/vb_number.h"
#include "support/form_layout.h"
#include "support/shown_messages.h"
#include "support/window_click.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace online_final_pages_test {

namespace fs = std::filesystem;

// Results are counted from 0 in this order, so adopting result 2 gives PG1 "45" and result 4 gives
// "80". The result list shows the same sets numbered from 1. Expected row counts of five come from
// the length of this list, so adding a candidate means changing those checks too.
const std::vector<std::string> kPg1Candidates{"15", "30", "45", "60", "80"};
// A press on a check box's square.
const QPoint kOnTheBox{8, 10};

// A graph window that only shows; the window file operation records what it was given.
class PagesStandInGraph final : public forms::Form {
public:
    PagesStandInGraph() : Form("graph2_frm", forms::FormKind::TopLevel) {}
};

// The graph-choice dialog: notes that it was asked and closes without a pick.
class PagesStandInGraphChoice final : public forms::Form {
public:
    // The form is built by the registered factory while the page handles a click, so a test never
    // holds the object. A static counter can still be read after the dialog has gone, but it
    // carries over between cases and must be set back to 0 before each one.
    static inline int shown = 0;
    PagesStandInGraphChoice() : Form("HeaOutPutGpf_frm", forms::FormKind::Dialog) {}

protected:
    void Form_Activate() override {
        // The zero-delay timer moves the unload to the next turn of the event loop, so the form
        // does not unload itself while its own activation handler is still running.
        QTimer::singleShot(0, [this] {
            ++shown;
            Unload();
        });
    }
};

// Brings up the simulated amplifier, the model tables and the wizard, then prepares one search
// over PG1 in `record`. The wizard works on copies of that set, so `record` keeps the values from
// before the run and also serves the helpers as the directory of group and parameter numbers. Much
// of the state set here is global (the `app` variables, the hooks, `HeaPageDone`), which is why
// SetUp assigns it again for each test.
class OnlineFinalPagesTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        // The app and comm calls checked in this fixture report success as -1, while the amplifier
        // control returns S_OK. The two must not be mixed up when a check is added.
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        OpenSimulatedLink();
        app::IsOnline = true;
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        app::ParamDefFile = "PrmDef20.dat";
        app::SpecialWorkFolder = app::DataFolder;
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();
        fs::create_directories(tempDir / "work");
        app::WorkFolder = (tempDir / "work").string() + "/";
        // `assign` replaces the whole global table, so nothing the loads above may have put there
        // survives: row 0 keeps default values and row 1 gets the two columns set below.
        app::TuningParamTable.assign(2, app::ParamListRow{});
        app::TuningParamTable[1][1] = "19";
        app::TuningParamTable[1][4] = "0";
        Wire();
        // Answers have to be queued before the action that may raise a message. The number is an
        // upper bound rather than an expected count.
        Answers(8);
        wizard = dynamic_cast<DivoDevUDE_frm*>(forms::ShowForm("DivoDevUDE_frm"));
        ASSERT_NE(wizard, nullptr);
        QApplication::processEvents();
        ASSERT_TRUE(wizard->WindowReady);

        ASSERT_EQ(control->SetClock(1, 0.5), S_OK);
        ASSERT_EQ(control->SetServoOn(1), S_OK);
        ASSERT_EQ(control->SetMoveProfile(400000, 1000, 100, 1500), S_OK);
        ASSERT_EQ(control->StartMoveProfile(1), S_OK);
        // The run waits through this hook. Each call moves the simulated clock on by 5 and then
        // lets Qt deliver events; without the clock step no simulated time would pass during a
        // wait, and a move being waited for could not finish.
        app::Hooks().processEvents = [this] {
            control->AdvanceClock(5);
            QApplication::processEvents();
        };
        // The axis starts from a PG1 that no candidate of the search has.
        ASSERT_TRUE(InitHeaValues(record));
        // The order matters here: `InitHeaValues` supplies the rows whose group and parameter
        // numbers `PokeAmp` looks up, and the pokes must precede the read below, which carries the
        // amplifier's values into `record`.
        PokeAmp("ATU", "0003");
        // This 37 comes back in the final page test as the initial value of PG1, beside the
        // adopted 45.
        PokeAmp("PG1", "37");
        ASSERT_TRUE(ReadTuningParamsFromAmp(record));
        std::string encoder;
        ASSERT_EQ(comm::device::Diagnosis_GetData(comm::CurrentComm.Get(), 21, encoder), -1);
        record.AmpIdent.EncoderResolution = vb::Val(encoder);
        // The two counts are kept beside the lists they describe and must agree with their
        // lengths. One position, one command and one direction make a run of a single cell.
        record.PositionCount = 1;
        record.CommandCount = 1;
        record.Positions = {{"1", "/m/first position.hgf"}};
        record.Commands = {{"1", "", "", "/c/short stroke.gpf"}};
        // With so wide an overshoot target and `JudgeRun` off, the tests can count on all five
        // sets being measured and on one of them being recommended.
        record.Target.Overshoot = "100000";
        record.BothDirections = false;
        record.SaveGraphs = false;
        record.JudgeRun = false;
        SearchParam p;
        for (const auto& r : record.GainRows)
            if (r.Abbrev == "PG1") p.Row = r;
        // An abbreviation that matched no gain row leaves the default row with an empty number, so
        // this check catches a model without PG1 before the run starts.
        ASSERT_FALSE(p.Row.ParamNo.empty());
        p.PointCount = static_cast<std::int16_t>(kPg1Candidates.size());
        // Search order entries count from 1, unlike result indices: five candidates give 1, 2, 3,
        // 4, 5.
        for (std::size_t i = 0; i < kPg1Candidates.size(); ++i)
            p.SearchOrder.push_back(static_cast<std::int16_t>(i + 1));
        p.Candidates = kPg1Candidates;
        p.ClassMode1 = 2;
        p.ClassMode2 = 2;
        record.SearchParams = {p};
        record.SearchParamCount = 1;
        // The conditions page took this set; the pages up to the off-line search are done.
        wizard->ConditionsHea = record;
        // The flags are indexed by page from 0. Pages 0 to 4 count as done, 4 being the off-line
        // page, which leaves page 5, the on-line page, as the one to work on; page 6 is the final
        // page.
        for (int page = 0; page <= 4; ++page) HeaPageDone[static_cast<std::size_t>(page)] = true;
        ShowPage(5);
    }
    void TearDown() override {
        // The hook is global and captures this fixture, so left in place it would point to a
        // destroyed object in the next test. It is cleared before the base class tears down so
        // that nothing done there steps the simulated amplifier.
        app::Hooks().processEvents = nullptr;
        WindowFixture::TearDown();
    }

    void Answers(int count) {
        for (int i = 0; i < count; ++i) ui.PushButton(1);
    }
    // Switches the frames directly, without the wizard's own page processing, so a page that must
    // be built first needs `ProcessEachFrame` as well. `FrameIndex` has to follow the visible
    // frame, because the selectors decide by the current page whether to redraw.
    void ShowPage(int page) {
        for (int p = 0; p < kWizardPages; ++p) wizard->FrameHEA[p]->SetVisible(p == page);
        wizard->FrameIndex = page;
    }
    // Returns a pointer into `h`, valid only as long as its row tables are not rebuilt. The
    // in-position parameter is kept in the target and not in the four tables, hence the separate
    // case for "INP"; other unknown abbreviations give null.
    static const HeaParamRow* Find(const HeaData& h, const std::string& abbrev) {
        for (const auto* t : {&h.GainRows, &h.FilterRows, &h.VibSupRows, &h.SystemRows})
            for (const auto& r : *t)
                if (r.Abbrev == abbrev) return &r;
        return abbrev == "INP" ? &h.Target.InPosition : nullptr;
    }
    // Sets the value in the simulated amplifier directly, not through the program's own parameter
    // writing. The text is widened character by character, which is correct for ASCII values only.
    void PokeAmp(const std::string& abbrev, const std::string& value) {
        const HeaParamRow* r = Find(record, abbrev);
        ASSERT_NE(r, nullptr) << abbrev;
        const std::u16string v(value.begin(), value.end());
        ASSERT_EQ(control->PokeParameter(std::stoi(r->GroupNo), std::stoi(r->ParamNo), v.c_str()), S_OK) << abbrev;
    }
    // Reads through the program's communication layer, so it shows what the amplifier holds and
    // not what a record claims. The check is an EXPECT because googletest's ASSERT macros cannot
    // be used in a function that returns a value.
    std::string AmpValue(const std::string& abbrev) {
        const HeaParamRow* r = Find(record, abbrev);
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(r->GroupNo, r->ParamNo, type, text), -1) << abbrev;
        return text;
    }
    // Looks in the wizard's on-line set, which changes on adoption, while the amplifier keeps its
    // old value until the final page writes. An unknown abbreviation gives an empty text.
    std::string OnGsValue(const std::string& abbrev) const {
        const HeaParamRow* r = Find(wizard->OnGsHea, abbrev);
        return r ? r->Value : std::string();
    }
    // The page's run button, then the run window's, to the end of the run.
    void RunOnline() {
        wizard->OnGsHea = record;
        wizard->OffGsHea.PositionCount = 1;
        wizard->OffGsHea.CommandCount = 1;
        Answers(60);
        test::ClickInWindow(wizard->CommandStartOnLGS->Widget());
        QApplication::processEvents();
        auto* run = dynamic_cast<HeaGS_frm*>(forms::FindLoadedForm("HeaGS_frm"));
        ASSERT_NE(run, nullptr);
        // The whole run takes place inside this click: its waits pump events through the hook, so
        // by the time the click returns the window has finished and unloaded.
        test::ClickInWindow(run->CommandActGS->Widget());
        QApplication::processEvents();
        ASSERT_FALSE(run->IsLoaded());
        ASSERT_TRUE(HeaPageDone[5]);
    }
    void Click(forms::Control& c, QPoint at = {}) {
        Answers(4);
        test::ClickInWindow(c.Widget(), at);
        QApplication::processEvents();
    }
    std::vector<std::string> Shown() const {
        std::vector<std::string> numbers;
        // Only four-character message numbers count, and 0064 is left out, so an empty result does
        // not mean that no message at all appeared. Messages pile up in `ui`, so a test clears it
        // before the action it wants to judge.
        for (const std::string& n : test::ShownMessages(ui, dataDir))
            if (n.size() == 4 && n != "0064") numbers.push_back(n);
        return numbers;
    }
    // The numbers of the result list's rows below its two heading rows.
    std::vector<std::string> ListedResults() const {
        std::vector<std::string> numbers;
        const forms::FlexGrid& list = *wizard->VSFlexGridGsResultList;
        for (int r = 2; r < list.Rows(); ++r) numbers.push_back(list.TextMatrix(r, 0));
        return numbers;
    }
    // Delivers the press straight to the widget and returns once it is handled, so the result does
    // not depend on which window has the focus. No release follows.
    static void Key(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
    }
    // Finds a parameter by the id stored with its row, so the result does not depend on the
    // language or on the row's position. The heading row and the block titles are skipped; -1
    // means the parameter is not listed.
    static int GridRowOf(const forms::FlexGrid& g, std::int32_t id) {
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.IsGroupRow(r) && g.RowData(r) == id) return r;
        return -1;
    }

    HeaData record;
    DivoDevUDE_frm* wizard = nullptr;
};

TEST_F(OnlineFinalPagesTest, AFinishedRunIsShownForAllPositionsWithItsRecommendation) {
    RunOnline();
    EXPECT_EQ(wizard->ComboSetPosition[2]->ListIndex(), 0);
    EXPECT_FALSE(HeaPageDone[6]);
    ASSERT_GE(wizard->OnGsHea.RecommendedResult, 0);
    EXPECT_EQ(ListedResults(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    // The recommended result's row is marked, the others are not.
    const forms::FlexGrid& list = *wizard->VSFlexGridGsResultList;
    // Comparing the two conditions for equality checks both directions at once: with recommended
    // index 1, only the row numbered "2", grid row 3, may carry the colour, and it must carry it.
    for (int r = 2; r < list.Rows(); ++r)
        EXPECT_EQ(list.CellBackColorAt(r, 1) == kRecommendedRowColor,
                  list.TextMatrix(r, 0) == std::to_string(wizard->OnGsHea.RecommendedResult + 1))
            << r;
    // The chart is the display chosen at the start; the map takes its place on another choice.
    EXPECT_TRUE(wizard->TChartOnlineGs[0]->Visible());
    EXPECT_FALSE(wizard->PictureGsResult[0]->Visible());
    wizard->ComboSelectResult[0]->SetListIndex(0);
    EXPECT_FALSE(wizard->TChartOnlineGs[0]->Visible());
    EXPECT_TRUE(wizard->PictureGsResult[0]->Visible());
    EXPECT_TRUE(wizard->CommandSelectBestOnGs->Enabled());
    EXPECT_FALSE(wizard->CommandShowGpfOnGs->Visible()) << "the run recorded no moves";
    EXPECT_EQ(test::FormLayoutFindings(*wizard), std::vector<std::string>{});
}

TEST_F(OnlineFinalPagesTest, TheSelectorsRedrawOnlyOnThePagesTheyServe) {
    RunOnline();
    forms::FlexGrid& list = *wizard->VSFlexGridGsResultList;
    struct Case {
        const char* what;
        int page;
        forms::ComboBox* selector;
        bool redrawn;
    };
    const Case cases[] = {
        {"command on the F/B page", 3, wizard->ComboSetCommand[2].get(), false},
        {"command on the on-line page", 5, wizard->ComboSetCommand[2].get(), true},
        {"position on the command page", 2, wizard->ComboSetPosition[2].get(), false},
        {"position on the on-line page", 5, wizard->ComboSetPosition[2].get(), true},
        {"direction", 5, wizard->ComboSetCcwOrCw.get(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShowPage(c.page);
        // Cutting the list to its two heading rows makes a redraw visible: it brings back five
        // results, while a selector that does nothing here leaves none.
        list.SetRows(2);
        // Flipping between the first two entries ensures a real change in each case, even when an
        // earlier case already moved the same selector.
        c.selector->SetListIndex(c.selector->ListIndex() == 0 ? 1 : 0);
        EXPECT_EQ(ListedResults().size(), c.redrawn ? 5U : 0U);
    }
}

TEST_F(OnlineFinalPagesTest, GainSelectionAdoptsThePickElseTheRecommendationElseNothing) {
    RunOnline();
    const std::int32_t recommended = wizard->OnGsHea.RecommendedResult;
    struct Case {
        std::int32_t user, recommended, adopted;
    };
    // -1 stands for no result. The user's pick goes before the recommendation, and the
    // recommendation was copied before the loop because each case overwrites the field.
    const Case cases[] = {{2, recommended, 2}, {-1, recommended, recommended}, {-1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.user);
        wizard->OnGsHea.UserResult = c.user;
        wizard->OnGsHea.RecommendedResult = c.recommended;
        wizard->OnGsHea.SelectedResult = -1;
        wizard->OnGsHea.Outcome = HeaEvalRecord{};
        // The flag is set by hand so that the check after the click can tell whether adopting
        // cleared it. `SelectedResult` and `Outcome` are reset above for the same reason.
        HeaPageDone[6] = true;
        const std::string pg1Before = OnGsValue("PG1");
        ui.Clear();
        Click(*wizard->CommandSelectBestOnGs);
        if (c.adopted < 0) {
            // Nothing to adopt: said so, and the final page keeps what it shows.
            EXPECT_EQ(Shown(), std::vector<std::string>{"0481"});
            EXPECT_EQ(wizard->OnGsHea.SelectedResult, -1);
            EXPECT_EQ(OnGsValue("PG1"), pg1Before);
            EXPECT_TRUE(HeaPageDone[6]);
            continue;
        }
        EXPECT_TRUE(Shown().empty());
        EXPECT_EQ(wizard->OnGsHea.SelectedResult, c.adopted);
        EXPECT_EQ(OnGsValue("PG1"), kPg1Candidates[static_cast<std::size_t>(c.adopted)]);
        EXPECT_FALSE(wizard->OnGsHea.Outcome.SettlingTime.empty());
        EXPECT_FALSE(HeaPageDone[6]) << "the final page is built again";
        const forms::FlexGrid& grid = *wizard->VSFlexGridOnGS;
        bool shown = false;
        // In this grid the abbreviation stands in column 2 and the value in column 3; the final
        // page's list has them elsewhere. The loop keeps a match once found.
        for (int r = 1; r < grid.Rows(); ++r)
            shown = shown || (grid.TextMatrix(r, 2) == "PG1" && grid.TextMatrix(r, 3) == OnGsValue("PG1"));
        EXPECT_TRUE(shown) << "the settings grid shows the adopted gain";
    }
}

TEST_F(OnlineFinalPagesTest, ASettingsEditAsksOnlyForAValidChange) {
    RunOnline();
    // The on-line page after its run, then the off-line page with its results.
    for (int page : {5, 4}) {
        SCOPED_TRACE(page);
        const bool online = page == 5;
        forms::FlexGrid& g = online ? *wizard->VSFlexGridOnGS : *wizard->VSFlexGridOffGS;
        HeaData& settings = online ? wizard->OnGsHea : wizard->OffGsHea;
        forms::CommandButton& take = online ? *wizard->CommandSelectBestOnGs : *wizard->CommandSelectBestOffGs;
        // No off-line search is run here, so the state it would leave is set up by hand: the
        // settings, the filled grid, the done flag and the enabled result part.
        if (!online) {
            ShowPage(4);
            settings = record;
            FlexSettingsGrid view(g);
            ASSERT_TRUE(RefreshHeaGrids(view, settings, 1));
            HeaPageDone[4] = true;
            wizard->OffGsFrameEnable(true, true);
        }
        const std::string stored = settings.Target.InPosition.Value;
        // One more than the stored value is a valid number that certainly differs, for example 11
        // for a stored 10.
        const std::string changed = std::to_string(std::stoi(stored) + 1);
        struct Case {
            const char* what;
            std::string typed;
            int answer;  // to "0420"; 0: not asked
            bool editorOpen, resultsKept;
            std::string value;
        };
        // The accepted change must stay last: it alters the value and discards the results, while
        // each of the first three cases expects both untouched.
        const Case cases[] = {
            {"not a number", "abc", 0, true, true, stored},
            {"unchanged", stored, 0, false, true, stored},
            {"changed, discarding refused", changed, app::kButtonCancel, false, true, stored},
            {"changed and accepted", changed, app::kButtonOk, false, false, changed},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            // Looked up again for each case, since the grid's rows may have been laid out anew by
            // an earlier edit.
            const int row = GridRowOf(g, kIdInPosition);
            ASSERT_GT(row, 0);
            g.SetRow(row);
            g.SetCol(3);
            Key(g.Widget(), Qt::Key_F2);
            auto* box = qobject_cast<QLineEdit*>(g.EditWindow());
            ASSERT_NE(box, nullptr);
            // The editor opens with the present value, so it is emptied first; otherwise the typed
            // text could be added to it.
            box->selectAll();
            Key(box, Qt::Key_Delete);
            QTest::keyClicks(box, QString::fromStdString(c.typed));
            ui.Clear();
            if (c.answer) Answer(c.answer);
            Key(box, Qt::Key_Return, "\r");
            QApplication::processEvents();
            EXPECT_EQ(Shown(), c.answer ? std::vector<std::string>{"0420"} : std::vector<std::string>{});
            EXPECT_EQ(g.Editing(), c.editorOpen);
            // A refused entry leaves the editor open, and it has to be closed before the next case
            // can start a new edit. Escape gives up the typed text, so the stored value must still
            // be there.
            if (g.Editing()) Key(g.EditWindow(), Qt::Key_Escape);
            EXPECT_EQ(settings.Target.InPosition.Value, c.value);
            EXPECT_EQ(g.TextMatrix(GridRowOf(g, kIdInPosition), 3), c.value);
            EXPECT_EQ(HeaPageDone[static_cast<std::size_t>(page)], c.resultsKept);
            EXPECT_EQ(take.Enabled(), c.resultsKept) << "the result part";
        }
    }
}

TEST_F(OnlineFinalPagesTest, TheGraphButtonOpensTheChosenMoveOrLetsTheUserChoose) {
    std::vector<std::string> read;
    forms::RegisterFormType("graph2_frm", [] { return std::make_unique<PagesStandInGraph>(); });
    forms::RegisterFormType("HeaOutPutGpf_frm", [] { return std::make_unique<PagesStandInGraphChoice>(); });
    app::WindowFileOperations files;
    // The path is handed over in a global, so it is noted at the moment of the call; the returned
    // 1 reports the file as opened.
    files.open = [&read]() -> std::int16_t {
        read.push_back(app::SelectedFilePath);
        return 1;
    };
    app::RegisterWindowFileOperations(11, files);
    RunOnline();
    // Set only after the run, so the run itself still measures one direction and records nothing.
    // The page is then refreshed to bring the graph button out.
    wizard->ConditionsHea.BothDirections = true;
    wizard->OnGsHea.SaveGraphs = true;
    wizard->OnGsFrameEnable(true, true);
    ASSERT_TRUE(wizard->CommandShowGpfOnGs->Visible());
    wizard->OnGsHea.UserResult = 3;
    // Position 0, command 0, the forward direction: the recorded move of result 3.
    const std::string file = OnGsFolder + "/0_0_3_0.gpf";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the button looks for it.
    std::ofstream(file) << "GRAPH2_FILE\r\n";
    struct Case {
        int position, command, direction;
        bool choice;
    };
    // Entry 0 of each selector names no single position, command or direction, so only the first
    // case identifies one recorded move. Entry 1 in each selector corresponds to index 0 in the
    // file name, which gives 0_0_3_0 for result 3. One open selector is enough to bring up the
    // choice dialog.
    const Case cases[] = {{1, 1, 1, false}, {0, 1, 1, true}, {1, 0, 1, true}, {1, 1, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << c.command << c.direction);
        wizard->ComboSetPosition[2]->SetListIndexQuiet(c.position);
        wizard->ComboSetCommand[2]->SetListIndexQuiet(c.command);
        wizard->ComboSetCcwOrCw->SetListIndexQuiet(c.direction);
        read.clear();
        PagesStandInGraphChoice::shown = 0;
        Click(*wizard->CommandShowGpfOnGs);
        EXPECT_EQ(PagesStandInGraphChoice::shown, c.choice ? 1 : 0);
        EXPECT_EQ(read, c.choice ? std::vector<std::string>{} : std::vector<std::string>{file});
        // Unloaded so that the next case does not find a graph window left over from this one.
        if (forms::Form* graph = forms::FindLoadedForm("graph2_frm")) graph->Unload();
    }
}

TEST_F(OnlineFinalPagesTest, TheDetailsSwitchGivesTheResultAreaTheSettingsRoom) {
    RunOnline();
    forms::Frame& area = *wizard->Frame1[1];
    const int narrow = area.Width(), listNarrow = wizard->VSFlexGridGsResultList->Width();
    ASSERT_EQ(wizard->CheckDetails[1]->Value(), 1);
    EXPECT_TRUE(wizard->ComboSetCcwOrCw->Visible());
    Click(*wizard->CheckDetails[1], kOnTheBox);
    EXPECT_EQ(wizard->CheckDetails[1]->Value(), 0);
    EXPECT_FALSE(wizard->ComboSetCcwOrCw->Visible());
    EXPECT_FALSE(wizard->ComboSetPosition[2]->Visible());
    EXPECT_FALSE(wizard->VSFlexGridOnGS->Visible());
    EXPECT_GT(area.Width(), narrow);
    // The list must grow by exactly as much as the area around it, so the room gained goes to the
    // results and not to an empty margin.
    EXPECT_EQ(wizard->VSFlexGridGsResultList->Width() - listNarrow, area.Width() - narrow);
    EXPECT_EQ(test::FormLayoutFindings(*wizard), std::vector<std::string>{});
    Click(*wizard->CheckDetails[1], kOnTheBox);
    EXPECT_EQ(area.Width(), narrow);
    EXPECT_TRUE(wizard->ComboSetCcwOrCw->Visible());
    EXPECT_TRUE(wizard->VSFlexGridOnGS->Visible());

    // The off-line page's switch leaves the direction selector alone.
    ShowPage(4);
    wizard->OffGsFrameEnable(true, true);
    // Made visible explicitly, so that finding it visible after the click shows that the off-line
    // switch did not touch it.
    wizard->ComboSetCcwOrCw->SetVisible(true);
    Click(*wizard->CheckDetails[0], kOnTheBox);
    EXPECT_EQ(wizard->CheckDetails[0]->Value(), 0);
    EXPECT_FALSE(wizard->VSFlexGridOffGS->Visible());
    EXPECT_FALSE(wizard->ComboSetPosition[1]->Visible());
    EXPECT_TRUE(wizard->ComboSetCcwOrCw->Visible());
}

TEST_F(OnlineFinalPagesTest, TheFinalPageListsTheAdoptedGainsBesideTheInitialOnesAndWritesThem) {
    RunOnline();
    wizard->OnGsHea.UserResult = 2;
    Click(*wizard->CommandSelectBestOnGs);
    ASSERT_EQ(OnGsValue("PG1"), "45");
    // This builds the page's contents and marks it done; `ShowPage` below only brings the frame to
    // the front.
    ASSERT_TRUE(ProcessEachFrame(*wizard, *wizard, 6));
    EXPECT_TRUE(HeaPageDone[6]);
    ShowPage(6);
    QApplication::processEvents();
    const forms::FlexGrid& g = *wizard->VSFlexGridLastPara;
    ASSERT_EQ(g.Cols(), 9);
    EXPECT_EQ(g.ColWidth(0), 0);
    // Widths are in twips, 15 to a pixel here, so the tolerance allows for rounding to one whole
    // pixel.
    EXPECT_NEAR(g.ColWidth(4), 5150, 15);
    std::vector<std::string> headings;
    for (int c = 2; c < 9; ++c) headings.push_back(g.TextMatrix(0, c));
    EXPECT_EQ(headings, (std::vector<std::string>{"No.", "Abbreviation", "Name", "Initial value", "Value found", "Unit",
                                                  "Range"}));
    // Three titled blocks: a row for every gain, filter and vibration-suppression parameter.
    const HeaData& found = wizard->OnGsHea;
    const std::size_t parameters = found.GainRows.size() + found.FilterRows.size() + found.VibSupRows.size();
    // One heading row, three block titles and one row per parameter. The system parameters are not
    // listed and so are not counted.
    EXPECT_EQ(static_cast<std::size_t>(g.Rows()), 1 + 3 + parameters);
    EXPECT_EQ(g.TextMatrix(1, 2), "Gains");
    int pg1 = -1, unchanged = -1;
    for (int r = 1; r < g.Rows(); ++r) {
        if (g.IsGroupRow(r)) continue;
        if (g.TextMatrix(r, 3) == "PG1") pg1 = r;
        // Remembers the first parameter whose initial and found values agree, as a counterexample
        // for the colour check: only a changed value may be marked.
        if (unchanged < 0 && g.TextMatrix(r, 5) == g.TextMatrix(r, 6)) unchanged = r;
        // No text of the list is cut.
        for (int c = 1; c < 9; ++c)
            if (c != 4) EXPECT_GE(g.ColWidth(c), g.TextWidthTwips(g.TextMatrix(r, c))) << r << "," << c;
    }
    ASSERT_GT(pg1, 0);
    ASSERT_GT(unchanged, 0);
    EXPECT_EQ(g.TextMatrix(pg1, 5), "37");
    EXPECT_EQ(g.TextMatrix(pg1, 6), "45");
    EXPECT_EQ(g.CellBackColorAt(pg1, 6), kGridChangedRow);
    EXPECT_NE(g.CellBackColorAt(unchanged, 6), kGridChangedRow);
    EXPECT_EQ(test::FormLayoutFindings(*wizard), std::vector<std::string>{});
    // The summary beside the list, and the limit bar from white to the full red.
    EXPECT_EQ(wizard->LabelLast[31]->Caption(), "PG1");
    EXPECT_EQ(wizard->LabelLast[32]->Caption(), "45");
    const QImage& bar = wizard->PictureLimitBar->Image();
    // Samples one point in each half of the bar. White has full green and red has none, so green
    // must fall from left to right, while red must outweigh green on the right.
    const QColor low = bar.pixelColor(bar.width() / 4, 1), high = bar.pixelColor(bar.width() * 3 / 4, 1);
    EXPECT_GT(low.green(), high.green());
    EXPECT_GT(high.red(), high.green());

    // Typing into the list is refused.
    forms::FlexGrid& list = *wizard->VSFlexGridLastPara;
    list.SetRow(pg1);
    list.SetCol(6);
    // A typed character and F2 are two separate ways of starting an edit in a grid, so both are
    // tried.
    Key(list.Widget(), Qt::Key_5, "5");
    Key(list.Widget(), Qt::Key_F2);
    EXPECT_FALSE(list.Editing());
    EXPECT_EQ(list.TextMatrix(pg1, 6), "45");

    // The write puts the adopted gains into the amplifier, whose own PG1 was 37.
    ui.Clear();
    Click(*wizard->CommandWriteResult);
    EXPECT_EQ(Shown(), std::vector<std::string>{"0408"});
    EXPECT_EQ(AmpValue("PG1"), "45");

    // Entered again while done, the list stays; another adopted result builds it anew.
    ASSERT_TRUE(ProcessEachFrame(*wizard, *wizard, 6));
    EXPECT_EQ(list.TextMatrix(pg1, 6), "45");
    ShowPage(5);
    wizard->OnGsHea.UserResult = 4;
    Click(*wizard->CommandSelectBestOnGs);
    ASSERT_TRUE(ProcessEachFrame(*wizard, *wizard, 6));
    // The unchanged row count supports the use of the old `pg1` row number in the next check,
    // although the list has been built again.
    EXPECT_EQ(static_cast<std::size_t>(list.Rows()), 1 + 3 + parameters);
    EXPECT_EQ(list.TextMatrix(pg1, 6), "80");
}

}  // namespace online_final_pages_test
}  // namespace twr::advgs
