/*
 * Works out which tuning items apply in the current situation and gathers the symbol, abbreviation
 * and unit of every item. BuildTuningParamLists fills the text table from the parameter
 * definitions, chooses the gain and command-filter lists from the shared window mode and
 * control-mode digit, and then reads items 29 and 30 from the amplifier to choose the last two
 * lists. The panel turns each list into rows in list order, so the order of the numbers is the
 * order on screen, and it fetches the labels through TuningText.
 */
#include "tuning/tuning_lists.h"

#include <algorithm>

#include "app/message_service.h"
#include "app/shared_tables.h"
#include "params/param_definition.h"
#include "platform/text/vb_error.h"
#include "tuning/tuning_controller.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

namespace {

// Reads a tuning mode item of the amplifier as four characters ("2" stays as it is).
bool TuningListsReadModeItem(int item, std::string& mode) {
    LONG code = 0;
    if (!ReadTuningItem(item, mode, code)) {
        ReportItemReadFailure(code);
        return false;
    }
    // Only a three-character text is padded: "002" becomes "0002", the form BuildTuningParamLists
    // compares with. Any other length passes unchanged, so "2" would match no case there and leave
    // the list empty.
    if (mode.size() == 3) mode = "0" + mode;
    return true;
}

}  // namespace

const std::string& TuningText(const TuningParamLists& lists, int item, int column) {
    // The sign is tested before the cast, which would turn a negative item into a huge index.
    if (item < 1 || static_cast<std::size_t>(item) >= lists.texts.size() || column < 1 || column > 4)
        vb::RaiseVbError(vb::VbErrSubscript);
    return lists.texts[static_cast<std::size_t>(item)][static_cast<std::size_t>(column)];
}

bool InManualMode() { return TuningWindowMode != 0 && TuningWindowMode == TuningModeCodes.Manual; }

std::string LastChar(const std::string& value) {
    return value.empty() ? std::string() : value.substr(value.size() - 1);
}

bool BuildTuningParamLists(TuningParamLists& lists) {
    try {
        lists = {};
        // Row 0 counts in the table's size: 41 entries give rows = 40 and a text table of 41 rows,
        // so an item number is its own index. An empty table gives -1, and the loop does not run.
        const int rows = static_cast<int>(app::TuningParamTable.size()) - 1;
        lists.texts.assign(static_cast<std::size_t>(std::max(rows, 0) + 1), {});
        for (int item = 1; item <= rows; ++item) {
            const std::string& group = app::ParamListCell(app::TuningParamTable, item, 4);
            const std::string& number = app::ParamListCell(app::TuningParamTable, item, 1);
            std::string symbol, abbrev, name, unit, range, initial;
            // The lookup signals success with -1; any other result ends the build.
            if (params::LookupParameterDefinition(group, number, symbol, abbrev, name, unit, range, initial) != -1) {
                // An unknown group fails without a word of its own: the user learns why nothing opens.
                if (params::FindParamGroup(group) == nullptr) app::ReportRunTimeError(vb::VbError(vb::VbErrSubscript));
                return false;
            }
            auto& row = lists.texts[static_cast<std::size_t>(item)];
            row[kTextSymbol] = symbol;
            row[kTextAbbrev] = abbrev;
            row[kTextUnit] = unit;
        }

        const std::int16_t mode = TuningWindowMode;
        const auto& codes = TuningModeCodes;
        if (mode != 0 && mode == codes.Auto1) {
            lists.basic = {2, 25};
        } else if (mode != 0 && mode == codes.Auto2) {
            lists.basic = {2, 25, 8};
        } else if (mode != 0 && mode == codes.Manual) {
            // Digits 2 and 3 drop item 4, digit 4 keeps item 2 alone, and any other digit gets all
            // six. ShowTuningParamValues repeats these sequences, so both must change together or
            // values land beside the wrong symbols.
            if (ControlModeDigit == 2 || ControlModeDigit == 3)
                lists.basic = {2, 8, 3, 6, 7};
            else if (ControlModeDigit == 4)
                lists.basic = {2};
            else
                lists.basic = {2, 8, 3, 4, 6, 7};
            lists.switching = {12, 13, 14, 15, 16, 17, 18, 36, 37, 38, 39};
        }

        switch (ControlModeDigit) {
        case 0:
        case 5: lists.commandFilter = {19, 20}; break;
        case 1: lists.commandFilter = {19, 20, 21, 22, 23}; break;
        case 2:
        case 3: lists.commandFilter = {21, 22, 23}; break;
        case 6:
        case 7: lists.commandFilter = {23}; break;
        default: break;
        }

        std::string filterMode;
        if (!TuningListsReadModeItem(29, filterMode)) return false;
        // The list has five or seven entries, and ShowTuningParamValues tells the two layouts
        // apart by that count alone. Any other mode text leaves it empty.
        if (filterMode == "0000" || filterMode == "0001")
            lists.filter = {10, 27, 31, 11, 28};
        else if (filterMode == "0002")
            lists.filter = {9, 26, 10, 27, 31, 11, 28};

        std::string vibrationMode;
        if (!TuningListsReadModeItem(30, vibrationMode)) return false;
        if (vibrationMode == "0002") lists.vibration = {32, 33, 34, 35};
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::tuning
