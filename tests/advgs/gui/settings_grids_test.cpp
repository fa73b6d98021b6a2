// The settings grids of the advanced gain search on a real grid control: the rows the builders
// lay out for each page kind (captions, values, levels, identifiers, colours, collapsed blocks)
// and the edit rules as a person meets them, typing into or choosing in the value cells.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

#include "advgs/display/grid_edit.h"
#include "advgs/display/grid_rows.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/gs_charts.h"
#include "advgs/records/hea_init.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/chart.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/qt_convert.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "support/window_fixture.h"

namespace twr::advgs {
namespace settings_grids_test {

// The marked abbreviation gets a star so that a test can tell which of the two texts a grid column
// shows.
HeaParamRow Param(const std::string& abbrev, const std::string& value, const std::string& range,
                  const std::string& group = "1", const std::string& number = "01") {
    HeaParamRow r;
    r.Abbrev = abbrev;
    r.MarkedAbbrev = abbrev + "*";
    r.Name = abbrev + " name";
    r.GroupNo = group;
    r.ParamNo = number;
    r.Value = value;
    r.Unit = "u";
    r.Range = range;
    return r;
}

SearchParam Searched(const HeaParamRow& row, double upper, double lower) {
    SearchParam p;
    p.Row = row;
    p.UpperEnd = upper;
    p.LowerEnd = lower;
    p.PointCount = 5;
    return p;
}

// A record with the three parameter tables in the order their identifiers follow.
HeaData GridRecord() {
    // Five gain, seven filter and three vibration rows make the 15 parameter rows that the layout
    // test counts.
    HeaData h;
    for (const char* a : {"GD2", "PG1", "PG2", "VG2", "VIC"}) h.GainRows.push_back(Param(a, "10", "1-999"));
    for (const char* a : {"FILT", "NH1", "NHQ1", "NH2", "NHQ2", "VFBF", "LPF"})
        h.FilterRows.push_back(Param(a, "0000", "0000-FFFFh"));
    for (const char* a : {"VRFT", "VRF1", "VRF2"}) h.VibSupRows.push_back(Param(a, "0000", "0000-FFFFh"));
    // A margin item holds frequency, value and range in this order. The values 12.0 and 45.0 are
    // the second preset pair, so a fresh record shows "Normal response".
    h.Margins.GainMargin = {"", "12.0", "1.0-30.0"};
    h.Margins.PhaseMargin = {"", "45.0", "10.0-90.0"};
    h.Target.Overshoot = "100";
    h.Target.OvershootRange = "1-99999";
    h.Target.InPosition = Param("INP", "100", "1-65535", "0", "10");
    h.Target.PulseScale = 1.0;
    h.Target.PulseScaleRange = "0.1-100.0";
    h.SearchParamCount = 2;
    // The ends lie 30 percent above and below the value: 26 and 14 for 20.0, 130 and 70 for 100.
    h.SearchParams = {Searched(Param("VIC", "20.0", "0.1-100.0"), 26.0, 14.0),
                      Searched(Param("PG2", "100", "1-99999"), 130.0, 70.0)};
    h.PositionCount = 2;
    h.Positions.resize(2);
    // This text marks the first position, so a test can see that it survives a change of the
    // position count.
    h.Positions[0].EntryText = "first";
    return h;
}

class GridForm final : public forms::Form {
public:
    GridForm() : Form("grid_test_frm", forms::FormKind::TopLevel) {}
    forms::FlexGrid Grid{*this, "VSFlexGridOffGS"};
    forms::Chart TChartFBtune{*this, "TChartFBtune", 0};
};

class SettingsGridsTest : public test::WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        app::ResetScreenTextService();
        app::LanguageCode = "US";
        ASSERT_EQ(app::LoadMessageFileIndex(), -1);
        ASSERT_EQ(app::LoadTextFileIndex(), -1);
        // The presets are kept as texts, and a typed value must match them letter for letter to be
        // shown as a preset.
        MarginPresetGain1 = "7.0";
        MarginPresetPhase1 = "30.0";
        MarginPresetGain2 = "12.0";
        MarginPresetPhase2 = "45.0";
        hea = GridRecord();
        form.Move(0, 0, 9600, 7200);
        g.Move(0, 0, 9000, 6600);
        g.SetEditable(true);
        // The same two functions see every edit the grid reports, first before an editor opens and
        // then when its entry is to be taken. Setting cancel blocks the first step and refuses the
        // second.
        g.BeforeEdit = [this](int row, int col, bool& cancel) { PrepareGridEdit(view, hea, row, col, cancel); };
        g.ValidateEdit = [this](int row, int col, bool& cancel) {
            ValidateGridEdit(view, hea, row, col, cancel);
            // Keeps the last verdict after the grid has used it. Type and Choose reset it first,
            // so a test does not read the verdict of an earlier entry.
            refused = cancel;
        };
        form.Show();
    }
    void TearDown() override {
        form.Unload();
        WindowFixture::TearDown();
    }

