/*
 * Gathers the resets of the tuning state into one function, which also clears the host pointer and
 * the hooks, and registers it under the name "tuning". State added to this namespace needs its
 * reset called here to be put back with the rest.
 */
#include "tuning/folder_state.h"

#include "platform/state/state_resets.h"
#include "tuning/analyzer_result.h"
#include "tuning/closed_loop_selection.h"
#include "tuning/gain_evaluation.h"
#include "tuning/notch_tables.h"
#include "tuning/robust_bode.h"
#include "tuning/robust_compensation.h"
#include "tuning/tuning_state.h"
#include "tuning/tuning_writer.h"
#include "tuning/window_host.h"

namespace twr::tuning {

void ResetFolderState() {
    ResetTuningState();
    ResetAnalyzerResult();
    ResetGainEvaluation();
    ResetNotchTables();
    ResetRobustResult();
    ResetRobustBode();
    ResetTuningWriter();
    ResetClosedLoopSelection();
    SetTuningHost(nullptr);
    Hooks() = {};
}

}  // namespace twr::tuning

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_tuning, twr::state::kRankTuning, "tuning", twr::tuning::ResetFolderState)
