/*
 * Two dialogs over the wizard's record are built here: a details window whose grid depends on the
 * current wizard page, and a read-only list of four parameter tables. The details window copies
 * HeaEditData into EditCopy on loading, picks a grid builder by Page and then adjusts its height
 * and buttons. Each accepted edit goes through the grid helpers with EditCopy, after which the
 * whole grid is built again. Only CommandSetHEA_Click with index 1 puts EditCopy back into
 * HeaEditData and has the wizard reflect it. CommandWP_Click writes a record to the amplifier
 * independently of that and leaves the window open.
 */
#include "advgs/gui/HEASetting_frm.h"

#include <algorithm>

#include "advgs/display/grid_edit.h"
#include "advgs/display/grid_rows.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/io/gain_write.h"
#include "advgs/records/param_lists.h"
#include "advgs/records/value_ranges.h"
#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/startup.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace hea_setting {

using forms::CommandButton;
using forms::FlexGrid;
using forms::Frame;
using forms::Label;

// Geometry (twips). The window is laid out for the pages with the write frame (3 and 4); the
// other pages shorten it.
constexpr int kDetailWidth = 9360;
constexpr int kDetailHeight = 8040;
constexpr int kGridLeft = 120;
constexpr int kGridTop = 720;
constexpr int kGridWidth = 9000;
constexpr int kGridHeight = 4800;
constexpr int kButtonWidth = 1200;
constexpr int kButtonHeight = 375;
// The grid ends at 720 + 4800 = 5520, so this leaves a gap of 120. The frame in turn ends at 7080,
// which puts the buttons of the write pages at 7200 with the same gap.
constexpr int kFrameTop = 5640;
constexpr int kFrameHeight = 1440;
// Per page: the change of the window's height and the top of OK and Cancel.
constexpr int kFirstPageShorter = 1080;
constexpr int kFirstPageButtons = 6120;
constexpr int kWritePageTaller = 60;
constexpr int kWritePageButtons = 7200;
constexpr int kOnlinePageShorter = 825;
constexpr int kOnlinePageButtons = 6360;
// The analog channel names are cut to this many characters before trimming.
constexpr std::size_t kChannelNameLength = 32;

constexpr int kParaListWidth = 11400;
constexpr int kParaListHeight = 7200;
constexpr int kNameColumn = 5150;

// Null when the wizard is not loaded, so callers test the result before using it.
DivoDevUDE_frm* DetailWizard() { return dynamic_cast<DivoDevUDE_frm*>(forms::FindLoadedForm("DivoDevUDE_frm")); }

// The index is not checked. Both dialogs size their table to 101 entries before the first call,
// which makes 0 to 100 valid.
const std::string& DetailText(const std::vector<std::string>& t, int n) { return t[static_cast<std::size_t>(n)]; }

}  // namespace hea_setting

using namespace hea_setting;

HEASetting_frm::HEASetting_frm() : Form("HEASetting_frm", forms::FormKind::Dialog) {
    for (int k = 0; k < 4; ++k) Label1[static_cast<std::size_t>(k)] = std::make_unique<Label>(*this, "Label1", k);
    Label1[1]->Move(kGridLeft, 120, kGridWidth, 480);
    Label1[1]->SetWordWrap(true);
    VSFlexGridSetDetail = std::make_unique<FlexGrid>(*this, "VSFlexGridSetDetail");
    VSFlexGridSetDetail->Move(kGridLeft, kGridTop, kGridWidth, kGridHeight);
    VSFlexGridSetDetail->SetEditable(true);
    VSFlexGridSetDetail->SetDblClickEdits(true);
    VSFlexGridSetDetail->BeforeEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridSetDetail_BeforeEdit(row, col, cancel);
    };
    VSFlexGridSetDetail->ValidateEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridSetDetail_ValidateEdit(row, col, cancel);
    };
    // Shares its place with FrameWP. LayOutForPage shows this label on page 5 only, where the
    // frame is hidden.
    Label1[0]->Move(kGridLeft, kFrameTop, kGridWidth, 480);
    Label1[0]->SetWordWrap(true);
    FrameWP = std::make_unique<Frame>(*this, "FrameWP");
    FrameWP->Move(kGridLeft, kFrameTop, kGridWidth, kFrameHeight);
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        // These labels take over entries 2 and 3 of the array, and the assignment destroys the
        // ones made at the top of the constructor. Their parent is the frame's container, so their
        // positions count from the frame.
        Label1[2 + i] = std::make_unique<Label>(*this, "Label1", 2 + k, FrameWP->Container());
        Label1[2 + i]->Move(240, 390 + k * 480, 7200, 240);
        CommandWP[i] = std::make_unique<CommandButton>(*this, "CommandWP", k, FrameWP->Container());
        CommandWP[i]->Move(kGridWidth - kButtonWidth - 240, 330 + k * 480, kButtonWidth, kButtonHeight);
        CommandWP[i]->Click = [this, k] { CommandWP_Click(k); };
    }
    for (int k = 0; k < 2; ++k) {
        const auto i = static_cast<std::size_t>(k);
        CommandSetHEA[i] = std::make_unique<CommandButton>(*this, "CommandSetHEA", k);
        CommandSetHEA[i]->Click = [this, k] { CommandSetHEA_Click(k); };
    }
    // Index 1, the button that applies the changes, stands at 120 + 9000 - 2400 - 120 = 6600.
    // Index 0 follows at 7920 and ends at 9120, flush with the right edge of the grid.
    CommandSetHEA[1]->Move(kGridLeft + kGridWidth - 2 * kButtonWidth - 120, kWritePageButtons, kButtonWidth,
                           kButtonHeight);
    CommandSetHEA[0]->Move(kGridLeft + kGridWidth - kButtonWidth, kWritePageButtons, kButtonWidth, kButtonHeight);
    Move(0, 0, kDetailWidth, kDetailHeight);
}

