#include "advgs/display/grid_edit.h"

#include <string>
#include <vector>

#include "advgs/display/grid_rows.h"
#include "advgs/engine/offline_runs.h"
#include "advgs/records/hea_init.h"
#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace grid_edit {

constexpr char kPositionCountRange[] = "1-9";
constexpr char kEncoderPulsesRange[] = "0-999999999999999";
constexpr char kFrictionRange[] = "0-100";
constexpr const char* kTorqueVibrationRanges[3] = {"100.0-700.0", "1.0-1000.0", "0.0-1000.0"};

std::string Choices(const std::vector<std::string>& t, std::initializer_list<int> items) {
    std::string list;
    for (int n : items) {
        if (!list.empty()) list += "|";
        list += t[static_cast<std::size_t>(n)];
    }
    return list;
}

// The searched parameter an identifier names (its part i x 100 + 33..37), or -1.
int SearchParamOf(const HeaData& s, std::int32_t id, std::int32_t& part) {
    if (id < kIdSearchAbbrev) return -1;
    part = id % 100;
    const std::int32_t i = id / 100;
    if (part < kIdSearchAbbrev || part > kIdSearchPoints) return -1;
    const std::int32_t count =
        std::min<std::int32_t>(s.SearchParamCount, static_cast<std::int32_t>(s.SearchParams.size()));
    return i < count ? static_cast<int>(i) : -1;
}

bool InRange(const std::string& range, const std::string& entry) {
    std::string copy = entry;
    return CheckValueRange(range, copy);
}

// Stores the entry formatted with `pattern`, shown in the editor too.
std::string Formatted(SettingsGrid& grid, const std::string& entry, const char* pattern) {
    const std::string text = vb::Format(vb::CDbl(entry), pattern);
    grid.SetEditText(text);
    return text;
}

enum class Editor { Refused, Typed, Choice };

// The editor of an identifier and, for a choice, its list.
Editor EditorOf(const HeaData& s, const std::vector<std::string>& t, std::int32_t id, const std::string& cellText,
                std::string& list) {
    switch (id) {
    case kIdPositionCount:
    case kIdNote:
    case kIdEncoderPulses:
    case kIdGainMargin:
    case kIdPhaseMargin:
    case kIdOvershoot:
    case kIdInPosition:
    case kIdFriction:
    case kIdTorqueVibration:
    case kIdTorqueVibration + 1:
    case kIdTorqueVibration + 2:
    case kIdPulseScale: return Editor::Typed;
    case kIdMarginPreset: list = Choices(t, {13, 14, 15}); return Editor::Choice;
    case kIdJudgeRun:
    case kIdSaveGraphs:
    case kIdUseFriction:
    case 60:
    case 61:
    case kIdPG1Search: list = Choices(t, {25, 26}); return Editor::Choice;
    case kIdBothDirections: list = Choices(t, {36, 37}); return Editor::Choice;
    case kIdAutoRun: list = Choices(t, {45, 44}); return Editor::Choice;
    case kIdAnalogChannel:
    case kIdAnalogChannel + 1:
    case kIdAnalogChannel + 2:
        if (ListFreeAnalogChannels(s, list, cellText) != -1) return Editor::Refused;
        return Editor::Choice;
    default: break;
    }
    std::int32_t part = 0;
    if (SearchParamOf(s, id, part) < 0) return Editor::Refused;
    if (part == kIdSearchAbbrev) return Editor::Refused;
    if (part == kIdSearchPoints) {
        list = Choices(t, {32, 33, 34});
        return Editor::Choice;
    }
    return Editor::Typed;
}

// The rule of a searched parameter's row; false when the entry is refused.
bool StoreSearchParam(SettingsGrid& grid, SearchParam& p, std::int32_t part, const std::string& entry,
                      const std::vector<std::string>& t) {
    switch (part) {
    case kIdSearchValue: {
        if (!InRange(p.Row.Range, entry)) return false;
        if (p.Row.Range.find('.') != std::string::npos) Formatted(grid, entry, "##0.0");
        p.Row.Value = grid.EditText();
        PrepareSearchParam(p);
        BuildSearchValues(p);
        return true;
    }
    case kIdSearchUpper:
        if (!InRange(p.Row.Range, entry) || vb::CDbl(entry) < p.LowerEnd) return false;
        p.UpperEnd = vb::CDbl(entry);
        BuildSearchValues(p);
        return true;
    case kIdSearchLower:
        if (!InRange(p.Row.Range, entry) || vb::CDbl(entry) > p.UpperEnd) return false;
        p.LowerEnd = vb::CDbl(entry);
        BuildSearchValues(p);
        return true;
    case kIdSearchPoints:
        if (entry == t[32]) p.PointCount = 5;
        if (entry == t[33]) p.PointCount = 7;
        if (entry == t[34]) p.PointCount = 9;
        BuildSearchValues(p);
        return true;
    default: return false;
    }
}

