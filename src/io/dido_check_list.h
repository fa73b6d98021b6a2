// The list the I/O device check window shows: one parameter record per device parameter, with
// the definition texts of the parameter and the current station's value from the multi-axis
// parameter table. GUI thread only.
#pragma once
#include <string>

namespace twr::io {

// Fills app::DevSetTable from position 1: the parameter block (DeviceParamNumbers entries 5 to
// 6, group DeviceParamGroups entry 5), the input signals (entries 1 to 2, group entry 1, numbers
// from DiParamNo) and the output signals (entries 3 to 4, group entry 3, numbers from DoParamNo);
// an empty group leaves its signals out. Each record's texts come from the parameter's
// definition, its value from MultiAxisParamTable (station CurrentStationKey), with "h" appended
// when the definition's value ends in "h". Sets project::DevFileDsp when the list is
// complete. A definition that cannot be found, or more records than the table holds, shows
// "0039" and stops: the records so far stay, the flag is not set.
void BuildDidoCheckList();

// The current station's value of a parameter (group by its GroupNo, number as text) in the
// multi-axis parameter table: station CurrentStationKey, the group's slot, number - 1. Run-time
// error 9 for a group the model does not have or a place outside the table.
std::string& StationParameterCell(const std::string& group, const std::string& number);

}  // namespace twr::io
