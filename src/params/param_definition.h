// The model's parameter-definition file: 124-byte records (symbol, abbreviation, name, unit,
// range, initial value) in the order of the parameter groups, and the cached lookup of one
// parameter's definition.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/model_tables.h"

namespace twr::params {

// Field positions (from 1) and widths of a definition record.
struct ParamDefField {
    int start;
    int width;
};
constexpr ParamDefField kDefSymbol{1, 6};
constexpr ParamDefField kDefAbbrev{7, 10};
constexpr ParamDefField kDefName{17, 60};
constexpr ParamDefField kDefUnit{77, 15};
constexpr ParamDefField kDefRange{92, 21};
constexpr ParamDefField kDefValue{113, 10};
constexpr int kParamDefRecordLength = 124;

// One record, each field trimmed ("." as the decimal point, as in the file).
struct ParamDefRecord {
    std::string Symbol;
    std::string Abbrev;
    std::string Name;
    std::string Unit;
    std::string Range;
    std::string Value;
};
ParamDefRecord ParseParamDefRecord(const std::string& recordBytes);

// One record as the file holds it: each field decoded from the code page with its blanks, and the
// two characters after the value (the line end).
struct ParamDefFileRecord {
    std::string Symbol;
    std::string Abbrev;
    std::string Name;
    std::string Unit;
    std::string Range;
    std::string Value;
    std::string LineEnd;
    bool Whole = true;  // false for a last record cut short
};
// Every record of the definition file at `path` (record k at index k - 1; a last record without
// its line end is padded with blanks). The file is read once and kept while its size, its
// modification time and the code page stay the same, so a changed file or another model's file is
// read again. Raises the run-time error of opening or reading the file (VbError).
std::shared_ptr<const std::vector<ParamDefFileRecord>> ParamDefFileRecords(const std::string& path);

// Cache of the whole definition file: row k (from 1) is record k; columns 0 Symbol, 1 Abbrev,
// 2 Name, 3 Range, 4 Unit, 5 Value. Row 0 is unused.
using ParamDefRow = std::array<std::string, 6>;
extern std::vector<ParamDefRow> ParamDefTable;

// The group row whose GroupNo without blanks equals `group` (not trimmed), among the model's
// groups; nullptr when none does. Every lookup by group text finds its group this way.
const app::ParamGroupRecord* FindParamGroup(const std::string& group);

// The six definition texts of parameter `number` of group `group` (both as texts, the group by
// its GroupNo). Unit, range and initial value get the locale's decimal symbol. Fills the cache
// from SpecialWorkFolder + ParamDefFile first when ParamDefLoaded is not set. -1 on success; 0 for a
// group that is not in the table (no message), or after a run-time error (message "0039").
std::int16_t LookupParameterDefinition(const std::string& group, const std::string& number, std::string& symbol,
                                       std::string& abbrev, std::string& name, std::string& unit, std::string& range,
                                       std::string& initialValue);

// Minimum, maximum, initial value and number base (2 hexadecimal, 1 decimal) of a parameter,
// read from the definition file itself. The range is split with the locale decimal symbol in
// place (a leading minus sign belongs to the minimum; a value and "/" in front are dropped); the
// maximum and the initial value lose their trailing "h"; the initial value keeps the file's ".".
// -1 on success; 0 for an unknown group (no message, the file is not opened), or after message
// "0039" (a record outside the file, a number that is not one, a read error).
std::int16_t ReadParameterDefinition(const std::string& group, const std::string& number, std::string& minimum,
                                     std::string& maximum, std::string& initialValue, std::int16_t& baseCode);

// Sets GroupEnabled from the ParamBlockTable row whose code is CurrentBlockValue. The row's
// group list must be ascending. -1 when the block was found and opens a group; otherwise only
// group 1 is enabled and 0 is returned (also after message "0039" on a run-time error).
std::int16_t SelectParamBlockGroups();

// Fills ParamTable with the model's initial values for the current block: CurrentBlockValue from
// PA19 (DefaultBlockSetting when PA19 is blank), every definition record copied into its entry,
// PA19 keeping the block value, the groups outside the block blank. A hexadecimal initial value
// is stored without the file's trailing "h", as every value of the table. -1 on success; 0 after
// message "0039" (ParamTable then holds what was copied so far).
std::int16_t LoadParamDefaults();

// Forgets the cached definitions (the lookup table, its loaded mark and the file records).
void ResetParamDefinitions();

}  // namespace twr::params