HEASetting_frm::~HEASetting_frm() = default;

void HEASetting_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Texts.assign(101, std::string());
        if (app::LoadFormTexts(Texts, "EA01") != -1) {
            Unload();
            return;
        }
        SetCaption(DetailText(Texts, 1));
        CommandSetHEA[0]->SetCaption(DetailText(Texts, 4));
        CommandSetHEA[1]->SetCaption(DetailText(Texts, 5));
        CommandWP[0]->SetCaption(DetailText(Texts, 6));
        CommandWP[1]->SetCaption(DetailText(Texts, 6));
        FrameWP->SetCaption(DetailText(Texts, 7));
        Label1[2]->SetCaption(DetailText(Texts, 8));
        Label1[3]->SetCaption(DetailText(Texts, 9));
        Label1[0]->SetVisible(false);
        // Every opening starts from the records the wizard handed over, at the designed size.
        Move(Left(), Top(), kDetailWidth, kDetailHeight);
        EditCopy = HeaEditData;
        ConditionsCopy = HeaConditionsCopy;
        const DivoDevUDE_frm* w = DetailWizard();
        // With no wizard the page is -1. No grid is then built and the designed size stays, as
        // both switches do nothing for it.
        Page = w ? w->FrameIndex : -1;
        // SelectGrid has already shown the failure by now. The window stays open at its designed
        // size without the page's layout.
        if (!SelectGrid()) return;
        LayOutForPage();
    } catch (const vb::VbError& e) {
        // The window opens as far as it was set up.
        (void)e;
    }
}

// Heights are changed relative to the current one, so Form_Load must restore the designed size
// first; a second call alone would shorten or lengthen the window again. From 8040, page 0 comes
// to 6960, pages 3 and 4 to 8100 and page 5 to 7215.
void HEASetting_frm::LayOutForPage() {
    const auto buttonsAt = [this](int top) {
        for (auto& b : CommandSetHEA) b->SetTop(top);
    };
    switch (Page) {
    case 0:
        SetHeight(Height() - kFirstPageShorter);
        FrameWP->SetVisible(false);
        buttonsAt(kFirstPageButtons);
        Label1[1]->SetCaption(DetailText(Texts, 12));
        break;
    case 3:
    case 4: {
        SetHeight(Height() + kWritePageTaller);
        FrameWP->SetVisible(true);
        buttonsAt(kWritePageButtons);
        Label1[1]->SetCaption(DetailText(Texts, Page == 3 ? 13 : 14));
        // Writing to the amplifier is offered only once the page is marked done. Buttons, labels
        // and frame are switched together.
        const bool done = HeaPageDone[static_cast<std::size_t>(Page)];
        for (int k = 0; k < 2; ++k) {
            CommandWP[static_cast<std::size_t>(k)]->SetEnabled(done);
            Label1[static_cast<std::size_t>(2 + k)]->SetEnabled(done);
        }
        FrameWP->SetEnabled(done);
        break;
    }
    case 5:
        SetHeight(Height() - kOnlinePageShorter);
        FrameWP->SetVisible(false);
        buttonsAt(kOnlinePageButtons);
        Label1[0]->SetVisible(true);
        Label1[0]->SetCaption(DetailText(Texts, 2));
        Label1[1]->SetCaption(DetailText(Texts, 15));
        break;
    default: break;
    }
}

