// Parameters found by their abbreviation in the model's parameter-definition file, for routines
// that work from any window without the tuning tables (the filter transfer, the advanced gain
// search).
#pragma once
#include <string>

namespace twr::params {

// One parameter found by its abbreviation.
struct HeaParamRow {
    std::string Abbrev;        // the abbreviation looked for ("FILT")
    std::string MarkedAbbrev;  // the abbreviation as the file holds it, marks ("*", "**") kept
    std::string Name;
    std::string GroupNo;  // decimal text: 0 for group A .. 5 for F, 10 for S
    std::string ParamNo;  // the symbol's two number characters
    std::string Value;    // the value as read from the amplifier (the callers fill it)
    std::string Unit;
    std::string Range;
};

// Fills row's MarkedAbbrev, Name, GroupNo, ParamNo, Unit and Range from the first record whose
// abbreviation, trimmed and without its marks, equals row.Abbrev: with an empty path, of the
// model's definition file (SpecialWorkFolder + ParamDefFile); with a path, of that parameter file
// (records 2 to the last; the header is never compared). True also when none does (the row is
// then unchanged); false for a record whose symbol names no group (the row unchanged), or after a
// run-time error reported with "0039". The file is closed on every path.
bool ReadParamListFile(HeaParamRow& row, const std::string& path = {});

// row.Value := the initial value of the first definition record of row.Abbrev, without a final
// "h" and with the locale's decimal symbol. True also without a match (the row unchanged); false
// after "0039".
bool LookupInitialValue(HeaParamRow& row);

}  // namespace twr::params
