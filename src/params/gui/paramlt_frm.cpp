/*
 * Shows the parameters of several axes side by side, one grid column per axis and one tab per
 * parameter group, and edits, transfers, copies and saves them. Loading lays out the controls and
 * the grid; the first activation brings the stations' values into MultiAxisParamTable, and
 * DispDataSet paints the selected tab from there. An edit goes through VSFlexGrid1_ChangeEdit and
 * VSFlexGrid1_ValidateEdit into that table. The commands act on the axis under the grid cursor:
 * they switch the buttons off, do their work on the table or the amplifier, then set the buttons
 * by the outcome. Axis positions count from 0 along HostStationList, whereas the table is indexed
 * by station number less 1, so the two must not be mixed.
 */
#include "params/gui/paramlt_frm.h"

#include <QTabBar>
#include <QTabWidget>
#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/hook_list.h"
#include "app/hooks.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "comm/comm_objects.h"
#include "comm/device_calls.h"
#include "comm/result_checker.h"
#include "params/entry_rules.h"
#include "params/gui/parmltcopy_frm.h"
#include "params/hooks.h"
#include "params/host_words.h"
#include "params/multi_axis_transfer.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/twips.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

namespace {

constexpr int kParamltTextCount = 101;
// The fixed columns hold symbol, abbreviation, name, unit and range, and the entry checks read the
// range back from column 4. Axis k stands in column 5 + k, so column 7 is the axis at position 2;
// a cursor on a fixed column gives a negative k.
constexpr int kParamltFixedCols = 5;
constexpr int kTabs = 8;
// One heading row and at most 64 parameter rows; grid row r shows the table's parameter index r -
// 1.
constexpr int kGridRows = 65;
constexpr forms::VbColor kHeaderMark = forms::RGB(192, 255, 255);
// The back colour of a value outside its range.
constexpr forms::VbColor kOutOfRangeMark = forms::RGB(255, 192, 192);
// In twips and meant as minimum widths: GridSet widens a column whose heading needs more room.
constexpr std::array<int, kParamltFixedCols> kFixedWidths = {500, 700, 4200, 1400, 1100};
constexpr int kAxisWidth = 900;
// Eight buttons under the grid, the window as wide as the main window's client area leaves room
// for (the grid scrolls to the axes beyond).
constexpr int kButtonPitch = 1420;

// The grid sizes, saved once a run (MltGridSizesSaved) and applied to every window of the run.
std::array<int, 71> savedRowHeights{};
// Columns from index 38 on are neither saved nor restored and keep the width GridSet gave them.
std::array<int, 38> savedColWidths{};

// An index outside the loaded block gives an empty text, so a short text block leaves captions
// blank instead of reading past its end.
std::string ParamltEntry(const std::vector<std::string>& texts, int n) {
    return n >= 0 && n < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(n)] : std::string();
}

// Takes a position in the station list, not a station number. A position outside the list, a
// negative one included, gives an empty text, which the commands treat as no axis and leave
// without doing anything.
std::string AxisStation(int k) {
    return k >= 0 && k < static_cast<int>(app::HostStationList.size())
               ? app::HostStationList[static_cast<std::size_t>(k)]
               : std::string();
}

// Val reads the leading number, so "3 " gives 3 and an empty entry gives 0. The commands therefore
// test the entry for blank first, since subtracting 1 from 0 would give the table index -1.
std::int16_t StationNumberOf(const std::string& entry) { return static_cast<std::int16_t>(vb::CLng(vb::Val(entry))); }

}  // namespace

// Calls Get on the object of each kind, 1 to 6. A VbError raised here passes on to the caller, so
// the calls in this class run inside a try block of their own or of the event handler above them.
void ParaMlt_frm::CreateKindObjects() {
    for (int kind = 1; kind <= 6; ++kind) Stations.Kind(kind).Get();
}

namespace {

// What the writes ask of the window.
class WindowTransferView final : public MultiAxisTransferView {
public:
    // Keeps a reference to the window, so a view must not outlive it; the write commands create
    // one on the stack for a single transfer.
    explicit WindowTransferView(ParaMlt_frm& window) : w_(window) {}
    // Row, cell text and symbol are read from the grid at each call, not captured when the view is
    // made, so they follow the cursor if it moves meanwhile.
    int CurrentRow() const override { return w_.VSFlexGrid1->Row(); }
    std::string CurrentCellText() const override {
        return w_.VSFlexGrid1->TextMatrix(w_.VSFlexGrid1->Row(), w_.VSFlexGrid1->Col());
    }
    std::string CurrentRowSymbol() const override { return w_.VSFlexGrid1->TextMatrix(w_.VSFlexGrid1->Row(), 0); }
    int SelectedTab() const override { return w_.SelectedTab(); }
    const MltDefTable& Definitions() const override { return *w_.Definitions.MltParamDefs; }
    // Handed out by reference, so the transfer works with whatever object is current at that
    // moment, also after CloseTsParaMlt has reset it.
    comm::CommPtr& AxisObject() override { return w_.Stations.current; }
    bool SelectAxis(int axis) override { return w_.SelectAxis(axis); }
    bool GetAmpTypeSp(std::int16_t& flag) override { return w_.GetAmpTypeSp(flag); }
    void SetBusyCursor(bool busy) override { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }
    void BotanSet(bool on) override { w_.BotanSet(on); }
    void CloseTsParaMlt() override { w_.CloseTsParaMlt(); }

private:
    ParaMlt_frm& w_;
};

}  // namespace

void RegisterMultiAxisWindow() {
    forms::RegisterFormType("ParaMlt_frm", [] { return std::make_unique<ParaMlt_frm>(); });
    RegisterMultiAxisCopy();
    // After the host's command 8 the grid gets the focus again when this window is the active one.
    app::Hooks().focusMultiAxisGrid = [] {
        // The window is looked up at each call instead of being captured, as it may have been
        // closed since the hook was set; a null from the lookup stays null through the cast.
        auto* window = dynamic_cast<ParaMlt_frm*>(forms::FindLoadedForm("ParaMlt_frm"));
        if (!window || !window->Window()->isActiveWindow() || !window->VSFlexGrid1) return;
        window->VSFlexGrid1->SetFocus();
    };
    // Clearing the flag makes the next activation measure its grid anew and overwrite the saved
    // sizes.
    app::Hooks().resetWindowState.Add([](bool) { MltGridSizesSaved = false; });
}

