// The parameter rows of a search filled from the model's files: initial values from the
// definition file, current values from a parameter file, and the small model tables of the
// search windows (the off-line channel table, the motor index list). A run-time failure shows
// "0039" and gives false, every file closed. GUI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"

namespace twr::advgs {

// LookupInitialValue for every row of the four tables, then Target.InPosition; false at the first
// failure (no message of its own).
bool LoadInitialValues(HeaData& record);

// row.Value := the row's value in the parameter table loaded from a parameter file (a later group
// replaces an earlier one; empty when no group has it). With load set, the file SelectedFilePath
// is loaded first (the model and extension-unit checks of the loader, which reports its
// refusals).
bool ReadParamValueFromFile(HeaParamRow& row, bool load);
// Takes every row's value from the parameter file at `path` (loaded once), then gives the first
// searched parameter the value found last among GainRows, VibSupRows, SystemRows and the
// in-position row for any searched parameter, and rebuilds its candidates. False when the loader
// refused the file (the rows read so far keep their values).
bool ReadHeaParamsFromFile(const std::string& path, HeaData& record);

// One channel of the off-line search's channel table.
struct AnalogChannelInfo {
    std::string ChannelText;  // the entry of the choice lists
    std::string UnitPerDiv;   // the unit followed by "/Div"
    std::string ScaleText;    // scale per division
    std::string SpareText1;   // left empty by this table
    std::string SpareText2;
    double SpareNumber = 0.0;
    std::int16_t ChannelCode = 0;
    std::string ChannelName;  // the name written into graph files
};
// The channel table's file: "ANAINF2OffGsLin.Dat" for sub-kind 2, else "ANAINF2OffGs.Dat", in
// SpecialWorkFolder.
std::string AnalogInfoTablePath();
bool CountAnalogChannels(std::int16_t& count);
bool ReadAnalogInfoTable(std::vector<AnalogChannelInfo>& list);
// The entry of `code` (the last one when several have it); without one `info` is unchanged.
bool FindAnalogInfo(AnalogChannelInfo& info, std::int16_t code);

// The motor index list DataFolder + "MotIndexForADGS.dat": per line a 30-character model name and,
// in the last 15 characters, its series.
std::string MotorIndexPath();
// The distinct series in order of first appearance; false (no message) when the list cannot be
// read.
bool ListMotorSeries(std::vector<std::string>& list);
// The models of `series` (of every line with `all`) appended to the list; one empty text when
// none was added.
bool ListMotorModels(const std::string& series, std::vector<std::string>& list, bool all);

}  // namespace twr::advgs
