/*
 * Prepares what a multi-axis parameter grid shows and changes: definition tables per amplifier
 * kind, the groups open to each axis, the grid rows, and value copies between axes.
 * ReadMultiAxisDefinitions loads the tables through an index file, then selects the shown kind and
 * computes the axis access. ChooseShownBlock decides which groups the tabs stand for, and
 * BuildMltGrid joins that choice with the definitions and the values in MultiAxisParamTable.
 * BuildMltBlockTable has to run before BuildMltGrid, which returns an empty fill while
 * MltBlockTable is empty. Bad fields raise run-time errors, which ReadMultiAxisDefinitions reports
 * and the other functions pass on to their callers.
 */
#include "params/multi_axis.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <type_traits>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/value_text.h"
#include "comm/comm_objects.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

namespace twr::params {

// Indexed by group row, then axis column; 1 means the axis has the group. Rows follow the tabs
// (row = tab - 1), so PO and PS are stored three rows below their position in ParamGroupTable.
std::array<std::array<std::int16_t, kAxisColumns>, kAxisGroupRows> AxisGroupEnabled{};
bool MltParamChanged = false;
bool MltParamActive = false;
bool MltGridSizesSaved = false;
// Entry 0 is a copy of ParamBlockTable[0], whether that record is offered or not, because
// BuildMltGrid falls back on it.
std::vector<app::ParamBlockRecord> MltBlockTable;

namespace {

namespace fs = std::filesystem;

constexpr int kBlockSearchRecords = 17;  // records 0-16 take part in a block search
constexpr int kIndexRecordLength = 111;
// Bounds both the group positions walked in ParamGroupTable and the slots of a definition table,
// which are used from 1.
constexpr int kMaxGroupSlots = 11;
constexpr int kMaxDefsPerGroup = 64;

std::string Prefix2(const std::string& text) { return text.substr(0, std::min<std::size_t>(2, text.size())); }

// Groups with these prefixes have no tab and no slot in a definition table, yet they take up
// positions in ParamGroupTable. That is why positions and tabs drift apart by three after them.
bool IsHostOnlyPrefix(const std::string& two) { return two == "PG" || two == "PH" || two == "PJ"; }

// An index outside the table gives an empty name, so callers can pass one computed from a tab
// without checking it. Names are compared elsewhere with their leading blank, as in " PJ".
std::string GroupName(int g) {
    if (g < 0 || g >= app::kParamGroupRows) return {};
    return app::ParamGroupTable[static_cast<std::size_t>(g)].GroupName;
}

// A decimal number of the field, or run-time error 13 for a field that is not one.
int StrictDecimal(const std::string& field) {
    const std::string t = text::Trim(field);
    // Signs and decimal points are refused along with letters, and four digits at most keep
    // std::stoi in range: " 12 " gives 12, "-1" raises error 13.
    if (t.empty() || t.size() > 4 ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isdigit(c); })) {
        vb::RaiseVbError(vb::VbErrTypeMismatch);
    }
    return std::stoi(t);
}