    std::string Caption(int row) const { return g.TextMatrix(row, 2); }
    std::string Value(int row) const { return g.TextMatrix(row, 3); }
    // The search starts below the heading and passes over group rows, so only item rows can match.
    // It gives -1 when no row has the identifier, which the callers check before they use the row.
    int RowOf(std::int32_t id) const {
        for (int r = 1; r < g.Rows(); ++r)
            if (!g.IsGroupRow(r) && g.RowData(r) == id) return r;
        return -1;
    }
    static void Key(QWidget* w, int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        // sendEvent delivers the key at once, so the grid has already reacted when this returns
        // and no event loop has to run.
        QApplication::sendEvent(w, &press);
    }
    // F2 on the cell; true when an editor opened.
    bool Open(int row, int col = 3) {
        g.SetRow(row);
        g.SetCol(col);
        Key(g.Widget(), Qt::Key_F2);
        return g.Editing();
    }
    // The value of row `id` typed over and Enter; the editor's text afterwards (the formatted one)
    // or "" when the entry was taken and the editor closed.
    void Type(std::int32_t id, const std::string& text) {
        refused = false;
        const int row = RowOf(id);
        ASSERT_GT(row, 0) << id;
        ASSERT_TRUE(Open(row)) << id;
        auto* box = qobject_cast<QLineEdit*>(g.EditWindow());
        ASSERT_NE(box, nullptr) << id;
        // The old text is deleted before typing, and the new one goes in key by key, so whatever
        // the editor does on single keys takes part in the test.
        box->selectAll();
        Key(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromStdString(text));
        // The text is read before Enter, so it holds what was typed and not the formatted value:
        // "5" typed for identifier 34 leaves "5" here while the record gets "5.0".
        typedBack = box->text().toStdString();
        Key(box, Qt::Key_Return, "\r");
        // A refused entry leaves the editor open; Escape drops it so that the next entry starts
        // from a closed one.
        if (g.Editing()) Key(g.EditWindow(), Qt::Key_Escape);
    }
    // Entry `index` of the drop-down list of row `id` picked.
    std::vector<std::string> Choose(std::int32_t id, int index) {
        refused = false;
        const int row = RowOf(id);
        // This function returns a value, so the fatal ASSERT macros cannot be used; a missing list
        // is recorded as a failure and the function is left by hand.
        EXPECT_GT(row, 0) << id;
        EXPECT_TRUE(Open(row)) << id;
        auto* combo = qobject_cast<QComboBox*>(g.EditWindow());
        std::vector<std::string> entries;
        if (!combo) {
            ADD_FAILURE() << "no list for " << id;
            return entries;
        }
        // The entries are copied before the choice is made, because the choice may close the
        // editor and take the list with it.
        for (int k = 0; k < combo->count(); ++k) entries.push_back(combo->itemText(k).toStdString());
        combo->setCurrentIndex(index);
        // Changing the index from code does not send activated in Qt, as that signal stands for a
        // user's pick, so it is sent here.
        emit combo->activated(index);
        return entries;
    }

    GridForm form;
    // The order of these members matters: the reference is bound to the form's grid and the view
    // is built on the reference, so the form has to be constructed first.
    forms::FlexGrid& g = form.Grid;
    FlexSettingsGrid view{g};
    HeaData hea;
    bool refused = false;
    std::string typedBack;
};