// Creates, places and wires the controls only; captions and grid layout come in LoadWindow, the
// values at the first activation.
ParaMlt_frm::ParaMlt_frm() : Form("ParaMlt_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    TabStrip1 = std::make_unique<TabControl>(*this, "TabStrip1", -1, nullptr, kTabs);
    TabStrip1->Move(100, 100, 11400, 6000);
    VSFlexGrid1 = std::make_unique<FlexGrid>(*this, "VSFlexGrid1");
    for (int i = 0; i < 6; ++i) {
        Command1[i] = std::make_unique<CommandButton>(*this, "Command1", i);
        Command1[i]->Move(100 + i * kButtonPitch, 6250, kButtonPitch - 20, 420);
        Command1[i]->Click = [this, i] { Command1_Click(i); };
    }
    // These two continue the row of the six buttons above: the first starts at 100 + 6 * 1420 =
    // 8620 and the second ends at 11440, inside the window width of 11700 set in LoadWindow.
    for (int i = 0; i < 2; ++i) {
        Command2[i] = std::make_unique<CommandButton>(*this, "Command2", i);
        Command2[i]->Move(100 + (6 + i) * kButtonPitch, 6250, kButtonPitch - 20, 420);
        Command2[i]->Click = [this, i] { Command2_Click(i); };
    }
    Label1 = std::make_unique<Label>(*this, "Label1");
    Label1->Move(100, 6800, 3000, 255);
    for (int i = 0; i < 2; ++i) {
        Label2[i] = std::make_unique<Label>(*this, "Label2", i);
        Label2[i]->Move(3300 + i * 2600, 6800, 2500, 255);
    }
    TabStrip1->BeforeClick = [this](int tab, bool& cancel) { TabStrip1_BeforeClick(tab, cancel); };
    TabStrip1->Click = [this](int) { TabStrip1_Click(); };
    VSFlexGrid1->BeforeRowColChange = [this](int oldRow, int oldCol, int newRow, int newCol, bool& cancel) {
        VSFlexGrid1_BeforeRowColChange(oldRow, oldCol, newRow, newCol, cancel);
    };
    VSFlexGrid1->SetEditable(true);
    VSFlexGrid1->ChangeEdit = [this] { VSFlexGrid1_ChangeEdit(); };
    VSFlexGrid1->ValidateEdit = [this](int row, int col, bool& cancel) { VSFlexGrid1_ValidateEdit(row, col, cancel); };
    VSFlexGrid1->DblClick = [this] { VSFlexGrid1_DblClick(); };
    // A refused entry sets TabLocked, and VSFlexGrid1_ValidateEdit does not clear it when a later
    // entry is accepted. These two handlers lift the lock when the focus leaves the grid, or the
    // tab strip would go on refusing clicks.
    VSFlexGrid1->LostFocus = [this] { TabLocked = false; };
    VSFlexGrid1->Validate = [this](bool&) { TabLocked = false; };
}

ParaMlt_frm::~ParaMlt_frm() {
    // The grid goes first, so that nothing it raises while going reaches a half-destroyed window.
    VSFlexGrid1.reset();
    TabStrip1.reset();
}

// The control counts tabs from 0, this class from 1. Definitions and the shown block use the
// number from 1 as it is, while MultiAxisParamTable and AxisGroupEnabled take tab - 1.
int ParaMlt_frm::SelectedTab() const { return TabStrip1->Tab() + 1; }
int ParaMlt_frm::AxisColumns() const { return VSFlexGrid1->Cols() - kParamltFixedCols; }

// Takes 0 to disable and -1 to enable, the two values of a Visual Basic Boolean: LoadWindow passes
// 0 as its last step and Form_Unload passes -1.
void ParaMlt_frm::SetMainMenuItems(std::int16_t enabled) {
    std::int16_t previous = 0;
    for (std::int16_t item : {8, 10, 12}) app::ShellSetMainMenuEnabled(item, enabled, previous);
}

// ---- loading

void ParaMlt_frm::Form_Load() {
    // A failed load does not close the window here. It sets loadFailed_, on which Form_Activate
    // unloads the window and Form_QueryUnload lets it go without saving or asking.
    try {
        LoadWindow();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        loadFailed_ = true;
    }
}

void ParaMlt_frm::LoadWindow() {
    app::ApplyFormLook(*this, -1);
    // The flag ties the counter to this window: a repeated load does not count twice, and
    // Form_Unload takes back only what was added, also after a load that failed further down.
    if (!countedForHost_) {
        ++app::HostEditWindowCount;
        countedForHost_ = true;
    }
    ClosingFlag = false;
    FirstActivationDone = false;
    ParamWriteBusy = false;
    MltParamChanged = false;
    CloseKind = 0;
    TabLocked = false;
    ButtonsOn = true;
    CurrentTab = 1;

    // FormText is reused for three blocks in turn, B501, D101 and then B701 in GridSet, so the
    // captions of one block must be taken out before the next is loaded. B701 is the one that
    // stays, and VSFlexGrid1_DblClick later reads entries 22 and 23 from it.
    FormText.assign(kParamltTextCount, std::string());
    if (app::LoadFormTexts(FormText, "B501") != -1) {
        loadFailed_ = true;
        return;
    }
    // Group 0 takes entry 2, groups 1 to 9 take entries 4 to 12 and group 10 takes entry 24; group
    // 3, for example, gets entry 6. MltTabDisp later picks from this list by group number, not by
    // tab number.
    GroupTabCaption = {};
    GroupTabCaption[0] = ParamltEntry(FormText, 2);
    for (int g = 1; g <= 9; ++g) GroupTabCaption[static_cast<std::size_t>(g)] = ParamltEntry(FormText, g + 3);
    GroupTabCaption[10] = ParamltEntry(FormText, 24);
    Command1[1]->SetCaption(ParamltEntry(FormText, 15));
    Command1[2]->SetCaption(ParamltEntry(FormText, 16));
    Command1[4]->SetCaption(ParamltEntry(FormText, 18));
    Label1->SetCaption(ParamltEntry(FormText, 20));
    Command2[0]->SetCaption(app::CommonButtonTexts[1]);
    Command2[1]->SetCaption(app::CommonButtonTexts[2]);

    FormText.assign(kParamltTextCount, std::string());
    if (app::LoadFormTexts(FormText, "D101") != -1) {
        loadFailed_ = true;
        return;
    }
    SetCaption(ParamltEntry(FormText, 1));
    Command1[5]->SetCaption(ParamltEntry(FormText, 3));
    Label2[0]->SetCaption(ParamltEntry(FormText, 5));
    AxisCaptionPrefix = ParamltEntry(FormText, 2);
    Label2[1]->SetCaption(AxisCaptionPrefix + comm::CurrentStationKey);
    Command1[0]->SetCaption(ParamltEntry(FormText, 6));
    Command1[3]->SetCaption(ParamltEntry(FormText, 7));

    // The grid over the page area of the tab strip.
    const int tabRow =
        forms::PixelsToTwips(static_cast<QTabWidget*>(TabStrip1->Widget())->tabBar()->sizeHint().height());
    const int margin = forms::PixelsToTwips(2);
    // A single grid serves all the tabs: it lies over the page area instead of inside a page, and
    // a change of tab merely refills it.
    VSFlexGrid1->Move(TabStrip1->Left() + margin, TabStrip1->Top() + tabRow + margin, TabStrip1->Width() - 2 * margin,
                      TabStrip1->Height() - tabRow - 2 * margin);
    GridSet();
    // GridSet returns nothing and reports a failed text load through this flag alone.
    if (loadFailed_) return;
    BuildMltBlockTable();

    forms::FlexGrid& grid = *VSFlexGrid1;
    // Sized so that about 21 rows, the heading among them, are in view: a grid height of 5670
    // twips gives rows of 270.
    grid.SetRowHeight(-1, vb::CLng(grid.Height() / 21.0));
    grid.SetColAlignment(3, forms::flexAlignLeftCenter);
    grid.SetColAlignment(4, forms::flexAlignRightCenter);
    for (int c = kParamltFixedCols; c < grid.Cols(); ++c) grid.SetColAlignment(c, forms::flexAlignRightCenter);
    grid.SetFixedAlignment(-1, forms::flexAlignCenterCenter);
    grid.SetRow(1);
    SetWidth(11700);
    SetHeight(7700);
    SetMainMenuItems(0);
}