// A group position of a block's list: hexadecimal 0-11, else run-time error 13 or 9.
int GroupPosition(const std::string& entry) {
    // Blanks are removed anywhere in the entry, so " A" is read as group 10.
    const std::string t = text::Replace(entry, " ", "");
    if (t.empty() || t.size() > 2 ||
        !std::all_of(t.begin(), t.end(), [](unsigned char c) { return std::isxdigit(c); })) {
        vb::RaiseVbError(vb::VbErrTypeMismatch);
    }
    const int g = std::stoi(t, nullptr, 16);
    if (g >= app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
    return g;
}

int GroupCountOf(const app::ParamBlockRecord& record) {
    const int count = StrictDecimal(record.GroupCountInBlock);
    // Checked here so that callers can index BlockGroups with every position below the returned
    // count.
    if (count > static_cast<int>(record.BlockGroups.size())) vb::RaiseVbError(vb::VbErrSubscript);
    return count;
}

// The clamp keeps loops over the model's groups inside ParamGroupTable whatever the count variable
// holds.
int ModelGroupCount() { return std::clamp<int>(app::ParamGroupCount, 0, app::kParamGroupRows); }

// Value 18 of group 0 holds the station's block setting. The grid shows the same value as row 19
// of tab 1, since rows and tabs count from 1.
std::string BlockSettingOf(int station) { return MultiAxisParamTable.At(station, 0, 18); }

// The station index of a host station list entry (number 1-33), else run-time error 9.
int StationOfEntry(const std::string& entry) {
    // Entry "1" is station index 0. A blank entry raises error 13 in StrictDecimal, so callers
    // that accept gaps in the list test for blanks first.
    const int number = StrictDecimal(entry);
    if (number < 1 || number > kStationCount) vb::RaiseVbError(vb::VbErrSubscript);
    return number - 1;
}

// Capped at the columns of AxisGroupEnabled, so an axis index below this count is valid for both
// the list and the array.
int AxisCount() { return std::min<int>(static_cast<int>(app::HostStationList.size()), kAxisColumns); }

std::string AxisEntry(int k) {
    return k < static_cast<int>(app::HostStationList.size()) ? app::HostStationList[static_cast<std::size_t>(k)]
                                                             : std::string();
}

// The column one axis gets, computed in full before anything is written.
void ComputeAxisColumn(int a, GroupAccessForm form) {
    const int s = StationOfEntry(AxisEntry(a));
    // The Load form compares the trimmed setting with the four-character block codes. The other
    // form compares it as stored, so blanks around it count.
    const std::string code = form == GroupAccessForm::Load ? text::Trim(BlockSettingOf(s)) : BlockSettingOf(s);
    std::array<std::int16_t, kAxisGroupRows> column{};
    // Starts from the current column, so rows the steps below do not reach keep their value. An
    // error raised on the way leaves AxisGroupEnabled as it was.
    for (int r = 0; r < kAxisGroupRows; ++r) column[static_cast<std::size_t>(r)] = AxisGroupEnabled[r][a];
    int found = -1;
    for (int b = 0; b < kBlockSearchRecords && b < app::kParamBlockRows; ++b) {
        if (app::ParamBlockTable[static_cast<std::size_t>(b)].BlockCode.substr(0, 4) == code) {
            found = b;
            break;
        }
    }
    if (found >= 0) {
        const app::ParamBlockRecord& record = app::ParamBlockTable[static_cast<std::size_t>(found)];
        const int count = GroupCountOf(record);
        int p = 0;
        // Merges the block's group list with the model's groups; p moves on only when the listed
        // position equals g, so the list has to be ascending. A list 0, 1, 3 sets rows 0 and 1,
        // clears 2, sets 3 and clears the rest up to the model's group count.
        for (int g = 0; g < ModelGroupCount(); ++g) {
            if (p >= count) {
                column[static_cast<std::size_t>(g)] = 0;
                continue;
            }
            const int listed = GroupPosition(record.BlockGroups[static_cast<std::size_t>(p)]);
            if (listed != g) {
                column[static_cast<std::size_t>(g)] = 0;
                continue;
            }
            const std::string name = GroupName(g);
            // A listed group without a tab is switched off but still used up, otherwise p would
            // stay on it and the groups after it would be lost.
            if (name == " PJ" || name == " PH" || name == " PG") {
                column[static_cast<std::size_t>(g)] = 0;
            } else if (name == " PS" || name == " PO") {
                // PO and PS go into the row of their tab: position 9 sets row 6. That row was
                // already handled when g was 6, so the ascending order keeps this 1 from being
                // cleared again.
                if (listed - 3 < 0) vb::RaiseVbError(vb::VbErrSubscript);
                column[static_cast<std::size_t>(listed - 3)] = 1;
            } else {
                column[static_cast<std::size_t>(listed)] = 1;
            }
            ++p;
        }
    } else if (form == GroupAccessForm::Load) {
        // An unknown block on loading switches on the first group of the first block record and
        // leaves the other rows alone. With the other form nothing changes.
        column[static_cast<std::size_t>(GroupPosition(app::ParamBlockTable[0].BlockGroups[0]))] = 1;
    }
    for (int r = 0; r < kAxisGroupRows; ++r) AxisGroupEnabled[r][a] = column[static_cast<std::size_t>(r)];
}

// A definition file's records; a missing file reads as empty, a missing folder or a folder in
// place of the file raises the path errors.
std::vector<ParamDefFileRecord> DefinitionRecords(const std::string& path) {
    std::error_code ec;
    const fs::path p(path);
    // Tested before the existence check, because a folder also exists and would otherwise be read
    // as a file.
    if (fs::is_directory(p, ec)) vb::RaiseVbError(vb::VbErrPathFileAccess);
    const fs::path folder = p.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, ec)) vb::RaiseVbError(vb::VbErrPathNotFound);
    if (!fs::exists(p, ec)) return {};
    const auto records = ParamDefFileRecords(path);
    std::vector<ParamDefFileRecord> whole;
    for (const auto& r : *records) {
        // Records not marked Whole are dropped, so the walk sees complete fields only.
        if (r.Whole) whole.push_back(r);
    }
    return whole;
}

