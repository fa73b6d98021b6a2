#include "app/folder_state.h"

#include "app/app_state.h"
#include "app/help_topics.h"
#include "app/host_link.h"
#include "app/host_route.h"
#include "app/host_system.h"
#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/model_tables.h"
#include "app/param_table.h"
#include "app/screen_text.h"
#include "app/selection_state.h"
#include "app/shared_param_file.h"
#include "app/shared_tables.h"
#include "app/start_state.h"
#include "app/start_tables.h"
#include "app/startup.h"
#include "app/variant_sets.h"
#include "app/window_files.h"
#include "platform/state/state_resets.h"

namespace twr::app {

void ResetFolderState() {
    ResetAppState();
    ResetStartState();
    ResetStartTables();
    ResetStartup();
    ResetHostLink();
    ResetSelectionState();
    ResetMessageService();
    ResetScreenTextService();
    ResetHelpTopics();
    ResetModelTables();
    ResetParamTableState();
    ResetSharedTables();
    ResetSharedParamFile();
    ResetSpecialSets();
    ResetHostRoute();
    ResetHostSystem();
    ResetWindowFileOperations();
    kinemath::ResetBinding();
}

}  // namespace twr::app

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_app, twr::state::kRankApp, "app", twr::app::ResetFolderState)
