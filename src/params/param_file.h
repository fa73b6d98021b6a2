// The parameter file (extension "prm"; a project keeps one as "paramet.prm"): the whole parameter
// table of one amplifier model as 124-byte text records, a header that names the model and the
// table's origin followed by one record per parameter, "." as the decimal point whatever the
// locale. Loading it back, saving it, reading one parameter's value and range from it, and
// printing the parameter list. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/param_table.h"

namespace twr::params {

constexpr int kParamFileRecordLength = 124;
// The longest parameter file: the header and a full table (every group of 64 parameters).
constexpr std::int64_t kParamFileLargestBytes =
    std::int64_t{1 + (app::kParamTableGroups - 1) * (app::kParamTableEntries - 1)} * kParamFileRecordLength;

// Record 1: fields at their byte offsets (0-based) and widths.
struct ParamFileHeader {
    std::string TypeCode;     // 0, 2: AmplifierType
    std::string SubKindCode;  // 3, 1: AmplifierSubKind
    std::string BufferCode;   // 5, 1: BufferFlag
    std::string GroupFlags;   // 7, 11: GroupEnabled of groups 1.. ParamGroupCount, blanks beyond
    std::string SpecialNo;    // 19, 4: "0000" for none
    std::string ModelName;    // 24, 24: TableModelName
    std::string RangeCode;    // 49, 1: RangeFlag; not blank when the model texts are present
    std::string ModelCode;    // 51, 11: TableModelCode
};

// Records 2 ...: one parameter. The value comes right after the name (unlike the definition
// record).
struct ParamFileRecord {
    std::string Symbol;  // 0, 6
    std::string Abbrev;  // 6, 10
    std::string Name;    // 16, 60
    std::string Value;   // 76, 10
    std::string Unit;    // 86, 15
    std::string Range;   // 101, 21
};

// A record as the code-page bytes of the file (124 bytes, CR LF at the end) and back; the
// fields are untrimmed text.
std::string FormatParamFileHeader(const ParamFileHeader& header);
ParamFileHeader ParseParamFileHeader(const std::string& recordBytes);
std::string FormatParamFileRecord(const ParamFileRecord& record);
ParamFileRecord ParseParamFileRecord(const std::string& recordBytes);

// What the load and the list printing ask of the parameter window; the do-nothing defaults let
// a caller without a window (opening a project, a test) pass none.
class ParamFileView {
public:
    virtual ~ParamFileView() = default;
    // The selected tab, counted from 1 (1 basic settings, ParamGroupCount + 2 the block page).
    virtual int SelectedTab() const { return 0; }
    virtual void BlkDsp() {}
    virtual void DispDataSet() {}
    virtual void BaseDsp(std::int16_t /*flag*/) {}
    virtual void BasePDataSet() {}
    virtual void BaseFirstSet() {}
    // The texts the list printing takes from the window: its caption, the caption of Label100
    // and the list tab's column headings Label99(0) to (5).
    virtual std::string Caption() const { return {}; }
    virtual std::string PrintTitle() const { return {}; }
    virtual std::string PrintHeading(int /*column*/) const { return {}; }
    // Lets the window repaint while a long list prints; it must not run the user's input (no
    // second print, close or write may start meanwhile).
    virtual void KeepPainted() {}
};

// Reads the parameter file SelectedFilePath into ParamTable after checking that it belongs to the
// selected model ("0235") and, unless skipSpecial is not 0, asking "0348" when its special
// number differs from SpecialFlag. The file is read whole into a work table first: ParamTable,
// GroupEnabled, the table's origin and CurrentBlockValue change only when every record was read.
// A damaged file (not a regular file, longer than a full table, no parameter after the header,
// or a length that is not a whole number of records) fails with "0039" and error 321.
// With refresh 1 the window's selected page is shown again. In host-start mode 1 the edit is
// marked pending (ParamsEdited). False after any message (a run-time failure shows "0039").
bool PrmFileLoad(std::int16_t refresh, std::int16_t skipSpecial, ParamFileView* window = nullptr);

// Writes ParamTable to SelectedFilePath as a whole: the previous file is replaced only after the
// new one was written completely. False when nothing was written: PA03 blank ("0013"), a model
// text too long ("0039"), or a write failure ("0012" for file errors, else "0039").
bool PrmFileSave();

// The value and range of parameter `number` of group `group` (its GroupNo) from the file at
// `path`, with the locale's decimal symbol and without a trailing "h" on maximum and value. No
// table changes. False for an unknown group (no message), a file of another model ("0235"), or a
// record beyond the file's end, a damaged file (as for PrmFileLoad) or another run-time failure
// ("0039").
bool PrmValueRead(const std::string& path, const std::string& group, const std::string& number, std::string& minimum,
                  std::string& maximum, std::string& value);

// Prints the parameter list of the groups in use on the program's printer: the window's title,
// then per group a heading, a rule and the parameters with a rule after every tenth and at the
// group's end. A printer or file failure is raised to the caller (VbError).
void PrmPrint(ParamFileView& window);

}  // namespace twr::params