// Walks one definition file against ParamGroupTable and stores its records into `table` (nullptr:
// walked, nothing stored).
void LoadDefinitionFile(const std::string& path, MltDefTable* table) {
    const std::vector<ParamDefFileRecord> records = DefinitionRecords(path);
    // p is the position in ParamGroupTable, t the slot in the table and m the row within the
    // group. For groups X, PG, Y the records of X go to slot 1, those of PG are passed over, and Y
    // starts at slot 2, row 1.
    int p = 0;
    int t = 1;
    int m = 0;
    for (ParamDefFileRecord record : records) {
        app::ToLocaleDecimal(record.Unit);
        app::ToLocaleDecimal(record.Range);
        const std::string prefix = Prefix2(record.Symbol);
        // A prefix that differs from the current group's starts the next group. Each mismatch
        // moves exactly one position on, so the file has to follow the order of ParamGroupTable.
        if (prefix == Prefix2(text::Replace(GroupName(p), " ", ""))) {
            ++m;
        } else {
            m = 1;
            if (!IsHostOnlyPrefix(prefix)) ++t;
            ++p;
            // Beyond the last group position the rest of the file is ignored without an error.
            if (p >= kMaxGroupSlots) break;
        }
        if (IsHostOnlyPrefix(prefix)) continue;
        // A record that does not match even after the step is dropped.
        if (prefix != Prefix2(text::Replace(GroupName(p), " ", ""))) continue;
        // A 65th record in one group raises error 9 instead of writing past the row array.
        if (m > kMaxDefsPerGroup || t > kMaxGroupSlots) vb::RaiseVbError(vb::VbErrSubscript);
        if (table) (*table)[static_cast<std::size_t>(t)][static_cast<std::size_t>(m)] = record;
    }
}

// Fields are filled with blanks to their file width rather than left empty. A Symbol that trims to
// nothing marks the end of a group for CopyKindDefinitions and PrmInitRead.
ParamDefFileRecord BlankRecord() {
    ParamDefFileRecord r;
    r.Symbol.assign(static_cast<std::size_t>(kDefSymbol.width), ' ');
    r.Abbrev.assign(static_cast<std::size_t>(kDefAbbrev.width), ' ');
    r.Name.assign(static_cast<std::size_t>(kDefName.width), ' ');
    r.Unit.assign(static_cast<std::size_t>(kDefUnit.width), ' ');
    r.Range.assign(static_cast<std::size_t>(kDefRange.width), ' ');
    r.Value.assign(static_cast<std::size_t>(kDefValue.width), ' ');
    r.LineEnd = "  ";
    return r;
}

// One index record of a multi-axis kind. The type and sub-kind are kept as cut from the record,
// and the type is trimmed only when its slot is chosen.
struct IndexEntry {
    std::string fileName;
    std::string typeText;
    std::string subKindText;
};

std::string Field(const std::string& record, std::size_t offset, std::size_t width) {
    // std::string::substr throws when the offset lies beyond the end, so a short record gives an
    // empty field instead.
    return offset < record.size() ? record.substr(offset, width) : std::string();
}

}  // namespace

