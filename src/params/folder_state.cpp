#include "params/folder_state.h"

#include "params/host_words.h"
#include "params/multi_axis.h"
#include "params/param_copy_file.h"
#include "params/param_definition.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/sim_files.h"
#include "platform/state/state_resets.h"

namespace twr::params {

void ResetFolderState() {
    ResetParamDefinitions();
    ResetParamTables();
    ResetMultiAxis();
    ResetParamServices();
    ResetHostWords();
    ResetSimFiles();
    ResetParamCopy();
}

}  // namespace twr::params

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_params, twr::state::kRankParams, "params", twr::params::ResetFolderState)
