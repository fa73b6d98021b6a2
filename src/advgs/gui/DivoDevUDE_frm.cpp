/*
 * Runs the gain search wizard: conditions, machine files, command files, F/B tuning, off-line
 * search, on-line search and a closing page, beside a flow chart of the pages. The controls are
 * built once in the constructor, and Form_Load sets texts, records and pages back at each load.
 * The conditions, the F/B tuning and the two searches each have a HeaData record, and settings
 * accepted on one page are copied to the records of the later ones. Edits that would make later
 * results stale ask CheckEraseProduct before they are stored. Page changes are left to free
 * functions that receive this form as their view.
 */
#include "advgs/gui/DivoDevUDE_frm.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <utility>

#include <QColor>
#include <QImage>

#include "advgs/display/grid_edit.h"
#include "advgs/display/grid_rows.h"
#include "advgs/gui/fb_chart_pair.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/hea_forms.h"
#include "advgs/gui/wizard_page.h"
#include "advgs/io/amp_params.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/param_lists.h"
#include "advgs/records/value_ranges.h"
#include "advgs/records/work_folders.h"
#include "advgs/wizard/conditions_params.h"
#include "advgs/wizard/file_checks.h"
#include "analyzer/gui/macana_frm.h"
#include "app/app_state.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/shared_tables.h"
#include "app/shell.h"
#include "app/startup.h"
#include "graph/gui/graph2_frm.h"
#include "params/control_mode.h"
#include "platform/forms/chart.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"
#include "project/file_dialogs.h"

