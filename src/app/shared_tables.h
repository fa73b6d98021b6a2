// Process-wide values that higher folders own and this folder reads. They are defined here once,
// under their own names, because a folder may only reach folders below it; the owners (the
// parameter window, the parameter tables, the tuning and gain-search windows) use these same
// definitions. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::app {

// A parameter list of the tuning or gain-search windows: row r (from 1) is element r, column c
// (from 1) is element c; element 0 of each is unused. Columns: 1 parameter number (decimal text),
// 2 minimum, 3 maximum, 4 group index, 5 symbol, 6 abbreviation, 7 initial value.
using ParamListRow = std::array<std::string, 8>;
using ParamListTable = std::vector<ParamListRow>;

// Cell (row, column) of a list, both from 1; a row or column outside the list raises VbError 9
// (subscript out of range) for the caller's error handler.
const std::string& ParamListCell(const ParamListTable& table, int row, int column);

// The tuning windows' PC-side value text of each tuning item, indexed by TuningParamTable row.
constexpr int kTuningValueRows = 42;

// The values of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (sharedTablesState = {}).
struct SharedTablesState {
    // Set once the parameter window's key chord switched the range comparison of entries off; nothing
    // switches it back on during a run.
    bool RangeCheckOff = false;
    // The four parameter lists of the tuning-related windows, loaded by the main window's load
    // (gain search, tuning, machine analyzer, machine simulation). The older amplifier types use
    // columns 1 to 3 only.
    ParamListTable TuningParamTable;
    ParamListTable GainParamTable;
    ParamListTable AnalyzerParamTable;
    // The machine simulation's tuning parameters (rows 3, 4, 6, 7 the four gains, row 8 the
    // response level); the series tuning loader fills it, the simulation-settings reader reads it.
    ParamListTable SimParamTable;
    std::array<std::string, kTuningValueRows> TuningValue;
    // The gain-search window's decimal texts of its last search's results (four values and one more).
    std::array<std::string, 5> GainSearchTexts;
    // The graph window opens in multi-axis mode (set by the graph items of the Monitor menu).
    bool GraphMultiAxisRequest = false;
    // The advanced gain search waits for a measurement it started, and the windows it asked for
    // one: entry 0 the graph window.
    bool HeaAwaitMeasure = false;
    std::array<bool, 2> HeaMeasureRequest{};
    // Set after the I/O device-setting window unloaded; the device-setting item clears it first.
    bool DevSetClosed = false;
    // Station number handed to the parameter list window; "-1" means none (every run of Main).
    std::string ParamListStation = "-1";
    // The test-operation mode last read back from the amplifier (0 none, 1 JOG ... 7 diagnosis):
    // the test windows and the diagnosis windows write it when they switch a mode.
    std::int32_t CurrentTestMode = 0;
};
extern SharedTablesState sharedTablesState;

// The record's members by their own names.
inline bool& RangeCheckOff = sharedTablesState.RangeCheckOff;
inline ParamListTable& TuningParamTable = sharedTablesState.TuningParamTable;
inline ParamListTable& GainParamTable = sharedTablesState.GainParamTable;
inline ParamListTable& AnalyzerParamTable = sharedTablesState.AnalyzerParamTable;
inline ParamListTable& SimParamTable = sharedTablesState.SimParamTable;
inline std::array<std::string, kTuningValueRows>& TuningValue = sharedTablesState.TuningValue;
inline std::array<std::string, 5>& GainSearchTexts = sharedTablesState.GainSearchTexts;
inline bool& GraphMultiAxisRequest = sharedTablesState.GraphMultiAxisRequest;
inline bool& HeaAwaitMeasure = sharedTablesState.HeaAwaitMeasure;
inline std::array<bool, 2>& HeaMeasureRequest = sharedTablesState.HeaMeasureRequest;
inline bool& DevSetClosed = sharedTablesState.DevSetClosed;
inline std::string& ParamListStation = sharedTablesState.ParamListStation;
inline std::int32_t& CurrentTestMode = sharedTablesState.CurrentTestMode;

// Puts every value of this header back to its state at start (tests start clean).
void ResetSharedTables();

}  // namespace twr::app
