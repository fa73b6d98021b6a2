#include "monitor/folder_state.h"

#include "monitor/amp_diagnosis.h"
#include "monitor/high_monitor.h"
#include "monitor/hooks.h"
#include "monitor/multi_axis_monitor.h"
#include "monitor/transfer_clock.h"
#include "platform/state/state_resets.h"

namespace twr::monitor {

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

void ResetFolderState() {
    Hooks() = {};
    SetTransferClock({});
    ResetAmpDiagnosisState();
    ResetMultiAxisMonitorState();
    ResetHighMonitorState();
}

}  // namespace twr::monitor

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_monitor, twr::state::kRankMonitor, "monitor", twr::monitor::ResetFolderState)