void BuildMltBlockTable() {
    MltBlockTable.clear();
    MltBlockTable.push_back(app::ParamBlockTable[0]);
    // Starts at 1 because record 0 is already in, and stops at kMltBlockEntries even if more
    // records are offered.
    for (int r = 1; r < app::kParamBlockRows && static_cast<int>(MltBlockTable.size()) < kMltBlockEntries; ++r) {
        const app::ParamBlockRecord& record = app::ParamBlockTable[static_cast<std::size_t>(r)];
        if (record.Offered.substr(0, 1) == "1") MltBlockTable.push_back(record);
    }
}

void ComputeAxisGroupEnabled(GroupAccessForm form) {
    const int count = AxisCount();
    for (int a = 0; a < count; ++a) {
        // A blank entry is a gap in the station list; its column keeps its earlier values.
        if (text::Replace(AxisEntry(a), " ", "").empty()) continue;
        ComputeAxisColumn(a, form);
    }
    if (form != GroupAccessForm::Load) return;
    // Loading also clears the columns behind the station list, so axes of a longer earlier list do
    // not stay enabled: with 3 stations, columns 3 to 31 are cleared.
    for (int a = static_cast<int>(app::HostStationList.size()); a <= 31; ++a) {
        for (int g = 0; g < ModelGroupCount(); ++g) AxisGroupEnabled[g][a] = 0;
    }
}

// Returns the tab from 1 to 8, or 0 for a group without one. Position 0 gives tab 1, while PO and
// PS get tabs 7 and 8 by name; another group at position 8 or above gets none.
int TabOfGroup(int g) {
    const std::string name = GroupName(g);
    if (name == " PJ" || name == " PH" || name == " PG") return 0;
    if (name == " PO") return 7;
    if (name == " PS") return 8;
    return g + 1 <= 8 ? g + 1 : 0;
}

// Looks for the listed axis whose block has the most groups, so that the tabs cover the widest
// block in use.
ShownBlock ChooseShownBlock() {
    int best = 0;
    int chosen = 0;
    bool unsure = false;
    for (int k = 0; k < AxisCount(); ++k) {
        const std::string entry = AxisEntry(k);
        if (text::Trim(entry).empty()) continue;
        const int s = StationOfEntry(entry);
        const std::string code = text::Trim(BlockSettingOf(s));
        bool found = false;
        for (int b = 0; b < kBlockSearchRecords; ++b) {
            const app::ParamBlockRecord& record = app::ParamBlockTable[static_cast<std::size_t>(b)];
            const int count = app::LeadingNumber(record.GroupCountInBlock);
            // Only a larger group count replaces the choice. An axis that does not raise it,
            // whether its block is unknown or just no larger, sets unsure.
            if (record.BlockCode.substr(0, 4) == code && count > 0 && count > best) {
                best = count;
                chosen = b;
                found = true;
                break;
            }
        }
        if (!found) unsure = true;
    }
    // The fallback applies only while record 0 or 1 is chosen; a choice further down the table
    // stands even when unsure is set.
    ShownBlock shown;
    // With no axis listed (the window opened outside a host start) the first record's groups
    // name the tabs, as for an axis whose block is not known.
    if ((unsure || best == 0) && (chosen == 0 || chosen == 1)) {
        chosen = 0;
        best = app::LeadingNumber(app::ParamBlockTable[0].GroupCountInBlock);
    }
    const app::ParamBlockRecord& record = app::ParamBlockTable[static_cast<std::size_t>(chosen)];
    shown.record = chosen;
    shown.groupCount = best;
    shown.blockSetting = record.BlockCode.substr(0, 4);
    // LeadingNumber does not check the count against the list as GroupCountOf does, so it is
    // limited here before indexing.
    const int entries = std::min<int>(best, static_cast<int>(record.BlockGroups.size()));
    for (int p = 0; p < entries; ++p) {
        const int g = GroupPosition(record.BlockGroups[static_cast<std::size_t>(p)]);
        const int tab = TabOfGroup(g);
        // Tabs that get no group keep the default of ShownBlock; BuildMltGrid shows no rows for a
        // negative entry.
        if (tab >= 1) shown.tabGroup[static_cast<std::size_t>(tab)] = g;
    }
    return shown;
}

void ClearDefTable(MltDefTable& table) {
    const ParamDefFileRecord blank = BlankRecord();
    for (auto& group : table) group.fill(blank);
}

