#include "advgs/display/grid_rows.h"

#include "advgs/records/hea_init.h"
#include "advgs/records/value_ranges.h"
#include "app/screen_text.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace grid_rows {

constexpr int kTextCount = 101;  // texts 1..100
constexpr int kOutlineWidth = 230;
constexpr int kWizardColumnWidth = 1500;
constexpr std::size_t kLongTitle = 40;
constexpr int kLongTitleHeight = 500;

// A margin text shown with one decimal; raises the conversion error for a text that is no number.
std::string OneDecimal(const std::string& text) { return vb::Format(vb::CDbl(text), "#0.0"); }

void PaintColumns(SettingsGrid& grid, int row, int first, int last, std::int32_t colour) {
    for (int c = first; c <= last; ++c) grid.SetCellBackColor(row, c, colour);
}

// A group row of a parameter block: title in column 2, columns 2..last in the button face.
void AddTableGroupRow(SettingsGrid& grid, std::int16_t row, const std::string& title, int lastCol) {
    grid.InsertRow(row);
    grid.SetTextMatrix(row, 2, title);
    grid.SetIsGroupRow(row, true);
    PaintColumns(grid, row, 2, lastCol, kGridButtonFace);
    grid.SetRowLevel(row, 1);
}

void AddParamRow(SettingsGrid& grid, std::int16_t& row, const HeaParamRow& p, std::int32_t id, int checkState) {
    ++row;
    AddItemRow(grid, row, p.Abbrev, p.Value, false, 2, checkState, id);
}

template <std::size_t N>
void AddParamRows(SettingsGrid& grid, std::int16_t& row, const std::vector<HeaParamRow>& rows,
                  const std::array<std::int32_t, N>& ids, int checkState) {
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // A table longer than its identifier list shows its further rows without an identifier:
        // the edit rules refuse them.
        AddParamRow(grid, row, rows[k], k < N ? ids[k] : 0, checkState);
    }
}

// Drawing stays off while a block adds its rows, and comes back when it is done, even when a
// conversion error ends the block.
class RedrawOff {
public:
    explicit RedrawOff(SettingsGrid& grid) : grid_(grid) { grid_.SetRedraw(false); }
    ~RedrawOff() { grid_.SetRedraw(true); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    SettingsGrid& grid_;
};

}  // namespace grid_rows

using namespace grid_rows;

bool LoadGridTexts(std::vector<std::string>& texts) {
    texts.assign(kTextCount, std::string());
    return app::LoadFormTexts(texts, kHeaRecordTextBlock) == -1;
}

std::int16_t AddGroupRow(SettingsGrid& grid, std::int16_t row, const std::string& caption, bool isGroup, int level) {
    grid.InsertRow(row);
    grid.SetTextMatrix(row, 2, caption);
    grid.SetIsGroupRow(row, isGroup);
    PaintColumns(grid, row, 2, 3, kGridButtonFace);
    grid.SetRowLevel(row, level);
    return 0;
}

std::int16_t AddItemRow(SettingsGrid& grid, std::int16_t row, const std::string& caption, const std::string& value,
                        bool isGroup, int level, int checkState, std::int32_t itemId) {
    (void)checkState;  // 0: no check box, the only state the grids use
    grid.InsertRow(row);
    grid.SetTextMatrix(row, 2, caption);
    grid.SetTextMatrix(row, 3, value);
    grid.SetIsGroupRow(row, isGroup);
    grid.SetRowLevel(row, level);
    grid.SetRowData(row, itemId);
    return 0;
}

