// The parameter lists of the tuning-related windows (gain search, tuning, machine analyzer,
// machine simulation): which amplifier parameter holds each item, with its limits, loaded per
// amplifier series from the data folder and completed from the parameter definitions.
// GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "app/shared_tables.h"

namespace twr::params {

// Seven-column form (amplifier types 20 to 25) from the 22-byte records of DataFolder + fileName:
// the type's group key and number, the definition's symbol, abbreviation and initial value, and
// the range split into minimum and maximum, scaled by the unit's decimal places. -1 on success;
// 0 after message "0039" (the rows loaded so far stay).
std::int16_t LoadSeriesParamTable(app::ParamListTable& table, const std::string& fileName);

// Three-column form (the older types) from the text lines of DataFolder + fileName: the number
// at the type's column and the limits from the older definition file. One row more than the
// file has lines. -1 on success; 0 after message "0039".
std::int16_t LoadSeriesParamTableText(app::ParamListTable& table, const std::string& fileName);

// The limits of parameter `number` from the older types' 71-byte definition file in
// SpecialWorkFolder. -1 on success; 0 after message "0039" (detail "0" for a number past the
// end of the file); the limits are then left as they were.
std::int16_t ReadSeriesParamDef(const std::string& number, std::string& minimum, std::string& maximum);

// The main window's load of the four lists for the selected amplifier type, in the order gain,
// tuning, analyzer, simulation; the results are not examined.
void LoadSeriesParamTables();

}  // namespace twr::params
