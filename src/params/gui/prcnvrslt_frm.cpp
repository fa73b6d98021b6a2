/*
 * Shows the outcome of a conversion in two grids, one for the source parameters and one for the
 * parameters written. The constructor creates and places the controls, Form_Load adds the fixed
 * texts, the column layout and the legend colours, and ShowResult then supplies the paths and
 * rows. Loading has to come first, because Form_Load sets both grids back to two rows; LoadFailed
 * tells whether it worked. Row 0 of both grids holds the headings, which ShowResult leaves alone
 * when it sets new row counts.
 */
#include "params/gui/prcnvrslt_frm.h"

#include <array>

#include "app/gui/form_look.h"
#include "app/message_service.h"
#include "app/screen_text.h"
#include "app/start_tables.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

namespace {

// Texts are used from index 1 to 16, so Form_Load allocates one element more than this count and
// leaves index 0 unused.
constexpr int kPrcnvrsltTextCount = 16;

struct Column {
    int width;
    int alignment;
};
// Both layouts add up to 7585, inside the grid width of 8080. In the second one 785 + 4000
// replaces the single 4785 column, so the last two columns of both grids line up.
constexpr std::array<Column, 4> kSourceColumns{{{800, forms::flexAlignRightCenter},
                                                {4785, forms::flexAlignLeftCenter},
                                                {1000, forms::flexAlignRightCenter},
                                                {1000, forms::flexAlignRightCenter}}};
constexpr std::array<Column, 5> kWrittenColumns{{{800, forms::flexAlignRightCenter},
                                                 {785, forms::flexAlignLeftCenter},
                                                 {4000, forms::flexAlignLeftCenter},
                                                 {1000, forms::flexAlignRightCenter},
                                                 {1000, forms::flexAlignRightCenter}}};

// The column count comes from the array's type, so a layout and its grid cannot disagree. The
// count is set before the widths and alignments because those address columns by index.
template <std::size_t N>
void SetColumns(forms::FlexGrid& grid, const std::array<Column, N>& columns) {
    grid.SetCols(static_cast<int>(N));
    // One heading row plus one blank entry row, until ShowResult sets the real count.
    grid.SetRows(2);
    grid.SetFixedRows(1);
    grid.SetFixedCols(1);
    for (std::size_t c = 0; c < N; ++c) {
        grid.SetColWidth(static_cast<int>(c), columns[c].width);
        grid.SetColAlignment(static_cast<int>(c), columns[c].alignment);
        grid.SetFixedAlignment(static_cast<int>(c), forms::flexAlignCenterCenter);
    }
    grid.SetAllowUserResizing(forms::flexResizeColumns);
}

// The current cell on the first entry, where the list has one.
void PlaceCurrentCell(forms::FlexGrid& grid) {
    if (grid.Rows() < 2) return;
    // Row 0 and column 0 are fixed, so (1, 1) is the first cell that belongs to an entry.
    grid.SetRow(1);
    grid.SetCol(1);
}

}  // namespace

PrCnvRslt_frm::PrCnvRslt_frm() : Form("PrCnvRslt_frm", forms::FormKind::MdiChild) {
    for (int i = 0; i < 3; ++i) Label1.push_back(std::make_unique<forms::Label>(*this, "Label1", i));
    for (int i = 0; i < 2; ++i) {
        Label5.push_back(std::make_unique<forms::Label>(*this, "Label5", i));
        Label2.push_back(std::make_unique<forms::Label>(*this, "Label2", i));
        Label3.push_back(std::make_unique<forms::Label>(*this, "Label3", i));
    }
    Label4 = std::make_unique<forms::Label>(*this, "Label4");
    MSFlexGrid1 = std::make_unique<forms::FlexGrid>(*this, "MSFlexGrid1");
    MSFlexGrid2 = std::make_unique<forms::FlexGrid>(*this, "MSFlexGrid2");
    Command1 = std::make_unique<forms::CommandButton>(*this, "Command1");
    // The handler holds a plain pointer to the form; the form owns the button, so the handler does
    // not outlive it.
    Command1->Click = [this] { Command1_Click(); };

    Label1[0]->Move(120, 120, 1900, 280);
    Label5[0]->Move(2100, 120, 6100, 280);
    Label1[1]->Move(120, 440, 1900, 280);
    Label5[1]->Move(2100, 440, 6100, 280);
    Label4->Move(120, 780, 8080, 280);
    Label2[0]->Move(120, 1130, 300, 220);
    Label3[0]->Move(480, 1100, 2400, 280);
    Label2[1]->Move(3000, 1130, 300, 220);
    Label3[1]->Move(3360, 1100, 2800, 280);
    MSFlexGrid1->Move(120, 1460, 8080, 2400);
    Label1[2]->Move(120, 3980, 8080, 280);
    MSFlexGrid2->Move(120, 4300, 8080, 2400);
    Command1->Move(6900, 6820, 1300, 400);
    Move(0, 0, 8500, 7900);
}