// Slots 0 to 3 are the sub-kinds of type 21, slot 4 is type 22 and slot 5 type 24.
// ReadMultiAxisDefinitions chooses slots by the same rule from the index texts, so both must
// change together.
int KindSlotOf(int amplifierType, int subKind) {
    if (amplifierType == 21 && subKind >= 0 && subKind <= 3) return subKind;
    if (amplifierType == 22) return 4;
    if (amplifierType == 24) return 5;
    return -1;
}

// Allocates every kind's table up front, so the other functions use these pointers without a null
// test.
MultiAxisDefinitions::MultiAxisDefinitions() : MltParamDefs(std::make_unique<MltDefTable>()) {
    for (auto& table : KindParamDefs) {
        table = std::make_unique<MltDefTable>();
        ClearDefTable(*table);
    }
    ClearDefTable(*MltParamDefs);
}

std::int16_t ReadMultiAxisDefinitions(MultiAxisDefinitions& defs) {
    try {
        // Cleared before anything can fail, so a read that breaks off leaves blank or partly
        // filled tables, not those of an earlier read.
        for (auto& table : defs.KindParamDefs) ClearDefTable(*table);
        ClearDefTable(*defs.MltParamDefs);
        defs.SpecialParamDefs.clear();
        if (app::SpecialSetActive) {
            for (std::size_t i = 0; i < app::SpecialSetList.size(); ++i) {
                // One table per entry of SpecialSetList, at the same index; the file names and the
                // lookup in CopyKindDefinitions rely on that pairing.
                defs.SpecialParamDefs.push_back(std::make_unique<MltDefTable>());
                ClearDefTable(*defs.SpecialParamDefs.back());
            }
        }
        // The index: the multi-axis kinds' definition files, and the file of each special set.
        const fs::path folder(app::DataFolder);
        std::error_code ec;
        if (!app::DataFolder.empty() && !fs::is_directory(folder, ec)) vb::RaiseVbError(vb::VbErrPathNotFound);
        std::vector<IndexEntry> entries;
        std::vector<std::string> specialFiles(defs.SpecialParamDefs.size());
        const std::string indexPath = app::DataFolder + "paramet.idx";
        std::string bytes;
        if (fs::exists(indexPath, ec)) {
            if (fs::is_directory(indexPath, ec)) vb::RaiseVbError(vb::VbErrPathFileAccess);
            bytes = text::ReadFileBytes(indexPath);
        }
        // The division drops an incomplete record at the end: 250 bytes give 2 records, and the
        // last 28 bytes are ignored.
        const std::size_t count = bytes.size() / kIndexRecordLength;
        for (std::size_t r = 0; r < count; ++r) {
            const std::string record = bytes.substr(r * kIndexRecordLength, kIndexRecordLength);
            const std::string type = text::Replace(Field(record, 0, 2), " ", "");
            // A type field that is not a number raises error 13 and ends the whole read, even in a
            // record of another kind.
            const int typeNumber = StrictDecimal(type);
            if (typeNumber != 21 && typeNumber != 22 && typeNumber != 24) continue;
            const std::string subKind = Field(record, 3, 1);
            const std::string fileName = text::Replace(Field(record, 9, 20), " ", "");
            entries.push_back({fileName, Field(record, 0, 2), subKind});
            for (std::size_t i = 0; i < specialFiles.size(); ++i) {
                const app::SpecialSetEntry& set = app::SpecialSetList[i];
                // If several index records fit a special set, the last one wins.
                if (set.typeText == type && set.unitText == text::Replace(subKind, " ", "")) specialFiles[i] = fileName;
            }
        }
        for (const IndexEntry& entry : entries) {
            const std::string type = text::Trim(entry.typeText);
            int slot = -1;
            if (type == "21") {
                // A type 21 entry with another sub-kind keeps slot -1. Its file is still walked,
                // so its errors are still raised, but nothing is stored.
                if (entry.subKindText.size() == 1 && entry.subKindText[0] >= '0' && entry.subKindText[0] <= '3') {
                    slot = entry.subKindText[0] - '0';
                }
            } else if (type == "22") {
                slot = 4;
            } else if (type == "24") {
                slot = 5;
            }
            LoadDefinitionFile(app::DataFolder + entry.fileName,
                               slot >= 0 ? defs.KindParamDefs[static_cast<std::size_t>(slot)].get() : nullptr);
        }
        for (std::size_t i = 0; i < defs.SpecialParamDefs.size(); ++i) {
            LoadDefinitionFile(app::SpecialSetList[i].workFolder + specialFiles[i], defs.SpecialParamDefs[i].get());
        }
        // Has to follow the loads, since it copies from the tables just filled. An error here or
        // in the access computation also makes the read return 0.
        CopyKindDefinitions(defs, app::AmplifierType, app::AmplifierSubKind, comm::CurrentStationKey);
        ComputeAxisGroupEnabled(GroupAccessForm::Load);
    } catch (const vb::VbError& error) {
        app::ReportFileError(error);
        return 0;
    }
    return -1;
}

