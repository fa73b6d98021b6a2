// The edit rules of the settings grids: which value cell may be edited and with which editor
// (a typed entry or a drop-down list), and how an accepted entry is checked, formatted and stored
// in the page's record, with the follow-up some settings need (search candidates rebuilt, position
// lists resized). The row's data (its item identifier, grid_rows.h) decides. A refused entry
// shows no message. GUI thread only.
#pragma once
#include <cstdint>

#include "advgs/display/settings_grid.h"
#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Item identifiers of the detail-settings rows (the ones of grid_rows.h aside).
constexpr std::int32_t kIdPositionCount = 2;
constexpr std::int32_t kIdNote = 3;
constexpr std::int32_t kIdEncoderPulses = 5;
constexpr std::int32_t kIdSaveGraphs = 50;
constexpr std::int32_t kIdFriction = 52;
constexpr std::int32_t kIdUseFriction = 53;
constexpr std::int32_t kIdPG1Search = 70;
constexpr std::int32_t kIdBothDirections = 72;
constexpr std::int32_t kIdAnalogChannel = 75;    // 75, 76, 77: analog channels 0, 1, 2
constexpr std::int32_t kIdTorqueVibration = 80;  // 80, 81, 82
constexpr std::int32_t kIdAutoRun = 83;
constexpr std::int32_t kIdPulseScale = 84;

// The editor's style for typed values.
void SetGridEditStyle(SettingsGrid& grid);

// Before the cell (row, col) opens: cancel for a group row, a column other than 3 or a row the
// rules do not list; otherwise the editor's list (empty for a typed entry). False, cancel
// unchanged, when the screen texts cannot be loaded; false after "0039".
bool PrepareGridEdit(SettingsGrid& grid, HeaData& settings, std::int32_t row, std::int32_t col, bool& cancel);

// The editor's entry for (row, col) checked and stored in `settings`; cancel when it is refused
// (empty, out of its range, an upper end below the lower end or the reverse). A stored entry that
// the rule formats is written back into the editor. False, the entry refused, when the texts
// cannot be loaded or after "0039".
bool ValidateGridEdit(SettingsGrid& grid, HeaData& settings, std::int32_t row, std::int32_t col, bool& cancel);

}  // namespace twr::advgs
