// The make-up pages 4 and 5 share: the settings column (grid, detail-settings and run buttons, the
// legend of the marks) beside the result area (position, command and display selectors, the
// colour map with its bar or the chart, the result list, the gain-selection and graph buttons),
// the result lists' headings, the charts' titles, and what a press on the map, a click on the
// chart or a move in the list picks.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "advgs/display/result_display.h"
#include "advgs/display/result_marks.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/result_controls.h"
#include "advgs/records/value_ranges.h"
#include "advgs/wizard/offgs_page_rules.h"
#include "advgs/wizard/result_picks.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace result_pages {
namespace {

// The settings column and the result area, in twips on the page.
constexpr int kColumnLeft = 120;
constexpr int kColumnWidth = 3240;
// The column ends at 120 + 3240 = 3360, which leaves a gap of 120 before the area. The area's
// right edge is 3480 + 5820 = 9300.
constexpr int kAreaLeft = 3480;
constexpr int kAreaTop = 600;
constexpr int kAreaWidth = 5820;
constexpr int kAreaHeight = 6060;
// Inside the result area.
constexpr int kViewLeft = 60;
constexpr int kViewWidth = 5700;
constexpr int kMapTop = 720;
constexpr int kMapHeight = 2160;
// The places below the map are chained: 720 + 2160 + 60 puts the bar at 2940, the list at 3300 and
// the buttons at 5640. The buttons are 375 high and end at 6015, so a taller map or list has only
// 45 twips to spare before kAreaHeight must grow too.
constexpr int kBarTop = kMapTop + kMapHeight + 60;
constexpr int kListTop = kBarTop + 360;
constexpr int kListHeight = 2280;
constexpr int kButtonTop = kListTop + kListHeight + 60;

// The result list's widths and heading row height (twips).
constexpr int kNumberColumnWidth = 300;
constexpr int kParamColumnWidth = 1100;
constexpr int kOffGsEvalColumnWidth = 1000;
constexpr int kOnGsEvalColumnWidth = 1400;
// Used by the off-line list alone, where four of the five evaluation headings are two texts joined
// by kLineBreak.
constexpr int kOffGsHeadingHeight = 500;
constexpr char kLineBreak[] = "\r\n";

// The window's pages as the map press redraws them.
class WizardResultPageView final : public ResultPageView {
public:
    // Holds the window by reference and must not outlive it; PressOnResultMap makes one for each
    // press.
    explicit WizardResultPageView(DivoDevUDE_frm& w) : w_(w) {}
    // BuildResultArea fills only element 0 of each display selector array, so the last index is 0
    // for both pages.
    int OffGsResultListLast() const override { return 0; }
    void ComboSelectResultOff_Click(int index) override { w_.ComboSelectResultOff_Click(index); }
    int OnGsResultListLast() const override { return 0; }
    void ComboSelectResult_Click(int index) override { w_.ComboSelectResult_Click(index); }

private:
    DivoDevUDE_frm& w_;
};

// A ParamNo of "08" with the Abbrev "PG2" gives "PB08(PG2)".
std::string ParamHeading(const SearchParam& p) { return "PB" + p.Row.ParamNo + "(" + p.Row.Abbrev + ")"; }

}  // namespace
}  // namespace result_pages

