/*
 * Runs the parameter window: a basic page, a list page shared by the group tabs, and a block page,
 * all fed from app::ParamTable. Form_Load builds the pages, Form_Activate fits buttons and menu to
 * the link and the host mode, and TabStrip1_Click refills the page that comes to the front. An
 * entry goes from the editor Text1 through Text1_Validate into the grid and ParamTable. Buttons 0
 * to 4 run through a TransferView, and buttons 5 and 6 close the window. CurrentBlockValue decides
 * which groups have a tab, and in host mode a station table stands behind ParamTable, with
 * ParamsEdited marking edits.
 */
#include "params/gui/paramet_frm.h"
#include "params/gui/gear_pulse_dialogs.h"
#include "params/gui/paralist2_frm.h"
#include "params/gui/paramlt_frm.h"

#include <QTabBar>
#include <QTabWidget>
#include <QWidget>
#include <algorithm>

#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/help_topics.h"
#include "app/host_link.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "comm/param_io.h"
#include "params/gui/param_list_entry.h"
#include "params/gui/param_window_files.h"
#include "params/hooks.h"
#include "params/host_words.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/param_transfer.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

// Set by Form_Activate and cleared by Form_Deactivate and Form_Unload, so a window that is loaded
// but not in front leaves it false.
bool ParamWindowActive = false;

// Has to run before these windows are opened by name. It also installs the help hook, without
// which a double-click on a list row ends in message 0131.
void RegisterWindows() {
    forms::RegisterFormType("paramet_frm", [] { return std::make_unique<paramet_frm>(); });
    RegisterMultiAxisWindow();
    RegisterParamWindowFiles();
    RegisterGearPulseDialogs();
    RegisterParamList();
    // A double-click on a row opens its topic in the current model's help; the help service
    // reports its own failures, so the window shows nothing more.
    Hooks().openHelpTopic = [](std::int32_t topic) {
        app::FindHelpTopic(topic, 0, 0, 0);
        return true;
    };
}

namespace {

constexpr int kKeyK = 75;
// The editor lies over the value column. GridSet's widths put that column at 800 + 800 + 5500 =
// 7100 with a width of 900, so this constant and kEditorWidth have to change together with them.
constexpr int kParametEditorLeft = 7100;
constexpr int kEditorWidth = 900;
// LoadWindow takes the window height from this: 12900 - 5415 + 255 = 7740 twips.
constexpr int kDesignHeight = 12900;
constexpr int kParametTextCount = 101;

// The element of a control array, or run-time error 9 for an index the window does not have.
template <class T, std::size_t N>
T& Element(std::array<std::unique_ptr<T>, N>& controls, int index) {
    // The null test covers places of an array that were not filled, such as Label24 0 to 6, for
    // which the constructor makes no label.
    if (index < 0 || index >= static_cast<int>(N) || !controls[static_cast<std::size_t>(index)]) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return *controls[static_cast<std::size_t>(index)];
}

// Both numbers count from 1. Entry 0 and group 0 exist in the array but are refused, so a wrongly
// computed 0 raises an error instead of touching unused storage.
app::ParamRecord& Param(int number, int group) {
    if (number < 1 || number >= app::kParamTableEntries || group < 1 || group >= app::kParamTableGroups) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    return app::ParamTable[static_cast<std::size_t>(number)][static_cast<std::size_t>(group)];
}

// The group counts from 1 and the table from 0. The range is not checked here; the caller keeps it
// within the table.
int GroupParamCount(int group) {
    return static_cast<int>(app::LeadingNumber(app::ParamGroupTable[static_cast<std::size_t>(group - 1)].ParamCount));
}

bool HostMode() { return app::HostStartMode == 1; }

// Compares the texts as they stand, so padding in CurrentBlockValue would make the restricted
// block go unnoticed; Form_Activate trims the value before it stores it.
bool BlockIsRestricted() { return CurrentBlockValue == RestrictedBlockValue; }

// The symbol of the first parameter stands for the whole table: while it is blank, nothing has
// been filled in.
bool TableIsEmpty() { return text::Trim(Param(1, 1).Symbol).empty(); }

// Values this window writes to ParamTable are filled up to ten characters, which is why they are
// trimmed before they are compared.
std::string ParametPadded(const std::string& value) {
    std::string text = value;
    app::PadRight(10, text);
    return text;
}

// Gives an index from 0: "A" becomes 10. Groups of ParamTable count from 1, so 1 has to be added
// before the result is used there.
int HexGroupIndex(const std::string& code) {
    return static_cast<int>(vb::CLng(vb::Val("&H" + text::Trim(code) + "&")));
}

// Val gives 0 for a blank key, and that would become row -1 of the station table. LoadWindow and
// Form_Activate therefore test the key before they use the number.
std::int16_t StationNumber() { return static_cast<std::int16_t>(vb::CLng(vb::Val(comm::CurrentStationKey))); }

void SetMenuState(std::int16_t code) { app::ShellSetMenuState(code, 0); }

void ParametSetMainMenuItems(std::int16_t enabled) {
    // Plain codes: the remembered state is not used.
    std::int16_t previous = 0;
    for (std::int16_t item : {8, 9, 12}) app::ShellSetMainMenuEnabled(item, enabled, previous);
}

// Host mode: the station's values of every group that is not host-only copied into ParamTable.
void CopyStationValuesToTable(int station) {
    // Two limits apply: the model's group count and the groups ParamTable has room for.
    const int last = std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1);
    for (int g = 1; g <= last; ++g) {
        if (IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName)) continue;
        // The station table numbers its groups differently, so MultiAxisSlot translates them. It
        // also counts stations and parameters from 0: parameter 19 of station 1 is at station 0,
        // entry 18.
        const int slot = MultiAxisSlot(g);
        const int count = std::min(GroupParamCount(g), app::kParamTableEntries - 1);
        for (int p = 1; p <= count; ++p) Param(p, g).Value = MultiAxisParamTable.At(station - 1, slot, p - 1);
    }
}

// What the caption ends with while the range check is off.
std::string RangeOffMarker(const std::string& text) {
    // The caption methods search for this exact text to remove it, so it has to be built here and
    // from the same rangeOffText_. It starts with two blanks because three in a row mark the start
    // of a file name.
    return "  [" + (text.empty() ? std::string("Range check off") : text) + "]";
}

// The window's grid as the shared row-selection routine sees it.
class GridColumns final : public app::ParamGridColumns {
public:
    // LoadWindow publishes this adapter through app::ParamGridSelection. It holds a mere reference
    // to the grid, so that pointer has to be cleared before the grid goes.
    explicit GridColumns(forms::FlexGrid& grid) : grid_(grid) {}
    std::int32_t Cols() const override { return grid_.Cols(); }
    void SetCol(std::int32_t col) override { grid_.SetCol(col); }
    void SetColSel(std::int32_t col) override { grid_.SetColSel(col); }

private:
    forms::FlexGrid& grid_;
};

}  // namespace

// The window's grid, tabs, editors and buttons as the transfers of buttons 0 to 4 use them.
class paramet_frm::TransferView final : public ParamTransferView {
public:
    // One view serves for the whole life of the window. It is nested in the window's class so that
    // it can reach private members.
    explicit TransferView(paramet_frm& window) : w_(window) {}

    int SelectedTab() const override { return w_.SelectedTab(); }
    std::int16_t FocusParamNo() const override { return w_.FocusParamNo; }
    std::string PendingText(int item) const override {
        // There are two pending texts; another item number gives an empty text instead of an
        // error.
        return item == 0 || item == 1 ? w_.PendingText[static_cast<std::size_t>(item)] : std::string();
    }
    std::int16_t PendingParamNo() const override { return w_.PendingParamNo; }
    int GridRow() const override { return w_.MSFlexGrid1->Row(); }
    std::string GridValueText(int row) const override { return w_.MSFlexGrid1->TextMatrix(row, 3); }
    int SelectedBlockOption() const override {
        // The loop leaves out option 12, the hidden one, so -1 also results when the table's block
        // is known but not offered on the page.
        for (int i = 0; i < 12; ++i) {
            if (w_.Option1[static_cast<std::size_t>(i)]->Value()) return i;
        }
        return -1;
    }
    bool Closing() const override { return w_.Closing; }

