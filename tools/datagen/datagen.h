// The data-folder generator: reads the amplifier model descriptions (data/models/*.json) and the
// tables common to all models, and writes every index, table and parameter file of the data
// folder in the layouts the program reads.
#pragma once
#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "kinemath/notch_choices.h"
#include "outside/svcomm/model.h"

namespace twr::datagen {

struct GenError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of the kinds table: a sub-kind of the model's type.
struct KindEntry {
    int subKind = 0;
    std::string name;          // model name (24 bytes)
    std::string stationLabel;  // second name (24 bytes)
    std::string boardCode;     // kind code of a motion board (4)
    std::string hostCode;      // kind code of the host tool (4)
};

// A parameter block: the PA19 value that selects it and the groups (by name) it opens.
struct BlockDesc {
    std::string code;
    bool offered = false;
    std::vector<std::string> groups;
};

// A range of device-assignment parameters (first and last number of one group).
struct DeviceRange {
    std::string group;  // group name, "PD"
    int first = 0;
    int last = 0;
};

struct PointTableDesc {
    int points = 8;
    int columns = 7;             // 7 or 8
    std::string stmGroup = "0";  // group and number of the position-scale parameter
    std::string stmNumber = "1";
};

struct SpecialSettingDesc {
    int number = 0;
    std::string name;
    std::string text;
};

// One function-bit record of DiOnFunc.dat: the enable parameter (group name, number) and the
// function code of each of its bits 0-15 ("00" none).
struct InputEnableDesc {
    std::string group;
    int number = 0;
    std::vector<std::string> bitCodes;
};

// The fully closed loop window's lists of a model ("fullyClosed" of a description): twelve
// parameters (group name, number, the value box 0-11 that shows it) and nine monitor items (name,
// unit, and either the special setting that names a status item or a diagnosis item's number).
struct FullyClosedParamDesc {
    std::string group;
    int number = 0;
    int box = 0;
};
struct FullyClosedMonitorDesc {
    std::string name, unit;
    std::string special;  // a special setting's name (status items)
    int diagnosis = 0;    // a diagnosis item's number (the others)
    bool clearLock = false;
};
struct FullyClosedDesc {
    std::vector<FullyClosedParamDesc> parameters;
    std::vector<FullyClosedMonitorDesc> monitor;
    // The re variant ("re"): twelve parameters in boxes 0-11, then the two of the extra
    // settings dialog (box 0 and 1 of that dialog); up to six monitor items, items 0-2 naming
    // special settings, the others diagnosis items. Empty when the description has none.
    std::vector<FullyClosedParamDesc> reParameters;
    std::vector<FullyClosedMonitorDesc> reMonitor;
};

// A model description with the data-folder fields of the generator.
struct ModelSet {
    svcomm::ModelDescription model;
    std::vector<KindEntry> kinds;  // first entry: the identity's sub-kind
    std::vector<int> bufferFlags{0};
    std::vector<BlockDesc> blocks;
    std::string defaultBlock;
    // Inputs, outputs, automatic-selection parameters, then the extension unit's inputs and outputs.
    std::vector<DeviceRange> deviceRanges;
    PointTableDesc pointTable;
    std::vector<SpecialSettingDesc> specialSettings;
    std::optional<int> waitTime;
    std::array<int, 11> testSignalBits{};
    // The basic-settings page's fourteen selection lists (code and text of rows 0 to 19 each);
    // empty when the description gives none.
    std::vector<std::vector<std::pair<std::string, std::string>>> basicLists;
    // The parameters whose bits enable input functions (DiOnFunc.dat).
    std::vector<InputEnableDesc> inputEnables;
    std::optional<FullyClosedDesc> fullyClosed;
};

// The fully closed loop files: the list file names of a type, a parameter list, a monitor list,
// and the two choice lists of the selection dialogs.
std::string FullyClosedParamListName(int type);
std::string FullyClosedMonitorListName(int type);
std::string FullyClosedParamList(const ModelSet& set);
std::string FullyClosedMonitorList(const ModelSet& set);
std::string ReFullyClosedParamListName(int type);
std::string ReFullyClosedMonitorListName(int type);
// The re lists: records of the same layouts as the fc lists, the two extra parameters last.
std::string ReFullyClosedParamList(const ModelSet& set);
std::string ReFullyClosedMonitorList(const ModelSet& set);
std::string FullyClosedPulseChoices();
std::string FullyClosedAlarmChoices();

struct UnitDesc {
    int number = 0;
    int typeCode = 0;
    std::string optionCard;
    std::string displayName;
    std::vector<std::string> furtherCards;
    svcomm::PinList pins;                               // the unit's input and output pins in signal order
    std::vector<svcomm::UnitMonitorItem> monitorItems;  // the extension-unit display's monitor slots
};

// One item of a tuning-related parameter list: the parameter (group name, number) that holds it
// on the family of types 20, 23, 25 (a) and on the family of types 21, 22, 24 (b).
struct SeriesListRow {
    std::string item;  // up to 6 characters, not read by the program
    std::string groupA;
    int numberA = 0;
    std::string groupB;
    int numberB = 0;
};
// A list file of the tuning-related windows ("prtunKC.dat") with its rows in file order.
struct SeriesList {
    std::string file;
    std::vector<SeriesListRow> rows;
};

// A motor of the motor catalogue ("motors" of the common tables): inertia in 10^-4 kg m^2,
// torques in N m, speeds in r/min.
struct MotorCatalogueEntry {
    std::string name;
    double ratedTorque = 0;
    double maxTorquePercent = 0;
    double inertia = 0;
    int pulsesPerRev = 0;
    double ratedSpeed = 0;
    double maxSpeed = 0;
};

// The older amplifier generation that parameter files are converted from: its parameters
// (number, name, setting range, initial value, and the value the sample file gives it) and the
// rows of the conversion table (source number, source positions, destination symbol,
// destination positions), with the table's two leading records that are no rules.
struct OlderSeriesParam {
    std::string number, name, range, initial, sample;
};
struct ConversionRow {
    std::string sourceNumber, sourcePositions, symbol, positions;
};
struct OlderSeriesDesc {
    std::array<std::string, 2> leadingRecords;
    std::vector<OlderSeriesParam> parameters;
    std::vector<ConversionRow> conversion;
};

struct CommonTables {
    std::vector<UnitDesc> units;
    std::vector<MotorCatalogueEntry> motors;
    std::vector<std::pair<int, int>> bauds;  // index, rate
    std::vector<std::pair<std::string, std::string>> wordSubstitutions;
    int defaultWaitTime = 5;
    // Class names of clsdisp.dat by class value (the Buffer setting).
    std::vector<std::pair<int, std::string>> classNames{{0, "Standard"}, {1, "Buffer memory"}};
    std::vector<SeriesList> seriesLists;
    OlderSeriesDesc olderSeries;
    // The further items of the I/O function display (DidoFuncMoni.dat), after the slots the
    // models' slot files fill.
    std::vector<svcomm::MonitorItemDef> functionDisplayItems;
};

ModelSet LoadModelSet(const std::filesystem::path& file);
// Every description of a folder, ordered by type (one description per type).
std::vector<ModelSet> LoadModelSets(const std::filesystem::path& folder);
CommonTables LoadCommonTables(const std::filesystem::path& file);
// Gives each unit of the table the pins of its description in the units folder of the model
// descriptions (the one source the simulated amplifier answers from too).
void AttachUnitPins(CommonTables& common, const std::filesystem::path& unitsFolder);

// Names of the files the index records give a model (type, sub-kind).
struct ModelFileNames {
    std::string paramDef, paramGroup, paramBlock, basicSettings;
    std::string paramWords;  // host word table (paramet.idx file name 5)
    std::string monitorItems, ioDisplay, specialSettings;
    std::string inputDevices, outputDevices;
    std::string difMap, dofMap, anaInf, graphAna, graphAnaMlt;
    std::string commonTable;
    std::string pointTemplate, pointRange, stmList;
    std::string unitIoDisplay;       // extension unit of this type code (MONIUNT.idx)
    std::string dioParams;           // device-parameter list of the type (didopr.idx)
    std::string unitDioParams;       // device-parameter list of the extension unit of this type code (didoprunt.idx)
    std::string diPinMap, doPinMap;  // pin maps of the type (diomap.idx)
    std::string unitDiPinMap, unitDoPinMap;  // pin maps of the extension unit of this type code (diomapUNT.idx)
    std::string statusBits;                  // the status window's bit layout of this sub-kind (CmdStt.idx)
};
ModelFileNames FileNamesFor(int type, int subKind);

// The device-parameter list of a model: one 59-byte record per row, row k naming input
// parameter first + k of the input range and output parameter first + k of the output range
// (blank where a range has fewer parameters).
std::string DioParamListFile(const ModelSet& set);
// A pin map: one 36-byte record per pin (designation at 1-16, kind at 22-23, further label array
// at 24-31, its index at 32-34). Refuses more pins than the windows have rows and a label array
// the pins' window does not have.
std::string PinMapFile(const std::vector<svcomm::PinDef>& pins, bool unit, bool inputs);
// A device-function file: one 73-byte record per function (symbols 1-23, name 24-60, code 61-63,
// automatic-selection ordinal 64-66, bit 67-69, display class 71). Refuses a symbol list without
// exactly three commas, and input rows out of automatic-selection order.
std::string DeviceFunctionFile(const std::vector<svcomm::IoFunctionDef>& functions, bool inputs);
// DiOnFunc.dat: one 66-byte record per enable parameter of every model.
std::string DiOnFuncFile(const std::vector<ModelSet>& sets);
// The amplifier diagnosis's pin tables (AmpChkPin.dat from the "run" table, AmpChkDetl.dat from
// the "detail" one): one 39-byte record per place, the bit number right-aligned at 1-2, the input
// name at 10-19, the output name at 28-37. The tables do not depend on the amplifier type: every
// description must carry the same "diagnosisPins", else GenError naming the first that differs.
std::string DiagnosisPinFile(const std::vector<svcomm::DiagnosisPinRecord>& table);
// The status window's bit layout (24-byte records) from the description's status words: words 1
// to 4 the left columns ("#X1" to "#X4", titles beginning "X"), words 7 to 10 the right ones
// ("#R1" to "#R4", titles beginning "R"); in each column one "$" record per row up to the
// highest bit of 0-15 the word carries, blank where the word has no bit. Words 5 and 6 are read
// by the amplifier's block but not shown. Throws GenError for a title of the wrong half.
std::string StatusBitFile(const std::vector<svcomm::StatusWordDef>& words);
const svcomm::DiagnosisPinTables& SharedDiagnosisPins(const std::vector<ModelSet>& sets);
// The extension unit's list, from the unit ranges (which every description must share): two
// rows per parameter, with the positions of the two function codes in its value text.
std::string UnitDioParamListFile(const std::vector<ModelSet>& sets);

// One record of the parameter-definition file (untrimmed texts before padding).
struct DefinitionText {
    std::string symbol, abbrev, name, unit, range, value;
};
// The definition records of a model in file order: every number 1..size of every group.
std::vector<DefinitionText> DefinitionRecords(const svcomm::ModelDescription& model);
// The group index (position in the description) of a group name; throws GenError.
int GroupIndex(const svcomm::ModelDescription& model, const std::string& name);

// The help file of an amplifier type ("help20.htm"), named for every sub-kind and buffer kind of
// the type by syshelp.idx.
std::string HelpFileName(int type);
// Base of the help topic numbers of a parameter group shown by some sub-kind of the model (the
// topic of a parameter is base + its number), or 0 when its parameters share the window's topic.
int HelpTopicBase(const ModelSet& set, int groupIndex);

// The 22-byte records of a parameter list for the given models. Throws GenError when a row names
// a parameter that some model of its family lacks or whose range is empty.
std::string SeriesListRecords(const SeriesList& list, const std::vector<ModelSet>& sets);
// The 47-byte records of a model's monitor item file.
std::string MonitorItemRecords(const svcomm::ModelDescription& model);
// The I/O function display's monitor slot file of a model (IoDisp<T>_<S>.dat).
std::string IoDisplaySlotRecords(const svcomm::ModelDescription& model);
// An extension unit's display slot file (IoDispUnit<U>.dat), in the layout of the I/O function
// display's: a record for every item of the models' monitor item list, the unit's items at their
// slots. Throws GenError when the models' lists differ at a unit item's place or lack its code.
std::string UnitIoDisplaySlotRecords(const UnitDesc& unit, const std::vector<ModelSet>& sets);
// The fixed-name file of a unit's inputs or outputs (devifixd0100.dat, devofixd0100.dat): a
// 22-byte record for each leading fixed pin (kind not 0), its name in set 1 at 1-10 and in set 2
// at 11-20. Throws GenError for a leading fixed pin without its two names.
std::string FixedNameRecords(const std::vector<svcomm::PinDef>& pins);

// A special variant of a model (data/models/variants/*.json): its description with
// the data-folder fields, its set number, model name and code, the set's folder relative to the
// data folder ("\\" separators) and the version text of its "VERSION_TOKU.dat".
struct SpecialSetDesc {
    ModelSet set;
    int number = 0;
    std::string modelName;
    std::string modelCode;
    std::string folder;
    std::string version;
};
// Every variant of a folder, in file-name order; a missing folder gives none.
std::vector<SpecialSetDesc> LoadSpecialSets(const std::filesystem::path& folder);
// The catalogue "KINDSDSP_TOKU.dat", each set's folder (its model files and "VERSION_TOKU.dat":
// line 1 the set number and model name, line 2 the version text) and "SpFile.idx" (42-byte
// records naming the data-folder files of the set's model) into the data folder dir. Nothing
// without variants.
void WriteSpecialSets(const std::vector<SpecialSetDesc>& specials, const std::filesystem::path& dir);

// The motor constant file "MotCnst.dat": one line a motor, the catalogue's motors and then every
// description's motor under its motor type (a name both give once, the first kept), the numbers
// with "." as the point in the fixed columns the machine simulation reads (kinemath/servo_rules.h;
// 24-29 the maximum torque in percent, 100-105 the rated and 106-111 the maximum speed; the
// constants 30-38, 40-48, 50-58 and 70-78 that the simulation passes on unused are 0). A name
// longer than 13 characters or a number too wide for its columns throws GenError.
std::string MotorConstantFile(const std::vector<ModelSet>& sets, const CommonTables& common);
// "motidx.dat": the names of MotorConstantFile's lines in its order, one a line.
std::string MotorIndexFile(const std::vector<ModelSet>& sets, const CommonTables& common);
// The advanced gain search's motor list: every motor of the motor constant file, its name in 30
// columns and its series (the name up to its first digit) in the last 15.
std::string MotorSeriesIndexFile(const std::vector<ModelSet>& sets, const CommonTables& common);
// The advanced gain search's off-line channel table: the traces the off-line simulation writes,
// by their channel codes, in 71-byte records (code, text, name, unit, scale per division).
std::string OffGsChannelFile();
// The motor table "MOTTRQ.DAT": one row a motor type of the descriptions, each name once, the
// name in quotes and the 19 values of its speed-torque characteristic with "." decimals. A motor
// of the MT-PA series is written under its MT-PB name, the row its amplifier type looks it up by.
std::string MotorTorqueTableFile(const std::vector<ModelSet>& sets);

// The older series' parameter list "parKBa00.dat": one 71-byte record per parameter (number
// 1-6, name 7-35, range 51-63, initial value 64-69). Throws GenError for a field too long.
std::string OlderSeriesDefFile(const OlderSeriesDesc& series);
// The conversion table "PrCnvKAKC.dat": the two leading records, then one 24-byte record per row
// (source number 1-3, source positions 7-8, destination symbol 13-16, destination positions
// 21-22). Throws GenError for a row naming a source parameter the series lacks or a destination
// symbol that no model defines.
std::string ConversionTableFile(const OlderSeriesDesc& series, const std::vector<ModelSet>& sets);
// A parameter file of the older generation with the series' sample values, for a person to
// convert ("samples/older.prm"): one 70-byte record per parameter (number 1-3, name 4-32,
// value 33-40, range 56-68).
std::string OlderSampleFile(const OlderSeriesDesc& series);

// The coded notch's choice files of the notch-filter detail dialog, from the tables of
// kinemath/notch_choices.h. Depth ("tunNHFdB.dat"): one 20-byte record a choice, the code (one
// decimal digit) in byte 1, the text ("-40dB") in bytes 3-18, CR LF. Frequency ("tunNHFf.dat",
// "tunNHFf_KD.dat" from the finer table): one 21-byte record a choice, the code (two upper-case
// hexadecimal digits) in bytes 1-2, the text ("642.9Hz"; "Off" for the notch off) in bytes 4-13,
// the frequency in whole Hz in bytes 16-19, CR LF. The dialog writes a list position as the code:
// a table whose codes are not their positions, or too long for its code digits, throws GenError.
std::string NotchDepthChoiceFile(std::span<const kinemath::servo::NotchChoice> table);
std::string NotchFrequencyChoiceFile(std::span<const kinemath::servo::NotchChoice> table);

// The velocity-loop window's gain tables from the response-level rule: "svresptbl.dat" (one
// line per level 1..levels: 16 wv(L), rounded) and "svgaintbl.dat" (one line per inertia row
// 0 .. the row of maxGd2: the VIC factor and the same VG2 factor for each of the eight response
// groups). A table that leaves a level below 32 or a ratio up to maxGd2 without an entry, or
// whose products with a level's entry need more than 32 bits, throws GenError.
struct VloopGainTableFiles {
    std::string resp;
    std::string gain;
};
VloopGainTableFiles VloopGainTables(int levels, double maxGd2);

// The screen-text files a form reads its block from: a block's lines are counted from its first,
// so each line must carry the number that follows the one before it (two digits; past 99 a letter
// for the tens, "A0" = 100), from 01. Throws GenError naming the file, the line and the number
// missing. The files are those that "dispchr.idx" in folder names; none without it.
void CheckScreenTextBlocks(const std::string& fileText, const std::string& fileName);
void CheckScreenTextFiles(const std::filesystem::path& folder);

// Writes every generated file into folder (which must exist).
void WriteDataFolder(const std::vector<ModelSet>& sets, const CommonTables& common,
                     const std::filesystem::path& folder);

}  // namespace twr::datagen
