// The parameter table of the parameter windows and the flags the model-table loader resets. The
// records belong to the parameter folder; they are defined here, in the lowest folder that writes
// them, because the model-table loader clears them. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::app {

// One parameter: the fields and widths of the 124-byte parameter-definition record. Each field
// holds its text (blank-padded or trimmed as its writer chooses); empty means cleared.
struct ParamRecord {
    std::string Symbol;   // 6
    std::string Abbrev;   // 10
    std::string Name;     // 60
    std::string Unit;     // 15
    std::string Range;    // 21
    std::string Value;    // 10
    std::string LineEnd;  // 2
};
constexpr int kParamRecordLength = 124;

// Indexed [parameter number 0..64][group number 0..11]; index 0 in either dimension is unused.
constexpr int kParamTableEntries = 65;
constexpr int kParamTableGroups = 12;
using ParamTableType = std::array<std::array<ParamRecord, kParamTableGroups>, kParamTableEntries>;

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (paramTableState = {}).
struct ParamTableState {
    ParamTableType ParamTable;
    // Set once ParamTable holds a complete set of values (read, file, initial values or host load).
    bool ParamDataLoaded = false;
    // Set while the definition cache holds the definitions of the current model's file.
    bool ParamDefLoaded = false;
};
extern ParamTableState paramTableState;

// The record's members by their own names.
inline ParamTableType& ParamTable = paramTableState.ParamTable;
inline bool& ParamDataLoaded = paramTableState.ParamDataLoaded;
inline bool& ParamDefLoaded = paramTableState.ParamDefLoaded;

// Blanks every field of entries 1-64 of groups 1-11.
void ClearParamTable();
void ResetParamTableState();

}  // namespace twr::app
