// The F/B tuning page's routines with a recording page: what the charts are given, which cells
// open and with which editor, how an entry is checked, stored and followed by the recompute, the
// cursor read-out and the hand-over of the tuned values to the searched parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "advgs/records/hea_init.h"
#include "advgs/wizard/fb_page.h"
#include "fb_machine_fixture.h"

namespace twr::test {
namespace fb_page_test {

using kinemath::EntryId;

// One PlotCurve call, kept by value. The vectors are copies, so a later change to the loop
// responses does not reach a curve already recorded; a test that finds the new values here knows
// the page was drawn again.
struct FbPlotted {
    int chart, series;
    std::vector<double> x, y;
    std::int32_t colour;
};

// The page's controls as the routines see them: a grid of identified rows, the editor, two
// charts keeping what they were given, and the cursor tools.
class RecordingFbPage : public advgs::FbTunePageView {
public:
    // One list entry stands for a page on which no tuning has run, and an accepted entry then
    // recomputes nothing. Tests that need the recompute set entries to 6, the length of the list
    // after a run.
    int position = 0, display = 0, entries = 1;
    std::vector<FbPlotted> plotted;
    std::vector<int> cleared, scaled;
    std::map<int, std::int32_t> rowIds;
    std::map<int, bool> groupRows;
    // The list starts as "unset" so that a routine that returned before touching the editor can be
    // told from one that set an empty list.
    std::string editText, comboList = "unset", cellText;
    int comboIndex = -1;
    bool typedStyle = false;
    int refreshes = 0;
    std::vector<int> refreshedKinds;
    std::vector<std::string> displayList;
    int dialogs = 0;
    // Plays the user while the dialog is open. It runs inside ShowInertiaRatioDialog, so whatever
    // it writes to the edit record or the cancel flag is in place when the page routine continues.
    std::function<void()> onDialog;
    // Each switch in its order: {true, false} means one switch on and one back off, and an empty
    // list means the pointer was never touched.
    std::vector<bool> hourglass;
    std::array<bool, 2> cursorOn{};
    std::array<double, 2> cursorX{};
    std::array<double, 2> axisMin{}, axisMax{};
    std::array<bool, 2> logAxis{};
    std::vector<std::array<double, 3>> readouts;
    int closes = 0;

    int ChosenPosition() const override { return position; }
    int ChosenDisplay() const override { return display; }
    int DisplayEntryCount() const override { return entries; }
    // Removes the curves of one chart and leaves the other's. Series returns the first match, so
    // without the removal a redraw would still be answered with the old curve of that number.
    void ClearChartSeries(int chart) override {
        cleared.push_back(chart);
        std::erase_if(plotted, [&](const FbPlotted& p) { return p.chart == chart; });
    }
    void PlotCurve(int chart, int series, const std::vector<double>& xHz, const std::vector<double>& y,
                   std::int32_t colour) override {
        // Appends without replacing a curve of the same number. A redraw that did not clear its
        // chart first would therefore show up as a higher SeriesCount.
        plotted.push_back({chart, series, xHz, y, colour});
    }
    void AutoScaleChart(int chart) override { scaled.push_back(chart); }
    // Points into the plotted list, so the result holds only until the next PlotCurve or
    // ClearChartSeries. A number that was not drawn gives null, which tests must rule out before
    // they dereference it.
    const FbPlotted* Series(int chart, int series) const {
        for (const FbPlotted& p : plotted)
            if (p.chart == chart && p.series == series) return &p;
        return nullptr;
    }
    // A missing series gives an empty vector, not an error; the cursor search meets this case when
    // the chosen position has no points.
    std::vector<double> SeriesX(int chart, int series) const override {
        const FbPlotted* p = Series(chart, series);
        return p ? p->x : std::vector<double>{};
    }
    std::vector<double> SeriesY(int chart, int series) const override {
        const FbPlotted* p = Series(chart, series);
        return p ? p->y : std::vector<double>{};
    }
    int SeriesCount(int chart) const override {
        return static_cast<int>(
            std::count_if(plotted.begin(), plotted.end(), [&](auto& p) { return p.chart == chart; }));
    }
    void BottomAxisRange(int chart, double& minimum, double& maximum) const override {
        // Charts are 0 (gain) and 1 (phase). The index goes straight into a two-element array, so
        // another number must not be passed.
        minimum = axisMin[static_cast<std::size_t>(chart)];
        maximum = axisMax[static_cast<std::size_t>(chart)];
    }
    bool BottomAxisLogarithmic(int chart) const override { return logAxis[static_cast<std::size_t>(chart)]; }
    // The xor flips the flag and yields its new state: true from the first click, false from the
    // second. The caller can tell from the result whether to read a point or close the read-out.
    bool ToggleCursor(int chart) override { return cursorOn[static_cast<std::size_t>(chart)] ^= true; }
    double CursorX(int chart) const override { return cursorX[static_cast<std::size_t>(chart)]; }
    void SetCursorX(int chart, double x) override { cursorX[static_cast<std::size_t>(chart)] = x; }
    void ShowCursorReadout(const std::array<double, 3>& r) override { readouts.push_back(r); }
    void CloseCursorReadout() override { ++closes; }

