// The wizard's last page: the summary of the adopted result and the read-only list of the
// parameter set the search arrived at, each row beside the value the search started from (rows
// that differ painted), built once per adopted result.
#include <algorithm>
#include <array>

#include "advgs/display/grid_rows.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/records/value_ranges.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace final_page {

constexpr int kLastParaCols = 9;
// The texts of the headings of columns 2 to 8: number, abbreviation, name, the value before the
// search, the value found, unit and range.
constexpr std::array<int, 7> kLastParaHeadings{95, 96, 97, 98, 99, 118, 101};
// Column 0 (the outline marks) is hidden; the name column is wide enough for the longest names.
constexpr int kNameColumn = 4;
constexpr int kNameColumnWidth = 5150;
constexpr int kColumnSpare = 100;

// Columns 1 to 8 as wide as their widest text and the spare, then column 0 hidden and the name
// column at its fixed width.
void FitLastParaColumns(forms::FlexGrid& g) {
    for (int c = 1; c < kLastParaCols; ++c) {
        int width = 0;
        for (int r = 0; r < g.Rows(); ++r) width = std::max(width, g.TextWidthTwips(g.TextMatrix(r, c)));
        g.SetColWidth(c, width + kColumnSpare);
    }
    g.SetColWidth(0, 0);
    g.SetColWidth(kNameColumn, kNameColumnWidth);
}

}  // namespace final_page

void DivoDevUDE_frm::BuildLastParaGrid() {
    // The page from the top: the tuning target, the result with its parameters and the final
    // list, the write button below.
    Frame2[1]->Move(240, 120, 9000, 1500);
    Frame2[0]->Move(240, 1680, 9000, 4320);
    for (int k = 0; k < 15; ++k)
        if (auto& label = LabelLast[static_cast<std::size_t>(30 + 2 * k)])
            label->Move(1680 + (k % 3) * 2880, 300 + (k / 3) * 300, 1200, 240);
    // The target values with their units beside them.
    LabelLast_Unit[1]->Move(4020, 720, 1500, 240);
    LabelLast_Unit[2]->Move(6900, 720, 1500, 240);
    if (LabelLast[11]) LabelLast[11]->Move(5640, 720, 1200, 240);
    VSFlexGridLastPara = std::make_unique<forms::FlexGrid>(*this, "VSFlexGridLastPara", -1, Frame2[0]->Container());
    VSFlexGridLastPara->Move(120, 1920, 8760, 2280);
    // Typing into the list is refused: its contents come from the adopted result only.
    VSFlexGridLastPara->SetEditable(true);
    VSFlexGridLastPara->BeforeEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridLastPara_BeforeEdit(row, col, cancel);
    };
    CommandWriteResult->Move(7200, 6180, 2040, 375);
}

void DivoDevUDE_frm::VSFlexGridLastPara_BeforeEdit(int row, int col, bool& cancel) {
    (void)row;
    (void)col;
    cancel = true;
}

bool DivoDevUDE_frm::OnInitialLastFrame() {
    try {
        for (int k : {10, 11, 24, 25, 26})
            if (auto& label = LabelLast[static_cast<std::size_t>(k)]) label->SetCaption("---");
        CommandWriteResult->SetCaption(WizardText[87]);
        return SetFirstGridLastPara();
    } catch (const vb::VbError&) {
        return false;
    }
}

bool DivoDevUDE_frm::SetFirstGridLastPara() {
    try {
        forms::FlexGrid& g = *VSFlexGridLastPara;
        g.SetRows(1);
        g.SetCols(final_page::kLastParaCols);
        g.SetFixedRows(1);
        g.SetFixedCols(0);
        for (int c = 0; c < final_page::kLastParaCols; ++c) g.SetTextMatrix(0, c, "");
        for (std::size_t k = 0; k < final_page::kLastParaHeadings.size(); ++k)
            g.SetTextMatrix(0, static_cast<int>(k) + 2,
                            WizardText[static_cast<std::size_t>(final_page::kLastParaHeadings[k])]);
        final_page::FitLastParaColumns(g);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool DivoDevUDE_frm::BuildFinalPage() {
    if (!SetHeaResult()) return false;
    if (!SetFirstGridLastPara()) return false;
    try {
        FlexSettingsGrid grid(*VSFlexGridLastPara);
        // The gains, the filters and the vibration suppression of the adopted result, each row
        // beside the same row of the initial parameters.
        struct Block {
            int title;
            const std::vector<HeaParamRow>& rows;
            const std::vector<HeaParamRow>& initial;
        };
        const Block blocks[3] = {{114, OnGsHea.GainRows, ConditionsHea.GainRows},
                                 {115, OnGsHea.FilterRows, ConditionsHea.FilterRows},
                                 {116, OnGsHea.VibSupRows, ConditionsHea.VibSupRows}};
        std::int16_t row = 1;
        for (const Block& b : blocks) {
            AddParamBlockRows(grid, WizardText[static_cast<std::size_t>(b.title)], b.rows, b.initial, row);
            ++row;
        }
        // The rows' texts are shown whole.
        final_page::FitLastParaColumns(*VSFlexGridLastPara);
        VSFlexGridLastPara->SetTopRow(1);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

}  // namespace twr::advgs
