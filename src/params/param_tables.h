// The parameter model's shared tables beside ParamTable (app/param_table.h) and the group and
// block tables (app/model_tables.h): the current parameter block and the groups it opens, where
// the table's values came from, and the per-station values of host mode. GUI thread only; they
// live for the whole run and survive the parameter window.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/model_tables.h"

namespace twr::params {

// The trimmed PA19 value as last read, loaded or chosen; decides which groups are enabled.
extern std::string CurrentBlockValue;
// "000A" ("00A" for amplifier type 25) while the parameter window is loaded: the restricted block.
extern std::string RestrictedBlockValue;
// One flag per group number 1..11 (element 0 unused): 1 when the group is shown under the block.
extern std::array<std::int16_t, app::kParamGroupRows> GroupEnabled;
// Row 0 of ParamBlockTable followed by the offered blocks, backing the block page's options.
constexpr int kShownBlockRows = 13;
extern std::array<app::ParamBlockRecord, kShownBlockRows> ShownBlockTable;
// The parameter window's tab texts.
extern std::array<std::string, 13> TabCaptions;

// Where the values of ParamTable came from (written to and compared with parameter files).
extern std::string TableModelName;   // up to 24 characters
extern std::string TableModelCode;   // up to 11 characters
extern std::int16_t TableSpecialNo;  // -1 the special set now selected, 0 none, else its number

// Busy flags of the data-transfer windows; element 0 is set while the parameter window writes all.
extern std::array<bool, 8> WindowBusyFlags;
// Set while the multi-axis parameter window writes all parameters.
extern bool ParamWriteBusy;
// Set while a parameter window rebuilds the project tree; the tree then switches no station.
extern bool TreeRefreshing;
// Set while the multi-axis parameter window rebuilds the tree on closing: a station change then
// runs despite a busy flag.
extern bool TreeRebuildAnyway;

// Host mode: value texts per station index 0..32, group slot 0..8 and parameter index 0..64
// (parameter number - 1).
constexpr int kStationCount = 33;
constexpr int kGroupSlots = 9;
constexpr int kStationParams = 65;
class MultiAxisTable {
public:
    // Raises VbError 9 for an index outside the ranges above.
    std::string& At(int station, int slot, int index);
    void Clear();

private:
    std::array<std::string, kStationCount * kGroupSlots * kStationParams> cells_{};
};
extern MultiAxisTable MultiAxisParamTable;

// ---- group tests ----

// " PG", " PH" and " PJ" (blanks ignored) are the host-only groups (app/model_tables.h).
using app::IsHostOnlyGroupName;
// The same test on the table: the first two characters of the group's first parameter's symbol.
bool IsHostOnlyTableGroup(int groupNumber);
// The MultiAxisParamTable slot of group number g: 6 for " PO", 7 for " PS", else g - 1.
int MultiAxisSlot(int groupNumber);

// Host-mode window load: PA19 from the station's values, the initial values for that block,
// host-only groups blanked, then every other group's values from the station; ParamDataLoaded set.
// station is the station index (station number - 1). -1, or 0 after message "0039".
std::int16_t LoadParamTableFromStation(int station);
// Copies the values of every group that is not host-only into the station's values. -1, or 0
// after message "0039".
std::int16_t CopyParamTableToStation(int station);

void ResetParamTables();

}  // namespace twr::params