void CopyKindDefinitions(MultiAxisDefinitions& defs, std::int16_t amplifierType, std::int16_t subKind,
                         const std::string& stationKey) {
    defs.ShownAmplifierType = amplifierType;
    defs.ShownSubKind = subKind;
    // Cleared first: rows a kind does not have must not keep another kind's names and ranges.
    ClearDefTable(*defs.MltParamDefs);
    const MltDefTable* source = nullptr;
    std::int16_t setNumber = 0;
    if (app::SpecialSetActive) {
        const auto station = std::find_if(app::SpecialStationTable.begin(), app::SpecialStationTable.end(),
                                          [&](const app::SpecialStationEntry& e) { return e.key == stationKey; });
        if (station == app::SpecialStationTable.end()) {
            // A station missing from the table of special stations ends the copy after the
            // message, with the shown table left blank.
            app::ShowMessage("0039", "9", app::kStyleExclamation, 0);
            return;
        }
        setNumber = station->specialNumber;
    }
    // Set number 0 means the station uses the ordinary table of its kind, even while special sets
    // are active.
    if (setNumber != 0) {
        for (std::size_t i = 0; i < app::SpecialSetList.size() && i < defs.SpecialParamDefs.size(); ++i) {
            if (app::SpecialSetList[i].specialNumber == setNumber) {
                source = defs.SpecialParamDefs[i].get();
                break;
            }
        }
    } else {
        const int slot = KindSlotOf(amplifierType, subKind);
        if (slot >= 0) source = defs.KindParamDefs[static_cast<std::size_t>(slot)].get();
    }
    if (!source) return;
    for (int t = 1; t <= kMaxGroupSlots; ++t) {
        for (int m = 1; m <= kMaxDefsPerGroup; ++m) {
            const ParamDefFileRecord& entry = (*source)[static_cast<std::size_t>(t)][static_cast<std::size_t>(m)];
            // The first blank symbol ends the group; the rows after it stay blank from the
            // clearing above.
            if (text::Trim(entry.Symbol).empty()) break;
            (*defs.MltParamDefs)[static_cast<std::size_t>(t)][static_cast<std::size_t>(m)] = entry;
        }
    }
}

int KindRowCount(int tab) {
    int g = tab - 1;
    // Tabs 7 and 8 first land on positions 6 and 7. If that position holds a group without a tab,
    // the tab's own group lies three further on, as with tab 7 and position 9.
    if (IsHostOnlyPrefix(Prefix2(text::Replace(GroupName(g), " ", "")))) g = tab + 2;
    if (g < 0 || g >= app::kParamGroupRows) return 0;
    return std::clamp<int>(app::LeadingNumber(app::ParamGroupTable[static_cast<std::size_t>(g)].ParamCount), 0,
                           kMaxDefsPerGroup);
}