// The rule of identifier `id`; false when the entry is refused.
bool StoreEntry(SettingsGrid& grid, HeaData& s, std::int32_t id, const std::string& entry,
                const std::vector<std::string>& t) {
    const bool first = grid.ComboIndex() == 0;
    switch (id) {
    case kIdPositionCount: {
        if (!InRange(kPositionCountRange, entry)) return false;
        const std::int16_t count = vb::CInt(entry);
        s.PositionCount = count;
        s.Positions.resize(static_cast<std::size_t>(count));
        s.MarginResults.assign(static_cast<std::size_t>(count), HeaMarginSet{});
        s.MarginResults2.assign(static_cast<std::size_t>(count), HeaMarginSet{});
        return true;
    }
    case kIdNote: return true;
    case kIdEncoderPulses:
        if (!InRange(kEncoderPulsesRange, entry)) return false;
        s.AmpIdent.EncoderResolution = vb::CDbl(entry);
        return true;
    case kIdMarginPreset:
        if (grid.ComboIndex() == 0) {
            s.Margins.GainMargin.Value = MarginPresetGain1;
            s.Margins.PhaseMargin.Value = MarginPresetPhase1;
        } else if (grid.ComboIndex() == 1) {
            s.Margins.GainMargin.Value = MarginPresetGain2;
            s.Margins.PhaseMargin.Value = MarginPresetPhase2;
        }
        return true;
    case kIdGainMargin:
    case kIdPhaseMargin: {
        HeaMarginItem& m = id == kIdGainMargin ? s.Margins.GainMargin : s.Margins.PhaseMargin;
        if (!InRange(m.Range, entry)) return false;
        m.Value = Formatted(grid, entry, "##0.0");
        return true;
    }
    case kIdOvershoot:
        if (!InRange(s.Target.OvershootRange, entry)) return false;
        s.Target.Overshoot = Formatted(grid, entry, "0");
        return true;
    case kIdInPosition:
        if (!InRange(s.Target.InPosition.Range, entry)) return false;
        s.Target.InPosition.Value = Formatted(grid, entry, "0");
        return true;
    case kIdJudgeRun:
        s.JudgeRun = first;
        for (SearchParam& p : s.SearchParams) SearchParamClass(p, s.JudgeRun);
        return true;
    case kIdSaveGraphs: s.SaveGraphs = first; return true;
    case kIdFriction:
        if (!InRange(kFrictionRange, entry)) return false;
        s.Friction = vb::CDbl(entry);
        return true;
    case kIdUseFriction: s.UseFriction = first; return true;
    case 60:
    case 61: grid.SetComboList(Choices(t, {25, 26})); return true;
    case kIdPG1Search: s.PG1Search = first; return true;
    case kIdBothDirections: s.BothDirections = first; return true;
    case kIdAnalogChannel:
    case kIdAnalogChannel + 1:
    case kIdAnalogChannel + 2:
        AssignAnalogChannel(s, static_cast<std::int16_t>(id - kIdAnalogChannel), entry);
        return true;
    case kIdTorqueVibration:
    case kIdTorqueVibration + 1:
    case kIdTorqueVibration + 2: {
        const int k = id - kIdTorqueVibration;
        if (!InRange(kTorqueVibrationRanges[k], entry)) return false;
        s.TorqueVibration[static_cast<std::size_t>(k)] = vb::CDbl(Formatted(grid, entry, "##0.0"));
        return true;
    }
    case kIdAutoRun: s.AutoRun = first; return true;
    case kIdPulseScale:
        if (!InRange(s.Target.PulseScaleRange, entry)) return false;
        s.Target.PulseScale = vb::CDbl(Formatted(grid, entry, "##0.0"));
        return true;
    default: break;
    }
    std::int32_t part = 0;
    const int i = SearchParamOf(s, id, part);
    if (i < 0) return false;
    return StoreSearchParam(grid, s.SearchParams[static_cast<std::size_t>(i)], part, entry, t);
}

}  // namespace grid_edit

using namespace grid_edit;

void SetGridEditStyle(SettingsGrid& grid) { grid.SetTypedEntryStyle(true); }

bool PrepareGridEdit(SettingsGrid& grid, HeaData& settings, std::int32_t row, std::int32_t col, bool& cancel) {
    grid.SetTypedEntryStyle(false);
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) return false;
    try {
        if (grid.IsGroupRow(row) || col != 3) {
            cancel = true;
            return true;
        }
        grid.SetComboList("");
        std::string list;
        const std::int32_t id = grid.RowData(row);
        switch (EditorOf(settings, t, id, grid.TextMatrix(row, col), list)) {
        case Editor::Refused: cancel = true; break;
        case Editor::Typed: SetGridEditStyle(grid); break;
        case Editor::Choice:
            grid.SetComboList(list);
            if (id == kIdMarginPreset) SetGridEditStyle(grid);
            break;
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool ValidateGridEdit(SettingsGrid& grid, HeaData& settings, std::int32_t row, std::int32_t col, bool& cancel) {
    std::vector<std::string> t;
    if (!LoadGridTexts(t)) {
        cancel = true;
        return false;
    }
    try {
        const std::string entry = grid.EditText();
        if (entry.empty()) {
            cancel = true;
            return true;
        }
        if (grid.IsGroupRow(row) || col != 3) {
            cancel = true;
            return true;
        }
        // The record changes only when the whole rule went through.
        HeaData changed = settings;
        if (!StoreEntry(grid, changed, grid.RowData(row), entry, t)) {
            cancel = true;
            return true;
        }
        settings = std::move(changed);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        cancel = true;
        return false;
    }
}

}  // namespace twr::advgs
