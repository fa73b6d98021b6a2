#include "plc_middleware/module_state.h"

#include "platform/installation/installation.h"
#include "platform/state/state_resets.h"
#include "plc_middleware/array_allocator.h"
#include "plc_middleware/helper_processes.h"
#include "plc_middleware/simulator_manager.h"
#include "plc_middleware/user_counts.h"

namespace twr::plcmw {

PlcMiddlewareState& ModuleState() {
    static PlcMiddlewareState state;
    return state;
}

void ModuleStart() {
    ModuleState().codePage = install::InstallationCodePage();
    CreateCommLibrary();
    CreateModuleSecurityAttributes();
    CreateSimulatorManager();
}

void ModuleExit() {
    DeleteSimulatorManager();
    CloseSharedMemoryServerHandle();
    DeleteCommLibrary();
    DeleteModuleSecurityAttributes();
    CloseUserCounts();
}

void ResetFolderState() {
    ModuleExit();
    ModuleState() = {};
    FailAllocationAt(0);
}

}  // namespace twr::plcmw

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_plc_middleware, twr::state::kRankPlcMiddleware, "plc middleware",
                twr::plcmw::ResetFolderState)
