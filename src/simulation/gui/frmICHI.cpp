/*
 * Builds the pattern table window in code and moves the pattern between three places: the text in
 * the boxes, the window's PatternWork and the shared project::SimPattern. Form_Load copies the
 * shared table in, BoxValidate writes one cell at a time, and cmdOK_Click copies the table out or
 * takes the shared one back. The chart button and the first OK button open only after DataChk
 * passes, and an edit, a clear or a loaded file closes them again. Parsing, the table check and
 * the chart geometry come from the pattern table functions, whose results are only shown here.
 */
#include "simulation/gui/frmICHI.h"

#include <cmath>
#include <filesystem>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "project/file_dialogs.h"
#include "project/pattern_file.h"
#include "simulation/pattern_table.h"
#include "simulation/simulation_state.h"

namespace twr::simulation {

namespace {

// The table's layout (twips): the row numbers, then the five columns of boxes; the buttons on
// the right; the chart below the table with its speed labels on its left.
constexpr int kNumberLeft = 120;
constexpr int kNumberWidth = 420;
constexpr int kBoxLeft = 660;
constexpr int kBoxWidth = 1500;
constexpr int kBoxStep = 1560;
constexpr int kBoxHeight = 300;
constexpr int kHeadingTop = 120;
constexpr int kUnitTop = 400;
constexpr int kFirstRowTop = 720;
constexpr int kRowStep = 340;
// The buttons start right of the fifth column: 660 + 5 * 1560 + 120 = 8580 twips.
constexpr int kButtonLeft = kBoxLeft + 5 * kBoxStep + 120;
constexpr int kButtonWidth = 1300;
constexpr int kButtonHeight = 375;
// 720 + 10 * 340 + 560 = 4680 twips. The 10 is the row count written out, so a change of
// project::kPatternMoves has to be carried over here.
constexpr int kChartTop = kFirstRowTop + 10 * kRowStep + 560;
constexpr int kChartLeft = 1200;
constexpr int kChartWidth = 6000;
constexpr int kChartHeight = 2400;
constexpr int kLabelHeight = 255;

constexpr const char* kPatternFilter = "*.ptn|*.ptn";
constexpr const char* kPatternExtension = "ptn";

}  // namespace

frmICHI::frmICHI() : Form("frmICHI", forms::FormKind::MdiChild) {
    // The position in this list is the box number used throughout the window. Box() repeats the
    // same order, and PatternBoxRules() must follow it too, because names and limits are looked up
    // by that number.
    BoxColumn* columns[kPatternBoxCount] = {&TxtSend, &TxtUp, &TxtFix, &TxtDown, &TxtDwell};
    for (int row = 0; row < project::kPatternMoves; ++row) {
        const int top = kFirstRowTop + row * kRowStep;
        auto& number = lblNO[static_cast<std::size_t>(row)];
        number = std::make_unique<forms::Label>(*this, "lblNO", row);
        number->Move(kNumberLeft, top + 30, kNumberWidth, kLabelHeight);
        for (int box = 0; box < kPatternBoxCount; ++box) {
            auto& b = (*columns[box])[static_cast<std::size_t>(row)];
            b = std::make_unique<forms::TextBox>(*this, PatternBoxRules()[static_cast<std::size_t>(box)].name, row);
            b->Move(kBoxLeft + box * kBoxStep, top, kBoxWidth, kBoxHeight);
            // Tab runs along a row before it drops to the next one: box 3 of row 2 gets 2 * 5 + 3
            // = 13.
            b->SetTabIndex(row * kPatternBoxCount + box);
            b->GotFocus = [this, box, row] { BoxGotFocus(box, row); };
            // The key goes on by reference, so that BoxKeyPress can swallow it by setting it to 0.
            b->KeyPress = [this, box, row](int& key) { BoxKeyPress(box, row, key); };
            b->KeyDown = [this](int& key, int) { BoxKeyDown(key); };
            b->Validate = [this, box, row](bool& cancel) { BoxValidate(box, row, cancel); };
        }
    }
    // Label 0 heads the row numbers, 1 to 5 head the columns, 6 to 10 stand in the unit line below
    // them, and 11 to 14 are the axis titles.
    for (int k = 0; k < 15; ++k)
        lblICHI[static_cast<std::size_t>(k)] = std::make_unique<forms::Label>(*this, "lblICHI", k);
    lblICHI[0]->Move(kNumberLeft, kHeadingTop, kNumberWidth, kLabelHeight);
    for (int box = 0; box < kPatternBoxCount; ++box) {
        lblICHI[static_cast<std::size_t>(box + 1)]->Move(kBoxLeft + box * kBoxStep, kHeadingTop, kBoxWidth,
                                                         kLabelHeight);
        lblICHI[static_cast<std::size_t>(box + 6)]->Move(kBoxLeft + box * kBoxStep, kUnitTop, kBoxWidth, kLabelHeight);
    }
    // The chart's axis titles: speed above the speed labels, time below the time labels.
    lblICHI[11]->Move(120, kChartTop - 480, 600, kLabelHeight);
    lblICHI[12]->Move(760, kChartTop - 480, 900, kLabelHeight);
    lblICHI[14]->Move(kChartLeft + kChartWidth / 2 - 600, kChartTop + kChartHeight + 520, 600, kLabelHeight);
    lblICHI[13]->Move(kChartLeft + kChartWidth / 2 + 40, kChartTop + kChartHeight + 520, 600, kLabelHeight);
    PicGra = std::make_unique<forms::PictureBox>(*this, "PicGra");
    PicGra->Move(kChartLeft, kChartTop, kChartWidth, kChartHeight);
    for (int k = 0; k < 6; ++k) {
        auto& l = lblWScal[static_cast<std::size_t>(k)];
        l = std::make_unique<forms::Label>(*this, "lblWScal", k);
        // Centres a label 900 wide on each fifth of the chart: k = 2 gives 1200 + 2400 - 450 =
        // 3150, so its middle lies at 3600.
        l->Move(kChartLeft + k * kChartWidth / 5 - 450, kChartTop + kChartHeight + 200, 900, kLabelHeight);
        l->SetAlignment(2);
    }
    for (int k = 0; k < 5; ++k) {
        auto& l = lblHscal[static_cast<std::size_t>(k)];
        l = std::make_unique<forms::Label>(*this, "lblHscal", k);
        // Centres each label on a quarter of the chart's height, counted from the top: k = 1 gives
        // 4680 + 600 - 127 = 5153.
        l->Move(120, kChartTop + k * kChartHeight / 4 - kLabelHeight / 2, kChartLeft - 180, kLabelHeight);
        l->SetAlignment(1);
    }
    // Slots are 495 twips apart. Slots 3 and 6 stay unused below, which leaves gaps between the
    // groups of buttons.
    auto button = [this](std::unique_ptr<forms::CommandButton>& b, const char* name, int index, int slot) {
        b = std::make_unique<forms::CommandButton>(*this, name, index);
        b->Move(kButtonLeft, kFirstRowTop + slot * (kButtonHeight + 120), kButtonWidth, kButtonHeight);
    };
    button(cmdCALC, "cmdCALC", -1, 0);
    button(cmdGRA, "cmdGRA", -1, 1);
    button(cmdCLR, "cmdCLR", -1, 2);
    button(Command1, "Command1", -1, 4);
    button(Command2, "Command2", -1, 5);
    button(cmdOK[0], "cmdOK", 0, 7);
    button(cmdOK[1], "cmdOK", 1, 8);
    cmdCALC->Click = [this] { cmdCALC_Click(); };
    cmdGRA->Click = [this] { cmdGRA_Click(); };
    cmdCLR->Click = [this] { cmdCLR_Click(); };
    Command1->Click = [this] { Command1_Click(); };
    Command2->Click = [this] { Command2_Click(); };
    cmdOK[0]->Click = [this] { cmdOK_Click(0); };
    cmdOK[1]->Click = [this] { cmdOK_Click(1); };
    Move(0, 0, kButtonLeft + kButtonWidth + 360, kChartTop + kChartHeight + 1400);
}

frmICHI::~frmICHI() = default;

// `box` must be 0 to 4, as it indexes a plain array; a row outside the table makes at() throw
// std::out_of_range.
forms::TextBox& frmICHI::Box(int box, int row) const {
    const BoxColumn* columns[kPatternBoxCount] = {&TxtSend, &TxtUp, &TxtFix, &TxtDown, &TxtDwell};
    return *(*columns[box]).at(static_cast<std::size_t>(row));
}

void frmICHI::Form_Load() {
    activated_ = false;
    app::ApplyFormLook(*this, 0);
    PicGra->SetBackColor(forms::vbWhite);  // the chart on a white ground
    // Sized before the load, because the captions below and BoxValidate index the texts directly.
    texts_.assign(101, "");
    // Any result but -1 gives the window up before the captions and the table are filled.
    if (app::LoadFormTexts(texts_, "C301") != -1) {
        Unload();
        return;
    }
    auto text = [this](int k) { return texts_[static_cast<std::size_t>(k)]; };
    SetCaption(text(1));
    // Label k takes text k + 2, so the labels use texts 2 to 16 and the buttons go on from 17.
    for (int k = 0; k < 15; ++k) lblICHI[static_cast<std::size_t>(k)]->SetCaption(text(k + 2));
    cmdCLR->SetCaption(text(17));
    cmdCALC->SetCaption(text(18));
    cmdGRA->SetCaption(text(19));
    cmdOK[0]->SetCaption(text(20));
    cmdOK[1]->SetCaption(text(21));
    Command1->SetCaption(text(26));
    Command2->SetCaption(text(27));
    for (int row = 0; row < project::kPatternMoves; ++row) {
        // The "@@" pattern pads to two places: row 0 shows " 1" and row 9 shows "10".
        lblNO[static_cast<std::size_t>(row)]->SetCaption(vb::Format(std::to_string(row + 1), "@@"));
        lblNO[static_cast<std::size_t>(row)]->SetAlignment(1);
    }
    // Only columns 1 to 5 are copied, the ones DataSet shows as box + 1.
    for (int row = 0; row < project::kPatternMoves; ++row) {
        for (int column = 1; column <= 5; ++column) {
            PatternWork[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                project::SimPattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        }
    }
    DataSet();
    app::CenterForm(*this);
    // The window starts unchecked even when the shared pattern was checked, so cmdCALC has to pass
    // before the pattern can be confirmed.
    WorkChecked = false;
    GraphInit();
}

// Acts on the first activation after a load only. Without the flag, coming back from another
// window would close the buttons that DataChk had opened.
void frmICHI::Form_Activate() {
    if (activated_) return;
    activated_ = true;
    cmdGRA->SetEnabled(false);
    cmdOK[0]->SetEnabled(false);
}

void frmICHI::Form_Unload(int& /*cancel*/) { SimPatternWindowOpen = false; }

// Rewrites every box from PatternWork, so text that has not yet been validated into its cell is
// lost.
void frmICHI::DataSet() {
    for (int row = 0; row < project::kPatternMoves; ++row) {
        for (int box = 0; box < kPatternBoxCount; ++box)
            Box(box, row).SetText(PatternCellText(PatternWork, row, box + 1));
    }
}

// The result is inverted: true means failure. Success is the only path that opens the chart and OK
// buttons and sets WorkChecked.
bool frmICHI::DataChk() {
    const PatternCheck check = CheckPatternTable(PatternWork, SimMoveSpeed);
    if (!check.passed) {
        // A failing row gets the focus in its speed box; with a negative focusRow the focus stays
        // where it is.
        if (check.focusRow >= 0) Box(0, check.focusRow).SetFocus();
        app::ShowMessage(check.message, "", 48, 0);
        return true;
    }
    cmdGRA->SetEnabled(true);
    cmdOK[0]->SetEnabled(true);
    WorkChecked = true;
    return false;
}

// Blanks the chart and its scale labels together, so that no old scale is left beside an empty
// picture.
void frmICHI::GraphInit() {
    for (auto& l : lblWScal) l->SetCaption("");
    for (auto& l : lblHscal) l->SetCaption("");
    PicGra->Cls();
}

// Draws over whatever the picture holds, so cmdGRA_Click calls GraphInit first. The hourglass set
// here is taken back at the end or, after an error, by the caller's catch.
void frmICHI::GraphDsp() {
    forms::SetMousePointer(forms::vbHourglass);
    const double width = PicGra->ScaleWidth();
    // A picture box scale can run upwards, which makes ScaleHeight negative; the chart needs the
    // plain size.
    const double height = std::fabs(PicGra->ScaleHeight());
    const PatternChart chart = PatternChartLines(PatternWork, width, height);
    PicGra->SetDrawWidth(1);
    // Style 2 is dotted and belongs to the grid alone. Style 0, solid, is set again before the
    // moves, which are drawn last and so lie over the grid.
    PicGra->SetDrawStyle(2);
    for (const PatternLine& l : chart.grid) PicGra->Line(l.x1, l.y1, l.x2, l.y2, static_cast<forms::VbColor>(l.color));
    PicGra->SetDrawStyle(0);
    for (std::size_t k = 0; k < lblWScal.size(); ++k) lblWScal[k]->SetCaption(chart.scales.timeLabels[k]);
    for (std::size_t k = 0; k < lblHscal.size(); ++k) lblHscal[k]->SetCaption(chart.scales.speedLabels[k]);
    for (const PatternLine& l : chart.moves) PicGra->Line(l.x1, l.y1, l.x2, l.y2, static_cast<forms::VbColor>(l.color));
    PicGra->SetVisible(true);
    forms::SetMousePointer(forms::vbDefault);
}

// Every edit ends here: a chart or a confirmation must not rest on a check made for earlier
// values.
void frmICHI::Unchecked() {
    cmdGRA->SetEnabled(false);
    cmdOK[0]->SetEnabled(false);
    GraphInit();
    WorkChecked = false;
}

// Trims before the length limit is set, so that padding takes up none of it, then selects the
// whole text so that typing replaces it.
void frmICHI::BoxGotFocus(int box, int row) {
    forms::TextBox& b = Box(box, row);
    const int length = PatternBoxRules()[static_cast<std::size_t>(box)].maxLength;
    b.SetText(text::Trim(b.Text()));
    b.SetMaxLength(length);
    b.SetSelStart(0);
    b.SetSelLength(length);
}

// Each key, Enter included, first drops the check, even if no value changes. Enter then validates
// the box and moves on, and a rejected entry keeps the focus where it is.
void frmICHI::BoxKeyPress(int box, int row, int& keyAscii) {
    Unchecked();
    if (keyAscii != 13) return;
    // Zero marks the key as used up, so the box does not handle Enter as well.
    keyAscii = 0;
    bool cancel = false;
    BoxValidate(box, row, cancel);
    if (cancel) return;
    const auto [nextBox, nextRow] = NextPatternBox(box, row);
    Box(nextBox, nextRow).SetFocus();
}

// Delete raises no KeyPress, so without this handler a deletion would leave the old check
// standing.
void frmICHI::BoxKeyDown(int keyCode) {
    if (keyCode == forms::vbKeyDelete) Unchecked();
}

// Moves the text of one box into its PatternWork cell. A rejected entry sets `cancel` and leaves
// the cell at its earlier value.
void frmICHI::BoxValidate(int box, int row, bool& cancel) {
    const PatternBoxRule& rule = PatternBoxRules()[static_cast<std::size_t>(box)];
    forms::TextBox& b = Box(box, row);
    if (box == 0) {
        for (auto& speed : TxtSend) speed->SetMaxLength(rule.maxLength);
    }
    double& cell = PatternWork[static_cast<std::size_t>(row)][static_cast<std::size_t>(rule.column)];
    const PatternEntry entry = CheckPatternEntry(box, b.Text());
    switch (entry.kind) {
    // An empty box counts as 0 and stays empty on the screen.
    case PatternEntry::Kind::Empty: cell = 0; return;
    case PatternEntry::Kind::Valid:
        // The box shows the checked form of the entry, while the cell takes the number itself.
        b.SetText(entry.shown);
        cell = entry.value;
        return;
    case PatternEntry::Kind::NotNumber: app::ShowMessage("0238", "", 48, 0); break;
    case PatternEntry::Kind::OutOfRange: {
        // The permitted range is one of the window's texts, picked by the rule and shown with the
        // user's decimal symbol. The detail stays blank while no texts are loaded.
        std::string detail = texts_.empty() ? std::string() : texts_[static_cast<std::size_t>(rule.rangeText)];
        detail = text::ToLocaleDecimalText(detail);
        app::ShowMessage(rule.message, detail, rule.style, 0);
        break;
    }
    }
    // The refused text stays, fully selected, so that the next key replaces it.
    b.SetSelStart(0);
    b.SetSelLength(static_cast<int>(b.Text().size()));
    b.SetFocus();
    cancel = true;
}

void frmICHI::cmdCALC_Click() {
    try {
        // The result can be dropped, as DataChk shows its own message and sets the buttons itself.
        DataChk();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void frmICHI::cmdCLR_Click() {
    try {
        // An answer of 2 leaves the table and its check as they are.
        if (app::ShowMessage("0236", "", 49, 0) == 2) return;
        for (int row = 0; row < project::kPatternMoves; ++row) {
            for (int box = 0; box < kPatternBoxCount; ++box) Box(box, row).SetText("");
            // Clears the whole row, including columns that the copy loops over 1 to 5 pass by.
            PatternWork[static_cast<std::size_t>(row)].fill(0);
        }
        Unchecked();
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void frmICHI::cmdGRA_Click() {
    try {
        GraphInit();
        GraphDsp();
    } catch (const vb::VbError& e) {
        // An error inside GraphDsp skips its own reset, which would leave the hourglass on.
        forms::SetMousePointer(forms::vbDefault);
        app::ReportRunTimeError(e);
    }
}

// Index 0 confirms the window's table into the shared pattern; index 1 takes the shared values
// back. The check flag travels the same way as the table, so the two stay matched, and both
// buttons close the window.
void frmICHI::cmdOK_Click(int index) {
    try {
        for (int row = 0; row < project::kPatternMoves; ++row) {
            for (int column = 1; column <= 5; ++column) {
                double& shared = project::SimPattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                double& own = PatternWork[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                if (index == 0)
                    shared = own;
                else
                    own = shared;
            }
        }
        if (index == 0)
            project::SimPatternChecked = WorkChecked;
        else
            WorkChecked = project::SimPatternChecked;
        forms::SetMousePointer(forms::vbDefault);
        Unload();
    } catch (const vb::VbError& e) {
        forms::SetMousePointer(forms::vbDefault);
        app::ReportRunTimeError(e);
    }
}

// The extension list is shared by the dialogs, so both file commands set it again before they open
// one.
void frmICHI::SetDialogChoices() { project::DialogExtensionList = {kPatternExtension, ""}; }

// PtnFileLoad fills the shared pattern, which is then copied here. After a load, cmdOK_Click(1)
// therefore goes back to the loaded pattern, not to the one before it.
void frmICHI::Command1_Click() {
    SetDialogChoices();
    if (project::ShowOpenDialog(kPatternFilter, kPatternExtension, app::ProjectFolder) == 1) {
        std::error_code ec;
        // With the error code, exists() does not throw; a path that cannot be examined counts as
        // not found.
        if (!std::filesystem::exists(app::SelectedFilePath, ec)) {
            app::ShowMessage("0131", "", 48, 0);
            return;
        }
        if (project::PtnFileLoad()) {
            for (int row = 0; row < project::kPatternMoves; ++row) {
                for (int column = 1; column <= 5; ++column) {
                    PatternWork[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                        project::SimPattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
                }
            }
            // The moving times come with the next check; until then the table is not drawn.
            cmdGRA->SetEnabled(false);
            cmdOK[0]->SetEnabled(false);
            GraphInit();
            // The flag follows the loaded pattern, but the buttons stay closed until cmdCALC
            // passes.
            WorkChecked = project::SimPatternChecked;
        }
    }
    // Also runs after a cancelled dialog or a failed load, and then puts the boxes back to
    // PatternWork.
    DataSet();
}

void frmICHI::Command2_Click() {
    SetDialogChoices();
    if (project::ShowSaveDialog(kPatternFilter, kPatternExtension, app::ProjectFolder) != 1) return;
    // PtnFileSave takes no table, so the window's values go into the shared pattern first. Saving
    // thus also hands them to the simulator, with or without a passed check, and the flag records
    // which it was.
    for (int row = 0; row < project::kPatternMoves; ++row) {
        for (int column = 1; column <= 5; ++column) {
            project::SimPattern[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
                PatternWork[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
        }
    }
    project::SimPatternChecked = WorkChecked;
    project::PtnFileSave();
}

}  // namespace twr::simulation
