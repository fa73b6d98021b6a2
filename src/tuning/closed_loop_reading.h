// The parameter reads both fully closed loop windows share: in host-start mode 1 a list's values
// come in batches, one multi-transfer read per run of consecutive entries of one group, and every
// entry keeps its own batch's status and its own value type, so that a failed batch blanks only
// its own entries and a successful one shows its values. GUI thread only.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "tuning/closed_loop_files.h"

namespace twr::tuning {

// What a read gave for one list entry: the wrapper's status, the value type (0: no value) and
// the value text (trimmed).
struct ClosedLoopRead {
    LONG status = 0;
    LONG valueType = 0;
    std::string value;
};

// Whether a read counts as a value to show: status -1 or a warning, and a value type.
inline bool ClosedLoopReadSucceeded(LONG status, LONG valueType) {
    return (status == -1 || status > 0) && valueType != 0;
}

// Reads entries 0 to count - 1 of `params` by batches (host-start mode 1). A batch result other
// than -1 and 0 goes to CheckComResult; false (the link failed) stops at once with false, the
// entries not yet read left with status 0. The words are turned into value texts with
// WordToParamText, the value type as a parameter read reports it.
bool ReadClosedLoopHostBatches(const std::vector<ClosedLoopParamRecord>& params, std::size_t count,
                               std::vector<ClosedLoopRead>& reads);

}  // namespace twr::tuning