TEST_F(SettingsGridsTest, EachPageKindLaysOutItsBlocks) {
    // Kind 0 with empty margin results: heading, margin block in rows 1-4, parameters from 5.
    hea.MarginResults.assign(2, HeaMarginSet{});
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 0));
    EXPECT_EQ(Caption(0), "Item");
    EXPECT_EQ(Value(0), "Value");
    // The 21 rows are the heading, four margin rows, the parameter group and its 15 parameters;
    // margin sets without values add no result block.
    EXPECT_EQ(g.Rows(), 21);
    EXPECT_TRUE(g.IsGroupRow(1));
    EXPECT_EQ(g.RowOutlineLevel(1), 1);
    EXPECT_EQ(Caption(1), "Stability margin targets");
    EXPECT_EQ(g.CellBackColorAt(1, 3), forms::FromQColor(forms::ToQColor(kGridButtonFace)));
    const std::vector<std::int32_t> marginIds{10, 11, 12};
    for (int r = 2; r <= 4; ++r) {
        EXPECT_FALSE(g.IsGroupRow(r));
        EXPECT_EQ(g.RowOutlineLevel(r), 2);
        EXPECT_EQ(g.RowData(r), marginIds[static_cast<std::size_t>(r - 2)]);
    }
    EXPECT_EQ(Value(2), "Normal response");
    EXPECT_EQ(Value(3), "12.0");
    EXPECT_EQ(Caption(5), "Parameters");
    // The identifiers do not rise with the rows: 30 stands between 26 and 27, and 22 follows 27. A
    // row must therefore be found by its identifier, not by counting from 16.
    const std::vector<std::int32_t> paramIds{16, 17, 18, 19, 20, 21, 23, 24, 25, 26, 30, 27, 22, 28, 29};
    for (int k = 0; k < 15; ++k) EXPECT_EQ(g.RowData(6 + k), paramIds[static_cast<std::size_t>(k)]) << k;
    EXPECT_EQ(Caption(6), "GD2");
    EXPECT_EQ(Caption(20), "VRF2");

    // Kinds 1 and 2: tuning targets in rows 1-3, the parameter group in row 4, parameters 5-19.
    for (int kind : {1, 2}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(RefreshHeaGrids(view, hea, kind));
        // One row fewer than kind 0, since the targets take three rows where the margins take
        // four.
        EXPECT_EQ(g.Rows(), 20);
        EXPECT_EQ(Caption(1), "Tuning targets");
        EXPECT_EQ(g.RowData(2), 14);
        EXPECT_EQ(Value(2), "100");
        EXPECT_EQ(g.RowData(3), 15);
        EXPECT_TRUE(g.IsGroupRow(4));
        EXPECT_EQ(g.RowData(5), 16);
        EXPECT_EQ(g.RowData(19), 29);
    }
    // The first visible row survives the rebuild.
    g.SetRowHeight(-1, 600);
    g.SetTopRow(6);
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 1));
    EXPECT_EQ(g.TopRow(), 6);
    // Another kind: the heading alone.
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 3));
    EXPECT_EQ(g.Rows(), 1);
}

