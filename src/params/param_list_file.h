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

// Fills row's MarkedAbbrev, Name, GroupNo, ParamNo, Unit and Range from the first record of the
// model's definition file whose abbreviation, trimmed and without its marks, equals row.Abbrev.
// True also when none does (the row is then unchanged); false for a record whose symbol names no
// group (the row unchanged), or after a run-time error reported with "0039".
bool ReadParamListFile(HeaParamRow& row);

}  // namespace twr::params