std::int16_t AddMarginBlock(SettingsGrid& grid, const HeaMarginSet& margins, std::int16_t& row, int checkState,
                            const std::string& title, int mode) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return 0;
    RedrawOff quiet(grid);
    AddGroupRow(grid, row, title, true, 1);
    if (title.size() > kLongTitle) {
        grid.SetWordWrap(true);
        grid.SetRowHeight(row, kLongTitleHeight);
    }
    const std::string& gain = margins.GainMargin.Value;
    const std::string& phase = margins.PhaseMargin.Value;
    if (mode == 0) {
        std::string preset = t[15];
        if (gain == MarginPresetGain1 && phase == MarginPresetPhase1) {
            preset = t[13];
        } else if (gain == MarginPresetGain2 && phase == MarginPresetPhase2) {
            preset = t[14];
        }
        ++row;
        AddItemRow(grid, row, t[16], preset, false, 2, 0, kIdMarginPreset);
    }
    ++row;
    AddItemRow(grid, row, t[17], OneDecimal(gain), false, 2, checkState,
               mode == 1 ? kIdResultGainMargin : kIdGainMargin);
    if (mode == 1) {
        ++row;
        AddItemRow(grid, row, t[18], OneDecimal(margins.GainMargin.Frequency), false, 2, checkState, kIdResultOther);
    }
    ++row;
    AddItemRow(grid, row, t[19], OneDecimal(phase), false, 2, checkState, mode == 1 ? kIdResultOther : kIdPhaseMargin);
    if (mode == 1) {
        ++row;
        AddItemRow(grid, row, t[18], OneDecimal(margins.PhaseMargin.Frequency), false, 2, checkState, kIdResultOther);
    }
    return 0;
}

bool AddMarginResultBlocks(SettingsGrid& grid, const std::vector<HeaMarginSet>& marginList, std::int16_t& row,
                           const std::array<std::string, 3>& titles) {
    try {
        if (marginList.empty() || marginList[0].GainMargin.Value.empty()) return true;
        HeaMarginSet summary = marginList[0];
        for (const HeaMarginSet& m : marginList) {
            if (vb::CDbl(m.GainMargin.Value) < vb::CDbl(summary.GainMargin.Value)) summary.GainMargin = m.GainMargin;
            if (vb::CDbl(m.PhaseMargin.Value) < vb::CDbl(summary.PhaseMargin.Value))
                summary.PhaseMargin = m.PhaseMargin;
        }
        AddMarginBlock(grid, summary, row, 0, titles[0], 1);
        for (std::size_t n = 1; n <= marginList.size(); ++n) {
            ++row;
            const std::int16_t head = row;
            AddMarginBlock(grid, marginList[n - 1], row, 0, titles[1] + std::to_string(n) + titles[2], 1);
            grid.SetCollapsed(head, true);
        }
        ++row;
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

std::int16_t AddTuningTargetBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return 0;
    AddGroupRow(grid, row, t[20], true, 1);
    ++row;
    AddItemRow(grid, row, t[21], hea.Target.Overshoot, false, 2, 0, kIdOvershoot);
    ++row;
    AddItemRow(grid, row, t[22], hea.Target.InPosition.Value, false, 2, 0, kIdInPosition);
    return 0;
}

std::int16_t AddParamTableBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row, int checkState) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return 0;
    RedrawOff quiet(grid);
    AddGroupRow(grid, row, t[23], true, 1);
    AddParamRows(grid, row, hea.GainRows, kGainRowIds, checkState);
    AddParamRows(grid, row, hea.FilterRows, kFilterRowIds, checkState);
    AddParamRows(grid, row, hea.VibSupRows, kVibSupRowIds, checkState);
    return 0;
}

std::int16_t AddSearchParamBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row, int kind) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return 0;
    RedrawOff quiet(grid);
    AddGroupRow(grid, row, t[24], true, 1);
    if (kind == 2) {
        ++row;
        AddItemRow(grid, row, t[27], hea.JudgeRun ? t[25] : t[26], false, 2, 0, kIdJudgeRun);
    }
    const std::size_t count =
        std::min(hea.SearchParams.size(), static_cast<std::size_t>(std::max<std::int16_t>(hea.SearchParamCount, 0)));
    for (std::size_t i = 0; i < count; ++i) {
        const SearchParam& p = hea.SearchParams[i];
        const std::int32_t base = static_cast<std::int32_t>(i) * 100;
        std::string points;
        if (p.PointCount == 5) points = t[32];
        if (p.PointCount == 7) points = t[33];
        if (p.PointCount == 9) points = t[34];
        ++row;
        AddItemRow(grid, row, t[28], p.Row.Abbrev, false, 2, 0, base + kIdSearchAbbrev);
        ++row;
        AddItemRow(grid, row, t[29], p.Row.Value, false, 2, 0, base + kIdSearchValue);
        ++row;
        AddItemRow(grid, row, t[30], vb::CStr(p.UpperEnd), false, 2, 0, base + kIdSearchUpper);
        ++row;
        AddItemRow(grid, row, t[31], vb::CStr(p.LowerEnd), false, 2, 0, base + kIdSearchLower);
        ++row;
        AddItemRow(grid, row, t[35], points, false, 2, 0, base + kIdSearchPoints);
    }
    return 0;
}