    // A row the test did not describe is no group row and carries identifier 0, so each case sets
    // up only the row it edits.
    bool IsGroupRow(int row) const override { return groupRows.count(row) ? groupRows.at(row) : false; }
    std::int32_t RowData(int row) const override { return rowIds.count(row) ? rowIds.at(row) : 0; }
    // One text serves for all cells, whatever row and column are asked for. It stands for what the
    // edited cell showed before the entry, which is how an unchanged entry is recognised.
    std::string CellText(int, int) const override { return cellText; }
    std::string EditText() const override { return editText; }
    void SetEditText(const std::string& text) override { editText = text; }
    int ComboIndex() const override { return comboIndex; }
    void SetComboList(const std::string& list) override { comboList = list; }
    void SetTypedEntryStyle(bool on) override { typedStyle = on; }
    bool RefreshGrid(int kind) override {
        ++refreshes;
        refreshedKinds.push_back(kind);
        return true;
    }
    // Moves the choice and the entry count along with the list, so a chart drawn after this call
    // already uses the newly chosen display.
    void SetDisplayList(const std::vector<std::string>& list, int chosen) override {
        displayList = list;
        display = chosen;
        entries = static_cast<int>(list.size());
    }
    void ShowInertiaRatioDialog() override {
        ++dialogs;
        if (onDialog) onDialog();
    }
    void SetHourglass(bool on) override { hourglass.push_back(on); }
};

// Holds the wizard state, the page and the per-position data that the routines take as arguments.
// machines and curves run in parallel, index k being position k in both.
class FbPageTest : public FbMachineFixture {
protected:
    // The presets are globals outside the wizard state, so Fresh does not set them again between
    // the rows of a table. Set 1 (7.0 and 30.0) belongs to the first entry of the level list, as
    // the test of entry 10 shows.
    void SetUp() override {
        FbMachineFixture::SetUp();
        advgs::MarginPresetGain1 = "7.0";
        advgs::MarginPresetPhase1 = "30.0";
        advgs::MarginPresetGain2 = "12.0";
        advgs::MarginPresetPhase2 = "45.0";
        Fresh();
    }
    // The page as a fresh wizard shows it: one position, nothing finished, OK to every question.
    void Fresh() {
        // Assigning new objects drops whatever the previous table row left behind. Tests call
        // Fresh inside their loops, so the rows do not depend on their order.
        s = advgs::WizardState{};
        page = RecordingFbPage{};
        machines.clear();
        curves.clear();
        // The finished flags are global, and replacing the wizard state above does not clear them.
        // A flag left set would bring up the discard question in the next case.
        advgs::HeaPageDone.fill(false);
        // PlotFBResult draws nothing while this is false, so the chart checks would find no curves
        // without it.
        s.WindowReady = true;
        s.WizardText[5] = "F/B tuning";
        s.WizardText[6] = "off-line search";
        s.WizardText[7] = "on-line search";
        // Gives texts 119 to 124 the values "T119" to "T124". The display list is built from them,
        // so its expected contents can be read straight from the indexes.
        for (int t = 119; t <= 124; ++t) s.WizardText[static_cast<std::size_t>(t)] = "T" + std::to_string(t);
        s.WizardText[133] = "High gain";
        s.WizardText[134] = "Normal";
        s.FbTuneHea = FbTuneHeaFor(1);
        auto& r = s.FbTuneHea;
        // Limits for the typed entries: a gain margin of 31 lies above 30.0 and is refused, while
        // 8 is accepted and stored as "8.0".
        r.Margins.GainMargin.Range = "1.0-30.0";
        r.Margins.PhaseMargin.Range = "10.0-80.0";
        // Limits by abbreviation. Those ending in h belong to rows of hexadecimal digits, so FILT
        // accepts "12" as 0012 but refuses "0200", which lies above 0112h.
        const std::map<std::string, std::string> ranges = {
            {"GD2", "0.0-300.0"},   {"PG1", "1-2000"},      {"PG2", "1-1000"},      {"VG2", "20-65535"},
            {"VIC", "0.1-1000.0"},  {"FILT", "0000-0112h"}, {"VRFT", "0000-0012h"}, {"NH1", "10-4500"},
            {"NHQ1", "0000-0330h"}, {"NH2", "10-4500"},     {"NHQ2", "0000-0332h"}, {"LPF", "100-18000"},
            {"VRF1", "0.1-100.0"},  {"VRF2", "0.1-100.0"},  {"VFBF", "0000-0110h"}};
        // Goes through pointers to the three tables so that the record's own rows are changed, not
        // copies. The lookup throws for an abbreviation without a limit, so a row added to the
        // fixture's record has to be added to the map too.
        for (auto* table : {&r.GainRows, &r.FilterRows, &r.VibSupRows})
            for (advgs::HeaParamRow& row : *table) row.Range = ranges.at(row.Abbrev);
        ui.Clear();
        for (int k = 0; k < 40; ++k) ui.PushButton(1);
    }
    // Clears the global flags before the base fixture winds down, so a finished page does not
    // carry over into another test of the same process.
    void TearDown() override {
        advgs::HeaPageDone.fill(false);
        FbMachineFixture::TearDown();
    }
    // One editable row 5 of the identifier, the editor holding `typed`.
    void Edit(std::int32_t id, const std::string& typed, bool& cancel) {
        page.rowIds[5] = id;
        page.editText = typed;
        // Reset for each call, so a true afterwards comes from this entry. Column 3 in the call
        // below is the value column, the one the before-edit test finds open.
        cancel = false;
        advgs::FbTuneValidateEdit(s, pages, page, machines, curves, 5, 3, cancel);
    }
    // Reads a value by its abbreviation, so the expectations do not depend on which table holds
    // the row or where it stands there.
    std::string Value(const std::string& abbrev) const {
        advgs::HeaParamRow row;
        advgs::GetHeaParam(row, s.FbTuneHea, abbrev);
        return row.Value;
    }
    // Three positions of known lists: measured x = 2 pi (j + 1) k, the model's and each loop curve
    // told apart by their gains.
    void ThreePositions() {
        // Only measured, model and second loop curves are filled. Tests using this data can
        // therefore choose display 0 (measured), 2 (second loop curve) or 5 (model); the other
        // curve sets stay empty.
        s.FbTuneHea.PositionCount = 3;
        machines.assign(3, advgs::HeaMachineData{});
        curves.assign(3, advgs::FbLoopResponse{});
        for (std::size_t k = 0; k < 3; ++k) {
            auto& m = machines[k];
            for (int j = 0; j < 4; ++j) {
                // For position 2 and j = 0 this is 6.283185308 x 1 x 3 = 18.849555924 rad/s, drawn
                // at 3 Hz; its four points lie at 3, 6, 9 and 12 Hz.
                m.Freq.push_back(6.283185308 * (j + 1) * (k + 1.0));
                m.Gain.push_back(-10.0 * static_cast<double>(k));
                m.Phase.push_back(-90.0);
                m.ModelFreq.push_back(m.Freq.back());
                m.ModelGain.push_back(500.0 + static_cast<double>(k));
                m.ModelPhase.push_back(-91.0);
            }
            curves[k].Freq2 = m.Freq;
            curves[k].Gain2 = std::vector<double>(4, 200.0 + static_cast<double>(k));
            curves[k].Phase2 = std::vector<double>(4, -120.0);
        }
    }