TEST_F(SettingsGridsTest, WithoutTheScreenTextsTheGridStaysAsItWas) {
    // A kind 1 page is built first, so its 20 rows and its caption can show later that the failed
    // build of kind 0 changed nothing.
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 1));
    app::ResetScreenTextService();
    Answer(1);
    EXPECT_FALSE(RefreshHeaGrids(view, hea, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
    EXPECT_EQ(g.Rows(), 20);
    EXPECT_EQ(Caption(1), "Tuning targets");
}

TEST_F(SettingsGridsTest, ThePresetRowComparesTheMarginTexts) {
    struct Case {
        const char* gain;
        const char* phase;
        const char* shown;
    };
    // Both texts of a pair have to match. "7" equals 7.0 as a number but not as a text, and 7.0
    // with 45.0 mixes the two pairs, so both show "Typed values".
    for (const Case& c : {Case{"7.0", "30.0", "High response"}, Case{"12.0", "45.0", "Normal response"},
                          Case{"7", "30.0", "Typed values"}, Case{"7.0", "45.0", "Typed values"}}) {
        SCOPED_TRACE(c.gain);
        hea.Margins.GainMargin.Value = c.gain;
        hea.Margins.PhaseMargin.Value = c.phase;
        hea.MarginResults.clear();
        ASSERT_TRUE(RefreshHeaGrids(view, hea, 0));
        EXPECT_EQ(Value(RowOf(10)), c.shown);
        // The cell shows the value formatted to one decimal, so "7" appears as "7.0" although the
        // preset row was compared with the raw text.
        EXPECT_EQ(Value(RowOf(11)), vb::Format(vb::CDbl(c.gain), "#0.0"));
    }
}

// The summary takes the smallest gain margin and the smallest phase margin each with its own
// frequency, the earliest of equal ones; then one collapsed block per position.
TEST_F(SettingsGridsTest, MarginResultsShowASummaryAndOneCollapsedBlockPerPosition) {
    const auto set = [](const char* gf, const char* g, const char* pf, const char* p) {
        HeaMarginSet m;
        m.GainMargin = {gf, g, ""};
        m.PhaseMargin = {pf, p, ""};
        return m;
    };
    // The smallest gain margin 8.0 occurs twice, at 200 and 300, and the smallest phase margin
    // 35.0 belongs to the third set. The summary therefore combines values from two different
    // sets.
    hea.MarginResults = {set("100", "9.0", "50", "40.0"), set("200", "8.0", "60", "50.0"),
                         set("300", "8.0", "70", "35.0")};
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 0));
    // Rows 5-9: the summary (group, gain margin, its frequency, phase margin, its frequency).
    EXPECT_EQ(Caption(5), "Stability margins found");
    EXPECT_EQ(g.RowData(6), 73);
    EXPECT_EQ(Value(6), "8.0");
    EXPECT_EQ(Value(7), "200.0") << "the first of the equal smallest gain margins";
    EXPECT_EQ(Value(8), "35.0");
    EXPECT_EQ(Value(9), "70.0") << "only the phase item of the later element";
    for (int n = 1; n <= 3; ++n) {
        // Each block has a group row and four item rows, so the groups are in rows 10, 15 and 20
        // and the parameters follow in row 25.
        const int head = 5 + 5 * n;
        SCOPED_TRACE(n);
        EXPECT_TRUE(g.IsGroupRow(head));
        EXPECT_EQ(Caption(head), "Position" + std::to_string(n));
        EXPECT_TRUE(g.IsCollapsed(head));
        for (int r = head + 1; r <= head + 4; ++r) EXPECT_TRUE(g.IsRowHidden(r));
    }
    // The gain frequency is the second item of a block, two rows below its group row: 12 for the
    // first position and 17 for the second.
    EXPECT_EQ(Value(12), "100.0");
    EXPECT_EQ(Value(17), "200.0");
    EXPECT_EQ(Caption(25), "Parameters");
    EXPECT_FALSE(g.IsRowHidden(26));
    EXPECT_FALSE(g.IsCollapsed(5));

    // A later element without a margin cannot be compared: "0039", false.
    hea.MarginResults[2].GainMargin.Value = "";
    Answer(1);
    EXPECT_FALSE(RefreshHeaGrids(view, hea, 0));
    EXPECT_EQ(Shown(), std::vector<std::string>{"0039"});
}

TEST_F(SettingsGridsTest, ALongMarginTitleWrapsInATallerRow) {
    g.SetRows(1);
    g.SetCols(4);
    std::int16_t row = 1;
    // The row goes in as the first row to write and comes back as the last one written: a group
    // row and three items starting at 1 give 4.
    AddMarginBlock(view, hea.Margins, row, 0, std::string(40, 'x'), 0);
    EXPECT_EQ(row, 4);
    const int normal = g.RowHeight(1);
    // Because the counter stands on the last row written, it has to be moved on before another
    // block is added, or that block would start on top of row 4.
    ++row;
    // One character more than before crosses the limit: 40 characters keep the normal height, 41
    // give about 500 twips. The tolerance of 15 twips is one pixel.
    AddMarginBlock(view, hea.Margins, row, 0, std::string(41, 'x'), 0);
    EXPECT_NEAR(g.RowHeight(5), 500, 15);
    EXPECT_TRUE(g.WordWrap());
    EXPECT_NE(normal, g.RowHeight(5));
}

