#include "params/param_list_file.h"

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "params/param_definition.h"
#include "params/param_file.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_file.h"

namespace twr::params {

namespace {

std::string WithoutMarks(const std::string& abbrev) {
    if (abbrev.rfind("**", 0) == 0) return abbrev.substr(2);
    if (abbrev.rfind('*', 0) == 0) return abbrev.substr(1);
    return abbrev;
}

// The group of a symbol's letter: A to F 0 to 5, S 10; -1 for any other character.
int GroupOfLetter(char letter) {
    if (letter == 'S') return 10;
    if (letter >= 'A' && letter <= 'F') return letter - 'A';
    return -1;
}

// Fills the row from a record that matched; false for a symbol that names no group.
bool FillRow(HeaParamRow& row, const std::string& symbolField, const std::string& abbrevField, const std::string& name,
             const std::string& unit, const std::string& range) {
    const std::string symbol = text::Trim(symbolField);
    const int group = symbol.size() >= 2 ? GroupOfLetter(symbol[1]) : -1;
    if (group < 0) return false;
    row.GroupNo = std::to_string(group);
    row.ParamNo = symbol.substr(2, 2);
    row.Range = text::Trim(range);
    row.Name = text::Trim(name.substr(0, name.find('\0')));
    row.Unit = text::Trim(unit);
    row.MarkedAbbrev = text::Trim(abbrevField);
    return true;
}

}  // namespace

bool ReadParamListFile(HeaParamRow& row, const std::string& path) {
    int file = 0;
    try {
        if (path.empty()) {
            const auto records = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
            for (const ParamDefFileRecord& r : *records) {
                if (WithoutMarks(text::Trim(r.Abbrev)) != row.Abbrev) continue;
                return FillRow(row, r.Symbol, r.Abbrev, r.Name, r.Unit, r.Range);
            }
            return true;
        }
        vb::CheckChosenFile(path, kParamFileLargestBytes);
        file = vb::FreeFile();
        vb::Open(path, vb::OpenMode::Random, file, kParamFileRecordLength, vb::OpenAccess::Read);
        const std::int64_t count = vb::RecordCount(file);
        bool ok = true;
        for (std::int64_t k = 2; k <= count; ++k) {
            const ParamFileRecord r = ParseParamFileRecord(vb::ReadRecordBytes(file, k));
            if (WithoutMarks(text::Trim(r.Abbrev)) != row.Abbrev) continue;
            ok = FillRow(row, r.Symbol, r.Abbrev, r.Name, r.Unit, r.Range);
            break;
        }
        vb::Close(file);
        return ok;
    } catch (const vb::VbError& e) {
        if (file != 0 && vb::IsFileOpen(file)) vb::Close(file);
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
        return false;
    }
}

bool LookupInitialValue(HeaParamRow& row) {
    try {
        const auto records = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
        for (const ParamDefFileRecord& r : *records) {
            if (WithoutMarks(text::Trim(r.Abbrev)) != row.Abbrev) continue;
            std::string value = text::Trim(r.Value);
            // A hexadecimal initial value is written with a final "h" in the file; the value
            // texts (and the amplifier) take the digits alone.
            if (!value.empty() && value.back() == 'h') value.pop_back();
            row.Value = text::ToLocaleDecimalText(value);
            return true;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
        return false;
    }
}

}  // namespace twr::params
