#include "testrun/folder_state.h"

#include "platform/state/state_resets.h"
#include "testrun/hooks.h"
#include "testrun/jog_operation.h"
#include "testrun/point_table.h"
#include "testrun/pos_operation.h"
#include "testrun/program_compiler.h"
#include "testrun/program_files.h"
#include "testrun/program_transfer.h"
#include "testrun/step_feed.h"
#include "testrun/test_checks.h"
#include "testrun/test_mode.h"
#include "testrun/test_program.h"

namespace twr::testrun {

void ResetFolderState() {
    ResetPointTableState();
    ResetProgramCompiler();
    ResetProgramTransfer();
    ResetProgramFiles();
    ResetTestMode();
    ResetTestChecks();
    ResetJogOperation();
    ResetPosOperation();
    ResetStepFeed();
    ResetTestProgram();
    Hooks() = {};
}

}  // namespace twr::testrun

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_testrun, twr::state::kRankTestrun, "testrun", twr::testrun::ResetFolderState)