TEST_F(SettingsGridsTest, ParameterListAndFinalBlocksNameTheGroupOfEachRow) {
    g.SetRows(1);
    g.SetCols(9);
    // The group number selects the letter in front of the parameter number: 10 gives PS, 5 gives
    // PF and 4 gives PE. The rows with group "0" and a blank group are left out, so three of the
    // five remain below the title and the counter ends at 4.
    const std::vector<HeaParamRow> rows{Param("BLK", "000C", "", "0", "19"), Param("XX", "1", "", " ", "01"),
                                        Param("SSP", "1", "", "10", "03"), Param("FFF", "2", "", "5", "07"),
                                        Param("NH1", "4500", "", "4", "01")};
    std::int16_t row = 1;
    AddParamListRows(view, "Gains", rows, row);
    EXPECT_EQ(row, 4);
    EXPECT_EQ(Caption(1), "Gains");
    EXPECT_EQ(Caption(2), "PS03");
    EXPECT_EQ(g.TextMatrix(2, 3), "SSP*");
    EXPECT_EQ(Caption(3), "PF07");
    EXPECT_EQ(Caption(4), "PE01");
    EXPECT_EQ(g.TextMatrix(4, 5), "4500");

    // The final block: a value that differs as text from its partner is painted.
    const std::vector<HeaParamRow> finals{Param("PG1", "100", "", "1", "07"), Param("NH1", "4500", "", "4", "01")};
    std::vector<HeaParamRow> partners = finals;
    // Equal as a number but different as a text, which is enough for the row to be painted; the
    // second row has the same text on both sides and stays plain.
    partners[0].Value = "100.0";
    g.SetRows(1);
    row = 1;
    AddParamBlockRows(view, "Final", finals, partners, row);
    EXPECT_EQ(Caption(2), "PB07");
    EXPECT_EQ(Caption(3), "PE01");
    // The partner's value is in column 5 and the row's own value in column 6.
    EXPECT_EQ(g.TextMatrix(2, 5), "100.0");
    EXPECT_EQ(g.TextMatrix(2, 6), "100");
    EXPECT_EQ(g.CellBackColorAt(2, 8), kGridChangedRow);
    EXPECT_NE(g.CellBackColorAt(3, 8), kGridChangedRow);
}

TEST_F(SettingsGridsTest, GroupRowsCaptionsAndUnlistedRowsAreNotEditable) {
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 0));
    EXPECT_FALSE(Open(1)) << "group row";
    EXPECT_FALSE(Open(RowOf(11), 2)) << "caption column";
    EXPECT_FALSE(Open(RowOf(16))) << "parameter rows have no rule";
    // An editable row in the same grid shows that the refusals above come from the rules and not
    // from a grid that opens no editor at all.
    EXPECT_TRUE(Open(RowOf(11)));
    // An emptied editor is refused, the editor stays open.
    auto* box = qobject_cast<QLineEdit*>(g.EditWindow());
    ASSERT_NE(box, nullptr);
    box->clear();
    Key(box, Qt::Key_Return, "\r");
    EXPECT_TRUE(g.Editing());
    // The record keeps its old value, as it is written only when an entry is taken.
    EXPECT_EQ(hea.Margins.GainMargin.Value, "12.0");
}