    void SetGridCell(int row, int col) override {
        w_.MSFlexGrid1->SetRow(row);
        w_.MSFlexGrid1->SetCol(col);
    }
    void SetGridRows(int rows) override { w_.MSFlexGrid1->SetRows(rows); }
    void SetBusyCursor(bool busy) override { forms::SetMousePointer(busy ? forms::vbHourglass : forms::vbDefault); }
    void SetReadBusy(bool busy) override { w_.ReadBusy = busy; }
    void ShowModelLabel(const std::string& modelText) override {
        w_.Label16[0]->SetVisible(!text::Trim(modelText).empty());
        w_.Label16[1]->SetCaption(modelText);
    }
    void HideListEditor() override { w_.Text1->SetVisible(false); }
    // Goes through the tab's click handler, so an entry still in the editor is checked before the
    // page is filled again.
    void Redisplay() override { w_.TabStrip1_Click(); }
    void BotanSet(std::int16_t flag) override { w_.BotanSet(flag); }
    void ProcessEvents() override { forms::DoEvents(); }

    void BtnEnable(std::int16_t flag) override { w_.BtnEnable(flag); }
    void CommandDsp(std::int16_t flag) override { w_.CommandDsp(flag); }
    void EnableInitialValuesButton() override { w_.Command1[4]->SetEnabled(true); }
    void CutFileNameFromCaption() override { w_.CutFileNameFromCaption(); }
    void ActivateAfterCommand() override {
        // The three steps belong together. With ActivationHandled still true, Form_Activate would
        // return before it sets the buttons, and ActivatedByCommand keeps it from loading the
        // station's parameters again.
        w_.ActivatedByCommand = true;
        w_.ActivationHandled = false;
        w_.Form_Activate();
    }
    void DspPara() override { w_.DspPara(); }
    void SetParamTabCaptions() override { w_.SetParamTabCaptions(); }
    // The basic page starts again with no editor focused and no refused entry.
    void RestartBasicPage() override {
        w_.FocusEditorNo = 0;
        w_.InputErrorLock = false;
        w_.BaseFirstSet();
    }
    void PA19Chk() override { w_.PA19Chk(); }

private:
    paramet_frm& w_;
};

// Creates the controls and their fixed positions; texts and values come later in LoadWindow. The
// number given to each control is its place in the array, which handlers and display methods rely
// on.
paramet_frm::paramet_frm() : Form("paramet_frm", forms::FormKind::MdiChild) {
    using namespace forms;
    TabStrip1 = std::make_unique<TabControl>(*this, "TabStrip1", -1, nullptr, 3);
    TabStrip1->Move(100, 100, 11700, 6250);
    for (int i = 0; i < 3; ++i) Frame1[i] = std::make_unique<Frame>(*this, "Frame1", i);

    // List page.
    QWidget* list = Frame1[1]->Container();
    MSFlexGrid1 = std::make_unique<FlexGrid>(*this, "MSFlexGrid1", -1, list);
    MSFlexGrid1->Move(0, 0, 11500, 5460);
    Text1 = std::make_unique<TextBox>(*this, "Text1", -1, list);
    Text1->Move(kParametEditorLeft, 0, kEditorWidth, 255);
    Text1->SetVisible(false);

    // Block page: twelve rows of option, code, group titles and separator.
    QWidget* blocks = Frame1[2]->Container();
    static constexpr std::array<int, 4> kHeadingLefts = {100, 900, 2500, 9100};
    static constexpr std::array<int, 4> kHeadingWidths = {800, 1500, 6500, 2000};
    for (int i = 0; i < 4; ++i) {
        Label21[i] = std::make_unique<Label>(*this, "Label21", i, blocks);
        Label21[i]->Move(kHeadingLefts[i], 60, kHeadingWidths[i], 255);
    }
    for (int r = 0; r < 12; ++r) {
        // Rows are 450 apart: row 3 starts at 360 + 1350 = 1710.
        const int top = 360 + r * 450;
        Option1[r] = std::make_unique<OptionButton>(*this, "Option1", r, blocks);
        Option1[r]->Move(300, top, 300, 300);
        Label22[r] = std::make_unique<Label>(*this, "Label22", r, blocks);
        Label22[r]->Move(900, top, 1500, 420);
        Label22[r]->SetWordWrap(true);
        Label23[r] = std::make_unique<Label>(*this, "Label23", r, blocks);
        Label23[r]->Move(2500, top, 8700, 420);
        // From row 7 on a thin label separates the rows; rows 0 to 6 use the Line3 pieces made
        // below. ParBlkDsp depends on the same division.
        if (r >= 7) {
            Label24[r] = std::make_unique<Label>(*this, "Label24", r, blocks);
            Label24[r]->Move(200, top + 420, 11000, 30);
        }
    }
    // Three pieces to a row for seven rows. Piece 10 is the middle one of row 3: y = 360 + 1350 +
    // 425 = 2135, from x 3900 to 7600.
    for (int i = 0; i < 21; ++i) {
        Line3[i] = std::make_unique<LineShape>(*this, "Line3", i, blocks);
        const int y = 360 + (i / 3) * 450 + 425;
        const int x = (i % 3) * 3700;
        Line3[i]->SetPoints(200 + x, y, 200 + x + 3700, y);
    }
    // BlkDsp chooses this option when the block in the table is known but not offered, so that
    // none of the visible rows is marked.
    Option1[12] = std::make_unique<OptionButton>(*this, "Option1", 12, blocks);
    Option1[12]->SetVisible(false);
    // These labels stay hidden. They hold the list's column headings, which the list printing asks
    // for through its view of the window.
    for (int i = 0; i < 7; ++i) {
        Label99[i] = std::make_unique<Label>(*this, "Label99", i, blocks);
        Label99[i]->SetVisible(false);
    }

    BuildBasicPage();

    // Command buttons and the model labels.
    static constexpr std::array<int, 7> kLefts = {5135, 1745, 3440, 50, 6840, 10220, 8525};
    // The buttons do not stand in index order. They are 1695 apart, and from left to right they
    // are 3, 1, 2, 0, 4, 6 and 5.
    for (int i = 0; i < 7; ++i) {
        Command1[i] = std::make_unique<CommandButton>(*this, "Command1", i);
        Command1[i]->Move(kLefts[i], 6480, 1575, 420);
        Command1[i]->Click = [this, i] { Command1_Click(i); };
    }
    // Shown in host mode, where LayOutHostButtons turns it on.
    Command1[6]->SetVisible(false);
    for (int i = 0; i < 2; ++i) {
        Label16[i] = std::make_unique<Label>(*this, "Label16", i);
        Label16[i]->Move(100 + i * 1500, 7000, i == 0 ? 1400 : 6000, 255);
    }
    // Texts the window uses elsewhere (the print title); never shown on the page.
    Label1 = std::make_unique<Label>(*this, "Label1", -1, Frame1[0]->Container());
    Label1->SetVisible(false);
    Label100 = std::make_unique<Label>(*this, "Label100", -1, Frame1[0]->Container());
    Label100->SetVisible(false);

    // The tab, grid, editor and option handlers are attached last, when the controls they use
    // exist, so that setting up the pages cannot run them.
    TabStrip1->Click = [this](int) { TabStrip1_Click(); };
    TabStrip1->KeyDown = [this](int& keyCode, int shift) { TabStrip1_KeyDown(keyCode, shift); };
    MSFlexGrid1->RowColChange = [this] { MSFlexGrid1_RowColChange(); };
    MSFlexGrid1->Scroll = [this] { MSFlexGrid1_Scroll(); };
    MSFlexGrid1->Click = [this] { MSFlexGrid1_Click(); };
    MSFlexGrid1->DblClick = [this] { MSFlexGrid1_DblClick(); };
    Text1->GotFocus = [this] { Text1_GotFocus(); };
    Text1->Change = [this] { Text1_Change(); };
    Text1->KeyDown = [this](int& keyCode, int shift) { Text1_KeyDown(keyCode, shift); };
    Text1->KeyPress = [this](int& keyAscii) { Text1_KeyPress(keyAscii); };
    Text1->LostFocus = [this] { Text1_LostFocus(); };
    for (int i = 0; i < 13; ++i) Option1[i]->Click = [this, i] { Option1_Click(i); };
    gridColumns_ = std::make_unique<GridColumns>(*MSFlexGrid1);
    transferView_ = std::make_unique<TransferView>(*this);
}

