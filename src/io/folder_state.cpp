#include "io/folder_state.h"

#include "io/device_setting.h"
#include "io/device_tables.h"
#include "io/function_display.h"
#include "platform/state/state_resets.h"

namespace twr::io {

// The device tables and their flags, the pin board's rows and flags; the device check list keeps
// its results in the tables of lower folders.
void ResetFolderState() {
    deviceTables = {};
    deviceSetting = {};
    functionDisplayFlags = {};
}

}  // namespace twr::io

// Tests put this state back through the list of state resets.
TWR_STATE_RESET(twr_state_reset_io, twr::state::kRankIo, "io", twr::io::ResetFolderState)