// Creates the controls of page 4 or 5 without their captions, which InitialResultPage sets
// afterwards. Page 4 takes element 0 and page 5 element 1 of most paired arrays, and any page
// other than 4 is built as the on-line one. FrameHEA[page] must exist first, because its container
// is the parent of everything made here.
void DivoDevUDE_frm::BuildResultArea(int page) {
    using namespace result_pages;
    const bool off = page == 4;
    const int k = off ? 0 : 1;
    QWidget* in = FrameHEA[page]->Container();
    // The index is both the slot in Label1 and the control's own index. InitialResultPage and
    // CheckDetails_Click address the labels by the same numbers, so a changed number must be
    // changed there too.
    auto label = [&](int index, QWidget* parent, int left, int top, int width) {
        Label1[index] = std::make_unique<forms::Label>(*this, "Label1", index, parent);
        Label1[index]->Move(left, top, width, 240);
    };
    auto picture = [&](std::unique_ptr<forms::PictureBox>& p, const char* name, int index, QWidget* parent) {
        p = std::make_unique<forms::PictureBox>(*this, name, index, parent);
    };

    // The settings column: the grid (made with the other settings grids), its buttons and the
    // legend of the marks.
    label(off ? 19 : 20, in, kColumnLeft, 330, 1560);
    CheckDetails[k] = std::make_unique<forms::CheckBox>(*this, "CheckDetails", k, in);
    CheckDetails[k]->Move(kColumnLeft + 1620, 300, kColumnWidth - 1620, 300);
    auto& detail = CommandSetDetail[off ? 2 : 3];
    detail = std::make_unique<forms::CommandButton>(*this, "CommandSetDetail", off ? 2 : 3, in);
    detail->Move(kColumnLeft, 4260, 1920, 375);
    detail->Click = [this, off] { CommandSetDetail_Click(off ? 2 : 3); };
    auto& run = off ? CommandOffGs : CommandStartOnLGS;
    run = std::make_unique<forms::CommandButton>(*this, off ? "CommandOffGs" : "CommandStartOnLGS", -1, in);
    run->Move(kColumnLeft + 2040, 4260, kColumnWidth - 2040, 375);
    // Legend pictures in the order the enabling passes them: the click hint, recommended,
    // user's pick, adopted result; each beside its caption.
    const int images[2][4] = {{10, 12, 11, 1}, {7, 9, 8, 14}};
    const int captions[2][4] = {{8, 12, 16, 13}, {6, 10, 17, 11}};
    const int tops[4] = {4800, 5340, 5640, 5940};
    // On page 5, i = 1 places Image2[9] and Label1[10] at 5340. CheckDetails_Click repeats both
    // tables to hide the legend, so they must be kept in step.
    for (int i = 0; i < 4; ++i) {
        const int image = images[k][i];
        picture(Image2[static_cast<std::size_t>(image)], "Image2", image, in);
        Image2[static_cast<std::size_t>(image)]->Move(kColumnLeft, tops[i], 240, 240);
        label(captions[k][i], in, kColumnLeft + 300, tops[i], kColumnWidth - 300);
    }
    // The click hint has a second label 240 below its first, which is why tops steps by 540 after
    // the first entry and by 300 after the others.
    label(off ? 9 : 7, in, kColumnLeft + 300, tops[0] + 240, kColumnWidth - 300);

    // The result area.
    label(off ? 22 : 21, in, kAreaLeft + 60, 330, 2400);
    Frame1[k] = std::make_unique<forms::Frame>(*this, "Frame1", k, in);
    Frame1[k]->Move(kAreaLeft, kAreaTop, kAreaWidth, kAreaHeight);
    QWidget* area = Frame1[k]->Container();
    label(off ? 4 : 1, area, kViewLeft, 30, 900);
    // The position and command selectors sit one element higher than the other pairs: 1 for page 4
    // and 2 for page 5. The click handlers and the calls of GetSelectedPosCmd count on these
    // numbers.
    ComboSetPosition[1 + k] = std::make_unique<forms::ComboBox>(*this, "ComboSetPosition", 1 + k, area);
    ComboSetPosition[1 + k]->Move(960, 0, 1380, 315);
    label(off ? 5 : 2, area, 2400, 30, 1740);
    ComboSetCommand[1 + k] = std::make_unique<forms::ComboBox>(*this, "ComboSetCommand", 1 + k, area);
    ComboSetCommand[1 + k]->Move(4200, 0, 1500, 315);
    auto& display = off ? ComboSelectResultOff[0] : ComboSelectResult[0];
    display = std::make_unique<forms::ComboBox>(*this, off ? "ComboSelectResultOff" : "ComboSelectResult", 0, area);
    display->Move(kViewLeft, 360, 2400, 315);
    display->Click = [this, off] {
        if (off)
            ComboSelectResultOff_Click(0);
        else
            ComboSelectResult_Click(0);
    };
    // Only page 5 has a direction selector; for page 4 ClickOnResultChart passes kDirection1
    // instead.
    if (!off) {
        label(0, area, 2580, 390, 1080);
        ComboSetCcwOrCw = std::make_unique<forms::ComboBox>(*this, "ComboSetCcwOrCw", -1, area);
        ComboSetCcwOrCw->Move(3720, 360, 1980, 315);
    }

    // The map with its colour bar and stroke legend, and the chart with its titles, in one place.
    auto& map = off ? PictureOffGsResult[0] : PictureGsResult[0];
    picture(map, off ? "PictureOffGsResult" : "PictureGsResult", 0, area);
    map->Move(kViewLeft, kMapTop, kViewWidth, kMapHeight);
    map->MouseDown = [this, off](int button, int shift, double x, double y) {
        if (off)
            PictureOffGsResult_MouseDown(0, button, shift, x, y);
        else
            PictureGsResult_MouseDown(0, button, shift, x, y);
    };
    auto& bar = off ? PictureOffGsColorBar[0] : PictureGsColorBar[0];
    picture(bar, off ? "PictureOffGsColorBar" : "PictureGsColorBar", 0, area);
    bar->Move(kViewLeft, kBarTop, 3600, 300);
    picture(PictureINPSlash[static_cast<std::size_t>(k)], "PictureINPSlash", k, area);
    PictureINPSlash[static_cast<std::size_t>(k)]->Move(3780, kBarTop, 360, 300);
    label(off ? 14 : 15, area, 4200, kBarTop + 30, kViewWidth + kViewLeft - 4200);
    auto& chart = off ? TChartOffGs[0] : TChartOnlineGs[0];
    chart = std::make_unique<forms::Chart>(*this, off ? "TChartOffGs" : "TChartOnlineGs", 0, area);
    // The chart starts 240 lower than the map to leave a line for LabelChartLeft, and is 240
    // shorter, so both end at 2880.
    chart->Move(kViewLeft, kMapTop + 240, kViewWidth, kMapHeight - 240);
    chart->ClickSeries = [this, off](int series, int, int, int, int, int) {
        if (off)
            TChartOffGs_ClickSeries(0, series);
        else
            TChartOnlineGs_ClickSeries(0, series);
    };
    // Map and chart cover the same place, so one of them has to be hidden at any time.
    // ShowResultViewKind makes the switch later.
    chart->SetVisible(false);
    LabelChartLeft[static_cast<std::size_t>(k)] = std::make_unique<forms::Label>(*this, "LabelChartLeft", k, area);
    LabelChartLeft[static_cast<std::size_t>(k)]->Move(kViewLeft, kMapTop, 2700, 240);
    LabelChartBottom[static_cast<std::size_t>(k)] = std::make_unique<forms::Label>(*this, "LabelChartBottom", k, area);
    // Ends at the view's right edge: 2760 + 3000 = 5760. It overlaps the colour bar, which reaches
    // to 3660, so the two must not be shown together.
    LabelChartBottom[static_cast<std::size_t>(k)]->Move(kViewLeft + kViewWidth - 3000, kBarTop + 30, 3000, 240);
    LabelChartBottom[static_cast<std::size_t>(k)]->SetAlignment(1);
    for (auto* title : {&LabelChartLeft, &LabelChartBottom}) (*title)[static_cast<std::size_t>(k)]->SetVisible(false);

    // The result list and the buttons under it.
    auto& list = off ? VSFlexGridOffGsResultList : VSFlexGridGsResultList;
    list = std::make_unique<forms::FlexGrid>(*this, off ? "VSFlexGridOffGsResultList" : "VSFlexGridGsResultList", -1,
                                             area);
    list->Move(kViewLeft, kListTop, kViewWidth, kListHeight);
    list->SetWordWrap(true);
    list->RowColChange = [this, off] {
        // A refill or SetRow can move the current row as well. Without this check such a move
        // would count as the user's pick and could overwrite UserResult. One counter serves the
        // lists of both pages.
        if (resultListBusy_) return;
        if (off)
            VSFlexGridOffGsResultList_SelChange();
        else
            VSFlexGridGsResultList_SelChange();
    };
    // A press on the row that is current already moves nothing; it still picks that row (a
    // press on a heading picks nothing).
    list->Click = [this, off] {
        forms::FlexGrid& grid = ResultList(off ? 4 : 5);
        // One press may reach this handler after RowColChange has already dealt with it. On page 5
        // the second call does no harm: ResultListRowChanged finds the row's result equal to
        // UserResult and returns.
        if (resultListBusy_ || grid.MouseRow() != grid.Row()) return;
        if (off)
            VSFlexGridOffGsResultList_SelChange();
        else
            VSFlexGridGsResultList_SelChange();
    };
    // The clicks of page 5's two buttons are assigned in WireResultSelectors. That method also
    // reaches into the details switches and selectors of both pages, so both must be built before
    // it runs.
    auto& select = off ? CommandSelectBestOffGs : CommandSelectBestOnGs;
    select = std::make_unique<forms::CommandButton>(*this, off ? "CommandSelectBestOffGs" : "CommandSelectBestOnGs", -1,
                                                    area);
    select->Move(kViewLeft, kButtonTop, 1920, 375);
    auto& graph = off ? CommandShowGpfOffGs : CommandShowGpfOnGs;
    graph = std::make_unique<forms::CommandButton>(*this, off ? "CommandShowGpfOffGs" : "CommandShowGpfOnGs", -1, area);
    graph->Move(kViewLeft + 2040, kButtonTop, 1560, 375);
}

