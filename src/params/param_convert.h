// Converting a parameter file of the older amplifier generation (numbered parameters, 70-byte
// records) into a parameter file of the selected model: the source checked against the older
// series' parameter list "parKBa00.dat", the parameters that matter selected, a destination made
// from the model's definitions with their initial values, the values carried across by the rows
// of "PrCnvKAKC.dat" and their rules, and the lists the result window shows. Files only; the
// amplifier is never asked. GUI thread only (the file numbers are the process's).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "params/param_definition.h"

namespace twr::params {

inline constexpr char kOlderSeriesDefFile[] = "parKBa00.dat";
inline constexpr char kConversionTableFile[] = "PrCnvKAKC.dat";
constexpr int kOlderParamRecordLength = 70;  // a record of the older generation's parameter file
constexpr int kOlderDefRecordLength = 71;    // a record of parKBa00.dat
constexpr int kConversionRecordLength = 24;  // a record of PrCnvKAKC.dat
// The conversion table's first two records are no rules.
constexpr int kFirstConversionRule = 3;

// One record of the conversion table, each field trimmed: the source parameter number, the
// positions of the source value it takes ("0" the whole value, else one or two of the digit
// positions 1-4), the destination symbol and the positions of its value it writes.
struct PrCnvRecord {
    std::string KANo;
    std::string KAbitno;
    std::string KCNo;
    std::string KCbitno;
};

// The state of one conversion, kept by the conversion window; each run rebuilds every table.
struct ParamConversion {
    std::string SrcPrmPath;
    std::string DstPrmPath;
    // One row per source record: number, name, value, range (trimmed).
    std::vector<std::array<std::string, 4>> SrcPrmTbl;
    // One row per record of parKBa00.dat: number, name, initial value, range (trimmed).
    std::vector<std::array<std::string, 4>> SrcDefTbl;
    // The selected source parameters first (number, name, value, default, range), then empty
    // rows: as many rows as SrcPrmTbl.
    std::vector<std::array<std::string, 5>> SrcChgTbl;
    // SrcChgTbl's rows with the converted flag as a sixth column ("1" converted, "0" not).
    std::vector<std::array<std::string, 6>> SrcRsltTbl;
    std::string SrcPr2Digit;  // the second character of source parameter "2"'s value
    std::string SrcPr3Val;    // source parameter "3"'s value
    std::string SrcPr4Val;    // source parameter "4"'s value
    // The model's definition records, each field trimmed and blank-padded to its width.
    std::vector<ParamDefFileRecord> DstDefTbl;
    // Every record of the conversion table, in file order (rules from record 3 on).
    std::vector<PrCnvRecord> CnvTbl;
    // One row per written destination record, then empty rows (as many as DstDefTbl): Symbol,
    // Abbrev, Name, the new Value, the definition's initial value, Range, each blank-padded to
    // its field width. After SortKCDsp a Symbol beginning with "-1" is a merged-away duplicate.
    std::vector<std::array<std::string, 6>> DstRsltTbl;
};

// Step 1: reads the source file SrcPrmPath and DataFolder + parKBa00.dat, checks that the
// source belongs to the older series (the tenth character of the ranges of records 1 and 4) and
// selects the parameters to convert. False on any failure: the source is no regular file or
// longer than the series' records allow (refused before it is read), it has fewer than 4
// records, the data file is missing or empty, or the model check fails. No file stays open.
bool PrChkKBA(ParamConversion& conversion);

// Step 2 on the destination open as a random-access file of 124-byte records under fileNumber:
// DstDefTbl from DataFolder + ParamDefFile, the header record (NUL bytes but the model's type,
// sub-kind, buffer flag and group flags, the definition file's line end), one record per
// definition up to the first empty symbol with the initial value as value (a hexadecimal one
// without its "h"), then CnvTbl from PrCnvKAKC.dat. False on any failure (a model of more than
// 11 groups, a missing or empty file).
bool PrCpyKCA(ParamConversion& conversion, int fileNumber);

// Step 3 on the same open destination: every selected source parameter through every rule row
// that names it, each change written into the destination record, SrcRsltTbl's flags and
// DstRsltTbl filled. False after a run-time error (a value a rule cannot convert, a range that
// cannot be compared, more written records than DstDefTbl has rows).
bool SetChgPr(ParamConversion& conversion, int fileNumber);

// Whether Chkdt lies in the destination's setting range KCrange ("min-max", "special/min-max",
// a hexadecimal "min-maxh" compared digit by digit at the positions KAbitno of Chkdt and KCbitno
// of the limits). Raises VbError when the texts cannot be compared.
bool ChkRange(const std::string& KCrange, const std::string& KAbitno, const std::string& KCbitno,
              const std::string& Chkdt);

// Step 4: DstRsltTbl in ascending order of Symbol, each symbol once with its last written row,
// the other rows of a symbol marked "-1". False after a run-time error (the table unchanged).
bool SortKCDsp(ParamConversion& conversion);

// Steps 2 to 4 with the destination written as a whole: DstPrmPath is replaced only after steps
// 2 and 3 completed, so a failure leaves an earlier file as it was. 0 when all ran, else the
// number of the step that failed (2 also when the destination cannot be written).
int WriteConvertedFile(ParamConversion& conversion);

// What the result window shows, with "." in the values and defaults of both result tables
// turned into the locale's decimal symbol (in the tables too): the selected source rows
// (number, name, value, default; converted or not) up to the first empty one, and the written
// destination rows (symbol, abbreviation, name, value, initial value) without the merged-away
// duplicates, up to the first empty one. Texts trimmed.
struct ConversionResultRows {
    std::vector<std::array<std::string, 4>> source;
    std::vector<bool> converted;
    std::vector<std::array<std::string, 5>> written;
};
ConversionResultRows TakeResultRows(ParamConversion& conversion);

// The destination path as Convert completes it: a "\" typed is "/" here; no "." anywhere ->
// ".prm" appended; no "/" -> the source's folder put in front.
std::string CompleteDestinationPath(const std::string& source, const std::string& destination);
// Whether two paths name the same file: the same file when both exist, else the same absolute
// path after "." and ".." are resolved.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace twr::params