TEST_F(SettingsGridsTest, TypedValuesAreCheckedFormattedAndStored) {
    ASSERT_TRUE(RefreshHeaGrids(view, hea, 0));
    // The entry is checked against the item's range 1.0-30.0 and formatted to one decimal before
    // it is stored, so 8 becomes "8.0" while 31 is refused and leaves the record alone.
    Type(11, "8");
    EXPECT_FALSE(refused);
    EXPECT_EQ(hea.Margins.GainMargin.Value, "8.0");
    EXPECT_EQ(Value(RowOf(11)), "8.0") << "the formatted text goes into the cell";
    Type(11, "31");
    EXPECT_TRUE(refused);
    EXPECT_EQ(hea.Margins.GainMargin.Value, "8.0");
    // The preset list: the third entry keeps both values, the first sets its pair.
    EXPECT_EQ(Choose(10, 2), (std::vector<std::string>{"High response", "Normal response", "Typed values"}));
    EXPECT_EQ(hea.Margins.GainMargin.Value, "8.0");
    Choose(10, 0);
    EXPECT_EQ(hea.Margins.GainMargin.Value, "7.0");
    EXPECT_EQ(hea.Margins.PhaseMargin.Value, "30.0");

    // A searched parameter's rows in the detail block (kind 2 adds the judge row).
    g.SetRows(1);
    std::int16_t row = 1;
    AddSearchParamBlock(view, hea, row, 2);
    // Twelve rows: the group row, the judge row and five rows for each of the two searched
    // parameters. The identifiers of the second parameter are those of the first plus 100, so 34
    // and 134 are both values.
    EXPECT_EQ(row, 12);
    EXPECT_EQ(g.RowData(2), 32);
    EXPECT_EQ(Value(RowOf(33)), "VIC");
    EXPECT_EQ(Value(RowOf(35)), "26");
    EXPECT_EQ(Value(RowOf(137)), "5");
    EXPECT_FALSE(Open(RowOf(133))) << "the abbreviation";
    // A new value moves both ends with it, here to 5 * 1.3 = 6.5 at the top, and the candidates
    // are made anew for the five points. The decimals follow the parameter's range: 0.1-100.0
    // gives "5.0", while 1-99999 leaves "5" for the second parameter.
    Type(34, "5");
    EXPECT_EQ(hea.SearchParams[0].Row.Value, "5.0");
    EXPECT_EQ(typedBack, "5");
    EXPECT_NEAR(hea.SearchParams[0].UpperEnd, 6.5, 1e-9) << "the range follows the new value";
    EXPECT_EQ(hea.SearchParams[0].Candidates.size(), 5u);
    Type(134, "5");
    EXPECT_EQ(hea.SearchParams[1].Row.Value, "5");
    // The ends: equal to the other end is taken, beyond it refused.
    const double lower = hea.SearchParams[1].LowerEnd;
    // The upper end may come down as far as the lower end, which leaves a range of zero width; one
    // less would turn the range round and is refused with the old end kept.
    Type(135, vb::CStr(lower));
    EXPECT_FALSE(refused);
    EXPECT_EQ(hea.SearchParams[1].UpperEnd, lower);
    Type(136, vb::CStr(lower));
    EXPECT_FALSE(refused);
    Type(135, vb::CStr(lower - 1));
    EXPECT_TRUE(refused);
    EXPECT_EQ(hea.SearchParams[1].UpperEnd, lower);
    // The range is opened again before the point count is changed: from 3 to 9 there are seven
    // whole numbers, as many as the points chosen next.
    Type(135, "9");
    Type(136, "3");
    Choose(137, 1);
    EXPECT_EQ(hea.SearchParams[1].PointCount, 7);
    EXPECT_EQ(hea.SearchParams[1].Candidates.size(), 7u);
    // The judge row: the second entry clears the flag and sets every searched parameter up again.
    hea.JudgeRun = true;
    Choose(32, 1);
    EXPECT_FALSE(hea.JudgeRun);
    for (const SearchParam& p : hea.SearchParams) EXPECT_EQ(p.ClassMode1, 2) << p.Row.Abbrev;
}

TEST_F(SettingsGridsTest, DetailRowsStoreTheirSettings) {
    // The detail dialog's rows as the dialog puts them (identifier as the row data).
    g.SetRows(1);
    g.SetCols(4);
    std::int16_t row = 1;
    for (std::int32_t id : {2, 3, 5, 52, 53, 70, 72, 80, 81, 82, 83, 84}) {
        // This function writes one row and leaves the counter alone, unlike the block builders, so
        // the loop moves it on.
        AddItemRow(view, row, "item", "0", false, 2, 0, id);
        ++row;
    }
    hea.MarginResults.assign(2, HeaMarginSet{});
    // One margin is filled in so that its loss after the change of the position count can be seen.
    hea.MarginResults[0].GainMargin.Value = "9.0";
    // A refused count must leave the record as it was. An accepted one resizes positions and
    // margin results together: the positions keep their contents, the margin results do not.
    Type(2, "10");
    EXPECT_TRUE(refused);
    EXPECT_EQ(hea.PositionCount, 2);
    Type(2, "3");
    EXPECT_EQ(hea.PositionCount, 3);
    ASSERT_EQ(hea.Positions.size(), 3u);
    EXPECT_EQ(hea.Positions[0].EntryText, "first");
    ASSERT_EQ(hea.MarginResults.size(), 3u);
    EXPECT_TRUE(hea.MarginResults[0].GainMargin.Value.empty()) << "the loop margins are emptied";
    // A copy is taken because the entry in row 3 is accepted with any text, yet the stored
    // overshoot has to stay the same.
    const HeaData before = hea;
    Type(3, "any text");
    EXPECT_FALSE(refused);
    EXPECT_EQ(hea.Target.Overshoot, before.Target.Overshoot);
    Type(52, "101");
    EXPECT_TRUE(refused);
    // The number itself lies below the accepted limit, so it is the decimal place that leads to
    // the refusal.
    Type(52, "12.5");
    EXPECT_TRUE(refused) << "the range has no decimals";
    Type(52, "12");
    EXPECT_EQ(hea.Friction, 12.0);
    Type(80, "150");
    EXPECT_EQ(hea.TorqueVibration[0], 150.0);
    Type(82, "1001");
    EXPECT_TRUE(refused);
    Type(84, "2");
    EXPECT_EQ(hea.Target.PulseScale, 2.0);
    // In the yes-or-no lists the first entry switches the setting on and the second switches it
    // off, so index 0 gives true and index 1 false.
    Choose(53, 0);
    EXPECT_TRUE(hea.UseFriction);
    Choose(70, 1);
    EXPECT_FALSE(hea.PG1Search);
    EXPECT_EQ(Choose(72, 0), (std::vector<std::string>{"Both directions", "One direction"}));
    EXPECT_TRUE(hea.BothDirections);
    EXPECT_EQ(Choose(83, 1), (std::vector<std::string>{"As one step", "Step by step"}));
    EXPECT_FALSE(hea.AutoRun);
    EXPECT_TRUE(Shown().empty()) << "refusals show no message";
}

