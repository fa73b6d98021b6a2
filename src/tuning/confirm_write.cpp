/*
 * Takes the person's consent, writes the list with read-back and then reports in a fixed order:
 * first the parameters that differ, then the closing notice.
 */
#include "tuning/confirm_write.h"

#include <algorithm>
#include <cstdint>

#include "app/message_service.h"
#include "comm/param_io.h"
#include "platform/text/vb_string.h"
#include "tuning/tuning_state.h"

namespace twr::tuning {

bool ConfirmWriteParams(const std::string& group, const std::vector<std::string>& numbers,
                        const std::vector<std::string>& values) {
    if (app::ShowMessage("0259", "", app::kStyleOkCancelExclamation, 0) == app::kButtonCancel) return false;
    std::vector<std::int16_t> changedIndexes;
    std::vector<std::string> changedNames, readBack;
    std::int16_t notVerified = -1;
    // The shorter list sets the count, so no number is sent without its value.
    const auto count = static_cast<LONG>(std::min(numbers.size(), values.size()));
    // A failure is reported by the write (CheckComResult, or "0039" for a run-time error).
    const LONG written = comm::WriteParameterChecked(changedIndexes, changedNames, readBack, group, numbers, values,
                                                     count, 0, notVerified);
    // A failed write also returns true, since the result only tells whether the person went on.
    // PendingChangeNotice stays set for the next write that succeeds.
    if (written != -1 && written <= 0) return true;
    std::string differing;
    for (const std::string& name : changedNames) {
        // Blank names are skipped: "A", "" and "B" give ":A:B".
        const std::string n = text::Trim(name);
        if (!n.empty()) differing += ":" + n;
    }
    if (!differing.empty()) app::ShowMessage("0061", differing, app::kStyleExclamation, 0);
    if (PendingChangeNotice) {
        app::ShowMessage("0090", "", app::kStyleExclamation, 0);
        PendingChangeNotice = false;
    } else {
        app::ShowMessage("0072", "", app::kStyleInformation, 0);
    }
    return true;
}

}  // namespace twr::tuning