// A VbError is reported here and turned into false, so the edit handler can rebuild the grid
// without a try block of its own. Pages without a grid count as success.
bool HEASetting_frm::SelectGrid() {
    try {
        switch (Page) {
        case 0: return SetFirstGrid();
        case 3: return SetFBtuneGrid();
        case 4: return SetOffGsGrid();
        case 5: return SetOnGsGrid();
        default: return true;
        }
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// Cutting the grid to one row drops everything from an earlier build, so the page builders can
// always start at row 1. The four columns add up to 230 + 3000 + 3300 + 2000 = 8530, which fits
// the grid width of 9000.
bool HEASetting_frm::SetVsFlexGridBase() {
    FlexGrid& g = *VSFlexGridSetDetail;
    g.SetRedraw(false);
    g.SetRows(1);
    g.SetCols(4);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetColWidth(0, 230);
    g.SetColWidth(1, 3000);
    g.SetColWidth(2, 3300);
    g.SetColWidth(3, 2000);
    g.SetTextMatrix(0, 2, DetailText(Texts, 10));
    g.SetTextMatrix(0, 3, DetailText(Texts, 11));
    g.SetRedraw(true);
    return true;
}

bool HEASetting_frm::SetFirstGrid() {
    if (!SetVsFlexGridBase()) return false;
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    std::int16_t row = 1;
    SetAdGSShortCut(row);
    // The block functions take the row by reference and leave it on the last row they wrote. The
    // step between two blocks is therefore needed, or the next group heading would overwrite the
    // last item: here the shortcut fills rows 1 and 2 and the margins begin at 3.
    ++row;
    AddMarginBlock(grid, EditCopy.Margins, row, 0, DetailText(Texts, 38), 0);
    return true;
}

bool HEASetting_frm::SetFBtuneGrid() {
    if (!SetVsFlexGridBase()) return false;
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    std::int16_t row = 1;
    AddMarginBlock(grid, EditCopy.Margins, row, 0, DetailText(Texts, 38), 0);
    return true;
}

// The order of the calls is the order on screen, since every block starts where the previous one
// stopped. A new block needs its own row step before it.
bool HEASetting_frm::SetOffGsGrid() {
    if (!SetVsFlexGridBase()) return false;
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    std::int16_t row = 1;
    AddTuningTargetBlock(grid, EditCopy, row);
    ++row;
    AddSearchParamBlock(grid, EditCopy, row, 1);
    ++row;
    SetGridFriction(row);
    ++row;
    SetGridPG1Search(row);
    ++row;
    SetOffGsAnalogData(row);
    ++row;
    SetTrqVibratePara(row);
    ++row;
    SetGridPulseScale(row);
    return true;
}

bool HEASetting_frm::SetOnGsGrid() {
    if (!SetVsFlexGridBase()) return false;
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    std::int16_t row = 1;
    AddTuningTargetBlock(grid, EditCopy, row);
    ++row;
    AddSearchParamBlock(grid, EditCopy, row, 2);
    ++row;
    SetGridGraph(row);
    ++row;
    SetGridBothDirections(row);
    return true;
}

bool HEASetting_frm::SetAdGSShortCut(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 30), true, 1);
    ++row;
    // A flag is shown as one of two texts, here 40 when set and 39 when not. The other switches
    // follow the same pattern with their own pair of texts.
    AddItemRow(grid, row, DetailText(Texts, 31), DetailText(Texts, EditCopy.AutoRun ? 40 : 39), false, 2, 0,
               kIdAutoRun);
    return true;
}

bool HEASetting_frm::SetGridFriction(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 16), true, 1);
    ++row;
    AddItemRow(grid, row, DetailText(Texts, 17), vb::CStr(EditCopy.Friction), false, 2, 0, kIdFriction);
    return true;
}

