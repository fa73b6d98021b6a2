#include "params/param_definition.h"

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/start_state.h"
#include "app/value_text.h"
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

ParamDefRecord ParseParamDefRecord(const std::string& recordBytes) {
    return {Field(recordBytes, kDefSymbol), Field(recordBytes, kDefAbbrev), Field(recordBytes, kDefName),
            Field(recordBytes, kDefUnit),   Field(recordBytes, kDefRange),  Field(recordBytes, kDefValue)};
}

std::int16_t LookupParameterDefinition(const std::string& group, const std::string& number, std::string& symbol,
                                       std::string& abbrev, std::string& name, std::string& unit,
                                       std::string& range, std::string& initialValue) {
    try {
        const app::ParamGroupRecord* found = nullptr;
        for (int row = 0; row < app::ParamGroupCount && row < app::kParamGroupRows; ++row) {
            if (text::Replace(app::ParamGroupTable[row].GroupNo, " ", "") == group) {
                found = &app::ParamGroupTable[row];
                break;
            }
        }
        // An unknown group fails quietly, before the file is opened.
        if (!found) return 0;
        if (app::ParamDefLoaded == 0) LoadParamDefTable();
        const std::int32_t index = static_cast<std::int32_t>(vb::CInt(std::string_view(number))) +
                                   vb::CInt(std::string_view(found->DefStart)) - 1;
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

void ResetParamDefinitions() { ParamDefTable.clear(); }

}  // namespace twr::params