// Fills in what BuildResultArea left blank and draws the parts that do not depend on a result.
// WizardText must be loaded by then, up to index 159.
void DivoDevUDE_frm::InitialResultPage(int page) {
    const auto& t = WizardText;
    const bool off = page == 4;
    const std::size_t k = off ? 0 : 1;
    struct Caption {
        int label, text;
    };
    // Each entry pairs a Label1 index with a WizardText index: {4, 73} gives Label1[4] text 73.
    // Page 5 uses the same texts on its own labels, plus text 84 for the label beside the
    // direction selector.
    const std::initializer_list<Caption> offCaptions = {{4, 73},   {5, 81},  {8, 89},  {9, 90},   {12, 91},
                                                        {13, 145}, {16, 92}, {14, 63}, {19, 158}, {22, 159}};
    const std::initializer_list<Caption> onCaptions = {{0, 84},   {1, 73},  {2, 81},  {6, 89},   {7, 90},  {10, 91},
                                                       {11, 145}, {17, 92}, {15, 63}, {20, 158}, {21, 159}};
    for (const Caption& c : off ? offCaptions : onCaptions)
        Label1[static_cast<std::size_t>(c.label)]->SetCaption(t[static_cast<std::size_t>(c.text)]);
    (off ? CommandShowGpfOffGs : CommandShowGpfOnGs)->SetCaption(t[82]);
    CommandSetDetail[off ? 2 : 3]->SetCaption(t[31]);
    (off ? CommandSelectBestOffGs : CommandSelectBestOnGs)->SetCaption(t[85]);
    (off ? CommandOffGs : CommandStartOnLGS)->SetCaption(t[76]);
    // The details stay shown: the settings beside the results.
    CheckDetails[k]->SetValueQuiet(1);
    forms::Chart& chart = off ? *TChartOffGs[0] : *TChartOnlineGs[0];
    chart.RemoveAllSeries();
    chart.Refresh();
    // This sets the chart titles of both pages, not just of the one passed in. BuildResultArea
    // must therefore have run for pages 4 and 5 before either is initialised.
    SetDispersionNameDisplay();
    PictureBoxResultMap bar(off ? *PictureOffGsColorBar[0] : *PictureGsColorBar[0]);
    DrawColorBar(bar.Box(), kColorBarBlue, t[144], t[143]);
    PictureBoxResultMap legend(*PictureINPSlash[k]);
    ClearResultMap(legend.Box());
    // Brings the visible controls into line with the display selector: kCriterionChart shows the
    // chart, another choice the map.
    ShowResultViewKind(page, (off ? ComboSelectResultOff[0] : ComboSelectResult[0])->ListIndex() == kCriterionChart);
}

