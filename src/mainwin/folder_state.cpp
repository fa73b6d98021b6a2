#include "mainwin/folder_state.h"

#include "mainwin/file_menu.h"
#include "mainwin/main_state.h"
#include "mainwin/menu_model.h"
#include "mainwin/menu_sets.h"
#include "platform/state/state_resets.h"

namespace twr::mainwin {

void ResetFolderState() {
    ResetMainState();
    ResetMenuModel();
    ResetMenuSets();
    ResetFileMenu();
}

}  // namespace twr::mainwin

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_mainwin, twr::state::kRankMainwin, "mainwin", twr::mainwin::ResetFolderState)
