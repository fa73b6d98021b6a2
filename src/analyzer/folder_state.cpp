#include "analyzer/folder_state.h"

#include "analyzer/analyzer_state.h"
#include "analyzer/param_guard.h"
#include "platform/state/state_resets.h"

namespace twr::analyzer {

void ResetFolderState() {
    ResetParamGuard();
    ResetAnalyzerState();
}

}  // namespace twr::analyzer

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_analyzer, twr::state::kRankAnalyzer, "analyzer", twr::analyzer::ResetFolderState)
