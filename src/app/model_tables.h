// The tables of the selected amplifier model: LoadModelTables reads the data folder's index
// files, keeps the names of the model's data files and loads the small tables the windows use
// directly (units, parameter blocks and groups, device parameter ranges, wait time, word
// substitutions, point-table index). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/param_table.h"

namespace twr::app {

// ---- unit type table (UnitTypeLst.dat, 77-byte records) ----
struct UnitTypeRecord {
    std::string unitNumber;        // columns 1-2
    std::string unitTypeCode;      // columns 5-6
    std::string optionCardName;    // columns 11-30
    std::string unitDisplayName;   // columns 32-51
    std::string furtherCardCount;  // columns 53-54
    std::string furtherCardName;   // columns 56-75
};

// Signal tables of the graph windows: one per host unit slot (21/0, 21/1, 21/2, 21/3, 22/0, 24/0).
constexpr int kHostSlotCount = 6;

// ---- parameter blocks and groups ----
// A 33-byte block record: the PA19 value that selects the block and the groups it opens.
struct ParamBlockRecord {
    std::string BlockCode;                    // columns 1-4
    std::string Reserved1;                    // column 5
    std::string Offered;                      // column 6: "1" offered on the block page
    std::string Reserved2;                    // column 7
    std::string GroupCountInBlock;            // columns 8-9
    std::array<std::string, 11> BlockGroups;  // columns 10-31: hexadecimal group indexes
};
constexpr int kParamBlockRows = 18;
// Reads ParamBlockFile of the data folder into ParamBlockTable (record n into slot n - 1) and
// gives the number of records read; a file of more than 18 records raises error 9, a missing
// file error 53.
int ReadParamBlockFile();

// A 40-byte group record, kept as the file holds it.
struct ParamGroupRecord {
    std::string GroupNo;     // columns 1-2
    std::string GroupName;   // columns 3-5, with a leading blank (" PA")
    std::string DefStart;    // columns 6-9: first definition record of the group
    std::string ParamCount;  // columns 10-13
    std::string TitleBytes;  // columns 14-38: the title's 25 bytes in the ANSI code page
};
constexpr int kParamGroupRows = 12;
// Reads the group file (SpecialWorkFolder + ParamGroupFile; the data folder at start-up in host
// mode, atStartUp 1) into ParamGroupTable, a group without parameters taking no row, and
// ParamGroupCount from the group-count block. Raises error 9 for more than 12 groups and the
// run-time error of reading the file.
void ReadParamGroupFile(std::int16_t atStartUp);
// Whether a group name (" PG") names one of the host-only groups PG, PH and PJ, which the host
// tool's parameter image does not hold.
bool IsHostOnlyGroupName(const std::string& groupName);

// ---- device-parameter lists (didopr.idx, didoprunt.idx), pin maps, function bits ----
constexpr int kDioParamRecordLength = 59;
constexpr int kDioMapIndexRecordLength = 51;  // diomap.idx, diomapUNT.idx
constexpr int kPinMapRecordLength = 36;
constexpr int kDiOnFuncRecordLength = 66;  // DiOnFunc.dat

// The fields the windows read out of the whole records of these tables.
// A pin-map record: the pin's kind (columns 22-23 as a number: 0 assignable, 1-3 a fixed
// function), the label array that also shows it (columns 24-31, trimmed) and its index there
// (columns 32-34, trimmed).
std::int32_t PinKind(const std::string& pinMapRecord);
std::string PinLabelArray(const std::string& pinMapRecord);
std::string PinLabelIndex(const std::string& pinMapRecord);
// The number of pins of a pin map whose kind is greater than 0 (a fixed function): such pins have
// no row in the device windows and no record of their own in a device file.
std::int16_t CountFixedPins(const std::vector<std::string>& pinMap);
// A device-parameter list record: the input and output fixed-code texts (columns 22-29 and
// 50-57, trimmed; empty where the parameter's value is read) and the input and output code
// positions (columns 10-11 and 38-39, trimmed).
std::string DiFixedCode(const std::string& dioParamRecord);
std::string DoFixedCode(const std::string& dioParamRecord);
std::string DiCodePosition(const std::string& dioParamRecord);
std::string DoCodePosition(const std::string& dioParamRecord);
// A function-bit record: the amplifier type (columns 1-2 as a number), the parameter's group
// (columns 9-10 as a number) and number (columns 12-13, trimmed), and the function code of bit
// 0 to 15 (columns 17 + 3b, two characters; "00" no function).
std::int32_t DiOnFuncType(const std::string& diOnFuncRecord);
std::int32_t DiOnFuncGroup(const std::string& diOnFuncRecord);
std::string DiOnFuncNumber(const std::string& diOnFuncRecord);
std::string DiOnFuncBitCode(const std::string& diOnFuncRecord, int bit);

// ---- small tables ----
constexpr int kSubstitutionWordWidth = 26;

struct PointTableIndexRecord {
    std::int16_t amplifierType = 0;
    std::int16_t subKind = 0;
    std::int16_t rowCount = 0;     // points of the template
    std::int16_t columnCount = 0;  // 7 or 8
    std::string paramGroup;        // group of the scale parameter
    std::string paramNumber;       // number of the scale parameter
    std::string templateFile;
    std::string rangeFile;
    std::string stmListFile;
};

// The tables of this header in one record: each member starts at its value before the first
// start, and the reset puts the whole record back (modelTables = {}).
struct ModelTables {
    // ---- unit type table ----
    std::vector<UnitTypeRecord> UnitTypeTable;  // every record, file order
    UnitTypeRecord CurrentUnitRecord;           // the entry of ExtUnitNumber
    std::int32_t ExtUnitType = 0;               // its unit type code
    std::int16_t ControlModeCheckBase = 0;      // 5 with an extension unit and no special set

