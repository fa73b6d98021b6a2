/*
 * Chooses which items of the tuning set apply now and sends them to the amplifier group by group.
 * AmpWrt asks for confirmation, rebuilds the lists, lets WriteItems turn the shared tuning state
 * into item numbers, then looks up each item's parameter number and group in the tuning table and
 * its value in the tuning values. The rebuild must come before the choice, because WriteItems
 * looks at the vibration list. Read-back differences are gathered over all batches and shown once
 * at the end.
 */
#include "tuning/tuning_writer.h"

#include <string>

#include "app/message_service.h"
#include "app/shared_tables.h"
#include "comm/param_io.h"
#include "platform/text/vb_error.h"
#include "tuning/tuning_state.h"
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {

TuningWriter sharedWriter;

const std::string& TuningWriterValue(int item) { return app::TuningValue.at(static_cast<std::size_t>(item)); }

void Add(std::vector<int>& items, std::initializer_list<int> more) { items.insert(items.end(), more); }

}  // namespace

TuningWriter& SharedTuningWriter() { return sharedWriter; }
// Assigns into the same object, so references handed out earlier stay valid but see empty lists
// and `extended` off.
void ResetTuningWriter() { sharedWriter = {}; }

// Appends section after section, and this order decides which items end up next to each other and
// so share a write. Example: second auto mode, digit 0, no filter or vibration section, not
// extended gives 2, 25, 8, 19, 20.
std::vector<int> TuningWriter::WriteItems() const {
    std::vector<int> items;
    const std::int16_t mode = TuningWindowMode;
    const auto& codes = TuningModeCodes;
    const std::int16_t digit = ControlModeDigit;
    // The test against 0 is needed because unset codes are 0 too; without it a closed window would
    // pass for auto mode.
    if (mode != 0 && mode == codes.Auto1) {
        Add(items, {2, 25});
    } else if (mode != 0 && mode == codes.Auto2) {
        Add(items, {2, 25, 8});
    } else if (InManualMode()) {
        if (digit == 4)
            Add(items, {2});
        else if (digit == 2 || digit == 3)
            Add(items, {2, 8, 3, 6, 7});
        else
            Add(items, {2, 8, 3, 4, 6, 7});
    }

    const TuningWindowHost* host = TuningHost();
    // The check box can be read only while a tuning window is installed; without one the switching
    // items are left out.
    if (InManualMode() && host != nullptr && host->GainSwitchingCheck() == 1) {
        std::vector<int> switching = {12, 13, 14, 15, 16, 17, 18};
        if (LastChar(TuningWriterValue(16)) != "0" && !lists.vibration.empty()) {
            Add(switching, {36, 37});
            if (extended) Add(switching, {38, 39});
        }
        // A gain after switching that was never set is not written.
        for (int item : switching)
            if (!TuningWriterValue(item).empty()) items.push_back(item);
    }

    // Digit 4, and -1 for a type without the selection, add nothing here.
    switch (digit) {
    case 0:
    case 5: Add(items, {19, 20}); break;
    case 1: Add(items, {19, 20, 21, 22, 23}); break;
    case 2:
    case 3: Add(items, {21, 22, 23}); break;
    case 6:
    case 7: Add(items, {23}); break;
    default: break;
    }

    const std::string filterDigit = LastChar(TuningWriterValue(29));
    // Last character "2" gives 9, 26, 10, 27, 11, 28; "0" and "1" leave out 9 and 26. Item 31 goes
    // between 27 and 11 when extended, while any other character drops the whole section, 31
    // included.
    if (filterDigit == "0" || filterDigit == "1" || filterDigit == "2") {
        if (filterDigit == "2") Add(items, {9, 26});
        Add(items, {10, 27});
        if (extended) items.push_back(31);
        Add(items, {11, 28});
    }

    if (LastChar(TuningWriterValue(30)) == "2") {
        Add(items, {32, 33});
        if (extended) Add(items, {34, 35});
    }
    if (extended) items.push_back(40);
    return items;
}

bool TuningWriter::AmpWrt(std::int16_t& stpFlg) {
    try {
        if (app::ShowMessage("0259", "", app::kStyleOkCancelExclamation, 0) != app::kButtonOk) {
            stpFlg = 0;
            return false;
        }
        if (!BuildTuningParamLists(lists)) return false;
        const std::vector<int> items = WriteItems();
        std::string differences;
        // The inner loop takes at least one item, as the first one matches its own group, so the
        // outer loop needs no step of its own. Only neighbours are joined: groups A, A, B, A make
        // three writes.
        for (std::size_t at = 0; at < items.size();) {
            const std::string& group = app::ParamListCell(app::TuningParamTable, items[at], 4);
            std::vector<std::string> numbers, values;
            for (; at < items.size() && app::ParamListCell(app::TuningParamTable, items[at], 4) == group; ++at) {
                numbers.push_back(app::ParamListCell(app::TuningParamTable, items[at], 1));
                values.push_back(TuningWriterValue(items[at]));
            }
            std::vector<std::int16_t> changedIndexes;
            std::vector<std::string> changedNames, readBack;
            std::int16_t notVerified = -1;
            const LONG ret = comm::WriteParameterChecked(changedIndexes, changedNames, readBack, group, numbers, values,
                                                         static_cast<LONG>(numbers.size()), 0, notVerified);
            // The communication layer reported the failure; the batches after it are not written.
            if (ret != -1 && ret <= 0) return false;
            for (const std::string& name : changedNames) {
                // The first empty name ends the list of changed names.
                if (name.empty()) break;
                differences += name + " ";
            }
        }
        if (!differences.empty()) {
            app::ShowMessage("9607", "\r\n" + differences, app::kStyleExclamation, 0);
            stpFlg = 0;
        }
        // Reached only after the last batch, so a cancelled or failed write leaves the flag set
        // and the notice comes after a later complete one.
        if (PendingChangeNotice) {
            app::ShowMessage("0090", "", app::kStyleExclamation, 0);
            PendingChangeNotice = false;
        }
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::tuning
