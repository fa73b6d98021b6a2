/*
 * Enters the reset of the host window control in the list of state resets, at a rank of
 * kRankProject plus kRankWindows.
 */
#include "project/gui/gui_state.h"

#include "platform/state/state_resets.h"
#include "project/gui/host_window_control.h"

namespace twr::project {

// The windows the host disabled.
void ResetGuiFolderState() { ResetHostWindowControl(); }

}  // namespace twr::project

TWR_STATE_RESET(twr_state_reset_project_gui, twr::state::kRankProject + twr::state::kRankWindows, "project windows",
                twr::project::ResetGuiFolderState)