void DivoDevUDE_frm::CheckDetails_Click(int index) {
    using namespace result_pages;
    // Index 0 is the switch of page 4 and index 1 that of page 5.
    if (index != 0 && index != 1) return;
    const bool off = index == 0;
    const bool details = CheckDetails[index]->Value() == 1;
    // Without the details the result area takes the settings column's room as well: the grid,
    // its buttons and the legend go, and so do the selectors (the cell stays the one chosen). The
    // details box and the page's captions stand above the area and stay.
    const int gain = details ? 0 : kAreaLeft - kColumnLeft;
    // Without details gain is 3480 - 120 = 3360: the frame moves to 120 and widens to 9180, so its
    // right edge stays at 9300, and the views below widen from 5700 to 9060. Everything is worked
    // out from the constants, not from the current size, so repeated clicks do not add up.
    Frame1[index]->Move(kAreaLeft - gain, kAreaTop, kAreaWidth + gain, kAreaHeight);
    forms::Control* views[] = {
        off ? static_cast<forms::Control*>(PictureOffGsResult[0].get()) : PictureGsResult[0].get(),
        off ? static_cast<forms::Control*>(TChartOffGs[0].get()) : TChartOnlineGs[0].get(),
        off ? VSFlexGridOffGsResultList.get() : VSFlexGridGsResultList.get()};
    for (forms::Control* c : views) c->SetWidth(kViewWidth + gain);
    const int images[2][4] = {{10, 12, 11, 1}, {7, 9, 8, 14}};
    // The first four entries are the legend captions. The fifth is the second line of the click
    // hint, and the sixth the label beside the position selector.
    const int captions[2][6] = {{8, 12, 16, 13, 9, 4}, {6, 10, 17, 11, 7, 1}};
    std::vector<forms::Control*> side = {off ? VSFlexGridOffGS.get() : VSFlexGridOnGS.get(),
                                         CommandSetDetail[off ? 2 : 3].get(),
                                         off ? CommandOffGs.get() : CommandStartOnLGS.get(),
                                         ComboSetPosition[1 + index].get(),
                                         ComboSetCommand[1 + index].get(),
                                         Label1[off ? 5 : 2].get()};
    // The direction selector belongs to page 5, so page 4's switch must leave it and its label
    // alone.
    if (!off) {
        side.push_back(ComboSetCcwOrCw.get());
        side.push_back(Label1[0].get());
    }
    for (int i = 0; i < 4; ++i) side.push_back(Image2[static_cast<std::size_t>(images[index][i])].get());
    for (int i = 0; i < 6; ++i) side.push_back(Label1[static_cast<std::size_t>(captions[index][i])].get());
    for (forms::Control* c : side) c->SetVisible(details);
}

