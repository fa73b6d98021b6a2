// The write of a parameter list that a filter tuning window asks the person to confirm first.
// GUI thread only.
#pragma once
#include <string>
#include <vector>

namespace twr::tuning {

// Asks "0259" (OK, Cancel); on OK writes the numbers and values in `group` with read-back. The
// parameters that read back different are listed in "0061" (":" before each name), then the write
// is confirmed: "0090" when PendingChangeNotice is set (and it is cleared), else "0072". A failed
// write is reported by the write itself. False only on Cancel, with nothing written.
bool ConfirmWriteParams(const std::string& group, const std::vector<std::string>& numbers,
                        const std::vector<std::string>& values);

}  // namespace twr::tuning