void ParaMlt_frm::GridSet() {
    FormText.assign(kParamltTextCount, std::string());
    if (app::LoadFormTexts(FormText, "B701") != -1) {
        loadFailed_ = true;
        return;
    }
    // The count of filled entries is then used as a range of positions, column 5 + k taking entry
    // k. This relies on the filled entries standing at the front of the list without gaps. Three
    // stations give 3 + 5 = 8 columns.
    int axes = 0;
    for (const std::string& entry : app::HostStationList) {
        if (!text::Trim(entry).empty()) ++axes;
    }
    axes = std::min(axes, kAxisColumns - 1);
    forms::FlexGrid& grid = *VSFlexGrid1;
    // Must come before the headings are measured below, because TextWidthTwips decides the width
    // of the fixed columns.
    if (app::LanguageCode != "JP") grid.SetFontSize(8);
    grid.SetRows(kGridRows);
    grid.SetCols(axes + kParamltFixedCols);
    grid.SetFixedRows(1);
    grid.SetFixedCols(kParamltFixedCols);
    // Entry numbers within block B701. Entry 4 is passed over, and entry 8 is the text put before
    // the station in the axis headings.
    static constexpr std::array<int, kParamltFixedCols> kHeaders = {1, 2, 3, 5, 6};
    for (int c = 0; c < kParamltFixedCols; ++c) {
        const std::string heading = ParamltEntry(FormText, kHeaders[static_cast<std::size_t>(c)]);
        // Each heading fits its column.
        grid.SetColWidth(c, std::max(kFixedWidths[static_cast<std::size_t>(c)], grid.TextWidthTwips(heading)));
        grid.SetTextMatrix(0, c, heading);
    }
    for (int k = 0; k < axes; ++k) {
        grid.SetColWidth(kParamltFixedCols + k, kAxisWidth);
        grid.SetTextMatrix(0, kParamltFixedCols + k, ParamltEntry(FormText, 8) + text::Trim(AxisStation(k)));
    }
    // Without any station the grid ends after the fixed columns and has no axis cell for the
    // cursor. Other methods recognise this state by the column count.
    if (axes > 0) {
        grid.SetRow(1);
        grid.SetCol(kParamltFixedCols);
    }
}

// ---- activation

