// The settings grids of the advanced gain search: the row builders every settings grid uses, the
// blocks built from them (margins, margin results, tuning targets, parameter tables, searched
// parameters, final parameters, parameter list) and the refresh of the wizard's three page grids.
// Every item row keeps its item identifier as the row's data; the edit rules (grid_edit.h) go by
// it. A builder takes the running row number, adds its rows there and after it, and leaves the
// number on its last row. Texts n are the lines of the screen-text block "EC01". GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/display/settings_grid.h"
#include "advgs/records/hea_records.h"

namespace twr::advgs {

// Item identifiers of the rows the builders put.
constexpr std::int32_t kIdMarginPreset = 10;
constexpr std::int32_t kIdGainMargin = 11;
constexpr std::int32_t kIdPhaseMargin = 12;
constexpr std::int32_t kIdOvershoot = 14;
constexpr std::int32_t kIdInPosition = 15;
constexpr std::int32_t kIdJudgeRun = 32;
constexpr std::int32_t kIdResultGainMargin = 73;
constexpr std::int32_t kIdResultOther = 74;
// Searched parameter i: i x 100 + one of these.
constexpr std::int32_t kIdSearchAbbrev = 33;
constexpr std::int32_t kIdSearchValue = 34;
constexpr std::int32_t kIdSearchUpper = 35;
constexpr std::int32_t kIdSearchLower = 36;
constexpr std::int32_t kIdSearchPoints = 37;

// The identifiers of the rows of GainRows, FilterRows and VibSupRows, in table order.
constexpr std::array<std::int32_t, 5> kGainRowIds{16, 17, 18, 19, 20};
constexpr std::array<std::int32_t, 7> kFilterRowIds{21, 23, 24, 25, 26, 30, 27};
constexpr std::array<std::int32_t, 3> kVibSupRowIds{22, 28, 29};

// The texts of block "EC01" (1..100) into `texts`; false when they cannot be loaded.
bool LoadGridTexts(std::vector<std::string>& texts);

// A group row: caption in column 2, columns 2 and 3 in the button-face colour, at `level`.
std::int16_t AddGroupRow(SettingsGrid& grid, std::int16_t row, const std::string& caption, bool isGroup, int level);
// An item row: caption in column 2, value in column 3, the identifier as the row's data. The grids
// show no check boxes: check state 0 is the only one the callers use.
std::int16_t AddItemRow(SettingsGrid& grid, std::int16_t row, const std::string& caption, const std::string& value,
                        bool isGroup, int level, int checkState, std::int32_t itemId);

// The block of one margin set. Mode 0 (targets): the preset row (text 13, 14 or 15 by an exact
// text comparison with the presets), the gain and the phase margin. Mode 1 (results): each
// margin with its frequency. A title over 40 characters wraps in a row 500 twips high. A margin
// text that is not a number raises the conversion error (vb::VbError).
std::int16_t AddMarginBlock(SettingsGrid& grid, const HeaMarginSet& margins, std::int16_t& row, int checkState,
                            const std::string& title, int mode);
// A summary of the smallest margins (the earliest of equal ones wins, each margin on its own) and
// one collapsed block per element titled titles[1] & n & titles[2]. Nothing when the first
// element has no gain margin. False after "0039".
bool AddMarginResultBlocks(SettingsGrid& grid, const std::vector<HeaMarginSet>& marginList, std::int16_t& row,
                           const std::array<std::string, 3>& titles);
std::int16_t AddTuningTargetBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row);
std::int16_t AddParamTableBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row, int checkState);
// The searched parameters (kind 2 first adds the judge row).
std::int16_t AddSearchParamBlock(SettingsGrid& grid, const HeaData& hea, std::int16_t& row, int kind);
// The final page's block of one parameter table (columns 2 to 8): the group's prefix and number,
// abbreviation, name, the compared value, the value, unit and range; a row whose value differs
// from its partner's (as text) is painted in kGridChangedRow.
std::int16_t AddParamBlockRows(SettingsGrid& grid, const std::string& title, const std::vector<HeaParamRow>& rows,
                               const std::vector<HeaParamRow>& compareRows, std::int16_t& row);
// The parameter-list block of one table (columns 2 to 7); rows without a group and "BLK" are left
// out.
std::int16_t AddParamListRows(SettingsGrid& grid, const std::string& title, const std::vector<HeaParamRow>& rows,
                              std::int16_t& row);
// The prefix of a parameter group: "0" PA ... "5" PF, "10" PS; empty for any other group.
std::string ParamGroupPrefix(const std::string& groupNo);

// Rebuilds a wizard page grid from its record: kind 0 the F/B tuning grid (margins, margin
// results, parameters), 1 the off-line and 2 the on-line search grid (tuning targets,
// parameters); any other kind the heading alone. The first visible row is kept. False, the grid
// unchanged, when the texts cannot be loaded; false after "0039".
bool RefreshHeaGrids(SettingsGrid& grid, const HeaData& hea, int kind);

}  // namespace twr::advgs
