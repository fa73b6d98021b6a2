/*
 * Puts the folder's program-wide state back by calling the reset of each module in turn. The
 * registration at the end enters that one function in the list of state resets, so a module's
 * reset has to be called here to take part.
 */
#include "project/folder_state.h"

#include "platform/state/state_resets.h"
#include "project/alarm_display_file.h"
#include "project/device_file.h"
#include "project/file_dialogs.h"
#include "project/gain_search_file.h"
#include "project/pattern_file.h"
#include "project/project_folder.h"
#include "project/project_state.h"

namespace twr::project {

void ResetFolderState() {
    ResetProjectState();
    ResetProjectFolderState();
    ResetDeviceFileState();
    ResetFileDialogs();
    ResetPatternState();
    ResetAlarmDisplayState();
    ResetGainSearchData();
}

}  // namespace twr::project

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_project, twr::state::kRankProject, "project", twr::project::ResetFolderState)