bool HEASetting_frm::SetGridPG1Search(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 22), true, 1);
    ++row;
    AddItemRow(grid, row, DetailText(Texts, 22), DetailText(Texts, EditCopy.PG1Search ? 20 : 21), false, 2, 0,
               kIdPG1Search);
    return true;
}

bool HEASetting_frm::SetOffGsAnalogData(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 24), true, 1);
    for (std::size_t k = 0; k < EditCopy.OffGsAnalogChannels.size(); ++k) {
        // A code the channel table does not hold shows an empty name.
        AnalogChannelInfo info;
        FindAnalogInfo(info, EditCopy.OffGsAnalogChannels[k].SignalCode);
        // Cutting from position 0 is valid for shorter and empty names too. Trimming comes last,
        // so that blanks left at the end of the cut go as well.
        const std::string name = text::Trim(info.ChannelText.substr(0, kChannelNameLength));
        ++row;
        // The caption counts from 1 while the id counts from 0: the first channel shows 1 and has
        // kIdAnalogChannel itself, the second shows 2 and has the id one higher. The ids after the
        // base must stay free for all channels.
        AddItemRow(grid, row, DetailText(Texts, 25) + std::to_string(k + 1), name, false, 2, 0,
                   kIdAnalogChannel + static_cast<std::int32_t>(k));
    }
    return true;
}

bool HEASetting_frm::SetTrqVibratePara(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 26), true, 1);
    for (int k = 0; k < 3; ++k) {
        ++row;
        // Captions are texts 27 to 29, and the ids run on from kIdTorqueVibration in the same
        // order. A value of 12 is shown as "12.0".
        AddItemRow(grid, row, DetailText(Texts, 27 + k),
                   vb::Format(EditCopy.TorqueVibration[static_cast<std::size_t>(k)], "0.0"), false, 2, 0,
                   kIdTorqueVibration + k);
    }
    return true;
}

bool HEASetting_frm::SetGridPulseScale(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 36), true, 1);
    ++row;
    AddItemRow(grid, row, DetailText(Texts, 37), vb::Format(EditCopy.Target.PulseScale, "##0.0"), false, 2, 0,
               kIdPulseScale);
    return true;
}

bool HEASetting_frm::SetGridGraph(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 18), true, 1);
    ++row;
    AddItemRow(grid, row, DetailText(Texts, 19), DetailText(Texts, EditCopy.SaveGraphs ? 20 : 21), false, 2, 0,
               kIdSaveGraphs);
    return true;
}

bool HEASetting_frm::SetGridBothDirections(std::int16_t& row) {
    FlexSettingsGrid grid(*VSFlexGridSetDetail);
    AddGroupRow(grid, row, DetailText(Texts, 32), true, 1);
    ++row;
    AddItemRow(grid, row, DetailText(Texts, 33), DetailText(Texts, EditCopy.BothDirections ? 34 : 35), false, 2, 0,
               kIdBothDirections);
    return true;
}

// Only column 3 of an item row can be edited. Group rows and the other columns are refused before
// PrepareGridEdit is asked, and its failure refuses the edit too.
void HEASetting_frm::VSFlexGridSetDetail_BeforeEdit(int row, int col, bool& cancel) {
    FlexGrid& g = *VSFlexGridSetDetail;
    if (g.IsGroupRow(row) || col != 3) {
        cancel = true;
        return;
    }
    FlexSettingsGrid grid(g);
    if (!PrepareGridEdit(grid, EditCopy, row, col, cancel)) cancel = true;
}

void HEASetting_frm::VSFlexGridSetDetail_ValidateEdit(int row, int col, bool& cancel) {
    FlexGrid& g = *VSFlexGridSetDetail;
    // An emptied cell is refused outright, and neither the copy nor the grid is touched.
    if (g.EditText().empty()) {
        cancel = true;
        return;
    }
    FlexSettingsGrid grid(g);
    ValidateGridEdit(grid, EditCopy, row, col, cancel);
    // The whole grid again from the copy, so that rows depending on the value show it.
    const int top = g.TopRow();
    SelectGrid();
    g.SetTopRow(top);
}

void HEASetting_frm::CommandSetHEA_Click(int index) {
    if (index == 1) {
        DivoDevUDE_frm* w = DetailWizard();
        // On pages 0 and 3 to 5 the wizard's CheckEraseProduct must agree before anything is
        // stored; other pages apply directly. When it returns false, HeaEditData keeps its values
        // and the edits are lost with the window.
        const bool asks = Page == 0 || (Page >= 3 && Page <= 5);
        if (w && (!asks || w->CheckEraseProduct(Page))) {
            // Stored before the call, because ReflectHeaData takes no argument and has to find the
            // new record in place.
            HeaEditData = EditCopy;
            w->ReflectHeaData();
        }
    }
    Unload();
}