namespace twr::advgs {

namespace {

namespace fs = std::filesystem;
using forms::CheckBox;
using forms::ComboBox;
using forms::CommandButton;
using forms::FlexGrid;
using forms::Frame;
using forms::Label;
using forms::PictureBox;
using forms::TextBox;

// Geometry of the window (twips).
constexpr int kWindowWidth = 11985;
constexpr int kWindowHeight = 8100;
constexpr int kPageLeft = 2400;
constexpr int kPageTop = 60;
constexpr int kPageWidth = 9420;
constexpr int kPageHeight = 6720;
constexpr int kNodeLeft = 180;
constexpr int kNodeWidth = 1800;
constexpr int kNodeHeight = 720;
constexpr int kNodeCaptionHeight = 180;
constexpr int kArrowWidth = 360;
constexpr int kArrowHeight = 180;
constexpr int kFlowWidth = 2160;
constexpr int kFlowHeight = 7200;

constexpr char kPlainBox[] = "HEA_flo_box.bmp";
constexpr char kCurrentBox[] = "HEA_flo_box_or.bmp";

constexpr int kKeyReturn = 13;

// The position count's and command count's range.
constexpr char kCountRange[] = "1-9";
// The file lists' name column: the room the list leaves beside its number and heading columns
// (500 and 2200 twips), so that the list never scrolls sideways.
constexpr int kFileListWidth = 9000;
// This comes to 9000 - 500 - 2200 - 120 = 6180 twips. SetUpFileList sets the other two widths with
// the same 500 and 2200, so a change there has to be repeated here.
constexpr int kFileColumnWidth = kFileListWidth - 500 - 2200 - 120;
// The longest file name a list shows whole.
constexpr std::size_t kShownNameLength = 30;
// The file lists' row heights: the current row carries the row buttons.
constexpr int kFileListCurrentRowHeight = 550;
constexpr int kFileListRowHeight = 250;
constexpr int kFileListHiddenRowHeight = 310;
constexpr int kFileListVisibleRows = 9;
constexpr int kFileListButtonLeft = 4920;
constexpr int kFileListButtonGap = 40;

std::string Decimal(int n) { return std::to_string(n); }

// Blanks are stripped from a copy, so " 12 " is judged as "12" and the caller's text keeps its
// blanks. A text of blanks alone is refused before IsNumberText is asked.
bool IsWholeNumberText(const std::string& text) {
    std::string t = text;
    while (!t.empty() && t.front() == ' ') t.erase(t.begin());
    while (!t.empty() && t.back() == ' ') t.pop_back();
    if (t.empty()) return false;
    return IsNumberText(t);
}

// A number text formatted "0.0" with the locale's symbol.
std::string OneDecimal(const std::string& text) { return vb::Format(vb::CDbl(text), "0.0"); }

// A file list as a page first shows it: a heading row above one empty entry, with the number,
// heading and file name columns.
void SetUpFileList(FlexGrid& g, const std::string& heading, const std::string& fileHeading) {
    // The grid gets its size first, because the texts and widths below address row 1 and column 2.
    g.SetCols(3);
    g.SetRows(2);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetTextMatrix(0, 0, "");
    g.SetTextMatrix(0, 1, heading);
    g.SetTextMatrix(0, 2, fileHeading);
    g.SetTextMatrix(1, 0, "1");
    g.SetColWidth(0, 500);
    g.SetColWidth(1, 2200);
    g.SetColWidth(2, kFileColumnWidth);
    g.SetRowHeight(0, 270);
    g.SetRowHeight(1, 310);
}

}  // namespace

DivoDevUDE_frm::DivoDevUDE_frm() : Form("DivoDevUDE_frm", forms::FormKind::MdiChild) {
    BuildFlowChart();
    // The eight page frames lie on the same rectangle and only the first starts visible, so a page
    // change is just a change of visibility.
    for (int p = 0; p < 8; ++p) {
        FrameHEA[p] = std::make_unique<Frame>(*this, "FrameHEA", p);
        FrameHEA[p]->Move(kPageLeft, kPageTop, kPageWidth, kPageHeight);
        FrameHEA[p]->SetVisible(p == 0);
    }
    CommandBackFrame = std::make_unique<CommandButton>(*this, "CommandBackFrame");
    CommandBackFrame->Move(7800, 6900, 1200, 375);
    CommandBackFrame->Click = [this] { CommandBackFrame_Click(); };
    CommandNextFrame = std::make_unique<CommandButton>(*this, "CommandNextFrame");
    CommandNextFrame->Move(9120, 6900, 1200, 375);
    CommandNextFrame->Click = [this] { CommandNextFrame_Click(); };
    CommandLastFrame = std::make_unique<CommandButton>(*this, "CommandLastFrame");
    CommandLastFrame->Move(10440, 6900, 1200, 375);
    CommandLastFrame->Click = [this] { CommandLastFrame_Click(); };
    // The builders from here on put controls into FrameHEA[n]->Container(), so the frames must
    // already exist.
    BuildConditionsPage();
    BuildFilePage(true);
    BuildFilePage(false);
    BuildResultPages();
    BuildOffGsPage();
    WireResultSelectors();
    BuildFinalSummary();
    BuildLastPage();
    Move(0, 0, kWindowWidth, kWindowHeight);
}

DivoDevUDE_frm::~DivoDevUDE_frm() = default;

void DivoDevUDE_frm::BuildFlowChart() {
    FrameFlow = std::make_unique<Frame>(*this, "FrameFlow");
    FrameFlow->Move(120, kPageTop, kFlowWidth, kFlowHeight);
    QWidget* flow = FrameFlow->Container();
    for (int i = 0; i < 15; ++i) {
        Image_F[i] = std::make_unique<PictureBox>(*this, "Image_F", i, flow);
        Image_F[i]->Move(kNodeLeft, kOutOfView, kNodeWidth, kNodeHeight);
        Image_F[i]->SetVisible(false);
        // There are more pictures than pages, and only those that stand for a page react to a
        // click. The index is captured by value because the handler runs long after the loop has
        // ended.
        if (i < kWizardPages) Image_F[i]->Click = [this, i] { FlowClick(i); };
    }
    for (int i = 0; i < 14; ++i) {
        auto caption = [&](Array<Label, 14>& labels, const char* name) {
            labels[i] = std::make_unique<Label>(*this, name, i, flow);
            labels[i]->Move(kNodeLeft + 60, kOutOfView, kNodeWidth - 120, kNodeCaptionHeight);
            labels[i]->SetAlignment(2);
            labels[i]->SetFontSize(7);
            labels[i]->SetVisible(false);
            if (i < kWizardPages) labels[i]->Click = [this, i] { FlowClick(i); };
        };
        caption(Label_F, "Label_F");
        caption(Label_F2, "Label_F2");
        ImageTrigona[i] = std::make_unique<PictureBox>(*this, "ImageTrigona", i, flow);
        ImageTrigona[i]->Move(0, kOutOfView, kArrowWidth, kArrowHeight);
        ImageTrigona[i]->SetVisible(false);
    }
    // Only nodes 1 and 2 have a third caption line. Slot 0 of Label_F3 is not filled here, so
    // loops over these labels start at 1.
    for (int i = 1; i <= 2; ++i) {
        Label_F3[i] = std::make_unique<Label>(*this, "Label_F3", i, flow);
        Label_F3[i]->Move(kNodeLeft + 60, kOutOfView, kNodeWidth - 120, kNodeCaptionHeight);
        Label_F3[i]->SetAlignment(2);
        Label_F3[i]->SetFontSize(7);
        Label_F3[i]->SetVisible(false);
        Label_F3[i]->Click = [this, i] { FlowClick(i); };
    }
}

void DivoDevUDE_frm::BuildConditionsPage() {
    QWidget* page = FrameHEA[0]->Container();
    // The label numbers do not follow the order on the screen. OnInitialConditionSetFrame puts the
    // captions on by the same numbers, so a renumbered label has to change in both places.
    auto label = [&](int k, QWidget* in, int left, int top, int width) {
        LabelSetSystem[k] = std::make_unique<Label>(*this, "LabelSetSystem", k, in);
        LabelSetSystem[k]->Move(left, top, width, 240);
    };
    // Initial parameters.
    FrameSetSystem2[2] = std::make_unique<Frame>(*this, "FrameSetSystem2", 2, page);
    FrameSetSystem2[2]->Move(120, 240, 9240, 1380);
    QWidget* initial = FrameSetSystem2[2]->Container();
    label(32, initial, 240, 300, 8760);
    for (int k = 0; k < 3; ++k) {
        CommandSerectPrm[k] = std::make_unique<CommandButton>(*this, "CommandSerectPrm", k, initial);
        // The buttons start at 240, 2400 and 4560 and are 2040 wide, so the last one ends at 6600,
        // just before the parameter list button at 6720.
        CommandSerectPrm[k]->Move(240 + k * 2160, 630, 2040, 375);
        CommandSerectPrm[k]->Click = [this, k] { CommandSerectPrm_Click(k); };
    }
    CommandShowParaList = std::make_unique<CommandButton>(*this, "CommandShowParaList", -1, initial);
    CommandShowParaList->Move(6720, 630, 2280, 375);
    CommandShowParaList->Click = [this] { CommandShowParaList_Click(); };
    label(14, initial, 240, 1080, 8760);

    // Tuning target.
    FrameSetSystem2[0] = std::make_unique<Frame>(*this, "FrameSetSystem2", 0, page);
    FrameSetSystem2[0]->Move(120, 1740, 9240, 2640);
    QWidget* target = FrameSetSystem2[0]->Container();
    // Rows: allowed overshoot (box 1), in-position range (box 2).
    const int rowTop[2] = {360, 720};
    // These tables give the label numbers of the two rows. Row 0, the overshoot, shows its range
    // in label 24, and row 1, the in-position range, shows its own in label 8.
    const int nameLabel[2] = {6, 7}, unitCaption[2] = {9, 10}, rangeCaption[2] = {12, 13}, rangeText[2] = {24, 8};
    const int box[2] = {1, 2};
    for (int r = 0; r < 2; ++r) {
        label(nameLabel[r], target, 240, rowTop[r], 2200);
        TextSetSystem[box[r]] = std::make_unique<TextBox>(*this, "TextSetSystem", box[r], target);
        TextSetSystem[box[r]]->Move(2520, rowTop[r] - 30, 1000, 300);
        TextSetSystem[box[r]]->SetAlignment(1);
        LblSetSystem_Unit[r] = std::make_unique<Label>(*this, "LblSetSystem_Unit", r, target);
        LblSetSystem_Unit[r]->Move(3600, rowTop[r], 1560, 240);
        label(unitCaption[r], target, 5220, rowTop[r], 900);
        label(rangeCaption[r], target, 6180, rowTop[r], 1140);
        label(rangeText[r], target, 7380, rowTop[r], 1740);
    }
    CheckOvsManual = std::make_unique<CheckBox>(*this, "CheckOvsManual", -1, target);
    CheckOvsManual->Move(240, 1080, 6000, 300);
    CheckOvsManual->Click = [this] { CheckOvsManual_Click(); };
    PictureAccount[3] = std::make_unique<PictureBox>(*this, "PictureAccount", 3, target);
    PictureAccount[3]->Move(240, 1440, 8760, 1080);
    QWidget* targetNotes = PictureAccount[3]->Widget();
    const int noteLabels[7] = {0, 2, 1, 3, 11, 4, 5};
    // The notes fill two columns of four rows. Note 5, for example, lands in column 5 / 4 = 1 and
    // row 5 % 4 = 1, at left 4440 and top 300.
    for (int n = 0; n < 7; ++n) label(noteLabels[n], targetNotes, 60 + (n / 4) * 4380, 60 + (n % 4) * 240, 4260);

    // Tuning level.
    FrameSetSystem2[1] = std::make_unique<Frame>(*this, "FrameSetSystem2", 1, page);
    FrameSetSystem2[1]->Move(120, 4500, 9240, 2040);
    QWidget* level = FrameSetSystem2[1]->Container();
    ComboFixMargin = std::make_unique<ComboBox>(*this, "ComboFixMargin", -1, level);
    ComboFixMargin->Move(240, 330, 3600, 315);
    ComboFixMargin->Click = [this] { ComboFixMargin_Click(); };
    CommandSetDetail[0] = std::make_unique<CommandButton>(*this, "CommandSetDetail", 0, level);
    CommandSetDetail[0]->Move(6840, 300, 2160, 375);
    CommandSetDetail[0]->Click = [this] { CommandSetDetail_Click(0); };
    PictureAccount[0] = std::make_unique<PictureBox>(*this, "PictureAccount", 0, level);
    PictureAccount[0]->Move(2760, 780, 4080, 780);
    QWidget* levelNotes = PictureAccount[0]->Widget();
    label(16, levelNotes, 60, 30, 3960);
    label(19, levelNotes, 60, 270, 3960);
    label(22, levelNotes, 60, 510, 3960);
    // Gain margin (box 4) and phase margin (box 5), shown only for a pair that is no preset.
    const int marginTop[2] = {780, 1380};
    const int marginName[2] = {15, 20}, marginUnit[2] = {17, 21}, marginRange[2] = {18, 23};
    for (int m = 0; m < 2; ++m) {
        // Box 4 holds the gain margin and box 5 the phase margin; InputTuneSetting relies on these
        // numbers.
        const int k = 4 + m;
        label(marginName[m], level, 5040, marginTop[m], 1620);
        TextSetSystem[k] = std::make_unique<TextBox>(*this, "TextSetSystem", k, level);
        TextSetSystem[k]->Move(6720, marginTop[m] - 30, 900, 300);
        TextSetSystem[k]->SetAlignment(1);
        label(marginUnit[m], level, 7680, marginTop[m], 1320);
        label(marginRange[m], level, 5040, marginTop[m] + 270, 3960);
    }
    // The list has to match the boxes created above, since TextSetSystemEvents dereferences its
    // slot at once.
    for (int k : {1, 2, 4, 5}) TextSetSystemEvents(k);
}

// Return, loss of focus and validation all end in InputTuneSetting. One entry can therefore be
// handled more than once, which does no harm: the later call finds the value already stored and
// leaves it alone.
void DivoDevUDE_frm::TextSetSystemEvents(int index) {
    TextBox& box = *TextSetSystem[index];
    box.KeyDown = [this, index](int& keyCode, int) {
        if (keyCode == kKeyReturn) InputTuneSetting(index);
    };
    box.LostFocus = [this, index] { InputTuneSetting(index); };
    // The cancel flag is left as it is, so the focus can move on. A bad entry is not held in the
    // box but replaced by the stored value.
    box.Validate = [this, index](bool& cancel) {
        (void)cancel;
        InputTuneSetting(index);
    };
    box.GotFocus = [this, index] {
        TextSetSystem[index]->SetSelStart(0);
        TextSetSystem[index]->SetSelLength(static_cast<int>(TextSetSystem[index]->Text().size()));
    };
}

// Pages 1 and 2 share one layout, and `machine` selects which members, control names and handlers
// are used. A change of the layout therefore shows on both pages unless it is put in a branch.
void DivoDevUDE_frm::BuildFilePage(bool machine) {
    QWidget* page = FrameHEA[machine ? 1 : 2]->Container();
    auto makeLabel = [&](int k, QWidget* in, int left, int top, int width) {
        if (machine) {
            LabelMachineCharact[k] = std::make_unique<Label>(*this, "LabelMachineCharact", k, in);
            LabelMachineCharact[k]->Move(left, top, width, 240);
        } else {
            LabelCommand[k] = std::make_unique<Label>(*this, "LabelCommand", k, in);
            LabelCommand[k]->Move(left, top, width, 240);
        }
    };
    // Labels 0 and 1 stand on either side of the count box, and SetCountBox greys them together
    // with it.
    makeLabel(0, page, 240, 360, 2400);
    auto& box = machine ? TextTotalPointNum : TextInstructNum;
    box = std::make_unique<TextBox>(*this, machine ? "TextTotalPointNum" : "TextInstructNum", -1, page);
    box->Move(2700, 330, 700, 300);
    box->SetAlignment(1);
    CountBoxEvents(*box, machine);
    makeLabel(1, page, 3480, 360, 1020);
    auto& check = machine ? CheckSomePointSetting : CheckSomeCommandSetting;
    check = std::make_unique<CheckBox>(*this, machine ? "CheckSomePointSetting" : "CheckSomeCommandSetting", -1, page);
    check->Move(4620, 330, 4500, 300);
    // Clearing the tick does more than disable the box: SetCountBox also brings the count back to
    // 1, which can raise the question about later results.
    check->Click = [this, machine] {
        const bool checked = (machine ? CheckSomePointSetting : CheckSomeCommandSetting)->Value() == 1;
        SetCountBox(machine, checked);
    };
    // Explanation panel.
    const int panel = machine ? 1 : 2;
    PictureAccount[panel] = std::make_unique<PictureBox>(*this, "PictureAccount", panel, page);
    PictureAccount[panel]->Move(240, 780, 9000, 1020);
    QWidget* notes = PictureAccount[panel]->Widget();
    if (machine) {
        const int k[6] = {2, 3, 14, 5, 6, 7};
        // Two columns of three rows: note 4 goes to column 1 and row 1, at left 4500 and top 360.
        // The array lists label numbers in screen order, and OnInitialMachineFrame repeats it for
        // the captions.
        for (int n = 0; n < 6; ++n) makeLabel(k[n], notes, 60 + (n / 3) * 4440, 60 + (n % 3) * 300, 4380);
    } else {
        const int k[6] = {2, 12, 11, 10, 9, 3};
        for (int n = 0; n < 6; ++n) makeLabel(k[n], notes, 60 + (n / 3) * 4440, 60 + (n % 3) * 300, 4380);
    }
    auto& grid = machine ? MSFlexGridMachine : MSFlexGridInstruct;
    grid = std::make_unique<FlexGrid>(*this, machine ? "MSFlexGridMachine" : "MSFlexGridInstruct", -1, page);
    grid->Move(240, 1920, kFileListWidth, 3600);
    grid->Click = [this, machine] {
        if (machine) {
            MSFlexGridMachine_Click();
        } else {
            MSFlexGridInstruct_Click();
        }
    };
    // The row buttons stand in the current row of the list (MoveTxtboxInGrid moves them).
    auto& buttons = machine ? CommandMachine : CommandInstruct;
    for (int b = 0; b < 3; ++b) {
        buttons[b] = std::make_unique<CommandButton>(*this, machine ? "CommandMachine" : "CommandInstruct", b, page);
        // The buttons start at 4920, 6300 and 7680; the last ends at 9000, inside the list's right
        // edge at 240 + 9000 = 9240. The top given here is provisional, as MoveTxtboxInGrid sets
        // it from the current row.
        buttons[b]->Move(kFileListButtonLeft + b * 1380, 5640, 1320, 375);
        buttons[b]->Click = [this, machine, b] {
            if (machine) {
                CommandMachine_Click(b);
            } else {
                CommandInstruct_Click(b);
            }
        };
    }
}

// As with the tuning boxes, the same entry may arrive by Return and again by loss of focus.
// SetCount answers the repeat at once because the count then equals the stored one.
void DivoDevUDE_frm::CountBoxEvents(TextBox& box, bool machine) {
    box.KeyDown = [this, machine](int& keyCode, int) {
        if (keyCode == kKeyReturn) SetCount(machine);
    };
    box.LostFocus = [this, machine] { SetCount(machine); };
    box.Validate = [this, machine](bool& cancel) {
        (void)cancel;
        SetCount(machine);
    };
    // The whole text is selected on entry so that typing replaces the old count instead of adding
    // digits to it.
    box.GotFocus = [&box] {
        box.SetSelStart(0);
        box.SetSelLength(static_cast<int>(box.Text().size()));
    };
}

void DivoDevUDE_frm::BuildResultPages() {
    // Page 3: the position shown.
    ComboSetPosition[0] = std::make_unique<ComboBox>(*this, "ComboSetPosition", 0, FrameHEA[3]->Container());
    ComboSetPosition[0]->Move(240, 330, 2400, 315);
    BuildFbTunePage();
    // Pages 4 and 5: the settings column beside the result area.
    BuildResultArea(4);
    BuildResultArea(5);
    // The settings grids beside the result areas (the F/B page's comes with its page).
    VSFlexGridOffGS = std::make_unique<FlexGrid>(*this, "VSFlexGridOffGS", -1, FrameHEA[4]->Container());
    VSFlexGridOnGS = std::make_unique<FlexGrid>(*this, "VSFlexGridOnGS", -1, FrameHEA[5]->Container());
    for (int k = 0; k < 2; ++k) {
        FlexGrid& grid = k == 0 ? *VSFlexGridOffGS : *VSFlexGridOnGS;
        HeaData& record = k == 0 ? OffGsHea : OnGsHea;
        grid.Move(120, 660, 3240, 3480);
        grid.SetEditable(true);
        grid.SetDblClickEdits(true);
        // `grid` and `record` refer to members of the form, not to loop variables, so the captured
        // references stay valid as long as the form does. The counter `k` ends with the loop and
        // is copied in the next handler.
        grid.BeforeEdit = [this, &grid, &record](int row, int col, bool& cancel) {
            SearchGrid_BeforeEdit(grid, record, row, col, cancel);
        };
        // The page number is 4 for the off-line grid and 5 for the on-line grid;
        // SearchGrid_ValidateEdit picks grid and record by it.
        grid.ValidateEdit = [this, k](int row, int col, bool& cancel) {
            SearchGrid_ValidateEdit(4 + k, row, col, cancel);
        };
    }
    // The button is dereferenced here, so the calls above must already have created it.
    CommandStartOnLGS->Click = [this] { CommandStartOnLGS_Click(); };
    // Page 6: the tuning target reached, with the units of the conditions page.
    QWidget* last = FrameHEA[6]->Container();
    Frame2[0] = std::make_unique<Frame>(*this, "Frame2", 0, last);
    Frame2[0]->Move(240, 300, 9000, 3000);
    Frame2[1] = std::make_unique<Frame>(*this, "Frame2", 1, last);
    Frame2[1]->Move(240, 3420, 9000, 1500);
    QWidget* reached = Frame2[1]->Container();
    LabelLast[14] = std::make_unique<Label>(*this, "LabelLast", 14, reached);
    LabelLast[14]->Move(240, 360, 2400, 240);
    for (int u = 0; u < 3; ++u) {
        LabelLast_Unit[u] = std::make_unique<Label>(*this, "LabelLast_Unit", u, reached);
        LabelLast_Unit[u]->Move(2760 + u * 2160, 360, 2040, 240);
    }
    CommandWriteResult = std::make_unique<CommandButton>(*this, "CommandWriteResult", -1, last);
    CommandWriteResult->Move(7200, 5160, 2040, 375);
    CommandWriteResult->Click = [this] { CommandWriteResult_Click(); };
}

// ---- loading, activation, closing

void DivoDevUDE_frm::Form_Load() {
    try {
        // While this is false, SetCountBox does not force the count to 1 and the result pages do
        // not recreate their folders. Form_Activate sets it once the work folder has been made.
        WindowReady = false;
        folderMade_ = false;
        app::ApplyFormLook(*this, 0);
        std::vector<std::string> first(101);
        if (app::LoadFormTexts(first, "E401") != -1) {
            Unload();
            return;
        }
        std::vector<std::string> second(101);
        if (app::LoadFormTexts(second, "E501") != -1) {
            Unload();
            return;
        }
        WizardText.assign(kWizardTextCount, std::string());
        // The texts are counted from 1 and entry 0 stays empty. E401 fills 1 to 100 and E501 fills
        // 101 to 200, so WizardText[154] is entry 54 of E501.
        for (int n = 1; n <= 100; ++n) WizardText[static_cast<std::size_t>(n)] = first[static_cast<std::size_t>(n)];
        for (int i = 1; i <= 100; ++i)
            WizardText[static_cast<std::size_t>(100 + i)] = second[static_cast<std::size_t>(i)];
        // Without a work base of its own the wizard does not open: it would otherwise work in (and
        // at its close remove) a base it did not create.
        if (!InitHeaFolders()) {
            Unload();
            return;
        }
        // The records come before the pages, because the page set-up below reads its values and
        // ranges from ConditionsHea.
        InitialFormatOfHeaVal();
        SetCaption(WizardText[1]);
        // The window object outlives a close: its boxes start unchecked and the page changes
        // allowed at every load.
        CheckOvsManual->SetValueQuiet(0);
        CheckSomePointSetting->SetValueQuiet(0);
        CheckSomeCommandSetting->SetValueQuiet(0);
        // The boxes are set through the quiet call, so the click routine is called by hand to
        // bring the page into line with the tick.
        for (int k : {0, 1}) {
            CheckDetails[k]->SetCaption(WizardText[83]);
            CheckDetails[k]->SetValueQuiet(1);
            CheckDetails_Click(k);
        }
        FrameChangeEnable(true);
        OnInitialFlowChart();
        OnInitialMainFrame();
        OnInitialConditionSetFrame();
        OnInitialMachineFrame();
        // This has to follow OnInitialMachineFrame: it fills the choice lists from both counts,
        // and the position count is put to 1 there.
        OnInitialCommandFrame();
        OnInitialFBtuneFrame();
        OnInitialOffGsFrame();
        OnInitialOnGsFrame();
        OnInitialLastFrame();
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

// The window may be activated many times, but the work folder is made only until it has succeeded
// once. After a failure WindowReady stays false and the next activation tries again.
void DivoDevUDE_frm::Form_Activate() {
    app::ShellSetMenuState(13, 0);
    if (!WindowReady) {
        if (!MakeHeaFolder()) return;
        WindowReady = true;
    }
}

void DivoDevUDE_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

// Form 4 is the read-out window that CloseFbCursorIfActive closes as well. The close is not
// decided here, since `cancel` is left alone; Form_Unload can still refuse it.
void DivoDevUDE_frm::Form_QueryUnload(int& cancel, int unloadMode) {
    (void)cancel;
    (void)unloadMode;
    UnloadHeaForm(3);
    UnloadHeaForm(4);
}

// If the work folder cannot be deleted, the close is cancelled before WindowReady and the page
// index are reset, so both still fit the window that stays open.
void DivoDevUDE_frm::Form_Unload(int& cancel) {
    app::HeaAwaitMeasure = false;
    if (!DeleteHeaFolder()) {
        cancel = 1;
        return;
    }
    WindowReady = false;
    app::ShellSetMenuState(0, 0);
    ClearWizardFrameIndex();
}

void DivoDevUDE_frm::CommandLastFrame_Click() {
    if (app::ShowMessage("0472", "", 33, 0) == app::kButtonOk) Unload();
}

// ---- records and page frames

bool DivoDevUDE_frm::InitialFormatOfHeaVal() {
    try {
        // The records are emptied first, then only ConditionsHea is filled by InitHeaValues and
        // copied on from there. The pages therefore start from identical settings, and nothing of
        // an earlier session is left in a member that InitHeaValues does not set.
        HeaEditData = HeaData{};
        ConditionsHea = HeaData{};
        FbTuneHea = HeaData{};
        OffGsHea = HeaData{};
        OnGsHea = HeaData{};
        app::HeaAwaitMeasure = false;
        HeaGpfFlg = false;
        HeaPageDone = {};
        InitHeaValues(ConditionsHea);
        HeaEditData = ConditionsHea;
        FbTuneHea = ConditionsHea;
        OffGsHea = FbTuneHea;
        OnGsHea = OffGsHea;
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool DivoDevUDE_frm::OnInitialMainFrame() {
    try {
        // The page number is held in two places: FrameIndexChanged hands it to
        // SetWizardFrameIndex, and FrameIndex is the form's own. They have to be set together.
        FrameIndexChanged(0);
        FrameIndex = 0;
        for (int p = 1; p < 8; ++p) {
            FrameHEA[p]->SetVisible(false);
            FrameHEA[p]->Move(FrameHEA[0]->Left(), FrameHEA[0]->Top(), FrameHEA[0]->Width(), FrameHEA[0]->Height());
        }
        const int captions[7] = {2, 3, 4, 5, 6, 7, 8};
        for (int p = 0; p < 7; ++p) FrameHEA[p]->SetCaption(WizardText[static_cast<std::size_t>(captions[p])]);
        // This replaces the plain caption that the loop above gave page 4, so it has to come after
        // the loop.
        FrameHEA[4]->SetCaption(WizardText[6] + WizardText[154]);
        FrameHEA[7]->SetCaption("");
        CommandBackFrame->SetVisible(false);
        CommandLastFrame->SetVisible(false);
        const forms::VbColor light = forms::SystemColor(22);
        for (auto* frames : {&Frame1, &Frame2})
            for (auto& f : *frames)
                if (f) f->SetBackColor(light);
        // Frame1 and Frame2 may have empty slots and are tested above. The three arrays from here
        // on are not, so their slots must have been filled by the constructor.
        for (auto& f : FrameHEA) f->SetBackColor(light);
        for (auto& f : FrameSetSystem2) f->SetBackColor(light);
        for (auto& p : PictureAccount) p->SetBackColor(forms::SystemColor(0));
        CommandBackFrame->SetCaption(WizardText[11]);
        CommandNextFrame->SetCaption(WizardText[12]);
        CommandLastFrame->SetCaption(WizardText[8]);
        CommandWriteResult->SetCaption(WizardText[170]);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool DivoDevUDE_frm::OnInitialFlowChart() {
    try {
        FrameEnable = {true, true, true, true, true, true, true};
        FlowImageFiles.assign(kFlowItems, std::string());
        const forms::VbColor back = FrameFlow->BackColor();
        for (int p = 0; p < kWizardPages; ++p) {
            FlowImageFiles[static_cast<std::size_t>(p)] = app::DataFolder + kPlainBox;
            // Page 0 is left out because it gets the picture of the current page right after the
            // loop; drawing the plain one first would be wasted.
            if (p > 0) ShowNodePicture(p, FlowImageFiles[static_cast<std::size_t>(p)]);
        }
        // FlowImageFiles keeps the path of the picture each node shows, so path and picture are
        // changed as a pair.
        FlowImageFiles[0] = app::DataFolder + kCurrentBox;
        ShowNodePicture(0, FlowImageFiles[0]);
        struct Captions {
            int first, second, third;
        };
        // Each row gives the text numbers of the three caption lines, and 0 leaves the first or
        // third line without text. Node 0 shows only text 2, on its second line. A third number
        // may stand only in rows 1 and 2, the nodes that have a Label_F3.
        const Captions table[7] = {{0, 2, 0},     {164, 165, 166}, {167, 168, 169}, {155, 156, 0},
                                   {151, 152, 0}, {153, 152, 0},   {0, 8, 0}};
        for (int i = 0; i < 7; ++i) {
            Label_F[i]->SetCaption(table[i].first ? WizardText[static_cast<std::size_t>(table[i].first)] : "");
            Label_F2[i]->SetCaption(WizardText[static_cast<std::size_t>(table[i].second)]);
            if (table[i].third) Label_F3[i]->SetCaption(WizardText[static_cast<std::size_t>(table[i].third)]);
        }
        // Items 7 to 13 are never shown.
        Label_F[7]->SetCaption(WizardText[9]);
        Label_F[12]->SetCaption(WizardText[10]);
        for (int i : {8, 9, 13}) Label_F[i]->SetCaption(WizardText[8]);
        for (int i : {10, 11}) Label_F[i]->SetCaption("");
        // The arrows between the nodes: a filled triangle pointing down.
        for (auto& arrow : ImageTrigona) {
            arrow->SetBackColor(back);
            const double w = arrow->ScaleWidth(), h = arrow->ScaleHeight();
            for (double y = 0; y < h; y += 10) {
                const double half = (w / 2) * (1.0 - y / h);
                arrow->Line(w / 2 - half, y, w / 2 + half, y, 0x808080);
            }
        }
        SetFlowchart();
        ChangeFrameArray();
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

void DivoDevUDE_frm::SetFlowchart() {
    // The whole chart is first hidden and moved out of view, so a page that has been switched off
    // in FrameEnable leaves no box, caption or arrow behind. Only the nodes with a place are
    // brought back below.
    for (int i = 0; i < 15; ++i) {
        Image_F[i]->SetTop(kOutOfView);
        Image_F[i]->SetVisible(false);
    }
    for (int i = 0; i < 14; ++i) {
        Label_F[i]->SetTop(kOutOfView);
        Label_F2[i]->SetTop(kOutOfView);
        Label_F[i]->SetVisible(false);
        Label_F2[i]->SetVisible(false);
        // The arrow is centred under its box: 180 + 1800 / 2 - 360 / 2 = 900.
        const int left = Image_F[i]->Left() + Image_F[i]->Width() / 2 - ImageTrigona[0]->Width() / 2;
        ImageTrigona[i]->Move(left, kOutOfView);
        ImageTrigona[i]->SetVisible(false);
    }
    for (int i = 1; i <= 2; ++i) {
        Label_F3[i]->SetTop(kOutOfView);
        Label_F3[i]->SetVisible(false);
    }
    const std::array<int, kWizardPages> tops = FlowNodeTops(FrameEnable);
    for (int i = 0; i < kWizardPages; ++i) {
        const int top = tops[static_cast<std::size_t>(i)];
        if (top == kOutOfView) continue;
        Image_F[i]->SetTop(top);
        Label_F[i]->SetTop(top + 200);
        Label_F2[i]->SetTop(top + 400);
        Label_F2[i]->SetLeft(Label_F[i]->Left());
        Image_F[i]->SetVisible(true);
        Label_F[i]->SetVisible(true);
        Label_F2[i]->SetVisible(true);
        // The last page gets no arrow, as nothing follows it.
        if (i < kLastWizardPage) {
            ImageTrigona[i]->SetTop(top + Image_F[i]->Height() + 50);
            ImageTrigona[i]->SetVisible(true);
        }
    }
    for (int i = 1; i <= 2; ++i) {
        if (tops[static_cast<std::size_t>(i)] == kOutOfView) continue;
        // Three lines need more room than two. For a box at `top` the third caption takes the
        // place of the second at top + 400, and the other two move up to top + 220 and top + 40.
        // The value is read from Label_F2 before that label is moved, so the order of these lines
        // matters.
        const int y = Label_F2[i]->Top();
        Label_F3[i]->SetTop(y);
        Label_F2[i]->SetTop(y - 180);
        Label_F[i]->SetTop(y - 360);
        Label_F3[i]->SetVisible(true);
    }
}

bool DivoDevUDE_frm::ChangeFrameArray() { return advgs::ChangeFrameArray(*this, *this); }

// The handlers of the boxes and captions call this directly, so this test is what makes
// FrameChangeEnable(false) stop jumps through the chart. It also holds for calls from the code,
// such as the return to page 0 in SetHeaDataToWindow.
bool DivoDevUDE_frm::FlowClick(std::int32_t page) {
    if (!FrameFlow->Enabled()) return false;
    return advgs::FlowClick(*this, *this, page);
}

bool DivoDevUDE_frm::CheckEraseProduct(std::int32_t page) { return advgs::CheckEraseProduct(*this, *this, page); }

void DivoDevUDE_frm::CommandNextFrame_Click() { advgs::CommandNextFrame(*this, *this); }

void DivoDevUDE_frm::CommandBackFrame_Click() { advgs::CommandBackFrame(*this, *this); }

// Next, Back and the chart are switched together, so that no way of changing the page stays open.
// The button that ends the wizard is not touched.
void DivoDevUDE_frm::FrameChangeEnable(bool enabled) {
    CommandNextFrame->SetEnabled(enabled);
    CommandBackFrame->SetEnabled(enabled);
    FrameFlow->SetEnabled(enabled);
}

// ---- WizardPageView

void DivoDevUDE_frm::FrameIndexChanged(std::int32_t page) { SetWizardFrameIndex(static_cast<std::int16_t>(page)); }

void DivoDevUDE_frm::ShowPageFrame(std::int32_t page, bool visible) { FrameHEA[page]->SetVisible(visible); }

void DivoDevUDE_frm::ShowNodePicture(std::int32_t page, const std::string& path) {
    const forms::Picture picture = forms::LoadPicture(path);
    Image_F[page]->SetPicture(picture);
    ShowNodeCaptionsOn(page, picture);
}

void DivoDevUDE_frm::ShowNodeCaptionsOn(int page, const forms::Picture& picture) {
    // The captions stand on the box: they take the colour of its middle.
    const QImage& image = picture.Image();
    // With no picture there is no colour to take, and the captions keep the one they have.
    if (image.isNull()) return;
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    const forms::VbColor colour = forms::RGB(c.red(), c.green(), c.blue());
    Label_F[page]->SetBackColor(colour);
    Label_F2[page]->SetBackColor(colour);
    // The other nodes have no third caption to colour.
    if (page == 1 || page == 2) Label_F3[page]->SetBackColor(colour);
}

void DivoDevUDE_frm::ShowPageButtons(bool next, bool back, bool last) {
    CommandNextFrame->SetVisible(next);
    CommandBackFrame->SetVisible(back);
    CommandLastFrame->SetVisible(last);
}

bool DivoDevUDE_frm::NotYetAvailable(const char* routine) {
    app::ShowMessage("9900", routine, app::kStyleExclamation, 0);
    return false;
}

bool DivoDevUDE_frm::CheckHgfFile() {
    return CheckMachineFiles(*this, [this] { ShowMotorDialog(); });
}

bool DivoDevUDE_frm::CheckCommandFile() { return CheckCommandFiles(*this); }

// The dialog is modal, so the file check that called this goes on only after it has been closed.
// Without such a form nothing happens, and the caller has to judge the motor name as it stands.
void DivoDevUDE_frm::ShowMotorDialog() {
    if (forms::Form* dialog = forms::FormInstance("GetMotName_frm")) dialog->Show(forms::vbModal);
}

// Looks only at the record and shows no message. The smaller of count and list size bounds the
// loop, so a count larger than the list cannot read past its end; with no positions the answer is
// true.
bool DivoDevUDE_frm::CheckMachineData() const {
    const int count = std::min<int>(ConditionsHea.PositionCount, static_cast<int>(ConditionsHea.Positions.size()));
    for (int k = 0; k < count; ++k) {
        const std::string& path = ConditionsHea.Positions[static_cast<std::size_t>(k)].FilePath;
        // The length is tested before the ending, because size() - 4 would wrap round for a
        // shorter path. The ending is compared exactly, so a name in ".HGF" does not pass.
        if (!RegisteredFileExists(path) || path.size() < 4 || path.substr(path.size() - 4) != ".hgf") return false;
    }
    return true;
}

// Stops at the first file that fails, and copies made before it stay in place. The list size
// decides how many entries are visited, not the count in the record.
bool DivoDevUDE_frm::CopyRegisteredFiles(bool machine) {
    try {
        const std::string& folder = machine ? HgfFileFolder : CommandFileFolder;
        std::error_code ec;
        // The error_code form does not throw a filesystem exception on failure. The error is
        // turned into a VbError so that the one handler below reports it.
        fs::create_directories(folder, ec);
        if (ec) throw vb::VbError(vb::VbErrPathFileAccess, ec.message());
        const std::size_t count = machine ? ConditionsHea.Positions.size() : ConditionsHea.Commands.size();
        for (std::size_t k = 0; k < count; ++k)
            if (!CopyFileIN(machine, static_cast<int>(k))) return false;
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool DivoDevUDE_frm::CopyHgfFileIN(int index) { return CopyFileIN(true, index); }
bool DivoDevUDE_frm::CopyGpfFileIN(int index) { return CopyFileIN(false, index); }

// Copies one registered file into the work folder of its entry. True also means that there was
// nothing to copy; false is left for a path that cannot be split or a file operation that failed.
// The record keeps the path of the source.
bool DivoDevUDE_frm::CopyFileIN(bool machine, int index) {
    try {
        const FlexGrid& grid = machine ? *MSFlexGridMachine : *MSFlexGridInstruct;
        const auto k = static_cast<std::size_t>(index);
        const std::size_t count = machine ? ConditionsHea.Positions.size() : ConditionsHea.Commands.size();
        if (index < 0 || k >= count) return true;
        const std::string& source = machine ? ConditionsHea.Positions[k].FilePath : ConditionsHea.Commands[k].FilePath;
        // The name cell of the grid takes part in the decision: a row without a name is skipped.
        // Callers therefore write the name into the grid before they ask for the copy. A source
        // that no longer exists is skipped too, without a message.
        if (index + 1 >= grid.Rows() || grid.TextMatrix(index + 1, 2).empty() || !RegisteredFileExists(source))
            return true;
        // Every entry has a subfolder named by its index, counted from 0, so two entries with
        // equal file names do not overwrite each other. The first grid row goes into "0".
        const std::string target = (machine ? HgfFileFolder : CommandFileFolder) + "/" + Decimal(index);
        std::error_code ec;
        fs::create_directories(target, ec);
        if (ec) throw vb::VbError(vb::VbErrPathFileAccess, ec.message());
        // A file registered from its own work copy is there already.
        std::string sourceFolder;
        if (!FolderPart(source, sourceFolder)) return false;
        // Both folders are brought to canonical form first, so different spellings of one folder
        // compare equal. Copying the file onto itself would make copy_file report an error.
        if (fs::weakly_canonical(fs::path(sourceFolder), ec) == fs::weakly_canonical(fs::path(target), ec)) return true;
        std::string name;
        if (!FileNamePart(source, name, false)) return false;
        const fs::path copy = fs::path(target) / name;
        fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
        if (ec) throw vb::VbError(vb::VbErrPathFileAccess, ec.message());
        // A read-only source gives a copy the search may write.
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        if (ec) throw vb::VbError(vb::VbErrPathFileAccess, ec.message());
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool DivoDevUDE_frm::CopyHgfFile() { return CopyRegisteredFiles(true); }
bool DivoDevUDE_frm::CopyGpfFile() { return CopyRegisteredFiles(false); }

// A cell that PrepareGridEdit turns down is not opened for editing, whatever value the flag came
// in with.
void DivoDevUDE_frm::SearchGrid_BeforeEdit(FlexGrid& grid, HeaData& record, int row, int col, bool& cancel) {
    FlexSettingsGrid view(grid);
    if (!PrepareGridEdit(view, record, row, col, cancel)) cancel = true;
}

// An edit of the off-line (4) or on-line (5) settings. The entry is checked against its rule on a
// copy of the record first: a refused entry stays in the editor and an unchanged one is taken as it
// is, neither asking anything. Only a valid change asks to discard the later results (a refusal
// puts the cell's text back, so the edit changes nothing); then it is stored and the grid rebuilt.
void DivoDevUDE_frm::SearchGrid_ValidateEdit(std::int32_t page, int row, int col, bool& cancel) {
    FlexGrid& grid = page == 4 ? *VSFlexGridOffGS : *VSFlexGridOnGS;
    HeaData& record = page == 4 ? OffGsHea : OnGsHea;
    FlexSettingsGrid view(grid);
    HeaData trial = record;
    ValidateGridEdit(view, trial, row, col, cancel);
    if (cancel) return;
    // The rule has put its own form of the entry into the editor: the cell shows the stored value
    // in that form.
    if (grid.EditText() == grid.TextMatrix(row, col)) return;
    if (!CheckEraseProduct(page)) {
        grid.SetEditText(grid.TextMatrix(row, col));
        return;
    }
    // The checked entry is stored as it was checked: discarding the results may have set the page
    // up again, grid included.
    record = std::move(trial);
    // The last argument names the grid: 0 is F/B tuning, 1 the off-line search and 2 the on-line
    // search.
    RefreshHeaGrids(view, record, page == 4 ? 1 : 2);
    // The result area is locked after a change of the on-line settings, while the settings and the
    // start button stay open for the next run.
    if (page == 5) OnGsFrameEnable(false, true);
}

// Returns only when the modal dialog has closed. If the dialog does not exist, nothing has been
// run, and AutoTuneCancelFlg is set to tell the caller so.
void DivoDevUDE_frm::RunFbTuneAndOffGs() {
    forms::Form* dialog = forms::FormInstance("HeaRunFBtuneAndOffGs_frm");
    if (!dialog) {
        NotYetAvailable("HeaRunFBtuneAndOffGs_frm");
        AutoTuneCancelFlg = true;
        return;
    }
    dialog->Show(forms::vbModal);
}

// `tf` switches the result side of the page and `vsTf` the settings side with its start button.
// The pair (false, true) is the state before a run: the settings can be edited and there are no
// results to look at yet.
bool DivoDevUDE_frm::OnGsFrameEnable(bool tf, bool vsTf) {
    // The recorded graphs are offered only when the run records them.
    CommandShowGpfOnGs->SetVisible(OnGsHea.SaveGraphs);
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             CommandSelectBestOnGs.get(), CommandShowGpfOnGs.get(), Frame1[1].get(), ComboSelectResult[0].get(),
             VSFlexGridGsResultList.get(), ComboSetPosition[2].get(), ComboSetCommand[2].get(), ComboSetCcwOrCw.get(),
             PictureGsResult[0].get(), TChartOnlineGs[0].get(), Label1[6].get(), Label1[7].get(), Label1[10].get(),
             Label1[11].get(), Label1[17].get()})
        c->SetEnabled(tf);
    SetGsFrameButtonImages(*Image2[7], *Image2[9], *Image2[8], *Image2[14], tf);
    CommandSetDetail[3]->SetEnabled(vsTf);
    VSFlexGridOnGS->SetEnabled(vsTf);
    CommandStartOnLGS->SetEnabled(vsTf);
    return true;
}

bool DivoDevUDE_frm::RefreshOnGsGrid() {
    FlexSettingsGrid grid(*VSFlexGridOnGS);
    return RefreshHeaGrids(grid, OnGsHea, 2);
}

void DivoDevUDE_frm::CloseFbCursorIfActive() {
    // The F/B charts and their cursor belong to the F/B tuning page; its read-out window closes
    // with the page change whenever it is open.
    UnloadHeaForm(4);
}

void DivoDevUDE_frm::OnInitialOffGsFrame() {
    InitialResultPage(4);
    RefreshOffGsGrid();
    SetOffGsResultList();
    OffGsFrameEnable(false, true);
    // Assigning an empty table drops the results of the last search together with the size of the
    // grid they belonged to.
    OffGsResultTable = GsResultTable{};
    for (auto& box : CheckDetails) box->SetCaption(WizardText[83]);
    // During loading the work folder has not been made yet, so the result folder is renewed only
    // when the page is set up again later.
    if (WindowReady) RecreateFolder(OffGsFolder);
}

void DivoDevUDE_frm::OnInitialOnGsFrame() {
    InitialResultPage(5);
    RefreshOnGsGrid();
    SetOnGsResultList();
    OnGsFrameEnable(false, true);
    OnGsResultTable = GsResultTable{};
    if (WindowReady) RecreateFolder(OnGsFolder);
}

// ---- page 0

bool DivoDevUDE_frm::OnInitialConditionSetFrame() {
    try {
        const auto& t = WizardText;
        FrameSetSystem2[0]->SetCaption(t[16]);
        FrameSetSystem2[1]->SetCaption(t[17]);
        FrameSetSystem2[2]->SetCaption(t[18]);
        LabelSetSystem[16]->SetCaption(t[13]);
        LabelSetSystem[19]->SetCaption(t[14]);
        LabelSetSystem[22]->SetCaption(t[15]);
        CommandShowParaList->SetCaption(t[161]);
        LabelSetSystem[6]->SetCaption(t[19]);
        LabelSetSystem[7]->SetCaption(t[20]);
        LabelSetSystem[9]->SetCaption(t[21]);
        LabelSetSystem[10]->SetCaption(t[21]);
        LabelSetSystem[12]->SetCaption(t[22]);
        LabelSetSystem[13]->SetCaption(t[22]);
        LabelSetSystem[24]->SetCaption(ConditionsHea.Target.OvershootRange);
        LabelSetSystem[8]->SetCaption(ConditionsHea.Target.InPosition.Range);
        LabelSetSystem[15]->SetCaption(t[23]);
        LabelSetSystem[17]->SetCaption(t[24]);
        LabelSetSystem[18]->SetCaption(t[22] + "  " +
                                       text::ToLocaleDecimalText(ConditionsHea.Margins.GainMargin.Range));
        LabelSetSystem[20]->SetCaption(t[26]);
        LabelSetSystem[21]->SetCaption(t[25]);
        LabelSetSystem[23]->SetCaption(t[22] + "  " +
                                       text::ToLocaleDecimalText(ConditionsHea.Margins.PhaseMargin.Range));
        const int notes[7] = {0, 2, 1, 3, 11, 4, 5};
        // The seven notes take texts 32 to 38 in screen order, the order in which
        // BuildConditionsPage placed them. Label 11, for example, is the fifth note and gets text
        // 36.
        for (int n = 0; n < 7; ++n) LabelSetSystem[notes[n]]->SetCaption(t[static_cast<std::size_t>(32 + n)]);
        LabelSetSystem[32]->SetCaption(t[27]);
        LabelSetSystem[14]->SetCaption(t[28]);
        CommandSerectPrm[0]->SetCaption(t[29]);
        CommandSerectPrm[1]->SetCaption(t[30]);
        CommandSerectPrm[2]->SetCaption(t[60]);
        CommandSetDetail[0]->SetCaption(t[31]);
        CheckOvsManual->SetCaption(t[39]);
        Frame2[1]->SetCaption(t[16]);
        Frame2[0]->SetCaption(t[103]);

        TextSetSystem[1]->SetText(ConditionsHea.Target.Overshoot);
        TextSetSystem[2]->SetText(ConditionsHea.Target.InPosition.Value);
        TextSetSystem[4]->SetText(ConditionsHea.Margins.GainMargin.Value);
        TextSetSystem[5]->SetText(ConditionsHea.Margins.PhaseMargin.Value);
        CheckOvsManual->SetBackColor(forms::SystemColor(22));
        // The page starts with a derived overshoot. This call computes it from the in-position
        // value and overwrites the text put into box 1 a few lines above, so it has to come after
        // it.
        SetOverShootTextBox(false);
        SetDispFixMargin();
        SetUnit4COP3();
        // The page counts as done only when CommandSerectPrm_Click has taken a parameter set;
        // until then the parameter list refuses to open.
        HeaPageDone[0] = false;
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// The numbers are those of the TextSetSystem boxes. The result is what a box goes back to when its
// entry is refused.
std::string DivoDevUDE_frm::StoredTuneText(int index) const {
    switch (index) {
    case 1: return ConditionsHea.Target.Overshoot;
    case 2: return ConditionsHea.Target.InPosition.Value;
    case 4: return ConditionsHea.Margins.GainMargin.Value;
    case 5: return ConditionsHea.Margins.PhaseMargin.Value;
    default: return {};
    }
}

// Takes over the entry of one tuning box. False is given only for a number outside its range or
// for an error. A text that is no number and a declined question also put the stored value back,
// but count as handled.
bool DivoDevUDE_frm::InputTuneSetting(int index) {
    try {
        TextBox& box = *TextSetSystem[index];
        const std::string stored = StoredTuneText(index);
        std::string text = box.Text();
        // An entry that is not a number, or outside its range, puts the stored value back; one
        // that is unchanged leaves everything as it is. Only a valid change discards later results.
        if (!IsWholeNumberText(text)) {
            box.SetText(stored);
            return true;
        }
        // Any index other than 1, 2 and 4 falls through to the phase margin, so only the four
        // wired boxes may be passed in.
        const std::string range = index == 1   ? ConditionsHea.Target.OvershootRange
                                  : index == 2 ? ConditionsHea.Target.InPosition.Range
                                  : index == 4 ? ConditionsHea.Margins.GainMargin.Range
                                               : ConditionsHea.Margins.PhaseMargin.Range;
        // The range check works on a copy, so `text` is still what the user typed when it is
        // compared and stored below.
        std::string checked = text;
        if (!CheckValueRange(range, checked)) {
            box.SetText(stored);
            return false;
        }
        // Margins are stored with one decimal place. Typing 12 over a stored "12.0" therefore
        // counts as unchanged and raises no question, where a comparison of the raw texts would
        // see a new value.
        const std::string newValue = index >= 4 ? OneDecimal(text) : text;
        if (newValue == stored) {
            if (box.Text() != stored) box.SetText(stored);
            return true;
        }
        if (!CheckEraseProduct(0)) {
            box.SetText(stored);
            return true;
        }
        switch (index) {
        case 1: ConditionsHea.Target.Overshoot = newValue; break;
        case 2:
            ConditionsHea.Target.InPosition.Value = newValue;
            // Unless the overshoot is set by hand, it follows the in-position value: both the
            // value and its allowed range are computed again, and box 1 shows the result.
            if (CheckOvsManual->Value() != 1) {
                ScaledValueInRange(newValue, ConditionsHea.Target.Overshoot, ConditionsHea.Target.OvershootRange);
                TextSetSystem[1]->SetText(ConditionsHea.Target.Overshoot);
            }
            break;
        case 4:
            ConditionsHea.Margins.GainMargin.Value = newValue;
            box.SetText(newValue);
            break;
        case 5:
            ConditionsHea.Margins.PhaseMargin.Value = newValue;
            box.SetText(newValue);
            break;
        default: break;
        }
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool DivoDevUDE_frm::SetDispFixMargin() {
    const auto& t = WizardText;
    ComboFixMargin->Clear();
    ComboFixMargin->AddItem(t[133]);
    ComboFixMargin->AddItem(t[134]);
    SetGainPhaseVisible(false);
    const auto& m = ConditionsHea.Margins;
    // The margins are compared as text, so they have to be written exactly like the presets,
    // decimal symbol and places included. That is why InputTuneSetting formats them and
    // SetHeaDataToWindow converts them before this is called.
    if (m.PhaseMargin.Value == MarginPresetPhase1 && m.GainMargin.Value == MarginPresetGain1) {
        ComboFixMargin->SetListIndexQuiet(0);
    } else if (m.PhaseMargin.Value == MarginPresetPhase2 && m.GainMargin.Value == MarginPresetGain2) {
        ComboFixMargin->SetListIndexQuiet(1);
    } else {
        // The third entry exists only while the margins match neither preset. Choosing a preset
        // rebuilds the list and removes the entry together with the two boxes.
        ComboFixMargin->AddItem(t[135]);
        SetGainPhaseVisible(true);
        ComboFixMargin->SetListIndexQuiet(2);
    }
    TextSetSystem[4]->SetText(m.GainMargin.Value);
    TextSetSystem[5]->SetText(m.PhaseMargin.Value);
    return true;
}

bool DivoDevUDE_frm::SetGainPhaseVisible(bool visible) {
    TextSetSystem[4]->SetVisible(visible);
    TextSetSystem[5]->SetVisible(visible);
    for (int k : {15, 17, 18, 20, 21, 23}) LabelSetSystem[k]->SetVisible(visible);
    // The notes panel is 4080 wide. Moved to 840 it ends at 4920, clear of the margin labels at
    // 5040; at its usual 2760 it would reach 6840 and cover them.
    PictureAccount[0]->SetLeft(visible ? 840 : 2760);
    return true;
}

// A disabled box always shows the derived overshoot, so disabling also computes value and range
// again from the in-position value. Enabling leaves the present value as the starting point for
// the user.
bool DivoDevUDE_frm::SetOverShootTextBox(bool enabled) {
    TextSetSystem[1]->SetEnabled(enabled);
    for (int k : {6, 9, 12, 24}) LabelSetSystem[k]->SetEnabled(enabled);
    LblSetSystem_Unit[0]->SetEnabled(enabled);
    if (!enabled) {
        ScaledValueInRange(ConditionsHea.Target.InPosition.Value, ConditionsHea.Target.Overshoot,
                           ConditionsHea.Target.OvershootRange);
        TextSetSystem[1]->SetText(ConditionsHea.Target.Overshoot);
    }
    return true;
}

bool DivoDevUDE_frm::SetUnit4COP3() {
    try {
        std::int32_t flag = 0;
        // The flag decides two things: 0 selects text 140 and any other value 141 for the command
        // unit, and only 1 replaces the in-position unit by text 142.
        if (!GetCommandUnitFlag(flag, ConditionsHea)) return false;
        const std::string unit = WizardText[flag == 0 ? 140 : 141];
        LblSetSystem_Unit[0]->SetCaption(unit);
        LblSetSystem_Unit[1]->SetCaption(unit);
        for (auto& l : LabelLast_Unit) l->SetCaption(unit);
        // At most five characters of the unit are used, and a shorter unit is taken whole. The
        // blanks are removed after the cut, so " mm  x" becomes " mm  " and then "mm".
        std::string inpUnit = ConditionsHea.Target.InPosition.Unit.substr(0, 5);
        while (!inpUnit.empty() && inpUnit.back() == ' ') inpUnit.pop_back();
        while (!inpUnit.empty() && inpUnit.front() == ' ') inpUnit.erase(inpUnit.begin());
        const std::string shown = flag == 1 ? WizardText[142] : inpUnit;
        LabelSetSystem[10]->SetCaption(shown);
        LabelLast[14]->SetCaption(shown);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// Loads a parameter set from a file (0), from the amplifier (1) or from the initial values (2).
// All three sources fill a copy of the conditions, which then passes the same checks before it
// replaces the record.
void DivoDevUDE_frm::CommandSerectPrm_Click(int index) {
    if (!CheckEraseProduct(3)) {
        CommandNextFrame->SetFocus();
        return;
    }
    // The destructor restores the mouse pointer and clears the chosen path on every way out,
    // including the early returns in the switch and an error. Since the object lives to the end of
    // the function, the path is still there when the file is read.
    struct Restore {
        ~Restore() {
            forms::SetMousePointer(forms::vbDefault);
            app::SelectedFilePath.clear();
        }
    } restore;
    try {
        // A source that fails halfway has changed only the copy, and ConditionsHea stays as it
        // was.
        HeaData copy = ConditionsHea;
        bool taken = false;
        switch (index) {
        case 0: {
            project::DialogExtensionList = {"prm", ""};
            std::string start;
            if (project::ShowOpenDialog("*.prm|*.prm", "prm", start) != 1) return;
            taken = ReadHeaParamsFromFile(app::SelectedFilePath, copy);
            break;
        }
        case 1: {
            if (!app::IsOnline) {
                app::ShowMessage("0221", "", app::kStyleInformation, 0);
                return;
            }
            forms::SetMousePointer(forms::vbHourglass);
            std::int16_t use = 8;
            // The order matters, and && keeps it: without a control mode nothing more is tried,
            // and the row definitions are filled before the parameters are read from the
            // amplifier.
            taken = !params::CheckControlMode(use).empty() && conditions::FillRowDefinitions(copy) &&
                    ReadTuningParamsFromAmp(copy);
            break;
        }
        case 2: taken = LoadInitialValues(copy); break;
        default: return;
        }
        if (!taken) {
            app::ShowMessage("0405", "", app::kStyleExclamation, 0);
            return;
        }
        if (!conditions::FillRowDefinitions(copy)) {
            app::ShowMessage("0405", "", app::kStyleExclamation, 0);
            return;
        }
        // -1 means that the set can be used. Some of the other reasons have a message of their
        // own, and reason 5 chooses it by the kind of amplifier.
        const std::int16_t reason = CheckParamSetUsable(copy);
        switch (reason) {
        case -1: break;
        case 2: app::ShowMessage("0444", "", app::kStyleExclamation, 0); break;
        case 3:
        case 4: app::ShowMessage("0401", "", app::kStyleExclamation, 0); break;
        case 5: app::ShowMessage(app::AmplifierSubKind == 2 ? "0402" : "0403", "", app::kStyleExclamation, 0); break;
        default: break;
        }
        // Message 0405 follows for every refusal, after the particular message if there was one,
        // so a reason not listed above is not passed over in silence.
        if (reason != -1) {
            app::ShowMessage("0405", "", app::kStyleExclamation, 0);
            return;
        }
        // From here on nothing is refused any more. The overshoot is derived from the new
        // in-position value before the boxes, the range and the units are refreshed from the
        // record.
        ConditionsHea = copy;
        ScaledValueInRange(ConditionsHea.Target.InPosition.Value, ConditionsHea.Target.Overshoot,
                           ConditionsHea.Target.OvershootRange);
        app::ShowMessage("0404", "", app::kStyleInformation, 0);
        TextSetSystem[2]->SetText(ConditionsHea.Target.InPosition.Value);
        TextSetSystem[1]->SetText(ConditionsHea.Target.Overshoot);
        LabelSetSystem[8]->SetCaption(ConditionsHea.Target.InPosition.Range);
        SetUnit4COP3();
        HeaPageDone[0] = true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

void DivoDevUDE_frm::CheckOvsManual_Click() { SetOverShootTextBox(CheckOvsManual->Value() == 1); }

// Entry 2, the user's own margins, and an empty selection change nothing. Picking the preset that
// is already stored returns before the question, so it costs no results.
void DivoDevUDE_frm::ComboFixMargin_Click() {
    const int entry = ComboFixMargin->ListIndex();
    if (entry != 0 && entry != 1) return;
    const std::string& gain = entry == 0 ? MarginPresetGain1 : MarginPresetGain2;
    const std::string& phase = entry == 0 ? MarginPresetPhase1 : MarginPresetPhase2;
    auto& m = ConditionsHea.Margins;
    if (m.GainMargin.Value == gain && m.PhaseMargin.Value == phase) return;
    if (CheckEraseProduct(0)) {
        m.GainMargin.Value = gain;
        m.PhaseMargin.Value = phase;
    }
    // This runs after a refusal as well: the list then goes back to the entry that fits the stored
    // margins instead of keeping the declined choice.
    SetDispFixMargin();
}

// The button number selects the record to edit: 0 conditions, 1 F/B tuning, 2 off-line search, 3
// on-line search. The dialog works on HeaEditData, and ReflectHeaData brings that record back into
// the pages.
void DivoDevUDE_frm::CommandSetDetail_Click(int index) {
    switch (index) {
    case 0: HeaEditData = ConditionsHea; break;
    case 1: HeaEditData = FbTuneHea; break;
    case 2: HeaEditData = OffGsHea; break;
    case 3: HeaEditData = OnGsHea; break;
    default: return;
    }
    // The conditions go along as a separate copy, whichever record is being edited.
    HeaConditionsCopy = ConditionsHea;
    forms::Form* dialog = forms::FormInstance("HEASetting_frm");
    if (!dialog) {
        NotYetAvailable("HEASetting_frm");
        return;
    }
    dialog->Show(forms::vbModal);
}

void DivoDevUDE_frm::CommandShowParaList_Click() {
    // Without a parameter set taken on this page there is nothing to list. The flag is set at the
    // end of CommandSerectPrm_Click.
    if (!HeaPageDone[0]) {
        app::ShowMessage("0470", "", app::kStyleExclamation, 0);
        return;
    }
    HeaEditData = ConditionsHea;
    if (forms::Form* dialog = forms::FormInstance("HeaParaList_frm")) dialog->Show(forms::vbModal);
}

// ---- settings changes and restored pages

bool DivoDevUDE_frm::ReflectHeaData() {
    try {
        // The target depends on the page shown now, so this must run before the page is changed.
        // On page 0 the edited record also becomes the conditions, and the boxes and lists are
        // refreshed from it.
        if (FrameIndex == 0) {
            ConditionsHea = HeaEditData;
            OnGsHea.AutoRun = HeaEditData.AutoRun;
            SetHeaDataToWindow(0);
            ChangeFrameArray();
        }
        // The tests overlap on purpose, so that settings run down to the later records. An edit on
        // page 3 reaches the F/B, off-line and on-line records, and one on page 5 only the on-line
        // record. Page 6 changes none.
        if (FrameIndex <= 3) FbTuneHea = HeaEditData;
        if (FrameIndex <= 4) {
            OffGsHea = HeaEditData;
            if (!OnGsFrameEnable(false, true)) return false;
        }
        if (FrameIndex <= 5) {
            OnGsHea = HeaEditData;
            // AutoRun is the one setting that also goes back to the earlier records, so all four
            // agree on it whichever page it was changed on.
            ConditionsHea.AutoRun = HeaEditData.AutoRun;
            FbTuneHea.AutoRun = HeaEditData.AutoRun;
            OffGsHea.AutoRun = HeaEditData.AutoRun;
            if (!OnGsFrameEnable(false, true)) return false;
            ChangeFrameArray();
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// Fills the first three pages from the record. Mode 0 takes HeaEditData into ConditionsHea first.
// Mode 1 keeps ConditionsHea and checks at the end whether the files of the finished pages can
// still be used.
bool DivoDevUDE_frm::SetHeaDataToWindow(std::int16_t mode) {
    try {
        if (mode == 0) ConditionsHea = HeaEditData;
        auto& m = ConditionsHea.Margins;
        TextSetSystem[1]->SetText(ConditionsHea.Target.Overshoot);
        TextSetSystem[2]->SetText(ConditionsHea.Target.InPosition.Value);
        // The conversion to the locale's decimal symbol comes before SetDispFixMargin, which would
        // otherwise compare texts with different symbols and take a preset for the user's own
        // margins.
        m.GainMargin.Value = text::ToLocaleDecimalText(m.GainMargin.Value);
        m.PhaseMargin.Value = text::ToLocaleDecimalText(m.PhaseMargin.Value);
        SetDispFixMargin();
        for (bool machine : {true, false}) {
            const int count = machine ? ConditionsHea.PositionCount : ConditionsHea.CommandCount;
            (machine ? TextTotalPointNum : TextInstructNum)->SetText(Decimal(count));
            (machine ? CheckSomePointSetting : CheckSomeCommandSetting)->SetValueQuiet(count != 1 ? 1 : 0);
            // With a count of 1 the box is disabled, which makes SetCountBox run SetCount. The
            // record and the text both say 1 by then, so that call finds nothing to change and
            // asks nothing.
            SetCountBox(machine, count != 1);
            if (machine) {
                ChangeMSFlexGridMachine();
            } else {
                ChangeMSFlexGridInstruct();
            }
            FlexGrid& grid = machine ? *MSFlexGridMachine : *MSFlexGridInstruct;
            for (int i = 0; i < count; ++i) {
                // The lists must hold at least as many entries as their counts say, as the index
                // is not checked here. The grid has been given its rows just above.
                const std::string& path = machine ? ConditionsHea.Positions[static_cast<std::size_t>(i)].FilePath
                                                  : ConditionsHea.Commands[static_cast<std::size_t>(i)].FilePath;
                std::string name;
                if (!FileNamePart(path, name, false)) return false;
                grid.SetTextMatrix(i + 1, 2, name);
            }
        }
        if (mode == 1) {
            // A page whose files fail the check loses its done mark, and the wizard returns to
            // page 0, so the user passes the page again before going on. The command files are
            // checked only when the machine files have passed.
            if (HeaPageDone[1] && !CheckHgfFile()) {
                HeaPageDone[1] = false;
                FlowClick(0);
                return false;
            }
            if (HeaPageDone[2] && !CheckCommandFile()) {
                HeaPageDone[2] = false;
                FlowClick(0);
                return false;
            }
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// False is given only when the files cannot be used; the loops are then not computed. The
// selection lists and the grid are refreshed only after a successful computation.
bool DivoDevUDE_frm::SetHeaDataToFBWindow() {
    // The F/B recompute of a loaded project reports its own failure; the record's tuned values
    // are intact then, so the project still opens on its page.
    if (!CheckHgfFile() || !CheckCommandFile()) return false;
    if (RunFbTuning(FbTuneHea, HeaMachineData, FbLoopResponses, kFbTuneRefresh)) {
        SetFBCombo();
        FlexSettingsGrid grid(*VSFlexGridFBTune);
        RefreshHeaGrids(grid, FbTuneHea, 0);
    }
    return true;
}

// ---- pages 1 and 2

bool DivoDevUDE_frm::OnInitialMachineFrame() {
    try {
        const auto& t = WizardText;
        LabelMachineCharact[0]->SetCaption(t[40]);
        LabelMachineCharact[1]->SetCaption(t[41]);
        // The two arrays are read in pairs, so label 14 gets text 49. The label order is that of
        // BuildFilePage.
        const int k[6] = {2, 3, 14, 5, 6, 7};
        const int n[6] = {47, 48, 49, 51, 52, 53};
        for (int i = 0; i < 6; ++i) LabelMachineCharact[k[i]]->SetCaption(t[static_cast<std::size_t>(n[i])]);
        CheckSomePointSetting->SetCaption(t[50]);
        CheckSomePointSetting->SetBackColor(forms::SystemColor(22));
        SetTotalPointTextBox(false);
        // The record goes back to one empty entry, which matches the single row that SetUpFileList
        // leaves in the grid. MoveTxtboxInGrid uses both and is therefore called after them.
        ConditionsHea.PositionCount = 1;
        ConditionsHea.Positions.assign(1, HeaPositionEntry{});
        SetUpFileList(*MSFlexGridMachine, t[42], t[43]);
        MoveTxtboxInGrid(1, 0);
        TextTotalPointNum->SetText("1");
        CommandMachine[0]->SetCaption(t[29]);
        CommandMachine[1]->SetCaption(t[44]);
        CommandMachine[2]->SetCaption(t[45]);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

bool DivoDevUDE_frm::OnInitialCommandFrame() {
    try {
        const auto& t = WizardText;
        LabelCommand[0]->SetCaption(t[40]);
        LabelCommand[1]->SetCaption(t[41]);
        // Paired like the machine page's arrays: label 11 gets text 57 and label 3 gets text 157.
        const int k[6] = {2, 12, 11, 10, 9, 3};
        const int n[6] = {54, 56, 57, 58, 59, 157};
        for (int i = 0; i < 6; ++i) LabelCommand[k[i]]->SetCaption(t[static_cast<std::size_t>(n[i])]);
        CheckSomeCommandSetting->SetCaption(t[55]);
        CheckSomeCommandSetting->SetBackColor(forms::SystemColor(22));
        SetTotalCommandTextBox(false);
        ConditionsHea.CommandCount = 1;
        ConditionsHea.Commands.assign(1, HeaCommandEntry{});
        SetUpFileList(*MSFlexGridInstruct, t[42], t[46]);
        MoveTxtboxInGrid(1, 1);
        TextInstructNum->SetText("1");
        CommandInstruct[0]->SetCaption(t[29]);
        CommandInstruct[1]->SetCaption(t[44]);
        CommandInstruct[2]->SetCaption(t[45]);
        // Both counts are settled at this point, so the position and command lists of the result
        // pages can be filled.
        FillChoiceLists();
        ComboSetCcwOrCw->Clear();
        for (int n2 : {67, 68, 69}) ComboSetCcwOrCw->AddItem(t[static_cast<std::size_t>(n2)]);
        ComboSetCcwOrCw->SetListIndexQuiet(0);
        ComboSelectResultOff[0]->Clear();
        // The off-line list has six entries, texts 61 to 66, and the on-line list only the first
        // four of them. Both start on index 3, which is text 64 in either list.
        for (int n2 = 61; n2 <= 66; ++n2) ComboSelectResultOff[0]->AddItem(t[static_cast<std::size_t>(n2)]);
        ComboSelectResultOff[0]->SetListIndexQuiet(3);
        ComboSelectResult[0]->Clear();
        for (int n2 = 61; n2 <= 64; ++n2) ComboSelectResult[0]->AddItem(t[static_cast<std::size_t>(n2)]);
        ComboSelectResult[0]->SetListIndexQuiet(3);
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

// Has to be called again whenever a count changes, or the lists offer positions or commands that
// no longer exist. Each list goes back to its first entry.
void DivoDevUDE_frm::FillChoiceLists() {
    const auto& t = WizardText;
    const int positions = ConditionsHea.PositionCount;
    const int commands = ConditionsHea.CommandCount;
    for (int k = 0; k < 3; ++k) {
        ComboBox& list = *ComboSetPosition[k];
        list.Clear();
        // The list of page 3 lacks this leading entry. With three positions it has three entries
        // and index 0 is position 1, while the other two lists have four and index 1 is position
        // 1.
        if (k > 0) list.AddItem(t[70]);
        for (int p = 1; p <= positions; ++p) list.AddItem(t[73] + Decimal(p));
        list.SetListIndexQuiet(0);
    }
    for (int k = 1; k <= 2; ++k) {
        ComboBox& list = *ComboSetCommand[k];
        list.Clear();
        list.AddItem(t[70]);
        for (int c = 1; c <= commands; ++c) list.AddItem(t[71] + Decimal(c));
        list.SetListIndexQuiet(0);
    }
}

// Gives a file list one row per entry under the heading. Setting the alignment moves the current
// cell, so row and column are remembered at the start and put back at the end.
bool DivoDevUDE_frm::InitFileListGrid(FlexGrid& grid, int count) {
    try {
        const int row = grid.Row(), col = grid.Col();
        grid.SetRows(count + 1);
        for (int r = 1; r <= count; ++r) {
            grid.SetTextMatrix(r, 0, Decimal(r));
            grid.SetRowHeight(r, kFileListRowHeight);
            grid.SetRow(r);
            grid.SetCol(2);
            grid.SetCellAlignment(forms::flexAlignLeftTop);
        }
        // The remembered row may be gone: after a change from five entries to two, row 5 becomes
        // row 2. The inner maximum keeps the upper bound from falling below the lower one, which
        // std::clamp does not allow.
        grid.SetRow(std::clamp(row, 1, std::max(1, grid.Rows() - 1)));
        grid.SetCol(col);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// Makes `row` the current row of the machine list (kind 0) or the command list (kind 1): it is
// made taller to hold the row buttons, and the buttons are moved into it.
void DivoDevUDE_frm::MoveTxtboxInGrid(int row, int kind) {
    FlexGrid& grid = kind == 0 ? *MSFlexGridMachine : *MSFlexGridInstruct;
    // The smaller of the two numbers is used because record and grid may be out of step for a
    // moment; the loops below then stay within both.
    const int count = std::min(kind == 0 ? ConditionsHea.PositionCount : ConditionsHea.CommandCount,
                               static_cast<std::int16_t>(grid.Rows() - 1));
    if (row < 1 || row >= grid.Rows()) row = 1;
    grid.SetRowHeight(row, kFileListCurrentRowHeight);
    const int top = grid.TopRow();
    const int last = top + kFileListVisibleRows - 1;
    for (int r = top; r <= last && r <= count; ++r)
        if (r != row) grid.SetRowHeight(r, kFileListRowHeight);
    // The cell has to be selected before CellTop is read further down, since CellTop belongs to
    // the current cell. The row heights are set earlier because they shift that position.
    grid.SetRow(row);
    grid.SetCol(2);
    grid.SetCellAlignment(forms::flexAlignLeftTop);
    // The buttons sit at the foot of the current row.
    auto& buttons = kind == 0 ? CommandMachine : CommandInstruct;
    // The button's lower edge stays 40 twips above the foot of the row. With the list at 1920, a
    // row of 550 and a button of 375 the top is CellTop + 1920 + 550 - 415 = CellTop + 2055.
    for (auto& b : buttons)
        b->SetTop(grid.Top() + grid.CellTop() + grid.RowHeight(row) - (b->Height() + kFileListButtonGap));
    grid.SetCol(1);
    // Rows out of view keep a height of their own.
    for (int r = 1; r <= count; ++r)
        if (r < top || r > last) grid.SetRowHeight(r, kFileListHiddenRowHeight);
}

void DivoDevUDE_frm::MSFlexGridMachine_Click() { MoveTxtboxInGrid(MSFlexGridMachine->Row(), 0); }
void DivoDevUDE_frm::MSFlexGridInstruct_Click() { MoveTxtboxInGrid(MSFlexGridInstruct->Row(), 1); }

bool DivoDevUDE_frm::SelectedRowFile(bool machine, std::string& path) {
    const FlexGrid& grid = machine ? *MSFlexGridMachine : *MSFlexGridInstruct;
    const int row = grid.Row();
    // Row 1 of the grid is entry 0 of the list. For row 0 this wraps round to a huge number, but
    // the row itself is tested first, so the value is not used as an index.
    const auto k = static_cast<std::size_t>(row - 1);
    const auto& list = machine ? ConditionsHea.Positions.size() : ConditionsHea.Commands.size();
    if (row < 1 || row >= grid.Rows() || text::Trim(grid.TextMatrix(row, 2)).empty() || k >= list) {
        if (machine) {
            app::ShowMessage("0475", "", app::kStyleOkCancelExclamation, 0);
        } else {
            app::ShowMessage("0474", "", app::kStyleExclamation, 0);
        }
        return false;
    }
    path = machine ? ConditionsHea.Positions[k].FilePath : ConditionsHea.Commands[k].FilePath;
    return true;
}

// Button 0 chooses a file, 1 has the analyzer measure one and 2 opens the row's file there.
// Opening a file changes no input, so it is the one button that does not ask about later results.
void DivoDevUDE_frm::CommandMachine_Click(int index) {
    if (index != 2 && !CheckEraseProduct(1)) return;
    // Whatever the button does, the motor is taken from the machine files again at the next check.
    struct ForgetMotor {
        HeaData& record;
        ~ForgetMotor() { record.AmpIdent.MotorName.clear(); }
    };
    try {
        if (index == 0) {
            project::DialogExtensionList = {"hgf", ""};
            std::string start = app::ProjectFolder;
            const bool chosen = project::ShowOpenDialog("*.hgf|*.hgf", "hgf", start) == 1;
            if (!chosen) return;
            // Created only after a file has been chosen, so a cancelled dialog keeps the motor
            // name. Its destructor clears the name after the new file has been entered.
            ForgetMotor forget{ConditionsHea};
            InputHgfFileName(app::SelectedFilePath);
            return;
        }
        if (index != 1 && index != 2) return;
        if (!CheckGraphWindowsClosed()) return;
        bool open = false;
        if (IsHeaFormOpen(9, open) && open) {
            app::ShowMessage("0454", "", app::kStyleInformation, 0);
            return;
        }
        ForgetMotor forget{ConditionsHea};
        if (index == 1) {
            // Both flags are set before the analyzer window is shown, so they are in place when it
            // starts up. Slot 1 belongs to the analyzer and slot 0 to the graph window.
            app::HeaAwaitMeasure = true;
            app::HeaMeasureRequest[1] = true;
            // The analyzer's random excitation stays off while it measures for the search.
            if (IsHeaFormOpen(0, open) && open)
                if (auto* analyzer = dynamic_cast<analyzer::macana_frm*>(forms::FindLoadedForm("macana_frm")))
                    analyzer->RandomEnable();
            if (forms::Form* analyzer = forms::ShowForm("macana_frm")) analyzer->Activate();
            return;
        }
        std::string path;
        if (!SelectedRowFile(true, path)) return;
        if (!RegisteredFileExists(path)) return;
        forms::Form* shown = forms::ShowForm("macana_frm");
        auto* analyzer = dynamic_cast<analyzer::macana_frm*>(shown);
        if (!analyzer) return;
        analyzer->Activate();
        // OpenFile takes no path; the path is handed over in SelectedFilePath, set right before
        // the call and after the window has been activated.
        app::SelectedFilePath = path;
        analyzer->OpenFile();
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

// The counterpart of CommandMachine_Click for the command files, with the same button numbers and
// the graph window in place of the analyzer.
void DivoDevUDE_frm::CommandInstruct_Click(int index) {
    if (index != 2 && !CheckEraseProduct(2)) return;
    try {
        if (index == 0) {
            project::DialogExtensionList = {"gpf", ""};
            std::string start = app::ProjectFolder;
            if (project::ShowOpenDialog("*.gpf|*.gpf", "gpf", start) == 1) InputGpfFileName(app::SelectedFilePath);
            return;
        }
        if (index != 1 && index != 2) return;
        bool open = false;
        // Form 0 is the analyzer, as in CommandMachine_Click. The graph window is not brought up
        // while it is open, neither for measuring nor for viewing.
        if (IsHeaFormOpen(0, open) && open) {
            app::ShowMessage("0406", "", app::kStyleInformation, 0);
            return;
        }
        if (!CheckGraphNotMeasuring()) return;
        if (index == 1) {
            // The requests are set before the window is shown, as for the analyzer. HeaGpfFlg is
            // set here only and has no counterpart on the machine page.
            app::HeaMeasureRequest[0] = true;
            app::HeaAwaitMeasure = true;
            HeaGpfFlg = true;
            if (forms::Form* graph = forms::ShowForm("graph2_frm")) graph->Activate();
            return;
        }
        std::string path;
        if (!SelectedRowFile(false, path)) return;
        if (!RegisteredFileExists(path)) return;
        auto* graph = dynamic_cast<graph::graph2_frm*>(forms::ShowForm("graph2_frm"));
        if (!graph) return;
        graph->Activate();
        // The window shows the file once its own start-up has run: loaded after the pending events.
        for (int pass = 0; pass < 2; ++pass) {
            forms::DoEvents();
            // The path is set again in each pass, because the events handled by DoEvents can run
            // code that changes or clears this shared variable.
            app::SelectedFilePath = path;
            graph->Graph2Load();
        }
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

// The rows are brought to the new count before the buttons are placed in one of them, and the
// choice lists follow the same count.
bool DivoDevUDE_frm::ChangeMSFlexGridMachine() {
    InitFileListGrid(*MSFlexGridMachine, ConditionsHea.PositionCount);
    MoveTxtboxInGrid(MSFlexGridMachine->Row(), 0);
    FillChoiceLists();
    return true;
}

bool DivoDevUDE_frm::ChangeMSFlexGridInstruct() {
    InitFileListGrid(*MSFlexGridInstruct, ConditionsHea.CommandCount);
    MoveTxtboxInGrid(MSFlexGridInstruct->Row(), 1);
    FillChoiceLists();
    return true;
}

std::int16_t DivoDevUDE_frm::SetMachinePositionNum() { return SetCount(true); }
std::int16_t DivoDevUDE_frm::SetCommandNum() { return SetCount(false); }

// Takes over the count typed on page 1 or 2. The answer is -1 when the entry was stored, unchanged
// or put back, 2 when the user chose to keep the later results, and 0 after an error. SetCountBox
// depends on the 2.
std::int16_t DivoDevUDE_frm::SetCount(bool machine) {
    TextBox& box = machine ? *TextTotalPointNum : *TextInstructNum;
    const std::int16_t stored = machine ? ConditionsHea.PositionCount : ConditionsHea.CommandCount;
    try {
        std::string text = box.Text();
        // Only the last five characters count, so "0000003" is read as "00003". This also keeps
        // the number short enough for std::stoi.
        if (text.size() > 5) text = text.substr(text.size() - 5);
        // An entry that is not a count of 1 to 9 puts the stored count back; an unchanged count
        // changes nothing. Only a valid change discards later results.
        std::string checked = text;
        // The number test comes first, so the range check sees only numbers. Afterwards `checked`,
        // not `text`, is converted.
        if (!IsWholeNumberText(text) || !CheckValueRange(kCountRange, checked)) {
            box.SetText(Decimal(stored));
            return -1;
        }
        const int count = std::stoi(checked);
        if (count == stored) {
            if (box.Text() != Decimal(stored)) box.SetText(Decimal(stored));
            return -1;
        }
        if (!CheckEraseProduct(machine ? 1 : 2)) {
            box.SetText(Decimal(stored));
            return 2;
        }
        box.SetText(Decimal(count));
        if (machine) {
            ConditionsHea.PositionCount = static_cast<std::int16_t>(count);
            // Resizing keeps the files already registered: from two entries to four, the first two
            // stay and two empty ones are added; a smaller count drops entries from the end. The
            // margin results are emptied instead, one set for each position.
            ConditionsHea.Positions.resize(static_cast<std::size_t>(count));
            ConditionsHea.MarginResults.assign(static_cast<std::size_t>(count), HeaMarginSet{});
            ConditionsHea.MarginResults2.assign(static_cast<std::size_t>(count), HeaMarginSet{});
            ChangeMSFlexGridMachine();
            for (int i = 0; i < count; ++i) {
                std::string name;
                ChangeFileNameForAdGs(name, ConditionsHea.Positions[static_cast<std::size_t>(i)].FilePath);
                MSFlexGridMachine->SetTextMatrix(i + 1, 2, name);
            }
            // The copies come after the names have been written, because CopyFileIN skips a row
            // whose name cell is empty.
            CopyHgfFile();
            // The page has to pass its file check again, since the new count may have added
            // entries without a file.
            HeaPageDone[1] = false;
        } else {
            ConditionsHea.CommandCount = static_cast<std::int16_t>(count);
            ConditionsHea.Commands.resize(static_cast<std::size_t>(count));
            ChangeMSFlexGridInstruct();
            for (int i = 0; i < count; ++i) {
                std::string name;
                ChangeFileNameForAdGs(name, ConditionsHea.Commands[static_cast<std::size_t>(i)].FilePath);
                MSFlexGridInstruct->SetTextMatrix(i + 1, 2, name);
            }
            CopyGpfFile();
            HeaPageDone[2] = false;
        }
        return -1;
    } catch (const std::exception& e) {
        box.SetText(Decimal(stored));
        ShowFailure(e.what());
        return 0;
    }
}

bool DivoDevUDE_frm::SetTotalPointTextBox(bool enabled) { return SetCountBox(true, enabled); }
bool DivoDevUDE_frm::SetTotalCommandTextBox(bool enabled) { return SetCountBox(false, enabled); }

// Switches the count box and its two labels together. Disabling stands for a single entry, so in a
// window that is ready it also sets the count to 1.
bool DivoDevUDE_frm::SetCountBox(bool machine, bool enabled) {
    (machine ? TextTotalPointNum : TextInstructNum)->SetEnabled(enabled);
    if (machine) {
        LabelMachineCharact[0]->SetEnabled(enabled);
        LabelMachineCharact[1]->SetEnabled(enabled);
    } else {
        LabelCommand[0]->SetEnabled(enabled);
        LabelCommand[1]->SetEnabled(enabled);
    }
    // During loading only the look changes, as the page set-up sets the count itself. Later the
    // reduction goes through SetCount and can be declined, and the tick is then put back to match
    // the count that was kept.
    if (!enabled && WindowReady) {
        (machine ? TextTotalPointNum : TextInstructNum)->SetText("1");
        if (SetCount(machine) == 2) (machine ? CheckSomePointSetting : CheckSomeCommandSetting)->SetValueQuiet(1);
    }
    return true;
}

// Gives the form of a file name that the lists show. If the path cannot be split, `name` is not
// touched; SetCount passes in an empty string, so the cell of such an entry stays empty.
bool DivoDevUDE_frm::ChangeFileNameForAdGs(std::string& name, const std::string& path) {
    std::string part;
    if (!FileNamePart(path, part, false)) return false;
    // A name of 30 characters is shown whole. One of 31 is cut to its first 30, and text 160 is
    // added to mark the cut.
    if (part.size() > kShownNameLength) part = part.substr(0, kShownNameLength) + WizardText[160];
    name = part;
    return true;
}

// Registers a machine file in the current row. It does nothing on any page but page 1, so a file
// handed over while another page is shown does not change the list. A grid whose heading row is
// current uses row 1.
bool DivoDevUDE_frm::InputHgfFileName(const std::string& path) {
    if (FrameIndex != 1) return false;
    const int row = std::max(1, MSFlexGridMachine->Row());
    std::string name;
    ChangeFileNameForAdGs(name, path);
    MSFlexGridMachine->SetTextMatrix(row, 2, name);
    if (static_cast<std::size_t>(row - 1) < ConditionsHea.Positions.size())
        ConditionsHea.Positions[static_cast<std::size_t>(row - 1)].FilePath = path;
    // The record holds the full path and the cell the name that may have been cut, so the copy
    // works from the record. It goes through all entries, not only the one just entered.
    CopyHgfFile();
    return true;
}

// The same for a command file, accepted on page 2 only. The page's done mark is not changed here,
// nor in the machine routine above.
bool DivoDevUDE_frm::InputGpfFileName(const std::string& path) {
    if (FrameIndex != 2) return false;
    const int row = std::max(1, MSFlexGridInstruct->Row());
    std::string name;
    ChangeFileNameForAdGs(name, path);
    MSFlexGridInstruct->SetTextMatrix(row, 2, name);
    if (static_cast<std::size_t>(row - 1) < ConditionsHea.Commands.size())
        ConditionsHea.Commands[static_cast<std::size_t>(row - 1)].FilePath = path;
    CopyGpfFile();
    return true;
}

}  // namespace twr::advgs