// The F/B charts: points in Hz from rad/s into the caller's series, which a clear and a new plot
// reuse; a result chart reset to its look.
TEST_F(SettingsGridsTest, FrequencyResponsesGoIntoTheCallersSeries) {
    forms::Chart& chart = form.TChartFBtune;
    // Each array starts with two header elements, the second of which is the number of points, so
    // the values begin at element 2. The frequencies are in rad/s: 6.283185308 divided by 2 pi is
    // 1 Hz and 628.3185308 is 100 Hz.
    const FreqResponseArrays response{std::vector<double>{1, 3, 6.283185308, 62.83185308, 628.3185308},
                                      std::vector<double>{1, 3, -3.0, -20.0, -40.0},
                                      std::vector<double>{1, 3, -90.0, -135.0, -180.0}};
    // The third argument is the series and the last one selects the curve: 1 plots the phase, 0
    // the gain. Plotting into series 1 of an empty chart also creates series 0, which stays
    // without points.
    ASSERT_TRUE(PlotFreqResponse(chart, response, 1, forms::RGB(0, 0, 255), 1));
    EXPECT_EQ(chart.SeriesCount(), 2) << "series up to the index";
    ASSERT_EQ(chart.PointCount(1), 3);
    EXPECT_NEAR(chart.Series(1).X[0], 1.0, 1e-12);
    EXPECT_NEAR(chart.Series(1).X[2], 100.0, 1e-9);
    EXPECT_EQ(chart.Series(1).Y[1], -135.0);
    EXPECT_EQ(chart.SeriesColor(1), forms::RGB(0, 0, 255));
    EXPECT_EQ(chart.PointCount(0), 0);
    // Repeated redraws show that neither series nor points pile up: there are still two series,
    // with three points in series 0.
    for (int redraw = 0; redraw < 3; ++redraw) {
        ASSERT_TRUE(ClearChartSeries(chart));
        ASSERT_TRUE(PlotFreqResponse(chart, response, 0, forms::RGB(255, 0, 0), 0));
        ASSERT_TRUE(PlotFreqResponse(chart, response, 1, forms::RGB(0, 0, 255), 1));
    }
    EXPECT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.PointCount(0), 3);
    EXPECT_EQ(chart.Series(0).Y[2], -40.0);
    // Only the header: the series exists and stays empty.
    const FreqResponseArrays header{std::vector<double>{1, 0}, std::vector<double>{1, 0}, std::vector<double>{1, 0}};
    // A count of 0 in the header is accepted and gives a series without points, so the caller need
    // not treat an empty response as a special case.
    ASSERT_TRUE(PlotFreqResponse(chart, header, 2, forms::RGB(0, 128, 0), 0));
    EXPECT_EQ(chart.SeriesCount(), 3);
    EXPECT_EQ(chart.PointCount(2), 0);

    chart.SetZoomEnabled(true);
    ASSERT_TRUE(ResetGsChart(chart));
    // The reset empties the series but does not remove them, so their indexes remain valid for the
    // next plot.
    EXPECT_EQ(chart.SeriesCount(), 3);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(chart.PointCount(k), 0);
    EXPECT_FALSE(chart.ZoomEnabled());
    for (forms::ChartAxis a : {forms::ChartAxis::Bottom, forms::ChartAxis::Left}) {
        EXPECT_EQ(chart.AxisLabelFontSize(a), 7);
        EXPECT_EQ(chart.AxisGridPenStyle(a), forms::kChartPenDot);
    }
    EXPECT_TRUE(chart.AxisGridVisible(forms::ChartAxis::Bottom));
}

}  // namespace settings_grids_test
}  // namespace twr::advgs