void ParaMlt_frm::Form_Activate() {
    if (loadFailed_) {
        Unload();
        return;
    }
    try {
        // While this is false, VSFlexGrid1_BeforeRowColChange returns at once. It is set before
        // the steps below so that their cursor moves can bring in the definitions of the axis
        // entered.
        MltParamActive = true;
        if (!FirstActivationDone) {
            FirstActivation();
        } else if (VSFlexGrid1->Cols() > kParamltFixedCols) {
            TabStrip1_Click();
        }
        ActivateWindow();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

// FirstActivationDone is set on the last line only. An early return therefore makes the next
// activation go through all of this again, while ActivateWindow still runs after it.
void ParaMlt_frm::FirstActivation() {
    if (app::IsOnline) {
        CommandDsp(true);
    } else {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        CommandDsp(false);
    }
    // For each filled entry the word table is selected first and the station's values are loaded
    // after it. The block setting, parameter index 18 of group 0, is kept by axis position: entry
    // "5" at position 2 copies At(4, 0, 18) to AxisBlockSetting[2].
    for (int k = 0; k < static_cast<int>(app::HostStationList.size()) && k < kAxisColumns; ++k) {
        const std::string entry = AxisStation(k);
        if (text::Trim(entry).empty()) continue;
        std::int16_t position = static_cast<std::int16_t>(k);
        if (SelectParamWordTable(position) == 0) return;
        const std::int16_t station = StationNumberOf(entry);
        if (LoadStationParams(station) == 0) return;
        AxisBlockSetting[static_cast<std::size_t>(k)] = MultiAxisParamTable.At(station - 1, 0, 18);
    }
    MltTabDisp();
    if (!PrmFileRead()) return;
    if (app::IsOnline) {
        CreateKindObjects();
        // Unlike CommandDsp(false), used above for being offline, this also clears ButtonsOn, so
        // ActivateWindow does not switch the initial-values and copy buttons back on.
        if (!comm::OpenStations(Stations)) BtnEnable(false);
    }
    FirstActivationDone = true;
}

void ParaMlt_frm::ActivateWindow() {
    forms::FlexGrid& grid = *VSFlexGrid1;
    // The first window after a start or a reset supplies the sizes; later windows take them over
    // in the loops below.
    if (!MltGridSizesSaved) {
        SetNowGrdH();
        MltGridSizesSaved = true;
    }
    // A size of 0 was never saved (a row or column the grid did not have then).
    for (int r = 0; r < grid.Rows() && r < static_cast<int>(savedRowHeights.size()); ++r) {
        if (savedRowHeights[static_cast<std::size_t>(r)] > 0)
            grid.SetRowHeight(r, savedRowHeights[static_cast<std::size_t>(r)]);
    }
    for (int c = 0; c < grid.Cols() && c < static_cast<int>(savedColWidths.size()); ++c) {
        if (savedColWidths[static_cast<std::size_t>(c)] > 0)
            grid.SetColWidth(c, savedColWidths[static_cast<std::size_t>(c)]);
    }
    // With no axis column there is nothing to initialise, copy or save. Returning here also keeps
    // the cursor and DispDataSet away from a column that does not exist.
    if (grid.Cols() <= kParamltFixedCols) {
        Command1[4]->SetEnabled(false);
        Command1[5]->SetEnabled(false);
        Command2[0]->SetEnabled(false);
        TabStrip1->SetEnabled(false);
        return;
    }
    // Every activation with axes returns the cursor to row 1 of the first axis. It must stand on
    // an axis column before DispDataSet runs, since that marks the heading of the grid's current
    // column.
    grid.SetRow(1);
    grid.SetCol(kParamltFixedCols);
    grid.SetFocus();
    DispDataSet();
    if (ButtonsOn) {
        Command1[4]->SetEnabled(true);
        Command1[5]->SetEnabled(true);
        Command2[0]->SetEnabled(true);
    }
    TabStrip1->SetEnabled(true);
}

// Also called when the window closes, so the next one opens with the sizes this one had at the
// end. The arrays are cleared first: with 40 rows in the grid, indexes 40 to 70 are saved as 0 and
// ActivateWindow leaves those rows alone.
void ParaMlt_frm::SetNowGrdH() {
    RowHeightSave = {};
    ColWidthSave = {};
    forms::FlexGrid& grid = *VSFlexGrid1;
    for (int r = 0; r < grid.Rows() && r < static_cast<int>(RowHeightSave.size()); ++r) {
        RowHeightSave[static_cast<std::size_t>(r)] = grid.RowHeight(r);
    }
    for (int c = 0; c < grid.Cols() && c < static_cast<int>(ColWidthSave.size()); ++c) {
        ColWidthSave[static_cast<std::size_t>(c)] = grid.ColWidth(c);
    }
    savedRowHeights = RowHeightSave;
    savedColWidths = ColWidthSave;
}

// ---- tabs and grid

void ParaMlt_frm::MltTabDisp() {
    // All captions are blanked before the new ones are set, because an empty caption is what marks
    // a tab without a group, both for the visibility loop below and for KindDataSet.
    for (int t = 0; t < kTabs; ++t) TabStrip1->SetTabCaption(t, "");
    ShownBlockChoice = ChooseShownBlock();
    ShownBlockSetting = ShownBlockChoice.blockSetting;
    TabShown = {};
    for (int tab = 1; tab <= kTabs; ++tab) {
        // Indexed by tab number from 1 and holding a group number, negative for none. A
        // tabGroup[2] of 10 puts GroupTabCaption[10] on the second tab.
        const int g = ShownBlockChoice.tabGroup[static_cast<std::size_t>(tab)];
        if (g < 0) continue;
        TabStrip1->SetTabCaption(tab - 1, GroupTabCaption[static_cast<std::size_t>(g)]);
        TabShown[static_cast<std::size_t>(tab)] = true;
    }
    // A tab no group of the block takes is not shown (the tab in front stays, so that no change
    // of tab is caused).
    for (int t = 0; t < kTabs; ++t)
        TabStrip1->SetTabVisible(t, t == TabStrip1->Tab() || !TabStrip1->TabCaption(t).empty());
}

void ParaMlt_frm::DispDataSet() {
    forms::FlexGrid& grid = *VSFlexGrid1;
    // A copy is adjusted, so taking out the tabs not shown leaves ShownBlockChoice as MltTabDisp
    // set it.
    ShownBlock shown = ShownBlockChoice;
    shown.blockSetting = ShownBlockSetting;
    for (int tab = 1; tab <= kTabs; ++tab) {
        if (!TabShown[static_cast<std::size_t>(tab)]) shown.tabGroup[static_cast<std::size_t>(tab)] = -1;
    }
    const MltGridFill fill = BuildMltGrid(SelectedTab(), shown, *Definitions.MltParamDefs, AxisBlockSetting);
    grid.SetRedraw(false);
    // The grid is first brought to its full 65 rows, so that the loop also blanks rows that a
    // shorter tab had cut off, and then reduced to the rows of this tab. Clearing just the present
    // rows could let old values come back on a longer tab.
    grid.SetRows(kGridRows);
    for (int r = 1; r < kGridRows; ++r) {
        for (int c = 0; c < grid.Cols(); ++c) grid.SetTextMatrix(r, c, "");
    }
    if (fill.rows < kGridRows || !fill.filled.empty()) grid.SetRows(fill.rows);
    // Only cells carrying the out-of-range mark are reset, which leaves other back colours as they
    // are; the marks for the new values follow in the next loop.
    for (int r = 1; r < grid.Rows(); ++r) {
        for (int c = kParamltFixedCols; c < grid.Cols(); ++c) {
            if (grid.CellBackColorAt(r, c) == kOutOfRangeMark) grid.SetCellBackColorAt(r, c, 0);
        }
    }
    for (const MltGridRow& row : fill.filled) {
        for (int c = 0; c < kParamltFixedCols; ++c)
            grid.SetTextMatrix(row.row, c, row.fields[static_cast<std::size_t>(c)]);
        for (const auto& [axis, value] : row.axisValues) grid.SetTextMatrix(row.row, kParamltFixedCols + axis, value);
        for (int axis : row.outOfRange) grid.SetCellBackColorAt(row.row, kParamltFixedCols + axis, kOutOfRangeMark);
    }
    if (fill.paintHeader) grid.SetCellBackColorAt(0, grid.Col(), kHeaderMark);
    grid.SetRedraw(true);
}

bool ParaMlt_frm::PrmFileRead() { return ReadMultiAxisDefinitions(Definitions) == -1; }

void ParaMlt_frm::KindDataDsp(std::int16_t amplifierType, std::int16_t subKind, const std::string& stationKey) {
    CopyKindDefinitions(Definitions, amplifierType, subKind, stationKey);
}

// Rewrites the five fixed columns of the selected tab and leaves the axis values alone, for use
// when the cursor enters an axis whose definitions may differ. The definitions are indexed from 1
// by tab and row, unlike MultiAxisParamTable.
void ParaMlt_frm::KindDataSet() {
    const int t = SelectedTab();
    if (TabStrip1->TabCaption(t - 1).empty()) return;
    const int n = KindRowCount(t);
    const MltDefTable& defs = *Definitions.MltParamDefs;
    for (int r = 1; r <= n; ++r) {
        const ParamDefFileRecord& def = defs[static_cast<std::size_t>(t)][static_cast<std::size_t>(r)];
        const std::array<std::string, kParamltFixedCols> fields = {def.Symbol, def.Abbrev, def.Name, def.Unit,
                                                                   def.Range};
        for (int c = 0; c < kParamltFixedCols; ++c) {
            VSFlexGrid1->SetTextMatrix(r, c, text::Trim(fields[static_cast<std::size_t>(c)]));
        }
    }
}

void ParaMlt_frm::ShowAxisLabel(int k) { Label2[1]->SetCaption(AxisCaptionPrefix + AxisStation(k)); }

void ParaMlt_frm::VSFlexGrid1_BeforeRowColChange(int, int oldCol, int, int newCol, bool&) {
    if (!MltParamActive) return;
    forms::FlexGrid& grid = *VSFlexGrid1;
    // The mark moves only between two axis columns; a move from or to a fixed column leaves the
    // headings as they are.
    if (oldCol >= kParamltFixedCols && newCol >= kParamltFixedCols) {
        grid.SetCellBackColorAt(0, oldCol, forms::vbButtonFaceRgb);
        grid.SetCellBackColorAt(0, newCol, kHeaderMark);
    }
    try {
        // Needed only when the axis changes, so moving up or down within a column costs nothing.
        // KindDataDsp must come before KindDataSet, which shows what was just copied into
        // Definitions. Column 6 gives position 1, and a type list too short for that position
        // counts as type 0.
        if (newCol >= kParamltFixedCols && newCol != oldCol) {
            const int k = newCol - kParamltFixedCols;
            const auto listed = [k](const std::vector<std::string>& list) {
                return k < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(k)] : std::string();
            };
            KindDataDsp(static_cast<std::int16_t>(vb::CLng(vb::Val(listed(app::HostStationTypes)))),
                        static_cast<std::int16_t>(vb::CLng(vb::Val(listed(app::HostStationSubKinds)))), AxisStation(k));
            KindDataSet();
            std::int16_t position = static_cast<std::int16_t>(k);
            if (SelectParamWordTable(position) == 0) return;
        }
        if (grid.Col() >= kParamltFixedCols && newCol >= kParamltFixedCols) ShowAxisLabel(newCol - kParamltFixedCols);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void ParaMlt_frm::TabStrip1_BeforeClick(int, bool& cancel) {
    // An open cell edit ends first: a refused entry keeps the tab.
    if (VSFlexGrid1->Editing()) VSFlexGrid1->CommitEdit();
    // CommitEdit leads to VSFlexGrid1_ValidateEdit, which sets TabLocked when it refuses the
    // entry; the flag must therefore be tested after the commit, not before it.
    if (TabLocked) cancel = true;
}

// ---- editing in the grid

void ParaMlt_frm::VSFlexGrid1_ChangeEdit() {
    forms::FlexGrid& grid = *VSFlexGrid1;
    try {
        const std::string range = text::Replace(grid.TextMatrix(grid.Row(), 4), " ", "");
        // Mode 0 filters for a hexadecimal range, mode 1 for the others. The range text of the row
        // decides it, with its blanks taken out first.
        std::int16_t mode = IsHexRangeText(range) ? 0 : 1;
        std::string typed = grid.EditText();
        // On -1 the filter has left the usable text in typed, which is written back only if it
        // differs. On any other result the editor goes back to the text of the cell.
        if (FilterValueText(typed, mode) == -1) {
            if (typed != grid.EditText()) grid.SetEditText(typed);
        } else {
            grid.SetEditText(grid.Text());
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

std::int16_t ParaMlt_frm::InputChk(const std::string& chkstr) const {
    return params::InputChk(VSFlexGrid1->TextMatrix(VSFlexGrid1->Row(), 4), chkstr);
}

// Checks an entry through FinishMltEdit and stores it. The table place comes from three shifts:
// column 7, tab 3 and row 12 mean axis position 2, and if that position holds station 4 the value
// is At(3, 2, 11).
void ParaMlt_frm::VSFlexGrid1_ValidateEdit(int row, int col, bool& cancel) {
    forms::FlexGrid& grid = *VSFlexGrid1;
    try {
        const int k = col - kParamltFixedCols;
        const int tab = SelectedTab();
        const int station = StationNumberOf(AxisStation(k)) - 1;
        MltEditCell cell;
        cell.cellText = grid.TextMatrix(row, col);
        cell.entry = grid.EditText();
        cell.stored = MultiAxisParamTable.At(station, tab - 1, row - 1);
        cell.range = grid.TextMatrix(row, 4);
        cell.groupOpen = AxisGroupEnabled[static_cast<std::size_t>(tab - 1)][static_cast<std::size_t>(k)] != 0;
        cell.blockSetting = AxisBlockSetting[static_cast<std::size_t>(k)];
        cell.tab = tab;
        cell.row = row;
        const MltEditOutcome out = FinishMltEdit(cell);
        if (out.verdict == MltEditVerdict::Rejected) {
            // The refused entry stands in the cell while the message is up, and the stored value
            // is then put back in both editor and cell. Setting cancel keeps the edit open, and
            // TabLocked stops a click on another tab that caused this check.
            grid.SetTextMatrix(row, col, out.entry);
            app::ShowMessage("0014", "", app::kStyleExclamation, 0);
            const std::string stored = text::Trim(cell.stored);
            grid.SetEditText(stored);
            grid.SetTextMatrix(row, col, stored);
            TabLocked = true;
            cancel = true;
            return;
        }
        grid.SetEditText(out.entry);
        // An entry that changes nothing leaves both flags alone. They serve different tests:
        // OkCommand saves when MltParamChanged is set, and Form_QueryUnload looks at ParamsEdited.
        if (out.changed) {
            MultiAxisParamTable.At(station, tab - 1, row - 1) = out.tableValue;
            app::ParamsEdited = true;
            MltParamChanged = true;
        }
        // CurrentTab is the tab TabStrip1_Click drew last. If the tab strip has moved on by the
        // time the edit ends, the grid is refilled for the new tab.
        if (CurrentTab != tab) TabStrip1_Click();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void ParaMlt_frm::VSFlexGrid1_DblClick() {
    forms::FlexGrid& grid = *VSFlexGrid1;
    // Help opens from the fixed columns only, leaving a double-click on an axis value to the
    // editing. The row and the amplifier type still come from the grid cursor, not from the mouse
    // position.
    if (grid.MouseCol() >= kParamltFixedCols || ReadAllRunning) return;
    try {
        const int k = grid.Col() - kParamltFixedCols;
        const auto listed = [k](const std::vector<std::string>& list) {
            return k >= 0 && k < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(k)] : std::string();
        };
        const std::int32_t topic =
            MltHelpTopic(Definitions.ShownAmplifierType, Definitions.ShownSubKind, SelectedTab(), grid.Row(),
                         grid.TextMatrix(grid.Row(), 2), ParamltEntry(FormText, 22), ParamltEntry(FormText, 23));
        app::FindHelpTopic(topic, static_cast<std::int16_t>(vb::CLng(vb::Val(listed(app::HostStationTypes)))),
                           static_cast<std::int16_t>(vb::CLng(vb::Val(listed(app::HostStationSubKinds)))), 0);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void ParaMlt_frm::TabStrip1_Click() {
    try {
        DispDataSet();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
    VSFlexGrid1->SetFocus();
    CurrentTab = SelectedTab();
}

// ---- buttons

void ParaMlt_frm::CommandDsp(bool on) {
    // Buttons 0 to 3 are the ones that talk to the amplifier; 4 and 5 work on the table and stay
    // usable offline.
    for (int i = 0; i <= 3; ++i) Command1[static_cast<std::size_t>(i)]->SetEnabled(on);
}

// Leaves button 3, reading all, in its present state, unlike CommandDsp.
void ParaMlt_frm::BotanSet(bool on) {
    for (int i = 0; i <= 2; ++i) Command1[static_cast<std::size_t>(i)]->SetEnabled(on);
}

// ButtonsOn records the state for ActivateWindow: if the window is activated again while a command
// has the buttons off, they are not switched back on halfway.
void ParaMlt_frm::BtnEnable(bool on) {
    for (auto& button : Command1) button->SetEnabled(on);
    ButtonsOn = on;
}

// Buttons 0 to 5 write all, write the current cell, verify, read all, set initial values and copy.
// The link is tested again at the click, as it may have gone since the buttons were enabled.
void ParaMlt_frm::Command1_Click(int index) {
    if (index < 0 || index > 5) return;
    if (index <= 3 && !app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        CommandDsp(false);
        return;
    }
    if (index == 3) {
        ReadAllCommand();
        return;
    }
    if (index == 2) {
        VerifyCommand();
        return;
    }
    if (index == 0) {
        WriteAllCommand();
        return;
    }
    if (index == 1) {
        WriteCellCommand();
        return;
    }
    if (index == 4) {
        InitialValuesCommand();
        return;
    }
    CopyCommand();
}

// The copy window is modeless, so this returns while it is still open and the buttons stay off;
// CopyWindowClosed gives them back.
void ParaMlt_frm::CopyCommand() {
    BtnEnable(false);
    forms::Form* copy = forms::ShowForm("ParMltCopy_frm", forms::vbModeless);
    if (auto* window = dynamic_cast<ParMltCopy_frm*>(copy); window && window->IsLoaded()) {
        window->Combo1[0]->SetFocus();
    } else {
        // The copy window could not open: nothing would give the buttons back.
        CopyWindowClosed();
    }
    // BtnEnable(false) cleared this flag. Left cleared, it would keep ActivateWindow from
    // switching buttons 4 and 5 on at a later activation.
    ButtonsOn = true;
}

// Offline, buttons 0 to 3 stay off and only the two that need no link come back.
void ParaMlt_frm::CopyWindowClosed() {
    if (app::IsOnline) CommandDsp(true);
    Command1[4]->SetEnabled(true);
    Command1[5]->SetEnabled(true);
}

void ParaMlt_frm::AxisCopied(int target, bool blockChanged) {
    const std::string entry = AxisStation(target);
    try {
        // Takes an axis position, not a station number. A changed block setting is read back from
        // the table before the tabs are chosen again; without a change, redrawing the grid below
        // is enough.
        if (blockChanged && target >= 0 && target < kAxisColumns && !text::Trim(entry).empty()) {
            const int s = StationNumberOf(entry) - 1;
            AxisBlockSetting[static_cast<std::size_t>(target)] = MultiAxisParamTable.At(s, 0, 18);
            MltTabDisp();
            ShowStationBlock(s, entry);
        }
        if (VSFlexGrid1->Cols() > kParamltFixedCols) DispDataSet();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void ParaMlt_frm::ShowStationBlock(int s, const std::string& entry) {
    const std::string block = text::Trim(MultiAxisParamTable.At(s, 0, 18));
    // A station beyond StationBlockSettings is not recorded there, but the caption hook is called
    // in either case.
    if (s >= 0 && s < static_cast<int>(app::StationBlockSettings.size())) {
        app::StationBlockSettings[static_cast<std::size_t>(s)] = block;
    }
    app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", block, std::int16_t{-1}, entry);
}

void ParaMlt_frm::InitialValuesCommand() {
    const int k = VSFlexGrid1->Col() - kParamltFixedCols;
    const std::string entry = AxisStation(k);
    if (k < 0 || text::Trim(entry).empty()) return;
    const int s = StationNumberOf(entry) - 1;
    if (app::ShowMessage("0040", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return;
    try {
        // Fills the table for this one axis; -1 is success, and any other result leaves the tabs
        // and the change flag untouched.
        if (PrmInitRead(s, *Definitions.MltParamDefs) != -1) return;
        // The initial values can bring another block setting, so it is fetched again before the
        // tabs are chosen and the grid is filled.
        AxisBlockSetting[static_cast<std::size_t>(k)] = MultiAxisParamTable.At(s, 0, 18);
        MltTabDisp();
        DispDataSet();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return;
    }
    ShowStationBlock(s, entry);
    MltParamChanged = true;
}

// The common way out when an axis or its word table could not be selected. The link is tested once
// more because it may have been lost after the check in Command1_Click; in that case the kinds'
// objects are closed too.
void ParaMlt_frm::AxisNotSelected() {
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        BotanSet(false);
        CloseTsParaMlt();
    }
    TransferDone(false);
}

// After a failure buttons 0 to 3 go off whether or not the link still stands, and ButtonsOn keeps
// the false that the command set at its start.
void ParaMlt_frm::TransferDone(bool succeeded) {
    if (succeeded) {
        BtnEnable(true);
        return;
    }
    // The offline-capable buttons stay usable after a lost link.
    CommandDsp(false);
    Command1[4]->SetEnabled(true);
    Command1[5]->SetEnabled(true);
}

void ParaMlt_frm::WriteCellCommand() {
    const int k = VSFlexGrid1->Col() - kParamltFixedCols;
    const std::string entry = AxisStation(k);
    if (k < 0 || text::Trim(entry).empty()) return;
    BtnEnable(false);
    if (!SelectAxisAndWords(k)) {
        AxisNotSelected();
        return;
    }
    WindowTransferView view(*this);
    // Takes the station number itself, whereas Allparawrite takes it less 1: for entry "3" this
    // call passes 3 and WriteAllCommand passes 2.
    const TransferResult result = parawrite(view, StationNumberOf(entry));
    TransferDone(TransferSucceeded(result));
}

void ParaMlt_frm::WriteAllCommand() {
    const int k = VSFlexGrid1->Col() - kParamltFixedCols;
    const std::string entry = AxisStation(k);
    if (k < 0 || text::Trim(entry).empty()) return;
    if (app::ShowMessage("0064", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) return;
    // While this is set, Form_QueryUnload refuses to close the window, so that it cannot disappear
    // under a write in progress. It must be cleared after the write, or the window could not be
    // closed any more.
    ParamWriteBusy = true;
    BtnEnable(false);
    WindowTransferView view(*this);
    const LONG result = Allparawrite(view, k, StationNumberOf(entry) - 1);
    TransferDone(result == -1);
    ParamWriteBusy = false;
}

void ParaMlt_frm::VerifyCommand() {
    const int k = VSFlexGrid1->Col() - kParamltFixedCols;
    const std::string entry = AxisStation(k);
    if (k < 0 || text::Trim(entry).empty()) return;
    const int s = StationNumberOf(entry) - 1;
    BtnEnable(false);
    if (!SelectAxisAndWords(k)) {
        AxisNotSelected();
        return;
    }
    forms::SetMousePointer(forms::vbHourglass);
    std::string differences;
    const std::int32_t result =
        VerifyAxisParameters(k, s, Stations.current.Get(), *Definitions.MltParamDefs, differences);
    // A result of -1 says that the comparison ran through, not that the values agree. The text
    // tells that: empty gives message 0020, otherwise 0010 lists the differences.
    if (result == -1) {
        app::ShowMessage(differences.empty() ? "0020" : "0010", differences,
                         differences.empty() ? app::kStyleInformation : app::kStyleExclamation, 0);
    }
    forms::SetMousePointer(forms::vbDefault);
    // The link may have gone during the comparison, so it is tested apart from the result; the
    // buttons are set by the result further down.
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        BotanSet(false);
        CloseTsParaMlt();
    }
    if (result == -1) {
        BtnEnable(true);
        return;
    }
    CommandDsp(false);
    Command1[4]->SetEnabled(true);
    Command1[5]->SetEnabled(true);
}

void ParaMlt_frm::ReadAllCommand() {
    if (ClosingFlag) return;
    const int k = VSFlexGrid1->Col() - kParamltFixedCols;
    const std::string entry = AxisStation(k);
    if (k < 0 || text::Trim(entry).empty()) return;
    const int s = StationNumberOf(entry) - 1;
    app::SelectedFilePath.clear();
    BtnEnable(false);
    forms::SetMousePointer(forms::vbHourglass);
    if (!SelectAxisAndWords(k)) {
        forms::SetMousePointer(forms::vbDefault);
        AxisNotSelected();
        return;
    }
    // Keeps VSFlexGrid1_DblClick from opening help while the values are being read.
    ReadAllRunning = true;
    const std::int32_t result = ReadAxisParameters(k, s, Stations.current.Get(), *Definitions.MltParamDefs);
    if (result == -1) {
        MltParamChanged = true;
        app::ParamsEdited = true;
        AxisBlockSetting[static_cast<std::size_t>(k)] = MultiAxisParamTable.At(s, 0, 18);
        TabStrip1_Click();
    }
    if (!app::IsOnline) {
        app::ShowMessage("0221", "", app::kStyleInformation, 0);
        CloseTsParaMlt();
    }
    forms::SetMousePointer(forms::vbDefault);
    ReadAllRunning = false;
    if (result != -1) {
        // The offline-capable buttons stay usable after a lost link.
        CommandDsp(false);
        Command1[4]->SetEnabled(true);
        Command1[5]->SetEnabled(true);
        return;
    }
    // The redraw after the read still used the old choice of tabs. The values read may carry
    // another block setting, so the tabs are chosen anew and the grid is filled once more for
    // them.
    try {
        MltTabDisp();
        DispDataSet();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
    BtnEnable(true);
    ShowStationBlock(s, entry);
}

// Saves the changes, if there are any, and refreshes the project tree; false means the window has
// to stay open. CloseKind is set only on success, and Form_QueryUnload then lets the window go
// without a second question.
bool ParaMlt_frm::OkCommand() {
    try {
        if (MltParamChanged) {
            std::int16_t answer = app::kButtonOk;
            // Adding 1 gives the message an OK and a Cancel button. Cancel goes on without saving:
            // both change flags are still cleared and the window closes. With a HostToolKind other
            // than 0 nothing is asked, and the reply is sent once all stations are saved.
            if (app::HostToolKind == 0) answer = app::ShowMessage("0307", "", app::kStyleInformation + 1, 0);
            if (answer == app::kButtonOk) {
                for (int k = 0; k < static_cast<int>(app::HostStationList.size()) && k < kAxisColumns; ++k) {
                    const std::string entry = AxisStation(k);
                    if (text::Trim(entry).empty()) continue;
                    std::int16_t position = static_cast<std::int16_t>(k);
                    // A failure keeps the window open with its flags as they are.
                    if (SelectParamWordTable(position) == 0) return false;
                    if (SaveStationParams(StationNumberOf(entry)) == 0) return false;
                }
                if (app::HostToolKind != 0) app::SendHostReply();
            }
            app::ParamsEdited = false;
            MltParamChanged = false;
        }
        TreeRebuildAnyway = true;
        TreeRefreshing = true;
        app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", CurrentBlockValue,
                      std::int16_t{0}, std::string());
        TreeRebuildAnyway = false;
        TreeRefreshing = false;
    } catch (const vb::VbError& error) {
        // Reset here as well as on the normal path, since an error in the hook would otherwise
        // leave both tree flags set after the call.
        TreeRebuildAnyway = false;
        TreeRefreshing = false;
        app::ReportRunTimeError(error);
        return false;
    }
    CloseKind = 1;
    return true;
}

// Button 0 saves and closes, and a failed save keeps the window open. Button 1 closes without
// saving; its CloseKind of 2 stops Form_QueryUnload from asking about the edits.
void ParaMlt_frm::Command2_Click(int index) {
    if (index == 0) {
        if (!OkCommand()) return;
    } else if (index == 1) {
        RefreshAfterParamEdit();
        CloseKind = 2;
    } else {
        return;
    }
    CloseWindow();
}

// The sizes are taken while the grid still exists. ClosingFlag keeps ReadAllCommand from starting
// during the close, and Form_QueryUnload clears it again if a running write refuses the close.
void ParaMlt_frm::CloseWindow() {
    SetNowGrdH();
    ClosingFlag = true;
    Unload();
}

// ---- the kinds' objects

void ParaMlt_frm::CloseTsParaMlt() {
    // The current object is let go before the kinds' objects are closed, so that nothing goes on
    // working with a closed one; GetAmpTypeSp raises an error when it finds none.
    Stations.current.Reset();
    try {
        CreateKindObjects();
        for (int kind = 1; kind <= 6; ++kind) {
            // The result is ignored, so one kind that fails to close does not keep the rest from
            // being closed.
            LONG ignored = 0;
            (void)Stations.Kind(kind)->Close(&ignored);
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void ParaMlt_frm::OpenTsParaMlt() {
    // Errors are reported here and the result of opening is dropped, so a caller does not learn
    // whether the stations are open; FirstActivation opens them itself because it needs that
    // result.
    try {
        CreateKindObjects();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return;
    }
    (void)comm::OpenStations(Stations);
}

// The axis comes first and the word table only after it succeeded, so false can mean that either
// of the two failed.
bool ParaMlt_frm::SelectAxisAndWords(int k) {
    if (!SelectAxis(k)) return false;
    std::int16_t position = static_cast<std::int16_t>(k);
    return SelectParamWordTable(position) != 0;
}

// Turns VB errors from the preparing steps into a message and false, so a command or the transfer
// view can simply stop. The kinds' objects are fetched before SelectStation chooses among them,
// and the test of the kind is made only while online.
bool ParaMlt_frm::SelectAxis(int k) {
    try {
        CreateKindObjects();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    }
    try {
        // An axis of none of the six kinds would be reached on another axis's object.
        if (app::IsOnline && comm::StationKindOf(static_cast<std::int16_t>(k)) == 0) {
            app::ShowMessage("0039", text::Trim(AxisStation(k)), app::kStyleExclamation, 0);
            return false;
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    }
    return comm::SelectStation(static_cast<std::int16_t>(k), Stations, true);
}

// Two answers come back: the return value is false only when the check itself failed, while flag
// is -1 for no objection and 0 for an amplifier of another special number. A station without an
// entry in SpecialStationTable passes without the amplifier being asked.
bool ParaMlt_frm::GetAmpTypeSp(std::int16_t& flag) {
    flag = -1;
    try {
        const std::string station = AxisStation(VSFlexGrid1->Col() - kParamltFixedCols);
        const auto entry =
            std::find_if(app::SpecialStationTable.begin(), app::SpecialStationTable.end(),
                         [&](const app::SpecialStationEntry& e) { return e.key == station && e.specialNumber != 0; });
        if (entry == app::SpecialStationTable.end()) return true;
        if (!Stations.current) vb::RaiseVbError(vb::VbErrObjectNotSet);
        std::string typeText;
        const LONG result = comm::device::System_GetAmplifierType(Stations.current.Get(), typeText);
        // -1 is the typed call's success; a warning goes on with the text received.
        if (result != -1 && comm::CheckComResult(result) == 0) return false;
        // Trailing blanks would shift the last three characters, so they go first; a shorter text
        // is used whole. For special number 45 a type text ending in "045" matches, and one ending
        // in "046" sets flag to 0.
        const std::string trimmed = text::Trim(typeText);
        const std::string last = trimmed.size() > 3 ? trimmed.substr(trimmed.size() - 3) : trimmed;
        if (vb::Val(last) != entry->specialNumber) flag = 0;
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        return false;
    }
    return true;
}

// ---- closing

void ParaMlt_frm::Form_QueryUnload(int& cancel, int) {
    // Comes before all other cases, so even the OK and close buttons cannot end the window during
    // a write.
    if (ParamWriteBusy) {
        app::ShowMessage("9602", "", app::kStyleExclamation, 0);
        ClosingFlag = false;
        cancel = 1;
        return;
    }
    // Nothing is asked when a button has already settled the matter, when no parameter was edited,
    // or when the window never loaded properly.
    if (CloseKind != 0 || !app::ParamsEdited || loadFailed_) return;
    if (app::HostToolKind == 0) {
        // As the OK button; a failed save keeps the window open.
        if (!OkCommand()) {
            cancel = 1;
            return;
        }
        // The unload is already under way, so CloseWindow, which would call Unload again, is not
        // used; its other two steps are done here.
        SetNowGrdH();
        ClosingFlag = true;
        return;
    }
    // With a HostToolKind other than 0, closing by the window frame gives up the edits after a
    // confirmation, as button 1 does without one; any other answer keeps the window open.
    if (app::ShowMessage("0365", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) {
        cancel = 1;
        return;
    }
    RefreshAfterParamEdit();
}

void ParaMlt_frm::Form_Unload(int&) {
    SetMainMenuItems(-1);
    if (!ClosingFlag) ClosingFlag = true;
    BotanSet(false);
    // From here on cursor changes in the grid are ignored, so nothing selects an axis while the
    // window is going.
    MltParamActive = false;
    // The copy window was opened modeless and could otherwise stay on the screen after this window
    // is gone.
    if (forms::Form* copy = forms::FindLoadedForm("ParMltCopy_frm")) copy->Unload();
    app::EmptyHandler(*this);
    comm::CloseStations(Stations);
    // Lowered only if this window raised it, and not below 0; clearing the flag lets a later load
    // count again.
    if (countedForHost_) {
        if (app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        countedForHost_ = false;
    }
}

}  // namespace twr::params