// Switches the chart and its two titles against the map, its colour bar, the stroke legend and
// that legend's label. ShowOnGsResult calls this before it draws, because the map box and the
// chart view report to the display whether their control is visible.
void DivoDevUDE_frm::ShowResultViewKind(int page, bool chart) {
    const bool off = page == 4;
    const std::size_t k = off ? 0 : 1;
    (off ? TChartOffGs[0] : TChartOnlineGs[0])->SetVisible(chart);
    LabelChartBottom[k]->SetVisible(chart);
    LabelChartLeft[k]->SetVisible(chart);
    (off ? PictureOffGsResult[0] : PictureGsResult[0])->SetVisible(!chart);
    (off ? PictureOffGsColorBar[0] : PictureGsColorBar[0])->SetVisible(!chart);
    PictureINPSlash[k]->SetVisible(!chart);
    Label1[off ? 14 : 15]->SetVisible(!chart);
}

void DivoDevUDE_frm::ShowOnGsGraphButton(bool visible) { CommandShowGpfOnGs->SetVisible(visible); }

// Any page other than 4 yields the on-line list. The control must have been built, since the
// pointer is dereferenced unchecked.
forms::FlexGrid& DivoDevUDE_frm::ResultList(int page) {
    return page == 4 ? *VSFlexGridOffGsResultList : *VSFlexGridGsResultList;
}

// Returns the window's own record and not a copy, so a pick written through it is what the next
// display reads.
HeaData& DivoDevUDE_frm::ResultRecord(int page) { return page == 4 ? OffGsHea : OnGsHea; }