    // ---- file names of the model ----
    std::string ModelCommonFile;    // commfile.idx
    std::string ParamDefFile;       // paramet.idx columns 10-29
    std::string ParamDefFileI;      // types 12 and 13: the "I" record's definition file
    std::string ParamGroupFile;     // types 20-25
    std::string ParamBlockFile;     // types 20-25
    std::string BasicSettingsFile;  // types 20-25
    std::string MonitorItemFile;
    std::string MonitorItemFileI;
    std::string IoDisplayFile;
    std::string SpecialSettingsFile;
    std::string HostMonitorItemFile;                      // host start: slot 21/0
    std::array<std::string, 5> HostSpecialSettingsFiles;  // host start: 21/0, 21/1, 21/2, 21/3, 22/0
    std::string UnitIoDisplayFile;                        // MONIUNT.idx
    std::string InputDeviceFile;
    std::string OutputDeviceFile;

    // Signal tables of the graph windows: the current model's name and one per host unit slot.
    std::string DifMapFile;
    std::string DofMapFile;
    std::string AnaInfFile;
    std::string GraphAnaFile;
    std::string GraphAnaMltFile;
    std::array<std::string, kHostSlotCount> DifMapSlotFiles;
    std::array<std::string, kHostSlotCount> DofMapSlotFiles;
    std::array<std::string, kHostSlotCount> AnaInfSlotFiles;
    std::array<std::string, kHostSlotCount> GraphAnaSlotFiles;
    std::array<std::string, kHostSlotCount> GraphAnaMltSlotFiles;

    // ---- parameter blocks and groups ----
    std::array<ParamBlockRecord, kParamBlockRows> ParamBlockTable;
    std::array<ParamGroupRecord, kParamGroupRows> ParamGroupTable;
    std::int16_t ParamGroupCount = 0;

    // ---- device-assignment parameters (ParaFuncDev.dat) ----
    // Element 0 unused; entry i is record i.
    std::vector<std::string> DeviceParamGroups;
    std::vector<std::string> DeviceParamNumbers;
    std::vector<ParamRecord> DevSetTable;  // entries 0..N

    // ---- device-parameter lists (didopr.idx, didoprunt.idx) ----
    // Which parameter carries the function of each input and output signal. Each list holds the
    // 59-byte records of its file whole (record r is element r - 1); the column lists beside it
    // have one element per record, empty where the record's field is blank: the groups as the
    // decimal text of their number ("04" gives "4"), the parameter numbers trimmed only (" 03"
    // gives "03").
    std::string DioParamFile;  // named in didopr.idx
    std::vector<std::string> DioParamTable;
    std::vector<std::string> DiParamGroup;  // columns 4-5
    std::vector<std::string> DiParamNo;     // columns 7-9
    std::vector<std::string> DoParamGroup;  // columns 32-33
    std::vector<std::string> DoParamNo;     // columns 35-37
    // The same for the extension unit (loaded only while ExtUnitType is not 0), with the position
    // of each signal's two-digit function code within the parameter's value text.
    std::string UnitDioParamFile;  // named in didoprunt.idx
    std::vector<std::string> UnitDioParamTable;
    std::vector<std::string> UnitDiParamGroup;
    std::vector<std::string> UnitDiParamNo;
    std::vector<std::string> UnitDoParamGroup;
    std::vector<std::string> UnitDoParamNo;
    std::vector<std::string> UnitDiParamPos;  // columns 10-11
    std::vector<std::string> UnitDoParamPos;  // columns 38-39
    // The pin maps (diomap.idx, and diomapUNT.idx while ExtUnitType is not 0): one 36-byte record
    // per signal in signal order, whole.
    std::string DiPinMapFile;
    std::string DoPinMapFile;
    std::vector<std::string> DiPinMap;
    std::vector<std::string> DoPinMap;
    std::string UnitDiPinMapFile;
    std::string UnitDoPinMapFile;
    std::vector<std::string> UnitDiPinMap;
    std::vector<std::string> UnitDoPinMap;
    // Every 66-byte record of DiOnFunc.dat, of every amplifier type.
    std::vector<std::string> DiOnFuncTable;