std::string ParamGroupPrefix(const std::string& groupNo) {
    const std::string g = text::Trim(groupNo);
    static constexpr const char* kPrefixes[6] = {"PA", "PB", "PC", "PD", "PE", "PF"};
    if (g.size() == 1 && g[0] >= '0' && g[0] <= '5') return kPrefixes[g[0] - '0'];
    if (g == "10") return "PS";
    return {};
}

std::int16_t AddParamBlockRows(SettingsGrid& grid, const std::string& title, const std::vector<HeaParamRow>& rows,
                               const std::vector<HeaParamRow>& compareRows, std::int16_t& row) {
    AddTableGroupRow(grid, row, title, 8);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HeaParamRow& p = rows[i];
        // A partner table shorter than the shown one compares its missing rows as empty values.
        const std::string partner = i < compareRows.size() ? compareRows[i].Value : std::string();
        ++row;
        grid.InsertRow(row);
        grid.SetTextMatrix(row, 2, ParamGroupPrefix(p.GroupNo) + p.ParamNo);
        grid.SetTextMatrix(row, 3, p.Abbrev);
        grid.SetTextMatrix(row, 4, p.Name);
        grid.SetTextMatrix(row, 5, partner);
        grid.SetTextMatrix(row, 6, p.Value);
        grid.SetTextMatrix(row, 7, p.Unit);
        grid.SetTextMatrix(row, 8, p.Range);
        grid.SetIsGroupRow(row, false);
        grid.SetRowLevel(row, 2);
        if (partner != p.Value) PaintColumns(grid, row, 2, 8, kGridChangedRow);
    }
    return 0;
}

std::int16_t AddParamListRows(SettingsGrid& grid, const std::string& title, const std::vector<HeaParamRow>& rows,
                              std::int16_t& row) {
    AddTableGroupRow(grid, row, title, 7);
    for (const HeaParamRow& p : rows) {
        if (text::Trim(p.GroupNo).empty() || p.Abbrev == "BLK") continue;
        ++row;
        grid.InsertRow(row);
        grid.SetTextMatrix(row, 2, ParamGroupPrefix(p.GroupNo) + p.ParamNo);
        grid.SetTextMatrix(row, 3, p.MarkedAbbrev);
        grid.SetTextMatrix(row, 4, p.Name);
        grid.SetTextMatrix(row, 5, p.Value);
        grid.SetTextMatrix(row, 6, p.Unit);
        grid.SetTextMatrix(row, 7, p.Range);
        grid.SetIsGroupRow(row, false);
        grid.SetRowLevel(row, 2);
    }
    return 0;
}

bool RefreshHeaGrids(SettingsGrid& grid, const HeaData& hea, int kind) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return false;
    try {
        const int top = grid.TopRow();
        grid.SetRows(1);
        grid.SetCols(4);
        grid.SetFixedRows(1);
        grid.SetFixedCols(1);
        grid.SetTextMatrix(0, 2, t[1]);
        grid.SetTextMatrix(0, 3, t[2]);
        grid.SetColWidth(0, kOutlineWidth);
        grid.SetColWidth(1, kWizardColumnWidth);
        grid.SetColWidth(2, kWizardColumnWidth);
        std::int16_t row = 1;
        if (kind == 1 || kind == 2) {
            AddTuningTargetBlock(grid, hea, row);
            ++row;
            AddParamTableBlock(grid, hea, row, 0);
        } else if (kind == 0) {
            AddMarginBlock(grid, hea.Margins, row, 0, t[3], 0);
            ++row;
            if (!AddMarginResultBlocks(grid, hea.MarginResults, row, {t[4], t[5], t[6]})) return false;
            if (!AddMarginResultBlocks(grid, hea.MarginResults2, row, {t[38], t[39], t[6]})) return false;
            AddParamTableBlock(grid, hea, row, 0);
        }
        grid.SetTopRow(top);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

}  // namespace twr::advgs