// Defined here because the header only forward-declares the control classes, and deleting them
// through unique_ptr needs their full definitions.
PrCnvRslt_frm::~PrCnvRslt_frm() = default;

void PrCnvRslt_frm::Form_Load() {
    LoadFailed = false;
    try {
        app::ApplyFormLook(*this, -1);
        FormTexts.assign(kPrcnvrsltTextCount + 1, std::string());
        if (app::LoadFormTexts(FormTexts, "C201") != -1) {
            // The flag is set before Unload, and the return keeps the rest of the method from
            // working on an unloaded form.
            LoadFailed = true;
            Unload();
            return;
        }
        SetColumns(*MSFlexGrid1, kSourceColumns);
        SetColumns(*MSFlexGrid2, kWrittenColumns);
        SetCaption(FormTexts[1]);
        // Texts 2 to 4 are the captions, 5 to 8 the headings of the first grid and 9 to 13 those
        // of the second; adding a column shifts the indexes after it.
        for (int i = 0; i < 3; ++i)
            Label1[static_cast<std::size_t>(i)]->SetCaption(FormTexts[static_cast<std::size_t>(2 + i)]);
        for (int c = 0; c < 4; ++c) MSFlexGrid1->SetTextMatrix(0, c, FormTexts[static_cast<std::size_t>(5 + c)]);
        for (int c = 0; c < 5; ++c) MSFlexGrid2->SetTextMatrix(0, c, FormTexts[static_cast<std::size_t>(9 + c)]);
        Label3[0]->SetCaption(FormTexts[14]);
        Label3[1]->SetCaption(FormTexts[15]);
        // Mid counts from 1, so starting at 2 drops the first character of the legend caption:
        // "-abc" becomes "[abc]" in front of the note.
        Label4->SetCaption("[" + text::Mid(FormTexts[15], 2) + "]" + FormTexts[16]);
        Label2[0]->SetBackColor(kConvertedColor);
        Label2[1]->SetBackColor(kNotConvertedColor);
        Command1->SetCaption(app::CommonButtonTexts[3]);
        PlaceCurrentCell(*MSFlexGrid1);
        PlaceCurrentCell(*MSFlexGrid2);
    } catch (const vb::VbError& error) {
        app::ReportRunTimeError(error);
        LoadFailed = true;
    }
}

// Expects rows.converted to run parallel to rows.source, since one index reads both. Entry i goes
// to grid row i + 1, below the headings, so three entries give four rows and an empty list leaves
// the heading row alone.
void PrCnvRslt_frm::ShowResult(const ConversionResultRows& rows, const std::string& source,
                               const std::string& destination) {
    Label5[0]->SetCaption(source);
    Label5[1]->SetCaption(destination);
    MSFlexGrid1->SetRows(1 + static_cast<int>(rows.source.size()));
    for (std::size_t i = 0; i < rows.source.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        for (int c = 0; c < 4; ++c) MSFlexGrid1->SetTextMatrix(r, c, rows.source[i][static_cast<std::size_t>(c)]);
        const forms::VbColor color = rows.converted[i] ? kConvertedColor : kNotConvertedColor;
        // Column 0 is fixed and keeps its own colour.
        for (int c = 1; c < 4; ++c) MSFlexGrid1->SetCellBackColorAt(r, c, color);
    }
    MSFlexGrid2->SetRows(1 + static_cast<int>(rows.written.size()));
    for (std::size_t i = 0; i < rows.written.size(); ++i) {
        const int r = static_cast<int>(i) + 1;
        for (int c = 0; c < 5; ++c) MSFlexGrid2->SetTextMatrix(r, c, rows.written[i][static_cast<std::size_t>(c)]);
        for (int c = 1; c < 5; ++c) MSFlexGrid2->SetCellBackColorAt(r, c, kConvertedColor);
    }
    // An empty list has no entry row to hold the current cell; that is no failure.
    PlaceCurrentCell(*MSFlexGrid1);
    PlaceCurrentCell(*MSFlexGrid2);
}

void PrCnvRslt_frm::Command1_Click() { Unload(); }

}  // namespace twr::params