paramet_frm::~paramet_frm() {
    // Cleared just when it still points to this window's adapter; a pointer set by other code
    // since then is left alone.
    if (app::ParamGridSelection == gridColumns_.get()) app::ParamGridSelection = nullptr;
    // The widgets go first, so that nothing they do while going reaches a half-destroyed window.
    Text1.reset();
    MSFlexGrid1.reset();
    for (auto& option : Option1) option.reset();
    TabStrip1.reset();
    for (auto& button : Command1) button.reset();
}

// Counts from 1: tab 1 is the basic page, tabs 2 to groups + 1 are the group lists, and groups + 2
// is the block page. The group shown on a list tab is thus the tab number less 1.
int paramet_frm::SelectedTab() const { return TabStrip1->Tab() + 1; }

// ---- window events

void paramet_frm::Form_Load() {
    // The host tool's busy query counts this window while it is open.
    if (HostMode() && !countedForHost_) {
        ++app::HostEditWindowCount;
        // Remembers that this window was counted, so that a second load does not count it twice
        // and Form_Unload takes back exactly this one.
        countedForHost_ = true;
    }
    try {
        LoadWindow();
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        // Form_Activate closes the window when it finds this flag.
        LoadFailed = true;
    }
}

// The order matters: texts and pages first, then in host mode the station's tables, and the values
// last, because DspPara and SetParamTabCaptions read both. An early return leaves the later steps
// undone.
void paramet_frm::LoadWindow() {
    const bool english = app::LanguageCode == "US";
    app::ApplyFormLook(*this, -1);
    if (english) {
        for (int i = 0; i < 12; ++i) {
            Label22[i]->SetFontSize(8);
            Label23[i]->SetFontSize(8);
        }
        for (int i = 0; i < 4; ++i) Label21[i]->SetFontSize(8);
        for (int i = 7; i < 12; ++i) Label24[i]->SetFontSize(8);
    }
    ActivationHandled = LoadFailed = Closing = OfflineNoticeShown = InputErrorLock = ActivatedByCommand = false;
    CloseCommand = 0;
    WindowBusyFlags[0] = false;
    ButtonsEnabled = true;
    // Makes this window's grid the target of the shared row selection until the window is
    // unloaded.
    app::ParamGridSelection = gridColumns_.get();
    HighlightColor = forms::RGB(255, 255, 192);
    NormalColor = forms::vbButtonFaceRgb;
    PendingText = {};
    PendingParamNo = 0;

    // One vector serves in turn for the texts of B501, B701 and B901, each load writing over the
    // one before. What is needed later is therefore copied below into TabCaptions,
    // GeneralHelpNames, rangeOffText_ and the controls.
    FormTexts.assign(kParametTextCount, std::string());
    if (app::LoadFormTexts(FormTexts, "B501") != -1) {
        Unload();
        return;
    }
    // The restricted block is known before anything is shown, so that the first display of a
    // table under that block is already restricted.
    RestrictedBlockValue = app::AmplifierType == 25 ? "00A" : "000A";

    const int groups = app::ParamGroupCount;
    // One tab for the basic page, one for each group and one for the blocks: ten groups give 12
    // tabs, and the block page is tab 11 counted from 0.
    TabStrip1->SetTabs(groups + 2);
    SetCaption(FormTexts[1]);
    TabCaptions = TabCaptionTexts(FormTexts, groups);
    TabStrip1->SetTabCaption(groups + 1, FormTexts[13]);
    for (int i = 0; i <= 5; ++i) Command1[i]->SetCaption(FormTexts[static_cast<std::size_t>(14 + i)]);
    Label1->SetCaption(FormTexts[20]);
    Label100->SetCaption(FormTexts[21]);
    GeneralHelpNames = {FormTexts[22], FormTexts[23]};
    rangeOffText_ = FormTexts[26];
    Label16[0]->SetCaption(FormTexts[25]);
    if (!text::Trim(TableModelName).empty())
        Label16[1]->SetCaption(TableModelName);
    else
        Label16[0]->SetVisible(false);
    if (english) {
        for (auto& frame : Frame2) frame->SetFontBold(true);
    }

    app::SelectedFilePath.clear();
    BaseParaSet();
    // A building step may have unloaded the window, as GridSet and ParaBlkDsp do when their texts
    // cannot be loaded. The test after each step keeps the load from going on with an unloaded
    // window.
    if (!IsLoaded()) return;
    GridSet();
    if (!IsLoaded()) return;
    ParaBlkDsp();
    if (!IsLoaded()) return;
    // Locked until BlkDsp shows a block from loaded values and enables them; before that a choice
    // would have nothing to apply to.
    for (int i = 0; i < 12; ++i) Option1[i]->SetEnabled(false);

    // The page frames cover the tab strip below its row of tabs (the tab strip's own page area is
    // only laid out once the window is shown).
    const int tabRow =
        forms::PixelsToTwips(static_cast<QTabWidget*>(TabStrip1->Widget())->tabBar()->sizeHint().height());
    const int margin = forms::PixelsToTwips(2);
    for (auto& frame : Frame1) {
        frame->Move(TabStrip1->Left() + margin, TabStrip1->Top() + tabRow + margin, TabStrip1->Width() - 2 * margin,
                    TabStrip1->Height() - tabRow - 2 * margin);
    }
    FitBasicPage();
    ShowPageFrame(0);

    forms::FlexGrid& grid = *MSFlexGrid1;
    // Row -1 stands for the whole grid. With the height of 5460 from the constructor the rows
    // become 5460 / 21 = 260 twips high, so 21 of them fit.
    grid.SetRowHeight(-1, vb::CLng(grid.Height() / 21.0));
    for (int c : {0, 1, 2, 4}) grid.SetColAlignment(c, forms::flexAlignLeftCenter);
    for (int c : {3, 5}) grid.SetColAlignment(c, forms::flexAlignRightCenter);
    grid.SetFixedAlignment(0, forms::flexAlignLeftCenter);
    grid.SetRow(0);
    for (int c = 0; c < grid.Cols(); ++c) {
        grid.SetCol(c);
        grid.SetCellAlignment(forms::flexAlignCenterCenter);
    }
    // The heading loop has left the current cell in row 0; the first value cell is made current
    // again, because the editor follows the current row.
    grid.SetRow(1);
    grid.SetCol(3);
    Text1->SetVisible(false);

    SetWidth(12000);
    // 255 twips more than the design, so that the model name row below the buttons is inside the
    // window at the installation's font.
    SetHeight(kDesignHeight - 5415 + 255);

    if (HostMode()) {
        // Place of the current station in HostStationList. Keys are compared as numbers, so "01"
        // and "1" match; a station that is not listed leaves 0, the first place.
        std::int16_t position = 0;
        for (std::size_t i = 0; i < app::HostStationList.size(); ++i) {
            const std::string& key = app::HostStationList[i];
            if (!text::Trim(key).empty() && vb::Val(key) == vb::Val(comm::CurrentStationKey)) {
                position = static_cast<std::int16_t>(i);
                break;
            }
        }
        // Zero means failure for this call and the two loaders below. The load then ends without
        // the host buttons and without values on the pages.
        if (SelectParamWordTable(position) == 0) return;
        if (!text::Trim(comm::CurrentStationKey).empty()) {
            if (LoadStationParams(StationNumber()) == 0) return;
            if (LoadParamTableFromStation(StationNumber() - 1) == 0) return;
        }
        LayOutHostButtons();
    }
    if (english) {
        // The selections stand right of their captions, which are as wide as "Control system"
        // needs at the installation's font (the design's 1550 left a caption too little room).
        for (auto& combo : Combo2) {
            combo->SetLeft(1750);
            combo->SetWidth(3950);
        }
        for (auto& label : Label2) {
            label->SetLeft(120);
            label->SetWidth(1600);
        }
    }
    DspPara();
    SetParamTabCaptions();
    // The main menu items stay off while the window is open in host mode; Form_Unload turns them
    // on again with -1.
    if (HostMode()) ParametSetMainMenuItems(0);
    ShowRangeCheckState();
}

