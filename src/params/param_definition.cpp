#include "params/param_definition.h"

#include <algorithm>

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/app_state.h"
#include "app/value_text.h"
#include "params/param_tables.h"
#include "platform/text/fixed_record.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"

namespace twr::params {

std::vector<ParamDefRow> ParamDefTable;

namespace {

std::string Field(const std::string& record, ParamDefField f) {
    return text::Trim(text::RecordField(record, f.start, f.width));
}

// The definition record number of parameter `number` of the group.
std::int32_t DefinitionIndex(const app::ParamGroupRecord& group, const std::string& number) {
    return static_cast<std::int32_t>(vb::CInt(std::string_view(number))) + vb::CInt(std::string_view(group.DefStart)) -
           1;
}

std::string DefinitionPath() { return app::SpecialWorkFolder + app::ParamDefFile; }

void CloseIfOpen(int file) {
    if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
}

// Sets GroupEnabled 1..ParamGroupCount from a block row; the row names its groups in ascending order
// and an entry passed over is never matched later. Returns the number of groups opened.
int EnableBlockGroups(const app::ParamBlockRecord& block) {
    const int inBlock = vb::CInt(vb::Val(block.GroupCountInBlock));
    int j = 0;
    for (int k = 1; k <= app::ParamGroupCount; ++k) {
        if (k >= app::kParamGroupRows) vb::RaiseVbError(vb::VbErrSubscript);
        bool opened = false;
        if (j <= inBlock - 1) {
            if (j >= static_cast<int>(block.BlockGroups.size())) vb::RaiseVbError(vb::VbErrSubscript);
            const std::string entry = text::Trim(block.BlockGroups[static_cast<std::size_t>(j)]);
            opened = vb::CLng(vb::Val("&H" + entry)) + 1 == k;
        }
        GroupEnabled[static_cast<std::size_t>(k)] = opened ? 1 : 0;
        if (opened) ++j;
    }
    return j;
}

void EnableFirstGroupOnly() {
    for (int k = 1; k <= app::ParamGroupCount && k < app::kParamGroupRows; ++k) {
        GroupEnabled[static_cast<std::size_t>(k)] = k == 1 ? 1 : 0;
    }
}

void LoadParamDefTable() {
    const int file = vb::FreeFile();
    vb::Open(app::SpecialWorkFolder + app::ParamDefFile, vb::OpenMode::Random, file, kParamDefRecordLength,
             vb::OpenAccess::Read);
    try {
        const std::int64_t count = vb::RecordCount(file);
        std::vector<ParamDefRow> rows(static_cast<std::size_t>(count) + 1);
        for (std::int64_t k = 1; k <= count; ++k) {
            const ParamDefRecord r = ParseParamDefRecord(vb::ReadRecordBytes(file, k));
            rows[static_cast<std::size_t>(k)] = {r.Symbol, r.Abbrev, r.Name, r.Range, r.Unit, r.Value};
        }
        vb::Close(file);
        ParamDefTable = std::move(rows);
        app::ParamDefLoaded = 1;
    } catch (...) {
        if (vb::IsFileOpen(file)) vb::Close(file);
        throw;
    }
}

}  // namespace

const app::ParamGroupRecord* FindParamGroup(const std::string& group) {
    for (int row = 0; row < app::ParamGroupCount && row < app::kParamGroupRows; ++row) {
        if (text::Replace(app::ParamGroupTable[row].GroupNo, " ", "") == group) return &app::ParamGroupTable[row];
    }
    return nullptr;
}

ParamDefRecord ParseParamDefRecord(const std::string& recordBytes) {
    return {Field(recordBytes, kDefSymbol), Field(recordBytes, kDefAbbrev), Field(recordBytes, kDefName),
            Field(recordBytes, kDefUnit),   Field(recordBytes, kDefRange),  Field(recordBytes, kDefValue)};
}

std::int16_t LookupParameterDefinition(const std::string& group, const std::string& number, std::string& symbol,
                                       std::string& abbrev, std::string& name, std::string& unit,
                                       std::string& range, std::string& initialValue) {
    try {
        // An unknown group fails quietly, before the file is opened.
        const app::ParamGroupRecord* found = FindParamGroup(group);
        if (!found) return 0;
        if (app::ParamDefLoaded == 0) LoadParamDefTable();
        const std::int32_t index = DefinitionIndex(*found, number);
        if (index < 1 || index >= static_cast<std::int32_t>(ParamDefTable.size())) {
            throw vb::VbError(vb::VbErrSubscript);
        }
        const ParamDefRow& row = ParamDefTable[static_cast<std::size_t>(index)];
        symbol = row[0];
        abbrev = row[1];
        name = row[2];
        range = row[3];
        unit = row[4];
        initialValue = row[5];
        app::ToLocaleDecimal(range);
        app::ToLocaleDecimal(unit);
        app::ToLocaleDecimal(initialValue);
        return -1;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t ReadParameterDefinition(const std::string& group, const std::string& number, std::string& minimum,
                                     std::string& maximum, std::string& initialValue, std::int16_t& baseCode) {
    int file = 0;
    try {
        const app::ParamGroupRecord* found = FindParamGroup(group);
        if (!found) return 0;
        const std::int32_t index = DefinitionIndex(*found, number);
        if (index < 1) vb::RaiseVbError(vb::VbErrBadRecordNumber);
        file = vb::FreeFile();
        vb::Open(DefinitionPath(), vb::OpenMode::Random, file, kParamDefRecordLength, vb::OpenAccess::Read);
        if (static_cast<std::int64_t>(index - 1) * kParamDefRecordLength >= vb::Lof(file)) {
            // A record past the end of the file is reported without an error number.
            vb::Close(file);
            app::ShowMessage("0039", "0", app::kStyleExclamation, 0);
            return 0;
        }
        const ParamDefRecord record = ParseParamDefRecord(vb::ReadRecordBytes(file, index));
        vb::Close(file);
        std::string init = record.Value;
        std::string range = record.Range;
        app::ToLocaleDecimal(range);
        const app::RangeParts parts = app::SplitRangeText(range, '/');
        std::string min = text::Trim(parts.min);
        std::string max = text::Trim(parts.max);
        const std::int16_t base = (!max.empty() && max.back() == 'h') ? 2 : 1;
        if (!max.empty() && max.back() == 'h') max.pop_back();
        if (!init.empty() && init.back() == 'h') init.pop_back();
        minimum = min;
        maximum = max;
        initialValue = init;
        baseCode = base;
        return -1;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t SelectParamBlockGroups() {
    try {
        const std::string wanted = text::Replace(CurrentBlockValue, " ", "");
        int opened = 0;
        bool found = false;
        for (int row = 0; row <= 16; ++row) {
            if (text::Replace(app::ParamBlockTable[static_cast<std::size_t>(row)].BlockCode, " ", "") == wanted) {
                found = true;
                opened = EnableBlockGroups(app::ParamBlockTable[static_cast<std::size_t>(row)]);
                break;
            }
        }
        if (found && opened > 0) return -1;
        EnableFirstGroupOnly();
        return 0;
    } catch (const vb::VbError& e) {
        EnableFirstGroupOnly();
        app::ReportRunTimeError(e);
        return 0;
    }
}

std::int16_t LoadParamDefaults() {
    int file = 0;
    try {
        const std::string pa19 = text::Replace(app::ParamTable[19][1].Value, " ", "");
        CurrentBlockValue = pa19.empty() ? app::DefaultBlockSetting : pa19;
        SelectParamBlockGroups();
        const int groupCount = std::min<int>(app::ParamGroupCount, app::kParamTableGroups - 1);
        for (int g = 1; g <= groupCount; ++g) {
            for (int p = 1; p < app::kParamTableEntries; ++p) app::ParamTable[p][g] = app::ParamRecord{};
        }

        auto groupPrefix = [](int g) {
            const std::string& name = app::ParamGroupTable[static_cast<std::size_t>(g - 1)].GroupName;
            return text::Left(text::Replace(name, " ", ""), 2);
        };
        file = vb::FreeFile();
        vb::Open(DefinitionPath(), vb::OpenMode::Random, file, kParamDefRecordLength, vb::OpenAccess::Read);
        // A last record without its line end is still read.
        const std::int64_t records = (vb::Lof(file) + kParamDefRecordLength - 1) / kParamDefRecordLength;
        int g = 1;
        int p = 0;
        for (std::int64_t k = 1; k <= records && g <= groupCount; ++k) {
            const std::string bytes = vb::ReadRecordBytes(file, k);
            app::ParamRecord r;
            r.Symbol = text::RecordField(bytes, kDefSymbol.start, kDefSymbol.width);
            r.Abbrev = text::RecordField(bytes, kDefAbbrev.start, kDefAbbrev.width);
            r.Name = text::RecordField(bytes, kDefName.start, kDefName.width);
            r.Unit = text::RecordField(bytes, kDefUnit.start, kDefUnit.width);
            r.Range = text::RecordField(bytes, kDefRange.start, kDefRange.width);
            r.Value = text::RecordField(bytes, kDefValue.start, kDefValue.width);
            r.LineEnd = text::RecordField(bytes, kDefValue.start + kDefValue.width, 2);
            // The table holds hexadecimal values as bare digits: the file's "h" mark goes.
            {
                std::string v = text::RTrim(r.Value);
                if (!v.empty() && v.back() == 'h') {
                    v.pop_back();
                    r.Value = v;
                    app::PadRight(kDefValue.width, r.Value);
                }
            }
            app::ToLocaleDecimal(r.Value);
            app::ToLocaleDecimal(r.Range);
            app::ToLocaleDecimal(r.Unit);

            const std::string prefix = text::Left(r.Symbol, 2);
            if (prefix == groupPrefix(g)) {
                ++p;
            } else {
                p = 1;
                ++g;
                if (g > groupCount) break;
            }
            if (prefix != groupPrefix(g)) continue;
            if (p >= app::kParamTableEntries) vb::RaiseVbError(vb::VbErrSubscript);
            if (g == 1 && p == 19) {
                r.Value = CurrentBlockValue;
                app::PadRight(10, r.Value);
            }
            app::ParamTable[static_cast<std::size_t>(p)][static_cast<std::size_t>(g)] = std::move(r);
        }
        vb::Close(file);
        file = 0;

        // The block found by its whole four-character code sets the groups again.
        for (int row = 0; row <= 16; ++row) {
            if (app::ParamBlockTable[static_cast<std::size_t>(row)].BlockCode ==
                text::Replace(CurrentBlockValue, " ", "")) {
                EnableBlockGroups(app::ParamBlockTable[static_cast<std::size_t>(row)]);
                break;
            }
        }
        for (int k = 1; k <= groupCount; ++k) {
            if (GroupEnabled[static_cast<std::size_t>(k)] != 0) continue;
            for (int q = 1; q < app::kParamTableEntries; ++q) app::ParamTable[q][k] = app::ParamRecord{};
        }
        return -1;
    } catch (const vb::VbError& e) {
        CloseIfOpen(file);
        app::ReportRunTimeError(e);
        return 0;
    }
}

void ResetParamDefinitions() { ParamDefTable.clear(); }

}  // namespace twr::params