    advgs::WizardState s;
    advgs::WizardPageView pages;
    RecordingFbPage page;
    std::vector<advgs::HeaMachineData> machines;
    std::vector<advgs::FbLoopResponse> curves;
};

// Three positions give four series per chart: 0 to 2 are the positions in order, and 3 repeats the
// chosen one. Being drawn last, the repeat is not hidden where curves cross. The gain of position
// 2 tells which data was taken: -10 x 2 = -20 measured, 202 loop, 502 model.
TEST_F(FbPageTest, EveryPositionIsDrawnWithTheChosenOneOnTopInBlue) {
    ThreePositions();
    page.position = 1;
    struct Case {
        int display;
        double gainOfPosition2;
    };
    for (const Case c : {Case{0, -20.0}, Case{2, 202.0}, Case{5, 502.0}}) {
        SCOPED_TRACE(c.display);
        page.display = c.display;
        ASSERT_TRUE(advgs::PlotFBResult(s, machines, curves, page));
        for (int chart : {0, 1}) {
            SCOPED_TRACE(chart);
            ASSERT_EQ(page.SeriesCount(chart), 4);
            // With position 1 chosen, series 1 and its repeat, series 3, carry the chosen colour,
            // and series 0 and 2 the ordinary one.
            const std::int32_t colours[4] = {advgs::kFbCurveColour, advgs::kFbChosenColour, advgs::kFbCurveColour,
                                             advgs::kFbChosenColour};
            for (int series = 0; series < 4; ++series) EXPECT_EQ(page.Series(chart, series)->colour, colours[series]);
            // Series 3 is position 1 again; x in Hz.
            EXPECT_EQ(page.Series(chart, 3)->y, page.Series(chart, 1)->y);
            // The tolerance of 1e-12 ties the drawing to the divisor 6.283185308 used in the data.
            // Dividing by a more exact 2 pi would move 3 Hz by about 4e-10 and fail here.
            const std::vector<double>& x = page.Series(chart, 2)->x;
            ASSERT_EQ(x.size(), 4u);
            for (std::size_t j = 0; j < 4; ++j) EXPECT_NEAR(x[j], 3.0 * static_cast<double>(j + 1), 1e-12);
        }
        EXPECT_EQ(page.Series(0, 2)->y.front(), c.gainOfPosition2);
    }
    // Three displays times two charts: each drawing scales both charts once.
    EXPECT_EQ(page.scaled.size(), 6u);
    // Before the window is ready nothing is drawn.
    page.plotted.clear();
    s.WindowReady = false;
    // A window that is not ready is no failure: the routine returns true and simply leaves the
    // charts empty.
    EXPECT_TRUE(advgs::PlotFBResult(s, machines, curves, page));
    EXPECT_TRUE(page.plotted.empty());
}

// Separates two kinds of refusal. A group row or a column other than 3 is turned away before the
// editor is touched, so the list stays "unset"; identifiers 13 and 31 are refused with the list
// already emptied.
TEST_F(FbPageTest, OnlyTheValueCellOfAnItemRowOfThisPageOpens) {
    struct Case {
        std::int32_t id;
        bool group;
        int col;
        bool cancel;
        const char* list;
    };
    // Identifier 10 is the tuning level and opens with texts 133 and 134 joined by a bar. 11, 21
    // and 30 open for typing with an empty list. 17 appears twice, once as a group row and once in
    // column 2, to show that a valid identifier alone is not enough.
    const Case cases[] = {
        {10, false, 3, false, "High gain|Normal"},
        {11, false, 3, false, ""},
        {21, false, 3, false, ""},
        {30, false, 3, false, ""},
        {13, false, 3, true, ""},
        {17, true, 3, true, "unset"},
        {17, false, 2, true, "unset"},
        {31, false, 3, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A new page for each row brings back "unset" and the typed style's false; otherwise the
        // result of the row before could pass for this one's.
        page = RecordingFbPage{};
        page.rowIds[4] = c.id;
        page.groupRows[4] = c.group;
        bool cancel = false;
        advgs::FbTuneBeforeEdit(s, page, 4, c.col, cancel);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(page.comboList, c.list);
        // The typed style goes on for all cells that open, the one with a list included, and stays
        // off for the refused ones.
        EXPECT_EQ(page.typedStyle, !c.cancel);
    }
}

// Follows an entry through check, formatting and storing. An accepted one appears in its final
// form both in the editor and in the record; a refused one stays in the editor as typed, and the
// record keeps its earlier value.
TEST_F(FbPageTest, AnEntryIsCheckedFormattedAndStored) {
    struct Row {
        std::int32_t id;
        const char* typed;
        bool cancel;
        const char* editor;
        const char* stored;  // the row's value, or the margin's
    };
    // Some rows need a second look: "12.34" for VIC lies within 0.1 to 1000.0 and is still refused
    // for its second decimal, while "5" for GD2 becomes "5.0". An empty text is refused like
    // letters are.
    const Row rows[] = {
        {21, "12", false, "0012", "0012"},    {26, "21", false, "0021", "0021"},
        {21, "12G", true, "12G", "0001"},     {21, "0200", true, "0200", "0001"},
        {11, "8", false, "8.0", "8.0"},       {11, "31", true, "31", "12.0"},
        {12, "50.0", false, "50.0", "50.0"},  {17, "45", false, "45", "45"},
        {17, "abc", true, "abc", "20"},       {17, "", true, "", "20"},
        {20, "12.34", true, "12.34", "30.0"}, {16, "5", false, "5.0", "5.0"},
    };
    for (const Row& c : rows) {
        SCOPED_TRACE(std::string(c.typed) + " for " + std::to_string(c.id));
        Fresh();
        bool cancel = false;
        Edit(c.id, c.typed, cancel);
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(page.editText, c.editor);
        // Picks the field the identifier writes to. 11 and 12 are margins outside the three
        // tables; the last branch, GD2, serves identifier 16.
        const std::string stored = c.id == 11   ? s.FbTuneHea.Margins.GainMargin.Value
                                   : c.id == 12 ? s.FbTuneHea.Margins.PhaseMargin.Value
                                   : c.id == 21 ? Value("FILT")
                                   : c.id == 26 ? Value("NHQ2")
                                   : c.id == 17 ? Value("PG1")
                                   : c.id == 20 ? Value("VIC")
                                                : Value("GD2");
        EXPECT_EQ(stored, c.stored);
        // Typing a GD2 switches the inertia mode to 1, so that the typed value counts from then on
        // and not the ratio the amplifier identified. The other entries leave the mode at 0.
        EXPECT_EQ(s.FbTuneHea.InertiaMode, c.id == 16 ? 1 : 0);
        // An accepted entry redraws the grid once, and a refused one leaves it alone, since
        // nothing in the record has changed.
        EXPECT_EQ(page.refreshes, c.cancel ? 0 : 1);
        EXPECT_TRUE(page.hourglass.empty()) << "no run yet: nothing recomputed";
    }
    // The tuning level sets both margins to its preset.
    Fresh();
    // The level is taken from the list index: entry 0 selects preset 1, so one choice fills both
    // margins with 7.0 and 30.0.
    page.comboIndex = 0;
    bool cancel = false;
    Edit(10, "High gain", cancel);
    EXPECT_EQ(s.FbTuneHea.Margins.GainMargin.Value, "7.0");
    EXPECT_EQ(s.FbTuneHea.Margins.PhaseMargin.Value, "30.0");
}

// A mistyped or unchanged entry never asks to discard the later results (as first written the
// question came before the check, so OK discarded them for nothing).
TEST_F(FbPageTest, OnlyAValidChangeAsksToDiscardTheLaterResults) {
    // One row per way out: a refused text, the unchanged value, a change confirmed with OK (1) and
    // a change answered with Cancel (2). Only the confirmed one reaches the record and drops the
    // later results.
    struct Case {
        const char* typed;
        int answer;  // to "0420"
        bool asked, cancel, resultsKept;
        const char* pg1;
    };
    const Case cases[] = {
        {"abc", 1, false, true, true, "20"},
        {"20", 1, false, false, true, "20"},
        {"35", 1, true, false, false, "35"},
        {"35", 2, true, false, true, "20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " answered " + std::to_string(c.answer));
        Fresh();
        // Fresh has queued forty OK answers. They must go first, or the question would be answered
        // by one of those and not by the case's own button.
        ui.Clear();
        ui.PushButton(c.answer);
        advgs::HeaPageDone[3] = advgs::HeaPageDone[4] = true;
        // The row's current value, 20, as the grid shows it. An entry of "20" therefore counts as
        // unchanged and passes without a question.
        page.cellText = "20";
        bool cancel = false;
        Edit(17, c.typed, cancel);
        EXPECT_EQ(Shown(), c.asked ? std::vector<std::string>{"0420"} : std::vector<std::string>{});
        // Answering Cancel still leaves cancel false: the edit ends normally with the old text put
        // back, where a mistyped entry keeps the editor open.
        EXPECT_EQ(cancel, c.cancel);
        EXPECT_EQ(advgs::HeaPageDone[4], c.resultsKept);
        EXPECT_TRUE(advgs::HeaPageDone[3]) << "the tuning page stays finished";
        EXPECT_EQ(Value("PG1"), c.pg1);
        if (c.answer == 2) {
            EXPECT_EQ(page.editText, "20") << "the cell's text back in the editor";
        }
    }
}

// After a run, a changed load inertia makes the models and loop responses stale but must not alter
// the tuned gains. The call counts show the path taken: one identification, one loop computation,
// no tuning.
TEST_F(FbPageTest, AGd2EntryAfterARunIdentifiesTheModelsAndRecomputesTheLoopsWithoutTuning) {
    machines = {FbMeasuredMachine({1e-4, 3e-4, 75.7985618004, 0.0150796447372})};
    ASSERT_TRUE(advgs::RunFbTuning(s.FbTuneHea, machines, curves, advgs::kFbTuneFull));
    const std::string vg2 = Value("VG2");
    // A copy is needed, because the recompute writes new responses into curves.
    const std::vector<double> gainBefore = curves[0].Gain1;
    // Counts are taken after the first run, which makes calls of its own; only the differences
    // belong to the edit.
    const int identified = kinemath::test::Calls(EntryId::VXRD_F2DSS_1);
    const int tuned = kinemath::test::Calls(EntryId::KC_FBGainTune_1);
    const int loops = kinemath::test::Calls(EntryId::KC_PVloopFR);
    // Six entries mark the page as having results, which lets the entry start the recompute, and
    // display 1 shows the first loop curve, Gain1.
    page.entries = 6;
    page.display = 1;
    bool cancel = false;
    Edit(16, "1.5", cancel);
    ASSERT_FALSE(cancel);
    EXPECT_EQ(s.FbTuneHea.InertiaMode, 1);
    EXPECT_EQ(kinemath::test::Calls(EntryId::VXRD_F2DSS_1), identified + 1);
    EXPECT_EQ(kinemath::test::Calls(EntryId::KC_FBGainTune_1), tuned);
    EXPECT_EQ(kinemath::test::Calls(EntryId::KC_PVloopFR), loops + 1);
    EXPECT_EQ(Value("VG2"), vg2);
    EXPECT_EQ(page.hourglass, (std::vector<bool>{true, false}));
    // The charts show the new loop: the model of the new load moves the velocity open loop.
    ASSERT_NE(page.Series(0, 0), nullptr);
    EXPECT_EQ(page.Series(0, 0)->y, curves[0].Gain1);
    EXPECT_NE(curves[0].Gain1, gainBefore);
    EXPECT_EQ(page.refreshes, 1);
}

// The value is stored before the recompute is tried. When that fails, the entry stands, the
// earlier display is left in place, and the pointer still returns to normal.
TEST_F(FbPageTest, AFailedRecomputeKeepsTheChartsAndTheGrid) {
    machines = {advgs::HeaMachineData{}};  // no response: the recompute fails
    page.entries = 6;
    bool cancel = false;
    Edit(17, "45", cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(Value("PG1"), "45") << "the record keeps the entry";
    EXPECT_EQ(page.refreshes, 0);
    EXPECT_TRUE(page.plotted.empty());
    EXPECT_EQ(page.hourglass, (std::vector<bool>{true, false}));
}

// Two rules are at work: CalcFBCursolIndex takes the nearest point to a frequency, while the
// button starts from the middle of the axis and goes down to the point below.
TEST_F(FbPageTest, TheCursorReadsTheNearestPointOfTheChosenPosition) {
    ThreePositions();
    page.position = 2;
    ASSERT_TRUE(advgs::PlotFBResult(s, machines, curves, page));  // position 2 at 3, 6, 9, 12 Hz
    struct Case {
        double frequency;
        std::int32_t index;
    };
    // Between 6 and 9 Hz the change comes at 7.5 Hz, so 7.4 gives index 1 and 7.6 gives 2.
    // Frequencies outside the points end at the first or last one: 0 Hz gives 0 and 100 Hz gives
    // 3.
    for (const Case c : {Case{6.0, 1}, Case{7.4, 1}, Case{7.6, 2}, Case{100.0, 3}, Case{0.0, 0}}) {
        // Starts at -1, which is no valid index, so a call that wrote nothing would be noticed.
        std::int32_t index = -1;
        EXPECT_TRUE(advgs::CalcFBCursolIndex(index, 2, c.frequency, page));
        EXPECT_EQ(index, c.index) << c.frequency;
    }
    // The button: the cursor from the middle of the axis (8 Hz) back onto the point below it.
    page.axisMin = {2.0, 2.0};
    // The middle is (2 + 14) / 2 = 8 Hz. The nearest point would be 9 Hz, only 1 Hz away; the 6 Hz
    // read below shows that the button takes the lower point.
    page.axisMax = {14.0, 14.0};
    ASSERT_TRUE(advgs::FbCursorClick(s, page));
    EXPECT_EQ(page.cursorOn, (std::array<bool, 2>{true, true}));
    ASSERT_EQ(page.readouts.size(), 1u);
    EXPECT_NEAR(page.readouts[0][0], 6.0, 1e-12);
    EXPECT_EQ(page.readouts[0][1], -20.0);
    EXPECT_EQ(page.readouts[0][2], -90.0);
    // Again: both cursors off and the read-out closed.
    ASSERT_TRUE(advgs::FbCursorClick(s, page));
    EXPECT_EQ(page.cursorOn, (std::array<bool, 2>{false, false}));
    EXPECT_EQ(page.closes, 1);
    // On a logarithmic axis of 1-100 Hz the middle a person sees is 10 Hz (not 50.5): the point
    // below it, 9 Hz.
    page.logAxis = {true, true};
    // On this axis the middle is the square root of 1 x 100, 10 Hz, between the points at 9 and 12
    // Hz. A middle of 50.5 would lead to the last point, 12 Hz.
    page.axisMin = {1.0, 1.0};
    page.axisMax = {100.0, 100.0};
    ASSERT_TRUE(advgs::FbCursorClick(s, page));
    ASSERT_EQ(page.readouts.size(), 2u);
    EXPECT_NEAR(page.readouts[1][0], 9.0, 1e-12);
    EXPECT_NEAR(page.cursorX[1], 10.0, 1e-12) << "the phase chart's cursor in the middle";
    // A position without points cannot be read.
    page.position = 0;
    // Emptying the list leaves the chosen position without a series; the search then returns false
    // and shows message 0039.
    page.plotted.clear();
    std::int32_t index = 0;
    EXPECT_FALSE(advgs::CalcFBCursolIndex(index, 0, 5.0, page));
    EXPECT_EQ(Shown().back(), "0039");
}

// An unfinished page takes its record from the conditions, a finished one keeps what was tuned.
// GD2 comes from the identified ratio in mode 0 (12.34 becomes "12.3") and from the conditions'
// own row in mode 1.
TEST_F(FbPageTest, EnteringThePageStartsItFromTheConditionsUnlessItIsFinished) {
    struct Case {
        std::int32_t inertiaMode;
        bool finished;
        const char* gd2;
    };
    for (const Case c : {Case{0, false, "12.3"}, Case{1, false, "4.5"}, Case{0, true, "tuned"}}) {
        SCOPED_TRACE(std::to_string(c.inertiaMode) + (c.finished ? " finished" : ""));
        Fresh();
        // The conditions start as a copy with the same tables, and only the values below are then
        // made different, so each expected text points to one source.
        s.ConditionsHea = s.FbTuneHea;
        s.ConditionsHea.InertiaMode = c.inertiaMode;
        s.ConditionsHea.AmpIdent.InertiaRatio = 12.34;
        s.ConditionsHea.GainRows[0].Value = "4.5";
        s.ConditionsHea.GainRows[1].Value = "33";
        s.FbTuneHea.GainRows[0].Value = "tuned";
        advgs::HeaPageDone[3] = c.finished;
        ASSERT_TRUE(advgs::PrepareFbTunePage(s, page));
        EXPECT_EQ(Value("GD2"), c.gd2);
        EXPECT_EQ(Value("PG1"), c.finished ? "20" : "33");
        EXPECT_EQ(page.refreshedKinds, std::vector<int>{0});
        // The list is back to its single first entry even for the finished page; the routine is
        // handed only the state and the page, not the loop responses.
        EXPECT_EQ(page.displayList, std::vector<std::string>{"T119"});
        EXPECT_EQ(page.display, 0);
    }
}

// Takes the button through a cancelled dialog, a failing tuning and a complete run. The pointer
// changes only after the dialog is confirmed, and the grids only after the tuning has succeeded.
TEST_F(FbPageTest, TheRunButtonTunesThroughTheDialogAndFillsGridsListAndCharts) {
    // Kept for the third part, which must start from the same record whatever the failing run
    // wrote into it.
    const advgs::HeaData start = s.FbTuneHea;
    // Cancelled dialog: nothing tuned, nothing shown, the record as it was.
    page.onDialog = [&] {
        // The dialog edits a global working record, not the page's. The 99 must be gone after the
        // cancel, which is why PG1 is still 20 below.
        advgs::HeaEditData.GainRows[1].Value = "99";
        s.AutoTuneCancelFlg = true;
    };
    machines = {FbMeasuredMachine({1e-4, 3e-4, 75.7985618004, 0.0150796447372})};
    EXPECT_FALSE(advgs::FBGainTunening(s, page, machines, curves));
    EXPECT_EQ(page.dialogs, 1);
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Value("PG1"), "20");
    EXPECT_TRUE(page.hourglass.empty());
    EXPECT_EQ(kinemath::test::Calls(EntryId::KC_FBGainTune_1), 0);

    // A failing tuning: the pointer back to normal, no grid touched.
    page.onDialog = [] {};
    // The dialog before left the cancel flag true, and this one does nothing. That the pointer
    // switches at all shows the routine does not act on a flag from an earlier dialog.
    std::vector<advgs::HeaMachineData> empty{advgs::HeaMachineData{}};
    EXPECT_FALSE(advgs::FBGainTunening(s, page, empty, curves));
    EXPECT_EQ(page.hourglass, (std::vector<bool>{true, false}));
    EXPECT_TRUE(page.refreshedKinds.empty());

    // Confirmed: tuned, the searched PG1 from the tuning, every grid, the full list, curve set 1.
    page = RecordingFbPage{};
    s.FbTuneHea = start;
    // The count and the list must agree: the hand-over goes by the count. The parameter starts
    // with PG1's old value of 20, so its match with the tuned row afterwards proves the hand-over.
    s.FbTuneHea.SearchParamCount = 1;
    s.FbTuneHea.SearchParams.resize(1);
    auto& pg1 = s.FbTuneHea.SearchParams[0];
    pg1.Row = s.FbTuneHea.GainRows[1];
    pg1.UpperEnd = 1.5;
    pg1.LowerEnd = 0.5;
    pg1.PointCount = 3;
    page.onDialog = [] { advgs::HeaEditData.VibSupRows[1].Value = "55.5"; };
    ASSERT_TRUE(advgs::FBGainTunening(s, page, machines, curves));
    EXPECT_EQ(Value("VRF1"), "55.5") << "the dialog's record taken back";
    EXPECT_NE(Value("PG1"), "20");
    EXPECT_EQ(s.FbTuneHea.SearchParams[0].Row.Value, Value("PG1"));
    EXPECT_FALSE(s.FbTuneHea.SearchParams[0].Candidates.empty());
    // Each of the three grids is refreshed once, in this order, because a run can change rows in
    // all of the tables.
    EXPECT_EQ(page.refreshedKinds, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(page.displayList, (std::vector<std::string>{"T119", "T120", "T121", "T122", "T123", "T124"}));
    // Entry 1 is chosen after a run, so the charts show the first loop curve and no longer the
    // measured response.
    EXPECT_EQ(page.display, 1);
    ASSERT_NE(page.Series(0, 0), nullptr);
    EXPECT_EQ(page.Series(0, 0)->y, curves[0].Gain1);
    EXPECT_EQ(page.hourglass, (std::vector<bool>{true, false}));
}

// A chart of a logarithmic bottom axis over a plot 500 pixels wide from pixel 40, its axes at
// rows 330 (bottom) and 20 (top).
class LogAxisCanvas : public advgs::FbChartCanvas {
public:
    // The default range spans four decades, 125 pixels each on the 500 pixel plot. Both ends must
    // be above zero for the logarithms.
    double minimum = 1, maximum = 10000;
    bool gridHidden = false;
    std::vector<int> pen;
    std::vector<std::array<int, 4>> lines;
    void HideBottomAxisGrid() override { gridHidden = true; }
    void BottomAxisRange(double& lo, double& hi) const override {
        lo = minimum;
        hi = maximum;
    }
    int BottomAxisPixel(double f) const override {
        // Maps equal ratios to equal distances: with the default range 1000 Hz lies at 40 + 500 x
        // 3 / 4 = 415, and the minimum lies at pixel 40.
        return 40 + static_cast<int>(std::lround(500 * std::log10(f / minimum) / std::log10(maximum / minimum)));
    }
    int BottomAxisRow() const override { return 330; }
    int TopAxisRow() const override { return 20; }
    void SetPen(int style, std::int32_t colour, int width) override { pen = {style, colour, width}; }
    void DrawLine(int x0, int y0, int x1, int y1) override { lines.push_back({x0, y0, x1, y1}); }
};

TEST_F(FbPageTest, TheReferenceLinesStandOnTheirFrequenciesWithinTheAxis) {
    struct Case {
        double minimum, maximum;
        std::vector<double> drawn;
    };
    // The second range shows that a line exactly on either end of the axis is drawn. The third
    // begins above the highest reference line, 4000 Hz, so nothing is drawn and the call still
    // succeeds.
    const Case cases[] = {
        {1, 10000, {1, 2, 4, 6, 8, 10, 20, 40, 60, 80, 100, 200, 400, 600, 800, 1000, 2000, 4000}},
        {10, 1000, {10, 20, 40, 60, 80, 100, 200, 400, 600, 800, 1000}},
        {4500, 9000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minimum);
        LogAxisCanvas canvas;
        canvas.minimum = c.minimum;
        canvas.maximum = c.maximum;
        ASSERT_TRUE(advgs::OnInitialFBThart(canvas));
        EXPECT_TRUE(canvas.gridHidden);
        EXPECT_EQ(canvas.pen, (std::vector<int>{2, 0x808080, 1}));
        ASSERT_EQ(canvas.lines.size(), c.drawn.size());
        for (std::size_t k = 0; k < c.drawn.size(); ++k) {
            const int x = canvas.BottomAxisPixel(c.drawn[k]);
            // The line begins at row 332, two pixels below the bottom axis at 330, and runs up to
            // the top axis at row 20. The order of the lines is checked too, from low to high
            // frequency.
            EXPECT_EQ(canvas.lines[k], (std::array<int, 4>{x, 332, x, 20})) << c.drawn[k] << " Hz";
        }
    }
    // 1 Hz at the left end, 1000 Hz three quarters across the full axis.
    LogAxisCanvas full;
    advgs::OnInitialFBThart(full);
    EXPECT_EQ(full.lines.front()[0], 40);
    EXPECT_EQ(full.lines[15][0], 415);
}

// Values are matched by abbreviation across the tables. Of the three list entries only the first
// two count, so VG2 keeps its empty text although the record has a row for it.
TEST_F(FbPageTest, TheSearchedParametersStartFromTheTunedValues) {
    auto& r = s.FbTuneHea;
    r.SearchParamCount = 2;
    r.SearchParams.resize(3);
    r.SearchParams[0].Row.Abbrev = "PG1";
    r.SearchParams[1].Row.Abbrev = "VRF1";
    r.SearchParams[2].Row.Abbrev = "VG2";  // beyond the count: left alone
    r.GainRows[1].Value = "74";
    r.VibSupRows.push_back(FbRow("VRF1", "48.5"));  // a later row of the abbreviation wins
    EXPECT_TRUE(advgs::SetFBtuneToBasePara(r));
    EXPECT_EQ(r.SearchParams[0].Row.Value, "74");
    EXPECT_EQ(r.SearchParams[1].Row.Value, "48.5");
    EXPECT_EQ(r.SearchParams[2].Row.Value, "");
}

}  // namespace fb_page_test
}  // namespace twr::test