// In host mode button 6 joins the row and buttons 5 and 6 take common captions, 6 being the one
// that runs OkCommand. The left edges repeat those of the constructor, so the two tables have to
// be kept alike.
void paramet_frm::LayOutHostButtons() {
    static constexpr std::array<int, 7> kLefts = {5135, 1745, 3440, 50, 6840, 10220, 8525};
    for (int i = 0; i < 7; ++i) {
        Command1[i]->SetWidth(1575);
        Command1[i]->SetLeft(kLefts[i]);
    }
    Command1[6]->SetTop(6480);
    Command1[6]->SetVisible(true);
    Command1[6]->SetCaption(app::CommonButtonTexts[1]);
    Command1[5]->SetCaption(app::CommonButtonTexts[2]);
}

void paramet_frm::Form_Activate() {
    // The load itself reports its error and leaves the window standing; it is closed here.
    if (LoadFailed) {
        Unload();
        return;
    }
    try {
        if (app::ParamDataLoaded) PA19Chk();
        ParamWindowActive = true;
        // With loaded values PA19Chk has already chosen between menu states 2 and 3; without them
        // it is 2.
        if (!app::ParamDataLoaded) SetMenuState(2);
        // What stands above runs at each activation. The part below runs at the first one, and
        // again after a command has cleared the flag through ActivateAfterCommand.
        if (ActivationHandled) return;
        ActivationHandled = true;
        if (app::IsOnline) {
            // ButtonsEnabled is false while a command holds the buttons off through BtnEnable; an
            // activation in the meantime must not release them.
            if (ButtonsEnabled) {
                // Buttons 0 to 2 depend on loaded values, button 3 just on the link.
                BotanSet(app::ParamDataLoaded ? -1 : 0);
                Command1[3]->SetEnabled(true);
            }
        } else if (!OfflineNoticeShown) {
            app::ShowMessage("0221", "", app::kStyleInformation, 0);
            BotanSet(0);
            Command1[3]->SetEnabled(false);
            OfflineNoticeShown = true;
        }
        const bool stationGiven = !text::Trim(comm::CurrentStationKey).empty();
        if (!ActivatedByCommand && !OfflineNoticeShown && HostMode() && stationGiven) {
            if (LoadStationParams(StationNumber()) == 0) return;
        }
        ActivatedByCommand = false;
        if (!HostMode()) return;
        if (stationGiven) {
            // The order counts: the copy refreshes parameter 19 of group 1, the block is then
            // taken from it, and the display and the tab captions depend on that block.
            CopyStationValuesToTable(StationNumber());
            CurrentBlockValue = text::Trim(Param(19, 1).Value);
            DspPara();
            SetParamTabCaptions();
            if (ButtonsEnabled) {
                Command1[4]->SetEnabled(true);
                Command1[6]->SetEnabled(true);
            }
        } else {
            // Without a station key there is no station row to work on, so buttons 4 and 6 are
            // off.
            Command1[4]->SetEnabled(false);
            Command1[6]->SetEnabled(false);
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void paramet_frm::Form_Deactivate() {
    SetMenuState(0);
    ParamWindowActive = false;
}

void paramet_frm::Form_QueryUnload(int& cancel, int) {
    // A running transfer refuses the close before anything else is considered, also when it comes
    // from one of the buttons.
    if (WindowBusyFlags[0]) {
        app::ShowMessage("9602", "", app::kStyleExclamation, 0);
        // A button may have set this before it called Unload. As the window stays open, the
        // transfers must no longer see it as closing.
        Closing = false;
        cancel = 1;
        return;
    }
    // A close through button 5 or 6 has set CloseCommand and needs no further question. What
    // remains is a close by other means in host mode with edits still marked.
    if (CloseCommand != 0 || !HostMode() || !app::ParamsEdited) return;
    // With a host tool set, the close does not go through OkCommand: OK on message 0365 runs
    // RefreshAfterParamEdit and lets the window go, another answer keeps it open.
    if (app::HostToolKind != 0) {
        if (app::ShowMessage("0365", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) {
            cancel = 1;
            return;
        }
        RefreshAfterParamEdit();
        return;
    }
    // The OK command: asks "0307", commits on OK, and lets this close go on.
    if (!OkCommand()) cancel = 1;
}

void paramet_frm::Form_Unload(int&) {
    // Takes back what loading and activation have changed outside the window. The flag keeps the
    // count right for a window that was not counted, for instance outside host mode.
    if (countedForHost_) {
        if (app::HostEditWindowCount > 0) --app::HostEditWindowCount;
        countedForHost_ = false;
    }
    if (HostMode()) ParametSetMainMenuItems(-1);
    if (!Closing) Closing = true;
    // Has to come before the menu state is reset: with loaded values BotanSet calls PA19Chk, which
    // sets state 2 or 3 again.
    BotanSet(0);
    ParamWindowActive = false;
    SetMenuState(0);
    if (app::ParamGridSelection == gridColumns_.get()) app::ParamGridSelection = nullptr;
    // The range check that the key chord switched off is on again for the next window.
    app::RangeCheckOff = false;
}

// ---- tab strip

void paramet_frm::TabStrip1_Click() {
    // An entry still in the editor belongs to the page being left: it is checked and stored
    // there before the new page is shown.
    if (Text1->Visible() && Text1->Widget()->hasFocus()) {
        // CurrentTabIndex still names the page being left, and Text1_Validate takes the group from
        // it; that is why it is updated later. The result is not used: a refused entry has been
        // put back to the stored value, and the tab changes all the same.
        bool cancel = false;
        Text1_Validate(cancel);
    }
    const int t = SelectedTab();
    const int groups = app::ParamGroupCount;
    int frame = 0;
    try {
        if (t == groups + 2) {
            if (app::ParamDataLoaded) BlkDsp();
            TabStrip1->SetFocus();
            frame = 2;
        } else if (t >= 2 && t <= groups + 1) {
            if (app::ParamDataLoaded) {
                CurrentTabIndex = static_cast<std::int16_t>(t);
                DispDataSet();
                TabStrip1->SetFocus();
            }
            frame = 1;
        } else if (t == 1) {
            frame = 0;
            ShowPageFrame(frame);
            // A full refill needs an unrestricted block, a filled table and loaded values. Under
            // the restricted block or with an empty table BaseFirstSet alone runs, and with a
            // filled table whose values do not count as loaded neither branch does.
            if (text::Trim(CurrentBlockValue) != RestrictedBlockValue && !TableIsEmpty() && app::ParamDataLoaded) {
                BaseDsp(-1);
                BasePDataSet();
                // Takes the highlight off the editors before BaseFirstSet starts the page again.
                for (std::int16_t n = 1; n <= 18; ++n) BaseDspChg(n, NormalColor);
                FocusEditorNo = 0;
                InputErrorLock = false;
                BaseFirstSet();
            } else if (BlockIsRestricted() || TableIsEmpty()) {
                BaseFirstSet();
            }
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
    CurrentTabIndex = static_cast<std::int16_t>(t);
    ShowPageFrame(frame);
}

void paramet_frm::TabStrip1_KeyDown(int& keyCode, int shift) { HandleRangeChord(keyCode, shift); }

void paramet_frm::HandleRangeChord(int keyCode, int shift) {
    // Modifiers other than Ctrl and kShiftMeta do not matter. The chord just switches the check
    // off; pressing it again does not turn it back on, which happens when the window is unloaded.
    if (keyCode == kKeyK && (shift & forms::vbCtrlMask) != 0 && (shift & forms::kShiftMeta) != 0) {
        app::RangeCheckOff = true;
        ShowRangeCheckState();
    }
}

// While the range check is off the window says so in its caption.
void paramet_frm::ShowRangeCheckState() {
    // An existing marker comes off before the state is looked at, so repeated calls cannot add a
    // second one, and a call with the check on removes it.
    const std::string marker = RangeOffMarker(rangeOffText_);
    std::string caption = Caption();
    const auto at = caption.find(marker);
    if (at != std::string::npos) caption.erase(at, marker.size());
    if (app::RangeCheckOff) caption += marker;
    SetCaption(caption);
}

void paramet_frm::ShowPageFrame(int frame) {
    // The three frames lie on the same spot over the tab strip, so one is visible at a time and is
    // raised above the tab strip's own page area.
    for (int i = 0; i < 3; ++i) Frame1[i]->SetVisible(i == frame);
    Frame1[frame]->Widget()->raise();
}

// ---- button states and menu state

void paramet_frm::FollowLink() {
    // Adapts the buttons when the link comes or goes while the window is open. Before the first
    // activation Form_Activate does this itself, and during a transfer the command controls the
    // buttons.
    if (!IsLoaded() || !ActivationHandled || WindowBusyFlags[0] || ReadBusy) return;
    const bool online = app::IsOnline;
    // Button 3 serves as the memory of the last state: it is on when online and off when offline.
    // If it already agrees with the link, there is nothing to do, so frequent calls cost little.
    if (Command1[3]->Enabled() == online) return;
    if (!online) {
        CommandDsp(0);
        return;
    }
    // Also releases a lock left by BtnEnable, which would otherwise make Form_Activate leave the
    // buttons alone.
    ButtonsEnabled = true;
    BotanSet(app::ParamDataLoaded ? -1 : 0);
    Command1[3]->SetEnabled(true);
}

void ParamWindowFollowLink() {
    // The caller needs no window: when none is loaded, nothing happens.
    if (auto* window = dynamic_cast<paramet_frm*>(forms::FindLoadedForm("paramet_frm"))) window->FollowLink();
}

// Three similar switches differ in reach: CommandDsp sets buttons 0 to 3, BotanSet 0 to 2 and with
// loaded values the menu state, and BtnEnable 0 to 4 and ButtonsEnabled. In all three 0 means off
// and another value, usually -1, on.
void paramet_frm::CommandDsp(std::int16_t flag) {
    for (int i = 0; i <= 3; ++i) Command1[i]->SetEnabled(flag != 0);
}

void paramet_frm::BotanSet(std::int16_t flag) {
    for (int i = 0; i <= 2; ++i) Command1[i]->SetEnabled(flag != 0);
    if (app::ParamDataLoaded) PA19Chk();
}

void paramet_frm::BtnEnable(std::int16_t flag) {
    for (int i = 0; i <= 4; ++i) Command1[i]->SetEnabled(flag != 0);
    // Remembered so that a later activation does not switch the buttons on while a command wants
    // them off.
    ButtonsEnabled = flag != 0;
}

// State 3 needs an unrestricted block and a filled table. State 2 is also what Form_Activate sets
// when no values are loaded.
void paramet_frm::PA19Chk() { SetMenuState(BlockIsRestricted() || TableIsEmpty() ? 2 : 3); }

// Copies one value from ParamTable, as it stands at the moment of the call, into the station
// table. The three numbers count from 1 and are shifted for the other table. Host-only groups are
// skipped, as in CopyStationValuesToTable.
void paramet_frm::SetMTPara(std::int16_t station, std::int16_t group, std::int16_t parameter) {
    // Tested before the group is used as an index; Param checks the parameter number when the
    // value is fetched.
    if (group < 1 || group > app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
    if (IsHostOnlyGroupName(app::ParamGroupTable[static_cast<std::size_t>(group - 1)].GroupName)) return;
    MultiAxisParamTable.At(station - 1, MultiAxisSlot(group), parameter - 1) = Param(parameter, group).Value;
}

// ---- commands

void paramet_frm::Command1_Click(int index) {
    // The buttons cause validation: an entry the editor that has the focus refuses stops the
    // command (a click by the mouse was validated before it reached the button).
    if (index >= 0 && index < static_cast<int>(Command1.size()) && !forms::Control::ValidateFocusMove(*Command1[index]))
        return;
    try {
        if (index >= 0 && index <= 4) {
            RunParamCommand(index, *transferView_);
        } else if (index == 5) {
            // Closing, and CloseCommand below, are set before Unload, so that Form_QueryUnload
            // lets this close pass without asking about edits.
            Closing = true;
            if (HostMode()) RefreshAfterParamEdit();
            CloseCommand = 2;
            Unload();
        } else if (index == 6) {
            // When the commit fails, the window stays open and the edits stay marked.
            if (!OkCommand()) return;
            Unload();
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

// Returns true when the window may close. Without edits it just marks the close as decided. With
// edits a failed commit returns false and leaves ParamsEdited set, so the command can be repeated.
// An answer other than OK to message 0307 skips the commit, clears ParamsEdited and still lets the
// window close.
bool paramet_frm::OkCommand() {
    if (app::ParamsEdited) {
        std::int16_t answer = app::kButtonOk;
        // Asked just when no host tool is set; with one, the commit follows at once, because the
        // answer starts out as OK.
        if (app::HostToolKind == 0) answer = app::ShowMessage("0307", "", app::kStyleInformation + 1, 0);
        // For this commit -1 is the success value, unlike the station loaders, where 0 is the
        // failure.
        if (answer == app::kButtonOk && CommitHostValues(StationNumber()) != -1) return false;
        app::ParamsEdited = false;
        if (HostMode()) {
            TreeRefreshing = true;
            app::CallHook(Hooks().buildProjectCaption, "params::Hooks().buildProjectCaption", CurrentBlockValue,
                          std::int16_t{0}, std::string());
            TreeRefreshing = false;
        }
    }
    Closing = true;
    CloseCommand = 1;
    return true;
}

// A caption may end with three blanks and the name of the parameter file last loaded: the name
// goes, the title and one blank stay. A caption without a file name is kept as it is.
void paramet_frm::CutFileNameFromCaption() {
    const std::string marker = RangeOffMarker(rangeOffText_);
    std::string caption = Caption();
    // The marker comes off first and is put back at the end by ShowRangeCheckState; otherwise it
    // would be cut away together with the file name it follows.
    if (const auto at = caption.find(marker); at != std::string::npos) caption.erase(at, marker.size());
    // Cutting after the first blank turns a title, three blanks and a path into the title and one
    // blank.
    if (const auto blanks = caption.find("   "); blanks != std::string::npos) caption.erase(blanks + 1);
    SetCaption(caption);
    ShowRangeCheckState();
}

void paramet_frm::ShowFileInCaption(const std::string& path) {
    // The title part runs up to the first character of the first run of three blanks.
    std::string caption = CaptionWithoutMarker();
    if (const auto blanks = caption.find("   "); blanks != std::string::npos)
        caption.erase(blanks + 1);
    else
        caption = text::Trim(caption);
    // From the second file on, the title keeps one blank of its own, so four blanks stand before
    // the path. As the search finds the first run, the caption does not grow further with later
    // files.
    SetCaption(caption + "   " + path);
    ShowRangeCheckState();
}

std::string paramet_frm::CaptionWithoutMarker() const {
    // Leaves the window's caption untouched and gives back a copy, so that the file code gets the
    // title and the file name without the range-check text.
    const std::string marker = RangeOffMarker(rangeOffText_);
    std::string caption = Caption();
    if (const auto at = caption.find(marker); at != std::string::npos) caption.erase(at, marker.size());
    return caption;
}

// ---- redisplay

void paramet_frm::DspPara() {
    // Refreshes the page in front from ParamTable. The block page and the lists have their own
    // fill methods. For the basic page the code then picks an editor by model and calls its focus
    // handler directly, which makes it the current one without moving the keyboard focus.
    const int t = SelectedTab();
    if (t > 1) {
        if (t == app::ParamGroupCount + 2)
            BlkDsp();
        else
            DispDataSet();
        // Under the restricted block the basic page keeps no highlight.
        if (BlockIsRestricted()) BaseDspChg(EnteringEditorNo, NormalColor);
        return;
    }
    if (TableIsEmpty()) return;
    BaseDsp(-1);
    BasePDataSet();
    // The page's current editor, recorded by its focus handler.
    const int type = app::AmplifierType;
    const int sub = app::AmplifierSubKind;
    if (HostMode()) {
        // SetParamTabCaptions gives the basic page no caption under the restricted block, and then
        // no editor is made current.
        if (text::Trim(TabStrip1->TabCaption(TabStrip1->Tab())).empty()) return;
        // Sub-kind 1 starts at Combo2[1] and sub-kind 0 at Combo2[2]; if that one is disabled,
        // Combo7[0] takes its place. In host mode the choice thus depends on what is enabled and
        // not on the model alone.
        if (type == 21 && (sub == 0 || sub == 1)) {
            const int element = sub == 1 ? 1 : 2;
            if (Combo2[static_cast<std::size_t>(element)]->Enabled())
                Selection_GotFocus(SelectionEditor::Combo2, element);
            else
                Selection_GotFocus(SelectionEditor::Combo7, 0);
        } else if (Combo3->Enabled()) {
            Selection_GotFocus(SelectionEditor::Combo3, 0);
        } else {
            Selection_GotFocus(SelectionEditor::Combo4, 0);
        }
        return;
    }
    // Outside host mode the model alone decides. A type that is not named here leaves the current
    // editor as it was.
    if (type == 20 || type == 23 || (type == 21 && (sub == 0 || sub == 1)))
        Selection_GotFocus(SelectionEditor::Combo2, 0);
    else if (type == 22 || type == 24 || (type == 21 && (sub == 2 || sub == 3)))
        Selection_GotFocus(SelectionEditor::Combo3, 0);
    else if (type == 25)
        Selection_GotFocus(SelectionEditor::Combo8, 0);
}

// Switches the listed editors of the basic page together. Switching off also empties their texts,
// so that a restricted block or an empty table shows no values from before; switching on leaves
// the texts for BasePDataSet to fill.
void paramet_frm::BaseDsp(std::int16_t flag) {
    const bool on = flag != 0;
    std::vector<forms::Control*> editors = {
        Text9[0].get(),  Text9[1].get(),  Label10[2].get(), Label10[3].get(), Combo7[0].get(), Combo7[1].get(),
        Combo1[0].get(), Combo1[1].get(), Combo2[0].get(),  Combo2[1].get(),  Combo2[2].get(), Label6[3].get(),
        Label6[4].get(), Label6[5].get(), Combo3.get(),     Combo4.get(),     Combo5.get(),    Combo11.get(),
        Combo14.get(),   Text8.get(),     Text12.get(),     Command3.get(),   Command4.get(),  Check5.get(),
        Combo8[0].get(), Combo8[1].get(), Combo8[2].get(),  Combo9[0].get(),  Combo9[1].get(), Combo9[2].get(),
        Combo6.get()};
    for (forms::Control* editor : editors) editor->SetEnabled(on);
    if (on) return;
    for (forms::TextBox* box : {Text9[0].get(), Text9[1].get(), Text8.get(), Text12.get()}) box->SetText("");
    for (forms::Label* label :
         {Label10[2].get(), Label10[3].get(), Label6[3].get(), Label6[4].get(), Label6[5].get()}) {
        label->SetCaption("");
    }
}

// ---- list page

void paramet_frm::GridSet() {
    if (app::LoadFormTexts(FormTexts, "B701") != -1) {
        Unload();
        return;
    }
    forms::FlexGrid& grid = *MSFlexGrid1;
    if (app::LanguageCode != "JP") {
        Text1->SetFontSize(8);
        grid.SetFontSize(8);
    }
    grid.SetRows(2);
    grid.SetCols(6);
    grid.SetFixedCols(1);
    // The fixed column count is 1 here and stands for the heading row: with 64 parameters that
    // makes 65 rows.
    grid.SetRows(grid.FixedCols() + 64);
    static constexpr std::array<int, 6> kWidths = {800, 800, 5500, 900, 1350, 1800};
    for (int c = 0; c < 6; ++c) {
        grid.SetColWidth(c, kWidths[static_cast<std::size_t>(c)]);
        grid.SetTextMatrix(0, c, FormTexts[static_cast<std::size_t>(c + 1)]);
    }
    grid.SetRow(1);
    grid.SetCol(3);
    PlaceEditor();
    // Copied into labels because the texts of B901 are loaded into the same vector afterwards.
    for (int i = 0; i < 7; ++i) Label99[i]->SetCaption(FormTexts[static_cast<std::size_t>(i + 1)]);
}

void paramet_frm::DispDataSet() {
    // Fills the list page for the group of the selected tab. The list is emptied first and the
    // editor hidden, so that each early return below leaves a blank list that cannot be edited.
    forms::FlexGrid& grid = *MSFlexGrid1;
    // Row 0 stands in when the current block is not among the shown ones. Codes are compared by
    // their first four characters, trimmed.
    std::size_t blockRow = 0;
    for (std::size_t r = 0; r < 12; ++r) {
        if (text::Trim(text::Left(ShownBlockTable[r].BlockCode, 4)) == text::Trim(text::Left(CurrentBlockValue, 4))) {
            blockRow = r;
            break;
        }
    }
    // An earlier group may have left fewer rows, so each row is made again before it is blanked.
    for (int p = 1; p <= 64; ++p) {
        grid.SetRows(p + 1);
        for (int c = 0; c < 6; ++c) grid.SetTextMatrix(p, c, "");
    }
    Text1->SetVisible(false);
    if (vb::Val(ShownBlockTable[blockRow].GroupCountInBlock) <= 0) return;

    const int g = SelectedTab() - 1;
    // GroupEnabled is indexed by the group number counted from 1, and 1 is the value that lets a
    // group be listed.
    if (g < 1 || g > app::ParamGroupCount || GroupEnabled[static_cast<std::size_t>(g)] != 1) return;
    // In host mode a host-only group whose first parameter is blank has no values to show, so its
    // list stays empty and the editor hidden.
    const bool hostOnlyEmpty = IsHostOnlyTableGroup(g) && text::Trim(Param(1, g).Value).empty() && HostMode();
    if (!hostOnlyEmpty) {
        Text1->SetVisible(true);
        grid.SetRow(1);
        grid.SetCol(3);
        PlaceEditor();
        // PlaceEditor has just put the still empty cell into the editor, as the grid is filled
        // further down; the value therefore comes straight from the table.
        Text1->SetText(Param(1, g).Value);
        auto fill = [&](int row, const app::ParamRecord& record) {
            grid.SetTextMatrix(row, 0, record.Symbol);
            grid.SetTextMatrix(row, 1, record.Abbrev);
            grid.SetTextMatrix(row, 2, record.Name);
            grid.SetTextMatrix(row, 3, text::Trim(record.Value));
            grid.SetTextMatrix(row, 4, record.Unit);
            grid.SetTextMatrix(row, 5, text::Trim(record.Range));
        };
        if (BlockIsRestricted() || TableIsEmpty()) {
            // Under the restricted block the first group shows parameter 19 alone. It stands in
            // row 19 and not in row 1, because Text1_Validate takes the grid row as the parameter
            // number.
            if (g == 1) {
                grid.SetRows(20);
                fill(19, Param(19, 1));
            }
        } else {
            const std::string prefix =
                text::Left(text::Trim(app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName), 2);
            for (int p = 1; p <= 64; ++p) {
                const app::ParamRecord& record = Param(p, g);
                // The group ends at the first record whose symbol does not begin with the group's
                // first two characters. A group without a name lists nothing, since the loop stops
                // at once.
                if (prefix.empty() || text::Left(record.Symbol, 2) != prefix) break;
                grid.SetRows(p + 1);
                fill(p, record);
            }
        }
    }
    // Marks the whole first row, columns 0 to 5. The editor is not disturbed by the column change,
    // as its position follows the row and a fixed left edge.
    grid.SetRow(1);
    grid.SetCol(0);
    grid.SetColSel(5);
}

// ---- block page

void paramet_frm::ParaBlkDsp() {
    try {
        if (app::LoadFormTexts(FormTexts, "B901") != -1) {
            Unload();
            return;
        }
        for (int i = 0; i < 4; ++i) Label21[i]->SetCaption(FormTexts[static_cast<std::size_t>(i + 1)]);
        Label22[0]->SetCaption(FormTexts[5]);
        // Row 0 is reserved for the first entry of the block table and has its own text; the
        // offered blocks are collected from row 1 on. BlkDsp, Option1_Click and DispDataSet later
        // work from ShownBlockTable.
        ShownBlockTable[0] = app::ParamBlockTable[0];
        int r = 1;
        for (std::size_t i = 1; i <= 17 && r <= 12; ++i) {
            if (app::ParamBlockTable[i].Offered != "1") continue;
            // The page has labels for eleven offered blocks: a twelfth is a run-time error.
            Element(Label22, r).SetCaption(text::Left(app::ParamBlockTable[i].BlockCode, 4));
            ShownBlockTable[static_cast<std::size_t>(r)] = app::ParamBlockTable[i];
            ++r;
        }
        // The page is hidden completely before the offered rows are shown one by one, so places
        // left over stay invisible.
        for (int row = 0; row < 12; ++row) ParBlkDsp(row, false);
        r = 0;
        for (std::size_t d = 0; d <= 16; ++d) {
            const app::ParamBlockRecord& block = app::ParamBlockTable[d];
            if (block.Offered != "1") continue;
            const int count = static_cast<int>(vb::Val(block.GroupCountInBlock));
            // An offered block without groups keeps its place in the count but is not shown, so
            // the rows after it do not move up.
            if (count == 0) {
                ParBlkDsp(r, false);
            } else {
                ParBlkDsp(r, true);
                Element(Label23, r).SetCaption(BlockGroupTitles(block.BlockGroups, count));
            }
            ++r;
        }
        for (int i = 7; i < 12; ++i) Label24[i]->SetCaption(FormTexts[6]);

        // Fits two selections of the basic page to the model. With sub-kind 1 of types 20 and 21,
        // Combo2[1] takes the place of Combo2[0]; type 23 shows Combo2[1] as well, and the other
        // models hide it.
        const std::int16_t type = app::AmplifierType;
        if ((type == 20 || type == 21) && app::AmplifierSubKind == 1) {
            Label2[0]->SetVisible(false);
            Combo2[0]->SetVisible(false);
            Label2[1]->SetVisible(true);
            Combo2[1]->SetVisible(true);
            Label2[1]->SetTop(345);
            Combo2[1]->SetTop(240);
        } else if (type == 23) {
            Label2[1]->SetVisible(true);
            Combo2[1]->SetVisible(true);
        } else {
            Label2[1]->SetVisible(false);
            Combo2[1]->SetVisible(false);
        }
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

void paramet_frm::ParBlkDsp(int row, bool show) {
    // Row r owns the pieces 3r to 3r + 2, so row 2 has 6, 7 and 8. From row 7 on there is one
    // separator label instead, as laid out in the constructor.
    if (row <= 6) {
        for (int i = 3 * row; i <= 3 * row + 2; ++i) Element(Line3, i).SetVisible(show);
    } else {
        Element(Label24, row).SetVisible(show);
    }
    Element(Option1, row).SetVisible(show);
    Element(Label22, row).SetVisible(show);
    Element(Label23, row).SetVisible(show);
}

void paramet_frm::BlkDsp() {
    // Marks the option that belongs to the block in parameter 19 of group 1. The value is padded
    // in the table, so it is cut to four characters and trimmed before the comparison.
    const std::string v = text::Trim(text::Left(Param(19, 1).Value, 4));
    for (int i = 0; i < 12; ++i) Option1[i]->SetEnabled(true);
    int n = 0;
    bool matched = false;
    for (std::size_t i = 0; i < 12; ++i) {
        if (ShownBlockTable[i].Offered != "1") continue;
        if (text::Trim(ShownBlockTable[i].BlockCode) == v) {
            matched = true;
            break;
        }
        ++n;
    }
    // Three outcomes: an offered block gets its own row, a block that is known but not offered
    // gets the hidden option 12, and an unknown code falls back to row 0.
    int chosen = 0;
    if (matched) {
        chosen = n;
    } else {
        for (std::size_t i = 0; i <= 16; ++i) {
            if (text::Trim(app::ParamBlockTable[i].BlockCode) == v) {
                chosen = 12;
                break;
            }
        }
    }
    forms::OptionButton& option = Element(Option1, chosen);
    // Choosing an option runs its click even when it was already the chosen one.
    if (option.Value())
        Option1_Click(chosen);
    else
        option.SetValue(true);
}

void paramet_frm::Option1_Click(int) {
    // The chosen option is looked up instead of taken from the argument. 12 stands for none of the
    // visible rows and leaves the parameter's value as it is.
    int i = 12;
    for (int k = 0; k < 12; ++k) {
        if (Option1[k]->Value()) {
            i = k;
            break;
        }
    }
    app::ParamRecord& pa19 = Param(19, 1);
    const std::string old = text::Trim(pa19.Value);
    std::string chosen = pa19.Value;
    // BlkDsp also lands on row 0 for an unknown code, and that runs this handler. The code is
    // therefore replaced just when it is one of the table's blocks; merely opening the page must
    // not overwrite an unknown one.
    if (i == 0) {
        for (std::size_t d = 0; d <= 16; ++d) {
            if (old == text::Trim(app::ParamBlockTable[d].BlockCode)) {
                chosen = ParametPadded(ShownBlockTable[0].BlockCode);
                break;
            }
        }
    } else if (i <= 11) {
        chosen = ParametPadded(ShownBlockTable[static_cast<std::size_t>(i)].BlockCode);
    }
    // In host mode a changed block is an edit: the station table gets the value as it stood.
    if (HostMode() && text::Trim(chosen) != old) {
        app::ParamsEdited = true;
        SetMTPara(StationNumber(), 1, 19);
    }
    // Changes the parameter alone. CurrentBlockValue keeps the former block here, so the tabs and
    // lists do not follow the choice yet.
    pa19.Value = chosen;
}

void paramet_frm::SetParamTabCaptions() {
    try {
        const int groups = app::ParamGroupCount;
        // Blanks the basic page and the groups; the block page at groups + 1 keeps its caption
        // throughout.
        for (int t = 0; t <= groups; ++t) TabStrip1->SetTabCaption(t, "");
        // A group number counted from 1 equals its tab counted from 0, because the basic page
        // takes tab 0.
        auto setGroupCaption = [&](int g) {
            if (g < 1 || g > groups) vb::RaiseVbError(vb::VbErrSubscript);
            TabStrip1->SetTabCaption(g, TabCaptions[static_cast<std::size_t>(g)]);
        };
        // Before anything was read, loaded or chosen, the block of the values the table holds
        // names the tabs, so that each tab has its caption from the moment the window opens; a
        // table that holds no block word yet (started offline) shows the model's default block.
        std::string current = text::Trim(CurrentBlockValue);
        if (current.empty()) current = text::Trim(Param(19, 1).Value);
        if (current.empty()) current = text::Trim(app::DefaultBlockSetting);
        const app::ParamBlockRecord* block = nullptr;
        for (std::size_t d = 0; d <= 16; ++d) {
            const app::ParamBlockRecord& row = app::ParamBlockTable[d];
            // A row without groups is not accepted even when its code matches; the search then
            // goes on.
            if (text::Trim(row.BlockCode) == current && vb::Val(row.GroupCountInBlock) > 0) {
                block = &row;
                break;
            }
        }
        if (!BlockIsRestricted()) TabStrip1->SetTabCaption(0, TabCaptions[0]);
        if (block) {
            const int count = static_cast<int>(vb::Val(block->GroupCountInBlock));
            for (int j = 0; j < count && j < 11; ++j) {
                // The entries count groups from 0 in hexadecimal: "0" names tab 1 and "A" tab 11.
                const int g = HexGroupIndex(block->BlockGroups[static_cast<std::size_t>(j)]) + 1;
                // In host mode a group without a first value gets no caption, and a tab without a
                // caption is hidden below. Outside host mode an index the model lacks is a
                // run-time error instead.
                if (HostMode() && (g < 1 || g >= app::kParamTableGroups || text::Trim(Param(1, g).Value).empty()))
                    continue;
                setGroupCaption(g);
            }
        } else {
            // When no row matches, the first group of the table's first block is named, so that a
            // list tab remains.
            setGroupCaption(static_cast<int>(vb::Val(app::ParamBlockTable[0].BlockGroups[0])) + 1);
        }
        // A group the block leaves out has no tab to show (the tab in front stays, so that no
        // change of tab is caused).
        for (int t = 0; t < TabStrip1->Tabs(); ++t)
            TabStrip1->SetTabVisible(t, t == TabStrip1->Tab() || !TabStrip1->TabCaption(t).empty());
        // The basic page has no usable values in these cases, so its editors are emptied and
        // locked.
        if (BlockIsRestricted() || TableIsEmpty()) BaseDsp(0);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
    }
}

// ---- list editor

void paramet_frm::PlaceEditor() {
    // While the editor is hidden, moving through the grid does not bring it back. Otherwise it
    // moves to the value cell of the current row and takes over the cell's text, dropping what was
    // typed but not stored.
    if (!Text1->Visible()) return;
    const forms::FlexGrid& grid = *MSFlexGrid1;
    Text1->Move(kParametEditorLeft, grid.Top() + grid.CellTop(), kEditorWidth, grid.CellHeight());
    Text1->SetText(grid.TextMatrix(grid.Row(), 3));
}

void paramet_frm::MSFlexGrid1_RowColChange() { PlaceEditor(); }

// The editor is a separate control and would stay in place while the rows move beneath it. A click
// on the grid brings it back to the right row.
void paramet_frm::MSFlexGrid1_Scroll() { Text1->SetVisible(false); }

void paramet_frm::MSFlexGrid1_Click() {
    // Has to come before PlaceEditor, which does nothing for a hidden editor.
    Text1->SetVisible(true);
    PlaceEditor();
    if (app::ParamDataLoaded && Text1->Visible()) {
        // Selects the columns 0 to 5, so that the whole row is marked while its value is edited.
        MSFlexGrid1->SetCol(0);
        MSFlexGrid1->SetColSel(5);
        Text1->SetFocus();
    }
}

void paramet_frm::MSFlexGrid1_DblClick() {
    if (ReadBusy) return;
    const forms::FlexGrid& grid = *MSFlexGrid1;
    // Tab 2 shows the first group, and the topic rules count groups from 0, hence the 2 taken off.
    const std::int32_t topic =
        ListHelpTopic(SelectedTab() - 2, grid.Row(), grid.TextMatrix(grid.Row(), 2), GeneralHelpNames);
    const auto& open = Hooks().openHelpTopic;
    // The message appears when no hook is installed or the hook returns false.
    if (!open || !open(topic)) app::ShowMessage("0131", "", app::kStyleExclamation, 0);
}

void paramet_frm::Text1_GotFocus() {
    Text1->SetSelStart(0);
    Text1->SetSelLength(text::Len(Text1->Text()));
}

void paramet_frm::Text1_Change() {
    const forms::FlexGrid& grid = *MSFlexGrid1;
    // The caret is noted because setting the text moves it. It is put back afterwards, but no
    // further than the end of the filtered text, which may be shorter than what was typed.
    const int caret = Text1->SelStart();
    std::string typed = Text1->Text();
    // The row's range text tells the kind of value: 0 filters for a hexadecimal range, 1 for the
    // others.
    std::int16_t mode = IsHexRangeText(grid.TextMatrix(grid.Row(), 5)) ? 0 : 1;
    if (FilterValueText(typed, mode) == -1) {
        Text1->SetText(typed);
        Text1->SetSelStart(std::min(caret, text::Len(typed)));
    } else {
        // A text the filter does not accept is dropped as a whole, and the value last stored in
        // the cell comes back.
        Text1->SetText(grid.TextMatrix(grid.Row(), 3));
    }
}

void paramet_frm::Text1_KeyDown(int& keyCode, int shift) { HandleRangeChord(keyCode, shift); }

void paramet_frm::Text1_KeyPress(int& keyAscii) {
    if (keyAscii != forms::vbKeyReturn) return;
    bool cancel = false;
    // Enter stores the entry just as leaving the editor does. The result needs no handling: a
    // refused text has already been replaced and selected for a new try.
    Text1_Validate(cancel);
}

void paramet_frm::Text1_LostFocus() {
    // A message shown during the check can take the focus away and bring this event again; the
    // flag stops the second round.
    if (validating_) return;
    bool cancel = false;
    Text1_Validate(cancel);
    // A refused entry keeps the focus in the editor.
    if (cancel && Text1->Visible()) Text1->SetFocus();
}

std::int16_t paramet_frm::InputChk(const std::string& text) {
    const forms::FlexGrid& grid = *MSFlexGrid1;
    return params::InputChk(grid.TextMatrix(grid.Row(), 5), text);
}

// Checks the entry and stores it in the grid and in ParamTable. It is reached by Enter, by loss of
// focus and by a change of tab, so it must tolerate being called when there is nothing to check.
// Setting cancel means that the entry was refused.
void paramet_frm::Text1_Validate(bool& cancel) {
    if (validating_) return;
    validating_ = true;
    // Clears the flag on each way out, the early returns and errors included; if it stayed set,
    // later entries would be ignored.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{validating_};

    // The basic and the block page have no list, and the group number would come out as 0 or one
    // past the last group.
    if (CurrentTabIndex == 1 || CurrentTabIndex == app::ParamGroupCount + 2) return;
    std::string entry = Text1->Text();
    // An empty editor is not an error: nothing is stored, and the cell keeps its value.
    if (entry.empty()) return;
    forms::FlexGrid& grid = *MSFlexGrid1;
    const int row = grid.Row();
    const std::string stored = grid.TextMatrix(row, 3);
    const std::string range = grid.TextMatrix(row, 5);
    // A row without a value or without a range cannot take an entry. It is refused without a
    // message, and the typed text is left standing.
    if (stored.empty() || range.empty()) {
        cancel = true;
        return;
    }
    auto refuse = [&] {
        app::ShowMessage("0014", "", app::kStyleExclamation, 0);
        Text1->SetText(stored);
        Text1->SetSelStart(0);
        Text1->SetSelLength(text::Len(stored));
        cancel = true;
    };
    try {
        // The order matters: InputChk judges the entry as NormaliseEntry leaves it, and it is not
        // asked about a text that has no valid shape.
        if (NormaliseEntry(stored, range, entry) != EntryShape::Ready || InputChk(entry) != 1) {
            refuse();
            return;
        }
        // Tab 2 is group 1. Together with the grid row, which equals the parameter number, this
        // gives the record in ParamTable.
        const int group = CurrentTabIndex - 1;
        if (HostMode() && text::Trim(entry) != text::Trim(stored)) {
            app::ParamsEdited = true;
            SetMTPara(StationNumber(), static_cast<std::int16_t>(group), static_cast<std::int16_t>(row));
        }
        // The grid gets the bare text, while ParamTable below gets it padded to ten characters;
        // the two have to be written together, since later checks take the stored value from the
        // grid.
        grid.SetTextMatrix(row, 3, entry);
        Param(row, group).Value = ParametPadded(entry);
        Text1->SetText(entry);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        // An error while checking or storing is treated like a wrong entry: the editor goes back
        // to the value the cell had at the start.
        refuse();
    }
}

}  // namespace twr::params
