/*
 * Gathers the resets of three record modules into one function and registers it with the
 * process-wide state reset under kRankAdvgs.
 */
#include "advgs/folder_state.h"

#include "advgs/records/hea_init.h"
#include "advgs/records/hea_records.h"
#include "advgs/records/work_folders.h"
#include "platform/state/state_resets.h"

namespace twr::advgs {

void ResetFolderState() {
    ResetRecordsState();
    ResetInitState();
    ResetWorkFolderState();
}

}  // namespace twr::advgs

TWR_STATE_RESET(twr_state_reset_advgs, twr::state::kRankAdvgs, "advgs", twr::advgs::ResetFolderState)
