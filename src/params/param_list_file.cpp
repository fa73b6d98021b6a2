#include "params/param_list_file.h"

#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/start_state.h"
#include "params/param_definition.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"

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

}  // namespace

bool ReadParamListFile(HeaParamRow& row) {
    try {
        const auto records = ParamDefFileRecords(app::SpecialWorkFolder + app::ParamDefFile);
        for (const ParamDefFileRecord& r : *records) {
            const std::string abbrev = text::Trim(r.Abbrev);
            if (WithoutMarks(abbrev) != row.Abbrev) continue;
            const std::string symbol = text::Trim(r.Symbol);
            const int group = symbol.size() >= 2 ? GroupOfLetter(symbol[1]) : -1;
            if (group < 0) return false;
            row.GroupNo = std::to_string(group);
            row.ParamNo = symbol.substr(2, 2);
            row.Range = text::Trim(r.Range);
            row.Name = text::Trim(r.Name.substr(0, r.Name.find('\0')));
            row.Unit = text::Trim(r.Unit);
            row.MarkedAbbrev = abbrev;
            return true;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ShowMessage("0039", e.description, app::kStyleExclamation, 0);
        return false;
    }
}

}  // namespace twr::params