// Index 0 writes the record as edited in this window, index 1 the conditions copied at loading,
// which the edits here do not reach. Without a connection nothing is written and "0449" is shown.
void HEASetting_frm::CommandWP_Click(int index) {
    if (!app::IsOnline) {
        app::ShowMessage("0449", "", app::kStyleExclamation, 0);
        return;
    }
    bool written = false;
    if (index == 0) {
        for (HeaParamRow& r : EditCopy.SystemRows) {
            // This changes EditCopy itself, so the value also reaches HeaEditData if the changes
            // are applied afterwards.
            if (r.Abbrev == "ATU") r.Value = "0003";
        }
        written = WriteResultToAmp(EditCopy);
    } else {
        written = WriteResultToAmp(ConditionsCopy);
    }
    if (written) {
        app::ShowMessage("0408", "", app::kStyleInformation, 0);
    } else {
        app::ShowMessage("0409", "", app::kStyleExclamation, 0);
    }
}

// ---- the parameter list

HeaParaList_frm::HeaParaList_frm() : Form("HeaParaList_frm", forms::FormKind::Dialog) {
    VSFlexGridFirstPara = std::make_unique<FlexGrid>(*this, "VSFlexGridFirstPara");
    VSFlexGridFirstPara->Move(120, 120, kParaListWidth - 360, kParaListHeight - 720);
    VSFlexGridFirstPara->SetEditable(true);
    VSFlexGridFirstPara->BeforeEdit = [this](int row, int col, bool& cancel) {
        // The grid is set editable, but this handler cancels every edit, and that alone keeps the
        // list read-only.
        VSFlexGridFirstPara_BeforeEdit(row, col, cancel);
    };
    Move(0, 0, kParaListWidth, kParaListHeight);
}

HeaParaList_frm::~HeaParaList_frm() = default;

void HeaParaList_frm::Form_Load() {
    try {
        app::ApplyFormLook(*this, 0);
        Texts.assign(101, std::string());
        if (app::LoadFormTexts(Texts, "ED01") != -1) {
            Unload();
            return;
        }
        SetCaption(DetailText(Texts, 1));
        // The table pointers below refer to members of this copy, so it has to be filled before
        // the rows are added.
        ListCopy = HeaEditData;
        FlexGrid& g = *VSFlexGridFirstPara;
        g.SetRedraw(false);
        g.SetRows(1);
        g.SetCols(8);
        g.SetFixedRows(1);
        g.SetFixedCols(1);
        g.SetColWidth(0, 230);
        // Headings use the text with the column's own number, 2 to 7. Column 1 has none, and the
        // titles of the four tables follow as texts 8 to 11.
        for (int c = 2; c <= 7; ++c) g.SetTextMatrix(0, c, DetailText(Texts, c));
        FlexSettingsGrid grid(g);
        const std::vector<HeaParamRow>* tables[4] = {&ListCopy.GainRows, &ListCopy.FilterRows, &ListCopy.VibSupRows,
                                                     &ListCopy.SystemRows};
        std::int16_t row = 1;
        for (int k = 0; k < 4; ++k) {
            // The first table starts at row 1; each later one first steps past the row where the
            // previous table ended.
            if (k > 0) ++row;
            AddParamListRows(grid, DetailText(Texts, 8 + k), *tables[k], row);
        }
        // Each column as wide as its widest text, the name column at least its set width.
        for (int c = 1; c <= 7; ++c) {
            int width = 0;
            // The heading row is measured too, and 100 twips are added as a margin. With a widest
            // text of 3000, a column becomes 3100 wide, but column 4 is raised to 5150. This has
            // to run after all rows are in.
            for (int r = 0; r < g.Rows(); ++r) width = std::max(width, g.TextWidthTwips(g.TextMatrix(r, c)) + 100);
            g.SetColWidth(c, c == 4 ? std::max(width, kNameColumn) : width);
        }
        g.SetRedraw(true);
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
    }
}

void HeaParaList_frm::VSFlexGridFirstPara_BeforeEdit(int, int, bool& cancel) { cancel = true; }

}  // namespace twr::advgs
