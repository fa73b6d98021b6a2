#include "program/folder_state.h"

#include "platform/state/state_resets.h"
#include "program/program.h"

namespace twr::program {

void ResetFolderState() { ResetProgram(); }

}  // namespace twr::program

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_program, twr::state::kRankProgram, "program", twr::program::ResetFolderState)