MltGridFill BuildMltGrid(int tab, const ShownBlock& shown, const MltDefTable& defs,
                         const std::array<std::string, kAxisColumns>& axisBlockSettings) {
    MltGridFill fill;
    // Every enabled block is searched, so the last of thirteen finds its own groups.
    const app::ParamBlockRecord* entry = nullptr;
    for (const app::ParamBlockRecord& record : MltBlockTable) {
        if (record.BlockCode.substr(0, 4) == shown.blockSetting.substr(0, 4)) {
            entry = &record;
            break;
        }
    }
    // A block that is not in the table is treated like the first entry, so the header is still
    // painted if that entry has groups.
    if (!entry && !MltBlockTable.empty()) entry = &MltBlockTable[0];
    if (!entry || app::LeadingNumber(entry->GroupCountInBlock) <= 0) return fill;
    fill.paintHeader = true;
    // Leaves after paintHeader is set, so a tab without a group shows a header and no rows.
    if (tab < 1 || tab > 8 || shown.tabGroup[static_cast<std::size_t>(tab)] < 0) return fill;
    // Block 000A limits the grid to one row, the block setting itself, on tab 1 at row 19.
    const bool restricted = text::Trim(shown.blockSetting) == "000A";
    if (restricted && tab != 1) return fill;
    bool lateGroup = false;
    for (int l = 1; l <= kMaxDefsPerGroup; ++l) {
        const ParamDefFileRecord& def = defs[static_cast<std::size_t>(tab)][static_cast<std::size_t>(l)];
        const std::string prefix = Prefix2(def.Symbol);
        // Stays set for the rest of the tab and moves the name lookup three positions up: on tab 7
        // a PO record is compared with the group at position 9.
        if (prefix == "PS" || prefix == "PO") lateGroup = true;
        if (restricted && l != 19) continue;
        const std::string group = text::Trim(GroupName(lateGroup ? tab + 2 : tab - 1));
        // Ends at the first record of another group. A blank record ends it too, because its two
        // blanks match no trimmed group name.
        if (!restricted && (group.size() < 2 || prefix != group.substr(0, 2))) break;
        MltGridRow row;
        row.row = l;
        row.fields = {def.Symbol, def.Abbrev, def.Name, text::Trim(def.Unit), text::Trim(def.Range)};
        // One more than the row number, so the restricted case reports 20 rows although only row
        // 19 is filled.
        fill.rows = l + 1;
        for (int k = 0; k < AxisCount(); ++k) {
            const std::string station = AxisEntry(k);
            if (text::Trim(station).empty()) continue;
            const int s = StationOfEntry(station);
            // The restricted row lists the setting of every axis in the list without asking
            // AxisGroupEnabled.
            if (restricted) {
                row.axisValues.emplace_back(k, text::Trim(BlockSettingOf(s)));
                continue;
            }
            if (AxisGroupEnabled[static_cast<std::size_t>(tab - 1)][static_cast<std::size_t>(k)] != 1) continue;
            if (text::Trim(axisBlockSettings[static_cast<std::size_t>(k)]) == "000A") {
                // An axis on block 000A shows just its block setting, even when the shown block is
                // a wider one.
                if (tab == 1 && l == 19) row.axisValues.emplace_back(k, text::Trim(BlockSettingOf(s)));
            } else {
                // Tab and row count from 1 and the value table from 0, so row 19 of tab 1 reads
                // value 18 of group 0.
                const std::string value = text::Trim(MultiAxisParamTable.At(s, tab - 1, l - 1));
                row.axisValues.emplace_back(k, value);
                const std::string range = text::Trim(def.Range);
                // Empty values, values that begin with "---" and definitions without a range are
                // not checked. A result other than 1 lists the axis as out of range.
                if (!range.empty() && !value.empty() && value.rfind("---", 0) != 0 &&
                    app::ParseValueText(range, value) != 1) {
                    row.outOfRange.push_back(k);
                }
            }
        }
        fill.filled.push_back(std::move(row));
        if (restricted) break;
    }
    return fill;
}

