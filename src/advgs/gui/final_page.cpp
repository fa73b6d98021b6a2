// The wizard's last page: the summary of the adopted result and the read-only list of the
// parameter set the search arrived at, each row beside the value the search started from (rows
// that differ painted), built once per adopted result.
#include <algorithm>
#include <array>

#include "advgs/display/grid_rows.h"
#include "advgs/display/result_map.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/flex_settings_grid.h"
#include "advgs/gui/result_controls.h"
#include "advgs/records/value_ranges.h"
#include "platform/forms/controls.h"
#include "platform/forms/flex_grid.h"
#include "platform/forms/picture_box.h"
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

void DivoDevUDE_frm::BuildLastPage() {
    using forms::Label;
    // The page from the top: the tuning target, the result (its evaluation, its parameters, the
    // tuning limit and the final list), the guidance and the write button.
    Frame2[1]->Move(240, 240, 9000, 900);
    Frame2[0]->Move(240, 1200, 9000, 4860);
    QWidget* target = Frame2[1]->Container();
    QWidget* result = Frame2[0]->Container();
    auto place = [&](int index, QWidget* in, int left, int top, int width) {
        auto& label = LabelLast[static_cast<std::size_t>(index)];
        // A label made in another group earlier moves into this one.
        const std::string caption = label ? label->Caption() : std::string("----");
        label = std::make_unique<Label>(*this, "LabelLast", index, in);
        label->Move(left, top, width, 240);
        label->SetCaption(caption);
    };
    // Target: allowed overshoot and in-position range, each with its unit.
    place(6, target, 240, 300, 2000);
    place(10, target, 2280, 300, 900);
    LabelLast_Unit[1]->Move(3240, 300, 1560, 240);
    place(12, target, 5040, 300, 900);
    LabelLast[14]->Move(6000, 300, 2880, 240);
    place(8, target, 240, 570, 2000);
    place(11, target, 2280, 570, 900);
    LabelLast_Unit[2]->Move(3240, 570, 1560, 240);
    // Result: overshoot, settling time and in-position break of the adopted gains.
    place(21, result, 240, 300, 1680);
    place(25, result, 1980, 300, 900);
    place(27, result, 2940, 300, 640);
    LabelLast_Unit[0] = std::make_unique<Label>(*this, "LabelLast_Unit", 0, result);
    LabelLast_Unit[0]->Move(3600, 300, 1560, 240);
    place(22, result, 5220, 300, 1500);
    place(24, result, 6780, 300, 900);
    place(28, result, 7740, 300, 720);
    place(23, result, 240, 570, 1680);
    place(26, result, 1980, 570, 900);
    // The fifteen parameters, name and value, in five columns.
    static constexpr std::array<const char*, 15> kNames = {"GD2",  "PG1", "PG2",  "VG2", "VIC",  "FILT", "VRFT", "NH1",
                                                           "NHQ1", "NH2", "NHQ2", "LPF", "VRF1", "VRF2", "VFBF"};
    for (int k = 0; k < 15; ++k) {
        const int left = 240 + (k % 5) * 1740, top = 900 + (k / 5) * 270;
        place(29 + 2 * k, result, left, top, 720);
        LabelLast[static_cast<std::size_t>(29 + 2 * k)]->SetCaption(kNames[static_cast<std::size_t>(k)]);
        place(30 + 2 * k, result, left + 780, top, 900);
    }
    // The tuning limit: how far the adopted gains went towards it.
    Frame3 = std::make_unique<forms::Frame>(*this, "Frame3", -1, result);
    Frame3->Move(240, 1740, 8520, 720);
    PictureLimitBar = std::make_unique<forms::PictureBox>(*this, "PictureLimitBar", -1, Frame3->Container());
    PictureLimitBar->Move(120, 240, 4200, 300);
    place(3, Frame3->Container(), 4440, 270, 1680);
    place(4, Frame3->Container(), 6180, 270, 2220);
    VSFlexGridLastPara = std::make_unique<forms::FlexGrid>(*this, "VSFlexGridLastPara", -1, result);
    VSFlexGridLastPara->Move(120, 2580, 8760, 2040);
    // Typing into the list is refused: its contents come from the adopted result only.
    VSFlexGridLastPara->SetEditable(true);
    VSFlexGridLastPara->BeforeEdit = [this](int row, int col, bool& cancel) {
        VSFlexGridLastPara_BeforeEdit(row, col, cancel);
    };
    // Guidance and the write button.
    QWidget* page = FrameHEA[6]->Container();
    place(7, page, 240, 6150, 6840);
    place(0, page, 240, 6420, 6840);
    CommandWriteResult->Move(7200, 6180, 2040, 375);
}

void DivoDevUDE_frm::VSFlexGridLastPara_BeforeEdit(int row, int col, bool& cancel) {
    (void)row;
    (void)col;
    cancel = true;
}

bool DivoDevUDE_frm::OnInitialLastFrame() {
    try {
        const auto& t = WizardText;
        struct Caption {
            int label;
            std::string text;
        };
        const Caption captions[] = {{6, t[19]},  {8, t[20]},  {10, "---"}, {11, "---"},
                                    {12, t[21]}, {27, t[21]}, {21, t[62]}, {22, t[61]},
                                    {23, t[63]}, {24, "---"}, {25, "---"}, {26, "---"},
                                    {28, t[86]}, {7, t[162]}, {0, t[163]}, {4, t[147] + "---" + t[148]},
                                    {3, t[146]}};
        for (const Caption& c : captions)
            if (auto& label = LabelLast[static_cast<std::size_t>(c.label)]) label->SetCaption(c.text);
        Frame3->SetCaption(t[146]);
        Frame3->SetBackColor(forms::SystemColor(22));
        PictureBoxResultMap bar(*PictureLimitBar);
        DrawColorBar(bar.Box(), kColorBarRed, t[149], t[150]);
        CommandWriteResult->SetCaption(t[87]);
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