    // ---- small tables ----
    double InputWaitTime = 0.0;
    std::vector<std::pair<std::string, std::string>> WordSubstitutionTable;
    PointTableIndexRecord PointTableIndexEntry;

    std::int32_t SpecialMonitorIndex22 = 0;
    std::int32_t SpecialMonitorIndex24 = 0;
    std::int32_t SpecialMonitorIndex25 = 0;
};
extern ModelTables modelTables;

// The record's members by their own names.
inline std::vector<UnitTypeRecord>& UnitTypeTable = modelTables.UnitTypeTable;
inline UnitTypeRecord& CurrentUnitRecord = modelTables.CurrentUnitRecord;
inline std::int32_t& ExtUnitType = modelTables.ExtUnitType;
inline std::int16_t& ControlModeCheckBase = modelTables.ControlModeCheckBase;
inline std::string& ModelCommonFile = modelTables.ModelCommonFile;
inline std::string& ParamDefFile = modelTables.ParamDefFile;
inline std::string& ParamDefFileI = modelTables.ParamDefFileI;
inline std::string& ParamGroupFile = modelTables.ParamGroupFile;
inline std::string& ParamBlockFile = modelTables.ParamBlockFile;
inline std::string& BasicSettingsFile = modelTables.BasicSettingsFile;
inline std::string& MonitorItemFile = modelTables.MonitorItemFile;
inline std::string& MonitorItemFileI = modelTables.MonitorItemFileI;
inline std::string& IoDisplayFile = modelTables.IoDisplayFile;
inline std::string& SpecialSettingsFile = modelTables.SpecialSettingsFile;
inline std::string& HostMonitorItemFile = modelTables.HostMonitorItemFile;
inline std::array<std::string, 5>& HostSpecialSettingsFiles = modelTables.HostSpecialSettingsFiles;
inline std::string& UnitIoDisplayFile = modelTables.UnitIoDisplayFile;
inline std::string& InputDeviceFile = modelTables.InputDeviceFile;
inline std::string& OutputDeviceFile = modelTables.OutputDeviceFile;
inline std::string& DifMapFile = modelTables.DifMapFile;
inline std::string& DofMapFile = modelTables.DofMapFile;
inline std::string& AnaInfFile = modelTables.AnaInfFile;
inline std::string& GraphAnaFile = modelTables.GraphAnaFile;
inline std::string& GraphAnaMltFile = modelTables.GraphAnaMltFile;
inline std::array<std::string, kHostSlotCount>& DifMapSlotFiles = modelTables.DifMapSlotFiles;
inline std::array<std::string, kHostSlotCount>& DofMapSlotFiles = modelTables.DofMapSlotFiles;
inline std::array<std::string, kHostSlotCount>& AnaInfSlotFiles = modelTables.AnaInfSlotFiles;
inline std::array<std::string, kHostSlotCount>& GraphAnaSlotFiles = modelTables.GraphAnaSlotFiles;
inline std::array<std::string, kHostSlotCount>& GraphAnaMltSlotFiles = modelTables.GraphAnaMltSlotFiles;
inline std::array<ParamBlockRecord, kParamBlockRows>& ParamBlockTable = modelTables.ParamBlockTable;
inline std::array<ParamGroupRecord, kParamGroupRows>& ParamGroupTable = modelTables.ParamGroupTable;
inline std::int16_t& ParamGroupCount = modelTables.ParamGroupCount;
inline std::vector<std::string>& DeviceParamGroups = modelTables.DeviceParamGroups;
inline std::vector<std::string>& DeviceParamNumbers = modelTables.DeviceParamNumbers;
inline std::vector<ParamRecord>& DevSetTable = modelTables.DevSetTable;
inline std::string& DioParamFile = modelTables.DioParamFile;
inline std::vector<std::string>& DioParamTable = modelTables.DioParamTable;
inline std::vector<std::string>& DiParamGroup = modelTables.DiParamGroup;
inline std::vector<std::string>& DiParamNo = modelTables.DiParamNo;
inline std::vector<std::string>& DoParamGroup = modelTables.DoParamGroup;
inline std::vector<std::string>& DoParamNo = modelTables.DoParamNo;
inline std::string& UnitDioParamFile = modelTables.UnitDioParamFile;
inline std::vector<std::string>& UnitDioParamTable = modelTables.UnitDioParamTable;
inline std::vector<std::string>& UnitDiParamGroup = modelTables.UnitDiParamGroup;
inline std::vector<std::string>& UnitDiParamNo = modelTables.UnitDiParamNo;
inline std::vector<std::string>& UnitDoParamGroup = modelTables.UnitDoParamGroup;
inline std::vector<std::string>& UnitDoParamNo = modelTables.UnitDoParamNo;
inline std::vector<std::string>& UnitDiParamPos = modelTables.UnitDiParamPos;
inline std::vector<std::string>& UnitDoParamPos = modelTables.UnitDoParamPos;
inline std::string& DiPinMapFile = modelTables.DiPinMapFile;
inline std::string& DoPinMapFile = modelTables.DoPinMapFile;
inline std::vector<std::string>& DiPinMap = modelTables.DiPinMap;
inline std::vector<std::string>& DoPinMap = modelTables.DoPinMap;
inline std::string& UnitDiPinMapFile = modelTables.UnitDiPinMapFile;
inline std::string& UnitDoPinMapFile = modelTables.UnitDoPinMapFile;
inline std::vector<std::string>& UnitDiPinMap = modelTables.UnitDiPinMap;
inline std::vector<std::string>& UnitDoPinMap = modelTables.UnitDoPinMap;
inline std::vector<std::string>& DiOnFuncTable = modelTables.DiOnFuncTable;
inline double& InputWaitTime = modelTables.InputWaitTime;
inline std::vector<std::pair<std::string, std::string>>& WordSubstitutionTable = modelTables.WordSubstitutionTable;
inline PointTableIndexRecord& PointTableIndexEntry = modelTables.PointTableIndexEntry;
inline std::int32_t& SpecialMonitorIndex22 = modelTables.SpecialMonitorIndex22;
inline std::int32_t& SpecialMonitorIndex24 = modelTables.SpecialMonitorIndex24;
inline std::int32_t& SpecialMonitorIndex25 = modelTables.SpecialMonitorIndex25;

// Loads the tables of the selected model. atStartUp 1 from the start-up, 0 from a station change.
// -1 when every step succeeded; 0 with errorNumber the run-time error number on failure (all
// numbered files are then closed), and with the run-time error's description in
// errorDescription when one is given (empty for a step that failed without an error).
std::int16_t LoadModelTables(std::int16_t& errorNumber, std::int16_t atStartUp,
                             std::string* errorDescription = nullptr);

// ---- readers of single index files (steps of LoadModelTables; they raise VbError) ----
// Value of the digits at the start of a field, leading blanks skipped; no digits count 0.
std::int32_t LeadingNumber(const std::string& field);
void ReadUnitTypeTable();
void ReadParameterIndex(std::int16_t atStartUp);
void ReadMonitorIndexes();
void ReadSignalMapIndexes();       // difmap.idx, dofmap.idx
void ReadDeviceFunctionIndexes();  // funcdevi.idx, funcdevo.idx
void ReadCommonFileIndex();        // commfile.idx
void ReadDeviceParamLists();       // ParaFuncDev.dat and the size of DevSetTable
void ReadAnalogSignalIndexes();    // ANAINF2.idx, GraphAna.idx, GraphAnaMlt.idx
void ReadWaitTime();               // RdTime.dat
void ReadWordSubstitutions();      // ChgLNRWd.dat
void ReadPointTableIndex();        // PointTbl.idx

// The model's input/output function tables: the device-parameter list and the pin maps of the
// model (the last record of didopr.idx and of diomap.idx whose type, sub-kind and buffer flag
// match), while ExtUnitType is not 0 the extension unit's (the first record of didoprunt.idx and
// of diomapUNT.idx whose type matches; a type field of diomapUNT.idx before the match that is no
// number is error 13), and every record of DiOnFunc.dat. Without an extension unit the unit's
// tables are left as they were. 0 when every table was loaded; 1 after message "0039", with
// every one of these tables and file names emptied, so that no window works with a mix of two
// models. LoadModelTables calls it and goes on whatever it returns.
std::int16_t LoadDeviceFunctionMaps();

// The model index tables read again for a model chosen in the system settings window (kind,
// sub-kind and class, which need not be the selected model's yet): the first matching record of
// paramet.idx and monitor.idx (types 12 and 13: the "I" record and the "D" record after it), the
// last matching record of difmap.idx, dofmap.idx, funcdevi.idx and funcdevo.idx. A file without
// a matching record leaves its names as they were. Raises VbError for a missing file.
void ReadModelIndexesFor(std::int32_t kind, std::int32_t subKind, std::int32_t buffer);

// The group count comes from this block code ("ABC" for amplifier type 25).
std::string GroupCountBlockCode();

// Puts every table of this header back to its state before the first start and clears the model
// tables' hooks (tests start clean).
void ResetModelTables();

}  // namespace twr::app