AxisCopyOutcome CopyAxisValues(int source, int target) {
    AxisCopyOutcome out;
    if (source == target) return out;
    // An index outside the list gives a default entry instead of an error, so two axes without an
    // entry compare as equal.
    const auto listed = [](const auto& list, int k) {
        using Entry = typename std::decay_t<decltype(list)>::value_type;
        return k >= 0 && k < static_cast<int>(list.size()) ? list[static_cast<std::size_t>(k)] : Entry{};
    };
    const bool otherSet = app::SpecialSetActive && listed(app::SpecialStationTable, source).specialNumber !=
                                                       listed(app::SpecialStationTable, target).specialNumber;
    if (listed(app::HostStationModels, source) != listed(app::HostStationModels, target) || otherSet) {
        out.verdict = AxisCopyVerdict::OtherKind;
        return out;
    }
    out.verdict = AxisCopyVerdict::Copied;
    // Both indexes are used below as columns of AxisGroupEnabled, so they are checked before
    // anything is changed.
    if (source < 0 || target < 0 || source >= kAxisColumns || target >= kAxisColumns) {
        vb::RaiseVbError(vb::VbErrSubscript);
    }
    const int from = StationOfEntry(AxisEntry(source));
    const int to = StationOfEntry(AxisEntry(target));
    // Kept as a copy because the loop may overwrite the setting, and the comparison at the end
    // needs the old one.
    const std::string blockBefore = BlockSettingOf(to);
    const std::string sourceBlock = text::Replace(BlockSettingOf(from), " ", "");
    const std::string targetBlock = text::Replace(blockBefore, " ", "");
    // In these cases group 0 passes on only its block setting, and the target keeps its other
    // values of that group.
    const bool blockOnly = text::Left(targetBlock, 1) == "1" || targetBlock == "000A" || sourceBlock == "000A";
    // Set before the first value moves: a copy cut short by a fault is still saved or asked about.
    MltParamChanged = true;
    app::ParamsEdited = true;
    for (int g = 0; g <= 7; ++g) {
        // A group is copied only if both axes have it; groupsCopied leaves the others out.
        if (AxisGroupEnabled[static_cast<std::size_t>(g)][static_cast<std::size_t>(target)] != 1 ||
            AxisGroupEnabled[static_cast<std::size_t>(g)][static_cast<std::size_t>(source)] != 1) {
            continue;
        }
        if (g == 0 && blockOnly) {
            MultiAxisParamTable.At(to, 0, 18) = BlockSettingOf(from);
        } else {
            // For group 0 this includes value 18, so a full copy also gives the target the
            // source's block.
            for (int n = 0; n < 64; ++n) MultiAxisParamTable.At(to, g, n) = MultiAxisParamTable.At(from, g, n);
        }
        ++out.groupsCopied;
    }
    if (BlockSettingOf(to) != blockBefore) {
        out.blockChanged = true;
        // Done after the loop, so the groups copied are those the target had under its old block.
        ComputeAxisColumn(target, GroupAccessForm::Load);
    }
    return out;
}

// Returns the shared state to its starting values. The definition tables belong to the caller's
// MultiAxisDefinitions and are not touched.
void ResetMultiAxis() {
    for (auto& row : AxisGroupEnabled) row.fill(0);
    MltParamChanged = false;
    MltParamActive = false;
    MltGridSizesSaved = false;
    MltBlockTable.clear();
}

std::int32_t PrmInitRead(int station, MltDefTable& defs) {
    // Taken before the loop, because group 0 includes the block setting and its default would
    // overwrite it. The setting is put back at the end, so the station keeps its block.
    std::string block = text::Trim(MultiAxisParamTable.At(station, 0, 18));
    if (block.empty()) block = text::Trim(app::DefaultBlockSetting);
    for (int g = 1; g <= kGroupSlots; ++g) {
        for (int m = 1; m < kStationParams; ++m) {
            ParamDefFileRecord& def = defs[static_cast<std::size_t>(g)][static_cast<std::size_t>(m)];
            if (text::Trim(def.Symbol).empty()) break;
            // def refers to the caller's table, so the converted value stays there after the call.
            app::ToLocaleDecimal(def.Value);
            std::string value = text::Trim(def.Value);
            // A trailing h is cut off before the value is padded to ten characters: "1Fh" is
            // stored as "1F" and eight blanks.
            if (!value.empty() && value.back() == 'h') value.pop_back();
            value = text::Left(value + std::string(10, ' '), 10);
            MultiAxisParamTable.At(station, g - 1, m - 1) = value;
        }
    }
    MultiAxisParamTable.At(station, 0, 18) = text::Left(block + std::string(10, ' '), 10);
    app::ParamsEdited = true;
    // Recomputes the columns of every listed axis, not just this station's. Errors leave as
    // exceptions, so -1 is the only value returned.
    ComputeAxisGroupEnabled(GroupAccessForm::InitialValues);
    return -1;
}

}  // namespace twr::params
