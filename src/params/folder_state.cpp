#include "params/folder_state.h"

#include "params/host_words.h"
#include "params/param_definition.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "params/sim_files.h"

namespace twr::params {

void ResetFolderState() {
    ResetParamDefinitions();
    ResetParamTables();
    ResetParamServices();
    ResetHostWords();
    ResetSimFiles();
}

}  // namespace twr::params