namespace result_pages {

// The part both result lists share: the list laid out for the record, the group headings, one
// heading per searched parameter and the widths of the number and parameter columns. The
// evaluation columns' headings and widths are the page's own.
void StartResultList(forms::FlexGrid& g, const HeaData& record, const std::vector<std::string>& t, bool offline) {
    // The layout has to come first, as the texts and widths below go into the rows and columns it
    // sets up.
    FlexGridResultList view(g);
    InitResultListGrid(view, record, true, offline, offline);
    const int n = record.SearchParamCount;
    // Row 0 holds the group headings and row 1 the column headings. With n = 3, the parameters
    // take columns 1 to 3 and text 103 stands at column 4, where the evaluation columns begin.
    g.SetTextMatrix(0, 1, t[102]);
    g.SetTextMatrix(0, n + 1, t[103]);
    // The second bound covers a SearchParamCount larger than the vector. The surplus columns get
    // no heading here but still receive their width below.
    for (int i = 0; i < n && i < static_cast<int>(record.SearchParams.size()); ++i)
        g.SetTextMatrix(1, i + 1, ParamHeading(record.SearchParams[static_cast<std::size_t>(i)]));
    g.SetColWidth(0, kNumberColumnWidth);
    for (int c = 1; c <= n; ++c) g.SetColWidth(c, kParamColumnWidth);
}

}  // namespace result_pages

bool DivoDevUDE_frm::SetOffGsResultList() {
    const auto& t = WizardText;
    forms::FlexGrid& g = *VSFlexGridOffGsResultList;
    // Must run before the headings below, because it lays the grid out again. The five evaluation
    // columns then follow the parameters: with n = 2 they are columns 3 to 7.
    result_pages::StartResultList(g, OffGsHea, t, true);
    const int n = OffGsHea.SearchParamCount;
    g.SetTextMatrix(1, n + 1, t[104] + result_pages::kLineBreak + t[105]);
    g.SetTextMatrix(1, n + 2, t[61]);
    g.SetTextMatrix(1, n + 3, t[106] + result_pages::kLineBreak + t[107]);
    g.SetTextMatrix(1, n + 4, t[108] + result_pages::kLineBreak + t[109]);
    g.SetTextMatrix(1, n + 5, t[110] + result_pages::kLineBreak + t[111]);
    for (int c = n + 1; c <= n + 5; ++c) g.SetColWidth(c, result_pages::kOffGsEvalColumnWidth);
    // Only the column heading row is made taller, to hold the two-line headings.
    g.SetRowHeight(1, result_pages::kOffGsHeadingHeight);
    return true;
}

bool DivoDevUDE_frm::SetOnGsResultList() {
    const auto& t = WizardText;
    forms::FlexGrid& g = *VSFlexGridGsResultList;
    // ShowOnGsResult gets here only with a flag of -1, which it then changes to kListOnGs. The
    // page has three evaluation columns, so with n = 2 they are columns 3 to 5, and their one-line
    // headings need no taller row.
    result_pages::StartResultList(g, OnGsHea, t, false);
    const int n = OnGsHea.SearchParamCount;
    g.SetTextMatrix(1, n + 1, t[112]);
    g.SetTextMatrix(1, n + 2, t[61]);
    g.SetTextMatrix(1, n + 3, t[113]);
    for (int c = n + 1; c <= n + 3; ++c) g.SetColWidth(c, result_pages::kOnGsEvalColumnWidth);
    return true;
}

bool DivoDevUDE_frm::SetDispersionNameDisplay() {
    try {
        for (std::size_t k = 0; k < 2; ++k) {
            LabelChartBottom[k]->SetCaption(WizardText[93]);
            LabelChartLeft[k]->SetCaption(WizardText[94]);
        }
        return true;
    } catch (const vb::VbError&) {
        // InitialResultPage ignores this answer, so a VbError here leaves titles unset but does
        // not stop the page.
        return false;
    }
}

void DivoDevUDE_frm::ComboSelectResult_Click(int) {
    if (!WindowReady) return;
    // 0 keeps the list's layout, since only the displayed quantity changes. With -1,
    // ShowOnGsResult would lay the list out again and reselect the user's row.
    std::int16_t listChanged = 0;
    ShowOnGsResult(listChanged);
}

// ---- picking a result

