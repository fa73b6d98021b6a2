#include "project/wiring.h"

#include "project/device_file.h"
#include "project/gui/close_child_windows.h"
#include "project/gui/makepro_frm.h"
#include "project/gui/station_selection.h"
#include "project/hooks.h"
#include "project/project_tree.h"

namespace twr::project {

void Wire() {
    RegisterDeviceWindowFiles();
    Hooks().closeChildWindows = [](std::int16_t mode) { return CloseChildWindows(mode); };
    RegisterProjectWindows();
    WireProjectTree();
    Hooks().selectTreeStation = [](std::int16_t position) { SelectTreeStation(position); };
}

}  // namespace twr::project