void DivoDevUDE_frm::PickResult(int page, std::int32_t result) {
    // The pick is stored before anything is drawn, because the display takes the record as its
    // input.
    ResultRecord(page).UserResult = result;
    std::int16_t listChanged = 0;
    if (page == 4)
        ShowOffGsResult(listChanged);
    else
        ShowOnGsResult(listChanged);
    forms::FlexGrid& list = ResultList(page);
    // A hidden or disabled list cannot take the focus, so both states are checked first.
    if (list.Visible() && list.Enabled()) list.SetFocus();
    FlexGridResultList view(list);
    std::int32_t row = -1;
    // A result without a row below the headings leaves the current row where it is; UserResult
    // keeps the value all the same.
    if (FindResultListRow(ResultRecord(page).UserResult, row, view) && row >= list.FixedRows()) {
        // SetRow raises the list's row event, which the counter suppresses. The guard ends with
        // this block, so the user's next move counts again.
        ResultListBusy busy(resultListBusy_);
        list.SetRow(row);
    }
}

void DivoDevUDE_frm::PressOnResultMap(int page, int button, double x, double y) {
    const bool off = page == 4;
    HeaData& record = ResultRecord(page);
    PictureBoxResultMap map(off ? *PictureOffGsResult[0] : *PictureGsResult[0]);
    result_pages::WizardResultPageView pages(*this);
    // Starts from the current pick, so a press that finds no result passes the old one on to
    // PickResult.
    std::int32_t result = record.UserResult;
    PickResultOnMap(map.Box(), record, static_cast<std::int16_t>(button), x, y, off ? 0 : 1, pages, result);
    // Any press shows the views again, the pick (changed or not) current in the list.
    PickResult(page, result);
}

void DivoDevUDE_frm::ClickOnResultChart(int page, int series) {
    try {
        const bool off = page == 4;
        HeaData& record = ResultRecord(page);
        const GsResultTable& table = off ? OffGsResultTable : OnGsResultTable;
        std::int16_t position = 0, command = 0;
        const int k = off ? 1 : 2;
        GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[k]->ListIndex()),
                          static_cast<std::int16_t>(ComboSetCommand[k]->ListIndex()), position, command, record);
        // Both 0 and Positions() are accepted: with three positions, 0 to 3 pass, while -1 or 4
        // ends the click without a pick. Commands follow the same rule.
        if (position < 0 || command < 0 || position > table.Positions() || command > table.Commands()) return;
        const std::int16_t direction = off ? kDirection1 : static_cast<std::int16_t>(ComboSetCcwOrCw->ListIndex());
        ChartResultView chart(off ? *TChartOffGs[0] : *TChartOnlineGs[0]);
        std::int32_t result = record.UserResult;
        // Unlike a press on the map, a click that picks nothing returns here, without a redraw and
        // without moving the focus to the list.
        if (!PickResultOnChart(series, chart, record, table.Cell(position, command), direction, result)) return;
        PickResult(page, result);
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

void DivoDevUDE_frm::ResultListRowChanged(int page) {
    forms::FlexGrid& list = ResultList(page);
    // Heading rows, and a list with no current row, name no result.
    if (list.Row() < list.FixedRows()) return;
    std::int32_t result = -1;
    // Column 0 carries the result's number as text. A row whose text gives no result leaves the
    // pick unchanged.
    if (!ResultOfListRow(list.TextMatrix(list.Row(), 0), result)) return;
    // Moving along the row of the pick already shown changes nothing.
    if (result == ResultRecord(page).UserResult) return;
    // Stores and shows the pick directly instead of through PickResult, since the user's move has
    // already made the row current. The 0 passed on keeps the list's layout, and with it that row.
    ResultRecord(page).UserResult = result;
    std::int16_t listChanged = 0;
    if (page == 4)
        ShowOffGsResult(listChanged);
    else
        ShowOnGsResult(listChanged);
}

void DivoDevUDE_frm::ReselectUserRow(int page) {
    forms::FlexGrid& list = ResultList(page);
    FlexGridResultList view(list);
    // ShowOnGsResult comes here through VSFlexGridGsResultList_AfterRefill once the list has been
    // filled anew, to make the user's pick the current row again.
    const int row = ListRowOfResult(view, ResultRecord(page).UserResult);
    // If the refilled list has no row for the pick, the row stays where the refill left it and
    // UserResult is kept.
    if (row < list.FixedRows()) return;
    // The guard ShowOnGsResult holds while filling the list is gone by now, so this move needs its
    // own. As the guard counts up and down, it also works inside another one.
    ResultListBusy busy(resultListBusy_);
    list.SetRow(row);
}

}  // namespace twr::advgs
